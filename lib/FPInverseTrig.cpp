// FPInverseTrig.cpp: the inverse trigonometric functions of BigFP.
//
//   atan, atan2              the arc tangent and the angle of a point
//   asin, acos               through the angle of (sqrt(1 - x^2), x)
//
// Every function is the nearest mode of its rounded form f(x, r), which
// evaluates in Ext with atan2_ext of detail/working/ExtMath.h (argument halvings
// and a series) and rounds once by Ziv's loop (detail/working/Round.h), as
// FPExpLog.cpp describes. The zeros are exact, and a tiny argument or
// quotient, whose arc tangent or arc sine lies within 2^-(N+2) of it on a
// known side, is rounded from that side: Ziv's loop never meets a result
// that no precision decides. Apart from the rounding each approximation has
// the error of atan2_ext (detail/working/ExtMath.h), below the kernel_bound that the
// loop uses. Each function has one shape: a block giving its algorithm, its
// terms and its accuracy, then the body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/working/Round.h"

#include <stdexcept>
#include <string>

using namespace bigfp::detail;

namespace {

// The top bit's power of two of a non-zero x: 2^top(x) <= |x| < 2^(top(x) + 1).
i64 top(const BigFP& x) { return i64{x.GetExponent()} - FP_BIAS + 8 * (x.GetWidth() - 4) - 2; }

// |x| < 2^-(N+3)/2: x^2 / 3 and the terms beyond stay below 2^-(N+2).
bool tiny(const BigFP& x) { return top(x) < -(8 * (i64{x.GetWidth()} - 4) + 3) / 2; }

}  // namespace

// ---- atan(x, r) -------------------------------------------------------------------------
// Algorithm: atan2_ext(x, 1): atan_unit(|x|) for |x| <= 1, pi/2 - atan_unit(1/|x|)
//            beyond, with x's sign. atan_unit halves the angle,
//            t <- t / (1 + sqrt(1 + t^2)), until t < 2^-g, sums
//            t - t^3/3 + t^5/5 - ... and doubles back. Tiny x give
//            x (1 - x^2/3 + ...), below |x|.
// Terms:     those of atan_unit: up to 4 halvings (one square root and one
//            division each) and 17 terms at width 16, 5 and 26 at width 32.
// Accuracy:  atan2_ext's before the rounding (detail/working/ExtMath.h), correctly
//            rounded.
BigFP atan(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "atan");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, x.GetSign() != 0, false, r, "atan"));
    BIGFP_RETURN(ziv(w, r, "atan", [&](int L) { return atan2_ext(ext_of(x, L), ext_u64(1, L)); }, kernel_bound));
}

BigFP atan(const BigFP& x) { return atan(x, std::round_to_nearest); }

// ---- atan2(y, x, r) ---------------------------------------------------------------------
// Algorithm: the angle of the point (x, y) in (-pi, pi] (atan2_ext): the
//            arc tangent of the smaller magnitude over the larger, from the
//            axis nearer to the point; atan2(y, x) for x < 0 is pi minus the
//            angle of (-x, y), with y's sign. On the axes: atan2(0, x) is 0 for
//            x >= 0 (atan2(0, 0) included) and pi for x < 0, atan2(y, 0) is
//            pi/2 with y's sign. For x > 0 and |y/x| below 2^-(K+3) the angle
//            is q (1 - q^2/3 + ...), q = y/x, rounded from below q's magnitude
//            by the exact quotient and its remainder (round_quotient_tiny).
// Terms:     those of atan, after one division.
// Accuracy:  atan2_ext's before the rounding, correctly rounded. A result
//            below the exponent range (atan2(2^-(2^29), 2^(2^29))) throws
//            std::underflow_error; operands of different widths
//            std::invalid_argument.
BigFP atan2(const BigFP& y, const BigFP& x, std::float_round_style r)
{
    checked_style(r, "atan2");
    const int w = y.GetWidth();
    if (x.GetWidth() != w)
        throw std::invalid_argument("atan2: operands have different widths (" + std::to_string(w) + " and " +
                                    std::to_string(x.GetWidth()) + ")");
    if (is_zero(y) && x.GetSign() == 0) BIGFP_RETURN(BigFP(w, 0));
    if (!is_zero(y) && !is_zero(x) && x.GetSign() == 0 && top(y) - top(x) + 1 <= -(8 * (i64{w} - 4) + 2))
        BIGFP_RETURN(round_quotient_tiny(y, x, false, r, "atan2"));
    BIGFP_RETURN(ziv(w, r, "atan2", [&](int L) { return atan2_ext(ext_of(y, L), ext_of(x, L)); }, kernel_bound));
}

BigFP atan2(const BigFP& y, const BigFP& x) { return atan2(y, x, std::round_to_nearest); }

namespace {

void check_unit_interval(const BigFP& x, const char* fn)
{
    if (x < -1.0 || x > 1.0) throw std::domain_error(std::string(fn) + ": argument must lie in [-1, 1]");
}

// sqrt(1 - x^2) as sqrt((1 - |x|)(1 + |x|)): 1 - |x| is exact from |x| = 1/2
// up, so the root keeps its relative accuracy next to |x| = 1.
Ext cosine_of(const Ext& x)
{
    const Ext one = ext_u64(1, x.limbs());
    const Ext a = abs(x);
    return ext_sqrt((one - a) * (one + a));
}

}  // namespace

// ---- asin(x, r) -------------------------------------------------------------------------
// Algorithm: asin x = atan2(x, sqrt((1 - |x|)(1 + |x|))); asin(+-1) = +-pi/2.
//            Tiny x give x (1 + x^2/6 + ...), above |x|.
// Terms:     one product, one square root, and those of atan2.
// Accuracy:  atan2_ext's bound and 5 ulps more (the product and the root)
//            before the rounding, correctly rounded.
// |x| > 1 throws std::domain_error.
BigFP asin(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "asin");
    check_unit_interval(x, "asin");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    if (tiny(x)) BIGFP_RETURN(round_tiny(x, x.GetSign() != 0, true, r, "asin"));
    BIGFP_RETURN(ziv(
        w, r, "asin",
        [&](int L) {
            const Ext a = ext_of(x, L);
            return atan2_ext(a, cosine_of(a));
        },
        kernel_bound));
}

BigFP asin(const BigFP& x) { return asin(x, std::round_to_nearest); }

// ---- acos(x, r) -------------------------------------------------------------------------
// Algorithm: acos x = atan2(sqrt((1 - |x|)(1 + |x|)), x): next to x = 1 the
//            root is small and exact in its relative accuracy; acos(1) = 0
//            exactly, acos(-1) = pi.
// Terms:     one product, one square root, and those of atan2.
// Accuracy:  atan2_ext's bound and 5 ulps more (the product and the root)
//            before the rounding, correctly rounded.
// |x| > 1 throws std::domain_error.
BigFP acos(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "acos");
    check_unit_interval(x, "acos");
    const int w = x.GetWidth();
    if (x == 1.0) BIGFP_RETURN(BigFP(w, 0));
    BIGFP_RETURN(ziv(
        w, r, "acos",
        [&](int L) {
            const Ext a = ext_of(x, L);
            return atan2_ext(cosine_of(a), a);
        },
        kernel_bound));
}

BigFP acos(const BigFP& x) { return acos(x, std::round_to_nearest); }
