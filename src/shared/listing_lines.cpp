// Lines after an empty line; the order of the writes is kept as each caller's listing and
// terminal have always received them.
#include "shared/listing_lines.hpp"

namespace kova {

void list_after_empty_line(Io& io, std::string_view text) {
    io.write(Files::listing, "");
    io.write(Files::listing, text);
}

void show_and_list_after_empty_lines(Io& io, std::string_view text) {
    io.write(terminal, "");
    io.write(terminal, text);
    list_after_empty_line(io, text);
}

void write_after_empty_line(Io& io, std::initializer_list<int> channels, std::string_view text) {
    io.write_to(channels, "");
    io.write_to(channels, text);
}

}  // namespace kova
