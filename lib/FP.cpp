// FP.cpp: the representation of BigFP, its construction and conversions.
//
//   compare, assign, integer_part                order, conversion between widths
//                                                and to integers
//   Construction and assignment                  from int, double, BigInt; copy,
//                                                move, swap, x op= y, Normalize,
//                                                Dump
//   Conversions                                  to BigInt, long long, double
//   Sign, Comparison, Hash                       -x, +x, abs; == != < > <= >=;
//                                                std::hash
//
// The arithmetic sits beside it, one file an operation: + - * in FPAddMul.cpp,
// / in FPDiv.cpp, integer powers in FPPow.cpp, all on the values in limb form
// of detail/value/FPNum.h.

#include "FP.h"

#include "detail/value/FPNum.h"
#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/limbs/NearestDouble.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

using namespace bigfp::detail;

namespace {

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
        c = cmp_digits(digits_of(a), digits_of(b), a.GetWidth() - 4);
    return a.GetSign() ? -c : c;
}

// ---- conversions ---------------------------------------------------------
// x = s at one width. Whole limbs: the top limbs' bytes above the digits are
// alike (zero, a mantissa being non-negative), so this copies the digits,
// one limb a load: s is most often a result just stored limb by limb, and
// wider loads could not take their bytes from the store buffer. s's fields
// are read before x's are written.
inline void assign_same_width(BigFP& x, const BigFP& s)
{
    const int sign = s.GetSign(), e = s.GetExponent(), L = BigIntRep::limb_count(s.GetWidth() - 4);
    u64* d = BigIntRep::limbs(mantissa_of(x));
    const u64* v = BigIntRep::limbs(s.GetMantissa());
    for (int i = 0; i < L; ++i) d[i] = v[i];
    sign_of(x) = sign;
    exponent_of(x) = e;
}

void assign(BigFP& x, const BigFP& s)
{
    if (&x == &s) return;
    BigInt& m = mantissa_of(x);
    if (x.GetWidth() == s.GetWidth()) return assign_same_width(x, s);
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
    // |trunc(x)| < 2^(lead+1) <= 2^(8n) is formed at the width of n or of m,
    // whichever is wider (m's bits must all be there for the right shift),
    // never beyond BIGINT_MAX_WIDTH. Below 2^(8n) its n low bytes are its
    // bits, so r gets the same value modulo 256^n as at any wider width; only
    // at lead = 8n - 1 does the top bit read as a sign, and there the
    // comparison with 1 << (8n - 1) (of a's width) still holds exactly when
    // the magnitude is 2^(8n-1), the one value that fits (negated, -2^(8n-1)).
    BigInt a(std::max(n, m.GetSize()), 0);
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
    const Shape s(w);
    const i64 shift = i64{s.n} - 1 - std::bit_width(a);
    with_limbs(s.L, [&](auto lc) {
        constexpr int LC = decltype(lc)::value;
        Num<LC> v(s);
        v.sign = sign;
        num_set_scaled<LC>(s, v, a, shift, i64{FP_BIAS} - shift);
        store(s, *this, v);
    });
    BIGFP_VERIFY_THIS();
}

// k = trunc(log2 a + 3) places a, e = 8w - 32 - k, and the mantissa is
// floor(a * 2^e), computed exactly; below width 16 that can drop low bits of
// the double, from width 16 up it is the double's exact value (see
// num_from_double).
BigFP::BigFP(int w, double d) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (!std::isfinite(d)) throw std::domain_error("BigFP: cannot convert a NaN or infinite double");
    if (d == 0.0) return;
    const Shape s(w);
    if (w >= 16) {
        // The integer floor(a * 2^e) is m * 2^(n - 54): m's 53 bits at bits
        // n - 54 .. n - 2, that is m * 2^10 in the top 8 digits (bit n - 64
        // up), the digits below staying zero.
        const DoubleBits v = double_bits(std::fabs(d));
        sign = d < 0;
        store64(digits_of(*this) + s.nb - 8, v.m << 10);
        exponent = checked_exponent(i64{FP_BIAS} + v.q + 1 - s.n);
    } else {
        with_limbs(s.L, [&](auto lc) {
            constexpr int LC = decltype(lc)::value;
            Num<LC> v(s);
            num_from_double<LC>(s, v, d);
            store(s, *this, v);
        });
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
    if (width == src.width) {
        assign_same_width(*this, src);  // x = x too
    } else if (BigIntRep::moved_from(mantissa)) {
        BigFP copy(src);
        swap(copy);
    } else {
        assign(*this, src);
    }
    BIGFP_VERIFY_THIS();
    return *this;
}

// At one width a heap mantissa is exchanged; an inline one is copied (its
// few limbs, rather than exchanging the object's inline blocks). Up to width
// 68, the result of every c = a op b, the copy is tested first and the other
// cases are one call away, so that it needs no frame.
namespace {
[[gnu::noinline]] void move_assign_other(BigFP& x, BigFP& src)
{
    if (x.GetWidth() != src.GetWidth() && BigIntRep::moved_from(x.GetMantissa()))
        x.swap(src);  // src is then the value moved from
    else if (x.GetWidth() != src.GetWidth())
        assign(x, src);
    else if (BigIntRep::on_heap(x.GetMantissa()))
        x.swap(src);
    else
        assign_same_width(x, src);
}
}  // namespace

BigFP& BigFP::operator=(BigFP&& src)
{
    if (width == src.width && width <= 68) [[likely]]
        assign_same_width(*this, src);
    else
        move_assign_other(*this, src);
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

// x op= y is x = x op y: the same bits, and x untouched when op throws
// (+=, -= and *= are with the operations, FPAddMul.cpp).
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

// ---- Sign ------------------------------------------------------------------------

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

// ---- Text of any kind, other integer types and floats, increments -----------------

BigFP::BigFP(int w, std::string_view text)
    : BigFP(w, [&] {
          // A '\0' would end the C string early: refused as the reader refuses
          // any other character that is not part of a number.
          if (text.find('\0') != std::string_view::npos)
              throw std::invalid_argument("BigFP: not a decimal number: text holds a '\\0'");
          return std::string(text);
      }().c_str())
{
}

// trunc(x) at width 17, which holds every value of 128 bits and one more
// bit, then checked against the type's range.
Bits128 BigFP::integer_bits(int bits, bool is_signed) const
{
    const std::string type = std::string(is_signed ? "a signed" : "an unsigned") + " integer of " +
                             std::to_string(bits) + " bits";
    return checked_bits(integer_part(*this, 17, type.c_str()), bits, is_signed, "BigFP");
}

namespace {

// The magnitude M * 2^(exponent - FP_BIAS) rounded once to the nearest F.
template <class F>
F nearest_of(const BigFP& x, const char* type)
{
    if (is_zero(x)) return F(0);
    const BigInt& m = x.GetMantissa();
    const F f = nearest_binary<F>(BigIntRep::limbs(m), BigIntRep::limb_count(m.GetSize()),
                                  i64{x.GetExponent()} - FP_BIAS);
    if (std::isinf(f)) throw std::overflow_error(std::string("BigFP: value is beyond the range of ") + type);
    return x.GetSign() ? -f : f;
}

}  // namespace

BigFP::operator float() const { return nearest_of<float>(*this, "float"); }
BigFP::operator long double() const { return nearest_of<long double>(*this, "long double"); }

// x + 1 and x - 1 as the mixed operators form them: BigFP(w, 1) + x and
// -BigFP(w, 1) + x, the bits of x + 1.0 and x - 1.0.
BigFP& BigFP::operator++() { return *this = BigFP(width, 1) + *this; }
BigFP& BigFP::operator--() { return *this = BigFP(width, -1) + *this; }
BigFP BigFP::operator++(int)
{
    BigFP old(*this);
    ++*this;
    return old;
}
BigFP BigFP::operator--(int)
{
    BigFP old(*this);
    --*this;
    return old;
}
