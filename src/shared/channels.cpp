// The channels: buffered output files, the terminal and its prompts, inputs read whole.
#include "shared/channels.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "shared/errors.hpp"
#include "shared/signals.hpp"

namespace kova {

namespace fs = std::filesystem;

std::string output_name(int channel) {
    for (const OutputName& o : output_files)
        if (o.channel == channel) return std::string(o.name);
    return "";
}

struct Io::OutFile {
    std::string name;             // the file's own name
    fs::path path;                // where a file written under its own name goes
    std::string shown_temporary;  // a temporary's name as messages give it; "" for none
    std::FILE* fp = nullptr;      // null while a listing has not been opened
    std::string buf;
    bool listing = false;
    bool open_fails = false;  // opening the file fails (tests only)
    ~OutFile() {
        if (fp) std::fclose(fp);
    }
};

Io::Io() = default;

Io::~Io() {
    out_ = nullptr;  // the streams may be gone already; files are closed, not the terminal
    try {
        close_all();
    } catch (...) {
    }
}

void Io::bind(fs::path dir, std::istream* in, std::ostream* out, std::ostream* err,
              int input_fd) {
    dir_ = std::move(dir);
    in_ = in;
    out_ = out;
    err_ = err;
    input_fd_ = input_fd;
}

bool Io::same_file(const std::string& a, const std::string& b) const {
    return kova::same_file(path(a), path(b));
}

void Io::check_signal(bool files_replaced) {
    if (signals_ != SignalState::watching) return;  // the run is ending already
    if (const int s = caught_signal(); s != 0) {
        signals_ = SignalState::interrupted;
        throw RunInterrupted(s, files_replaced);
    }
}

void Io::check_terminal() {
    if (!*out_) {
        const std::string why = system_reason();
        out_ = nullptr;  // nothing more is tried there
        fault("standard output", "cannot write the terminal output: " + why);
    }
}

void Io::open_file(OutFile& f) {
    if (f.open_fails) fault(f.name, "cannot create the file (injected failure)");
    errno = 0;
    f.fp = std::fopen(f.path.c_str(), "wb");
    if (!f.fp) fault(f.name, "cannot create the file: " + system_reason());
}

void Io::write_out(OutFile& f) {
    if (!f.fp) open_file(f);  // a listing opened by its first text
    auto failed = [&] { write_failed(f.name, f.shown_temporary, system_reason()); };
    errno = 0;
    if (!f.buf.empty()) {
        const bool written = std::fwrite(f.buf.data(), 1, f.buf.size(), f.fp) == f.buf.size();
        f.buf.clear();
        if (!written) failed();
    }
    if (std::fflush(f.fp) != 0) failed();
}

void Io::write_failed(const std::string& name, const std::string& shown_temporary,
                      const std::string& why) {
    if (!shown_temporary.empty())
        fault(name, "cannot write its temporary file " + shown_temporary + ": " + why);
    fault(name, "cannot write the file: " + why);
}

void Io::add_output(int ch, std::unique_ptr<OutFile> f) {
    f->buf.reserve(1 << 16);
    outs_[ch] = std::move(f);
}

void Io::open_output(int ch, const std::string& name, const fs::path& path) {
    auto f = std::make_unique<OutFile>();
    f->name = name;
    f->path = path;
    open_file(*f);
    add_output(ch, std::move(f));
}

void Io::attach_output(int ch, const std::string& name, std::FILE* fp,
                       const std::string& shown_temporary) {
    auto f = std::make_unique<OutFile>();
    f->name = name;
    f->fp = fp;
    f->shown_temporary = shown_temporary;
    add_output(ch, std::move(f));
}

void Io::attach_listing(int ch, const std::string& name, const fs::path& path, bool open_fails) {
    auto f = std::make_unique<OutFile>();
    f->name = name;
    f->path = path;
    f->listing = true;
    f->open_fails = open_fails;
    add_output(ch, std::move(f));
}

void Io::open_listing(int ch) {
    auto it = outs_.find(ch);
    if (it != outs_.end()) write_out(*it->second);
}

void Io::discard_listing(int ch) {
    auto it = outs_.find(ch);
    if (it != outs_.end() && it->second->listing && !it->second->fp) outs_.erase(it);
}

void Io::write(int ch, std::string_view rec) {
    check_signal();
    if (ch == terminal) {
        if (!out_) return;  // a records object without a terminal (unit tests)
        out_->write(rec.data(), static_cast<std::streamsize>(rec.size()));
        out_->put('\n');
        check_terminal();
        return;
    }
    auto it = outs_.find(ch);
    if (it == outs_.end())
        fault("channel " + std::to_string(ch), "write to a channel that is not open");
    OutFile& f = *it->second;
    f.buf.append(rec);
    f.buf.push_back('\n');
    if (f.buf.size() >= (1u << 20)) write_out(f);
}

void Io::write_lines(int ch, std::initializer_list<std::string_view> recs) {
    for (std::string_view rec : recs) write(ch, rec);
}

void Io::write_to(std::initializer_list<int> channels, std::string_view rec) {
    for (int ch : channels) write(ch, rec);
}

void Io::prompt(std::string_view text) {
    check_signal();
    if (!out_) return;
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    errno = 0;
    out_->flush();
    check_terminal();
}

void Io::wait_for_input() {
    // The stream's buffer may hold the answer already; otherwise wait for the descriptor in
    // poll(), which a signal interrupts (a blocked read would be restarted and wait on).
    if (input_fd_ < 0 || in_->rdbuf()->in_avail() > 0) return;
    for (;;) {
        pollfd p{input_fd_, POLLIN, 0};
        if (::poll(&p, 1, -1) >= 0 || errno != EINTR) return;
        check_signal();
    }
}

std::string Io::answer(std::string_view asked_for) {
    check_signal();
    std::string line;
    if (in_) wait_for_input();
    if (!in_ || !std::getline(*in_, line)) {
        check_signal();
        fault("standard input", "end of input at the prompt for " + std::string(asked_for));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool Io::is_open_out(int ch) const { return outs_.count(ch) != 0; }
bool Io::is_open_in(int ch) const { return ins_.count(ch) != 0; }

std::string Io::name_of(int ch) const {
    if (auto it = outs_.find(ch); it != outs_.end()) return it->second->name;
    if (auto it = ins_.find(ch); it != ins_.end()) return it->second->name();
    return "";
}

bool Io::try_open_old(int ch, const std::string& name) {
    fs::path p = path(name);
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(p, ec)) return false;
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    // Read at once into a buffer of the file's size, then whatever follows (a file that grew).
    std::string text;
    const auto size = fs::file_size(p, ec);
    if (!ec && size > 0) {
        text.resize(static_cast<std::size_t>(size));
        f.read(text.data(), static_cast<std::streamsize>(size));
        text.resize(static_cast<std::size_t>(f.gcount()));
    }
    if (f.bad()) return false;
    if (f) {
        std::ostringstream rest;
        rest << f.rdbuf();
        text += rest.str();
    }
    if (f.bad()) return false;
    const EarlierFile e = probe_earlier_file(p);
    if (e.exists) inputs_.push_back(e.id);
    close(ch);
    ins_[ch] = std::make_unique<InFile>(name, std::move(text));
    return true;
}

std::string Io::why_unreadable(const std::string& name) const {
    std::error_code ec;
    const fs::path p = path(name);
    if (fs::is_directory(p, ec)) return "is a directory, not a file";
    if (!fs::exists(p, ec)) return "no such file";
    errno = 0;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "cannot read the file";
    }
    return "cannot read the file (" + system_reason() + ")";
}

InFile& Io::open_old(int ch, const std::string& name) {
    if (!try_open_old(ch, name)) fault(name, why_unreadable(name));
    return *ins_[ch];
}

InFile& Io::in(int ch) {
    auto it = ins_.find(ch);
    if (it == ins_.end())
        fault("channel " + std::to_string(ch), "read from a channel that is not open");
    return *it->second;
}

void Io::close(int ch) { ins_.erase(ch); }

void Io::close_output(int ch) {
    auto it = outs_.find(ch);
    if (it == outs_.end()) return;
    OutFile& f = *it->second;
    write_out(f);  // on a failure the file stays open, so that it is still dropped
    errno = 0;
    const bool closed = std::fclose(f.fp) == 0;
    const std::string why = closed ? "" : system_reason();
    f.fp = nullptr;
    const std::string name = f.name, shown = f.shown_temporary;
    outs_.erase(it);
    if (!closed) write_failed(name, shown, why);
}

void Io::abandon_output(int ch) { outs_.erase(ch); }

void Io::flush_terminal() {
    if (out_) {
        errno = 0;
        out_->flush();
        check_terminal();
    }
}

void Io::flush_all() {
    for (auto& [ch, f] : outs_) write_out(*f);
    flush_terminal();
}

void Io::close_all() {
    while (!outs_.empty()) close_output(outs_.begin()->first);
    ins_.clear();
    flush_terminal();
}

}  // namespace kova
