// The arrays engine family fed raw float bit patterns (zeros of both signs,
// denormals, the largest floats, NaN, infinities and everything between) at
// every entry point: each must refuse, or return finite results.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "arrays/array_entries.h"
#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "arrays/element_fields.h"
#include "arrays/grating_lobe.h"
#include "arrays/synthesis.h"
#include "fuzz_util.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {
// The input as a stream of floats and small integers, read round and round.
struct stream {
    const uint8_t* data;
    size_t size;
    // Counts the bytes handed out and is never wound back; the wrap is taken at each read, so a
    // 3-byte input gives data[0] again on the fourth.
    size_t pos = 0;
    uint8_t byte() {
        // An empty input reads as zeros; the remainder by size below would otherwise divide by
        // zero.
        if (size == 0) return 0;
        const uint8_t b = data[pos % size];
        ++pos;
        return b;
    }
    // Joins four bytes with the first as the lowest, then copies the bits, so that NaN and
    // infinity can come out too: 00 00 80 3F gives 0x3F800000, which is 1.0.
    float f() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(byte()) << (8 * i);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // lo..hi, a little beyond the domains so that their edges are tried.
    int count(int lo, int hi) {
        const uint16_t r = uint16_t(byte() | (byte() << 8));
        // The span must stay at 65535 or less, or the 16-bit divisor wraps, to zero for 65536. For
        // count(-2, 120) it is 123, so r = 125 leaves 2 and gives 0.
        return lo + int(r % uint16_t(hi - lo + 1));
    }
};

bool finite(float v) { return std::isfinite(v); }

// A refusal names an input; an unsolvable configuration says why.
void require_status(const engine_status& st) {
    if (st.kind == outcome::refused) FUZZ_REQUIRE(!st.input.empty());
    if (st.kind == outcome::unsolvable) FUZZ_REQUIRE(!st.reason.empty());
}

// Weights are held from index 1, so n of them need n + 1 slots and slot 0 is not looked at.
// Accepting n = -2 would fail the size test, as size_t(n) + 1 is then a huge count.
void weights_ok(const weight_set& w, int n) {
    require_status(w.status);
    if (!w.status.ok()) return;
    FUZZ_REQUIRE(w.w.size() == size_t(n) + 1);
    for (int i = 1; i <= n; ++i)
        FUZZ_REQUIRE(finite(w.w[size_t(i)]));
}

void fields(stream& in) {
    const char letters[] = {'X', 'Y', 'Z', 'Q'};
    const char pol = letters[in.byte() % 4];
    const float st = in.f(), ct = in.f(), sp = in.f(), cp = in.f();
    const float a = in.f(), b = in.f(), k = in.f();
    // 3 marks an output that was not written. A refusal must leave both marks in place, and they
    // are put back after each call so that one element's fields cannot pass for the next one's.
    float et = 3, ep = 3;
    auto check = [&](const engine_status& s) {
        require_status(s);
        if (s.ok())
            FUZZ_REQUIRE(finite(et) && finite(ep));
        else
            FUZZ_REQUIRE(et == 3 && ep == 3);  // refused: left as they were
        et = ep = 3;
    };
    check(dipfld(pol, st, ct, sp, cp, a, k, b, et, ep));
    check(slot_field(pol, st, ct, sp, cp, a, k, et, ep));
    check(rect_patch_field(pol, st, ct, sp, cp, a, b, k, et, ep));
    check(circ_patch_field(pol, st, ct, sp, cp, a, k, et, ep));
    // Kinds run 0..6, one past each end of the 1..5 that small_array uses. Braces evaluate left to
    // right, so the kind byte is read before the two floats.
    const element_desc e{in.byte() % 7, pol, a, b, in.f(), in.f()};
    require_status(element_check(e, k));
    const engine_status s = element_field(e, st, ct, sp, cp, k, et, ep);
    require_status(s);
    if (s.ok()) FUZZ_REQUIRE(finite(et) && finite(ep));
}

void syntheses(stream& in) {
    int n = in.count(-2, chebyshev_max_elements + 2);
    weights_ok(chebyshev_weights(n, in.f()), n);
    // Mostly small Taylor counts (the product is quadratic in n), now and then past the limit.
    n = in.count(-2, 120) == 0 ? taylor_max_elements + 1 : in.count(-2, 120);
    const float sidelobe = in.f();
    const int nbar = in.count(-2, max_nbar + 2);
    weights_ok(taylor_weights(n, sidelobe, nbar), n);
    n = in.count(-2, pedestal_max_elements + 2);
    const float spacing = in.f(), pedestal = in.f();
    weights_ok(pedestal_weights(n, spacing, pedestal), n);

    // 7 marks an unwritten output, as 3 does in fields. The linear conversions are given out1
    // alone; out2 then stays 7, which is finite, so one check serves both kinds.
    float out1 = 7, out2 = 7;
    const float a = in.f(), b = in.f(), k = in.f(), d1 = in.f(), d2 = in.f();
    auto check = [&](const engine_status& s) {
        require_status(s);
        FUZZ_REQUIRE(s.ok() ? finite(out1) && finite(out2) : out1 == 7 && out2 == 7);
        out1 = out2 = 7;
    };
    check(linear_phase_from_scan(a, k, d1, out1));
    check(linear_scan_from_phase(a, k, d1, out1));
    check(planar_phase_from_scan(a, b, k, d1, d2, out1, out2));
    check(planar_scan_from_phase(a, b, k, d1, d2, out1, out2));
}

// A small array from the stream, so that the pattern and the directivity stay quick.
array_setup small_array(stream& in) {
    array_setup a;
    a.planar = in.byte() % 2;
    a.nx = in.count(0, 4);
    a.ny = a.planar ? in.count(0, 3) : 1;
    a.k_rad_per_m = in.f();
    a.dx_m = in.f();
    a.dy_m = in.f();
    a.closed_form = in.byte() % 2;
    a.psi_x_rad = in.f();
    a.psi_y_rad = in.f();
    // One extra entry, since elements are numbered from 1: 4 by 3 gives 13. With nx = 0 there is
    // still one, so the pop_back below never meets an empty vector.
    const size_t n = size_t(std::max(a.nx, 0) * std::max(a.ny, 0)) + 1;
    for (size_t m = 0; m < n; ++m) {
        a.amplitude.push_back(in.f());
        a.phase_deg.push_back(in.f());
    }
    if (in.byte() % 4 == 0) a.amplitude.pop_back();  // one short
    const char letters[] = {'X', 'Y', 'Z', 'Q'};
    a.element = {1 + in.byte() % 5, letters[in.byte() % 4], in.f(), in.f(), in.f(), in.f()};
    a.beam_known = in.byte() % 2;
    a.beam_theta_deg = in.f();
    a.beam_phi_deg = in.f();
    return a;
}

void cut_ok(const pattern_cut& c, bool planar) {
    require_status(c.status);
    if (!c.status.ok()) {
        FUZZ_REQUIRE(c.points == 0);
        return;
    }
    FUZZ_REQUIRE(c.points >= 1 && c.points <= max_cut_points && finite(c.peak));
    for (int j = 1; j <= c.points; ++j) {
        FUZZ_REQUIRE(finite(c.angle_deg[size_t(j)]));
        // Just above a ratio of 1E-6 the level is -60.0004 dB: log10_approx's 0.4343.
        auto level_ok = [](float l) { return l >= -60.001f && l <= 0; };
        FUZZ_REQUIRE(level_ok(c.level_db[size_t(j)]));
        if (planar) FUZZ_REQUIRE(level_ok(c.level_phi_db[size_t(j)]));
    }
}

void directivity_ok(const directivity_result& d) {
    require_status(d.status);
    if (d.status.ok()) FUZZ_REQUIRE(finite(d.directivity_db) && finite(d.peak));
}

void arrays(stream& in) {
    const array_setup a = small_array(in);
    // The answer does not stop the run: a setup that fails the check still goes on to the cut and
    // the directivity, which have to refuse it themselves or give finite results.
    require_status(array_setup_check(a));
    const float cut = in.f(), inc = in.f();
    const pattern_cut c = compute_pattern_cut(a, cut, inc);
    cut_ok(c, a.planar);
    // With no cut to take a peak from, the stream supplies one, so the directivity can also meet
    // zero, negative and NaN peaks.
    const float peak = c.status.ok() ? c.peak : in.f();
    directivity_ok(compute_directivity(a, peak, {}, 1));
    if (in.byte() % 4 == 0) directivity_ok(compute_directivity_reference(a, peak));
}

void entries(stream& in, const std::string& text) {
    array_entries e = default_array_entries(in.byte() % 2);
    e.nx = in.byte() % 2 ? in.f() : float(in.count(-1, 40));
    e.ny = in.byte() % 2 ? in.f() : float(in.count(-1, 40));
    e.dx_cm = in.f();
    e.dy_cm = in.f();
    e.freq_ghz = in.byte() % 2 ? in.f() : 1;
    e.amp.kind = amplitude_kind(1 + in.byte() % 5);
    e.amp.sidelobe_db = in.f();
    e.amp.nbar = in.f();
    e.amp.pedestal_db = in.f();
    e.amp.file = "A.DAT";
    e.phase = phase_kind(1 + in.byte() % 4);
    e.psi_x_deg = in.f();
    e.psi_y_deg = in.f();
    e.theta_s_deg = in.f();
    e.phi_s_deg = in.f();
    e.phase_file = "P.DAT";
    e.elem = {1 + in.byte() % 5, std::string(1, "XYZQ"[in.byte() % 4]), in.f(), in.f(), in.f(), in.f()};
    e.cut_deg = in.byte() % 2 ? in.f() : 0;
    e.increment_deg = in.byte() % 2 ? in.f() : 5;
    require_status(array_entries_check(e));
    // The phase or scan worked out is finite; what it could not work out stays as typed.
    array_entries updated = e;
    update_scan_and_phase(updated);
    const float before[] = {e.psi_x_deg, e.psi_y_deg, e.theta_s_deg, e.phi_s_deg};
    const float after[] = {updated.psi_x_deg, updated.psi_y_deg, updated.theta_s_deg, updated.phi_s_deg};
    // Bits are compared, not values: an untouched NaN is unequal to itself and would otherwise
    // count as changed, then fail the finite test.
    for (int i = 0; i < 4; ++i)
        if (std::memcmp(&before[i], &after[i], sizeof(float)) != 0) FUZZ_REQUIRE(finite(after[i]));
    const std::optional<std::string> file = in.byte() % 3 ? std::optional<std::string>(text) : std::nullopt;
    const prepared_array p = prepare_array(e, file, file);
    require_status(p.status);
    if (!p.status.ok()) return;
    FUZZ_REQUIRE(array_setup_check(p.setup).ok());
    FUZZ_REQUIRE(p.amplitude.size() == size_t(p.ntot) + 1 && p.phase_deg.size() == size_t(p.ntot) + 1);
    for (int m = 1; m <= p.ntot; ++m)
        FUZZ_REQUIRE(finite(p.amplitude[size_t(m)]) && finite(p.phase_deg[size_t(m)]));
    // Whole counts reach 40 by 40, so the pattern is computed for 16 elements or fewer and the
    // directivity for 4 or fewer, which keeps a run short.
    if (p.ntot <= 16) {
        const pattern_cut c = compute_pattern_cut(p.setup, e.cut_deg, e.increment_deg);
        // Unlike in arrays, a refusal is a failure here: entries that were accepted must give a
        // cut, and the use of c.peak below depends on it.
        FUZZ_REQUIRE(c.status.ok());
        cut_ok(c, e.planar);
        if (p.ntot <= 4) {
            const directivity_result d = compute_directivity(p.setup, c.peak, {}, 1);
            directivity_ok(d);
        }
    }
}

void coefficients(stream& in, const std::string& text) {
    const int count = in.count(-2, max_planar_elements + 2);
    const coefficient_values c = read_coefficient_text(text, count);
    require_status(c.status);
    if (!c.status.ok()) return;
    // got may fall short of count, yet the vector keeps its full length; the loop below covers
    // slot 0 and the slots past got as well, so those must be finite too.
    FUZZ_REQUIRE(c.got >= 0 && c.got <= count && c.values.size() == size_t(count) + 1);
    for (float v : c.values)
        FUZZ_REQUIRE(finite(v));
}

void grating(stream& in) {
    const grating_lobe_inputs g{in.f(), in.f(), in.f(), in.f()};
    const lobe_centres r = grating_lobe_centres(g);
    require_status(r.status);
    // This holds one way only: inputs that pass the check may still be refused or found unsolvable
    // by grating_lobe_centres.
    if (!grating_lobe_check(g).ok()) FUZZ_REQUIRE(!r.status.ok());
    if (r.status.ok()) {
        FUZZ_REQUIRE(r.centres.size() == 24);
        for (const lobe_centre& c : r.centres)
            FUZZ_REQUIRE(finite(c.u) && finite(c.v));
    }
    require_status(surface_wave_circle_check(g.beta_k0));
    const slab_circle slab = slab_surface_wave_circle(in.f(), in.f(), in.f());
    require_status(slab.status);
    // A computed beta_k0 has to be one that the circle's own check accepts, so that the slab's
    // result can be used as its input.
    if (slab.status.ok()) FUZZ_REQUIRE(slab.modes >= 1 && surface_wave_circle_check(slab.beta_k0).ok());
    // A cursor the keys can reach: theta held within 0..90, phi 2 degrees a key from 0.
    const crosshair_state s = crosshair_after_key({in.f(), in.f()}, std::string("\0H", 2));
    // NaN and infinite angles fail these tests and are skipped. The length 2 given with the key
    // above is needed because the key begins with a NUL.
    if (finite(s.theta_deg) && std::fabs(s.phi_deg) < 1e30f) {
        float u = 0, v = 0;
        crosshair_uv(s, u, v);
        FUZZ_REQUIRE(finite(u) && finite(v));
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One cursor runs through the six calls below, so their order decides which bytes each one
    // sees; moving a call changes what saved inputs exercise. The same bytes also serve whole as
    // text.
    stream in{data, size};
    const std::string text(reinterpret_cast<const char*>(data), size);
    fields(in);
    syntheses(in);
    arrays(in);
    entries(in, text);
    coefficients(in, text);
    grating(in);
    return 0;
}
