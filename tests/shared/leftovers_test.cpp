// The clean-up after a killed run, in a temporary directory: what its leftovers say of each
// output, and what stays of them.
#include "shared/leftovers.hpp"

#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kova
