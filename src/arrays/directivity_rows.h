#pragma once
// One theta row of the fast directivity sum on the vector unit chosen at run time
// (numeric/vector_unit.h); directivity.cpp prepares the factor and schedules the rows.
//
// A row's samples b = 0..n_theta are the phi angles of its first quadrant; each
// stands for up to four directions mirrored in the two axes. The array factor is
// summed along the "in" axis first (row sums, the expensive part) and then along
// the "out" axis; a row sum towards +w serves -w too (the conjugate powers), and
// both serve the two signs of the other axis, so one set of row sums gives all four
// directions.
#include <cstddef>
#include <vector>

namespace miran::arrays {

enum class row_mode {
    closed,     // uniform amplitudes, progressive phases: the closed factors
    separable,  // c(i, j) = c_in(i) c_out(j): two line sums
    general,    // any c(i, j): row sums, then the sum over the rows
};

// The four mirrored directions of a sample, by the signs of the direction cosines
// along the in and out axes.
enum row_partner { in_plus_out_plus, in_plus_out_minus, in_minus_out_plus, in_minus_out_minus };

struct row_factor {
    row_mode mode = row_mode::closed;
    int n_in = 1;     // elements along the in axis
    int n_out = 1;    // elements along the out axis
    float kd_in = 0;  // k d along each axis, rad
    float kd_out = 0;
    float psi_in = 0;  // closed: progressive phases, rad, within -pi..pi
    float psi_out = 0;
    // separable: c_in (n_in values) and c_out (n_out); general: c(i, j) at [j n_in + i].
    std::vector<float> re, im;
    std::vector<float> out_re, out_im;
};

// Samples are padded to a multiple of this (the widest unit's floats), the padding
// copying the last sample with zero weights.
constexpr int row_lanes = 16;

struct row_input {
    const row_factor* factor = nullptr;
    float sin_theta = 0;
    int samples = 0;                 // padded count
    const float* cos_in = nullptr;   // per sample: cos phi or sin phi, whichever the in axis takes
    const float* cos_out = nullptr;  // and the out axis's
    const float* element = nullptr;  // element power per sample; none: isotropic (2)
    const float* weight[4] = {};     // per partner: phi weight, 0 where not sampled or counted twice
    bool sampled[4] = {};            // whether the partner lies on the grid at all
    float* scratch = nullptr;        // row_scratch_floats, aligned to 64 bytes
};

struct row_output {
    double sum = 0;  // sum of weight times power over the row's directions
    float peak = 0;  // largest power among them
};

using row_kernel_fn = row_output (*)(const row_input&);
// The kernel of the active vector unit; resolve it on the calling thread, then share it.
row_kernel_fn row_kernel();
std::size_t row_scratch_floats(const row_factor& f);

}  // namespace miran::arrays
