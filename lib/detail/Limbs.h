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
//   shr_limbs, shl_limbs        shifts by any count
//   add_limbs, sub_limbs        sum and difference with carry out
//   cmp_limbs, cmp_digits,      order of limb strings and of digit strings,
//     leading_zeros             the leading zero bits within n
//   mul_limbs, high_bits        the full product; bits [k, k + 64 L) of a string
//   high_long                   bits n - 32 .. n - 1 as a word
#pragma once

#include "detail/Check.h"
#include "detail/Kernels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace bigfp::detail {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;

// (hi, lo) = a * b + c + d, which fits 128 bits for 64-bit operands.
inline u64 mul_add2(u64 a, u64 b, u64 c, u64 d, u64& hi)
{
    const u128 t = static_cast<u128>(a) * b + c + d;
    hi = static_cast<u64>(t >> 64);
    return static_cast<u64>(t);
}
#else
inline u64 mul_add2(u64 a, u64 b, u64 c, u64 d, u64& hi)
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

inline u32 load32(const u8* p)
{
    u32 v;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 4);
    } else {
        v = u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
    }
    return v;
}

inline void store32(u8* p, u32 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
    }
}

// ---- Byte digits <-> limbs ---------------------------------------------------------
// r[0..L) = the nb >= 4 digits p[0..nb), L = ceil(nb / 8), zero above them.
// The top limb is read as the 8 digits that end at nb (4 + 4 below 8 digits),
// so no digit outside p[0..nb) is touched.
inline void load_limbs(u64* r, const u8* p, int nb)
{
    BIGFP_ASSERT(nb >= 4);
    const int L = (nb + 7) / 8;
    for (int i = 0; i + 1 < L; ++i) r[i] = load64(p + 8 * i);
    if (nb >= 8) {
        r[L - 1] = load64(p + nb - 8) >> (8 * (8 * L - nb));
    } else {
        r[0] = u64{load32(p)} | (u64{load32(p + nb - 4)} << (8 * (nb - 4)));
    }
}

// p[0..nb) = the limbs r[0..L), whose value is below 256^nb. The top 8 digits
// are written whole, overlapping the limb below with the same digits.
inline void store_limbs(u8* p, int nb, const u64* r)
{
    BIGFP_ASSERT(nb >= 4);
    const int L = (nb + 7) / 8;
    for (int i = 0; i + 1 < L; ++i) store64(p + 8 * i, r[i]);
    if (nb >= 8) {
        const int sh = 8 * (8 * L - nb);  // bits of the top 8 digits that belong to limb L-2
        store64(p + nb - 8, sh ? (r[L - 1] << sh) | (r[L - 2] >> (64 - sh)) : r[L - 1]);
    } else {
        store32(p, static_cast<u32>(r[0]));
        store32(p + nb - 4, static_cast<u32>(r[0] >> (8 * (nb - 4))));
    }
}

// ---- Shifts ------------------------------------------------------------------------
// r[0..L) = floor(a / 2^s) for any s >= 0 (64 L and more give 0). r may be a
// itself (the limbs are read upward, ahead of the writes) or apart from it.
inline void shr_limbs(u64* r, const u64* a, int L, std::uint64_t s)
{
    BIGFP_ASSERT(L >= 1 && (r == a || disjoint(r, 8L * L, a, 8L * L)));
    if (s >= 64u * static_cast<unsigned>(L)) {
        for (int i = 0; i < L; ++i) r[i] = 0;
        return;
    }
    const int q = static_cast<int>(s / 64), b = static_cast<int>(s % 64);
    for (int i = 0; i < L; ++i) {
        const u64 lo = i + q < L ? a[i + q] : 0;
        const u64 hi = i + q + 1 < L ? a[i + q + 1] : 0;
        r[i] = b ? (lo >> b) | (hi << (64 - b)) : lo;
    }
}

// r[0..L) = r * 2^s in place, 0 <= s < 64 L; the caller guarantees that the
// product stays below 2^(64 L) (below 2^n for a mantissa).
inline void shl_limbs(u64* r, int L, int s)
{
    BIGFP_ASSERT(L >= 1 && s >= 0 && s < 64 * L);
    const int q = s / 64, b = s % 64;
    for (int i = L - 1; i >= 0; --i) {
        const u64 lo = i - q >= 0 ? r[i - q] : 0;
        const u64 below = i - q - 1 >= 0 ? r[i - q - 1] : 0;
        r[i] = b ? (lo << b) | (below >> (64 - b)) : lo;
    }
}

// ---- Sums and differences ----------------------------------------------------------
// r[0..L) = a + b mod 2^(64 L); returns the carry out. r may be a or b.
inline u64 add_limbs(u64* r, const u64* a, const u64* b, int L)
{
    u64 c = 0;
    for (int i = 0; i < L; ++i) {
        const u64 s = a[i] + c;
        c = s < c;
        r[i] = s + b[i];
        c += r[i] < s;
    }
    return c;
}

// r[0..L) = a - b mod 2^(64 L); returns the borrow out (1 when a < b). r may
// be a or b.
inline u64 sub_limbs(u64* r, const u64* a, const u64* b, int L)
{
    u64 borrow = 0;
    for (int i = 0; i < L; ++i) {
        const u64 x = a[i], y = b[i];
        const u64 d = x - y;
        const u64 nb = (x < y) | (d < borrow);
        r[i] = d - borrow;
        borrow = nb;
    }
    return borrow;
}

// r[0..L) = 0 - r mod 2^(64 L) in place.
inline void neg_limbs(u64* r, int L)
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
inline int cmp_limbs(const u64* a, const u64* b, int L)
{
    for (int i = L - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// -1, 0, 1 as the digit strings a[0..nb) and b[0..nb) (nb >= 4) compare as
// unsigned numbers: eight digits at a time from the top, the last word
// overlapping words already found equal.
inline int cmp_digits(const u8* a, const u8* b, int nb)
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
inline int leading_zeros(const u64* a, int L, int n)
{
    for (int i = L - 1; i >= 0; --i)
        if (a[i]) return 64 * (L - 1 - i) + std::countl_zero(a[i]) - (64 * L - n);
    return n;
}

// ---- Products ----------------------------------------------------------------------
// r[0..2L) = a[0..L) * b[0..L), exact; r apart from a and b. Zero limbs of
// either operand are skipped: a converted double or a short quotient has
// few non-zero limbs.
inline void mul_limbs(u64* r, const u64* a, const u64* b, int L)
{
    BIGFP_ASSERT(disjoint(r, 16L * L, a, 8L * L) && disjoint(r, 16L * L, b, 8L * L));
    for (int i = 0; i < 2 * L; ++i) r[i] = 0;
    int jb = 0;
    while (jb < L && b[jb] == 0) ++jb;
    for (int i = 0; i < L; ++i) {
        const u64 ai = a[i];
        if (ai == 0) continue;
        u64 c = 0;
        for (int j = jb; j < L; ++j) r[i + j] = mul_add2(ai, b[j], r[i + j], c, c);
        r[i + L] = c;
    }
}

// r[0..L) = floor(p / 2^k) mod 2^(64 L) for the string p[0..P), 0 <= k < 64 P;
// r apart from p.
inline void high_bits(u64* r, int L, const u64* p, int P, int k)
{
    BIGFP_ASSERT(k >= 0 && k < 64 * P && disjoint(r, 8L * L, p, 8L * P));
    const int q = k / 64, b = k % 64;
    for (int i = 0; i < L; ++i) {
        const u64 lo = i + q < P ? p[i + q] : 0;
        const u64 hi = i + q + 1 < P ? p[i + q + 1] : 0;
        r[i] = b ? (lo >> b) | (hi << (64 - b)) : lo;
    }
}

// Bits n - 32 .. n - 1 of the n-bit string a[0..L): the top four digits of
// its byte form (BigInt::HighLong), n >= 32.
inline u32 high_long(const u64* a, int L, int n)
{
    const int tb = n - 64 * (L - 1);  // bits in the top limb
    if (tb >= 32) return static_cast<u32>(a[L - 1] >> (tb - 32));
    return static_cast<u32>((a[L - 1] << (32 - tb)) | (a[L - 2] >> (32 + tb)));
}

}  // namespace bigfp::detail
