#pragma once
// Full-wave (spectral-domain, one basis function) microstrip solver: dispersive
// effective permittivity and characteristic impedance. Lengths in metres.
#include <functional>
#include <string>

// Called on every evaluation of the dispersion function: the progress step (1..9, it stays at 9),
// the trial effective permittivity and the function's value there.
using full_wave_progress_fn = std::function<void(int step, float eps_eff, float function_value)>;
// The solver's own short message ("iterations exceeded in fastrt").
using full_wave_message_fn = std::function<void(const std::string&)>;

struct full_wave_result {
    float eps_eff = 0;
    float z0_ohm = 0;
    int evaluations = 0;  // of the dispersion function
    bool iterations_exceeded = false;
};

// eps_r below 1.001 is raised to 1.001 in the caller's variable. freq_ghz must be > 0.
full_wave_result microstrip_full_wave(float height_m, float width_m, float& eps_r, float freq_ghz,
                                      const full_wave_progress_fn& progress = {},
                                      const full_wave_message_fn& message = {});

// The pieces, for tests.
struct full_wave_problem {
    float h, w, eps_r, k0, k0_sq;
};
float green_eef(const full_wave_problem& p, float beta, float beta_sq, float kx);
float green_z0(const full_wave_problem& p, float beta, float beta_sq, float kx);
float spectral_integral(const full_wave_problem& p, float a, float b, float beta, float beta_sq, int n);
// counter: in/out, the progress step (at most 9); evaluations: in/out, every call.
float eef_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                   const full_wave_progress_fn& progress);
// Root of eef_function between the bounds: a scan for the sign change, then secant steps.
// Trial values are kept above 1.
float fastrt(float lower, float upper, int steps, float tolerance, const full_wave_problem& p, int& counter,
             int& evaluations, bool& exceeded, const full_wave_progress_fn& progress,
             const full_wave_message_fn& message);
