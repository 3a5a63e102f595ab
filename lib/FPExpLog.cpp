// FPExpLog.cpp: e and ln 2, and the exponentials and logarithms beside exp and log.
//
//   e_help, ln2_help                     the constants at a width
//   exp2, expm1                          2^x and e^x - 1
//   log2, log10, log1p                   base-2 and base-10 logarithms, ln(1 + x)
//
// Every function is the nearest mode of its rounded form f(x, r), which
// evaluates in Ext, at work_limbs(w) limbs first (at least 32 bits beyond the
// width's mantissa), with the cores of detail/working/ExtMath.h, and rounds once by
// Ziv's loop (detail/working/Round.h): the error bound, kernel_bound ulps of
// 2^-(P-1) relative (P = 64 limbs), either decides the rounding in the
// direction r or the function evaluates again with half as many limbs more.
// Apart from the rounding, each approximation is within 60 units of 2^-(P-1)
// up to width 32 and in general within expm1_near's bound and 15 units
// (detail/working/ExtMath.h), which grows with P and stays far below kernel_bound.
// The values whose result is a value of the width (exp2 of an integer,
// log2 of a power of two, log10 of a power of ten, the zeros) are found
// first, and so are tiny arguments, whose results lie within 2^-(N+2) of
// the argument or of 1 on a known side (round_tiny): Ziv's loop never meets
// a result that no precision decides. Each function has one shape: a block
// giving its algorithm, its terms and its accuracy, then the body, which
// returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/working/Round.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace bigfp::detail;

namespace {

Ext ext_i64(i64 v, int L)
{
    Ext r = ext_u64(static_cast<u64>(std::llabs(v)), L);
    if (v < 0) r = negated(r);
    return r;
}

// |x| >= 2^31: far beyond the arguments whose exponentials the range holds.
bool beyond_exponent_range(const Ext& x) { return x.e > 31; }

}  // namespace

// ---- e_help(w), ln2_help(w) ------------------------------------------------------------
// e_help(w, round_to_nearest) and ln2_help(w, round_to_nearest) (FPRounded.cpp):
// the constant truncated to L limbs (a table of 2560 bits, the series of
// constant_series beyond) rounded by Ziv's loop: the nearest value of the width.
// Widths below 8 throw std::invalid_argument, above FP_MAX_WIDTH
// std::length_error.
BigFP e_help(int w) { return e_help(w, std::round_to_nearest); }

BigFP ln2_help(int w) { return ln2_help(w, std::round_to_nearest); }

namespace {

// |x| < 2^-k (x non-zero).
bool below(const BigFP& x, i64 k) { return i64{x.GetExponent()} - FP_BIAS + 8 * (x.GetWidth() - 4) - 2 < -k; }

// N, the mantissa's bits at x's width.
i64 bits_of(const BigFP& x) { return 8 * (i64{x.GetWidth()} - 4); }

}  // namespace

// ---- exp2(x, r) ------------------------------------------------------------------------
// Algorithm: x = k + f with k the nearest integer and f = x - k exact in
//            [-1/2, 1/2]; 2^x = (1 + expm1_near(f ln 2)) 2^k. An integer x
//            gives the power of two itself; |x| < 2^-(N+2) gives 1 + x ln 2
//            (1 + ...), within 2^-(N+2) of 1 on x's side.
// Terms:     those of expm1_near (11 at width 16, 16 at width 32), after one
//            product.
// Accuracy:  correctly rounded; within 45 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            5 (the cores' errors measured: docs/accuracy.md). Beyond the
//            exponent range it throws std::overflow_error (std::underflow_error
//            for negative x).
BigFP exp2(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "exp2");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    if (below(x, bits_of(x) + 2)) BIGFP_RETURN(round_tiny(BigFP(w, 1), false, x.GetSign() == 0, r, "exp2"));
    const Ext a0 = ext_of(x, work_limbs(w));
    if (beyond_exponent_range(a0)) {
        if (a0.neg) throw std::underflow_error("exp2: result is below the exponent range");
        throw std::overflow_error("exp2: result exceeds the exponent range");
    }
    const i64 k = std::llround(to_double(a0));
    if ((a0 - ext_i64(k, a0.limbs())).zero()) BIGFP_RETURN(ldexp(BigFP(w, 1), static_cast<int>(k)));
    BIGFP_RETURN(ziv(
        w, r, "exp2",
        [&](int L) {
            const Ext a = ext_of(x, L);
            const Ext f = a - ext_i64(k, L);
            return ldexp(expm1_near(f * constant(Constant::Ln2, L)) + ext_u64(1, L), k);
        },
        kernel_bound));
}

BigFP exp2(const BigFP& x) { return exp2(x, std::round_to_nearest); }

// ---- expm1(x, r) -----------------------------------------------------------------------
// Algorithm: below 1/2 in magnitude expm1_near(x): the Taylor sum of x 2^-s
//            and s doublings t <- t (t + 2), which keep the relative accuracy
//            of tiny x; beyond, e^x - 1 by exp_ext's reduction x - k ln 2.
//            |x| < 2^-(N+2) gives x (1 + x/2 + ...), within 2^-(N+2) of x on
//            x's side; below -0.7 (N + 2), e^x < 2^-(N+2) and the result is
//            -1 + e^x, within 2^-(N+2) of -1 on the side of zero.
// Terms:     those of expm1_near (11 at width 16, 16 at width 32).
// Accuracy:  correctly rounded; within 50 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            10 (the cores' errors measured: docs/accuracy.md). A result beyond
//            the exponent range throws std::overflow_error.
BigFP expm1(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "expm1");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (below(x, bits_of(x) + 2)) BIGFP_RETURN(round_tiny(x, neg, !neg, r, "expm1"));
    const Ext a0 = ext_of(x, work_limbs(w));
    if (neg && to_double(a0) < -0.7 * (static_cast<double>(bits_of(x)) + 2.0))
        BIGFP_RETURN(round_tiny(BigFP(w, 1), true, false, r, "expm1"));
    if (beyond_exponent_range(a0)) throw std::overflow_error("expm1: result exceeds the exponent range");
    BIGFP_RETURN(ziv(w, r, "expm1", [&](int L) { return expm1_ext(ext_of(x, L)); }, kernel_bound));
}

BigFP expm1(const BigFP& x) { return expm1(x, std::round_to_nearest); }

namespace {

void check_positive(const BigFP& x, const char* fn)
{
    if (x.GetSign() || is_zero(x)) throw std::domain_error(std::string(fn) + ": argument must be positive");
}

// Whether x > 0 is a power of two, and its exponent.
bool power_of_two(const BigFP& x, i64& e)
{
    const BigInt& M = x.GetMantissa();
    const int N = 8 * M.GetSize();
    const int count = (N + 63) / 64;
    LimbBuffer t(count);
    mantissa_limbs(M, t.data(), count);
    if (!zero_low_bits(t.data(), N - 2)) return false;
    e = i64{x.GetExponent()} - FP_BIAS + (N - 2);
    return true;
}

// Whether x > 0 is 10^k for an integer k >= 0, and k: x = O 2^z with O odd
// must be 5^z 2^z.
bool power_of_ten(const BigFP& x, i64& k)
{
    const BigInt& M = x.GetMantissa();
    const int N = 8 * M.GetSize();
    const int count = (N + 63) / 64;
    LimbBuffer t(count);
    mantissa_limbs(M, t.data(), count);
    int tz = 0;
    while (((t[tz / 64] >> (tz % 64)) & 1) == 0) ++tz;
    const i64 z = i64{x.GetExponent()} - FP_BIAS + tz;
    if (z < 0 || z > N) return false;
    LimbBuffer p(count + 1);
    p[0] = 1;
    for (i64 i = 0; i < z; ++i) p[count] = mul_1(p.data(), p.data(), count, 5) | p[count];
    if (p[count] != 0) return false;
    // t >> tz against p.
    LimbBuffer o(count);
    const int q = tz / 64, b = tz % 64;
    for (int i = 0; i + q < count; ++i) {
        o[i] = b ? t[i + q] >> b : t[i + q];
        if (b && i + q + 1 < count) o[i] |= t[i + q + 1] << (64 - b);
    }
    if (cmp_n(o.data(), p.data(), count) != 0) return false;
    k = z;
    return true;
}

}  // namespace

// ---- log2(x, r) ------------------------------------------------------------------------
// Algorithm: x = 2^E (1 + u) with 1 + u in [1/sqrt 2, sqrt 2) and u exact
//            (log_split); log2 x = E + log1p_near(u) log2(e), where the second
//            term is at most 1/2 in magnitude. Powers of two give their
//            exponent exactly; no other value's logarithm is rational.
// Terms:     one or two steps of Halley's iteration (log1p_near), each one
//            expm1_near and one division, and one product.
// Accuracy:  correctly rounded; within 55 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md).
// x <= 0 throws std::domain_error.
BigFP log2(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "log2");
    check_positive(x, "log2");
    const int w = x.GetWidth();
    i64 E = 0;
    if (power_of_two(x, E)) BIGFP_RETURN(BigFP(w, E));
    BIGFP_RETURN(ziv(
        w, r, "log2",
        [&](int L) {
            const LogSplit s = log_split(ext_of(x, L));
            return ext_i64(s.E, L) + log1p_near(s.u) * constant(Constant::Log2E, L);
        },
        kernel_bound));
}

BigFP log2(const BigFP& x) { return log2(x, std::round_to_nearest); }

// ---- log10(x, r) -----------------------------------------------------------------------
// Algorithm: ln x (log_ext: E ln 2 + log1p_near(u)) times log10(e). Powers
//            of ten 10^k, k >= 0, give k exactly (no other value's logarithm
//            is rational).
// Terms:     those of log2.
// Accuracy:  correctly rounded; within 55 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md): log10(1000) is
//            3.
// x <= 0 throws std::domain_error.
BigFP log10(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "log10");
    check_positive(x, "log10");
    const int w = x.GetWidth();
    i64 k = 0;
    if (power_of_ten(x, k)) BIGFP_RETURN(BigFP(w, k));
    BIGFP_RETURN(ziv(
        w, r, "log10", [&](int L) { return log_ext(ext_of(x, L)) * constant(Constant::Log10E, L); }, kernel_bound));
}

BigFP log10(const BigFP& x) { return log10(x, std::round_to_nearest); }

// ---- log1p(x, r) -----------------------------------------------------------------------
// Algorithm: below 1/4 in magnitude, Halley's iteration on x itself
//            (log1p_near), which keeps the relative accuracy of tiny x;
//            beyond, ln(1 + x) by log_ext (1 + x is exact from x = -1/2 down).
//            |x| < 2^-(N+2) gives x (1 - x/2 + ...), within 2^-(N+2) of x,
//            below it in magnitude for x > 0, above it for x < 0.
// Terms:     those of log2.
// Accuracy:  correctly rounded; within 52 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            12 (the cores' errors measured: docs/accuracy.md).
// x <= -1 throws std::domain_error.
BigFP log1p(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "log1p");
    const int w = x.GetWidth();
    if (x <= -1.0) throw std::domain_error("log1p: argument must be greater than -1");
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (below(x, bits_of(x) + 2)) BIGFP_RETURN(round_tiny(x, neg, neg, r, "log1p"));
    BIGFP_RETURN(ziv(w, r, "log1p", [&](int L) { return log1p_ext(ext_of(x, L)); }, kernel_bound));
}

BigFP log1p(const BigFP& x) { return log1p(x, std::round_to_nearest); }
