// Int.h: fixed-width two's-complement integers.
//
// Contents                                                 implemented in
//   Representation, semantics, Limits, BIGINT_MAX_WIDTH    here
//   class BigInt: construction (int, every other integer   Int.cpp (from a
//     type, double, text, BigFP), copy and move,           BigFP: FP.cpp)
//     assignment, swap, compound assignment, ++ --,
//     conversions to every arithmetic type and bool,
//     accessors, Dump
//   Integer types (the 128-bit ones in both modes)         here
//   Fixed widths: BigInt16, BigInt32                       here
//   The fixed widths closed under the operations, and      here
//     BIGFP_FIXED_WIDTH, the one line that gives a
//     function its fixed-width form
//   Width changes: DoubleSize, HalfSize, intExtract        Int.cpp
//   Shifts: >> <<                                          Int.cpp
//   Arithmetic: + - * / %, unary - +, abs, div_help        Int.cpp
//   Comparison: == != < > <= >=                            Int.cpp
//   Power: pow                                             Int.cpp
//   Decimal text: << >>, to_string                         Int.cpp
//   swap, std::hash, std::numeric_limits of the fixed      here, Int.cpp
//     widths
// Int.cpp sizes each result and calls the limb kernels of detail/limbs/Limbs.h.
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
//   v of another integer the BigInt's width  exact: + - * modulo 256^w, / % the exact
//     type with a BigInt                     quotient and remainder, comparisons true
//   ++a, a++             na                  a + 1 modulo 256^na (--a: a - 1)
//   -a, abs(a)           na                  0 - a modulo 256^na: MIN is its own negation
//   a op= b              na                  a = a op b
//   BigInt(n, v)         n                   v of any integer type, modulo 256^n
//   BigInt(n, x)         n                   BigFP x truncated toward zero; beyond the
//                                            width std::overflow_error
//   long long(a)         -                   exact; beyond its range std::overflow_error
//   T(a), explicit       -                   any other integer type T likewise; float,
//                                            long double nearest; bool a != 0
//   fixed widths         BigInt16 / BigInt32 a result of the fixed width has the fixed type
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
// Limits. Every result is exact modulo 256^w; nothing else is lost (double(a),
// float(a) and long double(a) round once, to nearest). Widths run from 4 bytes (8 for HalfSize) to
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
#include <string_view>
#include <type_traits>
#include <utility>

class BigFP;
class BigInt;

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

// ---- Integer types ---------------------------------------------------------
// Every integer type the constructors, conversions and mixed operators take:
// the standard ones (bool and the character types included) and, where the
// compiler has them, the 128-bit ones. std::integral holds for those only
// with the GNU extensions (-std=gnu++20), so they are named here as well and
// taken in both modes; __extension__ keeps -Wpedantic quiet about them.
namespace bigfp::detail {
#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;
template <class T>
concept integer_type = std::integral<T> || std::same_as<std::remove_cv_t<T>, int128> ||
                       std::same_as<std::remove_cv_t<T>, uint128>;
#else
template <class T>
concept integer_type = std::integral<T>;
#endif
// Signed as the value it holds (std::is_signed is false for int128 in
// -std=c++20).
template <integer_type T>
inline constexpr bool signed_integer = T(-1) < T(0);
// An integer of up to 128 bits: its two 64-bit halves, two's complement,
// and whether it is negative (the bits above them all ones, else zeros).
struct Bits128 {
    std::uint64_t low;
    std::uint64_t high;
    bool negative;
};
// v's halves; a value of 64 bits or fewer is extended by its sign.
template <integer_type T>
constexpr Bits128 split_bits(T v)
{
    const std::uint64_t low = static_cast<std::uint64_t>(v);
    bool negative = false;
    if constexpr (signed_integer<T>) negative = v < T(0);
    if constexpr (sizeof(T) > 8)
        return {low, static_cast<std::uint64_t>(v >> 64), negative};
    else
        return {low, negative ? ~std::uint64_t{0} : 0, negative};
}
// The integer of type T with the halves b, modulo 2^(8 sizeof(T)).
template <integer_type T>
constexpr T join_bits(Bits128 b)
{
    if constexpr (sizeof(T) > 8) {
#ifdef __SIZEOF_INT128__
        return static_cast<T>((static_cast<uint128>(b.high) << 64) | b.low);
#endif
    } else {
        return static_cast<T>(b.low);
    }
}
// The low 128 bits of a, once a is known to fit `bits` bits (signed:
// -2^(bits-1) .. 2^(bits-1)-1, else 0 .. 2^bits-1), 8 <= bits <= 128;
// otherwise std::overflow_error, its text starting with `who` (Int.cpp).
Bits128 checked_bits(const BigInt& a, int bits, bool is_signed, const char* who);
// The tag of the fixed widths' constructor from a function that makes
// their value (see FixedWidthInt, FixedWidthFP).
struct made_by {};
// The integer and floating-point types, the 128-bit ones included.
template <class T>
concept arithmetic_type = integer_type<T> || std::floating_point<T>;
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
    // read as the numbers they hold; the 128-bit types in both -std=c++20 and
    // -std=gnu++20), sign- or zero-extended to n digits, so exact whenever it
    // fits n bytes and modulo 256^n otherwise.
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt(int n, T v) : BigInt(n, bigfp::detail::split_bits(v))
    {
    }
    // Decimal text as above, of any length; a view that holds a '\0' throws
    // std::invalid_argument (the text would end there).
    BigInt(int n, std::string_view text);
    // The integer part of the BigFP x, truncated toward zero, at width n.
    // Throws std::overflow_error when it lies outside -2^(8n-1) .. 2^(8n-1)-1.
    BigInt(int n, const BigFP& x);
    // src's value and width. Widths up to 128 bytes are copied; a wider src
    // hands over its heap array and is left a zero of width 4 that takes the
    // width of the next BigInt of another width assigned to it (so that
    // std::swap, std::sort and the containers, which assign to the values
    // they moved from, keep every value and width).
    BigInt(BigInt&& src) noexcept;

    // Assignment keeps the target's width: a wider source contributes its low
    // digits (its value modulo 256^n), a narrower one is sign-extended. Each
    // returns the target. A value moved from (above) takes the source's width
    // instead.
    BigInt& operator=(const BigInt& src);
    BigInt& operator=(int v);
    // v of any other integer type, as BigInt(n, v) at the target's width n.
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator=(T v)
    {
        return *this = BigInt(nbytes, v);
    }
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
    // With any other integer type v: x = x op v, exact as below.
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator+=(T v)
    {
        return *this = *this + v;
    }
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator-=(T v)
    {
        return *this = *this - v;
    }
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator*=(T v)
    {
        return *this = *this * v;
    }
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator/=(T v)
    {
        return *this = *this / v;
    }
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigInt& operator%=(T v)
    {
        return *this = *this % v;
    }

    // ---- Conversions to built-in types ----------------------------------------
    // The value; throws std::overflow_error outside -2^63 .. 2^63-1.
    explicit operator long long() const;
    // The nearest double, ties to even (any rounding mode); throws
    // std::overflow_error when that is beyond the largest finite double.
    explicit operator double() const;
    // The value as any other integer type T (the 128-bit ones included);
    // throws std::overflow_error when it lies outside T's range (so a
    // negative value for an unsigned T).
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, long long> && !std::same_as<T, bool>)
    explicit operator T() const
    {
        return bigfp::detail::join_bits<T>(
            bigfp::detail::checked_bits(*this, 8 * sizeof(T), bigfp::detail::signed_integer<T>, "BigInt"));
    }
    // The nearest float and long double, ties to even, as double(a); beyond
    // the type's largest finite value std::overflow_error.
    explicit operator float() const;
    explicit operator long double() const;
    // Whether the value is non-zero (so `if (a)` reads as for an int).
    explicit operator bool() const;

    // ---- Increment and decrement ------------------------------------------------
    // ++a is a += 1, --a is a -= 1 (modulo 256^n); the postfix forms return
    // the value before.
    BigInt& operator++() { return *this += 1; }
    BigInt& operator--() { return *this -= 1; }
    BigInt operator++(int)
    {
        BigInt old(*this);
        *this += 1;
        return old;
    }
    BigInt operator--(int)
    {
        BigInt old(*this);
        *this -= 1;
        return old;
    }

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

    // The 128-bit two's-complement value v, sign-extended to n digits or
    // kept modulo 256^n.
    BigInt(int n, bigfp::detail::Bits128 v);
    // A zero of width n <= 8 kInlineBlock, n not checked: the first block cleared.
    struct InlineZero {};
    BigInt(int n, InlineZero) noexcept : nbytes(n), limbs(local) { std::memset(local, 0, 8 * kInlineBlock); }
    std::int32_t nbytes;
    // 1 in a value whose heap array a move took (a zero of width 4), until a
    // BigInt of another width is assigned to it; fills what was padding.
    std::int32_t moved_ = 0;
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
//
// Closed under the operations: an operation whose BigInt result has the
// fixed width returns the fixed type (the same digits, the same exceptions):
//   a + b, a - b, a / b, a % b, a << s, a >> s   the type of a when a is
//        a fixed width (b a BigInt of any width, a fixed width or a number),
//        and the type of b when a is a number
//   a * b      a fixed width F when both are F, or one is F and the other a
//              number (F16 * F32 has width 24 and stays a BigInt)
//   -a, +a, abs(a), pow(a, e), div_help(a, b), ++a, a++, a op= b
// Each fixed type names itself, its base and its width (fixed_type,
// base_type, fixed_width), which the mechanism below reads.
template <class Derived, int W>
class FixedWidthInt : public BigInt {
public:
    using fixed_type = Derived;
    using base_type = BigInt;
    static constexpr int fixed_width = W;

    FixedWidthInt() : BigInt(W, 0) {}
    template <bigfp::detail::integer_type T>
    FixedWidthInt(T v) : BigInt(W, v)
    {
    }
    FixedWidthInt(double d) : BigInt(W, d) {}
    explicit FixedWidthInt(const char* text) : BigInt(W, text) {}
    explicit FixedWidthInt(std::string_view text) : BigInt(W, text) {}
    FixedWidthInt(const BigInt& src) : BigInt(W, 0) { BigInt::operator=(src); }
    // As the copy, but src is moved (then converted if its width is not W).
    FixedWidthInt(BigInt&& src) : BigInt(std::move(src)) { to_width(); }
    // The BigInt that make() returns, made in place: the fixed-width forms
    // build their results so, with no copy (a result of another width would
    // be converted as assignment converts it).
    template <class Make>
    FixedWidthInt(bigfp::detail::made_by, Make&& make) : BigInt(make())
    {
        to_width();
    }
    explicit FixedWidthInt(const BigFP& x) : BigInt(W, x) {}

    Derived& operator=(const BigInt& src)
    {
        BigInt::operator=(src);
        return self();
    }
    template <bigfp::detail::integer_type T>
    Derived& operator=(T v)
    {
        BigInt::operator=(v);
        return self();
    }

    // BigInt's compound assignments, returning the fixed type.
    template <class T>
    Derived& operator+=(const T& v)
    {
        BigInt::operator+=(v);
        return self();
    }
    template <class T>
    Derived& operator-=(const T& v)
    {
        BigInt::operator-=(v);
        return self();
    }
    template <class T>
    Derived& operator*=(const T& v)
    {
        BigInt::operator*=(v);
        return self();
    }
    template <class T>
    Derived& operator/=(const T& v)
    {
        BigInt::operator/=(v);
        return self();
    }
    template <class T>
    Derived& operator%=(const T& v)
    {
        BigInt::operator%=(v);
        return self();
    }
    Derived& operator<<=(int s)
    {
        BigInt::operator<<=(s);
        return self();
    }
    Derived& operator>>=(int s)
    {
        BigInt::operator>>=(s);
        return self();
    }
    Derived& operator++() { return *this += 1; }
    Derived& operator--() { return *this -= 1; }
    Derived operator++(int)
    {
        Derived old(self());
        *this += 1;
        return old;
    }
    Derived operator--(int)
    {
        Derived old(self());
        *this -= 1;
        return old;
    }

    friend void swap(Derived& a, Derived& b) noexcept { a.swap(b); }
    friend void swap(Derived&, BigInt&) = delete;
    friend void swap(BigInt&, Derived&) = delete;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    void to_width()
    {
        if (GetSize() == W) return;
        BigInt r(W, 0);
        r = static_cast<const BigInt&>(*this);
        BigInt::swap(r);
    }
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

// Every other integer type (the 128-bit ones included) is taken exactly:
//   a + v, a - v, a * v, v + b, v - b, v * b   v converted at the BigInt's
//                width first, as BigInt(n, v): the same digits modulo 256^n
//                as with v's whole value
//   a / v, a % v    the exact quotient and remainder, at a's width
//   v / b, v % b    the exact quotient and remainder modulo 256^nb
// (x / 0 as above). An int is sign-extended as before.
namespace bigfp::detail {
template <class T>
concept other_integer = integer_type<T> && !std::same_as<T, int>;
// A width that holds every value of T exactly.
template <integer_type T>
inline constexpr int exact_width = sizeof(T) > 8 ? 17 : 9;
// v's value at a width that holds it and n digits.
template <integer_type T>
BigInt exact_int(int n, T v)
{
    return BigInt(n > exact_width<T> ? n : exact_width<T>, v);
}
}  // namespace bigfp::detail

template <bigfp::detail::other_integer T>
BigInt operator+(const BigInt& a, T v)
{
    return a + BigInt(a.GetSize(), v);
}
template <bigfp::detail::other_integer T>
BigInt operator-(const BigInt& a, T v)
{
    return a - BigInt(a.GetSize(), v);
}
template <bigfp::detail::other_integer T>
BigInt operator*(const BigInt& a, T v)
{
    return a * BigInt(a.GetSize(), v);
}
template <bigfp::detail::other_integer T>
BigInt operator/(const BigInt& a, T v)
{
    return a / bigfp::detail::exact_int(a.GetSize(), v);
}
template <bigfp::detail::other_integer T>
BigInt operator%(const BigInt& a, T v)
{
    return a % bigfp::detail::exact_int(a.GetSize(), v);
}
template <bigfp::detail::other_integer T>
BigInt operator+(T v, const BigInt& b)
{
    return BigInt(b.GetSize(), v) + b;
}
template <bigfp::detail::other_integer T>
BigInt operator-(T v, const BigInt& b)
{
    return BigInt(b.GetSize(), v) - b;
}
template <bigfp::detail::other_integer T>
BigInt operator*(T v, const BigInt& b)
{
    return BigInt(b.GetSize(), v) * b;
}
template <bigfp::detail::other_integer T>
BigInt operator/(T v, const BigInt& b)
{
    BigInt q(b.GetSize(), 0);
    q = bigfp::detail::exact_int(b.GetSize(), v) / b;
    return q;
}
template <bigfp::detail::other_integer T>
BigInt operator%(T v, const BigInt& b)
{
    BigInt r(b.GetSize(), 0);
    r = bigfp::detail::exact_int(b.GetSize(), v) % b;
    return r;
}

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

// Every other integer type: its exact value against the true signed value.
#define BIGFP_INT_COMPARE(op)                                               \
    template <bigfp::detail::other_integer T>                               \
    int operator op(const BigInt& a, T v)                                   \
    {                                                                       \
        return a op BigInt(bigfp::detail::exact_width<T>, v);               \
    }                                                                       \
    template <bigfp::detail::other_integer T>                               \
    int operator op(T v, const BigInt& b)                                   \
    {                                                                       \
        return BigInt(bigfp::detail::exact_width<T>, v) op b;               \
    }
BIGFP_INT_COMPARE(==)
BIGFP_INT_COMPARE(!=)
BIGFP_INT_COMPARE(<)
BIGFP_INT_COMPARE(>)
BIGFP_INT_COMPARE(<=)
BIGFP_INT_COMPARE(>=)
#undef BIGFP_INT_COMPARE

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

// ---- The fixed widths closed under the operations -----------------------------
// The fixed-width form of an operation f is a function template beside the
// BigInt and BigFP forms that takes the operands as they are (fixed widths,
// BigInt, BigFP, numbers, anything else f takes), calls f with each fixed
// width read as its base (BigInt or BigFP), and returns the result as the
// fixed type it is (the value f returns, built in place in the fixed type:
// the same bits and the same exceptions, no copy). It is offered only when
// that changes the result's type, that is when f's result is a BigInt or
// BigFP that has the fixed width:
//   BigFP results   take the fixed type of any fixed-width BigFP operand;
//                   two different fixed widths are not offered (the BigFP
//                   form throws std::invalid_argument, as it always did);
//   BigInt results  take the type of the first BigInt operand, when it is a
//                   fixed width (its width is the result's), and a product
//                   only when both factors are that type or a number.
// Everywhere else the BigInt or BigFP form is called as before.
//
// Giving a new BigInt or BigFP function its fixed-width form is one line
// after its declarations, in the function's namespace (the global one for
// the library's own):
//     BIGFP_FIXED_WIDTH(tgamma)
// One line per name: it covers every overload of the name, present and
// later, BigInt and BigFP alike (e.g. sin(x) and sin(x, round_style)); a
// second line for the same name does not compile. It suits functions whose
// BigInt or BigFP result has their operands' width (not DoubleSize or
// HalfSize).
namespace bigfp::detail {
// A fixed width: BigInt16, BigInt32, BigFP16, BigFP32.
template <class T>
concept fixed_width = requires {
    typename T::fixed_type;
    typename T::base_type;
} && std::same_as<typename T::fixed_type, T>;

// A fixed width as its base, everything else as it is.
template <class T>
constexpr decltype(auto) as_base(T&& v) noexcept
{
    using D = std::remove_cvref_t<T>;
    if constexpr (fixed_width<D>) {
        using B = typename D::base_type;
        // A const value, lvalue or rvalue (a function's const result), is read
        // as a const lvalue: it cannot be moved from.
        if constexpr (std::is_const_v<std::remove_reference_t<T>>)
            return static_cast<const B&>(v);
        else if constexpr (std::is_lvalue_reference_v<T>)
            return static_cast<B&>(v);
        else
            return static_cast<B&&>(v);
    } else {
        return std::forward<T>(v);
    }
}

template <class... A>
concept has_fixed_operand = (fixed_width<std::remove_cvref_t<A>> || ...);

// How a result of base K takes its type from the operands of base K (the
// base itself or its fixed widths), as the table above says.
enum class fixed_rule { none, any_operand, first_operand, every_operand };
template <class K>
inline constexpr fixed_rule rule_of = fixed_rule::none;
template <>
inline constexpr fixed_rule rule_of<BigInt> = fixed_rule::first_operand;

// Two fixed widths where the rule needs one.
struct mixed_fixed_widths {};

template <class... T>
struct type_list {};
template <class T, class K>
concept of_base = std::same_as<T, K> || (fixed_width<T> && std::same_as<typename T::base_type, K>);
// The operands of base K, in order.
template <class K, class L, class... A>
struct of_base_list {
    using type = L;
};
template <class K, class... L, class H, class... A>
struct of_base_list<K, type_list<L...>, H, A...>
    : of_base_list<K, std::conditional_t<of_base<H, K>, type_list<L..., H>, type_list<L...>>, A...> {};
// The fixed widths among them.
template <class L, class F = type_list<>>
struct fixed_list {
    using type = F;
};
template <class H, class... T, class... F>
struct fixed_list<type_list<H, T...>, type_list<F...>>
    : fixed_list<type_list<T...>, std::conditional_t<fixed_width<H>, type_list<F..., H>, type_list<F...>>> {};

template <fixed_rule R, class K, class L>
struct pick {
    using type = K;
};
template <class K, class H, class... T>
struct pick<fixed_rule::first_operand, K, type_list<H, T...>> {
    using type = std::conditional_t<fixed_width<H>, H, K>;
};
template <class K, class H, class... T>
struct pick<fixed_rule::every_operand, K, type_list<H, T...>> {
    using type = std::conditional_t<fixed_width<H> && (std::same_as<H, T> && ...), H, K>;
};
template <class K, class L>
struct any_pick {
    using type = K;
};
template <class K, class H, class... T>
struct any_pick<K, type_list<H, T...>> {
    using type = std::conditional_t<(std::same_as<H, T> && ...), H, mixed_fixed_widths>;
};
template <class K, class... T>
struct pick<fixed_rule::any_operand, K, type_list<T...>> : any_pick<K, typename fixed_list<type_list<T...>>::type> {};

// The type the fixed-width form returns for a result R of f with operands
// A; `product` makes BigInt products follow every_operand.
template <bool product, class R, class... A>
struct fixed_result {
    using K = std::remove_cvref_t<R>;
    static constexpr fixed_rule rule =
        product && rule_of<K> == fixed_rule::first_operand ? fixed_rule::every_operand : rule_of<K>;
    using picked = typename pick<rule, K, typename of_base_list<K, type_list<>, std::remove_cvref_t<A>...>::type>::type;
    using type = std::conditional_t<std::same_as<picked, K>, R, picked>;
};
template <bool product, class R, class... A>
using fixed_result_t = typename fixed_result<product, R, A...>::type;
// Offered: the result takes a fixed type.
template <bool product, class R, class... A>
concept fixed_form = fixed_width<fixed_result_t<product, R, A...>>;

// The operands of the operators: fixed widths, BigInt, BigFP and numbers.
template <class T>
concept operator_operand =
    fixed_width<T> || arithmetic_type<T> || std::same_as<T, BigInt> || std::same_as<T, BigFP>;
}  // namespace bigfp::detail

// The result type is deduced from the body, so that no compiler forms the
// inner call while it only tries the template on BigInt or BigFP operands
// (which the constraint, checked first, refuses).
#define BIGFP_FIXED_WIDTH(f)                                                                         \
    template <class... A>                                                                            \
        requires(::bigfp::detail::has_fixed_operand<A...> &&                                         \
                 ::bigfp::detail::fixed_form<                                                        \
                     false, decltype(f(::bigfp::detail::as_base(std::declval<A>())...)), A...>)      \
    auto f(A&&... a)                                                                                 \
    {                                                                                                \
        using R = ::bigfp::detail::fixed_result_t<false, decltype(f(::bigfp::detail::as_base(std::forward<A>(a))...)), \
                                                  A...>;                                             \
        return R(::bigfp::detail::made_by{}, [&] { return f(::bigfp::detail::as_base(std::forward<A>(a))...); }); \
    }

// The operators, for both families (BigFP's forms are declared in FP.h and
// found when the templates are used).
#define BIGFP_FIXED_WIDTH_BINARY(op, product)                                                        \
    template <class A, class B>                                                                      \
        requires(::bigfp::detail::operator_operand<A> && ::bigfp::detail::operator_operand<B> &&     \
                 ::bigfp::detail::has_fixed_operand<A, B> &&                                         \
                 ::bigfp::detail::fixed_form<product,                                                \
                                             decltype(::bigfp::detail::as_base(std::declval<const A&>()) \
                                                          op ::bigfp::detail::as_base(               \
                                                              std::declval<const B&>())),            \
                                             A, B>)                                                  \
    auto operator op(const A& a, const B& b)                                                         \
    {                                                                                                \
        using R = ::bigfp::detail::fixed_result_t<                                                   \
            product, decltype(::bigfp::detail::as_base(a) op ::bigfp::detail::as_base(b)), A, B>;   \
        return R(::bigfp::detail::made_by{}, [&] { return ::bigfp::detail::as_base(a) op ::bigfp::detail::as_base(b); }); \
    }
BIGFP_FIXED_WIDTH_BINARY(+, false)
BIGFP_FIXED_WIDTH_BINARY(-, false)
BIGFP_FIXED_WIDTH_BINARY(*, true)
BIGFP_FIXED_WIDTH_BINARY(/, false)
BIGFP_FIXED_WIDTH_BINARY(%, false)
BIGFP_FIXED_WIDTH_BINARY(<<, false)
BIGFP_FIXED_WIDTH_BINARY(>>, false)
#undef BIGFP_FIXED_WIDTH_BINARY

#define BIGFP_FIXED_WIDTH_UNARY(op)                                                                  \
    template <class A>                                                                               \
        requires(::bigfp::detail::fixed_width<A> &&                                                  \
                 ::bigfp::detail::fixed_form<false, decltype(op ::bigfp::detail::as_base(std::declval<const A&>())), \
                                             A>)                                                     \
    auto operator op(const A& a)                                                                     \
    {                                                                                                \
        using R = ::bigfp::detail::fixed_result_t<false, decltype(op ::bigfp::detail::as_base(a)), A>; \
        return R(::bigfp::detail::made_by{}, [&] { return op ::bigfp::detail::as_base(a); });        \
    }
BIGFP_FIXED_WIDTH_UNARY(-)
BIGFP_FIXED_WIDTH_UNARY(+)
#undef BIGFP_FIXED_WIDTH_UNARY

// The functions of both families with one name.
BIGFP_FIXED_WIDTH(abs)
BIGFP_FIXED_WIDTH(pow)
BIGFP_FIXED_WIDTH(div_help)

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
