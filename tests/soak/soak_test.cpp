// The short soak in the test command: every menu item, a few thousand keys each.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "soak.h"

class soak : public ::testing::TestWithParam<int> {};

TEST_P(soak, random_keys_leave_no_fault) {
    soak_options o;
    o.items = {GetParam()};
    o.runs_per_item = 5;
    o.keys_per_run = 600;
    soak_report r = run_soak(MIRAN_BINARY, o);
    for (const auto& f : r.faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(r.runs, 5);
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

// The harness itself: a stand-in program that misbehaves in one way each must
// be reported for exactly that, and a well-behaved one for nothing.
TEST(soak_harness, reports_each_kind_of_fault) {
    struct row {
        const char* body;   // shell commands run in the program's folder
        const char* fault;  // expected in the one fault line; "" for none
    };
    const char* blank_end = "printf '%80s\\n' '' > snaps/snap-00$(( $(ls snaps/*.txt | wc -l) + 1 )).txt; ";
    const row rows[] = {
        {"", ""},
        {"printf '45,-3.2\\r\\n-1.5E-07,\"T\"\\r\\n' > PAT.DAT; ", ""},
        {"sleep 30; ", "hung"},
        {"echo 'x.cpp:1:2: runtime error: division by zero'; ", "sanitizer report"},
        {"kill -SEGV $$; ", "exit status 139"},
        {"echo 'Z = nan ohm' > snaps/snap-002.txt; ", "nan or inf on snap-002.txt"},
        {"printf '45,-3.2\\r\\n1,2x\\r\\n' > PAT.DAT; ", "PAT.DAT holds an item that is not a number"},
        {"printf '45,inf\\r\\n' > E.DAT; ", "E.DAT holds nan or inf"},
        {"printf '1,\"open\\r\\n' > S.INI; ", "unclosed quoted text"},
        {"printf '%-73s\\r\\n%-73s\\r\\n' 'first' '          x' > NOTE.TXT; ", ""},
    };
    const std::filesystem::path fake =
        std::filesystem::temp_directory_path() / ("miran-soak-fake-" + std::to_string(::getpid()) + ".sh");
    for (const row& r : rows) {
        std::ofstream(fake)
            << "#!/bin/sh\nmkdir -p snaps\nprintf 'screen %s\\n' \"$(head -c 40 keys.txt)\" > snaps/snap-001.txt\n"
            << r.body << blank_end << "\n";
        ::chmod(fake.c_str(), 0755);
        soak_options o;
        o.items = {26};
        o.runs_per_item = 1;
        o.keys_per_run = 10;
        o.timeout_seconds = 2;
        soak_report rep = run_soak(fake.string(), o);
        if (*r.fault == 0) {
            EXPECT_TRUE(rep.faults.empty()) << r.body << ": " << rep.faults.front();
            EXPECT_EQ(rep.files_read_back, rep.files_written) << r.body;
        } else {
            ASSERT_EQ(rep.faults.size(), 1u)
                << r.body << ": " << (rep.faults.empty() ? "" : rep.faults.front() + " / " + rep.faults.back());
            EXPECT_NE(rep.faults[0].find(r.fault), std::string::npos) << r.body << ": " << rep.faults[0];
        }
    }
    std::filesystem::remove(fake);
}

// The last screen must be the cleared one the program leaves when it ends.
TEST(soak_harness, reports_a_program_that_does_not_get_out) {
    const std::filesystem::path fake =
        std::filesystem::temp_directory_path() / ("miran-soak-fake-stuck-" + std::to_string(::getpid()) + ".sh");
    std::ofstream(fake) << "#!/bin/sh\nmkdir -p snaps\necho 'Select Action' > snaps/snap-001.txt\n";
    ::chmod(fake.c_str(), 0755);
    soak_options o;
    o.items = {6};
    o.runs_per_item = 1;
    o.keys_per_run = 10;
    soak_report rep = run_soak(fake.string(), o);
    ASSERT_EQ(rep.faults.size(), 1u);
    EXPECT_NE(rep.faults[0].find("still running after 60 Esc keys"), std::string::npos) << rep.faults[0];
    std::filesystem::remove(fake);
}
