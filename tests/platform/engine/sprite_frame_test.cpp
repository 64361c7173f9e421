/*
 * Follows a sprite sheet from its property list to frames that can be looked up by name.
 * parse_plist turns the text into a value tree, read_sheet turns the tree into a SheetInfo, and
 * SpriteFrameCache starts from a file and adds the texture. The Sheet tests work on strings in
 * memory, while the cache tests first write sheets and pictures to an output directory; sheet_xml
 * supplies the well-formed sheets for both. The frame and texture caches are shared, so the cache
 * tests clear them to keep leftovers from one out of the other.
 */
#include "platform/engine/render/sprite_frame.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

// One trimmed frame and one rotated frame on a 64 x 32 texture, written in each sheet format.
std::string sheet_xml(int format) {
    std::string frames;
    // Format 0 gives each number a key of its own and gets no turn.png here, which is why the
    // reading test expects one frame for it and two for the others. The original width of -30 must
    // be read as 30.
    if (format == 0) {
        frames = R"(<key>trim.png</key><dict>
  <key>x</key><real>2</real><key>y</key><real>4</real>
  <key>width</key><real>10</real><key>height</key><real>6</real>
  <key>offsetX</key><real>-3</real><key>offsetY</key><real>5</real>
  <key>originalWidth</key><integer>-30</integer><key>originalHeight</key><integer>20</integer>
</dict>)";
    } else {
        // Formats 1 and 2 share this text, with rectangles written as {{x,y},{w,h}}. A rotated
        // frame states its upright size, so turn.png, 8 x 12, covers 12 x 8 pixels of the sheet,
        // from (20, 0) to (32, 8).
        frames = R"(<key>trim.png</key><dict>
  <key>frame</key><string>{{2,4},{10,6}}</string>
  <key>offset</key><string>{-3,5}</string>
  <key>sourceSize</key><string>{30,20}</string>
</dict>
<key>turn.png</key><dict>
  <key>frame</key><string>{{20,0},{8,12}}</string>
  <key>offset</key><string>{0,0}</string>
  <key>rotated</key><true/>
  <key>sourceSize</key><string>{8,12}</string>
</dict>)";
    }
    std::string meta;
    // A format 0 sheet goes without metadata, so the reader has to take a missing format for 0 and
    // find the texture by the sheet's own name.
    if (format > 0)
        meta = "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
               "</integer><key>textureFileName</key><string>pics/sheet.png</string></dict>";
    return fixtures::plist("<dict><key>frames</key><dict>" + frames + "</dict>" + meta + "</dict>");
}

TEST(Sheet, ReadsTrimmedAndRotatedFramesInEveryFormat) {
    for (int format : {0, 1, 2}) {
        engine::PlistValue root;
        engine::SheetInfo info;
        std::string error;
        ASSERT_TRUE(engine::parse_plist(sheet_xml(format), "s.plist", root, error)) << error;
        ASSERT_TRUE(engine::read_sheet(root, "s.plist", info, error)) << format << ": " << error;
        EXPECT_EQ(info.format, format);
        // Asserted, not just expected, because the lines below index into frames.
        ASSERT_EQ(info.frames.size(), format == 0 ? 1u : 2u);
        const engine::SheetFrame& t = info.frames[0];
        EXPECT_EQ(t.name, "trim.png");
        EXPECT_EQ(t.rect.x, 2);
        EXPECT_EQ(t.rect.y, 4);
        EXPECT_EQ(t.rect.w, 10);
        EXPECT_EQ(t.rect.h, 6);
        EXPECT_EQ(t.offset.x, -3);
        EXPECT_EQ(t.offset.y, 5);
        EXPECT_EQ(t.source_size.x, 30) << "format 0 stores absolute original sizes";
        EXPECT_EQ(t.source_size.y, 20);
        EXPECT_FALSE(t.rotated);
        if (format > 0) {
            // Format 1 has no rotation: its "rotated" key is not read.
            EXPECT_EQ(info.frames[1].rotated, format == 2) << format;
            // The texture name in the metadata is taken relative to the sheet's directory, image/.
            EXPECT_EQ(engine::sheet_texture_path("image/a.plist", info), "image/pics/sheet.png");
        } else {
            // With no texture name, the sheet's path is used with its extension changed to .png.
            EXPECT_EQ(engine::sheet_texture_path("image/a.plist", info), "image/a.png");
        }
    }
}

// Each case is a well-formed property list, so parse_plist has to accept it and the refusal has to
// come from read_sheet, with a message that tells the cause.
TEST(Sheet, MalformedSheetsNameTheFrameAndTheKey) {
    // Wraps the keys of a single frame, f.png, in a sheet of the given format.
    auto frame = [](const std::string& body, int format) {
        return fixtures::plist("<dict><key>frames</key><dict><key>f.png</key><dict>" + body +
                               "</dict></dict><key>metadata</key><dict><key>format</key><integer>" +
                               std::to_string(format) + "</integer></dict></dict>");
    };
    // A valid offset and source size, so that in the cases using it the key under test is the one
    // at fault.
    const std::string good1 =
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,4}</string>";
    // The format 3 case has an empty frame, yet the error must be about the format, so the format
    // has to be judged before the frame's keys.
    struct Case {
        const char* what;
        std::string xml;
        const char* expect;
    } cases[] = {
        {"frame is a number", frame("<key>frame</key><integer>3</integer>" + good1, 1),
         "\"frame\" missing or not a rectangle"},
        {"frame missing", frame(good1, 2), "\"frame\" missing"},
        {"bad offset",
         frame("<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>0,0</"
               "string><key>sourceSize</key><string>{4,4}</string>",
               1),
         "\"offset\""},
        {"bad rotated",
         frame("<key>frame</key><string>{{0,0},{4,4}}</string>" + good1 +
                   "<key>rotated</key><array/>",
               2),
         "\"rotated\" is not a boolean"},
        {"format 0 text x", frame("<key>x</key><string>left</string>", 0),
         "\"x\" missing or not a number"},
        {"negative size", frame("<key>frame</key><string>{{0,0},{-4,4}}</string>" + good1, 1),
         "negative rectangle"},
        {"format 3", frame("", 3), "format 3 is not supported"},
        {"no frames", fixtures::plist("<dict><key>metadata</key><dict/></dict>"), "no \"frames\""},
        {"root array", fixtures::plist("<array/>"), "root is not a dictionary"},
    };
    for (const Case& c : cases) {
        engine::PlistValue root;
        engine::SheetInfo info;
        std::string error;
        ASSERT_TRUE(engine::parse_plist(c.xml, "bad.plist", root, error)) << c.what << error;
        EXPECT_FALSE(engine::read_sheet(root, "bad.plist", info, error)) << c.what;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message opens with the file name given to read_sheet.
        EXPECT_EQ(error.rfind("bad.plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(info.frames.empty());
    }
}

// Follows one sheet through loading, lookup, partial removal and reloading, and shows that a frame
// stays in the cache as long as someone besides the cache holds it.
TEST(SpriteFrameCache, LoadsSheetsLooksUpAndDropsUnusedFrames) {
    const std::string dir = fixtures::out_dir("frames");
    std::filesystem::create_directories(dir + "/pics");
    // The picture has to be at least as large as the frames in sheet_xml reach, or the sheet is
    // refused as in the test below.
    fixtures::write_png(dir + "/pics/sheet.png", fixtures::solid(64, 32, 0xffffffff));
    fixtures::write_file(dir + "/two.plist", sheet_xml(2));
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    cache.remove_all();
    engine::TextureCache::shared().remove_all();

    ASSERT_TRUE(cache.add_sheet(dir + "/two.plist")) << cache.last_error();
    EXPECT_TRUE(cache.sheet_loaded(dir + "/two.plist"));
    engine::SpriteFrame* turn = cache.frame("turn.png");
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(turn->rotated());
    // A width of 64 shows that pics/sheet.png was found beside the sheet.
    EXPECT_EQ(turn->texture()->width(), 64);
    engine::SpriteFrame* trim = cache.frame("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->original_size().x, 30);
    EXPECT_EQ(trim->offset().y, 5);
    EXPECT_EQ(cache.frame("nope.png"), nullptr);

    // One frame added by hand under a name of its own.
    engine::RefPtr<engine::SpriteFrame> made =
        engine::SpriteFrame::make(turn->texture(), {0, 0, 4, 4});
    // A plain pointer kept for comparison, as made gives up its reference below.
    engine::SpriteFrame* own = made.get();
    cache.add_frame(own, "own.png");
    made = nullptr;  // the cache's reference is the only one left
    EXPECT_EQ(cache.frame("own.png"), own);

    trim->retain();  // held by a sprite
    // Drops turn.png and own.png, which the cache alone holds, and keeps trim.png because of the
    // retain above. The pointers turn and own must not be followed after this, so the checks go by
    // name.
    cache.remove_unused_frames();
    EXPECT_EQ(cache.frame("turn.png"), nullptr);
    EXPECT_EQ(cache.frame("own.png"), nullptr);
    EXPECT_EQ(cache.frame("trim.png"), trim);
    EXPECT_FALSE(cache.sheet_loaded(dir + "/two.plist")) << "a sheet that lost frames loads again";
    // Pairs with the retain above. The sheet no longer counts as loaded, so adding it again reads
    // the file and brings turn.png back.
    trim->release();
    ASSERT_TRUE(cache.add_sheet(dir + "/two.plist"));
    EXPECT_NE(cache.frame("turn.png"), nullptr);
    cache.remove_all();
    engine::TextureCache::shared().remove_all();
}

TEST(SpriteFrameCache, BrokenSheetsAddNothing) {
    const std::string dir = fixtures::out_dir("frames_bad");
    std::filesystem::create_directories(dir + "/pics");
    fixtures::write_file(dir + "/notex.plist", sheet_xml(2));  // its texture file does not exist
    fixtures::write_png(dir + "/small.png", fixtures::solid(16, 16, 0xffffffff));
    // big.png spans x from 8 to 20 on a texture 16 wide, while its y range, 8 to 12, fits. The
    // sheet names no texture, so small.png is found from the sheet's own name.
    fixtures::write_file(
        dir + "/small.plist",
        fixtures::plist(
            "<dict><key>frames</key><dict><key>big.png</key><dict>"
            "<key>frame</key><string>{{8,8},{12,4}}</string><key>offset</key><string>{0,0}</string>"
            "<key>sourceSize</key><string>{12,4}</string></dict></dict>"
            "<key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict>"));
    // The first 200 characters end long before the closing tags, so the text fails to parse.
    fixtures::write_file(dir + "/cut.plist", sheet_xml(2).substr(0, 200));
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::shared();
    cache.remove_all();
    struct Case {
        std::string file;
        const char* expect;
    } cases[] = {
        {dir + "/notex.plist", "pics/sheet.png"},
        {dir + "/small.plist", "\"big.png\" lies outside its 16x16 texture"},
        {dir + "/cut.plist", "not a property list"},
        {dir + "/absent.plist", "cannot open"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(cache.add_sheet(c.file)) << c.file;
        EXPECT_NE(cache.last_error().find(c.expect), std::string::npos) << cache.last_error();
        EXPECT_NE(cache.last_error().find(".plist"), std::string::npos) << cache.last_error();
    }
    // No frame of a refused sheet may stay behind, even when the fault is found after its frames
    // were read.
    EXPECT_EQ(cache.size(), 0u);
    engine::TextureCache::shared().remove_all();
}

}  // namespace
