// detail/FPNum.h: BigFP values in limb form, the layer under the arithmetic
// (private; not installed).
//
// Shared by FP.cpp, FPAddMul.cpp, FPDiv.cpp and FPPow.cpp:
//   refuse_widths, same_width, flip              checks and the sign of a BigFP
//   Shape, Area, Num, with_limbs                 values in limb form
//   digits_of, load, store                       a BigFP's mantissa <-> limbs
//   num_zero, num_copy, num_flip, num_finish,    normal form and conversions
//     num_set_scaled, double_bits,
//     num_from_double
//   num_add_magnitudes, num_sub_magnitudes,      sums and differences
//     num_add, num_sub
//   num_mul                                      products
//   blank                                        a result made in place
//
// An operation loads its operands' digits into 64-bit limbs (detail/Limbs.h),
// computes there and stores the result's limbs into its mantissa. Up to width
// 68 every limb string lives on the stack, its count LC fixed at compile time
// (with_limbs chooses it); wider values use one heap area per operation
// (LC = 0). The steps on limbs are those of the algorithms as written, on the
// same n-bit values, so the bits are the same whatever the width of a limb:
// the comment at each step says why. Exponents are computed in 64 bits and
// checked in one place (checked_exponent, detail/FPRep.h).
#pragma once

#include "FP.h"

#include "detail/FPRep.h"
#include "detail/IntRep.h"
#include "detail/Limbs.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace bigfp::detail {

// ---- checks and the sign ---------------------------------------------------
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] inline void refuse_widths(const BigFP& a, const BigFP& b, const char* op)
{
    throw std::invalid_argument(std::string("BigFP ") + op + ": operands have different widths (" +
                                std::to_string(a.GetWidth()) + " and " + std::to_string(b.GetWidth()) + ")");
}

inline void same_width(const BigFP& a, const BigFP& b, const char* op)
{
    if (a.GetWidth() != b.GetWidth()) refuse_widths(a, b, op);
}

inline void flip(BigFP& x)
{
    if (!is_zero(x)) sign_of(x) ^= 1;
}

// ---- values in limb form ---------------------------------------------------
// The sizes of a width w: nb = w - 4 mantissa digits, n = 8 nb bits, L limbs.
struct Shape {
    int w, nb, n, L;
    explicit Shape(int width) : w(width), nb(width - 4), n(8 * (width - 4)), L((width - 4 + 7) / 8) {}
};

// Widths up to 68 (mantissas of up to 64 digits) keep their limbs on the stack.
inline constexpr int kStackLimbs = 8;

// N limbs on the stack, or (N = 0) a count chosen at run time, on the heap.
template <int N>
struct Area {
    std::array<u64, N> v{};
    explicit Area(int) {}
    u64* data() { return v.data(); }
    const u64* data() const { return v.data(); }
};

template <>
struct Area<0> {
    std::vector<u64> v;
    explicit Area(int count) : v(static_cast<std::size_t>(count)) {}
    u64* data() { return v.data(); }
    const u64* data() const { return v.data(); }
};

// L = LC limbs for a count fixed at compile time, the shape's L for LC = 0.
template <int LC>
int limb_count(const Shape& s)
{
    return LC ? LC : s.L;
}

// A value inside an operation, with the fields of a BigFP:
// (-1)^sign * M * 2^(e - FP_BIAS), M the limbs m in normal form, e the checked
// biased exponent; zero is sign 0, M 0, e 0.
template <int LC>
struct Num {
    Area<LC> m;
    int sign = 0;
    int e = 0;
    explicit Num(const Shape& s) : m(limb_count<LC>(s)) {}
};

// f(std::integral_constant<int, LC>) with LC = L for L up to kStackLimbs, else 0.
template <class F>
decltype(auto) with_limbs(int L, F&& f)
{
    static_assert(kStackLimbs == 8);
    switch (L) {
    case 1: return f(std::integral_constant<int, 1>());
    case 2: return f(std::integral_constant<int, 2>());
    case 3: return f(std::integral_constant<int, 3>());
    case 4: return f(std::integral_constant<int, 4>());
    case 5: return f(std::integral_constant<int, 5>());
    case 6: return f(std::integral_constant<int, 6>());
    case 7: return f(std::integral_constant<int, 7>());
    case 8: return f(std::integral_constant<int, 8>());
    default: return f(std::integral_constant<int, 0>());
    }
}

inline const u8* digits_of(const BigFP& x) { return BigIntRep::d(x.GetMantissa()); }
inline u8* digits_of(BigFP& x) { return BigIntRep::d(mantissa_of(x)); }

// v = x's fields in limb form.
template <int LC>
BIGFP_KERNEL void load(const Shape& s, Num<LC>& v, const BigFP& x)
{
    load_limbs(v.m.data(), limb_count<LC>(s), digits_of(x), s.nb);
    v.sign = x.GetSign();
    v.e = x.GetExponent();
}

// x = v, x of v's width: the digits of its limbs, the sign and the exponent.
template <int LC>
BIGFP_KERNEL void store(const Shape& s, BigFP& x, const Num<LC>& v)
{
    store_limbs(digits_of(x), s.nb, v.m.data(), limb_count<LC>(s));
    sign_of(x) = v.sign;
    exponent_of(x) = v.e;
}

template <int LC>
BIGFP_KERNEL void num_zero(const Shape& s, Num<LC>& r)
{
    u64* m = r.m.data();
    for (int i = 0; i < limb_count<LC>(s); ++i) m[i] = 0;
    r.sign = 0;
    r.e = 0;
}

template <int LC>
BIGFP_KERNEL void num_copy(const Shape& s, Num<LC>& r, const Num<LC>& a)
{
    if (&r == &a) return;
    const u64* src = a.m.data();
    u64* dst = r.m.data();
    for (int i = 0; i < limb_count<LC>(s); ++i) dst[i] = src[i];
    r.sign = a.sign;
    r.e = a.e;
}

template <int LC>
BIGFP_KERNEL void num_flip(Num<LC>& x)
{
    if (x.e != 0) x.sign ^= 1;
}

// finish (detail/FPRep.h) in limb form: left shifts by one less than the
// leading zeros within n bits, e the biased exponent before the shift; a zero
// mantissa gives +0.
template <int LC>
BIGFP_KERNEL void num_finish(const Shape& s, Num<LC>& x, i64 e)
{
    const int L = limb_count<LC>(s);
    u64* m = x.m.data();
    const int lz = leading_zeros(m, L, s.n);
    if (lz == s.n) {
        x.sign = 0;
        x.e = 0;
        return;
    }
    if (lz == 0) throw std::logic_error("BigFP: mantissa overflow");
    if (lz >= 2) {
        shl_limbs<LC>(m, L, lz - 1);
        e -= lz - 1;
    }
    x.e = checked_exponent(e);
}

// x = floor(m * 2^shift) * 2^(e - FP_BIAS), normalised, m != 0. When the integer
// would not fit below the mantissa's top bit it is cut to n - 1 bits. The sign
// is the caller's. floor(m * 2^shift) is m placed at bit shift, or its bits
// from -shift up for a negative shift: the integer part of the scaled double
// that the conversion through BigInt(n, double) produces, bit for bit.
template <int LC>
BIGFP_KERNEL void num_set_scaled(const Shape& s, Num<LC>& x, u64 m, i64 shift, i64 e)
{
    const int L = limb_count<LC>(s);
    u64* r = x.m.data();
    const i64 top = std::bit_width(m) + shift;
    if (top > s.n - 1) {
        shift -= top - (s.n - 1);
        e += top - (s.n - 1);
    }
    for (int i = 0; i < L; ++i) r[i] = 0;
    if (shift >= 0) {
        r[0] = m;
        shl_limbs<LC>(r, L, static_cast<int>(shift));  // below 2^(n-1) after the cut
    } else if (shift > -64) {
        r[0] = m >> -shift;
    }
    num_finish<LC>(s, x, e);
}

// The bits of a finite non-zero double: a = m * 2^(q - 53) with 2^52 <= m < 2^53,
// the m and q that frexp and ldexp(fr, 53) give, subnormals included.
struct DoubleBits {
    u64 m;
    int q;
};

BIGFP_KERNEL DoubleBits double_bits(double a)
{
    const u64 bits = std::bit_cast<u64>(a);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const u64 frac = bits & ((u64{1} << 52) - 1);
    if (biased == 0) {  // subnormal: frac * 2^-1074, its top bit p moved to bit 52
        const int p = std::bit_width(frac) - 1;
        return DoubleBits{frac << (52 - p), p - 1073};
    }
    return DoubleBits{frac | (u64{1} << 52), biased - 1022};
}

// BigFP(w, d) for a finite d. k = trunc(log2 a + 3) places a, e = 8w - 32 - k,
// and the mantissa is floor(a * 2^e). From width 16 up that integer has at
// least 91 bits, so it is the exact value: m at the top of the mantissa, and
// the logarithm is not needed. Below width 16 k is computed as it is written,
// in double, so that the bits it drops stay the same.
template <int LC>
BIGFP_KERNEL void num_from_double(const Shape& s, Num<LC>& x, double d)
{
    if (d == 0.0) return num_zero<LC>(s, x);
    x.sign = d < 0;
    const double a = std::fabs(d);
    const DoubleBits v = double_bits(a);
    if (s.w >= 16) {
        // m * 2^(n - 54) has its top bit at n - 2, so it is normal as it
        // stands (num_set_scaled would neither cut nor shift it): m goes to
        // bits n - 54 .. n - 2, that is to the top limb, shifted by its fill
        // tb, or across the top two limbs when tb < 54.
        const int L = limb_count<LC>(s);
        u64* r = x.m.data();
        for (int i = 0; i < L; ++i) r[i] = 0;
        const int tb = s.n - 64 * (L - 1);
        if (L == 1 || tb >= 54) {
            r[L - 1] = v.m << (tb - 54);
        } else {
            r[L - 1] = v.m >> (54 - tb);
            r[L - 2] = v.m << (tb + 10);
        }
        x.e = checked_exponent(i64{FP_BIAS} + v.q + 1 - s.n);
    } else {
        const int k = static_cast<int>(std::log(a) / std::log(2.0) + 3.0);
        const i64 e = 8 * i64{s.w} - k - 32;
        num_set_scaled<LC>(s, x, v.m, i64{v.q} - 53 + e, i64{FP_BIAS} - e);
    }
}

// ---- addition and subtraction --------------------------------------------
// r = |a| + |b|, both non-zero: both mantissas lose one bit of headroom, the
// smaller operand d + 1 bits; the exponent is the larger + 1. The sum is below
// 2^(n-1), so no carry leaves the n bits. r may be a or b.
template <int LC>
BIGFP_KERNEL void num_add_magnitudes(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    // Each branch names its operands, so that no limb string is chosen at
    // run time and the limbs can stay in registers.
    const int L = limb_count<LC>(s);
    Area<LC> t(L);
    i64 e;
    if (a.e >= b.e) {
        e = i64{a.e} + 1;
        shr_limbs<LC>(t.data(), b.m.data(), L, static_cast<std::uint64_t>(i64{a.e} - b.e + 1));  // n and more give 0
        shr_limbs<LC>(r.m.data(), a.m.data(), L, 1);
    } else {
        e = i64{b.e} + 1;
        shr_limbs<LC>(t.data(), a.m.data(), L, static_cast<std::uint64_t>(i64{b.e} - a.e + 1));
        shr_limbs<LC>(r.m.data(), b.m.data(), L, 1);
    }
    add_limbs(r.m.data(), r.m.data(), t.data(), L);
    r.sign = 0;
    num_finish<LC>(s, r, e);
}

// r = |a| - |b|, both non-zero: the smaller-exponent operand loses its d low
// bits; the larger keeps all of them. Both terms are below 2^(n-1), so the
// n-bit difference is negative (bit n-1 set) exactly when the subtraction
// borrows, and its negation modulo 2^n is the reversed difference, which the
// negation modulo 2^(64 L) gives too. r may be a or b.
template <int LC>
BIGFP_KERNEL void num_sub_magnitudes(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    const int L = limb_count<LC>(s);
    Area<LC> t(L);
    u64 borrow;
    i64 e;
    if (a.e >= b.e) {
        e = a.e;
        shr_limbs<LC>(t.data(), b.m.data(), L, static_cast<std::uint64_t>(i64{a.e} - b.e));
        borrow = sub_limbs(r.m.data(), a.m.data(), t.data(), L);
    } else {
        e = b.e;
        shr_limbs<LC>(t.data(), a.m.data(), L, static_cast<std::uint64_t>(i64{b.e} - a.e));
        borrow = sub_limbs(r.m.data(), t.data(), b.m.data(), L);
    }
    r.sign = 0;
    if (borrow) {
        neg_limbs(r.m.data(), L);
        r.sign = 1;
    }
    num_finish<LC>(s, r, e);
}

// r = a + b. The magnitude sum and difference read magnitudes only, so
// operands go in with their signs. r may be a or b.
template <int LC>
BIGFP_KERNEL void num_add(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    const int sa = a.sign, sb = b.sign;
    if (a.e == 0) return num_copy<LC>(s, r, b);
    if (b.e == 0) return num_copy<LC>(s, r, a);
    if (!sa && sb) return num_sub_magnitudes<LC>(s, r, a, b);
    if (sa && !sb) return num_sub_magnitudes<LC>(s, r, b, a);
    num_add_magnitudes<LC>(s, r, a, b);
    if (sa) num_flip(r);
}

// r = a - b; r may be a or b.
template <int LC>
BIGFP_KERNEL void num_sub(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    const int sa = a.sign, sb = b.sign;
    if (a.e == 0) {
        num_copy<LC>(s, r, b);
        return num_flip(r);
    }
    if (b.e == 0) return num_copy<LC>(s, r, a);
    if (!sa && sb) return num_add_magnitudes<LC>(s, r, a, b);
    if (sa && !sb) {
        num_add_magnitudes<LC>(s, r, b, a);
        return num_flip(r);
    }
    num_sub_magnitudes<LC>(s, r, a, b);
    if (sa) num_flip(r);
}

// ---- multiplication ------------------------------------------------------
// r = a * b: the upper n bits of the exact 2n-bit product (bits n .. 2n-1 of
// the 2L-limb product), truncated, then normalised: the product lies in
// [2^(2n-4), 2^(2n-2)), so one or two left shifts, zeros entering below.
// r may be a or b.
template <int LC>
BIGFP_KERNEL void num_mul(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    const int L = limb_count<LC>(s);
    if (a.e == 0 || b.e == 0) return num_zero<LC>(s, r);
    const int sign = a.sign ^ b.sign;
    const i64 e = i64{a.e} + b.e + s.n - FP_BIAS;
    Area<2 * LC> p(2 * L);
    mul_limbs(p.data(), a.m.data(), b.m.data(), L);
    product_high(r.m.data(), p.data(), L, s.n);
    r.sign = sign;
    num_finish<LC>(s, r, e);
}

// A value of x's width whose fields are overwritten next, without a second
// width check: up to width 68 a zero with inline digits made in place, beyond
// a copy of x (its heap digits already sized).
inline BigFP blank(const BigFP& x)
{
    return x.GetWidth() <= 4 + 8 * kStackLimbs ? BigFPRep::blank(x.GetWidth()) : BigFP(x);
}

}  // namespace bigfp::detail
