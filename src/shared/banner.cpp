// The banner's text, written once: its rules of "=" and "-" 71 characters long after a blank.
#include "shared/banner.hpp"

#include <algorithm>

namespace kova {

const std::array<std::string, 11>& banner_lines() {
    static const std::string eq = " " + std::string(71, '=');
    static const std::string dash = " " + std::string(71, '-');
    static const std::array<std::string, 11> lines = {
        "",
        eq,
        "   PROGRAM  K O V A  -  AUTOMATIC SETUP OF THE LOCAL COORDINATE SYSTEM",
        eq,
        " Program determines the local coordinate system for each atom based on",
        std::string(16, ' ') + "connectivity and geometrical parameters",
        " In addition it provides an interface to TAVIREN LAB pseudoatom databank",
        " Sample KOVA input file (kova.inp) can be printed out with : kova -h",
        dash,
        eq,
        eq,
    };
    return lines;
}

bool is_banner_line(std::string_view record) {
    if (record.empty()) return false;
    const std::array<std::string, 11>& lines = banner_lines();
    return std::find(lines.begin(), lines.end(), record) != lines.end();
}

}  // namespace kova
