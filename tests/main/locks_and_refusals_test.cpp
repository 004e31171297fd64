// Whole runs: kova.lock where the directory gives no flock (two runs at once, a stale or a
// foreign kova.lock, its removal at every end), the terminal's failure after a stop at the end
// of the listing, refusals of earlier outputs with their true reason, and a structure file
// that an earlier run wrote. Runs that need a process of their own are forked.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/child_process.hpp"
#include "main/earlier_files.hpp"
#include "shared/lock_file.hpp"
#include "support.hpp"

namespace kova {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::earlier;
using test::ended_process;
using test::expect_earlier_files_kept;
using test::kAsksForCharge;
using test::kChargePrompt;
using test::kInstructions;
using test::run_with;
using test::snapshot;
using test::Workdir;

const InjectedFailure kNoFlock{"", FailurePoint::lock};

bool has_line(const std::string& text, const std::string& line) {
    const auto lines = test::lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A run of this program's own code in a forked process, on a file system without flock.
int run_without_flock(const fs::path& dir) {
    return kova::run(dir, {}, std::cin, std::cout, std::cerr, kNoFlock);
}

std::string foreign_refusal(const fs::path& dir, const std::string& owner) {
    return " ERROR *** Kova *** Another kova run is working in " + dir.string() +
           " (kova.lock: " + owner +
           "): this run stops and touches no file; start it again when that run has ended, or "
           "remove kova.lock if no run is working";
}

// Two runs on a file system without flock: the first holds kova.lock ("host pid"), the
// second stops at once, touching no file, and the first finishes as if alone and removes it.
TEST(RunLock, TwoRunsWithoutFlock) {
    Workdir w(kAsksForCharge);
    Child first([&] { return run_without_flock(w.dir.path()); });
    ASSERT_TRUE(first.wait_for(kChargePrompt)) << first.out();
    EXPECT_TRUE(has_line(first.out(),
                         " No lock on the working directory (No locks available): this run "
                         "holds kova.lock in it instead, so that a second kova run started in "
                         "it now stops"))
        << first.out();
    const std::string owner = "process " + std::to_string(first.pid()) + " on " + this_host();
    EXPECT_EQ(w.dir.read("kova.lock"), this_host() + " " + std::to_string(first.pid()) + "\n");
    const auto before = snapshot(w.dir);  // the first run's temporary files among them
    auto second = run_with(w, "0\n", kNoFlock);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "");
    EXPECT_TRUE(has_line(second.out, foreign_refusal(w.dir.path(), owner))) << second.out;
    EXPECT_EQ(snapshot(w.dir), before);
    first.answer("0\n");
    EXPECT_EQ(first.wait(), 0) << first.err();
    EXPECT_FALSE(w.dir.exists("kova.lock"));
    EXPECT_NE(w.dir.read("xd_kova.mas"), earlier("xd_kova.mas"));
    EXPECT_EQ(w.leftovers(), std::vector<std::string>{});
}

// A stale kova.lock (this machine, a process gone) is removed and said, with flock or
// without; one that another run may hold stops the run, which touches no file. One that
// names no run is taken for another run's: the run cannot tell.
TEST(RunLock, StaleAndForeignLockFiles) {
    const std::string dead = std::to_string(ended_process());
    const std::string parent = std::to_string(::getppid());  // runs as long as this test does
    struct Case {
        std::string lock;
        bool stale;
        std::string owner;         // the run the refusal names, "" when the lock names none
        std::string refusal_tail;  // after "... in <dir>", for a lock that names no run
    };
    const Case cases[] = {
        {this_host() + " " + dead + "\n", true, "", ""},
        {this_host() + " " + parent + "\n", false, "process " + parent + " on " + this_host(),
         ""},
        {"ws-elsewhere " + dead + "\n", false, "process " + dead + " on ws-elsewhere", ""},
        {"half a line", false, "",
         " names no kova run (\"half a line\"): this run stops and touches no file, as "
         "another kova run may be working there; remove kova.lock if no run is working"},
    };
    for (const Case& c : cases)
        for (bool flock : {true, false}) {
            const std::string what = c.lock + (flock ? " with flock" : " without flock");
            Workdir w;
            w.dir.write("kova.lock", c.lock);
            const auto before = snapshot(w.dir);
            auto res = flock ? run_with(w) : run_with(w, "", kNoFlock);
            if (c.stale) {
                EXPECT_EQ(res.status, 0) << what << res.err;
                const std::string line = " Removed a stale kova.lock left by process " + dead +
                                         " on " + this_host() + ", which no longer runs";
                EXPECT_TRUE(has_line(res.out, line)) << what << res.out;
                EXPECT_TRUE(has_line(w.dir.read("kova.out"), line)) << what;
                EXPECT_FALSE(w.dir.exists("kova.lock")) << what;
                continue;
            }
            EXPECT_EQ(res.status, 1) << what;
            EXPECT_EQ(res.err, "") << what;
            const std::string refusal =
                !c.owner.empty()
                    ? foreign_refusal(w.dir.path(), c.owner)
                    : " ERROR *** Kova *** kova.lock in " + w.dir.path().string() + c.refusal_tail;
            EXPECT_TRUE(has_line(res.out, refusal)) << what << res.out;
            EXPECT_EQ(snapshot(w.dir), before) << what;
        }
}

// kova.lock goes at every end but SIGKILL: a stop, a fault and a signal.
TEST(RunLock, RemovedAtAStopAFaultAndASignal) {
    {
        Workdir w("FORMAT *shelx\nINPUT cresol.res\nVERBOSE 2.5\n");
        EXPECT_EQ(run_with(w, "", kNoFlock).status, 1);
        EXPECT_FALSE(w.dir.exists("kova.lock"));
    }
    {
        Workdir w(kAsksForCharge);
        EXPECT_EQ(run_with(w, "no charge\n", kNoFlock).status, 2);
        EXPECT_FALSE(w.dir.exists("kova.lock"));
    }
    Workdir w(kAsksForCharge);
    Child run([&] { return run_without_flock(w.dir.path()); });
    ASSERT_TRUE(run.wait_for(kChargePrompt)) << run.out();
    EXPECT_TRUE(w.dir.exists("kova.lock"));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 128 + SIGTERM);
    EXPECT_FALSE(w.dir.exists("kova.lock"));
    expect_earlier_files_kept(w, "SIGTERM");
}

// An output name that links to kova.lock is refused, whether the run makes kova.lock or not.
TEST(RunLock, NeverAnOutput) {
    for (bool flock : {true, false}) {
        Workdir w;
        fs::remove(w.dir / "xd_kova.mas");
        fs::create_symlink("kova.lock", w.dir / "xd_kova.mas");
        auto res = flock ? run_with(w) : run_with(w, "", kNoFlock);
        EXPECT_EQ(res.status, 1) << flock;
        const std::string line = " ERROR *** Kova *** Output file xd_kova.mas (a link to " +
                                 (w.dir / "kova.lock").string() +
                                 ") is kova.lock, which keeps a second kova run out of this "
                                 "folder: kova never writes it; remove the link";
        EXPECT_TRUE(has_line(res.out, line)) << flock << res.out;
        EXPECT_FALSE(w.dir.exists("kova.lock")) << flock;
        EXPECT_EQ(w.dir.read("kova.out"), earlier("kova.out")) << flock;
    }
}

// A stop while standard output cannot be written: the listing ends with the stop's lines,
// then with the terminal's failure, as standard error does.
TEST(RunEnds, FullTerminalAfterAStop) {
    Workdir w("INPUT cresol.res\n");  // no FORMAT line: the run stops
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    auto run = Child::kova_in(w.dir.path(), full);
    ::close(full);
    EXPECT_EQ(run.wait(), 2);
    const std::string line =
        "kova: standard output: cannot write the terminal output: No space left on device";
    EXPECT_EQ(run.err(), line + "\n");
    const auto listing = test::lines_of(w.dir.read("kova.out"));
    ASSERT_GE(listing.size(), 3u);
    EXPECT_EQ(listing.back(), line);
    EXPECT_EQ(listing[listing.size() - 2], "");  // the stop's error lines before it
    EXPECT_EQ(listing[listing.size() - 3].rfind(" ERROR *** ", 0), 0u) << listing.back();
    expect_earlier_files_kept(w, "/dev/full");
}

// An earlier listing on a read-only file system is refused with that reason: status 1, no
// file touched. Needs a tmpfs mounted read-only (root).
TEST(Refusals, ReadOnlyFileSystem) {
    test::TempDir mnt;
    if (::mount("tmpfs", mnt.path().c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (root only)";
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{mnt.path()};
    std::ofstream(mnt / "kova.inp") << "FORMAT *shelx\nINPUT cresol.res\n";
    std::ofstream(mnt / "cresol.res") << test::data_file("../../examples/cresol.res");
    std::ofstream(mnt / "kova.out") << earlier("kova.out");
    ASSERT_EQ(::mount("tmpfs", mnt.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto res = test::run_in(mnt);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.err, "");
    EXPECT_TRUE(has_line(res.out,
                         " ERROR *** Kova *** Output file kova.out is on a read-only file "
                         "system: kova can neither write nor replace a file there; run it in a "
                         "folder it may write"))
        << res.out;
    EXPECT_EQ(mnt.read("kova.out"), earlier("kova.out"));
}

// The number of a user in /etc/passwd, -1 when it has none.
long uid_of(const std::string& user) {
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);)
        if (line.rfind(user + ":", 0) == 0) {
            const std::size_t b = line.find(':', user.size() + 1);
            return std::stol(line.substr(b + 1, line.find(':', b + 1) - b - 1));
        }
    return -1;
}

// In a shared folder, earlier files of root's (mode 644) and a run of nobody's: refused,
// saying whose file it is. Needs root, to run as nobody.
TEST(Refusals, AnotherUsersFile) {
    const long nobody = uid_of("nobody");
    if (::geteuid() != 0 || nobody < 0) GTEST_SKIP() << "needs root and a user nobody";
    Workdir w("FORMAT *shelx\nINPUT cresol.res\n");
    fs::permissions(w.dir.path(), fs::perms::all);  // everybody may write in the folder
    const auto before = snapshot(w.dir);
    Child run([&] {
        if (::setegid(static_cast<gid_t>(nobody)) != 0 ||
            ::seteuid(static_cast<uid_t>(nobody)) != 0)
            return 122;
        return kova::run(w.dir.path(), {}, std::cin, std::cout, std::cerr, std::nullopt);
    });
    EXPECT_EQ(run.wait(), 1) << run.err();
    EXPECT_EQ(run.err(), "");
    EXPECT_TRUE(has_line(run.out(),
                         " ERROR *** Kova *** Output file kova.out belongs to root, and this "
                         "run's user (nobody) may not write it: ask its owner or move it away"))
        << run.out();
    EXPECT_EQ(snapshot(w.dir), before);
}

// The SHELX cycle run twice: the second run reads kova's own fixedH.ins, whose reader stops
// the run; the listing and the terminal add where the file it replaced is kept (the newest
// numbered copy, when there are several).
TEST(Refusals, StructureFileAnEarlierRunWrote) {
    std::string instructions = kInstructions;
    instructions.replace(instructions.find("cresol.res"), 10, "fixedH.ins");
    for (bool numbered : {false, true}) {
        Workdir w(instructions);
        w.dir.write("fixedH.ins", test::data_file("../../examples/cresol.res"));
        ASSERT_EQ(run_with(w).status, 0);
        ASSERT_TRUE(w.dir.exists("fixedH.ins.kova-input"));
        std::string kept = "fixedH.ins.kova-input";
        if (numbered) {
            w.dir.write("fixedH.ins.kova-input.2", "a copy\n");
            w.dir.write("fixedH.ins.kova-input.10", "the newest copy\n");
            kept += ".10";
        }
        auto res = run_with(w);
        EXPECT_EQ(res.status, 1);
        const std::vector<std::string> want = {
            "", " ERROR *** ReadShelx *** No CELL card in SHELX file fixedH.ins", "",
            " fixedH.ins was written by an earlier kova run; the file it replaced is kept as " +
                kept};
        for (const std::string& text : {res.out, w.dir.read("kova.out")}) {
            const auto lines = test::lines_of(text);
            auto at = std::search(lines.begin(), lines.end(), want.begin(), want.end());
            EXPECT_NE(at, lines.end()) << numbered << text;
        }
    }
}

}  // namespace
}  // namespace kova
