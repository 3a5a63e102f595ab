// Int.h: fixed-width two's-complement integers.
//
// Contents                                                 implemented in
//   Representation, semantics, Limits, BIGINT_MAX_WIDTH    here
//   class BigInt: construction (int, every other integer   Int.cpp (from a
//     type, double, text, BigFP), copy and move,           BigFP: FP.cpp)
//     assignment, swap, compound assignment, conversions
//     to long long and double, accessors, Dump
//   Fixed widths: BigInt16, BigInt32                       here
//   Width changes: DoubleSize, HalfSize, intExtract        Int.cpp
//   Shifts: >> <<                                          Int.cpp
//   Arithmetic: + - * / %, unary - +, abs, div_help        Int.cpp
//   Comparison: == != < > <= >=                            Int.cpp
//   Power: pow                                             Int.cpp
//   Decimal text: << >>, to_string                         Int.cpp
//   swap, std::hash, std::numeric_limits of the fixed      here, Int.cpp
//     widths
// Int.cpp sizes each result and calls the limb kernels of detail/Limbs.h.
//
// A BigInt of width n holds n base-256 digits, least significant first:
//
//     value = sum(digits[i] * 256^i, i = 0 .. n-1), read as a two's-complement
//             number of 8n bits; bit 7 of digits[n-1] is the sign.
//
// A value of width n lies in -2^(8n-1) .. 2^(8n-1)-1. The width is fixed when
// the value is made (n >= 4) and never changes; assignment keeps the target's
// width. Arithmetic is modular: every result is exact modulo 256^w of its
// width w, and nothing reports a lost carry. Mul and Add give the same digits
// whether the values are read as signed or not.
//
// Semantics, row by row (na, nb: widths of the left and right operands):
//
//   operation            result width        rule
//   a + b, a - b         na                  exact modulo 256^na
//   a * b                floor((na+nb)/2)    exact signed product modulo 256^w
//   a / b                na                  truncated toward zero; MIN / -1 = MIN
//   a % b                na                  a - b*(a/b), sign of the dividend
//   x / 0, x % 0         -                   std::domain_error for x != 0; 0/0 = 0, 0%0 = 0
//   comparisons          int 1 / 0           true signed values
//   int v with a BigInt  the BigInt's width  v sign-extended to that width
//   -a, abs(a)           na                  0 - a modulo 256^na: MIN is its own negation
//   a op= b              na                  a = a op b
//   BigInt(n, v)         n                   v of any integer type, modulo 256^n
//   BigInt(n, x)         n                   BigFP x truncated toward zero; beyond the
//                                            width std::overflow_error
//   long long(a)         -                   exact; beyond its range std::overflow_error
//   double(a)            -                   nearest, ties to even; beyond the largest
//                                            double std::overflow_error
//   a >> s, a << s       na                  arithmetic shift; s < 0 shifts the other way;
//                                            |s| >= 8na gives 0 (or -1 for a >> s, a < 0)
//   pow(a, e)            na                  a^e modulo 256^na; e < 0: trunc(1/a^|e|);
//                                            pow(0, e < 0) throws std::domain_error
//   text                 the given width     [+-]?[0-9]+, value modulo 256^n;
//                                            anything else throws std::invalid_argument
//
// Operands of different widths are read by their true signed value
// (sign-extended, never past their digits).
//
// Storage: the digits are kept as 64-bit limbs whose bytes are the digits
// (ceil(n / 8) limbs; the bytes above digit n-1 repeat the sign). Widths up
// to 128 bytes live inside the object (the mantissas of BigFP widths up to 68
// and their double-width products among them); wider values own a heap array, which a move hands over (leaving a zero of width 4
// behind). Values never share storage. The only exception other than those
// listed above is std::bad_alloc, which leaves every operand unchanged.
//
// Limits. Every result is exact modulo 256^w; nothing else is lost (double(a)
// rounds once, to nearest). Widths run from 4 bytes (8 for HalfSize) to
// BIGINT_MAX_WIDTH, and DoubleSize needs twice the width within it
// (std::length_error).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <type_traits>

class BigFP;

namespace bigfp::detail {
// floor(p * log10(2)), exact for |p| < 2^32: from log10(2) * 2^64 rounded
// down (0x4D104D427DE7FBCC) the product falls short by less than 2^-31, and
// no such p * log10(2) lies that close above an integer (the closest, at
// p = 1578339557, lies 5.1e-10 above). For the digit counts and decimal
// exponents of numeric_limits and of the decimal output.
constexpr long long floor_log10_pow2(long long p)
{
    constexpr unsigned long long c = 0x4D104D427DE7FBCCull;
    const unsigned long long a = static_cast<unsigned long long>(p < 0 ? -p : p);
    const unsigned long long t = a * (c >> 32) + ((a * (c & 0xFFFFFFFFull)) >> 32);
    const long long f = static_cast<long long>(t >> 32);  // floor(|p| * log10(2))
    return p < 0 ? -f - 1 : f;  // p * log10(2) is no integer for p != 0
}
}  // namespace bigfp::detail

// The widest BigInt, in bytes (64 MiB): every bit count 8n, limb index and
// loop bound of the operations, and their working widths, fit an int below it.
inline constexpr int BIGINT_MAX_WIDTH = 1 << 26;

class BigInt {
public:
    // ---- Construction -----------------------------------------------------
    // v sign-extended to n digits. Every constructor given a width throws
    // std::invalid_argument for n < 4 and std::length_error for
    // n > BIGINT_MAX_WIDTH.
    BigInt(int n, int v);
    // The integer part of d (truncated toward zero), modulo 256^n in two's
    // complement. Throws std::domain_error for NaN and infinities.
    BigInt(int n, double d);
    // Decimal text: an optional '+' or '-' and one or more digits, the value
    // kept modulo 256^n. Throws std::invalid_argument (quoting the text)
    // for anything else, a null pointer included.
    BigInt(int n, const char* text);
    // A copy of src, with src's width.
    BigInt(const BigInt& src);
    ~BigInt();

    // v of any other integer type (bool and the character types included,
    // read as the numbers they hold), sign- or zero-extended to n digits, so
    // exact whenever it fits n bytes and modulo 256^n otherwise.
    template <std::integral T>
        requires(!std::same_as<T, int>)
    BigInt(int n, T v) : BigInt(n, Bits64{static_cast<std::uint64_t>(v), negative(v)})
    {
    }
    // The integer part of the BigFP x, truncated toward zero, at width n.
    // Throws std::overflow_error when it lies outside -2^(8n-1) .. 2^(8n-1)-1.
    BigInt(int n, const BigFP& x);
    // src's value and width. Widths up to 128 bytes are copied; a wider src
    // hands over its heap array and is left a zero of width 4.
    BigInt(BigInt&& src) noexcept;

    // Assignment keeps the target's width: a wider source contributes its low
    // digits (its value modulo 256^n), a narrower one is sign-extended. Each
    // returns the target.
    BigInt& operator=(const BigInt& src);
    BigInt& operator=(int v);
    // As the copy assignment; when the widths are equal the digits are
    // exchanged with src instead of copied.
    BigInt& operator=(BigInt&& src) noexcept;
    // Exchanges the two values with their widths; nothing is copied beyond
    // the inline digits, nothing is allocated.
    void swap(BigInt& other) noexcept;

    // ---- Compound assignment --------------------------------------------------
    // x op= y is x = x op y: the same result, kept at x's width.
    BigInt& operator+=(const BigInt& b);
    BigInt& operator-=(const BigInt& b);
    BigInt& operator*=(const BigInt& b);
    BigInt& operator/=(const BigInt& b);
    BigInt& operator%=(const BigInt& b);
    BigInt& operator+=(int v);
    BigInt& operator-=(int v);
    BigInt& operator*=(int v);
    BigInt& operator/=(int v);
    BigInt& operator%=(int v);
    BigInt& operator<<=(int s);
    BigInt& operator>>=(int s);

    // ---- Conversions to built-in types ----------------------------------------
    // The value; throws std::overflow_error outside -2^63 .. 2^63-1.
    explicit operator long long() const;
    // The nearest double, ties to even (any rounding mode); throws
    // std::overflow_error when that is beyond the largest finite double.
    explicit operator double() const;

    // ---- Accessors --------------------------------------------------------
    int GetSize() const { return nbytes; }
    // The top digit; its bit 7 is the sign.
    std::uint8_t HighByte() const { return bytes()[nbytes - 1]; }
    // The top four digits as one word, most significant first. For a normal
    // floating-point mantissa these are its leading 32 bits.
    std::uint32_t HighLong() const
    {
        const std::uint8_t* d = bytes() + nbytes - 4;
        return (std::uint32_t{d[3]} << 24) | (std::uint32_t{d[2]} << 16) | (std::uint32_t{d[1]} << 8) |
               std::uint32_t{d[0]};
    }
    // Digit i (0 = least significant). Throws std::out_of_range outside 0 .. n-1.
    std::uint8_t GetDigit(int i) const;
    // Leading zero bits of a non-negative value: 8n for zero, 8n - bitlength
    // otherwise, so exactly 1 when the top two bits are 01. 0 for a negative value.
    int LeadingEqualBits() const;
    // Raw digit listing, most significant first, as one line: "4: 0 0 1 2".
    void Dump(std::ostream& os) const;

private:
    // The digits are held as 64-bit limbs, least significant first: limb i
    // holds digits 8i .. 8i+7, so on a little-endian machine the digit string
    // is the limbs' own bytes. A width n takes L = ceil(n / 8) limbs, and the
    // bytes of the top limb above digit n-1 repeat the sign: the L limbs read
    // as a two's-complement number of 64L bits are the value. Up to
    // kInlineLimbs limbs live inside the object, set and copied in blocks of
    // kInlineBlock limbs (see the inline constructors below).
    static constexpr int kInlineLimbs = 16;
    static constexpr int kInlineBlock = 8;
    static constexpr int kInlineBytes = 8 * kInlineLimbs;
    static constexpr int limb_count(int n) { return (n + 7) / 8; }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(limbs); }
    // A new heap array for a width n above kInlineBytes: a copy of src's
    // limbs, or (src null) every byte set to fill (Int.cpp, out of line so
    // that the inline constructors stay small).
    static std::uint64_t* heap_limbs(int n, const std::uint64_t* src, int fill);

    // The low 64 bits of a value, extended above them with ones when negative.
    struct Bits64 {
        std::uint64_t bits;
        bool negative;
    };
    BigInt(int n, Bits64 v);
    // A zero of width n <= 8 kInlineBlock, n not checked: the first block cleared.
    struct InlineZero {};
    BigInt(int n, InlineZero) noexcept : nbytes(n), limbs(local) { std::memset(local, 0, 8 * kInlineBlock); }
    template <std::integral T>
    static constexpr bool negative(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return v < 0;
        else
            return false;
    }

    std::int32_t nbytes;
    std::uint64_t* limbs;
    std::uint64_t local[kInlineLimbs];

    friend struct BigIntRep;
};

// ---- Construction, copy and destruction, inline -----------------------------
// They run on every temporary, so the common case stays in the caller: a
// width of at most kInlineBytes keeps its limbs in the object. The
// constructors fill the buffer's first block whole (8 limbs; all 16 above
// 64 digits): the limbs and the unused ones above them. A copy copies as
// many. Both are constant-size moves that need no call.
namespace bigfp::detail {
// Throws std::invalid_argument for n < 4, std::length_error above
// BIGINT_MAX_WIDTH, naming `what` (Int.cpp).
[[noreturn]] void refuse_int_width(int n, const char* what);
}  // namespace bigfp::detail

inline BigInt::BigInt(int n, int v) : nbytes(n), limbs(local)
{
    if (n < 4 || n > BIGINT_MAX_WIDTH) bigfp::detail::refuse_int_width(n, "BigInt");
    const int fill = v < 0 ? 0xFF : 0x00;
    if (n > kInlineBytes) {
        limbs = heap_limbs(n, nullptr, fill);
    } else if (n > 8 * kInlineBlock) {
        std::memset(local, fill, sizeof local);
    } else {
        std::memset(local, fill, 8 * kInlineBlock);
    }
    // v sign-extended to 64 bits: from n >= 4 digits up, every bit above
    // bit 31 repeats the sign, padding bytes of a width below 8 included.
    limbs[0] = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

inline BigInt::BigInt(const BigInt& src) : nbytes(src.nbytes), limbs(local)
{
    if (nbytes > kInlineBytes) {
        limbs = heap_limbs(nbytes, src.limbs, 0);
    } else if (nbytes > 8 * kInlineBlock) {
        std::memcpy(local, src.local, sizeof local);
    } else {
        std::memcpy(local, src.local, 8 * kInlineBlock);
    }
}

inline BigInt::~BigInt()
{
    if (limbs != local) delete[] limbs;
}

// ---- Fixed widths ----------------------------------------------------------
// BigInt16 and BigInt32 are BigInt values whose width is fixed at 16 and 32
// bytes; they add no fields, and every BigInt operation applies to them. They
// are made like built-in integers: zero by default, implicitly from any
// integer type, from a double (truncated, as BigInt(n, d)) and from a BigInt
// of any width (as assignment converts it), so results of arithmetic
// initialise and return them; explicitly from text and from a BigFP.
// Assignment keeps the width. swap takes two values of the same fixed type
// only, so that neither can take another width.
template <class Derived, int W>
class FixedWidthInt : public BigInt {
public:
    FixedWidthInt() : BigInt(W, 0) {}
    template <std::integral T>
    FixedWidthInt(T v) : BigInt(W, v)
    {
    }
    FixedWidthInt(double d) : BigInt(W, d) {}
    explicit FixedWidthInt(const char* text) : BigInt(W, text) {}
    FixedWidthInt(const BigInt& src) : BigInt(W, 0) { BigInt::operator=(src); }
    explicit FixedWidthInt(const BigFP& x) : BigInt(W, x) {}

    Derived& operator=(const BigInt& src)
    {
        BigInt::operator=(src);
        return static_cast<Derived&>(*this);
    }
    Derived& operator=(int v)
    {
        BigInt::operator=(v);
        return static_cast<Derived&>(*this);
    }

    friend void swap(Derived& a, Derived& b) noexcept { a.swap(b); }
    friend void swap(Derived&, BigInt&) = delete;
    friend void swap(BigInt&, Derived&) = delete;
};

class BigInt16 : public FixedWidthInt<BigInt16, 16> {
public:
    using FixedWidthInt::FixedWidthInt;
    using FixedWidthInt::operator=;
};

class BigInt32 : public FixedWidthInt<BigInt32, 32> {
public:
    using FixedWidthInt::FixedWidthInt;
    using FixedWidthInt::operator=;
};

// ---- Width changes ---------------------------------------------------------
// a's value at width 2n. Throws std::length_error when 2n > BIGINT_MAX_WIDTH.
BigInt DoubleSize(const BigInt& a);
// a's low floor(n/2) digits, read as two's complement at the new width (the
// upper half, sign included, is dropped). Throws std::invalid_argument for n < 8.
BigInt HalfSize(const BigInt& a);
// a modulo 2^32 as a signed 32-bit value.
int intExtract(const BigInt& a);

// ---- Shifts ----------------------------------------------------------------
// floor(a / 2^s), filling with the sign; s < 0 shifts left by -s.
BigInt operator>>(const BigInt& a, int s);
// a * 2^s modulo 256^n; s < 0 shifts right by -s.
BigInt operator<<(const BigInt& a, int s);

// ---- Arithmetic ------------------------------------------------------------
// Each returns a new value, exact modulo 256^w of its width w (see the table
// above; nothing reports a lost carry):
//   a + b, a - b  width of a.
//   a * b         width floor((na + nb) / 2): for two n-byte operands the
//                 product modulo 256^n; widen the operands with DoubleSize
//                 first to keep all of it.
//   a / b         width of a, truncated toward zero; MIN / -1 is MIN.
//   a % b         width of a, a - b * (a / b): the sign of the dividend.
// x / 0 and x % 0 throw std::domain_error for x != 0; 0 / 0 and 0 % 0 are 0.
// Operands of different widths are read by their signed values. An int v
// is first sign-extended to the width of the BigInt operand.
BigInt operator+(const BigInt& a, const BigInt& b);
BigInt operator-(const BigInt& a, const BigInt& b);
BigInt operator*(const BigInt& a, const BigInt& b);
BigInt operator/(const BigInt& a, const BigInt& b);
BigInt operator%(const BigInt& a, const BigInt& b);
// Quotient of a >= 0 by b > 0, at a's width. Throws std::domain_error when
// b is zero and std::invalid_argument when an operand is negative.
BigInt div_help(const BigInt& a, const BigInt& b);

BigInt operator+(int v, const BigInt& b);
BigInt operator-(int v, const BigInt& b);
BigInt operator*(int v, const BigInt& b);
BigInt operator/(int v, const BigInt& b);
BigInt operator%(int v, const BigInt& b);

BigInt operator+(const BigInt& a, int v);
BigInt operator-(const BigInt& a, int v);
BigInt operator*(const BigInt& a, int v);
BigInt operator/(const BigInt& a, int v);
BigInt operator%(const BigInt& a, int v);

// -a is 0 - a and +a a copy, at a's width; abs(a) is a for a >= 0, else -a.
// Modulo 256^n, like all arithmetic: the most negative value is its own
// negation and absolute value.
BigInt operator-(const BigInt& a);
BigInt operator+(const BigInt& a);
BigInt abs(const BigInt& a);

// ---- Comparison (1 for true, 0 for false) ------------------------------------
// The true signed values are compared, whatever the widths; an int is
// sign-extended first. Throws nothing.
int operator==(const BigInt& a, const BigInt& b);
int operator!=(const BigInt& a, const BigInt& b);
int operator<(const BigInt& a, const BigInt& b);
int operator>(const BigInt& a, const BigInt& b);
int operator<=(const BigInt& a, const BigInt& b);
int operator>=(const BigInt& a, const BigInt& b);

int operator==(int v, const BigInt& b);
int operator!=(int v, const BigInt& b);
int operator<(int v, const BigInt& b);
int operator>(int v, const BigInt& b);
int operator<=(int v, const BigInt& b);
int operator>=(int v, const BigInt& b);

int operator==(const BigInt& a, int v);
int operator!=(const BigInt& a, int v);
int operator<(const BigInt& a, int v);
int operator>(const BigInt& a, int v);
int operator<=(const BigInt& a, int v);
int operator>=(const BigInt& a, int v);

// ---- Power -------------------------------------------------------------------
// a^e modulo 256^n by squaring. For e < 0 the truncated value of 1/a^|e|:
// 1 for a = 1, (-1)^e for a = -1, 0 for |a| > 1; throws std::domain_error for a = 0.
BigInt pow(const BigInt& a, int e);

// ---- Decimal text --------------------------------------------------------------
// An optional '-' and the digits of the magnitude, no leading zeros; written as
// one insertion, so a field width applies to the whole number. Text both ways
// costs some d^1.5 for d digits (divide and conquer above about 770 digits):
// within 2.5x of GMP's mpz_get_str and 3x of mpz_set_str to 10^5 digits and
// 3.7x at 10^6 on the development machine; reading looks at no more than the
// last 64 ceil(n / 8) digits, the only ones that bear on the value modulo 256^n.
std::ostream& operator<<(std::ostream& os, const BigInt& a);
// Reads one whitespace-delimited word of any length. Text that is not an
// integer (see the text constructor) sets failbit and leaves x unchanged;
// x keeps its width.
std::istream& operator>>(std::istream& is, BigInt& x);
// The text that << writes, as a string.
std::string to_string(const BigInt& a);

// ---- swap, hash and limits ---------------------------------------------------
// Exchanges values and widths (see BigInt::swap).
inline void swap(BigInt& a, BigInt& b) noexcept { a.swap(b); }

// Equal values hash equally whatever their widths (as == compares them).
template <>
struct std::hash<BigInt> {
    std::size_t operator()(const BigInt& a) const noexcept;
};
template <>
struct std::hash<BigInt16> : std::hash<BigInt> {};
template <>
struct std::hash<BigInt32> : std::hash<BigInt> {};

namespace bigfp::detail {
// The limits of a fixed-width integer: two's complement, 8W - 1 value bits,
// arithmetic modulo 256^W, quotients truncated toward zero.
template <class T, int W>
struct FixedWidthIntLimits {
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = true;
    static constexpr bool is_exact = true;
    static constexpr bool has_infinity = false;
    static constexpr bool has_quiet_NaN = false;
    static constexpr bool has_signaling_NaN = false;
    static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
    static constexpr bool has_denorm_loss = false;
    static constexpr std::float_round_style round_style = std::round_toward_zero;
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = true;
    static constexpr int digits = 8 * W - 1;
    static constexpr int digits10 = static_cast<int>(floor_log10_pow2(digits));
    static constexpr int max_digits10 = 0;
    static constexpr int radix = 2;
    static constexpr int min_exponent = 0;
    static constexpr int min_exponent10 = 0;
    static constexpr int max_exponent = 0;
    static constexpr int max_exponent10 = 0;
    // x / 0 throws std::domain_error.
    static constexpr bool traps = true;
    static constexpr bool tinyness_before = false;

    // -2^(8W-1) and 2^(8W-1) - 1.
    static T min() { return T(1) << (8 * W - 1); }
    static T max() { return (T(1) << (8 * W - 1)) - 1; }
    static T lowest() { return min(); }
    static T epsilon() { return T(0); }
    static T round_error() { return T(0); }
    static T infinity() { return T(0); }
    static T quiet_NaN() { return T(0); }
    static T signaling_NaN() { return T(0); }
    static T denorm_min() { return T(0); }
};
}  // namespace bigfp::detail

template <>
struct std::numeric_limits<BigInt16> : bigfp::detail::FixedWidthIntLimits<BigInt16, 16> {};
template <>
struct std::numeric_limits<BigInt32> : bigfp::detail::FixedWidthIntLimits<BigInt32, 32> {};
