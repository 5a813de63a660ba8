#pragma once
// What the engine fuzz programs share: numbers read from the input's bytes, and
// the property every engine status must have.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz_util.h"
#include "numeric/status.h"

namespace fuzz {

// Little-endian floats (any bit pattern: NaN, infinities, denormals); missing bytes read as 0.
struct number_reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float number() {
        uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
};

inline bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A refusal names an input and says why; an unsolvable case says why.
inline void require_explained(const miran::numeric::engine_status& s) {
    if (s.kind == miran::numeric::outcome::refused) FUZZ_REQUIRE(!s.input.empty() && !s.reason.empty());
    if (s.kind == miran::numeric::outcome::unsolvable) FUZZ_REQUIRE(!s.reason.empty());
}

}  // namespace fuzz
