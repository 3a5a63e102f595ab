// FP.h: binary floating point with a BigInt mantissa.
//
// Contents                                                 implemented in
//   Representation, normal form, semantics, Limits  here   detail/value/FPRep.h
//   FP_BIAS, FP_MAX_WIDTH; the tables fp_pow10, signval,  FPTextWrite.cpp,
//     SPI120                                               FPFunc.cpp
//   class BigFP: construction (int, every other integer   FP.cpp (the text
//     type, double, text, BigInt), copy and move,          constructor:
//     assignment, swap, compound assignment, ++ --,        FPTextRead.cpp)
//     Normalize, Dump, conversions to every arithmetic
//     type and bool, accessors
//   Fixed widths: BigFP16, BigFP32, closed under the       here (the
//     operations, and their forms of the functions         mechanism: Int.h)
//   Mixed forms with every integer type                    here
//   Arithmetic: + - *                                      FPAddMul.cpp
//     /                                                    FPDiv.cpp
//     unary - +, abs                                       FP.cpp
//     (on values in limb form; up to width 68 + - * and     detail/value/FPNum.h,
//     the powers with the limbs in registers)              detail/value/FPRegs.h
//   Comparison: == != < > <= >=                            FP.cpp
//   Decimal text: << to_string, max_digits10, setdigits    FPTextWrite.cpp
//     >>                                                   FPTextRead.cpp
//     (what the two share: detail/value/FPText.h)
//   trunc, inv, sqrt, pow(x, n), ldexp                     FPFunc.cpp (the
//                                                          powers: FPPow.cpp)
//   exp_help, exp, log_help, log, pow(x, y)                FPFunc.cpp
//   pi_help, cos_help, sin_help, cos, sin, tan             FPFunc.cpp
//   floor, ceil, round, fmod, frexp (exact)                FPRound.cpp
//   cbrt, hypot                                            FPRoots.cpp
//   e_help, ln2_help, exp2, expm1, log2, log10, log1p      FPExpLog.cpp
//   sinh, cosh, tanh, asinh, acosh, atanh                  FPHyperbolic.cpp
//   atan, atan2, asin, acos                                FPInverseTrig.cpp
//     (these compute at a working precision, detail/working/Ext.h  FPExt.cpp,
//     and detail/working/ExtMath.h, and round once to nearest)     FPExtMath.cpp
//   the rest of <cmath>: signbit ... fpclassify, fabs,    FPCmath.cpp
//     fmin, fmax, copysign, ilogb, logb, scalbn, scalbln,
//     nextafter, nexttoward, fdim, fma, modf, remainder,
//     remquo, lround, llround, lrint, llrint, pow(x, n)
//     of every integer type, pow(x, y) of two BigFP
//   tgamma, lgamma, erf, erfc                              FPGamma.cpp
//   The correctly rounded family (a direction as the     FPRounded.cpp
//     last argument): add, sub, mul, div, fma, sqrt,       (the core:
//     cbrt, hypot, the constants, BigFP(w, d, r)           detail/working/Round.h)
//     exp, log, sin, cos, tan, pow                         FPRoundedFunc.cpp,
//                                                          FPExtTrig.cpp
//     exp2 ... acos with a direction                       their files above
//     BigFP(w, text, r)                                    FPRoundedText.cpp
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
//   v op x, x op v   width of x                       v of any integer type converted by
//                                                     BigFP(x's width, v) first, never
//                                                     through a double
//   ++x, x++         width of x                       x + 1 (--x: x - 1)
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
//   T(x), explicit   -                                T any other integer type: as long
//                                                     long(x), in T's range; float, long
//                                                     double: nearest, as double(x);
//                                                     bool: x != 0
//   fixed widths     BigFP16 / BigFP32                every form above with a BigFP16 or
//                                                     BigFP32 operand returns that type
//   exponent range   -                                a result beyond it throws
//                                                     std::overflow_error or std::underflow_error
//   text out         0.ddd...En                       at most 2(w-4) - 1 digits, the last one
//                                                     rounded, trailing zeros removed
//   to_string(x, d)  0.ddd...En                       exactly d digits, the exact value
//                                                     rounded to nearest, ties to even
//   text in          [+-]?(d+[.d*]|.d+)([eE][+-]?d+)? other text: std::invalid_argument
//
// Text written and read back writes the same text again, but at the widths
// and magnitudes that Limits names (text out), and except text that denotes a
// value of the width exactly, which reads as that value (see
// BigFP(int, const char*)); the round-trip form to_string(x, max_digits10(w))
// reads back as x itself. Elementary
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
// the conversions to double, float and long double, to_string(x, d) (which
// round the exact value once; d runs from 1 to 10^6, at a cost below d^1.6)
// and the functions
// computed at a working precision: cbrt, hypot, e_help, ln2_help, exp2, expm1,
// log2, log10, log1p, sinh, cosh, tanh, asinh, acosh, atanh, atan, atan2, asin
// and acos. Those compute at least 32 bits beyond the mantissa, with an error
// there that detail/working/ExtMath.h and each function's block bound in units of the
// working precision's last place (below 2^12 of them up to width 256), and
// round once: each result is within half a unit in the last place of the
// exact value and that error more, less than 2^-20 of a unit up to width 256
// (docs/accuracy.md holds the error measured). They are not correctly
// rounded: an exact value within that error of a midpoint can come out on
// the wrong side. Exact values come out exact
// (cbrt(27) is 3, hypot(3, 4) is 5, log2(8) is 3, exp2(10) is 1024). floor,
// ceil, round, fmod, frexp and ldexp are exact. The other results are those of
// their truncating steps, not the exact value rounded, and fall short of it
// as below (n = 8(w - 4); docs/accuracy.md holds the accuracy measured against
// MPFR at widths 8 to 128, region by region; the functions above are the way
// to a result within half a unit):
//   a + b, a - b both operands are truncated to the larger exponent, and a sum
//                of like signs drops one headroom bit of each: it lies within
//                3 units in the last place below the exact sum in magnitude,
//                and with u the unit of 1's last bit, 1 + u is 1 and
//                (1 + u) + u is 1, below 1 + u.
//                No guard bit: with b in the binade below a, b's last bit is
//                dropped first, so a difference that cancels k leading bits
//                keeps only about n - k of them, none at the end:
//                1 - (1 - 2^-(n-1)) is 2^-(n-2), twice the exact value. A sum
//                of unlike signs is such a difference.
//   a * b        within 4 units in the last place below the exact product.
//   a / b        each of the w/4 - 1 steps adds about 30 bits, so the quotient
//                holds about min(n - 1, 30(w/4 - 1)) bits, on either side of
//                the exact one: 30 at widths 8 to 11, 90 of 95 at 16, 210 of
//                223 at 32, about 450 of 479 at 64 and 930 of 991 at 128 (the
//                bound of FPDiv.cpp: at least 28(w/4 - 1) - 4).
//   text out     the last digit rests on division and on powers of ten, whose
//                error grows with the decimal exponent E: the relative error
//                is about max(|E| 2^-(8w-36), 2^-(30(w/4-1))). At widths 9 to
//                11, 14, 15, 19 and 23 from |E| of about 10 to 50 up, and at
//                the other widths up to 21 from the |E| where that exceeds the
//                digits printed (measured: about 230 at width 8, 2e4 at 12,
//                7e4 at 13, 1.5e6 at 16, 3.7e6 at 17, 1.4e7 at 18, 9e7 at 20,
//                1.5e8 at 21; none up to 3.2e8 at 22, 24, 32, 64 and 128),
//                the last digits are off by that much, and the text read back
//                may write other last digits: at width 16
//                0.96202899600462304203428E1457641 reads back as a value
//                written ...429E1457641, and that text as one written
//                ...43E1457641. Values from 1 up that lie up to about 5.6e-17
//                relative above a power of ten are written as that power at
//                every width, which from width 16 up is fewer digits than the
//                text holds (10^10 (1 + 2^-55) is 0.1E11); below 1 such values
//                keep their digits.
//   text in      with an exponent, the nearest value (ties to even); of text
//                with more than 5000 significant digits and |E| up to 5000
//                the further digits only mark the value as above the first
//                5000's (the nearest value but within 10^-5000 relative of a
//                midpoint, where it may be the lower neighbour). Without an
//                exponent, the digits are accumulated with the width's
//                arithmetic and divided once by a power of ten: the division's
//                bits less about log2 of the digit count ("3125.64187843220"
//                is 1075 units off at width 64; 10^6 digits keep about 10 of
//                31 bits at width 8, 74 of 95 at 16, 459 of 479 at 64).
//   inv          truncated, within two units in the last place.
//   sqrt         from width 12 up within the bits of a / b, on either side of
//                the root; the root of an exact square is not exact (measured
//                up to 2^16 units off at width 64 and 2^39 at 128). At widths
//                8 and 9 the 4 steps do not converge from the seed: the
//                relative error is up to 2^-15 (about 16 correct bits;
//                sqrt(BigFP(8, 1e10)) is 0.1000005E6); at widths 10 and 11 up
//                to 2^-28.
//   pow(x, n)    about log2 |n| + 2 bits lost (33 for |n| near 2^31: none left
//                at width 8), and for n < 0 the bits of a / b.
//   exp          about log2 |x| bits lost for large |x|, some 35 near the ends
//                of the range (none left at width 8); for x < 0 the bits of
//                a / b besides.
//   log          away from 1 about as many bits as the ln 2 of log(x) holds:
//                27, 29, 57, 87, 129, 170, 334 and 660 at widths 8, 9, 12, 16,
//                24, 32, 64 and 128 (each of the k steps of l adds l's error),
//                and fewer where the series at y near 1/2 leaves its tail
//                (about 2^-70 at width 16, 2^-135 at 32): measured down to 72,
//                136, 267 and 523 bits at widths 16, 32, 64 and 128, for x just
//                above 2^k or in (1/2, 1). Just above 1 (x < 17/16) the width's
//                bits less a few. Just below 1, x - 1 drops x's last bit about
//                half the time (see a - b), so log(1 - d) keeps about
//                log2(d 2^(n-1)) correct bits, none for d near 2^-(n-1). At
//                width 8 the k steps of l each truncate: ln x of x = 2^k is up
//                to 30 % low (22 % at k = 8e8); at width 9 up to 0.2 %, at
//                width 10 up to 2^-18.
//   pow(x, y)    the error of ln x multiplied by |y ln x|, and that of exp; for
//                x = 1 - d just below 1 and y = u/d that of log just below 1,
//                so that for d near 2^-(n-1) no correct bit may be left (0 to 1
//                measured at every width, against the width's bits less a few
//                for x = 1 + d).
//   pi_help      27, 32, 58, 91, 153, 217, 471 and 980 bits at widths 8, 9, 12,
//                16, 24, 32, 64 and 128.
//   cos, sin,    about log2 |x| bits lost far from 0 (at width 8 none left
//   tan          beyond about 1e7); near a zero of the result
//                (sin near k pi, cos near pi/2 + k pi, tan near k pi for
//                k != 0) and near a pole of tan the relative error grows as one
//                over the distance, from the absolute error of the reduction.
//                Small results of tan keep the width's accuracy (tan(1e-20) is
//                1e-20 to the last bits).
#pragma once

#include "Int.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <type_traits>
#include <string_view>
#include <utility>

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
    // The 128-bit types are taken in both -std=c++20 and -std=gnu++20, as
    // BigFP(w, BigInt(17, v)).
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, int>)
    BigFP(int w, T v) : BigFP(w, BigInt(bigfp::detail::exact_width<T>, v))
    {
    }
    // d at width w: exact from width 11 up; at widths 8 to 10 the mantissa keeps
    // the bits of floor(|d| * 2^e) with e = 8w - 32 - trunc(log2|d| + 3).
    // Throws std::domain_error for NaN and infinities.
    BigFP(int w, double d);
    // d rounded once in direction r to width w (exact from width 11 up; see
    // the correctly rounded family below).
    BigFP(int w, double d, std::float_round_style r);
    // The exact value of the text (the grammar above, with or without an
    // exponent) rounded once in direction r to width w (see the correctly
    // rounded family below); the exceptions of BigFP(w, text).
    BigFP(int w, const char* text, std::float_round_style r);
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
    // The same for text of any length in a view (or a std::string); a view
    // that holds a '\0' throws std::invalid_argument.
    BigFP(int w, std::string_view text);
    // The integer m at width w: exact while |m| < 2^(n-1), otherwise its
    // magnitude truncated toward zero to the n - 1 bits of the mantissa.
    // Throws std::overflow_error when the value is beyond the exponent range.
    BigFP(int w, const BigInt& m);
    // A copy of src, with src's width.
    BigFP(const BigFP& src);
    // src's value and width. Up to width 132 the mantissa is copied; a wider src
    // hands over its heap array and is left a zero of width 8 that takes the
    // width of the next BigFP of another width assigned to it (so that
    // std::swap, std::sort and the containers, which assign to the values
    // they moved from, keep every value and width).
    BigFP(BigFP&& src) noexcept;
    ~BigFP() = default;

    // ---- Assignment -----------------------------------------------------------
    // The target keeps its width. From another width the value is converted:
    // the mantissa is truncated toward zero when the target is narrower, and
    // a value beyond the range throws std::overflow_error /
    // std::underflow_error, leaving the target as it was. Each returns the
    // target. A value moved from (above) takes the source's width instead.
    BigFP& operator=(const BigFP& src);
    // As the copy assignment; when the widths are equal it cannot throw: up to
    // width 132 the mantissa is copied (src keeps its value), beyond the values
    // are exchanged (src gets the target's).
    BigFP& operator=(BigFP&& src);
    // d converted at the target's width, as by BigFP(width, d).
    BigFP& operator=(double d);
    // v of any integer type converted at the target's width, as by
    // BigFP(width, v) (never through a double).
    template <bigfp::detail::integer_type T>
    BigFP& operator=(T v)
    {
        return *this = BigFP(width, v);
    }
    // Exchanges the two values with their widths; nothing is converted or
    // allocated.
    void swap(BigFP& other) noexcept;

    // x op= y is x = x op y: the same result, with the same exceptions (x is
    // left unchanged when one is thrown). +=, -= and *= with a BigFP write
    // into x's own storage, without a temporary.
    BigFP& operator+=(const BigFP& b);
    BigFP& operator-=(const BigFP& b);
    BigFP& operator*=(const BigFP& b);
    BigFP& operator/=(const BigFP& b);
    BigFP& operator+=(double d);
    BigFP& operator-=(double d);
    BigFP& operator*=(double d);
    BigFP& operator/=(double d);
    // With an integer v of any type: x = x op v, v converted exactly as the
    // mixed operators below convert it.
    template <bigfp::detail::integer_type T>
    BigFP& operator+=(T v)
    {
        return *this = *this + v;
    }
    template <bigfp::detail::integer_type T>
    BigFP& operator-=(T v)
    {
        return *this = *this - v;
    }
    template <bigfp::detail::integer_type T>
    BigFP& operator*=(T v)
    {
        return *this = *this * v;
    }
    template <bigfp::detail::integer_type T>
    BigFP& operator/=(T v)
    {
        return *this = *this / v;
    }
    // ++x is x += 1 and --x is x -= 1 (the rules of + and -, with their
    // exceptions); the postfix forms return the value before.
    BigFP& operator++();
    BigFP& operator--();
    BigFP operator++(int);
    BigFP operator--(int);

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
    // Truncated toward zero to any other integer type T (the 128-bit ones
    // included); throws std::overflow_error when that lies outside T's range
    // (static_cast<unsigned>(-0.5) is 0, static_cast<unsigned>(-1.0) throws).
    template <bigfp::detail::integer_type T>
        requires(!std::same_as<T, long long> && !std::same_as<T, bool>)
    explicit operator T() const
    {
        return bigfp::detail::join_bits<T>(integer_bits(8 * sizeof(T), bigfp::detail::signed_integer<T>));
    }
    // The nearest float and long double, ties to even, as double(x); below
    // the normal range the nearest subnormal or zero; beyond the type's
    // largest finite value std::overflow_error.
    explicit operator float() const;
    explicit operator long double() const;
    // Whether x is non-zero (so `if (x)` reads as for a double).
    explicit operator bool() const { return exponent != 0; }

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
    // Defined inline by the library's sources (detail/value/FPRep.h), its only users.
    struct Blank {};
    inline BigFP(int w, Blank);
    // The low 128 bits of trunc(x), once it is known to fit `bits` bits
    // (see bigfp::detail::checked_bits); otherwise std::overflow_error.
    bigfp::detail::Bits128 integer_bits(int bits, bool is_signed) const;

    int width;
    int sign;
    BigInt mantissa;
    int exponent;
    // Fills the object's tail, which would otherwise be padding: compilers
    // build a returned BigFP in place as the base of a fixed width only when
    // the base has no tail padding (which a derived class could reuse), so
    // that the fixed-width forms need no copy. Always 0; no operation reads it.
    int tail_ = 0;

    friend struct BigFPRep;
};

// ---- Fixed widths ----------------------------------------------------------
// BigFP16 and BigFP32: BigFP values of width 16 (95 significant bits, 23
// decimal digits written) and 32 (223 bits, 55 digits). They add no fields:
// every BigFP operation applies, and assignment keeps the width. They are
// made like a double: zero by default, implicitly from a double (exactly),
// from any integer type and from a BigFP of any width (converted as
// assignment converts it), so results of arithmetic initialise and return
// them; explicitly from text and from a BigInt. swap takes two values of the
// same fixed type only, so that neither can take another width.
//
// Closed under the operations (see Int.h, "The fixed widths closed under the
// operations"): every operator, function and mixed form whose operands
// include one fixed width, the others that type, BigFP, a double or an
// integer, returns that type with the bits and exceptions of the BigFP form;
// so do x op= y, ++x and x++. Two different fixed widths in one operation
// keep the BigFP form, which throws std::invalid_argument.
template <class Derived, int W>
class FixedWidthFP : public BigFP {
public:
    using fixed_type = Derived;
    using base_type = BigFP;
    static constexpr int fixed_width = W;

    FixedWidthFP() : BigFP(W, 0) {}
    FixedWidthFP(double d) : BigFP(W, d) {}
    template <bigfp::detail::integer_type T>
    FixedWidthFP(T v) : BigFP(W, v)
    {
    }
    explicit FixedWidthFP(const char* text) : BigFP(W, text) {}
    explicit FixedWidthFP(std::string_view text) : BigFP(W, text) {}
    explicit FixedWidthFP(const BigInt& m) : BigFP(W, m) {}
    FixedWidthFP(const BigFP& src) : BigFP(W, 0) { BigFP::operator=(src); }
    // As the copy, but src is moved (then converted if its width is not W).
    FixedWidthFP(BigFP&& src) : BigFP(std::move(src)) { to_width(); }
    // The BigFP that make() returns, made in place: the fixed-width forms
    // build their results so, with no copy (a result of another width would
    // be converted as assignment converts it).
    template <class Make>
    FixedWidthFP(bigfp::detail::made_by, Make&& make) : BigFP(make())
    {
        to_width();
    }

    Derived& operator=(const BigFP& src)
    {
        BigFP::operator=(src);
        return self();
    }
    Derived& operator=(double d)
    {
        BigFP::operator=(d);
        return self();
    }
    template <bigfp::detail::integer_type T>
    Derived& operator=(T v)
    {
        BigFP::operator=(v);
        return self();
    }

    // BigFP's compound assignments, returning the fixed type.
    template <class T>
    Derived& operator+=(const T& v)
    {
        BigFP::operator+=(v);
        return self();
    }
    template <class T>
    Derived& operator-=(const T& v)
    {
        BigFP::operator-=(v);
        return self();
    }
    template <class T>
    Derived& operator*=(const T& v)
    {
        BigFP::operator*=(v);
        return self();
    }
    template <class T>
    Derived& operator/=(const T& v)
    {
        BigFP::operator/=(v);
        return self();
    }
    Derived& operator++()
    {
        BigFP::operator++();
        return self();
    }
    Derived& operator--()
    {
        BigFP::operator--();
        return self();
    }
    Derived operator++(int)
    {
        Derived old(self());
        BigFP::operator++();
        return old;
    }
    Derived operator--(int)
    {
        Derived old(self());
        BigFP::operator--();
        return old;
    }

    friend void swap(Derived& a, Derived& b) noexcept { a.swap(b); }
    friend void swap(Derived&, BigFP&) = delete;
    friend void swap(BigFP&, Derived&) = delete;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    void to_width()
    {
        if (GetWidth() == W) return;
        BigFP r(W, 0);
        r = static_cast<const BigFP&>(*this);
        BigFP::swap(r);
    }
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

// A BigFP result takes the fixed width of any fixed-width BigFP operand.
namespace bigfp::detail {
template <>
inline constexpr fixed_rule rule_of<BigFP> = fixed_rule::any_operand;
}  // namespace bigfp::detail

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

// With an integer v of any type (bool, the character types and the 128-bit
// types included), v is converted at x's width as BigFP(x.GetWidth(), v)
// (exact while it fits n - 1 bits, every 64-bit value from width 13 up),
// never through a double, and then combined as the double form combines its
// converted d: x + v and v + x are BigFP(w, v) + x, x - v is
// -BigFP(w, v) + x, v - x is BigFP(w, v) - x, x * v and v * x are
// x * BigFP(w, v), x / v is x / BigFP(w, v), v / x is BigFP(w, v) / x.
// Where BigFP(w, double(v)) is that same value the result is the double
// form's, bit for bit.
namespace bigfp::detail {
// Whether the double form with double(v) gives the bits of the integer form:
// from width 11 up BigFP(w, d) is exact, and a v of |v| <= 2^53 is a double
// and fits the n - 1 >= 55 bits there, so both convert v to the same value
// (the normal form is unique). The mixed forms then take the double form,
// whose products by a double have their own faster path.
template <integer_type T>
constexpr bool same_as_double(int w, T v)
{
    if (w < 11) return false;
    if constexpr (sizeof(T) < 7) {
        return true;
    } else {
        constexpr T limit = T(1) << 53;
        if constexpr (signed_integer<T>)
            return v >= -limit && v <= limit;
        else
            return v <= limit;
    }
}
}  // namespace bigfp::detail

template <bigfp::detail::integer_type T>
BigFP operator+(const BigFP& x, T v)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return x + static_cast<double>(v);
    return BigFP(x.GetWidth(), v) + x;
}
template <bigfp::detail::integer_type T>
BigFP operator+(T v, const BigFP& x)
{
    return x + v;
}
template <bigfp::detail::integer_type T>
BigFP operator-(const BigFP& x, T v)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return x - static_cast<double>(v);
    return -BigFP(x.GetWidth(), v) + x;
}
template <bigfp::detail::integer_type T>
BigFP operator-(T v, const BigFP& x)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return static_cast<double>(v) - x;
    return BigFP(x.GetWidth(), v) - x;
}
template <bigfp::detail::integer_type T>
BigFP operator*(const BigFP& x, T v)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return x * static_cast<double>(v);
    return x * BigFP(x.GetWidth(), v);
}
template <bigfp::detail::integer_type T>
BigFP operator*(T v, const BigFP& x)
{
    return x * v;
}
template <bigfp::detail::integer_type T>
BigFP operator/(const BigFP& x, T v)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return x / static_cast<double>(v);
    return x / BigFP(x.GetWidth(), v);
}
template <bigfp::detail::integer_type T>
BigFP operator/(T v, const BigFP& x)
{
    if (bigfp::detail::same_as_double(x.GetWidth(), v)) return static_cast<double>(v) / x;
    return BigFP(x.GetWidth(), v) / x;
}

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

// An integer v of any type is converted as BigFP(x.GetWidth(), v) (see the
// mixed arithmetic above), never through a double: for the 64-bit
// n = 2^53 + 1, BigFP32(n) == n is 1.
#define BIGFP_FP_COMPARE(op)                                                                       \
    template <bigfp::detail::integer_type T>                                                       \
    int operator op(const BigFP& x, T v)                                                           \
    {                                                                                              \
        if (bigfp::detail::same_as_double(x.GetWidth(), v)) return x op static_cast<double>(v);    \
        return x op BigFP(x.GetWidth(), v);                                                        \
    }                                                                                              \
    template <bigfp::detail::integer_type T>                                                       \
    int operator op(T v, const BigFP& x)                                                           \
    {                                                                                              \
        if (bigfp::detail::same_as_double(x.GetWidth(), v)) return static_cast<double>(v) op x;    \
        return BigFP(x.GetWidth(), v) op x;                                                        \
    }
BIGFP_FP_COMPARE(==)
BIGFP_FP_COMPARE(!=)
BIGFP_FP_COMPARE(<)
BIGFP_FP_COMPARE(>)
BIGFP_FP_COMPARE(<=)
BIGFP_FP_COMPARE(>=)
#undef BIGFP_FP_COMPARE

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
// the text of its magnitude. The cost grows as d^1.5 or so (divide and
// conquer on Karatsuba's and Toom-3's products): about 2x mpfr_get_str at d
// = 10^4, 2.4x at 10^5 and 3.5x at 10^6 (0.2 s) on the development machine.
// d < 1 throws std::invalid_argument, d > 10^6 std::length_error.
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

// ---- Text in the caller's characters, as <charconv> writes and reads it ---------
// to_chars writes into [first, last) and returns {end of the text, errc{}},
// or {last, errc::value_too_large} when the text does not fit (the contents
// of [first, last) then unspecified); from_chars reads from [first, last).
// Neither writes a NUL or touches the locale; neither throws but
// std::bad_alloc. At widths up to 64 neither allocates for up to 390
// significant digits (every shortest form; %e, %g and %f with that many
// digits in all; texts read) unless the value lies within 2^-1400 of a unit
// of its last digit from a half-way point (2^-3800 at up to 146 digits,
// every shortest form), which no known value of a large exponent reaches and
// none of a small one can: there the scratch moves to the heap, as it does
// for more digits and at larger widths.
//
// The shortest forms write the fewest significant digits that from_chars
// reads back as x itself, and of those the nearest to x:
//   to_chars(f, l, x)            the shorter of the fixed and the scientific
//                                form ("2.5", "1e+30", "0.001"), fixed on a tie
//   ..., chars_format::scientific   d.ddde+XX (at least two exponent digits)
//   ..., chars_format::fixed        ddd.ddd, every integer digit written
//   ..., chars_format::general      fixed for decimal exponents -4 to 5, else
//                                   scientific (as for double)
// With a precision p the exact value of x is rounded once to nearest, ties to
// even, as printf writes a double (and mpfr_sprintf with MPFR_RNDN): %.pe,
// %.pf and %.pg (p = 0 is 1 digit for general; trailing zeros removed there).
// A negative p is 6, as printf takes it; p above 10^8 gives value_too_large.
// Zero is "0", "0e+00", "0.000" and so on; a negative value has a leading
// '-' (also where it rounds to zero: "-0.00"). chars_format::hex writes
// printf's %a without "0x": "1.8p+1" for 3, the leading digit 1 and the n - 2
// bits below it in hex digits, trailing zeros removed (exact); with a
// precision p, p digits rounded to nearest with ties to even (a carry can
// make the leading digit 2: "2p+0"), a negative p giving the exact form.
std::to_chars_result to_chars(char* first, char* last, const BigFP& x);
std::to_chars_result to_chars(char* first, char* last, const BigFP& x, std::chars_format fmt);
std::to_chars_result to_chars(char* first, char* last, const BigFP& x, std::chars_format fmt, int precision);
// Reads -?(d+[.d*]|.d+)([eE][+-]?d+)? from first on, at x's width, as
// std::from_chars reads a double: no leading space or '+'; an exponent that
// has no digit is not part of the number; with chars_format::fixed no
// exponent is read, with chars_format::scientific one is required. The value
// is the nearest of the width to the exact decimal, ties to even, however
// many digits the text has. Returns {end of the number, errc{}} and sets x;
// With chars_format::hex: -?(h+[.h*]|.h+)([pP][+-]?d+)?, hex digits without
// "0x" and an optional binary exponent in decimal, as std::from_chars reads it.
// {first, errc::invalid_argument} when no number starts there (NaN
// included); {end of the number,
// errc::result_out_of_range} when the nearest value lies beyond the width's
// exponent range (infinity too, and texts of more than 2^28 significant
// digits). x is left unchanged but on success. Every text to_chars writes
// reads back as the value written.
std::from_chars_result from_chars(const char* first, const char* last, BigFP& x,
                                  std::chars_format fmt = std::chars_format::general);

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
// Mercator sum b - b^2/2 + ... - b^(4w)/(4w) of ln x around 1, b = x - 1;
// any argument is accepted and the fixed sum returned. The 4w terms reach the
// width on 3/4 <= x <= 5/4, where the omitted tail is below 2^-(8w) of ln x:
// there the result is within about log2(4w) + 2 bits of the width (29 bits at
// widths 9 to 11, where the division of each term holds about 30), and below
// 1 also off by the last bit of x that b = x - 1 can drop. Farther from 1 the
// tail, about |b|^(4w+1) / ((4w + 1)(1 - |b|)), remains: about 4w + log2(4w)
// correct bits at x = 1/2 (70 at width 16), and below 1/4 few
// (log_help(3e-4) is -4.72 for -8.11 at width 16).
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
// 8 to 128, 192, 256, 384, 512, 768 and 1024 from a table the build computes
// so); the rules of log(x, l) apply.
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
// to 128, 192, 256, 384, 512, 768 and 1024 take the value from a table the
// build computes with these steps.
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
// A period count that does not fit an int (|x| beyond 2^31 2pi = 1.3493e10 for
// cos and sin, 2^31 pi = 6.7465e9 for tan) throws std::domain_error, and so
// does, at width 8 from about half of these (6.7465e9 and 3.373e9), an r that
// the width's precision leaves beyond two periods of 0; a cosine that comes
// out exactly 0 makes tan throw std::domain_error.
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

// ---- The rest of <cmath>: classification, exact operations, integer rounding ----------
// As <cmath> spells them, so that generic code finds them by argument-dependent
// lookup (using std::fabs; fabs(x)). Every BigFP is finite, and normal or
// zero: there are no infinities, NaNs, subnormals or -0, so what IEEE arithmetic
// signals with those throws here, as the functions above do. Functions of two
// or three BigFP operands throw std::invalid_argument when their widths differ.
// Unless stated otherwise a result has its (first) argument's width.
//
// Classification, exact and throwing nothing: signbit is x < 0; isfinite is
// always true, isnan and isinf always false; isnormal is x != 0; fpclassify
// is FP_ZERO for zero and FP_NORMAL otherwise.
bool signbit(const BigFP& x);
bool isfinite(const BigFP& x);
bool isnan(const BigFP& x);
bool isinf(const BigFP& x);
bool isnormal(const BigFP& x);
int fpclassify(const BigFP& x);
// |x|, exact (as abs).
BigFP fabs(const BigFP& x);
// The smaller and the larger operand, exact (equal operands are one value).
BigFP fmin(const BigFP& x, const BigFP& y);
BigFP fmax(const BigFP& x, const BigFP& y);
// |x| with the sign of y, exact; the result is never -0 (copysign(0, -1) is 0).
BigFP copysign(const BigFP& x, const BigFP& y);
// The exponent of x as an integer: floor(log2 |x|), exact (ilogb(1) is 0,
// ilogb(0.75) is -1). x = 0 throws std::domain_error.
int ilogb(const BigFP& x);
BigFP logb(const BigFP& x);
// x * 2^n, exact, as ldexp; scalbln takes a long n. A result beyond the
// exponent range throws std::overflow_error / std::underflow_error.
BigFP scalbn(const BigFP& x, int n);
BigFP scalbln(const BigFP& x, long n);
// The neighbour of x in the direction of y: y itself when x == y, otherwise
// the next value of x's width toward y. The values next to 0 are +-2^(n - 1 -
// FP_BIAS), the smallest normal magnitudes (there are no subnormals), and the
// step from +-that smallest toward 0 gives 0. nexttoward compares with a
// long double exactly (NaN throws std::domain_error) or with a BigFP as
// nextafter does; a step beyond the largest magnitude (toward an infinity or
// a long double beyond the range) throws std::overflow_error.
BigFP nextafter(const BigFP& x, const BigFP& y);
BigFP nexttoward(const BigFP& x, long double y);
BigFP nexttoward(const BigFP& x, const BigFP& y);
// The exact operations of two and three operands: each result is the exact
// value rounded once to the nearest value of the width, ties to even (exact
// whenever the width holds it). fdim(x, y) is x - y for x > y and 0
// otherwise; fma(x, y, z) is x y + z with a single rounding. A result beyond
// the exponent range throws std::overflow_error, a non-zero one below it
// std::underflow_error.
BigFP fdim(const BigFP& x, const BigFP& y);
BigFP fma(const BigFP& x, const BigFP& y, const BigFP& z);
// Splits x into an integral part, stored at *iptr, and a fractional part,
// returned, both exact and with x's sign (a zero part is 0): modf(-2.5) is
// -0.5 with -2. A null iptr throws std::invalid_argument.
BigFP modf(const BigFP& x, BigFP* iptr);
// x - q y with q the integer nearest to x / y, ties to even (IEEE remainder):
// exact, |result| <= |y| / 2 (remainder(5, 2) is 1, remainder(7, 2) is -1).
// remquo also stores at *quo the sign of x / y times |q| mod 8 (0 when that
// is 0). y = 0 throws std::domain_error, a non-zero result below the exponent
// range std::underflow_error, a null quo std::invalid_argument.
BigFP remainder(const BigFP& x, const BigFP& y);
BigFP remquo(const BigFP& x, const BigFP& y, int* quo);
// x rounded to an integer: lround and llround with halves away from zero
// (as round), lrint and llrint to nearest with halves to even (the rounding
// of the arithmetic of <cfenv>'s default mode: lrint(2.5) is 2, lrint(3.5)
// is 4). A result outside the return type's range throws std::overflow_error.
long lround(const BigFP& x);
long long llround(const BigFP& x);
long lrint(const BigFP& x);
long long llrint(const BigFP& x);

// ---- Powers of any integer type, and of a BigFP exponent ---------------------------------
namespace bigfp::detail {
BigFP pow_signed(const BigFP& x, long long n);
BigFP pow_unsigned(const BigFP& x, unsigned long long n);
}  // namespace bigfp::detail
// x^n for an integer n of any type: the recursive squaring of pow(x, int),
// bit for bit the same result whenever n fits an int (pow(x, std::size_t(3))
// is pow(x, 3)), and the same steps beyond; the errors of pow(x, int).
template <std::integral T>
    requires(!std::same_as<T, int> && !std::same_as<T, bool>)
BigFP pow(const BigFP& x, T n)
{
    if constexpr (std::is_signed_v<T>)
        return bigfp::detail::pow_signed(x, static_cast<long long>(n));
    else
        return bigfp::detail::pow_unsigned(x, static_cast<unsigned long long>(n));
}
// x^y for two BigFP, correctly rounded to nearest, ties to even: pow(x, y,
// std::round_to_nearest) of the rounded family below (unlike pow(x, double),
// which keeps its defined steps); exact powers come out exact (pow(4, 0.5) is
// 2, pow(-2, 3) is -8). pow(x, 0) is 1
// and pow(0, y > 0) is 0. A negative x with a y that is not an integer, and
// pow(0, y < 0), throw std::domain_error; a result beyond the exponent range
// std::overflow_error / std::underflow_error.
BigFP pow(const BigFP& x, const BigFP& y);

// ---- Gamma and error functions ---------------------------------------------------------
// Computed at a working precision and rounded once to the nearest value of
// the width, like the functions above: before the rounding each result is
// within 2^-(n+20) of the exact value relative, so it lies within half a unit
// of its last bit and a tiny fraction more (the test against MPFR holds them
// to half a unit and 2^-8 of a unit). Exact values come out exact
// (tgamma(5) is 24, lgamma(1) is 0, erf(0) is 0, erfc(0) is 1).
//
// Gamma: tgamma(x) = Gamma(x), lgamma(x) = ln |Gamma(x)|. At 0 and the
// negative integers (the poles) both throw std::domain_error; a tgamma beyond
// the exponent range throws std::overflow_error (x above about 4.47e7) or
// std::underflow_error (x far below 0). Next to the zeros of ln |Gamma| (x
// near 1 and 2, -2.457...) lgamma evaluates at the precision the cancellation
// needs, at up to a few times the cost.
BigFP tgamma(const BigFP& x);
BigFP lgamma(const BigFP& x);
// erf(x) = 2/sqrt(pi) int_0^x e^(-t^2) dt and erfc(x) = 1 - erf(x), erfc with
// its relative accuracy kept in the tail (erfc(10) is 2.088e-45 to the last
// bit). erf of large |x| is +-1; erfc of x below about -sqrt(n ln 2) is 2, and
// an erfc below the exponent range (x beyond about 27000) throws
// std::underflow_error.
BigFP erf(const BigFP& x);
BigFP erfc(const BigFP& x);

// ---- The correctly rounded family ----------------------------------------------------------
// Beside the operations and functions above, whose results are defined by
// their steps, each of these returns the exact value rounded once, in the
// direction r, to the n - 1 = 8(w - 4) - 1 significant bits of its width:
// round_to_nearest (ties to even), round_toward_zero, round_toward_infinity,
// round_toward_neg_infinity. std::round_indeterminate throws
// std::invalid_argument. A rounded result beyond the exponent range throws
// std::overflow_error / std::underflow_error; there is no negative zero (an
// exact zero is +0 in every direction). Operands of one call must have one
// width, else std::invalid_argument. The operations are formed exactly on
// limbs; the functions evaluate with a proven error bound and evaluate again
// with more bits while that bound leaves the rounding open (Ziv's strategy).
//
//   add, sub, mul    a + b, a - b, a b
//   div              a / b; b = 0 throws std::domain_error
//   fma              a b + c with one rounding
//   sqrt             x < 0 throws std::domain_error
//   pi_help, e_help, ln2_help   the constants at width w
//   BigFP(w, d, r), BigFP(w, text, r)   a double, decimal text
//   cbrt, hypot      formed exactly on limbs, as sqrt
//   exp2 ... acos    as their nearest forms above, which are these functions
//                    with round_to_nearest, with the same domains and errors
BigFP add(const BigFP& a, const BigFP& b, std::float_round_style r);
BigFP sub(const BigFP& a, const BigFP& b, std::float_round_style r);
BigFP mul(const BigFP& a, const BigFP& b, std::float_round_style r);
BigFP div(const BigFP& a, const BigFP& b, std::float_round_style r);
BigFP fma(const BigFP& a, const BigFP& b, const BigFP& c, std::float_round_style r);
BigFP sqrt(const BigFP& x, std::float_round_style r);
BigFP pi_help(int w, std::float_round_style r);
BigFP e_help(int w, std::float_round_style r);
BigFP ln2_help(int w, std::float_round_style r);
BigFP cbrt(const BigFP& x, std::float_round_style r);
BigFP hypot(const BigFP& x, const BigFP& y, std::float_round_style r);
BigFP exp2(const BigFP& x, std::float_round_style r);
BigFP expm1(const BigFP& x, std::float_round_style r);
BigFP log2(const BigFP& x, std::float_round_style r);
BigFP log10(const BigFP& x, std::float_round_style r);
BigFP log1p(const BigFP& x, std::float_round_style r);
BigFP sinh(const BigFP& x, std::float_round_style r);
BigFP cosh(const BigFP& x, std::float_round_style r);
BigFP tanh(const BigFP& x, std::float_round_style r);
BigFP asinh(const BigFP& x, std::float_round_style r);
BigFP acosh(const BigFP& x, std::float_round_style r);
BigFP atanh(const BigFP& x, std::float_round_style r);
BigFP atan(const BigFP& x, std::float_round_style r);
BigFP atan2(const BigFP& y, const BigFP& x, std::float_round_style r);
BigFP asin(const BigFP& x, std::float_round_style r);
BigFP acos(const BigFP& x, std::float_round_style r);
// e^x, ln x (x <= 0 throws std::domain_error), and sin, cos, tan for |x|
// below 2^65536 (beyond, std::domain_error); the defined exp, log, sin,
// cos and tan are other functions, with results of their own.
BigFP exp(const BigFP& x, std::float_round_style r);
BigFP log(const BigFP& x, std::float_round_style r);
BigFP sin(const BigFP& x, std::float_round_style r);
BigFP cos(const BigFP& x, std::float_round_style r);
BigFP tan(const BigFP& x, std::float_round_style r);
// x^y: y = 0 gives 1 (0^0 included), 0^y = 0 for y > 0; exact powers are
// exact. x < 0 with y not an integer and 0^y with y < 0 throw
// std::domain_error.
BigFP pow(const BigFP& x, const BigFP& y, std::float_round_style r);

// ---- Fixed-width forms of the functions -------------------------------------------------
// Each function above that returns a BigFP of its argument's width returns
// BigFP16 or BigFP32 for those (abs and pow: Int.h). A function added
// elsewhere gets its form by one line of its own, BIGFP_FIXED_WIDTH(name),
// after its declaration (see Int.h).
BIGFP_FIXED_WIDTH(inv)
BIGFP_FIXED_WIDTH(sqrt)
BIGFP_FIXED_WIDTH(ldexp)
BIGFP_FIXED_WIDTH(exp_help)
BIGFP_FIXED_WIDTH(exp)
BIGFP_FIXED_WIDTH(log_help)
BIGFP_FIXED_WIDTH(log)
BIGFP_FIXED_WIDTH(cos_help)
BIGFP_FIXED_WIDTH(sin_help)
BIGFP_FIXED_WIDTH(cos)
BIGFP_FIXED_WIDTH(sin)
BIGFP_FIXED_WIDTH(tan)
BIGFP_FIXED_WIDTH(floor)
BIGFP_FIXED_WIDTH(ceil)
BIGFP_FIXED_WIDTH(round)
BIGFP_FIXED_WIDTH(fmod)
BIGFP_FIXED_WIDTH(frexp)
BIGFP_FIXED_WIDTH(cbrt)
BIGFP_FIXED_WIDTH(hypot)
BIGFP_FIXED_WIDTH(exp2)
BIGFP_FIXED_WIDTH(expm1)
BIGFP_FIXED_WIDTH(log2)
BIGFP_FIXED_WIDTH(log10)
BIGFP_FIXED_WIDTH(log1p)
BIGFP_FIXED_WIDTH(sinh)
BIGFP_FIXED_WIDTH(cosh)
BIGFP_FIXED_WIDTH(tanh)
BIGFP_FIXED_WIDTH(asinh)
BIGFP_FIXED_WIDTH(acosh)
BIGFP_FIXED_WIDTH(atanh)
BIGFP_FIXED_WIDTH(atan)
BIGFP_FIXED_WIDTH(atan2)
BIGFP_FIXED_WIDTH(asin)
BIGFP_FIXED_WIDTH(acos)
BIGFP_FIXED_WIDTH(fabs)
BIGFP_FIXED_WIDTH(fmin)
BIGFP_FIXED_WIDTH(fmax)
BIGFP_FIXED_WIDTH(copysign)
BIGFP_FIXED_WIDTH(logb)
BIGFP_FIXED_WIDTH(scalbn)
BIGFP_FIXED_WIDTH(scalbln)
BIGFP_FIXED_WIDTH(nextafter)
BIGFP_FIXED_WIDTH(nexttoward)
BIGFP_FIXED_WIDTH(fdim)
BIGFP_FIXED_WIDTH(fma)
BIGFP_FIXED_WIDTH(modf)
BIGFP_FIXED_WIDTH(remainder)
BIGFP_FIXED_WIDTH(remquo)
BIGFP_FIXED_WIDTH(tgamma)
BIGFP_FIXED_WIDTH(lgamma)
BIGFP_FIXED_WIDTH(erf)
BIGFP_FIXED_WIDTH(erfc)
BIGFP_FIXED_WIDTH(add)
BIGFP_FIXED_WIDTH(sub)
BIGFP_FIXED_WIDTH(mul)
BIGFP_FIXED_WIDTH(div)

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
// products truncate (below the exact value by up to 3 and 4 units in the last
// place); a difference of like signs truncates its smaller operand first and
// a quotient errs on either side of the exact one, by more than a unit when
// its steps hold fewer bits than the width (see Limits).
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
    // 4, the most that a sum, difference or product of the width errs by, in
    // units in the last place (a sum up to 3); quotients and the functions
    // err by more (see Limits).
    static T round_error() { return T(4); }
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
