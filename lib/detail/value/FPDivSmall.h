// detail/value/FPDivSmall.h: the division's refinement for a divisor of one limb
// (private; not installed). Used by FPDiv.cpp, defined in FPDivSmall.cpp.
#pragma once

#include "detail/value/FPNum.h"

namespace bigfp::detail {

// A divisor mantissa (normal, at width w >= 16) is short when its bits lie in
// the 64 below its headroom bit, n - 65 .. n - 2: every integer below 2^64
// and every double, times any power of two.
inline bool is_short_divisor(const Shape& s, const u64* mb)
{
    const int low = s.n - 65;  // >= 31 from width 16
    for (int i = 0; i < low / 64; ++i)
        if (mb[i]) return false;
    return low % 64 == 0 || (mb[low / 64] & ((u64{1} << (low % 64)) - 1)) == 0;
}

// What the caller's sum tests after each step, as quotient_settled does:
// q's exponent and sign (its limbs are the caller's), and rem's exponent.
using ShortSettled = bool (*)(void* ctx, int q_e, int q_sign, int rem_e);

// The refinement of a / b (FPDiv.cpp, DIVISION) for a and b at the unit
// exponent, b short and not a power of two, w >= 16: q's limbs mq, its
// exponent and sign, step for step the same bits; settled (may be null)
// ends the steps as the caller's cut does. false where the steps leave the
// cases this route covers (q changes its exponent or sign, a step above q,
// the product's normalising shift not decided by the bits kept): the caller
// then runs the general refinement from the start, which writes every field
// of q again.
bool short_divisor_quotient(const Shape& s, u64* mq, int& q_e, int& q_sign, const u64* ma, int a_sign, const u64* mb,
                            int b_sign, ShortSettled settled, void* ctx);

}  // namespace bigfp::detail
