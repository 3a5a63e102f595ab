// rounded_ops_test.cpp: add, sub, mul, div, fma and sqrt with a rounding
// direction, the conversion of a double and the constants, against MPFR at
// the width's significant bits in all four directions, bit for bit.
//
//   RoundedOpsTable        cases whose rounding is known by construction:
//                          ties (1 + half a unit), sticky sums far below the
//                          last bit, exact quotients and roots, cancellation
//                          to zero, the ends of the exponent range
//   RoundedOpsErrors       the error paths and their exception types
//   RoundedOpsRandom       random operands over regions (close exponents,
//                          cancellation, far apart, the range's ends), at
//                          widths 8, 9, 12, 16, 20, 32, 64, 128 and 1024
//   RoundedConstants       pi_help, e_help, ln2_help, BigFP(w, d, r) and
//                          BigFP(w, text, r)
//
// Environment: BIGFP_TEST_SCALE=f multiplies the random case counts.

#include "support/assertions.h"
#include "support/model.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/rounded.h"
#include "support/scale.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace support;

// A width w has 8 (w - 4) mantissa bits, of which K = 8 (w - 4) - 1 are significant: 31 at width
// 8, 39 at 9, 95 at 16 and 991 at 128. 8 is the smallest width here because 7 is refused (see the
// pi_help(7, r) row).
const int kWidths[] = {8, 9, 12, 16, 20, 32, 64, 128};

// No direction is passed, so use this for values that fit K bits at the narrowest width, as 3.25,
// -0.75 and 9 do in 31 bits.
BigFP num(int w, double d) { return BigFP(w, d); }
// Scales an exact 1, so the result is an exact power of two even for e = -1000000, far below what
// a double can hold.
BigFP pow2_fp(int w, int e) { return ldexp(BigFP(w, 1), e); }

// MPFR's op of the exact values of the operands.
using Mp2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using Fp2 = BigFP (*)(const BigFP&, const BigFP&, std::float_round_style);

// Pairs a BigFP operation with its MPFR reference. Nothing checks that f and g compute the same
// thing; a mismatched row shows up only as failing comparisons.
struct Op2 {
    const char* name;
    Fp2 f;
    Mp2 g;
};

// Table rows pick their operation by position through two(): 0 add, 1 sub, 2 mul, 3 div. Append
// new operations at the end, or the rows of kTable will silently test something else. The casts
// name the overload that takes a direction.
const Op2 kOps2[] = {
    {"add", static_cast<Fp2>(add), mpfr_add},
    {"sub", static_cast<Fp2>(sub), mpfr_sub},
    {"mul", static_cast<Fp2>(mul), mpfr_mul},
    {"div", static_cast<Fp2>(div), mpfr_div},
};

// Exact operand values at w (one bit of room beyond the mantissa).
Mpfr exact(const BigFP& x)
{
    // The precision must hold every operand bit, or MPFR would start from an already rounded value
    // and the comparison would round twice. Width 8 gets 34 bits for at most 31 significant ones.
    Mpfr m(8 * (x.GetWidth() - 4) + 2);
    to_mpfr(m, x);
    return m;
}

::testing::AssertionResult op2_matches(const Op2& op, const BigFP& a, const BigFP& b, const Direction& d)
{
    // The width comes from a alone, so b has to share it; operands of two widths make the
    // operation throw instead of returning a value to compare.
    const int w = a.GetWidth();
    const Mpfr ma = exact(a), mb = exact(b);
    return MatchesMpfr(
        w, d, [&] { return op.f(a, b, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { op.g(r, ma, mb, m); });
}

::testing::AssertionResult fma_matches(const BigFP& a, const BigFP& b, const BigFP& c, const Direction& d)
{
    // All three operands are converted exactly and mpfr_fma rounds once, after the addition. A
    // reference built from a rounded product and a sum would differ in the last bit.
    const Mpfr ma = exact(a), mb = exact(b), mc = exact(c);
    return MatchesMpfr(
        a.GetWidth(), d, [&] { return fma(a, b, c, d.style); },
        [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_fma(r, ma, mb, mc, m); });
}

::testing::AssertionResult sqrt_matches(const BigFP& x, const Direction& d)
{
    // x must not be negative, since sqrt throws a domain error there; random_ops passes abs(a) for
    // this reason.
    const Mpfr mx = exact(x);
    return MatchesMpfr(
        x.GetWidth(), d, [&] { return sqrt(x, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_sqrt(r, mx, m); });
}

// ---- RoundedOpsTable ---------------------------------------------------------------------

// A unit of the last place of 1: 2^-(K - 1).
BigFP ulp1(int w) { return pow2_fp(w, -(8 * (w - 4) - 2)); }

struct TableCase {
    const char* what;
    // Checks the case at width w in direction d.
    std::function<::testing::AssertionResult(int, const Direction&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.what; }

// Builds a check for a two-operand operation from functions of the width, so one row serves all
// widths and units such as ulp1(w) follow the precision.
std::function<::testing::AssertionResult(int, const Direction&)> two(int op, std::function<BigFP(int)> a,
                                                                      std::function<BigFP(int)> b)
{
    // Captures by value because the returned function outlives the arguments op, a and b.
    return [=](int w, const Direction& d) { return op2_matches(kOps2[op], a(w), b(w), d); };
}

// Operands such as 1 + ulp and 1 - ulp/2 fit K bits, so the direction used to build them does not
// matter. At width 8 ulp is 2^-30, and (1 + ulp)^2 = 1 + 2^-29 + 2^-60: the last term is far below
// the last bit, so only rounding up moves the result, to 1 + 3 2^-30.
const TableCase kTable[] = {
    // 1 + ulp/2 is a tie between 1 (even) and 1 + ulp.
    {"add: 1 + half a unit, a tie to even",
     two(0, [](int w) { return num(w, 1); }, [](int w) { return ldexp(ulp1(w), -1); })},
    // (1 + ulp) + ulp/2: a tie to 1 + 2 ulp, the even neighbour.
    {"add: 1 + ulp + half a unit, a tie up to even",
     two(0, [](int w) { return add(num(w, 1), ulp1(w), std::round_to_nearest); },
         [](int w) { return ldexp(ulp1(w), -1); })},
    {"add: 1 + 2^-10^6, sticky far below",
     two(0, [](int w) { return num(w, 1); }, [](int w) { return pow2_fp(w, -1000000); })},
    {"sub: 1 - 2^-10^6, sticky below a binade edge",
     two(1, [](int w) { return num(w, 1); }, [](int w) { return pow2_fp(w, -1000000); })},
    {"sub: -1 - 2^-10^6", two(1, [](int w) { return num(w, -1); }, [](int w) { return pow2_fp(w, -1000000); })},
    {"sub: x - x is +0", two(1, [](int w) { return num(w, 3.25); }, [](int w) { return num(w, 3.25); })},
    {"sub: 1 - (1 - ulp/2), cancellation",
     two(1, [](int w) { return num(w, 1); }, [](int w) { return sub(num(w, 1), ldexp(ulp1(w), -1), std::round_toward_zero); })},
    {"add: max + max overflows", two(0, [](int w) { return range_ends(w).max; }, [](int w) { return range_ends(w).max; })},
    {"add: max + min", two(0, [](int w) { return range_ends(w).max; }, [](int w) { return range_ends(w).min; })},
    {"sub: 2 min - min is min", two(1, [](int w) { return ldexp(range_ends(w).min, 1); }, [](int w) { return range_ends(w).min; })},
    {"mul: (1 + ulp)^2 has a bit below the last",
     two(2, [](int w) { return add(num(w, 1), ulp1(w), std::round_to_nearest); },
         [](int w) { return add(num(w, 1), ulp1(w), std::round_to_nearest); })},
    {"mul: max * 2 overflows", two(2, [](int w) { return range_ends(w).max; }, [](int w) { return num(w, 2); })},
    {"mul: min * 0.5 underflows", two(2, [](int w) { return range_ends(w).min; }, [](int w) { return num(w, 0.5); })},
    {"mul: max * (1 - ulp/2) stays", two(2, [](int w) { return range_ends(w).max; },
                                         [](int w) { return sub(num(w, 1), ldexp(ulp1(w), -1), std::round_to_nearest); })},
    {"div: 6 / 3 is exact", two(3, [](int w) { return num(w, 6); }, [](int w) { return num(w, 3); })},
    {"div: 1 / 3", two(3, [](int w) { return num(w, 1); }, [](int w) { return num(w, 3); })},
    {"div: -2 / 3", two(3, [](int w) { return num(w, -2); }, [](int w) { return num(w, 3); })},
    {"div: 0 / 7 is 0", two(3, [](int w) { return num(w, 0); }, [](int w) { return num(w, 7); })},
    {"div: max / min overflows", two(3, [](int w) { return range_ends(w).max; }, [](int w) { return range_ends(w).min; })},
    {"div: min / max underflows", two(3, [](int w) { return range_ends(w).min; }, [](int w) { return range_ends(w).max; })},
    {"div: (1 + ulp) / (1 - ulp/2)", two(3, [](int w) { return add(num(w, 1), ulp1(w), std::round_to_nearest); },
                                        [](int w) { return sub(num(w, 1), ldexp(ulp1(w), -1), std::round_to_nearest); })},
    {"sqrt: 2", [](int w, const Direction& d) { return sqrt_matches(num(w, 2), d); }},
    {"sqrt: 9 2^-1001 (odd exponent)", [](int w, const Direction& d) { return sqrt_matches(ldexp(num(w, 9), -1001), d); }},
    {"sqrt: an exact square", [](int w, const Direction& d) {
         const BigFP y = add(num(w, 1), ldexp(ulp1(w), 20), std::round_to_nearest);
         return sqrt_matches(mul(y, y, std::round_to_nearest), d);
     }},
    {"sqrt: max", [](int w, const Direction& d) { return sqrt_matches(range_ends(w).max, d); }},
    {"sqrt: min", [](int w, const Direction& d) { return sqrt_matches(range_ends(w).min, d); }},
    {"sqrt: 0", [](int w, const Direction& d) { return sqrt_matches(num(w, 0), d); }},
    {"fma: 3 * 3 - 9 is 0", [](int w, const Direction& d) { return fma_matches(num(w, 3), num(w, 3), num(w, -9), d); }},
    {"fma: (1 + ulp)(1 - ulp) - 1, the exact product's tail",
     [](int w, const Direction& d) {
         // The exact value is -ulp^2, which is -2^-60 at width 8 and representable, so all
         // directions agree on it. Rounding the product to nearest first would give 1 and then a
         // sum of 0.
         const BigFP a = add(num(w, 1), ulp1(w), std::round_to_nearest), b = sub(num(w, 1), ulp1(w), std::round_to_nearest);
         return fma_matches(a, b, num(w, -1), d);
     }},
    {"fma: 1 * 1 + 2^-10^6", [](int w, const Direction& d) { return fma_matches(num(w, 1), num(w, 1), pow2_fp(w, -1000000), d); }},
    {"fma: 2^-10^6 * 2^-10^6 - 1", [](int w, const Direction& d) {
         // The product is 2^-2000000, so the exact sum lies just above -1. Nearest and downward
         // give -1; toward zero and upward give the next number, -(1 - 2^-31) at width 8.
         return fma_matches(pow2_fp(w, -1000000), pow2_fp(w, -1000000), num(w, -1), d);
     }},
    {"fma: max * 2 - max", [](int w, const Direction& d) { return fma_matches(range_ends(w).max, num(w, 2), -range_ends(w).max, d); }},
    {"fma: 0 * x + c", [](int w, const Direction& d) { return fma_matches(num(w, 0), num(w, 5), num(w, -0.75), d); }},
};

class RoundedOpsTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(RoundedOpsTable, MatchesMpfrInEveryDirection)
{
    // MPFR's exponent range is library state, not part of a number, so this runs before the first
    // MPFR value is made. The other tests that compare against MPFR do the same.
    widest_mpfr_range();
    for (int w : kWidths)
        for (const Direction& d : kDirections) {
            // The test parameter identifies only the row, so the trace has to supply the width and
            // direction of a failure.
            SCOPED_TRACE(std::string(GetParam().what) + ", width " + std::to_string(w) + ", " + d.name);
            EXPECT_TRUE(GetParam().check(w, d));
        }
}

INSTANTIATE_TEST_SUITE_P(Table, RoundedOpsTable, ::testing::ValuesIn(kTable));

// ---- RoundedOpsErrors ----------------------------------------------------------------------

const auto kIndeterminate = std::round_indeterminate;

// Rows take the width as an argument, except the last two, which fix their own just outside the
// accepted range. The operands in the round_indeterminate rows are valid and the results exact, so
// the direction must be checked even when no rounding is needed. 0 / 0 is expected to give the
// same kind of error as 1 / 0.
const ErrorCase kErrors[] = {
    {"add with round_indeterminate", [](int w) { add(num(w, 1), num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"sub with round_indeterminate", [](int w) { sub(num(w, 1), num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"mul with round_indeterminate", [](int w) { mul(num(w, 1), num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"div with round_indeterminate", [](int w) { div(num(w, 1), num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"fma with round_indeterminate", [](int w) { fma(num(w, 1), num(w, 1), num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"sqrt with round_indeterminate", [](int w) { sqrt(num(w, 1), kIndeterminate); }, Throws::Invalid},
    {"pi_help with round_indeterminate", [](int w) { pi_help(w, kIndeterminate); }, Throws::Invalid},
    {"BigFP(w, d) with round_indeterminate", [](int w) { BigFP(w, 1.0, kIndeterminate); }, Throws::Invalid},
    {"a direction outside the enum's names", [](int w) { add(num(w, 1), num(w, 1), static_cast<std::float_round_style>(7)); }, Throws::Invalid},
    {"add of two widths", [](int w) { add(num(w, 1), num(w + 4, 1), std::round_to_nearest); }, Throws::Invalid},
    {"fma of two widths", [](int w) { fma(num(w, 1), num(w, 1), num(w + 1, 1), std::round_to_nearest); }, Throws::Invalid},
    {"div by 0", [](int w) { div(num(w, 1), num(w, 0), std::round_toward_zero); }, Throws::Domain},
    {"div 0 / 0", [](int w) { div(num(w, 0), num(w, 0), std::round_toward_zero); }, Throws::Domain},
    {"sqrt(-1)", [](int w) { sqrt(num(w, -1), std::round_toward_infinity); }, Throws::Domain},
    {"BigFP(w, inf, r)", [](int w) { BigFP(w, HUGE_VAL, std::round_to_nearest); }, Throws::Domain},
    {"pi_help(7, r)", [](int) { pi_help(7, std::round_to_nearest); }, Throws::Invalid},
    {"e_help(FP_MAX_WIDTH + 1, r)", [](int) { e_help(FP_MAX_WIDTH + 1, std::round_to_nearest); }, Throws::Length},
};

class RoundedOpsErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RoundedOpsErrors, ThrowTheirType) { ExpectThrowsItsKind(GetParam(), kWidths); }

INSTANTIATE_TEST_SUITE_P(Table, RoundedOpsErrors, ::testing::ValuesIn(kErrors));

// ---- RoundedOpsRandom -------------------------------------------------------------------------

using Gen = std::function<BigFP(Rng&, int)>;


// A pair of operands: the second drawn relative to the first's binade.
struct PairGen {
    const char* name;
    // Fills both operands; the values passed in are placeholders to be overwritten.
    std::function<void(Rng&, int, BigFP&, BigFP&)> draw;
};

// random_ops gives each generator the next seed in turn, so inserting or reordering rows changes
// the operands drawn by the rows after them.
const PairGen kPairGens[] = {
    {"both in [2^-4, 2^4)", [](Rng& g, int w, BigFP& a, BigFP& b) {
         a = in_binades(g, w, -4, 3);
         b = in_binades(g, w, -4, 3);
     }},
    {"neighbouring binades, either sign (cancellation)", [](Rng& g, int w, BigFP& a, BigFP& b) {
         // With b within one binade of a, leading bits can cancel. For e = 5, a has magnitude in
         // [32, 64) and b in [16, 128). Either sign will do, because both add and sub run on the
         // pair.
         const long e = static_cast<long>(g.range(-20, 20));
         a = in_binades(g, w, e, e);
         b = in_binades(g, w, e - 1, e + 1);
     }},
    {"the second 1 to 2n binades below", [](Rng& g, int w, BigFP& a, BigFP& b) {
         // n is the mantissa's bit count, 32 at width 8, so k runs from 1 to 64. Small k makes the
         // operands overlap; at k = 40, b lies wholly below a's last bit, 2^-30, and can only
         // influence the rounding.
         const long n = 8L * (w - 4);
         const long k = static_cast<long>(g.range(1, 2 * n));
         a = in_binades(g, w, 0, 0);
         b = in_binades(g, w, -k, -k);
     }},
    {"far apart", [](Rng& g, int w, BigFP& a, BigFP& b) {
         // The gap can reach about a million binades, so an implementation that aligned the
         // operands by a full shift would need an enormous intermediate.
         a = in_binades(g, w, -1000, 1000);
         b = in_binades(g, w, -1000000, 1000000);
     }},
    {"near the top of the range", [](Rng& g, int w, BigFP& a, BigFP& b) {
         // The leading bit of a K-bit integer mantissa stands for 2^(K - 1), where K - 1 = 8 (w -
         // 4) - 2 is 30 at width 8; the largest scale, INT_MAX - FP_BIAS, is added to that. Both
         // operands fall in the last four binades, where a sum may or may not overflow.
         const long top = 8L * (w - 4) - 2 + (INT_MAX - FP_BIAS);
         a = in_binades(g, w, top - 3, top);
         b = in_binades(g, w, top - 3, top);
     }},
    {"near the bottom of the range", [](Rng& g, int w, BigFP& a, BigFP& b) {
         // The same sum with the smallest scale, 1 - FP_BIAS. Here b stays near 1, so that
         // products and quotients land on both sides of the underflow limit.
         const long bottom = 8L * (w - 4) - 2 + (1 - FP_BIAS);
         a = in_binades(g, w, bottom, bottom + 3);
         b = in_binades(g, w, -2, 2);
     }},
};

// Runs every pair generator at one width, checking each case in all directions with four
// two-operand operations, two fma orders and a square root.
void random_ops(int w, int cases)
{
    widest_mpfr_range();
    // Steps of 100 per width leave room for one seed per generator: width 8 uses the base + 801
    // onward and width 9 the base + 901 onward, so no two widths share a stream.
    std::uint64_t seed = 0x726f756e64ULL + static_cast<std::uint64_t>(w) * 100;
    for (const PairGen& pg : kPairGens) {
        // A fresh Rng per generator keeps its operands independent of how many cases the earlier
        // ones ran. The incremented seed is the one reported in the trace.
        Rng g(++seed);
        for (int i = 0; i < cases; ++i) {
            BigFP a(w, 0), b(w, 0);
            pg.draw(g, w, a, b);
            // Drawn after the pair on every case; adding or moving a draw changes all later cases
            // of the same seed.
            const BigFP c = in_binades(g, w, -8, 8);
            SCOPED_TRACE(seed_note(seed, w, i) + ", " + pg.name + ", a = " + show(a) + ", b = " + show(b));
            for (const Direction& d : kDirections) {
                for (const Op2& op : kOps2) EXPECT_TRUE(op2_matches(op, a, b, d)) << op.name;
                EXPECT_TRUE(fma_matches(a, b, c, d)) << "fma, c = " << show(c);
                // Here b is the addend, so its distance from a, as set by the generator, acts on
                // the alignment of product and addend and not on the product alone.
                EXPECT_TRUE(fma_matches(a, c, b, d)) << "fma (a, c, b)";
                EXPECT_TRUE(sqrt_matches(abs(a), d)) << "sqrt";
            }
        }
    }
}

class RoundedOpsRandom : public ::testing::TestWithParam<int> {};

// Wide numbers get fewer cases. Seven checks per direction make 28 per case, so 150 cases over six
// generators are 25200 comparisons at the default scale.
TEST_P(RoundedOpsRandom, MatchMpfr) { random_ops(GetParam(), scaled(GetParam() >= 64 ? 60 : 150)); }

INSTANTIATE_TEST_SUITE_P(Widths, RoundedOpsRandom, ::testing::Values(8, 9, 12, 16, 20, 32, 64, 128));

// K is 8159 here, so the base count is just 6 cases per generator.
TEST(RoundedOpsRandomWide, MatchMpfrAtWidth1024) { random_ops(1024, scaled(6)); }

// fma's products built to cancel c: c = -(a b) rounded toward zero, so the
// fused sum is the product's tail alone.
TEST(RoundedOpsRandomWide, FmaOfACancellingSum)
{
    widest_mpfr_range();
    for (int w : kWidths) {
        const std::uint64_t seed = 0x666d61ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < scaled(40); ++i) {
            const BigFP a = in_binades(g, w, -30, 30), b = in_binades(g, w, -30, 30);
            // Toward zero keeps |c| at or below |a b|, so the sum is zero or has the product's
            // sign. At width 8 the product has at most 62 bits and c takes the top 31; the
            // remaining 31 or fewer fit the result exactly, while a product rounded before the
            // addition could lose them.
            const BigFP c = -mul(a, b, std::round_toward_zero);
            SCOPED_TRACE(seed_note(seed, w, i) + ", a = " + show(a) + ", b = " + show(b));
            for (const Direction& d : kDirections) EXPECT_TRUE(fma_matches(a, b, c, d));
        }
    }
}

// ---- RoundedConstants --------------------------------------------------------------------------

TEST(RoundedConstants, PiEAndLn2MatchMpfr)
{
    widest_mpfr_range();
    for (int w : {8, 9, 12, 16, 20, 32, 64, 128, 324, 330, 1024}) {
        for (const Direction& d : kDirections) {
            SCOPED_TRACE("width " + std::to_string(w) + ", " + d.name);
            EXPECT_TRUE(MatchesMpfr(w, d, [&] { return pi_help(w, d.style); },
                                    [](mpfr_ptr r, mpfr_rnd_t m) { mpfr_const_pi(r, m); }));
            EXPECT_TRUE(MatchesMpfr(w, d, [&] { return ln2_help(w, d.style); },
                                    [](mpfr_ptr r, mpfr_rnd_t m) { mpfr_const_log2(r, m); }));
            // MPFR has no constant for e, so it is computed as exp(1).
            EXPECT_TRUE(MatchesMpfr(w, d, [&] { return e_help(w, d.style); }, [](mpfr_ptr r, mpfr_rnd_t m) {
                // 1 is exact at any precision, so the only rounding is the one in mpfr_exp, which
                // may write over its own input.
                mpfr_set_ui(r, 1, MPFR_RNDN);
                mpfr_exp(r, r, m);
            }));
        }
    }
}

TEST(RoundedConstants, DoublesMatchMpfr)
{
    widest_mpfr_range();
    const std::uint64_t seed = 0x646f75626c65ULL;
    Rng g(seed);
    for (int i = 0; i < scaled(400); ++i) {
        // Drawn outside the width loop, so the same double is tested at each width.
        const double x = double_operand(g);
        // A double has 53 significant bits. Widths 8, 9 and 10 keep 31, 39 and 47, so they have to
        // round; widths 11 and 16 keep 55 and 95 and hold each finite double in their range
        // exactly.
        for (int w : {8, 9, 10, 11, 16}) {
            SCOPED_TRACE(seed_note(seed, w, i) + ", d = " + std::to_string(x));
            for (const Direction& d : kDirections)
                EXPECT_TRUE(MatchesMpfr(w, d, [&] { return BigFP(w, x, d.style); },
                                        [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_set_d(r, x, m); }));
        }
    }
}

// Decimal text: random digits with and without a point and an exponent,
// exponents small and far (to the range's ends), exact decimals (halves,
// integers, ties such as 2^K + 1 at its midpoint) and long digit strings.
std::string random_text(Rng& g, int w)
{
    // No sign half of the time, otherwise minus or plus equally often.
    std::string t = g.coin() ? "" : (g.coin() ? "-" : "+");
    // The kinds are 0 a tie, 1 a number ending in .5, 2 a point without exponent, 3 a huge
    // exponent, 4 a moderate one, and 5 a long digit string with a small exponent.
    const int kind = static_cast<int>(g.below(6));
    const int nd = kind == 5 ? 1 + static_cast<int>(g.below(400)) : 1 + static_cast<int>(g.below(40));
    std::string digits;
    // Leading zeros are allowed and the digits may all be zero, so a zero with a large exponent
    // can occur. The digits are drawn for kind 0 too, which does not use them.
    for (int i = 0; i < nd; ++i) digits += static_cast<char>('0' + g.below(10));
    // At width 8, K = 31. 2^31 + 1 = 2147483649 lies midway between 2147483648 and 2147483650 and
    // goes down to the even mantissa; 2^31 + 3 = 2147483651 lies between 2147483650 and 2147483652
    // and goes up. The two offsets thus cover both outcomes of a tie to even.
    if (kind == 0) {
        // A tie: 2^K + 1 (or + 3) at width w, written as an integer.
        mpz_class v = pow2(8L * (w - 4) - 1) + (g.coin() ? 1 : 3);
        return t + v.get_str();
    }
    // Digits 12 become 125e-1, which is 12.5: a fraction of exactly one half, written without a
    // point.
    if (kind == 1) return t + digits + "5e-1";
    // The bound nd + 1 lets the point fall at either end: digits 42 can give .42, 4.2 or 42. with
    // nothing after the point.
    const int point = static_cast<int>(g.below(static_cast<std::uint64_t>(nd) + 1));
    t += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    if (t.back() == '.' && point == 0) t += "0";
    if (kind == 2) return t;
    // This draw stands for kind 5 and is replaced for kinds 3 and 4.
    long x = static_cast<long>(g.range(-60, 60));
    // 10^330000000 is about 2^1096000000, so the power of ten spans over a billion binary places.
    if (kind == 3) x = static_cast<long>(g.range(-330000000, 330000000));
    if (kind == 4) x = static_cast<long>(g.range(-2000, 2000));
    // Both letters are tried. to_string writes no plus sign, so forms such as 1e+5 do not come up
    // in this test.
    return t + (g.coin() ? "e" : "E") + std::to_string(x);
}

TEST(RoundedConstants, TextMatchesMpfr)
{
    widest_mpfr_range();
    for (int w : {8, 9, 12, 16, 20, 32, 64, 128}) {
        const std::uint64_t seed = 0x74657874ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < scaled(60); ++i) {
            // One text serves all four directions, and both parsers read the same characters.
            const std::string t = random_text(g, w);
            SCOPED_TRACE(seed_note(seed, w, i) + ", text " + t);
            for (const Direction& d : kDirections)
                EXPECT_TRUE(MatchesMpfr(w, d, [&] { return BigFP(w, t.c_str(), d.style); },
                                        [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_set_str(r, t.c_str(), 10, m); }));
        }
    }
}

TEST(RoundedConstants, TextErrors)
{
    // The whole string has to be a number: digits are needed in the mantissa and after an exponent
    // letter, and blanks, a second sign or point, hexadecimal and trailing characters are refused.
    for (const char* bad : {"", "-", ".", "e5", "1e", "1e+", "1.2.3", "0x10", " 1", "1 ", "--1", "1e5x"})
        EXPECT_THROW(BigFP(16, bad, std::round_to_nearest), std::invalid_argument) << bad;
    EXPECT_THROW(BigFP(16, nullptr, std::round_to_nearest), std::invalid_argument);
    // Toward zero would be the direction to clamp to the largest number, yet overflow still
    // throws.
    EXPECT_THROW(BigFP(16, "1e400000000", std::round_toward_zero), std::overflow_error);
    // Likewise rounding up does not turn a tiny positive value into the smallest number.
    EXPECT_THROW(BigFP(16, "1e-400000000", std::round_toward_infinity), std::underflow_error);
    // The text is exact, so the direction is rejected even where it could not affect the result.
    EXPECT_THROW(BigFP(16, "1", std::round_indeterminate), std::invalid_argument);
    // With all digits zero the exponent has no effect.
    EXPECT_TRUE(Same(BigFP(16, "0.000e99", std::round_to_nearest), BigFP(16, 0)));
    // -12.5e1 is exactly -125, so the point and exponent must combine without any rounding.
    EXPECT_TRUE(Same(BigFP(16, "-12.5e1", std::round_toward_zero), BigFP(16, -125)));
}

}  // namespace
