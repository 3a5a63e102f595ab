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
// count depends on the width alone, and so do the results: where a loop ends
// early (a series whose remaining terms lie below the sum's last bit, a root
// whose iterates repeat) it applies the exact effect of the steps it leaves
// out, and the comment above it says why. The accuracy measured against MPFR,
// region by region, is in docs/accuracy.md.

#include "FP.h"

#include "detail/value/FPConst.h"
#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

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

// sqrt remembers its last kSqrtMemory iterates, so it sees every cycle of
// up to that many steps.
constexpr int kSqrtMemory = 8;

template <std::size_t... I>
std::array<BigFP, sizeof...(I)> copies(const BigFP& y, std::index_sequence<I...>)
{
    return {{(static_cast<void>(I), y)...}};
}

}  // namespace

// ---- sqrt(x) ----------------------------------------------------------------------
// Algorithm: Newton's iteration y <- (y + x/y) / 2 from sqrt_seed, whose
//            mantissa is x's and whose exponent is half x's.
// Steps:     w/2. A step is a function of y alone (x fixed), so once an
//            iterate repeats an earlier one, y_i = y_(i-L), the iterates
//            repeat with period L from y_(i-L) on, and the last one, y_(w/2),
//            is y_(i-L + (w/2 - i) mod L): a fixed point (L = 1) is the
//            result, a cycle of two leaves it to the parity of the steps
//            left. The loop compares each iterate with the last kSqrtMemory
//            ones and, at the first repetition, returns the iterate that the
//            remaining steps would end on; a longer cycle runs every step.
// Accuracy:  that of the last division: from width 12 up within the bits of
//            a / b (about 30 a step of its refinement), on either side of the
//            root; an exact square's root is not exact. At widths 8 to 11 the
//            steps from the seed leave less (see FP.h's Limits).
BigFP sqrt(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x.GetExponent() == 0) BIGFP_RETURN(BigFP(w, 0));
    if (x.GetSign()) throw std::domain_error("sqrt: negative argument");
    const int steps = w / 2;
    const BigFP two(w, 2.0);
    BigFP y = sqrt_seed(x);
    std::array<BigFP, kSqrtMemory> seen = copies(y, std::make_index_sequence<kSqrtMemory>());  // y_j at j % K
    for (int i = 1; i <= steps; ++i) {
        const BigFP q = x / y;
        const BigFP s = y + q;
        y = s / two;  // y_i
        for (int L = 1; L <= std::min(i, kSqrtMemory); ++L)
            if (y == seen[(i - L) % kSqrtMemory]) BIGFP_RETURN(seen[(i - L + (steps - i) % L) % kSqrtMemory]);
        seen[i % kSqrtMemory] = y;
    }
    BIGFP_RETURN(y);
}

// ---- pow(x, n) --------------------------------------------------------------------
// Algorithm: recursive squaring in a Wide value (x^n = x x^(n-1) for odd n,
//            (x^(n/2))^2 for even n), so that only the result meets the
//            exponent range; n < 0 gives 1.0 / x^|n|; x^0 is one, x = 0 included.
// Steps:     about 2 log2 |n| products, and one division for n < 0.
// Accuracy:  each product truncates: about log2 |n| + 2 bits are lost, and
//            for n < 0 the division's bits bound the result.
BigFP pow(const BigFP& x, int n)
{
    const i64 m = n;
    if (m == 0) BIGFP_RETURN(BigFP(x.GetWidth(), 1.0));
    if (is_zero(x)) {
        if (m < 0) throw std::domain_error("pow: zero to a negative power");
        BIGFP_RETURN(BigFP(x.GetWidth(), 0));
    }
    if (m > 0) BIGFP_RETURN(pow_positive(x, m));
    BIGFP_RETURN(narrow(wide_reciprocal(wide_pow(wide(x), -m))));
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

// ---- Terms below the sum's last bit ------------------------------------------------
// T(v) is the position of v's top bit, 2^T <= |v| < 2^(T+1) (v non-zero); n
// the mantissa's bits. For a non-zero sum s and a term t of one width,
// d = T(s) - T(t) is the difference of their exponents, and s + t with d > 0 is
//   same signs:     (S >> 1) + (U >> (d + 1)), S and U the mantissas. As
//                   U < 2^(n-1), for d >= n - 2 the second part is 0, and the
//                   normalisation shifts S >> 1 back: s with its lowest bit
//                   cleared, at its exponent;
//   opposite signs: S - (U >> d), which is S for d >= n - 1: s unchanged.
// So a term with T(t) <= T(s) - (n - 1) acts through its sign alone: it clears
// the sum's lowest bit if it has the sum's sign, else leaves the sum as it is,
// and the sum keeps its exponent, so every later such term acts alike. That
// is add_vanishing, also the effect of a term below the exponent range.
//
// The series bound their later terms by exponents alone. Products and
// quotients truncate toward zero, so for non-zero a and b
//   T(a * b) lies in [T(a) + T(b), T(a) + T(b) + 1]: the exact product lies
//            in [2^(T(a)+T(b)), 2^(T(a)+T(b)+2)), and truncation to its grid,
//            on which the power 2^(T(a)+T(b)) lies, neither passes the top nor
//            falls below that power;
//   T(a / b) <= T(a) - T(b) + 1: the exact quotient is below
//            2^(T(a)-T(b)+1), and the division's result, correct to about 29
//            bits after its first step already, is far within twice that.
// A series whose power p and factorial (or divisor) f give T(p) - T(f) + 1 as
// a bound for its term, with bounds that fall from term to term, may stop at
// the first term whose bound is T(s) - (n - 1) or less: that term and every
// later one act through their signs alone, whatever p and f would be. The
// steps it leaves out throw nothing either (each series says why), so it adds
// the remaining terms through add_vanishing by their signs.
//
// The terms it adds go in as sum_with_quotient(s, p, f), which is s + p / f
// bit for bit: the sum reads a term only down to its own last bit, and the
// division stops once its remaining steps provably cannot change those bits
// (detail/value/FPRep.h, FPDiv.cpp).

i64 top_bit(const BigFP& v) { return i64{v.GetExponent()} - FP_BIAS + mantissa_bits(v) - 2; }

// T of an integer k >= 1, which BigFP(w, double(k)) holds exactly at every width.
i64 top_bit(int k) { return std::bit_width(static_cast<unsigned>(k)) - 1; }

// Whether every term whose top bit is at most `bound` acts on sum through its sign alone.
bool below_last_bit(const BigFP& sum, i64 bound)
{
    return !is_zero(sum) && bound <= top_bit(sum) - (mantissa_bits(sum) - 1);
}

// sum + t for a term t that acts through its sign alone (below the sum's
// last bit or below the exponent range): with the sum's sign the sum loses
// its lowest bit, against it nothing changes. A zero sum leaves a term below
// the range nothing to be added to.
void add_vanishing(BigFP& sum, int term_sign)
{
    if (is_zero(sum)) throw std::underflow_error("BigFP: result is below the exponent range");
    if (term_sign == sum.GetSign()) clear_low_bits(mantissa_of(sum), 1);
}

// signval[k] * p as the product gives it: +-1.0 has the mantissa 2^(n-2), so
// the product's top n bits are P >> 2, which the normalisation shifts back
// by two: P with its two lowest bits cleared, at p's exponent, the sign
// flipped for k = 1; zero stays zero.
BigFP times_signval(int k, const BigFP& p)
{
    BigFP r(p);
    if (is_zero(r)) return r;
    clear_low_bits(mantissa_of(r), 2);
    sign_of(r) ^= k;
    return r;
}

}  // namespace

// ---- exp_help(x) ------------------------------------------------------------------
// Algorithm: the Taylor sum 1 + x + x^2/2! + ... + x^(2w)/(2w)!, the power and
//            the factorial kept apart, one full division per term. Terms below
//            the exponent range enter as add_vanishing gives them.
// Terms:     2w after the first (32 at width 16, 64 at width 32), of which
//            those below the sum's last bit enter by their signs (see Terms
//            below the sum's last bit): term j = p_j / f_j has the bound
//            T(p_j) - T(f_j) + 1, and from p_j = p_(j-1) x, f_j = f_(j-1) j
//            the bound moves by at most T(x) + 1 - T(j) a term, which is at
//            most 0 for every j > i once T(x) + 1 <= T(i + 1). The steps left
//            out throw nothing but the underflow the plain loop also turns
//            into add_vanishing: then T(x) <= 23, and over at most 2w terms
//            no power, factorial or term passes 2^(5e8), inside the range
//            at every width. x = 0 makes every term 0, which + leaves out.
// Accuracy:  for 0 < x <= 1 the first omitted term is below 1/(2w+1)!, far
//            beyond the width's precision; what remains is the truncation of
//            each term and sum.
BigFP exp_help(const BigFP& x)
{
    const int w = x.GetWidth();
    const int last = 2 * w;
    const auto term_sign = [&](int j) { return x.GetSign() && (j % 2); };
    BigFP sum(w, 1), p(w, 1), f(w, 1);
    for (int i = 1; i <= last; ++i) {
        try {
            p = p * x;
            f = f * static_cast<double>(i);
            if (is_zero(p)) break;
            if ((i == last || top_bit(x) + 1 <= top_bit(i + 1)) &&
                below_last_bit(sum, top_bit(p) - top_bit(f) + 1)) {
                for (int j = i; j <= last; ++j) add_vanishing(sum, term_sign(j));
                break;
            }
            sum = sum_with_quotient(sum, p, f);
        } catch (const std::underflow_error&) {
            // x^i / i! and every later term lie below the range.
            for (int j = i; j <= last; ++j) add_vanishing(sum, term_sign(j));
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

namespace {

// The smallest T of a non-zero value of x's width (unit exponent 1).
i64 lowest_top_bit(const BigFP& x) { return 1 - i64{FP_BIAS} + mantissa_bits(x) - 2; }

}  // namespace

// ---- log_help(x) ------------------------------------------------------------------
// Algorithm: the Mercator sum b - b^2/2 + b^3/3 - ... - b^(4w)/(4w), b = x - 1,
//            one power and one division per term.
// Terms:     4w (64 at width 16, 128 at width 32), of which those below the
//            sum's last bit enter by their signs (see Terms below the sum's
//            last bit): term j = (+-1.0 p_j) / j, where +-1.0 p_j clears two
//            low bits and keeps T(p_j), has the bound T(p_j) - T(j) + 1,
//            which never rises for |b| < 1 (T(b) <= -1: T(p_j) does not rise,
//            T(j) does not fall). Unlike the other series this loop lets a
//            term below the exponent range throw, so it stops only where no
//            step left out can: T(p_j) >= T(p_i) + (j - i) T(b), the
//            quotient by j lies at most T(j) + 2 below T(p_j), and the last
//            term, the lowest of these bounds, must stay within the range.
//            b = 0 makes every term 0.
// Accuracy:  the omitted tail is about |b|^(4w+1) / ((4w + 1)(1 - |b|)): below
//            2^-(8w) of ln x for |b| <= 1/4, where the truncation of the steps
//            leaves the result within about log2(4w) + 2 bits of the width
//            (b = x - 1 drops x's last bit below 1); slower and slower as x
//            approaches 0 or 2.
BigFP log_help(const BigFP& x)
{
    const int w = x.GetWidth();
    const int last = 4 * w;
    const BigFP b = x - 1.0;
    BigFP sum(w, 0), p(w, 1);
    for (int i = 1; i <= last; ++i) {
        p = p * b;
        if (is_zero(p)) break;
        if (top_bit(b) <= -1 && below_last_bit(sum, top_bit(p) - top_bit(i) + 1) &&
            top_bit(p) + (last - i) * top_bit(b) - top_bit(last) - 2 >= lowest_top_bit(x)) {
            // Term j has the sign of signval[(j - 1) % 2] b^j.
            for (int j = i; j <= last; ++j) add_vanishing(sum, ((j - 1) % 2) ^ (b.GetSign() && (j % 2)));
            break;
        }
        const BigFP s = times_signval((i - 1) % 2, p);
        sum = sum_with_quotient(sum, s, BigFP(w, static_cast<double>(i)));
    }
    BIGFP_RETURN(sum);
}

namespace {

// The low 64 bits of a non-negative v.
u64 low64(const BigInt& v)
{
    u64 r = 0;
    for (int i = std::min(v.GetSize(), 8) - 1; i >= 0; --i) r = (r << 8) | v.GetDigit(i);
    return r;
}

// min(m, floor(a / c)) for a >= 0 and 0 < c < 2^(n-1) of one width and
// 1 <= m <= INT_MAX, without a BigInt division. With la, lc the bit lengths,
// the quotient lies in [2^(la-lc-1), 2^(la-lc+1)), so la - lc >= 32 gives m.
// Otherwise a' = a >> s and c' = c >> s keep a's top 63 bits (s = la - 63,
// or 0 and the values themselves); for s > 0, c' >= 2^31 and the quotient
// lies in [a' / (c' + 1), a' / c' + 1], an interval of at most five values,
// which the exact test a - c (q + 1) >= 0 walks up from its bottom. That test
// only runs for q up to the quotient, where c (q + 1) <= a + c < 2^n, so the
// difference, in (-c, a], has its sign at the width.
i64 quotient_up_to(const BigInt& a, const BigInt& c, i64 m)
{
    const int la = bit_length(a), lc = bit_length(c);
    if (la < lc) return 0;
    if (la - lc >= 32) return m;
    const int s = std::max(0, la - 63);
    const u64 a1 = low64(s ? a >> s : a), c1 = low64(s ? c >> s : c);
    if (s == 0) return std::min<i64>(m, static_cast<i64>(a1 / c1));
    i64 q = static_cast<i64>(a1 / (c1 + 1));
    const i64 top = static_cast<i64>(a1 / c1) + 1;
    while (q < top && q < m && !((a - c * static_cast<int>(q + 1)) < 0)) ++q;
    return std::min(q, m);
}

// m times r <- l + r. Once r is non-zero with an exponent at least l's,
// the steps come in runs at one exponent, each taken in one step:
//   same signs (the magnitude sum): with an even mantissa R, each step adds
//   c = 2 (L >> (d + 1)) for as long as R + c stays below 2^(n-1);
//   opposite signs (the magnitude difference): each step subtracts
//   c = L >> d for as long as R - c stays at least 2^(n-2).
// The step that leaves a run is done as it is. c, the room left in the run
// and R +- c t all lie in [0, 2^(n-1)), so they are exact at the mantissa's
// width.
BigFP add_repeated(const BigFP& l, BigFP r, i64 m)
{
    const int n = mantissa_bits(r);
    const int size = r.GetMantissa().GetSize();
    while (m > 0) {
        if (is_zero(l)) break;
        const bool same = l.GetSign() == r.GetSign();
        if (is_zero(r) || r.GetExponent() < l.GetExponent() || (same && (r.GetMantissa().GetDigit(0) & 1))) {
            r = l + r;
            --m;
            continue;
        }
        const i64 d = i64{r.GetExponent()} - l.GetExponent();
        const BigInt c = same ? (l.GetMantissa() >> clamp_count(d + 1)) * 2 : l.GetMantissa() >> clamp_count(d);
        if (c == 0) break;  // every further step leaves r as it is
        const BigInt& R = r.GetMantissa();
        // 2^(n-1) - 1 is the largest value of the width (2^(n-1) wraps to its lowest).
        const BigInt room = same ? ((BigInt(size, 1) << (n - 1)) - 1) - R  // below 2^(n-1)
                                 : R - (BigInt(size, 1) << (n - 2));        // at least 2^(n-2)
        const i64 t = quotient_up_to(room, c, m);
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
//            is exact and below 1/16, so ln x keeps the width's accuracy less a
//            few bits instead of cancelling in ln 2 + ln(x/2); just below 1,
//            b drops x's last bit about half the time. Elsewhere the tail of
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

namespace {

// A table entry as a value of width w (detail/value/FPConst.h).
BigFP table_value(int w, const TableValue& v)
{
    BigFP r(w, 0);
    set_digits(mantissa_of(r), v.digits);
    exponent_of(r) = v.exponent;
    return r;
}

}  // namespace

BigFP bigfp::detail::ln2_steps(int w)
{
    const BigFP two(w, 2);
    const BigFP r = sqrt(two);
    const BigFP h = log_help(r);
    return 2.0 * h;
}

// ---- log(x) -----------------------------------------------------------------------
// Algorithm: log(x, l) with l = 2 log_help(sqrt 2) (ln2_steps), which depends
//            on the width alone: read from the table of detail/value/FPConst.h at
//            its widths (8 to 128, and 192, 256, 384, 512, 768, 1024), formed
//            on every call at the others, where log(x, l) needs it (from 1/2
//            to 17/16 it sums the series on x and reads no l).
// Terms:     those of log(x, l); beyond the table one sqrt and one log_help more.
// Accuracy:  that of log(x, l), with l as accurate as the series at sqrt 2.
BigFP log(const BigFP& x)
{
    check_log_argument(x);
    const int w = x.GetWidth();
    if (const WidthConstants* c = width_constants(w)) BIGFP_RETURN(log(x, table_value(w, c->ln2)));
    if (x >= 0.5 && x < kSeriesTop) BIGFP_RETURN(log_help(x));
    BIGFP_RETURN(log(x, ln2_steps(w)));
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

// pi at width w: SPI120 read, or the Gauss-Legendre iteration (see pi_help).
BigFP pi_alone(int w)
{
    if (w <= kWidestPiText) return BigFP(w, SPI120);
    BigFP a(w, 0), t(w, 0);
    a = 1.0;
    const BigFP two(w, 2);
    BigFP b = 1.0 / sqrt(two);
    t = 0.25;
    for (int i = 0; i < w; ++i) {
        const BigFP y(a), c(b);
        a = (a + b) / 2.0;
        b = sqrt(b * y);
        const BigFP d = a - y;
        t = t - (ldexp(BigFP(w, 1), i) * d) * d;
        // A step that leaves a and b as they were has d = 0 and leaves t too,
        // so every later step repeats it: the rest of the loop changes nothing.
        if (a == y && b == c) break;
    }
    return ((a + b) * (a + b)) / (4.0 * t);
}

}  // namespace

PiConstants bigfp::detail::pi_steps(int w)
{
    const BigFP P = pi_alone(w);
    return PiConstants{P, 2.0 * P, P / 2.0};
}

// ---- pi_help(w) -------------------------------------------------------------------
// Algorithm: SPI120 read at widths 8 to 44. Wider: Gauss-Legendre from a = 1,
//            b = 1/sqrt 2, t = 1/4; each step a <- (a + b)/2, b <- sqrt(a b),
//            t <- t - 2^i (a - a_old)^2; pi = (a + b)^2 / 4t. The value depends
//            on the width alone: the table's widths (8 to 128, and 192, 256,
//            384, 512, 768, 1024) read it from the table of detail/value/FPConst.h,
//            which holds what these steps give.
// Steps:     w iterations, far more than enough, as each doubles the correct
//            digits; the loop ends at the first that leaves a, b and t as they
//            were, since every later one repeats it; none at the widths of the
//            table.
// Accuracy:  SPI120 is read without an exponent, digit by digit in the width's
//            arithmetic, so it ends 4 to 7 bits short of the width; wider, that
//            of sqrt and the division (8 bits short at width 64, 11 at 128).
BigFP pi_help(int w)
{
    checked_width(w);
    if (const WidthConstants* c = width_constants(w)) BIGFP_RETURN(table_value(w, c->pi));
    BIGFP_RETURN(pi_alone(w));
}

namespace {

// pi, 2.0 * pi and pi / 2.0 at width w: from the table, or computed.
PiConstants pi_constants(int w)
{
    if (const WidthConstants* c = width_constants(w))
        return PiConstants{table_value(w, c->pi), table_value(w, c->two_pi), table_value(w, c->half_pi)};
    return pi_steps(w);
}

}  // namespace

namespace {

// The alternating Taylor sums with N = floor(3w/2) terms after the first:
//   cos: sum and power start at 1, term i divides by (2i)! built as (2i-1)(2i);
//   sin: sum and power start at x, term i divides by (2i+1)! built as (2i)(2i+1).
// Term i is signval[i mod 2] * p / f, p <- (p x) x, one full division each;
// term j has the sign of p (x's for sin, + for cos) times signval[j mod 2].
// Terms below the sum's last bit enter by their signs (see Terms below the
// sum's last bit): with a = 2i - 1 (cos) or 2i (sin), term i has the bound
// T(p_i) - T(f_i) + 1, where +-1.0 p_i keeps T(p_i), and it moves by at most
// 2 T(x) + 2 - T(a) - T(a + 1) a term, which falls as i grows, so once it is
// at most 0 for term i + 1 it is for every later term. The steps left out
// throw nothing but the underflow that the loop turns into add_vanishing as
// well: then T(x) <= 23, and over at most 3w/2 terms no power, factorial or
// term passes 2^(7e8), inside the range at every width. x = 0 makes every
// term 0, which + leaves out.
BigFP trig_series(const BigFP& x, bool sine)
{
    const int w = x.GetWidth();
    const int N = 3 * w / 2;
    const int psign = sine ? x.GetSign() : 0;
    BigFP sum = sine ? x : BigFP(w, 1);
    BigFP p(sum), f(w, 1);
    for (int i = 1; i <= N; ++i) {
        try {
            p = (p * x) * x;
            const int a = sine ? 2 * i : 2 * i - 1;
            f = (f * static_cast<double>(a)) * static_cast<double>(a + 1);
            if (is_zero(p)) break;
            if ((i == N || 2 * top_bit(x) + 2 <= top_bit(a + 2) + top_bit(a + 3)) &&
                below_last_bit(sum, top_bit(p) - top_bit(f) + 1)) {
                for (int j = i; j <= N; ++j) add_vanishing(sum, psign ^ (j % 2));
                break;
            }
            sum = sum_with_quotient(sum, times_signval(i % 2, p), f);
        } catch (const std::underflow_error&) {
            // The power and every later term lie below the range.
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
// pi, 2pi = 2.0 * pi and pi/2 = pi / 2.0 depend on the width alone (pi_constants).
BigFP cos_or_sin(const BigFP& x, Trig which)
{
    const PiConstants pc = pi_constants(x.GetWidth());
    const BigFP& P = pc.pi;
    const BigFP& T = pc.two_pi;
    const BigFP& H = pc.half_pi;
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
//            sin_help(t) / cos_help(t) with t = r, or r - pi from pi/2 up;
//            for t = r that cos_help(t) is c. pi and pi / 2.0 depend on the
//            width alone (pi_constants).
// Terms:     those of cos_help and sqrt, or of sin_help and (from pi/2 up)
//            cos_help, after one pi_help and one division.
// Accuracy:  as cos far from 0; near a pole, and near k pi for k != 0, the
//            relative error grows as one over the distance from the absolute
//            error of the reduction; small results keep the width's accuracy.
BigFP tan(const BigFP& x)
{
    if (x.GetSign()) BIGFP_RETURN(0.0 - tan(0.0 - x));
    const PiConstants pc = pi_constants(x.GetWidth());
    const BigFP& P = pc.pi;
    const int k = period_count(x, P, "tan");
    const BigFP r = x - static_cast<double>(k) * P;
    check_reduced(r, P, "tan");
    const BigFP c = cos_help(r);
    const BigFP v = 1.0 / (c * c) - 1.0;
    if (v < kTanSquareFloor) {
        if (r < pc.half_pi) BIGFP_RETURN(sin_help(r) / c);
        const BigFP t = r - P;
        BIGFP_RETURN(sin_help(t) / cos_help(t));
    }
    const BigFP m = sqrt(v);
    BIGFP_RETURN(c.GetSign() ? 0.0 - m : m);
}
