// The ways a run ends early, each a RunEnd that carries the run's exit status and the lines
// that say why. Thrown where the problem is found and caught once by `run`.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kova {

// What every early end of a run carries; `run` writes its lines and returns its status.
struct RunEnd {
    int status = 1;
    // Lines for the end of the listing, when it is open: a message that went to the terminal
    // or standard error only, so that the listing says why the run ended.
    std::vector<std::string> listing_lines;
    // The one line of a fault, "kova: <what>": on standard error, then at the end of the
    // listing when it is open. "" for a stop, whose message is written where it stopped.
    std::string fault_line;
    // The run drops its listing before the listing's file is first opened, so that an earlier
    // listing stays as it was.
    bool keeps_earlier_listing = false;
    // A refusal's error lines (" ERROR *** <routine> *** <message>"), written at the end on
    // the terminal; "" for any other end.
    std::string refusal_routine, refusal;
};

// `fatal_error` and the stops with a message of their own: the message is already written.
// Status 1, so that a shell loop or a batch system over many structures sees the failed run.
struct RunStop : RunEnd {
    explicit RunStop(int status = 1, std::vector<std::string> listing_lines = {});
};

// A refusal: the run stops before it has touched any file (a second run in the folder, an
// input that is the listing, an output it may not replace, a journal that does not read), with
// status 1. Its listing is never opened, so that an earlier listing stays as it was, and `run`
// writes the error lines of `routine` with `message` on the terminal.
struct RunRefused : RunEnd {
    RunRefused(std::string routine, std::string message);
};

// A run-time error no routine guards against: one line "kova: <what>" on standard error and
// status 2. `what` names the file, the record and what was wrong.
struct RunFault : RunEnd, std::runtime_error {
    explicit RunFault(const std::string& what);
};

// A signal (INT, TERM, HUP, QUIT) ended the run: a fault, with the status a shell reports for
// it (128 + the signal's number). `files_replaced`: it arrived while the finished run's files
// replaced the earlier ones, which it did not interrupt.
struct RunInterrupted : RunEnd {
    explicit RunInterrupted(int signal, bool files_replaced = false);
};

// Why the run may not replace an earlier output file.
struct WhyProtected {
    enum class Reason {
        read_only_mode,         // its owner has made it read-only
        directory,              // a directory stands under the output's name
        read_only_file_system,  // nothing can be written there
        other_owner,            // another user's file, which this run's user may not write
        not_writable,           // this run may not write it for another reason (an ACL, ...)
        lock_file,              // a link to kova.lock, which holds the folder for a run
    };
    Reason reason = Reason::read_only_mode;
    unsigned mode = 0;   // its permission bits
    std::string owner;   // other_owner: its owner's name
    std::string user;    // other_owner: the name of this run's user
    std::string system;  // not_writable: the system's reason
};

// An earlier output file that the run may not replace: it replaces no such file and stops with
// status 1 before it writes, its listing unopened. `name` is the run's name for it, `target`
// the file itself (the same, or where a link of that name points).
struct ProtectedOutput : RunRefused {
    ProtectedOutput(const std::string& name, const std::string& target, const WhyProtected& why);
};

// Ends the run with the RunFault "file, record n: what".
[[noreturn]] void fault(const std::string& file, int record, const std::string& what);
// Ends the run with the RunFault "file: what".
[[noreturn]] void fault(const std::string& file, const std::string& what);

}  // namespace kova
