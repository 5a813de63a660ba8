// The horn and reflector engines on arbitrary numbers: every entry point answers
// with a refusal that names its input, or with finite results.
//
// Input: a horn-type byte, a feed byte (its low bit picks the 10 dB beamwidth), then
// little-endian floats: rectangular horn f, b, a, L, d; conical horn f, a, L, d;
// reflector f, f/D, D, roughness, N; feed beamwidth. Missing bytes read as 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "aperture/conical_horn.h"
#include "aperture/horn_pattern.h"
#include "aperture/rectangular_horn.h"
#include "aperture/reflector.h"
#include "engine_fuzz.h"

using namespace miran::numeric;
using namespace miran::aperture;

namespace {

using fuzz::finite;
using fuzz::number_reader;
using fuzz::require_explained;

// A pattern that was computed is whole and finite; a refused one left the store alone.
void require_pattern(const engine_status& s, const horn_pattern_store& store, int count_before) {
    require_explained(s);
    if (!s.ok()) {
        FUZZ_REQUIRE(store.count == count_before);
        return;
    }
    FUZZ_REQUIRE(store.count == 2 * store.n + 1 && store.count >= 3 && store.count <= 3600);
    FUZZ_REQUIRE(store.angles_deg.size() == static_cast<size_t>(store.count) + 1);
    for (int i = 1; i <= store.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        FUZZ_REQUIRE(finite({store.angles_deg[k], store.e_plane_db[k], store.h_plane_db[k]}));
        // Just above the floor, 0.4343 ln(0.001) puts a level a hair below -60.
        FUZZ_REQUIRE(store.e_plane_db[k] > level_floor_db - 0.01f && store.h_plane_db[k] > level_floor_db - 0.01f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    number_reader in{data, size};
    const int kind = static_cast<int8_t>(in.byte());
    const bool ten_db = (in.byte() & 1) != 0;

    rectangular_horn_inputs rect;
    rect.freq_ghz = in.number();
    rect.b_e_plane_m = in.number();
    rect.a_h_plane_m = in.number();
    rect.length_m = in.number();
    rect.increment_deg = in.number();
    conical_horn_inputs cone;
    cone.freq_ghz = in.number();
    cone.radius_m = in.number();
    cone.length_m = in.number();
    cone.increment_deg = in.number();
    reflector_inputs dish;
    dish.freq_ghz = in.number();
    dish.f_over_d = in.number();
    dish.diameter_m = in.number();
    dish.roughness_m = in.number();
    const float typed_n = in.number();  // any whole N, beyond 2..8 too
    dish.exponent_n = std::fabs(typed_n) < 1000 ? static_cast<int>(typed_n) : 1000;
    const float beamwidth_deg = in.number();

    horn_pattern_store store;
    require_pattern(reset_pattern_store(store, rect.increment_deg), store, 0);

    // Every horn type, and the type byte itself (out of range included).
    for (int k : {kind, 1, 2, 3}) {
        require_explained(rectangular_horn_check(k, rect));
        const rectangular_horn_results r = rectangular_horn_characteristics(k, rect);
        require_explained(r.status);
        if (r.status.ok())
            FUZZ_REQUIRE(finite({r.phase_error_e_deg, r.phase_error_h_deg, r.optimum_e_cm, r.optimum_h_cm,
                                 r.directivity, r.directivity_db}) &&
                         r.directivity > 0);
        horn_pattern_store s;
        const engine_status p = rectangular_horn_patterns(k, rect, s);
        require_pattern(p, s, 0);
        FUZZ_REQUIRE(p.ok() == r.status.ok());
    }
    for (int k : {kind, 1, 2}) {
        require_explained(conical_horn_check(k, cone));
        const conical_horn_results r = conical_horn_characteristics(k, cone);
        require_explained(r.status);
        if (r.status.ok()) FUZZ_REQUIRE(finite({r.phase_error_deg, r.optimum_radius_cm, r.directivity_db}));
        horn_pattern_store s;
        const engine_status p = conical_horn_patterns(k, cone, s);
        require_pattern(p, s, 0);
        FUZZ_REQUIRE(p.ok() == r.status.ok());
    }

    require_explained(reflector_dish_check(dish));
    require_explained(feed_exponent_check(dish.exponent_n));
    const feed_exponent feed = feed_exponent_from_beamwidth(beamwidth_deg, ten_db);
    require_explained(feed.status);
    if (feed.status.ok()) FUZZ_REQUIRE(feed.n == 2 || feed.n == 4 || feed.n == 6 || feed.n == 8);
    for (int n : {dish.exponent_n, 2, 4, 6, 8}) {
        reflector_inputs d = dish;
        d.exponent_n = n;
        const reflector_results r = reflector_characteristics(d);
        require_explained(r.status);
        if (r.status.ok())
            FUZZ_REQUIRE(finite({r.half_angle_rad, r.spillover, r.taper, r.roughness, r.aperture, r.directivity,
                                 r.directivity_db, r.beamwidth_deg}) &&
                         r.directivity > 0 && r.beamwidth_deg <= 180);
    }
    return 0;
}
