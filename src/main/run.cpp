// The main sequence: the road of a run, each stage once and in a fixed order. The ends of a
// run (fatal_error, the stops with their own message, refusals, signals, unguarded run-time
// errors) arrive here as one exception type, RunEnd: the listing is ended with the reason, the
// files the run was writing are dropped and its status is returned.
#include "main/run.hpp"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "databank/databank_file.hpp"
#include "databank/rescale.hpp"
#include "frames/frame_driver.hpp"
#include "input/cartesian_readers.hpp"
#include "input/instructions.hpp"
#include "input/labels.hpp"
#include "input/shelx_reader.hpp"
#include "input/xd_reader.hpp"
#include "main/messages.hpp"
#include "main/run_files.hpp"
#include "output/complete_ang.hpp"
#include "output/group_ang.hpp"
#include "output/kova_ang.hpp"
#include "output/mopro_files.hpp"
#include "output/output_section.hpp"
#include "output/plot_file.hpp"
#include "output/reduced_ang.hpp"
#include "output/run_summary.hpp"
#include "output/xd_master_file.hpp"
#include "output/xd_master_head.hpp"
#include "output/xh_bond_files.hpp"
#include "shared/cpu_time.hpp"
#include "shared/directory_lock.hpp"
#include "shared/errors.hpp"
#include "shared/fatal.hpp"
#include "shared/format.hpp"
#include "shared/records.hpp"
#include "shared/signals.hpp"
#include "shared/text.hpp"
#include "topology/molecules.hpp"
#include "topology/neighbours.hpp"
#include "topology/rings.hpp"

namespace kova {

namespace {

// The files the options make sure a run writes, besides the three made before kova.inp is
// read. group.ang and complete.ang depend on the structure and are checked when made.
std::vector<int> planned_outputs(const Options& o) {
    std::vector<int> v = {Files::plot, Files::kova_ang};
    if (o.search_rings) v.insert(v.end(), {Files::reduced_ang, Files::reduced_1_ang});
    if (o.extend_h)
        v.insert(v.end(), {Files::reset_bonds, Files::const_bonds, Files::mopro_residues});
    if (o.databank || o.extend_h || o.to_xd) v.push_back(Files::xd_parameters);
    if (o.extend_h && !o.to_xd) v.push_back(Files::fixedh);
    return v;
}

// How the run holds its working directory, when it is not by flock alone: a stale kova.lock
// removed, kova.lock standing in for flock, or no lock at all.
std::vector<std::string> lock_lines(const RunLock& lock) {
    std::vector<std::string> lines;
    if (lock.stale)
        lines.push_back(" Removed a stale kova.lock left by process " +
                        std::to_string(lock.stale->pid) + " on " + lock.stale->host +
                        ", which no longer runs");
    if (lock.flock != DirectoryLock::State::unsupported) return lines;
    const std::string no_flock = " No lock on the working directory (" + lock.no_flock_reason + ")";
    if (lock.lock_file)
        lines.push_back(no_flock + ": this run holds kova.lock in it instead, so that a second "
                                   "kova run started in it now stops");
    else
        lines.push_back(no_flock + ", and no kova.lock (" + lock.no_lock_file_reason +
                        "): a second kova run started in it now would mix its files with this "
                        "run's, and this run clears nothing an earlier run left");
    return lines;
}

std::string is_or_are(const std::vector<std::string>& names) {
    return names.size() == 1 ? " is" : " are";
}

// What became of the replacement a killed run had journalled, naming only files that exist.
std::vector<std::string> recovery_lines(const Leftovers& left) {
    std::vector<std::string> lines;
    if (left.recovery == Recovery::completed) {
        lines.push_back(" Completed the replacement of a killed kova run: its " +
                        joined(left.in_place) + is_or_are(left.in_place) + " in place");
        for (const KeptInput& k : left.kept_inputs)
            lines.push_back(" " + k.output + " was read by the killed kova run and is replaced "
                            "by its output: the file read is kept as " + k.kept_as);
    } else if (left.recovery == Recovery::undone) {
        std::string what;
        if (!left.back.empty())
            what = "the earlier " + joined(left.back) + is_or_are(left.back) + " back";
        if (!left.new_removed.empty())
            what += (what.empty() ? "" : "; ") + std::string("its new files are removed");
        if (what.empty()) what = "none of its files was in place";
        lines.push_back(" Undid the replacement of a killed kova run: " + what);
    }
    return lines;
}

// What the listing and the terminal say first, after the banner: how the run holds its
// working directory when flock does not, and what a killed run left behind.
void report_start(Io& io, const RunLock& lock, const Leftovers& left) {
    const int listing = Files::listing;
    for (const std::string& line : lock_lines(lock)) io.write_to({listing, terminal}, line);
    std::vector<std::string> lines = recovery_lines(left);
    if (!left.removed.empty())
        lines.push_back(" Removed what a killed kova run left: " + joined(left.removed));
    if (!left.restored.empty())
        lines.push_back(" Put back the earlier " + joined(left.restored) +
                        ", which the killed run had moved aside");
    if (!left.replaced.empty() && !left.pending.empty())
        lines.push_back(" That run was killed while it replaced its files: " +
                        joined(left.replaced) + is_or_are(left.replaced) + " its own, " +
                        joined(left.pending) + is_or_are(left.pending) + " an earlier run's");
    for (const std::string& line : lines) io.write_to({listing, terminal}, line);
}

// The files every run writes, created before anything is read: the listing first, so that it
// can tell of a file that cannot be created (its file is opened once the instructions are
// read) and of what the run found at its start, then the XD master file and the two MoPro
// files with their first lines.
void open_run_files(Io& io, RunFiles& files, const Leftovers& left) {
    files.create_listing();
    write_banner(io, Files::listing);
    report_start(io, files.lock(), left);
    files.create(Files::xd_master);
    files.create(Files::mopro_parameters);
    write_mopro_head(io);
    files.create(Files::mopro_constraints);
    write_mopro_constraints_start(io);
}

// The instruction file. It refuses a structure or databank file that is the listing, whose
// file is therefore opened only after it.
void read_the_instructions(Io& io, RunFiles& files, Records& r) {
    read_instructions(io, r.options, r.elements);
    // A protected earlier output stops the run before anything is computed or listed.
    for (int ch : planned_outputs(r.options)) files.check_replaceable(ch);
    files.open_listing();
}

// The number of scattering tables: the largest table of the atoms read, at least 1.
int scattering_table_count(const Structure& s) {
    int count = 1;
    for (int i = 1; i <= s.atom_count; ++i) count = std::max(count, s.scattering_table[i]);
    return count;
}

// A structure file whose reader stopped the run may be an output of an earlier run, which the
// user took for the file it replaced (the SHELX cycle run twice reads kova's own atom list):
// the listing and the terminal say where that file is kept.
void tell_replaced_inputs(Io& io, const Options& o) {
    std::vector<std::string> names = {trim(o.structure_file)};
    if (o.input_format == InputFormat::xd) names.insert(names.begin(), trim(o.xd_master_file));
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::string kept = newest_kept_input(io.dir(), name);
        if (!kept.empty())
            io.write_to({Files::listing, terminal},
                        " " + name + " was written by an earlier kova run; the file it "
                        "replaced is kept as " + kept);
    }
}

// The structure reader FORMAT chose, whose structure the records take; the per-atom records of
// the later stages get as many slots. For SHELX input the heads of xd_kova.mas and
// mopro_kova.par follow from what it read. XD and MoPro name atoms by label, so no two may
// share one.
void read_structure(Io& io, Records& r) {
    const Options& o = r.options;
    try {
        switch (o.input_format) {
            case InputFormat::shelx:
                r.structure = read_shelx(io, o.structure_file, o, r.elements);
                break;
            case InputFormat::xd:
                r.structure = read_xd(io, o.xd_master_file, o.structure_file, o, r.elements);
                break;
            case InputFormat::aim2tab: r.structure = read_aim2tab(io, o.structure_file, o); break;
            case InputFormat::platon:
                r.structure = read_platon(io, o.structure_file, o, r.elements);
                break;
            case InputFormat::none: break;
        }
    } catch (const RunStop&) {
        tell_replaced_inputs(io, o);
        throw;
    }
    r.ensure_atoms(r.structure.atom_count);
    if (o.input_format == InputFormat::shelx) {
        write_xd_master_head(io, r);
        write_mopro_cell_and_symmetry(io, r.structure.shelx_head);
    }
    check_unique_labels(io, r);
    r.structure.table_count = scattering_table_count(r.structure);
}

void open_plot_file(Io& io, RunFiles& files) {
    files.create(Files::plot);
    write_plot_title(io);
}

// The working list: for crystal input with NCELLS the atoms read and the images that complete
// their molecules (complete.ang when there are any), otherwise the atoms read.
void make_working_list(Io& io, RunFiles& files, Records& r) {
    if (r.options.crystal_input && r.options.ncells >= 0) {
        complete_molecules(io, r);
        if (has_complete_ang(r.structure, r.topology)) {
            files.create(Files::complete_ang);
            write_complete_ang(io, r.structure, r.topology);
            files.close(Files::complete_ang);
        }
    } else {
        r.topology.list_size = r.structure.atom_count;
    }
}

// RINGS: the reduced connectivity table, its pictures (before the ring search reorders the
// table) and the ring search, with the time they took.
void search_rings(Io& io, RunFiles& files, Records& r) {
    CpuClock clock;
    r.topology.reduced = reduce_connectivity(io, r);
    files.create(Files::reduced_ang);
    files.create(Files::reduced_1_ang);
    write_reduced_ang(io, r);
    files.close(Files::reduced_ang);
    files.close(Files::reduced_1_ang);
    find_rings(io, r);
    const CpuTimes t = clock.lap();
    const float user = static_cast<float>(t.user), sys = static_cast<float>(t.sys);
    const std::string line = " Timing for ring search u,s,t (s) :" + fx(1) + ff(user, 12, 1) +
                             fx(1) + ff(sys, 12, 1) + fx(1) + ff(user + sys, 12, 1);
    io.write_to({Files::listing, terminal}, "");
    io.write_to({Files::listing, terminal}, line);
}

// Extend_H: the restraint files, res_mopro.inp with its head lines.
void open_restraint_files(Io& io, RunFiles& files) {
    files.create(Files::reset_bonds);
    files.create(Files::const_bonds);
    files.create(Files::mopro_residues);
    write_mopro_restraints_head(io);
}

// The frame analysis, then what it gives each file, in the file's order: the tables of
// xd_kova.mas, kova.ang, the frame pictures of kova.spf, the SYMPLM lines of con_mopro.inp,
// the X-H bond records and group.ang. kova.ang is made and the head of an old master file
// copied first, so that a file that cannot be made, or an old master file too short for the
// copy, stops the run before any atom is framed.
void frame_analysis(Io& io, RunFiles& files, Records& r, Databank* databank) {
    files.create(Files::kova_ang);
    if (r.options.input_format == InputFormat::xd) copy_old_master_head(io, r);
    frame_all_atoms(io, r, databank);
    write_xd_master_tables(io, r);
    write_kova_ang(io, r);
    files.close(Files::kova_ang);
    write_plot_frames(io, r);
    write_mopro_symmetry_lines(io, r);
    if (r.options.extend_h) {
        write_xh_bond_files(io, r);
        write_mopro_distance_lines(io, r);
    }
    if (has_group_ang(r)) {
        files.create(Files::group_ang);
        write_group_ang(io, r);
        files.close(Files::group_ang);
    }
}

// Extend_H: the hydrogen ADP restraints and the end lines; the restraint files are complete.
void close_restraint_files(Io& io, RunFiles& files, const Records& r) {
    write_mopro_uratio_block(io, r);
    files.close(Files::reset_bonds);
    files.close(Files::const_bonds);
    write_mopro_restraints_end(io);
    files.close(Files::mopro_residues);
}

// The output section's start: xd_kova.inp, the heading, and unless TOXD fixedH.ins
// (Extend_H) and the databank statistics (DATABANK).
void start_output_section(Io& io, RunFiles& files, const Records& r) {
    files.create(Files::xd_parameters);
    write_output_section_heading(io);
    if (r.options.to_xd) return;
    if (writes_fixedh(r.options)) files.create(Files::fixedh);
    if (r.options.databank) write_databank_statistics(io, r);
}

// The files the output section completes.
void close_output_section(RunFiles& files, const Records& r) {
    files.close(Files::mopro_constraints);
    files.close(Files::xd_parameters);
    if (writes_fixedh(r.options)) files.close(Files::fixedh);
}

// DATABANK (not in a TOXD run): the valence populations are brought to the fragment charges
// after the databank statistics and before the first parameter record.
bool rescales_populations(const Options& o) {
    return o.databank && !o.to_xd;
}

// The writers of the output section read a slot of every atom, dummy and kappa set counted.
void make_output_slots(Records& r) {
    r.ensure_atoms(r.structure.atom_count);
    r.ensure_dummies(r.frames.dummy_count);
    r.ensure_kappa_sets(r.frames.kappa_count);
}

// The inputs that the run's outputs replace, each kept beside its output under a name the
// listing and the terminal give.
void report_kept_inputs(Io& io, const std::vector<JournalEntry>& plan) {
    for (const KeptInput& k : kept_inputs(io.dir(), plan))
        io.write_to({Files::listing, terminal},
                    " " + k.output + " was read by this run and is replaced by its output: the "
                    "file read is kept as " + k.kept_as);
}

// The plot-file trailer, the summary of the files written and the run time. The run has then
// finished, and its files replace those of earlier runs.
void finish_run(Io& io, RunFiles& files, const Records& r, CpuClock& run_clock) {
    write_plot_trailer(io, r);
    files.close(Files::plot);
    write_run_summary(io, r);
    const std::vector<JournalEntry> plan = files.plan_replacement();
    report_kept_inputs(io, plan);
    write_run_time(io, run_clock.lap());
    files.replace_outputs(plan);  // closes every output file but the listing
    files.close_listing();
}

void road(Io& io, RunFiles& files, Records& r) {
    CpuClock run_clock;  // the run-time line covers the whole run
    write_banner(io, terminal);
    const Leftovers leftovers = files.clear_leftovers();
    open_run_files(io, files, leftovers);
    read_the_instructions(io, files, r);
    read_structure(io, r);
    open_plot_file(io, files);
    std::optional<Databank> databank;
    if (r.options.databank) databank = open_databank(io, r);
    make_working_list(io, files, r);
    if (r.options.search_rings) search_rings(io, files, r);
    if (r.options.extend_h) open_restraint_files(io, files);
    find_all_neighbours(io, r);
    frame_analysis(io, files, r, databank ? &*databank : nullptr);
    if (r.options.extend_h) close_restraint_files(io, files, r);
    if (has_output_section(r)) {
        start_output_section(io, files, r);
        if (rescales_populations(r.options)) rescale_valence_populations(io, r);
        make_output_slots(r);
        write_output_section(io, r);
        close_output_section(files, r);
    }
    finish_run(io, files, r, run_clock);
}

// The banner, and for a first argument beginning with "-h" the sample instruction file; no
// file is read or made.
void banner_only(Io& io, const std::vector<std::string>& args) {
    write_banner(io, terminal);
    const std::string first = args[0].substr(0, 20);
    if (first.size() >= 2 && first[0] == '-' && first[1] == 'h')
        write_sample_instructions(io, terminal);
}

// The lines of a run that another run's lock refuses: on the terminal only, as nothing of
// the directory may be touched.
[[noreturn]] void refuse_second_run(Io& io, const std::filesystem::path& dir) {
    fatal_error(io, "Kova",
                "Another kova run is working in " + dir.string() +
                    ": this run stops and touches no file; start it again when that run has "
                    "ended");
}

// The same for a kova.lock the run may not remove. One it cannot read or that names no run
// is taken for another run's, as the run cannot tell; the user is told to remove it.
[[noreturn]] void refuse_lock_file(Io& io, const std::filesystem::path& dir,
                                   const FoundLockFile& found) {
    using S = FoundLockFile::State;
    const std::string owner = "process " + std::to_string(found.owner.pid) + " on " +
                              found.owner.host;
    const std::string stops = ": this run stops and touches no file";
    const std::string may_work = ", as another kova run may be working there; remove kova.lock "
                                 "if no run is working";
    std::string message;
    switch (found.state) {
        case S::unreadable:
            message = "kova.lock in " + dir.string() + " cannot be read (" + found.detail + ")" +
                      stops + may_work;
            break;
        case S::malformed:
            message = "kova.lock in " + dir.string() + " names no kova run (\"" +
                      found.detail + "\")" + stops + may_work;
            break;
        case S::stale_kept:
            message = "A stale kova.lock in " + dir.string() + ", left by " + owner +
                      ", cannot be removed (" + found.detail + ")" + stops +
                      "; remove kova.lock, as that run no longer runs";
            break;
        default:
            message = "Another kova run is working in " + dir.string() + " (kova.lock: " + owner +
                      ")" + stops +
                      "; start it again when that run has ended, or remove kova.lock if no "
                      "run is working";
    }
    fatal_error(io, "Kova", message);
}

// The lines of a run that ended early, in the order they are written: a refusal's error lines
// (an earlier listing staying as it was while the run has not yet opened its own), the lines
// that end the listing, then a fault's line on standard error and the listing.
void report_end(Io& io, RunFiles& files, const RunEnd& end) {
    if (end.keeps_earlier_listing) files.discard_listing();
    if (!end.refusal.empty()) write_error_lines(io, end.refusal_routine, end.refusal);
    if (io.is_open_out(Files::listing))
        for (const std::string& line : end.listing_lines) io.write(Files::listing, line);
    if (!end.fault_line.empty()) {
        io.stderr_stream() << end.fault_line << '\n';
        if (io.is_open_out(Files::listing)) io.write(Files::listing, end.fault_line);
    }
}

}  // namespace

int run(const std::filesystem::path& dir, const std::vector<std::string>& args, std::istream& in,
        std::ostream& out, std::ostream& errs, const std::optional<InjectedFailure>& failure) {
    const SignalCatcher signals;
    Io io;
    io.bind(dir, &in, &out, &errs, &in == &std::cin ? 0 : -1);
    RunFiles files(io, failure);  // holds the lock until every file is closed
    auto r = std::make_unique<Records>();
    std::optional<RunEnd> ended;
    try {
        if (!args.empty()) {
            banner_only(io, args);
        } else {
            const RunLock& lock = files.take_lock();
            if (lock.flock == DirectoryLock::State::taken) refuse_second_run(io, dir);
            if (lock.other) refuse_lock_file(io, dir, *lock.other);
            road(io, files, *r);
        }
    } catch (const RunEnd& end) {
        io.stop_signal_checks();
        ended = end;
    }
    int status = ended ? ended->status : 0;
    // The listing or the terminal could not be written: a fault, reported once (not when the
    // run's end was a fault already), at the end of the listing too while it is open.
    bool fault_told = ended && !ended->fault_line.empty();
    auto failed = [&](const RunFault& f, bool to_listing) {
        io.stop_signal_checks();
        if (!fault_told) {
            errs << f.fault_line << '\n';
            if (to_listing && io.is_open_out(Files::listing)) io.write(Files::listing, f.fault_line);
        }
        fault_told = true;
        status = std::max(status, 2);
    };
    try {
        if (ended) report_end(io, files, *ended);
        // After a stop too, the terminal is checked before the listing is closed.
        files.flush_terminal();
    } catch (const RunFault& f) {
        failed(f, true);
    }
    // A run that did not finish leaves the files of earlier runs as they were: close_all drops
    // what it was writing.
    try {
        files.close_all();
    } catch (const RunFault& f) {
        failed(f, false);
    }
    out.flush();
    return status;
}

}  // namespace kova
