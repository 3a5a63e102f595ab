// bridge.h: BigInt and BigFP values as GMP numbers, and back.
//
// Every reading goes through the public accessors only (GetSize, GetDigit,
// GetWidth, GetSign, GetExponent, GetMantissa), so it shares no code with the
// library. Values go in through BigInt's text constructor (the integer
// reader), and floating-point values from their exact parts with
// BigFP(w, BigInt) and ldexp, never through the decimal reader.
#pragma once

#include "FP.h"
#include "Int.h"

#include <gmpxx.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace support {

inline mpz_class pow2(long k)
{
    mpz_class r;
    mpz_setbit(r.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    return r;
}

// Bit length of |m|; 0 for zero.
inline long bit_length(const mpz_class& m)
{
    return sgn(m) == 0 ? 0 : static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2));
}

inline std::string hex(const mpz_class& m) { return m < 0 ? "-0x" + mpz_class(-m).get_str(16) : "0x" + m.get_str(16); }

// v modulo 256^n read as an n-digit two's-complement value.
inline mpz_class wrap(const mpz_class& v, int n)
{
    const long bits = 8L * n;
    mpz_class r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), v.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
    if (mpz_tstbit(r.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 1))) r -= pow2(bits);
    return r;
}

// The unsigned number whose words (bytes, 64-bit limbs, ...), least
// significant first, are w[0 .. n).
template <class Word>
mpz_class from_words(const Word* w, std::size_t n)
{
    mpz_class r;
    mpz_import(r.get_mpz_t(), n, -1, sizeof(Word), 0, 0, w);
    return r;
}

static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "to_limbs reads GMP's limbs as 64-bit limbs");

// limbs[0 .. n) = m modulo 2^(64n), least significant first (m >= 0).
inline void to_limbs(const mpz_class& m, std::uint64_t* limbs, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) limbs[i] = static_cast<std::uint64_t>(mpz_getlimbn(m.get_mpz_t(), static_cast<mp_size_t>(i)));
}

// ---- BigInt's integer results, by GMP -----------------------------------------------

// The extremes of width n.
inline mpz_class min_of(int n) { return -pow2(8L * n - 1); }
inline mpz_class max_of(int n) { return pow2(8L * n - 1) - 1; }

// x modulo 256^n as an unsigned number: the digit string of width n.
inline mpz_class unsigned_of(const mpz_class& x, int n)
{
    mpz_class r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(8L * n));
    return r;
}

// trunc(a / b) and a - b trunc(a / b), b != 0.
inline mpz_class tdiv_q(const mpz_class& a, const mpz_class& b)
{
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

inline mpz_class tdiv_r(const mpz_class& a, const mpz_class& b)
{
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return r;
}

// a^e modulo 256^n (e >= 0), as an unsigned number.
inline mpz_class pow_mod(const mpz_class& a, unsigned long e, int n)
{
    mpz_class r;
    mpz_powm_ui(r.get_mpz_t(), unsigned_of(a, n).get_mpz_t(), e, pow2(8L * n).get_mpz_t());
    return r;
}

// a * 2^s modulo 256^n (read as two's complement) and floor(a / 2^s), each
// the other for a negative count.
inline mpz_class shift_right(const mpz_class& a, long long s, int n);

inline mpz_class shift_left(const mpz_class& a, long long s, int n)
{
    if (s < 0) return shift_right(a, -s, n);
    if (s >= 8LL * n) return 0;  // every bit leaves the width
    mpz_class r;
    mpz_mul_2exp(r.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(s));
    return wrap(r, n);
}

inline mpz_class shift_right(const mpz_class& a, long long s, int n)
{
    if (s < 0) return shift_left(a, -s, n);
    mpz_class r;
    mpz_fdiv_q_2exp(r.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(s));
    return r;
}

// ---- Values in and out ---------------------------------------------------------------

// The digits of x, least significant first, as an unsigned number.
inline mpz_class digits_of(const BigInt& x)
{
    mpz_class r = 0;
    for (int i = x.GetSize() - 1; i >= 0; --i) {
        r <<= 8;
        r += static_cast<unsigned long>(x.GetDigit(i));
    }
    return r;
}

// The true signed value of x.
inline mpz_class value_of(const BigInt& x) { return wrap(digits_of(x), x.GetSize()); }

// A BigInt of width n holding v modulo 256^n, made by the text constructor.
inline BigInt make_int(int n, const mpz_class& v) { return BigInt(n, wrap(v, n).get_str().c_str()); }

// Empty when r has width w and holds `exact` modulo 256^w; otherwise what differs.
inline std::string int_mismatch(const BigInt& r, int w, const mpz_class& exact)
{
    if (r.GetSize() != w) return "width " + std::to_string(r.GetSize()) + ", expected " + std::to_string(w);
    const mpz_class want = wrap(exact, w);
    const mpz_class got = value_of(r);
    if (got == want) return std::string();
    return "value " + got.get_str() + ", expected " + want.get_str() + " at width " + std::to_string(w);
}

// The mantissa M of x read from its digits (never negative in normal form).
inline mpz_class mantissa_of(const BigFP& x) { return digits_of(x.GetMantissa()); }

// (-1)^sign * M * 2^E at width w, from its parts: BigFP(w, BigInt) is exact
// for 0 <= M < 2^(n-1) (n = 8(w - 4)), and ldexp moves the exponent alone.
// Throws std::invalid_argument for parts that have no exact value at width w;
// range errors pass on from ldexp.
inline BigFP make_fp(int w, int sign, const mpz_class& M, long long E)
{
    if (M == 0) return BigFP(w, 0);
    if (M < 0 || bit_length(M) > 8L * (w - 4) - 1)
        throw std::invalid_argument("make_fp: mantissa " + hex(M) + " has no exact value at width " + std::to_string(w));
    if (E < INT_MIN || E > INT_MAX) throw std::invalid_argument("make_fp: exponent " + std::to_string(E) + " beyond an int");
    return ldexp(BigFP(w, make_int(w - 4, sign ? mpz_class(-M) : M)), static_cast<int>(E));
}

}  // namespace support
