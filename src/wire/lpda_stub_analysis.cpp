// Placeholder entry points until their screens are built: each returns at once.
#include "wire/wire_analyses.h"

void run_lpda_design() {}
void run_infinite_dipole_array() {}
