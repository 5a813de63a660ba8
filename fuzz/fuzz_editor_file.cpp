// The editor opens any text file; then keys change the buffer. The input is
// the file, optionally followed by 0xFF and a key stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "files/files.h"
#include "utilities/editor_buffer.h"

using namespace miran::files;
using namespace miran::utilities;

namespace {
std::string trimmed(std::string s) {
    if (!s.empty() && s[0] == '\t') s = std::string(6, ' ') + s.substr(1);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void check_state(const editor_state& s) {
    FUZZ_REQUIRE(s.count >= 1 && s.count <= editor_max_lines);
    FUZZ_REQUIRE(s.lines.size() == static_cast<size_t>(s.count) + 1 && s.length.size() == s.lines.size());
    FUZZ_REQUIRE(s.top >= 1 && s.row >= 1 && s.row <= s.visible() && s.line() <= s.count);
    const int len = s.length[static_cast<size_t>(s.line())];
    FUZZ_REQUIRE(s.col >= 1 && s.col <= len + 1);
    for (int i = 1; i <= s.count; ++i) {
        const std::string& l = s.lines[size_t(i)];
        const int n = s.length[size_t(i)];
        FUZZ_REQUIRE(l.size() == static_cast<size_t>(editor_field) && n >= 0 && n <= editor_max_length);
        // Text beyond the recorded length would be shown but not saved.
        const size_t used = l.find_last_not_of(' ');
        FUZZ_REQUIRE(used == std::string::npos || static_cast<int>(used) < n);
    }
}

// Keys from bytes: arrows, Enter, Backspace and printable characters.
std::string key_of(uint8_t b) {
    switch (b % 8) {
        case 0: return std::string("\0H", 2);
        case 1: return std::string("\0P", 2);
        case 2: return std::string("\0K", 2);
        case 3: return std::string("\0M", 2);
        case 4: return "\r";
        case 5: return "\b";
        default: return std::string(1, static_cast<char>(32 + (b >> 3) % 95));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    size_t file_size = 0;
    while (file_size < size && data[file_size] != 0xFF)
        ++file_size;
    fuzz::write_file("TEXT.TXT", data, file_size);
    auto lines = file_read_lines("TEXT.TXT");
    FUZZ_REQUIRE(lines.has_value());

    editor_state s;
    const editor_open_result r = editor_open(*lines, s);
    if (r.fault != editor_open_fault::none) {
        FUZZ_REQUIRE(s.count == 0 && r.line >= 1);  // refused: state untouched, a line named
        return 0;
    }
    check_state(s);
    // An opened file loses nothing when saved unchanged.
    const std::vector<std::string> out = editor_file_lines(s);
    for (size_t i = 0; i < lines->size(); ++i)
        FUZZ_REQUIRE(trimmed(out[i]) == trimmed((*lines)[i]));
    for (size_t i = lines->size(); i < out.size(); ++i)
        FUZZ_REQUIRE(trimmed(out[i]).empty());

    for (size_t i = file_size + 1; i < size; ++i) {
        editor_step(s, key_of(data[i]));
        check_state(s);
    }
    // What is saved opens again as the same text. A typed trailing blank counts
    // in the line's length but cannot be told apart in the file; a tab that a
    // split brought to the front of a line opens as six blanks, like any file's,
    // and a line that then no longer fits is refused rather than cut.
    const std::vector<std::string> saved = editor_file_lines(s);
    FUZZ_REQUIRE(file_write_lines("TEXT.TXT", saved));
    auto again = file_read_lines("TEXT.TXT");
    FUZZ_REQUIRE(again.has_value());
    bool fits = true;
    for (const auto& l : saved)
        fits = fits && trimmed(l).size() <= static_cast<size_t>(editor_max_length);
    editor_state t;
    const editor_open_result reopened = editor_open(*again, t);
    if (!fits) {
        FUZZ_REQUIRE(reopened.fault == editor_open_fault::line_too_long);
        return 0;
    }
    FUZZ_REQUIRE(reopened.fault == editor_open_fault::none && t.count == s.count);
    for (int i = 1; i <= s.count; ++i)
        FUZZ_REQUIRE(trimmed(t.lines[size_t(i)]) == trimmed(s.lines[size_t(i)]));
    return 0;
}
