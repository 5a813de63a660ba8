// A typed load that is not a number is refused at the dipole's load prompt.
#include <gtest/gtest.h>

#include "screen/screen_fixture.h"
#include "wire/wire_analyses.h"

using namespace miran::wire;

TEST(DipoleLoadPrompt, MinusTwentyAfterTheDefaultZeroIsRefused) {
    // The Re: field shows its default 0, so typing -20 makes "0-20".
    std::vector<std::vector<uint8_t>> shown;
    start_recording_screen("1<Enter>15<Enter>.1<Enter><Backspace>3<Enter><Enter><Backspace>Y<Enter>-20<Enter><Esc>",
                           shown);
    run_dipole_analysis();
    EXPECT_NE(screen_row(10).find("Enter load # 1: Re: 0-20"), std::string::npos) << screen_row(10);
    EXPECT_EQ(screen_row(10).find("Im:"), std::string::npos) << "the same prompt is asked again";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shows_input_error(shown[0]));
}
