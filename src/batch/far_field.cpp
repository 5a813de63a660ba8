/*
 * Turns an analysis's complex far field into CSV rows over a theta/phi grid, or into plot traces
 * of cuts through the zenith, and reads the command-line words that choose the grid and the cuts.
 * A grid word is checked once when read and again against the pattern in far_field_rows, both
 * times through steps_in, and the rows then go to far_field_csv as text. Cuts take a separate path
 * from read_cuts to far_field_cuts and share no grid with the rows. Failures come back as an
 * engine_status, so a caller must test it before using the output argument.
 */
#include "batch/far_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    // Written as negated comparisons so that a NaN step fails them too and gives 0.
    if (!(step >= 0.01) || !(step <= span)) return 0;
    // Rounds to the nearest count and accepts it if that many steps land on the span within one
    // part in 1e9, which lets 0.1 through although it has no exact binary form. For span 90, step
    // 0.7 rounds to 129 steps, which make 90.3, so the result is 0.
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
    // Counts the full sphere, as the presence of a ground plane is not known here: 2:5 gives (2 x
    // 45 + 1) x 72 = 6552 directions. The 1 is for theta's closing end.
    const double directions = (2.0 * static_cast<double>(steps_in(90, t)) + 1) * static_cast<double>(steps_in(360, p));
    if (directions > static_cast<double>(max_far_field_directions))
        return refuse("--far-field-step", "\"" + text + "\" gives " + number_text(directions, false) +
                                              " directions, more than " + std::to_string(max_far_field_directions));
    // Assigned after the last check, so a refused text leaves the caller's grid as it was.
    grid = {t, p};
    return computed();
}

engine_status far_field_rows(const far_field_pattern& p, const far_field_grid& grid, std::vector<far_field_row>& rows) {
    if (!p.status.ok()) return p.status;
    if (!p.field) return unsolvable("the analysis gave no far field");
    // A step that divides 90 also divides 180, so a grid accepted by read_far_field_step passes
    // here in both cases.
    const long nt = steps_in(p.upper_half ? 90 : 180, grid.theta_step_deg);
    const long np = steps_in(360, grid.phi_step_deg);
    if (nt == 0 || np == 0) return refuse("--far-field-step", "must divide the sphere into whole steps");
    constexpr double rad = numeric::konst::deg_to_rad_exact;
    rows.clear();
    // Theta has both its ends, phi stops a step short of 360: 2:5 over a ground plane is 46 x 72 =
    // 3312 rows.
    rows.reserve(static_cast<size_t>((nt + 1) * np));
    for (long i = 0; i <= nt; ++i)
        for (long j = 0; j < np; ++j) {
            far_field_row row;
            row.theta_deg = angle_at(i, grid.theta_step_deg);
            row.phi_deg = angle_at(j, grid.phi_step_deg);
            // The field is taken at the rounded angles, so the values belong to the very angles
            // that the row prints.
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
            // Adding +0.0 to -0.0 gives +0.0 and changes no other value.
            append_number(out, v + 0.0, false);  // no "-0"
            out += ',';
        }
        // Apart from the loop because the last column ends in a newline, not a comma.
        append_number(out, r.gain_dbi, false);
        out += '\n';
    }
    return out;
}

engine_status read_cuts(const std::string& text, std::vector<double>& phi_deg) {
    phi_deg.clear();
    if (!text.starts_with("phi="))
        return refuse("--cut", "\"" + text + "\" is not phi=DEG or phi=DEG,DEG,... (degrees from +x)");
    const std::string list = text.substr(4);
    size_t pos = 0;
    for (;;) {
        // For "0,90" the first pass takes "0" and moves pos to 2; the second finds no comma, takes
        // "90" and ends.
        const size_t comma = list.find(',', pos);
        const std::string item = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        double v = 0;
        if (!read_number(item, v) || !std::isfinite(v) || std::fabs(v) > 1e6)
            return refuse("--cut", "\"" + item + "\" is no azimuth in degrees");
        phi_deg.push_back(v);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (phi_deg.size() > max_cuts) return refuse("--cut", "takes at most " + std::to_string(max_cuts) + " azimuths");
    return computed();
}

engine_status far_field_cuts(const far_field_pattern& p, const std::vector<double>& phi_deg,
                             std::vector<figures::pattern_trace>& cuts) {
    if (!p.status.ok()) return p.status;
    if (!p.field) return unsolvable("the analysis gave no far field");
    constexpr double rad = numeric::konst::deg_to_rad_exact;
    // Over a ground plane i runs from -180 to 180, 361 samples. At i = -90 theta is 45 and the
    // field is read at phi + 180.
    const int half = p.upper_half ? 180 : 360;  // half-degree steps each side of the zenith
    std::vector<std::vector<double>> gains;
    // Shared by the cuts, so that their levels compare with one another. That is why the gains are
    // gathered in full before a level is written.
    double top = numeric::far_field_floor_dbi;
    for (const double phi : phi_deg) {
        std::vector<double> g;
        for (int i = -half; i <= half; ++i) {
            const double theta = std::abs(i) * 0.5;
            const numeric::far_field_value e = p.field(theta * rad, (i < 0 ? phi + 180 : phi) * rad);
            if (!std::isfinite(std::abs(e.e_theta)) || !std::isfinite(std::abs(e.e_phi)))
                return unsolvable("the far field is not finite at theta " + number_text(theta, false) + ", phi " +
                                  number_text(i < 0 ? phi + 180 : phi, false) + " degrees");
            g.push_back(numeric::far_field_gain_dbi(p, e));
            top = std::max(top, g.back());
        }
        gains.push_back(std::move(g));
    }
    // Cleared only after the gains are complete, so a field that is not finite leaves the caller's
    // traces untouched.
    cuts.clear();
    for (size_t c = 0; c < phi_deg.size(); ++c) {
        figures::pattern_trace t;
        const double peak = *std::max_element(gains[c].begin(), gains[c].end());
        char label[96];
        std::snprintf(label, sizeof label, "phi = %s deg, peak %.2f dBi%s", number_text(phi_deg[c], false).c_str(),
                      peak, p.power == numeric::far_field_power::radiated ? " (directivity)" : "");
        t.label = label;
        for (int i = -half; i <= half; ++i) {
            t.angle_deg.push_back(i * 0.5);
            // i + half maps the signed angle back to the sample's index from 0. A gain of 3 dBi
            // under a top of 8 is drawn at -5 dB.
            t.level_db.push_back(gains[c][static_cast<size_t>(i + half)] - top);
        }
        cuts.push_back(std::move(t));
    }
    return computed();
}

}  // namespace miran::batch
