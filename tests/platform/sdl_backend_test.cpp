// The window's beep with no sound device: quietly dropped, nothing on the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL.h>

#include "files/files.h"
#include "platform/backend.h"
#include "platform/keyboard.h"

using namespace miran::files;
using namespace miran::platform;

namespace {
TEST(SdlBackend, ABeepWithoutASoundDeviceWritesNothingToTheTerminal) {
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() / ("miran-beep-" + std::to_string(getpid()) + ".txt");
    // The test body runs in a child, so the changed environment, the redirected stderr and the SDL
    // state end with it. The result comes back as an exit code: 3 for no window, 0 for a completed
    // run.
    const pid_t pid = fork();
    if (pid == 0) {
        // A window with no screen, and the sound library that reports a missing card on stderr.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        // The last argument 0 keeps a value already set in the environment, unlike the two calls
        // above, which overwrite.
        setenv("ALSA_CONFIG_PATH", "/nonexistent-miran-alsa.conf", 0);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Redirects descriptor 2 itself, not a C++ stream, so that messages written by C libraries
        // are caught as well. It must precede the creation of the window to catch messages from
        // the start-up.
        dup2(fd, 2);
        std::string why;
        auto window = make_sdl_backend(why);
        if (!window) _exit(3);
        platform_set_backend(std::move(window));
        beep();
        beep();
        // _exit runs no destructors and no exit handlers, so the backend is taken down by hand
        // first. Messages from its shutdown thus reach the file too.
        platform_set_backend(nullptr);
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    if (WEXITSTATUS(st) == 3) GTEST_SKIP() << "SDL has no dummy video driver here";
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::ifstream in(err);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
    std::filesystem::remove(err);
}

TEST(SdlBackend, APrtScPictureThatCannotBeWrittenIsSaidInTheTitle) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("miran-prtsc-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The picture goes to the current directory under a fixed name, so the child moves into an
        // empty one; the parent's directory is unaffected.
        if (chdir(dir.c_str()) != 0) _exit(4);
        std::string why;
        auto window = make_sdl_backend(why);
        if (!window) _exit(3);
        platform_set_backend(std::move(window));
        // Queues a made-up key press, lets key_poll handle it, and returns the window title that
        // results. The window is looked up as ID 1, the first one SDL creates in this process.
        auto press_prtsc = [] {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_PRINTSCREEN;
            SDL_PushEvent(&e);
            key_poll();
            return std::string(SDL_GetWindowTitle(SDL_GetWindowFromID(1)));
        };
        // The first press meets a forced write failure, the second does not. The second must use
        // the same number again and set the title back to plain "MIRAN".
        files_fail_writes_for("SCREEN01.PNG");
        const std::string failed = press_prtsc();
        files_clear_failures();
        const std::string saved = press_prtsc();
        platform_set_backend(nullptr);
        // The file is looked for by its relative name, so this check has to be made in the child.
        // Code 5 means that at least one of the three conditions failed.
        _exit(failed == "MIRAN - SCREEN01.PNG not saved" && saved == "MIRAN" && fs::exists("SCREEN01.PNG") ? 0 : 5);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(st));
    if (WEXITSTATUS(st) == 3) GTEST_SKIP() << "SDL has no dummy video driver here";
    EXPECT_EQ(WEXITSTATUS(st), 0);
}
}  // namespace
