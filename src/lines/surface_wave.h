#pragma once
// Surface-wave modes of a grounded dielectric slab (TE and TM).
#include <functional>
#include <string>
#include <vector>

#include "numeric/status.h"

namespace miran::lines {

// Past this many modes a list is of no use to anyone.
constexpr int max_surface_wave_modes = 1000;

struct surface_wave_modes {
    int count = 0;                    // N, the number of modes above cut-off
    std::vector<float> beta_over_k0;  // indices 1..count (element 0 unused): r(1) is the
                                      // highest-order mode, r(count) is TM0
    std::vector<bool> is_te;          // indices 1..count: true for TE, false for TM
    numeric::engine_status status;    // computed: count >= 1 and every r(i) finite
};

// The solver's own short messages ("ITERATIONS EXCEEDED", "ERROR IN NEWRHAP"); the screen
// prints them at the text cursor, other callers may pass nothing.
using solver_message_fn = std::function<void(const std::string&)>;

// All modes of a slab of relative permittivity eps_r and thickness thickness_m, grounded on one
// side, at free-space wavenumber k0_rad_per_m (= freq_ghz * 2 pi / 0.3). The list is sized from
// the mode count, never truncated.
// Domain: eps_r >= 1, thickness positive, k0 positive, with k0 d and eps_r k0^2 inside single
// precision (k0 from about 1E-19 rad/m) and at most max_surface_wave_modes modes. The frequency
// is refused as freq_ghz, the thickness as thickness_cm.
surface_wave_modes newrhap(float eps_r, float thickness_m, float k0_rad_per_m, const solver_message_fn& message = {});

}  // namespace miran::lines
