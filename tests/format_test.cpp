// format_test.cpp: decimal text with a chosen digit count, the round-trip
// form and the stream controls.
//
// Oracles: MPFR's correctly rounded decimal conversion (mpfr_get_str, round to
// nearest with ties to even) of the exact value M * 2^E, and the text reader,
// which must give back the identical value from the round-trip form. Random
// values cover every width from 8 to 64, the whole exponent range (its ends
// included), the edges of the binades and the band below 1/32 where the
// stream form starts with a 0 digit; each failure prints its seed, and
// BIGFP_TEST_SCALE scales their counts. Values are built from their exact
// parts through the shared bridge (tests/support), never from text.

#include "support/assertions.h"
#include "support/model.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"
#ifdef BIGFP_HAVE_MPFR
#include "support/mpfr_bridge.h"
#endif

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace support;

// sign * M * 2^(biased - FP_BIAS) at width w, for M of exactly n - 1 bits and a
// biased exponent in range: built without the text reader.
BigFP make(int w, int sign, const mpz_class& M, i64 biased) { return make_fp(Ref{w, sign, M, biased}); }

// Random values of width w, biased toward the places where text is hard:
// binade edges, the ends of the exponent range, the band below 1/32, values
// near 1 and near powers of ten.
class Values {
public:
    explicit Values(std::uint64_t seed) : rng_(seed) {}

    BigFP next(int w)
    {
        const int n = mbits(w);
        const mpz_class M = mantissa(rng_, n - 1);
        const i64 biased = edge_exponent(rng_, n);
        return make(w, static_cast<int>(pick(2)), M, biased);
    }

    // The nearest value of width w to 10^k, or one of its neighbours.
    BigFP near_power_of_ten(int w, int k)
    {
        const BigFP p(w, ("1e" + std::to_string(k)).c_str());
        const Ref e = ref_of(p);
        const int n = mbits(w);
        mpz_class M = e.M + static_cast<long>(pick(3)) - 1;
        if (M >= (mpz_class(1) << (n - 1)) || M < (mpz_class(1) << (n - 2))) M = e.M;
        return make(w, 0, M, e.e);
    }

    unsigned long pick(unsigned long k) { return static_cast<unsigned long>(rng_.below(k)); }

private:
    Rng rng_;
};

// ---- to_string(x, d) against MPFR ------------------------------------------------

#ifdef BIGFP_HAVE_MPFR

// The exact value at MPFR precision n (in the range the fixture below widens).
class MpfrValue {
public:
    explicit MpfrValue(const BigFP& x) : v_(mbits(x.GetWidth())) { to_mpfr(v_, x); }

    // "0.<d digits>E<exponent>": mpfr_get_str gives the digits of the value
    // rounded to nearest, ties to even, and the exponent of 0.ddd * 10^e.
    std::string text(int d) const
    {
        mpfr_exp_t e = 0;
        char* s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(d), v_, MPFR_RNDN);
        std::string digits(s);
        mpfr_free_str(s);
        const bool neg = !digits.empty() && digits[0] == '-';
        if (neg) digits.erase(0, 1);
        return (neg ? "-0." : "0.") + digits + "E" + std::to_string(static_cast<long long>(e));
    }

    // printf's %.*f of the exact value, rounded to nearest with ties to even.
    std::string fixed(int p) const
    {
        char* s = nullptr;
        if (mpfr_asprintf(&s, "%.*RNf", p, v_.get()) < 0) throw std::bad_alloc();
        std::string out(s);
        mpfr_free_str(s);
        return out;
    }

private:
    Mpfr v_;
};

// Every BigFP value, the ends of the exponent range included, fits MPFR's
// widest range.
class FormatDigitsAgainstMpfr : public ::testing::Test {
protected:
    void SetUp() override { widest_mpfr_range(); }
};

TEST_F(FormatDigitsAgainstMpfr, RandomValuesEveryWidth)
{
    for (int w = 8; w <= 64; ++w) {
        const unsigned seed = 1000u + static_cast<unsigned>(w);
        Values values(seed);
        const int rt = max_digits10(w);
        for (int i = 0; i < scaled(120); ++i) {
            const BigFP x = values.next(w);
            const int d = i % 4 == 0 ? rt : 1 + static_cast<int>(values.pick(static_cast<unsigned long>(2 * rt)));
            const MpfrValue m(x);
            ASSERT_EQ(to_string(x, d), m.text(d)) << "seed " << seed << " case " << i << " d " << d << ": "
                                                  << show(x);
        }
    }
}

// Digit counts far beyond the mantissa write the exact decimal expansion
// (then zeros), and d = 1 rounds the whole value into one digit.
TEST_F(FormatDigitsAgainstMpfr, ExtremeDigitCounts)
{
    const unsigned seed = 77;
    Values values(seed);
    for (const int w : {8, 16, 32}) {
        for (int i = 0; i < scaled(20); ++i) {
            const BigFP x = values.next(w);
            const MpfrValue m(x);
            for (const int d : {1, 2, 500, 1500}) {
                ASSERT_EQ(to_string(x, d), m.text(d)) << "seed " << seed << " case " << i << " d " << d << ": "
                                                      << show(x);
            }
        }
    }
}

TEST_F(FormatDigitsAgainstMpfr, NearPowersOfTen)
{
    const unsigned seed = 4242;
    Values values(seed);
    for (const int w : {8, 12, 16, 23, 32, 64}) {
        for (int k = -60; k <= 60; ++k) {
            const BigFP x = values.near_power_of_ten(w, k);
            const MpfrValue m(x);
            for (const int d : {1, 3, max_digits10(w) - 1, max_digits10(w)}) {
                ASSERT_EQ(to_string(x, d), m.text(d)) << "seed " << seed << " k " << k << " d " << d << ": "
                                                      << show(x);
            }
        }
    }
}

// Values next to a tie of their d-digit rounding, at decimal exponents up to
// the ends of the range: there 10^|k| is formed from so many truncated
// products that its error must be bounded by |k|, not by their count.
TEST_F(FormatDigitsAgainstMpfr, NearTiesAtHugeExponents)
{
    const unsigned seed = 9093;
    Rng rng(seed);
    const long ks[] = {-323000000, -100000000, -1000000, -30000, 30000, 1000000, 100000000, 323000000};
    for (const int w : {8, 13, 14, 16, 32}) {
        const int n = mbits(w);
        for (const long k : ks) {
            for (int i = 0; i < scaled(6); ++i) {
                const int d = 1 + static_cast<int>(rng.below(6));
                // 0.D5 * 10^k for a random d-digit D: the tie of the d-digit rounding.
                std::string t = "0." + std::to_string(1 + rng.below(9));
                for (int j = 1; j < d; ++j) t += static_cast<char>('0' + rng.below(10));
                t += "5e" + std::to_string(k);
                Mpfr h(n + 96);
                mpfr_set_str(h, t.c_str(), 10, MPFR_RNDN);
                const Ref r = ref_nearest(w, h);
                for (const int step : {-1, 0, 1}) {
                    Ref s = r;
                    s.M += step;
                    if (s.M >= pow2(n - 1) || s.M < pow2(n - 2)) continue;
                    const BigFP x = make_fp(s);
                    const MpfrValue m(x);
                    ASSERT_EQ(to_string(x, d), m.text(d))
                        << "seed " << seed << " width " << w << " tie " << t << " step " << step << ": " << show(x);
                }
            }
        }
    }
}

// Text next to a midpoint of two values, at decimal exponents beyond a few
// thousand up to the ends of the range: the nearest value, as MPFR reads
// the text. The midpoint (2M + 1) 2^(j-1) is moved by 2^(j-1-delta) either
// way (2^-(delta+1) ulp, delta from 28 to 56), and written with enough digits
// that the text lies on the same side: it reads as M below the midpoint and
// as M + 1 above it. Such text has more digits than the output writes and a
// lower-case 'e', so no read-back rule applies. 10^|E| comes from so many
// truncated products that its error must be bounded by |E|: a bound by
// their count reads some of these as the other neighbour.
TEST_F(FormatDigitsAgainstMpfr, ReadNearMidpointsAtHugeExponents)
{
    const unsigned seed = 5150;
    Rng rng(seed);
    const long ks[] = {-323000000, -100000000, -1000000, -30000, -5001, 5001, 30000, 1000000, 100000000, 323000000};
    for (const int w : {8, 13, 16, 32, 64}) {
        const int n = mbits(w);
        for (const long k : ks) {
            for (int i = 0; i < scaled(3); ++i) {
                const mpz_class M = mantissa(rng, n - 1);
                // j: M 2^j near 10^k.
                const i64 j = static_cast<i64>(std::floor(static_cast<double>(k) * 3.3219280948873623)) - (n - 2);
                for (int delta = 28; delta <= 56; ++delta) {
                    for (const int side : {-1, 1}) {
                        Mpfr h(n + delta + 64);
                        // ((2M + 1) 2^delta + side) 2^(j - 1 - delta), exact at n + delta + 64 bits.
                        const mpz_class num = ((2 * M + 1) << delta) + side;
                        mpfr_set_z_2exp(h, num.get_mpz_t(), static_cast<mpfr_exp_t>(j - 1 - delta), MPFR_RNDN);
                        mpfr_exp_t e10 = 0;
                        const int digits = static_cast<int>((n + delta + 16) * 0.30103) + 4;
                        char* str = mpfr_get_str(nullptr, &e10, 10, static_cast<std::size_t>(digits), h, MPFR_RNDN);
                        const std::string t = std::string("0.") + str + "e" + std::to_string(static_cast<long long>(e10));
                        mpfr_free_str(str);
                        // The expected value by construction, checked against MPFR's reading.
                        Ref r{w, 0, side > 0 ? mpz_class(M + 1) : M, kBias + j};
                        if (r.M == pow2(n - 1)) {
                            r.M = pow2(n - 2);
                            r.e += 1;
                        }
                        Mpfr m(n - 1);
                        mpfr_strtofr(m, t.c_str(), nullptr, 10, MPFR_RNDN);
                        const std::string where = "seed " + std::to_string(seed) + " width " + std::to_string(w) +
                                                  " k " + std::to_string(k) + " delta " + std::to_string(delta) +
                                                  " side " + std::to_string(side) + " text " + t;
                        Mpfr expect(n - 1);
                        to_mpfr(expect, r);
                        ASSERT_EQ(mpfr_cmp(m, expect), 0) << "MPFR reads otherwise: " << where;
                        const BigFP x(w, t.c_str());
                        ASSERT_TRUE(Same(x, r)) << where << ": read " << show(x);
                    }
                }
            }
        }
    }
}

// Text of more significant digits than the reader keeps (5000), at decimal
// exponents beyond 5000: a midpoint (2M + 1) 2^-k written out exactly,
// (2M + 1) 5^k 10^-k, then with zeros after it, with a 1 far below its last
// digit, or with its last digit lowered. The digits kept lie below the
// midpoint, so a reader that took them as a little more than they are would
// read the tie and the text above it as the lower neighbour; the expected
// value is MPFR's (ties to even) and, for the two texts off the tie, the
// neighbour on their side by construction.
TEST_F(FormatDigitsAgainstMpfr, ReadLongTextNearMidpoints)
{
    const unsigned seed = 6262;
    Rng rng(seed);
    for (const int w : {8, 9, 13, 16, 24}) {
        const int n = mbits(w);
        for (int i = 0; i < scaled(4); ++i) {
            const mpz_class M = mantissa(rng, n - 1);
            // k such that (2M + 1) 5^k has some 5000 to 5200 digits.
            const long k = static_cast<long>((5000 + rng.below(200) - 0.30103 * n) / 0.69897);
            mpz_class p;
            mpz_ui_pow_ui(p.get_mpz_t(), 5, static_cast<unsigned long>(k));
            const std::string tie = mpz_class((2 * M + 1) * p).get_str();
            const struct {
                std::string digits;
                int side;  // the text below (-1), at (0) or above (+1) the midpoint
            } cases[] = {
                {tie, 0},
                {tie + std::string(1 + rng.below(40), '0'), 0},
                {tie + std::string(1 + rng.below(40), '0') + "1", 1},
                {tie.substr(0, tie.size() - 1) + static_cast<char>(tie.back() - 1), -1},
            };
            for (const auto& c : cases) {
                // 0.digits 10^(len - k - extra): the digits' integer times 10^-(k + extra).
                const long extra = static_cast<long>(c.digits.size() - tie.size());
                const std::string t = "0." + c.digits + "e" + std::to_string(static_cast<long>(c.digits.size()) - k - extra);
                const std::string where = "seed " + std::to_string(seed) + " width " + std::to_string(w) + " case " +
                                          std::to_string(i) + " side " + std::to_string(c.side) + " k " +
                                          std::to_string(k) + " digits " + std::to_string(c.digits.size());
                Mpfr m(n - 1);
                mpfr_strtofr(m, t.c_str(), nullptr, 10, MPFR_RNDN);
                const Parts mp = parts_of(m);
                // M 2^(1-k) and (M + 1) 2^(1-k) are the neighbours.
                if (c.side != 0) {
                    Ref r{w, 0, c.side > 0 ? mpz_class(M + 1) : M, kBias + 1 - k};
                    if (r.M == pow2(n - 1)) {
                        r.M = pow2(n - 2);
                        r.e += 1;
                    }
                    Mpfr expect(n - 1);
                    to_mpfr(expect, r);
                    ASSERT_EQ(mpfr_cmp(m, expect), 0) << "MPFR reads otherwise: " << where;
                }
                const BigFP x(w, t.c_str());
                Mpfr got(n - 1);
                to_mpfr(got, x);
                ASSERT_EQ(mpfr_cmp(got, m), 0) << where << ": read " << show(x) << ", MPFR " << mp.m.get_str(16);
            }
        }
    }
}

// std::fixed writes what printf's %.*f writes of the exact value: MPFR's
// %.*Rf, rounding to nearest with ties to even.
TEST_F(FormatDigitsAgainstMpfr, FixedAsPrintfWritesIt)
{
    for (int w = 8; w <= 64; w += 4) {
        const unsigned seed = 3000u + static_cast<unsigned>(w);
        Values values(seed);
        for (int i = 0; i < scaled(60); ++i) {
            BigFP x = values.next(w);
            // Magnitudes whose integer part has at most some 120 digits.
            const int E = x.GetExponent() - FP_BIAS + mbits(w) - 2;
            if (E > 400 || E < -400) x = ldexp(x, -E + static_cast<int>(values.pick(600)) - 300);
            const int p = static_cast<int>(values.pick(4) == 0 ? values.pick(3) : values.pick(130));
            const MpfrValue m(x);
            std::ostringstream os;
            os << std::fixed << std::setprecision(p) << x;
            ASSERT_EQ(os.str(), m.fixed(p)) << "seed " << seed << " case " << i << " p " << p << ": " << show(x);
        }
    }
}

#endif  // BIGFP_HAVE_MPFR

// Exact halves at a few decimals: the even neighbour, as printf rounds them.
TEST(FormatStream, FixedTiesGoToEven)
{
    const struct {
        double x;
        int p;
        const char* text;
    } rows[] = {{0.5, 0, "0"},   {1.5, 0, "2"},       {2.5, 0, "2"},       {-2.5, 0, "-2"},      {0.125, 2, "0.12"},
                {0.375, 2, "0.38"}, {-0.0625, 3, "-0.062"}, {1e-9, 3, "0.000"}, {-1e-9, 2, "-0.00"}, {0.0, 2, "0.00"},
                {123456789.0, 1, "123456789.0"}};
    for (const auto& r : rows) {
        std::ostringstream os;
        os << std::fixed << std::setprecision(r.p) << BigFP(16, r.x);
        EXPECT_EQ(os.str(), r.text) << r.x << " at " << r.p << " decimals";
    }
}

// Exact decimals on a rounding boundary: ties go to the even digit, and a
// carry out of the first digit moves the exponent.
TEST(FormatDigits, TiesAndCarries)
{
    struct Row {
        const char* value;  // read exactly: a short binary fraction
        int d;
        const char* text;
    };
    const Row rows[] = {
        {"0.125", 2, "0.12E0"},           // 12.5 -> 12 (even)
        {"0.375", 2, "0.38E0"},           // 37.5 -> 38 (even)
        {"2.5", 1, "0.2E1"},
        {"3.5", 1, "0.4E1"},
        {"-2.5", 1, "-0.2E1"},
        {"9.5", 1, "0.1E2"},              // 9.5 -> 10: carry out of the first digit
        {"0.0009765625", 6, "0.976562E-3"},  // 2^-10 = 0.0009765625: 976562.5 -> 976562
        {"0.0009765625", 7, "0.9765625E-3"},
        {"0.0009765625", 9, "0.976562500E-3"},  // trailing zeros are kept
        {"999.5", 3, "0.100E4"},
        {"1", 1, "0.1E1"},
        {"1", 5, "0.10000E1"},
        {"100", 2, "0.10E3"},
        {"0.5", 3, "0.500E0"},
        {"1e-5", 4, "0.1000E-4"},         // the nearest value to 10^-5, 2^-96 relative away
        {"0", 1, "0.0E0"},
        {"0", 4, "0.0000E0"},
    };
    // Every value is exact at every width; at width 64 the scaled integers are
    // too long for the exact division at these digit counts, so the ties go
    // through the bracket instead.
    for (const int w : {8, 16, 32, 64}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.value) + " d " + std::to_string(r.d) + " width " + std::to_string(w));
            EXPECT_EQ(to_string(BigFP(w, r.value), r.d), r.text);
        }
    }
    EXPECT_THROW(to_string(BigFP(16, 1), 0), std::invalid_argument);
    EXPECT_THROW(to_string(BigFP(16, 1), -3), std::invalid_argument);
    EXPECT_THROW(to_string(BigFP(16, 1), 1000001), std::length_error);
}

// ---- the round-trip form -------------------------------------------------------

TEST(FormatRoundTrip, DigitCount)
{
    // ceil(1 + p log10(2)) for p = 8(w - 4) - 1 significant bits: p log10(2)
    // is 9.33 (w = 8), 18.96 (12), 28.60 (16), 67.13 (32), 144.19 (64) and
    // 2398.31 (1000).
    struct Row {
        int w, digits;
    };
    for (const Row r : {Row{8, 11}, Row{12, 20}, Row{16, 30}, Row{32, 69}, Row{64, 146}, Row{1000, 2400}})
        EXPECT_EQ(max_digits10(r.w), r.digits) << "width " << r.w;
    static_assert(max_digits10(16) == std::numeric_limits<BigFP16>::max_digits10);
    static_assert(max_digits10(32) == std::numeric_limits<BigFP32>::max_digits10);
}

void expect_round_trip(const BigFP& x, const std::string& where)
{
    const std::string text = to_string(x, max_digits10(x.GetWidth()));
    BigFP back(x.GetWidth(), 0);
    try {
        back = BigFP(x.GetWidth(), text.c_str());
    } catch (const std::exception& e) {
        ADD_FAILURE() << where << ": " << show(x) << " wrote " << text << ", which throws " << e.what();
        return;
    }
    EXPECT_TRUE(Same(back, x)) << where << ": " << show(x) << " wrote " << text << ", read back as " << show(back);
}

TEST(FormatRoundTrip, RandomValuesEveryWidth)
{
    for (int w = 8; w <= 64; ++w) {
        const unsigned seed = 7000u + static_cast<unsigned>(w);
        Values values(seed);
        for (int i = 0; i < scaled(300); ++i) {
            expect_round_trip(values.next(w), "seed " + std::to_string(seed) + " case " + std::to_string(i));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The values next to the edges the reader treats specially: the ends of the
// range, powers of two below 1/32 (whose stream form starts with 0) and their
// neighbours, and the values around powers of ten.
TEST(FormatRoundTrip, EdgesEveryWidth)
{
    for (int w = 8; w <= 64; ++w) {
        const int n = mbits(w);
        const mpz_class bottom = mpz_class(1) << (n - 2), top = (mpz_class(1) << (n - 1)) - 1;
        const std::vector<mpz_class> edge_mantissas{bottom, bottom + 1, top - 1, top};
        const unsigned seed = 9000u + static_cast<unsigned>(w);
        Values values(seed);
        std::vector<BigFP> xs;
        for (const i64 biased : {i64{1}, i64{2}, i64{INT_MAX} - 1, i64{INT_MAX}}) {
            for (const mpz_class& M : edge_mantissas) xs.push_back(make(w, 0, M, biased));
        }
        for (int k = -80; k <= 8; ++k) {
            const i64 biased = FP_BIAS - (n - 2) + k;  // 2^k
            for (const mpz_class& M : edge_mantissas) {
                xs.push_back(make(w, 0, M, biased));
                xs.push_back(make(w, 1, M, biased));
            }
        }
        for (int k = -40; k <= 40; ++k) xs.push_back(values.near_power_of_ten(w, k));
        for (std::size_t i = 0; i < xs.size(); ++i) {
            expect_round_trip(xs[i], "width " + std::to_string(w) + " seed " + std::to_string(seed) + " edge " +
                                         std::to_string(i));
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The stream carries the form too: written with setdigits(max_digits10) or
// scientific with that precision, read with >>.
TEST(FormatRoundTrip, ThroughStreams)
{
    const unsigned seed = 31;
    Values values(seed);
    for (const int w : {8, 16, 32, 40}) {
        std::vector<BigFP> xs;
        for (int i = 0; i < scaled(50); ++i) xs.push_back(values.next(w));
        std::stringstream by_digits, by_precision;
        by_digits << setdigits(max_digits10(w));
        by_precision << std::scientific << std::setprecision(max_digits10(w));
        for (const BigFP& x : xs) {
            by_digits << x << '\n';
            by_precision << x << ' ';
        }
        for (std::size_t i = 0; i < xs.size(); ++i) {
            BigFP a(w, 0), b(w, 0);
            ASSERT_TRUE(by_digits >> a) << "seed " << seed << " width " << w << " case " << i;
            ASSERT_TRUE(by_precision >> b) << "seed " << seed << " width " << w << " case " << i;
            EXPECT_TRUE(Same(a, xs[i])) << "seed " << seed << " case " << i << ": " << show(xs[i]);
            EXPECT_TRUE(Same(b, xs[i])) << "seed " << seed << " case " << i << ": " << show(xs[i]);
        }
    }
}

// ---- stream controls -------------------------------------------------------------

std::string written(const BigFP& x, void (*setup)(std::ostream&))
{
    std::ostringstream os;
    setup(os);
    os << x;
    return os.str();
}

TEST(FormatStream, WhatEachControlWrites)
{
    const BigFP x = BigFP(16, 2) / BigFP(16, 3);
    const std::string stream_form = "0.66666666666666666666667E0";
    struct Row {
        const char* name;
        void (*setup)(std::ostream&);
        std::string text;
    };
    const Row rows[] = {
        {"nothing", [](std::ostream&) {}, stream_form},
        {"setprecision alone", [](std::ostream& os) { os << std::setprecision(3); }, stream_form},
        {"fixed, precision 3", [](std::ostream& os) { os << std::fixed << std::setprecision(3); }, "0.667"},
        {"fixed, precision 0", [](std::ostream& os) { os << std::fixed << std::setprecision(0); }, "1"},
        {"setdigits wins over fixed", [](std::ostream& os) { os << std::fixed << setdigits(2); }, "0.67E0"},
        {"hexfloat", [](std::ostream& os) { os << std::hexfloat; }, stream_form},
        {"showpos, uppercase, showpoint",
         [](std::ostream& os) { os << std::showpos << std::uppercase << std::showpoint; }, stream_form},
        {"scientific", [](std::ostream& os) { os << std::scientific; }, "0.666667E0"},
        {"scientific, precision 3", [](std::ostream& os) { os << std::scientific << std::setprecision(3); },
         "0.667E0"},
        {"scientific, precision 0", [](std::ostream& os) { os << std::scientific << std::setprecision(0); },
         "0.7E0"},
        // The exact value, 26409387504754779197847983446 * 2^-95, to 40 digits.
        {"setdigits(40)", [](std::ostream& os) { os << setdigits(40); },
         "0.6666666666666666666666666666834956993114E0"},
        {"setdigits wins over scientific",
         [](std::ostream& os) { os << std::scientific << std::setprecision(3) << setdigits(5); }, "0.66667E0"},
        {"setdigits(0) restores the stream form", [](std::ostream& os) { os << setdigits(5) << setdigits(0); },
         stream_form},
        {"back to defaultfloat", [](std::ostream& os) { os << std::scientific << std::defaultfloat; },
         stream_form},
    };
    for (const Row& r : rows) EXPECT_EQ(written(x, r.setup), r.text) << r.name;
}

TEST(FormatStream, SettingPersistsAndStaysWithItsStream)
{
    std::ostringstream a, b;
    a << setdigits(3) << BigFP(16, 1) / BigFP(16, 3) << ' ' << BigFP(32, -2) << ' ' << BigFP(16, 0);
    b << BigFP(16, 1) / BigFP(16, 3);
    EXPECT_EQ(a.str(), "0.333E0 -0.200E1 0.000E0");
    EXPECT_EQ(b.str(), "0.33333333333333333333333E0");
    std::ostringstream c;
    c << std::setw(12) << setdigits(3) << BigFP(16, 5) << '|' << std::left << std::setw(10) << BigFP(16, -5) << '|';
    EXPECT_EQ(c.str(), "     0.500E1|-0.500E1  |");  // the field width applies to the whole text
    EXPECT_THROW(setdigits(-1), std::invalid_argument);
    EXPECT_EQ(to_string(BigFP(16, 1) / BigFP(16, 3)), "0.33333333333333333333333E0");
}

// to_string(x) is the stream form, whatever flags a stream has.
TEST(FormatStream, ToStringIsTheStreamForm)
{
    const unsigned seed = 5;
    Values values(seed);
    for (const int w : {8, 16, 19, 32}) {
        for (int i = 0; i < scaled(40); ++i) {
            const BigFP x = values.next(w);
            std::ostringstream os;
            os << x;
            EXPECT_EQ(to_string(x), os.str()) << "seed " << seed << " case " << i << ": " << show(x);
        }
    }
}

}  // namespace
