#include "batch/far_field.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "batch/writers.h"
#include "numeric/constants.h"

namespace miran::batch {

using numeric::computed;
using numeric::engine_status;
using numeric::far_field_pattern;
using numeric::read_number;
using numeric::refuse;
using numeric::unsolvable;

namespace {

// The whole number of steps that makes up `span`, or 0.
long steps_in(double span, double step) {
    if (!(step >= 0.01) || !(step <= span)) return 0;
    const double n = std::round(span / step);
    return std::fabs(n * step - span) <= 1e-9 * span ? static_cast<long>(n) : 0;
}

// i steps of `step`, to twelve digits, so 3 x 0.1 is written 0.3.
double angle_at(long i, double step) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", static_cast<double>(i) * step);
    return std::strtod(text, nullptr);
}

}  // namespace

engine_status read_far_field_step(const std::string& text, far_field_grid& grid) {
    const size_t colon = text.find(':');
    double t = 0, p = 0;
    if (colon == std::string::npos || !read_number(text.substr(0, colon), t) || !read_number(text.substr(colon + 1), p))
        return refuse("--far-field-step", "\"" + text + "\" is not THETA:PHI in degrees");
    if (steps_in(90, t) == 0)
        return refuse("--far-field-step", "theta step \"" + text.substr(0, colon) +
                                              "\" must divide 90 degrees into whole steps of at least 0.01");
    if (steps_in(360, p) == 0)
        return refuse("--far-field-step", "phi step \"" + text.substr(colon + 1) +
                                              "\" must divide 360 degrees into whole steps of at least 0.01");
    const double directions = (2.0 * static_cast<double>(steps_in(90, t)) + 1) * static_cast<double>(steps_in(360, p));
    if (directions > static_cast<double>(max_far_field_directions))
        return refuse("--far-field-step", "\"" + text + "\" gives " + number_text(directions, false) +
                                              " directions, more than " + std::to_string(max_far_field_directions));
    grid = {t, p};
    return computed();
}

engine_status far_field_rows(const far_field_pattern& p, const far_field_grid& grid, std::vector<far_field_row>& rows) {
    if (!p.status.ok()) return p.status;
    if (!p.field) return unsolvable("the analysis gave no far field");
    const long nt = steps_in(p.upper_half ? 90 : 180, grid.theta_step_deg);
    const long np = steps_in(360, grid.phi_step_deg);
    if (nt == 0 || np == 0) return refuse("--far-field-step", "must divide the sphere into whole steps");
    constexpr double rad = numeric::konst::deg_to_rad_exact;
    rows.clear();
    rows.reserve(static_cast<size_t>((nt + 1) * np));
    for (long i = 0; i <= nt; ++i)
        for (long j = 0; j < np; ++j) {
            far_field_row row;
            row.theta_deg = angle_at(i, grid.theta_step_deg);
            row.phi_deg = angle_at(j, grid.phi_step_deg);
            row.e = p.field(row.theta_deg * rad, row.phi_deg * rad);
            if (!std::isfinite(row.e.e_theta.real()) || !std::isfinite(row.e.e_theta.imag()) ||
                !std::isfinite(row.e.e_phi.real()) || !std::isfinite(row.e.e_phi.imag()))
                return unsolvable("the far field is not finite at theta " + number_text(row.theta_deg, false) +
                                  ", phi " + number_text(row.phi_deg, false) + " degrees");
            row.gain_dbi = numeric::far_field_gain_dbi(p, row.e);
            rows.push_back(row);
        }
    return computed();
}

std::string far_field_csv(const std::vector<far_field_row>& rows) {
    std::string out = "theta_deg,phi_deg,e_theta_re,e_theta_im,e_phi_re,e_phi_im,gain_dbi\n";
    out.reserve(rows.size() * 96);
    for (const auto& r : rows) {
        for (const double v :
             {r.theta_deg, r.phi_deg, r.e.e_theta.real(), r.e.e_theta.imag(), r.e.e_phi.real(), r.e.e_phi.imag()}) {
            append_number(out, v + 0.0, false);  // no "-0"
            out += ',';
        }
        append_number(out, r.gain_dbi, false);
        out += '\n';
    }
    return out;
}

std::string far_field_point_path(const std::string& path, size_t point, size_t points) {
    const std::filesystem::path p(path);
    const std::string digits = std::to_string(points);
    std::string number = std::to_string(point + 1);
    number.insert(0, digits.size() - std::min(digits.size(), number.size()), '0');
    std::filesystem::path out = p.parent_path() / (p.stem().string() + "-" + number + p.extension().string());
    return out.string();
}

}  // namespace miran::batch
