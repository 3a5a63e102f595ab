// detail/NearestDouble.h: a binary value rounded to the nearest double, for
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

}  // namespace bigfp::detail
