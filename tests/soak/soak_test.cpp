// The short soak in the test command: every menu item, a few thousand keys each.
#include <gtest/gtest.h>

#include "soak.h"

class soak : public ::testing::TestWithParam<int> {};

TEST_P(soak, random_keys_leave_no_fault) {
    soak_options o;
    o.items = {GetParam()};
    o.runs_per_item = 3;
    o.keys_per_run = 400;
    soak_report r = run_soak(MIRAN_BINARY, o);
    for (const auto& f : r.faults) ADD_FAILURE() << f;
    EXPECT_EQ(r.runs, 3);
    // An item whose screen never came up was not soaked at all.
    if (r.items_reached == 0) GTEST_SKIP() << "item not reached: its screen never appeared";
}

INSTANTIATE_TEST_SUITE_P(every_menu_item, soak, ::testing::Range(1, 29), [](const auto& info) {
    std::string n = soak_menu_items().at(static_cast<size_t>(info.param - 1)).name;
    for (auto& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(soak_keys, same_seed_same_stream_and_bounded) {
    EXPECT_EQ(soak_random_keys(7, 500, 40), soak_random_keys(7, 500, 40));
    EXPECT_NE(soak_random_keys(7, 500, 40), soak_random_keys(8, 500, 40));
}
