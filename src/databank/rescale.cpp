// Rescaling of the valence populations: each fragment of kova.inp (NFRAG, FRAG, CHFRAG, as
// the instruction reader took them at the start of the run), or all atoms as one, is brought
// to its free-atom electron count minus its net charge, asked for at the terminal when
// kova.inp gives no CHFRAG line.
#include "databank/rescale.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "databank/databank.hpp"
#include "shared/errors.hpp"
#include "shared/fatal.hpp"
#include "shared/format.hpp"
#include "shared/list_reader.hpp"
#include "shared/listing_lines.hpp"
#include "shared/text.hpp"

namespace kova {

namespace {

// The net charge of fragment f: 0 when no CHFRAG line gives one.
float net_charge(const FragmentLines& lines, int f) {
    return f < static_cast<int>(lines.charge.size()) ? lines.charge[static_cast<std::size_t>(f)]
                                                     : 0.0f;
}

// The atoms of each fragment as spans of atom numbers; a fragment's atoms in ascending order
// are its spans merged.
using Spans = std::vector<std::pair<long long, long long>>;

// Overlapping and adjacent spans joined, in ascending order.
Spans merged(Spans s) {
    std::sort(s.begin(), s.end());
    Spans out;
    for (const auto& [a, b] : s) {
        if (!out.empty() && a <= out.back().second + 1)
            out.back().second = std::max(out.back().second, b);
        else
            out.emplace_back(a, b);
    }
    return out;
}

// The existing atoms of each fragment 1..count that names any, as merged spans, by fragment
// number: fragments of other numbers are never rescaled.
using FragmentMembers = std::map<int, Spans>;

FragmentMembers fragment_members(const FragmentLines& lines, int atoms, int count) {
    const long long atom_count = atoms;
    FragmentMembers members;
    for (const std::vector<int>& numbers : lines.atom_lines) {
        if (numbers[0] < 1 || numbers[0] > count) continue;
        const auto n = static_cast<int>(numbers.size());
        Spans& of = members[numbers[0]];
        auto add = [&](long long a, long long b) {  // atoms a..b that exist
            a = std::max(a, 1LL);
            b = std::min(b, atom_count);
            if (a <= b) of.emplace_back(a, b);
        };
        // Numbers are taken as long long so that a range's end, negated, cannot overflow.
        long long prev = numbers[0];
        for (int k = 1; k < n; ++k) {
            long long x = numbers[static_cast<std::size_t>(k)];
            if (x > 0) add(x, x);
            // A range runs from the number before it; after a zero or another range it has
            // no start and adds nothing.
            if (x < 0 && prev > 0 && -x >= prev) add(prev, -x);
            prev = x;
        }
    }
    for (auto it = members.begin(); it != members.end();) {
        it->second = merged(std::move(it->second));
        it = it->second.empty() ? members.erase(it) : std::next(it);
    }
    return members;
}

// What the fragments leave out or repeat: the rescaling keeps to its rule (each fragment
// starts from the populations the one before left), but a user who wrote an overlap, a gap or
// an empty fragment by mistake must hear of it.
struct FragmentSlips {
    // Atoms in two or more fragments, one entry per set of fragments (ascending), in the order
    // of their first atoms.
    std::vector<std::pair<std::vector<int>, Spans>> overlaps;
    Spans outside;  // atoms in no fragment
};

// Adds atoms a..b to `to`, joining them to its last span when they follow it.
void append_span(Spans& to, long long a, long long b) {
    if (!to.empty() && to.back().second + 1 == a)
        to.back().second = b;
    else
        to.emplace_back(a, b);
}

// One sweep over the starts and ends of every fragment's spans: between two of them the set of
// fragments an atom is in stays the same, so no atom is looked up in any fragment.
FragmentSlips find_fragment_slips(const FragmentMembers& members, int atom_count) {
    FragmentSlips slips;
    struct Edge {
        long long at;
        bool starts;
        int fragment;
    };
    std::vector<Edge> edges;
    for (const auto& [f, spans] : members)
        for (const auto& [a, b] : spans) {
            edges.push_back({a, true, f});
            edges.push_back({b + 1, false, f});
        }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& x, const Edge& y) { return x.at < y.at; });
    std::set<int> active;
    std::map<std::vector<int>, std::size_t> overlap_of;
    std::size_t e = 0;
    for (long long at = 1; at <= atom_count;) {
        for (; e < edges.size() && edges[e].at == at; ++e) {
            if (edges[e].starts)
                active.insert(edges[e].fragment);
            else
                active.erase(edges[e].fragment);
        }
        const long long next = e < edges.size() ? edges[e].at : atom_count + 1LL;
        if (active.empty()) {
            append_span(slips.outside, at, next - 1);
        } else if (active.size() > 1) {
            std::vector<int> set(active.begin(), active.end());
            auto [it, is_new] = overlap_of.emplace(set, slips.overlaps.size());
            if (is_new) slips.overlaps.emplace_back(std::move(set), Spans{});
            append_span(slips.overlaps[it->second].second, at, next - 1);
        }
        at = next;
    }
    return slips;
}

// "5-10, 12 and 14-16".
std::string joined_spans(const Spans& spans) {
    std::vector<std::string> parts;
    for (const auto& [a, b] : spans)
        parts.push_back(std::to_string(a) + (b > a ? "-" + std::to_string(b) : ""));
    return joined(parts, " and ");
}

// "1 and 2", "1, 2 and 3".
std::string joined_fragments(const std::vector<int>& fragments) {
    std::vector<std::string> parts;
    for (int f : fragments) parts.push_back(std::to_string(f));
    return joined(parts, " and ");
}

// " kova.inp: atom 9 is <where>: its population is <what>", or the plural for more atoms.
std::string atoms_line(const Spans& atoms, const std::string& where, const std::string& what) {
    const bool one = atoms.size() == 1 && atoms[0].first == atoms[0].second;
    return std::string(" kova.inp: ") + (one ? "atom " : "atoms ") + joined_spans(atoms) +
           (one ? " is " : " are ") + where + ": " +
           (one ? "its population is " : "their populations are ") + what;
}

// The slips, each on one line, listing then terminal: the overlaps, the atoms in no fragment,
// then the fragments of 1..count that name no atom, one line each.
void write_fragment_slips(Io& io, const FragmentSlips& slips, const FragmentMembers& members,
                          int count) {
    for (const auto& [fragments, atoms] : slips.overlaps)
        io.write_to({Files::listing, terminal},
                    atoms_line(atoms, "in fragments " + joined_fragments(fragments),
                               "rescaled once for each"));
    if (!slips.outside.empty())
        io.write_to({Files::listing, terminal},
                    atoms_line(slips.outside, "in no fragment", "not rescaled"));
    for (int f = 1; f <= count; ++f)
        if (!members.contains(f))
            io.write_to({Files::listing, terminal},
                        " kova.inp: fragment " + std::to_string(f) + " names no atom");
}

// The fragments rescaled: 1..count of the FRAG lines when NFRAG is not 0 and there is a FRAG
// line (a negative NFRAG gives none), else all atoms as fragment 1.
struct FragmentSet {
    bool all_atoms = true;
    int count = 1;
};

FragmentSet fragment_set(const FragmentLines& lines) {
    if (lines.any_atom_line && lines.count != 0) return {false, lines.count};
    return {};
}

// The populations of the atoms of the spans, atom by atom in ascending order, as a walk over
// all atoms meets them.
FragmentPopulations fragment_populations(const Records& r, const Spans& members) {
    FragmentPopulations fragment;
    for (const auto& [a, b] : members)
        for (long long k = a; k <= b; ++k) {
            const int atom = static_cast<int>(k);
            fragment.atoms.push_back(atom);
            fragment.populations.push_back(r.frames.valence_population[atom]);
            fragment.free_atom.push_back(free_atom_valence(r.structure.atomic_number[atom]) *
                                         r.structure.occupancy[atom]);
            fragment.sigmas.push_back(r.frames.valence_population_sigma[atom]);
        }
    return fragment;
}

void write_sums(Io& io, const FragmentSums& sums, PvScaling method) {
    const float s = sums.populations, fr = sums.free_atom;
    // An empty fragment has no free-atom electrons to compare with.
    const float percent = fr != 0.0f ? std::fabs(fr - s) / fr * 100.0f : 0.0f;
    write_after_empty_line(io, {terminal, Files::listing},
                           " Sum-of-Pv[free]     = " + ff(fr, 12, 6) + " el.");
    io.write_to({terminal, Files::listing}, " Sum-of-Pv[databank] = " + ff(s, 12, 6) + " el.");
    io.write_to({terminal, Files::listing}, " Difference          = " + ff(fr - s, 12, 6) +
                                                " el. ( " + ff(percent, 6, 2) + " % )");
    if (method == PvScaling::sigma)
        io.write_to({terminal, Files::listing}, " Sum of sigma(Pv)    = " + ff(sums.sigmas, 12, 6));
}

// The answer without the blanks and TABs around it.
std::string_view stripped(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

// The net charge of fragment f as the keyboard gives it; a blank answer is 0. The read takes
// the first value only: an answer that holds more ("1,5", "2/3", "+1 e") is told what was
// read, on the terminal and the listing, since "1,5" meant as 1.5 reads as 1.
float ask_net_charge(Io& io, int f) {
    io.prompt(" Enter net charge of fragment " + fi(f, 3) + " [0.] : ");
    const std::string answer = io.answer("the net charge of fragment " + std::to_string(f));
    float charge = 0.0f;
    if (trimmed_length(answer) == 0) return charge;
    ListReader in(answer);
    if (in.get(charge) == ReadStatus::error)
        fault("standard input", "expected a number for the net charge of fragment " +
                                    std::to_string(f) + ", found \"" + trim(answer) + "\"");
    const std::string_view given = stripped(answer);
    if (in.last() != given)
        io.write_to({terminal, Files::listing},
                    " Fragment " + std::to_string(f) + ": the answer \"" + std::string(given) +
                        "\" is read as the net charge " +
                        std::string(stripped(fsp(charge, 48, 3))) +
                        ", its first value; a blank, a comma or a \"/\" ends a value, and the "
                        "rest of the answer is not read");
    return charge;
}

// The listing's table of a fragment: a row per atom with its correction, then the sums.
void write_fragment_table(Io& io, const Records& r, const FragmentPopulations& fragment,
                          const std::vector<PopulationCorrection>& corrections,
                          const FragmentSums& sums, float target, PvScaling method) {
    const char* sign = method == PvScaling::fraction ? "*" : method == PvScaling::sigma ? "s" : "+";
    list_after_empty_line(io, "    NO  ATOM" + std::string(7, ' ') +
                                  "Occup.    Pv(DB)      Pv(free)" + std::string(4, ' ') + sign +
                                  "Corr       Pv(new)");
    io.write(Files::listing, "");
    float new_sum = 0.0f;
    for (std::size_t k = 0; k < fragment.atoms.size(); ++k) {
        const int atom = fragment.atoms[k];
        const PopulationCorrection& c = corrections[k];
        io.write(Files::listing, fi(atom, 6) + "  " + pad(r.structure.label[atom], 8) + " " +
                                     ff(r.structure.occupancy[atom], 7, 3) +
                                     ff(fragment.populations[k], 12, 5) +
                                     ff(fragment.free_atom[k], 12, 5) + fsp(c.correction, 12, 5) +
                                     ff(c.population, 12, 5));
        new_sum += c.population;
    }
    list_after_empty_line(io, std::string(20, ' ') + "SUM " + ff(sums.populations, 12, 5) +
                                  ff(sums.free_atom, 12, 5) + ff(target - sums.populations, 12, 5) +
                                  ff(new_sum, 12, 5));
}

// One fragment: its sums, its charge (asked for when kova.inp gives none), its target and its
// table; gives the corrections of its atoms.
std::vector<PopulationCorrection> rescale_fragment(Io& io, const Records& r, int f,
                                                   const FragmentLines& lines,
                                                   const FragmentPopulations& fragment) {
    const PvScaling method = r.options.pv_scaling;
    const FragmentSums sums = sum_fragment(fragment);
    write_sums(io, sums, method);
    const float charge = lines.any_charge_line ? net_charge(lines, f) : ask_net_charge(io, f);
    const float target = sums.free_atom - charge;
    write_after_empty_line(io, {terminal, Files::listing},
                           " Rescaling Sum-of-Pv to " + ff(target, 13, 6) + " el." + "   " +
                               "( Charge = " + fsp(charge, 8, 3) + " el. )");
    std::vector<PopulationCorrection> corrections = correct_fragment(fragment, target, method);
    write_fragment_table(io, r, fragment, corrections, sums, target, method);
    return corrections;
}

}  // namespace

FragmentSums sum_fragment(const FragmentPopulations& fragment) {
    FragmentSums sums;
    for (std::size_t k = 0; k < fragment.populations.size(); ++k) {
        sums.populations += fragment.populations[k];
        sums.free_atom += fragment.free_atom[k];
        sums.sigmas += fragment.sigmas[k];
        ++sums.atoms;
    }
    return sums;
}

std::vector<PopulationCorrection> correct_fragment(const FragmentPopulations& fragment,
                                                   float target, PvScaling method) {
    const FragmentSums sums = sum_fragment(fragment);
    const float s = sums.populations;
    std::vector<PopulationCorrection> corrections(fragment.populations.size());
    for (std::size_t k = 0; k < corrections.size(); ++k) {
        const float pv = fragment.populations[k];
        PopulationCorrection& c = corrections[k];
        if (method == PvScaling::fraction) {
            c.correction = s != 0.0f ? target / s : 1.0f;
            c.population = pv * c.correction;
        } else if (method == PvScaling::sigma && sums.sigmas != 0.0f) {
            c.correction = fragment.sigmas[k] * (target - s) / sums.sigmas;
            c.population = pv + c.correction;
        } else {
            c.correction = (target - s) / static_cast<float>(sums.atoms);
            c.population = pv + c.correction;
        }
    }
    return corrections;
}

void rescale_valence_populations(Io& io, Records& r) {
    list_after_empty_line(io, std::string(" Using ") + pv_scaling_name(r.options.pv_scaling) +
                                  " method for rescaling...");

    // kova.inp was read at the start of the run; a fragment line that did not read stops the
    // run here, where the rescaling comes to it.
    const FragmentLines& lines = r.options.fragments;
    if (lines.unreadable) fault("kova.inp", lines.unreadable->record, lines.unreadable->expected);
    const FragmentSet set = fragment_set(lines);
    if (set.all_atoms) {
        write_after_empty_line(io, {terminal, Files::listing}, " Using ALL atoms for fragment 1 !");
    }
    // The atoms of the FRAG lines, before the first fragment so that their slips are told
    // first; a FRAG line that did not read stops the run at the first fragment instead.
    FragmentMembers members;
    if (!set.all_atoms && set.count > 0 && !lines.unreadable_atom_line) {
        members = fragment_members(lines, r.structure.atom_count, set.count);
        write_fragment_slips(io, find_fragment_slips(members, r.structure.atom_count), members,
                             set.count);
    }
    for (int f = 1; f <= set.count; ++f) {
        write_after_empty_line(io, {terminal, Files::listing},
                               " ***** Rescaling Pv's in fragment = " + fi(f, 3) + " *****");
        Spans atoms;
        if (set.all_atoms) {
            if (r.structure.atom_count >= 1) atoms.emplace_back(1, r.structure.atom_count);
        } else {
            if (lines.unreadable_atom_line)
                fatal_error(io, "rescalePv", "Error reading fragments from kova.inp");
            if (auto it = members.find(f); it != members.end()) atoms = it->second;
        }
        const FragmentPopulations fragment = fragment_populations(r, atoms);
        const std::vector<PopulationCorrection> corrections =
            rescale_fragment(io, r, f, lines, fragment);
        for (std::size_t k = 0; k < fragment.atoms.size(); ++k)
            r.frames.valence_population[fragment.atoms[k]] = corrections[k].population;
    }
}

}  // namespace kova
