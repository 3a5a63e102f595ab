// detail/FPConst.h: the constants that depend on the width alone (private;
// not installed).
//
//   TableValue, WidthConstants, width_constants   the generated table
//   PiConstants, pi_steps, ln2_steps              the steps that compute it
//
// pi, 2 pi, pi/2 and ln 2 at a width are fixed by the width: each is what its
// steps (FPFunc.cpp) give. The build runs those steps once per width from
// kTableFirstWidth to kTableLastWidth, in gen/FPConstGen.cpp linked with a
// build of the library whose table is empty (gen/FPConstEmpty.cpp), and
// compiles the results into the library (FPConstTable.cpp in the build tree).
// So an entry is bit for bit what the steps give at its width, and the steps
// themselves run only beyond the table. The table is read-only data: nothing
// is computed lazily and no value shares storage with it.
#pragma once

#include "FP.h"

#include <cstdint>

namespace bigfp::detail {

inline constexpr int kTableFirstWidth = 8;
inline constexpr int kTableLastWidth = 64;

// A positive value of width w: its w - 4 mantissa digits, least significant
// first, and its biased exponent.
struct TableValue {
    const std::uint8_t* digits;
    int exponent;
};

struct WidthConstants {
    TableValue pi, two_pi, half_pi, ln2;
};

// The entries of width w, or nullptr outside the table (and in the build
// that writes it).
const WidthConstants* width_constants(int w);

// pi_help's pi at width w, and the 2.0 * pi and pi / 2.0 of the reductions.
struct PiConstants {
    BigFP pi, two_pi, half_pi;
};
PiConstants pi_steps(int w);

// log(x)'s ln 2 at width w: 2.0 * log_help(sqrt(2)).
BigFP ln2_steps(int w);

}  // namespace bigfp::detail
