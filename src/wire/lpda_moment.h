#pragma once
// The designed log-periodic dipole array solved by the moment method with its feeder.
// The dipoles stand parallel to z along x, the longest at x = 0, each cut into
// modes + 1 equal segments carrying `modes` PWS modes (an odd number, so that one
// sits at the centre). A lossless two-wire line of feeder_ohm joins the centres of
// neighbouring dipoles, crossed between each pair (the phase reversal), and is
// driven at the shortest dipole's centre: a network across the centre modes'
// gaps, as a transmission-line card joins two segments, solved with the modes as
// one system. Forward is towards the shortest dipole (+x, the apex); gain is
// referred to the power the source delivers, feeder included (lossless).
// Double precision, on the kernel of pws_kernel.h.
#include <string>
#include <vector>

#include "numeric/status.h"
#include "wire/complex_ops.h"
#include "wire/lpda.h"
#include "wire/wire_environment.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

// Modes over all dipoles: the dense system of modes and feeder nodes stays small
// enough to solve at every point of a sweep.
constexpr int max_lpda_modes = 600;

struct lpda_analysis_input {
    float freq_ghz = 0;
    float feeder_ohm = 100;
    int modes = 7;                     // per dipole: odd, 1 to 31
    std::vector<lpda_dipole> dipoles;  // as designed, the longest first
    bool keep_matrix_lines = false;    // the zmatrix.dat lines (long for many modes)
    wire_environment env;              // over ground the boom is horizontal at height_cm
};

// freq_ghz > 0 and finite; feeder_ohm > 0 and finite (without the feeder only the
// shortest dipole would be driven: that is no log-periodic array); modes odd, 1 to
// 31, at most max_lpda_modes over the dipoles; two dipoles or more (refused as
// upper_freq_ghz: a band that needs one dipole has no feeder); every spacing,
// length and radius positive and finite, neighbours' wires apart (radius_cm).
numeric::engine_status lpda_analysis_status(const lpda_analysis_input& in);

struct lpda_analysis_result {
    numeric::engine_status status;
    complex_d input_ohm;  // at the feed, the dipoles and the feeder behind it
    double vswr = 0;      // against feeder_ohm
    double forward_gain_db = 0;
    double front_to_back_db = 0;
    double efficiency_percent = 100;
    elevation_result elevation;                    // over ground: forward gain and front-to-back at its take-off angle
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    std::vector<std::string> matrix_lines;         // the dipoles' impedance matrix, as zmatrix.dat
    wire_radiator radiator;                        // the solved modes for 1 A in, for the far field
};

lpda_analysis_result solve_lpda(const lpda_analysis_input& in, const numeric::progress_fn& progress);

}  // namespace miran::wire
