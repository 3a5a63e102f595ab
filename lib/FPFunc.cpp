// FPFunc.cpp: the functions of BigFP, in dependency order.
//
//   trunc, inv, sqrt, pow(x, n), ldexp           truncation, reciprocal, root, powers
//   exp_help, exp                                exponential
//   log_help, log(x, l), log(x), pow(x, y)       logarithm and real power
//   pi_help, cos_help, sin_help, cos, sin, tan   pi and the trigonometric functions
//
// Every function has one shape: a block giving its algorithm, its fixed count
// of terms or steps and its accuracy, then the body, which returns through
// BIGFP_RETURN. A helper stands above the first function that uses it. Each
// count depends on the width alone: no loop tests convergence, so the cost of
// a function is the same for every argument. The accuracy measured against
// MPFR, region by region, is in docs/accuracy.md.

#include "FP.h"

#include "detail/FPRep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

using namespace bigfp::detail;

const double signval[2] = {1.0, -1.0};
const char SPI120[] =
    "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679821480865132"
    "823066";

// ==== Truncation, reciprocal, square root, integer power ============================

// ---- trunc(x) ---------------------------------------------------------------------
// Algorithm: the mantissa shifted by the unbiased exponent, its low 32 bits,
//            negated modulo 2^32 for a negative x.
// Steps:     one shift.
// Accuracy:  exact while |x| < 2^31; beyond, the integer part modulo 2^32.
int trunc(const BigFP& x)
{
    if (x.GetExponent() == 0) return 0;
    const BigInt i = x.GetMantissa() << (x.GetExponent() - FP_BIAS);
    const u32 v = static_cast<u32>(intExtract(i));
    return static_cast<int>(x.GetSign() ? 0u - v : v);
}

namespace {

// Whether trunc(q) is the true integer part: -2^31 - 1 < q < 2^31.
bool trunc_fits_int(const BigFP& q)
{
    if (is_zero(q)) return true;
    const i64 top = i64{q.GetExponent()} - FP_BIAS + mantissa_bits(q) - 1;  // |q| < 2^top
    if (top <= 31) return true;
    if (top > 32) return false;
    return q.GetSign() && trunc(q) == INT_MIN;  // |q| in [2^31, 2^32): only -2^31 fits
}

}  // namespace

// ---- inv(x) -----------------------------------------------------------------------
// Algorithm: 2^(2n-4) / M by one integer division at twice the mantissa's
//            width; the quotient is truncated and lies in [2^(n-3), 2^(n-2)].
// Steps:     one division.
// Accuracy:  truncated, within two units in the last place.
BigFP inv(const BigFP& x)
{
    if (is_zero(x)) throw std::domain_error("inv: reciprocal of zero");
    const int w = x.GetWidth();
    const BigFP one(w, 1);
    BigFP r(w, 0);
    sign_of(r) = x.GetSign() ^ one.GetSign();
    const int k = mantissa_bits(r) - 2;
    const BigInt num = DoubleSize(one.GetMantissa()) << k;
    const BigInt den = DoubleSize(x.GetMantissa());
    mantissa_of(r) = HalfSize(num / den);
    finish(r, i64{one.GetExponent()} - x.GetExponent() - k + FP_BIAS);
    BIGFP_RETURN(r);
}

namespace {

// x's mantissa with exponent FP_BIAS + E/2 - n/2, E = exponent - FP_BIAS
// halved toward zero.
BigFP sqrt_seed(const BigFP& x)
{
    BigFP y(x);
    const i64 h = (i64{x.GetExponent()} - FP_BIAS) / 2;
    exponent_of(y) = checked_exponent(i64{FP_BIAS} + h - 4 * i64{x.GetMantissa().GetSize()});
    return y;
}

}  // namespace

// ---- sqrt(x) ----------------------------------------------------------------------
// Algorithm: Newton's iteration y <- (y + x/y) / 2 from sqrt_seed, whose
//            mantissa is x's and whose exponent is half x's.
// Steps:     w/2, with no convergence test.
// Accuracy:  that of the last division: a few bits short of the width, on
//            either side of the root.
BigFP sqrt(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x.GetExponent() == 0) BIGFP_RETURN(BigFP(w, 0));
    if (x.GetSign()) throw std::domain_error("sqrt: negative argument");
    BigFP y = sqrt_seed(x);
    for (int i = 0; i < w / 2; ++i) {
        const BigFP q = x / y;
        const BigFP s = y + q;
        y = s / 2.0;
    }
    BIGFP_RETURN(y);
}

// ---- pow(x, n) --------------------------------------------------------------------
// Algorithm: recursive squaring in a Wide value (x^n = x x^(n-1) for odd n,
//            (x^(n/2))^2 for even n), so that only the result meets the
//            exponent range; n < 0 gives 1.0 / x^|n|; x^0 is one, x = 0 included.
// Steps:     about 2 log2 |n| products, and one division for n < 0.
// Accuracy:  each product truncates: about log2 |n| bits are lost.
BigFP pow(const BigFP& x, int n)
{
    const i64 m = n;
    if (m == 0) BIGFP_RETURN(BigFP(x.GetWidth(), 1.0));
    if (is_zero(x)) {
        if (m < 0) throw std::domain_error("pow: zero to a negative power");
        BIGFP_RETURN(BigFP(x.GetWidth(), 0));
    }
    const Wide p = wide_pow(wide(x), m < 0 ? -m : m);
    BIGFP_RETURN(narrow(m < 0 ? wide_reciprocal(p) : p));
}

// ---- ldexp(x, e) ------------------------------------------------------------------
// Algorithm: the exponent moves by e, the mantissa stays.
// Steps:     none.
// Accuracy:  exact.
BigFP ldexp(const BigFP& x, int e)
{
    BigFP r(x);
    if (!is_zero(r)) exponent_of(r) = checked_exponent(i64{x.GetExponent()} + e);
    BIGFP_RETURN(r);
}

// ==== Exponential, logarithm, real power ==========================================

namespace {

// sum + t for a term t below the exponent range: with the sum's sign the
// headroom shift of the magnitude sum costs the sum its lowest bit and t is
// shifted out; against it the magnitude difference shifts t out. These are
// the bits that + gives for such a term.
void add_vanishing(BigFP& sum, int term_sign)
{
    if (is_zero(sum)) throw std::underflow_error("BigFP: result is below the exponent range");
    BigInt& m = mantissa_of(sum);
    if (term_sign == sum.GetSign()) m = (m >> 1) << 1;
}

}  // namespace

// ---- exp_help(x) ------------------------------------------------------------------
// Algorithm: the Taylor sum 1 + x + x^2/2! + ... + x^(2w)/(2w)!, the power and
//            the factorial kept apart, one full division per term. Terms below
//            the exponent range enter as add_vanishing gives them.
// Terms:     2w after the first (32 at width 16, 64 at width 32).
// Accuracy:  for 0 < x <= 1 the first omitted term is below 1/(2w+1)!, far
//            beyond the width's precision; what remains is the truncation of
//            each term and sum.
BigFP exp_help(const BigFP& x)
{
    const int w = x.GetWidth();
    BigFP sum(w, 1), p(w, 1), f(w, 1);
    for (int i = 1; i <= 2 * w; ++i) {
        try {
            p = p * x;
            f = f * static_cast<double>(i);
            sum = sum + p / f;
        } catch (const std::underflow_error&) {
            // x^i / i! and every later term lie below the range.
            for (int j = i; j <= 2 * w; ++j) add_vanishing(sum, x.GetSign() && (j % 2));
            break;
        }
    }
    BIGFP_RETURN(sum);
}

namespace {

// Halves y by y / 2.0 until y <= 1 and returns the count. Division by 2
// depends on the mantissa alone, so once a halving leaves the mantissa
// unchanged every later one does too, and the rest is one exponent step.
i64 halve_to_one(BigFP& y)
{
    i64 k = 0;
    while (y > 1.0) {
        BigFP h = y / BigFP(y.GetWidth(), 2.0);
        ++k;
        const bool exact = h.GetExponent() == y.GetExponent() - 1 && h.GetMantissa() == y.GetMantissa();
        y = h;
        if (!exact) continue;
        const i64 n = mantissa_bits(y);
        const i64 E = i64{y.GetExponent()} - FP_BIAS;
        const bool power_of_two =
            y.GetMantissa() == (BigInt(y.GetMantissa().GetSize(), 1) << static_cast<int>(n - 2));
        const i64 last = power_of_two ? -(n - 2) : -(n - 1);  // largest E with M * 2^E <= 1
        if (E > last) {
            k += E - last;
            exponent_of(y) = checked_exponent(i64{y.GetExponent()} - (E - last));
        }
        break;
    }
    return k;
}

}  // namespace

// ---- exp(x) -----------------------------------------------------------------------
// Algorithm: exp(0) is one; x < 0 gives 1.0 / exp(-x); x > 0 is halved k times
//            (halve_to_one) until it is at most 1, exp_help sums the series
//            there, and the sum is squared k times.
// Terms:     those of exp_help, k halvings and k squarings, k about log2 x.
// Accuracy:  every squaring doubles the relative error, so about log2 |x| bits
//            are lost beyond those of the series. |x| above 2^30 + 8w is
//            refused before thousands of halvings.
BigFP exp(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x == 0.0) BIGFP_RETURN(BigFP(w, 1));
    // e^x leaves the range for |x| above (2^30 + n) ln 2; such arguments are
    // refused before thousands of halvings.
    const double limit = kExponentSpan + 8.0 * w;
    if (x < 0.0) {
        if (x < -limit) throw std::underflow_error("exp: result is below the exponent range");
        try {
            BIGFP_RETURN(1.0 / exp(0.0 - x));
        } catch (const std::overflow_error&) {
            throw std::underflow_error("exp: result is below the exponent range");
        }
    }
    if (x > limit) throw std::overflow_error("exp: result exceeds the exponent range");
    BigFP y(x);
    const i64 k = halve_to_one(y);
    BigFP r = exp_help(y);
    for (i64 i = 0; i < k; ++i) r = r * r;
    BIGFP_RETURN(r);
}

// ---- log_help(x) ------------------------------------------------------------------
// Algorithm: the Mercator sum b - b^2/2 + b^3/3 - ... - b^(4w)/(4w), b = x - 1,
//            one power and one division per term.
// Terms:     4w (64 at width 16, 128 at width 32).
// Accuracy:  the first omitted term is about |b|^(4w+1) / (4w): good near 1,
//            slower and slower as x approaches 0.
BigFP log_help(const BigFP& x)
{
    const int w = x.GetWidth();
    const BigFP b = x - 1.0;
    BigFP sum(w, 0), p(w, 1);
    for (int i = 1; i <= 4 * w; ++i) {
        p = p * b;
        const BigFP s = signval[(i - 1) % 2] * p;
        const BigFP t = s / static_cast<double>(i);
        sum = sum + t;
    }
    BIGFP_RETURN(sum);
}

namespace {

// m times r <- l + r. Once r is non-zero with an exponent at least l's,
// the steps come in runs at one exponent, each taken in one step:
//   same signs (the magnitude sum): with an even mantissa R, each step adds
//   c = 2 (L >> (d + 1)) for as long as R + c stays below 2^(n-1);
//   opposite signs (the magnitude difference): each step subtracts
//   c = L >> d for as long as R - c stays at least 2^(n-2).
// The step that leaves a run is done as it is.
BigFP add_repeated(const BigFP& l, BigFP r, i64 m)
{
    const int n = mantissa_bits(r);
    const int w2 = 2 * r.GetMantissa().GetSize();
    while (m > 0) {
        if (is_zero(l)) break;
        const bool same = l.GetSign() == r.GetSign();
        if (is_zero(r) || r.GetExponent() < l.GetExponent() || (same && (r.GetMantissa().GetDigit(0) & 1))) {
            r = l + r;
            --m;
            continue;
        }
        const i64 d = i64{r.GetExponent()} - l.GetExponent();
        const BigInt c = same ? DoubleSize(l.GetMantissa() >> clamp_count(d + 1)) * 2
                              : DoubleSize(l.GetMantissa() >> clamp_count(d));
        if (c == 0) break;  // every further step leaves r as it is
        const BigInt R = DoubleSize(r.GetMantissa());
        const BigInt room = same ? ((BigInt(w2, 1) << (n - 1)) - R - 1) / c  // steps below 2^(n-1)
                                 : (R - (BigInt(w2, 1) << (n - 2))) / c;    // steps at least 2^(n-2)
        const i64 t = room > INT_MAX ? m : std::min<i64>(m, intExtract(room));
        if (t > 0) {
            mantissa_of(r) = same ? R + c * static_cast<int>(t) : R - c * static_cast<int>(t);
            m -= t;
        }
        if (m > 0) {
            r = l + r;
            --m;
        }
    }
    return r;
}

void check_log_argument(const BigFP& x)
{
    if (x.GetSign() || x.GetExponent() == 0) throw std::domain_error("log: argument must be positive");
}

// log(x, l) sums the series on x itself below 17/16, where b = x - 1 is exact.
constexpr double kSeriesTop = 1.0625;

}  // namespace

// ---- log(x, l) --------------------------------------------------------------------
// Algorithm: by the size of x, with y the argument of the series:
//              x > 1 + 1/16: k halvings y = x / 2^k until y <= 1 (halve_to_one),
//                            then k additions l + r, innermost first (l the
//                            left operand);
//              x < 1/2:      y = x 2^k in [1/2, 1) by exponent steps alone
//                            (exact), then k subtractions r - l, taken as
//                            (-l) + r, which + computes bit for bit alike;
//              otherwise:    y = x.
//            Both rebuilds run in bulk (add_repeated), bit for bit the plain loop.
// Terms:     those of log_help, and k halvings or doublings and k steps of l.
// Accuracy:  in [1/2, 1] the series converges as 2^-i; just above 1, b = x - 1
//            is exact and below 1/16, so ln x keeps the width's accuracy
//            instead of cancelling in ln 2 + ln(x/2). Elsewhere the tail of
//            the series at y, and k times the error of l.
BigFP log(const BigFP& x, const BigFP& l)
{
    check_log_argument(x);
    if (x.GetWidth() != l.GetWidth()) throw std::invalid_argument("log: ln 2 has another width than the argument");
    if (x < 0.5) {
        const i64 n = 8 * i64{x.GetWidth() - 4};
        const i64 k = -(n - 1) - (i64{x.GetExponent()} - FP_BIAS);  // y = x 2^k has E = -(n - 1)
        const BigFP y = ldexp(x, static_cast<int>(k));
        BIGFP_RETURN(add_repeated(0.0 - l, log_help(y), k));
    }
    if (x < kSeriesTop) BIGFP_RETURN(log_help(x));
    BigFP y(x);
    const i64 k = halve_to_one(y);
    BIGFP_RETURN(add_repeated(l, log_help(y), k));
}

// ---- log(x) -----------------------------------------------------------------------
// Algorithm: log(x, l) with l = 2 log_help(sqrt 2), formed on every call.
// Terms:     one sqrt and one log_help more than log(x, l).
// Accuracy:  that of log(x, l), with l as accurate as the series at sqrt 2.
BigFP log(const BigFP& x)
{
    check_log_argument(x);
    const int w = x.GetWidth();
    const BigFP two(w, 2);
    const BigFP r = sqrt(two);
    const BigFP h = log_help(r);
    const BigFP l = 2.0 * h;
    BIGFP_RETURN(log(x, l));
}

// ---- pow(x, y) --------------------------------------------------------------------
// Algorithm: exp(y * log x); for x = 0, 0 when y > 0 and one when y = 0.
// Terms:     those of log(x) and exp.
// Accuracy:  the error of log x, multiplied by y, and that of exp.
BigFP pow(const BigFP& x, double y)
{
    if (!std::isfinite(y)) throw std::domain_error("pow: exponent is NaN or infinite");
    if (x.GetSign()) throw std::domain_error("pow: negative base with a real exponent");
    if (x.GetExponent() == 0) {
        if (y > 0) BIGFP_RETURN(BigFP(x.GetWidth(), 0));
        if (y == 0) BIGFP_RETURN(BigFP(x.GetWidth(), 1));
        throw std::domain_error("pow: zero to a negative power");
    }
    const BigFP L = log(x);
    const BigFP P = y * L;
    BIGFP_RETURN(exp(P));
}

// ==== Pi and trigonometric functions ===============================================

namespace {

// SPI120's 118 decimals cover widths up to 44 bytes.
constexpr int kWidestPiText = 44;

}  // namespace

// ---- pi_help(w) -------------------------------------------------------------------
// Algorithm: SPI120 read at widths 8 to 44. Wider: Gauss-Legendre from a = 1,
//            b = 1/sqrt 2, t = 1/4; each step a <- (a + b)/2, b <- sqrt(a b),
//            t <- t - 2^i (a - a_old)^2; pi = (a + b)^2 / 4t.
// Steps:     w iterations, far more than enough, as each doubles the correct
//            digits.
// Accuracy:  SPI120 is read without an exponent, digit by digit in the width's
//            arithmetic, so it ends a few bits short of the width; wider, that
//            of sqrt and the division.
BigFP pi_help(int w)
{
    checked_width(w);
    if (w <= kWidestPiText) BIGFP_RETURN(BigFP(w, SPI120));
    BigFP a(w, 0), t(w, 0);
    a = 1.0;
    const BigFP two(w, 2);
    BigFP b = 1.0 / sqrt(two);
    t = 0.25;
    for (int i = 0; i < w; ++i) {
        const BigFP y(a);
        a = (a + b) / 2.0;
        b = sqrt(b * y);
        const BigFP d = a - y;
        t = t - (ldexp(BigFP(w, 1), i) * d) * d;
    }
    BIGFP_RETURN(((a + b) * (a + b)) / (4.0 * t));
}

namespace {

// The alternating Taylor sums with N = floor(3w/2) terms after the first:
//   cos: sum and power start at 1, term i divides by (2i)! built as (2i-1)(2i);
//   sin: sum and power start at x, term i divides by (2i+1)! built as (2i)(2i+1).
// Term i is signval[i mod 2] * p / f, p <- (p x) x, one full division each.
BigFP trig_series(const BigFP& x, bool sine)
{
    const int w = x.GetWidth();
    const int N = 3 * w / 2;
    BigFP sum = sine ? x : BigFP(w, 1);
    BigFP p(sum), f(w, 1);
    for (int i = 1; i <= N; ++i) {
        try {
            p = (p * x) * x;
            const int a = sine ? 2 * i : 2 * i - 1;
            f = (f * static_cast<double>(a)) * static_cast<double>(a + 1);
            sum = sum + (signval[i % 2] * p) / f;
        } catch (const std::underflow_error&) {
            // The power and every later term lie below the range; term j has
            // the sign of p (x's for sin, + for cos) times signval[j mod 2].
            const int psign = sine ? x.GetSign() : 0;
            for (int j = i; j <= N; ++j) add_vanishing(sum, psign ^ (j % 2));
            break;
        }
    }
    return sum;
}

}  // namespace

// ---- cos_help(x), sin_help(x) -------------------------------------------------------
// Algorithm: the alternating Taylor sums 1 - x^2/2! + x^4/4! - ... and
//            x - x^3/3! + ..., one full division per term (trig_series).
// Terms:     floor(3w/2) after the first (24 at width 16, 48 at width 32).
// Accuracy:  the first omitted term, x^(2N+2)/(2N+2)! (one power more for sin),
//            lies below the width's precision for |x| <= pi; at |x| = 2 pi it is
//            about 2^-81 at width 16. The truncation of each term and sum remains.
BigFP cos_help(const BigFP& x) { BIGFP_RETURN(trig_series(x, false)); }
BigFP sin_help(const BigFP& x) { BIGFP_RETURN(trig_series(x, true)); }

namespace {

// k = trunc(x / period), refusing counts that do not fit an int.
int period_count(const BigFP& x, const BigFP& period, const char* fn)
{
    try {
        const BigFP q = x / period;
        if (!trunc_fits_int(q))
            throw std::domain_error(std::string(fn) + ": argument too large for the period reduction");
        return trunc(q);
    } catch (const std::underflow_error&) {
        return 0;  // |x / period| is below the range, so far below 1
    }
}

// The reduced argument lies within a period of 0 unless the width's precision
// cannot hold x - k * period (k up to 2^31 at the narrowest widths); the
// series would then run on an argument they cannot sum.
void check_reduced(const BigFP& r, const BigFP& period, const char* fn)
{
    if ((r.GetSign() ? 0.0 - r : r) >= 2.0 * period)
        throw std::domain_error(std::string(fn) + ": argument too large for the period reduction at this width");
}

enum class Trig { Cos, Sin };

// r = x - k 2pi, k = trunc(x / 2pi); then by quadrant: r < pi/2, r < pi, else.
BigFP cos_or_sin(const BigFP& x, Trig which)
{
    const int w = x.GetWidth();
    const BigFP P = pi_help(w);
    const BigFP T = 2.0 * P;
    const BigFP H = P / 2.0;
    const int k = period_count(x, T, which == Trig::Cos ? "cos" : "sin");
    const BigFP r = x - static_cast<double>(k) * T;
    check_reduced(r, T, which == Trig::Cos ? "cos" : "sin");
    if (r < H) return which == Trig::Cos ? cos_help(r) : sin_help(r);
    if (r < P) return which == Trig::Cos ? 0.0 - sin_help(r - H) : cos_help(r - H);
    return 0.0 - (which == Trig::Cos ? cos_help(r - P) : sin_help(r - P));
}

}  // namespace

// ---- cos(x), sin(x) ---------------------------------------------------------------
// Algorithm: r = x - k 2pi with k = trunc(x / 2pi) (period_count), then by
//            quadrant cos_help or sin_help of r, r - pi/2 or r - pi, with its
//            sign (cos_or_sin). A negative x leaves r in (-2pi, 0], which the
//            series take as it is.
// Terms:     those of cos_help or sin_help, after one pi_help and one division.
// Accuracy:  the width's pi enters k times, so about log2 |x| bits are lost
//            far from 0; near a zero of the result the relative error grows as
//            one over the distance.
BigFP cos(const BigFP& x) { BIGFP_RETURN(cos_or_sin(x, Trig::Cos)); }
BigFP sin(const BigFP& x) { BIGFP_RETURN(cos_or_sin(x, Trig::Sin)); }

namespace {

// Below this value of tan^2 r = 1/c^2 - 1 (2^-8: r within about 1/16 of 0 or
// pi) the square cancels, and tan is taken as sin_help / cos_help instead.
constexpr double kTanSquareFloor = 0.00390625;

}  // namespace

// ---- tan(x) -----------------------------------------------------------------------
// Algorithm: a negative x gives -tan(-x). r = x - k pi with k = trunc(x / pi),
//            c = cos_help(r), v = 1/c^2 - 1 = tan^2 r, and |tan x| = sqrt(v)
//            with the sign of c. Where v is below 2^-8, r lies within about
//            1/16 of 0 or pi and v cancels, so tan is taken as
//            sin_help(t) / cos_help(t) with t = r, or r - pi from pi/2 up.
// Terms:     those of cos_help and sqrt, or of sin_help and cos_help, after
//            one pi_help and one division.
// Accuracy:  as cos far from 0; near a pole, and near k pi for k != 0, the
//            relative error grows as one over the distance from the absolute
//            error of the reduction; small results keep the width's accuracy.
BigFP tan(const BigFP& x)
{
    if (x.GetSign()) BIGFP_RETURN(0.0 - tan(0.0 - x));
    const BigFP P = pi_help(x.GetWidth());
    const int k = period_count(x, P, "tan");
    const BigFP r = x - static_cast<double>(k) * P;
    check_reduced(r, P, "tan");
    const BigFP c = cos_help(r);
    const BigFP v = 1.0 / (c * c) - 1.0;
    if (v < kTanSquareFloor) {
        const BigFP t = r < P / 2.0 ? r : r - P;
        BIGFP_RETURN(sin_help(t) / cos_help(t));
    }
    const BigFP m = sqrt(v);
    BIGFP_RETURN(c.GetSign() ? 0.0 - m : m);
}
