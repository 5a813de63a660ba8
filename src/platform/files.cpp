// Case-insensitive names, the data directory, atomic writes, directory listing.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace {
// Maps names to real paths without regard to letter case, and reads, writes and lists files on top
// of that. Lookups go through find_in, which settles the folder with resolve_dir and then the last
// part, preferring the exact spelling. Writes settle only the folder and create the file as
// spelled. Only file_find_data goes on to further folders; the other readers look just where the
// name points. The three settings kept here hold until the functions at the end change them.
std::set<std::string> failing_writes;
bool skip_data_dir = false;

std::string& data_dir_for_tests() {
    static std::string dir;
    return dir;
}

// Only ASCII letters are folded, whatever the locale, so names that differ in the case of an
// accented letter stay different.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "a/B.TXT" gives "a" and "B.TXT", "x" gives "." and "x", "/x" gives "/" and "x". "a/" leaves base
// empty, which find_in and file_write_all refuse.
void split_path(const std::string& name, std::string& dir, std::string& base) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = name;
    } else {
        dir = slash == 0 ? "/" : name.substr(0, slash);
        base = name.substr(slash + 1);
    }
}

// Dropping "." keeps a plain name plain, so file_find returns "X.TXT" and not "./X.TXT".
std::string join(const std::string& dir, const std::string& base) {
    if (dir == ".") return base;
    if (!dir.empty() && dir.back() == '/') return dir + base;
    return dir + "/" + base;
}

bool is_regular(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// Every entry of `dir` whose name equals `base` but for letter case.
std::vector<std::string> case_variants(const std::string& dir, const std::string& base) {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    std::string want = upper(base);
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (upper(n) == want) found.push_back(n);
    }
    closedir(d);
    // readdir has no fixed order; sorting makes the choice among several spellings repeatable,
    // with capitals first.
    std::sort(found.begin(), found.end());
    return found;
}

bool is_directory(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// The folder part of a name is matched without regard to case as well.
std::string resolve_dir(const std::string& dir) {
    if (dir.empty() || is_directory(dir)) return dir;
    std::string parent, last;
    split_path(dir, parent, last);
    // split_path returns "/" and "." as their own parents, so this test ends the recursion.
    if (parent == dir) return dir;
    // Parents are settled first: for "data/sub" the real spelling of "data" is found, then "sub"
    // is sought inside it. A folder that can't be matched comes back as given.
    std::string p = resolve_dir(parent);
    if (!is_directory(p)) return dir;
    for (const std::string& n : case_variants(p, last))
        if (is_directory(join(p, n))) return join(p, n);
    return dir;
}

std::optional<std::string> find_in(const std::string& given_dir, const std::string& base) {
    if (base.empty()) return std::nullopt;
    std::string dir = resolve_dir(given_dir);
    std::string exact = join(dir, base);
    if (is_regular(exact)) return exact;
    // A folder may bear the wanted name in another case, so each variant must also be a regular
    // file.
    for (const std::string& n : case_variants(dir, base)) {
        std::string p = join(dir, n);
        if (is_regular(p)) return p;
    }
    return std::nullopt;
}

std::string executable_dir() {
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}
}  // namespace

std::optional<std::string> file_find(const std::string& name) {
    std::string dir, base;
    split_path(name, dir, base);
    return find_in(dir, base);
}

std::optional<std::string> file_find_data(const std::string& name) {
    if (auto p = file_find(name)) return p;
    // A name with a folder in it is never sought elsewhere, and the skip flag also rules out the
    // folder set for tests.
    if (skip_data_dir || name.find('/') != std::string::npos) return std::nullopt;
    if (!data_dir_for_tests().empty())
        if (auto p = find_in(data_dir_for_tests(), name)) return p;
    // Beside the executable in the build tree; the installed tree's data folder
    // relative to its bin folder (MIRAN_DATA_FROM_BIN, from the install layout).
    std::string exe = executable_dir();
    if (!exe.empty()) {
        if (auto p = find_in(exe + "/data", name)) return p;
#ifdef MIRAN_DATA_FROM_BIN
        if (auto p = find_in(exe + "/" MIRAN_DATA_FROM_BIN, name)) return p;
#endif
    }
    return std::nullopt;
}

bool file_exists(const std::string& name) { return file_find(name).has_value(); }

std::optional<std::string> file_read_all(const std::string& name) {
    auto path = file_find(name);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit on ss, not on in, so it yields an empty string and not
    // nullopt.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::optional<std::vector<std::string>> file_read_lines(const std::string& name) {
    auto bytes = file_read_all(name);
    if (!bytes) return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines are kept, but the final line end adds no
    // extra one.
    while (start < bytes->size()) {
        size_t nl = bytes->find('\n', start);
        size_t stop = nl == std::string::npos ? bytes->size() : nl;
        std::string line = bytes->substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

bool file_write_all(const std::string& name, const std::string& bytes) {
    std::string dir, base;
    split_path(name, dir, base);
    dir = resolve_dir(dir);
    if (base.empty() || failing_writes.count(upper(base))) return false;
    // The temporary file shares the target's folder because rename can't cross file systems.
    std::string tmp = join(dir, "." + base + ".XXXXXX");
    // mkstemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only; this opens reading to everyone.
    fchmod(fd, 0644);
    // close can report a late write error, so it's checked before the rename, while the old file
    // is still untouched.
    if (close(fd) != 0) ok = false;
    std::string tmp_path(tmpl.data());
    std::string target = join(dir, base);
    if (ok && std::rename(tmp_path.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp_path.c_str());
        return false;
    }
    // The same name in another case is the same file to this program.
    for (const std::string& n : case_variants(dir, base))
        if (n != base && is_regular(join(dir, n))) std::remove(join(dir, n).c_str());
    return true;
}

bool file_write_lines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r\n";
    return file_write_all(name, bytes);
}

std::vector<dir_entry> directory_list(const std::string& dir) {
    std::vector<dir_entry> entries;
    DIR* d = opendir(dir.c_str());
    if (!d) return entries;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        struct stat sb {};
        // stat needs the joined path, since the entry name alone would be looked up in the current
        // directory.
        bool is_dir = stat(join(dir, n).c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
        entries.push_back({n, is_dir});
    }
    closedir(d);
    // Exact spelling breaks ties, so names equal but for case still have a fixed order.
    std::sort(entries.begin(), entries.end(), [](const dir_entry& a, const dir_entry& b) {
        return upper(a.name) < upper(b.name) || (upper(a.name) == upper(b.name) && a.name < b.name);
    });
    return entries;
}

uint64_t directory_free_bytes(const std::string& dir) {
    struct statvfs sv {};
    if (statvfs(dir.c_str(), &sv) != 0) return 0;
    // Widening before the multiplication keeps large disks from overflowing where the fields are
    // narrower. A failed query also reports 0.
    return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
}

void files_fail_writes_for(const std::string& name) {
    std::string dir, base;
    split_path(name, dir, base);
    // Only the last part is kept, so the failure applies to that name in every folder.
    failing_writes.insert(upper(base));
}

void files_clear_failures() { failing_writes.clear(); }

void files_skip_data_dir(bool skip) { skip_data_dir = skip; }

void files_set_data_dir(const std::string& dir) { data_dir_for_tests() = dir; }
