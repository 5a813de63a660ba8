// Placeholder until the plot utility is built.
#include "plot/plot_analyses.h"

void run_plot_data_file() {}
