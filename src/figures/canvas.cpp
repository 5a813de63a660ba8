/*
 * Draws figures with cairo and hands back the finished image as bytes. A canvas owns one surface
 * and one context, and its methods share that context, so colour, font and dash pattern carry over
 * from call to call unless put back. SVG and PDF stream into bytes_ through collect_bytes, while
 * PNG is encoded only in finish(), which ends the drawing. draw_axes returns the axes_map that
 * draw_curve and draw_corner_names need to place their marks in the same box.
 */
#include "figures/canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <sstream>

namespace miran::figures {

namespace {

// cairo delivers the image in pieces, which have to be appended in order; closure is the string
// registered with the stream.
cairo_status_t collect_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One sans-serif face read from its file, so that images come out the same on every
// machine that has the font, whatever the font configuration says.
cairo_font_face_t* text_face() {
    static cairo_font_face_t* face = nullptr;
    static std::once_flag once;
    // The search runs once per process and the first file that opens wins. A failed search is kept
    // too: face stays null, and select_face then asks for a font by name.
    std::call_once(once, [] {
        static FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return;
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
            FT_Face ft = nullptr;
            if (FT_New_Face(library, path, 0, &ft) != 0) continue;
            face = cairo_ft_font_face_create_for_ft_face(ft, 0);
            return;  // the face lives as long as the process
        }
    });
    return face;
}

}  // namespace

rgb trace_colour(size_t index) {
    static const rgb colours[trace_colour_count] = {{0.000, 0.447, 0.698}, {0.835, 0.369, 0.000}, {0.000, 0.620, 0.451},
                                                    {0.800, 0.475, 0.655}, {0.337, 0.706, 0.914}, {0.902, 0.624, 0.000},
                                                    {0.400, 0.400, 0.400}, {0.600, 0.200, 0.200}, {0.000, 0.000, 0.000},
                                                    {0.400, 0.200, 0.600}};
    // Wraps round, so the index trace_colour_count gives the first colour again.
    return colours[index % trace_colour_count];
}

// For SVG and PDF cairo keeps the address of bytes_ and writes there later, so the object must not
// move while its surface lives. cairo takes these two sizes in points, so one pixel of the request
// becomes one point.
canvas::canvas(image_format format, int width_px, int height_px)
    : format_(format), width_(width_px), height_(height_px) {
    switch (format) {
        case image_format::png: surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px); break;
        case image_format::svg:
            surface_ = cairo_svg_surface_create_for_stream(collect_bytes, &bytes_, width_, height_);
            break;
        case image_format::pdf:
            surface_ = cairo_pdf_surface_create_for_stream(collect_bytes, &bytes_, width_, height_);
            break;
    }
    // cairo returns an object in an error state and not null, so a failure shows only in the
    // status.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        return;
    }
    // A new RGB24 surface is black and the vector ones have no background, so the page is painted
    // white first.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

canvas::~canvas() {
    // finish() leaves cr_ null, which prevents a second release here. An unfinished SVG or PDF
    // surface still writes to bytes_ while it is destroyed; that works because members outlive
    // this body.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

void canvas::select_face(double size_px) {
    if (cairo_font_face_t* face = text_face())
        cairo_set_font_face(cr_, face);
    else
        cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size_px);
}

// Measures the advance, blanks included, not the inked extent. It leaves face and size set on the
// context, and text() relies on that.
double canvas::text_width(const std::string& s, double size_px) {
    select_face(size_px);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    return e.x_advance;
}

// y is the middle of the line, not its baseline: at size 10 the baseline lies 3.6 below y. Centred
// text 40 wide at x 100 starts at 80.
void canvas::text(double x, double y, const std::string& s, double size_px, align a, rgb colour) {
    const double w = text_width(s, size_px);
    const double x0 = a == align::left ? x : a == align::centre ? x - w / 2 : x - w;
    set_colour(colour);
    cairo_move_to(cr_, x0, y + 0.36 * size_px);  // about half the cap height below the middle
    cairo_show_text(cr_, s.c_str());
    // cairo_show_text leaves a current point behind the last glyph, and a following line_to would
    // start from it. Clearing it also drops any path begun before the call.
    cairo_new_path(cr_);
}

// The box uses the same alignment as text(), which is given the original x and aligns again. At
// size 10 it reaches 2 past the text on either side and 6 above and below y.
void canvas::boxed_text(double x, double y, const std::string& s, double size_px, align a, rgb colour) {
    const double w = text_width(s, size_px), pad = size_px * 0.2;
    const double x0 = a == align::left ? x : a == align::centre ? x - w / 2 : x - w;
    cairo_set_source_rgba(cr_, 1, 1, 1, 0.85);
    cairo_rectangle(cr_, x0 - pad, y - size_px * 0.6, w + 2 * pad, size_px * 1.2);
    cairo_fill(cr_);
    text(x, y, s, size_px, a, colour);
}

// Fills lines word by word up to 94% of the width and returns the height used. At size 20, three
// lines take 78, with their middles 13, 39 and 65 below top; an empty string still takes one line.
double canvas::title(const std::string& s, double top, double size_px) {
    std::istringstream words(s);
    std::vector<std::string> lines(1);
    std::string w;
    const double room = width_ * 0.94;
    while (words >> w) {
        const std::string joined = lines.back().empty() ? w : lines.back() + " " + w;
        // A line's first word goes in whatever its width, so an overlong word does not leave an
        // empty line before it.
        if (!lines.back().empty() && text_width(joined, size_px) > room)
            lines.push_back(w);
        else
            lines.back() = joined;
    }
    const double step = size_px * 1.3;
    for (size_t i = 0; i < lines.size(); ++i)
        text(width_ / 2, top + step * (static_cast<double>(i) + 0.5), lines[i], size_px, align::centre);
    return step * static_cast<double>(lines.size());
}

double canvas::legend(double top, const std::vector<legend_entry>& entries, double size_px) {
    if (entries.empty()) return 0;
    const double swatch = size_px * 2.6, pad = size_px * 0.5, gap = size_px * 1.6, row_h = size_px * 1.5;
    const double room = width_ * 0.94;
    // Entries into rows that fit the width, each row centred.
    std::vector<std::vector<size_t>> rows(1);
    std::vector<double> row_w(1, 0);
    // A row is as wide as its entries plus a gap between neighbours. At size 10 an entry with a
    // label 40 wide takes 26 + 5 + 40 = 71, and two of them 71 + 16 + 71 = 158.
    for (size_t i = 0; i < entries.size(); ++i) {
        const double w = swatch + pad + text_width(entries[i].label, size_px);
        const double joined = row_w.back() + (rows.back().empty() ? 0 : gap) + w;
        if (!rows.back().empty() && joined > room) {
            rows.emplace_back();
            row_w.push_back(0);
        }
        row_w.back() += (rows.back().empty() ? 0 : gap) + w;
        rows.back().push_back(i);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const double y = top + row_h * (static_cast<double>(r) + 0.5);
        double x = (width_ - row_w[r]) / 2;
        for (size_t i : rows[r]) {
            const legend_entry& e = entries[i];
            set_colour(e.colour);
            dash_style(e.dash, 2.5);
            cairo_move_to(cr_, x, y);
            cairo_line_to(cr_, x + swatch, y);
            cairo_stroke(cr_);
            dash_style(0, 1);
            text(x + swatch + pad, y, e.label, size_px);
            // Has to advance by the same sum that went into row_w, or the row would no longer be
            // centred.
            x += swatch + pad + text_width(e.label, size_px) + gap;
        }
    }
    return row_h * static_cast<double>(rows.size());
}

void canvas::dashed(bool on) {
    static const double pattern[] = {4.0, 3.0};
    cairo_set_dash(cr_, pattern, on ? 2 : 0, 0);
}

// Lengths scale with the line width, taken as at least 1: at width 2, style 1 gives dashes of 10
// and gaps of 6. Styles repeat after four, so 4 is solid again.
void canvas::dash_style(int style, double width_px) {
    const double w = std::max(width_px, 1.0);
    const double dashes[] = {5 * w, 3 * w};
    const double dots[] = {0.01, 2.5 * w};  // round caps make the dots
    const double dash_dot[] = {5 * w, 2.5 * w, 0.01, 2.5 * w};
    switch (style % 4) {
        case 1: cairo_set_dash(cr_, dashes, 2, 0); break;
        case 2: cairo_set_dash(cr_, dots, 2, 0); break;
        case 3: cairo_set_dash(cr_, dash_dot, 4, 0); break;
        default: cairo_set_dash(cr_, nullptr, 0, 0); break;
    }
}

// The context goes first, then the PNG is encoded or the vector surface flushed into bytes_. The
// bytes are moved out and cr_ is null, so a second call returns an empty string, just as a failure
// does.
std::string canvas::finish() {
    if (!cr_) return {};
    cairo_destroy(cr_);
    cr_ = nullptr;
    if (format_ == image_format::png) {
        if (cairo_surface_write_to_png_stream(surface_, collect_bytes, &bytes_) != CAIRO_STATUS_SUCCESS) return {};
    } else {
        cairo_surface_finish(surface_);
    }
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
    return std::move(bytes_);
}

bool image_size_ok(int width_px, int height_px, std::string& error) {
    if (width_px < 64 || height_px < 64 || width_px > 8192 || height_px > 8192) {
        error = "image size must be 64 to 8192 pixels a side";
        return false;
    }
    return true;
}

// Takes the smallest of 1, 2, 5 and 10 times a power of ten that covers one division. From 0 to 7
// in 5 divisions raw is 1.4 and p is 1, so the step is 2.
double nice_step(double lo, double hi, int divisions) {
    const double span = std::abs(hi - lo);
    // Written as a negation so that NaN is caught along with an empty span.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(divisions, 1);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    // The factor 0.999 lets a raw step that rounding put just above 0.05 stay at 0.05 and not jump
    // to 0.1.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw * 0.999) return m * p;
    return 10 * p;
}

std::string axis_number(double v, int decimals) {
    if (std::abs(v) < 1e-12) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::max(decimals, 0));
    std::string s(buf, r.ptr);
    // Zeros are cut only behind a point: 2.50 becomes 2.5, but 100 stays 100.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A value of -0.04 at one decimal is printed as -0.0 and trimmed to -0, which must not reach
    // the axis.
    return s == "-0" ? "0" : s;
}

namespace {

// A step of 0.5 needs one decimal and 0.05 two. The 1e-9 stops a logarithm that lands a hair above
// a whole number from adding another.
int decimals_for(double step) { return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9)); }

}  // namespace

axes_map draw_axes(canvas& c, double left, double top, double right, double bottom, double x0, double x1, double x_step,
                   double y0, double y1, double y_step, const std::string& x_label, const std::string& y_label,
                   double font_px) {
    axes_map m{left, top, right, bottom, x0, x1, y0, y1};
    cairo_t* cr = c.cr();
    c.line_width(1);
    c.set_colour({0.85, 0.85, 0.85});
    const int xd = decimals_for(x_step), yd = decimals_for(y_step);
    // Starts at the first multiple of the step inside the range: from -3.5 with step 2 that is -2.
    // The small tolerances keep ticks that fall on either end despite rounding. The step has to be
    // positive, and the label loops below must use the same bounds so that numbers and grid lines
    // agree.
    for (double x = std::ceil(x0 / x_step - 1e-9) * x_step; x <= x1 + x_step * 1e-6; x += x_step) {
        cairo_move_to(cr, m.px(x), top);
        cairo_line_to(cr, m.px(x), bottom);
    }
    for (double y = std::ceil(y0 / y_step - 1e-9) * y_step; y <= y1 + y_step * 1e-6; y += y_step) {
        cairo_move_to(cr, left, m.py(y));
        cairo_line_to(cr, right, m.py(y));
    }
    cairo_stroke(cr);
    c.set_colour({0.2, 0.2, 0.2});
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_stroke(cr);
    const double small = font_px * 0.85;
    for (double x = std::ceil(x0 / x_step - 1e-9) * x_step; x <= x1 + x_step * 1e-6; x += x_step)
        c.text(m.px(x), bottom + small * 1.1, axis_number(x, xd), small, align::centre);
    for (double y = std::ceil(y0 / y_step - 1e-9) * y_step; y <= y1 + y_step * 1e-6; y += y_step)
        c.text(left - small * 0.5, m.py(y), axis_number(y, yd), small, align::right);
    c.text((left + right) / 2, bottom + small * 2.6, x_label, font_px, align::centre);
    // Moves the origin to the label's centre and turns it to read upwards; without the restore,
    // later drawing would be turned as well.
    cairo_save(cr);
    cairo_translate(cr, left - small * 3.6, (top + bottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    c.text(0, 0, y_label, font_px, align::centre);
    cairo_restore(cr);
    return m;
}

void draw_curve(canvas& c, const axes_map& m, const std::vector<double>& x, const std::vector<double>& y, rgb colour,
                double width_px, int dash) {
    cairo_t* cr = c.cr();
    // The restore at the end takes back the clip, colour, width and dash pattern together.
    cairo_save(cr);
    cairo_rectangle(cr, m.left, m.top, m.right - m.left, m.bottom - m.top);
    cairo_clip(cr);
    c.set_colour(colour);
    c.line_width(width_px);
    c.dash_style(dash, width_px);
    bool pen_down = false;
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            // A value that is not finite breaks the curve: the next good point starts a new
            // stretch, with no line across the gap.
            pen_down = false;
            continue;
        }
        // Far outside values are pulled to just past the box: the clip hides them, and
        // cairo's fixed-point coordinates never overflow.
        const double px = std::clamp(m.px(x[i]), m.left - 1e4, m.right + 1e4);
        const double py = std::clamp(m.py(y[i]), m.top - 1e4, m.bottom + 1e4);
        if (pen_down)
            cairo_line_to(cr, px, py);
        else
            cairo_move_to(cr, px, py);
        pen_down = true;
    }
    // A single point has no line to stroke, so a tiny one is added, which the round caps turn into
    // a dot.
    if (n == 1) cairo_line_to(cr, m.px(x[0]) + 0.01, m.py(y[0]));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void draw_corner_names(canvas& c, const axes_map& m, const std::vector<legend_entry>& named, double font_px) {
    const double small = font_px * 0.75, swatch = small * 2.6;
    for (size_t e = 0; e < named.size(); ++e) {
        // At font size 16 small is 12, so the names sit 12, 28.8 and so on below the top edge,
        // each ending 7.2 short of the right edge with its line sample to the left.
        const double y = m.top + small * (1.0 + 1.4 * static_cast<double>(e));
        const double x = m.right - small * 0.6 - c.text_width(named[e].label, small);
        c.boxed_text(x, y, named[e].label, small);
        c.set_colour(named[e].colour);
        c.dash_style(named[e].dash, 2);
        cairo_move_to(c.cr(), x - small * 0.4 - swatch, y);
        cairo_line_to(c.cr(), x - small * 0.4, y);
        cairo_stroke(c.cr());
        c.dash_style(0, 1);
    }
}

}  // namespace miran::figures
