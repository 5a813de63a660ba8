/*
 * Turns a gain and a frequency band into a list of dipoles. design_lpda checks the input, has
 * lpda_lookup interpolate sigma and tau from the built-in table, sizes the longest dipole from the
 * lower frequency and then shrinks it by tau until one falls below the stop length of the upper
 * frequency. Failures come back in the status, and a refusal inside the dipole loop empties the
 * list first.
 */
#include "wire/lpda.h"

#include <cmath>

#include "numeric/format.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::refuse;
using numeric::round_half_even;

namespace {
constexpr float design_data[18] = {.139f, .782f, .147f, .822f, .157f, .865f, .163f, .892f, .168f,
                                   .916f, .172f, .928f, .174f, .940f, .176f, .950f, .178f, .964f};

bool finite_dipole(const lpda_dipole& d) {
    return std::isfinite(d.spacing_cm) && std::isfinite(d.length_cm) && std::isfinite(d.radius_cm);
}
}  // namespace

lpda_design_table read_lpda_design_table() {
    lpda_design_table t;
    int next = 0;
    for (int m = 1; m <= 9; ++m) {
        t.sigma[m] = design_data[next++];
        t.tau[m] = design_data[next++];
    }
    return t;
}

// For 9.3 dB, 2 * 9.3 - 15 = 3.6 picks row 4 (9.5 dB), and the correction goes back 0.4 of the
// step from row 4 to row 5: sigma = 0.163 - 0.4 * 0.005 = 0.161. In row 9 both rows coincide, so
// the correction is zero.
lpda_factors lpda_lookup(const lpda_design_table& table, float gain_db) {
    lpda_factors f;
    // Written as a negated range so that NaN is refused too.
    if (!(gain_db >= 8 && gain_db <= 12)) return ended(f, refuse("gain_db", "must be from 8 to 12"));
    int m = round_half_even(2.0f * gain_db - 15.0f);
    if (m < 1) m = 1;
    if (m > 9) m = 9;
    const int m2 = m + 1 > 9 ? 9 : m + 1;
    const float gain_m = static_cast<float>(m + 15) / 2.0f;
    f.sigma = (gain_db - gain_m) * 2.0f * (table.sigma[m2] - table.sigma[m]) + table.sigma[m];
    f.tau = (gain_db - gain_m) * 2.0f * (table.tau[m2] - table.tau[m]) + table.tau[m];
    return f;
}

lpda_design design_lpda(const lpda_input& in) {
    lpda_design out;
    if (auto s = positive_status("lower_freq_ghz", in.lower_freq_ghz); !s.ok()) return ended(out, s);
    if (auto s = positive_status("upper_freq_ghz", in.upper_freq_ghz); !s.ok()) return ended(out, s);
    out.factors = lpda_lookup(read_lpda_design_table(), in.gain_db);
    if (!out.factors.status.ok()) return ended(out, out.factors.status);
    if (auto s = positive_status("radius_cm", in.radius_cm); !s.ok()) return ended(out, s);

    const float lambda_max_m = 0.3f / in.lower_freq_ghz;
    const float radius_m = in.radius_cm / 100.0f;
    // x is the length-to-radius ratio over two; every later dipole keeps it.
    const float x = 0.25f * lambda_max_m / radius_m;
    const float first_length_m = x / (x + 1.0f) * 0.48f * lambda_max_m;
    lpda_dipole d;
    d.length_cm = first_length_m * 100.0f;
    d.radius_cm = radius_m * 100.0f;
    // These checks run from cause to effect, so that the refusal names the input responsible.
    if (!std::isfinite(lambda_max_m))
        return ended(out, refuse("lower_freq_ghz", "too low: its wavelength is beyond the number range"));
    if (!(radius_m > 0) || !std::isfinite(x))
        return ended(out, refuse("radius_cm", "too small for the wavelength of the lower frequency"));
    if (!std::isfinite(d.radius_cm) || !(d.length_cm > 0))
        return ended(out, refuse("radius_cm", "too large: the longest dipole has no length"));
    if (!std::isfinite(d.length_cm))
        return ended(out, refuse("lower_freq_ghz", "too low: the longest dipole is beyond the number range"));
    // At 0.3 to 0.6 GHz with 0.5 cm radius and 9.3 dB, the lengths run from 0.471 m by tau 0.882
    // down to 0.222 m, the first below the stop of 0.24 m: seven dipoles.
    const float stop_m = 0.48f * 0.3f / in.upper_freq_ghz;
    float length_m = first_length_m;
    while (true) {
        out.dipoles.push_back(d);
        if (length_m < stop_m) break;
        if (static_cast<int>(out.dipoles.size()) >= lpda_max_dipoles) {
            out.dipoles.clear();
            return ended(out, refuse("upper_freq_ghz", "the band needs more than 2000 dipoles"));
        }
        // The spacing comes from the longer dipole of the pair, so it must be taken before
        // length_m shrinks.
        const float spacing_m = 2.0f * out.factors.sigma * length_m;
        length_m = out.factors.tau * length_m;
        d.spacing_cm = spacing_m * 100.0f;
        d.length_cm = length_m * 100.0f;
        d.radius_cm = length_m * 0.5f / x * 100.0f;
        if (!finite_dipole(d)) {
            out.dipoles.clear();
            return ended(out, refuse("lower_freq_ghz", "too low: the dipole table is beyond the number range"));
        }
    }
    return out;
}

}  // namespace miran::wire
