// The wire antennas against the worked examples, closed-form limits and the
// configurations that cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "wire/pws_kernel.h"
#include "wire/wire_catalog.h"
#include "wire/wire_solutions.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// Entries count from 1 and index 0 is filler. Lengths run reflector, fed element, director.
// Spacing 1 lies between reflector and fed element, and spacing 2 between fed element and
// director. The refusal tests below depend on this numbering.
yagi_input three_element_yagi(int modes) {
    yagi_input in;
    in.freq_ghz = 1;
    in.radius_cm = 0.1f;
    in.directors = 1;
    in.modes = modes;
    in.lengths_cm = {0, 15.5f, 14.5f, 13.5f};
    in.spacings_cm = {0, 6, 6};
    return in;
}

// At 1 GHz the wavelength is about 30 cm, so length_cm = 15 is the half-wave case. With radius2_cm
// = 0.1 the conductors are equal and 1 cm apart, ten radii between centres.
folded_dipole_input folded(float length_cm, float radius2_cm) {
    folded_dipole_input in;
    in.freq_ghz = 1;
    in.length_cm = length_cm;
    in.radius1_cm = 0.1f;
    in.radius2_cm = radius2_cm;
    in.separation_cm = 1;
    in.modes = 1;
    return in;
}

// Leaves the loads at their default, so a caller that wants a loaded wire must fill loads_ohm
// itself. The single mode has its peak at the wire's centre.
dipole_rcs_input thin_half_wave_rcs(float incidence_deg, float scattering_deg) {
    dipole_rcs_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.01f;
    in.modes = 1;
    in.incidence_deg = incidence_deg;
    in.scattering_deg = scattering_deg;
    return in;
}

// The table has three entries for two dipoles, since entry 0 is filler. Dipole 1 keeps its default
// place, so y2_cm is the side-by-side distance, and a y2_cm of 0 puts both wires in one place.
finite_array_input two_dipole_array(float y2_cm) {
    finite_array_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.01f;
    in.dipoles = 2;
    in.modes = 1;
    in.table.resize(3);
    in.table[2].y_cm = y2_cm;
    return in;
}

}  // namespace

TEST(CentreMode, TruncatedOrHalvesToTheEvenNeighbour) {
    // The dipole's default INT((p + 1) / 2) and the others' round-half-even part at
    // p = 2, 6, 10: the lower middle mode against the even one.
    const int truncated[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};  // modes 1..10
    // For an even p, (p + 1) / 2 ends in a half, and the rules part only when the even neighbour
    // is the upper one. p = 4 gives 2.5 and 2 under both; p = 6 gives 3.5, hence 3 truncated but 4
    // to even.
    const int half_even[] = {0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6};
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(centre_mode(p, centre_rounding::truncated), truncated[p]) << p;
        EXPECT_EQ(centre_mode(p, centre_rounding::half_even), half_even[p]) << p;
    }
}

TEST(FoldedDipole, WorkedExamples) {
    struct row {
        float length_cm;
        float ae_cm, zd_re, zd_im, z0, zf_re, zf_im, tol;
    };
    // The equivalent radius is the geometric mean sqrt(0.1 x 1) = 0.3162 cm. At 15 cm the folded
    // impedance is four times the isolated one, 4 x 73.07 = 292.3. At 14 cm the line's reactance
    // Zt also counts: 4 Zd Zt / (2 Zd + Zt) turns 4 x 60 = 240 into 237.4 ohm.
    const row rows[] = {
        {15, 0.3162f, 73.07f, 38.59f, 275.1f, 292.3f, 154.4f, 0.06f},
        {14, 0.3162f, 60.0f, 5.5f, 275.1f, 237.4f, 32.7f, 0.06f},
    };
    // The isolated and folded impedances are checked apart, so a failure shows whether the dipole
    // solution or the step-up through the line model has moved.
    for (const row& r : rows) {
        const auto f = solve_folded_dipole(folded(r.length_cm, 0.1f));
        ASSERT_TRUE(f.status.ok()) << r.length_cm;
        EXPECT_NEAR(f.equivalent_radius_cm, r.ae_cm, 0.00005);
        EXPECT_NEAR(f.isolated_ohm.re, r.zd_re, r.tol) << r.length_cm;
        EXPECT_NEAR(f.isolated_ohm.im, r.zd_im, r.tol) << r.length_cm;
        EXPECT_NEAR(f.line_impedance_ohm, r.z0, 0.05);
        EXPECT_NEAR(f.folded_ohm.re, r.zf_re, r.tol) << r.length_cm;
        EXPECT_NEAR(f.folded_ohm.im, r.zf_im, r.tol) << r.length_cm;
    }
    // Each half of the fold is a shorted line of length L / 2. At 15 cm that is a quarter
    // wavelength, where the tangent has no finite value, and exactly 1E8 is reported instead.
    EXPECT_EQ(solve_folded_dipole(folded(15, 0.1f)).stub_reactance_ohm, 1E8f);
    // Here the stub is 7 cm, or 84 degrees: 275.1 x tan 84 is about 2617 ohm, inside the band of
    // 100 around 2600.
    EXPECT_NEAR(solve_folded_dipole(folded(14, 0.1f)).stub_reactance_ohm, 2600, 100);
}

TEST(FoldedDipole, UnequalRadiiFollowTheLineModel) {
    // Equal radii: Z0 = 120 arccosh(s / 2a). Unequal radii raise the current
    // division factor and so the step-up of the resonant folded dipole.
    const auto equal = solve_folded_dipole(folded(15, 0.1f));
    // arccosh 5 is 2.292, which gives 275.1 ohm, the same figure as in the worked examples.
    EXPECT_NEAR(equal.line_impedance_ohm, 120 * std::acosh(5.0), 0.05);
    const auto thick_second = solve_folded_dipole(folded(15, 0.3f));
    ASSERT_TRUE(thick_second.status.ok());
    // At a length of half a wavelength the stub is practically open, so this ratio is the step-up
    // alone. Equal radii give 4.0, and the bound of 4.2 demands a clear rise from the thicker
    // second conductor.
    EXPECT_GT(thick_second.folded_ohm.re / thick_second.isolated_ohm.re, 4.2f);
}

TEST(DipoleRcs, WorkedExamplesAndAxialIncidence) {
    const auto bare = solve_dipole_rcs(thin_half_wave_rcs(90, 90));
    ASSERT_TRUE(bare.status.ok());
    EXPECT_NEAR(bare.rcs_dbsm, -12.4, 0.05);
    // Per square wavelength the figure is larger because the wavelength is under a metre: 20 log10
    // 0.3 = -10.46 dB, which separates -12.4 from -1.9.
    EXPECT_NEAR(bare.rcs_db_per_wvl, -1.9, 0.05);
    // The two figures differ by 20 log10 of the wavelength (0.3 m).
    EXPECT_NEAR(bare.rcs_dbsm - bare.rcs_db_per_wvl, 20 * std::log10(0.3), 0.01);

    dipole_rcs_input tuned = thin_half_wave_rcs(90, 90);
    // The load sits in entry 1, the only mode. Its -42.4 ohm cancels the half-wave dipole's own
    // reactance of about +42.4 ohm, so the current rises and the cross section gains 1.3 dB.
    tuned.loads_ohm = {{}, {0, -42.4f}};
    const auto resonant = solve_dipole_rcs(tuned);
    ASSERT_TRUE(resonant.status.ok());
    EXPECT_NEAR(resonant.rcs_dbsm, -11.1, 0.05);
    EXPECT_NEAR(resonant.rcs_db_per_wvl, -0.7, 0.05);

    // The two loops give four pairs of angles. Skipping (90, 90) leaves three in which at least
    // one direction lies along the wire.
    for (float thi : {0.0f, 90.0f})
        for (float ths : {0.0f, 90.0f}) {
            if (thi != 0 && ths != 0) continue;
            const auto axial = solve_dipole_rcs(thin_half_wave_rcs(thi, ths));
            ASSERT_TRUE(axial.status.ok());
            // A thin wire neither picks up nor radiates a field along its axis, so the true figure
            // is minus infinity in decibels. The result is held at a floor of -100 instead.
            EXPECT_NEAR(axial.rcs_dbsm, -100, 0.01) << thi << " " << ths;
        }
}

TEST(DipoleRcs, ReciprocityOfIncidenceAndScattering) {
    dipole_rcs_input ab;
    ab.freq_ghz = 1.3f;
    ab.length_cm = 20;
    ab.radius_cm = 0.02f;
    ab.modes = 5;
    ab.loads_ohm.resize(6);
    // Mode 3 is the centre of five, so a load on mode 2 makes the wire lopsided. The two results
    // then cannot agree through mirror symmetry, only through reciprocity, which needs a symmetric
    // impedance matrix.
    ab.loads_ohm[2] = {10, 30};
    ab.incidence_deg = 40;
    ab.scattering_deg = 115;
    // Copied after every field is set, so the two inputs differ in nothing but the exchanged
    // angles.
    dipole_rcs_input ba = ab;
    std::swap(ba.incidence_deg, ba.scattering_deg);
    const auto r_ab = solve_dipole_rcs(ab);
    const auto r_ba = solve_dipole_rcs(ba);
    ASSERT_TRUE(r_ab.status.ok() && r_ba.status.ok());
    EXPECT_NEAR(r_ab.rcs_dbsm, r_ba.rcs_dbsm, 0.01);
}

TEST(YagiArray, WorkedExamples) {
    struct row {
        int modes;
        float re, im, gain_db, fb_db;
    };
    // Each within the rounding of its printed digit.
    const row rows[] = {{1, 19.5f, 33.3f, 9.0f, 10.1f}, {3, 20.8f, 42.5f, 9.1f, 8.9f}};
    for (const row& r : rows) {
        const auto y = solve_yagi_array(three_element_yagi(r.modes), nullptr);
        ASSERT_TRUE(y.status.ok()) << r.modes;
        EXPECT_NEAR(y.input_ohm.re, r.re, 0.05) << r.modes;
        EXPECT_NEAR(y.input_ohm.im, r.im, 0.05) << r.modes;
        EXPECT_NEAR(y.forward_gain_db, r.gain_db, 0.05) << r.modes;
        EXPECT_NEAR(y.front_to_back_db, r.fb_db, 0.05) << r.modes;
        // The dump holds one triangle of the symmetric matrix with its diagonal. For n modes in
        // all that is n (n + 1) / 2 lines: 6 for n = 3 and 45 for n = 9.
        EXPECT_EQ(y.matrix_lines.size(), static_cast<size_t>(3 * r.modes * (3 * r.modes + 1) / 2));
    }
}

TEST(YagiArray, ProgressInTenthsAndCoincidentElements) {
    std::vector<int> steps;
    auto in = three_element_yagi(2);
    // Three elements of two modes make six modes and six progress calls. The first sixth is 1.67
    // tenths and is reported as 2; the last call must reach 10.
    solve_yagi_array(in, [&](int s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps.front(), 2);
    EXPECT_EQ(steps.back(), 10);

    // A director of the fed element's length on top of it: two wires in one place.
    in.lengths_cm[3] = in.lengths_cm[2];
    // Spacing 2 places the director relative to the fed element, which is why the refusal names
    // the director's spacing and not its length.
    in.spacings_cm[2] = 0;
    const auto s = solve_yagi_array(in, nullptr);
    EXPECT_EQ(s.status.kind, outcome::refused);
    EXPECT_EQ(s.status.input, "director1_spacing_cm");
}

TEST(FiniteArray, OneDipoleIsTheStraightDipole) {
    for (float rg : {0.0f, 50.0f}) {
        auto in = two_dipole_array(0);
        // The table still holds a second dipole on top of the first, which would be refused if it
        // were read. The count alone decides how many entries take part.
        in.dipoles = 1;
        // The generator's resistance changes the current but not the impedance seen at the feed,
        // so 0 and 50 ohm must give the same answer.
        in.generator_ohm = rg;
        const auto s = solve_finite_array(in, nullptr);
        ASSERT_TRUE(s.status.ok());
        EXPECT_NEAR(s.input_ohm[1].re, 73.1, 0.05) << rg;
        EXPECT_NEAR(s.input_ohm[1].im, 42.4, 0.05) << rg;
    }
}

TEST(FiniteArray, TwoSideBySideDipoles) {
    // At 15 cm (= L) the integrated coupling is used: about -12.5 - j 29.9 added to each.
    const auto s = solve_finite_array(two_dipole_array(15), nullptr);
    ASSERT_TRUE(s.status.ok());
    for (int i = 1; i <= 2; ++i) {
        // Both dipoles are driven alike, so the coupling adds directly to the isolated impedance:
        // 73.1 - 12.5 = 60.6 and 42.4 - 29.9 = 12.5 ohm. By symmetry both inputs read the same.
        EXPECT_NEAR(s.input_ohm[static_cast<size_t>(i)].re, 60.6, 0.06) << i;
        EXPECT_NEAR(s.input_ohm[static_cast<size_t>(i)].im, 12.5, 0.06) << i;
    }
    // Just inside L the closed form takes over and agrees closely.
    const auto near = solve_finite_array(two_dipole_array(14.99f), nullptr);
    // The tolerance is five times wider than above because a different formula is in use. What
    // matters is that no jump appears where the two methods change over.
    EXPECT_NEAR(near.input_ohm[1].re, 60.6, 0.3);
    EXPECT_NEAR(near.input_ohm[1].im, 12.5, 0.3);
}

TEST(FiniteArray, PatternsShareOneNormalisation) {
    const auto s = solve_finite_array(two_dipole_array(15), nullptr);
    const auto p = finite_array_patterns(s, nullptr);
    ASSERT_TRUE(p.status.ok());
    // Index j stands for j - 91 degrees, so 1 and 181 are the two horizons and 91 is the zenith.
    // Entry 0 is filler, as in the other tables.
    EXPECT_EQ(p.angles_deg[1], -90.0f);
    EXPECT_EQ(p.angles_deg[181], 90.0f);
    // The axial field is zero and has no finite decibel value, so the pattern is clamped at
    // exactly -60.
    EXPECT_EQ(p.e_db[1], -60.0f);  // along the dipole axis
    EXPECT_EQ(p.e_db[181], -60.0f);
    // Starts below the -60 floor, so the first sample always replaces it.
    float peak = -100;
    for (int j = 1; j <= 181; ++j) {
        // The maximum is taken over both planes together, since one common reference puts 0 dB at
        // the larger of the two and not necessarily in each.
        peak = std::max(peak, std::max(p.e_db[static_cast<size_t>(j)], p.h_db[static_cast<size_t>(j)]));
        // Mirror symmetry, to the 1.5708 the patterns are turned by (not quite pi / 2).
        EXPECT_NEAR(p.e_db[static_cast<size_t>(j)], p.e_db[static_cast<size_t>(182 - j)], 0.005) << j;
    }
    EXPECT_NEAR(peak, 0, 1e-4);
    EXPECT_NEAR(p.e_db[91], p.h_db[91], 1e-5);  // the zenith is in both planes
}

TEST(FiniteArray, UnsolvableConfigurations) {
    // Wires in one another are refused, naming the second one's place.
    auto coincident = two_dipole_array(0);
    EXPECT_EQ(solve_finite_array(coincident, nullptr).status.input, "dipole2_y_cm");
    auto overlap = two_dipole_array(0);
    overlap.modes = 3;
    // Three modes divide 15 cm into four segments of 3.75 cm, so this shifts the second wire along
    // its own axis by exactly one segment. The wires still share 11.25 cm, though their centres
    // differ.
    overlap.table[2].x_cm = 3.75f;
    EXPECT_EQ(solve_finite_array(overlap, nullptr).status.input, "dipole2_y_cm");
    auto silent = two_dipole_array(15);
    // Each zero voltage is an allowed value by itself, but together they drive no current and
    // leave no power to refer the pattern to. Hence the outcome is unsolvable and not refused.
    silent.table[1].feed_v = silent.table[2].feed_v = {0, 0};
    const auto s = solve_finite_array(silent, nullptr);
    EXPECT_EQ(s.status.kind, outcome::unsolvable);
    // The pattern step takes the failed solution as it is and must report failure instead of
    // dividing by a zero reference.
    EXPECT_FALSE(finite_array_patterns(s, nullptr).status.ok());
}

TEST(FiniteArray, LargestProblemSolves) {
    finite_array_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.05f;
    in.dipoles = 12;
    in.modes = 3;
    in.table.resize(13);
    // Fills a grid of four columns 20 cm apart and three rows 10 cm apart. Dipole 6 gives 5 % 4 =
    // 1 and 5 / 4 = 1, so it stands at (20, 10). The division must stay in integers, or the rows
    // would smear. Wires lie along x, leaving 5 cm between ends.
    for (int i = 1; i <= 12; ++i) {
        in.table[static_cast<size_t>(i)].x_cm = static_cast<float>((i - 1) % 4) * 20;
        in.table[static_cast<size_t>(i)].y_cm = static_cast<float>((i - 1) / 4) * 10;
    }
    const auto s = solve_finite_array(in, nullptr);
    ASSERT_TRUE(s.status.ok());
    // Twelve dipoles of three modes make 36 unknowns, and one triangle with its diagonal is 36 x
    // 37 / 2 = 666 lines.
    EXPECT_EQ(s.matrix_lines.size(), 666u);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(std::isfinite(s.input_ohm[static_cast<size_t>(i)].re));
}

namespace {

const float inf = HUGE_VALF;
const float not_a_number = NAN;

// One spoiled field of an otherwise valid input. The pointer to member lets a single loop write
// any float field of Input, and input is the name the refusal must carry.
template <class Input>
struct refusal {
    float Input::*field;
    float value;
    const char* input;
};

// A valid starting point fed at the centre of three modes. The tests spoil it one field at a time,
// so it must stay solvable by itself.
dipole_input half_wave_dipole() {
    dipole_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.01f;
    in.modes = 3;
    in.generator_mode = 2;
    return in;
}

}  // namespace

TEST(WireDomains, DipoleAndCrossSectionRefuseNamingTheInput) {
    // A batch value of 1E39 reads as infinity in single precision.
    const refusal<dipole_input> cases[] = {
        {&dipole_input::freq_ghz, 0, "freq_ghz"},     {&dipole_input::freq_ghz, inf, "freq_ghz"},
        {&dipole_input::length_cm, -15, "length_cm"}, {&dipole_input::length_cm, not_a_number, "length_cm"},
        {&dipole_input::radius_cm, 0, "radius_cm"},   {&dipole_input::radius_cm, inf, "radius_cm"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so an earlier bad value cannot cause the refusal that this
        // case expects.
        dipole_input in = half_wave_dipole();
        in.*c.field = c.value;
        const dipole_result r = solve_dipole(in);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.input << " = " << c.value;
        EXPECT_EQ(r.status.input, c.input) << c.input << " = " << c.value;
        EXPECT_TRUE(r.matrix_lines.empty());
    }
    dipole_input loaded = half_wave_dipole();
    // Entry 0 is filler, so the third entry belongs to mode 2, and the reason must give that
    // number and not the position in the braces.
    loaded.loads_ohm = {{}, {0, 0}, {inf, 0}, {0, 0}};
    EXPECT_EQ(solve_dipole(loaded).status.input, "loads");
    EXPECT_NE(solve_dipole(loaded).status.reason.find("mode 2"), std::string::npos);
    loaded.loads_ohm[2] = {0, not_a_number};
    EXPECT_EQ(solve_dipole(loaded).status.input, "loads");
    loaded.loads_ohm.resize(3);  // one load short
    EXPECT_EQ(solve_dipole(loaded).status.kind, outcome::refused);

    dipole_rcs_input rcs = thin_half_wave_rcs(90, not_a_number);
    EXPECT_EQ(solve_dipole_rcs(rcs).status.input, "scattering_deg");
    rcs = thin_half_wave_rcs(-inf, 90);
    EXPECT_EQ(solve_dipole_rcs(rcs).status.input, "incidence_deg");
    // Both angles are restored first, leaving the radius as the only bad value.
    rcs = thin_half_wave_rcs(90, 90);
    rcs.radius_cm = 0;
    EXPECT_EQ(solve_dipole_rcs(rcs).status.input, "radius_cm");
}

TEST(WireDomains, FoldedDipoleRefusesNamingTheInput) {
    const refusal<folded_dipole_input> cases[] = {
        {&folded_dipole_input::freq_ghz, -1, "freq_ghz"},
        {&folded_dipole_input::length_cm, 0, "length_cm"},
        {&folded_dipole_input::radius1_cm, 0, "radius1_cm"},
        {&folded_dipole_input::radius2_cm, inf, "radius2_cm"},
        {&folded_dipole_input::separation_cm, 0.2f, "separation_cm"},  // touching conductors
        {&folded_dipole_input::separation_cm, inf, "separation_cm"},
    };
    // The separation is measured between centres and must exceed the sum of the radii. The case of
    // 0.2 cm equals 0.1 + 0.1 and is refused, while the 1 cm from folded() passes.
    for (const auto& c : cases) {
        folded_dipole_input in = folded(15, 0.1f);
        in.*c.field = c.value;
        const folded_dipole_result r = solve_folded_dipole(in);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.input << " = " << c.value;
        EXPECT_EQ(r.status.input, c.input) << c.input << " = " << c.value;
    }
}

TEST(WireDomains, YagiRefusesNamingTheInput) {
    const refusal<yagi_input> cases[] = {
        {&yagi_input::freq_ghz, 0, "freq_ghz"},
        {&yagi_input::radius_cm, 0, "radius_cm"},
    };
    for (const auto& c : cases) {
        yagi_input in = three_element_yagi(1);
        in.*c.field = c.value;
        const yagi_result r = solve_yagi_array(in, nullptr);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.input << " = " << c.value;
        EXPECT_EQ(r.status.input, c.input) << c.input << " = " << c.value;
    }
    // Names one entry of the per-element tables: length selects lengths_cm, otherwise spacings_cm.
    // The same index means different elements in the two, as length 2 is the fed element's and
    // spacing 2 the first director's.
    struct element_case {
        bool length;
        size_t index;
        float value;
        const char* input;
    };
    const element_case elements[] = {
        {true, 1, 0, "reflector_length_cm"},   {true, 2, -1, "fed_length_cm"},
        {false, 1, 0, "fed_spacing_cm"},       {true, 3, 0, "director1_length_cm"},
        {true, 3, inf, "director1_length_cm"}, {false, 2, not_a_number, "director1_spacing_cm"},
    };
    for (const element_case& c : elements) {
        yagi_input in = three_element_yagi(1);
        (c.length ? in.lengths_cm : in.spacings_cm)[c.index] = c.value;
        EXPECT_EQ(solve_yagi_array(in, nullptr).status.input, c.input) << c.input;
    }
    yagi_input backwards = three_element_yagi(1);
    // Adding up the spacings puts the fed element at 6 cm and the director at 6 - 7 = -1 cm. No
    // wires coincide, so a negative spacing must not be refused for its sign.
    backwards.spacings_cm[2] = -7;  // a director behind the reflector is only a placement
    EXPECT_TRUE(solve_yagi_array(backwards, nullptr).status.ok());
}

TEST(WireDomains, FiniteArrayRefusesNamingTheInput) {
    const refusal<finite_array_input> cases[] = {
        {&finite_array_input::freq_ghz, not_a_number, "freq_ghz"},
        {&finite_array_input::length_cm, 0, "length_cm"},
        {&finite_array_input::radius_cm, 0, "radius_cm"},
        {&finite_array_input::generator_ohm, inf, "generator_ohm"},
    };
    for (const auto& c : cases) {
        finite_array_input in = two_dipole_array(15);
        in.*c.field = c.value;
        const finite_array_solution r = solve_finite_array(in, nullptr);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.input << " = " << c.value;
        EXPECT_EQ(r.status.input, c.input) << c.input << " = " << c.value;
        // A refusal carries through: patterns asked of a refused solution are refused as well, not
        // computed from empty currents.
        EXPECT_EQ(finite_array_patterns(r, nullptr).status.kind, outcome::refused);
    }
    const refusal<array_dipole> dipole_cases[] = {
        {&array_dipole::x_cm, inf, "dipole2_x_cm"},
        {&array_dipole::y_cm, not_a_number, "dipole2_y_cm"},
    };
    for (const auto& c : dipole_cases) {
        finite_array_input in = two_dipole_array(15);
        // Only the second dipole is spoiled, so the name must carry its number from the table.
        in.table[2].*c.field = c.value;
        EXPECT_EQ(solve_finite_array(in, nullptr).status.input, c.input);
    }
    finite_array_input in = two_dipole_array(15);
    // Real and imaginary parts of the feed are checked separately, and the name tells which of
    // them is at fault.
    in.table[1].feed_v.im = -inf;
    EXPECT_EQ(solve_finite_array(in, nullptr).status.input, "dipole1_feed_im_v");
}

TEST(WireDomains, ModesHalfAWavelengthLongAreRefusedAsModes) {
    // A 15 cm wire with one mode has 7.5 cm segments: half a wavelength at 2 GHz, where
    // sin kd = 0 and the one-mode dipole read 1.5E19 ohm. Every analysis on the modes
    // refuses it naming modes; a little off the half wave (sin kd 0.016 at 1.99 GHz) computes.
    dipole_input d = half_wave_dipole();
    d.freq_ghz = 2;
    d.modes = 1;
    d.generator_mode = 1;
    folded_dipole_input f = folded(15, 0.1f);
    f.freq_ghz = 2;
    yagi_input y = three_element_yagi(1);
    // The segments are half of each length with one mode: 7.75, 7.25 and now 7.5 cm. Only the last
    // is half a wavelength at 2 GHz, so the check has to look at every element and not just the
    // fed one.
    y.lengths_cm[3] = 15;
    y.freq_ghz = 2;  // the director is the half-wave-moded element
    finite_array_input a = two_dipole_array(15);
    a.freq_ghz = 2;
    dipole_rcs_input r = thin_half_wave_rcs(90, 90);
    r.freq_ghz = 2;
    // The last entry asks the shared wire check directly: 30 cm over four segments is again 7.5
    // cm, which shows that the segment length counts and not the wire's.
    const engine_status refused[] = {solve_dipole(d).status,
                                     solve_dipole_rcs(r).status,
                                     solve_folded_dipole(f).status,
                                     solve_yagi_array(y, nullptr).status,
                                     solve_finite_array(a, nullptr).status,
                                     straight_wire_status(2, 30, 0.01f, 3)};  // 7.5 cm modes again
    for (const engine_status& s : refused) {
        EXPECT_EQ(s.kind, outcome::refused) << s.reason;
        EXPECT_EQ(s.input, "modes");
    }
    d.freq_ghz = 1.99f;
    EXPECT_TRUE(solve_dipole(d).status.ok());
    // The generator stays on mode 1, which is off centre but still within 1 to 3, so the input
    // remains valid.
    d.modes = 3;  // 3.75 cm modes at 2 GHz
    d.freq_ghz = 2;
    EXPECT_TRUE(solve_dipole(d).status.ok());
}

TEST(WireDomains, CountsAsTypedAreRefusedNamingTheInput) {
    // Through the typed conversions the screens and the batch mode share: a fraction, a
    // count out of range or no number at all, refused as the count, before any matrix.
    struct count_case {
        const char* analysis;
        float value;
        const char* input;
        engine_status (*run)(float);
    };
    const auto dipole_modes = [](float v) {
        return solve_dipole(dipole_from_typed({1, 15, 0.01f, v}, std::nullopt)).status;
    };
    // The wire has three modes, so valid generator positions are 1 to 3, and 4 is the first beyond
    // the end.
    const auto generator = [](float v) { return solve_dipole(dipole_from_typed({1, 15, 0.01f, 3}, v)).status; };
    const auto rcs_modes = [](float v) {
        return solve_dipole_rcs(dipole_rcs_from_typed({1, 15, 0.01f, v}, 90, 90)).status;
    };
    const auto folded_modes = [](float v) {
        return solve_folded_dipole(folded_dipole_from_typed({folded(15, 0.1f), v})).status;
    };
    const auto directors = [](float v) {
        return solve_yagi_array(yagi_from_typed({three_element_yagi(1), v, 1}), nullptr).status;
    };
    const auto yagi_modes = [](float v) {
        return solve_yagi_array(yagi_from_typed({three_element_yagi(1), 1, v}), nullptr).status;
    };
    const auto dipoles = [](float v) {
        return solve_finite_array(finite_array_from_typed({two_dipole_array(15), v, 1}), nullptr).status;
    };
    // Two dipoles of 19 modes make 38 in all, above the 36 that the largest problem uses. The
    // limit falls on the product, yet modes is the input named.
    const auto array_modes = [](float v) {
        return solve_finite_array(finite_array_from_typed({two_dipole_array(15), 2, v}), nullptr).status;
    };
    // The value 3e9 does not fit a 32-bit int, and NaN fits no integer, so both have to be caught
    // while still floating point. Converting them first would be undefined.
    const count_case cases[] = {
        {"dipole", 0, "modes", dipole_modes},
        {"dipole", 32, "modes", dipole_modes},
        {"dipole", 2.5f, "modes", dipole_modes},
        {"dipole", not_a_number, "modes", dipole_modes},
        {"dipole", 3e9f, "modes", dipole_modes},
        {"dipole", 4, "generator", generator},
        {"dipole", 1.5f, "generator", generator},
        {"dipole", 0, "generator", generator},
        {"dipole-rcs", 2.5f, "modes", rcs_modes},
        {"folded-dipole", 32, "modes", folded_modes},
        {"folded-dipole", 0.5f, "modes", folded_modes},
        {"yagi", -1, "directors", directors},
        {"yagi", 11, "directors", directors},
        {"yagi", 1.5f, "directors", directors},
        {"yagi", 0, "modes", yagi_modes},
        {"yagi", 12, "modes", yagi_modes},  // 3 elements x 12 = 36 modes
        {"yagi", 2.5f, "modes", yagi_modes},
        {"finite-array", 0, "dipoles", dipoles},
        {"finite-array", 13, "dipoles", dipoles},
        {"finite-array", 1.5f, "dipoles", dipoles},
        {"finite-array", 19, "modes", array_modes},
        {"finite-array", 0.5f, "modes", array_modes},
    };
    for (const count_case& c : cases) {
        const engine_status s = c.run(c.value);
        EXPECT_EQ(s.kind, outcome::refused) << c.analysis << " " << c.input << " = " << c.value;
        EXPECT_EQ(s.input, c.input) << c.analysis << " " << c.input << " = " << c.value;
    }
    // No generator typed: the dipole's INT((N + 1) / 2), the lower middle mode of an even count.
    EXPECT_EQ(dipole_from_typed({1, 15, 0.01f, 6}, std::nullopt).generator_mode, 3);
}

namespace {

// The finest division a single dipole accepts, as 32 modes are refused above. Its 32 segments are
// 0.47 cm each, under 0.005 wavelength at 0.3 GHz, and mode 16 is the exact centre.
dipole_input thin_15_cm_dipole(float freq_ghz) {
    dipole_input in = half_wave_dipole();
    in.freq_ghz = freq_ghz;
    in.modes = 31;
    in.generator_mode = 16;
    return in;
}

}  // namespace

TEST(ShortDipole, ElectricallyShortSegmentsKeepTheirDigits) {
    // 15 cm at 0.3 GHz is 0.15 wavelength: strongly capacitive. Single precision
    // printed 0.1 + j 11880 ohms and -10.9 dB here; the method evaluated in
    // double (an independent re-implementation agrees to 0.01 ohm) gives about
    // 4.2 - j 1290 ohms and a gain near the short dipole's 1.76 dB.
    const dipole_result r = solve_dipole(thin_15_cm_dipole(0.3f));
    ASSERT_TRUE(r.status.ok());
    // The flag is only a notice about the segment length; the solution still counts as solved.
    EXPECT_TRUE(r.short_segments);
    EXPECT_NEAR(r.input_ohm.re, 4.2, 0.05);
    EXPECT_NEAR(r.input_ohm.im, -1290.6, 0.5);
    EXPECT_NEAR(r.gain_db, 1.8, 0.05);
    // The input has no loads and no wire loss, so all the power fed in must be radiated.
    EXPECT_NEAR(r.efficiency_percent, 100, 1e-9);
}

TEST(ShortDipole, ApproachesTheSmallDipoleClosedForm) {
    // 0.05 wavelength: radiation resistance 20 pi^2 (L / lambda)^2 = 0.4935 ohm
    // and directivity 1.5 (1.761 dB). With 32 segments the moment method's
    // current is a little below triangular (nec2c's 31 segments give 0.481),
    // hence 10 % on the resistance; the gain depends only on the pattern shape.
    const double l_over_lambda = 0.15 / 3.0;
    const double r_small = 20 * M_PI * M_PI * l_over_lambda * l_over_lambda;
    const dipole_result r = solve_dipole(thin_15_cm_dipole(0.1f));
    ASSERT_TRUE(r.status.ok());
    // Compared as a ratio, so the tolerance is relative: the resistance may lie between about
    // 0.444 and 0.543 ohm.
    EXPECT_NEAR(r.input_ohm.re / r_small, 1.0, 0.10) << r.input_ohm.re;
    EXPECT_NEAR(r.gain_db, 10 * std::log10(1.5), 0.01);
    EXPECT_LT(r.input_ohm.im, -4000);  // strongly capacitive
}
