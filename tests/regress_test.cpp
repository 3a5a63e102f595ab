// regress_test: minimal cases of faults that the fuzz targets found.
//
// Each test names the input that failed and what the headers require of it.

#include "support/log_steps.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"

#include "FP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using support::dump;
using support::text;

// ---- stream input reads one whole word ----------------------------------------------

// "12", NUL, "34" is one word that is not an integer: failbit, target unchanged.
TEST(RegressStreamInput, BigIntRefusesAWordWithNul)
{
    for (int n : {4, 16, 72}) {
        std::istringstream is(std::string("12\0" "34", 5));
        BigInt x(n, -7);
        is >> x;
        EXPECT_TRUE(is.fail()) << "width " << n << ": \"12\\0" "34\" was accepted as " << dump(x);
        EXPECT_EQ(dump(x), dump(BigInt(n, -7))) << "width " << n;
    }
}

TEST(RegressStreamInput, BigFPRefusesAWordWithNul)
{
    for (int w : {8, 16, 72}) {
        std::istringstream is(std::string("1\0" "2", 3));
        BigFP x(w, -0.375);
        is >> x;
        EXPECT_TRUE(is.fail()) << "width " << w << ": \"1\\0" "2\" was accepted as " << dump(x);
        EXPECT_EQ(dump(x), dump(BigFP(w, -0.375))) << "width " << w;
    }
}

// ---- series of tiny arguments ----------------------------------------------------------

// e^x, cos x, sin x and tan x of x = 1e-300000000 lie well inside the exponent
// range (near 1, 1, x and x); a range error there is wrong. The series'
// higher powers of x underflow on the way.
TEST(RegressTinyArguments, FunctionsStayInsideTheRange)
{
    struct Case {
        const char* name;
        BigFP (*f)(const BigFP&);
        bool near_one;  // else near x
    };
    const Case cases[] = {
        {"exp", [](const BigFP& x) { return exp(x); }, true},
        {"exp of -x", [](const BigFP& x) { return exp(0.0 - x); }, true},
        {"cos", [](const BigFP& x) { return cos(x); }, true},
        {"sin", [](const BigFP& x) { return sin(x); }, false},
        {"tan", [](const BigFP& x) { return tan(x); }, false},
    };
    for (int w : {8, 16, 32, 44}) {
        const BigFP tiny(w, "1e-300000000");
        for (const Case& c : cases) {
            try {
                const BigFP r = c.f(tiny);
                // Within a millionth of 1 or of x.
                const int off = c.near_one ? trunc((r - 1.0) * 1e6) : trunc((r / tiny - 1.0) * 1e6);
                EXPECT_EQ(off, 0) << c.name << "(1e-300000000) at width " << w << " = " << text(r);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << "(1e-300000000) at width " << w << " threw " << e.what();
            }
        }
    }
}

// ---- decimal output at the ends of the exponent range ---------------------------------

// The largest power of two of width w: 2^(2^30 + n - 2), n = 8(w - 4) (biased
// exponent INT_MAX), and the smallest, 2^(n - 2^30) (biased exponent 1).
BigFP largest_power_of_two(int w) { return pow(BigFP(w, 2), (1 << 30) + 8 * (w - 4) - 2); }
BigFP smallest_power_of_two(int w) { return pow(BigFP(w, 2), -((1 << 30) - 8 * (w - 4))); }

// Written, read back and written again: the same text (FP.h), at widths where
// the last digit is certain.
TEST(RegressOutputAtTheRangeEnds, WritesAndReadsBack)
{
    for (int w : {16, 32, 44, 72}) {
        for (const BigFP& x : {largest_power_of_two(w), smallest_power_of_two(w)}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x = " + dump(x));
            try {
                const std::string t1 = text(x);
                try {
                    EXPECT_EQ(text(BigFP(w, t1.c_str())), t1);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "its text " << t1 << " does not read back: " << e.what();
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << "writing it threw " << e.what();
            }
        }
    }
}

// At width 8 the text of 1279129793 * 2^1073741795 (= 9.999999997e323228496)
// came out as 0.1069291E323228498. FP.h bounds the text's relative error by
// that of the output's 10^n, about |n| * 2^-(8w-36) (here 323228497 * 2^-28,
// so more than 1), and of its division, 2^-(30(w/4-1)); the text must stay
// within twice that bound, measured at width 32.
TEST(RegressOutputAtTheRangeEnds, Width8NearTheTop)
{
    const BigFP x = BigFP(8, 1279129793) * pow(BigFP(8, 2), 1073741795);
    std::string t;
    ASSERT_NO_THROW(t = text(x));
    BigFP wide(32, 0);
    wide = x;
    const BigFP back(32, t.c_str());
    const BigFP rel = (back - wide) / wide;
    const double bound = 2.0 * std::max(323228497.0 * std::ldexp(1.0, -(8 * 8 - 36)), std::ldexp(1.0, -30));
    EXPECT_LT(rel < 0.0 ? 0.0 - rel : rel, BigFP(32, bound)) << dump(x) << " written as " << t;
}

// At width 8 and a decimal exponent near 3.2e8 the output is good only to
// about 120 % relative, so text a little beyond the largest value (here 1.46
// times it) reads as the largest value, and text well beyond it overflows.
// Found by fuzzing, whose check demanded an overflow.
TEST(RegressOutputAtTheRangeEnds, Width8TextJustBeyondTheTopReadsAsTheTop)
{
    const BigFP top = ldexp(BigFP(8, INT_MAX), 1 << 30);  // (2^31 - 1) 2^(2^30)
    ASSERT_EQ(top.GetExponent(), INT_MAX);
    EXPECT_EQ(dump(BigFP(8, "1315612214.1699087828e323228497")), dump(top));
    EXPECT_THROW(BigFP(8, "1e323228507"), std::overflow_error);  // 11 times the largest
}

// ---- decimal output at width 11 ---------------------------------------------------------

// -20735434186650680 * 2^71 = -4.8960159705394287e37 came out as
// -0.4896015971911E38: digits 10 to 13 off. At width 11 the output divides by
// 10^n with one refinement step of about 30 bits, so FP.h bounds the text's
// relative error by 2^-30 (a few units of the tenth digit); it must stay there.
TEST(RegressOutputWidth11, LastDigitsWithinTheDivisionBound)
{
    const BigFP x(11, "-48960159705394287084418467279551856640e0");
    ASSERT_EQ(dump(x), "-20735434186650680*2^71\n");
    const std::string t = text(x);
    ASSERT_EQ(t.size(), std::string("-0.4896015970539E38").size()) << t;
    const long digits = std::strtol(t.c_str() + 3, nullptr, 10);
    EXPECT_LE(static_cast<double>(std::labs(digits - 4896015970539L)), 2.0 * 4896015970539.0 * std::ldexp(1.0, -30))
        << t;
    EXPECT_EQ(t.substr(t.size() - 3), "E38") << t;
}

// ---- assignment that throws ---------------------------------------------------------------

// 2^(2^30 + 40) at width 10 does not fit width 9 (overflow_error), and the
// target must keep its value: it used to receive the new mantissa with its
// old exponent (7 became 5.41...).
TEST(RegressAssignmentAcrossWidths, RangeErrorLeavesTheTarget)
{
    const BigFP src = pow(BigFP(10, 2), (1 << 30) + 40);
    BigFP target(9, 7.0);
    EXPECT_THROW(target = src, std::overflow_error);
    EXPECT_EQ(dump(target), dump(BigFP(9, 7.0)));

    const BigFP low = pow(BigFP(9, 2), -((1 << 30) - 40));  // biased exponent 1 at width 9
    BigFP wide(16, 7.0);
    EXPECT_THROW(wide = low, std::underflow_error);
    EXPECT_EQ(dump(wide), dump(BigFP(16, 7.0)));
}

// ---- trigonometric reduction -----------------------------------------------------------

// cos(1948298264 * 2^-1073741822) at width 8: x / 2pi lies below the range, so
// the period count is 0 and the cosine is 1 (it threw underflow_error).
TEST(RegressTrigReduction, QuotientBelowTheRangeCountsNoPeriod)
{
    // 2^30 * 2^-1073741822 is the smallest power of two at width 8.
    const BigFP x = pow(BigFP(8, 2), -1073741792) * BigFP(8, 1948298264.0 / 1073741824.0);
    ASSERT_EQ(x.GetExponent(), 1);
    EXPECT_EQ(dump(cos(x)), dump(BigFP(8, 1)));
    const BigFP s = sin(x);  // x, its vanishing higher terms clearing at most its lowest bit
    EXPECT_LE(s, x);
    EXPECT_GT(s, 0.0);
}

// cos(1931684752 * 2^2) at width 8 returned -140.7: k = trunc(x / 2pi) is near
// 1.2e9, and x - k 2pi at 31 bits is no longer within a period. Such an
// argument is too large for the reduction at this width: domain_error. At
// width 16 the same value reduces correctly.
TEST(RegressTrigReduction, PrecisionLostAtTheNarrowestWidth)
{
    const BigFP x = BigFP(8, 1931684752) * BigFP(8, 4);
    EXPECT_THROW(cos(x), std::domain_error);
    EXPECT_THROW(sin(x), std::domain_error);
    BigFP wide(16, 0);
    wide = x;
    const BigFP c = cos(wide);
    EXPECT_LE(c, 1.0);
    EXPECT_GE(c, -1.0);
}

// ---- logarithm with a given ln 2 -----------------------------------------------------------

// log(2^(2^28), l) with a negative l took one step per halving (25 s); the
// additions of l now run in bulk for either sign, with the bits of the plain
// loop, checked here at a size the plain loop can do.
TEST(RegressLogWithGivenLn2, BulkAdditionsMatchThePlainLoop)
{
    for (const double lv : {-0.693, 0.693, -3.25e-5, 1e-9}) {
        for (int w : {8, 12, 16, 32}) {
            const BigFP l(w, lv);
            const BigFP x = pow(BigFP(w, 3), 4000);
            EXPECT_EQ(dump(log(x, l)), dump(support::log_by_plain_steps(x, l))) << "l = " << lv << ", width " << w;
        }
    }
    EXPECT_NO_THROW(log(pow(BigFP(16, 2), 1 << 28), BigFP(16, -0.693)));
}

// Below 1/2, log(x, l) doubles x exactly into [1/2, 1) and subtracts l once per
// doubling, in bulk; the bits must be those of the plain loop r = r - l.
TEST(RegressLogWithGivenLn2, BulkSubtractionsMatchThePlainLoop)
{
    for (const double lv : {-0.693, 0.693, -3.25e-5, 1e-9}) {
        for (int w : {8, 12, 16, 32}) {
            const BigFP l(w, lv);
            for (const BigFP& x : {pow(BigFP(w, 3), -4000), BigFP(w, 0.3), BigFP(w, 0.25), BigFP(w, 1e-30)}) {
                EXPECT_EQ(dump(log(x, l)), dump(support::log_by_plain_steps(x, l)))
                    << "l = " << lv << ", width " << w << ", x = " << text(x);
            }
        }
    }
    EXPECT_NO_THROW(log(pow(BigFP(16, 2), -(1 << 28)), BigFP(16, -0.693)));
}

// ---- text next to a power of ten -------------------------------------------------------------

// The double 0.1 at width 17 writes 0.1000000000000000055511151E0; its nearest
// value lies a little below the double, where the output compares below 0.1
// and writes 0.1E0. The text must read back to a value that writes it.
TEST(RegressTextNearAPowerOfTen, ReadsBackAboveTheBand)
{
    for (int w : {16, 17, 18, 20, 24, 32}) {
        for (int e : {-20, -1, 0, 1, 7, 30}) {
            const BigFP x = BigFP(w, 0.1) * pow(BigFP(w, 10), e);
            std::ostringstream t1, t2;
            t1 << x;
            t2 << BigFP(w, t1.str().c_str());
            EXPECT_EQ(t2.str(), t1.str()) << "width " << w << ", 0.1 * 10^" << e;
        }
    }
}

// ---- text the output writes, read back -------------------------------------------------------------

// Where the output's last digit is uncertain, the value nearest to a text can
// write another text; the reader then takes a value that writes it back. At
// width 9 the value nearest to 0.922337204E19 writes 0.922337205E19, so the
// text reads as 2^63 at the binade edge; at width 16 next to 10^-20200455
// the text just above the power of ten reads as the value the bisection above
// the band finds. Found by fuzzing, whose check demanded the nearest value.
TEST(RegressTextReadBack, ReadsAsAValueThatWritesIt)
{
    struct Case {
        int w;
        const char* text;
    };
    for (const Case& c : {Case{9, "0.922337204E19"}, Case{16, "-0.10000000000000000999981E-20200455"}})
        EXPECT_EQ(text(BigFP(c.w, c.text)), c.text) << "width " << c.w;
    EXPECT_EQ(dump(BigFP(9, "0.922337204E19")), dump(ldexp(BigFP(9, 1), 63)));
}

// ---- the widest values -------------------------------------------------------------------------

// Bit counts, limb indices and loop bounds of a width fit an int up to
// BIGINT_MAX_WIDTH and FP_MAX_WIDTH; one byte more is refused with
// std::length_error naming the width. Only operations linear in the width
// run here (the values are 64 MiB and 8 MiB).
TEST(RegressWidestValues, IntegerAtTheMaximum)
{
    constexpr int n = BIGINT_MAX_WIDTH;
    const BigInt a(n, -5);
    const BigInt b(a);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a, BigInt(4, -5));
    EXPECT_LT(a, BigInt(n, 1));
    EXPECT_EQ(a << 3, -40);
    EXPECT_EQ(a >> 1, -3);
    EXPECT_EQ(BigInt(n, 0).LeadingEqualBits(), 8 * n);
    EXPECT_EQ(BigInt(n, 1).LeadingEqualBits(), 8 * n - 1);
    const BigInt top = BigInt(n, 1) << (8 * n - 1);  // the most negative value
    EXPECT_LT(top, 0);
    EXPECT_EQ(top >> (8 * n - 1), -1);
    EXPECT_EQ((top >> (8 * n - 2)) << (8 * n - 2), top);
    EXPECT_EQ(BigInt(n, -1) >> (8 * n), -1);
    EXPECT_EQ(BigInt(n, 7) << 8 * n, 0);
    EXPECT_EQ(BigInt(n, "-123456789012345678901234567890") + 1, BigInt(16, "-123456789012345678901234567889"));
    EXPECT_EQ(BigInt(n, -0x1.8p1000) >> 999, -3);
    std::ostringstream os;
    os << a;
    EXPECT_EQ(os.str(), "-5");
    EXPECT_THROW(DoubleSize(BigInt(n / 2 + 1, 1)), std::length_error);
}

TEST(RegressWidestValues, FloatAtTheMaximum)
{
    constexpr int w = FP_MAX_WIDTH;
    const BigFP one(w, 1), two(w, 2.0);
    const BigFP c(one);
    EXPECT_EQ(c, one);
    EXPECT_LT(one, two);
    EXPECT_EQ(one + one, two);
    EXPECT_EQ(two - one, one);
    EXPECT_EQ(ldexp(one, 1), two);
    EXPECT_EQ(BigFP(w, BigInt(8, 2)), two);
    EXPECT_EQ(trunc(two), 2);
    EXPECT_EQ(one.GetMantissa().LeadingEqualBits(), 1);
    BigFP narrow(16, 3);
    narrow = two;
    EXPECT_EQ(narrow, BigFP(16, 2));
}

TEST(RegressWidestValues, OneByteMoreIsRefused)
{
    const auto names_width = [](auto make, long long width) {
        try {
            make();
            ADD_FAILURE() << "width " << width << " was accepted";
        } catch (const std::length_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(width)), std::string::npos) << e.what();
        }
    };
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, 0); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigInt a(INT_MAX, -5); }, INT_MAX);
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, 2.5); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, "12"); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, 1); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(268435460, 1); }, 268435460);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, 0.5); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, "0.5"); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(INT_MAX, BigInt(4, 1)); }, INT_MAX);
    names_width([] { (void)pi_help(FP_MAX_WIDTH + 1); }, FP_MAX_WIDTH + 1LL);
}

// ---- the narrowest widths' stated limits --------------------------------------------------------

// At width 8 every step of ln 2 truncates, so ln 2^k is up to 30 % low over
// the range (k up to 2^30), at width 9 up to 0.2 %, at width 10 up to 2^-18;
// ln 2^k is k ln 2, known to the double's accuracy.
TEST(RegressNarrowestWidths, LogOfPowersOfTwoWithinTheStatedBound)
{
    const struct {
        int w;
        double bound;
    } rows[] = {{8, 0.30}, {9, 0.002}, {10, 0x1p-18}};
    for (const auto& row : rows) {
        for (int k : {10, 1000, 100000, 10000000, 100000000, 800000000, 1073741000}) {
            const double want = k * 0.69314718055994531;
            // text is 0.ddd...En: read the digits and the exponent apart.
            const std::string t = text(log(pow(BigFP(row.w, 2), k)));
            const std::size_t e = t.find('E');
            const double value = std::stod(t.substr(0, e)) * std::pow(10.0, std::stoi(t.substr(e + 1)));
            EXPECT_LE(std::fabs(value / want - 1.0), row.bound) << "width " << row.w << ", log(2^" << k << ") = " << t;
        }
    }
    // The case that shows it: 22 % low.
    const std::string t = text(log(pow(BigFP(8, 2), 800000000)));
    EXPECT_EQ(t.substr(0, 4), "0.43") << t;
}

// At widths 8 and 9 sqrt's four Newton steps leave about 16 correct bits: the
// relative error of y is at most 2^-15 (checked as |y^2 / x - 1| <= 2^-14 at
// width 32, where y^2 is nearly exact), at widths 10 and 11 at most 2^-28.
TEST(RegressNarrowestWidths, SqrtWithinTheStatedBound)
{
    const struct {
        int w;
        int bits;
    } rows[] = {{8, 15}, {9, 15}, {10, 28}, {11, 28}};
    const int cases = support::scaled(400);
    for (const auto& row : rows) {
        // x = e^u, u uniform in [-600, 600).
        const std::uint64_t seed = 0x9e3779b97f4a7c15u + static_cast<unsigned>(row.w);
        support::Rng rng(seed);
        for (int i = 0; i < cases; ++i) {
            const double v = std::exp(rng.uniform() * 1200.0 - 600.0);
            const BigFP x(row.w, v);
            BigFP y(32, 0), xx(32, 0);
            y = sqrt(x);
            xx = x;
            const BigFP rel = y * y / xx - 1.0;
            const BigFP bound = ldexp(BigFP(32, 1), -(row.bits - 1));
            EXPECT_TRUE((rel.GetSign() ? 0.0 - rel : rel) <= bound)
                << support::seed_note(seed, row.w, i) << ": sqrt(" << v << ") = " << text(sqrt(x));
        }
    }
    EXPECT_EQ(text(sqrt(BigFP(8, 1e10))), "0.1000005E6");
}

}  // namespace
