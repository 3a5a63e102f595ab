// FPCmath.cpp: the rest of <cmath> for BigFP, apart from the gamma and error
// functions (FPGamma.cpp).
//
//   round_nearest, exact_sum              the exact value rounded once, ties to even
//   signbit ... fpclassify, fabs          classification
//   fmin, fmax, copysign, ilogb, logb,    exact selections and exponent steps
//   scalbn, scalbln, nextafter, nexttoward
//   fdim, fma                             exact operations rounded once
//   modf, remainder, remquo               exact splits and remainders
//   lround, llround, lrint, llrint        rounding to an integer type
//   pow_signed, pow_unsigned, pow(x, y)   powers
//
// The exact operations compute their value exactly in Ext (at as many limbs as
// it needs, or with a far operand replaced by one that cannot change the
// rounding) and round it once. Each function has one shape: a block giving its
// algorithm and its accuracy, then the body, which returns through
// BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/working/Round.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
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

// Limbs that hold a mantissa of width w exactly.
int exact_limbs(int w) { return (8 * (w - 4) + 63) / 64; }

Ext exact_ext(const BigFP& x) { return ext_of(x, exact_limbs(x.GetWidth())); }

// a rounded once to nearest at width w, ties to even: round_exact of its
// limbs, a = m 2^(e - 64 L), the range errors naming fn.
BigFP round_nearest(const Ext& a, int w, const char* fn)
{
    return round_exact(w, a.neg, a.m(), a.limbs(), a.e - 64 * i64{a.limbs()}, false, std::round_to_nearest, fn);
}

// a + b for exact a and b, rounded at width w to nearest, ties to even.
// hi is the operand of the larger exponent; its bits lie on the grid
// g = 2^(hi.e - 64 L_hi - 3), on which every value and midpoint of the width
// near hi + lo lies too (their spacing is at least 2^(hi.e - N - 2)). When
// |lo| < g (lo.e <= hi.e - 64 L_hi - 3), hi + lo and hi + sign(lo) g/2 lie
// strictly between the same two grid points and round alike, so lo is
// replaced by the latter. Otherwise the sum is formed exactly at
// L_hi + L_lo + 2 limbs.
BigFP exact_sum(const Ext& a, const Ext& b, int w, const char* fn)
{
    if (a.zero()) return round_nearest(b, w, fn);
    if (b.zero()) return round_nearest(a, w, fn);
    const bool a_hi = a.e >= b.e;
    const Ext& hi = a_hi ? a : b;
    Ext lo = a_hi ? b : a;
    if (lo.e <= hi.e - 64 * i64{hi.limbs()} - 3) {
        const bool neg = lo.neg;
        lo = ldexp(ext_u64(1, 1), hi.e - 64 * i64{hi.limbs()} - 4);  // g/2
        lo.neg = neg;
    }
    const int L = hi.limbs() + lo.limbs() + 2;
    return round_nearest(resized(hi, L) + resized(lo, L), w, fn);
}

BigFP magnitude(const BigFP& x)
{
    BigFP r(x);
    sign_of(r) = 0;
    return r;
}


}  // namespace

// ---- Classification ----------------------------------------------------------------
// Algorithm: the sign and the zero test; every value is finite and normal or zero.
// Accuracy:  exact.
bool signbit(const BigFP& x) { return x.GetSign() != 0; }
bool isfinite(const BigFP&) { return true; }
bool isnan(const BigFP&) { return false; }
bool isinf(const BigFP&) { return false; }
bool isnormal(const BigFP& x) { return !is_zero(x); }
int fpclassify(const BigFP& x) { return is_zero(x) ? FP_ZERO : FP_NORMAL; }
BigFP fabs(const BigFP& x) { BIGFP_RETURN(magnitude(x)); }

// ---- fmin, fmax, copysign ------------------------------------------------------------
// Algorithm: one exact comparison, or the sign of y given to |x|.
// Accuracy:  exact.
BigFP fmin(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "fmin");
    BIGFP_RETURN(y < x ? y : x);
}

BigFP fmax(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "fmax");
    BIGFP_RETURN(x < y ? y : x);
}

BigFP copysign(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "copysign");
    BigFP r = magnitude(x);
    if (!is_zero(r)) sign_of(r) = y.GetSign();
    BIGFP_RETURN(r);
}

// ---- ilogb, logb, scalbn, scalbln ----------------------------------------------------
// Algorithm: x = M 2^E with M in [2^(N-2), 2^(N-1)): floor(log2 |x|) = E + N - 2,
//            which fits an int at every width; scalbn moves the exponent.
// Accuracy:  exact.
int ilogb(const BigFP& x)
{
    if (is_zero(x)) throw std::domain_error("ilogb: argument is zero");
    return static_cast<int>(i64{x.GetExponent()} - FP_BIAS + mantissa_bits(x) - 2);
}

BigFP logb(const BigFP& x)
{
    if (is_zero(x)) throw std::domain_error("logb: argument is zero");
    BIGFP_RETURN(BigFP(x.GetWidth(), ilogb(x)));
}

BigFP scalbn(const BigFP& x, int n) { BIGFP_RETURN(ldexp(x, n)); }

BigFP scalbln(const BigFP& x, long n)
{
    if (is_zero(x)) BIGFP_RETURN(x);
    // Beyond 2^40 in magnitude n moves every value out of the range; the
    // clamp keeps the sum within 64 bits.
    const i64 k = std::clamp<i64>(n, -(i64{1} << 40), i64{1} << 40);
    BigFP r(x);
    exponent_of(r) = checked_exponent(i64{x.GetExponent()} + k);
    BIGFP_RETURN(r);
}

// ---- nextafter, nexttoward -------------------------------------------------------------
// Algorithm: the step is one unit of x's last bit, 2^E, or half of it when
//            |x| is a power of two and the step goes toward zero (the binade
//            below); from 0 the step is to the smallest normal magnitude,
//            and toward zero from it the step is to 0. The sum is exact in Ext.
// Accuracy:  exact. A step beyond the largest magnitude throws
//            std::overflow_error.
namespace {

// Whether |x| is a power of two: the mantissa is 2^(N-2), top digit 0x40.
bool is_pow2(const BigFP& x)
{
    const BigInt& M = x.GetMantissa();
    const int top = M.GetSize() - 1;
    if (M.GetDigit(top) != 0x40) return false;
    for (int i = 0; i < top; ++i)
        if (M.GetDigit(i) != 0) return false;
    return true;
}

// The neighbour of a non-zero or zero x above it (up) or below it.
BigFP step(const BigFP& x, bool up)
{
    const int w = x.GetWidth();
    if (is_zero(x)) {
        BigFP r(w, up ? 1 : -1);
        exponent_of(r) = 1;  // the mantissa 2^(N-2) at the least exponent
        return r;
    }
    const bool toward_zero = (x.GetSign() != 0) == up;
    const bool pow2 = is_pow2(x);
    if (toward_zero && pow2 && x.GetExponent() == 1) return BigFP(w, 0);
    const i64 E = i64{x.GetExponent()} - FP_BIAS;  // x = M 2^E: one unit is 2^E
    Ext s = ldexp(ext_u64(1, 1), E - ((toward_zero && pow2) ? 1 : 0));
    s.neg = !up;
    const Ext a = exact_ext(x);
    const int L = a.limbs() + 2;
    return ext_round(resized(a, L) + resized(s, L), w, "nextafter");
}

}  // namespace

BigFP nextafter(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "nextafter");
    if (x == y) BIGFP_RETURN(y);
    BIGFP_RETURN(step(x, x < y));
}

BigFP nexttoward(const BigFP& x, const BigFP& y) { BIGFP_RETURN(nextafter(x, y)); }

BigFP nexttoward(const BigFP& x, long double y)
{
    if (std::isnan(y)) throw std::domain_error("nexttoward: direction is NaN");
    int c;
    if (std::isinf(y)) {
        c = y > 0 ? -1 : 1;
    } else {
        // |y| = f 2^q with f in [1/2, 1): two limbs of f 2^128 hold it exactly
        // (a long double has at most 113 significant bits).
        static_assert(std::numeric_limits<long double>::digits <= 128);
        int q = 0;
        const long double f = std::frexp(std::fabs(y), &q);
        Ext b(2);
        if (f != 0) {
            const long double hi = std::floor(std::ldexp(f, 64));
            b.m()[1] = static_cast<u64>(hi);
            b.m()[0] = static_cast<u64>(std::ldexp(std::ldexp(f, 64) - hi, 64));
            b.e = q;
            b.neg = y < 0;
        }
        const Ext a = exact_ext(x);
        const int L = a.limbs() + 2;
        const Ext d = resized(a, L) - resized(b, L);
        c = d.zero() ? 0 : (d.neg ? -1 : 1);
    }
    if (c == 0) BIGFP_RETURN(x);
    BIGFP_RETURN(step(x, c < 0));
}

// ---- fdim(x, y), fma(x, y, z) ------------------------------------------------------------
// The rounded family's sub and fma to nearest (FPRounded.cpp): the exact value
// rounded once, ties to even.
BigFP fdim(const BigFP& x, const BigFP& y)
{
    same_width(x, y, "fdim");
    if (!(y < x)) BIGFP_RETURN(BigFP(x.GetWidth(), 0));
    BIGFP_RETURN(sub(x, y, std::round_to_nearest));
}

BigFP fma(const BigFP& x, const BigFP& y, const BigFP& z) { BIGFP_RETURN(fma(x, y, z, std::round_to_nearest)); }

// ---- modf(x, iptr) -----------------------------------------------------------------------
// Algorithm: the integral part is x rounded toward zero (floor or ceil, exact),
//            the fraction x minus it by the rounded family's sub to nearest,
//            which is exact: both lie on x's grid and below |x| in magnitude
//            (so no range error either: the fraction is x itself below 1, and
//            x's unit above).
// Accuracy:  exact.
BigFP modf(const BigFP& x, BigFP* iptr)
{
    if (iptr == nullptr) throw std::invalid_argument("modf: the integral part's pointer is null");
    const BigFP i = x.GetSign() ? ceil(x) : floor(x);
    const BigFP f = sub(x, i, std::round_to_nearest);
    *iptr = i;
    BIGFP_RETURN(f);
}

// ---- remainder(x, y), remquo(x, y, quo) ---------------------------------------------------
// Algorithm: r = fmod(x, y) = x - t y with t = trunc(x / y), exact. t mod 8 is
//            the count of multiples k |y| (k = 1 .. 7) not above |fmod(x, 8y)|
//            (or |x| itself when |8y| is beyond the range, since then |x| <
//            8|y|), the multiples and comparisons exact in Ext. Then q = t,
//            or t + 1 with r - sign(x) |y| when 2|r| > |y| or 2|r| = |y| with t
//            odd. That difference is at most |y| / 2 in magnitude and lies on
//            the grid of the smaller unit of x and y, so the width holds it.
// Steps:     two fmod (each one long division of the mantissas) and a few
//            comparisons.
// Accuracy:  exact. y = 0 throws std::domain_error; a non-zero result below the
//            exponent range std::underflow_error.
namespace {

BigFP remainder_of(const BigFP& x, const BigFP& y, int* quo, const char* fn)
{
    same_width(x, y, fn);
    const int w = x.GetWidth();
    if (is_zero(y)) throw std::domain_error(std::string(fn) + ": division by zero");
    const int L = exact_limbs(w) + 1;
    const BigFP r = fmod(x, y);
    // |8y| in range: fmod(x, 8y) keeps t mod 8 multiples of |y|.
    const bool eight_in_range = i64{y.GetExponent()} + 3 <= INT_MAX;
    const BigFP r8 = eight_in_range ? fmod(x, ldexp(y, 3)) : x;
    const Ext ay = abs(ext_of(y, L)), ar8 = abs(ext_of(r8, L));
    int t8 = 0;
    for (u64 k = 1; k < 8; ++k)
        if (cmp_abs(mul_u(ay, k), ar8) <= 0) t8 = static_cast<int>(k);
    const int c = cmp_abs(ldexp(abs(ext_of(r, L)), 1), ay);
    BigFP out = r;
    if (!is_zero(r) && (c > 0 || (c == 0 && (t8 & 1)))) {
        Ext s = ay;
        s.neg = x.GetSign() == 0;  // r has x's sign; r - sign(x) |y|
        out = exact_sum(exact_ext(r), s, w, fn);
        t8 = (t8 + 1) & 7;
    }
    if (quo) *quo = (x.GetSign() != y.GetSign()) ? -t8 : t8;
    return out;
}

}  // namespace

BigFP remainder(const BigFP& x, const BigFP& y) { BIGFP_RETURN(remainder_of(x, y, nullptr, "remainder")); }

BigFP remquo(const BigFP& x, const BigFP& y, int* quo)
{
    if (quo == nullptr) throw std::invalid_argument("remquo: the quotient's pointer is null");
    BIGFP_RETURN(remainder_of(x, y, quo, "remquo"));
}

// ---- lround, llround, lrint, llrint ---------------------------------------------------------
// Algorithm: round(x) (halves away from zero), or for the rint forms the
//            integral part t of x (modf) stepped away from zero when the
//            fraction exceeds 1/2 in magnitude, or equals 1/2 with t odd;
//            then the integer, exactly.
// Accuracy:  exact. A value outside the return type's range throws
//            std::overflow_error.
namespace {

template <class T>
T integer_of(const BigFP& i, const char* fn)
{
    const BigFP lo(i.GetWidth(), std::numeric_limits<T>::min());
    // The type's max + 1 = 2^digits, exact at every width.
    const BigFP above = ldexp(BigFP(i.GetWidth(), 1), std::numeric_limits<T>::digits);
    if (i < lo || !(i < above)) throw std::overflow_error(std::string(fn) + ": result is out of the type's range");
    return static_cast<T>(static_cast<long long>(i));
}

BigFP nearest_even(const BigFP& x)
{
    const int w = x.GetWidth();
    BigFP t(w, 0);
    const BigFP f = modf(x, &t);
    const int c = cmp_abs(ldexp(exact_ext(f), 1), ext_u64(1, exact_limbs(w)));
    if (c < 0) return t;
    if (c == 0 && is_zero(fmod(t, BigFP(w, 2)))) return t;
    // t + sign(x), an integer below 2^(K + 1) in magnitude (the fraction is
    // non-zero, so |t| < 2^K), rounded once as the sum it is.
    return add(t, BigFP(w, x.GetSign() ? -1.0 : 1.0), std::round_to_nearest);
}

}  // namespace

long lround(const BigFP& x) { return integer_of<long>(round(x), "lround"); }
long long llround(const BigFP& x) { return integer_of<long long>(round(x), "llround"); }
long lrint(const BigFP& x) { return integer_of<long>(nearest_even(x), "lrint"); }
long long llrint(const BigFP& x) { return integer_of<long long>(nearest_even(x), "llrint"); }

// ---- pow(x, n) for every integer type ----------------------------------------------------
// Algorithm: n within an int is pow(x, int n) itself. Beyond, the same
//            recursive squaring in a Wide value: pow_positive for 0 < n < 2^63;
//            from 2^63 up one more step, (x^(n/2))^2 and x times it for odd n,
//            exactly the recursion's own steps; n < 0 gives 1.0 / x^|n|.
// Accuracy:  that of pow(x, int): about log2 |n| bits lost.
namespace {

Wide wide_power(const BigFP& x, unsigned long long n)
{
    if (n <= static_cast<unsigned long long>(std::numeric_limits<i64>::max())) return wide_pow(wide(x), static_cast<i64>(n));
    Wide h = wide_pow(wide(x), static_cast<i64>(n / 2));
    h = wide_mul(h, h);
    if (n & 1) h = wide_mul(h, wide(x));
    return h;
}

}  // namespace

BigFP bigfp::detail::pow_unsigned(const BigFP& x, unsigned long long n)
{
    if (n <= static_cast<unsigned long long>(INT_MAX)) BIGFP_RETURN(pow(x, static_cast<int>(n)));
    if (is_zero(x)) BIGFP_RETURN(x);
    if (n <= static_cast<unsigned long long>(std::numeric_limits<i64>::max()))
        BIGFP_RETURN(pow_positive(x, static_cast<i64>(n)));
    BIGFP_RETURN(narrow(wide_power(x, n)));
}

BigFP bigfp::detail::pow_signed(const BigFP& x, long long n)
{
    if (n >= INT_MIN && n <= INT_MAX) BIGFP_RETURN(pow(x, static_cast<int>(n)));
    if (n > 0) BIGFP_RETURN(pow_unsigned(x, static_cast<unsigned long long>(n)));
    if (is_zero(x)) throw std::domain_error("pow: zero to a negative power");
    const unsigned long long m = 0ULL - static_cast<unsigned long long>(n);
    BIGFP_RETURN(narrow(wide_reciprocal(wide_power(x, m))));
}

// ---- pow(x, y) for two BigFP ---------------------------------------------------------------
// The rounded family's pow to nearest (FPRoundedFunc.cpp).
BigFP pow(const BigFP& x, const BigFP& y) { BIGFP_RETURN(pow(x, y, std::round_to_nearest)); }
