#pragma once
// Files the batch mode writes: into a temporary file in the same folder, renamed
// into place when complete, so a failed or interrupted run (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE) leaves no half file.
// A name that already exists in another letter case is replaced under that name,
// as the screens replace files.
#include <cstdio>
#include <string>
#include <vector>

struct atomic_output {
    std::string target;  // the path the file gets when committed
    std::string temp;
    std::FILE* file = nullptr;
};

// Opens the temporary file beside `path`; false with `error` set when it cannot.
bool atomic_open(const std::string& path, atomic_output& out, std::string& error);
// Closes and renames into place; false (and nothing left behind) on any write failure.
bool atomic_commit(atomic_output& out, std::string& error);
// Closes and removes the temporary file.
void atomic_discard(atomic_output& out);

// The whole text at once.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);
// Lines each ended with CR LF, as the screens write data files.
bool write_lines_atomically(const std::string& path, const std::vector<std::string>& lines, std::string& error);
