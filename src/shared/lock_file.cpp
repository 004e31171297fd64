// kova.lock: its line, the look at one found in the folder (a stale one removed) and the one a
// run makes for itself, exclusively, and removes at its end.
#include "shared/lock_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace kova {

namespace fs = std::filesystem;

namespace {

FileId id_of(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// True while the file at `p` (links followed) is the file `id`.
bool still_the_file(const fs::path& p, const FileId& id) {
    const EarlierFile now = probe_earlier_file(p);
    return now.exists && now.id == id;
}

// One look: the file read whole (a lock line is short, so 256 bytes are plenty), with its
// identity, so that a stale one is removed only while it is still the file that was read.
struct LockText {
    int error = 0;  // 0, or why it could not be read (ENOENT: there is none)
    bool regular = true;
    std::string text;
    FileId id;
};

LockText read_lock_text(const fs::path& p) {
    LockText t;
    // Non-blocking, so that a FIFO planted under the name cannot hold the run up.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        t.error = errno;
        return t;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        t.regular = S_ISREG(st.st_mode);
        t.id = id_of(st);
    }
    char buf[256];
    ssize_t n = 0;
    if (t.regular) {
        do n = ::read(fd, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
        if (n < 0) t.error = errno;
        else t.text.assign(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return t;
}

// True unless the process `pid` of this machine is known to have ended.
bool process_runs(long pid) {
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() > 60) line = line.substr(0, 60) + "...";
    return line;
}

}  // namespace

fs::path lock_file_path(const fs::path& dir) {
    return path_in(dir, std::string(lock_file_name));
}

std::optional<LockOwner> read_lock_line(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const std::size_t blank = text.find(' ');
    if (blank == 0 || blank == std::string_view::npos) return std::nullopt;
    const std::string_view host = text.substr(0, blank), pid = text.substr(blank + 1);
    if (host.find_first_of("\n\t\r") != std::string_view::npos) return std::nullopt;
    if (pid.empty() || pid.size() > 10 || pid.find_first_not_of("0123456789") != pid.npos)
        return std::nullopt;
    const long number = std::stol(std::string(pid));
    if (number <= 0 || number > INT_MAX) return std::nullopt;
    return LockOwner{std::string(host), number};
}

std::string this_host() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

FoundLockFile look_at_lock_file(const fs::path& dir, const std::string& host) {
    const fs::path p = lock_file_path(dir);
    FoundLockFile found;
    // A few tries: a run may make or remove its lock while this one looks.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const LockText t = read_lock_text(p);
        found = FoundLockFile{};
        if (t.error == ENOENT) return found;
        if (t.error != 0) {
            found.state = FoundLockFile::State::unreadable;
            found.detail = system_reason(t.error);
            return found;
        }
        const std::optional<LockOwner> owner = t.regular ? read_lock_line(t.text) : std::nullopt;
        if (!owner) {
            found.state = FoundLockFile::State::malformed;
            found.detail = t.regular ? first_line(t.text) : "not a file";
            return found;
        }
        found.owner = *owner;
        found.state = FoundLockFile::State::foreign;
        const bool stale =
            owner->host == host && (owner->pid == ::getpid() || !process_runs(owner->pid));
        if (!stale) return found;
        if (!still_the_file(p, t.id)) continue;
        if (::unlink(p.c_str()) != 0 && errno != ENOENT) {
            found.state = FoundLockFile::State::stale_kept;
            found.detail = system_reason();
            return found;
        }
        found.state = FoundLockFile::State::stale;
        return found;
    }
    return found;
}

LockFile::LockFile(const fs::path& dir, const std::string& host)
    : path_(lock_file_path(dir)) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        existed_ = errno == EEXIST;
        reason_ = system_reason();
        return;
    }
    const std::string line = host + " " + std::to_string(::getpid()) + "\n";
    errno = 0;
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    struct stat st {};
    written = written && ::fstat(fd, &st) == 0;
    if (::close(fd) != 0) written = false;
    if (!written) {
        reason_ = system_reason(errno == 0 ? ENOSPC : errno);
        ::unlink(path_.c_str());
        return;
    }
    id_ = id_of(st);
    made_ = true;
}

LockFile::~LockFile() {
    if (!made_) return;
    if (still_the_file(path_, id_)) ::unlink(path_.c_str());
}

}  // namespace kova
