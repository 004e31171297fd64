// The clean-up after a killed run: the folders of the outputs' files are read once each, in
// name order, and every tagged entry is judged against the file it stands beside.
#include "shared/leftovers.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

#include "shared/file_paths.hpp"

namespace kova {

namespace fs = std::filesystem;

namespace {

// An output whose file lies in the folder looked at (a linked output's file may lie elsewhere).
struct Output {
    std::string name;
    fs::path target;
    std::string base;  // the target's file name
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
        note(found.pending, out.name);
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

}  // namespace

Leftovers clear_leftovers(const fs::path& dir, const std::vector<std::string>& names) {
    std::map<fs::path, std::vector<Output>> by_folder;
    for (const std::string& name : names) {
        const fs::path target = resolve_links(path_in(dir, name));
        by_folder[target.parent_path()].push_back({name, target, target.filename().string()});
    }
    Leftovers found;
    for (const auto& [folder, outputs] : by_folder) {
        for (const fs::path& entry : sorted_entries(folder)) {
            const std::string e = entry.filename().string();
            for (const Output& out : outputs) {
                std::string suffix;
                const FileTag tag = is_tagged_name(e, out.base, FileTag::temporary, &suffix)
                                        ? FileTag::temporary
                                        : FileTag::earlier;
                if (tag == FileTag::earlier && !is_tagged_name(e, out.base, tag, &suffix))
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
