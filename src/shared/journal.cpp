// The journal as text: a head line, one tab-separated line per output (tabs, line feeds and
// backslashes escaped, so that any file name fits), and an end line with the count of the
// entries and a check sum of every byte before it, which a torn or foreign file fails.
#include "shared/journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shared/errors.hpp"
#include "shared/temporary_file.hpp"

namespace kova {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view head_line = "kova replacement journal 1\n";
constexpr std::size_t field_count = 9;  // "file" and the eight fields of an entry

// FNV-1a, 64 bits: enough to tell a torn or edited journal from a whole one.
std::uint64_t check_sum(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The end line of a journal whose `count` entries, with the head, are `body`.
std::string end_line_of(std::size_t count, std::string_view body) {
    char end[64];
    std::snprintf(end, sizeof end, "end %zu %016" PRIx64 "\n", count, check_sum(body));
    return end;
}

std::string escaped(std::string_view s) {
    std::string e;
    for (char c : s) {
        if (c == '\\') e += "\\\\";
        else if (c == '\t') e += "\\t";
        else if (c == '\n') e += "\\n";
        else e += c;
    }
    return e;
}

bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        if (s[i] == '\\') out += '\\';
        else if (s[i] == 't') out += '\t';
        else if (s[i] == 'n') out += '\n';
        else return false;
    }
    return true;
}

std::string stored_path(const fs::path& dir, const fs::path& p) {
    if (!dir.empty() && !p.empty()) {
        const fs::path rel = p.lexically_relative(dir);
        if (!rel.empty() && *rel.begin() != ".." && dir / rel == p) return rel.string();
    }
    return p.string();
}

fs::path read_path(const fs::path& dir, const std::string& s) {
    return s.empty() ? fs::path() : path_in(dir, s);
}

std::string id_text(const FileId& id) {
    return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

bool read_id(const std::string& s, FileId& id) {
    char tail = 0;
    return std::sscanf(s.c_str(), "%llu:%llu%c", &id.device, &id.inode, &tail) == 2;
}

bool read_flag(const std::string& s, bool& flag) {
    if (s != "0" && s != "1") return false;
    flag = s == "1";
    return true;
}

std::vector<std::string_view> split(std::string_view line, char sep) {
    std::vector<std::string_view> v;
    for (std::size_t from = 0;;) {
        const std::size_t at = line.find(sep, from);
        v.push_back(line.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) return v;
        from = at + 1;
    }
}

// One entry line, "file" and its fields; false when it does not read.
bool read_entry(const fs::path& dir, std::string_view line, JournalEntry& e) {
    const std::vector<std::string_view> raw = split(line, '\t');
    if (raw.size() != field_count || raw[0] != "file") return false;
    std::vector<std::string> f(field_count);
    for (std::size_t i = 1; i < field_count; ++i)
        if (!unescape(raw[i], f[i])) return false;
    e.name = f[1];
    e.target = read_path(dir, f[2]);
    e.temporary = read_path(dir, f[3]);
    e.kept = read_path(dir, f[5]);
    e.input_copy = read_path(dir, f[7]);
    return !e.name.empty() && read_id(f[4], e.new_id) && read_id(f[6], e.earlier_id) &&
           read_flag(f[8], e.copy_there);
}

// True when `p` is a name tagged with `tag` beside the target, in its folder.
bool beside(const fs::path& p, const fs::path& target, FileTag tag) {
    return p.parent_path() == target.parent_path() &&
           is_tagged_name(p.filename().string(), target.filename().string(), tag);
}

// The files an entry names are the output's own: its target as its name resolves now and
// the tagged names beside it. A journal that names anything else is not acted on.
bool names_own_files(const fs::path& dir, const JournalEntry& e,
                     const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), e.name) == names.end()) return false;
    if (e.target != resolve_links(path_in(dir, e.name))) return false;
    return beside(e.temporary, e.target, FileTag::temporary) &&
           (!had_earlier(e) || beside(e.kept, e.target, FileTag::earlier)) &&
           (e.input_copy.empty() || beside(e.input_copy, e.target, FileTag::kept_input));
}

JournalRead unreadable(std::string reason) {
    JournalRead r;
    r.state = JournalRead::State::unreadable;
    r.reason = std::move(reason);
    return r;
}

void sync_folder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path journal_path(const fs::path& dir) { return path_in(dir, std::string(journal_name)); }

std::string journal_text(const fs::path& dir, const std::vector<JournalEntry>& entries) {
    std::string t(head_line);
    for (const JournalEntry& e : entries) {
        const std::string fields[] = {e.name,
                                      stored_path(dir, e.target),
                                      stored_path(dir, e.temporary),
                                      id_text(e.new_id),
                                      stored_path(dir, e.kept),
                                      id_text(e.earlier_id),
                                      stored_path(dir, e.input_copy),
                                      e.copy_there ? "1" : "0"};
        t += "file";
        for (const std::string& f : fields) {
            t += '\t';
            t += escaped(f);
        }
        t += "\n";
    }
    return t + end_line_of(entries.size(), t);
}

JournalRead parse_journal(const fs::path& dir, std::string_view text,
                          const std::vector<std::string>& names) {
    if (text.substr(0, head_line.size()) != head_line) return unreadable("it is no kova journal");
    const std::size_t end_at = text.rfind("\nend ");
    if (end_at == std::string_view::npos || text.back() != '\n') return unreadable("it ends early");
    const std::string_view body = text.substr(0, end_at + 1);
    const std::string_view end_line = text.substr(end_at + 1);
    JournalRead r;
    std::size_t line_no = 1;
    for (std::string_view rest = body.substr(head_line.size()); !rest.empty();) {
        const std::size_t nl = rest.find('\n');
        JournalEntry e;
        ++line_no;
        if (!read_entry(dir, rest.substr(0, nl), e))
            return unreadable("its line " + std::to_string(line_no) + " does not read");
        r.entries.push_back(std::move(e));
        rest.remove_prefix(nl + 1);
    }
    if (end_line != end_line_of(r.entries.size(), body)) return unreadable("its end line does not match its text");
    for (const JournalEntry& e : r.entries)
        if (!names_own_files(dir, e, names))
            return unreadable("it names files that are not kova's outputs here (" + e.name + ")");
    r.state = JournalRead::State::read;
    return r;
}

JournalRead read_journal(const fs::path& dir, const std::vector<std::string>& names) {
    const fs::path path = journal_path(dir);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (!fs::exists(st)) return {};
    if (!fs::is_regular_file(st)) return unreadable("it is not a plain file");
    std::ifstream f(path, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    if (!f) return unreadable("it cannot be read: " + system_reason());
    return parse_journal(dir, text.str(), names);
}

void write_journal(const fs::path& dir, const std::vector<JournalEntry>& entries,
                   const std::function<void()>& before_change) {
    const std::string name(journal_name);
    const fs::path path = journal_path(dir);
    const TemporaryFile t = create_temporary(dir, name, path, new_file_mode());
    const std::string text = journal_text(dir, entries);
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), t.fp) == text.size() &&
              std::fflush(t.fp) == 0 && ::fsync(::fileno(t.fp)) == 0;
    ok = std::fclose(t.fp) == 0 && ok;
    // A journal already there is a killed run's that this run could not clear (it holds no lock
    // on the folder): renaming over it would lose the only record of that run's replacement.
    struct stat there {};
    if (ok && ::lstat(path.c_str(), &there) == 0) {
        ::unlink(t.path.c_str());
        fault(name, "the journal of a killed kova run stands in the folder and this run, which "
                    "holds no lock on it, may not clear it: the earlier files are kept; check "
                    "the outputs, then remove " + name);
    }
    if (ok) {
        if (before_change) before_change();
        ok = ::rename(t.path.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        const std::string why = system_reason();
        ::unlink(t.path.c_str());
        fault(name, "cannot write the journal of the replacement: " + why);
    }
    sync_folder(dir);
}

bool remove_journal(const fs::path& dir) {
    const bool removed = ::unlink(journal_path(dir).c_str()) == 0;
    sync_folder(dir);
    return removed;
}

std::string shown_input_copy(const fs::path& dir, const JournalEntry& e) {
    std::string suffix;
    is_tagged_name(e.input_copy.filename().string(), e.target.filename().string(),
                   FileTag::kept_input, &suffix);
    return shown_tagged_name(dir, e.name, e.target, FileTag::kept_input, suffix);
}

}  // namespace kova
