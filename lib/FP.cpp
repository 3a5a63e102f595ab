// FP.cpp: the representation and arithmetic of BigFP.
//
//   same_width, flip                             shared pieces
//   Shape, Num, with_limbs                       values in limb form
//   num_finish, num_set_scaled, num_from_double  normal form and conversions
//   num_add_magnitudes, num_sub_magnitudes,      sums and differences
//     num_add, num_sub
//   num_mul, num_refine_quotient,                products and quotients
//     unit_divisor_quotient
//   quotient_settled, sum_with_quotient          a sum of a quotient, the division
//                                                cut short where the sum ends
//   Regs, add_fast, mul_fast, pow_fast           + - * and pow(x, n > 0) with the
//                                                limbs in registers, up to width 68
//   wide_pow                                     powers in a 64-bit exponent
//   compare, assign, integer_part                order, conversion between widths
//                                                and to integers
//   Construction ... Hash                        the operations, in the order of FP.h
//
// Every operation works at its operands' width and truncates; the bits of each
// result are fixed by the algorithm written above it. Exponents are computed
// in 64 bits and checked in one place (checked_exponent, detail/FPRep.h).
//
// The arithmetic runs on the mantissas in limb form (detail/Limbs.h): each
// operation loads its operands' digits into 64-bit limbs, computes there and
// stores the result's limbs into its mantissa. Up to width 68 every limb
// string lives on the stack, its count fixed at compile time; wider values
// use one heap area per operation. The steps on limbs are those of the
// algorithms as written, on the same n-bit values, so the bits are the same
// whatever the width of a limb: the comment at each step says why.

#include "FP.h"

#include "detail/FPRep.h"
#include "detail/IntRep.h"
#include "detail/Limbs.h"
#include "detail/NearestDouble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace bigfp::detail;

namespace {

[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void refuse_widths(const BigFP& a, const BigFP& b, const char* op)
{
    throw std::invalid_argument(std::string("BigFP ") + op + ": operands have different widths (" +
                                std::to_string(a.GetWidth()) + " and " + std::to_string(b.GetWidth()) + ")");
}

void same_width(const BigFP& a, const BigFP& b, const char* op)
{
    if (a.GetWidth() != b.GetWidth()) refuse_widths(a, b, op);
}

void flip(BigFP& x)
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
constexpr int kStackLimbs = 8;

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

const u8* digits_of(const BigFP& x) { return BigIntRep::d(x.GetMantissa()); }
u8* digits_of(BigFP& x) { return BigIntRep::d(mantissa_of(x)); }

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

// ---- multiplication and division -----------------------------------------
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

// q = the refinement of a / b on a and b moved to [1, 2) (see div), step by
// step as written: rem = a - q*b; stop when rem is zero or more than n binary
// orders below a; s = the double HighLong(rem) / HighLong(b), correctly
// rounded, converted at the width as BigFP(w, s) does it (the narrow-width
// rule below width 16 included), its exponent moved by rem's minus b's;
// q = q + s when rem and b have one sign, else q - s. q holds about 53 + 30 i
// bits after step i, so its low limbs are zero and the product q*b skips them.
//
// A divisor b = +-1 (mantissa 2^(n-2), unit exponent; a power of two before
// the move) from width 16 up makes two of the steps masks, with the same bits:
//  - q*b: the upper n bits of M * 2^(n-2) are floor(M / 4), three leading
//    zeros, shifted back by two: q's mantissa with bits 0 and 1 cleared, the
//    exponent q's, the sign q's times b's.
//  - the estimate: HighLong(b) = 2^30, so HighLong(rem) / 2^30 is exact, and
//    BigFP(w, s) (exact from width 16) puts its 31 bits at the top: rem's
//    mantissa with the bits below n - 32 cleared, sign +, rem's exponent once
//    moved by rem's minus b's.
template <int LC>
BIGFP_KERNEL bool is_unit_mantissa(const Shape& s, const Num<LC>& b)
{
    const int L = limb_count<LC>(s);
    const u64* m = b.m.data();
    if (m[L - 1] != u64{1} << (s.n - 64 * (L - 1) - 2)) return false;
    for (int i = 0; i + 1 < L; ++i)
        if (m[i]) return false;
    return true;
}

// What a sum keeps of the quotient it adds (sum_with_quotient): the sum's
// biased exponent and sign, whether the quotient is subtracted, and the
// move of the quotient's exponent after the refinement (a's minus b's).
struct QuotientCut {
    i64 sum_e;
    int sum_sign;
    int flip;
    i64 shift;
};

// Whether the steps left can change nothing that the sum reads of the
// quotient, q being the quotient just formed from the remainder rem (non-zero)
// of the step before, from width 16 up.
//
// The bound. At the unit exponent (a, b in [1, 2), U = 2^-(n-2)), with
// E_k = q_k - a/b for the q formed by step k - 1: rem_k = a - q_k b + r_k,
// |r_k| < 10U (the product's truncation below 4 ulp(q) <= 8U, the
// subtraction's alignment below 2U); the step is (rem_k / b)(1 + t_k),
// |t_k| < 2^-29 (HighLong cuts each mantissa to 31 bits, relative error
// below 2^-30, and the double rounds); its sum or difference with q
// truncates below 6U (3 ulp(q)). So E_(k+1) = r_k / b + t_k rem_k / b +
// (that truncation): |E_(k+1)| < 2^-29 |rem_k| + 16U, and with |rem_k| <=
// 2 |E_k| + 10U, |E_(k+1)| < 2^-28 |E_k| + 16.1U for every later step, an
// early stop included. The final quotient then lies within (1 + 2^-28)
// |E_k| + 16.2U < 2^-28.99 |rem_(k-1)| + 32.3U of q_k: below 2^beta units of
// q_k's last bit, beta as below, two bits wider in each part.
//
// What the sum reads. For a sum s and a term T of exponent d below s's,
// + and - on magnitudes read T only through floor(M_T / 2^c), c = d + 1
// when the magnitudes add (num_add_magnitudes shifts T by d + 1) and d when
// they subtract (num_sub_magnitudes shifts it by d), and through T's
// exponent and sign. The sign is q's. If q_k's mantissa Q lies 2^beta inside
// its binade, the final quotient has q_k's exponent, so the same d and c;
// and if Q - 2^beta and Q + 2^beta agree above bit c, so does the final
// mantissa. Then q_k in place of the final quotient gives the same sum.
template <int LC>
BIGFP_KERNEL bool quotient_settled(const Shape& s, const Num<LC>& q, const Num<LC>& rem, const QuotientCut& cut)
{
    const int L = limb_count<LC>(s);
    const i64 n = s.n, unit = FP_BIAS - (n - 2);
    const i64 d = cut.sum_e - (i64{q.e} + cut.shift);
    const i64 c = cut.sum_sign == (q.sign ^ cut.flip) ? d + 1 : d;
    const i64 beta = std::max(n - 27 + rem.e - q.e, 7 + unit - q.e) + 1;
    if (d < 1 || c < beta + 2 || beta > n - 4) return false;
    // lo = Q - 2^beta, hi = Q + 2^beta: no borrow or carry leaves the n bits,
    // as 2^beta <= 2^(n-4) < Q < 2^(n-1). An Area starts at zero.
    Area<LC> lo(L), hi(L), bit(L);
    u64* pb = bit.data();
    pb[beta / 64] = u64{1} << (beta % 64);
    sub_limbs(lo.data(), q.m.data(), pb, L);
    add_limbs(hi.data(), q.m.data(), pb, L);
    if (leading_zeros(lo.data(), L, s.n) != 1 || leading_zeros(hi.data(), L, s.n) != 1) return false;
    const auto cc = static_cast<std::uint64_t>(c);
    shr_limbs<LC>(lo.data(), lo.data(), L, cc);
    shr_limbs<LC>(hi.data(), hi.data(), L, cc);
    return cmp_limbs(lo.data(), hi.data(), L) == 0;
}

template <int LC>
void num_refine_quotient(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b,
                         const QuotientCut* cut = nullptr)
{
    const int L = limb_count<LC>(s);
    Num<LC> rem(s), step(s), qb(s);
    num_zero<LC>(s, q);
    const unsigned steps = static_cast<unsigned>(s.w / 4 - 1);
    const u32 n = static_cast<u32>(s.n);
    const double hb = static_cast<double>(high_long(b.m.data(), L, s.n));
    // The product skips the zero limbs of its first operand, so it takes
    // whichever of q and b has more of them below its lowest non-zero limb
    // (a divisor made from a double or a factorial has many): the exact
    // product is the same either way.
    const auto low_zero_limbs = [L](const u64* m) {
        int z = 0;
        while (z + 1 < L && m[z] == 0) ++z;
        return z;
    };
    const int zb = low_zero_limbs(b.m.data());
    for (unsigned i = 0; i < steps; ++i) {
        // Step 0 has q = 0, so q*b is zero and rem = a - 0 is a, which never
        // meets the stop test (a's exponent minus its own is 0).
        if (i == 0) {
            num_copy<LC>(s, rem, a);
        } else {
            if (zb > low_zero_limbs(q.m.data()))
                num_mul<LC>(s, qb, b, q);
            else
                num_mul<LC>(s, qb, q, b);
            num_sub<LC>(s, rem, a, qb);
            if (rem.e == 0 || static_cast<u32>(a.e) - static_cast<u32>(rem.e) > n) break;
        }
        const double t = static_cast<double>(high_long(rem.m.data(), L, s.n)) / hb;
        num_from_double<LC>(s, step, t);
        step.e = checked_exponent(i64{step.e} + rem.e - b.e);
        if (rem.sign == b.sign)
            num_add<LC>(s, q, q, step);
        else
            num_sub<LC>(s, q, q, step);
        if (cut && i + 1 < steps && quotient_settled<LC>(s, q, rem, *cut)) break;
    }
}

// The refinement for a divisor b = +-1 from width 16 up, on the mantissas.
// With a = Ma 2^-(n-2), Ma in [2^(n-2), 2^(n-1)), the masks above make
// every step exact on integers while q = Mq 2^-(n-2) keeps the unit
// exponent (magnitudes; q's sign is a's times b's, set by step 0):
//  - step 0: rem = a, and q is a's mantissa cut to 31 bits (bits below
//    n - 32 cleared).
//  - step i: q*b is Mq with bits 0 and 1 cleared at the unit exponent, so
//    rem = a - q*b loses no bit: R = Ma - (Mq & ~3), exactly; a negative R
//    is rem of the opposite sign. R = 0 stops; the other stop test cannot
//    hold, for |rem| >= 2^-(n-2) lies within n binary orders of a. The step
//    is S = |R| with its bits below bitlen |R| - 31 cleared, at rem's
//    exponent, which is below q's (|R| < 2^(n-31), next).
//  - R > 0 (rem and b agree in sign, or q and the step differ): |q| + step,
//    both cut to 2^-(n-3): Mq' = (Mq & ~1) + (S & ~1), exact. R < 0:
//    |q| - step, S whole at q's exponent: Mq' = Mq - S, exact.
// Why q keeps the unit exponent: with D = Ma - Mq (D_0 = Ma mod 2^(n-32)),
// R = D + (Mq & 3), and R > 0 gives Ma - D' = Mq' <= (Mq & ~1) + R = Ma +
// (Mq & 2), while Mq' >= Mq & ~1 >= 2^(n-2); R < 0 gives Ma <= Ma + (Mq & 3)
// <= Mq' < Mq. So Mq' < 2^(n-1) unless Ma >= 2^(n-1) - 2 with bit 1 of Mq
// set; bit 1 is first set by a step whose S reaches it, but for such Ma
// (ones from bit n-2 down to bit 1) every step takes the next 31 ones and
// reaching bit 1 takes more steps than the w/4 - 1 of any width from 16.
// And |R| <= |D| + 3 with |D'| <= 2^(bitlen R - 31) + 3, so |R| < 2^(n-31).
// Reached in the corpus by the divisions by +-2^k and by sqrt's halvings.
template <int LC>
void unit_divisor_quotient(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b)
{
    const int L = limb_count<LC>(s);
    const int n = s.n;
    const unsigned steps = static_cast<unsigned>(s.w / 4 - 1);
    const u64* ma = a.m.data();
    u64* mq = q.m.data();
    Area<LC> rem(L);
    u64* r = rem.data();
    q.sign = a.sign ^ b.sign;
    q.e = a.e;
    const auto cut = [L](u64* dst, const u64* src, int keep) {  // dst = src with the bits below keep cleared
        for (int k = 0; k < L; ++k) {
            const int lo = 64 * k;
            dst[k] = keep <= lo ? src[k] : keep >= lo + 64 ? 0 : src[k] & (~u64{0} << (keep - lo));
        }
    };
    cut(mq, ma, n - 32);
    for (unsigned i = 1; i < steps; ++i) {
        const u64 low = mq[0];
        mq[0] &= ~u64{3};
        const bool negative = sub_limbs(r, ma, mq, L) != 0;
        mq[0] = low;
        if (negative) neg_limbs(r, L);
        const int len = n - leading_zeros(r, L, n);
        if (len == 0) break;
        BIGFP_ASSERT(len < n - 31);
        cut(r, r, len - 31);
        if (!negative) {
            mq[0] &= ~u64{1};
            r[0] &= ~u64{1};
            add_limbs(mq, mq, r, L);
        } else {
            sub_limbs(mq, mq, r, L);
        }
        BIGFP_ASSERT(leading_zeros(mq, L, n) == 1);
    }
}

// A value of x's width whose fields are overwritten next, without a second
// width check: up to width 68 a zero with inline digits made in place, beyond
// a copy of x (its heap digits already sized).
BigFP blank(const BigFP& x)
{
    return x.GetWidth() <= 4 + 8 * kStackLimbs ? BigFPRep::blank(x.GetWidth()) : BigFP(x);
}

// ---- the fast paths of + - * and pow(x, n) ------------------------------------
// At widths up to 68 (L <= kStackLimbs) with non-zero operands, the limbs sit
// in small local arrays that every step reads and writes at indices fixed at
// compile time (each<N> below), so that they stay in registers, and the result
// is made in place (BigFP(w, Blank)) rather than as a copy of an operand.
// Each step forms the same n-bit value as the step of num_add_magnitudes,
// num_sub_magnitudes, num_mul or wide_times that it stands for: shifts are
// floor(v / 2^s) or v * 2^s, sums, differences and products exact (a
// product's lowest limb products are left out only where
// short_product_settled shows that they cannot change its upper n bits),
// the exponent the same integer. So every field of the result is the same,
// and the same range error is thrown where those throw it.

template <int LC>
struct Regs {
    u64 v[LC];
};

// The bodies given to each below are forced inline like the kernels; a
// flattened function (div_fixed) has every call inside it inlined.
#if defined(__GNUC__)
#define BIGFP_BODY __attribute__((always_inline))
#define BIGFP_FLATTEN [[gnu::flatten]]
#else
#define BIGFP_BODY
#define BIGFP_FLATTEN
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

#if defined(__SIZEOF_INT128__)
// Two limbs as one 128-bit integer, where the compiler has one: its shifts,
// sums and differences are those of the limb string, in fewer instructions.
#define BIGFP_REGS_U128 1
BIGFP_KERNEL u128 join(const Regs<2>& a) { return (static_cast<u128>(a.v[1]) << 64) | a.v[0]; }
BIGFP_KERNEL Regs<2> split(u128 x) { return Regs<2>{{static_cast<u64>(x), static_cast<u64>(x >> 64)}}; }
#else
#define BIGFP_REGS_U128 0
#endif

// x's mantissa in limbs, and limbs into a mantissa's nb digits (load_limbs,
// store_limbs with the count fixed).
template <int LC>
BIGFP_KERNEL Regs<LC> regs_load(const BigFP& x, int nb)
{
    Regs<LC> r{};
    load_limbs(r.v, LC, digits_of(x), nb);
    return r;
}

template <int LC>
BIGFP_KERNEL void regs_store(u8* p, int nb, const Regs<LC>& r)
{
    store_limbs(p, nb, r.v, LC);
}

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
#if BIGFP_REGS_U128
    if constexpr (LC == 2) return split(s >= 128 ? 0 : join(a) >> s);
#endif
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
#if BIGFP_REGS_U128
    if constexpr (LC == 2) return split(join(a) << b);
#endif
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
#if BIGFP_REGS_U128
    if constexpr (LC == 2) return split(join(a) << s);
#endif
    return regs_shl_bits<LC>(regs_whole<true, LC>(a, static_cast<unsigned>(s / 64)), s % 64);
}

// a + b mod 2^(64 LC), and a - b mod 2^(64 LC) with the borrow out
// (add_limbs, sub_limbs), two limbs as one 128-bit integer.
template <int LC>
BIGFP_KERNEL Regs<LC> regs_add(const Regs<LC>& a, const Regs<LC>& b)
{
#if BIGFP_REGS_U128
    if constexpr (LC == 2) return split(join(a) + join(b));
#endif
    Regs<LC> r;
    add_limbs(r.v, a.v, b.v, LC);
    return r;
}

template <int LC>
BIGFP_KERNEL Regs<LC> regs_sub(const Regs<LC>& a, const Regs<LC>& b, bool& borrow)
{
#if BIGFP_REGS_U128
    if constexpr (LC == 2) {
        const u128 x = join(a), y = join(b);
        borrow = x < y;
        return split(x - y);
    }
#endif
    Regs<LC> r;
    borrow = sub_limbs(r.v, a.v, b.v, LC) != 0;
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
// Without a 128-bit type it is mul_limbs' whole product (nothing left out,
// which is the case Skip = 0 of that bound).
template <int LC, int Skip = 0>
BIGFP_KERNEL Regs<2 * LC> regs_product(const Regs<LC>& x, const Regs<LC>& y)
{
    Regs<2 * LC> p;
#if !BIGFP_REGS_U128
    mul_limbs(p.v, x.v, y.v, LC);
    return p;
#else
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
#endif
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

template <int LC>
BIGFP_KERNEL Regs<LC> regs_mul(const Regs<LC>& x, const Regs<LC>& y, int n, int& k)
{
    return regs_high<LC>(regs_product<LC>(x, y), n, k);
}

// The value of width w with these fields, made in the caller's return slot.
template <int LC>
BIGFP_KERNEL BigFP regs_result(int w, const Regs<LC>& m, int sign, int exponent)
{
    BigFP out = BigFPRep::blank(w);
    regs_store<LC>(digits_of(out), w - 4, m);
    sign_of(out) = sign;
    exponent_of(out) = exponent;
    return out;
}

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

// x * BigFP(w, d), and BigFP(w, d) * x, which is the same product.
BigFP mul_double(const BigFP& x, double d)
{
    const int w = x.GetWidth();
    if (w < 16 || !std::isfinite(d) || d == 0.0 || is_zero(x)) return BigFP(w, d) * x;
    return with_limbs(Shape(w).L, [&](auto lc) { return mul_double_op<decltype(lc)::value>(x, d); });
}

template <int LC, int W = 0>
BigFP div_op(const BigFP& a, const BigFP& b, const BigFP* sum = nullptr, bool subtract = false)
{
    const Shape s(W ? W : a.GetWidth());
    Num<LC> x(s), y(s), q(s);
    load(s, x, a);
    load(s, y, b);
    // The refinement depends on the mantissas alone: it runs on operands
    // moved to [1, 2), and the exponents enter once, at the end, so that
    // its steps cannot leave the range where the quotient does not.
    x.e = y.e = FP_BIAS - (s.n - 2);  // unit_exponent
    if (s.w >= 16 && is_unit_mantissa<LC>(s, y)) {
        unit_divisor_quotient<LC>(s, q, x, y);
    } else if (sum) {
        const QuotientCut cut{sum->GetExponent(), sum->GetSign(), subtract ? 1 : 0,
                              i64{a.GetExponent()} - b.GetExponent()};
        num_refine_quotient<LC>(s, q, x, y, &cut);
    } else {
        num_refine_quotient<LC>(s, q, x, y);
    }
    q.e = checked_exponent(i64{q.e} + a.GetExponent() - b.GetExponent());
    BigFP out = blank(a);
    store(s, out, q);
    return out;
}

// div_op at widths 16 and 32 with every call inside inlined, so that the
// refinement's limb loops run with their counts fixed at compile time.
template <int LC, int W>
BIGFP_FLATTEN BigFP div_fixed(const BigFP& a, const BigFP& b, const BigFP* sum, bool subtract)
{
    return div_op<LC, W>(a, b, sum, subtract);
}

// div_op for non-zero operands of one width: widths 16 and 32 through
// div_fixed, the others by their limb count.
BigFP div_any(const BigFP& a, const BigFP& b, const BigFP* sum = nullptr, bool subtract = false)
{
    const int w = a.GetWidth();
    if (w == 16) return div_fixed<2, 16>(a, b, sum, subtract);
    if (w == 32) return div_fixed<4, 32>(a, b, sum, subtract);
    return with_limbs(Shape(w).L, [&](auto lc) { return div_op<decltype(lc)::value>(a, b, sum, subtract); });
}

// Fixed refinement: w/4 - 1 steps, each adding the double estimate
// HighLong(rem) / HighLong(b) of the remainder's quotient (about 30 bits).
// Stops early when the remainder is zero or more than n binary orders
// below the dividend.
BigFP div(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "/");
    if (is_zero(a)) return BigFP(a.GetWidth(), 0);
    if (is_zero(b)) throw std::domain_error("BigFP: division by zero");
    return div_any(a, b);
}

}  // namespace

// sum + a / b (sum - a / b when subtract), the same value with the same
// errors. From width 16 up, for non-zero operands of one width, the
// division's refinement ends once the steps left can change no bit that
// the sum reads of the quotient (quotient_settled); the sum then takes the
// quotient as it stands. The series' sums (exp, log, cos, sin) reach it.
BigFP bigfp::detail::sum_with_quotient(const BigFP& sum, const BigFP& a, const BigFP& b, bool subtract)
{
    const int w = a.GetWidth();
    if (w < 16 || sum.GetWidth() != w || b.GetWidth() != w || is_zero(sum) || is_zero(a) || is_zero(b))
        return subtract ? sum - a / b : sum + a / b;
    const BigFP t = div_any(a, b, &sum, subtract);
    return subtract ? sum - t : sum + t;
}

namespace {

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
    Wide out{x.v, X};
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

namespace {

// -1, 0, 1 as a <, ==, > b. Exact: the normal form orders magnitudes by
// exponent, then by mantissa.
int compare(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "comparison");
    if (a.GetSign() != b.GetSign()) return a.GetSign() ? -1 : 1;
    int c;
    if (a.GetExponent() != b.GetExponent())
        c = a.GetExponent() < b.GetExponent() ? -1 : 1;
    else
        c = cmp_digits(digits_of(a), digits_of(b), a.GetWidth() - 4);
    return a.GetSign() ? -c : c;
}

// ---- conversions ---------------------------------------------------------
void assign(BigFP& x, const BigFP& s)
{
    if (&x == &s) return;
    BigInt& m = mantissa_of(x);
    if (x.GetWidth() == s.GetWidth()) {
        sign_of(x) = s.GetSign();
        std::memcpy(digits_of(x), digits_of(s), static_cast<std::size_t>(m.GetSize()));
        exponent_of(x) = s.GetExponent();
        return;
    }
    if (is_zero(s)) {
        m = 0;
        sign_of(x) = 0;
        exponent_of(x) = 0;
        return;
    }
    // Whole bytes move, so the top bits stay 01; a narrower target drops
    // the low bytes (truncation toward zero).
    const int diff = 8 * (m.GetSize() - s.GetMantissa().GetSize());
    const int e = checked_exponent(i64{s.GetExponent()} - diff);  // before x changes
    const int sign = s.GetSign();
    if (diff > 0) {
        BigInt t(m.GetSize(), 0);
        t = s.GetMantissa();
        m = t << diff;
    } else {
        m = s.GetMantissa() >> -diff;
    }
    exponent_of(x) = e;
    sign_of(x) = sign;
}

// The integer part of x at width n, truncated toward zero; std::overflow_error
// naming `what` (by default a BigInt of width n) when it does not fit.
BigInt integer_part(const BigFP& x, int n, const char* what = nullptr)
{
    BigInt r(n, 0);
    if (is_zero(x)) return r;
    const BigInt& m = x.GetMantissa();
    const i64 E = i64{x.GetExponent()} - FP_BIAS;
    const i64 lead = E + mantissa_bits(x) - 2;  // 2^lead <= |x| < 2^(lead+1)
    if (lead < 0) return r;
    const auto refuse = [&] {
        throw std::overflow_error(std::string("BigFP: value is beyond the range of ") +
                                  (what ? what : "a BigInt of width " + std::to_string(n)));
    };
    if (lead > 8 * i64{n} - 1) refuse();
    // |trunc(x)| < 2^(lead+1) <= 2^(8n), which fits one byte more than n
    // (and than m, whose bits it holds or drops).
    BigInt a(std::max(n, m.GetSize()) + 1, 0);
    a = m;
    a = E >= 0 ? a << static_cast<int>(E) : a >> static_cast<int>(-E);
    // At 2^(8n-1) only the most negative value fits.
    if (lead == 8 * i64{n} - 1 && (!x.GetSign() || a != (BigInt(a.GetSize(), 1) << (8 * n - 1)))) refuse();
    if (x.GetSign()) a = 0 - a;
    r = a;
    return r;
}

}  // namespace

// ---- Construction and assignment ------------------------------------------------

// The mantissa's inline digits, zero; the caller has checked w.
BigFP::BigFP(int w, Blank) : width(w), sign(0), mantissa(BigIntRep::inline_zero(w - 4)), exponent(0) {}

BigFP::BigFP(int w, int x) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (x == 0) return;
    sign = x < 0;
    const u32 a = x < 0 ? 0u - static_cast<u32>(x) : static_cast<u32>(x);
    const Shape s(w);
    const i64 shift = i64{s.n} - 1 - std::bit_width(a);
    with_limbs(s.L, [&](auto lc) {
        constexpr int LC = decltype(lc)::value;
        Num<LC> v(s);
        v.sign = sign;
        num_set_scaled<LC>(s, v, a, shift, i64{FP_BIAS} - shift);
        store(s, *this, v);
    });
    BIGFP_VERIFY_THIS();
}

// k = trunc(log2 a + 3) places a, e = 8w - 32 - k, and the mantissa is
// floor(a * 2^e), computed exactly; below width 16 that can drop low bits of
// the double, from width 16 up it is the double's exact value (see
// num_from_double).
BigFP::BigFP(int w, double d) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (!std::isfinite(d)) throw std::domain_error("BigFP: cannot convert a NaN or infinite double");
    if (d == 0.0) return;
    const Shape s(w);
    if (w >= 16) {
        // The integer floor(a * 2^e) is m * 2^(n - 54): m's 53 bits at bits
        // n - 54 .. n - 2, that is m * 2^10 in the top 8 digits (bit n - 64
        // up), the digits below staying zero.
        const DoubleBits v = double_bits(std::fabs(d));
        sign = d < 0;
        store64(digits_of(*this) + s.nb - 8, v.m << 10);
        exponent = checked_exponent(i64{FP_BIAS} + v.q + 1 - s.n);
    } else {
        with_limbs(s.L, [&](auto lc) {
            constexpr int LC = decltype(lc)::value;
            Num<LC> v(s);
            num_from_double<LC>(s, v, d);
            store(s, *this, v);
        });
    }
    BIGFP_VERIFY_THIS();
}

// The magnitude, at m's width, is moved to the top of the mantissa, its low
// bits dropped when it has more than n - 1. The most negative value, whose
// magnitude 2^(8s-1) does not fit s signed bytes, is -1 scaled exactly.
BigFP::BigFP(int w, const BigInt& m) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    if (m == 0) return;
    sign = m < 0 ? 1 : 0;
    const BigInt a = sign ? 0 - m : m;
    if (a < 0) {
        mantissa = BigInt(w - 4, 1);
        finish(*this, i64{FP_BIAS} + 8 * i64{m.GetSize()} - 1);
    } else {
        const int drop = std::max(0, bit_length(a) - (mantissa_bits(*this) - 1));
        mantissa = drop ? a >> drop : a;
        finish(*this, i64{FP_BIAS} + drop);
    }
    BIGFP_VERIFY_THIS();
}

// Every source is in normal form, which the copy keeps as it is.
BigFP::BigFP(const BigFP& src) : width(src.width), sign(src.sign), mantissa(src.mantissa), exponent(src.exponent)
{
    BIGFP_VERIFY_THIS();
}

// A heap mantissa changes hands and leaves src's a zero of width 4, so src
// becomes the zero of width 8; an inline one is copied and src keeps its value.
BigFP::BigFP(BigFP&& src) noexcept
    : width(src.width), sign(src.sign), mantissa(std::move(src.mantissa)), exponent(src.exponent)
{
    if (src.mantissa.GetSize() != src.width - 4) {
        src.width = 8;
        src.sign = 0;
        src.exponent = 0;
    }
    BIGFP_VERIFY_THIS();
}

BigFP& BigFP::operator=(const BigFP& src)
{
    assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator=(BigFP&& src)
{
    if (width == src.width)
        swap(src);
    else
        assign(*this, src);
    BIGFP_VERIFY_THIS();
    return *this;
}

BigFP& BigFP::operator=(double d)
{
    assign(*this, BigFP(width, d));
    BIGFP_VERIFY_THIS();
    return *this;
}

void BigFP::swap(BigFP& other) noexcept
{
    std::swap(width, other.width);
    std::swap(sign, other.sign);
    mantissa.swap(other.mantissa);
    std::swap(exponent, other.exponent);
}

// x op= y is x = x op y: the same bits, and x untouched when op throws.
BigFP& BigFP::operator+=(const BigFP& b) { return *this = *this + b; }
BigFP& BigFP::operator-=(const BigFP& b) { return *this = *this - b; }
BigFP& BigFP::operator*=(const BigFP& b) { return *this = *this * b; }
BigFP& BigFP::operator/=(const BigFP& b) { return *this = *this / b; }
BigFP& BigFP::operator+=(double d) { return *this = *this + d; }
BigFP& BigFP::operator-=(double d) { return *this = *this - d; }
BigFP& BigFP::operator*=(double d) { return *this = *this * d; }
BigFP& BigFP::operator/=(double d) { return *this = *this / d; }

void BigFP::Normalize()
{
    finish(*this, exponent);
    BIGFP_VERIFY_THIS();
}

void BigFP::Dump(std::ostream& os) const
{
    if (exponent == 0) {
        os << "0" << std::endl;
        return;
    }
    // The line is built apart and written whole; the builder rethrows a
    // failed allocation instead of keeping it as a stream state.
    std::ostringstream line;
    line.exceptions(std::ios::badbit | std::ios::failbit);
    line << (sign ? "-" : "") << mantissa << "*2^" << (i64{exponent} - FP_BIAS);
    os << line.str() << std::endl;
}

// ---- Conversions to built-in types and to BigInt ------------------------------------

BigInt::BigInt(int n, const BigFP& x) : BigInt(integer_part(x, n)) {}

BigFP::operator long long() const { return static_cast<long long>(integer_part(*this, 8, "long long")); }

// The top 64 of the n - 1 significant bits, those below folded into a sticky
// bit, rounded once (nearest_double needs at least 55 bits when it is set).
BigFP::operator double() const
{
    if (exponent == 0) return 0.0;
    const int s = std::max(0, mantissa_bits(*this) - 1 - 64);
    const BigInt top = mantissa >> s;
    u64 v = 0;
    for (int i = std::min(8, top.GetSize()) - 1; i >= 0; --i) v = (v << 8) | top.GetDigit(i);
    if (s > 0 && (top << s) != mantissa) v |= 1;
    const double d = nearest_double(v, i64{exponent} - FP_BIAS + s);
    if (std::isinf(d)) throw std::overflow_error("BigFP: value is beyond the range of double");
    return sign ? -d : d;
}

// ---- Arithmetic ----------------------------------------------------------------

BigFP operator+(const BigFP& a, const BigFP& b) { BIGFP_RETURN(add(a, b)); }
BigFP operator-(const BigFP& a, const BigFP& b) { BIGFP_RETURN(sub(a, b)); }
BigFP operator*(const BigFP& a, const BigFP& b) { BIGFP_RETURN(mul(a, b)); }
BigFP operator/(const BigFP& a, const BigFP& b) { BIGFP_RETURN(div(a, b)); }

// A double operand is converted at the BigFP operand's width first.
BigFP operator+(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) - x); }
BigFP operator*(double d, const BigFP& x) { BIGFP_RETURN(mul_double(x, d)); }
BigFP operator/(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) / x); }

BigFP operator+(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), d) + x); }
BigFP operator-(const BigFP& x, double d) { BIGFP_RETURN(BigFP(x.GetWidth(), -d) + x); }
BigFP operator*(const BigFP& x, double d) { BIGFP_RETURN(mul_double(x, d)); }
BigFP operator/(const BigFP& x, double d) { BIGFP_RETURN(x / BigFP(x.GetWidth(), d)); }

// Only the sign changes; zero stays +0.
BigFP operator-(const BigFP& x)
{
    BigFP r(x);
    flip(r);
    BIGFP_RETURN(r);
}

BigFP operator+(const BigFP& x) { BIGFP_RETURN(x); }

BigFP abs(const BigFP& x)
{
    BigFP r(x);
    sign_of(r) = 0;
    BIGFP_RETURN(r);
}

// ---- Comparison ----------------------------------------------------------------

int operator==(const BigFP& a, const BigFP& b) { return compare(a, b) == 0; }
int operator!=(const BigFP& a, const BigFP& b) { return compare(a, b) != 0; }
int operator<(const BigFP& a, const BigFP& b) { return compare(a, b) < 0; }
int operator>(const BigFP& a, const BigFP& b) { return compare(a, b) > 0; }
int operator<=(const BigFP& a, const BigFP& b) { return compare(a, b) <= 0; }
int operator>=(const BigFP& a, const BigFP& b) { return compare(a, b) >= 0; }

int operator==(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) == x; }
int operator!=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) != x; }
int operator<(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) < x; }
int operator>(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) > x; }
int operator<=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) <= x; }
int operator>=(double d, const BigFP& x) { return BigFP(x.GetWidth(), d) >= x; }

int operator==(const BigFP& x, double d) { return x == BigFP(x.GetWidth(), d); }
int operator!=(const BigFP& x, double d) { return x != BigFP(x.GetWidth(), d); }
int operator<(const BigFP& x, double d) { return x < BigFP(x.GetWidth(), d); }
int operator>(const BigFP& x, double d) { return x > BigFP(x.GetWidth(), d); }
int operator<=(const BigFP& x, double d) { return x <= BigFP(x.GetWidth(), d); }
int operator>=(const BigFP& x, double d) { return x >= BigFP(x.GetWidth(), d); }

// ---- Hash ---------------------------------------------------------------------------

// The width, sign and exponent mixed into the mantissa's hash: the normal form
// is unique, so equal values of one width have equal fields.
std::size_t std::hash<BigFP>::operator()(const BigFP& x) const noexcept
{
    u64 h = std::hash<BigInt>{}(x.GetMantissa());
    for (const u64 field : {u64(x.GetWidth()), u64(x.GetSign()), u64(x.GetExponent())})
        h ^= field + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}
