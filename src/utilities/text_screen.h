#pragma once
// Small helpers shared by the utilities' text-mode screens.
#include <string>
#include <vector>

namespace miran::utilities {

// Paints rows first..last blue (colour 15 on 1).
void paint_rows_blue(int first, int last);
// The single-line box at rows 9 to 15, columns 22 to 58, that holds the file names.
void draw_name_box();
// A message in the name box (centred lines), with a beep; waits for Esc.
void show_text_message(const std::vector<std::string>& lines);
// Back to the 640 x 350 graphics mode with the menu coordinates in force.
void leave_text_screen();

}  // namespace miran::utilities
