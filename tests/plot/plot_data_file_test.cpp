// "Plot Data File" through its screen: what the read-out shows after the shift
// and the normalisation.
#include <gtest/gtest.h>

#include <string>

#include "plot/plot_analyses.h"
#include "plot/screen_run.h"

using namespace miran::plot;

namespace {
// Polar plot of one file: the read-out line at row 17.
std::string polar_readout(const std::string& file_text, const std::string& constant) {
    const screen_run::seen s =
        screen_run::run("pat.dat<Enter><Backspace>" + constant + "<Enter>t<Enter><Enter><Enter><Enter>",
                        run_plot_data_file, {{"PAT.DAT", file_text}});
    EXPECT_FALSE(s.waits.empty());
    return s.waits.empty() ? std::string() : s.waits.back()[16];
}

TEST(PlotDataFile, ShiftAndNormaliseStayFinite) {
    const struct {
        const char* what;
        std::string text;
        std::string constant;
        std::string readout;  // from column 2
    } cases[] = {
        {"three points, the middle one read out", "-10,-3\r\n0,-1\r\n10,-3\r\n", "5", " T       =   0.00 dB"},
        // 3E38 plus 1E38 overflowed single precision, and the read-out showed %NaN dB.
        {"a level near the largest float plus 1E38", "0,3E+38\r\n", "1E38", " T       =   0.00 dB"},
        {"levels of opposite extremes", "-1,-3E+38\r\n0,3E+38\r\n1,-3E+38\r\n", "1E38", " T       =   0.00 dB"},
        // Everything below -98 dB is shifted against -98 dB, not its own peak.
        {"all far below the reference", "-1,-200\r\n0,-150\r\n1,-200\r\n", "0", " T       = -40.00 dB"},
    };
    for (const auto& c : cases) {
        const std::string row = polar_readout(c.text, c.constant);
        EXPECT_EQ(row.substr(0, 20), c.readout) << c.what << ": " << row;
        EXPECT_EQ(row.find("NaN"), std::string::npos) << c.what;
        EXPECT_EQ(row.find("Inf"), std::string::npos) << c.what;
    }
}

}  // namespace
