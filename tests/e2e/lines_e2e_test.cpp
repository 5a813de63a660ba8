#include "e2e_util.h"

namespace {

// Main menu to "Trans. Lines & Waveguides", then item 1..6.
std::string to_item(int item) {
    std::string k = "<Down><Down><Down><Down><Enter>";
    for (int i = 1; i < item; ++i)
        k += "<Down>";
    return k + "<Enter>";
}
// Answers the attenuation question with a lower-case y (the default N taken back first).
const std::string yes = "<Backspace>y<Enter>";

bool row_is(const std::vector<std::string>& snap, int row, const std::string& text) {
    return e2e::has_text_at(snap, row, 34, text);
}

TEST(LinesE2E, MicrostripDesignOf50OhmOnFr4WithLosses) {
    const e2e::run_result r = e2e::run(to_item(1) + "<Down><Enter>4.4<Enter>.16<Enter>50<Enter><Snap>" + yes +
                                       "10<Enter>.02<Enter><Enter><Snap>");
    ASSERT_EQ(r.snaps.size(), 3u) << r.last();
    EXPECT_TRUE(row_is(r.snaps[0], 5, "Enter characteristic impedance (Ω): 50")) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[0], 7, "Effective dielectric constant=  3.38")) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[0], 8, "The line width is  0.30590 cm")) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[0], 10, "Calculate attenuation (Y/N)? N")) << r.screen(0);
    const auto& s = r.snaps[1];
    EXPECT_TRUE(row_is(s, 10, "Enter the frequency (GHz): 10")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 11, "Enter the dielectric loss tangent: .02")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 12, "Enter the conductivity (mhos/m): 5.800E+07")) << r.screen(1);
    // 27.3 eps_r (eps_eff - 1) tan_delta / (sqrt(eps_eff) (eps_r - 1) lambda0) = 30.50 dB/m.
    EXPECT_TRUE(row_is(s, 14, "Atten. due to conductor = 0.0094 dB/cm")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 15, "Atten. due to dielectric= 0.3050 dB/cm")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 16, "Total attenuation       = 0.3144 dB/cm")) << r.screen(1);
}

TEST(LinesE2E, MicrostripInAirSwitchesFormulaPastUnitRatioAndRestartsWithDefaults) {
    const e2e::run_result r =
        e2e::run(to_item(1) + "<Enter>1<Enter>1<Enter>1<Enter><Snap>" + yes +
                 "10<Enter>.001<Enter><Down><Enter><Snap><Esc><Enter><Enter><Enter>.0001<Enter><Snap>");
    ASSERT_EQ(r.snaps.size(), 4u) << r.last();
    EXPECT_TRUE(row_is(r.snaps[0], 7, "The effective dielectric constant is  1.00")) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[0], 8, "The characteristic impedance is 126.6 Ω")) << r.screen(0);      // 60 ln 8.25
    EXPECT_TRUE(row_is(r.snaps[1], 12, "Enter the conductivity (mhos/m): 4.100E+07")) << r.screen(1);  // gold
    EXPECT_TRUE(row_is(r.snaps[1], 15, "Atten. due to dielectric= 0.0000 dB/cm")) << r.screen(1);
    // The restart shows every earlier value as its default; w/h = 1.0001 takes the wide-strip form.
    EXPECT_TRUE(row_is(r.snaps[2], 3, "Enter the dielectric constant: 1")) << r.screen(2);
    EXPECT_TRUE(row_is(r.snaps[2], 5, "Enter the line width (cm): 1.0001")) << r.screen(2);
    EXPECT_TRUE(row_is(r.snaps[2], 8, "The characteristic impedance is 126.1 Ω")) << r.screen(2);
}

TEST(LinesE2E, FullWaveRefusesZeroFrequencyAndSolvesAnAirSubstrate) {
    const e2e::run_result r =
        e2e::run(to_item(1) +
                 "<Down><Down><Enter>1<Enter>.16<Enter>.5<Enter>0<Enter><Snap><Enter><Enter><Enter>10<Enter><Snap>");
    ASSERT_EQ(r.snaps.size(), 3u) << r.last();
    // Refused: the prompts are blanked and asked again from the first, with the defaults.
    EXPECT_TRUE(row_is(r.snaps[0], 3, "Enter the dielectric constant: 1 ")) << r.screen(0);
    for (int row = 4; row <= 6; ++row)
        EXPECT_EQ(r.snaps[0][size_t(row - 1)].substr(33, 40), std::string(40, ' '));
    const auto& s = r.snaps[1];
    // eps_r 1 is solved as 1.001; the quasi-static line gives 68.2 ohm, the same method in double
    // 68.36 ohm (tests/lines/full_wave_reference.py; 68.8 before the tail's exact integrals).
    EXPECT_TRUE(row_is(s, 8, "The effective dielectric constant is  1.00")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 9, "The characteristic impedance is  68.4 Ω")) << r.screen(1);
    EXPECT_TRUE(row_is(s, 17, "(eef= 1.0007, function=")) << r.screen(1);  // the root, 1.00075 in double
}

TEST(LinesE2E, FullWaveRefusesALineBeyondItsReach) {
    // A 2 cm substrate at 100 GHz is many wavelengths thick: no bound root, refused and asked again.
    const e2e::run_result r = e2e::run(to_item(1) + "<Down><Down><Enter>2.2<Enter>2<Enter>20<Enter>100<Enter><Snap>");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(row_is(r.snaps[0], 3, "Enter the dielectric constant: 2.2 ")) << r.screen(0);
    for (int row : {4, 8, 9, 17, 18})
        EXPECT_EQ(r.snaps[0][size_t(row - 1)].substr(33, 43), std::string(43, ' ')) << row << "\n" << r.screen(0);
}

TEST(LinesE2E, StriplineAnalysisDesignAndUserConductivity) {
    const e2e::run_result r =
        e2e::run(to_item(2) +
                 "<Enter>2.2<Enter>.32<Enter>.266<Enter>0<Enter><Snap><Enter><Esc>"
                 "<Down><Enter><Enter><Enter><Enter>50<Enter><Snap>" +
                 yes + "10<Enter>.001<Enter><Up><Enter><Snap>0<Enter><Snap>50000000.000<Enter><Snap>");
    ASSERT_EQ(r.snaps.size(), 6u) << r.last();
    EXPECT_TRUE(row_is(r.snaps[0], 8, "The characteristic impedance is  49.7 Ω")) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[0], 9, "Higher order mode cutoff at  19.5 GHz")) << r.screen(0);
    // Thin-strip textbook width for 50 ohm is 0.266 cm; t = 0 is computed as b / 1000.
    EXPECT_TRUE(row_is(r.snaps[1], 8, "The line width is  0.2636 cm")) << r.screen(1);
    EXPECT_TRUE(row_is(r.snaps[1], 9, "Higher order mode cutoff at  19.6 GHz")) << r.screen(1);
    // "Other": asked on row R + 1 (R = 10 + 1 after the frequency), 0 refused, then overprinted;
    // nothing of a longer typed form stays behind the exponent form.
    EXPECT_TRUE(row_is(r.snaps[2], 12, "Enter the conductivity (mhos/m):   ")) << r.screen(2);
    EXPECT_TRUE(row_is(r.snaps[3], 12, "Enter the conductivity (mhos/m):   ")) << r.screen(3);
    EXPECT_TRUE(row_is(r.snaps[4], 12, "Enter the conductivity (mhos/m): 5.000E+07     ")) << r.screen(4);
    EXPECT_TRUE(row_is(r.snaps[4], 14, "Atten. due to conductor =")) << r.screen(4);
    EXPECT_TRUE(row_is(r.snaps[4], 16, "Total attenuation       =")) << r.screen(4);
}

TEST(LinesE2E, TemLineImpedancesAndCutoff) {
    struct c {
        int item;
        std::string keys;
        int row;
        std::string text;
    };
    const c cases[] = {
        {3, "1<Enter>.1<Enter>.23<Enter>", 7, "The characteristic impedance is  50.0 Ω"},  // 60 ln 2.3
        {3, "1<Enter>.1<Enter>.23<Enter>", 8, "Higher order mode cutoff at  28.9 GHz"},    // 0.3 / (pi (a + b))
        {3, "2.25<Enter>.1<Enter>.23<Enter>", 7, "The characteristic impedance is  33.3 Ω"},
        {4, "1<Enter>.1<Enter>1<Enter>", 7, "The characteristic impedance is 359.2 Ω"},   // 120 acosh 10
        {4, "1<Enter>.1<Enter>.1<Enter><Snap>", 3, "Enter the dielectric constant: 1 "},  // D <= d refused
        // Losses past single precision are refused and the question is asked again.
        {3, "1<Enter>.1<Enter>.2<Enter>" + yes + "1e30<Enter>1e30<Enter><Enter>", 10, "Calculate attenuation (Y/N)? N"},
    };
    for (const c& k : cases) {
        const e2e::run_result r = e2e::run(to_item(k.item) + k.keys + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(row_is(r.snaps[0], k.row, k.text)) << k.keys << "\n" << r.screen(0);
    }
}

TEST(LinesE2E, RectangularWaveguideTableAndBelowCutoffLosses) {
    const std::string guide = to_item(5) + "2.286<Enter>1.016<Enter>1<Enter>";
    const e2e::run_result r = e2e::run(guide + "10<Enter><Snap>" + yes + ".001<Enter><Enter><Snap>");
    ASSERT_EQ(r.snaps.size(), 3u) << r.last();
    const char* rows[] = {"1 , 0     6.562       158.05", "2 , 0    13.123      cut-off",
                          "0 , 1    14.764      cut-off", "1 , 1    16.156      cut-off",
                          "0 , 2    29.528      cut-off"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(row_is(r.snaps[0], 9 + i, rows[i])) << r.screen(0);
    EXPECT_TRUE(row_is(r.snaps[1], 15, "Enter the dielectric loss tangent: .001")) << r.screen(1);
    EXPECT_TRUE(row_is(r.snaps[1], 18, "Atten. due to conductor = 0.0011 dB/cm")) << r.screen(1);

    const e2e::run_result huge = e2e::run(guide + "10<Enter>" + yes + "1e30<Enter><Enter><Snap>");
    ASSERT_EQ(huge.snaps.size(), 2u) << huge.last();
    EXPECT_TRUE(row_is(huge.snaps[0], 15, "Calculate attenuation (Y/N)? N")) << huge.screen(0);
    EXPECT_TRUE(row_is(huge.snaps[0], 18, std::string(43, ' '))) << huge.screen(0);

    const e2e::run_result below = e2e::run(guide + "6<Enter>" + yes + ".001<Enter><Enter><Snap>");
    ASSERT_EQ(below.snaps.size(), 2u) << below.last();
    EXPECT_TRUE(row_is(below.snaps[0], 9, "1 , 0     6.562      cut-off")) << below.screen(0);
    EXPECT_TRUE(row_is(below.snaps[0], 18, "Atten. due to conductor = below cut-off")) << below.screen(0);
    EXPECT_TRUE(row_is(below.snaps[0], 19, "Atten. due to dielectric= below cut-off")) << below.screen(0);
    EXPECT_TRUE(row_is(below.snaps[0], 20, "Total attenuation       = below cut-off")) << below.screen(0);
}

TEST(LinesE2E, SurfaceWaveguideModes) {
    const e2e::run_result thin = e2e::run(to_item(6) + "2.2<Enter>.16<Enter>10<Enter><Snap>");
    ASSERT_GE(thin.snaps.size(), 1u);
    EXPECT_TRUE(row_is(thin.snaps[0], 7, "There is 1 surface wave mode:")) << thin.screen(0);
    EXPECT_TRUE(row_is(thin.snaps[0], 8, "TM mode:  ß/ko= 1.017097")) << thin.screen(0);

    // TM0 lies in the first scan interval, just past a pole of tan; the dispersion root is 3.0900846.
    const e2e::run_result pole = e2e::run(to_item(6) + "10<Enter>1.1<Enter>10<Enter><Snap>");
    ASSERT_GE(pole.snaps.size(), 1u);
    EXPECT_TRUE(row_is(pole.snaps[0], 7, "There are 5 surface wave modes")) << pole.screen(0);
    const char* modes[] = {"TM mode:  ß/ko= 1.021768", "TE mode:  ß/ko= 2.128015", "TM mode:  ß/ko= 2.444161",
                           "TE mode:  ß/ko= 2.931024", "TM mode:  ß/ko= 3.090085"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(row_is(pole.snaps[0], 8 + i, modes[i])) << pole.screen(0);

    // Fifteen modes: the first thirteen, then the arrows scroll to the last (TM0).
    const e2e::run_result many = e2e::run(to_item(6) + "2.2<Enter>10<Enter>10<Enter><Snap><Down><Down><Down><Snap>");
    ASSERT_GE(many.snaps.size(), 2u);
    EXPECT_TRUE(row_is(many.snaps[0], 7, "There are 15 surface wave modes")) << many.screen(0);
    EXPECT_TRUE(row_is(many.snaps[0], 8, "TM mode:  ß/ko= 1.026075")) << many.screen(0);
    EXPECT_TRUE(row_is(many.snaps[0], 21, "Modes  1 to 13 of 15;")) << many.screen(0);
    EXPECT_TRUE(row_is(many.snaps[1], 8, "TM mode:  ß/ko= 1.144352")) << many.screen(1);
    EXPECT_TRUE(row_is(many.snaps[1], 20, "TM mode:  ß/ko=")) << many.screen(1);
    EXPECT_TRUE(row_is(many.snaps[1], 21, "Modes  3 to 15 of 15;")) << many.screen(1);

    // A count of three digits is printed in three places.
    const e2e::run_result thick = e2e::run(to_item(6) + "2.2<Enter>100<Enter>10<Enter><Snap>");
    ASSERT_GE(thick.snaps.size(), 1u);
    EXPECT_TRUE(row_is(thick.snaps[0], 7, "There are 147 surface wave modes")) << thick.screen(0);
    EXPECT_TRUE(row_is(thick.snaps[0], 21, "Modes   1 to  13 of 147;")) << thick.screen(0);
}

}  // namespace

namespace {

TEST(LinesE2E, GratingLobeSurfaceWavesRefuseASlabWithTooManyModesAndGoOn) {
    // 6 / 2 cm / 1E10 GHz overflowed the mode count and aborted the program; now the
    // input-error box, the three questions blanked and asked again, and a good slab taken.
    const std::string to_calculation =
        "<Down><Enter><Down><Down><Enter>.5<Enter>.6<Enter><Backspace><Backspace>60<Enter>"
        "<Backspace>Y<Enter><Enter>";
    const e2e::run_result r = e2e::run(to_calculation + "6<Enter>2<Enter>1E10<Enter><Snap>" +
                                       "10.2<Enter>.127<Enter>10<Enter><Snap><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 2u) << r.last();
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 16, 30, "Enter the dielectric constant:  ")) << r.screen(0);
    for (int row : {17, 18})
        EXPECT_EQ(r.snaps[0][size_t(row - 1)].substr(29, 45), std::string(45, ' ')) << row << "\n" << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 18, 3, "ß/ko=1.04")) << r.screen(1);
}

}  // namespace

namespace {

TEST(LinesE2E, WideMicrostripConductorLossLevelsOffInsteadOfTurningNegative) {
    // eps_r 2.2, h 0.1 cm, 10 GHz, tan delta 0.001, copper. At w/h = 40 the screen showed
    // -0.0169 dB/cm; now about its w/h = 10 value (Wheeler's rule: 0.0087 dB/cm at both).
    const struct {
        const char* width_cm;
        const char* conductor;
        const char* total;
    } cases[] = {{"1", "Atten. due to conductor = 0.0130 dB/cm", "Total attenuation       = 0.0250 dB/cm"},
                 {"4", "Atten. due to conductor = 0.0135 dB/cm", "Total attenuation       = 0.0265 dB/cm"}};
    for (const auto& c : cases) {
        const e2e::run_result r = e2e::run(to_item(1) + "<Enter>2.2<Enter>.1<Enter>" + c.width_cm + "<Enter>" + yes +
                                           "10<Enter>.001<Enter><Enter><Snap>");
        ASSERT_GE(r.snaps.size(), 1u) << r.last();
        EXPECT_TRUE(row_is(r.snaps[0], 14, c.conductor)) << r.screen(0);
        EXPECT_TRUE(row_is(r.snaps[0], 16, c.total)) << r.screen(0);
    }
}

}  // namespace
