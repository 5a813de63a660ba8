/*
 * Builds angle and level patterns, turns them into text lines and back, and shifts a group of
 * patterns to a common peak. The functions share one layout: element 0 is unused, so an array
 * holds one element more than its points. Text is parsed into a pattern together with a status,
 * and shift_and_normalise then changes the levels of such patterns in place.
 */
#include "plot/pattern_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "numeric/format.h"

namespace miran::plot {

using numeric::computed;
using numeric::csv_line;
using numeric::engine_status;
using numeric::free_format_reader;
using numeric::refuse;

pattern make_pattern(int count, std::string title) {
    pattern p;
    // A negative count is taken as zero, which still leaves the unused element 0 in place.
    const size_t n = static_cast<size_t>(std::max(count, 0)) + 1;
    p.angles_deg.assign(n, 0.0f);
    p.levels_db.assign(n, 0.0f);
    p.count = std::max(count, 0);
    p.title = std::move(title);
    return p;
}

std::vector<std::string> pattern_file_lines(const std::vector<float>& angles_deg, const std::vector<float>& levels_db,
                                            int count) {
    std::vector<std::string> lines;
    // The shortest of the three bounds wins: a count of 10 with 8 angles stored writes at most 7
    // lines.
    const int n = std::min({count, static_cast<int>(angles_deg.size()) - 1, static_cast<int>(levels_db.size()) - 1});
    for (int i = 1; i <= n; ++i)
        lines.push_back(csv_line({angles_deg[static_cast<size_t>(i)], levels_db[static_cast<size_t>(i)]}));
    return lines;
}

std::vector<std::string> pattern_file_lines(const pattern& p) {
    return pattern_file_lines(p.angles_deg, p.levels_db, p.count);
}

pattern_read read_pattern_text(const std::string& text) {
    pattern_read r;
    pattern& out = r.p;
    free_format_reader reader(text);
    std::vector<float> angles(1, 0.0f);
    std::vector<float> levels(1, 0.0f);
    int pairs = 0;
    float angle = 0;
    float level = 0;
    // An angle without a level ends the loop before it is counted. Pairs past the limit are still
    // counted but not stored: 3,700 pairs give `pairs` 3700 and `count` 3600.
    while (reader.next_number(angle) && reader.next_number(level)) {
        ++pairs;
        if (pairs <= max_pattern_points) {
            angles.push_back(angle);
            levels.push_back(level);
        }
    }
    out.angles_deg = std::move(angles);
    out.levels_db = std::move(levels);
    out.count = std::min(pairs, max_pattern_points);
    r.pairs = pairs;
    if (pairs == 0) r.status = refuse("pattern_file", "holds no angle and level");
    return r;
}

engine_status shift_and_normalise(std::vector<pattern*> files, const std::vector<float>& constants_db) {
    if (constants_db.size() < files.size()) return refuse("constant_db", "one for every file");
    // All files are checked before any level is changed, so a refusal leaves every pattern as it
    // was.
    for (size_t k = 0; k < files.size(); ++k) {
        if (!std::isfinite(constants_db[k])) return refuse("constant_db", "must be finite");
        if (!files[k]) return refuse("pattern_file", "missing");
        const pattern& p = *files[k];
        if (p.count < 0 || p.levels_db.size() <= size_t(p.count)) return refuse("pattern_file", "levels missing");
        for (int i = 1; i <= p.count; ++i)
            if (!std::isfinite(p.levels_db[size_t(i)])) return refuse("pattern_file", "levels must be finite");
    }
    // Levels -10 and -4 with constants 3 and 0 sum to -7 and -4; `top` is -4 and they become -3
    // and 0. A lone -120 keeps `top` at -98 and becomes -22.
    double top = -98;
    for (size_t k = 0; k < files.size(); ++k)
        for (int i = 1; i <= files[k]->count; ++i)
            top = std::max(top, double(files[k]->levels_db[size_t(i)]) + constants_db[k]);
    for (size_t k = 0; k < files.size(); ++k)
        for (int i = 1; i <= files[k]->count; ++i) {
            float& level = files[k]->levels_db[size_t(i)];
            const double shifted = double(level) + constants_db[k] - top;
            // Only the lower end needs a limit, because `top` is at least as high as every sum and
            // `shifted` is therefore never positive.
            level = shifted < -FLT_MAX ? -FLT_MAX : float(shifted);
        }
    return computed();
}

}  // namespace miran::plot
