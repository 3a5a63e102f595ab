// detail/limbs/NearestDouble.h: a binary value rounded to the nearest double, for
// the conversions of BigInt (Int.cpp) and BigFP (FP.cpp) to double (private;
// not installed).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bigfp::detail {

// v * 2^s rounded to the nearest double, ties to even, in integer arithmetic
// (so whatever the floating-point rounding mode), subnormals included; +inf
// when the result is beyond the largest finite double, for the caller to
// report. When v stands for a longer value whose lower bits were dropped, its
// lowest bit must be or'ed with whether any of them was non-zero (a sticky
// bit), and v must then have at least 55 bits, two more than a double keeps,
// so that the sticky bit lies below the rounding bit.
inline double nearest_double(std::uint64_t v, std::int64_t s)
{
    if (v == 0) return 0.0;
    const std::int64_t lead = std::bit_width(v) - 1 + s;  // 2^lead <= v * 2^s < 2^(lead+1)
    if (lead > 1023) return std::numeric_limits<double>::infinity();
    if (lead < -1075) return 0.0;  // below half the least subnormal, 2^-1075
    // The lowest bit a double keeps: 53 bits from the top, never below 2^-1074.
    const std::int64_t low = std::max<std::int64_t>(lead - 52, -1074);
    const std::int64_t drop = low - s;  // at most 64, since lead >= -1075
    if (drop <= 0) return std::ldexp(static_cast<double>(v), static_cast<int>(s));  // exact
    const std::uint64_t kept = drop >= 64 ? 0 : v >> drop;
    const std::uint64_t rest = drop >= 64 ? v : v & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const std::uint64_t r = kept + ((rest > half || (rest == half && (kept & 1))) ? 1 : 0);
    // r <= 2^53, and r * 2^low is a double (or beyond the largest one).
    return std::ldexp(static_cast<double>(r), static_cast<int>(low));
}

// m[0..L) * 2^s rounded to the nearest F (float, double or long double),
// ties to even, in integer arithmetic, subnormals included; +inf when the
// result is beyond F's largest finite value. The kept bits (at most
// digits + 1) are assembled 32 at a time from the top, each partial value an
// integer below 2^digits, so every step is exact in F.
template <class F>
F nearest_binary(const std::uint64_t* m, int L, std::int64_t s)
{
    using L64 = std::numeric_limits<F>;
    while (L > 0 && m[L - 1] == 0) --L;
    if (L == 0) return F(0);
    const std::int64_t bits = 64 * std::int64_t{L - 1} + std::bit_width(m[L - 1]);
    const std::int64_t lead = bits - 1 + s;  // 2^lead <= value < 2^(lead+1)
    if (lead >= L64::max_exponent) return L64::infinity();
    // The lowest bit F keeps: digits from the top, never below its least subnormal.
    const std::int64_t low = std::max<std::int64_t>(lead - (L64::digits - 1), L64::min_exponent - L64::digits);
    const std::int64_t drop = low - s;  // bits of m below this index are dropped
    const auto bit = [&](std::int64_t i) {
        return i >= 0 && i < 64 * std::int64_t{L} && ((m[i / 64] >> (i % 64)) & 1) != 0;
    };
    // Bits [from, from + 32) of m, those beyond it 0.
    const auto chunk = [&](std::int64_t from) {
        std::uint64_t c = 0;
        for (std::int64_t i = 31; i >= 0; --i) c = (c << 1) | (bit(from + i) ? 1 : 0);
        return c;
    };
    const std::int64_t first = std::max<std::int64_t>(drop, 0);
    F r = 0;
    for (std::int64_t top = ((bits - first + 31) / 32) * 32 + first; top > first; top -= 32) {
        r = r * F(4294967296.0) + F(chunk(top - 32));
    }
    if (drop > 0) {
        bool sticky = false;
        for (std::int64_t i = 0; i < drop - 1 && !sticky; ++i) sticky = bit(i);
        const bool odd = bit(drop);
        if (bit(drop - 1) && (sticky || odd)) r += 1;  // r + 1 <= 2^digits: exact
        return std::ldexp(r, static_cast<int>(low));
    }
    return std::ldexp(r, static_cast<int>(s));
}

}  // namespace bigfp::detail
