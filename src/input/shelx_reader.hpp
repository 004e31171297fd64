// The SHELX reader: the crystal data, the symmetry and the atom records of a SHELX file.
#pragma once

#include <string>

#include "shared/records.hpp"

namespace kova {

// Reads a SHELX file: the crystal data and symmetry, and the atom records, listed as they are
// read. The cards that the heads of xd_kova.mas and mopro_kova.par repeat are kept in
// `shelx_head` for their writers.
Structure read_shelx(Io& io, const std::string& file_name, const Options& options,
                     const Elements& elements);

}  // namespace kova
