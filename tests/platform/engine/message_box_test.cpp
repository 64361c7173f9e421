/*
 * Runs wrap_lines over long, multi-byte, short and empty texts, checks that lines stay within the
 * column limit and no visible character is lost, then pins the exact breaks of three small inputs.
 */
#include "platform/engine/ui/message_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

size_t characters(const std::string& s) {
    // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
    // skipped, so "短い", six bytes, counts as 2.
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The fatal-asset message was one line wider than a 1280-pixel screen: every line now fits,
// blanks are where lines break, a long path breaks inside, and nothing is lost.
TEST(MessageBox, LongTextsAreWrappedToTheColumnsWithNothingLost) {
    const std::string path = "/home/player/.local/share/games/rainfold/assets/image/" +
                             std::string(80, 'x') + "/Block_main.png";
    const struct {
        std::string text;
        int columns;
    } cases[] = {
        {"The picture " + path +
             " cannot be used: it is 1 x 1 pixels, and the sheet "
             "image/Block_main.plist needs 1024 x 2048.\nThe game ends.",
         60},
        {"短い説明 ですが、とても長い文章が続きます 続きます 続きます 続きます 続きます", 12},
        {"short", 60},
        {"", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string wrapped = engine::wrap_lines(c.text, c.columns);
        std::istringstream lines(wrapped);
        std::string line, joined;
        while (std::getline(lines, line)) {
            EXPECT_LE(characters(line), static_cast<size_t>(c.columns)) << line;
            joined += line;
        }
        // Spaces and newlines are left out on both sides, because a wrapped line may have swapped
        // a blank for a break; only the visible characters and their order are compared.
        std::string original;
        for (char ch : c.text)
            if (ch != '\n' && ch != ' ') original += ch;
        std::string kept;
        for (char ch : joined)
            if (ch != ' ') kept += ch;
        EXPECT_EQ(kept, original);
    }
    EXPECT_EQ(engine::wrap_lines("one two three", 7), "one two\nthree");
    // With no blank to break at, ten characters split 4 + 4 + 2.
    EXPECT_EQ(engine::wrap_lines("abcdefghij", 4), "abcd\nefgh\nij");
    EXPECT_EQ(engine::wrap_lines("a\n\nb", 4), "a\n\nb");
}

}  // namespace
