// The record splitter: the records of an input file's text, and the cursor over them; the
// encoding its first bytes tell.
#include "shared/in_file.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kova {
namespace {

// Records end at line feeds; a CR right before a line feed or right before the end of a text
// without a last line feed is dropped, any other CR kept; a last line without a line feed is
// a record, an empty text has none.
TEST(InFile, RecordsOfTheText) {
    const struct {
        const char* text;
        std::vector<std::string> records;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\r", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r", {""}},
        {"a\nb\r\r", {"a", "b\r"}},
        {"END\r", {"END"}},
        {"x\ry\n\n\n", {"x\ry", "", ""}},
    };
    for (const auto& c : cases) {
        InFile f("t", c.text);
        ASSERT_EQ(f.size(), c.records.size()) << c.text;
        std::vector<std::string> got;
        std::string rec = "untouched";
        while (f.read(rec)) got.push_back(rec);
        EXPECT_EQ(got, c.records) << c.text;
        EXPECT_EQ(rec, c.records.empty() ? "untouched" : c.records.back());
        EXPECT_TRUE(f.at_end());
        EXPECT_EQ(f.recno(), static_cast<int>(c.records.size()));
        // rewound, the records are read again from the first
        f.rewind();
        if (!c.records.empty()) {
            ASSERT_TRUE(f.read(rec));
            EXPECT_EQ(rec, c.records.front());
            EXPECT_EQ(f.recno(), 1);
        }
    }
}

// A UTF-8 mark is read past; UTF-16 and UTF-32 are known by their marks, or by NULs beside
// the first two characters; a text with a NUL elsewhere, or one wide character only, is plain.
TEST(InFile, TheEncodingOfItsText) {
    using std::string_literals::operator""s;
    const struct {
        std::string text;
        TextEncoding want;
        std::vector<std::string> records;  // for the plain and the UTF-8 texts
    } cases[] = {
        {"FORMAT\n"s, TextEncoding::plain, {"FORMAT"}},
        {""s, TextEncoding::plain, {}},
        {"\xEF\xBB\xBF!\nX"s, TextEncoding::utf8_marked, {"!", "X"}},
        {"\xEF\xBB\xBF"s, TextEncoding::utf8_marked, {}},
        {"\xEF\xBB"s, TextEncoding::plain, {"\xEF\xBB"}},
        {"\xFF\xFE" "F\0"s, TextEncoding::utf16, {}},
        {"\xFE\xFF\0F"s, TextEncoding::utf16, {}},
        {"F\0O\0"s, TextEncoding::utf16, {}},
        {"\0F\0O"s, TextEncoding::utf16, {}},
        {"\xFF\xFE\0\0F\0\0\0"s, TextEncoding::utf32, {}},
        {"\0\0\xFE\xFF"s, TextEncoding::utf32, {}},
        {"F\0\0\0O\0\0\0"s, TextEncoding::utf32, {}},
        {"\0\0\0F\0\0\0O"s, TextEncoding::utf32, {}},
        {"F\0"s, TextEncoding::plain, {"F\0"s}},           // one character only
        {"F\0\xC5\0"s, TextEncoding::plain, {"F\0\xC5\0"s}},  // no ASCII second
        {"FO\0\0"s, TextEncoding::plain, {"FO\0\0"s}},
    };
    for (const auto& c : cases) {
        InFile f("t", c.text);
        EXPECT_EQ(f.encoding(), c.want) << testing::PrintToString(c.text);
        if (c.want == TextEncoding::utf16 || c.want == TextEncoding::utf32) continue;
        std::vector<std::string> got;
        std::string rec;
        while (f.read(rec)) got.push_back(rec);
        EXPECT_EQ(got, c.records) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace kova
