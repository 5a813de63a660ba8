#include "soak.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "numeric/format.h"

namespace fs = std::filesystem;

const std::vector<menu_item_ref>& soak_menu_items() {
    static const std::vector<menu_item_ref> items = {
        {1, 1, "Dipole Antenna Analysis"}, {1, 2, "Dipole RCS Analysis"},
        {1, 3, "Folded Dipole Analysis"}, {1, 4, "Yagi Array Analysis"},
        {1, 5, "LPDA Design"},
        {2, 1, "Linear Array Pattern"}, {2, 2, "Planar Array Pattern"},
        {2, 3, "Grating Lobe Diagram"}, {2, 4, "Finite Dipole Array Analysis"},
        {2, 5, "Infinite Dipole Array Analysis"},
        {3, 1, "E-plane Sectoral Horn"}, {3, 2, "H-plane Sectoral Horn"},
        {3, 3, "Pyramidal Horn"}, {3, 4, "Conical Horn"},
        {3, 5, "Corrugated Conical Horn"}, {3, 6, "Parabolic Reflector"},
        {4, 1, "Rectangular Patch"}, {4, 2, "Circular Patch"},
        {4, 3, "Aperture Coupled Patch"},
        {5, 1, "Microstrip Line"}, {5, 2, "Stripline"}, {5, 3, "Coaxial Line"},
        {5, 4, "Two-Wire Line"}, {5, 5, "Rectangular Waveguide"}, {5, 6, "Surface Waveguide"},
        {6, 1, "Plot Data File"}, {6, 2, "Edit File"}, {6, 3, "Directory"},
    };
    return items;
}

namespace {

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

std::string menu_prefix(const menu_item_ref& m) {
    return repeat("<Down>", m.category - 1) + "<Enter>" + repeat("<Down>", m.item - 1) + "<Enter>";
}

// Typed values are mostly plausible numbers so the runs get past the first
// checks and into the computations; the rest is noise and navigation.
std::string random_key(std::mt19937_64& rng) {
    static const char* named[] = {"<Enter>", "<Esc>", "<Backspace>", "<Up>", "<Down>", "<Left>", "<Right>",
                                  "<Home>", "<End>", "<PgUp>", "<PgDn>", "<Ins>", "<Del>", "<Tab>",
                                  "<F1>", "<F2>", "<F5>", "<F10>", "<F12>"};
    std::uniform_int_distribution<int> pick(0, 999);
    int p = pick(rng);
    if (p < 330) return std::string(1, static_cast<char>('0' + pick(rng) % 10));
    if (p < 380) return ".";
    if (p < 400) return "-";
    if (p < 405) return "+";
    if (p < 410) return "E";
    if (p < 470) {
        static const char letters[] = "YNPRHBEyn";
        return std::string(1, letters[pick(rng) % 9]);
    }
    if (p < 490) return std::string(1, static_cast<char>('A' + pick(rng) % 26));
    if (p < 740) return "<Enter>";
    if (p < 770) return "<Esc>";
    if (p < 820) return "<Backspace>";
    if (p < 940) {
        static const char* arrows[] = {"<Up>", "<Down>", "<Left>", "<Right>"};
        return arrows[pick(rng) % 4];
    }
    if (p < 950) return " ";
    return named[pick(rng) % (sizeof named / sizeof named[0])];
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool has_nan_or_inf(const std::string& text) {
    static const std::regex bad(R"((^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);
    return std::regex_search(text, bad);
}

// Data files the program writes must read back: every item a quoted text or a
// number in the general number form, and the program's own free-format reader
// must find the same number of items.
bool reads_back(const fs::path& p, std::string& why) {
    std::string text = read_file(p);
    if (has_nan_or_inf(text)) {
        why = "holds nan or inf";
        return false;
    }
    static const std::regex number(R"(-?([0-9]+\.?[0-9]*|\.[0-9]+)(E[-+][0-9][0-9])?)");
    int tokens = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            ++i;
            continue;
        }
        ++tokens;
        if (c == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                why = "has an unclosed quoted text";
                return false;
            }
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != '\r' && text[j] != '\n') ++j;
        std::string tok = text.substr(i, j - i);
        if (!std::regex_match(tok, number)) {
            why = "holds an item that is not a number: \"" + tok.substr(0, 40) + "\"";
            return false;
        }
        i = j;
    }
    free_format_reader reader(text);
    std::string item;
    int read = 0;
    while (reader.next_text(item)) ++read;
    if (read != tokens) {
        why = "reads back as " + std::to_string(read) + " items, not " + std::to_string(tokens);
        return false;
    }
    return true;
}

bool is_data_file(const fs::path& p) {
    std::string ext = p.extension().string();
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".DAT" || ext == ".INI";
}

}  // namespace

std::string soak_random_keys(uint64_t seed, int count, int snap_every) {
    std::mt19937_64 rng(seed);
    std::string keys;
    for (int i = 1; i <= count; ++i) {
        keys += random_key(rng);
        if (snap_every > 0 && i % snap_every == 0) keys += "<Snap>";
        if (i % 20 == 0) keys += "\n";
    }
    return keys;
}

soak_report run_soak(const std::string& binary, const soak_options& options) {
    soak_report report;
    const auto& all = soak_menu_items();
    std::vector<int> items = options.items;
    if (items.empty())
        for (size_t i = 1; i <= all.size(); ++i) items.push_back(static_cast<int>(i));

    for (int index : items) {
        const menu_item_ref& m = all.at(static_cast<size_t>(index - 1));
        bool reached = false;
        for (int r = 0; r < options.runs_per_item; ++r) {
            uint64_t seed = options.seed * 1000003ULL + static_cast<uint64_t>(index) * 7919ULL + static_cast<uint64_t>(r);
            std::string where = std::string(m.name) + " seed " + std::to_string(seed);
            fs::path dir = fs::temp_directory_path() /
                           ("miran-soak-" + std::to_string(::getpid()) + "-" + std::to_string(index) + "-" +
                            std::to_string(r));
            fs::remove_all(dir);
            fs::create_directories(dir / "snaps");
            // The menu again after the item returns, then enough Esc to leave the program.
            std::string keys = menu_prefix(m) + "<Snap>\n" + soak_random_keys(seed, options.keys_per_run, options.snap_every) +
                               "\n" + repeat("<Esc>", 60);
            std::ofstream(dir / "keys.txt", std::ios::binary) << keys;
            std::string cmd = "cd '" + dir.string() + "' && timeout -s KILL " +
                              std::to_string(options.timeout_seconds) + " '" + binary +
                              "' --headless --keys keys.txt --snap-dir snaps > out.txt 2>&1";
            int st = std::system(cmd.c_str());
            int code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            report.runs++;
            report.keys_driven += options.keys_per_run;
            std::string out = read_file(dir / "out.txt");
            if (code == 137 || code == 124) report.faults.push_back(where + ": hung (killed after timeout)");
            else if (code != 0) report.faults.push_back(where + ": exit status " + std::to_string(code) + ": " + out.substr(0, 400));
            if (out.find("Sanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos)
                report.faults.push_back(where + ": sanitizer report: " + out.substr(0, 600));

            for (int i = 1;; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "snap-%03d.txt", i);
                fs::path p = dir / "snaps" / name;
                if (!fs::exists(p)) break;
                std::string text = read_file(p);
                report.snapshots_checked++;
                if (i == 1 && text.find(m.name) != std::string::npos) reached = true;
                if (i == 1 && !reached) {
                    // Some screens spell their title differently from the menu item: any change
                    // from the menu screen counts as reaching the item.
                    reached = text.find("MAIN MENU") == std::string::npos;
                }
                if (has_nan_or_inf(text)) report.faults.push_back(where + ": nan or inf on " + name);
            }
            for (const auto& e : fs::recursive_directory_iterator(dir)) {
                if (!e.is_regular_file()) continue;
                fs::path rel = fs::relative(e.path(), dir);
                std::string top = rel.begin()->string();
                if (top == "snaps" || top == "keys.txt" || top == "out.txt") continue;
                report.files_written++;
                std::string why;
                if (is_data_file(e.path()) && !reads_back(e.path(), why))
                    report.faults.push_back(where + ": " + rel.string() + " " + why);
                else
                    report.files_read_back++;
            }
            if (!options.keep_dirs) fs::remove_all(dir);
        }
        if (reached) report.items_reached++;
    }
    return report;
}
