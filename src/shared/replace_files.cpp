// The all-or-nothing replacement: each earlier file is kept under a second name before its
// target is replaced, and put back, newest first, when a later step fails.
#include "shared/replace_files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "shared/errors.hpp"
#include "shared/signals.hpp"

namespace kova {

namespace fs = std::filesystem;

namespace {

bool is_input(const fs::path& p, const std::vector<FileId>& inputs) {
    const EarlierFile e = probe_earlier_file(p);
    return e.exists && std::find(inputs.begin(), inputs.end(), e.id) != inputs.end();
}

fs::path earlier_path(const PendingFile& f) {
    return tagged_name(f.target.string(), FileTag::earlier, f.suffix);
}

// A file put in its place, with what became of the file it replaced.
struct Replaced {
    const PendingFile* file;
    bool had_earlier;
    bool keep_as_input;
};

// Replaces one file, its earlier file kept under its second name; a failure puts that file
// back and is a RunFault.
Replaced replace_one(const fs::path& dir, const PendingFile& f, const std::vector<FileId>& inputs,
                     const ReplaceSteps& steps) {
    if (steps.before) steps.before(f);
    const fs::path kept = earlier_path(f);
    const EarlierFile e = probe_earlier_file(f.target);
    const bool had_earlier = e.exists && e.regular;
    const bool keep_as_input = had_earlier && is_input(f.target, inputs);
    bool moved_aside = false;
    if (had_earlier && steps.link(f.target.c_str(), kept.c_str()) != 0) {
        // a file system without links: the earlier file is moved aside
        errno = 0;
        if (steps.rename(f.target.c_str(), kept.c_str()) != 0)
            fault(f.name, "cannot keep the earlier file as " +
                              shown_tagged_name(dir, f.name, f.target, FileTag::earlier, f.suffix) +
                              ": " + system_reason());
        moved_aside = true;
    }
    errno = 0;
    if (steps.rename(f.temporary.c_str(), f.target.c_str()) != 0) {
        const std::string why = system_reason();
        if (moved_aside) ::rename(kept.c_str(), f.target.c_str());
        else if (had_earlier) ::unlink(kept.c_str());
        fault(f.name, "cannot replace the file by " +
                          shown_tagged_name(dir, f.name, f.target, FileTag::temporary, f.suffix) +
                          ": " + why);
    }
    return {&f, had_earlier, keep_as_input};
}

}  // namespace

void replace_files(const fs::path& dir, const std::vector<PendingFile>& files,
                   const std::vector<FileId>& inputs, const ReplaceSteps& steps) {
    const SignalsHeld held;
    std::vector<Replaced> replaced;
    try {
        for (const PendingFile& f : files) replaced.push_back(replace_one(dir, f, inputs, steps));
    } catch (const RunFault&) {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            const fs::path& target = it->file->target;
            if (it->had_earlier) ::rename(earlier_path(*it->file).c_str(), target.c_str());
            else ::unlink(target.c_str());
        }
        throw;
    }
    for (const Replaced& done : replaced) {
        if (!done.had_earlier) continue;
        const fs::path kept = earlier_path(*done.file);
        if (done.keep_as_input) {
            const std::string as = tagged_name(done.file->target.string(), FileTag::kept_input);
            ::rename(kept.c_str(), as.c_str());
        } else {
            ::unlink(kept.c_str());
        }
    }
}

std::vector<KeptInput> inputs_to_keep(const fs::path& dir, const std::vector<PendingFile>& files,
                                      const std::vector<FileId>& inputs) {
    std::vector<KeptInput> v;
    for (const PendingFile& f : files)
        if (is_input(f.target, inputs))
            v.push_back({f.name, shown_tagged_name(dir, f.name, f.target, FileTag::kept_input)});
    return v;
}

}  // namespace kova
