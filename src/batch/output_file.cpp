/*
 * Puts text into files through a temporary one, and onto standard output, turning errno into the
 * message a caller shows. A file goes through open, any number of writes, then either commit or
 * discard; the two whole-file functions at the end run that sequence themselves. Between open and
 * commit or discard the temporary name sits in a static table that the signal handler reads.
 */
#include "batch/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace miran::batch {

using files::file_stream_commit;
using files::file_stream_discard;
using files::file_stream_open;
using files::file_stream_write;

namespace {

// The temporary files open now, for a signal to remove: an interrupted run (Ctrl-C, a
// closed terminal or pipe, a file-size limit) leaves nothing behind that the user did
// not name. SIGKILL cannot be caught, and leaves its .NAME.XXXXXX. Plain arrays, as a
// handler may touch no more.
constexpr int max_open = 16;
char open_temps[max_open][4096];
volatile std::sig_atomic_t open_used[max_open];

void remove_temps_and_leave(int sig) {
    for (int i = 0; i < max_open; ++i)
        if (open_used[i]) unlink(open_temps[i]);
    // With the default action restored, raising the signal again ends the process by that signal,
    // so its parent sees the true cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void remember(const std::string& path) {
    static bool installed = false;
    // Handlers go in with the first file opened; until then the signals keep their earlier
    // behaviour.
    if (!installed) {
        installed = true;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
            std::signal(sig, remove_temps_and_leave);
    }
    for (int i = 0; i < max_open; ++i)
        if (!open_used[i] && path.size() < sizeof open_temps[i]) {
            std::memcpy(open_temps[i], path.c_str(), path.size() + 1);
            // Set only after the name is copied, so the handler does not unlink a half-written
            // path.
            open_used[i] = 1;
            return;
        }
}

void forget(const std::string& path) {
    for (int i = 0; i < max_open; ++i)
        if (open_used[i] && path == open_temps[i]) open_used[i] = 0;
}

std::string cannot_write(const std::string& path) {
    return "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

}  // namespace

bool atomic_open(const std::string& path, atomic_output& out, std::string& error) {
    out.target = path;
    errno = 0;
    if (!file_stream_open(path, out.stream)) {
        error = cannot_write(path);
        return false;
    }
    remember(out.stream.temp);
    return true;
}

bool atomic_write(atomic_output& out, const std::string& text) { return file_stream_write(out.stream, text); }

bool atomic_commit(atomic_output& out, std::string& error) {
    // Copied first, so the table entry can be found whatever the commit does to the stream.
    const std::string temp = out.stream.temp;
    errno = 0;
    const bool ok = file_stream_commit(out.stream);
    forget(temp);
    if (!ok) error = cannot_write(out.target);
    return ok;
}

void atomic_discard(atomic_output& out) {
    forget(out.stream.temp);
    file_stream_discard(out.stream);
}

std::string standard_output_fault() {
    return std::string("cannot write standard output") + (errno ? ": " + std::string(std::strerror(errno)) : "");
}

bool write_standard_output(const std::string& text, std::string& error) {
    errno = 0;
    // fwrite may only fill the buffer; a full disk can show up first at the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    error = standard_output_fault();
    return false;
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
    atomic_output out;
    if (!atomic_open(path, out, error)) return false;
    if (!atomic_write(out, text)) {
        // The message is built before the discard, whose own calls could change errno.
        error = cannot_write(path);
        atomic_discard(out);
        return false;
    }
    return atomic_commit(out, error);
}

bool write_lines_atomically(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    // Lines "a" and "b" give the six bytes a CR LF b CR LF; no lines give an empty text.
    for (const auto& l : lines)
        text += l + "\r\n";
    return write_file_atomically(path, text, error);
}

}  // namespace miran::batch
