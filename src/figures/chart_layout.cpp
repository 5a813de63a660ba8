// The chart's geometry apart from its drawing: the batch mode sizes a plot by it without
// loading cairo.
#include <algorithm>
#include <cmath>

#include "figures/figures.h"

namespace miran::figures {

chart_layout chart_layout_for(size_t panels) {
    chart_layout l;
    if (panels <= 1) return l;
    // Landscape: a column more than rows where that still fills the last row.
    l.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(panels) * 1.5)));
    l.columns = std::min<int>(l.columns, static_cast<int>(panels));
    l.rows = static_cast<int>((panels + static_cast<size_t>(l.columns) - 1) / static_cast<size_t>(l.columns));
    // As few columns as keep that many rows: no half-empty last row.
    while (l.columns > 1 && static_cast<size_t>((l.columns - 1) * l.rows) >= panels)
        --l.columns;
    return l;
}

histogram histogram_of(const std::vector<double>& samples) {
    histogram h;
    double lo = INFINITY, hi = -INFINITY;
    size_t n = 0;
    for (double x : samples)
        if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x), ++n;
    if (n == 0) return h;
    if (hi == lo) {
        h.width = std::max(1e-6 * std::abs(lo), 1e-12);
        h.lo = lo - 0.5 * h.width;
        h.counts = {n};
        return h;
    }
    const size_t bins = std::clamp<size_t>(static_cast<size_t>(std::lround(std::sqrt(static_cast<double>(n)))), 5, 40);
    h.lo = lo;
    h.width = (hi - lo) / static_cast<double>(bins);
    h.counts.assign(bins, 0);
    for (double x : samples)
        if (std::isfinite(x)) ++h.counts[std::min(bins - 1, static_cast<size_t>(std::floor((x - lo) / h.width)))];
    return h;
}

}  // namespace miran::figures
