// Acceptance cases: each pair of files in acceptance/ (a key script and the
// text it must leave on the screen) runs the real program once. The format is
// described in acceptance/README.md.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

namespace fs = std::filesystem;

const fs::path case_dir = fs::path(MIRAN_TEST_DIR) / "acceptance";

// The status line of the main menu; the menu boxes themselves are drawn in
// the proportional fonts, which text snapshots do not hold.

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    if (!fs::is_directory(case_dir)) return names;
    for (const auto& entry : fs::directory_iterator(case_dir)) {
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The program matches names without regard to case and rewrites a file under
// the name it was read by, so a file named in an expectation is found so too.
fs::path written_file(const fs::path& dir, const std::string& name) {
    if (fs::exists(dir / name)) return dir / name;
    auto upper = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (upper(entry.path().filename().string()) == upper(name)) found.push_back(entry.path());
    return found.size() == 1 ? found[0] : dir / name;
}

std::vector<std::string> read_lines(const fs::path& p) {
    std::vector<std::string> lines;
    std::istringstream in(e2e::read_file(p));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The key script without its comment lines; line ends carry no keys.
std::string read_keys(const fs::path& p) {
    std::string keys;
    for (const auto& line : read_lines(p)) {
        if (line.empty() || line[0] == '#') continue;
        keys += line + "\n";
    }
    return keys;
}

struct expectation {
    int line_number = 0;   // in the .expect file, for the failure message
    bool is_file = false;  // a line of a written file instead of a snapshot
    std::string file_name;
    int snap = 0;  // 1-based; 0 for the last snapshot
    int row = 0;   // 0: anywhere on the screen (snapshots) / the file
    int col = 0;   // 0: anywhere in the row; for files: exact line when row > 0
    std::string text;
};

struct case_expectations {
    std::vector<expectation> checks;
    std::vector<std::string> errors;
};

// "snap N [row R [col C]]: text", "file NAME [line L]: text".
case_expectations read_expectations(const fs::path& p) {
    case_expectations expected;
    int number = 0;
    for (const auto& line : read_lines(p)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            expected.errors.push_back("line " + std::to_string(number) + ": no \": \" in \"" + line + "\"");
            continue;
        }
        expectation e;
        e.line_number = number;
        e.text = line.substr(colon + 2);
        std::istringstream head(line.substr(0, colon));
        std::string word, value;
        bool ok = true;
        head >> word >> value;
        if (word == "snap") {
            e.snap = value == "last" ? 0 : std::atoi(value.c_str());
            ok = value == "last" || e.snap > 0;
            while (ok && head >> word >> value) {
                if (word == "row")
                    e.row = std::atoi(value.c_str());
                else if (word == "col")
                    e.col = std::atoi(value.c_str());
                else
                    ok = false;
            }
            ok = ok && e.row >= 0 && e.row <= 25 && e.col >= 0 && e.col <= 80 && (e.col == 0 || e.row > 0);
        } else if (word == "file") {
            e.is_file = true;
            e.file_name = value;
            ok = !value.empty();
            if (ok && head >> word >> value) {
                ok = word == "line" && std::atoi(value.c_str()) > 0;
                e.row = std::atoi(value.c_str());
            }
        } else {
            ok = false;
        }
        if (!ok)
            expected.errors.push_back("line " + std::to_string(number) + ": cannot read \"" + line + "\"");
        else
            expected.checks.push_back(e);
    }
    return expected;
}

std::string numbered(const std::vector<std::string>& snap) {
    std::string s = "    ";
    for (int c = 1; c <= 80; ++c)
        s += static_cast<char>('0' + c % 10);
    s += "\n";
    for (size_t i = 0; i < snap.size(); ++i) {
        const std::string label = std::to_string(i + 1);
        s += std::string(3 - label.size(), ' ') + label + "|" + snap[i] + "|\n";
    }
    return s;
}

bool all_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// "nan" or "inf" standing as a word, in any letter case, with or without a sign.
bool has_non_number(const std::string& line) {
    auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(line[i])) != 0; };
    std::string lower = line;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"}) {
        for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
            const bool starts = at == 0 || !letter(at - 1);
            const bool ends = at + 3 == line.size() || !letter(at + 3);
            if (starts && ends) return true;
        }
    }
    return false;
}

class AcceptanceCase : public testing::TestWithParam<std::string> {};

TEST_P(AcceptanceCase, ShowsItsExpectedScreens) {
    const std::string name = GetParam();
    const case_expectations expected = read_expectations(case_dir / (name + ".expect"));
    for (const auto& error : expected.errors)
        ADD_FAILURE() << name << ".expect " << error;
    ASSERT_TRUE(expected.errors.empty());
    ASSERT_FALSE(expected.checks.empty()) << name << ".expect holds no expectation";

    std::vector<std::pair<std::string, std::string>> files;
    const fs::path file_dir = case_dir / (name + ".files");
    if (fs::is_directory(file_dir)) {
        for (const auto& entry : fs::directory_iterator(file_dir))
            files.emplace_back(entry.path().filename().string(), e2e::read_file(entry.path()));
    }
    const e2e::run_result r = e2e::run(read_keys(case_dir / (name + ".keys")), files, name);
    EXPECT_EQ(r.exit_status, 0) << "work folder " << r.work_dir;
    ASSERT_FALSE(r.snaps.empty()) << "work folder " << r.work_dir;
    // A sanitizer report that does not end the program still fails the case.
    const std::string output = e2e::read_file(r.work_dir / "out.txt");
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;

    for (size_t i = 0; i < r.snaps.size(); ++i) {
        for (size_t row = 0; row < r.snaps[i].size(); ++row) {
            EXPECT_FALSE(has_non_number(r.snaps[i][row]))
                << "snapshot " << i + 1 << " row " << row + 1 << " shows a non-number:\n"
                << numbered(r.snaps[i]);
        }
    }
    for (const auto& e : expected.checks) {
        const std::string where = name + ".expect line " + std::to_string(e.line_number) + ": \"" + e.text + "\"";
        if (e.is_file) {
            const fs::path p = written_file(r.work_dir, e.file_name);
            ASSERT_TRUE(fs::exists(p)) << where << ": the program wrote no " << e.file_name;
            const auto lines = read_lines(p);
            auto starts = [&](const std::string& l) { return l.rfind(e.text, 0) == 0; };
            const bool found = e.row > 0 ? static_cast<size_t>(e.row) <= lines.size() && starts(lines[e.row - 1])
                                         : std::any_of(lines.begin(), lines.end(), starts);
            EXPECT_TRUE(found) << where << "\n" << e2e::read_file(p);
            continue;
        }
        const size_t index = e.snap == 0 ? r.snaps.size() - 1 : static_cast<size_t>(e.snap - 1);
        if (index >= r.snaps.size()) {
            ADD_FAILURE() << where << ": only " << r.snaps.size() << " snapshots were taken";
            continue;
        }
        const auto& snap = r.snaps[index];
        bool found = false;
        if (e.text == "<blank>") {
            found = e.row > 0 && e.row <= static_cast<int>(snap.size()) && all_blank(snap[e.row - 1]);
        } else if (e.row > 0) {
            found = e2e::has_text_at(snap, e.row, e.col, e.text);
        } else {
            for (int row = 1; row <= static_cast<int>(snap.size()) && !found; ++row)
                found = e2e::has_text_at(snap, row, 0, e.text);
        }
        EXPECT_TRUE(found) << where << " not on snapshot " << index + 1 << ":\n" << numbered(snap);
    }
}

// Test names allow letters, digits and underscores only.
std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Acceptance, AcceptanceCase, testing::ValuesIn(case_names()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AcceptanceCase);

TEST(AcceptanceRunner, RecognisesNonNumbersAsWordsOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"Gain= nan dB", true},           {"Z= -inf", true},  {"INF", true},          {"x=NaN,", true},
        {"Infinite Dipole Array", false}, {"Finance", false}, {"Information", false}, {"banana", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(has_non_number(text), expected) << text;
}

TEST(AcceptanceRunner, EveryKeyScriptHasItsExpectations) {
    for (const auto& name : case_names())
        EXPECT_TRUE(fs::exists(case_dir / (name + ".expect"))) << name;
}

}  // namespace
