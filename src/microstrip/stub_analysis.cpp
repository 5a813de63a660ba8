// Placeholder entry points until the screens are built: each returns at once.
#include "microstrip/microstrip_analyses.h"

void run_probe_fed_patch(int&) {}
void run_aperture_coupled_patch() {}
