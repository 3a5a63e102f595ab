// fp_test.cpp: BigFP arithmetic, checked bit for bit.
//
// Every BigFP operation is an algorithm that truncates at fixed places, so the
// expectations here are exact fields (sign, mantissa M, exponent), not
// tolerances. Two references are used:
//
//   - the exact model of the kernels (support/model.h): the same algorithms
//     over GMP integers, the mantissa an mpz_class, the biased exponent a
//     64-bit integer without range limit. It shares no code with the library.
//   - exact rationals (mpq_class), which show where a rule promises an exact
//     result, and measure the error where it does not (division, square root,
//     decimal output).
//
// Operands are built from their exact parts, ldexp(BigFP(w, M), E), and
// their fields checked, so that no arithmetic table rests on the decimal
// reader; FPDifferential.ExactDecimalText reads the same operands from their
// exact decimal text.

#include "support/assertions.h"
#include "support/model.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"
#ifdef BIGFP_HAVE_MPFR
#include "support/mpfr_bridge.h"
#endif

#include "detail/value/FPRep.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <bit>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace support;

mpz_class pow5(unsigned long k)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 5, k);
    return r;
}

mpz_class pow10z(unsigned long k)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
    return r;
}

// The exact value of decimal text [+-]?digits[.digits][(e|E)[+-]digits].
mpq_class decimal_value(const std::string& s)
{
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    mpz_class digits = 0;
    long frac = 0;
    bool point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + (s[i] - '0');
        if (point) ++frac;
    }
    long ex = 0;
    if (i < s.size()) ex = std::stol(s.substr(i + 1));
    const long p = ex - frac;
    mpq_class v(digits);
    if (p >= 0)
        v *= mpq_class(pow10z(static_cast<unsigned long>(p)));
    else
        v /= mpq_class(pow10z(static_cast<unsigned long>(-p)));
    return neg ? mpq_class(-v) : v;
}

// Exact decimal text of (-1)^sign * M * 2^E.
std::string exact_text(int sign, const mpz_class& M, i64 E)
{
    std::string t = sign ? "-" : "";
    if (E >= 0) return t + shl(M, E).get_str() + "E0";
    return t + mpz_class(M * pow5(static_cast<unsigned long>(-E))).get_str() + "E-" + std::to_string(-E);
}

// (-1)^sign * M * 2^E with a normal M, made from its parts. The fields are
// checked: every table below rests on this construction.
BigFP build(int w, int sign, const mpz_class& M, i64 E)
{
    const BigFP x = make_fp(w, sign, M, E);
    EXPECT_TRUE(Same(x, Ref{w, sign, M, kBias + E})) << "ldexp(BigFP(" << w << ", " << (sign ? "-" : "") << hex(M)
                                                     << "), " << E << ")";
    return x;
}

BigFP build(const Ref& r) { return is_zero(r) ? BigFP(r.w, 0) : build(r.w, r.s, r.M, r.e - kBias); }

// Number of failures recorded so far in the running test; loops stop early
// once a fault has shown itself often enough.
int failures()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

constexpr int kMaxFailures = 12;

// Records a measured worst case per width as test properties ("<what>_w<width>").
void record_worst(const std::string& what, const std::map<int, double>& worst)
{
    for (const auto& [w, v] : worst)
        ::testing::Test::RecordProperty(what + "_w" + std::to_string(w), std::to_string(v));
}

// ---------------------------------------------------------------------------
// Random operands.

// Mantissas (n bits, top bits 01), unit exponents and exponent differences
// from the shared generators (support/operands.h).
Ref random_ref(Rng& r, int w, i64 E)
{
    return Ref{w, r.coin() ? 1 : 0, mantissa(r, mbits(w) - 1), kBias + E};
}

struct WidthRun {
    int w;
    int count;
};

// Widths 16 and 32 carry the weight; 8 (32-bit mantissa, the narrowest) and
// 24 a few, and 100, whose 96-byte mantissa lives on the heap. The counts
// are those of BIGFP_TEST_SCALE = 1.
const WidthRun kRuns[] = {{16, scaled(2000)}, {32, scaled(1000)}, {8, scaled(400)}, {24, scaled(400)},
                          {100, scaled(40)}};

// Bound of the division's error in ulps: the w/4 - 1 steps give about 30 bits
// each of the n - 1 bits of the quotient; twice 2^(n - 1 - 30 (w/4 - 1)).
double div_bound(int w) { return std::ldexp(1.0, mbits(w) - 30 * (w / 4 - 1)); }

}  // namespace

// ===========================================================================
// Representation, construction, assignment.

// Dump writes the exact value "M*2^E". Mantissas: 1 = 2^94 * 2^-94 (the top
// two bits 01 of a 96-bit mantissa put the leading one at bit 94); 2.5 =
// 5 * 2^92 * 2^-93; 1 at width 32 = 2^222 * 2^-222; an int of b bits is
// shifted left by n - 1 - b, so 2147483647 (31 bits) lands at 2^64.
TEST(FPRepresentation, DumpLines)
{
    struct Row {
        const char* name;
        const char* branch;
        std::function<BigFP()> make;
        std::string want;
    };
    const std::string max31 = mpz_class(mpz_class(0x7FFFFFFFul) << 64).get_str();
    const Row rows[] = {
        {"BigFP(16, 1)", "int constructor, 1 bit", [] { return BigFP(16, 1); }, "19807040628566084398385987584*2^-94"},
        {"BigFP(16, 1.0)", "double constructor, exact", [] { return BigFP(16, 1.0); },
         "19807040628566084398385987584*2^-94"},
        {"BigFP(16, -2.5)", "double constructor, negative", [] { return BigFP(16, -2.5); },
         "-24758800785707605497982484480*2^-93"},
        {"BigFP(32, 1.0)", "double constructor, width 32", [] { return BigFP(32, 1.0); },
         "6739986666787659948666753771754907668409286105635143120275902562304*2^-222"},
        {"BigFP(16, 2147483647)", "int constructor, 31 bits", [] { return BigFP(16, 2147483647); },
         max31 + "*2^-64"},
        // 3 = 3 * 2^93 * 2^-93, 0.5 = 2^94 * 2^-95.
        {"BigFP(16, 3.0)", "double constructor", [] { return BigFP(16, 3.0); },
         mpz_class(mpz_class(3) << 93).get_str() + "*2^-93"},
        {"BigFP(16, 0.5)", "double constructor", [] { return BigFP(16, 0.5); },
         mpz_class(mpz_class(1) << 94).get_str() + "*2^-95"},
        // Width 8: a 32-bit mantissa, 1 = 2^30 * 2^-30; INT_MIN = -2^30 * 2^1.
        {"BigFP(8, 1)", "int constructor, narrowest width", [] { return BigFP(8, 1); }, "1073741824*2^-30"},
        {"BigFP(8, INT_MIN)", "int constructor, magnitude 2^31 without an int counterpart",
         [] { return BigFP(8, INT_MIN); }, "-1073741824*2^1"},
        {"BigFP(16, 0)", "zero: exponent 0", [] { return BigFP(16, 0); }, "0"},
        {"BigFP(16, 0.0)", "zero double", [] { return BigFP(16, 0.0); }, "0"},
        {"BigFP(32, -0.0)", "negative zero double gives +0", [] { return BigFP(32, -0.0); }, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " (" + row.branch + ")");
        const BigFP x = row.make();
        EXPECT_TRUE(IsNormal(x));
        EXPECT_EQ(dump(x), row.want + "\n");
    }
}

// The fields behind the dumps, for the values whose mantissa is best read in
// hex: the double 0.1 is 7205759403792794 * 2^-56 (53 bits), shifted left by
// 42 into a 95-bit mantissa, 0x666666666666680000000000 * 2^-98.
TEST(FPRepresentation, Fields)
{
    const BigFP one(16, 1);
    EXPECT_EQ(one.GetWidth(), 16);
    EXPECT_EQ(one.GetSign(), 0);
    EXPECT_EQ(one.GetExponent(), 1073741729);  // FP_BIAS - 94
    EXPECT_EQ(mantissa_of(one), pow2(94));
    EXPECT_EQ(one.GetMantissa().GetSize(), 12);

    const BigFP tenth(16, 0.1);
    EXPECT_EQ(hex(mantissa_of(tenth)), "0x666666666666680000000000");
    EXPECT_EQ(tenth.GetExponent() - FP_BIAS, -98);

    const BigFP m(16, 2147483647);
    EXPECT_EQ(mantissa_of(m), mpz_class(0x7FFFFFFFul) << 64);
    EXPECT_EQ(m.GetExponent() - FP_BIAS, -64);

    for (int w : {8, 16, 32}) {
        SCOPED_TRACE("zero at width " + std::to_string(w));
        for (const BigFP& z : {BigFP(w, 0), BigFP(w, 0.0), BigFP(w, -0.0)}) {
            EXPECT_EQ(z.GetWidth(), w);
            EXPECT_EQ(z.GetSign(), 0);
            EXPECT_EQ(z.GetExponent(), 0);
            EXPECT_EQ(mantissa_of(z), 0);
        }
    }
}

// BigFP(w, int) is exact at every width from 8: the value of the fields must
// be the integer, in normal form.
TEST(FPRepresentation, IntConstructorExact)
{
    const long long values[] = {1, -1, 2, 3, -3, 5, 7, 10, 12, 44, 255, 256, -65535, 1 << 20, 123456789,
                                2147483647, -2147483647, INT_MIN, 1 << 30, -(1 << 30), 0x55555555, 0x40000001};
    for (int w : {8, 9, 10, 11, 12, 16, 20, 24, 32, 40, 64, 72}) {
        for (long long v : values) {
            SCOPED_TRACE("BigFP(" + std::to_string(w) + ", " + std::to_string(v) + ")");
            const BigFP x(w, static_cast<int>(v));
            EXPECT_TRUE(Same(x, ref_int(w, v)));
            EXPECT_EQ(value(ref_of(x)), mpq_class(mpz_class(std::to_string(v))));
        }
    }
}

// BigFP(w, d): mantissa floor(|d| * 2^e) with k = trunc(log2|d| + 3) and
// e = 8w - 32 - k, computed exactly. The mantissa then holds the double's 53
// bits from width 11 up (n - 4 >= 52), so the value is exact there, subnormal
// doubles included; at widths 8 to 10 the low bits of the double are cut.
TEST(FPRepresentation, DoubleConstructor)
{
    const double values[] = {1.0,
                             -2.5,
                             0.1,
                             1.0 / 3.0,
                             -7.0 / 3.0,
                             3.141592653589793,
                             std::nextafter(1.0, 2.0),
                             std::nextafter(1.0, 0.0),
                             0.125,
                             1e22,
                             9007199254740991.0,
                             1e300,
                             -1e-300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             std::nextafter(DBL_MIN, 0.0),  // largest subnormal
                             std::numeric_limits<double>::denorm_min(),
                             -3 * std::numeric_limits<double>::denorm_min(),
                             0x1.23456789abcdep-1060,
                             123456789.123456789,
                             0.7,
                             1e-5};
    for (int w : {8, 9, 10, 11, 12, 16, 24, 32, 40, 72}) {
        for (double d : values) {
            std::ostringstream name;
            name << "BigFP(" << w << ", " << std::hexfloat << d << ")" << (w >= 11 ? " exact" : " truncated");
            SCOPED_TRACE(name.str());
            const BigFP x(w, d);
            EXPECT_TRUE(Same(x, ref_double(w, d)));
            if (w >= 11) {
                EXPECT_EQ(value(ref_of(x)), mpq_class(d));
            }
            EXPECT_LE(abs(value(ref_of(x))), abs(mpq_class(d)));  // truncation is toward zero
        }
    }
    // Width 8: 1/3 keeps 31 of its bits. k = trunc(-1.58 + 3) = 1, e = 32 - 1 = 31,
    // floor(2^31 / 3) = 715827882 (30 bits), normalised by one left shift.
    EXPECT_TRUE(Same(BigFP(8, 1.0 / 3.0), Ref{8, 0, mpz_class(715827882) * 2, kBias - 32}));
}

TEST(FPRepresentation, Subclasses)
{
    const BigFP16 a(2.5);
    EXPECT_TRUE(Same(a, ref_of(BigFP(16, 2.5))));
    const BigFP32 b(-0.1);
    EXPECT_TRUE(Same(b, ref_of(BigFP(32, -0.1))));

    BigFP16 h(0.0);
    h = BigFP(16, 44) / BigFP(16, 12);
    EXPECT_EQ(h.GetWidth(), 16);
    EXPECT_TRUE(Same(h, ref_div(ref_int(16, 44), ref_int(16, 12))));
    h = 0.75;  // from a double, at the target's width
    EXPECT_TRUE(Same(h, ref_double(16, 0.75)));

    BigFP32 g(1.0);
    g = BigFP(32, 3);
    EXPECT_EQ(g.GetWidth(), 32);
    EXPECT_TRUE(Same(g, ref_int(32, 3)));
}

TEST(FPRepresentation, CopyAndAssignSameWidth)
{
    const BigFP x = build(16, 1, pow2(95) - 12345, -100);
    const BigFP c(x);
    EXPECT_TRUE(Same(c, ref_of(x)));
    BigFP y(16, 7);
    y = x;
    EXPECT_TRUE(Same(y, ref_of(x)));
    const BigFP& alias = y;
    y = alias;  // self-assignment keeps the value
    EXPECT_TRUE(Same(y, ref_of(x)));
    y = -3.5;
    EXPECT_TRUE(Same(y, ref_double(16, -3.5)));
    y = 0.0;
    EXPECT_TRUE(Same(y, ref_zero(16)));
}

// Assignment between widths converts: whole bytes of mantissa move, so a
// wider target gets M * 2^(8 dw) with the exponent lowered by 8 dw (exact), a
// narrower one floor(M / 2^(8 dw)) with the exponent raised (toward zero).
TEST(FPRepresentation, AssignAcrossWidths)
{
    struct Row {
        const char* name;
        int from, to;
        int sign;
        mpz_class M;  // at the source width
        i64 E;
    };
    const Row rows[] = {
        {"16 -> 32, widening is exact", 16, 32, 0, pow2(94) + 12345, -94},
        {"32 -> 16, low 16 bytes dropped", 32, 16, 0, pow2(222) + (pow2(129) - 1), -222},
        {"32 -> 16 negative, toward zero", 32, 16, 1, pow2(223) - 1, -300},
        {"16 -> 8, low 8 bytes dropped", 16, 8, 1, pow2(95) - 1, 7},
        {"8 -> 24, widening", 8, 24, 0, pow2(30) + 1, -30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BigFP src = build(row.from, row.sign, row.M, row.E);
        BigFP dst(row.to, 1);
        dst = src;
        const Ref want = ref_assign(Ref{row.from, row.sign, row.M, kBias + row.E}, row.to);
        EXPECT_TRUE(Same(dst, want));
        if (row.to >= row.from) {
            EXPECT_EQ(value(ref_of(dst)), value(ref_of(src)));
        }
        EXPECT_LE(abs(value(ref_of(dst))), abs(value(ref_of(src))));
    }
    BigFP z(32, 5);
    z = BigFP(16, 0);
    EXPECT_TRUE(Same(z, ref_zero(32)));
}

// Widening lowers the exponent by 8 * (width difference) bits; from a value at
// the bottom of the range that leaves it (std::underflow_error); narrowing
// from the top raises it past INT_MAX (std::overflow_error). The target keeps
// its value and its normal form.
TEST(FPRepresentation, AssignAcrossWidthsOutOfRange)
{
    const BigFP bottom16 = pow(BigFP(16, 2), -1073741728);  // 2^94 * 2^(1 - FP_BIAS): biased exponent 1
    ASSERT_TRUE(Same(bottom16, Ref{16, 0, pow2(94), 1}));
    const BigFP top32 = pow(BigFP(32, 2), 1073741824 + 222);  // 2^222 * 2^(2^30): biased INT_MAX
    ASSERT_TRUE(Same(top32, Ref{32, 0, pow2(222), INT_MAX}));

    for (const double start : {0.0, 1.5}) {
        SCOPED_TRACE(start == 0.0 ? "target zero" : "target 1.5");
        BigFP wide(32, start);
        EXPECT_THROW(wide = bottom16, std::underflow_error);
        EXPECT_TRUE(Same(wide, ref_double(32, start)));
        BigFP narrow(16, start);
        EXPECT_THROW(narrow = top32, std::overflow_error);
        EXPECT_TRUE(Same(narrow, ref_double(16, start)));
    }
}

// 2^(2^30 + 40) at width 10 does not fit width 9 (overflow_error), and the
// target must keep its value: it used to receive the new mantissa with its
// old exponent (7 became 5.41...).
// The minimal case of a fault the fuzz targets found.
TEST(FPRepresentation, AssignAcrossWidthsRangeErrorLeavesTheTarget)
{
    const BigFP src = pow(BigFP(10, 2), (1 << 30) + 40);
    BigFP target(9, 7.0);
    EXPECT_THROW(target = src, std::overflow_error);
    EXPECT_EQ(dump(target), dump(BigFP(9, 7.0)));

    const BigFP low = pow(BigFP(9, 2), -((1 << 30) - 40));  // biased exponent 1 at width 9
    BigFP wide(16, 7.0);
    EXPECT_THROW(wide = low, std::underflow_error);
    EXPECT_EQ(dump(wide), dump(BigFP(16, 7.0)));
}

TEST(FPRepresentation, Errors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(BigFP(16, nan), std::domain_error);
    EXPECT_THROW(BigFP(16, inf), std::domain_error);
    EXPECT_THROW(BigFP(32, -inf), std::domain_error);
    EXPECT_THROW(BigFP16{nan}, std::domain_error);
    BigFP x(16, 1);
    EXPECT_THROW(x = inf, std::domain_error);
    EXPECT_TRUE(Same(x, ref_int(16, 1)));
    EXPECT_THROW(x + nan, std::domain_error);
    EXPECT_THROW(inf * x, std::domain_error);
    EXPECT_THROW(void(x < nan), std::domain_error);

    for (int w : {7, 4, 0, -1}) {
        SCOPED_TRACE("width " + std::to_string(w));
        EXPECT_THROW(BigFP(w, 1), std::invalid_argument);
        EXPECT_THROW(BigFP(w, 1.0), std::invalid_argument);
        EXPECT_THROW(BigFP(w, "1"), std::invalid_argument);
    }
    EXPECT_TRUE(Same(BigFP(8, 1), ref_int(8, 1)));
}

// ===========================================================================
// Addition and subtraction.

// Small integers: every row is exact, and each reaches one sign case of the
// two operators. 3 - 5: the exponents of 3 (3 * 2^93 * 2^-93) and 5
// (5 * 2^92 * 2^-92) differ by one; (3 * 2^93 >> 1) - 5 * 2^92 = -2^93 is
// negated, and one left shift gives 2^94 * 2^-93 = 2, sign 1.
TEST(FPAddSub, SignCases)
{
    struct Row {
        const char* name;
        const char* branch;
        char op;
        double a, b, want;
    };
    const Row rows[] = {
        {"1 + 1", "add kernel, equal exponents, carry into the headroom bit", '+', 1, 1, 2},
        {"1 + 2", "add kernel, a's exponent below b's", '+', 1, 2, 3},
        {"12 + 44", "add kernel, b larger", '+', 12, 44, 56},
        {"-1 + -2", "+ with both negative: |a| + |b|, sign flipped", '+', -1, -2, -3},
        {"2 + (-8)", "+ with a >= 0, b < 0: a - |b|", '+', 2, -8, -6},
        {"-2 + 8", "+ with a < 0, b >= 0: b - |a|", '+', -2, 8, 6},
        {"3 - 5", "sub kernel, a's exponent below b's, difference negated", '-', 3, 5, -2},
        {"5 - 3", "sub kernel, a's exponent above b's", '-', 5, 3, 2},
        {"-2 - 8", "- with a < 0, b >= 0: 8 + 2, sign flipped", '-', -2, 8, -10},
        {"2 - (-8)", "- with a >= 0, b < 0: a + |b|", '-', 2, -8, 10},
        {"-2 - (-8)", "- with both negative: |a| - |b|, sign flipped", '-', -2, -8, 6},
        {"-8 - (-2)", "- with both negative, negative result", '-', -8, -2, -6},
        {"2.5 + 0", "+ with b zero: a", '+', 2.5, 0, 2.5},
        {"0 + 2.5", "+ with a zero: b", '+', 0, 2.5, 2.5},
        {"2.5 - 0", "- with b zero: a", '-', 2.5, 0, 2.5},
        {"0 - 2.5", "- with a zero: -b", '-', 0, 2.5, -2.5},
        {"0 - (-2.5)", "- with a zero, negative b", '-', 0, -2.5, 2.5},
        {"0 - 0", "- with a zero and b zero: +0", '-', 0, 0, 0},
        {"0 + 0", "+ with both zero", '+', 0, 0, 0},
        {"2.5 - 2.5", "exact cancellation: +0", '-', 2.5, 2.5, 0},
        {"-2.5 - (-2.5)", "cancellation of negatives: +0", '-', -2.5, -2.5, 0},
        {"2.5 + (-2.5)", "cancellation through +: +0", '+', 2.5, -2.5, 0},
        {"-2.5 + 2.5", "cancellation, a negative: +0", '+', -2.5, 2.5, 0},
    };
    for (int w : {16, 32}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at width " + std::to_string(w) + " (" + row.branch + ")");
            const BigFP a(w, row.a), b(w, row.b);
            const BigFP r = row.op == '+' ? a + b : a - b;
            EXPECT_TRUE(Same(r, ref_double(w, row.want)));
            const Ref m = row.op == '+' ? ref_add(ref_of(a), ref_of(b)) : ref_sub(ref_of(a), ref_of(b));
            EXPECT_TRUE(Same(r, m));
        }
    }
    // The fields of two rows spelled out.
    EXPECT_TRUE(Same(BigFP(16, 1) + BigFP(16, 1), Ref{16, 0, pow2(94), kBias - 93}));
    EXPECT_TRUE(Same(BigFP(16, 3) - BigFP(16, 5), Ref{16, 1, pow2(94), kBias - 93}));
}

// The headroom shift and the truncation of the kernels at width 16 (n = 96;
// one = 2^94 * 2^-94). Each expected mantissa is worked out in its comment.
TEST(FPAddSub, HeadroomAndTruncation)
{
    const int w = 16;
    const Ref one{w, 0, pow2(94), kBias - 94};
    const Ref x{w, 0, pow2(94) + 1, kBias - 94};  // 1 + 2^-94
    auto p2 = [&](i64 k) { return Ref{w, 0, pow2(94), kBias - 94 + k}; };
    const Ref b10{w, 0, pow2(94) + 1, kBias - 104};  // 2^-10 + 2^-104
    const Ref below1{w, 0, pow2(95) - 1, kBias - 95};  // 1 - 2^-95
    struct Row {
        const char* name;
        const char* branch;
        char op;
        Ref a, b, want;
    };
    const Row rows[] = {
        // d = 200 >= n: the small operand contributes nothing; 2^93 at -93
        // is normalised back to 2^94 at -94.
        {"1 + 2^-200", "add kernel, small operand shifted out", '+', one, p2(-200), one},
        {"2^-200 + 1", "add kernel, a's exponent below b's, shifted out", '+', p2(-200), one, one},
        {"1 - 2^-200", "sub kernel, subtrahend shifted out", '-', one, p2(-200), one},
        // 0 - 2^94: negative, negated, sign 1.
        {"2^-200 - 1", "sub kernel, a's exponent below b's, shifted out", '-', p2(-200), one,
         Ref{w, 1, pow2(94), kBias - 94}},
        // (2^94 + 1) >> 1 = 2^93: the larger operand loses its lowest bit.
        {"(1 + 2^-94) + 2^-200", "add kernel, headroom bit of the larger operand lost", '+', x, p2(-200), one},
        {"(1 + 2^-94) - 2^-200", "sub kernel keeps the larger operand's bits", '-', x, p2(-200), x},
        // 2^93 + 2^93 = 2^94 at -93: 2, not 2 + 2^-94.
        {"(1 + 2^-94) + 1", "add kernel, equal exponents, low bit lost", '+', x, one, Ref{w, 0, pow2(94), kBias - 93}},
        {"x + x, x = 1 + 2^-94", "add kernel: 2x with the low bit cleared", '+', x, x, Ref{w, 0, pow2(94), kBias - 93}},
        // d = 93: 2^94 >> 94 = 1; 2^93 + 1 at -93, shifted back: 2^94 + 2 at -94.
        {"1 + 2^-93", "add kernel, d = n - 3: last bit that survives", '+', one, p2(-93),
         Ref{w, 0, pow2(94) + 2, kBias - 94}},
        // d = 94: 2^94 >> 95 = 0, though 1 + 2^-94 is representable.
        {"1 + 2^-94", "add kernel, d = n - 2: headroom drops the bit", '+', one, p2(-94), one},
        {"1 + 2^-95", "add kernel, d = n - 1", '+', one, p2(-95), one},
        {"1 + 2^-96", "add kernel, d = n", '+', one, p2(-96), one},
        {"1 + 2^-97", "add kernel, d = n + 1", '+', one, p2(-97), one},
        // d = 94: 2^94 >> 94 = 1; 2^94 - 1 normalised by one shift: 2^95 - 2 at -95.
        {"1 - 2^-94", "sub kernel, d = n - 2, exact", '-', one, p2(-94), Ref{w, 0, pow2(95) - 2, kBias - 95}},
        // d = 95: 2^94 >> 95 = 0, though 1 - 2^-95 = (2^95 - 1) * 2^-95 is representable.
        {"1 - 2^-95", "sub kernel, d = n - 1: subtrahend shifted out", '-', one, p2(-95), one},
        {"1 - 2^-96", "sub kernel, d = n", '-', one, p2(-96), one},
        // d = 10: (2^94 + 1) >> 11 = 2^83; 2^93 + 2^83 at -93 -> 2^94 + 2^84 at -94.
        {"1 + (2^-10 + 2^-104)", "add kernel, small operand loses d + 1 bits", '+', one, b10,
         Ref{w, 0, pow2(94) + pow2(84), kBias - 94}},
        // (2^94 + 1) >> 10 = 2^84; 2^94 - 2^84, one shift: 2^95 - 2^85 at -95,
        // that is 1 - 2^-10: the truncated subtrahend makes the result larger.
        {"1 - (2^-10 + 2^-104)", "sub kernel, subtrahend loses d bits", '-', one, b10,
         Ref{w, 0, pow2(95) - pow2(85), kBias - 95}},
        // d = 1: (2^95 - 1) >> 1 = 2^94 - 1; the difference 1 at -94 is
        // 2^-94, twice the true 2^-95.
        {"1 - (1 - 2^-95)", "sub kernel, cancellation after truncation", '-', one, below1,
         Ref{w, 0, pow2(94), kBias - 188}},
        // (2^95 - 1) >> 1 - 2^94 = -1: negated, sign 1, -2^-94.
        {"(1 - 2^-95) - 1", "sub kernel, a's exponent below b's, cancellation", '-', below1, one,
         Ref{w, 1, pow2(94), kBias - 188}},
        // Equal exponents: the difference is exact, (2^95 - 1) - (2^95 - 3) = 2.
        {"equal exponents", "sub kernel, d = 0, exact", '-', below1, Ref{w, 0, pow2(95) - 3, kBias - 95},
         Ref{w, 0, pow2(94), kBias - 188}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " (" + row.branch + ")");
        const BigFP a = build(row.a), b = build(row.b);
        const BigFP r = row.op == '+' ? a + b : a - b;
        EXPECT_TRUE(Same(r, row.want));
        EXPECT_TRUE(Same(r, row.op == '+' ? ref_add(row.a, row.b) : ref_sub(row.a, row.b)));
        // The same magnitudes with both signs flipped give the negated result.
        const BigFP na = 0.0 - a, nb = 0.0 - b;
        Ref neg = row.want;
        ref_flip(neg);
        EXPECT_TRUE(Same(row.op == '+' ? na + nb : na - nb, neg));
    }
}

// ===========================================================================
// Multiplication.

// P = Ma * Mb lies in [2^188, 2^190); P >> 96 is normalised by one or two
// left shifts.
TEST(FPMul, Table)
{
    const int w = 16;
    struct Row {
        const char* name;
        const char* branch;
        Ref a, b, want;
    };
    const Ref one{w, 0, pow2(94), kBias - 94};
    const Ref three{w, 0, 3 * pow2(93), kBias - 93};
    const Ref top{w, 0, pow2(95) - 1, kBias - 94};  // 2 - 2^-94
    const Row rows[] = {
        // 9 * 2^186 >> 96 = 9 * 2^90 (94 bits), one shift: 9 * 2^91 at -93-93+96-1 = -91.
        {"3 * 3", "one normalising shift", three, three, Ref{w, 0, 9 * pow2(91), kBias - 91}},
        // 2^188 >> 96 = 2^92, two shifts; exponent -93 + -91 + 96 - 2 = -90; sign xor.
        {"2 * (-8)", "two normalising shifts, signs differ", ref_int(w, 2), ref_int(w, -8), Ref{w, 1, pow2(94), kBias - 90}},
        {"(-3) * (-3)", "signs equal", ref_int(w, -3), ref_int(w, -3), Ref{w, 0, 9 * pow2(91), kBias - 91}},
        // 2^94 (2^94 + 3) >> 96 = 2^92 + floor(3/4) = 2^92: the two low bits are lost.
        {"1 * (1 + 3 * 2^-94)", "1 * x clears x's two low bits", one, Ref{w, 0, pow2(94) + 3, kBias - 94}, one},
        // 2^92 + 1 after the cut: the bit of weight 4 survives.
        {"1 * (1 + 4 * 2^-94)", "bit 2 survives", one, Ref{w, 0, pow2(94) + 4, kBias - 94},
         Ref{w, 0, pow2(94) + 4, kBias - 94}},
        // (2^95 - 1)^2 = 2^190 - 2^96 + 1; >> 96 = 2^94 - 1; one shift: 2^95 - 2
        // at -93, that is 4 - 2^-92 (true 4 - 2^-92 + 2^-188).
        {"(2 - 2^-94)^2", "largest mantissas", top, top, Ref{w, 0, pow2(95) - 2, kBias - 93}},
        {"2.5 * 0", "zero right operand", ref_double(w, 2.5), ref_zero(w), ref_zero(w)},
        {"0 * 2.5", "zero left operand", ref_zero(w), ref_double(w, 2.5), ref_zero(w)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " (" + row.branch + ")");
        const BigFP r = build(row.a) * build(row.b);
        EXPECT_TRUE(Same(r, row.want));
        EXPECT_TRUE(Same(r, ref_mul(row.a, row.b)));
    }
    // The mixed form converts 2.0 first: 2x with the same two bits cleared.
    const BigFP x = build(w, 0, pow2(94) + 3, -94);
    EXPECT_TRUE(Same(2.0 * x, Ref{w, 0, pow2(94), kBias - 93}));
    EXPECT_TRUE(Same(x * 2.0, Ref{w, 0, pow2(94), kBias - 93}));
    // A zero product has the left operand's width (equal widths here).
    EXPECT_TRUE(Same(BigFP(32, 0) * BigFP(32, 3), ref_zero(32)));
}

// ===========================================================================
// Division.

// Quotients whose remainder becomes zero stop early and are exact: for 6 / 3
// the first estimate HighLong(3 * 2^93) / HighLong(3 * 2^93) = 1.0, scaled by
// the exponent difference 1, gives q = 2, and 6 - 2 * 3 = 0.
TEST(FPDiv, ExactQuotients)
{
    struct Row {
        const char* name;
        double a, b, want;
    };
    const Row rows[] = {
        {"2 / 1", 2, 1, 2},     {"(-2) / (-1)", -2, -1, 2}, {"8 / (-2)", 8, -2, -4}, {"(-8) / 2", -8, 2, -4},
        {"6 / 3", 6, 3, 2},     {"1 / 4", 1, 4, 0.25},      {"3 / 0.75", 3, 0.75, 4}, {"0.1 / 0.1", 0.1, 0.1, 1},
        {"-7.5 / 2.5", -7.5, 2.5, -3},
    };
    for (int w : {8, 16, 32}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at width " + std::to_string(w) + " (remainder zero after one step)");
            const BigFP a(w, row.a), b(w, row.b);
            const BigFP q = a / b;
            EXPECT_TRUE(Same(q, ref_double(w, row.want)));
            EXPECT_TRUE(Same(q, ref_div(ref_of(a), ref_of(b))));
        }
    }
}

// 44 / 12 runs every step (3 at width 16, 7 at width 32): close to 11/3 but
// not equal (11/3 has no finite binary form). Its bits come from the model;
// the quotient lies 2/3 of a unit of its last place above 11/3 from width 16
// up, 4/3 below it at width 8; asserted within the division's bound.
TEST(FPDiv, FullIterations)
{
    for (int w : {8, 16, 24, 32}) {
        SCOPED_TRACE("44 / 12 at width " + std::to_string(w));
        const BigFP q = BigFP(w, 44) / BigFP(w, 12);
        EXPECT_TRUE(Same(q, ref_div(ref_int(w, 44), ref_int(w, 12))));
        const mpq_class exact(11, 3);
        EXPECT_NE(value(ref_of(q)), exact);
        const mpq_class ulp = scale2(mpq_class(1), q.GetExponent() - kBias);
        EXPECT_LT(abs(value(ref_of(q)) - exact), div_bound(w) * ulp);
    }
    EXPECT_EQ(text(BigFP(16, 44) / BigFP(16, 12)), "0.36666666666666666666667E1");
    EXPECT_EQ(text(BigFP(32, 44) / BigFP(32, 12)), "0.3" + std::string(53, '6') + "7E1");
    // x / x is not always exactly 1: 1 * x drops x's two low bits, so the
    // remainder a - q b of the second step is not zero.
    const Ref odd{16, 0, pow2(94) + 3, kBias - 94};
    const BigFP xo = build(odd);
    EXPECT_TRUE(Same(xo / xo, ref_div(odd, odd)));
}

TEST(FPDiv, Zeros)
{
    for (int w : {8, 16, 32}) {
        SCOPED_TRACE("width " + std::to_string(w));
        const BigFP zero(w, 0), x(w, -2.5);
        EXPECT_TRUE(Same(zero / x, ref_zero(w)));
        EXPECT_TRUE(Same(zero / zero, ref_zero(w)));  // 0 / 0 = 0
        EXPECT_THROW(x / zero, std::domain_error);
        EXPECT_THROW(x / 0.0, std::domain_error);
        EXPECT_THROW(1.0 / zero, std::domain_error);
        EXPECT_TRUE(Same(0.0 / x, ref_zero(w)));
    }
}

// ===========================================================================
// Comparison.

// Each row gives a pair and its exact order; all six operators are checked
// in both operand orders. The next value below 4 at width 16 is
// (2^95 - 1) * 2^-93.
TEST(FPCompare, Table)
{
    const int w = 16;
    struct Row {
        const char* name;
        const char* branch;
        Ref a, b;
        int order;  // sign of a - b
    };
    const Ref four = ref_int(w, 4);
    const Ref below4{w, 0, pow2(95) - 1, kBias - 93};
    const Ref tiny{w, 0, pow2(94), kBias - 94 - 300};
    auto neg = [](Ref r) {
        ref_flip(r);
        return r;
    };
    const Row rows[] = {
        {"2.5 vs 2.5", "equal fields", ref_double(w, 2.5), ref_double(w, 2.5), 0},
        {"BigFP(16, 1) vs BigFP(16, 1.0)", "equal fields from two constructors", ref_int(w, 1), ref_double(w, 1.0), 0},
        {"4 vs next below", "exponents differ by one, smaller mantissa wins", four, below4, 1},
        {"-4 vs -(next below)", "negatives: order reversed", neg(four), neg(below4), -1},
        {"(2^95 - 1) vs (2^95 - 2) at one exponent", "equal exponents, mantissas differ in the last bit", below4,
         Ref{w, 0, pow2(95) - 2, kBias - 93}, 1},
        {"0 vs 2^-300", "zero below any positive value", ref_zero(w), tiny, -1},
        {"0 vs -2^-300", "zero above any negative value", ref_zero(w), neg(tiny), 1},
        {"0 vs 0", "zeros", ref_zero(w), ref_zero(w), 0},
        {"-1 vs 1", "signs differ", ref_int(w, -1), ref_int(w, 1), -1},
        {"-2 vs -1", "negatives with different exponents", ref_int(w, -2), ref_int(w, -1), -1},
        {"2^-300 vs 2^200", "exponents far apart", tiny, Ref{w, 0, pow2(94), kBias + 106}, -1},
        {"-(2^-300) vs 2^200", "signs differ, exponents far apart", neg(tiny), Ref{w, 0, pow2(94), kBias + 106}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " (" + row.branch + ")");
        const BigFP a = build(row.a), b = build(row.b);
        const int o = row.order;
        EXPECT_TRUE(Ordered(a, b, o));
        EXPECT_TRUE(Ordered(b, a, -o));
    }
}

// With a double operand: the double is converted at the other operand's width.
TEST(FPCompare, MixedWithDouble)
{
    const BigFP x(16, 2.5);
    EXPECT_EQ(2.5 == x, 1);
    EXPECT_EQ(x == 2.5, 1);
    EXPECT_EQ(2.5 != x, 0);
    EXPECT_EQ(x != 2.5, 0);
    for (int v : {x > 2.5, x < 2.5, 2.5 > x, 2.5 < x}) EXPECT_EQ(v, 0);
    for (int v : {x >= 2.5, x <= 2.5, 2.5 >= x, 2.5 <= x}) EXPECT_EQ(v, 1);

    const BigFP four(16, 4);
    const BigFP below4 = build(16, 0, pow2(95) - 1, -93);
    EXPECT_EQ(four < 4.0, 0);
    EXPECT_EQ(below4 < 4.0, 1);
    EXPECT_EQ(4.0 > below4, 1);
    EXPECT_EQ(4.0 <= below4, 0);
    EXPECT_EQ(below4 >= 4.0, 0);
    EXPECT_EQ(4.0 != below4, 1);
    // 0.1 as a double lies above 1/10; the width-16 quotient 1 / 10 lies below.
    const BigFP tenth = BigFP(16, 1) / BigFP(16, 10);
    EXPECT_EQ(tenth < 0.1, 1);
    EXPECT_EQ(0.1 > tenth, 1);
}

// ===========================================================================
// Operators with a double operand: d op x is BigFP(width of x, d) op x;
// x - d is (-d) + x; results have x's width.
TEST(FPMixed, ConvertThenOperate)
{
    for (int w : {16, 32}) {
        const BigFP x = build(w, 0, pow2(mbits(w) - 2) + 12345, -(mbits(w) - 2) + 1);  // about 2
        for (double d : {0.1, -3.75, 1e-30, 2.0}) {
            std::ostringstream name;
            name << "x = " << text(x) << ", d = " << d << ", width " << w;
            SCOPED_TRACE(name.str());
            const Ref rx = ref_of(x), rd = ref_double(w, d), rnd = ref_double(w, -d);
            EXPECT_TRUE(Same(d + x, ref_add(rd, rx)));
            EXPECT_TRUE(Same(x + d, ref_add(rd, rx)));
            EXPECT_TRUE(Same(d - x, ref_sub(rd, rx)));
            EXPECT_TRUE(Same(x - d, ref_add(rnd, rx)));
            EXPECT_TRUE(Same(d * x, ref_mul(rd, rx)));
            EXPECT_TRUE(Same(x * d, ref_mul(rd, rx)));
            EXPECT_TRUE(Same(d / x, ref_div(rd, rx)));
            EXPECT_TRUE(Same(x / d, ref_div(rx, rd)));
            const int o = ref_cmp(rd, rx);
            EXPECT_TRUE(Ordered(d, x, o));
            EXPECT_TRUE(Ordered(x, d, -o));
        }
    }
    // 3.0 - 5.0 through the mixed operator: (-5.0) + 3 = -2 exactly.
    EXPECT_TRUE(Same(BigFP(16, 3.0) - 5.0, ref_int(16, -2)));
    EXPECT_TRUE(Same(3.0 - BigFP(16, 5.0), ref_int(16, -2)));
    // x - (-0.0): the flipped zero converts to zero, x is returned.
    EXPECT_TRUE(Same(BigFP(16, 1.5) - (-0.0), ref_double(16, 1.5)));
}

// Two BigFP operands of different widths are refused by every operator.
TEST(FPMixed, DifferentWidthsThrow)
{
    const BigFP a(16, 1.5), b(32, 1.5), z16(16, 0), z32(32, 0);
    EXPECT_THROW(a + b, std::invalid_argument);
    EXPECT_THROW(a - b, std::invalid_argument);
    EXPECT_THROW(a * b, std::invalid_argument);
    EXPECT_THROW(a / b, std::invalid_argument);
    EXPECT_THROW(z16 + b, std::invalid_argument);  // also when one side is zero
    EXPECT_THROW(a - z32, std::invalid_argument);
    EXPECT_THROW(z16 * b, std::invalid_argument);
    EXPECT_THROW(z16 / b, std::invalid_argument);
    EXPECT_THROW(void(a == b), std::invalid_argument);
    EXPECT_THROW(void(a != b), std::invalid_argument);
    EXPECT_THROW(void(a < b), std::invalid_argument);
    EXPECT_THROW(void(a > b), std::invalid_argument);
    EXPECT_THROW(void(a <= b), std::invalid_argument);
    EXPECT_THROW(void(a >= b), std::invalid_argument);
    EXPECT_THROW(void(z16 == z32), std::invalid_argument);
}

// ===========================================================================
// Decimal output.

// Each row names the estimate n = trunc(e log10 2 + 1), e = 8w - 32 +
// (exponent - FP_BIAS), and the way the value is scaled into [0.1, 1). The
// expected texts are the exact values rounded on a 24th (width 32: 56th)
// generated digit; where the exact decimal is long it is given in the comment.
TEST(FPTextOut, Table)
{
    struct Row {
        const char* name;
        const char* branch;
        std::function<BigFP(int)> make;
        std::string want16, want32;
    };
    auto d = [](double v) { return [v](int w) { return BigFP(w, v); }; };
    const Row rows[] = {
        {"0", "zero", d(0.0), "0.0E0", "0.0E0"},
        // 1: e = 2, n = 1, t = 1/10 lies below the double 0.1: corrected to n = 0;
        // every generated digit is 9 and the rounding carries out of the first.
        {"1", "n = 1, corrected, carry out of the first digit", d(1.0), "0.1E1", "0.1E1"},
        {"0.5", "e = 1, n = 1, corrected to 0", d(0.5), "0.5E0", "0.5E0"},
        {"2.5", "e = 3, n = 1, t = 0.25, no correction", d(2.5), "0.25E1", "0.25E1"},
        {"25", "e = 6, n = 2", d(25.0), "0.25E2", "0.25E2"},
        {"528", "e = 11, n = 4, t = 0.0528 corrected to n = 3", d(528.0), "0.528E3", "0.528E3"},
        {"-3", "negative: '-' and the magnitude's text", d(-3.0), "-0.3E1", "-0.3E1"},
        {"-32", "negative", d(-32.0), "-0.32E2", "-0.32E2"},
        // 11/3 = 3.666...; 24 digits 3666...6 round the 23rd up to 7.
        {"44 / 12", "n = 1, last kept digit rounded up from a 6",
         [](int w) { return BigFP(w, 44) / BigFP(w, 12); }, "0.36666666666666666666667E1",
         "0.3" + std::string(53, '6') + "7E1"},
        // e = 41, n = 13 >= 10: scaled by pow(10, -13); corrected, then carried back.
        {"10^12", "n = 13, scaled through the integer power", d(1e12), "0.1E13", "0.1E13"},
        // The double 0.1 = 0.1000000000000000055511151231257827021181583404541015625
        // exactly (55 digits). e = -2, n = 0, t = x / 1 equals the double 0.1,
        // and the strict test t < 0.1 makes no correction.
        {"the double 0.1", "n = 0, t equals the double 0.1, no correction", d(0.1), "0.10000000000000000555112E0",
         "0.1000000000000000055511151231257827021181583404541015625E0"},
        {"1/32", "e = -3, n = 0, corrected to -1", d(1.0 / 32), "0.3125E-1", "0.3125E-1"},
        // e = -5: n = trunc(-0.505) = 0, one too high; after the one correction
        // t = 0.078125 and the digits start with 0.
        {"1/128", "estimate one too high, leading digit 0", d(1.0 / 128), "0.078125E-1", "0.078125E-1"},
        // 1 - 2^-90 = 0.99999999999999999999999999919220643305368391125838994915...
        // Width 16: 24 nines, carry out of the first digit. Width 32: 55 digits,
        // the 56th (5) rounds the 55th up.
        {"1 - 2^-90", "carry out of the first digit at width 16",
         [](int w) {
             const int n = mbits(w);
             return build(w, 0, pow2(n - 1) - pow2(n - 91), -(n - 1));
         },
         "0.1E1", "0.9999999999999999999999999991922064330536839112583899492E0"},
        {"-(1 - 2^-90)", "negative of the row above",
         [](int w) {
             const int n = mbits(w);
             return build(w, 1, pow2(n - 1) - pow2(n - 91), -(n - 1));
         },
         "-0.1E1", "-0.9999999999999999999999999991922064330536839112583899492E0"},
    };
    for (const Row& row : rows) {
        for (int w : {16, 32}) {
            SCOPED_TRACE(std::string(row.name) + " at width " + std::to_string(w) + " (" + row.branch + ")");
            const BigFP x = row.make(w);
            EXPECT_EQ(text(x), w == 16 ? row.want16 : row.want32);
            EXPECT_EQ(text(x), ref_text(ref_of(x)));
        }
    }
    // The 32-byte text of 1 - 2^-90 is the exact decimal rounded to 55 digits.
    const mpq_class v = 1 - scale2(mpq_class(1), -90);
    const mpz_class digits56 = floor_q(v * mpq_class(pow10z(56)));
    EXPECT_EQ(mpz_class((digits56 + 5) / 10).get_str(), "9999999999999999999999999991922064330536839112583899492");
}

// The scaling branches other than the table's: n in -9 .. -1 multiplies by a
// power of ten from the table, n <= -10 goes through pow. Checked against
// the model and against the exact value.
TEST(FPTextOut, ScalingBranches)
{
    struct Row {
        const char* name;
        double v;
    };
    const Row rows[] = {
        {"n = -2 (times 100)", 0.00123}, {"n = -9 (times 10^9)", 3.3e-10}, {"n = -10 (pow)", 7.7e-11},
        {"n = 9 (divide by 10^9)", 4.4e8},  {"n = 10 (pow)", 9.9e9},        {"n = -300 (pow)", 1.5e-300},
        {"n = 300 (pow)", 6.02e299},        {"n = 0", 0.9},                 {"subnormal double", 5e-324},
    };
    for (int w : {8, 16, 32}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at width " + std::to_string(w));
            const BigFP x(w, row.v);
            const std::string t = text(x);
            EXPECT_EQ(t, ref_text(ref_of(x)));
            const std::size_t epos = t.find('E');
            const int ndig = static_cast<int>(epos) - 2;
            const int n10 = std::stoi(t.substr(epos + 1));
            // Less than one unit of the last written digit from the exact value.
            const mpq_class unit = n10 - ndig >= 0 ? mpq_class(pow10z(static_cast<unsigned long>(n10 - ndig)))
                                                   : mpq_class(1, pow10z(static_cast<unsigned long>(ndig - n10)));
            EXPECT_LT(abs(decimal_value(t) - value(ref_of(x))), unit);
        }
    }
}

// Decimal exponents far beyond the table of powers: the scale 10^|n| comes
// from recursive squaring at the value's width, and each squaring doubles the
// relative error of the power, so the text's error grows with |n|: about |n|
// truncations of 2^-(n-3), n the mantissa bits. The text must still follow
// the algorithm bit for bit and read back to a value that writes it again.
// Where MPFR is present the error of the text is measured in units of its
// last written digit and asserted below one for |k| <= 10^5 at widths 16 and
// 32 (the worst per width is recorded). Measured, in those units: width 32
// below 0.46 for every row, up to 2^(2^30); width 16 below 0.98 up to
// 2^(+-10^7), but 28 at 2^1073741624 (written 0.26118974828741557481206E323228437,
// exact 0.2611897482874155748117804485...), 56 with a full mantissa, 6 near
// the smallest value; width 8 already 14 at 2^30000, 76 at 2^100000 and
// 3.6e5 at 2^1073741624, where the text no longer reads back to itself.
TEST(FPTextOut, LargeExponents)
{
    std::map<int, double> worst;
    for (int w : {8, 16, 32}) {
        const int n = mbits(w);
        const BigFP two(w, 2);
        const BigFP m = build(w, 0, pow2(n - 1) - 1, -(n - 2));  // 2 - 2^-(n-2)
        for (int k : {1000, 30000, 100000, 10000000, 1073741824 - 200, -1000, -100000, -10000000,
                      n - 1 - FP_BIAS + 200}) {
            for (int full = 0; full < 2; ++full) {
                SCOPED_TRACE("2^" + std::to_string(k) + (full ? " * (2 - 2^-(n-2))" : "") + " at width " +
                             std::to_string(w));
                const BigFP x = full ? pow(two, k) * m : pow(two, k);
                const std::string t = text(x);
                EXPECT_EQ(t, ref_text(ref_of(x)));
                // At width 8 the 31-bit 10^n of the output loses its last
                // written digit beyond decimal exponents of about 300 (a
                // documented limit), so the round trip is asserted up to there.
                if (w > 8 || std::abs(k) <= 1000) {
                    try {
                        EXPECT_EQ(text(BigFP(w, t.c_str())), t);
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << "reading " << t << " back threw " << e.what();
                    }
                }
#ifdef BIGFP_HAVE_MPFR
                // |text - x| / 10^(n10 - digits), at 600 bits.
                const std::size_t epos = t.find('E');
                const long ndig = static_cast<long>(epos) - 2;
                const long n10 = std::stol(t.substr(epos + 1));
                Mpfr xv(600), tv(600, t.c_str()), unit(600, ("1E" + std::to_string(n10 - ndig)).c_str());
                to_mpfr(xv, x);
                mpfr_sub(tv, tv, xv, MPFR_RNDN);
                mpfr_abs(tv, tv, MPFR_RNDN);
                mpfr_div(tv, tv, unit, MPFR_RNDN);
                const double units = tv.d();
                worst[w] = std::max(worst[w], units);
                if (w >= 16 && std::abs(k) <= 100000) {
                    EXPECT_LT(units, 1.0);
                }
#endif
            }
        }
    }
    record_worst("worst_units", worst);
}

// The text is written with one insertion, so a field width pads all of it.
TEST(FPTextOut, FieldWidth)
{
    std::ostringstream os;
    os << std::setw(12) << BigFP(16, 2.5) << '|' << std::left << std::setw(9) << BigFP(16, -3) << '|';
    EXPECT_EQ(os.str(), "      0.25E1|-0.3E1   |");
}

// The largest power of two of width w: 2^(2^30 + n - 2), n = 8(w - 4) (biased
// exponent INT_MAX), and the smallest, 2^(n - 2^30) (biased exponent 1).
BigFP largest_power_of_two(int w) { return pow(BigFP(w, 2), (1 << 30) + 8 * (w - 4) - 2); }
BigFP smallest_power_of_two(int w) { return pow(BigFP(w, 2), -((1 << 30) - 8 * (w - 4))); }

// Written, read back and written again: the same text (FP.h), at widths where
// the last digit is certain.
// The minimal case of a fault the fuzz targets found.
TEST(FPTextOut, AtTheRangeEndsReadsBack)
{
    for (int w : {16, 32, 44, 72}) {
        for (const BigFP& x : {largest_power_of_two(w), smallest_power_of_two(w)}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", x = " + dump(x));
            try {
                const std::string t1 = text(x);
                try {
                    EXPECT_EQ(text(BigFP(w, t1.c_str())), t1);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "its text " << t1 << " does not read back: " << e.what();
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << "writing it threw " << e.what();
            }
        }
    }
}

// At width 8 the text of 1279129793 * 2^1073741795 (= 9.999999997e323228496)
// came out as 0.1069291E323228498. FP.h bounds the text's relative error by
// that of the output's 10^n, about |n| * 2^-(8w-36) (here 323228497 * 2^-28,
// so more than 1), and of its division, 2^-(30(w/4-1)); the text must stay
// within twice that bound, measured at width 32.
// The minimal case of a fault the fuzz targets found.
TEST(FPTextOut, Width8NearTheTopOfTheRange)
{
    const BigFP x = BigFP(8, 1279129793) * pow(BigFP(8, 2), 1073741795);
    std::string t;
    ASSERT_NO_THROW(t = text(x));
    BigFP wide(32, 0);
    wide = x;
    const BigFP back(32, t.c_str());
    const BigFP rel = (back - wide) / wide;
    const double bound = 2.0 * std::max(323228497.0 * std::ldexp(1.0, -(8 * 8 - 36)), std::ldexp(1.0, -30));
    EXPECT_LT(rel < 0.0 ? 0.0 - rel : rel, BigFP(32, bound)) << dump(x) << " written as " << t;
}

// -20735434186650680 * 2^71 = -4.8960159705394287e37 came out as
// -0.4896015971911E38: digits 10 to 13 off. At width 11 the output divides by
// 10^n with one refinement step of about 30 bits, so FP.h bounds the text's
// relative error by 2^-30 (a few units of the tenth digit); it must stay there.
// The minimal case of a fault the fuzz targets found.
TEST(FPTextOut, Width11LastDigitsWithinTheDivisionBound)
{
    const BigFP x(11, "-48960159705394287084418467279551856640e0");
    ASSERT_EQ(dump(x), "-20735434186650680*2^71\n");
    const std::string t = text(x);
    ASSERT_EQ(t.size(), std::string("-0.4896015970539E38").size()) << t;
    const long digits = std::strtol(t.c_str() + 3, nullptr, 10);
    EXPECT_LE(static_cast<double>(std::labs(digits - 4896015970539L)), 2.0 * 4896015970539.0 * std::ldexp(1.0, -30))
        << t;
    EXPECT_EQ(t.substr(t.size() - 3), "E38") << t;
}

// ===========================================================================
// Decimal input.

// Without an exponent the digits are accumulated with the width's arithmetic
// (a = 10a + digit; s = 10s for fraction digits; a / s; negated), so short
// texts of representable values are exact and long ones truncate the way the
// model does. With an exponent the value is the nearest of the width.
TEST(FPTextIn, Table)
{
    struct Row {
        const char* text;
        const char* branch;
        mpq_class exact;  // the expected value, exactly
    };
    const Row rows[] = {
        {"12.5", "digits with a point: 125 / 10", mpq_class(25, 2)},
        {"-0.25", "leading minus: 0.0 - 25/100", mpq_class(-1, 4)},
        {"+7", "leading plus", 7},
        {"007", "leading zeros", 7},
        {"1.", "point without fraction digits", 1},
        {".5", "fraction without integer digits", mpq_class(1, 2)},
        {"0", "zero", 0},
        {"-0", "negative zero reads as +0", 0},
        {"-0.000", "negative zero with fraction digits", 0},
        {"1E3", "exponent: nearest value, exact", 1000},
        {"0.25E1", "exponent: the text written for 2.5", mpq_class(5, 2)},
        {"-1.5e+2", "exponent with '+', lower-case e", -150},
        {"25e-2", "negative exponent, exact binary value", mpq_class(1, 4)},
        {"-0E5", "zero with an exponent: +0", 0},
        {"0.000E-999999", "zero with a huge exponent: +0", 0},
        {"2147483648", "integer of 32 bits", mpz_class("2147483648")},
    };
    for (int w : {8, 16, 32}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string("\"") + row.text + "\" at width " + std::to_string(w) + " (" + row.branch + ")");
            const BigFP x(w, row.text);
            EXPECT_TRUE(IsNormal(x));
            EXPECT_EQ(value(ref_of(x)), row.exact);
            if (std::string(row.text).find_first_of("eE") == std::string::npos)
                EXPECT_TRUE(Same(x, ref_read_plain(w, row.text)));
            else
                EXPECT_TRUE(Same(x, ref_nearest(w, decimal_value(row.text))));
        }
    }
}

// Texts whose value is not representable: without an exponent the result
// follows the digit-by-digit arithmetic; with one it is the nearest value.
TEST(FPTextIn, InexactValues)
{
    const char* plain[] = {"0.1", "3.1415", "-2.718281828459045235360287471352662497757247093699959574966",
                           "123456789012345678901234567890123456789", "0.00000000000000000000000000000000000000123",
                           "99999999999999999999999999999999.99999999999999999999999999999999"};
    const char* with_exp[] = {"1e-1", "0.1E0", "3.1415E0", "-2.718281828459045235360287471352662497757247093699959574966e0",
                              "1E-400", "6.02214076E23", "1.7976931348623157e308", "4.9e-324", "123456789E-30",
                              "9999999999999999999999999999999999999999999999999999999999999999999999999999E-50"};
    // Far more digits than any width keeps: zeros beyond the kept ones are exact.
    const std::string one_long = "1" + std::string(10000, '0') + "E-10000";
    const std::string one_frac = "0." + std::string(10000, '0') + "1E10001";
    const std::string tiny_plain = "0." + std::string(400, '0') + "1";
    for (int w : {8, 16, 24, 32}) {
        for (const char* t : plain) {
            SCOPED_TRACE(std::string("plain \"") + t + "\" at width " + std::to_string(w));
            EXPECT_TRUE(Same(BigFP(w, t), ref_read_plain(w, t)));
        }
        for (const char* t : with_exp) {
            SCOPED_TRACE(std::string("exponent \"") + t + "\" at width " + std::to_string(w));
            EXPECT_TRUE(Same(BigFP(w, t), ref_nearest(w, decimal_value(t))));
        }
        EXPECT_TRUE(Same(BigFP(w, one_long.c_str()), ref_int(w, 1)));
        EXPECT_TRUE(Same(BigFP(w, one_frac.c_str()), ref_int(w, 1)));
        EXPECT_TRUE(Same(BigFP(w, tiny_plain.c_str()), ref_read_plain(w, tiny_plain)));
    }
}

// Ties go to the even mantissa. At width 8 the mantissa has 31 significant
// bits: 2^31 + 1 lies halfway between 2^31 and 2^31 + 2 (kept 2^30, even:
// down), 2^31 + 3 between 2^31 + 2 and 2^31 + 4 (kept 2^30 + 1, odd: up).
// Any digit beyond the tie decides the direction.
TEST(FPTextIn, TiesToEven)
{
    struct Row {
        int w;
        std::string text;
        mpq_class want;
        const char* branch;
    };
    const mpz_class p95 = pow2(95);
    // 1 + 3 * 2^-95 lies halfway between 1 + 2^-94 (M = 2^94 + 1, odd) and
    // 1 + 2^-93 (M = 2^94 + 2, even); its exact decimal has 96 digits.
    const std::string tie_frac = exact_text(0, p95 + 3, -95);
    const mpq_class up_even = scale2(mpq_class(pow2(94) + 2), -94);
    // The same tie scaled by 2^-3000: 2127 significant digits, exponent -3096.
    const std::string far_tie = exact_text(0, p95 + 3, -3095);
    const mpq_class far_even = scale2(mpq_class(pow2(94) + 2), -3094);
    // And by 2^+3000: an integer of 933 digits.
    const std::string big_tie = exact_text(0, p95 + 3, 2905);
    const mpq_class big_even = scale2(mpq_class(pow2(94) + 2), 2906);
    // (2^94 + 1/2) * 2^-2099, even below (2^94): 1503 digits, exponent -2100.
    const std::string far_tie_down = exact_text(0, p95 + 1, -2100);
    const mpq_class far_down = scale2(mpq_class(pow2(94)), -2099);
    // (2^94 + 3/2) * 2^10001, odd below: an integer of 3041 digits.
    const std::string huge_tie = exact_text(0, p95 + 3, 10000);
    const mpq_class huge_even = scale2(mpq_class(pow2(94) + 2), 10001);
    const Row rows[] = {
        {8, "2147483649E0", mpz_class("2147483648"), "tie, even below"},
        {8, "2147483651E0", mpz_class("2147483652"), "tie, odd below: up"},
        {8, "2147483649.000000000000000000000000000001E0", mpz_class("2147483650"), "just above the tie: up"},
        {8, "2147483648.999999999999999999999999999999E0", mpz_class("2147483648"), "just below the tie: down"},
        {8, "2147483650.5E0", mpz_class("2147483650"), "below the tie"},
        {8, "4294967295E0", mpz_class("4294967296"), "rounds up into the next binade"},
        {16, mpz_class(p95 + 1).get_str() + "E0", p95, "tie at 96 bits, even below"},
        {16, mpz_class(p95 + 3).get_str() + "E0", p95 + 4, "tie at 96 bits, odd below"},
        {16, mpz_class(p95 + 1).get_str() + ".0000000000000000000000000000000000000000000000001E0", p95 + 2,
         "just above the tie, digits beyond the kept ones"},
        {32, mpz_class(pow2(223) + 1).get_str() + "E0", pow2(223), "tie at 224 bits"},
        {32, mpz_class(pow2(223) + 3).get_str() + "E0", pow2(223) + 4, "tie at 224 bits, odd below"},
        {16, tie_frac, up_even, "tie with a fraction of 95 bits, odd below: up"},
        {16, "-" + tie_frac, -up_even, "negative tie: magnitude to even"},
        {16, far_tie, far_even, "tie with a long fraction, far below 1"},
        {16, big_tie, big_even, "tie of a long integer"},
        {16, far_tie_down, far_down, "tie with a long fraction, even below: down"},
        {16, huge_tie, huge_even, "tie of an integer of 3041 digits, odd below: up"},
    };
    for (const Row& row : rows) {
        const std::string shown =
            row.text.size() <= 60 ? row.text : row.text.substr(0, 40) + "... (" + std::to_string(row.text.size()) + " chars)";
        SCOPED_TRACE(shown + " at width " + std::to_string(row.w) + " (" + row.branch + ")");
        const BigFP x(row.w, row.text.c_str());
        EXPECT_TRUE(value(ref_of(x)) == row.want) << "got " << show(ref_of(x));
        EXPECT_TRUE(Same(x, ref_nearest(row.w, decimal_value(row.text))));
    }
}

// Anything but [+-]? digits with at most one point and at least one digit,
// then an optional [eE][+-]?digits, throws std::invalid_argument quoting the text.
TEST(FPTextIn, Rejected)
{
    const char* bad[] = {"1-2", "3.14.15", "abc", "", "-", "+", ".", "-.", "1e", "1e+", "e5", "E",
                         " 1", "1 ", "1,5", "0x10", "inf", "nan", "1E5.0", "--1", "+-1", "1e5e5",
                         "1..", "1.5.", "12a", "1E 5", "\t1", "1e--5"};
    for (const char* t : bad) {
        SCOPED_TRACE(std::string("\"") + t + "\"");
        for (int w : {8, 16, 32}) {
            try {
                BigFP x(w, t);
                ADD_FAILURE() << "accepted, value " << text(x);
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("\"") + t + "\""), std::string::npos) << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "wrong exception: " << e.what();
            }
        }
    }
    EXPECT_THROW(BigFP(16, static_cast<const char*>(nullptr)), std::invalid_argument);
}

// Values beyond the exponent range: the largest magnitude is just below
// 2^(2^30 + 95), about 1.7 * 10^323228525; the smallest is 2^(95 - FP_BIAS) =
// 2^-1073741728, about 1.9 * 10^-323228468.
TEST(FPTextIn, OutOfRange)
{
    EXPECT_THROW(BigFP(16, "1E400000000"), std::overflow_error);
    EXPECT_THROW(BigFP(16, "-1E400000000"), std::overflow_error);
    EXPECT_THROW(BigFP(16, "1E-400000000"), std::underflow_error);
    EXPECT_THROW(BigFP(32, "1E99999999999999999999"), std::overflow_error);
    EXPECT_THROW(BigFP(32, "1E-99999999999999999999"), std::underflow_error);
    // Inside the range: the nearest value. The powers lie 0.075 and 0.43 units
    // of the last place from a midpoint, far outside the reader's 2^-56 band,
    // so MPFR's 10^+-300000000 at 400 bits rounded to the mantissa is the one
    // right result.
    for (const char* t : {"1E300000000", "1E-300000000"}) {
        SCOPED_TRACE(t);
        BigFP x(16, 0);
        ASSERT_NO_THROW(x = BigFP(16, t));
#ifdef BIGFP_HAVE_MPFR
        widest_mpfr_range();
        const Mpfr v(400, t);
        EXPECT_TRUE(Same(x, ref_nearest(16, v)));
#endif
    }
}

// SPI120 ("3." and 118 decimals of pi) has no exponent: it is accumulated
// digit by digit and divided by 10^118, and written back to the width's digits.
TEST(FPTextIn, Pi)
{
    EXPECT_EQ(std::strlen(SPI120), 120u);
    const BigFP p16(16, SPI120), p32(32, SPI120);
    EXPECT_TRUE(Same(p16, ref_read_plain(16, SPI120)));
    EXPECT_TRUE(Same(p32, ref_read_plain(32, SPI120)));
    EXPECT_EQ(text(p16), "0.31415926535897932384626E1");
    EXPECT_EQ(text(p32), "0.3141592653589793238462643383279502884197169399375105821E1");
}

// operator>> reads one word of any length at the target's width; a word that
// is not a number, or is out of range, sets failbit and leaves x unchanged.
TEST(FPTextIn, Stream)
{
    const std::string long_word = "1234567890123456789012345678901234567890123456789012345678901234567890.5";
    std::istringstream is("  12.5\n-0.25E1 abc 1E400000000 " + long_word + " 7");
    BigFP x(16, 99);
    is >> x;
    EXPECT_TRUE(is.good());
    EXPECT_TRUE(Same(x, ref_double(16, 12.5)));
    is >> x;
    EXPECT_TRUE(Same(x, ref_double(16, -2.5)));
    is >> x;  // abc
    EXPECT_TRUE(is.fail());
    EXPECT_TRUE(Same(x, ref_double(16, -2.5)));
    is.clear();
    is >> x;  // out of range
    EXPECT_TRUE(is.fail());
    EXPECT_TRUE(Same(x, ref_double(16, -2.5)));
    is.clear();
    is >> x;  // longer than any fixed buffer
    EXPECT_FALSE(is.fail());
    EXPECT_TRUE(Same(x, ref_read_plain(16, long_word)));
    BigFP y(32, 0);
    is >> y;  // the target's width
    EXPECT_EQ(y.GetWidth(), 32);
    EXPECT_TRUE(Same(y, ref_int(32, 7)));
    is >> y;  // end of input
    EXPECT_TRUE(is.fail());
    EXPECT_TRUE(Same(y, ref_int(32, 7)));
}

// The minimal case of a fault the fuzz targets found.
TEST(FPTextIn, StreamRefusesAWordWithNul)
{
    for (int w : {8, 16, 72}) {
        std::istringstream is(std::string("1\0" "2", 3));
        BigFP x(w, -0.375);
        is >> x;
        EXPECT_TRUE(is.fail()) << "width " << w << ": \"1\\0" "2\" was accepted as " << dump(x);
        EXPECT_EQ(dump(x), dump(BigFP(w, -0.375))) << "width " << w;
    }
}

// At width 8 and a decimal exponent near 3.2e8 the output is good only to
// about 120 % relative, so text a little beyond the largest value (here 1.46
// times it) reads as the largest value, and text well beyond it overflows.
// Found by fuzzing, whose check demanded an overflow.
TEST(FPTextIn, Width8TextJustBeyondTheTopReadsAsTheTop)
{
    const BigFP top = ldexp(BigFP(8, INT_MAX), 1 << 30);  // (2^31 - 1) 2^(2^30)
    ASSERT_EQ(top.GetExponent(), INT_MAX);
    EXPECT_EQ(dump(BigFP(8, "1315612214.1699087828e323228497")), dump(top));
    EXPECT_THROW(BigFP(8, "1e323228507"), std::overflow_error);  // 11 times the largest
}

// The double 0.1 at width 17 writes 0.1000000000000000055511151E0; its nearest
// value lies a little below the double, where the output compares below 0.1
// and writes 0.1E0. The text must read back to a value that writes it.
// The minimal case of a fault the fuzz targets found. Unless the text is a
// value of the width exactly: at widths 17 and 18, 0.1 * 10^30 writes an
// integer (0.1000000000000000055511151E30 at width 17) that the width holds,
// and the exact value, which writes 0.1E30, wins.
TEST(FPTextIn, NextToAPowerOfTenReadsBackAboveTheBand)
{
    for (int w : {16, 17, 18, 20, 24, 32}) {
        for (int e : {-20, -1, 0, 1, 7, 30}) {
            const BigFP x = BigFP(w, 0.1) * pow(BigFP(w, 10), e);
            std::ostringstream t1, t2;
            t1 << x;
            const BigFP y(w, t1.str().c_str());
            t2 << y;
            if (decimal_value(t1.str()) == value(ref_of(y))) continue;
            EXPECT_EQ(t2.str(), t1.str()) << "width " << w << ", 0.1 * 10^" << e;
        }
    }
}

// Where the output's last digit is uncertain, the value nearest to a text can
// write another text; the reader then takes a value that writes it back. At
// width 9 the value nearest to 0.922337204E19 writes 0.922337205E19, so the
// text reads as 2^63 at the binade edge; at width 16 next to 10^-20200455
// the text just above the power of ten reads as the value the bisection above
// the band finds. Found by fuzzing, whose check demanded the nearest value.
TEST(FPTextIn, OutputFormReadsAsAValueThatWritesIt)
{
    struct Case {
        int w;
        const char* text;
    };
    for (const Case& c : {Case{9, "0.922337204E19"}, Case{16, "-0.10000000000000000999981E-20200455"}})
        EXPECT_EQ(text(BigFP(c.w, c.text)), c.text) << "width " << c.w;
    EXPECT_EQ(dump(BigFP(9, "0.922337204E19")), dump(ldexp(BigFP(9, 1), 63)));
}

// ===========================================================================
// trunc, inv, sqrt, pow.

// trunc: the integer part toward zero for |x| < 2^31, otherwise the low 32
// bits of the integer part of |x|, negated modulo 2^32 for negative x.
TEST(FPFunctions, Trunc)
{
    struct Row {
        const char* name;
        Ref x;
        int want;
    };
    const int w = 16;
    const Row rows[] = {
        {"2.5", ref_double(w, 2.5), 2},
        {"-2.5", ref_double(w, -2.5), -2},
        {"0.75", ref_double(w, 0.75), 0},
        {"-0.75", ref_double(w, -0.75), 0},
        {"0", ref_zero(w), 0},
        {"2^-300", Ref{w, 0, pow2(94), kBias - 394}, 0},
        {"2^31 - 1", ref_int(w, INT_MAX), INT_MAX},
        {"2^31: wraps to INT_MIN", ref_double(w, 2147483648.0), INT_MIN},
        {"-2^31", ref_int(w, INT_MIN), INT_MIN},
        {"2^32 + 5: low 32 bits", ref_double(w, 4294967301.0), 5},
        {"-(2^32 + 5)", ref_double(w, -4294967301.0), -5},
        {"3 * 2^40 + 12345", ref_double(w, 3 * 1099511627776.0 + 12345), 12345},
        {"2^100: low bits zero", Ref{w, 0, pow2(94), kBias + 6}, 0},
        // floor((2^95 - 1) / 2^60) = 2^35 - 1, low 32 bits all ones: -1.
        {"(2^95 - 1) * 2^-60: fraction bits drop, wraps", Ref{w, 0, pow2(95) - 1, kBias - 60}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trunc(build(row.x)), row.want);
        EXPECT_EQ(trunc(build(row.x)), ref_trunc(row.x));
    }
}

// inv: floor(2^(2n-4) / M), normalised. A power of two gives a quotient of
// exactly 2^(n-2); otherwise one left shift makes the last bit 0. For 3 at
// width 16: floor(2^188 / (3 * 2^93)) = floor(2^95 / 3) (94 bits), shifted:
// 2 floor(2^95 / 3) * 2^-96.
TEST(FPFunctions, Inv)
{
    EXPECT_TRUE(Same(inv(BigFP(16, 4.0)), ref_double(16, 0.25)));
    EXPECT_TRUE(Same(inv(BigFP(16, -2.0)), ref_double(16, -0.5)));
    EXPECT_TRUE(Same(inv(BigFP(32, 0.125)), ref_int(32, 8)));
    EXPECT_TRUE(Same(inv(BigFP(16, 3)), Ref{16, 0, 2 * (pow2(95) / 3), kBias - 96}));
    EXPECT_TRUE(Same(inv(BigFP(8, -3)), ref_inv(ref_int(8, -3))));
    EXPECT_TRUE(Same(inv(BigFP(32, 3)), ref_inv(ref_int(32, 3))));
    EXPECT_EQ(inv(BigFP(32, 3)).GetWidth(), 32);
    EXPECT_THROW(inv(BigFP(16, 0)), std::domain_error);
}

// sqrt: w/2 Newton steps from the seed; exact where the steps land exactly.
TEST(FPFunctions, Sqrt)
{
    for (int w : {8, 16, 32}) {
        SCOPED_TRACE("width " + std::to_string(w));
        EXPECT_TRUE(Same(sqrt(BigFP(w, 0)), ref_zero(w)));
        for (double v : {25.0, 4.0, 2.0, 0.5, 1e-30, 1e30, 1.0}) {
            SCOPED_TRACE(v);
            EXPECT_TRUE(Same(sqrt(BigFP(w, v)), ref_sqrt(ref_double(w, v))));
        }
        EXPECT_THROW(sqrt(BigFP(w, -1)), std::domain_error);
        EXPECT_THROW(sqrt(BigFP(w, -1e-300)), std::domain_error);
    }
    // The root of 25 is 5 to within a unit of the last place.
    const BigFP r = sqrt(BigFP(16, 25.0));
    EXPECT_LE(abs(value(ref_of(r)) - 5), scale2(mpq_class(1), r.GetExponent() - kBias));
}

// pow: recursive squaring; pow(x, 0) = 1 for every x, pow(x, 1) = x exactly,
// n < 0 is 1.0 / x^-n.
TEST(FPFunctions, PowInt)
{
    const int w = 16;
    const Ref odd{w, 0, pow2(94) + 3, kBias - 94};  // low bits set: x * x would clear them
    const BigFP x = build(odd);
    EXPECT_TRUE(Same(pow(x, 1), odd));
    EXPECT_TRUE(Same(pow(x, 0), ref_double(w, 1.0)));
    EXPECT_TRUE(Same(pow(BigFP(w, 0), 0), ref_double(w, 1.0)));
    EXPECT_TRUE(Same(pow(BigFP(w, 0), 3), ref_zero(w)));
    EXPECT_THROW(pow(BigFP(w, 0), -1), std::domain_error);
    EXPECT_THROW(pow(BigFP(w, 0), INT_MIN), std::domain_error);
    EXPECT_TRUE(Same(pow(BigFP(w, 2.0), 10), ref_int(w, 1024)));
    EXPECT_TRUE(Same(pow(BigFP(w, 2.0), -3), ref_double(w, 0.125)));
    EXPECT_TRUE(Same(pow(BigFP(w, -2.0), 3), ref_int(w, -8)));
    // pow(x, 5) = x * ((x * x) * (x * x)); pow(x, -2) = 1.0 / (x * x).
    const Ref x5 = ref_mul(odd, ref_mul(ref_mul(odd, odd), ref_mul(odd, odd)));
    EXPECT_TRUE(Same(pow(x, 5), x5));
    EXPECT_TRUE(Same(pow(x, -2), ref_div(ref_double(w, 1.0), ref_mul(odd, odd))));
    for (int n : {3, 6, 7, 12, 33, 100, -1, -7, -64}) {
        SCOPED_TRACE(n);
        const Ref b = ref_double(w, 1.0009765625);
        EXPECT_TRUE(Same(pow(BigFP(w, 1.0009765625), n), ref_pow(b, n)));
    }
    // n = INT_MIN: 1 / x^(2^31), defined.
    EXPECT_TRUE(Same(pow(BigFP(w, 1), INT_MIN), ref_int(w, 1)));
    EXPECT_TRUE(Same(pow(BigFP(w, -1), INT_MIN), ref_int(w, 1)));
    // Out of range: the exception names the result's side of the range,
    // 2^-(2^31) too small, 2^(2^31) too large.
    EXPECT_THROW(pow(BigFP(w, 2), INT_MIN), std::underflow_error);
    EXPECT_THROW(pow(BigFP(w, 0.5), INT_MIN), std::overflow_error);
    // 0.5^-1073741800 = 2^1073741800 lies inside the range (up to 2^(2^30 + 95)),
    // though 0.5^1073741800 lies below it.
    EXPECT_NO_THROW(EXPECT_TRUE(Same(pow(BigFP(w, 0.5), -1073741800), Ref{w, 0, pow2(94), kBias + 1073741800 - 94})));
    EXPECT_EQ(pow(BigFP(32, 3), 4).GetWidth(), 32);
}

// The biased exponent of a non-zero value lies in 1 .. INT_MAX. 2^k at width
// 16 is 2^94 * 2^(k - 94), biased FP_BIAS + k - 94, so k runs from
// 95 - FP_BIAS = -1073741728 to INT_MAX - FP_BIAS + 94 = 2^30 + 94.
TEST(FPRange, PowersOfTwoAtTheEdges)
{
    const BigFP two(16, 2);
    EXPECT_TRUE(Same(pow(two, 1073741918), Ref{16, 0, pow2(94), INT_MAX}));
    EXPECT_THROW(pow(two, 1073741919), std::overflow_error);
    EXPECT_TRUE(Same(pow(two, -1073741728), Ref{16, 0, pow2(94), 1}));
    EXPECT_THROW(pow(two, -1073741729), std::underflow_error);

    const BigFP top = pow(two, 1073741918);
    const BigFP bottom = pow(two, -1073741728);
    EXPECT_THROW(top + top, std::overflow_error);
    EXPECT_THROW(top * two, std::overflow_error);
    EXPECT_THROW(top / 0.5, std::overflow_error);
    EXPECT_THROW(bottom / two, std::underflow_error);
    EXPECT_THROW(bottom * bottom, std::underflow_error);
    EXPECT_THROW(inv(top), std::underflow_error);
    // Results inside the range are fine at both ends.
    EXPECT_TRUE(Same(top / two, Ref{16, 0, pow2(94), INT_MAX - 1}));
    EXPECT_TRUE(Same(bottom * two, Ref{16, 0, pow2(94), 2}));
    EXPECT_TRUE(Same(top - top, ref_zero(16)));
    EXPECT_TRUE(Same(bottom + bottom, Ref{16, 0, pow2(94), 2}));
    EXPECT_TRUE(Same(top * bottom, ref_of(pow(two, 1073741918 - 1073741728))));
    // inv: exponent 2 FP_BIAS - 1 - (2n - 4): 2^(2^30 - 96), inside the range.
    EXPECT_TRUE(Same(inv(bottom), Ref{16, 0, pow2(94), 2 * kBias - 1 - 188}));
    // A difference below the smallest magnitude has no representation.
    const BigFP bottom3 = bottom * BigFP(16, 1.5);
    EXPECT_TRUE(Same(bottom3, Ref{16, 0, 3 * pow2(93), 1}));
    EXPECT_THROW(bottom3 - bottom, std::underflow_error);
}

// Values at the edges of the range with a full mantissa. Every operation
// whose result is representable gives the algorithm's bits (the model has
// no exponent limit), whatever its intermediate values are.
TEST(FPRange, FullMantissasAtTheEdges)
{
    const int w = 16;
    const BigFP m = build(w, 0, pow2(95) - mpz_class("12345678901"), -94);  // just below 2
    const BigFP bottom = pow(BigFP(w, 2), -1073741728) * m;  // biased exponent 1
    const BigFP top = pow(BigFP(w, 2), 1073741918) * m;      // biased exponent INT_MAX
    ASSERT_EQ(bottom.GetExponent(), 1);
    ASSERT_EQ(top.GetExponent(), INT_MAX);
    const Ref rb = ref_of(bottom), rt = ref_of(top), one = ref_int(w, 1);
    const BigFP p40(w, 1099511627776.0);
    struct Row {
        const char* name;
        std::function<BigFP()> op;
        std::function<Ref()> want;
    };
    const Row rows[] = {
        {"bottom / 1", [&] { return bottom / BigFP(w, 1); }, [&] { return ref_div(rb, one); }},
        {"top / 1", [&] { return top / BigFP(w, 1); }, [&] { return ref_div(rt, one); }},
        {"bottom / 0.75", [&] { return bottom / BigFP(w, 0.75); }, [&] { return ref_div(rb, ref_double(w, 0.75)); }},
        {"(bottom * 2^40) / 2^40: quotient at the bottom", [&] { return (bottom * p40) / p40; },
         [&] { return ref_div(ref_mul(rb, ref_of(p40)), ref_of(p40)); }},
        {"(top / 4) / top: dividend near the top", [&] { return (top / BigFP(w, 4)) / top; },
         [&] { return ref_div(ref_div(rt, ref_int(w, 4)), rt); }},
        {"top / (1 + 2^-20): quotient near the top", [&] { return top / BigFP(w, 1.00000095367431640625); },
         [&] { return ref_div(rt, ref_double(w, 1.00000095367431640625)); }},
        {"sqrt(bottom)", [&] { return sqrt(bottom); }, [&] { return ref_sqrt(rb); }},
        {"sqrt(top)", [&] { return sqrt(top); }, [&] { return ref_sqrt(rt); }},
        {"inv(bottom)", [&] { return inv(bottom); }, [&] { return ref_inv(rb); }},
        {"top - bottom", [&] { return top - bottom; }, [&] { return ref_sub(rt, rb); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            EXPECT_TRUE(Same(row.op(), row.want()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw " << e.what() << "; want " << show(row.want());
        }
    }
}

// Writing any value and reading the text back gives a value that writes the
// same text, at the edges of the range too (width 8: FPTextOut.LargeExponents).
// At width w the powers of two run
// from 2^(n - 1 - FP_BIAS) (biased exponent 1) to 2^(2^30 + n - 2) (INT_MAX).
TEST(FPRange, TextAtTheEdges)
{
    for (int w : {16, 32}) {
        const int n = mbits(w);
        const int kmin = n - 1 - FP_BIAS, kmax = 1073741824 + n - 2;
        const BigFP m = build(w, 0, pow2(n - 1) - 1, -(n - 2));  // 2 - 2^-(n-2)
        const BigFP two(w, 2);
        const std::pair<const char*, std::function<BigFP()>> rows[] = {
            {"largest value", [&] { return pow(two, kmax) * m; }},
            {"largest power of two", [&] { return pow(two, kmax); }},
            {"2^(2^30)", [&] { return pow(two, 1073741824); }},
            {"2^(2^30 - 200)", [&] { return pow(two, 1073741824 - 200); }},
            {"smallest value", [&] { return pow(two, kmin); }},
            {"smallest value with a full mantissa", [&] { return pow(two, kmin) * m; }},
            {"2^200 times the smallest power of two", [&] { return pow(two, kmin + 200); }},
        };
        for (const auto& [name, make] : rows) {
            SCOPED_TRACE(std::string(name) + " at width " + std::to_string(w));
            const BigFP x = make();
            std::string t;
            try {
                t = text(x);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "writing threw " << e.what() << "; want " << ref_text(ref_of(x));
                continue;
            }
            EXPECT_EQ(t, ref_text(ref_of(x)));
            try {
                const BigFP y(w, t.c_str());
                EXPECT_EQ(text(y), t);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "reading " << t << " back threw " << e.what();
            }
        }
    }
}

// ===========================================================================
// Differential tests: random operands against the model and exact values.

namespace {

// Random normal operands a, b of one width: b's exponent is a's plus a
// difference from exponent_delta, so every shift case of the kernels is met.
struct Pair {
    Ref ra, rb;
    BigFP a, b;
};

Pair random_pair(Rng& r, int w)
{
    const int n = mbits(w);
    const i64 ea = moderate_exponent(r, n);
    const Ref ra = random_ref(r, w, ea);
    const Ref rb = random_ref(r, w, ea + exponent_delta(r, n));
    return Pair{ra, rb, build(ra), build(rb)};
}

}  // namespace

// BigFP(w, BigInt m): the integer's magnitude truncated toward zero to n - 1
// bits, against GMP, for integers narrower and wider than the mantissa (the
// most negative value of each integer width included); ldexp moves only the
// exponent, so ldexp(BigFP(w, m), e) builds any value from its parts.
TEST(FPDifferential, FromIntegerAndLdexp)
{
    const std::uint64_t seed = 20261222;
    Rng r(seed);
    for (int w : {8, 9, 16, 24, 32, 72}) {
        for (int iw : {4, 8, 11, 12, 16, 28, 40, 80}) {
            for (int i = 0; i < scaled(60); ++i) {
                SCOPED_TRACE(seed_note(seed, w, i) + ", integer width " + std::to_string(iw));
                const int bits = 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(8 * iw - 1)));
                mpz_class mag = r.uniform_bits(static_cast<unsigned long>(bits));
                if (i == 0) mag = pow2(8 * iw - 1);
                const int s = i == 0 || r.coin() ? 1 : 0;
                const mpz_class m = s ? mpz_class(-mag) : mag;
                const BigFP x(w, make_int(iw, m));
                const long b = bit_length(mag);
                const long drop = b > mbits(w) - 1 ? b - (mbits(w) - 1) : 0;
                const Ref want = mag == 0 ? ref_zero(w) : ref_exact(w, s, shr(mag, drop), drop);
                ASSERT_TRUE(Same(x, want));
                const int e = static_cast<int>(r.below(2001)) - 1000;
                Ref moved = want;
                if (!is_zero(moved)) moved.e += e;
                ASSERT_TRUE(Same(ldexp(x, e), moved));
            }
        }
    }
    EXPECT_TRUE(Same(ldexp(BigFP(16, 0), 1 << 30), ref_zero(16)));
    EXPECT_THROW(ldexp(BigFP(16, 1), INT_MAX), std::overflow_error);
    EXPECT_THROW(ldexp(BigFP(16, 1), INT_MIN), std::underflow_error);
    EXPECT_THROW(BigFP(7, BigInt(8, 1)), std::invalid_argument);
}

// Exact decimal text reads to exactly its value: the text of M * 2^E with
// E < 0 is (M * 5^-E) * 10^E, and text with an exponent reads to the nearest
// value. The operands are drawn as the tests below draw theirs: first
// operands and second ones at every shift of the kernels from them, values
// from 2^-300 to 2^300 and from about 10^-60 to 10^60 (one in four up to
// 10^+-600); then the edge mantissas of the tables above at their exponents.
TEST(FPDifferential, ExactDecimalText)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0xE7A0000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int n = mbits(run.w);
        for (int i = 0; i < 6 * run.count && failures() < kMaxFailures; ++i) {
            i64 E = moderate_exponent(r, n);
            switch (i % 6) {
            case 0:
            case 1:
                break;
            case 2:
            case 3:
                E += exponent_delta(r, n);
                break;
            case 4:
                E = -(n - 2) - 300 + static_cast<i64>(r.below(601));
                break;
            default: {
                const i64 span = r.below(4) == 0 ? 2000 : 200;
                E = -(n - 2) - span + static_cast<i64>(r.below(2 * span + 1));
                break;
            }
            }
            const Ref want = random_ref(r, run.w, E);
            const std::string t = exact_text(want.s, want.M, E);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": " + show(want) + ", text " + t.substr(0, 60) + "...");
            EXPECT_TRUE(Same(BigFP(run.w, t.c_str()), want));
        }
    }
    for (int w : {8, 16, 24, 32, 100}) {
        const int n = mbits(w);
        const mpz_class low = pow2(n - 2), top = pow2(n - 1);
        const mpz_class mantissas[] = {low, low + 1, low + 3, low + 4, 3 * pow2(n - 3), top - 1, top - 2, top - 3,
                                       top - (n > 40 ? 12345678901L : 5L)};
        const i64 exponents[] = {-(n - 2) - 300, -(n - 2) - 200, -(n - 1) - 10, -(n - 1), -(n - 2), -(n - 2) + 1,
                                 -(n - 2) + 106, 7};
        for (const mpz_class& M : mantissas) {
            for (const i64 E : exponents) {
                for (int sign : {0, 1}) {
                    const std::string t = exact_text(sign, M, E);
                    SCOPED_TRACE("width " + std::to_string(w) + ": " + t.substr(0, 60) + "...");
                    EXPECT_TRUE(Same(BigFP(w, t.c_str()), Ref{w, sign, M, kBias + E}));
                }
            }
        }
    }
}

// Sums, differences and products follow the kernels bit for bit, in every
// sign case and both operand orders.
TEST(FPDifferential, AddSubMul)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0xADD5000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        for (int i = 0; i < run.count && failures() < kMaxFailures; ++i) {
            const Pair p = random_pair(r, run.w);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": a = " + show(p.ra) + ", b = " + show(p.rb));
            EXPECT_TRUE(Same(p.a + p.b, ref_add(p.ra, p.rb)));
            EXPECT_TRUE(Same(p.b + p.a, ref_add(p.rb, p.ra)));
            EXPECT_TRUE(Same(p.a - p.b, ref_sub(p.ra, p.rb)));
            EXPECT_TRUE(Same(p.b - p.a, ref_sub(p.rb, p.ra)));
            EXPECT_TRUE(Same(p.a * p.b, ref_mul(p.ra, p.rb)));
            // The product is the exact one truncated: below it by less than
            // 4 units of its last place (two bits cut, at most two shifted in).
            const mpq_class exact = value(p.ra) * value(p.rb);
            const Ref prod = ref_mul(p.ra, p.rb);
            const mpq_class gap = abs(exact) - abs(value(prod));
            EXPECT_GE(gap, 0);
            EXPECT_LT(gap, scale2(mpq_class(4), prod.e - kBias));
        }
    }
}

// Every width from 8 to 69: each limb count the kernels fix at compile time
// (1 to 8 limbs, up to width 68) with every fill of the top limb, and the
// first width past them. Sums, differences, products and integer powers
// follow the kernels bit for bit.
TEST(FPDifferential, AddSubMulPowEveryWidth)
{
    for (int w = 8; w <= 69; ++w) {
        const std::uint64_t seed = 0xADD6000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        for (int i = 0; i < scaled(80) && failures() < kMaxFailures; ++i) {
            const Pair p = random_pair(r, w);
            const int e = 1 + static_cast<int>(r.below(12));
            SCOPED_TRACE(seed_note(seed, w, i) + ": a = " + show(p.ra) + ", b = " + show(p.rb) + ", e = " +
                         std::to_string(e));
            EXPECT_TRUE(Same(p.a + p.b, ref_add(p.ra, p.rb)));
            EXPECT_TRUE(Same(p.b + p.a, ref_add(p.rb, p.ra)));
            EXPECT_TRUE(Same(p.a - p.b, ref_sub(p.ra, p.rb)));
            EXPECT_TRUE(Same(p.b - p.a, ref_sub(p.rb, p.ra)));
            EXPECT_TRUE(Same(p.a * p.b, ref_mul(p.ra, p.rb)));
            EXPECT_TRUE(Same(pow(p.a, e), ref_pow(p.ra, e)));
        }
    }
}

// Products whose low n bits are a chosen residue r: a * b = r mod 2^n, with
// a odd and b = r / a mod 2^n, both normal mantissas. With r = 1 and 2^n - 1
// the bits below the last one kept are all zeros or all ones, where the
// lowest limb products decide the upper n bits (a product that leaves them
// out comes out one unit low for r = 1); r = 2^n - 2^k (+ 1) puts them at
// the edge of those cases for several k. Every width from 8 to 69, both
// operand orders, against GMP.
TEST(FPDifferential, ProductsNextToTheCut)
{
    for (int w = 8; w <= 69; ++w) {
        const int n = mbits(w);
        const std::uint64_t seed = 0x5A0C7000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const mpz_class mod = pow2(n), low = pow2(n - 2), top = pow2(n - 1);
        std::vector<mpz_class> residues = {1, mod - 1};
        for (int k : {3, 8, 64 * ((n - 1) / 64), n - 5})
            if (k > 0 && k < n) {
                residues.push_back(mod - pow2(k));
                residues.push_back(mod - pow2(k) + 1);
            }
        for (std::size_t j = 0; j < residues.size(); ++j) {
            for (int i = 0; i < 6 && failures() < kMaxFailures;) {
                mpz_class a = low + r.uniform_bits(static_cast<unsigned long>(n - 2)), inv, b;
                a |= 1;
                mpz_invert(inv.get_mpz_t(), a.get_mpz_t(), mod.get_mpz_t());
                b = residues[j] * inv % mod;
                if (b < low || b >= top) continue;  // not a normal mantissa: draw again
                ++i;
                const i64 ea = static_cast<i64>(r.below(200)) - 100 - n, eb = -static_cast<i64>(r.below(50)) - n;
                const int sa = r.coin() ? 1 : 0, sb = r.coin() ? 1 : 0;
                const Ref ra{w, sa, a, kBias + ea}, rb{w, sb, b, kBias + eb};
                SCOPED_TRACE(seed_note(seed, w, i) + ": residue " + std::to_string(j) + ", a = " + show(ra) +
                             ", b = " + show(rb));
                ASSERT_EQ(mpz_class(a * b % mod), residues[j]);
                EXPECT_TRUE(Same(build(ra) * build(rb), ref_mul(ra, rb)));
                EXPECT_TRUE(Same(build(rb) * build(ra), ref_mul(rb, ra)));
            }
        }
    }
}

// The wide products (9 limbs and more, L of them): random pairs, all ones and
// powers of two, and residues a * b mod 2^n next to 0, to 2^n and to
// 2^n - 2^k for k at and around the bits where a product of the upper
// columns alone stops being trusted (64 (L - 2) + bit_width(L - 3)), at 64
// (L - 2) + 8 and at 64 (L - 1), against GMP; as a new value, assigned into
// an existing one and in place (c *= b), both operand orders.
TEST(FPDifferential, WideProducts)
{
    for (const int w : {69, 72, 76, 100, 131, 132, 133, 196, 200, 256, 300, 400, 512, 700, 1024, 1300}) {
        const int n = mbits(w), L = (n + 63) / 64;
        const std::uint64_t seed = 0x3D1DE000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const mpz_class mod = pow2(n), low = pow2(n - 2), top = pow2(n - 1);
        std::vector<mpz_class> residues = {1, mod - 1};
        const int cut = 64 * (L - 2) + std::bit_width(static_cast<unsigned>(std::max(L - 3, 1)));
        for (int k : {cut - 1, cut, cut + 1, 64 * (L - 2) + 8, 64 * (L - 1), n - 5})
            if (k > 0 && k < n) {
                residues.push_back(mod - pow2(k));
                residues.push_back(mod - pow2(k) + 1);
                residues.push_back(mod - pow2(k) - 1);
            }
        std::vector<std::pair<mpz_class, mpz_class>> pairs;
        for (const mpz_class& res : residues)
            for (int i = 0; i < 3;) {
                mpz_class a = low + r.uniform_bits(static_cast<unsigned long>(n - 2)), inv, b;
                a |= 1;
                mpz_invert(inv.get_mpz_t(), a.get_mpz_t(), mod.get_mpz_t());
                b = res * inv % mod;
                if (b < low || b >= top) continue;  // not a normal mantissa: draw again
                ++i;
                pairs.emplace_back(a, b);
            }
        const mpz_class ones = top - 1;
        pairs.emplace_back(ones, ones);
        pairs.emplace_back(ones, low);
        pairs.emplace_back(low, low);
        pairs.emplace_back(low + 1, top - 1);
        for (int i = 0; i < scaled(30); ++i)
            pairs.emplace_back(low + r.uniform_bits(static_cast<unsigned long>(n - 2)),
                               low + r.uniform_bits(static_cast<unsigned long>(n - 2)));
        for (std::size_t j = 0; j < pairs.size() && failures() < kMaxFailures; ++j) {
            const i64 ea = static_cast<i64>(r.below(200)) - 100 - n, eb = -static_cast<i64>(r.below(50)) - n;
            const Ref ra{w, r.coin() ? 1 : 0, pairs[j].first, kBias + ea}, rb{w, r.coin() ? 1 : 0, pairs[j].second,
                                                                             kBias + eb};
            SCOPED_TRACE(seed_note(seed, w, static_cast<int>(j)) + ": a = " + show(ra) + ", b = " + show(rb));
            const BigFP a = build(ra), b = build(rb);
            const Ref want = ref_mul(ra, rb);
            EXPECT_TRUE(Same(a * b, want));
            EXPECT_TRUE(Same(b * a, ref_mul(rb, ra)));
            BigFP c(w, 3);
            c = a * b;
            EXPECT_TRUE(Same(c, want));
            c = a;
            c *= b;
            EXPECT_TRUE(Same(c, want));
            c = b;
            c *= c;
            EXPECT_TRUE(Same(c, ref_mul(rb, rb)));
        }
    }
}

// At the ends of the range, at every width from 8 to 69: the results that
// leave it throw on their side, those that stay in it are exact.
TEST(FPDifferential, RangeEndsEveryWidth)
{
    for (int w = 8; w <= 69; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        const int n = mbits(w);
        const i64 top_e = i64{INT_MAX} - kBias, bottom_e = 1 - kBias;
        const Ref top{w, 0, pow2(n - 1) - 1, INT_MAX}, bottom{w, 0, pow2(n - 2), 1};
        const Ref bottom1{w, 0, pow2(n - 2) + 1, 1};
        const BigFP t = build(w, 0, top.M, top_e), b = build(w, 0, bottom.M, bottom_e);
        const BigFP b1 = build(w, 0, bottom1.M, bottom_e), two(w, 2), half(w, 0.5);
        EXPECT_THROW(t + t, std::overflow_error);
        EXPECT_THROW(t - (-t), std::overflow_error);
        EXPECT_THROW(t * two, std::overflow_error);
        EXPECT_THROW(pow(t, 2), std::overflow_error);
        EXPECT_THROW(b * half, std::underflow_error);
        EXPECT_THROW(b1 - b, std::underflow_error);
        EXPECT_THROW(pow(b, 2), std::underflow_error);
        EXPECT_THROW(pow(b, 3), std::underflow_error);
        EXPECT_TRUE(Same(t - t, ref_zero(w)));
        EXPECT_TRUE(Same(b + (-b), ref_zero(w)));
        EXPECT_TRUE(Same(t + b, ref_add(top, bottom)));
        EXPECT_TRUE(Same(b + b, ref_add(bottom, bottom)));
        EXPECT_TRUE(Same(t * half, ref_mul(top, ref_double(w, 0.5))));
        EXPECT_TRUE(Same(pow(t, 1), top));
        EXPECT_TRUE(Same(pow(b, 1), bottom));
    }
}

// Quotients follow the refinement steps bit for bit. Their error against the
// exact quotient, in units of the quotient's last place (ulp = 2^(exponent -
// FP_BIAS)), stays below div_bound(w) = 2^(n - 30 (w/4 - 1)): 4, 64, 1024,
// 16384 and 2^48 ulps at widths 8, 16, 24, 32 and 100. Measured worst over 20000 / 10000 / 5000 / 5000 pairs at
// widths 16 / 32 / 8 / 24: 2.0 (w 8), 33.9 (w 16), 506 (w 24), 6386 (w 32);
// over 40 pairs at width 100: 1.3e9, about 2^30.
// Each of the w/4 - 1 steps adds an estimate from the 31-bit leading words of
// remainder and divisor, about 30 bits, so the quotient has about 30 (w/4 - 1)
// of its n - 1 = 8w - 33 bits: an error near 2^(8w - 33 - 30 (w/4 - 1)) =
// 2^(w/2 - 3) ulps; the last correction is truncated by the addition kernel.
TEST(FPDifferential, Division)
{
    std::map<int, double> worst;
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0xD1F0000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const double bound = div_bound(run.w);
        for (int i = 0; i < run.count && failures() < kMaxFailures; ++i) {
            const Pair p = random_pair(r, run.w);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": a = " + show(p.ra) + ", b = " + show(p.rb));
            for (int order = 0; order < 2; ++order) {
                const Ref& x = order ? p.rb : p.ra;
                const Ref& y = order ? p.ra : p.rb;
                const BigFP q = order ? p.b / p.a : p.a / p.b;
                const Ref want = ref_div(x, y);
                EXPECT_TRUE(Same(q, want));
                const mpq_class err = abs(value(want) - value(x) / value(y));
                const double ulps = mpq_class(err / scale2(mpq_class(1), want.e - kBias)).get_d();
                worst[run.w] = std::max(worst[run.w], ulps);
                EXPECT_LT(ulps, bound) << "quotient " << show(want);
            }
        }
    }
    record_worst("worst_ulps", worst);
}

// sum + a / b and sum - a / b as the series form them (the division cut short
// once its last steps cannot reach the sum's bits) against the two plain
// operations: the same fields, or the same error. The sum lies from a few
// binary orders above the quotient to far below its last bit, so that the
// cut falls after every step of the refinement and on both sides of the
// bound; divisors are random, short (few significant bits at the top, as a
// double or a factorial gives), or powers of two; at the range ends the
// quotient underflows or overflows and the sum carries out of the range.
TEST(FPDifferential, SumOfAQuotientAsThePlainOperations)
{
    const auto result = [](auto&& f) -> std::string {
        try {
            return show(f());
        } catch (const std::exception& e) {
            return std::string("throws ") + typeid(e).name();
        }
    };
    for (const int w : {16, 17, 20, 24, 28, 31, 32, 33, 40, 48, 56, 64, 68, 69, 100, 132}) {
        const std::uint64_t seed = 0x5A0D000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        for (int i = 0; i < scaled(4000) && failures() < kMaxFailures; ++i) {
            const i64 ea = moderate_exponent(r, n);
            Ref a = random_ref(r, w, ea);
            Ref b = random_ref(r, w, ea + exponent_delta(r, n));
            if (i % 4 == 1) {  // a short divisor: k significant bits, the top one at n - 2
                const int k = 1 + static_cast<int>(r.below(r.coin() ? 64 : static_cast<std::uint64_t>(n - 1)));
                b.M = shl(pow2(k - 1) + r.uniform_bits(static_cast<unsigned long>(k - 1)), n - 1 - k);
            }
            if (i % 16 == 3) b.M = pow2(n - 2);
            // The quotient's last bit lies at about a's exponent less b's less n - 2.
            const i64 eq = (a.e - b.e) - (n - 2);
            i64 gap = static_cast<i64>(r.below(static_cast<std::uint64_t>(n + 45))) - 4;
            if (i % 8 == 5) gap = static_cast<i64>(r.below(5)) + (r.coin() ? 0 : n - 2);
            if (i % 2 == 0) {  // next to where the cut may fall after step j (about 30 bits a step)
                const i64 j = static_cast<i64>(r.below(static_cast<std::uint64_t>(w / 4)));
                gap = n - 24 - 30 * j + static_cast<i64>(r.below(17)) - 8;
            }
            Ref sum = random_ref(r, w, eq + gap);
            if (i % 32 == 7) {  // the quotient below the range
                a.e = 1 + static_cast<i64>(r.below(n));
                b.e = kBias + static_cast<i64>(r.below(n));
            }
            if (i % 32 == 8) {  // the quotient above the range
                a.e = INT_MAX - static_cast<i64>(r.below(4));
                b.e = kBias - 2 * n + static_cast<i64>(r.below(4));
            }
            if (i % 32 == 9) {  // the sum at the top of the range, all ones
                sum.e = INT_MAX - static_cast<i64>(r.below(2));
                sum.M = pow2(n - 1) - 1;
                a.e = sum.e - static_cast<i64>(r.below(static_cast<std::uint64_t>(2 * n)));
                b.e = kBias - (n - 2);
            }
            const bool subtract = r.coin();
            SCOPED_TRACE(seed_note(seed, w, i) + ": sum = " + show(sum) + ", a = " + show(a) + ", b = " + show(b) +
                         (subtract ? ", subtracted" : ", added"));
            const BigFP bs = build(sum), ba = build(a), bb = build(b);
            const std::string want = result([&] { return subtract ? bs - ba / bb : bs + ba / bb; });
            EXPECT_EQ(result([&] { return bigfp::detail::sum_with_quotient(bs, ba, bb, subtract); }), want);
        }
    }
}

// Quotients at the widths where the refinement keeps its product from step
// to step (8 limbs and the heap's) against the model: random pairs, short
// divisors (k significant bits at the top, as a double or a term number
// gives; one limb for k <= 64), small whole divisors, exact quotients a = q b
// of short q and b, and the ends of each row of the kept product (divisors
// of all ones, dividends next to 1 and 2), quotients within a few units of
// a power of two (where the steps may move q's exponent either way). Both
// orders of each pair; also sum + a / b as the series form it, against the
// two plain operations.
TEST(FPDifferential, DivisionWide)
{
    // 73, 93, 150, 333 and 777: other fills of the top limb where the kept
    // product adds one row of a shifted copy of b and the remainder is read
    // from its top.
    for (const int w : {61, 64, 68, 69, 72, 73, 93, 100, 128, 129, 150, 200, 256, 333, 512, 777, 1024}) {
        const std::uint64_t seed = 0xD3F0000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        const int count = w <= 128 ? scaled(60) : w <= 256 ? scaled(24) : scaled(6);
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            const i64 ea = moderate_exponent(r, n);
            Ref a = random_ref(r, w, ea);
            Ref b = random_ref(r, w, ea + exponent_delta(r, n));
            switch (i % 8) {
            case 6:
            case 7: {  // a quotient within a few units of a power of two, above or below: q may cross it
                const long j = static_cast<long>(r.below(8)) + 1;
                const mpz_class num = b.M * (pow2(n - 2) + (i % 8 == 6 ? j : -j));
                a.M = shr(num, n - 2);
                if (bit_length(a.M) > n - 1) a.M = shr(a.M, 1);  // normal: the top bit at n - 2
                if (bit_length(a.M) < n - 1) a.M = shl(a.M, 1);
                a.e = b.e + static_cast<i64>(r.below(5)) - 2;
                break;
            }
            case 1: {  // a short divisor
                const int k = 1 + static_cast<int>(r.below(r.coin() ? 64 : static_cast<std::uint64_t>(n - 1)));
                b.M = shl(pow2(k - 1) + r.uniform_bits(static_cast<unsigned long>(k - 1)), n - 1 - k);
                break;
            }
            case 2: b = ref_int(w, 1 + static_cast<int>(r.below(200))); break;  // a term number
            case 3: {  // an exact quotient of short factors
                const int kq = 1 + static_cast<int>(r.below(120)), kb = 1 + static_cast<int>(r.below(120));
                const mpz_class q = pow2(kq - 1) + r.uniform_bits(static_cast<unsigned long>(kq - 1));
                const mpz_class d = pow2(kb - 1) + r.uniform_bits(static_cast<unsigned long>(kb - 1));
                const mpz_class m = q * d;
                const long bits = bit_length(m);
                a.M = shl(m, n - 1 - bits);
                b.M = shl(d, n - 1 - kb);
                break;
            }
            case 4: b.M = pow2(n - 1) - 1; break;                           // all ones
            case 5: a.M = r.coin() ? mpz_class(pow2(n - 2) + 1) : mpz_class(pow2(n - 1) - 1); break;  // next to 1 and 2
            default: break;
            }
            const Ref sum = random_ref(r, w, (a.e - b.e) - (n - 2) + static_cast<i64>(r.below(static_cast<std::uint64_t>(n))));
            const bool subtract = r.coin();
            SCOPED_TRACE(seed_note(seed, w, i) + ": a = " + show(a) + ", b = " + show(b) + ", sum = " + show(sum));
            const BigFP ba = build(a), bb = build(b), bs = build(sum);
            EXPECT_TRUE(Same(ba / bb, ref_div(a, b)));
            EXPECT_TRUE(Same(bb / ba, ref_div(b, a)));
            const BigFP plain = subtract ? bs - ba / bb : bs + ba / bb;
            EXPECT_TRUE(Same(bigfp::detail::sum_with_quotient(bs, ba, bb, subtract), ref_of(plain)));
        }
    }
}

// Divisors +-2^k (a mantissa of one bit) against the model, at every fill of
// the top 64-bit limb: random dividends, and dividends with their lowest
// bits set, which the refinement's products truncate.
TEST(FPDifferential, DivisionByPowersOfTwo)
{
    for (const int w : {8, 9, 15, 16, 17, 20, 24, 28, 32, 36, 44, 60, 64, 68, 69, 72}) {
        const std::uint64_t seed = 0xD2F0000 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        for (int i = 0; i < 48 && failures() < kMaxFailures; ++i) {
            Ref a = random_ref(r, w, moderate_exponent(r, n));
            if (i % 4 == 1) a.M |= 3;
            if (i % 4 == 2) a.M |= 1;
            const i64 k = static_cast<i64>(r.below(17)) - 8;
            const Ref d{w, r.coin() ? 1 : 0, pow2(n - 2), kBias - (n - 2) + k};
            SCOPED_TRACE(seed_note(seed, w, i) + ": a = " + show(a) + ", b = " + show(d));
            EXPECT_TRUE(Same(build(a) / build(d), ref_div(a, d)));
        }
    }
}

// x * d and d * x against the model's product with BigFP(w, d), at every
// fill of the top limb: random mantissas, doubles of every kind (small
// integers, the series' factors, halves, tens, subnormals, the ends of the
// double range, random bits), and x at the ends of the exponent range, where
// both forms must throw the same error.
TEST(FPDifferential, ProductByDouble)
{
    const double fixed[] = {1.0, -1.0, 2.0, 0.5, 10.0, 3.0, 7.0, 100.0, 0.1, -0.75, 1e300, -1e-300, 4.9e-324,
                            2.2250738585072014e-308, 1.7976931348623157e308, 9007199254740991.0};
    for (const int w : {16, 17, 20, 23, 24, 28, 32, 36, 44, 60, 64, 68, 69, 72}) {
        const std::uint64_t seed = 0xD0B1E00 + static_cast<std::uint64_t>(w);
        Rng r(seed);
        const int n = mbits(w);
        for (int i = 0; i < scaled(64) && failures() < kMaxFailures; ++i) {
            Ref x = random_ref(r, w, moderate_exponent(r, n));
            if (i % 8 == 6) x.e = 1 + static_cast<i64>(r.below(4));                  // the bottom of the range
            if (i % 8 == 7) x.e = INT_MAX - static_cast<i64>(r.below(4));            // the top
            double d = fixed[r.below(sizeof fixed / sizeof fixed[0])];
            if (r.coin()) d = std::bit_cast<double>((r.next() & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{r.below(2047)} << 52));
            SCOPED_TRACE(seed_note(seed, w, i) + ": x = " + show(x) + ", d = " + std::to_string(d));
            const BigFP bx = build(x), bd(w, d);
            std::string want_error, got_error, got_error2;
            BigFP want(w, 0);
            try {
                want = bd * bx;
            } catch (const std::exception& e) {
                want_error = typeid(e).name();
            }
            if (want_error.empty()) {
                EXPECT_TRUE(Same(want, ref_mul(ref_double(w, d), x)));
                EXPECT_TRUE(Same(bx * d, want));
                EXPECT_TRUE(Same(d * bx, want));
            } else {
                try {
                    (void)(bx * d);
                } catch (const std::exception& e) {
                    got_error = typeid(e).name();
                }
                try {
                    (void)(d * bx);
                } catch (const std::exception& e) {
                    got_error2 = typeid(e).name();
                }
                EXPECT_EQ(got_error, want_error);
                EXPECT_EQ(got_error2, want_error);
            }
        }
    }
}

// Divisors +-2^k against the model on dividends built for the remainder's
// 31-bit pieces: a few set bits below the top one (the pieces skip the
// zeros between them and end at the lowest bits 0, 1 and 2, where the
// product clears two bits and the sum one, so q can pass a and the
// remainder turn negative), ones at the bottom, and the mantissas next to
// the top of the binade (all ones and up to three below), at every fill of
// the top limb.
TEST(FPDifferential, DivisionByPowersOfTwoStructured)
{
    for (const int w : {16, 17, 19, 20, 24, 28, 32, 36, 40, 44, 60, 64, 68, 69, 72}) {
        const int n = mbits(w);
        const mpz_class top = pow2(n - 2);
        std::vector<mpz_class> ms;
        for (int p = 0; p < n - 2; p += (p < 70 ? 1 : 29)) {
            ms.push_back(top | pow2(p));
            ms.push_back(top | pow2(p) | 1);
            ms.push_back(top | pow2(p) | 3);
            ms.push_back(top | (pow2(p + 1) - 1));  // ones from bit p down
        }
        for (int u = 0; u < 4; ++u) ms.push_back(pow2(n - 1) - 1 - u);
        for (int p = 31; p < n - 2; p += 31) ms.push_back(top | pow2(p) | pow2(p - 31) | 2);
        for (std::size_t i = 0; i < ms.size() && failures() < kMaxFailures; ++i) {
            for (const i64 k : {-3, 0, 1}) {
                const Ref a{w, static_cast<int>(i % 2), ms[i], kBias - (n - 2) + static_cast<i64>(i % 5) - 2};
                const Ref d{w, k == 1 ? 1 : 0, pow2(n - 2), kBias - (n - 2) + k};
                SCOPED_TRACE("width " + std::to_string(w) + ": a = " + show(a) + ", b = " + show(d));
                EXPECT_TRUE(Same(build(a) / build(d), ref_div(a, d)));
            }
        }
    }
}

// The six comparisons agree with the exact order of the values, for random
// pairs, for a value and itself, and for neighbours one unit apart.
TEST(FPDifferential, Comparisons)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0xC0C0000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        for (int i = 0; i < run.count && failures() < kMaxFailures; ++i) {
            const Pair p = random_pair(r, run.w);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": a = " + show(p.ra) + ", b = " + show(p.rb));
            Ref next = p.ra;
            next.M += 1;  // one unit above in magnitude, still normal unless M was all ones
            if (next.M == pow2(mbits(run.w) - 1)) next.M -= 2;
            const BigFP an = build(next);
            const std::pair<const BigFP*, const BigFP*> cases[] = {{&p.a, &p.b}, {&p.b, &p.a}, {&p.a, &p.a}, {&p.a, &an}};
            for (const auto& [x, y] : cases) {
                const int o = cmp(value(ref_of(*x)), value(ref_of(*y)));
                EXPECT_TRUE(Ordered(*x, *y, o));
            }
        }
    }
}

// Decimal output follows the digit algorithm bit for bit; the written value
// lies within one unit of its last written digit of the exact value; reading
// the text back gives a value that writes the same text.
//
// Measured over these operands, in units of the last written digit: 0.5 at
// widths 16, 24 and 32 (asserted: below 0.51), 0.552 at width 8, whose 32-bit
// arithmetic is coarse against 8 generated digits (asserted: below 1). The test t < 0.1 compares with the double 0.1,
// which lies above 1/10, so a scaled value in [1/10, 0.1) is multiplied by 10
// to [1, 1.0000000000000000555), its digits come out as 9s (d = 9 for t >= 9)
// and carry into "0.1E(n+1)": 1 + 2^-57 is written 0.1E1 at every width.
TEST(FPDifferential, DecimalText)
{
    std::map<int, double> worst;
    int edge_reads = 0;
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0x7E70000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int count = run.count / 2;
        const int kept = 2 * (run.w - 4) - 1;
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            const int n = mbits(run.w);
            // Values from about 10^-60 to 10^60, and one in four from 10^-600
            // to 10^600 (the scale then comes from pow), all digit counts.
            // Width 8 stays in the narrower range: its 32-bit powers of ten
            // lose the last digits beyond it (see FPTextOut.LargeExponents).
            const i64 span = r.below(4) == 0 && run.w != 8 ? 2000 : 200;
            const Ref rx = random_ref(r, run.w, -(n - 2) - span + static_cast<i64>(r.below(2 * span + 1)));
            const BigFP x = build(rx);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": x = " + show(rx));
            const std::string t = text(x);
            EXPECT_EQ(t, ref_text(rx));
            const std::size_t epos = t.find('E');
            ASSERT_NE(epos, std::string::npos);
            const std::size_t start = t[0] == '-' ? 3 : 2;
            const int ndig = static_cast<int>(epos - start);
            EXPECT_LE(ndig, kept);
            EXPECT_NE(t[epos - 1], '0');
            const int n10 = std::stoi(t.substr(epos + 1));
            auto unit = [&](int digits) {
                const int p = n10 - digits;
                return p >= 0 ? mpq_class(pow10z(static_cast<unsigned long>(p)))
                              : mpq_class(1, pow10z(static_cast<unsigned long>(-p)));
            };
            const mpq_class err = abs(decimal_value(t) - value(rx));
            const double in_last = mpq_class(err / unit(ndig)).get_d();
            worst[run.w] = std::max(worst[run.w], in_last);
            EXPECT_LT(in_last, run.w == 8 ? 1.0 : 0.51);
            // Round trip. The value read is the nearest one, unless that one
            // writes another text: next to a power of two below 1/32 the two
            // binades write different digit counts (one with a leading 0), and
            // the reader then takes the value next to it that writes t back.
            // Text that is the power itself (written by its neighbour below)
            // reads as the power, whose text has the leading 0.
            const BigFP y(run.w, t.c_str());
            const Ref nearest = ref_nearest(run.w, decimal_value(t));
            if (value(nearest) == decimal_value(t)) {
                EXPECT_TRUE(Same(y, nearest));
                continue;
            }
            EXPECT_EQ(text(y), t);
            if (ref_text(nearest) == t) {
                EXPECT_TRUE(Same(y, nearest));
            } else {
                ++edge_reads;
                EXPECT_LT(abs(value(ref_of(y)) - decimal_value(t)), unit(ndig));
            }
        }
    }
    RecordProperty("reads_next_to_the_nearest", edge_reads);
    record_worst("worst_last_digit_units", worst);
}

// Text with an exponent reads to the nearest value of the width: random
// decimals of up to 80 digits (runs of 0 and 9 among them), exponents -300 to
// 300. The same digits without an exponent follow the digit-by-digit arithmetic.
TEST(FPDifferential, DecimalInput)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0x1E70000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int count = run.count / 2;
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            SCOPED_TRACE(seed_note(seed, run.w, i));
            // A random decimal.
            std::string digits;
            const int len = 1 + static_cast<int>(r.below(80));
            for (int j = 0; j < len; ++j) {
                const std::uint64_t c = r.below(4);
                digits += c == 0 ? '0' : c == 1 ? '9' : static_cast<char>('0' + r.below(10));
            }
            std::string t = r.coin() ? "-" : "";
            const std::size_t point = r.below(static_cast<std::uint64_t>(len + 1));
            t += digits.substr(0, point) + "." + digits.substr(point);
            const std::string plain = t;
            t += r.coin() ? 'e' : 'E';
            t += std::to_string(static_cast<int>(r.below(601)) - 300);
            {
                SCOPED_TRACE("text " + t);
                const mpq_class v = decimal_value(t);
                const BigFP x(run.w, t.c_str());
                const Ref want = ref_nearest(run.w, v);
                if (!Same(x, want)) {
                    // Allowed only within 2^-56 units of the last place of a midpoint.
                    const Ref other = ref_of(x);
                    const mpq_class mid = (value(want) + value(other)) / 2;
                    const mpq_class ulp = scale2(mpq_class(1), want.e - kBias);
                    EXPECT_LT(abs(v - mid), ulp / mpq_class(pow2(56))) << show(other) << " instead of " << show(want);
                }
                EXPECT_TRUE(Same(BigFP(run.w, plain.c_str()), ref_read_plain(run.w, plain)));
            }
        }
    }
}

// Long digit strings (to 1300 digits) and far exponents: up to the 4096-bit
// operands that the reader keeps on the stack, across that bound, and beyond
// 10^5000, where its power of ten is truncated. The nearest value, ties to
// even; beyond 10^5000 within 2^-56 units of the last place of a midpoint.
TEST(FPDifferential, DecimalInputLongAndFar)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0x1E7100 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int count = run.count / 8;
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            SCOPED_TRACE(seed_note(seed, run.w, i));
            static const int kLengths[] = {20, 300, 1150, 1300};
            const int len = 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(kLengths[i % 4])));
            std::string digits;
            for (int j = 0; j < len; ++j) {
                const std::uint64_t c = r.below(4);
                digits += c == 0 ? '0' : c == 1 ? '9' : static_cast<char>('0' + r.below(10));
            }
            const std::size_t point = r.below(static_cast<std::uint64_t>(len + 1));
            static const int kSpans[] = {400, 1300, 5000, 6000};
            const int span = kSpans[r.below(4)];
            const long ex = static_cast<long>(r.below(static_cast<std::uint64_t>(2 * span + 1))) - span;
            std::string t = r.coin() ? "-" : "";
            t += digits.substr(0, point);
            t += '.';
            t += digits.substr(point);
            t += 'e';
            t += std::to_string(ex);
            SCOPED_TRACE("text of " + std::to_string(len) + " digits, point at " + std::to_string(point) +
                         ", exponent " + std::to_string(ex));
            const mpq_class v = decimal_value(t);
            if (v == 0) {
                EXPECT_TRUE(BigFP(run.w, t.c_str()) == BigFP(run.w, 0));
                continue;
            }
            const BigFP x(run.w, t.c_str());
            const Ref want = ref_nearest(run.w, v);
            const long e10 = ex - static_cast<long>(len - point);
            if (!Same(x, want)) {
                ASSERT_GT(std::labs(e10), 5000) << show(ref_of(x)) << " instead of " << show(want);
                const Ref other = ref_of(x);
                const mpq_class mid = (value(want) + value(other)) / 2;
                const mpq_class ulp = scale2(mpq_class(1), want.e - kBias);
                EXPECT_LT(abs(v - mid), ulp / mpq_class(pow2(56))) << show(other) << " instead of " << show(want);
            }
        }
    }
}

// Midpoints between neighbours M * 2^E and (M + 1) * 2^E, written exactly
// (their decimals run to 30 + 0.7 |E| digits or so): the exact midpoint goes
// to the even mantissa; moved by 2^-41 units of the last place either way it
// goes the way it was moved.
TEST(FPDifferential, DecimalInputMidpoints)
{
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0x313D0000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int n = mbits(run.w);
        const int count = run.count / 4;
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            SCOPED_TRACE(seed_note(seed, run.w, i));
            const mpz_class M = mantissa(r, n - 1);
            const i64 E = -(n - 2) - 60 + static_cast<i64>(r.below(121));
            const mpz_class mid2 = 2 * M + 1;  // the midpoint is mid2 * 2^(E-1)
            const struct {
                const char* name;
                mpz_class num;
                i64 e2;
                mpz_class want;
            } cases[] = {
                {"exact midpoint", mid2, E - 1, mpz_odd_p(M.get_mpz_t()) ? mpz_class(M + 1) : M},
                {"midpoint + 2^-41 ulp", mid2 * pow2(41) + 1, E - 42, M + 1},
                {"midpoint - 2^-41 ulp", mid2 * pow2(41) - 1, E - 42, M},
            };
            for (const auto& c : cases) {
                const std::string ct = exact_text(0, c.num, c.e2);
                SCOPED_TRACE(std::string(c.name) + ", M = " + hex(M) + ", E = " + std::to_string(E));
                const BigFP x(run.w, ct.c_str());
                if (c.want == pow2(n - 1))
                    EXPECT_TRUE(Same(x, Ref{run.w, 0, pow2(n - 2), kBias + E + 1}));
                else
                    EXPECT_TRUE(Same(x, Ref{run.w, 0, c.want, kBias + E}));
            }
        }
    }
}

// Square roots follow the Newton steps bit for bit; reciprocals, integer
// powers and trunc follow their rules. The root's error against the true root,
// in units of its last place: below the division's bound from width 16 up
// (64, 1024, 16384, 2^48 ulps at widths 16, 24, 32, 100), below 2^16 at
// width 8. Measured worst (same sample sizes as the division): 8.2 (w 16),
// 58 (w 24), 655 (w 32), 22252 (w 8); 10275 over 40 operands at width 100.
// From width 16 up the w/2 steps have converged before the last one, which
// halves the quotient's error and adds the division by 2.0 (31 exact bits
// per step). At width 8 the 4 steps from
// a seed as low as 0.354 times the root leave a relative error up to about
// 1.7e-5, some 36000 ulps of a 32-bit mantissa.
TEST(FPDifferential, SqrtInvPowTrunc)
{
    std::map<int, double> worst;
    for (const WidthRun& run : kRuns) {
        const std::uint64_t seed = 0x5C70000 + static_cast<std::uint64_t>(run.w);
        Rng r(seed);
        const int n = mbits(run.w);
        const int count = run.count / 2;
        for (int i = 0; i < count && failures() < kMaxFailures; ++i) {
            Ref rx = random_ref(r, run.w, -(n - 2) - 300 + static_cast<i64>(r.below(601)));
            const BigFP x = build(rx);
            SCOPED_TRACE(seed_note(seed, run.w, i) + ": x = " + show(rx));
            EXPECT_TRUE(Same(inv(x), ref_inv(rx)));
            const int k = static_cast<int>(r.below(13)) - 6;
            EXPECT_TRUE(Same(pow(x, k), ref_pow(rx, k))) << "power " << k;
            EXPECT_EQ(trunc(x), ref_trunc(rx));
            // inv is the exact reciprocal truncated, within 2 units of its last place.
            const Ref ri = ref_inv(rx);
            const mpq_class gap = abs(1 / value(rx)) - abs(value(ri));
            EXPECT_GE(gap, 0);
            EXPECT_LT(gap, scale2(mpq_class(2), ri.e - kBias));

            rx.s = 0;
            const BigFP ax = build(rx);
            const BigFP y = sqrt(ax);
            const Ref want = ref_sqrt(rx);
            EXPECT_TRUE(Same(y, want));
            // Error against the true root: R = floor(sqrt(x) / ulp * 2^32),
            // from the integer root of x * 2^(64 - 2 Ey).
            const i64 Ey = want.e - kBias, Ex = rx.e - kBias;
            const i64 shift = Ex - 2 * Ey + 64;
            ASSERT_GE(shift, 0);
            mpz_class R;
            const mpz_class X = shl(rx.M, shift);
            mpz_sqrt(R.get_mpz_t(), X.get_mpz_t());
            const mpz_class diff = abs(shl(want.M, 32) - R);
            const double ulps = mpz_class(diff).get_d() / 4294967296.0;
            worst[run.w] = std::max(worst[run.w], ulps);
            EXPECT_LT(ulps, run.w == 8 ? 65536.0 : div_bound(run.w)) << "root " << show(want);
        }
    }
    record_worst("sqrt_worst_ulps", worst);
}
