// The mixed forms of BigFP with every integer type, against MPFR, and the
// cases that used to meet the integer through a double or an int. (BigInt's:
// mixed_int_test.cpp; the conversions: conversions_test.cpp.)
#include "FP.h"
#include "Int.h"

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/integers.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/outcome.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using namespace support;

namespace {

// ---- Mixed forms with every integer type ------------------------------------------

// The sign of x - c, exactly, by MPFR.
int order(const BigFP& x, const BigFP& c)
{
    support::Mpfr a(8 * x.GetWidth()), b(8 * c.GetWidth());
    support::to_mpfr(a, x);
    support::to_mpfr(b, c);
    const int o = mpfr_cmp(a, b);
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

template <class T>
void CheckFPWithInteger(std::uint64_t seed)
{
    Rng rng(seed);
    const std::vector<T> vs = support::values_of<T>(rng, 40);
    for (const int w : {8, 9, 12, 13, 16, 20, 21, 32}) {
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const T v = vs[i];
            const mpz_class V = mpz_of(v);
            const BigFP c = converted(w, V);
            const BigFP x = support::in_binades(rng, w, -4, 140, static_cast<int>(rng.below(2)));
            SCOPED_TRACE(support::seed_note(seed, w, static_cast<int>(i)) + ", v " + V.get_str() + ", x " +
                         support::show(x));
            EXPECT_TRUE(Same(BigFP(w, v), c));
            EXPECT_TRUE(support::Ordered(x, v, order(x, c)));
            EXPECT_TRUE(support::Ordered(v, x, -order(x, c)));
            EXPECT_TRUE(SameOutcome([&] { return x + v; }, [&] { return c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return v + x; }, [&] { return c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return x - v; }, [&] { return -c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return v - x; }, [&] { return c - x; }));
            EXPECT_TRUE(SameOutcome([&] { return x * v; }, [&] { return x * c; }));
            EXPECT_TRUE(SameOutcome([&] { return v * x; }, [&] { return x * c; }));
            EXPECT_TRUE(SameOutcome([&] { return x / v; }, [&] { return x / c; }));
            EXPECT_TRUE(SameOutcome([&] { return v / x; }, [&] { return c / x; }));
            BigFP y = x;
            EXPECT_TRUE(SameOutcome([&] { return y -= v; }, [&] { return -c + x; }));
            // Where the double holds v and converts it exactly, the double
            // form's bits.
            if (w >= 11 && abs(V) <= pow2(53)) {
                const double d = static_cast<double>(v);
                EXPECT_TRUE(SameOutcome([&] { return x + v; }, [&] { return x + d; }));
                EXPECT_TRUE(SameOutcome([&] { return x - v; }, [&] { return x - d; }));
                EXPECT_TRUE(SameOutcome([&] { return x * v; }, [&] { return x * d; }));
                EXPECT_TRUE(SameOutcome([&] { return v / x; }, [&] { return d / x; }));
            }
        }
    }
}

TEST(MixedIntegers, FPWithEveryIntegerType)
{
    support::for_each_integer_type([]<class T>(int i) { CheckFPWithInteger<T>(23001 + 2 * i); });
}

// 2^53 + 1 is no double: it used to meet x through 2^53, so that x == n was 0
// and x - n was 1.
TEST(MixedIntegers, NoTripThroughADouble)
{
    const long long n = (1LL << 53) + 1;
    const BigFP32 x = n;
    EXPECT_EQ(x == n, 1);
    EXPECT_EQ(x != n, 0);
    EXPECT_TRUE(Same(x - n, BigFP(32, 0)));
    EXPECT_TRUE(Same(n - x, BigFP(32, 0)));
    EXPECT_TRUE(Same(x * n, converted(32, mpz_of(n) * mpz_of(n))));
    EXPECT_EQ(BigFP16(n) < n + 1, 1);
    // Assignment converts as construction does.
    BigFP32 y = 0.5;
    y = n;
    EXPECT_TRUE(Same(y, converted(32, mpz_of(n))));
    BigFP z(8, 0);
    z = 1073741825;  // 31 bits: exact at width 8, where the double form kept 30
    EXPECT_TRUE(Same(z, converted(8, 1073741825)));
    BigInt16 k;
    k = 1LL << 40;
    EXPECT_TRUE(support::Is(k, 16, pow2(40)));
    BigInt m(8, 0);
    m = ~0ull;
    EXPECT_TRUE(support::Is(m, 8, -1));
    const unsigned long long u = ~0ull;
    EXPECT_EQ(BigFP16(u) == u, 1);
    EXPECT_EQ(BigInt16(u) == u, 1);
    // A BigInt used to meet a long long cut to an int.
    EXPECT_TRUE(support::Is(BigInt(16, 1) + (1LL << 40), 16, pow2(40) + 1));
    EXPECT_EQ(BigInt(16, 0) < 4000000000u, 1);
    // At width 8 (31 bits) the integer is exact where the double form kept 30.
    EXPECT_TRUE(Same(BigFP(8, 0) + 1073741825, converted(8, 1073741825)));
}

}  // namespace
