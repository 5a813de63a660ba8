#pragma once
// What an engine entry point made of its inputs. Every engine returns one beside
// its results, so any caller (a screen, the batch mode, a test) can tell a result
// from a refusal without knowing the engine's domain.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace miran::numeric {

enum class outcome {
    computed,    // the results are finite and usable
    refused,     // an input lies outside what the engine can compute; `input` names it
    unsolvable,  // the inputs are valid, but this configuration has no solution
};

struct engine_status {
    outcome kind = outcome::computed;
    // The refused input under the name a user types it in: the quantity and the unit the
    // screen asks it in (freq_ghz, length_cm, eps_r, modes), whatever unit the engine works in.
    std::string input;
    std::string reason;  // one short line: why
    bool ok() const { return kind == outcome::computed; }
};

inline engine_status computed() { return {}; }
inline engine_status refuse(std::string input, std::string reason) {
    return {outcome::refused, std::move(input), std::move(reason)};
}
inline engine_status unsolvable(std::string reason) { return {outcome::unsolvable, {}, std::move(reason)}; }

// The usual domain tests, so that a check reads as one line per input.
inline bool all_finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A long loop's progress; each engine says what its steps count (tenths, passes).
using progress_fn = std::function<void(int step)>;
inline void report(const progress_fn& p, int step) {
    if (p) p(step);
}

// A result computed where its model no longer holds well (a wire too thick for the thin-wire
// kernel, a width outside a closed form's fit): still a result, with this beside it.
struct model_warning {
    std::string code;                 // stable, for scripts: "wire_radius_wavelength"
    std::vector<std::string> inputs;  // the inputs it concerns, as typed: radius_cm, freq_ghz
    double limit = 0;                 // the envelope's bound
    double value = 0;                 // what the inputs make of the bounded quantity
    std::string message;              // one plain sentence
};

// One limit of a model's validity envelope, declared once beside the engine's domain: the
// engine checks it, the help and the guide list it.
struct envelope_limit {
    std::string code;
    std::string quantity;  // "radius / wavelength"
    bool upper = true;     // the quantity should stay at or below `limit` (else at or above)
    double limit = 0;
    std::vector<std::string> inputs;  // the inputs it concerns where none are named at the check
    std::string message;              // the warning's sentence
    std::string source;               // where the limit comes from
};

// Adds the warning `limit` gives for `value` when the value lies beyond it (a NaN does not);
// `inputs` replaces the limit's own list (a Yagi's director names its own spacing). A second
// breach of the same limit joins the first: its inputs added, the farther value kept.
bool check_limit(std::vector<model_warning>& out, const envelope_limit& limit, double value,
                 const std::vector<std::string>& inputs = {});

// "wire_radius_wavelength (radius_cm, freq_ghz): radius / wavelength 0.33 above 0.01. The wire ..."
std::string warning_text(const model_warning& w);
// "radius / wavelength <= 0.01: source"
std::string limit_text(const envelope_limit& l);

}  // namespace miran::numeric
