// The reports of the choice lines of kova.inp: what a word is read as where it is not read as
// written, with the record of the line and the choices on after it, and the choices starred
// where one is taken.
#include "input/choice_lines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "shared/format.hpp"
#include "shared/text.hpp"

namespace kova {

namespace {

// The names of the choices that are on.
std::vector<std::string> names_on(std::span<const Choice> choices, std::span<const bool> on) {
    std::vector<std::string> v;
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (on[k]) v.emplace_back(choices[k].name);
    return v;
}

// The one line, listing then terminal, for a choice line whose words are not all read as
// they are written: the record, the rule of the line, what those words are read as, and the
// choices on after the line. Nothing when every word is read as written.
void report_choices(Io& io, const InstructionLine& line, std::string_view keyword,
                    std::string_view rule, const std::vector<std::string>& items,
                    const std::vector<std::string>& on) {
    if (items.empty()) return;
    report_line(io, line.written.first_record,
                std::string(keyword) + " " + std::string(rule) + ": " + joined(items) +
                    "; on: " + (on.empty() ? "none" : joined(on)));
}

// True when text word k of the line is the word of one of the choices.
bool is_a_choice(const TextWords& words, int k, std::span<const Choice> choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const Choice& c) { return words.is(k, c.word); });
}

// A count as the messages write it: in words up to ten.
std::string count_in_words(std::size_t n) {
    static constexpr const char* words[] = {"no",  "one",   "two",   "three", "four", "five",
                                            "six", "seven", "eight", "nine",  "ten"};
    return n < std::size(words) ? words[n] : std::to_string(n);
}

// A line of named choices that stars two or more different ones: the last is read, and the
// line says so, listing then terminal, naming every starred choice as written.
void report_stars(Io& io, const InstructionLine& line, std::string_view keyword,
                  std::span<const Choice> choices, std::string_view chosen) {
    std::vector<std::string> starred;
    bool differ = false;
    int first = 0;  // the first starred choice's word
    for (int k = 2; k <= line.words.count; ++k) {
        if (!line.words.is_starred(k) || !is_a_choice(line.words, k, choices)) continue;
        if (first == 0) first = k;
        differ = differ || !same_text(line.words.at(k), line.words.at(first));
        starred.push_back(in_quotes(line.as_written[static_cast<std::size_t>(k)]));
    }
    if (!differ) return;
    std::string msg(keyword);
    msg += " takes one choice and " + count_in_words(starred.size()) + " are starred, ";
    msg += joined(starred, " and ");
    msg += ": the last, ";
    msg += chosen;
    msg += ", is read";
    report_line(io, line.written.first_record, msg);
}

}  // namespace

void check_places(Io& io, const InstructionLine& line, std::string_view keyword,
                  std::span<const Choice> choices, std::span<const bool> on,
                  bool missing_switches_off) {
    const TextWords& words = line.words;
    std::vector<std::string> items;
    for (int k = 2; k <= words.count; ++k) {
        const std::string& w = line.as_written[static_cast<std::size_t>(k)];
        const auto place = static_cast<std::size_t>(k - 2);
        if (place >= choices.size())
            items.push_back(in_quotes(w) + " stands past the last choice and is ignored");
        else if (!words.is(k, choices[place].word))
            items.push_back(in_quotes(w) + " is read as " + std::string(choices[place].name));
    }
    if (missing_switches_off) {
        std::vector<std::string> missing;
        for (auto place = static_cast<std::size_t>(std::max(words.count - 1, 0));
             place < choices.size(); ++place)
            missing.emplace_back(choices[place].name);
        if (missing.size() == 1) items.push_back(missing[0] + " is missing, which switches it off");
        if (missing.size() > 1)
            items.push_back(joined(missing, " and ") + " are missing, which switches them off");
    }
    report_choices(io, line, keyword, "reads its choices by place, not by name", items,
                   names_on(choices, on));
}

void check_names(Io& io, const InstructionLine& line, std::string_view keyword,
                 std::span<const Choice> choices, std::string_view chosen) {
    std::vector<std::string> names;
    for (const Choice& c : choices) names.emplace_back(c.name);
    std::vector<std::string> items;
    for (int k = 2; k <= line.words.count; ++k)
        if (line.words.is_starred(k) && !is_a_choice(line.words, k, choices))
            items.push_back(in_quotes(line.as_written[static_cast<std::size_t>(k)]) +
                            " is none of " + joined(names) + " and selects nothing");
    std::vector<std::string> on;
    if (!chosen.empty()) on.emplace_back(chosen);
    report_choices(io, line, keyword, "selects only the choices it names", items, on);
    report_stars(io, line, keyword, choices, chosen);
}

void check_input_choices(Io& io, const InstructionLine& line, std::span<const Choice> choices,
                         std::span<const bool> on) {
    const std::string a(choices[0].name), b(choices[1].name);
    const TextWords& words = line.words;
    std::vector<std::string> items;
    for (int k = 2; k <= words.count; ++k) {
        if (!words.is_starred(k)) continue;
        const std::string w = in_quotes(line.as_written[static_cast<std::size_t>(k)]);
        const bool choice = is_a_choice(words, k, choices);
        if (k < words.count - 1 && choice) items.push_back(w + " is not among them and is ignored");
        if (k >= words.count - 1 && !choice)
            items.push_back(w + " is neither " + a + " nor " + b + " and selects nothing");
    }
    report_choices(io, line, "INPUT", "reads " + a + " and " + b + " only as its last two words",
                   items, names_on(choices, on));
}

}  // namespace kova
