// FPRoots.cpp: the cube root and the Euclidean norm of BigFP.
//
//   cbrt                     real cube root
//   hypot                    sqrt(x^2 + y^2) without overflow of the squares
//
// Both are the nearest mode of the correctly rounded family, whose exact
// roots on limbs FPRounded.cpp holds.

#include "FP.h"

#include <limits>

// ---- cbrt(x) --------------------------------------------------------------------------
// cbrt(x, round_to_nearest) (FPRounded.cpp): the integer cube root of the
// mantissa shifted by a multiple of 3 bits and its exact remainder, so that
// the result is the nearest value of the cube root (ties to even); exact
// cubes are exact (cbrt(27) is 3, cbrt(-0.125) is -0.5).
BigFP cbrt(const BigFP& x) { return cbrt(x, std::round_to_nearest); }

// ---- hypot(x, y) ----------------------------------------------------------------------
// hypot(x, y, round_to_nearest) (FPRounded.cpp): the sum of the squares
// formed exactly (or with a sticky fraction far below the larger one), its
// integer root and remainder, so that the result is the nearest value of the
// norm; exact results are exact (hypot(3, 4) is 5). A result beyond the
// exponent range throws std::overflow_error; operands of different widths
// throw std::invalid_argument.
BigFP hypot(const BigFP& x, const BigFP& y) { return hypot(x, y, std::round_to_nearest); }
