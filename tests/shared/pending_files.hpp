// The outputs that the tests of a replacement and of its clean-up hand over: three pending
// files in a test folder, each written under its temporary name.
#pragma once

#include <string>
#include <vector>

#include "shared/file_paths.hpp"
#include "shared/replace_files.hpp"
#include "support.hpp"

namespace kova::test {

// "a" and "c" replace earlier files ("earlier a", "earlier c"), "b" is new; each new text
// ("new a", ...) waits under its temporary name, tagged with the suffix ".t" + its name.
inline std::vector<PendingFile> three_pending_files(const TempDir& dir) {
    dir.write("a", "earlier a\n");
    dir.write("c", "earlier c\n");
    std::vector<PendingFile> files;
    for (const char* name : {"a", "b", "c"}) {
        const std::string suffix = std::string(".t") + name;
        const std::string temporary = tagged_name(name, FileTag::temporary, suffix);
        dir.write(temporary, std::string("new ") + name + "\n");
        files.push_back({name, dir / name, dir / temporary, suffix});
    }
    return files;
}

}  // namespace kova::test
