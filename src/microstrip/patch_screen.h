#pragma once
// Screen pieces shared by the patch analyses: the frame with its hatched
// substrate sketch, the centre-frequency prompt, the Select Action loop, and
// the pattern and directivity actions.
#include <functional>
#include <string>

#include "microstrip/patch_pattern.h"

namespace miran::microstrip {

enum class patch_sketch { probe_fed, aperture_coupled };

// Clears, draws the title box with title and subtitle and the sketch, and
// leaves the menu coordinates in force with white text.
void draw_patch_frame(const std::string& title, const std::string& subtitle, patch_sketch sketch);

// The Select Action menu: returns 0 (Esc), 1 Enter Data, 2 Plot Patterns,
// 3 Compute Directivity; `choice` is the item highlighted first.
int select_patch_action(int choice);

// Computes both cuts at the frequency and shows them on the polar plot; the screen is
// restored after. The centre-frequency prompt has checked the frequency already.
void plot_patch_patterns(const patch_geometry& g, float freq_ghz);
// Integrates and prints the directivity at row 24.
void print_patch_directivity(const patch_geometry& g, float freq_ghz);

// The centre-frequency prompt of an impedance table at (row, 33), asked until
// valid accepts it. Esc counts as Enter, but on a refused value it leaves: false.
bool enter_centre_frequency(float row, float& centre_ghz, const std::function<bool(float)>& valid);

// A patch analysis after its frame: enter_data (input panel, prompts, impedance
// table; false on Esc, which ends the analysis), then the Select Action loop.
// geometry and centre_ghz are read at each action, as the last entries left them.
void run_patch_analysis(const std::function<bool()>& enter_data, const std::function<patch_geometry()>& geometry,
                        const float& centre_ghz);

}  // namespace miran::microstrip
