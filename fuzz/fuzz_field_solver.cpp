// Arbitrary cross-sections into the field solver: the first byte picks a line's section builder
// or a free section of up to three conductors and two layers, the rest are raw float bit patterns.
// Each answer is computed with finite results, refused naming an input, or unsolvable.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine_fuzz.h"
#include "lines/board_lines.h"
#include "lines/field_solver.h"

using namespace miran::lines;

namespace {

using namespace miran::lines;

cross_section free_section(fuzz::number_reader& n) {
    cross_section s;
    const uint8_t flags = n.byte();
    if (flags & 1) s.ground_below = n.number();
    if (flags & 2) s.ground_above = n.number();
    if (flags & 4) {
        s.boxed = true;
        s.box_x0 = n.number(), s.box_y0 = n.number(), s.box_x1 = n.number(), s.box_y1 = n.number();
    }
    const int conductors = 1 + n.byte() % 3, layers = n.byte() % 3;
    for (int i = 0; i < conductors; ++i) {
        field_conductor c;
        c.kind = static_cast<field_conductor::shape>(n.byte() % 3);
        c.signal = n.byte() % 3;
        c.x0 = n.number(), c.y0 = n.number(), c.x1 = n.number(), c.y1 = n.number(), c.radius = n.number();
        c.input = "conductor";
        s.conductors.push_back(c);
    }
    for (int i = 0; i < layers; ++i)
        s.layers.push_back({n.number(), n.number(), n.number(), "layer"});
    return s;
}

cross_section section(fuzz::number_reader& n, uint8_t pick) {
    const double a = n.number(), b = n.number(), c = n.number(), d = n.number(), e = n.number();
    switch (pick % 8) {
        case 0: return microstrip_section(a, b, c, d);
        case 1: return stripline_section(a, b, c, d);
        case 2: return coaxial_section(a, b, c);
        case 3: return two_wire_section(a, b, c);
        case 4: return coplanar_section(a, b, c, d, e, pick & 8);
        case 5: return coupled_microstrip_section(a, b, c, d, e);
        case 6: return coupled_stripline_section(a, b, c, d, e);
        default: return free_section(n);
    }
}

bool finite_mode(const field_mode& m) {
    return std::isfinite(m.c_per_m) && std::isfinite(m.c_air_per_m) && std::isfinite(m.z0_ohm) &&
           std::isfinite(m.eps_eff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::number_reader n{data, size};
    const uint8_t pick = n.byte();
    const cross_section s = section(n, pick);
    field_options o;
    o.tolerance = 0.01;  // coarse meshes keep a run short; the domain is the same
    o.max_levels = 3;
    const field_result r = solve_cross_section(s, o);
    fuzz::require_explained(r.status);
    if (r.status.ok()) {
        FUZZ_REQUIRE(finite_mode(r.line) && finite_mode(r.even) && finite_mode(r.odd));
        FUZZ_REQUIRE(std::isfinite(r.zdiff_ohm) && std::isfinite(r.zcommon_ohm) && std::isfinite(r.error_percent));
        FUZZ_REQUIRE(r.coupled ? r.odd.z0_ohm > 0 : r.line.z0_ohm > 0);
    }
    return 0;
}
