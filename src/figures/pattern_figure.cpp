/*
 * Turns a set of pattern cuts, each a list of angles with levels in dB, into the bytes of an
 * image. render_pattern_figure checks its input first, then lays out title and legend from the top
 * down and gives the space left to either the polar or the rectangular drawing. Both take 0 dB as
 * the upper end of the scale and -range_db as the lower, and share the canvas and its current pen.
 * A refusal or a failed drawing returns an empty string.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figures/canvas.h"
#include "figures/figures.h"

namespace miran::figures {

namespace {

constexpr double deg = M_PI / 180.0;

// A negative colour means the cut takes the one for its position in the list. Legend and curves
// both ask here, so they cannot disagree.
rgb cut_colour(const pattern_figure& fig, size_t i) {
    const int c = fig.cuts[i].colour;
    return trace_colour(c >= 0 ? static_cast<size_t>(c) : i);
}

// Rings every 10 dB up from the centre (at -range_db), as the screen's polar plot
// draws them: the last at 0 dB when the range is a multiple of 10. The outer circle,
// 0 dB, frames the plot either way.
void draw_polar(canvas& c, const pattern_figure& fig, double cx, double cy, double radius, double font_px) {
    cairo_t* cr = c.cr();
    const double range = fig.range_db;
    // Linear in dB: with a range of 40, -10 dB lies at 0.75 of the radius, and -40 dB or less at
    // the centre.
    auto radius_at = [&](double level_db) { return radius * std::max(0.0, 1.0 + std::max(level_db, -range) / range); };
    std::vector<double> rings;
    // A range of 35 gives rings at -25, -15 and -5 dB. The small addend keeps a quotient that
    // rounds just below a whole number from losing its last ring.
    for (int k = 1; k <= static_cast<int>(std::floor(range / 10 + 1e-9)) && k <= 100; ++k)
        rings.push_back(std::min(0.0, -range + 10.0 * k));

    c.line_width(1);
    c.set_colour({0.75, 0.75, 0.75});
    for (double level : rings) {
        // Without a new sub-path cairo would join each circle to the one before by a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, radius_at(level), 0, 2 * M_PI);
    }
    cairo_stroke(cr);
    c.set_colour({0.2, 0.2, 0.2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
    c.set_colour({0.8, 0.8, 0.8});
    c.dashed(true);
    // Each line is a whole diameter, so six of them mark twelve directions.
    for (int a = 0; a < 180; a += 30) {
        const double s = std::sin(a * deg), k = std::cos(a * deg);
        cairo_move_to(cr, cx - radius * s, cy + radius * k);
        cairo_line_to(cr, cx + radius * s, cy - radius * k);
    }
    cairo_stroke(cr);
    c.dashed(false);

    const double small = font_px * 0.85;
    // Labels where the screen puts them, on the vertical axis below the centre (where a
    // forward pattern seldom reaches), thinned so that they never touch.
    double last_y = 1e300;
    // From the outermost ring inwards, so when space is short the outer labels win. The gap is
    // measured from the last label drawn, not the last one skipped.
    for (auto it = rings.rbegin(); it != rings.rend(); ++it) {
        // The 0 dB label just inside the frame, clear of the angle below it.
        const double y = std::min(cy + radius_at(*it), cy + radius - small * 0.8);
        if (last_y - y < small * 1.3) continue;
        last_y = y;
        const std::string label = std::abs(*it) < 1e-9 ? "0 dB" : axis_number(*it, 1);
        c.boxed_text(cx + small * 0.3, y, label, small, align::left, {0.3, 0.3, 0.3});
    }
    for (int a = -150; a <= 180; a += 30) {
        const double r = radius + small * 1.6;
        double shown = fig.polar_label_zero_deg + fig.polar_label_sign * a;
        // The half degree makes -180 come out as 180; 270 becomes -90.
        shown -= 360 * std::floor((shown + 179.5) / 360);  // within (-180, 180]
        c.text(cx + r * std::sin(a * deg), cy - r * std::cos(a * deg), axis_number(shown, 0) + "\u00b0", small,
               align::centre, {0.3, 0.3, 0.3});
    }

    for (size_t i = 0; i < fig.cuts.size(); ++i) {
        const pattern_trace& cut = fig.cuts[i];
        c.set_colour(cut_colour(fig, i));
        c.line_width(2);
        c.dash_style(cut.dash, 2);
        bool pen_down = false;
        const size_t n = std::min(cut.angle_deg.size(), cut.level_db.size());
        for (size_t p = 0; p < n; ++p) {
            // A sample that is not finite lifts the pen, so the curve shows a gap instead of
            // bridging it.
            if (!std::isfinite(cut.angle_deg[p]) || !std::isfinite(cut.level_db[p])) {
                pen_down = false;
                continue;
            }
            const double r = radius_at(std::min(cut.level_db[p], 0.0));
            const double x = cx + r * std::sin(cut.angle_deg[p] * deg), y = cy - r * std::cos(cut.angle_deg[p] * deg);
            if (pen_down)
                cairo_line_to(cr, x, y);
            else
                cairo_move_to(cr, x, y);
            pen_down = true;
        }
        cairo_stroke(cr);
        c.dash_style(0, 1);
    }
}

void draw_rectangular(canvas& c, const pattern_figure& fig, double left, double top, double right, double bottom,
                      double font_px) {
    double lo = 1e300, hi = -1e300;
    for (const auto& cut : fig.cuts)
        for (double a : cut.angle_deg)
            if (std::isfinite(a)) lo = std::min(lo, a), hi = std::max(hi, a);
    // Also true when no angle was finite, or when all of them are equal.
    if (!(hi > lo)) lo = -90, hi = 90;
    // Angles read best in steps that divide 90 degrees.
    double step = 90;
    // The finest step with at most 12 intervals: a span of 180 takes 15, 360 takes 30. Beyond 1080
    // it stays at 90.
    for (double s : {5.0, 10.0, 15.0, 30.0, 45.0, 90.0})
        if ((hi - lo) / s <= 12) {
            step = s;
            break;
        }
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    const double level_step = std::max(10.0, nice_step(-fig.range_db, 0, 10));
    const axes_map m = draw_axes(c, left, top, right, bottom, lo, hi, step, -fig.range_db, 0, level_step, "Angle (deg)",
                                 "Relative level (dB)", font_px);
    for (size_t i = 0; i < fig.cuts.size(); ++i) {
        // A copy, as the figure is const. Minus infinity becomes the floor here, while NaN passes
        // through the clamp unchanged.
        std::vector<double> level = fig.cuts[i].level_db;
        for (double& v : level)
            v = std::clamp(v, -fig.range_db, 0.0);
        draw_curve(c, m, fig.cuts[i].angle_deg, level, cut_colour(fig, i), 2, fig.cuts[i].dash);
    }
}

}  // namespace

std::string render_pattern_figure(const pattern_figure& fig, image_format format, int width_px, int height_px,
                                  std::string& error) {
    if (!image_size_ok(width_px, height_px, error)) return {};
    if (fig.cuts.empty()) {
        error = "no pattern to plot";
        return {};
    }
    // Put this way round so that NaN is refused too; both drawings divide by the range.
    if (!(fig.range_db > 0 && fig.range_db <= 1000)) {
        error = "the plot range must be above 0 and at most 1000 dB";
        return {};
    }
    canvas c(format, width_px, height_px);
    if (!c.ok()) {
        error = "the image could not be drawn";
        return {};
    }
    const double font_px = std::clamp(std::min(width_px, height_px) / 45.0, 8.0, 28.0);
    double top = c.title(fig.title, font_px * 0.6, font_px * 1.1) + font_px * 0.8;
    std::vector<legend_entry> legend;
    // Unlabelled cuts get no entry, but the colour still goes by the index among all cuts.
    for (size_t i = 0; i < fig.cuts.size(); ++i)
        if (!fig.cuts[i].label.empty()) legend.push_back({fig.cuts[i].label, cut_colour(fig, i), fig.cuts[i].dash});
    top += c.legend(top, legend, font_px * 0.9);
    const double w = c.width(), h = c.height();
    if (fig.style == pattern_style::polar) {
        // The 3.2 font heights leave room for the angle labels outside the circle.
        const double radius = std::max(10.0, std::min(w, h - top) / 2 - font_px * 3.2);
        const double cy = top + (h - top) / 2;
        draw_polar(c, fig, w / 2, cy, radius, font_px);
    } else {
        draw_rectangular(c, fig, font_px * 5.5, top + font_px, w - font_px * 1.5, h - font_px * 4.2, font_px);
    }
    std::string bytes = c.finish();
    if (bytes.empty()) error = "the image could not be drawn";
    return bytes;
}

}  // namespace miran::figures
