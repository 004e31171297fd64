// Readers of Cartesian atom lists (AIM2TAB listings, PLATON files) and the structure
// listings that every reader writes.
#pragma once

#include <string>

#include "shared/records.hpp"

namespace kova {

// Reads the atoms of an AIM2TAB listing and lists them.
Structure read_aim2tab(Io& io, const std::string& file_name, const Options& options);
// Reads the atoms of a PLATON file and lists them, as read_aim2tab.
Structure read_platon(Io& io, const std::string& file_name, const Options& options,
                      const Elements& elements);
// Sets the atom types of a structure: the distinct atomic numbers of atoms 1..atom_count in
// order of first appearance (every reader but SHELX, whose SFAC card gives them).
void collect_atom_types(Structure& t);
// Lists the atom types of a structure with their atomic numbers and element symbols.
void list_atom_types(Io& io, const Structure& structure, const Elements& elements);
// Lists every atom with its coordinates and occupancy flag.
void list_atoms(Io& io, const Structure& structure);

}  // namespace kova
