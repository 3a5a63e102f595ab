// detail/IntRep.h: the one friend of BigInt (private; not installed).
//
// Its digits, writable: Int.cpp's operators pass them to the kernels of
// detail/Kernels.h, and the working-precision layer of detail/Ext.h moves
// mantissas to and from its limbs through them. Writers keep BigInt's
// invariant: the width never changes, only digit values do.
#pragma once

#include "Int.h"

#include <cstdint>

struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return x.digits; }
    static const std::uint8_t* d(const BigInt& x) { return x.digits; }
};
