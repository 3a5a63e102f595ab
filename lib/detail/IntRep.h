// detail/IntRep.h: a BigInt's digit array, for the library's own kernels
// (private; not installed).
//
// Int.cpp runs its digit kernels on it; FP.cpp loads a mantissa's digits into
// limbs and stores the result's limbs back without BigInt temporaries; the
// functions set or clear digits through set_digits and clear_low_bits. The
// width never changes through it: only digits[0 .. GetSize()) are touched.
#pragma once

#include "Int.h"

#include <cstdint>
#include <cstring>

// The one friend of BigInt.
struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return x.digits; }
    static const std::uint8_t* d(const BigInt& x) { return x.digits; }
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
