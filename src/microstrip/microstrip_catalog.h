#pragma once
// The patch antennas as the batch mode and the screens' defaults see them:
// probe-fed rectangular and circular patches and the aperture-coupled patch
// (impedance table, bandwidth, patterns and directivity at the centre frequency).
#include <vector>

#include "numeric/analysis_catalog.h"

namespace miran::microstrip {

const std::vector<numeric::analysis_desc>& microstrip_catalog();

}  // namespace miran::microstrip
