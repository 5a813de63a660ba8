#pragma once
// Runs `miran run ...` as a user would, in a fresh folder, with no display at
// all (no DISPLAY, an SDL video driver that does not exist), and hands back its
// exit status, standard output and standard error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace batch_test {

struct run_result {
    int status = -1;
    std::string out;
    std::string err;
    std::filesystem::path dir;  // the working folder
    // The names of the files the run left in its folder (the captured streams aside).
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "stdout.txt" && e.path().filename() != "stderr.txt")
                names.push_back(e.path().filename().string());
        return names;
    }
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// args: everything after `miran`, as the shell would split it (single quotes allowed);
// before: shell commands run first in the same shell (ulimit -f 1;).
inline run_result run_miran(const std::string& args, const std::string& before = "") {
    namespace fs = std::filesystem;
    static int counter = 0;
    run_result r;
    r.dir = fs::temp_directory_path() / ("miran-batch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    // In braces, so that arguments that go on as shell commands (& ...; wait) stay in the folder.
    const std::string cmd = "cd '" + r.dir.string() + "' && { " + before +
                            " env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=nonesuch '" + MIRAN_BINARY + "' " +
                            args + " ; } > stdout.txt 2> stderr.txt";
    const int st = std::system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(r.dir / "stdout.txt");
    r.err = slurp(r.dir / "stderr.txt");
    return r;
}

// args: everything after `miran run`.
inline run_result run(const std::string& args, const std::string& before = "") {
    return run_miran("run " + args, before);
}

// The first snapshot of the real screens driven by a key script (ending in <Snap>), as 25 lines.
inline std::vector<std::string> screen_snapshot(const std::string& keys) {
    namespace fs = std::filesystem;
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("miran-batch-screen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir / "snaps");
    std::ofstream(dir / "keys.txt", std::ios::binary) << keys << "<Esc><Esc><Esc><Esc><Esc>";
    const std::string cmd = "cd '" + dir.string() + "' && '" + MIRAN_BINARY +
                            "' --headless --keys keys.txt --snap-dir snaps > out.txt 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<std::string> lines;
    std::istringstream in(slurp(dir / "snaps" / "snap-001.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a text, without their ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A CSV row's cells (or any text's, cut at sep), an empty last cell kept.
inline std::vector<std::string> split(const std::string& line, char sep = ',') {
    std::vector<std::string> cells;
    size_t pos = 0;
    for (;;) {
        const size_t c = line.find(sep, pos);
        cells.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
        if (c == std::string::npos) return cells;
        pos = c + 1;
    }
}

}  // namespace batch_test
