// One logical line of kova.inp as the keyword handlers take it: the line as written with its
// records, its text words, and the number words left in their columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/text.hpp"

namespace kova {

struct InstructionLine {
    LogicalLine written;  // as written (TABs read as blanks), with its first and last record
    TextWords words;
    std::string numbers;  // the line with its text words blanked out
    // The text words as written (star and case kept, not cut), for messages.
    std::vector<std::string> as_written;  // 1..words.count; slot 0 unused
};

// Splits a logical line of kova.inp into its words.
InstructionLine split_instruction_line(LogicalLine written);

// Says something about a line of kova.inp, listing then terminal: " kova.inp, record N: "
// and `what`.
inline void report_line(Io& io, int record, std::string_view what) {
    std::string msg = " kova.inp, record " + std::to_string(record) + ": ";
    msg += what;
    io.write_to({Files::listing, terminal}, msg);
}

}  // namespace kova
