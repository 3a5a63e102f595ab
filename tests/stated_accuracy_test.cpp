// stated_accuracy_test.cpp: the accuracy FP.h states for the defined
// operations, held at the widths 8 to 128 against MPFR at 2400 bits.
//
//   StatedAccuracy.SumsAndProductsInRoundError    a + b (like signs) and a * b
//                                                 within numeric_limits' round_error
//   StatedAccuracy.DivisionHoldsItsStepsBits      a / b within the bound of its
//                                                 w/4 - 1 refinement steps
//   StatedAccuracy.SqrtHoldsTheDivisionsBits      sqrt within that bound (and its
//                                                 own at widths 8 to 11)
//   StatedAccuracy.TextWithoutExponent            the division's bound less log2
//                                                 of the digit count
//   StatedAccuracy.LogHelpConvergesNearOne        log_help on 3/4 <= x <= 5/4
//   StatedAccuracy.FixedResults                   log(2) and pi_help(w), bit figures
//   StatedAccuracy.DocumentedCases                the cases the header names
//   StatedAccuracy.PeriodCountLimits              where cos, sin and tan refuse
//
// Environment:
//   BIGFP_TEST_SCALE=f        the random counts times f (support/scale.h)

#include "support/bridge.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"

#include "FP.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using support::Mpfr;

constexpr mpfr_prec_t kPrec = 2400;
const int kWidths[] = {8, 9, 10, 11, 12, 13, 16, 24, 32, 64, 128};

int n_of(int w) { return 8 * (w - 4); }

Mpfr exact(const BigFP& x)
{
    Mpfr r(kPrec);
    support::to_mpfr(r, x);
    return r;
}

// Correct significant bits of r against v (infinite when equal).
double bits(const BigFP& r, const Mpfr& v) { return support::correct_bits(r, v, kPrec); }

// The value of width w nearest to v.
BigFP nearest(int w, const Mpfr& v)
{
    const support::Ref r = support::ref_nearest(w, v);
    return support::make_fp(w, r.s, r.M, r.e - support::kBias);
}

// (1 + t) at width w, exact when t is a power of two above 2^-(n-1).
BigFP one_plus(int w, const Mpfr& t)
{
    Mpfr v(kPrec);
    mpfr_add_ui(v, t, 1, MPFR_RNDN);
    return nearest(w, v);
}

Mpfr pow2(long e)
{
    Mpfr r(kPrec, 1.0);
    mpfr_mul_2si(r, r, e, MPFR_RNDN);
    return r;
}

// The bits the division's refinement holds for every quotient, from the
// bound of FPDiv.cpp: step 0 within 2^-29, each later step multiplying the
// error by 2^-28, 16 units of the last place of truncation besides (5 bits).
double division_bits(int w) { return std::min(n_of(w) - 1, 28 * (w / 4 - 1) + 1) - 5.0; }

// A value of width w in [1/8, 8) with one of the biased mantissas of
// support::mantissa (long runs of ones and zeros, all ones, powers of two),
// or uniform, either sign.
BigFP operand(support::Rng& g, int w)
{
    const long p = n_of(w) - 1;
    const mpz_class M = g.coin() ? support::mantissa(g, p) : support::uniform_mantissa(g, p);
    return support::make_fp(w, g.coin() ? 1 : 0, M, -(p - 1) + g.range(-3, 2));
}

// Units in the last place of got by which it misses the exact v.
double ulps(const BigFP& got, const Mpfr& v)
{
    Mpfr d(kPrec);
    support::to_mpfr(d, got);
    mpfr_sub(d, d, v, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    return std::ldexp(mpfr_get_d(d, MPFR_RNDN), -(support::ref_of(got).e - support::kBias));
}

template <class T>
void hold_round_error(std::uint64_t seed)
{
    constexpr int w = std::numeric_limits<T>::digits / 8 + 4;
    const double bound = static_cast<double>(std::numeric_limits<T>::round_error());
    support::Rng g(seed);
    double worst_sum = 0, worst_product = 0;
    for (int i = 0, count = support::scaled(3000); i < count; ++i) {
        SCOPED_TRACE(support::seed_note(seed, w, i));
        const BigFP a = abs(operand(g, w)), b = (g.coin() ? 1 : -1) * abs(operand(g, w));
        const BigFP sa = b < 0 ? -a : a;
        Mpfr s(kPrec), p(kPrec);
        mpfr_add(s, exact(sa), exact(b), MPFR_RNDN);
        mpfr_mul(p, exact(a), exact(b), MPFR_RNDN);
        worst_sum = std::max(worst_sum, ulps(T(sa) + T(b), s));
        worst_product = std::max(worst_product, ulps(T(a) * T(b), p));
        ASSERT_LE(worst_sum, bound) << support::text(sa) << " + " << support::text(b);
        ASSERT_LE(worst_product, bound) << support::text(a) << " * " << support::text(b);
    }
    // The bound is the least one: the worst cases come within a unit of it.
    EXPECT_GT(worst_product, bound - 1);
}

TEST(StatedAccuracy, SumsAndProductsInRoundError)
{
    support::widest_mpfr_range();
    hold_round_error<BigFP16>(0x5050);
    hold_round_error<BigFP32>(0x5051);
}

TEST(StatedAccuracy, DivisionHoldsItsStepsBits)
{
    support::widest_mpfr_range();
    for (int w : kWidths) {
        const std::uint64_t seed = 0x5100 + static_cast<std::uint64_t>(w);
        support::Rng g(seed);
        for (int i = 0, count = support::scaled(400); i < count; ++i) {
            SCOPED_TRACE(support::seed_note(seed, w, i));
            const BigFP a = operand(g, w), b = operand(g, w);
            Mpfr q(kPrec);
            mpfr_div(q, exact(a), exact(b), MPFR_RNDN);
            EXPECT_GE(bits(a / b, q), division_bits(w)) << support::text(a) << " / " << support::text(b);
        }
    }
}

TEST(StatedAccuracy, SqrtHoldsTheDivisionsBits)
{
    support::widest_mpfr_range();
    for (int w : kWidths) {
        // Widths 8 and 9: the 4 steps do not converge from the seed (2^-15);
        // 10 and 11: 2^-28; wider, the division's bits.
        const double bound = w <= 9 ? 15 : w <= 11 ? 28 : division_bits(w);
        const std::uint64_t seed = 0x5200 + static_cast<std::uint64_t>(w);
        support::Rng g(seed);
        for (int i = 0, count = support::scaled(200); i < count; ++i) {
            SCOPED_TRACE(support::seed_note(seed, w, i));
            BigFP a = abs(operand(g, w));
            if (i % 2) {
                // An exact square m^2, m of n/2 - 2 bits, at an exponent up to +-4n.
                const mpz_class m = support::uniform_mantissa(g, n_of(w) / 2 - 2);
                a = support::make_fp(w, 0, m * m, g.range(-4 * n_of(w), 4 * n_of(w)));
            }
            Mpfr r(kPrec);
            mpfr_sqrt(r, exact(a), MPFR_RNDN);
            EXPECT_GE(bits(sqrt(a), r), bound) << "sqrt " << support::text(a);
        }
    }
}

TEST(StatedAccuracy, TextWithoutExponent)
{
    // Digits accumulated exactly while they fit, then one division by the
    // power of ten: the division's bits, less about log2 of the digit count.
    support::widest_mpfr_range();
    const int counts[] = {5, 20, 60, 300, 1000};
    for (int w : kWidths) {
        const std::uint64_t seed = 0x5300 + static_cast<std::uint64_t>(w);
        support::Rng g(seed);
        for (int count : counts)
            for (int i = 0, reps = support::scaled(8); i < reps; ++i) {
                SCOPED_TRACE(support::seed_note(seed, w, i));
                std::string d(1, static_cast<char>('1' + g.below(9)));
                for (int k = 1; k < count; ++k) d.push_back(static_cast<char>('0' + g.below(10)));
                const std::size_t at = 1 + g.below(static_cast<std::uint64_t>(count));
                const std::string t = d.substr(0, at) + "." + d.substr(at);
                const Mpfr v(kPrec, t.c_str());
                EXPECT_GE(bits(BigFP(w, t.c_str()), v), division_bits(w) - std::log2(count) - 1) << t;
            }
    }
}

TEST(StatedAccuracy, LogHelpConvergesNearOne)
{
    // On 3/4 <= x <= 5/4 the omitted tail of the 4w terms is below 2^-(8w)
    // of the result: the error is that of the truncating steps, within
    // log2(4w) + 2 bits of the width (29 bits at widths 9 to 11, where the
    // division of each term holds about 30), and below 1 the last bit of x,
    // which x - 1 may drop: one unit of 2^-(n-1) absolute.
    support::widest_mpfr_range();
    for (int w : kWidths) {
        const int n = n_of(w);
        const double bound = w >= 9 && w <= 11 ? 29 : n - 1 - (std::log2(4.0 * w) + 2);
        const std::uint64_t seed = 0x5400 + static_cast<std::uint64_t>(w);
        support::Rng g(seed);
        for (int i = 0, count = support::scaled(300); i < count; ++i) {
            SCOPED_TRACE(support::seed_note(seed, w, i));
            // x = 1 +- t/4, t uniform in (0, 1], or for a quarter of the cases
            // t = 2^-u with u up to n + 1; the ends 3/4 and 5/4 first.
            Mpfr t(kPrec, i < 2 ? 1.0 : g.uniform());
            if (i >= 2 && i % 4 == 3) t = pow2(-static_cast<long>(g.below(static_cast<std::uint64_t>(n + 2))));
            mpfr_div_2ui(t, t, 2, MPFR_RNDN);
            if (i % 2) mpfr_neg(t, t, MPFR_RNDN);
            const BigFP x = one_plus(w, t);
            if (x == 1) continue;
            Mpfr ref(kPrec), err(kPrec);
            mpfr_log(ref, exact(x), MPFR_RNDN);
            mpfr_sub(err, exact(log_help(x)), ref, MPFR_RNDN);
            mpfr_abs(err, err, MPFR_RNDN);
            if (x < 1) {
                const Mpfr last = pow2(-(n - 1));
                mpfr_sub(err, err, last, MPFR_RNDN);
                if (mpfr_sgn(err.get()) <= 0) continue;
            }
            mpfr_div(err, err, ref, MPFR_RNDN);
            mpfr_abs(err, err, MPFR_RNDN);
            EXPECT_LE(mpfr_get_d(err, MPFR_RNDN), std::exp2(-bound)) << "log_help " << support::text(x);
        }
    }
}

TEST(StatedAccuracy, FixedResults)
{
    // Correct bits of results that depend on the width alone, to 0.05.
    support::widest_mpfr_range();
    struct Row {
        int w;
        double ln2, pi;  // log(2), pi_help(w)
    };
    const Row rows[] = {{8, 26.90, 26.75},   {9, 29.00, 32.39},   {12, 57.39, 58.04},   {16, 87.38, 91.10},
                        {24, 128.91, 153.39}, {32, 170.01, 216.92}, {64, 333.76, 470.92}, {128, 660.28, 980.43}};
    Mpfr ln2(kPrec), pi(kPrec);
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_const_pi(pi, MPFR_RNDN);
    for (const Row& r : rows) {
        SCOPED_TRACE("width " + std::to_string(r.w));
        EXPECT_NEAR(bits(log(BigFP(r.w, 2)), ln2), r.ln2, 0.05);
        EXPECT_NEAR(bits(pi_help(r.w), pi), r.pi, 0.05);
    }
    // Text without an exponent: 1075 units of the last place at width 64.
    const Mpfr t(kPrec, "3125.64187843220");
    EXPECT_NEAR(bits(BigFP(64, "3125.64187843220"), t), 468.54, 0.05);
}

TEST(StatedAccuracy, DocumentedCases)
{
    support::widest_mpfr_range();
    for (int w : kWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        const int n = n_of(w);
        const BigFP one(w, 1), u = ldexp(one, -(n - 2));  // u: one unit of 1's last bit
        // 1 - (1 - 2^-(n-1)): the subtrahend's last bit is dropped when it is
        // aligned to 1's exponent, so the difference is twice the exact one.
        const BigFP below_one = support::make_fp(w, 0, support::pow2(n - 1) - 1, -(n - 1));
        EXPECT_EQ(support::dump(one - below_one), support::dump(u));
        // A sum drops the headroom bit of each operand: 1 + u is 1, and
        // (1 + u) + u comes out below 1 + u.
        const BigFP above_one = support::make_fp(w, 0, support::pow2(n - 2) + 1, -(n - 2));
        EXPECT_EQ(support::dump(one + u), support::dump(one));
        EXPECT_EQ(support::dump(above_one + u), support::dump(one));
        // 10^10 (1 + 2^-55) is written as 10^10 at every width; 10^10 (1 + 2^-54) is not.
        if (w >= 16) {
            const BigFP ten10(w, 10000000000LL);
            EXPECT_EQ(support::text(ten10 * one_plus(w, pow2(-55))), "0.1E11");
            EXPECT_NE(support::text(ten10 * one_plus(w, pow2(-54))), "0.1E11");
        }
    }
    // sqrt at width 8 from its seed; log_help far outside its domain.
    EXPECT_EQ(support::text(sqrt(BigFP(8, 1e10))), "0.1000005E6");
    EXPECT_EQ(to_string(log_help(BigFP(16, "3e-4")), 3), "-0.472E1");
}

TEST(StatedAccuracy, PeriodCountLimits)
{
    // k = trunc(x / 2pi) for cos and sin, trunc(x / pi) for tan, must fit an
    // int: |x| up to 2^31 2pi = 1.3493e10 and 2^31 pi = 6.7465e9; at width 8
    // the width's quotient leaves half of that.
    struct Row {
        int w;
        double ok, refused;  // cos and sin
        double tan_ok, tan_refused;
    };
    const Row rows[] = {{8, 6.746e9, 6.747e9, 3.373e9, 3.374e9},    {9, 1.349e10, 1.3494e10, 6.746e9, 6.747e9},
                        {12, 1.349e10, 1.3494e10, 6.746e9, 6.747e9}, {16, 1.349e10, 1.3494e10, 6.746e9, 6.747e9},
                        {32, 1.349e10, 1.3494e10, 6.746e9, 6.747e9}, {128, 1.349e10, 1.3494e10, 6.746e9, 6.747e9}};
    for (const Row& r : rows) {
        SCOPED_TRACE("width " + std::to_string(r.w));
        for (const double s : {1.0, -1.0}) {
            EXPECT_NO_THROW((void)cos(BigFP(r.w, s * r.ok)));
            EXPECT_NO_THROW((void)sin(BigFP(r.w, s * r.ok)));
            EXPECT_NO_THROW((void)tan(BigFP(r.w, s * r.tan_ok)));
            EXPECT_THROW((void)cos(BigFP(r.w, s * r.refused)), std::domain_error);
            EXPECT_THROW((void)sin(BigFP(r.w, s * r.refused)), std::domain_error);
            EXPECT_THROW((void)tan(BigFP(r.w, s * r.tan_refused)), std::domain_error);
        }
    }
}

}  // namespace
