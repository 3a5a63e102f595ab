// The fixed widths as number types: the result type of every operator,
// function and mixed form, the fixed forms' bits against the BigFP and BigInt
// forms, the standard algorithms on them, truth, text from strings and views,
// ++ and --. (The mixed forms with every integer type and the conversions:
// mixed_test.cpp.)
#include "FP.h"
#include "Int.h"

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/integers.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/outcome.h"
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
using support::SameOutcome;
using support::value_of;

// The checks of result types are instantiated, never run.
namespace result_types {

// ---- Result types -----------------------------------------------------------------
// Every form with one fixed-width operand (the others that type, its base, a
// double or an integer) returns the fixed type; comparisons an int.
#define BIGFP_RESULT(op) decltype(std::declval<const A&>() op std::declval<const B&>())
// Meant for use inside static_assert: a missing operator stops compilation rather than giving
// false, because the expressions are formed in the function body. The operands are const lvalues,
// so an operator that needs a modifiable operand does not pass.
template <class A, class B, class R>
constexpr bool binary_types()
{
    // is_same_v asks for the exact type, so a result returned as a reference or as the BigFP base
    // fails. Comparisons must be int; bool would fail too.
    return std::is_same_v<BIGFP_RESULT(+), R> && std::is_same_v<BIGFP_RESULT(-), R> &&
           std::is_same_v<BIGFP_RESULT(*), R> && std::is_same_v<BIGFP_RESULT(/), R> &&
           std::is_same_v<BIGFP_RESULT(==), int> && std::is_same_v<BIGFP_RESULT(<), int>;
}
#undef BIGFP_RESULT

// Nothing calls this function. Its assertions depend on F, so they are checked when the explicit
// instantiations below force the body to be compiled for each width.
template <class F>
void fp_types()
{
    // x is const, so each function named below has to accept a const operand. The calls stand
    // inside decltype and are not evaluated, so the value of x and its domain (log of zero, say)
    // do not matter.
    const F x{};
    // Gives frexp an int to point at. It is used only in an unevaluated expression, hence the cast
    // to void at the end.
    int e = 0;
    // Each mixed pair is tried in both orders: the fixed type must win whether it stands on the
    // left or on the right of its BigFP base.
    static_assert(binary_types<F, F, F>() && binary_types<F, BigFP, F>() && binary_types<BigFP, F, F>());
    static_assert(binary_types<F, double, F>() && binary_types<double, F, F>() && binary_types<F, float, F>());
    // char, bool and std::size_t are types of their own in overload resolution, so passing with
    // int and long long does not imply passing with them.
    static_assert(binary_types<F, int, F>() && binary_types<int, F, F>() && binary_types<F, long long, F>() &&
                  binary_types<unsigned long long, F, F>() && binary_types<F, char, F>() &&
                  binary_types<F, bool, F>() && binary_types<F, std::size_t, F>());
#ifdef __SIZEOF_INT128__
    // Needs the guard because the 128-bit integers exist only where the compiler defines
    // __SIZEOF_INT128__.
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

// Kept apart from fp_types because these operators need a modifiable operand, and x is const
// there.
template <class F>
void fp_assignment_types()
{
    F x{};
    static_assert(std::is_same_v<decltype(x += x), F&> && std::is_same_v<decltype(x -= 2.0), F&> &&
                  std::is_same_v<decltype(x *= 3), F&> && std::is_same_v<decltype(x /= 3ull), F&> &&
                  std::is_same_v<decltype(x += BigFP(x)), F&>);
    // The prefix forms return a reference to the object itself; the postfix forms return the old
    // value, so they must yield an F by value.
    static_assert(std::is_same_v<decltype(++x), F&> && std::is_same_v<decltype(--x), F&> &&
                  std::is_same_v<decltype(x++), F> && std::is_same_v<decltype(x--), F>);
}

// These instantiations make the compiler check the assertions of the two templates. A width
// without its line here would go unchecked.
template void fp_types<BigFP16>();
template void fp_types<BigFP32>();
template void fp_assignment_types<BigFP16>();
template void fp_assignment_types<BigFP32>();
// Two different fixed widths keep the BigFP form (which throws).
static_assert(std::is_same_v<decltype(BigFP16() + BigFP32()), BigFP> &&
              std::is_same_v<decltype(atan2(BigFP16(), BigFP32())), BigFP>);
// Plain BigFP keeps its forms.
static_assert(std::is_same_v<decltype(BigFP(16, 1) + 1), BigFP> && std::is_same_v<decltype(sin(BigFP(16, 1))), BigFP>);

// The integer counterpart of fp_types, likewise only instantiated. Unlike the BigFP forms, a mix
// with the plain base type does not always give I: it depends on the operator and on which operand
// is on the left.
template <class I>
void int_types()
{
    const I a{};
    // Width 40 differs from both 16 and 32, so each form with big really mixes two widths. Its
    // product with a 16-byte number has width (40 + 16) / 2 = 28, with a 32-byte one 36, neither
    // of them a fixed type.
    const BigInt big(40, 0);
    static_assert(std::is_same_v<decltype(a + a), I> && std::is_same_v<decltype(a - a), I> &&
                  std::is_same_v<decltype(a * a), I> && std::is_same_v<decltype(a / a), I> &&
                  std::is_same_v<decltype(a % a), I> && std::is_same_v<decltype(a << 3), I> &&
                  std::is_same_v<decltype(a >> 3), I>);
    // The last form shows that a double operand does not turn the result into a floating type: a +
    // 1.5 is still an I.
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
    // A second object, because a is const and the assignments and steps need one they can change.
    I x{};
    static_assert(std::is_same_v<decltype(x += a), I&> && std::is_same_v<decltype(x %= 3LL), I&> &&
                  std::is_same_v<decltype(x <<= 2), I&> && std::is_same_v<decltype(++x), I&> &&
                  std::is_same_v<decltype(x--), I>);
}
template void int_types<BigInt16>();
template void int_types<BigInt32>();
// Sum and difference take the type of the left operand, so swapping the operands changes the type.
// The product has the mean width, (16 + 32) / 2 = 24, and so falls back to BigInt.
static_assert(std::is_same_v<decltype(BigInt16() + BigInt32()), BigInt16> &&
              std::is_same_v<decltype(BigInt32() - BigInt16()), BigInt32> &&
              std::is_same_v<decltype(BigInt16() * BigInt32()), BigInt>);

// numeric_limits on every result type, ?: between results.
static_assert(std::numeric_limits<decltype(BigFP32() * BigFP32())>::is_specialized &&
              std::numeric_limits<decltype(abs(BigFP16() - 1))>::digits == 95 &&
              std::numeric_limits<decltype(BigInt32() * 3)>::digits == 255);
// ?: needs one common type. With 1.0 this works only because a double converts implicitly to
// BigFP16 and not the other way; two implicit directions would make the expression ambiguous. The
// other two rows hold because the arithmetic result already has the fixed type.
static_assert(std::is_same_v<decltype(true ? BigFP32() : BigFP32() * 2), BigFP32> &&
              std::is_same_v<decltype(true ? BigFP16() : 1.0), BigFP16> &&
              std::is_same_v<decltype(true ? BigInt16() : BigInt16() + 1), BigInt16>);
// Every arithmetic type is an explicit conversion; none is implicit.
static_assert(std::is_constructible_v<int, BigFP32> && std::is_constructible_v<unsigned char, BigFP16> &&
              std::is_constructible_v<float, BigFP32> && std::is_constructible_v<long double, BigFP> &&
              std::is_constructible_v<bool, BigFP> && std::is_constructible_v<std::size_t, BigInt16> &&
              std::is_constructible_v<float, BigInt> && !std::is_convertible_v<BigFP32, int> &&
              !std::is_convertible_v<BigFP, bool> && !std::is_convertible_v<BigInt, bool>);
// Constructible but not convertible means that the constructor from std::string is explicit: a
// string does not become a number unnoticed in a call or an assignment.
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
// Returns an int, to show that the same macro line also serves a function whose result must not be
// wrapped in a fixed type.
int exponent_of(const BigFP& x) { return x.GetExponent(); }
// One line covers both overloads of twice: the assertions below call it with and without the
// rounding style and expect the fixed type each time.
BIGFP_FIXED_WIDTH(twice)
BIGFP_FIXED_WIDTH(exponent_of)

static_assert(std::is_same_v<decltype(twice(BigFP32())), BigFP32> &&
              std::is_same_v<decltype(twice(BigFP16(), std::round_to_nearest)), BigFP16> &&
              std::is_same_v<decltype(twice(BigFP(16, 1))), BigFP>);
// A result that is no BigFP keeps its type.
static_assert(std::is_same_v<decltype(exponent_of(BigFP32())), int>);

// The operands 0.375 and 3 and their doubles 0.75 and 6 are exact in binary, so the results can be
// compared bit for bit with no rounding involved.
TEST(FixedWidthClosure, OneLineGivesAFunctionItsForm)
{
    const BigFP32 x = 0.375;
    const BigFP32 r = twice(x);
    EXPECT_TRUE(Same(r, BigFP(32, 0.75)));
    // The style argument selects the second overload, which computes 3 + 3 rather than 3 * 2.0.
    EXPECT_TRUE(Same(twice(BigFP16(3), std::round_to_nearest), BigFP(16, 6)));
    EXPECT_EQ(exponent_of(x), BigFP(32, 0.375).GetExponent());
}
}  // namespace added_later

// ---- The fixed forms give the bits and exceptions of the BigFP forms ----------------

template <class F>
void CheckFixedFP(std::uint64_t seed)
{
    // The width comes from the type, so the BigFP operands of the reference side are built at
    // exactly the width of F.
    constexpr int W = F::fixed_width;
    Rng rng(seed);
    // Chosen values come first: zero and the negatives lead to cases such as a division by zero or
    // the square root of a negative number, where the outcome to compare can be an exception.
    std::vector<BigFP> xs = {BigFP(W, 0), BigFP(W, 1), BigFP(W, -1), BigFP(W, 0.5), BigFP(W, -2.75),
                             BigFP(W, 1e300), BigFP(W, -1e-300), BigFP(W, 3)};
    for (int i = 0; i < 24; ++i) xs.push_back(BigFP(W, support::double_operand(rng)));
    // Two separate targets for frexp, one for each form, so that the exponents can be compared as
    // well as the mantissas. They start equal, so a call that throws without writing leaves them
    // comparable.
    int e1 = 0, e2 = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const BigFP& bx = xs[i];
        // With 32 operands, the factor 7 is coprime to the size, so y takes each element once.
        // Index 0 is paired with 3 and index 5 with 38 % 32 = 6, that is 1e300 with -1e-300. The
        // two indices never coincide, since 6i + 3 is odd. Changing the number of random operands
        // can break both properties.
        const BigFP& by = xs[(i * 7 + 3) % xs.size()];
        // The same two values in the fixed type. Below, the first lambda of each check uses x or
        // y, the second only bx and by.
        const F x = bx, y = by;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", width " + std::to_string(W) + ", x " + support::show(bx) +
                     ", y " + support::show(by));
        // Binary operators with every kind of second operand.
        EXPECT_TRUE(SameOutcome([&] { return x + y; }, [&] { return bx + by; }));
        // This line and the next put the BigFP operand on the right and then on the left.
        // SameOutcome receives both results as BigFP, so it compares bits and width; the static
        // types are settled in result_types.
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
        // Several operands, such as 3 and -2.75, lie outside -1 .. 1. There the two forms still
        // have to agree on what happens.
        EXPECT_TRUE(SameOutcome([&] { return asin(x); }, [&] { return asin(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return floor(x); }, [&] { return floor(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return cbrt(x); }, [&] { return cbrt(bx); }));
        EXPECT_TRUE(SameOutcome([&] { return pow(x, 3); }, [&] { return pow(bx, 3); }));
        // A double exponent, against the integer one of the line above; with negative x or zero
        // the forms must again fail alike or agree.
        EXPECT_TRUE(SameOutcome([&] { return pow(x, -0.5); }, [&] { return pow(bx, -0.5); }));
        EXPECT_TRUE(SameOutcome([&] { return ldexp(x, 7); }, [&] { return ldexp(bx, 7); }));
        EXPECT_TRUE(SameOutcome([&] { return fmod(x, y); }, [&] { return fmod(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return atan2(x, y); }, [&] { return atan2(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return hypot(x, y); }, [&] { return hypot(bx, by); }));
        EXPECT_TRUE(SameOutcome([&] { return frexp(x, &e1); }, [&] { return frexp(bx, &e2); }));
        EXPECT_EQ(e1, e2);
        // Compound assignment and increments keep the type and the bits.
        F c = x;
        // c and bc go through the same steps in parallel, so the order of the next checks matters:
        // each starts from the state the one before it left.
        BigFP bc = bx;
        EXPECT_TRUE(SameOutcome([&] { return c *= y; }, [&] { return bc *= by; }));
        EXPECT_TRUE(SameOutcome([&] { return ++c; }, [&] { return bc += 1.0; }));
        // c-- returns the value before the step, which is what bc still holds. bc itself is not
        // decremented, which is why the next line compares c with bc - 1.0.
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
        // The reference is GMP arithmetic on va and vb, independent of BigInt. Expected values are
        // passed to Is as exact results, for instance the full product va * vb, with no reduction
        // to W bytes here.
        const mpz_class va = support::int_value(rng, W), vb = support::int_value(rng, W);
        const BigInt ba = support::make_int(W, va), bb = support::make_int(W, vb);
        const I a = ba, b = bb;
        // The draw 0 .. 8W + 3 less 2 gives -2 .. 8W + 1. For W = 16 that is -2 .. 129, so
        // negative counts, zero, the full 128 bits and counts just beyond all occur.
        const int s = static_cast<int>(rng.below(8 * W + 4)) - 2;
        SCOPED_TRACE(support::seed_note(seed, W, i));
        EXPECT_TRUE(support::Is(a + b, W, va + vb));
        EXPECT_TRUE(support::Is(a - 7, W, va - 7));
        EXPECT_TRUE(support::Is(a * b, W, va * vb));
        EXPECT_TRUE(support::Is(-a, W, -va));
        EXPECT_TRUE(support::Is(abs(a), W, abs(va)));
        EXPECT_TRUE(support::Is(a << s, W, support::shift_left(va, s, W)));
        EXPECT_TRUE(support::Is(a >> s, W, support::shift_right(va, s, W)));
        // GMP must not be asked to divide by zero, so the reference quotient is formed only for a
        // nonzero vb. With vb zero, only a nonzero dividend is checked for the exception; 0 / 0 is
        // not tested here.
        if (vb != 0) {
            EXPECT_TRUE(support::Is(a / b, W, support::tdiv_q(va, vb)));
            EXPECT_TRUE(support::Is(a % b, W, support::tdiv_r(va, vb)));
        } else if (va != 0) {
            EXPECT_THROW(a / b, std::domain_error);
        }
        // c goes up and back down again: ++c gives va + 1, c-- still returns va + 1 and leaves va.
        // The product after that therefore starts from va again.
        I c = a;
        EXPECT_TRUE(support::Is(++c, W, va + 1));
        EXPECT_TRUE(support::Is(c--, W, va + 1));
        EXPECT_TRUE(support::Is(c, W, va));
        EXPECT_TRUE(support::Is(c *= b, W, va * vb));
    }
    // The largest value steps to the smallest, modulo 256^W.
    I top = std::numeric_limits<I>::max();
    // For W = 32 this goes from 2^255 - 1 to -2^255.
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
    // With the using declarations, as code written for double has them, the std overloads compete
    // with the library's own. The unqualified calls must still pick the latter and keep the fixed
    // type.
    static_assert(std::is_same_v<decltype(abs(BigFP32() - 1)), BigFP32> &&
                  std::is_same_v<decltype(sqrt(BigFP16())), BigFP16>);
    std::vector<BigFP32> v;
    // 7 and 20 are coprime, so (i * 7) % 20 runs through 0 .. 19 once each, out of order, and v
    // holds -10 .. 9 with no duplicates. The strict comparison after the sort relies on that.
    for (int i = 0; i < 20; ++i) v.push_back(BigFP32((i * 7) % 20) - 10);
    std::sort(v.begin(), v.end());
    for (std::size_t i = 0; i + 1 < v.size(); ++i) EXPECT_TRUE(v[i] < v[i + 1]);
    // The type of the start value is the type std::accumulate sums in; a plain 0 would make it
    // int. The sum is 190 - 200 = -10.
    const BigFP32 sum = std::accumulate(v.begin(), v.end(), BigFP32(0));
    EXPECT_TRUE(Same(sum, BigFP(32, -10)));
    const BigFP32 x = 0.25;
    // std::max deduces one type from both arguments, so this compiles only if abs(x - 1) is a
    // BigFP32. |0.25 - 1| = 0.75 is the larger.
    EXPECT_TRUE(Same(std::max(x, abs(x - 1)), BigFP(32, 0.75)));
    EXPECT_TRUE(Same(std::min(x, x * 2), x));
    // 0.25 * 8 = 2 lies above the upper bound and is cut to 1.
    EXPECT_TRUE(Same(std::clamp(x * 8, BigFP32(-1), BigFP32(1)), BigFP(32, 1)));
    const bool flag = v.size() > 3;
    EXPECT_TRUE(Same(flag ? x : x * 2, x));
    // Width 32 has 8 * (32 - 4) - 1 = 223 significant bits, so the step above 1 is 2^(1 - 223) =
    // 2^-222.
    EXPECT_TRUE(Same(std::numeric_limits<decltype(x * x)>::epsilon(), ldexp(BigFP(32, 1), -222)));
    std::vector<BigInt16> w = {5, -3, 1LL << 40, 0};
    std::sort(w.begin(), w.end());
    // Sorted, w is -3, 0, 5, 2^40. The last check below also needs this order: w[1] is 0 and w[2]
    // * 2 is 10.
    EXPECT_TRUE(w.front() == -3 && w.back() == (1LL << 40));
    EXPECT_TRUE(std::accumulate(w.begin(), w.end(), BigInt16(0)) == (1LL << 40) + 2);
    EXPECT_TRUE(std::max(w[1], w[2] * 2) == 10);
}

TEST(Conversions, TruthIsNonZero)
{
    // The rows include a very small nonzero value, which must count as true, and a zero that comes
    // out of a subtraction rather than a constructor.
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
    // Only bit 300 of the 320 is set, so the low words are all zero: the conversion has to look at
    // the whole number, not just its low end.
    EXPECT_TRUE(static_cast<bool>(BigInt(40, 1) << 300));
    EXPECT_TRUE(BigInt16(-1) && BigFP32(2));
}

// ---- Text from std::string and std::string_view -----------------------------------

TEST(Text, StringsAndViews)
{
    const std::string s = "0.1";
    // 0.1 has no finite binary expansion, so equal bits mean that the std::string is converted
    // just as the literal is at this width.
    EXPECT_TRUE(Same(BigFP(16, s), BigFP(16, "0.1")));
    EXPECT_TRUE(Same(BigFP32(s), BigFP(32, "0.1")));
    const std::string longer = "-12.5e3 and more";
    // The seven characters are -12.5e3, and a space follows them in the buffer. The constructors
    // have to stop at the view's length and not look for a terminating NUL.
    const std::string_view view = std::string_view(longer).substr(0, 7);  // not terminated after the number
    EXPECT_TRUE(Same(BigFP(16, view), BigFP(16, "-12.5e3")));
    EXPECT_TRUE(Same(BigFP16(view), BigFP(16, "-12.5e3")));
    // The view ends after 30 digits, right before the letters; reading on into xyz would spoil the
    // number. The value also exceeds 64 bits.
    EXPECT_TRUE(support::Is(BigInt(16, std::string_view("123456789012345678901234567890xyz").substr(0, 30)), 16,
                            mpz_class("123456789012345678901234567890")));
    EXPECT_TRUE(support::Is(BigInt32(std::string("-42")), 32, -42));
    // The literal is split because \05 would be read as one octal escape. The explicit length 3
    // keeps the characters 1, NUL and 5.
    const std::string with_nul("1\0" "5", 3);
    // The text must be rejected as a whole; stopping at the NUL as a C string does would yield 1
    // instead.
    EXPECT_THROW(BigFP(16, with_nul), std::invalid_argument);
    EXPECT_THROW(BigInt(16, std::string_view(with_nul)), std::invalid_argument);
    EXPECT_THROW(BigFP(16, std::string_view()), std::invalid_argument);
    EXPECT_THROW(BigInt(16, std::string("12a")), std::invalid_argument);
}

// ---- Increments --------------------------------------------------------------------

TEST(Increments, PrefixAndPostfix)
{
    for (const int w : {8, 16, 33}) {
        // With 1e30 and -1e-30, adding 1 is inexact at width 8, which has 31 significant bits, so
        // a step up and down need not restore x.
        for (const double d : {0.0, -1.0, 0.75, 1e30, -1e-30}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x " + std::to_string(d));
            BigFP x(w, d);
            const BigFP before = x;
            EXPECT_TRUE(Same(x++, before));
            EXPECT_TRUE(Same(x, before + 1.0));
            // Expected values repeat the same chain of additions from before, not a simplified
            // one: before + 1.0 - 1.0 may differ from before through rounding.
            EXPECT_TRUE(Same(--x, before + 1.0 - 1.0));
            EXPECT_TRUE(Same(x--, before + 1.0 - 1.0));
            // The chain grows with each step, since the preceding x-- has already taken off
            // another 1 that ++x now adds back.
            EXPECT_TRUE(Same(++x, before + 1.0 - 1.0 - 1.0 + 1.0));
        }
    }
    // INT_MAX is the largest value of 4 bytes, so the step wraps modulo 2^32 to INT_MIN, while i++
    // still returns the old value; --i wraps back.
    BigInt i(4, INT_MAX);
    EXPECT_TRUE(support::Is(i++, 4, INT_MAX));
    EXPECT_TRUE(support::Is(i, 4, INT_MIN));
    EXPECT_TRUE(support::Is(--i, 4, INT_MAX));
}

}  // namespace
