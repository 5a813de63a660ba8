#include "numeric/vector_unit.h"

#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace miran::numeric {

namespace {
// The targets of each unit, and of every unit above it.
constexpr int64_t avx512_targets = HWY_AVX3 | HWY_AVX3_DL;
constexpr int64_t avx2_targets = HWY_AVX2;
constexpr int64_t sse4_targets = HWY_SSE4 | HWY_SSSE3;

const char* unit_key(vector_unit u) {
    switch (u) {
        case vector_unit::plain: return "plain";
        case vector_unit::sse4: return "sse4";
        case vector_unit::avx2: return "avx2";
        case vector_unit::avx512:
        default: return "avx512";
    }
}

int64_t targets_above(vector_unit u) {
    switch (u) {
        case vector_unit::plain: return avx512_targets | avx2_targets | sse4_targets;
        case vector_unit::sse4: return avx512_targets | avx2_targets;
        case vector_unit::avx2: return avx512_targets;
        case vector_unit::avx512:
        default: return 0;
    }
}

vector_unit unit_of(int64_t target) {
    if (target & avx512_targets) return vector_unit::avx512;
    if (target & avx2_targets) return vector_unit::avx2;
    if (target & sse4_targets) return vector_unit::sse4;
    return vector_unit::plain;
}

// The best of a target mask: Highway gives better targets the lower bits.
int64_t best_of(int64_t targets) { return targets & -targets; }

std::once_flag started;
std::mutex guard;
int64_t machine_targets = 0;  // before any cap
vector_unit cap = vector_unit::avx512;
vector_unit active = vector_unit::plain;

void apply(vector_unit most) {
    cap = most;
    hwy::DisableTargets(targets_above(most));
    // Settled here, on the caller, so that worker threads dispatch without racing to
    // choose. SupportedTargets itself resets the choice to every target the machine
    // has, so it is called here alone, and its result chosen after it.
    const int64_t targets = hwy::SupportedTargets();
    hwy::GetChosenTarget().Update(targets);
    active = unit_of(best_of(targets));
}

void start() {
    std::call_once(started, [] {
        machine_targets = hwy::SupportedTargets();
        apply(vector_unit_cap(std::getenv("MIRAN_SIMD")));
    });
}
}  // namespace

vector_unit best_vector_unit() {
    start();
    return unit_of(best_of(machine_targets));
}

vector_unit active_vector_unit() {
    start();
    const std::lock_guard<std::mutex> lock(guard);
    return active;
}

vector_unit limit_vector_unit(vector_unit most) {
    start();
    const std::lock_guard<std::mutex> lock(guard);
    const vector_unit before = cap;
    apply(most);
    return before;
}

const char* vector_unit_name(vector_unit u) {
    switch (u) {
        case vector_unit::plain: return "plain";
        case vector_unit::sse4: return "SSE4";
        case vector_unit::avx2: return "AVX2";
        case vector_unit::avx512:
        default: return "AVX-512";
    }
}

vector_unit vector_unit_cap(const char* value) {
    if (value == nullptr) return vector_unit::avx512;
    for (vector_unit u : {vector_unit::plain, vector_unit::sse4, vector_unit::avx2})
        if (std::strcmp(value, unit_key(u)) == 0) return u;
    return vector_unit::avx512;
}

}  // namespace miran::numeric
