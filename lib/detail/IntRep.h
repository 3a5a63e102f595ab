// detail/IntRep.h: the one friend of BigInt (private; not installed).
//
// Its digits, writable: Int.cpp's operators pass them to the kernels of
// detail/Kernels.h, FP.cpp loads mantissas into its limbs (detail/Limbs.h)
// and stores results back, the working-precision layer of detail/Ext.h moves
// mantissas to and from its limbs, and the functions set or clear digits
// through set_digits and clear_low_bits. Writers keep BigInt's invariant:
// the width never changes, only digit values do.
#pragma once

#include "Int.h"

#include <cstdint>
#include <cstring>

struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return x.digits; }
    static const std::uint8_t* d(const BigInt& x) { return x.digits; }
    // Zero at width n, 4 <= n <= 64, digits inside the object (BigInt(n, 0)
    // without the checks).
    static BigInt inline_zero(int n) noexcept { return BigInt(n, BigInt::InlineZero{}); }
};

namespace bigfp::detail {

// Sets x's n digits to d[0 .. n-1], least significant first; d must not
// overlap x.
inline void set_digits(BigInt& x, const std::uint8_t* d)
{
    std::memcpy(BigIntRep::d(x), d, static_cast<std::size_t>(x.GetSize()));
}

// Clears x's k lowest bits, 0 <= k <= 8.
inline void clear_low_bits(BigInt& x, int k) { BigIntRep::d(x)[0] &= static_cast<std::uint8_t>(0xFF << k); }

}  // namespace bigfp::detail
