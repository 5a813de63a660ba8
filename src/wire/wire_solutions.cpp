#include "wire/wire_solutions.h"

#include <cmath>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"
#include "wire/pws_kernel.h"
#include "wire/wire_status.h"

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

int tenths(int done, int total) { return round_half_even(static_cast<double>(done) * 10 / total); }

void report(const progress_fn& progress, int step) {
    if (progress) progress(step);
}

complex_d widen(complex_f a) { return {a.re, a.im}; }

// Segments shorter than about 0.01 wavelength (d < 0.0628 / k).
bool short_segment(float k, float segment_m) { return 0.0628f / k > segment_m; }

// A kernel refusal after the inputs passed their own checks: the inputs are
// fine, but what they lead to (an equivalent radius, a segment) is not.
engine_status as_unsolvable(const engine_status& s) {
    if (s.kind == outcome::refused)
        return unsolvable("a derived quantity is out of range: " + s.input + " " + s.reason);
    return s;
}

// A load list of the right size, zeros when none was given.
std::vector<complex_f> loads_or_none(const std::vector<complex_f>& loads, int n) {
    return loads.empty() ? std::vector<complex_f>(at(n + 1)) : loads;
}

}  // namespace

int centre_mode(int modes) { return round_half_even((modes + 1) / 2.0); }

engine_status straight_wire_status(float freq_ghz, float length_cm, float radius_cm, float modes) {
    if (auto s = positive_status("freq_ghz", freq_ghz, wave_number_rad_per_m(freq_ghz)); !s.ok()) return s;
    if (auto s = positive_status("length_cm", length_cm, length_cm / 100); !s.ok()) return s;
    // A zero radius puts the logarithm of zero into the self impedance.
    if (auto s = positive_status("radius_cm", radius_cm, radius_cm / 100); !s.ok()) return s;
    if (!whole_in(modes, 1, max_straight_wire_modes)) return refuse("modes", "must be a whole number from 1 to 31");
    return computed();
}

engine_status generator_mode_status(float generator_mode, int modes) {
    if (!whole_in(generator_mode, 1, modes))
        return refuse("generator", "must be a mode from 1 to " + std::to_string(modes));
    return computed();
}

engine_status loads_status(const std::vector<complex_f>& loads_ohm, int modes) {
    if (loads_ohm.empty()) return computed();
    if (loads_ohm.size() != at(modes + 1)) return refuse("loads", "one load per mode");
    for (int i = 1; i <= modes; ++i)
        if (!complex_is_finite(loads_ohm[at(i)]))
            return refuse("loads", "the load of mode " + std::to_string(i) + " must be finite");
    return computed();
}

dipole_result solve_dipole(const dipole_input& in) {
    dipole_result out;
    out.status = straight_wire_status(in.freq_ghz, in.length_cm, in.radius_cm, in.modes);
    if (!out.status.ok()) return out;
    const int n = static_cast<int>(in.modes);
    out.status = generator_mode_status(in.generator_mode, n);
    if (!out.status.ok()) return out;
    out.status = loads_status(in.loads_ohm, n);
    if (!out.status.ok()) return out;

    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float length_m = in.length_cm / 100;
    out.short_segments = short_segment(k, length_m / (in.modes + 1));
    const auto r = solve_straight_dipole(length_m, in.radius_cm / 100, n, static_cast<int>(in.generator_mode), k,
                                         loads_or_none(in.loads_ohm, n));
    out.matrix_lines = r.matrix_lines;
    out.status = as_unsolvable(r.status);
    if (!out.status.ok()) return out;
    out.input_ohm = r.input_impedance_ohm;
    out.gain_db = r.gain_db;
    out.efficiency_percent = r.efficiency_percent;
    return out;
}

engine_status folded_dipole_status(const folded_dipole_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (auto s = positive_status("length_cm", in.length_cm, in.length_cm / 100); !s.ok()) return s;
    if (auto s = positive_status("radius1_cm", in.radius1_cm, in.radius1_cm / 100); !s.ok()) return s;
    if (auto s = positive_status("radius2_cm", in.radius2_cm, in.radius2_cm / 100); !s.ok()) return s;
    if (!std::isfinite(in.separation_cm) || !(in.radius1_cm + in.radius2_cm < in.separation_cm))
        return refuse("separation_cm", "must exceed the sum of the radii");
    if (!whole_in(in.modes, 1, max_straight_wire_modes)) return refuse("modes", "must be a whole number from 1 to 31");
    return computed();
}

folded_dipole_result solve_folded_dipole(const folded_dipole_input& in) {
    folded_dipole_result out;
    out.status = folded_dipole_status(in);
    if (!out.status.ok()) return out;
    const int n = static_cast<int>(in.modes);
    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float length_m = in.length_cm / 100;
    const float a1_m = in.radius1_cm / 100;
    const float u = in.radius2_cm / in.radius1_cm;
    const float v = in.separation_cm / in.radius1_cm;
    const float w1 = (v * v - u * u + 1) / (2 * v);
    const float w2 = (v * v + u * u - 1) / (2 * u * v);
    const float a1 = std::log(w1 + std::sqrt(w1 * w1 - 1));
    const float a2 = std::log(w2 + std::sqrt(w2 * w2 - 1));
    const float alpha = a1 / a2;
    const float z0 = 60 * (a1 + a2);
    const float ae_m = a1_m * std::exp((u * u * std::log(u) + 2 * u * std::log(v)) / ((1 + u) * (1 + u)));
    out.short_segments = short_segment(k, length_m / (in.modes + 1));

    // The two-wire stubs; within 0.1 % of resonance they act as an open circuit.
    const float c = std::cos(k * length_m / 2);
    const float x = std::fabs(c) > 0.001f ? z0 * std::sin(k * length_m / 2) / c : 1E8f;

    if (!all_finite({alpha, z0, ae_m, x}) || !(ae_m > 0))
        return ended(out, unsolvable("the line parameters are beyond the number range"));
    const auto dipole = solve_straight_dipole(length_m, ae_m, n, centre_mode(n), k, std::vector<complex_f>(at(n + 1)));
    out.matrix_lines = dipole.matrix_lines;
    out.status = as_unsolvable(dipole.status);
    if (!out.status.ok()) return out;
    const complex_f zd = {static_cast<float>(dipole.input_impedance_ohm.re),
                          static_cast<float>(dipole.input_impedance_ohm.im)};
    const float cc = (1 + alpha) * (1 + alpha);
    const complex_f num = {-2 * cc * x * zd.im, 2 * cc * x * zd.re};
    const complex_f den = {cc * zd.re, cc * zd.im + 2 * x};
    if (den.re == 0 && den.im == 0) return ended(out, unsolvable("the folded dipole impedance has no value"));
    const complex_f zf = complex_div(num, den);
    if (!complex_is_finite(zf)) return ended(out, unsolvable("the folded dipole impedance is beyond the number range"));
    out.equivalent_radius_cm = ae_m * 100;
    out.isolated_ohm = widen(zd);
    out.line_impedance_ohm = z0;
    out.stub_reactance_ohm = x;
    out.folded_ohm = widen(zf);
    return out;
}

engine_status rcs_angles_status(float incidence_deg, float scattering_deg) {
    if (!std::isfinite(incidence_deg)) return refuse("incidence_deg", "must be finite");
    if (!std::isfinite(scattering_deg)) return refuse("scattering_deg", "must be finite");
    return computed();
}

dipole_rcs_result solve_dipole_rcs(const dipole_rcs_input& in) {
    dipole_rcs_result out;
    out.status = straight_wire_status(in.freq_ghz, in.length_cm, in.radius_cm, in.modes);
    if (!out.status.ok()) return out;
    const int n = static_cast<int>(in.modes);
    out.status = loads_status(in.loads_ohm, n);
    if (!out.status.ok()) return out;
    out.status = rcs_angles_status(in.incidence_deg, in.scattering_deg);
    if (!out.status.ok()) return out;

    const std::vector<complex_f> loads = loads_or_none(in.loads_ohm, n);
    const float incidence_rad = in.incidence_deg * konst::deg_to_rad_f;
    const float scattering_rad = in.scattering_deg * konst::deg_to_rad_f;
    const float lambda_m = 0.3f / in.freq_ghz;
    const float k = static_cast<float>(konst::two_pi_k / static_cast<double>(lambda_m));
    const float length_m = in.length_cm / 100;
    const float radius_m = in.radius_cm / 100;
    const float d = length_m / static_cast<float>(n + 1);
    out.short_segments = short_segment(k, length_m / (in.modes + 1));
    if (!positive_finite(k) || !positive_finite(d))
        return ended(out, unsolvable("the wave number or the segment is beyond the number range"));
    const float cos_kd = std::cos(k * d);
    const float sin_kd = std::sin(k * d);

    std::vector<complex_f> z(at(packed_size(n)));
    for (int j = 1; j <= n; ++j) {
        const mutual_impedance e =
            closed_form_mutual_impedance(d, static_cast<float>(j - 1) * d, radius_m, k, cos_kd, sin_kd);
        if (!e.status.ok()) return ended(out, as_unsolvable(e.status));
        z[at(packed_index(1, j, n))] = e.z;
    }
    for (int i = 2; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            z[at(packed_index(i, j, n))] = z[at(packed_index(i - 1, j - 1, n))];
    for (int i = 1; i <= n; ++i) {
        complex_f& diag = z[at(packed_index(i, i, n))];
        diag = complex_add(diag, loads[at(i)]);
    }
    if (!matrix_is_finite(z, n)) return ended(out, unsolvable("the loaded matrix is beyond the number range"));
    out.matrix_lines = impedance_matrix_lines(z, n);

    // Open-circuit voltages induced by a unit plane wave.
    const pattern_factor fi = pws_mode_pattern(k, d, incidence_rad);
    if (!fi.status.ok()) return ended(out, as_unsolvable(fi.status));
    std::vector<complex_f> v(at(n + 1));
    for (int m = 1; m <= n; ++m) {
        const float zm = length_m / 2 - static_cast<float>(m) * d;
        const float p = k * zm * std::cos(incidence_rad);
        v[at(m)] = {std::cos(p), std::sin(p)};
        complex_scale(2 * fi.value / k, v[at(m)]);
    }
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));

    complex_f sum;
    for (int m = 1; m <= n; ++m) {
        const float zm = length_m / 2 - static_cast<float>(m) * d;
        const float q = k * zm * std::cos(scattering_rad);
        sum = complex_add(sum, complex_mul(v[at(m)], {std::cos(q), std::sin(q)}));
    }
    const pattern_factor fs = pws_mode_pattern(k, d, scattering_rad);
    if (!fs.status.ok()) return ended(out, as_unsolvable(fs.status));
    complex_f e = sum;
    complex_scale(60 * fs.value, e);
    const float ae = complex_abs(e);
    float sigma = static_cast<float>(static_cast<double>(ae * ae) * konst::four_pi_kernel);
    if (sigma < 1E-10f) sigma = 1E-10f;
    const float dbsm = 10 * log10_approx(sigma);
    const float db_per_wvl = 10 * log10_approx(sigma / (lambda_m * lambda_m));
    if (!all_finite({dbsm, db_per_wvl})) return ended(out, unsolvable("the cross section is beyond the number range"));
    out.rcs_dbsm = dbsm;
    out.rcs_db_per_wvl = db_per_wvl;
    return out;
}

engine_status yagi_array_status(const yagi_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (!whole_in(in.directors, 0, max_yagi_elements - 2))
        return refuse("directors", "must be a whole number from 0 to 10");
    if (auto s = positive_status("radius_cm", in.radius_cm, in.radius_cm / 100); !s.ok()) return s;
    if (!whole_in(in.modes, 1, max_yagi_modes) || (in.directors + 2) * in.modes > max_yagi_modes)
        return refuse("modes", "must be a whole number, at most 35 over all elements");
    // Element lengths must be positive, or the segments have no length.
    if (in.lengths_cm.size() < 3) return refuse("reflector_length_cm", "the reflector and fed element must be given");
    if (auto s = positive_status("reflector_length_cm", in.lengths_cm[1], in.lengths_cm[1] / 100); !s.ok()) return s;
    if (auto s = positive_status("fed_length_cm", in.lengths_cm[2], in.lengths_cm[2] / 100); !s.ok()) return s;
    if (in.spacings_cm.size() < 2) return refuse("fed_spacing_cm", "must be given");
    return positive_status("fed_spacing_cm", in.spacings_cm[1], in.spacings_cm[1] / 100);
}

std::string yagi_director_input(int m, const char* what) { return "director" + std::to_string(m) + "_" + what + "_cm"; }

engine_status yagi_director_status(int m, float length_cm, float spacing_cm) {
    if (auto s = positive_status(yagi_director_input(m, "length"), length_cm, length_cm / 100); !s.ok()) return s;
    if (!std::isfinite(spacing_cm)) return refuse(yagi_director_input(m, "spacing"), "must be finite");
    return computed();
}

yagi_result solve_yagi_array(const yagi_input& in, const progress_fn& progress) {
    yagi_result out;
    out.status = yagi_array_status(in);
    if (!out.status.ok()) return out;
    const int elements = static_cast<int>(in.directors) + 2;
    if (in.lengths_cm.size() < at(elements + 1) || in.spacings_cm.size() < at(elements))
        return ended(out, refuse(yagi_director_input(elements - 2, "length"), "one length and spacing per director"));
    for (int e = 3; e <= elements; ++e) {
        out.status = yagi_director_status(e - 2, in.lengths_cm[at(e)], in.spacings_cm[at(e - 1)]);
        if (!out.status.ok()) return out;
    }
    const int p = static_cast<int>(in.modes);
    const int n = elements * p;
    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float a_m = in.radius_cm / 100;

    std::vector<float> x_m(at(elements + 1)), d_m(at(elements + 1));
    for (int e = 1; e <= elements; ++e) {
        x_m[at(e)] = e == 1 ? 0.0f : x_m[at(e - 1)] + in.spacings_cm[at(e - 1)] / 100;
        d_m[at(e)] = in.lengths_cm[at(e)] / 100 / static_cast<float>(p + 1);
        if (!std::isfinite(x_m[at(e)]) || !positive_finite(d_m[at(e)]))
            return ended(out, unsolvable("an element position or segment is beyond the number range"));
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
            mutual_impedance e;
            if (dx / ds >= 0.001f) {
                e = integrated_mutual_impedance(k, z_m[at(h)], ds, z_m[at(g)], dt, dx, std::cos(k * ds),
                                                std::sin(k * ds), std::cos(k * dt), std::sin(k * dt));
            } else {
                // Two distinct modes on top of each other make the system singular.
                if (h != g && std::fabs(ds - dt) <= 1e-6f * ds && dz < 0.001f * ds)
                    return ended(out, unsolvable("two modes lie on top of each other"));
                e = closed_form_mutual_impedance(ds, dz, a_m, k, std::cos(k * ds), std::sin(k * ds));
            }
            if (!e.status.ok()) return ended(out, as_unsolvable(e.status));
            z[at(packed_index(g, h, n))] = e.z;
        }
        report(progress, tenths(g, n));
    }
    if (!matrix_is_finite(z, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    out.matrix_lines = impedance_matrix_lines(z, n);

    const int gen = round_half_even(p + (p + 1) / 2.0);
    std::vector<complex_f> v(at(n + 1));
    v[at(gen)] = {1, 0};
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));
    const complex_f ig = v[at(gen)];
    if (!(ig.re > 0)) return ended(out, unsolvable("the generator delivers no power"));
    const complex_f zin = complex_div({1, 0}, ig);

    complex_f forward, backward;
    for (int g = 1; g <= n; ++g) {
        const int e = element_of[at(g)];
        const pattern_factor f = pws_mode_pattern(k, d_m[at(e)], 1.5708f);
        if (!f.status.ok()) return ended(out, as_unsolvable(f.status));
        const float phi = k * x_m[at(e)];
        complex_f c = v[at(g)];
        complex_scale(f.value, c);
        forward = complex_add(forward, complex_mul(c, {std::cos(phi), std::sin(phi)}));
        backward = complex_add(backward, complex_mul(c, {std::cos(phi), -std::sin(phi)}));
    }
    const float ff = 60 * complex_abs(forward);
    const float fb = 60 * complex_abs(backward);
    const float pf = ff * ff;
    const float pb = fb * fb;
    const float gain = static_cast<float>(static_cast<double>(pf) * konst::four_pi_kernel /
                                          static_cast<double>(ig.re * konst::eta0_377_f));
    if (!(pf > 0) || !(gain > 0)) return ended(out, unsolvable("nothing is radiated forwards"));
    if (!(pb > 0))
        return ended(out, unsolvable("an exact null behind the array: the front-to-back ratio has no value"));
    const float gain_db = 10 * log10_approx(gain);
    const float fb_db = 10 * log10_approx(pf / pb);
    if (!complex_is_finite(zin) || !all_finite({gain_db, fb_db}))
        return ended(out, unsolvable("the results are beyond the number range"));
    out.input_ohm = widen(zin);
    out.forward_gain_db = gain_db;
    out.front_to_back_db = fb_db;
    return out;
}

engine_status finite_array_status(const finite_array_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (!whole_in(in.dipoles, 1, max_array_dipoles)) return refuse("dipoles", "must be a whole number from 1 to 12");
    if (auto s = positive_status("length_cm", in.length_cm, in.length_cm / 100); !s.ok()) return s;
    if (auto s = positive_status("radius_cm", in.radius_cm, in.radius_cm / 100); !s.ok()) return s;
    if (!whole_in(in.modes, 1, max_array_modes) || in.dipoles * in.modes > max_array_modes)
        return refuse("modes", "must be a whole number, at most 36 over all dipoles");
    if (!std::isfinite(in.generator_ohm)) return refuse("generator_ohm", "must be finite");
    return computed();
}

std::string array_dipole_input(int i, const char* what) { return "dipole" + std::to_string(i) + "_" + what; }

engine_status array_dipole_status(int i, const array_dipole& d) {
    if (!std::isfinite(d.x_cm)) return refuse(array_dipole_input(i, "x_cm"), "must be finite");
    if (!std::isfinite(d.y_cm)) return refuse(array_dipole_input(i, "y_cm"), "must be finite");
    if (!std::isfinite(d.feed_v.re)) return refuse(array_dipole_input(i, "feed_re_v"), "must be finite");
    if (!std::isfinite(d.feed_v.im)) return refuse(array_dipole_input(i, "feed_im_v"), "must be finite");
    return computed();
}

finite_array_solution solve_finite_array(const finite_array_input& in, const progress_fn& progress) {
    finite_array_solution out;
    out.status = finite_array_status(in);
    if (!out.status.ok()) return out;
    const int nd = static_cast<int>(in.dipoles);
    if (in.table.size() < at(nd + 1)) return ended(out, refuse(array_dipole_input(nd, "x_cm"), "one entry per dipole"));
    for (int i = 1; i <= nd; ++i) {
        out.status = array_dipole_status(i, in.table[at(i)]);
        if (!out.status.ok()) return out;
    }
    const int p = static_cast<int>(in.modes);
    const int n = nd * p;
    const float k = wave_number_rad_per_m(in.freq_ghz);
    const float length_m = in.length_cm / 100;
    const float a_m = in.radius_cm / 100;
    const float d = length_m / static_cast<float>(p + 1);
    if (!positive_finite(d)) return ended(out, unsolvable("the segment is beyond the number range"));
    const float cos_kd = std::cos(k * d);
    const float sin_kd = std::sin(k * d);
    std::vector<float> mx(at(n + 1)), my(at(n + 1));
    for (int i = 1; i <= nd; ++i)
        for (int t = 1; t <= p; ++t) {
            const int g = (i - 1) * p + t;
            mx[at(g)] = in.table[at(i)].x_cm / 100 - length_m / 2 + static_cast<float>(t) * d;
            my[at(g)] = in.table[at(i)].y_cm / 100;
        }

    std::vector<complex_f> z(at(packed_size(n)));
    for (int g = 1; g <= n; ++g) {
        const float xg = mx[at(g)], yg = my[at(g)];
        for (int h = g; h <= n; ++h) {
            const float xh = mx[at(h)], yh = my[at(h)];
            const float s = xg - xh;
            float y = std::fabs(yg - yh);
            if (!std::isfinite(s) || !std::isfinite(y))
                return ended(out, unsolvable("the dipoles are too far apart for the number range"));
            if (y < a_m) {
                // Two distinct modes on top of each other make the system singular.
                if (h != g && std::fabs(s) < 0.001f * d)
                    return ended(out, unsolvable("two modes lie on top of each other"));
                y = a_m;
            }
            const mutual_impedance e =
                y >= length_m ? integrated_mutual_impedance(k, xg, d, xh, d, y, cos_kd, sin_kd, cos_kd, sin_kd)
                              : closed_form_mutual_impedance(d, s, y, k, cos_kd, sin_kd);
            if (!e.status.ok()) return ended(out, as_unsolvable(e.status));
            z[at(packed_index(g, h, n))] = e.z;
        }
        report(progress, tenths(g, n));
    }
    std::vector<int> feed(at(nd + 1));
    for (int i = 1; i <= nd; ++i) {
        feed[at(i)] = round_half_even((p + 1) / 2.0 + (i - 1) * p);
        z[at(packed_index(feed[at(i)], feed[at(i)], n))].re += in.generator_ohm;
    }
    if (!matrix_is_finite(z, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    out.matrix_lines = impedance_matrix_lines(z, n);

    std::vector<complex_f> v(at(n + 1));
    for (int i = 1; i <= nd; ++i)
        v[at(feed[at(i)])] = in.table[at(i)].feed_v;
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));
    out.input_ohm.assign(at(nd + 1), {});
    for (int i = 1; i <= nd; ++i) {
        const complex_f c = v[at(feed[at(i)])];
        if (c.re == 0 && c.im == 0) return ended(out, unsolvable("a dipole carries no feed current"));
        complex_f zin = complex_div(in.table[at(i)].feed_v, c);
        zin.re -= in.generator_ohm;
        if (!complex_is_finite(zin)) return ended(out, unsolvable("an input impedance is beyond the number range"));
        out.input_ohm[at(i)] = widen(zin);
    }
    out.currents.resize(at(n + 1));
    out.mode_x_m.resize(at(n + 1));
    out.mode_y_m.resize(at(n + 1));
    for (int g = 1; g <= n; ++g) {
        out.currents[at(g)] = widen(v[at(g)]);
        out.mode_x_m[at(g)] = mx[at(g)];
        out.mode_y_m[at(g)] = my[at(g)];
    }
    out.k = k;
    out.segment_m = d;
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
    if (!s.status.ok() || s.currents.size() < 2 || s.mode_x_m.size() != s.currents.size() ||
        s.mode_y_m.size() != s.currents.size())
        return ended(out, refuse("solution", "must be a computed array solution"));

    const int n = static_cast<int>(s.currents.size()) - 1;
    const float k = static_cast<float>(s.k);
    const float seg = static_cast<float>(s.segment_m);
    std::vector<float> e_field(at(points + 1)), h_field(at(points + 1));
    float peak = 0;
    const pattern_factor fh = pws_mode_pattern(k, seg, 1.5708f);
    if (!fh.status.ok()) return ended(out, as_unsolvable(fh.status));
    for (int j = 1; j <= points; ++j) {
        const float t = static_cast<float>(j - 91) * konst::deg_to_rad_f;
        const float u = std::sin(t);
        complex_f se, sh;
        for (int m = 1; m <= n; ++m) {
            const float pe = k * static_cast<float>(s.mode_x_m[at(m)]) * u;
            const float ph = k * static_cast<float>(s.mode_y_m[at(m)]) * u;
            const complex_f c = {static_cast<float>(s.currents[at(m)].re), static_cast<float>(s.currents[at(m)].im)};
            se = complex_add(se, complex_mul(c, {std::cos(pe), std::sin(pe)}));
            sh = complex_add(sh, complex_mul(c, {std::cos(ph), std::sin(ph)}));
        }
        const pattern_factor fe = pws_mode_pattern(k, seg, t + 1.5708f);
        if (!fe.status.ok()) return ended(out, as_unsolvable(fe.status));
        complex_scale(fe.value, se);
        complex_scale(fh.value, sh);
        e_field[at(j)] = complex_abs(se);
        h_field[at(j)] = complex_abs(sh);
        if (e_field[at(j)] > peak) peak = e_field[at(j)];
        if (h_field[at(j)] > peak) peak = h_field[at(j)];
        report(progress, tenths(j, points));
    }
    if (!(peak > 0) || !std::isfinite(peak)) return ended(out, unsolvable("nothing is radiated"));
    // One normalisation for both planes: the stronger one peaks at 0 dB.
    for (int j = 1; j <= points; ++j) {
        const float re = e_field[at(j)] / peak;
        const float rh = h_field[at(j)] / peak;
        out.e_db[at(j)] = re > 0.001f ? 20 * log10_approx(re) : -60.0f;
        out.h_db[at(j)] = rh > 0.001f ? 20 * log10_approx(rh) : -60.0f;
    }
    return out;
}
