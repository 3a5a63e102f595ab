// model.h: an exact model of the floating-point kernels over GMP integers.
//
// A value is (-1)^s * M * 2^(e - FP_BIAS) at width w with an mpz_class M and a
// 64-bit biased exponent e without range limit; zero is s = 0, M = 0, e = 0.
// Each function follows the rule written above it (the headroom shift of
// a + b, the upper half of a product, the fixed refinement steps of a / b,
// the digit loop of the decimal output, ...); none calls the library, so a
// result that agrees with the model bit for bit was computed by those rules.
// Range errors are left to range_of(): the library carries exponents apart
// and meets the range only with its results, as the model does.
//
// An internal inconsistency of the model (a mantissa without headroom, a
// value that is not exact) throws std::logic_error.
#pragma once

#include "support/bridge.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

using i64 = long long;
inline constexpr i64 kBias = FP_BIAS;

// Mantissa bits n at width w.
inline int mbits(int w) { return 8 * (w - 4); }

inline mpz_class shl(const mpz_class& m, i64 k)
{
    mpz_class r;
    mpz_mul_2exp(r.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    return r;
}

// floor(m / 2^k) for m >= 0, k >= 0 (any size).
inline mpz_class shr(const mpz_class& m, i64 k)
{
    if (k >= bit_length(m)) return 0;
    mpz_class r;
    mpz_fdiv_q_2exp(r.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    return r;
}

// m * 2^k as a rational, k of either sign.
inline mpq_class scale2(const mpq_class& m, i64 k)
{
    mpq_class r(m);
    if (k >= 0)
        mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(k));
    else
        mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(-k));
    return r;
}

inline mpz_class floor_q(const mpq_class& q)
{
    mpz_class r;
    mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

struct Ref {
    int w = 16;
    int s = 0;
    mpz_class M = 0;
    i64 e = 0;
};

inline bool is_zero(const Ref& r) { return r.M == 0; }

inline Ref ref_zero(int w) { return Ref{w, 0, 0, 0}; }

inline Ref ref_abs(Ref r)
{
    r.s = 0;
    return r;
}

inline void ref_flip(Ref& r)
{
    if (!is_zero(r)) r.s ^= 1;
}

inline Ref ref_neg(Ref r)
{
    ref_flip(r);
    return r;
}

// Zero in normal form: exponent 0.
inline bool is_zero(const BigFP& x) { return x.GetExponent() == 0; }

// The fields of x, read through the accessors.
inline Ref ref_of(const BigFP& x) { return Ref{x.GetWidth(), x.GetSign(), mantissa_of(x), x.GetExponent()}; }

// "-0x...*2^E [w16]", E unbiased; for failure reports.
inline std::string show(const Ref& r)
{
    std::ostringstream os;
    if (is_zero(r) && r.e == 0 && r.s == 0)
        os << "0";
    else
        os << (r.s ? "-" : "") << hex(r.M) << "*2^" << (r.e - kBias);
    os << " [w" << r.w << "]";
    return os.str();
}

inline std::string show(const BigFP& x) { return show(ref_of(x)); }

// The line BigFP::Dump writes for r: "M*2^E" in decimal, E unbiased, a
// leading "-" when negative, "0" for zero.
inline std::string dump_line(const Ref& r)
{
    if (is_zero(r)) return "0\n";
    return (r.s ? "-" : "") + r.M.get_str() + "*2^" + std::to_string(r.e - kBias) + "\n";
}

// The exact value (small exponents only: the rational holds every bit).
inline mpq_class value(const Ref& r)
{
    if (is_zero(r)) return 0;
    mpq_class v = scale2(mpq_class(r.M), r.e - kBias);
    return r.s ? mpq_class(-v) : v;
}

// Normal form: the mantissa is shifted left until its top bits are 01; a
// zero mantissa gives +0. Nothing in the model ever needs a right shift.
inline void ref_normalise(Ref& r)
{
    if (r.M == 0) {
        r.s = 0;
        r.e = 0;
        return;
    }
    const int n = mbits(r.w);
    const long L = n - bit_length(r.M);
    if (L < 1) throw std::logic_error("model: mantissa " + hex(r.M) + " has no headroom at width " + std::to_string(r.w));
    if (L >= 2) {
        r.M = shl(r.M, L - 1);
        r.e -= L - 1;
    }
}

// The exactly representable value (-1)^s * N * 2^E2 (N >= 0); N may have
// more than n - 1 bits when the low ones are zeros.
inline Ref ref_exact(int w, int s, const mpz_class& N, i64 E2)
{
    Ref r{w, s, N, kBias + E2};
    if (N == 0) return ref_zero(w);
    const int n = mbits(w);
    const long b = bit_length(N);
    if (b > n - 1) {
        r.M = shr(N, b - (n - 1));
        r.e += b - (n - 1);
        if (shl(r.M, b - (n - 1)) != N)
            throw std::logic_error("model: " + N.get_str() + " is not exact at width " + std::to_string(w));
    }
    ref_normalise(r);
    return r;
}

inline Ref ref_int(int w, long long x)
{
    return ref_exact(w, x < 0, mpz_class(std::to_string(x < 0 ? -x : x)), 0);
}

// BigFP(w, d): k = trunc(ln a / ln 2 + 3), e = 8w - 32 - k, mantissa
// floor(a * 2^e) taken from the exact rational value of the double,
// exponent FP_BIAS - e, then normalised.
inline Ref ref_double(int w, double d)
{
    if (d == 0.0) return ref_zero(w);
    const double a = std::fabs(d);
    const int k = static_cast<int>(std::log(a) / std::log(2.0) + 3.0);
    const i64 e = 8 * i64{w} - k - 32;
    Ref r{w, d < 0 ? 1 : 0, floor_q(scale2(mpq_class(a), e)), kBias - e};
    ref_normalise(r);
    return r;
}

inline Ref ref_sub(const Ref& a, const Ref& b);

// a + b: sign cases delegate to the magnitude kernels. The addition kernel
// shifts both mantissas right for headroom, the smaller-exponent one by d + 1
// bits, adds, takes the larger exponent + 1 and normalises.
inline Ref ref_add(const Ref& a, const Ref& b)
{
    if (is_zero(a)) return b;
    if (is_zero(b)) return a;
    if (!a.s && b.s) return ref_sub(a, ref_abs(b));
    if (a.s && !b.s) return ref_sub(b, ref_abs(a));
    if (a.s && b.s) return ref_neg(ref_add(ref_abs(a), ref_abs(b)));
    Ref r{a.w, 0, 0, 0};
    if (a.e >= b.e) {
        r.M = shr(a.M, 1) + shr(b.M, a.e - b.e + 1);
        r.e = a.e + 1;
    } else {
        r.M = shr(a.M, b.e - a.e + 1) + shr(b.M, 1);
        r.e = b.e + 1;
    }
    ref_normalise(r);
    return r;
}

// a - b: the subtraction kernel truncates the smaller-exponent operand by d
// bits, keeps the larger exponent, negates a negative difference.
inline Ref ref_sub(const Ref& a, const Ref& b)
{
    if (is_zero(a)) return ref_neg(b);
    if (is_zero(b)) return a;
    if (!a.s && b.s) return ref_add(a, ref_abs(b));
    if (a.s && !b.s) return ref_neg(ref_add(b, ref_abs(a)));
    if (a.s && b.s) return ref_neg(ref_sub(ref_abs(a), ref_abs(b)));
    Ref r{a.w, 0, 0, 0};
    if (a.e >= b.e) {
        r.M = a.M - shr(b.M, a.e - b.e);
        r.e = a.e;
    } else {
        r.M = shr(a.M, b.e - a.e) - b.M;
        r.e = b.e;
    }
    if (r.M < 0) {
        r.M = -r.M;
        r.s = 1;
    }
    ref_normalise(r);
    return r;
}

// a * b: floor(Ma * Mb / 2^n), exponent sum + n, sign xor, normalised.
inline Ref ref_mul(const Ref& a, const Ref& b)
{
    if (is_zero(a) || is_zero(b)) return ref_zero(a.w);
    const int n = mbits(a.w);
    Ref r{a.w, a.s ^ b.s, shr(a.M * b.M, n), a.e + b.e + n - kBias};
    ref_normalise(r);
    return r;
}

inline unsigned long high_long(const Ref& r) { return shr(r.M, mbits(r.w) - 32).get_ui(); }

// a / b: at most w/4 - 1 steps of rem = a - q*b; stop when rem is zero or more
// than n binary orders below a; s = the double HighLong(rem) / HighLong(b) at
// this width, scaled by rem's exponent minus b's; q = q + s or q - s.
inline Ref ref_div(const Ref& a, const Ref& b)
{
    if (is_zero(a)) return ref_zero(a.w);
    const int w = a.w;
    const std::uint32_t n = static_cast<std::uint32_t>(mbits(w));
    Ref q = ref_zero(w);
    for (int i = 0; i < w / 4 - 1; ++i) {
        const Ref rem = ref_sub(a, ref_mul(q, b));
        if (is_zero(rem) || static_cast<std::uint32_t>(a.e - rem.e) > n) break;
        const double t = static_cast<double>(high_long(rem)) / static_cast<double>(high_long(b));
        Ref s = ref_double(w, t);
        s.e += rem.e - b.e;
        q = rem.s == b.s ? ref_add(q, s) : ref_sub(q, s);
    }
    return q;
}

// Exact order of normal values: sign, then exponent, then mantissa.
inline int ref_cmp(const Ref& a, const Ref& b)
{
    if (a.s != b.s) return a.s ? -1 : 1;
    int c = 0;
    if (is_zero(a) || is_zero(b))
        c = is_zero(a) ? (is_zero(b) ? 0 : -1) : 1;
    else if (a.e != b.e)
        c = a.e < b.e ? -1 : 1;
    else
        c = a.M < b.M ? -1 : (a.M > b.M ? 1 : 0);
    return a.s ? -c : c;
}

// x^n by recursive squaring; n < 0 is 1.0 / x^-n.
inline Ref ref_pow(const Ref& x, i64 n)
{
    if (n < 0) return ref_div(ref_double(x.w, 1.0), ref_pow(x, -n));
    if (n == 0) return ref_double(x.w, 1.0);
    if (n == 1) return x;
    if (n == 2) return ref_mul(x, x);
    if (n % 2 == 1) return ref_mul(x, ref_pow(x, n - 1));
    const Ref t = ref_pow(x, n / 2);
    return ref_mul(t, t);
}

// 1 / x: floor(2^(2n-4) / M), exponent 2 FP_BIAS - e - (2n - 4), normalised.
inline Ref ref_inv(const Ref& x)
{
    const int n = mbits(x.w);
    Ref r{x.w, x.s, pow2(2 * n - 4) / x.M, 2 * kBias - x.e - (2 * n - 4)};
    ref_normalise(r);
    return r;
}

// Newton: seed = x's mantissa with exponent FP_BIAS + trunc(E/2) - n/2, then
// w/2 steps of y = (y + x/y) / 2.0.
inline Ref ref_sqrt(const Ref& x)
{
    if (is_zero(x)) return ref_zero(x.w);
    Ref y = x;
    y.e = kBias + (x.e - kBias) / 2 - mbits(x.w) / 2;
    const Ref two = ref_double(x.w, 2.0);
    for (int i = 0; i < x.w / 2; ++i) y = ref_div(ref_add(y, ref_div(x, y)), two);
    return y;
}

// trunc: the mantissa shifted by the unbiased exponent, low 32 bits, negated
// modulo 2^32 when negative.
inline int ref_trunc(const Ref& x)
{
    if (is_zero(x)) return 0;
    const i64 E = x.e - kBias;
    if (E >= 32) return 0;  // a multiple of 2^32
    const mpz_class i = E >= 0 ? shl(x.M, E) : shr(x.M, -E);
    const mpz_class low = i & mpz_class(0xFFFFFFFFul);
    std::uint32_t v = static_cast<std::uint32_t>(low.get_ui());
    if (x.s) v = 0u - v;
    return static_cast<int>(v);
}

// x assigned to a target of width w2: whole bytes of mantissa move, so a
// wider target gets M * 2^(8 dw) with the exponent lowered by 8 dw (exact), a
// narrower one floor(M / 2^(8 dw)) with the exponent raised (toward zero).
inline Ref ref_assign(const Ref& x, int w2)
{
    if (is_zero(x)) return ref_zero(w2);
    const int dw = mbits(w2) - mbits(x.w);
    Ref r{w2, x.s, dw >= 0 ? shl(x.M, dw) : shr(x.M, -dw), x.e - dw};
    ref_normalise(r);
    return r;
}

inline const double kPow10[10] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Decimal output: estimate n, scale into [0.1, 1) (one correction against the
// double 0.1), 2(w-4) digits by t = 10t, d = #{j in 1..9: t >= j}, t = t - d;
// the last digit rounds the one before it; carry; trailing zeros removed.
inline std::string ref_text(const Ref& x)
{
    if (x.s) return "-" + ref_text(ref_sub(ref_zero(x.w), x));
    if (is_zero(x)) return "0.0E0";
    const int w = x.w;
    const i64 e = 8 * i64{w} - 32 + (x.e - kBias);
    int n = static_cast<int>(static_cast<double>(e) * std::log10(2.0) + 1.0);
    Ref t;
    if (n >= 0 && n <= 9)
        t = ref_div(x, ref_double(w, kPow10[n]));
    else if (n >= -9 && n <= -1)
        t = ref_mul(ref_double(w, kPow10[-n]), x);
    else
        t = ref_mul(ref_pow(ref_double(w, 10.0), -i64{n}), x);
    const Ref ten = ref_double(w, 10.0);
    if (ref_cmp(t, ref_double(w, 0.1)) < 0) {
        t = ref_mul(ten, t);
        --n;
    }
    const int k = 2 * (w - 4);
    std::vector<int> dig(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        t = ref_mul(ten, t);
        int d = 0;
        while (d < 9 && ref_cmp(t, ref_double(w, d + 1.0)) >= 0) ++d;
        t = ref_add(ref_double(w, -static_cast<double>(d)), t);
        dig[static_cast<std::size_t>(i)] = d;
    }
    if (dig[static_cast<std::size_t>(k - 1)] >= 5) dig[static_cast<std::size_t>(k - 2)] += 1;
    for (int r = k - 2; r >= 1; --r) {
        if (dig[static_cast<std::size_t>(r)] > 9) {
            dig[static_cast<std::size_t>(r)] -= 10;
            dig[static_cast<std::size_t>(r - 1)] += 1;
        }
    }
    int kept = k - 1;
    if (dig[0] > 9) {
        dig[0] = 1;
        kept = 1;
        ++n;
    }
    while (kept > 1 && dig[static_cast<std::size_t>(kept - 1)] == 0) --kept;
    std::string out = "0.";
    for (int i = 0; i < kept; ++i) out += static_cast<char>('0' + dig[static_cast<std::size_t>(i)]);
    return out + "E" + std::to_string(n);
}

// Text without an exponent: a = 10.0*a + digit for every digit, s = 10.0*s
// for every fraction digit, then a / s, then 0.0 - a when negative.
inline Ref ref_read_plain(int w, const std::string& text)
{
    Ref a = ref_zero(w), s = ref_double(w, 1.0);
    const Ref ten = ref_double(w, 10.0);
    bool fraction = false, neg = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            a = ref_add(ref_double(w, c - '0'), ref_mul(ten, a));
            if (fraction) s = ref_mul(ten, s);
        } else if (c == '.') {
            fraction = true;
        } else if (c == '-') {
            neg = true;
        }
    }
    a = ref_div(a, s);
    return neg ? ref_sub(ref_zero(w), a) : a;
}

// floor(log2 |v|) for v != 0.
inline i64 floor_log2(const mpq_class& v)
{
    const mpq_class a = abs(v);
    i64 k = bit_length(a.get_num()) - bit_length(a.get_den());
    if (scale2(mpq_class(1), k) > a) --k;
    return k;
}

// The value of the width nearest to v, ties to the even mantissa (the
// exponent is not range-checked).
inline Ref ref_nearest(int w, const mpq_class& v)
{
    if (v == 0) return ref_zero(w);
    const int n = mbits(w);
    i64 E = floor_log2(v) - (n - 2);
    const mpq_class scaled = scale2(abs(v), -E);
    mpz_class M = floor_q(scaled);
    const mpq_class frac = scaled - mpq_class(M);
    if (frac > mpq_class(1, 2) || (frac == mpq_class(1, 2) && mpz_odd_p(M.get_mpz_t()))) M += 1;
    if (M == pow2(n - 1)) {
        M = pow2(n - 2);
        ++E;
    }
    return Ref{w, v < 0 ? 1 : 0, M, kBias + E};
}

// floor, ceil and round (halves away from zero) of x: the integer part and
// the fraction bits of the mantissa, the magnitude stepped up by one where the
// rule asks it. Exact; no result is -0.
enum class ToInteger { Floor, Ceil, Round };

inline Ref ref_to_integer(const Ref& x, ToInteger how)
{
    if (is_zero(x)) return x;
    const i64 E = x.e - kBias;
    if (E >= 0) return x;
    const i64 k = -E;  // fraction bits
    const mpz_class q = shr(x.M, k);
    const mpz_class frac = x.M - shl(q, k);
    bool up = false;  // the magnitude rounds up to q + 1
    if (frac != 0) {
        switch (how) {
        case ToInteger::Floor: up = x.s != 0; break;
        case ToInteger::Ceil: up = x.s == 0; break;
        case ToInteger::Round: up = k <= bit_length(x.M) && frac >= pow2(k - 1); break;  // else |x| < 1/2
        }
    }
    return ref_exact(x.w, x.s, up ? mpz_class(q + 1) : q, 0);
}

// fmod(x, y) = x - trunc(x / y) y, exact: |x| mod |y| with the sign of x. With
// Ex >= Ey the mantissa's shift is reduced by powers modulo My, so exponents
// 2^31 apart cost nothing; with Ex < Ey and |x| >= |y| the shift is below n.
// y must not be zero; the exponent is not range-checked.
inline Ref ref_fmod(const Ref& x, const Ref& y)
{
    if (is_zero(x)) return x;
    const Ref ax = ref_abs(x), ay = ref_abs(y);
    if (ref_cmp(ax, ay) < 0) return x;
    const i64 Ex = x.e - kBias, Ey = y.e - kBias;
    mpz_class r;
    i64 E;
    if (Ex >= Ey) {
        mpz_class p, two = 2;
        const mpz_class d = mpz_class(std::to_string(Ex - Ey));
        mpz_powm(p.get_mpz_t(), two.get_mpz_t(), d.get_mpz_t(), y.M.get_mpz_t());
        r = (x.M * p) % y.M;
        E = Ey;
    } else {
        r = x.M % shl(y.M, Ey - Ex);
        E = Ex;
    }
    return ref_exact(x.w, x.s, r, E);
}

// frexp: f = x 2^-e with 1/2 <= |f| < 1; for zero f = 0 and e = 0.
inline Ref ref_frexp(const Ref& x, i64* e)
{
    if (is_zero(x)) {
        *e = 0;
        return x;
    }
    const i64 k = bit_length(x.M) + (x.e - kBias);
    *e = k;
    Ref f = x;
    f.e -= k;
    return f;
}

// x 2^k: the exponent moves, the range is left to range_of().
inline Ref ref_ldexp(const Ref& x, i64 k)
{
    if (is_zero(x)) return x;
    Ref r = x;
    r.e += k;
    return r;
}

// What an operation on the library's side must give for a model result: the
// value, or the range error its normal-form exponent implies.
enum class Outcome { Value, Overflow, Underflow };

inline Outcome range_of(const Ref& r)
{
    if (is_zero(r)) return Outcome::Value;
    if (r.e > INT_MAX) return Outcome::Overflow;
    if (r.e < 1) return Outcome::Underflow;
    return Outcome::Value;
}

inline const char* outcome_name(Outcome o)
{
    return o == Outcome::Value ? "a value" : (o == Outcome::Overflow ? "std::overflow_error" : "std::underflow_error");
}

// The value r at width w, built from its exact parts.
inline BigFP make_fp(const Ref& r) { return is_zero(r) ? BigFP(r.w, 0) : make_fp(r.w, r.s, r.M, r.e - kBias); }

// x with its magnitude moved by k units of its last place (x != 0, and the
// mantissa stays within its n - 1 bits).
inline BigFP ulps_from(const BigFP& x, int k)
{
    Ref r = ref_of(x);
    r.M += k;
    return make_fp(r);
}

// The largest and smallest magnitudes of width w, with frexp's exponents of
// them (x = f 2^e, 1/2 <= f < 1).
struct RangeEnds {
    BigFP max, min;
    int max_exp, min_exp;
};

inline RangeEnds range_ends(int w)
{
    const int n = mbits(w);
    const i64 emin = 1 - kBias;  // the unit bit's power of two at exponent field 1
    const i64 emax = static_cast<i64>(INT_MAX) - kBias;
    const BigFP max = make_fp(w, 0, pow2(n - 1) - 1, emax);
    const BigFP min = make_fp(w, 0, pow2(n - 2), emin);
    return {max, min, static_cast<int>(emax + (n - 1)), static_cast<int>(emin + (n - 1))};
}

}  // namespace support
