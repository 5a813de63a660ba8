// "Directory": the listing of the current directory on a text screen.
#include <filesystem>

#include "platform/display.h"
#include "files/files.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "utilities/directory_layout.h"
#include "utilities/text_screen.h"
#include "utilities/utilities_analyses.h"

namespace miran::utilities {

using files::dir_entry;
using files::directory_free_bytes;
using files::directory_list;
using numeric::key_is_char;
using platform::blue;
using platform::display_cls;
using platform::display_color;
using platform::display_text_cursor;
using platform::display_text_mode;
using platform::key_wait;
using platform::white;
using screen::print_at;

namespace key = numeric::key;

namespace {
// Shows the current directory as a scrolling text screen. The entries are read once, turned into
// finished lines by directory_listing_lines, and after that only `first`, the 1-based number of
// the top visible line, changes. Each key goes through listing_scroll_step, and draw_listing
// repaints the rows between the rules when that number moves. Esc ends the loop, and
// leave_text_screen then puts the graphics screen back.
constexpr int first_row = 3, last_row = 23;
constexpr int rows_shown = last_row - first_row + 1;

// The rows between the rules from listing line `first` on, and the rules
// marked where more lies beyond them.
void draw_listing(const std::vector<std::string>& lines, int first) {
    display_color(white, blue);
    for (int row = first_row; row <= last_row; ++row) {
        // Listing lines count from 1 and the vector from 0: with first = 1, row 3 gives index 0.
        size_t i = static_cast<size_t>(first + row - first_row - 1);
        std::string text = i < lines.size() ? lines[i] : std::string();
        // Padding to the full width wipes what the row showed before the scroll.
        text.resize(80, ' ');
        print_at(static_cast<float>(row), 1, text);
    }
    print_at(first_row - 1, 1, listing_rule(first > 1, false));
    print_at(last_row + 1, 1, listing_rule(first + rows_shown - 1 < static_cast<int>(lines.size()), true));
}
}  // namespace

void run_directory_listing() {
    display_cls();
    display_text_mode();
    paint_rows_blue(1, 25);
    std::vector<listing_entry> entries;
    for (const dir_entry& e : directory_list(".")) {
        if (e.name != "." && e.name != "..") entries.push_back({e.name, e.is_dir});
    }
    // With an error code the call does not throw; on failure the path is empty and the heading
    // stands without one.
    std::error_code ec;
    std::string path = std::filesystem::current_path(ec).string();
    std::vector<std::string> lines = directory_listing_lines(path, entries, directory_free_bytes("."));
    int first = 1;
    draw_listing(lines, first);
    print_at(25, 1, listing_status_row(static_cast<int>(lines.size()) > rows_shown));
    display_text_cursor(false);
    for (;;) {
        std::string k = key_wait();
        if (key_is_char(k, key::esc)) break;
        int next = listing_scroll_step(first, static_cast<int>(lines.size()), rows_shown, k);
        // An unchanged position means a key that does not scroll, or an end of the listing already
        // reached.
        if (next != first) {
            first = next;
            draw_listing(lines, first);
        }
    }
    leave_text_screen();
}

}  // namespace miran::utilities
