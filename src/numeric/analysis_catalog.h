#pragma once
// One description per analysis: its inputs (name with unit, kind, the default the
// screen starts with, the allowed range for the help), its outputs and tables
// (name with unit, the picture the screen prints with), and the call of its
// engine. Each subsystem lists its analyses in an engine-level catalog file; the
// screens take their defaults from it, the batch mode everything else.
#include <complex>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/status.h"

namespace miran::numeric {

enum class input_kind {
    number,  // a real number
    whole,   // a count: a number with no fraction
    choice,  // one word of a fixed list
    text,    // free text read by the analysis itself (a list such as loads=1:0,-42.4)
    file,    // the name of a data file (coefficients, a pattern); the front end reads it
};

// What a file input reads: a file of one kind, at most max_bytes of it, and only when
// the choice that asks for it is made (amplitude=file); otherwise the file is not opened.
struct file_use {
    std::string format;  // "a coefficient file": what the refusal of a larger one calls it
    size_t max_bytes = 0;
    std::string choice_input;  // empty: read whenever a name is given
    std::string choice;
};

struct input_desc {
    std::string name;  // as typed: freq_ghz
    std::string unit;  // "GHz"; empty for a plain number
    input_kind kind = input_kind::number;
    std::string label;  // what the screen asks for, in short
    double default_number = 0;
    std::string default_text;  // choice and text inputs
    // The screen starts with a value no computation accepts (a frequency of 0):
    // the batch mode asks for it instead of refusing the default.
    bool required = false;
    std::string range;  // the allowed values, for the help: "> 0", "1 to 31"
    // A default the screen works out (the centre mode, the resonance): default_number is
    // then a stand-in the analysis replaces, and the help shows this text.
    std::string default_note;
    std::vector<std::string> choices;
    file_use file;  // file inputs
    // A word a number input also takes in place of a number (modes=auto); it reads as word_number.
    std::string word{};
};

constexpr double word_number = -1;

struct output_desc {
    std::string name;  // zin_re_ohm
    std::string unit;
    std::string label;
    std::string picture;  // the screen's rounding: "####.#"
};

struct table_desc {
    std::string name;  // e_plane_pattern
    std::string label;
    std::vector<output_desc> columns;
    // A pattern's plot range as its screen's plot starts: rings every 10 dB down to it.
    double plot_range_db = 40;
};

// The inputs of one computation, every declared input present (defaults filled in).
struct input_values {
    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> texts;       // choice, text and file names
    std::map<std::string, std::string, std::less<>> file_texts;  // what each named file holds
    // The value of a declared input. A name the analysis does not declare is a fault of
    // its catalog entry, which catalog_faults finds when the catalogs are tested; read
    // anyway it throws std::logic_error.
    float number(std::string_view name) const;
    double number_double(std::string_view name) const;
    int whole(std::string_view name) const;
    const std::string& text(std::string_view name) const;
    // The contents of a file input; empty when no file is named.
    const std::string& file_text(std::string_view name) const;
    // While an entry is checked: each undeclared name read is noted here and reads as 0
    // or empty, so that one pass names them all.
    std::vector<std::string>* undeclared = nullptr;
};

struct result_value {
    std::string name;
    double value = 0;
    bool single = true;  // a single-precision result: printed to the float's own digits
};

struct result_table {
    std::string name;
    std::vector<std::vector<double>> rows;  // one value per column of its table_desc
};

// A file the screen writes beside its results ("zmatrix.dat", "EPAT.DAT"):
// lines without their CR LF ends.
struct output_file {
    std::string name;
    std::vector<std::string> lines;
};

struct analysis_result {
    engine_status status;
    std::vector<result_value> values;  // in the order of the description's outputs
    std::vector<result_table> tables;
    std::vector<output_file> files;
    std::vector<std::string> notes;  // the screen's messages beside its results (a value it adjusted)
    // Where the model stops holding, the screen's caution on short segments among them.
    std::vector<model_warning> warnings{};

    void set(std::string name, float v) { values.push_back({std::move(name), v, true}); }
    void set_double(std::string name, double v) { values.push_back({std::move(name), v, false}); }
    result_table& table(std::string name);
};

struct run_options {
    bool want_files = false;                        // build the files of `files` (costly for a large matrix)
    bool want_tables = true;                        // false: only the outputs are used; costly tables may be left out
    int threads = 0;                                // cores an engine may use itself; 0: all
    std::function<void(double fraction)> progress;  // 0..1, for a long single computation
};

// Where an analysis's input impedance lies, so that the reflection outputs, the
// Touchstone file and the Smith chart find it: the outputs zin_re_ohm and zin_im_ohm,
// or those columns of a table whose rows run along a frequency or an angle.
struct impedance_desc {
    std::string table{};        // empty: the outputs
    std::string axis_column{};  // the table's row variable: freq_ghz, theta_deg
    bool axis_is_frequency = false;
    std::string flag_column{};     // a column that marks rows without an impedance (blind, in_range)
    double flag_no_impedance = 0;  // its value on those rows
    std::string freq_input{};      // the input that is the frequency: freq_ghz, centre_freq_ghz
    // An input that, given above 0 or swept, puts the impedance at that frequency into the outputs
    // zin_re_ohm and zin_im_ohm beside the table (a patch at any freq_ghz): the run's impedance is
    // then those outputs, along this input.
    std::string point_input{};
    // An input the reference follows while z0_ohm is left at 0 (an LPDA's feeder_ohm): S11,
    // VSWR, the Touchstone file and the Smith chart are then against that line.
    std::string z0_follows{};
    // Outputs drawn against the same x under VSWR and return loss (a gain, a front-to-back
    // ratio), each with an input drawn as a dashed line beside it where one is named.
    struct panel {
        std::string output;
        std::string y_label;            // with its unit: "Forward gain (dBi)"
        std::string reference_input{};  // the design's gain_db
        std::string reference_label{};  // its legend: "design gain"
    };
    std::vector<panel> panels{};
};

// The far field of one computation (`--far-field`). Directions are theta from +z (0 to
// pi) and phi from +x towards +y, in the analysis's own frame (its `far_field_desc::frame`).
// The field is r E with e^(-jkr) taken out, in volts, for the drive the analysis solves
// (1 V at a wire's generator, its feeds as typed, 1 A into an LPDA's feeder, ...), as
// peak phasors: E_theta and E_phi on the unit vectors theta-hat and phi-hat.
struct far_field_value {
    std::complex<double> e_theta, e_phi;
};

// What the gain of a far field is referred to.
enum class far_field_power {
    accepted,  // gain: the power the antenna takes at its terminals, its losses in it (its mismatch not)
    radiated,  // directivity: the power radiated (a lossless model, or the analysis's own directivity)
};

struct far_field_pattern {
    engine_status status;
    // The field towards (theta, phi) in radians; any finite angles. Built once a
    // computation, it holds the solution; called from one thread at a time.
    std::function<far_field_value(double theta_rad, double phi_rad)> field;
    // gain = gain_per_v2 (|E_theta|^2 + |E_phi|^2) as a power ratio: 4 pi / (2 eta P), P the
    // power `power` names for the same drive and eta the analysis's own wave impedance, so
    // that the largest gain is the analysis's printed gain or directivity.
    double gain_per_v2 = 0;
    far_field_power power = far_field_power::accepted;
    bool upper_half = false;  // a ground plane at z = 0: space is theta <= pi / 2 only
};

struct far_field_desc {
    std::function<far_field_pattern(const input_values&, const run_options&)> build;
    std::string frame;  // the axes, for the help: "the wire along z; over ground along y at height_cm, z up"
    std::string gain;   // what gain_dbi is, for the help: "gain (losses in, mismatch not)"
    // The output the largest gain over the sphere equals where it is the strongest
    // direction (gain_db, directivity_db); empty: none printed.
    std::string peak_output{};
};

// 10 log10 of the gain of one value, floored at far_field_floor_dbi (an exact null).
constexpr double far_field_floor_dbi = -200;
double far_field_gain_dbi(const far_field_pattern& p, const far_field_value& v);

// A relative field (|E|^2 = 1 in the direction the directivity is printed for) with that
// directivity, over the half-space theta <= 90 degrees (a patch's ground plane, a horn's
// forward space): the pattern a horn or a patch gives.
far_field_pattern relative_half_space_field(std::function<far_field_value(double, double)> field,
                                            double directivity_db);

struct analysis_desc {
    std::string name;   // as typed on the command line: dipole
    std::string title;  // the menu item
    std::string summary;
    std::vector<input_desc> inputs;
    std::vector<output_desc> outputs;
    std::vector<table_desc> tables;
    std::vector<std::string> files;  // names of the files it can write
    std::optional<impedance_desc> impedance;
    // The model's validity envelope: a result beyond a limit is computed and warned.
    std::vector<envelope_limit> envelope;
    std::function<analysis_result(const input_values&, const run_options&)> run;
    // The run's typed conversion (its inputs into the engine's struct, units converted once),
    // which reads every input the run reads; set by set_typed_run, unset where the run reads
    // its own inputs.
    std::function<void(const input_values&)> read_inputs{};
    // The geometry as a NEC-2 deck at the frequencies given (GHz); unset where there is none.
    std::function<engine_status(const input_values&, const std::vector<double>& freqs_ghz, std::string& deck)>
        nec_deck{};
    // The complex far field and its gain; unset where the analysis has no pattern.
    std::optional<far_field_desc> far_field{};

    const input_desc* input(std::string_view input_name) const;
    // Every input at its default.
    input_values defaults() const;
};

// A run as its typed conversion and the computation on the struct it gives.
template <class read_fn, class compute_fn>
void set_typed_run(analysis_desc& a, read_fn read, compute_fn compute) {
    a.read_inputs = [read](const input_values& v) { static_cast<void>(read(v)); };
    a.run = [read, compute](const input_values& v, const run_options& o) { return compute(read(v), o); };
}

// What is wrong with an entry's names: each name it refers to (in its impedance, its file
// inputs, the reads of its typed conversion on the defaults) or the batch mode reads of it
// (z0_ohm with an impedance, freq_ghz with a NEC deck) that it does not declare, as
// "read_inputs reads freq_gz". Empty for a sound entry.
std::vector<std::string> catalog_faults(const analysis_desc& a);

// The default an input starts with on its screen (for the screens' own fields).
float catalog_default(const std::vector<analysis_desc>& catalog, std::string_view analysis,
                      std::string_view input_name);

// The same for a choice: the position of its default among the choices, from 1
// (a menu's item number).
int catalog_default_choice(const std::vector<analysis_desc>& catalog, std::string_view analysis,
                           std::string_view input_name);

// Short builders, so that a catalog reads as one line per input or output.
input_desc number_input(std::string name, std::string unit, std::string label, double default_value, std::string range,
                        bool required = false);
input_desc whole_input(std::string name, std::string label, double default_value, std::string range,
                       bool required = false);
input_desc choice_input(std::string name, std::string label, std::vector<std::string> choices,
                        std::string default_choice);
input_desc text_input(std::string name, std::string unit, std::string label, std::string default_text,
                      std::string range);
// The same input with a worked-out default (the stand-in value and the help's text).
input_desc with_default_note(input_desc in, double stand_in, std::string note);
input_desc file_input(std::string name, std::string label, std::string range, file_use use);
output_desc output(std::string name, std::string unit, std::string label, std::string picture);

// The reflection of the input impedance on a line of real reference impedance: the input
// z0_ohm (default 50 ohm, refused unless positive) and, as outputs or as columns of the
// impedance's table, s11_re, s11_im, s11_db = 20 log10 |S11| (negative for a passive load),
// return_loss_db = -s11_db (positive) and vswr. A row without an impedance (its flag set)
// shows the zero impedance the table gives it: total reflection.
void add_reflection(analysis_desc& a, impedance_desc where);
// The reference impedance of a computation: z0_ohm, or the input it follows while it is 0.
double reference_impedance(const analysis_desc& a, const input_values& v);
// The same columns in a further table of impedances (every dipole of an array), against
// the same z0_ohm; add_reflection comes first.
void add_reflection_columns(analysis_desc& a, const std::string& table);

// A strict reading of a typed number: the whole text is one number (blanks at the
// ends, a leading "+", ".5", "5.", "1E3", "1E+3", "1.5D-1" as the screens read it);
// false for "abc", "1.2.3", "0-20", "1e", "1 5".
bool read_number(std::string_view text, double& value);

// The lines of a pattern data file ("angle,level" in the general number form) from
// a table whose column 0 is the angle.
std::vector<std::string> pattern_lines(const result_table& t, size_t level_column);

// The whole result is finite, or the status says why not (an engine without its
// own check must still never hand a NaN to a file).
void require_finite_results(analysis_result& r);

}  // namespace miran::numeric
