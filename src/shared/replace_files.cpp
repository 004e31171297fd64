// The all-or-nothing replacement: its plan journalled first, each earlier file kept under a
// second name before its target is replaced, and put back, newest first, when a later step
// fails.
#include "shared/replace_files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "shared/errors.hpp"
#include "shared/signals.hpp"

namespace kova {

namespace fs = std::filesystem;

namespace {

void before_change(const ReplaceSteps& steps) {
    if (steps.before_change) steps.before_change();
}

// Replaces one file, its earlier file kept under its second name; a failure puts that file
// back and is a RunFault.
void replace_one(const fs::path& dir, const PendingFile& f, const JournalEntry& plan,
                 const ReplaceSteps& steps) {
    if (steps.before) steps.before(f);
    bool moved_aside = false;
    if (had_earlier(plan)) {
        before_change(steps);
        if (steps.link(f.target.c_str(), plan.kept.c_str()) != 0) {
            // a file system without links: the earlier file is moved aside
            errno = 0;
            if (steps.rename(f.target.c_str(), plan.kept.c_str()) != 0)
                fault(f.name, "cannot keep the earlier file as " +
                                  shown_tagged_name(dir, f.name, f.target, FileTag::earlier,
                                                    f.suffix) +
                                  ": " + system_reason());
            moved_aside = true;
        }
    }
    before_change(steps);
    errno = 0;
    if (steps.rename(f.temporary.c_str(), f.target.c_str()) != 0) {
        const std::string why = system_reason();
        if (moved_aside) ::rename(plan.kept.c_str(), f.target.c_str());
        else if (had_earlier(plan)) ::unlink(plan.kept.c_str());
        fault(f.name, "cannot replace the file by " +
                          shown_tagged_name(dir, f.name, f.target, FileTag::temporary, f.suffix) +
                          ": " + why);
    }
}

// After a failure: the files replaced so far, newest first, give way to their earlier files.
// False when one could not be put back.
bool put_back(const std::vector<JournalEntry>& plan, std::size_t replaced) {
    bool all = true;
    for (std::size_t i = replaced; i-- > 0;) {
        const JournalEntry& e = plan[i];
        if (had_earlier(e)) all = ::rename(e.kept.c_str(), e.target.c_str()) == 0 && all;
        else all = ::unlink(e.target.c_str()) == 0 && all;
    }
    return all;
}

// Every file in place: each earlier file goes, or is kept as the input it was.
void dispose_of_earlier_files(const std::vector<JournalEntry>& plan, const ReplaceSteps& steps) {
    for (const JournalEntry& e : plan) {
        if (!had_earlier(e)) continue;
        before_change(steps);
        if (keeps_input(e)) ::rename(e.kept.c_str(), e.input_copy.c_str());
        else ::unlink(e.kept.c_str());
    }
}

}  // namespace

std::pair<fs::path, bool> input_copy_for(const fs::path& target, const fs::path& read) {
    for (int n = 1;; ++n) {
        fs::path copy = kept_input_name(target.string(), n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(copy, ec))) return {copy, false};
        if (same_contents(read, copy)) return {copy, true};
    }
}

std::vector<JournalEntry> plan_replacement(const std::vector<PendingFile>& files,
                                           const std::vector<FileId>& inputs) {
    std::vector<JournalEntry> plan;
    for (const PendingFile& f : files) {
        JournalEntry e;
        e.name = f.name;
        e.target = f.target;
        e.temporary = f.temporary;
        e.new_id = regular_file_id(f.temporary).value_or(FileId{});
        const EarlierFile earlier = probe_earlier_file(f.target);
        if (earlier.exists && earlier.regular) {
            e.kept = tagged_name(f.target.string(), FileTag::earlier, f.suffix);
            e.earlier_id = earlier.id;
            if (std::find(inputs.begin(), inputs.end(), earlier.id) != inputs.end())
                std::tie(e.input_copy, e.copy_there) = input_copy_for(f.target, f.target);
        }
        plan.push_back(std::move(e));
    }
    return plan;
}

void replace_files(const fs::path& dir, const std::vector<PendingFile>& files,
                   const std::vector<JournalEntry>& plan, const ReplaceSteps& steps) {
    if (plan.size() != files.size())
        throw std::logic_error("replace_files: the plan is not of the files replaced");
    if (files.empty()) return;
    const SignalsHeld held;
    write_journal(dir, plan, steps.before_change);
    std::size_t replaced = 0;
    try {
        for (; replaced < files.size(); ++replaced)
            replace_one(dir, files[replaced], plan[replaced], steps);
    } catch (const RunFault&) {
        // A file that could not be put back leaves the journal, for the next run to undo.
        if (put_back(plan, replaced)) remove_journal(dir);
        throw;
    }
    dispose_of_earlier_files(plan, steps);
    before_change(steps);
    remove_journal(dir);
}

std::vector<KeptInput> kept_inputs(const fs::path& dir, const std::vector<JournalEntry>& plan) {
    std::vector<KeptInput> v;
    for (const JournalEntry& e : plan)
        if (!e.input_copy.empty()) v.push_back({e.name, shown_input_copy(dir, e)});
    return v;
}

}  // namespace kova
