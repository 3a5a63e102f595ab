// FPInverseTrig.cpp: the inverse trigonometric functions of BigFP.
//
//   atan, atan2              the arc tangent and the angle of a point
//   asin, acos               through the angle of (sqrt(1 - x^2), x)
//
// Every function computes in Ext at work_limbs(w) limbs, at least 32 bits
// beyond the width's mantissa, with atan2_ext of detail/ExtMath.h (argument
// halvings and a series), and rounds once to the nearest value of the width.
// Apart from the rounding each result has the error of atan2_ext, which
// detail/ExtMath.h bounds in units of 2^-(P-1) relative (P = 64 work_limbs(w)),
// 2^31 of which lie below the last of the N = 8(w - 4) bits of the mantissa.
// Each function has one shape: a block giving its algorithm, its terms and
// its accuracy, then the body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/Ext.h"
#include "detail/ExtMath.h"
#include "detail/FPRep.h"

#include <stdexcept>
#include <string>

using namespace bigfp::detail;

// ---- atan(x) ----------------------------------------------------------------------------
// Algorithm: atan2_ext(x, 1): atan_unit(|x|) for |x| <= 1, pi/2 - atan_unit(1/|x|)
//            beyond, with x's sign. atan_unit halves the angle,
//            t <- t / (1 + sqrt(1 + t^2)), until t < 2^-g, sums
//            t - t^3/3 + t^5/5 - ... and doubles back.
// Terms:     those of atan_unit: up to 4 halvings (one square root and one
//            division each) and 17 terms at width 16, 5 and 26 at width 32.
// Accuracy:  atan2_ext's before the rounding (detail/ExtMath.h): atan(1) is
//            pi/4 and atan(1e-30) is 1e-30 to the last bit.
BigFP atan(const BigFP& x)
{
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    BIGFP_RETURN(ext_round(atan2_ext(ext_of(x, L), ext_u64(1, L)), w, "atan"));
}

// ---- atan2(y, x) ------------------------------------------------------------------------
// Algorithm: the angle of the point (x, y) in (-pi, pi] (atan2_ext): the
//            arc tangent of the smaller magnitude over the larger, from the
//            axis nearer to the point; atan2(y, x) for x < 0 is pi minus the
//            angle of (-x, y), with y's sign. On the axes: atan2(0, x) is 0 for
//            x >= 0 (atan2(0, 0) included) and pi for x < 0, atan2(y, 0) is
//            pi/2 with y's sign.
// Terms:     those of atan, after one division.
// Accuracy:  atan2_ext's before the rounding. A result below the exponent
//            range (atan2(2^-(2^29), 2^(2^29))) throws std::underflow_error;
//            operands of different widths std::invalid_argument.
BigFP atan2(const BigFP& y, const BigFP& x)
{
    const int w = y.GetWidth(), L = work_limbs(w);
    if (x.GetWidth() != w)
        throw std::invalid_argument("atan2: operands have different widths (" + std::to_string(w) + " and " +
                                    std::to_string(x.GetWidth()) + ")");
    BIGFP_RETURN(ext_round(atan2_ext(ext_of(y, L), ext_of(x, L)), w, "atan2"));
}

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

// ---- asin(x) ----------------------------------------------------------------------------
// Algorithm: asin x = atan2(x, sqrt((1 - |x|)(1 + |x|))); asin(+-1) = +-pi/2.
// Terms:     one product, one square root, and those of atan2.
// Accuracy:  atan2_ext's bound and 5 ulps more (the product and the root)
//            before the rounding.
// |x| > 1 throws std::domain_error.
BigFP asin(const BigFP& x)
{
    check_unit_interval(x, "asin");
    const int w = x.GetWidth(), L = work_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = ext_of(x, L);
    BIGFP_RETURN(ext_round(atan2_ext(a, cosine_of(a)), w, "asin"));
}

// ---- acos(x) ----------------------------------------------------------------------------
// Algorithm: acos x = atan2(sqrt((1 - |x|)(1 + |x|)), x): next to x = 1 the
//            root is small and exact in its relative accuracy; acos(1) = 0,
//            acos(-1) = pi.
// Terms:     one product, one square root, and those of atan2.
// Accuracy:  atan2_ext's bound and 5 ulps more (the product and the root)
//            before the rounding.
// |x| > 1 throws std::domain_error.
BigFP acos(const BigFP& x)
{
    check_unit_interval(x, "acos");
    const int w = x.GetWidth(), L = work_limbs(w);
    const Ext a = ext_of(x, L);
    BIGFP_RETURN(ext_round(atan2_ext(cosine_of(a), a), w, "acos"));
}
