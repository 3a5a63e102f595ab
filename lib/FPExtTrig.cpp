// FPExtTrig.cpp: the sine and cosine cores of the correctly rounded family
// (detail/working/ExtMath.h).
//
//   one_minus_cos       1 - cos r by a short series and doublings
//   reduce_half_pi      x modulo pi/2 with as many bits of pi as x needs
//   sin_cos_ext         both, by quadrant
//
// P = 64L is the precision of the argument's limbs; an ulp is 2^-(P-1)
// relative, as in FPExtMath.cpp.

#include "detail/working/ExtMath.h"

#include <algorithm>
#include <cmath>

namespace bigfp::detail {

// ---- one_minus_cos(r) ---------------------------------------------------------------
// Algorithm: up to P = 512, one_minus_cos_horner (below). Beyond, a = r 2^-s,
//            A = a^2, c = 1 - cos a = (A/2) S with S = sum_{t<m} (-A)^t 2 /
//            (2t+2)! by ratio_series (p = 1, q(t) = (2t+1)(2t+2)), then s
//            doublings c <- 2c (2 - c), since 1 - cos 2a = 2 sin^2 a =
//            2c (2 - c): every step keeps c's relative accuracy.
// Terms:     |a| < 2^-b with b = floor(sqrt(P) / 4) (8 at P = 1024, 22 at
//            2^13), s = max(0, b + log2|r|), and the least m with
//            2mb + log2((2m+2)!) >= P + 3.
// Error:     the tail is below 2^-(P+2) of S >= 0.95; A within one ulp, whose
//            share of S is below A/12; ratio_series within 13 ulps and the
//            products one each: within 16. A doubling passes c's relative
//            error on at most one for one ((4 - 4c)/(4 - 2c) <= 1) and adds 3:
//            within 16 + 3s, below the 3s + 2m + 8 of one_minus_cos_horner
//            with its larger s.
namespace {

constexpr i64 kCosHornerBits = 512;

// one_minus_cos for P <= kCosHornerBits: a = r 2^-s, c = 1 - cos a = a^2/2!
// - a^4/4! + ... by Horner's rule on the integer coefficients (2m)!/(2i)!
// (m <= 10, so that (2m)! fits a limb) and one limb division by (2m)!, then
// the doublings. |a| < 2^-b with b = max(sqrt(P/2), (P - 58)/20), s =
// max(0, b + log2|r|), and the least m with 2mb + log2((2m)!) >= P + 3. The
// tail is below 2^-(P+2) relative; Horner's rule within 2m + 4 ulps; the
// doublings add 3 each: within 3s + 2m + 8.
Ext one_minus_cos_horner(const Ext& r)
{
    const int L = r.limbs();
    const i64 P = 64 * i64{L};
    const i64 b = std::max<i64>(static_cast<i64>(std::sqrt(static_cast<double>(P) / 2.0)), (P - 58 + 19) / 20);
    const i64 s = std::max<i64>(0, r.e + b);
    const double small = static_cast<double>(s - r.e);  // |a| < 2^-small
    int m = 1;
    double fact = 1.0;  // log2((2m)!)
    for (;; ++m) {
        fact = std::lgamma(2.0 * m + 1.0) / std::log(2.0);
        if (2.0 * m * small + fact >= static_cast<double>(P + 3) || m == 10) break;
    }
    const Ext a = ldexp(r, -s);
    const Ext A = a * a;
    // c = A (1/2! - A/4! + ...) = A sum_{i=1..m} (-1)^(i+1) C_i A^(i-1) / (2m)!,
    // C_i = (2m)!/(2i)!.
    u64 C[11];
    C[m] = 1;
    for (int i = m - 1; i >= 1; --i) C[i] = C[i + 1] * static_cast<u64>(2 * i + 1) * static_cast<u64>(2 * i + 2);
    Ext q = ext_u64(C[m], L);
    if (m % 2 == 0) q = negated(q);
    for (int i = m - 1; i >= 1; --i) {
        Ext t = ext_u64(C[i], L);
        if (i % 2 == 0) t = negated(t);
        q = q * A + t;
    }
    Ext c = div_u(q * A, C[1] * 2);
    const Ext two = ext_u64(2, L);
    for (i64 i = 0; i < s; ++i) c = ldexp(c * (two - c), 1);
    return c;
}


}  // namespace

Ext one_minus_cos(const Ext& r)
{
    const int L = r.limbs();
    const i64 P = 64 * i64{L};
    if (r.zero()) return r;
    if (P <= kCosHornerBits) return one_minus_cos_horner(r);
    const i64 b = static_cast<i64>(std::sqrt(static_cast<double>(P)) / 4.0);
    const i64 s = std::max<i64>(0, r.e + b);
    const double small = static_cast<double>(s - r.e);  // |a| < 2^-small
    i64 m = 1;
    for (double fact = 1.0;; ++m) {  // fact = log2((2m+2)!)
        fact += std::log2(static_cast<double>(2 * m + 1)) + std::log2(static_cast<double>(2 * m + 2));
        if (2.0 * static_cast<double>(m) * small + fact >= static_cast<double>(P + 3)) break;
    }
    const Ext a = ldexp(r, -s);
    const Ext A = a * a;
    const Ext S = ratio_series(negated(A), m, [](i64) { return u64{1}; },
                               [](i64 t) { return static_cast<u64>(2 * t + 1) * static_cast<u64>(2 * t + 2); });
    Ext c = ldexp(A * S, -1);
    const Ext two = ext_u64(2, L);
    for (i64 i = 0; i < s; ++i) c = ldexp(c * (two - c), 1);
    return c;
}

namespace {

// The bit of weight 2^j of |y|.
bool bit_at(const Ext& y, i64 j)
{
    const int L = y.limbs();
    const i64 pos = 64 * i64{L} - y.e + j;
    if (pos < 0 || pos >= 64 * i64{L}) return false;
    return ((y.m()[pos / 64] >> (pos % 64)) & 1) != 0;
}

// |y| with the bits below weight 2^0 cleared.
Ext floor_of(const Ext& y)
{
    Ext f = y;
    const int L = y.limbs();
    const i64 cut = 64 * i64{L} - y.e;  // bits of m below weight 2^0
    if (cut >= 64 * i64{L}) return Ext(L);
    for (i64 i = 0; i < cut; ++i) f.m()[i / 64] &= ~(u64{1} << (i % 64));
    return f;
}

}  // namespace

// ---- reduce_half_pi(x, L) --------------------------------------------------------------
// Algorithm: below 1, r = |x| and k = 0. Otherwise y = |x| 2/pi at Lp limbs, k = the nearest integer to y, f =
//            y - k exactly, r = f pi/2 at L limbs. y's absolute error is
//            below 2^(e - 64Lp + 4) for |x| < 2^e (2/pi within 2 ulps, the
//            product within 1); f needs P + 2 correct bits, so Lp starts at
//            L + e/64 + 2 and grows, when f has cancelled more than the guard
//            bits hold, to cover the cancellation seen (f != 0: pi is
//            irrational).
// Error:     f within one ulp of L limbs, pi/2 and the product within 2 more.
HalfPiReduction reduce_half_pi(const Ext& x, int L)
{
    const Ext ax = abs(x);
    if (ax.e <= 0) return HalfPiReduction{0, resized(ax, L)};  // |x| < 1: one_minus_cos takes it as it is
    const i64 e = ax.e;
    i64 extra = e / 64 + 2;
    for (;;) {
        const int Lp = static_cast<int>(L + extra);
        const Ext two_over_pi = cached(kCacheTwoOverPi, Lp + 1,
                                       [](int, int n) { return ext_u64(2, n) / constant(Constant::Pi, n); });
        const Ext y = resized(resized(ax, Lp) * resized(two_over_pi, Lp), Lp);
        const bool half = bit_at(y, -1);
        int q = (bit_at(y, 0) ? 1 : 0) + (bit_at(y, 1) ? 2 : 0);
        Ext f = y - floor_of(y);
        if (half) {
            f = f - ext_u64(1, Lp);
            q = (q + 1) & 3;
        }
        // f's error below 2^(e + 4 - 64 Lp); enough when f.e - (e + 4 - 64Lp) >= 64L + 2.
        if (!f.zero() && f.e - (e + 4 - 64 * i64{Lp}) >= 64 * i64{L} + 2) {
            const Ext r = resized(f, L) * constant(Constant::Pi, L);
            return HalfPiReduction{q, ldexp(r, -1)};
        }
        const i64 lost = f.zero() ? 64 * i64{Lp} : (e + 4 - 64 * i64{Lp}) + 64 * i64{L} + 2 - f.e;
        extra += lost / 64 + 1;
    }
}

// ---- sin_cos_ext(x) ----------------------------------------------------------------------
// Algorithm: |x| = k pi/2 + r (reduce_half_pi, |r| <= pi/4, or r = |x| below
//            1), c = 1 - cos r (one_minus_cos), cos r = 1 - c (c <= 0.46, so
//            the difference loses at most one bit), |sin r| = sqrt(c (2 - c)) with r's sign,
//            and by k mod 4: sin |x| = sin r, cos r, -sin r, -cos r, cos |x|
//            = cos r, -sin r, -cos r, sin r.
// Error:     r's 3 ulps pass on at most one for one into sin r and cos r
//            (r cot r <= 1, r tan r <= 0.83); one_minus_cos's bound, the
//            difference, the product and the root add 8.
namespace {

// cos r = 1 - c and |sin r| = sqrt(c (2 - c)) with r's sign, for c = 1 - cos r.
Ext cos_of(const Ext& c) { return ext_u64(1, c.limbs()) - c; }
Ext sin_of(const Ext& c, bool neg)
{
    Ext s = ext_sqrt(c * (ext_u64(2, c.limbs()) - c));
    if (!s.zero()) s.neg = neg;
    return s;
}

}  // namespace

SinCos sin_cos_ext(const Ext& x)
{
    const HalfPiReduction h = reduce_half_pi(x, x.limbs());
    const Ext c = one_minus_cos(h.r);
    const Ext cr = cos_of(c);
    const Ext sr = sin_of(c, h.r.neg);
    switch (h.q) {
    case 0: return SinCos{sr, cr};
    case 1: return SinCos{cr, negated(sr)};
    case 2: return SinCos{negated(sr), negated(cr)};
    default: return SinCos{negated(cr), sr};
    }
}

// ---- sin_ext(x), cos_ext(x) -------------------------------------------------------------
// Algorithm: sin_cos_ext's, forming only the part of the quadrant's result:
//            sin |x| = sin r, cos r, -sin r, -cos r and cos |x| = cos r,
//            -sin r, -cos r, sin r for k mod 4 = 0 .. 3, so that the root of
//            sin r is taken only where it is needed. Each is, bit for bit,
//            the part of sin_cos_ext(x) it names: the same steps on the same
//            values.
Ext sin_ext(const Ext& x)
{
    const HalfPiReduction h = reduce_half_pi(x, x.limbs());
    const Ext c = one_minus_cos(h.r);
    switch (h.q) {
    case 0: return sin_of(c, h.r.neg);
    case 1: return cos_of(c);
    case 2: return negated(sin_of(c, h.r.neg));
    default: return negated(cos_of(c));
    }
}

Ext cos_ext(const Ext& x)
{
    const HalfPiReduction h = reduce_half_pi(x, x.limbs());
    const Ext c = one_minus_cos(h.r);
    switch (h.q) {
    case 0: return cos_of(c);
    case 1: return negated(sin_of(c, h.r.neg));
    case 2: return negated(cos_of(c));
    default: return sin_of(c, h.r.neg);
    }
}

}  // namespace bigfp::detail
