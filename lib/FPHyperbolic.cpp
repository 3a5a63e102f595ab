// FPHyperbolic.cpp: the hyperbolic functions of BigFP and their inverses.
//
//   sinh, cosh, tanh         from e^|x| - 1 or e^|x|
//   asinh, acosh, atanh      from ln(1 + u) with u formed without cancellation
//
// Every function is the nearest mode of its rounded form f(x, r), which
// evaluates in Ext with the cores of detail/working/ExtMath.h and rounds once by
// Ziv's loop (detail/working/Round.h), as FPExpLog.cpp describes; the odd ones work
// on |x| and take x's sign last, so f(-x) = -f(x) exactly. Arguments whose
// result lies within 2^-(N+2) of |x| or of 1 on a known side (tiny x, and
// tanh of large |x|) are rounded from that side (round_tiny), and the zeros
// are exact: Ziv's loop never meets a result that no precision decides.
// Apart from the rounding each approximation is within 62 units of 2^-(P-1)
// relative up to width 32, and in general within expm1_near's bound and 22
// units (detail/working/ExtMath.h), which grows with P and stays far below the
// kernel_bound that the loop uses. Each function has one shape: a block
// giving its algorithm, its terms and its accuracy, then the body, which
// returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/working/Round.h"

#include <cmath>
#include <stdexcept>

using namespace bigfp::detail;

namespace {

Ext with_sign(Ext a, bool neg)
{
    if (!a.zero()) a.neg = neg;
    return a;
}

// |x| >= 2^31: e^|x| is far beyond the range.
bool beyond_exponent_range(const Ext& a) { return a.e > 31; }

// |x| < 2^-k (x non-zero).
bool below(const BigFP& x, i64 k) { return i64{x.GetExponent()} - FP_BIAS + 8 * (x.GetWidth() - 4) - 2 < -k; }

// x^2 < 2^-(N+2): then x^2 / 2 and the terms beyond stay below 2^-(N+2).
bool tiny(const BigFP& x) { return below(x, (8 * (i64{x.GetWidth()} - 4) + 3) / 2); }

}  // namespace

// ---- sinh(x, r) -------------------------------------------------------------------------
// Algorithm: with t = e^|x| - 1 (expm1_ext), e^|x| - e^-|x| = t + t/(1 + t):
//            two terms of one sign, so tiny x keep their relative accuracy;
//            sinh x = (t + t/(1 + t)) / 2 with x's sign; tiny x give
//            x (1 + x^2/6 + ...), above |x|.
// Terms:     those of expm1_ext, and one division.
// Accuracy:  correctly rounded; within 55 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md). Beyond the
//            exponent range it throws std::overflow_error.
BigFP sinh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "sinh");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, neg, true, r, "sinh"));
    if (beyond_exponent_range(ext_of(x, work_limbs(w)))) throw std::overflow_error("sinh: result exceeds the exponent range");
    BIGFP_RETURN(ziv(
        w, r, "sinh",
        [&](int L) {
            const Ext a = abs(ext_of(x, L));
            const Ext t = expm1_ext(a);
            return with_sign(ldexp(t + t / (t + ext_u64(1, L)), -1), neg);
        },
        kernel_bound));
}

BigFP sinh(const BigFP& x) { return sinh(x, std::round_to_nearest); }

// ---- cosh(x, r) -------------------------------------------------------------------------
// Algorithm: E = e^|x| (exp_ext), cosh x = (E + 1/E) / 2, a sum of two
//            positive terms; cosh 0 = 1 and tiny x give 1 + x^2/2 + ..., above 1.
// Terms:     those of exp_ext, and one division.
// Accuracy:  correctly rounded; within 52 ulps before it up to width 32, where exp_ext
//            keeps its 48; in general within exp_ext's bound and 4 (the cores'
//            errors measured: docs/accuracy.md). Beyond the exponent range it
//            throws std::overflow_error.
BigFP cosh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "cosh");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    if (tiny(x)) BIGFP_RETURN(round_tiny(BigFP(w, 1), false, true, r, "cosh"));
    if (beyond_exponent_range(ext_of(x, work_limbs(w)))) throw std::overflow_error("cosh: result exceeds the exponent range");
    BIGFP_RETURN(ziv(
        w, r, "cosh",
        [&](int L) {
            const Ext E = exp_ext(abs(ext_of(x, L)));
            return ldexp(E + ext_u64(1, L) / E, -1);
        },
        kernel_bound));
}

BigFP cosh(const BigFP& x) { return cosh(x, std::round_to_nearest); }

// ---- tanh(x, r) -------------------------------------------------------------------------
// Algorithm: with t = e^(2|x|) - 1 (expm1_ext), tanh |x| = t / (t + 2), with
//            x's sign. Beyond |x| = 0.35 (N + 3), 1 - tanh |x| < 2e^(-2|x|) is
//            below 2^-(N+2): the result is +-1 less than that in magnitude;
//            tiny x give x (1 - x^2/3 + ...), below |x|.
// Terms:     those of expm1_ext, and one division.
// Accuracy:  correctly rounded; within 54 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            14 (the cores' errors measured: docs/accuracy.md). Throws nothing.
BigFP tanh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "tanh");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, neg, false, r, "tanh"));
    const double N = 8.0 * (w - 4);
    if (std::fabs(to_double(ext_of(x, work_limbs(w)))) > 0.35 * (N + 3.0))
        BIGFP_RETURN(round_tiny(BigFP(w, 1), neg, false, r, "tanh"));
    BIGFP_RETURN(ziv(
        w, r, "tanh",
        [&](int L) {
            const Ext t = expm1_ext(ldexp(abs(ext_of(x, L)), 1));
            return with_sign(t / (t + ext_u64(2, L)), neg);
        },
        kernel_bound));
}

BigFP tanh(const BigFP& x) { return tanh(x, std::round_to_nearest); }

// ---- asinh(x, r) ------------------------------------------------------------------------
// Algorithm: with a = |x|, asinh a = ln(1 + u), u = a + a^2 / (1 + sqrt(1 + a^2)),
//            which is ln(a + sqrt(1 + a^2)) with every term positive
//            (log1p_ext: Halley's iteration on u below 1/4, ln(1 + u) beyond),
//            with x's sign. Huge a need no care: Ext exponents do not overflow.
//            Tiny x give x (1 - x^2/6 + ...), below |x|.
// Terms:     one product, one square root, one division, and those of
//            log1p_ext.
// Accuracy:  correctly rounded; within 62 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            22 (the cores' errors measured: docs/accuracy.md).
BigFP asinh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "asinh");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, neg, false, r, "asinh"));
    BIGFP_RETURN(ziv(
        w, r, "asinh",
        [&](int L) {
            const Ext a = abs(ext_of(x, L));
            const Ext one = ext_u64(1, L);
            const Ext a2 = a * a;
            return with_sign(log1p_ext(a + a2 / (one + ext_sqrt(one + a2))), neg);
        },
        kernel_bound));
}

BigFP asinh(const BigFP& x) { return asinh(x, std::round_to_nearest); }

// ---- acosh(x, r) ------------------------------------------------------------------------
// Algorithm: with d = x - 1 (exact for x < 2), acosh x = ln(1 + u),
//            u = d + sqrt(d (x + 1)), which is ln(x + sqrt(x^2 - 1)) with the
//            square formed without cancellation: acosh(1 + d) keeps its
//            relative accuracy for tiny d. acosh 1 = 0.
// Terms:     one product, one square root, and those of log1p_ext.
// Accuracy:  correctly rounded; within 60 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            20 (the cores' errors measured: docs/accuracy.md).
// x < 1 throws std::domain_error.
BigFP acosh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "acosh");
    const int w = x.GetWidth();
    if (x < 1.0) throw std::domain_error("acosh: argument must be at least 1");
    if (x == 1.0) BIGFP_RETURN(BigFP(w, 0));
    BIGFP_RETURN(ziv(
        w, r, "acosh",
        [&](int L) {
            const Ext a = ext_of(x, L);
            const Ext one = ext_u64(1, L);
            const Ext d = a - one;
            return log1p_ext(d + ext_sqrt(d * (a + one)));
        },
        kernel_bound));
}

BigFP acosh(const BigFP& x) { return acosh(x, std::round_to_nearest); }

// ---- atanh(x, r) ------------------------------------------------------------------------
// Algorithm: with a = |x|, atanh a = ln(1 + u) / 2, u = 2a / (1 - a), where
//            1 - a is exact from a = 1/2 up, with x's sign. Tiny x give
//            x (1 + x^2/3 + ...), above |x|.
// Terms:     one division, and those of log1p_ext.
// Accuracy:  correctly rounded; within 56 ulps before it up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            16 (the cores' errors measured: docs/accuracy.md).
// |x| >= 1 throws std::domain_error.
BigFP atanh(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "atanh");
    const int w = x.GetWidth();
    if (x <= -1.0 || x >= 1.0) throw std::domain_error("atanh: argument must lie in (-1, 1)");
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, neg, true, r, "atanh"));
    BIGFP_RETURN(ziv(
        w, r, "atanh",
        [&](int L) {
            const Ext a = abs(ext_of(x, L));
            const Ext u = ldexp(a, 1) / (ext_u64(1, L) - a);
            return with_sign(ldexp(log1p_ext(u), -1), neg);
        },
        kernel_bound));
}

BigFP atanh(const BigFP& x) { return atanh(x, std::round_to_nearest); }
