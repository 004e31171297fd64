// Readers of Cartesian atom lists (AIM2TAB listings, PLATON files) and the structure
// listings that every reader writes.
#pragma once

#include <string>

#include "shared/records.hpp"

namespace kova {

// Reads the atoms of an AIM2TAB listing and lists them. `run` gives the options and the
// element tables, and is only read.
Structure read_aim2tab(Io& io, const std::string& file_name, const Records& run);
// Reads the atoms of a PLATON file and lists them, as read_aim2tab.
Structure read_platon(Io& io, const std::string& file_name, const Records& run);
// Lists the atom types of a structure with their atomic numbers (symbols from `run`).
void list_atom_types(Io& io, const Structure& structure, const Records& run);
// Lists every atom with its coordinates and occupancy flag.
void list_atoms(Io& io, const Structure& structure);

}  // namespace kova
