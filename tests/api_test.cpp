// api_test.cpp: BigInt and BigFP used as a C++ programmer uses built-in
// numbers: construction from every integer type, sign and compound
// operators, conversions to double, long long and between the two classes,
// moves and swaps, hashing, the fixed widths and their numeric_limits.
//
// Oracles: GMP for every integer value (each expectation is the exact value,
// reduced as the documented rule says), MPFR's correctly rounded conversion to
// double (mpfr_get_d, round to nearest), and the type's own extreme values,
// built from their fields and checked against the range the exceptions draw.
// Values go in and come out through the shared bridge (tests/support), never
// through the decimal text. Random cases print their seed; BIGFP_TEST_SCALE
// scales their counts.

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

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using namespace support;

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

// E of x = (-1)^sign * M * 2^E.
i64 UnitExponent(const BigFP& x) { return i64{x.GetExponent()} - kBias; }

// trunc(x) as an integer, exactly (for exponents GMP can hold).
mpz_class TruncOf(const BigFP& x)
{
    const mpz_class M = mantissa_of(x);
    const i64 E = UnitExponent(x);
    const mpz_class t = E >= 0 ? shl(M, E) : TruncShift(M, static_cast<long>(-E));
    return x.GetSign() ? mpz_class(-t) : t;
}

// A random value of width w whose magnitude lies in [2^lo, 2^hi), its
// mantissa biased (support/operands.h).
BigFP RandomFP(Rng& rng, int w, i64 lo, i64 hi) { return in_binades(rng, w, lo, hi - 1); }

// ===================================================================================
// BigInt

// Every integer type is read as the number it holds (bool and the character
// types included), sign- or zero-extended, then kept modulo 256^n.
template <class T>
void CheckIntFrom(Rng& rng)
{
    std::vector<T> values{T(0), T(1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    if constexpr (std::is_signed_v<T>) values.push_back(T(-1));
    for (int i = 0; i < 20; ++i) values.push_back(static_cast<T>(rng.next()));
    for (const int n : {4, 5, 8, 9, 16, 33, 100}) {
        for (const T v : values) {
            const BigInt x(n, v);
            ASSERT_EQ(x.GetSize(), n);
            ASSERT_EQ(value_of(x), wrap(MpzOf(v), n)) << "width " << n << " value " << MpzOf(v).get_str();
        }
    }
}

TEST(IntConstruction, EveryIntegerType)
{
    Rng rng(11);
    SCOPED_TRACE("seed 11");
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
    EXPECT_EQ(value_of(BigInt(16, 1u)), 1);
    EXPECT_EQ(value_of(BigInt(16, 5L)), 5);
    EXPECT_EQ(value_of(BigInt(16, std::size_t{5})), 5);
    EXPECT_EQ(value_of(BigInt(16, -5LL)), -5);
}

// x op= y gives x = x op y: the binary result at its own width (a product has
// the average width), then assigned to x's width.
TEST(IntCompound, AgainstGmp)
{
    const std::uint64_t seed = 12;
    Rng rng(seed);
    for (int c = 0; c < scaled(3000); ++c) {
        const int na = 4 + static_cast<int>(rng.next() % 40), nb = 4 + static_cast<int>(rng.next() % 40);
        const mpz_class a = wrap(int_of_bits(rng, 8 * na), na), b = wrap(int_of_bits(rng, 8 * nb), nb);
        const int v = static_cast<int>(rng.next());
        const int s = static_cast<int>(rng.next() % static_cast<std::uint64_t>(8 * na + 20)) - 10;
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + a.get_str() + " (w" +
                     std::to_string(na) + "), " + b.get_str() + " (w" + std::to_string(nb) + "), " +
                     std::to_string(v) + ", shift " + std::to_string(s));
        const BigInt B = make_int(nb, b);
        auto check = [&](auto op, const mpz_class& want) {
            BigInt x = make_int(na, a);
            BigInt& r = op(x);
            EXPECT_EQ(&r, &x);
            EXPECT_EQ(x.GetSize(), na);
            EXPECT_EQ(value_of(x), wrap(want, na));
        };
        const mpz_class vz = v;
        const mpz_class b_at_a = wrap(vz, na);  // an int is sign-extended to a's width
        check([&](BigInt& x) -> BigInt& { return x += B; }, a + b);
        check([&](BigInt& x) -> BigInt& { return x -= B; }, a - b);
        check([&](BigInt& x) -> BigInt& { return x *= B; }, wrap(a * b, (na + nb) / 2));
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
    EXPECT_EQ(value_of(x), 77);
    BigInt p(4, 1), q(4, 2);
    p = q = BigInt(16, 9);  // assignment returns the target
    EXPECT_EQ(value_of(p), 9);
    EXPECT_EQ(value_of(q), 9);
}

// -a and abs(a) modulo 256^n: the most negative value is its own negation.
TEST(IntSign, NegationAndAbsolute)
{
    Rng rng(13);
    SCOPED_TRACE("seed 13");
    for (const int n : {4, 5, 8, 16, 31, 64, 65, 100}) {
        std::vector<mpz_class> values{0, 1, -1, min_of(n), max_of(n), min_of(n) + 1};
        for (int i = 0; i < 50; ++i) values.push_back(wrap(int_of_bits(rng, 8 * n), n));
        for (const mpz_class& v : values) {
            SCOPED_TRACE("width " + std::to_string(n) + " value " + v.get_str());
            const BigInt a = make_int(n, v);
            const BigInt neg = -a, pos = +a, mag = abs(a);
            EXPECT_EQ(neg.GetSize(), n);
            EXPECT_EQ(value_of(neg), wrap(-v, n));
            EXPECT_EQ(value_of(pos), v);
            EXPECT_EQ(value_of(mag), wrap(abs(v), n));
        }
    }
}

// long long(a) is exact within -2^63 .. 2^63 - 1 at every width, and refused
// beyond it.
TEST(IntConversion, ToLongLong)
{
    const mpz_class lo = MpzOf(LLONG_MIN), hi = MpzOf(LLONG_MAX);
    Rng rng(14);
    SCOPED_TRACE("seed 14");
    for (const int n : {4, 7, 8, 9, 16, 40}) {
        std::vector<mpz_class> values{0, 1, -1, lo, hi, lo - 1, hi + 1, pow2(64), -pow2(64), pow2(63) + pow2(70)};
        for (int i = 0; i < 100; ++i) values.push_back(int_of_bits(rng, 8 * n));
        for (const mpz_class& raw : values) {
            const mpz_class v = wrap(raw, n);
            SCOPED_TRACE("width " + std::to_string(n) + " value " + v.get_str());
            const BigInt a = make_int(n, v);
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
    Mpfr t(std::max<long>(2, bit_length(v)));
    mpfr_set_z(t, v.get_mpz_t(), MPFR_RNDN);  // exact
    return t.d();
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
    const mpz_class p53 = pow2(53);
    const std::vector<mpz_class> hard{
        p53 + 1,                                     // tie, to the even 2^53
        p53 + 3,                                     // tie, to the even 2^53 + 4
        ((p53 + 1) << 40) + 1,                       // just above a tie: up
        ((p53 + 1) << 40) - 1,                       // just below a tie: down
        ((p53 + 1) << 900) + 1,                      // the sticky bit 900 places below
        (p53 - 1) << 971,                            // the largest double
        pow2(1024) - pow2(970) - 1,                  // rounds to the largest double
        pow2(1024) - pow2(970),                      // a tie with 2^1024: beyond the range
        pow2(1100),                                  // far beyond
    };
    for (const mpz_class& h : hard) {
        for (const mpz_class& v : {h, mpz_class(-h)}) ExpectIntToDouble(make_int(160, v), v);
    }
    const std::uint64_t seed = 15;
    Rng rng(seed);
    for (int c = 0; c < scaled(3000); ++c) {
        const int n = 4 + static_cast<int>(rng.next() % 150);
        const mpz_class v = wrap(int_of_bits(rng, 8 * n), n);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c));
        ExpectIntToDouble(make_int(n, v), v);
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
        {"2^31 - 1/2 at width 4: 2^31 - 1", 4, 0, pow2(32) - 1, -1, true},
        {"2^31 at width 4: refused", 4, 0, mpz_class(1), 31, false},
        {"-2^31 at width 4: the most negative value", 4, 1, mpz_class(1), 31, true},
        {"-(2^31 + 1/2) at width 4: truncated to -2^31", 4, 1, pow2(32) + 1, -1, true},
        {"-(2^31 + 1) at width 4: refused", 4, 1, pow2(31) + 1, 0, false},
        {"2^-1000: zero", 4, 0, mpz_class(3), -1001, true},
        {"-0.75: zero", 8, 1, mpz_class(3), -2, true},
        {"-5 * 2^98 at width 13", 13, 1, mpz_class(5), 98, true},
        {"-5 * 2^98 at width 12: refused", 12, 1, mpz_class(5), 98, false},
        {"2^1000 at width 100: refused", 100, 0, mpz_class(1), 1000, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const BigFP x = make_fp(w, r.sign, r.M, r.E);
        const mpz_class t = TruncOf(x);
        const bool fits = t >= min_of(r.n) && t <= max_of(r.n);
        ASSERT_EQ(fits, r.fits);
        if (fits) {
            const BigInt b(r.n, x);
            EXPECT_EQ(b.GetSize(), r.n);
            EXPECT_EQ(value_of(b), t);
        } else {
            EXPECT_THROW(BigInt(r.n, x), std::overflow_error);
        }
    }
    const std::uint64_t seed = 16;
    Rng rng(seed);
    for (int c = 0; c < scaled(3000); ++c) {
        const int fw = 8 + static_cast<int>(rng.next() % 40), n = 4 + static_cast<int>(rng.next() % 40);
        const BigFP x = RandomFP(rng, fw, -20, 8 * n + 10);
        const mpz_class t = TruncOf(x);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + show(x) + " at width " +
                     std::to_string(n));
        if (t >= min_of(n) && t <= max_of(n))
            EXPECT_EQ(value_of(BigInt(n, x)), t);
        else
            EXPECT_THROW(BigInt(n, x), std::overflow_error);
        if (HasFailure()) return;
    }
}

// Equal values hash equally whatever their widths, as == compares them.
TEST(IntHash, EqualValuesAcrossWidths)
{
    const std::hash<BigInt> h;
    Rng rng(17);
    SCOPED_TRACE("seed 17");
    for (int c = 0; c < scaled(500); ++c) {
        const mpz_class v = int_of_bits(rng, 60);
        const BigInt a = make_int(8, v), b = make_int(16, v), d = make_int(100, v);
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

// Inline digits (up to 128 bytes) and heap arrays, in every combination.
TEST(IntMove, MovesAndSwaps)
{
    Rng rng(18);
    SCOPED_TRACE("seed 18");
    for (const int na : {8, 64, 65, 128, 129, 200}) {
        for (const int nb : {4, 64, 65, 128, 129, 300}) {
            SCOPED_TRACE("widths " + std::to_string(na) + " and " + std::to_string(nb));
            const mpz_class va = wrap(int_of_bits(rng, 8 * na), na), vb = wrap(int_of_bits(rng, 8 * nb), nb);
            BigInt a = make_int(na, va), b = make_int(nb, vb);
            swap(a, b);
            EXPECT_EQ(a.GetSize(), nb);
            EXPECT_EQ(value_of(a), vb);
            EXPECT_EQ(b.GetSize(), na);
            EXPECT_EQ(value_of(b), va);
            a.swap(a);
            EXPECT_EQ(value_of(a), vb);

            BigInt moved(std::move(b));
            EXPECT_EQ(moved.GetSize(), na);
            EXPECT_EQ(value_of(moved), va);
            // A moved-from value is still a value: a zero of width 4 when its
            // heap array went, else unchanged.
            if (na > 128) {
                EXPECT_EQ(b.GetSize(), 4);
                EXPECT_EQ(value_of(b), 0);
            } else {
                EXPECT_EQ(value_of(b), va);
            }
            b = BigInt(8, 5);
            EXPECT_EQ(value_of(b), 5);

            // Move assignment keeps the target's width, as copy assignment does.
            BigInt target = make_int(nb, 1);
            target = std::move(moved);
            EXPECT_EQ(target.GetSize(), nb);
            EXPECT_EQ(value_of(target), wrap(va, nb));
        }
    }
}

BigInt32 Square(const BigInt32& x) { return x * x; }

// The fixed widths behave like built-in integers.
TEST(IntFixedWidth, LikeBuiltInIntegers)
{
    BigInt16 zero;
    EXPECT_EQ(zero.GetSize(), 16);
    EXPECT_EQ(value_of(zero), 0);
    BigInt32 a = 5, b = 5ull, c = -3LL, d = 'A';
    BigInt16 e = 2.9, f("123456789012345678901234567890");
    EXPECT_EQ(value_of(a), 5);
    EXPECT_EQ(value_of(b), 5);
    EXPECT_EQ(value_of(c), -3);
    EXPECT_EQ(value_of(d), 65);
    EXPECT_EQ(value_of(e), 2);
    EXPECT_EQ(value_of(f), mpz_class("123456789012345678901234567890"));

    const mpz_class big = pow2(200) + 12345;
    const BigInt16 g = make_int(40, big);  // converted as assignment converts: modulo 256^16
    EXPECT_EQ(g.GetSize(), 16);
    EXPECT_EQ(value_of(g), wrap(big, 16));
    const BigInt32 h = a * c + 1;  // results of arithmetic initialise a fixed width
    EXPECT_EQ(value_of(h), -14);
    EXPECT_EQ(value_of(Square(BigInt32(1) << 100)), pow2(200));
    const BigInt16 from_fp(BigFP(16, -7.75));
    EXPECT_EQ(value_of(from_fp), -7);

    std::vector<BigInt32> v(3);
    for (const BigInt32& x : v) {
        EXPECT_EQ(x.GetSize(), 32);
        EXPECT_EQ(value_of(x), 0);
    }
    v.push_back(7);
    v[0] += v[3];
    EXPECT_EQ(value_of(v[0]), 7);

    BigInt16 p, q;
    p = q = 42;
    EXPECT_EQ(value_of(p), 42);
    EXPECT_EQ(value_of(q), 42);
    p = BigInt(4, -1);
    EXPECT_EQ(p.GetSize(), 16);
    EXPECT_EQ(value_of(p), -1);
    using std::swap;
    swap(p, q);
    EXPECT_EQ(value_of(p), 42);
    EXPECT_EQ(value_of(q), -1);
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
    EXPECT_EQ(value_of(max), max_of(W));
    EXPECT_EQ(value_of(min), min_of(W));
    EXPECT_EQ(value_of(L::lowest()), min_of(W));
    // The extremes: one step beyond either wraps to the other.
    EXPECT_EQ(value_of(T(max + 1)), min_of(W));
    EXPECT_EQ(value_of(T(min - 1)), max_of(W));
    // digits: the value bits; digits10: every number of that many decimal
    // digits fits, not every one of one more.
    EXPECT_EQ(L::digits, bit_length(max_of(W)));
    mpz_class p10;
    mpz_ui_pow_ui(p10.get_mpz_t(), 10, static_cast<unsigned long>(L::digits10));
    EXPECT_LE(p10 - 1, max_of(W));
    EXPECT_GT(p10 * 10 - 1, max_of(W));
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
void CheckFPFrom(Rng& rng)
{
    std::vector<T> values{T(0), T(1), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    if constexpr (std::is_signed_v<T>) values.push_back(T(-1));
    for (int i = 0; i < 20; ++i) values.push_back(static_cast<T>(rng.next() >> (rng.next() % 64)));
    for (const int w : {8, 9, 11, 12, 13, 16}) {
        const int n = 8 * (w - 4);
        for (const T v : values) {
            const mpz_class z = MpzOf(v);
            const mpz_class mag = abs(z);
            const long drop = std::max(0L, bit_length(mag) - (n - 1));
            const mpz_class want_mag = TruncShift(mag, drop) << static_cast<mp_bitcnt_t>(drop);
            const BigFP x(w, v);
            ASSERT_EQ(x.GetWidth(), w);
            ASSERT_EQ(TruncOf(x), z < 0 ? mpz_class(-want_mag) : want_mag)
                << "width " << w << " value " << z.get_str() << ": " << show(x);
        }
    }
}

TEST(FPConstruction, EveryIntegerType)
{
    Rng rng(21);
    SCOPED_TRACE("seed 21");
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
    EXPECT_TRUE(Same(BigFP(32, 1u), BigFP(32, 1)));
    EXPECT_TRUE(Same(BigFP(32, 5L), BigFP(32, 5)));
    EXPECT_TRUE(Same(BigFP(32, std::size_t{5}), BigFP(32, 5)));
    EXPECT_TRUE(Same(BigFP(16, -5LL), BigFP(16, -5)));
}

// -x and abs(x) change only the sign, and zero stays +0.
TEST(FPSign, NegationAndAbsolute)
{
    const std::uint64_t seed = 22;
    Rng rng(seed);
    for (int c = 0; c < scaled(500); ++c) {
        const int w = 8 + static_cast<int>(rng.next() % 60);
        const BigFP x = RandomFP(rng, w, -5000, 5000);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + show(x));
        const BigFP neg = -x, pos = +x, mag = abs(x);
        EXPECT_EQ(neg.GetSign(), 1 - x.GetSign());
        EXPECT_EQ(neg.GetExponent(), x.GetExponent());
        EXPECT_EQ(neg.GetMantissa(), x.GetMantissa());
        EXPECT_TRUE(Same(pos, x));
        EXPECT_EQ(mag.GetSign(), 0);
        EXPECT_TRUE(Same(mag, x.GetSign() ? neg : x));
        EXPECT_TRUE(Same(-neg, x));
    }
    const BigFP zero(16, 0);
    EXPECT_EQ((-zero).GetSign(), 0);
    EXPECT_TRUE(Same(-zero, zero));
    EXPECT_TRUE(Same(abs(zero), zero));
    EXPECT_TRUE(Same(-BigFP(16, 3), 0.0 - BigFP(16, 3)));
}

// x op= y is x = x op y, bit for bit, with x's width; a throw leaves x as it was.
TEST(FPCompound, SameBitsAsTheBinaryForms)
{
    const std::uint64_t seed = 23;
    Rng rng(seed);
    // The widths with their own paths (16 and 32; on the stack up to 68; on
    // the heap beyond) and random ones; a zero operand now and then.
    const int widths[] = {8, 9, 12, 16, 20, 32, 33, 47, 68, 69, 100, 132, 133, 200};
    for (int c = 0; c < scaled(600); ++c) {
        const int w = c % 3 ? widths[rng.next() % std::size(widths)] : 8 + static_cast<int>(rng.next() % 40);
        const BigFP a = c % 17 == 5 ? BigFP(w, 0) : RandomFP(rng, w, -300, 300);
        const BigFP b = c % 13 == 7 ? BigFP(w, 0) : RandomFP(rng, w, -300, 300);
        const double d = std::ldexp(static_cast<double>((rng.next() >> 11) | 1), static_cast<int>(rng.next() % 100) - 80) *
                         (rng.next() % 2 ? 1 : -1);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + show(a) + ", " +
                     show(b) + ", " + std::to_string(d));
        auto same = [&](BigFP x, auto op, const BigFP& want) {
            BigFP& r = op(x);
            EXPECT_EQ(&r, &x);
            EXPECT_TRUE(Same(x, want)) << show(x) << " want " << show(want);
        };
        same(a, [&](BigFP& x) -> BigFP& { return x += b; }, a + b);
        same(a, [&](BigFP& x) -> BigFP& { return x -= b; }, a - b);
        same(a, [&](BigFP& x) -> BigFP& { return x *= b; }, a * b);
        if (!is_zero(b)) same(a, [&](BigFP& x) -> BigFP& { return x /= b; }, a / b);
        same(a, [&](BigFP& x) -> BigFP& { return x += d; }, a + d);
        same(a, [&](BigFP& x) -> BigFP& { return x -= d; }, a - d);
        same(a, [&](BigFP& x) -> BigFP& { return x *= d; }, a * d);
        same(a, [&](BigFP& x) -> BigFP& { return x /= d; }, a / d);
        // The target as the operand too: both operands are read before x is written.
        same(a, [&](BigFP& x) -> BigFP& { return x += x; }, a + a);
        same(a, [&](BigFP& x) -> BigFP& { return x -= x; }, a - a);
        same(a, [&](BigFP& x) -> BigFP& { return x *= x; }, a * a);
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
    EXPECT_TRUE(Same(x, start));
    // Beyond the range through every compound form and path (widths 16 and 32
    // with constant sizes, 20 on the stack, 100 on the heap).
    for (const int w : {16, 20, 32, 100}) {
        SCOPED_TRACE("width " + std::to_string(w));
        BigFP big = ldexp(BigFP(w, 1.5), (1 << 30) - 2);  // then doubled up to the top binade
        for (;;) {
            try {
                big = ldexp(big, 1);
            } catch (const std::overflow_error&) {
                break;
            }
        }
        const BigFP tiny = ldexp(BigFP(w, 1.5), -(1 << 29));
        BigFP y = big;
        EXPECT_THROW(y *= 2.0, std::overflow_error);
        EXPECT_THROW(y *= big, std::overflow_error);
        EXPECT_THROW(y += big, std::overflow_error);
        EXPECT_THROW(y -= -big, std::overflow_error);
        EXPECT_TRUE(Same(y, big));
        BigFP t = tiny;
        EXPECT_THROW(t *= tiny, std::underflow_error);
        EXPECT_TRUE(Same(t, tiny));
    }

    BigFP p(16, 1), q(32, 1);
    p = q = BigFP(32, 2.5);  // assignment returns the target, which keeps its width
    EXPECT_TRUE(Same(q, BigFP(32, 2.5)));
    EXPECT_TRUE(Same(p, BigFP(16, 2.5)));
}

#ifdef BIGFP_HAVE_MPFR

// The double nearest to x, ties to even, subnormals included, from MPFR;
// +-inf beyond the range.
double NearestDouble(const BigFP& x)
{
    Mpfr t(mbits(x.GetWidth()));
    to_mpfr(t, x);  // exact
    return t.d();
}

void ExpectFPToDouble(const BigFP& x, const std::string& where)
{
    const double want = NearestDouble(x);
    if (std::isinf(want))
        EXPECT_THROW(static_cast<void>(static_cast<double>(x)), std::overflow_error) << where << ": " << show(x);
    else
        EXPECT_EQ(static_cast<double>(x), want) << where << ": " << show(x);
}

TEST(FPConversion, ToDoubleAgainstMpfr)
{
    const std::uint64_t seed = 24;
    Rng rng(seed);
    for (int c = 0; c < scaled(6000); ++c) {
        const int w = 8 + static_cast<int>(rng.next() % 57);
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
                    mpz_class kept = keep == 0 ? mpz_class(0) : pow2(keep - 1);
                    if (keep > 1) kept += odd;
                    mpz_class M = kept * 2 + 1;
                    const int shift = 8 * (w - 4) - 1 - static_cast<int>(bit_length(M));
                    M = (M << static_cast<mp_bitcnt_t>(shift)) + below;
                    const BigFP x = make_fp(w, 0, M, lead - (bit_length(M) - 1));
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
        {"2^53 + 1: tie, to even", 16, pow2(53) + 1, 0, 9007199254740992.0},
        {"2^53 + 3: tie, to even", 16, pow2(53) + 3, 0, 9007199254740996.0},
        {"2^-1075: tie with zero, to zero", 16, mpz_class(1), -1075, 0.0},
        {"3 * 2^-1076: 3/4 of the least subnormal, up", 16, mpz_class(3), -1076, std::ldexp(1.0, -1074)},
        {"3 * 2^-1075: 3/2 of it, tie to even", 16, mpz_class(3), -1075, std::ldexp(1.0, -1073)},
        {"(2^-1075) (1 + 2^-80): above the tie, up", 16, pow2(80) + 1, -1155, std::ldexp(1.0, -1074)},
        {"2^-1100: zero", 16, mpz_class(1), -1100, 0.0},
        {"the least normal double", 8, mpz_class(1), -1022, DBL_MIN},
        {"the largest double", 16, pow2(53) - 1, 971, DBL_MAX},
        {"the largest double, from 54 bits", 16, pow2(54) - 2, 970, DBL_MAX},
        {"just below the tie above the largest", 16, (pow2(54) - 1) * pow2(40) - 1, 930, DBL_MAX},
    };
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Row& r : rows) {
            const BigFP x = make_fp(r.w, 0, r.M, r.E);
            EXPECT_EQ(static_cast<double>(x), r.want) << r.name;
            EXPECT_EQ(static_cast<double>(-x), -r.want) << r.name;
        }
        std::fesetround(FE_TONEAREST);
    }
    EXPECT_EQ(static_cast<double>(BigFP(16, 0)), 0.0);
    EXPECT_THROW(static_cast<void>(static_cast<double>(make_fp(16, 0, pow2(54) - 1, 970))), std::overflow_error);
    EXPECT_THROW(static_cast<void>(static_cast<double>(make_fp(16, 1, mpz_class(1), 1024))), std::overflow_error);
    // Every double comes back: BigFP(w, d) is exact from width 11 up.
    Rng rng(25);
    SCOPED_TRACE("seed 25");
    for (int c = 0; c < scaled(2000); ++c) {
        double d;
        const std::uint64_t bits = rng.next();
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
        {"2^63 - 1/2: 2^63 - 1", 0, pow2(64) - 1, -1, true},
        {"-2^63", 1, mpz_class(1), 63, true},
        {"-(2^63 + 1/2): -2^63", 1, pow2(64) + 1, -1, true},
        {"-(2^63 + 1): refused", 1, pow2(63) + 1, 0, false},
        {"0.999: 0", 0, pow2(40) - 1, -40, true},
        {"-0.999: 0", 1, pow2(40) - 1, -40, true},
        {"2^1000: refused", 0, mpz_class(1), 1000, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const BigFP x = make_fp(16, r.sign, r.M, r.E);
        if (r.fits)
            EXPECT_EQ(MpzOf(static_cast<long long>(x)), TruncOf(x));
        else
            EXPECT_THROW(static_cast<void>(static_cast<long long>(x)), std::overflow_error);
    }
    const BigFP ten_billion(16, 1e10);
    EXPECT_EQ(static_cast<long long>(ten_billion), 10000000000LL);
    EXPECT_EQ(trunc(ten_billion), 1410065408);

    const std::uint64_t seed = 26;
    Rng rng(seed);
    const mpz_class lo = MpzOf(LLONG_MIN), hi = MpzOf(LLONG_MAX);
    for (int c = 0; c < scaled(3000); ++c) {
        const int w = 8 + static_cast<int>(rng.next() % 20);
        const BigFP x = RandomFP(rng, w, -10, 70);
        const mpz_class t = TruncOf(x);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(c) + ": " + show(x));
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
    Rng rng(27);
    SCOPED_TRACE("seed 27");
    for (const int wa : {8, 68, 69, 132, 133, 200}) {
        for (const int wb : {16, 68, 69, 132, 133, 300}) {
            SCOPED_TRACE("widths " + std::to_string(wa) + " and " + std::to_string(wb));
            const BigFP xa = RandomFP(rng, wa, -100, 100), xb = RandomFP(rng, wb, -100, 100);
            BigFP a(xa), b(xb);
            swap(a, b);
            EXPECT_TRUE(Same(a, xb));
            EXPECT_TRUE(Same(b, xa));

            BigFP moved(std::move(b));
            EXPECT_TRUE(Same(moved, xa));
            // A moved-from value is a value: the zero of width 8 when its heap
            // mantissa went, else unchanged.
            if (wa > 132)
                EXPECT_TRUE(Same(b, BigFP(8, 0)));
            else
                EXPECT_TRUE(Same(b, xa));
            b = 1.5;
            EXPECT_EQ(static_cast<double>(b), 1.5);

            // Move assignment converts to the target's width, as copy assignment does.
            BigFP copied(wb, 0), target(wb, 0);
            copied = xa;
            target = std::move(moved);
            EXPECT_TRUE(Same(target, copied));

            // At one width: up to 132 a copy (src keeps its value), beyond an
            // exchange (src gets the target's).
            BigFP src(xa), dst(wa, 3);
            dst = std::move(src);
            EXPECT_TRUE(Same(dst, xa));
            EXPECT_TRUE(Same(src, wa > 132 ? BigFP(wa, 3) : xa));
        }
    }
}

BigFP32 Square(const BigFP32& x) { return x * x; }

// The fixed widths behave like double.
TEST(FPFixedWidth, LikeDouble)
{
    BigFP32 zero;
    EXPECT_TRUE(Same(zero, BigFP(32, 0)));
    BigFP32 a = 2.0, b("2"), i = 3, u = 3u;
    const BigFP16 l = -7LL;
    EXPECT_TRUE(Same(a, BigFP(32, 2)));
    EXPECT_TRUE(Same(b, BigFP(32, 2)));
    EXPECT_TRUE(Same(i, BigFP(32, 3)));
    EXPECT_TRUE(Same(u, BigFP(32, 3)));
    EXPECT_TRUE(Same(l, BigFP(16, -7)));
    EXPECT_TRUE(Same(BigFP32(BigInt(40, "123456789012345678901234567890")),
                          BigFP(32, BigInt(40, "123456789012345678901234567890"))));

    const BigFP32 c = a * b;  // results of arithmetic initialise a fixed width
    EXPECT_TRUE(Same(c, BigFP(32, 4)));
    EXPECT_TRUE(Same(Square(BigFP32(1.5)), BigFP(32, 2.25)));

    // From another width as assignment converts: exact when wider, truncated
    // when narrower.
    const BigFP third16 = BigFP(16, 1) / BigFP(16, 3), third32 = BigFP(32, 1) / BigFP(32, 3);
    BigFP assigned16(16, 0), assigned32(32, 0);
    assigned16 = third32;
    assigned32 = third16;
    const BigFP16 narrowed = third32;
    const BigFP32 widened = third16;
    EXPECT_TRUE(Same(narrowed, assigned16));
    EXPECT_TRUE(Same(widened, assigned32));

    std::vector<BigFP32> v(3);
    for (const BigFP32& x : v) EXPECT_TRUE(Same(x, BigFP(32, 0)));
    v.push_back(0.5);
    v[0] += v[3];
    EXPECT_TRUE(Same(v[0], BigFP(32, 0.5)));

    BigFP16 p, q;
    p = q = BigFP(32, 1.25);
    EXPECT_TRUE(Same(p, BigFP(16, 1.25)));
    EXPECT_TRUE(Same(q, BigFP(16, 1.25)));
    q = 3.0;
    using std::swap;
    swap(p, q);
    EXPECT_TRUE(Same(p, BigFP(16, 3)));
    EXPECT_TRUE(Same(q, BigFP(16, 1.25)));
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
    Mpfr r(512);
    mpfr_sqrt_ui(r, 2, MPFR_RNDN);
    EXPECT_GT(correct_bits(x, r, 512), 200.0);
    mpfr_set_ui(r, 1, MPFR_RNDN);
    mpfr_exp(r, r, MPFR_RNDN);
    EXPECT_GT(correct_bits(e, r, 512), 210.0);
}

// floor(log10(2^p)) for a real p, from MPFR at 512 bits: far from any integer
// for the exponents checked here.
long FloorLog10Of2Pow(mpfr_srcptr p)
{
    Mpfr t(512);
    mpfr_set_ui(t, 2, MPFR_RNDN);
    mpfr_log10(t, t, MPFR_RNDN);
    mpfr_mul(t, t, p, MPFR_RNDN);
    mpfr_floor(t, t);
    return mpfr_get_si(t, MPFR_RNDN);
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
    const mpz_class top = pow2(n - 1) - 1, bottom = pow2(n - 2);

    const T max = L::max(), min = L::min();
    EXPECT_EQ(max.GetWidth(), W);
    EXPECT_EQ(max.GetExponent(), INT_MAX);
    EXPECT_EQ(mantissa_of(max), top);
    EXPECT_EQ(min.GetExponent(), 1);
    EXPECT_EQ(mantissa_of(min), bottom);
    EXPECT_TRUE(Same(L::lowest(), -max));
    EXPECT_TRUE(Same(L::denorm_min(), min));
    EXPECT_THROW(max * 2.0, std::overflow_error);
    EXPECT_THROW(max + max, std::overflow_error);
    EXPECT_THROW(min / 2.0, std::underflow_error);
    EXPECT_THROW(ldexp(max, 1), std::overflow_error);
    EXPECT_THROW(ldexp(min, -1), std::underflow_error);

    // digits: the significant bits; max() < 2^max_exponent <= 2 max(), and
    // min() = 2^(min_exponent - 1).
    EXPECT_EQ(L::digits, bit_length(top));
    EXPECT_EQ(UnitExponent(max) + bit_length(mantissa_of(max)), i64{L::max_exponent});
    EXPECT_EQ(UnitExponent(min) + bit_length(mantissa_of(min)) - 1, i64{L::min_exponent} - 1);

    // epsilon: the step from 1 to the value after it, the mantissa one more.
    const T one = 1.0, eps = L::epsilon();
    const T next = make_fp(W, 0, bottom + 1, -(n - 2));
    EXPECT_TRUE(Same(T(next - one), eps));
    EXPECT_EQ(mantissa_of(eps), bottom);
    EXPECT_EQ(UnitExponent(eps) + (n - 2), i64{1} - L::digits);

    // digits10: decimal text of that many digits reads and writes back.
    Rng rng(28 + W);
    SCOPED_TRACE("seed " + std::to_string(28 + W));
    for (int c = 0; c < scaled(300); ++c) {
        std::string text = "0.";
        text += static_cast<char>('1' + rng.next() % 9);
        for (int i = 1; i < L::digits10; ++i) text += static_cast<char>('0' + rng.next() % 10);
        text += 'E';
        text += std::to_string(static_cast<int>(rng.next() % 61) - 30);
        ASSERT_EQ(to_string(T(text.c_str()), L::digits10), text);
    }
    // max_digits10: enough to read back every value (format_test), and no
    // fewer suffice: a search from its own seed stops at the first value that
    // max_digits10 - 1 digits fail to read back.
    Rng search(128 + W);
    int misses = 0;
    for (int c = 0; c < 2000 && misses == 0; ++c) {
        const T x = RandomFP(search, W, -100, 100);
        misses += Same(T(to_string(x, L::max_digits10 - 1).c_str()), x) ? 0 : 1;
    }
    EXPECT_GT(misses, 0) << "seed " << 128 + W;

#ifdef BIGFP_HAVE_MPFR
    // min_exponent10: the least k with 10^k >= min(); max_exponent10: the
    // greatest k with 10^k <= max().
    Mpfr p(512);
    mpfr_set_si(p, L::min_exponent - 1, MPFR_RNDN);
    EXPECT_EQ(L::min_exponent10, FloorLog10Of2Pow(p) + 1);  // log10 min() is no integer
    mpfr_set_z(p, mantissa_of(max).get_mpz_t(), MPFR_RNDN);
    mpfr_log2(p, p, MPFR_RNDN);
    mpfr_add_si(p, p, static_cast<long>(UnitExponent(max)), MPFR_RNDN);  // log2 max()
    EXPECT_EQ(L::max_exponent10, FloorLog10Of2Pow(p));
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
    Rng rng(seed);
    Mpfr ea(2000), eb(2000), exact(2000), got(2000);
    for (int c = 0; c < scaled(1000); ++c) {
        const int w = 8 + static_cast<int>(rng.next() % 30);
        const BigFP a = RandomFP(rng, w, -40, 40), m = RandomFP(rng, w, -40, 40);
        const BigFP b = a.GetSign() == m.GetSign() ? m : -m;  // b has a's sign
        to_mpfr(ea, a);
        for (int op = 0; op < 3; ++op) {
            to_mpfr(eb, op == 1 ? -b : b);
            const BigFP r = op == 0 ? a + b : op == 1 ? a - (-b) : a * b;
            if (op == 0)
                mpfr_add(exact, ea, eb, MPFR_RNDN);
            else if (op == 1)
                mpfr_sub(exact, ea, eb, MPFR_RNDN);
            else
                mpfr_mul(exact, ea, eb, MPFR_RNDN);
            to_mpfr(got, r);
            EXPECT_LE(mpfr_cmpabs(got, exact), 0)
                << "seed " << seed << " case " << c << " op " << op << ": " << show(a) << ", " << show(b);
            EXPECT_TRUE(mpfr_sgn(got.get()) == 0 || mpfr_sgn(got.get()) == mpfr_sgn(exact.get()));
        }
        if (HasFailure()) break;
    }
}

// Bit counts, limb indices and loop bounds of a width fit an int up to
// BIGINT_MAX_WIDTH and FP_MAX_WIDTH; one byte more is refused with
// std::length_error naming the width. Only operations linear in the width
// run here (the values are 64 MiB and 8 MiB).
// The minimal case of a fault the fuzz targets found.
TEST(MaximumWidth, IntegerAtTheMaximum)
{
    constexpr int n = BIGINT_MAX_WIDTH;
    const BigInt a(n, -5);
    const BigInt b(a);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a, BigInt(4, -5));
    EXPECT_LT(a, BigInt(n, 1));
    EXPECT_EQ(a << 3, -40);
    EXPECT_EQ(a >> 1, -3);
    EXPECT_EQ(BigInt(n, 0).LeadingEqualBits(), 8 * n);
    EXPECT_EQ(BigInt(n, 1).LeadingEqualBits(), 8 * n - 1);
    const BigInt top = BigInt(n, 1) << (8 * n - 1);  // the most negative value
    EXPECT_LT(top, 0);
    EXPECT_EQ(top >> (8 * n - 1), -1);
    EXPECT_EQ((top >> (8 * n - 2)) << (8 * n - 2), top);
    EXPECT_EQ(BigInt(n, -1) >> (8 * n), -1);
    EXPECT_EQ(BigInt(n, 7) << 8 * n, 0);
    EXPECT_EQ(BigInt(n, "-123456789012345678901234567890") + 1, BigInt(16, "-123456789012345678901234567889"));
    EXPECT_EQ(BigInt(n, -0x1.8p1000) >> 999, -3);
    std::ostringstream os;
    os << a;
    EXPECT_EQ(os.str(), "-5");
    EXPECT_THROW(DoubleSize(BigInt(n / 2 + 1, 1)), std::length_error);
}

// The minimal case of a fault the fuzz targets found.
TEST(MaximumWidth, FloatAtTheMaximum)
{
    constexpr int w = FP_MAX_WIDTH;
    const BigFP one(w, 1), two(w, 2.0);
    const BigFP c(one);
    EXPECT_EQ(c, one);
    EXPECT_LT(one, two);
    EXPECT_EQ(one + one, two);
    EXPECT_EQ(two - one, one);
    EXPECT_EQ(ldexp(one, 1), two);
    EXPECT_EQ(BigFP(w, BigInt(8, 2)), two);
    EXPECT_EQ(trunc(two), 2);
    EXPECT_EQ(one.GetMantissa().LeadingEqualBits(), 1);
    BigFP narrow(16, 3);
    narrow = two;
    EXPECT_EQ(narrow, BigFP(16, 2));
}

// The minimal case of a fault the fuzz targets found.
TEST(MaximumWidth, OneByteMoreIsRefused)
{
    const auto names_width = [](auto make, long long width) {
        try {
            make();
            ADD_FAILURE() << "width " << width << " was accepted";
        } catch (const std::length_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(width)), std::string::npos) << e.what();
        }
    };
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, 0); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigInt a(INT_MAX, -5); }, INT_MAX);
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, 2.5); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigInt a(BIGINT_MAX_WIDTH + 1, "12"); }, BIGINT_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, 1); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(268435460, 1); }, 268435460);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, 0.5); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(FP_MAX_WIDTH + 1, "0.5"); }, FP_MAX_WIDTH + 1LL);
    names_width([] { BigFP x(INT_MAX, BigInt(4, 1)); }, INT_MAX);
    names_width([] { (void)pi_help(FP_MAX_WIDTH + 1); }, FP_MAX_WIDTH + 1LL);
}

#endif  // BIGFP_HAVE_MPFR

}  // namespace
