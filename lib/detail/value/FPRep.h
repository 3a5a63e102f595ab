// detail/value/FPRep.h: the representation layer under BigFP (private; not installed).
//
// Shared by every source of BigFP:
//   BigFPRep, sign_of, mantissa_of, exponent_of   writable field access
//   checked_width, mantissa_bits, is_zero,        sizes and tests
//   bit_length, clamp_count
//   checked_exponent                              the one range check
//   finish                                        normalisation and the check
//   verify, BIGFP_RETURN, BIGFP_VERIFY_THIS       the normal-form check at exit
//   unit_exponent, unit_scaled, Wide, ...         values with a 64-bit exponent
//   sum_with_quotient                             the series' sum + a / b
//
// Exponents are computed in 64 bits (i64) and meet the range only in
// checked_exponent, which every stored exponent passes through.
#pragma once

#include "FP.h"

#include "detail/digits/IntRep.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// The one friend of BigFP: its fields, writable. Code reads them through the
// public accessors and writes them through sign_of, mantissa_of, exponent_of.
struct BigFPRep {
    static int& sign(BigFP& x) { return x.sign; }
    static BigInt& mantissa(BigFP& x) { return x.mantissa; }
    static int& exponent(BigFP& x) { return x.exponent; }
    // The zero of width w that BigFP(w, Blank) makes (below).
    static BigFP blank(int w) { return BigFP(w, BigFP::Blank{}); }
};

// The mantissa's inline digits, zero; the caller has checked w. Defined here,
// inline, and not in FP.cpp: each arithmetic file makes its results with it,
// and inlined into them its zero digits are seen to be overwritten and never
// stored. BigFPRep::blank is its one caller.
inline BigFP::BigFP(int w, Blank) : width(w), sign(0), mantissa(BigIntRep::inline_zero(w - 4)), exponent(0) {}

namespace bigfp::detail {

using i64 = std::int64_t;
using u64 = std::uint64_t;
using u32 = std::uint32_t;

// ---- Field access ----------------------------------------------------------------
inline int& sign_of(BigFP& x) { return BigFPRep::sign(x); }
inline BigInt& mantissa_of(BigFP& x) { return BigFPRep::mantissa(x); }
inline int& exponent_of(BigFP& x) { return BigFPRep::exponent(x); }

// ---- Sizes and tests -------------------------------------------------------------
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] inline void refuse_width(int w)
{
    if (w < 8) throw std::invalid_argument("BigFP: width must be at least 8 bytes, got " + std::to_string(w));
    throw std::length_error("BigFP: width " + std::to_string(w) + " exceeds the maximum of " +
                            std::to_string(FP_MAX_WIDTH) + " bytes");
}

// w, or the exception for a width outside 8 .. FP_MAX_WIDTH (built apart, so
// that the test alone stays on the path of every construction).
inline int checked_width(int w)
{
    if (w < 8 || w > FP_MAX_WIDTH) refuse_width(w);
    return w;
}

// n, the bits of the mantissa: 8 (w - 4).
inline int mantissa_bits(const BigFP& x) { return 8 * x.GetMantissa().GetSize(); }
inline bool is_zero(const BigFP& x) { return x.GetExponent() == 0; }

// Bit length of a non-negative BigInt.
inline int bit_length(const BigInt& m) { return 8 * m.GetSize() - m.LeadingEqualBits(); }

// A 64-bit shift count as an int; counts beyond the int range shift every bit out.
inline int clamp_count(i64 s) { return s > INT_MAX ? INT_MAX : (s < -INT_MAX ? -INT_MAX : static_cast<int>(s)); }

// ---- The exponent range ----------------------------------------------------------
// 2^30: the unbiased exponents of the normal form lie in -(2^30 - 2) .. 2^30.
inline constexpr double kExponentSpan = 1073741824.0;

inline int checked_exponent(i64 e)
{
    if (e > INT_MAX) throw std::overflow_error("BigFP: result exceeds the exponent range");
    if (e < 1) throw std::underflow_error("BigFP: result is below the exponent range");
    return static_cast<int>(e);
}

// Brings x's mantissa into normal form by left shifts, with e its biased
// exponent before the shift, and stores the checked exponent. A zero
// mantissa gives +0.
inline void finish(BigFP& x, i64 e)
{
    BigInt& m = mantissa_of(x);
    const int L = m.LeadingEqualBits();
    if (L == mantissa_bits(x)) {
        sign_of(x) = 0;
        exponent_of(x) = 0;
        return;
    }
    if (L == 0) throw std::logic_error("BigFP: mantissa overflow");
    if (L >= 2) {
        m = m << (L - 1);
        e -= L - 1;
    }
    exponent_of(x) = checked_exponent(e);
}

// ---- The normal-form check -------------------------------------------------------
// Aborts when x is not in normal form (checked builds, BIGFP_CHECK_NORMAL_FORM),
// its mantissa's top limb included (zero above the digits).
inline void verify(const BigFP& x, const char* where)
{
    const BigInt& m = x.GetMantissa();
    const int sign = x.GetSign(), exponent = x.GetExponent();
    const bool ok = m.GetSize() == x.GetWidth() - 4 && top_extended(m) && (sign == 0 || sign == 1) &&
                    (exponent == 0 ? (sign == 0 && m.LeadingEqualBits() == 8 * m.GetSize())
                                   : (exponent >= 1 && m.LeadingEqualBits() == 1));
    if (!ok) {
        std::fprintf(stderr, "BigFP: %s left a value outside the normal form\n", where);
        std::abort();
    }
}

}  // namespace bigfp::detail

// Every public operation returns through BIGFP_RETURN, which checks the
// normal form of its result in builds with BIGFP_CHECK_NORMAL_FORM.
#ifdef BIGFP_CHECK_NORMAL_FORM
#define BIGFP_RETURN(expr)                                 \
    do {                                                   \
        BigFP bigfp_result_ = (expr);                      \
        ::bigfp::detail::verify(bigfp_result_, __func__);  \
        return bigfp_result_;                              \
    } while (0)
#define BIGFP_VERIFY_THIS() ::bigfp::detail::verify(*this, __func__)
#else
#define BIGFP_RETURN(expr) return (expr)
#define BIGFP_VERIFY_THIS() ((void)0)
#endif

namespace bigfp::detail {

// ---- Values with a 64-bit exponent -----------------------------------------------
// The biased exponent of values in [1, 2).
inline int unit_exponent(const BigFP& x) { return FP_BIAS - (mantissa_bits(x) - 2); }

// x's mantissa moved to [1, 2).
inline BigFP unit_scaled(const BigFP& x)
{
    BigFP y(x);
    exponent_of(y) = unit_exponent(x);
    return y;
}

// A value v * 2^X with v in [1, 2) and a 64-bit X: powers run in it, so
// that only the final result meets the exponent range. Products depend on
// the mantissas alone, so the bits are those of the plain products.
struct Wide {
    BigFP v;
    i64 X;
};

inline Wide wide(const BigFP& x) { return Wide{unit_scaled(x), i64{x.GetExponent()} - unit_exponent(x)}; }

inline Wide wide_mul(const Wide& a, const Wide& b)
{
    BigFP p = a.v * b.v;
    const i64 X = a.X + b.X + (i64{p.GetExponent()} - unit_exponent(p));
    exponent_of(p) = unit_exponent(p);
    return Wide{p, X};
}

// x^n for n >= 1 by recursive squaring: n = 2 is x * x, odd n is
// x * x^(n-1), even n is (x^(n/2))^2, each product as wide_mul forms it.
// It runs on the mantissa's limbs (FPPow.cpp).
Wide wide_pow(const Wide& x, i64 n);

// narrow(wide_pow(wide(x), n)) for a non-zero x and n >= 1 (FPPow.cpp).
BigFP pow_positive(const BigFP& x, i64 n);

// sum + a / b, or sum - a / b when subtract: the same value and errors, the
// division cut short where its last steps cannot reach the sum (FPDiv.cpp).
BigFP sum_with_quotient(const BigFP& sum, const BigFP& a, const BigFP& b, bool subtract = false);

// v * 2^X as a BigFP, or the range error.
inline BigFP narrow(const Wide& w)
{
    BigFP r(w.v);
    if (!is_zero(r)) exponent_of(r) = checked_exponent(i64{w.v.GetExponent()} + w.X);
    return r;
}

// 1.0 / (v * 2^X) = (1.0 / v) * 2^-X.
inline Wide wide_reciprocal(const Wide& w)
{
    const BigFP q = BigFP(w.v.GetWidth(), 1.0) / w.v;
    return Wide{unit_scaled(q), -w.X + (i64{q.GetExponent()} - unit_exponent(q))};
}

}  // namespace bigfp::detail
