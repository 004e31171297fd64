// The fragment lines of kova.inp (NFRAG, FRAG, CHFRAG), which the rescaling of the valence
// populations reads: keyword in column 1, in any case, and numbers of their own.
#pragma once

#include "input/instruction_line.hpp"
#include "shared/records.hpp"

namespace kova {

// Notes one line of kova.inp when it is a fragment line: NFRAG, FRAG or CHFRAG from column 1,
// in any case; false for any other line. A value that does not read is noted as such, for the
// rescaling to stop on.
bool read_fragment_line(const InstructionLine& line, FragmentLines& lines);

}  // namespace kova
