/*
 * Draws gain sampled over theta and phi either as a lit three-dimensional surface or as a flat
 * map, with a colour bar beside it. render_sphere_figure validates the grid, finds the largest
 * finite gain and wraps both in a grid that the drawing functions read. Radius and colour come
 * from the same fraction, 0 at the floor and 1 at the largest gain. The surface has no depth
 * buffer: facets and axis pieces are sorted by the depth project_view gives and painted far to
 * near. The map paints one rectangle per sample.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "figures/canvas.h"
#include "figures/figures.h"

namespace miran::figures {

namespace {

constexpr double deg = M_PI / 180.0;
// The direction the viewer looks from. project_view and the light both build on it, so the
// lighting turns with the view.
constexpr double view_azimuth_rad = 45 * deg, view_elevation_rad = 30 * deg;

struct vec3 {
    double x, y, z;
};

vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Unit vector with theta measured from +z and phi from +x towards +y: theta 90, phi 90 is +y.
vec3 direction(double theta_deg, double phi_deg) {
    const double t = theta_deg * deg, p = phi_deg * deg;
    return {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

rgb scaled(rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// The grid as the drawing needs it: its largest finite gain, and whether the last phi
// closes onto the first (0 to 355 in steps of 5 is the whole circle, 0 to 360 has the
// seam twice already).
struct grid {
    // A reference, so the figure must outlive the grid.
    const sphere_figure& fig;
    size_t n_theta, n_phi;
    double max_dbi;
    bool phi_wraps;
    // Gains are stored theta row by theta row, phi running fastest. The modulo lets the column
    // after the last stand for the first.
    double gain(size_t i, size_t j) const { return fig.gain_dbi[i * n_phi + (j % n_phi)]; }
    // With a largest gain of 10 dBi and a range of 40, -10 dBi gives 0.5. NaN stays NaN, so
    // callers have to test for it before they paint.
    double level(double g) const {
        return std::isnan(g) ? NAN : std::clamp(1 + (g - max_dbi) / fig.range_db, 0.0, 1.0);
    }
};

// The drawing code relies on these checks and does not repeat them: two samples each way give
// every step a neighbour, and strictly rising angles keep the spans it divides by above zero.
bool check_grid(const sphere_figure& fig, std::string& error) {
    const auto& t = fig.theta_deg;
    const auto& p = fig.phi_deg;
    if (t.size() < 2 || p.size() < 2 || fig.gain_dbi.size() != t.size() * p.size()) {
        error = "a far-field figure needs a grid of at least 2 theta by 2 phi, a gain at each point";
        return false;
    }
    for (size_t i = 0; i < t.size(); ++i)
        if (!std::isfinite(t[i]) || t[i] < 0 || t[i] > 180 || (i > 0 && !(t[i] > t[i - 1]))) {
            error = "theta must increase within 0 to 180 degrees";
            return false;
        }
    for (size_t j = 0; j < p.size(); ++j)
        if (!std::isfinite(p[j]) || (j > 0 && !(p[j] > p[j - 1])) || p[j] - p[0] > 360) {
            error = "phi must increase and span at most 360 degrees";
            return false;
        }
    if (!(fig.range_db > 0 && fig.range_db <= 1000)) {
        error = "the plot range must be above 0 and at most 1000 dB";
        return false;
    }
    // Single gaps or infinities are accepted, but without one finite gain there would be no top
    // for the scale.
    if (std::none_of(fig.gain_dbi.begin(), fig.gain_dbi.end(), [](double g) { return std::isfinite(g); })) {
        error = "no finite gain to plot";
        return false;
    }
    return true;
}

// Colour bar from max - range to max with labels in dBi on round values, the largest gain
// written at its top and the floor at its foot.
void draw_colour_bar(canvas& c, const grid& g, double left, double top, double bottom, double font_px) {
    cairo_t* cr = c.cr();
    const double w = font_px * 1.2, h = bottom - top;
    constexpr int bands = 64;
    // Each band takes the colour at its middle and reaches half a pixel past both ends, so that no
    // seam shows between bands.
    for (int k = 0; k < bands; ++k) {
        c.set_colour(level_colour((k + 0.5) / bands));
        const double y0 = bottom - h * (k + 1) / bands;
        cairo_rectangle(cr, left, y0 - 0.5, w, h / bands + 1);
        cairo_fill(cr);
    }
    c.line_width(1);
    c.set_colour({0.2, 0.2, 0.2});
    cairo_rectangle(cr, left, top, w, h);
    cairo_stroke(cr);
    const double lo = g.max_dbi - g.fig.range_db, step = nice_step(lo, g.max_dbi, 6);
    const int decimals = step >= 1 ? 0 : 1;
    const double small = font_px * 0.85;
    // Starts at the first multiple of the step at or above the floor: from -27.7 with a step of
    // 10, at -20. The tolerance keeps a label that falls exactly on either end.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= g.max_dbi + 1e-9; v += step) {
        const double y = bottom - (v - lo) / g.fig.range_db * h;
        if (y - top < small * 1.4) continue;  // clear of the largest gain's label
        cairo_move_to(cr, left + w, y);
        cairo_line_to(cr, left + w + small * 0.4, y);
        cairo_stroke(cr);
        c.text(left + w + small * 0.6, y, axis_number(v, decimals), small);
    }
    c.text(left + w / 2, top - small * 1.2, axis_number(g.max_dbi, 2) + " dBi", small, align::centre);
    c.text(left + w / 2, bottom + small * 1.2, axis_number(lo, 2), small, align::centre);
    // The text is drawn at the origin of a moved and turned coordinate system; the restore keeps
    // that from affecting whatever is drawn next.
    cairo_save(cr);
    cairo_translate(cr, left + w + small * 4.2, (top + bottom) / 2);
    cairo_rotate(cr, M_PI / 2);
    c.text(0, 0, "Gain (dBi)", font_px, align::centre);
    cairo_restore(cr);
}

// Facets between neighbouring grid points, each lit by its normal and painted far to near,
// the whole fitted into the box (left, top, right, bottom).
void draw_surface(canvas& c, const grid& g, double left, double top, double right, double bottom, double font_px) {
    cairo_t* cr = c.cr();
    // A wrapping grid has one more column, from the last phi back to the first. Both 0 to 355 and
    // 0 to 360 in steps of 5 thus give 72 columns.
    const size_t cols = g.phi_wraps ? g.n_phi : g.n_phi - 1;
    std::vector<vec3> point(g.n_theta * g.n_phi);
    double reach[3] = {0, 0, 0};  // of the surface along +x, +y, +z
    for (size_t i = 0; i < g.n_theta; ++i)
        for (size_t j = 0; j < g.n_phi; ++j) {
            // At most 1, so the surface fits in a unit sphere. A NaN gain puts its point at the
            // centre, and the facets touching it are left out below.
            const double r = surface_radius(g.gain(i, j), g.max_dbi, g.fig.range_db);
            const vec3 d = direction(g.fig.theta_deg[i], g.fig.phi_deg[j]);
            const vec3 p{r * d.x, r * d.y, r * d.z};
            point[i * g.n_phi + j] = p;
            reach[0] = std::max(reach[0], p.x), reach[1] = std::max(reach[1], p.y), reach[2] = std::max(reach[2], p.z);
        }
    // Each axis a little beyond the surface, so that its tip and name stand clear of it, and
    // never so short that it hides in a dip of the pattern.
    const struct {
        vec3 tip;
        const char* name;
    } axes[] = {{{1.2 * std::max(0.75, reach[0]), 0, 0}, "x"},
                {{0, 1.2 * std::max(0.75, reach[1]), 0}, "y"},
                {{0, 0, 1.2 * std::max(0.75, reach[2])}, "z"}};
    auto label_at = [](vec3 tip) {
        // Moves the name 0.12 beyond the tip whatever the axis length: a tip at 1.2 has its name
        // at 1.32.
        const double k = 1 + 0.12 / std::sqrt(dot(tip, tip));
        return project_view(tip.x * k, tip.y * k, tip.z * k);
    };

    // Starting from zero keeps the origin, where the axes begin, inside the bounds.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    auto extend = [&](view_point v) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    };
    for (const vec3& p : point)
        extend(project_view(p.x, p.y, p.z));
    for (const auto& a : axes)
        extend(label_at(a.tip));
    const double margin = font_px;
    // One scale for both directions keeps the shape true, so the tighter one decides. The lower
    // limits prevent a division by zero and a negative scale in a very small box.
    const double scale = std::max(1.0, std::min((right - left - 2 * margin) / std::max(x1 - x0, 1e-3),
                                                (bottom - top - 2 * margin) / std::max(y1 - y0, 1e-3)));
    // Puts the middle of the projected bounds at the middle of the box. The sign differs for y
    // because view y points up and pixel y down.
    const double cx = (left + right) / 2 - scale * (x0 + x1) / 2, cy = (top + bottom) / 2 + scale * (y0 + y1) / 2;
    auto to_px = [&](view_point v) { return std::array<double, 2>{cx + scale * v.x, cy - scale * v.y}; };

    // The axes in short pieces that take their place among the facets: hidden inside the
    // surface, drawn over it where they come out.
    struct piece {
        view_point from, to;
        double depth;
    };
    std::vector<piece> pieces;
    constexpr int pieces_per_axis = 32;
    for (const auto& a : axes)
        for (int q = 0; q < pieces_per_axis; ++q) {
            const double u0 = static_cast<double>(q) / pieces_per_axis,
                         u1 = static_cast<double>(q + 1) / pieces_per_axis;
            const view_point p0 = project_view(a.tip.x * u0, a.tip.y * u0, a.tip.z * u0);
            const view_point p1 = project_view(a.tip.x * u1, a.tip.y * u1, a.tip.z * u1);
            pieces.push_back({p0, p1, (p0.depth + p1.depth) / 2});
        }
    // Depth grows towards the viewer, so ascending order is far to near.
    std::stable_sort(pieces.begin(), pieces.end(), [](const piece& a, const piece& b) { return a.depth < b.depth; });
    const rgb axis_grey{0.45, 0.45, 0.45};
    size_t next_piece = 0;
    // Carries on from the piece where the last call stopped, so calls must come with depths that
    // never decrease. It leaves its own line width and colour set.
    auto draw_pieces_to = [&](double depth) {
        c.line_width(1);
        c.set_colour(axis_grey);
        for (; next_piece < pieces.size() && pieces[next_piece].depth <= depth; ++next_piece) {
            const auto a = to_px(pieces[next_piece].from), b = to_px(pieces[next_piece].to);
            cairo_move_to(cr, a[0], a[1]);
            cairo_line_to(cr, b[0], b[1]);
        }
        cairo_stroke(cr);
    };

    struct facet {
        std::array<size_t, 4> corner;
        double depth;
        double level;
    };
    std::vector<facet> facets;
    for (size_t i = 0; i + 1 < g.n_theta; ++i)
        for (size_t j = 0; j < cols; ++j) {
            const size_t j1 = (j + 1) % g.n_phi;
            // Corners in order round the facet, so the outline does not cross itself and 0-2 and
            // 1-3 are the diagonals.
            const std::array<size_t, 4> k{i * g.n_phi + j, (i + 1) * g.n_phi + j, (i + 1) * g.n_phi + j1,
                                          i * g.n_phi + j1};
            double level = 0, depth = 0;
            bool drawn = true;
            for (size_t q : k) {
                const double gq = g.fig.gain_dbi[q];
                // One such corner drops the whole facet. Minus infinity is kept and counts as the
                // floor.
                if (std::isnan(gq) || gq == INFINITY) drawn = false;
                level += g.level(gq) / 4;
                depth += project_view(point[q].x, point[q].y, point[q].z).depth / 4;
            }
            if (drawn) facets.push_back({k, depth, level});
        }
    std::stable_sort(facets.begin(), facets.end(), [](const facet& a, const facet& b) { return a.depth < b.depth; });

    // Light from the viewer's upper left; either side of a facet takes it alike.
    const double light_elevation = view_elevation_rad + 25 * deg, light_azimuth = view_azimuth_rad + 40 * deg;
    const vec3 light{std::cos(light_elevation) * std::cos(light_azimuth),
                     std::cos(light_elevation) * std::sin(light_azimuth), std::sin(light_elevation)};
    for (const facet& f : facets) {
        draw_pieces_to(f.depth);
        // Set again for each facet, since drawing the axis pieces changed it.
        c.line_width(0.6);
        // The diagonals still give a normal where two corners coincide, as they do at theta 0 or
        // 180. Only a facet shrunk to a line or point has none, and it takes full light.
        const vec3 n = cross(point[f.corner[2]] - point[f.corner[0]], point[f.corner[3]] - point[f.corner[1]]);
        const double len = std::sqrt(dot(n, n));
        const double lambert = len > 0 ? std::abs(dot(n, light)) / len : 1;
        // Shading stays between 0.55 and 1 of the colour, so a facet turned away from the light
        // can still be read against the colour bar.
        const rgb colour = scaled(level_colour(f.level), 0.55 + 0.45 * lambert);
        for (size_t q = 0; q < 4; ++q) {
            const vec3& p = point[f.corner[q]];
            const auto s = to_px(project_view(p.x, p.y, p.z));
            if (q == 0)
                cairo_move_to(cr, s[0], s[1]);
            else
                cairo_line_to(cr, s[0], s[1]);
        }
        cairo_close_path(cr);
        c.set_colour(colour);
        // The outline in the facet's own colour closes the hairline gaps anti-aliasing leaves.
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
    // Whatever is left lies in front of the last facet.
    draw_pieces_to(INFINITY);
    // Names come last, so that no facet covers them.
    for (const auto& a : axes) {
        const auto l = to_px(label_at(a.tip));
        c.text(l[0], l[1], a.name, font_px, align::centre, axis_grey);
    }
}

// Theta down (0 at the top, as north on a map) against phi across, each sample a cell
// reaching halfway to its neighbours.
void draw_map(canvas& c, const grid& g, double left, double top, double right, double bottom, double font_px) {
    cairo_t* cr = c.cr();
    const auto& t = g.fig.theta_deg;
    const auto& p = g.fig.phi_deg;
    // Cell borders, one more than there are samples: theta 0, 10, 20 gives 0, 5, 15, 25. The outer
    // ones go half a step beyond the samples but not past lo and hi, which holds theta within the
    // poles while phi is free.
    auto edges = [](const std::vector<double>& v, double lo, double hi) {
        std::vector<double> e(v.size() + 1);
        e.front() = std::max(lo, v.front() - (v[1] - v[0]) / 2);
        e.back() = std::min(hi, v.back() + (v[v.size() - 1] - v[v.size() - 2]) / 2);
        for (size_t i = 1; i < v.size(); ++i)
            e[i] = (v[i - 1] + v[i]) / 2;
        return e;
    };
    const std::vector<double> te = edges(t, 0, 180);
    const std::vector<double> pe = edges(p, -INFINITY, INFINITY);
    auto px = [&](double phi) { return left + (phi - pe.front()) / (pe.back() - pe.front()) * (right - left); };
    auto py = [&](double theta) { return top + (theta - te.front()) / (te.back() - te.front()) * (bottom - top); };

    // Cells snapped to whole pixels: anti-aliased neighbours would leave seams between them.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (size_t i = 0; i < g.n_theta; ++i)
        for (size_t j = 0; j < g.n_phi; ++j) {
            const double gq = g.gain(i, j);
            // Left unpainted, so a gap in the data shows as background and not as a low gain.
            if (std::isnan(gq) || gq == INFINITY) continue;
            c.set_colour(level_colour(g.level(gq)));
            const double x0 = px(pe[j]), x1 = px(pe[j + 1]), y0 = py(te[i]), y1 = py(te[i + 1]);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_fill(cr);
        }
    // Back on before the frame and labels, which would otherwise look jagged.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);

    c.line_width(1);
    c.set_colour({0.2, 0.2, 0.2});
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_stroke(cr);
    const double small = font_px * 0.85;
    // The finest step with at most 8 intervals. A span of 180 takes 30 and 360 takes 45, while phi
    // from 0 to 360 in steps of 5 spans 365 with its half cells and takes 90.
    auto angle_step = [](double span) {
        for (double s : {15.0, 30.0, 45.0, 90.0})
            if (span / s <= 8) return s;
        return 90.0;
    };
    const double ps = angle_step(pe.back() - pe.front()), ts = angle_step(te.back() - te.front());
    for (double a = std::ceil(pe.front() / ps - 1e-9) * ps; a <= pe.back() + 1e-9; a += ps) {
        cairo_move_to(cr, px(a), bottom);
        cairo_line_to(cr, px(a), bottom + small * 0.4);
        cairo_stroke(cr);
        c.text(px(a), bottom + small * 1.2, axis_number(a, 0) + "\u00b0", small, align::centre);
    }
    for (double a = std::ceil(te.front() / ts - 1e-9) * ts; a <= te.back() + 1e-9; a += ts) {
        cairo_move_to(cr, left, py(a));
        cairo_line_to(cr, left - small * 0.4, py(a));
        cairo_stroke(cr);
        c.text(left - small * 0.6, py(a), axis_number(a, 0) + "\u00b0", small, align::right);
    }
    c.text((left + right) / 2, bottom + small * 2.8, "Phi (deg)", font_px, align::centre);
    cairo_save(cr);
    cairo_translate(cr, left - small * 4.2, (top + bottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    c.text(0, 0, "Theta (deg)", font_px, align::centre);
    cairo_restore(cr);
}

}  // namespace

// A parallel projection: x to the right, y up, depth towards the viewer, with no shrinking by
// distance. The point (0, 0, 1) lands at x 0, y 0.866, depth 0.5.
view_point project_view(double x, double y, double z) {
    const double ca = std::cos(view_azimuth_rad), sa = std::sin(view_azimuth_rad);
    const double ce = std::cos(view_elevation_rad), se = std::sin(view_elevation_rad);
    return {-sa * x + ca * y, -se * ca * x - se * sa * y + ce * z, ce * ca * x + ce * sa * y + se * z};
}

// With a largest gain of 10 dBi and a range of 40, 0 dBi gives 0.75, and -30 dBi or less the
// centre. NaN gives 0 here, unlike the level used for colour.
double surface_radius(double gain_dbi, double max_dbi, double range_db) {
    if (std::isnan(gain_dbi)) return 0;
    return std::clamp(1 + (gain_dbi - max_dbi) / range_db, 0.0, 1.0);
}

rgb level_colour(double fraction) {
    // Five stops of a perceptually even scale from dark violet through teal to yellow.
    static const rgb stops[] = {{0.267, 0.005, 0.329},
                                {0.230, 0.322, 0.546},
                                {0.128, 0.567, 0.551},
                                {0.369, 0.789, 0.383},
                                {0.993, 0.906, 0.144}};
    constexpr size_t n = std::size(stops);
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0) * (n - 1);
    // Held to the last pair of stops, so that a fraction of 1 blends fully into the final stop
    // instead of reading past it. A fraction of 0.6 gives f 2.4: stop 2 with 0.4 of stop 3.
    const size_t k = std::min(static_cast<size_t>(f), n - 2);
    const double u = f - static_cast<double>(k);
    const rgb& a = stops[k];
    const rgb& b = stops[k + 1];
    return {a.r + u * (b.r - a.r), a.g + u * (b.g - a.g), a.b + u * (b.b - a.b)};
}

std::string render_sphere_figure(const sphere_figure& fig, image_format format, int width_px, int height_px,
                                 std::string& error) {
    if (!image_size_ok(width_px, height_px, error) || !check_grid(fig, error)) return {};
    double max_dbi = -INFINITY;
    // An infinite gain must not set the top, or every finite one would fall to the floor.
    for (double v : fig.gain_dbi)
        if (std::isfinite(v)) max_dbi = std::max(max_dbi, v);
    const size_t n_phi = fig.phi_deg.size();
    const double last_step = fig.phi_deg[n_phi - 1] - fig.phi_deg[n_phi - 2];
    const double span = fig.phi_deg.back() - fig.phi_deg.front();
    // The circle closes if one more step of the last size completes 360 degrees: 355 + 5 does, 360
    // + 5 does not. The tolerance absorbs rounding in the angles.
    const grid g{fig, fig.theta_deg.size(), n_phi, max_dbi, std::abs(span + last_step - 360) < 1e-6 * 360};

    canvas c(format, width_px, height_px);
    if (!c.ok()) {
        error = "the image could not be drawn";
        return {};
    }
    const double font_px = std::clamp(std::min(width_px, height_px) / 45.0, 8.0, 28.0);
    const double top = c.title(fig.title, font_px * 0.6, font_px * 1.1) + font_px * 1.6;
    const double w = c.width(), h = c.height();
    // The strip on the right holds the bar, its labels and its turned title. The map needs more
    // space below for the phi labels and the axis name.
    const double bar_left = w - font_px * 7.5, bottom = h - font_px * (fig.style == sphere_style::map ? 4.0 : 1.5);
    draw_colour_bar(c, g, bar_left, top + font_px, bottom, font_px);
    if (fig.style == sphere_style::surface) {
        draw_surface(c, g, font_px * 0.5, top, bar_left - font_px, bottom, font_px);
    } else {
        draw_map(c, g, font_px * 5.5, top + font_px, bar_left - font_px * 2, bottom, font_px);
    }
    std::string bytes = c.finish();
    if (bytes.empty()) error = "the image could not be drawn";
    return bytes;
}

}  // namespace miran::figures
