// The patch engines on arbitrary numbers: every entry point answers with a refusal
// that names its input, or with finite results.
//
// Input: little-endian floats: rectangular patch L, W, er, h, x0; circular patch a, er,
// h, r0; the probe-fed centre frequency; pattern L, W, a, f; aperture-coupled ea, da,
// L, W, ef, df, Ls, Ws, Wf, Lst and its centre frequency; a hand-made cavity fr, Q, R,
// h, er; the frequency of the impedance at one point. Missing bytes read as 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine_fuzz.h"
#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"

using namespace miran::numeric;
using namespace miran::microstrip;

namespace {

using fuzz::finite;
using fuzz::number_reader;
using fuzz::require_explained;

// A refused model passes once its refusal is explained, and its numbers are not looked at. An
// accepted one must have all ten of them finite, the Q and resistance parts included.
void require_model(const patch_cavity& p) {
    require_explained(p.status);
    if (!p.status.ok()) return;
    FUZZ_REQUIRE(finite({p.fr_hz, p.q, p.r_ohm, p.bandwidth_percent, p.q_radiation, p.q_conductor, p.q_dielectric,
                         p.r_radiation_ohm, p.r_conductor_ohm, p.r_dielectric_ohm}));
    // The resistance may be exactly zero, but frequency and Q may not. The caller later divides an
    // accepted fr_hz into a table centre, so a zero here would spoil that step too.
    FUZZ_REQUIRE(p.fr_hz > 0 && p.q > 0 && p.r_ohm >= 0);
}

// The separate check and the table must agree on acceptance, in both directions: a caller that
// trusts the check must not then meet a refusal. Rows are numbered from 1 to 7, so index 0 is not
// tested.
void require_probe_table(const patch_cavity& p, float centre_ghz) {
    const engine_status check = probe_table_check(p, centre_ghz);
    require_explained(check);
    const probe_table t = probe_impedance_table(p, centre_ghz);
    FUZZ_REQUIRE(t.status.ok() == check.ok());
    if (!t.status.ok()) return;
    for (int k = 1; k <= 7; ++k) {
        FUZZ_REQUIRE(finite({t.rows[k].freq_ghz, t.rows[k].re_ohm, t.rows[k].im_ohm}));
        FUZZ_REQUIRE(t.rows[k].freq_ghz > 0);
    }
}

void require_point(const patch_impedance& z) {
    require_explained(z.status);
    if (z.status.ok()) FUZZ_REQUIRE(finite({z.re_ohm, z.im_ohm}));
}

// Check, cuts and directivity get the same geometry and frequency, so their verdicts can be
// compared. The cuts must match the check exactly.
void require_patterns(const patch_geometry& g, float freq_ghz) {
    const engine_status check = patch_pattern_check(g, freq_ghz);
    require_explained(check);
    patch_pattern_store store;
    const engine_status cuts = patch_pattern_cuts(g, freq_ghz, store);
    require_explained(cuts);
    FUZZ_REQUIRE(cuts.ok() == check.ok());
    if (cuts.ok())
        for (int i = 1; i <= 181; ++i)
            FUZZ_REQUIRE(finite({store.angle_deg[i], store.e_plane_db[i], store.h_plane_db[i]}));
    const patch_directivity d = patch_directivity_db(g, freq_ghz);
    require_explained(d.status);
    if (d.status.ok()) FUZZ_REQUIRE(std::isfinite(d.db));
    // Looser than the rule for the cuts: once the check accepts the input, the directivity may
    // still fail to come out, but it may not call that input refused.
    FUZZ_REQUIRE(!check.ok() || d.status.kind != outcome::refused);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    number_reader in{data, size};
    float r[5], c[4];
    for (float& v : r)
        v = in.number();
    for (float& v : c)
        v = in.number();
    const float probe_centre_ghz = in.number();
    float pat[4];
    for (float& v : pat)
        v = in.number();
    aperture_patch_inputs ac;
    // The pointers stand in input order, so this list is the byte layout. Reordering it, or any
    // read around it, makes saved inputs decode to other values.
    for (float* v : {&ac.ea, &ac.da_m, &ac.length_m, &ac.width_m, &ac.ef, &ac.df_m, &ac.slot_length_m, &ac.slot_width_m,
                     &ac.feed_width_m, &ac.stub_length_m})
        *v = in.number();
    const float aperture_centre_ghz = in.number();
    // Only five fields come from the input. The status and the remaining fields keep their
    // defaults, and require_model is not applied, since raw numbers promise nothing.
    patch_cavity hand_made;
    for (float* v : {&hand_made.fr_hz, &hand_made.q, &hand_made.r_ohm, &hand_made.h_m, &hand_made.er})
        *v = in.number();
    const float point_ghz = in.number();

    const patch_cavity rect = rect_patch_cavity(r[0], r[1], r[2], r[3], r[4]);
    const patch_cavity circ = circ_patch_cavity(c[0], c[1], c[2], c[3]);
    require_model(rect);
    require_model(circ);
    // A const view gives all three pointers below the same type, which the braced list needs to
    // deduce its element type.
    const patch_cavity& hand = hand_made;
    for (const patch_cavity* p : {&rect, &circ, &hand}) {
        require_probe_table(*p, probe_centre_ghz);
        // From Hz to GHz: 2.4e9 becomes 2.4.
        if (p->status.ok()) require_probe_table(*p, p->fr_hz / 1E9f);  // the preset centre
        require_point(probe_impedance(*p, point_ghz));
    }

    // The shape decides which sizes count: the rectangle is given L and W with a zero radius, the
    // circle only the radius.
    require_patterns({patch_shape::rectangular, pat[0], pat[1], 0}, pat[3]);
    require_patterns({patch_shape::circular, 0, 0, pat[2]}, pat[3]);
    require_patterns({patch_shape::rectangular, r[0], r[1], 0}, probe_centre_ghz);

    require_explained(aperture_patch_check(ac));
    const aperture_patch_static s = aperture_patch_statics(ac);
    require_explained(s.status);
    if (s.status.ok()) {
        FUZZ_REQUIRE(finite({s.eef, s.z0f, s.wfe_m, s.eea, s.le_m, s.we_m, s.fr_hz, s.kr, s.lr_m, s.xb, s.grad, s.q,
                             s.step_hz, s.preset_centre_ghz, s.bandwidth_percent}));
        FUZZ_REQUIRE(s.q > 0 && s.step_hz > 0);
    }
    // The preset centre is tried even when the statics were refused; the table must then fail
    // whatever the centre is.
    for (float centre : {aperture_centre_ghz, s.preset_centre_ghz}) {
        const engine_status check = aperture_table_check(s, centre);
        require_explained(check);
        const aperture_table t = aperture_impedance_table(ac, s, centre);
        require_explained(t.status);
        // The table check is given the statics and the centre, yet its verdict is not enough
        // alone: the statics must have succeeded as well.
        FUZZ_REQUIRE(t.status.ok() == (check.ok() && s.status.ok()));
        if (!t.status.ok()) continue;
        for (int k = 1; k <= 5; ++k) {
            FUZZ_REQUIRE(std::isfinite(t.rows[k].freq_ghz) && t.rows[k].freq_ghz > 0);
            // A row outside the range still needs a positive, finite frequency, but its impedance
            // is not tested.
            if (t.rows[k].in_range) FUZZ_REQUIRE(finite({t.rows[k].re_ohm, t.rows[k].im_ohm}));
        }
        if (t.has_front_to_back) FUZZ_REQUIRE(std::isfinite(t.front_to_back_db));
    }
    require_point(aperture_impedance(ac, s, point_ghz));
    return 0;
}
