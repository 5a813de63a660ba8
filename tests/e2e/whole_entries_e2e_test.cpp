// Values typed where a prompt ends a few cells before its panel's edge reach
// the engine whole: each screen shows what `miran run` computes for the whole
// value, which differs in the printed digits from the value cut at the edge.
#include <string>

#include "e2e_util.h"

namespace {

struct whole_case {
    const char* name;
    std::string keys;
    int row, col;
    const char* shown;  // miran run's result for the whole value
};

}  // namespace

TEST(WholeEntriesE2E, ValuesTypedPastThePanelsEdgeAreComputedWhole) {
    const whole_case cases[] = {
        // miran run yagi freq_ghz=1 directors=1 radius_cm=0.1 modes=1 reflector_length_cm=15.5
        //   fed_length_cm=14.5 fed_spacing_cm=6.5 director1_length_cm=13.5 director1_spacing_cm=6.5:
        // 22.49 + j40.94 ohm, F/B 8.83 dB (spacings cut to "6." gave 19.5 + j33.3, 10.1 dB).
        {"yagi impedance",
         "<Enter><Down><Down><Down><Enter>1<Enter>1<Enter>.1<Enter><Backspace>1<Enter>15.5<Enter>14.5<Enter>"
         "6.5<Enter>13.5<Enter>6.5<Enter><Snap>",
         18, 30, "Input impedance=  22.5    40.9 \u03a9"},
        {"yagi front-to-back",
         "<Enter><Down><Down><Down><Enter>1<Enter>1<Enter>.1<Enter><Backspace>1<Enter>15.5<Enter>14.5<Enter>"
         "6.5<Enter>13.5<Enter>6.5<Enter><Snap>",
         20, 30, "Front-to-back ratio=  8.8 dB"},
        // miran run rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.38 --table impedance
        // (probe_cm=0.3: 3.108 GHz 49.7 + j86.5).
        {"rectangular patch probe distance",
         "<Down><Down><Down><Enter><Enter>3<Enter>4<Enter>2.2<Enter>.158<Enter><Backspace>0.38<Enter><Enter><Snap>", 17,
         33, "     3.108           (  46.7) +j (   82.4)"},
        // miran run aperture-patch eps_r=2.2 height_cm=.16 length_cm=4 width_cm=3 feed_eps_r=2.2
        //   feed_height_cm=.16 slot_length_cm=1.2 slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=0.919
        //   --table impedance (stub_length_cm=0.91: 2.363 GHz 48.6 - j43.0).
        {"aperture-coupled patch stub",
         "<Down><Down><Down><Enter><Down><Down><Enter>2.2<Enter>.16<Enter>4<Enter>3<Enter>2.2<Enter>.16<Enter>"
         "1.2<Enter>.1<Enter>.5<Enter>0.919<Enter><Enter><Snap>",
         20, 33, "     2.363           (  48.6) +j (  -42.1)"},
        // miran run finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=15
        //   dipole2_feed_im_v=-0.156 --table input_impedance (dipole2_feed_im_v=-0.15: 62.5 + j10.6).
        {"finite array feed voltage",
         "<Down><Enter><Down><Down><Down><Enter>1<Enter>2<Enter>15<Enter>.01<Enter><Enter><Enter>"
         "<Enter><Enter><Enter><Enter><Enter>15<Enter><Enter><Backspace>-0.156<Enter><Snap>",
         19, 33, "Zin(2)=  62.6    10.5"},
    };
    for (const auto& c : cases) {
        const auto r = e2e::run(c.keys, {}, "whole");
        ASSERT_GE(r.snaps.size(), 1u) << c.name;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], c.row, c.col, c.shown)) << c.name << "\n" << r.screen(0);
    }
}
