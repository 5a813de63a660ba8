#pragma once

namespace miran::numeric {
// The vector unit the fast engine loops run on, chosen at run time: the best the
// machine has, unless the environment variable MIRAN_SIMD caps it ("plain" forces
// the portable code, as on a machine without SSE4 or AVX2; "sse4", "avx2", "avx512"
// cap at that unit). One binary serves every x86-64 machine.
enum class vector_unit { plain, sse4, avx2, avx512 };

// The best unit this machine offers, whatever the cap.
vector_unit best_vector_unit();
// The unit the engines use now: the best one within the cap.
vector_unit active_vector_unit();
// The Highway targets (HWY_AVX2, ...) the engines may use now, best first by bit order.
long long vector_unit_targets();
// Caps the choice at `most` (tests and benchmarks compare the units in one run) and
// returns the cap it replaces. Not to be called while an engine loop runs.
vector_unit limit_vector_unit(vector_unit most);
const char* vector_unit_name(vector_unit u);
// The cap a value of MIRAN_SIMD names; none (avx512) for no value or one it does not know.
vector_unit vector_unit_cap(const char* value);

}  // namespace miran::numeric
