// The run's files, the road's own handle on them: the directory's lock, the clean-up of a
// killed run, the creation and closing of every output, the check of protected outputs, the
// replacement at the end (with the inputs it keeps) and the dropping at any other end.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/channels.hpp"
#include "shared/directory_lock.hpp"
#include "shared/leftovers.hpp"
#include "shared/lock_file.hpp"
#include "shared/replace_files.hpp"

namespace kova {

// Where a test makes an output file fail, as a full disk or a read-only directory would, or
// the working directory's lock, as a file system without locks would, or kills the process
// (SIGKILL) before the `step`-th change on disk of the replacement (see ReplaceSteps).
enum class FailurePoint { create, rename, lock, kill };
struct InjectedFailure {
    std::string file;  // the output file's own name (unused for the lock and the kill)
    FailurePoint at = FailurePoint::create;
    int step = 0;      // for the kill, from 1
};

// How the run holds its working directory: by flock, or where the file system gives none by
// kova.lock, or by neither; and what it found of another run's kova.lock.
struct RunLock {
    DirectoryLock::State flock = DirectoryLock::State::unsupported;
    std::string no_flock_reason;         // why the directory gives no flock
    bool lock_file = false;              // this run made kova.lock
    std::string no_lock_file_reason;     // why it could not make kova.lock
    std::optional<LockOwner> stale;      // a stale kova.lock it removed
    std::optional<FoundLockFile> other;  // a kova.lock it may not remove: the run stops
    // The run holds a lock of one kind or the other.
    bool held() const { return flock == DirectoryLock::State::held || lock_file; }
};

// Every output but the listing is written under a temporary name of its own, made exclusively
// beside the file it replaces, and renamed over it only when the run has finished, so that a
// run that ends otherwise leaves the files of earlier runs as they were. The listing is
// written under its own name as the run goes. Each output is named by its channel, whose name
// stands in `output_files`.
class RunFiles {
public:
    // The files of the run that `io` writes; `failure` makes one of them fail (tests only).
    RunFiles(Io& io, std::optional<InjectedFailure> failure);
    // Drops what was not replaced.
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // Tries the working directory's lock once, before any file is touched: flock, and where
    // the directory gives none kova.lock. Either is held until this object goes, after the
    // last file is closed. A kova.lock of another run is looked at in any case, as a run on
    // another machine may hold it.
    const RunLock& take_lock();
    const RunLock& lock() const { return lock_; }
    // Removes what a killed run left beside the outputs and says what it had done; nothing
    // without a lock, as the run that left it may still be working.
    Leftovers clear_leftovers() const;

    // The listing, opened by its first text written out (or by open_listing).
    void create_listing();
    void open_listing();
    // Writes out and closes the listing.
    void close_listing();
    // Drops a listing whose file was never opened, leaving an earlier listing as it was.
    void discard_listing();
    // Creates the output of channel ch under a temporary name; a file that cannot be created
    // is a RunFault, an earlier file the run may not replace a ProtectedOutput.
    void create(int ch);
    // A ProtectedOutput when the output of channel ch would replace a file that the run may
    // not replace (its target, when the name is a link): a directory, a file on a read-only
    // file system, another user's file this one may not write, or one its owner has made
    // read-only. Nothing is created.
    void check_replaceable(int ch) const;
    // Writes out and closes an output; it then waits under its temporary name.
    void close(int ch);

    // A finished run: the plan of the replacement of every output written (see
    // plan_replacement), worked out once for the report of the inputs kept and for
    // replace_outputs.
    std::vector<JournalEntry> plan_replacement() const;
    // A finished run: writes out the terminal, closes every output file but the listing and
    // renames each over the file it replaces as `plan` (plan_replacement, no output created
    // since) says, all or none, signals held back until then. A file that cannot be written,
    // closed or renamed is a RunFault; the files not yet renamed are then dropped.
    void replace_outputs(const std::vector<JournalEntry>& plan);
    // A run that did not finish: closes every output file but the listing and removes what
    // was written under temporary names.
    void drop_outputs();
    // Writes out the terminal; a failure is a RunFault. The run's end checks it before it
    // closes the listing, so that the listing ends with that failure too.
    void flush_terminal();
    // Closes every channel; outputs not replaced by then are dropped.
    void close_all();

private:
    Io& io_;
    std::optional<InjectedFailure> failure_;
    unsigned new_file_mode_;
    std::optional<DirectoryLock> flock_;
    std::optional<LockFile> lock_file_;
    RunLock lock_;
    std::map<int, PendingFile> open_;    // outputs being written, by channel
    std::vector<PendingFile> finished_;  // closed under temporary names, to rename
    void check_replaceable(const std::string& name) const;
    bool fails(const std::string& name, FailurePoint at) const;
};

}  // namespace kova
