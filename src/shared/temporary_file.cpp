// Temporary files through mkostemp, their mode set before the first byte is written.
#include "shared/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/errors.hpp"
#include "shared/file_paths.hpp"

namespace kova {

namespace fs = std::filesystem;

TemporaryFile create_temporary(const fs::path& dir, const std::string& name, const fs::path& target,
                               unsigned new_file_mode) {
    std::string path = tagged_name(target.string(), FileTag::temporary, ".XXXXXX");
    errno = 0;
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        const std::string why = system_reason();
        fault(name, "cannot create its temporary file " +
                        shown_tagged_name(dir, name, target, FileTag::temporary, ".XXXXXX") +
                        ": " + why);
    }
    TemporaryFile t;
    t.path = path;
    t.suffix = path.substr(path.size() - 7);
    const EarlierFile e = probe_earlier_file(target);
    const unsigned mode = e.exists && e.regular ? e.mode : new_file_mode;
    errno = 0;
    t.fp = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!t.fp) {
        const std::string why = system_reason();
        ::close(fd);
        ::unlink(path.c_str());
        fault(name, "cannot set up its temporary file " +
                        shown_tagged_name(dir, name, target, FileTag::temporary, t.suffix) + ": " +
                        why);
    }
    return t;
}

unsigned new_file_mode() {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace kova
