#include "arrays/directivity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arrays/directivity_rows.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"
#include "numeric/thread_pool.h"
#include "numeric/constants.h"

namespace miran::arrays {

using numeric::hardware_threads;
using numeric::log10_approx;
using numeric::parallel_for;
using numeric::progress_fn;
using numeric::refuse;
using numeric::report;
using numeric::round_half_even;
using numeric::simpson_weight;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {

bool doubles_ground(const element_desc& e) { return element_on_ground(e); }

int total_elements(const array_setup& a) { return a.nx * (a.planar ? a.ny : 1); }

struct grid {
    int n_theta = 0;
    int n_phi = 0;
    double d_theta = 0;
    double d_phi = 0;
    double scale = 0;  // sphere integral = scale * weighted sum
};

// The count-sized grid (4 N + 16 theta steps) resolves the lobes of arrays up to a
// wavelength apart; wider ones have lobes narrower than its steps and read high or low
// by up to 0.1 dB. They get 4 steps per wavelength of their extent, which holds
// isotropic elements to 1E-4 dB of the exact sum from 1 to 40 wavelengths apart.
// The growth stops at max_theta_steps, or at what 2 wavelengths' spacing needs for
// the element count, so that meaningless spacings cost no more than that.
constexpr int max_theta_steps = 4096;

// The array's extent in wavelengths; an axis with one element counts nothing.
double extent_wavelengths(const array_setup& a) {
    const double x = a.nx > 1 ? double(a.nx) * a.k_rad_per_m * a.dx_m / konst::two_pi_exact : 0.0;
    const double y = a.planar && a.ny > 1 ? double(a.ny) * a.k_rad_per_m * a.dy_m / konst::two_pi_exact : 0.0;
    return std::hypot(x, y);
}

int electrical_theta_steps(const array_setup& a) {
    const double at_two_wavelengths = 8 * std::hypot(double(a.nx), a.planar ? double(a.ny) : 0.0) + 16;
    const double steps =
        std::min(4 * extent_wavelengths(a) + 16, std::max(double(max_theta_steps), at_two_wavelengths));
    // Simpson's rule takes an even count; rounded, not raised, so that a spacing of a
    // wavelength in single precision keeps the count-sized grid.
    return 2 * round_half_even(steps / 2);
}
}  // namespace

int directivity_theta_steps(const array_setup& a) {
    const int count_sized = round_half_even((double(total_elements(a)) / 4 + 1) * 16);
    return std::max(count_sized, electrical_theta_steps(a));
}

const numeric::envelope_limit& directivity_grid_limit() {
    static const numeric::envelope_limit l{
        "directivity_grid_coarse",
        "theta steps / wavelength of the array's extent",
        false,
        3,
        {},
        "The array spans more wavelengths than the directivity grid resolves at its cap; the directivity may be "
        "hundredths of a dB off or more.",
        "measured against the exact sum for uniform isotropic arrays: within 0.005 dB (half the printed digit) "
        "down to 3 steps a wavelength (1000 elements 2.7 wavelengths apart), 0.01 dB at 2.6 to 2.9, 0.06 dB at 1.9; "
        "the grid stops growing at 4096 steps, or 8 an element along the array's diagonal + 16"};
    return l;
}

namespace {
grid directivity_grid(const array_setup& a) {
    grid g;
    g.n_theta = directivity_theta_steps(a);
    const bool full = !symmetric_about_xz(a);
    g.n_phi = (full ? 4 : 2) * g.n_theta;
    g.d_theta = 1.570796325 / g.n_theta;
    g.d_phi = (full ? 2 * konst::pi_d : konst::pi_d) / g.n_phi;
    g.scale = (full ? 2.0 : 4.0) * g.d_theta * g.d_phi / 9;
    return g;
}

directivity_result checked_inputs(const array_setup& a, float retained_peak) {
    directivity_result r;
    r.status = array_setup_check(a);
    if (r.status.ok() && !(retained_peak >= 0 && std::isfinite(retained_peak)))
        r.status = refuse("retained_peak", "must be zero or positive and finite");
    return r;
}

directivity_result finish_directivity(const array_setup& a, double peak, double sum, const grid& g) {
    directivity_result r;
    r.peak = float(peak);
    const double t = sum * g.scale;
    if (!(t > 0) || !(peak > 0)) {
        r.zero_excitation = true;
        r.status = unsolvable("the excitation is zero: nothing radiates");
        return r;
    }
    float d = float(peak * 4 * konst::pi_d / t);
    if (doubles_ground(a.element)) d *= 2;
    r.directivity_db = 10 * log10_approx(d);
    if (!std::isfinite(r.directivity_db) || !std::isfinite(r.peak)) {
        r = directivity_result{};
        r.status = unsolvable("the directivity is beyond single precision");
        return r;
    }
    if (const double extent = extent_wavelengths(a); extent > 0) {
        const std::vector<std::string> inputs =
            a.planar ? std::vector<std::string>{"elements_x", "elements_y", "spacing_x_cm", "spacing_y_cm", "freq_ghz"}
                     : std::vector<std::string>{"elements", "spacing_cm", "freq_ghz"};
        numeric::check_limit(r.warnings, directivity_grid_limit(), (g.n_theta - 16) / extent, inputs);
    }
    return r;
}

float beam_peak(const array_setup& a, float peak) {
    if (!a.beam_known) return peak;
    float pt = 0, pp = 0;
    array_direction_power(
        a, std::sin(a.beam_theta_deg * konst::deg_to_rad_f), std::cos(a.beam_theta_deg * konst::deg_to_rad_f),
        std::sin(a.beam_phi_deg * konst::deg_to_rad_f), std::cos(a.beam_phi_deg * konst::deg_to_rad_f), pt, pp);
    return std::max(peak, pt + pp);
}
}  // namespace

bool symmetric_about_xz(const array_setup& a) {
    if (!a.planar || a.ny <= 1) return true;
    if (a.closed_form) return a.psi_y_rad == 0;
    const int nx = a.nx;
    const int ny = a.ny;
    auto at = [nx](const std::vector<float>& v, int i, int j) { return v[size_t((j - 1) * nx + i)]; };
    // All phases equal: the pattern is symmetric through the z axis, which serves as well.
    bool all_equal = true;
    for (size_t m = 1; m <= size_t(nx * ny); ++m)
        if (std::fabs(a.phase_deg[m] - a.phase_deg[1]) > 1e-4f) all_equal = false;
    if (all_equal) return true;
    // Mirror symmetry in y: phases constant along y and amplitudes even about the centre row.
    for (int i = 1; i <= nx; ++i) {
        for (int j = 1; j <= ny; ++j) {
            if (std::fabs(at(a.phase_deg, i, j) - at(a.phase_deg, i, 1)) > 1e-4f) return false;
            const float x = at(a.amplitude, i, j);
            const float y = at(a.amplitude, i, ny + 1 - j);
            if (std::fabs(x - y) > 1e-6f * std::max(1.0f, std::fabs(x))) return false;
        }
    }
    return true;
}

directivity_result compute_directivity_reference(const array_setup& a, float retained_peak,
                                                 const progress_fn& progress) {
    if (directivity_result r = checked_inputs(a, retained_peak); !r.status.ok()) return r;
    const grid g = directivity_grid(a);
    report(progress, -1);
    double sum = 0;
    float peak = beam_peak(a, retained_peak);
    const float dt = float(g.d_theta);
    const float dp = float(g.d_phi);
    for (int ia = 1; ia <= g.n_theta + 1; ++ia) {
        const float theta = float(ia - 1) * dt;
        const float st = std::sin(theta);
        const float ct = std::cos(theta);
        const int wa = simpson_weight(ia, g.n_theta + 1);
        float row = 0;
        for (int ib = 1; ib <= g.n_phi + 1; ++ib) {
            const float phi = float(ib - 1) * dp;
            float pt = 0;
            float pp = 0;
            array_direction_power(a, st, ct, std::sin(phi), std::cos(phi), pt, pp);
            const float p = pt + pp;
            peak = std::max(peak, p);
            row += float(simpson_weight(ib, g.n_phi + 1)) * p * st;
        }
        sum += double(wa) * row;
        report(progress, round_half_even(10.0 * ia / (g.n_theta + 1)));
    }
    report(progress, 11);
    return finish_directivity(a, peak, sum, g);
}

namespace {
using cplx = std::complex<double>;

// x reduced to -pi..pi in double: the closed factors are periodic in their phase.
float reduced_phase(double x) { return float(std::remainder(x, konst::two_pi_exact)); }

// The fast path's factor: the closed form where it applies, else the element sums,
// separable into an x and a y line where the excitation is a product.
row_factor make_row_factor(const array_setup& a, bool& in_is_x) {
    row_factor f;
    in_is_x = true;
    const int nx = a.nx;
    const int ny = a.planar ? a.ny : 1;
    f.n_in = nx;
    f.n_out = ny;
    f.kd_in = a.k_rad_per_m * a.dx_m;
    f.kd_out = a.planar ? a.k_rad_per_m * a.dy_m : 0.0f;
    if (a.closed_form) {
        f.mode = row_mode::closed;
        f.psi_in = reduced_phase(a.psi_x_rad);
        f.psi_out = a.planar ? reduced_phase(a.psi_y_rad) : 0.0f;
        return f;
    }
    std::vector<cplx> c(static_cast<size_t>(nx * ny));
    size_t pivot = 0;
    for (size_t m = 0; m < c.size(); ++m) {
        const double amplitude = a.amplitude[m + 1];
        const double phase = double(a.phase_deg[m + 1] * konst::deg_to_rad_f);
        c[m] = cplx(amplitude * std::cos(phase), amplitude * std::sin(phase));
        if (std::abs(c[m]) > std::abs(c[pivot])) pivot = m;
    }
    const int i0 = int(pivot) % nx;
    const int j0 = int(pivot) / nx;
    const double cmax = std::abs(c[pivot]);
    bool separable = cmax > 0;
    for (int j = 0; j < ny && separable; ++j)
        for (int i = 0; i < nx; ++i) {
            const cplx product = c[size_t(j0 * nx + i)] * c[size_t(j * nx + i0)] / c[pivot];
            if (std::abs(c[size_t(j * nx + i)] - product) > 1e-6 * cmax) {
                separable = false;
                break;
            }
        }
    if (separable) {
        f.mode = row_mode::separable;
        for (int i = 0; i < nx; ++i) {
            f.re.push_back(float(c[size_t(j0 * nx + i)].real()));
            f.im.push_back(float(c[size_t(j0 * nx + i)].imag()));
        }
        for (int j = 0; j < ny; ++j) {
            const cplx cy = c[size_t(j * nx + i0)] / c[pivot];
            f.out_re.push_back(float(cy.real()));
            f.out_im.push_back(float(cy.imag()));
        }
        return f;
    }
    // The row sums run along the longer axis, so that the sum over the rows is the short one.
    f.mode = row_mode::general;
    in_is_x = nx >= ny;
    if (!in_is_x) {
        std::swap(f.n_in, f.n_out);
        std::swap(f.kd_in, f.kd_out);
    }
    f.re.resize(size_t(nx * ny));
    f.im.resize(size_t(nx * ny));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t at = in_is_x ? size_t(j * nx + i) : size_t(i * ny + j);
            f.re[at] = float(c[size_t(j * nx + i)].real());
            f.im[at] = float(c[size_t(j * nx + i)].imag());
        }
    return f;
}

// Floats on 64-byte boundaries, for the vector loads.
struct aligned_floats {
    std::vector<float> store;
    float* data = nullptr;
    explicit aligned_floats(size_t n) : store(n + 16, 0.0f) {
        const auto at = reinterpret_cast<std::uintptr_t>(store.data());
        data = store.data() + ((64 - at % 64) % 64) / sizeof(float);
    }
    aligned_floats(const aligned_floats&) = delete;
    aligned_floats& operator=(const aligned_floats&) = delete;
};

// Cost of one direction on one core, in units of one multiply-add lane (about 0.04 ns
// with AVX2), measured for each kind of factor; below min_work_per_thread a helper
// thread costs more than it gains.
double cost_per_direction(const row_factor& f, bool isotropic) {
    double c = 12;
    if (f.mode == row_mode::closed) c = 90;
    if (f.mode == row_mode::separable) c += 3.0 * (f.n_in + f.n_out);
    if (f.mode == row_mode::general) c += double(f.n_in) * f.n_out + 3.0 * (f.n_in + f.n_out);
    if (!isotropic) c += 400;  // the element field, scalar, once for every two or four directions
    return c;
}
constexpr double min_work_per_thread = 4e6;
}  // namespace

directivity_result compute_directivity(const array_setup& a, float retained_peak, const progress_fn& progress,
                                       int threads) {
    if (directivity_result r = checked_inputs(a, retained_peak); !r.status.ok()) return r;
    const grid g = directivity_grid(a);
    bool in_is_x = true;
    const row_factor f = make_row_factor(a, in_is_x);
    const bool full = !symmetric_about_xz(a);
    const int n_theta = g.n_theta;
    const int rows = n_theta + 1;
    const int cols = g.n_phi + 1;
    // The first quadrant's samples b = 0..n_theta; each stands for phi, pi - phi, and on
    // the whole sphere pi + phi and 2 pi - phi, the columns b, 2n - b, 2n + b and 4n - b.
    const int samples = n_theta + 1;
    const size_t padded = size_t((samples + row_lanes - 1) / row_lanes * row_lanes);
    aligned_floats cos_phi(padded), sin_phi(padded);
    aligned_floats weights[4] = {aligned_floats(padded), aligned_floats(padded), aligned_floats(padded),
                                 aligned_floats(padded)};
    auto w = [cols](int column) { return float(simpson_weight(column + 1, cols)); };
    // Grid partners (u, v), (-u, v), (-u, -v), (u, -v) as the kernel names them.
    const row_partner partner_of[4] = {in_plus_out_plus, in_is_x ? in_minus_out_plus : in_plus_out_minus,
                                       in_minus_out_minus, in_is_x ? in_plus_out_minus : in_minus_out_plus};
    for (size_t s = 0; s < padded; ++s) {
        const int b = std::min(int(s), samples - 1);
        const double phi = b * g.d_phi;
        cos_phi.data[s] = float(std::cos(phi));
        sin_phi.data[s] = float(std::sin(phi));
        if (int(s) != b) continue;  // padding: the last sample again, weighing nothing
        weights[partner_of[0]].data[s] = w(b);
        // At b = n the mirrored directions coincide with those of b itself, and at
        // b = 0 pi + phi is pi - phi: each column is counted once.
        if (b < n_theta) weights[partner_of[1]].data[s] = w(2 * n_theta - b);
        if (full && b > 0) weights[partner_of[2]].data[s] = w(2 * n_theta + b);
        if (full && b < n_theta) weights[partner_of[3]].data[s] = w(4 * n_theta - b);
    }
    const bool isotropic = a.element.kind == element_isotropic;
    std::vector<double> row_sum(static_cast<size_t>(rows), 0.0);
    std::vector<double> row_peak(static_cast<size_t>(rows), 0.0);

    const double work = double(rows) * cols * cost_per_direction(f, isotropic);
    int workers = threads > 0 ? threads : hardware_threads();
    workers = std::max(1, std::min({workers, rows, int(work / min_work_per_thread) + 1}));
    struct slot_scratch {
        aligned_floats tables;
        aligned_floats element;
        slot_scratch(size_t t, size_t e) : tables(t), element(e) {}
    };
    std::vector<std::unique_ptr<slot_scratch>> scratch(static_cast<size_t>(workers));
    for (auto& s : scratch)
        s = std::make_unique<slot_scratch>(row_scratch_floats(f), padded);
    const row_kernel_fn kernel = row_kernel();
    std::atomic<int> rows_done{0};
    int shown = 0;

    report(progress, -1);
    parallel_for(rows, workers, [&](int row, int slot) {
        slot_scratch& s = *scratch[size_t(slot)];
        const double theta = row * g.d_theta;
        const double st = std::sin(theta);
        const double ct = std::cos(theta);
        row_input in;
        in.factor = &f;
        in.sin_theta = float(st);
        in.samples = int(padded);
        in.cos_in = in_is_x ? cos_phi.data : sin_phi.data;
        in.cos_out = in_is_x ? sin_phi.data : cos_phi.data;
        in.scratch = s.tables.data;
        for (int k = 0; k < 4; ++k)
            in.weight[k] = weights[k].data;
        in.sampled[partner_of[0]] = in.sampled[partner_of[1]] = true;
        in.sampled[partner_of[2]] = in.sampled[partner_of[3]] = full;
        if (!isotropic) {
            // Every element's power is even in cos phi and in sin phi, so the quadrant's
            // samples serve the mirrored directions too.
            for (size_t b = 0; b < padded; ++b) {
                float et = 1;
                float ep = 1;
                element_field(a.element, float(st), float(ct), sin_phi.data[b], cos_phi.data[b], a.k_rad_per_m, et, ep);
                s.element.data[b] = et * et + ep * ep;
            }
            in.element = s.element.data;
        }
        const row_output out = kernel(in);
        row_sum[size_t(row)] = simpson_weight(row + 1, rows) * out.sum * st;
        row_peak[size_t(row)] = out.peak;
        const int finished = rows_done.fetch_add(1) + 1;
        if (slot == 0) {
            const int step = round_half_even(10.0 * finished / rows);
            if (step > shown) report(progress, shown = step);
        }
    });
    report(progress, 10);
    report(progress, 11);
    double sum = 0;
    double peak = beam_peak(a, retained_peak);
    for (int r = 0; r < rows; ++r) {
        sum += row_sum[size_t(r)];
        peak = std::max(peak, row_peak[size_t(r)]);
    }
    return finish_directivity(a, peak, sum, g);
}

}  // namespace miran::arrays
