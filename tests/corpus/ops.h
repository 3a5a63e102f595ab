// ops.h: the operations of the regression corpus and the exact text forms of
// their operands and results.
//
// A corpus line is
//
//     <op> <w> <arg>... = <result>
//
// with single blanks between the tokens and no blank inside one. <w> is the
// width of the operation: that of its BigFP operands and result, or of the
// value an integer operation makes (a constructor's, an assignment's target);
// operations on given integers carry the widths in their operands and take
// <w> as the first operand's width. The token forms, by the kind letters of
// each operation's signature:
//
//   F  BigFP at width w: "0", or "[-]0x<2(w-4) hex digits>p<E>", the mantissa
//      digits most significant first and E = exponent - FP_BIAS, so the value
//      is exactly (-1)^sign * M * 2^E. Built as ldexp(BigFP(w, m), E) from the
//      integer m = +-M, never through the decimal reader.
//   G  the same at the width given by the preceding w token.
//   I  BigInt: "0x<2n hex digits>", its n digits in two's complement, most
//      significant first; built by shifts and additions of 16-bit pieces.
//   d  double: C99 hexadecimal ("%a"), exact both ways; "nan", "inf", "-inf".
//   i  int: decimal.
//   w  a width: decimal.
//   s  text: "<chars>" in double quotes (no blank, no quote inside), or null
//      for a null pointer.
//
// A result is in the form of its kind letter, or "throw:<kind>" when the
// operation throws (kind: the standard exception class, e.g. overflow_error),
// or another form its operation's description names. Every operand is built
// first and written back; one that does not come out as written is reported
// as a fault of the operand, not of the operation.
#pragma once

#include "FP.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corpus {

// A corpus line that is malformed or whose operand does not build as written.
class BadEntry : public std::exception {
public:
    explicit BadEntry(std::string what) : text(std::move(what)) {}
    const char* what() const noexcept override { return text.c_str(); }

private:
    std::string text;
};

std::string enc(const BigFP& x);
std::string enc(const BigInt& a);
std::string enc(double d);
std::string enc(int v);
std::string quote(std::string_view s);

// The operands of one entry, decoded on demand; each checks its token's form
// and that the built value writes back as the token (else BadEntry).
class Args {
public:
    Args(int width, std::span<const std::string> tokens) : w(width), tok(tokens) {}
    int w;
    BigFP F(std::size_t i) const { return F(i, w); }
    BigFP F(std::size_t i, int width) const;
    BigInt I(std::size_t i) const;
    double d(std::size_t i) const;
    int i(std::size_t i) const;
    // The text between the quotes; null(i) tells the token null.
    std::string s(std::size_t i) const;
    bool null(std::size_t i) const { return tok[i] == "null"; }

private:
    std::span<const std::string> tok;
};

struct Op {
    std::string_view name;  // "<family>.<operation>"
    std::string_view args;  // kind letters, one per operand token
    std::string_view about;  // what is computed, and the result's form
    std::string (*run)(const Args&);
};

// Every operation, grouped by family (int, fp, text, fn).
std::span<const Op> operations();
const Op* find(std::string_view name);

// The operation's result token, or "throw:<kind>" for a standard exception;
// BadEntry passes through.
std::string run(const Op& op, int w, std::span<const std::string> args);

// The class name of a standard exception, most derived first.
std::string exception_kind(const std::exception& e);

}  // namespace corpus
