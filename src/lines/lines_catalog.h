#pragma once
// The line and waveguide calculators as the batch mode and the screen's defaults
// see them: microstrip analysis, design and full-wave analysis, stripline analysis
// and design, coaxial and two-wire lines, rectangular waveguide, surface waveguide.
// Inputs in the units the screen asks; each entry converts them as the screen does.
#include <vector>

#include "numeric/analysis_catalog.h"

namespace miran::lines {

const std::vector<numeric::analysis_desc>& lines_catalog();

}  // namespace miran::lines
