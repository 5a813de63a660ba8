#pragma once
// Every analysis the batch mode runs, from each subsystem's catalog, in menu order.
#include <string_view>
#include <vector>

#include "numeric/analysis_catalog.h"

namespace miran::batch {

const std::vector<const numeric::analysis_desc*>& all_analyses();
// nullptr for a name no analysis has.
const numeric::analysis_desc* find_analysis(std::string_view name);
// The horn `name` feeding a parabolic reflector (--feed-reflector); nullptr for any
// analysis that writes no feed pattern.
const numeric::analysis_desc* find_feed_reflector_chain(std::string_view name);

}  // namespace miran::batch
