// FPExpLog.cpp: e and ln 2, and the exponentials and logarithms beside exp and log.
//
//   e_help, ln2_help                     the constants at a width
//   exp2, expm1                          2^x and e^x - 1
//   log2, log10, log1p                   base-2 and base-10 logarithms, ln(1 + x)
//
// Every function computes in Ext at work_limbs(w) limbs, at least 32 bits
// beyond the width's mantissa, with the cores of detail/ExtMath.h, and rounds
// once to the nearest value of the width. Apart from the rounding, each result
// is within 60 units of 2^-(P-1) relative (P = 64 work_limbs(w)) up to width
// 32, which is below 2^-(N+25) for the N = 8(w - 4) bits of the mantissa, and
// in general within expm1_near's bound and 15 units (detail/ExtMath.h), which
// grows with P: the result is within half a unit of its last bit and a little
// more. Each function has one shape: a block giving its algorithm, its terms
// and its accuracy, then the body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/Ext.h"
#include "detail/ExtMath.h"
#include "detail/FPRep.h"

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
// Algorithm: the constant truncated to work_limbs(w) limbs (constant: a table
//            of 2560 bits, the series of constant_series beyond), rounded to
//            nearest.
// Steps:     none up to width 312; beyond, e = sum 1/k! and ln 2 = 2 atanh(1/3)
//            in fixed point.
// Accuracy:  the nearest value of the width.
// Widths below 8 throw std::invalid_argument, above FP_MAX_WIDTH
// std::length_error.
BigFP e_help(int w)
{
    checked_width(w);
    BIGFP_RETURN(ext_round(constant(Constant::E, work_limbs(w)), w, "e_help"));
}

BigFP ln2_help(int w)
{
    checked_width(w);
    BIGFP_RETURN(ext_round(constant(Constant::Ln2, work_limbs(w)), w, "ln2_help"));
}

// ---- exp2(x) ---------------------------------------------------------------------------
// Algorithm: x = k + f with k the nearest integer and f = x - k exact in
//            [-1/2, 1/2]; 2^x = (1 + expm1_near(f ln 2)) 2^k. Integers give
//            exact powers of two.
// Terms:     those of expm1_near (11 at width 16, 16 at width 32), after one
//            product.
// Accuracy:  within 45 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            5 (the cores' errors measured: docs/accuracy.md). Beyond the
//            exponent range it throws std::overflow_error (std::underflow_error
//            for negative x).
BigFP exp2(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    const Ext a = ext_of(x, L);
    if (beyond_exponent_range(a)) {
        if (a.neg) throw std::underflow_error("exp2: result is below the exponent range");
        throw std::overflow_error("exp2: result exceeds the exponent range");
    }
    const i64 k = std::llround(to_double(a));
    const Ext f = a - ext_i64(k, L);
    const Ext y = expm1_near(f * constant(Constant::Ln2, L)) + ext_u64(1, L);
    BIGFP_RETURN(ext_round(ldexp(y, k), w, "exp2"));
}

// ---- expm1(x) --------------------------------------------------------------------------
// Algorithm: below 1/2 in magnitude expm1_near(x): the Taylor sum of x 2^-s
//            and s doublings t <- t (t + 2), which keep the relative accuracy
//            of tiny x (expm1(1e-30) is 1e-30 to the last bit); beyond,
//            e^x - 1 by exp_ext's reduction x - k ln 2. Below -0.7 (P + 2) the
//            result is -1 within 2^-(P+2).
// Terms:     those of expm1_near (11 at width 16, 16 at width 32).
// Accuracy:  within 50 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            10 (the cores' errors measured: docs/accuracy.md). A result beyond
//            the exponent range throws std::overflow_error.
BigFP expm1(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = ext_of(x, L);
    if (a.neg && to_double(a) < -0.7 * (64.0 * L + 2.0)) BIGFP_RETURN(BigFP(w, -1));
    if (beyond_exponent_range(a)) throw std::overflow_error("expm1: result exceeds the exponent range");
    BIGFP_RETURN(ext_round(expm1_ext(a), w, "expm1"));
}

namespace {

void check_positive(const BigFP& x, const char* fn)
{
    if (x.GetSign() || is_zero(x)) throw std::domain_error(std::string(fn) + ": argument must be positive");
}

}  // namespace

// ---- log2(x) ---------------------------------------------------------------------------
// Algorithm: x = 2^E (1 + u) with 1 + u in [1/sqrt 2, sqrt 2) and u exact
//            (log_split); log2 x = E + log1p_near(u) log2(e), where the second
//            term is at most 1/2 in magnitude. Powers of two give their
//            exponent exactly.
// Terms:     one or two steps of Halley's iteration (log1p_near), each one
//            expm1_near and one division, and one product.
// Accuracy:  within 55 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md).
// x <= 0 throws std::domain_error.
BigFP log2(const BigFP& x)
{
    check_positive(x, "log2");
    const int w = x.GetWidth(), L = work_limbs(w);
    const LogSplit s = log_split(ext_of(x, L));
    const Ext f = log1p_near(s.u) * constant(Constant::Log2E, L);
    BIGFP_RETURN(ext_round(ext_i64(s.E, L) + f, w, "log2"));
}

// ---- log10(x) --------------------------------------------------------------------------
// Algorithm: ln x (log_ext: E ln 2 + log1p_near(u)) times log10(e).
// Terms:     those of log2.
// Accuracy:  within 55 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md): log10(1000) is
//            3.
// x <= 0 throws std::domain_error.
BigFP log10(const BigFP& x)
{
    check_positive(x, "log10");
    const int w = x.GetWidth(), L = work_limbs(w);
    BIGFP_RETURN(ext_round(log_ext(ext_of(x, L)) * constant(Constant::Log10E, L), w, "log10"));
}

// ---- log1p(x) --------------------------------------------------------------------------
// Algorithm: below 1/4 in magnitude, Halley's iteration on x itself
//            (log1p_near), which keeps the relative accuracy of tiny x;
//            beyond, ln(1 + x) by log_ext (1 + x is exact from x = -1/2 down).
// Terms:     those of log2.
// Accuracy:  within 52 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            12 (the cores' errors measured: docs/accuracy.md).
// x <= -1 throws std::domain_error.
BigFP log1p(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (x <= -1.0) throw std::domain_error("log1p: argument must be greater than -1");
    if (is_zero(x)) BIGFP_RETURN(x);
    BIGFP_RETURN(ext_round(log1p_ext(ext_of(x, L)), w, "log1p"));
}
