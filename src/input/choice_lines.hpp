// The choice lines of kova.inp whose words are not all read as they are written: the
// positional lines (KEYGEN, DISORD, CHEMCON, RINGS), the lines of named choices (FORMAT,
// SCALE) and the choices of the INPUT line. Each such line is said once, listing then terminal.
#pragma once

#include <span>
#include <string_view>

#include "input/instruction_line.hpp"
#include "shared/channels.hpp"

namespace kova {

// One choice of a choice line: the word that selects it, as the word splitter keeps it (upper
// case, at most 8 characters), and its name in messages, as the sample writes it.
struct Choice {
    std::string_view word, name;
};

// A positional line whose words, read by their places from text word 2 on, are not what they
// say: a word in a choice's place that is not that choice's word, a word past the last place,
// and, where a missing word switches its choice off, the words missing at the end. `on` holds
// the choices' switches after the line.
void check_places(Io& io, const InstructionLine& line, std::string_view keyword,
                  std::span<const Choice> choices, std::span<const bool> on,
                  bool missing_switches_off);
// A line of named choices with a starred word that is none of them, or with two different
// choices starred, of which the last is read; `chosen` is the name of the choice in force
// after the line ("" for none).
void check_names(Io& io, const InstructionLine& line, std::string_view keyword,
                 std::span<const Choice> choices, std::string_view chosen);
// INPUT reads its two choices (RENAME and TOXD) among its last two text words only: a starred
// one before them, and a starred word among them that is neither, are not read as written.
// `on` holds the choices' switches after the line.
void check_input_choices(Io& io, const InstructionLine& line, std::span<const Choice> choices,
                         std::span<const bool> on);

}  // namespace kova
