#pragma once
// What the Python module says about itself, written from the catalogue: the
// docstrings and the type stub an editor completes input names from.
#include <string>

#include "numeric/analysis_catalog.h"

namespace miran::python {

std::string module_doc();
std::string analyses_doc();
// run's docstring names the analyses; miran.help(name) and the stub's overloads give each one's
// inputs with unit, default and range, and its outputs.
std::string run_doc();
std::string sweep_doc();
std::string touchstone_doc();
std::string far_field_doc();
std::string unsolvable_doc();
std::string caution_doc();
std::string model_warning_doc();
std::string result_doc();
std::string help_doc();
std::string optimize_doc();
std::string tolerance_doc();
std::string to_network_doc();
std::string to_dataframe_doc();

// One analysis: its summary, inputs, outputs (with the complex ones) and tables.
std::string analysis_doc(const numeric::analysis_desc& a);

// The text of miran/__init__.pyi.
std::string python_stub();

}  // namespace miran::python
