#pragma once
// Plot images for reports and other tools: radiation pattern cuts (polar or
// rectangular) and impedance sweeps (a Smith chart beside VSWR, return loss and any
// further curves against frequency). One drawing code, anti-aliased, for PNG, SVG
// and PDF; the result is the file's bytes, so the caller decides where they go.
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace miran::figures {

enum class image_format { png, svg, pdf };

struct rgb {
    double r, g, b;
};

// The format a file name asks for by its ending (.png, .svg, .pdf, any case).
bool image_format_for(const std::string& path, image_format& format);

struct pattern_trace {
    std::string label;  // the legend: "E-plane", "H-plane, freq_ghz=12"
    std::vector<double> angle_deg;
    std::vector<double> level_db;  // relative to the maximum; below -range_db drawn at the floor
    // Overlaid sweeps tell their values by colour and their planes by the line: the colour's
    // place in the series (-1: the cut's own place) and 0 solid, 1 dashed, 2 dotted, 3 dash-dot.
    int colour = -1;
    int dash = 0;
};

enum class pattern_style { polar, rectangular };

struct pattern_figure {
    std::string title;  // the analysis and its inputs
    std::vector<pattern_trace> cuts;
    pattern_style style = pattern_style::polar;
    // The polar angle labels read zero_deg + sign x the drawing's angle (an elevation cut
    // drawn at 90 - elevation is labelled by its elevation: 90 and -1).
    double polar_label_zero_deg = 0;
    int polar_label_sign = 1;
    // Down to -range_db, as on the screen: polar rings every 10 dB up from the centre (a range
    // that is no multiple of 10 has no ring at 0 dB), rectangular grid lines every 10 dB.
    double range_db = 40;
};

struct xy_trace {
    std::string label;  // named in the panel's corner when any trace of the panel has one
    std::vector<double> x;
    std::vector<double> y;
    int colour = -1;  // the colour's place in the series (-1: the trace's own place)
    int dash = 0;     // as pattern_trace::dash (a design value drawn beside the computed one)
};

// A panel of curves against the same x beside the Smith chart (gain, front-to-back).
struct xy_panel {
    std::string y_label;  // with its unit: "Gain (dBi)"
    std::vector<xy_trace> traces;
};

struct impedance_trace {
    std::string label;      // the legend; empty for a single sweep
    std::vector<double> x;  // increasing: the frequency, or the angle or length swept
    std::vector<std::complex<double>> z_ohm;
    std::vector<bool> warned;  // beside x: the point carries a model warning (empty: none does)
};

struct impedance_figure {
    std::string title;
    std::string x_label = "Frequency (GHz)";
    std::string x_unit = "GHz";  // of the markers' labels
    double z0_ohm = 50;          // the reference of the chart, VSWR and return loss
    std::vector<impedance_trace> traces;
    std::vector<xy_panel> extra_panels;  // drawn under VSWR and return loss
    std::string warning_legend;          // what the warned points' crosses stand for; empty: none
};

// The label of a marker at x ("best 0.9635 GHz" without "best "): to the MHz, or with as
// many decimals as the figure's points need to read as computed (a step of 0.0005 GHz: four).
std::string marker_x_text(const impedance_figure& fig, double x);

// The impedance chart's geometry on the reflection plane (the unit circle about the
// origin), apart from the drawing, so that lines too thin for an image comparison are held.
struct plane_circle {
    double cx = 0, cy = 0, radius = 0;
};
// Where the resistance normalised to the reference is r (r >= 0).
plane_circle smith_resistance_circle(double r);
// Where the normalised reactance is x (either sign, not 0); the chart shows its arc inside
// the unit circle.
plane_circle smith_reactance_circle(double x);
// The VSWR panel's line where a match is usually said to end (VSWR 2, |S11| = 1/3), when
// the panel's axis reaches above it.
std::optional<double> vswr_match_line(double axis_top);

// Panels side by side: curves (a design's merit against its evaluations, its goals'
// outputs over the band) or histograms (a tolerance run's samples of each output).
struct chart_mark {
    double value = 0;   // a goal's threshold: across a curve panel at this y, a histogram at this x
    std::string label;  // "<= 1.5"
};

struct chart_panel {
    std::string title;  // over the panel: the output, or the goal
    std::string x_label;
    std::string y_label;
    std::vector<xy_trace> traces;      // curves; a trace of one point is drawn as a dot
    std::vector<double> dot_x, dot_y;  // points marked on the curves (where a band's goals were held)
    std::vector<double> samples;       // a histogram of these, when there are any (no traces then)
    std::vector<chart_mark> marks;
    // The curves' y axis is fitted to the values at most this (the penalised designs of a
    // search lie far above the rest); none: to every value.
    std::optional<double> y_cap;
};

struct chart_figure {
    std::string title;
    std::vector<chart_panel> panels;
};

// The panels' places: as many columns as keep them near square on a landscape page.
struct chart_layout {
    int columns = 1, rows = 1;
};
chart_layout chart_layout_for(size_t panels);

// A histogram's bins over the samples' range (one bin of width 1 about a single value),
// their number by the square root of the count, between 5 and 40.
struct histogram {
    double lo = 0, width = 1;
    std::vector<size_t> counts;
};
histogram histogram_of(const std::vector<double>& samples);

// A far field on a theta/phi grid, drawn as a shaded surface whose radius follows the gain
// (seen from a fixed point) or as a map of theta against phi; both coloured by gain with a
// dBi colour bar.
enum class sphere_style { surface, map };

struct sphere_figure {
    std::string title;
    std::vector<double> theta_deg;  // increasing, within 0 to 180
    std::vector<double> phi_deg;    // increasing, spanning at most 360
    std::vector<double> gain_dbi;   // theta-major: gain_dbi[i * phi_deg.size() + j]; NaN: not drawn
    sphere_style style = sphere_style::surface;
    double range_db = 40;  // radius and colour run from the largest gain down this far
};

// The surface's fixed view: orthographic, from azimuth 45 and elevation 30 degrees, so
// that x points to the lower left, y to the lower right and z up.
struct view_point {
    double x, y, depth;  // x to the right, y up, depth toward the viewer
};
view_point project_view(double x, double y, double z);
// The surface's radius for a gain: 1 at the largest, 0 at range_db below it and lower.
double surface_radius(double gain_dbi, double max_dbi, double range_db);
// The colour scale from the floor (0) to the largest gain (1), clamped; its lightness rises
// throughout, so the order survives a grey print.
rgb level_colour(double fraction);

// Any geometry the inputs cannot give (no points, a size below 64 pixels or above
// 8192) is refused with `error` set and an empty result.
std::string render_pattern_figure(const pattern_figure& fig, image_format format, int width_px, int height_px,
                                  std::string& error);
std::string render_impedance_figure(const impedance_figure& fig, image_format format, int width_px, int height_px,
                                    std::string& error);
std::string render_chart_figure(const chart_figure& fig, image_format format, int width_px, int height_px,
                                std::string& error);
std::string render_sphere_figure(const sphere_figure& fig, image_format format, int width_px, int height_px,
                                 std::string& error);

}  // namespace miran::figures
