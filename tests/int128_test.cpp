// 128-bit integers, built twice: with the GNU extensions (std::integral holds
// for them) and without (it does not); both builds must take them exactly.
// BIGFP_TEST_GNU_EXTENSIONS says which build this is (tests/CMakeLists.txt).
#include "FP.h"
#include "Int.h"

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/integers.h"

#include <gtest/gtest.h>

#include <concepts>
#include <stdexcept>

#ifdef __SIZEOF_INT128__

using support::i128;
using support::pow2;
using support::u128;

// Each build reaches the path it names.
#if BIGFP_TEST_GNU_EXTENSIONS
static_assert(std::integral<i128>, "the GNU build sees the 128-bit types as std::integral");
#elif defined(__GLIBCXX__)
// Holds for libstdc++ in strict ISO mode, so it is asked only where __GLIBCXX__ shows that
// library; another standard library may answer differently.
static_assert(!std::integral<i128>, "the ISO build sees them as no std::integral (libstdc++)");
#endif

namespace {

TEST(Int128, ConvertedExactly)
{
    // One bit beyond what 64-bit types hold, so a conversion through long long would lose it.
    const i128 big = i128{1} << 100;
    EXPECT_TRUE(support::Is(BigInt(32, big), 32, pow2(100)));
    EXPECT_TRUE(support::Is(BigInt(32, -big), 32, -pow2(100)));
    EXPECT_TRUE(support::Same(BigFP(32, big), ldexp(BigFP(32, 1), 100)));
    // The value is -(2^100 + 1), 101 significant bits; going through a double (53 bits) would drop
    // the final 1.
    EXPECT_TRUE(support::Same(BigFP(32, -big - 1), -(ldexp(BigFP(32, 1), 100) + 1)));
    EXPECT_TRUE(support::Is(BigInt(32, ~u128{0}), 32, pow2(128) - 1));
    EXPECT_TRUE(support::Is(BigInt(16, ~u128{0}), 16, -1));  // modulo 256^16
    // 2^100 is a multiple of 2^32, so the four low digits hold just the 5.
    EXPECT_TRUE(support::Is(BigInt(4, big + 5), 4, 5));
    EXPECT_TRUE(support::Is(BigInt16(big), 16, pow2(100)));
    // Width 17 gives the all-ones value a zero top digit, so it stays 2^128 - 1; at width 16 it
    // would read as -1.
    EXPECT_TRUE(support::Same(BigFP16(~u128{0}), BigFP(16, BigInt(17, ~u128{0}))));
    // At width 16 (95 bits) truncated toward zero.
    EXPECT_TRUE(support::Same(BigFP(16, ~u128{0}), support::make_fp(16, 0, pow2(94) * 2 - 1, 33)));
}

TEST(Int128, ConvertedBack)
{
    // 2^127 itself does not fit the signed type, so 2^126 is negated first and then doubled, and
    // no step overflows.
    const i128 lowest = -(i128{1} << 126) * 2;  // -2^127
    const i128 highest = ~lowest;
    EXPECT_TRUE(static_cast<i128>(BigInt(32, lowest)) == lowest);
    EXPECT_TRUE(static_cast<i128>(BigInt(17, highest)) == highest);
    // The 1 is added in BigInt at width 32, where 2^127 still fits; the cast back is then one past
    // the largest value.
    EXPECT_THROW((void)static_cast<i128>(BigInt(32, highest) + 1), std::overflow_error);
    EXPECT_TRUE(static_cast<u128>(BigInt(32, ~u128{0})) == ~u128{0});
    EXPECT_THROW((void)static_cast<u128>(BigInt(32, -1)), std::overflow_error);
    EXPECT_TRUE(static_cast<i128>(ldexp(BigFP32(-1), 127)) == lowest);
    EXPECT_THROW((void)static_cast<i128>(ldexp(BigFP32(1), 127)), std::overflow_error);
    EXPECT_TRUE(static_cast<u128>(BigFP32(7.75)) == 7);
}

TEST(Int128, MixedForms)
{
    // The low 1 sits 100 bits below the top one, so a mixed form that rounded the integer to a
    // double would fail these rows.
    const i128 big = (i128{1} << 100) + 1;
    const BigFP32 x = big;
    EXPECT_EQ(x == big, 1);
    EXPECT_TRUE(support::Same(x - big, BigFP(32, 0)));
    EXPECT_TRUE(support::Is(BigInt32(3) * big, 32, 3 * (pow2(100) + 1)));
    EXPECT_EQ(BigInt(8, 0) < big, 1);
    // 7 - (2^100 + 1) is 6 - 2^100; at width 8 the 2^100 vanishes modulo 2^64 and the digits hold
    // 6.
    EXPECT_TRUE(support::Is(BigInt(8, 7) - big, 8, 6 - pow2(100)));
}

}  // namespace

#endif
