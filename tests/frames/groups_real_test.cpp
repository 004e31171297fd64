// Functional groups and X-H extension on a real structure: L-alanine at 23 K (zwitterion,
// free H atoms), read by the SHELX reader, neighbours found by the neighbour stage; each atom
// typed and each H atom extended as the frame decision calls them.
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "frames/extend_h.hpp"
#include "frames/groups.hpp"
#include "input/shelx_reader.hpp"
#include "shared/fatal.hpp"
#include "output/group_ang.hpp"
#include "output/mopro_files.hpp"
#include "output/xh_bond_files.hpp"
#include "shared/format.hpp"
#include "support.hpp"
#include "topology/neighbours.hpp"
#include "topology/rings.hpp"

namespace kova {
namespace {

// The stages of a run up to the frames, done by hand: channels, defaults, the record files of
// Extend_H, the SHELX reader, with `rings` the ring search (RINGS 3 8), the neighbour stage.
struct Stages : test::Workspace {
    Stages() : Workspace({.listing = true}) {
        r.io.create(Files::xd_master, "xd_kova.mas");
        r.io.create(Files::mopro_parameters, "mopro_kova.par");
        r.io.create(Files::reset_bonds, "reset.bond");
        r.io.create(Files::const_bonds, "const.bond");
        r.io.create(Files::mopro_residues, "res_mopro.inp");
    }

    bool read(const std::string& file, bool rings) {
        try {
            r.structure = read_shelx(r.io, test::real_structure(file).string(), r.options,
                                     r.elements);
            r.ensure_atoms(r.structure.atom_count);
            r.topology.list_size = r.structure.atom_count;
            if (rings) {
                r.options.search_rings = true;
                r.options.rings.min_size = 3;
                r.options.rings.max_size = 8;
                r.topology.reduced = reduce_connectivity(r.io, r);
                find_rings(r.io, r);
            }
            find_all_neighbours(r.io, r);
        } catch (...) {
            r.io.flush_all();
            ADD_FAILURE() << out.str() << errs.str();
            return false;
        }
        return true;
    }
    int index(const std::string& label) {
        for (int i = 1; i <= r.structure.atom_count; ++i)
            if (trim(r.structure.label[i]) == label) return i;
        ADD_FAILURE() << "no atom " << label;
        return 1;
    }
    // The H atom extended as the hydrogen rule calls it; returns the new X-H distance.
    float extend(int h) {
        int p = r.topology.neighbours[h].atom[1];
        const HydrogenParent parent{r.topology.neighbours[p].count, r.structure.atomic_number[p],
                                    r.topology.neighbours[p].type_size[1]};
        NeighbourIndex neighbours(r);
        extend_xh_bond(r.io, r, neighbours, p, h, parent);
        const auto &x = r.structure.cart[p], &y = r.structure.cart[h];
        float dx = y[0] - x[0], dy = y[1] - x[1], dz = y[2] - x[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

TEST(GroupsOnRealStructure, LAlanineZwitterion) {
    const char* const file = "shx-l-alanine-23k/iam.res";
    if (test::real_structure(file).empty()) GTEST_SKIP() << test::absent_structure(file);
    Stages run;
    test::RunRecords& r = run.r;
    auto& dir = run.dir;
    if (!run.read(file, false)) return;
    ASSERT_EQ(r.structure.atom_count, 13);
    auto index = [&](const std::string& label) { return run.index(label); };
    // The carboxylate C(3) carries O(1), O(2) and the alpha C(1); C(1) also N(1) (with three H,
    // an ammonium N), the methyl C(2) and H(4).
    const std::pair<const char*, const char*> groups[] = {
        {"O(1)", "carboxylate"}, {"O(2)", "carboxylate"}, {"C(3)", "carboxylate"},
        {"C(1)", "ammonium"},    {"N(1)", ""},            {"H(1)", ""},
        {"C(2)", ""},            {"H(5)", ""},
    };
    for (auto [label, name] : groups) {
        int i = index(label);
        EXPECT_EQ(trim(find_functional_group(r.io, r, i).name), name) << label;
    }

    // Each H: parent data as the hydrogen rule finds it, then the extension.
    const std::pair<const char*, float> moves[] = {
        {"H(1)", 1.036f}, {"H(2)", 1.036f}, {"H(3)", 1.036f},  // N+-H
        {"H(4)", 1.098f},                                      // X3-C-H: C(1) bears N(1)
        {"H(5)", 1.077f}, {"H(6)", 1.077f}, {"H(7)", 1.077f},  // C-C-H3
    };
    for (auto [label, d] : moves) {
        int h = index(label);
        ASSERT_EQ(r.topology.neighbours[h].count, 1) << label;
        EXPECT_NEAR(run.extend(h), d, 2e-5f) << label;
        // the fractional coordinates follow: tinv times the new position
        const auto& y = r.structure.cart[h];
        for (int k = 0; k < 3; ++k) {
            const auto& t = r.structure.cell.cart_to_frac[k];
            EXPECT_NEAR(r.structure.frac[h][k], t[0] * y[0] + t[1] * y[1] + t[2] * y[2], 1e-6f)
                << label;
        }
    }
    write_xh_bond_files(r.io, r);
    write_mopro_distance_lines(r.io, r);
    r.io.close_all();
    auto reset = test::lines_of(dir.read("reset.bond"));
    ASSERT_EQ(reset.size(), 7u);
    EXPECT_EQ(reset[0], "RESET BOND  N(1) H(1) 1.036");
    EXPECT_EQ(reset[3], "RESET BOND  C(1) H(4) 1.098");
    EXPECT_EQ(reset[6], "RESET BOND  C(2) H(7) 1.077");
    EXPECT_EQ(test::lines_of(dir.read("const.bond")).size(), 42u);
    auto res = test::lines_of(dir.read("res_mopro.inp"));
    ASSERT_EQ(res.size(), 7u);
    EXPECT_EQ(res[0], "DISTAN    N1   1   H1   1  1.036 0.001");
    auto listing = dir.read("kova.out");
    EXPECT_NE(listing.find("   X-H group : C(2)-H(5) >  C-C-H3 ="), std::string::npos);
}

// jkd77: two N-phenyl pyrroles joined C(2)-C(6), each with a methyl on the C next to N
// (N(1): C(1), C(4), phenyl C(11); C(10) on C(4)), ring H atoms riding. With RINGS 3 8 the
// five- and six-membered rings are found planar.
TEST(GroupsOnRealStructure, PhenylPyrrolesWithRings) {
    const char* const file = "shx-jkd77/jkd77.res";
    if (test::real_structure(file).empty()) GTEST_SKIP() << test::absent_structure(file);
    for (bool rings : {true, false}) {
        Stages run;
        test::RunRecords& r = run.r;
        if (!run.read(file, rings)) return;
        const std::pair<const char*, const char*> groups[] = {
            // C10 block: the ring N of the same ring, 3 neighbours all C
            {"C(1)", rings ? "substituted nitrogen" : ""},
            {"C(4)", rings ? "substituted nitrogen" : ""},
            // C10 block: N(1) is in another ring, 3 neighbours, all C
            {"C(11)", rings ? "aminophenyl" : ""},
            // C12 block: the nearest C has 3 neighbours, not 4
            {"C(3)", ""},
            // N1 block: planar with three C of 3 neighbours each (sum 9): failure with picture
            {"N(1)", ""},
            {"C(10)", ""},
        };
        for (auto [label, name] : groups) {
            int i = run.index(label);
            FunctionalGroup group = find_functional_group(r.io, r, i);
            EXPECT_EQ(trim(group.name), name) << label << (rings ? " with rings" : "");
            // kept as the frame analysis keeps it, for group.ang
            if (!group.picture.empty()) r.frames.group_picture = std::move(group.picture);
        }
        EXPECT_NEAR(run.extend(run.index("H(1)")), rings ? 1.083f : 1.082f, 2e-5f);
        EXPECT_NEAR(run.extend(run.index("H(12)")), rings ? 1.083f : 1.082f, 2e-5f);
        EXPECT_NEAR(run.extend(run.index("H(10A)")), 1.077f, 2e-5f);  // C-C-H3
        r.io.flush_all();
        auto listing = run.dir.read("kova.out");
        EXPECT_NE(listing.find(rings ? "   X-H group : C(1)-H(1) >  aromatic C-H ="
                                     : "   X-H group : C(1)-H(1) >  C-C=C-H ="),
                  std::string::npos);
        // the last picture drawn
        test::write_whole(r.io, Files::group_ang, "group.ang", [&] { write_group_ang(r.io, r); });
        EXPECT_EQ(test::lines_of(run.dir.read("group.ang"))[1].substr(0, 13), "ATOM N(1)    ");
    }
}

}  // namespace
}  // namespace kova
