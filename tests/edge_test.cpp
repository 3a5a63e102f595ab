// edge_test.cpp: conversions at the widest widths.
//
// Oracle: GMP for the integer part of a BigFP (its exact value truncated
// toward zero, in range or not). Values are built from their fields
// (support::make_fp).

#include "support/bridge.h"
#include "support/model.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using namespace support;

// ---- The integer part at the widest widths ---------------------------------------------

// trunc((-1)^s M 2^E), exactly.
mpz_class TruncOf(int s, const mpz_class& M, long E)
{
    mpz_class v;
    if (E >= 0)
        mpz_mul_2exp(v.get_mpz_t(), M.get_mpz_t(), static_cast<mp_bitcnt_t>(E));
    else
        mpz_tdiv_q_2exp(v.get_mpz_t(), M.get_mpz_t(), static_cast<mp_bitcnt_t>(-E));
    return s ? mpz_class(-v) : v;
}

// BigInt(n, x) is trunc(x) when it lies in -2^(8n-1) .. 2^(8n-1) - 1 and
// std::overflow_error otherwise, whatever the mantissa's width against n.
void ExpectIntegerPart(int n, const BigFP& x, int s, const mpz_class& M, long E)
{
    const mpz_class v = TruncOf(s, M, E);
    const bool fits = v >= min_of(n) && v <= max_of(n);
    SCOPED_TRACE("BigInt(" + std::to_string(n) + ", " + show(x) + ")");
    if (fits) {
        const BigInt r(n, x);
        EXPECT_EQ(int_mismatch(r, n, v), "");
    } else {
        EXPECT_THROW(BigInt(n, x), std::overflow_error);
    }
}

// The rule where the temporary of the conversion is narrowest: the integer
// part's leading bit at 8n - 2, 8n - 1 (only -2^(8n-1) fits) and 8n, for
// BigInt widths n below, at and above the mantissa's width w - 4, with
// mantissas at the bottom and the top of the binade and just inside them.
TEST(MaxWidth, IntegerPartAtTheTopBitOfTheWidth)
{
    struct Case {
        int w;  // the BigFP's width
        int n;  // the BigInt's width
    };
    const Case cases[] = {{8, 4},  {8, 5},  {8, 8},  {9, 4},  {9, 5},   {9, 6},  {12, 8},
                          {12, 9}, {16, 8}, {16, 12}, {16, 13}, {16, 16}, {72, 68}, {72, 69}, {72, 4}};
    for (const Case& c : cases) {
        const int p = mbits(c.w) - 1;  // significant bits
        const mpz_class bottom = pow2(p - 1), top = pow2(p) - 1;
        for (const mpz_class& M : {bottom, mpz_class(bottom + 1), mpz_class(top - 1), top}) {
            for (long lead : {8L * c.n - 2, 8L * c.n - 1, 8L * c.n}) {
                const long E = lead - (p - 1);  // M's leading bit lands at 2^lead
                for (int s : {0, 1}) ExpectIntegerPart(c.n, make_fp(c.w, s, M, E), s, M, E);
            }
        }
    }
}

// The conversions named by the width limits, at the limits. A BigInt of
// BIGINT_MAX_WIDTH is 64 MiB, so only the cases that once failed run there,
// one value at a time.
TEST(MaxWidth, IntegerPartAtTheWidestBigInt)
{
    const int N = BIGINT_MAX_WIDTH;
    {
        const BigInt r(N, BigFP(16, 7));
        EXPECT_EQ(r.GetSize(), N);
        EXPECT_TRUE(r == 7);
    }
    {
        const BigInt r(N, BigFP(16, -7));
        EXPECT_TRUE(r == -7);
    }
    {
        // -2^(8N-1), the most negative value, fits; 2^(8N-1) does not.
        const BigFP x = ldexp(BigFP(16, -1), 8 * N - 1);
        const BigInt r(N, x);
        EXPECT_EQ(r.GetDigit(N - 1), 0x80);
        EXPECT_EQ(r.GetDigit(0), 0);
        EXPECT_EQ(r.LeadingEqualBits(), 0);
        EXPECT_TRUE(r < 0);
        EXPECT_THROW(BigInt(N, -x), std::overflow_error);
    }
}

TEST(MaxWidth, ConversionsOfTheWidestBigFP)
{
    const int W = FP_MAX_WIDTH;
    const BigFP x(W, -7);
    EXPECT_EQ(static_cast<long long>(x), -7);
    EXPECT_EQ(static_cast<double>(x), -7.0);
    EXPECT_TRUE(BigInt(8, x) == -7);
    EXPECT_TRUE(BigFP(W, -7LL) == x);
    EXPECT_TRUE(BigFP(W, -7.0) == x);
    EXPECT_TRUE(BigFP(W, "-7e0") == x);
    EXPECT_TRUE(BigFP(W, BigInt(8, -7)) == x);
    BigFP narrow(8, 0);
    narrow = x;
    EXPECT_TRUE(narrow == BigFP(8, -7));
    EXPECT_THROW(BigFP(W + 1, 7), std::length_error);
    EXPECT_THROW(BigInt(BIGINT_MAX_WIDTH + 1, 7), std::length_error);
}

}  // namespace
