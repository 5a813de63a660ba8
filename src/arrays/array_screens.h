#pragma once
// Screen parts shared by the linear and planar array analyses: the amplitude,
// phase and element dialogs, the coefficient table, the panel lines, and the
// steps both analyses take in the same way. The entries, their checks and the
// preparation of a pattern are the engine's (array_entries.h).
#include <string>
#include <vector>

#include "arrays/array_entries.h"

namespace miran::arrays {

const std::vector<std::string>& amplitude_menu();
const std::vector<std::string>& phase_menu();
const std::vector<std::string>& element_menu();
const std::vector<std::string>& select_action_menu();
const std::vector<std::string>& select_entry_menu();

// Status: 2 Esc at the menu, 1 Esc at a prompt (open the dialog again), -1 completed.
void enter_amplitude_distribution(float top, float left, int n, int width, const std::vector<std::string>& menu,
                                  amplitude_entries& a, int& status);
void enter_element_type(float top, float left, int n, int width, const std::vector<std::string>& menu,
                        element_entries& e, int& status);

// A data file name typed at (row, col): asked until it names a file that exists
// and that the settings file can store; false after Esc. Refusals blank the row
// from column 33 and clear the name.
bool enter_data_file_name(float row, float col, std::string& name);

// The scrolling table of amplitudes and phases; returns on Esc.
void show_coefficient_table(float top, float left, float bottom, float right, int ntot,
                            const std::vector<float>& amplitude, const std::vector<float>& phase_deg);

// Lines of the entry panel that both analyses share.
void print_amplitude_lines(const amplitude_entries& a);
void print_element_lines(const element_entries& e);
void print_array_status_line();

// The title bar in the picture window (0..10 by 0..7.5, y up), white on blue, the title centred.
void draw_array_title(const std::string& title, float left, float right);
// Menu coordinates again for the screen and the font.
void use_screen_window();

// Pattern, plots, files and directivity steps.
void erase_action_area();
void run_progress(int step);  // the engines' progress callback: the box at row 18, column 5
void show_directivity(const array_setup& setup, float peak);
// The 2-second box that the action chosen needs a computed pattern.
void show_no_pattern();
// The 2-second box that a file name holds a character the settings file cannot keep.
void show_unstorable_name();
// Writes `lines` to the named file or says that it cannot; false after a failure.
bool write_file_or_report(const std::string& name, const std::vector<std::string>& lines);
std::vector<std::string> number_lines(const std::vector<float>& values, int count);

}  // namespace miran::arrays
