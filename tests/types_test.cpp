// The fixed widths as number types: the result type of every operator,
// function and mixed form, the standard algorithms on them, the mixed forms
// with every integer type (against GMP and MPFR), the conversions to every
// arithmetic type at their edges (against MPFR), text from strings and
// views, ++ and --.
#include "FP.h"
#include "Int.h"

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/integers.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using support::i128;
using support::mpz_of;
using support::pow2;
using support::Rng;
using support::Same;
using support::value_of;

// The checks of result types are instantiated, never run.
namespace result_types {

// ---- Result types -----------------------------------------------------------------
// Every form with one fixed-width operand (the others that type, its base, a
// double or an integer) returns the fixed type; comparisons an int.
#define BIGFP_RESULT(op) decltype(std::declval<const A&>() op std::declval<const B&>())
template <class A, class B, class R>
constexpr bool binary_types()
{
    return std::is_same_v<BIGFP_RESULT(+), R> && std::is_same_v<BIGFP_RESULT(-), R> &&
           std::is_same_v<BIGFP_RESULT(*), R> && std::is_same_v<BIGFP_RESULT(/), R> &&
           std::is_same_v<BIGFP_RESULT(==), int> && std::is_same_v<BIGFP_RESULT(<), int>;
}
#undef BIGFP_RESULT

template <class F>
void fp_types()
{
    const F x{};
    int e = 0;
    static_assert(binary_types<F, F, F>() && binary_types<F, BigFP, F>() && binary_types<BigFP, F, F>());
    static_assert(binary_types<F, double, F>() && binary_types<double, F, F>() && binary_types<F, float, F>());
    static_assert(binary_types<F, int, F>() && binary_types<int, F, F>() && binary_types<F, long long, F>() &&
                  binary_types<unsigned long long, F, F>() && binary_types<F, char, F>() &&
                  binary_types<F, bool, F>() && binary_types<F, std::size_t, F>());
#ifdef __SIZEOF_INT128__
    static_assert(binary_types<F, i128, F>() && binary_types<support::u128, F, F>());
#endif
    static_assert(std::is_same_v<decltype(-x), F> && std::is_same_v<decltype(+x), F> &&
                  std::is_same_v<decltype(abs(x)), F>);
    // Each function of FP.h with a BigFP result.
    static_assert(std::is_same_v<decltype(inv(x)), F> && std::is_same_v<decltype(sqrt(x)), F> &&
                  std::is_same_v<decltype(pow(x, 3)), F> && std::is_same_v<decltype(pow(x, 0.5)), F> &&
                  std::is_same_v<decltype(ldexp(x, 3)), F> && std::is_same_v<decltype(exp_help(x)), F> &&
                  std::is_same_v<decltype(exp(x)), F> && std::is_same_v<decltype(log_help(x)), F> &&
                  std::is_same_v<decltype(log(x)), F> && std::is_same_v<decltype(log(x, x)), F> &&
                  std::is_same_v<decltype(cos_help(x)), F> && std::is_same_v<decltype(sin_help(x)), F> &&
                  std::is_same_v<decltype(cos(x)), F> && std::is_same_v<decltype(sin(x)), F> &&
                  std::is_same_v<decltype(tan(x)), F> && std::is_same_v<decltype(floor(x)), F> &&
                  std::is_same_v<decltype(ceil(x)), F> && std::is_same_v<decltype(round(x)), F> &&
                  std::is_same_v<decltype(fmod(x, x)), F> && std::is_same_v<decltype(frexp(x, &e)), F> &&
                  std::is_same_v<decltype(cbrt(x)), F> && std::is_same_v<decltype(hypot(x, x)), F> &&
                  std::is_same_v<decltype(exp2(x)), F> && std::is_same_v<decltype(expm1(x)), F> &&
                  std::is_same_v<decltype(log2(x)), F> && std::is_same_v<decltype(log10(x)), F> &&
                  std::is_same_v<decltype(log1p(x)), F> && std::is_same_v<decltype(sinh(x)), F> &&
                  std::is_same_v<decltype(cosh(x)), F> && std::is_same_v<decltype(tanh(x)), F> &&
                  std::is_same_v<decltype(asinh(x)), F> && std::is_same_v<decltype(acosh(x)), F> &&
                  std::is_same_v<decltype(atanh(x)), F> && std::is_same_v<decltype(atan(x)), F> &&
                  std::is_same_v<decltype(atan2(x, x)), F> && std::is_same_v<decltype(asin(x)), F> &&
                  std::is_same_v<decltype(acos(x)), F>);
    // Mixed operands of one function: the fixed type wherever it stands.
    static_assert(std::is_same_v<decltype(fmod(x, BigFP(x))), F> && std::is_same_v<decltype(atan2(BigFP(x), x)), F> &&
                  std::is_same_v<decltype(log(BigFP(x), x)), F>);
    // What does not return a BigFP keeps its type.
    static_assert(std::is_same_v<decltype(trunc(x)), int> && std::is_same_v<decltype(to_string(x)), std::string>);
    (void)e;
}

template <class F>
void fp_assignment_types()
{
    F x{};
    static_assert(std::is_same_v<decltype(x += x), F&> && std::is_same_v<decltype(x -= 2.0), F&> &&
                  std::is_same_v<decltype(x *= 3), F&> && std::is_same_v<decltype(x /= 3ull), F&> &&
                  std::is_same_v<decltype(x += BigFP(x)), F&>);
    static_assert(std::is_same_v<decltype(++x), F&> && std::is_same_v<decltype(--x), F&> &&
                  std::is_same_v<decltype(x++), F> && std::is_same_v<decltype(x--), F>);
}

template void fp_types<BigFP16>();
template void fp_types<BigFP32>();
template void fp_assignment_types<BigFP16>();
template void fp_assignment_types<BigFP32>();
// Two different fixed widths keep the BigFP form (which throws).
static_assert(std::is_same_v<decltype(BigFP16() + BigFP32()), BigFP> &&
              std::is_same_v<decltype(atan2(BigFP16(), BigFP32())), BigFP>);
// Plain BigFP keeps its forms.
static_assert(std::is_same_v<decltype(BigFP(16, 1) + 1), BigFP> && std::is_same_v<decltype(sin(BigFP(16, 1))), BigFP>);

template <class I>
void int_types()
{
    const I a{};
    const BigInt big(40, 0);
    static_assert(std::is_same_v<decltype(a + a), I> && std::is_same_v<decltype(a - a), I> &&
                  std::is_same_v<decltype(a * a), I> && std::is_same_v<decltype(a / a), I> &&
                  std::is_same_v<decltype(a % a), I> && std::is_same_v<decltype(a << 3), I> &&
                  std::is_same_v<decltype(a >> 3), I>);
    static_assert(std::is_same_v<decltype(a + 1), I> && std::is_same_v<decltype(1 - a), I> &&
                  std::is_same_v<decltype(a * 2LL), I> && std::is_same_v<decltype(7u / a), I> &&
                  std::is_same_v<decltype(a % std::size_t{7}), I> && std::is_same_v<decltype(a + 1.5), I>);
#ifdef __SIZEOF_INT128__
    static_assert(std::is_same_v<decltype(a * i128{2}), I>);
#endif
    // The left operand's width: a fixed width on the left keeps its type,
    // a BigInt on the left its own width.
    static_assert(std::is_same_v<decltype(a + big), I> && std::is_same_v<decltype(a / big), I> &&
                  std::is_same_v<decltype(big + a), BigInt> && std::is_same_v<decltype(big % a), BigInt>);
    // A product of two widths has their mean width: not a fixed type.
    static_assert(std::is_same_v<decltype(a * big), BigInt> && std::is_same_v<decltype(big * a), BigInt>);
    static_assert(std::is_same_v<decltype(-a), I> && std::is_same_v<decltype(+a), I> &&
                  std::is_same_v<decltype(abs(a)), I> && std::is_same_v<decltype(pow(a, 3)), I> &&
                  std::is_same_v<decltype(div_help(a, a)), I>);
    static_assert(std::is_same_v<decltype(a == a), int> && std::is_same_v<decltype(a < 5LL), int> &&
                  std::is_same_v<decltype(DoubleSize(a)), BigInt> && std::is_same_v<decltype(HalfSize(a)), BigInt>);
    I x{};
    static_assert(std::is_same_v<decltype(x += a), I&> && std::is_same_v<decltype(x %= 3LL), I&> &&
                  std::is_same_v<decltype(x <<= 2), I&> && std::is_same_v<decltype(++x), I&> &&
                  std::is_same_v<decltype(x--), I>);
}
template void int_types<BigInt16>();
template void int_types<BigInt32>();
static_assert(std::is_same_v<decltype(BigInt16() + BigInt32()), BigInt16> &&
              std::is_same_v<decltype(BigInt32() - BigInt16()), BigInt32> &&
              std::is_same_v<decltype(BigInt16() * BigInt32()), BigInt>);

// numeric_limits on every result type, ?: between results.
static_assert(std::numeric_limits<decltype(BigFP32() * BigFP32())>::is_specialized &&
              std::numeric_limits<decltype(abs(BigFP16() - 1))>::digits == 95 &&
              std::numeric_limits<decltype(BigInt32() * 3)>::digits == 255);
static_assert(std::is_same_v<decltype(true ? BigFP32() : BigFP32() * 2), BigFP32> &&
              std::is_same_v<decltype(true ? BigFP16() : 1.0), BigFP16> &&
              std::is_same_v<decltype(true ? BigInt16() : BigInt16() + 1), BigInt16>);
// Every arithmetic type is an explicit conversion; none is implicit.
static_assert(std::is_constructible_v<int, BigFP32> && std::is_constructible_v<unsigned char, BigFP16> &&
              std::is_constructible_v<float, BigFP32> && std::is_constructible_v<long double, BigFP> &&
              std::is_constructible_v<bool, BigFP> && std::is_constructible_v<std::size_t, BigInt16> &&
              std::is_constructible_v<float, BigInt> && !std::is_convertible_v<BigFP32, int> &&
              !std::is_convertible_v<BigFP, bool> && !std::is_convertible_v<BigInt, bool>);
static_assert(std::is_constructible_v<BigFP32, std::string> && std::is_constructible_v<BigFP16, std::string_view> &&
              !std::is_convertible_v<std::string, BigFP32> && std::is_constructible_v<BigInt32, std::string_view>);

}  // namespace result_types

namespace {

// ---- A function added later gets its fixed form by one line ------------------------
// As another file would add one: its BigFP forms (here two overloads, one
// with a rounding style, as the rounded family has), then one line.
namespace added_later {
BigFP twice(const BigFP& x) { return x * 2.0; }
BigFP twice(const BigFP& x, std::float_round_style) { return x + x; }
int exponent_of(const BigFP& x) { return x.GetExponent(); }
BIGFP_FIXED_WIDTH(twice)
BIGFP_FIXED_WIDTH(exponent_of)

static_assert(std::is_same_v<decltype(twice(BigFP32())), BigFP32> &&
              std::is_same_v<decltype(twice(BigFP16(), std::round_to_nearest)), BigFP16> &&
              std::is_same_v<decltype(twice(BigFP(16, 1))), BigFP>);
// A result that is no BigFP keeps its type.
static_assert(std::is_same_v<decltype(exponent_of(BigFP32())), int>);

TEST(FixedWidthClosure, OneLineGivesAFunctionItsForm)
{
    const BigFP32 x = 0.375;
    const BigFP32 r = twice(x);
    EXPECT_TRUE(Same(r, BigFP(32, 0.75)));
    EXPECT_TRUE(Same(twice(BigFP16(3), std::round_to_nearest), BigFP(16, 6)));
    EXPECT_EQ(exponent_of(x), BigFP(32, 0.375).GetExponent());
}
}  // namespace added_later

// ---- The fixed forms give the bits and exceptions of the BigFP forms ----------------

// Both calls give the same value, or throw the same kind of exception.
::testing::AssertionResult SameOutcome(const std::function<BigFP()>& fixed, const std::function<BigFP()>& base)
{
    const auto run = [](const std::function<BigFP()>& f, BigFP& out) -> std::string {
        try {
            BigFP r = f();
            out.swap(r);  // the result with its own width
            return "";
        } catch (const std::domain_error&) {
            return "domain_error";
        } catch (const std::overflow_error&) {
            return "overflow_error";
        } catch (const std::underflow_error&) {
            return "underflow_error";
        } catch (const std::invalid_argument&) {
            return "invalid_argument";
        }
    };
    BigFP ra(8, 0), rb(8, 0);
    const std::string got = run(fixed, ra), want = run(base, rb);
    if (got != want) return ::testing::AssertionFailure() << "fixed form: '" << got << "', BigFP form: '" << want << "'";
    if (got.empty()) return Same(ra, rb);
    return ::testing::AssertionSuccess();
}

template <class F>
void CheckFixedFP(std::uint64_t seed)
{
    constexpr int W = F::fixed_width;
    Rng rng(seed);
    std::vector<BigFP> xs = {BigFP(W, 0), BigFP(W, 1), BigFP(W, -1), BigFP(W, 0.5), BigFP(W, -2.75),
                             BigFP(W, 1e300), BigFP(W, -1e-300), BigFP(W, 3)};
    for (int i = 0; i < 24; ++i) xs.push_back(BigFP(W, support::double_operand(rng)));
    int e1 = 0, e2 = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const BigFP& bx = xs[i];
        const BigFP& by = xs[(i * 7 + 3) % xs.size()];
        const F x = bx, y = by;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", width " + std::to_string(W) + ", x " + support::show(bx) +
                     ", y " + support::show(by));
        // Binary operators with every kind of second operand.
        EXPECT_TRUE(SameOutcome([&] { return x + y; }, [&] { return bx + by; }));
        EXPECT_TRUE(SameOutcome([&] { return x - by; }, [&] { return bx - by; }));
        EXPECT_TRUE(SameOutcome([&] { return bx * y; }, [&] { return bx * by; }));
        EXPECT_TRUE(SameOutcome([&] { return x / y; }, [&] { return bx / by; }));
        EXPECT_TRUE(SameOutcome([&] { return x * 0.375; }, [&] { return bx * 0.375; }));
        EXPECT_TRUE(SameOutcome([&] { return 2.5 - x; }, [&] { return 2.5 - bx; }));
        EXPECT_TRUE(SameOutcome([&] { return x / 3; }, [&] { return bx / 3; }));
        EXPECT_TRUE(SameOutcome([&] { return -x; }, [&] { return -bx; }));
        // Functions, one and two operands.
        EXPECT_TRUE(SameOutcome([&] { return sqrt(x); }, [&] { return sqrt(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return inv(x); }, [&] { return inv(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return exp(x); }, [&] { return exp(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return log(x); }, [&] { return log(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return sin(x); }, [&] { return sin(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return atan(x); }, [&] { return atan(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return asin(x); }, [&] { return asin(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return floor(x); }, [&] { return floor(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return cbrt(x); }, [&] { return cbrt(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return pow(x, 3); }, [&] { return pow(bx, 3); }));
        EXPECT_TRUE(SameOutcome([&] { return pow(x, -0.5); }, [&] { return pow(bx, -0.5); }));
        EXPECT_TRUE(SameOutcome([&] { return ldexp(x, 7); }, [&] { return ldexp(bx, 7); }));
        EXPECT_TRUE(SameOutcome([&] { return fmod(x, y); }, [&] { return fmod(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return atan2(x, y); }, [&] { return atan2(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return hypot(x, y); }, [&] { return hypot(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return frexp(x, &e1); }, [&] { return frexp(bx, &e2); }));
        EXPECT_EQ(e1, e2);
        // Compound assignment and increments keep the type and the bits.
        F c = x;
        BigFP bc = bx;
        EXPECT_TRUE(SameOutcome([&] { return c *= y; }, [&] { return bc *= by; }));
        EXPECT_TRUE(SameOutcome([&] { return ++c; }, [&] { return bc += 1.0; }));
        EXPECT_TRUE(SameOutcome([&] { return c--; }, [&] { return BigFP(bc); }));
        EXPECT_TRUE(Same(c, bc - 1.0));
    }
    // Two different widths still throw std::invalid_argument.
    EXPECT_THROW(F(1) + (W == 16 ? BigFP(32, 1) : BigFP(16, 1)), std::invalid_argument);
}

TEST(FixedWidthClosure, FPFormsGiveTheBaseBits)
{
    CheckFixedFP<BigFP16>(22001);
    CheckFixedFP<BigFP32>(22002);
}

template <class I>
void CheckFixedInt(std::uint64_t seed)
{
    constexpr int W = I::fixed_width;
    Rng rng(seed);
    for (int i = 0; i < 200; ++i) {
        const mpz_class va = support::int_value(rng, W), vb = support::int_value(rng, W);
        const BigInt ba = support::make_int(W, va), bb = support::make_int(W, vb);
        const I a = ba, b = bb;
        const int s = static_cast<int>(rng.below(8 * W + 4)) - 2;
        SCOPED_TRACE(support::seed_note(seed, W, i));
        EXPECT_TRUE(support::Is(a + b, W, va + vb));
        EXPECT_TRUE(support::Is(a - 7, W, va - 7));
        EXPECT_TRUE(support::Is(a * b, W, va * vb));
        EXPECT_TRUE(support::Is(-a, W, -va));
        EXPECT_TRUE(support::Is(abs(a), W, abs(va)));
        EXPECT_TRUE(support::Is(a << s, W, support::shift_left(va, s, W)));
        EXPECT_TRUE(support::Is(a >> s, W, support::shift_right(va, s, W)));
        if (vb != 0) {
            EXPECT_TRUE(support::Is(a / b, W, support::tdiv_q(va, vb)));
            EXPECT_TRUE(support::Is(a % b, W, support::tdiv_r(va, vb)));
        } else if (va != 0) {
            EXPECT_THROW(a / b, std::domain_error);
        }
        I c = a;
        EXPECT_TRUE(support::Is(++c, W, va + 1));
        EXPECT_TRUE(support::Is(c--, W, va + 1));
        EXPECT_TRUE(support::Is(c, W, va));
        EXPECT_TRUE(support::Is(c *= b, W, va * vb));
    }
    // The largest value steps to the smallest, modulo 256^W.
    I top = std::numeric_limits<I>::max();
    EXPECT_TRUE(support::Is(++top, W, support::min_of(W)));
}

TEST(FixedWidthClosure, IntFormsGiveTheBaseDigits)
{
    CheckFixedInt<BigInt16>(22003);
    CheckFixedInt<BigInt32>(22004);
}

// The code of a double port compiles and runs unchanged.
TEST(FixedWidthClosure, StandardAlgorithms)
{
    using std::abs;
    using std::sqrt;
    static_assert(std::is_same_v<decltype(abs(BigFP32() - 1)), BigFP32> &&
                  std::is_same_v<decltype(sqrt(BigFP16())), BigFP16>);
    std::vector<BigFP32> v;
    for (int i = 0; i < 20; ++i) v.push_back(BigFP32((i * 7) % 20) - 10);
    std::sort(v.begin(), v.end());
    for (std::size_t i = 0; i + 1 < v.size(); ++i) EXPECT_TRUE(v[i] < v[i + 1]);
    const BigFP32 sum = std::accumulate(v.begin(), v.end(), BigFP32(0));
    EXPECT_TRUE(Same(sum, BigFP(32, -10)));
    const BigFP32 x = 0.25;
    EXPECT_TRUE(Same(std::max(x, abs(x - 1)), BigFP(32, 0.75)));
    EXPECT_TRUE(Same(std::min(x, x * 2), x));
    EXPECT_TRUE(Same(std::clamp(x * 8, BigFP32(-1), BigFP32(1)), BigFP(32, 1)));
    const bool flag = v.size() > 3;
    EXPECT_TRUE(Same(flag ? x : x * 2, x));
    EXPECT_TRUE(Same(std::numeric_limits<decltype(x * x)>::epsilon(), ldexp(BigFP(32, 1), -222)));
    std::vector<BigInt16> w = {5, -3, 1LL << 40, 0};
    std::sort(w.begin(), w.end());
    EXPECT_TRUE(w.front() == -3 && w.back() == (1LL << 40));
    EXPECT_TRUE(std::accumulate(w.begin(), w.end(), BigInt16(0)) == (1LL << 40) + 2);
    EXPECT_TRUE(std::max(w[1], w[2] * 2) == 10);
}

// ---- Mixed forms with every integer type ------------------------------------------

// BigFP(w, v) by its rule: |v| truncated toward zero to n - 1 bits, made
// from its parts (support::make_fp), never through the library's conversion.
BigFP converted(int w, const mpz_class& v)
{
    const long n = 8L * (w - 4);
    mpz_class m = abs(v);
    long shift = std::max(0L, support::bit_length(m) - (n - 1));
    m >>= static_cast<unsigned long>(shift);
    return support::make_fp(w, v < 0 ? 1 : 0, m, shift);
}

// The sign of x - c, exactly, by MPFR.
int order(const BigFP& x, const BigFP& c)
{
    support::Mpfr a(8 * x.GetWidth()), b(8 * c.GetWidth());
    support::to_mpfr(a, x);
    support::to_mpfr(b, c);
    const int o = mpfr_cmp(a, b);
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

template <class T>
void CheckFPWithInteger(std::uint64_t seed)
{
    Rng rng(seed);
    const std::vector<T> vs = support::values_of<T>(rng, 40);
    for (const int w : {8, 9, 12, 13, 16, 20, 21, 32}) {
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const T v = vs[i];
            const mpz_class V = mpz_of(v);
            const BigFP c = converted(w, V);
            const BigFP x = support::in_binades(rng, w, -4, 140, static_cast<int>(rng.below(2)));
            SCOPED_TRACE(support::seed_note(seed, w, static_cast<int>(i)) + ", v " + V.get_str() + ", x " +
                         support::show(x));
            EXPECT_TRUE(Same(BigFP(w, v), c));
            EXPECT_TRUE(support::Ordered(x, v, order(x, c)));
            EXPECT_TRUE(support::Ordered(v, x, -order(x, c)));
            EXPECT_TRUE(SameOutcome([&] { return x + v; }, [&] { return c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return v + x; }, [&] { return c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return x - v; }, [&] { return -c + x; }));
            EXPECT_TRUE(SameOutcome([&] { return v - x; }, [&] { return c - x; }));
            EXPECT_TRUE(SameOutcome([&] { return x * v; }, [&] { return x * c; }));
            EXPECT_TRUE(SameOutcome([&] { return v * x; }, [&] { return x * c; }));
            EXPECT_TRUE(SameOutcome([&] { return x / v; }, [&] { return x / c; }));
            EXPECT_TRUE(SameOutcome([&] { return v / x; }, [&] { return c / x; }));
            BigFP y = x;
            EXPECT_TRUE(SameOutcome([&] { return y -= v; }, [&] { return -c + x; }));
            // Where the double holds v and converts it exactly, the double
            // form's bits.
            if (w >= 11 && abs(V) <= pow2(53)) {
                const double d = static_cast<double>(v);
                EXPECT_TRUE(SameOutcome([&] { return x + v; }, [&] { return x + d; }));
                EXPECT_TRUE(SameOutcome([&] { return x - v; }, [&] { return x - d; }));
                EXPECT_TRUE(SameOutcome([&] { return x * v; }, [&] { return x * d; }));
                EXPECT_TRUE(SameOutcome([&] { return v / x; }, [&] { return d / x; }));
            }
        }
    }
}

template <class T>
void CheckIntWithInteger(std::uint64_t seed)
{
    Rng rng(seed);
    const std::vector<T> vs = support::values_of<T>(rng, 40);
    for (const int n : {4, 5, 8, 9, 16, 17, 24, 32}) {
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const T v = vs[i];
            const mpz_class V = mpz_of(v);
            const mpz_class A = support::int_value(rng, n);
            const BigInt a = support::make_int(n, A);
            SCOPED_TRACE(support::seed_note(seed, n, static_cast<int>(i)) + ", v " + V.get_str() + ", a " +
                         A.get_str());
            EXPECT_TRUE(support::Is(BigInt(n, v), n, V));
            EXPECT_TRUE(support::Ordered(a, v, sgn(A - V)));
            EXPECT_TRUE(support::Ordered(v, a, sgn(V - A)));
            EXPECT_TRUE(support::Is(a + v, n, A + V));
            EXPECT_TRUE(support::Is(v + a, n, A + V));
            EXPECT_TRUE(support::Is(a - v, n, A - V));
            EXPECT_TRUE(support::Is(v - a, n, V - A));
            EXPECT_TRUE(support::Is(a * v, n, A * V));
            EXPECT_TRUE(support::Is(v * a, n, A * V));
            if (V != 0) {
                EXPECT_TRUE(support::Is(a / v, n, support::tdiv_q(A, V)));
                EXPECT_TRUE(support::Is(a % v, n, support::tdiv_r(A, V)));
                BigInt b = a;
                EXPECT_TRUE(support::Is(b /= v, n, support::tdiv_q(A, V)));
            } else if (A != 0) {
                EXPECT_THROW(a / v, std::domain_error);
            }
            if (A != 0) {
                EXPECT_TRUE(support::Is(v / a, n, support::tdiv_q(V, A)));
                EXPECT_TRUE(support::Is(v % a, n, support::tdiv_r(V, A)));
            }
            BigInt b = a;
            EXPECT_TRUE(support::Is(b += v, n, A + V));
            EXPECT_TRUE(support::Is(b *= v, n, (A + V) * V));
        }
    }
}

// One row per integer type.
template <class T>
void CheckInteger(std::uint64_t seed)
{
    CheckFPWithInteger<T>(seed);
    CheckIntWithInteger<T>(seed + 1);
}

TEST(MixedIntegers, EveryIntegerTypeExact)
{
    CheckInteger<bool>(23001);
    CheckInteger<char>(23003);
    CheckInteger<signed char>(23005);
    CheckInteger<unsigned char>(23007);
    CheckInteger<char8_t>(23009);
    CheckInteger<char16_t>(23011);
    CheckInteger<char32_t>(23013);
    CheckInteger<wchar_t>(23015);
    CheckInteger<short>(23017);
    CheckInteger<unsigned short>(23019);
    CheckInteger<int>(23021);
    CheckInteger<unsigned>(23023);
    CheckInteger<long>(23025);
    CheckInteger<unsigned long>(23027);
    CheckInteger<long long>(23029);
    CheckInteger<unsigned long long>(23031);
#ifdef __SIZEOF_INT128__
    CheckInteger<i128>(23033);
    CheckInteger<support::u128>(23035);
#endif
}

// 2^53 + 1 is no double: it used to meet x through 2^53, so that x == n was 0
// and x - n was 1.
TEST(MixedIntegers, NoTripThroughADouble)
{
    const long long n = (1LL << 53) + 1;
    const BigFP32 x = n;
    EXPECT_EQ(x == n, 1);
    EXPECT_EQ(x != n, 0);
    EXPECT_TRUE(Same(x - n, BigFP(32, 0)));
    EXPECT_TRUE(Same(n - x, BigFP(32, 0)));
    EXPECT_TRUE(Same(x * n, converted(32, mpz_of(n) * mpz_of(n))));
    EXPECT_EQ(BigFP16(n) < n + 1, 1);
    // Assignment converts as construction does.
    BigFP32 y = 0.5;
    y = n;
    EXPECT_TRUE(Same(y, converted(32, mpz_of(n))));
    BigFP z(8, 0);
    z = 1073741825;  // 31 bits: exact at width 8, where the double form kept 30
    EXPECT_TRUE(Same(z, converted(8, 1073741825)));
    BigInt16 k;
    k = 1LL << 40;
    EXPECT_TRUE(support::Is(k, 16, pow2(40)));
    BigInt m(8, 0);
    m = ~0ull;
    EXPECT_TRUE(support::Is(m, 8, -1));
    const unsigned long long u = ~0ull;
    EXPECT_EQ(BigFP16(u) == u, 1);
    EXPECT_EQ(BigInt16(u) == u, 1);
    // A BigInt used to meet a long long cut to an int.
    EXPECT_TRUE(support::Is(BigInt(16, 1) + (1LL << 40), 16, pow2(40) + 1));
    EXPECT_EQ(BigInt(16, 0) < 4000000000u, 1);
    // At width 8 (31 bits) the integer is exact where the double form kept 30.
    EXPECT_TRUE(Same(BigFP(8, 0) + 1073741825, converted(8, 1073741825)));
}

// ---- Conversions to the arithmetic types ------------------------------------------

// Text of the expected outcome: the value, or the exception's kind.
template <class T, class X>
std::string outcome(const X& x)
{
    try {
        return mpz_of(static_cast<T>(x)).get_str();
    } catch (const std::overflow_error&) {
        return "overflow_error";
    }
}

// trunc(x) in T's range, or overflow_error.
template <class T>
std::string expected_integer(const BigFP& x)
{
    support::Mpfr m(8 * x.GetWidth());
    support::to_mpfr(m, x);
    mpz_class t;
    mpfr_get_z(t.get_mpz_t(), m, MPFR_RNDZ);
    if (t < support::lowest_of<T>() || t > support::highest_of<T>()) return "overflow_error";
    return t.get_str();
}

template <class T>
void CheckFPToInteger(std::uint64_t seed)
{
    Rng rng(seed);
    const int bits = support::bits_of<T>;
    for (const int w : {8, 12, 16, 32}) {
        // The ends and their neighbours within +-1, with halves.
        std::vector<BigFP> xs;
        for (const mpz_class& end : {support::lowest_of<T>(), support::highest_of<T>(), mpz_class(0)})
            for (const double d : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) {
                try {
                    xs.push_back(converted(w, end * 2) / 2.0 + d);
                } catch (const std::invalid_argument&) {
                }
            }
        for (int i = 0; i < 60; ++i)
            xs.push_back(support::in_binades(rng, w, -2, bits + 2, static_cast<int>(rng.below(2))));
        for (std::size_t i = 0; i < xs.size(); ++i) {
            SCOPED_TRACE(support::seed_note(seed, w, static_cast<int>(i)) + ", x " + support::show(xs[i]));
            EXPECT_EQ(outcome<T>(xs[i]), expected_integer<T>(xs[i]));
        }
    }
}

TEST(Conversions, FPToEveryIntegerType)
{
    CheckFPToInteger<char>(24001);
    CheckFPToInteger<signed char>(24002);
    CheckFPToInteger<unsigned char>(24003);
    CheckFPToInteger<char16_t>(24004);
    CheckFPToInteger<char32_t>(24005);
    CheckFPToInteger<wchar_t>(24006);
    CheckFPToInteger<short>(24007);
    CheckFPToInteger<unsigned short>(24008);
    CheckFPToInteger<int>(24009);
    CheckFPToInteger<unsigned>(24010);
    CheckFPToInteger<long>(24011);
    CheckFPToInteger<unsigned long>(24012);
    CheckFPToInteger<long long>(24013);
    CheckFPToInteger<unsigned long long>(24014);
#ifdef __SIZEOF_INT128__
    CheckFPToInteger<i128>(24015);
    CheckFPToInteger<support::u128>(24016);
#endif
}

// The edges, row by row.
TEST(Conversions, IntegerEdges)
{
    struct Row {
        const char* x;
        std::string as_int, as_unsigned, as_uchar;
    };
    const std::string ov = "overflow_error";
    const Row rows[] = {
        {"2147483647", "2147483647", "2147483647", ov},  // INT_MAX
        {"2147483647.75", "2147483647", "2147483647", ov},
        {"2147483648", ov, "2147483648", ov},  // INT_MAX + 1
        {"-2147483648", "-2147483648", ov, ov},  // INT_MIN
        {"-2147483648.5", "-2147483648", ov, ov},
        {"-2147483649", ov, ov, ov},  // INT_MIN - 1
        {"4294967295.5", ov, "4294967295", ov},  // UINT_MAX
        {"4294967296", ov, ov, ov},
        {"-0.5", "0", "0", "0"},  // toward zero: no -0, no overflow
        {"-1", "-1", ov, ov},
        {"255.99", "255", "255", "255"},
        {"256", "256", "256", ov},
        {"0.0000001", "0", "0", "0"},
        {"10000000000000000000000000000000000000000", ov, ov, ov},
        {"-10000000000000000000000000000000000000000", ov, ov, ov},
    };
    for (const int w : {12, 16, 32}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.x) + " at width " + std::to_string(w));
            const BigFP x(w, std::string(r.x) + "e0");
            EXPECT_EQ(outcome<int>(x), r.as_int);
            EXPECT_EQ(outcome<unsigned>(x), r.as_unsigned);
            EXPECT_EQ(outcome<unsigned char>(x), r.as_uchar);
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(BigFP32(1e19)), 10000000000000000000u);
    EXPECT_THROW((void)static_cast<std::size_t>(BigFP32(2e19)), std::overflow_error);
    EXPECT_EQ(static_cast<int>(BigInt16(-7)), -7);
    EXPECT_THROW((void)static_cast<unsigned>(BigInt16(-7)), std::overflow_error);
    EXPECT_THROW((void)static_cast<short>(BigInt(4, 40000)), std::overflow_error);
    EXPECT_EQ(static_cast<unsigned short>(BigInt(4, 65535)), 65535);
}

template <class T>
void CheckIntToInteger(std::uint64_t seed)
{
    Rng rng(seed);
    for (const int n : {4, 8, 9, 16, 17, 32}) {
        std::vector<mpz_class> vs = {support::lowest_of<T>() - 1, support::lowest_of<T>(), support::highest_of<T>(),
                                     support::highest_of<T>() + 1, -1, 0, 1};
        for (int i = 0; i < 40; ++i) vs.push_back(support::int_value(rng, n));
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const BigInt a = support::make_int(n, vs[i]);
            const mpz_class A = value_of(a);
            SCOPED_TRACE(support::seed_note(seed, n, static_cast<int>(i)) + ", a " + A.get_str());
            const bool fits = A >= support::lowest_of<T>() && A <= support::highest_of<T>();
            EXPECT_EQ(outcome<T>(a), fits ? A.get_str() : std::string("overflow_error"));
        }
    }
}

TEST(Conversions, IntToEveryIntegerType)
{
    CheckIntToInteger<signed char>(25001);
    CheckIntToInteger<unsigned char>(25002);
    CheckIntToInteger<short>(25003);
    CheckIntToInteger<unsigned short>(25004);
    CheckIntToInteger<int>(25005);
    CheckIntToInteger<unsigned>(25006);
    CheckIntToInteger<long>(25007);
    CheckIntToInteger<unsigned long>(25008);
    CheckIntToInteger<unsigned long long>(25009);
    CheckIntToInteger<char32_t>(25010);
#ifdef __SIZEOF_INT128__
    CheckIntToInteger<i128>(25011);
    CheckIntToInteger<support::u128>(25012);
#endif
}

// The value MPFR rounds to nearest in F, or "overflow_error" past F's largest.
template <class F>
std::string nearest_text(mpfr_srcptr m)
{
    F f;
    if constexpr (std::is_same_v<F, float>)
        f = mpfr_get_flt(m, MPFR_RNDN);
    else
        f = mpfr_get_ld(m, MPFR_RNDN);
    if (std::isinf(f)) return "overflow_error";
    char buf[80];
    std::snprintf(buf, sizeof buf, "%La", static_cast<long double>(f));
    return buf;
}

template <class F, class X>
std::string converted_text(const X& x)
{
    try {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%La", static_cast<long double>(static_cast<F>(x)));
        return buf;
    } catch (const std::overflow_error&) {
        return "overflow_error";
    }
}

// Binades across F's range: the subnormals, the normal range, beyond.
template <class F>
void CheckToFloat(std::uint64_t seed)
{
    using L = std::numeric_limits<F>;
    Rng rng(seed);
    const std::int64_t lo = L::min_exponent - L::digits - 3, hi = L::max_exponent + 2;
    for (const int w : {8, 9, 12, 16, 32}) {
        for (int i = 0; i < 400; ++i) {
            std::int64_t b;
            switch (i % 4) {
                case 0: b = rng.range(lo, lo + L::digits + 6); break;  // subnormal and below
                case 1: b = rng.range(hi - 6, hi); break;  // the top, and beyond
                default: b = rng.range(lo, hi); break;
            }
            const BigFP x = support::in_binades(rng, w, b, b, static_cast<int>(rng.below(2)));
            support::Mpfr m(8 * w);
            support::to_mpfr(m, x);
            SCOPED_TRACE(support::seed_note(seed, w, i) + ", x " + support::show(x));
            EXPECT_EQ(converted_text<F>(x), nearest_text<F>(m));
        }
        // Ties at the rounding bit, both parities, from width 12 up.
        if (8 * (w - 4) - 1 >= L::digits + 2) {
            for (int odd = 0; odd < 2; ++odd) {
                const mpz_class M = (pow2(L::digits) + odd) * 2 + 1;  // halfway above an even or odd one
                const BigFP x = support::make_fp(w, 0, M, 0);
                support::Mpfr m(8 * w);
                support::to_mpfr(m, x);
                EXPECT_EQ(converted_text<F>(x), nearest_text<F>(m));
            }
        }
    }
    // BigInt: the same rounding, by MPFR from the exact integer.
    for (const int n : {4, 8, 16, 32, 40, 2100}) {
        for (int i = 0; i < 40; ++i) {
            const mpz_class A = support::int_value(rng, n);
            const BigInt a = support::make_int(n, A);
            support::Mpfr m(8 * n + 8);
            mpfr_set_z(m, A.get_mpz_t(), MPFR_RNDN);
            SCOPED_TRACE(support::seed_note(seed, n, i) + ", a " + A.get_str());
            EXPECT_EQ(converted_text<F>(a), nearest_text<F>(m));
        }
    }
}

TEST(Conversions, FloatAndLongDoubleNearest)
{
    support::widest_mpfr_range();
    CheckToFloat<float>(26001);
    CheckToFloat<long double>(26002);
    EXPECT_EQ(static_cast<float>(BigFP16(0.1)), 0.1f);
    EXPECT_EQ(static_cast<long double>(BigFP32("0.1")), 0.1L);
    EXPECT_EQ(static_cast<float>(BigFP16(0)), 0.0f);
    EXPECT_EQ(static_cast<float>(BigFP16(-3)), -3.0f);
}

TEST(Conversions, TruthIsNonZero)
{
    const struct {
        BigFP x;
        bool truth;
    } rows[] = {{BigFP(16, 0), false}, {BigFP(16, 1e-300), true}, {BigFP(8, -1), true},
                {BigFP(32, 0.5) - 0.5, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(static_cast<bool>(r.x), r.truth);
        bool taken = false;
        if (r.x) taken = true;  // `if (x)` picks the bool conversion
        EXPECT_EQ(taken, r.truth);
        EXPECT_EQ(!r.x, !r.truth);
    }
    EXPECT_FALSE(static_cast<bool>(BigInt(40, 0)));
    EXPECT_TRUE(static_cast<bool>(BigInt(40, 1) << 300));
    EXPECT_TRUE(BigInt16(-1) && BigFP32(2));
}

// ---- Text from std::string and std::string_view -----------------------------------

TEST(Text, StringsAndViews)
{
    const std::string s = "0.1";
    EXPECT_TRUE(Same(BigFP(16, s), BigFP(16, "0.1")));
    EXPECT_TRUE(Same(BigFP32(s), BigFP(32, "0.1")));
    const std::string longer = "-12.5e3 and more";
    const std::string_view view = std::string_view(longer).substr(0, 7);  // not terminated after the number
    EXPECT_TRUE(Same(BigFP(16, view), BigFP(16, "-12.5e3")));
    EXPECT_TRUE(Same(BigFP16(view), BigFP(16, "-12.5e3")));
    EXPECT_TRUE(support::Is(BigInt(16, std::string_view("123456789012345678901234567890xyz").substr(0, 30)), 16,
                            mpz_class("123456789012345678901234567890")));
    EXPECT_TRUE(support::Is(BigInt32(std::string("-42")), 32, -42));
    const std::string with_nul("1\0" "5", 3);
    EXPECT_THROW(BigFP(16, with_nul), std::invalid_argument);
    EXPECT_THROW(BigInt(16, std::string_view(with_nul)), std::invalid_argument);
    EXPECT_THROW(BigFP(16, std::string_view()), std::invalid_argument);
    EXPECT_THROW(BigInt(16, std::string("12a")), std::invalid_argument);
}

// ---- Increments --------------------------------------------------------------------

TEST(Increments, PrefixAndPostfix)
{
    for (const int w : {8, 16, 33}) {
        for (const double d : {0.0, -1.0, 0.75, 1e30, -1e-30}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x " + std::to_string(d));
            BigFP x(w, d);
            const BigFP before = x;
            EXPECT_TRUE(Same(x++, before));
            EXPECT_TRUE(Same(x, before + 1.0));
            EXPECT_TRUE(Same(--x, before + 1.0 - 1.0));
            EXPECT_TRUE(Same(x--, before + 1.0 - 1.0));
            EXPECT_TRUE(Same(++x, before + 1.0 - 1.0 - 1.0 + 1.0));
        }
    }
    BigInt i(4, INT_MAX);
    EXPECT_TRUE(support::Is(i++, 4, INT_MAX));
    EXPECT_TRUE(support::Is(i, 4, INT_MIN));
    EXPECT_TRUE(support::Is(--i, 4, INT_MAX));
}

}  // namespace
