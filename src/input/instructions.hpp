// The instruction file kova.inp: the options read from it, listed.
#pragma once

#include "shared/records.hpp"

#include <string_view>

namespace kova {

// How XD input gives its two files, for the messages of a name that is missing.
constexpr std::string_view xd_names_hint =
    "XD input needs two names on the INPUT line, the master file and the parameter file, with "
    "FORMAT *xd before INPUT";

// Reads the instruction file kova.inp into the options (RADII changes the covalent radii),
// its fragment lines among them, then lists them. Its messages and stops go to the listing
// too.
void read_instructions(Io& io, Options& options, Elements& elements);

}  // namespace kova
