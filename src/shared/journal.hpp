// The journal of a replacement, kova.journal in the working directory: before its first rename
// a run records every file it will put in place, so that the next run can complete or undo a
// replacement that a kill cut short. Written whole under a temporary name, synced, renamed
// into place; removed after the last step of the replacement.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_paths.hpp"

namespace kova {

inline constexpr std::string_view journal_name = "kova.journal";

// The journal of the working directory `dir`.
std::filesystem::path journal_path(const std::filesystem::path& dir);

// One output of the replacement and what stands at its name before the first rename.
struct JournalEntry {
    std::string name;                  // the output's name, as messages give it
    std::filesystem::path target;      // the file it replaces (where its link points)
    std::filesystem::path temporary;   // its new text, complete
    FileId new_id;                     // the temporary's file, which becomes the target
    std::filesystem::path kept;        // the earlier file's second name until all are in place;
                                       // empty when no earlier regular file stands at the target
    FileId earlier_id;
    std::filesystem::path input_copy;  // where the earlier file is kept as an input; empty if not
    bool copy_there = false;           // an identical copy stands there: the earlier file goes
};

// An earlier regular file stands at the entry's target.
inline bool had_earlier(const JournalEntry& e) { return !e.kept.empty(); }

// The earlier file is moved to a copy of its own, as an input of the run (not when an
// identical copy stands there already).
inline bool keeps_input(const JournalEntry& e) { return !e.input_copy.empty() && !e.copy_there; }

// The journal's text. Paths inside `dir` are written relative to it, so that a folder moved
// after a kill still finds its files.
std::string journal_text(const std::filesystem::path& dir,
                         const std::vector<JournalEntry>& entries);

// What the working directory's journal says.
struct JournalRead {
    enum class State { absent, read, unreadable };
    State state = State::absent;
    std::vector<JournalEntry> entries;
    std::string reason;  // why it does not read
};

// Reads a journal's text. It reads only when it is whole (its end line counts its entries and
// checks its bytes) and names only the outputs `names` of `dir`, each with its own target and
// the tagged names beside it; any other text is unreadable, with the reason.
JournalRead parse_journal(const std::filesystem::path& dir, std::string_view text,
                          const std::vector<std::string>& names);
JournalRead read_journal(const std::filesystem::path& dir, const std::vector<std::string>& names);

// Writes the journal under a temporary name, syncs it and renames it into place (the folder
// synced too). `before_change` is called before the rename. A failure is a RunFault, and so is
// a journal already in place (a killed run's, left to a run that holds no lock): it is kept.
void write_journal(const std::filesystem::path& dir, const std::vector<JournalEntry>& entries,
                   const std::function<void()>& before_change = {});

// Removes the journal, the folder synced; false when it could not be removed.
bool remove_journal(const std::filesystem::path& dir);

// The input copy of an entry as a message shows it (see shown_tagged_name).
std::string shown_input_copy(const std::filesystem::path& dir, const JournalEntry& e);

}  // namespace kova
