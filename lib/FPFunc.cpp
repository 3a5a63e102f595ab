// FPFunc.cpp: truncation, reciprocal, roots, powers and the elementary
// functions of BigFP.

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

// ---- Truncation, reciprocal, square root, integer power ------------------------------

// The mantissa shifted by the unbiased exponent, low 32 bits, negated modulo
// 2^32 for a negative x.
int trunc(const BigFP& x)
{
    if (x.GetExponent() == 0) return 0;
    const BigInt i = x.GetMantissa() << (x.GetExponent() - FP_BIAS);
    const u32 v = static_cast<u32>(intExtract(i));
    return static_cast<int>(x.GetSign() ? 0u - v : v);
}

// Whether trunc(q) is the true integer part: -2^31 - 1 < q < 2^31.
namespace {

bool trunc_fits_int(const BigFP& q)
{
    if (is_zero(q)) return true;
    const i64 top = i64{q.GetExponent()} - FP_BIAS + mantissa_bits(q) - 1;  // |q| < 2^top
    if (top <= 31) return true;
    if (top > 32) return false;
    return q.GetSign() && trunc(q) == INT_MIN;  // |q| in [2^31, 2^32): only -2^31 fits
}

}  // namespace

// 2^(2n-4) / M by one integer division at twice the mantissa's width; the
// quotient is truncated and lies in [2^(n-3), 2^(n-2)].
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

// Newton's iteration y <- (y + x/y) / 2, exactly w/2 steps, from the seed with
// x's mantissa and exponent (E/2 - n/2), E = exponent - FP_BIAS.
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

BigFP sqrt_impl(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x.GetExponent() == 0) return BigFP(w, 0);
    if (x.GetSign()) throw std::domain_error("sqrt: negative argument");
    BigFP y = sqrt_seed(x);
    for (int i = 0; i < w / 2; ++i) {
        const BigFP q = x / y;
        const BigFP s = y + q;
        y = s / 2.0;
    }
    return y;
}

}  // namespace

BigFP sqrt(const BigFP& x) { BIGFP_RETURN(sqrt_impl(x)); }

// x^n with n < 0 as 1.0 / x^|n|; x^0 is one, zero included.
namespace {

BigFP pow_int(const BigFP& x, i64 n)
{
    if (n == 0) return BigFP(x.GetWidth(), 1.0);
    if (is_zero(x)) {
        if (n < 0) throw std::domain_error("pow: zero to a negative power");
        return BigFP(x.GetWidth(), 0);
    }
    const Wide p = wide_pow(wide(x), n < 0 ? -n : n);
    return narrow(n < 0 ? wide_reciprocal(p) : p);
}

}  // namespace

BigFP pow(const BigFP& x, int n) { BIGFP_RETURN(pow_int(x, n)); }

// x * 2^e: the exponent moves, the mantissa stays.
BigFP ldexp(const BigFP& x, int e)
{
    BigFP r(x);
    if (!is_zero(r)) exponent_of(r) = checked_exponent(i64{x.GetExponent()} + e);
    BIGFP_RETURN(r);
}

// ---- Exponential, logarithm, real power -------------------------------------------

// Taylor sum 1 + x + x^2/2! + ... + x^(2w)/(2w)!, the power and the factorial
// kept apart, one full division per term. For 0 < x <= 1 the first omitted
// term is below 1/(2w+1)!, far beyond the width's precision.
namespace {

// sum + t for a term t below the exponent range: with the sum's sign the
// addition kernel's headroom shift costs the sum its lowest bit and t is
// shifted out; against it the subtraction kernel shifts t out. These are
// the bits the kernels give for such a term.
void add_vanishing(BigFP& sum, int term_sign)
{
    if (is_zero(sum)) throw std::underflow_error("BigFP: result is below the exponent range");
    BigInt& m = mantissa_of(sum);
    if (term_sign == sum.GetSign()) m = (m >> 1) << 1;
}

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

BigFP exp_help_impl(const BigFP& x)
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
    return sum;
}

}  // namespace

BigFP exp_help(const BigFP& x) { BIGFP_RETURN(exp_help_impl(x)); }

namespace {

// k halvings until x <= 1, the series once, then k squarings.
BigFP exp_loop(const BigFP& x)
{
    BigFP y(x);
    const i64 k = halve_to_one(y);
    BigFP r = exp_help(y);
    for (i64 i = 0; i < k; ++i) r = r * r;
    return r;
}

BigFP exp_impl(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x == 0.0) return BigFP(w, 1);
    // e^x leaves the range for |x| above (2^30 + n) ln 2; such arguments are
    // refused before thousands of halvings.
    const double limit = 1073741824.0 + 8.0 * w;
    if (x < 0.0) {
        if (x < -limit) throw std::underflow_error("exp: result is below the exponent range");
        try {
            return 1.0 / exp(0.0 - x);
        } catch (const std::overflow_error&) {
            throw std::underflow_error("exp: result is below the exponent range");
        }
    }
    if (x > limit) throw std::overflow_error("exp: result exceeds the exponent range");
    return exp_loop(x);
}

}  // namespace

BigFP exp(const BigFP& x) { BIGFP_RETURN(exp_impl(x)); }

// Mercator sum b - b^2/2 + b^3/3 - ... - b^(4w)/(4w), b = x - 1. Accurate for
// x near 1; it converges more and more slowly as x approaches 0.
namespace {

BigFP log_help_impl(const BigFP& x)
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
    return sum;
}

}  // namespace

BigFP log_help(const BigFP& x) { BIGFP_RETURN(log_help_impl(x)); }

// k halvings until x <= 1, the series once, then k additions of l (l the left
// operand), innermost first.
namespace {

// m times r <- l + r. Once r is non-zero with an exponent at least l's,
// the steps come in runs at one exponent, each taken in one step:
//   same signs (the sum kernel): with an even mantissa R, each step adds
//   c = 2 (L >> (d + 1)) for as long as R + c stays below 2^(n-1);
//   opposite signs (the difference kernel): each step subtracts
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

BigFP log2_impl(const BigFP& x, const BigFP& l)
{
    if (x.GetSign() || x.GetExponent() == 0) throw std::domain_error("log: argument must be positive");
    if (x.GetWidth() != l.GetWidth()) throw std::invalid_argument("log: ln 2 has another width than the argument");
    BigFP y(x);
    const i64 k = halve_to_one(y);
    return add_repeated(l, log_help(y), k);
}

}  // namespace

BigFP log(const BigFP& x, const BigFP& l) { BIGFP_RETURN(log2_impl(x, l)); }

namespace {

BigFP log_impl(const BigFP& x)
{
    if (x.GetSign() || x.GetExponent() == 0) throw std::domain_error("log: argument must be positive");
    const int w = x.GetWidth();
    const BigFP two(w, 2);
    const BigFP r = sqrt(two);
    const BigFP h = log_help(r);
    const BigFP l = 2.0 * h;
    return log(x, l);
}

}  // namespace

BigFP log(const BigFP& x) { BIGFP_RETURN(log_impl(x)); }

namespace {

BigFP powd_impl(const BigFP& x, double y)
{
    if (!std::isfinite(y)) throw std::domain_error("pow: exponent is NaN or infinite");
    if (x.GetSign()) throw std::domain_error("pow: negative base with a real exponent");
    if (x.GetExponent() == 0) {
        if (y > 0) return BigFP(x.GetWidth(), 0);
        if (y == 0) return BigFP(x.GetWidth(), 1);
        throw std::domain_error("pow: zero to a negative power");
    }
    const BigFP L = log(x);
    const BigFP P = y * L;
    return exp(P);
}

}  // namespace

BigFP pow(const BigFP& x, double y) { BIGFP_RETURN(powd_impl(x, y)); }

// ---- Pi and trigonometric functions ------------------------------------------------

namespace {

BigFP two_pow(int w, int i)
{
    BigFP p(w, 1);
    exponent_of(p) = checked_exponent(i64{p.GetExponent()} + i);
    return p;
}

// SPI120 read at widths 8 to 44 (118 decimals cover 44 bytes). Otherwise
// Gauss-Legendre, w iterations from a = 1, b = 1/sqrt 2, t = 1/4 with weight
// 2^i: pi = (a + b)^2 / 4t. It doubles the correct digits per iteration, so
// the fixed count is far more than enough; the accuracy is then that of sqrt
// and the division.
BigFP pi_impl(int w)
{
    checked_width(w);
    if (w <= 44) return BigFP(w, SPI120);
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
        t = t - (two_pow(w, i) * d) * d;
    }
    return ((a + b) * (a + b)) / (4.0 * t);
}

}  // namespace

BigFP pi_help(int w) { BIGFP_RETURN(pi_impl(w)); }

// The alternating Taylor sums with N = floor(3w/2) terms after the first:
//   cos: sum and power start at 1, term i divides by (2i)! built as (2i-1)(2i);
//   sin: sum and power start at x, term i divides by (2i+1)! built as (2i)(2i+1).
// Term i is signval[i mod 2] * p / f, p <- (p x) x, one full division each.
namespace {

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
BigFP cos_sin(const BigFP& x, Trig which)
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

BigFP cos(const BigFP& x) { BIGFP_RETURN(cos_sin(x, Trig::Cos)); }
BigFP sin(const BigFP& x) { BIGFP_RETURN(cos_sin(x, Trig::Sin)); }

// r = x - k pi, c = cos r, |tan r| = sqrt(1/c^2 - 1) with the sign of c; a
// negative x gives -tan(-x). Where 1/c^2 - 1 comes out below zero (|r| so
// small that c rounds to 1) the magnitude is 0.
namespace {

BigFP tan_impl(const BigFP& x)
{
    if (x.GetSign()) return 0.0 - tan(0.0 - x);
    const int w = x.GetWidth();
    const BigFP P = pi_help(w);
    const int k = period_count(x, P, "tan");
    const BigFP r = x - static_cast<double>(k) * P;
    check_reduced(r, P, "tan");
    const BigFP c = cos_help(r);
    const BigFP v = 1.0 / (c * c) - 1.0;
    const BigFP m = v.GetSign() ? BigFP(w, 0) : sqrt(v);
    return c.GetSign() ? 0.0 - m : m;
}

}  // namespace

BigFP tan(const BigFP& x) { BIGFP_RETURN(tan_impl(x)); }
