// Path probing through stat and the tagged names beside the outputs.
#include "shared/file_paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kova {

namespace fs = std::filesystem;

fs::path path_in(const fs::path& dir, const std::string& name) {
    fs::path p(name);
    if (p.is_absolute() || dir.empty()) return p;
    return dir / p;
}

fs::path resolve_links(fs::path p) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(st)) return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    if (fs::exists(a, ec1) && fs::exists(b, ec2)) {
        std::error_code ec;
        const bool same = fs::equivalent(a, b, ec);
        if (!ec) return same;
    }
    auto normal = [](const fs::path& p) {
        std::error_code ec;
        fs::path q = fs::weakly_canonical(p, ec);
        return ec ? fs::absolute(p, ec).lexically_normal() : q;
    };
    return normal(a) == normal(b);
}

bool same_inode(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string system_reason(int err) { return err != 0 ? std::strerror(err) : "unknown error"; }

EarlierFile probe_earlier_file(const fs::path& p) {
    EarlierFile e;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return e;
    e.exists = true;
    e.regular = S_ISREG(st.st_mode);
    e.mode = st.st_mode & 0777u;
    e.id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return e;
}

std::optional<FileId> regular_file_id(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileId{static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino)};
}

bool same_contents(const fs::path& a, const fs::path& b) {
    if (!regular_file_id(a) || !regular_file_id(b)) return false;
    std::error_code ea, eb;
    if (fs::file_size(a, ea) != fs::file_size(b, eb) || ea || eb) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    char ba[16384], bb[16384];
    for (;;) {
        fa.read(ba, sizeof ba);
        fb.read(bb, sizeof bb);
        const std::streamsize na = fa.gcount(), nb = fb.gcount();
        if (na != nb || std::memcmp(ba, bb, static_cast<std::size_t>(na)) != 0) return false;
        if (na == 0) return fa.eof() && fb.eof();
    }
}

namespace {

std::string_view tag_text(FileTag tag) {
    switch (tag) {
        case FileTag::temporary: return ".kova-tmp";
        case FileTag::earlier: return ".kova-old";
        case FileTag::kept_input: return ".kova-input";
    }
    return "";
}

// The number kept_input_name gave a kept input whose tagged name is followed by `suffix`: 1
// without one, n for ".n"; 0 for any other suffix.
long kept_input_number(const std::string& suffix) {
    if (suffix.empty()) return 1;
    if (suffix.size() > 1 && suffix.size() < 10 &&
        suffix.find_first_not_of("0123456789", 1) == std::string::npos)
        return std::stol(suffix.substr(1));
    return 0;
}

}  // namespace

std::string tagged_name(const std::string& base, FileTag tag, std::string_view suffix) {
    std::string name = base;
    name += tag_text(tag);
    name += suffix;
    return name;
}

std::string kept_input_name(const std::string& base, int n) {
    if (n <= 1) return tagged_name(base, FileTag::kept_input);
    std::string suffix(".");
    suffix += std::to_string(n);
    return tagged_name(base, FileTag::kept_input, suffix);
}

std::string newest_kept_input(const fs::path& dir, const std::string& name) {
    const fs::path target = resolve_links(path_in(dir, name));
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string base = target.filename().string();
    long newest = 0;
    std::string newest_suffix;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string suffix;
        if (!is_tagged_name(it->path().filename().string(), base, FileTag::kept_input, &suffix))
            continue;
        if (const long number = kept_input_number(suffix); number > newest) {
            newest = number;
            newest_suffix = suffix;
        }
    }
    if (newest == 0) return "";
    return shown_tagged_name(dir, name, target, FileTag::kept_input, newest_suffix);
}

bool is_tagged_name(const std::string& entry, const std::string& base, FileTag tag,
                    std::string* suffix) {
    const std::string head = tagged_name(base, tag);
    const bool tagged = entry == head || (entry.size() > head.size() &&
                                          entry.compare(0, head.size(), head) == 0 &&
                                          entry[head.size()] == '.');
    if (tagged && suffix) *suffix = entry.substr(head.size());
    return tagged;
}

std::string shown_tagged_name(const fs::path& dir, const std::string& name, const fs::path& target,
                              FileTag tag, std::string_view suffix) {
    if (target == path_in(dir, name)) return tagged_name(name, tag, suffix);
    return tagged_name(target.string(), tag, suffix);
}

}  // namespace kova
