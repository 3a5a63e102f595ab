// detail/IntDigits.h: a BigInt's digits written from outside Int.cpp
// (private; not installed).
#pragma once

#include "Int.h"

#include <cstdint>

namespace bigfp::detail {

// Defined in Int.cpp, the one file that reaches the digits.
//
// Sets x's n digits to d[0 .. n-1], least significant first; d must not
// overlap x.
void set_digits(BigInt& x, const std::uint8_t* d);
// Clears x's k lowest bits, 0 <= k <= 8.
void clear_low_bits(BigInt& x, int k);

}  // namespace bigfp::detail
