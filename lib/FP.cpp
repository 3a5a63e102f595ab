// FP.cpp: binary floating point with a BigInt mantissa.
//
// Every operation works at its operands' width and truncates; the bits of each
// result are fixed by the algorithm written above it. Exponents are computed
// in 64 bits and checked in one place (BigFPRep::checked_exponent).

#include "FP.h"

#include "detail/NearestDouble.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <ios>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

const double fp_pow10[10] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0,
                             100000000.0, 1000000000.0};
const double signval[2] = {1.0, -1.0};
const char SPI120[] =
    "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679821480865132"
    "823066";

namespace {
using i64 = std::int64_t;
using u64 = std::uint64_t;
using u32 = std::uint32_t;

int checked_width(int w)
{
    if (w < 8) throw std::invalid_argument("BigFP: width must be at least 8 bytes, got " + std::to_string(w));
    return w;
}

// Bit length of a non-negative BigInt.
int bit_length(const BigInt& m) { return 8 * m.GetSize() - m.LeadingEqualBits(); }

int clamp_count(i64 s) { return s > INT_MAX ? INT_MAX : (s < -INT_MAX ? -INT_MAX : static_cast<int>(s)); }

}  // namespace

// Every public operation returns through BIGFP_RETURN, which checks the
// normal form of its result in builds with BIGFP_CHECK_NORMAL_FORM.
#ifdef BIGFP_CHECK_NORMAL_FORM
#define BIGFP_RETURN(expr)                   \
    do {                                     \
        BigFP bigfp_result_ = (expr);        \
        BigFPRep::verify(bigfp_result_, __func__); \
        return bigfp_result_;                \
    } while (0)
#define BIGFP_VERIFY_THIS() BigFPRep::verify(*this, __func__)
#else
#define BIGFP_RETURN(expr) return (expr)
#define BIGFP_VERIFY_THIS() ((void)0)
#endif

// Field access and the shared kernels of this file.
struct BigFPRep {
    // Aborts when x is not in normal form (debug builds with BIGFP_CHECK_NORMAL_FORM).
    static void verify(const BigFP& x, const char* where)
    {
        const BigInt& m = x.mantissa;
        const bool ok = m.GetSize() == x.width - 4 && (x.sign == 0 || x.sign == 1) &&
                        (x.exponent == 0 ? (x.sign == 0 && m.LeadingEqualBits() == 8 * m.GetSize())
                                         : (x.exponent >= 1 && m.LeadingEqualBits() == 1));
        if (!ok) {
            std::fprintf(stderr, "BigFP: %s left a value outside the normal form\n", where);
            std::abort();
        }
    }

    static int mbits(const BigFP& x) { return 8 * x.mantissa.GetSize(); }
    static bool is_zero(const BigFP& x) { return x.exponent == 0; }

    static int checked_exponent(i64 e)
    {
        if (e > INT_MAX) throw std::overflow_error("BigFP: result exceeds the exponent range");
        if (e < 1) throw std::underflow_error("BigFP: result is below the exponent range");
        return static_cast<int>(e);
    }

    static void same_width(const BigFP& a, const BigFP& b, const char* op)
    {
        if (a.width != b.width)
            throw std::invalid_argument(std::string("BigFP ") + op + ": operands have different widths (" +
                                        std::to_string(a.width) + " and " + std::to_string(b.width) + ")");
    }

    // Brings x's mantissa into normal form by left shifts, with e its biased
    // exponent before the shift, and stores the checked exponent. A zero
    // mantissa gives +0.
    static void finish(BigFP& x, i64 e)
    {
        const int L = x.mantissa.LeadingEqualBits();
        if (L == mbits(x)) {
            x.sign = 0;
            x.exponent = 0;
            return;
        }
        if (L == 0) throw std::logic_error("BigFP: mantissa overflow");
        if (L >= 2) {
            x.mantissa = x.mantissa << (L - 1);
            e -= L - 1;
        }
        x.exponent = checked_exponent(e);
    }

    // x = floor(m * 2^shift) * 2^(e - FP_BIAS), normalised. When the integer
    // would not fit below the mantissa's top bit it is cut to n - 1 bits.
    static void set_scaled(BigFP& x, u64 m, i64 shift, i64 e)
    {
        const int n = mbits(x);
        const i64 top = std::bit_width(m) + shift;
        if (top > n - 1) {
            shift -= top - (n - 1);
            e += top - (n - 1);
        }
        if (shift >= 0 && top < 1024) {
            // m * 2^shift is an exact double below 2^1024: one conversion.
            x.mantissa = BigInt(x.mantissa.GetSize(), std::ldexp(static_cast<double>(m), static_cast<int>(shift)));
        } else {
            BigInt t(x.mantissa.GetSize() + 8, static_cast<double>(m));
            t = shift >= 0 ? t << clamp_count(shift) : t >> clamp_count(-shift);
            x.mantissa = t;
        }
        finish(x, e);
    }

    // x * 2^e: the exponent moves, the mantissa stays.
    static BigFP scaled(const BigFP& x, i64 e)
    {
        BigFP r(x);
        if (!is_zero(r)) r.exponent = checked_exponent(i64{x.exponent} + e);
        return r;
    }

    static BigFP abs(const BigFP& x)
    {
        BigFP r(x);
        r.sign = 0;
        return r;
    }

    static void flip(BigFP& x)
    {
        if (!is_zero(x)) x.sign ^= 1;
    }

    // ---- addition and subtraction ----------------------------------------
    // Magnitude kernel of |a| + |b|, both non-zero: both mantissas lose one bit of
    // headroom, the smaller operand d + 1 bits; the exponent is the larger + 1.
    static BigFP add_kernel(const BigFP& a, const BigFP& b)
    {
        BigFP r(a.width, 0);
        i64 e;
        if (a.exponent >= b.exponent) {
            const i64 d = i64{a.exponent} - b.exponent;
            r.mantissa = (a.mantissa >> 1) + (b.mantissa >> clamp_count(d + 1));
            e = i64{a.exponent} + 1;
        } else {
            const i64 d = i64{b.exponent} - a.exponent;
            r.mantissa = (a.mantissa >> clamp_count(d + 1)) + (b.mantissa >> 1);
            e = i64{b.exponent} + 1;
        }
        finish(r, e);
        return r;
    }

    // Magnitude kernel of |a| - |b|, both non-zero: the smaller-exponent operand loses
    // its d low bits; the larger keeps all of them.
    static BigFP sub_kernel(const BigFP& a, const BigFP& b)
    {
        BigFP r(a.width, 0);
        i64 e;
        if (a.exponent >= b.exponent) {
            const i64 d = i64{a.exponent} - b.exponent;
            r.mantissa = a.mantissa - (b.mantissa >> clamp_count(d));
            e = a.exponent;
        } else {
            const i64 d = i64{b.exponent} - a.exponent;
            r.mantissa = (a.mantissa >> clamp_count(d)) - b.mantissa;
            e = b.exponent;
        }
        if (r.mantissa.HighByte() & 0x80) {
            r.mantissa = 0 - r.mantissa;
            r.sign = 1;
        }
        finish(r, e);
        return r;
    }

    static BigFP add(const BigFP& a, const BigFP& b)
    {
        same_width(a, b, "+");
        if (is_zero(a)) return b;
        if (is_zero(b)) return a;
        // The kernels read magnitudes only, so operands go in with their signs.
        if (!a.sign && b.sign) return sub_kernel(a, b);
        if (a.sign && !b.sign) return sub_kernel(b, a);
        BigFP r = add_kernel(a, b);
        if (a.sign) flip(r);
        return r;
    }

    static BigFP sub(const BigFP& a, const BigFP& b)
    {
        same_width(a, b, "-");
        if (is_zero(a)) {
            BigFP r(b);
            flip(r);
            return r;
        }
        if (is_zero(b)) return a;
        if (!a.sign && b.sign) return add_kernel(a, b);
        if (a.sign && !b.sign) {
            BigFP r = add_kernel(b, a);
            flip(r);
            return r;
        }
        if (a.sign) {
            BigFP r = sub_kernel(a, b);
            flip(r);
            return r;
        }
        return sub_kernel(a, b);
    }

    // ---- multiplication and division -------------------------------------
    // Upper n bits of the exact 2n-bit product, truncated, then normalised
    // (one or two left shifts, zeros entering below).
    static BigFP mul(const BigFP& a, const BigFP& b)
    {
        same_width(a, b, "*");
        BigFP r(a.width, 0);
        if (is_zero(a) || is_zero(b)) return r;
        r.sign = a.sign ^ b.sign;
        const int n = mbits(r);
        const BigInt p = DoubleSize(a.mantissa) * DoubleSize(b.mantissa);
        r.mantissa = HalfSize(p >> n);
        finish(r, i64{a.exponent} + b.exponent + n - FP_BIAS);
        return r;
    }

    // Fixed refinement: w/4 - 1 steps, each adding the double estimate
    // HighLong(rem) / HighLong(b) of the remainder's quotient (about 30 bits).
    // Stops early when the remainder is zero or more than n binary orders
    // below the dividend.
    static BigFP div(const BigFP& a, const BigFP& b)
    {
        same_width(a, b, "/");
        if (is_zero(a)) return BigFP(a.width, 0);
        if (is_zero(b)) throw std::domain_error("BigFP: division by zero");
        // The refinement depends on the mantissas alone: it runs on operands
        // moved to [1, 2), and the exponents enter once, at the end, so that
        // its steps cannot leave the range where the quotient does not.
        BigFP q = div_steps(unit_scaled(a), unit_scaled(b));
        q.exponent = checked_exponent(i64{q.exponent} + a.exponent - b.exponent);
        return q;
    }

    // The biased exponent of values in [1, 2).
    static int unit_exponent(const BigFP& x) { return FP_BIAS - (mbits(x) - 2); }

    static BigFP unit_scaled(const BigFP& x)
    {
        BigFP y(x);
        y.exponent = unit_exponent(x);
        return y;
    }

    static BigFP div_steps(const BigFP& a, const BigFP& b)
    {
        BigFP rem(a.width, 0), s(a.width, 0), q(a.width, 0);
        const unsigned steps = static_cast<unsigned>(a.width / 4 - 1);
        const u32 n = static_cast<u32>(mbits(a));
        for (unsigned i = 0; i < steps; ++i) {
            rem = sub(a, mul(q, b));
            if (is_zero(rem) || static_cast<u32>(a.exponent) - static_cast<u32>(rem.exponent) > n) break;
            const double t = static_cast<double>(rem.mantissa.HighLong()) / static_cast<double>(b.mantissa.HighLong());
            s = t;
            s.exponent = checked_exponent(i64{s.exponent} + rem.exponent - b.exponent);
            q = rem.sign == b.sign ? add(q, s) : sub(q, s);
        }
        return q;
    }

    // A value v * 2^X with v in [1, 2) and a 64-bit X: powers run in it, so
    // that only the final result meets the exponent range. Products depend on
    // the mantissas alone, so the bits are those of the plain products.
    struct Wide {
        BigFP v;
        i64 X;
    };

    static Wide wide(const BigFP& x) { return Wide{unit_scaled(x), i64{x.exponent} - unit_exponent(x)}; }

    static Wide wide_mul(const Wide& a, const Wide& b)
    {
        BigFP p = mul(a.v, b.v);
        const i64 X = a.X + b.X + (i64{p.exponent} - unit_exponent(p));
        p.exponent = unit_exponent(p);
        return Wide{p, X};
    }

    // x^n for n >= 1 by recursive squaring: n = 2 is x * x, odd n is
    // x * x^(n-1), even n is (x^(n/2))^2.
    static Wide wide_pow(const Wide& x, i64 n)
    {
        if (n == 1) return x;
        if (n == 2) return wide_mul(x, x);
        if (n % 2 == 1) return wide_mul(x, wide_pow(x, n - 1));
        const Wide t = wide_pow(x, n / 2);
        return wide_mul(t, t);
    }

    // v * 2^X as a BigFP, or the range error.
    static BigFP narrow(const Wide& w)
    {
        BigFP r(w.v);
        if (!is_zero(r)) r.exponent = checked_exponent(i64{w.v.exponent} + w.X);
        return r;
    }

    // 1.0 / (v * 2^X) = (1.0 / v) * 2^-X.
    static Wide wide_reciprocal(const Wide& w)
    {
        const BigFP q = div(BigFP(w.v.width, 1.0), w.v);
        return Wide{unit_scaled(q), -w.X + (i64{q.exponent} - unit_exponent(q))};
    }

    // -1, 0, 1 as a <, ==, > b. Exact: the normal form orders magnitudes by
    // exponent, then by mantissa.
    static int compare(const BigFP& a, const BigFP& b)
    {
        same_width(a, b, "comparison");
        if (a.sign != b.sign) return a.sign ? -1 : 1;
        int c;
        if (a.exponent != b.exponent)
            c = a.exponent < b.exponent ? -1 : 1;
        else
            c = a.mantissa == b.mantissa ? 0 : (a.mantissa < b.mantissa ? -1 : 1);
        return a.sign ? -c : c;
    }

    // ---- conversions -------------------------------------------------------
    static void assign(BigFP& x, const BigFP& s)
    {
        if (&x == &s) return;
        if (x.width == s.width) {
            x.sign = s.sign;
            x.mantissa = s.mantissa;
            x.exponent = s.exponent;
            return;
        }
        if (is_zero(s)) {
            x.mantissa = 0;
            x.sign = 0;
            x.exponent = 0;
            return;
        }
        // Whole bytes move, so the top bits stay 01; a narrower target drops
        // the low bytes (truncation toward zero).
        const int diff = 8 * (x.mantissa.GetSize() - s.mantissa.GetSize());
        const int e = checked_exponent(i64{s.exponent} - diff);  // before x changes
        const int sign = s.sign;
        if (diff > 0) {
            BigInt t(x.mantissa.GetSize(), 0);
            t = s.mantissa;
            x.mantissa = t << diff;
        } else {
            x.mantissa = s.mantissa >> -diff;
        }
        x.exponent = e;
        x.sign = sign;
    }

    static bool trunc_fits_int(const BigFP& q);
    static std::string text(const BigFP& x);
    static std::string digits_text(const BigFP& x, int d);
    static std::string stream_text(std::ostream& os, const BigFP& x);
    static void read_text(BigFP& x, const char* text);
    static BigFP canonical_read(const BigFP& r, const char* text);
    static bool text_of_matches(const BigFP& x, const char* text);
    static BigFP above_tenth(const BigFP& r, const char* text);
    static BigFP pow_int(const BigFP& x, i64 n);
    static BigFP two_pow(int w, int i);
    static BigFP exp_loop(const BigFP& x);

    // Halves y by y / 2.0 until y <= 1 and returns the count. Division by 2
    // depends on the mantissa alone, so once a halving leaves the mantissa
    // unchanged every later one does too, and the rest is one exponent step.
    static i64 halve_to_one(BigFP& y)
    {
        i64 k = 0;
        while (y > 1.0) {
            BigFP h = div(y, BigFP(y.width, 2.0));
            ++k;
            const bool exact = h.exponent == y.exponent - 1 && h.mantissa == y.mantissa;
            y = h;
            if (!exact) continue;
            const i64 n = mbits(y);
            const i64 E = i64{y.exponent} - FP_BIAS;
            const bool power_of_two = y.mantissa == (BigInt(y.mantissa.GetSize(), 1) << static_cast<int>(n - 2));
            const i64 last = power_of_two ? -(n - 2) : -(n - 1);  // largest E with M * 2^E <= 1
            if (E > last) {
                k += E - last;
                y.exponent = checked_exponent(i64{y.exponent} - (E - last));
            }
            break;
        }
        return k;
    }

    // m times r <- l + r. Once r is non-zero with an exponent at least l's,
    // the steps come in runs at one exponent, each taken in one step:
    //   same signs (the sum kernel): with an even mantissa R, each step adds
    //   c = 2 (L >> (d + 1)) for as long as R + c stays below 2^(n-1);
    //   opposite signs (the difference kernel): each step subtracts
    //   c = L >> d for as long as R - c stays at least 2^(n-2).
    // The step that leaves a run is done as it is.
    static BigFP add_repeated(const BigFP& l, BigFP r, i64 m)
    {
        const int n = mbits(r);
        const int w2 = 2 * r.mantissa.GetSize();
        while (m > 0) {
            if (is_zero(l)) break;
            const bool same = l.sign == r.sign;
            if (is_zero(r) || r.exponent < l.exponent || (same && (r.mantissa.GetDigit(0) & 1))) {
                r = add(l, r);
                --m;
                continue;
            }
            const i64 d = i64{r.exponent} - l.exponent;
            const BigInt c = same ? DoubleSize(l.mantissa >> clamp_count(d + 1)) * 2
                                  : DoubleSize(l.mantissa >> clamp_count(d));
            if (c == 0) break;  // every further step leaves r as it is
            const BigInt R = DoubleSize(r.mantissa);
            const BigInt room = same ? ((BigInt(w2, 1) << (n - 1)) - R - 1) / c  // steps below 2^(n-1)
                                     : (R - (BigInt(w2, 1) << (n - 2))) / c;    // steps at least 2^(n-2)
            const i64 t = room > INT_MAX ? m : std::min<i64>(m, intExtract(room));
            if (t > 0) {
                r.mantissa = same ? R + c * static_cast<int>(t) : R - c * static_cast<int>(t);
                m -= t;
            }
            if (m > 0) {
                r = add(l, r);
                --m;
            }
        }
        return r;
    }

    // sum + t for a term t below the exponent range: with the sum's sign the
    // addition kernel's headroom shift costs the sum its lowest bit and t is
    // shifted out; against it the subtraction kernel shifts t out. These are
    // the bits the kernels give for such a term.
    static void add_vanishing(BigFP& sum, int term_sign)
    {
        if (is_zero(sum)) throw std::underflow_error("BigFP: result is below the exponent range");
        if (term_sign == sum.sign) sum.mantissa = (sum.mantissa >> 1) << 1;
    }

    static BigFP inv(const BigFP& x)
    {
        if (is_zero(x)) throw std::domain_error("inv: reciprocal of zero");
        const int w = x.width;
        const BigFP one(w, 1);
        BigFP r(w, 0);
        r.sign = x.sign ^ one.sign;
        const int k = mbits(r) - 2;
        const BigInt num = DoubleSize(one.mantissa) << k;
        const BigInt den = DoubleSize(x.mantissa);
        r.mantissa = HalfSize(num / den);
        finish(r, i64{one.exponent} - x.exponent - k + FP_BIAS);
        return r;
    }

    // x's mantissa with exponent FP_BIAS + E/2 - n/2, E = exponent - FP_BIAS
    // halved toward zero.
    static BigFP sqrt_seed(const BigFP& x)
    {
        BigFP y(x);
        const i64 h = (i64{x.exponent} - FP_BIAS) / 2;
        y.exponent = checked_exponent(i64{FP_BIAS} + h - 4 * i64{x.mantissa.GetSize()});
        return y;
    }
};

// ---- Construction and assignment ------------------------------------------------

BigFP::BigFP(int w, int x) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (x == 0) return;
    sign = x < 0;
    const u32 a = x < 0 ? 0u - static_cast<u32>(x) : static_cast<u32>(x);
    const i64 shift = i64{BigFPRep::mbits(*this)} - 1 - std::bit_width(a);
    BigFPRep::set_scaled(*this, a, shift, i64{FP_BIAS} - shift);
    BIGFP_VERIFY_THIS();
}

// k = trunc(log2 a + 3) places a, e = 8w - 32 - k, and the mantissa is
// floor(a * 2^e), computed exactly; below width 16 that can drop low bits of
// the double, from width 16 up it is the double's exact value.
BigFP::BigFP(int w, double d) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (!std::isfinite(d)) throw std::domain_error("BigFP: cannot convert a NaN or infinite double");
    if (d == 0.0) return;
    sign = d < 0;
    const double a = std::fabs(d);
    int q = 0;
    const double fr = std::frexp(a, &q);
    const u64 m = static_cast<u64>(std::ldexp(fr, 53));  // a = m * 2^(q - 53), 2^52 <= m < 2^53
    if (w >= 16) {
        // floor(a * 2^e) is an integer of at least 91 bits, so the result is
        // the exact value: m at the top of the mantissa.
        const i64 shift = i64{BigFPRep::mbits(*this)} - 54;
        BigFPRep::set_scaled(*this, m, shift, i64{FP_BIAS} + q - 53 - shift);
    } else {
        const int k = static_cast<int>(std::log(a) / std::log(2.0) + 3.0);
        const i64 e = 8 * i64{w} - k - 32;
        BigFPRep::set_scaled(*this, m, i64{q} - 53 + e, i64{FP_BIAS} - e);
    }
    BIGFP_VERIFY_THIS();
}

// The magnitude is taken one byte wider than m, so that of the most negative
// value is exact; it is then moved to the top of the mantissa, its low bits
// dropped when it has more than n - 1.
BigFP::BigFP(int w, const BigInt& m) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (m == 0) return;
    sign = m < 0 ? 1 : 0;
    BigInt a(std::max(m.GetSize() + 1, w - 4), 0);
    a = m;
    if (sign) a = 0 - a;
    const int n = BigFPRep::mbits(*this);
    const int drop = std::max(0, bit_length(a) - (n - 1));
    mantissa = drop ? a >> drop : a;
    BigFPRep::finish(*this, i64{FP_BIAS} + drop);
    BIGFP_VERIFY_THIS();
}

// Every source is in normal form, which the copy keeps as it is.
BigFP::BigFP(const BigFP& src) : width(src.width), sign(src.sign), mantissa(src.mantissa), exponent(src.exponent)
{
    BIGFP_VERIFY_THIS();
}

BigFP& BigFP::operator=(const BigFP& src)
{
    BigFPRep::assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator=(double d)
{
    BigFPRep::assign(*this, BigFP(width, d));
    BIGFP_VERIFY_THIS();
    return *this;
}

void BigFP::Normalize()
{
    BigFPRep::finish(*this, exponent);
    BIGFP_VERIFY_THIS();
}

void BigFP::Dump(std::ostream& os) const
{
    if (exponent == 0) {
        os << "0" << std::endl;
        return;
    }
    // The line is built apart and written whole; the builder rethrows a
    // failed allocation instead of keeping it as a stream state.
    std::ostringstream line;
    line.exceptions(std::ios::badbit | std::ios::failbit);
    line << (sign ? "-" : "") << mantissa << "*2^" << (i64{exponent} - FP_BIAS);
    os << line.str() << std::endl;
}

// ---- Arithmetic ----------------------------------------------------------------

BigFP operator+(const BigFP& a, const BigFP& b) { BIGFP_RETURN(BigFPRep::add(a, b)); }
BigFP operator-(const BigFP& a, const BigFP& b) { BIGFP_RETURN(BigFPRep::sub(a, b)); }
BigFP operator*(const BigFP& a, const BigFP& b) { BIGFP_RETURN(BigFPRep::mul(a, b)); }
BigFP operator/(const BigFP& a, const BigFP& b) { BIGFP_RETURN(BigFPRep::div(a, b)); }

// A double operand is converted at the BigFP operand's width first.
BigFP operator+(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) - x); }
BigFP operator*(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) * x); }
BigFP operator/(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) / x); }

BigFP operator+(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), -d) + x); }
BigFP operator*(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) * x); }
BigFP operator/(const BigFP& x, double d) { BIGFP_RETURN(x / BigFP(x.GetWidth(), d)); }

// ---- Comparison ----------------------------------------------------------------

int operator==(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) == 0; }
int operator!=(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) != 0; }
int operator<(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) < 0; }
int operator>(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) > 0; }
int operator<=(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) <= 0; }
int operator>=(const BigFP& a, const BigFP& b) { return BigFPRep::compare(a, b) >= 0; }

int operator==(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) == x; }
int operator!=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) != x; }
int operator<(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) < x; }
int operator>(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) > x; }
int operator<=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) <= x; }
int operator>=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) >= x; }

int operator==(const BigFP& x, double d) { return x == BigFP(x.GetWidth(), d); }
int operator!=(const BigFP& x, double d) { return x != BigFP(x.GetWidth(), d); }
int operator<(const BigFP& x, double d) { return x < BigFP(x.GetWidth(), d); }
int operator>(const BigFP& x, double d) { return x > BigFP(x.GetWidth(), d); }
int operator<=(const BigFP& x, double d) { return x <= BigFP(x.GetWidth(), d); }
int operator>=(const BigFP& x, double d) { return x >= BigFP(x.GetWidth(), d); }

// ---- Decimal output ------------------------------------------------------------
// The value is scaled into [0.1, 1) by a power of ten (n estimated from the
// binary exponent, one correction), then 2(w-4) digits are generated by
// multiplying by 10 and comparing with 1 .. 9; the last digit rounds the one
// before it and is dropped; trailing zeros go. For magnitudes below 1/32 the
// estimate can stay one too high and the digits then start with 0.
std::string BigFPRep::text(const BigFP& x)
{
    if (x.sign) {
        std::string out(1, '-');
        out += text(abs(x));
        return out;
    }
    if (is_zero(x)) return "0.0E0";
    const int w = x.width;
    const i64 e = 8 * i64{w} - 32 + (i64{x.exponent} - FP_BIAS);
    int n = static_cast<int>(static_cast<double>(e) * std::log10(2.0) + 1.0);

    const BigFP ten(w, 10.0);
    BigFP t(w, 0);
    if (n >= 0 && n <= 9) {
        t = fp_pow10[n];
        t = x / t;
    } else if (n >= -9 && n <= -1) {
        t = fp_pow10[-n] * x;
    } else {
        // pow(10, -n) * x, the power kept in a wide exponent: 10^-n alone can
        // lie outside the range when x is near its ends.
        Wide f = wide_pow(wide(ten), n < 0 ? -i64{n} : i64{n});
        if (n > 0) f = wide_reciprocal(f);
        const Wide p = wide_mul(f, wide(x));
        t = narrow(p);
    }

    if (t < 0.1) {
        t = mul(ten, t);
        n -= 1;
    }

    // The constants 1 .. 9 and -1 .. -9 at this width, as the mixed operators
    // would convert them.
    std::vector<BigFP> pos, neg;
    pos.reserve(10);
    neg.reserve(10);
    for (int j = 0; j < 10; ++j) {
        pos.emplace_back(w, static_cast<double>(j));
        neg.emplace_back(w, -static_cast<double>(j));
    }

    const int k = 2 * x.mantissa.GetSize();
    std::vector<int> dig(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        t = mul(ten, t);
        int d;
        if (compare(t, pos[4]) < 0) {
            if (compare(t, pos[2]) < 0)
                d = compare(t, pos[1]) < 0 ? 0 : 1;
            else
                d = compare(t, pos[3]) < 0 ? 2 : 3;
        } else if (compare(t, pos[7]) < 0) {
            d = compare(t, pos[5]) < 0 ? 4 : (compare(t, pos[6]) < 0 ? 5 : 6);
        } else {
            d = compare(t, pos[8]) < 0 ? 7 : (compare(t, pos[9]) < 0 ? 8 : 9);
        }
        if (d) t = add(neg[d], t);
        dig[i] = d;
    }

    if (dig[k - 1] >= 5) dig[k - 2] += 1;
    for (int r = k - 2; r >= 1; --r) {
        if (dig[r] > 9) {
            dig[r] -= 10;
            dig[r - 1] += 1;
        }
    }
    int kept = k - 1;
    if (dig[0] > 9) {
        dig[0] = 1;
        kept = 1;
        n += 1;
    }
    while (kept > 1 && dig[kept - 1] == 0) --kept;

    std::string out = "0.";
    for (int i = 0; i < kept; ++i) out.push_back(static_cast<char>('0' + dig[i]));
    out += 'E';
    out += std::to_string(n);
    return out;
}

std::ostream& operator<<(std::ostream& os, const BigFP& x) { return os << BigFPRep::stream_text(os, x); }

// ---- Decimal input ---------------------------------------------------------------
namespace {

struct Decimal {
    bool neg = false;
    std::string digits;  // every digit of the text, in order
    i64 frac = 0;        // digits after the point
    bool has_exp = false;
    i64 exp = 0;         // saturated at +-2^62
};

bool parse_decimal(const char* s, Decimal& out)
{
    if (!s) return false;
    if (*s == '+' || *s == '-') out.neg = (*s++ == '-');
    bool point = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') {
            out.digits.push_back(*s);
            if (point) ++out.frac;
        } else if (*s == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (out.digits.empty()) return false;
    if (*s == 'e' || *s == 'E') {
        ++s;
        bool eneg = false;
        if (*s == '+' || *s == '-') eneg = (*s++ == '-');
        if (!(*s >= '0' && *s <= '9')) return false;
        i64 v = 0;
        for (; *s >= '0' && *s <= '9'; ++s)
            if (v < (i64{1} << 62) / 10) v = v * 10 + (*s - '0');
        out.has_exp = true;
        out.exp = eneg ? -v : v;
    }
    return *s == '\0';
}

// A positive value M * 2^e2 kept to G bits by truncation; `inexact` records
// whether any non-zero bit was dropped.
struct Scaled {
    BigInt m;
    i64 e2;
    bool inexact;
};

// Keeps the top g bits of s.m (width unchanged).
void keep_bits(Scaled& s, int g)
{
    const int b = bit_length(s.m);
    if (b <= g) return;
    const BigInt cut = s.m >> (b - g);
    if ((cut << (b - g)) != s.m) s.inexact = true;
    s.m = cut;
    s.e2 += b - g;
}

Scaled mul_scaled(const Scaled& a, const Scaled& b, int g)
{
    Scaled r{a.m * b.m, a.e2 + b.e2, a.inexact || b.inexact};
    keep_bits(r, g);
    return r;
}

}  // namespace

// Text with an exponent: value = I * 10^E with I the significant digits.
// 10^|E| is formed by squaring, exactly for |E| <= 5000 and otherwise with
// G = n + 64 bits kept, then I * 10^E or I / 10^-E, and the result rounded to
// the n - 1 bits of the mantissa: to nearest, ties to even when no bit was
// lost on the way. Any error before rounding is below 2^-(G-8) relative,
// 2^-56 of a unit in the last place.
void BigFPRep::read_text(BigFP& x, const char* text)
{
    Decimal dec;
    if (!parse_decimal(text, dec))
        throw std::invalid_argument(std::string("BigFP: not a decimal number: \"") + (text ? text : "(null)") + "\"");
    const int w = x.width;

    if (!dec.has_exp) {
        // Accumulated with this width's arithmetic, a = 10a + digit and one
        // power of ten s for the fraction, then a / s.
        BigFP a(w, 0), s(w, 1);
        bool fraction = false;
        for (const char* p = text; *p; ++p) {
            if (*p >= '0' && *p <= '9') {
                a = 10.0 * a + static_cast<double>(*p - '0');
                if (fraction) s = 10.0 * s;
            } else if (*p == '.') {
                fraction = true;
            }
        }
        a = a / s;
        if (dec.neg) a = 0.0 - a;
        x = a;
        return;
    }

    const int n = mbits(x);
    const int G = n + 64;
    std::size_t first = dec.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        x = BigFP(w, 0);
        return;
    }
    std::string sig = dec.digits.substr(first);
    i64 e10 = dec.exp - dec.frac;
    bool inexact = false;
    // Up to kExactDigits digits and decimal exponents up to kExactPower are
    // used in full, so such decimals are converted exactly; beyond, the rest
    // only marks the value inexact.
    constexpr std::size_t kExactDigits = 5000;
    constexpr i64 kExactPower = 5000;
    const std::size_t keep = std::max(kExactDigits, static_cast<std::size_t>(G / 3 + 2));
    if (sig.size() > keep) {
        inexact = sig.find_first_not_of('0', keep) != std::string::npos;
        e10 += static_cast<i64>(sig.size() - keep);
        sig.resize(keep);
    }
    // Beyond these bounds the value is certainly outside the exponent range.
    const double log2v = static_cast<double>(sig.size()) * 3.3219280948873623 +
                         static_cast<double>(e10) * 3.3219280948873623;
    if (log2v > 1073741824.0 + n + 64) throw std::overflow_error("BigFP: text value exceeds the exponent range");
    if (log2v < -1073741824.0 - 64) throw std::underflow_error("BigFP: text value is below the exponent range");

    const i64 power = e10 < 0 ? -e10 : e10;
    const int GP = power <= kExactPower ? std::max(G, static_cast<int>(3.33 * static_cast<double>(power)) + 16) : G;
    const int GI = static_cast<int>(3.33 * static_cast<double>(sig.size())) + 16;
    const int WB = (2 * std::max({G, GP, GI}) + 2 * G + 96) / 8 + 2;
    Scaled v{BigInt(WB, sig.c_str()), 0, inexact};
    if (e10 != 0) {
        Scaled p{BigInt(WB, 1), 0, false};
        Scaled base{BigInt(WB, 10), 0, false};
        for (u64 k = static_cast<u64>(power); k; k >>= 1) {
            if (k & 1) p = mul_scaled(p, base, GP);
            if (k > 1) base = mul_scaled(base, base, GP);
        }
        if (e10 > 0) {
            v = mul_scaled(v, p, std::max(G, GP + GI));
        } else {
            // v / p with at least G + 2 quotient bits, the remainder sticky.
            const int sh = std::max(0, G + 2 + bit_length(p.m) - bit_length(v.m));
            const BigInt num = v.m << sh;
            const BigInt quot = num / p.m;
            const bool remainder = num != quot * p.m;
            Scaled r{quot, v.e2 - sh - p.e2, v.inexact || p.inexact || remainder};
            v = r;
        }
    }

    // Round to n - 1 bits.
    const int b = bit_length(v.m);
    i64 e2 = v.e2;
    BigInt m = v.m;
    if (b > n - 1) {
        const int drop = b - (n - 1);
        BigInt kept = m >> drop;
        const BigInt below = m - (kept << drop);
        const BigInt half = BigInt(WB, 1) << (drop - 1);
        const int c = below == half ? 0 : (below < half ? -1 : 1);
        const bool odd = (kept.GetDigit(0) & 1) != 0;
        if (c > 0 || (c == 0 && (v.inexact || odd))) kept = kept + 1;
        if (bit_length(kept) > n - 1) {
            kept = kept >> 1;
            e2 += 1;
        }
        m = kept;
        e2 += drop;
    } else {
        m = m << (n - 1 - b);
        e2 -= n - 1 - b;
    }
    BigFP r(w, 0);
    r.mantissa = m;
    r.sign = dec.neg ? 1 : 0;
    // Within the accuracy of the text this width writes of an end of the
    // range, the value is that end, so every value written reads back. That
    // accuracy is 2(w-4) - 1 digits, less the error of the output's 10^n,
    // which grows with |n| (about |n| 2^-(8w-36) relative).
    i64 biased = i64{FP_BIAS} + e2;
    const double digits_log2 = -3.3219 * (2 * (w - 4) - 4);
    const double power_log2 = std::log2(std::fabs(static_cast<double>(e10)) + 1.0) - (n - 8);
    const int slack_bits = std::clamp(n - 2 + static_cast<int>(std::max(digits_log2, power_log2)), 0, n - 3);
    const BigInt slack = BigInt(r.mantissa.GetSize(), 1) << slack_bits;
    const BigInt bottom = BigInt(r.mantissa.GetSize(), 1) << (n - 2);
    if (biased == i64{INT_MAX} + 1 && r.mantissa - bottom <= slack) {
        r.mantissa = (BigInt(r.mantissa.GetSize(), 1) << (n - 1)) - 1;
        biased = INT_MAX;
    } else if (biased == 0 && (bottom << 1) - r.mantissa <= slack) {
        r.mantissa = bottom;
        biased = 1;
    }
    finish(r, biased);
    x = canonical_read(r, text);
}

// The output writes values just above a power of two below 1/32 with a leading
// 0 digit, one significant digit fewer than values just below it, so the value
// nearest to such a text can fall into the binade whose text has the other
// form. For text in the output's own form whose nearest value lies that close
// to a binade edge, the nearest value, its neighbours and the two values at the
// edge are tried in turn, and the first that writes the text back is taken.
BigFP BigFPRep::canonical_read(const BigFP& r, const char* text)
{
    const char* p = text;
    if (*p == '-') ++p;
    if (p[0] != '0' || p[1] != '.') return r;
    int digits = 0;
    for (p += 2; *p >= '0' && *p <= '9'; ++p) ++digits;
    if (digits == 0 || *p != 'E') return r;
    if (digits > 2 * r.mantissa.GetSize() - 1) return r;  // longer than any text the output writes
    ++p;
    if (*p == '-') ++p;
    if (!(*p >= '1' && *p <= '9') && !(p[0] == '0' && p[1] == '\0')) return r;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p != '\0' || is_zero(r)) return r;

    // Digits 1 0000000000000000 ... lie within 10^-16 of a power of ten, next
    // to the values that the output's comparison with the double 0.1 (a
    // little above 1/10) writes as the power of ten itself.
    const char* d = text + (text[0] == '-' ? 3 : 2);
    if (digits > 17 && std::strncmp(d, "10000000000000000", 17) == 0) return above_tenth(r, text);

    // How close, in units of the top word, a text of this many digits can
    // come to an edge: 10^(1 - digits) relative, generously.
    const double slack = std::max(2.0, std::ldexp(4.0 * std::pow(10.0, 1.0 - digits), 30));
    const double hl = r.mantissa.HighLong();
    const bool low_edge = hl - 1073741824.0 <= slack;
    const bool high_edge = 2147483647.0 - hl <= slack;
    if (!low_edge && !high_edge) return r;
    if (text_of_matches(r, text)) return r;

    const int n = mbits(r);
    const int mw = r.mantissa.GetSize();
    const BigInt bottom = BigInt(mw, 1) << (n - 2);           // 2^(n-2)
    const BigInt top = (BigInt(mw, 1) << (n - 1)) - 1;       // 2^(n-1) - 1
    BigFP c(r);
    // Whether r's sign with mantissa m and biased exponent e writes the text;
    // c holds that value when it does.
    auto writes = [&](const BigInt& m, i64 e) {
        if (e < 1 || e > INT_MAX) return false;
        c.mantissa = m;
        c.exponent = static_cast<int>(e);
        return text_of_matches(c, text);
    };
    // The neighbours of r, then the edge: low edge 2^(E+n-2) and the value
    // below it; high edge the value 2^(E+n-1) and r's binade top.
    if ((r.mantissa != top && writes(r.mantissa + 1, r.exponent)) ||
        (r.mantissa != bottom && writes(r.mantissa - 1, r.exponent)) ||
        (low_edge && (writes(bottom, r.exponent) || writes(top, i64{r.exponent} - 1))) ||
        (high_edge && (writes(bottom, i64{r.exponent} + 1) || writes(top, r.exponent))))
        return c;
    return r;
}

bool BigFPRep::text_of_matches(const BigFP& x, const char* text) { return BigFPRep::text(x) == text; }

// The text of a value just above the band that is written as a power of ten:
// when the nearest value r falls into the band, the first value above r that
// writes the text again is found by bisection over the units of r's last
// place (the band is narrower than one unit of the text's last digit).
BigFP BigFPRep::above_tenth(const BigFP& r, const char* text)
{
    if (text_of_matches(r, text)) return r;
    const int n = mbits(r);
    const int w2 = 2 * r.mantissa.GetSize();
    const std::string band = BigFPRep::text(r);
    // r + k units of its last place, the magnitude moving away from zero.
    auto step = [&](const BigInt& k) {
        BigFP c(r);
        BigInt m = DoubleSize(r.mantissa) + k;
        i64 e = c.exponent;
        while (bit_length(m) > n - 1) {
            m = m >> 1;
            ++e;
        }
        c.mantissa = m;
        c.exponent = static_cast<int>(std::min<i64>(e, INT_MAX));
        return c;
    };
    BigInt lo(w2, 0), hi(w2, 1);
    // Grow hi until r + hi no longer writes the band's text.
    for (int i = 0; i < 8 * w2 - 2 && BigFPRep::text(step(hi)) == band; ++i) {
        lo = hi;
        hi = hi << 1;
    }
    while (hi - lo > 1) {
        const BigInt mid = (lo + hi) >> 1;
        (BigFPRep::text(step(mid)) == band ? lo : hi) = mid;
    }
    for (int i = 0; i < 4; ++i) {
        const BigFP c = step(hi + i);
        if (text_of_matches(c, text)) return c;
    }
    return r;
}

BigFP::BigFP(int w, const char* text) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    BigFPRep::read_text(*this, text);
    BIGFP_VERIFY_THIS();
}

std::istream& operator>>(std::istream& is, BigFP& x)
{
    std::string word;
    if (!(is >> word)) return is;
    if (word.find('\0') != std::string::npos) {  // a NUL inside the word is no number
        is.setstate(std::ios::failbit);
        return is;
    }
    try {
        BigFP tmp(x.GetWidth(), word.c_str());
        x = tmp;
    } catch (const std::invalid_argument&) {
        is.setstate(std::ios::failbit);
    } catch (const std::overflow_error&) {
        is.setstate(std::ios::failbit);
    } catch (const std::underflow_error&) {
        is.setstate(std::ios::failbit);
    }
    return is;
}

// ---- Digit counts, the round-trip form, stream control ------------------------------
// to_string(x, d) writes round(|x| 10^(d - k)) for the k with 10^(k-1) <= |x|
// < 10^k, rounded once, to nearest with ties to even. The scaled value
// |x| 10^s = M 5^s 2^(E + s) is found exactly by integer division when its
// numerator and denominator are small enough; otherwise 5^|s| is taken to g
// bits, which brackets the scaled value, and g doubles until the bracket
// holds one nearest integer. Only a bracket around an exact half can stay
// open, and such a value is a short exact decimal, whose integers are small:
// the exact division then decides it.
namespace {

// round(num / den), ties to even, for num >= 0, den > 0.
BigInt nearest_quotient(const BigInt& num, const BigInt& den)
{
    const BigInt q = num / den;
    const BigInt twice_rem = (num - q * den) << 1;
    const bool up = twice_rem > den || (twice_rem == den && (q.GetDigit(0) & 1));
    return up ? q + 1 : q;
}

// M 5^s 2^t to nearest, exactly; bits bounds those of the integers involved.
BigInt exact_scaled(const BigInt& M, i64 t, i64 s, i64 bits)
{
    const int WB = static_cast<int>(bits / 8) + 16;
    BigInt num(WB, 0), den(WB, 1);
    num = M;
    const BigInt p5 = pow(BigInt(WB, 5), static_cast<int>(s < 0 ? -s : s));
    if (s >= 0)
        num = num * p5;
    else
        den = p5;
    if (t >= 0)
        num = num << static_cast<int>(t);
    else
        den = den << static_cast<int>(-t);
    return nearest_quotient(num, den);
}

// The nearest integer to q 2^e (e < 0), and whether q 2^e is exactly half-way.
std::pair<BigInt, bool> nearest_of(const BigInt& q, i64 e)
{
    const int sh = static_cast<int>(-e);
    const BigInt t = q + (BigInt(q.GetSize(), 1) << (sh - 1));
    BigInt j = t >> sh;
    const bool half = (j << sh) == t;
    return {j, half};
}

// M 5^s 2^t to nearest from 5^|s| truncated to g bits, P 2^pe. Square and
// multiply takes at most 128 truncations of less than 2^(1-g) each, so
// 5^|s| (1 - 2^(8-g)) <= P 2^pe <= 5^|s|, and the scaled value lies in
// [lo, hi] 2^e. Empty when that bracket holds more than one nearest integer.
std::optional<BigInt> approx_scaled(const BigInt& M, i64 t, i64 s, int g)
{
    const int n = bit_length(M);
    const int WB = (2 * g + n + 128) / 8;
    Scaled p{BigInt(WB, 1), 0, false};
    Scaled base{BigInt(WB, 5), 0, false};
    for (u64 k = static_cast<u64>(s < 0 ? -s : s); k; k >>= 1) {
        if (k & 1) p = mul_scaled(p, base, g);
        if (k > 1) base = mul_scaled(base, base, g);
    }
    BigInt m(WB, 0), lo(WB, 0), hi(WB, 0);
    m = M;
    i64 e;
    if (s >= 0) {
        // M P 2^(t + pe) <= value <= that / (1 - 2^(8-g)).
        lo = m * p.m;
        hi = p.inexact ? lo + (lo >> (g - 9)) + 1 : lo;
        e = t + p.e2;
    } else {
        // Z = M 2^(t - pe) / P >= value >= Z (1 - 2^(8-g)), Z from one
        // division with at least g quotient bits.
        const int sh = std::max(0, g + bit_length(p.m) - n);
        const BigInt num = m << sh;
        lo = num / p.m;
        hi = (!p.inexact && lo * p.m == num) ? lo : lo + 1;
        if (p.inexact) lo = lo - (lo >> (g - 9)) - 1;
        e = t - p.e2 - sh;
    }
    if (e > -1) {  // an integer already; keep a binary point below it
        lo = lo << static_cast<int>(e + 1);
        hi = hi << static_cast<int>(e + 1);
        e = -1;
    }
    const auto [jl, half_l] = nearest_of(lo, e);
    if (lo == hi) return half_l && (jl.GetDigit(0) & 1) ? jl - 1 : jl;
    const auto [jh, half_h] = nearest_of(hi, e);
    if (jl == jh && !half_l) return jl;
    return std::nullopt;
}

// round(|x| 10^s) for |x| = M 2^E, the result below 2^rbits.
BigInt nearest_scaled(const BigInt& M, i64 E, i64 s, int rbits)
{
    const i64 t = E + s;
    const i64 exact_bits = bit_length(M) + (s < 0 ? -s : s) * 7 / 3 + (t < 0 ? -t : t) + 64;
    for (int g = rbits + 64;; g *= 2) {
        if (exact_bits <= 4 * i64{g}) return exact_scaled(M, t, s, exact_bits);
        if (auto j = approx_scaled(M, t, s, g)) return *j;
    }
}

int digits_index()
{
    static const int index = std::ios_base::xalloc();
    return index;
}

}  // namespace

std::string BigFPRep::digits_text(const BigFP& x, int d)
{
    if (d < 1) throw std::invalid_argument("to_string: the digit count must be at least 1, got " + std::to_string(d));
    std::string out = x.sign ? "-0." : "0.";
    if (is_zero(x)) return out + std::string(static_cast<std::size_t>(d), '0') + "E0";
    const i64 E = i64{x.exponent} - FP_BIAS;
    // 2^lead <= |x| < 2^(lead+1), so k is the decimal exponent or one below it.
    const i64 lead = E + mbits(x) - 2;
    i64 k = bigfp_detail::floor_log10_pow2(lead) + 1;
    const int rbits = static_cast<int>(3.33 * (static_cast<double>(d) + 1.0)) + 8;
    const BigInt ten_d = pow(BigInt(rbits / 8 + 4, 10), d);
    BigInt r = nearest_scaled(x.mantissa, E, d - k, rbits);
    if (r > ten_d) {  // |x| >= 10^k: one digit more than d
        ++k;
        r = nearest_scaled(x.mantissa, E, d - k, rbits);
    }
    if (r == ten_d) {  // rounded up to the next power of ten
        r = r / 10;
        ++k;
    }
    out += to_string(r);
    out += 'E';
    out += std::to_string(k);
    return out;
}

std::string BigFPRep::stream_text(std::ostream& os, const BigFP& x)
{
    long d = os.iword(digits_index());
    if (d == 0 && (os.flags() & std::ios::floatfield) == std::ios::scientific)
        d = static_cast<long>(std::clamp<std::streamsize>(os.precision(), 1, INT_MAX));
    return d > 0 ? digits_text(x, static_cast<int>(d)) : text(x);
}

std::string to_string(const BigFP& x) { return BigFPRep::text(x); }
std::string to_string(const BigFP& x, int d) { return BigFPRep::digits_text(x, d); }

SetDigits setdigits(int d)
{
    if (d < 0) throw std::invalid_argument("setdigits: the digit count must not be negative, got " + std::to_string(d));
    return SetDigits{d};
}

std::ostream& operator<<(std::ostream& os, SetDigits s)
{
    os.iword(digits_index()) = s.digits;
    return os;
}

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
bool BigFPRep::trunc_fits_int(const BigFP& q)
{
    if (is_zero(q)) return true;
    const i64 top = i64{q.exponent} - FP_BIAS + mbits(q) - 1;  // |q| < 2^top
    if (top <= 31) return true;
    if (top > 32) return false;
    return q.sign && trunc(q) == INT_MIN;  // |q| in [2^31, 2^32): only -2^31 fits
}

// 2^(2n-4) / M by one integer division at twice the mantissa's width; the
// quotient is truncated and lies in [2^(n-3), 2^(n-2)].
BigFP inv(const BigFP& x) { BIGFP_RETURN(BigFPRep::inv(x)); }

// Newton's iteration y <- (y + x/y) / 2, exactly w/2 steps, from the seed with
// x's mantissa and exponent (E/2 - n/2), E = exponent - FP_BIAS.
static BigFP sqrt_impl(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x.GetExponent() == 0) return BigFP(w, 0);
    if (x.GetSign()) throw std::domain_error("sqrt: negative argument");
    BigFP y = BigFPRep::sqrt_seed(x);
    for (int i = 0; i < w / 2; ++i) {
        const BigFP q = x / y;
        const BigFP s = y + q;
        y = s / 2.0;
    }
    return y;
}

BigFP sqrt(const BigFP& x) { BIGFP_RETURN(sqrt_impl(x)); }

// x^n with n < 0 as 1.0 / x^|n|; x^0 is one, zero included.
BigFP BigFPRep::pow_int(const BigFP& x, i64 n)
{
    if (n == 0) return BigFP(x.width, 1.0);
    if (is_zero(x)) {
        if (n < 0) throw std::domain_error("pow: zero to a negative power");
        return BigFP(x.width, 0);
    }
    const Wide p = wide_pow(wide(x), n < 0 ? -n : n);
    return narrow(n < 0 ? wide_reciprocal(p) : p);
}

BigFP pow(const BigFP& x, int n) { BIGFP_RETURN(BigFPRep::pow_int(x, n)); }

BigFP ldexp(const BigFP& x, int e) { BIGFP_RETURN(BigFPRep::scaled(x, e)); }

// ---- Exponential, logarithm, real power -------------------------------------------

// Taylor sum 1 + x + x^2/2! + ... + x^(2w)/(2w)!, the power and the factorial
// kept apart, one full division per term. For 0 < x <= 1 the first omitted
// term is below 1/(2w+1)!, far beyond the width's precision.
static BigFP exp_help_impl(const BigFP& x)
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
            for (int j = i; j <= 2 * w; ++j) BigFPRep::add_vanishing(sum, x.GetSign() && (j % 2));
            break;
        }
    }
    return sum;
}

BigFP exp_help(const BigFP& x) { BIGFP_RETURN(exp_help_impl(x)); }

// k halvings until x <= 1, the series once, then k squarings.
BigFP BigFPRep::exp_loop(const BigFP& x)
{
    BigFP y(x);
    const i64 k = halve_to_one(y);
    BigFP r = exp_help(y);
    for (i64 i = 0; i < k; ++i) r = r * r;
    return r;
}

static BigFP exp_impl(const BigFP& x)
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
    return BigFPRep::exp_loop(x);
}

BigFP exp(const BigFP& x) { BIGFP_RETURN(exp_impl(x)); }

// Mercator sum b - b^2/2 + b^3/3 - ... - b^(4w)/(4w), b = x - 1. Accurate for
// x near 1; it converges more and more slowly as x approaches 0.
static BigFP log_help_impl(const BigFP& x)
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

BigFP log_help(const BigFP& x) { BIGFP_RETURN(log_help_impl(x)); }

// k halvings until x <= 1, the series once, then k additions of l (l the left
// operand), innermost first.
static BigFP log2_impl(const BigFP& x, const BigFP& l)
{
    if (x.GetSign() || x.GetExponent() == 0) throw std::domain_error("log: argument must be positive");
    if (x.GetWidth() != l.GetWidth()) throw std::invalid_argument("log: ln 2 has another width than the argument");
    BigFP y(x);
    const i64 k = BigFPRep::halve_to_one(y);
    return BigFPRep::add_repeated(l, log_help(y), k);
}

BigFP log(const BigFP& x, const BigFP& l) { BIGFP_RETURN(log2_impl(x, l)); }

static BigFP log_impl(const BigFP& x)
{
    if (x.GetSign() || x.GetExponent() == 0) throw std::domain_error("log: argument must be positive");
    const int w = x.GetWidth();
    const BigFP two(w, 2);
    const BigFP r = sqrt(two);
    const BigFP h = log_help(r);
    const BigFP l = 2.0 * h;
    return log(x, l);
}

BigFP log(const BigFP& x) { BIGFP_RETURN(log_impl(x)); }

static BigFP powd_impl(const BigFP& x, double y)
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

BigFP pow(const BigFP& x, double y) { BIGFP_RETURN(powd_impl(x, y)); }

// ---- Pi and trigonometric functions ------------------------------------------------

BigFP BigFPRep::two_pow(int w, int i)
{
    BigFP p(w, 1);
    p.exponent = checked_exponent(i64{p.exponent} + i);
    return p;
}

// SPI120 read at widths 8 to 44 (118 decimals cover 44 bytes). Otherwise
// Gauss-Legendre, w iterations from a = 1, b = 1/sqrt 2, t = 1/4 with weight
// 2^i: pi = (a + b)^2 / 4t. It doubles the correct digits per iteration, so
// the fixed count is far more than enough; the accuracy is then that of sqrt
// and the division.
static BigFP pi_impl(int w)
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
        t = t - (BigFPRep::two_pow(w, i) * d) * d;
    }
    return ((a + b) * (a + b)) / (4.0 * t);
}

BigFP pi_help(int w) { BIGFP_RETURN(pi_impl(w)); }

// The alternating Taylor sums with N = floor(3w/2) terms after the first:
//   cos: sum and power start at 1, term i divides by (2i)! built as (2i-1)(2i);
//   sin: sum and power start at x, term i divides by (2i+1)! built as (2i)(2i+1).
// Term i is signval[i mod 2] * p / f, p <- (p x) x, one full division each.
static BigFP trig_series(const BigFP& x, bool sine)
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
            for (int j = i; j <= N; ++j) BigFPRep::add_vanishing(sum, psign ^ (j % 2));
            break;
        }
    }
    return sum;
}

BigFP cos_help(const BigFP& x) { BIGFP_RETURN(trig_series(x, false)); }
BigFP sin_help(const BigFP& x) { BIGFP_RETURN(trig_series(x, true)); }

namespace {

// k = trunc(x / period), refusing counts that do not fit an int.
int period_count(const BigFP& x, const BigFP& period, const char* fn)
{
    try {
        const BigFP q = x / period;
        if (!BigFPRep::trunc_fits_int(q))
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
static BigFP tan_impl(const BigFP& x)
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

BigFP tan(const BigFP& x) { BIGFP_RETURN(tan_impl(x)); }

// ---- Moves, compound assignment, sign, conversions, hash -------------------------------

// A heap mantissa changes hands and leaves src's a zero of width 4, so src
// becomes the zero of width 8; an inline one is copied and src keeps its value.
BigFP::BigFP(BigFP&& src) noexcept
    : width(src.width), sign(src.sign), mantissa(std::move(src.mantissa)), exponent(src.exponent)
{
    if (src.mantissa.GetSize() != src.width - 4) {
        src.width = 8;
        src.sign = 0;
        src.exponent = 0;
    }
    BIGFP_VERIFY_THIS();
}

BigFP& BigFP::operator=(BigFP&& src)
{
    if (width == src.width)
        swap(src);
    else
        BigFPRep::assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

void BigFP::swap(BigFP& other) noexcept
{
    std::swap(width, other.width);
    std::swap(sign, other.sign);
    mantissa.swap(other.mantissa);
    std::swap(exponent, other.exponent);
}

BigFP& BigFP::operator+=(const BigFP& b) { return *this = *this + b; }
BigFP& BigFP::operator-=(const BigFP& b) { return *this = *this - b; }
BigFP& BigFP::operator*=(const BigFP& b) { return *this = *this * b; }
BigFP& BigFP::operator/=(const BigFP& b) { return *this = *this / b; }
BigFP& BigFP::operator+=(double d) { return *this = *this + d; }
BigFP& BigFP::operator-=(double d) { return *this = *this - d; }
BigFP& BigFP::operator*=(double d) { return *this = *this * d; }
BigFP& BigFP::operator/=(double d) { return *this = *this / d; }

BigFP operator-(const BigFP& x)
{
    BigFP r(x);
    BigFPRep::flip(r);
    BIGFP_RETURN(r);
}

BigFP operator+(const BigFP& x) { BIGFP_RETURN(x); }
BigFP abs(const BigFP& x) { BIGFP_RETURN(BigFPRep::abs(x)); }

namespace {

// The integer part of x at width n, truncated toward zero; std::overflow_error
// naming `what` (or the width n) when it does not fit.
BigInt integer_part(const BigFP& x, int n, const char* what = nullptr)
{
    BigInt r(n, 0);
    if (x.GetExponent() == 0) return r;
    const BigInt& m = x.GetMantissa();
    const i64 E = i64{x.GetExponent()} - FP_BIAS;
    const i64 lead = E + 8 * m.GetSize() - 2;  // 2^lead <= |x| < 2^(lead+1)
    if (lead < 0) return r;
    const auto refuse = [&] {
        throw std::overflow_error(std::string("BigFP: value is beyond the range of ") +
                                  (what ? what : "a BigInt of width " + std::to_string(n)));
    };
    if (lead > 8 * i64{n} - 1) refuse();
    // |trunc(x)| < 2^(8n), one byte wider than n and than m.
    BigInt a(std::max(n, m.GetSize()) + 1, 0);
    a = m;
    a = E >= 0 ? a << static_cast<int>(E) : a >> static_cast<int>(-E);
    // At 2^(8n-1) only the most negative value fits.
    if (lead == 8 * i64{n} - 1 && (!x.GetSign() || a != (BigInt(a.GetSize(), 1) << (8 * n - 1)))) refuse();
    if (x.GetSign()) a = 0 - a;
    r = a;
    return r;
}

}  // namespace

BigInt::BigInt(int n, const BigFP& x) : BigInt(integer_part(x, n)) {}

BigFP::operator long long() const { return static_cast<long long>(integer_part(*this, 8, "long long")); }

// The top 64 of the n - 1 significant bits, those below folded into a sticky
// bit, rounded once.
BigFP::operator double() const
{
    if (exponent == 0) return 0.0;
    const int s = std::max(0, BigFPRep::mbits(*this) - 1 - 64);
    const BigInt top = mantissa >> s;
    u64 v = 0;
    for (int i = std::min(8, top.GetSize()) - 1; i >= 0; --i) v = (v << 8) | top.GetDigit(i);
    if (s > 0 && (top << s) != mantissa) v |= 1;
    const double d = bigfp_detail::nearest_double(v, i64{exponent} - FP_BIAS + s);
    if (std::isinf(d)) throw std::overflow_error("BigFP: value is beyond the range of double");
    return sign ? -d : d;
}

std::size_t std::hash<BigFP>::operator()(const BigFP& x) const noexcept
{
    u64 h = std::hash<BigInt>{}(x.GetMantissa());
    for (const u64 field : {u64(x.GetWidth()), u64(x.GetSign()), u64(x.GetExponent())})
        h ^= field + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}
