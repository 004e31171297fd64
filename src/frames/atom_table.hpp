// The atom table of xd_kova.mas as the frame analysis shows it (its lines are formatted in
// shared/atom_table_line.hpp), and the listing lines that open the work on an atom.
#pragma once

#include "shared/atom_table_line.hpp"
#include "shared/records.hpp"

namespace kova {

// Shows the atom-table header on the terminal, before the first atom's line.
void show_atom_table_header(Io& io);
// Writes the listing lines that open the work on atom i.
void list_atom_start(Io& io, const Records& r, int i);

}  // namespace kova
