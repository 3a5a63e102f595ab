// detail/value/FPConst.h: the constants that depend on the width alone (private;
// not installed).
//
//   TableValue, WidthConstants, width_constants   the table (gen/FPConstTable.cpp)
//   PiConstants, pi_steps, ln2_steps              the steps that compute it
//
// pi, 2 pi, pi/2 and ln 2 at a width are fixed by the width: each is what its
// steps (FPFunc.cpp) give. The table holds them for every width from
// kTableFirstWidth to kTableLastWidth and for the wider widths of
// kTableWideWidths in gen/FPConstTable.cpp (about 43 KB of digits), a committed
// source written by those steps (gen/FPConstWrite.h, through the target
// const_table); the steps read no entry of the table, so the file is the same
// whichever table the library that writes it holds. const_table_test
// recomputes every entry and fails while one differs, so an entry is bit for
// bit what the steps give at its width, and the steps themselves run only
// beyond the table. The table is read-only data: nothing is computed lazily
// and no value shares storage with it.
#pragma once

#include "FP.h"

#include <cstdint>

namespace bigfp::detail {

inline constexpr int kTableFirstWidth = 8;
inline constexpr int kTableLastWidth = 128;
// Widths beyond kTableLastWidth that have entries, increasing: where cos, sin
// and log would otherwise spend most of their time forming the constant.
inline constexpr int kTableWideWidths[] = {192, 256, 384, 512, 768, 1024};

// A positive value of width w: its w - 4 mantissa digits, least significant
// first, and its biased exponent.
struct TableValue {
    const std::uint8_t* digits;
    int exponent;
};

struct WidthConstants {
    TableValue pi, two_pi, half_pi, ln2;
};

// The entries of width w, or nullptr outside the table.
const WidthConstants* width_constants(int w);

// pi_help's pi at width w, and the 2.0 * pi and pi / 2.0 of the reductions.
struct PiConstants {
    BigFP pi, two_pi, half_pi;
};
PiConstants pi_steps(int w);

// log(x)'s ln 2 at width w: 2.0 * log_help(sqrt(2)).
BigFP ln2_steps(int w);

}  // namespace bigfp::detail
