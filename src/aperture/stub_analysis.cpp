// Placeholder entry points until the screens are built: each returns at once.
#include "aperture/aperture_analyses.h"

void run_rectangular_horn(int&, std::string&) {}
void run_conical_horn(int&) {}
void run_parabolic_reflector() {}
