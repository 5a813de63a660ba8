#pragma once
// Entry points of the wire analyses, called by the main menu.
#include <string>

namespace miran::wire {

void run_dipole_analysis();
void run_dipole_rcs();
void run_folded_dipole();
void run_yagi_array();
void run_lpda_design();
void run_finite_dipole_array();
void run_infinite_dipole_array();

}  // namespace miran::wire
