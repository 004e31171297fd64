// A new output file under a temporary name beside the file it replaces: a name made new by
// the system and created exclusively, never an existing file or a link planted at it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace kova {

struct TemporaryFile {
    std::filesystem::path path;
    std::string suffix;       // what makes the name new to the run (".Ab12Cd")
    std::FILE* fp = nullptr;  // open for writing
};

// Creates the temporary file of the output `name`, whose file is `target`, with the mode of
// the earlier file there (a regular one), else `new_file_mode`. A failure is a RunFault that
// names the output and its temporary as the user finds them (`dir` is the working directory).
TemporaryFile create_temporary(const std::filesystem::path& dir, const std::string& name,
                               const std::filesystem::path& target, unsigned new_file_mode);

// The mode of a new file: 0666 less the process's umask.
unsigned new_file_mode();

}  // namespace kova
