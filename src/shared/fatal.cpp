// The error lines of a stop, and the checks that refuse the listing as an input.
#include "shared/fatal.hpp"

#include <string>

#include "shared/errors.hpp"
#include "shared/format.hpp"

namespace kova {

void write_error_lines(Io& io, std::string_view routine, std::string_view message) {
    std::string line = " ERROR *** " + std::string(routine) + " *** " + trim(message);
    for (int ch : {Files::listing, terminal}) {
        if (ch != terminal && !io.is_open_out(ch)) continue;
        io.write(ch, "");
        io.write(ch, line);
        io.write(ch, "");
    }
}

void fatal_error(Io& io, std::string_view routine, std::string_view message) {
    write_error_lines(io, routine, message);
    throw RunStop{};  // the run's end closes the listing
}


std::string why_structure_not_opened(const Io& io, const std::string& name,
                                     std::string_view word_after) {
    if (trim(name).empty()) return ": kova.inp names no structure file (give it on the INPUT line)";
    return ": " + io.why_unreadable(trim(name)) + word_after_the_name(word_after, "INPUT");
}

std::string word_after_the_name(std::string_view word_after, std::string_view keyword) {
    if (word_after.empty()) return "";
    return "; file names hold no blank, so \"" + std::string(word_after) + "\" on the " +
           std::string(keyword) + " line is no part of a name";
}

bool names_the_listing(const Io& io, const std::string& name) {
    const std::string listing_name = io.name_of(Files::listing);
    return !listing_name.empty() && !trim(name).empty() && io.same_file(trim(name), listing_name);
}

void refuse_the_listing_as_input(Io& io, const std::string& name,
                                 std::string_view what) {
    if (!names_the_listing(io, name)) return;
    throw RunRefused("ReadInp", std::string(what) + " " + trim(name) +
                                    " is the listing this run writes: rename the file or give "
                                    "another name");
}

}  // namespace kova
