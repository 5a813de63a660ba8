/*
 * Writes an antenna model as the text of a NEC input deck. nec_deck_text emits the cards in order:
 * comments, wires, ground, loads, lines, sources, then frequencies each followed by a pattern
 * request. Wires are tagged 1, 2, 3 in list order, and the loads, lines and sources must refer to
 * them by those tags. The other functions supply segment counts, segment positions and the
 * frequency scale.
 */
#include "wire/nec_deck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace miran::wire {

namespace {

std::string g9(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v == 0 ? 0.0 : v);  // no "-0"
    return buf;
}

std::string card(const char* name, std::initializer_list<double> fields) {
    std::string s = name;
    for (const double f : fields)
        s += " " + g9(f);
    return s + "\n";
}

// Compares every interval with the first, allowing for rounding. An empty or single list counts as
// even; a falling or repeated start does not.
bool evenly_spaced(const std::vector<double>& f) {
    if (f.size() < 2) return true;
    const double step = f[1] - f[0];
    if (!(step > 0)) return false;
    for (size_t i = 2; i < f.size(); ++i)
        if (std::fabs(f[i] - f[i - 1] - step) > 1e-9 * std::max(std::fabs(f[i]), 1.0)) return false;
    return true;
}

}  // namespace

double nec_frequency_mhz(double freq_ghz) { return freq_ghz * 1000 * 299.8 / 300; }

// With 11 segments, 0.5 gives floor(5.5) + 1 = 6, the middle one; 1.0 would give 12 and is held at
// 11. segments must be at least 1.
int nec_segment_at(int segments, double fraction) {
    const int s = static_cast<int>(std::floor(fraction * segments)) + 1;
    return std::clamp(s, 1, segments);
}

// At least ten segments per wavelength, made odd so that one lies at the middle: 0.24 m at 1 GHz
// is 0.8 wavelengths and gets 9.
int nec_segments(int least, double length_m, double highest_freq_ghz) {
    const double wavelengths = length_m * highest_freq_ghz / 0.3;
    int n = std::max(least, static_cast<int>(std::ceil(10 * wavelengths)));
    return n % 2 == 0 ? n + 1 : n;
}

std::string nec_deck_text(const nec_model& m, const std::vector<double>& freqs_ghz) {
    std::string s;
    for (const auto& c : m.comments)
        s += "CM " + c + "\n";
    s += "CE\n";
    int tag = 0;
    for (const auto& w : m.wires)
        s += card("GW", {static_cast<double>(++tag), static_cast<double>(w.segments), w.x1, w.y1, w.z1, w.x2, w.y2,
                         w.z2, w.radius});
    s += m.ground ? "GE 1\nGN 1\n" : "GE 0\n";
    if (m.extended_kernel) s += "EK\n";
    for (const auto& l : m.loads)
        s += card("LD", {4, static_cast<double>(l.at.tag), static_cast<double>(l.at.segment),
                         static_cast<double>(l.at.segment), l.ohm.real(), l.ohm.imag()});
    if (m.conductivity_s_per_m > 0) s += card("LD", {5, 0, 0, 0, m.conductivity_s_per_m});
    for (const auto& l : m.lines)
        s += card("TL", {static_cast<double>(l.from.tag), static_cast<double>(l.from.segment),
                         static_cast<double>(l.to.tag), static_cast<double>(l.to.segment), l.z0_ohm, 0, 0, 0, 0, 0});
    for (const auto& e : m.sources)
        s += card("EX", {0, static_cast<double>(e.at.tag), static_cast<double>(e.at.segment), 0, e.volts.real(),
                         e.volts.imag()});
    // In steps of 5 degrees, 19 angles reach from the zenith to the horizon and 37 go on to the
    // nadir.
    const std::string pattern = m.ground ? "RP 0 19 73 1000 0 0 5 5\n" : "RP 0 37 73 1000 0 0 5 5\n";
    // Even spacing needs a single FR card for the sweep. An empty list goes to the other branch,
    // which then writes neither FR nor RP.
    if (evenly_spaced(freqs_ghz) && !freqs_ghz.empty()) {
        const double step =
            freqs_ghz.size() > 1 ? nec_frequency_mhz(freqs_ghz[1]) - nec_frequency_mhz(freqs_ghz[0]) : 0;
        s += card("FR", {0, static_cast<double>(freqs_ghz.size()), 0, 0, nec_frequency_mhz(freqs_ghz[0]), step});
        s += pattern;
    } else {
        for (const double f : freqs_ghz)
            s += card("FR", {0, 1, 0, 0, nec_frequency_mhz(f), 0}) + pattern;
    }
    return s + "EN\n";
}

}  // namespace miran::wire
