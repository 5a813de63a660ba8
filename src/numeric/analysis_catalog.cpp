/*
 * Turns catalog descriptions into checked, runnable analyses. The builder functions fill an
 * analysis_desc; its defaults become an input_values, which the run reads by name through one
 * lookup that rejects undeclared names. catalog_faults replays those reads on the defaults with a
 * recording list, so that wrong names are collected instead of thrown. The reflection functions
 * extend a description and wrap its run at the same time, so the run and the impedance table have
 * to be in place before they are called. The rest converts far fields to gain, parses typed
 * numbers, and turns non-finite results into a failed status.
 */
#include "numeric/analysis_catalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <stdexcept>

#include "numeric/format.h"
#include "numeric/reflection.h"

namespace miran::numeric {

namespace {

const std::string z0_input = "z0_ohm";

// Returns a reference into the map, so it lasts as long as that entry does. A missing name throws
// when there is no recording list; otherwise it is noted and a zero or empty value is handed back.
template <class map>
const auto& declared(const map& m, std::string_view name, std::vector<std::string>* undeclared) {
    // Static because the function returns a reference: a local value would dangle. Each map type
    // gets its own, 0.0 for numbers and an empty string for texts.
    static const typename map::mapped_type none{};
    const auto it = m.find(name);
    if (it != m.end()) return it->second;
    if (!undeclared) throw std::logic_error("undeclared input " + std::string(name));
    undeclared->emplace_back(name);
    return none;
}

}  // namespace

float input_values::number(std::string_view name) const {
    return static_cast<float>(declared(numbers, name, undeclared));
}
double input_values::number_double(std::string_view name) const { return declared(numbers, name, undeclared); }
// The cast drops any fraction towards zero, so 2.9 reads as 2; the stored number has to fit an
// int.
int input_values::whole(std::string_view name) const { return static_cast<int>(declared(numbers, name, undeclared)); }
const std::string& input_values::text(std::string_view name) const { return declared(texts, name, undeclared); }

const std::string& input_values::file_text(std::string_view name) const {
    static const std::string none;
    // Called for its check alone, with the result dropped: an undeclared name throws or is
    // recorded here, while a declared file input with no contents loaded falls through to the
    // empty string.
    declared(texts, name, undeclared);
    const auto it = file_texts.find(name);
    return it == file_texts.end() ? none : it->second;
}

// Finds the table or creates it empty. The reference points into a vector, so creating another
// table may invalidate it; finish filling one table before asking for the next new one.
result_table& analysis_result::table(std::string name) {
    for (auto& t : tables)
        if (t.name == name) return t;
    tables.push_back({std::move(name), {}});
    return tables.back();
}

// The pointer refers to an element of inputs and goes stale if an input is added afterwards.
const input_desc* analysis_desc::input(std::string_view input_name) const {
    for (const auto& in : inputs)
        if (in.name == input_name) return &in;
    return nullptr;
}

// File inputs get their default name but no contents, and required inputs get their placeholder
// number like the others. The recording list stays null, so an undeclared read of these values
// throws.
input_values analysis_desc::defaults() const {
    input_values v;
    for (const auto& in : inputs) {
        if (in.kind == input_kind::number || in.kind == input_kind::whole)
            v.numbers[in.name] = in.default_number;
        else
            v.texts[in.name] = in.default_text;
    }
    return v;
}

// Gathers the faults instead of stopping at the first, so one call reports them together.
std::vector<std::string> catalog_faults(const analysis_desc& a) {
    std::vector<std::string> faults;
    const auto input_named = [&](const std::string& name, const std::string& where) {
        if (!a.input(name)) faults.push_back(where + " names " + name);
    };
    for (const auto& in : a.inputs)
        if (in.kind == input_kind::file && !in.file.choice_input.empty()) {
            // A missing choice input and a choice word absent from its list are reported alike,
            // for example "taper is read with amplitude=file".
            const input_desc* choice = a.input(in.file.choice_input);
            if (!choice ||
                std::find(choice->choices.begin(), choice->choices.end(), in.file.choice) == choice->choices.end())
                faults.push_back(in.name + " is read with " + in.file.choice_input + "=" + in.file.choice);
        }
    // The batch mode reads these by name: the reference of S11, the frequency of a deck.
    if (a.impedance) input_named(z0_input, "impedance");
    if (a.nec_deck) input_named("freq_ghz", "nec_deck");
    if (a.impedance) {
        const impedance_desc& z = *a.impedance;
        if (!z.freq_input.empty()) input_named(z.freq_input, "impedance freq_input");
        if (!z.z0_follows.empty()) input_named(z.z0_follows, "impedance z0_follows");
        for (const auto& p : z.panels)
            if (!p.reference_input.empty()) input_named(p.reference_input, "panel " + p.output);
    }
    if (a.read_inputs) {
        // The conversion runs on default values, so a read inside a branch that the defaults do
        // not take goes unnoticed. A name read twice is listed twice.
        input_values v = a.defaults();
        std::vector<std::string> undeclared;
        v.undeclared = &undeclared;
        a.read_inputs(v);
        for (const auto& name : undeclared)
            faults.push_back("read_inputs reads " + name);
    }
    return faults;
}

float catalog_default(const std::vector<analysis_desc>& catalog, std::string_view analysis,
                      std::string_view input_name) {
    for (const auto& a : catalog)
        if (a.name == analysis)
            if (const input_desc* in = a.input(input_name)) return static_cast<float>(in->default_number);
    throw std::out_of_range("no catalog default for " + std::string(analysis) + " " + std::string(input_name));
}

// With choices "uniform, file" and the default "file", the match is at index 1 and the result is
// 2. A default that is not among the choices ends in the throw, like an unknown name.
int catalog_default_choice(const std::vector<analysis_desc>& catalog, std::string_view analysis,
                           std::string_view input_name) {
    for (const auto& a : catalog)
        if (a.name == analysis)
            if (const input_desc* in = a.input(input_name))
                for (size_t i = 0; i < in->choices.size(); ++i)
                    if (in->choices[i] == in->default_text) return static_cast<int>(i) + 1;
    throw std::out_of_range("no catalog choice for " + std::string(analysis) + " " + std::string(input_name));
}

input_desc number_input(std::string name, std::string unit, std::string label, double default_value, std::string range,
                        bool required) {
    input_desc d;
    d.name = std::move(name);
    d.unit = std::move(unit);
    d.label = std::move(label);
    d.default_number = default_value;
    d.range = std::move(range);
    d.required = required;
    return d;
}

input_desc whole_input(std::string name, std::string label, double default_value, std::string range, bool required) {
    input_desc d = number_input(std::move(name), "", std::move(label), default_value, std::move(range), required);
    d.kind = input_kind::whole;
    return d;
}

input_desc choice_input(std::string name, std::string label, std::vector<std::string> choices,
                        std::string default_choice) {
    input_desc d;
    d.name = std::move(name);
    d.kind = input_kind::choice;
    d.label = std::move(label);
    d.default_text = std::move(default_choice);
    d.choices = std::move(choices);
    // Builds the help text from the choices, "a, b, c". It reads d.choices because the parameter
    // has already been moved from.
    for (size_t i = 0; i < d.choices.size(); ++i)
        d.range += (i ? ", " : "") + d.choices[i];
    return d;
}

input_desc text_input(std::string name, std::string unit, std::string label, std::string default_text,
                      std::string range) {
    input_desc d;
    d.name = std::move(name);
    d.unit = std::move(unit);
    d.kind = input_kind::text;
    d.label = std::move(label);
    d.default_text = std::move(default_text);
    d.range = std::move(range);
    return d;
}

input_desc with_default_note(input_desc in, double stand_in, std::string note) {
    in.default_number = stand_in;
    in.default_note = std::move(note);
    return in;
}

input_desc file_input(std::string name, std::string label, std::string range, file_use use) {
    input_desc d = text_input(std::move(name), "", std::move(label), "", std::move(range));
    d.kind = input_kind::file;
    d.file = std::move(use);
    return d;
}

output_desc output(std::string name, std::string unit, std::string label, std::string picture) {
    return {std::move(name), std::move(unit), std::move(label), std::move(picture)};
}

// Stops at the first value or table cell that is infinite or NaN and names it in the status. The
// numbers stay in the result, so callers have to look at the status first.
void require_finite_results(analysis_result& r) {
    // A result that already failed keeps its own, more specific reason.
    if (!r.status.ok()) return;
    for (const auto& v : r.values)
        if (!std::isfinite(v.value)) {
            r.status = unsolvable(v.name + " is not finite for these inputs");
            return;
        }
    for (const auto& t : r.tables)
        for (const auto& row : t.rows)
            for (double x : row)
                if (!std::isfinite(x)) {
                    r.status = unsolvable(t.name + " holds a value that is not finite for these inputs");
                    return;
                }
}

double far_field_gain_dbi(const far_field_pattern& p, const far_field_value& v) {
    // std::norm is the squared magnitude, hence 10 log10 below and not 20. With gain_per_v2 = 0.5,
    // |E_theta|^2 = 2 and no E_phi, g is 1 and the gain 0 dBi.
    const double g = p.gain_per_v2 * (std::norm(v.e_theta) + std::norm(v.e_phi));
    // Written as !(g > 0) so that NaN takes the floor too, along with zero; the logarithm then
    // sees positive finite values only.
    if (!(g > 0) || !std::isfinite(g)) return far_field_floor_dbi;
    return std::max(far_field_floor_dbi, 10 * std::log10(g));
}

far_field_pattern relative_half_space_field(std::function<far_field_value(double, double)> field,
                                            double directivity_db) {
    far_field_pattern p;
    p.field = std::move(field);
    // Inverse of the decibel step in far_field_gain_dbi: 10 dB gives a factor of 10, and a field
    // with |E|^2 = 1 comes back as 10 dBi.
    p.gain_per_v2 = std::pow(10.0, directivity_db / 10);
    p.power = far_field_power::radiated;
    p.upper_half = true;
    return p;
}

// Use value only when this returns true: for "1.2.3" it has already been set to 1.2 when the
// leftover text causes the refusal.
bool read_number(std::string_view text, double& value) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // std::from_chars accepts no leading plus, so one is removed here; a second one is refused on
    // the next line.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    // Digits, point, sign and exponent only: no inf, nan or hexadecimal. The
    // exponent may be introduced by D as well as E, as the screens read it.
    std::string clean(text);
    for (size_t i = 0; i < clean.size(); ++i) {
        char& c = clean[i];
        // Rewrites the character in place, so the next pass sees an "e" before the sign: "1D+3"
        // becomes "1e+3" and its plus is allowed.
        if (c == 'd' || c == 'D') c = 'e';
        const bool after_exponent = i > 0 && (clean[i - 1] == 'e' || clean[i - 1] == 'E');
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || (c == '+' && after_exponent)))
            return false;
    }
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // The end test rejects text that only starts with a number: "1e" parses as 1 and stops at the
    // "e". A number too large for a double fails through ec.
    return ec == std::errc() && end == clean.data() + clean.size() && std::isfinite(value);
}

// Each row needs a column 0 and a column level_column; neither index is checked. Both numbers are
// narrowed to float before formatting.
std::vector<std::string> pattern_lines(const result_table& t, size_t level_column) {
    std::vector<std::string> lines;
    for (const auto& row : t.rows)
        lines.push_back(csv_line({static_cast<float>(row[0]), static_cast<float>(row[level_column])}));
    return lines;
}

namespace {

// reflection_of returns its values in this order and they are paired by position, so a change here
// needs the same change there.
std::vector<output_desc> reflection_outputs() {
    return {output("s11_re", "", "S11, real part", "##.####"), output("s11_im", "", "S11, imaginary part", "##.####"),
            output("s11_db", "dB", "S11 in dB, 20 log10 |S11|", "####.##"),
            output("return_loss_db", "dB", "return loss, -s11_db", "###.##"), output("vswr", "", "VSWR", "####.##")};
}

// In the order of reflection_outputs.
std::vector<double> reflection_of(std::complex<double> z_ohm, double z0_ohm) {
    const std::complex<double> s = reflection_coefficient(z_ohm, z0_ohm);
    const double rl = return_loss_db(s);
    // A 100 ohm load on 50 ohm has S11 = 1/3: s11_db is about -9.54, the return loss 9.54 and the
    // VSWR 2.
    return {s.real(), s.imag(), -rl, rl, vswr(s)};
}

table_desc& table_named(analysis_desc& a, const std::string& name) {
    for (auto& t : a.tables)
        if (t.name == name) return t;
    throw std::out_of_range(a.name + " has no table " + name);
}

// The position is looked up while the catalog is built, so a misspelt column throws then and not
// during a run.
size_t column_of(const table_desc& t, const std::string& name) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name) return i;
    throw std::out_of_range(t.name + " has no column " + name);
}

// NaN fails the first comparison and infinity the second.
bool positive_impedance(double z0) { return z0 > 0 && std::isfinite(z0); }

// The reference is checked before the engine runs (a followed input is the engine's own to
// refuse); the reflection joins a computed result.
void append_to_run(analysis_desc& a, std::string follows, std::function<void(analysis_result&, double z0_ohm)> add) {
    // Takes over the present run and calls it from the new one, so a.run must be set beforehand.
    // Repeated calls nest, and the additions are applied in the order they were made.
    auto inner = std::move(a.run);
    a.run = [inner = std::move(inner), follows = std::move(follows), add = std::move(add)](const input_values& in,
                                                                                           const run_options& opt) {
        // Exactly 0 is the signal to follow the other input; without one, 0 is refused below like
        // any other value that is not positive.
        const bool following = !follows.empty() && in.number_double(z0_input) == 0;
        const double z0 = following ? in.number_double(follows) : in.number_double(z0_input);
        if (!following && !positive_impedance(z0)) {
            analysis_result refused;
            refused.status = refuse(z0_input, "must be a positive impedance");
            return refused;
        }
        analysis_result r = inner(in, opt);
        // An engine that computes an impedance refuses a followed input that is no line.
        if (r.status.ok() && positive_impedance(z0)) add(r, z0);
        return r;
    };
}

}  // namespace

// Expects the run, and any table named in where, to exist already, since it wraps the one and
// looks up columns in the other.
void add_reflection(analysis_desc& a, impedance_desc where) {
    a.impedance = where;  // add_reflection_columns reads the reference it follows
    if (where.z0_follows.empty())
        a.inputs.push_back(number_input(z0_input, "ohm", "reference impedance of S11 and VSWR", 50, "> 0"));
    else
        a.inputs.push_back(with_default_note(number_input(z0_input, "ohm", "reference impedance of S11 and VSWR", 0,
                                                          "> 0, or 0 for " + where.z0_follows),
                                             0, where.z0_follows));
    // An impedance held in the outputs gets reflection outputs, one held in a table gets columns,
    // and a table with a point input gets both, as its run may fill either.
    if (where.table.empty() || !where.point_input.empty()) {
        for (auto& o : reflection_outputs())
            a.outputs.push_back(std::move(o));
        append_to_run(a, where.z0_follows, [](analysis_result& r, double z0) {
            double re = 0, im = 0;
            bool found = false;
            for (const auto& v : r.values) {
                // The comma keeps both assignments under the one condition. The real part alone
                // marks an impedance as found; a missing imaginary part counts as 0.
                if (v.name == "zin_re_ohm") re = v.value, found = true;
                if (v.name == "zin_im_ohm") im = v.value;
            }
            if (!found) return;  // a result without an impedance (an LPDA designed, not analysed)
            const auto outs = reflection_outputs();
            const auto values = reflection_of({re, im}, z0);
            for (size_t i = 0; i < outs.size(); ++i)
                r.set_double(outs[i].name, values[i]);
        });
    }
    if (!where.table.empty()) add_reflection_columns(a, where.table);
    // Moving has to wait until here, because the lines above still read where.
    a.impedance = std::move(where);
}

void add_reflection_columns(analysis_desc& a, const std::string& table) {
    table_desc& t = table_named(a, table);
    // The indices stay valid after the new columns are added, because those go at the end.
    const size_t re = column_of(t, "zin_re_ohm"), im = column_of(t, "zin_im_ohm");
    for (auto& o : reflection_outputs())
        t.columns.push_back(std::move(o));
    // Without an impedance description there is nothing to follow, and z0_ohm itself must then be
    // positive.
    append_to_run(a, a.impedance ? a.impedance->z0_follows : std::string(),
                  [table, re, im](analysis_result& r, double z0) {
                      for (auto& rt : r.tables) {
                          if (rt.name != table) continue;
                          for (auto& row : rt.rows) {
                              const auto values = reflection_of({row.at(re), row.at(im)}, z0);
                              // The values line up with their columns only if the engine filled
                              // the row to the table's original width; at() above throws on a row
                              // too short to hold the impedance.
                              row.insert(row.end(), values.begin(), values.end());
                          }
                      }
                  });
}

// Chooses the reference by the same rule as the wrapped run, so the two must change together:
// z0_ohm = 0 following an input of 100 gives 100. The value is not checked for being positive.
double reference_impedance(const analysis_desc& a, const input_values& v) {
    const double z0 = v.number_double(z0_input);
    if (z0 == 0 && a.impedance && !a.impedance->z0_follows.empty()) return v.number_double(a.impedance->z0_follows);
    return z0;
}

}  // namespace miran::numeric
