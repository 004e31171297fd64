// The replacement of a finished run's files: every pending file renamed over its target, all
// together or not at all, recorded first in a journal, and the inputs that an output replaces
// kept beside it. Free functions over plain values, so that each step can be made to fail.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shared/file_paths.hpp"
#include "shared/journal.hpp"

namespace kova {

// An output file written under a temporary name, waiting to replace its target.
struct PendingFile {
    std::string name;                 // the run's name for it, as messages give it
    std::filesystem::path target;     // the file it replaces (where its link points, for a link)
    std::filesystem::path temporary;  // where its text is
    std::string suffix;               // what makes its tagged names new to the run (".Ab12Cd")
};

// The steps of the replacement that can fail in ways a test cannot provoke, handed in so that
// a test can make them fail. The system's calls by default.
struct ReplaceSteps {
    std::function<int(const char*, const char*)> link = ::link;
    std::function<int(const char*, const char*)> rename = ::rename;
    // Called before each file is replaced; it may end the run (a test's injected failure).
    std::function<void(const PendingFile&)> before;
    // Called before each change on disk: the journal's rename into place, each link and
    // rename of the files, each removal or keeping of an earlier file, the journal's
    // removal. A test may kill the process there.
    std::function<void()> before_change;
};

// An input of the run that one of its outputs replaces: the file read is kept under `kept_as`.
struct KeptInput {
    std::string output;   // the output's name
    std::string kept_as;  // where the file read is kept, as the user finds it
};

// What the replacement will do with each file, as its journal records it: whether an earlier
// file stands at the target, and where an earlier file that was one of the run's `inputs` is
// kept: the first of `<target>.kova-input`, `.kova-input.2`, ... that is free or already holds
// the same bytes (then no second copy is made). Worked out once, when the run has finished,
// for the report of the kept inputs and for replace_files: it probes every target and reads
// whole files. A temporary keeps its identity when it is closed, so the files may still be
// open.
std::vector<JournalEntry> plan_replacement(const std::vector<PendingFile>& files,
                                           const std::vector<FileId>& inputs);

// Where the file `read`, the earlier file of `target`, is kept as an input: the first name of
// kept_input_name that is free (false) or holds the same bytes already (true).
std::pair<std::filesystem::path, bool> input_copy_for(const std::filesystem::path& target,
                                                      const std::filesystem::path& read);

// Records the `plan` (plan_replacement of `files`, entry for entry) in the journal, then
// renames each file over its target, in order, with the run's signals held back. An earlier
// file stays under a second name (linked, or moved aside where no link can be made) until
// every new file is in place, so that a failure halfway puts every earlier file back: the
// files are replaced all together or not at all. A failure is a RunFault; the temporaries not
// yet renamed are then left for the caller to drop. Once all are in place, an earlier file
// that was one of the run's inputs is kept as an input, the others removed, and the journal
// last. A run killed on the way leaves the journal to the next run.
void replace_files(const std::filesystem::path& dir, const std::vector<PendingFile>& files,
                   const std::vector<JournalEntry>& plan, const ReplaceSteps& steps = {});

// The files that the `plan` keeps as inputs, as the listing names them.
std::vector<KeptInput> kept_inputs(const std::filesystem::path& dir,
                                   const std::vector<JournalEntry>& plan);

}  // namespace kova
