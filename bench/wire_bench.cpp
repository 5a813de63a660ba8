// The largest moment-method problems: matrix fill and solve of a 35-mode Yagi
// and a 36-mode dipole array; the packed square-root solver against a plain
// dense reference (unpacked, partial pivoting) on the same 36-mode matrix; and
// the text of the matrix dump against the plain path (csv_line per element).
// The ratios of each pair, measured in the same run, are printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "numeric/format.h"
#include "ratio_report.h"
#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// Entry 0 of both lists is a placeholder, since elements count from 1: lengths 1 to 7 belong to
// the seven elements and spacings 1 to 6 to the gaps between them.
yagi_input largest_yagi() {
    yagi_input in;
    in.freq_ghz = 1;
    in.radius_cm = 0.1f;
    in.directors = 5;
    in.modes = 5;  // 7 elements, 35 modes
    in.lengths_cm = {0, 15.5f, 14.5f, 13.5f, 13.3f, 13.1f, 12.9f, 12.7f};
    in.spacings_cm = {0, 6, 6, 7, 7, 8, 8, 0};
    return in;
}

finite_array_input largest_array() {
    finite_array_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.05f;
    in.dipoles = 12;
    in.modes = 3;  // 12 x 3 = 36 modes
    // Slot 0 stays unused, so twelve dipoles need 13 entries.
    in.table.resize(13);
    for (int i = 1; i <= 12; ++i) {
        // Four columns 20 cm apart and three rows 10 cm apart, the row coming from an integer
        // division: dipole 6 gets x = (5 % 4) * 20 = 20 and y = (5 / 4) * 10 = 10.
        in.table[size_t(i)].x_cm = float((i - 1) % 4) * 20;
        in.table[size_t(i)].y_cm = float((i - 1) / 4) * 10;
    }
    return in;
}

// The 36-mode array matrix, assembled once for the solver benchmarks.
std::vector<complex_d> array_matrix(int& n) {
    const auto in = largest_array();
    const auto s = solve_finite_array(in, nullptr);
    // Must equal dipoles times modes in largest_array, because the loops below take one dump line
    // for each of the n(n + 1)/2 = 666 pairs.
    n = 36;
    std::vector<complex_d> z(static_cast<size_t>(packed_size(n)));
    // Re-read the dump lines: they hold the matrix before the factorisation.
    size_t line = 0;
    // The text's own indices are not read, so this order, the upper triangle row by row, has to
    // match the order of the dump lines.
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            const std::string& l = s.matrix_lines[line++];
            // The second and third commas bound the real part: in "1,2,3.5,-4" they stand at 3 and
            // 7, which gives 3.5 and then -4.
            const size_t c2 = l.find(',', l.find(',') + 1);
            const size_t c3 = l.find(',', c2 + 1);
            z[size_t(packed_index(i, j, n))] = {std::stod(l.substr(c2 + 1, c3 - c2 - 1)), std::stod(l.substr(c3 + 1))};
        }
    return z;
}

void bm_yagi_35_fill_and_solve(benchmark::State& state) {
    const auto in = largest_yagi();
    for (auto _ : state)
        benchmark::DoNotOptimize(solve_yagi_array(in, nullptr).input_ohm.re);
}

void bm_array_36_fill_and_solve(benchmark::State& state) {
    const auto in = largest_array();
    for (auto _ : state)
        benchmark::DoNotOptimize(solve_finite_array(in, nullptr).input_ohm[1].re);
}

void bm_array_36_patterns(benchmark::State& state) {
    // Solved once outside the loop, so that only the patterns are timed.
    const auto s = solve_finite_array(largest_array(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(finite_array_patterns(s, nullptr).e_db[91]);
}

void bm_packed_solve_36(benchmark::State& state) {
    int n = 0;
    const auto z0 = array_matrix(n);
    for (auto _ : state) {
        // Each pass solves a fresh copy of the same matrix; the copy is part of the measured time,
        // as it is in the dense reference.
        auto z = z0;
        std::vector<complex_d> v(static_cast<size_t>(n + 1));
        // A unit excitation in the 1-based slot 2, the same unknown as b[1] in the dense
        // reference.
        v[2] = {1, 0};
        benchmark::DoNotOptimize(solve_complex_symmetric(z, v, n));
        benchmark::DoNotOptimize(v[2].re);
    }
}

// Gaussian elimination on the full matrix, carrying the right-hand side along, then back
// substitution. It makes no use of the symmetry.
void bm_dense_reference_solve_36(benchmark::State& state) {
    int n = 0;
    const auto zp = array_matrix(n);
    std::vector<std::vector<std::complex<double>>> a0(static_cast<size_t>(n),
                                                      std::vector<std::complex<double>>(static_cast<size_t>(n)));
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            const complex_d e = zp[size_t(packed_index(i, j, n))];
            // Mirrors each packed element across the diagonal and shifts the indices from 1-based
            // to 0-based.
            a0[size_t(i - 1)][size_t(j - 1)] = a0[size_t(j - 1)][size_t(i - 1)] = {e.re, e.im};
        }
    for (auto _ : state) {
        auto a = a0;
        std::vector<std::complex<double>> b(static_cast<size_t>(n));
        b[1] = 1;
        for (size_t c = 0; c < size_t(n); ++c) {
            size_t p = c;
            for (size_t r = c + 1; r < size_t(n); ++r)
                if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
            // Swapping the row vectors exchanges their storage without moving elements; b must
            // follow, or the equations would lose their right-hand sides.
            std::swap(a[c], a[p]);
            std::swap(b[c], b[p]);
            for (size_t r = c + 1; r < size_t(n); ++r) {
                // Held in a local because the loop below starts at k = c and overwrites a[r][c]
                // first.
                const auto f = a[r][c] / a[c][c];
                for (size_t k = c; k < size_t(n); ++k)
                    a[r][k] -= f * a[c][k];
                b[r] -= f * b[c];
            }
        }
        // The test precedes the decrement, so the unsigned index runs from n - 1 down to 0 without
        // wrapping. Entries of b above i already hold solved unknowns.
        for (size_t i = size_t(n); i-- > 0;) {
            auto s = b[i];
            for (size_t k = i + 1; k < size_t(n); ++k)
                s -= a[i][k] * b[k];
            b[i] = s / a[i][i];
        }
        benchmark::DoNotOptimize(b[1]);
    }
}

void bm_matrix_dump_lines_36(benchmark::State& state) {
    int n = 0;
    const auto z = array_matrix(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(impedance_matrix_lines(z, n).size());
}

// The dump as it was written before: one csv_line, with its general_number
// strings, per element.
void bm_matrix_dump_lines_36_plain(benchmark::State& state) {
    int n = 0;
    const auto z = array_matrix(n);
    for (auto _ : state) {
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j) {
                const complex_d e = z[size_t(packed_index(i, j, n))];
                // The narrowing to float sets the digits of the text.
                lines.push_back(csv_line({i, j, static_cast<float>(e.re), static_cast<float>(e.im)}));
            }
        benchmark::DoNotOptimize(lines.size());
    }
}

}  // namespace

// The function names registered here are the keys main looks up, and paired benchmarks need the
// same unit, since their times are divided unconverted.
BENCHMARK(bm_yagi_35_fill_and_solve)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_array_36_fill_and_solve)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_array_36_patterns)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_packed_solve_36)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_dense_reference_solve_36)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_matrix_dump_lines_36)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_matrix_dump_lines_36_plain)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // A pair with either benchmark filtered out prints no line. The last share sets the text of
    // 666 elements against a 35-mode solution, whose own triangle has 35 * 36 / 2 = 630, so it
    // slightly overstates that dump's part.
    return bench::run_with_ratios(
        argc, argv,
        {{"matrix dump text, 666 elements: plain / fast", "bm_matrix_dump_lines_36_plain", "bm_matrix_dump_lines_36"},
         {"36-mode solve: dense pivoting reference / packed", "bm_dense_reference_solve_36", "bm_packed_solve_36"}},
        {{"of the 36-mode array solution, its dump text", "bm_matrix_dump_lines_36", "bm_array_36_fill_and_solve"},
         {"of the 35-mode Yagi solution, the 36-mode dump text", "bm_matrix_dump_lines_36",
          "bm_yagi_35_fill_and_solve"}});
}
