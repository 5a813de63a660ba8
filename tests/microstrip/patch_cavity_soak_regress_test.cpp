// Inputs the random-key soak found that passed the checks and broke a table.
#include <gtest/gtest.h>

#include <cmath>

#include "microstrip/patch_cavity.h"

// A 0.92 x 236 cm patch on 68,600 km of permittivity 700 resonates so low that
// a centre frequency the table accepted gave a reactance of inf - inf: NaN on
// the screen. Such a centre is refused.
TEST(PatchCavitySoakRegress, CentreWhoseTableOverflowsIsRefused) {
    const patch_cavity p = rect_patch_cavity(0.0092f, 2.36f, 700, 6.86E7f, 0);
    const float centre_ghz = 1.422786E-10f;
    impedance_row rows[8];
    probe_impedance_table(p, centre_ghz, rows);
    bool finite = true;
    for (int k = 1; k <= 7; ++k)
        finite = finite && std::isfinite(rows[k].im_ohm) && std::isfinite(rows[k].re_ohm);
    EXPECT_EQ(probe_table_centre_valid(p, centre_ghz), finite);
    EXPECT_FALSE(finite);  // the case the soak met
}
