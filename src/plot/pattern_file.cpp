#include "plot/pattern_file.h"

#include <algorithm>

#include "numeric/format.h"

pattern make_pattern(int count, std::string title) {
    pattern p;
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
    const int n = std::min({count, static_cast<int>(angles_deg.size()) - 1, static_cast<int>(levels_db.size()) - 1});
    for (int i = 1; i <= n; ++i)
        lines.push_back(csv_line({angles_deg[static_cast<size_t>(i)], levels_db[static_cast<size_t>(i)]}));
    return lines;
}

std::vector<std::string> pattern_file_lines(const pattern& p) {
    return pattern_file_lines(p.angles_deg, p.levels_db, p.count);
}

int read_pattern_text(const std::string& text, pattern& out) {
    free_format_reader reader(text);
    std::vector<float> angles(1, 0.0f);
    std::vector<float> levels(1, 0.0f);
    int pairs = 0;
    float angle = 0;
    float level = 0;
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
    return pairs;
}
