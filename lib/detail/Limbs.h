// detail/Limbs.h: the mantissa kernels on 64-bit limbs (private; not installed).
//
// A mantissa of nb bytes holds n = 8 nb bits; in limb form it is L = ceil(nb / 8)
// 64-bit limbs, least significant first. A limb string of a mantissa holds a
// value below 2^n: the bits of the top limb above n are zero, and every kernel
// here that writes a mantissa keeps them so (its precondition says how). n is
// a multiple of 8 but rarely of 64, so the top limb holds tb = n - 64 (L - 1)
// bits, 8 to 64 of them.
//
// Each kernel names its operand shape and aliasing rule once; none allocates
// or throws. The callers fix L at compile time for the widths whose limbs
// live on the stack, so that these loops unroll.
//
//   load_limbs, store_limbs     the byte digits of a BigInt <-> limbs
//   shr_limbs, shl_limbs        shifts by any count (whole limbs apart)
//   add_limbs, sub_limbs        sum and difference with carry out
//   cmp_limbs, cmp_digits,      order of limb strings and of digit strings,
//     leading_zeros             the leading zero bits within n
//   mul_limbs, product_high     the full product and its upper n bits
//   high_long                   bits n - 32 .. n - 1 as a word
#pragma once

#include "detail/Check.h"
#include "detail/Kernels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;

// (hi, lo) = a * b + c + d, which fits 128 bits for 64-bit operands.
BIGFP_KERNEL u64 mul_add2(u64 a, u64 b, u64 c, u64 d, u64& hi)
{
    const u128 t = static_cast<u128>(a) * b + c + d;
    hi = static_cast<u64>(t >> 64);
    return static_cast<u64>(t);
}
#else
BIGFP_KERNEL u64 mul_add2(u64 a, u64 b, u64 c, u64 d, u64& hi)
{
    const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u64 mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    u64 lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    lo += c;
    hi += lo < c;
    lo += d;
    hi += lo < d;
    return lo;
}
#endif

BIGFP_KERNEL u32 load32(const u8* p)
{
    u32 v;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 4);
    } else {
        v = u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
    }
    return v;
}

BIGFP_KERNEL void store32(u8* p, u32 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
    }
}

// ---- Byte digits <-> limbs ---------------------------------------------------------
// r[0..L) = the nb >= 4 digits p[0..nb), L = ceil(nb / 8) (passed, so that
// a caller's constant count shapes the loop), zero above them. The top limb
// is read as the 8 digits that end at nb (4 + 4 below 8 digits), so no digit
// outside p[0..nb) is touched.
BIGFP_KERNEL void load_limbs(u64* r, int L, const u8* p, int nb)
{
    BIGFP_ASSERT(nb >= 4 && L == (nb + 7) / 8);
    for (int i = 0; i + 1 < L; ++i) r[i] = load64(p + 8 * i);
    if (nb >= 8) {
        r[L - 1] = load64(p + nb - 8) >> (8 * (8 * L - nb));
    } else {
        r[0] = u64{load32(p)} | (u64{load32(p + nb - 4)} << (8 * (nb - 4)));
    }
}

// p[0..nb) = the limbs r[0..L), L = ceil(nb / 8), whose value is below
// 256^nb. The top 8 digits are written whole, overlapping the limb below with
// the same digits.
BIGFP_KERNEL void store_limbs(u8* p, int nb, const u64* r, int L)
{
    BIGFP_ASSERT(nb >= 4 && L == (nb + 7) / 8);
    if (L == 1) {
        if (nb == 8) {
            store64(p, r[0]);
        } else {
            store32(p, static_cast<u32>(r[0]));
            store32(p + nb - 4, static_cast<u32>(r[0] >> (8 * (nb - 4))));
        }
        return;
    }
    for (int i = 0; i + 1 < L; ++i) store64(p + 8 * i, r[i]);
    const int sh = 8 * (8 * L - nb);  // bits of the top 8 digits that belong to limb L-2
    store64(p + nb - 8, sh ? (r[L - 1] << sh) | (r[L - 2] >> (64 - sh)) : r[L - 1]);
}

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

// ---- Sums and differences ----------------------------------------------------------
// r[0..L) = a + b mod 2^(64 L); returns the carry out. r may be a or b.
BIGFP_KERNEL u64 add_limbs(u64* r, const u64* a, const u64* b, int L)
{
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned char c = 0;  // one add-with-carry chain
    BIGFP_UNROLL
    for (int i = 0; i < L; ++i) {
        unsigned long long t;
        c = __builtin_ia32_addcarryx_u64(c, a[i], b[i], &t);
        r[i] = t;
    }
    return c;
#else
    u64 c = 0;
    for (int i = 0; i < L; ++i) {
        const u64 s = a[i] + c;
        c = s < c;
        r[i] = s + b[i];
        c += r[i] < s;
    }
    return c;
#endif
}

// r[0..L) = a - b mod 2^(64 L); returns the borrow out (1 when a < b). r may
// be a or b.
BIGFP_KERNEL u64 sub_limbs(u64* r, const u64* a, const u64* b, int L)
{
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned char c = 0;  // one subtract-with-borrow chain
    BIGFP_UNROLL
    for (int i = 0; i < L; ++i) {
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
    for (int i = 0; i < L; ++i) {
        const u64 x = a[i], y = b[i];
        const u64 d = x - y;
        const u64 nb = (x < y) | (d < borrow);
        r[i] = d - borrow;
        borrow = nb;
    }
    return borrow;
#endif
}

// r[0..L) = 0 - r mod 2^(64 L) in place.
BIGFP_KERNEL void neg_limbs(u64* r, int L)
{
    u64 c = 1;
    for (int i = 0; i < L; ++i) {
        const u64 s = ~r[i] + c;
        c = s < c;
        r[i] = s;
    }
}

// ---- Order -------------------------------------------------------------------------
// -1, 0, 1 as a < b, a == b, a > b.
BIGFP_KERNEL int cmp_limbs(const u64* a, const u64* b, int L)
{
    for (int i = L - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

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
