#include "batch/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The temporary files open now, for a signal to remove: an interrupted run leaves
// nothing behind that the user did not name. Plain arrays, as a handler may touch no more.
constexpr int max_open = 16;
char open_temps[max_open][4096];
volatile std::sig_atomic_t open_used[max_open];

void remove_temps_and_leave(int sig) {
    for (int i = 0; i < max_open; ++i)
        if (open_used[i]) unlink(open_temps[i]);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void remember(const std::string& path) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(sig, remove_temps_and_leave);
    }
    for (int i = 0; i < max_open; ++i)
        if (!open_used[i] && path.size() < sizeof open_temps[i]) {
            std::memcpy(open_temps[i], path.c_str(), path.size() + 1);
            open_used[i] = 1;
            return;
        }
}

void forget(const std::string& path) {
    for (int i = 0; i < max_open; ++i)
        if (open_used[i] && path == open_temps[i]) open_used[i] = 0;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The existing file that the name means, matched without regard to case; the name itself when none.
std::string resolve_case(const fs::path& path) {
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string base = path.filename().string();
    std::error_code ec;
    if (fs::exists(path, ec)) return path.string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && same_ignoring_case(it->path().filename().string(), base))
            return (path.has_parent_path() ? dir / it->path().filename() : it->path().filename()).string();
    return path.string();
}

}  // namespace

bool atomic_open(const std::string& path, atomic_output& out, std::string& error) {
    out.target = resolve_case(fs::path(path));
    const fs::path target(out.target);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.temp = tmpl;
    remember(out.temp);
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        std::remove(out.temp.c_str());
        forget(out.temp);
        return false;
    }
    return true;
}

bool atomic_commit(atomic_output& out, std::string& error) {
    bool ok = std::fflush(out.file) == 0 && !std::ferror(out.file);
    ok = std::fclose(out.file) == 0 && ok;
    out.file = nullptr;
    if (ok) {
        // The temporary file is created 0600; a result file gets the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(out.temp.c_str(), 0666 & ~mask);
        ok = std::rename(out.temp.c_str(), out.target.c_str()) == 0;
    }
    if (!ok) {
        error = "cannot write " + out.target + ": " + std::strerror(errno);
        std::remove(out.temp.c_str());
    }
    forget(out.temp);
    return ok;
}

void atomic_discard(atomic_output& out) {
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temp.empty()) std::remove(out.temp.c_str());
    forget(out.temp);
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
    atomic_output out;
    if (!atomic_open(path, out, error)) return false;
    if (std::fwrite(text.data(), 1, text.size(), out.file) != text.size()) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        atomic_discard(out);
        return false;
    }
    return atomic_commit(out, error);
}

bool write_lines_atomically(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return write_file_atomically(path, text, error);
}
