// The ends of a run: each composes, once, the status and the lines `run` writes for it.
#include "shared/errors.hpp"

#include <cstdio>
#include <utility>

#include "shared/signals.hpp"

namespace kova {

RunStop::RunStop(int status, std::vector<std::string> listing_lines) {
    this->status = status;
    this->listing_lines = std::move(listing_lines);
}

RunRefused::RunRefused(std::string routine, std::string message) {
    keeps_earlier_listing = true;
    refusal_routine = std::move(routine);
    refusal = std::move(message);
}

RunFault::RunFault(const std::string& what) : std::runtime_error(what) {
    status = 2;
    fault_line = "kova: " + what;
}

RunInterrupted::RunInterrupted(int signal, bool files_replaced) {
    status = 128 + signal;
    const std::string name = signal_name(signal) + " (signal " + std::to_string(signal) + ")";
    if (files_replaced)
        fault_line = "kova: " + name + " arrived while the finished run's files replaced the "
                     "earlier ones: they are all in place";
    else
        fault_line = "kova: interrupted by " + name + ": the files of earlier runs are kept";
}

namespace {

// What follows "Output file <name>" in the refusal, for each reason.
std::string why_refused(const WhyProtected& why) {
    using R = WhyProtected::Reason;
    switch (why.reason) {
        case R::directory:
            return " is a directory: kova writes a file of that name; move the directory away";
        case R::read_only_file_system:
            // Replacing a file needs its folder writable, and nothing there is.
            return " is on a read-only file system: kova can neither write nor replace a file "
                   "there; run it in a folder it may write";
        case R::other_owner:
            return " belongs to " + why.owner + ", and this run's user (" + why.user +
                   ") may not write it: ask its owner or move it away";
        case R::not_writable:
            return " may not be written by this run (" + why.system +
                   "): kova replaces no file it may not write; make it writable or move it "
                   "away";
        case R::lock_file:
            return " is kova.lock, which keeps a second kova run out of this folder: kova "
                   "never writes it; remove the link";
        case R::read_only_mode: break;
    }
    char bits[8];
    std::snprintf(bits, sizeof bits, "%03o", why.mode);
    return std::string(" is read-only (mode ") + bits +
           "): kova replaces no file its owner has protected; make it writable or move it "
           "away";
}

}  // namespace

ProtectedOutput::ProtectedOutput(const std::string& name, const std::string& target,
                                 const WhyProtected& why)
    : RunRefused("Kova", "Output file " +
                             (target == name ? name : name + " (a link to " + target + ")") +
                             why_refused(why)) {}

void fault(const std::string& file, int record, const std::string& what) {
    throw RunFault(file + ", record " + std::to_string(record) + ": " + what);
}

void fault(const std::string& file, const std::string& what) {
    throw RunFault(file + ": " + what);
}

}  // namespace kova
