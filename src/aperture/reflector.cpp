#include "aperture/reflector.h"

#include <cmath>

#include "numeric/math_functions.h"

namespace {
constexpr float half_pi = 1.570796f;
}

bool reflector_geometry_valid(const reflector_inputs& in) {
    return in.freq_ghz > 0.0f && in.f_over_d > 0.0f && in.diameter_m > 0.0f;
}

bool feed_exponent_valid(float n) { return n == 2.0f || n == 4.0f || n == 6.0f || n == 8.0f; }

bool feed_beamwidth_valid(float beamwidth_deg) { return beamwidth_deg > 0.0f && beamwidth_deg < 180.0f; }

int feed_exponent_from_beamwidth(float beamwidth_deg, bool ten_db) {
    // -0.693 and -2.3 are ln 0.5 and ln 0.1.
    const float log_cos = std::log(std::cos(beamwidth_deg * 0.0174533f / 2.0f));
    if (!(log_cos < 0.0f)) return 8;  // a beam too narrow for single precision: the narrowest feed
    const float n = (ten_db ? -2.3f : -0.693f) / log_cos;
    // Reduced, not rounded: 5.9 becomes 4.
    int even = 2 * static_cast<int>(std::floor(std::fmin(n, 100.0f) / 2.0f));
    if (even < 2) even = 2;
    if (even > 8) even = 8;
    return even;
}

float subtended_half_angle(float f_over_d, float diameter_m) {
    const float focal_m = f_over_d * diameter_m;
    const float z = focal_m - diameter_m * diameter_m / (16.0f * focal_m);
    if (z == 0.0f) return half_pi;
    // Focus behind the aperture plane: the rim is seen beyond 90 degrees, where the
    // arctangent of D / (2 z) would give a negative angle.
    if (z < 0.0f) return 2.0f * std::atan(1.0f / (4.0f * f_over_d));
    return std::atan(diameter_m / (2.0f * z));
}

namespace {
// e_ap / K: the squared feed integral over 0..t for the closed forms.
float feed_integral(int n, float t) {
    const float c = std::cos(t), s = std::sin(t), ch = std::cos(t / 2.0f), sh = std::sin(t / 2.0f);
    const float lc = std::log(ch);
    const float a3 = (1.0f - c) * (1.0f - c) * (1.0f - c) / 3.0f;
    const float a4 = (1.0f - c * c * c * c) / 4.0f;
    float v = 0;
    switch (n) {
        case 2: v = sh * sh + lc; return 24.0f * v * v;
        case 4: v = sh * sh * sh * sh + lc; return 40.0f * v * v;
        case 6: v = 2.0f * lc + a3 + 0.5f * s * s; return 14.0f * v * v;
        default: v = a4 - 2.0f * lc - a3 - 0.5f * s * s; return 18.0f * v * v;
    }
}
}  // namespace

reflector_results reflector_characteristics(const reflector_inputs& in) {
    reflector_results r;
    const float lambda = 0.3f / in.freq_ghz;
    const int n = static_cast<int>(in.exponent_n);
    const float t = subtended_half_angle(in.f_over_d, in.diameter_m);
    r.half_angle_rad = t;
    const float ch = std::cos(t / 2.0f), sh = std::sin(t / 2.0f);
    const float k = (ch / sh) * (ch / sh);
    // The cos^N feed radiates nothing behind itself, so a rim beyond 90 degrees
    // catches all of it and the feed integral stops at 90 degrees.
    const float t_feed = t < half_pi ? t : half_pi;
    const float c_feed = t < half_pi ? std::cos(t) : 0.0f;
    const float e_ap = feed_integral(n, t_feed) * k;
    r.spillover = 1.0f - std::pow(c_feed, static_cast<float>(n + 1));
    r.taper = e_ap / r.spillover;
    const float rough = 12.56637066f * in.roughness_m / lambda;
    r.roughness = std::exp(-(rough * rough));
    r.aperture = e_ap * r.roughness;
    const float electrical = 3.141592665f * in.diameter_m / lambda;
    r.directivity = electrical * electrical * r.aperture;
    r.valid = std::isfinite(r.directivity) && r.directivity > 0.0f && r.spillover > 0.0f;
    if (r.valid) {
        r.directivity_db = 10.0f * log10_approx(r.directivity);
        r.beamwidth_deg = std::sqrt(33700.0f / r.directivity);
    }
    return r;
}
