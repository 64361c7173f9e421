// The asset compiler on small sources of our own: where each placement rule
// records a frame, and that a missing or empty asset stops the build by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/assets/built_assets.h"

namespace fs = std::filesystem;

namespace {

fs::path work_dir(const std::string& name) {
    fs::path d = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "assetc" / name;
    // Leftovers would spoil the tests: a stamp from an earlier passing check would still be there
    // when the failing one is examined.
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the tool starts. Existing content is replaced, which lets a test rewrite its source.
    std::ofstream(p) << text;
}

struct ToolRun {
    // What std::system returned, not a plain exit code, so the tests compare it with zero and
    // nothing else.
    int status;
    std::string output;
};
// Runs the tool through the shell and reads back its output, stdout and stderr together in one
// log. The folder must exist before the call, or the redirection fails, and the unquoted paths
// must hold no spaces.
ToolRun assetc(const std::string& args, const fs::path& dir) {
    fs::path log = dir / "assetc.log";
    std::string cmd = std::string(RAINFOLD_ASSETC) + " " + args + " > " + log.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {rc, out};
}

std::string svg(const std::string& groups) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"768\" height=\"1280\">" + groups +
           "</svg>";
}

// Builds one sheet and compares the recorded points. SVG y runs down and sheet y runs up, so a
// height is first taken from 1280: a.png has its centre at 210, giving 1070, and 0.8 * 1070 = 856.
TEST(AssetCompiler, EachPlacementRuleRecordsWhereTheGameWillPutTheFrame) {
    fs::path dir = work_dir("placement");
    // Rectangles in SVG space (y down) on the 768 x 1280 design canvas.
    write(dir / "s.svg",
          svg(
              // screen: centre (120, 1070) on the reference phone -> sheet point (120, 0.8 * 1070)
              "<g id=\"a.png\"><rect x=\"100\" y=\"200\" width=\"40\" height=\"20\" "
              "fill=\"#f00\"/></g>"
              // panel, and a part 100 right of and 50 below its centre, unscaled
              "<g id=\"panel.png\"><rect x=\"284\" y=\"520\" width=\"200\" height=\"200\" "
              "fill=\"#0f0\"/></g>"
              "<g id=\"part.png\" data-place=\"panel:panel.png\"><rect x=\"474\" y=\"660\" "
              "width=\"20\" height=\"20\" fill=\"#00f\"/></g>"
              // board: its screen point (280, 640) as it is
              "<g id=\"board.png\" data-place=\"board\"><rect x=\"30\" y=\"0\" width=\"500\" "
              "height=\"1280\" fill=\"#888\"/></g>"
              // canvas: the top half of the design canvas
              "<g id=\"bg.png\" data-place=\"canvas\"><rect x=\"0\" y=\"0\" width=\"768\" "
              "height=\"640\" fill=\"#123\"/></g>"
              // exact: a 60 x 40 box whose drawing leaves a margin
              "<g id=\"cell.png\" data-place=\"exact\" data-rect=\"10 10 60 40\"><rect x=\"20\" "
              "y=\"20\" width=\"10\" height=\"10\" fill=\"#fff\"/></g>"));
    ToolRun r = assetc("sheet " + (dir / "s.svg").string() + " " + (dir / "s.png").string() + " " +
                           (dir / "s.plist").string(),
                       dir);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string problem;
    auto sheet = built::load_sheet((dir / "s.plist").string(), problem);
    ASSERT_TRUE(sheet) << problem;
    struct Want {
        const char* frame;
        int w, h;
        double point_x, point_y, source_w, source_h;
    };
    const Want wants[] = {
        {"a.png", 40, 20, 120, 856, 768, 1024},
        {"panel.png", 200, 200, 384, 0.8 * 660, 768, 1024},
        {"part.png", 20, 20, 384 + 100, 0.8 * 660 - 50, 768, 1024},
        {"board.png", 500, 1280, 280, 640, 768, 1280},
        {"bg.png", 768, 640, 384, 960, 768, 1280},
        {"cell.png", 60, 40, 30, 20, 60, 40},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.frame);
        // Stops here on a missing frame, since at() below would throw.
        ASSERT_TRUE(sheet->frames.count(w.frame));
        const built::Frame& f = sheet->frames.at(w.frame);
        EXPECT_EQ(f.w, w.w);
        EXPECT_EQ(f.h, w.h);
        EXPECT_DOUBLE_EQ(f.source_w, w.source_w);
        EXPECT_DOUBLE_EQ(f.source_h, w.source_h);
        EXPECT_NEAR(built::Sheet::point_x(f), w.point_x, 1e-6);
        EXPECT_NEAR(built::Sheet::point_y(f), w.point_y, 1e-6);
    }
    // The exact frame keeps its margin: its corner pixel is transparent, its drawing is there.
    auto tex = built::load_image((dir / "s.png").string());
    ASSERT_TRUE(tex);
    built::Image cell = built::frame_pixels(*tex, sheet->frames.at("cell.png"));
    EXPECT_EQ(cell.alpha(0, 0), 0);
    // data-rect starts at (10, 10), so the square at 20 to 30 lands at 10 to 20 in the cell, and
    // (15, 15) is its middle.
    EXPECT_EQ(cell.alpha(15, 15), 255);
}

// Each case must fail with output holding the given fragment; the source is written over from case
// to case.
TEST(AssetCompiler, BadSourcesFailWithAMessageNamingTheFrame) {
    fs::path dir = work_dir("bad");
    const struct {
        const char* groups;
        const char* says;
    } cases[] = {
        {"<g id=\"x.png\" data-place=\"exact\"><rect width=\"5\" height=\"5\"/></g>",
         "x.png needs data-rect"},
        {"<g id=\"y.png\" data-place=\"sideways\"><rect width=\"5\" height=\"5\"/></g>",
         "unknown data-place"},
        {"<g id=\"z.png\"></g>", "z.png draws nothing"},
        {"<g id=\"p.png\" data-place=\"panel:q.png\"><rect width=\"5\" height=\"5\"/></g>",
         "placed against q.png"},
        {"<g id=\"d.png\"><rect width=\"5\" height=\"5\"/></g><g id=\"d.png\"><rect width=\"5\" "
         "height=\"5\"/></g>",
         "d.png appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        write(dir / "s.svg", svg(c.groups));
        ToolRun r = assetc("sheet " + (dir / "s.svg").string() + " " + (dir / "s.png").string() +
                               " " + (dir / "s.plist").string(),
                           dir);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// Runs the check twice on a hand-made output folder: first with three faults, then with them
// cured.
TEST(AssetCompiler, TheCheckNamesEveryMissingOrEmptyAsset) {
    fs::path dir = work_dir("check");
    write(dir / "out/image/a.plist",
          "<plist><dict><key>frames</key><dict><key>f1.png</key><dict>"
          "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
          "<key>sourceSize</key><string>{4,4}</string></dict></dict>"
          "<key>metadata</key><dict><key>textureFileName</key><string>a.png</string></dict></"
          "dict></plist>");
    // These bytes are no picture, yet the second run below expects a pass: the check is not
    // expected to decode textures.
    write(dir / "out/image/a.png", "not empty");
    write(dir / "out/sound/empty.wav", "");
    write(dir / "manifest.txt",
          "[sheets]\nimage/a.plist\n[frames]\nf1.png\nf2.png\n[sounds]\nsound/empty.wav\nsound/"
          "gone.wav\n");
    ToolRun r = assetc("check " + (dir / "manifest.txt").string() + " " + (dir / "out").string() +
                           " " + (dir / "stamp").string(),
                       dir);
    EXPECT_NE(r.status, 0);
    // All three must come out of the same run, so the check may not stop at the first problem.
    for (const char* says :
         {"missing frame f2.png", "empty asset sound/empty.wav", "missing asset sound/gone.wav"}) {
        EXPECT_NE(r.output.find(says), std::string::npos) << says << "\n" << r.output;
    }
    EXPECT_EQ(r.output.find("f1.png"), std::string::npos) << "f1.png is there";
    // A stamp left by a failed check would make it look passed.
    EXPECT_FALSE(fs::exists(dir / "stamp"));
    // With everything present the check passes and leaves its stamp.
    write(dir / "out/sound/empty.wav", "RIFF");
    write(dir / "out/sound/gone.wav", "RIFF");
    // The missing sound now has a file, while f2.png, which no sheet holds, is dropped from the
    // list.
    write(dir / "manifest.txt",
          "[sheets]\nimage/a.plist\n[frames]\nf1.png\n[sounds]\nsound/empty.wav\nsound/gone.wav\n");
    r = assetc("check " + (dir / "manifest.txt").string() + " " + (dir / "out").string() + " " +
                   (dir / "stamp").string(),
               dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "stamp"));
}

}  // namespace
