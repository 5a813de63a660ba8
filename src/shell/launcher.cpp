// `miran`: the batch mode itself, which loads no window, graphics or font library,
// and the workbench (the screens, and plots) started in its place for everything else.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/command_line.h"

namespace {

std::string own_dir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    const std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Beside this program (the build tree), or where it is installed.
std::string workbench_path() {
    const std::string dir = own_dir();
    const std::string beside = dir + "/miran-workbench";
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return dir + "/" MIRAN_WORKBENCH_DIR "/miran-workbench";
}

}  // namespace

int main(int argc, char** argv) {
    // --version, --help, run and completion are answered here; the workbench is left
    // the screens and the plots.
    bool handled = false;
    const int status = miran::batch::command_line_main(argc, argv, handled, {});
    if (handled && status != miran::batch::batch_needs_figures) return status;
    const std::string path = workbench_path();
    execv(path.c_str(), argv);
    std::fprintf(stderr, "miran: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}
