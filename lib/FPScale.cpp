// FPScale.cpp: the nearest integer to A 5^s 2^t on limbs, the decimal
// scaling that to_chars, from_chars, to_string and the text reader share.
//
//   Steps on naturals   nat_mul, nat_add, nat_sub, nat_cmp, nat_divrem
//   The power           pow5, slack_bits
//   The rounding        round_exact, round_approx (scaled in detail/limbs/Scale.h)
//   Digits              decimal_digits
//
// The bracket and its error bound are stated in detail/limbs/Scale.h.

#include "detail/limbs/Scale.h"

#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace bigfp::detail {

namespace {

// r = a b, r apart from a and b.
void nat_mul(Nat& r, const Nat& a, const Nat& b)
{
    if (a.len == 0 || b.len == 0) {
        r.len = 0;
        return;
    }
    if (std::min(a.len, b.len) >= kKaratsubaLimbs && mul_scratch(a.len, b.len) > kMulStack) {
        // Long operands: Karatsuba and Toom-3 with scratch from the heap (the
        // product is the exact one, as the basecase's).
        std::vector<u64> ws(static_cast<std::size_t>(mul_scratch(a.len, b.len)));
        mul(r.d, a.d, a.len, b.d, b.len, ws.data());
    } else {
        mul(r.d, a.d, a.len, b.d, b.len);
    }
    r.len = trimmed(r.d, a.len + b.len);
}

// x = x - y for x >= y.
void nat_sub(Nat& x, const Nat& y)
{
    if (y.len == 0) return;
    const u64 borrow = sub_n(x.d, x.d, y.d, y.len);
    if (borrow) sub_1(x.d + y.len, x.d + y.len, x.len - y.len, borrow);
    x.len = trimmed(x.d, x.len);
}

// x = x + y.
void nat_add(Nat& x, const Nat& y)
{
    if (x.len < y.len) {
        std::fill(x.d + x.len, x.d + y.len, u64{0});
        x.len = y.len;
    }
    u64 c = add_n(x.d, x.d, y.d, y.len);
    if (c) c = add_1(x.d + y.len, x.d + y.len, x.len - y.len, c);
    if (c) x.d[x.len++] = c;
}

int nat_cmp(const Nat& a, const Nat& b)
{
    if (a.len != b.len) return a.len < b.len ? -1 : 1;
    return cmp_n(a.d, b.d, a.len);
}

// q = floor(u / v) and u = u mod v times 2^z, v = v 2^z for the z that sets
// v's top bit (the comparisons of a remainder with v are unchanged by it);
// v != 0. The slots hold two limbs more than u.
void nat_divrem(Nat& q, Nat& u, Nat& v)
{
    const int z = std::countl_zero(v.d[v.len - 1]);
    nat_shl(v, z);
    nat_shl(u, z);
    if (u.len < v.len) {
        q.len = 0;
        return;
    }
    const int m = u.len - v.len;
    if (v.len >= 2 && divrem_large_pays(u.len, v.len)) {
        // Long operands (digit counts in the tens of thousands): the
        // divide-and-conquer division, whose quotient and remainder are the
        // exact ones, as the long division's; v is normalised already, so
        // its remainder is u mod v in the same shifted form.
        std::vector<u64> work(static_cast<std::size_t>(divrem_large_scratch(u.len, v.len) + v.len));
        u64* rem = work.data() + divrem_large_scratch(u.len, v.len);
        divrem_large(q.d, rem, u.d, u.len, v.d, v.len, work.data());
        std::copy(rem, rem + v.len, u.d);
        std::fill(u.d + v.len, u.d + u.len, u64{0});
    } else {
        u.d[u.len] = 0;
        divrem_normalized(q.d, u.d, m, v.d, v.len);
    }
    q.len = trimmed(q.d, m + 1);
    u.len = trimmed(u.d, v.len);
}

// The nearest integer to q 2^-k (k >= 1), halves up, into j, and whether
// q 2^-k lies exactly half-way.
bool nearest_of(Nat& j, const Nat& q, i64 k)
{
    nat_copy(j, q);
    nat_shr(j, k);
    const bool up = nat_bit(q, k - 1);
    if (up) nat_add_1(j, 1);
    return up && nat_low_zero(q, k - 1);
}

// 5^k for k = 0 .. 27, the powers within one limb.
constexpr std::array<u64, 28> kPow5 = [] {
    std::array<u64, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = 5 * p[i - 1];
    return p;
}();

// Exact powers up to this many one-limb products are formed by them.
constexpr u64 kPow5OneLimbSteps = 8;

// 5^k into p, each product kept to its top g bits by truncation (g = 0:
// every bit): p 2^pe <= 5^k < p 2^pe / (1 - 2^(c-g)), c = slack_bits(k)
// (detail/limbs/Scale.h). inexact: a dropped bit was 1 (5^j is odd, so any
// truncation drops one). base and t are scratch.
void pow5(Nat& p, Nat& base, Nat& t, u64 k, int g, i64& pe, bool& inexact)
{
    i64 be = 0;
    pe = 0;
    inexact = false;
    nat_set(p, 1);
    if (g == 0 && k <= kPow5OneLimbSteps * (kPow5.size() - 1)) {
        // Short exact powers: 5^k as 5^27 5^27 ... 5^(k mod 27) by one-limb
        // products, the same integer as the squarings give, in fewer passes.
        for (; k; k -= std::min<u64>(k, kPow5.size() - 1)) {
            const u64 c = mul_1(p.d, p.d, p.len, kPow5[std::min<u64>(k, kPow5.size() - 1)]);
            if (c) p.d[p.len++] = c;
        }
        return;
    }
    nat_set(base, 5);
    auto keep = [g, &inexact](Nat& x, i64& e) {
        const int b = nat_bits(x);
        if (g == 0 || b <= g) return;
        if (!nat_low_zero(x, b - g)) inexact = true;
        nat_shr(x, b - g);
        e += b - g;
    };
    for (; k; k >>= 1) {
        if (k & 1) {
            nat_mul(t, p, base);
            std::swap(p, t);
            pe += be;
            keep(p, pe);
        }
        if (k > 1) {
            nat_mul(t, base, base);
            std::swap(base, t);
            be *= 2;
            keep(base, be);
        }
    }
}

// The bits of the bound: (k + 64) 2^(1-g) <= 2^(max(bitlen k, 6) + 2 - g),
// one more in reserve.
int slack_bits(u64 k) { return std::max(static_cast<int>(std::bit_width(k)), 6) + 3; }

// log2 5 from above, for sizes.
constexpr double kLog2Of5Above = 2.3220;

// Whether a value half-way above the integer f rounds up to f + 1.
bool half_up(Tie tie, bool f_odd) { return tie == Tie::up || (tie == Tie::even && f_odd); }

}  // namespace

i64 exact_bits(int abits, i64 s, i64 t)
{
    const i64 as = s < 0 ? -s : s, at = t < 0 ? -t : t;
    return abits + static_cast<i64>(kLog2Of5Above * static_cast<double>(as)) + at + 64;
}

void round_exact(ScaleWork& w, i64 s, i64 t, Tie tie, Nat& R, bool* exact)
{
    Nat p = w.slot(1), base = w.slot(2), tmp = w.slot(3), num = w.slot(4);
    const Nat A = w.a();
    const u64 k = static_cast<u64>(s < 0 ? -s : s);
    if (k < kPow5.size()) {
        // 5^k in one limb (the short texts and digit counts): the same
        // integers as the general step below, by one-limb products and
        // quotients.
        const u64 f = kPow5[k];
        if (s >= 0 && t >= 0) {  // A 5^s 2^t, an integer
            nat_copy(R, A);
            if (R.len) {
                const u64 c = mul_1(R.d, R.d, R.len, f);
                if (c) R.d[R.len++] = c;
            }
            nat_shl(R, t);
            if (exact) *exact = true;
            return;
        }
        if (s >= 0) {  // the nearest integer to A 5^s 2^t, t < 0
            nat_copy(num, A);
            if (num.len) {
                const u64 c = mul_1(num.d, num.d, num.len, f);
                if (c) num.d[num.len++] = c;
            }
            const bool half = nearest_of(R, num, -t);
            if (half && !half_up(tie, !(R.d[0] & 1))) nat_sub_1(R, 1);
            if (exact) *exact = nat_low_zero(num, -t);
            return;
        }
        if (t >= 0) {  // floor(A 2^t / 5^k) and its remainder r: up when 2r > 5^k
            nat_copy(R, A);
            nat_shl(R, t);
            const u64 r = divrem_1(R.d, R.d, R.len, Divisor1(f));  // 2r < 2 5^27 < 2^64
            R.len = trimmed(R.d, R.len);
            if (exact) *exact = r == 0;
            if (2 * r > f || (2 * r == f && half_up(tie, R.len && (R.d[0] & 1)))) nat_add_1(R, 1);
            return;
        }
    }
    i64 pe = 0;
    bool inexact = false;
    pow5(p, base, tmp, k, 0, pe, inexact);
    if (s >= 0) {
        nat_mul(num, A, p);
        if (t >= 0) {
            nat_copy(R, num);
            nat_shl(R, t);
            if (exact) *exact = true;
        } else {
            const bool half = nearest_of(R, num, -t);
            if (half && !half_up(tie, !(R.d[0] & 1))) nat_sub_1(R, 1);
            if (exact) *exact = nat_low_zero(num, -t);
        }
    } else {
        nat_copy(num, A);
        nat_shl(num, std::max<i64>(t, 0));
        nat_shl(p, std::max<i64>(-t, 0));
        nat_divrem(tmp, num, p);  // tmp the quotient, num the remainder
        nat_copy(R, tmp);
        if (exact) *exact = num.len == 0;
        nat_shl(num, 1);
        const int c = nat_cmp(num, p);
        if (c > 0 || (c == 0 && half_up(tie, R.len && (R.d[0] & 1)))) nat_add_1(R, 1);
    }
}

// The value lies in [lo, hi] 2^e, the bracket widened by 2^(c+1-g) relative
// for P's error; R is the one nearest integer of that bracket, if it holds
// one. With ties up the rounding of every point of the bracket is that of
// its ends (halves up is monotone), so a half at lo does not keep it open;
// with ties down a half at either end does.
// Whether the value is R: with P exact the bracket is the value; with P
// truncated, 5^|s| >= 2^g and R < 2^(g-64) rule out an integer for s >= 0,
// and for s < 0 they do unless A has at least the bits of 5^|s|, when the
// step leaves the decision to a larger g or the exact step.
bool round_approx(ScaleWork& w, i64 s, i64 t, int g, Tie tie, Nat& R, bool* exact)
{
    Nat p = w.slot(1), base = w.slot(2), lo = w.slot(3), hi = w.slot(4), jh = w.slot(5);
    const Nat A = w.a();
    i64 pe = 0;
    bool inexact = false;
    const u64 k = static_cast<u64>(s < 0 ? -s : s);
    pow5(p, base, lo, k, g, pe, inexact);  // lo, base: scratch
    if (exact && inexact && s < 0 && nat_bits(A) >= nat_bits(p) + pe) return false;
    const int widen = g - slack_bits(k) - 1;
    i64 e = 0;
    if (s >= 0) {
        // A P 2^(t + pe) <= value < that / (1 - 2^(c-g)).
        nat_mul(lo, A, p);
        nat_copy(hi, lo);
        if (inexact) {  // hi = lo + (lo >> widen) + 1
            nat_copy(base, lo);
            nat_shr(base, widen);
            nat_add_1(base, 1);
            nat_add(hi, base);
        }
        e = t + pe;
    } else {
        // Z = A 2^(t - pe) / P >= value > Z (1 - 2^(c-g)), Z from one
        // division with at least g quotient bits.
        const i64 sh = std::max<i64>(0, g + nat_bits(p) - nat_bits(A));
        nat_copy(hi, A);
        nat_shl(hi, sh);
        nat_divrem(lo, hi, p);  // lo the quotient, hi the remainder
        const bool whole = !inexact && hi.len == 0;
        nat_copy(hi, lo);
        if (!whole) nat_add_1(hi, 1);
        if (inexact) {
            nat_copy(base, lo);
            nat_shr(base, widen);
            nat_add_1(base, 1);
            if (nat_cmp(lo, base) < 0) return false;
            nat_sub(lo, base);
        }
        e = t - pe - sh;
    }
    if (e > -1) {  // an integer already; keep a binary point below it
        if (nat_bits(hi) + e + 1 + 128 > 64 * i64{w.cap()}) return false;
        nat_shl(lo, e + 1);
        nat_shl(hi, e + 1);
        e = -1;
    }
    const bool half_l = nearest_of(R, lo, -e);
    if (nat_cmp(lo, hi) == 0) {  // the value itself: P exact, no remainder
        if (exact) *exact = nat_low_zero(lo, -e);
        if (half_l && !half_up(tie, !(R.d[0] & 1))) nat_sub_1(R, 1);
        return true;
    }
    if (half_l && tie != Tie::up) return false;
    const bool half_h = nearest_of(jh, hi, -e);
    if ((half_h && tie == Tie::down) || nat_cmp(R, jh) != 0) return false;
    // lo < hi: P truncated or a remainder left, so the value is no integer
    // (by the rule above, the case that could be one having returned).
    if (exact) *exact = false;
    return true;
}

int decimal_digits(Nat& R, char* out)
{
    constexpr u64 kChunk = 10000000000000000000ull;  // 10^19
    const Divisor1 chunk(kChunk);
    // The chunks from the low end: 19 digits each, the top one without its
    // leading zeros. The characters are written from the end of a block of
    // 20 per limb and moved to the front.
    const int room = 20 * (R.len + 1);
    char* end = out + room;
    char* p = end;
    while (R.len) {
        u64 c = divrem_1(R.d, R.d, R.len, chunk);
        R.len = trimmed(R.d, R.len);
        for (int i = 0; i < 19 && (R.len || c); ++i) {
            *--p = static_cast<char>('0' + c % 10);
            c /= 10;
        }
    }
    const int count = static_cast<int>(end - p);
    std::memmove(out, p, static_cast<std::size_t>(count));
    return count;
}

}  // namespace bigfp::detail
