// detail/limbs/Limbs.h: the limb kernels under every operation (private; not installed).
//
// A natural number is a string of 64-bit limbs, least significant first. The
// kernels work on such strings in the manner of an mpn layer: each names its
// operand shape in its name (_n: two strings of one length; _1: a string and
// one limb), returns the carry, borrow or bits that leave the string, and
// never allocates or throws; scratch comes from the caller. Aliasing, once
// for all: a result may be an operand itself (r == a) where the comment says
// "in place allowed", and must otherwise lie apart from every operand; these
// preconditions, and the counts', are asserted in checked builds
// (detail/limbs/Check.h). A count of zero limbs is allowed wherever it makes sense.
//
//   with_count                         a run-time count as a constant
//   load64, store64, load32            little-endian words of digit bytes
//   add_n, sub_n, add_1, sub_1, neg_n  sums and differences with carry out
//   mul_1, addmul_1, submul_1          products by one limb
//   mullo, mul_basecase, mul           low half and full products
//   karatsuba_n, toom3_n, mul_n,       subquadratic products, scratch from
//     mul_unbalanced, mul(..., ws)       the caller (mul_n_scratch, mul_scratch)
//   lshift, rshift                     shifts by 1 .. 63 bits
//   cmp_n, zero_n, trimmed             order and tests
//   Divisor1, divrem_1                 division by one limb (a reciprocal)
//   divrem_normalized, divrem          long division (Knuth's algorithm D)
//   divrem_dc_n, divrem_dc_block,      divide-and-conquer division
//     divrem_large
//   sqrtrem_2, sqrtrem_n               square root and remainder (Zimmermann)
//   bit_length_n, zero_low_bits        bit length; whether the bits below a position are 0
//
// BigFP's mantissa kernels come after them. A mantissa of nb bytes holds
// n = 8 nb bits; in limb form it is L = ceil(nb / 8) limbs. A limb string of
// a mantissa holds a value below 2^n: the bits of the top limb above n are
// zero, and every kernel that writes a mantissa keeps them so (its
// precondition says how). n is a multiple of 8 but rarely of 64, so the top
// limb holds tb = n - 64 (L - 1) bits, 8 to 64 of them. The callers fix L at
// compile time for the widths whose limbs live on the stack, so that these
// loops unroll.
//
//   shr_limbs, shl_limbs        shifts by any count (whole limbs apart)
//   cmp_digits, leading_zeros   order of digit strings; the leading zero bits within n
//   mul_limbs, product_high     the full product and its upper n bits
//   mul_upper_basecase,         the upper limbs of a product without the
//     mul_upper_n, ones_from      lowest columns, and their test
//   high_long                   bits n - 32 .. n - 1 as a word
#pragma once

#include "detail/limbs/Check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if !defined(__SIZEOF_INT128__)
#error "BigFP needs unsigned __int128 (GCC or Clang on a 64-bit target) for its limb products"
#endif

// Kernels are forced inline: with L fixed by the caller, the limbs of a
// short mantissa then stay in registers across a whole operation.
#if defined(__GNUC__)
#define BIGFP_KERNEL [[gnu::always_inline]] inline
#else
#define BIGFP_KERNEL inline
#endif

// Carry chains unrolled whole for counts of up to 8 limbs, so that a
// constant count keeps every limb in a register.
#if defined(__GNUC__) && !defined(__clang__)
#define BIGFP_UNROLL _Pragma("GCC unroll 8")
#else
#define BIGFP_UNROLL
#endif

namespace bigfp::detail {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

static_assert(std::endian::native == std::endian::little,
              "the limb kernels read digit bytes as little-endian words: a little-endian target is required");

// (hi, lo) = a * b + c + d, which fits 128 bits for 64-bit operands.
BIGFP_KERNEL u64 mul_add2(u64 a, u64 b, u64 c, u64 d, u64& hi)
{
    const u128 t = static_cast<u128>(a) * b + c + d;
    hi = static_cast<u64>(t >> 64);
    return static_cast<u64>(t);
}

// ---- Words of digit bytes ------------------------------------------------------------
BIGFP_KERNEL u64 load64(const u8* p)
{
    u64 v;
    std::memcpy(&v, p, 8);
    return v;
}

BIGFP_KERNEL void store64(u8* p, u64 v) { std::memcpy(p, &v, 8); }

BIGFP_KERNEL u32 load32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// f(std::integral_constant<int, n>) for 1 <= n <= Max, else
// f(std::integral_constant<int, 0>): a count known only at run time becomes
// a constant for the kernels that f calls (0: the count stays a variable).
template <int Max, int N = 1, class F>
BIGFP_KERNEL decltype(auto) with_count(int n, F&& f)
{
    if constexpr (N > Max) {
        return f(std::integral_constant<int, 0>());
    } else {
        if (n == N) return f(std::integral_constant<int, N>());
        return with_count<Max, N + 1>(n, std::forward<F>(f));
    }
}

// Whether r[0..n) may be written while a[0..n) is read: the same string or apart.
inline bool in_place_or_apart(const u64* r, const u64* a, long n)
{
    return r == a || disjoint(r, 8 * n, a, 8 * n);
}

// ---- Limb counts fixed at compile time ---------------------------------------------------
// f(std::integral_constant<int, C>) with C = L for 1 <= L <= 8, else C = Beyond:
// a count known at run time handed to code compiled for fixed counts.
template <int Beyond, class F>
decltype(auto) with_fixed_count(int L, F&& f)
{
    switch (L) {
    case 1: return f(std::integral_constant<int, 1>());
    case 2: return f(std::integral_constant<int, 2>());
    case 3: return f(std::integral_constant<int, 3>());
    case 4: return f(std::integral_constant<int, 4>());
    case 5: return f(std::integral_constant<int, 5>());
    case 6: return f(std::integral_constant<int, 6>());
    case 7: return f(std::integral_constant<int, 7>());
    case 8: return f(std::integral_constant<int, 8>());
    default: return f(std::integral_constant<int, Beyond>());
    }
}

// ---- Sums and differences --------------------------------------------------------------
// r[0..n) = a + b mod 2^(64n); returns the carry out. In place allowed.
BIGFP_KERNEL u64 add_n(u64* r, const u64* a, const u64* b, int n)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n) && in_place_or_apart(r, b, n));
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned char c = 0;  // one add-with-carry chain
    BIGFP_UNROLL
    for (int i = 0; i < n; ++i) {
        unsigned long long t;
        c = __builtin_ia32_addcarryx_u64(c, a[i], b[i], &t);
        r[i] = t;
    }
    return c;
#else
    u64 c = 0;
    for (int i = 0; i < n; ++i) {
        const u64 s = a[i] + c;
        c = s < c;
        r[i] = s + b[i];
        c += r[i] < s;
    }
    return c;
#endif
}

// r[0..n) = a - b mod 2^(64n); returns the borrow out (1 when a < b). In
// place allowed.
BIGFP_KERNEL u64 sub_n(u64* r, const u64* a, const u64* b, int n)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n) && in_place_or_apart(r, b, n));
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned char c = 0;  // one subtract-with-borrow chain
    BIGFP_UNROLL
    for (int i = 0; i < n; ++i) {
        unsigned long long t;
#if defined(__clang__)
        c = __builtin_ia32_subborrow_u64(c, a[i], b[i], &t);  // clang's name of the same builtin
#else
        c = __builtin_ia32_sbb_u64(c, a[i], b[i], &t);
#endif
        r[i] = t;
    }
    return c;
#else
    u64 borrow = 0;
    for (int i = 0; i < n; ++i) {
        const u64 x = a[i], y = b[i];
        const u64 d = x - y;
        const u64 nb = (x < y) | (d < borrow);
        r[i] = d - borrow;
        borrow = nb;
    }
    return borrow;
#endif
}

// r[0..n) = a + b mod 2^(64n) for one limb b; returns the carry out. In
// place allowed.
inline u64 add_1(u64* r, const u64* a, int n, u64 b)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n));
    for (int i = 0; i < n; ++i) {
        const u64 s = a[i] + b;
        b = s < b;
        r[i] = s;
    }
    return b;
}

// r[0..n) = a - b mod 2^(64n) for one limb b; returns the borrow out. In
// place allowed.
inline u64 sub_1(u64* r, const u64* a, int n, u64 b)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n));
    for (int i = 0; i < n; ++i) {
        const u64 x = a[i];
        r[i] = x - b;
        b = x < b;
    }
    return b;
}

// r[0..n) = -a mod 2^(64n); returns 1 unless a is zero. In place allowed.
BIGFP_KERNEL u64 neg_n(u64* r, const u64* a, int n)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n));
    u64 c = 1;
    for (int i = 0; i < n; ++i) {
        const u64 s = ~a[i] + c;
        c = s < c;
        r[i] = s;
    }
    return 1 - c;
}


// ---- Products by one limb -----------------------------------------------------------------
// r[0..n) = a * b + c mod 2^(64n); returns the limb above. In place allowed.
BIGFP_KERNEL u64 mul_1(u64* r, const u64* a, int n, u64 b, u64 c = 0)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(r, a, n));
    for (int i = 0; i < n; ++i) r[i] = mul_add2(a[i], b, c, 0, c);
    return c;
}

// r[0..n) += a * b; returns the limb above. r apart from a.
BIGFP_KERNEL u64 addmul_1(u64* r, const u64* a, int n, u64 b)
{
    BIGFP_ASSERT(n >= 0 && disjoint(r, 8L * n, a, 8L * n));
    u64 c = 0;
    for (int i = 0; i < n; ++i) r[i] = mul_add2(a[i], b, r[i], c, c);
    return c;
}

// r[0..n) -= a * b; returns the limb that the difference borrows from above.
// r apart from a.
inline u64 submul_1(u64* r, const u64* a, int n, u64 b)
{
    BIGFP_ASSERT(n >= 0 && disjoint(r, 8L * n, a, 8L * n));
    u64 c = 0;
    for (int i = 0; i < n; ++i) {
        u64 hi;
        const u64 lo = mul_add2(a[i], b, c, 0, hi);
        const u64 x = r[i];
        r[i] = x - lo;
        c = hi + (x < lo);
    }
    return c;
}

// ---- Products ------------------------------------------------------------------------------
// r[0..n) = a[0..na) * b[0..nb) mod 2^(64n), na, nb <= n; r apart from a and b.
inline void mullo(u64* r, int n, const u64* a, int na, const u64* b, int nb)
{
    BIGFP_ASSERT(na >= 0 && nb >= 0 && na <= n && nb <= n && disjoint(r, 8L * n, a, 8L * na) &&
                 disjoint(r, 8L * n, b, 8L * nb));
    if (na < nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    if (nb == 0) {
        std::fill(r, r + n, u64{0});
        return;
    }
    // Row j adds a * b[j] at limb j; limbs at n and above are dropped.
    const int first = std::min(na, n);
    const u64 top = mul_1(r, a, first, b[0]);
    if (first < n) r[first] = top;
    for (int k = first + 1; k < n; ++k) r[k] = 0;
    for (int j = 1; j < nb; ++j) {
        const int len = std::min(na, n - j);
        const u64 c = addmul_1(r + j, a, len, b[j]);
        if (j + len < n) r[j + len] = c;  // no row has reached this limb yet
    }
}

// r[0..na+nb) = a[0..na) * b[0..nb), exact, row by row, na, nb >= 1; r
// apart from a and b. N > 0 fixes na = nb = N at compile time, so that the
// rows unroll.
template <int N = 0>
BIGFP_KERNEL void mul_basecase(u64* r, const u64* a, int na, const u64* b, int nb)
{
    if constexpr (N > 0) {
        na = N;
        nb = N;
    }
    BIGFP_ASSERT(na >= 1 && nb >= 1 && disjoint(r, 8L * (na + nb), a, 8L * na) &&
                 disjoint(r, 8L * (na + nb), b, 8L * nb));
    r[na] = mul_1(r, a, na, b[0]);
    for (int j = 1; j < nb; ++j) r[na + j] = addmul_1(r + j, a, na, b[j]);
}

// ---- Shifts --------------------------------------------------------------------------------
// r[0..n) = a * 2^s mod 2^(64n), 1 <= s <= 63, n >= 1; returns the bits
// shifted out at the top (in the low s bits). In place allowed.
inline u64 lshift(u64* r, const u64* a, int n, int s)
{
    BIGFP_ASSERT(n >= 1 && s >= 1 && s <= 63 && in_place_or_apart(r, a, n));
    const u64 out = a[n - 1] >> (64 - s);
    for (int i = n - 1; i > 0; --i) r[i] = (a[i] << s) | (a[i - 1] >> (64 - s));
    r[0] = a[0] << s;
    return out;
}

// r[0..n) = floor(a / 2^s) with `in` shifted in above a's top limb, 1 <= s
// <= 63, n >= 1; returns the bits shifted out at the bottom (in the high s
// bits). In place allowed.
inline u64 rshift(u64* r, const u64* a, int n, int s, u64 in = 0)
{
    BIGFP_ASSERT(n >= 1 && s >= 1 && s <= 63 && in_place_or_apart(r, a, n));
    const u64 out = a[0] << (64 - s);
    for (int i = 0; i + 1 < n; ++i) r[i] = (a[i] >> s) | (a[i + 1] << (64 - s));
    r[n - 1] = (a[n - 1] >> s) | (in << (64 - s));
    return out;
}

// ---- Order ---------------------------------------------------------------------------------
// -1, 0, 1 as a[0..n) < b, == b, > b.
BIGFP_KERNEL int cmp_n(const u64* a, const u64* b, int n)
{
    for (int i = n - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

inline bool zero_n(const u64* a, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i]) return false;
    return true;
}

// The length of a[0..n) without its zero top limbs.
inline int trimmed(const u64* a, int n)
{
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

// ---- Subquadratic products ---------------------------------------------------------------
// Karatsuba's product (Karatsuba and Ofman 1962) in its subtractive form:
// with a = a1 B^l + a0, b = b1 B^l + b0 (B = 2^64, l = ceil(n / 2)),
//   a b = a1 b1 B^2l + (a0 b0 + a1 b1 - (a0 - a1)(b0 - b1)) B^l + a0 b0,
// where |a0 - a1| and |b0 - b1| fit l limbs and the middle term, being
// a0 b1 + a1 b0, is non-negative and below 2 B^2l. Every step is exact, so
// the product is the basecase's limb for limb. Below kKaratsubaLimbs limbs
// the basecase is faster; above, the product (with Toom-3, toom3_n, from
// kToom3Limbs) ran 1.2x the basecase's speed at 24 limbs, 1.3x at 32, 1.6x
// at 64, 2.1x at 128 and 4.8x at 1024 (bench/, group limbs).
inline constexpr int kKaratsubaLimbs = 24;
inline constexpr int kToom3Limbs = 160;

// Scratch limbs for mul_n at count n: a level takes its own limbs (Karatsuba
// 6l + 1 for l = ceil(n / 2), Toom-3 12k + 12 for k = ceil(n / 3)) and then
// those of one product of at most l or k + 1 limbs, so 7n is enough: by
// induction, 13l + 1 <= 7n from n >= 15 and 19k + 19 <= 7n from n >= 48.
constexpr long mul_n_scratch(int n) { return n < kKaratsubaLimbs ? 0 : 7L * n; }

inline void mul_n(u64* r, const u64* a, const u64* b, int n, u64* ws);

// r[0..2n) = a[0..n) * b[0..n), exact, n below kToom3Limbs; r apart from
// a, b and ws[0 .. mul_n_scratch(n)).
inline void karatsuba_n(u64* r, const u64* a, const u64* b, int n, u64* ws)
{
    if (n < kKaratsubaLimbs) return mul_basecase(r, a, n, b, n);
    const int l = (n + 1) / 2, h = n - l;  // h == l or h == l - 1
    u64* t = ws;              // 2l limbs: |a0 - a1| |b0 - b1|
    u64* sum = t + 2 * l;     // 2l + 1 limbs: a0 b0 + a1 b1
    u64* da = sum + 2 * l + 1;  // l limbs
    u64* db = da + l;           // l limbs
    u64* next = db + l;
    // |x0 - x1| into d for x1 of h limbs below x0 of l; true when x0 < x1.
    const auto diff = [l, h](u64* d, const u64* x) {
        const u64* x0 = x;
        const u64* x1 = x + l;
        if (h == l) {
            const bool below = cmp_n(x0, x1, l) < 0;
            below ? sub_n(d, x1, x0, l) : sub_n(d, x0, x1, l);
            return below;
        }
        if (x0[h] == 0 && cmp_n(x0, x1, h) < 0) {  // x0 < x1 < B^h
            sub_n(d, x1, x0, h);
            d[h] = 0;
            return true;
        }
        d[h] = x0[h] - sub_n(d, x0, x1, h);
        return false;
    };
    const bool neg = diff(da, a) != diff(db, b);
    mul_n(t, da, db, l, next);
    mul_n(r, a, b, l, next);                  // a0 b0
    mul_n(r + 2 * l, a + l, b + l, h, next);  // a1 b1
    // sum = a0 b0 + a1 b1 (2l + 1 limbs), then the middle term.
    std::copy(r + 2 * l, r + 2 * n, sum);
    std::fill(sum + 2 * h, sum + 2 * l + 1, u64{0});
    sum[2 * l] = add_n(sum, sum, r, 2 * l);
    if (neg)
        sum[2 * l] += add_n(sum, sum, t, 2 * l);
    else
        sum[2 * l] -= sub_n(sum, sum, t, 2 * l);
    // r += sum B^l: sum < 2 B^2l and the whole product < B^2n, so the carry
    // stops inside r.
    const u64 c = add_n(r + l, r + l, sum, 2 * l);
    add_1(r + 3 * l, r + 3 * l, 2 * n - 3 * l, sum[2 * l] + c);
}

// Toom-Cook's 3-way product (Toom 1963, Cook 1966) with the evaluation points
// 0, 1, -1, 2 and infinity: with X = B^k, k = ceil(n / 3), a = a2 X^2 + a1 X
// + a0 and b alike, the product c = a b = c4 X^4 + ... + c0 follows from the
// five products v(t) = a(t) b(t) as
//   c0 = v(0), c4 = v(inf), u = (v(1) - v(-1)) / 2 = c1 + c3,
//   c3 = ((v(2) - v(-1)) / 3 - (v(1) - v(0))) / 2 - 2 v(inf),
//   c1 = u - c3, c2 = v(1) - v(0) - u - v(inf),
// each division exact and each intermediate value non-negative (v(2) -
// v(-1) = 3 (c1 + c2 + 3 c3 + 5 c4), v(1) - v(-1) = 2 (c1 + c3)), so every
// limb is the exact product's. The values a(t) of t = 1, 2 and |a(-1)| fit
// k + 1 limbs (a(2) < 7 X), the products 2k + 2.

// a[0..n) = a / 3 in place, for a multiple of 3: each quotient limb is the
// difference times 3's inverse modulo 2^64, and the limb that its product by
// 3 takes from above is borrowed from the next (Jebelean, "An algorithm for
// exact division", J. Symbolic Computation 15 (1993)).
inline void divexact_by3(u64* a, int n)
{
    constexpr u64 kInverse3 = 0xAAAAAAAAAAAAAAABu;  // 3 kInverse3 = 1 modulo 2^64
    u64 c = 0;
    for (int i = 0; i < n; ++i) {
        const u64 x = a[i];
        const u64 q = (x - c) * kInverse3;
        c = (x < c) + static_cast<u64>((static_cast<u128>(q) * 3) >> 64);
        a[i] = q;
    }
}

// r[pos ..) += c[0..cn) with the carry taken up to r[rn); the sum is known
// to stay below B^rn, so limbs of c at rn - pos and above are zero.
inline void add_at(u64* r, int rn, int pos, const u64* c, int cn)
{
    cn = std::min(cn, rn - pos);
    const u64 carry = add_n(r + pos, r + pos, c, cn);
    add_1(r + pos + cn, r + pos + cn, rn - pos - cn, carry);
}

// r[0..2n) = a[0..n) * b[0..n), exact, n >= 3; r apart from a, b and
// ws[0 .. mul_n_scratch(n)).
inline void toom3_n(u64* r, const u64* a, const u64* b, int n, u64* ws)
{
    const int k = (n + 2) / 3, n2 = n - 2 * k, m = k + 1, w = 2 * k + 2;  // 1 <= n2 <= k
    u64* a1v = ws;        // a(1), |a(-1)|, a(2), then b's: m limbs each
    u64* am1 = a1v + m;
    u64* a2v = am1 + m;
    u64* b1v = a2v + m;
    u64* bm1 = b1v + m;
    u64* b2v = bm1 + m;
    u64* v1 = b2v + m;  // v(1), v(-1) (its magnitude), v(2): w limbs each
    u64* vm1 = v1 + w;
    u64* v2 = vm1 + w;
    u64* next = v2 + w;
    // x(1), |x(-1)| and x(2) of x = x2 X^2 + x1 X + x0; true when x(-1) < 0.
    const auto evaluate = [k, n2, m](const u64* x, u64* e1, u64* em1, u64* e2) {
        const u64* x0 = x;
        const u64* x1 = x + k;
        const u64* x2 = x + 2 * k;
        // e2 = x0 + x2 (as scratch for x(+-1)), m limbs.
        std::copy(x0, x0 + k, e2);
        const u64 top = add_1(e2 + n2, e2 + n2, k - n2, add_n(e2, e2, x2, n2));
        // x(1) = (x0 + x2) + x1.
        std::copy(e2, e2 + k, e1);
        e1[k] = top + add_n(e1, e1, x1, k);
        // |x(-1)| = |(x0 + x2) - x1|.
        bool neg = false;
        if (top == 0 && cmp_n(e2, x1, k) < 0) {
            sub_n(em1, x1, e2, k);
            em1[k] = 0;
            neg = true;
        } else {
            em1[k] = top - sub_n(em1, e2, x1, k);
        }
        // x(2) = ((2 x2) + x1) 2 + x0.
        std::copy(x2, x2 + n2, e2);
        std::fill(e2 + n2, e2 + m, u64{0});
        lshift(e2, e2, m, 1);
        e2[k] += add_n(e2, e2, x1, k);
        lshift(e2, e2, m, 1);
        e2[k] += add_n(e2, e2, x0, k);
        return neg;
    };
    const bool neg = evaluate(a, a1v, am1, a2v) != evaluate(b, b1v, bm1, b2v);
    mul_n(v1, a1v, b1v, m, next);
    mul_n(vm1, am1, bm1, m, next);
    mul_n(v2, a2v, b2v, m, next);
    mul_n(r, a, b, k, next);                                   // v(0) = c0 at r[0..2k)
    mul_n(r + 4 * k, a + 2 * k, b + 2 * k, n2, next);          // v(inf) = c4 at r[4k..2n)
    const u64* v0 = r;
    const u64* vinf = r + 4 * k;
    const int ninf = 2 * n2;
    // v2 = (v(2) - v(-1)) / 3, v1 stays v(1), vm1 = u = (v(1) - v(-1)) / 2.
    if (neg) {
        add_n(v2, v2, vm1, w);
        add_n(vm1, v1, vm1, w);
    } else {
        sub_n(v2, v2, vm1, w);
        sub_n(vm1, v1, vm1, w);
    }
    divexact_by3(v2, w);
    rshift(vm1, vm1, w, 1);
    // v1 = v(1) - v(0) = c1 + c2 + c3 + c4.
    {
        const u64 borrow = sub_n(v1, v1, v0, 2 * k);
        sub_1(v1 + 2 * k, v1 + 2 * k, w - 2 * k, borrow);
    }
    // v2 = c3 = (v2 - v1) / 2 - 2 v(inf).
    sub_n(v2, v2, v1, w);
    rshift(v2, v2, w, 1);
    for (int i = 0; i < 2; ++i) {
        const u64 borrow = sub_n(v2, v2, vinf, ninf);
        sub_1(v2 + ninf, v2 + ninf, w - ninf, borrow);
    }
    // v1 = c2 = v1 - u - v(inf); vm1 = c1 = u - c3.
    sub_n(v1, v1, vm1, w);
    {
        const u64 borrow = sub_n(v1, v1, vinf, ninf);
        sub_1(v1 + ninf, v1 + ninf, w - ninf, borrow);
    }
    sub_n(vm1, vm1, v2, w);
    // r = c4 X^4 + c3 X^3 + c2 X^2 + c1 X + c0: c0 and c4 are in place, and
    // the limbs between them (r[2k..4k)) start at zero.
    std::fill(r + 2 * k, r + 4 * k, u64{0});
    add_at(r, 2 * n, k, vm1, w);
    add_at(r, 2 * n, 2 * k, v1, w);
    add_at(r, 2 * n, 3 * k, v2, w);
}

// r[0..n+1] = r[0..n) + a[0..n) * (b0 + b1 B): two rows in one pass, so
// that each limb of r is loaded and stored once for two products. The
// running sums fit: a b0 + r + c0 and a b1 + hi + c1 are below 2^128.
inline void addmul_2(u64* r, const u64* a, int n, u64 b0, u64 b1)
{
    u64 c0 = 0, c1 = 0;  // the pending limbs of positions i + 1 and i + 2
    for (int i = 0; i < n; ++i) {
        const u128 t0 = static_cast<u128>(a[i]) * b0 + r[i] + c0;
        r[i] = static_cast<u64>(t0);
        const u128 t1 = static_cast<u128>(a[i]) * b1 + static_cast<u64>(t0 >> 64) + c1;
        c0 = static_cast<u64>(t1);
        c1 = static_cast<u64>(t1 >> 64);
    }
    r[n] = c0;
    r[n + 1] = c1;
}

// mul_basecase's product of n by n limbs, rows taken two at a time: the
// leaves of the long products (about 1.15x faster from 8 limbs up).
inline void mul_basecase_2(u64* r, const u64* a, const u64* b, int n)
{
    r[n] = mul_1(r, a, n, b[0]);
    int j = 1;
    for (; j + 1 < n; j += 2) addmul_2(r + j, a, n, b[j], b[j + 1]);
    if (j < n) r[n + j] = addmul_1(r + j, a, n, b[j]);
}

// r[0..2n) = a[0..n) * b[0..n), exact: the basecase, Karatsuba or Toom-3 by
// the count. r apart from a, b and ws[0 .. mul_n_scratch(n)).
inline void mul_n(u64* r, const u64* a, const u64* b, int n, u64* ws)
{
    if (n < kKaratsubaLimbs) return mul_basecase_2(r, a, b, n);
    if (n < kToom3Limbs) return karatsuba_n(r, a, b, n, ws);
    toom3_n(r, a, b, n, ws);
}

// Scratch limbs for mul_unbalanced(na, nb), na >= nb: a block's product and
// the scratch of one balanced or shorter product.
constexpr long mul_scratch(int na, int nb)
{
    if (na < nb) std::swap(na, nb);
    if (nb < kKaratsubaLimbs) return 0;
    if (na == nb) return mul_n_scratch(nb);
    long s = 2L * nb + mul_n_scratch(nb);
    const int rest = na % nb;
    if (rest) s = std::max(s, long{rest} + nb + mul_scratch(nb, rest));
    return s;
}

// r[0..na+nb) = a[0..na) * b[0..nb), exact, na >= nb >= 1: a taken in blocks
// of nb limbs, each block's product by Karatsuba and added in. r apart from
// a, b and ws[0 .. mul_scratch(na, nb)).
inline void mul_unbalanced(u64* r, const u64* a, int na, const u64* b, int nb, u64* ws)
{
    BIGFP_ASSERT(na >= nb && nb >= 1);
    if (nb < kKaratsubaLimbs) return mul_basecase(r, a, na, b, nb);
    if (na == nb) return mul_n(r, a, b, nb, ws);
    mul_n(r, a, b, nb, ws + 2 * nb);
    int done = nb;  // r[0 .. done + nb) holds a[0..done) b
    u64* t = ws;
    for (; done + nb <= na; done += nb) {
        mul_n(t, a + done, b, nb, ws + 2 * nb);
        const u64 c = add_n(r + done, r + done, t, nb);
        std::copy(t + nb, t + 2 * nb, r + done + nb);
        add_1(r + done + nb, r + done + nb, nb, c);  // no carry out: the sum is a part of a b
    }
    const int rest = na - done;
    if (rest == 0) return;
    mul_unbalanced(t, b, nb, a + done, rest, ws + rest + nb);
    const u64 c = add_n(r + done, r + done, t, nb);
    std::copy(t + nb, t + nb + rest, r + done + nb);
    add_1(r + done + nb, r + done + nb, rest, c);
}

// The same product for any counts, with the caller's scratch of
// mul_scratch(na, nb) limbs: the basecase below kKaratsubaLimbs limbs of the
// shorter operand, Karatsuba above. r apart from a, b and ws.
inline void mul(u64* r, const u64* a, int na, const u64* b, int nb, u64* ws)
{
    if (na < nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    mul_unbalanced(r, a, na, b, nb, ws);
}

// The same product for any counts: equal counts up to 8 limbs (the working
// precision's) with the count fixed; Karatsuba's with scratch on the stack
// while it fits kMulStack limbs, the basecase beyond (this form allocates
// nothing; pass scratch for long operands).
inline constexpr long kMulStack = 2048;
[[gnu::noinline]] inline void mul_on_stack(u64* r, const u64* a, int na, const u64* b, int nb)
{
    u64 ws[kMulStack];
    mul(r, a, na, b, nb, ws);
}
inline void mul(u64* r, const u64* a, int na, const u64* b, int nb)
{
    if (std::min(na, nb) >= kKaratsubaLimbs && mul_scratch(na, nb) <= kMulStack)
        return mul_on_stack(r, a, na, b, nb);
    if (na != nb) return mul_basecase(r, a, na, b, nb);
    with_count<8>(na, [&](auto n) { mul_basecase<decltype(n)::value>(r, a, na, b, nb); });
}

// ---- Division by one limb ---------------------------------------------------------------------
// A divisor d != 0 with its normalising shift and the reciprocal of the
// shifted divisor dn = d * 2^shift (top bit set): v = floor((2^128 - 1) / dn)
// - 2^64. Each step then divides a two-limb number by dn with two products
// instead of a hardware division (Moller and Granlund, "Improved division by
// invariant integers", IEEE Trans. Computers 60 (2011), algorithm 4).
struct Divisor1 {
    u64 dn;
    u64 v;
    int shift;
    explicit Divisor1(u64 d)
    {
        BIGFP_ASSERT(d != 0);
        shift = std::countl_zero(d);
        dn = d << shift;
        v = static_cast<u64>(((static_cast<u128>(~dn) << 64) | ~u64{0}) / dn);
    }
    // floor((u1 2^64 + u0) / dn) with remainder r, for u1 < dn.
    u64 divide(u64 u1, u64 u0, u64& r) const
    {
        const u128 p = static_cast<u128>(v) * u1 + ((static_cast<u128>(u1) << 64) | u0);
        u64 q1 = static_cast<u64>(p >> 64) + 1;
        const u64 q0 = static_cast<u64>(p);
        u64 rem = u0 - q1 * dn;
        if (rem > q0) {
            --q1;
            rem += dn;
        }
        if (rem >= dn) [[unlikely]] {
            ++q1;
            rem -= dn;
        }
        r = rem;
        return q1;
    }
};

// q[0..n) = floor((high 2^(64n) + a) / d), returns the remainder; high < d
// (0 by default); q may be a itself.
inline u64 divrem_1(u64* q, const u64* a, int n, const Divisor1& d, u64 high = 0)
{
    BIGFP_ASSERT(n >= 0 && in_place_or_apart(q, a, n) && (high << d.shift) >> d.shift == high &&
                 (high << d.shift) < d.dn);
    if (n == 0) return high;
    const int s = d.shift;
    if (s == 0) {
        u64 r = high;
        for (int i = n - 1; i >= 0; --i) q[i] = d.divide(r, a[i], r);
        return r;
    }
    // The dividend shifted left by s, one limb at a time from the top: the
    // quotient is the same, the remainder comes out shifted.
    u64 r = (high << s) | (a[n - 1] >> (64 - s));
    for (int i = n - 1; i > 0; --i) q[i] = d.divide(r, (a[i] << s) | (a[i - 1] >> (64 - s)), r);
    q[0] = d.divide(r, a[0] << s, r);
    return r >> s;
}

// ---- Long division --------------------------------------------------------------------------
// Knuth's algorithm D (TAOCP 4.3.1) on 64-bit limbs, in place, for a divisor
// with its top bit set: q[0..m] = floor(u / v) and u[0..n) = u mod v (the
// limbs above become zero), u holding m + n + 1 limbs with u[m+1 ..] below v
// (u[m + n] = 0 is enough for any u below v 2^(64(m+1))), n >= 1. q apart
// from u and v.
inline void divrem_normalized(u64* q, u64* u, int m, const u64* v, int n)
{
    BIGFP_ASSERT(m >= 0 && n >= 1 && (v[n - 1] >> 63) != 0 && disjoint(q, 8L * (m + 1), u, 8L * (m + n + 1)));
    const Divisor1 top(v[n - 1]);  // top.shift == 0
    if (n == 1) {
        u[0] = divrem_1(q, u, m + 1, top, u[m + 1]);
        std::fill(u + 1, u + m + 2, u64{0});
        return;
    }
    const u64 d1 = v[n - 1], d0 = v[n - 2];
    for (int j = m; j >= 0; --j) {
        const u64 u2 = u[j + n], u1 = u[j + n - 1], u0 = u[j + n - 2];
        // qhat = min(floor((u2 B + u1) / d1), B - 1) is at most 2 above the
        // true digit; the test against d0 takes it down to at most 1 above.
        u64 qhat, rhat;
        bool rhat_big = false;  // rhat >= B: the test cannot fail
        if (u2 >= d1) {
            qhat = ~u64{0};
            rhat = u1 + d1;  // (u2 B + u1) - (B - 1) d1 with u2 == d1
            rhat_big = rhat < d1;
        } else {
            qhat = top.divide(u2, u1, rhat);
        }
        while (!rhat_big && static_cast<u128>(qhat) * d0 > ((static_cast<u128>(rhat) << 64) | u0)) {
            --qhat;
            rhat += d1;
            rhat_big = rhat < d1;
        }
        const u64 borrow = submul_1(u + j, v, n, qhat);
        const u64 t = u[j + n];
        u[j + n] = t - borrow;
        if (t < borrow) {  // qhat was one too large: add the divisor back
            --qhat;
            u[j + n] += add_n(u + j, u + j, v, n);
        }
        q[j] = qhat;
    }
}

// q[0..na-nb+1) = floor(a / b) and rem[0..nb) = a mod b for a[0..na),
// b[0..nb), na >= nb >= 2, b[nb-1] != 0: divrem_normalized on both shifted
// left until b's top bit is set. work holds na + nb + 1 limbs of scratch.
// a and b apart from q, rem and work.
inline void divrem(u64* q, u64* rem, const u64* a, int na, const u64* b, int nb, u64* work)
{
    BIGFP_ASSERT(na >= nb && nb >= 2 && b[nb - 1] != 0);
    const int s = std::countl_zero(b[nb - 1]);
    u64* vn = work;       // nb limbs
    u64* un = work + nb;  // na + 1 limbs
    if (s) {
        lshift(vn, b, nb, s);
        un[na] = lshift(un, a, na, s);
    } else {
        std::copy(b, b + nb, vn);
        std::copy(a, a + na, un);
        un[na] = 0;
    }
    divrem_normalized(q, un, na - nb, vn, nb);
    if (s)
        rshift(rem, un, nb, s);
    else
        std::copy(un, un + nb, rem);
}

// ---- Divide-and-conquer division -----------------------------------------------------
// The recursive division of Burnikel and Ziegler ("Fast recursive division",
// MPI-I-98-1-022, 1998), with unequal halves allowed: the quotient digits in
// base B^k are estimated from the divisor's top k limbs by a recursive
// division, and each estimate q^ is corrected against the whole divisor.
// For a normalised divisor the estimate is at most 2 above the quotient
// digit (as in Knuth's theorem B: q^ - q < U' / (vt (vt + 1)) + 1 < 3 with
// vt >= B^k / 2), so at most two add-backs follow. Every quotient and
// remainder is the exact one, as divrem_normalized's. Below
// kDivideConquerLimbs limbs of divisor the long division is faster.
inline constexpr int kDivideConquerLimbs = 48;

// Scratch limbs for divrem_dc_n at count n: one estimate's product (n limbs)
// and the scratch of that product of ceil(n / 2) by floor(n / 2) limbs, at
// most 9 n / 2 (mul_scratch); a level below needs less.
constexpr long divrem_dc_scratch(int n) { return 6L * n; }

inline void divrem_dc_n(u64* q, u64* u, const u64* v, int n, u64* ws);

// k quotient limbs q[0..k) = floor(u / v) and the remainder in u[0..n), for
// u[0..n+k) with u[k..n+k) < v, 1 <= k <= n, v[0..n) normalised; the limbs
// of u above n are left undefined.
inline void divrem_dc_block(u64* q, u64* u, const u64* v, int n, int k, u64* ws)
{
    if (k == n) return divrem_dc_n(q, u, v, n, ws);
    const u64* vt = v + (n - k);  // the divisor's top k limbs
    u64 c = 0;                    // the limb above the remainder u[0..n)
    if (cmp_n(u + n, vt, k) < 0) {
        divrem_dc_n(q, u + (n - k), vt, k, ws);  // u[n-k..n) = the top 2k limbs mod vt
    } else {
        // u[n..n+k) == vt (u[k..n+k) < v): q^ = B^k - 1, and the top 2k limbs
        // less q^ vt are u[n-k..n) + vt.
        std::fill(q, q + k, ~u64{0});
        c = add_n(u + (n - k), u + (n - k), vt, k);
    }
    // u[0..n) -= q^ times the divisor's low n - k limbs.
    u64* p = ws;
    mul(p, q, k, v, n - k, ws + n);
    const u64 borrow = sub_n(u, u, p, n);
    // q^ is never below the digit, so the remainder lies below v < B^n:
    // c - borrow is 0, or -1 (all ones) for a negative remainder, which the
    // divisor is added back to.
    BIGFP_ASSERT(c <= borrow);
    c -= borrow;
    while (c != 0) {
        sub_1(q, q, k, 1);
        c += add_n(u, u, v, n);
    }
}

// q[0..n) = floor(u / v) and u[0..n) = u mod v, for u[0..2n) with u[n..2n)
// < v and v[0..n) normalised (top bit set); the limbs of u above n are left
// undefined. q apart from u, v and ws[0 .. divrem_dc_scratch(n)).
inline void divrem_dc_n(u64* q, u64* u, const u64* v, int n, u64* ws)
{
    if (n < kDivideConquerLimbs) return divrem_normalized(q, u, n - 1, v, n);
    const int lo = n / 2, hi = n - lo;
    divrem_dc_block(q + lo, u + lo, v, n, hi, ws);  // the high quotient limbs
    divrem_dc_block(q, u, v, n, lo, ws);            // then the low ones
}

// Scratch limbs for divrem_large(na, nb): the shifted operands, the
// recursive division's scratch and that of the first block, whose product
// is of first by nb - first limbs.
constexpr long divrem_large_scratch(int na, int nb)
{
    const int first = (na + 1 - nb) % nb;
    const long block = first ? nb + mul_scratch(first, nb - first) : 0;
    return long{na} + nb + 1 + std::max(divrem_dc_scratch(nb), block);
}

// Whether divrem_large divides a[0..na) by b[0..nb) by divide and conquer:
// a divisor of kDivideConquerLimbs limbs and a quotient of half as many.
constexpr bool divrem_large_pays(int na, int nb)
{
    return nb >= kDivideConquerLimbs && na - nb + 1 >= kDivideConquerLimbs / 2;
}

// divrem's quotient and remainder, q[0..na-nb+1) and rem[0..nb), by the
// divide-and-conquer division when the divisor is long: the shifted
// dividend is divided in blocks of nb quotient limbs from the top, each by
// divrem_dc_block. work holds divrem_large_scratch(na, nb) limbs. The same
// preconditions as divrem.
inline void divrem_large(u64* q, u64* rem, const u64* a, int na, const u64* b, int nb, u64* work)
{
    BIGFP_ASSERT(na >= nb && nb >= 2 && b[nb - 1] != 0);
    if (!divrem_large_pays(na, nb)) return divrem(q, rem, a, na, b, nb, work);
    const int s = std::countl_zero(b[nb - 1]);
    u64* vn = work;       // nb limbs
    u64* un = work + nb;  // na + 1 limbs
    u64* ws = un + na + 1;
    if (s) {
        lshift(vn, b, nb, s);
        un[na] = lshift(un, a, na, s);
    } else {
        std::copy(b, b + nb, vn);
        std::copy(a, a + na, un);
        un[na] = 0;
    }
    // un's top nb limbs lie below vn (a < B^na and b >= B^(nb-1)), so the
    // quotient has na + 1 - nb limbs; the odd ones first.
    int pos = na + 1 - nb;
    const int first = pos % nb;
    if (first) {
        pos -= first;
        divrem_dc_block(q + pos, un + pos, vn, nb, first, ws);
    }
    for (; pos > 0; pos -= nb) divrem_dc_block(q + pos - nb, un + pos - nb, vn, nb, nb, ws);
    if (s)
        rshift(rem, un, nb, s);
    else
        std::copy(un, un + nb, rem);
}

// ---- Square root with remainder ----------------------------------------------------
// Zimmermann's recursive square root ("Karatsuba Square Root", INRIA research
// report 3805, 1999): for x = x_hi B^(2l) + x_lo with the top 2h limbs x_hi
// (h = n - l >= l), the root s' of x_hi and its remainder r' give the next l
// root limbs as q = floor((r' B^l + x_lo / B^l) / (2 s')), which is the root's
// low part or one above it. The two-limb level forms s = s' B + q and the
// exact remainder x - s^2 by a full square, stepping s by units until
// 0 <= x - s^2 <= 2 s; the levels above form the remainder from q^2 alone
// and step s down while it is negative. Either way the root and remainder
// are the exact ones.

// floor(sqrt(x)) for x = x1 B + x0 with x1 >= 2^62 (the root is at least
// 2^63), and the remainder x - s^2 (at most 2 s) as (rhi, rlo). The double
// estimate is within 2^13 of the root, one Newton step on the exact
// difference brings it within a few units, and the loop ends on the exact
// root.
inline u64 sqrtrem_2(u64 x1, u64 x0, u64& rlo, u64& rhi)
{
    BIGFP_ASSERT(x1 >> 62 != 0);
    const u128 x = (static_cast<u128>(x1) << 64) | x0;
    const double d = std::sqrt(static_cast<double>(x1) * 0x1p64);
    u64 s = d >= 0x1p64 ? ~u64{0} : static_cast<u64>(d);
    {
        // e = x - s^2, |e| < 2^79; s += e / (2s) within two units.
        const u128 sq = static_cast<u128>(s) * s;
        const bool below = sq > x;
        const u128 e = below ? sq - x : x - sq;
        const double step = static_cast<double>(static_cast<u64>(e >> 16)) * 0x1p15 / static_cast<double>(s);
        const u64 k = static_cast<u64>(step);
        if (below)
            s = s - k < u64{1} << 63 ? u64{1} << 63 : s - k;
        else
            s = s + k < s ? ~u64{0} : s + k;
    }
    for (;;) {
        const u128 sq = static_cast<u128>(s) * s;
        if (sq > x) {
            --s;
            continue;
        }
        const u128 r = x - sq;
        if (r > 2 * static_cast<u128>(s)) {
            ++s;
            continue;
        }
        rlo = static_cast<u64>(r);
        rhi = static_cast<u64>(r >> 64);
        return s;
    }
}

// s[0..N) = floor(sqrt(x)) and r[0..N] = x - s^2 (at most 2 s) for
// x[0..2N) with x[2N-1] >= 2^62, N fixed at compile time (up to 8: the
// scratch is on the stack). s and r apart from x and each other.
template <int N>
inline void sqrtrem_n(u64* s, u64* r, const u64* x)
{
    static_assert(N >= 1 && N <= 8);
    if constexpr (N == 1) {
        s[0] = sqrtrem_2(x[1], x[0], r[0], r[1]);
    } else if constexpr (N == 2) {
        u64 s1[1], r1[2];
        sqrtrem_n<1>(s1, r1, x + 2);
        // q = floor((r' B + x[1]) / (2 s')) = floor(n / s') for n =
        // floor((r' B + x[1]) / 2) < 2^128 (r' < 2^65), one division of two
        // limbs by one; at most B - 1.
        const u128 n = (static_cast<u128>(r1[1]) << 127) | (static_cast<u128>(r1[0]) << 63) | (x[1] >> 1);
        s[0] = static_cast<u64>(n >> 64) >= s1[0] ? ~u64{0} : static_cast<u64>(n / s1[0]);
        s[1] = s1[0];
        // d = x - s^2 in 4 limbs, negative when the subtraction borrows.
        u64 sq[4], d[4], t[4];
        mul_basecase<2>(sq, s, 2, s, 2);
        bool negative = sub_n(d, x, sq, 4) != 0;
        // t = 2 s + 1 (below 2^129).
        const auto twice_plus_one = [&] {
            t[3] = 0;
            t[2] = lshift(t, s, 2, 1);
            t[0] |= 1;
        };
        while (negative) {  // (s - 1)^2 = s^2 - (2 (s - 1) + 1)
            sub_1(s, s, 2, 1);
            twice_plus_one();
            negative = add_n(d, d, t, 4) == 0;
        }
        for (twice_plus_one(); cmp_n(d, t, 4) >= 0; twice_plus_one()) {  // d >= 2 s + 1
            sub_n(d, d, t, 4);
            add_1(s, s, 2, 1);
        }
        std::copy(d, d + 3, r);
    } else {
        // Zimmermann's step with its own remainder: (q0, rem0) =
        // divrem(r' B^l + x[l..2l), s'), q = q0 / 2 and u = rem0 + (q0 odd)
        // s', so that r' B^l + x[l..2l) = 2 s' q + u; q = B^l (only for r' =
        // 2 s') is taken down to B^l - 1 with u + 2 s'; then d = u B^l +
        // x[0..l) - q^2 = x - s^2 for s = s' B^l + q. q is never below the
        // root's low part (Zimmermann, lemma 1), so s is the root or above
        // it, and each step down (d += 2 s - 1, s -= 1) while d < 0 keeps d
        // = x - s^2: the first s with d >= 0 is the root.
        constexpr int l = N / 2, h = N - l;
        u64 s1[h], r1[h + 1];
        sqrtrem_n<h>(s1, r1, x + 2 * l);
        // The dividend's limbs from l + 2 up are r' / B^2 < s' (r' <= 2 s'),
        // s' >= B^h / 2 normalised.
        u64 u[l + h + 2], q0[l + 2];
        std::copy(x + l, x + 2 * l, u);
        std::copy(r1, r1 + h + 1, u + l);
        u[l + h + 1] = 0;
        divrem_normalized(q0, u, l + 1, s1, h);  // u[0..h) = rem0, zeros above
        u[h] = (q0[0] & 1) ? add_n(u, u, s1, h) : 0;
        rshift(q0, q0, l + 2, 1);
        u64 t[N + 2];
        if (q0[l] != 0 || q0[l + 1] != 0) {  // q = B^l
            std::fill(q0, q0 + l, ~u64{0});
            t[h] = lshift(t, s1, h, 1);
            add_n(u, u, t, h + 1);  // below 4 s' < 2^(64h + 2)
        }
        std::copy(q0, q0 + l, s);
        std::copy(s1, s1 + h, s + l);
        // d = u B^l + x[0..l) - q^2 in N + 2 limbs, negative when it borrows.
        u64 d[N + 2], sq[2 * l];
        std::fill(d, d + N + 2, u64{0});
        std::copy(x, x + l, d);
        std::copy(u, u + h + 1, d + l);
        mul_basecase<l>(sq, q0, l, q0, l);
        bool negative = sub_1(d + 2 * l, d + 2 * l, N + 2 - 2 * l, sub_n(d, d, sq, 2 * l)) != 0;
        const auto twice = [&] {  // t = 2 s
            std::fill(t, t + N + 2, u64{0});
            t[N] = lshift(t, s, N, 1);
        };
        while (negative) {  // d += 2 s - 1, then s -= 1
            twice();
            sub_1(t, t, N + 1, 1);
            negative = add_n(d, d, t, N + 2) == 0;
            sub_1(s, s, N, 1);
        }
        for (twice(); cmp_n(d, t, N + 2) > 0; twice()) {  // d > 2 s: a step up (never taken when the lemma holds)
            add_1(t, t, N + 2, 1);
            sub_n(d, d, t, N + 2);
            add_1(s, s, N, 1);
        }
        std::copy(d, d + N + 1, r);
    }
}

// ---- Bit length and low bits ----------------------------------------------------------
// The bit length of a[0..n): 0 for zero, else 64 i + 64 - (leading zeros of
// a[i]) for the top non-zero limb a[i].
BIGFP_KERNEL int bit_length_n(const u64* a, int n)
{
    BIGFP_ASSERT(n >= 0);
    for (int i = n - 1; i >= 0; --i)
        if (a[i]) return 64 * i + 64 - std::countl_zero(a[i]);
    return 0;
}

// Whether bits 0 .. s - 1 of a are all zero, s >= 0; a holds at least
// ceil(s / 64) limbs, and none above them is read.
inline bool zero_low_bits(const u64* a, int s)
{
    BIGFP_ASSERT(s >= 0);
    const int q = s / 64, r = s % 64;
    return zero_n(a, q) && (r == 0 || (a[q] << (64 - r)) == 0);
}

// ---- Mantissa kernels ------------------------------------------------------------------------
// (A mantissa's limb form is its BigInt's own limbs: detail/value/FPNum.h's
// load_mantissa and store_mantissa.)

// ---- Shifts ------------------------------------------------------------------------
// With a count LC > 0 fixed at compile time (L == LC), whole limbs move in
// steps of 1, 2, 4, ... limbs chosen by the bits of the limb count, so that
// every limb index is a constant and the limbs can stay in registers; LC = 0
// indexes by the count at run time.

// r[0..L) = r / 2^(64 q) in place, 0 <= q < L.
template <int LC>
BIGFP_KERNEL void shr_whole_limbs(u64* r, int L, int q)
{
    if constexpr (LC > 0) {
        for (int step = 1; step < L; step *= 2)
            if (q & step)
                for (int i = 0; i < L; ++i) r[i] = i + step < L ? r[i + step] : 0;
    } else {
        for (int i = 0; i < L; ++i) r[i] = i + q < L ? r[i + q] : 0;
    }
}

// r[0..L) = r * 2^(64 q) mod 2^(64 L) in place, 0 <= q < L.
template <int LC>
BIGFP_KERNEL void shl_whole_limbs(u64* r, int L, int q)
{
    if constexpr (LC > 0) {
        for (int step = 1; step < L; step *= 2)
            if (q & step)
                for (int i = L - 1; i >= 0; --i) r[i] = i >= step ? r[i - step] : 0;
    } else {
        for (int i = L - 1; i >= 0; --i) r[i] = i >= q ? r[i - q] : 0;
    }
}

// r[0..L) = floor(a / 2^s) for any s >= 0 (64 L and more give 0). r may be a
// itself or apart from it.
template <int LC>
BIGFP_KERNEL void shr_limbs(u64* r, const u64* a, int L, std::uint64_t s)
{
    BIGFP_ASSERT(L >= 1 && (LC == 0 || L == LC) && (r == a || disjoint(r, 8L * L, a, 8L * L)));
    if (s >= 64u * static_cast<unsigned>(L)) {
        for (int i = 0; i < L; ++i) r[i] = 0;
        return;
    }
    for (int i = 0; i < L; ++i) r[i] = a[i];
    if (s >= 64) shr_whole_limbs<LC>(r, L, static_cast<int>(s / 64));
    const int b = static_cast<int>(s % 64);
    if (b == 0) return;
    for (int i = 0; i + 1 < L; ++i) r[i] = (r[i] >> b) | (r[i + 1] << (64 - b));
    r[L - 1] >>= b;
}

// r[0..L) = r * 2^s in place, 0 <= s < 64 L; the caller guarantees that the
// product stays below 2^(64 L) (below 2^n for a mantissa).
template <int LC>
BIGFP_KERNEL void shl_limbs(u64* r, int L, int s)
{
    BIGFP_ASSERT(L >= 1 && (LC == 0 || L == LC) && s >= 0 && s < 64 * L);
    if (s >= 64) shl_whole_limbs<LC>(r, L, s / 64);
    const int b = s % 64;
    if (b == 0) return;
    for (int i = L - 1; i > 0; --i) r[i] = (r[i] << b) | (r[i - 1] >> (64 - b));
    r[0] <<= b;
}

// ---- Order of digit strings ------------------------------------------------------------
// -1, 0, 1 as the digit strings a[0..nb) and b[0..nb) (nb >= 4) compare as
// unsigned numbers: eight digits at a time from the top, the last word
// overlapping words already found equal.
BIGFP_KERNEL int cmp_digits(const u8* a, const u8* b, int nb)
{
    BIGFP_ASSERT(nb >= 4);
    if (nb < 8) {
        for (const int pos : {nb - 4, 0}) {
            const u32 x = load32(a + pos), y = load32(b + pos);
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
    for (int pos = nb - 8;; pos = std::max(pos - 8, 0)) {
        const u64 x = load64(a + pos), y = load64(b + pos);
        if (x != y) return x < y ? -1 : 1;
        if (pos == 0) return 0;
    }
}

// The leading zero bits of a value below 2^n held in L limbs: n for zero.
BIGFP_KERNEL int leading_zeros(const u64* a, int L, int n)
{
    for (int i = L - 1; i >= 0; --i)
        if (a[i]) return 64 * (L - 1 - i) + std::countl_zero(a[i]) - (64 * L - n);
    return n;
}

// ---- Products ----------------------------------------------------------------------
// r[0..2L) = a[0..L) * b[0..L), exact; r apart from a and b. Zero limbs of
// a are skipped: pass the operand that may have few non-zero limbs (a
// converted double, a short quotient) as a.
BIGFP_KERNEL void mul_limbs(u64* r, const u64* a, const u64* b, int L)
{
    BIGFP_ASSERT(disjoint(r, 16L * L, a, 8L * L) && disjoint(r, 16L * L, b, 8L * L));
    for (int i = 0; i < 2 * L; ++i) r[i] = 0;
    for (int i = 0; i < L; ++i) {
        const u64 ai = a[i];
        if (ai == 0) continue;
        u64 c = 0;
        for (int j = 0; j < L; ++j) r[i + j] = mul_add2(ai, b[j], r[i + j], c, c);
        r[i + L] = c;
    }
}

// r[0..L) = bits n .. n + 64 L - 1 of the 2L-limb string p, for the n of L
// limbs (64 (L - 1) < n <= 64 L): the upper half of a mantissa product.
BIGFP_KERNEL void product_high(u64* r, const u64* p, int L, int n)
{
    BIGFP_ASSERT(n > 64 * (L - 1) && n <= 64 * L && disjoint(r, 8L * L, p, 16L * L));
    const int tb = n - 64 * (L - 1);
    if (tb == 64) {
        for (int i = 0; i < L; ++i) r[i] = p[L + i];
        return;
    }
    for (int i = 0; i < L; ++i) r[i] = (p[L - 1 + i] >> tb) | (p[L + i] << (64 - tb));
}

// Bits n - 32 .. n - 1 of the n-bit string a[0..L): the top four digits of
// its byte form (BigInt::HighLong), n >= 32.
BIGFP_KERNEL u32 high_long(const u64* a, int L, int n)
{
    const int tb = n - 64 * (L - 1);  // bits in the top limb
    if (L == 1 || tb >= 32) return static_cast<u32>(a[L - 1] >> (tb - 32));
    return static_cast<u32>((a[L - 1] << (32 - tb)) | (a[L - 2] >> (32 + tb)));
}


// ---- Upper products ----------------------------------------------------------------------
// For a product whose upper limbs alone are wanted: a sum T of exact limb
// products a_i b_j B^(i+j) that holds every one with i + j >= c (and may hold
// some below), so that T <= a b and, each left-out product being below B^2
// at column i + j < c, with at most c of them in a column,
//     a b - T < c (B - 1)^2 (B^c - 1) / (B - 1) < c B^(c + 1).
// What T leaves out can then change bits of a b only at 64 (c + 1) +
// bit_width(c) and above by a carry through a run of ones: ones_from (below)
// tells whether such a run is there.

// r[0..na+nb) = T for a[0..na) and b[0..nb), na, nb >= 1, c >= 0, rows
// taken two at a time (addmul_2); the pair of rows i and i + 1 starts at b's
// limb max(0, c - i - 1), so row i also holds a product at column c - 1. r
// apart from a and b.
inline void mul_upper_basecase(u64* r, const u64* a, int na, const u64* b, int nb, int c)
{
    BIGFP_ASSERT(na >= 1 && nb >= 1 && c >= 0 && disjoint(r, 8L * (na + nb), a, 8L * na) &&
                 disjoint(r, 8L * (na + nb), b, 8L * nb));
    std::fill(r, r + na + nb, u64{0});
    // Each pair adds into limbs below i + nb, which earlier pairs wrote or
    // left zero, and writes limbs i + nb and i + nb + 1, which none has.
    int i = 0;
    for (; i + 1 < na; i += 2) {
        const int j0 = std::clamp(c - i - 1, 0, nb);
        if (j0 < nb) addmul_2(r + i + j0, b + j0, nb - j0, a[i], a[i + 1]);
    }
    if (i < na) {
        const int j0 = std::clamp(c - i, 0, nb);
        if (j0 < nb) r[i + nb] = addmul_1(r + i + j0, b + j0, nb - j0, a[i]);
    }
}

// From kUpperSplitLimbs limbs the top k = n - m limbs of each operand, aH
// and bH, m = floor(0.3 n), are multiplied whole (mul_n: Karatsuba or
// Toom-3), and the crossings of their low m limbs with the other's top (aL
// bH, bL aH) by mul_upper_basecase from the column c - m: with 2 m <= c + 1
// the product aL bL lies below column c and is left out whole, and every
// other product of column c and above is in one of the three parts once
// (Mulders' short product, one level). Against the whole product (mul_n)
// the basecase form took 0.73x its time at 24 to 48 limbs, 0.85x at 64; the
// split 0.85x at 64, 0.80x at 96 and 0.83x at 128 (the split fractions 0.2
// to 0.4 were within a few per cent of each other).
inline constexpr int kUpperSplitLimbs = 64;

constexpr long mul_upper_scratch(int n)
{
    return n < kUpperSplitLimbs ? 0 : n + mul_n_scratch(n - n * 3 / 10);
}

// r[0..2n) = T for a[0..n), b[0..n), n >= 1, c = n - 3 or more (c >= 0);
// r apart from a, b and ws[0 .. mul_upper_scratch(n)).
inline void mul_upper_n(u64* r, const u64* a, const u64* b, int n, int c, u64* ws)
{
    BIGFP_ASSERT(n >= 1 && c >= 0 && c >= n - 3);
    if (n < kUpperSplitLimbs) return mul_upper_basecase(r, a, n, b, n, c);
    const int m = n * 3 / 10, k = n - m;  // 2 m + 3 <= n, so 2 m <= c + 1
    std::fill(r, r + 2 * m, u64{0});
    mul_n(r + 2 * m, a + m, b + m, k, ws + n);  // aH bH
    u64* t = ws;  // n limbs: a crossing, at limb m of r
    for (const auto& [lo, hi] : {std::pair{a, b}, std::pair{b, a}}) {
        mul_upper_basecase(t, lo, m, hi + m, k, c - m);
        const u64 carry = add_n(r + m, r + m, t, n);
        add_1(r + n + m, r + n + m, n - m, carry);  // no carry out: T <= a b < B^2n
    }
}

// Whether bits lo .. hi - 1 of a are all ones, 0 <= lo < hi.
inline bool ones_from(const u64* a, int lo, int hi)
{
    for (int i = lo; i < hi;) {
        const int q = i / 64, s = i % 64, len = std::min(64 - s, hi - i);
        const u64 mask = len == 64 ? ~u64{0} : ((u64{1} << len) - 1);
        if (((a[q] >> s) & mask) != mask) return false;
        i += len;
    }
    return true;
}

}  // namespace bigfp::detail
