// Int.cpp: fixed-width two's-complement integers.
//
//   view, magnitude                     a BigInt's digits (detail/IntRep.h) as kernel operands
//   parse_decimal, magnitude_decimal    decimal digits in and out
//   Construction ... Decimal text       the operations, in the order of Int.h
//
// The operations size their result and call the digit kernels of
// detail/Kernels.h. Multiplication and division convert to 32-bit limbs;
// everything else works on bytes.

#include "Int.h"

#include "detail/IntRep.h"
#include "detail/Kernels.h"
#include "detail/NearestDouble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bigfp::detail;

const u8* dg(const BigInt& x) { return BigIntRep::d(x); }
u8* dg(BigInt& x) { return BigIntRep::d(x); }

bool is_neg(const BigInt& x) { return (x.HighByte() & 0x80) != 0; }
u8 fill_of(const BigInt& x) { return is_neg(x) ? 0xFF : 0x00; }

View view(const BigInt& x) { return View{dg(x), x.GetSize(), fill_of(x)}; }

// out[0..(n+3)/4) = the magnitude |x| as limbs (the most negative value's
// magnitude included); returns its length without zero top limbs.
int magnitude(u32* out, const BigInt& x)
{
    const int n = x.GetSize();
    const int L = (n + 3) / 4;
    to_limbs(out, view(x), L);  // sign-extended to 32L bits
    if (is_neg(x)) {
        // Two's-complement negation of the limbs; 2^(8n-1) fits 32L bits.
        u64 c = 1;
        for (int i = 0; i < L; ++i) {
            c += u64{~out[i]};
            out[i] = static_cast<u32>(c);
            c >>= 32;
        }
    }
    return trimmed(out, L);
}

Limbs magnitude(const BigInt& x)
{
    Limbs out(static_cast<std::size_t>((x.GetSize() + 3) / 4));
    out.resize(static_cast<std::size_t>(magnitude(out.data(), x)));
    return out;
}

// Scratch limbs: on the stack up to kStack of them, else on the heap, so that
// the arithmetic on values of the inline widths allocates nothing.
class Scratch {
public:
    explicit Scratch(std::size_t count)
    {
        if (count > kStack) heap.resize(count);
    }
    u32* data() { return heap.empty() ? stack.data() : heap.data(); }

private:
    static constexpr std::size_t kStack = 200;  // division of two 128-byte values: 3 (32 + 32) + 1
    std::array<u32, kStack> stack;
    Limbs heap;
};

// Magnitude's decimal digits, most significant first.
std::string magnitude_decimal(Limbs m)
{
    std::string out;
    int L = trimmed(m.data(), static_cast<int>(m.size()));
    if (L == 0) return "0";
    while (L > 0) {
        u32 r = divrem_1(m.data(), L, 1000000000u);
        L = trimmed(m.data(), L);
        for (int k = 0; k < 9; ++k) {
            out.push_back(static_cast<char>('0' + r % 10));
            r /= 10;
            if (L == 0 && r == 0) break;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Parses [+-]?[0-9]+ into x (width kept), modulo 256^n. False on other text.
bool parse_decimal(const char* s, u8* out, int n)
{
    if (!s) return false;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    if (!*s) return false;
    for (const char* p = s; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    std::fill(out, out + n, u8{0});
    u32 chunk = 0, scale = 1;
    for (const char* p = s; *p; ++p) {
        chunk = chunk * 10 + static_cast<u32>(*p - '0');
        scale *= 10;
        if (scale == 1000000000u) {
            mul_1(out, n, scale, chunk);
            chunk = 0;
            scale = 1;
        }
    }
    if (scale > 1) mul_1(out, n, scale, chunk);
    if (neg) neg_n(out, n);
    return true;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

void bigfp::detail::refuse_int_width(int n, const char* what)
{
    if (n < 4)
        throw std::invalid_argument(std::string(what) + ": width must be at least 4 bytes, got " +
                                    std::to_string(n));
    throw std::length_error(std::string(what) + ": width " + std::to_string(n) + " exceeds the maximum of " +
                            std::to_string(BIGINT_MAX_WIDTH) + " bytes");
}

BigInt::BigInt(int n, double d) : BigInt(n, 0)
{
    if (!std::isfinite(d)) throw std::domain_error("BigInt: cannot convert a NaN or infinite double");
    const double a = std::fabs(d);
    if (a < 1.0) return;
    int q = 0;
    const double fr = std::frexp(a, &q);  // a = fr * 2^q, 0.5 <= fr < 1, q >= 1
    const u64 m = static_cast<u64>(std::ldexp(fr, 53));  // a = m * 2^(q-53), exact
    const long shift = long{q} - 53;
    // floor(m * 2^shift): the bits of m from position -shift up, placed at
    // digit positions; bits at 8n and above are dropped (modulo 256^n).
    const long nbits = 8L * n;
    for (long pos = std::max(0L, shift); pos < std::min(nbits, shift + 53); pos += 8 - pos % 8) {
        const long bit = pos - shift;  // bit of m that lands at pos
        const unsigned chunk = static_cast<unsigned>(m >> bit) << (pos % 8);
        digits[pos / 8] = static_cast<u8>(digits[pos / 8] | chunk);
    }
    if (d < 0) neg_n(digits, n);
}

BigInt::BigInt(int n, const char* text) : BigInt(n, 0)
{
    if (!parse_decimal(text, digits, n))
        throw std::invalid_argument(std::string("BigInt: not a decimal integer: \"") + (text ? text : "(null)") +
                                    "\"");
}

BigInt& BigInt::operator=(const BigInt& src)
{
    if (&src == this) return *this;
    copy_extended(digits, view(src), nbytes);
    return *this;
}

BigInt& BigInt::operator=(int v)
{
    set_int(digits, nbytes, v);
    return *this;
}

// ---- Accessors ---------------------------------------------------------------

std::uint8_t BigInt::GetDigit(int i) const
{
    if (i < 0 || i >= nbytes)
        throw std::out_of_range("BigInt::GetDigit: index " + std::to_string(i) + " outside width " +
                                std::to_string(nbytes));
    return digits[i];
}

int BigInt::LeadingEqualBits() const
{
    if (digits[nbytes - 1] & 0x80) return 0;
    int count = 0;
    int i = nbytes - 1;
    while (i > 0 && digits[i] == 0) {
        count += 8;
        --i;
    }
    return count + std::countl_zero(digits[i]);
}

void BigInt::Dump(std::ostream& os) const
{
    std::string line = std::to_string(nbytes) + ":";
    for (int i = nbytes - 1; i >= 0; --i) {
        line += ' ';
        line += std::to_string(digits[i]);
    }
    os << line << std::endl;
}

// ---- Width changes -----------------------------------------------------------

BigInt DoubleSize(const BigInt& a)
{
    if (a.GetSize() > BIGINT_MAX_WIDTH / 2)
        throw std::length_error("DoubleSize: width " + std::to_string(a.GetSize()) +
                                " cannot be doubled within the maximum of " + std::to_string(BIGINT_MAX_WIDTH) +
                                " bytes");
    BigInt r(2 * a.GetSize(), 0);
    r = a;
    return r;
}

BigInt HalfSize(const BigInt& a)
{
    if (a.GetSize() < 8)
        throw std::invalid_argument("HalfSize: width must be at least 8 bytes, got " + std::to_string(a.GetSize()));
    BigInt r(a.GetSize() / 2, 0);
    std::memcpy(dg(r), dg(a), static_cast<std::size_t>(r.GetSize()));
    return r;
}

int intExtract(const BigInt& a)
{
    const u8* p = dg(a);
    return static_cast<int>(u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24));
}

// ---- Shifts ------------------------------------------------------------------
namespace {

// floor(a / 2^s) for 0 <= s; counts of 8n or more give the fill.
BigInt shift_right(const BigInt& a, std::int64_t s)
{
    BigInt r(a.GetSize(), 0);
    rshift_n(dg(r), view(a), s);
    return r;
}

// a * 2^s modulo 256^n for 0 <= s; counts of 8n or more give 0.
BigInt shift_left(const BigInt& a, std::int64_t s)
{
    BigInt r(a.GetSize(), 0);
    lshift_n(dg(r), dg(a), a.GetSize(), s);
    return r;
}

}  // namespace

BigInt operator>>(const BigInt& a, int s)
{
    return s < 0 ? shift_left(a, -std::int64_t{s}) : shift_right(a, s);
}

BigInt operator<<(const BigInt& a, int s)
{
    return s < 0 ? shift_right(a, -std::int64_t{s}) : shift_left(a, s);
}

// ---- Arithmetic --------------------------------------------------------------

BigInt operator+(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    add_n(dg(r), view(a), view(b), a.GetSize());
    return r;
}

BigInt operator-(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    sub_n(dg(r), view(a), view(b), a.GetSize());
    return r;
}

BigInt operator*(const BigInt& a, const BigInt& b)
{
    const int w = static_cast<int>((std::int64_t{a.GetSize()} + b.GetSize()) / 2);
    BigInt r(w, 0);
    const int L = (w + 3) / 4;
    constexpr int kStack = 64;
    std::array<u32, 3 * kStack> stack_buf;
    std::vector<u32> heap_buf;
    u32* buf = stack_buf.data();
    if (L > kStack) {
        heap_buf.resize(3 * static_cast<std::size_t>(L));
        buf = heap_buf.data();
    }
    u32* la = buf;
    u32* lb = buf + L;
    u32* lr = buf + 2 * L;
    to_limbs(la, view(a), L);
    to_limbs(lb, view(b), L);
    mullo(lr, L, la, trimmed(la, L), lb, trimmed(lb, L));
    from_limbs(dg(r), w, lr, L);
    return r;
}

namespace {

// q = trunc(a / b) at a's width, rem = a - b*q at a's width.
void divide(const BigInt& a, const BigInt& b, BigInt* q, BigInt* rem)
{
    if (is_zero_n(dg(a), a.GetSize())) return;  // 0 / b = 0 and 0 % b = 0 for every b
    if (is_zero_n(dg(b), b.GetSize())) throw std::domain_error("BigInt: division by zero");
    const int La = (a.GetSize() + 3) / 4, Lb = (b.GetSize() + 3) / 4;
    // |a|, |b|, the quotient (at most La limbs), the remainder (Lb) and the
    // division's scratch (Lb + La + 1).
    Scratch area(3 * static_cast<std::size_t>(La + Lb) + 1);
    u32* ma = area.data();
    u32* mb = ma + La;
    u32* lq = mb + Lb;
    u32* lr = lq + La;
    u32* work = lr + Lb;
    const int m = magnitude(ma, a), nv = magnitude(mb, b);
    divrem(ma, m, mb, nv, lq, lr, work);
    const int n = a.GetSize();
    if (q) {
        from_limbs(dg(*q), n, lq, divrem_quotient_limbs(m, nv));
        if (is_neg(a) != is_neg(b)) neg_n(dg(*q), n);
    }
    if (rem) {
        from_limbs(dg(*rem), n, lr, nv);
        if (is_neg(a)) neg_n(dg(*rem), n);
    }
}

}  // namespace

BigInt operator/(const BigInt& a, const BigInt& b)
{
    BigInt q(a.GetSize(), 0);
    divide(a, b, &q, nullptr);
    return q;
}

BigInt operator%(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    divide(a, b, nullptr, &r);
    return r;
}

BigInt div_help(const BigInt& a, const BigInt& b)
{
    if (is_neg(a) || is_neg(b)) throw std::invalid_argument("div_help: operands must be non-negative");
    // The divisor must be positive even when the dividend is zero, where
    // operator/ would return 0 without looking at it.
    if (is_zero_n(dg(b), b.GetSize())) throw std::domain_error("div_help: division by zero");
    return a / b;
}

// Int on the left: v is sign-extended to b's width.
BigInt operator+(int v, const BigInt& b) { return BigInt(b.GetSize(), v) + b; }
BigInt operator-(int v, const BigInt& b) { return BigInt(b.GetSize(), v) - b; }
BigInt operator*(int v, const BigInt& b) { return BigInt(b.GetSize(), v) * b; }
BigInt operator/(int v, const BigInt& b) { return BigInt(b.GetSize(), v) / b; }
BigInt operator%(int v, const BigInt& b) { return BigInt(b.GetSize(), v) % b; }

// Int on the right: v is sign-extended to a's width.
BigInt operator+(const BigInt& a, int v) { return a + BigInt(a.GetSize(), v); }
BigInt operator-(const BigInt& a, int v) { return a - BigInt(a.GetSize(), v); }
BigInt operator*(const BigInt& a, int v) { return a * BigInt(a.GetSize(), v); }
BigInt operator/(const BigInt& a, int v) { return a / BigInt(a.GetSize(), v); }
BigInt operator%(const BigInt& a, int v) { return a % BigInt(a.GetSize(), v); }

// ---- Comparison --------------------------------------------------------------
namespace {

// -1, 0 or 1 as a < b, a == b, a > b by true signed value.
int compare(const BigInt& a, const BigInt& b)
{
    const bool na = is_neg(a), nb = is_neg(b);
    if (na != nb) return na ? -1 : 1;
    const View va = view(a), vb = view(b);
    for (long i = std::max(a.GetSize(), b.GetSize()) - 1; i >= 0; --i) {
        if (va[i] != vb[i]) return va[i] < vb[i] ? -1 : 1;
    }
    return 0;
}

int compare(int v, const BigInt& b)
{
    return compare(BigInt(4, v), b);
}

}  // namespace

int operator==(const BigInt& a, const BigInt& b) { return compare(a, b) == 0; }
int operator!=(const BigInt& a, const BigInt& b) { return compare(a, b) != 0; }
int operator<(const BigInt& a, const BigInt& b) { return compare(a, b) < 0; }
int operator>(const BigInt& a, const BigInt& b) { return compare(a, b) > 0; }
int operator<=(const BigInt& a, const BigInt& b) { return compare(a, b) <= 0; }
int operator>=(const BigInt& a, const BigInt& b) { return compare(a, b) >= 0; }

int operator==(int v, const BigInt& b) { return compare(v, b) == 0; }
int operator!=(int v, const BigInt& b) { return compare(v, b) != 0; }
int operator<(int v, const BigInt& b) { return compare(v, b) < 0; }
int operator>(int v, const BigInt& b) { return compare(v, b) > 0; }
int operator<=(int v, const BigInt& b) { return compare(v, b) <= 0; }
int operator>=(int v, const BigInt& b) { return compare(v, b) >= 0; }

int operator==(const BigInt& a, int v) { return compare(v, a) == 0; }
int operator!=(const BigInt& a, int v) { return compare(v, a) != 0; }
int operator<(const BigInt& a, int v) { return compare(v, a) > 0; }
int operator>(const BigInt& a, int v) { return compare(v, a) < 0; }
int operator<=(const BigInt& a, int v) { return compare(v, a) >= 0; }
int operator>=(const BigInt& a, int v) { return compare(v, a) <= 0; }

// ---- Power -------------------------------------------------------------------

BigInt pow(const BigInt& a, int e)
{
    const int n = a.GetSize();
    if (e < 0) {
        if (a == 0) throw std::domain_error("pow: zero to a negative power");
        if (a == 1) return BigInt(n, 1);
        if (a == -1) return BigInt(n, (e % 2) ? -1 : 1);
        return BigInt(n, 0);
    }
    BigInt result(n, 1);
    BigInt base = a;
    for (unsigned k = static_cast<unsigned>(e); k; k >>= 1) {
        if (k & 1) result = result * base;
        if (k > 1) base = base * base;
    }
    return result;
}

// ---- Decimal text ------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const BigInt& a)
{
    std::string text = is_neg(a) ? "-" : "";
    text += magnitude_decimal(magnitude(a));
    return os << text;
}

std::istream& operator>>(std::istream& is, BigInt& x)
{
    std::string word;
    if (!(is >> word)) return is;
    BigInt tmp(x.GetSize(), 0);
    if (word.find('\0') != std::string::npos || !parse_decimal(word.c_str(), dg(tmp), tmp.GetSize())) {
        is.setstate(std::ios::failbit);
        return is;
    }
    x = tmp;
    return is;
}

// ---- Other integer types, moves, compound assignment ------------------------------

BigInt::BigInt(int n, Bits64 v) : BigInt(n, 0)
{
    const int k = std::min(n, 8);
    for (int i = 0; i < k; ++i) digits[i] = static_cast<u8>(v.bits >> (8 * i));
    std::memset(digits + k, v.negative ? 0xFF : 0x00, static_cast<std::size_t>(n - k));
}

BigInt::BigInt(BigInt&& src) noexcept : nbytes(src.nbytes), digits(local)
{
    if (src.digits == src.local) {
        std::memcpy(local, src.local, nbytes > kInlineBlock ? kInlineBytes : kInlineBlock);  // as the copy
        return;
    }
    digits = src.digits;
    src.nbytes = 4;
    src.digits = src.local;
    std::memset(src.local, 0, 4);
}

BigInt& BigInt::operator=(BigInt&& src) noexcept
{
    if (nbytes == src.nbytes)
        swap(src);
    else
        copy_extended(digits, view(src), nbytes);
    return *this;
}

namespace {

// Exchanges the first N bytes of a and b (apart), through a buffer of fixed
// size that the compiler keeps in vector registers.
template <int N>
void swap_bytes(u8* a, u8* b) noexcept
{
    u8 t[N];
    std::memcpy(t, a, N);
    std::memcpy(a, b, N);
    std::memcpy(b, t, N);
}

}  // namespace

// Heap arrays change hands; inline digits are exchanged in place, so each
// pointer is re-aimed at its own object's inline array.
// Only the inline blocks in use move: the first 64 bytes, or all 128 when
// an inline width above 64 is involved (the bytes a value's constructor and
// copy fill).
void BigInt::swap(BigInt& other) noexcept
{
    if (this == &other) return;
    u8* const mine = digits == local ? nullptr : digits;
    u8* const theirs = other.digits == other.local ? nullptr : other.digits;
    const bool wide = (!mine && nbytes > kInlineBlock) || (!theirs && other.nbytes > kInlineBlock);
    if (wide)
        swap_bytes<kInlineBytes>(local, other.local);
    else
        swap_bytes<kInlineBlock>(local, other.local);
    std::swap(nbytes, other.nbytes);
    digits = theirs ? theirs : local;
    other.digits = mine ? mine : other.local;
}

BigInt& BigInt::operator+=(const BigInt& b) { return *this = *this + b; }
BigInt& BigInt::operator-=(const BigInt& b) { return *this = *this - b; }
BigInt& BigInt::operator*=(const BigInt& b) { return *this = *this * b; }
BigInt& BigInt::operator/=(const BigInt& b) { return *this = *this / b; }
BigInt& BigInt::operator%=(const BigInt& b) { return *this = *this % b; }
BigInt& BigInt::operator+=(int v) { return *this = *this + v; }
BigInt& BigInt::operator-=(int v) { return *this = *this - v; }
BigInt& BigInt::operator*=(int v) { return *this = *this * v; }
BigInt& BigInt::operator/=(int v) { return *this = *this / v; }
BigInt& BigInt::operator%=(int v) { return *this = *this % v; }
BigInt& BigInt::operator<<=(int s) { return *this = *this << s; }
BigInt& BigInt::operator>>=(int s) { return *this = *this >> s; }

// ---- Conversions to built-in types ---------------------------------------------------

BigInt::operator long long() const
{
    // The value fits 8 bytes when every digit above them, and the sign bit of
    // digit 7, repeat the sign.
    const View v = view(*this);
    bool fits = ((v[7] & 0x80) != 0) == is_neg(*this);
    for (int i = 8; i < nbytes && fits; ++i) fits = digits[i] == v.fill;
    if (!fits)
        throw std::overflow_error("BigInt: value is beyond the range of long long");
    u64 bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | v[i];
    return static_cast<long long>(bits);  // two's complement
}

// The top 64 bits of the magnitude, the bits below them folded into a sticky
// bit, then rounded once.
BigInt::operator double() const
{
    const Limbs m = magnitude(*this);
    const int L = static_cast<int>(m.size());
    if (L == 0) return 0.0;
    const long bits = 32L * (L - 1) + std::bit_width(m[L - 1]);
    const long s = std::max(0L, bits - 64);
    const int q = static_cast<int>(s / 32), r = static_cast<int>(s % 32);
    auto limb = [&](int i) { return i < L ? u64{m[i]} : u64{0}; };
    u64 v = (limb(q) | (limb(q + 1) << 32)) >> r;
    if (r) v |= limb(q + 2) << (64 - r);
    bool sticky = (m[q] & ((u32{1} << r) - 1)) != 0;
    for (int i = 0; i < q && !sticky; ++i) sticky = m[i] != 0;
    const double d = nearest_double(v | (sticky ? 1 : 0), s);
    if (std::isinf(d)) throw std::overflow_error("BigInt: value is beyond the range of double");
    return is_neg(*this) ? -d : d;
}

// ---- Sign, text and hash -------------------------------------------------------------

BigInt operator-(const BigInt& a) { return 0 - a; }
BigInt operator+(const BigInt& a) { return a; }
BigInt abs(const BigInt& a) { return is_neg(a) ? 0 - a : a; }

std::string to_string(const BigInt& a)
{
    const std::string sign = is_neg(a) ? "-" : "";
    return sign + magnitude_decimal(magnitude(a));
}

// FNV-1a over the digits of the shortest width that holds the value: a top
// digit that only repeats the sign of the one below it is left out.
std::size_t std::hash<BigInt>::operator()(const BigInt& a) const noexcept
{
    const u8* p = dg(a);
    const u8 fill = fill_of(a);
    int n = a.GetSize();
    while (n > 1 && p[n - 1] == fill && ((p[n - 2] ^ fill) & 0x80) == 0) --n;
    u64 h = 14695981039346656037ull;
    for (int i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}
