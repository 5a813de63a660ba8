#pragma once
// A small dense complex system A X = B solved by Gauss-Jordan elimination with partial
// pivoting, double precision: the port matrices of arrays (a dozen ports), not the
// moment-method matrices (pws_kernel's packed solver).
#include <complex>
#include <cstddef>
#include <vector>

namespace miran::numeric {

// a: n x n, b: n x m, both row-major; b becomes A^-1 B and a is spent. False, with b
// left unfinished, when A is singular or an entry leaves the number range.
bool solve_dense(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b, size_t n, size_t m);

}  // namespace miran::numeric
