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

RunFault::RunFault(const std::string& what) : std::runtime_error(what) {
    status = 2;
    fault_line = "kova: " + what;
}

RunInterrupted::RunInterrupted(int signal, bool files_replaced)
    : signal(signal), files_replaced(files_replaced) {
    status = 128 + signal;
    const std::string name = signal_name(signal) + " (signal " + std::to_string(signal) + ")";
    if (files_replaced)
        fault_line = "kova: " + name + " arrived while the finished run's files replaced the "
                     "earlier ones: they are all in place";
    else
        fault_line = "kova: interrupted by " + name + ": the files of earlier runs are kept";
}

ProtectedOutput::ProtectedOutput(std::string name, std::string target, unsigned mode)
    : name(std::move(name)), target(std::move(target)), mode(mode) {
    keeps_earlier_listing = true;
    char bits[8];
    std::snprintf(bits, sizeof bits, "%03o", mode);
    const std::string file =
        this->target == this->name ? this->name : this->name + " (a link to " + this->target + ")";
    refusal = "Output file " + file + " is read-only (mode " + bits +
              "): kova replaces no file its owner has protected; make it writable or move it "
              "away";
}

void fault(const std::string& file, int record, const std::string& what) {
    throw RunFault(file + ", record " + std::to_string(record) + ": " + what);
}

void fault(const std::string& file, const std::string& what) {
    throw RunFault(file + ": " + what);
}

}  // namespace kova
