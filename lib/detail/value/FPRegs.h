// detail/value/FPRegs.h: the mantissa kernels of + - * and pow(x, n), for a limb
// count fixed at compile time or chosen at run time (private; not installed).
//
// Used by the operations of detail/value/FPNum.h:
//   Regs, each, regs_zero                        LC limbs at fixed indices
//   regs_down, regs_up, regs_whole, regs_shr,    shifts
//     regs_shl_bits, regs_shl
//   regs_add, regs_sub, regs_leading_zeros,      sums, differences, tests
//     regs_mask, regs_bit
//   regs_product, regs_square, regs_high,        products and their upper bits
//     short_product_settled
//   mant_shr, mant_shl, mant_add, mant_sub,      the same on limb strings of
//     mant_neg, mant_double_if,                  L limbs, LC > 0 or LC = 0
//     mant_leading_zeros, mant_bit,
//     Product, mant_mul_high
//
// With LC > 0 limbs (widths up to 68) the limbs sit in small local arrays
// that every step reads and writes at indices fixed at compile time (each<N>
// below), so that they stay in registers. With LC = 0 the mant_* kernels run
// the loops of detail/limbs/Limbs.h on the count known at run time. Both forms of a
// kernel compute the same integer: shifts are floor(v / 2^s) or v * 2^s,
// sums, differences and products exact (a product's lowest limb products are
// left out only where short_product_settled shows that they cannot change
// its upper n bits).

#pragma once

#include "detail/limbs/Limbs.h"

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace bigfp::detail {

template <int LC>
struct Regs {
    u64 v[LC];
};

// The bodies given to each below are forced inline like the kernels.
#if defined(__GNUC__)
#define BIGFP_BODY __attribute__((always_inline))
#else
#define BIGFP_BODY
#endif

// f(i) for i = 0 .. N - 1 in order, i a std::integral_constant.
template <int N, class F>
BIGFP_KERNEL void each(F&& f)
{
    [&]<int... I>(std::integer_sequence<int, I...>) BIGFP_BODY {
        (f(std::integral_constant<int, I>()), ...);
    }(std::make_integer_sequence<int, N>());
}

template <int LC>
BIGFP_KERNEL Regs<LC> regs_zero()
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY { r.v[i] = 0; });
    return r;
}

// Two limbs as one 128-bit integer: its sums and differences are those of
// the limb string, in fewer instructions. Its shifts by a count known at run
// time are not used: they become double shifts, slower than the limb shifts
// on this library's targets.
BIGFP_KERNEL u128 join(const Regs<2>& a) { return (static_cast<u128>(a.v[1]) << 64) | a.v[0]; }
BIGFP_KERNEL Regs<2> split(u128 x) { return Regs<2>{{static_cast<u64>(x), static_cast<u64>(x >> 64)}}; }

// a / 2^(64 S) and a * 2^(64 S) mod 2^(64 LC): whole limbs.
template <int S, int LC>
BIGFP_KERNEL Regs<LC> regs_down(const Regs<LC>& a)
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY {
        constexpr int k = decltype(i)::value;
        if constexpr (k + S < LC)
            r.v[k] = a.v[k + S];
        else
            r.v[k] = 0;
    });
    return r;
}

template <int S, int LC>
BIGFP_KERNEL Regs<LC> regs_up(const Regs<LC>& a)
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY {
        constexpr int k = decltype(i)::value;
        if constexpr (k >= S)
            r.v[k] = a.v[k - S];
        else
            r.v[k] = 0;
    });
    return r;
}

// a * 2^(64 q) mod 2^(64 LC) (up) or floor(a / 2^(64 q)) (down), q < LC: in
// steps of 1, 2 and 4 limbs chosen by the bits of q, each with fixed indices.
template <bool up, int LC>
BIGFP_KERNEL Regs<LC> regs_whole(Regs<LC> a, unsigned q)
{
    const auto by = [&]<int S>(std::integral_constant<int, S>) BIGFP_BODY {
        if constexpr (LC > S)
            if (q & S) a = up ? regs_up<S>(a) : regs_down<S>(a);
    };
    by(std::integral_constant<int, 1>());
    by(std::integral_constant<int, 2>());
    by(std::integral_constant<int, 4>());
    return a;
}

// floor(a / 2^s) for any s >= 0: whole limbs in steps of 1, 2, 4 chosen by
// the bits of s / 64 (below LC <= 8), then s % 64 bits, where
// (x << 1) << (63 - b) is the x << (64 - b) of the bits entering from above,
// 0 for b = 0.
template <int LC>
BIGFP_KERNEL Regs<LC> regs_shr(Regs<LC> a, u64 s)
{
    if (s >= 64u * LC) return regs_zero<LC>();
    a = regs_whole<false, LC>(a, static_cast<unsigned>(s / 64));
    const int b = static_cast<int>(s % 64);
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY {
        constexpr int k = decltype(i)::value;
        if constexpr (k + 1 < LC)
            r.v[k] = (a.v[k] >> b) | ((a.v[k + 1] << 1) << (63 - b));
        else
            r.v[k] = a.v[k] >> b;
    });
    return r;
}

// a * 2^b, 0 <= b < 64, and a * 2^s, 0 <= s < 64 LC, the product below
// 2^(64 LC).
template <int LC>
BIGFP_KERNEL Regs<LC> regs_shl_bits(const Regs<LC>& a, int b)
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY {
        constexpr int k = decltype(i)::value;
        if constexpr (k > 0)
            r.v[k] = (a.v[k] << b) | ((a.v[k - 1] >> 1) >> (63 - b));
        else
            r.v[k] = a.v[k] << b;
    });
    return r;
}

template <int LC>
BIGFP_KERNEL Regs<LC> regs_shl(Regs<LC> a, int s)
{
    return regs_shl_bits<LC>(regs_whole<true, LC>(a, static_cast<unsigned>(s / 64)), s % 64);
}

// a + b mod 2^(64 LC), and a - b mod 2^(64 LC) with the borrow out
// (add_n, sub_n), two limbs as one 128-bit integer.
template <int LC>
BIGFP_KERNEL Regs<LC> regs_add(const Regs<LC>& a, const Regs<LC>& b)
{
    if constexpr (LC == 2) return split(join(a) + join(b));
    Regs<LC> r;
    add_n(r.v, a.v, b.v, LC);
    return r;
}

template <int LC>
BIGFP_KERNEL Regs<LC> regs_sub(const Regs<LC>& a, const Regs<LC>& b, bool& borrow)
{
    if constexpr (LC == 2) {
        const u128 x = join(a), y = join(b);
        borrow = x < y;
        return split(x - y);
    }
    Regs<LC> r;
    borrow = sub_n(r.v, a.v, b.v, LC) != 0;
    return r;
}

// The leading zero bits of an n-bit value, n for zero. The scan runs over
// every limb with fixed indices, without leaving early as leading_zeros
// does, which keeps the limbs in registers.
template <int LC>
BIGFP_KERNEL int regs_leading_zeros(const Regs<LC>& a, int n)
{
    int lz = n;
    bool found = false;
    each<LC>([&](auto j) BIGFP_BODY {
        constexpr int k = LC - 1 - decltype(j)::value;  // from the top limb down
        if (!found && a.v[k]) {
            found = true;
            lz = 64 * (LC - 1 - k) + std::countl_zero(a.v[k]) - (64 * LC - n);
        }
    });
    return lz;
}

// a with every limb and-ed with mask (all ones or zero: a or 0).
template <int LC>
BIGFP_KERNEL Regs<LC> regs_mask(const Regs<LC>& a, u64 mask)
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY { r.v[i] = a.v[i] & mask; });
    return r;
}

// Bit i of a, i in the top limb (64 (LC - 1) <= i < 64 LC).
template <int LC>
BIGFP_KERNEL u64 regs_bit(const Regs<LC>& a, int i)
{
    return (a.v[LC - 1] >> (i - 64 * (LC - 1))) & 1;
}

// The exact 2n-bit product x * y, column by column: column c sums the limb
// products x_i y_j with i + j = c, and what it carries (the sum less its low
// limb, over 2^64) into column c + 1. That sum is below (LC + 1) 2^128, so
// it is held as 128 bits plus a count of the times they wrapped. With
// Skip > 0 the columns c < Skip are left out: the result is then the exact
// sum of the other limb products, below x * y by the sum of those left out.
template <int LC, int Skip = 0>
BIGFP_KERNEL Regs<2 * LC> regs_product(const Regs<LC>& x, const Regs<LC>& y)
{
    Regs<2 * LC> p;
    u128 acc = 0;  // the column's sum mod 2^128; hi counts its wraps
    u64 hi = 0;
    each<2 * LC - 1>([&](auto col) BIGFP_BODY {
        constexpr int c = decltype(col)::value;
        each<LC>([&](auto i) BIGFP_BODY {
            constexpr int a = decltype(i)::value, b = c - a;
            if constexpr (b >= 0 && b < LC && c >= Skip) {
                const u128 t = static_cast<u128>(x.v[a]) * y.v[b];
                acc += t;
                hi += acc < t;
            }
        });
        p.v[c] = static_cast<u64>(acc);
        acc = (acc >> 64) | (static_cast<u128>(hi) << 64);
        hi = 0;
    });
    p.v[2 * LC - 1] = static_cast<u64>(acc);
    return p;
}

// The exact square x * x, the same integer as regs_product(x, x): the
// products x_i x_j with i < j once, doubled (their sum is below half of
// 2^(128 LC), so no bit leaves), then the squares x_i^2 added at limb 2i.
template <int LC>
BIGFP_KERNEL Regs<2 * LC> regs_square(const Regs<LC>& x)
{
    Regs<2 * LC> p = regs_zero<2 * LC>();
    each<LC>([&](auto i) BIGFP_BODY {
        constexpr int a = decltype(i)::value;
        if constexpr (a + 1 < LC) {
            u64 c = 0;
            each<LC>([&](auto j) BIGFP_BODY {
                constexpr int b = decltype(j)::value;
                if constexpr (b > a) p.v[a + b] = mul_add2(x.v[a], x.v[b], p.v[a + b], c, c);
            });
            p.v[a + LC] = c;
        }
    });
    Regs<2 * LC> d;
    each<2 * LC>([&](auto i) BIGFP_BODY {
        constexpr int k = decltype(i)::value;
        if constexpr (k > 0)
            d.v[k] = (p.v[k] << 1) | (p.v[k - 1] >> 63);
        else
            d.v[k] = p.v[k] << 1;
    });
    Regs<2 * LC> q;
    each<LC>([&](auto i) BIGFP_BODY {
        u64 hi;
        q.v[2 * i] = mul_add2(x.v[i], x.v[i], 0, 0, hi);
        q.v[2 * i + 1] = hi;
    });
    return regs_add<2 * LC>(d, q);
}

// The upper n bits of the exact product p of two normal mantissas,
// normalised: num_mul's mantissa. p lies in [2^(2n-4), 2^(2n-2)), so its
// upper n bits (product_high) lie in [2^(n-4), 2^(n-2)) with 2 or 3 leading
// zeros, and num_finish shifts them left by k = 1 (bit 2n - 3 of p set) or
// 2. From 3 limbs up, floor(p / 2^n) 2^k is formed as floor(p / 2^(n-k))
// with its low k bits cleared, one shift of each limb instead of two: bit
// n - k of p lies in the limb LC - 1, at bit tb - k (6 .. 63) of it. Below,
// the shifts by the constant tb and then by k cost less.
template <int LC>
BIGFP_KERNEL Regs<LC> regs_high(const Regs<2 * LC>& p, int n, int& k)
{
    const int tb = n - 64 * (LC - 1);  // 8 .. 64
    const auto bits_n = [&](auto i) BIGFP_BODY {  // limb i of floor(p / 2^n)
        return ((p.v[LC - 1 + i] >> (tb - 1)) >> 1) | (p.v[LC + i] << (64 - tb));
    };
    Regs<LC> m;
    if constexpr (LC <= 2) {
        each<LC>([&](auto i) BIGFP_BODY { m.v[i] = bits_n(i); });
        k = 2 - static_cast<int>(regs_bit<LC>(m, n - 3));
        return regs_shl_bits<LC>(m, k);
    } else {
        k = 2 - static_cast<int>((bits_n(LC - 1) >> (tb - 3)) & 1);
        const int o = tb - k;
        each<LC>([&](auto i) BIGFP_BODY { m.v[i] = (p.v[LC - 1 + i] >> o) | (p.v[LC + i] << (64 - o)); });
        m.v[0] &= ~u64{0} << k;
        return m;
    }
}

// The short product: the columns of limb products at and above limb LC - 2
// (regs_product<LC, kShortColumns<LC>>, which leaves out limb products from
// 3 limbs up). The product_high of the exact product P is floor(P / 2^n),
// and P = S + E with S the sum kept and E the sum left out: the columns
// c = 0 .. LC - 3, each of c + 1 products below 2^128 at limb c, so
//     E < (LC - 2 + 2^-60) 2^(64 (LC - 1)) < 2^B,  B = 64 (LC - 1) + 3,
// for LC <= 8. Unless bits B .. n - 1 of S are all ones (n - B >= 5, as
// n >= 64 (LC - 1) + 8), S mod 2^n < 2^n - 2^B, so adding E carries nothing
// into bit n and floor(S / 2^n) = floor(P / 2^n). When they are all ones
// (about once in 2^(n - B) products) the exact product is needed.
template <int LC>
constexpr int kShortColumns = LC >= 3 ? LC - 2 : 0;

template <int LC>
BIGFP_KERNEL bool short_product_settled(const Regs<2 * LC>& s, int n)
{
    static_assert(LC <= 8, "the bound on the columns left out holds up to 8 limbs");
    if constexpr (kShortColumns<LC> == 0) {
        return true;
    } else {
        const u64 ones = (u64{1} << (n - (64 * (LC - 1) + 3))) - 1;  // 5 to 61 bits
        return ((s.v[LC - 1] >> 3) & ones) != ones;
    }
}

// ---- Kernels on limb strings of L limbs, L == LC for LC > 0 ----------------
// LC > 0 copies the limbs into a Regs, runs the register form above and
// copies the result back: after inlining these copies are register moves.
// LC = 0 runs the kernels of detail/limbs/Limbs.h. In place allowed throughout.

template <int LC>
BIGFP_KERNEL Regs<LC> regs_of(const u64* a)
{
    Regs<LC> r;
    each<LC>([&](auto i) BIGFP_BODY { r.v[i] = a[i]; });
    return r;
}

template <int LC>
BIGFP_KERNEL void regs_put(u64* r, const Regs<LC>& a)
{
    each<LC>([&](auto i) BIGFP_BODY { r[i] = a.v[i]; });
}

// r = floor(a / 2^s) for any s >= 0 (64 L and more give 0).
template <int LC>
BIGFP_KERNEL void mant_shr(u64* r, const u64* a, int L, u64 s)
{
    if constexpr (LC > 0)
        regs_put<LC>(r, regs_shr<LC>(regs_of<LC>(a), s));
    else
        shr_limbs<0>(r, a, L, s);
}

// r = r * 2^s, 0 <= s < 64 L, the product below 2^(64 L).
template <int LC>
BIGFP_KERNEL void mant_shl(u64* r, int L, int s)
{
    if constexpr (LC > 0)
        regs_put<LC>(r, regs_shl<LC>(regs_of<LC>(r), s));
    else
        shl_limbs<0>(r, L, s);
}

// r = r * 2^k for k = 0 or 1, the product below 2^(64 L). With the count
// fixed, r + (r and-ed with the mask of k) avoids a branch on k.
template <int LC>
BIGFP_KERNEL void mant_double_if(u64* r, int L, u64 k)
{
    if constexpr (LC > 0) {
        const Regs<LC> m = regs_of<LC>(r);
        regs_put<LC>(r, regs_add<LC>(m, regs_mask<LC>(m, 0 - k)));
    } else if (k) {
        shl_limbs<0>(r, L, 1);
    }
}

// r = a + b mod 2^(64 L).
template <int LC>
BIGFP_KERNEL void mant_add(u64* r, const u64* a, const u64* b, int L)
{
    if constexpr (LC > 0)
        regs_put<LC>(r, regs_add<LC>(regs_of<LC>(a), regs_of<LC>(b)));
    else
        add_n(r, a, b, L);
}

// r = a - b mod 2^(64 L); true when it borrows (a < b).
template <int LC>
BIGFP_KERNEL bool mant_sub(u64* r, const u64* a, const u64* b, int L)
{
    if constexpr (LC > 0) {
        bool borrow;
        regs_put<LC>(r, regs_sub<LC>(regs_of<LC>(a), regs_of<LC>(b), borrow));
        return borrow;
    } else {
        return sub_n(r, a, b, L) != 0;
    }
}

// r = -r mod 2^(64 L).
template <int LC>
BIGFP_KERNEL void mant_neg(u64* r, int L)
{
    if constexpr (LC > 0) {
        bool unused;
        regs_put<LC>(r, regs_sub<LC>(regs_zero<LC>(), regs_of<LC>(r), unused));
    } else {
        neg_n(r, r, L);
    }
}

// The leading zero bits of a value below 2^n, n for zero.
template <int LC>
BIGFP_KERNEL int mant_leading_zeros(const u64* a, int L, int n)
{
    if constexpr (LC > 0)
        return regs_leading_zeros<LC>(regs_of<LC>(a), n);
    else
        return leading_zeros(a, L, n);
}

// Bit i of a, i in the top limb (64 (L - 1) <= i < 64 L).
BIGFP_KERNEL u64 mant_bit(const u64* a, int L, int i)
{
    return (a[L - 1] >> (i - 64 * (L - 1))) & 1;
}

// How mant_mul_high forms the exact product. All give the same integer, so
// the same upper bits:
//   short_columns  regs_product leaving out the lowest columns, and false
//                  when short_product_settled cannot vouch for the result
//                  (the caller then asks for columns);
//   columns        regs_product, every column;
//   square         regs_square, for x == y;
//   rows           mul_limbs, row by row, skipping the zero limbs of x (a
//                  quotient's first steps have few non-zero limbs).
// With LC = 0 every kind is rows.
enum class Product { short_columns, columns, square, rows };

// r = the upper n bits of the exact product x * y of two normal mantissas
// (64 (L - 1) < n <= 64 L), shifted left by k = 1 or 2 into normal form:
// num_mul's mantissa (detail/value/FPNum.h). p is scratch of 2 L limbs, used by
// rows. r may be x or y; it is written only when the result is true.
//
// The product lies in [2^(2n-4), 2^(2n-2)), so its upper n bits lie in
// [2^(n-4), 2^(n-2)) with 2 or 3 leading zeros, and k = 2 - (bit n - 3 of
// them): exactly the shift by one less than the leading zeros that
// normalising makes.
template <int LC, Product K>
BIGFP_KERNEL bool mant_mul_high(u64* r, const u64* x, const u64* y, u64* p, int L, int n, int& k)
{
    if constexpr (LC > 0 && K != Product::rows) {
        Regs<2 * LC> q;
        if constexpr (K == Product::square)
            q = regs_square<LC>(regs_of<LC>(x));
        else
            q = regs_product<LC, K == Product::short_columns ? kShortColumns<LC> : 0>(regs_of<LC>(x), regs_of<LC>(y));
        if constexpr (K == Product::short_columns)
            if (!short_product_settled<LC>(q, n)) [[unlikely]]
                return false;
        regs_put<LC>(r, regs_high<LC>(q, n, k));
    } else {
        mul_limbs(p, x, y, L);
        if constexpr (LC > 0) {
            regs_put<LC>(r, regs_high<LC>(regs_of<2 * LC>(p), n, k));
        } else {
            product_high(r, p, L, n);
            k = 2 - static_cast<int>(mant_bit(r, L, n - 3));
            shl_limbs<0>(r, L, k);
        }
    }
    return true;
}

}  // namespace bigfp::detail
