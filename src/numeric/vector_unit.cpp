#include "numeric/vector_unit.h"

#include <cpuid.h>
#include <hwy/detect_targets.h>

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

// What the processor and the operating system offer, read from cpuid as Highway's own
// library does, with no call into it: that library measures its timer as it loads,
// which cost a batch run three times its own start-up.
int64_t supported_targets() {
    int64_t targets = HWY_EMU128 | HWY_SCALAR;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return targets;
    auto has = [](unsigned reg, unsigned bit) { return (reg >> bit & 1u) != 0; };
    const bool ssse3 = has(d, 25) && has(d, 26) && has(c, 0) && has(c, 9);
    const bool sse4 = ssse3 && has(c, 19) && has(c, 20) && has(c, 1) && has(c, 25);  // and PCLMUL, AES
    const bool osxsave = has(c, 27), avx = has(c, 28), fma = has(c, 12), f16c = has(c, 29);
    uint64_t xcr0 = 0;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (uint64_t(hi) << 32) | lo;
    }
    unsigned b7 = 0, c7 = 0, d7 = 0, a7 = 0;
    if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, a7, b7, c7, d7);
    unsigned ax = 0, bx = 0, cx = 0, dx = 0;
    const bool lzcnt = __get_cpuid(0x80000001u, &ax, &bx, &cx, &dx) && has(cx, 5);
    // The registers' state saved by the system: XMM and YMM, then the opmask and ZMM parts.
    const bool os_avx = (xcr0 & 0x6) == 0x6, os_avx512 = (xcr0 & 0xe6) == 0xe6;
    const bool avx2 = sse4 && avx && os_avx && has(b7, 5) && has(b7, 3) && has(b7, 8) && fma && f16c && lzcnt;
    const bool avx3 = avx2 && os_avx512 && has(b7, 16) && has(b7, 17) && has(b7, 30) && has(b7, 31);
    if (ssse3) targets |= HWY_SSSE3;
    if (sse4) targets |= HWY_SSE4;
    if (avx2) targets |= HWY_AVX2;
    if (avx3) targets |= HWY_AVX3;
    return targets;
}

std::once_flag started;
std::mutex guard;
int64_t machine_targets = 0;  // before any cap
vector_unit cap = vector_unit::avx512;
vector_unit active = vector_unit::plain;

int64_t allowed = 0;  // machine_targets within the cap

// Settled here, on the caller, so that worker threads dispatch without racing to choose.
void apply(vector_unit most) {
    cap = most;
    allowed = machine_targets & ~targets_above(most);
    active = unit_of(best_of(allowed));
}

void start() {
    std::call_once(started, [] {
        machine_targets = supported_targets();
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

long long vector_unit_targets() {
    start();
    const std::lock_guard<std::mutex> lock(guard);
    return allowed;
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
