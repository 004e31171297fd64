// The replacement of a run's files in a temporary directory: all files in place, or, after a
// failure at any step, every earlier file back as it was and no new file left.
#include "shared/replace_files.hpp"

#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/pending_files.hpp"
#include "support.hpp"

namespace kova {
namespace {

// Three outputs: "a" and "c" replace earlier files, "b" is new; "c" was read by the run.
struct Outputs {
    test::TempDir dir;
    std::vector<PendingFile> files = test::three_pending_files(dir);
    std::vector<FileId> inputs;

    Outputs() {
        inputs.push_back(probe_earlier_file(dir / "c").id);
    }
    std::vector<JournalEntry> plan() const { return plan_replacement(files, inputs); }
    std::set<std::string> entries() const {
        std::set<std::string> s;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            s.insert(e.path().filename().string());
        return s;
    }
};

// A step that fails as the system would at its call number `fail_at` (from 0) and counts the
// calls; the system's call otherwise.
struct CountedStep {
    int fail_at = -1;
    int calls = 0;
    int (*real)(const char*, const char*);
    std::function<int(const char*, const char*)> step() {
        return [this](const char* from, const char* to) {
            if (calls++ == fail_at) {
                errno = EIO;
                return -1;
            }
            return real(from, to);
        };
    }
};

TEST(ReplaceFiles, EveryFileInPlaceAndTheInputKept) {
    Outputs o;
    const std::vector<JournalEntry> plan = o.plan();
    const std::vector<KeptInput> kept = kept_inputs(o.dir.path(), plan);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].output, "c");
    EXPECT_EQ(kept[0].kept_as, "c.kova-input");

    replace_files(o.dir.path(), o.files, plan);
    EXPECT_EQ(o.entries(), (std::set<std::string>{"a", "b", "c", "c.kova-input"}));
    EXPECT_EQ(o.dir.read("a"), "new a\n");
    EXPECT_EQ(o.dir.read("b"), "new b\n");
    EXPECT_EQ(o.dir.read("c"), "new c\n");
    EXPECT_EQ(o.dir.read("c.kova-input"), "earlier c\n");
}

// Each rename in turn fails, with links and on a file system without them (where each earlier
// file is moved aside by a rename of its own, before its new file's rename):
//   links:    a new, b new, c new                           -> 3 renames
//   no links: a aside, a new, b new, c aside, c new         -> 5 renames
TEST(ReplaceFiles, AFailureAtEveryRenamePutsEveryEarlierFileBack) {
    const std::string eio = "Input/output error";
    const struct {
        bool links;
        std::vector<std::string> faults;  // the RunFault of a failure at each rename
    } modes[] = {
        {true,
         {"a: cannot replace the file by a.kova-tmp.ta: " + eio,
          "b: cannot replace the file by b.kova-tmp.tb: " + eio,
          "c: cannot replace the file by c.kova-tmp.tc: " + eio}},
        {false,
         {"a: cannot keep the earlier file as a.kova-old.ta: " + eio,
          "a: cannot replace the file by a.kova-tmp.ta: " + eio,
          "b: cannot replace the file by b.kova-tmp.tb: " + eio,
          "c: cannot keep the earlier file as c.kova-old.tc: " + eio,
          "c: cannot replace the file by c.kova-tmp.tc: " + eio}},
    };
    for (const auto& mode : modes) {
        for (std::size_t k = 0; k < mode.faults.size(); ++k) {
            SCOPED_TRACE((mode.links ? "links, rename " : "no links, rename ") + std::to_string(k));
            Outputs o;
            CountedStep rename{static_cast<int>(k), 0, ::rename};
            ReplaceSteps steps;
            steps.rename = rename.step();
            if (!mode.links)
                steps.link = [](const char*, const char*) { errno = EPERM; return -1; };
            try {
                replace_files(o.dir.path(), o.files, o.plan(), steps);
                ADD_FAILURE() << "no fault";
            } catch (const RunFault& f) {
                EXPECT_EQ(std::string(f.what()), mode.faults[k]);
            }
            EXPECT_EQ(o.dir.read("a"), "earlier a\n");
            EXPECT_EQ(o.dir.read("c"), "earlier c\n");
            // Only the temporaries of the files not replaced stay, for the caller to drop.
            for (const std::string& e : o.entries())
                EXPECT_TRUE(e == "a" || e == "c" || e.find(".kova-tmp.") != std::string::npos) << e;
            EXPECT_FALSE(o.dir.exists("b"));
        }
    }
}

// Without links every file is still replaced, and the earlier files go (the input kept).
TEST(ReplaceFiles, WithoutLinksTheEarlierFilesAreMovedAside) {
    Outputs o;
    CountedStep rename{-1, 0, ::rename};
    ReplaceSteps steps;
    steps.rename = rename.step();
    steps.link = [](const char*, const char*) { errno = EPERM; return -1; };
    replace_files(o.dir.path(), o.files, o.plan(), steps);
    EXPECT_EQ(rename.calls, 5);
    EXPECT_EQ(o.entries(), (std::set<std::string>{"a", "b", "c", "c.kova-input"}));
    EXPECT_EQ(o.dir.read("a"), "new a\n");
    EXPECT_EQ(o.dir.read("c.kova-input"), "earlier c\n");
}

// An input kept never replaces an earlier copy that differs; one with the same bytes is named
// again rather than copied twice.
TEST(ReplaceFiles, AKeptInputTakesTheFirstFreeOrIdenticalCopy) {
    const std::string user = "the user's c\n", read = "earlier c\n";
    const struct {
        std::vector<std::pair<std::string, std::string>> copies;  // kept by earlier runs
        std::string kept_as;
    } cases[] = {
        {{}, "c.kova-input"},
        {{{"c.kova-input", user}}, "c.kova-input.2"},
        {{{"c.kova-input", user}, {"c.kova-input.2", read}}, "c.kova-input.2"},
        {{{"c.kova-input", read}, {"c.kova-input.2", user}}, "c.kova-input"},
        {{{"c.kova-input", user}, {"c.kova-input.2", user + "2"}}, "c.kova-input.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept_as + " after " + std::to_string(c.copies.size()) + " copies");
        Outputs o;
        std::set<std::string> want = {"a", "b", "c", c.kept_as};
        for (const auto& [name, text] : c.copies) {
            o.dir.write(name, text);
            want.insert(name);
        }
        const std::vector<JournalEntry> plan = o.plan();
        const std::vector<KeptInput> kept = kept_inputs(o.dir.path(), plan);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].kept_as, c.kept_as);
        replace_files(o.dir.path(), o.files, plan);
        EXPECT_EQ(o.entries(), want);
        EXPECT_EQ(o.dir.read(c.kept_as), read);
        for (const auto& [name, text] : c.copies) EXPECT_EQ(o.dir.read(name), text) << name;
    }
}

}  // namespace
}  // namespace kova
