// Int.h: fixed-width two's-complement integers.
//
// Contents                                                 implemented in
//   Representation, semantics, Limits, BIGINT_MAX_WIDTH    here
//   class BigInt: construction, assignment,                Int.cpp
//     accessors, Dump; BigInt16, BigInt32
//   Width changes: DoubleSize, HalfSize, intExtract        Int.cpp
//   Shifts: >> <<                                          Int.cpp
//   Arithmetic: + - * / %, div_help                        Int.cpp
//   Comparison: == != < > <= >=                            Int.cpp
//   Power: pow                                             Int.cpp
//   Decimal text: << >>                                    Int.cpp
// Int.cpp sizes each result and calls the digit kernels of detail/Kernels.h.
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
// Storage: widths up to 64 bytes live inside the object; wider values own a
// heap array. Values never share storage. The only exception other than those
// listed above is std::bad_alloc, which leaves every operand unchanged.
//
// Limits. Every result is exact modulo 256^w; nothing else is lost. Widths
// run from 4 bytes (8 for HalfSize) to BIGINT_MAX_WIDTH, and DoubleSize needs
// twice the width within it (std::length_error).
#pragma once

#include <cstdint>
#include <iosfwd>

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

    // Assignment keeps the target's width: a wider source contributes its low
    // digits (its value modulo 256^n), a narrower one is sign-extended.
    void operator=(const BigInt& src);
    void operator=(int v);

    // ---- Accessors --------------------------------------------------------
    int GetSize() const { return nbytes; }
    // The top digit; its bit 7 is the sign.
    std::uint8_t HighByte() const { return digits[nbytes - 1]; }
    // The top four digits as one word, most significant first. For a normal
    // floating-point mantissa these are its leading 32 bits.
    std::uint32_t HighLong() const
    {
        const int n = nbytes;
        return (std::uint32_t{digits[n - 1]} << 24) | (std::uint32_t{digits[n - 2]} << 16) |
               (std::uint32_t{digits[n - 3]} << 8) | std::uint32_t{digits[n - 4]};
    }
    // Digit i (0 = least significant). Throws std::out_of_range outside 0 .. n-1.
    std::uint8_t GetDigit(int i) const;
    // Leading zero bits of a non-negative value: 8n for zero, 8n - bitlength
    // otherwise, so exactly 1 when the top two bits are 01. 0 for a negative value.
    int LeadingEqualBits() const;
    // Raw digit listing, most significant first, as one line: "4: 0 0 1 2".
    void Dump(std::ostream& os) const;

private:
    static constexpr int kInlineBytes = 64;

    std::int32_t nbytes;
    std::uint8_t* digits;
    std::uint8_t local[kInlineBytes];

    friend struct BigIntRep;
};

// Fixed widths used for the floating-point mantissas' neighbours.
class BigInt16 : public BigInt {
public:
    explicit BigInt16(int v) : BigInt(16, v) {}
    explicit BigInt16(double d) : BigInt(16, d) {}
    void operator=(const BigInt& src) { BigInt::operator=(src); }
    void operator=(int v) { BigInt::operator=(v); }
};

class BigInt32 : public BigInt {
public:
    explicit BigInt32(int v) : BigInt(32, v) {}
    explicit BigInt32(double d) : BigInt(32, d) {}
    void operator=(const BigInt& src) { BigInt::operator=(src); }
    void operator=(int v) { BigInt::operator=(v); }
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
// one insertion, so a field width applies to the whole number.
std::ostream& operator<<(std::ostream& os, const BigInt& a);
// Reads one whitespace-delimited word of any length. Text that is not an
// integer (see the text constructor) sets failbit and leaves x unchanged;
// x keeps its width.
std::istream& operator>>(std::istream& is, BigInt& x);
