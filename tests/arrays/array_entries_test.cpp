// The array analyses' entries: the checks the screens, the settings files and
// the batch mode share, the preparation of a pattern, and the settings files.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrays/array_entries.h"
#include "arrays/array_settings.h"
#include "arrays/directivity.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {

array_entries linear() { return default_array_entries(false); }

TEST(ArrayEntries, ChecksNameTheInputAsTyped) {
    struct c {
        const char* what;
        array_entries e;
        const char* refused;  // nullptr: accepted
    };
    std::vector<c> cases;
    auto with = [](auto change, bool planar = false) {
        array_entries e = default_array_entries(planar);
        change(e);
        return e;
    };
    cases.push_back({"the defaults", linear(), nullptr});
    cases.push_back({"planar defaults", default_array_entries(true), nullptr});
    cases.push_back({"no elements", with([](array_entries& e) { e.nx = 0; }), "elements"});
    cases.push_back({"half an element", with([](array_entries& e) { e.nx = 2.5f; }), "elements"});
    cases.push_back({"1001 elements", with([](array_entries& e) { e.nx = 1001; }), "elements"});
    cases.push_back({"33 x 33", with([](array_entries& e) { e.nx = e.ny = 33; }, true), "elements_y"});
    cases.push_back({"1024 x 1", with([](array_entries& e) { e.nx = 1024, e.ny = 1; }, true), nullptr});
    cases.push_back({"no frequency", with([](array_entries& e) { e.freq_ghz = 0; }), "freq_ghz"});
    // 1E38 GHz gives k beyond single precision.
    cases.push_back({"1E38 GHz", with([](array_entries& e) { e.freq_ghz = 1e38f; }), "freq_ghz"});
    // A spacing of 1E39 cm reads as the largest float: at 1 GHz k d is far past a million radians.
    cases.push_back({"1E39 cm", with([](array_entries& e) { e.dx_cm = FLT_MAX; }), "spacing_cm"});
    cases.push_back({"planar dy of 0", with([](array_entries& e) { e.dy_cm = 0; }, true), "spacing_y_cm"});
    cases.push_back({"Chebyshev 0 dB", with([](array_entries& e) {
                         e.amp.kind = amplitude_kind::chebyshev;
                         e.amp.sidelobe_db = 0;
                     }),
                     "sidelobe_db"});
    cases.push_back({"Taylor n-bar 1E38", with([](array_entries& e) {
                         e.amp.kind = amplitude_kind::taylor;
                         e.amp.nbar = 1e38f;
                     }),
                     "nbar"});
    cases.push_back({"Taylor n-bar 2.5", with([](array_entries& e) {
                         e.amp.kind = amplitude_kind::taylor;
                         e.amp.nbar = 2.5f;
                     }),
                     "nbar"});
    cases.push_back({"pedestal +3 dB", with([](array_entries& e) {
                         e.amp.kind = amplitude_kind::pedestal;
                         e.amp.pedestal_db = 3;
                     }),
                     "pedestal_db"});
    cases.push_back({"no amplitude file named", with([](array_entries& e) { e.amp.kind = amplitude_kind::file; }),
                     "amplitude_file"});
    cases.push_back({"scan angle 4444444444444", with([](array_entries& e) {
                         e.phase = phase_kind::scan_angle;
                         e.theta_s_deg = 4444444444444.0f;
                     }),
                     "scan_theta_deg"});
    cases.push_back({"phase shift 99999.99", with([](array_entries& e) {
                         e.phase = phase_kind::phase_shift;
                         e.psi_x_deg = 99999.99f;
                     }),
                     nullptr});
    cases.push_back({"patch of no length", with([](array_entries& e) {
                         e.elem.kind = element_rect_patch;
                         e.elem.length_cm = 0;
                     }),
                     "element_length_cm"});
    cases.push_back({"slot polarized Z", with([](array_entries& e) {
                         e.elem.kind = element_slot;
                         e.elem.polarization = "Z";
                     }),
                     "polarization"});
    cases.push_back({"linear cut 45", with([](array_entries& e) { e.cut_deg = 45; }), "cut_deg"});
    cases.push_back({"planar cut 45", with([](array_entries& e) { e.cut_deg = 45; }, true), nullptr});
    cases.push_back({"increment 0", with([](array_entries& e) { e.increment_deg = 0; }), "increment_deg"});
    cases.push_back(
        {"increment 0.04 (4501 points)", with([](array_entries& e) { e.increment_deg = 0.04f; }), "increment_deg"});
    for (const c& k : cases) {
        const engine_status st = array_entries_check(k.e);
        if (k.refused) {
            EXPECT_EQ(st.kind, outcome::refused) << k.what;
            EXPECT_EQ(st.input, k.refused) << k.what;
            EXPECT_EQ(prepare_array(k.e, {}, {}).status.input, k.refused) << k.what;
        } else {
            EXPECT_TRUE(st.ok()) << k.what << ": " << st.input << " " << st.reason;
        }
    }
}

// Amplitudes from a file: equal values of any size are the uniform array.
TEST(ArrayEntries, FileAmplitudesAreScaledBeforeUse) {
    array_entries e = linear();  // 10 isotropic elements, half a wavelength apart at 1 GHz
    const pattern_cut uniform = compute_pattern_cut(prepare_array(e, {}, {}).setup, 0, 1);
    e.amp.kind = amplitude_kind::file;
    e.amp.file = "A.DAT";
    auto file_of = [](const char* a) {
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += std::string(a) + "\r\n";
        return text;
    };
    for (const char* a : {"1E+19", "3.402823E+38", "1E-25", "1.401298E-45", ".5"}) {
        const prepared_array p = prepare_array(e, file_of(a), {});
        ASSERT_TRUE(p.status.ok()) << a << ": " << p.status.input << " " << p.status.reason;
        // The table and the amplitude file show the values as read.
        EXPECT_EQ(p.amplitude[1], std::strtof(a, nullptr)) << a;
        const pattern_cut c = compute_pattern_cut(p.setup, 0, 1);
        ASSERT_TRUE(c.status.ok()) << a;
        // The uniform array's cut, to single precision (0.005 dB down to -60 dB).
        for (int j = 1; j <= c.points; ++j)
            EXPECT_NEAR(c.level_db[size_t(j)], uniform.level_db[size_t(j)], 0.005)
                << a << " at " << c.angle_deg[size_t(j)];
        // N = 10 half-wave-spaced isotropic elements: directivity 10, 10.00 dB.
        const directivity_result d = compute_directivity(p.setup, c.peak);
        ASSERT_TRUE(d.status.ok()) << a;
        EXPECT_NEAR(d.directivity_db, 10.0, 0.005) << a;
    }
}

TEST(ArrayEntries, ShortDataFilesAreRefusedWithTheirCounts) {
    array_entries e = linear();
    e.nx = 5;
    e.amp.kind = amplitude_kind::file;
    e.amp.file = "A.DAT";
    prepared_array p = prepare_array(e, std::string("1\r\n2\r\n3\r\n"), {});
    EXPECT_EQ(p.status.input, "amplitude_file");
    EXPECT_EQ(p.got, 3);
    EXPECT_EQ(p.needed, 5);
    p = prepare_array(e, std::nullopt, {});  // the file could not be read
    EXPECT_EQ(p.got, 0);
    EXPECT_EQ(p.needed, 5);
    e.amp.kind = amplitude_kind::uniform;
    e.phase = phase_kind::file;
    e.phase_file = "P.DAT";
    p = prepare_array(e, {}, std::string("10,20"));
    EXPECT_EQ(p.status.input, "phase_file");
    EXPECT_EQ(p.got, 2);
}

// The synthesised weights of a planar array are refused under the axis they belong to.
TEST(ArrayEntries, PlanarRefusalsNameTheirAxis) {
    array_entries e = default_array_entries(true);
    e.nx = 2;
    e.ny = 500;  // 1000 elements in all; Chebyshev keeps to 400 an axis
    e.amp.kind = amplitude_kind::chebyshev;
    EXPECT_EQ(prepare_array(e, {}, {}).status.input, "elements_y");
}

std::string text_of(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines)
        t += l + "\r\n";
    return t;
}

TEST(ArraySettings, WrittenFilesReadBackTheSame) {
    // The acceptance script's file, and a planar one with every field away from its default.
    const std::vector<std::pair<bool, std::string>> files = {
        {false, "5,15,1,2,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n"},
        {true, "4,3,12,18,2.5,3,30,4,-20,3,-45,30\r\n7.86,-23.96,4\r\n\"Y\",12,9,0,5,45,2,\"R\",\"AMP.DAT\","
               "\"PH.DAT\"\r\n"},
    };
    for (const auto& [planar, text] : files) {
        const array_settings s = read_array_settings(planar, text);
        EXPECT_EQ(text_of(array_settings_lines(s)), text);
    }
}

TEST(ArraySettings, FieldsOutsideTheDomainKeepTheirDefaults) {
    const std::string tail = "\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n";
    const array_settings d = default_array_settings(false);
    const struct {
        const char* what;
        std::string line1;
        float array_entries::*field;
    } cases[] = {
        {"1E39 elements", "1E39,15,1,1,20,2,-20,1,0,0,1", &array_entries::nx},
        {"a spacing of 0", "10,0,1,1,20,2,-20,1,0,0,1", &array_entries::dx_cm},
        {"a frequency that is text", "10,15,\"a\",1,20,2,-20,1,0,0,1", &array_entries::freq_ghz},
        {"a frequency of 1E39 (beyond single precision)", "10,15,1E39,1,20,2,-20,1,0,0,1", &array_entries::freq_ghz},
        {"a frequency with trailing text", "10,15,2GHz,1,20,2,-20,1,0,0,1", &array_entries::freq_ghz},
        {"a scan angle of 4444444444444", "10,15,1,1,20,2,-20,2,0,4444444444444,1", &array_entries::theta_s_deg},
    };
    for (const auto& c : cases) {
        const array_settings s = read_array_settings(false, c.line1 + tail);
        EXPECT_EQ(s.entries.*(c.field), d.entries.*(c.field)) << c.what;
    }
    // n-bar 1E38 and a sidelobe level of 1000 dB keep theirs too.
    const array_settings t = read_array_settings(false, "10,15,1,3,1000,1E38,-20,1,0,0,1" + tail);
    EXPECT_EQ(t.entries.amp.kind, amplitude_kind::taylor);
    EXPECT_EQ(t.entries.amp.sidelobe_db, d.entries.amp.sidelobe_db);
    EXPECT_EQ(t.entries.amp.nbar, d.entries.amp.nbar);
}

// Read and rewritten, then read and rewritten again: the same bytes, whatever was read.
TEST(ArraySettings, ReadAndWriteAreAFixedPoint) {
    const std::vector<std::pair<bool, std::string>> inputs = {
        // 4444444444444 stored in 7 digits changed the phase worked out of it, so the file
        // changed again on the next run.
        {false, "10,15,1,1,20,2,-20,2,0,4444444444444,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n"},
        // More digits than the file keeps: the phase is worked out of the stored angle.
        {false, "10,15.123456789,1.23456789,1,20,2,-20,2,0,12.3456789,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n"},
        {true, "8,8,1.23456789,15,3.3333333,1,20,2,-20,2,0,0\r\n33.333333,-77.777777,1\r\n\"x\",1,1,1,1,1,1,\"r\","
               "\"a\",\"b\"\r\n"},
        {true, "4,4,15,15,1,1,20,2,-20,3,-99.999999,123.456789\r\n0,0,1\r\n"},
        {false, "garbage,,,\"\r\n\x1a\"X\""},
        {false, "10,15,1,1,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"A,B.DAT\",\"\"\r\n"},
        {false, ""},
    };
    for (const auto& [planar, text] : inputs) {
        const std::string once = text_of(array_settings_lines(read_array_settings(planar, text)));
        const std::string twice = text_of(array_settings_lines(read_array_settings(planar, once)));
        EXPECT_EQ(twice, once) << text;
    }
    // A name with a comma is kept whole.
    EXPECT_EQ(read_array_settings(false, inputs[5].second).entries.amp.file, "A,B.DAT");
}

// An Esc after a refused entry leaves the value in the session; the file gets the
// default in its place, and so reads back as written.
TEST(ArraySettings, SettledReplacesWhatTheFileCouldNotReadBack) {
    array_settings s = default_array_settings(false);
    s.entries.amp.kind = amplitude_kind::taylor;
    s.entries.amp.nbar = 1e38f;
    s.entries.theta_s_deg = 4444444444444.0f;
    s.entries.amp.sidelobe_db = 35;
    const array_settings t = settled(s);
    EXPECT_EQ(t.entries.amp.nbar, 2);
    EXPECT_EQ(t.entries.theta_s_deg, 0);
    EXPECT_EQ(t.entries.amp.sidelobe_db, 35);
    EXPECT_EQ(array_settings_lines(settled(t)), array_settings_lines(t));
}

TEST(ArraySettings, StorableTexts) {
    EXPECT_TRUE(storable_text("A'B.DAT"));
    EXPECT_TRUE(storable_text("A,B C.DAT"));
    EXPECT_TRUE(storable_text(""));
    EXPECT_FALSE(storable_text("A\"B.DAT"));
    EXPECT_FALSE(storable_text("A\rB"));
    EXPECT_FALSE(storable_text("A\x1a"));
}

}  // namespace
