#pragma once
// Directivity of a prepared array: Simpson integration of the power pattern over
// the upper half-space, by a plain reference path and a fast one.
#include <vector>

#include "arrays/array_pattern.h"
#include "numeric/status.h"

namespace miran::arrays {

struct directivity_result {
    numeric::engine_status status;
    float directivity_db = 0;
    float peak = 0;
    bool zero_excitation = false;  // nothing radiates: no directivity (status unsolvable)
    std::vector<numeric::model_warning> warnings;
};

// Domain of both paths: a setup that array_setup_check accepts and a finite
// retained peak >= 0 (the last pattern cut's); otherwise refused. A directivity
// that single precision cannot hold comes back unsolvable, never as a number.

// Theta steps of both paths' grid over 0..pi/2 (phi takes twice as many over each pi):
// the count-sized 4 N + 16, or more where the array spans more wavelengths than it
// resolves. Takes a checked setup.
int directivity_theta_steps(const array_setup& a);
// Where the grid has stopped growing: fewer theta steps a wavelength of the array's extent than
// the result holds to; both paths warn beyond it.
const numeric::envelope_limit& directivity_grid_limit();

// Simpson integration over the upper half-space. Patterns symmetric about the
// x-z plane integrate phi over 0..pi; others over 0..2 pi. Takes a checked setup.
bool symmetric_about_xz(const array_setup& a);
// The plain evaluation, direction by direction in single precision.
directivity_result compute_directivity_reference(const array_setup& a, float retained_peak,
                                                 const numeric::progress_fn& progress = {});
// The same integral on the fast path: the closed factors or the element sums in
// single precision on the machine's vector unit (directivity_rows.h), one set of row
// sums serving the four directions mirrored in x and y, each theta row summed in
// double; rows on up to `threads` cores of the shared pool (0: all), fewer where
// the grid is too small to gain. Rows are reduced in order, so the result does not
// depend on the thread count.
directivity_result compute_directivity(const array_setup& a, float retained_peak,
                                       const numeric::progress_fn& progress = {}, int threads = 0);

}  // namespace miran::arrays
