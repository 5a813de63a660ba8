#pragma once
// Entry points of the arrays analyses, called by the main menu.
#include <string>

namespace miran::arrays {

void run_linear_array();
void run_planar_array();
void run_grating_lobe_diagram();

}  // namespace miran::arrays
