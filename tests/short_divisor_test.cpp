// short_divisor_test: a / b for divisors of one limb (every integer below
// 2^64 and every double, times powers of two) against the exact model of the
// refinement steps (support/model.h, on GMP integers), bit for bit, and the
// series' sum + a / b against the model's sum of that quotient.
//
// From width 33 these divisions take their own route (the remainder a - q b
// kept exactly in a few limbs from step to step); the rows name the cases of
// that route their dividends reach. Every case prints its seed, width and
// operands on failure.

#include "support/assertions.h"
#include "support/model.h"
#include "support/operands.h"
#include "support/random.h"

#include "detail/value/FPRep.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace support;

// The widths: either side of where the route starts (33) and of where the
// quotient fills its mantissa before the last step (about 112), every fill
// of the top limb, and the wide ones.
const int kWidths[] = {33, 36, 40, 48, 60, 61, 64, 68, 69, 72, 93, 100, 111, 112, 128, 129, 200, 256, 512, 1024};

// Divisors: the series' term numbers, powers of ten to 10^19, integers of up
// to 64 bits (2^64 - 1 and 2^63 + 1 among them), doubles, mantissas of 64
// random bits; any of them times 2^k and of either sign.
struct Divisor {
    const char* name;
    mpz_class (*make)(Rng&);
};

const Divisor kDivisors[] = {
    {"term number", [](Rng& r) -> mpz_class { return mpz_class(static_cast<unsigned long>(2 + r.below(100000))); }},
    {"power of ten",
     [](Rng& r) -> mpz_class {
         mpz_class t;
         mpz_ui_pow_ui(t.get_mpz_t(), 10, 1 + r.below(19));
         return t;
     }},
    {"64-bit integer",
     [](Rng& r) -> mpz_class { return mpz_class(static_cast<unsigned long>(r.next() | (std::uint64_t{1} << 63))); }},
    {"2^64 - 1", [](Rng&) -> mpz_class { return pow2(64) - 1; }},
    {"2^63 + 1", [](Rng&) -> mpz_class { return pow2(63) + 1; }},
    {"short integer", [](Rng& r) -> mpz_class { return mpz_class(static_cast<unsigned long>(3 + r.below(60))); }},
    {"double", [](Rng& r) -> mpz_class { return uniform_mantissa(r, 53); }},
    {"64 bits of runs", [](Rng& r) -> mpz_class { return mantissa(r, 64); }},
};

// Dividend mantissas of p = n - 1 bits (b's mantissa bm given), by the case
// they reach.
struct Dividend {
    const char* name;
    mpz_class (*make)(Rng&, long p, const mpz_class& bm);
};

mpz_class multiple(Rng& r, long p, const mpz_class& bm)
{
    const long k = std::max<long>(1, p - bit_length(bm) - static_cast<long>(r.below(80)));
    return uniform_mantissa(r, k) * bm;
}

const Dividend kDividends[] = {
    // the difference's upper part spans 90 bits or so; its low bits are a's
    {"random", [](Rng& r, long p, const mpz_class&) -> mpz_class { return uniform_mantissa(r, p); }},
    {"runs of ones and zeros", [](Rng& r, long p, const mpz_class&) -> mpz_class { return mantissa(r, p); }},
    // quotients next to 2/3 of the top: the product may take the larger exponent
    {"all ones", [](Rng& r, long p, const mpz_class&) -> mpz_class { return pow2(p) - 1 - static_cast<long>(r.below(3)); }},
    {"power of two", [](Rng&, long p, const mpz_class&) -> mpz_class { return pow2(p - 1); }},
    // the remainder reaches zero: the steps stop
    {"exact multiple", multiple},
    // the difference's upper part cancels: its bits are a's lowest ones
    {"multiple plus one", [](Rng& r, long p, const mpz_class& bm) -> mpz_class { return multiple(r, p - 1, bm) + 1; }},
    {"multiple less one", [](Rng& r, long p, const mpz_class& bm) -> mpz_class { return multiple(r, p, bm) - 1; }},
    // quotients next to a power of two: q's exponent may move, which hands
    // the division back to the general steps
    {"b shifted, a few units apart",
     [](Rng& r, long p, const mpz_class& bm) -> mpz_class {
         return mpz_class(bm << static_cast<mp_bitcnt_t>(p - bit_length(bm))) + static_cast<long>(r.range(-3, 3));
     }},
};

TEST(ShortDivisor, QuotientsFollowTheSteps)
{
    for (const int w : kWidths) {
        const std::uint64_t seed = 0x5D1F000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        const long p = n - 1;
        const int count = w <= 128 ? 6 : w <= 256 ? 2 : 1;
        int i = 0;
        for (const Dividend& dividend : kDividends) {
            for (const Divisor& divisor : kDivisors) {
                for (int k = 0; k < count; ++k, ++i) {
                    const mpz_class bm = divisor.make(r);
                    mpz_class am = dividend.make(r, p, bm);
                    if (am <= 0 || bit_length(am) > p) am = uniform_mantissa(r, p);
                    const BigFP a = make_fp(w, r.chance(30), am, r.range(-90, 90) - (p - 1));
                    const BigFP b = make_fp(w, r.chance(30), bm, r.range(-70, 70));
                    SCOPED_TRACE(seed_note(seed, w, i) + ", " + dividend.name + " / " + divisor.name +
                                 ": a = " + show(a) + ", b = " + show(b));
                    EXPECT_TRUE(Same(a / b, ref_div(ref_of(a), ref_of(b))));
                }
            }
        }
    }
}

// sum + a / b and sum - a / b: the division ends once its last steps can no
// longer reach the sum's bits, with the same sum as the model's sum of the
// whole quotient; the sum lies from a few binary orders above the quotient
// to far below its last bit.
TEST(ShortDivisor, SeriesSumsFollowTheSteps)
{
    for (const int w : kWidths) {
        const std::uint64_t seed = 0x5D2F000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        const long p = n - 1;
        const int count = w <= 128 ? 24 : w <= 256 ? 8 : 3;
        for (int i = 0; i < count; ++i) {
            const Divisor& divisor = kDivisors[r.below(std::size(kDivisors))];
            const Dividend& dividend = kDividends[r.below(2)];
            const mpz_class bm = divisor.make(r);
            const BigFP a = make_fp(w, r.chance(30), dividend.make(r, p, bm), -(p - 1) + r.range(-8, 8));
            const BigFP b = make_fp(w, 0, bm, 0);
            const long shift = static_cast<long>(r.range(-4, n + 8));
            const long long e = a.GetExponent() - b.GetExponent() + shift - (p - 1);
            const BigFP sum = make_fp(w, r.chance(50), uniform_mantissa(r, p), e);
            const bool subtract = r.coin();
            SCOPED_TRACE(seed_note(seed, w, i) + ", " + divisor.name + ": a = " + show(a) + ", b = " + show(b) +
                         ", sum = " + show(sum) + (subtract ? ", subtracted" : ", added"));
            const Ref q = ref_div(ref_of(a), ref_of(b));
            const Ref want = subtract ? ref_sub(ref_of(sum), q) : ref_add(ref_of(sum), q);
            EXPECT_TRUE(Same(bigfp::detail::sum_with_quotient(sum, a, b, subtract), want));
        }
    }
}

}  // namespace
