// Placeholder entry points until their screens are built: each returns at once.
#include "wire/wire_analyses.h"

void run_yagi_array() {}
void run_finite_dipole_array() {}
