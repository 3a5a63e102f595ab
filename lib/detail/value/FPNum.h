// detail/value/FPNum.h: BigFP values in limb form, the layer under the arithmetic
// (private; not installed).
//
// Shared by FP.cpp, FPAddMul.cpp, FPDiv.cpp and FPPow.cpp:
//   refuse_widths, same_width, flip              checks and the sign of a BigFP
//   Shape, Area, Num, with_limbs                 values in limb form
//   digits_of, load, store                       a BigFP's mantissa <-> limbs
//   num_zero, num_copy, num_flip, num_finish,    normal form and conversions
//     num_set_scaled, double_bits,
//     num_from_double
//   num_sum, num_sum_with, num_add_or_sub,       sums and differences
//     num_add, num_sub
//   num_mul_limbs, num_mul                       products
//   blank, blank_of, num_result                  a result made in place
//
// An operation loads its operands' digits into 64-bit limbs (detail/limbs/Limbs.h),
// computes there and stores the result's limbs into its mantissa. Up to width
// 68 every limb string lives on the stack, its count LC fixed at compile time
// (with_limbs chooses it), and the mantissa kernels (detail/value/FPRegs.h) keep it
// in registers; wider values use one heap area per operation (LC = 0). Each
// operation is written once, for both. The steps on limbs are those of the
// algorithms as written, on the same n-bit values, so the bits are the same
// whatever the width of a limb: the comment at each step says why. Exponents
// are computed in 64 bits and checked in one place (checked_exponent,
// detail/value/FPRep.h).
#pragma once

#include "FP.h"

#include "detail/value/FPRep.h"
#include "detail/value/FPRegs.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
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

// N limbs on the stack, or (N = 0) a count chosen at run time, on the heap:
// its own, or (the second constructor) count limbs of a zeroed block that
// the caller owns and that outlives the area (the division's scratch,
// FPDiv.cpp), which a fixed count ignores. Either starts at zero.
template <int N>
struct Area {
    std::array<u64, N> v{};
    explicit Area(int) {}
    Area(int, u64*) {}
    u64* data() { return v.data(); }
    const u64* data() const { return v.data(); }
};

template <>
struct Area<0> {
    std::vector<u64> v;
    u64* p;
    explicit Area(int count) : v(static_cast<std::size_t>(count)), p(v.data()) {}
    Area(int, u64* block) : p(block) {}
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    u64* data() { return p; }
    const u64* data() const { return p; }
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
    // The limbs from block (Area's second constructor).
    Num(const Shape& s, u64* block) : m(limb_count<LC>(s), block) {}
};

// f(std::integral_constant<int, LC>) with LC = L for L up to kStackLimbs, else 0.
template <class F>
decltype(auto) with_limbs(int L, F&& f)
{
    static_assert(kStackLimbs == 8);
    return with_fixed_count<0>(L, std::forward<F>(f));
}

inline const u8* digits_of(const BigFP& x) { return BigIntRep::d(x.GetMantissa()); }
inline u8* digits_of(BigFP& x) { return BigIntRep::d(mantissa_of(x)); }

// r[0..L) = x's mantissa in limb form, L = limb_count(s). The mantissa's own
// limbs are that form: a BigInt's limbs hold its digits least significant
// first and, above them in the top limb, the sign, which for a mantissa (never
// negative) is zero (detail/digits/IntRep.h). Each load lies within one limb, so
// that a value that one operation stores (store_mantissa) and the next loads
// passes through the store buffer; the top limb is read as just its digits
// (4 of them at widths 16 and 32), which also tells the compiler its bits
// above n are zero.
BIGFP_KERNEL void load_mantissa(const Shape& s, u64* r, int L, const BigFP& x)
{
    const u64* m = BigIntRep::limbs(x.GetMantissa());
    for (int i = 0; i + 1 < L; ++i) r[i] = m[i];
    const int tb = s.nb - 8 * (L - 1);  // digits in the top limb, 1 .. 8
    if (tb == 4)
        r[L - 1] = load32(reinterpret_cast<const u8*>(m + L - 1));
    else
        r[L - 1] = tb == 8 ? m[L - 1] : m[L - 1] & (~u64{0} >> (64 - 8 * tb));
}

// x's mantissa = r[0..L), a value below 2^n: the top limb's bits above n are
// zero, as the digit storage's rule wants them.
BIGFP_KERNEL void store_mantissa(const Shape& s, BigFP& x, const u64* r, int L)
{
    BIGFP_ASSERT(s.nb % 8 == 0 || (r[L - 1] >> (8 * (s.nb % 8))) == 0);
    (void)s;
    u64* m = BigIntRep::limbs(mantissa_of(x));
    for (int i = 0; i < L; ++i) m[i] = r[i];
}

// v = x's fields in limb form.
template <int LC>
BIGFP_KERNEL void load(const Shape& s, Num<LC>& v, const BigFP& x)
{
    load_mantissa(s, v.m.data(), limb_count<LC>(s), x);
    v.sign = x.GetSign();
    v.e = x.GetExponent();
}

// x = v, x of v's width: the digits of its limbs, the sign and the exponent.
template <int LC>
BIGFP_KERNEL void store(const Shape& s, BigFP& x, const Num<LC>& v)
{
    store_mantissa(s, x, v.m.data(), limb_count<LC>(s));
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

// finish (detail/value/FPRep.h) in limb form: left shifts by one less than the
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
// r = (-1)^sp |P| + (-1)^sq |Q| for non-zero P and Q of one width, P the
// operand of the larger or equal exponent ep, d = ep - (Q's exponent); p and
// q are their limbs. The one sum of every caller: BigFP operands (add_op) and
// limb-form values (num_add, num_sub). r.m may be p or q.
//  - One sign: |P| + |Q|. Both mantissas lose one bit of headroom, Q d + 1
//    bits: (P >> 1) + (Q >> (d + 1)) lies in [2^(n-3), 2^(n-1)), so no carry
//    leaves the n bits, and normalising shifts it left by k = 1 when bit
//    n - 2 is clear, else by 0; the exponent is ep + 1 - k. The sign is the
//    operands' one.
//  - Two signs: |P| - |Q|. Q loses its d low bits, P keeps all of them. Both
//    terms are below 2^(n-1), so the n-bit difference is negative exactly
//    when the subtraction borrows, and its negation modulo 2^(64 L) is then
//    the reversed difference, of Q's sign; normalising shifts it left by one
//    less than its leading zeros, exponent ep less that shift, or gives +0.
// Either order of operands with equal exponents gives the same bits: the sum
// shifts both by 1, the difference neither, and the sign follows the larger
// magnitude.
//
// num_sum_with is the same sum into the limbs m, the sign and the exponent,
// with the caller's scratch t of L limbs (m may be p or q, t apart from all).
template <int LC>
BIGFP_KERNEL void num_sum_with(const Shape& s, u64* m, int& r_sign, int& r_e, const u64* p, int ep, int sp,
                               const u64* q, int sq, u64 d, u64* t)
{
    const int L = limb_count<LC>(s), n = s.n;
    int sign = sp;
    if (sp == sq) {
        mant_shr<LC>(t, q, L, d + 1);  // first: m may be q
        mant_shr<LC>(m, p, L, 1);
        mant_add<LC>(m, m, t, L);
        const u64 k = 1 - mant_bit(m, L, n - 2);
        mant_double_if<LC>(m, L, k);
        r_e = checked_exponent(i64{ep} + 1 - static_cast<i64>(k));
    } else {
        mant_shr<LC>(t, q, L, d);
        if (mant_sub<LC>(m, p, t, L)) {
            mant_neg<LC>(m, L);
            sign = sq;
        }
        const int lz = mant_leading_zeros<LC>(m, L, n);
        if (lz == n) {
            sign = 0;
            r_e = 0;
        } else {
            if (lz > 1) mant_shl<LC>(m, L, lz - 1);  // lz = 1: normal already, a shift by 0
            r_e = checked_exponent(i64{ep} - (lz - 1));
        }
    }
    r_sign = sign;
}

template <int LC>
BIGFP_KERNEL void num_sum(const Shape& s, Num<LC>& r, const u64* p, int ep, int sp, const u64* q, int sq, u64 d)
{
    Area<LC> t(limb_count<LC>(s));
    num_sum_with<LC>(s, r.m.data(), r.sign, r.e, p, ep, sp, q, sq, d, t.data());
}

// r = a + b, or a - b as a + (-b) when Subtract, for limb-form values; r may
// be a or b. A zero operand gives the other; otherwise num_sum with the
// operand of the larger exponent first (a on a tie). Each order is its own
// call, so that no limb string is chosen at run time and the limbs can stay
// in registers.
template <int LC, bool Subtract>
BIGFP_KERNEL void num_add_or_sub(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    const int sa = a.sign, sb = b.sign ^ int{Subtract};
    if (a.e == 0) {
        num_copy<LC>(s, r, b);
        if constexpr (Subtract) num_flip(r);
        return;
    }
    if (b.e == 0) return num_copy<LC>(s, r, a);
    if (a.e >= b.e)
        num_sum<LC>(s, r, a.m.data(), a.e, sa, b.m.data(), sb, static_cast<u64>(i64{a.e} - b.e));
    else
        num_sum<LC>(s, r, b.m.data(), b.e, sb, a.m.data(), sa, static_cast<u64>(i64{b.e} - a.e));
}

template <int LC>
BIGFP_KERNEL void num_add(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    num_add_or_sub<LC, false>(s, r, a, b);
}

template <int LC>
BIGFP_KERNEL void num_sub(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    num_add_or_sub<LC, true>(s, r, a, b);
}

// ---- multiplication ------------------------------------------------------
// r = x * y for non-zero x and y of one width (their limbs, exponents and
// signs): the upper n bits of the exact 2n-bit product (bits n .. 2n-1 of
// the 2L-limb product), truncated, then normalised (mant_mul_high: one or two
// left shifts k, zeros entering below); the exponent ex + ey + n - bias - k.
// The one product of every caller: BigFP operands (mul_op), limb-form values
// (num_mul) and the powers (FPPow.cpp). K chooses how the exact product is
// formed (Product); false, with r unchanged, when K = short_columns cannot
// vouch for its upper bits. r.m may be x or y.
template <int LC, Product K>
BIGFP_KERNEL bool num_mul_limbs(const Shape& s, Num<LC>& r, const u64* x, int ex, int sx, const u64* y, int ey,
                                int sy)
{
    const int L = limb_count<LC>(s);
    // mant_mul_high's scratch of 2 L limbs, which only rows uses (every kind
    // with LC = 0): one unused limb otherwise.
    constexpr int PC = LC == 0 ? 0 : K == Product::rows ? 2 * LC : 1;
    Area<PC> p(2 * L);
    int k;
    if (!mant_mul_high<LC, K>(r.m.data(), x, y, p.data(), L, s.n, k))
        return false;
    r.sign = sx ^ sy;
    r.e = checked_exponent(i64{ex} + ey + s.n - FP_BIAS - k);
    return true;
}

// r = a * b for limb-form values; r may be a or b. The rows skip the zero
// limbs of a: pass the operand that may have few non-zero limbs (a short
// quotient, a converted double) as a.
template <int LC>
BIGFP_KERNEL void num_mul(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b)
{
    if (a.e == 0 || b.e == 0) return num_zero<LC>(s, r);
    num_mul_limbs<LC, Product::rows>(s, r, a.m.data(), a.e, a.sign, b.m.data(), b.e, b.sign);
}

// A value of x's width whose fields are overwritten next, without a second
// width check: up to width 68 a zero with inline digits made in place, beyond
// a copy of x (its heap digits already sized).
inline BigFP blank(const BigFP& x)
{
    return x.GetWidth() <= 4 + 8 * kStackLimbs ? BigFPRep::blank(x.GetWidth()) : BigFP(x);
}

// A value of a's width whose fields are overwritten next: up to width 68
// (LC > 0) a zero with inline digits made in place, beyond a copy of a, its
// heap digits already sized.
template <int LC>
BIGFP_KERNEL BigFP blank_of(const Shape& s, const BigFP& a)
{
    if constexpr (LC > 0)
        return BigFPRep::blank(s.w);
    else
        return BigFP(a);
}

// The BigFP of v, of a's width (store writes every field but the width),
// made in the caller's return slot.
template <int LC>
BIGFP_KERNEL BigFP num_result(const Shape& s, const BigFP& a, const Num<LC>& v)
{
    BigFP out = blank_of<LC>(s, a);
    store(s, out, v);
    return out;
}

}  // namespace bigfp::detail
