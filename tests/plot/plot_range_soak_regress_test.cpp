// Inputs the random-key soak found that passed the checks and hung a plot.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plot/plot_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::plot;

// A range of 1E39 dB passed as "positive" and the polar plot then drew and
// labelled 1E38 rings. Beyond the widest range it is refused and asked again.
TEST(PlotRangeSoakRegress, HugeRangeIsAskedAgainNotPlotted) {
    std::ofstream("SOAKPAT.DAT", std::ios::binary) << "-10,-3\r\n0,0\r\n10,-3\r\n";
    start_screen("SOAKPAT.DAT<Enter><Enter><Enter><Enter>P<Enter>1E39<Enter>");
    run_plot_data_file();
    EXPECT_NE(screen_row(22).find("Plot range (dB):"), std::string::npos) << screen_row(22);
    std::remove("SOAKPAT.DAT");
}
