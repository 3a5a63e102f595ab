// heap_test: operations that must not touch the heap.
//
// A BigInt of up to 128 bytes keeps its digits inside the object, so a BigFP
// of width up to 68 and the double-width integers of its functions need no
// heap, and the float arithmetic keeps its working limbs on the stack. Once
// the operands exist, these operations allocate nothing at widths 8 to 64:
//
//   a + b, a - b, a * b, a / b        every sign case, cancellation, zeros
//   d op x, x op d for + - * /        a double operand (small whole doubles too)
//   BigFP(w, d), BigFP(w, int)        conversions, x = d, x = y, copies
//   pow(x, n)                         integer powers, negative n included
//   ==, <, ... with BigFP and double  comparisons
//   ldexp, trunc, inv                 exponent moves, truncation, reciprocal
//   sqrt, exp, log, log(x, l),        the functions on top of them (exp_help,
//   pow(x, y)                         log_help, the halvings, the repeated
//                                     additions of ln 2)
//   cos, sin, tan                     (pi, 2 pi and pi/2 from the build's table)
//   exp_help, cos_help, sin_help      the fixed series
//   os << x, the stream form          into a stream whose buffer needs no growth
//   BigFP(w, text), is >> x           texts of up to some hundreds of characters:
//                                     with and without an exponent, the stream
//                                     form and the round-trip form of random and
//                                     edge values, huge exponents
//
// and BigInt + - * / % << >>, pow and comparisons at widths 4 to 128. Not
// yet free of the heap: to_string (its string), setdigits, std::scientific and
// std::fixed.
//
// Global operator new and delete are replaced by the counting versions of
// support/counting_new.h; only allocations between arm() and disarm() count,
// so those of GoogleTest and of the operands' construction do not. Each
// operation's result is made and destroyed inside the window. The test runs
// in every build, AddressSanitizer's included.

#include "support/counting_new.h"

#include "support/bridge.h"
#include "support/random.h"

#include "FP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The allocations that f makes.
long allocations(const std::function<void()>& f)
{
    support::arm();
    f();
    return support::disarm();
}

// Keeps a result alive until the window closes, so the optimiser cannot drop it.
// Unsigned, so that the sum wraps.
unsigned sink = 0;
void keep(const BigFP& x) { sink += static_cast<unsigned>(x.GetExponent()) + static_cast<unsigned>(x.GetSign()); }
void keep(int v) { sink += static_cast<unsigned>(v); }

TEST(HeapHarness, CountsInsideTheWindowOnly)
{
    std::vector<int>* outside = new std::vector<int>(3);
    EXPECT_EQ(allocations([] {
                  std::vector<int> v(10);
                  int* p = new int(1);
                  int* q = new (std::nothrow) int[4]();
                  keep(v[0] + *p + q[0]);
                  delete p;
                  delete[] q;
              }),
              3);
    EXPECT_EQ(allocations([] {}), 0);
    delete outside;
}

// The operands at width w: ordinary values of either sign, a pair that
// cancels, a sparse value (a double's 53 bits), the extremes of the range of
// ordinary use, zero.
struct Operands {
    std::vector<BigFP> values;
    explicit Operands(int w)
    {
        const BigFP third = BigFP(w, 1) / BigFP(w, 3);
        values = {BigFP(w, 12345.6789), BigFP(w, -987.65), third, BigFP(w, 1) - third, BigFP(w, 0.1),
                  ldexp(third, 1000), ldexp(BigFP(w, -7), -1000), BigFP(w, 0)};
        values.push_back(values[2] + ldexp(BigFP(w, 1), -8 * (w - 4) + 3));  // one unit above a third
    }
};

struct Row {
    const char* what;
    std::function<void(const BigFP& a, const BigFP& b)> op;
};

const Row kRows[] = {
    {"a + b", [](const BigFP& a, const BigFP& b) { keep(a + b); }},
    {"a - b", [](const BigFP& a, const BigFP& b) { keep(a - b); }},
    {"a * b", [](const BigFP& a, const BigFP& b) { keep(a * b); }},
    {"a / b", [](const BigFP& a, const BigFP& b) {
         if (b.GetExponent() != 0) keep(a / b);
     }},
    {"comparisons", [](const BigFP& a, const BigFP& b) {
         keep((a == b) + (a != b) + (a < b) + (a > b) + (a <= b) + (a >= b));
     }},
    {"x = y, copy", [](const BigFP& a, const BigFP& b) {
         BigFP c(a);
         c = b;
         keep(c);
     }},
};

// Unary rows: f(x) for every operand x.
struct UnaryRow {
    const char* what;
    std::function<void(const BigFP& x)> op;
};

const UnaryRow kUnaryRows[] = {
    {"x op d, d op x", [](const BigFP& x) {
         for (const double d : {2.0, 1.0, -1.0, 10.0, 3.0, 0.1, 1e300, -2.5e-300}) {
             keep(x + d);
             keep(x - d);
             keep(x * d);
             keep(x / d);
             keep(d + x);
             keep(d - x);
             keep(d * x);
             if (x.GetExponent() != 0) keep(d / x);
             keep((x == d) + (x < d) + (d <= x));
         }
     }},
    {"BigFP(w, d), x = d, BigFP(w, int)", [](const BigFP& x) {
         const int w = x.GetWidth();
         for (const double d : {12345.6789, -0.1, 4.9406564584124654e-324, 1.7976931348623157e308, 0.0, 1.0}) {
             keep(BigFP(w, d));
             BigFP c(x);
             c = d;
             keep(c);
         }
         for (const int v : {0, 1, -7, 2147483647, -2147483647 - 1}) keep(BigFP(w, v));
     }},
    {"pow(x, n)", [](const BigFP& x) {
         for (const int n : {0, 1, 2, 3, 4, 5, 17, 100}) keep(pow(x, n));
         if (x.GetExponent() != 0) keep(pow(x, -4));
     }},
    {"ldexp, trunc, inv", [](const BigFP& x) {
         keep(ldexp(x, 5));
         keep(ldexp(x, -5));
         keep(trunc(x));
         if (x.GetExponent() != 0) keep(inv(x));
     }},
    {"sqrt", [](const BigFP& x) {
         if (x.GetSign() == 0) keep(sqrt(x));
     }},
    {"exp, log, log(x, l), pow(x, y)", [](const BigFP& x) {
         if (x.GetExponent() != 0 && x < 1000.0 && x > -1000.0) keep(exp(x));
         if (x.GetExponent() != 0 && x.GetSign() == 0) {
             keep(log(x));
             keep(log(x, BigFP(x.GetWidth(), 0.6931471805599453)));
             keep(pow(x, 0.5));
             keep(pow(x, -2.25));
         }
     }},
    {"cos, sin, tan", [](const BigFP& x) {
         // pi and its multiples come from the build's table up to width 64.
         if (x < 1e6 && x > -1e6) {
             keep(cos(x));
             keep(sin(x));
             keep(tan(x));
         }
     }},
    {"exp_help, cos_help, sin_help", [](const BigFP& x) {
         if (x.GetExponent() != 0 && x < 1.0 && x > -1.0) {
             keep(exp_help(x));
             keep(cos_help(x));
             keep(sin_help(x));
         }
     }},
};

class Heap : public ::testing::TestWithParam<int> {};

TEST_P(Heap, ArithmeticAllocatesNothing)
{
    const int w = GetParam();
    const Operands ops(w);
    for (const Row& row : kRows)
        for (std::size_t i = 0; i < ops.values.size(); ++i)
            for (std::size_t j = 0; j < ops.values.size(); ++j) {
                const BigFP &a = ops.values[i], &b = ops.values[j];
                EXPECT_EQ(allocations([&] { row.op(a, b); }), 0)
                    << row.what << " at width " << w << ", operands " << i << " and " << j;
            }
}

TEST_P(Heap, ConversionsPowersAndFunctionsAllocateNothing)
{
    const int w = GetParam();
    const Operands ops(w);
    for (const UnaryRow& row : kUnaryRows)
        for (std::size_t i = 0; i < ops.values.size(); ++i) {
            const BigFP& x = ops.values[i];
            EXPECT_EQ(allocations([&] { row.op(x); }), 0) << row.what << " at width " << w << ", operand " << i;
        }
}

// ---- Decimal text ------------------------------------------------------------------

// A stream buffer over a fixed array: the characters written land in it, the
// characters read come from it, and neither needs the heap.
class ArrayBuf : public std::streambuf {
public:
    ArrayBuf() { reset(); }
    // Empties the output and makes `text` the input.
    void reset(std::string_view text = {})
    {
        const std::size_t n = std::min(text.size(), sizeof in_);
        std::copy_n(text.data(), n, in_);
        setg(in_, in_, in_ + n);
        setp(out_, out_ + sizeof out_);
    }
    std::string_view written() const { return std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())); }

private:
    char in_[4096];
    char out_[4096];
};

// The values at width w whose text is written and read: random mantissas of
// either sign over exponents near 1 and far out, and edges: zero, one, powers
// of ten and their neighbours, both sides of binade edges, a first digit 0,
// 1 less one unit (a carry through every digit), the ends of the range.
std::vector<BigFP> text_values(int w, std::uint64_t seed)
{
    const int n = 8 * (w - 4);
    const mpz_class bottom = support::pow2(n - 2), top = support::pow2(n - 1) - 1;
    support::Rng rng(seed);
    std::vector<BigFP> v;
    for (int i = 0; i < 24; ++i) {
        const mpz_class M = bottom + rng.uniform_bits(static_cast<unsigned long>(n - 2));
        const long long spread = i < 16 ? 2000 : 600000000;
        const long long E = static_cast<long long>(rng.below(2 * spread + 1)) - spread - (n - 2);
        v.push_back(support::make_fp(w, rng.coin() ? 1 : 0, M, E));
    }
    const BigFP one(w, 1), ulp = ldexp(one, -(n - 2));
    v.insert(v.end(), {BigFP(w, 0), one, -one, one - ulp, one + ulp, BigFP(w, 0.0005), BigFP(w, 0.03125),
                       BigFP(w, -9.5)});
    for (const char* p : {"1e20", "1e-30", "1e300", "-1e-300", "1e100000"}) {
        const BigFP t(w, p);
        v.push_back(t);
        v.push_back(t + ldexp(abs(t), -(n - 3)));
        v.push_back(t - ldexp(abs(t), -(n - 2)));
    }
    for (const int k : {-40, -5, 7, 64}) {
        v.push_back(support::make_fp(w, 0, bottom, k - (n - 2)));
        v.push_back(support::make_fp(w, 1, top, k - 1 - (n - 2)));
    }
    v.push_back(support::make_fp(w, 0, top, (INT_MAX - FP_BIAS)));  // the largest value
    v.push_back(support::make_fp(w, 1, bottom, 1 - FP_BIAS));      // the smallest magnitude
    return v;
}

// Texts of ordinary length that the reader takes: plain decimals, exponents
// small and huge, long digit strings (up to some 300 characters), the tenth
// band next to a power of ten, ties written out exactly.
std::vector<std::string> plain_texts()
{
    std::string digits300;
    for (int i = 0; i < 300; ++i) digits300 += static_cast<char>('0' + (i * 7 + 3) % 10);
    return {"12345.6789", "-0.000123", "+42", ".5", "7.", "0", "-0.0e12", "1e0", "0.5E0", "-7e-3", "1e320000000",
            "-2.5e-320000000", "0.1e-20200455", "123456789012345678901234567890e-40", "0.10000000000000000000001E5",
            "0.4999999999999999999999999999999999999999999999999999999999999999999999999999999999999E1",
            "2.5", "0.000000000000000000000000000000000000000000000000000000000000000001e60",
            digits300 + "e-150", "-." + digits300, digits300.substr(0, 120), "0." + digits300 + "E-800",
            digits300.substr(0, 40) + "E1200"};
}

class HeapText : public ::testing::TestWithParam<int> {};

TEST_P(HeapText, StreamOutputAllocatesNothing)
{
    const int w = GetParam();
    const std::uint64_t seed = 0x7e47u + static_cast<std::uint64_t>(w);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<BigFP> values = text_values(w, seed);
    ArrayBuf buf;
    std::ostream os(&buf);
    os << values[0];  // the stream's own first-use state (its word array), outside the window
    for (std::size_t i = 0; i < values.size(); ++i) {
        const BigFP& x = values[i];
        const std::string want = to_string(x);
        for (const int field : {0, 200}) {
            buf.reset();
            const long count = allocations([&] { os << std::setw(field) << x; });
            EXPECT_EQ(count, 0) << "os << x at width " << w << ", value " << i << ", field " << field;
            const std::string_view got = buf.written();
            EXPECT_EQ(got.substr(got.size() - std::min(got.size(), want.size())), want) << "value " << i;
            EXPECT_EQ(got.size(), std::max<std::size_t>(want.size(), static_cast<std::size_t>(field)));
        }
    }
}

TEST_P(HeapText, DecimalInputAllocatesNothing)
{
    const int w = GetParam();
    const std::uint64_t seed = 0x7e48u + static_cast<std::uint64_t>(w);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<std::string> texts = plain_texts();
    for (const BigFP& x : text_values(w, seed)) {
        texts.push_back(to_string(x));
        texts.push_back(to_string(x, max_digits10(w)));
    }
    ArrayBuf buf;
    std::istream is(&buf);
    BigFP x(w, 0);
    for (const std::string& t : texts) {
        const BigFP want(w, t.c_str());
        const char* p = t.c_str();
        EXPECT_EQ(allocations([&] { keep(BigFP(w, p)); }), 0) << "BigFP(" << w << ", \"" << t << "\")";
        buf.reset(" " + t + " ");
        is.clear();
        EXPECT_EQ(allocations([&] { is >> x; }), 0) << "is >> x at width " << w << " of \"" << t << "\"";
        EXPECT_TRUE(is && x == want) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths8To64, Heap, ::testing::Range(8, 65));
INSTANTIATE_TEST_SUITE_P(Widths8To64, HeapText, ::testing::Range(8, 65));

// BigInt at every inline width: random dense values of either sign, small
// ones, zero, the most negative value, and operands of other widths.
class HeapInt : public ::testing::TestWithParam<int> {};

TEST_P(HeapInt, ArithmeticAllocatesNothing)
{
    const int n = GetParam();
    std::vector<BigInt> v;
    for (const int k : {1, -1, 7, -300, 0}) v.emplace_back(n, k);
    BigInt dense(n, 0);
    for (int i = 0; i < 8 * n - 1; i += 5) dense = dense + (BigInt(n, 1) << i);
    v.push_back(dense);
    v.push_back(0 - (dense >> 3));
    v.push_back(BigInt(n, 1) << (8 * n - 1));  // the most negative value
    v.emplace_back(n / 2 + 4, -12345);
    v.push_back(HalfSize(DoubleSize(dense)));
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = 0; j < v.size(); ++j) {
            const BigInt &a = v[i], &b = v[j];
            const long count = allocations([&] {
                int r = (a + b).GetSize() + (a - b).GetSize() + (a * b).GetSize();
                if (b != 0) r += (a / b).GetSize() + (a % b).GetSize();
                r += (a < b) + (a == b) + (a >> 13).GetSize() + (a << 13).GetSize() + pow(a, 3).GetSize();
                keep(r);
            });
            EXPECT_EQ(count, 0) << "BigInt arithmetic at width " << n << ", operands " << i << " and " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Widths4To128, HeapInt, ::testing::Values(4, 5, 8, 12, 16, 31, 32, 60, 64, 65, 100, 127, 128));

}  // namespace
