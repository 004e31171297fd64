// The names a run finds beside its files: the newest input kept beside a structure file,
// looked for where the copies are made (beside the file a link leads to).
#include "shared/file_paths.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"

namespace kova {
namespace {

namespace fs = std::filesystem;

// "s.res" is a file of the folder, "l.res" a link to "t.res" of another folder.
TEST(FilePaths, NewestKeptInputBesideTheFileANameStandsFor) {
    const struct {
        const char* name;
        std::vector<std::string> here, elsewhere;  // files beside the name and beside t.res
        std::string want;  // "" or the kept input's name; a leading "/" stands for elsewhere
    } cases[] = {
        {"s.res", {"s.res.kova-inputs", "s.res.kova-tmp.Ab12Cd"}, {}, ""},
        // by number, not by name: .10 after .2; a suffix that is no number does not count
        {"s.res",
         {"s.res.kova-input", "s.res.kova-input.2", "s.res.kova-input.10", "s.res.kova-input.x"},
         {},
         "s.res.kova-input.10"},
        {"s.res", {"s.res.kova-input"}, {}, "s.res.kova-input"},
        // the copies beside the link's target count, not those beside the link
        {"l.res", {"l.res.kova-input.9"}, {"t.res.kova-input", "t.res.kova-input.3"},
         "/t.res.kova-input.3"},
        {"l.res", {"l.res.kova-input"}, {}, ""},
    };
    for (const auto& c : cases) {
        test::TempDir dir, elsewhere;
        dir.write("s.res", "x\n");
        elsewhere.write("t.res", "x\n");
        fs::create_symlink(elsewhere / "t.res", dir / "l.res");
        for (const std::string& f : c.here) dir.write(f, "copy\n");
        for (const std::string& f : c.elsewhere) elsewhere.write(f, "copy\n");
        const std::string want =
            c.want.starts_with("/") ? (elsewhere.path() / c.want.substr(1)).string() : c.want;
        EXPECT_EQ(newest_kept_input(dir.path(), c.name), want) << c.name << " -> " << c.want;
    }
}

}  // namespace
}  // namespace kova
