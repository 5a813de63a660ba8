#pragma once
// Touchstone 1.1 one-port files (.s1p) for circuit simulators and network-analyser
// software: comment lines, the option line "# GHZ S RI R <z0>", then one line per
// frequency in increasing order. Pure: returns the file's text.
#include <complex>
#include <string>
#include <vector>

namespace miran::batch {

struct touchstone_point {
    double freq_ghz = 0;
    std::complex<double> s11;
};

// `comments` become "!" lines before the option line (one per entry). Points are
// written in increasing frequency whatever their order; numbers in full precision, or
// `single`: the shortest text of the single-precision value (an engine's table cells).
std::string touchstone_s1p(const std::vector<std::string>& comments, double z0_ohm,
                           std::vector<touchstone_point> points, bool single = false);

}  // namespace miran::batch
