/*
 * Models a probe-fed rectangular or circular patch as one resonance and gives its input impedance
 * against frequency. The two cavity functions check the entries and reduce the geometry to a
 * resonant frequency, a Q and a resistance at the probe; the table and point functions then
 * evaluate the same row formula from that model. Failures travel in a status and not as
 * exceptions, and a model must be ok before its numbers are used. Lengths are in metres and the
 * model's frequency in hertz, while the callers give and receive gigahertz. Refusals name the
 * inputs as the user knows them, in centimetres.
 */
#include "microstrip/patch_cavity.h"

#include <cmath>
#include <initializer_list>

#include "microstrip/patch_steps.h"
#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::microstrip {

using numeric::bessel_j0;
using numeric::bessel_j2;
using numeric::computed;
using numeric::engine_status;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {
constexpr float c_m_per_s = 2.998E8f;
constexpr float e0 = 8.854E-12f;
constexpr float mu0 = konst::mu0_patch_f;
// Loss tangent and probe diameter are fixed for every patch; they are not inputs, so the Q and the
// probe reactance of every result depend on them.
constexpr float tan_delta = 0.001f;
constexpr float probe_diameter_m = 0.0009f;
constexpr double pi = konst::pi_written;
constexpr double two_pi = konst::two_pi_written;

// pi is a double and lifts an expression to double; this brings the result back to the single
// precision the models keep.
float f(double v) { return static_cast<float>(v); }

engine_status positive_entry(const char* name, float v) {
    // Written as a negated comparison so that NaN is refused too: v <= 0 would be false for it and
    // let it pass.
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!std::isfinite(v)) return refuse(name, "must be finite");
    return computed();
}

engine_status permittivity_entry(const char* name, float er) {
    if (!(er >= 1.0f)) return refuse(name, "must be at least 1");
    if (!std::isfinite(er)) return refuse(name, "must be finite");
    return computed();
}

// Both ends are allowed. The values compared are in metres, although the refusal names the entry
// in centimetres.
engine_status probe_entry(float probe_m, float limit_m, const char* where) {
    if (!(probe_m >= 0.0f && probe_m <= limit_m)) return refuse("probe_cm", where);
    return computed();
}

// The checks have already run when this is called; their order decides only which refusal is
// reported.
engine_status first_refusal(std::initializer_list<engine_status> checks) {
    for (const engine_status& s : checks)
        if (!s.ok()) return s;
    return computed();
}

// Starts from a fresh model so that half-computed or infinite values do not leave with the
// refusal.
patch_cavity refused_model(const engine_status& why) {
    patch_cavity p;
    p.status = why;
    return p;
}

// A model the table can use: finite, fr and Q positive, R not negative. Otherwise the
// entry to blame: a substrate thicker than the patch, or a patch out of single precision.
engine_status model_status(patch_cavity& p, float h_m, float smallest_side_m, const char* size_name) {
    // Computed before the test so that it is tested as well: a very small Q can make the bandwidth
    // overflow.
    p.bandwidth_percent = patch_bandwidth_percent(p.q);
    bool usable = p.fr_hz > 0 && p.q > 0 && p.r_ohm >= 0;
    // The rectangular model does not set the separate Q and resistance parts, so their defaults
    // must be finite for it to pass.
    for (float v : {p.fr_hz, p.q, p.r_ohm, p.bandwidth_percent, p.q_radiation, p.q_conductor, p.q_dielectric,
                    p.r_radiation_ohm, p.r_conductor_ohm, p.r_dielectric_ohm})
        usable = usable && std::isfinite(v);
    if (usable) return computed();
    if (h_m >= smallest_side_m) return refuse("height_cm", "too thick for this patch: the cavity model fails");
    return refuse(size_name, "out of proportion to the substrate: the cavity model leaves single precision");
}
}  // namespace

// Characteristic impedance of a strip of width w at height h, from w / h and an effective
// permittivity between 1 and er. For w = h and er = 1 the permittivity is 1 and the result is 377
// / (2.393 + 0.667 ln 2.444), about 126 ohm.
float microstrip_z0(float w, float h, float er) {
    const float u = w / h;
    const float ee = (er + 1.0f) / 2.0f + (er - 1.0f) / (2.0f * std::sqrt(1.0f + 10.0f / u));
    return 377.0f / ((u + 1.393f + 0.667f * std::log(u + 1.444f)) * std::sqrt(ee));
}

// Finds the resonance from a lengthened patch and an effective permittivity, then the edge
// resistance, and scales that to the probe at x0_m from the edge. Bad entries return at once with
// nothing but the status set.
patch_cavity rect_patch_cavity(float length_m, float width_m, float er, float h_m, float x0_m) {
    patch_cavity p;
    p.status = first_refusal({positive_entry("length_cm", length_m), positive_entry("width_cm", width_m),
                              permittivity_entry("eps_r", er), positive_entry("height_cm", h_m),
                              probe_entry(x0_m, length_m, "must lie on the patch: 0 to its length")});
    if (!p.status.ok()) return p;
    const float l = length_m, w = width_m, h = h_m;
    const float ee = (er + 1.0f) / 2.0f + (er - 1.0f) / (2.0f * std::sqrt(1.0f + 10.0f * h / w));
    const float z0 = microstrip_z0(w, h, er);
    // Width of the parallel-plate line with the same impedance. It exceeds w by h * (1.393 + 0.667
    // ln(w / h + 1.444)), and that fringing excess sets how much longer than l the patch acts.
    const float we = 377.0f * h / (std::sqrt(ee) * z0);
    const float le = l + ((we - w) / 2.0f) * (ee + 0.3f) / (ee - 0.258f);
    const float za = microstrip_z0(w, h, 1), zd = microstrip_z0(w, h, er);
    const float za_l = microstrip_z0(l, h, 1), zd_l = microstrip_z0(l, h, er);
    // Capacitances with the dielectric: c0 is half that of the plates, cw and cl are the fringing
    // parts, each a line's capacitance per metre less its plate share. The next three lines repeat
    // this with air.
    const float c0 = e0 * er * w * l / (2.0f * h);
    const float cw = 0.25f * l * (za / (zd * zd * c_m_per_s) - e0 * er * w / h);
    const float cl = 0.5f * w * (za_l / (zd_l * zd_l * c_m_per_s) - e0 * er * l / h);
    const float c0a = e0 * w * l / (2.0f * h);
    const float cwa = 0.25f * l * (1.0f / (c_m_per_s * za) - e0 * w / h);
    const float cla = 0.5f * w * (1.0f / (c_m_per_s * za_l) - e0 * l / h);
    // Ratio of the filled to the air capacitance. With er = 1 the two sets agree and it is 1, a
    // useful check after a change.
    const float edyn = (2.0f * cw + c0 + 2.0f * cl) / (2.0f * cwa + c0a + 2.0f * cla);
    p.h_m = h;
    p.er = er;
    // Half a wavelength fits in the effective length: le = 0.03 m and edyn = 4 give 2.998E8 /
    // 0.12, about 2.5 GHz.
    p.fr_hz = c_m_per_s / (2.0f * le * std::sqrt(edyn));
    const float qr = c_m_per_s * std::sqrt(edyn) / (4.0f * p.fr_hz * h);
    // Adds the dielectric loss, the same as 1 / qc = 1 / qr + tan_delta: a qr of 50 drops to about
    // 47.6.
    const float qc = qr / (qr * tan_delta + 1.0f);
    const float edge_ohm = f(qc * h / (pi * p.fr_hz * edyn * e0 * w * l));
    // The squared cosine takes the resistance from full at either edge to zero in the middle; at a
    // third of the length it is a quarter of the edge value.
    const float cos_x0 = f(std::cos(pi * x0_m / l));
    p.r_ohm = edge_ohm * cos_x0 * cos_x0;
    // pi times the edge resistance over 2 Z0: taken from the edge value so a
    // probe at the centre line (cos = 0) does not make it 0 / 0.
    p.q = f(pi * edge_ohm / (2.0f * z0));
    p.status = model_status(p, h, std::fmin(l, w), "length_cm");
    return p.status.ok() ? p : refused_model(p.status);
}

// Combines radiation, copper and dielectric losses into one Q and one edge resistance, then scales
// the latter to the probe at r0_m from the centre, where 0 gives no resistance.
patch_cavity circ_patch_cavity(float radius_m, float er, float h_m, float r0_m) {
    patch_cavity p;
    p.status = first_refusal({positive_entry("radius_cm", radius_m), permittivity_entry("eps_r", er),
                              positive_entry("height_cm", h_m),
                              probe_entry(r0_m, radius_m, "must lie on the patch: 0 to its radius")});
    if (!p.status.ok()) return p;
    const float a = radius_m, h = h_m;
    // Effective radius, enlarged for the fringing field. For a very thick substrate the logarithm
    // turns negative and the root may become NaN, which model_status refuses.
    const float ae = a * std::sqrt(1.0f + f(2.0f * h / (pi * a * er)) * (f(std::log(pi * a / (2.0f * h))) + 1.7726f));
    p.h_m = h;
    p.er = er;
    // 1.841 is the first zero of the derivative of J1, which marks the lowest resonance of a disc.
    p.fr_hz = f(1.841f * c_m_per_s / (two_pi * ae * std::sqrt(er)));
    // Radiation integral by Simpson's rule, 60 intervals over 0..pi/2.
    const double dt = pi / 120.0;
    float sum = 0;
    for (int j = 1; j <= 61; ++j) {
        const float theta = f((j - 1) * dt + 1E-7);
        const float x = 1.841f * std::sin(theta) / std::sqrt(er);
        const float j0 = bessel_j0(x), j2 = bessel_j2(x);
        const float ct = std::cos(theta);
        const float g = ((j0 - j2) * (j0 - j2) + ct * ct * (j0 + j2) * (j0 + j2)) * std::sin(theta);
        // Weights run 1, 4, 2, 4, ... 4, 1. j starts at 1, so the even j are the ones with weight
        // 4.
        const float wgt = (j == 1 || j == 61) ? 1.0f : (j % 2 == 0 ? 4.0f : 2.0f);
        sum += wgt * g;
    }
    // Twice the Simpson sum: the integrand is symmetric about pi/2, so this covers 0 to pi. Both
    // qr and rr divide by it, so its scale must suit their constants.
    const float integral = f(2.0 * dt / 3.0 * sum);
    const float qr = 1.532f * er * std::sqrt(er) * a / (h * integral);
    const float qcu = 15.1f * h * std::sqrt(p.fr_hz);
    // Losses add as reciprocals: qr = 50 and qcu = 1208 give 1 / (0.02 + 0.00083 + 0.001), about
    // 45.8.
    p.q = 1.0f / (1.0f / qr + 1.0f / qcu + tan_delta);
    const float rr = 283.0f * er / integral;
    // Copper, as in Qcu (15.1 = sqrt(pi mu0 5.8E7)). 8366000, the same loss at 1E7 S/m, broke
    // the parallel-RLC rule Rcu / Qcu = Rrad / Qrad by sqrt(5.8): 2.016E7 = 8366000 sqrt(5.8).
    const float rcu = 2.016E7f * p.fr_hz * std::sqrt(p.fr_hz) * mu0 * mu0 * h * h;
    const float gd = p.fr_hz * e0 * er * tan_delta * a * a / (0.1437f * h);
    // The three losses act in parallel, so conductances are added; gd is one already, while rr and
    // rcu are resistances.
    const float r_edge = 1.0f / (1.0f / rr + 1.0f / rcu + gd);
    const float x = 1.841f * r0_m / a;
    const float x3 = x / 3.0f;
    // Series for J1, dividing x by 3. At the edge x = 1.841 gives about 0.586, so the factor below
    // is close to 1; halfway out it is about 0.51.
    const float j1 = x * (0.5f - 0.5625f * x3 * x3 + 0.211f * x3 * x3 * x3 * x3);
    p.r_ohm = r_edge * (j1 / 0.581f) * (j1 / 0.581f);
    p.q_radiation = qr;
    p.q_conductor = qcu;
    p.q_dielectric = 1.0f / tan_delta;
    p.r_radiation_ohm = rr;
    p.r_conductor_ohm = rcu;
    p.r_dielectric_ohm = 1.0f / gd;
    p.status = model_status(p, h, a, "radius_cm");
    // Qcu = h / skin depth: the parallel-plate loss needs the copper thicker than that.
    if (p.status.ok() && !(qcu > 1.0f))
        p.status = refuse("height_cm", "thinner than the copper skin depth at resonance");
    return p.status.ok() ? p : refused_model(p.status);
}

// Three steps make fr / Q. At 2.5 GHz and Q = 50 the step is about 16.7 MHz and the table reaches
// 50 MHz to each side.
float probe_table_step_hz(const patch_cavity& p) { return p.fr_hz / (3.0f * p.q); }

namespace {
// A parallel resonant circuit in series with the probe's reactance xp. At resonance v is 0, which
// leaves r_ohm and xp. At fr / Q above it v is about 2 / Q, so den is about 5 and the resistance
// falls to a fifth. fk must be positive.
impedance_row probe_row(const patch_cavity& p, float fk) {
    impedance_row row;
    const float v = fk / p.fr_hz - p.fr_hz / fk;
    const float lambda_m = 0.3f / (fk / 1E9f);
    const float xp = 377.0f * p.h_m * f(std::log(lambda_m / (std::sqrt(p.er) * pi * probe_diameter_m))) / lambda_m;
    const float den = 1.0f + p.q * p.q * v * v;
    row.freq_ghz = fk / 1E9f;
    row.re_ohm = p.r_ohm / den;
    row.im_ohm = xp - p.r_ohm * p.q * v / den;
    return row;
}

// Rows are numbered 1 to 7 with the centre in row 4. Nothing is checked here, so callers go
// through probe_table_check first.
probe_table table_rows(const patch_cavity& p, float centre_ghz) {
    probe_table t;
    const float df = probe_table_step_hz(p);
    const float fc = centre_ghz * 1E9f;
    for (int k = 1; k <= 7; ++k)
        t.rows[k] = probe_row(p, fc + static_cast<float>(k - 4) * df);
    return t;
}
}  // namespace

engine_status probe_table_check(const patch_cavity& p, float centre_ghz) {
    if (!p.status.ok()) return p.status;
    const engine_status centre = positive_entry("centre_freq_ghz", centre_ghz);
    if (!centre.ok()) return centre;
    // This is row 1, three steps below the centre. It must be positive before table_rows is
    // called, since the row formula divides by the frequency and takes a logarithm of the
    // wavelength.
    const float lowest_hz = centre_ghz * 1E9f - 3.0f * probe_table_step_hz(p);
    if (!std::isfinite(lowest_hz) || !(lowest_hz > 0))
        return refuse("centre_freq_ghz", "too low for this patch: a table frequency would not be positive");
    // Far from a resonance of a very thick or thin patch the reactance overflows.
    const probe_table t = table_rows(p, centre_ghz);
    for (int k = 1; k <= 7; ++k)
        if (!std::isfinite(t.rows[k].freq_ghz) || !std::isfinite(t.rows[k].re_ohm) || !std::isfinite(t.rows[k].im_ohm))
            return refuse("centre_freq_ghz", "too far from this patch's resonance: the table overflows");
    return computed();
}

// Returns rows only after the full check, so an ok status means that each of the seven rows is
// finite.
probe_table probe_impedance_table(const patch_cavity& p, float centre_ghz) {
    const engine_status status = probe_table_check(p, centre_ghz);
    if (!status.ok()) {
        probe_table refused;
        refused.status = status;
        return refused;
    }
    return table_rows(p, centre_ghz);
}

// Reports a refused model before looking at the frequency. On a refusal the impedance keeps its
// default values, so test the status first.
patch_impedance probe_impedance(const patch_cavity& p, float freq_ghz) {
    patch_impedance z;
    z.status = p.status.ok() ? positive_entry("freq_ghz", freq_ghz) : p.status;
    if (!z.status.ok()) return z;
    const impedance_row row = probe_row(p, freq_ghz * 1E9f);
    if (!std::isfinite(row.re_ohm) || !std::isfinite(row.im_ohm)) {
        z.status = refuse("freq_ghz", "too far from this patch's resonance: the impedance overflows");
        return z;
    }
    z.re_ohm = row.re_ohm;
    z.im_ohm = row.im_ohm;
    return z;
}

// One record serves both the published envelopes and the check made in a run, so the two cannot
// disagree on the bound.
const numeric::envelope_limit& patch_substrate_limit() {
    static const numeric::envelope_limit limit{
        "patch_substrate_thick",
        "substrate thickness / wavelength in the substrate",
        true,
        0.05,
        {"height_cm", "eps_r"},
        "The substrate is thick for the cavity model, which takes the field as uniform across it: the "
        "resonance, Q and input impedance lose accuracy and surface waves grow.",
        "the cavity model's thin substrate, h << lambda_d (C. A. Balanis, Antenna Theory, 3rd ed., sec. 14.2, "
        "whose practical substrates end at 0.05 free-space wavelengths); 0.05 lambda_d keeps k_d h within 0.31"};
    return limit;
}

// Free-space wavelength shrinks by sqrt(er) in the substrate. For 1.6 mm of er = 4.4 at 2.4 GHz
// the result is about 0.027.
double substrate_wavelengths(float h_m, float er, double freq_hz) {
    return static_cast<double>(h_m) * freq_hz * std::sqrt(static_cast<double>(er)) / c_m_per_s;
}

float patch_bandwidth_percent(float q) { return 70.7f / q; }

}  // namespace miran::microstrip
