// Channels: the table of every file's channel and of the output files' names, output files
// written through large buffers, the terminal and its prompts, and input files read whole
// into records. Creating, replacing and dropping the run's files is the road's (RunFiles).
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_paths.hpp"
#include "shared/in_file.hpp"

namespace kova {

// The channel of every file of a run, one table: inputs, each read once by its stage, and
// outputs, each created and closed by the road of the run (their names in `output_files`).
struct Files {
    static constexpr int terminal = 6;
    static constexpr int cartesian_input = 1;        // the AIM2TAB or PLATON file
    static constexpr int xd_master_input = 11;       // the XD master file read
    static constexpr int xd_parameters_input = 12;   // the XD parameter file read
    static constexpr int instructions = 23;          // kova.inp
    static constexpr int databank = 47;              // the databank file
    static constexpr int shelx_input = 57;           // the SHELX file
    static constexpr int listing = 35;
    static constexpr int const_bonds = 42;
    static constexpr int reset_bonds = 43;
    static constexpr int complete_ang = 44;
    static constexpr int plot = 46;
    static constexpr int xd_parameters = 48;
    static constexpr int fixedh = 49;
    static constexpr int kova_ang = 52;
    static constexpr int xd_master = 58;
    static constexpr int reduced_ang = 67;
    static constexpr int reduced_1_ang = 68;
    static constexpr int group_ang = 89;
    static constexpr int mopro_constraints = 443;
    static constexpr int mopro_parameters = 444;
    static constexpr int mopro_residues = 445;
};

constexpr int terminal = Files::terminal;

// An output file of a run: its channel and its name, the one place the name is written.
struct OutputName {
    int channel;
    std::string_view name;
};

// The listing first (written as the run goes); then the files a finished run replaces, in the
// order a killed run's leftovers are looked for.
inline constexpr OutputName output_files[] = {
    {Files::listing, "kova.out"},
    {Files::xd_master, "xd_kova.mas"},
    {Files::mopro_parameters, "mopro_kova.par"},
    {Files::mopro_constraints, "con_mopro.inp"},
    {Files::plot, "kova.spf"},
    {Files::kova_ang, "kova.ang"},
    {Files::group_ang, "group.ang"},
    {Files::complete_ang, "complete.ang"},
    {Files::reduced_ang, "reduced.ang"},
    {Files::reduced_1_ang, "reduced_1.ang"},
    {Files::reset_bonds, "reset.bond"},
    {Files::const_bonds, "const.bond"},
    {Files::mopro_residues, "res_mopro.inp"},
    {Files::xd_parameters, "xd_kova.inp"},
    {Files::fixedh, "fixedH.ins"},
};

// The name of an output channel's file; "" for a channel that is no output.
std::string output_name(int channel);

// What the run's stages are handed: they write the listing, the terminal and the open output
// files, prompt, and read their inputs. The output files themselves are made, replaced and
// dropped only through the run's files (RunFiles), which alone reach the protected members.
class Io {
public:
    // No channel open; writes to the terminal go nowhere until `bind`.
    Io();
    // Writes out and closes whatever is still open.
    ~Io();
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    // The run's working directory and standard streams (set once by `run`). `input_fd` is the
    // descriptor behind `in` when it is the process's standard input, so that a prompt's wait
    // can see a signal; -1 otherwise.
    void bind(std::filesystem::path dir, std::istream* in, std::ostream* out, std::ostream* err,
              int input_fd = -1);
    const std::filesystem::path& dir() const { return dir_; }
    std::ostream& stderr_stream() { return *err_; }
    // Resolves a file name of the run against the working directory.
    std::filesystem::path path(const std::string& name) const { return path_in(dir_, name); }
    // True when the two names, resolved against the working directory, name one file.
    bool same_file(const std::string& a, const std::string& b) const;

    // Writes one record followed by a line feed on an open output channel or the terminal.
    void write(int ch, std::string_view rec);
    // Writes fixed records in turn, as write does: the set blocks of the output files.
    void write_lines(int ch, std::initializer_list<std::string_view> recs);
    // Writes one record to each channel in turn (the listing and the terminal, in an order).
    void write_to(std::initializer_list<int> channels, std::string_view rec);
    // Writes a prompt to the terminal without ending the line, so that the answer follows it.
    void prompt(std::string_view text);
    // The answer to a prompt: the next line of standard input, a CR before its end dropped (an
    // answer typed or piped with CR LF); the end of input is a run-time error naming what was
    // asked for.
    std::string answer(std::string_view asked_for);
    bool is_open_out(int ch) const;
    // File name of an open channel (input or output), "" otherwise.
    std::string name_of(int ch) const;

    // "old": the file must exist and be readable; otherwise a RunFault.
    InFile& open_old(int ch, const std::string& name);
    // As open_old, but reports failure instead of ending the run.
    bool try_open_old(int ch, const std::string& name);
    // Why a file of that name cannot be read: "no such file", "is a directory, not a file" or
    // "cannot read the file (<the system's reason>)".
    std::string why_unreadable(const std::string& name) const;
    // The open input file of a channel; a channel not open is a RunFault.
    InFile& in(int ch);
    bool is_open_in(int ch) const;
    // Closes an input channel (no-op when not open); an output channel is the run's files' to
    // close.
    void close(int ch);
    // Every file the run has read, so that an output that replaces one keeps it.
    const std::vector<FileId>& inputs_read() const { return inputs_; }

    // A RunInterrupted when a signal has arrived that has not yet ended the run.
    // `files_replaced`: the check after the finished run's files were replaced with the signals
    // held back, whose RunInterrupted says that they are in place.
    void check_signal(bool files_replaced = false);
    // The run is ending: a signal that arrives now no longer interrupts what is written.
    void stop_signal_checks() {
        if (signals_ == SignalState::watching) signals_ = SignalState::ending;
    }

protected:
    friend class RunFiles;
    // Creates the output file `path` now under its own name on channel ch, written as it goes.
    void open_output(int ch, const std::string& name, const std::filesystem::path& path);
    // An output file already open on fp, written under the temporary name `shown_temporary`.
    void attach_output(int ch, const std::string& name, std::FILE* fp,
                       const std::string& shown_temporary);
    // The listing: written under its own name as the run goes, but its file is first opened
    // when its text is first written out (`open_listing`, a flush or a close), so that a run
    // that refuses its inputs before that leaves an earlier listing untouched. `open_fails`
    // makes that opening fail as a full disk would (tests only).
    void attach_listing(int ch, const std::string& name, const std::filesystem::path& path,
                        bool open_fails);
    // Opens the listing's file now and writes what it holds so far.
    void open_listing(int ch);
    // Drops a listing whose file was never opened, leaving the file alone.
    void discard_listing(int ch);
    // Writes out and closes an output channel (no-op when not open); a file that cannot be
    // written or closed is a RunFault, and a channel whose text could not be written stays
    // open.
    void close_output(int ch);
    // Closes an output channel without writing out what it holds.
    void abandon_output(int ch);
    // Writes the buffered text of every open output file and of the terminal.
    void flush_all();
    // Writes out the terminal; a failure is a RunFault.
    void flush_terminal();
    // Closes every channel, writing out every output file, and writes out the terminal.
    void close_all();

private:
    // The run notes the signals that end it while it goes, until one has ended it or the run
    // is ending anyway.
    enum class SignalState { watching, interrupted, ending };
    struct OutFile;
    std::filesystem::path dir_;
    std::istream* in_ = nullptr;
    std::ostream* out_ = nullptr;
    std::ostream* err_ = nullptr;
    int input_fd_ = -1;
    SignalState signals_ = SignalState::watching;
    std::map<int, std::unique_ptr<OutFile>> outs_;
    std::map<int, std::unique_ptr<InFile>> ins_;
    std::vector<FileId> inputs_;
    void open_file(OutFile& f);
    void write_out(OutFile& f);
    void check_terminal();
    void wait_for_input();
    void add_output(int ch, std::unique_ptr<OutFile> f);
    // The RunFault of an output file `name` that could not be written, naming its temporary
    // file as messages show it ("" when written under its own name) and the system's `why`.
    [[noreturn]] static void write_failed(const std::string& name,
                                          const std::string& shown_temporary,
                                          const std::string& why);
};

}  // namespace kova
