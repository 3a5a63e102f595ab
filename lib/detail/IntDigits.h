// detail/IntDigits.h: a BigInt's digits written from a digit string
// (private; not installed).
#pragma once

#include "Int.h"

#include <cstdint>

namespace bigfp::detail {

// Sets x's n digits to d[0 .. n-1], least significant first; d must not
// overlap x. Defined in Int.cpp, the one file that reaches the digits.
void set_digits(BigInt& x, const std::uint8_t* d);

}  // namespace bigfp::detail
