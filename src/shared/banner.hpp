// The lines of kova's banner, which heads the listing and what `kova -h` prints. The banner is
// held here so that the instruction reader can pass over it in a kova.inp made from that print.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kova {

// The banner's lines in order, the first of them empty; made once, never changed.
const std::array<std::string, 11>& banner_lines();

// True when a record is, exactly, one of the banner's lines that is not empty.
bool is_banner_line(std::string_view record);

}  // namespace kova
