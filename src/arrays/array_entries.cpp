/*
 * Turns a linear or planar array analysis, as typed in cm, GHz and degrees, into an array_setup in
 * metres and radians with its excitations. array_entries_check chains the field checks and hands
 * back the first refusal. prepare_array runs that check on its own copy of the entries, then makes
 * phase shifts and scan angle agree, obtains amplitudes and phases from the synthesis or the data
 * files' texts, and finishes with array_setup_check. Failures travel as an engine_status naming
 * the refused entry, and the work stops at the first one. Excitation vectors count elements from
 * 1, so they hold one more slot than there are elements.
 */
#include "arrays/array_entries.h"

#include <cmath>

#include "arrays/arrays_catalog.h"
#include "numeric/constants.h"

namespace miran::arrays {

using numeric::computed;
using numeric::engine_status;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {
// NaN fails the first comparison and infinity the second, so a true result also means the value
// converts to int without loss.
bool whole_in(float n, float lo, float hi) { return n >= lo && n <= hi && n == std::floor(n); }

bool positive_finite(float v) { return v > 0 && std::isfinite(v); }

// A NaN angle compares false and is refused, so no separate finiteness test is needed.
bool angle_ok(float v) { return std::fabs(v) <= max_angle_deg; }

std::string limit_text(int limit) { return "must be a whole number from 1 to " + std::to_string(limit); }

// Past a million radians a spacing overflows the phase shifts (inf, then NaN on the panel).
bool spacing_ok(float k_rad_per_m, float d_cm) {
    // The product is formed in double because two large floats could overflow before the
    // comparison. At 1 GHz, k is about 20.94 rad/m, so 15 cm gives about 3.14 radians.
    return positive_finite(d_cm) && double(k_rad_per_m) * d_cm / 100 <= max_electrical_size_rad;
}

// Only the setup's copy is rescaled, and only when its peak lies outside the accepted range. An
// all-zero excitation is left alone, having no peak to scale by. NaN never becomes the largest
// here, since std::max keeps its first argument; array_setup_check refuses it afterwards.
void scale_amplitudes_into_domain(array_setup& a) {
    float largest = 0;
    for (size_t m = 1; m < a.amplitude.size(); ++m)
        largest = std::max(largest, std::fabs(a.amplitude[m]));
    if (largest == 0 || (largest >= min_peak_amplitude && largest <= max_peak_amplitude)) return;
    // A power of two: every product scales exactly, so the normalised pattern is unchanged.
    int exponent = 0;
    // frexp gives the exponent that brings the peak into 0.5 up to 1. A peak of 3000 gives 12, and
    // 3000 / 4096 is about 0.73.
    std::frexp(largest, &exponent);
    for (size_t m = 1; m < a.amplitude.size(); ++m)
        a.amplitude[m] = std::ldexp(a.amplitude[m], -exponent);
}
}  // namespace

array_entries default_array_entries(bool planar) { return array_catalog_defaults(planar); }

// The 0.3 is the speed of light in metres times GHz, so 1 GHz gives about 20.94 rad/m. A huge
// frequency can leave float range in the final narrowing, which size_check tests for.
float wavenumber_rad_per_m(float freq_ghz) { return float(freq_ghz * konst::two_pi_k / 0.3); }

// Counts come first, then frequency, then spacings, because the spacing limit needs a usable
// wavenumber. A linear array's ny and dy_cm are not looked at.
engine_status size_check(const array_entries& e) {
    if (e.planar) {
        const float limit = float(max_planar_elements);
        if (!whole_in(e.nx, 1, limit)) return refuse("elements_x", limit_text(max_planar_elements));
        if (!whole_in(e.ny, 1, limit)) return refuse("elements_y", limit_text(max_planar_elements));
        // Both factors are already known to be whole and within the limit, so the float product is
        // exact. 32 x 32 makes 1024 and passes; 33 x 32 makes 1056 and is refused.
        if (e.nx * e.ny > limit) return refuse("elements_y", "makes more than 1024 elements");
    } else if (!whole_in(e.nx, 1, float(max_linear_elements))) {
        return refuse("elements", limit_text(max_linear_elements));
    }
    if (!positive_finite(e.freq_ghz)) return refuse("freq_ghz", "must be positive and finite");
    const float k = wavenumber_rad_per_m(e.freq_ghz);
    if (!std::isfinite(k)) return refuse("freq_ghz", "is beyond single precision");
    if (!spacing_ok(k, e.dx_cm))
        return refuse(e.planar ? "spacing_x_cm" : "spacing_cm",
                      "must be positive, at most a million radians at this frequency");
    if (e.planar && !spacing_ok(k, e.dy_cm))
        return refuse("spacing_y_cm", "must be positive, at most a million radians at this frequency");
    return computed();
}

// Only the parameters of the chosen kind are examined, so a stale value left in another kind's
// field does not block the analysis. The range tests are written as negated conditions so that NaN
// is refused too. A kind outside the enumeration falls through to the last refusal.
engine_status amplitude_check(const amplitude_entries& a) {
    switch (a.kind) {
        case amplitude_kind::uniform: return computed();
        case amplitude_kind::chebyshev:
        case amplitude_kind::taylor:
            if (!(a.sidelobe_db > 0 && a.sidelobe_db <= max_sidelobe_db))
                return refuse("sidelobe_db", "must lie in 0..380");
            if (a.kind == amplitude_kind::taylor && !whole_in(a.nbar, 1, float(max_nbar)))
                return refuse("nbar", "must be a whole number from 1 to 1000000");
            return computed();
        case amplitude_kind::pedestal:
            if (!(a.pedestal_db <= 0 && std::isfinite(a.pedestal_db)))
                return refuse("pedestal_db", "must be zero or negative");
            return computed();
        case amplitude_kind::file: return a.file.empty() ? refuse("amplitude_file", "must be named") : computed();
    }
    return refuse("amplitude", "must be 1 to 5");
}

// All four angles are tested for the first three kinds, linear arrays included, whichever of them
// the kind starts from. With phases from a file, only the file name matters.
engine_status phase_check(const array_entries& e) {
    switch (e.phase) {
        case phase_kind::broadside:
        case phase_kind::scan_angle:
        case phase_kind::phase_shift:
            for (const auto& [value, name] : {std::pair{e.theta_s_deg, "scan_theta_deg"},
                                              {e.phi_s_deg, "scan_phi_deg"},
                                              {e.psi_x_deg, "phase_shift_x_deg"},
                                              {e.psi_y_deg, "phase_shift_y_deg"}})
                if (!angle_ok(value)) return refuse(name, "must lie within 99999.99 degrees");
            return computed();
        case phase_kind::file: return e.phase_file.empty() ? refuse("phase_file", "must be named") : computed();
    }
    return refuse("phase", "must be 1 to 4");
}

// An empty polarization means X. A longer text such as "XY" becomes '?' instead of being cut down
// to its first letter.
element_desc element_in_metres(const element_entries& el) {
    element_desc d;
    d.kind = el.kind;
    d.polarization = el.polarization.empty() ? 'X' : el.polarization[0];
    if (el.polarization.size() > 1) d.polarization = '?';  // not a letter the kinds take
    d.length_m = el.length_cm / 100;
    d.width_m = el.width_cm / 100;
    d.height_m = el.height_cm / 100;
    d.radius_m = el.radius_cm / 100;
    return d;
}

// Expects a frequency that size_check has accepted, since the wavenumber goes straight to
// element_check. A refused input that is not in the table keeps its name.
engine_status element_entries_check(const element_entries& el, float freq_ghz) {
    engine_status st = element_check(element_in_metres(el), wavenumber_rad_per_m(freq_ghz));
    // The element fields name their own dimensions; an array asks them as the element's.
    static const std::pair<const char*, const char*> names[] = {{"length_cm", "element_length_cm"},
                                                                {"width_cm", "element_width_cm"},
                                                                {"height_cm", "ground_cm"},
                                                                {"radius_cm", "element_radius_cm"},
                                                                {"element_kind", "element"}};
    for (const auto& [field, entry] : names)
        if (st.input == field) st.input = entry;
    return st;
}

// The linear case compares exactly, so 89.99 is refused.
engine_status cut_check(bool planar, float cut_deg) {
    if (planar) return angle_ok(cut_deg) ? computed() : refuse("cut_deg", "must lie within 99999.99 degrees");
    return cut_deg == 0 || cut_deg == 90 ? computed() : refuse("cut_deg", "must be 0 or 90");
}

// The order matters beyond which refusal is seen first: size_check must pass before the element is
// checked with the wavenumber of the same frequency.
engine_status array_entries_check(const array_entries& e) {
    if (engine_status st = size_check(e); !st.ok()) return st;
    if (engine_status st = amplitude_check(e.amp); !st.ok()) return st;
    if (engine_status st = phase_check(e); !st.ok()) return st;
    if (engine_status st = element_entries_check(e.elem, e.freq_ghz); !st.ok()) return st;
    if (engine_status st = cut_check(e.planar, e.cut_deg); !st.ok()) return st;
    return cut_increment_check(e.increment_deg);
}

// Works in place: the phase kind decides which pair is the source and which is overwritten. Phases
// from a file leave both pairs as they are. A linear array touches only theta_s_deg and psi_x_deg.
void update_scan_and_phase(array_entries& e) {
    // Sizes left unusable by an Esc would turn the phase and scan into NaN.
    if (!size_check(e).ok()) return;
    const float k = wavenumber_rad_per_m(e.freq_ghz);
    const float dx = e.dx_cm / 100;
    const float dy = e.dy_cm / 100;
    const bool from_scan = e.phase == phase_kind::broadside || e.phase == phase_kind::scan_angle;
    if (e.planar) {
        if (from_scan)
            planar_phase_from_scan(e.theta_s_deg, e.phi_s_deg, k, dx, dy, e.psi_x_deg, e.psi_y_deg);
        else if (e.phase == phase_kind::phase_shift)
            planar_scan_from_phase(e.psi_x_deg, e.psi_y_deg, k, dx, dy, e.theta_s_deg, e.phi_s_deg);
    } else {
        if (from_scan)
            linear_phase_from_scan(e.theta_s_deg, k, dx, e.psi_x_deg);
        else if (e.phase == phase_kind::phase_shift)
            linear_scan_from_phase(e.psi_x_deg, k, dx, e.theta_s_deg);
    }
}

// The default branch serves uniform weights, and gives the file kind ones as well; prepare_array
// handles files before calling this. Element m has its weight at index m, hence n + 1 values.
weight_set synthesised_weights(const amplitude_entries& a, int n, float spacing_m) {
    switch (a.kind) {
        case amplitude_kind::chebyshev: return chebyshev_weights(n, a.sidelobe_db);
        case amplitude_kind::taylor:
            // n-bar as typed, a count once it is whole (0, refused, when not).
            return taylor_weights(n, a.sidelobe_db, whole_in(a.nbar, 1, float(max_nbar)) ? int(a.nbar) : 0);
        case amplitude_kind::pedestal: return pedestal_weights(n, spacing_m, a.pedestal_db);
        default:
            // Tested before the size is formed, because a negative count converted to size_t would
            // ask for an enormous vector.
            if (n < 1) return {refuse("elements", "must be at least 1"), {}};
            return {computed(), std::vector<float>(size_t(n) + 1, 1.0f)};
    }
}

namespace {
// The synthesis's refusal under the axis' own names.
engine_status on_axis(engine_status st, bool planar, char axis) {
    // The synthesis knows a single axis, so for a planar array its "elements" becomes "elements_x"
    // or "elements_y". A linear array keeps the plain names, which are already those of its
    // entries.
    if (!planar || st.ok()) return st;
    if (st.input == "elements") st.input = std::string("elements_") + axis;
    if (st.input == "spacing_cm") st.input = std::string("spacing_") + axis + "_cm";
    return st;
}

// Data-file numbers for every element, or the refusal of a short file.
engine_status take_file(const std::optional<std::string>& text, int ntot, const char* name, std::vector<float>& values,
                        prepared_array& out) {
    // A file that could not be read is passed on as empty text, so it meets the same status and
    // count tests as one that was read.
    coefficient_values c = read_coefficient_text(text ? *text : std::string(), ntot);
    if (!c.status.ok()) return c.status;
    // The counts are stored only for a short file. The values vector is assigned only on success,
    // so a refusal leaves it as it was.
    if (c.got < ntot) {
        out.got = c.got;
        out.needed = ntot;
        return refuse(name, "holds " + std::to_string(c.got) + " of " + std::to_string(ntot) + " numbers");
    }
    values = std::move(c.values);
    return computed();
}
}  // namespace

// On a refusal the result still carries the entries and whatever was prepared up to that point, so
// callers must test status before using the setup.
prepared_array prepare_array(const array_entries& entries, const std::optional<std::string>& amplitude_text,
                             const std::optional<std::string>& phase_text) {
    prepared_array out;
    out.entries = entries;
    array_entries& e = out.entries;
    out.status = array_entries_check(e);
    if (!out.status.ok()) return out;
    // Must precede filling the setup, which copies the phase shifts and scan angle from these
    // entries.
    update_scan_and_phase(e);
    array_setup& a = out.setup;
    a.planar = e.planar;
    // The conversions to int are exact because size_check has accepted the counts as whole. A
    // linear array gets ny = 1 whatever the entry holds.
    a.nx = int(e.nx);
    a.ny = e.planar ? int(e.ny) : 1;
    a.k_rad_per_m = wavenumber_rad_per_m(e.freq_ghz);
    a.dx_m = e.dx_cm / 100;
    a.dy_m = e.dy_cm / 100;
    a.element = element_in_metres(e.elem);
    out.ntot = a.nx * a.ny;
    if (e.amp.kind == amplitude_kind::file) {
        out.status = take_file(amplitude_text, out.ntot, "amplitude_file", out.amplitude, out);
    } else {
        const weight_set wx = synthesised_weights(e.amp, a.nx, a.dx_m);
        const weight_set wy = synthesised_weights(e.amp, a.ny, a.dy_m);
        out.status = on_axis(wx.status, e.planar, 'x');
        if (out.status.ok()) out.status = on_axis(wy.status, e.planar, 'y');
        if (out.status.ok()) out.amplitude = array_amplitudes(e.planar, a.nx, a.ny, wx.w, wy.w);
    }
    if (!out.status.ok()) return out;
    if (e.phase == phase_kind::file) {
        out.status = take_file(phase_text, out.ntot, "phase_file", out.phase_deg, out);
        if (!out.status.ok()) return out;
    } else {
        out.phase_deg = progressive_phases_deg(e.planar, a.nx, a.ny, e.psi_x_deg, e.psi_y_deg);
    }
    // Copied before scaling, so out.amplitude keeps the numbers as synthesised or read while the
    // setup's own copy may be rescaled.
    a.amplitude = out.amplitude;
    a.phase_deg = out.phase_deg;
    scale_amplitudes_into_domain(a);
    const float deg = konst::deg_to_rad_f;
    // Equal amplitudes with a constant phase step along each axis sum to a closed expression, so
    // array_power can skip the loop over elements. Phases from a file need not have a constant
    // step.
    a.closed_form = e.amp.kind == amplitude_kind::uniform && e.phase != phase_kind::file;
    a.psi_x_rad = e.psi_x_deg * deg;
    a.psi_y_rad = e.planar ? e.psi_y_deg * deg : 0.0f;
    // Phases read from a file come with no scan angle, so the beam direction is then marked
    // unknown and array_setup_check passes over it.
    a.beam_known = e.phase != phase_kind::file;
    a.beam_theta_deg = e.theta_s_deg;
    a.beam_phi_deg = e.planar ? e.phi_s_deg : 0.0f;
    // Covers what the entry checks could not see, such as a non-finite amplitude that came from a
    // data file.
    out.status = array_setup_check(a);
    return out;
}

}  // namespace miran::arrays
