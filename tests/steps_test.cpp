// steps_test.cpp: the functions that leave steps out give the bits of their
// plain steps.
//
// The series stop once their remaining terms lie below the sum's last bit,
// sqrt stops once an iterate repeats, and pi, 2 pi, pi/2 and ln 2 of widths 8
// to 128 (and six wider ones, checked by const_table_test) come from a
// committed table of the library's own steps. Each is compared here, bit
// for bit, with a model that runs every step as the function's block in
// FPFunc.cpp defines it, written with the public operators only: every term
// of a series (a term below the exponent range entering as + would give it),
// every Newton step, pi from its text or by Gauss-Legendre. Arguments: powers
// of two and all-ones mantissas that put a term on either side of the sum's
// last bit, zero, arguments whose terms grow first, random values from fixed
// seeds (printed with each failure), at every width from 8 to 40 and wider
// ones.

#include "FP.h"

#include "detail/value/FPConst.h"
#include "support/log_steps.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- Helpers -------------------------------------------------------------------

std::string bits(const BigFP& x)
{
    std::string s = "w";
    s += std::to_string(x.GetWidth());
    s += ' ';
    s += support::dump(x);
    return s;
}

std::string trace(const char* fn, const BigFP& x) { return std::string(fn) + "(" + bits(x) + ")"; }

int mantissa_bits(int w) { return 8 * (w - 4); }

// 2^e at width w, exactly.
BigFP two_to(int w, int e) { return ldexp(BigFP(w, 1), e); }

// The value just below 2^e whose mantissa is all ones.
BigFP below_two_to(int w, int e)
{
    const int p = mantissa_bits(w) - 1;
    const BigInt ones = (BigInt(w - 4, 1) << p) - 1;
    return ldexp(BigFP(w, ones), e - p);
}

std::vector<int> widths_to(int last)
{
    std::vector<int> ws;
    for (int w = 8; w <= last; ++w) ws.push_back(w);
    return ws;
}

// A random value with a full random mantissa and |x| in [2^lo, 2^hi)
// (support/operands.h).
BigFP random_value(int w, support::Rng& g, int lo, int hi, bool allow_negative)
{
    return support::in_binades(g, w, lo, hi - 1, allow_negative ? 0 : 1, true);
}

// ---- The plain steps -------------------------------------------------------------

// sum + t for a term t below the exponent range, as + gives it for a term
// too small to reach the sum: with the sum's sign the headroom shift costs
// the sum its lowest bit, against it nothing changes.
void add_below_range(BigFP& sum, int term_sign)
{
    if (sum.GetExponent() == 0) throw std::underflow_error("below the range");
    if (term_sign != sum.GetSign()) return;
    const int w = sum.GetWidth();
    const BigFP m(w, (sum.GetMantissa() >> 1) << 1);  // exact: below 2^(n-1)
    const BigFP v = ldexp(m, sum.GetExponent() - FP_BIAS);
    sum = sum.GetSign() ? 0.0 - v : v;
}

BigFP plain_exp_help(const BigFP& x)
{
    const int w = x.GetWidth();
    BigFP sum(w, 1), p(w, 1), f(w, 1);
    for (int i = 1; i <= 2 * w; ++i) {
        try {
            p = p * x;
            f = f * static_cast<double>(i);
            sum = sum + p / f;
        } catch (const std::underflow_error&) {
            for (int j = i; j <= 2 * w; ++j) add_below_range(sum, x.GetSign() && (j % 2));
            break;
        }
    }
    return sum;
}

BigFP plain_log_help(const BigFP& x)
{
    const int w = x.GetWidth();
    const BigFP b = x - 1.0;
    BigFP sum(w, 0), p(w, 1);
    for (int i = 1; i <= 4 * w; ++i) {
        p = p * b;
        const BigFP s = signval[(i - 1) % 2] * p;
        const BigFP t = s / static_cast<double>(i);
        sum = sum + t;
    }
    return sum;
}

BigFP plain_trig_series(const BigFP& x, bool sine)
{
    const int w = x.GetWidth();
    const int N = 3 * w / 2;
    BigFP sum = sine ? x : BigFP(w, 1);
    BigFP p(sum), f(w, 1);
    for (int i = 1; i <= N; ++i) {
        try {
            p = (p * x) * x;
            const int a = sine ? 2 * i : 2 * i - 1;
            f = (f * static_cast<double>(a)) * static_cast<double>(a + 1);
            sum = sum + (signval[i % 2] * p) / f;
        } catch (const std::underflow_error&) {
            const int psign = sine ? x.GetSign() : 0;
            for (int j = i; j <= N; ++j) add_below_range(sum, psign ^ (j % 2));
            break;
        }
    }
    return sum;
}

BigFP plain_cos_help(const BigFP& x) { return plain_trig_series(x, false); }
BigFP plain_sin_help(const BigFP& x) { return plain_trig_series(x, true); }

// The seed keeps x's mantissa; its exponent is FP_BIAS + E/2 - n/2.
BigFP plain_sqrt(const BigFP& x)
{
    const int w = x.GetWidth();
    if (x.GetExponent() == 0) return BigFP(w, 0);
    const long E = static_cast<long>(x.GetExponent()) - FP_BIAS;
    const long seed_exponent = FP_BIAS + E / 2 - 4L * x.GetMantissa().GetSize();
    BigFP y = ldexp(x, static_cast<int>(seed_exponent - x.GetExponent()));
    for (int i = 0; i < w / 2; ++i) {
        const BigFP q = x / y;
        const BigFP s = y + q;
        y = s / 2.0;
    }
    return y;
}

BigFP plain_pi(int w)
{
    if (w <= 44) return BigFP(w, SPI120);
    BigFP a(w, 0), t(w, 0);
    a = 1.0;
    BigFP b = 1.0 / plain_sqrt(BigFP(w, 2));
    t = 0.25;
    for (int i = 0; i < w; ++i) {
        const BigFP y(a);
        a = (a + b) / 2.0;
        b = plain_sqrt(b * y);
        const BigFP d = a - y;
        t = t - (ldexp(BigFP(w, 1), i) * d) * d;
    }
    return ((a + b) * (a + b)) / (4.0 * t);
}

BigFP plain_ln2(int w) { return 2.0 * plain_log_help(plain_sqrt(BigFP(w, 2))); }

// tan with every step: the cosine series, 1/c^2 - 1, and sin/cos near 0 and pi.
BigFP plain_tan(const BigFP& x)
{
    if (x.GetSign()) return 0.0 - plain_tan(0.0 - x);
    const BigFP P = plain_pi(x.GetWidth());
    const int k = trunc(x / P);
    const BigFP r = x - static_cast<double>(k) * P;
    const BigFP c = plain_cos_help(r);
    const BigFP v = 1.0 / (c * c) - 1.0;
    if (v < 0.00390625) {
        const BigFP t = r < P / 2.0 ? r : r - P;
        return plain_sin_help(t) / plain_cos_help(t);
    }
    const BigFP m = plain_sqrt(v);
    return c.GetSign() ? 0.0 - m : m;
}

// cos and sin with every step: the reduction by 2 pi, then by quadrant.
BigFP plain_cos_or_sin(const BigFP& x, bool sine)
{
    const BigFP P = plain_pi(x.GetWidth());
    const BigFP T = 2.0 * P;
    const BigFP H = P / 2.0;
    const int k = trunc(x / T);
    const BigFP r = x - static_cast<double>(k) * T;
    if (r < H) return sine ? plain_sin_help(r) : plain_cos_help(r);
    if (r < P) return sine ? plain_cos_help(r - H) : 0.0 - plain_sin_help(r - H);
    return 0.0 - (sine ? plain_sin_help(r - P) : plain_cos_help(r - P));
}

// ---- Arguments -------------------------------------------------------------------

// Powers of two 2^-k and the all-ones values just below 2^-(k-1), either
// sign, for k in ks: the first series term x (k next to n - 1) or a later one
// (k next to n/2, n/3, n/4) lands next to the sum's last bit.
std::vector<BigFP> threshold_arguments(int w, const std::vector<int>& ks)
{
    std::vector<BigFP> xs;
    for (const int k : ks) {
        if (k < 1) continue;
        for (const BigFP& v : {two_to(w, -k), below_two_to(w, -k + 1)}) {
            xs.push_back(v);
            xs.push_back(0.0 - v);
        }
    }
    return xs;
}

// k next to n - 1, n/2, n/3 and n/4, and every k from 1 to n + 1 at the
// widths listed in `every`.
std::vector<int> threshold_ks(int w, bool every)
{
    const int n = mantissa_bits(w);
    std::vector<int> ks;
    if (every) {
        for (int k = 1; k <= n + 1; ++k) ks.push_back(k);
        return ks;
    }
    for (const int centre : {n - 1, n / 2, n / 3, n / 4})
        for (int d = -2; d <= 2; ++d) ks.push_back(centre + d);
    return ks;
}

bool sweep_every_k(int w) { return w == 8 || w == 9 || w == 12 || w == 16; }

// ---- The series ------------------------------------------------------------------

using Series = BigFP (*)(const BigFP&);

struct SeriesRow {
    const char* name;
    Series fast, plain;
};

const SeriesRow kSeries[] = {
    {"exp_help", exp_help, plain_exp_help},
    {"cos_help", cos_help, plain_cos_help},
    {"sin_help", sin_help, plain_sin_help},
};

TEST(StepsSeries, TermsNextToTheSumsLastBit)
{
    for (const int w : widths_to(40)) {
        const std::vector<BigFP> xs = threshold_arguments(w, threshold_ks(w, sweep_every_k(w)));
        for (const SeriesRow& s : kSeries)
            for (const BigFP& x : xs) {
                SCOPED_TRACE(trace(s.name, x));
                EXPECT_EQ(bits(s.fast(x)), bits(s.plain(x)));
            }
    }
}

TEST(StepsSeries, ZeroGrowingAndRandomArguments)
{
    const std::uint64_t seed = 0x5e71e5;
    support::Rng g(seed);
    std::vector<int> ws = widths_to(40);
    ws.push_back(48);
    ws.push_back(64);
    for (const int w : ws) {
        // 0; +-1 (exp_help(-1) cancels to 0 after its first term); terms that
        // grow before they fall; a power below the exponent range.
        std::vector<BigFP> xs = {BigFP(w, 0),    BigFP(w, 1),     BigFP(w, -1),      BigFP(w, 1.5),
                                 BigFP(w, -3.25), BigFP(w, 6.25), BigFP(w, -10.5),  BigFP(w, 40),
                                 two_to(w, -(1 << 29))};
        const int count = support::scaled(w <= 40 ? 24 : 6);
        for (int i = 0; i < count; ++i) xs.push_back(random_value(w, g, i % 3 == 0 ? -30 : -4, i % 3 == 2 ? 3 : 1, true));
        for (const SeriesRow& s : kSeries)
            for (const BigFP& x : xs) {
                SCOPED_TRACE(trace(s.name, x) + ", seed " + std::to_string(seed));
                EXPECT_EQ(bits(s.fast(x)), bits(s.plain(x)));
            }
    }
}

TEST(StepsSeries, LogHelpNextToOneAndAwayFromIt)
{
    const std::uint64_t seed = 0x10a5e7;
    support::Rng g(seed);
    for (const int w : widths_to(40)) {
        // b = x - 1 zero; +-2^-k (from x = 1 + 2^-k, and 1 - 2^-k just below
        // 1); |b| = 1/2, 3/4; |b| >= 1 and x <= 0, where the terms do not fall.
        std::vector<BigFP> xs = {BigFP(w, 1),    BigFP(w, 0.5), BigFP(w, 0.25), BigFP(w, 1.5), BigFP(w, 1.75),
                                 BigFP(w, 2),    BigFP(w, 3),   BigFP(w, 0),    BigFP(w, -1)};
        for (const int k : threshold_ks(w, sweep_every_k(w))) {
            if (k < 2 || k > mantissa_bits(w) - 2) continue;
            xs.push_back(1.0 + two_to(w, -k));
            xs.push_back(1.0 - two_to(w, -k));
        }
        for (int i = 0; i < support::scaled(12); ++i) {
            const BigFP u = random_value(w, g, -1, 0, false);  // in [1/2, 1)
            xs.push_back(i % 2 ? u : 1.0 + ldexp(u, -4));  // [1/2, 1) and (1, 17/16)
        }
        for (const BigFP& x : xs) {
            SCOPED_TRACE(trace("log_help", x) + ", seed " + std::to_string(seed));
            EXPECT_EQ(bits(log_help(x)), bits(plain_log_help(x)));
        }
    }
}

TEST(StepsSeries, FunctionsOnTheSeries)
{
    // exp of (0, 1] is exp_help; tan takes cos_help(r) once where its sin/cos
    // road would take it again; cos and sin read 2 pi and pi/2 from the table.
    const std::uint64_t seed = 0xf00c7;
    support::Rng g(seed);
    for (const int w : {8, 9, 12, 16, 24, 32, 40}) {
        std::vector<BigFP> xs = {BigFP(w, 1e-20), BigFP(w, 0.01), BigFP(w, 1.0), BigFP(w, 2.5), BigFP(w, 25.0),
                                 BigFP(w, 3.1), BigFP(w, -3.1), BigFP(w, 987.65)};
        for (int i = 0; i < support::scaled(6); ++i) xs.push_back(random_value(w, g, -8, 4, true));
        for (const BigFP& x : xs) {
            SCOPED_TRACE(bits(x) + ", seed " + std::to_string(seed));
            EXPECT_EQ(bits(tan(x)), bits(plain_tan(x))) << "tan";
            EXPECT_EQ(bits(cos(x)), bits(plain_cos_or_sin(x, false))) << "cos";
            EXPECT_EQ(bits(sin(x)), bits(plain_cos_or_sin(x, true))) << "sin";
            const BigFP u = x.GetSign() ? 0.0 - x : x;
            if (u <= 1.0) {
                EXPECT_EQ(bits(exp(u)), bits(plain_exp_help(u))) << "exp";
            }
        }
    }
}

// ---- Square root -----------------------------------------------------------------

TEST(StepsSqrt, FixedPointsCyclesAndNoRepetition)
{
    // Integers whose iterates settle on a fixed point, at the last step or
    // before it, or on a cycle of 2 to 8 iterates with the steps left a
    // multiple of its length or not, or repeat none of them (widths 8 and 9,
    // whose 4 steps do not converge, and some wider ones).
    const struct {
        int w;
        std::vector<int> xs;
    } rows[] = {
        {8, {63, 13, 2, 252}},
        {12, {13, 2, 58, 209, 3}},
        {16, {5, 17, 985, 18, 53, 153, 106}},
        {24, {3, 1079, 31, 1081, 21, 2, 125, 67, 17, 275}},
        {32, {2, 50, 6, 374, 1047, 257, 1142, 1041, 67, 1093}},
        {40, {3, 17, 11, 125, 1043, 2, 1053, 410, 1262}},
        {64, {2, 11, 75, 342, 78, 1649, 74, 1049, 17, 1782, 1266, 1309, 1182, 275}},
    };
    for (const auto& row : rows)
        for (const int v : row.xs) {
            const BigFP x(row.w, v);
            SCOPED_TRACE(trace("sqrt", x));
            EXPECT_EQ(bits(sqrt(x)), bits(plain_sqrt(x)));
        }
}

TEST(StepsSqrt, EveryWidthOnIntegersAndRandomValues)
{
    const std::uint64_t seed = 0x5a12;
    support::Rng g(seed);
    std::vector<int> ws = widths_to(40);
    ws.push_back(48);
    ws.push_back(64);
    for (const int w : ws) {
        std::vector<BigFP> xs;
        for (int v = 1; v <= 40; ++v) xs.push_back(BigFP(w, v));
        for (int i = 0; i < support::scaled(16); ++i) xs.push_back(random_value(w, g, -300, 300, false));
        xs.push_back(two_to(w, -(1 << 29)));
        xs.push_back(below_two_to(w, 1 << 29));
        for (const BigFP& x : xs) {
            SCOPED_TRACE(trace("sqrt", x) + ", seed " + std::to_string(seed));
            EXPECT_EQ(bits(sqrt(x)), bits(plain_sqrt(x)));
        }
    }
}

// ---- Steps of l in log(x, l) ---------------------------------------------------------

TEST(StepsLog, BulkStepsOfLMatchThePlainLoopAtEveryWidth)
{
    // Above 1, k halvings and k additions l + r; below 1/2, k exact doublings
    // and k subtractions r - l. The runs at one exponent count their steps by
    // a quotient of the room left over the step, found from 64-bit tops:
    // exactly at widths up to 12, from an interval above, and straight away
    // where l is so small against r that every remaining step fits (l down to
    // 2^-100). l of either sign, with full mantissas.
    for (const int w : {8, 9, 12, 13, 16, 24, 32, 36, 37, 40, 48, 64}) {
        const BigFP third = BigFP(w, 1) / 3.0;
        for (const BigFP& l : {BigFP(w, 0.693), BigFP(w, -0.693), BigFP(w, 3.25e-5), BigFP(w, -1e-9),
                               below_two_to(w, -100), 0.0 - below_two_to(w, 3), third}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", l = " + bits(l));
            const BigFP big = pow(BigFP(w, 3), 1500);
            EXPECT_EQ(bits(log(big, l)), bits(support::log_by_plain_steps(big, l))) << "additions";
            const BigFP small = pow(BigFP(w, 3), -1500);
            EXPECT_EQ(bits(log(small, l)), bits(support::log_by_plain_steps(small, l))) << "subtractions";
        }
    }
}

// ---- The constants of the table ---------------------------------------------------

BigFP entry(int w, const bigfp::detail::TableValue& v)
{
    BigInt m(w - 4, 0);
    for (int i = w - 5; i >= 0; --i) m = (m << 8) + v.digits[i];
    return ldexp(BigFP(w, m), v.exponent - FP_BIAS);
}

TEST(StepsConstantTable, EveryEntryIsWhatItsStepsGive)
{
    using namespace bigfp::detail;
    for (int w = kTableFirstWidth; w <= kTableLastWidth; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const WidthConstants* c = width_constants(w);
        ASSERT_NE(c, nullptr);
        const BigFP P = plain_pi(w);
        EXPECT_EQ(bits(entry(w, c->pi)), bits(P)) << "pi";
        EXPECT_EQ(bits(entry(w, c->two_pi)), bits(2.0 * P)) << "2.0 * pi";
        EXPECT_EQ(bits(entry(w, c->half_pi)), bits(P / 2.0)) << "pi / 2.0";
        const BigFP l = plain_ln2(w);
        EXPECT_EQ(bits(entry(w, c->ln2)), bits(l)) << "ln 2";
        // What the functions read.
        EXPECT_EQ(bits(pi_help(w)), bits(P));
        EXPECT_EQ(bits(log(BigFP(w, 2))), bits(l));
        const PiConstants s = pi_steps(w);
        EXPECT_EQ(bits(s.pi), bits(P));
        EXPECT_EQ(bits(ln2_steps(w)), bits(l));
    }
}

TEST(StepsConstantTable, BeyondTheTableTheStepsRun)
{
    using namespace bigfp::detail;
    EXPECT_EQ(width_constants(kTableFirstWidth - 1), nullptr);
    EXPECT_EQ(width_constants(kTableLastWidth + 1), nullptr);
    // Gauss-Legendre steps that never settle (65) and that reach a fixed
    // point after some steps, where pi_help leaves the loop.
    for (const int wp : {65, 68, 69, 72}) {
        SCOPED_TRACE("pi_help(" + std::to_string(wp) + ")");
        EXPECT_EQ(bits(pi_help(wp)), bits(plain_pi(wp)));
    }
    const int w = kTableLastWidth + 1;
    const BigFP l = plain_ln2(w);
    for (const double x : {2.0, 0.75, 1.03, 0.1, 25.0}) {
        SCOPED_TRACE("log(" + std::to_string(x) + ")");
        EXPECT_EQ(bits(log(BigFP(w, x))), bits(log(BigFP(w, x), l)));
    }
}

TEST(StepsConstantTable, LogReadsTheTablesLn2)
{
    // log(x) is log(x, l) with the ln 2 of the steps, on each of its roads.
    for (const int w : {8, 9, 12, 16, 24, 32, 40, 64}) {
        const BigFP l = plain_ln2(w);
        for (const double x : {1e-30, 0.3, 0.5, 0.75, 1.03, 1.0625, 2.0, 12345.6789, 1e30}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", log(" + std::to_string(x) + ")");
            EXPECT_EQ(bits(log(BigFP(w, x))), bits(log(BigFP(w, x), l)));
        }
    }
}

}  // namespace
