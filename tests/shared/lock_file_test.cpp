// kova.lock: its line read back, and the look at one found in a folder (a stale one removed,
// any other left as it stands).
#include "shared/lock_file.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "main/child_process.hpp"
#include "support.hpp"

namespace kova {
namespace {

using test::ended_process;

TEST(LockFile, ReadsItsLine) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: no run named
        long pid;
    };
    const Case cases[] = {
        {"ws-lab3 12345\n", "ws-lab3", 12345}, {"ws-lab3 12345", "ws-lab3", 12345},
        {"a.b.example 1\n", "a.b.example", 1}, {"", nullptr, 0},
        {"ws-lab3\n", nullptr, 0},             {" 12345\n", nullptr, 0},
        {"ws-lab3 0\n", nullptr, 0},           {"ws-lab3 -5\n", nullptr, 0},
        {"ws-lab3 12a\n", nullptr, 0},         {"ws lab3 12\n", nullptr, 0},
        {"ws-lab3 12345\n\n", nullptr, 0},     {"ws-lab3 99999999999\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::optional<LockOwner> owner = read_lock_line(c.text);
        ASSERT_EQ(owner.has_value(), c.host != nullptr) << "[" << c.text << "]";
        if (!owner) continue;
        EXPECT_EQ(owner->host, c.host) << c.text;
        EXPECT_EQ(owner->pid, c.pid) << c.text;
    }
}

TEST(LockFile, LooksAtWhatStandsThere) {
    using S = FoundLockFile::State;
    const std::string here = "ws-lab3";
    const std::string dead = std::to_string(ended_process());
    const std::string parent = std::to_string(::getppid());  // runs as long as this test does
    struct Case {
        std::string text;
        S want;
        bool removed;
    };
    const Case cases[] = {
        {here + " " + dead + "\n", S::stale, true},
        {here + " " + std::to_string(::getpid()) + "\n", S::stale, true},  // a number reused
        {here + " " + parent + "\n", S::foreign, false},
        {"ws-lab4 " + dead + "\n", S::foreign, false},  // another machine's cannot be checked
        {"garbage\n", S::malformed, false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.write("kova.lock", c.text);
        const FoundLockFile found = look_at_lock_file(dir.path(), here);
        EXPECT_EQ(found.state, c.want) << c.text;
        EXPECT_EQ(dir.exists("kova.lock"), !c.removed) << c.text;
    }
    test::TempDir empty;
    EXPECT_EQ(look_at_lock_file(empty.path(), here).state, S::none);
}

// Made exclusively with "host pid", removed when it goes; one that stands already is not
// touched.
TEST(LockFile, MadeExclusivelyAndRemoved) {
    test::TempDir dir;
    {
        LockFile lock(dir.path(), "ws-lab3");
        ASSERT_TRUE(lock.made()) << lock.reason();
        EXPECT_EQ(dir.read("kova.lock"), "ws-lab3 " + std::to_string(::getpid()) + "\n");
        LockFile second(dir.path(), "ws-lab3");
        EXPECT_FALSE(second.made());
        EXPECT_TRUE(second.existed());
    }
    EXPECT_FALSE(dir.exists("kova.lock"));
    dir.write("kova.lock", "ws-lab4 77\n");
    { LockFile lock(dir.path(), "ws-lab3"); }
    EXPECT_EQ(dir.read("kova.lock"), "ws-lab4 77\n");
}

}  // namespace
}  // namespace kova
