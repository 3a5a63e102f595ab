// api_test.cpp: BigInt and BigFP used as a C++ programmer uses built-in
// numbers: construction from every integer type, sign and compound
// operators, conversions to double, long long and between the two classes,
// moves and swaps, hashing, the fixed widths and their numeric_limits.
//
// Oracles: GMP for every integer value (each expectation is the exact value,
// reduced as the documented rule says), MPFR's correctly rounded conversion to
// double (mpfr_get_d, round to nearest), and the type's own extreme values,
// built from their fields and checked against the range the exceptions draw.
// Random cases print their seed.

#include "FP.h"
#include "Int.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#ifdef BIGFP_HAVE_MPFR
#include <mpfr.h>
#endif

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using i64 = long long;

// ---- GMP bridge ------------------------------------------------------------------

mpz_class Pow2(long k)
{
    mpz_class r;
    mpz_setbit(r.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    return r;
}

long BitLength(const mpz_class& m) { return m == 0 ? 0 : static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2)); }

// x modulo 256^n read as an n-digit two's-complement value.
mpz_class Wrap(const mpz_class& x, int n)
{
    const unsigned long bits = 8UL * static_cast<unsigned long>(n);
    mpz_class r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), x.get_mpz_t(), bits);
    if (mpz_tstbit(r.get_mpz_t(), bits - 1)) r -= Pow2(static_cast<long>(bits));
    return r;
}

mpz_class MinOf(int n) { return -Pow2(8L * n - 1); }
mpz_class MaxOf(int n) { return Pow2(8L * n - 1) - 1; }

// The value of x's digits, read through GetDigit only.
mpz_class ToMpz(const BigInt& x)
{
    const int n = x.GetSize();
    mpz_class r = 0;
    for (int i = n - 1; i >= 0; --i) r = r * 256 + x.GetDigit(i);
    if (x.GetDigit(n - 1) & 0x80) r -= Pow2(8L * n);
    return r;
}

// v modulo 256^n at width n, through the text constructor.
BigInt MakeInt(int n, const mpz_class& v) { return BigInt(n, Wrap(v, n).get_str().c_str()); }

template <class T>
mpz_class MpzOf(T v)
{
    if constexpr (std::is_signed_v<T>)
        return mpz_class(std::to_string(static_cast<long long>(v)));
    else
        return mpz_class(std::to_string(static_cast<unsigned long long>(v)));
}

// trunc(a / 2^k) for k >= 0: toward zero.
mpz_class TruncShift(const mpz_class& a, long k)
{
    mpz_class r;
    mpz_tdiv_q_2exp(r.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(k));
    return r;
}

// A BigFP's exact value: (-1)^sign * M * 2^E.
struct Exact {
    int sign;
    mpz_class M;
    i64 E;
};

Exact ExactOf(const BigFP& x)
{
    mpz_class M = 0;
    const BigInt& m = x.GetMantissa();
    for (int i = m.GetSize() - 1; i >= 0; --i) M = M * 256 + m.GetDigit(i);
    return Exact{x.GetSign(), M, i64{x.GetExponent()} - FP_BIAS};
}

std::string Fields(const BigFP& x)
{
    const Exact e = ExactOf(x);
    return (e.sign ? "-0x" : "0x") + e.M.get_str(16) + "*2^" + std::to_string(e.E) + " [w" +
           std::to_string(x.GetWidth()) + "]";
}

bool Identical(const BigFP& a, const BigFP& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetSign() == b.GetSign() && a.GetExponent() == b.GetExponent() &&
           a.GetMantissa() == b.GetMantissa();
}

// trunc(x) as an integer, exactly.
mpz_class TruncOf(const BigFP& x)
{
    const Exact e = ExactOf(x);
    mpz_class t = e.E >= 0 ? mpz_class(e.M << static_cast<mp_bitcnt_t>(e.E)) : TruncShift(e.M, static_cast<long>(-e.E));
    return e.sign ? mpz_class(-t) : t;
}

// (-1)^sign * M * 2^E at width w, M > 0 of at most n - 1 bits: exact, made
// without the decimal reader.
BigFP MakeFP(int w, int sign, const mpz_class& M, i64 E)
{
    const BigFP m(w, BigInt(std::max(4, static_cast<int>(BitLength(M) / 8) + 2), M.get_str().c_str()));
    const BigFP x = ldexp(m, static_cast<int>(E));
    return sign ? -x : x;
}

// n - 1 bits with the top one set: random, or long runs of equal bits.
mpz_class RandomMantissa(std::mt19937_64& rng, int bits)
{
    mpz_class M = 1;
    const bool runs = rng() % 2 == 0;
    unsigned bit = 1;
    for (int i = 1; i < bits; ++i) {
        if (!runs || rng() % 16 == 0) bit = static_cast<unsigned>(rng() & 1);
        M = M * 2 + bit;
    }
    return M;
}

// A random value of width w whose magnitude lies in [2^lo, 2^hi).
BigFP RandomFP(std::mt19937_64& rng, int w, i64 lo, i64 hi)
{
    const int n = 8 * (w - 4);
    const i64 lead = lo + static_cast<i64>(rng() % static_cast<std::uint64_t>(hi - lo));
    return MakeFP(w, static_cast<int>(rng() % 2), RandomMantissa(rng, n - 1), lead - (n - 2));
}

// A random integer of at most `bits` bits, either sign, biased toward runs.
mpz_class RandomInteger(std::mt19937_64& rng, int bits)
{
    const int b = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(bits));
    const mpz_class m = RandomMantissa(rng, b);
    return rng() % 2 ? mpz_class(-m) : m;
}

// ===================================================================================
// BigInt

// Every integer type is read as the number it holds (bool and the character
// types included), sign- or zero-extended, then kept modulo 256^n.
template <class T>
void CheckIntFrom(std::mt19937_64& rng)
{
    std::vector<T> values{T(0), T(1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    if constexpr (std::is_signed_v<T>) values.push_back(T(-1));
    for (int i = 0; i < 20; ++i) values.push_back(static_cast<T>(rng()));
    for (const int n : {4, 5, 8, 9, 16, 33, 100}) {
        for (const T v : values) {
            const BigInt x(n, v);
            ASSERT_EQ(x.GetSize(), n);
            ASSERT_EQ(ToMpz(x), Wrap(MpzOf(v), n)) << "width " << n << " value " << MpzOf(v).get_str();
        }
    }
}

TEST(IntConstruction, EveryIntegerType)
{
    std::mt19937_64 rng(11);
    CheckIntFrom<bool>(rng);
    CheckIntFrom<char>(rng);
    CheckIntFrom<signed char>(rng);
    CheckIntFrom<unsigned char>(rng);
    CheckIntFrom<char16_t>(rng);
    CheckIntFrom<char32_t>(rng);
    CheckIntFrom<wchar_t>(rng);
    CheckIntFrom<short>(rng);
    CheckIntFrom<unsigned short>(rng);
    CheckIntFrom<unsigned>(rng);
    CheckIntFrom<long>(rng);
    CheckIntFrom<unsigned long>(rng);
    CheckIntFrom<long long>(rng);
    CheckIntFrom<unsigned long long>(rng);
    CheckIntFrom<std::size_t>(rng);
    CheckIntFrom<std::int8_t>(rng);
    CheckIntFrom<std::uint64_t>(rng);
    // The forms that were ambiguous with BigInt(int, int) and BigInt(int, double).
    EXPECT_EQ(ToMpz(BigInt(16, 1u)), 1);
    EXPECT_EQ(ToMpz(BigInt(16, 5L)), 5);
    EXPECT_EQ(ToMpz(BigInt(16, std::size_t{5})), 5);
    EXPECT_EQ(ToMpz(BigInt(16, -5LL)), -5);
}

// x op= y gives x = x op y: the binary result at its own width (a product has
// the average width), then assigned to x's width.
TEST(IntCompound, AgainstGmp)
{
    const std::uint64_t seed = 12;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 3000; ++c) {
        const int na = 4 + static_cast<int>(rng() % 40), nb = 4 + static_cast<int>(rng() % 40);
        const mpz_class a = Wrap(RandomInteger(rng, 8 * na), na), b = Wrap(RandomInteger(rng, 8 * nb), nb);
        const int v = static_cast<int>(rng());
        const int s = static_cast<int>(rng() % static_cast<std::uint64_t>(8 * na + 20)) - 10;
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + a.get_str() + " (w" +
                     std::to_string(na) + "), " + b.get_str() + " (w" + std::to_string(nb) + "), " +
                     std::to_string(v) + ", shift " + std::to_string(s));
        const BigInt B = MakeInt(nb, b);
        auto check = [&](auto op, const mpz_class& want) {
            BigInt x = MakeInt(na, a);
            BigInt& r = op(x);
            EXPECT_EQ(&r, &x);
            EXPECT_EQ(x.GetSize(), na);
            EXPECT_EQ(ToMpz(x), Wrap(want, na));
        };
        const mpz_class vz = v;
        const mpz_class b_at_a = Wrap(vz, na);  // an int is sign-extended to a's width
        check([&](BigInt& x) -> BigInt& { return x += B; }, a + b);
        check([&](BigInt& x) -> BigInt& { return x -= B; }, a - b);
        check([&](BigInt& x) -> BigInt& { return x *= B; }, Wrap(a * b, (na + nb) / 2));
        check([&](BigInt& x) -> BigInt& { return x += v; }, a + b_at_a);
        check([&](BigInt& x) -> BigInt& { return x -= v; }, a - b_at_a);
        check([&](BigInt& x) -> BigInt& { return x *= v; }, a * b_at_a);
        if (b != 0) {
            mpz_class q, r;
            mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
            check([&](BigInt& x) -> BigInt& { return x /= B; }, q);
            check([&](BigInt& x) -> BigInt& { return x %= B; }, r);
        }
        if (b_at_a != 0) {
            mpz_class q, r;
            mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b_at_a.get_mpz_t());
            check([&](BigInt& x) -> BigInt& { return x /= v; }, q);
            check([&](BigInt& x) -> BigInt& { return x %= v; }, r);
        }
        mpz_class left, right;
        if (s >= 0) {
            left = a << static_cast<mp_bitcnt_t>(s);
            mpz_fdiv_q_2exp(right.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(s));
        } else {
            mpz_fdiv_q_2exp(left.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(-s));
            right = a << static_cast<mp_bitcnt_t>(-s);
        }
        check([&](BigInt& x) -> BigInt& { return x <<= s; }, left);
        check([&](BigInt& x) -> BigInt& { return x >>= s; }, right);
        if (HasFailure()) return;
    }
}

TEST(IntCompound, DivisionByZeroLeavesTheTarget)
{
    BigInt x(16, 77);
    EXPECT_THROW(x /= BigInt(8, 0), std::domain_error);
    EXPECT_THROW(x %= 0, std::domain_error);
    EXPECT_EQ(ToMpz(x), 77);
    BigInt p(4, 1), q(4, 2);
    p = q = BigInt(16, 9);  // assignment returns the target
    EXPECT_EQ(ToMpz(p), 9);
    EXPECT_EQ(ToMpz(q), 9);
}

// -a and abs(a) modulo 256^n: the most negative value is its own negation.
TEST(IntSign, NegationAndAbsolute)
{
    std::mt19937_64 rng(13);
    for (const int n : {4, 5, 8, 16, 31, 64, 65, 100}) {
        std::vector<mpz_class> values{0, 1, -1, MinOf(n), MaxOf(n), MinOf(n) + 1};
        for (int i = 0; i < 50; ++i) values.push_back(Wrap(RandomInteger(rng, 8 * n), n));
        for (const mpz_class& v : values) {
            SCOPED_TRACE("width " + std::to_string(n) + " value " + v.get_str());
            const BigInt a = MakeInt(n, v);
            const BigInt neg = -a, pos = +a, mag = abs(a);
            EXPECT_EQ(neg.GetSize(), n);
            EXPECT_EQ(ToMpz(neg), Wrap(-v, n));
            EXPECT_EQ(ToMpz(pos), v);
            EXPECT_EQ(ToMpz(mag), Wrap(abs(v), n));
        }
    }
}

// long long(a) is exact within -2^63 .. 2^63 - 1 at every width, and refused
// beyond it.
TEST(IntConversion, ToLongLong)
{
    const mpz_class lo = MpzOf(LLONG_MIN), hi = MpzOf(LLONG_MAX);
    std::mt19937_64 rng(14);
    for (const int n : {4, 7, 8, 9, 16, 40}) {
        std::vector<mpz_class> values{0, 1, -1, lo, hi, lo - 1, hi + 1, Pow2(64), -Pow2(64), Pow2(63) + Pow2(70)};
        for (int i = 0; i < 100; ++i) values.push_back(RandomInteger(rng, 8 * n));
        for (const mpz_class& raw : values) {
            const mpz_class v = Wrap(raw, n);
            SCOPED_TRACE("width " + std::to_string(n) + " value " + v.get_str());
            const BigInt a = MakeInt(n, v);
            if (v >= lo && v <= hi)
                EXPECT_EQ(MpzOf(static_cast<long long>(a)), v);
            else
                EXPECT_THROW(static_cast<void>(static_cast<long long>(a)), std::overflow_error);
        }
    }
}

#ifdef BIGFP_HAVE_MPFR

// The double nearest to v, ties to even, from MPFR; +-inf beyond the range.
double NearestDouble(const mpz_class& v)
{
    mpfr_t t;
    mpfr_init2(t, std::max<long>(2, BitLength(v)));
    mpfr_set_z(t, v.get_mpz_t(), MPFR_RNDN);  // exact
    const double d = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return d;
}

void ExpectIntToDouble(const BigInt& a, const mpz_class& v)
{
    const double want = NearestDouble(v);
    if (std::isinf(want))
        EXPECT_THROW(static_cast<void>(static_cast<double>(a)), std::overflow_error) << v.get_str();
    else
        EXPECT_EQ(static_cast<double>(a), want) << v.get_str();
}

// The hard cases for rounding: ties between doubles (which go to the even
// one), a tie broken by a bit far below it (which the sticky bit must keep),
// and the top of the double range, then random values of every length.
TEST(IntConversion, ToDoubleAgainstMpfr)
{
    const mpz_class p53 = Pow2(53);
    const std::vector<mpz_class> hard{
        p53 + 1,                                     // tie, to the even 2^53
        p53 + 3,                                     // tie, to the even 2^53 + 4
        ((p53 + 1) << 40) + 1,                       // just above a tie: up
        ((p53 + 1) << 40) - 1,                       // just below a tie: down
        ((p53 + 1) << 900) + 1,                      // the sticky bit 900 places below
        (p53 - 1) << 971,                            // the largest double
        Pow2(1024) - Pow2(970) - 1,                  // rounds to the largest double
        Pow2(1024) - Pow2(970),                      // a tie with 2^1024: beyond the range
        Pow2(1100),                                  // far beyond
    };
    for (const mpz_class& h : hard) {
        for (const mpz_class& v : {h, mpz_class(-h)}) ExpectIntToDouble(MakeInt(160, v), v);
    }
    const std::uint64_t seed = 15;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 3000; ++c) {
        const int n = 4 + static_cast<int>(rng() % 150);
        const mpz_class v = Wrap(RandomInteger(rng, 8 * n), n);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c));
        ExpectIntToDouble(MakeInt(n, v), v);
        if (HasFailure()) return;
    }
}

#endif  // BIGFP_HAVE_MPFR

// The conversion rounds in integers, whatever the floating-point rounding mode.
TEST(IntConversion, ToDoubleInEveryRoundingMode)
{
    struct Row {
        const char* value;
        double want;
    };
    const Row rows[] = {
        {"9007199254740993", 9007199254740992.0},        // 2^53 + 1: tie, to even
        {"9007199254740995", 9007199254740996.0},        // 2^53 + 3: tie, to even
        {"-9007199254740993", -9007199254740992.0},
        {"9007199254740997", 9007199254740996.0},        // 2^53 + 5: tie, to even (down)
        {"18014398509481987", 18014398509481988.0},      // 2^54 + 3: 3/4 of a step up
    };
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Row& r : rows) EXPECT_EQ(static_cast<double>(BigInt(16, r.value)), r.want) << r.value;
        std::fesetround(FE_TONEAREST);
    }
}

// BigInt(n, x): x truncated toward zero; values whose integer part does not
// fit n bytes are refused, and at -2^(8n-1) only that value itself fits.
TEST(IntConversion, FromBigFP)
{
    struct Row {
        const char* name;
        int n;
        int sign;
        mpz_class M;
        i64 E;
        bool fits;
    };
    const int w = 24;  // 159 significant bits
    const Row rows[] = {
        {"2^31 - 1/2 at width 4: 2^31 - 1", 4, 0, Pow2(32) - 1, -1, true},
        {"2^31 at width 4: refused", 4, 0, mpz_class(1), 31, false},
        {"-2^31 at width 4: the most negative value", 4, 1, mpz_class(1), 31, true},
        {"-(2^31 + 1/2) at width 4: truncated to -2^31", 4, 1, Pow2(32) + 1, -1, true},
        {"-(2^31 + 1) at width 4: refused", 4, 1, Pow2(31) + 1, 0, false},
        {"2^-1000: zero", 4, 0, mpz_class(3), -1001, true},
        {"-0.75: zero", 8, 1, mpz_class(3), -2, true},
        {"-5 * 2^98 at width 13", 13, 1, mpz_class(5), 98, true},
        {"-5 * 2^98 at width 12: refused", 12, 1, mpz_class(5), 98, false},
        {"2^1000 at width 100: refused", 100, 0, mpz_class(1), 1000, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const BigFP x = MakeFP(w, r.sign, r.M, r.E);
        const mpz_class t = TruncOf(x);
        const bool fits = t >= MinOf(r.n) && t <= MaxOf(r.n);
        ASSERT_EQ(fits, r.fits);
        if (fits) {
            const BigInt b(r.n, x);
            EXPECT_EQ(b.GetSize(), r.n);
            EXPECT_EQ(ToMpz(b), t);
        } else {
            EXPECT_THROW(BigInt(r.n, x), std::overflow_error);
        }
    }
    const std::uint64_t seed = 16;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 3000; ++c) {
        const int fw = 8 + static_cast<int>(rng() % 40), n = 4 + static_cast<int>(rng() % 40);
        const BigFP x = RandomFP(rng, fw, -20, 8 * n + 10);
        const mpz_class t = TruncOf(x);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + Fields(x) + " at width " +
                     std::to_string(n));
        if (t >= MinOf(n) && t <= MaxOf(n))
            EXPECT_EQ(ToMpz(BigInt(n, x)), t);
        else
            EXPECT_THROW(BigInt(n, x), std::overflow_error);
        if (HasFailure()) return;
    }
}

// Equal values hash equally whatever their widths, as == compares them.
TEST(IntHash, EqualValuesAcrossWidths)
{
    const std::hash<BigInt> h;
    std::mt19937_64 rng(17);
    for (int c = 0; c < 500; ++c) {
        const mpz_class v = RandomInteger(rng, 60);
        const BigInt a = MakeInt(8, v), b = MakeInt(16, v), d = MakeInt(100, v);
        ASSERT_EQ(h(a), h(b)) << v.get_str();
        ASSERT_EQ(h(a), h(d)) << v.get_str();
    }
    EXPECT_EQ(h(BigInt(4, -1)), h(BigInt(70, -1)));
    EXPECT_EQ(h(BigInt(4, 0)), h(BigInt(70, 0)));
    EXPECT_EQ(std::hash<BigInt16>{}(BigInt16(300)), h(BigInt(5, 300)));

    std::unordered_set<BigInt> set;
    for (int i = -500; i < 500; ++i) set.insert(BigInt(4 + (i & 7), i));
    for (int i = -500; i < 500; ++i) set.insert(BigInt(40, i));  // the same values again
    EXPECT_EQ(set.size(), 1000u);
    std::unordered_set<std::size_t> hashes;
    for (int i = -500; i < 500; ++i) hashes.insert(h(BigInt(16, i)));
    EXPECT_EQ(hashes.size(), 1000u);  // no two of these small values collide
}

static_assert(std::is_nothrow_move_constructible_v<BigInt>);
static_assert(std::is_nothrow_move_assignable_v<BigInt>);
static_assert(std::is_nothrow_swappable_v<BigInt>);
static_assert(std::is_nothrow_move_constructible_v<BigInt16>);
static_assert(std::is_nothrow_swappable_v<BigInt32>);
// A fixed width never takes another: it swaps only with its own type.
static_assert(!std::is_swappable_with_v<BigInt16&, BigInt&>);
static_assert(!std::is_swappable_with_v<BigInt&, BigInt32&>);

// Inline digits (up to 64 bytes) and heap arrays, in every combination.
TEST(IntMove, MovesAndSwaps)
{
    std::mt19937_64 rng(18);
    for (const int na : {8, 64, 65, 200}) {
        for (const int nb : {4, 64, 65, 300}) {
            SCOPED_TRACE("widths " + std::to_string(na) + " and " + std::to_string(nb));
            const mpz_class va = Wrap(RandomInteger(rng, 8 * na), na), vb = Wrap(RandomInteger(rng, 8 * nb), nb);
            BigInt a = MakeInt(na, va), b = MakeInt(nb, vb);
            swap(a, b);
            EXPECT_EQ(a.GetSize(), nb);
            EXPECT_EQ(ToMpz(a), vb);
            EXPECT_EQ(b.GetSize(), na);
            EXPECT_EQ(ToMpz(b), va);
            a.swap(a);
            EXPECT_EQ(ToMpz(a), vb);

            BigInt moved(std::move(b));
            EXPECT_EQ(moved.GetSize(), na);
            EXPECT_EQ(ToMpz(moved), va);
            // A moved-from value is still a value: a zero of width 4 when its
            // heap array went, else unchanged.
            if (na > 64) {
                EXPECT_EQ(b.GetSize(), 4);
                EXPECT_EQ(ToMpz(b), 0);
            } else {
                EXPECT_EQ(ToMpz(b), va);
            }
            b = BigInt(8, 5);
            EXPECT_EQ(ToMpz(b), 5);

            // Move assignment keeps the target's width, as copy assignment does.
            BigInt target = MakeInt(nb, 1);
            target = std::move(moved);
            EXPECT_EQ(target.GetSize(), nb);
            EXPECT_EQ(ToMpz(target), Wrap(va, nb));
        }
    }
}

BigInt32 Square(const BigInt32& x) { return x * x; }

// The fixed widths behave like built-in integers.
TEST(IntFixedWidth, LikeBuiltInIntegers)
{
    BigInt16 zero;
    EXPECT_EQ(zero.GetSize(), 16);
    EXPECT_EQ(ToMpz(zero), 0);
    BigInt32 a = 5, b = 5ull, c = -3LL, d = 'A';
    BigInt16 e = 2.9, f("123456789012345678901234567890");
    EXPECT_EQ(ToMpz(a), 5);
    EXPECT_EQ(ToMpz(b), 5);
    EXPECT_EQ(ToMpz(c), -3);
    EXPECT_EQ(ToMpz(d), 65);
    EXPECT_EQ(ToMpz(e), 2);
    EXPECT_EQ(ToMpz(f), mpz_class("123456789012345678901234567890"));

    const mpz_class big = Pow2(200) + 12345;
    const BigInt16 g = MakeInt(40, big);  // converted as assignment converts: modulo 256^16
    EXPECT_EQ(g.GetSize(), 16);
    EXPECT_EQ(ToMpz(g), Wrap(big, 16));
    const BigInt32 h = a * c + 1;  // results of arithmetic initialise a fixed width
    EXPECT_EQ(ToMpz(h), -14);
    EXPECT_EQ(ToMpz(Square(BigInt32(1) << 100)), Pow2(200));
    const BigInt16 from_fp(BigFP(16, -7.75));
    EXPECT_EQ(ToMpz(from_fp), -7);

    std::vector<BigInt32> v(3);
    for (const BigInt32& x : v) {
        EXPECT_EQ(x.GetSize(), 32);
        EXPECT_EQ(ToMpz(x), 0);
    }
    v.push_back(7);
    v[0] += v[3];
    EXPECT_EQ(ToMpz(v[0]), 7);

    BigInt16 p, q;
    p = q = 42;
    EXPECT_EQ(ToMpz(p), 42);
    EXPECT_EQ(ToMpz(q), 42);
    p = BigInt(4, -1);
    EXPECT_EQ(p.GetSize(), 16);
    EXPECT_EQ(ToMpz(p), -1);
    using std::swap;
    swap(p, q);
    EXPECT_EQ(ToMpz(p), 42);
    EXPECT_EQ(ToMpz(q), -1);
    EXPECT_EQ(p.GetSize(), 16);
}

template <class T, int W>
void CheckIntLimits()
{
    using L = std::numeric_limits<T>;
    static_assert(L::is_specialized && L::is_signed && L::is_integer && L::is_exact && L::is_bounded &&
                  L::is_modulo);
    static_assert(L::radix == 2 && !L::has_infinity && !L::has_quiet_NaN);
    const T max = L::max(), min = L::min();
    EXPECT_EQ(max.GetSize(), W);
    EXPECT_EQ(ToMpz(max), MaxOf(W));
    EXPECT_EQ(ToMpz(min), MinOf(W));
    EXPECT_EQ(ToMpz(L::lowest()), MinOf(W));
    // The extremes: one step beyond either wraps to the other.
    EXPECT_EQ(ToMpz(T(max + 1)), MinOf(W));
    EXPECT_EQ(ToMpz(T(min - 1)), MaxOf(W));
    // digits: the value bits; digits10: every number of that many decimal
    // digits fits, not every one of one more.
    EXPECT_EQ(L::digits, BitLength(MaxOf(W)));
    mpz_class p10;
    mpz_ui_pow_ui(p10.get_mpz_t(), 10, static_cast<unsigned long>(L::digits10));
    EXPECT_LE(p10 - 1, MaxOf(W));
    EXPECT_GT(p10 * 10 - 1, MaxOf(W));
}

TEST(IntLimits, AgainstTheExtremes)
{
    CheckIntLimits<BigInt16, 16>();
    CheckIntLimits<BigInt32, 32>();
}

// ===================================================================================
// BigFP

// v of any integer type: exact while its bits fit the n - 1 of the mantissa,
// else its magnitude truncated toward zero to them.
template <class T>
void CheckFPFrom(std::mt19937_64& rng)
{
    std::vector<T> values{T(0), T(1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    if constexpr (std::is_signed_v<T>) values.push_back(T(-1));
    for (int i = 0; i < 20; ++i) values.push_back(static_cast<T>(rng() >> (rng() % 64)));
    for (const int w : {8, 9, 11, 12, 13, 16}) {
        const int n = 8 * (w - 4);
        for (const T v : values) {
            const mpz_class z = MpzOf(v);
            const mpz_class mag = abs(z);
            const long drop = std::max(0L, BitLength(mag) - (n - 1));
            const mpz_class want_mag = TruncShift(mag, drop) << static_cast<mp_bitcnt_t>(drop);
            const BigFP x(w, v);
            ASSERT_EQ(x.GetWidth(), w);
            ASSERT_EQ(TruncOf(x), z < 0 ? mpz_class(-want_mag) : want_mag)
                << "width " << w << " value " << z.get_str() << ": " << Fields(x);
        }
    }
}

TEST(FPConstruction, EveryIntegerType)
{
    std::mt19937_64 rng(21);
    CheckFPFrom<bool>(rng);
    CheckFPFrom<char>(rng);
    CheckFPFrom<unsigned char>(rng);
    CheckFPFrom<char32_t>(rng);
    CheckFPFrom<short>(rng);
    CheckFPFrom<unsigned>(rng);
    CheckFPFrom<long>(rng);
    CheckFPFrom<unsigned long>(rng);
    CheckFPFrom<long long>(rng);
    CheckFPFrom<unsigned long long>(rng);
    CheckFPFrom<std::size_t>(rng);
    EXPECT_TRUE(Identical(BigFP(32, 1u), BigFP(32, 1)));
    EXPECT_TRUE(Identical(BigFP(32, 5L), BigFP(32, 5)));
    EXPECT_TRUE(Identical(BigFP(32, std::size_t{5}), BigFP(32, 5)));
    EXPECT_TRUE(Identical(BigFP(16, -5LL), BigFP(16, -5)));
}

// -x and abs(x) change only the sign, and zero stays +0.
TEST(FPSign, NegationAndAbsolute)
{
    const std::uint64_t seed = 22;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 500; ++c) {
        const int w = 8 + static_cast<int>(rng() % 60);
        const BigFP x = RandomFP(rng, w, -5000, 5000);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + Fields(x));
        const BigFP neg = -x, pos = +x, mag = abs(x);
        EXPECT_EQ(neg.GetSign(), 1 - x.GetSign());
        EXPECT_EQ(neg.GetExponent(), x.GetExponent());
        EXPECT_EQ(neg.GetMantissa(), x.GetMantissa());
        EXPECT_TRUE(Identical(pos, x));
        EXPECT_EQ(mag.GetSign(), 0);
        EXPECT_TRUE(Identical(mag, x.GetSign() ? neg : x));
        EXPECT_TRUE(Identical(-neg, x));
    }
    const BigFP zero(16, 0);
    EXPECT_EQ((-zero).GetSign(), 0);
    EXPECT_TRUE(Identical(-zero, zero));
    EXPECT_TRUE(Identical(abs(zero), zero));
    EXPECT_TRUE(Identical(-BigFP(16, 3), 0.0 - BigFP(16, 3)));
}

// x op= y is x = x op y, bit for bit, with x's width; a throw leaves x as it was.
TEST(FPCompound, SameBitsAsTheBinaryForms)
{
    const std::uint64_t seed = 23;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 400; ++c) {
        const int w = 8 + static_cast<int>(rng() % 40);
        const BigFP a = RandomFP(rng, w, -300, 300), b = RandomFP(rng, w, -300, 300);
        const double d = std::ldexp(static_cast<double>((rng() >> 11) | 1), static_cast<int>(rng() % 100) - 80) *
                         (rng() % 2 ? 1 : -1);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + Fields(a) + ", " +
                     Fields(b) + ", " + std::to_string(d));
        auto same = [&](BigFP x, auto op, const BigFP& want) {
            BigFP& r = op(x);
            EXPECT_EQ(&r, &x);
            EXPECT_TRUE(Identical(x, want)) << Fields(x) << " want " << Fields(want);
        };
        same(a, [&](BigFP& x) -> BigFP& { return x += b; }, a + b);
        same(a, [&](BigFP& x) -> BigFP& { return x -= b; }, a - b);
        same(a, [&](BigFP& x) -> BigFP& { return x *= b; }, a * b);
        same(a, [&](BigFP& x) -> BigFP& { return x /= b; }, a / b);
        same(a, [&](BigFP& x) -> BigFP& { return x += d; }, a + d);
        same(a, [&](BigFP& x) -> BigFP& { return x -= d; }, a - d);
        same(a, [&](BigFP& x) -> BigFP& { return x *= d; }, a * d);
        same(a, [&](BigFP& x) -> BigFP& { return x /= d; }, a / d);
        if (HasFailure()) return;
    }
}

TEST(FPCompound, ThrowLeavesTheTarget)
{
    const BigFP start = BigFP(16, 7) / BigFP(16, 3);
    BigFP x = start;
    EXPECT_THROW(x /= BigFP(16, 0), std::domain_error);
    EXPECT_THROW(x /= 0.0, std::domain_error);
    EXPECT_THROW(x += BigFP(32, 1), std::invalid_argument);
    EXPECT_THROW(x *= std::numeric_limits<double>::quiet_NaN(), std::domain_error);
    EXPECT_TRUE(Identical(x, start));
    BigFP top = std::numeric_limits<BigFP16>::max();
    EXPECT_THROW(top *= 2.0, std::overflow_error);
    EXPECT_TRUE(Identical(top, std::numeric_limits<BigFP16>::max()));

    BigFP p(16, 1), q(32, 1);
    p = q = BigFP(32, 2.5);  // assignment returns the target, which keeps its width
    EXPECT_TRUE(Identical(q, BigFP(32, 2.5)));
    EXPECT_TRUE(Identical(p, BigFP(16, 2.5)));
}

#ifdef BIGFP_HAVE_MPFR

// The double nearest to x, ties to even, subnormals included, from MPFR;
// +-inf beyond the range.
double NearestDouble(const BigFP& x)
{
    const Exact e = ExactOf(x);
    mpfr_t t;
    mpfr_init2(t, 8 * (x.GetWidth() - 4));
    mpfr_set_z(t, e.M.get_mpz_t(), MPFR_RNDN);  // exact
    mpfr_mul_2si(t, t, static_cast<long>(e.E), MPFR_RNDN);
    if (e.sign) mpfr_neg(t, t, MPFR_RNDN);
    const double d = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return d;
}

void ExpectFPToDouble(const BigFP& x, const std::string& where)
{
    const double want = NearestDouble(x);
    if (std::isinf(want))
        EXPECT_THROW(static_cast<void>(static_cast<double>(x)), std::overflow_error) << where << ": " << Fields(x);
    else
        EXPECT_EQ(static_cast<double>(x), want) << where << ": " << Fields(x);
}

TEST(FPConversion, ToDoubleAgainstMpfr)
{
    const std::uint64_t seed = 24;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < 6000; ++c) {
        const int w = 8 + static_cast<int>(rng() % 57);
        // Around the normal range, the subnormals, and beyond either end.
        const BigFP x = RandomFP(rng, w, -1200, 1100);
        ExpectFPToDouble(x, "seed " + std::to_string(seed) + " case " + std::to_string(c));
        if (HasFailure()) return;
    }
    // Ties and near-ties at every place a double ends: the 53rd bit of a
    // normal value, each bit of the subnormals, and the top of the range.
    for (const int w : {12, 16, 32}) {
        for (const i64 lead : {i64{0}, i64{-1022}, i64{-1030}, i64{-1060}, i64{-1074}, i64{-1075}, i64{1023}}) {
            const int keep = static_cast<int>(std::min<i64>(53, lead + 1075));  // bits a double keeps
            for (const int below : {-1, 0, 1}) {
                for (const int odd : {0, 1}) {
                    // keep bits (the last one `odd`), then a half, nudged by `below`.
                    mpz_class kept = keep == 0 ? mpz_class(0) : Pow2(keep - 1);
                    if (keep > 1) kept += odd;
                    mpz_class M = kept * 2 + 1;
                    const int shift = 8 * (w - 4) - 1 - static_cast<int>(BitLength(M));
                    M = (M << static_cast<mp_bitcnt_t>(shift)) + below;
                    const BigFP x = MakeFP(w, 0, M, lead - (BitLength(M) - 1));
                    ExpectFPToDouble(x, "width " + std::to_string(w) + " lead " + std::to_string(lead));
                    ExpectFPToDouble(-x, "negated");
                }
            }
        }
    }
}

#endif  // BIGFP_HAVE_MPFR

// Rows with their doubles written out, whatever the rounding mode.
TEST(FPConversion, ToDoubleRows)
{
    struct Row {
        const char* name;
        int w;
        mpz_class M;
        i64 E;
        double want;
    };
    const Row rows[] = {
        {"one", 16, mpz_class(1), 0, 1.0},
        {"2^53 + 1: tie, to even", 16, Pow2(53) + 1, 0, 9007199254740992.0},
        {"2^53 + 3: tie, to even", 16, Pow2(53) + 3, 0, 9007199254740996.0},
        {"2^-1075: tie with zero, to zero", 16, mpz_class(1), -1075, 0.0},
        {"3 * 2^-1076: 3/4 of the least subnormal, up", 16, mpz_class(3), -1076, std::ldexp(1.0, -1074)},
        {"3 * 2^-1075: 3/2 of it, tie to even", 16, mpz_class(3), -1075, std::ldexp(1.0, -1073)},
        {"(2^-1075) (1 + 2^-80): above the tie, up", 16, Pow2(80) + 1, -1155, std::ldexp(1.0, -1074)},
        {"2^-1100: zero", 16, mpz_class(1), -1100, 0.0},
        {"the least normal double", 8, mpz_class(1), -1022, DBL_MIN},
        {"the largest double", 16, Pow2(53) - 1, 971, DBL_MAX},
        {"the largest double, from 54 bits", 16, Pow2(54) - 2, 970, DBL_MAX},
        {"just below the tie above the largest", 16, (Pow2(54) - 1) * Pow2(40) - 1, 930, DBL_MAX},
    };
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Row& r : rows) {
            const BigFP x = MakeFP(r.w, 0, r.M, r.E);
            EXPECT_EQ(static_cast<double>(x), r.want) << r.name;
            EXPECT_EQ(static_cast<double>(-x), -r.want) << r.name;
        }
        std::fesetround(FE_TONEAREST);
    }
    EXPECT_EQ(static_cast<double>(BigFP(16, 0)), 0.0);
    EXPECT_THROW(static_cast<void>(static_cast<double>(MakeFP(16, 0, Pow2(54) - 1, 970))), std::overflow_error);
    EXPECT_THROW(static_cast<void>(static_cast<double>(MakeFP(16, 1, mpz_class(1), 1024))), std::overflow_error);
    // Every double comes back: BigFP(w, d) is exact from width 11 up.
    std::mt19937_64 rng(25);
    for (int c = 0; c < 2000; ++c) {
        double d;
        const std::uint64_t bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(static_cast<double>(BigFP(11 + c % 30, d)), d) << std::hexfloat << d;
    }
}

// long long(x): truncated toward zero, refused beyond -2^63 .. 2^63 - 1;
// trunc keeps its 32-bit wrapping result beside it.
TEST(FPConversion, ToLongLong)
{
    struct Row {
        const char* name;
        int sign;
        mpz_class M;
        i64 E;
        bool fits;
    };
    const Row rows[] = {
        {"2^63: refused", 0, mpz_class(1), 63, false},
        {"2^63 - 1/2: 2^63 - 1", 0, Pow2(64) - 1, -1, true},
        {"-2^63", 1, mpz_class(1), 63, true},
        {"-(2^63 + 1/2): -2^63", 1, Pow2(64) + 1, -1, true},
        {"-(2^63 + 1): refused", 1, Pow2(63) + 1, 0, false},
        {"0.999: 0", 0, Pow2(40) - 1, -40, true},
        {"-0.999: 0", 1, Pow2(40) - 1, -40, true},
        {"2^1000: refused", 0, mpz_class(1), 1000, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const BigFP x = MakeFP(16, r.sign, r.M, r.E);
        if (r.fits)
            EXPECT_EQ(MpzOf(static_cast<long long>(x)), TruncOf(x));
        else
            EXPECT_THROW(static_cast<void>(static_cast<long long>(x)), std::overflow_error);
    }
    const BigFP ten_billion(16, 1e10);
    EXPECT_EQ(static_cast<long long>(ten_billion), 10000000000LL);
    EXPECT_EQ(trunc(ten_billion), 1410065408);

    const std::uint64_t seed = 26;
    std::mt19937_64 rng(seed);
    const mpz_class lo = MpzOf(LLONG_MIN), hi = MpzOf(LLONG_MAX);
    for (int c = 0; c < 3000; ++c) {
        const int w = 8 + static_cast<int>(rng() % 20);
        const BigFP x = RandomFP(rng, w, -10, 70);
        const mpz_class t = TruncOf(x);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + Fields(x));
        if (t >= lo && t <= hi)
            EXPECT_EQ(MpzOf(static_cast<long long>(x)), t);
        else
            EXPECT_THROW(static_cast<void>(static_cast<long long>(x)), std::overflow_error);
        if (HasFailure()) return;
    }
}

// Equal values of one width hash equally.
TEST(FPHash, EqualValuesEqualHashes)
{
    const std::hash<BigFP> h;
    EXPECT_EQ(h(BigFP(16, 0.5)), h(BigFP(16, "0.5")));
    EXPECT_EQ(h(BigFP(16, 3) / BigFP(16, 3)), h(BigFP(16, 1)));
    EXPECT_EQ(std::hash<BigFP32>{}(BigFP32(2.5)), h(BigFP(32, 2.5)));
    std::unordered_set<BigFP16> set;
    for (int i = -500; i < 500; ++i) set.insert(BigFP16(i) / 8.0);
    for (int i = -500; i < 500; ++i) set.insert(BigFP(16, i * 0.125));  // the same values again
    EXPECT_EQ(set.size(), 1000u);
    std::unordered_set<std::size_t> hashes;
    for (int i = -500; i < 500; ++i) hashes.insert(h(BigFP(16, i) / 8.0));
    EXPECT_EQ(hashes.size(), 1000u);
}

static_assert(std::is_nothrow_move_constructible_v<BigFP>);
static_assert(std::is_nothrow_swappable_v<BigFP>);
static_assert(std::is_nothrow_move_constructible_v<BigFP32>);
static_assert(std::is_nothrow_swappable_v<BigFP16>);
static_assert(!std::is_swappable_with_v<BigFP16&, BigFP&>);
static_assert(!std::is_swappable_with_v<BigFP&, BigFP32&>);

// Up to width 68 the mantissa lives inside the value; above, on the heap.
TEST(FPMove, MovesAndSwaps)
{
    std::mt19937_64 rng(27);
    for (const int wa : {8, 68, 69, 200}) {
        for (const int wb : {16, 68, 69, 300}) {
            SCOPED_TRACE("widths " + std::to_string(wa) + " and " + std::to_string(wb));
            const BigFP xa = RandomFP(rng, wa, -100, 100), xb = RandomFP(rng, wb, -100, 100);
            BigFP a(xa), b(xb);
            swap(a, b);
            EXPECT_TRUE(Identical(a, xb));
            EXPECT_TRUE(Identical(b, xa));

            BigFP moved(std::move(b));
            EXPECT_TRUE(Identical(moved, xa));
            // A moved-from value is a value: the zero of width 8 when its heap
            // mantissa went, else unchanged.
            if (wa > 68)
                EXPECT_TRUE(Identical(b, BigFP(8, 0)));
            else
                EXPECT_TRUE(Identical(b, xa));
            b = 1.5;
            EXPECT_EQ(static_cast<double>(b), 1.5);

            // Move assignment converts to the target's width, as copy assignment does.
            BigFP copied(wb, 0), target(wb, 0);
            copied = xa;
            target = std::move(moved);
            EXPECT_TRUE(Identical(target, copied));
        }
    }
}

BigFP32 Square(const BigFP32& x) { return x * x; }

// The fixed widths behave like double.
TEST(FPFixedWidth, LikeDouble)
{
    BigFP32 zero;
    EXPECT_TRUE(Identical(zero, BigFP(32, 0)));
    BigFP32 a = 2.0, b("2"), i = 3, u = 3u;
    const BigFP16 l = -7LL;
    EXPECT_TRUE(Identical(a, BigFP(32, 2)));
    EXPECT_TRUE(Identical(b, BigFP(32, 2)));
    EXPECT_TRUE(Identical(i, BigFP(32, 3)));
    EXPECT_TRUE(Identical(u, BigFP(32, 3)));
    EXPECT_TRUE(Identical(l, BigFP(16, -7)));
    EXPECT_TRUE(Identical(BigFP32(BigInt(40, "123456789012345678901234567890")),
                          BigFP(32, BigInt(40, "123456789012345678901234567890"))));

    const BigFP32 c = a * b;  // results of arithmetic initialise a fixed width
    EXPECT_TRUE(Identical(c, BigFP(32, 4)));
    EXPECT_TRUE(Identical(Square(BigFP32(1.5)), BigFP(32, 2.25)));

    // From another width as assignment converts: exact when wider, truncated
    // when narrower.
    const BigFP third16 = BigFP(16, 1) / BigFP(16, 3), third32 = BigFP(32, 1) / BigFP(32, 3);
    BigFP assigned16(16, 0), assigned32(32, 0);
    assigned16 = third32;
    assigned32 = third16;
    const BigFP16 narrowed = third32;
    const BigFP32 widened = third16;
    EXPECT_TRUE(Identical(narrowed, assigned16));
    EXPECT_TRUE(Identical(widened, assigned32));

    std::vector<BigFP32> v(3);
    for (const BigFP32& x : v) EXPECT_TRUE(Identical(x, BigFP(32, 0)));
    v.push_back(0.5);
    v[0] += v[3];
    EXPECT_TRUE(Identical(v[0], BigFP(32, 0.5)));

    BigFP16 p, q;
    p = q = BigFP(32, 1.25);
    EXPECT_TRUE(Identical(p, BigFP(16, 1.25)));
    EXPECT_TRUE(Identical(q, BigFP(16, 1.25)));
    q = 3.0;
    using std::swap;
    swap(p, q);
    EXPECT_TRUE(Identical(p, BigFP(16, 3)));
    EXPECT_TRUE(Identical(q, BigFP(16, 1.25)));
}

#ifdef BIGFP_HAVE_MPFR

// Ordinary numeric code, written as for double, at width 32.
TEST(FPFixedWidth, OrdinaryCode)
{
    using L = std::numeric_limits<BigFP32>;
    // Newton's method for sqrt(2), stopping when a step is below 2^-200.
    BigFP32 x = 1.0;
    const BigFP32 tol = ldexp(BigFP32(1.0), -200);
    for (int i = 0; i < 100; ++i) {
        const BigFP32 step = (x * x - 2.0) / (2.0 * x);
        x -= step;
        if (abs(step) < tol) break;
    }
    // e as the sum of 1/k!, until the term is below epsilon.
    BigFP32 e = 0, term = 1;
    for (int k = 1; term > L::epsilon(); ++k) {
        e += term;
        term /= k;
    }
    mpfr_t r, t;
    mpfr_inits2(512, r, t, static_cast<mpfr_ptr>(nullptr));
    auto rel_error = [&](const BigFP& got) {
        const Exact g = ExactOf(got);
        mpfr_set_z(t, g.M.get_mpz_t(), MPFR_RNDN);
        mpfr_mul_2si(t, t, static_cast<long>(g.E), MPFR_RNDN);
        mpfr_sub(t, t, r, MPFR_RNDN);
        mpfr_div(t, t, r, MPFR_RNDN);
        return std::fabs(mpfr_get_d(t, MPFR_RNDN));
    };
    mpfr_sqrt_ui(r, 2, MPFR_RNDN);
    EXPECT_LT(rel_error(x), std::ldexp(1.0, -200));
    mpfr_set_ui(r, 1, MPFR_RNDN);
    mpfr_exp(r, r, MPFR_RNDN);
    EXPECT_LT(rel_error(e), std::ldexp(1.0, -210));
    mpfr_clears(r, t, static_cast<mpfr_ptr>(nullptr));
}

// floor(log10(2^p)) for a real p, from MPFR at 512 bits: far from any integer
// for the exponents checked here.
long FloorLog10Of2Pow(const mpfr_t p)
{
    mpfr_t t;
    mpfr_init2(t, 512);
    mpfr_set_ui(t, 2, MPFR_RNDN);
    mpfr_log10(t, t, MPFR_RNDN);
    mpfr_mul(t, t, p, MPFR_RNDN);
    mpfr_floor(t, t);
    const long f = mpfr_get_si(t, MPFR_RNDN);
    mpfr_clear(t);
    return f;
}

#endif  // BIGFP_HAVE_MPFR

// numeric_limits against the type's actual extremes: the largest and least
// values built from their fields, with the range errors one step beyond them.
template <class T, int W>
void CheckFPLimits()
{
    using L = std::numeric_limits<T>;
    static_assert(L::is_specialized && L::is_signed && !L::is_integer && !L::is_exact && L::is_bounded);
    static_assert(L::radix == 2 && !L::has_infinity && !L::has_quiet_NaN && !L::has_signaling_NaN);
    static_assert(L::round_style == std::round_toward_zero && L::has_denorm == std::denorm_absent);
    const int n = 8 * (W - 4);
    const mpz_class top = Pow2(n - 1) - 1, bottom = Pow2(n - 2);

    const T max = L::max(), min = L::min();
    EXPECT_EQ(max.GetWidth(), W);
    EXPECT_EQ(max.GetExponent(), INT_MAX);
    EXPECT_EQ(ExactOf(max).M, top);
    EXPECT_EQ(min.GetExponent(), 1);
    EXPECT_EQ(ExactOf(min).M, bottom);
    EXPECT_TRUE(Identical(L::lowest(), -max));
    EXPECT_TRUE(Identical(L::denorm_min(), min));
    EXPECT_THROW(max * 2.0, std::overflow_error);
    EXPECT_THROW(max + max, std::overflow_error);
    EXPECT_THROW(min / 2.0, std::underflow_error);
    EXPECT_THROW(ldexp(max, 1), std::overflow_error);
    EXPECT_THROW(ldexp(min, -1), std::underflow_error);

    // digits: the significant bits; max() < 2^max_exponent <= 2 max(), and
    // min() = 2^(min_exponent - 1).
    EXPECT_EQ(L::digits, BitLength(top));
    const Exact hi = ExactOf(max), lo = ExactOf(min);
    EXPECT_EQ(hi.E + BitLength(hi.M), i64{L::max_exponent});
    EXPECT_EQ(lo.E + BitLength(lo.M) - 1, i64{L::min_exponent} - 1);
    EXPECT_EQ(lo.M, Pow2(BitLength(lo.M) - 1));

    // epsilon: the step from 1 to the value after it, the mantissa one more.
    const T one = 1.0, eps = L::epsilon();
    const T next = MakeFP(W, 0, bottom + 1, -(n - 2));
    EXPECT_TRUE(Identical(T(next - one), eps));
    const Exact ee = ExactOf(eps);
    EXPECT_EQ(ee.M, bottom);
    EXPECT_EQ(ee.E + (n - 2), i64{1} - L::digits);

    // digits10: decimal text of that many digits reads and writes back.
    std::mt19937_64 rng(28 + W);
    for (int c = 0; c < 300; ++c) {
        std::string text = "0.";
        text += static_cast<char>('1' + rng() % 9);
        for (int i = 1; i < L::digits10; ++i) text += static_cast<char>('0' + rng() % 10);
        text += 'E';
        text += std::to_string(static_cast<int>(rng() % 61) - 30);
        ASSERT_EQ(to_string(T(text.c_str()), L::digits10), text);
    }
    // max_digits10: enough to read back every value (format_test), and no fewer suffice.
    int misses = 0;
    for (int c = 0; c < 2000 && misses == 0; ++c) {
        const T x = RandomFP(rng, W, -100, 100);
        misses += !Identical(T(to_string(x, L::max_digits10 - 1).c_str()), x);
    }
    EXPECT_GT(misses, 0);

#ifdef BIGFP_HAVE_MPFR
    // min_exponent10: the least k with 10^k >= min(); max_exponent10: the
    // greatest k with 10^k <= max().
    mpfr_t p;
    mpfr_init2(p, 512);
    mpfr_set_si(p, L::min_exponent - 1, MPFR_RNDN);
    EXPECT_EQ(L::min_exponent10, FloorLog10Of2Pow(p) + 1);  // log10 min() is no integer
    mpfr_set_z(p, hi.M.get_mpz_t(), MPFR_RNDN);
    mpfr_log2(p, p, MPFR_RNDN);
    mpfr_add_si(p, p, static_cast<long>(hi.E), MPFR_RNDN);  // log2 max()
    EXPECT_EQ(L::max_exponent10, FloorLog10Of2Pow(p));
    mpfr_clear(p);
#endif
}

TEST(FPLimits, AgainstTheExtremes)
{
    {
        SCOPED_TRACE("BigFP16");
        CheckFPLimits<BigFP16, 16>();
    }
    {
        SCOPED_TRACE("BigFP32");
        CheckFPLimits<BigFP32, 32>();
    }
    static_assert(std::numeric_limits<BigFP16>::digits == 95 && std::numeric_limits<BigFP32>::digits == 223);
    static_assert(std::numeric_limits<BigFP16>::digits10 == 28 && std::numeric_limits<BigFP32>::digits10 == 66);
    static_assert(std::numeric_limits<BigFP16>::max_digits10 == 30 && std::numeric_limits<BigFP32>::max_digits10 == 69);
}

#ifdef BIGFP_HAVE_MPFR

// round_toward_zero: sums of like signs (a - b of unlike ones) and products
// never exceed the exact result in magnitude. (A difference of like signs
// truncates its smaller operand first, a quotient errs on either side: see
// the Limits of FP.h.)
TEST(FPLimits, ArithmeticTruncates)
{
    const std::uint64_t seed = 29;
    std::mt19937_64 rng(seed);
    mpfr_t ea, eb, exact, got;
    mpfr_inits2(2000, ea, eb, exact, got, static_cast<mpfr_ptr>(nullptr));
    auto load = [](mpfr_t t, const BigFP& x) {
        const Exact e = ExactOf(x);
        mpfr_set_z(t, e.M.get_mpz_t(), MPFR_RNDN);
        mpfr_mul_2si(t, t, static_cast<long>(e.E), MPFR_RNDN);
        if (e.sign) mpfr_neg(t, t, MPFR_RNDN);
    };
    for (int c = 0; c < 1000; ++c) {
        const int w = 8 + static_cast<int>(rng() % 30);
        const BigFP a = RandomFP(rng, w, -40, 40), m = RandomFP(rng, w, -40, 40);
        const BigFP b = a.GetSign() == m.GetSign() ? m : -m;  // b has a's sign
        load(ea, a);
        for (int op = 0; op < 3; ++op) {
            load(eb, op == 1 ? -b : b);
            const BigFP r = op == 0 ? a + b : op == 1 ? a - (-b) : a * b;
            if (op == 0)
                mpfr_add(exact, ea, eb, MPFR_RNDN);
            else if (op == 1)
                mpfr_sub(exact, ea, eb, MPFR_RNDN);
            else
                mpfr_mul(exact, ea, eb, MPFR_RNDN);
            load(got, r);
            EXPECT_LE(mpfr_cmpabs(got, exact), 0)
                << "seed " << seed << " case " << c << " op " << op << ": " << Fields(a) << ", " << Fields(b);
            EXPECT_TRUE(mpfr_sgn(got) == 0 || mpfr_sgn(got) == mpfr_sgn(exact));
        }
        if (HasFailure()) break;
    }
    mpfr_clears(ea, eb, exact, got, static_cast<mpfr_ptr>(nullptr));
}

#endif  // BIGFP_HAVE_MPFR

}  // namespace
