// The run's files: the outputs' pending records kept beside the channels Io writes, and the
// pieces of src/shared (lock, clean-up, temporaries, replacement) called in the run's order.
#include "main/run_files.hpp"

#include <signal.h>
#include <unistd.h>

#include <memory>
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

const DirectoryLock& RunFiles::take_lock() {
    lock_.emplace(io_.dir(), failure_ && failure_->at == FailurePoint::lock);
    return *lock_;
}

Leftovers RunFiles::clear_leftovers() const {
    std::vector<std::string> names;
    for (const OutputName& o : output_files)
        if (o.channel != Files::listing) names.emplace_back(o.name);
    return kova::clear_leftovers(io_.dir(), names);
}

void RunFiles::check_replaceable(const std::string& name) const {
    const fs::path target = resolve_links(io_.path(name));
    const EarlierFile e = probe_earlier_file(target);
    if (e.exists && !e.writable) {
        const bool linked = target != io_.path(name);
        throw ProtectedOutput(name, linked ? target.string() : name, e.mode);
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

std::vector<KeptInput> RunFiles::inputs_to_keep() const {
    std::vector<PendingFile> written = finished_;
    for (const auto& [ch, f] : open_) written.push_back(f);
    return kova::inputs_to_keep(io_.dir(), written, io_.inputs_read());
}

void RunFiles::replace_outputs() {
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
        steps.before_change = [step = failure_->step, done = std::make_shared<int>(0)] {
            if (++*done == step) ::raise(SIGKILL);
        };
    replace_files(io_.dir(), finished_, io_.inputs_read(), steps);
    finished_.clear();
    // A signal held back ends the run now, its files in place.
    io_.check_signal_held_back();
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

void RunFiles::close_all() {
    drop_outputs();
    io_.close_all();
}

}  // namespace kova
