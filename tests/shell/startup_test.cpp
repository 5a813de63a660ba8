// Start-up failures seen by the user, and the title screen's memory figure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "numeric/format.h"
#include "platform/app_main.h"
#include "files/files.h"
#include "shell/shell.h"

using namespace miran::numeric;
using namespace miran::files;
using namespace miran::platform;
using namespace miran::shell;

namespace {
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(StartUp, TheMemoryFigureFitsItsSixPlaces) {
    struct memory_case {
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {999999, "Available memory=999999"},
        {1000000, "Available memory=   976 KB"},
        {uint64_t(1023) << 20, "Available memory=  1023 MB"},
        {uint64_t(16) << 30, "Available memory= 16384 MB"},
        {uint64_t(2000) << 30, "Available memory=  2000 GB"},
        {0, "Available memory=     0"},
    };
    for (const auto& c : cases) {
        const memory_figure m = available_memory_figure(c.bytes);
        EXPECT_EQ(format_picture(m.picture, {m.value}), c.shown) << c.bytes;
    }
}

// The real start-up in a child: no font file here and none in the data
// folder. The message stands while the program waits for a key, goes to
// stderr too, and the program ends with status 1, after a key or ten seconds.
TEST(StartUp, AMissingFontFileIsShownThenEndsWithStatusOne) {
    const std::pair<const char*, const char*> scripts[] = {
        {"a key", "<Snap>x<Snap>"},
        {"no key", "<Snap>"},
    };
    for (const auto& [what, keys] : scripts) {
        const fs::path dir = fs::temp_directory_path() / ("miran-startup-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "snaps");
        std::ofstream(dir / "keys.txt") << keys;
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            const int fd = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            files_skip_data_dir(true);
            const char* argv[] = {"miran", "--headless", "--keys", "keys.txt", "--snap-dir", "snaps", nullptr};
            _exit(platform_main(6, const_cast<char**>(argv), run_miran));
        }
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFEXITED(st)) << what;
        EXPECT_EQ(WEXITSTATUS(st), 1) << what;
        EXPECT_EQ(read_bytes(dir / "err.txt"), "Can't find font file...\n") << what;
        const std::string first = read_bytes(dir / "snaps" / "snap-001.txt");
        EXPECT_EQ(first.substr(0, 81), "Can't find font file..." + std::string(57, ' ') + "\n") << what;
        // A key ends the wait: the snapshot asked for after it is the second
        // of three; without one the wait runs out and only the last follows.
        EXPECT_EQ(fs::exists(dir / "snaps" / "snap-003.txt"), std::string(what) == "a key") << what;
        fs::remove_all(dir);
    }
}
}  // namespace
