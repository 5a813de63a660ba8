// Command-line parsing and the choice of backend.
#include "platform/app_main.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/display.h"

namespace miran::platform {

namespace {
// Returns 2, which platform_main passes on as the exit status, so a bad command line ends before
// any backend is installed.
int usage(const char* why) {
    std::fprintf(stderr,
                 "miran: %s\nusage: miran [--headless --keys FILE --snap-dir DIR] (miran --help: every way to run)\n",
                 why);
    return 2;
}
}  // namespace

int platform_main(int argc, char** argv, int (*program)()) {
    bool headless = false;
    std::string keys_file, snap_dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--keys" || a == "--snap-dir") {
            // Checked before ++i steps onto the value, so argv is not read past its last argument.
            if (i + 1 >= argc) return usage((a + " needs a value").c_str());
            (a == "--keys" ? keys_file : snap_dir) = argv[++i];
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    // Tested after the loop, so --headless may stand anywhere on the line.
    if (!headless && (!keys_file.empty() || !snap_dir.empty())) return usage("--keys and --snap-dir need --headless");
    if (headless) {
        std::unique_ptr<script_stream> script;
        if (!keys_file.empty()) {
            opened_script opened = open_key_script(keys_file);
            if (opened.unreadable) return usage(opened.error.c_str());
            if (!opened.script) {
                std::fprintf(stderr, "miran: malformed key script %s: %s\n", keys_file.c_str(), opened.error.c_str());
                return 2;
            }
            script = std::move(opened.script);
        }
        if (!snap_dir.empty()) {
            struct stat sb {};
            // mkdir makes one level only and its result is not looked at: the second stat decides,
            // so a directory that already existed passes and a plain file of that name is refused.
            if (stat(snap_dir.c_str(), &sb) != 0) mkdir(snap_dir.c_str(), 0755);
            if (stat(snap_dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
                return usage(("snapshot directory " + snap_dir + " cannot be made").c_str());
        }
        // Without a key file the script is empty, so the program's first wait for a key takes the
        // final snapshot and exits.
        if (script)
            platform_set_backend(
                make_streamed_headless_backend(std::move(script), snap_dir, on_script_end::exit_program));
        else
            platform_set_backend(
                make_headless_backend(std::vector<script_item>{}, snap_dir, on_script_end::exit_program));
    } else {
        std::string why;
        auto window = make_sdl_backend(why);
        if (!window) {
            std::fprintf(stderr, "miran: cannot open the window: %s\n", why.c_str());
            return 1;
        }
        platform_set_backend(std::move(window));
    }
    display_graphics_mode();
    const int status = program();
    // Must come before the backend is released: the headless one takes its last snapshots here. A
    // script that runs out while the program waits exits inside program() and never gets this far.
    platform_backend().finish();
    platform_set_backend(nullptr);
    return status;
}

}  // namespace miran::platform
