// Drives the rainfold-assetinfo command on small files of each kind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

// The result of one run of the command. A status of -1 means there is no exit code to read: the
// pipe could not be opened, or the process did not end by exiting.
struct CommandRun {
    int status = -1;
    std::string out;  // standard output and standard error together
};

// Runs the command through the shell and waits for it. The arguments are not quoted, which lets
// one string carry several paths separated by spaces, and 2>&1 joins error messages to the output
// so that one search covers both.
CommandRun run(const std::string& args) {
    CommandRun r;
    const std::string cmd = std::string(RAINFOLD_ASSETINFO) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Closed only after the pipe has been read to its end, so the command can write everything it
    // has. pclose() then waits for it and yields a wait status, from which the exit code still has
    // to be taken.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(AssetInfo, PrintsFramesGlyphsAndParticleSettings) {
    const std::string dir = fixtures::out_dir("assetinfo");
    // The sheet, the font and the particle file all name this picture; the particle line checked
    // below even prints its 32x32 size.
    fixtures::write_png(dir + "/sheet.png", fixtures::solid(32, 32, 0xffffffff));
    fixtures::write_file(
        dir + "/sheet.plist",
        fixtures::plist(
            "<dict><key>frames</key><dict><key>btn.png</key><dict>"
            "<key>frame</key><string>{{1,2},{10,12}}</string><key>offset</key><string>{-3,4}</"
            "string>"
            "<key>rotated</key><true/><key>sourceSize</key><string>{20,30}</string></dict></dict>"
            "<key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>sheet.png</string></dict></dict>"));
    fixtures::write_file(dir + "/font.fnt",
                         "info face=\"Round\" size=32\ncommon lineHeight=36 base=28\n"
                         "page id=0 file=\"sheet.png\"\n"
                         "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=11\n"
                         "kerning first=65 second=65 amount=-1\n");
    fixtures::write_file(
        dir + "/spark.plist",
        fixtures::plist(
            "<dict><key>maxParticles</key><integer>30</integer><key>particleLifespan</"
            "key><real>0.5</real>"
            "<key>emitterType</key><integer>1</integer><key>maxRadius</key><real>40</real>"
            "<key>textureFileName</key><string>sheet.png</string></dict>"));
    const CommandRun r = run(dir + "/sheet.plist " + dir + "/font.fnt " + dir + "/spark.plist " +
                             dir + "/sheet.png");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("sheet, format 2"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(
            "btn.png                      rect {{1,2},{10,12}} rotated offset {-3,4} size {20,30}"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("bitmap font \"Round\" size 32, line height 36, base 28, 1 pages, 1 "
                         "glyphs, 1 kerning pairs"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("65 'A'  10x12  at (0,0) offset (1,2) advance 11"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("particles, radius mode, texture sheet.png 32x32"), std::string::npos)
        << r.out;
    // The rate is not in the file: 30 particles divided by a lifespan of 0.5 seconds gives 60 per
    // second.
    EXPECT_NE(r.out.find("max 30, rate 60/s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("picture 32x32"), std::string::npos) << r.out;
}

TEST(AssetInfo, MalformedFilesNameTheFileAndExitNonZero) {
    const std::string dir = fixtures::out_dir("assetinfo_bad");
    // Both dicts are opened and never closed, and the text is held to 150 characters at most.
    fixtures::write_file(dir + "/cut.plist",
                         fixtures::plist("<dict><key>frames</key><dict>").substr(0, 150));
    fixtures::write_file(dir + "/bad.fnt", "common lineHeight=ten\n");
    fixtures::write_file(
        dir + "/notex.plist",
        fixtures::plist("<dict><key>maxParticles</key><integer>3</integer>"
                        "<key>textureFileName</key><string>absent.png</string></dict>"));
    // Each file fails for a different reason; nothing.png fails because it is never written.
    struct Case {
        std::string file;
        const char* expect;
    } cases[] = {
        {"cut.plist", "not a property list"},
        {"bad.fnt", "line 1: \"lineHeight\" is not a number"},
        {"notex.plist", "texture: "},
        {"nothing.png", "cannot open file"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run(dir + "/" + c.file);
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.out;
        // The message has to carry the path as it was given, so that a run over many files shows
        // which one failed.
        EXPECT_NE(r.out.find("rainfold-assetinfo: " + dir + "/" + c.file), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.file << ": " << r.out;
    }
    // A call without arguments has its own exit code, 2, apart from the 1 of a bad file.
    EXPECT_EQ(run("").status, 2);
}

}  // namespace
