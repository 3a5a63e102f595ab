// assertions.h: GoogleTest forms of the shared checks.
#pragma once

#include "support/normal_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <typeinfo>

namespace support {

// x is in normal form.
// Whether long double arithmetic keeps its own precision here: valgrind
// emulates the x87's 80-bit arithmetic with doubles, so 1 + epsilon is 1 there,
// and the tests of conversions to and comparisons with long double skip.
inline bool long_double_keeps_its_precision()
{
    volatile long double one = 1, eps = std::numeric_limits<long double>::epsilon();
    return one + eps != one;
}

inline ::testing::AssertionResult IsNormal(const BigFP& x)
{
    const std::string fault = normal_form_fault(x);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
}

// x has exactly the fields of the model value `want`, and is normal.
inline ::testing::AssertionResult Same(const BigFP& x, const Ref& want)
{
    const Ref got = ref_of(x);
    if (got.w == want.w && got.s == want.s && got.M == want.M && got.e == want.e) return IsNormal(x);
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// x and y have the same width and fields, and are normal.
inline ::testing::AssertionResult Same(const BigFP& x, const BigFP& y) { return Same(x, ref_of(y)); }

// r has width w and holds `exact` modulo 256^w.
inline ::testing::AssertionResult Is(const BigInt& r, int w, const mpz_class& exact)
{
    const std::string m = int_mismatch(r, w, exact);
    if (m.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << m;
}

// The six comparisons of a and b all agree with o, the sign of a - b
// (operands of any types the operators take: BigFP, BigInt, double, int).
template <class A, class B>
::testing::AssertionResult Ordered(const A& a, const B& b, int o)
{
    const struct {
        const char* op;
        bool got, want;
    } rows[] = {{"==", (a == b) != 0, o == 0}, {"!=", (a != b) != 0, o != 0}, {"<", (a < b) != 0, o < 0},
                {">", (a > b) != 0, o > 0},    {"<=", (a <= b) != 0, o <= 0}, {">=", (a >= b) != 0, o >= 0}};
    for (const auto& r : rows)
        if (r.got != r.want) return ::testing::AssertionFailure() << "operator" << r.op << " gives " << r.got << " for order " << o;
    return ::testing::AssertionSuccess();
}

// A call that must throw: its name, the call at width w, and the standard
// exception it must throw.
enum class Throws { Domain, Overflow, Underflow, Invalid, Length };

struct ErrorCase {
    const char* what;
    std::function<void(int)> run;
    Throws kind;
};

// GoogleTest prints a case by its name (not its bytes, whose padding is undefined).
inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// c.run(w) throws exactly c.kind.
inline ::testing::AssertionResult ThrowsItsKind(const ErrorCase& c, int w)
{
    const auto is = [&](const std::exception& e) {
        const bool right = (c.kind == Throws::Domain && dynamic_cast<const std::domain_error*>(&e)) ||
                           (c.kind == Throws::Overflow && dynamic_cast<const std::overflow_error*>(&e)) ||
                           (c.kind == Throws::Underflow && dynamic_cast<const std::underflow_error*>(&e)) ||
                           (c.kind == Throws::Invalid && dynamic_cast<const std::invalid_argument*>(&e)) ||
                           (c.kind == Throws::Length && dynamic_cast<const std::length_error*>(&e));
        return right ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << "threw another kind: " << typeid(e).name() << ": " << e.what();
    };
    try {
        c.run(w);
    } catch (const std::exception& e) {
        return is(e);
    }
    return ::testing::AssertionFailure() << "no exception";
}

// c throws its kind at each width of `widths`.
template <class Widths>
void ExpectThrowsItsKind(const ErrorCase& c, const Widths& widths)
{
    for (const int w : widths) EXPECT_TRUE(ThrowsItsKind(c, w)) << c.what << ", width " << w;
}

}  // namespace support
