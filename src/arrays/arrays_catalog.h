#pragma once
// The array analyses as the batch mode and the screens' defaults see them: linear
// and planar array patterns with their coefficients and directivity, and the
// grating lobe diagram's lobe centres, cursor and surface-wave circle.
#include <vector>

#include "numeric/analysis_catalog.h"

const std::vector<analysis_desc>& arrays_catalog();
