// FP.cpp: the representation and arithmetic of BigFP.
//
//   same_width, flip, set_scaled                 shared pieces
//   add_magnitudes, sub_magnitudes, add, sub     sums and differences
//   mul, refine_quotient, div                    products and quotients
//   compare, assign, integer_part                order, conversion between widths
//                                                and to integers
//   Construction ... Hash                        the operations, in the order of FP.h
//
// Every operation works at its operands' width and truncates; the bits of each
// result are fixed by the algorithm written above it. Exponents are computed
// in 64 bits and checked in one place (checked_exponent, detail/FPRep.h).

#include "FP.h"

#include "detail/FPRep.h"
#include "detail/NearestDouble.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

using namespace bigfp::detail;

namespace {

void same_width(const BigFP& a, const BigFP& b, const char* op)
{
    if (a.GetWidth() != b.GetWidth())
        throw std::invalid_argument(std::string("BigFP ") + op + ": operands have different widths (" +
                                    std::to_string(a.GetWidth()) + " and " + std::to_string(b.GetWidth()) + ")");
}

void flip(BigFP& x)
{
    if (!is_zero(x)) sign_of(x) ^= 1;
}

// x = floor(m * 2^shift) * 2^(e - FP_BIAS), normalised. When the integer
// would not fit below the mantissa's top bit it is cut to n - 1 bits.
void set_scaled(BigFP& x, u64 m, i64 shift, i64 e)
{
    const int n = mantissa_bits(x);
    const int size = x.GetMantissa().GetSize();
    const i64 top = std::bit_width(m) + shift;
    if (top > n - 1) {
        shift -= top - (n - 1);
        e += top - (n - 1);
    }
    if (shift >= 0 && top < 1024) {
        // m * 2^shift is an exact double below 2^1024: one conversion.
        mantissa_of(x) = BigInt(size, std::ldexp(static_cast<double>(m), static_cast<int>(shift)));
    } else {
        BigInt t(size + 8, static_cast<double>(m));
        t = shift >= 0 ? t << clamp_count(shift) : t >> clamp_count(-shift);
        mantissa_of(x) = t;
    }
    finish(x, e);
}

// ---- addition and subtraction --------------------------------------------
// |a| + |b|, both non-zero: both mantissas lose one bit of
// headroom, the smaller operand d + 1 bits; the exponent is the larger + 1.
BigFP add_magnitudes(const BigFP& a, const BigFP& b)
{
    BigFP r(a.GetWidth(), 0);
    const int ea = a.GetExponent(), eb = b.GetExponent();
    i64 e;
    if (ea >= eb) {
        const i64 d = i64{ea} - eb;
        mantissa_of(r) = (a.GetMantissa() >> 1) + (b.GetMantissa() >> clamp_count(d + 1));
        e = i64{ea} + 1;
    } else {
        const i64 d = i64{eb} - ea;
        mantissa_of(r) = (a.GetMantissa() >> clamp_count(d + 1)) + (b.GetMantissa() >> 1);
        e = i64{eb} + 1;
    }
    finish(r, e);
    return r;
}

// |a| - |b|, both non-zero: the smaller-exponent operand loses
// its d low bits; the larger keeps all of them.
BigFP sub_magnitudes(const BigFP& a, const BigFP& b)
{
    BigFP r(a.GetWidth(), 0);
    const int ea = a.GetExponent(), eb = b.GetExponent();
    BigInt& m = mantissa_of(r);
    i64 e;
    if (ea >= eb) {
        const i64 d = i64{ea} - eb;
        m = a.GetMantissa() - (b.GetMantissa() >> clamp_count(d));
        e = ea;
    } else {
        const i64 d = i64{eb} - ea;
        m = (a.GetMantissa() >> clamp_count(d)) - b.GetMantissa();
        e = eb;
    }
    if (m.HighByte() & 0x80) {
        m = 0 - m;
        sign_of(r) = 1;
    }
    finish(r, e);
    return r;
}

BigFP add(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "+");
    if (is_zero(a)) return b;
    if (is_zero(b)) return a;
    // The magnitude sum and difference read magnitudes only, so operands go
    // in with their signs.
    if (!a.GetSign() && b.GetSign()) return sub_magnitudes(a, b);
    if (a.GetSign() && !b.GetSign()) return sub_magnitudes(b, a);
    BigFP r = add_magnitudes(a, b);
    if (a.GetSign()) flip(r);
    return r;
}

BigFP sub(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "-");
    if (is_zero(a)) {
        BigFP r(b);
        flip(r);
        return r;
    }
    if (is_zero(b)) return a;
    if (!a.GetSign() && b.GetSign()) return add_magnitudes(a, b);
    if (a.GetSign() && !b.GetSign()) {
        BigFP r = add_magnitudes(b, a);
        flip(r);
        return r;
    }
    if (a.GetSign()) {
        BigFP r = sub_magnitudes(a, b);
        flip(r);
        return r;
    }
    return sub_magnitudes(a, b);
}

// ---- multiplication and division -----------------------------------------
// Upper n bits of the exact 2n-bit product, truncated, then normalised
// (one or two left shifts, zeros entering below).
BigFP mul(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "*");
    BigFP r(a.GetWidth(), 0);
    if (is_zero(a) || is_zero(b)) return r;
    sign_of(r) = a.GetSign() ^ b.GetSign();
    const int n = mantissa_bits(r);
    const BigInt p = DoubleSize(a.GetMantissa()) * DoubleSize(b.GetMantissa());
    mantissa_of(r) = HalfSize(p >> n);
    finish(r, i64{a.GetExponent()} + b.GetExponent() + n - FP_BIAS);
    return r;
}

BigFP refine_quotient(const BigFP& a, const BigFP& b)
{
    const int w = a.GetWidth();
    BigFP rem(w, 0), s(w, 0), q(w, 0);
    const unsigned steps = static_cast<unsigned>(w / 4 - 1);
    const u32 n = static_cast<u32>(mantissa_bits(a));
    for (unsigned i = 0; i < steps; ++i) {
        rem = sub(a, mul(q, b));
        if (is_zero(rem) || static_cast<u32>(a.GetExponent()) - static_cast<u32>(rem.GetExponent()) > n) break;
        const double t =
            static_cast<double>(rem.GetMantissa().HighLong()) / static_cast<double>(b.GetMantissa().HighLong());
        s = t;
        exponent_of(s) = checked_exponent(i64{s.GetExponent()} + rem.GetExponent() - b.GetExponent());
        q = rem.GetSign() == b.GetSign() ? add(q, s) : sub(q, s);
    }
    return q;
}

// Fixed refinement: w/4 - 1 steps, each adding the double estimate
// HighLong(rem) / HighLong(b) of the remainder's quotient (about 30 bits).
// Stops early when the remainder is zero or more than n binary orders
// below the dividend.
BigFP div(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "/");
    if (is_zero(a)) return BigFP(a.GetWidth(), 0);
    if (is_zero(b)) throw std::domain_error("BigFP: division by zero");
    // The refinement depends on the mantissas alone: it runs on operands
    // moved to [1, 2), and the exponents enter once, at the end, so that
    // its steps cannot leave the range where the quotient does not.
    BigFP q = refine_quotient(unit_scaled(a), unit_scaled(b));
    exponent_of(q) = checked_exponent(i64{q.GetExponent()} + a.GetExponent() - b.GetExponent());
    return q;
}

// -1, 0, 1 as a <, ==, > b. Exact: the normal form orders magnitudes by
// exponent, then by mantissa.
int compare(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "comparison");
    if (a.GetSign() != b.GetSign()) return a.GetSign() ? -1 : 1;
    int c;
    if (a.GetExponent() != b.GetExponent())
        c = a.GetExponent() < b.GetExponent() ? -1 : 1;
    else
        c = a.GetMantissa() == b.GetMantissa() ? 0 : (a.GetMantissa() < b.GetMantissa() ? -1 : 1);
    return a.GetSign() ? -c : c;
}

// ---- conversions ---------------------------------------------------------
void assign(BigFP& x, const BigFP& s)
{
    if (&x == &s) return;
    BigInt& m = mantissa_of(x);
    if (x.GetWidth() == s.GetWidth()) {
        sign_of(x) = s.GetSign();
        m = s.GetMantissa();
        exponent_of(x) = s.GetExponent();
        return;
    }
    if (is_zero(s)) {
        m = 0;
        sign_of(x) = 0;
        exponent_of(x) = 0;
        return;
    }
    // Whole bytes move, so the top bits stay 01; a narrower target drops
    // the low bytes (truncation toward zero).
    const int diff = 8 * (m.GetSize() - s.GetMantissa().GetSize());
    const int e = checked_exponent(i64{s.GetExponent()} - diff);  // before x changes
    const int sign = s.GetSign();
    if (diff > 0) {
        BigInt t(m.GetSize(), 0);
        t = s.GetMantissa();
        m = t << diff;
    } else {
        m = s.GetMantissa() >> -diff;
    }
    exponent_of(x) = e;
    sign_of(x) = sign;
}

// The integer part of x at width n, truncated toward zero; std::overflow_error
// naming `what` (by default a BigInt of width n) when it does not fit.
BigInt integer_part(const BigFP& x, int n, const char* what = nullptr)
{
    BigInt r(n, 0);
    if (is_zero(x)) return r;
    const BigInt& m = x.GetMantissa();
    const i64 E = i64{x.GetExponent()} - FP_BIAS;
    const i64 lead = E + mantissa_bits(x) - 2;  // 2^lead <= |x| < 2^(lead+1)
    if (lead < 0) return r;
    const auto refuse = [&] {
        throw std::overflow_error(std::string("BigFP: value is beyond the range of ") +
                                  (what ? what : "a BigInt of width " + std::to_string(n)));
    };
    if (lead > 8 * i64{n} - 1) refuse();
    // |trunc(x)| < 2^(lead+1) <= 2^(8n), which fits one byte more than n
    // (and than m, whose bits it holds or drops).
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

// ---- Construction and assignment ------------------------------------------------

BigFP::BigFP(int w, int x) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (x == 0) return;
    sign = x < 0;
    const u32 a = x < 0 ? 0u - static_cast<u32>(x) : static_cast<u32>(x);
    const i64 shift = i64{mantissa_bits(*this)} - 1 - std::bit_width(a);
    set_scaled(*this, a, shift, i64{FP_BIAS} - shift);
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
        const i64 shift = i64{mantissa_bits(*this)} - 54;
        set_scaled(*this, m, shift, i64{FP_BIAS} + q - 53 - shift);
    } else {
        const int k = static_cast<int>(std::log(a) / std::log(2.0) + 3.0);
        const i64 e = 8 * i64{w} - k - 32;
        set_scaled(*this, m, i64{q} - 53 + e, i64{FP_BIAS} - e);
    }
    BIGFP_VERIFY_THIS();
}

// The magnitude, at m's width, is moved to the top of the mantissa, its low
// bits dropped when it has more than n - 1. The most negative value, whose
// magnitude 2^(8s-1) does not fit s signed bytes, is -1 scaled exactly.
BigFP::BigFP(int w, const BigInt& m) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (m == 0) return;
    sign = m < 0 ? 1 : 0;
    const BigInt a = sign ? 0 - m : m;
    if (a < 0) {
        mantissa = BigInt(w - 4, 1);
        finish(*this, i64{FP_BIAS} + 8 * i64{m.GetSize()} - 1);
    } else {
        const int drop = std::max(0, bit_length(a) - (mantissa_bits(*this) - 1));
        mantissa = drop ? a >> drop : a;
        finish(*this, i64{FP_BIAS} + drop);
    }
    BIGFP_VERIFY_THIS();
}

// Every source is in normal form, which the copy keeps as it is.
BigFP::BigFP(const BigFP& src) : width(src.width), sign(src.sign), mantissa(src.mantissa), exponent(src.exponent)
{
    BIGFP_VERIFY_THIS();
}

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

BigFP& BigFP::operator=(const BigFP& src)
{
    assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator=(BigFP&& src)
{
    if (width == src.width)
        swap(src);
    else
        assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator=(double d)
{
    assign(*this, BigFP(width, d));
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

// x op= y is x = x op y: the same bits, and x untouched when op throws.
BigFP& BigFP::operator+=(const BigFP& b) { return *this = *this + b; }
BigFP& BigFP::operator-=(const BigFP& b) { return *this = *this - b; }
BigFP& BigFP::operator*=(const BigFP& b) { return *this = *this * b; }
BigFP& BigFP::operator/=(const BigFP& b) { return *this = *this / b; }
BigFP& BigFP::operator+=(double d) { return *this = *this + d; }
BigFP& BigFP::operator-=(double d) { return *this = *this - d; }
BigFP& BigFP::operator*=(double d) { return *this = *this * d; }
BigFP& BigFP::operator/=(double d) { return *this = *this / d; }

void BigFP::Normalize()
{
    finish(*this, exponent);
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

// ---- Conversions to built-in types and to BigInt ------------------------------------

BigInt::BigInt(int n, const BigFP& x) : BigInt(integer_part(x, n)) {}

BigFP::operator long long() const { return static_cast<long long>(integer_part(*this, 8, "long long")); }

// The top 64 of the n - 1 significant bits, those below folded into a sticky
// bit, rounded once (nearest_double needs at least 55 bits when it is set).
BigFP::operator double() const
{
    if (exponent == 0) return 0.0;
    const int s = std::max(0, mantissa_bits(*this) - 1 - 64);
    const BigInt top = mantissa >> s;
    u64 v = 0;
    for (int i = std::min(8, top.GetSize()) - 1; i >= 0; --i) v = (v << 8) | top.GetDigit(i);
    if (s > 0 && (top << s) != mantissa) v |= 1;
    const double d = nearest_double(v, i64{exponent} - FP_BIAS + s);
    if (std::isinf(d)) throw std::overflow_error("BigFP: value is beyond the range of double");
    return sign ? -d : d;
}

// ---- Arithmetic ----------------------------------------------------------------

BigFP operator+(const BigFP& a, const BigFP& b) { BIGFP_RETURN(add(a, b)); }
BigFP operator-(const BigFP& a, const BigFP& b) { BIGFP_RETURN(sub(a, b)); }
BigFP operator*(const BigFP& a, const BigFP& b) { BIGFP_RETURN(mul(a, b)); }
BigFP operator/(const BigFP& a, const BigFP& b) { BIGFP_RETURN(div(a, b)); }

// A double operand is converted at the BigFP operand's width first.
BigFP operator+(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) - x); }
BigFP operator*(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) * x); }
BigFP operator/(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) / x); }

BigFP operator+(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), -d) + x); }
BigFP operator*(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) * x); }
BigFP operator/(const BigFP& x, double d) { BIGFP_RETURN(x / BigFP(x.GetWidth(), d)); }

// Only the sign changes; zero stays +0.
BigFP operator-(const BigFP& x)
{
    BigFP r(x);
    flip(r);
    BIGFP_RETURN(r);
}

BigFP operator+(const BigFP& x) { BIGFP_RETURN(x); }

BigFP abs(const BigFP& x)
{
    BigFP r(x);
    sign_of(r) = 0;
    BIGFP_RETURN(r);
}

// ---- Comparison ----------------------------------------------------------------

int operator==(const BigFP& a, const BigFP& b) { return compare(a, b) == 0; }
int operator!=(const BigFP& a, const BigFP& b) { return compare(a, b) != 0; }
int operator<(const BigFP& a, const BigFP& b) { return compare(a, b) < 0; }
int operator>(const BigFP& a, const BigFP& b) { return compare(a, b) > 0; }
int operator<=(const BigFP& a, const BigFP& b) { return compare(a, b) <= 0; }
int operator>=(const BigFP& a, const BigFP& b) { return compare(a, b) >= 0; }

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

// ---- Hash ---------------------------------------------------------------------------

// The width, sign and exponent mixed into the mantissa's hash: the normal form
// is unique, so equal values of one width have equal fields.
std::size_t std::hash<BigFP>::operator()(const BigFP& x) const noexcept
{
    u64 h = std::hash<BigInt>{}(x.GetMantissa());
    for (const u64 field : {u64(x.GetWidth()), u64(x.GetSign()), u64(x.GetExponent())})
        h ^= field + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}
