// The fragment lines of kova.inp: NFRAG gives the number of fragments, each FRAG line a
// fragment and its atoms, CHFRAG the net charges. A value that does not read ends the run only
// when the rescaling comes to it, so it is noted here rather than refused.
#include "input/fragment_lines.hpp"

#include <string>
#include <vector>

#include "shared/format.hpp"
#include "shared/list_reader.hpp"
#include "shared/text.hpp"

namespace kova {

namespace {

// The first such NFRAG or CHFRAG line is the one the rescaling meets.
void note_unreadable(FragmentLines& lines, int record, std::string expected) {
    if (!lines.unreadable) lines.unreadable = FragmentLineFault{record, std::move(expected)};
}

// CHFRAG: the numbers of the line are the charges of fragments 1, 2, ... (its text words are
// no charges); a fragment after the last number keeps what an earlier line gave it. `line` is
// the line upper-cased, as the message gives it.
void read_charge_line(const std::string& line, const std::string& numbers, int record,
                      FragmentLines& lines) {
    lines.any_charge_line = true;
    const int n = count_blank_ended_words(numbers);
    if (static_cast<int>(lines.charge.size()) < n + 1)
        lines.charge.resize(static_cast<std::size_t>(n) + 1, 0.0f);
    ListReader in(numbers);
    for (int k = 1; k <= n; ++k)
        if (in.get(lines.charge[static_cast<std::size_t>(k)]) != ReadStatus::ok) {
            note_unreadable(lines, record,
                            "expected the net charges of the fragments on the CHFRAG line, "
                            "found \"" +
                                trim(line) + "\"");
            return;
        }
}

// FRAG: columns 1-4 blanked, every word left must be an integer: the fragment, then atoms.
void read_atom_line(std::string line, FragmentLines& lines) {
    lines.any_atom_line = true;
    line.replace(0, 4, "    ");
    const int n = count_blank_ended_words(line);
    std::vector<int> numbers(static_cast<std::size_t>(n), 0);
    ListReader in(line);
    for (int& x : numbers)
        if (in.get(x) != ReadStatus::ok) {
            lines.unreadable_atom_line = true;
            return;
        }
    if (n > 0) lines.atom_lines.push_back(std::move(numbers));
}

}  // namespace

bool read_fragment_line(const InstructionLine& instruction, FragmentLines& lines) {
    const int record = instruction.written.last_record;
    std::string line = instruction.written.text;
    upper_case(line);
    if (line.starts_with("NFRAG")) {
        if (ListReader(std::string_view(line).substr(5)).get(lines.count) != ReadStatus::ok)
            note_unreadable(
                lines, record,
                "expected the number of fragments after NFRAG, found \"" + trim(line) + "\"");
    } else if (line.starts_with("FRAG")) {
        read_atom_line(std::move(line), lines);
    } else if (line.starts_with("CHFRAG")) {
        // The word splitter takes a word as text or number whatever its case.
        read_charge_line(line, instruction.numbers, record, lines);
    } else {
        return false;
    }
    return true;
}

}  // namespace kova
