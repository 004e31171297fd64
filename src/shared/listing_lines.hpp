// The analysis's lines that follow an empty line: on the listing, on the terminal and the
// listing each in turn, or on a set of channels record by record.
#pragma once

#include <initializer_list>
#include <string_view>

#include "shared/channels.hpp"

namespace kova {

// Writes a listing line preceded by an empty line.
void list_after_empty_line(Io& io, std::string_view text);
// Writes a line on the terminal first, then on the listing, each after an empty line.
void show_and_list_after_empty_lines(Io& io, std::string_view text);
// Writes an empty line and then the line on each of the channels, record by record: the empty
// line goes to every channel before the text goes to any.
void write_after_empty_line(Io& io, std::initializer_list<int> channels, std::string_view text);

}  // namespace kova
