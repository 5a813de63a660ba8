// The kernel against closed-form limits, the worked examples and the rules of
// the packed solver.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>

#include "numeric/format.h"
#include "wire/pws_kernel.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// Modes are numbered from 1, so slot 0 is unused and n modes need n + 1 entries, all zero here.
std::vector<complex_d> no_loads(int n) { return std::vector<complex_d>(static_cast<size_t>(n + 1)); }

// A plain double-precision dense solve of the unpacked matrix, as reference.
std::vector<std::complex<double>> dense_solve(std::vector<std::vector<std::complex<double>>> a,
                                              std::vector<std::complex<double>> b) {
    // Gaussian elimination with partial pivoting, then back substitution. Both arguments are
    // copies, so the caller's matrix survives. The matrix must not be singular, as no pivot is
    // tested for zero.
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        // Bringing the largest entry of the column to the diagonal keeps every factor f at about 1
        // or less, which limits the growth of rounding errors. The right-hand side must swap the
        // same rows.
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (size_t r = c + 1; r < n; ++r) {
            // Taken before the inner loop, whose first pass, k = c, overwrites a[r][c].
            const auto f = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<std::complex<double>> x(n);
    // The test comes before the decrement, so i runs from n - 1 down to 0. A condition of i >= 0
    // would hold forever for an unsigned index.
    for (size_t i = n; i-- > 0;) {
        auto s = b[i];
        for (size_t k = i + 1; k < n; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return x;
}

}  // namespace

TEST(SineCosineIntegrals, MatchReferenceValuesOnBothSidesOfTheSeam) {
    // Reference values: tabulated Si and Ci (double precision, independent).
    // The series carries the constant 0.57722 (5e-6 off); the rational forms
    // are good to about 1E-4.
    struct row {
        double x;
        double si, ci;
        double tol;
    };
    // Rows up to x = 1 are held to the series' error and those above it to the looser error of the
    // rational forms, so the tolerance changes with the form in use.
    const row rows[] = {
        {0.1, 0.0999444611, -1.7278683866, 1e-5},    {0.5, 0.4931074180, -0.1777840788, 1e-5},
        {1.0, 0.9460830704, 0.3374039229, 1e-5},     {2.0, 1.6054129768, 0.4229808288, 1.5e-4},
        {10.0, 1.6583475942, -0.0454564330, 1.5e-4}, {50.0, 1.5516170724, -0.0056283863, 1.5e-4},
    };
    for (const row& r : rows) {
        const si_ci_result v = sine_cosine_integrals(r.x);
        ASSERT_TRUE(v.status.ok());
        EXPECT_NEAR(v.si, r.si, r.tol) << "x=" << r.x;
        EXPECT_NEAR(v.ci, r.ci, r.tol) << "x=" << r.x;
    }
    const si_ci_result at_seam = sine_cosine_integrals(1.0);
    // The next double above 1 moves the true integrals by far less than the tolerance, so what is
    // measured here is the gap between the two forms.
    const si_ci_result above = sine_cosine_integrals(std::nextafter(1.0, 2.0));
    EXPECT_NEAR(at_seam.si, above.si, 5e-5);
    EXPECT_NEAR(at_seam.ci, above.ci, 5e-5);
}

TEST(PwsModePattern, HalfWaveModeBroadsideAndNearAxis) {
    const double k = wave_number_rad_per_m(1.0);
    const double d = 0.075;  // k d = pi / 2: one half-wave mode
    // At broadside a half-wave mode's pattern has magnitude 1. The kernel's sign is negative, and
    // a caller that squares the value does not see it.
    EXPECT_NEAR(pws_mode_pattern(k, d, 1.5708).value, -1.0, 1e-5);
    // Within about 0.01 rad of either end of the axis the result is exactly zero, hence the exact
    // comparison. At 0.0101 the formula is in use again.
    EXPECT_EQ(pws_mode_pattern(k, d, 0.0099).value, 0.0);
    EXPECT_EQ(pws_mode_pattern(k, d, 3.1416 - 0.0099).value, 0.0);
    EXPECT_NE(pws_mode_pattern(k, d, 0.0101).value, 0.0);
}

// The textbook value for an infinitely thin half-wave dipole is about 73.1 + j 42.5 ohms. The self
// impedance is the mutual form with no axial offset and the wire radius as the distance between
// the filaments.
TEST(ClosedFormMutualImpedance, ThinHalfWaveSelfImpedance) {
    const double k = wave_number_rad_per_m(1.0);
    const double d = 0.075;
    const complex_d z = closed_form_mutual_impedance(d, 0, 1e-6, k, std::cos(k * d), std::sin(k * d)).z;
    EXPECT_NEAR(z.re, 73.1, 0.1);
    EXPECT_NEAR(z.im, 42.5, 0.1);
}

TEST(ClosedFormMutualImpedance, AgreesWithTheIntegratedFormForSideBySideModes) {
    // Two half-wave modes 0.2 to 1 wavelength apart: the exact closed form and
    // the 9-point rule describe the same coupling (the rule to about 1 %).
    const double k = wave_number_rad_per_m(1.0);
    const double d = 0.075;
    // The caller supplies cos(k d) and sin(k d), so they must belong to the same k and d as the
    // other arguments.
    const double c = std::cos(k * d), s = std::sin(k * d);
    for (double y : {0.06, 0.15, 0.3}) {
        // An offset of 0.05 m slides one 0.15 m mode along the axis by a third of its length, so
        // staggered pairs are covered too.
        for (double offset : {0.0, 0.05}) {
            const complex_d zc = closed_form_mutual_impedance(d, offset, y, k, c, s).z;
            // Each mode is given as its centre and then its half length: offset and d for the
            // first, 0 and d for the second. The cosine and sine pairs follow in the same order.
            const complex_d zi = integrated_mutual_impedance(k, offset, d, 0, d, y, c, s, c, s).z;
            const double mag = complex_abs(zc);
            // The tolerance is 2 % of the coupling plus 0.2 ohm. At 20 ohms that is 0.6 ohm, and
            // the fixed part keeps the check fair for a component near zero.
            EXPECT_NEAR(zi.re, zc.re, 0.02 * mag + 0.2) << "y=" << y << " offset=" << offset;
            EXPECT_NEAR(zi.im, zc.im, 0.02 * mag + 0.2) << "y=" << y << " offset=" << offset;
        }
    }
}

TEST(ClosedFormMutualImpedance, CancellationGuardKeepsVeryThinWiresFinite) {
    // Far collinear terminals on a very thin wire: R - z is below the double
    // resolution of z, so only the guard's series keeps the logarithm finite.
    // The coupling of distant collinear modes hardly depends on the radius.
    const double k = wave_number_rad_per_m(1.0);
    const double d = 0.05;
    const double c = std::cos(k * d), s = std::sin(k * d);
    // At an offset of 0.2 the nearest ends are 0.1 m apart. There R - z is about a^2 / (2 z):
    // 5e-18 for the 1e-9 radius, less than the spacing of doubles near 0.1, but 5e-8 for the 1e-4
    // radius, which subtraction still resolves.
    for (double offset : {0.2, 0.5, 1.0}) {
        const complex_d thin = closed_form_mutual_impedance(d, offset, 1e-9, k, c, s).z;
        const complex_d thick = closed_form_mutual_impedance(d, offset, 1e-4, k, c, s).z;
        ASSERT_TRUE(std::isfinite(thin.re) && std::isfinite(thin.im)) << offset;
        EXPECT_NEAR(thin.re, thick.re, 0.05) << offset;
        EXPECT_NEAR(thin.im, thick.im, 0.05) << offset;
    }
}

TEST(PackedIndex, CoversTheUpperTriangleRowByRow) {
    for (int n : {1, 2, 5, 36}) {
        // For n = 2 the order is (1,1), (1,2), (2,2) at 1, 2, 3. Counting starts at 1, so slot 0
        // of a packed matrix is never an element.
        int expected = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j)
                EXPECT_EQ(packed_index(i, j, n), ++expected) << i << "," << j;
        EXPECT_EQ(expected, n * (n + 1) / 2);
    }
}

TEST(SolveComplexSymmetric, MatchesADenseReferenceSolve) {
    const int n = 6;
    // The same system is built twice: packed and counted from 1 for the kernel, full and counted
    // from 0 for the reference. Hence the i - 1 and j - 1 below.
    std::vector<complex_d> z(static_cast<size_t>(packed_size(n)));
    std::vector<std::vector<std::complex<double>>> a(n, std::vector<std::complex<double>>(n));
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            // The diagonal, 81 to 86 in its real part, outweighs the rest of each row, so the
            // system is well conditioned and 1e-12 is a fair demand.
            complex_d e = {i == j ? 80.0 + static_cast<double>(i) : 10.0 / static_cast<double>(j - i + 1),
                           20.0 - 3.0 * static_cast<double>(i + j)};
            z[static_cast<size_t>(packed_index(i, j, n))] = e;
            // Symmetric without conjugation, which is what an impedance matrix is. A Hermitian
            // fill would be a different system from the packed one.
            a[i - 1][j - 1] = a[j - 1][i - 1] = {e.re, e.im};
        }
    std::vector<complex_d> v(n + 1);
    std::vector<std::complex<double>> b(n);
    for (int i = 1; i <= n; ++i) {
        v[static_cast<size_t>(i)] = {static_cast<double>(i), 1.0 - static_cast<double>(i)};
        b[i - 1] = {static_cast<double>(i), 1.0 - i};
    }
    // The solution replaces the right-hand side in v, so b has to be filled separately for the
    // reference.
    ASSERT_TRUE(solve_complex_symmetric(z, v, n).ok());
    const auto x = dense_solve(a, b);
    for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(v[static_cast<size_t>(i)].re, x[i - 1].real(), 1e-12) << i;
        EXPECT_NEAR(v[static_cast<size_t>(i)].im, x[i - 1].imag(), 1e-12) << i;
    }
}

TEST(SolveComplexSymmetric, OneByOneAndSingularSystems) {
    std::vector<complex_d> z = {{}, {3, 4}};
    std::vector<complex_d> v = {{}, {5, 0}};
    ASSERT_TRUE(solve_complex_symmetric(z, v, 1).ok());
    EXPECT_NEAR(v[1].re, 0.6, 1e-12);  // 5 / (3 + j4)
    EXPECT_NEAR(v[1].im, -0.8, 1e-12);

    // Two identical rows: the second pivot is exactly zero.
    std::vector<complex_d> zs(static_cast<size_t>(packed_size(2)));
    // Elimination leaves 4 - 4 * 4 / 4 = 0 on the diagonal, with no rounding, so the exact zero is
    // reached on any IEEE machine.
    zs[1] = zs[2] = zs[3] = {4, 0};
    std::vector<complex_d> vs = {{}, {1, 0}, {0, 0}};
    EXPECT_EQ(solve_complex_symmetric(zs, vs, 2).kind, outcome::unsolvable);
    // With order 1 the first pivot is also the last, so the zero must be caught there too.
    std::vector<complex_d> z0 = {{}, {0, 0}};
    std::vector<complex_d> v0 = {{}, {1, 0}};
    EXPECT_EQ(solve_complex_symmetric(z0, v0, 1).kind, outcome::unsolvable);
}

TEST(ImpedanceMatrixLines, CommaSeparatedInStorageOrder) {
    std::vector<complex_d> z = {{}, {73.5, -0.25}, {1e-9, 2}, {-12, 1234567}};
    const auto lines = impedance_matrix_lines(z, 2);
    ASSERT_EQ(lines.size(), 3u);
    // Numbers drop the zero before the decimal point, so -0.25 is written -.25, while exponents
    // keep two digits, as in 1E-09.
    EXPECT_EQ(lines[0], "1,1,73.5,-.25");
    EXPECT_EQ(lines[1], "1,2,1E-09,2");
    EXPECT_EQ(lines[2], "2,2,-12,1234567");
}

TEST(ImpedanceMatrixLines, SameBytesAsTheGeneralNumberForm) {
    // The dump writes its numbers itself; csv_line is the plain path it must
    // match byte for byte: every branch of the form, then random bit patterns.
    const float edge[] = {0.0f,
                          -0.0f,
                          1,
                          -1,
                          0.5f,
                          1234567,
                          12345678,
                          1e7f,
                          9999999.5f,
                          .1234567f,
                          .0000012f,
                          1e-6f,
                          9.999999e-7f,
                          1e-7f,
                          1.5e8f,
                          123.4567f,
                          -0.25f,
                          100,
                          3.4028235e38f,
                          FLT_MIN,
                          std::numeric_limits<float>::denorm_min(),
                          -1.0000001f,
                          7.0e-6f,
                          99999.99f};
    std::vector<float> values(std::begin(edge), std::end(edge));
    // A fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    std::mt19937 bits(20);
    while (values.size() < 20000) {
        const uint32_t b = bits();
        float v = 0;
        // Copying the bytes turns random bits into a float without breaking the aliasing rules.
        // Random bits spread over the exponents, so tiny and huge values come up as often as
        // ordinary ones.
        std::memcpy(&v, &b, sizeof v);
        // Infinities and NaNs are dropped, and the loop draws again until 20000 finite values are
        // held.
        if (std::isfinite(v)) values.push_back(v);
    }
    const int n = 100;  // 5050 elements, two values each
    std::vector<complex_d> z(static_cast<size_t>(packed_size(n)));
    // One matrix takes 2 * 5050 = 10100 values, so 20000 values need two passes. The second runs
    // 200 past the end, and the remainder below wraps it round to the start.
    for (size_t first = 0; first < values.size(); first += 2 * (z.size() - 1)) {
        for (size_t e = 1; e < z.size(); ++e) {
            const size_t at = first + 2 * (e - 1);
            z[e] = {values[at % values.size()], values[(at + 1) % values.size()]};
        }
        const auto lines = impedance_matrix_lines(z, n);
        size_t line = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j, ++line) {
                const complex_d e = z[static_cast<size_t>(packed_index(i, j, n))];
                // Each value began as a float, so narrowing it back is exact and both sides format
                // the same number. The line counter follows the row-by-row storage order.
                ASSERT_EQ(lines[line], csv_line({i, j, static_cast<float>(e.re), static_cast<float>(e.im)}))
                    << std::hexfloat << e.re << " " << e.im;
            }
    }
}

TEST(SolveStraightDipole, HalfWaveDipole) {
    const double k = wave_number_rad_per_m(1.0);
    // One mode spans the whole wire, so its half length is 0.15 / (1 + 1) = 0.075 m, the half-wave
    // mode of the kernel tests above.
    const auto r = solve_straight_dipole(0.15, 0.0001, 1, 1, k, no_loads(1));
    ASSERT_TRUE(r.status.ok());
    EXPECT_NEAR(r.input_impedance_ohm.re, 73.1, 0.05);
    EXPECT_NEAR(r.input_impedance_ohm.im, 42.4, 0.05);
    EXPECT_NEAR(r.gain_db, 2.15, 0.02);
    // Without loads no power is lost, and for a single mode the result is exactly 100.
    EXPECT_EQ(r.efficiency_percent, 100.0);
    ASSERT_EQ(r.matrix_lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The later
    // digits are left free.
    EXPECT_EQ(r.matrix_lines[0].rfind("1,1,73.", 0), 0u);
}

TEST(SolveStraightDipole, LoadsChangeEfficiencyBothWays) {
    const double k = wave_number_rad_per_m(1.0);
    auto loads = no_loads(3);
    // The load sits on mode 1 and the generator on mode 2, so the load's power depends on the
    // solved current there, not on the feed alone.
    loads[1] = {20, 0};
    const auto lossy = solve_straight_dipole(0.15, 0.0001, 3, 2, k, loads);
    ASSERT_TRUE(lossy.status.ok());
    EXPECT_LT(lossy.efficiency_percent, 100.0);
    // A negative resistance supplies power, so more is radiated than the generator delivers and
    // the efficiency passes 100. It must not be clamped.
    loads[1] = {-20, 0};
    const auto active = solve_straight_dipole(0.15, 0.0001, 3, 2, k, loads);
    ASSERT_TRUE(active.status.ok());
    EXPECT_GT(active.efficiency_percent, 100.0);
}

TEST(SolveStraightDipole, ManyModesConvergeOnTheHalfWaveDipole) {
    // 31 modes: more segments move the impedance of a thin half-wave dipole
    // towards the known converged value (~ 80-85 + j 40-45 for L/a = 1500).
    const double k = wave_number_rad_per_m(1.0);
    // Mode 16 is the middle of 31, with 15 modes on each side, so this is still a centre feed.
    const auto r = solve_straight_dipole(0.15, 0.0001, 31, 16, k, no_loads(31));
    ASSERT_TRUE(r.status.ok());
    // The upper triangle of 31 modes, one line an element: 31 * 32 / 2 = 496.
    EXPECT_EQ(r.matrix_lines.size(), 496u);
    EXPECT_GT(r.input_impedance_ohm.re, 75.0);
    EXPECT_LT(r.input_impedance_ohm.re, 95.0);
    EXPECT_NEAR(r.efficiency_percent, 100.0, 1e-3);
}

TEST(SolveStraightDipole, SingularLoadIsReportedNotPrinted) {
    // A load that cancels the self impedance leaves a zero pivot.
    const double k = wave_number_rad_per_m(1.0);
    const double d = 0.075;
    // Radius, half length, k and the sine and cosine must match what the solver uses for this
    // wire. The sum is exactly zero only if both arrive at the same bits.
    const complex_d self = closed_form_mutual_impedance(d, 0, 0.0001, k, std::cos(k * d), std::sin(k * d)).z;
    auto loads = no_loads(1);
    loads[1] = {-self.re, -self.im};
    const auto r = solve_straight_dipole(0.15, 0.0001, 1, 1, k, loads);
    EXPECT_EQ(r.status.kind, outcome::unsolvable);
}

// Apart from the zero sine, each refused call has one bad argument and otherwise good ones, so the
// reported name can only come from that argument.
TEST(KernelDomains, EveryEntryPointRefusesNamingItsArgument) {
    const double inf = HUGE_VALF, nan = NAN;
    const double k = wave_number_rad_per_m(1.0), d = 0.05;
    const double c = std::cos(k * d), s = std::sin(k * d);
    for (double x : {0.0, -1.0, nan, inf})
        EXPECT_EQ(sine_cosine_integrals(x).status.input, "x") << x;
    EXPECT_EQ(pws_mode_pattern(0, d, 1).status.input, "k");
    EXPECT_EQ(pws_mode_pattern(k, -d, 1).status.input, "d_m");
    EXPECT_EQ(pws_mode_pattern(k, d, nan).status.input, "theta_rad");
    EXPECT_EQ(closed_form_mutual_impedance(d, 0, 0, k, c, s).status.input, "a_m");  // a zero radius
    EXPECT_EQ(closed_form_mutual_impedance(d, inf, 1e-4, k, c, s).status.input, "s_m");
    // The sine is zero when d is a whole number of half wavelengths, 0.15 m at 1 GHz. That is
    // reported by its kind, as a case without a solution.
    EXPECT_EQ(closed_form_mutual_impedance(d, 0, 1e-4, k, c, 0).status.kind, outcome::unsolvable);
    EXPECT_EQ(integrated_mutual_impedance(k, 0, d, 0, d, 0, c, s, c, s).status.input, "y_m");
    EXPECT_EQ(integrated_mutual_impedance(k, 0, d, nan, d, 0.1, c, s, c, s).status.input, "zt_m");
    // cos_kdt is documented as unused: any value is taken.
    EXPECT_TRUE(integrated_mutual_impedance(k, 0, d, 0, d, 0.1, c, s, nan, s).status.ok());

    // Sized for order 2: three elements and the unused slot in z, two unknowns and the unused slot
    // in v. Order 3 would need six elements.
    std::vector<complex_d> z(static_cast<size_t>(packed_size(2))), v(3);
    EXPECT_EQ(solve_complex_symmetric(z, v, 0).input, "n");
    EXPECT_EQ(solve_complex_symmetric(z, v, 3).input, "z");  // too short for order 3
    // Slot 2 is element (1,2), so the check has to look beyond the diagonal.
    z[2] = {nan, 0};
    EXPECT_EQ(solve_complex_symmetric(z, v, 2).input, "z");

    struct row {
        double length_m, radius_m;
        int n, gen;
        double k;
        const char* input;
    };
    // 32 modes are refused although 31 are solved above, so 31 is the largest order accepted. A
    // generator on mode 4 of 3 lies off the wire.
    const row rows[] = {
        {0, 1e-4, 1, 1, k, "length_m"}, {0.15, 0, 1, 1, k, "radius_m"}, {0.15, 1e-4, 32, 1, k, "n"},
        {0.15, 1e-4, 3, 4, k, "gen"},   {0.15, 1e-4, 1, 1, inf, "k"},
    };
    // The loads are sized from each row's own n, so their length is never the reason for the
    // refusal.
    for (const row& r : rows)
        EXPECT_EQ(solve_straight_dipole(r.length_m, r.radius_m, r.n, r.gen, r.k, no_loads(r.n)).status.input, r.input)
            << r.input;
    // Two modes need three entries counting slot 0, and no_loads(1) gives two.
    EXPECT_EQ(solve_straight_dipole(0.15, 1e-4, 2, 1, k, no_loads(1)).status.input, "loads_ohm");
}
