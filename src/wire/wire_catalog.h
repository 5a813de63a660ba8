#pragma once
// The wire analyses as the batch mode and the screens' defaults see them: dipole,
// dipole cross section, folded dipole, Yagi, LPDA design, finite and infinite
// dipole arrays. Inputs in the units the screens ask; each entry converts them
// as its screen does and calls the engine.
#include <vector>

#include "numeric/analysis_catalog.h"

const std::vector<analysis_desc>& wire_catalog();
