// Inputs the wire engine fuzz target found, each as the property it broke.
#include <gtest/gtest.h>

#include <string>

#include "wire/wire_solutions.h"

using namespace miran::numeric;
using namespace miran::wire;

TEST(WireFuzzRegress, MatrixBeyondSinglePrecisionIsUnsolvableNotADumpOfInf) {
    // A wire far shorter than its radius: in double the self terms reach 1E+90,
    // which the general number form of the dump can only write as "Inf".
    dipole_rcs_input in;
    in.freq_ghz = 48.50593f;
    in.length_cm = 3.75548e-43f;
    in.radius_cm = 1;
    in.modes = 15;
    const dipole_rcs_result r = solve_dipole_rcs(in);
    EXPECT_EQ(r.status.kind, outcome::unsolvable);
    for (const std::string& line : r.matrix_lines)
        EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
}
