// detail/Kernels.h: the digit kernels under BigInt (private; not installed).
//
// Each kernel works on raw arrays, least significant element first: digit
// strings of bytes (u8) and, for multiplication and division, strings of
// 32-bit limbs (u32). Its comment gives the operand shape and the aliasing
// rule once; its preconditions are asserted in checked builds (detail/Check.h).
// No kernel allocates or throws; the long division takes its scratch from
// the caller.
//
//   View, load64, store64         reading a value sign-extended; 8-digit words
//   copy_extended, set_int        whole-string fills
//   add_n, sub_n, neg_n, mul_1    byte sums, differences, negation, small product
//   rshift_n, lshift_n            shifts by any count
//   is_zero_n                     test
//   to_limbs, from_limbs, trimmed byte strings <-> limb strings
//   mullo, divrem_1, divrem       limb product, short and long division
#pragma once

#include "detail/Check.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bigfp::detail {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// ---- Reading digit strings -----------------------------------------------------
// A read-only digit string of n bytes, extended above its top by `fill`
// (0x00 or 0xFF): the sign-extended reading of a value at any width.
struct View {
    const u8* p;
    int n;
    u8 fill;
    u8 operator[](long i) const { return i < n ? p[i] : fill; }
};

// Little-endian 64-bit load and store of 8 digits.
inline u64 load64(const u8* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        u64 v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        u64 v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
}

inline void store64(u8* p, u64 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
    }
}

// Whether r[0..n) may be written while a is read: apart from a's digits, or
// exactly on them when a has at least n digits.
inline bool may_alias(const u8* r, int n, View a)
{
    return disjoint(r, n, a.p, a.n) || (r == a.p && a.n >= n);
}

// ---- Fills ---------------------------------------------------------------------
// p[0..n) = the low n digits of the reading v; p and v.p disjoint.
inline void copy_extended(u8* p, View v, int n)
{
    BIGFP_ASSERT(n >= 0 && disjoint(p, n, v.p, v.n));
    const int k = std::min(n, v.n);
    std::memcpy(p, v.p, static_cast<std::size_t>(k));
    if (n > k) std::memset(p + k, v.fill, static_cast<std::size_t>(n - k));
}

// p[0..n) = v sign-extended, n >= 4.
inline void set_int(u8* p, int n, int v)
{
    BIGFP_ASSERT(n >= 4);
    const u32 uv = static_cast<u32>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(uv >> (8 * i));
    std::memset(p + 4, v < 0 ? 0xFF : 0x00, static_cast<std::size_t>(n - 4));
}

// ---- Byte arithmetic -----------------------------------------------------------
// r[0..n) = (a + b) mod 256^n; r may alias a.p or b.p only when the alias
// has at least n digits.
inline void add_n(u8* r, View a, View b, int n)
{
    BIGFP_ASSERT(n >= 0 && may_alias(r, n, a) && may_alias(r, n, b));
    unsigned c = 0;
    int i = 0;
    const int direct = std::min({n, a.n, b.n});
    for (; i + 8 <= direct; i += 8) {
        const u64 x = load64(a.p + i), y = load64(b.p + i);
        const u64 t = x + y;
        const u64 sum = t + c;
        c = static_cast<unsigned>((t < x) | (sum < t));
        store64(r + i, sum);
    }
    for (; i < n; ++i) {
        unsigned s = unsigned{a[i]} + b[i] + c;
        r[i] = static_cast<u8>(s);
        c = s >> 8;
    }
}

// r[0..n) = (a - b) mod 256^n; same aliasing rule as add_n.
inline void sub_n(u8* r, View a, View b, int n)
{
    BIGFP_ASSERT(n >= 0 && may_alias(r, n, a) && may_alias(r, n, b));
    unsigned borrow = 0;
    int i = 0;
    const int direct = std::min({n, a.n, b.n});
    for (; i + 8 <= direct; i += 8) {
        const u64 x = load64(a.p + i), y = load64(b.p + i);
        const u64 t = x - y;
        const u64 diff = t - borrow;
        borrow = static_cast<unsigned>((x < y) | (t < borrow));
        store64(r + i, diff);
    }
    for (; i < n; ++i) {
        int d = int{a[i]} - int{b[i]} - static_cast<int>(borrow);
        borrow = d < 0;
        r[i] = static_cast<u8>(d + (borrow ? 256 : 0));
    }
}

// r[0..n) = (-r) mod 256^n in place.
inline void neg_n(u8* r, int n)
{
    BIGFP_ASSERT(n >= 0);
    unsigned c = 1;
    for (int i = 0; i < n; ++i) {
        unsigned s = (~unsigned{r[i]} & 0xFF) + c;
        r[i] = static_cast<u8>(s);
        c = s >> 8;
    }
}

// r[0..n) = (r * m + add) mod 256^n in place, m < 2^31, add < 2^31.
inline void mul_1(u8* r, int n, u32 m, u32 add)
{
    BIGFP_ASSERT(n >= 0 && m < (u32{1} << 31) && add < (u32{1} << 31));
    u64 c = add;
    for (int i = 0; i < n; ++i) {
        u64 t = u64{r[i]} * m + c;
        r[i] = static_cast<u8>(t);
        c = t >> 8;
    }
}

// ---- Shifts --------------------------------------------------------------------
// r[0..a.n) = floor(a / 2^s), filled with a.fill from above, s >= 0; counts
// of 8 a.n or more give the fill. r and a.p disjoint.
inline void rshift_n(u8* r, View a, std::int64_t s)
{
    const int n = a.n;
    BIGFP_ASSERT(s >= 0 && n >= 1 && disjoint(r, n, a.p, n));
    if (s >= 8L * n) {
        std::memset(r, a.fill, static_cast<std::size_t>(n));
        return;
    }
    const int q = static_cast<int>(s / 8);
    const int m = static_cast<int>(s % 8);
    if (m == 0) {
        std::memcpy(r, a.p + q, static_cast<std::size_t>(n - q));
        std::memset(r + n - q, a.fill, static_cast<std::size_t>(q));
        return;
    }
    int i = 0;
    for (; q + i + 8 < n; i += 8)  // eight result digits from digits q+i .. q+i+8
        store64(r + i, (load64(a.p + q + i) >> m) | (u64{a.p[q + i + 8]} << (64 - m)));
    for (; q + i + 1 < n; ++i) r[i] = static_cast<u8>(((unsigned{a.p[q + i + 1]} << 8) | a.p[q + i]) >> m);
    for (; i < n; ++i) {
        const unsigned lo = a[q + i], hi = a[q + i + 1];
        r[i] = static_cast<u8>(((hi << 8) | lo) >> m);
    }
}

// r[0..n) = (a[0..n) * 2^s) mod 256^n, s >= 0; counts of 8n or more give 0.
// r and a disjoint.
inline void lshift_n(u8* r, const u8* a, int n, std::int64_t s)
{
    BIGFP_ASSERT(s >= 0 && n >= 1 && disjoint(r, n, a, n));
    if (s >= 8L * n) {
        std::memset(r, 0, static_cast<std::size_t>(n));
        return;
    }
    const int q = static_cast<int>(s / 8);
    const int m = static_cast<int>(s % 8);
    std::memset(r, 0, static_cast<std::size_t>(q));
    if (m == 0) {
        std::memcpy(r + q, a, static_cast<std::size_t>(n - q));
        return;
    }
    r[q] = static_cast<u8>(a[0] << m);
    int i = q + 1;
    for (; i + 8 <= n; i += 8)  // eight result digits from digits i-q-1 .. i-q+7
        store64(r + i, (load64(a + i - q) << m) | (u64{a[i - q - 1]} >> (8 - m)));
    for (; i < n; ++i) r[i] = static_cast<u8>((((unsigned{a[i - q]} << 8) | a[i - q - 1]) << m) >> 8);
}

// ---- Tests ---------------------------------------------------------------------
inline bool is_zero_n(const u8* p, int n)
{
    BIGFP_ASSERT(n >= 0);
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// ---- Limb strings (32-bit limbs, least significant first) ------------------------
using Limbs = std::vector<u32>;

// out[0..L) = the low 4L bytes of the reading v; out and v.p disjoint.
inline void to_limbs(u32* out, View v, int L)
{
    BIGFP_ASSERT(L >= 0 && disjoint(out, 4L * L, v.p, v.n));
    int i = 0;
    for (; 4 * i + 4 <= v.n && i < L; ++i) {
        const u8* p = v.p + 4 * i;
        out[i] = u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
    }
    for (; i < L; ++i) {
        long b = 4L * i;
        out[i] = u32{v[b]} | (u32{v[b + 1]} << 8) | (u32{v[b + 2]} << 16) | (u32{v[b + 3]} << 24);
    }
}

// out[0..n) = the low n bytes of the limbs x[0..L), zero above L; out and x
// disjoint.
inline void from_limbs(u8* out, int n, const u32* x, int L)
{
    BIGFP_ASSERT(n >= 0 && L >= 0 && disjoint(out, n, x, 4L * L));
    int i = 0;
    for (; i + 4 <= n && i / 4 < L; i += 4) {
        const u32 v = x[i / 4];
        out[i] = static_cast<u8>(v);
        out[i + 1] = static_cast<u8>(v >> 8);
        out[i + 2] = static_cast<u8>(v >> 16);
        out[i + 3] = static_cast<u8>(v >> 24);
    }
    for (; i < n; ++i) {
        int li = i / 4;
        out[i] = li < L ? static_cast<u8>(x[li] >> (8 * (i % 4))) : u8{0};
    }
}

// The length of x[0..L) without its zero top limbs.
inline int trimmed(const u32* x, int L)
{
    BIGFP_ASSERT(L >= 0);
    while (L > 0 && x[L - 1] == 0) --L;
    return L;
}

// ---- Limb arithmetic -----------------------------------------------------------
// r[0..L) = (a[0..la) * b[0..lb)) mod 2^(32L); r must not alias a or b.
inline void mullo(u32* r, int L, const u32* a, int la, const u32* b, int lb)
{
    BIGFP_ASSERT(L >= 0 && la >= 0 && lb >= 0 && disjoint(r, 4L * L, a, 4L * la) && disjoint(r, 4L * L, b, 4L * lb));
    std::fill(r, r + L, 0u);
    for (int i = 0; i < la && i < L; ++i) {
        u64 c = 0;
        const u64 ai = a[i];
        const int jend = std::min(lb, L - i);
        int j = 0;
        for (; j < jend; ++j) {
            u64 t = u64{r[i + j]} + ai * b[j] + c;
            r[i + j] = static_cast<u32>(t);
            c = t >> 32;
        }
        for (int k = i + j; c && k < L; ++k) {
            u64 t = u64{r[k]} + c;
            r[k] = static_cast<u32>(t);
            c = t >> 32;
        }
    }
}

// x[0..L) = floor(x / d) in place, d != 0; returns x mod d.
inline u32 divrem_1(u32* x, int L, u32 d)
{
    BIGFP_ASSERT(L >= 0 && d != 0);
    u64 r = 0;
    for (int i = L - 1; i >= 0; --i) {
        const u64 cur = (r << 32) | x[i];
        x[i] = static_cast<u32>(cur / d);
        r = cur % d;
    }
    return static_cast<u32>(r);
}

// Quotient and remainder of u[0..m) by v[0..nv), v[nv-1] != 0 (Knuth's
// algorithm D). q gets divrem_quotient_limbs(m, nv) limbs, rem nv limbs;
// work holds nv + m + 1 limbs of scratch (the normalised operands). u and v
// must not lie in q, rem or work.
inline int divrem_quotient_limbs(int m, int nv) { return m < nv ? 1 : m - nv + 1; }

inline void divrem(const u32* u, int m, const u32* v, int nv, u32* q, u32* rem, u32* work)
{
    BIGFP_ASSERT(m >= 0 && nv >= 1 && v[nv - 1] != 0);
    if (m < nv) {
        q[0] = 0;
        std::fill(rem, rem + nv, 0u);
        std::copy(u, u + m, rem);
        return;
    }
    if (nv == 1) {
        std::copy(u, u + m, q);
        rem[0] = divrem_1(q, m, v[0]);
        return;
    }
    std::fill(q, q + (m - nv + 1), 0u);
    const int s = std::countl_zero(v[nv - 1]);
    u32* vn = work;
    u32* un = work + nv;  // m + 1 limbs
    for (int i = nv - 1; i > 0; --i)
        vn[i] = (v[i] << s) | (s ? static_cast<u32>(u64{v[i - 1]} >> (32 - s)) : 0u);
    vn[0] = v[0] << s;
    un[m] = s ? static_cast<u32>(u64{u[m - 1]} >> (32 - s)) : 0u;
    for (int i = m - 1; i > 0; --i)
        un[i] = (u[i] << s) | (s ? static_cast<u32>(u64{u[i - 1]} >> (32 - s)) : 0u);
    un[0] = u[0] << s;

    const u64 B = u64{1} << 32;
    for (int j = m - nv; j >= 0; --j) {
        u64 num = (u64{un[j + nv]} << 32) | un[j + nv - 1];
        u64 qhat = num / vn[nv - 1];
        u64 rhat = num % vn[nv - 1];
        while (qhat >= B || qhat * vn[nv - 2] > ((rhat << 32) | un[j + nv - 2])) {
            --qhat;
            rhat += vn[nv - 1];
            if (rhat >= B) break;
        }
        // un[j .. j+nv] -= qhat * vn
        std::int64_t borrow = 0;
        u64 carry = 0;
        for (int i = 0; i < nv; ++i) {
            u64 p = qhat * vn[i] + carry;
            carry = p >> 32;
            std::int64_t t = std::int64_t{un[i + j]} - borrow - static_cast<std::int64_t>(p & 0xFFFFFFFFu);
            un[i + j] = static_cast<u32>(t);
            borrow = t < 0 ? 1 : 0;
        }
        std::int64_t t = std::int64_t{un[j + nv]} - borrow - static_cast<std::int64_t>(carry);
        un[j + nv] = static_cast<u32>(t);
        if (t < 0) {  // qhat was one too large: add vn back
            --qhat;
            u64 c = 0;
            for (int i = 0; i < nv; ++i) {
                u64 s2 = u64{un[i + j]} + vn[i] + c;
                un[i + j] = static_cast<u32>(s2);
                c = s2 >> 32;
            }
            un[j + nv] = static_cast<u32>(u64{un[j + nv]} + c);
        }
        q[j] = static_cast<u32>(qhat);
    }
    for (int i = 0; i < nv; ++i)
        rem[i] = (un[i] >> s) | (s ? static_cast<u32>(u64{un[i + 1]} << (32 - s)) : 0u);
}

}  // namespace bigfp::detail
