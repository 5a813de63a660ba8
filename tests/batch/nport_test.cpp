// Touchstone N-port files: S from Z on the even and odd modes of a symmetric pair, and the
// layout the format prescribes (two ports column after column, longer rows wrapped at four).
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "batch/touchstone.h"

using miran::batch::s_from_z;
using miran::batch::touchstone_snp;
using cd = std::complex<double>;

namespace {

TEST(TouchstoneNport, SOfASymmetricPairIsItsEvenAndOddReflections) {
    const cd z11{73, 42}, z12{-12, -30};
    const double z0 = 50;
    const cd even = (z11 + z12 - z0) / (z11 + z12 + z0), odd = (z11 - z12 - z0) / (z11 - z12 + z0);
    const std::vector<cd> s = s_from_z({z11, z12, z12, z11}, 2, z0);
    ASSERT_EQ(s.size(), 4U);
    EXPECT_NEAR(std::abs(s[0] - (even + odd) / 2.0), 0, 1e-15);
    EXPECT_NEAR(std::abs(s[1] - (even - odd) / 2.0), 0, 1e-15);
    EXPECT_NEAR(std::abs(s[3] - s[0]), 0, 1e-15);
    EXPECT_TRUE(s_from_z({-50.0, 0, 0, 1}, 2, 50).empty());  // Z + Z0 singular
}

TEST(TouchstoneNport, LayoutOfTwoAndOfFivePorts) {
    EXPECT_EQ(touchstone_snp({"pair"}, 50, 2, {{2, {1, 2, 3, 4}}, {1, {0.5, 0, 0, 0}}}),
              "! pair\n# GHZ S RI R 50\n1 0.5 0 0 0 0 0 0 0\n2 1 0 3 0 2 0 4 0\n");
    std::vector<cd> s(25);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = {static_cast<double>(i), 0};
    const std::string five = touchstone_snp({}, 50, 5, {{1, s}});
    EXPECT_EQ(five.rfind("# GHZ S RI R 50\n1 0 0 1 0 2 0 3 0\n 4 0\n 5 0 6 0 7 0 8 0\n 9 0\n", 0), 0U) << five;
    EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 11);  // the option line, two a row
}

}  // namespace
