// Whole runs against a replacement cut short: a run killed (SIGKILL) before each change on disk
// of its replacement, then a run that stops at once, leaves the folder with one run's files
// and a true report; and inputs read back by the XD round trip are each kept, once.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/child_process.hpp"
#include "support.hpp"

namespace kova {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const std::string kPlain = "FORMAT *shelx\nINPUT cresol.res\n";
const std::string kFull =
    "FORMAT *shelx\nINPUT cresol.res\nRINGS 3 8 *special\nNCELLS 1\nExtend_H\n"
    "DATABANK kova_test.db\nCHFRAG 0.\n";
const std::string kStopsAtOnce = "INPUT cresol.res\n";  // no FORMAT line

// The outputs of the plain run of p-cresol (with group.ang), and of the run with rings,
// Extend_H and the databank (which writes no group.ang): the first five of the plain run's,
// the ring pictures, the restraint files, xd_kova.inp and fixedH.ins.
const std::set<std::string> kReplaced = {"xd_kova.mas", "mopro_kova.par", "con_mopro.inp",
                                         "kova.spf", "kova.ang"};
const std::set<std::string> kFullOutputs = {
    "xd_kova.mas", "mopro_kova.par", "con_mopro.inp", "kova.spf",   "kova.ang",
    "reduced.ang", "reduced_1.ang",  "reset.bond",    "const.bond", "res_mopro.inp",
    "xd_kova.inp", "fixedH.ins"};

// The files a folder's snapshot leaves out: the instruction file, the listing (which every run
// writes) and the lock.
const std::set<std::string> kNotCompared = {"kova.inp", "kova.out", "kova.lock"};

std::set<std::string> names_of(const Files& files) {
    std::set<std::string> s;
    for (const auto& [name, text] : files) s.insert(name);
    return s;
}

// A folder holding p-cresol, the databank and the plain run's files.
void make_earlier_run(const test::TempDir& dir) {
    dir.write("cresol.res", test::data_file("../../examples/cresol.res"));
    dir.write("kova_test.db", test::data_file("databank/kova_test.db"));
    dir.write("kova.inp", kPlain);
    ASSERT_EQ(test::run_in(dir).status, 0);
}

// The full run in a child process, killed before the step-th change of its replacement.
// True when it was killed, false when it finished first.
bool run_killed_at(const test::TempDir& dir, int step) {
    dir.write("kova.inp", kFull);
    test::Child run([&] {
        std::istringstream in;
        std::ostringstream out, errs;
        return kova::run(dir.path(), {}, in, out, errs,
                         InjectedFailure{"", FailurePoint::kill, step});
    });
    int killed_by = 0;
    const int status = run.wait(&killed_by);
    if (status == -1) {
        EXPECT_EQ(killed_by, SIGKILL);
        return true;
    }
    EXPECT_EQ(status, 0) << run.err();
    return false;
}

// The names a report line gives after `head` and before `tail`, ", "-separated.
std::set<std::string> named(const std::string& line, const std::string& head,
                            const std::string& tail) {
    std::set<std::string> s;
    if (line.rfind(head, 0) != 0 || line.size() < head.size() + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return s;
    std::string list = line.substr(head.size(), line.size() - head.size() - tail.size());
    for (std::size_t at; (at = list.find(", ")) != std::string::npos; list.erase(0, at + 2))
        s.insert(list.substr(0, at));
    s.insert(list);
    return s;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& piece) {
    std::vector<std::string> v;
    for (const std::string& l : test::lines_of(text))
        if (l.find(piece) != std::string::npos) v.push_back(l);
    return v;
}

// xd_kova.inp as a hand edit leaves it, one character changed: the displacement line that
// follows the `atom`-th atom line (one whose first word is a label such as "O(1)") has the last
// digit of its first number raised by one, a 9 turned to 0.
std::string with_one_digit_changed(std::string text, int atom) {
    int atoms_left = atom;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        const std::size_t word_end = std::min(text.find(' ', at), end);
        const bool atom_line = word_end > at &&
                               std::isalpha(static_cast<unsigned char>(text[at])) &&
                               text[word_end - 1] == ')';
        if (!atom_line || --atoms_left > 0 || end == text.size()) continue;
        const std::size_t number = text.find_first_not_of(' ', end + 1);
        const std::size_t last = std::min(text.find_first_of(" \n", number), text.size()) - 1;
        if (number == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[last])))
            break;
        text[last] = text[last] == '9' ? '0' : static_cast<char>(text[last] + 1);
        return text;
    }
    ADD_FAILURE() << "no displacement line for atom line " << atom << " in\n" << text;
    return text;
}

// Killed before every change of its replacement (the journal's rename, each link and rename,
// each earlier file removed, the journal's removal), and killed with one new text then lost:
// the next run, which stops at once, leaves the folder with the killed run's files or the
// earlier run's, byte for byte, and says which, naming only files that exist.
TEST(KilledReplacement, TheNextRunLeavesOneRunsFilesAndSaysWhich) {
    test::TempDir earlier_dir, full_dir;
    make_earlier_run(earlier_dir);
    make_earlier_run(full_dir);
    const Files earlier = test::snapshot(earlier_dir, kNotCompared);
    std::set<std::string> plain_names = kReplaced;
    plain_names.insert({"group.ang", "cresol.res", "kova_test.db"});
    ASSERT_EQ(names_of(earlier), plain_names);
    full_dir.write("kova.inp", kFull);
    ASSERT_EQ(test::run_in(full_dir).status, 0);
    const Files killed_runs = test::snapshot(full_dir, kNotCompared);
    std::set<std::string> full_names = kFullOutputs;
    full_names.insert({"group.ang", "cresol.res", "kova_test.db"});
    ASSERT_EQ(names_of(killed_runs), full_names);

    const std::string completed = " Completed the replacement of a killed kova run: its ";
    const std::string undone = " Undid the replacement of a killed kova run: the earlier ";
    const std::string new_removed = "; its new files are removed";
    for (int step = 1;; ++step) {
        for (bool lose_a_new_text : {false, true}) {
            const std::string what = "step " + std::to_string(step) +
                                     (lose_a_new_text ? ", a new text lost" : "");
            SCOPED_TRACE(what);
            test::TempDir dir;
            make_earlier_run(dir);
            if (!run_killed_at(dir, step)) {
                EXPECT_EQ(test::snapshot(dir, kNotCompared), killed_runs);
                // the journal, a link and a rename for each of the 5 earlier files, a rename
                // for each of the 7 new ones, the 5 earlier files removed, the journal removed
                EXPECT_EQ(step - 1, 1 + 5 * 2 + 7 + 5 + 1);
                return;
            }
            bool lost = false;
            if (lose_a_new_text && dir.exists("kova.journal"))
                for (const auto& e : fs::directory_iterator(dir.path()))
                    if (!lost && e.path().filename().string().find(".kova-tmp.") !=
                                     std::string::npos) {
                        fs::remove(e.path());
                        lost = true;
                    }
            if (lose_a_new_text && !lost) continue;
            const bool journalled = dir.exists("kova.journal");
            dir.write("kova.inp", kStopsAtOnce);
            const test::RunResult res = test::run_in(dir);
            EXPECT_EQ(res.status, 1) << res.out;
            const Files after = test::snapshot(dir, kNotCompared);
            const auto said_completed = lines_with(res.out, completed);
            const auto said_undone = lines_with(res.out, " Undid the replacement");
            EXPECT_TRUE(lines_with(res.out, "That run was killed").empty()) << res.out;
            if (!journalled) {  // killed before the journal was in place
                EXPECT_EQ(after, earlier);
                EXPECT_TRUE(said_completed.empty() && said_undone.empty()) << res.out;
            } else if (!lost) {
                EXPECT_EQ(after, killed_runs);
                ASSERT_EQ(said_completed.size(), 1u) << res.out;
                EXPECT_EQ(named(said_completed[0], completed, " are in place"), kFullOutputs);
                EXPECT_TRUE(said_undone.empty());
            } else {
                EXPECT_EQ(after, earlier);
                ASSERT_EQ(said_undone.size(), 1u) << res.out;
                std::string line = said_undone[0];
                if (line.size() > new_removed.size() &&
                    line.compare(line.size() - new_removed.size(), new_removed.size(),
                                 new_removed) == 0)
                    line.resize(line.size() - new_removed.size());
                EXPECT_EQ(named(line, undone, " are back"), kReplaced);
                EXPECT_TRUE(said_completed.empty());
            }
            EXPECT_FALSE(dir.exists("kova.journal"));
        }
    }
}

// Three XD round trips with a hand edit of xd_kova.inp before each: every distinct file read
// is kept, under .kova-input, then .kova-input.2, and a file read again with the bytes of a
// copy already kept is not copied twice: the run names that copy. The master file the SHELX run
// wrote (with RINGS, so with ring-centre dummy atoms in its axes) goes to .kova-input; each XD
// run, without RINGS, writes one without them, and the same one each time (same atoms, same
// instructions: the edits touch only displacement parameters), so the second and third trips
// read the same master and both name .kova-input.2.
TEST(KilledReplacement, EveryDistinctInputReadBackIsKept) {
    test::TempDir dir;
    make_earlier_run(dir);
    dir.write("kova.inp", kFull);
    ASSERT_EQ(test::run_in(dir).status, 0);
    const std::string first_edit = with_one_digit_changed(dir.read("xd_kova.inp"), 1);
    dir.write("kova.inp", "FORMAT *xd\nINPUT xd_kova.mas xd_kova.inp\nDATABANK kova_test.db\n"
                          "CHFRAG 0.\n");
    auto kept_line = [](const std::string& name, const std::string& copy) {
        return " " + name + " was read by this run and is replaced by its output: the file "
                            "read is kept as " + copy;
    };
    const struct {
        std::string inp;       // the hand-edited xd_kova.inp, "" for the second edit
        std::string inp_copy;  // where it is kept
        std::string mas_copy;  // where the xd_kova.mas read is kept
    } trips[] = {{first_edit, "xd_kova.inp.kova-input", "xd_kova.mas.kova-input"},
                 {"", "xd_kova.inp.kova-input.2", "xd_kova.mas.kova-input.2"},
                 {first_edit, "xd_kova.inp.kova-input", "xd_kova.mas.kova-input.2"}};
    std::string second_edit;
    std::map<std::string, std::string> masters;  // copy -> the text of the master file it keeps
    for (const auto& trip : trips) {
        SCOPED_TRACE(trip.inp_copy);
        // the second edit is made on the file the first XD run wrote, in its second atom
        if (trip.inp.empty()) second_edit = with_one_digit_changed(dir.read("xd_kova.inp"), 2);
        const std::string inp = trip.inp.empty() ? second_edit : trip.inp;
        dir.write("xd_kova.inp", inp);
        const std::string mas = dir.read("xd_kova.mas");
        masters.emplace(trip.mas_copy, mas);
        const test::RunResult res = test::run_in(dir);
        ASSERT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(dir.read(trip.inp_copy), inp);
        EXPECT_EQ(lines_with(res.out, "xd_kova.inp was read"),
                  std::vector<std::string>{kept_line("xd_kova.inp", trip.inp_copy)});
        EXPECT_EQ(dir.read(trip.mas_copy), mas);
        EXPECT_EQ(lines_with(res.out, "xd_kova.mas was read"),
                  std::vector<std::string>{kept_line("xd_kova.mas", trip.mas_copy)});
    }
    EXPECT_NE(second_edit, first_edit);
    EXPECT_EQ(dir.read("xd_kova.inp.kova-input"), first_edit);
    EXPECT_EQ(dir.read("xd_kova.inp.kova-input.2"), second_edit);
    EXPECT_FALSE(dir.exists("xd_kova.inp.kova-input.3"));
    // one copy of each distinct master file, no more, each still holding the master it kept
    Files mas_copies;
    for (const auto& [name, text] : test::snapshot(dir))
        if (name.rfind("xd_kova.mas.kova-input", 0) == 0) mas_copies[name] = text;
    EXPECT_EQ(mas_copies, masters);
}

}  // namespace
}  // namespace kova
