// The record splitter: one pass over the text finds every line feed.
#include "shared/in_file.hpp"

#include <algorithm>
#include <cstring>

namespace kova {

InFile::InFile(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)) {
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
