/*
 * Reduces a to the identity one column at a time and applies every row operation to b as well, so
 * b ends as the solution. The caller must size a to n * n and b to n * m, since neither is
 * checked.
 */
#include "numeric/dense_solve.h"

#include <cmath>
#include <utility>

namespace miran::numeric {

bool solve_dense(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b, size_t n, size_t m) {
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t i = c + 1; i < n; ++i)
            if (std::abs(a[i * n + c]) > std::abs(a[p * n + c])) p = i;
        const double largest = std::abs(a[p * n + c]);
        // Written as a negation so that a NaN pivot fails too, since NaN > 0 is false.
        if (!(largest > 0) || !std::isfinite(largest)) return false;
        for (size_t k = 0; k < n; ++k)
            std::swap(a[c * n + k], a[p * n + k]);
        for (size_t k = 0; k < m; ++k)
            std::swap(b[c * m + k], b[p * m + k]);
        // Copied first: the loop below turns a[c * n + c] into 1 at k = c.
        const std::complex<double> d = a[c * n + c];
        for (size_t k = 0; k < n; ++k)
            a[c * n + k] /= d;
        for (size_t k = 0; k < m; ++k)
            b[c * m + k] /= d;
        for (size_t i = 0; i < n; ++i) {
            if (i == c) continue;
            const std::complex<double> f = a[i * n + c];
            for (size_t k = 0; k < n; ++k)
                a[i * n + k] -= f * a[c * n + k];
            for (size_t k = 0; k < m; ++k)
                b[i * m + k] -= f * b[c * m + k];
        }
    }
    for (const auto& v : b)
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) return false;
    return true;
}

}  // namespace miran::numeric
