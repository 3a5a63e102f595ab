// rounded_divsqrt_test.cpp: div, sqrt, mul, add and sub with a direction at every width from
// 8 to 76, so that every limb count of a mantissa (1 to 9 limbs) and every
// place of its top bit within the top limb is reached, in all four
// directions, each result also in normal form: quotients, products and sums
// against MPFR at the width's significant bits, bit for bit, and roots
// against the exact squares of the result and its neighbours.
//
//   RoundedDivSqrtBuilt    quotients, products and roots whose kind is known by
//                          construction: exact quotients p q / q, exact
//                          squares and the values one unit either side of
//                          them, mantissas with every bit set, a lone bit or
//                          one bit more, at both exponent parities, and the
//                          ends of the exponent range
//   RoundedDivSqrtRandom   random operands (runs of ones and zeros, all
//                          ones, powers of two, uniform) near 1, far apart
//                          and at the range's ends; also at wider widths
//                          (100 to 1028)
//
// Environment: BIGFP_TEST_SCALE=f multiplies the random case counts.

#include "support/assertions.h"
#include "support/mpfr_bridge.h"
#include "support/normal_form.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/rounded.h"
#include "support/scale.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <climits>
#include <exception>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace support;

constexpr int kFirstWidth = 8, kLastWidth = 76;

// Wider widths, whose roots take Zimmermann's step with its own remainder
// and whose quotients the divide-and-conquer division: root limb counts
// from 12 to 129, odd and even halves, and K = 64C - 1 (widths 132, 1028),
// where the root takes one limb more.
const int kWideWidths[] = {100, 128, 132, 260, 516, 1024, 1028};

// The significant bits K of width w.
long sig_bits(int w) { return 8L * (w - 4) - 1; }

Mpfr exact(const BigFP& x)
{
    Mpfr m(8 * (x.GetWidth() - 4) + 2);
    to_mpfr(m, x);
    return m;
}

// MPFR's verdict, and the normal form of any value returned.
::testing::AssertionResult checked(int w, const Direction& d, const std::function<BigFP()>& got,
                                   const std::function<void(mpfr_ptr, mpfr_rnd_t)>& want)
{
    BigFP kept(w, 0);
    const ::testing::AssertionResult r = MatchesMpfr(
        w, d,
        [&] {
            kept = got();
            return kept;
        },
        want);
    if (!r) return r;
    const std::string fault = normal_form_fault(kept);
    if (!fault.empty()) return ::testing::AssertionFailure() << "not in normal form: " << fault;
    return r;
}

::testing::AssertionResult div_matches(const BigFP& a, const BigFP& b, const Direction& d)
{
    const Mpfr ma = exact(a), mb = exact(b);
    return checked(
        a.GetWidth(), d, [&] { return div(a, b, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_div(r, ma, mb, m); });
}

::testing::AssertionResult mul_matches(const BigFP& a, const BigFP& b, const Direction& d)
{
    const Mpfr ma = exact(a), mb = exact(b);
    return checked(
        a.GetWidth(), d, [&] { return mul(a, b, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_mul(r, ma, mb, m); });
}

::testing::AssertionResult sum_matches(const BigFP& a, const BigFP& b, bool minus, const Direction& d)
{
    const Mpfr ma = exact(a), mb = exact(b);
    return checked(
        a.GetWidth(), d, [&] { return minus ? sub(a, b, d.style) : add(a, b, d.style); },
        [&](mpfr_ptr r, mpfr_rnd_t m) { minus ? mpfr_sub(r, ma, mb, m) : mpfr_add(r, ma, mb, m); });
}

// sqrt(x, r) against the inequalities that define its result g, with
// squares formed exactly (MPFR at 4K + 8 bits multiplies without rounding):
// up, g- < sqrt x <= g; down and toward zero, g <= sqrt x < g+; nearest,
// between the midpoints to g's neighbours g- and g+ (never on one: a
// midpoint has K + 1 bits and its square is no value of K bits). MPFR's own
// mpfr_sqrt is not the oracle here: MPFR 4.2.0 returns the lower neighbour,
// with a ternary value of 0, for the upward root of a value just above an
// exact square at precisions 64k - 1 (447 and 511 bits at widths 60 and 68).
::testing::AssertionResult sqrt_matches(const BigFP& x, const Direction& d)
{
    const int w = x.GetWidth();
    const long K = sig_bits(w);
    BigFP got(w, 0);
    try {
        got = sqrt(x, d.style);
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw " << e.what();
    }
    const std::string fault = normal_form_fault(got);
    if (!fault.empty()) return ::testing::AssertionFailure() << "not in normal form: " << fault;
    const mpfr_prec_t wide = 4 * K + 8;
    Mpfr mx(wide), g(wide), lo(K), hi(K), sq(wide);
    to_mpfr(mx, x);
    to_mpfr(g, got);
    mpfr_set(lo, g, MPFR_RNDN);  // exact: K bits
    mpfr_set(hi, g, MPFR_RNDN);
    mpfr_nextbelow(lo);
    mpfr_nextabove(hi);
    // v^2 against x: -1, 0, 1.
    const auto square_vs_x = [&](mpfr_srcptr v) {
        mpfr_sqr(sq, v, MPFR_RNDN);
        return mpfr_cmp(sq, mx);
    };
    Mpfr mlo(wide), mhi(wide);
    mpfr_add(mlo, lo, g, MPFR_RNDN);
    mpfr_div_2ui(mlo, mlo, 1, MPFR_RNDN);
    mpfr_add(mhi, hi, g, MPFR_RNDN);
    mpfr_div_2ui(mhi, mhi, 1, MPFR_RNDN);
    bool ok = false;
    switch (d.style) {
    case std::round_toward_infinity: ok = square_vs_x(lo) < 0 && square_vs_x(g) >= 0; break;
    case std::round_to_nearest: ok = square_vs_x(mlo) < 0 && square_vs_x(mhi) > 0; break;
    default: ok = square_vs_x(g) <= 0 && square_vs_x(hi) > 0; break;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rounded " << d.name << ": got " << show(got)
                                         << ", which the squares of it and its neighbours do not bracket x";
}

// M 2^E with the exponent chosen so that the value lies near 2^lead.
BigFP value(int w, const mpz_class& M, long lead, int sign = 0)
{
    return make_fp(w, sign, M, lead - (bit_length(M) - 1));
}

// ---- RoundedDivSqrtBuilt ----------------------------------------------------------------

// Mantissas of K bits that put the quotient's or root's bits next to a
// power of two or make the long division's estimates too large.
std::vector<mpz_class> edge_mantissas(int w)
{
    const long K = sig_bits(w);
    const mpz_class top = pow2(K - 1);
    return {
        top,                                  // a power of two
        top + 1,                              // one unit above it
        (top << 1) - 1,                       // every bit set
        (top << 1) - 2,                       // one unit below that
        top + (top >> 1),                     // 1.5
        top + pow2(K / 2),                    // a bit in the middle
        (top << 1) - 1 - pow2(K / 2),         // all ones but a middle bit
        top + (pow2(64 * ((K - 1) / 64)) - 1),  // every limb below the top one all ones
    };
}

TEST(RoundedDivSqrtBuilt, QuotientsOfEdgeMantissas)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w) {
        const std::vector<mpz_class> ms = edge_mantissas(w);
        for (const mpz_class& ma : ms)
            for (const mpz_class& mb : ms)
                for (const Direction& d : kDirections) {
                    const BigFP a = value(w, ma, 3), b = value(w, mb, -2, 1);
                    SCOPED_TRACE("width " + std::to_string(w) + ", a = " + show(a) + ", b = " + show(b) + ", " +
                                 d.name);
                    EXPECT_TRUE(div_matches(a, b, d));
                    EXPECT_TRUE(div_matches(b, a, d));
                    EXPECT_TRUE(mul_matches(a, b, d));
                    EXPECT_TRUE(sum_matches(a, b, false, d));
                    EXPECT_TRUE(sum_matches(a, b, true, d));
                    EXPECT_TRUE(sum_matches(a, -b, true, d));
                }
    }
}

TEST(RoundedDivSqrtBuilt, RootsOfEdgeMantissasAtBothParities)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w)
        for (const mpz_class& m : edge_mantissas(w))
            for (const long lead : {0L, 1L, -7L, 100L})
                for (const Direction& d : kDirections) {
                    const BigFP x = value(w, m, lead);
                    SCOPED_TRACE("width " + std::to_string(w) + ", x = " + show(x) + ", " + d.name);
                    EXPECT_TRUE(sqrt_matches(x, d));
                }
}

// a = p q with p and q of about K/2 bits each, so that a / q = p and a / p =
// q are exact (no remainder), in every direction the value itself.
TEST(RoundedDivSqrtBuilt, ExactQuotients)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w) {
        const std::uint64_t seed = 0x65786163747175ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        const long K = sig_bits(w), hp = K / 2;
        for (int i = 0; i < scaled(12); ++i) {
            const mpz_class p = mantissa(g, hp), q = mantissa(g, K - hp);
            const BigFP a = value(w, p * q, static_cast<long>(g.range(-50, 50)), g.coin());
            const BigFP bp = value(w, p, static_cast<long>(g.range(-50, 50)), g.coin());
            const BigFP bq = value(w, q, static_cast<long>(g.range(-50, 50)), g.coin());
            SCOPED_TRACE(seed_note(seed, w, i) + ", p = " + hex(p) + ", q = " + hex(q));
            for (const Direction& d : kDirections) {
                EXPECT_TRUE(div_matches(a, bp, d));
                EXPECT_TRUE(div_matches(a, bq, d));
            }
        }
    }
}

// x = y^2 exactly (y of at most K/2 bits), and x one unit of its last place
// above and below: the exact root, and roots just above and below a value
// of the width, where the remainder alone decides the directed roundings.
void squares_and_neighbours(int w, int cases)
{
    {
        const std::uint64_t seed = 0x737175617265ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        const long K = sig_bits(w);
        for (int i = 0; i < cases; ++i) {
            const mpz_class y = mantissa(g, K / 2);
            const mpz_class sq = y * y;
            const long lead = 2 * static_cast<long>(g.range(-40, 40)) + (bit_length(sq) - 1) % 2;
            // sq shifted to K bits, so that one unit is the last place's.
            const mpz_class M = sq << (K - bit_length(sq));
            const long e = lead - (bit_length(sq) - 1) - (K - bit_length(sq));
            SCOPED_TRACE(seed_note(seed, w, i) + ", y = " + hex(y));
            for (const mpz_class& m : {M, mpz_class(M + 1), mpz_class(M - 1)}) {
                if (bit_length(m) != K) continue;  // M - 1 below the binade
                const BigFP x = make_fp(w, 0, m, e);
                for (const Direction& d : kDirections) EXPECT_TRUE(sqrt_matches(x, d)) << "x = " << show(x);
            }
        }
    }
}

TEST(RoundedDivSqrtBuilt, ExactSquaresAndTheirNeighbours)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w) squares_and_neighbours(w, scaled(12));
    for (int w : kWideWidths) squares_and_neighbours(w, scaled(4));
}

// The largest and smallest values: quotients that leave the range by a
// factor of about 2 or stay just inside it, and their roots.
TEST(RoundedDivSqrtBuilt, EndsOfTheExponentRange)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w) {
        const RangeEnds ends = range_ends(w);
        const BigFP one(w, 1), two(w, 2), half(w, 0.5);
        const BigFP below_one = value(w, pow2(sig_bits(w)) - 1, -1);  // 1 - 2^-K
        const BigFP above_one = value(w, pow2(sig_bits(w) - 1) + 1, 0);
        const std::pair<BigFP, BigFP> pairs[] = {
            {ends.max, half},      {ends.max, below_one}, {ends.max, above_one}, {ends.max, ends.max},
            {ends.min, two},       {ends.min, above_one}, {ends.min, below_one}, {ends.min, ends.min},
            {ends.max, ends.min},  {ends.min, ends.max},  {one, ends.max},       {one, ends.min},
        };
        for (const auto& [a, b] : pairs)
            for (const Direction& d : kDirections) {
                SCOPED_TRACE("width " + std::to_string(w) + ", a = " + show(a) + ", b = " + show(b) + ", " + d.name);
                EXPECT_TRUE(div_matches(a, b, d));
                EXPECT_TRUE(div_matches(-a, b, d));
                EXPECT_TRUE(mul_matches(a, b, d));
                EXPECT_TRUE(mul_matches(-a, b, d));
            }
        for (const BigFP& x : {ends.max, ends.min, ldexp(ends.min, 1), ldexp(ends.max, -1)})
            for (const Direction& d : kDirections) {
                SCOPED_TRACE("width " + std::to_string(w) + ", x = " + show(x) + ", " + d.name);
                EXPECT_TRUE(sqrt_matches(x, d));
            }
    }
}

// ---- RoundedDivSqrtRandom ----------------------------------------------------------------

void random_div_sqrt(int w, int cases)
{
    {
        const std::uint64_t seed = 0x6469767371ULL + static_cast<std::uint64_t>(w) * 7;
        Rng g(seed);
        const long n = 8L * (w - 4);
        const long top = n - 2 + (INT_MAX - FP_BIAS), bottom = n - 2 + (1 - FP_BIAS);
        for (int i = 0; i < cases; ++i) {
            BigFP a(w, 0), b(w, 0);
            switch (i % 4) {
            case 0:  // near 1, the mantissas' bits alone
                a = in_binades(g, w, -2, 2);
                b = in_binades(g, w, -2, 2);
                break;
            case 1:  // close mantissas: quotients next to 1
                a = in_binades(g, w, 0, 0);
                b = nextafter(a, g.coin() ? BigFP(w, 4) : BigFP(w, 0));
                break;
            case 2:  // far apart, uniform bits
                a = in_binades(g, w, -100000, 100000, 0, true);
                b = in_binades(g, w, -100000, 100000, 0, true);
                break;
            default:  // the range's ends
                a = in_binades(g, w, top - 2, top);
                b = in_binades(g, w, bottom, bottom + 2);
                if (g.coin()) a.swap(b);  // the member: std::swap would move through a width-8 zero
                break;
            }
            SCOPED_TRACE(seed_note(seed, w, i) + ", a = " + show(a) + ", b = " + show(b));
            for (const Direction& d : kDirections) {
                EXPECT_TRUE(div_matches(a, b, d)) << "a / b";
                EXPECT_TRUE(div_matches(b, a, d)) << "b / a";
                EXPECT_TRUE(sqrt_matches(abs(a), d)) << "sqrt(a)";
                EXPECT_TRUE(mul_matches(a, b, d)) << "a b";
                EXPECT_TRUE(sum_matches(a, b, false, d)) << "a + b";
                EXPECT_TRUE(sum_matches(a, b, true, d)) << "a - b";
            }
        }
    }
}

TEST(RoundedDivSqrtRandom, EveryWidthMatchesMpfr)
{
    widest_mpfr_range();
    for (int w = kFirstWidth; w <= kLastWidth; ++w) random_div_sqrt(w, scaled(60));
}

TEST(RoundedDivSqrtRandom, WideWidthsMatchMpfr)
{
    widest_mpfr_range();
    for (int w : kWideWidths) random_div_sqrt(w, scaled(8));
}

}  // namespace
