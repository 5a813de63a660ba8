// Placeholder entry points until the screens are built: each returns at once.
#include "arrays/arrays_analyses.h"

void run_linear_array() {}
void run_planar_array() {}
void run_grating_lobe_diagram() {}
