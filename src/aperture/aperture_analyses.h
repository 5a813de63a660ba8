#pragma once
// Entry points of the aperture analyses, called by the main menu.
#include <string>

namespace miran::aperture {

// horn_type 1 E-plane sectoral, 2 H-plane sectoral, 3 pyramidal
void run_rectangular_horn(int& horn_type, std::string& item_text);
// kind 1 conical, 2 corrugated
void run_conical_horn(int& kind);
void run_parabolic_reflector();

}  // namespace miran::aperture
