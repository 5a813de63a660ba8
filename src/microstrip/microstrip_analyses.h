#pragma once
// Entry points of the microstrip analyses, called by the main menu.
#include <string>

namespace miran::microstrip {

// kind 1 rectangular, 2 circular
void run_probe_fed_patch(int& kind);
void run_aperture_coupled_patch();

}  // namespace miran::microstrip
