#pragma once
// NEC-2 input decks of the wire analyses' geometry, for a second opinion from a NEC
// engine (nec2c): straight wires (GW) in metres, lumped loads and the wires' metal (LD),
// transmission lines (TL), a perfect ground (GN), the sources (EX), the frequencies (FR)
// and a radiation pattern (RP). Pure: returns the deck's text.
#include <complex>
#include <string>
#include <vector>

namespace miran::wire {

struct nec_wire {
    int segments = 1;
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    double radius = 0;
};

// A place on a wire: tags and segments from 1, as NEC counts them.
struct nec_segment {
    int tag = 1;
    int segment = 1;
};

struct nec_load {
    nec_segment at;
    std::complex<double> ohm;
};

// A line between two segments' centres; a negative impedance crosses it (NEC's sign).
struct nec_line {
    nec_segment from, to;
    double z0_ohm = 0;
};

struct nec_source {
    nec_segment at;
    std::complex<double> volts{1, 0};
};

struct nec_model {
    std::vector<std::string> comments;
    std::vector<nec_wire> wires;  // tagged 1, 2, ... in order
    bool ground = false;          // a perfect ground plane at z = 0
    bool extended_kernel = false;
    double conductivity_s_per_m = 0;  // every wire's metal; 0: perfect
    std::vector<nec_load> loads;
    std::vector<nec_line> lines;
    std::vector<nec_source> sources;
};

// NEC's speed of light is 299.8 m/us where the analyses take 3E8 m/s: the deck's
// frequencies are scaled by 299.8 / 300 so that both see the same wavelength.
double nec_frequency_mhz(double freq_ghz);

// The deck at the frequencies given (GHz): one FR card of evenly spaced steps, or one FR
// with its pattern per frequency otherwise. The pattern is the sphere in 5-degree steps,
// the upper half over ground.
std::string nec_deck_text(const nec_model& m, const std::vector<double>& freqs_ghz);

// The segment of an odd-count wire nearest a point a fraction 0..1 along it.
int nec_segment_at(int segments, double fraction);

// An odd segment count of at least `least`, and at least ten a wavelength at the highest frequency.
int nec_segments(int least, double length_m, double highest_freq_ghz);

}  // namespace miran::wire
