// detail/limbs/Scale.h: the nearest integer to A 5^s 2^t, the one decimal scaling
// of the text conversions (private; not installed).
//
//   Nat, the nat_* steps   natural numbers in limb strings, on Limbs.h
//   ScaleWork              the scratch: on the stack up to kStackLimbs
//                          limbs a number, one heap block beyond
//   scaled                 round(A 5^s 2^t) to nearest, ties to even or up
//   decimal_digits         a natural number's decimal digits
//
// scaled is exact when its integers fit the scratch; otherwise 5^|s| is
// taken to g bits, which brackets the value, and g doubles until the bracket
// holds one nearest integer. Only a bracket around an exact half (or, when
// exactness is asked for, around an integer) stays open for every g, and
// such a value is a short decimal of a short binary value, whose integers
// fit once the scratch has grown: the exact step decides it.
//
// The error of the truncated power (pow5 in FPScale.cpp): each truncation to
// g bits errs by less than d = 2^(1-g) relative; a squaring doubles the
// error its operand carries, so the i-th square 5^(2^i) errs by up to
// (2^i - 1) d, and the product of those for k's bits with its own at most
// 64 truncations by (k + 64) d < 2^(c-g), c = slack_bits(k), to first
// order (the second order is covered by the bit c keeps in reserve). The
// bound grows with |s|, so a value within 2^-35 of a half at a huge |s| is
// bracketed as widely as it must be, and only g decides how often the
// bracket stays open.
#pragma once

#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace bigfp::detail {

using i64 = std::int64_t;

// A natural number d[0 .. len), d[len - 1] != 0 (len 0 for zero), in a slot
// of the scratch.
struct Nat {
    u64* d;
    int len;
};

inline int nat_bits(const Nat& x) { return x.len ? 64 * x.len - std::countl_zero(x.d[x.len - 1]) : 0; }

inline void nat_set(Nat& x, u64 v)
{
    x.d[0] = v;
    x.len = v ? 1 : 0;
}

inline void nat_copy(Nat& r, const Nat& a)
{
    std::copy(a.d, a.d + a.len, r.d);
    r.len = a.len;
}

inline bool nat_bit(const Nat& x, i64 i) { return i / 64 < x.len && ((x.d[i / 64] >> (i % 64)) & 1); }

// Whether bits 0 .. k - 1 of x are all zero.
inline bool nat_low_zero(const Nat& x, i64 k)
{
    if (k >= 64 * i64{x.len}) return x.len == 0;
    return zero_low_bits(x.d, static_cast<int>(k));
}

// x = x 2^s; the result fits the slot.
inline void nat_shl(Nat& x, i64 s)
{
    if (x.len == 0 || s == 0) return;
    const int grown = static_cast<int>((nat_bits(x) + s + 63) / 64);
    std::fill(x.d + x.len, x.d + grown, u64{0});
    x.len = grown;
    shl_limbs<0>(x.d, x.len, static_cast<int>(s));
}

// x = floor(x / 2^s).
inline void nat_shr(Nat& x, i64 s)
{
    if (x.len == 0 || s == 0) return;
    shr_limbs<0>(x.d, x.d, x.len, static_cast<std::uint64_t>(s));
    x.len = trimmed(x.d, x.len);
}

inline void nat_add_1(Nat& x, u64 v)
{
    if (x.len == 0) return nat_set(x, v);
    if (add_1(x.d, x.d, x.len, v)) x.d[x.len++] = 1;
}

// x = x - v for x >= v.
inline void nat_sub_1(Nat& x, u64 v)
{
    sub_1(x.d, x.d, x.len, v);
    x.len = trimmed(x.d, x.len);
}

// The scratch of scaled: kSlots numbers of cap limbs each, the last one
// holding A. On the stack up to kStackLimbs limbs a number (10240 bits: the
// exact step of every text of up to a few hundred digits, and g up to about
// 4800 bits), on the heap beyond.
class ScaleWork {
public:
    static constexpr int kSlots = 7;
    static constexpr int kStackLimbs = 160;
    static constexpr int kA = kSlots - 1;

    ScaleWork() : cap_(kStackLimbs) { base_ = local_.data(); }
    ScaleWork(const ScaleWork&) = delete;
    ScaleWork& operator=(const ScaleWork&) = delete;
    int cap() const { return cap_; }
    // Slot i, empty.
    Nat slot(int i) { return Nat{base_ + static_cast<std::size_t>(i) * static_cast<std::size_t>(cap_), 0}; }
    // A, as the last fill left it.
    Nat a() { return Nat{slot(kA).d, a_len_}; }
    void set_a_len(int len) { a_len_ = len; }
    // At least cap limbs a number; the contents are lost.
    void grow(int cap)
    {
        if (cap <= cap_) return;
        heap_.reset(new u64[static_cast<std::size_t>(kSlots) * static_cast<std::size_t>(cap)]);
        base_ = heap_.get();
        cap_ = cap;
    }

private:
    std::array<u64, static_cast<std::size_t>(kSlots) * kStackLimbs> local_;
    int cap_;
    int a_len_ = 0;
    u64* base_;
    std::unique_ptr<u64[]> heap_;
};

// How a value exactly half-way between two integers rounds: to the even one,
// up (the value known to lie a little above A 5^s 2^t, as when further
// digits of a text were dropped) or down (a little below it).
enum class Tie { even, up, down };

// The steps of scaled (FPScale.cpp). Each writes R into slot 0 of the
// scratch, A its slot kA; exact (when not null) is set to whether
// A 5^s 2^t is the integer R itself.
void round_exact(ScaleWork& w, i64 s, i64 t, Tie tie, Nat& R, bool* exact);
// False when the bracket from g bits of 5^|s| does not decide R (or, with
// exact asked for, whether the value is R), or does not fit the slots.
bool round_approx(ScaleWork& w, i64 s, i64 t, int g, Tie tie, Nat& R, bool* exact);
// The bits of the exact step for A of abits bits: 5^|s| and the shifts.
i64 exact_bits(int abits, i64 s, i64 t);

// R = the nearest integer to A 5^s 2^t (ties as tie says), in slot 0 of w,
// for a result below 2^rbits; fill(Nat&) writes A, of at most abits bits and
// its len set, into the slot it is given. The exact step when its integers
// fit the slots, else the bracket with g doubling; beyond the slots, larger
// ones on the heap. exact, when not null, receives whether A 5^s 2^t = R.
template <class Fill>
Nat scaled(ScaleWork& w, int abits, i64 s, i64 t, int rbits, Fill fill, Tie tie = Tie::even, bool* exact = nullptr)
{
    const i64 exact_size = exact_bits(abits, s, t);
    for (;;) {
        const i64 room = 64 * i64{w.cap()} - 192;
        if (room >= abits) {
            Nat A = w.slot(ScaleWork::kA);
            fill(A);
            w.set_a_len(A.len);
            Nat R = w.slot(0);
            if (exact_size <= room) {
                round_exact(w, s, t, tie, R, exact);
                return R;
            }
            for (i64 g = rbits + 64; 2 * g + abits <= room; g *= 2)
                if (round_approx(w, s, t, static_cast<int>(g), tie, R, exact)) return R;
        }
        const i64 need = std::max<i64>(std::min(exact_size, 4 * (i64{rbits} + 64) + abits), 2 * (64 * i64{w.cap()}));
        w.grow(static_cast<int>(std::min<i64>((need + 255) / 64, INT_MAX / ScaleWork::kSlots)));
    }
}

// The nearest value with an n - 1 bit mantissa to A 5^s 2^e (ties as tie
// says): the mantissa R, 2^(n-2) <= R < 2^(n-1), in slot 0 of w, and j, its
// value R 2^j; j enters as an estimate of floor(log2 value) - (n - 2). exact,
// when not null, receives whether the value is R 2^j itself.
//
// R is the nearest integer to value / 2^j. R of n bits or more takes j + 1,
// R below 2^(n-2) takes j - 1; R = 2^(n-2) exactly may come from a value just
// below the binade, whose nearest lies on the finer grid below, so j - 1 is
// tried and taken when its R stays below 2^(n-1) (when it does not, that R is
// 2^(n-1), the same value, and so is its exactness).
template <class Fill>
Nat nearest_mantissa(ScaleWork& w, int abits, i64 s, i64 e, int n, Fill fill, Tie tie, bool* exact, i64& j)
{
    const auto at = [&](i64 jj) { return scaled(w, abits, s, e - jj, n + 2, fill, tie, exact); };
    bool below_tried = false;
    Nat R{nullptr, 0};
    for (;;) {
        R = at(j);
        const int b = nat_bits(R);
        if (b > n - 1) {
            ++j;
            continue;
        }
        if (b < n - 1) {
            --j;
            continue;
        }
        const bool bottom = nat_low_zero(R, n - 2);  // R = 2^(n-2)
        if (bottom && !below_tried) {
            below_tried = true;
            Nat r2 = at(j - 1);
            if (nat_bits(r2) == n - 1) {
                R = r2;
                --j;
            } else {
                R = w.slot(0);
                std::fill(R.d, R.d + (n - 2) / 64 + 1, u64{0});
                R.d[(n - 2) / 64] = u64{1} << ((n - 2) % 64);
                R.len = (n - 2) / 64 + 1;
            }
        }
        return R;
    }
}

// R's decimal digits, most significant first, into out (room for 20 (len +
// 1) characters); returns their count (0 for zero). R is consumed.
int decimal_digits(Nat& R, char* out);

}  // namespace bigfp::detail
