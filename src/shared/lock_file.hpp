// kova.lock: the lock of a working directory whose file system gives no flock (an NFS mount
// without its lock service, some SMB and FUSE mounts). Created exclusively and holding one line,
// "host pid", it is removed at every end the process sees; a stale one is recognised by its line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/file_paths.hpp"

namespace kova {

inline constexpr std::string_view lock_file_name = "kova.lock";

// kova.lock of the working directory `dir`.
std::filesystem::path lock_file_path(const std::filesystem::path& dir);

// The run a kova.lock names.
struct LockOwner {
    std::string host;
    long pid = 0;
};

// "host pid" as kova.lock holds it (a final line feed allowed); nothing for any other text.
std::optional<LockOwner> read_lock_line(std::string_view text);

// This machine's name, as kova.lock gives it ("localhost" when the system gives none).
std::string this_host();

// What stands at kova.lock as a run looks at it.
struct FoundLockFile {
    enum class State {
        none,        // no kova.lock
        stale,       // one of this machine whose process no longer runs: it has been removed
        foreign,     // a run that may be working: its process runs, or runs on another machine
        unreadable,  // it cannot be read: `detail` says why
        malformed,   // it names no host and process: `detail` is its first line
        stale_kept,  // a stale one that could not be removed: `detail` says why
    };
    State state = State::none;
    LockOwner owner;     // stale, foreign
    std::string detail;  // unreadable, malformed, stale_kept
};

// Looks at kova.lock in `dir` and removes it when it is stale (its host is `host`, its process
// gone, or is the looking process itself, whose number a container may give again). A file
// that changed while it was read is left alone and found foreign.
FoundLockFile look_at_lock_file(const std::filesystem::path& dir, const std::string& host);

// kova.lock made by this run: created exclusively, "host pid" written, removed when the object
// goes (unless another process has put a file of its own there meanwhile).
class LockFile {
public:
    // Tries once to create kova.lock in `dir`; `made()` says whether it succeeded.
    LockFile(const std::filesystem::path& dir, const std::string& host);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool made() const { return made_; }
    // A kova.lock stood there already.
    bool existed() const { return existed_; }
    // Why it could not be made (the system's reason), "" once made.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    bool made_ = false, existed_ = false;
    std::string reason_;
    FileId id_;
};

}  // namespace kova
