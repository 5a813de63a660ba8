// The vector unit's cap: what the environment variable's values name, and that a
// cap holds the engines to that unit and no further.
#include <gtest/gtest.h>

#include <hwy/targets.h>

#include "numeric/vector_unit.h"

using namespace miran::numeric;

namespace {

TEST(VectorUnit, EnvironmentValuesNameTheirCap) {
    struct {
        const char* value;
        vector_unit cap;
    } const cases[] = {
        {nullptr, vector_unit::avx512}, {"plain", vector_unit::plain},   {"sse4", vector_unit::sse4},
        {"avx2", vector_unit::avx2},    {"avx512", vector_unit::avx512}, {"PLAIN", vector_unit::avx512},
        {"", vector_unit::avx512},      {"avx", vector_unit::avx512},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vector_unit_cap(c.value), c.cap) << (c.value ? c.value : "(none)");
}

TEST(VectorUnit, TheMachinesTargetsAreThoseHighwaysLibraryFinds) {
    // The program reads cpuid itself (Highway's library costs its start-up); the library
    // reads the same bits, so the two must agree on every target the loops are built for.
    const long long built = HWY_AVX3 | HWY_AVX2 | HWY_SSE4 | HWY_SSSE3;
    const vector_unit before = limit_vector_unit(vector_unit::avx512);
    EXPECT_EQ(vector_unit_targets() & built, hwy::SupportedTargets() & built);
    limit_vector_unit(vector_unit::avx2);
    EXPECT_EQ(vector_unit_targets() & HWY_AVX3, 0);
    limit_vector_unit(before);
}

TEST(VectorUnit, CapHoldsAndRestores) {
    const vector_unit best = best_vector_unit();
    const vector_unit before = limit_vector_unit(vector_unit::plain);
    EXPECT_EQ(active_vector_unit(), vector_unit::plain);
    EXPECT_EQ(limit_vector_unit(vector_unit::avx512), vector_unit::plain);
    EXPECT_EQ(active_vector_unit(), best);
    // A cap above the machine's best gives the best, never more.
    limit_vector_unit(vector_unit::sse4);
    EXPECT_EQ(active_vector_unit(), best < vector_unit::sse4 ? best : vector_unit::sse4);
    limit_vector_unit(before);
    EXPECT_STREQ(vector_unit_name(vector_unit::plain), "plain");
    EXPECT_STREQ(vector_unit_name(vector_unit::avx2), "AVX2");
}

}  // namespace
