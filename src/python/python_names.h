#pragma once
// How the catalogue's names read in Python: the complex values the module offers
// beside a real and an imaginary part, and the type names of the stub.
#include <string>
#include <string_view>
#include <vector>

#include "numeric/analysis_catalog.h"

namespace miran::python {

// zin_re_ohm and zin_im_ohm (same unit) are also offered as zin_ohm, one complex value.
struct complex_pair {
    size_t re = 0;  // positions among the outputs (or a table's columns)
    size_t im = 0;
    std::string name;
};
std::vector<complex_pair> complex_pairs(const std::vector<numeric::output_desc>& outputs);

// "dipole-rcs" -> "DipoleRcs", "e_plane" -> "EPlane".
std::string camel_name(std::string_view name);

}  // namespace miran::python
