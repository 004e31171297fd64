// The instruction file kova.inp: each logical line is split into its words and handed, with
// its records, to the handler of its keyword, which sets the option records; then the options
// are brought to the form the later stages read, and listed. Positional switches (KEYGEN,
// DISORD, CHEMCON, RINGS) count the star of the word in a given place, whatever the word says;
// FORMAT and SCALE name their choices. INPUT and DATABANK read their names from the line's
// last record. The fragment lines are read on their own rules (fragment_lines.cpp).
#include "input/instructions.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "input/choice_lines.hpp"
#include "input/fragment_lines.hpp"
#include "input/instruction_line.hpp"
#include "input/open_input.hpp"
#include "input/options_listing.hpp"
#include "shared/banner.hpp"
#include "shared/errors.hpp"
#include "shared/fatal.hpp"
#include "shared/format.hpp"
#include "shared/list_reader.hpp"
#include "shared/text.hpp"

namespace kova {

namespace {

const char* const instructions_name = "kova.inp";

[[noreturn]] void unreadable(Io& io) {
    fatal_error(io, "ReadInp", "Error while reading file kova.inp");
}

// The choices of the positional lines, in their places from text word 2 on.
constexpr Choice keygen_choices[] = {{"XYZUIJ", "XYZUIJ"}, {"ALL", "XYZUIJ all"},
                                     {"ORDERED", "XYZUIJ ordered"}, {"MULT", "MULT"},
                                     {"ALL", "MULT all"},   {"ORDERED", "MULT ordered"},
                                     {"KAPPAS", "kappas"}};
constexpr Choice disord_choices[] = {{"EXTENDH", "extendH"}, {"DB", "db"}};
constexpr Choice chemcon_choices[] = {{"HYDROGEN", "hydrogen"}, {"OTHER", "other"}};
constexpr Choice rings_choices[] = {{"SPECIAL", "special"}};
// A named choice, anywhere on its line, and the value it selects.
template <class Value>
struct NamedChoice {
    Choice choice;
    Value value;
};
constexpr NamedChoice<InputFormat> format_choices[] = {
    {{"SHELX", "shelx"}, InputFormat::shelx},
    {{"XD", "xd"}, InputFormat::xd},
    {{"AIM2TAB", "aim2tab"}, InputFormat::aim2tab},
    {{"PLATON", "platon"}, InputFormat::platon}};
constexpr NamedChoice<PvScaling> scale_choices[] = {{{"SIGMA", "sigma"}, PvScaling::sigma},
                                                    {{"DIFF", "diff"}, PvScaling::difference},
                                                    {{"FRAC", "frac"}, PvScaling::fraction}};
// The choices of the INPUT line, among its last two text words.
constexpr Choice input_choices[] = {{"RENAME", "rename"}, {"TOXD", "toxd"}};

// Reads the numbers left in the line; a value of the wrong type stops through fatal_error,
// too few values are an unguarded end of input.
template <typename... T>
void read_numbers(Io& io, const InstructionLine& line, const char* what, T&... t) {
    ReadStatus st = read_list(line.numbers, t...);
    if (st == ReadStatus::error) unreadable(io);
    if (st == ReadStatus::end)
        fault(instructions_name, line.written.last_record,
              std::string("expected ") + what + ", found \"" + trim(line.numbers) + "\"");
}

// A tolerance or a radius that is no finite number would bond every atom or none without a
// word: it stops the run as an unreadable number does, naming the record and the value.
void check_finite(Io& io, int record, std::string_view keyword, std::string_view what, float v,
                  std::string_view word) {
    if (std::isfinite(v)) return;
    fatal_error(io, "ReadInp",
                "Error while reading file kova.inp, record " + std::to_string(record) + ": " +
                    std::string(keyword) + " " + std::string(what) + " \"" + std::string(word) +
                    "\" is not a finite number");
}

// The three tolerances of a TOLS line: read as the other numbers of the file, then each
// checked with the word it came from.
void tols_line(Io& io, const InstructionLine& line, Tolerances& tolerances) {
    static const char* const names[] = {"bond tolerance", "ring tolerance", "group tolerance"};
    float* const tol[] = {&tolerances.bond, &tolerances.ring, &tolerances.group};
    const int record = line.written.last_record;
    std::string words[3];
    ListReader lr(line.numbers);
    for (int k = 0; k < 3; ++k) {
        const ReadStatus st = lr.get(*tol[k]);
        if (st == ReadStatus::error) unreadable(io);
        if (st == ReadStatus::end)
            fault(instructions_name, record,
                  "expected three tolerances, found \"" + trim(line.numbers) + "\"");
        words[k] = lr.last();
    }
    for (int k = 0; k < 3; ++k) check_finite(io, record, "TOLS", names[k], *tol[k], words[k]);
}

// Word n of a record as written; a missing word stops the run with `missing` after the
// stop's text.
std::string raw_word(Io& io, std::string_view raw, int n, const std::string& missing = {}) {
    const auto [a, b] = find_word_columns(io, raw, n, missing);
    return std::string(
        raw.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
}

// What the stop for a missing INPUT name adds: the record, the name missing and how the line
// gives its names. `which` is the name missing, as the reader of the format calls it, and
// `word` the word of the line's last record it is read from.
std::string missing_input_name(const LogicalLine& written, InputFormat format, const char* which,
                               int word) {
    const std::string_view last_record = written.last_text();
    std::string s = ": kova.inp, record " + std::to_string(written.last_record) + ": ";
    // The names are read from the line's last record only, which may hold them all.
    if (written.last_record != written.first_record) {
        s += "the INPUT line is continued, and its last record, " +
             in_quotes(without_blanks_around(last_record)) +
             ", has no word " + std::to_string(word) + " for the " + which +
             ": the names are read from the line's last record only, from its second word on";
    } else {
        s += std::string("the INPUT line names no ") + which;
    }
    if (format == InputFormat::none || format == InputFormat::xd)
        s += "; " + std::string(xd_names_hint);
    return s;
}

// The first word of a record from word `from` on that nothing of the line reads: no number
// and, on the INPUT line, no RENAME or TOXD. "" when there is none.
std::string first_unread_word(Io& io, std::string_view raw, int from, bool input_line) {
    const int n = count_blank_ended_words(raw);
    for (int m = from; m <= n; ++m) {
        const std::string w = raw_word(io, raw, m);
        if (is_number_word(w)) continue;
        const std::string_view bare = std::string_view(w).substr(w[0] == '*' ? 1 : 0, 8);
        auto is_input_choice = [&](const Choice& c) { return equal_ignoring_case(bare, c.word); };
        if (input_line && std::any_of(std::begin(input_choices), std::end(input_choices), is_input_choice))
            continue;
        return w;
    }
    return "";
}

// RENAME's mode is the last number of the line: 0 numbers all atoms in one run, any other
// mode numbers them per type.
void read_rename_mode(Io& io, const InstructionLine& line, Options& options) {
    const int count = count_blank_ended_words(line.numbers);
    io.write(terminal, FreeLine() << " inum = " << count);
    if (count == 0) return;
    const std::string w = raw_word(io, line.numbers, count);
    const std::optional<int> v = parse_int(w);
    if (!v)
        fault(instructions_name, line.written.last_record,
              "expected an integer renaming mode, found \"" + w + "\"");
    options.rename_mode = *v == 0 ? RenameMode::all_atoms : RenameMode::per_type;
}

// The choices among the last two text words, then the names, from the line's last record.
void input_line(Io& io, const InstructionLine& line, Options& options) {
    const TextWords& words = line.words;
    bool* const chosen[] = {&options.rename_atoms, &options.to_xd};  // as `input_choices`
    for (int k : {words.count - 1, words.count})
        for (std::size_t c = 0; c < std::size(input_choices); ++c)
            if (words.is(k, input_choices[c].word) && words.is_starred(k)) *chosen[c] = true;
    const bool on[] = {options.rename_atoms, options.to_xd};
    check_input_choices(io, line, input_choices, on);
    if (options.rename_atoms) read_rename_mode(io, line, options);
    const std::string_view raw = line.written.last_text();
    const bool xd = options.input_format == InputFormat::xd;
    auto missing = [&](const char* which, int word) {
        return missing_input_name(line.written, options.input_format, which, word);
    };
    const std::string first =
        raw_word(io, raw, 2, missing(xd ? "XD master file (first name)" : "structure file", 2));
    options.word_after_input_names = first_unread_word(io, raw, xd ? 4 : 3, true);
    if (xd) {
        options.structure_file =
            raw_word(io, raw, 3, missing("XD parameter file (second name)", 3));
        options.xd_master_file = first;
        refuse_the_listing_as_input(io, options.xd_master_file, "XD master file");
        refuse_the_listing_as_input(io, options.structure_file, "XD parameter file");
    } else {
        options.structure_file = first;
        refuse_the_listing_as_input(io, options.structure_file, "Structure file");
    }
}

void radii_line(Io& io, const InstructionLine& line, Elements& elements) {
    const TextWords& words = line.words;
    int count = count_blank_ended_words(line.numbers);
    if (count != words.count - 1) unreadable(io);
    std::vector<float> rad(static_cast<std::size_t>(count) + 1, 0.0f);
    std::vector<std::string> read_as(rad.size());
    ListReader lr(line.numbers);
    for (int k = 1; k <= count; ++k) {
        if (lr.get(rad[static_cast<std::size_t>(k)]) != ReadStatus::ok)
            fault(instructions_name, line.written.last_record,
                  "expected a covalent radius, found \"" + trim(line.numbers) + "\"");
        read_as[static_cast<std::size_t>(k)] = lr.last();
    }
    // Every radius of the line, also one paired with a symbol that changes nothing.
    for (int k = 1; k <= count; ++k)
        check_finite(io, line.written.last_record, "RADII", "radius for " + trim(words.at(k + 1)),
                     rad[static_cast<std::size_t>(k)], read_as[static_cast<std::size_t>(k)]);
    for (int k = 2; k <= words.count; ++k) {
        std::string sym(words.at(k).substr(0, 2));
        if (sym[1] >= 'A' && sym[1] <= 'Z') sym[1] = static_cast<char>(sym[1] + 32);
        for (int z = 1; z <= 54; ++z) {
            if (sym != elements.symbol[z]) continue;
            float v = rad[static_cast<std::size_t>(k - 1)];
            io.write(Files::listing,
                     " Changing covalent radius of " + sym + " to " + ff(v, 8, 3) + " Angstroms");
            elements.covalent_radius[z] = v;
        }
    }
}

// The FORMAT lines read, for the stop when none of them chose a format.
using FormatLines = std::vector<LogicalLine>;

// A line of named choices: every starred word that names a choice selects its value, so the
// last one stands; the line is then checked against the names with the choice in force.
template <class Value, std::size_t N>
void named_choice_line(Io& io, const InstructionLine& line, std::string_view keyword,
                       const NamedChoice<Value> (&table)[N], Value& value) {
    const TextWords& words = line.words;
    for (int k = 2; k <= words.count; ++k) {
        if (!words.is_starred(k)) continue;
        for (const NamedChoice<Value>& c : table)
            if (words.is(k, c.choice.word)) value = c.value;
    }
    std::array<Choice, N> choices;
    std::string_view chosen;
    for (std::size_t c = 0; c < N; ++c) {
        choices[c] = table[c].choice;
        if (value == table[c].value) chosen = table[c].choice.name;
    }
    check_names(io, line, keyword, choices, chosen);
}

void format_line(Io& io, const InstructionLine& line, Options& options, FormatLines& formats) {
    formats.push_back(line.written);
    named_choice_line(io, line, "FORMAT", format_choices, options.input_format);
    if (options.input_format == InputFormat::aim2tab ||
        options.input_format == InputFormat::platon)
        options.crystal_input = false;
}

// KEYGEN: the star of word k+1 switches key k on, in the order of `Keys`.
void keygen_line(Io& io, const InstructionLine& line, Keys& keys) {
    const TextWords& words = line.words;
    bool* const key[7] = {&keys.xyz,        &keys.xyz_all,        &keys.xyz_ordered,
                          &keys.multipoles, &keys.multipoles_all, &keys.multipoles_ordered,
                          &keys.kappa};
    for (int k = 1; k <= words.count - 1 && k <= 7; ++k)
        if (words.is_starred(k + 1)) *key[k - 1] = true;
    bool on[7];
    for (int k = 0; k < 7; ++k) on[k] = *key[k];
    check_places(io, line, "KEYGEN", keygen_choices, on, false);
}

void disord_line(Io& io, const InstructionLine& line, Options& options) {
    if (line.words.is_starred(2)) options.disorder_extend_h = true;
    if (line.words.is_starred(3)) options.disorder_databank = true;
    const bool on[] = {options.disorder_extend_h, options.disorder_databank};
    check_places(io, line, "DISORD", disord_choices, on, false);
}

// CHEMCON: a word not starred, or missing, switches its constraints off; nothing switches
// them on again.
void chemcon_line(Io& io, const InstructionLine& line, Options& options) {
    if (!line.words.is_starred(2)) options.chem_constraints_h = false;
    if (!line.words.is_starred(3)) options.chem_constraints_other = false;
    const bool on[] = {options.chem_constraints_h, options.chem_constraints_other};
    check_places(io, line, "CHEMCON", chemcon_choices, on, true);
}

void rings_line(Io& io, const InstructionLine& line, Options& options) {
    options.search_rings = true;
    read_numbers(io, line, "the smallest and largest ring size", options.rings.min_size,
                 options.rings.max_size);
    if (line.words.is_starred(2)) options.rings.special = true;
    const bool on[] = {options.rings.special};
    check_places(io, line, "RINGS", rings_choices, on, false);
}

// The databank's name: the second word of the line's last record as written, else KOVA_DB.
void databank_line(Io& io, const InstructionLine& line, Options& options) {
    options.databank = true;
    const std::string_view raw = line.written.last_text();
    options.word_after_databank_name.clear();
    if (count_blank_ended_words(raw) >= 2) {
        options.databank_file = raw_word(io, raw, 2);
        options.word_after_databank_name = first_unread_word(io, raw, 3, false);
    } else {
        const char* env = std::getenv("KOVA_DB");
        options.databank_file = trim(env ? env : "");
    }
    refuse_the_listing_as_input(io, options.databank_file, "Databank file");
}

void scale_line(Io& io, const InstructionLine& line, Options& options) {
    named_choice_line(io, line, "SCALE", scale_choices, options.pv_scaling);
}

// A line whose keyword is no instruction is passed over, and said so: a misspelt keyword
// would otherwise leave its option at the default without a word. The word shown is the
// keyword as written (a line of numbers only: its first word).
void report_unknown_keyword(Io& io, const InstructionLine& line,
                            std::string_view why = "is no instruction") {
    const LogicalLine& written = line.written;
    std::string word;
    if (line.words.count > 0) {
        word = line.as_written[1];
    } else {
        const std::size_t a = written.text.find_first_not_of(' ');
        word = written.text.substr(a, written.text.find(' ', a) - a);
    }
    report_line(io, written.first_record,
                "\"" + word + "\" " + std::string(why) + "; the line is ignored");
}

// Applies one line through the handler of its keyword.
// `fragment`: the line is a fragment line, which the rescaling reads.
void apply_line(Io& io, const InstructionLine& line, bool fragment, Options& options,
                Elements& elements, FormatLines& formats) {
    const TextWords& words = line.words;
    if (words.count == 0) {
        report_unknown_keyword(io, line);
        return;
    }
    auto is = [&](std::string_view keyword) { return words.is(1, keyword); };
    if (is("FORMAT")) {
        format_line(io, line, options, formats);
    } else if (is("INPUT")) {
        input_line(io, line, options);
    } else if (is("VERBOSE")) {
        read_numbers(io, line, "the VERBOSE level", options.verbosity);
    } else if (is("TOLS")) {
        tols_line(io, line, options.tolerances);
    } else if (is("RADII")) {
        radii_line(io, line, elements);
    } else if (is("NCELLS")) {
        read_numbers(io, line, "the number of cells", options.ncells);
    } else if (is("DISORD")) {
        disord_line(io, line, options);
    } else if (is("KEYGEN")) {
        keygen_line(io, line, options.keys);
    } else if (is("EXTEND_H")) {
        options.extend_h = true;
    } else if (is("CHEMCON")) {
        chemcon_line(io, line, options);
    } else if (is("SIMPLE")) {
        options.simple = true;
    } else if (is("DATABANK")) {
        databank_line(io, line, options);
    } else if (is("RINGS")) {
        rings_line(io, line, options);
    } else if (is("SCALE")) {
        scale_line(io, line, options);
    } else if (is("NFRAG") || is("FRAG") || is("CHFRAG")) {
        // a fragment line the rescaling will not find
        if (!fragment) report_unknown_keyword(io, line, "is read only from column 1");
    } else if (!fragment) {
        report_unknown_keyword(io, line);
    }
}

// A line's text as messages quote it: from its first non-blank, without trailing blanks.
std::string shown(const LogicalLine& line) { return in_quotes(without_blanks_around(line.text)); }

// The FORMAT lines read, and a last line dropped for its final "\" when it is a FORMAT line.
struct FormatsRead {
    FormatLines lines;
    std::optional<LogicalLine> cut_off;
};

// Says that the last line, cut off by the end of the file, is dropped (listing, then
// terminal); gives it back when it is a FORMAT line, for the stop when no format was chosen.
std::optional<LogicalLine> report_cut_off(Io& io, const LogicalLine& cut) {
    report_line(io, cut.first_record,
                shown(cut) +
                    " ends in \"\\\" and no record follows to continue it; the line is ignored");
    std::string text = cut.text;
    if (split_text_words(text).is(1, "FORMAT")) return cut;
    return std::nullopt;
}

// A line that is exactly a line of kova's own banner: a kova.inp made from what `kova -h`
// prints may still hold it above the sample, and it is no instruction a user wrote.
bool is_kova_banner(const InFile& f, const LogicalLine& line) {
    return line.first_record == line.last_record &&
           is_banner_line(f.record(static_cast<std::size_t>(line.first_record) - 1));
}

// Every line of the file in turn; the FORMAT lines read.
FormatsRead apply_lines(Io& io, InFile& f, Options& options, Elements& elements) {
    FormatsRead formats;
    for (;;) {
        std::optional<LogicalLine> written = read_logical_line(io, f);
        if (!written) break;
        if (written->cut_off) {
            formats.cut_off = report_cut_off(io, *written);
            break;
        }
        if (is_kova_banner(f, *written)) continue;
        const InstructionLine line = split_instruction_line(std::move(*written));
        const bool fragment = read_fragment_line(line, options.fragments);
        apply_line(io, line, fragment, options, elements, formats.lines);
    }
    return formats;
}

// The text of the stop when no format was chosen: what the FORMAT lines said, and the forms
// that choose one.
std::string unknown_format_message(const FormatsRead& formats) {
    const FormatLines& lines = formats.lines;
    std::string s = "Unknown input file format: ";
    if (lines.empty() && !formats.cut_off) {
        s += "kova.inp has no FORMAT line";
    } else {
        s += "kova.inp, ";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) s += ", ";
            s += "record " + std::to_string(lines[k].first_record) + ": " + shown(lines[k]);
        }
        if (!lines.empty()) s += lines.size() == 1 ? " selects none" : " select none";
        if (!lines.empty() && formats.cut_off) s += "; ";
        if (formats.cut_off)
            s += "record " + std::to_string(formats.cut_off->first_record) + ": " +
                 shown(*formats.cut_off) +
                 " ends in \"\\\" and no record follows to continue it, so the line is not read";
    }
    return s + "; give FORMAT *shelx, *xd, *aim2tab or *platon (the star selects)";
}

// The options as the later stages read them. The plain conversion of TOXD keeps NCELLS and
// KEYGEN as read (its listing stops before them), but switches off the stages it skips.
void normalise_options(Options& options) {
    if (options.to_xd) {
        options.extend_h = false;
        options.databank = false;
        options.search_rings = false;
        return;
    }
    // The most negative integer has no positive counterpart: it stands for the largest.
    if (options.ncells != -1)
        options.ncells = static_cast<int>(std::min<long long>(std::llabs(options.ncells), INT_MAX));
    Keys& k = options.keys;
    if (!k.xyz) k.xyz_all = k.xyz_ordered = false;
    if (!k.multipoles) k.multipoles_all = k.multipoles_ordered = k.kappa = false;
    if (k.xyz_all && k.xyz_ordered) k.xyz_all = false;
    if (k.multipoles_all && k.multipoles_ordered) k.multipoles_all = false;
}

}  // namespace

InstructionLine split_instruction_line(LogicalLine written) {
    InstructionLine line{std::move(written), {}, {}, {""}};
    line.numbers = line.written.text;
    for_each_text_word(line.numbers, [&line](std::string_view w) {
        if (add_text_word(line.words, w)) line.as_written.emplace_back(w);
    });
    return line;
}

void read_instructions(Io& io, Options& options, Elements& elements) {
    options.xd_master_file.clear();
    options.fragments = FragmentLines{};
    InFile& f = open_input(io, Files::instructions, instructions_name, "ReadInp", [&] {
        return "Unable to open KOVA input file kova.inp: " + io.why_unreadable(instructions_name);
    });
    list_options_head(io);
    const FormatsRead formats = apply_lines(io, f, options, elements);
    io.close(Files::instructions);
    if (options.input_format == InputFormat::none)
        fatal_error(io, "ReadInp", unknown_format_message(formats));
    normalise_options(options);
    list_options(io, options, elements);
}

}  // namespace kova
