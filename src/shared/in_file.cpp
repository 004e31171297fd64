// The record splitter: one pass over the text finds every line feed; the first bytes of the
// text tell how it was saved.
#include "shared/in_file.hpp"

#include <algorithm>
#include <cstring>

namespace kova {

namespace {

// A character of plain ASCII text that is no NUL: what the letters of a text saved as UTF-16
// or UTF-32 without a mark give in their low byte.
bool ascii(char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; }

// True when the text begins with two characters of `width` bytes each, every one an ASCII
// character and NULs: the ASCII byte last (big-endian) or first (little-endian).
bool nuls_between_letters(std::string_view t, std::size_t width) {
    if (t.size() < 2 * width) return false;
    auto unit_is_ascii = [&](std::size_t at, bool big_endian) {
        for (std::size_t k = 0; k < width; ++k) {
            const bool low = big_endian ? k == width - 1 : k == 0;
            if (low ? !ascii(t[at + k]) : t[at + k] != '\0') return false;
        }
        return true;
    };
    for (bool big_endian : {false, true})
        if (unit_is_ascii(0, big_endian) && unit_is_ascii(width, big_endian)) return true;
    return false;
}

}  // namespace

TextEncoding text_encoding(std::string_view t) {
    using namespace std::string_view_literals;
    if (t.starts_with("\xEF\xBB\xBF"sv)) return TextEncoding::utf8_marked;
    // The UTF-32 marks first: the little-endian one begins as the UTF-16 one does.
    if (t.starts_with("\xFF\xFE\0\0"sv) || t.starts_with("\0\0\xFE\xFF"sv))
        return TextEncoding::utf32;
    if (t.starts_with("\xFF\xFE"sv) || t.starts_with("\xFE\xFF"sv)) return TextEncoding::utf16;
    if (nuls_between_letters(t, 4)) return TextEncoding::utf32;
    if (nuls_between_letters(t, 2)) return TextEncoding::utf16;
    return TextEncoding::plain;
}

InFile::InFile(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)), encoding_(text_encoding(text_)) {
    if (encoding_ == TextEncoding::utf8_marked) text_.erase(0, 3);
    start_.push_back(0);
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    for (const char* p = begin; p < end;) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        p = nl ? nl + 1 : end;
        start_.push_back(static_cast<std::size_t>(p - begin) + (nl ? 0 : 1));
    }
}

std::string_view InFile::record(std::size_t n) const {
    const std::size_t from = start_[n];
    std::size_t to = std::min(start_[n + 1] - 1, text_.size());  // its line feed, or the end
    // A CR ends the record before a line feed and at the end of a file without a last one,
    // so that a file saved with CR LF reads the same whether its last line has one or not.
    if (to > from && text_[to - 1] == '\r') --to;
    return std::string_view(text_).substr(from, to - from);
}

bool InFile::read(std::string& rec) {
    if (pos_ >= size()) return false;
    rec.assign(record(pos_++));
    return true;
}

}  // namespace kova
