/*
 * Builds the help texts and the type stub of the Python module miran as strings. Small helpers
 * turn one input, output list or table of the analysis catalogue into a help line, a signature
 * parameter or a class field; analysis_doc, result_classes and overload assemble these for a whole
 * analysis, and python_stub walks all_analyses() to write the stub. The other *_doc functions
 * return prose written out here, and what python_stub uses of it passes through docstring(), which
 * escapes and indents it. No function keeps state between calls, so help and signatures come from
 * the same descriptors each time.
 */
#include "python/module_text.h"

#include <algorithm>

#include "batch/registry.h"
#include "batch/writers.h"
#include "python/python_names.h"

namespace miran::python {

using batch::all_analyses;
using batch::number_text;
using numeric::analysis_desc;
using numeric::input_desc;
using numeric::input_kind;
using numeric::output;
using numeric::output_desc;

namespace {

// Pads with spaces on the right up to width, counted in bytes. A longer text is kept whole and
// pushes its column out: the max() stops resize() from cutting it.
std::string padded(std::string s, size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

// An empty unit gives the bare name, without brackets; otherwise "length" with unit "m" becomes
// "length [m]".
std::string with_unit(const std::string& name, const std::string& unit) {
    return name + (unit.empty() ? "" : " [" + unit + "]");
}

// The order of the tests is the rule: required wins over any default, and a written note over the
// stored value, so default_number is shown just when nothing describes it in words. Choices, texts
// and files fall through to the last line, where an empty text reads "default none".
std::string default_text(const input_desc& in) {
    if (in.required) return "required";
    if (!in.default_note.empty()) return "default " + in.default_note;
    if (in.kind == input_kind::number || in.kind == input_kind::whole)
        return "default " + number_text(in.default_number, false);
    return in.default_text.empty() ? "default none" : "default " + in.default_text;
}

// Puts indent before each line that has text; empty lines stay empty, so no trailing blanks arise.
// The result ends in a newline even if the text did not: "a\n\nb" indented by two spaces gives "
// a\n\n  b\n". Empty text gives an empty string.
std::string indented(const std::string& text, const std::string& indent) {
    std::string out;
    size_t start = 0;
    // A final newline leaves start equal to the size and ends the loop, so "a\n" gives one line
    // and not a second, empty one.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        out += (line.empty() ? "" : indent) + line + "\n";
        // The last line had no newline; going on would compute the next start from npos.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The outputs of a list with their complex companions, each after its imaginary part.
void output_lines(const std::vector<output_desc>& list, std::string& out) {
    // The pairs hold indices into this same list (re and im) and the name of the complex value
    // formed from them.
    const auto pairs = complex_pairs(list);
    // A companion is written once, at the later of its two parts, whichever of them that is: with
    // re = 2 and im = 3 it follows output 3. It takes the unit of that later part. output_fields
    // uses the same rule, so help and stub list the outputs in the same order.
    for (size_t i = 0; i < list.size(); ++i) {
        out += "  " + padded(with_unit(list[i].name, list[i].unit), 28) + "  " + list[i].label + "\n";
        for (const auto& p : pairs)
            if (std::max(p.re, p.im) == i)
                out += "  " + padded(with_unit(p.name, list[i].unit), 28) + "  " + list[p.re].name + " + j " +
                       list[p.im].name + " (complex)\n";
    }
}

// True for exactly the two choices yes and no, in either order. A third choice makes it false, and
// choices_type then offers no bool.
bool is_yes_no(const input_desc& in) {
    return in.choices == std::vector<std::string>{"yes", "no"} || in.choices == std::vector<std::string>{"no", "yes"};
}

// A Python string literal.
std::string quoted(const std::string& text) {
    // Backslash and double quote get a backslash before them, so neither can end the literal early
    // or change the character after it: a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The body of a triple-quoted docstring: backslashes doubled, and no quote that could end it.
std::string doc_body(const std::string& text) {
    // A quote is escaped when another quote follows it or when it is the last character, where the
    // closing quotes may come right after. Single quotes inside the text stay readable: say "hi"
    // now is unchanged, while three quotes in a row are each escaped.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || (c == '"' && (i + 1 == text.size() || text[i + 1] == '"'))) out += '\\';
        out += c;
    }
    return out;
}

// Writes a docstring whose first line stands directly after the opening quotes and whose closing
// quotes have a line of their own. The first line is split off because indented() would otherwise
// put the indent between the quotes and the text. One-line text leaves rest empty, which adds no
// line. Escaping comes before indenting and adds no newlines, so the line structure is kept.
std::string docstring(const std::string& text, const std::string& indent) {
    const size_t end = text.find('\n');
    const std::string rest = end == std::string::npos ? "" : text.substr(end + 1);
    return indent + "\"\"\"" + doc_body(text.substr(0, end)) + "\n" + indented(doc_body(rest), indent) + indent +
           "\"\"\"\n";
}

// Gives for example Literal["yes", "no"] | bool. The bool is added for yes/no inputs alone,
// matching run_doc, which lets True and False stand for the two words.
std::string choices_type(const input_desc& in) {
    std::string t = "Literal[";
    for (size_t i = 0; i < in.choices.size(); ++i)
        t += (i ? ", " : "") + quoted(in.choices[i]);
    return t + "]" + (is_yes_no(in) ? " | bool" : "");
}

// Makes a default read as a float in the signature: "5" becomes "5.0", while "0.5" and "1e-3" stay
// as they are.
std::string float_literal(double v) {
    std::string t = number_text(v, false);
    // find_first_of looks for any one of the three characters, not for the sequence. The n keeps
    // ".0" off a text such as nan or inf.
    if (t.find_first_of(".en") == std::string::npos) t += ".0";
    return t;
}

// The parameter of one input in a signature: its type, and its default unless required.
std::string parameter(const input_desc& in, bool sweep) {
    // Type and default are worked out separately and joined at the end. A kind added to input_kind
    // needs its own case here, or both strings stay empty and the stub gets a parameter without a
    // type.
    std::string type, value;
    switch (in.kind) {
        case input_kind::number:
            // Only the two numeric kinds widen for a sweep; choices, texts and files have the same
            // type in run and sweep, as they span no grid axis.
            type = sweep ? "float | ArrayLike" : "float";
            value = float_literal(in.default_number);
            break;
        case input_kind::whole:
            type = sweep ? "int | ArrayLike" : "int";
            // A count may also accept one fixed word in place of a number, which then joins the
            // type as a Literal: int | Literal["word"], or int | ArrayLike | Literal["word"] in a
            // sweep.
            if (!in.word.empty()) type += " | Literal[\"" + in.word + "\"]";
            // Not float_literal: the default of an int parameter must not gain a ".0".
            value = number_text(in.default_number, false);
            break;
        case input_kind::choice:
            type = choices_type(in);
            value = quoted(in.default_text);
            break;
        case input_kind::text:
            type = "str";
            value = quoted(in.default_text);
            break;
        case input_kind::file:
            // An alias that python_stub defines near the top of the stub; the two spellings have
            // to agree.
            type = "_DataFile";
            value = quoted(in.default_text);
            break;
    }
    // A default described by a note is not one fixed value, so the stub shows "...", the usual
    // stub mark for a default left unstated. This overrides whatever the switch chose;
    // default_text shows the note itself in the help.
    if (!in.default_note.empty()) value = "...";
    // A required input gets no "=", so a type checker reports a call that omits it. It may still
    // follow inputs with defaults, because overload() makes the inputs keyword-only.
    return in.name + ": " + type + (in.required ? "" : " = " + value);
}

// One class attribute with its docstring below it, indented for a class body. The closing quotes
// follow the text directly, so this relies on doc_body escaping a quote at the very end.
std::string field(const std::string& name, const std::string& type, const std::string& doc) {
    return "    " + name + ": " + type + "\n    \"\"\"" + doc_body(doc) + "\"\"\"\n";
}

// The fields of the outputs (or a table's columns) with their complex companions.
std::string output_fields(const std::vector<output_desc>& list, const std::string& real, const std::string& complex) {
    // The caller chooses the two Python types: float and complex for a run, plain arrays for a
    // run's tables, masked arrays for a sweep. Names, units and the place of the complex
    // companions are thus the same in all of these.
    std::string out;
    const auto pairs = complex_pairs(list);
    for (size_t i = 0; i < list.size(); ++i) {
        out += field(list[i].name, real, with_unit(list[i].label, list[i].unit));
        for (const auto& p : pairs)
            if (std::max(p.re, p.im) == i)
                out += field(p.name, complex,
                             with_unit(list[p.re].name + " + j " + list[p.im].name + " (complex)", list[i].unit));
    }
    return out;
}

// The fields must arrive already indented, as field() makes them. The docstring gives the class a
// body even when fields is empty, so the class statement stays valid.
std::string typed_dict(const std::string& name, const std::string& doc, const std::string& fields) {
    return "class " + name + "(TypedDict):\n" + docstring(doc, "    ") + fields + "\n";
}

// Writes the TypedDict classes of one analysis: two for each table, one for a run and one for a
// sweep, then the Result and Sweep classes that refer to them. overload() builds the same names
// from "_" and camel_name for its return types, so a change of naming has to be made in both.
std::string result_classes(const analysis_desc& a) {
    // Types for the checker only: private, as nothing of that name exists at run time.
    const std::string base = "_" + camel_name(a.name);
    std::string out;
    // run_fields and sweep_fields grow side by side, because each table adds a field to both.
    std::string run_fields = output_fields(a.outputs, "float", "complex");
    std::string sweep_fields;
    // Swept inputs come back as arrays beside the outputs. Number and whole inputs alone can be
    // swept, and which ones are is known only at the call, hence NotRequired. An input sharing its
    // name with an output is skipped: the output's field below keeps the key, and the class would
    // otherwise declare it twice with different types.
    for (const auto& in : a.inputs) {
        bool output = false;
        for (const auto& o : a.outputs)
            output = output || o.name == in.name;
        if ((in.kind == input_kind::number || in.kind == input_kind::whole) && !output)
            sweep_fields += field(in.name, "NotRequired[NDArray[numpy.float64]]",
                                  "the values of " + in.name + " at every point, when it is swept");
    }
    // A grid point may have no result, so the outputs of a sweep are masked arrays, where the
    // swept inputs above are plain ones.
    sweep_fields += output_fields(a.outputs, "_Masked", "_MaskedComplex");
    // Table names start with the analysis's own base name, so two analyses can both have a table
    // of the same name without their classes clashing.
    for (const auto& t : a.tables) {
        const std::string table = base + camel_name(t.name);
        out +=
            typed_dict(table, t.label, output_fields(t.columns, "NDArray[numpy.float64]", "NDArray[numpy.complex128]"));
        // The sweep version has the same columns with masked types. The extra axis for the rows is
        // told in the docstring, since the array types here do not state a shape.
        out += typed_dict(table + "Sweep", t.label + "; the grid's shape and one axis for the rows",
                          output_fields(t.columns, "_Masked", "_MaskedComplex"));
        run_fields += field(t.name, table, t.label);
        sweep_fields += field(t.name, table + "Sweep", t.label);
    }
    // Added after the tables, so status is the last field of the class, and a sweep has it even
    // when it has no tables. A run has no such field.
    sweep_fields +=
        field("status", "NDArray[numpy.str_]", "what became of each point: \"ok\", or why it has no results");
    out += typed_dict(base + "Result", "miran.run(\"" + a.name + "\", ...)", run_fields);
    out +=
        typed_dict(base + "Sweep", "miran.sweep(\"" + a.name + "\", ...): arrays shaped like the grid", sweep_fields);
    return out;
}

// One typed signature of run or sweep for one analysis. The Literal name lets a type checker
// choose this overload from the first argument and so know the inputs and the result class. The
// "/" makes name positional, which leaves the word free as an input's keyword; the "*" makes the
// rest keyword-only, so the order of the inputs does not bind callers.
std::string overload(const analysis_desc& a, const std::string& function, bool sweep) {
    std::string out = "@overload\ndef " + function + "(\n    name: Literal[" + quoted(a.name) + "],\n    /,\n    *,\n";
    for (const auto& in : a.inputs)
        out += "    " + parameter(in, sweep) + ",\n";
    // sweep picks the return class here and, through parameter(), the input types above; both must
    // come from the same flag, or the stub would promise grid arrays for a single run.
    out += "    jobs: int = 0,\n) -> _" + camel_name(a.name) + (sweep ? "Sweep" : "Result") + ":\n";
    return out + docstring(analysis_doc(a), "    ");
}

// One line per analysis, in the order of all_analyses(). The text ends in a newline, and
// module_doc and run_doc put it last.
std::string analysis_list() {
    std::string out;
    for (const auto* a : all_analyses())
        out += "  " + padded(a->name, 22) + "  " + a->summary + "\n";
    return out;
}

}  // namespace

// The plain-text help of one analysis, which overload() also uses as the docstring of its run and
// sweep signatures. The first line is a complete summary, since docstring() sets it beside the
// opening quotes.
std::string analysis_doc(const analysis_desc& a) {
    std::string out = a.name + ": " + a.summary + " (menu item \"" + a.title + "\")\n\nInputs:\n";
    // Name and unit share a column 28 wide, then come label, default and range, parted by
    // semicolons. A longer name shifts its own line but loses nothing.
    for (const auto& in : a.inputs)
        out += "  " + padded(with_unit(in.name, in.unit), 28) + "  " + in.label + "; " + default_text(in) + "; " +
               in.range + "\n";
    // Without this test an analysis that returns tables alone would show an empty Outputs heading.
    if (!a.outputs.empty()) {
        out += "\nOutputs:\n";
        output_lines(a.outputs, out);
    }
    // Columns are listed like outputs, including complex companions. complex_pairs runs on each
    // table's own columns, so a pair cannot join a column to an output of the analysis.
    for (const auto& t : a.tables) {
        out += "\nTable " + t.name + ": " + t.label + "\n";
        output_lines(t.columns, out);
    }
    return out;
}

// The overview of functions is fixed text, while the list of analyses at the end comes from the
// catalogue and follows it by itself. A function added to the module needs its line written here
// by hand.
std::string module_doc() {
    return "MIRAN's analyses from Python, on the engines of the screens and of `miran run`.\n"
           "\n"
           "  miran.analyses()                     the catalogue: every analysis, its inputs (unit,\n"
           "                                       default, range), outputs and tables\n"
           "  miran.run(name, **inputs)            one computation: a dict of floats (impedances also\n"
           "                                       complex), tables as numpy arrays\n"
           "  miran.sweep(name, **inputs)          inputs given as arrays: the grid of them, on all cores\n"
           "  miran.touchstone(result, path)       the .s1p file of a frequency sweep (its text\n"
           "                                       without a path)\n"
           "  miran.to_network(result)             the sweep as a scikit-rf Network\n"
           "  result.to_dataframe()                a result or a sweep as a pandas DataFrame\n"
           "  miran.optimize(name, vary=, goals=)   the inputs that best meet goals on the outputs\n"
           "  miran.tolerance(name, scatter=)      the outputs' spread under scattered inputs, the yield\n"
           "  miran.help(name)                     one analysis: inputs, outputs, tables\n"
           "\n"
           "A value an analysis refuses raises ValueError (its `input` and `reason` attributes name\n"
           "it), a configuration that has no solution miran.Unsolvable; the screens' cautions come\n"
           "as miran.Caution warnings, a result beyond its model's envelope as miran.ModelWarning\n"
           "(a Caution) and in the result's `warnings` list.\n"
           "\n"
           "Analyses:\n" +
           analysis_list();
}

// The first line repeats the Python signature, as in the texts of the other functions below.
// python_stub writes the def line separately, so a changed parameter or default must be edited in
// both places.
std::string analyses_doc() {
    return "analyses() -> list of dict\n"
           "\n"
           "The catalogue, as `miran run --list --format json` prints it: every analysis with its\n"
           "name, title and summary, its inputs (name, unit, kind, label, range, required, default,\n"
           "choices), its outputs and tables (name, unit, label, the screen's picture) and the files\n"
           "its screen writes.";
}

// The stub does not embed this text: there run appears as one overload per analysis, each with its
// analysis_doc. The signature line still has to agree with what overload() writes, name before "/"
// and jobs=0 by keyword.
std::string run_doc() {
    return "run(name, /, *, jobs=0, **inputs) -> dict\n"
           "\n"
           "One computation of the analysis `name` (as `miran run NAME NAME=VALUE ...`). Inputs\n"
           "left out take their defaults; numbers as float or int, a choice as its word (True\n"
           "and False for yes and no), a list as its text (loads=\"1:0,-42.4\"), a data file by\n"
           "its name or as the numbers themselves. miran.help(name) lists an analysis's inputs\n"
           "(unit, default, range), outputs and tables.\n"
           "\n"
           "Returns a miran.Result, a dict of every output as a float, a real and an imaginary part also as one\n"
           "complex value (zin_ohm beside zin_re_ohm and zin_im_ohm), and every table as a dict\n"
           "of numpy arrays, one a column. Outputs of an option not taken are left out.\n"
           "\n"
           "jobs: cores the engine may use for this computation (0: all).\n"
           "\n"
           "Raises ValueError for a value the analysis refuses; TypeError for a name it has no\n"
           "input of, a required input left out or a value of the wrong type; miran.Unsolvable\n"
           "for a configuration that has no solution.\n"
           "\n"
           "Analyses (miran.help(name) for one):\n" +
           analysis_list();
}

// The def line in python_stub returns None to match: the help is printed, not handed back as a
// string.
std::string help_doc() {
    return "help(name) -> None\n"
           "\n"
           "Prints one analysis: its summary, its inputs with unit, default and range, its outputs\n"
           "(the complex ones too) and its tables, as `miran run NAME --help` does.\n"
           "miran.help(\"dipole\").";
}

// The defaults in the signature line (starts=1, seed=1, max_evals=2000, method "local") stand
// again in python_stub's def of optimize. The two or three numbers allowed for vary are its
// _Bounds alias there, with str for the text form.
std::string optimize_doc() {
    return "optimize(name, /, *, vary, goals, band=None, method=\"local\", starts=1, seed=1, max_evals=2000,\n"
           "         allow_warnings=False, jobs=0, **inputs) -> dict\n"
           "\n"
           "The inputs of the analysis `name` that best meet the goals, as `miran optimize` finds\n"
           "them (the same search: for the same seed the same answer). `inputs` are the fixed\n"
           "inputs, as miran.run takes them.\n"
           "\n"
           "vary: {input: (lo, hi)} or (lo, hi, start), or the text \"LO:HI[:START]\"; number inputs\n"
           "  only (whole numbers stay fixed). goals: a str or a list of them: \"max:OUTPUT\",\n"
           "  \"min:OUTPUT\", \"OUTPUT=VALUE\", \"OUTPUT<=VALUE\", \"OUTPUT>=VALUE\", each with an\n"
           "  optional \"@WEIGHT\"; \"mean:OUTPUT\" for the band's mean; \"TABLE.COLUMN[ROW]\" for a\n"
           "  table's column. band: {input: (start, stop, step)} or \"NAME=A:B:S\": every goal holds\n"
           "  at each of its points (the worst counts). method: \"local\" or \"global\"; starts:\n"
           "  seeded starts side by side; max_evals: per start; jobs: cores (0: all).\n"
           "\n"
           "Returns what `miran optimize --format json` prints, as a dict: analysis, algorithm,\n"
           "starts, best_start, evaluations, inputs (the best, as printed), command (the ready\n"
           "`miran run` line), goals (goal, value, met, shortfall), warnings, merit, met (every\n"
           "goal met) and missed (why not, else None). A missed goal also warns (miran.Caution).\n"
           "\n"
           "Raises ValueError naming a goal, a variable or an input that cannot be read (its\n"
           "`input` is the parameter: goals, vary, band, ... or the analysis's input).";
}

// samples=1000 and seed=1 are repeated in python_stub. A scatter value is a float or a text there,
// matching the two forms described here, and goals may be None, in which case the result holds no
// goals or yield.
std::string tolerance_doc() {
    return "tolerance(name, /, *, scatter, samples=1000, seed=1, goals=None, allow_warnings=False, jobs=0,\n"
           "          **inputs) -> dict\n"
           "\n"
           "Monte Carlo of the design `inputs` with scattered inputs, as `miran tolerance` draws it\n"
           "(the samples depend only on the seed). scatter: {input: D} for within +-D (uniform), or\n"
           "the text \"+-D[%][:normal]\" (a percentage of the value; a standard deviation). goals: as\n"
           "for optimize; the yield is the share of samples meeting every threshold goal.\n"
           "\n"
           "Returns what `miran tolerance --format json` prints, as a dict: analysis, samples,\n"
           "computed, warned, outputs ({output: nominal, mean, sd, p5, p50, p95}) and, with goals,\n"
           "goals and yield. Raises ValueError naming a scatter, goal or input that cannot be read.";
}

// The signature line names skrf.Network, but python_stub declares the return as Any: the stub does
// not import skrf, which is needed just by callers of this function.
std::string to_network_doc() {
    return "to_network(result, z0_ohm=None) -> skrf.Network\n"
           "\n"
           "The one-port scikit-rf Network of a frequency sweep's input impedance: the S11 that\n"
           "miran.touchstone writes, at its frequencies, on the reference z0_ohm (None: the\n"
           "result's own). Needs scikit-rf (Debian: python3-scikit-rf); ImportError without it.";
}

// Documents a method of Result, so python_stub indents it by eight spaces instead of four. As with
// to_network, the stub's return type is Any, because it does not import pandas.
std::string to_dataframe_doc() {
    return "to_dataframe(table=None) -> pandas.DataFrame\n"
           "\n"
           "The result as a table: one row for miran.run (the inputs given, then the outputs), one\n"
           "row a grid point for miran.sweep (the swept inputs, the outputs, status; a point\n"
           "without a result as NaN), in grid order. With `table`, that table's rows (of every grid\n"
           "point, after its swept inputs and a `row` column). Needs pandas (Debian: python3-pandas);\n"
           "ImportError without it.";
}

// Like run_doc, not embedded in the stub, whose sweep overloads carry analysis_doc. The exception
// for a swept input that shares an output's name is the one result_classes applies when it leaves
// out that input's field.
std::string sweep_doc() {
    return "sweep(name, /, *, jobs=0, **inputs) -> dict of arrays\n"
           "\n"
           "As run, with any number input given as a 1-D array of values: the analysis is computed\n"
           "at every point of the grid of those arrays (the first one given varies slowest), on\n"
           "`jobs` cores (0: all), without holding the GIL. The masked values of a masked array are\n"
           "no points: they are not computed, and their rows come back masked (status \"masked: not\n"
           "computed\").\n"
           "\n"
           "Returns a miran.Result, a dict of arrays shaped like the grid: every swept input (unless an output has\n"
           "its name), every output as a numpy.ma.MaskedArray masked where the point has no result,\n"
           "the complex values as run gives them, every table as a dict of arrays shaped like the\n"
           "grid with one more axis for its rows, and `status`: \"ok\", or why the point was refused\n"
           "or could not be solved (as the status column of `miran run --sweep`).\n"
           "\n"
           "An input that is not swept and is refused at the first point raises ValueError, as a\n"
           "value that is no number, or not a whole one for a count, does. miran.help(name) lists an\n"
           "analysis's inputs.";
}

// The default step=(2, 5) is repeated in python_stub, where step may also be a str and the inputs
// are an untyped **inputs: far_field has a single signature, not an overload per analysis.
std::string far_field_doc() {
    return "far_field(name, /, *, step=(2, 5), jobs=0, **inputs) -> dict\n"
           "\n"
           "The complex far field of one computation, as `miran run ... --far-field FILE` writes it:\n"
           "numpy arrays theta_deg, phi_deg (theta 0 to 180 in steps of step[0] degrees, or to 90\n"
           "over a ground plane; phi 0 up to 360 in steps of step[1], fastest), e_theta and e_phi\n"
           "(complex, r E in volts with e^-jkr taken out, for the analysis's drive) and gain_dbi;\n"
           "besides them `gain` (\"gain\" or \"directivity\": what gain_dbi is referred to),\n"
           "`upper_half` (a ground plane) and `frame` (the axes). miran.help(name) states the frame.\n"
           "Raises ValueError for an analysis without a far field or inputs it refuses.";
}

// The return "str | None" depends on path, so python_stub splits it into two overloads, one for
// each case, and repeats this text in both.
std::string touchstone_doc() {
    return "touchstone(result, path=None, z0_ohm=None) -> str | None\n"
           "\n"
           "The Touchstone 1.1 one-port file (.s1p) of the input impedance, as `miran run ... --format\n"
           "s1p` writes it: `result` is what miran.sweep gave over the frequency alone (or miran.run,\n"
           "for a patch's impedance table of its own). S11 is (Z - Z0) / (Z + Z0) on the real reference\n"
           "z0_ohm (None: the result's own z0_ohm, 50 ohm unless given), in increasing frequency; the\n"
           "comments name the analysis and every input, and the points without a result, which are\n"
           "left out. With `path` (str or os.PathLike) the file is written there (through a\n"
           "temporary file renamed into place; OSError when it cannot be) and None returned;\n"
           "without, its text. Raises ValueError for a result that holds no frequency sweep.";
}

// Class docstring, hence no signature line. The attributes named here, analysis, inputs and
// warnings, are declared under class Result in python_stub and must be kept in step with it.
std::string result_doc() {
    return "What miran.run and miran.sweep return: a dict of the results, with `analysis` (its name)\n"
           "and `inputs` (the inputs given, swept ones as arrays) beside, as miran.touchstone reads\n"
           "them, and `warnings`: where the model may not hold, one dict per warning (code, inputs,\n"
           "limit, value, message; a sweep's also its `point`, the flat grid index from 0).";
}

// In the stub Unsolvable derives from RuntimeError, not ValueError, so code that catches
// ValueError for refused inputs does not catch this one.
std::string unsolvable_doc() {
    return "The inputs are valid, but this configuration has no solution (a singular impedance matrix,\n"
           "a line too thick for any width, ...).";
}

// Docstring of the base warning class. ModelWarning derives from it in the stub, so a Python
// warning filter set on Caution also applies to ModelWarning.
std::string caution_doc() {
    return "A caution the screen shows beside its results (segments shorter than the wire's radius,\n"
           "a permittivity held at its least value, ...): the results are computed.";
}

// The five attributes listed are those declared under class ModelWarning in python_stub, and the
// same keys that result_doc gives for an entry of warnings; a change to one concerns all three
// texts.
std::string model_warning_doc() {
    return "A result computed beyond its model's envelope (a wire too thick for the thin-wire kernel,\n"
           "a width outside a closed form's fit): `code`, `inputs`, `limit`, `value` and `message`\n"
           "name it, as the result's `warnings` list does.";
}

// Assembles the stub in order: header and module docstring, imports and aliases, the fixed
// classes, the result classes, the overloads of run and sweep, then the remaining functions. The
// comment lines at the top do not stop the string after them from being the module docstring, as
// Python does not count comments as statements.
std::string python_stub() {
    std::string out = "# The type stub of the Python module miran, written from the analyses' catalogue by\n"
                      "# miran_python_stub when the module is built.\n" +
                      docstring(module_doc(), "");
    // These imports and aliases serve the generated text as well as the fixed text: parameter()
    // uses ArrayLike, Literal and _DataFile, result_classes() NotRequired, NDArray, _Masked and
    // _MaskedComplex, typed_dict() TypedDict. A helper that starts to write another name needs it
    // added here.
    out += "import os\n"
           "from collections.abc import Mapping, Sequence\n"
           "from typing import Any, Literal, NotRequired, TypedDict, overload\n"
           "\n"
           "import numpy\n"
           "import numpy.ma\n"
           "from numpy.typing import ArrayLike, NDArray\n"
           "\n"
           "__version__: str\n"
           "__all__ = [\"analyses\", \"run\", \"sweep\", \"far_field\", \"touchstone\", \"optimize\", \"tolerance\", "
           "\"Result\",\n"
           "           \"Unsolvable\", \"Caution\", \"ModelWarning\", \"to_network\"]\n"
           "\n"
           "_Masked = numpy.ma.MaskedArray[Any, numpy.dtype[numpy.float64]]\n"
           "_MaskedComplex = numpy.ma.MaskedArray[Any, numpy.dtype[numpy.complex128]]\n"
           "# A data file by its name, or the numbers it would hold.\n"
           "_DataFile = str | os.PathLike[str] | ArrayLike\n"
           "\n"
           "class Unsolvable(RuntimeError):\n" +
           docstring(unsolvable_doc(), "    ") +
           "\n"
           "class Caution(UserWarning):\n" +
           docstring(caution_doc(), "    ") +
           "\n"
           "class ModelWarning(Caution):\n" +
           docstring(model_warning_doc(), "    ") +
           "    code: str\n"
           "    inputs: list[str]\n"
           "    limit: float\n"
           "    value: float\n"
           "    message: str\n"
           "\n"
           "class Result(dict[str, Any]):\n" +
           docstring(result_doc(), "    ") +
           "    analysis: str\n"
           "    inputs: dict[str, Any]\n"
           "    warnings: list[dict[str, Any]]\n"
           "    def to_dataframe(self, table: str | None = None) -> Any:\n" +
           docstring(to_dataframe_doc(), "        ") +
           "\n"
           "def analyses() -> list[dict[str, Any]]:\n" +
           docstring(analyses_doc(), "    ") + "\n";
    // The classes are written ahead of the overloads that name them as return types.
    for (const auto* a : all_analyses())
        out += result_classes(*a);
    // All overloads of run come first and those of sweep in a second loop: type checkers want the
    // overloads of one function next to each other, and a single loop would alternate run and
    // sweep.
    for (const auto* a : all_analyses())
        out += overload(*a, "run", false) + "\n";
    for (const auto* a : all_analyses())
        out += overload(*a, "sweep", true) + "\n";
    // With path left out or None the result is the file's text; with a path it is None. Two
    // overloads tell the checker which, so a caller without a path need not test for None. The
    // functions that follow have one signature each, with their catalogue inputs taken as
    // **inputs: Any.
    out += "@overload\n"
           "def touchstone(result: Mapping[str, Any], path: None = None, z0_ohm: float | None = None) -> str:\n" +
           docstring(touchstone_doc(), "    ") +
           "@overload\n"
           "def touchstone(result: Mapping[str, Any], path: str | os.PathLike[str], z0_ohm: float | None = None) -> "
           "None:\n" +
           docstring(touchstone_doc(), "    ") + "\n" +
           "def far_field(name: str, /, *, step: tuple[float, float] | str = (2, 5), jobs: int = 0, **inputs: Any) "
           "-> dict[str, Any]:\n" +
           docstring(far_field_doc(), "    ") + "\n" +
           "_Bounds = tuple[float, float] | tuple[float, float, float] | str\n"
           "def optimize(\n"
           "    name: str,\n"
           "    /,\n"
           "    *,\n"
           "    vary: Mapping[str, _Bounds],\n"
           "    goals: str | Sequence[str],\n"
           "    band: Mapping[str, tuple[float, float, float] | str] | str | None = None,\n"
           "    method: Literal[\"local\", \"global\"] = \"local\",\n"
           "    starts: int = 1,\n"
           "    seed: int = 1,\n"
           "    max_evals: int = 2000,\n"
           "    allow_warnings: bool = False,\n"
           "    jobs: int = 0,\n"
           "    **inputs: Any,\n"
           ") -> dict[str, Any]:\n" +
           docstring(optimize_doc(), "    ") + "\n" +
           "def tolerance(\n"
           "    name: str,\n"
           "    /,\n"
           "    *,\n"
           "    scatter: Mapping[str, float | str],\n"
           "    samples: int = 1000,\n"
           "    seed: int = 1,\n"
           "    goals: str | Sequence[str] | None = None,\n"
           "    allow_warnings: bool = False,\n"
           "    jobs: int = 0,\n"
           "    **inputs: Any,\n"
           ") -> dict[str, Any]:\n" +
           docstring(tolerance_doc(), "    ") + "\n" +
           "def to_network(result: Mapping[str, Any], z0_ohm: float | None = None) -> Any:\n" +
           docstring(to_network_doc(), "    ") + "\n" + "def help(name: str) -> None:\n" +
           docstring(help_doc(), "    ");
    return out;
}

}  // namespace miran::python
