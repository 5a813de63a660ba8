// The reflector fed by pattern data files: cos^N feeds written as the horns write their
// files reproduce the closed forms; unequal planes the feed integral; tables that cannot
// feed the dish are refused by name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "aperture/aperture_catalog.h"
#include "aperture/reflector.h"
#include "numeric/format.h"

using namespace miran::numeric;
using namespace miran::aperture;

namespace {

constexpr double pi = 3.14159265358979323846;

// A pattern file as the horns write it: -90..90 degrees in 2 degree steps, power in dB,
// floored at -60, "angle,level" lines in the general number form.
std::string pattern_text(const std::function<double(double)>& power, double first_deg = -90, double last_deg = 90) {
    std::string text;
    for (double a = first_deg; a <= last_deg + 1e-9; a += 2) {
        const double p = power(a * pi / 180);
        const float level = p <= 1e-6 ? -60.0f : static_cast<float>(10 * std::log10(p));
        text += general_number(static_cast<float>(a)) + "," + general_number(level) + "\r\n";
    }
    return text;
}

std::function<double(double)> cos_power(int n) {
    return [n](double t) { return std::pow(std::max(std::cos(t), 0.0), n); };
}

const analysis_desc& reflector() {
    for (const auto& a : aperture_catalog())
        if (a.name == "reflector") return a;
    throw std::logic_error("no reflector");
}

analysis_result run_on_files(double f_over_d, const std::string& e_text, const std::string& h_text,
                             double roughness_cm = 0) {
    input_values v = reflector().defaults();
    v.numbers["freq_ghz"] = 10;
    v.numbers["f_over_d"] = f_over_d;
    v.numbers["diameter_cm"] = 100;
    v.numbers["roughness_cm"] = roughness_cm;
    v.texts["feed"] = "file";
    v.texts["feed_e_file"] = "EPAT.DAT";
    v.texts["feed_h_file"] = "HPAT.DAT";
    v.file_texts["feed_e_file"] = e_text;
    v.file_texts["feed_h_file"] = h_text;
    return reflector().run(v, {});
}

double value(const analysis_result& r, const std::string& name) {
    for (const auto& x : r.values)
        if (x.name == name) return x.value;
    ADD_FAILURE() << "no " << name;
    return NAN;
}

// Simpson's rule in double over 0..b.
double simpson(const std::function<double(double)>& f, double b) {
    const int n = 4000;
    const double h = b / n;
    double s = f(0) + f(b);
    for (int i = 1; i < n; ++i)
        s += f(i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

}  // namespace

TEST(ReflectorFeedFiles, CosinePowerFilesReproduceTheClosedForms) {
    // Within 0.005 of the closed forms: the files hold 2 degree steps of 7 digits, read
    // back linear in dB between them (the measured gap is below 5E-4).
    for (int n : {2, 4, 8}) {
        const std::string text = pattern_text(cos_power(n));
        for (double f_over_d : {0.3, 0.5, 1.0}) {
            reflector_inputs in;
            in.freq_ghz = 10;
            in.f_over_d = static_cast<float>(f_over_d);
            in.diameter_m = 1;
            in.roughness_m = 0.0005f;
            in.exponent_n = n;
            const reflector_results closed = reflector_characteristics(in);
            ASSERT_TRUE(closed.status.ok());
            const analysis_result r = run_on_files(f_over_d, text, text, 0.05);
            ASSERT_TRUE(r.status.ok()) << r.status.input << ": " << r.status.reason;
            const std::string at = "N " + std::to_string(n) + " f/D " + std::to_string(f_over_d);
            EXPECT_NEAR(value(r, "spillover"), closed.spillover, 0.005) << at;
            EXPECT_NEAR(value(r, "taper"), closed.taper, 0.005) << at;
            EXPECT_NEAR(value(r, "roughness"), closed.roughness, 0.005) << at;
            EXPECT_NEAR(value(r, "aperture"), closed.aperture, 0.005) << at;
            // Directivity and beamwidth follow the aperture efficiency (1 % of it: 0.05 dB).
            EXPECT_NEAR(value(r, "directivity_db"), closed.directivity_db, 0.05) << at;
            EXPECT_NEAR(value(r, "beamwidth_deg"), closed.beamwidth_deg, 0.01 * closed.beamwidth_deg) << at;
        }
    }
}

TEST(ReflectorFeedFiles, UnequalPlanesMixAsCosSquaredAndSinSquaredOfPhi) {
    // E-plane cos^2, H-plane cos^8 (power): over phi the feed power averages the two
    // planes and the co-polar aperture field their fields, so
    //   e_s = int_0^t0 (E^2 + H^2) sin / int_0^90 (E^2 + H^2) sin
    //   e_ap = cot^2(t0/2) (int_0^t0 (E + H) tan(t/2))^2 / int_0^90 (E^2 + H^2) sin.
    const double f_over_d = 0.4;
    const double t0 = 2 * std::atan(1 / (4 * f_over_d));
    auto e = [](double t) { return std::cos(t); };
    auto h = [](double t) { return std::pow(std::cos(t), 4); };
    auto power = [&](double t) { return (e(t) * e(t) + h(t) * h(t)) * std::sin(t); };
    const double total = simpson(power, pi / 2);
    const double co = simpson([&](double t) { return (e(t) + h(t)) * std::tan(t / 2); }, t0);
    const double spill = simpson(power, t0) / total;
    const double aperture = co * co / (std::tan(t0 / 2) * std::tan(t0 / 2)) / total;

    const analysis_result r = run_on_files(f_over_d, pattern_text(cos_power(2)), pattern_text(cos_power(8)));
    ASSERT_TRUE(r.status.ok()) << r.status.reason;
    EXPECT_NEAR(value(r, "spillover"), spill, 0.002);
    EXPECT_NEAR(value(r, "aperture"), aperture, 0.002);
    EXPECT_NEAR(value(r, "taper"), aperture / spill, 0.002);

    // A file of one half-plane reads as the whole plane.
    const analysis_result half = run_on_files(f_over_d, pattern_text(cos_power(2), 0, 90), pattern_text(cos_power(8)));
    ASSERT_TRUE(half.status.ok()) << half.status.reason;
    EXPECT_NEAR(value(half, "aperture"), value(r, "aperture"), 1e-6);
}

TEST(ReflectorFeedFiles, TablesThatCannotFeedTheDishAreRefusedByName) {
    const std::string full = pattern_text(cos_power(4));
    struct refusal {
        double f_over_d;
        std::string e_text, h_text;
        std::string input, reason_part;
    };
    const refusal cases[] = {
        // f/D 0.3: the rim is seen at 79.6 degrees; a pattern to 60 degrees is too short.
        {0.3, full, pattern_text(cos_power(4), -60, 60), "feed_h_file", "the dish edge needs 79.6 degrees"},
        // A deep dish (f/D 0.2, rim at 102.7 degrees) needs more than the horns' 90.
        {0.2, full, full, "feed_e_file", "ends at 90.0 degrees; the dish edge needs 102.7 degrees"},
        {0.5, pattern_text(cos_power(4), 10, 90), full, "feed_e_file", "must reach boresight"},
        {0.5, "0,0\r\n", full, "feed_e_file", "two angles"},
        {0.5, full, "", "feed_h_file", "no angle"},
        {0.5, full, "0,0\r\n200,-10\r\n", "feed_h_file", "beyond 180 degrees"},
    };
    for (const auto& c : cases) {
        const analysis_result r = run_on_files(c.f_over_d, c.e_text, c.h_text);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.reason_part;
        EXPECT_EQ(r.status.input, c.input) << c.reason_part;
        EXPECT_NE(r.status.reason.find(c.reason_part), std::string::npos) << r.status.reason;
    }
}

// N is typed as a number and reaches the engine as a count: what is not 2, 4, 6 or 8 as
// typed is refused, never rounded to one that is.
TEST(ReflectorFeed, TypedNIsACountOnlyWhenItIsOne) {
    input_values v = reflector().defaults();
    v.numbers["freq_ghz"] = 10, v.numbers["f_over_d"] = 0.25, v.numbers["diameter_cm"] = 100;
    for (double n : {2.0, 4.0, 6.0, 8.0, 4.5, 3.0, 0.0, -2.0, 10.0, 1e30, -1e30}) {
        v.numbers["exponent_n"] = n;
        const analysis_result r = reflector().run(v, {});
        const bool allowed = n == 2 || n == 4 || n == 6 || n == 8;
        EXPECT_EQ(r.status.ok(), allowed) << n;
        if (!allowed) {
            EXPECT_EQ(r.status.input, "exponent_n") << n;
        }
    }
}
