/*
 * Starts the real program once per run in its own temporary folder, feeds it a seeded key stream
 * and judges it from outside by what it leaves behind. For each menu item a picture of the menu is
 * taken first, so a run can tell whether the item's screen ever came up. Then come the runs: keys
 * into the item, a snapshot, random keys, and Esc presses to get out. Exit status, captured
 * output, snapshots and written files are checked in that order, and each failed check adds a line
 * to the report instead of stopping the soak. Settings files get a further round trip through the
 * program, which reuses the same folder, so the folder is removed last.
 */
#include "soak.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "numeric/format.h"
#include "plot/pattern_file.h"
#include "utilities/editor_buffer.h"

using namespace miran::numeric;
using namespace miran::plot;
using namespace miran::utilities;

namespace fs = std::filesystem;

// The position in this table is the item number used by callers, counted from 1, and it also goes
// into the seed. Reordering or inserting rows therefore changes both which item a number means and
// the keys it gets. Item 26, for example, is category 6, item 1.
const std::vector<menu_item_ref>& soak_menu_items() {
    static const std::vector<menu_item_ref> items = {
        {1, 1, "Dipole Antenna Analysis"},
        {1, 2, "Dipole RCS Analysis"},
        {1, 3, "Folded Dipole Analysis"},
        {1, 4, "Yagi Array Analysis"},
        {1, 5, "LPDA Design"},
        {2, 1, "Linear Array Pattern"},
        {2, 2, "Planar Array Pattern"},
        {2, 3, "Grating Lobe Diagram"},
        {2, 4, "Finite Dipole Array Analysis"},
        {2, 5, "Infinite Dipole Array Analysis"},
        {3, 1, "E-plane Sectoral Horn"},
        {3, 2, "H-plane Sectoral Horn"},
        {3, 3, "Pyramidal Horn"},
        {3, 4, "Conical Horn"},
        {3, 5, "Corrugated Conical Horn"},
        {3, 6, "Parabolic Reflector"},
        {4, 1, "Rectangular Patch"},
        {4, 2, "Circular Patch"},
        {4, 3, "Aperture Coupled Patch"},
        {5, 1, "Microstrip Line"},
        {5, 2, "Stripline"},
        {5, 3, "Coaxial Line"},
        {5, 4, "Two-Wire Line"},
        {5, 5, "Rectangular Waveguide"},
        {5, 6, "Surface Waveguide"},
        {6, 1, "Plot Data File"},
        {6, 2, "Edit File"},
        {6, 3, "Directory"},
    };
    return items;
}

namespace {

// A count of zero or less gives an empty string, which is what the first category and the first
// item need.
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Turns a position into key presses, taking both bars to start on their first entry. Category 2,
// item 3 becomes one Down, Enter, two Downs, Enter.
std::string menu_prefix(const menu_item_ref& m) {
    return repeat("<Down>", m.category - 1) + "<Enter>" + repeat("<Down>", m.item - 1) + "<Enter>";
}

// Typed values are mostly plausible numbers so the runs get past the first
// checks and into the computations; the rest is noise and navigation.
std::string random_key(std::mt19937_64& rng) {
    // These names share the last five percent of the draws; some of them, such as Enter and the
    // arrows, also have a larger share of their own below.
    static const char* named[] = {"<Enter>", "<Esc>", "<Backspace>", "<Up>",   "<Down>", "<Left>", "<Right>",
                                  "<Home>",  "<End>", "<PgUp>",      "<PgDn>", "<Ins>",  "<Del>",  "<Tab>",
                                  "<F1>",    "<F2>",  "<F5>",        "<F10>",  "<F12>"};
    std::uniform_int_distribution<int> pick(0, 999);
    // The limits below are running totals in thousandths, so a key's share is the gap to the limit
    // before it: digits get 330 of 1000, Enter 740 - 490 = 250. Some branches draw a second number
    // and others don't, so moving one limit changes the rest of the stream for a given seed.
    int p = pick(rng);
    if (p < 330) return std::string(1, static_cast<char>('0' + pick(rng) % 10));
    if (p < 380) return ".";
    if (p < 400) return "-";
    if (p < 405) return "+";
    if (p < 410) return "E";
    if (p < 470) {
        // The divisor 9 below is the number of letters here and must change with the string.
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

// Reads in binary so that carriage returns survive for the line-form checks. A file that can't be
// opened gives an empty string, not an error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The cast matters because the character functions are undefined for negative values, which a
// plain char can hold in snapshot or file text.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// "nan", "inf" or "infinity" as a word of its own, in any case.
bool has_nan_or_inf(const std::string& text) {
    std::string low = text;
    for (auto& c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "infinity" needs its own entry: "inf" is found inside it, but the letter after it fails the
    // whole-word test.
    for (const char* w : {"nan", "inf", "infinity"}) {
        const size_t n = std::strlen(w);
        // The search resumes one character on, so a hit inside a longer word does not hide a later
        // real one. "finance" contains "nan" but has letters on both sides and passes; "Z = nan
        // ohm" is caught.
        for (size_t i = low.find(w); i != std::string::npos; i = low.find(w, i + 1)) {
            const bool starts = i == 0 || !is_letter(low[i - 1]);
            const bool ends = i + n == low.size() || !is_letter(low[i + n]);
            if (starts && ends) return true;
        }
    }
    return false;
}

// The general number form: -?digits[.digits] or -?.digits, then E+dd or E-dd.
bool general_number_form(const std::string& t) {
    // The caller passes at least one character, since an item begins at a character that is not a
    // separator.
    size_t i = t[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++digits;
    }
    // Refuses a lone sign or point, which the loops above would otherwise let through.
    if (digits == 0) return false;
    if (i == t.size()) return true;
    // The exponent must be exactly four characters, and testing that length first keeps the
    // indexing in range. In "-1.5E-07" the scan stops at 4 of 8 and "E-07" fits; "1E+123" leaves
    // five and is refused.
    return t.size() - i == 4 && t[i] == 'E' && (t[i + 1] == '-' || t[i + 1] == '+') &&
           std::isdigit(static_cast<unsigned char>(t[i + 2])) && std::isdigit(static_cast<unsigned char>(t[i + 3]));
}

// Data files the program writes must read back: every item a quoted text or a
// number in the general number form, and the program's own free-format reader
// must find the same number of items.
bool reads_back(const fs::path& p, std::string& why) {
    std::string text = read_file(p);
    // Done before the item scan, so that a nan or inf gets its own message instead of being
    // reported as an item that is not a number. It also covers words inside quoted text.
    if (has_nan_or_inf(text)) {
        why = "holds nan or inf";
        return false;
    }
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
            // The next quote closes the text, with no escape form, so commas, blanks and line ends
            // between the two belong to one item.
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                why = "has an unclosed quoted text";
                return false;
            }
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != '\r' && text[j] != '\n')
            ++j;
        std::string tok = text.substr(i, j - i);
        if (!general_number_form(tok)) {
            why = "holds an item that is not a number: \"" + tok.substr(0, 40) + "\"";
            return false;
        }
        i = j;
    }
    // The second, independent count: the scan above proves the form of the items, this one proves
    // the program's reader splits them alike. The text 45,-3.2 followed by a line -1.5E-07,"T"
    // must give 4 both times.
    free_format_reader reader(text);
    std::string item;
    int read = 0;
    while (reader.next_text(item))
        ++read;
    if (read != tokens) {
        why = "reads back as " + std::to_string(read) + " items, not " + std::to_string(tokens);
        return false;
    }
    return true;
}

// Compares the extension in upper case, so ".ini" and ".INI" are both taken as settings.
bool is_settings_file(const fs::path& p) {
    std::string ext = p.extension().string();
    for (auto& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".INI";
}

// Pattern data files (two numbers on every line) must give the pattern reader
// one point per line.
bool pattern_reads_back(const std::string& text, std::string& why) {
    // Counts lines while testing that the file has the pattern shape at all; the pattern reader is
    // called only once the whole text has passed.
    int lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, (nl == std::string::npos ? text.size() : nl) - start);
        free_format_reader r(line);
        std::string item;
        int n = 0;
        while (r.next_text(item))
            ++n;
        // One line of another shape is enough to make the whole file exempt, and exempt counts as
        // success here.
        if (n != 2 || line.find('"') != std::string::npos) return true;  // not a pattern file
        ++lines;
        // A last line without a newline is still counted, while a newline at the very end starts
        // no extra empty line.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (lines == 0) return true;
    const pattern_read r = read_pattern_text(text);
    const int pairs = r.pairs;
    const pattern& p = r.p;
    // The reader must count every pair but store no more than its limit, so the two numbers are
    // checked separately: pairs against lines, stored points against the capped figure.
    const int kept = lines < max_pattern_points ? lines : max_pattern_points;
    if (pairs != lines || p.count != kept) {
        why = "reads back as " + std::to_string(p.count) + " pattern points, not " + std::to_string(kept);
        return false;
    }
    return true;
}

// The editor saves every line as its whole fixed field.
bool editor_form(const std::string& text) {
    // An empty file is not taken as the editor's and goes through the data file checks instead.
    if (text.empty()) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find("\r\n", start);
        // Recognises the editor's files by shape alone: each line, the last one included, must be
        // exactly one field long and end in CR LF. One line of another length sends the file to
        // the data checks.
        if (nl == std::string::npos || nl - start != static_cast<size_t>(editor_field)) return false;
        start = nl + 2;
    }
    return true;
}

// Files the editor saved must open in the editor again.
bool opens_in_editor(const fs::path& p, std::string& why) {
    std::vector<std::string> lines;
    std::string text = read_file(p);
    size_t start = 0;
    while (start < text.size()) {
        // Splits on LF and drops one CR before it. A final line end adds no empty line, so the
        // editor is given as many lines as were saved and its line limit is not tripped by the
        // split.
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, (nl == std::string::npos ? text.size() : nl) - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    editor_state s;
    editor_open_result r = editor_open(lines, s);
    if (r.fault != editor_open_fault::none) {
        why = "does not open in the editor again (line " + std::to_string(r.line) + ")";
        return false;
    }
    return true;
}

// Runs the program on `keys` in `dir`; the exit code (137 after the kill).
int run_program(const std::string& binary, const fs::path& dir, const std::string& keys, int timeout_seconds,
                const std::string& out_name) {
    // The temporary stream is closed at the end of this statement, so the keys are fully on disk
    // before the program starts.
    std::ofstream(dir / "keys.txt", std::ios::binary) << keys;
    // The shell changes folder first, which is why the key file, snapshot folder and output name
    // can be relative. For the same reason the binary should be given as an absolute path.
    std::string cmd = "cd '" + dir.string() + "' && timeout -s KILL " + std::to_string(timeout_seconds) + " '" +
                      binary + "' --headless --keys keys.txt --snap-dir snaps > " + out_name + " 2>&1";
    int st = std::system(cmd.c_str());
    // A death by signal appears as 128 plus the signal number, so a segmentation fault, signal 11,
    // is reported as 139.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
}

// Empty text counts as blank too, not only a screen of spaces and line ends.
bool blank_screen(const std::string& text) { return text.find_first_not_of(" \n") == std::string::npos; }

// Numbers are padded to three places: 2 with "txt" gives snap-002.txt.
fs::path snap_path(const fs::path& dir, int i, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "snap-%03d.%s", i, ext);
    return dir / "snaps" / name;
}

// The main menu as it stands with the bar on the item: what the first
// snapshot shows when the item returned at once or was never entered.
std::string menu_reference(const std::string& binary, const menu_item_ref& m, int timeout_seconds) {
    // The process id and the item are part of the name, so soaks running side by side do not share
    // a folder.
    fs::path dir = fs::temp_directory_path() / ("miran-soak-" + std::to_string(::getpid()) + "-menu-" +
                                                std::to_string(m.category) + "-" + std::to_string(m.item));
    fs::remove_all(dir);
    fs::create_directories(dir / "snaps");
    // These are the same keys as for entering the item, less the final Enter, so the bar stands on
    // the item without opening it. The exit status is not looked at; if no picture was made, the
    // result is empty.
    run_program(binary, dir, repeat("<Down>", m.category - 1) + "<Enter>" + repeat("<Down>", m.item - 1) + "<Snap>",
                timeout_seconds, "out.txt");
    std::string png = read_file(snap_path(dir, 1, "png"));
    fs::remove_all(dir);
    return png;
}

}  // namespace

std::string soak_random_keys(uint64_t seed, int count, int snap_every) {
    // The generator is local, so the stream depends on nothing but the arguments and a reported
    // seed can be replayed.
    std::mt19937_64 rng(seed);
    std::string keys;
    for (int i = 1; i <= count; ++i) {
        keys += random_key(rng);
        // Snapshots take no random draw, so another interval leaves the keys themselves unchanged.
        // With 600 keys and an interval of 40 there are 15; zero or less turns them off.
        if (snap_every > 0 && i % snap_every == 0) keys += "<Snap>";
        if (i % 20 == 0) keys += "\n";
    }
    return keys;
}

soak_report run_soak(const std::string& binary, const soak_options& options) {
    soak_report report;
    // A missing or non-executable program gives one fault and a report with zero runs.
    if (::access(binary.c_str(), X_OK) != 0) {
        report.faults.push_back("no program to run at " + binary);
        return report;
    }
    const auto& all = soak_menu_items();
    std::vector<int> items = options.items;
    if (items.empty())
        for (size_t i = 1; i <= all.size(); ++i)
            items.push_back(static_cast<int>(i));

    for (int index : items) {
        // Item numbers count from 1; zero or a number past the table makes at() throw.
        const menu_item_ref& m = all.at(static_cast<size_t>(index - 1));
        const std::string menu_png = menu_reference(binary, m, options.timeout_seconds);
        bool reached = false;
        for (int r = 0; r < options.runs_per_item; ++r) {
            // Mixes base seed, item and run so that runs differ: base 1, item 26, run 0 gives
            // 1000003 + 205894 = 1205897. The fault lines show this derived value, which goes
            // straight into soak_random_keys, not into the options.
            uint64_t seed =
                options.seed * 1000003ULL + static_cast<uint64_t>(index) * 7919ULL + static_cast<uint64_t>(r);
            std::string where = std::string(m.name) + " seed " + std::to_string(seed);
            fs::path dir = fs::temp_directory_path() / ("miran-soak-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(index) + "-" + std::to_string(r));
            // Clears leftovers of an earlier process with the same id, which would otherwise be
            // counted as this run's snapshots and files.
            fs::remove_all(dir);
            fs::create_directories(dir / "snaps");
            // The menu again after the item returns, then enough Esc to leave the program.
            const std::string leave = repeat("<Esc>", 60);
            // The snapshot directly after the menu keys has to stay the first one, because it is
            // compared with the menu picture below.
            std::string keys = menu_prefix(m) + "<Snap>\n" +
                               soak_random_keys(seed, options.keys_per_run, options.snap_every) + "\n" + leave;
            int code = run_program(binary, dir, keys, options.timeout_seconds, "out.txt");
            report.runs++;
            report.keys_driven += options.keys_per_run;
            std::string out = read_file(dir / "out.txt");
            // 137 is the kill sent by timeout and 124 is the status timeout itself uses when time
            // runs out. Both are tested before the general case so that a hang gives one fault,
            // not two.
            if (code == 137 || code == 124)
                report.faults.push_back(where + ": hung (killed after timeout)");
            else if (code != 0)
                report.faults.push_back(where + ": exit status " + std::to_string(code) + ": " + out.substr(0, 400));
            // Checked apart from the exit status, since a sanitizer can print a runtime error and
            // let the program go on to end with 0.
            if (out.find("Sanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos)
                report.faults.push_back(where + ": sanitizer report: " + out.substr(0, 600));

            int last = 0;
            // Walks the numbers upward and stops at the first gap, leaving the number of the final
            // snapshot in last.
            for (int i = 1;; ++i) {
                fs::path p = snap_path(dir, i, "txt");
                if (!fs::exists(p)) break;
                last = i;
                std::string text = read_file(p);
                report.snapshots_checked++;
                // One run whose first picture differs from the menu is enough for the whole item;
                // later runs do not reset it.
                if (i == 1 && read_file(snap_path(dir, 1, "png")) != menu_png) reached = true;
                if (has_nan_or_inf(text)) report.faults.push_back(where + ": nan or inf on " + p.filename().string());
            }
            // Leaving the program clears the screen; anything on the last one
            // means the Esc keys did not get back out.
            if (code == 0 && last > 0 && !blank_screen(read_file(snap_path(dir, last, "txt"))))
                report.faults.push_back(where + ": still running after " + std::to_string(60) + " Esc keys");

            std::vector<fs::path> settings;
            for (const auto& e : fs::recursive_directory_iterator(dir)) {
                if (!e.is_regular_file()) continue;
                fs::path rel = fs::relative(e.path(), dir);
                // The first part of the relative path decides, so everything below the snapshot
                // folder is skipped along with the harness's own two files.
                std::string top = rel.begin()->string();
                if (top == "snaps" || top == "keys.txt" || top == "out.txt") continue;
                report.files_written++;
                std::string why;
                // The random keys roam the menu, so any run may have saved a file from the editor.
                const bool from_editor = editor_form(read_file(e.path()));
                // Editor files hold free text, so they only have to open again; the others must
                // pass the number check and then the pattern check, and the reason comes from the
                // first that fails.
                bool ok = from_editor ? opens_in_editor(e.path(), why)
                                      : reads_back(e.path(), why) && pattern_reads_back(read_file(e.path()), why);
                if (!ok)
                    report.faults.push_back(where + ": " + rel.string() + " " + why);
                else if (!from_editor && is_settings_file(e.path()))
                    settings.push_back(e.path());
                else
                    report.files_read_back++;
            }
            // A settings file is read back by the analysis itself. Values it
            // cannot use fall back to defaults on reading, so entering and
            // leaving once settles the file; a second time must then write it
            // back unchanged.
            if (!settings.empty()) {
                // The order matters: settle the files, take their contents, then run again and
                // compare. Taking the contents before the first run would report values that were
                // merely replaced by defaults.
                run_program(binary, dir, menu_prefix(m) + leave, options.timeout_seconds, "again.txt");
                std::vector<std::string> before;
                for (const auto& p : settings)
                    before.push_back(read_file(p));
                run_program(binary, dir, menu_prefix(m) + leave, options.timeout_seconds, "again.txt");
                for (size_t i = 0; i < settings.size(); ++i) {
                    std::string after = read_file(settings[i]);
                    std::string why;
                    // The form is checked again because the settling run may have rewritten the
                    // file since its first check. If the texts differ, that check is skipped and
                    // the reason stays empty.
                    if (after == before[i] && reads_back(settings[i], why)) {
                        report.files_read_back++;
                    } else {
                        report.faults.push_back(where + ": " + settings[i].filename().string() +
                                                " is not written back the same after reading it: \"" +
                                                before[i].substr(0, 200) + "\" became \"" + after.substr(0, 200) +
                                                "\" " + why);
                    }
                }
            }
            // Comes after the settings runs, which still need the folder.
            if (!options.keep_dirs) fs::remove_all(dir);
        }
        // An item that never came up is listed apart and is not a fault; the caller decides what
        // to make of it.
        if (reached)
            report.items_reached++;
        else
            report.not_reached.push_back(m.name);
    }
    return report;
}
