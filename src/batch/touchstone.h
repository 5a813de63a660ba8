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

// An N-port file (.sNp): S row after row, four numbers pairs to a line at most, a row
// starting each line but the first's continuations; two ports in the format's own order
// S11 S21 S12 S22. `s` of each point holds ports x ports entries, row-major.
struct touchstone_nport_point {
    double freq_ghz = 0;
    std::vector<std::complex<double>> s;
};
std::string touchstone_snp(const std::vector<std::string>& comments, double z0_ohm, size_t ports,
                           std::vector<touchstone_nport_point> points);

// S = (Z - Z0)(Z + Z0)^-1 of a ports x ports impedance matrix (row-major) on a real reference;
// empty when Z + Z0 is singular.
std::vector<std::complex<double>> s_from_z(const std::vector<std::complex<double>>& z, size_t ports, double z0_ohm);

}  // namespace miran::batch
