// FPPow.cpp: integer powers of BigFP.
//
//   pow_limbs                                    x^n's mantissa, on limbs
//   wide_pow_limbs, wide_pow                     x^n in a 64-bit exponent
//   pow_op, pow_positive                         x^n as a BigFP
//
// pow(x, n) (FPFunc.cpp) and the decimal output's powers of ten reach these.
// One template serves every width: up to width 68 with the limb count fixed
// at compile time, so that the limbs stay in registers, beyond with the
// count known at run time.

#include "FP.h"

#include "detail/value/FPNum.h"
#include "detail/value/FPRegs.h"
#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"

#include <bit>
#include <cstdint>
#include <type_traits>

using namespace bigfp::detail;

namespace {

// ---- powers in a 64-bit exponent -----------------------------------------
// The recursive squaring of wide_pow, carried out from the top bit of e down:
// r = x, then for each lower bit r = r * r, and r = x * r where the bit is
// set. Each recursion step is one of these products on the same operands
// (an odd e multiplies x by x^(e-1), an even e squares x^(e/2)), and the
// product of two values does not depend on their order.
// Products of values in [1, 2) lie in [1, 4): the product's mantissa is
// num_mul_limbs's (mant_mul_high), and its exponent, moved back to [1, 2),
// adds 2 - k to X (k the normalising shift), exactly as wide_mul counts it:
// a square makes X 2X + 2 - k, a product by x X + xX + 2 - k. The mantissas
// stay at the unit exponent on the way, so nothing but the final exponent
// meets the range check, as in wide_pow.
// r = the mantissa of x^e for x's mantissa r (non-zero) and e >= 1, X the
// exponent of x over the unit one, then that of x^e; sign likewise: a square
// is positive, a product by x has x's sign.
template <int LC>
BIGFP_KERNEL void pow_limbs(const Shape& s, u64* r, i64& X, int& sign, i64 e)
{
    const int L = limb_count<LC>(s);
    Area<LC> base(L);
    for (int i = 0; i < L; ++i) base.data()[i] = r[i];
    Area<LC ? 1 : 0> p(2 * L);  // mant_mul_high's scratch, used with LC = 0 only
    const i64 xX = X;
    const int xsign = sign;
    int k;
    for (int bit = std::bit_width(static_cast<u64>(e)) - 2; bit >= 0; --bit) {
        // The square's own kernel saves limb products from 3 limbs up; below,
        // the doubling costs more than the product it saves.
        mant_mul_high<LC, LC >= 3 ? Product::square : Product::columns>(r, r, r, p.data(), L, s.n, k);
        X = 2 * X + 2 - k;
        sign = 0;
        if ((e >> bit) & 1) {
            mant_mul_high<LC, Product::columns>(r, r, base.data(), p.data(), L, s.n, k);
            X += xX + 2 - k;
            sign = xsign;
        }
    }
}

template <int LC>
Wide wide_pow_limbs(const Wide& x, i64 n)
{
    const Shape s(x.v.GetWidth());
    Num<LC> r(s);
    load(s, r, x.v);
    i64 X = x.X;
    pow_limbs<LC>(s, r.m.data(), X, r.sign, n);
    // store writes every field but the width, so out starts as blank(x.v),
    // which has x's width, rather than as a copy of x: the same value. r.e
    // is x.v's, the unit exponent.
    Wide out{blank(x.v), X};
    store(s, out.v, r);
    return out;
}

// narrow(wide_pow(wide(x), e)) for a non-zero x and e >= 1: x's mantissa at
// the unit exponent with X = x's exponent over it, and the final exponent
// unit + X checked as narrow checks it.
template <int LC, int W = 0>
BIGFP_KERNEL BigFP pow_op(const BigFP& x, i64 e)
{
    const Shape s(W ? W : x.GetWidth());
    const i64 unit = FP_BIAS - (s.n - 2);
    Num<LC> r(s);
    load(s, r, x);
    i64 X = r.e - unit;
    pow_limbs<LC>(s, r.m.data(), X, r.sign, e);
    r.e = checked_exponent(unit + X);
    return num_result<LC>(s, x, r);
}

template <int LC>
[[gnu::noinline]] BigFP pow_any(const BigFP& x, i64 e)
{
    return pow_op<LC>(x, e);
}

}  // namespace

Wide bigfp::detail::wide_pow(const Wide& x, i64 n)
{
    return with_limbs(Shape(x.v.GetWidth()).L, [&](auto lc) { return wide_pow_limbs<decltype(lc)::value>(x, n); });
}

BigFP bigfp::detail::pow_positive(const BigFP& x, i64 n)
{
    if (x.GetWidth() == 16) return pow_op<2, 16>(x, n);
    if (x.GetWidth() == 32) return pow_op<4, 32>(x, n);
    return with_limbs(Shape(x.GetWidth()).L, [&](auto lc) { return pow_any<decltype(lc)::value>(x, n); });
}
