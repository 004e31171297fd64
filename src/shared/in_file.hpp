// The record splitter of the input files: a file's whole text with the place of every record,
// and a cursor over them; and the encoding the text was saved in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// How a file's text was saved: plain (ASCII or UTF-8 without a mark), UTF-8 with a byte-order
// mark (which is read past), or UTF-16 or UTF-32 (by their mark, or by the NULs between the
// letters of a text without one), which the readers refuse.
enum class TextEncoding { plain, utf8_marked, utf16, utf32 };

// The encoding of a text, from its first bytes.
TextEncoding text_encoding(std::string_view text);

// An input file held as its text, with the place of every record; a CR right before a line
// feed, or right before the end of a file whose last record has no line feed, is not part of
// a record. A UTF-8 byte-order mark is no part of the first record.
class InFile {
public:
    // The file `name` with its whole text, split into records, before its first record.
    InFile(std::string name, std::string text);
    // How the text was saved.
    TextEncoding encoding() const { return encoding_; }
    // Next record into rec; false at end of file (rec untouched).
    bool read(std::string& rec);
    void rewind() { pos_ = 0; }
    // Number of the record last read (1-based), 0 before the first read.
    int recno() const { return static_cast<int>(pos_); }
    bool at_end() const { return pos_ >= size(); }
    const std::string& name() const { return name_; }
    std::size_t size() const { return start_.size() - 1; }
    // Record n (from 0), without its line end.
    std::string_view record(std::size_t n) const;

private:
    std::string name_;
    std::string text_;
    TextEncoding encoding_ = TextEncoding::plain;
    // Record n starts at start_[n] and ends before start_[n + 1] - 1, the place of its line
    // feed (or the end of the text for a last record without one).
    std::vector<std::size_t> start_;
    std::size_t pos_ = 0;
};

}  // namespace kova
