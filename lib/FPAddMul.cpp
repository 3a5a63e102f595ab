// FPAddMul.cpp: + - * of BigFP.
//
//   add_fast, mul_fast                           + - * with the limbs in registers
//                                                (detail/FPRegs.h), up to width 68
//   add_op, mul_op                               the same on limbs (detail/FPNum.h),
//                                                beyond
//   add_other, add_or_sub, mul_other, mul        the choice between them
//   mul_double_op, mul_double                    x * d in one row of products
//   operator+, operator-, operator*              the entry points, with a BigFP
//                                                or a double operand
//
// Every operation works at its operands' width and truncates; the bits of
// each result are fixed by the algorithm written above it (a + b, a - b:
// num_add, num_sub; a * b: num_mul, detail/FPNum.h), which the register paths
// follow step for step. Non-zero operands of widths 16 and 32 reach add_fast
// and mul_fast with their sizes fixed at compile time, inlined into the
// operators.

#include "FP.h"

#include "detail/FPNum.h"
#include "detail/FPRegs.h"
#include "detail/FPRep.h"
#include "detail/Limbs.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

using namespace bigfp::detail;

namespace {

// a + b, or a - b as a + (-b), for non-zero a and b of one width of LC limbs.
// num_add and num_sub reduce every sign case to |P| + |Q| or |P| - |Q|, P the
// operand of the larger exponent (a on a tie; both orders of a tie give the
// same bits, the sum shifting both operands by 1 and the difference neither),
// with the sign of the result as below.
template <int LC, bool subtract, int W = 0>
BIGFP_KERNEL BigFP add_fast(const BigFP& a, const BigFP& b)
{
    const int w = W ? W : a.GetWidth(), nb = w - 4, n = 8 * nb;
    const int ea = a.GetExponent(), eb = b.GetExponent();
    const bool a_first = ea >= eb;
    const BigFP& p = a_first ? a : b;
    const BigFP& q = a_first ? b : a;
    const int sa = a.GetSign(), sb = b.GetSign() ^ int{subtract};
    const int sp = a_first ? sa : sb, sq = a_first ? sb : sa;
    const int ep = a_first ? ea : eb;
    const u64 d = static_cast<u64>(a_first ? ea - eb : eb - ea);
    const Regs<LC> x = regs_load<LC>(p, nb), y = regs_load<LC>(q, nb);
    Regs<LC> m;
    int sign = sp, exponent = 0;
    if (sp == sq) {
        // num_add_magnitudes: (P >> 1) + (Q >> (d + 1)) lies in
        // [2^(n-3), 2^(n-1)), so num_finish shifts it left by 1 when bit
        // n - 2 is clear and else leaves it; the exponent is ep + 1 less
        // that shift. The sign is the operands' one.
        m = regs_add<LC>(regs_shr<LC>(x, 1), regs_shr<LC>(y, d + 1));
        const u64 k = 1 - regs_bit<LC>(m, n - 2);
        m = regs_add<LC>(m, regs_mask<LC>(m, 0 - k));  // m * 2^k
        exponent = checked_exponent(i64{ep} + 1 - static_cast<i64>(k));
    } else {
        // num_sub_magnitudes: P - (Q >> d), negated when it borrows, which
        // gives Q's sign; then num_finish's shift by one less than the
        // leading zeros, or +0.
        bool borrow;
        m = regs_sub<LC>(x, regs_shr<LC>(y, d), borrow);
        if (borrow) {
            bool unused;
            m = regs_sub<LC>(regs_zero<LC>(), m, unused);
            sign = sq;
        }
        const int lz = regs_leading_zeros<LC>(m, n);
        if (lz == n) {
            sign = 0;
        } else {
            m = regs_shl<LC>(m, lz - 1);
            exponent = checked_exponent(i64{ep} - (lz - 1));
        }
    }
    return regs_result<LC>(w, m, sign, exponent);
}

// a * b for non-zero a and b of one width of LC limbs: num_mul. Short
// takes the upper bits from the short product when short_product_settled
// says they are the exact product's, and otherwise starts again from the
// operands with the exact product (so that the limbs of a and b need not
// stay in registers for the rare case).
template <int LC, int W = 0, bool Short = true>
BIGFP_KERNEL BigFP mul_fast(const BigFP& a, const BigFP& b);

template <int LC, int W>
[[gnu::noinline, gnu::cold]] BigFP mul_fast_exact(const BigFP& a, const BigFP& b)
{
    return mul_fast<LC, W, false>(a, b);
}

template <int LC, int W, bool Short>
BIGFP_KERNEL BigFP mul_fast(const BigFP& a, const BigFP& b)
{
    const int w = W ? W : a.GetWidth(), nb = w - 4, n = 8 * nb;
    const Regs<2 * LC> p = regs_product<LC, Short ? kShortColumns<LC> : 0>(regs_load<LC>(a, nb), regs_load<LC>(b, nb));
    if constexpr (Short)
        if (!short_product_settled<LC>(p, n)) [[unlikely]]
            return mul_fast_exact<LC, W>(a, b);
    int k;
    const Regs<LC> m = regs_high<LC>(p, n, k);
    const int exponent = checked_exponent(i64{a.GetExponent()} + b.GetExponent() + n - FP_BIAS - k);
    return regs_result<LC>(w, m, a.GetSign() ^ b.GetSign(), exponent);
}

template <int LC, bool subtract>
BigFP add_op(const BigFP& a, const BigFP& b)
{
    const Shape s(a.GetWidth());
    Num<LC> x(s), y(s);
    load(s, x, a);
    load(s, y, b);
    if constexpr (subtract)
        num_sub<LC>(s, x, x, y);
    else
        num_add<LC>(s, x, x, y);
    BigFP out = blank(a);
    store(s, out, x);
    return out;
}

// add_fast and mul_fast at the widths whose sizes are known at run time.
template <int LC, bool subtract>
[[gnu::noinline]] BigFP add_fast_any(const BigFP& a, const BigFP& b)
{
    return add_fast<LC, subtract>(a, b);
}

template <int LC>
[[gnu::noinline]] BigFP mul_fast_any(const BigFP& a, const BigFP& b)
{
    return mul_fast<LC>(a, b);
}

// The cases off the paths of widths 16 and 32: a zero operand, the other
// widths up to 68 (add_fast with sizes known at run time) and add_op beyond.
template <bool subtract>
[[gnu::noinline]] BigFP add_other(const BigFP& a, const BigFP& b)
{
    if (is_zero(a)) {
        BigFP r(b);
        if constexpr (subtract) flip(r);
        return r;
    }
    if (is_zero(b)) return a;
    return with_limbs(Shape(a.GetWidth()).L, [&](auto lc) {
        constexpr int LC = decltype(lc)::value;
        if constexpr (LC == 0)
            return add_op<0, subtract>(a, b);
        else
            return add_fast_any<LC, subtract>(a, b);
    });
}

// a + b and a - b; non-zero operands of widths 16 and 32 go straight to
// add_fast with constant sizes.
template <bool subtract>
BIGFP_KERNEL BigFP add_or_sub(const BigFP& a, const BigFP& b)
{
    same_width(a, b, subtract ? "-" : "+");
    if (!is_zero(a) && !is_zero(b)) {
        if (a.GetWidth() == 16) return add_fast<2, subtract, 16>(a, b);
        if (a.GetWidth() == 32) return add_fast<4, subtract, 32>(a, b);
    }
    return add_other<subtract>(a, b);
}

BIGFP_KERNEL BigFP add(const BigFP& a, const BigFP& b) { return add_or_sub<false>(a, b); }
BIGFP_KERNEL BigFP sub(const BigFP& a, const BigFP& b) { return add_or_sub<true>(a, b); }

template <int LC>
BigFP mul_op(const BigFP& a, const BigFP& b)
{
    const Shape s(a.GetWidth());
    Num<LC> x(s), y(s);
    load(s, x, a);
    load(s, y, b);
    num_mul<LC>(s, x, x, y);
    BigFP out = blank(a);
    store(s, out, x);
    return out;
}

// A zero operand, the other widths up to 68 (mul_fast with sizes known at
// run time) and mul_op beyond.
[[gnu::noinline]] BigFP mul_other(const BigFP& a, const BigFP& b)
{
    if (is_zero(a) || is_zero(b)) return BigFP(a.GetWidth(), 0);
    return with_limbs(Shape(a.GetWidth()).L, [&](auto lc) {
        constexpr int LC = decltype(lc)::value;
        if constexpr (LC == 0)
            return mul_op<0>(a, b);
        else
            return mul_fast_any<LC>(a, b);
    });
}

// Upper n bits of the exact 2n-bit product, truncated, then normalised
// (one or two left shifts, zeros entering below). Non-zero operands of
// widths 16 and 32 go straight to mul_fast with constant sizes.
BIGFP_KERNEL BigFP mul(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "*");
    if (!is_zero(a) && !is_zero(b)) {
        if (a.GetWidth() == 16) return mul_fast<2, 16>(a, b);
        if (a.GetWidth() == 32) return mul_fast<4, 32>(a, b);
    }
    return mul_other(a, b);
}

// x * d from width 16 up, d finite and non-zero, x non-zero: BigFP(w, d) is
// exact there, its mantissa d's 53 bits m at bits n-54 .. n-2 and its
// exponent bias + k + 1 - n (|d| = m 2^(k-53)), so the product's upper n bits
// are floor(Mx m 2^(n-54) / 2^n) = floor(Mx m / 2^54): one row of products
// instead of the converted operand's, then normalised as num_mul does. The
// corpus's products by doubles (the series' factors, halvings, 10) reach it.
template <int LC>
BigFP mul_double_op(const BigFP& x, double d)
{
    constexpr int RC = LC ? LC + 1 : 0;
    const Shape s(x.GetWidth());
    const int L = limb_count<LC>(s);
    Num<LC> v(s);
    load(s, v, x);
    const DoubleBits db = double_bits(std::fabs(d));
    const int ed = checked_exponent(i64{FP_BIAS} + db.q + 1 - s.n);
    Area<RC> row(L + 1);
    u64* t = row.data();
    const u64* mx = v.m.data();
    u64 c = 0;
    for (int k = 0; k < L; ++k) t[k] = mul_add2(db.m, mx[k], 0, c, c);
    t[L] = c;
    u64* m = v.m.data();
    for (int k = 0; k < L; ++k) m[k] = (t[k] >> 54) | (t[k + 1] << 10);
    v.sign ^= d < 0 ? 1 : 0;
    num_finish<LC>(s, v, i64{v.e} + ed + s.n - FP_BIAS);
    BigFP out = blank(x);
    store(s, out, v);
    return out;
}

// x * BigFP(w, d), and BigFP(w, d) * x, which is the same product. Kept out
// of the two operators, so that each mul_double_op it chooses has one caller
// and is inlined into it.
[[gnu::noinline]] BigFP mul_double(const BigFP& x, double d)
{
    const int w = x.GetWidth();
    if (w < 16 || !std::isfinite(d) || d == 0.0 || is_zero(x)) return BigFP(w, d) * x;
    return with_limbs(Shape(w).L, [&](auto lc) { return mul_double_op<decltype(lc)::value>(x, d); });
}

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------

BigFP operator+(const BigFP& a, const BigFP& b) { BIGFP_RETURN(add(a, b)); }
BigFP operator-(const BigFP& a, const BigFP& b) { BIGFP_RETURN(sub(a, b)); }
BigFP operator*(const BigFP& a, const BigFP& b) { BIGFP_RETURN(mul(a, b)); }

// A double operand is converted at the BigFP operand's width first.
BigFP operator+(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) - x); }
BigFP operator*(double d, const BigFP& x) { BIGFP_RETURN(mul_double(x, d)); }

BigFP operator+(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), -d) + x); }
BigFP operator*(const BigFP& x, double d) { BIGFP_RETURN(mul_double(x, d)); }
