// The per-atom members of a structure, sized together. The starting values are those of
// Records::ensure_atoms, so that a structure read gives the later stages what a slot grown
// in the records would hold.
#include "input/atom_slots.hpp"

#include <algorithm>
#include <string>

namespace kova {

namespace {

// Every per-atom member of the structure with the value a new slot takes.
template <typename F>
void for_each_atom_member(Structure& s, F&& f) {
    f(s.label, std::string(8, ' '));
    f(s.frac, Fractional{});
    f(s.cart, Cartesian{});
    f(s.atomic_number, 0);
    f(s.site_symmetry, std::string(5, ' '));
    f(s.adp_order, 0);
    f(s.scattering_table, 0);
    f(s.multipole_level, 0);
    f(s.occupancy, 1.0f);
    f(s.occupancy_flag, 0);
    f(s.uij, std::array<float, 6>{});
    f(s.residue_label, std::string(17, ' '));
    f(s.residue_atom, std::string(10, ' '));
}

}  // namespace

void size_atom_slots(Structure& structure, int n) {
    const auto slots = static_cast<std::size_t>(std::max(n, 0)) + 1;
    for_each_atom_member(structure,
                         [slots](auto& v, const auto& start) { v.resize(slots, start); });
    if (structure.type_atomic_number.size() < slots) structure.type_atomic_number.resize(slots, 0);
}

void reserve_atom_slots(Structure& structure, int n) {
    const auto slots = static_cast<std::size_t>(std::max(n, 0)) + 1;
    for_each_atom_member(structure, [slots](auto& v, const auto&) { v.reserve(slots); });
}

}  // namespace kova
