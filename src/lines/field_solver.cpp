#include "lines/field_solver.h"

#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace miran::lines {

using numeric::all_finite;
using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
using numeric::unsolvable;

namespace {

using shape = field_conductor::shape;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double eps0 = 8.8541878128e-12;
constexpr double c0 = 299792458.0;

// ---- the cross-section's own checks -------------------------------------------------------

bool finite_or_infinite(double v) { return !std::isnan(v); }

struct extent {
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    void add_x(double x) {
        if (std::isfinite(x)) x0 = std::min(x0, x), x1 = std::max(x1, x);
    }
    void add_y(double y) {
        if (std::isfinite(y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// The bounding box of a conductor (an outside circle: of its hole).
extent bounds(const field_conductor& c) {
    extent e;
    if (c.kind == shape::rectangle) {
        e.add_x(c.x0), e.add_x(c.x1), e.add_y(c.y0), e.add_y(c.y1);
    } else {
        e.add_x(c.x0 - c.radius), e.add_x(c.x0 + c.radius), e.add_y(c.y0 - c.radius), e.add_y(c.y0 + c.radius);
    }
    return e;
}

engine_status check_conductor(const field_conductor& c) {
    const std::string& in = c.input;
    if (c.signal < 0 || c.signal > 2) return refuse(in, "a conductor is a ground or signal 1 or 2");
    if (c.kind == shape::rectangle) {
        if (!(finite_or_infinite(c.x0) && finite_or_infinite(c.x1) && finite_or_infinite(c.y0) &&
              finite_or_infinite(c.y1)))
            return refuse(in, "must be a number");
        if (!(c.x0 <= c.x1 && c.y0 <= c.y1)) return refuse(in, "must not be negative");
        if (!(c.x1 > c.x0 || c.y1 > c.y0)) return refuse(in, "the conductor has no size");
        if (c.signal != 0 && !all_finite({c.x0, c.x1, c.y0, c.y1}))
            return refuse(in, "a signal conductor must be finite");
        if (!(std::isfinite(c.y0) || std::isfinite(c.y1)) || !(std::isfinite(c.x0) || std::isfinite(c.x1)))
            return refuse(in, "the conductor must have a finite edge");
        return computed();
    }
    if (!all_finite({c.x0, c.y0, c.radius})) return refuse(in, "must be finite");
    if (!(c.radius > 0)) return refuse(in, "must be positive");
    if (c.kind == shape::outside_circle && c.signal != 0) return refuse(in, "an outer conductor is the ground");
    return computed();
}

// Distance from a point to a rectangle (0 inside or on it).
double distance_to_rect(const field_conductor& r, double x, double y) {
    const double dx = std::max({r.x0 - x, 0.0, x - r.x1}), dy = std::max({r.y0 - y, 0.0, y - r.y1});
    return std::hypot(dx, dy);
}
// Farthest point of a rectangle from (x, y); infinite when it reaches the boundary.
double farthest_of_rect(const field_conductor& r, double x, double y) {
    const double dx = std::max(std::abs(r.x0 - x), std::abs(r.x1 - x)),
                 dy = std::max(std::abs(r.y0 - y), std::abs(r.y1 - y));
    return std::hypot(dx, dy);
}

// Whether two conductors share a point (touching counts: a short between potentials).
bool meet(const field_conductor& a, const field_conductor& b) {
    if (a.kind == shape::outside_circle || b.kind == shape::outside_circle) {
        const field_conductor& o = a.kind == shape::outside_circle ? a : b;
        const field_conductor& p = a.kind == shape::outside_circle ? b : a;
        if (p.kind == shape::outside_circle) return true;  // both reach infinity
        if (p.kind == shape::disc) return std::hypot(p.x0 - o.x0, p.y0 - o.y0) + p.radius >= o.radius;
        return farthest_of_rect(p, o.x0, o.y0) >= o.radius;
    }
    if (a.kind == shape::disc && b.kind == shape::disc)
        return std::hypot(a.x0 - b.x0, a.y0 - b.y0) <= a.radius + b.radius;
    if (a.kind == shape::disc) return distance_to_rect(b, a.x0, a.y0) <= a.radius;
    if (b.kind == shape::disc) return distance_to_rect(a, b.x0, b.y0) <= b.radius;
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

engine_status check_section(const cross_section& s) {
    int signals[3] = {0, 0, 0};
    bool ground = s.boxed || s.ground_below || s.ground_above;
    if (s.boxed &&
        !(all_finite({s.box_x0, s.box_x1, s.box_y0, s.box_y1}) && s.box_x1 > s.box_x0 && s.box_y1 > s.box_y0))
        return refuse(s.box_input, "the box must have a finite, positive size");
    if (s.ground_below && s.ground_above && !(*s.ground_above > *s.ground_below))
        return refuse(s.box_input, "the upper ground plane must lie above the lower one");
    if ((s.ground_below && !std::isfinite(*s.ground_below)) || (s.ground_above && !std::isfinite(*s.ground_above)))
        return refuse(s.box_input, "a ground plane must lie at a finite height");
    for (size_t i = 0; i < s.conductors.size(); ++i) {
        const field_conductor& c = s.conductors[i];
        if (auto st = check_conductor(c); !st.ok()) return st;
        ++signals[c.signal];
        if (c.signal == 0) ground = true;
        const extent e = bounds(c);
        if (s.boxed && c.kind != shape::outside_circle &&
            (e.x0 <= s.box_x0 || e.x1 >= s.box_x1 || e.y0 <= s.box_y0 || e.y1 >= s.box_y1 ||
             !std::isfinite(c.x0 + c.x1 + c.y0 + c.y1 + c.radius)))
            return refuse(c.input, "the conductor lies outside the box or on its wall");
        if (s.ground_below && (c.kind == shape::outside_circle || e.y0 <= *s.ground_below || !std::isfinite(c.y0)))
            return refuse(c.input, "the conductor reaches the ground plane below");
        if (s.ground_above && (c.kind == shape::outside_circle || e.y1 >= *s.ground_above || !std::isfinite(c.y1)))
            return refuse(c.input, "the conductor reaches the ground plane above");
        for (size_t j = 0; j < i; ++j) {
            const field_conductor& d = s.conductors[j];
            if (d.signal != c.signal && meet(c, d)) return refuse(c.input, "the conductor meets another one");
            if (c.kind == shape::outside_circle && d.kind == shape::outside_circle)
                return refuse(c.input, "one outer conductor at most");
        }
    }
    if (signals[1] != 1 || signals[2] > 1)
        return refuse(s.conductors.empty() ? s.box_input : s.conductors.back().input,
                      "one or two signal conductors are needed");
    if (signals[2] == 0 && !ground) return refuse(s.conductors.back().input, "nothing returns the signal's current");
    for (size_t i = 0; i < s.layers.size(); ++i) {
        const field_layer& l = s.layers[i];
        if (!(std::isfinite(l.eps_r) && l.eps_r >= 1)) return refuse(l.input, "eps_r must be 1 or more");
        if (std::isnan(l.y0) || std::isnan(l.y1) || !(l.y1 > l.y0)) return refuse(l.input, "must be positive");
        for (size_t j = 0; j < i; ++j)
            if (l.y0 < s.layers[j].y1 && s.layers[j].y0 < l.y1) return refuse(l.input, "the layers overlap");
    }
    return computed();
}

// ---- mirror planes -----------------------------------------------------------------------

bool near(double a, double b, double tol) { return a == b || std::abs(a - b) <= tol; }

field_conductor mirrored_x(field_conductor c, double xc) {
    if (c.kind == shape::rectangle) {
        const double a = 2 * xc - c.x1, b = 2 * xc - c.x0;
        c.x0 = a, c.x1 = b;
    } else {
        c.x0 = 2 * xc - c.x0;
    }
    return c;
}
field_conductor mirrored_y(field_conductor c, double yc) {
    if (c.kind == shape::rectangle) {
        const double a = 2 * yc - c.y1, b = 2 * yc - c.y0;
        c.y0 = a, c.y1 = b;
    } else {
        c.y0 = 2 * yc - c.y0;
    }
    return c;
}
bool same_shape(const field_conductor& a, const field_conductor& b, double tol) {
    return a.kind == b.kind && near(a.x0, b.x0, tol) && near(a.x1, b.x1, tol) && near(a.y0, b.y0, tol) &&
           near(a.y1, b.y1, tol) && near(a.radius, b.radius, tol);
}
// Every conductor has its image among the conductors, with the signals 1 and 2 swapped when
// `swap` (the pair of a coupled line) or kept.
template <class Mirror>
bool mirrors(const cross_section& s, Mirror m, bool swap, double tol) {
    for (const field_conductor& c : s.conductors) {
        const field_conductor image = m(c);
        const int want = (swap && c.signal != 0) ? 3 - c.signal : c.signal;
        bool found = false;
        for (const field_conductor& d : s.conductors)
            if (d.signal == want && same_shape(image, d, tol)) found = true;
        if (!found) return false;
    }
    return true;
}

double centre_x(const field_conductor& c) { return c.kind == shape::rectangle ? 0.5 * (c.x0 + c.x1) : c.x0; }
double centre_y(const field_conductor& c) { return c.kind == shape::rectangle ? 0.5 * (c.y0 + c.y1) : c.y0; }

// ---- the mesh ----------------------------------------------------------------------------

// A coordinate the mesh must hold: a conductor edge (singular: the field grows without bound
// at it, so the mesh is graded as the square root of the distance) or an interface, wall or
// circle extent; scale is the smallest feature it bounds.
struct key {
    double at = 0;
    double scale = 0;
    bool singular = false;
};
// An interval where the spacing may not exceed `limit` (over a circle).
struct zone {
    double a = 0, b = 0, limit = 0;
};

struct axis_plan {
    double lo = 0, hi = 0;
    std::vector<key> keys;
    std::vector<zone> zones;
};

// Spacing beside a conductor edge grows as distance^grading up to the key's scale (the cell at
// the edge shrinks as H^2.5), then linearly, as fast as the smooth far field allows.
constexpr double grading = 0.6;
constexpr double far_slope = 2.0;
// An open section's walls lie this many times its size beyond it.
constexpr double far_factor = 100;

// Mesh density: h(x) = H phi(x), the smallest of each key's and zone's demand.
double phi(const axis_plan& p, double x, double h_rel) {
    double best = inf;
    for (const key& k : p.keys) {
        const double d = std::abs(x - k.at), s = k.scale;
        double v = 0.5 * s + far_slope * d;
        if (k.singular) {
            const double d0 = std::pow(h_rel, 1 / (1 - grading)) * s, root = std::pow(s, 1 - grading);
            v = d <= s ? root * std::pow(d + d0, grading) : root * std::pow(s + d0, grading) + far_slope * (d - s);
        }
        best = std::min(best, v);
    }
    for (const zone& z : p.zones)
        if (x >= z.a && x <= z.b) best = std::min(best, z.limit);
    return best;
}

// The largest mesh solved: beyond it refinement stops where it is.
constexpr size_t max_axis_nodes = 4000;
constexpr size_t max_nodes = 300000;

// Nodes along one axis (none when more than max_axis_nodes): every key, and between them spacing that follows H phi.
std::vector<double> axis_nodes(const axis_plan& p, double h_rel) {
    std::vector<double> stops = {p.lo};
    for (const key& k : p.keys)
        if (k.at > p.lo && k.at < p.hi) stops.push_back(k.at);
    stops.push_back(p.hi);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    std::vector<double> nodes = {stops[0]};
    constexpr int samples = 256;
    std::vector<double> xs(samples + 1), cum(samples + 1);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const double a = stops[i], b = stops[i + 1];
        // Samples crowd both ends, where the density changes fastest.
        cum[0] = 0;
        for (int m = 0; m <= samples; ++m)
            xs[m] = a + (b - a) * 0.5 * (1 - std::cos(M_PI * m / samples));
        for (int m = 1; m <= samples; ++m) {
            const double mid = 0.5 * (xs[m] + xs[m - 1]);
            cum[m] = cum[m - 1] + (xs[m] - xs[m - 1]) / (h_rel * phi(p, mid, h_rel));
        }
        if (!(cum[samples] < max_axis_nodes)) return {};  // finer than the solver holds
        const int cells = std::max(1, static_cast<int>(std::ceil(cum[samples] - 1e-9)));
        int m = 1;
        for (int c = 1; c < cells; ++c) {
            const double target = cum[samples] * c / cells;
            while (cum[m] < target)
                ++m;
            const double f = (target - cum[m - 1]) / (cum[m] - cum[m - 1]);
            nodes.push_back(xs[m - 1] + f * (xs[m] - xs[m - 1]));
        }
        nodes.push_back(b);
        if (nodes.size() > max_axis_nodes) return {};
    }
    return nodes;
}

// Keys closer than this share one node.
void merge_keys(std::vector<key>& keys, double tol) {
    std::sort(keys.begin(), keys.end(), [](const key& a, const key& b) { return a.at < b.at; });
    std::vector<key> out;
    for (const key& k : keys) {
        if (!out.empty() && k.at - out.back().at <= tol) {
            out.back().singular = out.back().singular || k.singular;
            out.back().scale = std::min(out.back().scale, k.scale);
        } else {
            out.push_back(k);
        }
    }
    keys = std::move(out);
}

// Each key's scale: the distance to its neighbours (and to walls), at least `floor`.
void set_scales(axis_plan& p, double floor) {
    for (size_t i = 0; i < p.keys.size(); ++i) {
        double s = p.keys[i].scale;
        if (i > 0) s = std::min(s, p.keys[i].at - p.keys[i - 1].at);
        if (i + 1 < p.keys.size()) s = std::min(s, p.keys[i + 1].at - p.keys[i].at);
        p.keys[i].scale = std::max(s, floor);
    }
}

// ---- one reduced problem -----------------------------------------------------------------

enum class side { wall, mirror };  // potential 0, or a magnetic wall (symmetry plane)

struct problem {
    const cross_section* s = nullptr;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    side left = side::wall, right = side::wall, bottom = side::wall, top = side::wall;
    axis_plan ax, ay;
    int weight = 1;  // copies of the reduced domain in the whole section
};

double eps_at(const cross_section& s, double y) {
    for (const field_layer& l : s.layers)
        if (y > l.y0 && y < l.y1) return l.eps_r;
    return 1;
}

constexpr int free_node = -1;

// Which conductor a node lies on (its index), or free_node.
int conductor_at(const cross_section& s, double x, double y, double tol) {
    for (size_t i = 0; i < s.conductors.size(); ++i) {
        const field_conductor& c = s.conductors[i];
        bool in = false;
        if (c.kind == shape::rectangle)
            in = x >= c.x0 - tol && x <= c.x1 + tol && y >= c.y0 - tol && y <= c.y1 + tol;
        else if (c.kind == shape::disc)
            in = std::hypot(x - c.x0, y - c.y0) <= c.radius;
        else
            in = std::hypot(x - c.x0, y - c.y0) >= c.radius;
        if (in) return static_cast<int>(i);
    }
    return free_node;
}

// Distance from a free node to where a circle's boundary crosses the edge toward the node at
// `other` (along x when `along_x`), the fraction of the edge.
double crossing(const field_conductor& c, double px, double py, double qx, double qy) {
    // Points p + f (q - p), f in (0, 1]: solve |p + f d - centre| = r.
    const double dx = qx - px, dy = qy - py, ex = px - c.x0, ey = py - c.y0;
    const double a = dx * dx + dy * dy, b = 2 * (ex * dx + ey * dy), cc = ex * ex + ey * ey - c.radius * c.radius;
    const double disc = std::max(0.0, b * b - 4 * a * cc), root = std::sqrt(disc);
    double best = 1;
    for (double f : {(-b - root) / (2 * a), (-b + root) / (2 * a)})
        if (f > 0 && f <= 1) best = std::min(best, f);
    return std::max(best, 1e-6);
}

struct mesh_solution {
    double c_per_m = 0, c_air_per_m = 0;
    int unknowns = 0;
    bool too_fine = false;  // not solved: over max_nodes
};

// Solves the reduced problem on the mesh of level spacing h_rel: the conductor of potential 1
// is signal `driven`; signal `other` (the mirror image beyond a wall) does not lie in it.
mesh_solution solve_mesh(const problem& pr, double h_rel, int driven) {
    const cross_section& s = *pr.s;
    const std::vector<double> xs = axis_nodes(pr.ax, h_rel), ys = axis_nodes(pr.ay, h_rel);
    if (xs.empty() || ys.empty() || xs.size() * ys.size() > max_nodes) {
        mesh_solution too_fine;
        too_fine.too_fine = true;
        return too_fine;
    }
    const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
    const double tol = 1e-9 * std::max(pr.x1 - pr.x0, pr.y1 - pr.y0);
    // Node states: index of an unknown, or -2 - conductor potential code (0: at 0, 1: at 1).
    std::vector<int> id(static_cast<size_t>(nx) * ny);
    std::vector<int> cond(id.size(), free_node);
    auto at = [nx](int i, int j) { return static_cast<size_t>(j) * nx + i; };
    int n = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t k = at(i, j);
            const bool wall = (i == 0 && pr.left == side::wall) || (i == nx - 1 && pr.right == side::wall) ||
                              (j == 0 && pr.bottom == side::wall) || (j == ny - 1 && pr.top == side::wall);
            cond[k] = conductor_at(s, xs[i], ys[j], tol);
            if (cond[k] != free_node) {
                id[k] = s.conductors[static_cast<size_t>(cond[k])].signal == driven ? -3 : -2;
            } else if (wall) {
                id[k] = -2;
            } else {
                id[k] = n++;
            }
        }
    // Permittivity of each row of cells.
    std::vector<double> eps_row(static_cast<size_t>(ny - 1));
    bool uniform = true;
    for (int j = 0; j + 1 < ny; ++j) {
        eps_row[j] = eps_at(s, 0.5 * (ys[j] + ys[j + 1]));
        if (eps_row[j] != eps_row[0]) uniform = false;
    }

    struct coupling {
        int a, b;   // unknowns, or -2 / -3 for a fixed potential 0 / 1
        double g;   // conductance with the dielectric
        double ga;  // without
    };
    std::vector<coupling> links;
    links.reserve(static_cast<size_t>(2 * n + 16));
    auto add = [&](int i, int j, int i2, int j2, double face, double face_air, double length) {
        const size_t p = at(i, j), q = at(i2, j2);
        int a = id[p], b = id[q];
        if (a < 0 && b < 0) {
            if (a == b) return;
        }
        double len = length;
        // A free node beside a curved conductor couples to the crossing point, not to the node.
        auto cut = [&](size_t fixed_node, double fx, double fy, double ox, double oy) {
            const int c = cond[fixed_node];
            if (c == free_node) return;
            const field_conductor& fc = s.conductors[static_cast<size_t>(c)];
            if (fc.kind != shape::rectangle) len = length * crossing(fc, fx, fy, ox, oy);
        };
        if (a >= 0 && b < 0) cut(q, xs[i], ys[j], xs[i2], ys[j2]);
        if (b >= 0 && a < 0) cut(p, xs[i2], ys[j2], xs[i], ys[j]);
        links.push_back({a, b, face / len, face_air / len});
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (i + 1 < nx) {
                double face = 0, face_air = 0;
                if (j > 0) face += 0.5 * (ys[j] - ys[j - 1]) * eps_row[j - 1], face_air += 0.5 * (ys[j] - ys[j - 1]);
                if (j + 1 < ny) face += 0.5 * (ys[j + 1] - ys[j]) * eps_row[j], face_air += 0.5 * (ys[j + 1] - ys[j]);
                add(i, j, i + 1, j, face, face_air, xs[i + 1] - xs[i]);
            }
            if (j + 1 < ny) {
                double w = 0;
                if (i > 0) w += 0.5 * (xs[i] - xs[i - 1]);
                if (i + 1 < nx) w += 0.5 * (xs[i + 1] - xs[i]);
                add(i, j, i, j + 1, w * eps_row[j], w, ys[j + 1] - ys[j]);
            }
        }

    mesh_solution out;
    out.unknowns = n;
    // Charge on the driven conductor = its capacitance at potential 1. The two solves share
    // the matrix's pattern, so its ordering is worked out once.
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
    bool analysed = false;
    auto solve = [&](bool air) {
        std::vector<Eigen::Triplet<double>> t;
        t.reserve(links.size() * 4);
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(n);
        for (const coupling& l : links) {
            const double g = air ? l.ga : l.g;
            if (l.a >= 0) t.emplace_back(l.a, l.a, g);
            if (l.b >= 0) t.emplace_back(l.b, l.b, g);
            if (l.a >= 0 && l.b >= 0) {
                t.emplace_back(l.a, l.b, -g);
                t.emplace_back(l.b, l.a, -g);
            }
            if (l.a >= 0 && l.b == -3) rhs[l.a] += g;
            if (l.b >= 0 && l.a == -3) rhs[l.b] += g;
        }
        Eigen::VectorXd phi_v;
        if (n > 0) {
            Eigen::SparseMatrix<double> m(n, n);
            m.setFromTriplets(t.begin(), t.end());
            if (!analysed) ldlt.analyzePattern(m), analysed = true;
            ldlt.factorize(m);
            phi_v = ldlt.solve(rhs);
        }
        auto value = [&](int v) { return v >= 0 ? phi_v[v] : (v == -3 ? 1.0 : 0.0); };
        double q = 0;
        for (const coupling& l : links) {
            const double g = air ? l.ga : l.g;
            if (l.a == -3 && l.b != -3) q += g * (1 - value(l.b));
            if (l.b == -3 && l.a != -3) q += g * (1 - value(l.a));
        }
        return eps0 * q * pr.weight;
    };
    out.c_air_per_m = solve(true);
    out.c_per_m = uniform ? eps_row[0] * out.c_air_per_m : solve(false);
    return out;
}

field_mode mode_of(double c, double c_air) {
    field_mode m;
    m.c_per_m = c;
    m.c_air_per_m = c_air;
    m.eps_eff = c / c_air;
    m.z0_ohm = 1 / (c0 * std::sqrt(c * c_air));
    return m;
}

struct converged {
    field_mode mode;
    double error = 0;  // relative
    int levels = 0;
    int unknowns = 0;
    bool ok = false;
};

// Refines one reduced problem until two successive extrapolated results agree.
converged refine(const problem& pr, int driven, const field_options& opt, int& step, int steps) {
    converged out;
    constexpr double h0 = 0.5;        // the coarsest mesh's spacing over phi
    constexpr double gain = 1.0 / 3;  // Richardson: second order, spacing halved per level
    double prev_c = 0, prev_ca = 0;
    field_mode prev_ext;
    bool have_ext = false;
    for (int level = 0; level < opt.max_levels; ++level) {
        const mesh_solution m = solve_mesh(pr, h0 / std::pow(2.0, level), driven);
        if (m.too_fine) return out;  // the last estimate stands, over the tolerance
        out.levels = level + 1;
        out.unknowns = m.unknowns;
        if (opt.progress) opt.progress(std::min(1.0, double(++step) / steps));
        if (!(m.c_per_m > 0 && m.c_air_per_m > 0 && std::isfinite(m.c_per_m))) return out;
        if (level > 0) {
            // Second order in the spacing.
            const double c = m.c_per_m + (m.c_per_m - prev_c) * gain,
                         ca = m.c_air_per_m + (m.c_air_per_m - prev_ca) * gain;
            const field_mode ext = mode_of(c, ca);
            if (have_ext) {
                // Two measures of what the extrapolation leaves: its change from the last level's,
                // and the correction it made; the larger bounds the error in the exact cases.
                const field_mode raw = mode_of(m.c_per_m, m.c_air_per_m);
                auto rel = [](double a, double b) { return std::abs(a - b) / std::abs(a); };
                out.error = std::max({rel(ext.z0_ohm, prev_ext.z0_ohm), rel(ext.eps_eff, prev_ext.eps_eff),
                                      rel(ext.z0_ohm, raw.z0_ohm), rel(ext.eps_eff, raw.eps_eff)});
                out.mode = ext;
                out.ok = true;
                if (out.error < opt.tolerance) return out;
            }
            prev_ext = ext;
            have_ext = true;
        }
        prev_c = m.c_per_m;
        prev_ca = m.c_air_per_m;
    }
    return out;
}

}  // namespace

field_result solve_cross_section(const cross_section& s, const field_options& opt) {
    field_result r;
    if (!(std::isfinite(opt.tolerance) && opt.tolerance > 0)) {
        r.status = refuse("tolerance", "must be positive");
        return r;
    }
    if (opt.max_levels < 3 || opt.max_levels > 9) {
        r.status = refuse("max_levels", "3 to 9");
        return r;
    }
    if (r.status = check_section(s); !r.status.ok()) return r;

    // The structure's extent: conductors, finite layer bounds, ground planes.
    extent e;
    for (const field_conductor& c : s.conductors) {
        const extent b = bounds(c);
        e.add_x(b.x0), e.add_x(b.x1), e.add_y(b.y0), e.add_y(b.y1);
    }
    for (const field_layer& l : s.layers)
        e.add_y(l.y0), e.add_y(l.y1);
    if (s.ground_below) e.add_y(*s.ground_below);
    if (s.ground_above) e.add_y(*s.ground_above);
    const double size = std::max(e.x1 - e.x0, e.y1 - e.y0);
    if (!(size >= 1e-9 && size <= 1e3)) {
        r.status = refuse(s.conductors.front().input, "the cross-section must measure 1 nm to 1 km");
        return r;
    }
    const double tol = 1e-9 * size;

    problem pr;
    pr.s = &s;
    const field_conductor* outer = nullptr;
    for (const field_conductor& c : s.conductors)
        if (c.kind == shape::outside_circle) outer = &c;
    if (s.boxed) {
        pr.x0 = s.box_x0, pr.x1 = s.box_x1, pr.y0 = s.box_y0, pr.y1 = s.box_y1;
    } else if (outer) {
        pr.x0 = outer->x0 - outer->radius, pr.x1 = outer->x0 + outer->radius;
        pr.y0 = outer->y0 - outer->radius, pr.y1 = outer->y0 + outer->radius;
    } else {
        // Open: walls far enough that their pull on the capacitance is below the tolerance.
        const double far = far_factor * size;
        pr.x0 = e.x0 - far, pr.x1 = e.x1 + far;
        pr.y0 = s.ground_below ? *s.ground_below : e.y0 - far;
        pr.y1 = s.ground_above ? *s.ground_above : e.y1 + far;
    }
    const bool two = std::any_of(s.conductors.begin(), s.conductors.end(), [](auto& c) { return c.signal == 2; });
    const field_conductor* sig1 = nullptr;
    const field_conductor* sig2 = nullptr;
    bool has_ground = s.boxed || s.ground_below || s.ground_above;
    for (const field_conductor& c : s.conductors) {
        if (c.signal == 1) sig1 = &c;
        if (c.signal == 2) sig2 = &c;
        if (c.signal == 0) has_ground = true;
    }

    // Mirror planes: x about the signal's (or the pair's) centre, y about the signal's.
    const double xc = two ? 0.5 * (centre_x(*sig1) + centre_x(*sig2)) : centre_x(*sig1);
    const double yc = centre_y(*sig1);
    const double mtol = 1e-9 * size;
    const bool x_box_ok = near(pr.x0 + pr.x1, 2 * xc, mtol);
    const bool x_mirror = x_box_ok && mirrors(
                                          s, [xc](const field_conductor& c) { return mirrored_x(c, xc); }, two, mtol);
    bool y_mirror = near(pr.y0 + pr.y1, 2 * yc, mtol) && (!two || near(centre_y(*sig2), yc, mtol)) &&
                    mirrors(
                        s, [yc](const field_conductor& c) { return mirrored_y(c, yc); }, false, mtol);
    if (y_mirror)
        for (const field_layer& l : s.layers) {
            bool found = false;
            for (const field_layer& m : s.layers)
                if (m.eps_r == l.eps_r && near(m.y0, 2 * yc - l.y1, mtol) && near(m.y1, 2 * yc - l.y0, mtol))
                    found = true;
            if (!found) y_mirror = false;
        }
    if (two && !x_mirror) {
        r.status = refuse(sig2->input, "the two signal conductors must mirror each other");
        return r;
    }
    // A coupled pair's mirror half holds one line: its capacitance is that half's.
    if (x_mirror) pr.x0 = xc, pr.left = side::mirror, pr.weight *= two ? 1 : 2, ++r.mirror_planes;
    if (y_mirror) pr.y0 = yc, pr.bottom = side::mirror, pr.weight *= 2, ++r.mirror_planes;

    // Mesh plans: every conductor edge, layer interface, wall and circle.
    const double floor = 1e-4 * size;
    auto add_key = [](axis_plan& p, double at, double scale, bool singular) {
        if (std::isfinite(at) && at >= p.lo && at <= p.hi) p.keys.push_back({at, scale, singular});
    };
    pr.ax.lo = pr.x0, pr.ax.hi = pr.x1, pr.ay.lo = pr.y0, pr.ay.hi = pr.y1;
    for (const field_conductor& c : s.conductors) {
        if (c.kind == shape::rectangle) {
            add_key(pr.ax, c.x0, size, true), add_key(pr.ax, c.x1, size, true);
            add_key(pr.ay, c.y0, size, true), add_key(pr.ay, c.y1, size, true);
        } else {
            const double lim = 0.25 * c.radius;
            pr.ax.zones.push_back({c.x0 - c.radius, c.x0 + c.radius, lim});
            pr.ay.zones.push_back({c.y0 - c.radius, c.y0 + c.radius, lim});
            add_key(pr.ax, c.x0 - c.radius, c.radius, false), add_key(pr.ax, c.x0 + c.radius, c.radius, false);
            add_key(pr.ay, c.y0 - c.radius, c.radius, false), add_key(pr.ay, c.y0 + c.radius, c.radius, false);
        }
    }
    for (const field_layer& l : s.layers)
        add_key(pr.ay, l.y0, size, false), add_key(pr.ay, l.y1, size, false);
    if (s.boxed || outer) {
        add_key(pr.ax, pr.x0, size, false), add_key(pr.ax, pr.x1, size, false);
        add_key(pr.ay, pr.y0, size, false), add_key(pr.ay, pr.y1, size, false);
    }
    if (s.ground_below) add_key(pr.ay, *s.ground_below, size, false);
    if (s.ground_above) add_key(pr.ay, *s.ground_above, size, false);
    if (x_mirror) add_key(pr.ax, xc, size, false);
    if (y_mirror) add_key(pr.ay, yc, size, false);
    for (axis_plan* p : {&pr.ax, &pr.ay}) {
        merge_keys(p->keys, tol);
        set_scales(*p, floor);
    }
    // A corner's field is set by the smallest feature at it along either axis (a narrow gap
    // beside a strip shapes the field above and below it too).
    auto key_of = [tol](axis_plan& p, double at) -> key* {
        for (key& k : p.keys)
            if (std::abs(k.at - at) <= tol) return &k;
        return nullptr;
    };
    for (const field_conductor& c : s.conductors) {
        if (c.kind != shape::rectangle) continue;
        std::vector<key*> corner;
        for (double x : {c.x0, c.x1})
            if (key* k = key_of(pr.ax, x)) corner.push_back(k);
        for (double y : {c.y0, c.y1})
            if (key* k = key_of(pr.ay, y)) corner.push_back(k);
        double smallest = inf;
        for (const key* k : corner)
            smallest = std::min(smallest, k->scale);
        for (key* k : corner)
            k->scale = smallest;
    }

    const bool even = two && has_ground;
    const int modes = two ? (even ? 2 : 1) : 1;
    int step = 0;
    const int steps = modes * opt.max_levels;
    auto finish = [&](const converged& c) {
        r.levels = std::max(r.levels, c.levels);
        r.unknowns = std::max(r.unknowns, c.unknowns);
        r.error_percent = std::max(r.error_percent, 100 * c.error);
        return c.ok;
    };
    if (!two) {
        const converged c = refine(pr, 1, opt, step, steps);
        if (!finish(c)) {
            r.status = unsolvable("the field solution did not converge");
            return r;
        }
        r.line = c.mode;
    } else {
        // The reduced domain holds the signal on the right of the plane.
        const int driven = centre_x(*sig1) > xc ? 1 : 2;
        problem odd = pr;
        odd.left = side::wall;
        const converged co = refine(odd, driven, opt, step, steps);
        if (!finish(co)) {
            r.status = unsolvable("the field solution did not converge");
            return r;
        }
        r.coupled = true;
        r.odd = co.mode;
        r.zdiff_ohm = 2 * co.mode.z0_ohm;
        if (even) {
            const converged ce = refine(pr, driven, opt, step, steps);
            if (!finish(ce)) {
                r.status = unsolvable("the field solution did not converge");
                return r;
            }
            r.has_even = true;
            r.even = ce.mode;
            r.zcommon_ohm = ce.mode.z0_ohm / 2;
        }
    }
    if (!all_finite({r.line.z0_ohm, r.line.eps_eff, r.even.z0_ohm, r.odd.z0_ohm, r.even.eps_eff, r.odd.eps_eff,
                     r.error_percent}))
        r.status = unsolvable("the field solution is not finite");
    return r;
}

}  // namespace miran::lines
