// FPAddMul.cpp: + - * of BigFP.
//
//   add_num, mul_num                             + - * of non-zero operands on limbs
//                                                (num_sum, num_mul_limbs, detail/value/FPNum.h)
//   add_op, mul_op, add_wide, mul_wide,          their result as a new value or in the
//     ToNew, Into                                left operand's storage
//   add_any, add_other, add_or_sub,              the choice of the limb count
//     mul_any, mul_other, mul, add_to, mul_to
//   mul_double_op, mul_double                    x * d in one row of products
//   operator+, operator-, operator*,             the entry points, with a BigFP
//     +=, -=, *=                                 or a double operand
//
// Every operation works at its operands' width and truncates; the bits of
// each result are fixed by the algorithm written above it (a + b, a - b:
// num_sum; a * b: num_mul_limbs, detail/value/FPNum.h), one template for every
// width: up to width 68 with the limb count fixed at compile time, so that
// the limbs stay in registers, beyond with the count known at run time.
// Non-zero operands of widths 16 and 32 reach add_op and mul_op with their
// sizes fixed at compile time, inlined into the operators.

#include "FP.h"

#include "detail/value/FPNum.h"
#include "detail/value/FPRegs.h"
#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

using namespace bigfp::detail;

namespace {

// r = a + b, or a - b as a + (-b), for non-zero a and b of one width s:
// The operands of a + b (a - b: b's sign flipped) in num_sum's order: p of
// the larger exponent (a on a tie) first, with the signs and the exponent
// difference d.
struct SumOrder {
    const BigFP& p;
    const BigFP& q;
    int sp, sq, ep;
    u64 d;
};

template <bool subtract>
BIGFP_KERNEL SumOrder sum_order(const BigFP& a, const BigFP& b)
{
    const int ea = a.GetExponent(), eb = b.GetExponent();
    const bool a_first = ea >= eb;
    const int sa = a.GetSign(), sb = b.GetSign() ^ int{subtract};
    return SumOrder{a_first ? a : b, a_first ? b : a, a_first ? sa : sb, a_first ? sb : sa, a_first ? ea : eb,
                    static_cast<u64>(a_first ? ea - eb : eb - ea)};
}

// num_sum in sum_order, the limbs loaded into the result's. Nothing is
// written but r, so the caller may store r into a or b.
template <int LC, bool subtract>
BIGFP_KERNEL void add_num(const Shape& s, Num<LC>& r, const BigFP& a, const BigFP& b)
{
    const int L = limb_count<LC>(s);
    const SumOrder o = sum_order<subtract>(a, b);
    Area<LC> y(L);
    load_mantissa(s, r.m.data(), L, o.p);
    load_mantissa(s, y.data(), L, o.q);
    num_sum<LC>(s, r, r.m.data(), o.ep, o.sp, y.data(), o.sq, o.d);
}

// x = the upper n bits of the 2L-limb product p, shifted left by k into
// normal form (product_high, then the shift of mant_mul_high), of the sign
// and the checked exponent e: x's mantissa limbs are written in place.
void high_into(const Shape& s, BigFP& x, const u64* p, int k, int sign, int e)
{
    u64* m = BigIntRep::limbs(mantissa_of(x));
    product_high(m, p, s.L, s.n);
    shl_limbs<0>(m, s.L, k);
    sign_of(x) = sign;
    exponent_of(x) = e;
}

// x = the value of the limbs m[0..L), the sign and the checked exponent e.
void limbs_into(const Shape& s, BigFP& x, const u64* m, int sign, int e)
{
    store_mantissa(s, x, m, s.L);
    sign_of(x) = sign;
    exponent_of(x) = e;
}

// Where a result goes: a new value of a's width made in the caller's return
// slot (ToNew), or the left operand's own storage (Into), written last, so
// that the operand is unchanged when the exponent leaves the range. put
// takes a result in limb form; put_high the upper half of a product in
// 2 L limbs (mul_wide); put_limbs a result's limbs (add_wide).
struct ToNew {
    const BigFP& a;
    template <int LC>
    BIGFP_KERNEL BigFP put(const Shape& s, const Num<LC>& r) const
    {
        return num_result<LC>(s, a, r);
    }
    BigFP put_high(const Shape& s, const u64* p, int k, int sign, int e) const
    {
        BigFP out = blank_of<0>(s, a);
        high_into(s, out, p, k, sign, e);
        return out;
    }
    BigFP put_limbs(const Shape& s, const u64* m, int sign, int e) const
    {
        BigFP out = blank_of<0>(s, a);
        limbs_into(s, out, m, sign, e);
        return out;
    }
};

struct Into {
    BigFP& c;
    template <int LC>
    BIGFP_KERNEL void put(const Shape& s, const Num<LC>& r) const
    {
        store(s, c, r);
    }
    void put_high(const Shape& s, const u64* p, int k, int sign, int e) const { high_into(s, c, p, k, sign, e); }
    void put_limbs(const Shape& s, const u64* m, int sign, int e) const { limbs_into(s, c, m, sign, e); }
};

// The wide operations' scratch on the stack up to this many limbs (9 L for a
// product, 2 L for a sum: widths to 2052), on the heap beyond.
inline constexpr long kWideStackLimbs = 9 * 256;

// a + b or a - b beyond width 68 into out: add_num's sum (num_sum_with, the
// same steps on the same limbs), read from the operands' mantissa limbs as
// they are (their top limb's bytes above the digits are zero, which is what
// load_mantissa's copy holds), into limbs and scratch on the stack instead
// of three heap areas. The exponent is checked before out is written.
template <bool subtract, class Sink>
[[gnu::noinline]] auto add_wide(const BigFP& a, const BigFP& b, Sink out)
{
    const Shape s(a.GetWidth());
    const int L = s.L;
    u64 stack[2 * 256];
    std::vector<u64> heap;
    u64* m = stack;
    if (2 * L > 2 * 256) {
        heap.resize(static_cast<std::size_t>(2 * L));
        m = heap.data();
    }
    const SumOrder o = sum_order<subtract>(a, b);
    int sign, e;
    num_sum_with<0>(s, m, sign, e, BigIntRep::limbs(o.p.GetMantissa()), o.ep, o.sp, BigIntRep::limbs(o.q.GetMantissa()),
                    o.sq, o.d, m + L);
    return out.put_limbs(s, m, sign, e);
}

// a + b or a - b (add_num) into out, W > 0 fixing the width; beyond width 68
// add_wide.
template <int LC, bool subtract, int W = 0, class Sink>
BIGFP_KERNEL auto add_op(const BigFP& a, const BigFP& b, Sink out)
{
    if constexpr (LC == 0) {
        return add_wide<subtract>(a, b, out);
    } else {
        const Shape s(W ? W : a.GetWidth());
        Num<LC> r(s);
        add_num<LC, subtract>(s, r, a, b);
        return out.template put<LC>(s, r);
    }
}

// r = a * b for non-zero a and b of one width s: num_mul_limbs; false when
// K = short_columns cannot vouch for the upper bits (Product). Up to width
// 68 the short product's upper bits are taken when short_product_settled says
// they are the exact product's, and otherwise the caller starts again from
// the operands with the exact product (so that the limbs of a and b need not
// stay in registers for the rare case). Beyond, mul_wide.
template <int LC, Product K>
BIGFP_KERNEL bool mul_num(const Shape& s, Num<LC>& r, const BigFP& a, const BigFP& b)
{
    const int L = limb_count<LC>(s);
    Area<LC> y(L);
    load_mantissa(s, r.m.data(), L, a);
    load_mantissa(s, y.data(), L, b);
    return num_mul_limbs<LC, K>(s, r, r.m.data(), a.GetExponent(), a.GetSign(), y.data(), b.GetExponent(),
                                b.GetSign());
}

template <int LC>
constexpr Product kFirstProduct = LC ? Product::short_columns : Product::rows;

template <int LC, int W, class Sink>
[[gnu::noinline, gnu::cold]] auto mul_op_exact(const BigFP& a, const BigFP& b, Sink out)
{
    const Shape s(W ? W : a.GetWidth());
    Num<LC> r(s);
    mul_num<LC, Product::columns>(s, r, a, b);
    return out.template put<LC>(s, r);
}

// a * b beyond width 68 (L >= 9 limbs) into out: num_mul_limbs's bits, from
// the operands' mantissa limbs as they are (their top limb's bytes above the
// digits are zero). T = mul_upper_n with c = L - 3 first (detail/limbs/Limbs.h):
// the exact product P lies below T + 2^B, B = 64 (L - 2) + bit_width(L - 3)
// (P - T < c 2^(64 (c + 1))), and B <= n - 51 as n >= 64 (L - 1) + 8 and
// L < 2^20. Unless bits B .. n - 1 of T are all ones, T mod 2^n < 2^n - 2^B,
// so adding P - T carries nothing into bit n and floor(T / 2^n) =
// floor(P / 2^n), the upper n bits that num_mul_limbs takes; otherwise the
// exact product (mul_n). k = 2 - (bit 2n - 3 of P) is mant_mul_high's
// normalising shift, and the exponent is checked before out is written.
template <class Sink>
[[gnu::noinline]] auto mul_wide(const BigFP& a, const BigFP& b, Sink out)
{
    const Shape s(a.GetWidth());
    const int L = s.L, n = s.n;
    const long need = 2L * L + std::max(mul_upper_scratch(L), mul_n_scratch(L));
    u64 stack[kWideStackLimbs];
    std::vector<u64> heap;
    u64* p = stack;
    if (need > kWideStackLimbs) {
        heap.resize(static_cast<std::size_t>(need));
        p = heap.data();
    }
    u64* ws = p + 2 * L;
    const u64* x = BigIntRep::limbs(a.GetMantissa());
    const u64* y = BigIntRep::limbs(b.GetMantissa());
    mul_upper_n(p, x, y, L, L - 3, ws);
    if (ones_from(p, 64 * (L - 2) + std::bit_width(static_cast<unsigned>(L - 3)), n)) [[unlikely]]
        mul_n(p, x, y, L, ws);
    const int k = 2 - static_cast<int>((p[(2 * n - 3) / 64] >> ((2 * n - 3) % 64)) & 1);
    const int e = checked_exponent(i64{a.GetExponent()} + b.GetExponent() + n - FP_BIAS - k);
    return out.put_high(s, p, k, a.GetSign() ^ b.GetSign(), e);
}

// a * b (mul_num) into out, W > 0 fixing the width.
template <int LC, int W = 0, class Sink>
BIGFP_KERNEL auto mul_op(const BigFP& a, const BigFP& b, Sink out)
{
    if constexpr (LC == 0) {
        return mul_wide(a, b, out);
    } else {
        const Shape s(W ? W : a.GetWidth());
        Num<LC> r(s);
        const bool settled = mul_num<LC, kFirstProduct<LC>>(s, r, a, b);
        if constexpr (kFirstProduct<LC> == Product::short_columns)
            if (!settled) [[unlikely]]
                return mul_op_exact<LC, W>(a, b, out);
        return out.template put<LC>(s, r);
    }
}

// add_op and mul_op at the widths whose sizes are known at run time.
template <int LC, bool subtract, class Sink>
[[gnu::noinline]] auto add_any(const BigFP& a, const BigFP& b, Sink out)
{
    return add_op<LC, subtract>(a, b, out);
}

template <int LC, class Sink>
[[gnu::noinline]] auto mul_any(const BigFP& a, const BigFP& b, Sink out)
{
    return mul_op<LC>(a, b, out);
}

// The cases off the paths of widths 16 and 32: a zero operand, and the other
// widths by their limb count.
template <bool subtract>
[[gnu::noinline]] BigFP add_other(const BigFP& a, const BigFP& b)
{
    if (is_zero(a)) {
        BigFP r(b);
        if constexpr (subtract) flip(r);
        return r;
    }
    if (is_zero(b)) return a;
    return with_limbs(Shape(a.GetWidth()).L,
                      [&](auto lc) { return add_any<decltype(lc)::value, subtract>(a, b, ToNew{a}); });
}

// a + b and a - b; non-zero operands of widths 16 and 32 go straight to
// add_op with constant sizes.
template <bool subtract>
BIGFP_KERNEL BigFP add_or_sub(const BigFP& a, const BigFP& b)
{
    same_width(a, b, subtract ? "-" : "+");
    if (!is_zero(a) && !is_zero(b)) {
        if (a.GetWidth() == 16) return add_op<2, subtract, 16>(a, b, ToNew{a});
        if (a.GetWidth() == 32) return add_op<4, subtract, 32>(a, b, ToNew{a});
    }
    return add_other<subtract>(a, b);
}

BIGFP_KERNEL BigFP add(const BigFP& a, const BigFP& b) { return add_or_sub<false>(a, b); }
BIGFP_KERNEL BigFP sub(const BigFP& a, const BigFP& b) { return add_or_sub<true>(a, b); }

// A zero operand, and the other widths by their limb count.
[[gnu::noinline]] BigFP mul_other(const BigFP& a, const BigFP& b)
{
    if (is_zero(a) || is_zero(b)) return BigFP(a.GetWidth(), 0);
    return with_limbs(Shape(a.GetWidth()).L, [&](auto lc) { return mul_any<decltype(lc)::value>(a, b, ToNew{a}); });
}

// Upper n bits of the exact 2n-bit product, truncated, then normalised
// (one or two left shifts, zeros entering below). Non-zero operands of
// widths 16 and 32 go straight to mul_op with constant sizes.
BIGFP_KERNEL BigFP mul(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "*");
    if (!is_zero(a) && !is_zero(b)) {
        if (a.GetWidth() == 16) return mul_op<2, 16>(a, b, ToNew{a});
        if (a.GetWidth() == 32) return mul_op<4, 32>(a, b, ToNew{a});
    }
    return mul_other(a, b);
}

// c = c + b, c - b and c * b in c's storage: the bits of c op b, the errors
// of op (a mixed width names the operator), c unchanged when op throws.
// Non-zero operands go to add_op and mul_op with c's storage as the sink, at
// widths 16 and 32 with constant sizes; a zero operand through the operator.
template <bool subtract>
void add_to(BigFP& c, const BigFP& b)
{
    same_width(c, b, subtract ? "-" : "+");
    if (is_zero(c) || is_zero(b)) {
        c = add_other<subtract>(c, b);
        return;
    }
    if (c.GetWidth() == 16) return add_op<2, subtract, 16>(c, b, Into{c});
    if (c.GetWidth() == 32) return add_op<4, subtract, 32>(c, b, Into{c});
    with_limbs(Shape(c.GetWidth()).L, [&](auto lc) { add_any<decltype(lc)::value, subtract>(c, b, Into{c}); });
}

void mul_to(BigFP& c, const BigFP& b)
{
    same_width(c, b, "*");
    if (is_zero(c) || is_zero(b)) {
        c = BigFP(c.GetWidth(), 0);
        return;
    }
    if (c.GetWidth() == 16) return mul_op<2, 16>(c, b, Into{c});
    if (c.GetWidth() == 32) return mul_op<4, 32>(c, b, Into{c});
    with_limbs(Shape(c.GetWidth()).L, [&](auto lc) { mul_any<decltype(lc)::value>(c, b, Into{c}); });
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

BigFP& BigFP::operator+=(const BigFP& b)
{
    add_to<false>(*this, b);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator-=(const BigFP& b)
{
    add_to<true>(*this, b);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator*=(const BigFP& b)
{
    mul_to(*this, b);
    BIGFP_VERIFY_THIS();
    return *this;
}

// A double operand is converted at the BigFP operand's width first.
BigFP operator+(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) - x); }
BigFP operator*(double d, const BigFP& x) { BIGFP_RETURN(mul_double(x, d)); }

BigFP operator+(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), -d) + x); }
BigFP operator*(const BigFP& x, double d) { BIGFP_RETURN(mul_double(x, d)); }
