// detail/IntRep.h: a BigInt's digit array, for the library's own kernels
// (private; not installed).
//
// Int.cpp runs its digit kernels on it; FP.cpp loads a mantissa's digits into
// limbs and stores the result's limbs back without BigInt temporaries. The
// width never changes through it: only digits[0 .. GetSize()) are touched.
#pragma once

#include "Int.h"

#include <cstdint>

// The one friend of BigInt.
struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return x.digits; }
    static const std::uint8_t* d(const BigInt& x) { return x.digits; }
};
