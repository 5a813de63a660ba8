// Compiled once per vector unit (Highway's foreach_target); row_kernel picks one at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "arrays/directivity_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include <algorithm>
#include <cstddef>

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

// sin(n x / 2) / (n sin(x / 2)) squared, magnitude 1 where sin(x / 2) vanishes
// (broadside and the exact grating lobes, after the reduction only x = 0).
HWY_INLINE vf uniform_power(df d, vf x, int n) {
    const vf h = hn::Mul(reduce(d, x), hn::Set(d, 0.5f));
    const vf s = hn::Sin(d, h);
    const vf q = hn::Div(hn::Sin(d, hn::Mul(h, hn::Set(d, float(n)))), hn::Mul(s, hn::Set(d, float(n))));
    const vf f = hn::IfThenElse(hn::Lt(hn::Abs(s), hn::Set(d, 1e-9f)), hn::Set(d, 1.0f), q);
    return hn::Mul(f, f);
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

row_output row_kernel_impl(const row_input& in) {
    const df d;
    const dsum dd;
    const size_t lanes = hn::Lanes(d);
    const row_factor& f = *in.factor;
    float* tin_re = in.scratch;
    float* tin_im = tin_re + size_t(f.n_in) * lanes;
    float* tout_re = tin_im + size_t(f.n_in) * lanes;
    float* tout_im = tout_re + size_t(f.n_out) * lanes;
    const vf st = hn::Set(d, in.sin_theta);
    const vf kd_in = hn::Set(d, f.kd_in);
    const vf kd_out = hn::Set(d, f.kd_out);
    const bool out_minus = in.sampled[in_plus_out_minus] || in.sampled[in_minus_out_minus];
    auto sum = hn::Zero(dd);
    vf peak = hn::Zero(d);
    for (size_t b = 0; b < size_t(in.samples); b += lanes) {
        const vf a_in = hn::Mul(kd_in, hn::Mul(st, hn::Load(d, in.cos_in + b)));
        const vf a_out = hn::Mul(kd_out, hn::Mul(st, hn::Load(d, in.cos_out + b)));
        vf power[4];
        if (f.mode == row_mode::closed) {
            const vf psi_in = hn::Set(d, f.psi_in);
            const vf psi_out = hn::Set(d, f.psi_out);
            const vf x_plus = uniform_power(d, hn::Add(psi_in, a_in), f.n_in);
            const vf x_minus = uniform_power(d, hn::Sub(psi_in, a_in), f.n_in);
            vf y_plus = hn::Set(d, 1.0f);
            vf y_minus = y_plus;
            if (f.n_out > 1) {
                y_plus = uniform_power(d, hn::Add(psi_out, a_out), f.n_out);
                if (out_minus) y_minus = uniform_power(d, hn::Sub(psi_out, a_out), f.n_out);
            }
            power[in_plus_out_plus] = hn::Mul(x_plus, y_plus);
            power[in_plus_out_minus] = hn::Mul(x_plus, y_minus);
            power[in_minus_out_plus] = hn::Mul(x_minus, y_plus);
            power[in_minus_out_minus] = hn::Mul(x_minus, y_minus);
        } else {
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
        }
        const vf element = in.element ? hn::Load(d, in.element + b) : hn::Set(d, 2.0f);
        vf weighted = hn::Zero(d);
        for (int k = 0; k < 4; ++k) {
            if (!in.sampled[k]) continue;
            const vf p = hn::Mul(element, power[k]);
            peak = hn::Max(peak, p);
            weighted = hn::MulAdd(hn::Load(d, in.weight[k] + b), p, weighted);
        }
        sum = add_wide(dd, sum, weighted);
    }
    return {hn::GetLane(hn::SumOfLanes(dd, sum)), hn::GetLane(hn::MaxOfLanes(d, peak))};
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
