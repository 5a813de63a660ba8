// Compiled once per vector unit (Highway's foreach_target); row_kernel picks one at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "arrays/directivity_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "arrays/directivity_rows.h"
#include "numeric/vector_unit.h"

namespace miran::arrays {

using numeric::active_vector_unit;

HWY_BEFORE_NAMESPACE();
namespace directivity_rows {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using df = hn::ScalableTag<float>;
using vf = hn::Vec<df>;

// x - 2 pi round(x / 2 pi), within -pi..pi: the factors' magnitudes are periodic,
// and the sines then see arguments they evaluate to full precision (Highway's Sin
// and Cos: 3 ulp on |x| <= 39000). The first part of 2 pi has 8 bits, so its product
// stays exact without FMA for |x| up to 4E5.
HWY_INLINE vf reduce(df d, vf x) {
    const vf n = hn::Round(hn::Mul(x, hn::Set(d, 0.159154937f)));
    x = hn::NegMulAdd(n, hn::Set(d, 6.28125f), x);
    x = hn::NegMulAdd(n, hn::Set(d, 1.935307169e-3f), x);
    return hn::NegMulAdd(n, hn::Set(d, 1.025313168e-11f), x);
}

// e^(j i a) for i = 0..n-1, lane by lane, at re[i N] and im[i N]. Every 16th power is
// evaluated directly and the ones between by the recurrence, so the recurrence's
// rounding (about 2 ulp a step) never builds past some 30 ulp; |i a| <= 1024 pi.
HWY_INLINE void power_table(df d, vf a, int n, float* HWY_RESTRICT re, float* HWY_RESTRICT im) {
    const size_t lanes = hn::Lanes(d);
    const vf zr = hn::Cos(d, a);
    const vf zi = hn::Sin(d, a);
    for (int i0 = 0; i0 < n; i0 += 16) {
        const vf angle = hn::Mul(hn::Set(d, float(i0)), a);
        vf pr = i0 == 0 ? hn::Set(d, 1.0f) : hn::Cos(d, angle);
        vf pi = i0 == 0 ? hn::Zero(d) : hn::Sin(d, angle);
        const int end = std::min(n, i0 + 16);
        for (int i = i0; i < end; ++i) {
            hn::Store(pr, d, re + size_t(i) * lanes);
            hn::Store(pi, d, im + size_t(i) * lanes);
            const vf t = hn::MulSub(pr, zr, hn::Mul(pi, zi));
            pi = hn::MulAdd(pr, zi, hn::Mul(pi, zr));
            pr = t;
        }
    }
}

// Sum of c(i) w^i and of c(i) conj(w)^i from the four real sums both share.
struct line_pair {
    vf re_plus, im_plus, re_minus, im_minus;
};

HWY_INLINE line_pair pair_of(vf a, vf b, vf c, vf e) {
    return {hn::Sub(a, b), hn::Add(c, e), hn::Add(a, b), hn::Sub(e, c)};
}

HWY_INLINE line_pair line_sums(df d, const float* c_re, const float* c_im, int n, const float* re, const float* im) {
    const size_t lanes = hn::Lanes(d);
    // Two sets of sums, so that the multiply-adds do not wait on each other.
    vf a0 = hn::Zero(d), b0 = hn::Zero(d), c0 = hn::Zero(d), e0 = hn::Zero(d);
    vf a1 = hn::Zero(d), b1 = hn::Zero(d), c1 = hn::Zero(d), e1 = hn::Zero(d);
    int i = 0;
    for (; i + 1 < n; i += 2) {
        const vf x0 = hn::Load(d, re + size_t(i) * lanes), y0 = hn::Load(d, im + size_t(i) * lanes);
        const vf x1 = hn::Load(d, re + size_t(i + 1) * lanes), y1 = hn::Load(d, im + size_t(i + 1) * lanes);
        const vf ar0 = hn::Set(d, c_re[i]), ai0 = hn::Set(d, c_im[i]);
        const vf ar1 = hn::Set(d, c_re[i + 1]), ai1 = hn::Set(d, c_im[i + 1]);
        a0 = hn::MulAdd(ar0, x0, a0), b0 = hn::MulAdd(ai0, y0, b0);
        c0 = hn::MulAdd(ar0, y0, c0), e0 = hn::MulAdd(ai0, x0, e0);
        a1 = hn::MulAdd(ar1, x1, a1), b1 = hn::MulAdd(ai1, y1, b1);
        c1 = hn::MulAdd(ar1, y1, c1), e1 = hn::MulAdd(ai1, x1, e1);
    }
    if (i < n) {
        const vf x0 = hn::Load(d, re + size_t(i) * lanes), y0 = hn::Load(d, im + size_t(i) * lanes);
        const vf ar0 = hn::Set(d, c_re[i]), ai0 = hn::Set(d, c_im[i]);
        a0 = hn::MulAdd(ar0, x0, a0), b0 = hn::MulAdd(ai0, y0, b0);
        c0 = hn::MulAdd(ar0, y0, c0), e0 = hn::MulAdd(ai0, x0, e0);
    }
    return pair_of(hn::Add(a0, a1), hn::Add(b0, b1), hn::Add(c0, c1), hn::Add(e0, e1));
}

HWY_INLINE vf norm(vf re, vf im) { return hn::MulAdd(re, re, hn::Mul(im, im)); }

// f(k) for k = 0..K-1, unrolled: a step taken for every argument before the next step, so
// that independent chains sit side by side and overlap instead of waiting on their own latency.
template <size_t K, class F>
HWY_INLINE void each(F&& f) {
    [&]<size_t... k>(std::index_sequence<k...>) { (f(k), ...); }
    (std::make_index_sequence<K>{});
}

// Highway's Sin (3 ulp on |x| <= 39000) in place on K arguments, its operations in its order,
// so its results. Two changes of route, not of value: the quadrant q = trunc(|x| / pi + 1/2)
// stays a float (its parity read from the low bit of q + 2^23), and the two sign bits are
// combined by an integer add, which is their xor but runs beside the multiply-adds. The first
// Small arguments lie within about +-pi/2, where q is 0 but in the last ulp before pi/2, and
// the reduction by q = 0 returns |x| as it is: it is taken for them only where a lane needs it.
template <size_t Small, size_t K>
HWY_INLINE void sines(df d, vf (&x)[K]) {
    const hn::RebindToSigned<df> di;
    const vf one_over_pi = hn::Set(d, 0.31830988618379067153f), half = hn::Set(d, 0.5f);
    const vf pi0 = hn::Set(d, -3.140625f), pi1 = hn::Set(d, -0.0009670257568359375f);
    const vf pi2 = hn::Set(d, -6.2771141529083251953e-7f), pi3 = hn::Set(d, -1.2154201256553420762e-10f);
    const vf k0 = hn::Set(d, -1.66666597127914428710938e-1f), k1 = hn::Set(d, +8.33307858556509017944336e-3f);
    const vf k2 = hn::Set(d, -1.981069071916863322258e-4f), k3 = hn::Set(d, +2.6083159809786593541503e-6f);
    const vf low_bit = hn::Set(d, 8388608.0f);
    vf sign[K], q[K], r[K];
    each<K>([&](size_t k) {
        r[k] = hn::Abs(x[k]);
        sign[k] = hn::Xor(r[k], x[k]);
    });
    each<K>([&](size_t k) { q[k] = hn::Trunc(hn::MulAdd(r[k], one_over_pi, half)); });
    auto reduce_from = [&](auto first) {
        auto part = [&](vf c) {
            each<K>([&](size_t k) {
                if (k >= first) r[k] = hn::MulAdd(q[k], c, r[k]);
            });
        };
        part(pi0), part(pi1), part(pi2), part(pi3);
    };
    vf small_q = hn::Zero(d);
    each<Small>([&](size_t k) { small_q = hn::Max(small_q, q[k]); });
    if (Small > 0 && hn::AllFalse(d, hn::Gt(small_q, hn::Zero(d))))
        reduce_from(std::integral_constant<size_t, Small>());
    else
        reduce_from(std::integral_constant<size_t, 0>());
    each<K>([&](size_t k) {
        const auto odd = hn::ShiftLeft<31>(hn::BitCast(di, hn::Add(q[k], low_bit)));
        r[k] = hn::Xor(r[k], hn::BitCast(d, hn::Add(odd, hn::BitCast(di, sign[k]))));
    });
    vf y[K], e[K];
    each<K>([&](size_t k) { y[k] = hn::Mul(r[k], r[k]); });
    each<K>(
        [&](size_t k) { e[k] = hn::MulAdd(hn::Mul(y[k], y[k]), hn::MulAdd(k3, y[k], k2), hn::MulAdd(k1, y[k], k0)); });
    each<K>([&](size_t k) { x[k] = hn::MulAdd(e[k], hn::Mul(y[k], r[k]), r[k]); });
}

// sin(n x / 2) / (n sin(x / 2)) squared for K phases x at once, in place; magnitude 1 where
// sin(x / 2) vanishes (broadside and the exact grating lobes, after the reduction only x = 0).
template <size_t K>
HWY_INLINE void uniform_powers(df d, vf (&x)[K], const vf (&n)[K]) {
    const vf turns = hn::Set(d, 0.159154937f);
    vf t[K], s[2 * K];
    // x - 2 pi round(x / 2 pi), as reduce() takes it.
    each<K>([&](size_t k) { t[k] = hn::Round(hn::Mul(x[k], turns)); });
    each<K>([&](size_t k) { x[k] = hn::NegMulAdd(t[k], hn::Set(d, 6.28125f), x[k]); });
    each<K>([&](size_t k) { x[k] = hn::NegMulAdd(t[k], hn::Set(d, 1.935307169e-3f), x[k]); });
    each<K>([&](size_t k) { x[k] = hn::NegMulAdd(t[k], hn::Set(d, 1.025313168e-11f), x[k]); });
    each<K>([&](size_t k) {
        s[k] = hn::Mul(x[k], hn::Set(d, 0.5f));
        s[K + k] = hn::Mul(s[k], n[k]);
    });
    sines<K>(d, s);
    each<K>([&](size_t k) {
        const vf q = hn::Div(s[K + k], hn::Mul(s[k], n[k]));
        const vf f = hn::IfThenElse(hn::Lt(hn::Abs(s[k]), hn::Set(d, 1e-9f)), hn::Set(d, 1.0f), q);
        x[k] = hn::Mul(f, f);
    });
}

// Sums over the out axis of the row sums g(j) times w^j and times conj(w)^j.
struct out_sums {
    vf p1, p2, p3, p4;
};

HWY_INLINE void add_row(vf gr, vf gi, vf p, vf q, out_sums& s) {
    s.p1 = hn::MulAdd(gr, p, s.p1);
    s.p2 = hn::MulAdd(gi, q, s.p2);
    s.p3 = hn::MulAdd(gr, q, s.p3);
    s.p4 = hn::MulAdd(gi, p, s.p4);
}

// |AF|^2 of the four partners in row_partner order, for the general sum.
HWY_INLINE void general_powers(df d, const row_factor& f, const float* tin_re, const float* tin_im,
                               const float* tout_re, const float* tout_im, vf* power) {
    const size_t lanes = hn::Lanes(d);
    const int n_in = f.n_in;
    const float* c_re = f.re.data();
    const float* c_im = f.im.data();
    out_sums plus{hn::Zero(d), hn::Zero(d), hn::Zero(d), hn::Zero(d)};
    out_sums minus = plus;
    int j = 0;
    // Two rows at a time: each power of the table loaded once serves both.
    for (; j + 1 < f.n_out; j += 2) {
        const float* ar0 = c_re + size_t(j) * size_t(n_in);
        const float* ai0 = c_im + size_t(j) * size_t(n_in);
        const float* ar1 = ar0 + n_in;
        const float* ai1 = ai0 + n_in;
        vf a0 = hn::Zero(d), b0 = hn::Zero(d), c0 = hn::Zero(d), e0 = hn::Zero(d);
        vf a1 = hn::Zero(d), b1 = hn::Zero(d), c1 = hn::Zero(d), e1 = hn::Zero(d);
        for (int i = 0; i < n_in; ++i) {
            const vf x = hn::Load(d, tin_re + size_t(i) * lanes);
            const vf y = hn::Load(d, tin_im + size_t(i) * lanes);
            const vf r0 = hn::Set(d, ar0[i]), m0 = hn::Set(d, ai0[i]);
            const vf r1 = hn::Set(d, ar1[i]), m1 = hn::Set(d, ai1[i]);
            a0 = hn::MulAdd(r0, x, a0), b0 = hn::MulAdd(m0, y, b0);
            c0 = hn::MulAdd(r0, y, c0), e0 = hn::MulAdd(m0, x, e0);
            a1 = hn::MulAdd(r1, x, a1), b1 = hn::MulAdd(m1, y, b1);
            c1 = hn::MulAdd(r1, y, c1), e1 = hn::MulAdd(m1, x, e1);
        }
        const line_pair g0 = pair_of(a0, b0, c0, e0);
        const line_pair g1 = pair_of(a1, b1, c1, e1);
        const vf p0 = hn::Load(d, tout_re + size_t(j) * lanes), q0 = hn::Load(d, tout_im + size_t(j) * lanes);
        const vf p1 = hn::Load(d, tout_re + size_t(j + 1) * lanes), q1 = hn::Load(d, tout_im + size_t(j + 1) * lanes);
        add_row(g0.re_plus, g0.im_plus, p0, q0, plus);
        add_row(g0.re_minus, g0.im_minus, p0, q0, minus);
        add_row(g1.re_plus, g1.im_plus, p1, q1, plus);
        add_row(g1.re_minus, g1.im_minus, p1, q1, minus);
    }
    if (j < f.n_out) {
        const size_t at = size_t(j) * size_t(n_in);
        const line_pair g = line_sums(d, c_re + at, c_im + at, n_in, tin_re, tin_im);
        const vf p = hn::Load(d, tout_re + size_t(j) * lanes), q = hn::Load(d, tout_im + size_t(j) * lanes);
        add_row(g.re_plus, g.im_plus, p, q, plus);
        add_row(g.re_minus, g.im_minus, p, q, minus);
    }
    power[in_plus_out_plus] = norm(hn::Sub(plus.p1, plus.p2), hn::Add(plus.p3, plus.p4));
    power[in_plus_out_minus] = norm(hn::Add(plus.p1, plus.p2), hn::Sub(plus.p4, plus.p3));
    power[in_minus_out_plus] = norm(hn::Sub(minus.p1, minus.p2), hn::Add(minus.p3, minus.p4));
    power[in_minus_out_minus] = norm(hn::Add(minus.p1, minus.p2), hn::Sub(minus.p4, minus.p3));
}

#if HWY_TARGET == HWY_SCALAR
using dsum = hn::Rebind<double, df>;
HWY_INLINE hn::Vec<dsum> add_wide(dsum dd, hn::Vec<dsum> sum, vf v) { return hn::Add(sum, hn::PromoteTo(dd, v)); }
#else
// The row's sum in double: its thousands of terms would cost single precision digits.
using dsum = hn::Repartition<double, df>;
HWY_INLINE hn::Vec<dsum> add_wide(dsum dd, hn::Vec<dsum> sum, vf v) {
    const hn::Half<df> dh;
    sum = hn::Add(sum, hn::PromoteTo(dd, hn::LowerHalf(dh, v)));
    return hn::Add(sum, hn::PromoteTo(dd, hn::UpperHalf(dh, v)));
}
#endif

// The row's accumulators: the weighted powers of the sampled partners added in row_partner
// order, in double across the row.
struct row_sums {
    hn::Vec<dsum> sum;
    vf peak;
    bool sampled[4];
};

HWY_INLINE void add_powers(df d, const row_input& in, size_t b, const vf (&power)[4], row_sums& s) {
    const vf element = in.element ? hn::Load(d, in.element + b) : hn::Set(d, 2.0f);
    vf weighted = hn::Zero(d);
    each<4>([&](size_t k) {
        if (!s.sampled[k]) return;
        const vf p = hn::Mul(element, power[k]);
        s.peak = hn::Max(s.peak, p);
        weighted = hn::MulAdd(hn::Load(d, in.weight[k] + b), p, weighted);
    });
    s.sum = add_wide(dsum(), s.sum, weighted);
}

HWY_INLINE row_sums start_row(df d, const row_input& in) {
    row_sums s{hn::Zero(dsum()), hn::Zero(d), {}};
    std::copy(std::begin(in.sampled), std::end(in.sampled), s.sampled);
    return s;
}

HWY_INLINE row_output end_row(df d, const row_sums& s) {
    return {hn::GetLane(hn::SumOfLanes(dsum(), s.sum)), hn::GetLane(hn::MaxOfLanes(d, s.peak))};
}

// The closed factors: Out counts the out axis's factors, 0 (one element there: 1), 1 (towards
// +w only) or 2.
struct closed_constants {
    vf st, kd_in, kd_out, psi_in, psi_out, n_in, n_out;
};

// The factors of V vectors of samples from b on, all side by side: a sample's chain of
// operations is long, and only many of them at once keep the multiply-add ports busy.
template <int Out, size_t V>
HWY_INLINE void closed_samples(df d, const row_input& in, const closed_constants& c, size_t b, row_sums& s) {
    constexpr size_t factors = 2 + Out;
    const size_t lanes = hn::Lanes(d);
    vf x[V * factors], n[V * factors];
    each<V>([&](size_t v) {
        const vf a_in = hn::Mul(c.kd_in, hn::Mul(c.st, hn::Load(d, in.cos_in + b + v * lanes)));
        x[v * factors] = hn::Add(c.psi_in, a_in);
        x[v * factors + 1] = hn::Sub(c.psi_in, a_in);
        n[v * factors] = n[v * factors + 1] = c.n_in;
        if constexpr (Out > 0) {
            const vf a_out = hn::Mul(c.kd_out, hn::Mul(c.st, hn::Load(d, in.cos_out + b + v * lanes)));
            x[v * factors + 2] = hn::Add(c.psi_out, a_out);
            n[v * factors + 2] = c.n_out;
            if constexpr (Out > 1) x[v * factors + 3] = hn::Sub(c.psi_out, a_out), n[v * factors + 3] = c.n_out;
        }
    });
    uniform_powers(d, x, n);
    each<V>([&](size_t v) {
        const vf* p = x + v * factors;
        vf power[4];
        if constexpr (Out == 0) {
            power[in_plus_out_plus] = power[in_plus_out_minus] = p[0];
            power[in_minus_out_plus] = power[in_minus_out_minus] = p[1];
        } else {
            const vf y_minus = Out > 1 ? p[factors - 1] : hn::Set(d, 1.0f);
            power[in_plus_out_plus] = hn::Mul(p[0], p[2]);
            power[in_plus_out_minus] = hn::Mul(p[0], y_minus);
            power[in_minus_out_plus] = hn::Mul(p[1], p[2]);
            power[in_minus_out_minus] = hn::Mul(p[1], y_minus);
        }
        add_powers(d, in, b + v * lanes, power, s);
    });
}

// Flattened: the steps side by side are many small functions, past what the compiler would
// inline unasked.
template <int Out, size_t V>
[[gnu::flatten]] row_output closed_row(const row_input& in) {
    const df d;
    const size_t lanes = hn::Lanes(d);
    const row_factor& f = *in.factor;
    const closed_constants c{hn::Set(d, in.sin_theta),  hn::Set(d, f.kd_in),   hn::Set(d, f.kd_out),
                             hn::Set(d, f.psi_in),      hn::Set(d, f.psi_out), hn::Set(d, float(f.n_in)),
                             hn::Set(d, float(f.n_out))};
    row_sums s = start_row(d, in);
    size_t b = 0;
    for (; b + V * lanes <= size_t(in.samples); b += V * lanes)
        closed_samples<Out, V>(d, in, c, b, s);
    for (; b < size_t(in.samples); b += lanes)
        closed_samples<Out, 1>(d, in, c, b, s);
    return end_row(d, s);
}

row_output row_kernel_impl(const row_input& in) {
    const df d;
    const size_t lanes = hn::Lanes(d);
    const row_factor& f = *in.factor;
    if (f.mode == row_mode::closed) {
        // Vectors side by side as many as the registers hold (measured with AVX-512).
        if (f.n_out == 1) return closed_row<0, 3>(in);
        const bool out_minus = in.sampled[in_plus_out_minus] || in.sampled[in_minus_out_minus];
        return out_minus ? closed_row<2, 2>(in) : closed_row<1, 2>(in);
    }
    float* tin_re = in.scratch;
    float* tin_im = tin_re + size_t(f.n_in) * lanes;
    float* tout_re = tin_im + size_t(f.n_in) * lanes;
    float* tout_im = tout_re + size_t(f.n_out) * lanes;
    const vf st = hn::Set(d, in.sin_theta);
    const vf kd_in = hn::Set(d, f.kd_in);
    const vf kd_out = hn::Set(d, f.kd_out);
    row_sums s = start_row(d, in);
    for (size_t b = 0; b < size_t(in.samples); b += lanes) {
        const vf a_in = hn::Mul(kd_in, hn::Mul(st, hn::Load(d, in.cos_in + b)));
        const vf a_out = hn::Mul(kd_out, hn::Mul(st, hn::Load(d, in.cos_out + b)));
        vf power[4];
        power_table(d, reduce(d, a_in), f.n_in, tin_re, tin_im);
        power_table(d, reduce(d, a_out), f.n_out, tout_re, tout_im);
        if (f.mode == row_mode::separable) {
            const line_pair x = line_sums(d, f.re.data(), f.im.data(), f.n_in, tin_re, tin_im);
            const line_pair y = line_sums(d, f.out_re.data(), f.out_im.data(), f.n_out, tout_re, tout_im);
            const vf x_plus = norm(x.re_plus, x.im_plus), x_minus = norm(x.re_minus, x.im_minus);
            const vf y_plus = norm(y.re_plus, y.im_plus), y_minus = norm(y.re_minus, y.im_minus);
            power[in_plus_out_plus] = hn::Mul(x_plus, y_plus);
            power[in_plus_out_minus] = hn::Mul(x_plus, y_minus);
            power[in_minus_out_plus] = hn::Mul(x_minus, y_plus);
            power[in_minus_out_minus] = hn::Mul(x_minus, y_minus);
        } else {
            general_powers(d, f, tin_re, tin_im, tout_re, tout_im, power);
        }
        add_powers(d, in, b, power, s);
    }
    return end_row(d, s);
}
}  // namespace HWY_NAMESPACE
}  // namespace directivity_rows
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace directivity_rows {
// One entry per compiled target in Highway's order (the best first), then the fallback.
// Chosen here rather than through Highway's own library, which costs a batch run its
// start-up as it loads.
row_kernel_fn const kernels[] = {HWY_CHOOSE_TARGET_LIST(row_kernel_impl), HWY_CHOOSE_FALLBACK(row_kernel_impl)};
}  // namespace directivity_rows

row_kernel_fn row_kernel() {
    const int64_t chosen =
        (HWY_CHOSEN_TARGET_SHIFT(numeric::vector_unit_targets() & HWY_TARGETS) | HWY_CHOSEN_TARGET_MASK_SCALAR) &
        HWY_CHOSEN_TARGET_MASK_TARGETS;
    // Bit 0 of Highway's mask is its "not chosen yet", which has no entry here.
    return directivity_rows::kernels[__builtin_ctzll(static_cast<unsigned long long>(chosen)) - 1];
}

std::size_t row_scratch_floats(const row_factor& f) { return std::size_t(f.n_in + f.n_out) * 2 * row_lanes + 16; }
#endif

}  // namespace miran::arrays
