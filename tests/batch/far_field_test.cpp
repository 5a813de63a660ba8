// --far-field FILE: the complex far field over the sphere. Its largest gain is the gain the
// analysis prints, its power integral gives back the accepted power (the efficiency), its
// principal cuts are the pattern table, and what it cannot be written for is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch/far_field.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch_run.h"

using batch_test::lines_of;
using batch_test::run;
using batch_test::slurp;
using batch_test::split;

namespace {

constexpr double pi = 3.14159265358979323846;

struct direction {
    double theta, phi, gain_dbi;
};

std::vector<direction> read_far_field(const std::string& text) {
    std::vector<direction> out;
    const auto lines = lines_of(text);
    EXPECT_EQ(lines.at(0), "theta_deg,phi_deg,e_theta_re,e_theta_im,e_phi_re,e_phi_im,gain_dbi");
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto c = split(lines[i]);
        EXPECT_EQ(c.size(), 7u) << lines[i];
        const double et = std::hypot(std::stod(c[2]), std::stod(c[3]));
        const double ep = std::hypot(std::stod(c[4]), std::stod(c[5]));
        EXPECT_TRUE(std::isfinite(et + ep)) << lines[i];
        out.push_back({std::stod(c[0]), std::stod(c[1]), std::stod(c[6])});
    }
    return out;
}

// The value of an output as the text report prints it ("  gain_db   2.2 dB  ...").
std::string printed(const std::string& report, const std::string& name) {
    for (const auto& line : lines_of(report)) {
        const auto words =
            split(line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')), ' ');
        if (!words.empty() && words[0] == name)
            for (size_t i = 1; i < words.size(); ++i)
                if (!words[i].empty()) return words[i];
    }
    return "";
}

// The sum of gain sin(theta) over the grid (trapezoid in theta, whole periods in phi), over 4 pi.
double power_integral(const std::vector<direction>& d) {
    double top = 0, step_t = 1e9, step_p = 1e9;
    for (const auto& x : d) {
        top = std::max(top, x.theta);
        if (x.theta > 0) step_t = std::min(step_t, x.theta);
        if (x.phi > 0) step_p = std::min(step_p, x.phi);
    }
    double sum = 0;
    for (const auto& x : d) {
        const double w = x.theta == 0 || x.theta == top ? 0.5 : 1;
        sum += w * std::pow(10, x.gain_dbi / 10) * std::sin(x.theta * pi / 180);
    }
    return sum * (step_t * pi / 180) * (step_p * pi / 180) / (4 * pi);
}

const std::string dipole = "dipole freq_ghz=1 length_cm=15 radius_cm=0.01 modes=11";
const std::string yagi = "yagi freq_ghz=1 directors=1 radius_cm=0.1 modes=5 reflector_length_cm=15.5 "
                         "fed_length_cm=14.5 fed_spacing_cm=6 director1_length_cm=13.5 director1_spacing_cm=6";
const std::string lpda = "lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=0.2 analyse=yes freq_ghz=1.5";
const std::string pair = "finite-array freq_ghz=1 dipoles=2 length_cm=14.5 radius_cm=0.05 modes=5 dipole2_y_cm=10";
const std::string folded = "folded-dipole freq_ghz=1 length_cm=14.5 radius1_cm=0.1 radius2_cm=0.1 separation_cm=1 "
                           "modes=11";

// X-band horns with the phase errors of practice (up to 85 degrees), and the guide's patches.
const std::string horns[] = {
    "e-sectoral-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=2.286 length_cm=30",
    "h-sectoral-horn freq_ghz=10 e_plane_cm=1.016 h_plane_cm=13 length_cm=30",
    "pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=13 length_cm=30",
    "conical-horn freq_ghz=10 radius_cm=4 length_cm=30",
    "corrugated-horn freq_ghz=10 radius_cm=4 length_cm=30",
};
const std::string patches[] = {
    "rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5",
    "circ-patch radius_cm=2 eps_r=2.2 height_cm=.158",
    "aperture-patch eps_r=2.2 height_cm=.16 length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 "
    "slot_length_cm=1.2 slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=.6",
};

// Each case's strongest direction lies on the default 2:5 grid (broadside, the zenith, +x).
TEST(BatchFarField, LargestGainIsThePrintedGain) {
    struct peak_case {
        std::string args, output;
    };
    const peak_case cases[] = {
        {dipole, "gain_db"},
        {dipole + " conductor=copper ground=perfect height_cm=7.5", "gain_db"},
        {yagi, "forward_gain_db"},
        {yagi + " ground=perfect height_cm=15", "forward_gain_db"},
        {lpda, "forward_gain_db"},
        {folded + " ground=perfect height_cm=7.5", "peak_gain_dbi"},
        {pair + " ground=perfect height_cm=7.5", "peak_gain_dbi"},
        {"linear-array", "directivity_db"},
        {"linear-array elements=8 amplitude=chebyshev element=dipole polarization=Y ground_cm=7.5", "directivity_db"},
        {"planar-array element=rect-patch", "directivity_db"},
        {horns[0], "directivity_db"},
        {horns[1], "directivity_db"},
        {horns[2], "directivity_db"},
        {horns[3], "directivity_db"},
        {horns[4], "directivity_db"},
        {patches[0], "directivity_db"},
        {patches[1], "directivity_db"},
        {patches[2], "directivity_db"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args + " --far-field f.csv");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        const std::string value = printed(r.out, c.output);
        ASSERT_FALSE(value.empty()) << c.args << "\n" << r.out;
        const auto d = read_far_field(slurp(r.dir / "f.csv"));
        double best = -1e9;
        for (const auto& x : d)
            best = std::max(best, x.gain_dbi);
        const size_t point = value.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(value.size() - point - 1);
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, best);
        EXPECT_EQ(text, value) << c.args;
    }
}

// The trapezoid over 2:5 degrees and the kernel's constants (60 ohm against 377) agree
// with the input power within 0.2 % (measured: 0.0 % for the dipole, 0.05 % for the Yagi,
// 0.14 % for the LPDA); over a copper wire the sum is the efficiency. The arrays' gain is
// their directivity, so their sum is 1: the 5 x 5 patch array's narrow beam, cut at the
// horizon, needs 1:2 (its error falls as the step squared: 0.45 % at 2:5, 0.11 % at 1:2).
TEST(BatchFarField, PowerOverTheSphereIsTheAcceptedPower) {
    struct power_case {
        std::string args;
        double expected;
        size_t rows;
    };
    const power_case cases[] = {
        {dipole, 1, 91 * 72},
        {dipole + " --far-field-step 1:2", 1, 181 * 180},
        {yagi, 1, 91 * 72},
        {lpda, 1, 91 * 72},
        {pair, 1, 91 * 72},
        {folded + " ground=perfect height_cm=7.5", 1, 46 * 72},
        {"linear-array", 1, 91 * 72},
        {"planar-array element=rect-patch --far-field-step 1:2", 1, 91 * 180},
        // A patch's directivity is its own field's integral (Simpson over 24 intervals).
        {patches[0], 1, 46 * 72},
        {patches[1], 1, 46 * 72},
        {patches[2], 1, 46 * 72},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args + " --far-field f.csv");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        const auto d = read_far_field(slurp(r.dir / "f.csv"));
        EXPECT_EQ(d.size(), c.rows) << c.args;
        EXPECT_NEAR(power_integral(d), c.expected, 0.002) << c.args;
    }
    const auto lossy = run(dipole + " conductor=copper ground=perfect height_cm=7.5 --format csv --far-field f.csv");
    ASSERT_EQ(lossy.status, 0) << lossy.err;
    const auto head = split(lines_of(lossy.out).at(0)), row = split(lines_of(lossy.out).at(1));
    const double efficiency = std::stod(
        row.at(static_cast<size_t>(std::find(head.begin(), head.end(), "efficiency_percent") - head.begin())));
    ASSERT_LT(efficiency, 99.5);
    EXPECT_NEAR(power_integral(read_far_field(slurp(lossy.dir / "f.csv"))), efficiency / 100, 0.002);
}

// The array's E- and H-plane table (the stronger plane at 0 dB) over the ground is the
// phi = 90 and phi = 0 cuts: theta = |angle|, the negative angles at phi + 180. Within
// 0.001 dB: the table's angles go through the kernel's 0.0174533 rad a degree, which near
// the horizon moves the ground's factor by up to 0.0007 dB.
TEST(BatchFarField, PrincipalCutsAreThePatternTable) {
    const std::string args = pair + " dipole2_feed_re_v=0 dipole2_feed_im_v=1 ground=perfect height_cm=10";
    const auto table = run(args + " --table pattern --format csv --far-field f.csv --far-field-step 1:90");
    ASSERT_EQ(table.status, 0) << table.err;
    std::map<std::pair<int, int>, double> gain;
    double peak = -1e9;
    for (const auto& x : read_far_field(slurp(table.dir / "f.csv"))) {
        gain[{static_cast<int>(x.theta), static_cast<int>(x.phi)}] = x.gain_dbi;
        if (x.phi == 0 || x.phi == 90 || x.phi == 180 || x.phi == 270) peak = std::max(peak, x.gain_dbi);
    }
    const auto lines = lines_of(table.out);
    ASSERT_EQ(lines.size(), 182u);
    int compared = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto c = split(lines[i]);
        const int angle = std::stoi(c[0]);
        const double e = std::stod(c[1]), h = std::stod(c[2]);
        const int theta = std::abs(angle);
        if (e > -40) {
            EXPECT_NEAR(gain.at({theta, angle < 0 ? 270 : 90}) - peak, e, 1e-3) << angle;
            ++compared;
        }
        if (h > -40) {
            EXPECT_NEAR(gain.at({theta, angle < 0 ? 180 : 0}) - peak, h, 1e-3) << angle;
            ++compared;
        }
    }
    EXPECT_GT(compared, 200);
}

// The planar array's cut table holds E-theta and E-phi apart, under the cut's strongest
// component: the file's components on the same cut (phi = 30 and 210) give it back.
TEST(BatchFarField, ArrayComponentsAreItsCutTable) {
    const std::string args = "planar-array elements_x=4 elements_y=3 element=dipole polarization=X ground_cm=5 "
                             "amplitude=taylor phase=shift phase_shift_x_deg=40 cut_deg=30 increment_deg=1";
    const auto r = run(args + " --table pattern --format csv --far-field f.csv --far-field-step 1:30");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::pair<int, int>, std::pair<double, double>> power;  // (theta, phi) -> |E_theta|^2, |E_phi|^2
    double peak = 0;
    for (const auto& line : lines_of(slurp(r.dir / "f.csv"))) {
        const auto c = split(line);
        if (c[0] == "theta_deg") continue;
        const int theta = std::stoi(c[0]), phi = std::stoi(c[1]);
        if (phi != 30 && phi != 210) continue;
        const double pt = std::norm(std::complex<double>(std::stod(c[2]), std::stod(c[3])));
        const double pp = std::norm(std::complex<double>(std::stod(c[4]), std::stod(c[5])));
        power[{theta, phi}] = {pt, pp};
        peak = std::max({peak, pt, pp});
    }
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 182u);
    int compared = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto c = split(lines[i]);
        const int angle = static_cast<int>(std::lround(std::stod(c[0])));
        const auto [pt, pp] = power.at({std::abs(angle), angle < 0 ? 210 : 30});
        for (const auto& [level, p] : {std::pair{std::stod(c[1]), pt}, std::pair{std::stod(c[2]), pp}})
            if (level > -40) {
                EXPECT_NEAR(10 * std::log10(p / peak), level, 1e-3) << angle;
                ++compared;
            }
    }
    EXPECT_GT(compared, 150);
}

// --cut's great circles are the far field itself: the array's E- and H-plane table over the
// ground (broadside at the zenith), under the stronger plane's peak as the cuts are under
// the largest of theirs, is phi = 90 and 0.
TEST(BatchFarField, CutsThroughTheZenithAreThePatternTable) {
    const std::string args = pair + " dipole2_feed_re_v=0 dipole2_feed_im_v=1 ground=perfect height_cm=10";
    const auto table = run(args + " --table pattern --format csv");
    ASSERT_EQ(table.status, 0) << table.err;
    const auto* a = miran::batch::find_analysis("finite-array");
    ASSERT_NE(a, nullptr);
    std::vector<std::string> words;
    for (const auto& w : split(args, ' '))
        if (w.find('=') != std::string::npos) words.push_back(w);
    miran::batch::request req;
    ASSERT_TRUE(miran::batch::read_request(*a, words, {}, req).ok());
    std::vector<miran::figures::pattern_trace> cuts;
    ASSERT_TRUE(miran::batch::far_field_cuts(a->far_field->build(req.values, {}), {90, 0}, cuts).ok());
    ASSERT_EQ(cuts.size(), 2u);
    ASSERT_EQ(cuts[0].angle_deg.size(), 361u);  // -90 to 90 every half degree, over the ground
    EXPECT_EQ(cuts[0].label.substr(0, 14), "phi = 90 deg, ");
    const auto lines = lines_of(table.out);
    int compared = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto c = split(lines[i]);
        const auto at = static_cast<size_t>(2 * (std::stod(c[0]) + 90));
        ASSERT_EQ(cuts[0].angle_deg[at], std::stod(c[0]));
        for (size_t plane = 0; plane < 2; ++plane)
            if (const double level = std::stod(c[1 + plane]); level > -40) {
                EXPECT_NEAR(cuts[plane].level_db[at], level, 1e-3) << c[0];
                ++compared;
            }
    }
    EXPECT_GT(compared, 300);
}

TEST(BatchFarField, CutPlotIsDrawnOrRefused) {
    const auto ok = run(dipole + " --plot c.png --cut phi=0,45");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(slurp(ok.dir / "c.png").substr(1, 3), "PNG");
    struct bad {
        std::string args, says;
    };
    const bad cases[] = {
        {dipole + " --cut phi=45", "--cut: needs --plot FILE"},
        {dipole + " --plot c.png --cut theta=45", "is not phi=DEG"},
        {dipole + " --plot c.png --cut phi=4x", "\"4x\" is no azimuth"},
        {dipole + " --plot c.png --cut phi=0,1,2,3,4,5,6,7,8,9,10", "at most 10"},
        {"dipole-rcs freq_ghz=1 length_cm=15 radius_cm=0.01 --plot c.png --cut phi=0", "no far field to cut"},
        {"dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=1:2:0.5 --plot c.png --cut phi=0", "one computation"},
        {pair + " --plot c.png --cut phi=0 --table pattern", "not --table pattern"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.files(), std::vector<std::string>{}) << c.args;
    }
}

// nec2c's pattern of the program's own deck (--format nec, the same frame): the complex
// E_theta and E_phi at 1 V, direction by direction, within 10 dB of the peak. The dipole
// over ground agrees to 0.06 dB (its input impedance's share) and 0.6 degrees (measured);
// the two-dipole array, 5 modes against nec2c's 31 segments, to 0.65 dB and 7 degrees.
TEST(BatchFarField, FieldsAreNec2cOnTheSameDeck) {
    if (std::system("command -v nec2c >/dev/null 2>&1") != 0) GTEST_SKIP() << "nec2c is not installed";
    struct nec_case {
        std::string args;
        double db, degrees;
    };
    const nec_case cases[] = {
        {"dipole freq_ghz=1 length_cm=15 radius_cm=0.01 modes=31 ground=perfect height_cm=10", 0.1, 2},
        {pair + " dipole2_feed_re_v=0 dipole2_feed_im_v=1", 1, 10},
    };
    for (const auto& c : cases) {
        const auto ff = run(c.args + " --far-field f.csv --far-field-step 5:5");
        ASSERT_EQ(ff.status, 0) << ff.err;
        const auto deck = run(c.args + " --format nec --out d.nec");
        ASSERT_EQ(deck.status, 0) << deck.err;
        const std::string cmd = "cd '" + deck.dir.string() + "' && nec2c -i d.nec -o d.out >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::map<std::pair<int, int>, std::pair<std::complex<double>, std::complex<double>>> mine;
        for (const auto& line : lines_of(slurp(ff.dir / "f.csv"))) {
            const auto v = split(line);
            if (v[0] == "theta_deg") continue;
            mine[{std::stoi(v[0]), std::stoi(v[1])}] = {{std::stod(v[2]), std::stod(v[3])},
                                                        {std::stod(v[4]), std::stod(v[5])}};
        }
        // THETA PHI VERTC HORIZ TOTAL AXIAL TILT [SENSE] |E_theta| phase |E_phi| phase.
        struct nec_row {
            int theta, phi;
            double total;
            std::complex<double> et, ep;
        };
        std::vector<nec_row> rows;
        bool in_pattern = false;
        for (const auto& line : lines_of(slurp(deck.dir / "d.out"))) {
            if (line.find("RADIATION PATTERNS") != std::string::npos) in_pattern = true;
            std::vector<double> n;
            for (const auto& w : split(line, ' ')) {
                char* end = nullptr;
                const double v = std::strtod(w.c_str(), &end);
                if (!w.empty() && *end == '\0') n.push_back(v);
            }
            if (!in_pattern) continue;
            if (n.size() < 11) {
                if (!rows.empty()) break;  // the pattern's block ends
                continue;
            }
            const size_t k = n.size();
            rows.push_back({static_cast<int>(std::lround(n[0])), static_cast<int>(std::lround(n[1])) % 360, n[4],
                            std::polar(n[k - 4], n[k - 3] * pi / 180), std::polar(n[k - 2], n[k - 1] * pi / 180)});
        }
        ASSERT_GT(rows.size(), 600u) << c.args;
        double peak = -1e9;
        for (const auto& x : rows)
            peak = std::max(peak, x.total);
        int compared = 0;
        for (const auto& x : rows) {
            if (x.total < peak - 10) continue;
            const auto [et, ep] = mine.at({x.theta, x.phi});
            const double strongest = std::max(std::abs(x.et), std::abs(x.ep));
            for (const auto& [a, b] : {std::pair{et, x.et}, std::pair{ep, x.ep}}) {
                if (std::abs(b) < 0.3 * strongest) continue;
                EXPECT_NEAR(20 * std::log10(std::abs(a) / std::abs(b)), 0, c.db)
                    << c.args << " " << x.theta << "," << x.phi;
                EXPECT_NEAR(std::remainder(std::arg(a) - std::arg(b), 2 * pi) * 180 / pi, 0, c.degrees)
                    << c.args << " " << x.theta << "," << x.phi;
                ++compared;
            }
        }
        EXPECT_GT(compared, 100) << c.args;
    }
}

// A horn's or a patch's pattern table is its phi = 0 (E-plane) and phi = 90 (H-plane) cuts
// below the largest gain, the negative angles at phi + 180: to the table's printed 0.01 dB
// (half of it, and the program's dB factor 0.4343 against 1 / ln 10, 0.0008 dB at -60).
TEST(BatchFarField, HornAndPatchCutsAreTheirPatternTables) {
    std::vector<std::string> cases;
    for (const auto& h : horns)
        cases.push_back(h + " increment_deg=1");
    cases.insert(cases.end(), std::begin(patches), std::end(patches));
    for (const auto& args : cases) {
        const auto r = run(args + " --table pattern --format csv --far-field f.csv --far-field-step 1:90");
        ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
        std::map<std::pair<int, int>, double> gain;
        double peak = -1e9;
        for (const auto& x : read_far_field(slurp(r.dir / "f.csv"))) {
            gain[{static_cast<int>(x.theta), static_cast<int>(x.phi)}] = x.gain_dbi;
            peak = std::max(peak, x.gain_dbi);
        }
        EXPECT_EQ(gain.size(), 91u * 4) << args << ": theta to 90 only";
        const auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 182u) << args;
        int compared = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            const auto c = split(lines[i]);
            const int angle = static_cast<int>(std::lround(std::stod(c[0])));
            const double e = std::stod(c[1]), h = std::stod(c[2]);
            const int theta = std::abs(angle);
            if (e > -60) {
                EXPECT_NEAR(gain.at({theta, angle < 0 ? 180 : 0}) - peak, e, 0.0058) << args << " E at " << angle;
                ++compared;
            }
            if (h > -60) {
                EXPECT_NEAR(gain.at({theta, angle < 0 ? 270 : 90}) - peak, h, 0.0058) << args << " H at " << angle;
                ++compared;
            }
        }
        EXPECT_GT(compared, 150) << args;
    }
}

TEST(BatchFarField, RequestsItCannotBeWrittenForAreRefused) {
    struct bad {
        std::string args, says;
    };
    const bad cases[] = {
        {"dipole-rcs freq_ghz=1 length_cm=15 radius_cm=0.01 --far-field f.csv", "dipole-rcs has no far field"},
        {dipole + " --far-field-step 2:5", "--far-field-step: needs --far-field FILE"},
        {dipole + " --far-field f.csv --far-field-step 7:5", "theta step \"7\" must divide 90"},
        {dipole + " --far-field f.csv --far-field-step 2:7", "phi step \"7\" must divide 360"},
        {dipole + " --far-field f.csv --far-field-step 2", "is not THETA:PHI"},
        {dipole + " --far-field f.csv --far-field-step 0:5", "theta step"},
        {dipole + " --far-field f.csv --far-field-step 0.05:0.05", "more than 1000000"},
        {dipole + " --far-field f.csv --format nec", "--far-field: is not written with --format nec"},
        {"dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=1:2:0.5 --far-field f.csv", "--far-field"},
        {"lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=0.2 --far-field f.csv", "analyse: must be yes"},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=-1 --far-field f.csv", "radius_cm"},
        {"pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=13 length_cm=0 --far-field f.csv", "length_cm"},
        {"circ-patch radius_cm=2 eps_r=0.5 height_cm=.158 --far-field f.csv", "eps_r"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.files(), std::vector<std::string>{}) << c.args;
    }
}

}  // namespace
