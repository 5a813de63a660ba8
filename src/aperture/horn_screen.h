#pragma once
// Screen parts the horn analyses share: the frame, the prompt loop, the
// "Select Action" loop, the plot and file options over the pattern store.
#include <functional>
#include <string>
#include <vector>

#include "aperture/horn_pattern.h"
#include "screen/screen.h"

namespace miran::aperture {

enum class horn_sketch { rectangular, conical, corrugated };

// Title bar, picture box with the sketch, the two panels and the status line.
void draw_horn_frame(const std::string& title, horn_sketch sketch);

// Erases the results rows 19..23 from column 33.
void blank_horn_results();
// Erases the prompt rows 5..10 from column 33.
void blank_horn_prompts();

// Asks the prompts in turn until compute accepts the entries; false after Esc.
// compute checks them and, when they are usable, prints the results and
// computes the patterns, returning true; otherwise the prompts are asked again.
bool enter_horn_data(const std::vector<screen::number_prompt>& prompts, const std::function<bool()>& compute);

// The progress box of the pattern passes.
void horn_progress(int step);

// Draws the menu and lets the user choose; choice in: the item to start on,
// out: 1 enter data, 2 plot options, 3 file options, 0 Esc.
void select_horn_action(int& choice);

// The plot panel and the plot. pattern_type is set to "B" first when reset_pattern_type.
void horn_plot_options(const horn_pattern_store& store, std::string& plot_type, std::string& pattern_type,
                       bool reset_pattern_type);

// The file panel: which plane, the file name, and the pattern data file.
void horn_file_options(const horn_pattern_store& store, const std::string& preset_letter, std::string& file_name);

// Enter Data (item 1, through enter_data: true when it computed), then the
// Select Action loop over the store until Esc. The file panel offers
// file_letter, or the last pattern type answered ("H", else "E") when it is empty.
void run_horn_actions(const std::function<bool()>& enter_data, const horn_pattern_store& store, bool reset_pattern_type,
                      const std::string& file_letter);

}  // namespace miran::aperture
