// The options of kova.inp as the listing shows them, in the order of their lines there: input,
// completion and disorder, tolerances, keys, the later stages, then the covalent radii. A
// TOXD run lists its input only, and says that the rest is ignored.
#include "input/options_listing.hpp"

#include <string>

#include "shared/format.hpp"
#include "shared/text.hpp"

namespace kova {

namespace {

void rule(Io& io) {
    io.write(Files::listing, "");
    io.write(Files::listing, " " + std::string(71, '-'));
}

// SP,Iw: the sign always shown; a value too wide for the field fills it with "*".
std::string fi_signed(long long v, int w) {
    std::string s = (v < 0 ? "-" : "+") + std::to_string(v < 0 ? -v : v);
    return static_cast<int>(s.size()) > w ? std::string(static_cast<std::size_t>(w), '*')
                                          : fa(s, w);
}

const char* format_name(InputFormat format) {
    switch (format) {
        case InputFormat::shelx: return "SHELX";
        case InputFormat::xd: return "XD";
        case InputFormat::aim2tab: return "AIM2TAB";
        case InputFormat::platon: return "PLATON";
        case InputFormat::none: break;
    }
    return "";
}

// Verbosity, format and files, and the renaming.
void list_input(Io& io, const Options& options) {
    io.write(Files::listing, " Verbosity level = " + fi(options.verbosity, 2));
    std::string files = trim(options.structure_file);
    if (options.input_format == InputFormat::xd)
        files = trim(options.xd_master_file) + " " + trim(options.structure_file);
    io.write(Files::listing, std::string(" Input file format = ") +
                                 format_name(options.input_format) + "    file(s) = " + files);
    if (options.rename_atoms) {
        const bool all = options.rename_mode == RenameMode::all_atoms;
        io.write(Files::listing,
                 std::string(" Change SHELX atom names ( irs=") + (all ? "0" : "1") + " : " +
                     (all ? "straightforward counting" : "counting atoms types") + " ) ");
    }
}

// The bond and planarity tolerances.
void list_tolerances(Io& io, const Tolerances& tolerances) {
    io.write(Files::listing, " Threshold / Tolerance parameters : ");
    io.write(Files::listing, "   bond criterion (tol1) : d(i-j) < covR(i) + covR(j) + " +
                                 ff(tolerances.bond, 6, 3) + " Angstroms");
    io.write(Files::listing, "   ring  planarity criterion (tol2) : sigpln < " +
                                 ff(tolerances.ring, 7, 3) + " Angstroms");
    io.write(Files::listing, "   group planarity criterion (tol3) : sigpln < " +
                                 ff(tolerances.group, 7, 3) + " Angstroms");
}

void list_completion_and_disorder(Io& io, const Options& options) {
    if (options.ncells == -1) {
        io.write(Files::listing, " Do not search for complete fragments");
    } else {
        const long long n = options.ncells;
        io.write(Files::listing, " Search for complete fragments within " + fi(-n, 3) + " ... " +
                                     fi_signed(n, 3) + " unit cells");
    }
    list_tolerances(io, options.tolerances);
    io.write(Files::listing, " Treatment of disorder :");
    io.write(Files::listing, options.disorder_extend_h ? "   apply Extend_H option"
                                                       : "   do NOT apply Extend_H option");
    io.write(Files::listing, options.disorder_databank ? "   apply DB" : "   do NOT apply DB");
    if (options.databank && options.disorder_databank && !options.disorder_extend_h) {
        io.write(Files::listing, "   WARNING!!! Applying DB to disordered H-atoms");
        io.write(Files::listing, std::string(14, ' ') + "w/o extending distances is CRAZY !!!");
    }
}

void list_keys(Io& io, const Keys& k) {
    io.write(Files::listing, " Instructions for KEY table generation:");
    io.write(Files::listing, "   XYZUIJ=." + logical_text(k.xyz) + ". all=." +
                                 logical_text(k.xyz_all) + ". ordered=." +
                                 logical_text(k.xyz_ordered) + ".");
    io.write(Files::listing, "     MULT=." + logical_text(k.multipoles) + ". all=." +
                                 logical_text(k.multipoles_all) + ". ordered=." +
                                 logical_text(k.multipoles_ordered) + ". kappas=." +
                                 logical_text(k.kappa) + ".");
}

// The databank, chemical equivalence, rings and Extend_H.
void list_stages(Io& io, const Options& options) {
    auto w = [&](const std::string& s) { io.write(Files::listing, s); };
    if (options.databank) {
        w(" Read pseudoatom parameters from databank file :");
        w("   " + trim(options.databank_file));
    }
    if (options.simple) w(" Use simple model for determination of chemical equivalency");
    w(std::string(" ") + (options.chem_constraints_h ? "U" : "Do NOT u") +
      "se chemical/kappa constraints for H-atoms");
    w(std::string(" ") + (options.chem_constraints_other ? "U" : "Do NOT u") +
      "se chemical/kappa constraints for non-H atoms");
    if (options.search_rings)
        w(" Find rings with " + fi(options.rings.min_size, 3) + " - " +
          fi(options.rings.max_size, 3) + " atoms");
    w(" Treatment of atoms that belong to 1 planar ring :");
    w(options.rings.special ? "   always m-symmetry : X - towards center, Y - neighbor in the ring"
                            : "   as other atoms (only mark with iring=1)");
    if (options.extend_h) {
        w(" Extend H-atoms to standard/neutron distances and create files : ");
        w("   'reset.bond' with RESET BOND instructions");
        w("   'const.bond' with CONSTRAINTS instructions");
    }
    if (options.databank) {
        w(std::string(" Scale total population using ") + pv_scaling_name(options.pv_scaling) +
          " method");
    }
}

// The covalent radii of Z 1..54, seven a line, between rules.
void list_covalent_radii(Io& io, const Elements& elements) {
    rule(io);
    io.write(Files::listing, "");
    io.write(Files::listing, " Atomic covalent radii (Angstroms) : ");
    io.write(Files::listing, "");
    std::string row;
    for (int z = 1; z <= 54; ++z) {
        row += "   " + elements.symbol[z] + ff(elements.covalent_radius[z], 5, 2);
        if (z % 7 == 0 || z == 54) {
            io.write(Files::listing, row);
            row.clear();
        }
    }
    rule(io);
}

}  // namespace

void list_options_head(Io& io) {
    rule(io);
    io.write(Files::listing, "");
    io.write(Files::listing, " KOVA options : ");
    io.write(Files::listing, "");
}

void list_options(Io& io, const Options& options, const Elements& elements) {
    list_input(io, options);
    if (options.to_xd) {
        io.write(Files::listing, "");
        io.write(Files::listing, " SIMPLE CONVERSION OF SHELX FILE TO XD FILES WAS REQUESTED");
        io.write(Files::listing, " ALL OTHER OPTIONS WILL BE IGNORED !!!!!!");
        rule(io);
        return;
    }
    list_completion_and_disorder(io, options);
    list_keys(io, options.keys);
    list_stages(io, options);
    list_covalent_radii(io, elements);
}

}  // namespace kova
