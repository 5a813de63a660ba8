#pragma once
// The drawing surface the figures share: a cairo context over an image, SVG or PDF
// surface that collects its bytes in memory, the text face, colours and the few
// chart pieces (axes, legend, wrapped title) both kinds of figure draw.
#include <cairo.h>

#include <string>
#include <vector>

#include "figures/figures.h"

namespace miran::figures {

// Colours of successive curves: distinct in print and for common colour blindness
// (the series repeats after trace_colour_count).
rgb trace_colour(size_t index);
constexpr size_t trace_colour_count = 10;

// One line of a legend: a stretch of the curve's line, then its label.
struct legend_entry {
    std::string label;
    rgb colour;
    int dash = 0;  // as pattern_trace::dash
};

enum class align { left, centre, right };

class canvas {
public:
    canvas(image_format format, int width_px, int height_px);
    ~canvas();
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    bool ok() const { return cr_ != nullptr; }
    cairo_t* cr() const { return cr_; }
    double width() const { return width_; }
    double height() const { return height_; }

    // Text with its reference point at (x, y): x by `a`, y the middle of the capitals.
    void text(double x, double y, const std::string& s, double size_px, align a = align::left, rgb colour = {0, 0, 0});
    // The same on a white ground, so that grid lines never run through it.
    void boxed_text(double x, double y, const std::string& s, double size_px, align a = align::left,
                    rgb colour = {0, 0, 0});
    double text_width(const std::string& s, double size_px);
    // The title in lines that fit the width; returns the height it took.
    double title(const std::string& s, double top, double size_px);
    // The legend in rows under `top`, centred, as many entries to a row as fit the width;
    // returns the height it took (0 without entries).
    double legend(double top, const std::vector<legend_entry>& entries, double size_px);

    void set_colour(rgb c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void line_width(double w) { cairo_set_line_width(cr_, w); }
    void dashed(bool on);
    // A curve's line: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, in steps of the line's width.
    void dash_style(int style, double width_px);

    // Ends the drawing and hands over the file's bytes (empty on a cairo failure).
    std::string finish();

private:
    void select_face(double size_px);

    image_format format_;
    double width_, height_;
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// A figure's size within 64 to 8192 pixels a side; else `error` says so.
bool image_size_ok(int width_px, int height_px, std::string& error);

// Round numbers for an axis from lo to hi: the step (1, 2 or 5 times a power of ten)
// that gives about `divisions` intervals.
double nice_step(double lo, double hi, int divisions);
// A number as an axis shows it: no trailing zeros, at most `decimals` decimals.
std::string axis_number(double v, int decimals);

// A frame with grid lines and labels for x in [x0, x1] and y in [y0, y1], drawn in the
// box (left, top, right, bottom) in pixels; returns the mapping for the curves.
struct axes_map {
    double left, top, right, bottom;
    double x0, x1, y0, y1;
    double px(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
    double py(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
};
axes_map draw_axes(canvas& c, double left, double top, double right, double bottom, double x0, double x1, double x_step,
                   double y0, double y1, double y_step, const std::string& x_label, const std::string& y_label,
                   double font_px);

// A panel's own curve names in its upper right corner, one to a line, each after a stretch of its line.
void draw_corner_names(canvas& c, const axes_map& m, const std::vector<legend_entry>& named, double font_px);

// A polyline of the points with finite coordinates, clipped to the axes' box.
void draw_curve(canvas& c, const axes_map& m, const std::vector<double>& x, const std::vector<double>& y, rgb colour,
                double width_px, int dash = 0);

}  // namespace miran::figures
