// FPDivSmall.cpp: the division's refinement for a divisor of one limb.
//
//   bits_at, S256, window            bits of a limb string; a 256-bit signed
//                                    integer; bits of a's mantissa scaled
//   ShortRun                         the exact remainder kept from step to step
//   short_divisor_quotient           the steps
//
// THE STEPS ON A SHORT DIVISOR
//
// At the unit exponent u = FP_BIAS - (n - 2), a and b have mantissas Ma and
// Mb in [2^(n-2), 2^(n-1)), and b is short: Mb = B 2^(n-65), 2^63 <= B < 2^64.
// Step 0 makes q the double t0 = HighLong(a) / HighLong(b) in (1/2, 2), so
// q's exponent is q_e = FP_BIAS - n + c with c = 1 (q in [1, 2)) or 2 (q in
// [1/2, 1)); this route keeps c: a step that moves q's exponent or sign
// leaves it (the caller then runs the general steps from the start).
//
// The product. num_mul's q*b is the upper n bits of P = Mq Mb, H =
// floor(P / 2^n) = floor(Mq B / 2^65) in [2^(n-4), 2^(n-2)), shifted left by
// k = 2 - (bit n - 3 of H), of exponent u + c - k.
//
// The remainder. rem = a - q*b has two signs (q's sign is a's times b's), so
// it is num_sum's difference of the magnitudes. With G = 65 - c and the exact
// integer F = Ma 2^G - Mq B (F / 2^G is a - q b exactly, in units of a's
// last place):
//  - k >= c: a has the larger or equal exponent, q*b loses k - c bits, and
//    the difference is m = Ma - H 2^c. With Ma = Ma_h 2^c + Ma_l and F =
//    F_hi 2^65 + F_lo (floor division), Ma 2^G - F = (Ma_h - F_hi) 2^65 +
//    (Ma_l 2^G - F_lo), the last term in (-2^65, 2^65), so H = Ma_h - F_hi -
//    [F_lo > Ma_l 2^G] and m = (F_hi + [F_lo > Ma_l 2^G]) 2^c + Ma_l.
//  - k < c (c = 2, k = 1): q*b has the larger exponent u + 1, a loses one
//    bit, and the difference is H 2 - floor(Ma / 2) = -(m - (Ma mod 2)) / 2,
//    m as above.
// k: for c = 1 always k >= c. For c = 2, H = (Ma - m) / 4 has bit n - 3 set
// exactly when m <= -(2^(n-1) - Ma); the bit lengths of |m| and of 2^(n-1) -
// Ma decide it unless they are equal, where this route leaves.
//
// F in few limbs. Mq is a sum of steps, each a 53-bit integer at a bit
// position p, so Mq B is a multiple of 2^s, s the lowest such p so far. F is
// kept as Fw 2^s + (Ma 2^G mod 2^s): Fw = floor(Ma 2^G / 2^s) - Mq B / 2^s,
// exactly, and a step Mq' = Mq + D 2^p (D the step's integer, signed; with
// bit 0 of Mq cleared by a sum, a -1 at p = 0 besides) moves s to min(s, p)
// (Fw' = Fw 2^(s - s') + the bits s' .. s - 1 of Ma 2^G) and subtracts D B.
// For s >= 65 the low part then gives m itself: F_lo = Ma_l 2^G, and
// m = Fw 2^t + (Ma mod 2^t) with t = s - G; below 65, F is formed whole.
// The sizes: a step is rem / b to 2^-29, its 53-bit integer placed at p,
// and rem lies within 10 units of a's last place of a - q b (the comment of
// quotient_settled, FPDiv.cpp), so F / 2^p = 2^G (a - q b) / 2^p, in those
// units, stays below about 2^(G + c + 54) = 2^119 before the step, and the
// step leaves a remainder 2^-28 of it (plus 42 units), so Fw stays below
// about 2^95 from step to step. Fw is kept modulo 2^256, where every sum and
// shift of such values is exact; a Fw outside 200 bits (none, by this bound)
// leaves the route.
//
// What each step then reads of rem is what the general steps read: its sign
// (a's, flipped when the difference is negative), its exponent from the
// bit length of |m|, and HighLong, the 31 bits below its top (zeros entering
// below bit 0); q's sum with the step is num_sum's, on the limbs it changes.
//
// Reached by the divisions by short divisors from width 33 up (the series'
// term numbers, the powers of ten of the decimal text, small integers and
// doubles): the corpus's divisions on divisors of one limb at widths 33 to
// 1024, its series and decimal output there.

#include "detail/value/FPDivSmall.h"

#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"

#include <bit>
#include <cstdint>

namespace bigfp::detail {
namespace {


// Bits [pos, pos + 64) of the L-limb string m, zeros outside it.
inline u64 bits_at(const u64* m, int L, i64 pos)
{
    if (pos <= -64 || pos >= 64 * i64{L}) return 0;
    if (pos < 0) return m[0] << -pos;
    const int j = static_cast<int>(pos / 64), b = static_cast<int>(pos % 64);
    const u64 lo = m[j] >> b;
    return b && j + 1 < L ? lo | (m[j + 1] << (64 - b)) : lo;
}

// A signed integer modulo 2^256, two's complement, least significant first.
struct S256 {
    u64 v[4] = {0, 0, 0, 0};

    bool negative() const { return v[3] >> 63; }
    bool zero() const { return (v[0] | v[1] | v[2] | v[3]) == 0; }
    // Whether the value lies in [-2^(bits-1), 2^(bits-1)), 193 <= bits <= 255.
    bool fits(int bits) const
    {
        const u64 fill = negative() ? ~u64{0} : 0;
        const int b = bits - 1 - 192;
        return v[3] >> b == fill >> b;
    }
};

BIGFP_KERNEL S256 s256(u128 x) { return S256{{static_cast<u64>(x), static_cast<u64>(x >> 64), 0, 0}}; }

BIGFP_KERNEL S256 add(const S256& x, const S256& y)
{
    S256 r;
    u64 c = 0;
    for (int i = 0; i < 4; ++i) {
        const u64 t = x.v[i] + y.v[i];
        const u64 c1 = t < x.v[i];
        r.v[i] = t + c;
        c = c1 | (r.v[i] < t);
    }
    return r;
}

BIGFP_KERNEL S256 neg(const S256& x)
{
    S256 r;
    u64 c = 1;
    for (int i = 0; i < 4; ++i) {
        r.v[i] = ~x.v[i] + c;
        c = c && r.v[i] == 0;
    }
    return r;
}

BIGFP_KERNEL S256 sub(const S256& x, const S256& y) { return add(x, neg(y)); }

// x 2^k modulo 2^256, k >= 0; whole limbs moved by selects, so that the
// four limbs stay in registers.
BIGFP_KERNEL S256 shl(const S256& x, i64 k)
{
    if (k >= 256) return S256{};
    u64 a0 = x.v[0], a1 = x.v[1], a2 = x.v[2], a3 = x.v[3];
    const int j = static_cast<int>(k / 64), b = static_cast<int>(k % 64);
    if (j & 2) {
        a3 = a1;
        a2 = a0;
        a1 = a0 = 0;
    }
    if (j & 1) {
        a3 = a2;
        a2 = a1;
        a1 = a0;
        a0 = 0;
    }
    if (b) {
        a3 = (a3 << b) | (a2 >> (64 - b));
        a2 = (a2 << b) | (a1 >> (64 - b));
        a1 = (a1 << b) | (a0 >> (64 - b));
        a0 <<= b;
    }
    return S256{{a0, a1, a2, a3}};
}

// floor(x / 2^k), 0 <= k < 256 (the sign kept).
BIGFP_KERNEL S256 sar(const S256& x, int k)
{
    const u64 fill = x.negative() ? ~u64{0} : 0;
    u64 a0 = x.v[0], a1 = x.v[1], a2 = x.v[2], a3 = x.v[3];
    const int j = k / 64, b = k % 64;
    if (j & 2) {
        a0 = a2;
        a1 = a3;
        a2 = a3 = fill;
    }
    if (j & 1) {
        a0 = a1;
        a1 = a2;
        a2 = a3;
        a3 = fill;
    }
    if (b) {
        a0 = (a0 >> b) | (a1 << (64 - b));
        a1 = (a1 >> b) | (a2 << (64 - b));
        a2 = (a2 >> b) | (a3 << (64 - b));
        a3 = (a3 >> b) | (fill << (64 - b));
    }
    return S256{{a0, a1, a2, a3}};
}

// Bits [pos, pos + 64) of a non-negative x, pos of either sign, zeros entering below bit 0.
BIGFP_KERNEL u64 bits_of(const S256& x, i64 pos)
{
    if (pos <= -64 || pos >= 256) return 0;
    return pos < 0 ? x.v[0] << -pos : sar(x, static_cast<int>(pos)).v[0];
}

BIGFP_KERNEL int bit_length(const S256& x)
{
    for (int i = 3; i >= 0; --i)
        if (x.v[i]) return 64 * i + static_cast<int>(std::bit_width(x.v[i]));
    return 0;
}

// The highest j in [lo, hi) where bit j of m, complemented when invert, is
// one; -1 for none.
inline i64 highest_bit(const u64* m, int L, i64 lo, i64 hi, bool invert)
{
    for (i64 top = hi; top > lo;) {
        const i64 base = std::max<i64>(top - 64, lo);
        const int count = static_cast<int>(top - base);
        u64 x = bits_at(m, L, base);
        if (invert) x = ~x;
        if (count < 64) x &= (u64{1} << count) - 1;
        if (x) return base + std::bit_width(x) - 1;
        top = base;
    }
    return -1;
}

// The lowest set bit of m at or above from (m has one there).
inline i64 lowest_bit(const u64* m, int L, i64 from)
{
    for (i64 j = from / 64; j < L; ++j) {
        u64 x = m[j];
        if (j == from / 64) x &= ~u64{0} << (from % 64);
        if (x) return 64 * j + std::countr_zero(x);
    }
    return 64 * i64{L};
}

// r = r + x 2^pos, or r - x 2^pos when subtract (x < 2^64, pos >= 0, x 2^pos
// below 2^(64 L)): add_scaled's sum on the limbs it reaches; returns the
// carry or borrow out of the top limb.
inline u64 add_at(u64* r, int L, u64 x, i64 pos, bool subtract)
{
    const int j = static_cast<int>(pos / 64), b = static_cast<int>(pos % 64);
    const u64 lo = x << b, hi = b ? x >> (64 - b) : 0;
    u64 c = 0;
    for (int i = j; i < L; ++i) {
        const u64 v = i == j ? lo : i == j + 1 ? hi : 0;
        if (i > j + 1 && c == 0) return 0;
        const u64 y = r[i];
        if (subtract) {
            const u64 d = y - v;
            const u64 nb = (y < v) | (d < c);
            r[i] = d - c;
            c = nb;
        } else {
            const u64 t = y + v;
            const u64 nc = t < v;
            r[i] = t + c;
            c = nc | (r[i] < c);
        }
    }
    return c;
}

// A difference D = M 2^t + R, R = floor((Ma mod 2^(t + h)) / 2^h) (bits h
// .. t + h - 1 of Ma, below 2^t), M signed.
struct Diff {
    S256 M;
    i64 t;
    int h;
};

// The exact remainder F = Ma 2^G - Mq B of the steps so far, as Fw 2^s +
// (Ma 2^G mod 2^s), and what a step reads of it.
class ShortRun {
public:
    ShortRun(const u64* ma, int L, int n, u64 B, int c) : ma_(ma), L_(L), n_(n), B_(B), c_(c), G_(65 - c)
    {
        lb_[0] = lowest_bit(ma, L, 0);
        lb_[1] = lowest_bit(ma, L, 1);
    }

    // F for Mq = x 2^p, the first step's q.
    void start(u64 x, i64 p)
    {
        s_ = p;
        fw_ = sub(window(p, n_ + G_), s256(u128{x} * B_));
    }

    // F - (x 2^p) B, x of either sign as negative says.
    void take(u64 x, i64 p, bool negative)
    {
        lower(p);
        const S256 d = shl(s256(u128{x} * B_), p - s_);
        fw_ = negative ? add(fw_, d) : sub(fw_, d);
    }

    bool in_range() const { return fw_.fits(200); }

    // What rem reads: zero, or its sign relative to a's (flip), the bit
    // length of its difference, HighLong, and whether q*b had the larger
    // exponent. false where k is not decided (the route ends).
    struct Rem {
        bool zero, flip, qb_first;
        int bits;
        u32 hr;
    };
    bool remainder(Rem& out)
    {
        Diff m;
        if (s_ >= 65) {
            m = Diff{fw_, s_ - G_, 0};
        } else {
            const S256 F = add(shl(fw_, s_), window(0, s_));
            const S256 hi = sar(F, 65);
            const u128 lo = (u128{F.v[1] & 1} << 64) | F.v[0];
            const u64 ma_l = ma_[0] & ((u64{1} << c_) - 1);
            S256 t = hi;
            if (lo > (u128{ma_l} << G_)) t = add(t, s256(1));
            m = Diff{add(shl(t, c_), s256(ma_l)), 0, 0};
        }
        bool qb_first = false;
        if (c_ == 2 && m.M.negative()) {
            if (gap_bits_ < 0) gap_bits_ = static_cast<int>(magnitude_bits(Diff{neg(s256(1)), i64{n_} - 1, 0}, true));
            const int mb = static_cast<int>(magnitude_bits(m, true));
            if (mb == gap_bits_) return false;
            qb_first = mb > gap_bits_;
        }
        if (qb_first) {
            // D = (m - (Ma mod 2)) / 2, whose negation is the difference.
            if (m.t == 0)
                m.M = sar(sub(m.M, s256(ma_[0] & 1)), 1);
            else
                m = Diff{m.M, m.t - 1, 1};
        }
        const bool negative = m.M.negative();
        if (!negative && m.M.zero() && r_zero(m)) {
            out = Rem{true, false, qb_first, 0, 0};
            return true;
        }
        const i64 bits = magnitude_bits(m, negative);
        const u32 hr = static_cast<u32>(magnitude_at(m, negative, bits - 31));
        out = Rem{false, negative, qb_first, static_cast<int>(bits), hr};
        return true;
    }

private:
    // floor((Ma 2^G mod 2^hi) / 2^lo) modulo 2^256, lo <= hi.
    S256 window(i64 lo, i64 hi) const
    {
        S256 r;
        for (int i = 0; i < 4; ++i) {
            const i64 pos = lo + 64 * i;
            if (pos >= hi) break;
            u64 x = bits_at(ma_, L_, pos - G_);
            if (hi - pos < 64) x &= (u64{1} << (hi - pos)) - 1;
            r.v[i] = x;
        }
        return r;
    }

    // s = min(s, p): Fw 2^(s - p) plus the bits p .. s - 1 of Ma 2^G.
    void lower(i64 p)
    {
        if (p >= s_) return;
        fw_ = add(shl(fw_, s_ - p), window(p, s_));
        s_ = p;
    }

    bool r_zero(const Diff& m) const { return lb_[m.h] >= m.t + m.h; }

    // Bits [pos, pos + 64) of R, or of 2^t - R (R != 0) when complement.
    u64 r_at(const Diff& m, i64 pos, bool complement) const
    {
        if (pos >= m.t) return 0;
        u64 x = bits_at(ma_, L_, pos + m.h);
        if (complement) {
            // 2^t - R: R's bits complemented above its lowest set bit l, which stays.
            const i64 l = lb_[m.h] - m.h - pos;
            const u64 keep = l >= 63 ? 0 : l < 0 ? ~u64{0} : ~u64{0} << (l + 1);
            x = (~x & keep) | (l >= 0 && l < 64 ? u64{1} << l : 0);
        }
        if (pos < 0) x = -pos >= 64 ? 0 : x & (~u64{0} << -pos);  // R has no bits below 0
        if (m.t - pos < 64) x &= (u64{1} << (m.t - pos)) - 1;
        return x;
    }

    // |D| = A 2^t + C: A = M, C = R for D >= 0; A = -M - 1, C = 2^t - R for
    // D < 0 and R != 0; A = -M, C = 0 for R = 0.
    struct Parts {
        S256 A;
        bool complement, low;
    };
    Parts parts(const Diff& m, bool negative) const
    {
        if (!negative) return Parts{m.M, false, true};
        if (r_zero(m)) return Parts{neg(m.M), false, false};
        return Parts{neg(add(m.M, s256(1))), true, true};
    }

    i64 magnitude_bits(const Diff& m, bool negative) const
    {
        const Parts p = parts(m, negative);
        if (!p.A.zero()) return bit_length(p.A) + m.t;
        if (!p.low) return 0;
        if (!p.complement) return highest_bit(ma_, L_, m.h, m.t + m.h, false) - m.h + 1;
        // 2^t - R: its top is R's highest zero above R's lowest one, else that one.
        const i64 l = lb_[m.h];
        const i64 z = highest_bit(ma_, L_, l + 1, m.t + m.h, true);
        return (z >= 0 ? z : l) - m.h + 1;
    }

    // Bits [pos, pos + 64) of |D|, zeros entering below bit 0.
    u64 magnitude_at(const Diff& m, bool negative, i64 pos) const
    {
        const Parts p = parts(m, negative);
        u64 x = bits_of(p.A, pos - m.t);
        if (p.low) x |= r_at(m, pos, p.complement);
        return x;
    }

    const u64* ma_;
    int L_, n_;
    u64 B_;
    int c_, G_;
    i64 lb_[2];
    int gap_bits_ = -1;
    S256 fw_;
    i64 s_ = 0;
};

}  // namespace

bool short_divisor_quotient(const Shape& s, u64* mq, int& q_e, int& q_sign, const u64* ma, int a_sign, const u64* mb,
                            int b_sign, ShortSettled settled, void* ctx)
{
    const int L = s.L, n = s.n;
    const int u = FP_BIAS - (n - 2);
    const unsigned steps = static_cast<unsigned>(s.w / 4 - 1);
    const u64 B = bits_at(mb, L, n - 65);
    const double hb = static_cast<double>(high_long(mb, L, n));

    // Step 0: rem = a, q = 0 +- the step (num_add_or_sub copies it).
    int rem_e = u, rem_sign = a_sign;
    {
        const double t = static_cast<double>(high_long(ma, L, n)) / hb;
        const DoubleBits v = double_bits(t);
        for (int i = 0; i < L; ++i) mq[i] = 0;
        add_at(mq, L, v.m, n - 54, false);
        q_e = checked_exponent(i64{checked_exponent(i64{FP_BIAS} + v.q + 1 - n)} + rem_e - u);
        q_sign = rem_sign != b_sign ? 1 : 0;
    }
    const int c = q_e - (FP_BIAS - n);
    if (c != 1 && c != 2) return false;
    ShortRun run(ma, L, n, B, c);
    run.start(bits_at(mq, L, n - 54), n - 54);
    if (settled && 1 < steps && settled(ctx, q_e, q_sign, rem_e)) return true;

    for (unsigned i = 1; i < steps; ++i) {
        ShortRun::Rem r;
        if (!run.remainder(r)) return false;
        if (r.zero) break;
        rem_e = checked_exponent(i64{u} + (r.qb_first ? 1 : 0) - (n - r.bits - 1));
        if (static_cast<u32>(u) - static_cast<u32>(rem_e) > static_cast<u32>(n)) break;
        rem_sign = a_sign ^ (r.flip ? 1 : 0);
        const double t = static_cast<double>(r.hr) / hb;
        const DoubleBits v = double_bits(t);
        const int step_e = checked_exponent(i64{checked_exponent(i64{FP_BIAS} + v.q + 1 - n)} + rem_e - u);
        if (q_e < step_e) return false;
        const int sq = rem_sign != b_sign ? 1 : 0;
        const i64 d = i64{q_e} - step_e, pos = n - 54 - d;
        if (q_sign == sq) {
            // num_sum of one sign: (Mq with bit 0 cleared) + 2 floor(m 2^(pos - 1)).
            const bool odd = mq[0] & 1;
            mq[0] &= ~u64{1};
            u64 x = 0;
            i64 p = 0;
            if (pos >= 1) {
                x = v.m;
                p = pos;
            } else if (pos > -63) {
                x = (v.m >> (1 - pos)) << 1;
            }
            if (odd) run.take(1, 0, true);
            if (x) {
                add_at(mq, L, x, p, false);
                run.take(x, p, false);
            }
            if ((mq[L - 1] >> ((n - 1) % 64)) & 1) return false;
        } else {
            // num_sum of two signs: Mq - floor(m 2^pos).
            const u64 x = pos >= 0 ? v.m : pos > -64 ? v.m >> -pos : 0;
            const i64 p = std::max<i64>(pos, 0);
            if (x) {
                if (add_at(mq, L, x, p, true)) return false;
                run.take(x, p, true);
            }
            if (((mq[L - 1] >> ((n - 2) % 64)) & 1) == 0) return false;
        }
        if (!run.in_range()) return false;
        if (settled && i + 1 < steps && settled(ctx, q_e, q_sign, rem_e)) break;
    }
    return true;
}

}  // namespace bigfp::detail
