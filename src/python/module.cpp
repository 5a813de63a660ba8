// The Python module miran: the batch mode's catalogue, single computations and sweeps,
// numpy arrays in and out. Every analysis is the catalogue's; this file only converts
// Python values to the batch mode's inputs and results back.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/band.h"
#include "batch/design_main.h"
#include "batch/far_field.h"
#include "batch/optimize.h"
#include "batch/output_file.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch/suggest.h"
#include "batch/writers.h"
#include "numeric/reflection.h"
#include "numeric/thread_pool.h"
#include "python/module_text.h"
#include "python/python_names.h"

namespace py = pybind11;

namespace miran::python {

using batch::all_analyses;
using batch::band_sample;
using batch::catalog_json;
using batch::check_touchstone;
using batch::compute_point;
using batch::did_you_mean;
using batch::find_analysis;
using batch::grid_size;
using batch::impedance_of;
using batch::max_grid_points;
using batch::number_text;
using batch::point_handlers;
using batch::point_range;
using batch::point_values;
using batch::read_input_files;
using batch::read_input_value;
using batch::read_sweep;
using batch::request;
using batch::run_points;
using batch::status_text;
using batch::sweep_axis;
using batch::touchstone_text;
using batch::write_file_atomically;
using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::computed;
using numeric::engine_status;
using numeric::hardware_threads;
using numeric::impedance_desc;
using numeric::input_desc;
using numeric::input_kind;
using numeric::input_values;
using numeric::model_warning;
using numeric::outcome;
using numeric::output;
using numeric::reflection_coefficient;
using numeric::refuse;
using numeric::result_table;
using numeric::result_value;
using numeric::run_options;
using numeric::table_desc;
using numeric::unsolvable;
using numeric::warning_text;
using numeric::word_number;

namespace {

// Faults found in C++, raised as Python exceptions by the translator in the module's
// definition (which runs with the GIL held).
struct refused_error : std::runtime_error {  // ValueError
    // Kept whole beside the message, so that the translator can set input and reason as separate
    // attributes of the ValueError.
    engine_status status;
    explicit refused_error(const engine_status& s) : std::runtime_error(s.input + ": " + s.reason), status(s) {}
};
struct misfit_error : std::runtime_error {  // TypeError: the call does not fit the analysis
    std::string input;
    std::string reason;
    misfit_error(const std::string& in, const std::string& why)
        : std::runtime_error(in + ": " + why), input(in), reason(why) {}
};
// Carries a message only; its Python exception gets no input or reason attribute.
struct unsolvable_error : std::runtime_error {  // miran.Unsolvable
    using std::runtime_error::runtime_error;
};

// Created once with the module and kept for the interpreter's life.
PyObject* unsolvable_type = nullptr;
PyObject* caution_type = nullptr;
PyObject* model_warning_type = nullptr;
// These are raw pointers because a static py::object would drop its reference at process exit,
// when the interpreter may already be gone.
PyObject* result_type = nullptr;  // miran.Result: a dict that knows its analysis and inputs

// For a value of the right type that cannot be used: ends as a ValueError. misfit is its
// counterpart for a wrong type, an unknown or missing input, and ends as a TypeError. Neither
// returns, so callers need no return after them.
[[noreturn]] void refuse_input(const std::string& input, const std::string& reason) {
    throw refused_error(refuse(input, reason));
}
[[noreturn]] void misfit(const std::string& input, const std::string& reason) { throw misfit_error(input, reason); }

std::string type_name(py::handle v) { return py::str(py::type::handle_of(v).attr("__name__")); }

const analysis_desc& analysis_named(const std::string& name) {
    if (const analysis_desc* a = find_analysis(name)) return *a;
    std::vector<std::string> names;
    for (const auto* a : all_analyses())
        names.push_back(a->name);
    const std::string hint = did_you_mean(name, names);
    refuse_input("name", "\"" + name + "\" is no analysis" + (hint.empty() ? " (miran.analyses() names them)" : hint));
}

// The shortest text that reads back as the same double, in the form read_number takes.
std::string exact_text(double v) {
    std::string t = number_text(v, false);
    // Turns an exponent such as 1e+20 into 1e20; the value stays the same.
    t.erase(std::remove(t.begin(), t.end(), '+'), t.end());
    return t;
}

// A result as the JSON form writes it: single-precision results to the float's own digits.
// (number_text's digits read back, with no text of their own: a sweep does this for every cell).
double as_written(double v, bool single) {
    if (!single) return v;
    char buf[32];
    const char* end = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v)).ptr;
    double x = 0;
    std::from_chars(buf, end, x);
    return x;
}

// The pointer leads into r and holds only as long as r does. Null means that this result has no
// such value, which callers treat as absent and not as an error.
const result_value* find_value(const analysis_result& r, const std::string& name) {
    for (const auto& v : r.values)
        if (v.name == name) return &v;
    return nullptr;
}

const result_table* find_table(const analysis_result& r, const std::string& name) {
    for (const auto& t : r.tables)
        if (t.name == name) return &t;
    return nullptr;
}

// After the first import Python finds the module in its own table, so calling this repeatedly
// costs little.
py::module_ numpy() { return py::module_::import("numpy"); }

// int, float and numpy's integers and reals, and arrays of them with no axis: nothing
// else that merely converts to a float (a string, bytes, a Decimal, any object with
// __float__); not bool (a flag given for a quantity is a slip), not complex.
bool is_number(py::handle v) {
    if (PyBool_Check(v.ptr())) return false;
    if (py::isinstance<py::array>(v)) {
        const auto a = py::reinterpret_borrow<py::array>(v);
        const char kind = a.dtype().kind();
        return a.ndim() == 0 && (kind == 'i' || kind == 'u' || kind == 'f');
    }
    if (PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr())) return true;
    const py::module_ np = numpy();
    return py::isinstance(v, np.attr("integer")) || py::isinstance(v, np.attr("floating"));
}

bool is_masked(py::handle v) { return py::module_::import("numpy.ma").attr("is_masked")(v).cast<bool>(); }

double number_of(const input_desc& in, py::handle v) {
    if (!is_number(v)) misfit(in.name, "expects a number, not " + type_name(v));
    if (is_masked(v)) refuse_input(in.name, "is masked: it has no value to compute with");
    const double x = PyFloat_AsDouble(v.ptr());
    if (x == -1.0 && PyErr_Occurred()) {
        const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError) != 0;
        PyErr_Clear();
        // An int too large for a double.
        if (overflow) refuse_input(in.name, std::string(py::str(v)) + " is beyond single precision");
        misfit(in.name, "expects a number, not " + type_name(v));
    }
    return x;
}

// Through the batch mode's own reading, so a value is refused here as on the command line.
void set_number(const input_desc& in, double x, input_values& values) {
    if (!std::isfinite(x)) refuse_input(in.name, "must be a finite number, not " + exact_text(x));
    if (auto s = read_input_value(in, exact_text(x), values); !s.ok()) throw refused_error(s);
}

bool is_yes_no(const input_desc& in) {
    // Exactly the two words: a choice with a third one accepts no Python bool, since True and
    // False could not name all of its values.
    return std::find(in.choices.begin(), in.choices.end(), "yes") != in.choices.end() &&
           std::find(in.choices.begin(), in.choices.end(), "no") != in.choices.end() && in.choices.size() == 2;
}

bool is_text(py::handle v) { return py::isinstance<py::str>(v); }

// Several values (a list, a tuple, a range, an array of at least one axis), not a string
// nor bytes, whose items would read as character codes.
bool is_many(py::handle v) {
    if (is_text(v) || PyBytes_Check(v.ptr()) || PyByteArray_Check(v.ptr()) || PyMemoryView_Check(v.ptr()) ||
        is_number(v))
        return false;
    if (py::isinstance<py::array>(v)) return py::reinterpret_borrow<py::array>(v).ndim() > 0;
    return PySequence_Check(v.ptr()) != 0;
}

// The values of an array of numbers, one axis, and which of them a masked array masks.
struct number_list {
    std::vector<double> values;
    std::vector<bool> masked;  // empty: none is
};

number_list numbers_of(const input_desc& in, py::handle v) {
    py::array a;
    try {
        a = numpy().attr("asarray")(v);
    } catch (py::error_already_set& e) {
        // numpy's own words name no input: a list of lists of several lengths, most often.
        if (!e.matches(PyExc_ValueError)) throw;
        refuse_input(in.name, "is a ragged sequence: its items are not numbers of one shape");
    }
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u' && kind != 'f')
        misfit(in.name, "expects numbers, not an array of " + std::string(py::str(a.dtype())));
    if (a.ndim() > 1) {
        std::string shape;
        for (py::ssize_t i = 0; i < a.ndim(); ++i)
            shape += (i ? ", " : "") + std::to_string(a.shape(i));
        misfit(in.name, "takes a 1-D array of values, not one of shape (" + shape + ")");
    }
    const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
    const auto view = d.unchecked<1>();
    number_list out;
    out.values.resize(static_cast<size_t>(view.shape(0)));
    for (size_t i = 0; i < out.values.size(); ++i)
        out.values[i] = view(static_cast<py::ssize_t>(i));
    if (is_masked(v)) {
        const auto mask = py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(
            py::module_::import("numpy.ma").attr("getmaskarray")(v));
        out.masked.assign(mask.data(), mask.data() + mask.size());
    }
    return out;
}

void set_choice(const input_desc& in, py::handle v, input_values& values) {
    std::string word;
    // A bool is accepted only for yes and no. A word is not checked here but by read_input_value,
    // so an unknown word is a ValueError while a wrong type is a TypeError.
    if (PyBool_Check(v.ptr()) && is_yes_no(in))
        word = v.ptr() == Py_True ? "yes" : "no";
    else if (is_text(v))
        word = py::str(v);
    else
        misfit(in.name, "expects one of " + in.range + ", not " + type_name(v));
    if (auto s = read_input_value(in, word, values); !s.ok()) throw refused_error(s);
}

// A data file by its name (read as the batch mode reads it, once every input is known, and
// only when the options chosen use it), or the numbers it would hold.
void set_file(const input_desc& in, py::handle v, input_values& values) {
    if (is_text(v) || py::hasattr(v, "__fspath__")) {
        values.texts[in.name] = py::str(py::module_::import("os").attr("fsdecode")(v));
        return;
    }
    if (!is_many(v) && !is_number(v)) misfit(in.name, "expects a file name or numbers, not " + type_name(v));
    const number_list given = is_many(v) ? numbers_of(in, v) : number_list{{number_of(in, v)}, {}};
    if (std::find(given.masked.begin(), given.masked.end(), true) != given.masked.end())
        refuse_input(in.name, "holds masked values: every element needs one");
    const std::vector<double>& numbers = given.values;
    std::string text;
    for (double x : numbers) {
        if (!std::isfinite(x)) refuse_input(in.name, "holds " + exact_text(x) + ", not a finite number");
        text += exact_text(x) + "\n";
    }
    values.texts[in.name] = "(numbers)";
    values.file_texts[in.name] = text;
}

struct parsed_call {
    request req;     // with the words a command line would give for the same inputs
    int jobs = 0;    // 0: all cores
    py::dict given;  // the inputs as given, arrays copied
    // Swept arrays with masked values: the sweeps of req hold the values not masked, and
    // kept[axis] their places among all the values given (of counts[axis]; empty where
    // the axis has no mask).
    bool masked = false;
    std::vector<std::vector<size_t>> kept;
    std::vector<size_t> counts;
};

// A swept array as a command line would give it: START:STOP:STEP when that makes the
// very same values, else a description.
std::string sweep_text(const input_desc& in, const std::vector<double>& v) {
    if (!v.empty()) {
        char step[40];
        // Twelve digits hide the rounding left in the division: 0, 0.1, 0.2, 0.3 give 0.3 / 3,
        // slightly under 0.1 in double, and the text says 0.1. One value has no spacing and takes
        // step 1.
        std::snprintf(step, sizeof step, "%.12g", v.size() > 1 ? (v.back() - v.front()) / double(v.size() - 1) : 1.0);
        std::string text = exact_text(v.front()) + ":" + exact_text(v.back()) + ":" + step;
        // exact_text has already dropped its plus signs; this is for an exponent in the step.
        text.erase(std::remove(text.begin(), text.end(), '+'), text.end());
        sweep_axis axis;
        // The short form is used only if reading it back gives the same count and exactly equal
        // doubles. The values 1, 2, 4 make 1:4:1.5, whose second value is 2.5, so they fall
        // through to the description in brackets.
        if (read_sweep(in, text, axis).ok() && axis.count == v.size()) {
            bool same = true;
            for (size_t i = 0; i < v.size() && same; ++i)
                same = axis.value(i) == v[i];
            if (same) return text;
        }
    }
    return "[" + std::to_string(v.size()) + " values" +
           (v.empty() ? "" : " from " + exact_text(v.front()) + " to " + exact_text(v.back())) + "]";
}

int jobs_of(py::handle v) {
    // Accepts Python and numpy integers; a float such as 4.0 is refused, and so is a bool.
    if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr())) misfit("jobs", "expects a whole number, not " + type_name(v));
    const long long n = v.cast<long long>();
    // The upper limit also keeps the narrowing to int below exact.
    if (n < 0 || n > 100000) refuse_input("jobs", "must be 0 (every core) or a number of cores");
    return static_cast<int>(n);
}

// The keyword arguments against the analysis's inputs; arrays become sweeps when `sweep` allows them.
parsed_call parse_call(const std::string& name, const py::kwargs& kwargs, bool sweep) {
    parsed_call c;
    const analysis_desc& a = analysis_named(name);
    c.req.analysis = &a;
    c.req.values = a.defaults();
    std::vector<std::string> given;
    for (const auto& [key, value] : kwargs) {
        const std::string k = py::str(key);
        if (k == "jobs") {
            c.jobs = jobs_of(value);
            continue;
        }
        const input_desc* in = a.input(k);
        if (!in) {
            std::vector<std::string> names;
            for (const auto& i : a.inputs)
                names.push_back(i.name);
            const std::string hint = did_you_mean(k, names);
            misfit(k,
                   "is no input of " + a.name + (hint.empty() ? " (miran.help(\"" + a.name + "\") lists them)" : hint));
        }
        given.push_back(k);
        c.given[py::str(k)] = value;
        switch (in->kind) {
            case input_kind::number:
            case input_kind::whole:
                if (is_many(value)) {
                    if (!sweep) misfit(k, "miran.run takes one value (miran.sweep takes arrays)");
                    sweep_axis axis;
                    axis.name = k;
                    number_list all = numbers_of(*in, value);
                    const bool with_mask = !all.masked.empty();
                    c.counts.push_back(all.values.size());
                    // A masked value is no point of the grid: never read, never computed.
                    std::vector<size_t> kept;
                    if (!with_mask) axis.given = std::move(all.values);
                    for (size_t i = 0; with_mask && i < all.values.size(); ++i)
                        if (!all.masked[i]) {
                            kept.push_back(i);
                            axis.given.push_back(all.values[i]);
                        }
                    c.masked = c.masked || axis.given.size() < c.counts.back();
                    c.kept.push_back(std::move(kept));
                    axis.count = axis.given.size();
                    input_values scratch;
                    // As set_number takes them (which says why it refuses one), without its text per value.
                    for (double x : axis.given)
                        if (!(std::fabs(x) <= FLT_MAX) || (in->kind == input_kind::whole && x != std::floor(x)))
                            set_number(*in, x, scratch);
                    axis.text = sweep_text(*in, axis.given);
                    c.given[py::str(k)] =
                        (!with_mask ? numpy() : py::module_::import("numpy.ma"))
                            .attr("array")(value, py::arg("dtype") = "float64", py::arg("copy") = true);
                    c.req.sweeps.push_back(std::move(axis));
                    continue;
                }
                if (!in->word.empty() && py::isinstance<py::str>(value) && std::string(py::str(value)) == in->word) {
                    c.req.values.numbers[k] = word_number;
                    c.req.given.push_back(k + "=" + in->word);
                    continue;
                }
                set_number(*in, number_of(*in, value), c.req.values);
                c.req.given.push_back(k + "=" + exact_text(c.req.values.numbers.at(k)));
                continue;
            case input_kind::choice:
                if (is_many(value)) misfit(k, "is not a number and cannot be swept");
                set_choice(*in, value, c.req.values);
                break;
            case input_kind::text:
                if (!is_text(value)) misfit(k, "expects text (" + in->range + "), not " + type_name(value));
                if (auto s = read_input_value(*in, std::string(py::str(value)), c.req.values); !s.ok())
                    throw refused_error(s);
                break;
            case input_kind::file:
                set_file(*in, value, c.req.values);
                if (is_many(value)) c.given[py::str(k)] = numpy().attr("array")(value);
                break;
        }
        c.req.given.push_back(k + "=" + c.req.values.texts.at(k));
    }
    for (const auto& in : a.inputs)
        if (in.required && std::find(given.begin(), given.end(), in.name) == given.end())
            misfit(in.name, "is required (" + in.label + (in.unit.empty() ? "" : ", " + in.unit) + ")");
    if (grid_size(c.req.sweeps) > max_grid_points)
        refuse_input(c.req.sweeps.back().name,
                     "sweeps make a grid of more than " + std::to_string(max_grid_points) + " points");
    if (auto s = read_input_files(a, c.req.values); !s.ok()) throw refused_error(s);
    return c;
}

// A count of cores above those the process may run on is capped, with a note on standard error.
int capped_jobs(const char* function, int jobs) {
    if (jobs <= hardware_threads()) return jobs;
    const std::string note = std::string(function) + ": jobs=" + std::to_string(jobs) + " is more than the " +
                             std::to_string(hardware_threads()) +
                             " cores this process may run on: " + std::to_string(hardware_threads()) + " used\n";
    PySys_WriteStderr("%s", note.c_str());
    return hardware_threads();
}

void warn(const std::string& text) {
    // The result is negative when the caller's warning filter turns warnings into errors. The
    // Python exception is then already set and only has to be passed on.
    if (PyErr_WarnEx(caution_type, text.c_str(), 1) < 0) throw py::error_already_set();
}

py::dict warning_dict(const model_warning& w) {
    py::dict d;
    d["code"] = w.code;
    py::list inputs;
    for (const auto& n : w.inputs)
        inputs.append(n);
    d["inputs"] = inputs;
    d["limit"] = w.limit;
    d["value"] = w.value;
    d["message"] = w.message;
    return d;
}

// A miran.ModelWarning through the warnings module, its fields as attributes; `suffix` says
// at how many points of a sweep it holds.
void warn_model(const model_warning& w, const std::string& suffix) {
    py::object e = py::reinterpret_borrow<py::object>(model_warning_type)(warning_text(w) + suffix);
    for (const auto& [k, v] : warning_dict(w))
        e.attr(k) = v;
    py::module_::import("warnings").attr("warn")(e, py::arg("stacklevel") = 1);
}

template <class T>
py::array_t<T> array_of(const std::vector<py::ssize_t>& shape) {
    return py::array_t<T>(shape);
}

py::object masked(const py::array& data, const py::array& mask) {
    return py::module_::import("numpy.ma").attr("MaskedArray")(data, py::arg("mask") = mask);
}

// A miran.Result holding `d`, with the analysis and the inputs given it was computed from.
py::object as_result(const parsed_call& c, const py::dict& d) {
    // Calls the Result class with d, which copies the entries into a new dict. Being a class made
    // in Python style it accepts attributes, which a plain dict would not.
    py::object r = py::reinterpret_borrow<py::object>(result_type)(d);
    r.attr("analysis") = c.req.analysis->name;
    r.attr("inputs") = c.given;
    return r;
}

py::dict result_dict(const analysis_desc& a, const analysis_result& r) {
    py::dict d;
    const auto pairs = complex_pairs(a.outputs);
    // Holds the outputs by their index in the description, empty where the analysis gave none, so
    // that complex pairs can be formed from both parts.
    std::vector<std::optional<double>> got(a.outputs.size());
    for (size_t i = 0; i < a.outputs.size(); ++i) {
        if (const result_value* v = find_value(r, a.outputs[i].name)) {
            got[i] = as_written(v->value, v->single);
            d[py::str(a.outputs[i].name)] = *got[i];
        }
        // A pair is added when the later of its two parts has been reached, so both are known and
        // the complex entry follows them in the dict. If a part is absent there is no complex
        // entry.
        for (const auto& p : pairs)
            if (std::max(p.re, p.im) == i && got[p.re] && got[p.im])
                d[py::str(p.name)] = std::complex<double>(*got[p.re], *got[p.im]);
    }
    for (const auto& td : a.tables) {
        const result_table* t = find_table(r, td.name);
        if (!t) continue;
        const auto rows = static_cast<py::ssize_t>(t->rows.size());
        const auto column_pairs = complex_pairs(td.columns);
        py::dict columns;
        std::vector<py::array_t<double>> arrays;
        for (size_t c = 0; c < td.columns.size(); ++c) {
            auto col = array_of<double>({rows});
            auto m = col.mutable_unchecked<1>();
            for (py::ssize_t i = 0; i < rows; ++i) {
                const auto& row = t->rows[static_cast<size_t>(i)];
                // Table cells are rounded to single precision without a flag of their own. A cell
                // beyond the end of a short row becomes 0 here, whereas sweep_dict masks it.
                m(i) = c < row.size() ? as_written(row[c], true) : 0.0;
            }
            columns[py::str(td.columns[c].name)] = col;
            // Stores another reference to the same numpy array, not a copy of its data.
            arrays.push_back(col);
            for (const auto& p : column_pairs)
                if (std::max(p.re, p.im) == c) {
                    auto z = array_of<std::complex<double>>({rows});
                    auto zm = z.mutable_unchecked<1>();
                    const auto re = arrays[p.re].unchecked<1>();
                    const auto im = arrays[p.im].unchecked<1>();
                    for (py::ssize_t i = 0; i < rows; ++i)
                        zm(i) = {re(i), im(i)};
                    columns[py::str(p.name)] = z;
                }
        }
        d[py::str(td.name)] = columns;
    }
    return d;
}

py::object run_analysis(const std::string& name, const py::kwargs& kwargs) {
    const parsed_call c = parse_call(name, kwargs, false);
    const analysis_desc& a = *c.req.analysis;
    run_options options;
    options.threads = capped_jobs("miran.run", c.jobs);
    analysis_result r;
    {
        py::gil_scoped_release unlocked;
        r = compute_point(a, c.req.values, options);
    }
    if (r.status.kind == outcome::refused) throw refused_error(r.status);
    if (r.status.kind == outcome::unsolvable) throw unsolvable_error(a.name + ": " + r.status.reason);
    for (const auto& note : r.notes)
        warn(note);
    py::list warned;
    for (const auto& w : r.warnings) {
        warned.append(warning_dict(w));
        warn_model(w, "");
    }
    py::object res = as_result(c, result_dict(a, r));
    res.attr("warnings") = warned;
    return res;
}

// A column of the grid, filled in place by the workers: the values, and a mask that
// holds until a point gives one.
struct grid_column {
    py::array_t<double> data;
    py::array_t<bool> mask;
    double* values = nullptr;
    bool* missing = nullptr;
    explicit grid_column(const std::vector<py::ssize_t>& shape) : data(shape), mask(shape) {
        values = data.mutable_data();
        missing = mask.mutable_data();
        std::fill_n(values, data.size(), 0.0);
        std::fill_n(missing, mask.size(), true);
    }
};

// An output's values and mask, made by the first point that gives the output (many come
// only with an option) and handed to numpy without a copy.
struct lazy_column {
    std::unique_ptr<double[]> values;
    std::unique_ptr<bool[]> missing;
    std::atomic<bool> made{false};
    std::mutex guard;

    void make(size_t n) {
        const std::lock_guard lock(guard);
        if (made.load(std::memory_order_relaxed)) return;
        values.reset(new double[n]());
        missing.reset(new bool[n]);
        std::fill_n(missing.get(), n, true);
        made.store(true, std::memory_order_release);
    }
};

template <class T>
py::array_t<T> owned(std::unique_ptr<T[]>& data, const std::vector<py::ssize_t>& shape) {
    T* p = data.release();
    const py::capsule free_it(p, [](void* q) { delete[] static_cast<T*>(q); });
    return py::array_t<T>(shape, p, free_it);
}

// The complex column re + j im, masked where either part is.
py::object complex_column(const double* re, const bool* re_missing, const double* im, const bool* im_missing,
                          const std::vector<py::ssize_t>& shape) {
    auto z = array_of<std::complex<double>>(shape);
    auto mask = array_of<bool>(shape);
    std::complex<double>* zv = z.mutable_data();
    bool* zm = mask.mutable_data();
    for (py::ssize_t i = 0; i < z.size(); ++i) {
        zv[i] = {re[i], im[i]};
        zm[i] = re_missing[i] || im_missing[i];
    }
    return masked(z, mask);
}

// One table of every point: arrays with a points axis and as many rows as the first
// point gave, filled in place; a point with more rows waits aside until the end.
struct table_fill {
    size_t rows = 0;
    std::vector<grid_column> columns;
    std::atomic<bool> any{false};
    std::atomic<size_t> most{0};
    std::mutex aside_guard;
    std::vector<std::pair<size_t, std::vector<std::vector<double>>>> aside;
};

void raise_to(std::atomic<size_t>& most, size_t v) {
    size_t now = most.load(std::memory_order_relaxed);
    while (v > now && !most.compare_exchange_weak(now, v, std::memory_order_relaxed)) {}
}

// Every point's results put straight into the arrays that are returned (O(output)
// memory); `take` runs on the sweep's workers, without the GIL.
struct sweep_fill {
    const analysis_desc& a;
    std::vector<py::ssize_t> shape;
    size_t points = 0;
    std::unique_ptr<lazy_column[]> outputs;  // one per output of the analysis
    std::vector<std::unique_ptr<table_fill>> tables;
    std::vector<uint32_t> status;  // into `texts`
    std::mutex guard;              // texts and notes
    std::vector<std::string> texts{"ok"};
    std::vector<std::pair<std::string, size_t>> notes;       // in order of first appearance, with their counts
    std::vector<std::pair<size_t, model_warning>> warnings;  // (point, warning), put in grid order at the end

    // With the GIL: the arrays, each table as many rows as `first` gives it.
    sweep_fill(const analysis_desc& an, const std::vector<py::ssize_t>& grid, size_t n, const analysis_result& first)
        : a(an), shape(grid), points(n), outputs(new lazy_column[an.outputs.size()]), status(n) {
        for (const auto& td : a.tables) {
            auto t = std::make_unique<table_fill>();
            if (const result_table* rt = find_table(first, td.name)) t->rows = rt->rows.size();
            std::vector<py::ssize_t> table_shape = shape;
            table_shape.push_back(static_cast<py::ssize_t>(t->rows));
            for (size_t c = 0; c < td.columns.size(); ++c)
                t->columns.emplace_back(table_shape);
            tables.push_back(std::move(t));
        }
    }

    size_t output_index(const std::string& name, size_t hint) const {
        if (hint < a.outputs.size() && a.outputs[hint].name == name) return hint;
        for (size_t o = 0; o < a.outputs.size(); ++o)
            if (a.outputs[o].name == name) return o;
        return a.outputs.size();
    }

    void take(size_t point, const analysis_result& r) {
        if (!r.status.ok() || !r.notes.empty() || !r.warnings.empty()) {
            const std::lock_guard lock(guard);
            for (const auto& w : r.warnings)
                warnings.emplace_back(point, w);
            if (!r.status.ok()) {
                const std::string text = status_text(r.status);
                const auto it = std::find(texts.begin(), texts.end(), text);
                status[point] = static_cast<uint32_t>(it - texts.begin());
                if (it == texts.end()) texts.push_back(text);
            }
            for (const auto& n : r.notes) {
                auto it = std::find_if(notes.begin(), notes.end(), [&n](const auto& e) { return e.first == n; });
                if (it == notes.end())
                    notes.emplace_back(n, 1);
                else
                    ++it->second;
            }
        }
        size_t o = 0;
        for (const auto& v : r.values) {
            o = output_index(v.name, o);
            if (o == a.outputs.size()) continue;
            lazy_column& col = outputs[o];
            if (!col.made.load(std::memory_order_acquire)) col.make(points);
            col.values[point] = as_written(v.value, v.single);
            col.missing[point] = false;
            ++o;
        }
        for (size_t t = 0; t < a.tables.size(); ++t) {
            const result_table* rt = find_table(r, a.tables[t].name);
            if (!rt) continue;
            table_fill& f = *tables[t];
            if (!f.any.load(std::memory_order_relaxed)) f.any.store(true, std::memory_order_relaxed);
            raise_to(f.most, rt->rows.size());
            if (rt->rows.size() > f.rows) {
                std::vector<std::vector<double>> rows = rt->rows;
                for (auto& row : rows)
                    for (double& x : row)
                        x = as_written(x, true);
                const std::lock_guard lock(f.aside_guard);
                f.aside.emplace_back(point, std::move(rows));
                continue;
            }
            for (size_t i = 0; i < rt->rows.size(); ++i) {
                const auto& row = rt->rows[i];
                for (size_t c = 0; c < f.columns.size(); ++c) {
                    const size_t at = point * f.rows + i;
                    f.columns[c].values[at] = c < row.size() ? as_written(row[c], true) : 0.0;
                    f.columns[c].missing[at] = c >= row.size();
                }
            }
        }
    }

    // With the GIL: a table some point gave more rows than the first, laid out again.
    void widen(table_fill& f) {
        const size_t rows = f.most.load();
        if (rows <= f.rows) return;
        std::vector<py::ssize_t> table_shape = shape;
        table_shape.push_back(static_cast<py::ssize_t>(rows));
        for (auto& col : f.columns) {
            grid_column wide(table_shape);
            for (size_t p = 0; p < points; ++p)
                for (size_t i = 0; i < f.rows; ++i) {
                    wide.values[p * rows + i] = col.values[p * f.rows + i];
                    wide.missing[p * rows + i] = col.missing[p * f.rows + i];
                }
            col = std::move(wide);
        }
        f.rows = rows;
        for (const auto& [point, point_rows] : f.aside)
            for (size_t i = 0; i < point_rows.size(); ++i)
                for (size_t c = 0; c < f.columns.size(); ++c) {
                    const auto& row = point_rows[i];
                    f.columns[c].values[point * rows + i] = c < row.size() ? row[c] : 0.0;
                    f.columns[c].missing[point * rows + i] = c >= row.size();
                }
        f.aside.clear();
    }

    // The status of every point as numpy's fixed-width text, written in place.
    py::object status_array() {
        std::vector<std::u32string> wide;
        size_t width = 1;
        for (const auto& t : texts) {
            const py::bytes b = py::str(t).attr("encode")("utf-32-le");
            const std::string bytes = b;
            std::u32string w(bytes.size() / 4, U'\0');
            std::memcpy(w.data(), bytes.data(), w.size() * 4);
            width = std::max(width, w.size());
            wide.push_back(std::move(w));
        }
        py::tuple grid(shape.size());
        for (size_t i = 0; i < shape.size(); ++i)
            grid[i] = shape[i];
        py::array out = numpy().attr("zeros")(grid, py::arg("dtype") = "<U" + std::to_string(width));
        auto* cells = static_cast<char32_t*>(out.mutable_data());
        for (size_t p = 0; p < points; ++p) {
            const std::u32string& w = wide[status[p]];
            std::copy(w.begin(), w.end(), cells + p * width);
        }
        return out;
    }
};

py::dict sweep_dict(const analysis_desc& a, const request& r, sweep_fill& s) {
    py::dict d;
    const std::vector<py::ssize_t>& shape = s.shape;
    const size_t n = s.points;
    // The swept inputs as numpy.meshgrid(..., indexing="ij") gives them.
    size_t stride = n;
    for (const auto& axis : r.sweeps) {
        stride = axis.count ? stride / axis.count : 0;
        bool output = false;
        for (const auto& o : a.outputs)
            output = output || o.name == axis.name;
        if (output) continue;
        auto values = array_of<double>(shape);
        double* v = values.mutable_data();
        for (size_t p = 0; p < n; ++p)
            v[p] = axis.given[(p / stride) % axis.count];
        d[py::str(axis.name)] = values;
    }
    const auto pairs = complex_pairs(a.outputs);
    // An empty grid has every output, empty; another the outputs of some point.
    std::vector<const double*> values(a.outputs.size());
    std::vector<const bool*> missing(a.outputs.size());
    for (size_t o = 0; o < a.outputs.size(); ++o) {
        lazy_column& col = s.outputs[o];
        if (n == 0) col.make(0);
        if (col.made) {
            values[o] = col.values.get();
            missing[o] = col.missing.get();
            // numpy owns the memory from here; the pointers stay good while `d` holds the arrays.
            d[py::str(a.outputs[o].name)] = masked(owned(col.values, shape), owned(col.missing, shape));
        }
        for (const auto& p : pairs)
            if (std::max(p.re, p.im) == o && values[p.re] && values[p.im])
                d[py::str(p.name)] = complex_column(values[p.re], missing[p.re], values[p.im], missing[p.im], shape);
    }
    for (size_t t = 0; t < a.tables.size(); ++t) {
        const table_desc& td = a.tables[t];
        table_fill& f = *s.tables[t];
        if (!f.any.load() && n > 0) continue;
        s.widen(f);
        std::vector<py::ssize_t> table_shape = shape;
        table_shape.push_back(static_cast<py::ssize_t>(f.rows));
        const auto column_pairs = complex_pairs(td.columns);
        py::dict out;
        for (size_t c = 0; c < td.columns.size(); ++c) {
            out[py::str(td.columns[c].name)] = masked(f.columns[c].data, f.columns[c].mask);
            for (const auto& pr : column_pairs)
                if (std::max(pr.re, pr.im) == c)
                    out[py::str(pr.name)] =
                        complex_column(f.columns[pr.re].values, f.columns[pr.re].missing, f.columns[pr.im].values,
                                       f.columns[pr.im].missing, table_shape);
        }
        d[py::str(td.name)] = out;
    }
    d["status"] = s.status_array();
    return d;
}

// A result of the points not masked placed in the whole grid of the arrays given, every
// entry masked at the masked points (their status says so).
py::dict with_masked_points(const parsed_call& c, const py::dict& d) {
    const py::module_ np = numpy(), ma = py::module_::import("numpy.ma");
    py::list places;
    py::tuple grid(c.counts.size());
    for (size_t axis = 0; axis < c.kept.size(); ++axis) {
        if (c.kept[axis].empty() && c.req.sweeps[axis].count == c.counts[axis]) {
            places.append(np.attr("arange")(c.counts[axis], py::arg("dtype") = "intp"));
        } else {
            py::list kept;
            for (size_t i : c.kept[axis])
                kept.append(i);
            places.append(np.attr("array")(kept, py::arg("dtype") = "intp"));
        }
        grid[axis] = c.counts[axis];
    }
    const py::object at = np.attr("ix_")(*places);
    std::function<py::dict(const py::dict&)> expand = [&](const py::dict& part) {
        py::dict whole;
        for (const auto& [key, value] : part) {
            if (py::isinstance<py::dict>(value)) {
                whole[key] = expand(py::reinterpret_borrow<py::dict>(value));
                continue;
            }
            const py::array v = np.attr("asanyarray")(value);
            py::object out;
            if (std::string(py::str(key)) == "status") {
                out = np.attr("full")(grid, "masked: not computed", py::arg("dtype") = "object");
                out[at] = v;
                out = out.attr("astype")("str");
            } else {
                py::list shape(grid);
                for (py::ssize_t i = static_cast<py::ssize_t>(c.counts.size()); i < v.ndim(); ++i)
                    shape.append(v.shape(i));
                out = ma.attr("masked_all")(py::tuple(shape), py::arg("dtype") = v.dtype());
                out[at] = v;
            }
            whole[key] = out;
        }
        return whole;
    };
    return expand(d);
}

py::object sweep_analysis(const std::string& name, const py::kwargs& kwargs) {
    const parsed_call c = parse_call(name, kwargs, true);
    const request& r = c.req;
    const analysis_desc& a = *r.analysis;
    const size_t n = grid_size(r.sweeps);
    // Every core the process may run on (a taskset or a scheduler's share), not the machine's count.
    const int jobs = capped_jobs("miran.sweep", c.jobs);
    // As on the command line: an input not swept and refused at the first point is a fault of
    // the call, not of some points.
    analysis_result first;
    if (n > 0) {
        {
            py::gil_scoped_release unlocked;
            first = compute_point(a, point_values(r, 0), run_options{});
        }
        bool swept = false;
        for (const auto& axis : r.sweeps)
            swept = swept || axis.name == first.status.input;
        if (first.status.kind == outcome::refused && !swept) throw refused_error(first.status);
    }
    std::vector<py::ssize_t> shape;
    for (const auto& axis : r.sweeps)
        shape.push_back(static_cast<py::ssize_t>(axis.count));
    sweep_fill store(a, shape, n, first);
    bool interrupted = false;
    if (n > 0) {
        store.take(0, first);
        py::gil_scoped_release unlocked;
        point_handlers h;
        h.prepare = [&store](size_t point, const analysis_result& res, std::string&) { store.take(point, res); };
        h.any_order = true;
        // Ctrl-C is seen between blocks, a few times a second.
        auto last = std::chrono::steady_clock::now();
        h.write = [&](std::string_view) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(100)) return true;
            last = now;
            const py::gil_scoped_acquire held;
            interrupted = PyErr_CheckSignals() != 0;
            return !interrupted;
        };
        const batch::sweep_outcome out = run_points(r, point_range{1, 1, n - 1}, jobs, run_options{}, h);
        if (!interrupted && !out.error.empty()) {
            const py::gil_scoped_acquire held;
            throw std::runtime_error(out.error);
        }
    }
    if (interrupted) throw py::error_already_set();
    // A point's warnings stay in their order; the points come in any order from the workers.
    std::stable_sort(store.warnings.begin(), store.warnings.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [note, count] : store.notes)
        warn(count == n ? note : note + " (at " + std::to_string(count) + " of " + std::to_string(n) + " points)");
    // One Python warning per code, the first point's, with the count of points it holds at.
    py::list warned;
    std::vector<std::pair<std::string, size_t>> codes;
    std::vector<const model_warning*> firsts;
    for (const auto& [point, w] : store.warnings) {
        py::dict d = warning_dict(w);
        d["point"] = point;
        warned.append(d);
        const std::string& code = w.code;
        auto it = std::find_if(codes.begin(), codes.end(), [&code](const auto& e) { return e.first == code; });
        if (it == codes.end()) {
            codes.emplace_back(w.code, 1);
            firsts.push_back(&w);
        } else {
            ++it->second;
        }
    }
    for (size_t i = 0; i < codes.size(); ++i)
        warn_model(*firsts[i], codes[i].second == n ? ""
                                                    : " (at " + std::to_string(codes[i].second) + " of " +
                                                          std::to_string(n) + " points)");
    py::object res =
        c.masked ? as_result(c, with_masked_points(c, sweep_dict(a, r, store))) : as_result(c, sweep_dict(a, r, store));
    res.attr("warnings") = warned;
    return res;
}

// An entry of a result as plain values in grid order, with the points that have none.
struct plain_values {
    std::vector<double> values;
    std::vector<bool> missing;
};

plain_values plain(const py::handle& x) {
    // getdata and getmaskarray accept plain numbers as well as masked arrays. A float from
    // miran.run thus gives one value that is not missing, and the same code serves both kinds of
    // result.
    const py::module_ ma = py::module_::import("numpy.ma");
    const auto data = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(ma.attr("getdata")(x));
    const auto mask = py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(ma.attr("getmaskarray")(x));
    if (!data || !mask) throw py::error_already_set();
    plain_values p;
    p.values.assign(data.data(), data.data() + data.size());
    p.missing.assign(mask.data(), mask.data() + mask.size());
    return p;
}

// What status_text wrote, read back.
engine_status status_of(const std::string& text) {
    if (text.rfind("refused: ", 0) == 0) {
        // Splits at the first colon and blank after the prefix: "refused: z0_ohm: must be a
        // positive impedance" gives input z0_ohm and the rest as its reason. A text with neither
        // prefix counts as computed.
        const std::string rest = text.substr(9);
        const size_t colon = rest.find(": ");
        return refuse(rest.substr(0, colon), colon == std::string::npos ? "" : rest.substr(colon + 2));
    }
    if (text.rfind("unsolvable: ", 0) == 0) return unsolvable(text.substr(12));
    return computed();
}

py::object entry(const py::handle& mapping, const std::string& key) {
    // The dict can be changed by its owner, so a key that was there at first may be gone. It is
    // reported as a fault of the result and not as a KeyError.
    if (PyMapping_HasKeyString(mapping.ptr(), key.c_str()) == 0)
        refuse_input("result", "holds no " + key + " (what miran.run or miran.sweep gave, unchanged)");
    return mapping[py::str(key)];
}

// miran.touchstone: the file `miran run ... --format s1p` writes (its comments name the
// analysis and every input), from the samples the result's points give again.
std::string touchstone_text_of(const py::object& result, const py::object& z0) {
    if (!py::isinstance(result, py::handle(result_type)))
        misfit("result", "expects what miran.run or miran.sweep gave, not " + type_name(result));
    const analysis_desc& a = analysis_named(py::str(result.attr("analysis")));
    if (!a.impedance) refuse_input("result", a.name + " has no input impedance");
    parsed_call c = parse_call(a.name, py::reinterpret_borrow<py::kwargs>(py::dict(result.attr("inputs"))), true);
    if (c.masked) refuse_input("result", "has masked points: a Touchstone file takes every point of its band");
    request& r = c.req;
    if (auto s = check_touchstone(r, ""); !s.ok()) {
        if (s.input.rfind("--", 0) == 0) s.input = "result";  // the command line's option: the result here
        throw refused_error(s);
    }
    // On the result's own reference its S11 is taken as computed; on another, from its impedance.
    const double own_z0_ohm = r.values.number_double("z0_ohm");
    if (!z0.is_none()) {
        const input_desc& in = *a.input("z0_ohm");
        set_number(in, number_of(in, z0), r.values);
        // As the analysis itself checks its reference.
        if (!(r.values.number_double("z0_ohm") > 0)) refuse_input("z0_ohm", "must be a positive impedance");
    }
    const double z0_ohm = r.values.number_double("z0_ohm");
    const bool own = z0_ohm == own_z0_ohm;
    const impedance_desc z = *impedance_of(r);
    const size_t n = grid_size(r.sweeps);
    std::vector<band_sample> samples(n);
    if (PyMapping_HasKeyString(result.ptr(), "status")) {
        const py::list status = numpy().attr("ravel")(result["status"]).attr("tolist")();
        if (status.size() != n) refuse_input("result", "holds a status of another grid than its inputs make");
        for (size_t p = 0; p < n; ++p)
            samples[p].status = status_of(py::str(status[p]));
    }
    for (size_t p = 0; p < n; ++p)
        samples[p].point = p;
    // The codes of each point's warnings, as the batch mode's comments name them.
    if (py::hasattr(result, "warnings"))
        for (const auto& w : result.attr("warnings")) {
            const size_t p = w.contains("point") ? w["point"].cast<size_t>() : 0;
            const std::string code = py::str(w["code"]);
            if (p >= n) continue;
            std::string& codes = samples[p].warnings;
            if ((";" + codes + ";").find(";" + code + ";") == std::string::npos)
                codes += (codes.empty() ? "" : ";") + code;
        }
    // The impedance and its S11 at every point (the outputs) or row (the impedance's table).
    const py::object where = z.table.empty() ? result : entry(result, z.table);
    const plain_values re = plain(entry(where, "zin_re_ohm")), im = plain(entry(where, "zin_im_ohm")),
                       s11_re = plain(entry(where, "s11_re")), s11_im = plain(entry(where, "s11_im"));
    const plain_values axis = z.table.empty() ? plain_values{} : plain(entry(where, z.axis_column));
    const plain_values flag = z.flag_column.empty() ? plain_values{} : plain(entry(where, z.flag_column));
    const size_t rows = n ? re.values.size() / n : 0;
    if (rows * n != re.values.size() || (!z.table.empty() && axis.values.size() != re.values.size()) ||
        (z.table.empty() && rows != 1))
        refuse_input("result", "holds an impedance of another grid than its inputs make");
    for (size_t p = 0; p < n; ++p) {
        if (!samples[p].status.ok()) continue;
        for (size_t i = p * rows; i < (p + 1) * rows; ++i) {
            if (re.missing[i] || im.missing[i]) continue;
            // Table cells as every writer gives them: single precision.
            auto at = [&z](const plain_values& v, size_t k) {
                return z.table.empty() ? v.values[k] : static_cast<double>(static_cast<float>(v.values[k]));
            };
            const double x = z.table.empty() ? 0 : at(axis, i);
            if (!flag.values.empty() && flag.values[i] == z.flag_no_impedance) {
                samples[p].without_impedance.push_back(x);
                continue;
            }
            const std::complex<double> zin(at(re, i), at(im, i));
            samples[p].rows.push_back(
                {x, zin,
                 own ? std::complex<double>(at(s11_re, i), at(s11_im, i)) : reflection_coefficient(zin, z0_ohm)});
        }
    }
    return touchstone_text(r, samples);
}

// The text, or with a path the file, written as every file of the program is: a temporary
// file in the same folder renamed into place.
py::object touchstone_of(const py::object& result, const py::object& path, const py::object& z0) {
    const std::string text = touchstone_text_of(result, z0);
    if (path.is_none()) return py::str(text);
    if (!is_text(path) && !py::hasattr(path, "__fspath__"))
        misfit("path", "expects a file name (str or os.PathLike), not " + type_name(path));
    const std::string name = py::str(py::module_::import("os").attr("fsdecode")(path));
    std::string error;
    if (!write_file_atomically(name, text, error)) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
    return py::none();
}

// miran.help: one analysis's inputs, outputs and tables.
void help_of(const std::string& name) { py::print(analysis_doc(analysis_named(name)), py::arg("end") = ""); }

py::object to_python(const nlohmann::ordered_json& j) {
    // Lists and objects are converted by recursion, and the keys keep their order. Signed and
    // unsigned integers are read separately, so a value too large for long long is kept. Null
    // becomes None.
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::boolean: return py::bool_(j.get<bool>());
        case nlohmann::ordered_json::value_t::number_integer: return py::int_(j.get<long long>());
        case nlohmann::ordered_json::value_t::number_unsigned: return py::int_(j.get<unsigned long long>());
        case nlohmann::ordered_json::value_t::number_float: return py::float_(j.get<double>());
        case nlohmann::ordered_json::value_t::string: return py::str(j.get<std::string>());
        case nlohmann::ordered_json::value_t::array: {
            py::list l;
            for (const auto& e : j)
                l.append(to_python(e));
            return l;
        }
        case nlohmann::ordered_json::value_t::object: {
            py::dict d;
            for (const auto& [k, v] : j.items())
                d[py::str(k)] = to_python(v);
            return d;
        }
        default: return py::none();
    }
}

// miran.optimize and miran.tolerance: the call in the words of `miran optimize` and `miran
// tolerance`, run by the same code, their JSON answer as a dict.

// The parameter of the Python call that stands for an option of the command line.
std::string parameter_of(const std::string& option) {
    static const std::pair<const char*, const char*> names[] = {
        {"--vary", "vary"},       {"--goal", "goals"},      {"--band", "band"},           {"--method", "method"},
        {"--starts", "starts"},   {"--seed", "seed"},       {"--max-evals", "max_evals"}, {"--jobs", "jobs"},
        {"--scatter", "scatter"}, {"--samples", "samples"}, {"ANALYSIS", "name"}};
    for (const auto& [from, to] : names)
        if (option == from) return to;
    return option;
}

std::string number_word(const std::string& where, py::handle v) {
    if (!is_number(v)) misfit(where, "expects a number, not " + type_name(v));
    return exact_text(v.cast<double>());
}

// LO:HI[:START] from a tuple of numbers, or its text as the command line takes it.
std::string colon_text(const std::string& where, py::handle v, size_t least, size_t most) {
    if (is_text(v)) return py::str(v);
    if (!py::isinstance<py::sequence>(v)) misfit(where, "expects a tuple of numbers or its text, not " + type_name(v));
    const auto seq = py::reinterpret_borrow<py::sequence>(v);
    if (seq.size() < least || seq.size() > most)
        misfit(where, "expects " + std::to_string(least) + (most > least ? " or " + std::to_string(most) : "") +
                          " numbers, not " + std::to_string(seq.size()));
    std::string text;
    for (size_t i = 0; i < seq.size(); ++i)
        text += (i ? ":" : "") + number_word(where, seq[i]);
    return text;
}

std::vector<std::string> texts_of(const std::string& where, py::handle v) {
    if (is_text(v)) return {py::str(v)};
    if (!py::isinstance<py::sequence>(v)) misfit(where, "expects a str or a list of str, not " + type_name(v));
    std::vector<std::string> out;
    for (const auto& e : v) {
        if (!is_text(e)) misfit(where, "expects str, not " + type_name(e));
        out.push_back(py::str(e));
    }
    return out;
}

py::dict mapping_of(const std::string& where, py::handle v) {
    if (!py::isinstance<py::dict>(v) && !py::hasattr(v, "keys")) misfit(where, "expects a dict, not " + type_name(v));
    return py::dict(py::reinterpret_borrow<py::object>(v));
}

// The analysis and its fixed inputs as a command line gives them. The varied inputs and the
// band's (NAME=LO:HI... as the command takes them) are the command's to set: here they only
// stand in for a required input, at a value within their bounds.
std::vector<std::string> design_words(const std::string& name, const py::kwargs& fixed,
                                      const std::vector<std::string>& varied) {
    py::kwargs all;
    for (const auto& [k, v] : fixed)
        all[k] = v;
    for (const auto& text : varied) {
        const std::string key = text.substr(0, text.find('='));
        const std::string bounds = text.substr(key.size() + 1);
        double lo = 0, hi = 0;
        const size_t colon = bounds.find(':');
        const input_desc* in = analysis_named(name).input(key);
        if (in && in->kind == input_kind::number && !all.contains(py::str(key)) && colon != std::string::npos &&
            numeric::read_number(bounds.substr(0, colon), lo) &&
            numeric::read_number(bounds.substr(colon + 1, bounds.find(':', colon + 1) - colon - 1), hi))
            all[py::str(key)] = 0.5 * (lo + hi);
    }
    parsed_call c = parse_call(name, all, false);
    std::vector<std::string> words = {name};
    for (const auto& w : c.req.given) {
        const std::string key = w.substr(0, w.find('='));
        if (fixed.contains(py::str(key))) words.push_back(w);
    }
    return words;
}

py::object design_result(const batch::design_options& o, bool optimize) {
    batch::design_report rep;
    {
        py::gil_scoped_release unlocked;
        rep = optimize ? batch::run_optimize(o) : batch::run_tolerance(o);
    }
    if (rep.status == batch::exit_refused) {
        engine_status s = rep.refusal;
        s.input = parameter_of(s.input);
        throw refused_error(s);
    }
    py::dict d = to_python(nlohmann::ordered_json::parse(rep.json));
    if (!rep.missed.empty())
        if (PyErr_WarnEx(caution_type, rep.missed.c_str(), 2) < 0) throw py::error_already_set();
    return d;
}

py::object optimize_of(const std::string& name, const py::object& vary, const py::object& goals, const py::object& band,
                       const std::string& method, int starts, long long seed, int max_evals, bool allow_warnings,
                       const py::object& jobs, const py::kwargs& fixed) {
    batch::design_options o;
    const analysis_desc& a = analysis_named(name);
    for (const auto& [k, v] : mapping_of("vary", vary)) {
        const std::string key = py::str(k);
        o.vary.push_back(key + "=" + colon_text("vary[\"" + key + "\"]", v, 2, 3));
        // Before the fixed inputs are read, so that a misspelt variable is named as one.
        batch::design_variable checked;
        if (auto st = batch::read_variable(a, o.vary.back(), checked); !st.ok()) {
            st.input = parameter_of(st.input);
            throw refused_error(st);
        }
    }
    o.goals = texts_of("goals", goals);
    if (!band.is_none()) {
        if (is_text(band)) {
            o.band = py::str(band);
        } else {
            const py::dict b = mapping_of("band", band);
            if (b.size() != 1) misfit("band", "expects one input and its START:STOP:STEP");
            for (const auto& [k, v] : b)
                o.band = std::string(py::str(k)) + "=" + colon_text("band", v, 3, 3);
        }
    }
    std::vector<std::string> stand_ins = o.vary;
    if (!o.band.empty()) stand_ins.push_back(o.band);
    o.words = design_words(name, fixed, stand_ins);
    o.method = method;
    o.starts = starts;
    o.seed = seed;
    o.max_evals = max_evals;
    o.allow_warnings = allow_warnings;
    o.jobs = jobs_of(jobs);
    return design_result(o, true);
}

py::object tolerance_of(const std::string& name, const py::object& scatter, int samples, long long seed,
                        const py::object& goals, bool allow_warnings, const py::object& jobs, const py::kwargs& fixed) {
    batch::design_options o;
    for (const auto& [k, v] : mapping_of("scatter", scatter)) {
        const std::string key = py::str(k);
        std::string spread = is_text(v) ? std::string(py::str(v)) : number_word("scatter[\"" + key + "\"]", v);
        if (!spread.starts_with("+-")) spread = "+-" + spread;
        o.scatters.push_back(key + "=" + spread);
        batch::scatter checked;
        if (auto st = batch::read_scatter(analysis_named(name), o.scatters.back(), checked); !st.ok()) {
            st.input = parameter_of(st.input);
            throw refused_error(st);
        }
    }
    if (!goals.is_none()) o.goals = texts_of("goals", goals);
    o.words = design_words(name, fixed, {});
    o.samples = samples;
    o.seed = seed;
    o.allow_warnings = allow_warnings;
    o.jobs = jobs_of(jobs);
    return design_result(o, false);
}

// A Python exception of `type` with the input it names and the reason as attributes.
void raise_naming(PyObject* type, const std::string& message, const std::string& input, const std::string& reason) {
    // The exception object is made first, by calling its type, because the attributes need an
    // instance to sit on.
    py::object e = py::reinterpret_borrow<py::object>(type)(message);
    e.attr("input") = input;
    e.attr("reason") = reason;
    // Only marks the exception as pending; Python raises it when the call returns to the
    // interpreter.
    PyErr_SetObject(type, e.ptr());
}

}  // namespace
// miran.far_field: the grid of --far-field as numpy arrays.
py::object far_field_of(const std::string& name, const py::kwargs& kwargs) {
    py::kwargs inputs;
    std::string step = "2:5";
    for (const auto& [key, value] : kwargs) {
        if (py::str(key).cast<std::string>() != "step") {
            inputs[key] = value;
            continue;
        }
        if (is_text(value)) {
            step = py::str(value);
        } else {
            if (!py::isinstance<py::sequence>(value) || py::len(value) != 2)
                misfit("step", "expects (theta, phi) in degrees or \"THETA:PHI\", not " + type_name(value));
            const auto seq = py::reinterpret_borrow<py::sequence>(value);
            step = number_word("step", seq[0]) + ":" + number_word("step", seq[1]);
        }
    }
    const parsed_call c = parse_call(name, inputs, false);
    const analysis_desc& a = *c.req.analysis;
    if (!a.far_field) throw refused_error(refuse("name", a.name + " has no far field (no radiation pattern)"));
    batch::far_field_grid grid;
    if (auto s = batch::read_far_field_step(step, grid); !s.ok()) throw refused_error(refuse("step", s.reason));
    run_options options;
    options.threads = capped_jobs("miran.far_field", c.jobs);
    options.want_tables = false;
    std::vector<batch::far_field_row> rows;
    numeric::far_field_power power = numeric::far_field_power::accepted;
    bool upper = false;
    engine_status st;
    {
        py::gil_scoped_release unlocked;
        const numeric::far_field_pattern p = a.far_field->build(c.req.values, options);
        power = p.power;
        upper = p.upper_half;
        st = batch::far_field_rows(p, grid, rows);
    }
    if (st.kind == outcome::refused) throw refused_error(st);
    if (!st.ok()) throw unsolvable_error(a.name + ": " + st.reason);
    const auto n = static_cast<py::ssize_t>(rows.size());
    py::array_t<double> theta(n), phi(n), gain(n);
    py::array_t<std::complex<double>> et(n), ep(n);
    for (py::ssize_t i = 0; i < n; ++i) {
        const auto& r = rows[static_cast<size_t>(i)];
        theta.mutable_at(i) = r.theta_deg;
        phi.mutable_at(i) = r.phi_deg;
        et.mutable_at(i) = r.e.e_theta;
        ep.mutable_at(i) = r.e.e_phi;
        gain.mutable_at(i) = r.gain_dbi;
    }
    py::dict d;
    d["theta_deg"] = theta;
    d["phi_deg"] = phi;
    d["e_theta"] = et;
    d["e_phi"] = ep;
    d["gain_dbi"] = gain;
    d["gain"] = power == numeric::far_field_power::radiated ? "directivity" : "gain";
    d["upper_half"] = upper;
    d["frame"] = a.far_field->frame;
    return d;
}

}  // namespace miran::python

PYBIND11_MODULE(_core, m) {
    using namespace miran::python;
    // Docstrings must outlive the module's functions.
    static const std::string module_text = module_doc(), analyses_text = analyses_doc(), run_text = run_doc(),
                             sweep_text = sweep_doc(), touchstone_doc_text = touchstone_doc(),
                             unsolvable_text = unsolvable_doc(), caution_text = caution_doc(),
                             model_warning_text = model_warning_doc(), result_text = result_doc(),
                             help_doc_text = help_doc(), optimize_text = optimize_doc(),
                             tolerance_text = tolerance_doc(), far_field_text = far_field_doc();
    m.doc() = module_text;
    // Each docstring starts with its own signature, the keyword inputs spelt out.
    py::options options;
    options.disable_function_signatures();
    unsolvable_type =
        PyErr_NewExceptionWithDoc("miran.Unsolvable", unsolvable_text.c_str(), PyExc_RuntimeError, nullptr);
    caution_type = PyErr_NewExceptionWithDoc("miran.Caution", caution_text.c_str(), PyExc_UserWarning, nullptr);
    model_warning_type =
        PyErr_NewExceptionWithDoc("miran.ModelWarning", model_warning_text.c_str(), caution_type, nullptr);
    py::dict result_namespace;
    result_namespace["__module__"] = "miran";
    result_namespace["__doc__"] = result_text;
    result_type =
        py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
            "Result", py::make_tuple(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyDict_Type))),
            result_namespace)
            .release()
            .ptr();
    if (!unsolvable_type || !caution_type || !model_warning_type) throw py::error_already_set();
    m.add_object("Unsolvable", py::handle(unsolvable_type));
    m.add_object("Caution", py::handle(caution_type));
    m.add_object("ModelWarning", py::handle(model_warning_type));
    m.add_object("Result", py::handle(result_type));
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const refused_error& e) {
            raise_naming(PyExc_ValueError, e.what(), e.status.input, e.status.reason);
        } catch (const misfit_error& e) {
            raise_naming(PyExc_TypeError, e.what(), e.input, e.reason);
        } catch (const unsolvable_error& e) {
            PyErr_SetString(unsolvable_type, e.what());
        }
    });
    m.def(
        "analyses", [] { return to_python(catalog_json()); }, analyses_text.c_str());
    m.def("run", &run_analysis, py::arg("name"), py::pos_only(), run_text.c_str());
    m.def("sweep", &sweep_analysis, py::arg("name"), py::pos_only(), sweep_text.c_str());
    m.def("far_field", &far_field_of, py::arg("name"), py::pos_only(), far_field_text.c_str());
    m.def("touchstone", &touchstone_of, py::arg("result"), py::arg("path") = py::none(), py::arg("z0_ohm") = py::none(),
          touchstone_doc_text.c_str());
    m.def("optimize", &optimize_of, py::arg("name"), py::pos_only(), py::kw_only(), py::arg("vary"), py::arg("goals"),
          py::arg("band") = py::none(), py::arg("method") = "local", py::arg("starts") = 1, py::arg("seed") = 1,
          py::arg("max_evals") = 2000, py::arg("allow_warnings") = false, py::arg("jobs") = 0, optimize_text.c_str());
    m.def("tolerance", &tolerance_of, py::arg("name"), py::pos_only(), py::kw_only(), py::arg("scatter"),
          py::arg("samples") = 1000, py::arg("seed") = 1, py::arg("goals") = py::none(),
          py::arg("allow_warnings") = false, py::arg("jobs") = 0, tolerance_text.c_str());
    // Not in __all__: `from miran import *` keeps Python's own help.
    m.def("help", &help_of, py::arg("name"), help_doc_text.c_str());
    m.attr("__version__") = MIRAN_VERSION;
    // The docstrings of what the package's Python side adds (miran/_interop.py).
    m.attr("_to_network_doc") = to_network_doc();
    m.attr("_to_dataframe_doc") = to_dataframe_doc();
    m.attr("__all__") = py::list(py::make_tuple("analyses", "run", "sweep", "far_field", "touchstone", "optimize",
                                                "tolerance", "Result", "Unsolvable", "Caution", "ModelWarning"));
}
