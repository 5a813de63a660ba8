// Every entry point of the wire engines on arbitrary numbers: each result is
// either computed and finite, refused naming an input, or unsolvable; never a
// crash, a sanitizer report, a hang or a NaN or infinity handed back as a result.
//
// Input: one byte picks the entry point; then each number is a tag byte and,
// for most tags, four bytes of a float bit pattern. Tags that are multiples of
// four pick a special value instead (zeros, denormals, the largest floats,
// infinities, NaN), so that every edge is reached from any seed.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "wire/infinite_array.h"
#include "wire/lpda.h"
#include "wire/lpda_moment.h"
#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"
#include "wire/wire_status.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// Reading never fails: past the end it yields zeros, so even an empty input runs an entry point to
// its finish. The position only moves forward, which makes the order of the calls the input
// format.
struct number_reader {
    const uint8_t* p;
    size_t left;

    uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *p++;
    }
    // With fewer than four bytes left this returns 0 and consumes nothing, so a later byte() can
    // still pick up the remainder.
    float raw() {
        float v = 0;
        if (left >= 4) {
            std::memcpy(&v, p, 4);
            p += 4;
            left -= 4;
        }
        return v;
    }
    float value() {
        static const float special[] = {0.0f,
                                        -0.0f,
                                        std::numeric_limits<float>::denorm_min(),
                                        -std::numeric_limits<float>::denorm_min(),
                                        FLT_MIN,
                                        1e-39f,
                                        FLT_MAX,
                                        -FLT_MAX,
                                        HUGE_VALF,
                                        -HUGE_VALF,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        -std::numeric_limits<float>::quiet_NaN(),
                                        1.0f,
                                        -1.0f,
                                        1e38f,
                                        1e-38f};
        const uint8_t tag = byte();
        // A quarter of the tag values land here, four for each of the sixteen entries. Tag 24
        // gives index 6, FLT_MAX. An exhausted input gives tag 0, hence plain zero.
        if (tag % 4 == 0) return special[(tag / 4) % (sizeof special / sizeof special[0])];
        return raw();
    }
    // Counts: mostly small whole numbers around the limits, sometimes any float.
    float count() {
        const uint8_t tag = byte();
        // Tags below 192 give whole numbers from -2 to 45: tag 50 leaves 2 and becomes 0. Higher
        // tags are spent, and value() then reads a tag of its own.
        if (tag < 192) return static_cast<float>(tag % 48) - 2;
        return value();
    }
    // Braces evaluate from left to right, so the real part is read first on every compiler.
    complex_f complex() { return {value(), value()}; }
    complex_d complex_double() { return {value(), value()}; }
};

// Results of the analyses: finite, and within what the screens and files can
// show (single precision).
bool finite(double v) { return std::fabs(v) <= FLT_MAX; }
// Both parts must pass. The scalar test is a comparison with FLT_MAX, which NaN fails just as
// infinity does, and so does a double too large for single precision.
bool finite(complex_d z) { return finite(z.re) && finite(z.im); }
bool finite(complex_f z) { return finite(z.re) && finite(z.im); }
// The kernel's own steps work in double: finite is all they promise.
bool finite_double(double v) { return std::isfinite(v); }
bool finite_double(complex_d z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// What every status must satisfy, whatever the result.
void check_status(const engine_status& s) {
    // The two rules add up: a refusal needs an input name and a reason, while any other outcome
    // that is not computed needs only the reason.
    if (s.kind == outcome::refused) FUZZ_REQUIRE(!s.input.empty());
    if (s.kind != outcome::computed) FUZZ_REQUIRE(!s.reason.empty());
}

// The callers run this before they look at the status, so text left behind by a failed solution is
// held to the same rule.
void check_lines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        FUZZ_REQUIRE(l.find("NaN") == std::string::npos);
        FUZZ_REQUIRE(l.find("Inf") == std::string::npos);
    }
}

// An even byte means no loads and reads nothing more. Otherwise entries 1 to n are filled and slot
// 0 stays unread: n = 3 gives four entries.
std::vector<complex_f> loads(number_reader& r, int n) {
    if (r.byte() % 2 == 0) return {};
    // A count outside 1 to 40 gets a single entry. This keeps a wild count from asking for a huge
    // or negative size, and hands the engine a list that does not match its count.
    std::vector<complex_f> out(static_cast<size_t>(n > 0 && n <= 40 ? n + 1 : 1));
    for (size_t i = 1; i < out.size(); ++i)
        out[i] = r.complex();
    return out;
}

// The range test guards the cast, and NaN or infinity fails it. 2.5, 41 and NaN all become 1,
// while -1 and 0 pass through so that the engines meet bad counts.
int whole(float v) { return v >= -1 && v <= 40 && v == std::floor(v) ? static_cast<int>(v) : 1; }

// Cases 0 to 5. Results are tested only when the status is ok; after a failure just the
// explanation is required.
void kernel(number_reader& r, int which) {
    switch (which) {
        case 0: {
            const si_ci_result v = sine_cosine_integrals(r.value());
            check_status(v.status);
            if (v.status.ok()) FUZZ_REQUIRE(finite_double(v.si) && finite_double(v.ci));
            break;
        }
        case 1: {
            // Numbers are read into locals first, because the order in which call arguments are
            // evaluated is unspecified and would change what an input means.
            const float k = r.value(), d = r.value(), t = r.value();
            const pattern_factor f = pws_mode_pattern(k, d, t);
            check_status(f.status);
            if (f.status.ok()) FUZZ_REQUIRE(finite_double(f.value));
            break;
        }
        case 2: {
            const float d = r.value(), s = r.value(), a = r.value(), k = r.value(), c = r.value(), sn = r.value();
            const mutual_impedance z = closed_form_mutual_impedance(d, s, a, k, c, sn);
            check_status(z.status);
            if (z.status.ok()) FUZZ_REQUIRE(finite_double(z.z));
            break;
        }
        case 3: {
            float v[10];
            for (float& x : v)
                x = r.value();
            const mutual_impedance z =
                integrated_mutual_impedance(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
            check_status(z.status);
            if (z.status.ok()) FUZZ_REQUIRE(finite_double(z.z));
            break;
        }
        case 4: {
            const int n = r.byte() % 9;  // 0 is refused
            // Even for n = 0 there is storage for one unknown, so the solver gets real buffers
            // along with the bad order.
            std::vector<complex_d> z(static_cast<size_t>(packed_size(n > 0 ? n : 1)));
            std::vector<complex_d> v(static_cast<size_t>(n + 1));
            for (size_t i = 1; i < z.size(); ++i)
                z[i] = r.complex_double();
            for (size_t i = 1; i < v.size(); ++i)
                v[i] = r.complex_double();
            // v goes in filled from the input and its entries 1 to n are tested afterwards as the
            // result, so the starting values are gone by then.
            const engine_status s = solve_complex_symmetric(z, v, n);
            check_status(s);
            if (s.ok())
                for (int i = 1; i <= n; ++i)
                    FUZZ_REQUIRE(finite_double(v[static_cast<size_t>(i)]));
            break;
        }
        case 5: {
            const float length = r.value(), radius = r.value(), k = r.value();
            // The two counts are independent, so the generator may lie at zero, below it or beyond
            // the last mode.
            const int n = whole(r.count()), gen = whole(r.count());
            std::vector<complex_d> l;
            // Slot 0 is copied along with the rest, which keeps load i at index i after widening
            // to double.
            for (const complex_f& x : loads(r, n))
                l.push_back({x.re, x.im});
            const straight_dipole_result d = solve_straight_dipole(length, radius, n, gen, k, l);
            check_status(d.status);
            check_lines(d.matrix_lines);
            // These are final results, so they must fit single precision, unlike the kernel values
            // in the cases above.
            if (d.status.ok())
                FUZZ_REQUIRE(finite(d.input_impedance_ohm) && finite(d.gain_db) && finite(d.efficiency_percent));
            break;
        }
    }
}

// Now and then a ground under the wires and a metal for them, read after the rest.
wire_environment environment(number_reader& r) {
    wire_environment env;
    // Bit 0 asks for a ground and reads its height, bit 1 reads a conductivity. Thus 3 reads both,
    // 2 only the conductivity, and 0 leaves the defaults and reads no number.
    const int b = r.byte();
    if (b % 2 == 1) {
        env.ground = true;
        env.height_cm = r.value();
    }
    if (b % 4 >= 2) env.conductivity_s_per_m = r.value();
    return env;
}

// Without a ground nothing is demanded of the elevation cut, so it may be left empty.
void check_elevation(const elevation_result& e, bool ground) {
    if (!ground) return;
    FUZZ_REQUIRE(finite(e.takeoff_deg) && e.takeoff_deg >= 0 && e.takeoff_deg <= 90 && finite(e.peak_gain_dbi));
    // The size is fixed before the loop, as an empty list would otherwise pass without a single
    // test.
    FUZZ_REQUIRE(e.gain_dbi.size() == static_cast<size_t>(elevation_points));
    for (size_t i = 0; i < e.gain_dbi.size(); ++i)
        FUZZ_REQUIRE(finite(e.gain_dbi[i]) && e.level_db[i] <= 1e-9 && e.level_db[i] >= -60);
}

void solutions(number_reader& r, int which) {
    switch (which) {
        case 6: {
            dipole_input in;
            in.freq_ghz = r.value();
            in.length_cm = r.value();
            in.radius_cm = r.value();
            in.modes = whole_count(r.count());
            in.generator_mode = whole_count(r.count());
            // The modes must be set before this call, because they decide how many loads are read.
            in.loads_ohm = loads(r, in.modes);
            in.env = environment(r);
            const dipole_result d = solve_dipole(in);
            check_status(d.status);
            check_lines(d.matrix_lines);
            if (d.status.ok()) FUZZ_REQUIRE(finite(d.input_ohm) && finite(d.gain_db) && finite(d.efficiency_percent));
            if (d.status.ok()) check_elevation(d.elevation, in.env.ground);
            break;
        }
        case 7: {
            dipole_rcs_input in;
            in.freq_ghz = r.value();
            in.length_cm = r.value();
            in.radius_cm = r.value();
            in.modes = whole_count(r.count());
            in.incidence_deg = r.value();
            in.scattering_deg = r.value();
            in.loads_ohm = loads(r, in.modes);
            const dipole_rcs_result d = solve_dipole_rcs(in);
            check_status(d.status);
            check_lines(d.matrix_lines);
            if (d.status.ok()) FUZZ_REQUIRE(finite(d.rcs_dbsm) && finite(d.rcs_db_per_wvl));
            break;
        }
        case 8: {
            folded_dipole_input in;
            in.freq_ghz = r.value();
            in.length_cm = r.value();
            in.radius1_cm = r.value();
            in.radius2_cm = r.value();
            in.separation_cm = r.value();
            in.modes = whole_count(r.count());
            const folded_dipole_result d = solve_folded_dipole(in);
            check_status(d.status);
            check_lines(d.matrix_lines);
            if (d.status.ok())
                FUZZ_REQUIRE(finite(d.equivalent_radius_cm) && finite(d.isolated_ohm) && finite(d.line_impedance_ohm) &&
                             finite(d.stub_reactance_ohm) && finite(d.folded_ohm));
            break;
        }
        case 9: {
            yagi_input in;
            in.freq_ghz = r.value();
            in.directors = whole_count(r.count());
            in.radius_cm = r.value();
            in.modes = whole_count(r.count());
            // The lists may be short: the engine must notice, not read past them.
            const size_t elements = r.byte() % (max_yagi_elements + 2);
            in.lengths_cm.assign(elements + 1, 0);
            in.spacings_cm.assign(elements + 1, 0);
            for (size_t e = 1; e <= elements; ++e) {
                in.lengths_cm[e] = r.value();
                in.spacings_cm[e] = r.value();
            }
            in.env = environment(r);
            // The callback tests its argument while the solver is still running: every value
            // reported must lie from 0 to 10, even if the solution fails later.
            const yagi_result y = solve_yagi_array(in, [](int t) { FUZZ_REQUIRE(t >= 0 && t <= 10); });
            check_status(y.status);
            check_lines(y.matrix_lines);
            if (y.status.ok())
                FUZZ_REQUIRE(finite(y.input_ohm) && finite(y.forward_gain_db) && finite(y.front_to_back_db) &&
                             finite(y.efficiency_percent));
            if (y.status.ok()) check_elevation(y.elevation, in.env.ground);
            break;
        }
        case 10: {
            finite_array_input in;
            in.freq_ghz = r.value();
            in.dipoles = whole_count(r.count());
            in.length_cm = r.value();
            in.radius_cm = r.value();
            in.modes = whole_count(r.count());
            in.generator_ohm = r.value();
            // As with the Yagi lists, the table length is independent of in.dipoles and can exceed
            // the limit by one.
            const size_t dipoles = r.byte() % (max_array_dipoles + 2);
            in.table.resize(dipoles + 1);
            for (size_t i = 1; i <= dipoles; ++i) {
                in.table[i].x_cm = r.value();
                in.table[i].y_cm = r.value();
                in.table[i].feed_v = r.complex();
            }
            in.env = environment(r);
            const finite_array_solution s = solve_finite_array(in, nullptr);
            check_status(s.status);
            check_lines(s.matrix_lines);
            if (s.status.ok())
                for (size_t i = 1; i < s.input_ohm.size(); ++i)
                    FUZZ_REQUIRE(finite(s.input_ohm[i]));
            if (s.status.ok() && in.env.ground) {
                // The elevation is a separate step with its own status, so it may fail after a
                // good solution, provided it says why.
                const elevation_result e = finite_array_elevation(s);
                check_status(e.status);
                if (e.status.ok()) check_elevation(e, true);
            }
            // Patterns are asked for even when the solution failed, and must then report a failure
            // rather than work from unsolved currents.
            const array_patterns p = finite_array_patterns(s, nullptr);
            check_status(p.status);
            if (!s.status.ok()) FUZZ_REQUIRE(!p.status.ok());
            // This runs whatever the status is, so any points handed back must be finite and at
            // most 0 dB, give or take 1e-4. No floor is required here.
            for (size_t j = 1; j < p.e_db.size(); ++j)
                FUZZ_REQUIRE(finite(p.e_db[j]) && finite(p.h_db[j]) && p.e_db[j] <= 1e-4f && p.h_db[j] <= 1e-4f);
            break;
        }
    }
}

// The designed array solved with its feeder; now and then dipoles of any size, so
// that the check of wires and spacings meets what no design makes.
void analysed_lpda(number_reader& r, std::vector<lpda_dipole> dipoles) {
    lpda_analysis_input a;
    a.freq_ghz = r.value();
    a.feeder_ohm = r.value();
    a.modes = whole_count(r.count());
    // One byte value in four swaps the design for two to four raw dipoles. An exhausted input also
    // comes this way, since its byte is 0: it gets two dipoles with every size zero.
    if (r.byte() % 4 == 0) {
        dipoles.assign(2 + r.byte() % 3, {});
        for (lpda_dipole& x : dipoles) {
            x.spacing_cm = r.value();
            x.length_cm = r.value();
            x.radius_cm = r.value();
        }
    }
    a.dipoles = std::move(dipoles);
    a.env = environment(r);
    const engine_status s = lpda_analysis_status(a);
    check_status(s);
    const lpda_analysis_result z = solve_lpda(a, {});
    check_status(z.status);
    // The rule runs one way: input refused by the check must not be solved, but accepted input may
    // still turn out unsolvable.
    if (!s.ok()) FUZZ_REQUIRE(!z.status.ok());
    if (!z.status.ok()) return;
    FUZZ_REQUIRE(finite(z.input_ohm) && finite(z.forward_gain_db) && finite(z.front_to_back_db));
    // A standing wave ratio below 1 is impossible, so that bound is tested along with finiteness.
    FUZZ_REQUIRE(z.vswr >= 1 && finite(z.vswr) && finite(z.efficiency_percent));
    check_elevation(z.elevation, a.env.ground);
}

void designs(number_reader& r, int which) {
    // 11 designs a log-periodic array, and 12 falls through to the infinite array below.
    if (which == 11) {
        lpda_input in;
        in.lower_freq_ghz = r.value();
        in.upper_freq_ghz = r.value();
        in.gain_db = r.value();
        in.radius_cm = r.value();
        const lpda_design d = design_lpda(in);
        check_status(d.status);
        // Dipoles and success go together: a failed design must return an empty list, and a
        // successful one at least one dipole.
        FUZZ_REQUIRE(d.status.ok() != d.dipoles.empty());
        FUZZ_REQUIRE(d.dipoles.size() <= static_cast<size_t>(lpda_max_dipoles));
        for (const lpda_dipole& x : d.dipoles)
            FUZZ_REQUIRE(finite(x.spacing_cm) && finite(x.length_cm) && finite(x.radius_cm));
        if (d.status.ok()) FUZZ_REQUIRE(finite(d.factors.sigma) && finite(d.factors.tau));
        // This runs after a failed design too, passing the empty list, which the analysis must
        // cope with unless raw dipoles replace it.
        analysed_lpda(r, d.dipoles);
        return;
    }
    infinite_array_inputs in;
    in.e_spacing_cm = r.value();
    in.h_spacing_cm = r.value();
    in.length_cm = r.value();
    in.width_cm = r.value();
    in.thickness_cm = r.value();
    in.er = r.value();
    in.freq_ghz = r.value();
    in.phi_deg = r.value();
    in.step_deg = r.value();
    const float theta = r.value();
    const engine_status s = infinite_array_status(in);
    check_status(s);
    // The count is asked for only once the step has been accepted, and must then lie between 1 and
    // the limit.
    if (s.ok()) FUZZ_REQUIRE(scan_angle_count(in.step_deg) >= 1 && scan_angle_count(in.step_deg) <= max_scan_angles);
    // One angle of the scan: the whole list is only this, many times.
    const scan_impedance z = infinite_array_at(in, theta);
    check_status(z.status);
    // Stricter than the rule for the log-periodic array: bad input must come back as refused, not
    // merely as a failure.
    if (!s.ok()) FUZZ_REQUIRE(z.status.kind == outcome::refused);
    // A blind angle may not be passed off as a computed impedance.
    if (z.status.ok()) FUZZ_REQUIRE(finite(z.z) && !z.blind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    number_reader r{data, size};
    // The first byte modulo 13 picks the entry point, so 25 picks 12 and an empty input picks 0.
    // Changing the modulus sends saved inputs to other engines.
    const int which = r.byte() % 13;
    if (which <= 5)
        kernel(r, which);
    else if (which <= 10)
        solutions(r, which);
    else
        designs(r, which);
    return 0;
}
