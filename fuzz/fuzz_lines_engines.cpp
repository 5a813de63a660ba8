// Arbitrary numbers into every lines engine entry point: the first byte picks the entry point,
// the rest are raw float bit patterns (0, -0, denormals, the largest floats, NaN, infinities).
// Each answer is computed with finite results, refused naming an input, or unsolvable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz_util.h"
#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/surface_wave.h"

using namespace miran::numeric;
using namespace miran::lines;

namespace {

// Drives the line calculations from one cursor over the input and passes what comes back through
// require, which checks the status first and then that the results are finite. Where a microstrip
// or stripline attenuation takes a computed line, it is called twice: with that line, and with one
// whose fields come straight from the input. Reads past the end give 0 while the cursor moves on,
// so a short input still runs the whole of its chosen path.
struct numbers {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    float next() {
        float f = 0;
        // A tail shorter than four bytes is not used: with 6 bytes the first read takes 0..3 and
        // the second gives 0. memcpy also copes with data that is not aligned for a float.
        if (pos + sizeof f <= size) std::memcpy(&f, data + pos, sizeof f);
        pos += sizeof f;
        return f;
    }
    int next_int() {
        int32_t i = 0;
        if (pos + sizeof i <= size) std::memcpy(&i, data + pos, sizeof i);
        pos += sizeof i;
        return i;
    }
};

bool well_formed(const engine_status& s) {
    switch (s.kind) {
        case outcome::computed: return s.input.empty();
        case outcome::refused: return !s.input.empty() && !s.reason.empty();
        case outcome::unsolvable: return s.input.empty() && !s.reason.empty();
    }
    // The switch has no default, so a compiler can warn when outcome gains a value; a kind outside
    // the three lands here and fails.
    return false;
}

// A computed answer holds finite numbers only.
void require(const engine_status& s, std::initializer_list<double> results) {
    // An empty results list checks the status alone. Results that come with a refusal are not
    // looked at, so callers can pass them in without testing the status first.
    FUZZ_REQUIRE(well_formed(s));
    if (!s.ok()) return;
    for (double v : results)
        FUZZ_REQUIRE(std::isfinite(v));
}

void require_losses(const attenuation_db_per_m& a) {
    // The sum is tested too, because two finite losses can still add up to infinity.
    require(a.status, {a.conductor, a.dielectric, double(a.conductor + a.dielectric)});
}

loss_inputs losses(numbers& n) {
    loss_inputs l;
    l.freq_ghz = n.next();
    l.tan_delta = n.next();
    l.conductivity_s_per_m = n.next();
    return l;
}

void microstrip(numbers& n, bool design) {
    const float eps_r = n.next(), h = n.next(), third = n.next();
    const microstrip_line l = design ? microstrip_design(eps_r, h, third) : microstrip_analysis(eps_r, h, third);
    // A designed width is shown in centimetres.
    require(l.status, {l.u, l.width_m, design ? l.width_m * 100.0f : 0.0f, l.eps_eff, l.z0_ohm});
    // Called whatever l.status says, so the attenuation must also cope with a line that was
    // refused.
    require_losses(microstrip_attenuation(l, eps_r, losses(n)));
    // A line no engine computed.
    microstrip_line forged;
    forged.u = n.next();
    forged.width_m = n.next();
    forged.eps_eff = n.next();
    forged.z0_ohm = n.next();
    require_losses(microstrip_attenuation(forged, n.next(), losses(n)));
}

void strip(numbers& n, bool design) {
    const float eps_r = n.next(), b = n.next(), third = n.next(), fourth = n.next();
    const stripline s =
        design ? stripline_design(eps_r, b, third, fourth) : stripline_analysis(eps_r, b, third, fourth);
    // 4e36 is a finite float, but times 100 it passes the largest one, about 3.4e38, so a designed
    // width is tested in centimetres as well as metres.
    require(s.status,
            {s.width_m, design ? s.width_m * 100.0f : 0.0f, s.thickness_m, s.x, s.p, s.wb, s.z0_ohm, s.cutoff_ghz});
    require_losses(stripline_attenuation(s, eps_r, losses(n)));
    stripline forged;
    forged.spacing_m = n.next();
    forged.x = n.next();
    forged.p = n.next();
    forged.wb = n.next();
    forged.z0_ohm = n.next();
    require_losses(stripline_attenuation(forged, n.next(), losses(n)));
}

void tem(numbers& n, bool coaxial) {
    const float eps_r = n.next(), a = n.next(), b = n.next();
    const two_conductor_line l = coaxial ? coaxial_line(eps_r, a, b) : two_wire_line(eps_r, a, b);
    require(l.status, {l.z0_ohm, l.cutoff_ghz});
    const float z0 = n.next();  // the line's own, or any number
    for (float z : {l.z0_ohm, z0}) {
        const loss_inputs loss = losses(n);
        require_losses(coaxial ? coaxial_attenuation(eps_r, a, b, z, loss)
                               : two_wire_attenuation(eps_r, a, b, z, loss));
    }
}

void waveguide(numbers& n) {
    const float a = n.next(), b = n.next(), eps_r = n.next(), f = n.next();
    const waveguide_table t = waveguide_modes(a, b, eps_r, f);
    require(t.status, {});
    if (t.status.ok()) {
        FUZZ_REQUIRE(t.modes.size() == 5);
        for (const waveguide_mode& m : t.modes)
            require(t.status, {m.cutoff_ghz, m.beta_rad_per_m});
    }
    loss_inputs loss = losses(n);
    // The frequency that losses read is dropped for f, so the attenuation is asked at the
    // frequency of the mode table; its four bytes are still consumed.
    loss.freq_ghz = f;
    require_losses(waveguide_te10_attenuation(a, b, eps_r, loss));
    require(check_loss_frequency(n.next()), {});
    require(check_conductivity(n.next()), {});
}

void surface_waves(numbers& n) {
    const float eps_r = n.next(), d = n.next(), k0 = n.next();
    const surface_wave_modes m = newrhap(eps_r, d, k0);
    require(m.status, {});
    if (!m.status.ok()) return;
    FUZZ_REQUIRE(m.count >= 1 && m.count <= max_surface_wave_modes);
    // Modes are numbered from 1, hence count + 1 slots in both vectors.
    FUZZ_REQUIRE(m.beta_over_k0.size() == size_t(m.count) + 1 && m.is_te.size() == m.beta_over_k0.size());
    for (int i = 1; i <= m.count; ++i)
        require(m.status, {m.beta_over_k0[size_t(i)]});
}

void full_wave(numbers& n) {
    const float h = n.next(), w = n.next(), given = n.next(), f = n.next();
    float eps_r = given;
    // The check goes first, on the value as given, because the solver can raise eps_r.
    const engine_status check = check_microstrip_full_wave(h, w, eps_r, f);
    const full_wave_result r = microstrip_full_wave(h, w, eps_r, f);
    require(r.status, {r.eps_eff, r.z0_ohm});
    // The solver refuses exactly what its check refuses, and raises only what it solves.
    FUZZ_REQUIRE((r.status.kind == outcome::refused) == !check.ok());
    // memcmp rather than ==, as a NaN would differ from itself even when left alone.
    if (!check.ok()) FUZZ_REQUIRE(std::memcmp(&eps_r, &given, sizeof eps_r) == 0);
}

void full_wave_pieces(numbers& n) {
    const full_wave_problem p{n.next(), n.next(), n.next(), n.next()};
    // The outcome does not gate what follows: the pieces below also run on a problem the check
    // refuses, and each must answer for itself.
    require(check_full_wave_problem(p), {});
    const float beta = n.next(), beta_sq = n.next(), kx = n.next();
    const full_wave_value ge = green_eef(p, beta, beta_sq, kx);
    require(ge.status, {ge.value});
    const full_wave_value gz = green_z0(p, beta, beta_sq, kx);
    require(gz.status, {gz.value});
    const float a = n.next(), b = n.next();
    const full_wave_value si = spectral_integral(p, a, b, beta, beta_sq, n.next_int());
    require(si.status, {si.value});
    // counter starts at an arbitrary integer; it and evaluations are handed to eef_function and
    // then on to fastrt.
    int counter = n.next_int(), evaluations = 0;
    const full_wave_value f = eef_function(p, n.next(), counter, evaluations, {});
    require(f.status, {f.value});
    const float lower = n.next(), upper = n.next();
    const int steps = n.next_int();
    const fastrt_result root = fastrt(lower, upper, steps, n.next(), p, counter, evaluations, {}, {});
    require(root.status, {root.eps_eff});
    if (root.status.ok()) FUZZ_REQUIRE(root.eps_eff > 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Needed before data[0] is read and before size - 1, which would wrap round.
    if (size == 0) return 0;
    numbers n{data + 1, size - 1};
    // Remainder 10 falls to default; a further case would need a larger divisor to be reached.
    switch (data[0] % 11) {
        case 0: microstrip(n, false); break;
        case 1: microstrip(n, true); break;
        case 2: strip(n, false); break;
        case 3: strip(n, true); break;
        case 4: tem(n, true); break;
        case 5: tem(n, false); break;
        case 6: waveguide(n); break;
        case 7: surface_waves(n); break;
        case 8: full_wave(n); break;
        case 9: full_wave_pieces(n); break;
        default: require(check_microstrip_full_wave(n.next(), n.next(), n.next(), n.next()), {}); break;
    }
    return 0;
}
