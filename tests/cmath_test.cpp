// cmath_test.cpp: the functions that complete <cmath> for BigFP.
//
//   CmathKnown          a table of cases whose results are known: classification,
//                       exact selections, ties of the integer roundings, exact
//                       values of the gamma and error functions, powers of
//                       every integer type against pow(x, int)
//   CmathErrors         a table of the error paths and their exception types
//   CmathLookup         the functions found as generic code calls them
//   CmathExactOps       fdim, fma, remainder, remquo, modf, nextafter, lrint
//                       and lround against MPFR, bit for bit (fdim and fma
//                       correctly rounded at n - 1 bits, ties to even)
//   CmathWidePowers     pow(x, n) beyond an int: the steps of the recursion
//   CmathAccuracy       pow(x, y), tgamma, lgamma, erf and erfc against MPFR at
//                       2n + 128 bits over their regions, at widths 8, 9, 12,
//                       16, 20, 32 and 64: within half a unit of the last bit
//                       and 2^-8 of a unit more
//
// Environment:
//   BIGFP_TEST_SCALE=f        f times the random cases (support/scale.h)
//   BIGFP_ACCURACY_REPORT=1   print the worst error met per function and width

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

// These give 31, 39, 63, 95, 127, 223 and 479 significant bits. A literal that a table row needs
// exactly has to fit in the 31 bits of width 8, since every row runs at every one of these widths.
const int kWidths[] = {8, 9, 12, 16, 20, 32, 64};
// These give 767 and 2607 significant bits; check_unary runs them with far fewer cases than
// kWidths.
const int kWiderWidths[] = {100, 330};

// Significant bits of a mantissa at width w: n = 8(w - 4) - 1.
int sig_bits(int w) { return 8 * (w - 4) - 1; }

// The precision of the references at width w.
mpfr_prec_t ref_prec(int w) { return 2 * sig_bits(w) + 128; }

// The double is exact at every width only if it needs no more than 31 bits: 479001600 and -1e8 -
// 0.5 do fit, 1.1 does not. Rows with such operands therefore build the wanted value from the same
// num() call.
BigFP num(int w, double d) { return BigFP(w, d); }

// Scaling 1 by an exponent costs no mantissa bits, so tiny terms such as 2^-3n or 2^-2000 are
// exact at the narrowest width too.
BigFP pow2_fp(int w, int e) { return ldexp(BigFP(w, 1), e); }

// 1 - 2^-k exactly, 1 <= k <= n: the mantissa 2^n - 2^(n-k) at 2^-n.
BigFP one_minus(int w, int k)
{
    // With k = n the mantissa is 2^n - 1, all ones, which is the neighbour just below 1. With k =
    // 1 it is 2^(n-1), the smallest mantissa with its top bit set, so the value stays normalised
    // over the whole range of k.
    const int n = 8 * (w - 4) - 1;
    return make_fp(w, 0, pow2(n) - pow2(n - k), -n);
}

// The value of width w nearest to v (MPFR, ties to even).
BigFP nearest(int w, mpfr_srcptr v) { return make_fp(ref_nearest(w, v)); }

// ---- CmathKnown --------------------------------------------------------------------------

struct KnownCase {
    // This is more than a label: with_long_double() reads it to decide which rows to skip, so a
    // row of nexttoward with a long double must keep its name starting with "nexttoward(".
    const char* what;
    // Both sides take the width as an argument, so one row serves all widths and nothing is
    // computed while the table is being built.
    std::function<BigFP(int)> got;
    std::function<BigFP(int)> want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KnownCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.what; }

// Only the double is captured; the BigFP is made when the test asks for a width.
std::function<BigFP(int)> value(double d)
{
    return [d](int w) { return num(w, d); };
}

// Predicates are compared as numbers: the rows turn their bool into a BigFP of 1 or 0, and this
// gives the matching side.
std::function<BigFP(int)> truth(bool b) { return value(b ? 1 : 0); }

// The callback fills an MPFR value of 2n + 128 bits, and only the last step rounds it to the
// width. The n + 128 spare bits keep the errors of steps such as a square root of pi far below the
// bit that decides that rounding.
std::function<BigFP(int)> nearest_of(std::function<void(mpfr_ptr)> c)
{
    return [c](int w) {
        Mpfr r(ref_prec(w));
        c(r);
        return nearest(w, r);
    };
}

BigFP modf_int(const BigFP& x)
{
    // The receiver is made at the width of x, and the returned fraction is dropped; the fraction
    // has rows of its own.
    BigFP i(x.GetWidth(), 0);
    modf(x, &i);
    return i;
}

BigFP remquo_quo(const BigFP& x, const BigFP& y)
{
    // The start value 99 lies outside -7 .. 7, the quotients that the tests accept, so a remquo
    // that fails to store its quotient shows up as 99 instead of passing by luck.
    int q = 99;
    remquo(x, y, &q);
    return BigFP(x.GetWidth(), q);
}

// 1 + 2^-k exactly, 1 <= k <= n - 1.
BigFP one_plus(int w, int k)
{
    // The mantissa is scaled so that 2^(n-1) stands for 1. At width 8, n = 31 and k = 15 give 2^30
    // + 2^15 at 2^-30, which is 1 + 2^-15. A k above n - 1 would ask for a bit below the last
    // place.
    const int n = 8 * (w - 4) - 1;
    return make_fp(w, 0, pow2(n - 1) + pow2(n - 1 - k), -(n - 1));
}

// n is odd, so k = (n - 1) / 2 and n - k = k + 1 are different and add up to n. At width 8 they
// are 15 and 16, and the product 1 + 2^-15 + 2^-16 + 2^-31 ends exactly half a unit (2^-31 against
// a unit of 2^-30) above a value of the width.
int midpoint_k(int w) { return (sig_bits(w) - 1) / 2; }

// z is 2^-3n with the given sign, far below the last bit 2^-n of the product. An fma that rounded
// the product first would lose the tie and give the same answer for all three signs; the correct
// one goes a unit higher for +tiny only, because the lower neighbour is the even one.
BigFP fma_at_midpoint(int w, int z_sign)
{
    const int n = sig_bits(w), k = midpoint_k(w);
    const BigFP z = z_sign == 0 ? num(w, 0) : (z_sign > 0 ? pow2_fp(w, -3 * n) : 0.0 - pow2_fp(w, -3 * n));
    return fma(one_plus(w, k), one_plus(w, n - k), z);
}

// The sum reaches from 1 down to 2^-3n, a little over 3n bits, so 4n + 64 bits hold each step
// without rounding. The rounding in nearest() is then the only one, as a correct fma has only one.
BigFP fma_at_midpoint_want(int w, int z_sign)
{
    const int n = sig_bits(w), k = midpoint_k(w);
    Mpfr p(4 * n + 64), t(4 * n + 64);  // holds the sum exactly
    mpfr_set_ui_2exp(p, 1, -k, MPFR_RNDN);
    mpfr_add_ui(p, p, 1, MPFR_RNDN);
    mpfr_set_ui_2exp(t, 1, -(n - k), MPFR_RNDN);
    mpfr_add_ui(t, t, 1, MPFR_RNDN);
    mpfr_mul(p, p, t, MPFR_RNDN);
    // A z_sign of 0 sets t to zero, so the same addition serves the exact tie as well.
    mpfr_set_si_2exp(t, z_sign, -3 * n, MPFR_RNDN);
    mpfr_add(p, p, t, MPFR_RNDN);
    return nearest(w, p);
}

// Each row gives a name, the computed value and the wanted value, and the test compares the two
// with Same at every width. A row whose operand is not exact at the narrow widths must derive both
// sides from that same operand.
const KnownCase kKnown[] = {
    // Classification: every value finite, normal or zero.
    {"signbit(-2)", [](int w) { return BigFP(w, signbit(num(w, -2)) ? 1 : 0); }, truth(true)},
    {"signbit(0)", [](int w) { return BigFP(w, signbit(num(w, 0)) ? 1 : 0); }, truth(false)},
    {"isfinite(max)", [](int w) { return BigFP(w, isfinite(range_ends(w).max) ? 1 : 0); }, truth(true)},
    {"isnan(1)", [](int w) { return BigFP(w, isnan(num(w, 1)) ? 1 : 0); }, truth(false)},
    {"isinf(max)", [](int w) { return BigFP(w, isinf(range_ends(w).max) ? 1 : 0); }, truth(false)},
    {"isnormal(min)", [](int w) { return BigFP(w, isnormal(range_ends(w).min) ? 1 : 0); }, truth(true)},
    {"isnormal(0)", [](int w) { return BigFP(w, isnormal(num(w, 0)) ? 1 : 0); }, truth(false)},
    {"fpclassify(0) = FP_ZERO", [](int w) { return BigFP(w, fpclassify(num(w, 0)) == FP_ZERO ? 1 : 0); }, truth(true)},
    {"fpclassify(-3) = FP_NORMAL", [](int w) { return BigFP(w, fpclassify(num(w, -3)) == FP_NORMAL ? 1 : 0); }, truth(true)},
    // Exact selections and exponent steps.
    {"fabs(-2.5)", [](int w) { return fabs(num(w, -2.5)); }, value(2.5)},
    {"fmin(3, -1)", [](int w) { return fmin(num(w, 3), num(w, -1)); }, value(-1)},
    {"fmax(3, -1)", [](int w) { return fmax(num(w, 3), num(w, -1)); }, value(3)},
    {"copysign(2, -0.5)", [](int w) { return copysign(num(w, 2), num(w, -0.5)); }, value(-2)},
    {"copysign(-2, 0)", [](int w) { return copysign(num(w, -2), num(w, 0)); }, value(2)},
    {"copysign(0, -1) is +0", [](int w) { return copysign(num(w, 0), num(w, -1)); }, value(0)},
    {"ilogb(1)", [](int w) { return BigFP(w, ilogb(num(w, 1))); }, value(0)},
    {"ilogb(0.75)", [](int w) { return BigFP(w, ilogb(num(w, 0.75))); }, value(-1)},
    {"ilogb(-1024)", [](int w) { return BigFP(w, ilogb(num(w, -1024))); }, value(10)},
    {"ilogb(min) = min_exponent - 1",
     [](int w) { return BigFP(w, ilogb(range_ends(w).min)); }, [](int w) { return BigFP(w, range_ends(w).min_exp - 1); }},
    {"ilogb(max) = max_exponent - 1",
     [](int w) { return BigFP(w, ilogb(range_ends(w).max)); }, [](int w) { return BigFP(w, range_ends(w).max_exp - 1); }},
    {"logb(2^-1000 * 3)", [](int w) { return logb(pow2_fp(w, -1000) * 3.0); }, value(-999)},
    {"scalbn(3, 100)", [](int w) { return scalbn(num(w, 3), 100); }, [](int w) { return ldexp(num(w, 3), 100); }},
    {"scalbln(3, -100)", [](int w) { return scalbln(num(w, 3), -100L); }, [](int w) { return ldexp(num(w, 3), -100); }},
    {"scalbln(0, 2^40)", [](int w) { return scalbln(num(w, 0), 1L << 40); }, value(0)},
    // Neighbours: one unit, half a unit below a power of two, the ends of the range.
    {"nextafter(1, 2)", [](int w) { return nextafter(num(w, 1), num(w, 2)); }, [](int w) { return ulps_from(num(w, 1), 1); }},
    {"nextafter(1, 0): the binade below",
     [](int w) { return nextafter(num(w, 1), num(w, 0)); }, [](int w) { return one_minus(w, sig_bits(w)); }},
    {"nextafter(-1, 0)", [](int w) { return nextafter(num(w, -1), num(w, 0)); },
     [](int w) { return 0.0 - one_minus(w, sig_bits(w)); }},
    {"nextafter(3, 3)", [](int w) { return nextafter(num(w, 3), num(w, 3)); }, value(3)},
    {"nextafter(0, 1) = min", [](int w) { return nextafter(num(w, 0), num(w, 1)); }, [](int w) { return range_ends(w).min; }},
    {"nextafter(0, -1) = -min", [](int w) { return nextafter(num(w, 0), num(w, -1)); },
     [](int w) { return 0.0 - range_ends(w).min; }},
    {"nextafter(min, 0) = 0", [](int w) { return nextafter(range_ends(w).min, num(w, 0)); }, value(0)},
    {"nextafter(max, 0)", [](int w) { return nextafter(range_ends(w).max, num(w, 0)); },
     [](int w) { return ulps_from(range_ends(w).max, -1); }},
    {"nexttoward(1, 1.5L)", [](int w) { return nexttoward(num(w, 1), 1.5L); }, [](int w) { return ulps_from(num(w, 1), 1); }},
    {"nexttoward(1, 1.0L)", [](int w) { return nexttoward(num(w, 1), 1.0L); }, value(1)},
    {"nexttoward(1, -inf)", [](int w) { return nexttoward(num(w, 1), -std::numeric_limits<long double>::infinity()); },
     [](int w) { return one_minus(w, sig_bits(w)); }},
    // 1 + 2^-61 is exact in a long double of 62 bits or more; below it
    // reads as 1, which is below 1 + 2^-60 too.
    {"nexttoward(1 + 2^-60, 1 + 2^-61): the exact comparison",
     [](int w) { return nexttoward(num(w, 1) + pow2_fp(w, -60), 1.0L + std::ldexp(1.0L, -61)); },
     [](int w) {
         // At widths 8 and 9 the sum rounds to 1, which is below the target 1 + 2^-61, so the step
         // goes up. From width 12 on, with 63 bits, 2^-60 is kept, x lies above the target and the
         // step goes down.
         const BigFP x = num(w, 1) + pow2_fp(w, -60);
         return x == 1.0 ? ulps_from(x, 1) : ulps_from(x, -1);
     }},
    {"nexttoward(1, BigFP 2)", [](int w) { return nexttoward(num(w, 1), num(w, 2)); }, [](int w) { return ulps_from(num(w, 1), 1); }},
    // Exact operations.
    {"fdim(5, 3)", [](int w) { return fdim(num(w, 5), num(w, 3)); }, value(2)},
    {"fdim(3, 5)", [](int w) { return fdim(num(w, 3), num(w, 5)); }, value(0)},
    {"fdim(1, -2^-2000): rounds to 1", [](int w) { return fdim(num(w, 1), 0.0 - pow2_fp(w, -2000)); }, value(1)},
    {"fma(2, 3, 4)", [](int w) { return fma(num(w, 2), num(w, 3), num(w, 4)); }, value(10)},
    {"fma(1 + u, 1 - u, -1) = -u^2 (no double rounding)",
     [](int w) {
         // With u = 2^-(n-1) the exact product is 1 - u^2. Rounded to n bits it would become 1,
         // and adding -1 would give 0; a single rounding gives -u^2, which is -2^-60 at width 8.
         return fma(ulps_from(num(w, 1), 1), one_minus(w, sig_bits(w) - 1), num(w, -1));
     },
     [](int w) { return 0.0 - pow2_fp(w, 2 * (-sig_bits(w) + 1)); }},
    // (1 + 2^-k)(1 + 2^-j) with k + j = n is 1 + 2^-k + 2^-j + 2^-n: a midpoint
    // of the width, which a tiny z decides and z = 0 leaves to the even side.
    {"fma(x, y, +tiny) at a midpoint of x y", [](int w) { return fma_at_midpoint(w, 1); },
     [](int w) { return fma_at_midpoint_want(w, 1); }},
    {"fma(x, y, -tiny) at a midpoint of x y", [](int w) { return fma_at_midpoint(w, -1); },
     [](int w) { return fma_at_midpoint_want(w, -1); }},
    {"fma(x, y, 0) at a midpoint of x y: to even", [](int w) { return fma_at_midpoint(w, 0); },
     [](int w) { return fma_at_midpoint_want(w, 0); }},
    {"modf(-2.5) fraction", [](int w) {
         BigFP i(w, 0);
         return modf(num(w, -2.5), &i);
     }, value(-0.5)},
    {"modf(-2.5) integral part", [](int w) { return modf_int(num(w, -2.5)); }, value(-2)},
    {"modf(7) fraction is +0", [](int w) {
         BigFP i(w, 0);
         return modf(num(w, 7), &i);
     }, value(0)},
    {"modf(-0.25) integral part is +0", [](int w) { return modf_int(num(w, -0.25)); }, value(0)},
    {"remainder(5, 2) = 1 (tie to even 2)", [](int w) { return remainder(num(w, 5), num(w, 2)); }, value(1)},
    {"remainder(7, 2) = -1 (tie to even 4)", [](int w) { return remainder(num(w, 7), num(w, 2)); }, value(-1)},
    {"remainder(-7, 2) = 1", [](int w) { return remainder(num(w, -7), num(w, 2)); }, value(1)},
    {"remainder(10, 3) = 1", [](int w) { return remainder(num(w, 10), num(w, 3)); }, value(1)},
    {"remainder(11, 3) = -1", [](int w) { return remainder(num(w, 11), num(w, 3)); }, value(-1)},
    {"remainder(6, 3) = 0", [](int w) { return remainder(num(w, 6), num(w, 3)); }, value(0)},
    {"remainder(1, 3) = 1", [](int w) { return remainder(num(w, 1), num(w, 3)); }, value(1)},
    {"remainder(2, 3) = -1", [](int w) { return remainder(num(w, 2), num(w, 3)); }, value(-1)},
    {"remquo(7, 2) quotient 4", [](int w) { return remquo_quo(num(w, 7), num(w, 2)); }, value(4)},
    {"remquo(-29, 3) quotient -10 mod 8", [](int w) { return remquo_quo(num(w, -29), num(w, 3)); }, value(-2)},
    {"remquo(29, -3) quotient -(10 mod 8)", [](int w) { return remquo_quo(num(w, 29), num(w, -3)); }, value(-2)},
    {"remquo(2^500, 3): quotient mod 8",
     [](int w) { return remquo_quo(pow2_fp(w, 500), num(w, 3)); },
     // 2^500 = 3 q + r: 2^500 mod 3 = 1, q = (2^500 - 1) / 3; q mod 8 from 2^500 mod 24 = 16: (16 - 1) / 3 = 5.
     value(5)},
    // Integer roundings: halves away (lround) and to even (lrint).
    {"lround(2.5)", [](int w) { return BigFP(w, lround(num(w, 2.5))); }, value(3)},
    {"lround(-2.5)", [](int w) { return BigFP(w, lround(num(w, -2.5))); }, value(-3)},
    {"llround(-0.4)", [](int w) { return BigFP(w, llround(num(w, -0.4))); }, value(0)},
    {"lrint(2.5)", [](int w) { return BigFP(w, lrint(num(w, 2.5))); }, value(2)},
    {"lrint(3.5)", [](int w) { return BigFP(w, lrint(num(w, 3.5))); }, value(4)},
    {"lrint(-2.5)", [](int w) { return BigFP(w, lrint(num(w, -2.5))); }, value(-2)},
    {"llrint(-3.5)", [](int w) { return BigFP(w, llrint(num(w, -3.5))); }, value(-4)},
    {"llrint(2.4999)", [](int w) { return BigFP(w, llrint(num(w, 2.4999))); }, value(2)},
    {"llround(-2^62)", [](int w) { return BigFP(w, llround(0.0 - pow2_fp(w, 62))); }, [](int w) { return 0.0 - pow2_fp(w, 62); }},
    {"llround(-2^63) = LLONG_MIN", [](int w) { return BigFP(w, llround(0.0 - pow2_fp(w, 63))); },
     [](int w) { return 0.0 - pow2_fp(w, 63); }},
    // Exact values of the analytic functions.
    {"tgamma(1) = 1", [](int w) { return tgamma(num(w, 1)); }, value(1)},
    {"tgamma(5) = 24", [](int w) { return tgamma(num(w, 5)); }, value(24)},
    {"tgamma(13) = 12!", [](int w) { return tgamma(num(w, 13)); }, value(479001600)},
    {"tgamma(1/2) = sqrt pi", [](int w) { return tgamma(num(w, 0.5)); }, nearest_of([](mpfr_ptr r) {
         mpfr_const_pi(r, MPFR_RNDN);
         mpfr_sqrt(r, r, MPFR_RNDN);
     })},
    {"tgamma(-1/2) = -2 sqrt pi", [](int w) { return tgamma(num(w, -0.5)); }, nearest_of([](mpfr_ptr r) {
         mpfr_const_pi(r, MPFR_RNDN);
         mpfr_sqrt(r, r, MPFR_RNDN);
         // From Gamma(x + 1) = x Gamma(x) at x = -1/2: Gamma(-1/2) = Gamma(1/2) / (-1/2) = -2 sqrt
         // pi.
         mpfr_mul_si(r, r, -2, MPFR_RNDN);
     })},
    {"lgamma(1) = 0", [](int w) { return lgamma(num(w, 1)); }, value(0)},
    {"lgamma(2) = 0", [](int w) { return lgamma(num(w, 2)); }, value(0)},
    {"lgamma(3) = ln 2", [](int w) { return lgamma(num(w, 3)); }, nearest_of([](mpfr_ptr r) { mpfr_const_log2(r, MPFR_RNDN); })},
    {"erf(0) = 0", [](int w) { return erf(num(w, 0)); }, value(0)},
    {"erfc(0) = 1", [](int w) { return erfc(num(w, 0)); }, value(1)},
    {"erf(10^6) = 1", [](int w) { return erf(num(w, 1e6)); }, value(1)},
    {"erf(-10^6) = -1", [](int w) { return erf(num(w, -1e6)); }, value(-1)},
    {"erfc(-10^6) = 2", [](int w) { return erfc(num(w, -1e6)); }, value(2)},
    // Powers: exact results of pow(x, y), and pow(x, n) of every integer type as pow(x, int).
    {"pow(4, 1/2) = 2", [](int w) { return pow(num(w, 4), num(w, 0.5)); }, value(2)},
    {"pow(-2, 3) = -8", [](int w) { return pow(num(w, -2), num(w, 3)); }, value(-8)},
    {"pow(-2, -2) = 1/4", [](int w) { return pow(num(w, -2), num(w, -2)); }, value(0.25)},
    {"pow(2, 100) = 2^100", [](int w) { return pow(num(w, 2), num(w, 100)); }, [](int w) { return pow2_fp(w, 100); }},
    {"pow(0, 3) = 0", [](int w) { return pow(num(w, 0), num(w, 3)); }, value(0)},
    {"pow(0, 0) = 1", [](int w) { return pow(num(w, 0), num(w, 0)); }, value(1)},
    {"pow(1, 10^9) = 1", [](int w) { return pow(num(w, 1), num(w, 1e9)); }, value(1)},
    {"pow(x, size_t 7) = pow(x, 7)", [](int w) { return pow(num(w, 1.1), std::size_t{7}); },
     [](int w) { return pow(num(w, 1.1), 7); }},
    {"pow(x, long -5) = pow(x, -5)", [](int w) { return pow(num(w, 1.3), -5L); }, [](int w) { return pow(num(w, 1.3), -5); }},
    {"pow(x, short 9) = pow(x, 9)", [](int w) { return pow(num(w, 0.7), short{9}); }, [](int w) { return pow(num(w, 0.7), 9); }},
    {"pow(x, unsigned 2^31 - 1) = pow(x, INT_MAX)",
     [](int w) { return pow(num(w, 1) + pow2_fp(w, -40), 2147483647u); },
     [](int w) { return pow(num(w, 1) + pow2_fp(w, -40), INT_MAX); }},
    {"pow(x, long long INT_MIN) = pow(x, INT_MIN)",
     [](int w) { return pow(num(w, 1) + pow2_fp(w, -40), static_cast<long long>(INT_MIN)); },
     [](int w) { return pow(num(w, 1) + pow2_fp(w, -40), INT_MIN); }},
    {"pow(x, unsigned char 0) = 1", [](int w) { return pow(num(w, 0), static_cast<unsigned char>(0)); }, value(1)},
};

// The cases of nexttoward with a long double.
bool with_long_double(const char* what)
{
    // The choice goes by the row's name and serves both kKnown and kErrors. The row "nexttoward(1,
    // BigFP 2)" is left out because its target is a BigFP, so the precision of a long double does
    // not matter there.
    const std::string_view w(what);
    return w.starts_with("nexttoward(") && w.find("BigFP") == std::string_view::npos;
}

class CmathKnown : public ::testing::TestWithParam<KnownCase> {};

// Each row is a test of its own. The checks inside are EXPECTs, so a wrong value at one width does
// not hide the results at the others, and the trace tells which width failed.
TEST_P(CmathKnown, GivesItsValueAtEveryWidth)
{
    // This comes before the row's functions are called, because nearest_of and
    // fma_at_midpoint_want compute with MPFR.
    widest_mpfr_range();
    const KnownCase& c = GetParam();
    // The skip ends the whole row before its first width, since the long double operand is the
    // same at all of them.
    if (with_long_double(c.what) && !long_double_keeps_its_precision())
        GTEST_SKIP() << "long double has only a double's precision here";
    for (int w : kWidths) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(w));
        EXPECT_TRUE(Same(c.got(w), c.want(w)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CmathKnown, ::testing::ValuesIn(kKnown));

// ---- CmathErrors -----------------------------------------------------------------------------

const ErrorCase kErrors[] = {
    {"ilogb(0)", [](int w) { ilogb(num(w, 0)); }, Throws::Domain},
    {"logb(0)", [](int w) { logb(num(w, 0)); }, Throws::Domain},
    {"scalbn(max, 1)", [](int w) { scalbn(range_ends(w).max, 1); }, Throws::Overflow},
    {"scalbln(1, -2^40)", [](int w) { scalbln(num(w, 1), -(1L << 40)); }, Throws::Underflow},
    {"scalbln(1, LONG_MAX)", [](int w) { scalbln(num(w, 1), std::numeric_limits<long>::max()); }, Throws::Overflow},
    {"scalbln(1, LONG_MIN)", [](int w) { scalbln(num(w, 1), std::numeric_limits<long>::min()); }, Throws::Underflow},
    {"nexttoward(-max, -inf)",
     [](int w) { nexttoward(0.0 - range_ends(w).max, -std::numeric_limits<long double>::infinity()); }, Throws::Overflow},
    {"nexttoward(1, NaN)", [](int w) { nexttoward(num(w, 1), std::numeric_limits<long double>::quiet_NaN()); }, Throws::Domain},
    {"fdim(max, -max)", [](int w) { fdim(range_ends(w).max, 0.0 - range_ends(w).max); }, Throws::Overflow},
    {"fdim(1.5 min, min)", [](int w) { fdim(range_ends(w).min * 1.5, range_ends(w).min); }, Throws::Underflow},
    {"fma(max, 2, 0)", [](int w) { fma(range_ends(w).max, num(w, 2), num(w, 0)); }, Throws::Overflow},
    {"fma(min, 1/2, 0)", [](int w) { fma(range_ends(w).min, num(w, 0.5), num(w, 0)); }, Throws::Underflow},
    {"modf(x, null)", [](int w) { modf(num(w, 1.5), nullptr); }, Throws::Invalid},
    {"remainder(1, 0)", [](int w) { remainder(num(w, 1), num(w, 0)); }, Throws::Domain},
    {"remquo(1, 0)", [](int w) {
         // q is left unset because the call has to throw and nothing reads it afterwards.
         int q;
         remquo(num(w, 1), num(w, 0), &q);
     }, Throws::Domain},
    {"remquo(x, y, null)", [](int w) { remquo(num(w, 1), num(w, 2), nullptr); }, Throws::Invalid},
    {"lround(2^63)", [](int w) { lround(pow2_fp(w, 63)); }, Throws::Overflow},
    {"llround(-2^63 - 2^40)", [](int w) { llround(0.0 - pow2_fp(w, 63) - pow2_fp(w, 40)); }, Throws::Overflow},
    {"lrint(2^64)", [](int w) { lrint(pow2_fp(w, 64)); }, Throws::Overflow},
    {"llrint(2^63 - 1/2 rounds to 2^63)", [](int w) { llrint(w >= 16 ? pow2_fp(w, 63) - 0.5 : pow2_fp(w, 63)); }, Throws::Overflow},
    {"tgamma(0)", [](int w) { tgamma(num(w, 0)); }, Throws::Domain},
    {"tgamma(-3)", [](int w) { tgamma(num(w, -3)); }, Throws::Domain},
    {"lgamma(0)", [](int w) { lgamma(num(w, 0)); }, Throws::Domain},
    {"lgamma(-2^40)", [](int w) { lgamma(0.0 - pow2_fp(w, 40)); }, Throws::Domain},
    {"tgamma(10^9)", [](int w) { tgamma(num(w, 1e9)); }, Throws::Overflow},
    {"tgamma(2^200)", [](int w) { tgamma(pow2_fp(w, 200)); }, Throws::Overflow},
    {"tgamma(-10^8 - 1/2)", [](int w) { tgamma(num(w, -1e8 - 0.5)); }, Throws::Underflow},
    {"erfc(30000)", [](int w) { erfc(num(w, 30000)); }, Throws::Underflow},
    {"erfc(2^100)", [](int w) { erfc(pow2_fp(w, 100)); }, Throws::Underflow},
    {"pow(-2, 1/2)", [](int w) { pow(num(w, -2), num(w, 0.5)); }, Throws::Domain},
    {"pow(0, -1)", [](int w) { pow(num(w, 0), num(w, -1)); }, Throws::Domain},
    {"pow(2, 2^40)", [](int w) { pow(num(w, 2), pow2_fp(w, 40)); }, Throws::Overflow},
    {"pow(2, -2^40)", [](int w) { pow(num(w, 2), 0.0 - pow2_fp(w, 40)); }, Throws::Underflow},
    {"pow(0, long long -3)", [](int w) { pow(num(w, 0), -3LL); }, Throws::Domain},
    {"pow(0, long long -2^40)", [](int w) { pow(num(w, 0), -(1LL << 40)); }, Throws::Domain},
    {"pow(2, unsigned long 2^40)", [](int w) { pow(num(w, 2), 1UL << 40); }, Throws::Overflow},
    {"fmin of two widths", [](int w) { fmin(num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
    {"fma of two widths", [](int w) { fma(num(w, 1), num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
    {"remainder of two widths", [](int w) { remainder(num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
    {"pow of two widths", [](int w) { pow(num(w, 1), num(w + 4, 1)); }, Throws::Invalid},
};

class CmathErrors : public ::testing::TestWithParam<ErrorCase> {};

// ExpectThrowsItsKind gets the row and all of kWidths, so the exception type in the table has to
// hold at each width. The skip above it is the one used for CmathKnown, since this table has
// nexttoward rows with a long double too.
TEST_P(CmathErrors, ThrowTheirType)
{
    if (with_long_double(GetParam().what) && !long_double_keeps_its_precision())
        GTEST_SKIP() << "long double has only a double's precision here";
    ExpectThrowsItsKind(GetParam(), kWidths);
}

INSTANTIATE_TEST_SUITE_P(Table, CmathErrors, ::testing::ValuesIn(kErrors));

// ---- CmathLookup ---------------------------------------------------------------------------
// Generic code names the standard functions and lets argument-dependent
// lookup find these.
template <class T>
T generic_norm(const T& x, const T& y)
{
    using std::fabs;
    using std::fmax;
    using std::isfinite;
    using std::pow;
    using std::sqrt;
    // The unqualified call is the point: for a double the using declaration supplies the function,
    // for a BigFP argument-dependent lookup does.
    if (!isfinite(x)) return x;
    // The last two terms are zero and are there to make the compiler resolve pow with an int, pow
    // with a T, and sqrt. For x = -3 and y = 2 the sum is 3 + 9 * 0 + sqrt(9 * 0) = 3. y has to be
    // an integer when x is negative, as pow is not defined otherwise.
    return fmax(fabs(x), fabs(y)) + pow(x, 2) * 0 + sqrt(pow(x, y) * 0);
}

TEST(CmathLookup, StandardNamesFindTheBigFPFunctions)
{
    const BigFP16 x(-3.0), y(2.0);
    // T is written out because deduction from x would give BigFP16; with T = BigFP both operands
    // convert to the base interface that the functions take.
    EXPECT_TRUE(Same(generic_norm<BigFP>(x, y), BigFP(16, 3)));
    // The same template on doubles shows that the names still reach the standard functions.
    EXPECT_EQ(generic_norm(-3.0, 2.0), 3.0);
    using std::pow;
    // With std::pow also visible, a size_t exponent must pick the overload for BigFP without
    // ambiguity and give the same bits as an int exponent.
    EXPECT_TRUE(Same(pow(x, std::size_t{2}), pow(x, 2)));
    using std::erf;
    using std::tgamma;
    EXPECT_TRUE(Same(tgamma(y), BigFP(16, 1)));
    EXPECT_TRUE(Same(erf(BigFP(16, 0)), BigFP(16, 0)));
}

// ---- CmathExactOps --------------------------------------------------------------------------

struct Worst {
    // Starting at 0 lets the first inexact result take the place; if every result is exact, where
    // stays empty.
    double ulps = 0;
    std::string where;
};

// Only the presence of the variable counts, so setting it to 0 also turns the report on.
bool reporting() { return std::getenv("BIGFP_ACCURACY_REPORT") != nullptr; }

// An operand: random exponents near each other or far apart, mantissas with
// long runs (operands.h).
BigFP operand(Rng& g, int w, int spread) { return in_binades(g, w, -spread, spread, 0); }

// The value of MPFR's result at width w, or the range error that it meets.
Outcome outcome_of(int w, mpfr_srcptr v, Ref* r)
{
    *r = ref_nearest(w, v);
    // Zero is an ordinary value here and has to be sorted out before range_of judges the exponent.
    // The range is judged on the rounded value r, not on v, so a v that rounds up past the largest
    // value counts as an overflow.
    if (mpfr_zero_p(v)) return Outcome::Value;
    return range_of(*r);
}

// The call is passed as a function so that it runs inside the macro that matches the outcome: a
// value to compare, or the exception of the range error. ASSERT_NO_THROW returns from this helper
// only, so the caller goes on to its next check; it also requires the helper to return void.
void expect_matches(int w, const std::function<BigFP()>& f, mpfr_srcptr want)
{
    Ref r;
    switch (outcome_of(w, want, &r)) {
    case Outcome::Value: {
        // got is declared outside the macro because the macro runs its statement in a block of its
        // own.
        BigFP got(w, 0);
        ASSERT_NO_THROW(got = f());
        EXPECT_TRUE(Same(got, r));
        break;
    }
    case Outcome::Overflow:
        EXPECT_THROW(f(), std::overflow_error);
        break;
    case Outcome::Underflow:
        EXPECT_THROW(f(), std::underflow_error);
        break;
    }
}

// For each width and spread, random operands go through every exact operation, and MPFR's result
// at a suitable precision gives the wanted bits. Results outside the range must throw instead,
// which expect_matches sorts out.
TEST(CmathExactOps, MatchMpfrBitForBit)
{
    widest_mpfr_range();
    const int cases = scaled(300);
    for (int w : kWidths) {
        const int n = sig_bits(w);
        std::uint64_t seed = 0x636d6174ULL + static_cast<std::uint64_t>(w);
        // Exponents lie in [-spread, spread]. A spread of 2 brings on heavy cancellation, 40 and
        // 3n make the operands overlap partly or just miss each other, and 100000 puts them mostly
        // far apart, where one operand acts only as a sticky bit. At width 8, 3n is 93.
        for (int spread : {2, 40, 3 * n, 100000}) {
            // Each spread starts a fresh generator, and its seed is in the trace, so a failing
            // case can be repeated without running the spreads before it.
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                const BigFP x = operand(g, w, spread), y = operand(g, w, spread), z = operand(g, w, spread);
                SCOPED_TRACE(seed_note(seed, w, i) + ", spread " + std::to_string(spread) + ", x = " + show(x) +
                             ", y = " + show(y) + ", z = " + show(z));
                // The operands have n bits, so n + 1 bits take them exactly. r has just n bits,
                // which makes MPFR round the exact result once at the same place as the width
                // does; a wider r would be rounded a second time in expect_matches.
                Mpfr xm(n + 1), ym(n + 1), zm(n + 1), r(n), q(ref_prec(w) + 100000);
                to_mpfr(xm, x);
                to_mpfr(ym, y);
                to_mpfr(zm, z);
                // fdim and fma: the exact value rounded once at n bits, ties to even.
                if (mpfr_cmp(xm, ym) > 0) {
                    mpfr_sub(r, xm, ym, MPFR_RNDN);
                    expect_matches(w, [&] { return fdim(x, y); }, r);
                } else {
                    // This branch covers x = y as well as x < y; both must give zero.
                    EXPECT_TRUE(Same(fdim(x, y), BigFP(w, 0)));
                }
                mpfr_fma(r, xm, ym, zm, MPFR_RNDN);
                expect_matches(w, [&] { return fma(x, y, z); }, r);
                // remainder and remquo: exact.
                long mq = 0;
                // The remainder is a multiple of the smaller unit of the two operands and is no
                // larger than |x| or |y| / 2, so it fits n bits and q holds it exactly. mq
                // receives low bits of the quotient together with its sign.
                mpfr_remquo(q, &mq, xm, ym, MPFR_RNDN);
                expect_matches(w, [&] { return remainder(x, y); }, q);
                int quo = 99;
                Ref rr;
                // remquo is compared only where the remainder is a value of the width; otherwise
                // the check of remainder above has already tested the exception.
                if (outcome_of(w, q, &rr) == Outcome::Value) {
                    EXPECT_TRUE(Same(remquo(x, y, &quo), rr));
                    // Negating as unsigned is defined even for LONG_MIN. The low three bits are
                    // then taken from the magnitude and the sign is put back: mq = -10 gives 10 %
                    // 8 = 2 and so -2, as in the table row for remquo(-29, 3).
                    const unsigned long umq = static_cast<unsigned long>(mq);
                    const long mag = static_cast<long>((mq < 0 ? 0UL - umq : umq) % 8);
                    EXPECT_EQ(quo, mq < 0 ? -mag : mag) << "MPFR's quotient bits " << mq;
                }
                // modf: both parts exact.
                {
                    Mpfr ip(n + 1), fp(n + 1);
                    mpfr_modf(ip, fp, xm, MPFR_RNDN);
                    BigFP i(w, 0);
                    // The lambda holds i by reference, so the call made inside expect_matches has
                    // stored the integral part by the time the next check reads it.
                    expect_matches(w, [&] { return modf(x, &i); }, fp);
                    EXPECT_TRUE(Same(i, ref_nearest(w, ip)));
                }
                // nextafter toward y: MPFR's neighbour at n bits.
                if (!(x == y)) {
                    // Exactly n bits make MPFR's step one unit of the width; with n + 1 bits it
                    // would move by half a unit. MPFR also halves the step when it goes below a
                    // power of two, as nextafter must.
                    Mpfr nb(n);
                    mpfr_set(nb, xm, MPFR_RNDN);
                    if (x < y)
                        mpfr_nextabove(nb);
                    else
                        mpfr_nextbelow(nb);
                    expect_matches(w, [&] { return nextafter(x, y); }, nb);
                }
                // lrint and lround where the integer fits a long.
                if (std::fabs(xm.d()) < 9.0e18) {
                    Mpfr t(n + 1);
                    // mpfr_rint with MPFR_RNDN sends ties to even, the rule of lrint, while
                    // mpfr_round below sends them away from zero, the rule of lround.
                    mpfr_rint(t, xm, MPFR_RNDN);
                    EXPECT_EQ(lrint(x), mpfr_get_si(t, MPFR_RNDN));
                    EXPECT_EQ(llrint(x), mpfr_get_si(t, MPFR_RNDN));
                    mpfr_round(t, xm);
                    EXPECT_EQ(lround(x), mpfr_get_si(t, MPFR_RNDN));
                    EXPECT_EQ(llround(x), mpfr_get_si(t, MPFR_RNDN));
                }
            }
        }
    }
}

// Halves: lrint to even and lround away, on k + 1/2 for random k.
TEST(CmathExactOps, HalvesRoundAsTheirRulesSay)
{
    widest_mpfr_range();
    const int cases = scaled(200);
    for (int w : kWidths) {
        const std::uint64_t seed = 0x68616c66ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < cases; ++i) {
            // The narrowest width has n = 31, so the limit comes to 2^28 at every width here. k +
            // 1/2 then needs at most 30 bits, and the half is exact everywhere.
            const long long k = g.range(-(1LL << std::min(28, sig_bits(w) - 3)), 1LL << std::min(28, sig_bits(w) - 3));
            const BigFP x = BigFP(w, k) + 0.5;
            SCOPED_TRACE(seed_note(seed, w, i) + ", x = " + show(x));
            // x lies halfway between k and k + 1, and one of the two is even. Comparing the
            // remainder with 0 also works for negative odd k, whose k % 2 is -1: k = -3 gives x =
            // -2.5 and the even neighbour -2.
            const long long even = (k % 2 == 0) ? k : k + 1;
            EXPECT_EQ(llrint(x), even);
            // Away from zero is up for k >= 0 and down for k < 0: k = 2 gives 2.5 and 3, k = -3
            // gives -2.5 and -3, which is k itself.
            EXPECT_EQ(llround(x), k >= 0 ? k + 1 : k);
        }
    }
}

// ---- CmathWidePowers -------------------------------------------------------------------------
// Beyond an int, pow(x, n) takes the recursion's own steps: a power of two
// is a chain of squares (x^(2^63) = ((x^(2^30))^(2^30))^8), and an odd n is x
// times x^(n-1).
TEST(CmathWidePowers, TakeTheStepsOfTheRecursion)
{
    widest_mpfr_range();
    const int cases = scaled(20);
    for (int w : kWidths) {
        const std::uint64_t seed = 0x77696465ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < cases; ++i) {
            // 1 + d with d below 2^-70: x^(2^64) stays within the range.
            const BigFP x = num(w, 1) + in_binades(g, w, -90, -70, 0);
            // d is far below the last place of 1 at widths 8, 9 and 12, so x is 1 there. The
            // widths from 16 up, with 95 bits or more, keep d in the sum and tell different orders
            // of rounding apart.
            SCOPED_TRACE(seed_note(seed, w, i) + ", x = " + show(x));
            // 2^30 is the largest power of two that fits an int, so longer chains of squares have
            // to be put together from several calls.
            const BigFP p30 = pow(x, 1 << 30);
            // 40 squarings are the same chain whether taken at once or as 20 and 20, so the bits
            // must agree and not only the value to within an error.
            EXPECT_TRUE(Same(pow(x, 1LL << 40), pow(pow(x, 1 << 20), 1 << 20)));
            EXPECT_TRUE(Same(pow(x, 1ULL << 60), pow(pow(p30, 1 << 30), 1)));
            // The exponents add up to 30 + 30 + 3 = 63 squarings.
            const BigFP p63 = pow(pow(p30, 1 << 30), 8);
            EXPECT_TRUE(Same(pow(x, 1ULL << 63), p63));
            EXPECT_TRUE(Same(pow(x, (1ULL << 63) + 1), p63 * x));
            EXPECT_TRUE(Same(pow(x, (1LL << 40) + 1), pow(x, 1LL << 40) * x));
            // A negative exponent takes the positive power first and then one reciprocal, so its
            // rounding comes last.
            EXPECT_TRUE(Same(pow(x, -(1LL << 40)), 1.0 / pow(x, 1LL << 40)));
            // The magnitude 2^63 of the smallest long long does not fit that type, so an
            // implementation that negates n as signed would overflow. The right result is the
            // reciprocal of p63.
            EXPECT_TRUE(Same(pow(x, std::numeric_limits<long long>::min()), 1.0 / p63));
        }
    }
}

// ---- CmathAccuracy -----------------------------------------------------------------------------

using Gen = std::function<BigFP(Rng&, int)>;

// lo and hi name binades, both included, so binades(-8, 7, 1) covers [2^-8, 2^8). A sign of 1
// gives positive values, -1 negative ones and 0 both.
Gen binades(long lo, long hi, int sign)
{
    return [=](Rng& g, int w) { return in_binades(g, w, lo, hi, sign, true); };
}

// k + d for an integer k in [lo, hi] and d = +-2^-j, j random in 1 .. about n:
// next to the poles of gamma (k <= 0) and the zeros of ln Gamma (k = 1, 2).
Gen beside_integers(int lo, int hi)
{
    return [=](Rng& g, int w) {
        const int k = static_cast<int>(g.range(lo, hi));
        // Stopping at n - 8 leaves room for the integer part: at width 8, j is at most 23, and k =
        // -60 with its 6 bits still leaves 25 bits after the point, so d is not rounded away.
        const int j = static_cast<int>(g.range(1, sig_bits(w) - 8));
        BigFP d = in_binades(g, w, -j, -j, 0, true);
        const BigFP r = BigFP(w, k) + d;
        // If the sum still lands on an integer, k + 0.25 takes its place, because an integer at or
        // below 0 would be a pole and have no value to compare.
        return floor(r) == r ? BigFP(w, k) + 0.25 : r;
    };
}

// Near the zero of ln |Gamma| at about -2.4570247: the nearest value moved by
// up to 2^20 units.
Gen beside_negative_zero()
{
    return [](Rng& g, int w) {
        Mpfr z(ref_prec(w));
        // The constant passes through a double, so at the larger widths the starting point is
        // about a double's precision away from the zero. One unit of 2.457 is 2^(2-n), so 2^20
        // units move x by up to 2^-9 at width 8 and by much less at wider ones. Near the zero
        // large terms cancel, which makes a bound in units of the small result hard to keep.
        mpfr_set_d(z, -2.4570247382208005860, MPFR_RNDN);
        const BigFP x = nearest(w, z);
        return ulps_from(x, static_cast<int>(g.range(-(1 << 20), 1 << 20)));
    };
}

// The name appears in the trace and in the report of the worst case; gen draws one operand for a
// given width.
struct Region {
    const char* name;
    Gen gen;
};

using Unary = std::function<BigFP(const BigFP&)>;

// f is the function under test and g its MPFR counterpart, which must round into the precision of
// its first argument. The position of an entry in the list is also its test parameter and part of
// its seeds.
struct UnaryFn {
    const char* name;
    Unary f;
    std::function<void(mpfr_ptr, mpfr_srcptr)> g;
    bool poles;  // at 0 and the negative integers
    std::vector<Region> regions;
};

void mp_lgamma(mpfr_ptr r, mpfr_srcptr a)
{
    // MPFR returns ln |Gamma| and gives the sign of Gamma apart. The sign is dropped because only
    // the logarithm is compared.
    int s;
    mpfr_lgamma(r, &s, a, MPFR_RNDN);
}

const std::vector<UnaryFn>& unary_functions()
{
    // A local static is built on the first call. INSTANTIATE_TEST_SUITE_P asks for the size while
    // the program's globals are still being initialised, so a global vector would depend on the
    // order of initialisation.
    static const std::vector<UnaryFn> fns = {
        {"tgamma", [](const BigFP& x) { return tgamma(x); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_gamma(r, a, MPFR_RNDN); }, true,
         {{"x in [2^-8, 2^8)", binades(-8, 7, 1)},
          {"tiny", binades(-100000, -9, 1)},
          {"large", binades(8, 22, 1)},
          {"beside 1 and 2", beside_integers(1, 2)},
          {"x in (-2^8, -2^-8]", binades(-8, 7, -1)},
          {"beside the poles", beside_integers(-60, 0)}}},
        {"lgamma", [](const BigFP& x) { return lgamma(x); }, mp_lgamma, true,
         {{"x in [2^-8, 2^8)", binades(-8, 7, 1)},
          {"tiny", binades(-100000, -9, 0)},
          {"large", binades(8, 40, 1)},
          {"huge", binades(40, 100000, 1)},
          {"beside 1 and 2", beside_integers(1, 2)},
          {"x in (-2^8, -2^-8]", binades(-8, 7, -1)},
          {"large negative", binades(8, 40, -1)},
          {"beside the poles", beside_integers(-60, 0)},
          {"beside the zero at -2.457", beside_negative_zero()}}},
        {"erf", [](const BigFP& x) { return erf(x); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_erf(r, a, MPFR_RNDN); }, false,
         {{"|x| in [2^-8, 2^8)", binades(-8, 7, 0)},
          {"tiny", binades(-100000, -9, 0)},
          {"|x| in [2, 32)", binades(1, 4, 0)}}},
        {"erfc", [](const BigFP& x) { return erfc(x); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_erfc(r, a, MPFR_RNDN); }, false,
         {{"|x| in [2^-8, 2^8)", binades(-8, 7, 0)},
          {"tiny", binades(-100000, -9, 0)},
          {"tail x in [1, 32)", binades(0, 4, 1)},
          {"far tail x in [32, 2^14)", binades(5, 13, 1)},
          {"negative x in [1, 32)", binades(0, 4, -1)}}},
    };
    return fns;
}

// |got - exact| in units of the last place of the nearest value of the width.
double ulps_off(const BigFP& got, mpfr_srcptr exact, int w)
{
    // 64 bits more than the reference take got and the difference without an error that would show
    // in the count of units.
    const mpfr_prec_t p = ref_prec(w) + 64;
    Mpfr g(p), err(p);
    to_mpfr(g, got);
    mpfr_sub(err, g, exact, MPFR_RNDN);
    mpfr_abs(err, err, MPFR_RNDN);
    // An exact result returns before a unit is looked up. This includes a zero such as ln
    // Gamma(1), which has no last place to measure by.
    if (mpfr_zero_p(err)) return 0.0;
    const Ref r = ref_nearest(w, exact);
    // One unit: 2^E of the mantissa M 2^E.
    mpfr_div_2si(err, err, static_cast<long>(r.e - kBias), MPFR_RNDN);
    return mpfr_get_d(err, MPFR_RNDN);
}

// Within half a unit and 2^-8 of a unit more: the rounding of a result whose
// error before it is far below that.
constexpr double kBound = 0.5 + 1.0 / 256;

// There is one line for each function and width: worst has been gathered over all regions of that
// width.
void report(const char* fn, int w, const Worst& worst)
{
    if (reporting())
        std::printf("accuracy %-6s width %2d: worst %.6f ulp (%s)\n", fn, w, worst.ulps, worst.where.c_str());
}

std::string short_text(double d)
{
    // Eight digits with sign and exponent fit well inside 32 characters. They only point to the
    // operand; the traces print it with show().
    char b[32];
    std::snprintf(b, sizeof b, "%.8g", d);
    return b;
}

// The parameter is an index into unary_functions().
class CmathAccuracy : public ::testing::TestWithParam<int> {};

// For each operand MPFR's result decides first whether the function must return or throw, and only
// a returned value is measured in units. It returns void because of the ASSERT inside, which on a
// failure ends the whole run for this function.
void check_unary(int index, std::span<const int> widths, int cases)
{
    widest_mpfr_range();
    const UnaryFn& fn = unary_functions()[static_cast<std::size_t>(index)];
    for (int w : widths) {
        Worst worst;
        // The step of 1000 keeps the functions apart: the width is at most 330 and there are fewer
        // than ten regions, so the seeds of one index never reach those of the next.
        std::uint64_t seed = 0x67616d6dULL + static_cast<std::uint64_t>(index) * 1000 + static_cast<std::uint64_t>(w);
        for (const Region& region : fn.regions) {
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                const BigFP x = region.gen(g, w);
                SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + " " + region.name + ", x = " + show(x));
                Mpfr xm(sig_bits(w) + 1), ref(ref_prec(w));
                to_mpfr(xm, x);
                // Zero and the negative integers throw a domain error, which Outcome has no case
                // for; kErrors tests them. They do turn up at random: at width 8 every value from
                // 2^30 on is an integer, so much of the "large negative" region of lgamma is
                // skipped there.
                if (fn.poles && mpfr_integer_p(xm.get()) && mpfr_sgn(xm.get()) <= 0) continue;
                fn.g(ref, xm);
                Ref want;
                const Outcome o = outcome_of(w, ref, &want);
                if (o != Outcome::Value) {
                    if (o == Outcome::Overflow)
                        EXPECT_THROW(fn.f(x), std::overflow_error);
                    else
                        EXPECT_THROW(fn.f(x), std::underflow_error);
                    continue;
                }
                BigFP got(w, 0);
                ASSERT_NO_THROW(got = fn.f(x));
                // The error is taken against the wide reference and not against the nearest value
                // want. A result that picks the other neighbour therefore still passes if the
                // exact value lies within 2^-8 of a unit of the midpoint; want is only printed.
                const double u = ulps_off(got, ref, w);
                if (u > worst.ulps) worst = {u, std::string(region.name) + ", x = " + short_text(xm.d())};
                EXPECT_LE(u, kBound) << "got " << show(got) << ", nearest " << show(want);
            }
        }
        report(fn.name, w, worst);
    }
}

TEST_P(CmathAccuracy, WithinHalfAUnitAndATinyFraction) { check_unary(GetParam(), kWidths, scaled(60)); }

// Beyond the widths of the table of constants (40 limbs, width 324), where
// the constants and the tangent numbers are long.
TEST_P(CmathAccuracy, AtWiderWidths) { check_unary(GetParam(), kWiderWidths, scaled(3)); }

// Range leaves out its upper end, so the parameters are the valid indices, and a new entry in
// unary_functions() gets its tests without a change here.
INSTANTIATE_TEST_SUITE_P(Functions, CmathAccuracy, ::testing::Range(0, static_cast<int>(unary_functions().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest wants these suffixes unique and made of letters, digits
                             // and underscores, so the function names in the list have to keep to
                             // that.
                             return std::string(unary_functions()[static_cast<std::size_t>(info.param)].name);
                         });

// pow(x, y) over pairs: moderate, x near 1 with large y, negative x with integer y.
struct PowRegion {
    const char* name;
    // x and y are drawn independently from the same generator, x first, so swapping the draws
    // would change the cases that a seed stands for.
    Gen x, y;
};

// 0 may be drawn, so the exact result pow(x, 0) = 1 is among the cases.
Gen integers(int lo, int hi)
{
    return [=](Rng& g, int w) { return BigFP(w, static_cast<long long>(g.range(lo, hi))); };
}

Gen near_one()
{
    // The lowest binade, -(n - 2), is just above the unit 2^-(n-1) of 1, so the sum keeps at least
    // the leading bit of d; at width 8 the binades run from -29 to -4.
    return [](Rng& g, int w) { return num(w, 1) + in_binades(g, w, -sig_bits(w) + 2, -4, 0, true); };
}

// A negative x is paired with integers only, because any other y would be a domain error, and the
// test below knows only values and range errors. With x near 1 and y up to 2^41 the results go
// from close to 1 to far outside the range: (1 + 2^-4)^(2^40) is about 2^(9.6 * 10^10).
const PowRegion kPowRegions[] = {
    {"x in [2^-8, 2^8), y in [2^-8, 2^8)", binades(-8, 7, 1), binades(-8, 7, 0)},
    {"x near 1, y large", near_one(), binades(8, 40, 0)},
    {"x huge, y small", binades(1000, 100000, 1), binades(-8, 0, 0)},
    {"x negative, y integer", binades(-4, 4, -1), integers(-300, 300)},
    {"x positive, y integer", binades(-4, 4, 1), integers(-3000, 3000)},
};

// The steps are those of check_unary with two operands. pow has no entry in unary_functions(), so
// it is tested by a plain TEST with no parameter.
TEST(CmathAccuracy, PowOfTwoBigFP)
{
    widest_mpfr_range();
    const int cases = scaled(60);
    for (int w : kWidths) {
        Worst worst;
        std::uint64_t seed = 0x706f7779ULL + static_cast<std::uint64_t>(w);
        for (const PowRegion& region : kPowRegions) {
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                const BigFP x = region.x(g, w), y = region.y(g, w);
                SCOPED_TRACE(seed_note(seed, w, i) + ", pow " + region.name + ", x = " + show(x) + ", y = " + show(y));
                Mpfr xm(sig_bits(w) + 1), ym(sig_bits(w) + 1), ref(ref_prec(w));
                to_mpfr(xm, x);
                to_mpfr(ym, y);
                // Both operands are exact, so the rounding to 2n + 128 bits is the only error in
                // the reference; for a negative x MPFR takes the sign from the parity of y.
                mpfr_pow(ref, xm, ym, MPFR_RNDN);
                Ref want;
                const Outcome o = outcome_of(w, ref, &want);
                if (o != Outcome::Value) {
                    if (o == Outcome::Overflow)
                        EXPECT_THROW(pow(x, y), std::overflow_error);
                    else
                        EXPECT_THROW(pow(x, y), std::underflow_error);
                    continue;
                }
                BigFP got(w, 0);
                ASSERT_NO_THROW(got = pow(x, y));
                const double u = ulps_off(got, ref, w);
                // Only a strictly larger error replaces the record, so the report names the first
                // operands that reached the worst error.
                if (u > worst.ulps) worst = {u, std::string(region.name) + ", " + short_text(xm.d()) + ", " + short_text(ym.d())};
                EXPECT_LE(u, kBound) << "got " << show(got) << ", nearest " << show(want);
            }
        }
        report("pow", w, worst);
    }
}

}  // namespace
