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
