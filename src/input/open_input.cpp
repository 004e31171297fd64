// The opening of an input file by its reader, with the check of its text encoding.
#include "input/open_input.hpp"

#include "shared/fatal.hpp"
#include "shared/text.hpp"

namespace kova {

InFile& open_input(Io& io, int ch, const std::string& name, std::string_view routine,
                   const std::function<std::string()>& open_error) {
    if (!io.try_open_old(ch, name)) fatal_error(io, routine, open_error());
    InFile& f = io.in(ch);
    check_text_encoding(io, f, routine);
    return f;
}

}  // namespace kova
