// int_test.cpp: BigInt checked against exact tables and against GMP.
//
// The tables pin single documented cases, one row per case, each row naming
// the branch it reaches. The oracle tests draw operands biased toward the
// places where digit code goes wrong (0, +-1, MIN, MAX, values near 2^(8n-2),
// long runs of equal bits, 32-bit limb boundary patterns) and compare every
// result with GMP's exact value reduced modulo 256^w into two's complement.
// Values travel into BigInt as decimal text (checked on the way) and come
// back through GetDigit only.

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace support;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Base seed of every random test; each test adds its width to it.
constexpr std::uint64_t kSeed = 0x1B16'7E57'0000'5EEDull;
// Random cases per operation family and width.
const int kCases = scaled(2000);

// ---- GMP bridge (support/bridge.h) and what BigInt adds to it -------------------

unsigned long Bits(int n) { return 8UL * static_cast<unsigned long>(n); }

// A BigInt of width n holding v modulo 256^n, made from its decimal text; the
// text constructor is checked on the way.
BigInt Make(int n, const mpz_class& v)
{
    // Every operand built with Make passes through the text constructor and is read back from its
    // digits. A mismatch is recorded with ADD_FAILURE, which does not stop the test, so the caller
    // goes on with the wrong value and later checks may fail as a consequence; the first message
    // is the one to read.
    const BigInt r = make_int(n, v);
    if (value_of(r) != wrap(v, n))
        ADD_FAILURE() << "text constructor at width " << n << " read " << wrap(v, n).get_str() << " as "
                      << value_of(r).get_str();
    return r;
}

// f() computes a / b (rem = false) or a % b (rem = true) at width w: either
// the truncated quotient / remainder, 0 for a zero dividend, or
// std::domain_error for a nonzero dividend and a zero divisor.
template <class F>
AssertionResult Divides(F f, int w, const mpz_class& a, const mpz_class& b, bool rem)
{
    // A nonzero dividend is part of the condition because 0 / 0 and 0 % 0 are defined here as 0
    // and must not throw. The operation arrives as a callable so that it runs inside the try block
    // and not while the arguments are being evaluated.
    if (b == 0 && a != 0) {
        try {
            const BigInt r = f();
            return AssertionFailure() << "no std::domain_error, got " << value_of(r).get_str();
        } catch (const std::domain_error&) {
            // Success needs exactly this exception type or one derived from it; anything else
            // leaves the helper and GoogleTest reports it as a failure of the test.
            return AssertionSuccess();
        }
    }
    // Reached with a zero divisor only when the dividend is zero too. The test has to stand before
    // the next line, since GMP cannot divide by zero.
    if (b == 0) return Is(f(), w, 0);
    // Truncated division: the quotient is rounded toward zero and the remainder takes the sign of
    // the dividend, so -7 and 2 give -3 and -1. Is compares modulo 256^w, which is how MIN / -1 =
    // 2^(8w-1) is accepted as MIN.
    return Is(f(), w, rem ? tdiv_r(a, b) : tdiv_q(a, b));
}

// The six comparisons, in the order == != < > <= >=.
template <class X, class Y>
std::array<int, 6> Six(const X& x, const Y& y)
{
    // The operators are collected as ints and compared as one array, so a failure prints all six
    // results and shows whether one operator is wrong or the ordering as a whole.
    return {x == y, x != y, x < y, x > y, x <= y, x >= y};
}

// Derives the expected answers from the sign of a three-way comparison. For c = -1 this is 0 1 1 0
// 1 0: unequal, less, less or equal. The order of the entries has to match Six.
std::array<int, 6> SixFor(int c)
{
    return {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0};
}

// GMP promises only the sign of cmp, not its size, so the result is reduced to -1, 0 or 1.
int Sign(const mpz_class& a, const mpz_class& b)
{
    const int c = cmp(a, b);
    return (c > 0) - (c < 0);
}

// Seeds are shown in hexadecimal, the form in which the base seed is written, so the offset a test
// added to it can be read from a failure message.
std::string Hex(std::uint64_t v)
{
    std::ostringstream os;
    os << "0x" << std::hex << v;
    return os.str();
}

// ---- operand generation ----------------------------------------------------------

// Operands come from support/operands.h: int_value (boundaries, powers of two
// and their neighbours, runs, limb patterns, uniform), int_operand, runs and
// limb_patterns.

// One character of `from`, uniformly.
char PickChar(Rng& g, const std::string& from) { return from[g.below(from.size())]; }

// All but the last are multiples of four, so their digits fill whole 32-bit limbs. 65 leaves a
// single digit in the top limb, which exercises masking and sign extension within a limb. 4 is the
// smallest width the constructors take.
const std::vector<int> kOracleWidths = {4, 12, 16, 24, 28, 32, 56, 65};

// Names the instances by width, as in Width16, in place of the running index. GoogleTest needs
// these names to be unique and alphanumeric, so a width listed twice in the vector would break the
// instantiation.
std::string WidthName(const ::testing::TestParamInfo<int>& info) { return "Width" + std::to_string(info.param); }

// ================================================================================
// Construction
// ================================================================================

TEST(IntConstruct, FromIntSignExtends)
{
    struct Row {
        const char* what;
        int n, v;
        const char* dump;
    };
    // A dump is the width, a colon and the digits from the most significant down. 258 = 1 * 256 +
    // 2 therefore ends in "1 2", and at width 5 INT_MIN shows its own top digit 128 with one 255
    // above it from the sign extension.
    const Row rows[] = {
        {"-1 at width 4: every digit 255", 4, -1, "4: 255 255 255 255\n"},
        {"258 at width 4: two low digits", 4, 258, "4: 0 0 1 2\n"},
        {"INT_MIN at width 4: only the sign bit", 4, INT_MIN, "4: 128 0 0 0\n"},
        {"INT_MIN at width 5: one 255 of sign extension", 5, INT_MIN, "5: 255 128 0 0 0\n"},
        {"-2 at width 16: 254 then fifteen 255", 16, -2, "16: 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 254\n"},
        {"INT_MAX at width 12: zeros above", 12, INT_MAX, "12: 0 0 0 0 0 0 0 0 127 255 255 255\n"},
        {"0 at width 6", 6, 0, "6: 0 0 0 0 0 0\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const BigInt x(r.n, r.v);
        // The value is checked through the digits and the layout through Dump, so an error in one
        // of the two readers is not hidden by the other.
        EXPECT_TRUE(Is(x, r.n, r.v));
        std::ostringstream os;
        x.Dump(os);
        EXPECT_EQ(os.str(), r.dump);
    }
    // Widths above the inline storage take the heap path.
    for (int n : {64, 65, 100, 1000}) {
        SCOPED_TRACE("heap-sized width " + std::to_string(n));
        EXPECT_TRUE(Is(BigInt(n, -7), n, -7));
        EXPECT_TRUE(Is(BigInt(n, INT_MAX), n, INT_MAX));
    }
}

TEST(IntConstruct, WidthBelowFourThrows)
{
    // The int, the double and the text are each valid, so the width alone must cause the throw,
    // and each of the three constructors has to check it. The negative widths matter most: turned
    // into an unsigned size they would be enormous.
    for (int n : {3, 2, 1, 0, -1, -4, INT_MIN}) {
        SCOPED_TRACE("width " + std::to_string(n));
        EXPECT_THROW(BigInt(n, 0), std::invalid_argument);
        EXPECT_THROW(BigInt(n, 1.5), std::invalid_argument);
        EXPECT_THROW(BigInt(n, "1"), std::invalid_argument);
    }
}

TEST(IntConstruct, FromDouble)
{
    struct Row {
        const char* what;
        int n;
        double d;
        mpz_class want;
    };
    // Large doubles are reduced modulo 256^n after the fraction is dropped. 0x1.fffffffffffffp+130
    // is 53 ones in bits 78 to 130; width 16 keeps bits 78 to 127, fifty ones with the sign bit
    // among them, which reads as -2^78. DBL_MAX is 2^1024 - 2^971, so at width 128, modulo 2^1024,
    // it reads as -2^971.
    const Row rows[] = {
        {"256.0: one digit up", 12, 256.0, 256},
        {"0.99: below one gives zero", 12, 0.99, 0},
        {"largest double below 1", 16, 0x1.fffffffffffffp-1, 0},
        {"smallest subnormal", 16, 5e-324, 0},
        {"-0.0", 16, -0.0, 0},
        {"-0.5 truncates to zero", 12, -0.5, 0},
        {"-1.5 truncates toward zero", 12, -1.5, -1},
        {"-300.0", 12, -300.0, -300},
        {"fraction dropped below 2^52", 16, 4503599627370495.5, mpz_class("4503599627370495")},
        {"negative fraction dropped below 2^52", 16, -4503599627370495.5, mpz_class("-4503599627370495")},
        {"1e30 at width 16: the double's exact integer", 16, 1e30, mpz_class("1000000000000000019884624838656")},
        {"-1e30 at width 16", 16, -1e30, mpz_class("-1000000000000000019884624838656")},
        {"2^31 at width 4 wraps to MIN", 4, 2147483648.0, INT_MIN},
        {"2^32 at width 4 wraps to 0", 4, 4294967296.0, 0},
        {"2^32-1 at width 4 is -1", 4, 4294967295.0, -1},
        {"-2^31-1 at width 4 wraps to MAX", 4, -2147483649.0, INT_MAX},
        {"2^127 at width 16 is MIN", 16, 0x1p127, min_of(16)},
        {"-2^127 at width 16 is MIN", 16, -0x1p127, min_of(16)},
        {"2^128 at width 16 is 0", 16, 0x1p128, 0},
        {"3*2^127 at width 16 keeps the low bit: MIN", 16, 0x1.8p128, min_of(16)},
        {"53 ones ending at bit 130: low 50 of them stay", 16, 0x1.fffffffffffffp+130, mpz_class("-302231454903657293676544")},
        {"1e300 at width 16: a multiple of 2^128", 16, 1e300, 0},
        {"DBL_MAX at width 4", 4, DBL_MAX, 0},
        {"DBL_MAX at width 128 (heap): all 53 bits kept, sign set", 128, DBL_MAX, -pow2(971)},
        {"-DBL_MAX at width 128", 128, -DBL_MAX, pow2(971)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(BigInt(r.n, r.d), r.n, r.want));
    }
    // -300 is 0x...FED4: digits 212, 254, then 255.
    const BigInt m300(12, -300.0);
    EXPECT_EQ(int{m300.GetDigit(0)}, 212);
    EXPECT_EQ(int{m300.GetDigit(1)}, 254);
    for (int i = 2; i < 12; ++i) EXPECT_EQ(int{m300.GetDigit(i)}, 255) << "digit " << i;
    // The fixed-width types take a double directly and follow the same truncation: -2.75 becomes
    // -2, not -3.
    EXPECT_TRUE(Is(BigInt16(-2.75), 16, -2));
    EXPECT_TRUE(Is(BigInt32(1e30), 32, mpz_class("1000000000000000019884624838656")));
}

TEST(IntConstruct, NonFiniteDoubleThrows)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    // A value that has no integer part is a domain_error, while invalid_argument stands for a bad
    // width or text. The widths used here are valid, so the double alone is at fault.
    for (double d : bad) {
        for (int n : {4, 16, 65}) {
            SCOPED_TRACE(std::to_string(d) + " at width " + std::to_string(n));
            EXPECT_THROW(BigInt(n, d), std::domain_error);
        }
        // Braces are needed: the statement BigInt16(d); would declare a new variable named d and
        // would not convert the double at all. The two-argument form above has no such reading.
        EXPECT_THROW(BigInt16{d}, std::domain_error);
        EXPECT_THROW(BigInt32{d}, std::domain_error);
    }
}

TEST(IntConstruct, FromText)
{
    struct Row {
        const char* what;
        int n;
        const char* text;
        mpz_class want;
    };
    // The rows below keep the c_str() pointers of these two strings, so both have to be declared
    // before the table and stay unchanged while it is in use.
    const std::string big = "1" + std::string(200, '0');
    const std::string zeros = std::string(300, '0') + "5";
    // The wrapping rows follow from the value modulo 2^(8n): -2^31 - 1 at width 4 has the same
    // digits as 2^31 - 1, hence MAX. The rows around nine digits matter because 10^9 - 1 is the
    // largest run of nines that fits 32 bits; one digit more needs a second chunk.
    const Row rows[] = {
        {"plain digits", 16, "12345", 12345},
        {"minus sign", 16, "-12345", -12345},
        {"plus sign", 16, "+5", 5},
        {"leading zeros", 16, "007", 7},
        {"zero", 16, "0", 0},
        {"negative zero", 16, "-0", 0},
        {"positive zero", 16, "+0", 0},
        {"2^32 at width 4 wraps to 0", 4, "4294967296", 0},
        {"2^32-1 at width 4 is -1", 4, "4294967295", -1},
        {"2^31 at width 4 is MIN", 4, "2147483648", INT_MIN},
        {"-2^31 at width 4 is MIN", 4, "-2147483648", INT_MIN},
        {"-2^31-1 at width 4 wraps to MAX", 4, "-2147483649", INT_MAX},
        {"2^128-1 at width 16 is -1", 16, "340282366920938463463374607431768211455", -1},
        {"MIN at width 16", 16, "-170141183460469231731687303715884105728", min_of(16)},
        {"exactly nine digits: one full chunk", 16, "999999999", 999999999},
        {"ten digits: chunk plus one", 16, "9999999999", mpz_class("9999999999")},
        {"10^200 at width 16 wraps", 16, big.c_str(), wrap(mpz_class(big), 16)},
        {"10^200 at width 100 (heap)", 100, big.c_str(), mpz_class(big)},
        {"300 leading zeros", 4, zeros.c_str(), 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(BigInt(r.n, r.text), r.n, r.want));
    }
}

TEST(IntConstruct, MalformedTextThrowsQuotingIt)
{
    struct Row {
        const char* what;
        std::string text;
    };
    // Each text breaks the rule of one optional sign followed by at least one decimal digit and
    // nothing else. The bytes above 127 are negative where char is signed, so a digit test that
    // passes a plain char on as an index or to a ctype function would go wrong on them.
    const Row rows[] = {
        {"empty", ""},
        {"lone minus", "-"},
        {"lone plus", "+"},
        {"two minus signs", "--5"},
        {"two plus signs", "++5"},
        {"plus then minus", "+-5"},
        {"minus then plus", "-+5"},
        {"sign after the digits", "5-"},
        {"letter inside", "12a3"},
        {"leading space", " 5"},
        {"trailing space", "5 "},
        {"space inside", "1 2"},
        {"decimal point", "1.0"},
        {"exponent", "1e3"},
        {"hex prefix", "0x1F"},
        {"underscore separator", "1_000"},
        {"tab", "\t"},
        {"byte above 127 (superscript two in Latin-1)", "1\xB2"},
        {"UTF-8 fullwidth digit", "\xEF\xBC\x91"},
        {"digit then newline", "7\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        try {
            // The object is named so that an accepted text can be reported with the value it gave.
            BigInt x(16, r.text.c_str());
            ADD_FAILURE() << "accepted, value " << value_of(x).get_str();
        } catch (const std::invalid_argument& e) {
            // The message must hold the text between double quotes. For the empty text that means
            // the two quotes side by side, so the check is not satisfied by every message.
            EXPECT_NE(std::string(e.what()).find("\"" + r.text + "\""), std::string::npos)
                << "message does not quote the text: " << e.what();
        }
    }
    // The cast selects the text constructor. A null pointer is refused with an exception before it
    // is read.
    EXPECT_THROW(BigInt(16, static_cast<const char*>(nullptr)), std::invalid_argument);
}

// ================================================================================
// Copy and assignment
// ================================================================================

TEST(IntAssign, KeepsTargetWidth)
{
    struct Row {
        const char* what;
        int target, source;
        mpz_class value;
    };
    // The first row in numbers: width 12 has 96 bits, so 2^100 is dropped and 2^95 lands on the
    // sign bit. The target reads -2^95 + 12345 although the source was positive. Narrower sources
    // are extended by their sign, so their value is kept.
    const Row rows[] = {
        {"24 digits into 12: low digits", 12, 24, pow2(100) + pow2(95) + 12345},
        {"24 digits into 12: negative source", 12, 24, -pow2(150) - 3},
        {"narrower negative sign-extends", 28, 4, -7},
        {"narrower MIN sign-extends", 24, 12, min_of(12)},
        {"narrower positive zero-extends", 24, 12, max_of(12)},
        {"heap into inline", 16, 100, min_of(100) + pow2(70) + 1},
        {"inline into heap", 100, 16, min_of(16)},
        {"heap into wider heap", 100, 65, -pow2(500) + 9},
        {"same width", 16, 16, -pow2(120) + 77},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const BigInt src = Make(r.source, r.value);
        // The target starts as 12345, so digits that the assignment fails to overwrite show up in
        // the result.
        BigInt dst(r.target, 12345);
        dst = src;
        // The source's value is taken at its own width first; Is then reduces it to the width of
        // the target, the same two steps the assignment makes.
        EXPECT_TRUE(Is(dst, r.target, wrap(r.value, r.source)));
        EXPECT_TRUE(Is(src, r.source, r.value)) << "source changed";
    }

    BigInt x(28, 99);
    // Assigning an int keeps the width of 28 and replaces all digits, with the sign carried to the
    // top.
    x = -5;
    EXPECT_TRUE(Is(x, 28, -5));
    x = INT_MIN;
    EXPECT_TRUE(Is(x, 28, INT_MIN));

    BigInt self = Make(65, min_of(65) + 3);
    // Assigns the object to itself through a reference. An assignment that released or cleared its
    // own digits before reading the source would lose the value here.
    const BigInt& alias = self;
    self = alias;
    EXPECT_TRUE(Is(self, 65, min_of(65) + 3)) << "self-assignment";
}

TEST(IntAssign, CopiesShareNoStorage)
{
    // The original is overwritten after both copies are made. If a copy had taken over the pointer
    // to the digits, it would now read 7, or its storage would be released twice at the end of the
    // loop body.
    for (int n : {4, 64, 65, 100}) {
        SCOPED_TRACE("width " + std::to_string(n));
        BigInt a = Make(n, min_of(n) + 5);
        const BigInt copy(a);
        BigInt assigned(n, 0);
        assigned = a;
        a = 7;
        EXPECT_TRUE(Is(copy, n, min_of(n) + 5));
        EXPECT_TRUE(Is(assigned, n, min_of(n) + 5));
        EXPECT_TRUE(Is(a, n, 7));
    }
}

TEST(IntAssign, FixedWidthSubclasses)
{
    BigInt16 a(5);
    EXPECT_TRUE(Is(a, 16, 5));
    // 2^130 - 1 is 130 ones; the low 16 digits are 128 ones, which is -1. The subclass keeps its
    // width whatever the width of the source.
    a = Make(24, pow2(130) - 1);
    EXPECT_TRUE(Is(a, 16, -1)) << "wider source: low 16 digits";
    a = BigInt(4, -7);
    EXPECT_TRUE(Is(a, 16, -7)) << "narrower source sign-extends";
    a = 3;
    EXPECT_TRUE(Is(a, 16, 3));

    BigInt32 b(-1);
    EXPECT_TRUE(Is(b, 32, -1));
    b = BigInt(12, INT_MIN);
    EXPECT_TRUE(Is(b, 32, INT_MIN));
    // The sign bit of width 56 lies above the 32 digits that are kept, so only the added 1
    // remains.
    b = Make(56, min_of(56) + 1);
    EXPECT_TRUE(Is(b, 32, 1));
}

// ================================================================================
// Accessors and width changes
// ================================================================================

TEST(IntAccess, GetDigitRange)
{
    // 258 is 1 * 256 + 2, so digit 0 is the least significant. The int{} around each digit makes a
    // mismatch print as a number and not as a character.
    const BigInt x(12, 258);
    EXPECT_EQ(int{x.GetDigit(0)}, 2);
    EXPECT_EQ(int{x.GetDigit(1)}, 1);
    EXPECT_EQ(int{x.GetDigit(11)}, 0);
    EXPECT_THROW(x.GetDigit(-1), std::out_of_range);
    // The width itself is the first index out of range. The extreme ints that follow catch a
    // bounds check that computes with the index and overflows.
    EXPECT_THROW(x.GetDigit(12), std::out_of_range);
    EXPECT_THROW(x.GetDigit(INT_MIN), std::out_of_range);
    EXPECT_THROW(x.GetDigit(INT_MAX), std::out_of_range);
}

TEST(IntAccess, LeadingEqualBits)
{
    struct Row {
        const char* what;
        int n;
        mpz_class v;
        int want;
    };
    // For a value that is not negative this is the number of zero bits above the highest one: 1 at
    // width 12 gives 96 - 1 = 95 and 255 gives 96 - 8 = 88. Negative values give 0, not the length
    // of their run of ones, so -1 and MIN give the same result. Zero gives the full 8n.
    const Row rows[] = {
        {"zero: every bit", 12, 0, 96},
        {"one", 12, 1, 95},
        {"255: a full low digit", 12, 255, 88},
        {"256: second digit", 12, 256, 87},
        {"2^(8n-2): normal mantissa form", 12, pow2(94), 1},
        {"MAX: top bits 01", 12, max_of(12), 1},
        {"-1: negative gives 0", 12, -1, 0},
        {"MIN: negative gives 0", 12, min_of(12), 0},
        {"zero at width 4", 4, 0, 32},
        {"one at width 4", 4, 1, 31},
        {"2^30 at width 4", 4, pow2(30), 1},
        {"zero at width 65 (heap)", 65, 0, 520},
        {"2^(8n-2) at width 65", 65, pow2(518), 1},
        {"negative at width 65", 65, -5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Make(r.n, r.v).LeadingEqualBits(), r.want);
    }
}

TEST(IntAccess, HighByteAndHighLong)
{
    struct Row {
        const char* what;
        int n;
        mpz_class v;
        unsigned byte;
        std::uint32_t word;
    };
    // HighLong is the top four digits as one unsigned word. At width 5 the digits AB 01 02 03 04
    // give AB010203, with the lowest digit left out. At width 65 the word covers bits 488 to 519,
    // so 2^519 becomes its top bit, 2^500 becomes bit 12, and the 1 is not seen.
    const Row rows[] = {
        {"-1: all ones", 12, -1, 255, 0xFFFFFFFFu},
        {"1 at width 12: top four digits empty", 12, 1, 0, 0},
        {"2^(8n-2) at width 12", 12, pow2(94), 0x40, 0x40000000u},
        {"MIN at width 16", 16, min_of(16), 0x80, 0x80000000u},
        {"width 4: the whole value", 4, 0x01020304, 0x01, 0x01020304u},
        {"digits 3..0 at width 5", 5, mpz_class("0xAB01020304"), 0xAB, 0xAB010203u},
        {"top of a heap value", 65, pow2(519) + pow2(500) + 1, 0x80, 0x80001000u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const BigInt x = Make(r.n, r.v);
        EXPECT_EQ(unsigned{x.HighByte()}, r.byte);
        EXPECT_EQ(x.HighLong(), r.word);
    }
}

TEST(IntAccess, Dump)
{
    struct Row {
        const char* what;
        int n;
        mpz_class v;
        const char* line;
    };
    const Row rows[] = {
        {"258 at width 4", 4, 258, "4: 0 0 1 2\n"},
        {"-1 at width 4", 4, -1, "4: 255 255 255 255\n"},
        {"MIN at width 5", 5, min_of(5), "5: 128 0 0 0 0\n"},
        {"2^40 + 255 at width 8", 8, pow2(40) + 255, "8: 0 0 1 0 0 0 0 255\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::ostringstream os;
        Make(r.n, r.v).Dump(os);
        EXPECT_EQ(os.str(), r.line);
    }
}

TEST(IntWidth, DoubleHalfExtract)
{
    struct Row {
        const char* what;
        std::function<BigInt()> f;
        int width;
        mpz_class want;
    };
    // DoubleSize keeps the value by sign extension; HalfSize keeps digits, so sign and size may
    // change. Width 24 to 12 keeps bits 0 to 95: 2^96 is lost, 2^95 becomes the sign, and -2^100 +
    // 7 leaves 7. -4294967297 is -2^32 - 1, whose low 32 bits are all ones, hence -1 at width 4.
    const Row rows[] = {
        {"DoubleSize(-1 @12): sign-filled", [] { return DoubleSize(BigInt(12, -1)); }, 24, -1},
        {"DoubleSize(5 @12): zero-filled", [] { return DoubleSize(BigInt(12, 5)); }, 24, 5},
        {"DoubleSize(MIN @4)", [] { return DoubleSize(BigInt(4, INT_MIN)); }, 8, INT_MIN},
        {"DoubleSize(MIN @64): inline to heap", [] { return DoubleSize(Make(64, min_of(64))); }, 128, min_of(64)},
        {"HalfSize(-1 @24)", [] { return HalfSize(BigInt(24, -1)); }, 12, -1},
        {"HalfSize(2^96 @24): the one bit is dropped", [] { return HalfSize(Make(24, pow2(96))); }, 12, 0},
        {"HalfSize(2^95 @24): lands on the sign", [] { return HalfSize(Make(24, pow2(95))); }, 12, min_of(12)},
        {"HalfSize(-2^100 + 7 @24): sign dropped", [] { return HalfSize(Make(24, -pow2(100) + 7)); }, 12, 7},
        {"HalfSize(@9): width rounds down", [] { return HalfSize(Make(9, pow2(40) + 3)); }, 4, 3},
        {"HalfSize(@8): smallest allowed", [] { return HalfSize(Make(8, mpz_class("-4294967297"))); }, 4, -1},
        {"HalfSize(@130): heap to heap", [] { return HalfSize(Make(130, min_of(130) + pow2(500))); }, 65, pow2(500)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(r.f(), r.width, r.want));
    }
    // Half of these widths is 2 or 3, below the smallest width of 4, so HalfSize has to refuse
    // them.
    for (int n : {4, 5, 6, 7}) {
        SCOPED_TRACE("HalfSize at width " + std::to_string(n));
        EXPECT_THROW(HalfSize(BigInt(n, 1)), std::invalid_argument);
    }

    // intExtract reads the four low digits as a signed int and ignores the rest. 2^32 + 5 gives 5,
    // 2^31 gives INT_MIN, and the negative -2^64 + INT_MAX gives the positive INT_MAX. Callers who
    // need a range check cannot rely on it.
    EXPECT_EQ(intExtract(Make(12, pow2(32) + 5)), 5);
    EXPECT_EQ(intExtract(BigInt(12, -1)), -1);
    EXPECT_EQ(intExtract(Make(12, pow2(31))), INT_MIN);
    EXPECT_EQ(intExtract(Make(12, -pow2(64) + INT_MAX)), INT_MAX);
    EXPECT_EQ(intExtract(BigInt(4, INT_MIN)), INT_MIN);
}

// ================================================================================
// Shifts
// ================================================================================

TEST(IntShift, Table)
{
    const int n = 12;  // 96 bits
    struct Row {
        const char* what;
        std::function<BigInt()> f;
        mpz_class want;
    };
    // The lambdas of the table capture these by reference, so they must be declared before it and
    // live until the loop has run.
    const BigInt m1(n, -1), m3(n, -3), m5(n, -5), p5(n, 5), one(n, 1), three(n, 3);
    const BigInt mn = Make(n, min_of(n)), mx = Make(n, max_of(n));
    // A right shift rounds down, toward minus infinity, unlike division: -5 >> 1 is -3 while -5 /
    // 2 is -2. A negative count shifts the other way, and INT_MIN is the hard case because its
    // negation does not fit an int. Counts of 8n or more are defined: left gives 0, right gives 0
    // or -1 by the sign.
    const Row rows[] = {
        {"-1 >> 1 stays -1", [&] { return m1 >> 1; }, -1},
        {"-3 >> 1 rounds down to -2", [&] { return m3 >> 1; }, -2},
        {"-5 >> 8n: full shift gives -1", [&] { return m5 >> 96; }, -1},
        {"-5 >> 1000", [&] { return m5 >> 1000; }, -1},
        {"-5 >> INT_MAX", [&] { return m5 >> INT_MAX; }, -1},
        {"5 >> 8n: full shift gives 0", [&] { return p5 >> 96; }, 0},
        {"5 >> INT_MAX", [&] { return p5 >> INT_MAX; }, 0},
        {"MIN >> 8n-1", [&] { return mn >> 95; }, -1},
        {"MIN >> 8n-2", [&] { return mn >> 94; }, -2},
        {"MAX >> 8n-3", [&] { return mx >> 93; }, 3},
        {"5 >> 0", [&] { return p5 >> 0; }, 5},
        {"1 << 8n-1 is MIN", [&] { return one << 95; }, min_of(n)},
        {"1 << 8n is 0", [&] { return one << 96; }, 0},
        {"3 << 8n-1: upper one bit lost", [&] { return three << 95; }, min_of(n)},
        {"1 << INT_MAX", [&] { return one << INT_MAX; }, 0},
        {"-1 << 8n-1 is MIN", [&] { return m1 << 95; }, min_of(n)},
        {"MAX << 1: sign bit arrives", [&] { return mx << 1; }, -2},
        {"5 << -1 shifts right", [&] { return p5 << -1; }, 2},
        {"-5 << -1 shifts right, rounding down", [&] { return m5 << -1; }, -3},
        {"-5 << INT_MIN: right by 2^31", [&] { return m5 << INT_MIN; }, -1},
        {"5 << INT_MIN", [&] { return p5 << INT_MIN; }, 0},
        {"5 >> -3 shifts left", [&] { return p5 >> -3; }, 40},
        {"-5 >> INT_MIN: left by 2^31", [&] { return m5 >> INT_MIN; }, 0},
        {"5 >> INT_MIN + 1", [&] { return p5 >> (INT_MIN + 1); }, 0},
        {"-1 >> -(8n-1)", [&] { return m1 >> -95; }, min_of(n)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(r.f(), n, r.want));
    }
    // a >> -3 and a << 3 agree digit for digit.
    const BigInt v = Make(n, mpz_class("-12345678901234567890123"));
    // Compares the two spellings with each other, on a negative value with mixed digits, where the
    // rows above use mostly simple patterns.
    EXPECT_TRUE(Is(v >> -3, n, value_of(v << 3)));
}

class IntShiftOracle : public ::testing::TestWithParam<int> {};

// Every count from -(8n+9) to 8n+9 and the extreme ints, in both directions.
TEST_P(IntShiftOracle, AllCounts)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    // The edge values come first and are the same in each run; the random ones are added to them
    // and depend on the seed.
    std::vector<mpz_class> values = int_edges(n);
    for (int i = 0; i < scaled(40); ++i) values.push_back(int_value(g, n));
    // Nine bits past the full width cover a shift of exactly all bits and of more than one whole
    // digit beyond it. At width 4 the counts run from -41 to 41.
    const int lim = 8 * n + 9;
    std::vector<int> counts;
    for (int s = -lim; s <= lim; ++s) counts.push_back(s);
    // The extreme ints test the negation of a negative count; twice the width and 2^20 are far too
    // large yet ordinary, where a missing check would reach outside the digits.
    for (int s : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 16 * n, -16 * n, 1 << 20, -(1 << 20)}) counts.push_back(s);
    for (const mpz_class& A : values) {
        const BigInt a = Make(n, A);
        for (int s : counts) {
            EXPECT_TRUE(Is(a >> s, n, shift_right(A, s, n))) << A.get_str() << " >> " << s;
            EXPECT_TRUE(Is(a << s, n, shift_left(A, s, n))) << A.get_str() << " << " << s;
        }
        // One check after all counts is enough: a shift that wrote into its operand would leave it
        // changed, and would also spoil the results that follow.
        EXPECT_TRUE(Is(a, n, A)) << "operand changed";
        // Stops after the first value that fails, since each value is tested with every count in
        // both directions and would otherwise flood the output.
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, IntShiftOracle, ::testing::ValuesIn(kOracleWidths), WidthName);

// ================================================================================
// Arithmetic and comparison
// ================================================================================

TEST(IntArith, Table)
{
    const int w = 12;
    struct Row {
        const char* what;
        std::function<BigInt()> f;
        int width;
        mpz_class want;
    };
    const BigInt mx = Make(w, max_of(w)), mn = Make(w, min_of(w));
    const BigInt b1(w, 1), b25(w, 25), b26(w, 26), zero(w, 0);
    // The width column holds the rules for results: a sum, difference or quotient has the width of
    // its BigInt operands, here equal, and a product has the mean of the two widths, so 4 and 56
    // digits give 30. The INT_MIN rows show why an int must be widened before it is negated: 0 -
    // INT_MIN is exactly 2^31 at width 12 and wraps to MIN at width 4.
    const Row rows[] = {
        {"MAX + 1 wraps to MIN", [&] { return mx + b1; }, w, min_of(w)},
        {"0 - 1 is -1", [&] { return zero - b1; }, w, -1},
        {"MIN - 1 wraps to MAX", [&] { return mn - b1; }, w, max_of(w)},
        {"0 - MIN is MIN", [&] { return zero - mn; }, w, min_of(w)},
        {"(-1) * (-1)", [&] { return BigInt(w, -1) * BigInt(w, -1); }, w, 1},
        {"2^48 * 2^48 at width 12 is 0", [&] { return Make(w, pow2(48)) * Make(w, pow2(48)); }, w, 0},
        {"(-3) * 5", [&] { return BigInt(w, -3) * BigInt(w, 5); }, w, -15},
        {"MIN * -1 is MIN", [&] { return mn * BigInt(w, -1); }, w, min_of(w)},
        {"24 by 24 digits: width 24",
         [&] { return Make(24, pow2(150) + 3) * Make(24, -pow2(40) - 1); }, 24, (pow2(150) + 3) * (-pow2(40) - 1)},
        {"4 by 56 digits: width 30", [&] { return BigInt(4, -2) * Make(56, pow2(200) + 1); }, 30, -pow2(201) - 2},
        {"7 / 2", [&] { return BigInt(w, 7) / BigInt(w, 2); }, w, 3},
        {"-7 / 2", [&] { return BigInt(w, -7) / BigInt(w, 2); }, w, -3},
        {"7 / -2", [&] { return BigInt(w, 7) / BigInt(w, -2); }, w, -3},
        {"-7 / -2", [&] { return BigInt(w, -7) / BigInt(w, -2); }, w, 3},
        {"1 / 2", [&] { return BigInt(w, 1) / BigInt(w, 2); }, w, 0},
        {"5 / 5", [&] { return BigInt(w, 5) / BigInt(w, 5); }, w, 1},
        {"0 / 7", [&] { return zero / BigInt(w, 7); }, w, 0},
        {"2^94 / 3", [&] { return Make(w, pow2(94)) / BigInt(w, 3); }, w, mpz_class("6602346876188694799461995861")},
        {"7 % 2", [&] { return BigInt(w, 7) % BigInt(w, 2); }, w, 1},
        {"-7 % 2", [&] { return BigInt(w, -7) % BigInt(w, 2); }, w, -1},
        {"7 % -2", [&] { return BigInt(w, 7) % BigInt(w, -2); }, w, 1},
        {"-7 % -2", [&] { return BigInt(w, -7) % BigInt(w, -2); }, w, -1},
        {"255 + b (b = 1)", [&] { return 255 + b1; }, w, 256},
        {"256 + b (b = 1)", [&] { return 256 + b1; }, w, 257},
        {"-1 + b (b = 1)", [&] { return -1 + b1; }, w, 0},
        {"0 - b (b = MIN): negation of MIN", [&] { return 0 - mn; }, w, min_of(w)},
        {"10 * b (b = 25)", [&] { return 10 * b25; }, w, 250},
        {"10 * b (b = 26)", [&] { return 10 * b26; }, w, 260},
        {"0 * b (b = MAX)", [&] { return 0 * mx; }, w, 0},
        {"b - 5 (b = 26)", [&] { return b26 - 5; }, w, 21},
        {"b + (-5) (b = 26)", [&] { return b26 + (-5); }, w, 21},
        {"0 - INT_MIN at width 4: 2^31 wraps to MIN", [&] { return BigInt(4, 0) - INT_MIN; }, 4, INT_MIN},
        {"0 - INT_MIN at width 12: exact 2^31", [&] { return zero - INT_MIN; }, w, pow2(31)},
        {"-1 - INT_MIN at width 12", [&] { return BigInt(w, -1) - INT_MIN; }, w, pow2(31) - 1},
        {"MAX - INT_MIN wraps", [&] { return mx - INT_MIN; }, w, max_of(w) + pow2(31)},
        {"INT_MIN - b (b = 1) at width 12", [&] { return INT_MIN - b1; }, w, -pow2(31) - 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(r.f(), r.width, r.want));
    }
}

TEST(IntArith, DivisionByZeroAndMin)
{
    for (int n : {4, 12, 16, 65}) {
        SCOPED_TRACE("width " + std::to_string(n));
        const BigInt zero(n, 0), five(n, 5), m1(n, -1), one(n, 1);
        const BigInt mn = Make(n, min_of(n));
        // Nonzero dividend, zero divisor: every form throws.
        EXPECT_THROW(five / zero, std::domain_error);
        // The forms with an int on either side are listed apart, since each may reach the zero
        // test by its own route. The dividends include MIN, whose magnitude does not fit its own
        // width.
        EXPECT_THROW(five % zero, std::domain_error);
        EXPECT_THROW(mn / zero, std::domain_error);
        EXPECT_THROW(mn % zero, std::domain_error);
        EXPECT_THROW(5 / zero, std::domain_error);
        EXPECT_THROW(-5 % zero, std::domain_error);
        EXPECT_THROW(five / 0, std::domain_error);
        EXPECT_THROW(m1 % 0, std::domain_error);
        // The divisor has another width than the dividend, so zero has to be recognised whatever
        // the number of digits.
        EXPECT_THROW(five / BigInt(4, 0), std::domain_error) << "narrower zero divisor";
        // Zero dividend: zero for every divisor, zero included.
        EXPECT_TRUE(Is(zero / zero, n, 0));
        EXPECT_TRUE(Is(zero % zero, n, 0));
        EXPECT_TRUE(Is(0 / zero, n, 0));
        EXPECT_TRUE(Is(0 % zero, n, 0));
        EXPECT_TRUE(Is(zero / 0, n, 0));
        EXPECT_TRUE(Is(zero % 0, n, 0));
        EXPECT_TRUE(Is(zero / mn, n, 0));
        EXPECT_TRUE(Is(zero % mn, n, 0));
        // The most negative value.
        EXPECT_TRUE(Is(mn / m1, n, min_of(n))) << "MIN / -1";
        EXPECT_TRUE(Is(mn % m1, n, 0)) << "MIN % -1";
        EXPECT_TRUE(Is(mn / -1, n, min_of(n))) << "MIN / int -1";
        EXPECT_TRUE(Is(mn % -1, n, 0)) << "MIN % int -1";
        EXPECT_TRUE(Is(mn / one, n, min_of(n)));
        EXPECT_TRUE(Is(mn / mn, n, 1));
        EXPECT_TRUE(Is(mn % mn, n, 0));
        EXPECT_TRUE(Is(one / mn, n, 0));
        EXPECT_TRUE(Is(one % mn, n, 1));
        EXPECT_TRUE(Is(m1 % mn, n, -1));
        // MIN is -2^(8n-1), so half of it is -2^(8n-2), exact and in range.
        EXPECT_TRUE(Is(mn / BigInt(n, 2), n, -pow2(Bits(n) - 2)));
        EXPECT_TRUE(Is(mn % BigInt(n, 3), n, tdiv_r(min_of(n), 3)));
        // At width 4 MIN equals INT_MIN and the quotient is 1; at the larger widths it is
        // 2^(8n-32). The expected value is computed, so one line serves all widths.
        EXPECT_TRUE(Is(mn / INT_MIN, n, tdiv_q(min_of(n), INT_MIN)));
        // The quotient is 2^31: in range at width 12 and above, and wrapped to MIN at width 4.
        EXPECT_TRUE(Is(INT_MIN / m1, n, wrap(pow2(31), n))) << "int INT_MIN widened, then / -1";
    }
}

// Divisions whose first quotient-digit estimate overshoots by two, so the
// multiply-and-subtract step goes negative and the divisor is added back.
TEST(IntArith, LongDivisionAddBack)
{
    struct Row {
        const char* what;
        int n;
        const char* u;
        const char* v;
    };
    // Operands picked by the shape of their 32-bit limbs. The top hexadecimal digit is at most 7,
    // so each value is positive at its own width and can be negated there without wrapping.
    const Row rows[] = {
        {"4 by 3 limbs", 16, "0x7fffffff000000020000000080000001", "0x7fffffff000000027fffffff"},
        {"4 by 4 limbs, small top divisor limb", 16, "0x7fffffff800000000000000100000001", "0x0000000180000000000000007fffffff"},
        {"4 by 4 limbs", 16, "0x7fffffff80000001fffffffe00000001", "0x7fffffff80000001ffffffffe2fd3f14"},
        {"3 by 3 limbs", 12, "0x7fffffff8000000100000001", "0x7fffffff800000017fffffff"},
        {"3 by 3 limbs, random low limb", 12, "0x7ffffffffffffffe00000002", "0x7ffffffffffffffe133c24ba"},
        {"3 by 3 limbs, top divisor limb 2", 12, "0x7fffffff8000000000000000", "0x000000028000000000000001"},
    };
    for (const Row& r : rows) {
        // Repeated at width 24, where the same numbers have empty limbs on top; the division has
        // to find the true lengths and reach the same correction step.
        for (int n : {r.n, 24}) {
            // Bit 0 of sign negates the dividend and bit 1 the divisor, so the four passes cover
            // each combination of signs.
            for (int sign = 0; sign < 4; ++sign) {
                const mpz_class U = (sign & 1) ? -mpz_class(r.u) : mpz_class(r.u);
                const mpz_class V = (sign & 2) ? -mpz_class(r.v) : mpz_class(r.v);
                SCOPED_TRACE(std::string(r.what) + " at width " + std::to_string(n) + ": " + U.get_str() + " / " +
                             V.get_str());
                const BigInt a = Make(n, U), b = Make(n, V);
                EXPECT_TRUE(Is(a / b, n, tdiv_q(U, V)));
                EXPECT_TRUE(Is(a % b, n, tdiv_r(U, V)));
            }
        }
    }
}

TEST(IntArith, DivHelp)
{
    struct Row {
        const char* what;
        int a, b;
        int want;
    };
    // Both arguments have to be nonnegative here; the signed cases belong to the operators.
    const Row rows[] = {
        {"7 / 2", 7, 2, 3},
        {"0 / 5", 0, 5, 0},
        {"INT_MAX / 1", INT_MAX, 1, INT_MAX},
        {"5 / 7", 5, 7, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(div_help(BigInt(16, r.a), BigInt(16, r.b)), 16, r.want));
    }
    EXPECT_TRUE(Is(div_help(Make(16, max_of(16)), Make(16, pow2(64) + 1)), 16, tdiv_q(max_of(16), pow2(64) + 1)));
    EXPECT_THROW(div_help(BigInt(16, -1), BigInt(16, 2)), std::invalid_argument) << "negative dividend";
    EXPECT_THROW(div_help(BigInt(16, 2), BigInt(16, -1)), std::invalid_argument) << "negative divisor";
    // MIN is the negative value that negation cannot make positive, so it has to be refused like
    // the others.
    EXPECT_THROW(div_help(Make(16, min_of(16)), BigInt(16, 2)), std::invalid_argument) << "MIN dividend";
    EXPECT_THROW(div_help(BigInt(16, 5), BigInt(16, 0)), std::domain_error) << "zero divisor";
    // Differs from the operator: 0 / 0 is 0 there, but this function throws for a zero divisor
    // whatever the dividend is.
    EXPECT_THROW(div_help(BigInt(16, 0), BigInt(16, 0)), std::domain_error) << "zero divisor, zero dividend";
}

TEST(IntCompare, Table)
{
    struct Row {
        const char* what;
        std::function<int()> f;
        int want;
    };
    const BigInt z12(12, 0), b0(16, 0), b1(16, 1), b5(16, 5), bm5(16, -5);
    const BigInt big = Make(16, max_of(16)), m1(16, -1);
    // Values are compared by their signed value and not by their digits. 2^32 - 1 at width 8 and
    // -1 at width 4 share the four low digits yet differ, while -1 at widths 4 and 56 is equal
    // although the lengths differ. With an int on one side the digits above the fourth count as
    // well, so 2^32 is not equal to 0.
    const Row rows[] = {
        {"two zeros are equal", [&] { return z12 == BigInt(12, 0); }, 1},
        {"0 == b, b = 0", [&] { return 0 == b0; }, 1},
        {"5 == b, b = 5", [&] { return 5 == b5; }, 1},
        {"b == 5, b = 5", [&] { return b5 == 5; }, 1},
        {"3 < 5", [&] { return BigInt(16, 3) < b5; }, 1},
        {"-5 < 3", [&] { return bm5 < BigInt(16, 3); }, 1},
        {"-5 < -3", [&] { return bm5 < BigInt(16, -3); }, 1},
        {"5 < 5", [&] { return b5 < b5; }, 0},
        {"5 <= 5", [&] { return b5 <= b5; }, 1},
        {"2^127-1 < -1: true order", [&] { return big < m1; }, 0},
        {"2^127-1 > -1: true order", [&] { return big > m1; }, 1},
        {"2^127-1 >= -1", [&] { return big >= m1; }, 1},
        {"2^127-1 <= -1", [&] { return big <= m1; }, 0},
        {"MIN < MAX", [&] { return Make(16, min_of(16)) < big; }, 1},
        {"MIN > MAX", [&] { return Make(16, min_of(16)) > big; }, 0},
        {"2^127-1 < int -1", [&] { return big < -1; }, 0},
        {"int -1 > 2^127-1", [&] { return -1 > big; }, 0},
        {"int INT_MIN < MAX", [&] { return INT_MIN < big; }, 1},
        {"0 < b, b = 0", [&] { return 0 < b0; }, 0},
        {"0 < b, b = 1", [&] { return 0 < b1; }, 1},
        {"0 > b, b = -5", [&] { return 0 > bm5; }, 1},
        {"2^32 == int 0: high digits count", [&] { return Make(16, pow2(32)) == 0; }, 0},
        {"2^32 - 1 == int -1: high digits count", [&] { return Make(16, pow2(32) - 1) == -1; }, 0},
        {"-1 at width 4 == -1 at width 56", [&] { return BigInt(4, -1) == BigInt(56, -1); }, 1},
        {"2^32-1 at width 8 vs -1 at width 4", [&] { return Make(8, pow2(32) - 1) == BigInt(4, -1); }, 0},
        {"-1 at width 4 < 2^32-1 at width 8", [&] { return BigInt(4, -1) < Make(8, pow2(32) - 1); }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.f(), r.want);
    }
}

class IntArithOracle : public ::testing::TestWithParam<int> {};

// + - * / % in the three operand forms, operands of equal width.
TEST_P(IntArithOracle, FiveOperations)
{
    const int n = GetParam();
    // The random tests add multiples of 100 to the base seed, and the widths stay below 100, so no
    // two of them start from the same seed.
    const std::uint64_t seed = kSeed + 100 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    for (int i = 0; i < kCases; ++i) {
        const mpz_class A = int_value(g, n), B = int_value(g, n);
        const int v = int_operand(g);
        // The int is copied into an mpz_class, so the expected sums and products below are formed
        // by GMP and cannot overflow an int.
        const mpz_class V = v;
        const BigInt a = Make(n, A), b = Make(n, B);
        // Builds the description of the case. GoogleTest evaluates the streamed part only when the
        // check fails, so the conversion to text costs nothing in the passing cases.
        auto ctx = [&] {
            return "case " + std::to_string(i) + ": a = " + A.get_str() + ", b = " + B.get_str() +
                   ", v = " + std::to_string(v);
        };
        // The exact sum, difference or product is handed over; Is reduces it modulo 256^n, so
        // wrapping is checked without a separate expected value.
        EXPECT_TRUE(Is(a + b, n, A + B)) << "a + b; " << ctx();
        EXPECT_TRUE(Is(a - b, n, A - B)) << "a - b; " << ctx();
        EXPECT_TRUE(Is(a * b, n, A * B)) << "a * b; " << ctx();
        EXPECT_TRUE(Divides([&] { return a / b; }, n, A, B, false)) << "a / b; " << ctx();
        EXPECT_TRUE(Divides([&] { return a % b; }, n, A, B, true)) << "a % b; " << ctx();

        // The int stands on the left here. Subtraction, division and remainder depend on the
        // order, so these forms cannot be covered by the ones with the int on the right.
        EXPECT_TRUE(Is(v + b, n, V + B)) << "v + b; " << ctx();
        EXPECT_TRUE(Is(v - b, n, V - B)) << "v - b; " << ctx();
        EXPECT_TRUE(Is(v * b, n, V * B)) << "v * b; " << ctx();
        EXPECT_TRUE(Divides([&] { return v / b; }, n, V, B, false)) << "v / b; " << ctx();
        EXPECT_TRUE(Divides([&] { return v % b; }, n, V, B, true)) << "v % b; " << ctx();

        EXPECT_TRUE(Is(a + v, n, A + V)) << "a + v; " << ctx();
        EXPECT_TRUE(Is(a - v, n, A - V)) << "a - v; " << ctx();
        EXPECT_TRUE(Is(a * v, n, A * V)) << "a * v; " << ctx();
        EXPECT_TRUE(Divides([&] { return a / v; }, n, A, V, false)) << "a / v; " << ctx();
        EXPECT_TRUE(Divides([&] { return a % v; }, n, A, V, true)) << "a % v; " << ctx();

        // Checked after all operations of the case, against the values the operands were made
        // from, so an operator that works in place on its argument is caught.
        EXPECT_TRUE(Is(a, n, A)) << "left operand changed; " << ctx();
        EXPECT_TRUE(Is(b, n, B)) << "right operand changed; " << ctx();
        if (HasFailure()) break;
    }
}

// Quotients with divisors of every length against dividends of every length,
// so each limb count of the long division is reached.
TEST_P(IntArithOracle, DivisionByLength)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + 200 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    const unsigned long bits = Bits(n);
    for (int i = 0; i < kCases; ++i) {
        // The dividend has at most 8n - 1 bits, which keeps its magnitude within the signed range,
        // and the divisor has at most as many bits as the dividend. Drawing lengths first matters:
        // uniform values would nearly all have full length and give quotients of very few bits.
        const unsigned long la = 1 + static_cast<unsigned long>(g.below(bits - 1));
        const unsigned long lb = 1 + static_cast<unsigned long>(g.below(la));
        mpz_class A = g.coin() ? runs(g, la, la) : g.uniform_bits(la);
        mpz_class B = g.coin() ? limb_patterns(g, lb) : g.uniform_bits(lb);
        if (g.coin()) A = -A;
        if (g.coin()) B = -B;
        // The reduction comes before the test for zero, because a pattern can become zero through
        // it. Zero divisors are tested elsewhere; here one would waste the case.
        B = wrap(B, n);
        if (B == 0) B = 1;
        // Exact multiples leave remainder 0, and one more sits right beside them, where a quotient
        // digit off by one shows. The product may exceed the width; it is then reduced, and the
        // expected results are computed from the reduced value.
        if (g.below(4) == 0) A = A * B + (g.coin() ? 0 : 1);  // exact or off-by-one multiples
        A = wrap(A, n);
        const BigInt a = Make(n, A), b = Make(n, B);
        auto ctx = [&] { return "case " + std::to_string(i) + ": a = " + A.get_str() + ", b = " + B.get_str(); };
        EXPECT_TRUE(Divides([&] { return a / b; }, n, A, B, false)) << "a / b; " << ctx();
        EXPECT_TRUE(Divides([&] { return a % b; }, n, A, B, true)) << "a % b; " << ctx();
        if (HasFailure()) break;
    }
}

// The six comparisons in the three operand forms, with equal and adjacent
// operands mixed in.
TEST_P(IntArithOracle, Comparisons)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + 300 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    for (int i = 0; i < kCases; ++i) {
        const mpz_class A = int_value(g, n);
        mpz_class B;
        // A quarter of the cases compare equal values and a quarter neighbours; the other half
        // draws independently. Independent values alone would hardly ever be equal at the larger
        // widths.
        switch (g.below(4)) {
        case 0: B = A; break;
        // With wrapping, the neighbour of MAX is MIN and the other way round, so this branch also
        // yields the pair that lies furthest apart.
        case 1: B = wrap(A + (g.coin() ? 1 : -1), n); break;
        default: B = int_value(g, n); break;
        }
        const int v = int_operand(g);
        const mpz_class V = v;
        // Against the int, a's value is often v or next to it.
        const mpz_class C = g.below(3) == 0 ? wrap(V + (static_cast<long>(g.below(3)) - 1), n) : int_value(g, n);
        const BigInt a = Make(n, A), b = Make(n, B), c = Make(n, C);
        auto ctx = [&] {
            return "(== != < > <= >=) case " + std::to_string(i) + ": a = " + A.get_str() + ", b = " + B.get_str() +
                   ", c = " + C.get_str() + ", v = " + std::to_string(v);
        };
        EXPECT_EQ(Six(a, b), SixFor(Sign(A, B))) << "a ? b; " << ctx();
        // The int is on the left and on the right in turn. Swapping the sides must exchange < with
        // > and <= with >=, which Sign gives by the order of its arguments.
        EXPECT_EQ(Six(v, c), SixFor(Sign(V, C))) << "v ? c; " << ctx();
        EXPECT_EQ(Six(c, v), SixFor(Sign(C, V))) << "c ? v; " << ctx();
        if (HasFailure()) break;
    }
}

TEST_P(IntArithOracle, Pow)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + 400 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    for (int i = 0; i < kCases / 2; ++i) {
        mpz_class A;
        // The bases are mixed: a third lies in -3 to 3, where 0, 1 and -1 have their own rules for
        // negative exponents; a third is plus or minus a power of two up to 2^19, whose powers
        // soon become 0 modulo 256^n; the rest are general values.
        if (g.below(3) == 0) {
            A = static_cast<long>(g.below(7)) - 3;
        } else if (g.below(2) == 0) {
            A = wrap(pow2(static_cast<unsigned long>(g.below(20))) * (g.coin() ? 1 : -1), n);
        } else {
            A = int_value(g, n);
        }
        int e = 0;
        // The exponents cover 0 to 3, 0 to 64, up to 4999, the three largest ints, -1 to -4, and
        // then INT_MIN or a value down to 1 - 2^30. The last branch can also give 0, which the
        // test below treats as not negative.
        switch (g.below(6)) {
        case 0: e = static_cast<int>(g.below(4)); break;
        case 1: e = static_cast<int>(g.below(65)); break;
        case 2: e = static_cast<int>(g.below(5000)); break;
        case 3: e = INT_MAX - static_cast<int>(g.below(3)); break;
        case 4: e = -1 - static_cast<int>(g.below(4)); break;
        default: e = g.coin() ? INT_MIN : -static_cast<int>(g.below(1u << 30)); break;
        }
        const BigInt a = Make(n, A);
        auto ctx = [&] { return "case " + std::to_string(i) + ": pow(" + A.get_str() + ", " + std::to_string(e) + ")"; };
        // The cast to unsigned long is valid only in this branch; a negative exponent would turn
        // into a huge positive one.
        if (e >= 0) {
            EXPECT_TRUE(Is(pow(a, e), n, pow_mod(A, static_cast<unsigned long>(e), n))) << ctx();
        } else if (A == 0) {
            // A negative power of zero is a division of 1 by zero, and it throws as the division
            // operator does.
            EXPECT_THROW(pow(a, e), std::domain_error) << ctx();
        } else {
            // trunc(1 / a^|e|): only a = 1 and a = -1 give a nonzero quotient.
            const mpz_class want = A == 1 ? 1 : A == -1 ? (e % 2 != 0 ? -1 : 1) : 0;
            // The expected sign comes from e % 2 != 0 and not from == 1, since the remainder of a
            // negative odd int is -1. For a = -1 and e = -3 the result is -1, for e = -2 it is 1.
            EXPECT_TRUE(Is(pow(a, e), n, want)) << ctx();
        }
        EXPECT_TRUE(Is(a, n, A)) << "operand changed; " << ctx();
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, IntArithOracle, ::testing::ValuesIn(kOracleWidths), WidthName);

// Operands of different widths: each is read by its true signed value.
TEST(IntMixedWidths, AgainstGmp)
{
    // Contains odd widths and widths that are no multiple of four, so that the shorter operand may
    // end in the middle of a 32-bit limb and has to be sign-extended from there.
    const int widths[] = {4, 5, 7, 12, 16, 24, 28, 33, 56, 64, 65, 100};
    const std::uint64_t seed = kSeed + 500;
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    for (int na : widths) {
        for (int nb : widths) {
            // Integer division rounds the mean down: widths 4 and 5 give products of width 4.
            const int wm = (na + nb) / 2;
            for (int i = 0; i < scaled(120); ++i) {
                const mpz_class A = int_value(g, na);
                mpz_class B = int_value(g, nb);
                // When A does not fit nb digits, this leaves the low digits of A, which agree with
                // a at the bottom but have another value; comparisons then have to look at the
                // upper digits.
                if (g.below(6) == 0) B = wrap(A, nb);  // same value when it fits
                const BigInt a = Make(na, A), b = Make(nb, B);
                auto ctx = [&] {
                    return "widths " + std::to_string(na) + ", " + std::to_string(nb) + " case " + std::to_string(i) +
                           ": a = " + A.get_str() + ", b = " + B.get_str();
                };
                // The result takes the width of the left operand even when the right one is wider,
                // so the sum is reduced modulo 256^na. The product below is the exception, with
                // the mean width.
                EXPECT_TRUE(Is(a + b, na, A + B)) << "a + b; " << ctx();
                EXPECT_TRUE(Is(a - b, na, A - B)) << "a - b; " << ctx();
                EXPECT_TRUE(Is(a * b, wm, A * B)) << "a * b; " << ctx();
                EXPECT_TRUE(Divides([&] { return a / b; }, na, A, B, false)) << "a / b; " << ctx();
                EXPECT_TRUE(Divides([&] { return a % b; }, na, A, B, true)) << "a % b; " << ctx();
                // The comparison is by exact value: neither operand is cut to the width of the
                // other.
                EXPECT_EQ(Six(a, b), SixFor(Sign(A, B))) << "(== != < > <= >=); " << ctx();

                BigInt t(na, 0);
                t = b;
                EXPECT_TRUE(Is(t, na, B)) << "assign b into width na; " << ctx();
                BigInt u(nb, 0);
                u = a;
                EXPECT_TRUE(Is(u, nb, A)) << "assign a into width nb; " << ctx();
                const BigInt c(a);
                EXPECT_TRUE(Is(c, na, A)) << "copy; " << ctx();
                EXPECT_TRUE(Is(a, na, A)) << "left operand changed; " << ctx();
                EXPECT_TRUE(Is(b, nb, B)) << "right operand changed; " << ctx();
                // Leaves all three loops at once; a break would go on with the next pair of
                // widths.
                if (HasFailure()) return;
            }
        }
    }
}

// ================================================================================
// Powers
// ================================================================================

TEST(IntPow, Table)
{
    struct Row {
        const char* what;
        int n;
        mpz_class a;
        int e;
        mpz_class want;
    };
    // The rows with INT_MAX are feasible only if the number of multiplications grows with the
    // length of the exponent and not with its value. At width 12, 2^95 is the sign bit and 2^96 is
    // gone. INT_MIN is even, so (-1)^INT_MIN is 1, and INT_MIN + 1 is odd, which gives -1; the
    // exponent's magnitude 2^31 does not fit an int.
    const Row rows[] = {
        {"2^10", 12, 2, 10, 1024},
        {"0^0 is 1", 12, 0, 0, 1},
        {"7^0", 12, 7, 0, 1},
        {"MIN^0", 12, min_of(12), 0, 1},
        {"(-2)^3", 12, -2, 3, -8},
        {"2^95 at width 12 is MIN", 12, 2, 95, min_of(12)},
        {"2^96 at width 12 is 0", 12, 2, 96, 0},
        {"0^INT_MAX", 12, 0, INT_MAX, 0},
        {"1^INT_MAX", 12, 1, INT_MAX, 1},
        {"(-1)^INT_MAX", 12, -1, INT_MAX, -1},
        {"3^INT_MAX modulo 2^96", 12, 3, INT_MAX, pow_mod(3, INT_MAX, 12)},
        {"(2^31+1)^INT_MAX modulo 2^96", 12, pow2(31) + 1, INT_MAX, pow_mod(pow2(31) + 1, INT_MAX, 12)},
        {"(-3)^(2^30+1) modulo 2^128", 16, -3, (1 << 30) + 1, pow_mod(-3, (1UL << 30) + 1, 16)},
        {"5^-1 truncates to 0", 12, 5, -1, 0},
        {"2^-1", 12, 2, -1, 0},
        {"(-2)^-1", 12, -2, -1, 0},
        {"MIN^-1", 12, min_of(12), -1, 0},
        {"1^-3 is 1", 12, 1, -3, 1},
        {"1^INT_MIN", 12, 1, INT_MIN, 1},
        {"(-1)^-3 is -1", 12, -1, -3, -1},
        {"(-1)^-2 is 1", 12, -1, -2, 1},
        {"(-1)^INT_MIN is 1", 12, -1, INT_MIN, 1},
        {"(-1)^(INT_MIN+1) is -1", 12, -1, INT_MIN + 1, -1},
        {"heap width: 3^1000", 65, 3, 1000, pow_mod(3, 1000, 65)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(Is(pow(Make(r.n, r.a), r.e), r.n, r.want));
    }
    // Even exponents do not help: zero to any of these negative powers is a division by zero, at
    // each width.
    EXPECT_THROW(pow(BigInt(12, 0), -1), std::domain_error);
    EXPECT_THROW(pow(BigInt(12, 0), INT_MIN), std::domain_error);
    EXPECT_THROW(pow(BigInt(65, 0), -2), std::domain_error);
}

// ================================================================================
// Decimal text
// ================================================================================

TEST(IntDecimal, Output)
{
    struct Row {
        const char* what;
        int n;
        mpz_class v;
        const char* text;
    };
    // Nine digits form a chunk, and each chunk below the first has to be padded with zeros: 10^9 +
    // 5 consists of the chunks 1 and 5 and must print as 1000000005, not as 15. MIN is included at
    // several widths because its magnitude is one more than MAX.
    const Row rows[] = {
        {"zero", 12, 0, "0"},
        {"-1", 12, -1, "-1"},
        {"inner zeros kept", 12, 100, "100"},
        {"10^9: one full chunk of zeros", 12, 1000000000, "1000000000"},
        {"10^9 + 5: zeros inside a chunk", 12, 1000000005, "1000000005"},
        {"MAX at width 12: 29 digits", 12, max_of(12), "39614081257132168796771975167"},
        {"MIN at width 12: exact", 12, min_of(12), "-39614081257132168796771975168"},
        {"MIN at width 4", 4, INT_MIN, "-2147483648"},
        {"MAX at width 4", 4, INT_MAX, "2147483647"},
        {"MIN at width 16", 16, min_of(16), "-170141183460469231731687303715884105728"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::ostringstream os;
        os << Make(r.n, r.v);
        EXPECT_EQ(os.str(), r.text);
    }
    // Here the expected text comes from GMP, since MIN at these widths has more than a hundred
    // digits.
    for (int n : {56, 64, 65, 100}) {
        SCOPED_TRACE("MIN at width " + std::to_string(n));
        std::ostringstream os;
        os << Make(n, min_of(n));
        EXPECT_EQ(os.str(), min_of(n).get_str());
    }
    // One insertion: a field width covers the sign and the digits, and is
    // used up by it.
    std::ostringstream right, left;
    // The field of 6 is filled to "   -42", three blanks in front of the sign. The 7 follows
    // without padding because the insertion resets the width to 0. Output that wrote sign and
    // digits separately would apply the field to the sign alone.
    right << std::setw(6) << BigInt(4, -42) << 7;
    EXPECT_EQ(right.str(), "   -427");
    // Left alignment puts the fill after the digits, and the fill character is the stream's own.
    left << std::left << std::setfill('*') << std::setw(6) << BigInt(4, -42);
    EXPECT_EQ(left.str(), "-42***");
}

TEST(IntDecimal, StreamInput)
{
    struct Row {
        const char* what;
        std::string input;
        int n;
        bool ok;          // false: the read fails and x keeps 12345
        mpz_class want;   // the value read when ok
        const char* next; // the word that follows the one read, if any
    };
    // Far longer than any width in the table needs, so a reader with a fixed buffer for the word
    // would cut it. The values below reduce it modulo 256^4 and 256^100.
    const std::string longword = "-" + std::string(600, '9');
    // The reader takes a whole word up to the next whitespace and then decides. A bad word is
    // therefore used up: after "12a3 77" fails, the next extraction gives 77 and not a3.
    const Row rows[] = {
        {"leading whitespace skipped", " \t\n 5\n", 4, true, 5, nullptr},
        {"plus sign", "+7 x", 16, true, 7, "x"},
        {"negative zero", "-0", 16, true, 0, nullptr},
        {"2^128-1 at width 16 keeps width, reads -1", "340282366920938463463374607431768211455", 16, true, -1, nullptr},
        {"600 nines at width 4: a word of any length", longword, 4, true, wrap(mpz_class(longword), 4), nullptr},
        {"600 nines at width 100", longword + " 8", 100, true, wrap(mpz_class(longword), 100), "8"},
        {"empty stream", "", 16, false, 0, nullptr},
        {"whitespace only", "   \n", 16, false, 0, nullptr},
        {"letter inside: the word is consumed", "12a3 77", 16, false, 0, "77"},
        {"lone sign", "- 1", 16, false, 0, "1"},
        {"double sign", "--5 6", 16, false, 0, "6"},
        {"decimal point", "1.5 6", 16, false, 0, "6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::istringstream is(r.input);
        // The starting value differs from each expected result, so both a read that stores nothing
        // and a failed read that stores something are noticed.
        BigInt x(r.n, 12345);
        is >> x;
        if (r.ok) {
            EXPECT_FALSE(is.fail());
            EXPECT_TRUE(Is(x, r.n, r.want));
        } else {
            EXPECT_TRUE(is.fail());
            EXPECT_TRUE(Is(x, r.n, 12345)) << "target changed";
        }
        if (r.next) {
            // Extraction does nothing while failbit is set, so the state is cleared before the
            // following word is read to see where the stream stands.
            is.clear();
            std::string word;
            is >> word;
            EXPECT_EQ(word, r.next);
        }
    }

    // Two reads from one stream: the number, then a word that is none.
    std::istringstream is("   -42 rest");
    BigInt x(16, 0);
    is >> x;
    // The state is checked before the value, since the next extraction on the same stream sets
    // failbit again for its own reason.
    EXPECT_FALSE(is.fail());
    EXPECT_TRUE(Is(x, 16, -42));
    is >> x;
    EXPECT_TRUE(is.fail()) << "\"rest\" is not an integer";
    EXPECT_TRUE(Is(x, 16, -42)) << "failed read changed the target";
}

// "12", NUL, "34" is one word that is not an integer: failbit, target unchanged.
// The minimal case of a fault the fuzz targets found.
TEST(IntDecimal, StreamInputRefusesAWordWithNul)
{
    for (int n : {4, 16, 72}) {
        // The literal is split because "\034" would be read as a single octal escape. The length 5
        // is given explicitly, as a string made from the pointer alone would end at the NUL, after
        // "12".
        std::istringstream is(std::string("12\0" "34", 5));
        BigInt x(n, -7);
        is >> x;
        // Converting the word through a C string would stop at the NUL and accept 12, which is
        // what this line excludes.
        EXPECT_TRUE(is.fail()) << "width " << n << ": \"12\\0" "34\" was accepted as " << dump(x);
        EXPECT_EQ(dump(x), dump(BigInt(n, -7))) << "width " << n;
    }
}

class IntDecimalOracle : public ::testing::TestWithParam<int> {};

TEST_P(IntDecimalOracle, BothWays)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + 600 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    const unsigned long bits = Bits(n);
    for (int i = 0; i < kCases; ++i) {
        // Output of an in-range value.
        const mpz_class A = int_value(g, n);
        std::ostringstream os;
        os << Make(n, A);
        // The value is in range and mpz_class prints without leading zeros or a plus sign, so the
        // texts have to agree character for character.
        EXPECT_EQ(os.str(), A.get_str()) << "output, case " << i;

        // Input of any magnitude, with optional sign and leading zeros.
        mpz_class M = g.coin() ? mpz_class(abs(int_value(g, n))) : g.uniform_bits(1 + static_cast<unsigned long>(g.below(3 * bits)));
        // A quarter of the texts may get up to 11 leading zeros. The number itself can have up to
        // three times the bits of the width, so reduction while reading is exercised along with
        // plain values.
        std::string text = std::string(g.below(4) == 0 ? g.below(12) : 0, '0') + M.get_str();
        mpz_class V = M;
        // The sign is put in front of any leading zeros, the only place the syntax allows; V
        // follows the minus so that it stays the exact value of the text.
        switch (g.below(3)) {
        case 0: text = "-" + text; V = -M; break;
        case 1: text = "+" + text; break;
        default: break;
        }
        EXPECT_TRUE(Is(BigInt(n, text.c_str()), n, V)) << "constructor, case " << i << ": " << text;
        // Blank before and tab after: the first has to be skipped, the second has to end the word
        // without becoming part of it.
        std::istringstream is(" " + text + "\tnext");
        BigInt x(n, 77);
        is >> x;
        EXPECT_FALSE(is.fail()) << "stream, case " << i << ": " << text;
        EXPECT_TRUE(Is(x, n, V)) << "stream, case " << i << ": " << text;
        std::string word;
        is >> word;
        // Reading "next" whole shows that the integer took neither a character too many nor one
        // too few.
        EXPECT_EQ(word, "next") << "stream read more or less than one word, case " << i;

        // The same text made malformed: a sign after the first character, or
        // any other non-digit anywhere (none of them whitespace).
        std::string bad = text;
        const std::size_t at = g.below(bad.size() + 1);
        if (g.coin()) {
            // Position 0 is raised to 1 because a sign in front of bare digits would make a valid
            // number. After the first character a sign is an error in each case, as in "5-" or
            // "--5".
            bad.insert(std::max<std::size_t>(at, 1), 1, g.coin() ? '-' : '+');
        } else {
            // None of these characters may occur in an integer, so they can stand at any position,
            // the front and the end included.
            bad.insert(at, 1, PickChar(g, "a.,_xXeE/:;'\"#*!?()\x7f\x80\xB2\xFF"));
        }
        try {
            BigInt y(n, bad.c_str());
            ADD_FAILURE() << "accepted \"" << bad << "\" as " << value_of(y).get_str() << ", case " << i;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + bad + "\""), std::string::npos) << e.what();
        }
        std::istringstream bs(bad + " next");
        // The target holds this case's random value before the read, which makes any partial store
        // visible, sign and upper digits included.
        BigInt z = Make(n, A);
        bs >> z;
        EXPECT_TRUE(bs.fail()) << "stream accepted \"" << bad << "\", case " << i;
        EXPECT_TRUE(Is(z, n, A)) << "failed read changed the target, case " << i;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, IntDecimalOracle, ::testing::ValuesIn(kOracleWidths), WidthName);

// ================================================================================
// Conversions and accessors against GMP
// ================================================================================

class IntConvertOracle : public ::testing::TestWithParam<int> {};

TEST_P(IntConvertOracle, AccessorsAndWidthChanges)
{
    const int n = GetParam();
    const std::uint64_t seed = kSeed + 700 + static_cast<std::uint64_t>(n);
    SCOPED_TRACE("seed " + Hex(seed));
    Rng g(seed);
    const unsigned long bits = Bits(n);
    for (int i = 0; i < kCases; ++i) {
        const mpz_class A = int_value(g, n);
        // The digits read as an unsigned number. The shifts further down need this form, because
        // shifting a negative mpz_class would give negative results and not the raw top digits.
        const mpz_class U = unsigned_of(A, n);
        const BigInt a = Make(n, A);
        auto ctx = [&] { return "case " + std::to_string(i) + ": a = " + A.get_str(); };

        // Zero has its own branch since mpz_sizeinbase returns 1 for it, which would give one bit
        // too few. For other positive values the count is the width in bits less the length of the
        // number.
        const int leb = A < 0 ? 0 : A == 0 ? static_cast<int>(bits)
                                           : static_cast<int>(bits - mpz_sizeinbase(A.get_mpz_t(), 2));
        EXPECT_EQ(a.LeadingEqualBits(), leb) << "LeadingEqualBits; " << ctx();
        const mpz_class top8 = U >> (bits - 8), top32 = U >> (bits - 32);
        EXPECT_EQ(unsigned{a.HighByte()}, top8.get_ui()) << "HighByte; " << ctx();
        EXPECT_EQ(a.HighLong(), top32.get_ui()) << "HighLong; " << ctx();
        // Reducing to width 4 gives the low 32 bits as a signed value, so the conversion to int
        // does not lose anything.
        EXPECT_EQ(intExtract(a), static_cast<int>(wrap(A, 4).get_si())) << "intExtract; " << ctx();
        EXPECT_TRUE(Is(DoubleSize(a), 2 * n, A)) << "DoubleSize; " << ctx();
        // Skips width 4, whose half would be below the smallest width; IntWidth checks that this
        // throws.
        if (n >= 8) {
            EXPECT_TRUE(Is(HalfSize(a), n / 2, A)) << "HalfSize; " << ctx();
        }

        std::ostringstream dump, want;
        a.Dump(dump);
        // Rebuilds the line from GMP's digits, the top one first, so the whole format is compared:
        // width, colon, single blanks and the closing newline.
        want << n << ":";
        for (int k = n - 1; k >= 0; --k) want << ' ' << mpz_class(U >> (8UL * static_cast<unsigned long>(k)) & 255).get_ui();
        want << '\n';
        EXPECT_EQ(dump.str(), want.str()) << "Dump; " << ctx();

        const int v = int_operand(g);
        BigInt t = a;
        // The copy t holds a full-width value before it is assigned, so upper digits left over
        // from it would be seen.
        t = v;
        EXPECT_TRUE(Is(t, n, v)) << "assign int " << v << "; " << ctx();
        EXPECT_TRUE(Is(BigInt(n, v), n, v)) << "int constructor " << v;

        // A double of any exponent: the integer part modulo 256^n.
        const double d = std::ldexp(static_cast<double>(g.below(std::uint64_t{1} << 53)),
                                     static_cast<int>(g.below(1050)) - 80) *
                         (g.coin() ? 1.0 : -1.0);
        // d is an integer below 2^53 scaled by 2^-80 to 2^969, so it stays below 2^1022 and is
        // finite. Small scales leave a pure fraction, which must give 0, and large ones exceed the
        // width. mpz_class(d) truncates toward zero as the constructor must, and Is reduces the
        // rest. The failing value is printed in hexadecimal because that shows all its bits.
        EXPECT_TRUE(Is(BigInt(n, d), n, mpz_class(d))) << "double constructor " << std::hexfloat << d;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, IntConvertOracle, ::testing::ValuesIn(kOracleWidths), WidthName);

}  // namespace
