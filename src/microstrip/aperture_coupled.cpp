/*
 * Computes the input impedance of a rectangular patch fed through a slot by a microstrip line, in
 * two stages. aperture_patch_statics validates the entries and derives what does not depend on the
 * operating frequency; its result must then be passed on with the same inputs it came from, which
 * is not checked. The table and the single-frequency call both go through
 * aperture_patch_impedance, which joins a resonant dominant mode to a sum of higher modes, refers
 * the slot admittance to the feed line and adds the stub in series. Failure has two forms: a
 * refused status names an entry, while a row without a value keeps in_range false.
 */
#include "microstrip/aperture_coupled.h"

#include <cmath>
#include <initializer_list>

#include "microstrip/patch_pattern.h"
#include "microstrip/patch_steps.h"
#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::microstrip {

using numeric::computed;
using numeric::engine_status;
using numeric::log10_approx;
using numeric::refuse;
using numeric::simpson_weight;

namespace konst = numeric::konst;

namespace {

// Marks where a double expression is rounded to single precision; moving it changes the last
// digits of the results.
float f(double v) { return static_cast<float>(v); }
bool finite(float v) { return std::isfinite(v); }
bool all_finite_f(std::initializer_list<float> values) {
    for (float v : values)
        if (!finite(v)) return false;
    return true;
}

engine_status positive_entry(const char* name, float v) {
    // Written as !(v > 0) so that NaN is refused here too; the test below is then left with
    // +infinity.
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!finite(v)) return refuse(name, "must be finite");
    return computed();
}

engine_status permittivity_entry(const char* name, float er) {
    if (!(er >= 1.0f)) return refuse(name, "must be at least 1");
    if (!finite(er)) return refuse(name, "must be finite");
    return computed();
}

// Edge extension of a microstrip patch edge for the ratio u = width / height.
float edge_extension(float da, float ea, float u) {
    return f(da * 0.5f * (u + 0.366f) / (u + 0.556f) * ((std::log(u + 2.518f) + 0.274f) * (ea + 1.0f) / ea + 0.28f) /
             konst::pi_written);
}

}  // namespace

engine_status aperture_patch_check(const aperture_patch_inputs& in) {
    // The braced list evaluates all ten checks first, and the loop then reports the first refusal
    // in list order, so the order decides which entry is named when several are bad.
    for (const engine_status& s :
         {permittivity_entry("eps_r", in.ea), positive_entry("height_cm", in.da_m),
          positive_entry("length_cm", in.length_m), positive_entry("width_cm", in.width_m),
          permittivity_entry("feed_eps_r", in.ef), positive_entry("feed_height_cm", in.df_m),
          positive_entry("slot_length_cm", in.slot_length_m), positive_entry("slot_width_cm", in.slot_width_m),
          positive_entry("feed_width_cm", in.feed_width_m), positive_entry("stub_length_cm", in.stub_length_m)})
        if (!s.ok()) return s;
    return computed();
}

namespace {
// Why computed statics cannot be used, naming the entry each group of them comes from.
engine_status statics_status(const aperture_patch_static& s, float qc) {
    // The groups run in order of dependence: a bad early quantity spreads into later ones, so the
    // first failing group points at the entry nearest the cause.
    if (!all_finite_f({s.eef, s.z0f, s.wfe_m}) || !(s.eef > 0) || !(s.z0f > 0))
        return refuse("feed_width_cm",
                      "out of proportion to the feed substrate: the feed line leaves single precision");
    if (!all_finite_f({s.eea, s.le_m, s.we_m}) || !(s.eea > 0) || !(s.le_m > 0) || !(s.we_m > 0))
        return refuse("height_cm", "out of proportion to the patch: its fringing leaves single precision");
    if (!all_finite_f({s.fr_hz, s.kr, s.lr_m}) || !(s.fr_hz > 0) || !(s.kr > 0))
        return refuse("length_cm", "out of range: the resonance leaves single precision");
    if (!finite(s.xb) || !(s.xb > 0))
        return refuse("slot_length_cm", "out of proportion to the patch: the back radiation leaves single precision");
    // Qc = da / skin depth: the copper loss needs the substrate thicker than that.
    if (!(qc > 1.0f)) return refuse("height_cm", "thinner than the copper skin depth at resonance");
    if (!all_finite_f({s.grad, s.q, s.step_hz, s.preset_centre_ghz, s.bandwidth_percent}) || !(s.q > 0) ||
        !(s.step_hz > 0))
        return refuse("width_cm", "out of proportion to the patch length: its radiation leaves single precision");
    return computed();
}
}  // namespace

aperture_patch_static aperture_patch_statics(const aperture_patch_inputs& in) {
    aperture_patch_static s;
    s.status = aperture_patch_check(in);
    if (!s.status.ok()) return s;
    s.eef = (in.ef + 1.0f) / 2.0f + (in.ef - 1.0f) / (2.0f * std::sqrt(1.0f + 12.0f * in.df_m / in.feed_width_m));
    const float uf = in.feed_width_m / in.df_m;
    // Two approximations, one for strips wider than the substrate height and one for narrow
    // strips; uf = 1 takes the logarithmic one. For uf = 2 the bracket is 2 + 1.393 + 0.825 =
    // 4.218, so z0f is about 89.4 / sqrt(eef) ohm.
    if (uf > 1)
        s.z0f = 377.0f / (std::sqrt(s.eef) * (uf + 1.393f + 0.667f * std::log(uf + 1.444f)));
    else
        s.z0f = f(377.0f * std::log(8.0f / uf + 0.25f * uf) / (konst::two_pi_written * std::sqrt(s.eef)));
    // Width of the fringe-free parallel-plate line with the same impedance: for uf = 2 it is about
    // 4.2 df_m, against a physical width of 2 df_m.
    s.wfe_m = f(376.9911198 * in.df_m / (std::sqrt(s.eef) * s.z0f));
    s.eea = (in.ea + 1.0f) / 2.0f + (in.ea - 1.0f) / (2.0f * std::sqrt(1.0f + 10.0f * in.da_m / in.width_m));
    // Crosswise on purpose: the extension of the length depends on the width-to-height ratio, that
    // of the width on the length-to-height ratio. It is doubled because a patch has two opposite
    // edges.
    s.le_m = in.length_m + 2.0f * edge_extension(in.da_m, in.ea, in.width_m / in.da_m);
    s.we_m = in.width_m + 2.0f * edge_extension(in.da_m, in.ea, in.length_m / in.da_m);
    // Uses the physical length and the full permittivity, unlike the resonance in
    // aperture_patch_impedance, which takes le_m and eea. With length_m = 0.03 and ea = 2.25 this
    // gives 3E8 / 0.09 = 3.33 GHz, and lr_m = 0.09 m.
    s.fr_hz = 3E8f / (2.0f * in.length_m * std::sqrt(in.ea));
    s.kr = f(konst::two_pi_written * s.fr_hz / 3E8);
    s.lr_m = f(konst::two_pi_written / s.kr);
    // A quarter of the parallel-plate capacitance of the physical patch, fringing left out.
    const float cp = in.ea * 8.85E-12f * in.length_m * in.width_m / (4.0f * in.da_m);
    s.xb = (in.slot_length_m / s.lr_m) * (in.slot_length_m / s.lr_m) / 360.0f;

    // Radiation integral over the quarter hemisphere, normalised to broadside.
    patch_geometry g;
    g.length_m = in.length_m;
    g.width_m = in.width_m;
    const float step = f(1.5707963325 / 14.0);
    float sum = 0;
    // The first refusal of the patch field; the group checks below come first, it then.
    engine_status field = computed();
    // Simpson's rule needs an odd number of points: 15 points make 14 steps from 0 to a right
    // angle on both axes. The factor st is the sine of the solid-angle element.
    for (int a = 1; a <= 15; ++a) {
        const float theta = static_cast<float>(a - 1) * step;
        const float st = std::sin(theta), ct = std::cos(theta);
        for (int b = 1; b <= 15; ++b) {
            const float phi = static_cast<float>(b - 1) * step;
            float et, ep;
            const engine_status at = patch_field(g, s.kr, st, ct, std::sin(phi), std::cos(phi), et, ep);
            // Keeps the first refusal and lets the loop run on; it is reported after the group
            // checks, which name a more direct cause.
            if (field.ok()) field = at;
            sum += simpson_weight(a, 15) * simpson_weight(b, 15) * (et * et + ep * ep) * st;
        }
    }
    float et0, ep0;
    // Broadside reference: theta = 0 and phi = 0, passed as sines and cosines. The call sits in
    // the initializer so that it runs even when a refusal is already held.
    if (const engine_status at = patch_field(g, s.kr, 0, 1, 0, 1, et0, ep0); field.ok()) field = at;
    // The 4 extends the quarter to the whole hemisphere, and step * step / 9 is Simpson's h / 3
    // taken once per axis.
    const float integral = sum / (et0 * et0 + ep0 * ep0) * 4.0f * step * step / 9.0f;
    s.grad = integral * s.kr * s.kr * in.width_m * in.width_m / 7441.68177f;
    const float qr = f(konst::two_pi_written * s.fr_hz * cp / s.grad);
    const float qc = 15.1f * in.da_m * std::sqrt(s.fr_hz);  // copper
    // Losses add as reciprocals, so the smallest Q dominates; the fixed 0.001 keeps q below 1000.
    s.q = 1.0f / (1.0f / qr + 1.0f / qc + 0.001f);
    // Table step and suggested centre both follow from q: for q = 50 the step is fr / 60 and the
    // preset is 0.9 fr. At q = 5 or less the preset is not positive, and aperture_table_check
    // would refuse it as a centre.
    s.step_hz = s.fr_hz / (1.2f * s.q);
    s.preset_centre_ghz = (1.0f - 5.0f / s.q) * s.fr_hz / 1E9f;
    s.bandwidth_percent = patch_bandwidth_percent(s.q);
    engine_status status = statics_status(s, qc);
    if (status.ok() && !field.ok())
        status = refuse(field.input, "out of proportion to the patch: its radiation leaves single precision");
    if (!status.ok()) {
        // Wipes the partial results, so refused statics carry zeros and a status.
        s = {};
        s.status = status;
    }
    return s;
}

engine_status aperture_table_check(const aperture_patch_static& s, float centre_ghz) {
    if (!s.status.ok()) return s.status;
    const engine_status centre = positive_entry("centre_freq_ghz", centre_ghz);
    if (!centre.ok()) return centre;
    // Two steps either way match rows 1 and 5 of aperture_impedance_table; changing the row count
    // or spacing there means changing these bounds.
    const float lowest_hz = centre_ghz * 1E9f - 2.0f * s.step_hz;
    const float highest_hz = centre_ghz * 1E9f + 2.0f * s.step_hz;
    if (!finite(highest_hz)) return refuse("centre_freq_ghz", "too high: a table frequency overflows");
    if (!finite(lowest_hz) || !(lowest_hz > 0))
        return refuse("centre_freq_ghz", "too low for this patch: a table frequency would not be positive");
    return computed();
}

// Reactance of an open-ended stub, -Z0 cot(bl): negative below a quarter wave, zero at it. On
// false xst_ohm may be unwritten or not finite, so callers must test the result first.
bool aperture_stub_reactance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz,
                             float& xst_ohm) {
    const float k0 = f(konst::two_pi_written * (freq_hz / 1E9f) / 0.3);
    const float bl = std::sqrt(s.eef) * k0 * in.stub_length_m;
    const float sin_bl = std::sin(bl);
    if (sin_bl == 0) return false;
    xst_ohm = -s.z0f * std::cos(bl) / sin_bl;
    return finite(xst_ohm);
}

// in_range starts false and is set on the last step, so an early return marks the row as having no
// value. Fields filled before the return, such as g_dominant, stay filled and must be read
// together with in_range.
aperture_row aperture_patch_impedance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz) {
    aperture_row row;
    row.freq_ghz = freq_hz / 1E9f;
    const float ls = in.slot_length_m, ws = in.slot_width_m, da = in.da_m;
    const float le = s.le_m, we = s.we_m;
    const float k0 = f(konst::two_pi_written * row.freq_ghz / 0.3);
    // The slot lies between the two substrates, so its wavenumber uses the mean of their
    // permittivities.
    const float ks = k0 * std::sqrt((in.ea + in.ef) / 2.0f);
    const float ca = std::cos(ks * ls / 2.0f);
    const float sa = std::sin(ks * ls / 2.0f);
    const float n_den = 2.0f * (std::cos((ls - s.wfe_m) * ks / 2.0f) - ca);
    // n_den vanishes, for instance, when wfe_m is twice the slot length, since the two cosines
    // then have opposite arguments.
    if (sa == 0 || n_den == 0) return row;
    const float n_ratio = s.wfe_m * ks * sa / n_den;

    // Slot coupling of the even patch modes m = 0, 2, ..., 20.
    float hm[11];
    for (int i = 0; i <= 10; ++i) {
        const int m = 2 * i;
        const float mw = f(m * konst::pi_written / we);
        const float den = ws * (mw * mw - ks * ks) * sa;
        // When mw equals ks the numerator below vanishes as well, leaving 0 / 0, so the row is
        // given up.
        if (den == 0) return row;
        const float sm = f(2.0f * ks * (std::cos(m * konst::pi_written * ls / (2.0f * we)) - ca)) / den;
        hm[i] = sm * sm;
    }

    // Dominant mode in double: w wr is near 1E19 at a few GHz and its square
    // overflows single precision.
    const double wr = 942477799.5 / (std::sqrt(static_cast<double>(s.eea)) * le);
    const double w = konst::two_pi_written * static_cast<double>(freq_hz);
    const double q = s.q;
    const double p = w * wr - wr * wr * (1.0 - 1.0 / (4.0 * q * q));
    const double r = w * wr / (2.0 * q) - wr * wr / q;
    const double pr = p * p + r * r;
    if (pr == 0) return row;
    // g1 and b1 are the two parts of 1 / (p - j r), b1 with a constant taken off. Below 2 wr, r is
    // negative; kk is negative too, which makes the conductance g positive.
    const double g1 = r / pr;
    const double b1 = p / pr - 1.0 / (2.0 * wr * wr);
    const double kk = -2.0 * ws * ws / (377.0 * k0 * le * we);
    const float g = f(kk * g1 * w * w * hm[0] / (2.0 * da));
    float b = f(kk * b1 * w * w * hm[0] / (2.0 * da));
    row.g_dominant = g;

    // Higher modes, every pair but n = 1, m = 0.
    const float e2 = k0 * k0 * s.eea;
    float sum = 0;
    for (int n = 1; n <= 49; n += 2) {
        // an_root is sin(x) / x with x = n pi ws / (2 le), the averaging of the mode over the slot
        // width; it is near 1 for a narrow slot and low n.
        const float npw = f(n * konst::pi_written * ws);
        const float an_root = f(2.0f * le * std::sin(n * konst::pi_written * ws / (2.0f * le))) / npw;
        const float an = an_root * an_root;
        const float nl = f(n * konst::pi_written / le);
        for (int i = 0; i <= 10; ++i) {
            const int m = 2 * i;
            // This pair is the dominant mode, already counted in g and b. Here its g_sq would also
            // pass through zero at resonance.
            if (n == 1 && m == 0) continue;
            const float mw = f(m * konst::pi_written / we);
            const float g_sq = nl * nl - e2 + mw * mw;
            if (!(g_sq > 0)) return row;  // no real value: far above resonance
            const float gm = std::sqrt(g_sq);
            // t equals -coth(gm da) / gm, written with a decaying exponential so that large gm da
            // cannot overflow. For tiny gm da, e rounds to 1 and the divisor is zero.
            const float e = std::exp(-2.0f * gm * da);
            if (1.0f - e == 0) return row;
            const float t = (e + 1.0f) / (-gm * (1.0f - e));
            const float em = m == 0 ? 1.0f : 2.0f;
            sum += (e2 - mw * mw) * hm[i] * an * em * t;
        }
    }
    b = b + f(kk * sum);

    float xst;
    if (!aperture_stub_reactance(in, s, freq_hz, xst)) return row;
    const float tan_slot = std::tan(k0 * ls / 2.0f);
    if (tan_slot == 0) return row;
    // Susceptance of the slot itself, added to that of the patch before both are scaled to the
    // feed line.
    const float bs = (1.0f - std::log(0.5f * ls / (ws / 4.0f))) / (592.1762684f * tan_slot);
    const float gt = n_ratio * n_ratio * g;
    const float bt = n_ratio * n_ratio * (b + bs);
    const float mag = gt * gt + bt * bt;
    if (mag == 0) return row;
    // Real and imaginary parts of 1 / (gt + j bt); the stub is in series, so its reactance is
    // added after the inversion.
    row.re_ohm = gt / mag;
    row.im_ohm = xst - bt / mag;
    row.in_range = finite(row.re_ohm) && finite(row.im_ohm);
    return row;
}

aperture_table aperture_impedance_table(const aperture_patch_inputs& in, const aperture_patch_static& s,
                                        float centre_ghz) {
    aperture_table t;
    t.status = aperture_patch_check(in);
    if (t.status.ok()) t.status = aperture_table_check(s, centre_ghz);
    if (!t.status.ok()) return t;
    const float fc = centre_ghz * 1E9f;
    // Row 3 is the centre. A row out of range leaves the table's status ok, so readers must test
    // in_range row by row.
    for (int k = 1; k <= 5; ++k)
        t.rows[k] = aperture_patch_impedance(in, s, fc + static_cast<float>(k - 3) * s.step_hz);
    const float ratio = t.rows[3].g_dominant / s.xb;
    // The logarithm needs a positive ratio, and g_dominant turns negative once the frequency
    // passes twice the patch resonance. A ratio of 100 gives about 20 dB.
    t.has_front_to_back = t.rows[3].in_range && finite(ratio) && ratio > 0;
    if (t.has_front_to_back) t.front_to_back_db = 10.0f * log10_approx(ratio);
    return t;
}

patch_impedance aperture_impedance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_ghz) {
    patch_impedance z;
    z.status = aperture_patch_check(in);
    if (z.status.ok()) z.status = s.status;
    if (z.status.ok()) z.status = positive_entry("freq_ghz", freq_ghz);
    if (!z.status.ok()) return z;
    const float hz = freq_ghz * 1E9f;
    // A finite entry can still overflow on conversion to Hz, above roughly 3.4E29 GHz.
    if (!finite(hz)) {
        z.status = refuse("freq_ghz", "too high: the frequency overflows");
        return z;
    }
    const aperture_row row = aperture_patch_impedance(in, s, hz);
    // A table keeps such a row and flags it; a single value has nothing else to return, so it is
    // refused.
    if (!row.in_range) {
        z.status = refuse("freq_ghz", "out of the model's range for this patch: far above its resonance the "
                                      "higher-mode sum has no value (or a slot formula divides by 0)");
        return z;
    }
    z.re_ohm = row.re_ohm;
    z.im_ohm = row.im_ohm;
    return z;
}

}  // namespace miran::microstrip
