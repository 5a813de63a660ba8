/*
 * Asks for one or two pattern files, shifts and normalises them together, and shows them as a
 * polar or rectangular plot. Each file goes through a step that reads it and asks for its constant
 * and title, and whose result tells the caller to go on, stop asking or quit. Esc at a prompt ends
 * the whole dialogue without a plot.
 */
#include <string>
#include <vector>

#include "platform/display.h"
#include "files/files.h"
#include "plot/pattern_file.h"
#include "plot/pattern_plot.h"
#include "plot/plot_analyses.h"
#include "screen/screen.h"

namespace miran::plot {

using files::file_read;
using files::file_read_result;
using files::read_fault;
using platform::blue;
using platform::display_color;
using platform::display_line;
using platform::display_palette_reset;
using platform::white;
using screen::blank_cells;
using screen::clear_and_fill;
using screen::draw_panel;
using screen::enter_number;
using screen::enter_text;
using screen::entry_status;
using screen::number_mode;
using screen::print_using;
using screen::set_menu_window;
using screen::show_file_not_found;
using screen::show_read_error;
using screen::show_several_files;
using screen::text_mode;

namespace {

enum class file_step { read, no_more_files, leave };

// Asks for file k's name until a readable pattern file is given, then its
// constant and title. `constant` is shared by both files (the second offers
// the first's); it is added to the levels when both are normalised.
file_step ask_file(int k, pattern& data, float& constant) {
    // File 1 starts on row 6 and file 2 on row 11, either side of the dividing line at 10.5. Each
    // block uses four rows.
    const float row = 5.0f * static_cast<float>(k) + 1.0f;
    const char* prompt = k == 1 ? "Enter first filename or ENTER: " : "Enter second filename or ENTER: ";
    std::string name;
    entry_status status = entry_status::entered;
    while (true) {
        status = enter_text(row, 15, prompt, name, text_mode::free_text);
        if (status == entry_status::escaped) return file_step::leave;
        // An empty first name quits, as there is nothing to plot; an empty second name goes on
        // with the first file alone.
        if (name.empty()) return k == 1 ? file_step::leave : file_step::no_more_files;
        const file_read_result read = file_read(name, pattern_file_read_bytes, true);
        if (read.fault == read_fault::several) {
            show_several_files(name);
        } else if (read.fault != read_fault::none) {
            show_file_not_found();
        } else {
            pattern_read r = read_pattern_text(read.bytes);
            if (r.status.ok()) {
                // The caller's pattern is replaced only after a successful read, so a failed
                // attempt leaves it untouched.
                data = std::move(r.p);
                break;
            }
            show_read_error(0, 1);  // not one angle and level in it
        }
        // Reached after any failed read: the old name is dropped and its cells are cleared before
        // the prompt comes back.
        name.clear();
        blank_cells(row, 15, 52);
    }
    print_using(row + 1, 15, "   (#### data lines read )", {data.count});
    status = enter_number(row + 2, 15, "Add constant to data (dB): ", constant, number_mode::show_always);
    if (status == entry_status::escaped) return file_step::leave;
    std::string title;
    status = enter_text(row + 3, 15, "Pattern title: ", title, text_mode::free_text);
    if (status == entry_status::escaped) return file_step::leave;
    // Set last, because the move above replaces the whole pattern, title included.
    data.title = title;
    return file_step::read;
}

}  // namespace

void run_plot_data_file() {
    display_palette_reset();
    display_color(white, blue);
    set_menu_window();
    clear_and_fill();
    draw_panel(3, 13, 54, 11.2f, "Plot Patterns From Data Files", 2);
    display_line(13.5f, 10.5f, 68.5f, 10.5f);

    // Three elements so that the index equals the file number; element 0 is not used. The array
    // never moves, so the pointers kept in read stay valid, and files[2] stays empty when one file
    // is given.
    pattern files[3];
    std::vector<pattern*> read;
    std::vector<float> constants;
    // Declared outside the loop so that the first file's constant is offered for the second. The
    // value used for each file is copied into constants.
    float constant = 0;
    for (int k = 1; k <= 2; ++k) {
        const file_step step = ask_file(k, files[k], constant);
        if (step == file_step::leave) return;
        if (step == file_step::no_more_files) break;
        read.push_back(&files[k]);
        constants.push_back(constant);
    }
    // 1 or 2 here, since leaving at the first file has already returned.
    const int files_read = static_cast<int>(read.size());
    // Both files together: the highest level of either becomes 0 dB. Typed
    // constants and read levels are finite, which is all it asks.
    shift_and_normalise(read, constants);

    draw_panel(18, 13, 54, 5, "Plot Options", 2);
    std::string letter = "P";
    float range_db = 40;
    entry_status status = enter_text(21, 15, "Polar or rectangular plot (P/R): ", letter, text_mode::one_letter);
    if (status == entry_status::escaped) return;
    if (!enter_plot_range(22, 15, range_db, 52)) return;

    // A range of 40 dB gives 4 rings, or 4 divisions of 10 dB from -40 up to 0. With any other
    // letter nothing is drawn.
    if (letter == "P")
        plot_polar_pattern(files[1], files[2], files_read, range_db / 10.0f, 3.0f);
    else if (letter == "R")
        plot_rectangular_pattern(files[1], files[2], files_read, -90, 30, 6, -range_db, 10, range_db / 10.0f);
}

}  // namespace miran::plot
