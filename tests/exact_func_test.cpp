// exact_func_test.cpp: the functions whose results are exact: floor, ceil,
// round, fmod, frexp and ldexp.
//
//   ExactFuncIntegral     floor, ceil and round at halves and next to integers
//   ExactFuncFmod         fmod's sign and its exact remainders
//   ExactFuncFrexp        frexp and ldexp at the ends of the range
//   ExactFuncErrors       a table of the error paths and their exception types
//   ExactFuncAgainstMpfr  each of them on random operands against MPFR's exact
//                         results, field for field
//
// Environment:
//   BIGFP_TEST_SCALE=f    1000 f cases per operation and width (support/scale.h)

#include "support/assertions.h"
#include "support/model.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace support;

// Every test here runs at each of these widths. The tables therefore hold operands and expected
// results as functions of the width, and one row is rebuilt for 16, 32 and 64.
const int kWidths[] = {16, 32, 64};

// BigFP(w, d) as a function of the width.
std::function<BigFP(int)> value(double d)
{
    // d is captured by value because the closure sits in a table row and is called long after
    // value() has returned. The BigFP itself is built only at that call, so setting up the tables
    // does no BigFP arithmetic.
    return [d](int w) { return BigFP(w, d); };
}

// 2^e at width w.
BigFP pow2_fp(int w, int e) { return ldexp(BigFP(w, 1), e); }

// ---- ExactFuncIntegral, ExactFuncFmod, ExactFuncFrexp: tables ----------------------

struct IntegralCase {
    const char* what;
    std::function<BigFP(int)> x;
    // The expected results are built at the same width as x, since the checks compare complete
    // BigFP values and not just numbers.
    std::function<BigFP(int)> floor_, ceil_, round_;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter. Without
// it a failing row would appear as the raw bytes of its std::function members.
void PrintTo(const IntegralCase& c, std::ostream* os) { *os << c.what; }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where ties to even would give 2 and
// -2. The steps of ulps_from count in magnitude, so -1 applied to -3 lands just above -3, with
// floor -3 and ceil -2. A negative operand whose result is zero, such as ceil(-0.5), must equal
// plain BigFP(w, 0). 2^90 + 1/2 spans 92 bits, so its half bit lies near the low end of the
// mantissa at width 16.
const IntegralCase kIntegral[] = {
    {"0.5", value(0.5), value(0), value(1), value(1)},
    {"-0.5", value(-0.5), value(-1), value(0), value(-1)},
    {"1.5", value(1.5), value(1), value(2), value(2)},
    {"-1.5", value(-1.5), value(-2), value(-1), value(-2)},
    {"2.5", value(2.5), value(2), value(3), value(3)},
    {"-2.5", value(-2.5), value(-3), value(-2), value(-3)},
    {"0.25", value(0.25), value(0), value(1), value(0)},
    {"-0.75", value(-0.75), value(-1), value(0), value(-1)},
    {"3", value(3), value(3), value(3), value(3)},
    {"-3", value(-3), value(-3), value(-3), value(-3)},
    {"0", value(0), value(0), value(0), value(0)},
    {"|x| one unit below 3", [](int w) { return ulps_from(BigFP(w, 3), -1); }, value(2), value(3), value(3)},
    {"|x| one unit above 3", [](int w) { return ulps_from(BigFP(w, 3), 1); }, value(3), value(4), value(3)},
    {"-3 + one unit", [](int w) { return ulps_from(BigFP(w, -3), -1); }, value(-3), value(-2), value(-3)},
    {"-3 - one unit", [](int w) { return ulps_from(BigFP(w, -3), 1); }, value(-4), value(-3), value(-3)},
    {"1/2 - one unit", [](int w) { return ulps_from(BigFP(w, 0.5), -1); }, value(0), value(1), value(0)},
    {"-1/2 + one unit", [](int w) { return ulps_from(BigFP(w, -0.5), -1); }, value(-1), value(0), value(0)},
    {"2.5 + one unit", [](int w) { return ulps_from(BigFP(w, 2.5), 1); }, value(2), value(3), value(3)},
    {"2^-1000", [](int w) { return pow2_fp(w, -1000); }, value(0), value(1), value(0)},
    {"-2^-1000", [](int w) { return 0.0 - pow2_fp(w, -1000); }, value(-1), value(0), value(0)},
    {"2^90 + 1/2", [](int w) { return pow2_fp(w, 90) + BigFP(w, 0.5); }, [](int w) { return pow2_fp(w, 90); },
     [](int w) { return pow2_fp(w, 90) + BigFP(w, 1); }, [](int w) { return pow2_fp(w, 90) + BigFP(w, 1); }},
    {"-(2^90 + 1/2)", [](int w) { return 0.0 - (pow2_fp(w, 90) + BigFP(w, 0.5)); },
     [](int w) { return 0.0 - (pow2_fp(w, 90) + BigFP(w, 1)); }, [](int w) { return 0.0 - pow2_fp(w, 90); },
     [](int w) { return 0.0 - (pow2_fp(w, 90) + BigFP(w, 1)); }},
    {"2^1000 + 2^950", [](int w) { return pow2_fp(w, 1000) + pow2_fp(w, 950); },
     [](int w) { return pow2_fp(w, 1000) + pow2_fp(w, 950); }, [](int w) { return pow2_fp(w, 1000) + pow2_fp(w, 950); },
     [](int w) { return pow2_fp(w, 1000) + pow2_fp(w, 950); }},
};

class ExactFuncIntegral : public ::testing::TestWithParam<IntegralCase> {};

TEST_P(ExactFuncIntegral, FloorCeilRound)
{
    const IntegralCase& c = GetParam();
    for (int w : kWidths) {
        // The width is a loop variable and not part of the test parameter, so only this trace
        // tells which width failed.
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(w));
        const BigFP x = c.x(w);
        EXPECT_TRUE(Same(floor(x), c.floor_(w))) << "floor";
        EXPECT_TRUE(Same(ceil(x), c.ceil_(w))) << "ceil";
        EXPECT_TRUE(Same(round(x), c.round_(w))) << "round";
    }
}

// The table has to be defined above this line: both are initialised dynamically, in order of
// definition within the file. ValuesIn turns each row into a test of its own.
INSTANTIATE_TEST_SUITE_P(Table, ExactFuncIntegral, ::testing::ValuesIn(kIntegral));

struct FmodCase {
    const char* what;
    // want is the exact remainder x - n y, where n is x / y truncated toward zero.
    std::function<BigFP(int)> x, y, want;
};

void PrintTo(const FmodCase& c, std::ostream* os) { *os << c.what; }

// Truncating the quotient gives the remainder the dividend's sign: -7 / 2 truncates to -3, and -7
// + 6 = -1. The powers of two follow from 2 being -1 modulo 3: even exponents leave 1, odd ones
// leave 2, so -2^101 leaves -2. In the rows with 2^100000 and 2^-1000000 the quotient has far more
// bits than a mantissa at these widths, so it cannot be formed as a BigFP on the way.
const FmodCase kFmod[] = {
    {"fmod(7, 2) = 1", value(7), value(2), value(1)},
    {"fmod(-7, 2) = -1", value(-7), value(2), value(-1)},
    {"fmod(7, -2) = 1", value(7), value(-2), value(1)},
    {"fmod(-7, -2) = -1", value(-7), value(-2), value(-1)},
    {"fmod(6, 3) = 0", value(6), value(3), value(0)},
    {"fmod(-6, 3) = 0", value(-6), value(3), value(0)},
    {"fmod(5.5, 2) = 1.5", value(5.5), value(2), value(1.5)},
    {"fmod(1, 3) = 1", value(1), value(3), value(1)},
    {"fmod(-1, 3) = -1", value(-1), value(3), value(-1)},
    {"fmod(0, 5) = 0", value(0), value(5), value(0)},
    {"fmod(2^100, 3) = 1", [](int w) { return pow2_fp(w, 100); }, value(3), value(1)},
    {"fmod(-2^101, 3) = -2", [](int w) { return 0.0 - pow2_fp(w, 101); }, value(3), value(-2)},
    {"fmod(2^100000, 3) = 1", [](int w) { return pow2_fp(w, 100000); }, value(3), value(1)},
    {"fmod(2^-10, 2^-20) = 0", [](int w) { return pow2_fp(w, -10); }, [](int w) { return pow2_fp(w, -20); }, value(0)},
    {"fmod(0.75, 2^-1000000) = 0", value(0.75), [](int w) { return pow2_fp(w, -1000000); }, value(0)},
    {"fmod(2^-20, 2^-10) = 2^-20", [](int w) { return pow2_fp(w, -20); }, [](int w) { return pow2_fp(w, -10); },
     [](int w) { return pow2_fp(w, -20); }},
};

class ExactFuncFmod : public ::testing::TestWithParam<FmodCase> {};

TEST_P(ExactFuncFmod, ExactWithTheSignOfTheDividend)
{
    const FmodCase& c = GetParam();
    for (int w : kWidths) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(w));
        // Both operands are built at the same w; mixed widths are an error, which kErrors covers.
        EXPECT_TRUE(Same(fmod(c.x(w), c.y(w)), c.want(w)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExactFuncFmod, ::testing::ValuesIn(kFmod));

// frexp and ldexp at the ends of the range (support::range_ends) and between.
TEST(ExactFuncFrexp, RoundTripsAtTheRangeEnds)
{
    for (int w : kWidths) {
        const RangeEnds r = range_ends(w);
        const struct {
            const char* what;
            BigFP x;
            // The exponent expected when |f| lies in [1/2, 1): 1 = 0.5 * 2^1 gives 1, and 3 *
            // 2^-40 = 0.75 * 2^-38 gives -38.
            int e;
        } rows[] = {
            {"max", r.max, r.max_exp},
            {"-max", 0.0 - r.max, r.max_exp},
            {"min", r.min, r.min_exp},
            {"-min", 0.0 - r.min, r.min_exp},
            {"next above min", ulps_from(r.min, 1), r.min_exp},
            {"1", BigFP(w, 1), 1},
            {"-0.75", BigFP(w, -0.75), 0},
            {"0.5", BigFP(w, 0.5), 0},
            {"3 * 2^-40", ldexp(BigFP(w, 3), -40), -38},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", width " + std::to_string(w));
            // Preset so that a frexp that leaves e unwritten fails the next check.
            int e = 12345;
            const BigFP f = frexp(row.x, &e);
            EXPECT_EQ(e, row.e);
            EXPECT_TRUE(IsNormal(f));
            EXPECT_EQ(f.GetSign(), row.x.GetSign());
            // With f in this interval, only one pair (f, e) satisfies f * 2^e = x, so this check
            // and the round trip below fix the result completely. Zero has no such pair and is
            // tested after the loop.
            EXPECT_TRUE(abs(f) >= 0.5 && abs(f) < 1.0) << show(f);
            EXPECT_TRUE(Same(ldexp(f, e), row.x));
            EXPECT_TRUE(Same(ldexp(row.x, -e), f));
        }
        // Nonzero at the start, so the check for 0 below shows that frexp writes the exponent for
        // a zero operand too.
        int e = 7;
        EXPECT_TRUE(Same(frexp(BigFP(w, 0), &e), BigFP(w, 0)));
        EXPECT_EQ(e, 0);
        // Zero stays zero under any shift, so even INT_MAX must not raise the overflow that
        // ldexp(max, 1) does.
        EXPECT_TRUE(Same(ldexp(BigFP(w, 0), INT_MAX), BigFP(w, 0)));
        // ldexp exactly to the ends and back.
        EXPECT_TRUE(Same(ldexp(ldexp(r.max, -(r.max_exp - 1)), r.max_exp - 1), r.max));
        // The inner shift brings min into [1, 2) and the outer one returns it to the very bottom
        // of the range. That last shift must not throw, while one step further, ldexp(min, -1) in
        // kErrors, must.
        EXPECT_TRUE(Same(ldexp(ldexp(r.min, -(r.min_exp - 1)), r.min_exp - 1), r.min));
    }
}

// ---- ExactFuncErrors ----------------------------------------------------------------

// The error paths of fmod, frexp and ldexp, and the exception type of each.
const ErrorCase kErrors[] = {
    {"fmod(1, 0)", [](int w) { fmod(BigFP(w, 1), BigFP(w, 0)); }, Throws::Domain},
    {"fmod(0, 0)", [](int w) { fmod(BigFP(w, 0), BigFP(w, 0)); }, Throws::Domain},
    {"ldexp(max, 1)", [](int w) { ldexp(range_ends(w).max, 1); }, Throws::Overflow},
    {"ldexp(min, -1)", [](int w) { ldexp(range_ends(w).min, -1); }, Throws::Underflow},
    {"fmod of two widths", [](int w) { fmod(BigFP(w, 1), BigFP(w + 4, 1)); }, Throws::Invalid},
    {"frexp(x, nullptr)", [](int w) { frexp(BigFP(w, 1), nullptr); }, Throws::Invalid},
};

class ExactFuncErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExactFuncErrors, ThrowTheirType)
{
    ExpectThrowsItsKind(GetParam(), kWidths);
}

INSTANTIATE_TEST_SUITE_P(Table, ExactFuncErrors, ::testing::ValuesIn(kErrors));

// ---- ExactFuncAgainstMpfr ------------------------------------------------------------

// Values from 2^-4 to 2^(n + 8) and their negatives, so that every split of
// integer and fraction bits occurs, and integers themselves; biased mantissas
// (support::mantissa: runs, all ones, powers of two, ...), so that rounding
// carries through every bit.
BigFP integral_operand(Rng& g, int w)
{
    // n is 96, 224 and 480 at the three widths. The range reaches 8 binades past n, so some
    // operands are so large that they have no fraction bits and must come back unchanged.
    const int n = 8 * (w - 4);
    // Using floor, itself under test, to make operands hides no error: whatever value it returns
    // is handed to BigFP and MPFR alike.
    if (g.below(4) == 0) return floor(support::in_binades(g, w, 0, n + 8));
    return support::in_binades(g, w, -4, n + 8);
}

TEST(ExactFuncAgainstMpfr, FloorCeilRoundAgainstMpfr)
{
    widest_mpfr_range();
    const int cases = scaled(1000);
    for (int w : kWidths) {
        // Adding w gives each width its own random sequence. Case i depends on all draws before
        // it, so replaying a failure means starting from the seed and running up to i.
        const std::uint64_t seed = 0x666c72ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(seed_note(seed, w, i));
            const BigFP x = integral_operand(g, w);
            // r has room for any integer result in full, including a carry into a new power of
            // two, so the MPFR calls below do not round and ref_nearest alone brings the result to
            // the width.
            Mpfr xm(mbits(w)), r(2 * mbits(w) + 128);
            to_mpfr(xm, x);
            mpfr_floor(r, xm);
            EXPECT_TRUE(Same(floor(x), ref_nearest(w, r))) << "floor of " << show(x);
            mpfr_ceil(r, xm);
            EXPECT_TRUE(Same(ceil(x), ref_nearest(w, r))) << "ceil of " << show(x);
            // mpfr_round takes halves away from zero, the same rule as the table above; mpfr_rint
            // with MPFR_RNDN would take them to even.
            mpfr_round(r, xm);
            EXPECT_TRUE(Same(round(x), ref_nearest(w, r))) << "round of " << show(x);
        }
    }
}

TEST(ExactFuncAgainstMpfr, FmodAgainstMpfr)
{
    widest_mpfr_range();
    const int cases = scaled(1000);
    for (int w : kWidths) {
        const std::uint64_t seed = 0x666d6fULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(seed_note(seed, w, i));
            // Quotients from below 1 to 2^3000, either sign each.
            const long ey = static_cast<long>(g.below(200)) - 100;
            // ex - ey runs from -4 to 2995. At the low end |x| < |y| and the remainder is x
            // itself; at the high end the quotient is thousands of bits long, well beyond the
            // mantissa even at width 64.
            const long ex = ey + static_cast<long>(g.below(3000)) - 4;
            const BigFP x = support::in_binades(g, w, ex, ex), y = support::in_binades(g, w, ey, ey);
            Mpfr xm(mbits(w)), ym(mbits(w)), r(mbits(w));
            to_mpfr(xm, x);
            to_mpfr(ym, y);
            // The ternary value 0 says that MPFR did not round. ASSERT ends the test otherwise,
            // since a rounded remainder could not serve as an exact reference.
            ASSERT_EQ(mpfr_fmod(r, xm, ym, MPFR_RNDN), 0);  // the remainder is exact at x's precision
            EXPECT_TRUE(Same(fmod(x, y), ref_nearest(w, r))) << "fmod(" << show(x) << ", " << show(y) << ")";
        }
    }
}

TEST(ExactFuncAgainstMpfr, FrexpAndLdexpAgainstMpfr)
{
    widest_mpfr_range();
    const int cases = scaled(1000);
    for (int w : kWidths) {
        const std::uint64_t seed = 0x667278ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(seed_note(seed, w, i));
            // These exponents leave room for the shift below: at most 1000000000 + 1000000 in
            // magnitude, which an int holds.
            const BigFP x = support::in_binades(g, w, -1000000000, 1000000000);
            Mpfr xm(mbits(w)), f(mbits(w));
            to_mpfr(xm, x);
            mpfr_exp_t me = 0;
            // mpfr_frexp also puts the fraction in [1/2, 1), so exponent and fraction compare
            // directly, with no offset. f has the precision of xm, so the fraction is exact.
            mpfr_frexp(&me, f, xm, MPFR_RNDN);
            int e = 0;
            const BigFP got = frexp(x, &e);
            EXPECT_EQ(e, static_cast<long>(me));
            EXPECT_TRUE(Same(got, ref_nearest(w, f)));
            // ldexp by a random shift that stays within the range.
            const int k = static_cast<int>(g.below(2000001)) - 1000000;
            Mpfr s(mbits(w));
            // Multiplying by a power of two changes only the exponent, and s has the precision of
            // xm, so the reference is exact.
            mpfr_mul_2si(s, xm, k, MPFR_RNDN);
            EXPECT_TRUE(Same(ldexp(x, k), ref_nearest(w, s))) << "ldexp by " << k;
        }
    }
}

}  // namespace
