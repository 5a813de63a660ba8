#pragma once
// The array analyses as the batch mode and the screens' defaults see them: linear
// and planar array patterns with their coefficients and directivity, and the
// grating lobe diagram's lobe centres, cursor and surface-wave circle.
#include <vector>

#include "arrays/array_entries.h"
#include "numeric/analysis_catalog.h"

namespace miran::arrays {

const std::vector<numeric::analysis_desc>& arrays_catalog();

// The entries a linear or planar array starts from without a settings file: the
// defaults of its description (default_array_entries hands these on).
array_entries array_catalog_defaults(bool planar);

}  // namespace miran::arrays
