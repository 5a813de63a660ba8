#pragma once
// File access for the whole program goes through here, so that names are
// matched without regard to case, data files are found beside the program,
// and every write lands atomically (temporary file in the same folder, renamed).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The actual path of `name` in the current directory, matched without regard to
// letter case; nullopt when there is none.
std::optional<std::string> file_find(const std::string& name);
// Like file_find, then the program's data directory.
std::optional<std::string> file_find_data(const std::string& name);
bool file_exists(const std::string& name);

// Whole file as bytes; nullopt when missing or unreadable.
std::optional<std::string> file_read_all(const std::string& name);
// Lines without their CR LF / LF ends.
std::optional<std::vector<std::string>> file_read_lines(const std::string& name);
// Writes atomically; an existing file of the same name in another case is replaced.
bool file_write_all(const std::string& name, const std::string& bytes);
// Each line followed by CR LF.
bool file_write_lines(const std::string& name, const std::vector<std::string>& lines);

struct dir_entry {
    std::string name;
    bool is_dir = false;
};
std::vector<dir_entry> directory_list(const std::string& dir = ".");
uint64_t directory_free_bytes(const std::string& dir = ".");

// Test seam: when set, writes to names matching (case-insensitively) fail.
void files_fail_writes_for(const std::string& name);
void files_clear_failures();
// Test seam: when set, data files are looked up in the current directory only.
void files_skip_data_dir(bool skip);
// Test seam: a data folder searched after the current one, before those beside
// the executable (test programs use the source tree's data/).
void files_set_data_dir(const std::string& dir);
