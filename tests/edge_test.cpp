// edge_test.cpp: conversions at the widest widths, decimal text that
// denotes a value of the width exactly, and wide values moved by the
// standard algorithms.
//
// Oracles: GMP for the integer part of a BigFP (its exact value truncated
// toward zero, in range or not), and exact rationals for decimal text: the
// digits of M 2^E are those of M 2^E (E >= 0) or M 5^-E (E < 0), so the text
// of every exact value is built without the library. Values are built from
// their fields (support::make_fp), never through the text under test. The
// readings of written text next to a binade edge that do not denote a value
// exactly were recorded with the reader as it was before the exact rule.

#include "support/bridge.h"
#include "support/model.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/text.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace support;

// ---- The integer part at the widest widths ---------------------------------------------

// trunc((-1)^s M 2^E), exactly.
mpz_class TruncOf(int s, const mpz_class& M, long E)
{
    mpz_class v;
    if (E >= 0)
        mpz_mul_2exp(v.get_mpz_t(), M.get_mpz_t(), static_cast<mp_bitcnt_t>(E));
    else
        mpz_tdiv_q_2exp(v.get_mpz_t(), M.get_mpz_t(), static_cast<mp_bitcnt_t>(-E));
    return s ? mpz_class(-v) : v;
}

// BigInt(n, x) is trunc(x) when it lies in -2^(8n-1) .. 2^(8n-1) - 1 and
// std::overflow_error otherwise, whatever the mantissa's width against n.
void ExpectIntegerPart(int n, const BigFP& x, int s, const mpz_class& M, long E)
{
    const mpz_class v = TruncOf(s, M, E);
    const bool fits = v >= min_of(n) && v <= max_of(n);
    SCOPED_TRACE("BigInt(" + std::to_string(n) + ", " + show(x) + ")");
    if (fits) {
        const BigInt r(n, x);
        EXPECT_EQ(int_mismatch(r, n, v), "");
    } else {
        EXPECT_THROW(BigInt(n, x), std::overflow_error);
    }
}

// The rule where the temporary of the conversion is narrowest: the integer
// part's leading bit at 8n - 2, 8n - 1 (only -2^(8n-1) fits) and 8n, for
// BigInt widths n below, at and above the mantissa's width w - 4, with
// mantissas at the bottom and the top of the binade and just inside them.
TEST(MaxWidth, IntegerPartAtTheTopBitOfTheWidth)
{
    struct Case {
        int w;  // the BigFP's width
        int n;  // the BigInt's width
    };
    const Case cases[] = {{8, 4},  {8, 5},  {8, 8},  {9, 4},  {9, 5},   {9, 6},  {12, 8},
                          {12, 9}, {16, 8}, {16, 12}, {16, 13}, {16, 16}, {72, 68}, {72, 69}, {72, 4}};
    for (const Case& c : cases) {
        const int p = mbits(c.w) - 1;  // significant bits
        const mpz_class bottom = pow2(p - 1), top = pow2(p) - 1;
        for (const mpz_class& M : {bottom, mpz_class(bottom + 1), mpz_class(top - 1), top}) {
            for (long lead : {8L * c.n - 2, 8L * c.n - 1, 8L * c.n}) {
                const long E = lead - (p - 1);  // M's leading bit lands at 2^lead
                for (int s : {0, 1}) ExpectIntegerPart(c.n, make_fp(c.w, s, M, E), s, M, E);
            }
        }
    }
}

// The conversions named by the width limits, at the limits. A BigInt of
// BIGINT_MAX_WIDTH is 64 MiB, so only the cases that once failed run there,
// one value at a time.
TEST(MaxWidth, IntegerPartAtTheWidestBigInt)
{
    const int N = BIGINT_MAX_WIDTH;
    {
        const BigInt r(N, BigFP(16, 7));
        EXPECT_EQ(r.GetSize(), N);
        EXPECT_TRUE(r == 7);
    }
    {
        const BigInt r(N, BigFP(16, -7));
        EXPECT_TRUE(r == -7);
    }
    {
        // -2^(8N-1), the most negative value, fits; 2^(8N-1) does not.
        const BigFP x = ldexp(BigFP(16, -1), 8 * N - 1);
        const BigInt r(N, x);
        EXPECT_EQ(r.GetDigit(N - 1), 0x80);
        EXPECT_EQ(r.GetDigit(0), 0);
        EXPECT_EQ(r.LeadingEqualBits(), 0);
        EXPECT_TRUE(r < 0);
        EXPECT_THROW(BigInt(N, -x), std::overflow_error);
    }
}

TEST(MaxWidth, ConversionsOfTheWidestBigFP)
{
    const int W = FP_MAX_WIDTH;
    const BigFP x(W, -7);
    EXPECT_EQ(static_cast<long long>(x), -7);
    EXPECT_EQ(static_cast<double>(x), -7.0);
    EXPECT_TRUE(BigInt(8, x) == -7);
    EXPECT_TRUE(BigFP(W, -7LL) == x);
    EXPECT_TRUE(BigFP(W, -7.0) == x);
    EXPECT_TRUE(BigFP(W, "-7e0") == x);
    EXPECT_TRUE(BigFP(W, BigInt(8, -7)) == x);
    BigFP narrow(8, 0);
    narrow = x;
    EXPECT_TRUE(narrow == BigFP(8, -7));
    EXPECT_THROW(BigFP(W + 1, 7), std::length_error);
    EXPECT_THROW(BigInt(BIGINT_MAX_WIDTH + 1, 7), std::length_error);
}

// ---- Decimal text that denotes a value exactly --------------------------------------------

// The decimal digits D (no trailing zeros) and the exponent x of M 2^E =
// 0.D * 10^x, M > 0.
struct Digits {
    std::string d;
    long x;
};

Digits DecimalOf(const mpz_class& M, long E)
{
    mpz_class N = M;
    long e10 = 0;
    if (E >= 0) {
        mpz_mul_2exp(N.get_mpz_t(), N.get_mpz_t(), static_cast<mp_bitcnt_t>(E));
    } else {
        mpz_class five;
        mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(-E));
        N *= five;
        e10 = E;
    }
    std::string d = N.get_str();
    const long x = static_cast<long>(d.size()) + e10;
    d.erase(d.find_last_not_of('0') + 1);
    return {d, x};
}

// The spellings of one exact value: the output's form 0.DEx, then 'e', an
// explicit '+', a leading zero in the exponent, a trailing zero digit, the
// point after the first digit, and a '+' sign.
std::vector<std::string> Spellings(int s, const Digits& v)
{
    const std::string sign = s ? "-" : "";
    const std::string x = std::to_string(v.x), x1 = std::to_string(v.x - 1);
    const std::string xa = std::to_string(v.x < 0 ? -v.x : v.x), xs = v.x < 0 ? "-" : "+";
    std::vector<std::string> out = {
        sign + "0." + v.d + "E" + x,
        sign + "0." + v.d + "e" + x,
        sign + "0." + v.d + "E" + xs + xa,
        sign + "0." + v.d + "E" + xs.substr(v.x < 0 ? 0 : 1) + "0" + xa,
        sign + "0." + v.d + "0E" + x,
        sign + v.d.substr(0, 1) + "." + v.d.substr(1) + "E" + x1,
    };
    if (!s) out.push_back("+0." + v.d + "E" + x);
    return out;
}

// Every spelling of (-1)^s M 2^E reads as exactly that value at width w.
void ExpectExactReads(int w, int s, const mpz_class& M, long E, const std::string& note)
{
    const BigFP want = make_fp(w, s, M, E);
    for (const std::string& t : Spellings(s, DecimalOf(M, E))) {
        const BigFP got(w, t.c_str());
        if (!(got == want))
            ADD_FAILURE() << note << ": width " << w << ": \"" << t << "\" reads as " << show(got) << ", it is exactly "
                          << show(want);
    }
}

// The digits the output writes at width w, 2(w - 4) - 1, bound the powers of
// two whose exact text has the output's length: 2^k for k in
// [-(digits/log10(5) + 8), digits/log10(2) + 8], a few longer ones included.
TEST(ExactText, PowersOfTwoReadExactly)
{
    for (int w = 8; w <= 64; ++w) {
        const int digits = 2 * (w - 4) - 1;
        const long lo = -static_cast<long>(digits / 0.69897) - 8, hi = static_cast<long>(digits / 0.30103) + 8;
        for (long k = lo; k <= hi; ++k)
            for (int s : {0, 1}) ExpectExactReads(w, s, mpz_class(1), k, "2^" + std::to_string(k));
    }
}

// The first reports: 2^-8 at width 16 in the output's form and in lower case.
TEST(ExactText, TheReportedPowerOfTwo)
{
    const BigFP p = ldexp(BigFP(16, 1), -8);
    EXPECT_TRUE(BigFP(16, "0.390625E-2") == p);
    EXPECT_TRUE(BigFP(16, "0.390625e-2") == p);
    EXPECT_TRUE(BigFP(16, "-0.390625E-2") == -p);
}

// Exact values other than powers of two: odd multiples of powers of two with
// few significant bits, the binade's top (2^j - 1) 2^k, and random short
// mantissas at random exponents.
TEST(ExactText, OtherDyadicValuesReadExactly)
{
    const std::uint64_t seed = 0xE8AC7000;
    Rng r(seed);
    for (int w = 8; w <= 64; ++w) {
        const int p = mbits(w) - 1;
        for (long k = -40; k <= 40; ++k) {
            for (long m : {3L, 5L, 7L, 15L, 255L, 1023L}) ExpectExactReads(w, 0, mpz_class(m), k, std::to_string(m) + " 2^k");
            for (int j : {2, 8, 31, 33, 64}) {
                if (j > p) continue;
                ExpectExactReads(w, 1, pow2(j) - 1, k - j, "(2^" + std::to_string(j) + " - 1) 2^(k - j)");
            }
        }
        for (int i = 0; i < 200; ++i) {
            const int bits = static_cast<int>(r.range(1, std::min(p, 40)));
            const mpz_class M = pow2(bits - 1) + mpz_class(std::to_string(r.below(std::uint64_t{1} << (bits - 1))));
            const long E = static_cast<long>(r.range(-60, 60));
            ExpectExactReads(w, static_cast<int>(r.below(2)), M, E, seed_note(seed, w, i));
        }
    }
}

// ---- Written text read back --------------------------------------------------------------

// The rational value of the output's text 0.DEx.
bool TextValue(const std::string& t, mpq_class& v)
{
    const bool neg = t[0] == '-';
    const std::size_t p = t.find('.'), e = t.find('E');
    if (p == std::string::npos || e == std::string::npos) return false;
    const long x = std::stol(t.substr(e + 1));
    if (x > 5000 || x < -5000) return false;
    const std::string d = t.substr(p + 1, e - p - 1);
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(x - static_cast<long>(d.size()))));
    v = mpq_class(mpz_class(d, 10));
    if (x - static_cast<long>(d.size()) >= 0)
        v *= ten;
    else
        v /= ten;
    v.canonicalize();
    if (neg) v = -v;
    return true;
}

mpq_class ValueOf(const BigFP& x)
{
    const Ref r = ref_of(x);
    mpq_class v = scale2(mpq_class(r.M), r.e - kBias);
    return r.s ? mpq_class(-v) : v;
}

// Whether FP.h's bound on the output's error, about |e10| 2^-(8w-36) from its
// 10^e10 or 2^-(30(w/4-1)) from its division, reaches the last digit written
// (2(w-4) - 1 of them), where the text read back may write a neighbouring
// last digit.
bool LastDigitUncertain(int w, long e10)
{
    const double bound = std::max(std::fabs(static_cast<double>(e10)) * std::ldexp(1.0, -(8 * w - 36)),
                                  std::ldexp(1.0, -30 * (w / 4 - 1)));
    return bound >= 0.05 * std::pow(10.0, -(2.0 * (w - 4) - 2));
}

// The text x writes reads as a value that writes it again, or as the value
// it denotes exactly (which then wins over writing it again). Where the last
// digit is uncertain only the exact reading is required.
void ExpectReadsBack(const BigFP& x, const std::string& note)
{
    const int w = x.GetWidth();
    const std::string t = text(x);
    const BigFP y(w, t.c_str());
    if (LastDigitUncertain(w, std::stol(t.substr(t.find('E') + 1)))) {
        mpq_class v;
        if (TextValue(t, v) && v == ValueOf(x) && !(y == x))
            ADD_FAILURE() << note << ": \"" << t << "\" denotes " << show(x) << " exactly, but reads as " << show(y);
        return;
    }
    if (text(y) == t) return;
    mpq_class v;
    if (TextValue(t, v) && v == ValueOf(y)) return;
    ADD_FAILURE() << note << ": " << show(x) << " writes \"" << t << "\", which reads as " << show(y) << " writing \""
                  << text(y) << "\"";
}

// Values at both edges of binades (the mantissas 2^(n-2) + j and
// 2^(n-1) - 1 - j) over a range of exponents, and random values.
TEST(ExactText, WrittenTextReadsBack)
{
    const std::uint64_t seed = 0xE8AC7001;
    Rng r(seed);
    for (int w = 8; w <= 64; ++w) {
        const int n = mbits(w);
        const mpz_class bottom = pow2(n - 2), top = pow2(n - 1) - 1;
        for (long k = -300; k <= 300; k += (k > -40 && k < 40) ? 1 : 7) {
            for (int j = 0; j < 3; ++j) {
                const std::string note = "2^" + std::to_string(k) + ", j = " + std::to_string(j);
                ExpectReadsBack(make_fp(w, 0, bottom + j, k - (n - 2)), note);
                ExpectReadsBack(make_fp(w, 1, top - j, k - (n - 1)), note);
            }
        }
        for (int i = 0; i < 100; ++i) {
            const mpz_class M = bottom + r.uniform_bits(n - 2);
            ExpectReadsBack(make_fp(w, static_cast<int>(r.below(2)), M, r.range(-1000, 1000) - (n - 2)),
                            seed_note(seed, w, i));
        }
    }
}

// Written text next to binade edges, and next to powers of ten, that does
// not denote a value exactly: it reads as the reader before the exact rule
// read it (recorded then), which is not the value that wrote it.
TEST(ExactText, RecordedReadingsOfWrittenText)
{
    struct Case {
        int w;
        const char* text;
        int s;
        const char* mantissa;  // hex
        long e;                // the value is (-1)^s mantissa 2^e
    };
    const Case cases[] = {
    {8, "0.1E-15", 0, "734aca5f", -84},
    {10, "-0.05473822126E-46", 1, "7fffffffe500", -204},
    {12, "0.394430452610506E-30", 0, "7fffffffffffffff", -164},
    {13, "-0.05345529420184391E-49", 1, "7ffffffffffffe07b0", -238},
    {14, "-0.0332653112500636775E-109", 1, "400000000000000018f0", -445},
    {14, "-0.13306124500025471E-109", 1, "400000000000000018f0", -443},
    {14, "0.0459901404843775434E-111", 0, "7141a92a8b3280d9da81", -452},
    {15, "0.142108547152020037174E-13", 0, "7ffffffffffffffffc4394", -133},
    {17, "0.2672764710092195646140536E-50", 0, "7fffffffffffffffffffe4f42b", -271},
    {23, "0.4176194859519055697094588229924190436E-52", 0, "7fffffffffffffffffffffffffffffffffffff", -325},
    {24, "0.234854258277383322788948059678933702738E109", 0, "400000000000000000000000000000002809298f", 202},
    {24, "0.315216049571155833698232320801148910441E117", 0, "4000000000000000000000000000000019042a91", 229},
    {25, "0.03340955887615244557675670583939352348519E-50", 0, "400000000000000000000000000000000006820388", -337},
    {26, "-0.0323117426778526435496644020339829239674145E-25", 1, "40000000000000000000000000000000000000000000", -262},
    {27, "0.043790577010150533466366549477809879102508186E-45", 0, "4000000000000000000000000000000000000a4f9a788f", -336},
    {27, "0.178591779887855465971216179422709524914360937E-101", 0, "40000000000000000000000000000000000002780bceac", -520},
    {29, "-0.1157920892373161954235709850086879078532699846656E78", 1, "7fffffffffffffffffffffffffffffffffffffffbe771b4362", 57},
    {30, "-0.203035346985251937861921964466443483745889507976088E-114", 1, "40000000000000000000000000000000000000000029afe7de0f", -587},
    {31, "-0.21842647405426546757832019464289798706015600997375352E249", 1, "7cf5992e24459c77fc3a1009ade2e4a39f83cce5b4dac86dd22738", 610},
    {31, "0.17936620343357658507823738666110926480387352856019402E-42", 0, "400000000000000000000000000000000000000000002986df3815", -356},
    {32, "-0.2486616182048933210776911240734104200502280753986738587E87", 1, "7fffffffffffffffffffffffffffffffffffffffffffff00a2eb6752", 64},
    {32, "0.2672764710092195646140536467151481878815196880105048698E-50", 0, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffff", -391},
    {34, "-0.096296497219361792652798897129246365926905082410769409762E-33", 1, "4000000000000000000000000000000000000000000000000cc44c023f20", -351},
    {35, "-0.3492124935899784354793654579565546271536729332692394826429341E171", 1, "5c8834ab1cfe18bf8094a935dfdad25bcb6fa185ec505f5d04b37803a73c26", 320},
    {35, "0.1E-16", 0, "5c3bd5191b525a2484df7f5cfd6a43e17fc6f80abedcc69ba7eb87b6857c2d", -303},
    {36, "0.518769688965214773684222902674314618480522047271091992579419191E285", 0, "6fa31af9c73f042470d8e1d465fbdc1f2b238be77dcf51e41401bf3574c4b452", 691},
    {37, "-0.13585051003334367859602232390106955534852057867473813119720538244E238", 1, "6ad0cac3afef9049985dd73673fbba370df0a3218f963a7e1cbc33ea9e2b9e134b", 525},
    {38, "0.3262652233999262263355147054628273777850582129034483273879318227735E-54", 0, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", -452},
    {41, "-0.1447044668319963685922688638330657178739831815252714058707251712457976576E-296", 1, "79226a955f95484512f44d2cf729b1423f84aa41a3df970fa8161bff0b48c0c7c3a0db3c18", -1281},
    {43, "-0.21800754380841731685939475027186221303022575279670689796736256470253613203177E-105", 1, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff65b700241bbe76", -662},
    {44, "-0.0311150763893057085357203202689006212029512608436058356655055830739484941701769E-59", 1, "40000000000000000000000000000000000000000000000000000000000000000000000000000000", -519},
    {44, "0.3847852167616648360574125009779649785652318288131391276166825527758371266747774E113", 0, "7ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe2cd3679a4164bc", 55},
    };
    for (const Case& c : cases) {
        const BigFP want = make_fp(c.w, c.s, mpz_class(c.mantissa, 16), c.e);
        const BigFP got(c.w, c.text);
        EXPECT_TRUE(got == want) << "width " << c.w << ": \"" << c.text << "\" reads as " << show(got) << ", recorded "
                                 << show(want);
    }
}

// ---- Wide values moved by the standard algorithms ---------------------------------------
// A wide value moved from hands over its heap array; std::swap, std::sort,
// std::rotate and the containers then assign to it. Each must end with every
// value that it started with (before, std::swap of two BigFP of width 200
// left a zero and a value cut to width 8). The values share one width: where
// widths differ, assignment between elements keeps the target's width.

int width_of(const BigFP& x) { return x.GetWidth(); }
int width_of(const BigInt& x) { return x.GetSize(); }

template <class T>
std::vector<T> wide_values(int w, int count, std::uint64_t seed)
{
    Rng g(seed);
    std::vector<T> v;
    for (int i = 0; i < count; ++i) {
        const int wi = w;
        if constexpr (std::is_same_v<T, BigFP>)
            v.push_back(make_fp(wi, g.coin(), uniform_mantissa(g, 8 * (wi - 4) - 1), g.range(-40, 40)));
        else
            v.push_back(T(wi, static_cast<long long>(g.next() >> 2)) * T(wi, static_cast<long long>(g.next() >> 2)) -
                        T(wi, static_cast<long long>(i)));
    }
    return v;
}

template <class T>
::testing::AssertionResult same_values(const std::vector<T>& got, const std::vector<T>& want)
{
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < got.size(); ++i)
        if (width_of(got[i]) != width_of(want[i]) || !(got[i] == want[i]))
            return ::testing::AssertionFailure() << "element " << i << ": width " << width_of(got[i]) << " for "
                                                 << width_of(want[i]);
    return ::testing::AssertionSuccess();
}

// Orders by width, then value (BigFP compares values of one width only).
template <class T>
bool before(const T& a, const T& b)
{
    return width_of(a) != width_of(b) ? width_of(a) < width_of(b) : a < b;
}

// v made of copies of the elements of c: a new vector, as assigning to v's
// elements would keep their widths.
template <class T>
void become(std::vector<T>& v, std::vector<T> c)
{
    v.swap(c);
}

template <class T>
void moved_by_algorithms(int w)
{
    SCOPED_TRACE("width " + std::to_string(w));
    const std::vector<T> start = wide_values<T>(w, 40, 0x30ed + static_cast<std::uint64_t>(w));
    struct Case {
        const char* name;
        void (*run)(std::vector<T>&);
        void (*expect)(std::vector<T>&);  // the same on copies, by copy assignment alone
    };
    const Case cases[] = {
        {"std::swap", [](std::vector<T>& v) { std::swap(v[0], v[1]); std::swap(v[2], v[4]); },
         [](std::vector<T>& v) {
             std::vector<T> c{v[1], v[0], v[4], v[3], v[2]};
             c.insert(c.end(), v.begin() + 5, v.end());
             become(v, c);
         }},
        {"std::sort", [](std::vector<T>& v) { std::sort(v.begin(), v.end(), before<T>); },
         [](std::vector<T>& v) {
             std::vector<T> out;
             std::vector<bool> used(v.size());
             for (std::size_t k = 0; k < v.size(); ++k) {
                 std::size_t m = v.size();
                 for (std::size_t i = 0; i < v.size(); ++i)
                     if (!used[i] && (m == v.size() || before(v[i], v[m]))) m = i;
                 used[m] = true;
                 out.push_back(v[m]);
             }
             become(v, out);
         }},
        {"std::rotate", [](std::vector<T>& v) { std::rotate(v.begin(), v.begin() + 7, v.end()); },
         [](std::vector<T>& v) {
             std::vector<T> c(v.begin() + 7, v.end());
             c.insert(c.end(), v.begin(), v.begin() + 7);
             become(v, c);
         }},
        {"std::reverse", [](std::vector<T>& v) { std::reverse(v.begin(), v.end()); },
         [](std::vector<T>& v) { become(v, std::vector<T>(v.rbegin(), v.rend())); }},
        {"erase and insert", [](std::vector<T>& v) {
             T x = std::move(v[3]);
             v.erase(v.begin() + 3);
             v.insert(v.begin() + 10, std::move(x));
         },
         [](std::vector<T>& v) {
             std::vector<T> c(v.begin(), v.begin() + 3);
             c.insert(c.end(), v.begin() + 4, v.begin() + 11);
             c.push_back(v[3]);
             c.insert(c.end(), v.begin() + 11, v.end());
             become(v, c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<T> got(start), want(start);
        c.run(got);
        c.expect(want);
        EXPECT_TRUE(same_values(got, want));
    }
    // A value moved from takes the width of what is assigned to it, by copy
    // or by move; a value of its own keeps its width, as assignment does.
    T a = start[0];
    T b = std::move(a);
    a = start[1];
    EXPECT_EQ(width_of(a), width_of(start[1]));
    EXPECT_TRUE(a == start[1]);
    T c = std::move(b);
    b = T(start[2]);
    EXPECT_EQ(width_of(b), width_of(start[2]));
    EXPECT_TRUE(b == start[2]);
    T narrow(9, 5);
    narrow = start[1];
    EXPECT_EQ(width_of(narrow), 9);
}

TEST(MovedFrom, StandardAlgorithmsKeepEveryWideBigFP) { for (int w : {140, 200, 1024}) moved_by_algorithms<BigFP>(w); }

TEST(MovedFrom, StandardAlgorithmsKeepEveryWideBigInt) { for (int w : {129, 300}) moved_by_algorithms<BigInt>(w); }

}  // namespace
