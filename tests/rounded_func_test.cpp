// rounded_func_test.cpp: the functions computed at a working precision and
// rounded once to the nearest value of the width (cbrt, hypot, exp2, log2,
// log10, expm1, log1p, the hyperbolic functions and their inverses, asin,
// acos, atan, atan2) and the constants e_help and ln2_help. floor, ceil,
// round, fmod, frexp and ldexp are exact_func_test's.
//
//   RoundedFuncExact          a table of cases whose results are known: exact
//                             values (cbrt(27) = 3, hypot(3, 4) = 5, log2(8) =
//                             3, ...) and the nearest values of pi/4, pi/2, pi,
//                             e and ln 2
//   RoundedFuncErrors         a table of the error paths and their exception types
//   RoundedFuncAccuracy(Pairs) each function against MPFR at 2n + 128 bits, at
//                             widths 16, 32 and 64 over its regions (random,
//                             near 0, near 1, near the ends of its domain, huge
//                             and tiny magnitudes): at least n - 2 correct bits,
//                             n = 8(w - 4) - 1 (and a few cases at widths 8, 9,
//                             12, 20, 100 and 330)
//
// Environment:
//   BIGFP_TEST_SCALE=f        200 f cases per region (support/scale.h)
//   BIGFP_ACCURACY_REPORT=1   print the worst figure met per function and width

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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace support;

// These give 95, 223 and 479 significant bits. The two tables run at these widths alone, so an
// entry in them may rely on at least 95 bits.
const int kWidths[] = {16, 32, 64};
// From 31 significant bits at width 8 to 2607 at width 330. Only the accuracy tests use them, with
// fewer cases per region than at the main widths.
const int kOtherWidths[] = {8, 9, 12, 20, 100, 330};

// Significant bits of a mantissa at width w: n = 8(w - 4) - 1.
int sig_bits(int w) { return 8 * (w - 4) - 1; }

// The precision of the references at width w.
mpfr_prec_t ref_prec(int w) { return 2 * sig_bits(w) + 128; }

// Its callers are the two tables, which start at width 16: the 53 bits of a double fit in the 95
// there, so the argument is the double itself. Decimal literals must be exact doubles too, as 1e20
// is: 10^20 = 5^20 2^20, and 5^20 has fewer than 53 bits.
BigFP num(int w, double d) { return BigFP(w, d); }

// 2^e at width w.
BigFP pow2_fp(int w, int e) { return ldexp(BigFP(w, 1), e); }

// ---- RoundedFuncExact -----------------------------------------------------------------

using Unary = std::function<BigFP(const BigFP&)>;
using Binary = std::function<BigFP(const BigFP&, const BigFP&)>;

// Both sides are functions of the width, so one entry serves any width and building the table
// computes nothing. The values are formed inside the test body, after widest_mpfr_range() has run.
struct ExactCase {
    const char* what;
    std::function<BigFP(int)> got;
    std::function<BigFP(int)> want;
};

// GoogleTest prints a case by its name (not its bytes, whose padding is undefined).
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.what; }

// The nearest value of a constant that MPFR computes into r.
std::function<BigFP(int)> nearest_of(std::function<void(mpfr_ptr)> c)
{
    // c is captured by copy because the returned function outlives this call's parameter.
    return [c](int w) {
        // The constant is first formed with many bits to spare, at width 16 with 318 against the
        // 95 kept. The rounding in ref_nearest then decides the last bit, unless the constant lies
        // extremely close to a midpoint.
        Mpfr r(ref_prec(w));
        c(r);
        return make_fp(ref_nearest(w, r));
    };
}

// For expected results that a double holds exactly, such as 0.125 or -1000000. A result that is
// not a double, such as pi/4, needs nearest_of, or the wanted value would carry only 53 correct
// bits.
std::function<BigFP(int)> value(double d)
{
    return [d](int w) { return num(w, d); };
}

// Sets r to pi num_ / den, as -1, 4 for -pi/4. The three steps each round at r's own precision, so
// their small errors lie far below the last bit of the width for which r is later rounded. den
// must not be 0.
void pi_times(mpfr_ptr r, int num_, int den)
{
    mpfr_const_pi(r, MPFR_RNDN);
    mpfr_mul_si(r, r, num_, MPFR_RNDN);
    mpfr_div_si(r, r, den, MPFR_RNDN);
}

// Results are compared with Same, without the two-bit allowance of the accuracy tests, so an entry
// belongs here only if the function must return exactly the wanted value. Limits count as such:
// tanh(10^6) differs from 1 by about 2^-2885000, far below half a unit even at 479 bits. The hypot
// entry at 2^900000000 has squares near 2^1800000000 although its result is only 5 2^900000000.
const ExactCase kExact[] = {
    {"atan(1) = pi/4", [](int w) { return atan(num(w, 1)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 4); })},
    {"atan(-1) = -pi/4", [](int w) { return atan(num(w, -1)); }, nearest_of([](mpfr_ptr r) { pi_times(r, -1, 4); })},
    {"atan2(1, 1) = pi/4", [](int w) { return atan2(num(w, 1), num(w, 1)); },
     nearest_of([](mpfr_ptr r) { pi_times(r, 1, 4); })},
    {"atan2(1, -1) = 3 pi/4", [](int w) { return atan2(num(w, 1), num(w, -1)); },
     nearest_of([](mpfr_ptr r) { pi_times(r, 3, 4); })},
    {"atan2(-2, 0) = -pi/2", [](int w) { return atan2(num(w, -2), num(w, 0)); },
     nearest_of([](mpfr_ptr r) { pi_times(r, -1, 2); })},
    {"atan2(0, -3) = pi", [](int w) { return atan2(num(w, 0), num(w, -3)); },
     nearest_of([](mpfr_ptr r) { pi_times(r, 1, 1); })},
    {"atan2(0, 3) = 0", [](int w) { return atan2(num(w, 0), num(w, 3)); }, value(0)},
    {"asin(1) = pi/2", [](int w) { return asin(num(w, 1)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 2); })},
    {"asin(-1) = -pi/2", [](int w) { return asin(num(w, -1)); }, nearest_of([](mpfr_ptr r) { pi_times(r, -1, 2); })},
    {"asin(1/2) = pi/6", [](int w) { return asin(num(w, 0.5)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 6); })},
    {"acos(-1) = pi", [](int w) { return acos(num(w, -1)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 1); })},
    {"acos(0) = pi/2", [](int w) { return acos(num(w, 0)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 2); })},
    {"acos(1/2) = pi/3", [](int w) { return acos(num(w, 0.5)); }, nearest_of([](mpfr_ptr r) { pi_times(r, 1, 3); })},
    {"acos(1) = 0", [](int w) { return acos(num(w, 1)); }, value(0)},
    {"asin(0) = 0", [](int w) { return asin(num(w, 0)); }, value(0)},
    {"atan(0) = 0", [](int w) { return atan(num(w, 0)); }, value(0)},
    {"e_help", [](int w) { return e_help(w); }, nearest_of([](mpfr_ptr r) {
         // e is formed as exp(1). MPFR lets the result and the operand be the same variable, so r
         // serves as both.
         mpfr_set_ui(r, 1, MPFR_RNDN);
         mpfr_exp(r, r, MPFR_RNDN);
     })},
    {"ln2_help", [](int w) { return ln2_help(w); }, nearest_of([](mpfr_ptr r) { mpfr_const_log2(r, MPFR_RNDN); })},
    {"cbrt(27) = 3", [](int w) { return cbrt(num(w, 27)); }, value(3)},
    {"cbrt(-8) = -2", [](int w) { return cbrt(num(w, -8)); }, value(-2)},
    {"cbrt(2^-300) = 2^-100", [](int w) { return cbrt(pow2_fp(w, -300)); }, [](int w) { return pow2_fp(w, -100); }},
    {"cbrt(0) = 0", [](int w) { return cbrt(num(w, 0)); }, value(0)},
    {"hypot(3, 4) = 5", [](int w) { return hypot(num(w, 3), num(w, 4)); }, value(5)},
    {"hypot(-5, 12) = 13", [](int w) { return hypot(num(w, -5), num(w, 12)); }, value(13)},
    {"hypot(0, -7) = 7", [](int w) { return hypot(num(w, 0), num(w, -7)); }, value(7)},
    {"hypot(3 2^900000000, 4 2^900000000)", [](int w) { return hypot(ldexp(num(w, 3), 900000000), ldexp(num(w, 4), 900000000)); },
     [](int w) { return ldexp(num(w, 5), 900000000); }},
    {"hypot(0, 0) = 0", [](int w) { return hypot(num(w, 0), num(w, 0)); }, value(0)},
    {"exp2(10) = 1024", [](int w) { return exp2(num(w, 10)); }, value(1024)},
    {"exp2(-3) = 1/8", [](int w) { return exp2(num(w, -3)); }, value(0.125)},
    {"exp2(0) = 1", [](int w) { return exp2(num(w, 0)); }, value(1)},
    {"exp2(1/2) = sqrt 2", [](int w) { return exp2(num(w, 0.5)); }, nearest_of([](mpfr_ptr r) { mpfr_sqrt_ui(r, 2, MPFR_RNDN); })},
    {"expm1(0) = 0", [](int w) { return expm1(num(w, 0)); }, value(0)},
    {"log2(8) = 3", [](int w) { return log2(num(w, 8)); }, value(3)},
    {"log2(1/4) = -2", [](int w) { return log2(num(w, 0.25)); }, value(-2)},
    {"log2(2^-1000000) = -1000000", [](int w) { return log2(pow2_fp(w, -1000000)); }, value(-1000000)},
    {"log2(1) = 0", [](int w) { return log2(num(w, 1)); }, value(0)},
    {"log10(1000) = 3", [](int w) { return log10(num(w, 1000)); }, value(3)},
    {"log10(10^20) = 20", [](int w) { return log10(num(w, 1e20)); }, value(20)},
    {"log10(1) = 0", [](int w) { return log10(num(w, 1)); }, value(0)},
    {"log1p(0) = 0", [](int w) { return log1p(num(w, 0)); }, value(0)},
    {"log1p(1) = ln 2", [](int w) { return log1p(num(w, 1)); }, nearest_of([](mpfr_ptr r) { mpfr_const_log2(r, MPFR_RNDN); })},
    {"sinh(0) = 0", [](int w) { return sinh(num(w, 0)); }, value(0)},
    {"cosh(0) = 1", [](int w) { return cosh(num(w, 0)); }, value(1)},
    {"tanh(0) = 0", [](int w) { return tanh(num(w, 0)); }, value(0)},
    {"tanh(10^6) = 1", [](int w) { return tanh(num(w, 1e6)); }, value(1)},
    {"tanh(-10^6) = -1", [](int w) { return tanh(num(w, -1e6)); }, value(-1)},
    {"asinh(0) = 0", [](int w) { return asinh(num(w, 0)); }, value(0)},
    {"acosh(1) = 0", [](int w) { return acosh(num(w, 1)); }, value(0)},
    {"atanh(0) = 0", [](int w) { return atanh(num(w, 0)); }, value(0)},
    {"atanh(1/2) = ln(3)/2", [](int w) { return atanh(num(w, 0.5)); }, nearest_of([](mpfr_ptr r) {
         // atanh(1/2) = ln((1 + 1/2) / (1 - 1/2)) / 2 = ln(3) / 2. Halving by a power of two is
         // exact, so the logarithm is the only step that rounds.
         mpfr_set_ui(r, 3, MPFR_RNDN);
         mpfr_log(r, r, MPFR_RNDN);
         mpfr_div_2ui(r, r, 1, MPFR_RNDN);
     })},
    {"expm1(-10^6) = -1", [](int w) { return expm1(num(w, -1e6)); }, value(-1)},
};

class RoundedFuncExact : public ::testing::TestWithParam<ExactCase> {};

// Takes one table entry through the three main widths. A mismatch is reported without stopping the
// loop, so a fault at width 16 does not hide the results at 32 and 64.
TEST_P(RoundedFuncExact, GivesItsValueAtEveryWidth)
{
    // Must come before c.want, which may compute its constant in MPFR.
    widest_mpfr_range();
    const ExactCase& c = GetParam();
    for (int w : kWidths) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(w));
        EXPECT_TRUE(Same(c.got(w), c.want(w)));
    }
}

// No name generator is given, so GoogleTest numbers these tests by their place in the table.
// Inserting an entry shifts the numbers after it, which matters to any filter that selects a test
// by number.
INSTANTIATE_TEST_SUITE_P(Table, RoundedFuncExact, ::testing::ValuesIn(kExact));

// ---- RoundedFuncErrors ----------------------------------------------------------------

// The error paths of the rounded functions and the constants, and the
// exception type of each.
const ErrorCase kErrors[] = {
    {"asin(2)", [](int w) { asin(num(w, 2)); }, Throws::Domain},
    {"asin(-1 - ulp)", [](int w) { asin(ulps_from(num(w, -1), 1)); }, Throws::Domain},
    {"acos(1 + ulp)", [](int w) { acos(ulps_from(num(w, 1), 1)); }, Throws::Domain},
    {"acos(-3)", [](int w) { acos(num(w, -3)); }, Throws::Domain},
    {"log2(-1)", [](int w) { log2(num(w, -1)); }, Throws::Domain},
    {"log2(0)", [](int w) { log2(num(w, 0)); }, Throws::Domain},
    {"log10(0)", [](int w) { log10(num(w, 0)); }, Throws::Domain},
    {"log10(-2^-1000)", [](int w) { log10(0.0 - pow2_fp(w, -1000)); }, Throws::Domain},
    {"log1p(-1)", [](int w) { log1p(num(w, -1)); }, Throws::Domain},
    {"log1p(-2)", [](int w) { log1p(num(w, -2)); }, Throws::Domain},
    {"acosh(0.5)", [](int w) { acosh(num(w, 0.5)); }, Throws::Domain},
    {"acosh(1 - ulp)", [](int w) { acosh(ulps_from(num(w, 1), -1)); }, Throws::Domain},
    {"acosh(-2)", [](int w) { acosh(num(w, -2)); }, Throws::Domain},
    {"atanh(1)", [](int w) { atanh(num(w, 1)); }, Throws::Domain},
    {"atanh(-1)", [](int w) { atanh(num(w, -1)); }, Throws::Domain},
    {"atanh(2)", [](int w) { atanh(num(w, 2)); }, Throws::Domain},
    {"sinh(10^9)", [](int w) { sinh(num(w, 1e9)); }, Throws::Overflow},
    {"sinh(-10^9)", [](int w) { sinh(num(w, -1e9)); }, Throws::Overflow},
    {"cosh(-10^9)", [](int w) { cosh(num(w, -1e9)); }, Throws::Overflow},
    {"cosh(2^100)", [](int w) { cosh(pow2_fp(w, 100)); }, Throws::Overflow},
    {"exp2(2^31)", [](int w) { exp2(num(w, 2147483648.0)); }, Throws::Overflow},
    {"exp2(2^200)", [](int w) { exp2(pow2_fp(w, 200)); }, Throws::Overflow},
    {"exp2(-2^31)", [](int w) { exp2(num(w, -2147483648.0)); }, Throws::Underflow},
    {"exp2(-2^200)", [](int w) { exp2(0.0 - pow2_fp(w, 200)); }, Throws::Underflow},
    {"expm1(10^9)", [](int w) { expm1(num(w, 1e9)); }, Throws::Overflow},
    {"hypot(max, max)", [](int w) { hypot(range_ends(w).max, range_ends(w).max); }, Throws::Overflow},
    {"atan2(min, max)", [](int w) { atan2(range_ends(w).min, range_ends(w).max); }, Throws::Underflow},
    {"hypot of two widths", [](int w) { hypot(num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
    {"atan2 of two widths", [](int w) { atan2(num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
    {"e_help(7)", [](int) { e_help(7); }, Throws::Invalid},
    {"ln2_help(7)", [](int) { ln2_help(7); }, Throws::Invalid},
    {"e_help(FP_MAX_WIDTH + 1)", [](int) { e_help(FP_MAX_WIDTH + 1); }, Throws::Length},
    {"ln2_help(FP_MAX_WIDTH + 1)", [](int) { ln2_help(FP_MAX_WIDTH + 1); }, Throws::Length},
};

class RoundedFuncErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RoundedFuncErrors, ThrowTheirType)
{
    // Entries get the width as an argument, but those that test the width itself, such as
    // e_help(7), ignore it and simply repeat the same call.
    ExpectThrowsItsKind(GetParam(), kWidths);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundedFuncErrors, ::testing::ValuesIn(kErrors));

// ---- Random arguments ---------------------------------------------------------------

// 1 + d or 1 - d with d = k 2^-(n-1) or 2^-(n-2), k a random integer of
// 1 to n - 3 bits: the values next to 1 on either side.
BigFP near_one(Rng& g, int w, bool above)
{
    // n counts one bit more than the significand holds. At width 8, n = 32 and a mantissa has 31
    // bits, which is why 1 is written as 2^30 2^-30 for values above it and as 2^31 2^-31 for
    // those below.
    const int n = 8 * (w - 4);
    // The length is drawn first and the bits afterwards, so the distance from 1 is spread over its
    // orders of magnitude. Drawing d uniformly would put nearly all values far from 1, where
    // little cancels.
    const unsigned long bits = 1 + static_cast<unsigned long>(g.below(static_cast<std::uint64_t>(n - 3)));
    mpz_class d = g.uniform_bits(bits);
    // Setting the top bit gives d exactly the drawn length and keeps it from being 0. The result
    // is therefore never 1 itself, on which the regions for atanh and, negated, log1p rely: those
    // functions throw at 1 and -1.
    mpz_setbit(d.get_mpz_t(), bits - 1);
    // d is below 2^(n-3), so the sum keeps n - 1 bits and the value stays below 1.5. At width 8, d
    // = 5 gives (2^30 + 5) 2^-30 = 1 + 5 2^-30.
    if (above) return make_fp(w, 0, pow2(n - 2) + d, -(n - 2));
    // Below 1 the unit is half as large, hence the exponent one lower. The difference stays above
    // 3/4 of 2^(n-1), so it still has n - 1 bits and needs no rounding: at width 8, d = 5 gives 1
    // - 5 2^-31.
    return make_fp(w, 0, pow2(n - 1) - d, -(n - 1));
}

using Gen = std::function<BigFP(Rng&, int)>;

Gen in_binades(long lo, long hi, int sign)  // sign: 1 positive, -1 negative, 0 either
{
    // The bounds are captured by value, since the generator is called long after this function
    // returns. The qualified name selects the helper that draws a number, not this overload. hi is
    // included: -8 to 7 covers magnitudes from 2^-8 up to, but not including, 2^8.
    return [=](Rng& g, int w) { return support::in_binades(g, w, lo, hi, sign, true); };
}

// With above false, the values lie in (3/4, 1), or in (-1, -3/4) when negated. The ends 1 and -1
// are never produced, so functions undefined there can use it.
Gen next_to_one(bool above, bool negate = false)
{
    return [=](Rng& g, int w) {
        const BigFP x = near_one(g, w, above);
        return negate ? 0.0 - x : x;
    };
}

// The name goes into the failure trace and into the report of the worst case, so it should state
// the range that gen really covers.
struct Region {
    const char* name;
    Gen gen;
};

// Pairs a function under test with the MPFR function that serves as its reference. A region may
// hold only arguments whose result exists and is in range, because check_unary treats a throw as a
// failure.
struct UnaryFn {
    const char* name;
    Unary f;
    // A plain pointer, so MPFR's functions can be named directly. The ternary value they return is
    // ignored: the reference carries enough extra bits for its own rounding not to matter.
    int (*g)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    std::vector<Region> regions;
};

// Both signs, from tiny to big magnitudes.
std::vector<Region> odd_spread(long big)
{
    // The four regions leave no gap from 2^-1000000 up to 2^(big+1), big being the last binade
    // drawn from. sinh and cosh pass 28, so |x| < 2^29 and the result stays below about
    // 2^774600000. With 29, arguments could exceed 10^9, where the error table expects an
    // overflow.
    return {{"|x| in [2^-8, 2^8)", in_binades(-8, 7, 0)},
            {"tiny", in_binades(-1000000, -100, 0)},
            {"small", in_binades(-100, -9, 0)},
            {"large", in_binades(8, big, 0)}};
}

int mp_exp2(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t m) { return mpfr_exp2(r, a, m); }

// A test's parameter is an index into this list, and the index also enters the seed. Adding a
// function at the end leaves the existing cases as they are, while inserting one earlier gives the
// later functions new random arguments.
const std::vector<UnaryFn>& unary_functions()
{
    // A local static is built on the first call, so the list is ready whenever the test
    // registration below asks for its size or names. The lambdas choose the BigFP overload of
    // names that <cmath> overloads as well. The large negative region of expm1 stops at |x| <
    // 2^11: at width 64 it holds both arguments where e^x still shows, as 2^-369 at x = -256, and
    // arguments where the result rounds to -1.
    static const std::vector<UnaryFn> fns = {
        {"cbrt", [](const BigFP& x) { return cbrt(x); }, mpfr_cbrt, odd_spread(1000000)},
        {"exp2", [](const BigFP& x) { return exp2(x); }, mp_exp2,
         {{"|x| in [2^-8, 2^8)", in_binades(-8, 7, 0)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"large", in_binades(8, 28, 0)}}},
        {"expm1", [](const BigFP& x) { return expm1(x); }, mpfr_expm1,
         {{"|x| in [2^-8, 2^8)", in_binades(-8, 7, 0)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"large", in_binades(8, 28, 1)},
          {"large negative", in_binades(8, 10, -1)}}},
        {"log2", [](const BigFP& x) { return log2(x); }, mpfr_log2,
         {{"x in [2^-8, 2^8)", in_binades(-8, 7, 1)},
          {"tiny", in_binades(-1000000, -100, 1)},
          {"huge", in_binades(100, 1000000, 1)},
          {"just above 1", next_to_one(true)},
          {"just below 1", next_to_one(false)}}},
        {"log10", [](const BigFP& x) { return log10(x); }, mpfr_log10,
         {{"x in [2^-8, 2^8)", in_binades(-8, 7, 1)},
          {"tiny", in_binades(-1000000, -100, 1)},
          {"huge", in_binades(100, 1000000, 1)},
          {"just above 1", next_to_one(true)},
          {"just below 1", next_to_one(false)}}},
        {"log1p", [](const BigFP& x) { return log1p(x); }, mpfr_log1p,
         {{"x in [2^-8, 2^8)", in_binades(-8, 7, 1)},
          {"x in (-1, -2^-9]", in_binades(-9, -1, -1)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"huge", in_binades(100, 1000000, 1)},
          {"just above -1", next_to_one(false, true)}}},
        {"sinh", [](const BigFP& x) { return sinh(x); }, mpfr_sinh, odd_spread(28)},
        {"cosh", [](const BigFP& x) { return cosh(x); }, mpfr_cosh, odd_spread(28)},
        {"tanh", [](const BigFP& x) { return tanh(x); }, mpfr_tanh, odd_spread(1000000)},
        {"asinh", [](const BigFP& x) { return asinh(x); }, mpfr_asinh, odd_spread(1000000)},
        {"acosh", [](const BigFP& x) { return acosh(x); }, mpfr_acosh,
         {{"x in [1, 2^8)", in_binades(0, 7, 1)},
          {"huge", in_binades(8, 1000000, 1)},
          {"just above 1", next_to_one(true)}}},
        {"atanh", [](const BigFP& x) { return atanh(x); }, mpfr_atanh,
         {{"|x| in [2^-8, 1)", in_binades(-8, -1, 0)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"just below 1", next_to_one(false)},
          {"just above -1", next_to_one(false, true)}}},
        {"atan", [](const BigFP& x) { return atan(x); }, mpfr_atan, odd_spread(1000000)},
        {"asin", [](const BigFP& x) { return asin(x); }, mpfr_asin,
         {{"|x| in [2^-8, 1)", in_binades(-8, -1, 0)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"just below 1", next_to_one(false)},
          {"just above -1", next_to_one(false, true)}}},
        {"acos", [](const BigFP& x) { return acos(x); }, mpfr_acos,
         {{"|x| in [2^-8, 1)", in_binades(-8, -1, 0)},
          {"tiny", in_binades(-1000000, -100, 0)},
          {"small", in_binades(-100, -9, 0)},
          {"just below 1", next_to_one(false)},
          {"just above -1", next_to_one(false, true)}}},
    };
    return fns;
}

// bits starts at infinity, so the first finite figure replaces it. If no case gives a finite
// figure, where stays empty.
struct Worst {
    double bits = HUGE_VAL;
    std::string where;
};

// Six digits for the report only. Arguments such as 2^1000000 or 2^-1000000 are outside a double's
// range, so this text cannot identify them; the failure trace shows the BigFP itself.
std::string short_text(double d)
{
    // The longest text "%.6g" gives for a double, such as -1.23457e-308, has 13 characters, so 32
    // leave ample room.
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", d);
    return b;
}

void report(const char* fn, int w, const Worst& worst)
{
    // Only the variable's presence is tested, so any value turns the report on, even 0.
    if (std::getenv("BIGFP_ACCURACY_REPORT"))
        std::printf("accuracy %-6s width %2d: worst %.1f of %d bits (%s)\n", fn, w, worst.bits, sig_bits(w),
                    worst.where.c_str());
}

// Correct bits of got against the exact value ref (at ref_prec(w) bits).
double measure(const BigFP& got, mpfr_srcptr ref, int w) { return correct_bits(got, ref, ref_prec(w) + 64); }

class RoundedFuncAccuracy : public ::testing::TestWithParam<int> {};

// For each width and region it draws x, evaluates the reference and the function under test, and
// requires the number of correct bits to reach the bound. It returns void because ASSERT_NO_THROW
// leaves the function by a plain return.
void check_unary(int index, std::span<const int> widths, int cases)
{
    widest_mpfr_range();
    const UnaryFn& fn = unary_functions()[static_cast<std::size_t>(index)];
    for (int w : widths) {
        // At width 16 this is 93 of 95 bits. Results here may miss the nearest value, unlike those
        // in the exact table.
        const int bound = sig_bits(w) - 2;
        Worst worst;
        // The factor 1000 keeps the functions' seeds apart: the width adds at most 330 and the
        // regions at most 6 more.
        std::uint64_t seed = 0x6e657766ULL + static_cast<std::uint64_t>(index) * 1000 + static_cast<std::uint64_t>(w);
        for (const Region& region : fn.regions) {
            // Advanced before use, so the seed shown in the trace is the one this generator was
            // started with. A fresh generator per region means that changing the number of cases
            // in one region leaves the arguments of the others alone.
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                const BigFP x = region.gen(g, w);
                SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + " " + region.name + ", x = " + show(x));
                // One bit more than the significand of x, so the conversion is exact and the
                // reference belongs to the very argument passed to fn.f.
                Mpfr xm(sig_bits(w) + 1), ref(ref_prec(w));
                to_mpfr(xm, x);
                fn.g(ref, xm, MPFR_RNDN);
                // Declared outside the macro, whose statement has a scope of its own, so that the
                // result can be measured afterwards.
                BigFP got(w, 0);
                // A throw ends the whole check for this function: the remaining cases and widths
                // are skipped, and this width gets no report line.
                ASSERT_NO_THROW(got = fn.f(x));
                const double bits = measure(got, ref, w);
                // Recorded before the expectation and whether or not it holds, so the report also
                // covers cases that fail.
                if (bits < worst.bits) worst = {bits, std::string(region.name) + ", x = " + short_text(xm.d())};
                EXPECT_GE(bits, bound) << "got " << show(got) << ", nearest " << show(ref_nearest(w, ref));
            }
        }
        report(fn.name, w, worst);
    }
}

// The parameter is the function's index, and 200 is the unscaled number of cases per region, not
// per function.
TEST_P(RoundedFuncAccuracy, WithinTwoUnitsOfTheLastBit) { check_unary(GetParam(), kWidths, scaled(200)); }

// Widths without a mantissa of whole 64-bit limbs, the smallest, and beyond
// the 2560 bits of the constant table (width 324: 2560 mantissa bits).
TEST_P(RoundedFuncAccuracy, AtOtherWidths) { check_unary(GetParam(), kOtherWidths, scaled(12)); }

// The upper end is the size of the list, so a function added there is tested without any change
// here.
INSTANTIATE_TEST_SUITE_P(Functions, RoundedFuncAccuracy,
                         ::testing::Range(0, static_cast<int>(unary_functions().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Used as the last part of the test's name. GoogleTest requires such
                             // names to be unique and made of letters, digits and underscores,
                             // which restricts what UnaryFn::name may hold.
                             return std::string(unary_functions()[static_cast<std::size_t>(info.param)].name);
                         });

// Pairs (y, x) for atan2 and (x, y) for hypot.
struct PairRegion {
    const char* name;
    // The operands are drawn independently, so a region fixes their magnitudes but not their exact
    // ratio. Sign 0 in the regions below lets atan2 meet all four quadrants.
    Gen a, b;
};

// Both functions run over the same regions. In the huge and tiny ones the squares have exponents
// up to about 2000000000 in magnitude, twice those of the operands, so hypot is tested where
// squaring them directly would go far beyond its result. Operands one binade apart at most make
// both of them count in the result.
const PairRegion kPairs[] = {
    {"both in [2^-8, 2^8)", in_binades(-8, 7, 0), in_binades(-8, 7, 0)},
    {"first far below the second", in_binades(-1000, -200, 0), in_binades(-8, 7, 0)},
    {"first far above the second", in_binades(200, 1000, 0), in_binades(-8, 7, 0)},
    {"both huge", in_binades(500000000, 1000000000, 0), in_binades(500000000, 1000000000, 0)},
    {"both tiny", in_binades(-1000000000, -500000000, 0), in_binades(-1000000000, -500000000, 0)},
    {"similar, one binade apart", in_binades(0, 1, 0), in_binades(0, 1, 0)},
};

struct BinaryFn {
    const char* name;
    Binary f;
    // Receives its operands in the same order as f, which matters for atan2: y comes first in
    // both.
    int (*g)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BinaryFn.
void PrintTo(const BinaryFn& f, std::ostream* os) { *os << f.name; }

const BinaryFn kBinary[] = {
    {"atan2", [](const BigFP& y, const BigFP& x) { return atan2(y, x); }, mpfr_atan2},
    {"hypot", [](const BigFP& x, const BigFP& y) { return hypot(x, y); }, mpfr_hypot},
};

class RoundedFuncAccuracyPairs : public ::testing::TestWithParam<BinaryFn> {};

// Works as check_unary does, but takes the function itself instead of an index and allows for a
// result outside the range, since two operands that are each in range can have a quotient that is
// not.
void check_binary(const BinaryFn& fn, std::span<const int> widths, int cases)
{
    widest_mpfr_range();
    for (int w : widths) {
        const int bound = sig_bits(w) - 2;
        Worst worst;
        // The two functions are told apart by the first letter of their names. Width and regions
        // together add at most 336, less than 500, so atan2 and hypot share no seed. A further
        // function would need an offset of its own.
        std::uint64_t seed = 0x61746132ULL + static_cast<std::uint64_t>(w) + (fn.name[0] == 'h' ? 500 : 0);
        for (const PairRegion& region : kPairs) {
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                // The declarators are evaluated from left to right, so a is drawn before b and a
                // seed reproduces the same pair.
                const BigFP a = region.a(g, w), b = region.b(g, w);
                SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + " " + region.name + ", " + show(a) + ", " + show(b));
                Mpfr am(sig_bits(w) + 1), bm(sig_bits(w) + 1), ref(ref_prec(w));
                to_mpfr(am, a);
                to_mpfr(bm, b);
                fn.g(ref, am, bm, MPFR_RNDN);
                // atan2 of a tiny ratio with x > 0 lies below the range.
                const Ref want = ref_nearest(w, ref);
                // Judged on the value after rounding to the width, since rounding can carry a
                // result across the end of the range. Such a case must throw and gives no figure
                // for the report.
                if (range_of(want) != Outcome::Value) {
                    EXPECT_THROW(fn.f(a, b), std::underflow_error);
                    continue;
                }
                BigFP got(w, 0);
                ASSERT_NO_THROW(got = fn.f(a, b));
                const double bits = measure(got, ref, w);
                if (bits < worst.bits) worst = {bits, std::string(region.name) + ", " + short_text(am.d()) + ", " + short_text(bm.d())};
                EXPECT_GE(bits, bound) << "got " << show(got) << ", nearest " << show(want);
            }
        }
        report(fn.name, w, worst);
    }
}

// Each region gets 200 unscaled cases, as in the one-argument tests, at the same bound of n - 2
// bits.
TEST_P(RoundedFuncAccuracyPairs, WithinTwoUnitsOfTheLastBit) { check_binary(GetParam(), kWidths, scaled(200)); }

// At width 8 the bound is 29 of 31 bits, and at width 330 it is 2605 of 2607.
TEST_P(RoundedFuncAccuracyPairs, AtOtherWidths) { check_binary(GetParam(), kOtherWidths, scaled(12)); }

// The parameter here is the table entry itself, so its name is used directly as the end of the
// test's name and must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Functions, RoundedFuncAccuracyPairs, ::testing::ValuesIn(kBinary),
                         [](const ::testing::TestParamInfo<BinaryFn>& info) { return std::string(info.param.name); });

}  // namespace
