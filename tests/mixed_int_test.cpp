// The mixed forms of BigInt with every integer type, against GMP.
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

// Every operand exists twice, as a BigInt or T and as the GMP integers A and V, and each result is
// held against the same operation done on A and V.
template <class T>
void CheckIntWithInteger(std::uint64_t seed)
{
    Rng rng(seed);
    // Drawn once, so each width meets the same values, while A is drawn afresh for every pair; an
    // added draw or width changes the operands after it.
    const std::vector<T> vs = support::values_of<T>(rng, 40);
    for (const int n : {4, 5, 8, 9, 16, 17, 24, 32}) {
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const T v = vs[i];
            const mpz_class V = mpz_of(v);
            const mpz_class A = support::int_value(rng, n);
            const BigInt a = support::make_int(n, A);
            SCOPED_TRACE(support::seed_note(seed, n, static_cast<int>(i)) + ", v " + V.get_str() + ", a " +
                         A.get_str());
            EXPECT_TRUE(support::Is(BigInt(n, v), n, V));
            // The order is that of the exact values, also where v is too wide for n bytes: at
            // width 4, a = 0 is below v = 2^32, whose low four bytes are all zero.
            EXPECT_TRUE(support::Ordered(a, v, sgn(A - V)));
            EXPECT_TRUE(support::Ordered(v, a, sgn(V - A)));
            EXPECT_TRUE(support::Is(a + v, n, A + V));
            EXPECT_TRUE(support::Is(v + a, n, A + V));
            EXPECT_TRUE(support::Is(a - v, n, A - V));
            EXPECT_TRUE(support::Is(v - a, n, V - A));
            EXPECT_TRUE(support::Is(a * v, n, A * V));
            EXPECT_TRUE(support::Is(v * a, n, A * V));
            if (V != 0) {
                EXPECT_TRUE(support::Is(a / v, n, support::tdiv_q(A, V)));
                EXPECT_TRUE(support::Is(a % v, n, support::tdiv_r(A, V)));
                BigInt b = a;
                EXPECT_TRUE(support::Is(b /= v, n, support::tdiv_q(A, V)));
            } else if (A != 0) {
                // Reached with V zero and A non-zero; 0 / 0 is not tried.
                EXPECT_THROW(a / v, std::domain_error);
            }
            if (A != 0) {
                EXPECT_TRUE(support::Is(v / a, n, support::tdiv_q(V, A)));
                EXPECT_TRUE(support::Is(v % a, n, support::tdiv_r(V, A)));
            }
            BigInt b = a;
            EXPECT_TRUE(support::Is(b += v, n, A + V));
            // Works on the sum the line above left in b: A = 5, V = 3 gives 8, then 24.
            EXPECT_TRUE(support::Is(b *= v, n, (A + V) * V));
        }
    }
}

TEST(MixedIntegers, IntWithEveryIntegerType)
{
    // The step of 2 keeps these seeds even (23002, 23004, ...), apart from the odd ones of the
    // BigFP test.
    support::for_each_integer_type([]<class T>(int i) { CheckIntWithInteger<T>(23002 + 2 * i); });
}

}  // namespace
