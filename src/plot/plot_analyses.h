#pragma once
// Entry points of the plot analyses, called by the main menu.
#include <string>

namespace miran::plot {

void run_plot_data_file();

}  // namespace miran::plot
