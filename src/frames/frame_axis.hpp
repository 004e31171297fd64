// One axis of the local frame an atom is being given: its letter and the target it points at,
// by label and by point. A frame holds two, the first set and the second.
#pragma once

#include <array>
#include <string>

#include "shared/geometry.hpp"

namespace kova {

struct FrameAxis {
    char letter = ' ';                        // 'X', 'Y' or 'Z'; blank while not set
    std::string label = std::string(8, ' ');  // the target's label, 8 characters
    Cartesian target{};                       // the target's point
};
using FrameAxes = std::array<FrameAxis, 2>;

}  // namespace kova
