// Every name a catalogue entry refers to is one of its inputs, found when the catalogues
// are tested rather than as a run that fails.
#include <gtest/gtest.h>

#include "batch/registry.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

std::string joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults)
        s += "\n  " + f;
    return s;
}

TEST(CatalogNames, EveryEntryNamesOnlyItsOwnInputs) {
    for (const analysis_desc* a : all_analyses()) {
        // --format snp writes the matrix at each freq_ghz.
        for (const auto& t : a->tables)
            if (t.name == "impedance_matrix") {
                EXPECT_TRUE(a->input("freq_ghz")) << a->name;
            }
        EXPECT_TRUE(catalog_faults(*a).empty()) << a->name << joined(catalog_faults(*a));
        if (const analysis_desc* chain = find_feed_reflector_chain(a->name)) {
            EXPECT_TRUE(catalog_faults(*chain).empty())
                << a->name << " feeding a reflector" << joined(catalog_faults(*chain));
        }
    }
}

struct typed {
    float freq_ghz = 0;
    float length_m = 0;
};

// A small entry with each kind of name misspelt once.
TEST(CatalogNames, AMisspeltNameIsNamedWhereverItIs) {
    const auto entry = [](const char* read, const char* freq_input, const char* file_choice) {
        analysis_desc a;
        a.name = "fixture";
        a.inputs = {number_input("freq_ghz", "GHz", "frequency", 1, "> 0"),
                    number_input("length_cm", "cm", "length", 10, "> 0"),
                    choice_input("source", "source", {"typed", "file"}, "typed"),
                    file_input("source_file", "data", "a file", {"a data file", 100, "source", file_choice})};
        set_typed_run(
            a,
            [read](const input_values& v) {
                typed t;
                t.freq_ghz = v.number(read);
                t.length_m = v.number("length_cm") / 100;
                static_cast<void>(v.file_text("source_file"));
                return t;
            },
            [](const typed& t, const run_options&) {
                analysis_result r;
                r.set("length_m", t.length_m);
                return r;
            });
        add_reflection(a, {.freq_input = freq_input});
        return a;
    };
    using list = std::vector<std::string>;
    EXPECT_EQ(catalog_faults(entry("freq_ghz", "freq_ghz", "file")), list{});
    EXPECT_EQ(catalog_faults(entry("freq_gz", "freq_ghz", "file")), list{"read_inputs reads freq_gz"});
    EXPECT_EQ(catalog_faults(entry("freq_ghz", "freq", "file")), list{"impedance freq_input names freq"});
    EXPECT_EQ(catalog_faults(entry("freq_ghz", "freq_ghz", "files")), list{"source_file is read with source=files"});

    // Outside the check the run reads what it declares, and an undeclared name is a fault
    // of the program, not a refusal of the user's inputs.
    const analysis_desc sound = entry("freq_ghz", "freq_ghz", "file");
    EXPECT_FLOAT_EQ(static_cast<float>(sound.run(sound.defaults(), {}).values.at(0).value), 0.1f);
    const analysis_desc misspelt = entry("freq_gz", "freq_ghz", "file");
    EXPECT_THROW(misspelt.run(misspelt.defaults(), {}), std::logic_error);
}

}  // namespace
