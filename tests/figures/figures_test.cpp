// The plot images: each file type is what its readers expect, and each kind of plot
// looks as it did when its reference image was last looked at and stored.
//
// After a deliberate change to the drawing, look at the new images and store them:
//   MIRAN_REGENERATE_FIGURES=1 build/tests/figures/miran_figures_tests
// (the references are tests/figures/reference/*.png).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "figures/figures.h"

using namespace miran::figures;

namespace fs = std::filesystem;

namespace {

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool decode_png(const std::string& bytes, image& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// A cos^n power pattern in dB, -90 to 90 degrees: the main beam of a horn-like feed.
std::vector<double> cos_pattern_db(const std::vector<double>& angle_deg, double n) {
    std::vector<double> level;
    for (double a : angle_deg) {
        const double c = std::cos(a * M_PI / 180);
        level.push_back(c > 1e-6 ? 10 * n * std::log10(c) : -60);
    }
    return level;
}

pattern_figure two_cut_pattern(pattern_style style) {
    pattern_figure fig;
    fig.title = "test-pattern n_e=2 n_h=6";
    fig.style = style;
    std::vector<double> angles;
    for (int a = -90; a <= 90; a += 2)
        angles.push_back(a);
    fig.cuts.push_back({"E-plane", angles, cos_pattern_db(angles, 2)});
    fig.cuts.push_back({"H-plane", angles, cos_pattern_db(angles, 6)});
    return fig;
}

// Two sweeps of the two cuts on a 45 dB range: a colour per sweep, a line per plane, and
// the screen's rings for a range that is no multiple of 10 (at -35, -25, -15, -5 dB).
pattern_figure overlaid_pattern() {
    pattern_figure fig = two_cut_pattern(pattern_style::polar);
    fig.range_db = 45;
    for (size_t i = 0; i < 2; ++i) {
        fig.cuts[i].colour = 0;
        fig.cuts[i].dash = static_cast<int>(i);
        fig.cuts[i].label += ", n=1";
        pattern_trace c = fig.cuts[i];
        c.level_db = cos_pattern_db(c.angle_deg, i == 0 ? 1 : 3);
        c.colour = 1;
        c.label = (i == 0 ? "E-plane" : "H-plane") + std::string(", n=2");
        fig.cuts.push_back(c);
    }
    return fig;
}

// A series RLC across 0.8 to 1.2 GHz, resonant at 1 GHz with R = 50 ohm: the locus is
// the r = 1 circle through the centre of the chart.
impedance_figure series_rlc(bool with_extra_panel) {
    impedance_figure fig;
    fig.title = "test-impedance series RLC, 50 ohm at 1 GHz";
    impedance_trace t;
    const double l_h = 40e-9, c_f = 1.0 / (std::pow(2 * M_PI * 1e9, 2) * l_h);
    for (int i = 0; i <= 40; ++i) {
        const double f = 0.8 + 0.01 * i, w = 2 * M_PI * f * 1e9;
        t.x.push_back(f);
        t.z_ohm.emplace_back(50, w * l_h - 1 / (w * c_f));
    }
    fig.traces.push_back(t);
    if (with_extra_panel) {
        xy_panel gain{"Gain (dBi)", {{"", t.x, {}}}};
        for (double f : t.x)
            gain.traces[0].y.push_back(2.1 + 0.5 * (f - 1));
        fig.extra_panels.push_back(gain);
    }
    return fig;
}

// A further panel that names its curves: the computed gain beside a dashed design value.
impedance_figure with_design_value() {
    impedance_figure fig = series_rlc(true);
    xy_trace& computed = fig.extra_panels[0].traces[0];
    computed.label = "computed";
    xy_trace design{"design gain", computed.x, std::vector<double>(computed.x.size(), 2.15), 0, 1};
    fig.extra_panels[0].traces.push_back(design);
    return fig;
}

// Two loads against a scan angle instead of a frequency: a legend, angle markers.
impedance_figure two_traces_against_angle() {
    impedance_figure fig;
    fig.title = "test-impedance two loads against angle";
    fig.x_label = "Scan angle (deg)";
    fig.x_unit = "deg";
    for (double r : {25.0, 100.0}) {
        impedance_trace t;
        t.label = "R=" + std::to_string(static_cast<int>(r));
        for (int a = 0; a <= 80; a += 5) {
            t.x.push_back(a);
            t.z_ohm.emplace_back(r / std::cos(a * M_PI / 180), 40 - a);
        }
        fig.traces.push_back(t);
    }
    return fig;
}

// A rectangular aperture along +z, uniform across x and cosine across y, in steps of 5
// degrees over the whole sphere (phi 0 to 355): side lobes in the one plane, none in the other.
// gain(theta, phi) in degrees over the sphere in steps of step_deg (phi 0 up to 360).
template <class gain_fn>
sphere_figure sphere_grid(int step_deg, gain_fn gain) {
    sphere_figure fig;
    for (int t = 0; t <= 180; t += step_deg)
        fig.theta_deg.push_back(t);
    for (int p = 0; p < 360; p += step_deg)
        fig.phi_deg.push_back(p);
    for (double t : fig.theta_deg)
        for (double p : fig.phi_deg)
            fig.gain_dbi.push_back(gain(t, p));
    return fig;
}

sphere_figure aperture_sphere(sphere_style style) {
    sphere_figure fig = sphere_grid(5, [](double t, double p) {
        const double th = t * M_PI / 180, ph = p * M_PI / 180;
        const double ux = 8 * std::sin(th) * std::cos(ph), uy = 6 * std::sin(th) * std::sin(ph);
        const double sinc = ux == 0 ? 1 : std::sin(ux) / ux;
        const double q = 2 * uy / M_PI,
                     taper = std::abs(std::abs(q) - 1) < 1e-9 ? M_PI / 4 : std::cos(uy) / (1 - q * q);
        const double f = (1 + std::cos(th)) / 2 * sinc * taper;
        return 10 * std::log10(std::max(f * f, 1e-12)) + 15;
    });
    fig.title = "test-far-field rectangular aperture";
    fig.style = style;
    return fig;
}

std::string reference_path(const std::string& name) {
    return std::string(MIRAN_TEST_DIR) + "/reference/" + name + ".png";
}

// Pixels differing by more than a quarter of the scale in any channel: at most 0.5 %
// of the image, which allows for font rasteriser versions but not a moved line.
void expect_like_reference(const std::string& name, const std::string& png_bytes) {
    const std::string path = reference_path(name);
    if (std::getenv("MIRAN_REGENERATE_FIGURES")) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << png_bytes;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no reference image " << path;
    std::stringstream ref_bytes;
    ref_bytes << in.rdbuf();
    image got, ref;
    ASSERT_TRUE(decode_png(png_bytes, got));
    ASSERT_TRUE(decode_png(ref_bytes.str(), ref));
    ASSERT_EQ(got.width, ref.width);
    ASSERT_EQ(got.height, ref.height);
    size_t differing = 0;
    for (size_t p = 0; p + 3 < got.rgba.size(); p += 4)
        for (size_t ch = 0; ch < 3; ++ch)
            if (std::abs(int(got.rgba[p + ch]) - int(ref.rgba[p + ch])) > 64) {
                ++differing;
                break;
            }
    const size_t pixels = got.rgba.size() / 4;
    if (differing * 200 > pixels) {
        const std::string failed = testing::TempDir() + "/" + name + "-got.png";
        std::ofstream(failed, std::ios::binary) << png_bytes;
        ADD_FAILURE() << name << ": " << differing << " of " << pixels << " pixels differ; drawn: " << failed;
    }
}

TEST(Figures, EachKindLooksAsItsReference) {
    std::string error;
    const struct {
        const char* name;
        std::string png;
    } kinds[] = {
        {"pattern-polar",
         render_pattern_figure(two_cut_pattern(pattern_style::polar), image_format::png, 480, 480, error)},
        {"pattern-rect",
         render_pattern_figure(two_cut_pattern(pattern_style::rectangular), image_format::png, 560, 400, error)},
        {"impedance", render_impedance_figure(series_rlc(false), image_format::png, 800, 420, error)},
        {"impedance-extra", render_impedance_figure(series_rlc(true), image_format::png, 800, 520, error)},
        {"pattern-overlay", render_pattern_figure(overlaid_pattern(), image_format::png, 480, 520, error)},
        {"impedance-angle", render_impedance_figure(two_traces_against_angle(), image_format::png, 800, 440, error)},
        {"impedance-design", render_impedance_figure(with_design_value(), image_format::png, 800, 520, error)},
        {"sphere-surface",
         render_sphere_figure(aperture_sphere(sphere_style::surface), image_format::png, 560, 480, error)},
        {"sphere-map", render_sphere_figure(aperture_sphere(sphere_style::map), image_format::png, 640, 400, error)},
    };
    for (const auto& k : kinds) {
        ASSERT_FALSE(k.png.empty()) << k.name << ": " << error;
        expect_like_reference(k.name, k.png);
    }
}

TEST(Figures, FilesAreWhatTheirReadersExpect) {
    std::string error;
    const std::string png =
        render_pattern_figure(two_cut_pattern(pattern_style::polar), image_format::png, 321, 203, error);
    image decoded;
    ASSERT_TRUE(decode_png(png, decoded));
    EXPECT_EQ(decoded.width, 321);
    EXPECT_EQ(decoded.height, 203);

    for (const impedance_figure& fig : {series_rlc(false), series_rlc(true)}) {
        const std::string pdf = render_impedance_figure(fig, image_format::pdf, 800, 420, error);
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
        size_t pages = 0;
        for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
            if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
        EXPECT_EQ(pages, 1u);
    }

    const std::string svg =
        render_pattern_figure(two_cut_pattern(pattern_style::rectangular), image_format::svg, 560, 400, error);
    const fs::path file = fs::path(testing::TempDir()) / "figure-test.svg";
    std::ofstream(file, std::ios::binary) << svg;
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0) << "the SVG does not parse as XML";
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    fs::remove(file);
}

TEST(Figures, RefusesWhatItCannotDraw) {
    std::string error;
    pattern_figure empty;
    EXPECT_TRUE(render_pattern_figure(empty, image_format::png, 400, 400, error).empty());
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_TRUE(
        render_pattern_figure(two_cut_pattern(pattern_style::polar), image_format::png, 10, 400, error).empty());
    EXPECT_FALSE(error.empty());
    impedance_figure bad_reference = series_rlc(false);
    bad_reference.z0_ohm = 0;
    error.clear();
    EXPECT_TRUE(render_impedance_figure(bad_reference, image_format::svg, 800, 400, error).empty());
    EXPECT_FALSE(error.empty());

    const struct {
        const char* fault;
        void (*spoil)(sphere_figure&);
    } bad_grids[] = {
        {"a gain short", [](sphere_figure& f) { f.gain_dbi.pop_back(); }},
        {"one phi", [](sphere_figure& f) { f.phi_deg.resize(1), f.gain_dbi.resize(f.theta_deg.size()); }},
        {"theta past 180", [](sphere_figure& f) { f.theta_deg.back() = 181; }},
        {"theta repeated", [](sphere_figure& f) { f.theta_deg[2] = f.theta_deg[1]; }},
        {"phi over a turn", [](sphere_figure& f) { f.phi_deg.back() = 400; }},
        {"no finite gain", [](sphere_figure& f) { std::fill(f.gain_dbi.begin(), f.gain_dbi.end(), NAN); }},
        {"range 0", [](sphere_figure& f) { f.range_db = 0; }},
    };
    for (const auto& b : bad_grids) {
        sphere_figure fig = aperture_sphere(sphere_style::surface);
        b.spoil(fig);
        error.clear();
        EXPECT_TRUE(render_sphere_figure(fig, image_format::png, 400, 400, error).empty()) << b.fault;
        EXPECT_FALSE(error.empty()) << b.fault;
    }
    // A null (minus infinity) is the floor and a NaN a hole; neither stops the drawing.
    sphere_figure holes = aperture_sphere(sphere_style::surface);
    holes.gain_dbi[40] = -INFINITY;
    holes.gain_dbi[41] = NAN;
    for (sphere_style style : {sphere_style::surface, sphere_style::map}) {
        holes.style = style;
        EXPECT_FALSE(render_sphere_figure(holes, image_format::svg, 400, 400, error).empty()) << error;
    }

    // Levels and impedances that are not finite are left out of the curves, not drawn wild.
    pattern_figure odd = two_cut_pattern(pattern_style::polar);
    odd.cuts[0].level_db[3] = NAN;
    odd.cuts[1].level_db[5] = -INFINITY;
    error.clear();
    EXPECT_FALSE(render_pattern_figure(odd, image_format::png, 300, 300, error).empty()) << error;
    impedance_figure wild = series_rlc(false);
    wild.traces[0].z_ohm[7] = {1e300, -1e300};
    EXPECT_FALSE(render_impedance_figure(wild, image_format::png, 600, 300, error).empty()) << error;
}

// Marker labels carry the digits the sweep's points need (0.9635 in a step of 0.0005), the
// MHz at least, and tell a log sweep's points apart.
TEST(Figures, MarkerLabelsHaveTheDigitsTheStepNeeds) {
    auto band = [](double start, double step, int n, const std::string& unit = "GHz") {
        impedance_figure fig;
        fig.x_unit = unit;
        impedance_trace t;
        for (int i = 0; i < n; ++i) {
            t.x.push_back(start + step * i);
            t.z_ohm.emplace_back(50, 0);
        }
        fig.traces.push_back(t);
        return fig;
    };
    impedance_figure log_band = band(0, 0, 0);
    for (int k = 0; k <= 4; ++k) {
        log_band.traces[0].x.push_back(std::pow(10.0, k / 4.0));
        log_band.traces[0].z_ohm.emplace_back(50, 0);
    }
    impedance_figure patch_rows = band(0, 0, 0);  // single-precision table rows
    for (float f : {2.4416f, 2.4516f, 2.4616f}) {
        patch_rows.traces[0].x.push_back(f);
        patch_rows.traces[0].z_ohm.emplace_back(50, 0);
    }
    const struct {
        impedance_figure fig;
        double x;
        std::string label;
    } cases[] = {
        {band(0.95, 0.0005, 41), 0.9635, "0.9635 GHz"},
        {band(0.8, 0.01, 41), 0.96, "0.96 GHz"},
        {band(0.8, 0.01, 41), 1, "1 GHz"},
        {band(0.9, 0.00025, 9), 0.90075, "0.90075 GHz"},
        {band(10, 0.01, 11), 10.05, "10.05 GHz"},
        {band(10, 0.001, 11), 10.007, "10.007 GHz"},
        {log_band, std::pow(10.0, 0.25), "1.778 GHz"},
        {patch_rows, 2.4516f, "2.4516 GHz"},
        {band(0, 2.5, 33, "deg"), 12.5, "12.5\u00b0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marker_x_text(c.fig, c.x), c.label) << c.x;
}

TEST(Figures, ChartGeometryOnTheReflectionPlane) {
    // Every impedance r + jx maps to S11 = (z - 1) / (z + 1) on its resistance circle and
    // on its reactance circle.
    auto on = [](plane_circle c, std::complex<double> z) {
        const std::complex<double> g = (z - 1.0) / (z + 1.0);
        return std::abs(g - std::complex<double>(c.cx, c.cy)) - c.radius;
    };
    for (double r : {0.0, 0.2, 0.5, 1.0, 2.0, 5.0})
        for (double x : {-5.0, -1.0, -0.3, 0.0, 0.4, 2.0, 10.0})
            EXPECT_NEAR(on(smith_resistance_circle(r), {r, x}), 0, 1e-12) << "r " << r << ", x " << x;
    for (double x : {-5.0, -1.0, -0.2, 0.2, 0.5, 2.0})
        for (double r : {0.0, 0.3, 1.0, 4.0})
            EXPECT_NEAR(on(smith_reactance_circle(x), {r, x}), 0, 1e-12) << "x " << x << ", r " << r;
    // The match line at VSWR (1 + 1/3) / (1 - 1/3), shown once the axis reaches beyond it.
    EXPECT_FALSE(vswr_match_line(1.5));
    EXPECT_FALSE(vswr_match_line(2));
    ASSERT_TRUE(vswr_match_line(3));
    EXPECT_NEAR(*vswr_match_line(3), (1 + 1.0 / 3) / (1 - 1.0 / 3), 1e-12);
}

TEST(Figures, ChartPanelsAndHistogramBins) {
    // Near square on a landscape page, the last row never half empty.
    const struct {
        size_t panels;
        int columns, rows;
    } layouts[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 2, 2}, {5, 3, 2}, {6, 3, 2}, {7, 4, 2}, {12, 4, 3}};
    for (const auto& l : layouts) {
        const chart_layout got = chart_layout_for(l.panels);
        EXPECT_EQ(got.columns, l.columns) << l.panels;
        EXPECT_EQ(got.rows, l.rows) << l.panels;
        EXPECT_GE(static_cast<size_t>(got.columns * got.rows), l.panels);
    }
    // 100 samples 0..99: ten bins of ten, the highest in the last bin; not-a-number left out.
    std::vector<double> s;
    for (int i = 0; i < 100; ++i)
        s.push_back(i);
    s.push_back(NAN);
    const histogram h = histogram_of(s);
    EXPECT_EQ(h.lo, 0);
    EXPECT_DOUBLE_EQ(h.width, 9.9);
    EXPECT_EQ(h.counts, std::vector<size_t>(10, 10));
    // Few samples still get five bins, many at most forty; one value one bin about it.
    EXPECT_EQ(histogram_of({1, 2, 3}).counts.size(), 5u);
    EXPECT_EQ(histogram_of(std::vector<double>(10000, 0.5)).counts, std::vector<size_t>{10000});
    std::vector<double> many(10000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<double>(i);
    EXPECT_EQ(histogram_of(many).counts.size(), 40u);
    const histogram one = histogram_of({7, 7});
    EXPECT_LT(one.lo, 7);
    EXPECT_GT(one.lo + one.width, 7);

    // Drawn at the size asked, refused without panels.
    chart_figure fig;
    fig.title = "t";
    chart_panel curve;
    curve.traces = {{"", {1, 2, 3}, {3, 2, 1}}};
    curve.marks = {{2, "<= 2"}};
    fig.panels.push_back(curve);
    chart_panel hist;
    hist.title = "z0";
    hist.samples = s;
    fig.panels.push_back(hist);
    std::string error;
    const std::string png = render_chart_figure(fig, image_format::png, 640, 300, error);
    ASSERT_FALSE(png.empty()) << error;
    EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
    EXPECT_TRUE(render_chart_figure({"empty", {}}, image_format::png, 640, 300, error).empty());
    EXPECT_EQ(error, "no panel to draw");
}

TEST(Figures, FarFieldGeometry) {
    // The fixed view is a rotation: lengths kept, the viewer's direction (azimuth 45,
    // elevation 30 degrees) straight out of the page, z up and tilted toward the viewer.
    const double az = M_PI / 4, el = M_PI / 6;
    const view_point toward = project_view(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el));
    EXPECT_NEAR(toward.x, 0, 1e-12);
    EXPECT_NEAR(toward.y, 0, 1e-12);
    EXPECT_NEAR(toward.depth, 1, 1e-12);
    const view_point up = project_view(0, 0, 1);
    EXPECT_NEAR(up.x, 0, 1e-12);
    EXPECT_NEAR(up.y, std::cos(el), 1e-12);
    EXPECT_NEAR(up.depth, std::sin(el), 1e-12);
    const view_point x_axis = project_view(1, 0, 0), y_axis = project_view(0, 1, 0);
    EXPECT_LT(x_axis.x, 0);  // x to the lower left, y to the lower right
    EXPECT_LT(x_axis.y, 0);
    EXPECT_GT(y_axis.x, 0);
    EXPECT_LT(y_axis.y, 0);
    for (const auto& p : {std::array<double, 3>{0.3, -0.7, 0.2}, {-1.5, 2.0, 0.5}, {0, 0, -2}}) {
        const view_point v = project_view(p[0], p[1], p[2]);
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.depth * v.depth, p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1e-12);
    }

    const struct {
        double gain, max, range, radius;
    } radii[] = {{12, 12, 40, 1},   {-28, 12, 40, 0},       {-60, 12, 40, 0}, {2, 12, 40, 0.75},
                 {7, 12, 20, 0.75}, {-INFINITY, 12, 40, 0}, {NAN, 12, 40, 0}};
    for (const auto& r : radii)
        EXPECT_DOUBLE_EQ(surface_radius(r.gain, r.max, r.range), r.radius) << r.gain << " of " << r.max;

    // The scale's lightness rises from the floor to the top, and it holds its ends.
    auto lightness = [](rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
    for (int k = 1; k <= 100; ++k)
        EXPECT_GT(lightness(level_colour(k / 100.0)), lightness(level_colour((k - 1) / 100.0))) << k;
    EXPECT_EQ(lightness(level_colour(-1)), lightness(level_colour(0)));
    EXPECT_EQ(lightness(level_colour(2)), lightness(level_colour(1)));
    EXPECT_GT(level_colour(1).r, 0.9);  // yellow at the top, violet at the floor
    EXPECT_GT(level_colour(0).b, level_colour(0).g);
}

// Where pixels of a colour lie: their count and centre (x, y).
struct colour_spot {
    size_t count = 0;
    double x = 0, y = 0;
};
colour_spot find_colour(const image& im, rgb c, int x_limit) {
    colour_spot s;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < x_limit; ++x) {
            const unsigned char* p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
            if (std::abs(p[0] - c.r * 255) < 3 && std::abs(p[1] - c.g * 255) < 3 && std::abs(p[2] - c.b * 255) < 3) {
                ++s.count;
                s.x += x;
                s.y += y;
            }
        }
    if (s.count) s.x /= s.count, s.y /= s.count;
    return s;
}

TEST(Figures, FarFieldMapPutsThetaDownAndPhiAcross) {
    // The upper hemisphere 10 dBi, the lower at the floor: the map's top in the scale's top
    // colour, its bottom in the floor's. Then the same split in phi: left against right.
    for (bool split_theta : {true, false}) {
        sphere_figure fig =
            sphere_grid(10, [split_theta](double t, double p) { return (split_theta ? t < 90 : p < 180) ? 10 : -50; });
        fig.style = sphere_style::map;
        std::string error;
        image im;
        ASSERT_TRUE(decode_png(render_sphere_figure(fig, image_format::png, 640, 400, error), im)) << error;
        const colour_spot top = find_colour(im, level_colour(1), im.width),
                          floor = find_colour(im, level_colour(0), im.width);
        ASSERT_GT(top.count, 10000u);
        ASSERT_GT(floor.count, 10000u);
        if (split_theta) {
            EXPECT_LT(top.y + 50, floor.y);
        } else {
            EXPECT_LT(top.x + 100, floor.x);
            EXPECT_NEAR(top.y, floor.y, 5);
        }
    }
}

TEST(Figures, FarFieldSurfacePaintsNearFacetsLast) {
    // A full lobe toward the viewer and one 30 dB down away from it: both project onto the
    // middle of the surface, where the near lobe's tip (the scale's yellow) must show, not the
    // far lobe's violet and blue facets behind it.
    const double az = M_PI / 4, el = M_PI / 6;
    const double view[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    const sphere_figure fig = sphere_grid(3, [&view](double t, double p) {
        const double th = t * M_PI / 180, ph = p * M_PI / 180;
        const double c =
            std::sin(th) * std::cos(ph) * view[0] + std::sin(th) * std::sin(ph) * view[1] + std::cos(th) * view[2];
        const double near = c > 0 ? std::pow(c, 8) : 0, far = c < 0 ? 1e-3 * std::pow(-c, 8) : 0;
        return 10 * std::log10(std::max({near, far, 1e-9}));
    });
    std::string error;
    image im;
    ASSERT_TRUE(decode_png(render_sphere_figure(fig, image_format::png, 560, 480, error), im)) << error;
    // The surface's extent: its coloured pixels (the axes are grey), left of the colour bar.
    int x0 = im.width, x1 = 0, y0 = im.height, y1 = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width * 3 / 4; ++x) {
            const unsigned char* p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GT(x1 - x0, 40);
    const unsigned char* middle = &im.rgba[(static_cast<size_t>((y0 + y1) / 2) * im.width + (x0 + x1) / 2) * 4];
    EXPECT_GT(middle[0], middle[2] + 60) << "the middle is not the near lobe's tip";
}

TEST(Figures, FormatFromTheFileName) {
    image_format f{};
    EXPECT_TRUE(image_format_for("d.png", f) && f == image_format::png);
    EXPECT_TRUE(image_format_for("out/H.SVG", f) && f == image_format::svg);
    EXPECT_TRUE(image_format_for("a.b.pdf", f) && f == image_format::pdf);
    EXPECT_FALSE(image_format_for("plot.jpg", f));
    EXPECT_FALSE(image_format_for("plot", f));
}

}  // namespace
