// The clean-up after a killed run, in a temporary directory: a journalled replacement
// completed or undone, what its leftovers say of each output, and what stays of them.
#include "shared/leftovers.hpp"

#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/pending_files.hpp"
#include "support.hpp"

namespace kova {
namespace {

std::set<std::string> entries(const test::TempDir& dir) {
    std::set<std::string> s;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        s.insert(e.path().filename().string());
    return s;
}

using Texts = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// What the clean-up says of the names it found.
struct Said {
    Names removed, replaced, pending, restored;
};

// Files a killed run left beside the outputs "x.ang" and "y.ang", with what the clean-up says
// and the files left with their texts.
TEST(ClearLeftovers, WhatEachLeftoverSays) {
    const struct Case {
        const char* what;
        Texts before;
        Said want;
        Texts after;
    } cases[] = {
        {"temporaries only: the outputs are an earlier run's",
         {{"x.ang", "old x"}, {"x.ang.kova-tmp.A1", "new x"}, {"y.ang.kova-tmp", "new y"}},
         {{"x.ang.kova-tmp.A1", "y.ang.kova-tmp"}, {}, {"x.ang", "y.ang"}, {}},
         {{"x.ang", "old x"}}},
        {"a kept earlier file that is not the output's: the output was replaced",
         {{"x.ang", "new x"}, {"x.ang.kova-old.A1", "old x"}, {"y.ang.kova-tmp.B2", "new y"}},
         {{"x.ang.kova-old.A1", "y.ang.kova-tmp.B2"}, {"x.ang"}, {"y.ang"}, {}},
         {{"x.ang", "new x"}}},
        {"a file moved aside whose output is gone: put back",
         {{"x.ang.kova-old.A1", "old x"}},
         {{}, {}, {}, {"x.ang"}},
         {{"x.ang", "old x"}}},
        {"replaced and made twice: counted as replaced",
         {{"x.ang", "new x"}, {"x.ang.kova-old.A1", "old x"}, {"x.ang.kova-tmp.C3", "newer x"}},
         {{"x.ang.kova-old.A1", "x.ang.kova-tmp.C3"}, {"x.ang"}, {}, {}},
         {{"x.ang", "new x"}}},
        {"names of other files are left alone",
         {{"x.ang.kova-tmpA1", "t"}, {"x.angle.kova-tmp.A1", "u"}, {"z.ang.kova-tmp.A1", "v"}},
         {{}, {}, {}, {}},
         {{"x.ang.kova-tmpA1", "t"}, {"x.angle.kova-tmp.A1", "u"}, {"z.ang.kova-tmp.A1", "v"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        for (const auto& [name, text] : c.before) dir.write(name, text);
        const Leftovers got = clear_leftovers(dir.path(), {"x.ang", "y.ang"});
        EXPECT_EQ(got.removed, c.want.removed);
        EXPECT_EQ(got.replaced, c.want.replaced);
        EXPECT_EQ(got.pending, c.want.pending);
        EXPECT_EQ(got.restored, c.want.restored);
        std::set<std::string> want_entries;
        for (const auto& [name, text] : c.after) {
            want_entries.insert(name);
            EXPECT_EQ(dir.read(name), text) << name;
        }
        EXPECT_EQ(entries(dir), want_entries);
    }
}

// An earlier file still linked under its second name (killed before its rename): the output
// is still the earlier run's, and only the second name goes.
TEST(ClearLeftovers, AKeptLinkOfTheOutputItselfIsRemoved) {
    test::TempDir dir;
    dir.write("x.ang", "old x");
    ASSERT_EQ(::link((dir / "x.ang").c_str(), (dir / "x.ang.kova-old.A1").c_str()), 0);
    const Leftovers got = clear_leftovers(dir.path(), {"x.ang"});
    EXPECT_EQ(got.removed, std::vector<std::string>{"x.ang.kova-old.A1"});
    EXPECT_TRUE(got.replaced.empty());
    EXPECT_EQ(entries(dir), std::set<std::string>{"x.ang"});
    EXPECT_EQ(dir.read("x.ang"), "old x");
}

// Symbolic links planted under a leftover's name are removed; the files they point to stay.
TEST(ClearLeftovers, PlantedLinksAreRemovedNotFollowed) {
    test::TempDir dir, elsewhere;
    elsewhere.write("precious", "keep me");
    dir.write("x.ang", "x");
    dir.write("y.ang", "y");
    const auto precious = elsewhere / "precious";
    std::filesystem::create_symlink(precious, dir / "x.ang.kova-tmp.A1");
    std::filesystem::create_symlink(precious, dir / "y.ang.kova-old.B2");
    const Leftovers got = clear_leftovers(dir.path(), {"x.ang", "y.ang"});
    EXPECT_EQ(got.removed, (std::vector<std::string>{"x.ang.kova-tmp.A1", "y.ang.kova-old.B2"}));
    EXPECT_EQ(got.pending, std::vector<std::string>{"x.ang"});
    EXPECT_EQ(got.replaced, std::vector<std::string>{"y.ang"});  // not the file y.ang is
    EXPECT_EQ(entries(dir), (std::set<std::string>{"x.ang", "y.ang"}));
    EXPECT_EQ(elsewhere.read("precious"), "keep me");
}

// An output whose name is a link: its leftovers lie beside the file it points to and are
// named by their whole path.
TEST(ClearLeftovers, ALinkedOutputsLeftoversLieBesideItsFile) {
    test::TempDir dir, elsewhere;
    elsewhere.write("real.ang", "x");
    elsewhere.write("real.ang.kova-tmp.A1", "new x");
    std::filesystem::create_symlink(elsewhere / "real.ang", dir / "x.ang");
    const Leftovers got = clear_leftovers(dir.path(), {"x.ang"});
    EXPECT_EQ(got.removed, std::vector<std::string>{(elsewhere / "real.ang.kova-tmp.A1").string()});
    EXPECT_EQ(got.pending, std::vector<std::string>{"x.ang"});
    EXPECT_EQ(entries(elsewhere), std::set<std::string>{"real.ang"});
}

// A run's replacement of "a" and "c" (earlier files; "c" was read by the run) and "b" (new),
// cut short by a kill before its k-th change on disk:
//   1 the journal's rename, 2 link a, 3 rename a, 4 rename b, 5 link c, 6 rename c,
//   7 remove a's earlier file, 8 keep c's as an input, 9 the journal's removal.
struct KilledRun {
    test::TempDir dir;
    std::vector<PendingFile> files = test::three_pending_files(dir);
    struct Killed {};
    explicit KilledRun(int k) {
        ReplaceSteps steps;
        steps.before_change = [k, n = 0]() mutable {
            if (++n == k) throw Killed{};
        };
        try {
            replace_files(dir.path(), files,
                          plan_replacement(files, {probe_earlier_file(dir / "c").id}), steps);
        } catch (const Killed&) {
        }
    }
};

const Texts earlier_set = {{"a", "earlier a\n"}, {"c", "earlier c\n"}};
const Texts new_set = {{"a", "new a\n"}, {"b", "new b\n"}, {"c", "new c\n"},
                       {"c.kova-input", "earlier c\n"}};

void expect_files(const test::TempDir& dir, const Texts& want) {
    std::set<std::string> want_entries;
    for (const auto& [name, text] : want) {
        want_entries.insert(name);
        EXPECT_EQ(dir.read(name), text) << name;
    }
    EXPECT_EQ(entries(dir), want_entries);
}

// Every new text was written before the first rename, so a journal whose files are all there
// is completed, from any step; killed before the journal was in place, the earlier files stay
// and the temporaries go.
TEST(ClearLeftovers, AJournalledReplacementIsCompleted) {
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        KilledRun run(k);
        const Leftovers got = clear_leftovers(run.dir.path(), {"a", "b", "c"});
        if (k == 1) {
            EXPECT_EQ(got.recovery, Recovery::none);
            EXPECT_EQ(got.removed.size(), 4u);  // the three temporaries and the journal's
            expect_files(run.dir, earlier_set);
            continue;
        }
        EXPECT_EQ(got.recovery, Recovery::completed);
        EXPECT_EQ(got.in_place, (Names{"a", "b", "c"}));
        ASSERT_EQ(got.kept_inputs.size(), 1u);
        EXPECT_EQ(got.kept_inputs[0].output, "c");
        EXPECT_EQ(got.kept_inputs[0].kept_as, "c.kova-input");
        EXPECT_EQ(got.removed, Names{});
        expect_files(run.dir, new_set);
    }
}

// A new text that is gone makes completing impossible: every earlier file comes back from
// wherever the replacement had put it, and the new files go.
TEST(ClearLeftovers, AJournalledReplacementThatCannotCompleteIsUndone) {
    for (int k = 2; k <= 6; ++k) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        KilledRun run(k);
        ASSERT_TRUE(run.dir.exists("c.kova-tmp.tc"));
        std::filesystem::remove(run.dir / "c.kova-tmp.tc");
        const Leftovers got = clear_leftovers(run.dir.path(), {"a", "b", "c"});
        EXPECT_EQ(got.recovery, Recovery::undone);
        EXPECT_EQ(got.back, (Names{"a", "c"}));
        EXPECT_EQ(got.new_removed, k > 4 ? Names{"b"} : Names{});  // b was in place from 5
        EXPECT_EQ(got.in_place, Names{});
        EXPECT_EQ(got.removed, Names{});
        expect_files(run.dir, earlier_set);
    }
}

// A journal that does not read stops the run, and nothing is touched.
TEST(ClearLeftovers, AJournalThatDoesNotReadStopsTheRun) {
    KilledRun run(4);
    std::string torn = run.dir.read("kova.journal");
    torn.resize(torn.size() / 2);
    run.dir.write("kova.journal", torn);
    const std::set<std::string> before = entries(run.dir);
    try {
        clear_leftovers(run.dir.path(), {"a", "b", "c"});
        ADD_FAILURE() << "the run goes on";
    } catch (const RunRefused& stop) {
        EXPECT_TRUE(stop.keeps_earlier_listing);
        EXPECT_EQ(stop.refusal_routine, "Kova");
        EXPECT_EQ(stop.refusal,
                  "The journal kova.journal does not read (it ends early): a kova run killed "
                  "while it replaced its files may have left a mix of its files and earlier "
                  "ones; this run stops and touches no file: check the outputs and the files "
                  "tagged .kova-tmp or .kova-old beside them, then remove kova.journal");
    }
    EXPECT_EQ(entries(run.dir), before);
    EXPECT_EQ(run.dir.read("kova.journal"), torn);
}

}  // namespace
}  // namespace kova
