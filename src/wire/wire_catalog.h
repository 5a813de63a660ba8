#pragma once
// The wire analyses as the batch mode and the screens' defaults see them: dipole,
// dipole cross section, folded dipole, Yagi, LPDA design, finite and infinite
// dipole arrays. Inputs in the units the screens ask; each entry converts them
// as its screen does and calls the engine.
#include <vector>

#include "numeric/analysis_catalog.h"
#include "wire/infinite_array.h"
#include "wire/lpda.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

const std::vector<numeric::analysis_desc>& wire_catalog();

// What each screen starts with: the defaults of its table, converted as the batch
// mode converts them, so the two front ends cannot drift apart.
float wire_screen_default(const char* analysis, const char* input);
folded_dipole_input folded_dipole_screen_start();
yagi_input yagi_screen_start();
finite_array_input finite_array_screen_start();
lpda_input lpda_screen_start();
infinite_array_inputs infinite_array_screen_start();

}  // namespace miran::wire
