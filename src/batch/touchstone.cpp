/*
 * Builds Touchstone text in memory from S-parameters, and derives those from an impedance matrix.
 * Both writers take their points by value, sort that copy by frequency, then emit comments, the
 * option line and the data. s_from_z returns its matrix in the row-major layout that
 * touchstone_snp reads.
 */
#include "batch/touchstone.h"

#include <algorithm>

#include "batch/writers.h"
#include "numeric/dense_solve.h"

namespace miran::batch {

namespace {

std::string comment_lines(const std::vector<std::string>& comments) {
    std::string out;
    for (const auto& c : comments) {
        // A line end inside a comment would start a data line.
        std::string line = c;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        out += "! " + line + "\n";
    }
    return out;
}

}  // namespace

std::string touchstone_s1p(const std::vector<std::string>& comments, double z0_ohm,
                           std::vector<touchstone_point> points, bool single) {
    // Stable, so points of equal frequency keep the order they were given in.
    std::stable_sort(points.begin(), points.end(),
                     [](const touchstone_point& a, const touchstone_point& b) { return a.freq_ghz < b.freq_ghz; });
    std::string out = comment_lines(comments);
    out += "# GHZ S RI R " + number_text(z0_ohm, false) + "\n";
    for (const auto& p : points)
        out += number_text(p.freq_ghz, single) + " " + number_text(p.s11.real(), single) + " " +
               number_text(p.s11.imag(), single) + "\n";
    return out;
}

std::string touchstone_snp(const std::vector<std::string>& comments, double z0_ohm, size_t ports,
                           std::vector<touchstone_nport_point> points) {
    std::stable_sort(
        points.begin(), points.end(),
        [](const touchstone_nport_point& a, const touchstone_nport_point& b) { return a.freq_ghz < b.freq_ghz; });
    std::string out = comment_lines(comments);
    out += "# GHZ S RI R " + number_text(z0_ohm, false) + "\n";
    for (const auto& p : points) {
        out += number_text(p.freq_ghz, false);
        for (size_t i = 0; i < ports; ++i) {
            for (size_t j = 0; j < ports; ++j) {
                // From three ports up a row breaks after every four pairs: six ports give lines of
                // four and two pairs. One or two ports stay on the frequency's line.
                if (ports > 2 && j > 0 && j % 4 == 0) out += "\n";
                // Two ports are written column after column: S11 S21 S12 S22.
                const std::complex<double> v = ports == 2 ? p.s[j * 2 + i] : p.s[i * ports + j];
                out += " " + number_text(v.real(), false) + " " + number_text(v.imag(), false);
            }
            // The last row is left out, as the line end after the loop closes it.
            if (ports > 2 && i + 1 < ports) out += "\n";
        }
        out += "\n";
    }
    return out;
}

std::vector<std::complex<double>> s_from_z(const std::vector<std::complex<double>>& z, size_t ports, double z0_ohm) {
    // (Z - Z0) and (Z + Z0)^-1 commute, both being functions of Z: S = (Z + Z0)^-1 (Z - Z0).
    std::vector<std::complex<double>> a = z, b = z;
    // Only the diagonal differs from Z, so both matrices start as copies. For one port with Z =
    // 100 and Z0 = 50 this solves 150 S = 50, so S = 1/3.
    for (size_t i = 0; i < ports; ++i) {
        a[i * ports + i] += z0_ohm;
        b[i * ports + i] -= z0_ohm;
    }
    // The solution replaces the right-hand side, which is why b is returned.
    if (!numeric::solve_dense(a, b, ports, ports)) return {};
    return b;
}

}  // namespace miran::batch
