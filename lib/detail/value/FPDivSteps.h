// detail/value/FPDivSteps.h: the steps of a / b of BigFP on limbs (private; not
// installed), shared by FPDiv.cpp (the entry points, widths 16 and 32 and the
// counts from 8 limbs up) and FPDivCounts.cpp (limb counts 1 to 7), which
// compile apart.
//
//   is_unit_mantissa, unit_divisor_quotient      a divisor +-1: the steps as masks
//   Arena                                        the scratch above 8 limbs
//   QuotientProduct, add_scaled, refine_wide     the refinement from 8 limbs
//                                                up, with fewer passes; the
//                                                remainder read from its top
//   num_refine_quotient                          the refinement on limbs
//   short_refine                                 a divisor of one limb (detail/value/FPDivSmall.h)
//   QuotientCut, quotient_settled                a sum of a quotient: the steps
//                                                cut short where the sum ends
//   refine                                       the choice of refinement
//   div_op, div_counted                          one limb count
//
// DIVISION
//
// a / b for non-zero a and b of width w, n = 8(w - 4) mantissa bits. The
// refinement depends on the mantissas alone: it runs on a and b moved to
// [1, 2) (the unit exponent), and the exponents enter once, at the end, as
// a's minus b's, so that its steps cannot leave the range where the quotient
// does not. From q = 0, w/4 - 1 steps (3 at width 16, 7 at width 32), each
// with this width's truncating arithmetic:
//   rem = a - q*b                        (num_mul, num_sub);
//   stop when rem is zero or more than n binary orders below a;
//   s = the double HighLong(rem) / HighLong(b), correctly rounded (about 30
//       bits), converted at the width as BigFP(w, s) does it (the narrow-width
//       rule below width 16 included), its exponent moved by rem's minus b's;
//   q = q + s when rem and b have one sign, else q - s   (num_add, num_sub).
// Step 0 has rem = a. A zero remainder stops the steps, which makes exact
// quotients such as 6 / 3 exact. 0 / b is 0; x / 0 throws std::domain_error.
//
// Three shortcuts give the same bits, each with its proof below: a divisor of
// mantissa 2^(n-2) (+-1 at the unit exponent) from width 16 up runs the
// steps as masks on integers (unit_divisor_quotient), a sum of a quotient
// (sum_with_quotient, from width 16 up) ends the steps once those left can
// change no bit the sum reads of it (quotient_settled), and from 8 limbs up
// (width 61) the steps run with fewer passes over the limbs (refine_wide):
// the exact product q*b is updated by the change of q rather than formed
// again (QuotientProduct; above 8 limbs as one row of a shifted copy of b
// where the change spans at most 57 bits), rem is not normalised and read
// from its top, and a step is added to q on the two limbs it covers.

#pragma once

#include "FP.h"

#include "detail/limbs/Check.h"
#include "detail/value/FPDivSmall.h"
#include "detail/value/FPNum.h"
#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace bigfp::detail::div_steps {

// Internal to each of the two sources, as the steps were to FPDiv.cpp alone:
// each instantiates only its own limb counts, and the compiler inlines the
// step functions called once (the kept product's update) as it did.
namespace {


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

// quotient_settled's test above width 68 (limbs on the heap), read off Q's
// bits where the general form builds Q -+ 2^beta in three buffers (three
// allocations a step there; at 8 limbs this form measured no faster): whether bits [lo, hi)
// of m hold both a zero and a one, lo < hi <= n - 2.
//
// Why it is the same test. For a normal Q in [2^(n-2), 2^(n-1)) and B =
// 2^beta, beta <= n - 4: Q - B has one leading zero exactly when Q mod
// 2^(n-2) >= B, that is when bits [beta, n-2) are not all zeros, and Q + B
// exactly when Q mod 2^(n-2) + B < 2^(n-2), when they are not all ones.
// With r = Q mod 2^c and 2B < 2^c (c >= beta + 2), floor((Q - B) / 2^c) and
// floor((Q + B) / 2^c) differ by at most one, and agree exactly when
// B <= r < 2^c - B: bits [beta, c) are neither all zeros nor all ones. Bit
// n - 2 is a one and the bits from n - 1 up zeros, so for c >= n - 2 the
// range [beta, n - 2) decides all three, and for c < n - 2 the range
// [beta, c) does, the wider range holding both a zero and a one whenever
// the narrower one does.
inline bool bits_mixed(const u64* m, i64 lo, i64 hi)
{
    bool zero = false, one = false;
    for (i64 j = (hi - 1) / 64; j >= lo / 64; --j) {
        const i64 base = 64 * j;
        const int a = static_cast<int>(std::max<i64>(lo - base, 0)), b = static_cast<int>(std::min<i64>(hi - base, 64));
        const u64 mask = (b == 64 ? ~u64{0} : (u64{1} << b) - 1) & ~((u64{1} << a) - 1);
        const u64 v = m[j] & mask;
        one |= v != 0;
        zero |= v != mask;
        if (zero && one) return true;
    }
    return false;
}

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
// when the magnitudes add (num_sum shifts T by d + 1) and d when they
// subtract (num_sum shifts it by d), and through T's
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
    if constexpr (LC == 0) return bits_mixed(q.m.data(), beta, std::min<i64>(c, n - 2));
    // lo = Q - 2^beta, hi = Q + 2^beta: no borrow or carry leaves the n bits,
    // as 2^beta <= 2^(n-4) < Q < 2^(n-1). An Area starts at zero.
    Area<LC> lo(L), hi(L), bit(L);
    u64* pb = bit.data();
    pb[beta / 64] = u64{1} << (beta % 64);
    sub_n(lo.data(), q.m.data(), pb, L);
    add_n(hi.data(), q.m.data(), pb, L);
    if (leading_zeros(lo.data(), L, s.n) != 1 || leading_zeros(hi.data(), L, s.n) != 1) return false;
    const auto cc = static_cast<std::uint64_t>(c);
    shr_limbs<LC>(lo.data(), lo.data(), L, cc);
    shr_limbs<LC>(hi.data(), hi.data(), L, cc);
    return cmp_n(lo.data(), hi.data(), L) == 0;
}

// A division's scratch: above 8 limbs one heap block, handed out in pieces
// of limbs in the order the division takes them (every buffer of div_op,
// the refinement and the kept product: 19 L + 8 limbs, scratch), where each
// was a heap area of its own; for a fixed count nothing (the buffers are on
// the stack). The values' pieces, the first 7 L limbs, start at zero as
// their own areas did; the kept product's are written before they are read
// (P by its first update, formed whole, mul_limbs clearing it first, and
// the last q with it; D by sub_n; each copy of b when it is formed).
template <int LC>
struct Arena {
    explicit Arena(int) {}
    u64* take(int) { return nullptr; }
};

template <>
struct Arena<0> {
    std::unique_ptr<u64[]> block;
    int size, used = 0;
    explicit Arena(int L) : block(new u64[static_cast<std::size_t>(scratch(L))]), size(scratch(L))
    {
        std::memset(block.get(), 0, sizeof(u64) * 7 * static_cast<std::size_t>(L));
    }
    u64* take(int n)
    {
        BIGFP_ASSERT(used + n <= size);
        u64* r = block.get() + used;
        used += n;
        return r;
    }
    // x, y and q (3 L), rem, step, qb and the shifted term (4 L) or the unit
    // divisor's remainder (L), the kept product's P, last q, D and copies
    // of b (2 L + L + L + 8 (L + 1)).
    static int scratch(int L) { return 19 * L + 8; }
};

// The exact product of q's and b's mantissas, kept from step to step, and
// the truncated product q*b that num_mul takes from it.
//
// Why the bits are num_mul's. num_mul's result is a function of the exact
// 2L-limb integer Mq * Mb alone (its upper n bits, normalised; the sign and
// exponent from q's and b's): the row product and the register products
// give the same integer, so the same bits, and so does this one. P holds
// Mq0 * Mb for the mantissa Mq0 that q had at the last product (prev, at
// exponent pe). When q keeps that exponent and sign, Mq = Mq0 + D with D =
// Mq - Mq0 an exact integer, whatever the sum q +- s truncated, and P + D Mb
// = Mq * Mb exactly: the limbs where Mq and Mq0 differ form D (a step adds
// about 53 bits, so one to three limbs), each adds one row of Mb, and the
// carry or borrow runs up P as far as it goes. The sum is never negative,
// so a borrow ends inside P. Above 8 limbs a D whose set bits lie within 57
// of each other (a step's change nearly always) is added as one row
// (one_row). Where q's exponent or sign moved, or the rows of D cost more
// than those of the whole product, P is formed again; every division's
// first product is formed whole. Used by refine_wide; reached by every
// division from 8 limbs up (the corpus's divisions, square roots and series
// at widths 64, 68, 72, 100 and 128 to 1024; one_row at every corpus width
// from 69, the rows of D's limbs above 8 limbs by none of its entries).
template <int LC>
class QuotientProduct {
public:
    QuotientProduct(const Shape& s, const u64* b, Arena<LC>& arena)
        : s_(s), L_(limb_count<LC>(s)), b_(b), p_(2 * L_, arena.take(2 * L_)), prev_(L_, arena.take(L_)),
          d_(L_, arena.take(L_)), shifted_(LC == 0 ? 8 * (L_ + 1) : 1, arena.take(LC == 0 ? 8 * (L_ + 1) : 0))
    {
        zb_ = low_zero_limbs(b_, L_);
    }

    // P = Mq * Mb for q != 0: formed whole, or from the last one by the rows
    // of the change of q. Limbs of q outside [from, to] are those of the last
    // product (the caller's record of what it wrote); the change is looked
    // for inside, so lo and hi are those a search over all L limbs finds.
    void update(const Num<LC>& q, int from, int to)
    {
        const int L = L_;
        const u64* mq = q.m.data();
        u64* p = p_.data();
        u64* prev = prev_.data();
        bool whole = !valid_ || q.e != pe_ || q.sign != ps_;
        int lo = 0, hi = -1;
        if (!whole) {
            if constexpr (LC == 0) {
                lo = std::max(from, 0);
                hi = std::min(to, L - 1);
                while (lo <= hi && mq[lo] == prev[lo]) ++lo;
            } else {
                while (lo < L && mq[lo] == prev[lo]) ++lo;
                hi = L - 1;
            }
            while (hi >= lo && mq[hi] == prev[hi]) --hi;
            // Two limbs of change cost at most 4 L: fewer than a whole product
            // but in the first steps, whose q is short; wider changes are
            // weighed against the whole product's rows.
            if (hi - lo + 1 > 2) {
                const long cost = i64{hi - lo + 1} * (L - zb_) + 2 * L;
                whole = cost >= i64{L - std::max(low_zero_limbs(mq, L), zb_)} * L;
            }
        }
        if (whole) {
            // The operand with more low zero limbs goes first, as num_mul's
            // callers pass it: the rows skip them.
            if (zb_ > low_zero_limbs(mq, L))
                mul_limbs(p, b_, mq, L);
            else
                mul_limbs(p, mq, b_, L);
            for (int i = 0; i < L; ++i) prev[i] = mq[i];
            if constexpr (LC == 0) written_top_ = 2 * L - 1;
            valid_ = true;
            pe_ = q.e;
            ps_ = q.sign;
        } else if (hi >= lo) {
            const int nd = hi - lo + 1;
            u64* d = d_.data();
            const bool negative = sub_n(d, mq + lo, prev + lo, nd) != 0;
            if (negative) neg_n(d, d, nd);
            if (LC == 0 && one_row(d, nd, lo, negative)) {
                for (int i = lo; i <= hi; ++i) prev[i] = mq[i];
                return set_shift();
            }
            const int nb = L - zb_;
            for (int j = 0; j < nd; ++j) {
                if (d[j] == 0) continue;
                u64* at = p + lo + j + zb_;
                u64 c = negative ? submul_1(at, b_ + zb_, nb, d[j]) : addmul_1(at, b_ + zb_, nb, d[j]);
                int i = lo + j + zb_ + nb;
                for (; c && i < 2 * L; ++i) {
                    const u64 x = p[i];
                    p[i] = negative ? x - c : x + c;
                    c = negative ? x < c : p[i] < c;
                }
                if constexpr (LC == 0) written_top_ = std::max(written_top_, i - 1);
            }
            for (int i = lo; i <= hi; ++i) prev[i] = mq[i];
        }
        set_shift();
    }

    // num_mul's exponent of q * b after update(q).
    int product_exponent(const Num<LC>& q, int b_e) const
    {
        return checked_exponent(i64{q.e} + b_e + s_.n - FP_BIAS - k_);
    }

    // num_mul's mantissa after update, floor(P / 2^n) * 2^k, in one pass:
    // floor(P / 2^(n-k)) with its low k bits cleared is that value, and below
    // 2^n as P < 2^(2n-2). Limb i reads limbs j0 + i and j0 + i + 1 of P, all
    // inside P: n - k < 64 L gives j0 < L.
    void extract(u64* r) const
    {
        const int L = L_, off = s_.n - k_, sh = off % 64;
        const u64* src = p_.data() + off / 64;
        if (sh == 0) {
            for (int i = 0; i < L; ++i) r[i] = src[i];
        } else {
            for (int i = 0; i < L; ++i) r[i] = (src[i] >> sh) | (src[i + 1] << (64 - sh));
        }
        r[0] &= ~((u64{1} << k_) - 1);
    }

    // r = a - (extract's mantissa) modulo 2^(64 L), as sub_n gives it, in
    // the same pass; returns the borrow out.
    u64 extract_sub(u64* r, const u64* a) const
    {
        const int L = L_, off = s_.n - k_, sh = off % 64;
        const u64* src = p_.data() + off / 64;
        const auto limb = [&](int i) { return sh ? (src[i] >> sh) | (src[i + 1] << (64 - sh)) : src[i]; };
        const u64 y0 = limb(0) & ~((u64{1} << k_) - 1);
        r[0] = a[0] - y0;
        u64 c = a[0] < y0;
        if (sh == 0) {
            for (int i = 1; i < L; ++i) {
                const u64 x = a[i], y = src[i], d = x - y;
                r[i] = d - c;
                c = (x < y) | (d < c);
            }
        } else {
            for (int i = 1; i < L; ++i) {
                const u64 x = a[i], y = (src[i] >> sh) | (src[i + 1] << (64 - sh)), d = x - y;
                r[i] = d - c;
                c = (x < y) | (d < c);
            }
        }
        return c;
    }

    // What the step reads of extract_sub's difference a - X (X extract's
    // mantissa), found from the top without writing it: whether it borrows,
    // its leading zeros lz within n bits and, for lz < n, the 32 bits from
    // bit n - 32 - (lz - 1) of its magnitude, zeros entering below bit 0.
    // false where that magnitude's top limb lies more than two below the top
    // limb t where a and X differ; the caller then forms the difference.
    // Called with one a throughout (the dividend).
    //
    // Why the bits are extract_sub's. a and X are below 2^n, so a - X
    // borrows exactly when a < X, that is when a[t] < X[t], and neg_n of the
    // borrowed difference is X - a. Either way the magnitude is Y - Z, Y the
    // larger, and its limbs above t are zero. Limb j of Y - Z is Y[j] - Z[j]
    // - c_j modulo 2^64, with the borrow c_j = 1 exactly when Y's limbs
    // below j are below Z's: the first limb below j where they differ
    // decides it, and none gives 0. Four limbs from t down, with the borrow
    // into the lowest of them found so, are the magnitude's limbs there, and
    // the 32 bits lie in its top non-zero limb u and the one below it.
    //
    // Where the search for t starts. At the last call, X's limbs above its
    // t (t_known_) were a's. X's limb i reads P's limbs off/64 + i and
    // off/64 + i + 1; with k as it was (so the same off), those above the
    // highest limb of P written since (written_top_) hold what they held, so
    // X's limbs i > written_top_ - off/64 are as they were: a's where i > t_known_.
    // The search from max(t_known_, written_top_ - off/64) down therefore
    // meets the same first limb of difference as one from L - 1. The kept
    // product's rows reach about as high as the remainder's top, so the
    // search reads a few limbs where it read all those that cancel.
    struct DiffTop {
        bool borrow;
        int lz;
        u32 hr;
    };
    [[gnu::noinline]] bool diff_top(const u64* a, DiffTop& out)
    {
        const int L = L_, n = s_.n, off = n - k_, sh = off % 64;
        const u64* src = p_.data() + off / 64;
        const u64 mask0 = ~((u64{1} << k_) - 1);
        const auto limb = [&](int i) {
            const u64 v = sh ? (src[i] >> sh) | (src[i + 1] << (64 - sh)) : src[i];
            return i ? v : v & mask0;
        };
        int t = L - 1;
        if (t_known_ >= -1 && k_ == k_known_) t = std::min(t, std::max(t_known_, written_top_ - off / 64));
        u64 xt = 0;
        while (t >= 0 && a[t] == (xt = limb(t))) --t;
        t_known_ = t;
        k_known_ = k_;
        written_top_ = -1;
        if (t < 0) {
            out = DiffTop{false, n, 0};
            return true;
        }
        const bool borrow = a[t] < xt;
        const int low = std::max(t - 3, 0);
        // The borrow into limb low: the first limb below it where a and X differ.
        u64 c = 0;
        for (int i = low - 1; i >= 0; --i) {
            const u64 ai = a[i], xi = limb(i);
            if (ai != xi) {
                c = borrow ? xi < ai : ai < xi;
                break;
            }
        }
        u64 d[4] = {0, 0, 0, 0};  // d[j - low]: limb j of the magnitude
        for (int j = low; j <= t; ++j) {
            const u64 ai = a[j], xi = j == t ? xt : limb(j);
            const u64 y = borrow ? xi : ai, z = borrow ? ai : xi, v = y - z;
            d[j - low] = v - c;
            c = (y < z) | (v < c);
        }
        int u = t;
        while (u >= low && d[u - low] == 0) --u;
        if (u < 0 || (u - 1 < low && low > 0)) return false;
        const int lz = n - (64 * u + static_cast<int>(std::bit_width(d[u - low])));
        const int lo = n - 32 - (lz - 1);  // >= -30: the magnitude is at least 1
        u32 hr;
        if (lo < 0) {
            hr = static_cast<u32>(d[0] << -lo);
        } else {
            const int j = lo / 64, bb = lo % 64;
            const u64 up = bb && j + 1 <= t ? d[j + 1 - low] << (64 - bb) : 0;
            hr = static_cast<u32>((d[j - low] >> bb) | up);
        }
        out = DiffTop{borrow, lz, hr};
        return true;
    }

    // num_mul's normalising shift k = 2 - (bit n - 3 of floor(P / 2^n)).
    void set_shift()
    {
        const int n = s_.n;
        const u64* p = p_.data();
        k_ = 2 - static_cast<int>((p[(2 * n - 3) / 64] >> ((2 * n - 3) % 64)) & 1);
    }

    // P += D Mb (P -= D Mb when negative) as one row, for D = d[0..nd) 2^(64 lo)
    // whose set bits lie within 57 of each other (a step's 53 or 54 bits
    // nearly always); false, with P unchanged, otherwise.
    //
    // Why P is the same integer. With lb and hb D's lowest and highest set
    // bits and st = lb rounded down to a multiple of 8, D = x 2^st for the
    // 64-bit x = floor(D / 2^st): D has no set bit below lb >= st, none above
    // hb <= lb + 56 <= st + 63. So D Mb = x (Mb 2^(st mod 64)) 2^(64 t), t =
    // floor(st / 64), exactly: the row of x over B = Mb 2^(st mod 64) (one of
    // eight shifted copies, formed on first use) at limb t adds or takes the
    // same integer as the rows of D's limbs over Mb. The row stays inside P:
    // its top limb u has B's top limb, so D Mb >= 2^(64 u), and D Mb lies
    // below 2^(128 L) (P + D Mb, or P >= D Mb, is an exact product of two
    // mantissas), so u < 2 L and the carry or borrow out ends inside P.
    bool one_row(const u64* d, int nd, int lo, bool negative)
    {
        int jl = 0, jh = nd - 1;
        while (d[jl] == 0) ++jl;  // D != 0: some limb is set
        while (d[jh] == 0) --jh;
        const int lb = 64 * jl + std::countr_zero(d[jl]);
        const int hb = 64 * jh + static_cast<int>(std::bit_width(d[jh])) - 1;
        if (hb - lb > 56) return false;
        const int st = lb & ~7, j = st / 64, sh = st % 64;
        const u64 x = sh == 0 ? d[j] : (d[j] >> sh) | (j + 1 < nd ? d[j + 1] << (64 - sh) : 0);
        const int L = L_, c8 = sh / 8;
        u64* sb = shifted_.data() + c8 * (L + 1);
        if (!(formed_ & (1u << c8))) {
            for (int i = 0; i < L; ++i) sb[i] = b_[i];
            sb[L] = sh ? lshift(sb, sb, L, sh) : 0;
            formed_ |= 1u << c8;
        }
        // B's limbs below zb_ are zero, as Mb's are.
        const int nb = (sb[L] ? L + 1 : L) - zb_;
        u64* p = p_.data();
        const int at = lo + j + zb_;
        u64 c = row(p + at, sb + zb_, nb, x, negative);
        int i = at + nb;
        for (; c && i < 2 * L; ++i) {
            const u64 v = p[i];
            p[i] = negative ? v - c : v + c;
            c = negative ? v < c : p[i] < c;
        }
        written_top_ = std::max(written_top_, i - 1);
        return true;
    }

    // r -= a b when negative, else r += a b (submul_1, addmul_1), out of line
    // so that the long row keeps its carry in a register.
    [[gnu::noinline]] static u64 row(u64* r, const u64* a, int n, u64 b, bool negative)
    {
        return negative ? submul_1(r, a, n, b) : addmul_1(r, a, n, b);
    }

    static int low_zero_limbs(const u64* m, int L)
    {
        int z = 0;
        while (z + 1 < L && m[z] == 0) ++z;
        return z;
    }

private:
    const Shape& s_;
    int L_;
    const u64* b_;
    int zb_ = 0;
    Area<LC == 0 ? 0 : 2 * LC> p_;
    Area<LC> prev_, d_;
    // Mb 2^(8 c) at c (L + 1), c = 0 .. 7; one_row runs on heap limbs only
    // (at 8 limbs the two rows measured no slower than the copies).
    Area<LC == 0 ? 0 : 1> shifted_;
    unsigned formed_ = 0;                                    // bit c: that copy is formed
    int written_top_ = 0;  // the highest limb of P written since diff_top's last call
    int t_known_ = -2;     // diff_top's last t (-2: none yet), at its k
    int k_known_ = 0;
    bool valid_ = false;
    int pe_ = 0, ps_ = 0, k_ = 0;
};

// The limbs a step wrote into q since the last product, [lo, hi] (empty for
// lo > hi): QuotientProduct::update looks for the change of q only there.
struct Written {
    int lo, hi;
    void add(int a, int b)
    {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
};

// r = r + V, or r - V when subtract, for V = floor(m 2^pos) (m < 2^53): the
// carry or borrow runs up r as far as it goes and the one out of r[L - 1] is
// returned, so r holds the sum or difference modulo 2^(64 L) as add_n and
// sub_n give it. The limbs it writes go into w when Track.
template <bool Track>
u64 add_scaled(u64* r, int L, u64 m, i64 pos, bool subtract, Written& w)
{
    u64 lo, hi;
    int j;
    if (pos >= 0) {
        if (pos >= 64 * i64{L}) return 0;  // V beyond r's limbs: not reached, the callers' V lies below 2^n
        j = static_cast<int>(pos / 64);
        const int b = static_cast<int>(pos % 64);
        lo = m << b;
        hi = b ? m >> (64 - b) : 0;
    } else {
        j = 0;
        lo = pos > -64 ? m >> -pos : 0;
        hi = 0;
    }
    u64 c = 0;
    int i = j;
    for (; i < L; ++i) {
        const u64 v = i == j ? lo : i == j + 1 ? hi : 0;
        if (i > j + 1 && c == 0) break;
        const u64 x = r[i];
        if (subtract) {
            const u64 d = x - v;
            const u64 nb = (x < v) | (d < c);
            r[i] = d - c;
            c = nb;
        } else {
            const u64 t = x + v;
            const u64 nc = t < v;
            r[i] = t + c;
            c = nc | (r[i] < c);
        }
    }
    if constexpr (Track) w.add(j, i - 1);
    return c;
}

// r = a - b when subtract, else a + b: refine_wide's cases that take
// num_sub and num_add as they are, rare (a zero q, a step above q, q*b of
// the sign opposite to a's), kept out of line so that the register sums are
// inlined once.
template <int LC>
[[gnu::noinline]] void plain_sum(const Shape& s, Num<LC>& r, const Num<LC>& a, const Num<LC>& b, bool subtract)
{
    if (subtract)
        num_sub<LC>(s, r, a, b);
    else
        num_add<LC>(s, r, a, b);
}

// The refinement from 8 limbs up (widths 61 and more, so w >= 16), step for
// step num_refine_quotient's, with the same bits and fewer passes over the
// limbs. q*b comes from the product kept from step to step (QuotientProduct).
// Each step's values are those of num_sub, num_add and num_mul (num_sum,
// detail/value/FPNum.h); what changes is how they are formed:
//  - rem = a - q*b is only read through its sign, its exponent and its top 32
//    bits (the estimate, the stop test and quotient_settled read no other
//    bit), so its difference is not shifted into normal form: with lz its
//    leading zeros within n bits, the exponent is num_sum's ep - (lz - 1) and
//    the top 32 bits are bits n - 32 - (lz - 1) .. n - 1 - (lz - 1) of the
//    difference, zeros entering below as the shift would bring them. From
//    12 limbs up (width 93) those are found from the top without forming
//    the difference (QuotientProduct::diff_top): its limbs above the top
//    four where a and q*b differ cancel, so a step reads a few limbs there
//    where the difference wrote all L (fewer instructions from about 10
//    limbs up, measured).
//  - above 8 limbs the limbs each step writes into q are recorded
//    (Written), and the product's search for the change of q looks only
//    there: the other limbs are the last product's, so it finds the same
//    limbs and the product is the same exact integer.
//  - the step s is the double t = HighLong(rem) / HighLong(b) at the width:
//    t's 53-bit m at bits n - 54 .. n - 2 (num_from_double from width 16),
//    so S >> c = floor(m 2^(n-54-c)) has at most two non-zero limbs. With q
//    of the larger or equal exponent ep and d = ep - (s's exponent), q + s
//    of one sign is num_sum's (Q >> 1) + (S >> (d + 1)) = T / 2 for T =
//    (Q with bit 0 cleared) + 2 floor(m 2^(n-55-d)), an even number below
//    2^n; normalising doubles T / 2 back (k = 1) unless bit n - 2 of T / 2,
//    bit n - 1 of T, is set, when T / 2 stands (k = 0, exponent ep + 1). So
//    the step adds two limbs and a carry to q, and shifts q only when its
//    exponent grows. Of two signs it is Q - (S >> d), modulo 2^(64 L) as
//    sub_n leaves it, negated on a borrow, shifted by lz - 1 only when q
//    loses leading bits. A step of the larger exponent (or a zero q) takes
//    num_add and num_sub as they are.
// Reached by every division from width 61 (the corpus's at 64, 68, 69, 72,
// 100 and 128 to 1024, the square roots and series there).
template <int LC>
void refine_wide(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b, const QuotientCut* cut,
                 Arena<LC>& arena)
{
    const int L = limb_count<LC>(s), n = s.n;
    Num<LC> rem(s, arena.take(L)), step(s, arena.take(L)), qb(s, arena.take(L));
    Area<LC> shifted(L, arena.take(L));
    num_zero<LC>(s, q);
    const unsigned steps = static_cast<unsigned>(s.w / 4 - 1);
    const double hb = static_cast<double>(high_long(b.m.data(), L, n));
    QuotientProduct<LC> kept(s, b.m.data(), arena);
    // The record of q's written limbs, kept above 8 limbs (where the search
    // it narrows measured dearer than the record).
    Written written{0, L - 1};
    const auto wrote = [&](int lo, int hi) {
        if constexpr (LC == 0) written.add(lo, hi);
    };
    for (unsigned i = 0; i < steps; ++i) {
        u32 hr;
        if (i == 0 || q.e == 0) {
            // rem = a - 0 = a (num_sub with a zero second operand copies a).
            num_copy<LC>(s, rem, a);
            hr = high_long(rem.m.data(), L, n);
        } else {
            kept.update(q, written.lo, written.hi);
            if constexpr (LC == 0) written = Written{L, -1};
            qb.sign = q.sign ^ b.sign;
            qb.e = kept.product_exponent(q, b.e);
            const int sa = a.sign, sb = qb.sign ^ 1;
            // One exponent and two signs (nearly every step): num_sum's
            // difference a - q*b with d = 0, formed as q*b's mantissa is read.
            const bool fused = sa != sb && a.e == qb.e;
            if (!fused) kept.extract(qb.m.data());
            if (sa == sb) {
                plain_sum<LC>(s, rem, a, qb, true);
                hr = high_long(rem.m.data(), L, n);
            } else {
                // num_sum's difference: P of the larger exponent (a on a tie)
                // less Q >> d.
                const bool a_first = a.e >= qb.e;
                const Num<LC>& P = a_first ? a : qb;
                const Num<LC>& Q = a_first ? qb : a;
                const int sp = a_first ? sa : sb, sq = a_first ? sb : sa;
                const u64 d = static_cast<u64>(a_first ? i64{a.e} - qb.e : i64{qb.e} - a.e);
                u64* m = rem.m.data();
                const u64* qm = Q.m.data();
                if (d) {
                    shr_limbs<LC>(shifted.data(), qm, L, d);
                    qm = shifted.data();
                }
                int sign = sp;
                typename QuotientProduct<LC>::DiffTop top{};
                const bool from_top = LC == 0 && L >= 12 && fused && kept.diff_top(a.m.data(), top);
                if (from_top) {
                    if (top.borrow) sign = sq;
                } else if (fused ? kept.extract_sub(m, a.m.data()) : sub_n(m, P.m.data(), qm, L)) {
                    neg_n(m, m, L);
                    sign = sq;
                }
                const int lz = from_top ? top.lz : leading_zeros(m, L, n);
                if (lz == n) {
                    rem.sign = 0;
                    rem.e = 0;
                    hr = 0;
                } else {
                    rem.sign = sign;
                    rem.e = checked_exponent(i64{P.e} - (lz - 1));
                    const int lo = n - 32 - (lz - 1);  // >= -30: the difference is at least 1
                    if (from_top) {
                        hr = top.hr;
                    } else if (lo < 0) {
                        hr = static_cast<u32>(m[0] << -lo);
                    } else {
                        const int j = lo / 64, bb = lo % 64;
                        const u64 up = bb && j + 1 < L ? m[j + 1] << (64 - bb) : 0;
                        hr = static_cast<u32>((m[j] >> bb) | up);
                    }
                }
            }
            if (rem.e == 0 || static_cast<u32>(a.e) - static_cast<u32>(rem.e) > static_cast<u32>(n)) break;
        }
        const double t = static_cast<double>(hr) / hb;
        const bool subtract = rem.sign != b.sign;
        const DoubleBits v = double_bits(t);
        const int step_e = checked_exponent(i64{checked_exponent(i64{FP_BIAS} + v.q + 1 - n)} + rem.e - b.e);
        if (q.e == 0 || q.e < step_e) {
            num_from_double<LC>(s, step, t);
            step.e = step_e;
            plain_sum<LC>(s, q, q, step, subtract);
            wrote(0, L - 1);
        } else {
            const i64 d = i64{q.e} - step_e;
            u64* m = q.m.data();
            const int sq = subtract ? 1 : 0;
            if (q.sign == sq) {
                if (m[0] & 1) wrote(0, 0);
                m[0] &= ~u64{1};
                const i64 pos = n - 54 - d;
                if (pos >= 1)
                    add_scaled<LC == 0>(m, L, v.m, pos, false, written);
                else if (pos > -63)
                    add_scaled<LC == 0>(m, L, (v.m >> (1 - pos)) << 1, 0, false, written);
                if ((m[L - 1] >> ((n - 1) % 64)) & 1) {
                    shr_limbs<LC>(m, m, L, 1);
                    wrote(0, L - 1);
                    q.e = checked_exponent(i64{q.e} + 1);
                } else {
                    q.e = checked_exponent(i64{q.e});
                }
            } else {
                if (add_scaled<LC == 0>(m, L, v.m, n - 54 - d, true, written)) {
                    neg_n(m, m, L);
                    q.sign = sq;
                    wrote(0, L - 1);
                }
                const int lz = leading_zeros(m, L, n);
                if (lz == n) {
                    q.sign = 0;
                    q.e = 0;
                } else {
                    if (lz > 1) {
                        shl_limbs<LC>(m, L, lz - 1);
                        wrote(0, L - 1);
                    }
                    q.e = checked_exponent(i64{q.e} - (lz - 1));
                }
            }
        }
        if (cut && i + 1 < steps && quotient_settled<LC>(s, q, rem, *cut)) break;
    }
}

// q = the refinement of a / b (DIVISION above) on a and b at the unit
// exponent, step for step, ending early where cut says the sum it goes into
// is settled. q holds about 53 + 30 i bits after step i, so its low limbs are
// zero and the product q*b skips them.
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

// The refinement for a short divisor (detail/value/FPDivSmall.h), the same steps
// with the same bits, from width 33 (up to 32 the steps on registers measured
// as fast); false for the divisions it does not take, which the general
// refinement then runs from the start.
template <int LC>
bool short_refine(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b, const QuotientCut* cut)
{
    if (s.w <= 32 || !is_short_divisor(s, b.m.data())) return false;
    if (!cut)
        return short_divisor_quotient(s, q.m.data(), q.e, q.sign, a.m.data(), a.sign, b.m.data(), b.sign, nullptr,
                                      nullptr);
    struct Ctx {
        const Shape& s;
        Num<LC>& q;
        Num<LC> rem;
        const QuotientCut& cut;
    } ctx{s, q, Num<LC>(s), *cut};
    const ShortSettled settled = [](void* p, int q_e, int q_sign, int rem_e) {
        Ctx& c = *static_cast<Ctx*>(p);
        c.q.e = q_e;
        c.q.sign = q_sign;
        c.rem.e = rem_e;
        return quotient_settled<LC>(c.s, c.q, c.rem, c.cut);
    };
    return short_divisor_quotient(s, q.m.data(), q.e, q.sign, a.m.data(), a.sign, b.m.data(), b.sign, settled, &ctx);
}

// The refinement of a / b: a short divisor's from width 33, else
// refine_wide from 8 limbs up, where its passes pay (at 5 to 7 limbs the
// unrolled whole product measured faster), else num_refine_quotient.
template <int LC>
void refine(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b, Arena<LC>& arena,
            const QuotientCut* cut = nullptr)
{
    if (short_refine<LC>(s, q, a, b, cut)) return;
    if constexpr (LC == 0 || LC >= 8)
        refine_wide<LC>(s, q, a, b, cut, arena);
    else
        num_refine_quotient<LC>(s, q, a, b, cut);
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
void unit_divisor_quotient(const Shape& s, Num<LC>& q, const Num<LC>& a, const Num<LC>& b, Arena<LC>& arena)
{
    const int L = limb_count<LC>(s);
    const int n = s.n;
    const unsigned steps = static_cast<unsigned>(s.w / 4 - 1);
    const u64* ma = a.m.data();
    u64* mq = q.m.data();
    Area<LC> rem(L, arena.take(L));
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
        const bool negative = sub_n(r, ma, mq, L) != 0;
        mq[0] = low;
        if (negative) neg_n(r, r, L);
        const int len = n - leading_zeros(r, L, n);
        if (len == 0) break;
        BIGFP_ASSERT(len < n - 31);
        cut(r, r, len - 31);
        if (!negative) {
            mq[0] &= ~u64{1};
            r[0] &= ~u64{1};
            add_n(mq, mq, r, L);
        } else {
            sub_n(mq, mq, r, L);
        }
        BIGFP_ASSERT(leading_zeros(mq, L, n) == 1);
    }
}

template <int LC, int W = 0>
BigFP div_op(const BigFP& a, const BigFP& b, const BigFP* sum = nullptr, bool subtract = false)
{
    const Shape s(W ? W : a.GetWidth());
    Arena<LC> arena(s.L);
    Num<LC> x(s, arena.take(s.L)), y(s, arena.take(s.L)), q(s, arena.take(s.L));
    load(s, x, a);
    load(s, y, b);
    // The unit exponent; a's and b's enter at the end (DIVISION above).
    x.e = y.e = FP_BIAS - (s.n - 2);  // unit_exponent
    if (s.w >= 16 && is_unit_mantissa<LC>(s, y)) {
        unit_divisor_quotient<LC>(s, q, x, y, arena);
    } else if (sum) {
        const QuotientCut cut{sum->GetExponent(), sum->GetSign(), subtract ? 1 : 0,
                              i64{a.GetExponent()} - b.GetExponent()};
        refine<LC>(s, q, x, y, arena, &cut);
    } else {
        refine<LC>(s, q, x, y, arena);
    }
    q.e = checked_exponent(i64{q.e} + a.GetExponent() - b.GetExponent());
    BigFP out = blank(a);
    store(s, out, q);
    return out;
}

}  // namespace

// div_op at the limb count L, 1 to 7, for non-zero operands of one width
// (FPDivCounts.cpp).
BigFP div_counted(int L, const BigFP& a, const BigFP& b, const BigFP* sum, bool subtract);

}  // namespace bigfp::detail::div_steps
