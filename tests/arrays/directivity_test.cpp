// The fast directivity on every vector unit the machine has, against the plain
// reference evaluation (direction by direction): every excitation form (closed,
// separable, general, with the row sums along x or along y), every element kind,
// broadside and scanned, on the half sphere and the whole one, and every amplitude
// and phase kind as the analyses prepare them; and the same result whatever the
// thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "arrays/array_entries.h"
#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "numeric/vector_unit.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {
constexpr float k_1ghz = 6.2831853f / 0.3f;

array_setup make(int nx, int ny, float d_m) {
    array_setup a;
    a.planar = ny > 1 || nx > 1;
    a.nx = nx;
    a.ny = ny;
    a.k_rad_per_m = k_1ghz;
    a.dx_m = d_m;
    a.dy_m = d_m;
    a.amplitude.assign(size_t(nx * ny) + 1, 1.0f);
    a.phase_deg.assign(size_t(nx * ny) + 1, 0.0f);
    return a;
}

array_setup closed(int nx, int ny, float d_m, float psi_x_rad, float psi_y_rad) {
    array_setup a = make(nx, ny, d_m);
    a.psi_x_rad = psi_x_rad;
    a.psi_y_rad = psi_y_rad;
    return a;
}

// Products of a taper along x and one along y, with progressive phases: separable.
array_setup tapered(int nx, int ny, float d_m, float psi_x_deg, float psi_y_deg) {
    array_setup a = make(nx, ny, d_m);
    a.closed_form = false;
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            const size_t m = size_t((j - 1) * nx + i);
            a.amplitude[m] = (1.2f - std::fabs(float(i) - 0.5f * float(nx + 1)) / float(nx)) *
                             (1.1f - std::fabs(float(j) - 0.5f * float(ny + 1)) / float(ny + 1));
            a.phase_deg[m] = float(i - 1) * psi_x_deg + float(j - 1) * psi_y_deg;
        }
    return a;
}

// Irregular values, as a measured excitation: no product form, phases varying along y.
array_setup measured(int nx, int ny, float d_m) {
    array_setup a = make(nx, ny, d_m);
    a.closed_form = false;
    for (size_t m = 1; m < a.amplitude.size(); ++m) {
        a.amplitude[m] = 0.5f + 0.5f * std::fabs(std::sin(float(m) * 1.7f));
        a.phase_deg[m] = float((m * 37) % 120) - 60;
    }
    return a;
}

array_setup with(array_setup a, element_desc e) {
    a.element = e;
    return a;
}

struct fast_case {
    const char* what;
    array_setup setup;
};

std::vector<fast_case> fast_cases() {
    const element_desc dipole_x{element_dipole, 'X', 0.14f, 0, 0, 0};
    const element_desc dipole_z_ground{element_dipole, 'Z', 0.15f, 0, 0.1f, 0};
    const element_desc dipole_y_ground{element_dipole, 'Y', 0.14f, 0, 0.075f, 0};
    const element_desc slot{element_slot, 'X', 0.15f, 0, 0, 0};
    const element_desc rect{element_rect_patch, 'Y', 0.1f, 0.12f, 0, 0};
    const element_desc circ{element_circ_patch, 'X', 0, 0, 0, 0.05f};
    std::vector<fast_case> v;
    v.push_back({"1x1 closed", closed(1, 1, 0.15f, 0, 0)});
    v.push_back({"1x1 file, dipole", with(measured(1, 1, 0.15f), dipole_x)});
    v.push_back({"linear 16 closed scanned", closed(16, 1, 0.12f, -0.87f, 0)});
    v.push_back({"linear 7 tapered, Y dipoles over ground", with(tapered(7, 1, 0.15f, 20, 0), dipole_y_ground)});
    v.push_back({"linear 9 measured, Z dipoles over ground", with(measured(9, 1, 0.15f), dipole_z_ground)});
    v.push_back({"planar 4x4 closed scanned theta 30 phi 45", closed(4, 4, 0.15f, -1.11f, -1.11f)});
    v.push_back({"planar 5x3 closed scanned in x, slots", with(closed(5, 3, 0.16f, -1.2f, 0), slot)});
    v.push_back({"planar 6x5 tapered scanned in y, circular patches", with(tapered(6, 5, 0.15f, 0, -40), circ)});
    v.push_back({"planar 5x4 tapered broadside, rectangular patches", with(tapered(5, 4, 0.14f, 0, 0), rect)});
    v.push_back({"planar 6x3 measured, slots", with(measured(6, 3, 0.15f), slot)});
    v.push_back({"planar 3x5 measured (rows along y), rectangular patches", with(measured(3, 5, 0.14f), rect)});
    v.push_back({"planar 32x2 measured", measured(32, 2, 0.15f)});
    v.push_back({"planar 2x32 measured (rows along y), X dipoles", with(measured(2, 32, 0.15f), dipole_x)});
    v.push_back({"planar 10x10 measured", measured(10, 10, 0.15f)});
    // Spacing of a wavelength: grating lobes at the exact zeros of sin(x / 2).
    v.push_back({"planar 8x8 closed, grating lobes", closed(8, 8, 0.3f, 0, 0)});
    v.push_back({"planar 32x32 closed scanned in both", closed(32, 32, 0.15f, -0.5f, 0.3f)});
    return v;
}

// The sanitizers make every sine tens of times dearer: the largest arrays would hold
// their build's test command for many minutes on two cores. Their agreement is shown
// by the plain build; under the sanitizers the same kernels run on rows as long (32 x 2).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif
constexpr int largest_sanitized_elements = 64;

std::vector<vector_unit> units_here() {
    std::vector<vector_unit> units;
    for (vector_unit u : {vector_unit::plain, vector_unit::sse4, vector_unit::avx2, vector_unit::avx512})
        if (u <= best_vector_unit()) units.push_back(u);
    return units;
}

// Runs the fast path capped at one unit, restoring the cap after.
directivity_result fast_on(vector_unit u, const array_setup& a, float peak, int threads) {
    const vector_unit before = limit_vector_unit(u);
    directivity_result r = compute_directivity(a, peak, {}, threads);
    limit_vector_unit(before);
    return r;
}

TEST(FastDirectivity, EveryVectorUnitMatchesTheReference) {
    for (const fast_case& c : fast_cases()) {
        if (sanitized && c.setup.nx * c.setup.ny > largest_sanitized_elements) continue;
        const float peak = compute_pattern_cut(c.setup, 0, 1).peak;
        const directivity_result ref = compute_directivity_reference(c.setup, peak);
        ASSERT_TRUE(ref.status.ok()) << c.what;
        for (vector_unit u : units_here()) {
            const directivity_result one = fast_on(u, c.setup, peak, 1);
            ASSERT_TRUE(one.status.ok()) << c.what << " " << vector_unit_name(u);
            EXPECT_NEAR(one.directivity_db, ref.directivity_db, 0.005) << c.what << " " << vector_unit_name(u);
            // The peak is the largest grid sample (or the retained one) either way.
            EXPECT_NEAR(one.peak, ref.peak, 1e-4 * ref.peak) << c.what << " " << vector_unit_name(u);
            // Rows are summed in order, so every core gives the very same figure.
            const directivity_result all = fast_on(u, c.setup, peak, 0);
            EXPECT_EQ(all.directivity_db, one.directivity_db) << c.what << " " << vector_unit_name(u);
            EXPECT_EQ(all.peak, one.peak) << c.what << " " << vector_unit_name(u);
        }
    }
}

// The entries as typed, through the same preparation as the screens and the batch
// mode: synthesised tapers (separable), data files (general), scan angles that
// steer the beam off the x-z plane (the whole sphere) and ones that keep it there.
struct entries_case {
    const char* what;
    array_entries e;
    std::string amplitude_file;  // the file's text, for amplitude_kind::file
    std::string phase_file;
};

std::string numbers(int n, float (*value)(int m)) {
    std::string text;
    for (int m = 1; m <= n; ++m)
        text += std::to_string(value(m)) + "\r\n";
    return text;
}

array_entries named_files(array_entries e) {
    if (e.amp.kind == amplitude_kind::file) e.amp.file = "AMP.DAT";
    if (e.phase == phase_kind::file) e.phase_file = "PHASE.DAT";
    return e;
}

std::vector<entries_case> entries_cases() {
    auto linear = [](int n, amplitude_kind amp, phase_kind phase) {
        array_entries e = default_array_entries(false);
        e.nx = float(n);
        e.amp.kind = amp;
        e.phase = phase;
        return named_files(e);
    };
    auto planar = [](int nx, int ny, amplitude_kind amp, phase_kind phase) {
        array_entries e = default_array_entries(true);
        e.nx = float(nx);
        e.ny = float(ny);
        e.amp.kind = amp;
        e.phase = phase;
        return named_files(e);
    };
    auto scanned = [](array_entries e, float theta, float phi) {
        e.theta_s_deg = theta;
        e.phi_s_deg = phi;
        return e;
    };
    auto shifted = [](array_entries e, float psi_x, float psi_y) {
        e.psi_x_deg = psi_x;
        e.psi_y_deg = psi_y;
        return e;
    };
    auto element = [](array_entries e, int kind, const char* polarization, float height_cm) {
        e.elem.kind = kind;
        e.elem.polarization = polarization;
        e.elem.height_cm = height_cm;
        return e;
    };
    auto irregular_amplitude = [](int m) { return 0.3f + std::fabs(std::cos(float(m) * 2.3f)); };
    auto irregular_phase = [](int m) { return float((m * 53) % 170) - 85; };
    using ak = amplitude_kind;
    using pk = phase_kind;
    std::vector<entries_case> v;
    v.push_back({"linear 1 uniform broadside", linear(1, ak::uniform, pk::broadside), "", ""});
    v.push_back(
        {"linear 12 Chebyshev 30 dB scanned 40", scanned(linear(12, ak::chebyshev, pk::scan_angle), 40, 0), "", ""});
    v.push_back({"linear 32 Taylor phase shift -60, Z dipoles over ground",
                 element(shifted(linear(32, ak::taylor, pk::phase_shift), -60, 0), element_dipole, "Z", 10), "", ""});
    v.push_back({"linear 9 pedestal broadside, slots",
                 element(linear(9, ak::pedestal, pk::broadside), element_slot, "X", 0), "", ""});
    v.push_back({"linear 8 file amplitudes and phases", linear(8, ak::file, pk::file), numbers(8, irregular_amplitude),
                 numbers(8, irregular_phase)});
    v.push_back({"planar 1x1 file amplitude, rectangular patch",
                 element(planar(1, 1, ak::file, pk::broadside), element_rect_patch, "X", 0), "2.5\r\n", ""});
    v.push_back({"planar 6x5 Chebyshev scanned theta 30 phi 60 (whole sphere)",
                 scanned(planar(6, 5, ak::chebyshev, pk::scan_angle), 30, 60), "", ""});
    v.push_back({"planar 7x4 Taylor scanned in x, Y dipoles",
                 element(scanned(planar(7, 4, ak::taylor, pk::scan_angle), 25, 0), element_dipole, "Y", 0), "", ""});
    v.push_back({"planar 5x6 pedestal phase shift in both, circular patches",
                 element(shifted(planar(5, 6, ak::pedestal, pk::phase_shift), 45, -30), element_circ_patch, "X", 0), "",
                 ""});
    v.push_back({"planar 6x6 uniform scanned theta 45 phi 90",
                 scanned(planar(6, 6, ak::uniform, pk::scan_angle), 45, 90), "", ""});
    v.push_back({"planar 5x4 file amplitudes, scanned phases, X dipoles over ground",
                 element(scanned(planar(5, 4, ak::file, pk::scan_angle), 20, 30), element_dipole, "X", 7.5f),
                 numbers(20, irregular_amplitude), ""});
    v.push_back({"planar 4x7 Taylor amplitudes, file phases, slots",
                 element(planar(4, 7, ak::taylor, pk::file), element_slot, "Y", 0), "", numbers(28, irregular_phase)});
    return v;
}

std::optional<std::string> file_text(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

TEST(FastDirectivity, EveryExcitationKindAsPreparedMatchesTheReference) {
    for (const entries_case& c : entries_cases()) {
        const prepared_array p = prepare_array(c.e, file_text(c.amplitude_file), file_text(c.phase_file));
        ASSERT_TRUE(p.status.ok()) << c.what << ": " << p.status.input << " " << p.status.reason;
        const float peak = compute_pattern_cut(p.setup, p.entries.cut_deg, p.entries.increment_deg).peak;
        const directivity_result ref = compute_directivity_reference(p.setup, peak);
        ASSERT_TRUE(ref.status.ok()) << c.what;
        for (vector_unit u : units_here()) {
            const directivity_result fast = fast_on(u, p.setup, peak, 0);
            ASSERT_TRUE(fast.status.ok()) << c.what << " " << vector_unit_name(u);
            EXPECT_NEAR(fast.directivity_db, ref.directivity_db, 0.005) << c.what << " " << vector_unit_name(u);
            EXPECT_NEAR(fast.peak, ref.peak, 1e-4 * ref.peak) << c.what << " " << vector_unit_name(u);
        }
    }
}

TEST(FastDirectivity, LargestSeparableArrayAgreesOnEveryUnit) {
    if (sanitized) GTEST_SKIP() << "32 x 32 on every unit: the plain build's check";
    // 32 x 32 with a taper: beyond the reference's reach (a billion sines), so the
    // vector units are held to the plain one, which the cases above hold to the reference.
    const array_setup a = tapered(32, 32, 0.15f, -30, 0);
    const directivity_result plain = fast_on(vector_unit::plain, a, 0, 0);
    ASSERT_TRUE(plain.status.ok());
    // A tapered broadside-scanned 32 x 32 half-wave array: near pi N for the area, less the taper.
    EXPECT_GT(plain.directivity_db, 28.0f);
    EXPECT_LT(plain.directivity_db, 35.1f);
    for (vector_unit u : units_here())
        EXPECT_NEAR(fast_on(u, a, 0, 0).directivity_db, plain.directivity_db, 0.005) << vector_unit_name(u);
}

TEST(FastDirectivity, LongRowsAtWideSpacingKeepTheirSines) {
    if (sanitized) GTEST_SKIP() << "a thousand elements against the reference: the plain build's check";
    // At two wavelengths the phases k d cos(theta) reach 12.6 rad and the factor's
    // sin(n x / 2) some 6000: the vector sines need x reduced first (without, a linear
    // 1000 printed 32.84 dB for 30.10).
    array_setup linear = closed(1000, 1, 0.6f, 0, 0);
    linear.planar = false;
    for (const array_setup& a : {linear, closed(1, 1024, 0.6f, 0, 0), closed(1024, 1, 0.6f, 0, 0)}) {
        const float peak = compute_pattern_cut(a, 0, 1).peak;
        const directivity_result ref = compute_directivity_reference(a, peak);
        ASSERT_TRUE(ref.status.ok());
        for (vector_unit u : units_here())
            EXPECT_NEAR(fast_on(u, a, peak, 0).directivity_db, ref.directivity_db, 0.005)
                << a.nx << " x " << a.ny << (a.planar ? " planar " : " linear ") << vector_unit_name(u);
    }
}

// Uniform isotropic arrays have a closed directivity: |AF|^2 integrates to the sum over
// element pairs of cos(phase difference) sin(k r) / (k r), so D = N^2 / that sum.
double exact_uniform_isotropic_db(int nx, int ny, double kdx, double kdy, double psi_x) {
    double sum = 0;
    for (int p = 1 - nx; p < nx; ++p)
        for (int q = 1 - ny; q < ny; ++q) {
            const double kr = std::hypot(p * kdx, q * kdy);
            const double pairs = double(nx - std::abs(p)) * (ny - std::abs(q));
            sum += pairs * std::cos(p * psi_x) * (kr == 0 ? 1.0 : std::sin(kr) / kr);
        }
    const double n = double(nx) * ny;
    return 10 * std::log10(n * n / sum);
}

TEST(Directivity, UniformIsotropicArraysMeetTheExactSumAtAnySpacing) {
    struct wide_case {
        int nx, ny;
        double spacing_wl;
        double scan_deg;  // beam off broadside in the x-z plane
    };
    // Two wavelengths apart the count-sized grid read 0.03 to 0.09 dB high (0.15 dB for
    // 2 x 2 at ten); half a wavelength apart it was already right and stays as it was.
    const wide_case cases[] = {
        {16, 1, 2, 0},    {64, 1, 2, 0}, {256, 1, 2, 0}, {64, 1, 2, 20}, {16, 1, 0.5, 0}, {64, 1, 0.5, 0},
        {256, 1, 0.5, 0}, {2, 1, 10, 0}, {2, 2, 10, 0},  {2, 8, 4, 0},   {8, 8, 2, 0},
    };
    for (const wide_case& c : cases) {
        const double kd = 2 * 3.141592653589793 * c.spacing_wl;
        const double psi = -kd * std::sin(c.scan_deg * 3.141592653589793 / 180);
        array_setup a = closed(c.nx, c.ny, float(c.spacing_wl * 0.3), float(psi), 0);
        a.planar = c.ny > 1;
        const double exact = exact_uniform_isotropic_db(c.nx, c.ny, kd, kd, psi);
        const std::string what = std::to_string(c.nx) + " x " + std::to_string(c.ny) + " at " +
                                 std::to_string(c.spacing_wl) + " wavelengths, scanned " + std::to_string(c.scan_deg);
        // The beam's |AF|^2 is 1; the grid finds it or the retained peak stands for it.
        const directivity_result fast = compute_directivity(a, 1);
        ASSERT_TRUE(fast.status.ok()) << what;
        EXPECT_NEAR(fast.directivity_db, exact, 0.01) << what;
        if (sanitized && c.nx * c.ny > largest_sanitized_elements) continue;
        const directivity_result ref = compute_directivity_reference(a, 1);
        ASSERT_TRUE(ref.status.ok()) << what;
        EXPECT_NEAR(ref.directivity_db, exact, 0.01) << what;
    }
}

TEST(Directivity, GridGrowsOnlyBeyondAWavelength) {
    // Up to a wavelength apart the count-sized grid (4 N + 16) stands, so every figure
    // computed on it keeps its digits; wider, the array's extent sets it.
    struct grid_case {
        int nx, ny;
        float spacing_m;
        int steps;
    };
    const grid_case cases[] = {
        {10, 1, 0.15f, 56}, {10, 1, 0.3f, 56},    {4, 4, 0.3f, 80},  {64, 1, 0.3f, 272},
        {64, 1, 0.6f, 528}, {256, 1, 0.6f, 2064}, {2, 2, 3.0f, 130}, {1, 1, 30.0f, 20},
    };
    for (const grid_case& c : cases) {
        array_setup a = closed(c.nx, c.ny, c.spacing_m, 0, 0);
        a.planar = c.ny > 1;
        EXPECT_EQ(directivity_theta_steps(a), c.steps) << c.nx << " x " << c.ny << " at " << c.spacing_m << " m";
    }
    // The growth stops at 4096 steps, or at what 2 wavelengths' spacing needs (the
    // largest linear array there still resolved).
    EXPECT_EQ(directivity_theta_steps(closed(1000, 1, 0.6f, 0, 0)), 8016);
    EXPECT_EQ(directivity_theta_steps(closed(1000, 1, 3.0f, 0, 0)), 8016);
    EXPECT_EQ(directivity_theta_steps(closed(5, 5, 1e5f / k_1ghz, 0, 0)), 4096);
}

TEST(FastDirectivity, ExtremeButAcceptedInputsStayFinite) {
    // Spacings of 1E5 radians and phases of 1E30 degrees: meaningless patterns, but
    // the reductions keep every sine within its range, so a number (or a refusal) comes back.
    array_setup far = measured(3, 2, 0.15f);
    far.dx_m = 1e5f / k_1ghz;
    far.dy_m = 7e4f / k_1ghz;
    far.phase_deg[2] = 1e30f;
    array_setup wide = closed(5, 5, 1e5f / k_1ghz, 1e20f, -3e19f);
    for (const array_setup& a : {far, wide})
        for (vector_unit u : units_here()) {
            const directivity_result r = fast_on(u, a, 0, 0);
            EXPECT_TRUE(r.status.ok()) << vector_unit_name(u) << " " << r.status.reason;
            EXPECT_TRUE(std::isfinite(r.directivity_db)) << vector_unit_name(u);
            EXPECT_TRUE(std::isfinite(r.peak)) << vector_unit_name(u);
        }
}

TEST(FastDirectivity, ProgressComesFromTheCallerInOrder) {
    std::vector<int> steps;
    compute_directivity(
        measured(10, 10, 0.15f), 0, [&](int s) { steps.push_back(s); }, 0);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), -1);
    for (size_t i = 2; i + 1 < steps.size(); ++i)
        EXPECT_LE(steps[i - 1], steps[i]);
    EXPECT_EQ(steps[steps.size() - 2], 10);
    EXPECT_EQ(steps.back(), 11);
}

}  // namespace
