// The run's files: the outputs' pending records kept beside the channels Io writes, and the
// pieces of src/shared (lock, clean-up, temporaries, replacement) called in the run's order.
#include "main/run_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>

#include "shared/errors.hpp"
#include "shared/temporary_file.hpp"

namespace kova {

namespace fs = std::filesystem;

RunFiles::RunFiles(Io& io, std::optional<InjectedFailure> failure)
    : io_(io), failure_(std::move(failure)), new_file_mode_(new_file_mode()) {}

RunFiles::~RunFiles() { drop_outputs(); }

bool RunFiles::fails(const std::string& name, FailurePoint at) const {
    return failure_ && failure_->at == at && failure_->file == name;
}

const RunLock& RunFiles::take_lock() {
    flock_.emplace(io_.dir(), failure_ && failure_->at == FailurePoint::lock);
    lock_ = RunLock{};
    lock_.flock = flock_->state();
    lock_.no_flock_reason = flock_->reason();
    if (lock_.flock == DirectoryLock::State::taken) return lock_;
    const std::string host = this_host();
    // A few tries: another run may make its kova.lock between the look and the making.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FoundLockFile found = look_at_lock_file(io_.dir(), host);
        if (found.state == FoundLockFile::State::stale) {
            lock_.stale = found.owner;
        } else if (found.state != FoundLockFile::State::none) {
            lock_.other = found;
            return lock_;
        }
        if (lock_.flock == DirectoryLock::State::held) return lock_;
        lock_file_.emplace(io_.dir(), host);
        lock_.lock_file = lock_file_->made();
        lock_.no_lock_file_reason = lock_file_->reason();
        if (lock_file_->made() || !lock_file_->existed()) return lock_;
    }
    return lock_;
}

Leftovers RunFiles::clear_leftovers() const {
    if (!lock_.held()) return {};
    std::vector<std::string> names;
    for (const OutputName& o : output_files)
        if (o.channel != Files::listing) names.emplace_back(o.name);
    return kova::clear_leftovers(io_.dir(), names);
}

namespace {

// The name of a user from /etc/passwd, else "uid <number>". Not getpwuid: the program is
// linked statically, and the system's name services are not.
std::string user_name(uid_t uid) {
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);) {
        const std::size_t a = line.find(':'), b = line.find(':', a + 1),
                          c = line.find(':', b + 1);
        if (c == std::string::npos) continue;
        if (line.substr(b + 1, c - b - 1) == std::to_string(uid)) return line.substr(0, a);
    }
    return "uid " + std::to_string(uid);
}

// Why this run may not replace the earlier file at `target` (links followed), nothing when it
// may or when there is none. A directory is refused here, not when the run's end renames over
// it; a device or a FIFO is left to the replacement. Root may write any file, so the owner's
// write bit is what says "protected".
std::optional<WhyProtected> why_protected(const fs::path& target) {
    using R = WhyProtected::Reason;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return std::nullopt;
    WhyProtected why;
    why.mode = st.st_mode & 0777u;
    if (S_ISDIR(st.st_mode)) {
        why.reason = R::directory;
        return why;
    }
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    errno = 0;
    const bool may_write = ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
    const int err = errno;
    if (may_write && (st.st_mode & S_IWUSR) != 0) return std::nullopt;
    struct statvfs vfs {};
    if (err == EROFS || (::statvfs(target.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0)) {
        why.reason = R::read_only_file_system;
    } else if (!may_write && st.st_uid != ::geteuid()) {
        why.reason = R::other_owner;
        why.owner = user_name(st.st_uid);
        why.user = user_name(::geteuid());
    } else if ((st.st_mode & S_IWUSR) == 0) {
        why.reason = R::read_only_mode;
    } else {
        why.reason = R::not_writable;
        why.system = system_reason(err);
    }
    return why;
}

}  // namespace

void RunFiles::check_replaceable(const std::string& name) const {
    const fs::path target = resolve_links(io_.path(name));
    std::optional<WhyProtected> why = why_protected(target);
    if (same_file(target, lock_file_path(io_.dir()))) {
        why = WhyProtected{};
        why->reason = WhyProtected::Reason::lock_file;
    }
    if (why) {
        const bool linked = target != io_.path(name);
        throw ProtectedOutput(name, linked ? target.string() : name, *why);
    }
}

void RunFiles::check_replaceable(int ch) const { check_replaceable(output_name(ch)); }

void RunFiles::create_listing() {
    const std::string name = output_name(Files::listing);
    io_.close_output(Files::listing);
    check_replaceable(name);
    // written through a link, as the run goes
    io_.attach_listing(Files::listing, name, io_.path(name), fails(name, FailurePoint::create));
}

void RunFiles::open_listing() { io_.open_listing(Files::listing); }

void RunFiles::close_listing() { io_.close_output(Files::listing); }

void RunFiles::discard_listing() { io_.discard_listing(Files::listing); }

void RunFiles::create(int ch) {
    const std::string name = output_name(ch);
    io_.check_signal();
    close(ch);
    // A file made again in one run replaces its earlier text.
    std::erase_if(finished_, [&](const PendingFile& f) {
        if (f.name != name) return false;
        ::unlink(f.temporary.c_str());
        return true;
    });
    check_replaceable(name);
    const fs::path target = resolve_links(io_.path(name));
    if (fails(name, FailurePoint::create)) fault(name, "cannot create the file (injected failure)");
    const TemporaryFile t = create_temporary(io_.dir(), name, target, new_file_mode_);
    io_.attach_output(ch, name, t.fp,
                      shown_tagged_name(io_.dir(), name, target, FileTag::temporary, t.suffix));
    open_[ch] = PendingFile{name, target, t.path, t.suffix};
}

void RunFiles::close(int ch) {
    auto it = open_.find(ch);
    if (it == open_.end()) return;
    // Written out and closed first: on a failure the record stays, and the file is dropped.
    io_.close_output(ch);
    finished_.push_back(std::move(it->second));
    open_.erase(it);
}

std::vector<JournalEntry> RunFiles::plan_replacement() const {
    // in the order replace_outputs closes them: the open ones by channel after the closed ones
    std::vector<PendingFile> written = finished_;
    for (const auto& [ch, f] : open_) written.push_back(f);
    return kova::plan_replacement(written, io_.inputs_read());
}

void RunFiles::replace_outputs(const std::vector<JournalEntry>& plan) {
    io_.check_signal();
    while (!open_.empty()) close(open_.begin()->first);
    io_.flush_terminal();
    // Every text is complete and closed before the first file of an earlier run is replaced.
    ReplaceSteps steps;
    steps.before = [this](const PendingFile& f) {
        if (fails(f.name, FailurePoint::rename))
            fault(f.name, "cannot replace the file (injected failure)");
    };
    if (failure_ && failure_->at == FailurePoint::kill)
        steps.before_change = [step = failure_->step, done = 0]() mutable {
            if (++done == step) ::raise(SIGKILL);
        };
    replace_files(io_.dir(), finished_, plan, steps);
    finished_.clear();
    // A signal held back ends the run now, its files in place.
    io_.check_signal(true);
}

void RunFiles::drop_outputs() {
    for (const auto& [ch, f] : open_) {
        io_.abandon_output(ch);
        ::unlink(f.temporary.c_str());
    }
    open_.clear();
    for (const PendingFile& f : finished_) ::unlink(f.temporary.c_str());
    finished_.clear();
}

void RunFiles::flush_terminal() { io_.flush_terminal(); }

void RunFiles::close_all() {
    drop_outputs();
    io_.close_all();
}

}  // namespace kova
