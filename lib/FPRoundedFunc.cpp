// FPRoundedFunc.cpp: the exponential, the logarithm, the trigonometric
// functions and the real power of the correctly rounded family.
//
//   exp(x, r), log(x, r)              e^x and ln x
//   sin(x, r), cos(x, r), tan(x, r)   with x reduced modulo pi/2 exactly enough
//   pow(x, y, r)                      x^y, its exact cases found first
//
// Each evaluates in Ext with the cores of detail/working/ExtMath.h and rounds once
// by Ziv's loop (detail/working/Round.h): the error bound, kernel_bound ulps of
// 2^-(P-1) relative at L limbs (P = 64L), either decides the rounding in the
// direction r or the function evaluates again with half as many limbs more.
// The arguments whose result is a value of the width or a midpoint between
// two (exp 0, log 1, the zeros, the exact powers) are found first, and tiny
// arguments, whose results lie within 2^-(N+2) of the argument or of 1 on a
// known side, are rounded from that side (round_tiny), so the loop ends.
// These functions are beside exp, log, sin, cos, tan and pow(x, y) of
// FPFunc.cpp, whose results their fixed steps define, and share nothing with
// them.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/working/Round.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bigfp::detail;

namespace {

// The top bit's power of two of a non-zero x: 2^top(x) <= |x| < 2^(top(x) + 1).
i64 top(const BigFP& x) { return i64{x.GetExponent()} - FP_BIAS + 8 * (x.GetWidth() - 4) - 2; }

i64 bits_of(const BigFP& x) { return 8 * (i64{x.GetWidth()} - 4); }

// x^2 < 2^-(N+2).
bool tiny_square(const BigFP& x) { return top(x) < -(bits_of(x) + 3) / 2; }

// |x| >= 2^31: e^|x| is far beyond the range.
bool beyond_exponent_range(const BigFP& x) { return top(x) >= 31; }

// The widest argument of sin, cos and tan: |x| < 2^kTrigBinades, whose
// reduction takes pi to about kTrigBinades bits more than the width.
constexpr i64 kTrigBinades = 65536;

void check_trig_argument(const BigFP& x, const char* fn)
{
    if (!is_zero(x) && top(x) >= kTrigBinades)
        throw std::domain_error(std::string(fn) + ": argument beyond 2^65536");
}

}  // namespace

// ---- exp(x, r) ------------------------------------------------------------------------
// Algorithm: exp_ext: k = the nearest integer to x / ln 2, r = x - k ln 2
//            at one limb more, e^x = (1 + expm1_near(r)) 2^k. exp 0 = 1;
//            |x| < 2^-(N+2) gives 1 + x (1 + ...), within 2^-(N+2) of 1 on
//            x's side.
// Accuracy:  within 48 ulps before the rounding, correctly rounded. Beyond
//            the exponent range std::overflow_error (std::underflow_error for
//            negative x).
BigFP exp(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "exp");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    if (top(x) < -(bits_of(x) + 2)) BIGFP_RETURN(round_tiny(BigFP(w, 1), false, x.GetSign() == 0, r, "exp"));
    if (beyond_exponent_range(x)) {
        if (x.GetSign()) throw std::underflow_error("exp: result is below the exponent range");
        throw std::overflow_error("exp: result exceeds the exponent range");
    }
    BIGFP_RETURN(ziv(w, r, "exp", [&](int L) { return exp_ext(ext_of(x, L)); }, kernel_bound));
}

// ---- log(x, r) ------------------------------------------------------------------------
// Algorithm: log_ext: x = 2^E (1 + u) with u exact, ln x = E ln 2 +
//            log1p_near(u) (Halley's iteration on expm1). log 1 = 0, the one
//            argument with a rational logarithm.
// Accuracy:  within 52 ulps before the rounding, correctly rounded.
// x <= 0 throws std::domain_error.
BigFP log(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "log");
    const int w = x.GetWidth();
    if (x.GetSign() || is_zero(x)) throw std::domain_error("log: argument must be positive");
    if (x == 1.0) BIGFP_RETURN(BigFP(w, 0));
    BIGFP_RETURN(ziv(w, r, "log", [&](int L) { return log_ext(ext_of(x, L)); }, kernel_bound));
}

// ---- sin(x, r), cos(x, r), tan(x, r) ------------------------------------------------------
// Algorithm: sin_cos_ext: |x| = k pi/2 + r with pi to as many bits as |x|'s
//            magnitude and the cancellation need (reduce_half_pi), 1 - cos r
//            by a series of r 2^-s and s doublings, and the quadrant; sin and
//            tan take x's sign, tan = sin / cos. sin 0 = tan 0 = 0, cos 0 = 1;
//            x^2 < 2^-(N+2) gives x (1 - x^2/6), 1 - x^2/2 and x (1 + x^2/3),
//            rounded from their sides of x and of 1. No other argument has a
//            rational result.
// Accuracy:  within one_minus_cos's bound and 11 ulps (tan: twice that and
//            one) before the rounding, correctly rounded, for |x| below
//            2^65536; beyond, std::domain_error.
BigFP sin(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "sin");
    check_trig_argument(x, "sin");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny_square(x)) BIGFP_RETURN(round_tiny(x, neg, false, r, "sin"));
    BIGFP_RETURN(ziv(
        w, r, "sin",
        [&](int L) {
            Ext s = sin_ext(ext_of(x, L));
            return neg ? negated(s) : s;
        },
        kernel_bound));
}

BigFP cos(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "cos");
    check_trig_argument(x, "cos");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    if (tiny_square(x)) BIGFP_RETURN(round_tiny(BigFP(w, 1), false, false, r, "cos"));
    BIGFP_RETURN(ziv(w, r, "cos", [&](int L) { return cos_ext(ext_of(x, L)); }, kernel_bound));
}

BigFP tan(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "tan");
    check_trig_argument(x, "tan");
    const int w = x.GetWidth();
    if (is_zero(x)) BIGFP_RETURN(x);
    const bool neg = x.GetSign() != 0;
    if (tiny_square(x)) BIGFP_RETURN(round_tiny(x, neg, true, r, "tan"));
    BIGFP_RETURN(ziv(
        w, r, "tan",
        [&](int L) {
            const SinCos sc = sin_cos_ext(ext_of(x, L));
            const Ext t = sc.s / sc.c;
            return neg ? negated(t) : t;
        },
        [](int L) { return 2 * kernel_bound(L) + 1; }));
}

// ---- pow(x, y, r) --------------------------------------------------------------------------
// Algorithm: x^y = e^(y ln |x|), with x's sign when y is an odd integer:
//            t = y log_ext(|x|) and exp_ext(t) at one limb more than the
//            rounding's L, so that t's absolute error, |t| < 2^31 times
//            53 ulps of L + 1 limbs, stays below one ulp of L. The dyadic
//            results (power_exact: powers of two to integer or fitting
//            exponents, integer powers of exact roots) are formed exactly;
//            no other power is a value of the width or a midpoint. y = 0
//            gives 1 (0^0 included), x = 0 and y > 0 give 0; |t| below
//            2^-(N+3) gives 1 + t (1 + ...), within 2^-(N+2) of 1 on t's side.
// Accuracy:  within exp_ext's 48 ulps and one before the rounding,
//            correctly rounded. x < 0 with y not an integer and 0 with y < 0
//            throw std::domain_error; beyond the exponent range
//            std::overflow_error / std::underflow_error; operands of different
//            widths std::invalid_argument.
BigFP pow(const BigFP& x, const BigFP& y, std::float_round_style r)
{
    checked_style(r, "pow");
    const int w = x.GetWidth();
    if (y.GetWidth() != w)
        throw std::invalid_argument("pow: operands have different widths (" + std::to_string(w) + " and " +
                                    std::to_string(y.GetWidth()) + ")");
    if (is_zero(y)) BIGFP_RETURN(BigFP(w, 1));
    if (is_zero(x)) {
        if (y.GetSign()) throw std::domain_error("pow: zero to a negative power");
        BIGFP_RETURN(BigFP(w, 0));
    }
    bool neg = false;
    if (x.GetSign()) {
        if (floor(y) != y) throw std::domain_error("pow: a negative base to a power that is not an integer");
        // y is odd when y / 2 is not an integer.
        const BigFP half = ldexp(y, -1);
        neg = floor(half) != half;
    }
    const BigFP ax = abs(x);
    BigFP out(w, 0);
    if (power_exact(ax, y, neg, r, out)) BIGFP_RETURN(out);
    // t = y ln |x| at the first round's limbs (one more than the rounding's),
    // computed once for the range checks and that round.
    const int L0 = work_limbs(w);
    const Ext t0 = ext_of(y, L0 + 1) * log_ext(ext_of(ax, L0 + 1));
    if (t0.e > 31) {
        if (t0.neg) throw std::underflow_error("pow: result is below the exponent range");
        throw std::overflow_error("pow: result exceeds the exponent range");
    }
    if (t0.e < -(bits_of(x) + 3)) BIGFP_RETURN(round_tiny(BigFP(w, 1), neg, !t0.neg, r, "pow"));
    BIGFP_RETURN(ziv(
        w, r, "pow",
        [&](int L) {
            const Ext t = L == L0 ? t0 : ext_of(y, L + 1) * log_ext(ext_of(ax, L + 1));
            Ext e = resized(exp_ext(t), L);
            if (neg) e = negated(e);
            return e;
        },
        kernel_bound));
}
