// The record splitter: the records of an input file's text, and the cursor over them.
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
        f.backspace();
        if (!c.records.empty()) {
            ASSERT_TRUE(f.read(rec));
            EXPECT_EQ(rec, c.records.back());
            EXPECT_EQ(f.recno(), static_cast<int>(c.records.size()));
        }
    }
}

}  // namespace
}  // namespace kova
