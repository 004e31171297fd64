// The clean-up after a killed run: what it left beside the outputs (temporaries, earlier files
// kept aside) is removed or put back, and what it had replaced is told.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kova {

// What a run found of an earlier run that was killed, and what it did with it.
struct Leftovers {
    std::vector<std::string> removed;   // its temporary files and the earlier files it kept
    std::vector<std::string> replaced;  // outputs it had replaced before it was killed
    std::vector<std::string> pending;   // outputs it had not replaced: still an earlier run's
    std::vector<std::string> restored;  // earlier files it had moved aside, put back
};

// Removes what a killed run left for the outputs `names` of the working directory `dir` (its
// temporary files and the earlier files it kept aside; a link planted under such a name is
// removed, not followed), puts back an earlier file whose target is gone and says which
// outputs it had replaced. Only for a run that holds the directory's lock, before it creates
// any file.
Leftovers clear_leftovers(const std::filesystem::path& dir, const std::vector<std::string>& names);

}  // namespace kova
