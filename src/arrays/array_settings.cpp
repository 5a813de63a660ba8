/*
 * Maps the lines of an array settings file to entries and back, purely by position: a field's
 * meaning comes from its line and its place in that line. Reading starts from the defaults,
 * replaces a value only when its field passes, and ends by letting the phase and scan angles be
 * worked out of each other. Writing lays the fields down in the same order, so the two field lists
 * have to change together. Settling a set of values is one pass through the writer and then the
 * reader.
 */
#include "arrays/array_settings.h"

#include <cctype>
#include <cfloat>
#include <cmath>

#include "numeric/format.h"

namespace miran::arrays {

using numeric::as_stored;
using numeric::csv_line;
using numeric::free_format_reader;
using numeric::number_read;
using numeric::read_general_number;

namespace {
// The quoted flag decides who may use an item: numbers come only from unquoted items, texts and
// letters only from quoted ones.
struct item {
    std::string text;
    bool quoted = false;
};

// A line without items still takes its place in the result, so later lines keep their index.
std::vector<std::vector<item>> split_lines(std::string text) {
    // A DOS end-of-file mark ends the text.
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::vector<item>> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then passes the size
        // and ends the loop.
        if (end == std::string::npos) end = text.size();
        free_format_reader reader(text.substr(start, end - start));
        std::vector<item> items;
        item it;
        while (reader.next_item(it.text, it.quoted))
            items.push_back(it);
        lines.push_back(std::move(items));
        start = end + 1;
    }
    return lines;
}

// One line's fields; each accessor leaves the value alone unless the field
// reads whole and lies in the range given.
struct fields {
    // Stays null when the file has no such line; at() then finds nothing and the line's fields
    // keep their defaults.
    const std::vector<item>* items = nullptr;

    const item* at(size_t i) const { return items && i < items->size() ? &(*items)[i] : nullptr; }

    // The whole item has to be a number, so trailing characters refuse it. The value is rounded by
    // as_stored before the callers test its range, so the limits apply to what is kept.
    bool read(size_t i, float& v) const {
        const item* it = at(i);
        if (!it || it->quoted) return false;
        const number_read r = read_general_number(it->text);
        if (!r.complete || r.length != it->text.size() || r.out_of_range) return false;
        v = as_stored(r.value);
        return true;
    }
    void number(size_t i, float& value, float lo, float hi) const {
        float v = 0;
        if (read(i, v) && v >= lo && v <= hi) value = v;
    }
    void positive(size_t i, float& value) const {
        float v = 0;
        if (read(i, v) && v > 0) value = v;
    }
    void whole(size_t i, float& value, float lo, float hi) const {
        float v = 0;
        if (read(i, v) && v == std::floor(v) && v >= lo && v <= hi) value = v;
    }
    // Limits are inclusive and a fraction is refused rather than cut: 3 is taken, 3.5 leaves the
    // value alone. The test comes before the conversion, so no number outside the list becomes a
    // kind.
    template <typename kind>
    void choice(size_t i, kind& value, int lo, int hi) const {
        float v = 0;
        if (read(i, v) && v == std::floor(v) && v >= float(lo) && v <= float(hi)) value = kind(int(v));
    }
    void text(size_t i, std::string& value) const {
        const item* it = at(i);
        if (it && it->quoted) value = it->text;
    }
    // Lower case is accepted and stored as upper case. The cast is needed because toupper is
    // undefined for negative char values.
    void letter(size_t i, std::string& value, const std::string& allowed) const {
        std::string t;
        text(i, t);
        for (char& c : t)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (t.size() == 1 && allowed.find(t[0]) != std::string::npos) value = t;
    }
};

float whole_limit(bool planar) { return float(planar ? max_planar_elements : max_linear_elements); }
}  // namespace

const char* array_settings_name(bool planar) { return planar ? "parray.ini" : "larray.ini"; }

array_settings default_array_settings(bool planar) {
    array_settings s;
    s.entries = default_array_entries(planar);
    return s;
}

// In the first line, i has to advance for each field whether or not it was accepted, or the later
// ones would shift. The frequency is field 2 for a linear array and field 4 for a planar one.
array_settings read_array_settings(bool planar, const std::string& text) {
    array_settings s = default_array_settings(planar);
    array_entries& e = s.entries;
    const std::vector<std::vector<item>> lines = split_lines(text);
    fields l1, l2, l3;
    if (lines.size() > 0) l1.items = &lines[0];
    if (lines.size() > 1) l2.items = &lines[1];
    if (lines.size() > 2) l3.items = &lines[2];
    const float a = max_angle_deg;
    size_t i = 0;
    l1.whole(i++, e.nx, 1, whole_limit(planar));
    if (planar) {
        l1.whole(i++, e.ny, 1, whole_limit(planar));
        // Each axis alone may reach 1024, so the product is tested too: 64 by 16 is 1024 and
        // stays, 64 by 17 is 1088 and resets both. Resetting only one could leave the product too
        // large.
        if (e.nx * e.ny > float(max_planar_elements)) {
            const array_entries d = default_array_entries(true);
            e.nx = d.nx;
            e.ny = d.ny;
        }
        l1.positive(i++, e.dx_cm);
        l1.positive(i++, e.dy_cm);
    } else {
        l1.positive(i++, e.dx_cm);
    }
    l1.positive(i++, e.freq_ghz);
    l1.choice(i++, e.amp.kind, 1, 5);
    // number() takes its lower limit as valid, so 0 would pass; the local value lets 0 be refused
    // and the default stay.
    float sidelobe = 0;
    l1.number(i++, sidelobe, 0, max_sidelobe_db);
    if (sidelobe > 0) e.amp.sidelobe_db = sidelobe;
    l1.whole(i++, e.amp.nbar, 1, float(max_nbar));
    l1.number(i++, e.amp.pedestal_db, -FLT_MAX, 0);
    l1.choice(i++, e.phase, 1, 4);
    l1.number(i++, e.psi_x_deg, -a, a);
    const fields* el = &l2;
    if (planar) {
        l1.number(i++, e.psi_y_deg, -a, a);
        l2.number(0, e.theta_s_deg, -a, a);
        l2.number(1, e.phi_s_deg, -a, a);
        l2.choice(2, e.elem.kind, 1, 5);
        el = &l3;
    } else {
        l1.number(i++, e.theta_s_deg, -a, a);
        l1.choice(i++, e.elem.kind, 1, 5);
    }
    el->letter(0, e.elem.polarization, e.elem.kind == element_dipole ? "XYZ" : "XY");
    el->number(1, e.elem.length_cm, -FLT_MAX, FLT_MAX);
    el->number(2, e.elem.width_cm, -FLT_MAX, FLT_MAX);
    el->number(3, e.elem.height_cm, -FLT_MAX, FLT_MAX);
    el->number(4, e.elem.radius_cm, -FLT_MAX, FLT_MAX);
    // The cut and the increment go through local copies, so a number that reads well but fails its
    // check never reaches the entries.
    float cut = e.cut_deg;
    el->number(5, cut, -a, a);
    if (cut_check(planar, cut).ok()) e.cut_deg = cut;
    float inc = e.increment_deg;
    el->number(6, inc, -FLT_MAX, FLT_MAX);
    if (cut_increment_check(inc).ok()) e.increment_deg = inc;
    el->letter(7, s.plot_type, "PR");
    el->text(8, e.amp.file);
    el->text(9, e.phase_file);
    // The panel shows the phase and scan worked out of each other, and so the file keeps them.
    update_scan_and_phase(e);
    return s;
}

// A planar array gives lines of 12, 3 and 10 fields, a linear one lines of 11 and 10. The
// amplitude and phase kinds go out as whole numbers, the form choice() reads.
std::vector<std::string> array_settings_lines(const array_settings& s) {
    const array_entries& e = s.entries;
    const element_entries& el = e.elem;
    const int amp = int(e.amp.kind);
    const int phase = int(e.phase);
    std::vector<std::string> lines;
    if (e.planar) {
        lines.push_back(csv_line({e.nx, e.ny, e.dx_cm, e.dy_cm, e.freq_ghz, amp, e.amp.sidelobe_db, e.amp.nbar,
                                  e.amp.pedestal_db, phase, e.psi_x_deg, e.psi_y_deg}));
        lines.push_back(csv_line({e.theta_s_deg, e.phi_s_deg, el.kind}));
    } else {
        lines.push_back(csv_line({e.nx, e.dx_cm, e.freq_ghz, amp, e.amp.sidelobe_db, e.amp.nbar, e.amp.pedestal_db,
                                  phase, e.psi_x_deg, e.theta_s_deg, el.kind}));
    }
    lines.push_back(csv_line({el.polarization, el.length_cm, el.width_cm, el.height_cm, el.radius_cm, e.cut_deg,
                              e.increment_deg, s.plot_type, e.amp.file, e.phase_file}));
    return lines;
}

// A frequency of 0, for example, is written as 0, refused by positive() on reading, and comes back
// as the default.
array_settings settled(const array_settings& s) {
    std::string text;
    for (const std::string& line : array_settings_lines(s))
        text += line + "\r\n";
    return read_array_settings(s.entries.planar, text);
}

// Has to list every number of the entries: one left out would keep digits that the file drops.
void keep_as_stored(array_entries& e) {
    for (float* v : {&e.nx, &e.ny, &e.dx_cm, &e.dy_cm, &e.freq_ghz, &e.amp.sidelobe_db, &e.amp.nbar, &e.amp.pedestal_db,
                     &e.psi_x_deg, &e.psi_y_deg, &e.theta_s_deg, &e.phi_s_deg, &e.elem.length_cm, &e.elem.width_cm,
                     &e.elem.height_cm, &e.elem.radius_cm, &e.cut_deg, &e.increment_deg})
        *v = as_stored(*v);
}

// split_lines cuts at the end-of-file mark and at line ends before quotes are looked at, so
// quoting does not protect these characters.
bool storable_text(const std::string& text) { return text.find_first_of("\"\r\n\x1a") == std::string::npos; }

}  // namespace miran::arrays
