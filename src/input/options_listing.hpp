// The listing of the options read from kova.inp: the head before the instructions are read,
// then the options as the later stages read them and the covalent radii.
#pragma once

#include "shared/records.hpp"

namespace kova {

// The rule and title that open the options in the listing.
void list_options_head(Io& io);
// The options, as the later stages read them, and the covalent radii of Z 1..54.
void list_options(Io& io, const Options& options, const Elements& elements);

}  // namespace kova
