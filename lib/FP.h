// FP.h: binary floating point with a BigInt mantissa.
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
//   a / b            width w                          w/4 - 1 refinement steps of ~30 bits;
//                                                     0 / b = 0 for every b; x / 0 throws
//                                                     std::domain_error
//   comparisons      int 1 / 0                        exact
//   d op x, x op d   width of x                       d converted by BigFP(x's width, d) first
//   exponent range   -                                a result beyond it throws
//                                                     std::overflow_error or std::underflow_error
//   text out         0.ddd...En                       at most 2(w-4) - 1 digits, the last one
//                                                     rounded, trailing zeros removed
//   text in          [+-]?(d+[.d*]|.d+)([eE][+-]?d+)? other text: std::invalid_argument
//
// Text written and read back writes the same text again. The output's last
// digit rests on division (w/4 - 1 steps of about 30 bits) and on powers of
// ten; where those fall short of the digits printed, at widths 9 to 11, 14,
// 15, 19 and 23, and at width 8 for decimal exponents beyond about +-300,
// that last digit can be off by one and the text read back may then write a
// last digit one off.
//
// Elementary functions run fixed term counts that depend on the width only;
// above each one in FP.cpp stands its algorithm and its accuracy.
//
// Widths below 8 throw std::invalid_argument. Apart from the exceptions named
// here, only std::bad_alloc can escape, and it leaves every operand unchanged.
#pragma once

#include "Int.h"

#include <iosfwd>

// Exponent bias: exponent - FP_BIAS is the power of two of the mantissa's unit bit.
inline constexpr int FP_BIAS = 1073741823;  // 2^30 - 1

// 10^i for i = 0 .. 9, used by the decimal output.
extern const double fp_pow10[10];
// {1.0, -1.0}: the signs of the alternating series terms.
extern const double signval[2];
// "3." and the first 118 decimal places of pi.
extern const char SPI120[];

class BigFP {
public:
    // ---- Construction and assignment --------------------------------------
    // The exact value x at width w.
    BigFP(int w, int x);
    // d at width w: exact from width 11 up; at widths 8 to 10 the mantissa keeps
    // the bits of floor(|d| * 2^e) with e = 8w - 32 - trunc(log2|d| + 3).
    // Throws std::domain_error for NaN and infinities.
    BigFP(int w, double d);
    // Decimal text at width w (grammar above). Text without an exponent is
    // accumulated digit by digit with this width's arithmetic (a = 10a + digit,
    // then one division by the power of ten of the fraction). Text with an
    // exponent is converted to the nearest value of the width; ties go to even
    // when the decimal is exact, and in every case the error is below
    // 2^-56 of a unit in the last place beyond half a unit.
    // Throws std::invalid_argument quoting the text, std::overflow_error or
    // std::underflow_error when the value is beyond the exponent range.
    BigFP(int w, const char* text);
    BigFP(const BigFP& src);
    ~BigFP() = default;

    // The target keeps its width. From another width the value is converted:
    // the mantissa is truncated toward zero when the target is narrower.
    void operator=(const BigFP& src);
    // d converted at the target's width, as by BigFP(width, d).
    void operator=(double d);

    // Restores the normal form in place (every value already is normal).
    void Normalize();
    // The exact value as one line: "M*2^E" with E = exponent - FP_BIAS, a
    // leading "-" when negative, "0" for zero.
    void Dump(std::ostream& os) const;

    // ---- Accessors ----------------------------------------------------------
    int GetWidth() const { return width; }
    int GetSign() const { return sign; }
    int GetExponent() const { return exponent; }
    const BigInt& GetMantissa() const { return mantissa; }

private:
    int width;
    int sign;
    BigInt mantissa;
    int exponent;

    friend struct BigFPRep;
};

class BigFP16 : public BigFP {
public:
    explicit BigFP16(double d) : BigFP(16, d) {}
    using BigFP::operator=;
    void operator=(const BigFP& src) { BigFP::operator=(src); }
};

class BigFP32 : public BigFP {
public:
    explicit BigFP32(double d) : BigFP(32, d) {}
    using BigFP::operator=;
    void operator=(const BigFP& src) { BigFP::operator=(src); }
};

// ---- Arithmetic --------------------------------------------------------------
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

// ---- Comparison (exact; 1 for true, 0 for false) -------------------------------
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
// to the whole text.
std::ostream& operator<<(std::ostream& os, const BigFP& x);
// Reads one whitespace-delimited word of any length at x's width. Text that is
// not a number, or whose value is beyond the exponent range, sets failbit and
// leaves x unchanged.
std::istream& operator>>(std::istream& is, BigFP& x);

// ---- Truncation, reciprocal, square root, integer power --------------------------
// x truncated toward zero, modulo 2^32 as a signed int when |x| >= 2^31.
int trunc(const BigFP& x);
// 1 / x from one integer division of the mantissas, truncated. inv(0) throws
// std::domain_error.
BigFP inv(const BigFP& x);
// w/2 Newton steps from a seed of x's mantissa with half its exponent.
// sqrt of a negative value throws std::domain_error.
BigFP sqrt(const BigFP& x);
// x^n by recursive squaring; n < 0 gives 1.0 / x^|n|; pow(x, 0) is one (x = 0
// included); pow(0, n < 0) throws std::domain_error.
BigFP pow(const BigFP& x, int n);

// ---- Exponential, logarithm, real power -------------------------------------------
// Taylor sum of e^x with 2w terms, meant for 0 < x <= 1.
BigFP exp_help(const BigFP& x);
// e^x: halves a positive argument until it is at most 1, sums the series, squares
// back; a negative argument is 1 / e^-x. Beyond the exponent range it throws
// std::overflow_error (or std::underflow_error for large negative x).
BigFP exp(const BigFP& x);
// Mercator sum of ln x around 1 with 4w terms, meant for 0 < x <= 1.
BigFP log_help(const BigFP& x);
// ln x: halves x until it is at most 1 and adds l = ln 2 per halving.
// x <= 0 throws std::domain_error.
BigFP log(const BigFP& x, const BigFP& l);
// ln x, with ln 2 computed as 2 log_help(sqrt 2) on every call.
BigFP log(const BigFP& x);
// exp(y * ln x). x < 0 throws std::domain_error; for x = 0 the result is 0 for
// y > 0 and one for y = 0, and y < 0 throws std::domain_error.
BigFP pow(const BigFP& x, double y);

// ---- Pi and trigonometric functions --------------------------------------------------
// Pi at width w: SPI120 read at widths 8 to 44, the Gauss-Legendre iteration
// (w steps) at other widths.
BigFP pi_help(int w);
// Taylor sums of cos x and sin x with floor(3w/2) + 1 terms.
BigFP cos_help(const BigFP& x);
BigFP sin_help(const BigFP& x);
// Reduced by whole periods 2 pi (pi for tan) counted with trunc, then a series
// chosen by quadrant. A period count that does not fit an int throws
// std::domain_error. tan is odd; a cosine that comes out exactly 0 makes tan
// throw std::domain_error.
BigFP cos(const BigFP& x);
BigFP sin(const BigFP& x);
BigFP tan(const BigFP& x);
