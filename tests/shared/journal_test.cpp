// The journal of a replacement in a temporary directory: written and read back whole, and
// every torn, edited or foreign text refused with its reason.
#include "shared/journal.hpp"

#include <string>

#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "support.hpp"

namespace kova {
namespace {

namespace fs = std::filesystem;

// Two outputs: "x.ang" replaces an earlier file that was read as an input, "y name\t.ang" (a
// tab in its name) is new and its name is a link to a file of another folder.
struct Journalled {
    test::TempDir dir, elsewhere;
    std::vector<std::string> names = {"x.ang", "y name\t.ang"};
    std::vector<JournalEntry> entries;
    Journalled() {
        fs::create_symlink(elsewhere / "y.ang", dir / names[1]);
        JournalEntry x{"x.ang", dir / "x.ang", dir / "x.ang.kova-tmp.Ab12Cd", {1, 2},
                       dir / "x.ang.kova-old.Ab12Cd", {1, 3}, dir / "x.ang.kova-input.2", false};
        JournalEntry y{names[1], elsewhere / "y.ang", elsewhere / "y.ang.kova-tmp.Ef34Gh",
                       {5, 6}, {}, {}, {}, false};
        entries = {x, y};
    }
};

void expect_same(const JournalEntry& got, const JournalEntry& want) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.target, want.target);
    EXPECT_EQ(got.temporary, want.temporary);
    EXPECT_EQ(got.new_id, want.new_id);
    EXPECT_EQ(got.kept, want.kept);
    EXPECT_EQ(got.earlier_id, want.earlier_id);
    EXPECT_EQ(got.input_copy, want.input_copy);
    EXPECT_EQ(got.copy_there, want.copy_there);
}

TEST(Journal, WrittenAndReadBack) {
    Journalled j;
    write_journal(j.dir.path(), j.entries);
    const std::string text = j.dir.read("kova.journal");
    // the head, one line per output, the end line; the folder's own files by their names
    const std::vector<std::string> lines = test::lines_of(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "kova replacement journal 1");
    EXPECT_EQ(lines[1], "file\tx.ang\tx.ang\tx.ang.kova-tmp.Ab12Cd\t1:2\tx.ang.kova-old.Ab12Cd"
                        "\t1:3\tx.ang.kova-input.2\t0");
    EXPECT_EQ(lines[2].substr(0, 19), "file\ty name\\t.ang\t/");
    EXPECT_EQ(lines[3].substr(0, 6), "end 2 ");
    const JournalRead r = read_journal(j.dir.path(), j.names);
    ASSERT_EQ(r.state, JournalRead::State::read) << r.reason;
    ASSERT_EQ(r.entries.size(), 2u);
    expect_same(r.entries[0], j.entries[0]);
    expect_same(r.entries[1], j.entries[1]);
    EXPECT_TRUE(remove_journal(j.dir.path()));
    EXPECT_EQ(read_journal(j.dir.path(), j.names).state, JournalRead::State::absent);
}

// A journal left by a killed run that this run could not clear (it held no lock) is never
// written over: the run faults before any file is replaced, and the old journal stays.
TEST(Journal, AJournalAlreadyThereIsKept) {
    Journalled j;
    j.dir.write("kova.journal", "a killed run's journal\n");
    try {
        write_journal(j.dir.path(), j.entries);
        FAIL() << "no fault";
    } catch (const RunFault& f) {
        EXPECT_EQ(std::string(f.what()),
                  "kova.journal: the journal of a killed kova run stands in the folder and this "
                  "run, which holds no lock on it, may not clear it: the earlier files are kept; "
                  "check the outputs, then remove kova.journal");
    }
    EXPECT_EQ(j.dir.read("kova.journal"), "a killed run's journal\n");
    for (const auto& e : fs::directory_iterator(j.dir.path()))
        EXPECT_EQ(e.path().filename().string().find("kova.journal.kova-tmp"), std::string::npos)
            << e.path();
}

// A journal cut at any byte does not read: its end line is missing or does not match.
TEST(Journal, ATornJournalDoesNotRead) {
    Journalled j;
    const std::string text = journal_text(j.dir.path(), j.entries);
    for (std::size_t n = 0; n < text.size(); ++n) {
        const JournalRead r = parse_journal(j.dir.path(), text.substr(0, n), j.names);
        EXPECT_EQ(r.state, JournalRead::State::unreadable) << n;
    }
    EXPECT_EQ(parse_journal(j.dir.path(), text, j.names).state, JournalRead::State::read);
}

TEST(Journal, AnEditedOrForeignJournalDoesNotRead) {
    Journalled j;
    const std::string text = journal_text(j.dir.path(), j.entries);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::string reason;
    } cases[] = {
        {"another program's file", "journal\n", j.names, "it is no kova journal"},
        {"empty", "", j.names, "it is no kova journal"},
        {"an entry edited", edited("1:2", "1:9"), j.names, "its end line does not match its text"},
        {"a line added", edited("end 2", "extra\nend 2"), j.names, "its line 4 does not read"},
        {"text after the end", text + "more\n", j.names, "its end line does not match its text"},
        {"an output this run does not write", text, {"x.ang"},
         "it names files that are not kova's outputs here (y name\t.ang)"},
    };
    for (const auto& c : cases) {
        const JournalRead r = parse_journal(j.dir.path(), c.text, c.names);
        EXPECT_EQ(r.state, JournalRead::State::unreadable) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
    // whole and checked, but naming a file that is not the output's own tagged file
    JournalEntry planted = j.entries[0];
    planted.temporary = j.elsewhere / "x.ang.kova-tmp.Ab12Cd";
    const std::string planted_text = journal_text(j.dir.path(), {planted});
    const JournalRead r = parse_journal(j.dir.path(), planted_text, j.names);
    EXPECT_EQ(r.state, JournalRead::State::unreadable);
    EXPECT_EQ(r.reason, "it names files that are not kova's outputs here (x.ang)");
}

// A journal that is a link, or a folder, is not followed or read.
TEST(Journal, OnlyAPlainFileIsRead) {
    Journalled j;
    j.elsewhere.write("real", journal_text(j.dir.path(), j.entries));
    fs::create_symlink(j.elsewhere / "real", j.dir / "kova.journal");
    const JournalRead r = read_journal(j.dir.path(), j.names);
    EXPECT_EQ(r.state, JournalRead::State::unreadable);
    EXPECT_EQ(r.reason, "it is not a plain file");
}

}  // namespace
}  // namespace kova
