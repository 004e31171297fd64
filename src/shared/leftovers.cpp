// The clean-up after a killed run: a journalled replacement is judged by the identities of
// the files it names and completed or undone; then the folders of the outputs' files are read
// once each, in name order, and every tagged entry is judged against the file it stands beside.
#include "shared/leftovers.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>
#include <tuple>

#include "shared/errors.hpp"
#include "shared/file_paths.hpp"

namespace kova {

namespace fs = std::filesystem;

namespace {

// An output whose file lies in the folder looked at (a linked output's file may lie elsewhere).
struct Output {
    std::string name;
    fs::path target;
    std::string base;      // the target's file name
    bool journal = false;  // the journal, of which only a temporary can be left
};

void note(std::vector<std::string>& v, const std::string& name) {
    if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
}

std::vector<fs::path> sorted_entries(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What the entry tells of the killed run's output `out`, whose tagged name it bears; it is
// then removed, unless it was an earlier file put back in its place.
void clear_entry(const fs::path& dir, const fs::path& entry, const Output& out, FileTag tag,
                 const std::string& suffix, Leftovers& found) {
    std::error_code ec;
    if (tag == FileTag::temporary) {
        if (!out.journal) note(found.pending, out.name);
    } else if (!fs::exists(fs::symlink_status(out.target, ec))) {
        // moved aside, the new file never put in its place: the earlier one returns
        if (::rename(entry.c_str(), out.target.c_str()) == 0) {
            found.restored.push_back(out.name);
            return;
        }
    } else if (!same_inode(entry, out.target)) {
        note(found.replaced, out.name);
    }
    if (::unlink(entry.c_str()) == 0)
        found.removed.push_back(shown_tagged_name(dir, out.name, out.target, tag, suffix));
}

enum class Stage { pending, replaced, broken };

// Where an output's replacement stood when the run was killed: its new text still under its
// temporary name, already at its target, or neither (lost: the replacement cannot complete).
Stage stage_of(const JournalEntry& e) {
    if (regular_file_id(e.temporary) == e.new_id) return Stage::pending;
    if (regular_file_id(e.target) == e.new_id) return Stage::replaced;
    return Stage::broken;
}

// The earlier file, under its second name, kept as the input it was; the copy's name is
// chosen again should a file have come to stand there since.
void keep_as_input(const fs::path& dir, JournalEntry e, Leftovers& found) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(e.input_copy, ec)) && !same_contents(e.kept, e.input_copy))
        std::tie(e.input_copy, e.copy_there) = input_copy_for(e.target, e.kept);
    if (e.copy_there ? ::unlink(e.kept.c_str()) == 0
                     : ::rename(e.kept.c_str(), e.input_copy.c_str()) == 0)
        found.kept_inputs.push_back({e.name, shown_input_copy(dir, e)});
}

// Renames the remaining new texts over their targets, then disposes of the earlier files as
// the killed run would have. False when a rename fails (the caller then undoes it all).
bool complete(const fs::path& dir, const std::vector<JournalEntry>& entries, Leftovers& found) {
    for (const JournalEntry& e : entries) {
        if (stage_of(e) == Stage::replaced) continue;
        // an input not yet linked under its second name is linked now, to be kept
        if (keeps_input(e) && !regular_file_id(e.kept) &&
            regular_file_id(e.target) == e.earlier_id &&
            ::link(e.target.c_str(), e.kept.c_str()) != 0 &&
            ::rename(e.target.c_str(), e.kept.c_str()) != 0)
            return false;
        if (::rename(e.temporary.c_str(), e.target.c_str()) != 0) return false;
    }
    for (const JournalEntry& e : entries) {
        found.in_place.push_back(e.name);
        const bool kept_there = had_earlier(e) && regular_file_id(e.kept) == e.earlier_id;
        if (kept_there && !e.input_copy.empty()) keep_as_input(dir, e, found);
        else if (kept_there) ::unlink(e.kept.c_str());
        else if (!e.input_copy.empty() && regular_file_id(e.input_copy))
            found.kept_inputs.push_back({e.name, shown_input_copy(dir, e)});
    }
    return true;
}

// Puts one earlier file back from wherever the replacement had left it; false when it is gone.
bool put_back_earlier(const JournalEntry& e) {
    const bool at_target = regular_file_id(e.target) == e.earlier_id;
    if (regular_file_id(e.kept) == e.earlier_id) {
        if (!at_target) return ::rename(e.kept.c_str(), e.target.c_str()) == 0;
        ::unlink(e.kept.c_str());  // linked, not yet replaced: only its second name goes
        return true;
    }
    if (at_target) return true;
    return keeps_input(e) && regular_file_id(e.input_copy) == e.earlier_id &&
           ::rename(e.input_copy.c_str(), e.target.c_str()) == 0;
}

void undo(const std::vector<JournalEntry>& entries, Leftovers& found) {
    found.in_place.clear();
    found.kept_inputs.clear();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        ::unlink(e->temporary.c_str());
        if (had_earlier(*e)) {
            if (put_back_earlier(*e)) found.back.insert(found.back.begin(), e->name);
        } else if (regular_file_id(e->target) == e->new_id && ::unlink(e->target.c_str()) == 0) {
            found.new_removed.insert(found.new_removed.begin(), e->name);
        }
    }
}

// The replacement recorded in `entries`, every new text written before its first rename, is
// completed when every new text is still under its temporary name or already in place;
// otherwise (or when a step fails) it is undone: every earlier file back, the new ones gone.
// The journal itself is left to the caller.
Recovery recover_replacement(const fs::path& dir, const std::vector<JournalEntry>& entries,
                             Leftovers& found) {
    const bool whole = std::none_of(entries.begin(), entries.end(), [](const JournalEntry& e) {
        return stage_of(e) == Stage::broken;
    });
    if (whole && complete(dir, entries, found)) return Recovery::completed;
    undo(entries, found);
    return Recovery::undone;
}

// The journal of a killed run, acted on and removed; one that does not read stops the run
// before anything is touched, as its files cannot be told apart safely.
void recover_journalled_replacement(const fs::path& dir, const std::vector<std::string>& names,
                                    Leftovers& found) {
    const JournalRead j = read_journal(dir, names);
    if (j.state == JournalRead::State::absent) return;
    if (j.state == JournalRead::State::unreadable) {
        throw RunRefused("Kova", "The journal " + std::string(journal_name) + " does not read (" +
                                     j.reason + "): a kova run killed while it replaced its "
                                     "files may have left a mix of its files and earlier ones; "
                                     "this run stops and touches no file: check the outputs "
                                     "and the files tagged .kova-tmp or .kova-old beside them, "
                                     "then remove " + std::string(journal_name));
    }
    found.recovery = recover_replacement(dir, j.entries, found);
    remove_journal(dir);
}

}  // namespace

Leftovers clear_leftovers(const fs::path& dir, const std::vector<std::string>& names) {
    Leftovers found;
    recover_journalled_replacement(dir, names, found);
    std::map<fs::path, std::vector<Output>> by_folder;
    for (const std::string& name : names) {
        const fs::path target = resolve_links(path_in(dir, name));
        by_folder[target.parent_path()].push_back({name, target, target.filename().string()});
    }
    const fs::path journal = journal_path(dir);
    by_folder[journal.parent_path()].push_back(
        {std::string(journal_name), journal, std::string(journal_name), true});
    for (const auto& [folder, outputs] : by_folder) {
        for (const fs::path& entry : sorted_entries(folder)) {
            const std::string e = entry.filename().string();
            for (const Output& out : outputs) {
                std::string suffix;
                const FileTag tag = is_tagged_name(e, out.base, FileTag::temporary, &suffix)
                                        ? FileTag::temporary
                                        : FileTag::earlier;
                if (tag == FileTag::earlier &&
                    (out.journal || !is_tagged_name(e, out.base, tag, &suffix)))
                    continue;
                clear_entry(dir, entry, out, tag, suffix, found);
                break;
            }
        }
    }
    // An output both replaced and with a temporary left was made twice; it counts as replaced.
    std::erase_if(found.pending, [&](const std::string& n) {
        return std::find(found.replaced.begin(), found.replaced.end(), n) != found.replaced.end();
    });
    return found;
}

}  // namespace kova
