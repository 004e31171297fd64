// The atom table of xd_kova.mas: its header line and each atom's line from the recorded frame.
// The frame commit echoes the line to the terminal and the listing as the atom is framed, and
// the master file writer writes the same line after the last atom, so both take it from here.
#pragma once

#include <string>
#include <string_view>

#include "shared/records.hpp"

namespace kova {

inline constexpr std::string_view atom_table_header =
    "ATOM     ATOM0    AX1 ATOM1    ATOM2   AX2 R/L TP TBL KAP LMX SITESYM  CHEMCON";

// Atom i's line of the atom table from its recorded frame, cut after its last non-blank.
std::string atom_table_line(const Structure& structure, const AnalysisResults& frames, int i);

}  // namespace kova
