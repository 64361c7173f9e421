/*
 * Feeds small in-memory strings to the property list parser, the brace-string geometry parsers and
 * the Base64 decoder, and checks what comes back. These calls report success through their result
 * and fill a caller's variable, so the tests assert success before reading a value. Refusals get
 * as much room as good input: parse_plist must also explain itself in its error string, while the
 * geometry and Base64 checks look at the result alone.
 */
#include "platform/engine/io/plist.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

using engine::PlistValue;

TEST(Plist, ReadsEveryKindOfValue) {
    const std::string xml = fixtures::plist(R"(<dict>
  <key>name</key><string>rain &amp; fold</string>
  <key>count</key><integer>-42</integer>
  <key>scale</key><real>0.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>blob</key><data>
    SGVs
    bG8=
  </data>
  <key>when</key><date>2026-12-23T10:00:00Z</date>
  <key>list</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict></array>
  <key>empty</key><dict/>
</dict>)");
    PlistValue root;
    std::string error;
    ASSERT_TRUE(engine::parse_plist(xml, "t.plist", root, error)) << error;
    ASSERT_TRUE(root.is_dict());
    // The exact count stops the test before entries()[0] is read from an empty list. The lines
    // below dereference find() directly although it gives null for an absent key, so key names
    // here and in the XML must change together.
    ASSERT_EQ(root.entries().size(), 9u);
    EXPECT_EQ(root.entries()[0].first, "name");  // file order is kept
    EXPECT_EQ(root.find("name")->text(), "rain & fold");
    EXPECT_EQ(root.find("count")->integer(), -42);
    EXPECT_DOUBLE_EQ(root.find("scale")->real(), 0.5);
    EXPECT_TRUE(root.find("on")->boolean());
    EXPECT_EQ(root.find("off")->type(), PlistValue::Type::Boolean);
    EXPECT_FALSE(root.find("off")->boolean());
    // The blob is broken by a newline and indentation between two groups: SGVs gives "Hel" and
    // bG8= gives "lo".
    const std::vector<uint8_t> hello = {'H', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(root.find("blob")->data(), hello);
    EXPECT_EQ(root.find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(root.find("when")->text(), "2026-12-23T10:00:00Z");
    const PlistValue* list = root.find("list");
    ASSERT_TRUE(list && list->is_array());
    ASSERT_EQ(list->items().size(), 2u);
    EXPECT_EQ(list->items()[1].find("k")->text(), "v");
    EXPECT_TRUE(root.find("empty")->is_dict());
    EXPECT_EQ(root.find("nothing"), nullptr);
    // Lenient number reads serve files that store numbers as strings.
    EXPECT_DOUBLE_EQ(root.number_or("count", 0), -42);
    // "rain & fold" is no number, so the fallback comes back; 7 rather than 0 tells it apart from
    // a failed conversion that yields zero.
    EXPECT_DOUBLE_EQ(root.number_or("name", 7), 7);
}

TEST(Plist, MalformedInputGivesAnErrorNamingFileAndPlace) {
    // Opening and closing tags balance, so depth is the only thing wrong with this input.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<array>";
    for (int i = 0; i < 200; ++i) deep += "</array>";
    struct Case {
        const char* what;
        std::string xml;
        const char* expect;
    } cases[] = {
        {"truncated", fixtures::plist("<dict><key>a</key><string>x</str").substr(0, 120),
         "not a property list"},
        {"not xml", "hello", "not a property list"},
        {"key without value", fixtures::plist("<dict><key>a</key></dict>"), "\"a\" has no value"},
        {"value without key", fixtures::plist("<dict><string>x</string></dict>"), "expected <key>"},
        {"bad integer", fixtures::plist("<dict><key>a</key><integer>ten</integer></dict>"),
         "<integer> holds \"ten\""},
        {"bad real", fixtures::plist("<dict><key>a</key><real>1.2.3</real></dict>"), "<real>"},
        {"bad data", fixtures::plist("<dict><key>a</key><data>@@@@</data></dict>"), "Base64"},
        {"unknown element", fixtures::plist("<dict><key>a</key><color/></dict>"),
         "unknown element <color>"},
        {"too deep", fixtures::plist(deep), "nested deeper"},
        {"empty plist", fixtures::plist(""), "holds no value"},
    };
    for (const Case& c : cases) {
        PlistValue root;
        std::string error;
        EXPECT_FALSE(engine::parse_plist(c.xml, "bad.plist", root, error)) << c.what;
        // rfind with position 0 can match only at the very start, so this is a starts-with test
        // for the file name.
        EXPECT_EQ(error.rfind("bad.plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    }
    PlistValue root;
    std::string error;
    EXPECT_FALSE(
        engine::parse_plist(fixtures::plist("<dict>\n<key>a</key>\n<integer>x</integer></dict>"),
                            "l.plist", root, error));
    EXPECT_NE(error.find("(line 6)"), std::string::npos) << error;
}

TEST(Plist, GeometryStrings) {
    engine::Rectf r;
    ASSERT_TRUE(engine::parse_rect("{{2,3},{40,50}}", r));
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 3);
    EXPECT_EQ(r.w, 40);
    EXPECT_EQ(r.h, 50);
    ASSERT_TRUE(engine::parse_rect(" { { 1.5 , -2 } , { 3 , 4.25 } } ", r));
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.y, -2);
    EXPECT_EQ(r.h, 4.25f);
    engine::Vec2f p;
    ASSERT_TRUE(engine::parse_point("{-100,200}", p));
    EXPECT_EQ(p.x, -100);
    EXPECT_EQ(p.y, 200);
    ASSERT_TRUE(engine::parse_size("{768, 1024}", p));
    EXPECT_EQ(p.x, 768);
    EXPECT_EQ(p.y, 1024);
    // A point needs exactly one pair of braces around two numbers, with nothing after it.
    // "{1e400,2}" has the right shape but exceeds the range of a double, so overflow must count as
    // failure too.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "1,2", "{1,2", "{a,b}", "{{1,2},{3,4}}",
                            "{1,2}}", "{1e400,2}"}) {
        EXPECT_FALSE(engine::parse_point(bad, p)) << bad;
    }
    for (const char* bad : {"{1,2}", "{{1,2},{3}}", "{{1,2},{3,4},{5,6}}", "{{1,2}{3,4}}",
                            "{{1,2},{3,4}", "{{x,2},{3,4}}"}) {
        EXPECT_FALSE(engine::parse_rect(bad, r)) << bad;
    }
}

TEST(Plist, Base64) {
    // TQ holds 12 bits, enough for the byte M with four to spare, so it passes without padding; a
    // lone T holds six bits, less than a byte, and is refused. Padding, once begun, must be
    // complete and last: TQ= and TQ==TQ== both fail.
    struct Case {
        const char* text;
        const char* decoded;  // null: refused
    } cases[] = {
        {"", ""},          {"TQ==", "M"},           {"TWE=", "Ma"},
        {"TWFu", "Man"},   {"TW\nFu TQ==", "ManM"}, {"TQ", "M"},
        {"T", nullptr},    {"TQ=", nullptr},        {"TQ==TQ==", nullptr},
        {"T===", nullptr}, {"TW!u", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        const bool ok = engine::base64_decode(c.text, out);
        if (!c.decoded) {
            EXPECT_FALSE(ok) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.decoded) << c.text;
    }
    std::vector<uint8_t> out;
    // The eight characters stand for six bytes, "ManMan", more than the 4 passed as the limit.
    EXPECT_FALSE(engine::base64_decode("TWFuTWFu", out, 4));  // over the bound
}

}  // namespace
