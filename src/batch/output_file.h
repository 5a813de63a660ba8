#pragma once
// Files the batch mode writes, through the file layer's rules (exactly the name
// given; through a symbolic link; mode, owner and hard links kept; nothing else
// in the folder touched): the content grows in a temporary file beside the
// target and is renamed into place when complete, so a failed or interrupted run
// (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ) leaves no half file.
#include <string>
#include <vector>

#include "files/files.h"

namespace miran::batch {

struct atomic_output {
    std::string target;  // the name given
    files::file_stream stream;
};

// Opens the temporary file beside `path`; false with `error` set when it cannot.
bool atomic_open(const std::string& path, atomic_output& out, std::string& error);
bool atomic_write(atomic_output& out, const std::string& text);
// Puts the file in place; false (and nothing left behind) on any write failure.
bool atomic_commit(atomic_output& out, std::string& error);
// Removes the temporary file.
void atomic_discard(atomic_output& out);

// The text on standard output, flushed; false with `error` ("cannot write standard
// output: No space left on device") when it did not all get there.
bool write_standard_output(const std::string& text, std::string& error);
// Why standard output failed, said while errno still holds it.
std::string standard_output_fault();

// The whole text at once.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);
// Lines each ended with CR LF, as the screens write data files.
bool write_lines_atomically(const std::string& path, const std::vector<std::string>& lines, std::string& error);

}  // namespace miran::batch
