#pragma once
// The horns and the reflector as the batch mode and the screens' defaults see
// them: E- and H-plane sectoral, pyramidal, conical and corrugated conical horns
// (characteristics and both principal-plane patterns) and the parabolic reflector.
#include <vector>

#include "numeric/analysis_catalog.h"

const std::vector<analysis_desc>& aperture_catalog();
