#pragma once
// Runs the real program headless with a key script in a fresh working folder
// and hands back its text snapshots, so a test reads the screen as a user would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct run_result {
    int exit_status = -1;
    std::filesystem::path work_dir;               // the program's current directory
    std::vector<std::vector<std::string>> snaps;  // each: 25 lines of text
    std::string screen(size_t i) const {          // snapshot i (from 0) as one text
        std::string s;
        for (const auto& line : snaps.at(i))
            s += line + "\n";
        return s;
    }
    std::string last() const { return snaps.empty() ? std::string() : screen(snaps.size() - 1); }
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// files: names and contents placed in the working folder before the run.
inline run_result run(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& files = {},
                      const std::string& tag = "run") {
    namespace fs = std::filesystem;
    static int counter = 0;
    run_result r;
    r.work_dir = fs::temp_directory_path() /
                 ("miran-e2e-" + std::to_string(::getpid()) + "-" + tag + "-" + std::to_string(counter++));
    fs::remove_all(r.work_dir);
    fs::create_directories(r.work_dir / "snaps");
    for (const auto& [name, content] : files)
        std::ofstream(r.work_dir / name, std::ios::binary) << content;
    std::ofstream(r.work_dir / "keys.txt", std::ios::binary) << keys;
    std::string cmd = "cd '" + r.work_dir.string() + "' && '" + MIRAN_BINARY +
                      "' --headless --keys keys.txt --snap-dir snaps > out.txt 2>&1";
    int st = std::system(cmd.c_str());
    r.exit_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "snap-%03d.txt", i);
        fs::path p = r.work_dir / "snaps" / name;
        if (!fs::exists(p)) break;
        std::vector<std::string> lines;
        std::istringstream in(read_file(p));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        r.snaps.push_back(lines);
    }
    return r;
}

// True when `text` stands on row `row` (1..25) of the snapshot, starting at column `col` (1..80; 0: anywhere).
// Columns count characters, not bytes (snapshots are UTF-8).
bool has_text_at(const std::vector<std::string>& snap, int row, int col, const std::string& text);

}  // namespace e2e
