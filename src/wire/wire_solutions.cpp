#include "wire/wire_solutions.h"

#include <cmath>

#include "numeric/format.h"
#include "numeric/math_functions.h"
#include "wire/pws_kernel.h"

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

int tenths(int done, int total) { return round_half_even(static_cast<double>(done) * 10 / total); }

void report(const progress_fn& progress, int step) {
    if (progress) progress(step);
}

}  // namespace

int centre_mode(int modes) { return round_half_even((modes + 1) / 2.0); }

folded_dipole_result solve_folded_dipole(float freq_ghz, float length_cm, float radius1_cm, float radius2_cm,
                                         float separation_cm, int n) {
    folded_dipole_result out;
    const float k = wave_number_rad_per_m(freq_ghz);
    const float length_m = length_cm / 100;
    const float a1_m = radius1_cm / 100;
    const float u = radius2_cm / radius1_cm;
    const float v = separation_cm / radius1_cm;
    const float w1 = (v * v - u * u + 1) / (2 * v);
    const float w2 = (v * v + u * u - 1) / (2 * u * v);
    const float a1 = std::log(w1 + std::sqrt(w1 * w1 - 1));
    const float a2 = std::log(w2 + std::sqrt(w2 * w2 - 1));
    const float alpha = a1 / a2;
    out.line_impedance_ohm = 60 * (a1 + a2);
    const float ae_m = a1_m * std::exp((u * u * std::log(u) + 2 * u * std::log(v)) / ((1 + u) * (1 + u)));
    out.equivalent_radius_cm = ae_m * 100;

    // The two-wire stubs; within 0.1 % of resonance they act as an open circuit.
    const float c = std::cos(k * length_m / 2);
    out.stub_reactance_ohm = std::fabs(c) > 0.001f ? out.line_impedance_ohm * std::sin(k * length_m / 2) / c : 1E8f;

    const auto dipole = solve_straight_dipole(length_m, ae_m, n, centre_mode(n), k, std::vector<complex_f>(at(n + 1)));
    out.matrix_lines = dipole.matrix_lines;
    if (!dipole.solved) return out;
    const complex_f zd = dipole.input_impedance_ohm;
    out.isolated_ohm = zd;
    const float cc = (1 + alpha) * (1 + alpha);
    const float x = out.stub_reactance_ohm;
    const complex_f num = {-2 * cc * x * zd.im, 2 * cc * x * zd.re};
    const complex_f den = {cc * zd.re, cc * zd.im + 2 * x};
    if (den.re == 0 && den.im == 0) return out;
    out.folded_ohm = complex_div(num, den);
    out.solved = std::isfinite(out.folded_ohm.re) && std::isfinite(out.folded_ohm.im) &&
                 std::isfinite(out.equivalent_radius_cm) && std::isfinite(out.line_impedance_ohm);
    return out;
}

dipole_rcs_result solve_dipole_rcs(float freq_ghz, float length_cm, float radius_cm, int n,
                                   const std::vector<complex_f>& loads_ohm, float incidence_rad, float scattering_rad) {
    dipole_rcs_result out;
    const float lambda_m = 0.3f / freq_ghz;
    const float k = static_cast<float>(6.2831853 / static_cast<double>(lambda_m));
    const float length_m = length_cm / 100;
    const float radius_m = radius_cm / 100;
    const float d = length_m / static_cast<float>(n + 1);
    const float cos_kd = std::cos(k * d);
    const float sin_kd = std::sin(k * d);

    std::vector<complex_f> z(at(packed_size(n)));
    for (int j = 1; j <= n; ++j)
        z[at(packed_index(1, j, n))] =
            closed_form_mutual_impedance(d, static_cast<float>(j - 1) * d, radius_m, k, cos_kd, sin_kd);
    for (int i = 2; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            z[at(packed_index(i, j, n))] = z[at(packed_index(i - 1, j - 1, n))];
    for (int i = 1; i <= n; ++i) {
        complex_f& diag = z[at(packed_index(i, i, n))];
        diag = complex_add(diag, loads_ohm[at(i)]);
    }
    if (!matrix_is_finite(z, n)) return out;
    out.matrix_lines = impedance_matrix_lines(z, n);

    // Open-circuit voltages induced by a unit plane wave.
    const float fi = pws_mode_pattern(k, d, incidence_rad);
    std::vector<complex_f> v(at(n + 1));
    for (int m = 1; m <= n; ++m) {
        const float zm = length_m / 2 - static_cast<float>(m) * d;
        const float p = k * zm * std::cos(incidence_rad);
        v[at(m)] = {std::cos(p), std::sin(p)};
        complex_scale(2 * fi / k, v[at(m)]);
    }
    if (!solve_complex_symmetric(z, v, n)) return out;

    complex_f sum;
    for (int m = 1; m <= n; ++m) {
        const float zm = length_m / 2 - static_cast<float>(m) * d;
        const float q = k * zm * std::cos(scattering_rad);
        sum = complex_add(sum, complex_mul(v[at(m)], {std::cos(q), std::sin(q)}));
    }
    const float fs = pws_mode_pattern(k, d, scattering_rad);
    complex_f e = sum;
    complex_scale(60 * fs, e);
    const float ae = complex_abs(e);
    float sigma = static_cast<float>(static_cast<double>(ae * ae) * 12.5663706);
    if (sigma < 1E-10f) sigma = 1E-10f;
    out.rcs_dbsm = 10 * log10_approx(sigma);
    out.rcs_db_per_wvl = 10 * log10_approx(sigma / (lambda_m * lambda_m));
    out.solved = std::isfinite(out.rcs_dbsm) && std::isfinite(out.rcs_db_per_wvl);
    return out;
}

yagi_result solve_yagi_array(const yagi_input& in, const progress_fn& progress) {
    yagi_result out;
    const int elements = in.elements;
    const int p = in.modes_per_element;
    const int n = elements * p;
    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float a_m = in.radius_cm / 100;

    std::vector<float> x_m(at(elements + 1)), d_m(at(elements + 1));
    for (int e = 1; e <= elements; ++e) {
        x_m[at(e)] = e == 1 ? 0.0f : x_m[at(e - 1)] + in.spacings_cm[at(e - 1)] / 100;
        d_m[at(e)] = in.lengths_cm[at(e)] / 100 / static_cast<float>(p + 1);
    }
    // Mode g lies on element (g - 1) / p + 1 at terminal z_m[g].
    std::vector<int> element_of(at(n + 1));
    std::vector<float> z_m(at(n + 1));
    for (int e = 1; e <= elements; ++e)
        for (int t = 1; t <= p; ++t) {
            const int g = (e - 1) * p + t;
            element_of[at(g)] = e;
            z_m[at(g)] = in.lengths_cm[at(e)] / 200 - static_cast<float>(t) * d_m[at(e)];
        }

    std::vector<complex_f> z(at(packed_size(n)));
    for (int g = 1; g <= n; ++g) {
        const int eg = element_of[at(g)];
        const float dt = d_m[at(eg)];
        for (int h = g; h <= n; ++h) {
            const int eh = element_of[at(h)];
            const float ds = d_m[at(eh)];
            const float dx = std::fabs(x_m[at(eg)] - x_m[at(eh)]);
            const float dz = std::fabs(z_m[at(g)] - z_m[at(h)]);
            complex_f& e = z[at(packed_index(g, h, n))];
            if (dx / ds >= 0.001f) {
                e = integrated_mutual_impedance(k, z_m[at(h)], ds, z_m[at(g)], dt, dx, std::cos(k * ds),
                                                std::sin(k * ds), std::cos(k * dt), std::sin(k * dt));
            } else {
                // Two distinct modes on top of each other make the system singular.
                if (h != g && std::fabs(ds - dt) <= 1e-6f * ds && dz < 0.001f * ds) return out;
                e = closed_form_mutual_impedance(ds, dz, a_m, k, std::cos(k * ds), std::sin(k * ds));
            }
        }
        report(progress, tenths(g, n));
    }
    if (!matrix_is_finite(z, n)) return out;
    out.matrix_lines = impedance_matrix_lines(z, n);

    const int gen = round_half_even(p + (p + 1) / 2.0);
    std::vector<complex_f> v(at(n + 1));
    v[at(gen)] = {1, 0};
    if (!solve_complex_symmetric(z, v, n)) return out;
    const complex_f ig = v[at(gen)];
    if (ig.re == 0) return out;
    out.input_ohm = complex_div({1, 0}, ig);

    complex_f forward, backward;
    for (int g = 1; g <= n; ++g) {
        const int e = element_of[at(g)];
        const float f = pws_mode_pattern(k, d_m[at(e)], 1.5708f);
        const float phi = k * x_m[at(e)];
        complex_f c = v[at(g)];
        complex_scale(f, c);
        forward = complex_add(forward, complex_mul(c, {std::cos(phi), std::sin(phi)}));
        backward = complex_add(backward, complex_mul(c, {std::cos(phi), -std::sin(phi)}));
    }
    const float ff = 60 * complex_abs(forward);
    const float fb = 60 * complex_abs(backward);
    const float pf = ff * ff;
    const float pb = fb * fb;
    out.forward_gain = static_cast<float>(static_cast<double>(pf) * 12.5663706 / static_cast<double>(ig.re * 377));
    out.front_to_back = pb == 0 ? HUGE_VALF : pf / pb;
    out.solved = std::isfinite(out.input_ohm.re) && std::isfinite(out.input_ohm.im) &&
                 std::isfinite(out.forward_gain) && out.forward_gain > 0 && !std::isnan(out.front_to_back) &&
                 out.front_to_back > 0;
    return out;
}

finite_array_solution solve_finite_array(const finite_array_input& in, const progress_fn& progress) {
    finite_array_solution out;
    const int nd = static_cast<int>(in.dipoles.size()) - 1;
    const int p = in.modes_per_dipole;
    const int n = nd * p;
    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float length_m = in.length_cm / 100;
    const float a_m = in.radius_cm / 100;
    const float d = length_m / static_cast<float>(p + 1);
    const float cos_kd = std::cos(k * d);
    const float sin_kd = std::sin(k * d);
    out.k = k;
    out.segment_m = d;
    out.mode_x_m.assign(at(n + 1), 0);
    out.mode_y_m.assign(at(n + 1), 0);
    for (int i = 1; i <= nd; ++i)
        for (int t = 1; t <= p; ++t) {
            const int g = (i - 1) * p + t;
            out.mode_x_m[at(g)] = in.dipoles[at(i)].x_cm / 100 - length_m / 2 + static_cast<float>(t) * d;
            out.mode_y_m[at(g)] = in.dipoles[at(i)].y_cm / 100;
        }

    std::vector<complex_f> z(at(packed_size(n)));
    for (int g = 1; g <= n; ++g) {
        const float xg = out.mode_x_m[at(g)], yg = out.mode_y_m[at(g)];
        for (int h = g; h <= n; ++h) {
            const float xh = out.mode_x_m[at(h)], yh = out.mode_y_m[at(h)];
            const float s = xg - xh;
            float y = std::fabs(yg - yh);
            if (y < a_m) {
                // Two distinct modes on top of each other make the system singular.
                if (h != g && std::fabs(s) < 0.001f * d) return out;
                y = a_m;
            }
            complex_f& e = z[at(packed_index(g, h, n))];
            if (y >= length_m)
                e = integrated_mutual_impedance(k, xg, d, xh, d, y, cos_kd, sin_kd, cos_kd, sin_kd);
            else
                e = closed_form_mutual_impedance(d, s, y, k, cos_kd, sin_kd);
        }
        report(progress, tenths(g, n));
    }
    std::vector<int> feed(at(nd + 1));
    for (int i = 1; i <= nd; ++i) {
        feed[at(i)] = round_half_even((p + 1) / 2.0 + (i - 1) * p);
        z[at(packed_index(feed[at(i)], feed[at(i)], n))].re += in.generator_ohm;
    }
    if (!matrix_is_finite(z, n)) return out;
    out.matrix_lines = impedance_matrix_lines(z, n);

    std::vector<complex_f> v(at(n + 1));
    for (int i = 1; i <= nd; ++i)
        v[at(feed[at(i)])] = in.dipoles[at(i)].feed_v;
    if (!solve_complex_symmetric(z, v, n)) return out;
    out.currents = v;
    out.input_ohm.assign(at(nd + 1), {});
    for (int i = 1; i <= nd; ++i) {
        const complex_f c = v[at(feed[at(i)])];
        if (c.re == 0 && c.im == 0) return out;
        complex_f zin = complex_div(in.dipoles[at(i)].feed_v, c);
        zin.re -= in.generator_ohm;
        if (!std::isfinite(zin.re) || !std::isfinite(zin.im)) return out;
        out.input_ohm[at(i)] = zin;
    }
    out.solved = true;
    return out;
}

array_patterns finite_array_patterns(const finite_array_solution& s, const progress_fn& progress) {
    array_patterns out;
    const int points = array_pattern_points;
    out.angles_deg.assign(at(points + 1), 0);
    out.e_db.assign(at(points + 1), -60);
    out.h_db.assign(at(points + 1), -60);
    for (int j = 1; j <= points; ++j)
        out.angles_deg[at(j)] = static_cast<float>(j - 91);
    if (!s.solved) return out;

    const int n = static_cast<int>(s.currents.size()) - 1;
    const float k = s.k;
    std::vector<float> e_field(at(points + 1)), h_field(at(points + 1));
    float peak = 0;
    const float fh = pws_mode_pattern(k, s.segment_m, 1.5708f);
    for (int j = 1; j <= points; ++j) {
        const float t = static_cast<float>(j - 91) * 0.0174533f;
        const float u = std::sin(t);
        complex_f se, sh;
        for (int m = 1; m <= n; ++m) {
            const float pe = k * s.mode_x_m[at(m)] * u;
            const float ph = k * s.mode_y_m[at(m)] * u;
            se = complex_add(se, complex_mul(s.currents[at(m)], {std::cos(pe), std::sin(pe)}));
            sh = complex_add(sh, complex_mul(s.currents[at(m)], {std::cos(ph), std::sin(ph)}));
        }
        const float fe = pws_mode_pattern(k, s.segment_m, t + 1.5708f);
        complex_scale(fe, se);
        complex_scale(fh, sh);
        e_field[at(j)] = complex_abs(se);
        h_field[at(j)] = complex_abs(sh);
        if (e_field[at(j)] > peak) peak = e_field[at(j)];
        if (h_field[at(j)] > peak) peak = h_field[at(j)];
        report(progress, tenths(j, points));
    }
    if (!(peak > 0) || !std::isfinite(peak)) return out;
    // One normalisation for both planes: the stronger one peaks at 0 dB.
    for (int j = 1; j <= points; ++j) {
        const float re = e_field[at(j)] / peak;
        const float rh = h_field[at(j)] / peak;
        out.e_db[at(j)] = re > 0.001f ? 20 * log10_approx(re) : -60.0f;
        out.h_db[at(j)] = rh > 0.001f ? 20 * log10_approx(rh) : -60.0f;
    }
    out.valid = true;
    return out;
}
