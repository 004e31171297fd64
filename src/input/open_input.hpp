// The opening of an input file by its reader: a file that cannot be opened stops the run under
// the reader's name and with its own text, and a file saved as UTF-16 or UTF-32 is refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shared/channels.hpp"

namespace kova {

// Opens `name` on channel `ch` for the reader `routine` and checks how its text was saved.
// When it cannot be opened, the run stops through fatal_error with the text `open_error`
// gives, asked for only then.
InFile& open_input(Io& io, int ch, const std::string& name, std::string_view routine,
                   const std::function<std::string()>& open_error);

}  // namespace kova
