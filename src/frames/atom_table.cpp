// The atom table's header on the terminal and the listing lines that open the work on an atom.
#include "frames/atom_table.hpp"

#include "shared/format.hpp"
#include "shared/listing_lines.hpp"

namespace kova {

void show_atom_table_header(Io& io) {
    io.write(terminal, "    ");
    io.write(terminal, atom_table_header);
}

void list_atom_start(Io& io, const Records& r, int i) {
    std::string rec(80, '-');
    rec[0] = ' ';
    list_after_empty_line(io, rec);
    io.write(Files::listing, "");
    rec.assign(" Working with atom ");
    put_fi(rec, i, 7);
    rec += " : [";
    put_pad(rec, r.structure.label[static_cast<std::size_t>(i)], 8);
    rec += "]     occ =";
    put_ff(rec, r.structure.occupancy[static_cast<std::size_t>(i)], 11, 4);
    io.write(Files::listing, rec);
}

}  // namespace kova
