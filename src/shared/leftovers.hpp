// The clean-up after a killed run: a replacement it had journalled is completed or undone,
// what it left beside the outputs (temporaries, earlier files kept aside) is removed or put
// back, and what it had done is told.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shared/replace_files.hpp"

namespace kova {

// What became of the replacement a killed run had recorded in its journal.
enum class Recovery { none, completed, undone };

// What a run found of an earlier run that was killed, and what it did with it.
struct Leftovers {
    std::vector<std::string> removed;   // its temporary files and the earlier files it kept
    std::vector<std::string> replaced;  // outputs it had replaced before it was killed
    std::vector<std::string> pending;   // outputs it had not replaced: still an earlier run's
    std::vector<std::string> restored;  // earlier files it had moved aside, put back

    Recovery recovery = Recovery::none;
    std::vector<std::string> in_place;     // completed: every output of the killed run
    std::vector<KeptInput> kept_inputs;    // completed: the inputs its outputs replaced
    std::vector<std::string> back;         // undone: the earlier files put back
    std::vector<std::string> new_removed;  // undone: its outputs that had no earlier file
};

// Completes or undoes the replacement that the journal of `dir` records, then removes what a
// killed run left for the outputs `names` (its temporary files and the earlier files it kept
// aside; a link planted under such a name is removed, not followed), puts back an earlier file
// whose target is gone and says which outputs it had replaced. Only for a run that holds the
// directory's lock, before it creates any file. A journal that does not read stops the run
// before any file is touched (a RunRefused).
Leftovers clear_leftovers(const std::filesystem::path& dir, const std::vector<std::string>& names);

}  // namespace kova
