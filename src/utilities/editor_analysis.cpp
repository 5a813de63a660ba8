// "Edit File": the full-screen editor of text files in the 80 x 25 text mode.
#include <optional>

#include "platform/display.h"
#include "files/files.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "utilities/editor_buffer.h"
#include "utilities/text_screen.h"
#include "utilities/utilities_analyses.h"

namespace miran::utilities {

using files::file_is_directory;
using files::file_read;
using files::file_read_result;
using files::file_split_lines;
using files::file_write_lines;
using files::read_fault;
using platform::beep;
using platform::black;
using platform::blue;
using platform::close_hold;
using platform::close_requested;
using platform::display_color;
using platform::display_locate;
using platform::display_palette;
using platform::display_text_cursor;
using platform::display_text_mode;
using platform::key_wait;
using platform::white;
using platform::yellow;
using screen::blank_cells;
using screen::enter_text;
using screen::entry_status;
using screen::print_at;
using screen::print_using;
using screen::text_mode;

namespace {
void draw_view(const editor_state& s) {
    display_text_cursor(false);
    display_color(white, blue);
    for (int row = 1; row <= editor_view_rows; ++row) {
        int l = s.top + row - 1;
        if (l > s.count)
            blank_cells(static_cast<float>(row), 1, 76);
        else
            print_using(static_cast<float>(row), 1, "  &", {s.lines[static_cast<size_t>(l)]});
    }
}

void draw_frame() {
    display_color(yellow, blue);
    print_at(23, 1, std::string(80, '_'));
    print_at(24, 13, "\xB3 Move cursor: \x18\x19\x1A\x1B   \xB3 Delete char: Backspace  \xB3 Exit and save: Esc");
    print_at(25, 13, "\xB3 New Line:    Enter  \xB3 Inser char:  type char  \xB3 Exit w/o save: Esc");
}

void show_status(const editor_state& s) {
    display_color(yellow, blue);
    print_using(24, 1, "Line: ####", {s.line()});
    print_using(25, 1, "Column: ##", {s.col});
    display_color(white, blue);
    display_locate(s.row, 2 + s.col);
    display_text_cursor(true, 12, 13);
}

std::string open_fault_text(const editor_open_result& r) {
    if (r.fault == editor_open_fault::too_many_lines) return "It holds more than 500 lines";
    return "Line " + std::to_string(r.line) + " is over 72 characters";
}

// The key loop; returns when the user leaves with Esc.
void edit(editor_state& s) {
    draw_view(s);
    draw_frame();
    for (;;) {
        show_status(s);
        editor_action a = editor_step(s, key_wait());
        if (a == editor_action::leave) return;
        if (a == editor_action::refused) beep();
        if (a == editor_action::redraw) draw_view(s);
        if (a == editor_action::reprint_line) {
            display_color(white, blue);
            print_at(static_cast<float>(s.row), 3, s.lines[static_cast<size_t>(s.line())]);
        }
    }
}

// Asks for the name and writes the buffer; false when the write failed. The
// name opened goes back to the file that was read under it. When the window
// is being closed, changed text is not dropped by the Esc answers of the
// close: the name is asked of the user, who may still quit with Esc.
bool save(const editor_state& s, const std::string& opened_name, const std::string& read_path, bool changed) {
    if (close_requested() && !changed) return true;
    std::optional<close_hold> hold;
    if (close_requested()) hold.emplace();
    display_text_cursor(false);  // the field draws its own block cursor
    paint_rows_blue(1, 25);
    draw_name_box();
    print_at(24, 1, std::string(80, '\xCD'));
    print_at(25, 1, std::string(21, ' ') + "Enter to save and quit;   Esc to quit");
    std::string name = opened_name;
    for (;;) {
        if (hold) print_at(10, 26, "Closing: save the text first?");
        const entry_status status = enter_text(12, 26, "Save filename: ", name, text_mode::free_text);
        if (status == entry_status::escaped && changed && close_requested() && !hold) {
            hold.emplace();  // the close came while the name was asked
            continue;
        }
        if (status == entry_status::escaped || name.empty()) return true;
        const std::string& target = name == opened_name && !read_path.empty() ? read_path : name;
        if (file_write_lines(target, editor_file_lines(s))) return true;
        show_text_message({"Cannot write " + name, "The text is kept: edit on"});
        return false;
    }
}

enum class open_step { opened, ask_again, leave };

// Reads the file of that name into the buffer (a missing one opens empty).
// A name that is no file is asked again; a file that does not fit is left.
open_step open_file(const std::string& name, editor_state& s, std::string& read_path) {
    if (file_is_directory(name)) {
        show_text_message({name + " is a folder", "Type the name of a file"});
        return open_step::ask_again;
    }
    file_read_result read = file_read(name, editor_max_file_bytes);
    if (read.fault == read_fault::several) {
        show_text_message({"Several files differ from", name, "only in case: none is opened"});
        return open_step::ask_again;
    }
    if (read.fault == read_fault::too_large) {
        show_text_message({name + " cannot be edited:", "It is over 64 KB"});
        return open_step::leave;
    }
    if (read.fault == read_fault::unreadable) {
        show_text_message({"Cannot read " + name});
        return open_step::leave;
    }
    std::vector<std::string> file_lines;
    if (read.fault == read_fault::none) {
        // One line past the buffer is enough to tell that it does not fit.
        file_lines = file_split_lines(read.bytes, editor_max_lines + 1);
        read_path = read.path;
    }
    editor_open_result opened = editor_open(file_lines, s);
    if (opened.fault != editor_open_fault::none) {
        // Its fixed fields would cut the file; nothing is opened or changed.
        show_text_message({name + " cannot be edited:", open_fault_text(opened)});
        return open_step::leave;
    }
    return open_step::opened;
}
}  // namespace

void run_text_editor() {
    display_text_mode();
    display_text_cursor(false);
    display_palette(0, black);
    editor_state s;
    std::string name, read_path;
    for (;;) {
        paint_rows_blue(1, 25);
        draw_name_box();
        name.clear();
        entry_status status = enter_text(12, 26, "Enter filename: ", name, text_mode::free_text);
        if (status == entry_status::escaped || name.empty()) {
            leave_text_screen();
            return;
        }
        open_step step = open_file(name, s, read_path);
        if (step == open_step::leave) {
            leave_text_screen();
            return;
        }
        if (step == open_step::opened) break;
    }
    for (int row = 9; row <= 15; ++row)
        blank_cells(static_cast<float>(row), 22, 37);
    const std::vector<std::string> as_opened = editor_file_lines(s);
    for (;;) {
        edit(s);
        if (save(s, name, read_path, editor_file_lines(s) != as_opened)) break;
        paint_rows_blue(1, 25);
    }
    display_text_cursor(false);
    leave_text_screen();
}

}  // namespace miran::utilities
