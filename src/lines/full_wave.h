#pragma once
// Full-wave (spectral-domain, one basis function) microstrip solver: dispersive
// effective permittivity and characteristic impedance. Lengths in metres.
//
// Every entry point checks its inputs and returns an engine_status beside its result
// (status.h): refused names the input as the screen asks it (height_cm, width_cm, eps_r,
// freq_ghz); a computed result is finite.
#include <functional>
#include <string>

#include "numeric/status.h"

namespace miran::lines {

// Called on every evaluation of the dispersion function: the progress step (1..9, it stays at 9),
// the trial effective permittivity and the function's value there.
using full_wave_progress_fn = std::function<void(int step, float eps_eff, float function_value)>;
// The solver's own short message ("iterations exceeded in fastrt").
using full_wave_message_fn = std::function<void(const std::string&)>;

// The most intervals spectral_integral takes in one call.
constexpr int max_spectral_points = 1 << 20;

struct full_wave_result {
    float eps_eff = 0;
    float z0_ohm = 0;
    int evaluations = 0;  // of the dispersion function
    bool iterations_exceeded = false;
    numeric::engine_status status;  // computed: 1 < eps_eff <= eps_r and z0_ohm finite and positive
};

// Domain of microstrip_full_wave: height and width positive, eps_r >= 1 and freq_ghz positive,
// with w k0 a normal float (the closed-form tail), the cube of the integrals' upper limits
// (about 20/h + 20/w + 150 k0) inside single precision and sqrt(eps_r) k0 below them.
numeric::engine_status check_microstrip_full_wave(float height_m, float width_m, float eps_r, float freq_ghz);

// eps_r from 1 to 1.001 is raised to 1.001 in the caller's variable (a refused eps_r is left
// as it is). Cannot be solved when the one-term solution has no bound root: a line
// electrically too thick or too wide.
full_wave_result microstrip_full_wave(float height_m, float width_m, float& eps_r, float freq_ghz,
                                      const full_wave_progress_fn& progress = {},
                                      const full_wave_message_fn& message = {});

// The pieces, for tests. A problem is the solver's: lengths in metres, eps_r as raised,
// k0 = 2 pi f / 0.3; check_full_wave_problem is the domain above, and every piece checks it.
struct full_wave_problem {
    float h, w, eps_r, k0;
};
numeric::engine_status check_full_wave_problem(const full_wave_problem& p);

struct full_wave_value {
    float value = 0;
    numeric::engine_status status;  // computed: value finite; unsolvable on a pole of the integrand
};
// beta (the solver passes -beta) and beta_sq finite, with kx^2 + beta_sq >= k0^2 (a bound wave).
full_wave_value green_eef(const full_wave_problem& p, float beta, float beta_sq, float kx);
full_wave_value green_z0(const full_wave_problem& p, float beta, float beta_sq, float kx);
// Simpson's rule over [a, b], 0 <= a <= b, with n intervals, n even from 2 to max_spectral_points.
full_wave_value spectral_integral(const full_wave_problem& p, float a, float b, float beta, float beta_sq, int n);
// x: the trial effective permittivity, finite and above 1.
// counter: in/out, the progress step (at most 9); evaluations: in/out, every call.
full_wave_value eef_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                             const full_wave_progress_fn& progress);

struct fastrt_result {
    float eps_eff = 0;
    bool iterations_exceeded = false;  // the last estimate after 101 passes
    numeric::engine_status status;     // computed: eps_eff finite and above 1
};
// Root of eef_function between the bounds: a scan for the sign change, then secant steps.
// 1 < lower < upper, steps from 1 to 100, tolerance positive; trial values are kept above 1.
fastrt_result fastrt(float lower, float upper, int steps, float tolerance, const full_wave_problem& p, int& counter,
                     int& evaluations, const full_wave_progress_fn& progress, const full_wave_message_fn& message);

}  // namespace miran::lines
