// FP.h: binary floating point with a BigInt mantissa.
//
// Contents                                                 implemented in
//   Representation, normal form, semantics, Limits  here   detail/FPRep.h
//   FP_BIAS, FP_MAX_WIDTH; the tables fp_pow10, signval,  FPTextWrite.cpp,
//     SPI120                                               FPFunc.cpp
//   class BigFP: construction (int, every other integer   FP.cpp (the text
//     type, double, text, BigInt), copy and move,          constructor:
//     assignment, swap, compound assignment, Normalize,    FPTextRead.cpp)
//     Dump, conversions to double and long long,
//     accessors
//   Fixed widths: BigFP16, BigFP32                         here
//   Arithmetic: + - *                                      FPAddMul.cpp
//     /                                                    FPDiv.cpp
//     unary - +, abs                                       FP.cpp
//     (on values in limb form; up to width 68 + - * and     detail/FPNum.h,
//     the powers with the limbs in registers)              detail/FPRegs.h
//   Comparison: == != < > <= >=                            FP.cpp
//   Decimal text: << to_string, max_digits10, setdigits    FPTextWrite.cpp
//     >>                                                   FPTextRead.cpp
//     (what the two share: detail/FPText.h)
//   trunc, inv, sqrt, pow(x, n), ldexp                     FPFunc.cpp (the
//                                                          powers: FPPow.cpp)
//   exp_help, exp, log_help, log, pow(x, y)                FPFunc.cpp
//   pi_help, cos_help, sin_help, cos, sin, tan             FPFunc.cpp
//   floor, ceil, round, fmod, frexp (exact)                FPRound.cpp
//   cbrt, hypot                                            FPRoots.cpp
//   e_help, ln2_help, exp2, expm1, log2, log10, log1p      FPExpLog.cpp
//   sinh, cosh, tanh, asinh, acosh, atanh                  FPHyperbolic.cpp
//   atan, atan2, asin, acos                                FPInverseTrig.cpp
//     (these compute at a working precision, detail/Ext.h  FPExt.cpp,
//     and detail/ExtMath.h, and round once to nearest)     FPExtMath.cpp
//   swap, std::hash, std::numeric_limits of the fixed      here, FP.cpp
//     widths
//
// Representation. A BigFP of width w bytes holds a sign, a mantissa M of
// w - 4 bytes (n = 8(w - 4) bits, never negative) and a biased exponent:
//
//     value = (-1)^sign * M * 2^(exponent - FP_BIAS)
//
// Normal form, held by every value that leaves an operation:
//   - non-zero: 2^(n-2) <= M < 2^(n-1) (top bits 01) and 1 <= exponent <= INT_MAX,
//     so exponent - FP_BIAS lies in -(2^30 - 2) .. 2^30;
//   - zero: sign 0, M 0, exponent 0. There is no negative zero.
// The normal form is unique, so equal values of one width have equal fields.
//
// Semantics (w: width of the left operand; all BigFP operands of one
// operation must have one width, else std::invalid_argument):
//
//   operation        result                           rule
//   a + b, a - b     width w                          both mantissas truncated to the
//                                                     larger exponent (a + b also drops one
//                                                     headroom bit of each); no rounding
//   a * b            width w                          upper n bits of the 2n-bit product,
//                                                     truncated; 1 * x clears x's 2 low bits
//   a / b            width w                          the truncations of its refinement
//                                                     (see Arithmetic); 0 / b = 0 for
//                                                     every b; x / 0 throws std::domain_error
//   comparisons      int 1 / 0                        exact
//   d op x, x op d   width of x                       d converted by BigFP(x's width, d) first
//   -x, +x, abs(x)   width of x                       exact
//   x op= y          width of x                       x = x op y
//   BigFP(w, v)      width w                          v of any integer type or a BigInt:
//                                                     exact while it fits n - 1 bits, else
//                                                     truncated toward zero
//   BigInt(k, x)     width k                          truncated toward zero; beyond the
//                                                     width std::overflow_error
//   double(x)        -                                nearest, ties to even, subnormals
//                                                     included; beyond the largest double
//                                                     std::overflow_error
//   long long(x)     -                                truncated toward zero; beyond its
//                                                     range std::overflow_error
//   exponent range   -                                a result beyond it throws
//                                                     std::overflow_error or std::underflow_error
//   text out         0.ddd...En                       at most 2(w-4) - 1 digits, the last one
//                                                     rounded, trailing zeros removed
//   to_string(x, d)  0.ddd...En                       exactly d digits, the exact value
//                                                     rounded to nearest, ties to even
//   text in          [+-]?(d+[.d*]|.d+)([eE][+-]?d+)? other text: std::invalid_argument
//
// Text written and read back writes the same text again, except text that
// denotes a value of the width exactly, which reads as that value (see
// BigFP(int, const char*)); the round-trip form to_string(x,
// max_digits10(w)) reads back as x itself. Elementary
// functions give the results of fixed term counts that depend on the width
// only (steps that cannot change a result are left out, their effect applied
// exactly); above each one in FPFunc.cpp stand its algorithm, its term count
// and its accuracy.
//
// Widths below 8 throw std::invalid_argument, widths above FP_MAX_WIDTH
// std::length_error. Apart from the exceptions named here, only std::bad_alloc
// can escape, and it leaves every operand unchanged.
//
// Limits. Nothing rounds to nearest but the decimal input with an exponent,
// the conversion to double, to_string(x, d) (which round the exact value
// once; d runs from 1 to 10^6, at a cost that grows as d^2) and the functions
// computed at a working precision: cbrt, hypot, e_help, ln2_help, exp2, expm1,
// log2, log10, log1p, sinh, cosh, tanh, asinh, acosh, atanh, atan, atan2, asin
// and acos. Those compute at least 32 bits beyond the mantissa, with an error
// there that detail/ExtMath.h and each function's block bound in units of the
// working precision's last place (below 2^12 of them up to width 256), and
// round once: each result is within half a unit in the last place of the
// exact value and that error more, less than 2^-20 of a unit up to width 256
// (docs/accuracy.md holds the error measured). Exact values come out exact
// (cbrt(27) is 3, hypot(3, 4) is 5, log2(8) is 3, exp2(10) is 1024). floor,
// ceil, round, fmod, frexp and ldexp are exact. The other results fall short of the exact value
// by these bounds (n = 8(w - 4); docs/accuracy.md holds the accuracy measured
// against MPFR, region by region):
//   a - b        no guard bit: with b in the binade below a, b's last bit is
//                dropped first, so a difference that cancels k leading bits
//                keeps only about n - k of them.
//   a / b        a few bits short of the width, on either side of the quotient.
//   text out     the last digit rests on division and on powers of ten, whose
//                error grows with the decimal exponent E: the relative error
//                is about max(|E| 2^-(8w-36), 2^-(30(w/4-1))). At widths 9 to 11,
//                14, 15, 19 and 23, at width 8 for |E| beyond about 300 and at
//                width 16 beyond about 10^7 that exceeds the digits printed:
//                the last digits are off by that much, and the text read back
//                may write other last digits. Values up to about 5.6e-17
//                relative above a power of ten are written as that power.
//   text in      with an exponent, the nearest value (ties to even) for up to
//                5000 significant digits and |E| up to 5000, beyond within
//                2^-56 of a unit in the last place of half a unit; without an
//                exponent, a long text can end a few bits short of the nearest.
//   inv          truncated, within two units in the last place.
//   sqrt         a few bits short of the width, on either side of the root.
//                At widths 8 and 9 the 4 steps do not converge from the seed:
//                the relative error is up to 2^-15 (about 16 correct bits;
//                sqrt(BigFP(8, 1e10)) is 0.1000005E6); at widths 10 and 11 up
//                to 2^-28.
//   pow(x, n)    about log2 |n| bits lost.
//   exp          about log2 |x| bits lost for large |x|, some 35 near the top
//                of the range.
//   log          the series at y in [1/2, 1) leaves a tail of about 2^-70
//                (width 16) and 2^-135 (width 32), and each step of l adds l's
//                error: about 72 bits (width 16) and 137 (width 32) below 1/2,
//                90 and 217 just above 1, 70 and 135 elsewhere, x - 1 dropping
//                the last bit of x about half the time just below 1 (see a - b).
//                The ln 2 of log(x) holds about 87 bits at
//                width 16 and 170 at width 32. At width 8 the k steps of l each
//                truncate: ln x of x = 2^k is up to 30 % low (22 % at k = 8e8);
//                at width 9 up to 0.2 %, at width 10 up to 2^-18.
//   pow(x, y)    the error of ln x multiplied by |y ln x|, and that of exp.
//   pi_help      about 91 of 95 bits at width 16, 217 of 223 at width 32.
//   cos, sin,    about log2 |x| bits lost far from 0; near a zero of the result
//   tan          (sin near k pi, cos near pi/2 + k pi, tan near k pi for
//                k != 0) and near a pole of tan the relative error grows as one
//                over the distance, from the absolute error of the reduction.
//                Small results of tan keep the width's accuracy (tan(1e-20) is
//                1e-20 to the last bits).
#pragma once

#include "Int.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>

// Exponent bias: exponent - FP_BIAS is the power of two of the mantissa's unit bit.
inline constexpr int FP_BIAS = 1073741823;  // 2^30 - 1

// The widest BigFP, in bytes (8 MiB, a mantissa of about 2^26 bits). The
// operations work at up to about four times the mantissa's width (products and
// the reciprocal at twice, the decimal reader at about four times), which
// stays within BIGINT_MAX_WIDTH.
inline constexpr int FP_MAX_WIDTH = BIGINT_MAX_WIDTH / 8;

// 10^i for i = 0 .. 9, used by the decimal output.
extern const double fp_pow10[10];
// {1.0, -1.0}: the signs of the alternating series terms.
extern const double signval[2];
// "3." and the first 118 decimal places of pi.
extern const char SPI120[];

class BigFP {
public:
    // ---- Construction -------------------------------------------------------
    // The exact value x at width w.
    BigFP(int w, int x);
    // v of any other integer type (bool and the character types as the numbers
    // they hold), as BigFP(w, BigInt(9, v)): exact whenever its significant
    // bits fit the n - 1 of the mantissa (every 64-bit value from width 13
    // up), otherwise truncated toward zero.
    template <std::integral T>
        requires(!std::same_as<T, int>)
    BigFP(int w, T v) : BigFP(w, BigInt(9, v))
    {
    }
    // d at width w: exact from width 11 up; at widths 8 to 10 the mantissa keeps
    // the bits of floor(|d| * 2^e) with e = 8w - 32 - trunc(log2|d| + 3).
    // Throws std::domain_error for NaN and infinities.
    BigFP(int w, double d);
    // Decimal text at width w (grammar above). Text without an exponent is
    // accumulated digit by digit with this width's arithmetic (a = 10a + digit,
    // then one division by the power of ten of the fraction); "e0" appended
    // gives the nearest value instead. Text with an exponent is converted to
    // the nearest value of the width, ties to even (see Limits). Two rules keep
    // every written text readable: text in the output's own form that lies at
    // a binade edge reads as the neighbour of the nearest value that writes it
    // back, and text within the output's accuracy of an end of the range reads
    // as that end. Text that denotes a value of the width exactly reads as
    // that value, and this wins over the first rule where they collide: the
    // value just below a power of two 2^-k, k >= 6, writes the power's own
    // digits (the power writes a leading 0, as 0.0390625E-1 for 2^-8), which
    // read back as the power; and text just above a power of ten that the
    // width holds exactly (0.1000000000000000055511151E30 at width 17) reads
    // as that value, which writes the power of ten (0.1E30).
    // Throws std::invalid_argument quoting the text, std::overflow_error or
    // std::underflow_error when the value is beyond the exponent range.
    BigFP(int w, const char* text);
    // The integer m at width w: exact while |m| < 2^(n-1), otherwise its
    // magnitude truncated toward zero to the n - 1 bits of the mantissa.
    // Throws std::overflow_error when the value is beyond the exponent range.
    BigFP(int w, const BigInt& m);
    // A copy of src, with src's width.
    BigFP(const BigFP& src);
    // src's value and width. Up to width 132 the mantissa is copied; a wider src
    // hands over its heap array and is left a zero of width 8.
    BigFP(BigFP&& src) noexcept;
    ~BigFP() = default;

    // ---- Assignment -----------------------------------------------------------
    // The target keeps its width. From another width the value is converted:
    // the mantissa is truncated toward zero when the target is narrower, and
    // a value beyond the range throws std::overflow_error /
    // std::underflow_error, leaving the target as it was. Each returns the
    // target.
    BigFP& operator=(const BigFP& src);
    // As the copy assignment; when the widths are equal the values are
    // exchanged instead of copied, which cannot throw.
    BigFP& operator=(BigFP&& src);
    // d converted at the target's width, as by BigFP(width, d).
    BigFP& operator=(double d);
    // Exchanges the two values with their widths; nothing is converted or
    // allocated.
    void swap(BigFP& other) noexcept;

    // x op= y is x = x op y: the same result, with the same exceptions (x is
    // left unchanged when one is thrown).
    BigFP& operator+=(const BigFP& b);
    BigFP& operator-=(const BigFP& b);
    BigFP& operator*=(const BigFP& b);
    BigFP& operator/=(const BigFP& b);
    BigFP& operator+=(double d);
    BigFP& operator-=(double d);
    BigFP& operator*=(double d);
    BigFP& operator/=(double d);

    // Restores the normal form in place (every value already is normal).
    void Normalize();
    // The exact value as one line: "M*2^E" with E = exponent - FP_BIAS, a
    // leading "-" when negative, "0" for zero.
    void Dump(std::ostream& os) const;

    // ---- Conversions to built-in types ----------------------------------------
    // The nearest double, ties to even (whatever the rounding mode); below
    // the normal range the nearest subnormal or zero. Throws
    // std::overflow_error when the nearest is beyond the largest finite double.
    explicit operator double() const;
    // Truncated toward zero; throws std::overflow_error when that lies
    // outside -2^63 .. 2^63-1. (trunc(x) keeps its wrapping int result.)
    explicit operator long long() const;

    // ---- Accessors ----------------------------------------------------------
    // The fields of the representation above: the width w in bytes, the sign
    // (0 or 1), the biased exponent (0 for zero) and the mantissa M, a BigInt
    // of w - 4 bytes. The value is exactly
    // (-1)^GetSign() * M * 2^(GetExponent() - FP_BIAS), M read from its digits
    // GetMantissa().GetDigit(i), i = 0 (least significant) .. w - 5.
    int GetWidth() const { return width; }
    int GetSign() const { return sign; }
    int GetExponent() const { return exponent; }
    const BigInt& GetMantissa() const { return mantissa; }

private:
    // A zero of width w, 8 <= w <= 68 (w not checked again): the result the
    // arithmetic's fast paths make in place and whose fields they write next.
    // Defined inline by the library's sources (detail/FPRep.h), its only users.
    struct Blank {};
    inline BigFP(int w, Blank);

    int width;
    int sign;
    BigInt mantissa;
    int exponent;

    friend struct BigFPRep;
};

// ---- Fixed widths ----------------------------------------------------------
// BigFP16 and BigFP32: BigFP values of width 16 (95 significant bits, 23
// decimal digits written) and 32 (223 bits, 55 digits). They add no fields:
// every BigFP operation applies, results are plain BigFP values of the same
// width, and assignment keeps the width. They are made like a double: zero by
// default, implicitly from a double (exactly), from any integer type and from
// a BigFP of any width (converted as assignment converts it), so results of
// arithmetic initialise and return them; explicitly from text and from a
// BigInt. swap takes two values of the same fixed type only, so that neither
// can take another width.
template <class Derived, int W>
class FixedWidthFP : public BigFP {
public:
    FixedWidthFP() : BigFP(W, 0) {}
    FixedWidthFP(double d) : BigFP(W, d) {}
    template <std::integral T>
    FixedWidthFP(T v) : BigFP(W, v)
    {
    }
    explicit FixedWidthFP(const char* text) : BigFP(W, text) {}
    explicit FixedWidthFP(const BigInt& m) : BigFP(W, m) {}
    FixedWidthFP(const BigFP& src) : BigFP(W, 0) { BigFP::operator=(src); }

    Derived& operator=(const BigFP& src)
    {
        BigFP::operator=(src);
        return static_cast<Derived&>(*this);
    }
    Derived& operator=(double d)
    {
        BigFP::operator=(d);
        return static_cast<Derived&>(*this);
    }

    friend void swap(Derived& a, Derived& b) noexcept { a.swap(b); }
    friend void swap(Derived&, BigFP&) = delete;
    friend void swap(BigFP&, Derived&) = delete;
};

class BigFP16 : public FixedWidthFP<BigFP16, 16> {
public:
    using FixedWidthFP::FixedWidthFP;
    using FixedWidthFP::operator=;
};

class BigFP32 : public FixedWidthFP<BigFP32, 32> {
public:
    using FixedWidthFP::FixedWidthFP;
    using FixedWidthFP::operator=;
};

// ---- Arithmetic --------------------------------------------------------------
// Each returns a new value of the operands' width; nothing rounds to nearest:
//   a + b, a - b  the operands are aligned to the larger exponent, the other
//                 one truncated to it (for a sum of like signs both lose one
//                 more bit of headroom), so a difference of operands in
//                 neighbouring binades is not always exact (see Limits).
//   a * b         the upper n bits of the 2n-bit mantissa product, truncated
//                 toward zero; after normalisation the last one or two bits
//                 are 0.
//   a / b         the sum of w/4 - 1 refinement steps of about 30 bits each
//                 (3 at width 16, 7 at width 32); it stops early when the
//                 remainder is zero, which makes exact quotients such as
//                 6 / 3 exact. 0 / b is 0 for every b.
// Throws std::invalid_argument when the widths differ, std::domain_error for
// x / 0 with x != 0, std::overflow_error / std::underflow_error when the
// result's exponent leaves the range.
// With a double d, d is first converted at the width of the BigFP operand, as
// by BigFP(x.GetWidth(), d) (std::domain_error for NaN and infinities); x - d
// is x + (-d).
BigFP operator+(const BigFP& a, const BigFP& b);
BigFP operator-(const BigFP& a, const BigFP& b);
BigFP operator*(const BigFP& a, const BigFP& b);
BigFP operator/(const BigFP& a, const BigFP& b);

BigFP operator+(double d, const BigFP& x);
BigFP operator-(double d, const BigFP& x);
BigFP operator*(double d, const BigFP& x);
BigFP operator/(double d, const BigFP& x);

BigFP operator+(const BigFP& x, double d);
BigFP operator-(const BigFP& x, double d);
BigFP operator*(const BigFP& x, double d);
BigFP operator/(const BigFP& x, double d);

// -x and abs(x) are exact (only the sign changes; zero stays +0); +x is a copy.
BigFP operator-(const BigFP& x);
BigFP operator+(const BigFP& x);
BigFP abs(const BigFP& x);

// ---- Comparison (exact; 1 for true, 0 for false) -------------------------------
// The exact values are compared. Operands of different widths throw
// std::invalid_argument. A double is first converted at x's width (exact
// from width 11 up; NaN and infinities throw std::domain_error), so
// 0.1 == BigFP(16, "0.1") is 0: the double 0.1 is not the decimal 0.1.
int operator==(const BigFP& a, const BigFP& b);
int operator!=(const BigFP& a, const BigFP& b);
int operator<(const BigFP& a, const BigFP& b);
int operator>(const BigFP& a, const BigFP& b);
int operator<=(const BigFP& a, const BigFP& b);
int operator>=(const BigFP& a, const BigFP& b);

int operator==(double d, const BigFP& x);
int operator!=(double d, const BigFP& x);
int operator<(double d, const BigFP& x);
int operator>(double d, const BigFP& x);
int operator<=(double d, const BigFP& x);
int operator>=(double d, const BigFP& x);

int operator==(const BigFP& x, double d);
int operator!=(const BigFP& x, double d);
int operator<(const BigFP& x, double d);
int operator>(const BigFP& x, double d);
int operator<=(const BigFP& x, double d);
int operator>=(const BigFP& x, double d);

// ---- Decimal text --------------------------------------------------------------
// "0.ddd...En" (see the table above); one insertion, so a field width applies
// to the whole text. A negative value is "-" and the text of its magnitude;
// zero is "0.0E0". The value is scaled into [0.1, 1) by a power of ten, then
// 2(w - 4) digits are generated and the last one rounds the one before it, so
// the text holds 2(w - 4) - 1 significant digits (23 at width 16, 55 at width
// 32), fewer than the mantissa's bits when w >= 9: the text is not an exact
// copy of the value. Below 1/32 the first digit can be 0 ("0.05E-2" for
// 0.0005), one significant digit fewer.
// Stream control (see setdigits below) replaces this form by to_string(x, d).
std::ostream& operator<<(std::ostream& os, const BigFP& x);
// Reads one whitespace-delimited word of any length at x's width. Text that is
// not a number, or whose value is beyond the exponent range, sets failbit and
// leaves x unchanged.
std::istream& operator>>(std::istream& is, BigFP& x);
// The stream form above as a string, whatever a stream's settings.
std::string to_string(const BigFP& x);
// The exact value of x rounded to d significant digits, to nearest with ties
// to even, written "0.d1d2...ddEn" with d1 != 0 and all d digits (trailing
// zeros kept; zero is "0." and d zeros and "E0"); a negative value is "-" and
// the text of its magnitude. The cost grows with d. d < 1 throws
// std::invalid_argument, d > 10^6 std::length_error.
std::string to_string(const BigFP& x, int d);
// The digits that make to_string(x, d) a round-trip form at width w:
// ceil(1 + (8(w - 4) - 1) log10(2)) (30 at width 16, 69 at width 32), so that
// BigFP(w, to_string(x, max_digits10(w))) == x for every x of width w. Such a
// text has more digits than the stream form can have, so the reader takes it
// for the nearest value, never for a stream form at a binade edge.
constexpr int max_digits10(int w)
{
    return static_cast<int>(bigfp::detail::floor_log10_pow2(8 * (static_cast<long long>(w) - 4) - 1)) + 2;
}
// Stream control, like std::setprecision: os << setdigits(d) makes every
// later BigFP on os written as to_string(x, d), until setdigits(0) brings back
// the stream form. Without it, std::scientific (as the floatfield) makes
// os.precision() the digit count, at least 1, and std::fixed writes the exact
// value rounded to os.precision() decimals, to nearest with ties to even, as
// printf's %.*f does ("-12.3457" for -12.345678 at precision 4; more than 10^6
// digits in all throw std::length_error); std::hexfloat and the default leave
// the stream form, which no other flag changes. The count
// is kept with the stream (std::ios_base::iword). setdigits of a negative
// count throws std::invalid_argument.
struct SetDigits {
    int digits;
};
SetDigits setdigits(int d);
std::ostream& operator<<(std::ostream& os, SetDigits s);

// ---- Truncation, reciprocal, square root, integer power --------------------------
// Every function here returns a value of its argument's width.
//
// x truncated toward zero, modulo 2^32 as a signed int when |x| >= 2^31
// (so trunc(2^32 + 5) is 5). Throws nothing.
int trunc(const BigFP& x);
// 1 / x from one integer division of the mantissas, truncated (the last bit
// is 0 unless x is a power of two), unlike 1.0 / x, which takes the
// refinement steps of the division.
// inv(0) throws std::domain_error; a result beyond the exponent range throws
// std::overflow_error / std::underflow_error.
BigFP inv(const BigFP& x);
// Square root: w/2 Newton steps y = (y + x/y) / 2 (8 at width 16, 16 at width
// 32) from a seed of x's mantissa with half its exponent; no convergence test
// (once an iterate repeats, the result is the one the remaining steps reach).
// sqrt(0) is 0. sqrt of a negative value throws std::domain_error.
BigFP sqrt(const BigFP& x);
// x^n by recursive squaring: x^n = x * x^(n-1) for odd n, (x^(n/2))^2 for even
// n, each product truncated; n < 0 gives 1.0 / x^|n|; pow(x, 0) is one (x = 0
// included); pow(x, 1) is x.
// pow(0, n < 0) throws std::domain_error; a result beyond the exponent range
// throws std::overflow_error / std::underflow_error.
BigFP pow(const BigFP& x, int n);
// x * 2^e, exact (only the exponent changes); ldexp(0, e) is 0. A result beyond
// the exponent range throws std::overflow_error / std::underflow_error.
BigFP ldexp(const BigFP& x, int e);

// ---- Exponential, logarithm, real power -------------------------------------------
// Every function here returns a value of its argument's width; the series
// lengths depend on the width only.
//
// Taylor sum 1 + x + x^2/2! + ... + x^(2w)/(2w)!, meant for 0 < x <= 1; any
// argument is accepted and the fixed sum returned.
BigFP exp_help(const BigFP& x);
// e^x: halves a positive argument k times until it is at most 1, sums the
// series, squares back k times; a negative argument is 1 / e^-x; exp(0) is
// one. Beyond the exponent range it throws std::overflow_error
// (std::underflow_error for large negative x).
BigFP exp(const BigFP& x);
// Mercator sum b - b^2/2 + ... - b^(4w)/(4w) of ln x around 1, b = x - 1,
// meant for 0 < x <= 1; any argument is accepted and the fixed sum returned.
BigFP log_help(const BigFP& x);
// ln x, with l = ln 2 at x's width, by the size of x:
//   x < 1/2:            x = y 2^-k with y in [1/2, 1) (exact), log_help(y)
//                       minus k times l;
//   1/2 <= x < 17/16:   log_help(x) (b = x - 1 is exact above 1);
//   x >= 17/16:         halved by 2.0 k times until at most 1, log_help,
//                       plus k times l (l the left operand).
// x <= 0 throws std::domain_error; l of another width throws
// std::invalid_argument.
BigFP log(const BigFP& x, const BigFP& l);
// ln x, with l = ln 2 as 2 log_help(sqrt 2) gives it at x's width (at widths
// 8 to 64 from a table the build computes so); the rules of log(x, l) apply.
BigFP log(const BigFP& x);
// x^y = exp(y * ln x).
// x < 0, and y NaN or infinite, throw std::domain_error; for x = 0 the
// result is 0 for y > 0 and one for y = 0, and y < 0 throws
// std::domain_error. exp's std::overflow_error / std::underflow_error pass on.
BigFP pow(const BigFP& x, double y);

// ---- Pi and trigonometric functions --------------------------------------------------
// Every function here returns a value of its argument's width.
//
// Pi at width w: SPI120 read at widths 8 to 44, the Gauss-Legendre iteration
// (w steps) at other widths. SPI120 has no exponent, so it is read digit by
// digit with the width's arithmetic (see BigFP(int, const char*)). Widths 8
// to 64 take the value from a table the build computes with these steps.
// Widths below 8 throw std::invalid_argument.
BigFP pi_help(int w);
// Taylor sums 1 - x^2/2! + x^4/4! - ... and x - x^3/3! + ... with floor(3w/2)
// + 1 terms (25 at width 16, 49 at width 32), meant for |x| below about 2 pi;
// any argument is accepted and the fixed sum returned.
BigFP cos_help(const BigFP& x);
BigFP sin_help(const BigFP& x);
// cos and sin: r = x - k 2pi with k = trunc(x / 2pi), then by quadrant
// cos_help or sin_help of r, r - pi/2 or r - pi, with its sign. A negative x
// leaves r in (-2pi, 0], which the series takes as it is. tan: r = x - k pi
// with k = trunc(x / pi), c = cos_help(r), and |tan x| = sqrt(1/c^2 - 1) with
// the sign of c; tan(-x) = -tan(x).
// Where tan^2 r = 1/c^2 - 1 comes out below 2^-8 (r within about 1/16 of 0 or
// pi), tan is sin_help(t) / cos_help(t) with t = r, or r - pi from pi/2 up.
// A period count that does not fit an int (|x| beyond about 1.3e10 for cos
// and sin, 6.7e9 for tan) throws std::domain_error; a cosine that comes out
// exactly 0 makes tan throw std::domain_error.
BigFP cos(const BigFP& x);
BigFP sin(const BigFP& x);
BigFP tan(const BigFP& x);

// ---- Rounding to integers, remainder, splitting ---------------------------------------
// Every function here is exact and returns a value of its argument's width;
// no result is -0.
//
// The largest integer not above x, the smallest not below it, and the
// nearest one with halves away from zero (round(2.5) is 3, round(-2.5) is -3,
// ceil(-0.5) is 0). Throw nothing.
BigFP floor(const BigFP& x);
BigFP ceil(const BigFP& x);
BigFP round(const BigFP& x);
// x - n y with n = trunc(x / y) taken exactly: the sign of x, |fmod| < |y|
// (fmod(-7, 2) is -1, fmod(7, -2) is 1), 0 when y divides x.
// fmod(x, 0) throws std::domain_error; a remainder below the exponent range
// std::underflow_error; operands of different widths std::invalid_argument.
BigFP fmod(const BigFP& x, const BigFP& y);
// As std::frexp: f and *exp with x = f 2^*exp and 1/2 <= |f| < 1, so that
// ldexp(frexp(x, &e), e) == x; frexp(0) is 0 with *exp = 0. A null exp
// throws std::invalid_argument.
BigFP frexp(const BigFP& x, int* exp);

// ---- Roots -----------------------------------------------------------------------------
// These and the functions below return a value of their argument's width.
// They compute at a wider working precision (at least 32 bits beyond the
// mantissa) and round once to the nearest value of the width: each result
// lies within half a unit of its last bit and a tiny fraction more (see
// Limits), so exact values come out exact.
//
// The real cube root; cbrt(-8) is -2.
BigFP cbrt(const BigFP& x);
// sqrt(x^2 + y^2), the squares kept without overflow. A result beyond the
// exponent range throws std::overflow_error; operands of different widths
// std::invalid_argument.
BigFP hypot(const BigFP& x, const BigFP& y);

// ---- Constants, exponentials and logarithms beside exp and log --------------------------
// e and ln 2 at width w, the nearest values (unlike pi_help, which gives the
// result of its fixed steps). Widths below 8 throw std::invalid_argument,
// above FP_MAX_WIDTH std::length_error.
BigFP e_help(int w);
BigFP ln2_help(int w);
// 2^x (exact for integers) and e^x - 1 (accurate for tiny x). A result above
// the exponent range throws std::overflow_error, an exp2 below it
// std::underflow_error; expm1 of a large negative x is -1.
BigFP exp2(const BigFP& x);
BigFP expm1(const BigFP& x);
// Base-2 and base-10 logarithms (exact at powers of two and of ten: log2(8) is
// 3, log10(1000) is 3) and ln(1 + x) (accurate for tiny x). x <= 0 (x <= -1
// for log1p) throws std::domain_error.
BigFP log2(const BigFP& x);
BigFP log10(const BigFP& x);
BigFP log1p(const BigFP& x);

// ---- Hyperbolic functions and their inverses ---------------------------------------------
// sinh and cosh beyond the exponent range throw std::overflow_error; acosh of
// x < 1 and atanh of |x| >= 1 throw std::domain_error.
BigFP sinh(const BigFP& x);
BigFP cosh(const BigFP& x);
BigFP tanh(const BigFP& x);
BigFP asinh(const BigFP& x);
BigFP acosh(const BigFP& x);
BigFP atanh(const BigFP& x);

// ---- Inverse trigonometric functions ---------------------------------------------------------
// atan in [-pi/2, pi/2] (the ends are the nearest values of +-pi/2, which
// huge |x| reach); atan2(y, x) the angle of the point (x, y) in (-pi, pi]
// (atan2(0, x) is 0 for x >= 0, pi for x < 0); asin in [-pi/2, pi/2] and acos
// in [0, pi], both throwing std::domain_error for |x| > 1. atan2 of operands
// of different widths throws std::invalid_argument, a result below the
// exponent range std::underflow_error.
BigFP atan(const BigFP& x);
BigFP atan2(const BigFP& y, const BigFP& x);
BigFP asin(const BigFP& x);
BigFP acos(const BigFP& x);

// ---- swap, hash and limits -----------------------------------------------------------
// Exchanges values and widths (see BigFP::swap).
inline void swap(BigFP& a, BigFP& b) noexcept { a.swap(b); }

// Values of one width that compare equal hash equally (the normal form is unique).
template <>
struct std::hash<BigFP> {
    std::size_t operator()(const BigFP& x) const noexcept;
};
template <>
struct std::hash<BigFP16> : std::hash<BigFP> {};
template <>
struct std::hash<BigFP32> : std::hash<BigFP> {};

namespace bigfp::detail {
// The limits of a fixed width W, n = 8(W - 4): n - 1 significant bits, the
// normal range 2^(n - 1 - FP_BIAS) .. (1 - 2^(1-n)) 2^(n - 1 + 2^30), no
// subnormals, infinities or NaNs. round_style is round_toward_zero: sums and
// products truncate; a difference of like signs truncates its smaller operand
// first and a quotient errs on either side of the exact one (see Limits).
template <class T, int W>
struct FixedWidthFPLimits {
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = false;
    static constexpr bool has_quiet_NaN = false;
    static constexpr bool has_signaling_NaN = false;
    static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
    static constexpr bool has_denorm_loss = false;
    static constexpr std::float_round_style round_style = std::round_toward_zero;
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr int digits = 8 * (W - 4) - 1;
    static constexpr int digits10 = static_cast<int>(floor_log10_pow2(digits - 1));
    static constexpr int max_digits10 = ::max_digits10(W);
    static constexpr int radix = 2;
    // min() = 2^(min_exponent - 1), max() < 2^max_exponent.
    static constexpr int min_exponent = 8 * (W - 4) - FP_BIAS;
    static constexpr int max_exponent = 8 * (W - 4) - 1 + (std::numeric_limits<int>::max() - FP_BIAS);
    // The least power of ten >= min() and the greatest <= max().
    static constexpr int min_exponent10 = static_cast<int>(-floor_log10_pow2(1LL - min_exponent));
    static constexpr int max_exponent10 = static_cast<int>(floor_log10_pow2(max_exponent));
    // x / 0 throws std::domain_error.
    static constexpr bool traps = true;
    static constexpr bool tinyness_before = false;

    static T min() { return ldexp(BigFP(W, 1), min_exponent - 1); }
    static T max() { return ldexp(BigFP(W, (BigInt(W - 4, 1) << digits) - 1), max_exponent - digits); }
    static T lowest() { return -max(); }
    // The step from 1 to the next value, 2^(1 - digits).
    static T epsilon() { return ldexp(BigFP(W, 1), 1 - digits); }
    // Truncation errs by up to one unit in the last place.
    static T round_error() { return T(1); }
    static T infinity() { return T(); }
    static T quiet_NaN() { return T(); }
    static T signaling_NaN() { return T(); }
    static T denorm_min() { return min(); }
};
}  // namespace bigfp::detail

template <>
struct std::numeric_limits<BigFP16> : bigfp::detail::FixedWidthFPLimits<BigFP16, 16> {};
template <>
struct std::numeric_limits<BigFP32> : bigfp::detail::FixedWidthFPLimits<BigFP32, 32> {};
