#pragma once
// File access for the whole program goes through here, so that names are
// matched without regard to case, data files are found beside the program,
// no file is read past what its reader can use, and every write lands
// atomically (temporary file beside the file, renamed) without touching any
// other file of the folder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace miran::files {

// How a name meets the files of its folder. An exact-case file wins; else the
// one file that differs only in case; several such files and no exact one
// match none, and the caller says so.
enum class name_match { none, one, several };
struct file_lookup {
    name_match match = name_match::none;
    std::string path;  // one: the file; otherwise the name as given (its folder matched)
};
file_lookup file_lookup_name(const std::string& name);

// The path of `name` when it matches one regular file; nullopt otherwise.
std::optional<std::string> file_find(const std::string& name);
// Like file_find, then the program's data directory.
std::optional<std::string> file_find_data(const std::string& name);
bool file_exists(const std::string& name);
// True when the name matches no file but a folder (exact case, or its one
// case variant).
bool file_is_directory(const std::string& name);

// What a reader takes in at most. Readers that need a whole file refuse one
// larger than their cap from its size, before reading any of it.
constexpr size_t file_default_cap = 4u << 20;
// Files read as lines are settings and lists of a few hundred lines at most.
constexpr size_t file_lines_cap = 256u << 10;

// not_regular: the name is a folder, a FIFO, a device or a socket, which no reader
// opens (a FIFO would block, a device never ends).
enum class read_fault { none, missing, several, unreadable, too_large, not_regular };
struct file_read_result {
    read_fault fault = read_fault::missing;
    std::string path;   // the file read (none, too_large)
    std::string bytes;  // none: the content, at most the cap
    bool cut = false;   // read in part: the file goes on past `bytes`
    int error = 0;      // unreadable: the errno (a loop of symbolic links, no permission)
    std::string kind;   // not_regular: "a folder", "a FIFO", "a device", "a socket"
};
// The whole file, or too_large when it holds more than max_bytes. With
// `in_part`, a longer file gives its first max_bytes instead, cut back to the
// last line end so that no line or number is read half.
file_read_result file_read(const std::string& name, size_t max_bytes, bool in_part = false);

// Whole file as bytes; nullopt when missing, unreadable or over the cap.
std::optional<std::string> file_read_all(const std::string& name, size_t max_bytes = file_default_cap);
// The first max_bytes of the file at most, ending at a line end when cut.
std::optional<std::string> file_read_head(const std::string& name, size_t max_bytes);
// Lines without their CR LF / LF ends (at most max_lines of them).
std::vector<std::string> file_split_lines(const std::string& bytes, size_t max_lines = SIZE_MAX);
std::optional<std::vector<std::string>> file_read_lines(const std::string& name, size_t max_bytes = file_lines_cap);

// Writes exactly the file named (its folder matched without regard to case):
// through a symbolic link to its target, keeping the mode and, where the user
// may, the owner of the file replaced; a file with other hard links is
// rewritten in place once the new content is safe in a temporary file. No
// other file of the folder is removed or replaced. False, with the old file
// as it was, when it cannot be written.
bool file_write_all(const std::string& name, const std::string& bytes);
// Each line followed by CR LF.
bool file_write_lines(const std::string& name, const std::vector<std::string>& lines);

// A file written in pieces (a long batch output) under the same rules: the
// content grows in the temporary file beside the target, and only a commit puts
// it in place. `temp` is there for a signal handler that must remove it.
struct file_stream {
    std::string target;  // where the file lands (a symbolic link followed)
    std::string temp;    // the temporary file beside the target
    int fd = -1;
    bool ok = true;  // every write so far succeeded
    int64_t written = 0;
    bool exists = false;  // the target's mode, owner and links as they were
    unsigned old_mode = 0, old_uid = 0, old_gid = 0;
    uint64_t old_links = 0;
    int64_t old_size = 0;
};
bool file_stream_open(const std::string& name, file_stream& s);
bool file_stream_write(file_stream& s, const std::string& bytes);
// False, with the old file as it was and no temporary file left, when any part failed.
bool file_stream_commit(file_stream& s);
void file_stream_discard(file_stream& s);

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

}  // namespace miran::files
