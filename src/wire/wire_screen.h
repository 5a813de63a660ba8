#pragma once
// Screen pieces shared by the wire analyses: the picture-coordinate title and
// sketch panels, the segmented-wire sketch, the status lines and the matrix dump
// file. The checks of what is typed are the engines' (wire_solutions.h).
#include <string>
#include <vector>

#include "screen/screen.h"

namespace miran::wire {

// Clears to light grey and sets the picture window (x 0..10, y 0..7.5 upward)
// for graphics and fonts; draws the blue title panel with its title centred in font 3.
void draw_wire_title(const std::string& title, float left, float right);
// A light cyan panel with a white border in picture coordinates.
void draw_sketch_panel(float left, float bottom, float right, float top);
// The straight wire cut into modes + 1 segments with numbered mode terminals.
void draw_segmented_wire(float modes);
// Back to menu coordinates and white text.
void use_text_window();
// Row 25: "Esc to backup or quit" between blanks.
void print_backup_status_line();

// Writes "zmatrix.dat"; a failure shows the write-error box.
void dump_impedance_matrix(const std::vector<std::string>& lines);

// The one line that stands in place of results nobody can compute.
void print_unsolvable(float row, float col);
// The caution for segments shorter than about 0.01 wavelength, at column 1.
void print_segment_caution(float row);
// An entry field left with Esc: the caller backs out.
inline bool escaped(screen::entry_status s) { return s == screen::entry_status::escaped; }
// Row 25: the text centred between blanks, in white.
void print_centred_status_line(const std::string& text);

}  // namespace miran::wire
