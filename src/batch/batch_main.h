#pragma once
#include <string>

#include "figures/figures.h"

namespace miran::batch {
// `miran run ...`: every analysis from the command line. Called by main() before
// anything of the display is touched; argv[0] is "run".

// What draws a plot's image (figures.h). A program built without the figure writers
// (and without cairo) leaves them out; a run that asks for a plot then returns
// batch_needs_figures before it computes or writes anything.
struct figure_writers {
    std::string (*pattern)(const figures::pattern_figure&, figures::image_format, int width_px, int height_px,
                           std::string& error) = nullptr;
    std::string (*impedance)(const figures::impedance_figure&, figures::image_format, int width_px, int height_px,
                             std::string& error) = nullptr;
    std::string (*chart)(const figures::chart_figure&, figures::image_format, int width_px, int height_px,
                         std::string& error) = nullptr;
    std::string (*sphere)(const figures::sphere_figure&, figures::image_format, int width_px, int height_px,
                          std::string& error) = nullptr;
};
constexpr int batch_needs_figures = -1;

// The exit statuses of `miran run`, `optimize` and `tolerance`, as the guide lists them.
constexpr int exit_ok = 0;
constexpr int exit_io = 1;          // an output could not be written
constexpr int exit_refused = 2;     // an unknown name, or a value refused
constexpr int exit_unsolvable = 3;  // no solution; in a design, goals not met
constexpr int exit_warned = 4;      // --strict: computed, but beyond the model's envelope

int batch_main(int argc, char** argv, const figure_writers& figures);

}  // namespace miran::batch
