// The fragment lines of kova.inp (NFRAG, FRAG, CHFRAG), which the rescaling of the valence
// populations reads: keyword in column 1, in any case, and numbers of their own.
#pragma once

#include <string_view>

#include "shared/records.hpp"

namespace kova {

// Notes one logical line of kova.inp (ending on `record`) when it is a fragment line: NFRAG,
// FRAG or CHFRAG from column 1, in any case. A value that does not read is noted as such,
// for the rescaling to stop on.
void read_fragment_line(std::string_view text, int record, FragmentLines& lines);
// True when the line begins with a fragment keyword in column 1, in any case.
bool is_fragment_line(std::string_view text);

}  // namespace kova
