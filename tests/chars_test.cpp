// chars_test: to_chars and from_chars.
//
// Tables of the forms and of the reader's grammar (end pointers, errors, an
// unchanged target), then differential runs against MPFR at widths 8 to 64:
// the precision forms must be mpfr_snprintf's %.*Re, %.*Rf and %.*Rg text
// byte for byte; a shortest form must read back (through from_chars and
// through mpfr_strtofr), hold no fewer digits than needed (neither decimal
// of one digit fewer next to x reads back) and be the nearest of its digit
// count where that reads back; from_chars must give mpfr_strtofr's nearest
// value of n - 1 bits, or result_out_of_range exactly when that lies beyond
// the range. Each random case names its seed, width and index on failure.

#include "support/bridge.h"
#include "support/model.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"

#include "FP.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

using support::Mpfr;
using support::i64;
using support::Ref;

constexpr std::uint64_t kSeed = 20270102;

std::string chars(const BigFP& x)
{
    char b[4096];
    const auto r = to_chars(b, b + sizeof b, x);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(b, r.ptr);
}

std::string chars(const BigFP& x, std::chars_format f)
{
    char b[4096];
    const auto r = to_chars(b, b + sizeof b, x, f);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(b, r.ptr);
}

std::string chars(const BigFP& x, std::chars_format f, int p)
{
    std::vector<char> b(static_cast<std::size_t>(p) + 4096);
    const auto r = to_chars(b.data(), b.data() + b.size(), x, f, p);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(b.data(), r.ptr);
}

// The nearest value of width w to the decimal text.
BigFP nearest(int w, const char* text)
{
    return BigFP(w, std::strchr(text, 'e') ? text : (std::string(text) + "e0").c_str());
}

// ---- Tables -------------------------------------------------------------------------------

struct FormRow {
    const char* name;
    int w;
    const char* value;  // read as the nearest value of the width
    const char* plain, *sci, *fixed, *general;
};

TEST(ToChars, ShortestForms)
{
    const FormRow rows[] = {
        {"zero", 16, "0", "0", "0e+00", "0", "0"},
        {"exact half", 16, "2.5", "2.5", "2.5e+00", "2.5", "2.5"},
        {"negative", 16, "-3.75", "-3.75", "-3.75e+00", "-3.75", "-3.75"},
        {"decimal tenth, nearest", 16, "0.1", "0.1", "1e-01", "0.1", "0.1"},
        {"power of ten above 2^64", 16, "1e30", "1e+30", "1e+30", "1000000000000000000000000000000", "1e+30"},
        {"plain: scientific shorter", 16, "100000", "1e+05", "1e+05", "100000", "100000"},
        {"plain: fixed on a tie", 16, "1234500000", "1234500000", "1.2345e+09", "1234500000", "1.2345e+09"},
        {"general: exponent 6 is scientific", 16, "1234567", "1234567", "1.234567e+06", "1234567", "1.234567e+06"},
        {"general: exponent -4 is fixed", 16, "0.000125", "0.000125", "1.25e-04", "0.000125", "0.000125"},
        {"general: exponent -5 is scientific", 16, "0.00001", "1e-05", "1e-05", "0.00001", "1e-05"},
        {"width 8, 31 bits", 8, "0.1", "0.1", "1e-01", "0.1", "0.1"},
        {"width 32, a decimal tenth", 32, "0.1", "0.1", "1e-01", "0.1", "0.1"},
        {"width 64, 2^-1", 64, "0.5", "0.5", "5e-01", "0.5", "0.5"},
    };
    for (const FormRow& r : rows) {
        SCOPED_TRACE(r.name);
        const BigFP x = nearest(r.w, r.value);
        EXPECT_EQ(chars(x), r.plain);
        EXPECT_EQ(chars(x, std::chars_format::scientific), r.sci);
        EXPECT_EQ(chars(x, std::chars_format::fixed), r.fixed);
        EXPECT_EQ(chars(x, std::chars_format::general), r.general);
    }
}

struct PrecisionRow {
    const char* name;
    int w;
    const char* value;
    std::chars_format f;
    int p;
    const char* text;
};

TEST(ToChars, PrecisionForms)
{
    using F = std::chars_format;
    const PrecisionRow rows[] = {
        {"%.10e", 32, "12345.6789", F::scientific, 10, "1.2345678900e+04"},
        {"%.3f pads", 16, "2.5", F::fixed, 3, "2.500"},
        {"%.0e", 16, "2.5", F::scientific, 0, "2e+00"},  // a tie, to even
        {"%.0e up", 16, "3.5", F::scientific, 0, "4e+00"},
        {"%.2f tie to even", 16, "0.125", F::fixed, 2, "0.12"},
        {"%.2f tie up to even", 16, "0.375", F::fixed, 2, "0.38"},
        {"%.0f tie", 16, "0.5", F::fixed, 0, "0"},
        {"%.0f above tie", 16, "1.5", F::fixed, 0, "2"},
        {"%.2f rounds to zero, sign kept", 16, "-0.001", F::fixed, 2, "-0.00"},
        {"%.2f rounds up to the last place", 16, "0.006", F::fixed, 2, "0.01"},
        {"%.3e carries into a new power of ten", 16, "9.9996", F::scientific, 3, "1.000e+01"},
        {"%.3g trailing zeros removed", 16, "2.5", F::general, 3, "2.5"},
        {"%.0g is one digit", 16, "123", F::general, 0, "1e+02"},
        {"%.6g fixed at exponent 5", 16, "123456", F::general, 6, "123456"},
        {"%.5g scientific at exponent 5", 16, "123456", F::general, 5, "1.2346e+05"},
        {"%.4g small fixed", 16, "0.0001234", F::general, 4, "0.0001234"},
        {"%.4g small scientific", 16, "0.00001234", F::general, 4, "1.234e-05"},
        {"zero %.3e", 16, "0", F::scientific, 3, "0.000e+00"},
        {"zero %.3f", 16, "0", F::fixed, 3, "0.000"},
        {"zero %.3g", 16, "0", F::general, 3, "0"},
        {"negative precision is 6", 16, "2.5", F::scientific, -1, "2.500000e+00"},
        {"three-digit exponent", 16, "1e300", F::scientific, 1, "1.0e+300"},
    };
    for (const PrecisionRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(chars(nearest(r.w, r.value), r.f, r.p), r.text);
    }
}

TEST(ToChars, ShortBufferIsValueTooLarge)
{
    const BigFP x = nearest(16, "-12345.6789");
    const std::string full = chars(x, std::chars_format::scientific, 12);
    for (std::size_t room = 0; room < full.size(); ++room) {
        std::vector<char> b(room + 1);
        const auto r = to_chars(b.data(), b.data() + room, x, std::chars_format::scientific, 12);
        EXPECT_EQ(r.ec, std::errc::value_too_large) << room;
        EXPECT_EQ(r.ptr, b.data() + room);
    }
    for (const std::chars_format f : {std::chars_format::fixed, std::chars_format::general}) {
        const std::string s = chars(x, f);
        char b[64];
        EXPECT_EQ(to_chars(b, b + s.size() - 1, x, f).ec, std::errc::value_too_large);
        EXPECT_EQ(to_chars(b, b + s.size(), x, f).ptr, b + s.size());
    }
    char b[8];
    EXPECT_EQ(to_chars(b, b + 8, nearest(16, "1e30"), std::chars_format::fixed, 0).ec, std::errc::value_too_large);
    EXPECT_EQ(to_chars(b, b + 8, x, std::chars_format::hex).ec, std::errc::value_too_large);
}

struct ReadRow {
    const char* name;
    const char* text;
    std::chars_format f;
    int consumed;       // characters that make the number
    std::errc ec;
    const char* value;  // the value read (the nearest value of width 16), or nullptr: x unchanged
};

TEST(FromChars, GrammarEndsAndErrors)
{
    using F = std::chars_format;
    const std::errc ok{}, bad = std::errc::invalid_argument, range = std::errc::result_out_of_range;
    const ReadRow rows[] = {
        {"integer", "42", F::general, 2, ok, "42"},
        {"stops at a letter", "1e5x", F::general, 3, ok, "1e5"},
        {"exponent without digits is not read", "1e", F::general, 1, ok, "1"},
        {"exponent sign without digits", "1.5e+", F::general, 3, ok, "1.5"},
        {"leading point", ".5", F::general, 2, ok, "0.5"},
        {"trailing point", "5.", F::general, 2, ok, "5"},
        {"negative", "-0.25", F::general, 5, ok, "-0.25"},
        {"negative zero is zero", "-0.0", F::general, 4, ok, "0"},
        {"zeros with a huge exponent", "0.000e999999999999", F::general, 18, ok, "0"},
        {"fixed reads no exponent", "1e5", F::fixed, 1, ok, "1"},
        {"scientific needs one", "15", F::scientific, 0, bad, nullptr},
        {"scientific", "1.5E-3", F::scientific, 6, ok, "0.0015"},
        {"leading space", " 1", F::general, 0, bad, nullptr},
        {"plus sign", "+1", F::general, 0, bad, nullptr},
        {"lone point", ".", F::general, 0, bad, nullptr},
        {"lone minus", "-", F::general, 0, bad, nullptr},
        {"empty", "", F::general, 0, bad, nullptr},
        {"nan", "nan", F::general, 0, bad, nullptr},
        {"infinity is beyond the range", "-Infinity", F::general, 9, range, nullptr},
        {"inf", "inf", F::general, 3, range, nullptr},
        {"above the range", "1e400000000", F::general, 11, range, nullptr},
        {"below the range", "1e-400000000", F::general, 12, range, nullptr},
        {"exponent beyond 64 bits", "1e99999999999999999999999", F::general, 25, range, nullptr},
        {"many digits", "000000000000000000000000000000000012345678901234567890123456789012345678901234567890e-50",
         F::general, 88, ok, "12345678901234567890123456789012345678901234567890e-50"},
    };
    for (const ReadRow& r : rows) {
        SCOPED_TRACE(r.name);
        BigFP x = nearest(16, "7.25");
        const BigFP before = x;
        const std::size_t len = std::strlen(r.text);
        const auto res = from_chars(r.text, r.text + len, x, r.f);
        EXPECT_EQ(res.ec, r.ec);
        EXPECT_EQ(res.ptr - r.text, r.consumed);
        if (r.value)
            EXPECT_EQ(support::show(x), support::show(nearest(16, r.value)));
        else
            EXPECT_EQ(support::show(x), support::show(before));
    }
}

TEST(FromChars, RangeEndsAndWidth)
{
    support::widest_mpfr_range();
    for (const int w : {8, 16, 33, 64}) {
        SCOPED_TRACE(w);
        const support::RangeEnds ends = support::range_ends(w);
        for (const BigFP& v : {ends.max, ends.min, BigFP(-ends.max), BigFP(-ends.min)}) {
            const std::string s = chars(v);
            BigFP x(w, 3);
            const auto r = from_chars(s.data(), s.data() + s.size(), x);
            EXPECT_EQ(r.ec, std::errc{}) << s;
            EXPECT_EQ(support::show(x), support::show(v)) << s;
        }
        // Twice the largest value and half the smallest lie beyond.
        for (const int top : {1, 0}) {
            Mpfr m(8 * w + 8);
            support::to_mpfr(m, top ? ends.max : ends.min);
            mpfr_mul_2si(m, m, top ? 1 : -2, MPFR_RNDN);
            char buf[200];
            mpfr_snprintf(buf, sizeof buf, "%.*Re", 40, m.get());
            BigFP x(w, 3);
            const auto r = from_chars(buf, buf + std::strlen(buf), x);
            EXPECT_EQ(r.ec, std::errc::result_out_of_range) << buf;
            EXPECT_EQ(x, BigFP(w, 3));
        }
    }
}

// ---- Against MPFR -------------------------------------------------------------------------

// A value of width w: a random mantissa of n - 1 bits, or one of few bits,
// with a moderate exponent mostly, sometimes one near the range's ends.
BigFP random_value(support::Rng& r, int w)
{
    const int n = support::mbits(w);
    mpz_class M = r.chance(20) ? mpz_class(static_cast<unsigned long>(r.range(1, 1000))) : support::uniform_mantissa(r, n - 1);
    while (support::bit_length(M) < n - 1) M <<= 1;
    i64 e;
    const int kind = static_cast<int>(r.below(10));
    if (kind < 6)
        e = r.range(-(n - 1) - 80, 80);
    else if (kind < 9)
        e = r.range(-(n - 1) - 3000, 3000);
    else
        e = r.coin() ? r.range(INT_MAX - FP_BIAS - 2000, INT_MAX - FP_BIAS) : r.range(1 - FP_BIAS, 1 - FP_BIAS + 2000);
    return support::make_fp(w, r.coin() ? 1 : 0, M, e);
}

// MPFR's nearest of n - 1 bits to the text, as a Ref (its range unchecked).
Ref mpfr_read(int w, const std::string& text)
{
    Mpfr v(support::mbits(w) - 1);
    mpfr_strtofr(v, text.c_str(), nullptr, 10, MPFR_RNDN);
    return support::ref_nearest(w, v);
}

// A text 10^-180 relative above the midpoint of two values of width 8 near
// 2^(2^30), at decimal exponent 323228409: 10^323228409 is formed by 28
// squarings, each doubling the error its operand carries, and a bracket
// sized for the truncations alone would miss the midpoint and round down.
TEST(FromChars, MidpointAtAHugeExponent)
{
    support::widest_mpfr_range();
    const std::string text =
        "-0.497073231229440031579428811959298298371524729658031624070122599594896598522212733818820259526517071590"
        "824464323615933989773644466804971202969159720926050425761394547054891375503988e323228409";
    BigFP x(8, 0);
    const auto r = from_chars(text.data(), text.data() + text.size(), x);
    EXPECT_EQ(r.ec, std::errc{});
    EXPECT_EQ(support::show(x), support::show(mpfr_read(8, text)));
    EXPECT_EQ(support::show(x), "-0x789fc02c*2^1073741501 [w8]");
}

bool same(const Ref& a, const Ref& b) { return a.w == b.w && a.s == b.s && a.M == b.M && a.e == b.e; }

// The significant digits of a decimal text.
int significant_digits(const std::string& s)
{
    std::string d;
    for (const char c : s) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') d += c;
    }
    const auto a = d.find_first_not_of('0');
    if (a == std::string::npos) return 0;
    const auto b = d.find_last_not_of('0');
    return static_cast<int>(b - a + 1);
}

// |x| rounded by MPFR to d digits in direction rnd, as decimal text.
std::string mpfr_digits(const BigFP& x, int d, mpfr_rnd_t rnd)
{
    Mpfr v(support::mbits(x.GetWidth()));
    support::to_mpfr(v, x);
    mpfr_abs(v, v, MPFR_RNDN);
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(d), v, rnd);
    const std::string text = std::string(x.GetSign() ? "-0." : "0.") + s + "e" + std::to_string(e);
    mpfr_free_str(s);
    return text;
}

TEST(ToChars, PrecisionFormsAreMpfrs)
{
    support::widest_mpfr_range();
    support::Rng r(kSeed);
    const int cases = support::scaled(120);
    for (int w = 8; w <= 64; ++w) {
        const int n = support::mbits(w);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed, w, i));
            const BigFP x = random_value(r, w);
            Mpfr v(n);
            support::to_mpfr(v, x);
            const int p = static_cast<int>(r.below(static_cast<std::uint64_t>(max_digits10(w) + 8)));
            char want[8192];
            mpfr_snprintf(want, sizeof want, "%.*Re", p, v.get());
            EXPECT_EQ(chars(x, std::chars_format::scientific, p), want) << support::show(x) << " p " << p;
            mpfr_snprintf(want, sizeof want, "%.*Rg", p, v.get());
            EXPECT_EQ(chars(x, std::chars_format::general, p), want) << support::show(x) << " p " << p;
            if (mpfr_get_exp(v) < 400 && mpfr_get_exp(v) > -400) {
                mpfr_snprintf(want, sizeof want, "%.*Rf", p, v.get());
                EXPECT_EQ(chars(x, std::chars_format::fixed, p), want) << support::show(x) << " p " << p;
            }
        }
    }
}

// The checks of a shortest form of x: each form reads back (through
// from_chars and MPFR), no decimal of one digit fewer next to x reads back,
// and the nearest decimal of its digit count is the one written where that
// reads back.
void check_shortest(const BigFP& x)
{
    using F = std::chars_format;
    const int w = x.GetWidth();
    const Ref want = support::ref_of(x);
    const std::string sci = chars(x, F::scientific);
    for (const std::string& s : {sci, chars(x), chars(x, F::general)}) {
        BigFP y(w, 0);
        const auto res = from_chars(s.data(), s.data() + s.size(), y);
        EXPECT_EQ(res.ec, std::errc{}) << s;
        EXPECT_EQ(res.ptr, s.data() + s.size()) << s;
        EXPECT_EQ(support::show(y), support::show(x)) << s;
        EXPECT_TRUE(same(mpfr_read(w, s), want)) << s;
    }
    const int d = significant_digits(sci);
    if (d > 1)
        for (const mpfr_rnd_t rnd : {MPFR_RNDD, MPFR_RNDU}) {
            const std::string t = mpfr_digits(x, d - 1, rnd);
            EXPECT_FALSE(same(mpfr_read(w, t), want)) << sci << " but " << t;
        }
    const std::string t = mpfr_digits(x, d, MPFR_RNDN);
    if (same(mpfr_read(w, t), want)) {
        Mpfr a(4 * support::mbits(w)), b(4 * support::mbits(w));
        mpfr_strtofr(a, t.c_str(), nullptr, 10, MPFR_RNDN);
        mpfr_strtofr(b, sci.c_str(), nullptr, 10, MPFR_RNDN);
        EXPECT_EQ(mpfr_cmp(a, b), 0) << sci << " but the nearest is " << t;
    }
}

// Values next to a half-way point of their 5-digit rounding, at decimal
// exponents near the ends of the range: the nearest value of n - 1 bits to
// D.5 10^k lies within about 2^-n of the half, closer than the error that
// 10^|k| formed by 28 squarings carries, so only a bracket that counts that
// error rounds them as MPFR does.
TEST(ToChars, NearAHalfAtHugeExponents)
{
    support::widest_mpfr_range();
    support::Rng r(kSeed + 5);
    const int cases = support::scaled(150);
    for (const int w : {9, 13, 16, 24}) {
        const int n = support::mbits(w);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 5, w, i));
            const long D = static_cast<long>(r.range(10000, 99999));
            const long k = static_cast<long>(r.range(300000000, 320000000)) * (r.coin() ? 1 : -1);
            const std::string t = std::to_string(D) + ".5e" + std::to_string(k);
            const Ref ref = mpfr_read(w, t);
            if (support::range_of(ref) != support::Outcome::Value) continue;
            const BigFP x = support::make_fp(ref);
            Mpfr v(n);
            support::to_mpfr(v, x);
            char want[64];
            mpfr_snprintf(want, sizeof want, "%.4Re", v.get());
            EXPECT_EQ(chars(x, std::chars_format::scientific, 4), want) << t;
        }
    }
}

TEST(ToChars, ShortestReadsBackWithTheFewestDigits)
{
    support::widest_mpfr_range();
    support::Rng r(kSeed + 1);
    const int cases = support::scaled(60);
    for (int w = 8; w <= 64; ++w) {
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 1, w, i));
            const BigFP x = random_value(r, w);
            check_shortest(x);
            if (i % 8 == 0 && support::ref_of(x).e - support::kBias < 2000 &&
                support::ref_of(x).e - support::kBias > -4000) {
                const std::string s = chars(x, std::chars_format::fixed);
                BigFP y(w, 0);
                from_chars(s.data(), s.data() + s.size(), y);
                EXPECT_EQ(support::show(y), support::show(x)) << s;
            }
        }
    }
}

// At a power of two the value below lies half as far as the one above, so
// the two neighbours of x at a digit count are unequally likely to read back.
TEST(ToChars, ShortestAtBinadeEdges)
{
    support::widest_mpfr_range();
    for (const int w : {8, 9, 16, 33, 64}) {
        const support::RangeEnds ends = support::range_ends(w);
        for (int k = -3000; k <= 3000; k += 37) {
            SCOPED_TRACE(std::to_string(w) + ": 2^" + std::to_string(k));
            const BigFP p = ldexp(BigFP(w, 1), k);
            check_shortest(p);
            check_shortest(support::ulps_from(ldexp(BigFP(w, 1), k), 1));
            check_shortest(-p);
        }
        check_shortest(ends.max);
        check_shortest(ends.min);
    }
}

TEST(FromChars, NearestAsMpfrReadsIt)
{
    support::widest_mpfr_range();
    support::Rng r(kSeed + 2);
    const int cases = support::scaled(120);
    for (int w = 8; w <= 64; ++w) {
        const int n = support::mbits(w);
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 2, w, i));
            std::string text;
            if (r.coin()) {
                // Random digits and exponent.
                const int digits = static_cast<int>(r.range(1, max_digits10(w) + 40));
                text = r.coin() ? "-" : "";
                for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + r.below(10));
                text += "e" + std::to_string(r.chance(80) ? r.range(-400, 400) : r.range(-330000000, 330000000));
            } else {
                // Next to the midpoint of x and its neighbour above: its digits
                // to a random count, the last one moved by -1, 0 or +1.
                const BigFP x = random_value(r, w);
                Mpfr m(n + 1);
                support::to_mpfr(m, x);
                Mpfr u(n + 1);
                mpfr_set_ui_2exp(u, 1, static_cast<mpfr_exp_t>(support::ref_of(x).e - support::kBias - 1), MPFR_RNDN);
                if (x.GetSign()) mpfr_neg(u, u, MPFR_RNDN);
                mpfr_add(m, m, u, MPFR_RNDN);
                const int digits = static_cast<int>(r.range(max_digits10(w), max_digits10(w) + 200));
                mpfr_exp_t e = 0;
                char* s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), m, MPFR_RNDN);
                std::string ds(s);
                mpfr_free_str(s);
                const bool neg = ds[0] == '-';
                if (neg) ds.erase(0, 1);
                const int move = static_cast<int>(r.range(-1, 1));
                char& last = ds.back();
                if (move > 0 && last < '9') ++last;
                if (move < 0 && last > '0') --last;
                text = std::string(neg ? "-" : "") + "0." + ds + "e" + std::to_string(e);
            }
            const Ref want = mpfr_read(w, text);
            BigFP x(w, 5);
            const auto res = from_chars(text.data(), text.data() + text.size(), x);
            EXPECT_EQ(res.ptr, text.data() + text.size()) << text;
            if (support::range_of(want) == support::Outcome::Value) {
                EXPECT_EQ(res.ec, std::errc{}) << text;
                EXPECT_EQ(support::show(x), support::show(want)) << text;
            } else {
                EXPECT_EQ(res.ec, std::errc::result_out_of_range) << text;
                EXPECT_EQ(x, BigFP(w, 5)) << text;
            }
        }
    }
}

TEST(RoundTrip, EveryFormAtEveryWidth)
{
    support::Rng r(kSeed + 3);
    const int cases = support::scaled(200);
    using F = std::chars_format;
    for (int w = 8; w <= 64; ++w)
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 3, w, i));
            const BigFP x = random_value(r, w);
            for (const F f : {F::scientific, F::general}) {
                const std::string s = chars(x, f);
                BigFP y(w, 0);
                from_chars(s.data(), s.data() + s.size(), y, f);
                ASSERT_EQ(support::show(y), support::show(x)) << s;
            }
            const std::string s = chars(x, F::scientific, max_digits10(w) - 1);
            BigFP y(w, 0);
            from_chars(s.data(), s.data() + s.size(), y, F::scientific);
            ASSERT_EQ(support::show(y), support::show(x)) << s;
        }
}

}  // namespace

namespace {

// The value of a hex text as MPFR reads it, exactly (bits enough for it).
Mpfr hex_value(const std::string& s, int bits)
{
    Mpfr v(bits);
    mpfr_strtofr(v, s.c_str(), nullptr, 16, MPFR_RNDN);
    return v;
}

TEST(Hex, ExactOrRoundedToItsDigitsAsMpfrRoundsAndReadBack)
{
    support::widest_mpfr_range();
    support::Rng r(kSeed + 4);
    const int cases = support::scaled(60);
    using F = std::chars_format;
    EXPECT_EQ(chars(nearest(16, "3"), F::hex), "1.8p+1");
    EXPECT_EQ(chars(nearest(16, "0"), F::hex), "0p+0");
    EXPECT_EQ(chars(nearest(16, "0"), F::hex, 3), "0.000p+0");
    EXPECT_EQ(chars(nearest(16, "-0.75"), F::hex, 0), "-2p-1");  // 1.5 2^-1, a tie to even
    for (int w = 8; w <= 64; ++w)
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 4, w, i));
            const BigFP x = random_value(r, w);
            const int p = static_cast<int>(r.below(static_cast<std::uint64_t>(2 * w)));
            // Shortest: the exact value; with p digits, x rounded by MPFR to
            // the 1 + 4p bits of "1.h...h", ties to even.
            const int bits = support::mbits(w) + 8;
            Mpfr exact(bits), want_p(1 + 4 * p);
            support::to_mpfr(exact, x);
            mpfr_set(want_p, exact, MPFR_RNDN);
            const std::string shortest = chars(x, F::hex);
            const std::string rounded = chars(x, F::hex, p);
            EXPECT_EQ(mpfr_cmp(hex_value(shortest, bits), exact), 0) << shortest;
            EXPECT_EQ(mpfr_cmp(hex_value(rounded, bits), want_p), 0) << support::show(x) << " p " << p << ": " << rounded;
            const std::size_t point = rounded.find('.');
            EXPECT_EQ(point == std::string::npos ? 0 : rounded.find('p') - point - 1, static_cast<std::size_t>(p)) << rounded;
            EXPECT_NE(shortest[shortest.find('p') - 1], '0') << shortest;
            const std::string s = chars(x, F::hex);
            BigFP y(w, 0);
            const auto res = from_chars(s.data(), s.data() + s.size(), y, F::hex);
            EXPECT_EQ(res.ptr, s.data() + s.size());
            EXPECT_EQ(support::show(y), support::show(x)) << s;
            // The rounded text reads as MPFR reads it.
            BigFP z(w, 0);
            const auto rz = from_chars(rounded.data(), rounded.data() + rounded.size(), z, F::hex);
            const Ref want = [&] {
                Mpfr v(support::mbits(w) - 1);
                mpfr_strtofr(v, rounded.c_str(), nullptr, 16, MPFR_RNDN);
                return support::ref_nearest(w, v);
            }();
            if (support::range_of(want) == support::Outcome::Value)
                EXPECT_EQ(support::show(z), support::show(want)) << rounded;
            else
                EXPECT_EQ(rz.ec, std::errc::result_out_of_range) << rounded;
        }
}

TEST(Hex, GrammarAndEnds)
{
    using F = std::chars_format;
    const char* t = "1.8p+1 ";
    BigFP x(16, 0);
    auto r = from_chars(t, t + 7, x, F::hex);
    EXPECT_EQ(r.ptr, t + 6);
    EXPECT_EQ(x, BigFP(16, 3));
    const char* u = "ff.8P-4x";
    r = from_chars(u, u + 8, x, F::hex);
    EXPECT_EQ(r.ptr, u + 7);
    EXPECT_EQ(x, BigFP(16, 255.5 / 16));
    const char* v = "a";  // no exponent needed
    r = from_chars(v, v + 1, x, F::hex);
    EXPECT_EQ(r.ptr, v + 1);
    EXPECT_EQ(x, BigFP(16, 10));
    const char* z = "0x1p0";  // no prefix: the number is the 0
    r = from_chars(z, z + 5, x, F::hex);
    EXPECT_EQ(r.ptr, z + 1);
    EXPECT_EQ(x, BigFP(16, 0));
    const char* big = "1p1073742000";  // the largest value is below 2^(2^30 + 95)
    BigFP y(16, 5);
    r = from_chars(big, big + std::strlen(big), y, F::hex);
    EXPECT_EQ(r.ec, std::errc::result_out_of_range);
    EXPECT_EQ(y, BigFP(16, 5));
}

}  // namespace
