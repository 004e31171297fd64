// Whole runs on input text as editors save it: a UTF-8 byte-order mark read past, UTF-16 and
// UTF-32 refused by the reader that opened the file, kova.inp lines and names longer than 255
// characters read whole, two choices starred on one line, kova's own banner above the sample.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"

namespace kova {
namespace {

using test::count_containing;
using test::holds_in_order;

using Files = std::map<std::string, std::string>;

const std::string kRead = " kova.inp, record ";  // how the lines on kova.inp begin
const std::string kMark = "\xEF\xBB\xBF";
const std::string kSaveAs = " text: save it as plain text (ASCII or UTF-8)";

std::string data(const std::string& rel) { return test::data_file(rel); }

// A run's text without its run-time line, which may differ from run to run.
std::string without_times(const std::string& text) {
    std::string out;
    for (const std::string& l : test::lines_of(text))
        if (l.find("elapsed times") == std::string::npos) out += l + "\n";
    return out;
}

// ASCII text in units of `width` bytes (2: UTF-16, 4: UTF-32), the ASCII byte first
// (little-endian) or last, after the byte-order mark U+FEFF when `mark`.
std::string widened(const std::string& text, std::size_t width, bool big_endian, bool mark) {
    std::string out;
    auto unit = [&](unsigned code) {
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t byte = big_endian ? width - 1 - k : k;
            out += static_cast<char>(byte < 4 ? (code >> (8 * byte)) & 0xFFu : 0u);
        }
    };
    if (mark) unit(0xFEFFu);
    for (char c : text) unit(static_cast<unsigned char>(c));
    return out;
}

const std::string kShelxInp = "FORMAT *shelx\nINPUT s.res\n";
const std::string kBankInp = kShelxInp + "DATABANK bank.db\nCHFRAG 0\n";

Files shelx_files() { return {{"s.res", test::two_atom_shelx}}; }
Files bank_files() {
    Files f = shelx_files();
    f["bank.db"] = data("databank/kova_test.db");
    return f;
}

struct RunOutputs {
    test::RunResult res;
    std::map<std::string, std::string> outputs;  // every file of the directory afterwards
};

RunOutputs run_with(const Files& files) {
    test::TempDir dir;
    for (const auto& [name, text] : files) {
        std::filesystem::create_directories((dir / name).parent_path());
        dir.write(name, text);
    }
    RunOutputs run;
    run.res = test::run_in(dir);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.is_regular_file()) {
            const std::string name = e.path().filename().string();
            run.outputs[name] = dir.read(name);
        }
    return run;
}

// A UTF-8 mark at the start of a file is read past with one listing line naming the file, and
// the run gives what it gives without the mark: the same files, the listing but for that line.
TEST(TextAsWritten, AUtf8MarkIsReadPast) {
    const Files xd = {{"kova.inp", "FORMAT *xd\nINPUT m.mas p.inp\n"},
                      {"m.mas", data("xd/p21c_full.mas")},
                      {"p.inp", data("xd/p21c.inp")}};
    Files bank = bank_files();
    bank["kova.inp"] = kBankInp;
    const struct {
        Files files;
        const char* marked;
    } cases[] = {
        {{{"kova.inp", kShelxInp}, {"s.res", test::two_atom_shelx}}, "kova.inp"},
        {{{"kova.inp", kShelxInp}, {"s.res", test::two_atom_shelx}}, "s.res"},
        {xd, "m.mas"},
        {xd, "p.inp"},
        {{{"kova.inp", "FORMAT *aim2tab\nINPUT w.out\n"},
          {"w.out", data("aim2tab/water_like.out")}},
         "w.out"},
        {{{"kova.inp", "FORMAT *platon\nINPUT m.pla\n"},
          {"m.pla", data("platon/methanol_like.pla")}},
         "m.pla"},
        {bank, "bank.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        const RunOutputs plain = run_with(c.files);
        Files files = c.files;
        files[c.marked] = kMark + files[c.marked];
        const RunOutputs marked = run_with(files);
        const std::string line =
            std::string(" ") + c.marked + " begins with a UTF-8 byte-order mark: it is read past";
        EXPECT_EQ(marked.res.status, plain.res.status) << marked.res.out;
        EXPECT_EQ(without_times(marked.res.out), without_times(plain.res.out));
        EXPECT_EQ(marked.res.err, plain.res.err);
        std::string listing = without_times(marked.outputs.at("kova.out"));
        ASSERT_EQ(count_containing(listing, "byte-order mark"), 1) << listing;
        const std::size_t at = listing.find(line + "\n");
        ASSERT_NE(at, std::string::npos);
        listing.erase(at, line.size() + 1);
        EXPECT_EQ(listing, without_times(plain.outputs.at("kova.out")));
        for (const auto& [name, text] : plain.outputs)
            if (name != "kova.out" && name != c.marked) {
                EXPECT_EQ(marked.outputs.at(name), text) << name;
            }
    }
}

// UTF-16 and UTF-32, by their mark or by the NULs between the letters, stop the run under the
// name of the reader that opened the file.
TEST(TextAsWritten, Utf16AndUtf32AreRefused) {
    const struct {
        const char* what;
        Files files;
        const char* wide;   // the file saved wide
        std::size_t width;  // 2 or 4 bytes
        bool big_endian, mark;
        const char* stop;  // the error line
    } cases[] = {
        {"kova.inp UTF-16LE with mark", {}, "kova.inp", 2, false, true,
         " ERROR *** ReadInp *** kova.inp is UTF-16"},
        {"kova.inp UTF-16BE with mark", {}, "kova.inp", 2, true, true,
         " ERROR *** ReadInp *** kova.inp is UTF-16"},
        {"kova.inp UTF-16LE without mark", {}, "kova.inp", 2, false, false,
         " ERROR *** ReadInp *** kova.inp is UTF-16"},
        {"kova.inp UTF-16BE without mark", {}, "kova.inp", 2, true, false,
         " ERROR *** ReadInp *** kova.inp is UTF-16"},
        {"kova.inp UTF-32LE with mark", {}, "kova.inp", 4, false, true,
         " ERROR *** ReadInp *** kova.inp is UTF-32"},
        {"kova.inp UTF-32BE without mark", {}, "kova.inp", 4, true, false,
         " ERROR *** ReadInp *** kova.inp is UTF-32"},
        {"SHELX", {}, "s.res", 2, false, false, " ERROR *** ReadShelx *** s.res is UTF-16"},
        {"XD master",
         {{"kova.inp", "FORMAT *xd\nINPUT m.mas p.inp\n"}, {"p.inp", data("xd/p21c.inp")}},
         "m.mas", 2, false, true, " ERROR *** ReadXD *** m.mas is UTF-16"},
        {"XD parameters",
         {{"kova.inp", "FORMAT *xd\nINPUT m.mas p.inp\n"}, {"m.mas", data("xd/p21c.mas")}},
         "p.inp", 4, false, false, " ERROR *** ReadXD *** p.inp is UTF-32"},
        {"AIM2TAB", {{"kova.inp", "FORMAT *aim2tab\nINPUT w.out\n"}}, "w.out", 2, true, false,
         " ERROR *** ReadAim2Tab *** w.out is UTF-16"},
        {"PLATON", {{"kova.inp", "FORMAT *platon\nINPUT m.pla\n"}}, "m.pla", 2, false, true,
         " ERROR *** ReadPlaton *** m.pla is UTF-16"},
        {"databank", {{"kova.inp", kBankInp}, {"bank.db", ""}}, "bank.db", 2, false, true,
         " ERROR *** ReadFile *** bank.db is UTF-16"},
    };
    const std::map<std::string, std::string> plain = {
        {"kova.inp", kBankInp},
        {"s.res", test::two_atom_shelx},
        {"m.mas", data("xd/p21c.mas")},
        {"p.inp", data("xd/p21c.inp")},
        {"w.out", data("aim2tab/water_like.out")},
        {"m.pla", data("platon/methanol_like.pla")},
        {"bank.db", data("databank/kova_test.db")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = c.files;
        files.emplace("kova.inp", kShelxInp);
        files.emplace("s.res", test::two_atom_shelx);
        files[c.wide] = widened(plain.at(c.wide), c.width, c.big_endian, c.mark);
        const RunOutputs run = run_with(files);
        EXPECT_EQ(run.res.status, 1);
        EXPECT_EQ(run.res.err, "");
        const std::string stop = c.stop + kSaveAs;
        const auto term = test::lines_of(run.res.out);
        ASSERT_GE(term.size(), 2u);
        EXPECT_EQ(term[term.size() - 2], stop) << run.res.out;
        EXPECT_EQ(count_containing(run.res.out, kRead), 0);
        const auto listing = test::lines_of(run.outputs.at("kova.out"));
        ASSERT_GE(listing.size(), 2u);
        EXPECT_EQ(listing[listing.size() - 2], stop);
    }
}

// Lines of kova.inp and the names on INPUT and DATABANK are read whole past column 255.
TEST(TextAsWritten, LongLinesAreReadWhole) {
    // 150 + 1 + 140 + 4 = 295 characters; "INPUT " makes the line 301
    const std::string dir(150, 'd');
    const std::string structure = dir + "/" + std::string(140, 's') + ".res";
    // "DATABANK " and 275 + 3 characters make the line 287
    const std::string bank = dir + "/" + std::string(124, 'b') + ".db";
    Files files = {{structure, test::two_atom_shelx}, {bank, data("databank/kova_test.db")}};
    {
        files["kova.inp"] = "FORMAT *shelx\nINPUT " + structure + "\n";
        const RunOutputs run = run_with(files);
        EXPECT_EQ(run.res.status, 0) << run.res.out;
        EXPECT_TRUE(holds_in_order(run.outputs.at("kova.out"),
                                   {" Reading SHELX file : " + structure}, false));
    }
    {
        files["kova.inp"] = kShelxInp + "DATABANK " + bank + "\nCHFRAG 0\n";
        files["s.res"] = test::two_atom_shelx;
        const RunOutputs run = run_with(files);
        EXPECT_EQ(run.res.status, 0) << run.res.out;
        EXPECT_EQ(count_containing(run.res.out, "Error opening databank file"), 0);
        EXPECT_TRUE(holds_in_order(
            run.outputs.at("kova.out"),
            {" Read pseudoatom parameters from databank file :", "   " + bank}, false));
    }
    {
        // the choice stands in columns 261-266, past the 255 of a line buffer
        files["kova.inp"] = "FORMAT" + std::string(254, ' ') + "*shelx\nINPUT s.res\n";
        const RunOutputs run = run_with(files);
        EXPECT_EQ(run.res.status, 0) << run.res.out;
        EXPECT_EQ(count_containing(run.res.out, kRead), 0);
    }
}

// FORMAT and SCALE take one choice: with two or more different ones starred, the last is read
// and one line, listing then terminal, names them all as written.
TEST(TextAsWritten, TwoChoicesStarred) {
    const std::string takes = ": FORMAT takes one choice and ";
    const struct {
        const char* what;
        std::string inp;
        Files files;
        std::string line;  // "" for none
    } cases[] = {
        {"two formats", "FORMAT *xd *shelx\nINPUT s.res\n", shelx_files(),
         kRead + "1" + takes + "two are starred, \"*xd\" and \"*shelx\": the last, shelx, is read"},
        {"three formats, one line on", "FORMAT *platon *XD   *Shelx\nINPUT s.res\n",
         shelx_files(),
         kRead + "1" + takes +
             "three are starred, \"*platon\", \"*XD\" and \"*Shelx\": the last, shelx, is read"},
        {"one format twice", "FORMAT *shelx *shelx\nINPUT s.res\n", shelx_files(), ""},
        {"two methods", kBankInp + "SCALE *sigma *diff\n", bank_files(),
         kRead + "5: SCALE takes one choice and two are starred, \"*sigma\" and \"*diff\": the "
                 "last, diff, is read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = c.files;
        files["kova.inp"] = c.inp;
        const RunOutputs run = run_with(files);
        EXPECT_EQ(run.res.status, 0) << run.res.out;
        const int lines = c.line.empty() ? 0 : 1;
        EXPECT_EQ(count_containing(run.res.out, kRead), lines) << run.res.out;
        EXPECT_EQ(count_containing(run.outputs.at("kova.out"), kRead), lines);
        if (lines == 0) continue;
        EXPECT_TRUE(holds_in_order(run.res.out, {c.line}, false));
        EXPECT_TRUE(holds_in_order(run.outputs.at("kova.out"), {c.line}, false));
    }
    // the difference method is read, as the options block shows
    Files files = bank_files();
    files["kova.inp"] = kBankInp + "SCALE *sigma *diff\n";
    const RunOutputs run = run_with(files);
    EXPECT_TRUE(holds_in_order(run.outputs.at("kova.out"),
                               {" Scale total population using difference method"}, false));
}

// What `kova -h` prints, used as kova.inp as printed: its banner lines are passed over; one of
// them altered by a character is reported as any other line that is no instruction.
TEST(TextAsWritten, TheBannerAboveTheSample) {
    test::TempDir dir;
    const std::string help = test::run_in(dir, {"-h"}).out;
    dir.write("kova.inp", help);
    test::RunResult res = test::run_in(dir);
    EXPECT_EQ(res.status, 1);  // the sample's structure file is not there
    EXPECT_EQ(count_containing(res.out, kRead), 0) << res.out;
    EXPECT_EQ(count_containing(dir.read("kova.out"), kRead), 0);

    std::string altered = help;
    altered.replace(altered.find("K O V A"), 7, "K O V B");
    dir.write("kova.inp", altered);
    res = test::run_in(dir);
    // record 1 is the banner's empty line, record 2 its rule, record 3 its title
    const std::string line = kRead + "3: \"PROGRAM\" is no instruction; the line is ignored";
    EXPECT_EQ(count_containing(res.out, kRead), 1) << res.out;
    EXPECT_TRUE(holds_in_order(res.out, {line}, false));
    EXPECT_TRUE(holds_in_order(dir.read("kova.out"), {line}, false));
}

}  // namespace
}  // namespace kova
