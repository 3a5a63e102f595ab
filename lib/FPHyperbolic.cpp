// FPHyperbolic.cpp: the hyperbolic functions of BigFP and their inverses.
//
//   sinh, cosh, tanh         from e^|x| - 1 or e^|x|
//   asinh, acosh, atanh      from ln(1 + u) with u formed without cancellation
//
// Every function computes in Ext at work_limbs(w) limbs, at least 32 bits
// beyond the width's mantissa, with the cores of detail/ExtMath.h, and rounds
// once to the nearest value of the width; the odd ones work on |x| and take
// x's sign last, so f(-x) = -f(x) exactly. Apart from the rounding each result
// is within 62 units of 2^-(P-1) relative (P = 64 work_limbs(w)) up to width
// 32, below 2^-(N+25) for the N = 8(w - 4) bits of the mantissa, and in
// general within expm1_near's bound and 22 units (detail/ExtMath.h), which
// grows with P. Each function has one shape: a block giving its algorithm,
// its terms and its accuracy, then the body, which returns through
// BIGFP_RETURN.

#include "FP.h"

#include "detail/Ext.h"
#include "detail/ExtMath.h"
#include "detail/FPRep.h"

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

}  // namespace

// ---- sinh(x) ----------------------------------------------------------------------------
// Algorithm: with t = e^|x| - 1 (expm1_ext), e^|x| - e^-|x| = t + t/(1 + t):
//            two terms of one sign, so tiny x keep their relative accuracy;
//            sinh x = (t + t/(1 + t)) / 2 with x's sign.
// Terms:     those of expm1_ext, and one division.
// Accuracy:  within 55 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            15 (the cores' errors measured: docs/accuracy.md). Beyond the
//            exponent range it throws std::overflow_error.
BigFP sinh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = abs(ext_of(x, L));
    if (beyond_exponent_range(a)) throw std::overflow_error("sinh: result exceeds the exponent range");
    const Ext t = expm1_ext(a);
    const Ext s = ldexp(t + t / (t + ext_u64(1, L)), -1);
    BIGFP_RETURN(ext_round(with_sign(s, x.GetSign() != 0), w, "sinh"));
}

// ---- cosh(x) ----------------------------------------------------------------------------
// Algorithm: E = e^|x| (exp_ext), cosh x = (E + 1/E) / 2, a sum of two
//            positive terms.
// Terms:     those of exp_ext, and one division.
// Accuracy:  within 52 ulps before the rounding up to width 32, where exp_ext
//            keeps its 48; in general within exp_ext's bound and 4 (the cores'
//            errors measured: docs/accuracy.md). Beyond the exponent range it
//            throws std::overflow_error.
BigFP cosh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    const Ext a = abs(ext_of(x, L));
    if (beyond_exponent_range(a)) throw std::overflow_error("cosh: result exceeds the exponent range");
    const Ext E = exp_ext(a);
    BIGFP_RETURN(ext_round(ldexp(E + ext_u64(1, L) / E, -1), w, "cosh"));
}

// ---- tanh(x) ----------------------------------------------------------------------------
// Algorithm: with t = e^(2|x|) - 1 (expm1_ext), tanh |x| = t / (t + 2), with
//            x's sign. Beyond |x| = 0.35 (P + 4), 1 - tanh |x| < 2e^(-2|x|) is
//            below 2^-(P+2) and the result is +-1.
// Terms:     those of expm1_ext, and one division.
// Accuracy:  within 54 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            14 (the cores' errors measured: docs/accuracy.md). Throws nothing.
BigFP tanh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = abs(ext_of(x, L));
    if (to_double(a) > 0.35 * (64.0 * L + 4.0)) BIGFP_RETURN(BigFP(w, x.GetSign() ? -1 : 1));
    const Ext t = expm1_ext(ldexp(a, 1));
    BIGFP_RETURN(ext_round(with_sign(t / (t + ext_u64(2, L)), x.GetSign() != 0), w, "tanh"));
}

// ---- asinh(x) ---------------------------------------------------------------------------
// Algorithm: with a = |x|, asinh a = ln(1 + u), u = a + a^2 / (1 + sqrt(1 + a^2)),
//            which is ln(a + sqrt(1 + a^2)) with every term positive
//            (log1p_ext: Halley's iteration on u below 1/4, ln(1 + u) beyond),
//            with x's sign. Huge a need no care: Ext exponents do not overflow.
// Terms:     one product, one square root, one division, and those of
//            log1p_ext.
// Accuracy:  within 62 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            22 (the cores' errors measured: docs/accuracy.md).
BigFP asinh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = abs(ext_of(x, L));
    const Ext one = ext_u64(1, L);
    const Ext a2 = a * a;
    const Ext u = a + a2 / (one + ext_sqrt(one + a2));
    BIGFP_RETURN(ext_round(with_sign(log1p_ext(u), x.GetSign() != 0), w, "asinh"));
}

// ---- acosh(x) ---------------------------------------------------------------------------
// Algorithm: with d = x - 1 (exact for x < 2), acosh x = ln(1 + u),
//            u = d + sqrt(d (x + 1)), which is ln(x + sqrt(x^2 - 1)) with the
//            square formed without cancellation: acosh(1 + d) keeps its
//            relative accuracy for tiny d.
// Terms:     one product, one square root, and those of log1p_ext.
// Accuracy:  within 60 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            20 (the cores' errors measured: docs/accuracy.md).
// x < 1 throws std::domain_error.
BigFP acosh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (x < 1.0) throw std::domain_error("acosh: argument must be at least 1");
    const Ext a = ext_of(x, L);
    const Ext one = ext_u64(1, L);
    const Ext d = a - one;
    const Ext u = d + ext_sqrt(d * (a + one));
    BIGFP_RETURN(ext_round(log1p_ext(u), w, "acosh"));
}

// ---- atanh(x) ---------------------------------------------------------------------------
// Algorithm: with a = |x|, atanh a = ln(1 + u) / 2, u = 2a / (1 - a), where
//            1 - a is exact from a = 1/2 up, with x's sign.
// Terms:     one division, and those of log1p_ext.
// Accuracy:  within 56 ulps before the rounding up to width 32, where
//            expm1_near keeps its 40; in general within expm1_near's bound and
//            16 (the cores' errors measured: docs/accuracy.md).
// |x| >= 1 throws std::domain_error.
BigFP atanh(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (x <= -1.0 || x >= 1.0) throw std::domain_error("atanh: argument must lie in (-1, 1)");
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = abs(ext_of(x, L));
    const Ext u = ldexp(a, 1) / (ext_u64(1, L) - a);
    BIGFP_RETURN(ext_round(with_sign(ldexp(log1p_ext(u), -1), x.GetSign() != 0), w, "atanh"));
}
