#include "wire/lpda.h"

#include <cmath>

#include "numeric/format.h"

namespace {
constexpr float design_data[18] = {.139f, .782f, .147f, .822f, .157f, .865f, .163f, .892f, .168f,
                                   .916f, .172f, .928f, .174f, .940f, .176f, .950f, .178f, .964f};
}

lpda_design_table read_lpda_design_table() {
    lpda_design_table t;
    int next = 0;
    for (int m = 1; m <= 9; ++m) {
        t.sigma[m] = design_data[next++];
        t.tau[m] = design_data[next++];
    }
    return t;
}

lpda_factors lpda_lookup(const lpda_design_table& table, float gain_db) {
    int m = round_half_even(2.0f * gain_db - 15.0f);
    if (m < 1) m = 1;
    if (m > 9) m = 9;
    const int m2 = m + 1 > 9 ? 9 : m + 1;
    const float gain_m = static_cast<float>(m + 15) / 2.0f;
    lpda_factors f;
    f.sigma = (gain_db - gain_m) * 2.0f * (table.sigma[m2] - table.sigma[m]) + table.sigma[m];
    f.tau = (gain_db - gain_m) * 2.0f * (table.tau[m2] - table.tau[m]) + table.tau[m];
    return f;
}

std::vector<lpda_dipole> lpda_dipoles(float lower_freq_ghz, float upper_freq_ghz, float max_radius_cm, lpda_factors f) {
    std::vector<lpda_dipole> out;
    const float lambda_max_m = 0.3f / lower_freq_ghz;
    const float radius_m = max_radius_cm / 100.0f;
    // x is the length-to-radius ratio over two; every later dipole keeps it.
    const float x = 0.25f * lambda_max_m / radius_m;
    lpda_dipole d;
    d.length_m = x / (x + 1.0f) * 0.48f * lambda_max_m;
    d.radius_m = radius_m;
    if (!std::isfinite(d.length_m) || !(d.length_m > 0)) return out;
    const float stop_m = 0.48f * 0.3f / upper_freq_ghz;
    while (true) {
        out.push_back(d);
        if (d.length_m < stop_m || static_cast<int>(out.size()) >= lpda_max_dipoles) break;
        lpda_dipole next;
        next.spacing_m = 2.0f * f.sigma * d.length_m;
        next.length_m = f.tau * d.length_m;
        next.radius_m = next.length_m * 0.5f / x;
        d = next;
    }
    return out;
}
