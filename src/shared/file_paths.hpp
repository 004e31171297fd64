// Path probing for the run's files (where a link leads, what stands at a path, whether two
// names are one file, the system's reason for a failure) and the names of the files a run
// makes beside its outputs: temporaries, earlier files kept aside and kept inputs.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

// A file name of the run resolved against its working directory (an absolute name stays).
std::filesystem::path path_in(const std::filesystem::path& dir, const std::string& name);

// The file a name stands for: the name itself, or, for a symbolic link, the file its links
// lead to (which need not exist yet), so that an output replaces the file and keeps the link.
std::filesystem::path resolve_links(std::filesystem::path p);

// True when the two paths name one file; a path that does not exist yet is compared by its
// absolute name.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// True when both paths exist and are one inode (links followed).
bool same_inode(const std::filesystem::path& a, const std::filesystem::path& b);

// The system's reason for a failed call, by default the last one: "unknown error" when it
// gave none (`err` 0).
std::string system_reason(int err = errno);

// The identity of a file on its device.
struct FileId {
    unsigned long long device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
};

// The earlier file at a path, when there is one (links followed).
struct EarlierFile {
    bool exists = false;
    bool regular = false;
    unsigned mode = 0;     // permission bits
    FileId id;
};
EarlierFile probe_earlier_file(const std::filesystem::path& p);

// The identity of the regular file at p itself (a link is not followed), when there is one.
std::optional<FileId> regular_file_id(const std::filesystem::path& p);

// True when both are regular files (no link followed) holding the same bytes.
bool same_contents(const std::filesystem::path& a, const std::filesystem::path& b);

// What a run writes beside an output's file, each told by a tag after the file's name.
enum class FileTag {
    temporary,   // the new text until the run has finished: ".kova-tmp" and a suffix
    earlier,     // the earlier file, kept while the files are replaced: ".kova-old" and a suffix
    kept_input,  // an input the output replaced, kept for the user: ".kova-input"
};

// The name of a tagged file beside the file `base` (a name or a whole path):
// base + tag + suffix, "kova.ang.kova-old.Ab12Cd". The one place such a name is composed.
std::string tagged_name(const std::string& base, FileTag tag, std::string_view suffix = "");

// The n-th name (from 1) of an input kept beside `base`: "<base>.kova-input", then
// "<base>.kova-input.2", "<base>.kova-input.3", ..., so that no copy replaces an earlier one.
std::string kept_input_name(const std::string& base, int n);

// The newest input kept beside the file that the run's file `name` stands for (its links
// followed, as the copies are made there), as a message shows it: the highest number of
// kept_input_name. "" when none stands there.
std::string newest_kept_input(const std::filesystem::path& dir, const std::string& name);

// True when the file name `entry` is the tagged name of `base`, alone or followed by a suffix
// of its own (".", then anything); `suffix` receives what follows the tag.
bool is_tagged_name(const std::string& entry, const std::string& base, FileTag tag,
                    std::string* suffix = nullptr);

// A tagged name as a message shows it, the way the user finds the file: after the output's own
// `name` for a file of the working directory, after the whole path of `target` for the
// target of a link.
std::string shown_tagged_name(const std::filesystem::path& dir, const std::string& name,
                              const std::filesystem::path& target, FileTag tag,
                              std::string_view suffix = "");

}  // namespace kova
