// FPRoots.cpp: the cube root and the Euclidean norm of BigFP.
//
//   cbrt                     real cube root
//   hypot                    sqrt(x^2 + y^2) without overflow of the squares
//
// Both compute in Ext at work_limbs(w) limbs, at least 32 bits beyond the
// width's mantissa (detail/Ext.h), and round once to the nearest value of the
// width. Each has one shape: a block giving its algorithm, its steps and its
// accuracy, then the body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/Ext.h"
#include "detail/FPRep.h"

#include <stdexcept>
#include <string>

using namespace bigfp::detail;

namespace {

void same_width(const BigFP& a, const BigFP& b, const char* fn)
{
    if (a.GetWidth() != b.GetWidth())
        throw std::invalid_argument(std::string(fn) + ": operands have different widths (" +
                                    std::to_string(a.GetWidth()) + " and " + std::to_string(b.GetWidth()) + ")");
}

BigFP magnitude(const BigFP& x)
{
    BigFP r(x);
    sign_of(r) = 0;
    return r;
}

}  // namespace

// ---- cbrt(x) --------------------------------------------------------------------------
// Algorithm: x = f 2^(3q) with f in [1/2, 4); Newton's iteration
//            y <- (2y + f/y^2) / 3 from the double cube root of f (about 50
//            bits), each step at the limbs its doubled accuracy needs
//            (ext_cbrt), then y 2^q with x's sign, rounded to nearest.
// Steps:     2 at width 16, 3 at width 32 and 64; each one product, one
//            division and one limb division.
// Accuracy:  within 3 ulps of the working precision before the rounding: the
//            result is within half a unit of its last bit and a little more,
//            and exact cubes are exact (cbrt(27) is 3, cbrt(-0.125) is -0.5).
BigFP cbrt(const BigFP& x)
{
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    BIGFP_RETURN(ext_round(ext_cbrt(ext_of(x, work_limbs(w))), w, "cbrt"));
}

// ---- hypot(x, y) ----------------------------------------------------------------------
// Algorithm: sqrt(x^2 + y^2) in Ext, whose exponents do not overflow, by
//            Newton's iteration for the root (ext_sqrt); with one operand zero
//            the other's magnitude.
// Steps:     two products, one sum, 2 (width 16) or 3 (widths 32, 64) steps of
//            the root, each one division.
// Accuracy:  within 3 ulps of the working precision before the rounding to
//            nearest: exact results are exact (hypot(3, 4) is 5). A result
//            beyond the exponent range throws std::overflow_error; operands of
//            different widths throw std::invalid_argument.
BigFP hypot(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "hypot");
    if (is_zero(x)) BIGFP_RETURN(magnitude(y));
    if (is_zero(y)) BIGFP_RETURN(magnitude(x));
    const int w = x.GetWidth(), L = work_limbs(w);
    const Ext a = ext_of(x, L), b = ext_of(y, L);
    BIGFP_RETURN(ext_round(ext_sqrt(a * a + b * b), w, "hypot"));
}
