// detail/Limbs.h: the limb kernels under every operation (private; not installed).
//
// A natural number is a string of 64-bit limbs, least significant first. The
// kernels work on such strings in the manner of an mpn layer: each names its
// operand shape in its name (_n: two strings of one length; _1: a string and
// one limb), returns the carry, borrow or bits that leave the string, and
// never allocates or throws; scratch comes from the caller. Aliasing, once
// for all: a result may be an operand itself (r == a) where the comment says
// "in place allowed", and must otherwise lie apart from every operand; these
// preconditions, and the counts', are asserted in checked builds
// (detail/Check.h). A count of zero limbs is allowed wherever it makes sense.
//
//   with_count                         a run-time count as a constant
//   load64, store64, load32            little-endian words of digit bytes
//   add_n, sub_n, add_1, sub_1, neg_n  sums and differences with carry out
//   mul_1, addmul_1, submul_1          products by one limb
//   mullo, mul_basecase, mul           low half and full products
//   lshift, rshift                     shifts by 1 .. 63 bits
//   cmp_n, zero_n, trimmed             order and tests
//   Divisor1, divrem_1                 division by one limb (a reciprocal)
//   divrem_normalized, divrem          long division (Knuth's algorithm D)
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
//   high_long                   bits n - 32 .. n - 1 as a word
#pragma once

#include "detail/Check.h"

#include <algorithm>
#include <bit>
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

// The same product for any counts: equal counts up to 8 limbs (the working
// precision's) with the count fixed.
inline void mul(u64* r, const u64* a, int na, const u64* b, int nb)
{
    if (na != nb) return mul_basecase(r, a, na, b, nb);
    with_count<8>(na, [&](auto n) { mul_basecase<decltype(n)::value>(r, a, na, b, nb); });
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
// (A mantissa's limb form is its BigInt's own limbs: detail/FPNum.h's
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

}  // namespace bigfp::detail
