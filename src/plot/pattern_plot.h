#pragma once
// The two full-screen pattern plots with their read-out cursor, and the grid
// circle they share with the grating lobe diagram. Levels come in already
// relative to the maximum; the plots do not normalise. Each plot returns on
// Esc and leaves itself on the screen with its window and palette in force,
// the view reset to the whole screen; the caller redraws its own screen, or
// plots through show_pattern_plot, which puts it back.
#include <string>
#include <vector>

#include "plot/pattern_file.h"

namespace miran::plot {

// A circle in the current colour and window: style 0 solid (10-degree chords),
// 1 dashed (requires 0 < radius <= 5).
void draw_circle(float cx, float cy, float radius, int style);

// The widest plot range (dB) a caller offers: every ring or division is drawn
// and labelled, so a range much beyond this only runs on and on.
constexpr float max_plot_range_db = 1000;

// An analysis's plot over its screen: polar for plot_type "P", rectangular
// (-90..90 degrees by 30, range_db down by 10) for "R", nothing otherwise;
// then the screen as it was, in menu coordinates with white text.
void show_pattern_plot(const std::string& plot_type, const pattern& p1, const pattern& p2, int pattern_count,
                       float range_db);

// The "Plot range (dB): " prompt at (row, col), asked until the range can be
// drawn (0 < range <= max_plot_range_db; no scale without a positive range);
// blank_width cells are cleared after a refusal. False after Esc.
bool enter_plot_range(float row, float col, float& range_db, int blank_width);

// pattern_count 1 draws p1 only, 2 both (a pattern with count 0 is not drawn).
// ring_count = range in dB / 10 (may be fractional); radius is the outer ring (3).
void plot_polar_pattern(const pattern& p1, const pattern& p2, int pattern_count, float ring_count, float radius);

void plot_rectangular_pattern(const pattern& p1, const pattern& p2, int pattern_count, float angle_min,
                              float angle_step, float angle_divisions, float level_min, float level_step,
                              float level_divisions);

// Pure steps of the plots, shown here so they can be tested without a screen.
// The cursor's first point: the middle one, halves to even.
int cursor_start_index(int count1);
// Right / Left move the cursor, wrapping at both ends; other keys leave it.
int cursor_after_key(int p, int count1, const std::string& key);
// The point of the second pattern read out with point p of the first.
int second_pattern_index(int p, int count1, int count2);
// Ring labels from the centre out: "-- 30" ... and "0 dB" on a ring at the
// outer radius, which only a whole ring count has.
std::vector<std::string> polar_ring_labels(float ring_count);
// A number in the general number form cut or padded to exactly 4 characters.
std::string axis_label(float v);

}  // namespace miran::plot
