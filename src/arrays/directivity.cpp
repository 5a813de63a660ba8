#include "arrays/directivity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <thread>

#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace {
constexpr float deg = 0.0174533f;
constexpr double pi_d = 3.14159265;

int simpson_weight(int index, int last) { return index == 1 || index == last ? 1 : 3 + (index % 2 == 0 ? 1 : -1); }

bool doubles_ground(const element_desc& e) {
    return (e.kind == element_dipole && e.height_m > 0) || e.kind == element_rect_patch || e.kind == element_circ_patch;
}

int total_elements(const array_setup& a) { return a.nx * (a.planar ? a.ny : 1); }

struct grid {
    int n_theta = 0;
    int n_phi = 0;
    double d_theta = 0;
    double d_phi = 0;
    double scale = 0;  // sphere integral = scale * weighted sum
};

grid directivity_grid(const array_setup& a) {
    grid g;
    const double ntot = total_elements(a);
    g.n_theta = round_half_even((ntot / 4 + 1) * 16);
    const bool full = !symmetric_about_xz(a);
    g.n_phi = (full ? 4 : 2) * g.n_theta;
    g.d_theta = 1.570796325 / g.n_theta;
    g.d_phi = (full ? 2 * pi_d : pi_d) / g.n_phi;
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
    float d = float(peak * 4 * pi_d / t);
    if (doubles_ground(a.element)) d *= 2;
    r.directivity_db = 10 * log10_approx(d);
    if (!std::isfinite(r.directivity_db) || !std::isfinite(r.peak)) {
        r = directivity_result{};
        r.status = unsolvable("the directivity is beyond single precision");
    }
    return r;
}

float beam_peak(const array_setup& a, float peak) {
    if (!a.beam_known) return peak;
    float pt = 0, pp = 0;
    array_direction_power(a, std::sin(a.beam_theta_deg * deg), std::cos(a.beam_theta_deg * deg),
                          std::sin(a.beam_phi_deg * deg), std::cos(a.beam_phi_deg * deg), pt, pp);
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
// Two doubles side by side: the general sum runs over pairs of x elements.
typedef double v2d __attribute__((vector_size(16)));

// How the fast path evaluates |AF|^2 in one direction.
struct fast_factor {
    enum { closed, separable, general } mode = closed;
    int nx = 1;
    int ny = 1;
    double kdx = 0;
    double kdy = 0;
    double psi_x = 0;
    double psi_y = 0;
    std::vector<cplx> cx, cy;   // separable: per-axis coefficients, from 0
    int nx2 = 0;                // general: x pairs per row (a zero pads an odd count)
    std::vector<v2d> cre, cim;  // general: c(i, j) at [j * nx2 + i / 2], from 0
    // closed: sine and cosine of psi_x / 2 and of nx psi_x / 2
    double sb = 0, cb = 1, snb = 0, cnb = 1;
};

fast_factor make_fast_factor(const array_setup& a) {
    fast_factor f;
    f.nx = a.nx;
    f.ny = a.planar ? a.ny : 1;
    f.kdx = double(a.k_rad_per_m * a.dx_m);
    f.kdy = a.planar ? double(a.k_rad_per_m * a.dy_m) : 0.0;
    f.psi_x = a.psi_x_rad;
    f.psi_y = a.planar ? a.psi_y_rad : 0.0f;
    f.sb = std::sin(f.psi_x / 2);
    f.cb = std::cos(f.psi_x / 2);
    f.snb = std::sin(f.nx * f.psi_x / 2);
    f.cnb = std::cos(f.nx * f.psi_x / 2);
    if (a.closed_form) return f;
    const int nx = f.nx;
    const int ny = f.ny;
    std::vector<cplx> c(static_cast<size_t>(nx * ny));
    size_t pivot = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t m = size_t(j * nx + i);
            c[m] = std::polar(double(a.amplitude[m + 1]), double(a.phase_deg[m + 1] * deg));
            if (std::abs(c[m]) > std::abs(c[pivot])) pivot = m;
        }
    const int i0 = int(pivot) % nx;
    const int j0 = int(pivot) / nx;
    const double cmax = std::abs(c[pivot]);
    bool separable = cmax > 0;
    if (separable) {
        f.cx.resize(size_t(nx));
        f.cy.resize(size_t(ny));
        for (int i = 0; i < nx; ++i)
            f.cx[size_t(i)] = c[size_t(j0 * nx + i)];
        for (int j = 0; j < ny; ++j)
            f.cy[size_t(j)] = c[size_t(j * nx + i0)] / c[pivot];
        for (int j = 0; j < ny && separable; ++j)
            for (int i = 0; i < nx; ++i)
                if (std::abs(c[size_t(j * nx + i)] - f.cx[size_t(i)] * f.cy[size_t(j)]) > 1e-6 * cmax) {
                    separable = false;
                    break;
                }
    }
    if (separable) {
        f.mode = fast_factor::separable;
        return f;
    }
    f.mode = fast_factor::general;
    f.nx2 = (nx + 1) / 2;
    f.cre.assign(size_t(f.nx2 * ny), v2d{0, 0});
    f.cim.assign(size_t(f.nx2 * ny), v2d{0, 0});
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            f.cre[size_t(j * f.nx2 + i / 2)][i % 2] = c[size_t(j * nx + i)].real();
            f.cim[size_t(j * f.nx2 + i / 2)][i % 2] = c[size_t(j * nx + i)].imag();
        }
    return f;
}

// Sum of c[n] z^n by Horner's rule: one sine and cosine per call, not per element.
cplx horner(const std::vector<cplx>& c, double phase) {
    const cplx z(std::cos(phase), std::sin(phase));
    cplx s = c.back();
    for (size_t n = c.size() - 1; n-- > 0;)
        s = s * z + c[n];
    return s;
}

struct fast_scratch {
    std::vector<v2d> px, py;  // powers of z in pairs
    std::vector<double> pr, pi;
    std::vector<cplx> g1, g2;
    explicit fast_scratch(const fast_factor& f)
        : px(size_t(f.nx2)), py(size_t(f.nx2)), pr(size_t(2 * f.nx2)), pi(size_t(2 * f.nx2)), g1(size_t(f.ny)),
          g2(size_t(f.ny)) {}
};

void general_power_pair(const fast_factor& f, double u, double v, fast_scratch& w, double& p1, double& p2);

double fast_power(const fast_factor& f, double u, double v, fast_scratch& w) {
    switch (f.mode) {
        case fast_factor::closed: {
            double af = uniform_factor(f.nx, f.kdx * u + f.psi_x);
            if (f.ny > 1 || f.psi_y != 0) af *= uniform_factor(f.ny, f.kdy * v + f.psi_y);
            return af * af;
        }
        case fast_factor::separable: {
            const double ax = std::norm(horner(f.cx, f.kdx * u));
            return f.ny > 1 ? ax * std::norm(horner(f.cy, f.kdy * v)) : ax;
        }
        case fast_factor::general:
        default: {
            double p1 = 0, p2 = 0;
            general_power_pair(f, u, v, w, p1, p2);
            return p1;
        }
    }
}

// The uniform factor of x = +-2a + psi from the sines of a and n a alone.
double uniform_quotient(int n, double s_half, double s_n_half) {
    if (std::fabs(s_half) < 1e-9) return 1;
    return s_n_half / (s_half * n);
}

// |AF|^2 towards (u, v) and (-u, v): the x factors share their sines through the
// angle sums with psi / 2; the y factor is the same for both.
void closed_power_pair(const fast_factor& f, double u, double v, double& p1, double& p2) {
    const double a = f.kdx * u / 2;
    const double sa = std::sin(a), ca = std::cos(a);
    const double sna = std::sin(f.nx * a), cna = std::cos(f.nx * a);
    const double x1 = uniform_quotient(f.nx, sa * f.cb + ca * f.sb, sna * f.cnb + cna * f.snb);
    const double x2 = uniform_quotient(f.nx, -sa * f.cb + ca * f.sb, -sna * f.cnb + cna * f.snb);
    double y = 1;
    if (f.ny > 1 || f.psi_y != 0) y = uniform_factor(f.ny, f.kdy * v + f.psi_y);
    p1 = x1 * x1 * y * y;
    p2 = x2 * x2 * y * y;
}

// Separable sums towards (u, v) and (-u, v): the powers of z serve both directions.
void separable_power_pair(const fast_factor& f, double u, double v, double& p1, double& p2) {
    const cplx z(std::cos(f.kdx * u), std::sin(f.kdx * u));
    const cplx zc = std::conj(z);
    cplx s1 = f.cx.back(), s2 = f.cx.back();
    for (size_t n = f.cx.size() - 1; n-- > 0;) {
        s1 = s1 * z + f.cx[n];
        s2 = s2 * zc + f.cx[n];
    }
    const double ay = f.ny > 1 ? std::norm(horner(f.cy, f.kdy * v)) : 1.0;
    p1 = std::norm(s1) * ay;
    p2 = std::norm(s2) * ay;
}

// The general sum towards (u, v) and (-u, v) at once: with c = a + jb and the
// x powers x + jy, both row sums come from the same four real sums.
void general_power_pair(const fast_factor& f, double u, double v, fast_scratch& w, double& p1, double& p2) {
    const int nx = f.nx;
    const int ny = f.ny;
    const int nx2 = f.nx2;
    const double zr = std::cos(f.kdx * u);
    const double zi = std::sin(f.kdx * u);
    double xr = 1, xi = 0;
    double* pr = w.pr.data();
    double* pim = w.pi.data();
    for (int i = 0; i < nx; ++i) {
        pr[i] = xr;
        pim[i] = xi;
        const double t = xr * zr - xi * zi;
        xi = xr * zi + xi * zr;
        xr = t;
    }
    if (nx % 2) pr[nx] = pim[nx] = 0;
    std::memcpy(w.px.data(), pr, sizeof(double) * size_t(2 * nx2));
    std::memcpy(w.py.data(), pim, sizeof(double) * size_t(2 * nx2));
    const v2d* px = w.px.data();
    const v2d* py = w.py.data();
    for (int j = 0; j < ny; ++j) {
        const v2d* a = f.cre.data() + size_t(j * nx2);
        const v2d* b = f.cim.data() + size_t(j * nx2);
        v2d sa = {0, 0}, sb = {0, 0}, sc = {0, 0}, sd = {0, 0};
        for (int i = 0; i < nx2; ++i) {
            sa += a[i] * px[i];
            sb += b[i] * py[i];
            sc += a[i] * py[i];
            sd += b[i] * px[i];
        }
        const double ra = sa[0] + sa[1], rb = sb[0] + sb[1], rc = sc[0] + sc[1], rd = sd[0] + sd[1];
        w.g1[size_t(j)] = cplx(ra - rb, rc + rd);
        w.g2[size_t(j)] = cplx(ra + rb, rd - rc);
    }
    if (ny == 1) {
        p1 = std::norm(w.g1[0]);
        p2 = std::norm(w.g2[0]);
        return;
    }
    const cplx zy(std::cos(f.kdy * v), std::sin(f.kdy * v));
    cplx s1 = w.g1[size_t(ny - 1)], s2 = w.g2[size_t(ny - 1)];
    for (int j = ny - 2; j >= 0; --j) {
        s1 = s1 * zy + w.g1[size_t(j)];
        s2 = s2 * zy + w.g2[size_t(j)];
    }
    p1 = std::norm(s1);
    p2 = std::norm(s2);
}
}  // namespace

directivity_result compute_directivity(const array_setup& a, float retained_peak, const progress_fn& progress,
                                       int threads) {
    if (directivity_result r = checked_inputs(a, retained_peak); !r.status.ok()) return r;
    const grid g = directivity_grid(a);
    const fast_factor f = make_fast_factor(a);
    const int rows = g.n_theta + 1;
    const int cols = g.n_phi + 1;
    const size_t ncols = static_cast<size_t>(cols);
    std::vector<double> cos_phi(ncols), sin_phi(ncols);
    std::vector<float> w_phi(ncols);
    for (int ib = 1; ib <= cols; ++ib) {
        const double phi = (ib - 1) * g.d_phi;
        cos_phi[size_t(ib - 1)] = std::cos(phi);
        sin_phi[size_t(ib - 1)] = std::sin(phi);
        w_phi[size_t(ib - 1)] = float(simpson_weight(ib, cols));
    }
    std::vector<double> row_sum(static_cast<size_t>(rows), 0.0);
    std::vector<double> row_peak(static_cast<size_t>(rows), 0.0);
    const bool isotropic = a.element.kind == element_isotropic;

    // Directions phi and pi - phi (u and -u, same v) of one row share the general sum.
    const int n_theta = g.n_theta;
    auto mirror = [n_theta, cols](int ib) {
        int m = 2 * n_theta - ib;  // 0-based index of pi - phi
        if (m < 0) m += 4 * n_theta;
        return m < cols ? m : -1;
    };

    auto do_row = [&](int ia, fast_scratch& w, std::vector<char>& done) {
        const double theta = (ia - 1) * g.d_theta;
        const double st = std::sin(theta);
        const double ct = std::cos(theta);
        double sum = 0;
        double peak = 0;
        auto element_power = [&](int ib) {
            if (isotropic) return 2.0;
            float et = 1;
            float ep = 1;
            element_field(a.element, float(st), float(ct), float(sin_phi[size_t(ib)]), float(cos_phi[size_t(ib)]),
                          a.k_rad_per_m, et, ep);
            return double(et) * et + double(ep) * ep;
        };
        auto add = [&](int ib, double p) {
            peak = std::max(peak, p);
            sum += w_phi[size_t(ib)] * p;
        };
        std::fill(done.begin(), done.end(), 0);
        for (int ib = 0; ib < cols; ++ib) {
            if (done[size_t(ib)]) continue;
            done[size_t(ib)] = 1;
            const double u = st * cos_phi[size_t(ib)];
            const double v = st * sin_phi[size_t(ib)];
            const int m = mirror(ib);
            if (m >= 0 && !done[size_t(m)]) {
                done[size_t(m)] = 1;
                double p1 = 0, p2 = 0;
                if (f.mode == fast_factor::general)
                    general_power_pair(f, u, v, w, p1, p2);
                else if (f.mode == fast_factor::separable)
                    separable_power_pair(f, u, v, p1, p2);
                else
                    closed_power_pair(f, u, v, p1, p2);
                add(ib, element_power(ib) * p1);
                add(m, element_power(m) * p2);
                continue;
            }
            const double e2 = element_power(ib);
            if (e2 != 0) add(ib, e2 * fast_power(f, u, v, w));
        }
        row_sum[size_t(ia - 1)] = simpson_weight(ia, rows) * sum * st;
        row_peak[size_t(ia - 1)] = peak;
    };

    report(progress, -1);
    int workers = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, rows);
    std::atomic<int> next{1};
    std::atomic<int> rows_done{0};
    auto work = [&]() {
        fast_scratch w(f);
        std::vector<char> done(ncols);
        for (int ia; (ia = next.fetch_add(1)) <= rows;) {
            do_row(ia, w, done);
            rows_done.fetch_add(1);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t)
        pool.emplace_back(work);
    {
        // The calling thread works too and is the only one that reports progress.
        fast_scratch w(f);
        std::vector<char> done(ncols);
        int shown = 0;
        for (int ia; (ia = next.fetch_add(1)) <= rows;) {
            do_row(ia, w, done);
            const int step = round_half_even(10.0 * (rows_done.fetch_add(1) + 1) / rows);
            if (step > shown) report(progress, shown = step);
        }
    }
    for (auto& t : pool)
        t.join();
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
