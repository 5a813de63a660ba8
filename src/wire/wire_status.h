#pragma once
// Shared by the wire engines: ending a computation with its status, and the
// one-line domain tests their checks are written with.
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "numeric/status.h"

namespace miran::wire {

// The result as it stands, with the status that ends the computation (the
// matrix lines of a filled but singular system stay in it).
template <class Result>
Result ended(Result& r, numeric::engine_status s) {
    r.status = std::move(s);
    return std::move(r);
}

// A kernel refusal after the inputs passed their own checks: the inputs are
// fine, but what they lead to (an equivalent radius, a segment) is not.
inline numeric::engine_status as_unsolvable(const numeric::engine_status& s) {
    if (s.kind == numeric::outcome::refused)
        return numeric::unsolvable("a derived quantity is out of range: " + s.input + " " + s.reason);
    return s;
}

inline bool positive_finite(double v) { return v > 0 && std::isfinite(v); }

// Within the single-precision range: a result the screens' pictures and the
// files' general number form can show (a double beyond it would read "Inf").
inline bool in_float_range(double v) { return std::fabs(v) <= FLT_MAX; }
inline bool all_in_float_range(std::initializer_list<double> values) {
    for (double v : values)
        if (!in_float_range(v)) return false;
    return true;
}

// A value that must be positive, checked as typed and as the engine uses it
// (centimetres in metres, a frequency as its wave number); the refusal says
// which way it failed.
inline numeric::engine_status positive_status(std::string input, double typed, double used) {
    if (positive_finite(typed) && positive_finite(used)) return numeric::computed();
    if (std::isinf(typed) || std::isinf(used)) return numeric::refuse(std::move(input), "is beyond the number range");
    if (typed > 0) return numeric::refuse(std::move(input), "is too small");
    return numeric::refuse(std::move(input), "must be positive");
}
inline numeric::engine_status positive_status(std::string input, double v) {
    return positive_status(std::move(input), v, v);
}

// A count as typed: a whole number within [lo, hi].
inline bool whole_in(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

// A count as typed, as the engines' integer counts take it: a fraction, or a number
// beyond any count, becomes -1, which every count's check refuses as it refuses the
// typed value (with the same words, in the same order of inputs).
inline int whole_count(double typed) { return whole_in(typed, -1e6, 1e6) ? static_cast<int>(typed) : -1; }

}  // namespace miran::wire
