// NEC-2 decks of the wire analyses: the cards as written, and the decks run through
// nec2c (skipped without it) against the analyses within docs/validation.md's tolerances.
#include "wire/nec_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "nec2c_run.h"
#include "wire/wire_catalog.h"

using namespace miran::wire;
using miran::numeric::analysis_desc;
using miran::numeric::analysis_result;
using miran::numeric::input_values;

namespace {

// The model names wires by their place in m.wires, counted from 1, and those places become the
// tags on the GW cards. Loads, lines and sources then point at a wire and segment as a pair, such
// as {1, 11}.
TEST(NecDeck, WritesEveryCardOfTheModel) {
    nec_model m;
    m.comments = {"two wires"};
    // Each wire is its segment count, both end points and its radius, all in metres, in the order
    // the GW card prints them after the tag.
    m.wires = {{21, 0, -0.25, 0.3, 0, 0.25, 0.3, 0.001}, {1, 0.05, 0, 0, 0.05, 0, 0.1, 0.0005}};
    m.ground = true;
    m.extended_kernel = true;
    m.conductivity_s_per_m = 5.8e7;
    m.loads = {{{1, 11}, {10, -5}}};
    // The minus sign must reach the TL card, because NEC-2 takes a negative characteristic
    // impedance as a line with crossed conductors.
    m.lines = {{{1, 11}, {2, 1}, -100}};
    m.sources = {{{1, 11}, {1, 0.5}}};
    // Evenly spaced frequencies share one FR card: a count of 3, the start and the step, so one RP
    // card serves them all. The start and the step carry the same factor, 1 GHz becoming 999.3333
    // MHz and 0.1 GHz becoming 99.93333 MHz. Over ground the pattern stops at the horizon: 19
    // angles, 5 degrees apart, reach 90.
    EXPECT_EQ(nec_deck_text(m, {1.0, 1.1, 1.2}), "CM two wires\nCE\n"
                                                 "GW 1 21 0 -0.25 0.3 0 0.25 0.3 0.001\n"
                                                 "GW 2 1 0.05 0 0 0.05 0 0.1 0.0005\n"
                                                 "GE 1\nGN 1\nEK\n"
                                                 "LD 4 1 11 11 10 -5\n"
                                                 "LD 5 0 0 0 5.8e+07\n"
                                                 "TL 1 11 2 1 -100 0 0 0 0 0\n"
                                                 "EX 0 1 11 0 1 0.5\n"
                                                 "FR 0 3 0 0 999.3333 99.93333\n"
                                                 "RP 0 19 73 1000 0 0 5 5\n"
                                                 "EN\n");
    // Uneven steps: a frequency and its pattern each; free space: the whole sphere.
    m.ground = false;
    // The steps are 1 and 2 GHz, which one FR card with a single linear step cannot express.
    const std::string uneven = nec_deck_text(m, {1.0, 2.0, 4.0});
    // With no ground the GE flag is 0 and no GN card stands between GE and EK.
    EXPECT_NE(uneven.find("GE 0\nEK\n"), std::string::npos);
    // Each RP must follow its own FR, since RP starts the calculation and a second FR would
    // replace the first before it ran. Here 37 angles, 5 degrees apart, reach 180.
    EXPECT_NE(uneven.find("FR 0 1 0 0 999.3333 0\nRP 0 37 73 1000 0 0 5 5\n"
                          "FR 0 1 0 0 1998.667 0\nRP 0 37 73 1000 0 0 5 5\n"
                          "FR 0 1 0 0 3997.333 0\nRP 0 37 73 1000 0 0 5 5\nEN\n"),
              std::string::npos)
        << uneven;
}

// A place is a fraction of the wire's length: 0.5 of 51 segments is 25.5, inside the 26th. The far
// end 1.0 must give the last segment, not a 52nd.
TEST(NecDeck, SegmentsAndPlaces) {
    EXPECT_EQ(nec_segment_at(51, 0.5), 26);
    EXPECT_EQ(nec_segment_at(51, 0.0), 1);
    EXPECT_EQ(nec_segment_at(51, 1.0), 51);
    EXPECT_EQ(nec_segment_at(15, 0.75), 12);
    EXPECT_EQ(nec_segments(21, 0.15, 1), 21);    // half a wavelength: the least
    EXPECT_EQ(nec_segments(21, 0.15, 30), 151);  // 15 wavelengths: ten each, odd
    // An even minimum is raised to the next odd count, so that the wire keeps a middle segment for
    // a centre feed.
    EXPECT_EQ(nec_segments(20, 0.01, 1), 21);
}

// Matches the whole name. The reference points into the catalogue's own storage, and an unknown
// name throws, which fails the calling test.
const analysis_desc& analysis(const std::string& name) {
    for (const auto& a : wire_catalog())
        if (a.name == name) return a;
    throw std::runtime_error("no analysis " + name);
}

struct against_case {
    const char* analysis;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    // The resistance tolerance is a fraction of nec2c's value. The reactance tolerance is in ohms,
    // because a reactance can pass near zero, where a fraction would allow almost nothing.
    double r_rel, x_ohm;  // docs/validation.md's tolerances at these modes and segments
    double gain_db;       // the largest gain against the analysis's, where it has one (< 0: none)
};

TEST(NecDeck, DecksRunThroughNec2cAgreeWithTheAnalyses) {
    if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
    // The numbers and texts are only what a case sets on top of the analysis's defaults. A gain
    // tolerance of -1 leaves the gain unchecked.
    const std::vector<against_case> cases = {
        {"dipole", {{"freq_ghz", 1}, {"length_cm", 15}, {"radius_cm", 0.01}, {"modes", 31}}, {}, 0.01, 0.08 * 46, 0.05},
        {"dipole",
         {{"freq_ghz", 0.3}, {"length_cm", 48}, {"radius_cm", 0.1}, {"modes", 15}, {"height_cm", 25}},
         {{"ground", "perfect"}},
         0.025,
         6,
         -1},
        {"folded-dipole",
         {{"freq_ghz", 1},
          {"length_cm", 15},
          {"radius1_cm", 0.05},
          {"radius2_cm", 0.05},
          {"separation_cm", 0.5},
          {"modes", 31}},
         {},
         0.03,
         50,
         -1},
        {"yagi",
         {{"freq_ghz", 1},
          {"directors", 1},
          {"radius_cm", 0.1},
          {"reflector_length_cm", 15.5},
          {"fed_length_cm", 14.5},
          {"fed_spacing_cm", 6},
          {"director1_length_cm", 13.5},
          {"director1_spacing_cm", 6},
          {"modes", 11}},
         {},
         0.06,
         25,
         0.5},
        {"finite-array",
         {{"freq_ghz", 1},
          {"dipoles", 4},
          {"length_cm", 14.5},
          {"radius_cm", 0.05},
          {"modes", 9},
          {"dipole2_y_cm", 15},
          {"dipole3_y_cm", 30},
          {"dipole4_y_cm", 45}},
         {},
         0.06,
         10,
         -1},
        {"lpda",
         {{"lower_freq_ghz", 1}, {"upper_freq_ghz", 2}, {"gain_db", 8}, {"radius_cm", 0.5}, {"freq_ghz", 1.5}},
         {{"analyse", "yes"}},
         0.25,
         25,
         -1},
    };
    for (const auto& c : cases) {
        const analysis_desc& a = analysis(c.analysis);
        input_values in = a.defaults();
        for (const auto& [k, v] : c.numbers)
            in.numbers[k] = v;
        for (const auto& [k, v] : c.texts)
            in.texts[k] = v;
        std::string deck;
        // The deck holds just the frequency the analysis runs at. run_nec2c keeps the impedance of
        // the last block it reads but the gains of the first pattern, so a sweep would mix
        // frequencies.
        ASSERT_TRUE(a.nec_deck(in, {in.number_double("freq_ghz")}, deck).ok()) << c.analysis;
        const analysis_result r = a.run(in, {});
        ASSERT_TRUE(r.status.ok()) << c.analysis << ": " << r.status.reason;
        // Looking up a name the analysis did not return gives 0, which then fails against nec2c's
        // impedance.
        std::map<std::string, double> out;
        for (const auto& v : r.values)
            out[v.name] = v.value;
        const nec_result nec = run_nec2c(deck);
        SCOPED_TRACE(std::string(c.analysis) + "\n" + deck);
        EXPECT_NEAR(out["zin_re_ohm"], nec.z.real(), c.r_rel * nec.z.real());
        EXPECT_NEAR(out["zin_im_ohm"], nec.z.imag(), c.x_ohm);
        if (c.gain_db >= 0) {
            // Analyses name their gain differently, so gain_db is taken where present and
            // forward_gain_db otherwise.
            const double g = out.count("gain_db") ? out["gain_db"] : out["forward_gain_db"];
            // The largest gain over every direction in the pattern, wherever the beam points.
            EXPECT_NEAR(g, *std::max_element(nec.gain_dbi.begin(), nec.gain_dbi.end()), c.gain_db);
        }
    }
}

// A refusal names the input at fault, and the same deck string goes through all three calls to
// show that none of them writes to it.
TEST(NecDeck, RefusesWhatTheAnalysisRefuses) {
    const analysis_desc& lpda = analysis("lpda");
    input_values in = lpda.defaults();
    in.numbers["lower_freq_ghz"] = 1;
    in.numbers["upper_freq_ghz"] = 2;
    in.numbers["gain_db"] = 8;
    in.numbers["radius_cm"] = 0.5;
    std::string deck;
    EXPECT_EQ(lpda.nec_deck(in, {1.5}, deck).input, "analyse");
    const analysis_desc& dipole = analysis("dipole");
    input_values d = dipole.defaults();
    d.numbers["length_cm"] = 15;
    d.numbers["radius_cm"] = 0.01;
    // One bad frequency refuses the whole list, even though the first is good.
    EXPECT_EQ(dipole.nec_deck(d, {1.0, -1.0}, deck).input, "freq_ghz");
    // A ground plane makes the height necessary, and the default height does not satisfy it.
    d.texts["ground"] = "perfect";
    EXPECT_EQ(dipole.nec_deck(d, {1.0}, deck).input, "height_cm");
    EXPECT_TRUE(deck.empty());
}

}  // namespace
