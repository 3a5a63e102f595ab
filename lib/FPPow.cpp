// FPPow.cpp: integer powers of BigFP.
//
//   pow_fast                                     x^n with the limbs in registers
//                                                (detail/FPRegs.h), up to width 68
//   wide_times, wide_pow_limbs, wide_pow         x^n in a 64-bit exponent, on limbs
//   pow_positive                                 the choice between them
//
// pow(x, n) (FPFunc.cpp) and the decimal output's powers of ten reach these.

#include "FP.h"

#include "detail/FPNum.h"
#include "detail/FPRegs.h"
#include "detail/FPRep.h"
#include "detail/Limbs.h"

#include <bit>
#include <cstdint>
#include <type_traits>

using namespace bigfp::detail;

namespace {

// narrow(wide_pow(wide(x), e)) for a non-zero x of LC limbs and e >= 1. Each
// product of wide_times leaves the mantissa of num_mul and adds 2 - k to X
// (k its normalising shift); with E = unit + X, the biased exponent the
// result gets from narrow, a square makes E 2E - unit + 2 - k and a
// product by x makes it E + (x's exponent - unit) + 2 - k. The products'
// exponents stay near unit on the way, so nothing but the final E meets
// the range check, as in wide_pow.
template <int LC, int W = 0>
BIGFP_KERNEL BigFP pow_fast(const BigFP& x, i64 e)
{
    const int w = W ? W : x.GetWidth(), nb = w - 4, n = 8 * nb;
    const i64 unit = FP_BIAS - (n - 2), ex = x.GetExponent();
    const Regs<LC> base = regs_load<LC>(x, nb);
    Regs<LC> r = base;
    i64 E = ex;
    int sign = x.GetSign(), k;
    for (int bit = std::bit_width(static_cast<u64>(e)) - 2; bit >= 0; --bit) {
        // The square's own kernel saves limb products from 3 limbs up; below,
        // the doubling costs more than the product it saves.
        if constexpr (LC >= 3)
            r = regs_high<LC>(regs_square<LC>(r), n, k);
        else
            r = regs_mul<LC>(r, r, n, k);
        E = 2 * E - unit + 2 - k;
        sign = 0;
        if ((e >> bit) & 1) {
            r = regs_mul<LC>(r, base, n, k);
            E += ex - unit + 2 - k;
            sign = x.GetSign();
        }
    }
    return regs_result<LC>(w, r, sign, checked_exponent(E));
}

// ---- powers in a 64-bit exponent -----------------------------------------
// The recursive squaring of wide_pow, carried out from the top bit of n down:
// r = x, then for each lower bit r = r * r, and r = x * r where the bit is
// set. Each recursion step is one of these products on the same operands
// (an odd n multiplies x by x^(n-1), an even n squares x^(n/2)), and the
// product of two values does not depend on their order.
// Products of values in [1, 2) lie in [1, 4): the product's mantissa is
// num_mul's, and its exponent, moved back to [1, 2), adds 0 or 1 to X (2
// less the normalising shift), exactly as wide_mul counts it. v's exponent
// never meets the range check on the way: it stays near the unit exponent.
// (r, X) = (r, X) * (b, bX), both at the unit exponent, as wide_mul forms it.
template <int LC>
BIGFP_KERNEL void wide_times(const Shape& s, Num<LC>& r, i64& X, const Num<LC>& b, i64 bX)
{
    const int unit = FP_BIAS - (s.n - 2);
    num_mul<LC>(s, r, r, b);
    X += bX + (i64{r.e} - unit);
    r.e = unit;
}

template <int LC>
Wide wide_pow_limbs(const Wide& x, i64 n)
{
    const Shape s(x.v.GetWidth());
    Num<LC> base(s), r(s);
    load(s, base, x.v);
    num_copy<LC>(s, r, base);
    i64 X = x.X;
    for (int bit = std::bit_width(static_cast<std::uint64_t>(n)) - 2; bit >= 0; --bit) {
        wide_times<LC>(s, r, X, r, X);
        if ((n >> bit) & 1) wide_times<LC>(s, r, X, base, x.X);
    }
    // store writes every field but the width, so out starts as blank(x.v),
    // which has x's width, rather than as a copy of x: the same value.
    Wide out{blank(x.v), X};
    store(s, out.v, r);
    return out;
}

}  // namespace

Wide bigfp::detail::wide_pow(const Wide& x, i64 n)
{
    return with_limbs(Shape(x.v.GetWidth()).L, [&](auto lc) { return wide_pow_limbs<decltype(lc)::value>(x, n); });
}

BigFP bigfp::detail::pow_positive(const BigFP& x, i64 n)
{
    if (x.GetWidth() == 16) return pow_fast<2, 16>(x, n);
    if (x.GetWidth() == 32) return pow_fast<4, 32>(x, n);
    return with_limbs(Shape(x.GetWidth()).L, [&](auto lc) {
        constexpr int LC = decltype(lc)::value;
        if constexpr (LC == 0)
            return narrow(wide_pow(wide(x), n));
        else
            return pow_fast<LC>(x, n);
    });
}

