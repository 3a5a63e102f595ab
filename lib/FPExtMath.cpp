// FPExtMath.cpp: the cores of the accurate functions (detail/working/ExtMath.h).
//
//   expm1_near, exp_ext, expm1_ext      the exponential
//   log_split, log1p_near, log_ext,     the logarithm
//   log1p_ext
//   atan_unit, atan2_ext                the arc tangent
//
// Each core has one shape, as the public functions do: a block with its
// algorithm, its term or step count and its error, then the body. P = 64L is
// the precision of the argument's limbs; an ulp is 2^-(P-1) relative.

#include "detail/working/ExtMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace bigfp::detail {

// ---- ratio_series(x, m, p, q) ------------------------------------------------------
// Algorithm: S = sum_{t<m} c_t x^t with c_0 = 1 and c_t = c_(t-1) p(t)/q(t),
//            by rectangular splitting (Paterson and Stockmeyer): the powers
//            x^1 .. x^k, k = round(sqrt m), then from the top block down
//            U <- U x^k and, for l = k .. 1 with t = i + l, U <- U p(t)/q(t) +
//            x^(l-1), two steps at once as (U p(t) + q(t) x^(l-1)) p(t-1) /
//            (q(t) q(t-1)) + x^(l-2) (one limb division per two terms), so
//            that U = sum_t (c_t / c_i) x^(t-i) over the terms from i up:
//            k + m/k products and about m limb operations. The block from
//            term i runs at the limbs of P + 64 + i log2|x| bits (at least
//            one), since its sum reaches S multiplied by c_i x^i.
// Error:     (stated for |x| <= 1/2, p <= q, q(t) q(t-1) >= 6 and
//            1/2 <= S <= 4/3, its callers' case) the truncations of a step
//            are a few units of the last place of the intermediate, which
//            holds |x|^(l-1) q(t) and is divided by q(t) q(t-1), and those
//            before are multiplied by p/q <= 1 and, at a block's end, by
//            |x|^k: in the block from term 0, at P bits, the steps with l >= 3
//            add below |x| units of 2^-(P-1) each and the last two below 2
//            each, so that U is within 5 units; a block from term i > 0 adds
//            as many units of its own precision, times |x|^i <= 2^-(P' - P
//            - 64), below 2^-58 units in all; the powers, l ulps of |x|^l,
//            add below one: within 13 ulps of S (S >= 1/2).
Ext ratio_series(const Ext& x, i64 m, u64 (*p)(i64), u64 (*q)(i64))
{
    const int L = x.limbs();
    const i64 P = 64 * i64{L};
    const i64 k = std::max<i64>(1, std::llround(std::sqrt(static_cast<double>(m))));
    std::vector<Ext> X;
    X.reserve(static_cast<std::size_t>(k + 1));
    X.push_back(ext_u64(1, L));
    X.push_back(x);
    for (i64 l = 2; l <= k; ++l) X.push_back(X[static_cast<std::size_t>(l - 1)] * x);
    auto times = [](const Ext& v, u64 f) { return f == 1 ? v : mul_u(v, f); };
    // The limbs of the block from term i: |x|^i < 2^(x.e i).
    auto limbs_from = [&](i64 i) {
        const i64 bits = P + 64 + x.e * i;
        return static_cast<int>(std::clamp<i64>((bits + 63) / 64, 1, L));
    };
    const i64 blocks = (m + k - 1) / k;
    Ext U(limbs_from((blocks - 1) * k));
    for (i64 j = blocks - 1; j >= 0; --j) {
        const i64 i = j * k;
        const int Lj = limbs_from(i);
        U = resized(U, Lj);
        if (!U.zero()) U = U * resized(X[static_cast<std::size_t>(k)], Lj);
        i64 l = k;
        for (; l >= 2; l -= 2) {
            const i64 t = i + l;
            const Ext V =
                times(times(U, p(t)) + mul_u(resized(X[static_cast<std::size_t>(l - 1)], Lj), q(t)), p(t - 1));
            U = div_u(V, q(t) * q(t - 1)) + X[static_cast<std::size_t>(l - 2)];
        }
        if (l == 1) U = div_u(times(U, p(i + 1)), q(i + 1)) + X[0];
    }
    return U;
}

// ---- expm1_near(r) ----------------------------------------------------------------
// Algorithm: up to P = 512, expm1_horner (below). Beyond, x = r 2^-s,
//            e^x - 1 = x S with S = sum_{t<m} x^t / (t+1)! by ratio_series
//            (p = 1, q(t) = t + 1), then s doublings t <- t (t + 2), since
//            e^2x - 1 = t (t + 2): e^r - 1 keeps its relative accuracy however
//            small r is.
// Terms:     |x| < 2^-b with b = floor(sqrt(P) / 2.8) (11 at P = 1024, 16 at
//            2^11, 32 at 2^13), s = max(0, b + log2|r|) halvings, and the
//            least m with m b + log2((m+1)!) >= P + 3 (m = 215 at 2^13): about
//            2 sqrt(m) + s products where the fixed coefficients of Horner's
//            rule took m + s with m <= 20 and s near P/20.
// Error:     the tail is below 2^-(P+2) of S >= 0.78 (|x| <= 1/2);
//            ratio_series within 13 ulps, the product x S one more: 14. Each
//            doubling adds 2 ulps and multiplies what came before by at most
//            1 + t/(t + 2) (their product stays below 1.4): within
//            20 + 3s ulps, s <= b + 1: 56 at P = 1024, 71 at 2^11 and 119 at
//            2^13, below expm1_horner's 5 + 3(b + 1) with its b = (P - 43)/20.
namespace {

// Up to this precision expm1_near takes b = sqrt(P/2) halvings and Horner's
// rule on integer coefficients (no limb division per term).
constexpr i64 kExpm1HornerBits = 512;

// expm1_near for P <= kExpm1HornerBits: x = r 2^-s with b = max(sqrt(P/2),
// (P - 62)/20), the sum x + x^2/2! + ... + x^m/m! by Horner's rule on the
// integer coefficients m!/i! (m <= 20, so that m! fits a limb; the least m
// with m b + log2((m+1)!) >= P + 2) and one limb division by m!, then the
// doublings: within 5 + 3s ulps.
Ext expm1_horner(const Ext& r)
{
    const int L = r.limbs();
    const i64 P = 64 * i64{L};
    const i64 b = std::max<i64>(static_cast<i64>(std::sqrt(static_cast<double>(P) / 2.0)), (P - 62 + 19) / 20);
    const i64 s = std::max<i64>(0, r.e + b);
    const double small = static_cast<double>(s - r.e);  // |r'| < 2^-small
    int m = 1;
    double fact = 1.0;  // log2((m+1)!) + 1
    for (;; ++m) {
        fact += std::log2(static_cast<double>(m + 1));
        if (m * small + fact >= static_cast<double>(P + 3) || m == 20) break;
    }
    const Ext x = ldexp(r, -s);
    u64 c[21];
    c[m] = 1;
    for (int i = m - 1; i >= 1; --i) c[i] = c[i + 1] * static_cast<u64>(i + 1);
    Ext q = ext_u64(1, L);
    for (int i = m - 1; i >= 1; --i) q = q * x + ext_u64(c[i], L);
    Ext t = div_u(q * x, c[1]);
    const Ext two = ext_u64(2, L);
    for (i64 i = 0; i < s; ++i) t = t * (t + two);
    return t;
}

}  // namespace

Ext expm1_near(const Ext& r)
{
    const int L = r.limbs();
    const i64 P = 64 * i64{L};
    if (r.zero() || r.e < -(P + 1)) return r;  // e^r - 1 = r (1 + r/2 + ...)
    if (P <= kExpm1HornerBits) return expm1_horner(r);
    const i64 b = static_cast<i64>(std::sqrt(static_cast<double>(P)) / 2.8);
    const i64 s = std::max<i64>(0, r.e + b);
    const double small = static_cast<double>(s - r.e);  // |x| < 2^-small
    i64 m = 1;
    for (double fact = 0.0;; ++m) {  // fact = log2((m+1)!)
        fact += std::log2(static_cast<double>(m + 1));
        if (static_cast<double>(m) * small + fact >= static_cast<double>(P + 3)) break;
    }
    const Ext x = ldexp(r, -s);
    Ext t = x * ratio_series(x, m, [](i64) { return u64{1}; }, [](i64 t) { return static_cast<u64>(t + 1); });
    const Ext two = ext_u64(2, L);
    for (i64 i = 0; i < s; ++i) t = t * (t + two);
    return t;
}

// ---- exp_ext(x) -----------------------------------------------------------------------
// Algorithm: below 1/2 in magnitude, 1 + expm1_near(x). Otherwise k = the
//            nearest integer to x / ln 2 (from doubles: |x| < 2^40 keeps it
//            within 2^-12 of the true quotient), r = x - k ln 2 with ln 2 and
//            the difference at one limb more, |r| <= 0.35, and
//            e^x = (1 + expm1_near(r)) 2^k.
// Terms:     those of expm1_near, one limb product and one subtraction.
// Error:     r is within 2^-(P+20) of x - k ln 2 exactly; with expm1_near's
//            bound (40 ulps up to P = 256) of a value below 0.42 and the final
//            addition, within that bound and 8 ulps: 48 up to P = 256
//            (measured 5 there, 43 at P = 2048).
Ext exp_ext(const Ext& x)
{
    const int L = x.limbs();
    const Ext one = ext_u64(1, L);
    if (x.zero()) return one;
    if (x.e <= -1) return expm1_near(x) + one;
    const i64 k = std::llround(to_double(x) * 1.4426950408889634);
    const Ext kl = mul_u(constant(Constant::Ln2, L + 1), static_cast<u64>(std::llabs(k)));
    const Ext wide = resized(x, L + 1);
    const Ext r = resized(k < 0 ? wide + kl : wide - kl, L);
    return ldexp(expm1_near(r) + one, k);
}

// ---- expm1_ext(x) ---------------------------------------------------------------------
// Algorithm: expm1_near(x) below 1/2 in magnitude, e^x - 1 beyond, where e^x
//            is at least 1.6 or at most 0.61, so that the subtraction loses at
//            most 2 bits.
// Error:     within expm1_near's bound and 10 ulps: 50 up to P = 256
//            (measured 11 there, 62 at P = 1024, 112 at 2048).
Ext expm1_ext(const Ext& x)
{
    if (x.zero() || x.e <= -1) return expm1_near(x);
    return exp_ext(x) - ext_u64(1, x.limbs());
}

// ---- log_split(x) ---------------------------------------------------------------------
// x = f 2^E with f in [1/2, 1); below 1/sqrt 2, f is doubled and E lowered.
// u = f - 1 is exact: its magnitude is below 1/2 and its last bit is f's.
LogSplit log_split(const Ext& x)
{
    constexpr u64 kRootHalf = 0xB504F333F9DE6484u;  // 2^64 / sqrt 2, rounded down
    const int L = x.limbs();
    Ext f = abs(x);
    f.e = 0;
    i64 E = x.e;
    if (f.m()[L - 1] < kRootHalf) {
        f.e = 1;
        --E;
    }
    return LogSplit{E, f - ext_u64(1, L)};
}

// ---- log1p_near(u) --------------------------------------------------------------------
// Algorithm: Halley's iteration on e^y = 1 + u written with expm1, so that it
//            keeps the relative accuracy of tiny u:
//              y <- y + 2 (u - expm1(y)) / (2 + u + expm1(y)),
//            from the double log1p(u) (about 50 correct bits; for |u| below
//            2^-60, from y = u). Each step triples the correct bits and runs at
//            the limbs that its result needs, the last at u's.
// Steps:     1 at P = 128, 2 at P = 256 and 512, 3 up to P = 1344; each one
//            expm1_near and one division, the division at the limbs of the
//            bits the correction needs (P less those already correct, and 64).
// Error:     the last step's correction inherits expm1_near's bound (40 ulps
//            up to P = 256) of a value near y, the update adds one: within
//            that bound and 10 ulps, 50 up to P = 256 (measured 9 there, 46 at
//            P = 1024, 94 at 2048).
Ext log1p_near(const Ext& u)
{
    const int L = u.limbs();
    const i64 P = 64 * i64{L};
    if (u.zero() || u.e < -(P + 1)) return u;  // ln(1 + u) = u (1 - u/2 + ...)
    Ext y = u;  // for |u| < 2^-60: relative error below |u|/2
    i64 bits = -u.e;
    if (u.e >= -60) {
        y = ext_double(std::log1p(to_double(u)), 1);
        bits = 50;
    }
    for (;;) {
        const i64 want = 3 * bits - 4;
        const int Lk = static_cast<int>(std::min<i64>(L, (want + 8 + 63) / 64));
        y = resized(y, Lk);
        const Ext uk = resized(u, Lk);
        const Ext E = expm1_near(y);
        const Ext D = uk - E;
        const Ext S = (uk + E) + ext_u64(2, Lk);
        // The correction 2D/S is below 2^-(bits-2) |y|: its quotient at the
        // limbs of 64Lk - bits + 64 bits errs by below 2^-(64Lk+58) |y|.
        const int Lq = static_cast<int>(std::clamp<i64>((64 * i64{Lk} - bits + 64 + 63) / 64, 1, Lk));
        y = y + ldexp(resized(D, Lq) / resized(S, Lq), 1);
        bits = std::min<i64>(want, 64 * i64{Lk} - 6);
        if (Lk == L && bits >= P - 6) break;
    }
    return y;
}

// ---- log_ext(x) -------------------------------------------------------------------------
// Algorithm: x = 2^E (1 + u) by log_split, ln x = E ln 2 + log1p_near(u),
//            |log1p_near(u)| <= 0.35 < ln 2, so the sum cancels at most one bit.
// Error:     within log1p_near's bound and 2 ulps: 52 up to P = 256 (measured
//            12 there, 50 at P = 1024, 100 at 2048).
Ext log_ext(const Ext& x)
{
    const LogSplit s = log_split(x);
    const Ext y = log1p_near(s.u);
    if (s.E == 0) return y;
    Ext k = mul_u(constant(Constant::Ln2, x.limbs()), static_cast<u64>(std::llabs(s.E)));
    if (s.E < 0) k = negated(k);
    return k + y;
}

// ---- log1p_ext(u) ----------------------------------------------------------------------
// Algorithm: log1p_near(u) for |u| < 1/4; otherwise log_ext(1 + u): 1 + u is
//            within one ulp, which moves the result, at least ln(5/4) = 0.22 in
//            magnitude, by at most 2^-(P-1) absolutely.
// Error:     within log_ext's bound: 52 ulps up to P = 256 (measured 8 there,
//            41 at P = 1024, 95 at 2048).
Ext log1p_ext(const Ext& u)
{
    if (u.zero() || u.e <= -2) return log1p_near(u);
    return log_ext(u + ext_u64(1, u.limbs()));
}

// ---- atan_unit(t) -----------------------------------------------------------------------
// Algorithm: h halvings of the angle, t <- t / (1 + sqrt(1 + t^2)), until
//            t < 2^-g, then the alternating series
//              atan t = t (1 - T/3 + T^2/5 - ...), T = t^2,
//            by Horner's rule up to P = 512, by ratio_series beyond (x = -T,
//            p(t) = 2t - 1, q(t) = 2t + 1), and the sum times 2^h.
// Terms:     g = max(3, sqrt(P/8)) (4 at P = 128, 5 at 256) up to P = 512,
//            g = max(3, cbrt(P) / 2.5) beyond (4 at P = 1024, 8 at 2^13),
//            where a halving (a root and a division) costs more than the
//            terms it saves; h <= g halvings, since each at least halves t
//            (1 + sqrt(1 + t^2) >= 2) and t starts at most 1; m <=
//            ceil((P+3) / (2g)) terms.
// Error:     a halving is within 8 ulps, and atan passes a relative error of
//            its argument on at most one for one (t / ((1 + t^2) atan t) <= 1);
//            the tail is below 2^-(P+3). Horner's rule: each term within 2
//            ulps, within 8h + 2m + 4 ulps, the bound detail/working/ExtMath.h
//            states. ratio_series: within 13 ulps of its sum, T's ulp, whose
//            share is below T/3, and the product t q one more: within 8h + 16.
Ext atan_unit(Ext t)
{
    const int L = t.limbs();
    const i64 P = 64 * i64{L};
    if (t.zero() || t.e < -(P / 2 + 1)) return t;  // atan t = t (1 - t^2/3 + ...)
    const bool horner = P <= 512;
    const i64 g = horner ? std::max<i64>(3, static_cast<i64>(std::sqrt(static_cast<double>(P) / 8.0)))
                         : std::max<i64>(3, static_cast<i64>(std::cbrt(static_cast<double>(P)) / 2.5));
    const Ext one = ext_u64(1, L);
    i64 h = 0;
    while (t.e > -g) {
        t = t / (one + ext_sqrt(one + t * t));
        ++h;
    }
    const Ext T = t * t;
    const i64 m = (P + 3 + 2 * (-t.e) - 1) / (2 * (-t.e));
    if (!horner) {
        const Ext q = ratio_series(negated(T), m, [](i64 k) { return static_cast<u64>(2 * k - 1); },
                                   [](i64 k) { return static_cast<u64>(2 * k + 1); });
        return ldexp(t * q, h);
    }
    Ext q = div_u(one, static_cast<u64>(2 * m + 1));
    for (i64 i = m - 1; i >= 0; --i) q = div_u(one, static_cast<u64>(2 * i + 1)) - T * q;
    return ldexp(t * q, h);
}

// ---- atan2_ext(y, x) --------------------------------------------------------------------
// Algorithm: with a = |y|, b = |x|: atan_unit(a / b) when a <= b, else
//            pi/2 - atan_unit(b / a) (at least pi/4, so no cancellation); for
//            x < 0 the angle is pi minus that (at least pi/2); y's sign last.
//            The axes: y = 0 gives 0 or pi, x = 0 gives +-pi/2.
// Error:     the quotient's ulp passes through atan one for one: atan_unit's
//            bound and 1. pi/2 - u, with pi/2 and u at most 1.58 and 0.79 and
//            the difference at least 0.78: pi's ulp twice, u's error once and
//            the subtraction's ulp, 3 more. pi - r, with pi at most 3.15, r
//            at most 1.58 and the difference at least 1.57: 3 more again.
//            Within atan_unit's bound and 7 ulps, as detail/working/ExtMath.h states.
Ext atan2_ext(const Ext& y, const Ext& x)
{
    const int L = y.limbs();
    const Ext pi = constant(Constant::Pi, L);
    Ext r(L);
    if (y.zero()) return x.neg ? pi : r;
    const Ext half_pi = ldexp(pi, -1);
    if (x.zero()) {
        r = half_pi;
    } else {
        const Ext a = abs(y), b = abs(x);
        r = cmp_abs(a, b) <= 0 ? atan_unit(a / b) : half_pi - atan_unit(b / a);
        if (x.neg) r = pi - r;
    }
    r.neg = y.neg;
    return r;
}

}  // namespace bigfp::detail
