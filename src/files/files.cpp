// Case-insensitive names, the data directory, capped reads, atomic writes
// that keep links and permissions, directory listing.
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

namespace miran::files {

namespace {
// Names become paths here by matching letter case loosely, and reads and writes go through those
// paths. A lookup splits the name, resolves its folder part by part, then seeks the last part
// among the folder's entries; file_find_data goes on to the data folders. Writes resolve the
// folder the same way but take the last part as spelled, follow symbolic links and fill a
// temporary file beside the target. A stream goes through open, writes, then one commit or
// discard, and file_write_all is that sequence in a single call. The state set by the test
// functions is process-wide and steers data lookups and refused writes.
std::set<std::string> failing_writes;
bool skip_data_dir = false;

// The string is built on first use and handed out by reference, so files_set_data_dir assigns
// through it and file_find_data reads the same object.
std::string& data_dir_for_tests() {
    static std::string dir;
    return dir;
}

// Only ASCII letters fold, whatever the locale; the bytes of an accented UTF-8 letter pass
// unchanged, so its two cases stay different names.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct path_parts {
    std::string dir, base;
};

// "a.txt" gives "." and "a.txt", "/etc" gives "/" and "etc", and "a/b/" gives "a/b" and an empty
// base, which the callers test for.
path_parts split_path(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {std::string("."), name};
    return {slash == 0 ? std::string("/") : name.substr(0, slash), name.substr(slash + 1)};
}

// Dropping "." makes a bare name come back bare after split_path, and the check for a final slash
// keeps "/" and "etc" from becoming "//etc".
std::string join(const std::string& dir, const std::string& base) {
    if (dir == ".") return base;
    if (!dir.empty() && dir.back() == '/') return dir + base;
    return dir + "/" + base;
}

// stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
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
    std::sort(found.begin(), found.end());
    return found;
}

bool is_directory(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// Among the entries of `dir` that equal `base` but for case and pass `keep`:
// the exact one, else the only one; several and no exact one give none.
template <class Keep>
file_lookup match_in(const std::string& dir, const std::string& base, Keep keep) {
    file_lookup r;
    r.path = join(dir, base);
    // The exact spelling is tested by itself first, so the usual case needs no scan of the folder
    // and works even where the folder may not be listed.
    if (keep(r.path)) {
        r.match = name_match::one;
        return r;
    }
    std::vector<std::string> kept;
    // The exact name has already failed `keep`. Variants that fail it do not count as rivals:
    // beside a folder "DATA" and a file "Data", a search for the regular file "data" still finds
    // one.
    for (const std::string& n : case_variants(dir, base))
        if (n != base && keep(join(dir, n))) kept.push_back(n);
    if (kept.size() == 1) {
        r.match = name_match::one;
        r.path = join(dir, kept[0]);
    } else if (kept.size() > 1) {
        r.match = name_match::several;
    }
    return r;
}

// The folder part of a name is matched without regard to case as well.
std::string resolve_dir(const std::string& dir) {
    // Works from the outermost folder inwards. With "out/logs" on disk, "Out/Logs" first resolves
    // "Out" to "out", then matches "Logs" inside it. If a part has no single match, the whole name
    // comes back as given, and the later lookup or open fails on it.
    if (dir.empty() || is_directory(dir)) return dir;
    auto [parent, last] = split_path(dir);
    // Ends the recursion: "/" and "." are their own parents.
    if (parent == dir) return dir;
    std::string p = resolve_dir(parent);
    if (!is_directory(p)) return dir;
    file_lookup found = match_in(p, last, is_directory);
    return found.match == name_match::one ? found.path : dir;
}

file_lookup lookup_in(const std::string& given_dir, const std::string& base) {
    // A name ending in a slash names no file; the result is none with an empty path.
    if (base.empty()) return {};
    return match_in(resolve_dir(given_dir), base, is_regular);
}

// What a name that is no regular file is, for a refusal to say.
std::string kind_of(const struct stat& sb) {
    if (S_ISDIR(sb.st_mode)) return "a folder";
    if (S_ISFIFO(sb.st_mode)) return "a FIFO";
    if (S_ISCHR(sb.st_mode) || S_ISBLK(sb.st_mode)) return "a device";
    if (S_ISSOCK(sb.st_mode)) return "a socket";
    return "no regular file";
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

// Where a write to `path` lands: the end of its chain of symbolic links
// (which need not exist yet); nullopt for a loop.
std::optional<std::string> follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat sb {};
        // A path that does not exist ends the walk as well, so a new file or the missing target of
        // a link can be created there.
        if (lstat(path.c_str(), &sb) != 0 || !S_ISLNK(sb.st_mode)) return path;
        // Some file systems, such as /proc, report a link size of 0, hence the fallback. The extra
        // byte shows truncation: a completely filled buffer means the link is longer than expected
        // and is refused.
        std::vector<char> buf(static_cast<size_t>(sb.st_size > 0 ? sb.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::nullopt;
        std::string link(buf.data(), static_cast<size_t>(n));
        // A relative link counts from the folder holding the link: "/a/b" pointing to "c" leads to
        // "/a/c".
        path = link[0] == '/' ? link : join(split_path(path).dir, link);
    }
    return std::nullopt;
}

// pwrite may take only part of the bytes, so the loop resumes at `at + done`. An interrupted call
// is repeated; a return of 0 counts as failure, or the loop might never end.
bool write_fully(int fd, const std::string& bytes, off_t at) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t new_file_mode() {
    // The mask can be read only by setting it, so the second call puts it back.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A file with other hard links is overwritten in place, so every name of it
// sees the new content. The caller has the content safe in a temporary file;
// space is claimed before the first byte changes, so a full disk leaves the
// old content whole. False and `touched` when the old content may be damaged.
bool copy_over(const std::string& path, const std::string& bytes, off_t old_size, bool& touched) {
    touched = false;
    // Opened without O_TRUNC, which would empty the file before the space for the new content is
    // known to be there.
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t size = static_cast<off_t>(bytes.size());
    // Only growth claims space. A file system without preallocation answers EOPNOTSUPP, and the
    // write then goes ahead without the claim.
    if (size > old_size && fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP) {
        close(fd);
        return false;
    }
    touched = true;
    // ftruncate drops the old tail: 4 new bytes over 10 old ones would otherwise leave 6 stale
    // bytes at the end.
    bool ok = write_fully(fd, bytes, 0) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

// A rename is a change to the folder, so the folder itself must be synced for it to outlast a
// crash. Failure is not reported, as the new file is already in place.
void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
}  // namespace

file_lookup file_lookup_name(const std::string& name) {
    auto [dir, base] = split_path(name);
    return lookup_in(dir, base);
}

std::optional<std::string> file_find(const std::string& name) {
    file_lookup found = file_lookup_name(name);
    if (found.match != name_match::one) return std::nullopt;
    return found.path;
}

std::optional<std::string> file_find_data(const std::string& name) {
    // Several namesakes here match none; the shipped file is then the one used.
    if (auto p = file_find(name)) return p;
    // A name with a folder part is looked up only where it points; the data folders serve bare
    // names.
    if (skip_data_dir || name.find('/') != std::string::npos) return std::nullopt;
    auto in = [&](const std::string& dir) -> std::optional<std::string> {
        file_lookup found = lookup_in(dir, name);
        if (found.match != name_match::one) return std::nullopt;
        return found.path;
    };
    if (!data_dir_for_tests().empty())
        if (auto p = in(data_dir_for_tests())) return p;
    // Beside the executable in the build tree; the installed tree's data folder
    // relative to its bin folder (MIRAN_DATA_FROM_BIN, from the install layout).
    std::string exe = executable_dir();
    if (!exe.empty()) {
        if (auto p = in(exe + "/data")) return p;
#ifdef MIRAN_DATA_FROM_BIN
        // The macro must be a string literal, since it is joined to "/" as adjacent literals.
        if (auto p = in(exe + "/" MIRAN_DATA_FROM_BIN)) return p;
#endif
    }
    return std::nullopt;
}

bool file_exists(const std::string& name) { return file_find(name).has_value(); }

bool file_is_directory(const std::string& name) {
    auto [dir, base] = split_path(name);
    if (base.empty()) return is_directory(name);
    // A matching file wins over a folder: with a file "out" and a folder "OUT", asking for "Out"
    // gives false.
    if (lookup_in(dir, base).match == name_match::one) return false;
    return match_in(resolve_dir(dir), base, is_directory).match == name_match::one;
}

file_read_result file_read(const std::string& name, size_t max_bytes, bool in_part) {
    file_read_result r;
    file_lookup found = file_lookup_name(name);
    r.path = found.path;
    if (found.match == name_match::none) {
        // Something there that is no regular file, or a name that cannot be followed.
        struct stat sb {};
        if (stat(name.c_str(), &sb) == 0) {
            r.fault = read_fault::not_regular;
            r.kind = kind_of(sb);
        } else if (errno != ENOENT && errno != ENOTDIR) {
            r.fault = read_fault::unreadable;
            r.error = errno;
        }
        return r;
    }
    if (found.match == name_match::several) {
        r.fault = read_fault::several;
        return r;
    }
    r.fault = read_fault::unreadable;
    // Not blocking: a FIFO put in the file's place since the lookup is seen by fstat, not waited on.
    int fd = open(r.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.error = errno;
        return r;
    }
    struct stat sb {};
    if (fstat(fd, &sb) != 0) {
        r.error = errno;
        close(fd);
        return r;
    }
    if (!S_ISREG(sb.st_mode)) {
        r.fault = read_fault::not_regular;
        r.kind = kind_of(sb);
        close(fd);
        return r;
    }
    const uint64_t size = static_cast<uint64_t>(sb.st_size);
    if (size > max_bytes && !in_part) {
        close(fd);
        r.fault = read_fault::too_large;
        return r;
    }
    // One byte past the cap tells a file that grew, or one that reports no size.
    const size_t want = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
    std::string out;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(size, want)));
    char chunk[1 << 16];
    while (out.size() < want) {
        ssize_t n = read(fd, chunk, std::min(sizeof chunk, want - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = errno;
            close(fd);
            return r;
        }
        if (n == 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    if (out.size() > max_bytes) {
        if (!in_part) {
            r.fault = read_fault::too_large;
            return r;
        }
        out.resize(max_bytes);
        size_t nl = out.rfind('\n');
        out.resize(nl == std::string::npos ? 0 : nl + 1);
        r.cut = true;
    }
    r.fault = read_fault::none;
    r.bytes = std::move(out);
    return r;
}

std::optional<std::string> file_read_all(const std::string& name, size_t max_bytes) {
    file_read_result r = file_read(name, max_bytes);
    if (r.fault != read_fault::none) return std::nullopt;
    return std::move(r.bytes);
}

std::optional<std::string> file_read_head(const std::string& name, size_t max_bytes) {
    file_read_result r = file_read(name, max_bytes, true);
    if (r.fault != read_fault::none) return std::nullopt;
    return std::move(r.bytes);
}

// A final line end adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the
// empty one between. One CR at most is removed from a line.
std::vector<std::string> file_split_lines(const std::string& bytes, size_t max_lines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size() && lines.size() < max_lines) {
        size_t nl = bytes.find('\n', start);
        size_t stop = nl == std::string::npos ? bytes.size() : nl;
        std::string line = bytes.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::optional<std::vector<std::string>> file_read_lines(const std::string& name, size_t max_bytes) {
    auto bytes = file_read_all(name, max_bytes);
    if (!bytes) return std::nullopt;
    return file_split_lines(*bytes);
}

bool file_stream_open(const std::string& name, file_stream& s) {
    // Whatever `s` held is forgotten, so an earlier stream in it must have been committed or
    // discarded first.
    s = file_stream{};
    auto [dir, base] = split_path(name);
    if (base.empty() || failing_writes.count(upper(base))) return false;
    const std::optional<std::string> target = follow_links(join(resolve_dir(dir), base));
    if (!target) return false;
    struct stat old {};
    s.exists = stat(target->c_str(), &old) == 0;
    // A folder or device in the file's place, or a file the user may not
    // change, is left as it is.
    if (s.exists && (!S_ISREG(old.st_mode) || access(target->c_str(), W_OK) != 0)) return false;
    if (s.exists) {
        s.old_mode = old.st_mode & 07777;
        s.old_uid = old.st_uid;
        s.old_gid = old.st_gid;
        s.old_links = old.st_nlink;
        s.old_size = old.st_size;
    }
    auto [target_dir, target_base] = split_path(*target);
    // rename works only within one file system, so the temporary file has to share the target's
    // folder.
    std::string tmp = join(target_dir, "." + target_base + ".XXXXXX");
    // mkstemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    s.fd = mkstemp(tmpl.data());
    if (s.fd < 0) return false;
    // Filled in only once the temporary file exists, so a discard after a failed open has nothing
    // to remove.
    s.target = *target;
    s.temp = tmpl.data();
    return true;
}

bool file_stream_write(file_stream& s, const std::string& bytes) {
    if (s.fd < 0 || !s.ok) return false;
    s.ok = write_fully(s.fd, bytes, s.written);
    // Advances by the full length even when the write failed; `ok` is then false, which blocks
    // further writes and makes the commit fail.
    s.written += static_cast<off_t>(bytes.size());
    return s.ok;
}

// Clearing both fields makes a second call, or one after a commit, do nothing.
void file_stream_discard(file_stream& s) {
    if (s.fd >= 0) close(s.fd);
    if (!s.temp.empty()) std::remove(s.temp.c_str());
    s.fd = -1;
    s.temp.clear();
}

bool file_stream_commit(file_stream& s) {
    if (s.fd < 0) return false;
    const int fd = s.fd;
    // The commit takes over the descriptor, and later the temporary name, so the stream cannot be
    // written or committed again whatever the outcome.
    s.fd = -1;
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    bool ok = s.ok && fsync(fd) == 0;
    if (s.exists && (s.old_uid != geteuid() || s.old_gid != getegid())) {
        int kept = fchown(fd, s.old_uid, s.old_gid);
        // Where changing the owner is refused, the group alone may still be allowed; -1 leaves the
        // owner as it is.
        if (kept != 0) kept = fchown(fd, static_cast<uid_t>(-1), s.old_gid);
        (void)kept;  // not permitted: the file becomes the user's own
    }
    // mkstemp creates the file with mode 0600, so the mode has to be set in either case. It comes
    // after fchown, which may clear the set-user-ID and set-group-ID bits.
    if (fchmod(fd, s.exists ? s.old_mode : new_file_mode()) != 0) ok = false;
    std::string bytes;
    if (ok && s.exists && s.old_links > 1) {
        // The in-place copy needs the content again; it is only as long as what was written.
        bytes.resize(static_cast<size_t>(s.written));
        ok = pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
    if (close(fd) != 0) ok = false;
    const std::string tmp_path = s.temp;
    s.temp.clear();
    // A rename would put a new file under this one name and leave the other hard links with the
    // old content.
    if (ok && s.exists && s.old_links > 1) {
        bool touched = false;
        ok = copy_over(s.target, bytes, s.old_size, touched);
        // Once the old content may be damaged the new one stays safe beside it.
        if (ok || !touched) std::remove(tmp_path.c_str());
        return ok;
    }
    if (ok && std::rename(tmp_path.c_str(), s.target.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp_path.c_str());
        return false;
    }
    sync_directory(split_path(s.target).dir);
    return true;
}

bool file_write_all(const std::string& name, const std::string& bytes) {
    file_stream s;
    if (!file_stream_open(name, s)) return false;
    if (!file_stream_write(s, bytes)) {
        file_stream_discard(s);
        return false;
    }
    return file_stream_commit(s);
}

bool file_write_lines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    // An empty list writes an empty file.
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
        // stat follows links, so a link to a folder is listed as a folder; an entry that cannot be
        // examined is listed as no folder.
        bool is_dir = stat(join(dir, n).c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
        entries.push_back({n, is_dir});
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const dir_entry& a, const dir_entry& b) {
        // Names equal but for case are ordered by their bytes, "A" before "a", so the order does
        // not depend on readdir.
        return upper(a.name) < upper(b.name) || (upper(a.name) == upper(b.name) && a.name < b.name);
    });
    return entries;
}

uint64_t directory_free_bytes(const std::string& dir) {
    struct statvfs sv {};
    if (statvfs(dir.c_str(), &sv) != 0) return 0;
    // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. A failed query also gives 0, like a full disk.
    return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
}

void files_fail_writes_for(const std::string& name) {
    auto [dir, base] = split_path(name);
    // Only the last part is kept, so "x/a.txt" makes writes to "A.TXT" fail in every folder.
    failing_writes.insert(upper(base));
}

void files_clear_failures() { failing_writes.clear(); }

// This flag also bypasses the folder set by files_set_data_dir.
void files_skip_data_dir(bool skip) { skip_data_dir = skip; }

void files_set_data_dir(const std::string& dir) { data_dir_for_tests() = dir; }

}  // namespace miran::files
