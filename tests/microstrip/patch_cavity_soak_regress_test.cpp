// Inputs the random-key soak found that passed the checks and broke a table.
#include <gtest/gtest.h>

#include <cmath>

#include "microstrip/patch_cavity.h"

using namespace miran::microstrip;

// A 0.92 x 236 cm patch on 68,600 km of permittivity 700 resonates so low that
// a centre frequency the table accepted gave a reactance of inf - inf: NaN on
// the screen. Such a centre is refused.
TEST(PatchCavitySoakRegress, CentreWhoseTableOverflowsIsRefused) {
    const patch_cavity p = rect_patch_cavity(0.0092f, 2.36f, 700, 6.86E7f, 0);
    ASSERT_TRUE(p.status.ok());
    const float centre_ghz = 1.422786E-10f;
    EXPECT_EQ(probe_table_check(p, centre_ghz).input, "centre_freq_ghz");
    EXPECT_FALSE(probe_impedance_table(p, centre_ghz).status.ok());
}
