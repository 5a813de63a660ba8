// BAR.SCR inputs the fuzzer found.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell.h"

using namespace miran::shell;

namespace {
std::string words_text(int count, const std::string& word) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += word + "\r\n";
    return text;
}
}  // namespace

// A number beyond a 16-bit word was cast to one (undefined): such a file is not
// an image the program wrote, and the bar is built in memory instead.
TEST(BarImageFuzzRegress, WordsBeyondSixteenBitsMakeTheFileUnusable) {
    EXPECT_TRUE(bar_words_from_text(words_text(800, "1E10")).empty());
    EXPECT_TRUE(bar_words_from_text(words_text(799, "7") + "40000\r\n").empty());
    const std::vector<short> edge = bar_words_from_text(words_text(400, "-32768") + words_text(400, "32767"));
    ASSERT_EQ(edge.size(), 800u);
    EXPECT_EQ(edge.front(), -32768);
    EXPECT_EQ(edge.back(), 32767);
}
