/*
 * Draws impedance sweeps as a Smith chart on the left half and a stack of panels against the swept
 * x on the right, and returns the image's bytes. Each trace is first turned into reflection
 * coefficients, VSWR and return loss, and both halves draw from these same vectors, so one index
 * means the same point everywhere. The common x range of all traces is found before anything is
 * drawn and serves every panel. Vertical space is handed out from the top: title, legend, then
 * chart and panels. Lines come before markers, and markers before labels, because later painting
 * covers earlier painting.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "figures/canvas.h"
#include "figures/figures.h"
#include "numeric/reflection.h"

namespace miran::figures {

using numeric::reflection_coefficient;
using numeric::return_loss_db;
using numeric::vswr;

namespace {

using cd = std::complex<double>;

// Smith chart of the reflection plane: the unit circle, circles of constant
// resistance and arcs of constant reactance (normalised to the reference).
void draw_smith_grid(canvas& c, double cx, double cy, double radius, double font_px) {
    cairo_t* cr = c.cr();
    // The imaginary part is subtracted because pixel y grows downward while inductive (positive)
    // reactance belongs in the upper half.
    auto to_px = [&](cd g) { return cd(cx + radius * g.real(), cy - radius * g.imag()); };
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    // Reactance circles reach far outside the chart; the clip leaves just their arcs within the
    // unit circle. It must be gone before the rim and the labels are drawn, which the restore
    // below sees to.
    cairo_clip(cr);
    c.line_width(1);
    c.set_colour({0.78, 0.78, 0.78});
    const double values[] = {0.2, 0.5, 1.0, 2.0, 5.0};
    // Adds to the path without stroking; the new sub-path keeps one circle from being joined to
    // the next, and a single stroke then draws them together.
    auto circle = [&](plane_circle p) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + radius * p.cx, cy - radius * p.cy, radius * p.radius, 0, 2 * M_PI);
    };
    for (double r : values)
        circle(smith_resistance_circle(r));
    for (double x : values)
        for (double sign : {1.0, -1.0})
            circle(smith_reactance_circle(sign * x));
    cairo_stroke(cr);
    // Besides the clip, this undoes the line width and colour set since the save.
    cairo_restore(cr);

    c.set_colour({0.25, 0.25, 0.25});
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    // The horizontal diameter is the line of zero reactance, from short circuit at the left to
    // open circuit at the right.
    cairo_move_to(cr, cx - radius, cy);
    cairo_line_to(cr, cx + radius, cy);
    cairo_stroke(cr);

    const double small = font_px * 0.75;
    const rgb grey{0.35, 0.35, 0.35};
    c.text(cx - radius + small * 0.2, cy - small * 0.7, "0", small, align::left, grey);
    for (double r : values) {
        // Where the circle of resistance r crosses the real axis: 0.2 falls at -0.667, 1 at the
        // centre and 5 at 0.667. The label ends just left of the crossing, above the axis.
        const cd p = to_px(cd((r - 1) / (r + 1), 0));
        c.text(p.real() - small * 0.2, cy - small * 0.7, axis_number(r, 1), small, align::right, grey);
    }
    for (double x : values)
        for (double sign : {1.0, -1.0}) {
            // A pure reactance reflects everything, so g lies on the rim: x = 1 gives (j - 1) / (j
            // + 1) = j, the top of the chart. The factor 1.07 then moves the label just outside.
            const cd g = (cd(0, sign * x) - 1.0) / (cd(0, sign * x) + 1.0);
            const cd p = to_px(g * 1.07);
            c.text(p.real(), p.imag(), (sign > 0 ? "+j" : "-j") + axis_number(x, 1), small, align::centre, grey);
        }
}

// Shape 0 is an open square, 1 an open triangle, 2 a filled dot and any other value a cross. The
// colour and line width stay set on the canvas afterwards, so whatever is drawn next has to set
// its own.
void marker(canvas& c, cd p, rgb colour, double size, int shape) {
    cairo_t* cr = c.cr();
    c.set_colour(colour);
    c.line_width(1.5);
    if (shape == 0) {
        cairo_rectangle(cr, p.real() - size / 2, p.imag() - size / 2, size, size);
        cairo_stroke(cr);
    } else if (shape == 1) {
        cairo_move_to(cr, p.real(), p.imag() - size * 0.6);
        cairo_line_to(cr, p.real() + size * 0.55, p.imag() + size * 0.45);
        cairo_line_to(cr, p.real() - size * 0.55, p.imag() + size * 0.45);
        cairo_close_path(cr);
        cairo_stroke(cr);
    } else if (shape == 2) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.real(), p.imag(), size * 0.45, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        // A cross: a point beyond its model's envelope.
        const double r = size * 0.45;
        cairo_move_to(cr, p.real() - r, p.imag() - r);
        cairo_line_to(cr, p.real() + r, p.imag() + r);
        cairo_move_to(cr, p.real() - r, p.imag() + r);
        cairo_line_to(cr, p.real() + r, p.imag() - r);
        cairo_stroke(cr);
    }
}

// Must stay clear of 0 to 2 to reach the cross in marker().
constexpr int warned_marker = 3;
const rgb warned_colour{0.85, 0.1, 0.1};

// A marker's x: a frequency to the MHz (to 10 MHz from 10 GHz), an angle or a length to three
// decimals, or to as many as the sweep's points need (`decimals`).
std::string x_text(double x, const std::string& unit, int decimals) {
    const int base = unit == "GHz" && std::abs(x) >= 10 ? 2 : 3;
    // The larger of the two wins, and axis_number drops trailing zeros: 12.5 GHz asks for two
    // decimals but reads "12.5 GHz", while a sweep that needs four shows 12.5005 in full.
    const std::string n = axis_number(x, std::max(base, decimals));
    if (unit == "deg") return n + "\u00b0";
    return unit.empty() ? n : n + " " + unit;
}

// The vectors run in parallel, one entry to a point; best indexes them all and means something
// only when they are not empty.
struct trace_curves {
    std::vector<double> f, vswr, rl;
    std::vector<cd> gamma;
    std::vector<bool> warned;
    size_t best = 0;  // the point of least reflection
};

trace_curves curves_of(const impedance_trace& t, double z0_ohm) {
    trace_curves k;
    // Points without a partner in the longer of the two vectors are dropped.
    const size_t n = std::min(t.x.size(), t.z_ohm.size());
    for (size_t i = 0; i < n; ++i) {
        const cd g = reflection_coefficient(t.z_ohm[i], z0_ohm);
        k.f.push_back(t.x[i]);
        k.gamma.push_back(g);
        k.vswr.push_back(vswr(g));
        k.rl.push_back(return_loss_db(g));
        // The flags may be fewer than the points, or none; points without a flag count as not
        // warned.
        k.warned.push_back(i < t.warned.size() && t.warned[i]);
        // Needs g already in k.gamma, since at i = 0 best refers to that very entry. The strict
        // comparison keeps the first of equally good points.
        if (std::abs(g) < std::abs(k.gamma[k.best])) k.best = i;
    }
    return k;
}

// The decimals the points' x need: the fewest (at most six) that write every x as it was
// computed (0.9635 in a step of 0.0005; single-precision table rows to their float), or
// where none do (a log sweep), the fewest that tell every point from its neighbours.
int x_decimals(const impedance_figure& fig) {
    std::vector<double> xs;
    for (const auto& t : fig.traces)
        for (double x : t.x)
            if (std::isfinite(x)) xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    // Sorted and without duplicates, so the second pass can compare neighbours alone, and a
    // frequency shared by two traces does not count as two points that look alike.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    constexpr int most = 6;
    // For 0.9635, three decimals give 0.964, off by 0.0005, while four reproduce it. The tolerance
    // of 2e-7, relative above 1, lets values that went through single precision pass. With no
    // points at all, 0 is returned at once.
    for (int d = 0; d <= most; ++d) {
        const double scale = std::pow(10.0, d);
        bool exact = true;
        for (double x : xs)
            exact = exact && std::abs(std::round(x * scale) / scale - x) <= 2e-7 * std::max(1.0, std::abs(x));
        if (exact) return d;
    }
    // Reached when six decimals cannot reproduce some x. The points 1, 1.2589254 and 1.5848932
    // read 1, 1, 2 without decimals, but 1, 1.3, 1.6 with one, so the answer is 1.
    for (int d = 0; d <= most; ++d) {
        bool apart = true;
        for (size_t i = 1; i < xs.size(); ++i)
            apart = apart && axis_number(xs[i - 1], d) != axis_number(xs[i], d);
        if (apart) return d;
    }
    return most;
}

}  // namespace

// Each of these circles touches the right end of the chart, since centre plus radius is 1: r = 0
// is the rim itself, r = 1 has centre 0.5 and radius 0.5.
plane_circle smith_resistance_circle(double r) { return {r / (1 + r), 0, 1 / (1 + r)}; }

// These too pass through the right end (1, 0): x = 2 has its centre at (1, 0.5) and radius 0.5, x
// = -2 mirrors it below the axis.
plane_circle smith_reactance_circle(double x) { return {1, 1 / x, 1 / std::fabs(x)}; }

std::optional<double> vswr_match_line(double axis_top) {
    constexpr double limit = 2;
    // Strictly above, because a line at the very top of the axis would coincide with the frame.
    if (axis_top > limit) return limit;
    return std::nullopt;
}

std::string marker_x_text(const impedance_figure& fig, double x) {
    // Uses the same two helpers as the drawing, so the text agrees with the label on the chart.
    // The decimals depend on every trace of the figure, not on x alone.
    return figures::x_text(x, fig.x_unit, figures::x_decimals(fig));
}

std::string render_impedance_figure(const impedance_figure& fig, image_format format, int width_px, int height_px,
                                    std::string& error) {
    if (!image_size_ok(width_px, height_px, error)) return {};
    // Written as a negation so that NaN is refused as well; the second test refuses infinity.
    if (!(fig.z0_ohm > 0) || !std::isfinite(fig.z0_ohm)) {
        error = "the reference impedance must be positive";
        return {};
    }
    std::vector<trace_curves> curves;
    // Inverted limits: if no trace has a finite x they stay so, and the check below refuses the
    // figure.
    double f_lo = 1e300, f_hi = -1e300;
    for (const auto& t : fig.traces) {
        curves.push_back(curves_of(t, fig.z0_ohm));
        for (double f : curves.back().f)
            if (std::isfinite(f)) f_lo = std::min(f_lo, f), f_hi = std::max(f_hi, f);
    }
    if (curves.empty() || !(f_hi >= f_lo)) {
        error = "no impedance to plot";
        return {};
    }
    // A single frequency would leave the axis without length and make its mapping divide by zero.
    // At 2.4 the range becomes 1.2 to 3.6, at 0 it becomes -0.0005 to 0.0005.
    if (f_hi == f_lo) f_lo -= 0.5 * std::max(std::abs(f_lo), 1e-3), f_hi += 0.5 * std::max(std::abs(f_hi), 1e-3);

    canvas c(format, width_px, height_px);
    if (!c.ok()) {
        error = "the image could not be drawn";
        return {};
    }
    const double w = c.width(), h = c.height();
    const double font_px = std::clamp(std::min(w / 2, h) / 45.0, 8.0, 26.0);
    double title_h = c.title(fig.title, font_px * 0.6, font_px * 1.1) + font_px * 0.8;
    std::vector<legend_entry> legend;
    for (size_t i = 0; i < fig.traces.size(); ++i)
        if (!fig.traces[i].label.empty()) legend.push_back({fig.traces[i].label, trace_colour(i)});
    // All or nothing: a legend naming only some of the curves would leave the others unexplained,
    // so one trace without a label removes it.
    if (legend.size() != fig.traces.size()) legend.clear();
    // Chart and panels both start from title_h, so the legend has to be drawn before either is
    // placed.
    title_h += c.legend(title_h, legend, font_px * 0.85);

    // The chart on the left half, the curves against frequency stacked on the right.
    const double chart_w = w * 0.5;
    // The 3.2 font sizes leave room for the reactance labels outside the rim, and the centre is
    // raised by one more for the key at the bottom. On a small canvas the radius stops at 10
    // rather than going negative.
    const double radius = std::max(10.0, std::min(chart_w, h - title_h) / 2 - font_px * 3.2);
    const double cx = chart_w / 2, cy = title_h + (h - title_h) / 2 - font_px;
    draw_smith_grid(c, cx, cy, radius, font_px);
    cairo_t* cr = c.cr();
    auto to_px = [&](cd g) { return cd(cx + radius * g.real(), cy - radius * g.imag()); };
    for (size_t i = 0; i < curves.size(); ++i) {
        const trace_curves& k = curves[i];
        c.set_colour(trace_colour(i));
        c.line_width(2);
        for (size_t p = 0; p < k.gamma.size(); ++p) {
            const cd q = to_px(k.gamma[p]);
            if (p == 0)
                cairo_move_to(cr, q.real(), q.imag());
            else
                cairo_line_to(cr, q.real(), q.imag());
        }
        cairo_stroke(cr);
    }
    // Band edges and best match, labelled for the first curve (more would crowd the chart).
    const double msize = font_px * 0.9;
    // A second pass, so that no curve's line runs over another's markers. Within a curve the best
    // match goes over the band edges, and the warning crosses over both.
    for (size_t i = 0; i < curves.size(); ++i) {
        const trace_curves& k = curves[i];
        if (k.gamma.empty()) continue;
        marker(c, to_px(k.gamma.front()), trace_colour(i), msize, 0);
        marker(c, to_px(k.gamma.back()), trace_colour(i), msize, 1);
        marker(c, to_px(k.gamma[k.best]), trace_colour(i), msize, 2);
        for (size_t p = 0; p < k.gamma.size(); ++p)
            if (k.warned[p]) marker(c, to_px(k.gamma[p]), warned_colour, msize * 0.8, warned_marker);
    }
    {
        const trace_curves& k = curves.front();
        const double small = font_px * 0.8;
        auto label_at = [&](cd g, const std::string& s) {
            const cd q = to_px(g);
            // Beside the marker, away from the chart's centre lines.
            const bool right_half = q.real() > cx, lower_half = q.imag() > cy;
            // On the right half the text ends left of its marker, so it grows back into the chart
            // instead of toward the panels.
            c.boxed_text(q.real() + (right_half ? -msize : msize), q.imag() + (lower_half ? msize : -msize), s, small,
                         right_half ? align::right : align::left);
        };
        const int decimals = x_decimals(fig);
        label_at(k.gamma.front(), x_text(k.f.front(), fig.x_unit, decimals));
        label_at(k.gamma.back(), x_text(k.f.back(), fig.x_unit, decimals));
        label_at(k.gamma[k.best],
                 "best " + x_text(k.f[k.best], fig.x_unit, decimals) + ", VSWR " + axis_number(k.vswr[k.best], 2));
        const double ky = h - font_px * 1.2;
        // The key is neutral grey because the shapes mean the same for every curve.
        marker(c, cd(font_px * 1.2, ky), {0.2, 0.2, 0.2}, msize, 0);
        c.text(font_px * 2.0, ky, "start", small);
        marker(c, cd(font_px * 6.0, ky), {0.2, 0.2, 0.2}, msize, 1);
        c.text(font_px * 6.8, ky, "stop", small);
        marker(c, cd(font_px * 10.4, ky), {0.2, 0.2, 0.2}, msize, 2);
        c.text(font_px * 11.2, ky, "best match", small);
        c.text(font_px * 17.5, ky, "Z0 = " + axis_number(fig.z0_ohm, 3) + " \u03a9", small);
        if (!fig.warning_legend.empty()) {
            const double wy = ky - font_px * 1.3;
            marker(c, cd(font_px * 1.2, wy), warned_colour, msize * 0.8, warned_marker);
            c.text(font_px * 2.0, wy, fig.warning_legend, small);
        }
    }

    // VSWR from 1 up to the worst shown (held within 1..10, as a plot of a match reads),
    // return loss from 0 down to the best; then any further panels.
    struct panel {
        std::string y_label;
        std::vector<std::vector<double>> ys;
        double lo, hi;
    };
    std::vector<panel> panels;
    {
        // The starting limits are the least each axis covers, so a good match still gets a VSWR
        // axis from 1 to 2. Values count up to 10 and 60 at most, which keeps an infinite one from
        // ruining the scale. NaN changes nothing: std::min passes it on, and std::max with the old
        // limit first keeps that limit.
        panel v{"VSWR", {}, 1, 2};
        panel r{"Return loss (dB)", {}, 0, 10};
        for (const auto& k : curves) {
            v.ys.push_back(k.vswr);
            r.ys.push_back(k.rl);
            for (double x : k.vswr)
                v.hi = std::max(v.hi, std::min(x, 10.0));
            for (double x : k.rl)
                r.hi = std::max(r.hi, std::min(x, 60.0));
        }
        // The order matters: the loop below takes indices 0 and 1 for these two and finds the
        // further panels at index minus 2.
        panels.push_back(v);
        panels.push_back(r);
    }
    std::vector<std::vector<std::vector<double>>> extra_x;
    for (const auto& p : fig.extra_panels) {
        panel q{p.y_label, {}, 1e300, -1e300};
        for (const auto& t : p.traces) {
            q.ys.push_back(t.y);
            for (double y : t.y)
                if (std::isfinite(y)) q.lo = std::min(q.lo, y), q.hi = std::max(q.hi, y);
        }
        // Without a finite value the axis runs from 0 to 1; a flat curve gets one unit on either
        // side, so a constant 7 is drawn between 6 and 8.
        if (!(q.hi >= q.lo)) q.lo = 0, q.hi = 1;
        if (q.hi - q.lo < 1e-9) q.lo -= 1, q.hi += 1;
        panels.push_back(q);
    }
    const double left = chart_w + font_px * 5.5, right = w - font_px * 1.2;
    const double top0 = title_h, bottom0 = h - font_px * 3.6;
    const double gap = font_px * 3.4;
    // One gap fewer than panels: three panels in 600 pixels with gaps of 40 get (600 - 80) / 3,
    // about 173 each.
    const double ph =
        (bottom0 - top0 - gap * static_cast<double>(panels.size() - 1)) / static_cast<double>(panels.size());
    const double f_step = nice_step(f_lo, f_hi, 6);
    for (size_t pi = 0; pi < panels.size(); ++pi) {
        panel& p = panels[pi];
        const double step = nice_step(p.lo, p.hi, 5);
        // The first two keep their natural start: with a step of 2, rounding down would begin the
        // VSWR axis at 0, a value it cannot take.
        const double lo = pi < 2 ? p.lo : std::floor(p.lo / step) * step;
        // A highest value of 8 on a step of 2 from 0 ends the axis at 8, right on the frame, so
        // the next line raises it to 10.
        double hi = std::ceil(p.hi / step - 1e-9) * step;
        // A further panel's highest curve (a design value, often round) clear of the frame.
        if (pi >= 2 && hi - p.hi < 0.02 * (hi - lo)) hi += step;
        const double top = top0 + static_cast<double>(pi) * (ph + gap);
        // The panels share one x axis, so its name stands only under the lowest.
        const bool last = pi + 1 == panels.size();
        const axes_map m = draw_axes(c, left, top, right, top + ph, f_lo, f_hi, f_step, lo, hi, step,
                                     last ? fig.x_label : "", p.y_label, font_px * 0.9);
        // Where a match is usually said to end (the patches' bandwidth).
        if (const std::optional<double> limit = vswr_match_line(hi); pi == 0 && limit)
            draw_curve(c, m, {f_lo, f_hi}, {*limit, *limit}, {0.45, 0.45, 0.45}, 1, 1);
        if (pi < 2) {
            for (size_t t = 0; t < p.ys.size(); ++t) {
                const std::vector<double>& x = curves[t].f;
                draw_curve(c, m, x, p.ys[t], trace_colour(t), 2);
                if (x.empty()) continue;
                const size_t b = curves[t].best;
                // A VSWR of 25 on an axis up to 10 keeps its marker on the top edge, where it
                // shows that the curve goes on beyond.
                const double y = std::clamp(p.ys[t][b], lo, hi);
                marker(c, cd(m.px(x[b]), m.py(y)), trace_colour(t), msize * 0.8, 2);
                for (size_t q = 0; q < x.size(); ++q)
                    if (curves[t].warned[q])
                        marker(c, cd(m.px(x[q]), m.py(std::clamp(p.ys[t][q], lo, hi))), warned_colour, msize * 0.7,
                               warned_marker);
            }
            continue;
        }
        const auto& traces = fig.extra_panels[pi - 2].traces;
        std::vector<legend_entry> named;
        for (size_t t = 0; t < traces.size(); ++t) {
            const xy_trace& tr = traces[t];
            // A trace without a colour of its own takes its place in this panel, counted from 0
            // again, not from the impedance traces.
            const rgb colour = trace_colour(tr.colour < 0 ? t : static_cast<size_t>(tr.colour));
            // The x axis was fitted to the impedance traces alone, so parts of this curve outside
            // their range are clipped away.
            draw_curve(c, m, tr.x, p.ys[t], colour, 2, tr.dash);
            if (!tr.label.empty()) named.push_back({tr.label, colour, tr.dash});
        }
        draw_corner_names(c, m, named, font_px);
    }

    std::string bytes = c.finish();
    // An empty result is how finish() reports a cairo failure, so it becomes the error here.
    if (bytes.empty()) error = "the image could not be drawn";
    return bytes;
}

}  // namespace miran::figures
