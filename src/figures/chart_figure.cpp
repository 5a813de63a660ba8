/*
 * Draws a grid of panels into one image and returns its bytes, or an empty string with the error
 * set. The entry point at the end checks the input, picks one font size for the figure and hands
 * each panel's box to the curve painter or the histogram painter. Both collect the range of their
 * values, round it to axis ends, draw the axes and then paint through the pixel mapping these
 * return. Later painting covers earlier painting, so the order of the calls decides what stays
 * visible.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "figures/canvas.h"
#include "figures/figures.h"

namespace miran::figures {

namespace {

// Starts inverted, so the first finite value becomes both ends; until one is taken, empty() holds.
struct range {
    double lo = INFINITY, hi = -INFINITY;
    void take(double v) {
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    bool empty() const { return !(hi >= lo); }
    // Room about a single value, so an axis can be drawn.
    void widen() {
        if (empty()) lo = 0, hi = 1;
        // A lone value would give the axis no length and make the pixel mapping divide by zero. A
        // value of 50 becomes 49.975 to 50.025; the 1e-9 serves values at or near 0.
        if (hi - lo <= 1e-12 * std::max(1.0, std::abs(lo))) {
            const double d = std::max(0.5 * std::abs(lo) * 1e-3, 1e-9);
            lo -= d, hi += d;
        }
    }
};

// Round ends a step apart, the values inside.
void rounded(range& r, double& step, int divisions) {
    r.widen();
    step = nice_step(r.lo, r.hi, divisions);
    // The 1e-9 keeps an end already on a step from gaining an interval by rounding error: 0.3 /
    // 0.1 comes out just under 3, and a bare floor would start the axis at 0.2. Other ends move
    // outward: with a step of 0.2, 0.13 to 0.97 becomes 0 to 1.
    r.lo = std::floor(r.lo / step + 1e-9) * step;
    r.hi = std::ceil(r.hi / step - 1e-9) * step;
    if (r.hi <= r.lo) r.hi = r.lo + step;
}

// The line under the curves, its label over them.
void draw_mark_line(canvas& c, const axes_map& m, const chart_mark& k, bool vertical) {
    const rgb grey{0.35, 0.35, 0.35};
    if (vertical)
        draw_curve(c, m, {k.value, k.value}, {m.y0, m.y1}, grey, 1.5, 1);
    else
        draw_curve(c, m, {m.x0, m.x1}, {k.value, k.value}, grey, 1.5, 1);
}

void draw_mark_label(canvas& c, const axes_map& m, const chart_mark& k, bool vertical, double font_px) {
    const rgb grey{0.35, 0.35, 0.35};
    // The mark's line is clipped by draw_curve; its label needs this test, or it would stand
    // outside the frame.
    if (vertical && k.value >= m.x0 && k.value <= m.x1)
        c.boxed_text(m.px(k.value), m.top + font_px * 0.8, k.label, font_px * 0.75, align::centre, grey);
    if (!vertical && k.value >= m.y0 && k.value <= m.y1)
        c.boxed_text(m.left + font_px * 0.4, m.py(k.value) - font_px * 0.7, k.label, font_px * 0.75, align::left, grey);
}

void draw_curves(canvas& c, const chart_panel& p, double left, double top, double right, double bottom,
                 double font_px) {
    range x, y;
    for (const auto& t : p.traces) {
        for (double v : t.x)
            x.take(v);
        // Values above the cap don't stretch the axis: with a cap of 10, the values 2, 5 and 400
        // fit it to 2 to 5.
        for (double v : t.y)
            if (!p.y_cap || v <= *p.y_cap) y.take(v);
    }
    for (const auto& k : p.marks)
        y.take(k.value);
    // A threshold on the frame's edge would hide under it.
    if (!y.empty()) {
        // Values from 0 to 1 become -0.04 to 1.04, which a step of 0.2 rounds to -0.2 to 1.2. A
        // single value gets no pad here; widen() makes its room.
        const double pad = 0.04 * (y.hi - y.lo);
        y.lo -= pad, y.hi += pad;
    }
    double x_step = 0, y_step = 0;
    rounded(x, x_step, 5);
    rounded(y, y_step, 5);
    const axes_map m = draw_axes(c, left, top, right, bottom, x.lo, x.hi, x_step, y.lo, y.hi, y_step, p.x_label,
                                 p.y_label, font_px * 0.9);
    for (const auto& k : p.marks)
        draw_mark_line(c, m, k, false);
    std::vector<legend_entry> named;
    for (size_t t = 0; t < p.traces.size(); ++t) {
        const xy_trace& tr = p.traces[t];
        const rgb colour = trace_colour(tr.colour < 0 ? t : static_cast<size_t>(tr.colour));
        // One point makes no line, so it becomes a dot. The clamp uses the rounded ends, so a
        // value above the cap sits on the top edge instead of outside the frame.
        if (tr.x.size() == 1 && tr.y.size() == 1 && std::isfinite(tr.y[0])) {
            c.set_colour(colour);
            // Without a new sub-path cairo_arc would join any current point to the arc's start
            // with a line.
            cairo_new_sub_path(c.cr());
            cairo_arc(c.cr(), m.px(tr.x[0]), m.py(std::clamp(tr.y[0], y.lo, y.hi)), font_px * 0.35, 0, 2 * M_PI);
            cairo_fill(c.cr());
        } else {
            draw_curve(c, m, tr.x, tr.y, colour, 2, tr.dash);
        }
        if (!tr.label.empty()) named.push_back({tr.label, colour, tr.dash});
    }
    c.set_colour({0.1, 0.1, 0.1});
    for (size_t i = 0; i < std::min(p.dot_x.size(), p.dot_y.size()); ++i) {
        if (!std::isfinite(p.dot_x[i]) || !std::isfinite(p.dot_y[i])) continue;
        cairo_new_sub_path(c.cr());
        cairo_arc(c.cr(), m.px(p.dot_x[i]), m.py(std::clamp(p.dot_y[i], y.lo, y.hi)), font_px * 0.3, 0, 2 * M_PI);
        cairo_fill(c.cr());
    }
    // After the curves, so that the labels' white ground keeps them readable.
    for (const auto& k : p.marks)
        draw_mark_label(c, m, k, false, font_px);
    draw_corner_names(c, m, named, font_px);
}

void draw_histogram(canvas& c, const chart_panel& p, double left, double top, double right, double bottom,
                    double font_px) {
    const histogram h = histogram_of(p.samples);
    range x;
    x.take(h.lo);
    x.take(h.lo + h.width * static_cast<double>(h.counts.size()));
    // A threshold beyond the samples widens the axis, so that its line stays in view.
    for (const auto& k : p.marks)
        x.take(k.value);
    double x_step = 0, y_step = 0;
    rounded(x, x_step, 5);
    range y;
    y.take(0);
    // The 8 percent keeps the tallest bar off the frame: 25 samples count as 27, which a step of 5
    // rounds to 30.
    for (size_t n : h.counts)
        y.take(static_cast<double>(n) * 1.08);
    rounded(y, y_step, 5);
    // Counts are whole, so grid lines closer than 1 would mark values no bar can have.
    y_step = std::max(y_step, 1.0);
    const axes_map m = draw_axes(c, left, top, right, bottom, x.lo, x.hi, x_step, 0, y.hi, y_step, p.x_label,
                                 p.y_label.empty() ? "Samples" : p.y_label, font_px * 0.9);
    const rgb fill = trace_colour(0);
    cairo_t* cr = c.cr();
    for (size_t b = 0; b < h.counts.size(); ++b) {
        // An empty bin's rectangle has no height, but its outline would still draw a line along
        // the axis.
        if (h.counts[b] == 0) continue;
        const double x0 = m.px(h.lo + h.width * static_cast<double>(b));
        // At least a pixel wide, since a distant mark can squeeze the bins to almost nothing.
        const double x1 = std::max(m.px(h.lo + h.width * static_cast<double>(b + 1)), x0 + 1);
        const double y1 = m.py(static_cast<double>(h.counts[b]));
        cairo_rectangle(cr, x0, y1, x1 - x0, m.bottom - y1);
        cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, 0.55);
        cairo_fill_preserve(cr);
        c.set_colour(fill);
        c.line_width(1);
        cairo_stroke(cr);
    }
    for (const auto& k : p.marks) {
        draw_mark_line(c, m, k, true);
        draw_mark_label(c, m, k, true, font_px);
    }
}

}  // namespace

std::string render_chart_figure(const chart_figure& fig, image_format format, int width_px, int height_px,
                                std::string& error) {
    if (!image_size_ok(width_px, height_px, error)) return {};
    if (fig.panels.empty()) {
        error = "no panel to draw";
        return {};
    }
    canvas c(format, width_px, height_px);
    if (!c.ok()) {
        error = "the image could not be drawn";
        return {};
    }
    const double w = c.width(), h = c.height();
    const chart_layout l = chart_layout_for(fig.panels.size());
    // The smaller of a panel's share and the whole canvas's share: at 1200 by 600, two panels get
    // 13.3 and six panels (three columns, two rows) 10.7. The inner clamp keeps the upper bound
    // from falling below 8, which std::clamp requires.
    const double font_px = std::clamp(std::min(w / l.columns / 1.2, h / l.rows) / 28.0, 8.0,
                                      std::clamp(std::min(w / 2, h) / 45.0, 8.0, 26.0));
    const double title_h = c.title(fig.title, font_px * 0.6, font_px * 1.1) + font_px * 0.8;
    const double cell_w = w / l.columns, cell_h = (h - title_h) / l.rows;
    for (size_t i = 0; i < fig.panels.size(); ++i) {
        const chart_panel& p = fig.panels[i];
        // Row by row: with three columns, index 4 lands in the second column of the second row.
        const double x0 = cell_w * static_cast<double>(i % static_cast<size_t>(l.columns));
        const double y0 = title_h + cell_h * static_cast<double>(i / static_cast<size_t>(l.columns));
        const double left = x0 + font_px * 5.5, right = x0 + cell_w - font_px * 1.2;
        const double top = y0 + font_px * 1.8, bottom = y0 + cell_h - font_px * 3.6;
        c.text((left + right) / 2, y0 + font_px * 0.8, p.title, font_px * 0.95, align::centre);
        // Samples take precedence: a panel that has them draws no traces.
        if (p.samples.empty())
            draw_curves(c, p, left, top, right, bottom, font_px);
        else
            draw_histogram(c, p, left, top, right, bottom, font_px);
    }
    std::string bytes = c.finish();
    if (bytes.empty()) error = "the image could not be drawn";
    return bytes;
}

}  // namespace miran::figures
