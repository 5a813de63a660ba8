// "Grating Lobe Diagram": grating-lobe circles of a planar array in direction-cosine space.
#include "arrays/arrays_analyses.h"
void run_grating_lobe_diagram() {}
