/*
 * Evaluates the closed-form far field of a single radiator in one direction, in single precision.
 * element_field picks a formula by kind and hands it the dimensions that kind uses; element_check
 * runs the same formulas once, only for their status. Each formula tests direction and wavenumber
 * first, then its dimensions, then the letter, and writes its two results only after all have
 * passed, so a refusal leaves the caller's values alone. Nothing is stored between calls.
 */
#include "arrays/element_fields.h"

#include <cmath>

#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::arrays {

using numeric::bessel_j0;
using numeric::bessel_j2;
using numeric::computed;
using numeric::engine_status;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {
// Written as "inside the range" tests so that a NaN, which fails every comparison, is refused too.
// Whether sine and cosine belong to the same angle is not tested.
bool direction_ok(float sin_theta, float cos_theta, float sin_phi, float cos_phi) {
    return std::fabs(sin_theta) <= 1 && std::fabs(cos_theta) <= 1 && std::fabs(sin_phi) <= 1 && std::fabs(cos_phi) <= 1;
}

engine_status direction_refused() { return refuse("direction", "sines and cosines must lie in -1..1"); }

// NaN fails the first test and infinity the second. Zero passes, so zero frequency is refused only
// by routines that also set a minimum electrical size.
bool k_ok(float k_rad_per_m) { return k_rad_per_m >= 0 && std::isfinite(k_rad_per_m); }

// |k * dimension| within the electrical sizes the fields are computed for (NaN fails).
bool size_ok(float k_rad_per_m, float dimension_m) {
    // The product is formed in double because two large floats could overflow in single precision.
    // Zero and negative dimensions pass here; an infinite one fails even at k = 0, where the
    // product is NaN.
    return std::fabs(double(k_rad_per_m) * dimension_m) <= max_electrical_size_rad;
}

// The text spells out the value of max_electrical_size_rad, so the two must change together.
engine_status size_refused(const char* input) {
    return refuse(input, "is more than a million radians long at this frequency");
}

// At k = 0 the product is zero, so this fails for any finite dimension when min_rad is positive.
bool at_least(float k_rad_per_m, float dimension_m, float min_rad) {
    return std::fabs(double(k_rad_per_m) * dimension_m) >= min_rad;
}

engine_status small_refused(const char* input) { return refuse(input, "is too small electrically at this frequency"); }

// The inputs every routine shares, then one dimension; `computed` when all are in the domain.
engine_status common_check(float sin_theta, float cos_theta, float sin_phi, float cos_phi, float k_rad_per_m) {
    if (!direction_ok(sin_theta, cos_theta, sin_phi, cos_phi)) return direction_refused();
    if (!k_ok(k_rad_per_m)) return refuse("freq_ghz", "must be zero or positive and finite");
    return computed();
}
}  // namespace

engine_status dipfld(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
                     float k_rad_per_m, float height_m, float& e_theta, float& e_phi) {
    if (engine_status st = common_check(sin_theta, cos_theta, sin_phi, cos_phi, k_rad_per_m); !st.ok()) return st;
    if (!size_ok(k_rad_per_m, length_m)) return size_refused("length_cm");
    // At the limit of 0.001 rad q is 0.0005, and 1 - cos(q) is about 1.25e-7, only some two steps
    // of a float just below 1.
    if (!at_least(k_rad_per_m, length_m, min_dipole_length_rad)) return small_refused("length_cm");
    if (!size_ok(k_rad_per_m, height_m)) return size_refused("height_cm");
    // Only a positive height means a ground plane; zero or a negative height selects the
    // free-space dipole and skips the minimum.
    if (height_m > 0 && !at_least(k_rad_per_m, height_m, min_electrical_size_rad)) return small_refused("height_cm");
    const float q = k_rad_per_m * length_m / 2;
    const float g = height_m > 0 ? k_rad_per_m * height_m * cos_theta : 0.0f;
    if (polarization == 'X' || polarization == 'Y') {
        // c is the cosine of the angle between the direction and the dipole axis, and s below is
        // the square of its sine.
        const float c = polarization == 'X' ? sin_theta * cos_phi : sin_theta * sin_phi;
        const float s = 1 - c * c;
        // Dividing by s rather than its root is right because the two components below together
        // carry one more factor sqrt(s). For q = pi/2 at broadside c = 0, s = 1 and f = 1. Along
        // the axis s reaches 0 and the field vanishes, so 0 replaces 0/0.
        float f = std::fabs(s) > 0.0001f ? (std::cos(q * c) - std::cos(q)) / s : 0.0f;
        if (height_m > 0) f *= std::sin(g);  // horizontal dipole over ground: image in antiphase
        if (polarization == 'X') {
            e_theta = cos_theta * cos_phi * f;
            e_phi = -sin_phi * f;
        } else {
            e_theta = cos_theta * sin_phi * f;
            e_phi = cos_phi * f;
        }
        return computed();
    }
    if (polarization == 'Z') {
        // Here e_theta is the whole field, so the divisor is sin(theta) itself, not its square as
        // in the horizontal case. On the axis the numerator falls as the square of sin(theta), so
        // the limit is 0.
        float f = std::fabs(sin_theta) > 0.0001f ? (std::cos(q * cos_theta) - std::cos(q)) / sin_theta : 0.0f;
        if (height_m > 0) f *= std::cos(g);  // vertical dipole over ground: image in phase
        e_theta = f;
        e_phi = 0;
        return computed();
    }
    return refuse("polarization", "must be X, Y or Z");
}

engine_status slot_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                         float length_m, float k_rad_per_m, float& e_theta, float& e_phi) {
    if (engine_status st = common_check(sin_theta, cos_theta, sin_phi, cos_phi, k_rad_per_m); !st.ok()) return st;
    if (!size_ok(k_rad_per_m, length_m)) return size_refused("length_cm");
    if (polarization != 'X' && polarization != 'Y') return refuse("polarization", "must be X or Y");
    const float q = k_rad_per_m * length_m / 2;
    // The phase runs along y for X and along x for Y: the slot's length lies across its
    // polarization letter.
    const float u = polarization == 'X' ? q * sin_theta * sin_phi : q * sin_theta * cos_phi;
    // Double keeps the small difference near u = pi/2 from being lost to rounding. At broadside u
    // = 0, so o is about -2.467 and t about -0.405 whatever the length, which is why no minimum
    // length is needed.
    const double o = double(u) * u - 2.4674010946;  // u^2 - (pi/2)^2
    const float t = std::fabs(o) > 0.001 ? float(std::cos(u) / o) : 0.0f;
    if (polarization == 'X') {
        e_theta = -cos_phi * t;
        e_phi = cos_theta * sin_phi * t;
    } else {
        e_theta = sin_phi * t;
        e_phi = cos_theta * cos_phi * t;
    }
    return computed();
}

engine_status rect_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                               float length_m, float width_m, float k_rad_per_m, float& e_theta, float& e_phi) {
    if (engine_status st = common_check(sin_theta, cos_theta, sin_phi, cos_phi, k_rad_per_m); !st.ok()) return st;
    if (!size_ok(k_rad_per_m, length_m)) return size_refused("length_cm");
    if (!at_least(k_rad_per_m, length_m, min_electrical_size_rad)) return small_refused("length_cm");
    if (!size_ok(k_rad_per_m, width_m)) return size_refused("width_cm");
    if (!at_least(k_rad_per_m, width_m, min_electrical_size_rad)) return small_refused("width_cm");
    if (polarization != 'X' && polarization != 'Y') return refuse("polarization", "must be X or Y");
    const float pi = konst::pi_f;
    const float kl = k_rad_per_m * length_m;
    const float kw = k_rad_per_m * width_m;
    const float u = sin_theta * cos_phi;
    const float v = sin_theta * sin_phi;
    // The length test above keeps kl away from zero, so this division stays finite.
    const float g = (pi / kl) * (pi / kl);
    // Along the resonant length the field is a cosine; across it a uniform line source.
    const float along = polarization == 'X' ? u : v;
    const float across = polarization == 'X' ? v : u;
    // kw / 2 is the limit of the quotient as across goes to 0, where it would become 0/0.
    const float o = std::fabs(across) > 0.001f ? std::sin(kw * across / 2) / across : kw / 2;
    const float t = g - along * along;
    // Cosine and t vanish together at along = pi / kl, where the quotient tends to kl^2 / (4 pi).
    // With kl = pi and kw = 4, broadside at phi = 0 gives g = 1, o = 2 and cap_u = 1, hence
    // e_theta = -2 and e_phi = 0.
    const float cap_u = std::fabs(t) > 0.001f ? std::cos(kl * along / 2) / t : kl * kl / 4 / pi;
    if (polarization == 'X') {
        e_theta = o * cap_u * cos_phi * (sin_theta * sin_theta - g);
        e_phi = o * cap_u * g * cos_theta * sin_phi;
    } else {
        e_theta = o * cap_u * sin_phi * (sin_theta * sin_theta - g);
        e_phi = o * cap_u * g * cos_theta * cos_phi;
    }
    return computed();
}

engine_status circ_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                               float radius_m, float k_rad_per_m, float& e_theta, float& e_phi) {
    if (engine_status st = common_check(sin_theta, cos_theta, sin_phi, cos_phi, k_rad_per_m); !st.ok()) return st;
    if (!size_ok(k_rad_per_m, radius_m)) return size_refused("radius_cm");
    if (polarization != 'X' && polarization != 'Y') return refuse("polarization", "must be X or Y");
    const float x = k_rad_per_m * radius_m * sin_theta;
    // J0 - J2 is twice the derivative of J1, and J0 + J2 equals 2 J1(x) / x. Using the sums avoids
    // dividing by x, which is 0 at broadside; there J0 = 1 and J2 = 0, so the field has magnitude
    // 1 for any accepted radius.
    const float j0 = bessel_j0(x);
    const float j2 = bessel_j2(x);
    if (polarization == 'X') {
        e_theta = (j2 - j0) * cos_phi;
        e_phi = (j2 + j0) * cos_theta * sin_phi;
    } else {
        e_theta = (j2 - j0) * sin_phi;
        e_phi = (j2 + j0) * cos_theta * cos_phi;
    }
    return computed();
}

// The dipole's height test must match the one in dipfld, which adds the image term under the same
// condition.
bool element_on_ground(const element_desc& e) {
    return (e.kind == element_dipole && e.height_m > 0) || e.kind == element_rect_patch || e.kind == element_circ_patch;
}

engine_status element_check(const element_desc& e, float k_rad_per_m) {
    // Receive the probe's field and are discarded; only the status is returned.
    float et = 1, ep = 1;
    switch (e.kind) {
        case element_isotropic:
            // No field routine runs for this kind, so the wavenumber is tested here directly.
            if (!k_ok(k_rad_per_m)) return refuse("freq_ghz", "must be zero or positive and finite");
            return computed();
        // Each routine checks its own inputs; one broadside direction asks it.
        case element_dipole: return dipfld(e.polarization, 0, 1, 0, 1, e.length_m, k_rad_per_m, e.height_m, et, ep);
        case element_slot: return slot_field(e.polarization, 0, 1, 0, 1, e.length_m, k_rad_per_m, et, ep);
        case element_rect_patch:
            return rect_patch_field(e.polarization, 0, 1, 0, 1, e.length_m, e.width_m, k_rad_per_m, et, ep);
        case element_circ_patch: return circ_patch_field(e.polarization, 0, 1, 0, 1, e.radius_m, k_rad_per_m, et, ep);
        // kind is a plain int, so values outside the enumeration can arrive here.
        default: return refuse("element_kind", "must be 1 to 5");
    }
}

engine_status element_field(const element_desc& e, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                            float k_rad_per_m, float& e_theta, float& e_phi) {
    // Set before the dispatch, so after any refusal the caller holds 1, 1, not its earlier values.
    // The isotropic case keeps them as its result: a power of 1 + 1 = 2.
    e_theta = 1;
    e_phi = 1;
    switch (e.kind) {
        case element_dipole:
            return dipfld(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, k_rad_per_m, e.height_m,
                          e_theta, e_phi);
        case element_slot:
            return slot_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, k_rad_per_m, e_theta,
                              e_phi);
        case element_rect_patch:
            return rect_patch_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, e.width_m,
                                    k_rad_per_m, e_theta, e_phi);
        case element_circ_patch:
            return circ_patch_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.radius_m, k_rad_per_m,
                                    e_theta, e_phi);
        case element_isotropic: return common_check(sin_theta, cos_theta, sin_phi, cos_phi, k_rad_per_m);
        default: return refuse("element_kind", "must be 1 to 5");
    }
}

}  // namespace miran::arrays
