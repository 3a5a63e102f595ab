// rounded_dir_test.cpp: the functions of the correctly rounded family
// (cbrt, hypot, exp2, expm1, log2, log10, log1p, the hyperbolic functions
// and their inverses, atan, atan2, asin, acos, exp, log, sin, cos, tan) with
// a rounding direction,
// against MPFR at the width's significant bits in all four directions, bit
// for bit; and their one-argument forms against the nearest mode.
//
//   RoundedDirExact        values whose results are values of the width
//                          (cbrt(27), log2(8), log10(1000), exp2(-3),
//                          acos(1), ...) in every direction, and hypot of
//                          Pythagorean triples whose norm is a midpoint
//   RoundedDirUnary        random arguments over each function's regions:
//                          its domain, near 0 and 1, near the domain's ends,
//                          the ends of the exponent range, around the cut
//                          below which a tiny argument is rounded from its
//                          side, and hard cases whose results lie within
//                          about 2^-40 of a unit of the last place from a
//                          value of the width
//   RoundedDirExpLogHardCases  exp, expm1, log1p, log and cosh at arguments
//                          whose results lie within 2^-40 of a unit of the
//                          last place from a midpoint or a value of the width
//   RoundedDirMidpoints    odd functions at arguments built so that the
//                          result lies within about 2^-(K-4) units of the
//                          last place from a midpoint (2^-40 from width 16)
//   RoundedDirBinary       atan2 and hypot over pairs of regions
//   RoundedDirPow          pow(x, y, r) over regions, its exact powers among
//                          them (integer powers of odd bases, some of them
//                          ties; powers of two; roots of squares and fourth
//                          powers), and near the range's ends
//   RoundedDirErrors       the error paths of pow and the functions
//   RoundedDirNearest      f(x) == f(x, round_to_nearest) where f(x) is the
//                          nearest mode (not for exp, log, sin, cos, tan,
//                          whose one-argument forms are the defined ones)
//
// Widths 8, 9, 12, 16, 20, 32, 64 and 128, and 1024 with fewer cases.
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

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace support;

const int kWidths[] = {8, 9, 12, 16, 20, 32, 64, 128};

BigFP num(int w, double d) { return BigFP(w, d); }

// The mantissa's bits N at width w.
long nbits(int w) { return 8L * (w - 4); }

Mpfr exact(const BigFP& x)
{
    Mpfr m(nbits(x.GetWidth()) + 2);
    to_mpfr(m, x);
    return m;
}

using Unary = BigFP (*)(const BigFP&, std::float_round_style);
using Unary1 = BigFP (*)(const BigFP&);
using MpUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

::testing::AssertionResult unary_matches(Unary f, MpUnary g, const BigFP& x, const Direction& d)
{
    const Mpfr mx = exact(x);
    return MatchesMpfr(
        x.GetWidth(), d, [&] { return f(x, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { g(r, mx, m); });
}

// ---- Regions ---------------------------------------------------------------------------

using Gen = std::function<BigFP(Rng&, int)>;

// |x| in [2^lo, 2^(hi+1)), the binades given as functions of N.
Gen binades(std::function<long(long)> lo, std::function<long(long)> hi, int sign)
{
    return [=](Rng& g, int w) { return in_binades(g, w, lo(nbits(w)), hi(nbits(w)), sign); };
}

Gen fixed_binades(long lo, long hi, int sign)
{
    return binades([=](long) { return lo; }, [=](long) { return hi; }, sign);
}

// 1 + d or 1 - d with d = k 2^-(N-1) or 2^-(N-2), k of 1 to N - 3 bits.
Gen next_to_one(bool above, bool negate = false)
{
    return [=](Rng& g, int w) {
        const long n = nbits(w);
        const unsigned long bits = 1 + static_cast<unsigned long>(g.below(static_cast<std::uint64_t>(n - 3)));
        mpz_class d = g.uniform_bits(bits);
        mpz_setbit(d.get_mpz_t(), bits - 1);
        const BigFP x = above ? make_fp(w, 0, pow2(n - 2) + d, -(n - 2)) : make_fp(w, 0, pow2(n - 1) - d, -(n - 1));
        return negate ? -x : x;
    };
}

struct Region {
    const char* name;
    Gen gen;
};

struct UnaryFn {
    const char* name;
    Unary f;
    Unary1 nearest;  // the one-argument form when it is the nearest mode, else null
    MpUnary g;
    std::vector<Region> regions;
};

// The top binade of the range, N - 2 + (INT_MAX - bias), and the bottom one.
long top_binade(long n) { return n - 2 + (INT_MAX - FP_BIAS); }
long bottom_binade(long n) { return n - 2 + (1 - FP_BIAS); }

// Odd functions f(x) = x (1 + c x^2 + ...): the cut at |x| about 2^-(N/2),
// and hard cases where c x^2 is about 2^-(N+40).
std::vector<Region> odd_regions(long big)
{
    return {{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
            {"small", fixed_binades(-100, -9, 0)},
            {"large", fixed_binades(8, big, 0)},
            {"around the tiny cut", binades([](long n) { return -n / 2 - 3; }, [](long n) { return -n / 2 + 2; }, 0)},
            {"hard: within 2^-40 ulp of x", binades([](long n) { return -(n + 40) / 2 - 1; }, [](long n) { return -(n + 40) / 2 + 1; }, 0)},
            {"tiny, to the bottom of the range", binades([](long n) { return bottom_binade(n); }, [](long n) { return -n; }, 0)}};
}

// The value of the width nearest to k pi/2, k random of 1 to 40 bits.
Gen near_half_pi_multiple()
{
    return [](Rng& g, int w) {
        const unsigned long bits = 1 + static_cast<unsigned long>(g.below(40));
        mpz_class k = g.uniform_bits(bits);
        mpz_setbit(k.get_mpz_t(), bits - 1);
        Mpfr v(nbits(w) + 128);
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_z(v, v, k.get_mpz_t(), MPFR_RNDN);
        mpfr_div_2ui(v, v, 1, MPFR_RNDN);
        const BigFP x = make_fp(ref_nearest(w, v));
        return g.coin() ? -x : x;
    };
}

// sin, cos and tan: the cut near 0, hard cases next to x or 1, huge
// arguments (to 2^1000) and the neighbours of multiples of pi/2.
std::vector<Region> trig_regions()
{
    return {{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
            {"small", fixed_binades(-100, -9, 0)},
            {"large", fixed_binades(8, 100, 0)},
            {"huge, to 2^1000", fixed_binades(100, 1000, 0)},
            {"next to k pi/2", near_half_pi_multiple()},
            {"around the tiny cut", binades([](long n) { return -n / 2 - 3; }, [](long n) { return -n / 2 + 2; }, 0)},
            {"hard: within 2^-40 ulp of x or 1", binades([](long n) { return -(n + 40) / 2 - 1; }, [](long n) { return -(n + 40) / 2 + 1; }, 0)},
            {"tiny, to the bottom of the range", binades([](long n) { return bottom_binade(n); }, [](long n) { return -n; }, 0)}};
}

#define FN(name, regions) {#name, static_cast<Unary>(name), static_cast<Unary1>(name), mpfr_##name, regions}
// A function whose one-argument form is a defined function of its own.
#define FN_BESIDE(name, regions) {#name, static_cast<Unary>(name), nullptr, mpfr_##name, regions}

int mp_exp2(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t m) { return mpfr_exp2(r, a, m); }

const std::vector<UnaryFn>& unary_functions()
{
    static const std::vector<UnaryFn> fns = {
        FN(cbrt, (std::vector<Region>{{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
                                      {"far from 1", fixed_binades(-1000000, 1000000, 0)},
                                      {"the range's ends", binades(bottom_binade, [](long n) { return bottom_binade(n) + 3; }, 0)},
                                      {"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 0)}})),
        {"exp2", static_cast<Unary>(exp2), static_cast<Unary1>(exp2), mp_exp2,
         {{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
          {"small", fixed_binades(-100, -9, 0)},
          {"large", fixed_binades(8, 29, 0)},
          {"around the tiny cut", binades([](long n) { return -n - 4; }, [](long n) { return -n + 2; }, 0)},
          {"hard: within 2^-40 ulp of 1", binades([](long n) { return -n - 41; }, [](long n) { return -n - 39; }, 0)},
          {"the range's ends", fixed_binades(29, 30, 0)}}},
        FN(expm1, (std::vector<Region>{{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
                                       {"small", fixed_binades(-100, -9, 0)},
                                       {"large", fixed_binades(8, 29, 1)},
                                       {"large negative", binades([](long) { return 5; }, [](long n) { return 64 - __builtin_clzl(static_cast<unsigned long>(n)); }, -1)},
                                       {"around the tiny cut", binades([](long n) { return -n - 4; }, [](long n) { return -n + 2; }, 0)},
                                       {"hard: within 2^-40 ulp of x", binades([](long n) { return -n - 41; }, [](long n) { return -n - 39; }, 0)},
                                       {"the range's top", fixed_binades(29, 29, 1)}})),
        FN(log2, (std::vector<Region>{{"x in [2^-8, 2^8)", fixed_binades(-8, 7, 1)},
                                      {"far from 1", fixed_binades(-1000000, 1000000, 1)},
                                      {"just above 1", next_to_one(true)},
                                      {"just below 1", next_to_one(false)},
                                      {"the range's ends", binades(bottom_binade, [](long n) { return bottom_binade(n) + 3; }, 1)},
                                      {"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 1)}})),
        FN(log10, (std::vector<Region>{{"x in [2^-8, 2^8)", fixed_binades(-8, 7, 1)},
                                       {"far from 1", fixed_binades(-1000000, 1000000, 1)},
                                       {"just above 1", next_to_one(true)},
                                       {"just below 1", next_to_one(false)},
                                       {"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 1)}})),
        FN(log1p, (std::vector<Region>{{"x in [2^-8, 2^8)", fixed_binades(-8, 7, 1)},
                                       {"x in (-1, -2^-9]", fixed_binades(-9, -1, -1)},
                                       {"small", fixed_binades(-100, -9, 0)},
                                       {"huge", fixed_binades(100, 1000000, 1)},
                                       {"just above -1", next_to_one(false, true)},
                                       {"around the tiny cut", binades([](long n) { return -n - 4; }, [](long n) { return -n + 2; }, 0)},
                                       {"hard: within 2^-40 ulp of x", binades([](long n) { return -n - 41; }, [](long n) { return -n - 39; }, 0)}})),
        FN(sinh, odd_regions(28)),
        FN(cosh, (std::vector<Region>{{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
                                      {"small", fixed_binades(-100, -9, 0)},
                                      {"large", fixed_binades(8, 29, 0)},
                                      {"around the tiny cut", binades([](long n) { return -n / 2 - 3; }, [](long n) { return -n / 2 + 2; }, 0)},
                                      {"hard: within 2^-40 ulp of 1", binades([](long n) { return -(n + 40) / 2 - 1; }, [](long n) { return -(n + 40) / 2 + 1; }, 0)}})),
        FN(tanh, ([] {
               std::vector<Region> r = odd_regions(1000000);
               r.push_back({"around the cut next to 1", binades([](long n) { return 63 - __builtin_clzl(static_cast<unsigned long>(n)) - 3; },
                                                                [](long n) { return 63 - __builtin_clzl(static_cast<unsigned long>(n)) + 1; }, 0)});
               return r;
           }())),
        FN(asinh, odd_regions(1000000)),
        FN(acosh, (std::vector<Region>{{"x in [1, 2^8)", fixed_binades(0, 7, 1)},
                                       {"huge", fixed_binades(8, 1000000, 1)},
                                       {"just above 1", next_to_one(true)},
                                       {"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 1)}})),
        FN(atanh, (std::vector<Region>{{"|x| in [2^-8, 1)", fixed_binades(-8, -1, 0)},
                                       {"small", fixed_binades(-100, -9, 0)},
                                       {"just below 1", next_to_one(false)},
                                       {"just above -1", next_to_one(false, true)},
                                       {"around the tiny cut", binades([](long n) { return -n / 2 - 3; }, [](long n) { return -n / 2 + 2; }, 0)},
                                       {"hard: within 2^-40 ulp of x", binades([](long n) { return -(n + 40) / 2 - 1; }, [](long n) { return -(n + 40) / 2 + 1; }, 0)}})),
        FN(atan, ([] {
               std::vector<Region> r = odd_regions(1000000);
               r.push_back({"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 0)});
               return r;
           }())),
        FN(asin, (std::vector<Region>{{"|x| in [2^-8, 1)", fixed_binades(-8, -1, 0)},
                                      {"small", fixed_binades(-100, -9, 0)},
                                      {"just below 1", next_to_one(false)},
                                      {"just above -1", next_to_one(false, true)},
                                      {"around the tiny cut", binades([](long n) { return -n / 2 - 3; }, [](long n) { return -n / 2 + 2; }, 0)},
                                      {"hard: within 2^-40 ulp of x", binades([](long n) { return -(n + 40) / 2 - 1; }, [](long n) { return -(n + 40) / 2 + 1; }, 0)}})),
        FN_BESIDE(exp, (std::vector<Region>{{"|x| in [2^-8, 2^8)", fixed_binades(-8, 7, 0)},
                                     {"small", fixed_binades(-100, -9, 0)},
                                     {"large", fixed_binades(8, 29, 0)},
                                     {"around the tiny cut", binades([](long n) { return -n - 4; }, [](long n) { return -n + 2; }, 0)},
                                     {"hard: within 2^-40 ulp of 1", binades([](long n) { return -n - 41; }, [](long n) { return -n - 39; }, 0)},
                                     {"the range's ends", fixed_binades(29, 29, 0)}})),
        FN_BESIDE(log, (std::vector<Region>{{"x in [2^-8, 2^8)", fixed_binades(-8, 7, 1)},
                                     {"far from 1", fixed_binades(-1000000, 1000000, 1)},
                                     {"just above 1", next_to_one(true)},
                                     {"just below 1", next_to_one(false)},
                                     {"the range's ends", binades(bottom_binade, [](long n) { return bottom_binade(n) + 3; }, 1)},
                                     {"the range's top", binades([](long n) { return top_binade(n) - 3; }, top_binade, 1)}})),
        FN_BESIDE(sin, trig_regions()),
        FN_BESIDE(cos, trig_regions()),
        FN_BESIDE(tan, trig_regions()),
        FN(acos, (std::vector<Region>{{"|x| in [2^-8, 1)", fixed_binades(-8, -1, 0)},
                                      {"small", fixed_binades(-100, -9, 0)},
                                      {"tiny", fixed_binades(-1000000, -100, 0)},
                                      {"just below 1", next_to_one(false)},
                                      {"just above -1", next_to_one(false, true)}})),
    };
    return fns;
}

void check_unary(int index, std::initializer_list<int> widths, int cases)
{
    widest_mpfr_range();
    const UnaryFn& fn = unary_functions()[static_cast<std::size_t>(index)];
    for (int w : widths) {
        std::uint64_t seed = 0x64697273ULL + static_cast<std::uint64_t>(index) * 1000 + static_cast<std::uint64_t>(w) * 20;
        for (const Region& region : fn.regions) {
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                const BigFP x = region.gen(g, w);
                SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + " " + region.name + ", x = " + show(x));
                for (const Direction& d : kDirections) EXPECT_TRUE(unary_matches(fn.f, fn.g, x, d));
            }
        }
    }
}

class RoundedDirUnary : public ::testing::TestWithParam<int> {};

TEST_P(RoundedDirUnary, MatchesMpfrInEveryDirection) { check_unary(GetParam(), {8, 9, 12, 16, 20, 32, 64, 128}, scaled(16)); }

TEST_P(RoundedDirUnary, MatchesMpfrAtWidth1024) { check_unary(GetParam(), {1024}, scaled(1)); }

INSTANTIATE_TEST_SUITE_P(Functions, RoundedDirUnary, ::testing::Range(0, static_cast<int>(unary_functions().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(unary_functions()[static_cast<std::size_t>(info.param)].name);
                         });

// The functions whose one-argument form is the nearest mode.
std::vector<int> nearest_forms()
{
    std::vector<int> v;
    for (std::size_t i = 0; i < unary_functions().size(); ++i)
        if (unary_functions()[i].nearest) v.push_back(static_cast<int>(i));
    return v;
}

class RoundedDirNearest : public ::testing::TestWithParam<int> {};

// The one-argument form is the nearest mode, bit for bit.
TEST_P(RoundedDirNearest, OneArgumentFormIsTheNearestMode)
{
    const UnaryFn& fn = unary_functions()[static_cast<std::size_t>(GetParam())];
    for (int w : kWidths) {
        const std::uint64_t seed = 0x6e656172ULL + static_cast<std::uint64_t>(GetParam()) * 100 + static_cast<std::uint64_t>(w);
        Rng g(seed);
        for (int i = 0; i < scaled(10); ++i) {
            const BigFP x = fn.regions[g.below(fn.regions.size())].gen(g, w);
            SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + ", x = " + show(x));
            try {
                const BigFP want = fn.f(x, std::round_to_nearest);
                EXPECT_TRUE(Same(fn.nearest(x), want));
            } catch (const std::range_error&) {
                EXPECT_ANY_THROW(fn.nearest(x));
            } catch (const std::overflow_error&) {
                EXPECT_THROW(fn.nearest(x), std::overflow_error);
            } catch (const std::underflow_error&) {
                EXPECT_THROW(fn.nearest(x), std::underflow_error);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, RoundedDirNearest, ::testing::ValuesIn(nearest_forms()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(unary_functions()[static_cast<std::size_t>(info.param)].name);
                         });

// ---- RoundedDirExpLogHardCases ------------------------------------------------------------

// The exponential, the logarithm and their relatives at arguments whose
// results lie, by their series, within 2^-40 of a unit of the last place from
// a midpoint or a value of the width (K bits, K odd): e^x = 1 + x + x^2/2 for
// x = n 2^-K (n odd: 1 + x is a midpoint above 1) and x = -n 2^-(K+1) (below
// 1); expm1(-2^-K) = -2^-K (1 - 2^-(K+1)) + ..., expm1(2^-(K-1)) = 2^-(K-1)
// (1 + 2^-K) + ... and log1p(2^-K) = 2^-K (1 - 2^-(K+1)) + ..., midpoints;
// cosh(n 2^-(K-1)/2) = 1 + n^2 2^-K + ..., a midpoint for odd n; ln(1 +
// 2^-(K-1)) = 2^-(K-1) - 2^-(2K-1) + ..., a value of the width. Each row:
// the function, MPFR's, and the argument at width w as n 2^(a K + b).
struct HardCase {
    const char* name;
    Unary f;
    MpUnary g;
    int n;         // odd multiplier, its sign the argument's
    int a, b;      // the argument's power of two: a K + b, or (K - 1)/2 for a = 0, b = 0
    bool plus_one; // the argument is 1 plus that
};

void PrintTo(const HardCase& c, std::ostream* os) { *os << c.name << "(" << c.n << " 2^(" << c.a << "K+" << c.b << "))"; }

const HardCase kHardCases[] = {
    {"exp", static_cast<Unary>(exp), mpfr_exp, 1, -1, 0, false},
    {"exp", static_cast<Unary>(exp), mpfr_exp, 3, -1, 0, false},
    {"exp", static_cast<Unary>(exp), mpfr_exp, 5, -1, 0, false},
    {"exp", static_cast<Unary>(exp), mpfr_exp, -1, -1, -1, false},
    {"exp", static_cast<Unary>(exp), mpfr_exp, -3, -1, -1, false},
    {"expm1", static_cast<Unary>(expm1), mpfr_expm1, -1, -1, 0, false},
    {"expm1", static_cast<Unary>(expm1), mpfr_expm1, 1, -1, 1, false},
    {"log1p", static_cast<Unary>(log1p), mpfr_log1p, 1, -1, 0, false},
    {"log", static_cast<Unary>(log), mpfr_log, 1, -1, 1, true},
    {"cosh", static_cast<Unary>(cosh), mpfr_cosh, 1, 0, 0, false},
    {"cosh", static_cast<Unary>(cosh), mpfr_cosh, 3, 0, 0, false},
};

// The distance, in units of the last place of the width's K bits, from v to
// the nearest midpoint or value of the width.
double half_unit_distance(mpfr_srcptr v, long K)
{
    Mpfr t(4 * K + 64), r(4 * K + 64);
    mpfr_mul_2si(t, v, -(mpfr_get_exp(v) - K) + 1, MPFR_RNDN);  // twice v in units
    mpfr_round(r, t);
    mpfr_sub(t, t, r, MPFR_RNDN);
    return std::fabs(mpfr_get_d(t, MPFR_RNDN)) / 2.0;
}

class RoundedDirExpLogHardCases : public ::testing::TestWithParam<HardCase> {};

TEST_P(RoundedDirExpLogHardCases, MatchesMpfrInEveryDirection)
{
    widest_mpfr_range();
    const HardCase& c = GetParam();
    for (int w : {12, 16, 20, 32, 64, 128, 1024}) {
        const long K = nbits(w) - 1;
        const long p = (c.a == 0 && c.b == 0) ? -(K - 1) / 2 : c.a * K + c.b;
        BigFP x = ldexp(BigFP(w, c.n), static_cast<int>(p));
        // 1 + x by the rounded addition: exact here (the defined + drops the last bit).
        if (c.plus_one) x = add(x, BigFP(w, 1), std::round_to_nearest);
        Mpfr v(4 * K + 64);
        c.g(v, exact(x), MPFR_RNDN);
        ASSERT_TRUE(mpfr_regular_p(v)) << c.name;
        const double dist = half_unit_distance(v, K);
        SCOPED_TRACE(std::string(c.name) + " at width " + std::to_string(w) + ", distance " + std::to_string(std::log2(dist)) +
                     " (log2 of units)");
        EXPECT_LT(dist, std::ldexp(1.0, -40));
        for (const Direction& d : kDirections) EXPECT_TRUE(unary_matches(c.f, c.g, x, d)) << d.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RoundedDirExpLogHardCases, ::testing::ValuesIn(kHardCases));

// ---- RoundedDirMidpoints ------------------------------------------------------------------

// Results within a tiny fraction of a unit of a midpoint: an odd f(x) =
// x + c x^3 + O(x^5) with x = M 2^e, M of K bits, lies (j + 1/2) units of
// x's last place from x when |c| M^3 2^(2e) = j + 1/2. Consecutive M move
// that distance by about x^2/2 ~ 2^-K units, so the best M near the cubic
// root (chosen among its neighbours by MPFR at 3K + 64 bits) puts f(x)
// within about 2^-(K-4) units of the midpoint: within 2^-40 from width 10
// up. Each row: the function, MPFR's, and c.
struct MidpointFn {
    const char* name;
    Unary f;
    MpUnary g;
    double c;
};

void PrintTo(const MidpointFn& f, std::ostream* os) { *os << f.name; }

const MidpointFn kMidpointFns[] = {
    {"sinh", static_cast<Unary>(sinh), mpfr_sinh, 1.0 / 6},   {"tanh", static_cast<Unary>(tanh), mpfr_tanh, -1.0 / 3},
    {"asinh", static_cast<Unary>(asinh), mpfr_asinh, -1.0 / 6}, {"atanh", static_cast<Unary>(atanh), mpfr_atanh, 1.0 / 3},
    {"atan", static_cast<Unary>(atan), mpfr_atan, -1.0 / 3},   {"asin", static_cast<Unary>(asin), mpfr_asin, 1.0 / 6},
    {"sin", static_cast<Unary>(sin), mpfr_sin, -1.0 / 6},      {"tan", static_cast<Unary>(tan), mpfr_tan, 1.0 / 3},
};

// |f(x) - x| in units of x's last place, less the nearest j + 1/2: the
// distance of f(x) from a midpoint, in units.
double midpoint_distance(const MidpointFn& fn, const BigFP& x)
{
    const int w = x.GetWidth();
    const long K = nbits(w) - 1;
    Mpfr v(3 * K + 64), d(3 * K + 64);
    const Mpfr mx = exact(x);
    fn.g(v, mx, MPFR_RNDN);
    mpfr_sub(d, v, mx, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    mpfr_mul_2si(d, d, -(mpfr_get_exp(mx) - K), MPFR_RNDN);  // units of x's last place
    mpfr_sub_d(d, d, 0.5, MPFR_RNDN);
    Mpfr fl(3 * K + 64);
    mpfr_round(fl, d);
    mpfr_sub(d, d, fl, MPFR_RNDN);
    return std::fabs(mpfr_get_d(d, MPFR_RNDN));
}

class RoundedDirMidpoints : public ::testing::TestWithParam<MidpointFn> {};

TEST_P(RoundedDirMidpoints, MatchesMpfrNextToMidpoints)
{
    widest_mpfr_range();
    const MidpointFn& fn = GetParam();
    for (int w : {9, 12, 16, 20, 32, 64, 128}) {
        const long K = nbits(w) - 1;
        const std::uint64_t seed = 0x6d6964ULL + static_cast<std::uint64_t>(w) + static_cast<std::uint64_t>(fn.c * 1000);
        Rng g(seed);
        for (int i = 0; i < scaled(6); ++i) {
            // M = 2^(K-1) (1 + u); 2^(2e) = (j + 1/2) / (|c| M^3) for j = 0 .. 3,
            // e rounded down, so that M comes out at most 2^(2/3) above: below 2^K
            // for u < 1/4.
            const double u = 0.25 * g.uniform(), j = static_cast<double>(g.below(4));
            const double lm = static_cast<double>(K - 1) + std::log2(1.0 + u);  // log2 M
            const double e2 = std::log2((j + 0.5) / std::fabs(fn.c)) - 3.0 * lm;
            const long e = static_cast<long>(std::floor(e2 / 2.0));
            // M = cbrt((j + 1/2) / (|c| 2^(2e))), now in [2^(K-1), 2^(K+1)); keep K bits.
            Mpfr m(K + 64);
            mpfr_set_d(m, (j + 0.5) / std::fabs(fn.c), MPFR_RNDN);
            mpfr_mul_2si(m, m, -2 * e, MPFR_RNDN);
            mpfr_cbrt(m, m, MPFR_RNDN);
            mpz_class M;
            mpfr_get_z(M.get_mpz_t(), m, MPFR_RNDN);
            const long ex = e;
            BigFP best(w, 0);
            double dist = 1.0;
            for (int k = -4; k <= 4; ++k) {
                const mpz_class Mk = M + k;
                if (bit_length(Mk) != K) continue;
                const BigFP x = make_fp(w, g.coin() ? 1 : 0, Mk, ex);
                const double dk = midpoint_distance(fn, x);
                if (dk < dist) {
                    dist = dk;
                    best = x;
                }
            }
            if (is_zero(best)) continue;
            SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + ", x = " + show(best) + ", " +
                         std::to_string(std::log2(dist)) + " log2 units from a midpoint");
            if (w >= 16) {
                EXPECT_LT(dist, std::ldexp(1.0, -40)) << "the construction missed";
            }
            for (const Direction& d : kDirections) EXPECT_TRUE(unary_matches(fn.f, fn.g, best, d));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, RoundedDirMidpoints, ::testing::ValuesIn(kMidpointFns),
                         [](const ::testing::TestParamInfo<MidpointFn>& info) { return std::string(info.param.name); });

// ---- RoundedDirExact ---------------------------------------------------------------------

struct ExactCase {
    const char* what;
    Unary f;
    MpUnary g;
    double x;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.what; }

const ExactCase kExact[] = {
    {"cbrt(27) = 3", static_cast<Unary>(cbrt), mpfr_cbrt, 27},
    {"cbrt(-0.125) = -0.5", static_cast<Unary>(cbrt), mpfr_cbrt, -0.125},
    {"cbrt(2^-300) = 2^-100", static_cast<Unary>(cbrt), mpfr_cbrt, 0x1p-300},
    {"cbrt(2)", static_cast<Unary>(cbrt), mpfr_cbrt, 2},
    {"exp2(10) = 1024", static_cast<Unary>(exp2), mp_exp2, 10},
    {"exp2(-3) = 1/8", static_cast<Unary>(exp2), mp_exp2, -3},
    {"exp2(0) = 1", static_cast<Unary>(exp2), mp_exp2, 0},
    {"exp2(1/2) = sqrt 2", static_cast<Unary>(exp2), mp_exp2, 0.5},
    {"expm1(0) = 0", static_cast<Unary>(expm1), mpfr_expm1, 0},
    {"expm1(-10^6) = -1 + tiny", static_cast<Unary>(expm1), mpfr_expm1, -1e6},
    {"log2(8) = 3", static_cast<Unary>(log2), mpfr_log2, 8},
    {"log2(1/4) = -2", static_cast<Unary>(log2), mpfr_log2, 0.25},
    {"log2(1) = 0", static_cast<Unary>(log2), mpfr_log2, 1},
    {"log10(1000) = 3", static_cast<Unary>(log10), mpfr_log10, 1000},
    {"log10(10^20) = 20", static_cast<Unary>(log10), mpfr_log10, 1e20},
    {"log10(1) = 0", static_cast<Unary>(log10), mpfr_log10, 1},
    {"log10(2000)", static_cast<Unary>(log10), mpfr_log10, 2000},
    {"log10(0.001), not a power of ten here", static_cast<Unary>(log10), mpfr_log10, 0.001},
    {"log1p(0) = 0", static_cast<Unary>(log1p), mpfr_log1p, 0},
    {"log1p(1) = ln 2", static_cast<Unary>(log1p), mpfr_log1p, 1},
    {"sinh(0) = 0", static_cast<Unary>(sinh), mpfr_sinh, 0},
    {"cosh(0) = 1", static_cast<Unary>(cosh), mpfr_cosh, 0},
    {"tanh(10^6) = 1 - tiny", static_cast<Unary>(tanh), mpfr_tanh, 1e6},
    {"tanh(-10^6) = -1 + tiny", static_cast<Unary>(tanh), mpfr_tanh, -1e6},
    {"acosh(1) = 0", static_cast<Unary>(acosh), mpfr_acosh, 1},
    {"atanh(1/2)", static_cast<Unary>(atanh), mpfr_atanh, 0.5},
    {"atan(1) = pi/4", static_cast<Unary>(atan), mpfr_atan, 1},
    {"atan(-2^100)", static_cast<Unary>(atan), mpfr_atan, -0x1p100},
    {"asin(1) = pi/2", static_cast<Unary>(asin), mpfr_asin, 1},
    {"asin(-1) = -pi/2", static_cast<Unary>(asin), mpfr_asin, -1},
    {"acos(1) = 0", static_cast<Unary>(acos), mpfr_acos, 1},
    {"acos(-1) = pi", static_cast<Unary>(acos), mpfr_acos, -1},
    {"acos(0) = pi/2", static_cast<Unary>(acos), mpfr_acos, 0},
    {"exp(0) = 1", static_cast<Unary>(exp), mpfr_exp, 0},
    {"exp(1) = e", static_cast<Unary>(exp), mpfr_exp, 1},
    {"exp(-1)", static_cast<Unary>(exp), mpfr_exp, -1},
    {"log(1) = 0", static_cast<Unary>(log), mpfr_log, 1},
    {"log(2) = ln 2", static_cast<Unary>(log), mpfr_log, 2},
    {"log(0.5)", static_cast<Unary>(log), mpfr_log, 0.5},
    {"sin(0) = 0", static_cast<Unary>(sin), mpfr_sin, 0},
    {"cos(0) = 1", static_cast<Unary>(cos), mpfr_cos, 0},
    {"tan(0) = 0", static_cast<Unary>(tan), mpfr_tan, 0},
    {"sin(1e20)", static_cast<Unary>(sin), mpfr_sin, 1e20},
    {"cos(1e20)", static_cast<Unary>(cos), mpfr_cos, 1e20},
    {"tan(1e20)", static_cast<Unary>(tan), mpfr_tan, 1e20},
    {"sin(1e100)", static_cast<Unary>(sin), mpfr_sin, 1e100},
    {"cos(1e100)", static_cast<Unary>(cos), mpfr_cos, 1e100},
    {"tan(1e100)", static_cast<Unary>(tan), mpfr_tan, 1e100},
    {"sin(2^1000)", static_cast<Unary>(sin), mpfr_sin, 0x1p1000},
    {"cos(2^1000)", static_cast<Unary>(cos), mpfr_cos, 0x1p1000},
    {"tan(-2^1000)", static_cast<Unary>(tan), mpfr_tan, -0x1p1000},
    {"sin(pi), the double", static_cast<Unary>(sin), mpfr_sin, 3.141592653589793},
    {"cos(pi/2), the double", static_cast<Unary>(cos), mpfr_cos, 1.5707963267948966},
    {"tan(pi/2), the double", static_cast<Unary>(tan), mpfr_tan, 1.5707963267948966},
    {"sin(22), near 7 pi", static_cast<Unary>(sin), mpfr_sin, 22},
    {"sin(355), near 113 pi", static_cast<Unary>(sin), mpfr_sin, 355},
};

class RoundedDirExact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(RoundedDirExact, MatchesMpfrInEveryDirection)
{
    widest_mpfr_range();
    const ExactCase& c = GetParam();
    for (int w : kWidths)
        for (const Direction& d : kDirections) {
            SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(w) + ", " + d.name);
            EXPECT_TRUE(unary_matches(c.f, c.g, num(w, c.x), d));
        }
}

INSTANTIATE_TEST_SUITE_P(Table, RoundedDirExact, ::testing::ValuesIn(kExact));

// hypot of a Pythagorean triple (m^2 - n^2, 2mn, m^2 + n^2) whose norm c
// holds K + 1 bits with its last one set: an exact midpoint, the nearest
// mode's tie to even; and of triples whose norm holds K bits or fewer, exact.
TEST(RoundedDirExactMidpoints, HypotOfPythagoreanTriples)
{
    widest_mpfr_range();
    for (int w : kWidths) {
        const long K = nbits(w) - 1;
        const std::uint64_t seed = 0x7079746861ULL + static_cast<std::uint64_t>(w);
        Rng g(seed);
        int made = 0;
        for (int i = 0; i < scaled(400) && made < scaled(40); ++i) {
            // n of about K/2 bits, m near n (1 + sqrt 2), so that both legs lie
            // near c / sqrt 2; a norm of K + 1 bits wants m^2 + n^2 in [2^K, 2^(K+1)).
            const bool midpoint = g.coin();
            const long cbits = midpoint ? K + 1 : K - static_cast<long>(g.below(3));
            mpz_class n = g.uniform_bits(static_cast<unsigned long>((cbits - 2) / 2));
            mpz_setbit(n.get_mpz_t(), static_cast<unsigned long>((cbits - 2) / 2 - 1));
            mpf_class ratio(1.0, 256);
            ratio = 2.414213562373095;
            mpz_class m(mpf_class(n * ratio, 256));
            if (((m + n) & 1) == 0) m += 1;  // m and n of opposite parity: c odd
            const mpz_class a = m * m - n * n, b = 2 * m * n, c = m * m + n * n;
            if (a <= 0 || bit_length(c) != cbits || bit_length(a) > K || bit_length(b) > K) continue;
            ++made;
            const long s = static_cast<long>(g.range(-1000, 1000));
            const BigFP x = make_fp(w, g.coin() ? 1 : 0, a, s), y = make_fp(w, g.coin() ? 1 : 0, b, s);
            SCOPED_TRACE(seed_note(seed, w, i) + ", x = " + show(x) + ", y = " + show(y));
            const Mpfr mx = exact(x), my = exact(y);
            for (const Direction& d : kDirections)
                EXPECT_TRUE(MatchesMpfr(w, d, [&] { return hypot(x, y, d.style); },
                                        [&](mpfr_ptr r, mpfr_rnd_t rm) { mpfr_hypot(r, mx, my, rm); }));
        }
        EXPECT_GE(made, 1) << "width " << w << ": no triple was made";
    }
}

// ---- RoundedDirBinary ----------------------------------------------------------------------

struct PairRegion {
    const char* name;
    Gen a, b;
};

const PairRegion kPairs[] = {
    {"both in [2^-8, 2^8)", fixed_binades(-8, 7, 0), fixed_binades(-8, 7, 0)},
    {"first far below the second", fixed_binades(-1000, -200, 0), fixed_binades(-8, 7, 0)},
    {"first far above the second", fixed_binades(200, 1000, 0), fixed_binades(-8, 7, 0)},
    {"first about 2^-(N/2) .. 2^-(2N) of the second", binades([](long n) { return -2 * n - 4; }, [](long n) { return -n / 2; }, 0),
     fixed_binades(0, 0, 0)},
    {"both huge", fixed_binades(500000000, 1000000000, 0), fixed_binades(500000000, 1000000000, 0)},
    {"both tiny", fixed_binades(-1000000000, -500000000, 0), fixed_binades(-1000000000, -500000000, 0)},
    {"the range's ends", binades(bottom_binade, [](long n) { return bottom_binade(n) + 2; }, 0),
     binades([](long n) { return top_binade(n) - 2; }, top_binade, 0)},
};

using Binary = BigFP (*)(const BigFP&, const BigFP&, std::float_round_style);
using MpBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

struct BinaryFn {
    const char* name;
    Binary f;
    MpBinary g;
};

void PrintTo(const BinaryFn& f, std::ostream* os) { *os << f.name; }

const BinaryFn kBinary[] = {
    {"atan2", static_cast<Binary>(atan2), mpfr_atan2},
    {"hypot", static_cast<Binary>(hypot), mpfr_hypot},
};

class RoundedDirBinary : public ::testing::TestWithParam<BinaryFn> {};

void check_binary(const BinaryFn& fn, std::initializer_list<int> widths, int cases)
{
    widest_mpfr_range();
    for (int w : widths) {
        std::uint64_t seed = 0x62696eULL + static_cast<std::uint64_t>(w) * 20 + (fn.name[0] == 'h' ? 5000 : 0);
        for (const PairRegion& region : kPairs) {
            Rng g(++seed);
            for (int i = 0; i < cases; ++i) {
                BigFP a = region.a(g, w), b = region.b(g, w);
                if (g.coin()) a.swap(b);
                SCOPED_TRACE(seed_note(seed, w, i) + ", " + fn.name + " " + region.name + ", " + show(a) + ", " + show(b));
                const Mpfr ma = exact(a), mb = exact(b);
                for (const Direction& d : kDirections)
                    EXPECT_TRUE(MatchesMpfr(w, d, [&] { return fn.f(a, b, d.style); },
                                            [&](mpfr_ptr r, mpfr_rnd_t m) { fn.g(r, ma, mb, m); }));
            }
        }
    }
}

TEST_P(RoundedDirBinary, MatchesMpfrInEveryDirection) { check_binary(GetParam(), {8, 9, 12, 16, 20, 32, 64, 128}, scaled(16)); }

TEST_P(RoundedDirBinary, MatchesMpfrAtWidth1024) { check_binary(GetParam(), {1024}, scaled(1)); }

INSTANTIATE_TEST_SUITE_P(Functions, RoundedDirBinary, ::testing::ValuesIn(kBinary),
                         [](const ::testing::TestParamInfo<BinaryFn>& info) { return std::string(info.param.name); });

// ---- RoundedDirPow ---------------------------------------------------------------------------

::testing::AssertionResult pow_matches(const BigFP& x, const BigFP& y, const Direction& d)
{
    const Mpfr mx = exact(x), my = exact(y);
    return MatchesMpfr(
        x.GetWidth(), d, [&] { return pow(x, y, d.style); }, [&](mpfr_ptr r, mpfr_rnd_t m) { mpfr_pow(r, mx, my, m); });
}

// An integer of magnitude 1 .. 2^bits - 1 at width w, either sign when `sign` is 0.
BigFP small_integer(Rng& g, int w, unsigned long bits, int sign)
{
    const mpz_class v = 1 + g.uniform_bits(bits) % (pow2(static_cast<long>(bits)) - 1);
    const int s = sign == 0 ? (g.coin() ? 1 : 0) : (sign < 0 ? 1 : 0);
    return make_fp(w, s, v, 0);
}

struct PowRegion {
    const char* name;
    std::function<void(Rng&, int, BigFP&, BigFP&)> draw;
};

const PowRegion kPowRegions[] = {
    {"x in [2^-8, 2^8), y in [-2^5, 2^5)", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = in_binades(g, w, -8, 7, 1);
         y = in_binades(g, w, -12, 4, 0);
     }},
    {"x next to 1, huge y", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = next_to_one(g.coin())(g, w);
         y = in_binades(g, w, 10, nbits(w) + 20, 0);
     }},
    {"x < 0, integer y", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = -in_binades(g, w, -4, 4, 1);
         y = small_integer(g, w, 6, 0);
     }},
    {"exact: odd base to a small power (some of K + 1 bits: ties)", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = ldexp(small_integer(g, w, 10, g.chance(20) ? -1 : 1), static_cast<int>(g.range(-20, 20)));
         y = small_integer(g, w, 7, 1);
     }},
    {"exact: a power of two to a dyadic power", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = ldexp(BigFP(w, 1), static_cast<int>(g.range(-4096, 4096)));
         y = ldexp(small_integer(g, w, 12, 0), -static_cast<int>(g.below(12)));
     }},
    {"exact: a square or fourth power to a power of m/2 or m/4", [](Rng& g, int w, BigFP& x, BigFP& y) {
         const BigFP b = small_integer(g, w, static_cast<unsigned long>(std::min<long>(nbits(w) / 5, 20)), 1);
         const bool fourth = g.coin();
         BigFP p = mul(b, b, std::round_to_nearest);
         if (fourth) p = mul(p, p, std::round_to_nearest);
         x = ldexp(p, 4 * static_cast<int>(g.range(-10, 10)));
         y = ldexp(small_integer(g, w, 3, 0), fourth ? -2 : -1);
     }},
    {"near overflow and underflow", [](Rng& g, int w, BigFP& x, BigFP& y) {
         x = in_binades(g, w, 1000, 1100, 1);
         y = in_binades(g, w, 19, 20, 0);
     }},
};

TEST(RoundedDirPow, MatchesMpfrInEveryDirection)
{
    widest_mpfr_range();
    for (int w : {8, 9, 12, 16, 20, 32, 64, 128}) {
        std::uint64_t seed = 0x706f77ULL + static_cast<std::uint64_t>(w) * 20;
        for (const PowRegion& region : kPowRegions) {
            Rng g(++seed);
            for (int i = 0; i < scaled(20); ++i) {
                BigFP x(w, 0), y(w, 0);
                region.draw(g, w, x, y);
                SCOPED_TRACE(seed_note(seed, w, i) + ", pow " + region.name + ", x = " + show(x) + ", y = " + show(y));
                for (const Direction& d : kDirections) EXPECT_TRUE(pow_matches(x, y, d));
            }
        }
    }
}

TEST(RoundedDirPow, MatchesMpfrAtWidth1024)
{
    widest_mpfr_range();
    std::uint64_t seed = 0x706f7731ULL;
    for (const PowRegion& region : kPowRegions) {
        Rng g(++seed);
        BigFP x(1024, 0), y(1024, 0);
        region.draw(g, 1024, x, y);
        SCOPED_TRACE(seed_note(seed, 1024, 0) + ", pow " + region.name + ", x = " + show(x) + ", y = " + show(y));
        for (const Direction& d : kDirections) EXPECT_TRUE(pow_matches(x, y, d));
    }
}

const ErrorCase kPowErrors[] = {
    {"pow(-2, 1/2)", [](int w) { pow(num(w, -2), num(w, 0.5), std::round_to_nearest); }, Throws::Domain},
    {"pow(0, -1)", [](int w) { pow(num(w, 0), num(w, -1), std::round_to_nearest); }, Throws::Domain},
    {"pow(2, 2^31)", [](int w) { pow(num(w, 2), num(w, 2147483648.0), std::round_to_nearest); }, Throws::Overflow},
    {"pow(3, 2^40)", [](int w) { pow(num(w, 3), num(w, 0x1p40), std::round_toward_zero); }, Throws::Overflow},
    {"pow(3, -2^40)", [](int w) { pow(num(w, 3), num(w, -0x1p40), std::round_toward_zero); }, Throws::Underflow},
    {"pow of two widths", [](int w) { pow(num(w, 3), num(w + 1, 2), std::round_toward_zero); }, Throws::Invalid},
    {"pow with round_indeterminate", [](int w) { pow(num(w, 3), num(w, 2), std::round_indeterminate); }, Throws::Invalid},
    {"sin(2^65536)", [](int w) { sin(ldexp(num(w, 1), 65536), std::round_to_nearest); }, Throws::Domain},
    {"log(0)", [](int w) { log(num(w, 0), std::round_to_nearest); }, Throws::Domain},
    {"exp(2^31)", [](int w) { exp(num(w, 0x1p31), std::round_to_nearest); }, Throws::Overflow},
    {"exp(-2^31)", [](int w) { exp(num(w, -0x1p31), std::round_to_nearest); }, Throws::Underflow},
    {"cbrt with round_indeterminate", [](int w) { cbrt(num(w, 3), std::round_indeterminate); }, Throws::Invalid},
    {"atan2 with round_indeterminate", [](int w) { atan2(num(w, 3), num(w, 1), std::round_indeterminate); }, Throws::Invalid},
};

class RoundedDirErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RoundedDirErrors, ThrowTheirType) { ExpectThrowsItsKind(GetParam(), kWidths); }

INSTANTIATE_TEST_SUITE_P(Table, RoundedDirErrors, ::testing::ValuesIn(kPowErrors));

}  // namespace
