// Long products, divisions and decimal text against independent oracles:
// Karatsuba's product and the divide-and-conquer division (detail/limbs/Limbs.h)
// against GMP's mpn layer over counts that span their thresholds, BigInt
// text both ways against mpz_get_str and mpz_set_str up to 10^6 digits,
// to_string(x, d) against mpfr_get_str (to nearest, which to_string(x, d)
// is), std::fixed against the exact rational rounded, and a table of long
// texts written by the one-limb digit loops before the divide-and-conquer
// conversions replaced them.
#include "detail/limbs/Limbs.h"

#include "support/bridge.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"

#include "FP.h"
#include "Int.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bigfp::detail;
using Vec = std::vector<u64>;

constexpr std::uint64_t kSeed = 0x10C7E47u;

mpz_class value(const u64* p, int n)
{
    mpz_class r;
    mpz_import(r.get_mpz_t(), static_cast<std::size_t>(n), -1, sizeof(u64), 0, 0, p);
    return r;
}

Vec limbs_of(const mpz_class& v, int n)
{
    Vec r(static_cast<std::size_t>(n));
    support::to_limbs(v, r.data(), r.size());
    return r;
}

// ---- Products ------------------------------------------------------------------------
// Counts around the Karatsuba and Toom-3 thresholds and their multiples (odd
// halves and short top thirds included), balanced and unbalanced, with edge
// limbs (long runs of 0 and all-ones limbs drive the middle terms' carries,
// the signs of the differences and of the value at -1).
TEST(LongProducts, KaratsubaAndToom3AgainstGmp)
{
    const int K = kKaratsubaLimbs, T = kToom3Limbs;
    const std::pair<int, int> shapes[] = {
        {K - 1, K - 1}, {K, K},         {K + 1, K + 1},     {2 * K - 1, 2 * K - 1}, {2 * K, 2 * K},
        {2 * K + 1, 2 * K + 1}, {97, 97}, {255, 255},     {513, 513},             {K, K - 1},
        {K + 1, K},     {3 * K, K},     {3 * K + 7, K + 1}, {300, 97},              {1000, 41},
        {129, 128},     {700, 450},     {64, 2},            {K, 1},                 {400, K - 1},
        {T - 1, T - 1}, {T, T},         {T + 1, T + 1},     {T + 2, T + 2},         {3 * T + 1, 3 * T + 1},
        {3 * T - 1, 3 * T - 1}, {9 * T + 5, 9 * T + 5}, {2 * T + 3, T}, {5 * T, T + 1}, {3 * T, 2 * T - 1},
    };
    support::Rng rng(kSeed);
    int i = 0;
    for (const auto& [na, nb] : shapes) {
        for (int round = 0; round < 6; ++round, ++i) {
            SCOPED_TRACE(support::seed_note(kSeed, 0, i) + ", " + std::to_string(na) + " x " + std::to_string(nb));
            Vec a = support::edge_limbs(rng, na), b = support::edge_limbs(rng, nb);
            if (round == 0) std::fill(a.begin(), a.end(), ~u64{0});  // the largest product
            if (round == 1) std::fill(b.begin() + nb / 2, b.end(), 0);  // a high half of zeros
            const mpz_class want = value(a.data(), na) * value(b.data(), nb);
            Vec r(static_cast<std::size_t>(na + nb), 0xA5A5A5A5A5A5A5A5u);
            Vec ws(static_cast<std::size_t>(mul_scratch(na, nb)) + 1);
            mul(r.data(), a.data(), na, b.data(), nb, ws.data());
            EXPECT_EQ(value(r.data(), na + nb), want) << "with scratch";
            mul(r.data(), b.data(), nb, a.data(), na, ws.data());
            EXPECT_EQ(value(r.data(), na + nb), want) << "with scratch, operands swapped";
            std::fill(r.begin(), r.end(), 0x5A5A5A5A5A5A5A5Au);
            mul(r.data(), a.data(), na, b.data(), nb);
            EXPECT_EQ(value(r.data(), na + nb), want) << "stack scratch";
        }
    }
}

// ---- Division ------------------------------------------------------------------------
// Divisors around the divide-and-conquer threshold and quotients of every
// block shape (shorter than one block, whole blocks, a part block first);
// half the dividends q b + r with edge-limb quotients and remainders near b,
// so that the estimates need their add-backs.
TEST(LongDivision, DivideAndConquerAgainstGmp)
{
    const int T = kDivideConquerLimbs;
    const std::pair<int, int> shapes[] = {
        {T - 1, 3},  {T, T / 2},     {T, T / 2 + 1}, {T, T},        {T + 1, T + 5}, {2 * T, 2 * T},
        {2 * T + 1, 2 * T + 3}, {97, 200}, {150, 150},  {150, 451},    {300, 40},      {301, 900},
    };
    support::Rng rng(kSeed + 1);
    int i = 0;
    for (const auto& [nb, nq] : shapes) {
        for (int round = 0; round < 8; ++round, ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 1, 0, i) + ", divisor " + std::to_string(nb) + ", quotient " +
                         std::to_string(nq));
            const int na = nb + nq - 1;
            Vec b = support::edge_limbs(rng, nb);
            if (b[static_cast<std::size_t>(nb - 1)] == 0) b[static_cast<std::size_t>(nb - 1)] = 1 + (rng.next() >> rng.below(64));
            if (round % 4 == 1) std::fill(b.begin(), b.end() - 1, ~u64{0});
            if (round % 4 == 2) b[static_cast<std::size_t>(nb - 1)] = u64{1} << 63;
            const mpz_class B = value(b.data(), nb);
            mpz_class A = value(support::edge_limbs(rng, na).data(), na);
            if (round % 2) {
                const mpz_class Q = value(support::edge_limbs(rng, nq).data(), nq);
                const mpz_class R = round % 4 == 3 ? B - 1 : mpz_class(value(support::edge_limbs(rng, nb).data(), nb) % B);
                A = Q * B + R;
                mpz_fdiv_r_2exp(A.get_mpz_t(), A.get_mpz_t(), 64UL * static_cast<unsigned long>(na));
            }
            const Vec a = limbs_of(A, na);
            Vec q(static_cast<std::size_t>(na - nb + 1)), r(static_cast<std::size_t>(nb));
            Vec work(static_cast<std::size_t>(divrem_large_scratch(na, nb)));
            divrem_large(q.data(), r.data(), a.data(), na, b.data(), nb, work.data());
            EXPECT_EQ(value(q.data(), na - nb + 1), mpz_class(A / B)) << "b " << B.get_str(16);
            EXPECT_EQ(value(r.data(), nb), mpz_class(A % B)) << "b " << B.get_str(16);
        }
    }
}

// ---- BigInt text -------------------------------------------------------------------------
// x's signed value from its digits in one import (the shared bridge's digit
// loop takes time as the square of the width).
mpz_class value_of(const BigInt& x)
{
    std::vector<unsigned char> d(static_cast<std::size_t>(x.GetSize()));
    for (int i = 0; i < x.GetSize(); ++i) d[static_cast<std::size_t>(i)] = static_cast<unsigned char>(x.GetDigit(i));
    mpz_class r;
    mpz_import(r.get_mpz_t(), d.size(), -1, 1, 0, 0, d.data());
    return support::wrap(r, x.GetSize());
}

// The narrowest width that holds a d-digit magnitude with its sign.
int width_for(std::size_t digits) { return std::max(4, static_cast<int>(digits * 3.3219280948873623 / 8) + 2); }

// d random digits, the first non-zero; shape 1: 10^(d-1) (one and zeros),
// 2: 10^d - 1 (all nines), 3: runs of zeros inside.
std::string digit_text(support::Rng& rng, std::size_t d, int shape)
{
    std::string s(d, '0');
    for (std::size_t i = 0; i < d; ++i) {
        char c = static_cast<char>('0' + rng.below(10));
        if (shape == 2) c = '9';
        if (shape == 1) c = '0';
        if (shape == 3 && (i / 97) % 2) c = '0';
        s[i] = c;
    }
    if (s[0] == '0') s[0] = static_cast<char>('1' + rng.below(9));
    return s;
}

// Digit counts around the divide-and-conquer cuts (writing from 40 limbs,
// some 770 digits; reading from 320 limbs of digits, 6080) and the powers
// 10^(19 2^i), and 10^4 .. 10^6.
const std::size_t kDigitCounts[] = {1,    19,   20,   38,   39,   700,  759,   760,   761,   771,    780,    1216,
                                   1217, 1520, 2431, 3000, 6079, 6080, 6081,  6100,  9728,  10000,  19457,  77824,
                                   100000, 1000000};

TEST(LongIntText, WrittenAsGmpWritesIt)
{
    support::Rng rng(kSeed + 2);
    int i = 0;
    for (const std::size_t d : kDigitCounts) {
        const int shapes = d >= 100000 ? 2 : 4;
        for (int shape = 0; shape < shapes; ++shape, ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 2, 0, i) + ", digits " + std::to_string(d) + ", shape " +
                         std::to_string(shape));
            const std::string digits = digit_text(rng, d, shape);
            const mpz_class v(digits, 10);
            const int n = width_for(d) + static_cast<int>(rng.below(3)) * 8;
            for (const int sign : {1, -1}) {
                const mpz_class sv = sign * v;
                const BigInt x(n, sv.get_str().c_str());
                ASSERT_EQ(value_of(x), sv);
                EXPECT_EQ(to_string(x), sv.get_str()) << "width " << n;
                std::ostringstream os;
                os << x;
                EXPECT_EQ(os.str(), sv.get_str()) << "width " << n << ", stream";
            }
        }
    }
}

// Zero and the extremes of wide widths (the most negative value's magnitude
// is read as unsigned), and values far narrower than their width.
TEST(LongIntText, ExtremesAndShortValuesAtWideWidths)
{
    const int widths[] = {320, 321, 327, 1000, 4096, 65536};
    for (const int n : widths) {
        SCOPED_TRACE("width " + std::to_string(n));
        const mpz_class lo = support::min_of(n), hi = support::max_of(n);
        EXPECT_EQ(to_string(BigInt(n, lo.get_str().c_str())), lo.get_str());
        EXPECT_EQ(to_string(BigInt(n, hi.get_str().c_str())), hi.get_str());
        EXPECT_EQ(to_string(BigInt(n, 0)), "0");
        EXPECT_EQ(to_string(BigInt(n, -7)), "-7");
        const mpz_class p = support::pow2(8L * n / 2) + 1;
        EXPECT_EQ(to_string(BigInt(n, p.get_str().c_str())), p.get_str());
    }
}

// Text read modulo 256^n as GMP reads it: leading zeros, '+' and '-', widths
// narrower than the text (down to 4 bytes, where only the last digits bear
// on the value), the narrowest and wider ones.
TEST(LongIntText, ReadAsGmpReadsIt)
{
    support::Rng rng(kSeed + 3);
    int i = 0;
    for (const std::size_t d : kDigitCounts) {
        const int shapes = d >= 100000 ? 2 : 4;
        for (int shape = 0; shape < shapes; ++shape, ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 3, 0, i) + ", digits " + std::to_string(d) + ", shape " +
                         std::to_string(shape));
            std::string digits = digit_text(rng, d, shape);
            const int zeros = static_cast<int>(rng.below(3)) * static_cast<int>(rng.below(800));
            const mpz_class v(digits, 10);
            digits.insert(0, static_cast<std::size_t>(zeros), '0');
            const int narrow = width_for(d);
            // 2560 bytes: 320 limbs, where a text of more than 20480 digits
            // is cut to its last 20480 and then read by halves.
            const int widths[] = {4, 8, std::max(4, narrow / 3), std::max(4, narrow - 9), narrow, narrow + 1, narrow + 40, 2560};
            for (const int n : widths) {
                if (d >= 100000 && n != 4 && n != narrow / 3 && n != narrow && n != 2560) continue;  // the long texts at four widths
                for (const char* sign : {"", "+", "-"}) {
                    const std::string t = sign + digits;
                    const mpz_class want = support::wrap(*sign == '-' ? mpz_class(-v) : v, n);
                    EXPECT_EQ(value_of(BigInt(n, t.c_str())), want)
                        << "width " << n << ", sign '" << sign << "', " << zeros << " leading zeros";
                    BigInt y(n, 5);
                    std::istringstream is(" " + t + " ");
                    is >> y;
                    EXPECT_EQ(value_of(y), want) << "width " << n << ", stream";
                }
            }
        }
    }
}

// A text much longer than the width reads as its last 64L digits do, and a
// 10^4-digit text fills the maximum width without a cost of digits times width.
TEST(LongIntText, LongTextAtTheMaximumWidth)
{
    support::Rng rng(kSeed + 4);
    const std::string digits = digit_text(rng, 10000, 0);
    const mpz_class v(digits, 10);
    const BigInt x(BIGINT_MAX_WIDTH, digits.c_str());
    BigInt y(8192, 0);
    y = x;  // v < 256^8192 / 2: the narrower width holds it
    EXPECT_EQ(value_of(y), v);
    EXPECT_EQ(to_string(x), digits);
}

// ---- BigFP text --------------------------------------------------------------------------
// mpfr_get_str's d digits to nearest as "0.ddd...Ee", the form of to_string(x, d).
std::string mpfr_digits(const BigFP& x, int d)
{
    support::widest_mpfr_range();
    support::Mpfr m(8 * (x.GetWidth() - 4));
    support::to_mpfr(m, x);
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(d), m, MPFR_RNDN);
    std::string digits(s);
    mpfr_free_str(s);
    const bool neg = digits[0] == '-';
    if (neg) digits.erase(0, 1);
    if (mpfr_zero_p(m)) e = 0;
    return (neg ? "-0." : "0.") + digits + "E" + std::to_string(e);
}

// The values: dense mantissas at the ends of a wide exponent range, exact
// short values (whose digits end in zeros and whose halves tie), and a
// power of two with some 30000 significant digits.
BigFP long_value(int w, int kind)
{
    switch (kind) {
    case 0: return BigFP(w, 1) / BigFP(w, 3);
    case 1: return -sqrt(BigFP(w, 2)) * BigFP(w, "1E123456");
    case 2: return BigFP(w, "1E-98765") / BigFP(w, 7);
    case 3: return BigFP(w, 0.125);
    case 4: return ldexp(BigFP(w, 1), -100000);
    case 5: return ldexp(BigFP(w, 1), 250000) - BigFP(w, 1);
    default: return BigFP(w, 12345.6789) * BigFP(w, "1E900000");
    }
}

TEST(LongFPText, DigitCountsAsMpfrRoundsThem)
{
    const int counts[] = {1, 2, 17, 500, 5000, 30103, 100000};
    for (const int w : {16, 32, 64}) {
        for (int kind = 0; kind < 7; ++kind) {
            for (const int d : counts) {
                SCOPED_TRACE("width " + std::to_string(w) + ", value " + std::to_string(kind) + ", digits " +
                             std::to_string(d));
                const BigFP x = long_value(w, kind);
                EXPECT_EQ(to_string(x, d), mpfr_digits(x, d));
            }
        }
    }
}

TEST(LongFPText, MillionDigits)
{
    for (const int w : {16, 32}) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP x = long_value(w, 0);
        EXPECT_EQ(to_string(x, 1000000), mpfr_digits(x, 1000000));
        std::ostringstream os;
        os << std::scientific << std::setprecision(1000000) << long_value(w, 6);
        EXPECT_EQ(os.str(), mpfr_digits(long_value(w, 6), 1000000));
    }
}

// |x| 10^p rounded to nearest, ties to even, from the exact rational
// M 2^E 10^p, written as printf's %.*f writes it.
std::string exact_fixed(const BigFP& x, int p)
{
    const support::Ref r = support::ref_of(x);
    const long E = static_cast<long>(r.e - support::kBias);
    mpz_class num = r.M, den = 1;
    mpz_class ten_p;
    mpz_ui_pow_ui(ten_p.get_mpz_t(), 10, static_cast<unsigned long>(p));
    num *= ten_p;
    if (E >= 0)
        num <<= static_cast<mp_bitcnt_t>(E);
    else
        den <<= static_cast<mp_bitcnt_t>(-E);
    mpz_class q, rem;
    mpz_fdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    const int c = cmp(mpz_class(2 * rem), den);
    if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()))) q += 1;
    std::string digits = q.get_str();
    if (digits.size() <= static_cast<std::size_t>(p)) digits.insert(0, static_cast<std::size_t>(p) + 1 - digits.size(), '0');
    std::string out = r.s ? "-" : "";
    out += digits.substr(0, digits.size() - static_cast<std::size_t>(p));
    if (p > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(p));
    return out;
}

TEST(LongFPText, FixedAsTheExactValueRounds)
{
    const std::pair<int, int> cases[] = {{0, 0}, {0, 77777}, {1, 0}, {1, 5000}, {2, 99000}, {3, 3}, {4, 100001},
                                         {5, 0}, {6, 0}, {6, 99}};
    for (const int w : {16, 32}) {
        for (const auto& [kind, p] : cases) {
            SCOPED_TRACE("width " + std::to_string(w) + ", value " + std::to_string(kind) + ", precision " +
                         std::to_string(p));
            const BigFP x = long_value(w, kind);
            std::ostringstream os;
            os << std::fixed << std::setprecision(p) << x;
            EXPECT_EQ(os.str(), exact_fixed(x, p));
        }
    }
}

// ---- Texts written before the divide-and-conquer conversions ----------------------------
// Each row: width, value, form (0 to_string(x, d), 1 std::fixed and 2
// std::scientific with precision d), d, and the text's length, first and
// last 24 characters and FNV-1a hash, as the one-limb digit loops wrote it.
struct Written {
    int w, kind, form, d;
    std::size_t length;
    const char* head;
    const char* tail;
    std::uint64_t hash;
};

BigFP table_value(int w, int kind)
{
    switch (kind) {
    case 0: return BigFP(w, 1) / BigFP(w, 3);
    case 1: return sqrt(BigFP(w, 2));
    case 2: return -(BigFP(w, 12345.6789) / 7.0);
    case 3: return BigFP(w, "1E99990") + BigFP(w, 1) / BigFP(w, 3);
    case 4: return BigFP(w, "1E-77777") / BigFP(w, 3);
    default: return ldexp(BigFP(w, 1), -40000);
    }
}

std::string table_text(const Written& row)
{
    const BigFP x = table_value(row.w, row.kind);
    if (row.form == 0) return to_string(x, row.d);
    std::ostringstream os;
    if (row.form == 1)
        os << std::fixed;
    else
        os << std::scientific;
    os << std::setprecision(row.d) << x;
    return os.str();
}

std::uint64_t fnv1a(const std::string& s)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

const Written kWritten[] = {
    {16, 0, 0, 1000, 1004, "0.3333333333333333333333", "0000000000000000000000E0", 0x2482d970c126f2bfull},
    {16, 0, 0, 20000, 20004, "0.3333333333333333333333", "0000000000000000000000E0", 0x2ce02e2dcf74f6ffull},
    {16, 0, 0, 100000, 100004, "0.3333333333333333333333", "0000000000000000000000E0", 0xf9f9b3f8784f9affull},
    {32, 0, 0, 100000, 100004, "0.3333333333333333333333", "0000000000000000000000E0", 0x01056907b13a5bebull},
    {64, 0, 0, 30000, 30004, "0.3333333333333333333333", "0000000000000000000000E0", 0xf562e8a0be18b4e9ull},
    {16, 1, 0, 5000, 5004, "0.1414213562373095048801", "0000000000000000000000E1", 0x17970544be12db69ull},
    {32, 1, 0, 50000, 50004, "0.1414213562373095048801", "0000000000000000000000E1", 0x346625999c82a4f0ull},
    {64, 1, 0, 12345, 12349, "0.1414213562373095048801", "0000000000000000000000E1", 0xc654ff05c8c2bec2ull},
    {16, 2, 0, 777, 782, "-0.176366841428571439921", "0000000000000000000000E4", 0xbe08db41eec8744cull},
    {32, 2, 0, 40000, 40005, "-0.176366841428571439921", "0000000000000000000000E4", 0x9f515b14e396896eull},
    {16, 3, 0, 3000, 3008, "0.9999999999999999999999", "386381946601436112E99990", 0x61b26925eceb89daull},
    {32, 3, 0, 100000, 100008, "0.9999999999999999999999", "830369280000000000E99990", 0xd99983d29fb4ff46ull},
    {16, 3, 1, 0, 99990, "999999999999999999999999", "719167597753436945252352", 0x76c93952ad40b07full},
    {32, 3, 1, 0, 99990, "999999999999999999999999", "943305021227458183036928", 0xbe24b033f5766289ull},
    {32, 3, 1, 25, 100016, "999999999999999999999999", "000000000000000000000000", 0xde5aac72c50035afull},
    {16, 4, 0, 20000, 20009, "0.3333333333333333333333", "19739054258818241E-77777", 0x6f3498274a9ecd97ull},
    {32, 4, 0, 60000, 60009, "0.3333333333333333333333", "11780600747980056E-77777", 0x26390d0b32a417e8ull},
    {16, 4, 1, 80000, 80002, "0.0000000000000000000000", "734074463513183367833943", 0x65e13b4897e8d6a9ull},
    {16, 5, 0, 30000, 30009, "0.6312093752467270350888", "00000000000000000E-12041", 0xad7d6b3f566fbc33ull},
    {32, 5, 1, 45000, 45002, "0.0000000000000000000000", "000000000000000000000000", 0x096213fa6a23804dull},
    {64, 5, 2, 39999, 40008, "0.6312093752467270350888", "00000000000000000E-12041", 0x1cbf85c5baaac80dull},
    {16, 0, 1, 50000, 50002, "0.3333333333333333333333", "000000000000000000000000", 0x3a0098f4420c0e32ull},
    {32, 2, 1, 20000, 20006, "-1763.668414285714399219", "000000000000000000000000", 0xa1832463e89cadd5ull},
    {64, 0, 2, 70000, 70004, "0.3333333333333333333333", "0000000000000000000000E0", 0xf4f6b22c96e234e9ull},
};

TEST(LongFPText, TextsWrittenBefore)
{
    for (const Written& row : kWritten) {
        SCOPED_TRACE("width " + std::to_string(row.w) + ", value " + std::to_string(row.kind) + ", form " +
                     std::to_string(row.form) + ", d " + std::to_string(row.d));
        const std::string t = table_text(row);
        ASSERT_EQ(t.size(), row.length);
        EXPECT_EQ(t.substr(0, 24), row.head);
        EXPECT_EQ(t.substr(t.size() - 24), row.tail);
        EXPECT_EQ(fnv1a(t), row.hash);
    }
}

}  // namespace
