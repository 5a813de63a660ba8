#pragma once
// What an engine entry point made of its inputs. Every engine returns one beside
// its results, so any caller (a screen, the batch mode, a test) can tell a result
// from a refusal without knowing the engine's domain.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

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

}  // namespace miran::numeric
