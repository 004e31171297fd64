// The per-atom slots of a structure being read. A reader sizes them to the atoms it reads; the
// road then gives the later stages' per-atom records as many.
#pragma once

#include "shared/records.hpp"

namespace kova {

// Sizes the per-atom members of `structure` to hold atoms 1..n (slot 0 unused): a new slot
// starts at the value a run's records give it (Records::ensure_atoms), slots past n are
// dropped. The type table keeps the slots it has, as SFAC may name more types than atoms.
void size_atom_slots(Structure& structure, int n);
// Room for atoms 1..n in every per-atom member, its size unchanged (for a reader that knows
// how many atoms there may be before it reads them one by one).
void reserve_atom_slots(Structure& structure, int n);

}  // namespace kova
