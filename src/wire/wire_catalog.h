#pragma once
// The wire analyses as the batch mode and the screens' defaults see them: dipole,
// dipole cross section, folded dipole, Yagi, LPDA design, finite and infinite
// dipole arrays. Inputs in the units the screens ask; each entry converts them
// as its screen does and calls the engine.
#include <optional>
#include <vector>

#include "numeric/analysis_catalog.h"
#include "wire/infinite_array.h"
#include "wire/lpda.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

const std::vector<numeric::analysis_desc>& wire_catalog();

// The typed conversions: what a screen's fields or the batch mode's inputs hold, counts
// as typed numbers, into the engine's input, each count made an integer once
// (whole_count). The engine's checks then refuse what it cannot take, naming the input.
struct straight_wire_typed {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius_cm = 0;
    float modes = 1;
};
// No generator typed: the dipole's default, INT((N + 1) / 2). No loads (the screen asks them).
dipole_input dipole_from_typed(const straight_wire_typed& w, std::optional<float> generator_mode);
dipole_rcs_input dipole_rcs_from_typed(const straight_wire_typed& w, float incidence_deg, float scattering_deg);
// The other screens keep every value but the counts in the engine's input, and the counts
// as typed beside it.
struct folded_dipole_typed {
    folded_dipole_input in;
    float modes = 1;
};
folded_dipole_input folded_dipole_from_typed(const folded_dipole_typed& t);
struct yagi_typed {
    yagi_input in;
    float directors = 0;
    float modes = 1;
};
yagi_input yagi_from_typed(const yagi_typed& t);
struct finite_array_typed {
    finite_array_input in;
    float dipoles = 0;
    float modes = 1;
};
finite_array_input finite_array_from_typed(const finite_array_typed& t);

// What each screen starts with: the defaults of its table, converted as the batch
// mode converts them, so the two front ends cannot drift apart.
float wire_screen_default(const char* analysis, const char* input);
straight_wire_typed straight_wire_screen_start(const char* analysis);
folded_dipole_typed folded_dipole_screen_start();
yagi_typed yagi_screen_start();
finite_array_typed finite_array_screen_start();
lpda_input lpda_screen_start();
infinite_array_inputs infinite_array_screen_start();

}  // namespace miran::wire
