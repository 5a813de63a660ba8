#include "batch/touchstone.h"

#include <algorithm>

#include "batch/writers.h"

namespace miran::batch {

std::string touchstone_s1p(const std::vector<std::string>& comments, double z0_ohm,
                           std::vector<touchstone_point> points, bool single) {
    std::stable_sort(points.begin(), points.end(),
                     [](const touchstone_point& a, const touchstone_point& b) { return a.freq_ghz < b.freq_ghz; });
    std::string out;
    for (const auto& c : comments) {
        // A line end inside a comment would start a data line.
        std::string line = c;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        out += "! " + line + "\n";
    }
    out += "# GHZ S RI R " + number_text(z0_ohm, false) + "\n";
    for (const auto& p : points)
        out += number_text(p.freq_ghz, single) + " " + number_text(p.s11.real(), single) + " " +
               number_text(p.s11.imag(), single) + "\n";
    return out;
}

}  // namespace miran::batch
