// func_test.cpp: the elementary functions of BigFP.
//
// Three kinds of checks:
//   - exact cases, where the algorithm of a function fixes the bits of its
//     result (a series of zero, a reduction identity, a loop that must match
//     the recursion it replaces) or where an argument is outside the domain;
//   - the elementary-function table of TstFP (support/function_table.h),
//     computed here through the library at width 16 and compared as text;
//   - accuracy: the relative error of each function, in bits, against a
//     reference computed at 600 bits (MPFR when it is found, otherwise a table
//     of 80-digit values written below), over a spread of arguments at widths
//     16 and 32. The fixed series lengths limit the accuracy in places; every
//     region has its own measured bound, written next to it.
//
// Environment:
//   BIGFP_TEST_SCALE=f        48 f cases per accuracy region (support/scale.h);
//                             the bounds were measured with 1000 cases
//                             (f = 20.84).
//   BIGFP_ACCURACY_REPORT=1   print the worst accuracy met in every region.

#include "support/function_table.h"
#include "support/log_steps.h"
#include "support/model.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"
#ifdef BIGFP_HAVE_MPFR
#include "support/mpfr_bridge.h"
#endif

#include <gmp.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace support;

// ---- Helpers -------------------------------------------------------------------

bool accuracy_report() { return std::getenv("BIGFP_ACCURACY_REPORT") != nullptr; }

// 2^e at width w, exact.
BigFP two_to(int w, int e) { return pow(BigFP(w, 2), e); }

// ln 2 as log(x) forms it: 2 log_help(sqrt 2).
BigFP ln2(int w) { return 2.0 * log_help(sqrt(BigFP(w, 2))); }

// The recursive forms that exp and log replace by loops. Written with the
// public operators only: halve, recurse, rebuild on the way back.
BigFP exp_recursive(const BigFP& x)
{
    if (x == 0.0) return BigFP(x.GetWidth(), 1);
    if (x < 0.0) return 1.0 / exp_recursive(0.0 - x);
    if (x > 1.0) {
        const BigFP e = exp_recursive(x / 2.0);
        return e * e;
    }
    return exp_help(x);
}

// log(x, l) by its defining recursion: below 1/2 an exact doubling and r - l
// per step; in [1/2, 1 + 1/16) the series; from 1 + 1/16 up halvings by 2.0
// and l + r per step, down to at most 1.
BigFP log_halving(const BigFP& x, const BigFP& l)
{
    if (x > 1.0) return l + log_halving(x / 2.0, l);
    return log_help(x);
}

BigFP log_recursive(const BigFP& x, const BigFP& l)
{
    if (x < 0.5) return log_recursive(ldexp(x, 1), l) - l;
    if (x < 1.0625) return log_help(x);
    return log_halving(x, l);
}

// Bits of relative accuracy, -log2 |got - ref| / |ref|, from an mpf reference
// (GMP only, so it serves builds without MPFR); +infinity when exact.
double accuracy_bits(const BigFP& got, const char* reference)
{
    mpf_t ref, g, d;
    mpf_init2(ref, 1200);
    mpf_init2(g, 1200);
    mpf_init2(d, 1200);
    EXPECT_EQ(mpf_set_str(ref, reference, 10), 0) << reference;
    const Ref r = ref_of(got);
    if (!is_zero(r)) {
        const mpz_class m = r.s ? mpz_class(-r.M) : r.M;
        mpf_set_z(g, m.get_mpz_t());
        const long e = static_cast<long>(r.e - kBias);
        if (e >= 0)
            mpf_mul_2exp(g, g, static_cast<mp_bitcnt_t>(e));
        else
            mpf_div_2exp(g, g, static_cast<mp_bitcnt_t>(-e));
    }
    mpf_sub(d, g, ref);
    double result = HUGE_VAL;
    if (mpf_sgn(d) != 0) {
        mpf_div(d, d, ref);
        mpf_abs(d, d);
        long e2 = 0;
        const double m = mpf_get_d_2exp(&e2, d);
        result = -(static_cast<double>(e2) + std::log2(m));
    }
    mpf_clear(ref);
    mpf_clear(g);
    mpf_clear(d);
    return result;
}

#ifdef BIGFP_HAVE_MPFR
constexpr mpfr_prec_t kRefBits = 600;

double accuracy_bits(const BigFP& got, mpfr_srcptr ref) { return correct_bits(got, ref, 2 * kRefBits); }

// Bits of accuracy of got = f(x) against MPFR's f of the exact x.
double accuracy_bits(const BigFP& got, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), const BigFP& x)
{
    widest_mpfr_range();
    Mpfr mx(2 * kRefBits), ref(kRefBits);
    to_mpfr(mx, x);
    f(ref, mx, MPFR_RNDN);
    return accuracy_bits(got, ref);
}
#endif

// Accuracy bounds in bits, one per width. Each is the worst case of its region
// over 1000 arguments (BIGFP_TEST_SCALE=20.84), rounded down to a whole bit
// and lowered by one more; the measured figure stands next to it.
struct Bound {
    double w16, w32;
    double at(int w) const { return w == 16 ? w16 : w32; }
};

// Bounds, in bits of relative accuracy, for the regions of the tests below.
// "measured a / b" is the worst case at width 16 / 32.

// Newton's iteration converges fully; a few units of the last place remain.
// measured 91.85 / 214.77.
constexpr Bound kSqrt{90, 213};
// One truncation per multiplication. |n| <= 40: measured 87.55 / 213.29;
// 40 < |n| <= 1000: measured 82.68 / 212.18.
constexpr Bound kPowIntSmall{86, 212};
constexpr Bound kPowIntLarge{81, 211};
// exp(y ln x): the error of ln x (see log) times |y ln x|.
// x in [0.5, 64], |y| <= 10: measured 67.26 / 132.39.
constexpr Bound kPowReal{66, 131};
// x in [0.05, 0.5), |y| <= 10: ln x of the doubled argument (see log);
// measured 67.48 / 132.26.
constexpr Bound kPowRealSmallBase{66, 131};
// x in (1e-20, 0.5), y = 0.75: measured 70.47 / 135.77.
constexpr Bound kPowThreeQuartersSmallBase{69, 134};
// |x| <= 1: one series; measured 89.06 / 213.54.
constexpr Bound kExpSmall{88, 212};
// 1 < |x| <= 64: up to 6 squarings, each doubling the relative error;
// measured 83.04 / 210.22.
constexpr Bound kExpMedium{82, 209};
// 64 < |x| <= 7.4e8: up to 30 squarings; measured 60.05 / 187.23.
constexpr Bound kExpLarge{59, 186};
// x in (1 - 2^-10, 1): the series on a tiny b; measured 90.86 / 217.88.
constexpr Bound kLogNearOneBelow{89, 216};
// x in [0.5, 1 - 2^-10] and x in [1.5, 1e300]: the series sees b down to
// -0.5, where its 4w terms leave a tail of about 2^-70 (width 16) and 2^-135
// (width 32); ln 2 is short by the tail at b = sqrt 2 - 1. measured
// 69.61 / 134.62 below 1 and 69.79 / 134.54 above.
constexpr Bound kLog{68, 133};
// x in [1 + 2^-30, 1 + 2^-4): the series runs on the exact b = x - 1 below
// 1/16 and converges as 2^-4i: measured 90.38 / 217.27.
constexpr Bound kLogNearOneAbove{89, 216};
// x in [1 + 2^-4, 1.5): x is halved to just above 0.5 and ln 2 is added, so
// the absolute error near 2^-70 / 2^-135 meets a result down to ln(17/16):
// about 4 bits are lost. measured 72.34 / 143.26.
constexpr Bound kLogAboveOneHalved{71, 142};
// x in (1e-30, 0.5): x is doubled exactly into [0.5, 1), the series runs
// there and k ln 2 is subtracted: measured 72.22 / 137.19.
constexpr Bound kLogBelowHalf{70, 135};
// x = 1 + d, d from 2^-(n-1) to 2^-4, built at the width: measured 91.21 / 218.04.
constexpr Bound kLogNearOneAboveTiny{89, 216};
// x = 10^-300000000 and 10^300000000: about 10^9 steps of ln 2 each:
// measured 65.20 / 170.01.
constexpr Bound kLogHugeAndTiny{64, 169};
// x in [0, 2pi), |result| >= 1/16: the series see arguments below pi;
// measured 85.46 / 211.45 (cos) and 85.49 / 210.98 (sin).
constexpr Bound kTrig{84, 209};
// x in (-2pi, 0), |result| >= 1/16: the series run on r down to -2pi, where
// the 3w/2 terms leave a tail near 2^-82 at width 16; measured 81.69 / 209.45
// (cos) and 82.06 / 207.98 (sin).
constexpr Bound kTrigNegative{80, 206};
// x in [2pi, 1e4], |result| >= 1/16: r = x - k 2pi carries k times the error
// of 2pi; measured 73.66 / 199.89 (cos) and 73.48 / 200.20 (sin).
constexpr Bound kTrigFar{72, 198};
// x in [1e4, 1.3e10], |result| >= 1/16: measured 53.75 / 180.31 (cos) and
// 54.09 / 180.09 (sin).
constexpr Bound kTrigVeryFar{52, 179};
// cos within 1e-9 .. 1e-3 of (2j + 1) pi/2, j = 0 .. 3, and sin within
// 1e-9 .. 1e-3 of j pi, j = 1 .. 4: the absolute error of the reduction,
// about 2^-88 (2^-213), against a result as small as 1e-9: measured
// 57.82 / 183.79 (cos) and 57.51 / 183.46 (sin).
constexpr Bound kTrigNearZero{56, 182};
// x in [0.1, pi - 0.1], 1/16 <= |tan| <= 16; measured 84.20 / 211.17 for
// positive x and 84.26 / 211.35 for negative x.
constexpr Bound kTan{83, 210};
// x in [pi, 1e4], 1/16 <= |tan| <= 16; measured 73.81 / 200.02.
constexpr Bound kTanFar{72, 199};
// x in (1e-25, 0.01): tan^2 is below 2^-8, so tan is sin_help / cos_help of
// the reduced argument: measured 92.32 / 219.76.
constexpr Bound kTanSmall{90, 218};
// x within 2^-20 .. 2^-4 of 0, pi or 2pi: sin_help / cos_help of r or r - pi,
// which carries the reduction's absolute error: measured 68.34 / 194.41.
constexpr Bound kTanNearZero{66, 193};
// x = -(k pi_w + d), k = 1 .. 4, d from 1e-20 (width 16) or 1e-29 (width 32)
// to 2^-5: the reduction leaves r = d up to x's last bit: measured 21.31 / 117.22.
constexpr Bound kTanNextToMinusKPi{20, 116};
// x within 1e-9 .. 1e-3 of pi/2 or 3pi/2: c is small and carries the
// absolute error of the reduction: measured 59.37 / 185.43.
constexpr Bound kTanNearPole{58, 184};

// ---- The function table of TstFP -------------------------------------------------

TEST(FuncTable, MatchesTheProgramsTableAtWidth16)
{
    for (const FunctionRow& row : kFunctionTable) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(row.label) + " at xx = " + text(kTableArguments[i]));
            EXPECT_EQ(text(row.fn(BigFP16(kTableArguments[i]))), table_text(row, i));
        }
    }
}

// ---- Exact cases -------------------------------------------------------------------

const int kWidths[] = {16, 32};

TEST(FuncExact, ExpOfZeroIsOneAndLogOfOneIsZero)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        EXPECT_EQ(show(exp(BigFP(w, 0))), show(BigFP(w, 1)));
        EXPECT_EQ(exp(BigFP(w, 0)).GetWidth(), w);
        // b = 1 - 1 = 0, so every term of the series is zero.
        const BigFP l = log(BigFP(w, 1));
        EXPECT_TRUE(is_zero(l)) << show(l);
        EXPECT_EQ(l.GetWidth(), w);
        EXPECT_TRUE(is_zero(log_help(BigFP(w, 1))));
    }
}

TEST(FuncExact, PowWithExponentZeroOrBaseOneIsOne)
{
    // exp(0 * ln x) = exp(0) = one; ln 1 = 0 gives the same for every y.
    for (int w : kWidths) {
        for (double x : {2.5, 25.0, 0.001, 1e10, 0.75, 1.0}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", pow(" + std::to_string(x) + ", 0.0)");
            EXPECT_EQ(show(pow(BigFP(w, x), 0.0)), show(BigFP(w, 1)));
        }
        for (double y : {0.5, -3.0, 1e6, -1e-9}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", pow(1.0, " + std::to_string(y) + ")");
            EXPECT_EQ(show(pow(BigFP(w, 1), y)), show(BigFP(w, 1)));
        }
    }
}

TEST(FuncExact, PowOfZeroBase)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP zero(w, 0);
        EXPECT_TRUE(is_zero(pow(zero, 0.5)));
        EXPECT_TRUE(is_zero(pow(zero, 3.0)));
        EXPECT_TRUE(is_zero(pow(zero, 1e-300)));
        EXPECT_EQ(show(pow(zero, 0.0)), show(BigFP(w, 1)));
        EXPECT_THROW(pow(zero, -0.5), std::domain_error);
        EXPECT_THROW(pow(zero, -2.0), std::domain_error);
    }
}

TEST(FuncExact, TrigOfZero)
{
    // The series of zero: cos gives 1 + 0 + ..., sin gives 0 + 0 + ...;
    // tan, with 1/1 - 1 = 0 below its floor, takes sin_help(0) / cos_help(0) = 0.
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP zero(w, 0);
        EXPECT_EQ(show(cos(zero)), show(BigFP(w, 1)));
        EXPECT_TRUE(is_zero(sin(zero))) << show(sin(zero));
        EXPECT_TRUE(is_zero(tan(zero))) << show(tan(zero));
    }
}

TEST(FuncExact, TrigAtTheComputedHalfPiTakesTheSecondQuadrant)
{
    // r equal to the computed pi/2 fails the strict test r < pi/2, so
    // cos = 0 - sin_help(0) = 0 and sin = cos_help(0) = 1, both exact.
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP H = pi_help(w) / 2.0;
        EXPECT_TRUE(is_zero(cos(H))) << show(cos(H));
        EXPECT_EQ(show(sin(H)), show(BigFP(w, 1)));
    }
}

TEST(FuncExact, TanOfATinyArgumentIsTheArgument)
{
    // For |x| this small, x^3/3 lies far below x's last bit and cos_help(x)
    // is 1 or next to it: tan x = sin_help(x) / cos_help(x) is x up to the
    // division's few last bits, with x's sign. (1/c^2 - 1 cancels to nothing
    // here, which is why tan does not take it.)
    const struct {
        int w;
        double x;
    } rows[] = {{8, 1e-10}, {16, 1e-20}, {16, 1e-30}, {16, 1e-300}, {32, 1e-40}, {32, 1e-300}, {64, 1e-90}};
    for (const auto& row : rows) {
        for (double sign : {1.0, -1.0}) {
            SCOPED_TRACE("width " + std::to_string(row.w) + ", x = " + std::to_string(sign) + " * " +
                         std::to_string(row.x));
            const BigFP x(row.w, sign * row.x);
            const BigFP t = tan(x);
            EXPECT_EQ(t.GetSign(), x.GetSign());
            const BigFP rel = (t - x) / x;
            EXPECT_TRUE(is_zero(rel) || rel.GetExponent() - FP_BIAS + 8 * (row.w - 4) - 1 <= -(8 * (row.w - 4) - 8))
                << show(t) << " against " << show(x);
        }
    }
}

TEST(FuncPi, TextRoadAtWidths16And32)
{
    // pi_help reads SPI120 at these widths; its decimal text shows 23 and 55
    // digits of pi, the last rounded.
    const struct {
        int w;
        const char* written;
    } rows[] = {
        {16, "0.31415926535897932384626E1"},
        {32, "0.3141592653589793238462643383279502884197169399375105821E1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("width " + std::to_string(row.w));
        const BigFP p = pi_help(row.w);
        EXPECT_EQ(p.GetWidth(), row.w);
        EXPECT_EQ(show(p), show(BigFP(row.w, SPI120)));
        EXPECT_EQ(text(p), row.written);
    }
}

// pi to 160 decimals (the first 118 agree with SPI120).
const char kPi160[] =
    "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679"
    "821480865132823066470938446095505822317253594081284811174503";

TEST(FuncPi, AccurateToItsWidthOnBothRoads)
{
    // Widths 8 to 44 read the text (accumulated digit by digit, so a few units
    // of the last place are lost); the others run w Gauss-Legendre steps. A
    // width-w mantissa holds 8(w - 4) - 1 significant bits. Measured:
    // w8 26.75, w16 91.10, w32 216.92, w44 313.52 (text road, of 31, 95, 223
    // and 319 bits); w45 311.82, w48 343.77, w64 470.92 (of 327, 351, 479).
    // The iteration's divisions refine about 31 bits in each of their
    // w/4 - 1 steps, which leaves width 45 some 15 bits short, the others 7
    // or 8.
    const struct {
        int w;
        double min_bits;
    } rows[] = {{8, 25}, {16, 90}, {32, 215}, {44, 312}, {45, 310}, {48, 342}, {64, 469}};
    for (const auto& row : rows) {
        SCOPED_TRACE("pi_help(" + std::to_string(row.w) + ")");
        const BigFP p = pi_help(row.w);
        EXPECT_EQ(p.GetWidth(), row.w);
        const double acc = accuracy_bits(p, kPi160);
        EXPECT_GE(acc, row.min_bits);
        if (accuracy_report()) std::printf("pi_help(%d): %.2f bits\n", row.w, acc);
    }
}

TEST(FuncExact, ExpOfANegativeArgumentIsTheReciprocal)
{
    for (int w : kWidths) {
        for (double x : {2.5, 0.5, 1.0, 25.0, 1e-10, 700.0}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x = " + std::to_string(x));
            EXPECT_EQ(show(exp(BigFP(w, -x))), show(1.0 / exp(BigFP(w, x))));
        }
    }
}

TEST(FuncExact, LogOfTwoIsTheComputedLn2)
{
    // log(2) = l + log_help(1) = l + 0 with l = 2 log_help(sqrt 2).
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        EXPECT_EQ(show(log(BigFP(w, 2))), show(ln2(w)));
        EXPECT_EQ(show(log(BigFP(w, 2.0))), show(2.0 * log_help(sqrt(BigFP(w, 2)))));
    }
}

// The fields of cos, sin and tan in every quadrant and at several period
// counts, as the library gives them today: any change of their bits changes
// what programs print. Whether the values are right is checked against MPFR
// (FuncAccuracy.QuadrantsAgainstMpfr) and against the 80-digit references
// (FuncAccuracy.KnownValues); here only that they stay as they are.
TEST(FuncExact, TrigFieldsInEveryQuadrant)
{
    struct Row {
        const char* fn;
        double x;
        const char* w16;
        const char* w32;
    };
    const Row rows[] = {
        {"cos", 1, "0x4528a03ed41a2e48e12336c6*2^-95", "0x4528a03ed41a2e48e12336cbb438de94d11b9d44a7cb61dbf9180114*2^-223"},
        {"sin", 1, "0x6bb5523c2433b8106374f47e*2^-95", "0x6bb5523c2433b8106374f484e2879e1944f2888997a8c5a6f7db6526*2^-223"},
        {"cos", 2.5, "-0x668bdfbe162df4ac3e7d50c8*2^-95", "-0x668bdfbe162df4ac3e7d50bf4b94a3bf8fa68de7d8ee420a8e7cc79a*2^-223"},
        {"sin", 2.5, "0x4c9abc373f2ac202bd8cbe86*2^-95", "0x4c9abc373f2ac202bd8cbe9e9a757258215f463d514aaaf95647936c*2^-223"},
        {"cos", 4, "-0x53aa981b6c9303119b68708e*2^-95", "-0x53aa981b6c9303119b6870b71eea8acca646a5539e78c7965afdfb3a*2^-223"},
        {"sin", 4, "-0x60dee777707ab9c33a601582*2^-95", "-0x60dee777707ab9c33a6015683914364f169c6869a5617eb1904fd3d0*2^-223"},
        {"cos", 7, "0x607fde7b64805d57deb46284*2^-95", "0x607fde7b64805d57deb462d4ceaa674615de81d5c79244099cea010a*2^-223"},
        {"sin", 9, "0x698098d830be42487274a736*2^-96", "0x698098d830be42487274a8291c67aa3fb742404dc80a50eb790f863a*2^-224"},
        {"cos", 25, "0x7edfbbd65413fc62c9c9db7a*2^-95", "0x7edfbbd65413fc62c9c9db507ff45b8fcfdaf9e47e80aba09d126144*2^-223"},
        {"sin", 25, "-0x43c39bcc7a0273db1e86e848*2^-97", "-0x43c39bcc7a0273db1e86edbd71d5d6bdbc25704d57adc98e833b91f4*2^-225"},
        {"cos", -1, "0x4528a03ed41a2e48e12336c6*2^-95", "0x4528a03ed41a2e48e12336cbb438de94d11b9d44a7cb61dbf9180114*2^-223"},
        {"sin", -4, "0x60dee777707ab9c33a601554*2^-95", "0x60dee777707ab9c33a6015683914364f169c6869a5617eb1904fd330*2^-223"},
        {"cos", -9, "-0x749fea9a9865adc1345d976c*2^-95", "-0x749fea9a9865adc1345d9744a4d553d55d8ccaeefb0d5c84d0bdb79a*2^-223"},
        {"tan", 1, "0x63ac9172fb8e96e2b31f505a*2^-94", "0x63ac9172fb8e96e2b31f504c8c502ced54895fa331b32a64af74d650*2^-222"},
        {"tan", 2.5, "-0x5f9e6d3802ec52b26d2200da*2^-95", "-0x5f9e6d3802ec52b26d2200ce96faa92e9d63aefccea29d9728d435e2*2^-223"},
        {"tan", 4, "0x4a19be6f93784dc36e41e1c8*2^-94", "0x4a19be6f93784dc36e41e181c04b2c1edcf9f97d4999e50eaa37f560*2^-222"},
        {"tan", 25, "-0x445d92be9ea8c56f3443accc*2^-97", "-0x445d92be9ea8c56f3443b0dd9d8c70775787c06e9d3a0e26d9536fc0*2^-225"},
    };
    for (const Row& row : rows) {
        for (int w : kWidths) {
            SCOPED_TRACE(std::string(row.fn) + "(" + text(row.x) + ") at width " + std::to_string(w));
            const BigFP x(w, row.x);
            const BigFP got = row.fn[0] == 'c' ? cos(x) : row.fn[0] == 's' ? sin(x) : tan(x);
            EXPECT_EQ(show(got), std::string(w == 16 ? row.w16 : row.w32) + " [w" + std::to_string(w) + "]");
        }
    }
}

TEST(FuncExact, TanIsOdd)
{
    // tan(-x) = -tan(x) bit for bit, near 0, near pi/2, far out and at the
    // table's arguments.
    for (int w : kWidths) {
        const BigFP H = pi_help(w) / 2.0;
        const std::vector<BigFP> xs = {BigFP(w, 2.5),   BigFP(w, 25.0),  BigFP(w, 1e-3), BigFP(w, 0.5),
                                       BigFP(w, 1.5),   BigFP(w, 3.1),   BigFP(w, 1e4),  BigFP(w, 6.5e9),
                                       H - two_to(w, -30), H + two_to(w, -30), H};
        for (const BigFP& x : xs) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x = " + text(x));
            EXPECT_EQ(show(tan(0.0 - x)), show(0.0 - tan(x)));
        }
    }
}

TEST(FuncExact, ExpLoopMatchesTheRecursion)
{
    // exp halves k times, sums once and squares k times; the recursion does
    // the same in nested calls. 25 halves five times (to 0.78125), 1.0 not at
    // all, 7e8 thirty times.
    for (int w : kWidths) {
        for (double x : {0.3, 1.0, 1.0000001, 2.5, 25.0, 100.5, 12345.678, 7e8, -2.5, -25.0, -0.001, -1e5}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", exp(" + std::to_string(x) + ")");
            EXPECT_EQ(show(exp(BigFP(w, x))), show(exp_recursive(BigFP(w, x))));
        }
    }
}

TEST(FuncExact, LogLoopMatchesTheRecursion)
{
    // log doubles below 1/2 and subtracts l = ln 2 per doubling, sums the
    // series directly on [1/2, 1 + 1/16), and above halves until x <= 1 and
    // adds l per halving, l on the left, innermost first: 25 halves five
    // times, 2.0 once (log_help(1) = 0), 1.0625 once, 1.06 not at all.
    for (int w : kWidths) {
        const BigFP l = ln2(w);
        for (double x : {1e-300, 1e-100, 1e-10, 0.25, 0.3, 0.49999999, 0.5, 1.0, 1.0000001, 1.06, 1.0625, 1.07, 2.0,
                         2.5, 25.0, 1e10, 1e100, 1e300}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", log(" + std::to_string(x) + ")");
            EXPECT_EQ(show(log(BigFP(w, x))), show(log_recursive(BigFP(w, x), l)));
            EXPECT_EQ(show(log(BigFP(w, x), l)), show(log_recursive(BigFP(w, x), l)));
        }
    }
}

// Runs fn on a thread with a stack of the given size.
void run_with_stack(std::size_t bytes, const std::function<void()>& fn)
{
    struct Job {
        const std::function<void()>* fn;
        static void* run(void* p)
        {
            (*static_cast<Job*>(p)->fn)();
            return nullptr;
        }
    } job{&fn};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, &Job::run, &job), 0);
    ASSERT_EQ(pthread_join(t, nullptr), 0);
    pthread_attr_destroy(&attr);
}

// 4000 ln 10 to 100 digits.
const char kLn1E4000[] =
    "9.210340371976182736071965818737456830404405954515091904133311603870290438709409920943988820358393193e3";

TEST(FuncExact, LogOfTenToThe4000th)
{
    // About 13290 halvings: the loop must neither exhaust the stack nor give
    // other bits than the recursion (run here on a 1 GiB stack). The
    // 13290 additions of ln 2 each truncate, and ln 2 itself is short by the
    // series tail: measured accuracy 81.64 bits (width 16) and 170.01 (width 32).
    const struct {
        int w;
        double min_bits;
    } rows[] = {{16, 80}, {32, 169}};
    for (const auto& row : rows) {
        SCOPED_TRACE("width " + std::to_string(row.w));
        const BigFP x(row.w, "1E4000");
        const BigFP got = log(x);
        const double acc = accuracy_bits(got, kLn1E4000);
        EXPECT_GE(acc, row.min_bits);
        if (accuracy_report()) std::printf("log(1E4000) at width %d: %.2f bits\n", row.w, acc);
        BigFP expected(row.w, 0);
        run_with_stack(std::size_t{1} << 30, [&] { expected = log_recursive(x, ln2(row.w)); });
        EXPECT_EQ(show(got), show(expected));
    }
}

// ---- Truncation, reciprocal, square root, integer power -----------------------------

TEST(FuncTrunc, TowardZeroAndModulo2To32)
{
    // The integer part of |x|, low 32 bits, negated for a negative x.
    const struct {
        double x;
        int expected;
    } rows[] = {
        {2.5, 2},           {-2.5, -2},         {0.75, 0},          {-0.75, 0},
        {0.0, 0},           {1e-300, 0},        {2147483647.0, 2147483647},
        {-2147483648.0, INT32_MIN},
        {2147483648.0, INT32_MIN},            // 2^31: low 32 bits 0x80000000
        {4294967301.0, 5},                    // 2^32 + 5
        {-4294967301.0, -5},
        {4294967296.0 * 3 + 7.9, 7},
    };
    for (int w : kWidths) {
        for (const auto& row : rows) {
            SCOPED_TRACE("width " + std::to_string(w) + ", trunc(" + std::to_string(row.x) + ")");
            EXPECT_EQ(trunc(BigFP(w, row.x)), row.expected);
        }
    }
}

TEST(FuncInv, ExactForPowersOfTwoAndKeepsTheWidth)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        EXPECT_EQ(show(inv(BigFP(w, 4.0))), show(BigFP(w, 0.25)));
        EXPECT_EQ(show(inv(BigFP(w, -2.0))), show(BigFP(w, -0.5)));
        EXPECT_EQ(show(inv(BigFP(w, 1.0))), show(BigFP(w, 1.0)));
        EXPECT_EQ(show(inv(two_to(w, -300))), show(two_to(w, 300)));
        EXPECT_THROW(inv(BigFP(w, 0)), std::domain_error);
        // 1/3 from one truncated integer division: below 1/3 by less than
        // two units of the last place, and the last mantissa bit is 0.
        const BigFP third = inv(BigFP(w, 3.0));
        EXPECT_EQ(third.GetWidth(), w);
        EXPECT_EQ(third.GetMantissa().GetDigit(0) & 1, 0);
        EXPECT_GE(accuracy_bits(third, "0.33333333333333333333333333333333333333333333333333333333333333333333333333333"),
                  8.0 * (w - 4) - 3);
        EXPECT_LT(third, BigFP(w, 1) / 3.0 + two_to(w, -8 * (w - 4) + 1));
    }
}

TEST(FuncSqrt, ZeroSquaresAndNegative)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP z = sqrt(BigFP(w, 0));
        EXPECT_TRUE(is_zero(z));
        EXPECT_EQ(z.GetWidth(), w);
        // Newton's steps end within a few units of the last place of the root,
        // for odd and even, positive and negative exponents (the seed halves
        // the exponent toward zero). References: decimal square roots to 90
        // digits.
        const struct {
            const char* what;
            BigFP x;
            const char* root;
        } rows[] = {
            {"sqrt(25)", BigFP(w, 25.0), "5"},
            {"sqrt(1)", BigFP(w, 1.0), "1"},
            {"sqrt(3)", BigFP(w, 3.0),
             "1.73205080756887729352744634150587236694280525381038062805580697945193301690880003708114619"},
            {"sqrt(2^-301)", two_to(w, -301),
             "4.95433823295186748450613333769571994627374605147001058460317377661136413038746076093821744E-46"},
            {"sqrt(2^301)", two_to(w, 301),
             "2018433043890475989582762664075985373539252144.36432825498055815045756077851908133149133526"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            const BigFP r = sqrt(row.x);
            EXPECT_EQ(r.GetWidth(), w);
            EXPECT_GE(accuracy_bits(r, row.root), kSqrt.at(w)) << text(r);
        }
        EXPECT_THROW(sqrt(BigFP(w, -4.0)), std::domain_error);
    }
}

TEST(FuncPowInt, RecursiveSquaringAndExactCases)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP x(w, 1.2345);
        // n odd: x * x^(n-1); n even: t * t with t = x^(n/2); n < 0: 1 / x^-n.
        EXPECT_EQ(show(pow(x, 5)), show(x * ((x * x) * (x * x))));
        EXPECT_EQ(show(pow(x, 6)), show((x * (x * x)) * (x * (x * x))));
        EXPECT_EQ(show(pow(x, -2)), show(1.0 / (x * x)));
        EXPECT_EQ(show(pow(x, 2)), show(x * x));
        EXPECT_EQ(show(pow(x, 1)), show(x));
        EXPECT_EQ(show(pow(x, 0)), show(BigFP(w, 1)));
        EXPECT_EQ(show(pow(BigFP(w, 0), 0)), show(BigFP(w, 1)));
        EXPECT_TRUE(is_zero(pow(BigFP(w, 0), 3)));
        EXPECT_EQ(show(pow(BigFP(w, 2.0), 10)), show(BigFP(w, 1024)));
        EXPECT_EQ(show(pow(BigFP(w, 2.0), -3)), show(BigFP(w, 0.125)));
        EXPECT_EQ(show(pow(BigFP(w, -2.0), 3)), show(BigFP(w, -8)));
        EXPECT_EQ(show(pow(BigFP(w, 2.5), 5)), show(BigFP(w, 97.65625)));
        EXPECT_THROW(pow(BigFP(w, 0), -1), std::domain_error);
    }
}

// ---- Domain and range errors ----------------------------------------------------------

TEST(FuncErrors, LogOfZeroOrNegativeThrowsDomainError)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP l = ln2(w);
        for (double x : {0.0, -1.0, -0.5, -1e300}) {
            SCOPED_TRACE("x = " + std::to_string(x));
            EXPECT_THROW(log(BigFP(w, x)), std::domain_error);
            EXPECT_THROW(log(BigFP(w, x), l), std::domain_error);
        }
    }
}

TEST(FuncErrors, PowOfNegativeBaseThrowsDomainError)
{
    for (int w : kWidths) {
        for (double y : {0.5, 2.0, 0.0, -1.0}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", pow(-2.0, " + std::to_string(y) + ")");
            EXPECT_THROW(pow(BigFP(w, -2.0), y), std::domain_error);
        }
    }
}

TEST(FuncErrors, ExpBeyondTheExponentRange)
{
    // With n mantissa bits a normal value lies in [2^(n - 2^30), 2^(2^30 + n - 1)),
    // so e^x fits for -(2^30 - n) ln 2 <= x < (2^30 + n - 1) ln 2: about
    // 7.4426e8 either way (744261183.8 and -744261006.9 at width 16).
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const double n = 8.0 * (w - 4);
        const double top = (1073741824.0 + n - 1) * std::log(2.0);
        const double bottom = -(1073741824.0 - n) * std::log(2.0);
        // Just inside either end the value comes, within the bound of its
        // region (measured 59.42 / 186.87 at the top, 60.36 / 187.44 at the
        // bottom); e^-x = 1 / e^x: a quotient just inside the bottom of the
        // range must not fail, whatever the size of its refinement steps.
        for (double inside : {top - 2, bottom + 2, bottom + 40, bottom + 100}) {
            SCOPED_TRACE("x = " + std::to_string(inside));
            const BigFP x(w, inside);
            BigFP r(w, 0);
            ASSERT_NO_THROW(r = exp(x));
#ifdef BIGFP_HAVE_MPFR
            EXPECT_GE(accuracy_bits(r, mpfr_exp, x), kExpLarge.at(w)) << "result " << text(r);
#endif
        }
        EXPECT_THROW(exp(BigFP(w, top + 2)), std::overflow_error);
        EXPECT_THROW(exp(BigFP(w, bottom - 2)), std::underflow_error);
        for (double x : {7.45e8, 1e9, 2e9, 1e15, 1e300}) {
            SCOPED_TRACE("x = " + std::to_string(x));
            EXPECT_THROW(exp(BigFP(w, x)), std::overflow_error);
            EXPECT_THROW(exp(BigFP(w, -x)), std::underflow_error);
        }
        // pow passes y ln x on to exp: 10^(4e8) is beyond the range.
        EXPECT_THROW(pow(BigFP(w, 10.0), 4e8), std::overflow_error);
        EXPECT_THROW(pow(BigFP(w, 10.0), -4e8), std::underflow_error);
    }
}

// Expects fn to throw std::domain_error whose message says the argument is
// too large for the reduction.
void expect_too_large(const std::function<BigFP()>& fn)
{
    try {
        const BigFP r = fn();
        ADD_FAILURE() << "no exception; result " << text(r);
    } catch (const std::domain_error& e) {
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
    }
}

TEST(FuncErrors, TrigArgumentTooLargeForThePeriodCount)
{
    // The period count is an int: cos and sin reduce by 2pi, so they refuse
    // |x| >= 2^31 2pi = 1.3493e10; tan reduces by pi and refuses
    // |x| >= 2^31 pi = 6.7465e9. Just inside these limits they still work,
    // within the bound of the farthest region: the reduction leaves k near
    // 2^31 times the error of the period either way (cos 0.34, sin 0.94, tan
    // 4.57 at +x; measured 55.65 / 181.77 for cos, 58.58 / 184.70 for sin,
    // 56.16 / 181.97 for tan).
    struct Inside {
        const char* name;
        BigFP (*f)(const BigFP&);
        double x;
    };
    const Inside inside[] = {
        {"cos", [](const BigFP& x) { return cos(x); }, 1.3e10}, {"cos", [](const BigFP& x) { return cos(x); }, -1.3e10},
        {"sin", [](const BigFP& x) { return sin(x); }, 1.3e10}, {"sin", [](const BigFP& x) { return sin(x); }, -1.3e10},
        {"tan", [](const BigFP& x) { return tan(x); }, 6.7e9},  {"tan", [](const BigFP& x) { return tan(x); }, -6.7e9},
    };
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        for (const Inside& c : inside) {
            SCOPED_TRACE(std::string("inside: ") + c.name + "(" + std::to_string(c.x) + ")");
            const BigFP x(w, c.x);
            BigFP r(w, 0);
            ASSERT_NO_THROW(r = c.f(x));
#ifdef BIGFP_HAVE_MPFR
            const std::string name = c.name;
            const auto ref = name == "cos" ? mpfr_cos : name == "sin" ? mpfr_sin : mpfr_tan;
            EXPECT_GE(accuracy_bits(r, ref, x), kTrigVeryFar.at(w)) << "result " << text(r);
#endif
        }
        for (double x : {1.4e10, -1.4e10, 1e20, -1e300}) {
            SCOPED_TRACE("cos, sin: x = " + std::to_string(x));
            expect_too_large([&] { return cos(BigFP(w, x)); });
            expect_too_large([&] { return sin(BigFP(w, x)); });
        }
        for (double x : {6.8e9, -6.8e9, 1.4e10, 1e20, -1e300}) {
            SCOPED_TRACE("tan: x = " + std::to_string(x));
            expect_too_large([&] { return tan(BigFP(w, x)); });
        }
    }
}

TEST(FuncErrors, LogWithLn2OfAnotherWidth)
{
    EXPECT_THROW(log(BigFP(16, 2.5), ln2(32)), std::invalid_argument);
    EXPECT_THROW(log(BigFP(32, 2.5), ln2(16)), std::invalid_argument);
}

TEST(FuncErrors, PiBelowTheSmallestWidth)
{
    EXPECT_THROW(pi_help(7), std::invalid_argument);
    EXPECT_THROW(pi_help(0), std::invalid_argument);
}

// e^x, cos x, sin x and tan x of x = 1e-300000000 lie well inside the exponent
// range (near 1, 1, x and x); a range error there is wrong. The series'
// higher powers of x underflow on the way.
// The minimal case of a fault the fuzz targets found.
TEST(FuncRange, TinyArgumentsStayInsideIt)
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

// cos(1948298264 * 2^-1073741822) at width 8: x / 2pi lies below the range, so
// the period count is 0 and the cosine is 1 (it threw underflow_error).
// The minimal case of a fault the fuzz targets found.
TEST(FuncExact, TrigQuotientBelowTheRangeCountsNoPeriod)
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
// width 16 the same value reduces correctly: cos is 0.793..., within the
// bound of its region (measured 58.17).
// The minimal case of a fault the fuzz targets found.
TEST(FuncErrors, TrigPrecisionLostAtTheNarrowestWidth)
{
    const BigFP x = BigFP(8, 1931684752) * BigFP(8, 4);
    EXPECT_THROW(cos(x), std::domain_error);
    EXPECT_THROW(sin(x), std::domain_error);
    BigFP wide(16, 0);
    wide = x;
    const BigFP c = cos(wide);
    EXPECT_LE(c, 1.0);
    EXPECT_GE(c, -1.0);
#ifdef BIGFP_HAVE_MPFR
    EXPECT_GE(accuracy_bits(c, mpfr_cos, wide), kTrigVeryFar.at(16)) << text(c);
#endif
}

// log(x, l) at width 16 with l = -0.693, of x = 2^(2^28) (k = 2^28 halvings
// to y = 1, then k steps r = l + r) and of x = 2^-(2^28) (k = 2^28 - 1
// doublings to y = 1/2, then k steps r = r - l): too many for the plain loop.
// Each step truncates by less than one unit of its result's last place,
// 2^-(n-2) |r_i| with |r_i| <= |log_help(y)| + k |l|; so r lies within
// 2^-(n-2) k (|log_help(y)| + k |l|) of the exact log_help(y) +- k l (about
// 2^-66 relative), and the additions, all of l's sign, truncate toward zero.
void expect_near_the_bulk_sum(bool above_one)
{
    const int w = 16;
    const int k = above_one ? 1 << 28 : (1 << 28) - 1;
    const BigFP l(w, -0.693);
    const BigFP x = pow(BigFP(w, 2), above_one ? 1 << 28 : -(1 << 28));
    BigFP r(w, 0);
    ASSERT_NO_THROW(r = log(x, l));
    const BigFP h = log_help(BigFP(w, above_one ? 1.0 : 0.5));
    const mpq_class lq = value(ref_of(l)), hq = value(ref_of(h));
    const mpq_class exact = above_one ? mpq_class(hq + k * lq) : mpq_class(hq - k * lq);
    const mpq_class err = abs(value(ref_of(r)) - exact);
    const mpq_class bound = scale2(mpq_class(k) * (abs(hq) + k * abs(lq)), -(mbits(w) - 2));
    EXPECT_LE(err, bound) << "log(2^" << (above_one ? "" : "-") << "2^28, -0.693) = " << show(r);
    if (above_one) {
        EXPECT_LE(abs(value(ref_of(r))), abs(exact)) << show(r);
    }
}

// log(2^(2^28), l) with a negative l took one step per halving (25 s); the
// additions of l now run in bulk for either sign, with the bits of the plain
// loop, checked here at a size the plain loop can do.
// The minimal case of a fault the fuzz targets found.
TEST(FuncExact, LogWithGivenLn2BulkAdditionsMatchThePlainLoop)
{
    for (const double lv : {-0.693, 0.693, -3.25e-5, 1e-9}) {
        for (int w : {8, 12, 16, 32}) {
            const BigFP l(w, lv);
            const BigFP x = pow(BigFP(w, 3), 4000);
            EXPECT_EQ(dump(log(x, l)), dump(support::log_by_plain_steps(x, l))) << "l = " << lv << ", width " << w;
        }
    }
    expect_near_the_bulk_sum(true);
}

// Below 1/2, log(x, l) doubles x exactly into [1/2, 1) and subtracts l once per
// doubling, in bulk; the bits must be those of the plain loop r = r - l.
// The minimal case of a fault the fuzz targets found.
TEST(FuncExact, LogWithGivenLn2BulkSubtractionsMatchThePlainLoop)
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
    expect_near_the_bulk_sum(false);
}

// At width 8 every step of ln 2 truncates, so ln 2^k is up to 30 % low over
// the range (k up to 2^30), at width 9 up to 0.2 %, at width 10 up to 2^-18;
// ln 2^k is k ln 2, known to the double's accuracy.
// The minimal case of a fault the fuzz targets found.
TEST(FuncNarrowestWidths, LogOfPowersOfTwoWithinTheStatedBound)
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
// The minimal case of a fault the fuzz targets found.
TEST(FuncNarrowestWidths, SqrtWithinTheStatedBound)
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

// ---- Accuracy ---------------------------------------------------------------------

#ifdef BIGFP_HAVE_MPFR

struct Case {
    double x;
    double y;  // second argument of pow; unused elsewhere
};

// Uniform draws from the raw words of the generator (no implementation-defined
// distribution, so the arguments are the same everywhere).
double lin(Rng& rng, double a, double b) { return a + (b - a) * rng.uniform(); }
double logu(Rng& rng, double a, double b) { return std::exp(lin(rng, std::log(a), std::log(b))); }
double either_sign(Rng& rng, double v) { return rng.coin() ? -v : v; }
constexpr double kPi = 3.14159265358979323846;

using LibFn = std::function<BigFP(const BigFP&, double)>;
using RefFn = std::function<void(mpfr_t, const mpfr_t, double)>;

struct Region {
    const char* name;
    LibFn lib;
    RefFn ref;
    std::function<Case(Rng&)> draw;
    Bound bound;
    double min_abs = 0;  // draw again while |reference| is outside [min_abs, max_abs]
    double max_abs = std::numeric_limits<double>::infinity();
};

LibFn unary(BigFP (*f)(const BigFP&))
{
    return [f](const BigFP& x, double) { return f(x); };
}

RefFn unary_ref(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t))
{
    return [f](mpfr_t r, const mpfr_t x, double) { f(r, x, MPFR_RNDN); };
}

std::vector<Region> regions()
{
    const LibFn powi = [](const BigFP& x, double n) { return pow(x, static_cast<int>(n)); };
    const RefFn powi_ref = [](mpfr_t r, const mpfr_t x, double n) { mpfr_pow_si(r, x, static_cast<long>(n), MPFR_RNDN); };
    const LibFn powd = [](const BigFP& x, double y) { return pow(x, y); };
    const RefFn powd_ref = [](mpfr_t r, const mpfr_t x, double y) {
        mpfr_t t;
        mpfr_init2(t, 64);
        mpfr_set_d(t, y, MPFR_RNDN);  // exact
        mpfr_pow(r, x, t, MPFR_RNDN);
        mpfr_clear(t);
    };
    const auto sqrt_f = static_cast<BigFP (*)(const BigFP&)>(&sqrt);
    const auto exp_f = static_cast<BigFP (*)(const BigFP&)>(&exp);
    const auto log_f = static_cast<BigFP (*)(const BigFP&)>(&log);
    const auto cos_f = static_cast<BigFP (*)(const BigFP&)>(&cos);
    const auto sin_f = static_cast<BigFP (*)(const BigFP&)>(&sin);
    const auto tan_f = static_cast<BigFP (*)(const BigFP&)>(&tan);
    auto x_only = [](std::function<double(Rng&)> f) {
        return [f](Rng& rng) { return Case{f(rng), 0.0}; };
    };
    const double sixteenth = 1.0 / 16;
    return {
        {"sqrt, x in [1e-60, 1e60]", unary(sqrt_f), unary_ref(mpfr_sqrt),
         x_only([](Rng& g) { return logu(g, 1e-60, 1e60); }), kSqrt},
        {"pow(x, n), x in [0.5, 2], |n| <= 40", powi, powi_ref,
         [](Rng& g) { return Case{lin(g, 0.5, 2.0), std::floor(lin(g, -40, 41))}; }, kPowIntSmall},
        {"pow(x, n), x in [0.5, 2], 40 < |n| <= 1000", powi, powi_ref,
         [](Rng& g) { return Case{lin(g, 0.5, 2.0), either_sign(g, std::floor(lin(g, 41, 1001)))}; }, kPowIntLarge},
        {"pow(x, y), x in [0.5, 64], |y| <= 10", powd, powd_ref,
         [](Rng& g) { return Case{logu(g, 0.5, 64), lin(g, -10, 10)}; }, kPowReal},
        {"pow(x, y), x in [0.05, 0.5), |y| <= 10 (log doubling)", powd, powd_ref,
         [](Rng& g) { return Case{logu(g, 0.05, 0.5), lin(g, -10, 10)}; }, kPowRealSmallBase},
        {"pow(x, 0.75), x in (1e-20, 0.5)", powd, powd_ref, [](Rng& g) { return Case{logu(g, 1e-20, 0.5), 0.75}; },
         kPowThreeQuartersSmallBase},
        {"exp, |x| <= 1", unary(exp_f), unary_ref(mpfr_exp), x_only([](Rng& g) { return lin(g, -1, 1); }), kExpSmall},
        {"exp, 1 < |x| <= 64", unary(exp_f), unary_ref(mpfr_exp),
         x_only([](Rng& g) { return either_sign(g, logu(g, 1.0000001, 64)); }), kExpMedium},
        {"exp, 64 < |x| <= 7.4e8 (squarings)", unary(exp_f), unary_ref(mpfr_exp),
         x_only([](Rng& g) { return either_sign(g, logu(g, 64, 7.4e8)); }), kExpLarge},
        {"log, x in (1 - 2^-10, 1)", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return 1.0 - logu(g, 1e-15, 0x1p-10); }), kLogNearOneBelow},
        {"log, x in [0.5, 1 - 2^-10]", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return lin(g, 0.5, 1.0 - 0x1p-10); }), kLog},
        {"log, x in [1.5, 1e300]", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return g.coin() ? lin(g, 1.5, 4.0) : logu(g, 4.0, 1e300); }), kLog},
        {"log, x in [1 + 2^-30, 1 + 2^-4) (series directly)", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return 1.0 + logu(g, 0x1p-30, 0x1p-4); }), kLogNearOneAbove},
        {"log, x in [1 + 2^-4, 1.5) (halved, ln 2 added)", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return 1.0 + lin(g, 0x1p-4, 0.5); }), kLogAboveOneHalved},
        {"log, x in (1e-30, 0.5) (doubled into [0.5, 1))", unary(log_f), unary_ref(mpfr_log),
         x_only([](Rng& g) { return logu(g, 1e-30, 0.5); }), kLogBelowHalf},
        {"cos, x in [0, 2pi)", unary(cos_f), unary_ref(mpfr_cos), x_only([](Rng& g) { return lin(g, 0, 2 * kPi); }),
         kTrig, sixteenth},
        {"sin, x in [0, 2pi)", unary(sin_f), unary_ref(mpfr_sin), x_only([](Rng& g) { return lin(g, 0, 2 * kPi); }),
         kTrig, sixteenth},
        {"cos, x in (-2pi, 0)", unary(cos_f), unary_ref(mpfr_cos), x_only([](Rng& g) { return -lin(g, 0, 2 * kPi); }),
         kTrigNegative, sixteenth},
        {"sin, x in (-2pi, 0)", unary(sin_f), unary_ref(mpfr_sin), x_only([](Rng& g) { return -lin(g, 0, 2 * kPi); }),
         kTrigNegative, sixteenth},
        {"cos, x in [2pi, 1e4]", unary(cos_f), unary_ref(mpfr_cos), x_only([](Rng& g) { return logu(g, 2 * kPi, 1e4); }),
         kTrigFar, sixteenth},
        {"sin, x in [2pi, 1e4]", unary(sin_f), unary_ref(mpfr_sin), x_only([](Rng& g) { return logu(g, 2 * kPi, 1e4); }),
         kTrigFar, sixteenth},
        {"cos, x in [1e4, 1.3e10]", unary(cos_f), unary_ref(mpfr_cos), x_only([](Rng& g) { return logu(g, 1e4, 1.3e10); }),
         kTrigVeryFar, sixteenth},
        {"sin, x in [1e4, 1.3e10]", unary(sin_f), unary_ref(mpfr_sin), x_only([](Rng& g) { return logu(g, 1e4, 1.3e10); }),
         kTrigVeryFar, sixteenth},
        {"cos, x within 1e-9 .. 1e-3 of (2j + 1) pi/2", unary(cos_f), unary_ref(mpfr_cos),
         x_only([](Rng& g) {
             const double j = std::floor(lin(g, 0, 4));
             return (2 * j + 1) * kPi / 2 + either_sign(g, logu(g, 1e-9, 1e-3));
         }),
         kTrigNearZero},
        {"sin, x within 1e-9 .. 1e-3 of j pi, j = 1 .. 4", unary(sin_f), unary_ref(mpfr_sin),
         x_only([](Rng& g) {
             const double j = std::floor(lin(g, 1, 5));
             return j * kPi + either_sign(g, logu(g, 1e-9, 1e-3));
         }),
         kTrigNearZero},
        {"tan, x in [0.1, pi - 0.1]", unary(tan_f), unary_ref(mpfr_tan), x_only([](Rng& g) { return lin(g, 0.1, kPi - 0.1); }),
         kTan, sixteenth, 16.0},
        {"tan, x in [-pi + 0.1, -0.1]", unary(tan_f), unary_ref(mpfr_tan),
         x_only([](Rng& g) { return -lin(g, 0.1, kPi - 0.1); }), kTan, sixteenth, 16.0},
        {"tan, x in [pi, 1e4]", unary(tan_f), unary_ref(mpfr_tan), x_only([](Rng& g) { return logu(g, kPi, 1e4); }),
         kTanFar, sixteenth, 16.0},
        {"tan, x in (1e-25, 0.01), either sign", unary(tan_f), unary_ref(mpfr_tan),
         x_only([](Rng& g) { return either_sign(g, logu(g, 1e-25, 0.01)); }), kTanSmall},
        {"tan, x within 2^-20 .. 2^-4 of 0, pi, 2pi", unary(tan_f), unary_ref(mpfr_tan),
         x_only([](Rng& g) {
             const double j = std::floor(lin(g, 0, 3));
             const double d = logu(g, 0x1p-20, 0x1p-4);
             return j == 0 ? d : j * kPi + either_sign(g, d);
         }),
         kTanNearZero},
        {"tan, x within 1e-9 .. 1e-3 of pi/2, 3pi/2", unary(tan_f), unary_ref(mpfr_tan),
         x_only([](Rng& g) {
             const double j = std::floor(lin(g, 0, 2));
             return (2 * j + 1) * kPi / 2 + either_sign(g, logu(g, 1e-9, 1e-3));
         }),
         kTanNearPole},
    };
}

TEST(FuncAccuracy, AgainstMpfrOverRegions)
{
    widest_mpfr_range();
    const int cases = scaled(48);
    const std::vector<Region> rs = regions();
    for (int w : kWidths) {
        for (std::size_t ri = 0; ri < rs.size(); ++ri) {
            const Region& r = rs[ri];
            // One seed per region and width, so that fewer cases are a prefix
            // of more cases.
            const std::uint64_t seed = 0x5eed0000u + 100u * static_cast<unsigned>(w) + ri;
            SCOPED_TRACE(std::string(r.name) + ", width " + std::to_string(w) + ", seed " + std::to_string(seed));
            Rng rng(seed);
            double worst = 1e9;
            std::string worst_at;
            for (int i = 0; i < cases; ++i) {
                Mpfr mx(2 * kRefBits), ref(kRefBits);
                Case c{};
                for (int attempt = 0;; ++attempt) {
                    c = r.draw(rng);
                    to_mpfr(mx, BigFP(w, c.x));
                    r.ref(ref, mx, c.y);
                    const double mag = std::fabs(ref.d());
                    if ((mag >= r.min_abs && mag <= r.max_abs) || attempt == 1000) break;
                }
                std::ostringstream where;
                where.precision(17);
                where << "case " << i << ": x = " << c.x << ", y = " << c.y;
                SCOPED_TRACE(where.str());
                const BigFP got = r.lib(BigFP(w, c.x), c.y);
                const double acc = accuracy_bits(got, ref);
                EXPECT_GE(acc, r.bound.at(w)) << "result " << text(got);
                if (acc < worst) {
                    worst = acc;
                    worst_at = where.str();
                }
            }
            if (accuracy_report())
                std::printf("w%d %-58s worst %7.2f bits (bound %6.1f) at %s\n", w, r.name, worst, r.bound.at(w),
                            worst_at.c_str());
        }
    }
}

// Every quadrant of the reduction, against MPFR: x = q pi/2 + d for q =
// -12 .. 12 (|x| up to about 19, so k = trunc(x / 2pi) runs from -3 to 3
// and, for tan, trunc(x / pi) from -6 to 6), with d just inside either edge of
// a quadrant (+-2^-20), between (+-0.3) and at its middle (+-pi/4). cos and
// sin are checked where |result| >= 1/16, tan where 1/16 <= |tan| <= 16,
// each against the bound of its region: |x| below 2pi (pi for tan) by sign,
// or beyond; a wrong quadrant, sign or period count is off by far more.
// Measured worst, width 16 / 32, below and beyond (either sign beyond):
// cos 81.64 / 213.52 and 81.69 / 211.19, sin 86.83 / 212.57 and
// 84.51 / 210.91, tan 88.32 / 215.25 and 84.72 / 210.81.
TEST(FuncAccuracy, QuadrantsAgainstMpfr)
{
    struct Fn {
        const char* name;
        BigFP (*f)(const BigFP&);
        int (*ref)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
        double max_abs;
        Bound below_positive, below_negative, beyond;
        double period;  // below means |x| < period
    };
    const Fn fns[] = {
        {"cos", [](const BigFP& x) { return cos(x); }, mpfr_cos, 1.0, kTrig, kTrigNegative, kTrigFar, 2 * kPi},
        {"sin", [](const BigFP& x) { return sin(x); }, mpfr_sin, 1.0, kTrig, kTrigNegative, kTrigFar, 2 * kPi},
        {"tan", [](const BigFP& x) { return tan(x); }, mpfr_tan, 16.0, kTan, kTan, kTanFar, kPi},
    };
    const double offsets[] = {0x1p-20, -0x1p-20, 0.3, -0.3, kPi / 4, -kPi / 4};
    for (int w : kWidths) {
        for (const Fn& fn : fns) {
            double worst = 1e9;
            for (int q = -12; q <= 12; ++q) {
                for (double d : offsets) {
                    const BigFP x(w, q * (kPi / 2) + d);
                    Mpfr mx(2 * kRefBits), ref(kRefBits);
                    to_mpfr(mx, x);
                    fn.ref(ref, mx, MPFR_RNDN);
                    const double mag = std::fabs(ref.d());
                    if (mag < 1.0 / 16 || mag > fn.max_abs) continue;
                    const Bound& bound = std::fabs(mx.d()) >= fn.period ? fn.beyond
                                         : mx.d() < 0               ? fn.below_negative
                                                                    : fn.below_positive;
                    SCOPED_TRACE(std::string(fn.name) + "(" + text(x) + ") at width " + std::to_string(w) +
                                 ", q = " + std::to_string(q) + ", d = " + text(d));
                    const BigFP got = fn.f(x);
                    const double acc = accuracy_bits(got, ref);
                    worst = std::min(worst, acc);
                    EXPECT_GE(acc, bound.at(w)) << "result " << text(got);
                }
            }
            if (accuracy_report()) std::printf("w%d %s over the quadrants: worst %.2f bits\n", w, fn.name, worst);
        }
    }
}

// Arguments no double can hold, built at the width: 1 + d with d down to
// 2^-(n-1) (log's series just above 1), and -(k pi_w + d) next to a multiple
// of the width's own pi (tan's reduction leaves r near d). Each region has
// its bound at widths 16 and 32 and draws its d from one fixed seed.
TEST(FuncAccuracy, ArgumentsNextToOneAndToMultiplesOfPi)
{
    widest_mpfr_range();
    struct Row {
        const char* name;
        std::function<BigFP(int w, Rng&)> arg;
        BigFP (*fn)(const BigFP&);
        int (*ref)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
        Bound bound;
    };
    const auto log_f = static_cast<BigFP (*)(const BigFP&)>(&log);
    const auto tan_f = static_cast<BigFP (*)(const BigFP&)>(&tan);
    // d = m 2^-s with a random m in [1/2, 1) and s from 5 to min(n - 1, lowest).
    auto small = [](int w, Rng& g, int lowest) {
        const int n = 8 * (w - 4);
        const int s = 5 + static_cast<int>(g.below(static_cast<std::uint64_t>(n - 1 - 5)));
        return ldexp(BigFP(w, 0.5 + static_cast<double>(g.next() >> 12) * 0x1p-53), -std::min(s, lowest));
    };
    const Row rows[] = {
        {"log(1 + d), 2^-(n-1) <= d < 2^-4", [&](int w, Rng& g) { return BigFP(w, 1) + small(w, g, 1 << 30); },
         log_f, mpfr_log, kLogNearOneAboveTiny},
        {"tan(-(k pi_w + d)), k = 1 .. 4, d >= 1e-20 / 1e-29",
         [&](int w, Rng& g) {
             const double k = static_cast<double>(1 + g.below(4));
             // d >= 2^-66 > 1e-20 and d >= 2^-96 > 1e-29.
             const BigFP d = small(w, g, w == 16 ? 65 : 95);
             return 0.0 - (k * pi_help(w) + d);
         },
         tan_f, mpfr_tan, kTanNextToMinusKPi},
    };
    const int cases = scaled(48);
    for (int w : kWidths) {
        for (std::size_t ri = 0; ri < std::size(rows); ++ri) {
            const Row& r = rows[ri];
            const std::uint64_t seed = 0x5eed1000u + 100u * static_cast<unsigned>(w) + ri;
            SCOPED_TRACE(std::string(r.name) + ", width " + std::to_string(w) + ", seed " + std::to_string(seed));
            Rng rng(seed);
            double worst = 1e9;
            for (int i = 0; i < cases; ++i) {
                const BigFP x = r.arg(w, rng);
                Mpfr mx(2 * kRefBits), ref(kRefBits);
                to_mpfr(mx, x);
                r.ref(ref, mx, MPFR_RNDN);
                const BigFP got = r.fn(x);
                const double acc = accuracy_bits(got, ref);
                EXPECT_GE(acc, r.bound.at(w)) << "case " << i << ": x = " << show(x) << ", result " << text(got);
                worst = std::min(worst, acc);
            }
            if (accuracy_report())
                std::printf("w%d %-58s worst %7.2f bits (bound %6.1f)\n", w, r.name, worst, r.bound.at(w));
        }
    }
}

// ln x of x = 10^-300000000 takes about 10^9 exact doublings and as many
// subtractions of ln 2, in bulk; it keeps the accuracy of ln 10^300000000,
// which takes as many halvings and additions.
TEST(FuncAccuracy, LogOfTinyAsAccurateAsLogOfHuge)
{
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP tiny(w, "1e-300000000"), huge(w, "1e300000000");
        double acc[2];
        for (int j = 0; j < 2; ++j) {
            const BigFP& x = j ? huge : tiny;
            Mpfr mx(2 * kRefBits), ref(kRefBits);
            to_mpfr(mx, x);
            mpfr_log(ref, mx, MPFR_RNDN);
            acc[j] = accuracy_bits(log(x), ref);
        }
        if (accuracy_report()) std::printf("w%d log(1e-300000000) %.2f bits, log(1e300000000) %.2f bits\n", w, acc[0], acc[1]);
        EXPECT_GE(acc[0], acc[1] - 1.0);
        EXPECT_GE(acc[0], kLogHugeAndTiny.at(w));
    }
}

#endif  // BIGFP_HAVE_MPFR

// A few values with 80-digit references (computed with MPFR at 1000 bits),
// so that accuracy is checked also where MPFR is not available; where it is,
// the references themselves are checked against it.
struct Known {
    const char* what;
    std::function<BigFP(int)> fn;  // the value at width w
    double x;                      // argument of the reference (as a double, exact)
    const char* reference;
    Bound bound;
};

const std::vector<Known>& known_values()
{
    static const std::vector<Known> table = {
        {"sqrt(2)", [](int w) { return sqrt(BigFP(w, 2.0)); }, 2.0,
         "1.41421356237309504880168872420969807856967187537694807317667973799073247846210704e+00", kSqrt},
        {"sqrt(2.5)", [](int w) { return sqrt(BigFP(w, 2.5)); }, 2.5,
         "1.58113883008418966599944677221635926685977756966260841342875242639629721931961911e+00", kSqrt},
        {"sqrt(0.001)", [](int w) { return sqrt(BigFP(w, 0.001)); }, 0.001,
         "3.16227766016837936491295731233929035968583615565948806606469758371542377139238376e-02", kSqrt},
        {"sqrt(1e30)", [](int w) { return sqrt(BigFP(w, 1e30)); }, 1e30,
         "1.00000000000000000994231241932799995057521187823810623741089276564828979928137916e+15", kSqrt},
        {"pow(1.125, 37)", [](int w) { return pow(BigFP(w, 1.125), 37); }, 1.125,
         "7.80986147088926406135095197670775461243867233530150157786769476645746855883456483e+01", kPowIntSmall},
        {"pow(1.125, -37)", [](int w) { return pow(BigFP(w, 1.125), -37); }, 1.125,
         "1.28043244265910870833352195869293887203654659782791944057683324223954659691146878e-02", kPowIntSmall},
        {"pow(0.9, 100)", [](int w) { return pow(BigFP(w, 0.9), 100); }, 0.9,
         "2.65613988875875424651594905428512000912019010321853741198096620749825507608065761e-05", kPowIntLarge},
        {"pow(2.5, 0.5)", [](int w) { return pow(BigFP(w, 2.5), 0.5); }, 2.5,
         "1.58113883008418966599944677221635926685977756966260841342875242639629721931961911e+00", kPowReal},
        {"pow(3, 1.5)", [](int w) { return pow(BigFP(w, 3.0), 1.5); }, 3.0,
         "5.19615242270663188058233902451761710082841576143114188416742093835579905072640011e+00", kPowReal},
        {"pow(10, -2.25)", [](int w) { return pow(BigFP(w, 10.0), -2.25); }, 10.0,
         "5.62341325190349080394951039776481231468251043098691664081689423735883568643062849e-03", kPowReal},
        {"pow(0.75, 3.5)", [](int w) { return pow(BigFP(w, 0.75), 3.5); }, 0.75,
         "3.65354467221560054103445712661394952401997983225627163730521784728142120754200008e-01", kPowReal},
        {"exp(1)", [](int w) { return exp(BigFP(w, 1.0)); }, 1.0,
         "2.71828182845904523536028747135266249775724709369995957496696762772407663035354759e+00", kExpSmall},
        {"exp(0.5)", [](int w) { return exp(BigFP(w, 0.5)); }, 0.5,
         "1.64872127070012814684865078781416357165377610071014801157507931164066102119421561e+00", kExpSmall},
        {"exp(-0.001)", [](int w) { return exp(BigFP(w, -0.001)); }, -0.001,
         "9.99000499833374991647259481732773735157578701220333437091276060174342757423482418e-01", kExpSmall},
        {"exp(2.5)", [](int w) { return exp(BigFP(w, 2.5)); }, 2.5,
         "1.21824939607034734380701759511679661831827677900631613115603983418381851261433144e+01", kExpMedium},
        {"exp(-2.5)", [](int w) { return exp(BigFP(w, -2.5)); }, -2.5,
         "8.20849986238987951695286744671598078378041210154366488457584105152247568804109713e-02", kExpMedium},
        {"exp(25)", [](int w) { return exp(BigFP(w, 25.0)); }, 25.0,
         "7.20048993373858725241613514661261579152235338133952787362213864472320593107782570e+10", kExpMedium},
        {"exp(100)", [](int w) { return exp(BigFP(w, 100.0)); }, 100.0,
         "2.68811714181613544841262555158001358736111187737419224151916086152802870349095649e+43", kExpLarge},
        {"exp(1000)", [](int w) { return exp(BigFP(w, 1000.0)); }, 1000.0,
         "1.97007111401704699388887935224332312531693798532384578995280299138506385078244119e+434", kExpLarge},
        {"log(2)", [](int w) { return log(BigFP(w, 2.0)); }, 2.0,
         "6.93147180559945309417232121458176568075500134360255254120680009493393621969694716e-01", kLog},
        {"log(2.5)", [](int w) { return log(BigFP(w, 2.5)); }, 2.5,
         "9.16290731874155065183527211768011071450101219908262467791967881980785365737963049e-01", kLog},
        {"log(25)", [](int w) { return log(BigFP(w, 25.0)); }, 25.0,
         "3.21887582486820074920151866645237527905120270853703544382529578294835797541531553e+00", kLog},
        {"log(0.75)", [](int w) { return log(BigFP(w, 0.75)); }, 0.75,
         "-2.87682072451780927439219005993827431503509710897761056506665685349292950720780464e-01", kLog},
        {"log(1.5)", [](int w) { return log(BigFP(w, 1.5)); }, 1.5,
         "4.05465108108164381978013115464349136571990423462494197614014324144100671248914251e-01", kLog},
        {"log(1e30)", [](int w) { return log(BigFP(w, 1e30)); }, 1e30,
         "6.90775527898213705404243684791869260303338921718156148858389877791513840389954476e+01", kLog},
        {"log(0.999)", [](int w) { return log(BigFP(w, 0.999)); }, 0.999,
         "-1.00050033358353438921046944138089023976482723346799006869041811258958718724958696e-03", kLogNearOneBelow},
        {"cos(1)", [](int w) { return cos(BigFP(w, 1.0)); }, 1.0,
         "5.40302305868139717400936607442976603732310420617922227670097255381100394774471765e-01", kTrig},
        {"cos(2.5)", [](int w) { return cos(BigFP(w, 2.5)); }, 2.5,
         "-8.01143615546933714833502790467351664428567848767820135074597991662024077171186392e-01", kTrig},
        {"cos(4)", [](int w) { return cos(BigFP(w, 4.0)); }, 4.0,
         "-6.53643620863611914639168183097750381424133596646218247007010283852737655810603380e-01", kTrig},
        {"cos(-1)", [](int w) { return cos(BigFP(w, -1.0)); }, -1.0,
         "5.40302305868139717400936607442976603732310420617922227670097255381100394774471765e-01", kTrigNegative},
        {"cos(25)", [](int w) { return cos(BigFP(w, 25.0)); }, 25.0,
         "9.91202811863473598083294718815924196795130908735136492829355719405838867873482940e-01", kTrigFar},
        {"cos(7)", [](int w) { return cos(BigFP(w, 7.0)); }, 7.0,
         "7.53902254343304638141197521719182012218313391460126839543613880813876026720717406e-01", kTrigFar},
        {"cos(-9)", [](int w) { return cos(BigFP(w, -9.0)); }, -9.0,
         "-9.11130261884676988368294711181165311246347566569347262124782765780546406650078935e-01", kTrigFar},
        {"cos(100)", [](int w) { return cos(BigFP(w, 100.0)); }, 100.0,
         "8.62318872287683934101938513950842535510084008535510829280162112692721088050926624e-01", kTrigFar},
        {"sin(1)", [](int w) { return sin(BigFP(w, 1.0)); }, 1.0,
         "8.41470984807896506652502321630298999622563060798371065672751709991910404391239669e-01", kTrig},
        {"sin(2.5)", [](int w) { return sin(BigFP(w, 2.5)); }, 2.5,
         "5.98472144103956494051854702186162271703597171577223573302627032638744272192737075e-01", kTrig},
        {"sin(4)", [](int w) { return sin(BigFP(w, 4.0)); }, 4.0,
         "-7.56802495307928251372639094511829094135912887336472571485416773401310493619179416e-01", kTrig},
        {"sin(-4)", [](int w) { return sin(BigFP(w, -4.0)); }, -4.0,
         "7.56802495307928251372639094511829094135912887336472571485416773401310493619179416e-01", kTrigNegative},
        {"sin(25)", [](int w) { return sin(BigFP(w, 25.0)); }, 25.0,
         "-1.32351750097773028902005093883606301485734935906451168584202085069222036358202130e-01", kTrigFar},
        {"sin(9)", [](int w) { return sin(BigFP(w, 9.0)); }, 9.0,
         "4.12118485241756569756272566352435179343876526886972762235605161556096710307575160e-01", kTrigFar},
        {"sin(100)", [](int w) { return sin(BigFP(w, 100.0)); }, 100.0,
         "-5.06365641109758793656557610459785432065032721290657323443392473594357913419476696e-01", kTrigFar},
        {"tan(0.5)", [](int w) { return tan(BigFP(w, 0.5)); }, 0.5,
         "5.46302489843790513255179465780285383297551720179791246164091385932907510518025816e-01", kTan},
        {"tan(1)", [](int w) { return tan(BigFP(w, 1.0)); }, 1.0,
         "1.55740772465490223050697480745836017308725077238152003838394660569886139715172729e+00", kTan},
        {"tan(2.5)", [](int w) { return tan(BigFP(w, 2.5)); }, 2.5,
         "-7.47022297238660279355352687825274557904116956883011279066593089700271855760843718e-01", kTan},
        {"tan(-2.5)", [](int w) { return tan(BigFP(w, -2.5)); }, -2.5,
         "7.47022297238660279355352687825274557904116956883011279066593089700271855760843718e-01", kTan},
        {"tan(25)", [](int w) { return tan(BigFP(w, 25.0)); }, 25.0,
         "-1.33526407021535879998614127787968155893046086342212504265132347307569611323875485e-01", kTanFar},
        {"tan(4)", [](int w) { return tan(BigFP(w, 4.0)); }, 4.0,
         "1.15782128234957758313734241826732392311976276736714213008485718935898576206350379e+00", kTanFar},
        {"tan(-4)", [](int w) { return tan(BigFP(w, -4.0)); }, -4.0,
         "-1.15782128234957758313734241826732392311976276736714213008485718935898576206350379e+00", kTanFar},
        {"tan(100)", [](int w) { return tan(BigFP(w, 100.0)); }, 100.0,
         "-5.87213915156929076677809635644587894258765986872919544126639683609894015550091914e-01", kTanFar},
    };
    return table;
}

TEST(FuncAccuracy, KnownValues)
{
    for (int w : kWidths) {
        for (const Known& k : known_values()) {
            SCOPED_TRACE(std::string(k.what) + ", width " + std::to_string(w));
            const BigFP got = k.fn(w);
            EXPECT_EQ(got.GetWidth(), w);
            EXPECT_GE(accuracy_bits(got, k.reference), k.bound.at(w)) << "result " << text(got);
        }
    }
}

#ifdef BIGFP_HAVE_MPFR
// The 80-digit references above agree with MPFR to 260 bits.
TEST(FuncAccuracy, KnownReferencesAgreeWithMpfr)
{
    struct Fn {
        const char* prefix;
        std::function<void(mpfr_t, const mpfr_t)> f;
    };
    auto exponent_of = [](const char* what) {
        // pow(b, e): the second number in the label.
        const std::string s(what);
        return std::stod(s.substr(s.find(',') + 1));
    };
    for (const Known& k : known_values()) {
        SCOPED_TRACE(k.what);
        const std::string what(k.what);
        mpfr_t x, r, ref;
        mpfr_inits2(1000, x, r, ref, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_d(x, k.x, MPFR_RNDN);
        if (what.rfind("sqrt", 0) == 0) {
            mpfr_sqrt(r, x, MPFR_RNDN);
        } else if (what.rfind("pow", 0) == 0) {
            mpfr_t y;
            mpfr_init2(y, 64);
            mpfr_set_d(y, exponent_of(k.what), MPFR_RNDN);
            mpfr_pow(r, x, y, MPFR_RNDN);
            mpfr_clear(y);
        } else if (what.rfind("exp", 0) == 0) {
            mpfr_exp(r, x, MPFR_RNDN);
        } else if (what.rfind("log", 0) == 0) {
            mpfr_log(r, x, MPFR_RNDN);
        } else if (what.rfind("cos", 0) == 0) {
            mpfr_cos(r, x, MPFR_RNDN);
        } else if (what.rfind("sin", 0) == 0) {
            mpfr_sin(r, x, MPFR_RNDN);
        } else {
            mpfr_tan(r, x, MPFR_RNDN);
        }
        mpfr_set_str(ref, k.reference, 10, MPFR_RNDN);
        mpfr_sub(ref, ref, r, MPFR_RNDN);
        mpfr_div(ref, ref, r, MPFR_RNDN);
        mpfr_abs(ref, ref, MPFR_RNDN);
        EXPECT_TRUE(mpfr_zero_p(ref) || mpfr_get_exp(ref) < -260) << mpfr_get_d(ref, MPFR_RNDN);
        mpfr_clears(x, r, ref, static_cast<mpfr_ptr>(nullptr));
    }
    // pi and 4000 ln 10 likewise.
    mpfr_t a, b;
    mpfr_inits2(1000, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_set_str(b, kPi160, 10, MPFR_RNDN);
    mpfr_sub(b, b, a, MPFR_RNDN);
    EXPECT_LT(mpfr_get_exp(b), -520) << "pi";
    mpfr_set_ui(a, 10, MPFR_RNDN);
    mpfr_log(a, a, MPFR_RNDN);
    mpfr_mul_ui(a, a, 4000, MPFR_RNDN);
    mpfr_set_str(b, kLn1E4000, 10, MPFR_RNDN);
    mpfr_sub(b, b, a, MPFR_RNDN);
    EXPECT_LT(mpfr_get_exp(b), -300) << "4000 ln 10";
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
}
#endif

}  // namespace
