/*
 * Turns two tabulated cuts of a feed's radiation into the spillover and aperture efficiencies of a
 * paraboloid, then passes them to the shared closing step for reflectors. Each cut is first folded
 * into one ascending table. The integrals rely on that order and on the table reaching the rim
 * angle, so both are settled before any integration starts. A refusal comes back as a status
 * naming the input at fault, and the steps after it are skipped.
 */
#include "aperture/reflector_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "aperture/aperture_steps.h"
#include "numeric/constants.h"

namespace miran::aperture {

using numeric::computed;
using numeric::engine_status;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {

// One plane folded onto 0..180 degrees: ascending angles, power as a ratio.
struct folded_plane {
    // Ascending and paired by index with level_db. A successful fold leaves at least two entries,
    // so front and back need no check for an empty table.
    std::vector<double> angle_rad;
    std::vector<double> level_db;
};

const char* file_of(bool e_plane) { return e_plane ? "feed_e_file" : "feed_h_file"; }

std::string degrees_text(double rad) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", rad / konst::deg_to_rad_exact);
    return buf;
}

// Takes the angles in any order and from either side of boresight. A refusal inside the loop
// leaves out untouched; the last two refusals leave it filled.
engine_status fold(const feed_plane& plane, bool e_plane, folded_plane& out) {
    const char* name = file_of(e_plane);
    if (plane.angle_deg.size() != plane.level_db.size()) return refuse(name, "holds an angle without its level");
    struct point {
        double angle, power;
    };
    std::vector<point> points;
    for (size_t i = 0; i < plane.angle_deg.size(); ++i) {
        const double a = plane.angle_deg[i], l = plane.level_db[i];
        // This has to come before the range test and the sort: NaN would pass the comparison with
        // 180 and break the ordering std::sort depends on.
        if (!std::isfinite(a) || !std::isfinite(l)) return refuse(name, "holds a value that is no finite number");
        if (std::fabs(a) > 180) return refuse(name, "holds an angle beyond 180 degrees");
        // A level far below any feed's floor stays a number when it becomes a power.
        points.push_back({std::fabs(a), std::pow(10.0, std::clamp(l, -300.0, 300.0) / 10)});
    }
    std::sort(points.begin(), points.end(), [](const point& p, const point& q) { return p.angle < q.angle; });
    out = {};
    for (size_t i = 0; i < points.size();) {
        // +theta and -theta (and any repeated angle) averaged in power.
        size_t j = i;
        double sum = 0;
        // Exact comparison is enough, because fabs makes +30 and -30 the same number. The first
        // pass matches the point with itself, so the divisor below is at least 1.
        while (j < points.size() && points[j].angle == points[i].angle)
            sum += points[j++].power;
        // A mean of powers, not of levels: 0 dB at +10 degrees and -10 dB at -10 degrees give (1 +
        // 0.1) / 2 = 0.55, about -2.6 dB rather than -5.
        const double power = sum / static_cast<double>(j - i);
        out.angle_rad.push_back(points[i].angle * konst::deg_to_rad_exact);
        out.level_db.push_back(10 * std::log10(std::max(power, 1e-300)));
        i = j;
    }
    if (out.angle_rad.size() < 2) return refuse(name, "needs two angles or more");
    // Angles -1, 1 and 3 fold to 1 and 3: half the gap is exactly 1, so the table passes, and
    // 1e-12 keeps rounding in radians from refusing it. A table of 2 and 4 is refused, since 2
    // exceeds 1.
    if (out.angle_rad[0] > (out.angle_rad[1] - out.angle_rad[0]) / 2 + 1e-12)
        return refuse(name, "starts at " + degrees_text(out.angle_rad[0]) + " degrees: it must reach boresight");
    return computed();
}

// Field (not power) of the plane at theta, linear in dB between the angles, held below
// the first; theta within the table.
double field_at(const folded_plane& p, double theta) {
    const auto& a = p.angle_rad;
    if (theta <= a.front()) return std::pow(10.0, p.level_db.front() / 20);
    const size_t hi = static_cast<size_t>(std::upper_bound(a.begin(), a.end(), theta) - a.begin());
    // Reached at the last angle itself, since upper_bound looks for a greater one, and within the
    // 1e-6 radian by which the rim check lets a table fall short.
    if (hi >= a.size()) return std::pow(10.0, p.level_db.back() / 20);
    const size_t lo = hi - 1;
    const double t = (theta - a[lo]) / (a[hi] - a[lo]);
    return std::pow(10.0, (p.level_db[lo] + t * (p.level_db[hi] - p.level_db[lo])) / 20);
}

// Integral of f over 0..upper, 8-point Gauss-Legendre on every interval of the table
// (the interpolated pattern has a kink at each tabulated angle, and is smooth between).
template <class F>
double integrate(const folded_plane& p, double upper, F f) {
    // Only the positive nodes are listed; each serves both sides of the midpoint, so four entries
    // make eight points. The weights belong to -1..1, hence the factor half.
    static constexpr double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static constexpr double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    // With angles 1, 3, 5 and an upper limit of 4 the edges are 0, 1, 3, 4: the first interval
    // starts at boresight even when the table does not.
    std::vector<double> edges = {0.0};
    for (double a : p.angle_rad)
        if (a > 0 && a < upper) edges.push_back(a);
    edges.push_back(upper);
    double sum = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const double mid = (edges[i] + edges[i + 1]) / 2, half = (edges[i + 1] - edges[i]) / 2;
        for (int k = 0; k < 4; ++k)
            sum += half * w[k] * (f(mid - half * x[k]) + f(mid + half * x[k]));
    }
    return sum;
}

struct plane_integrals {
    double power_total = 0;  // int_0^end field^2 sin
    double power_dish = 0;   // int_0^t0 field^2 sin
    double co_polar = 0;     // int_0^t0 field tan(theta / 2)
};

// t0 must lie within the table. Past the last angle field_at holds the last level, which would add
// power to the dish integral that the total leaves out.
plane_integrals integrals(const folded_plane& p, double t0) {
    plane_integrals out;
    auto power = [&p](double t) {
        const double e = field_at(p, t);
        return e * e * std::sin(t);
    };
    out.power_total = integrate(p, p.angle_rad.back(), power);
    out.power_dish = integrate(p, t0, power);
    out.co_polar = integrate(p, t0, [&p](double t) { return field_at(p, t) * std::tan(t / 2); });
    return out;
}

}  // namespace

engine_status tabulated_feed_check(const tabulated_feed& feed) {
    folded_plane e, h;
    if (auto s = fold(feed.e_plane, true, e); !s.ok()) return s;
    return fold(feed.h_plane, false, h);
}

feed_efficiencies tabulated_feed_efficiencies(float f_over_d, const tabulated_feed& feed) {
    feed_efficiencies out;
    // Written as a negated comparison so that NaN is refused too.
    if (!(f_over_d > 0) || !std::isfinite(f_over_d)) {
        out.status = refuse("f_over_d", "must be positive and finite");
        return out;
    }
    folded_plane planes[2];
    for (int i = 0; i < 2; ++i)
        if (out.status = fold(i == 0 ? feed.e_plane : feed.h_plane, i == 0, planes[i]); !out.status.ok()) return out;
    // The rim seen from the focus: tan(t0 / 2) = 1 / (4 f/D), whatever the diameter.
    const float t0 = subtended_half_angle(f_over_d, 1.0f);
    if (!(t0 > 0)) {
        out.status = refuse("f_over_d", "too large: the rim subtends no angle at the focus");
        return out;
    }
    // t0 is single precision, so a table ending exactly at the rim may seem short by a rounding
    // error; the 1e-6 radian absorbs that.
    for (int i = 0; i < 2; ++i)
        if (planes[i].angle_rad.back() < static_cast<double>(t0) - 1e-6) {
            out.status = refuse(file_of(i == 0), "ends at " + degrees_text(planes[i].angle_rad.back()) +
                                                     " degrees; the dish edge needs " + degrees_text(t0) + " degrees");
            return out;
        }
    const plane_integrals e = integrals(planes[0], t0), h = integrals(planes[1], t0);
    const double total = e.power_total + h.power_total;
    // For f/D = 0.5 the tangent is 0.5 and cot is 2, so the squared co-polar sum is weighted by 4;
    // for f/D = 0.25 the weight is 1.
    const double cot = 1 / std::tan(static_cast<double>(t0) / 2);
    const double co = e.co_polar + h.co_polar;
    const double spill = (e.power_dish + h.power_dish) / total;
    const double aperture = cot * cot * co * co / total;
    // A zero total turns the ratios into NaN or infinity, which these tests catch, so it need not
    // be tested before the divisions.
    if (!(total > 0) || !std::isfinite(spill) || !std::isfinite(aperture) || !(spill > 0) || !(aperture > 0)) {
        out.status = refuse("feed_e_file", "the feed radiates nothing towards the dish");
        return out;
    }
    out.half_angle_rad = t0;
    // When the table ends at the rim both integrals cover nearly the same range, and rounding
    // could lift their ratio just above 1.
    out.spillover = static_cast<float>(std::min(spill, 1.0));
    out.aperture_smooth = static_cast<float>(aperture);
    return out;
}

// The dish is checked first, so when dish and feed are both bad the message concerns the dish.
reflector_results reflector_with_tabulated_feed(const reflector_inputs& dish, const tabulated_feed& feed) {
    reflector_results r;
    r.status = reflector_dish_check(dish);
    if (!r.status.ok()) return r;
    const feed_efficiencies f = tabulated_feed_efficiencies(dish.f_over_d, feed);
    if (!f.status.ok()) {
        r.status = f.status;
        return r;
    }
    return finish_reflector(dish, f.half_angle_rad, f.spillover, f.aperture_smooth);
}

}  // namespace miran::aperture
