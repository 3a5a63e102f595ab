// fuzz_int_arith: BigInt arithmetic against GMP.
//
// The input gives two operands of widths 4 .. 64 (and some wider heap widths),
// an int operand, a shift count and an exponent; every operation runs on them
// and is checked against the exact result reduced modulo 256^w of its result
// width w:
//   a + b, a - b (width na), a * b (floor((na + nb)/2)), a / b, a % b (na;
//   truncation toward zero, MIN / -1 = MIN, x / 0 and x % 0 throw
//   std::domain_error for x != 0, 0 / 0 = 0 % 0 = 0), the int forms on either
//   side (the BigInt's width), the comparisons in all three forms, both
//   shifts, pow (negative exponents: trunc(1 / a^|e|), pow(0, e < 0) throws
//   std::domain_error), decimal text both ways, assignment across widths,
//   DoubleSize, HalfSize, intExtract, div_help, LeadingEqualBits and the
//   double constructor. Operands must be left unchanged.

#include "fuzz_common.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using fz::fail;
using support::value_of;
using support::wrap;

int decode_width(std::uint8_t b)
{
    if (b < 224) return 4 + b % 61;  // 4 .. 64: inline storage
    return 65 + (b % 32) * 7;        // 65 .. 282: heap storage
}

// A value for width n: zero, the extremes, +-1, small, or raw bytes.
mpz_class decode_value(fz::Bytes& in, int n)
{
    const std::uint8_t mode = in.u8();
    mpz_class v = 0;
    const long bits = 8L * n;
    switch (mode % 10) {
    case 0:
        break;
    case 1:
        v = support::min_of(n);
        break;
    case 2:
        v = support::max_of(n);
        break;
    case 3:
        v = (mode & 0x10) ? -1 : 1;
        break;
    case 4:  // small, either sign
        v = static_cast<std::int8_t>(in.u8());
        break;
    case 5: {  // a power of two, +-, +-1
        v = support::pow2(in.u16() % bits);
        if (mode & 0x10) v = -v;
        if (mode & 0x20) v += 1;
        if (mode & 0x40) v -= 1;
        break;
    }
    default: {  // raw bytes, the rest of the width filled with 0x00 or 0xFF
        const int len = 1 + in.u8() % n;
        std::string bytes(static_cast<std::size_t>(n), (mode & 0x10) ? '\xFF' : '\0');
        for (int i = 0; i < len; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(in.u8());
        v = support::from_words(bytes.data(), bytes.size());
        break;
    }
    }
    return wrap(v, n);
}

int decode_int(fz::Bytes& in)
{
    const std::uint8_t mode = in.u8();
    switch (mode % 6) {
    case 0: return 0;
    case 1: return INT_MIN;
    case 2: return INT_MAX;
    case 3: return static_cast<std::int8_t>(in.u8());
    default: return in.i32();
    }
}

// Shift counts: around the width's bit count, either sign, and the extremes.
int decode_shift(fz::Bytes& in, int n)
{
    const std::uint8_t mode = in.u8();
    const int s = static_cast<int>(in.u16() % (8 * n + 17));
    switch (mode % 5) {
    case 0: return INT_MIN + (mode >> 4);
    case 1: return INT_MAX - (mode >> 4);
    case 2: return -s;
    default: return s;
    }
}

int decode_exponent(fz::Bytes& in)
{
    const std::uint8_t mode = in.u8();
    switch (mode % 5) {
    case 0: return INT_MIN + (mode >> 4);
    case 1: return INT_MAX - (mode >> 4);
    case 2: return -static_cast<int>(in.u8());
    default: return static_cast<int>(in.u16() % 1200);
    }
}

std::string name(const char* op, const mpz_class& a, int na, const mpz_class& b, int nb)
{
    return std::string(op) + " with a = " + a.get_str() + " (w " + std::to_string(na) + "), b = " + b.get_str() +
           " (w " + std::to_string(nb) + ")";
}

// Checks got against want modulo 256^w.
void expect(const BigInt& got, int w, const mpz_class& want, const std::string& what)
{
    fz::expect_int(got, w, want, what.c_str());
}

// An operation that may divide by zero: runs f, checks std::domain_error
// exactly when `zero_div` holds, else gives the result to `check`.
template <class F, class C>
void division(bool zero_div, const std::string& what, F&& f, C&& check)
{
    try {
        const BigInt r = f();
        if (zero_div) fail("%s: no std::domain_error for a zero divisor", what.c_str());
        check(r);
    } catch (const std::domain_error&) {
        if (!zero_div) fail("%s: unexpected std::domain_error", what.c_str());
    } catch (const std::exception& e) {
        fail("%s: undocumented exception %s", what.c_str(), e.what());
    }
}

// q = trunc(a / b) and r = a - b q (zero when b is).
void tdiv(mpz_class& q, mpz_class& r, const mpz_class& a, const mpz_class& b)
{
    q = b == 0 ? mpz_class(0) : support::tdiv_q(a, b);
    r = b == 0 ? mpz_class(0) : support::tdiv_r(a, b);
}

void check_binary(const BigInt& A, const BigInt& B)
{
    const int na = A.GetSize(), nb = B.GetSize();
    const mpz_class a = value_of(A), b = value_of(B);
    expect(A + B, na, a + b, name("a + b", a, na, b, nb));
    expect(A - B, na, a - b, name("a - b", a, na, b, nb));
    expect(A * B, (na + nb) / 2, a * b, name("a * b", a, na, b, nb));

    mpz_class q, r;
    tdiv(q, r, a, b);
    const bool zero_div = b == 0 && a != 0;
    division(zero_div, name("a / b", a, na, b, nb), [&] { return A / B; },
             [&](const BigInt& x) { expect(x, na, q, name("a / b", a, na, b, nb)); });
    division(zero_div, name("a % b", a, na, b, nb), [&] { return A % B; },
             [&](const BigInt& x) { expect(x, na, r, name("a % b", a, na, b, nb)); });

    // div_help: negative operands throw std::invalid_argument, a zero divisor
    // std::domain_error (0 / 0 included).
    {
        const std::string what = name("div_help", a, na, b, nb);
        const bool negative = a < 0 || b < 0;
        try {
            const BigInt x = div_help(A, B);
            if (negative || b == 0) fail("%s: no exception", what.c_str());
            expect(x, na, q, what);
        } catch (const std::invalid_argument&) {
            if (!negative) fail("%s: unexpected std::invalid_argument", what.c_str());
        } catch (const std::domain_error&) {
            if (b != 0) fail("%s: unexpected std::domain_error", what.c_str());
        }
    }

    const int c = cmp(a, b);
    const int got[6] = {A == B, A != B, A < B, A > B, A <= B, A >= B};
    const int want[6] = {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0};
    for (int i = 0; i < 6; ++i)
        if (got[i] != want[i]) fail("%s: comparison %d gives %d", name("compare", a, na, b, nb).c_str(), i, got[i]);

    // Assignment keeps the target's width: A's value modulo 256^nb.
    BigInt T(B);
    T = A;
    expect(T, nb, a, name("assignment b = a", a, na, b, nb));
    const BigInt& self = T;
    T = self;  // self-assignment
    expect(T, nb, a, name("self-assignment", a, na, b, nb));
}

void check_int_forms(const BigInt& A, int v)
{
    const int n = A.GetSize();
    const mpz_class a = value_of(A);
    const mpz_class z = v;  // its true value
    const std::string tag = " with a = " + a.get_str() + " (w " + std::to_string(n) + "), v = " + std::to_string(v);
    expect(v + A, n, z + a, "v + a" + tag);
    expect(A + v, n, z + a, "a + v" + tag);
    expect(v - A, n, z - a, "v - a" + tag);
    expect(A - v, n, a - z, "a - v" + tag);
    expect(v * A, n, z * a, "v * a" + tag);
    expect(A * v, n, z * a, "a * v" + tag);

    // v is read at the BigInt's width first, so v / a divides v mod 256^n.
    const mpz_class vw = wrap(z, n);
    mpz_class q, r;
    tdiv(q, r, vw, a);
    division(a == 0 && v != 0, "v / a" + tag, [&] { return v / A; },
             [&](const BigInt& x) { expect(x, n, q, "v / a" + tag); });
    division(a == 0 && v != 0, "v % a" + tag, [&] { return v % A; },
             [&](const BigInt& x) { expect(x, n, r, "v % a" + tag); });
    tdiv(q, r, a, vw);
    division(vw == 0 && a != 0, "a / v" + tag, [&] { return A / v; },
             [&](const BigInt& x) { expect(x, n, q, "a / v" + tag); });
    division(vw == 0 && a != 0, "a % v" + tag, [&] { return A % v; },
             [&](const BigInt& x) { expect(x, n, r, "a % v" + tag); });

    // Comparisons with an int use the true values of both.
    const int c = cmp(z, a);
    const int got_l[6] = {v == A, v != A, v < A, v > A, v <= A, v >= A};
    const int got_r[6] = {A == v, A != v, A > v, A < v, A >= v, A <= v};
    const int want[6] = {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0};
    for (int i = 0; i < 6; ++i) {
        if (got_l[i] != want[i]) fail("int comparison %d (int on the left) gives %d%s", i, got_l[i], tag.c_str());
        if (got_r[i] != want[i]) fail("int comparison %d (int on the right) gives %d%s", i, got_r[i], tag.c_str());
    }

    BigInt T(A);
    T = v;
    expect(T, n, z, "assignment of v" + tag);
}

void check_shifts(const BigInt& A, int s)
{
    const int n = A.GetSize();
    const mpz_class a = value_of(A);
    const std::string tag = " with a = " + a.get_str() + " (w " + std::to_string(n) + "), s = " + std::to_string(s);
    expect(A >> s, n, support::shift_right(a, s, n), "a >> s" + tag);
    expect(A << s, n, support::shift_left(a, s, n), "a << s" + tag);
}

void check_pow(const BigInt& A, int e)
{
    const int n = A.GetSize();
    const mpz_class a = value_of(A);
    const std::string tag = " with a = " + a.get_str() + " (w " + std::to_string(n) + "), e = " + std::to_string(e);
    mpz_class want = 0;
    bool domain = false;
    if (e >= 0) {
        want = support::pow_mod(a, static_cast<unsigned long>(e), n);
    } else if (a == 0) {
        domain = true;
    } else if (a == 1) {
        want = 1;
    } else if (a == -1) {
        want = (e % 2) ? -1 : 1;
    }
    try {
        const BigInt r = pow(A, e);
        if (domain) fail("pow: no std::domain_error%s", tag.c_str());
        expect(r, n, want, "pow" + tag);
    } catch (const std::domain_error&) {
        if (!domain) fail("pow: unexpected std::domain_error%s", tag.c_str());
    }
}

void check_text(const BigInt& A)
{
    const int n = A.GetSize();
    const mpz_class a = value_of(A);
    std::ostringstream os;
    os << A;
    if (os.str() != a.get_str()) fail("text of %s (w %d) is %s", a.get_str().c_str(), n, os.str().c_str());
    const BigInt back(n, os.str().c_str());
    expect(back, n, a, "text read back");
    std::istringstream is(os.str() + (a < 0 ? " " : " +") + os.str());
    BigInt x(n, 7), y(n, 7);
    is >> x >> y;
    if (is.fail()) fail("stream input of %s failed", os.str().c_str());
    expect(x, n, a, "stream input");
    expect(y, n, a, "stream input, second word");
}

void check_widths(const BigInt& A)
{
    const int n = A.GetSize();
    const mpz_class a = value_of(A);
    const std::string tag = " of " + a.get_str() + " (w " + std::to_string(n) + ")";
    expect(DoubleSize(A), 2 * n, a, "DoubleSize" + tag);
    try {
        const BigInt h = HalfSize(A);
        if (n < 8) fail("HalfSize accepted width %d", n);
        // The low floor(n/2) digits read as two's complement.
        expect(h, n / 2, a, "HalfSize" + tag);
    } catch (const std::invalid_argument&) {
        if (n >= 8) fail("HalfSize refused width %d", n);
    }
    if (intExtract(A) != wrap(a, 4).get_si()) fail("intExtract%s gives %d", tag.c_str(), intExtract(A));

    // Leading zero bits of a non-negative value, 0 for a negative one.
    const int lz = a < 0 ? 0 : 8 * n - static_cast<int>(support::bit_length(a));
    if (A.LeadingEqualBits() != lz) fail("LeadingEqualBits%s gives %d, expected %d", tag.c_str(), A.LeadingEqualBits(), lz);
    if (A.HighByte() != A.GetDigit(n - 1)) fail("HighByte%s", tag.c_str());
    try {
        (void)A.GetDigit(n);
        fail("GetDigit(%d) at width %d did not throw", n, n);
    } catch (const std::out_of_range&) {
    }
}

void check_double(int n, double d)
{
    if (!std::isfinite(d)) {
        try {
            const BigInt x(n, d);
            fail("BigInt(%d, %g) did not throw", n, d);
        } catch (const std::domain_error&) {
        }
        return;
    }
    const mpz_class want(d);  // truncates toward zero
    expect(BigInt(n, d), n, want, "BigInt(n, double " + std::to_string(d) + ")");
}

double decode_double(fz::Bytes& in)
{
    static const double specials[] = {0.0, -0.0, 0.5, -0.999, 1.0, -1.0, 2147483648.0, -2147483649.0,
                                      9007199254740993.0, 1e19, -1e19, 1.8446744073709552e19, DBL_MAX, -DBL_MAX,
                                      DBL_MIN, 4.9e-324, HUGE_VAL, -HUGE_VAL, NAN, 3.7e77};
    const std::uint8_t mode = in.u8();
    if (mode % 2) return specials[mode / 2 % (sizeof specials / sizeof specials[0])];
    const std::uint64_t bits = in.u64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fz::Bytes in(data, size);
    const int na = decode_width(in.u8());
    const int nb = (in.u8() & 1) ? na : decode_width(in.u8());
    const mpz_class av = decode_value(in, na);
    const mpz_class bv = decode_value(in, nb);
    const int v = decode_int(in);
    const int s = decode_shift(in, na);
    const int e = decode_exponent(in);
    const double d = decode_double(in);

    const BigInt A = support::make_int(na, av);
    const BigInt B = support::make_int(nb, bv);
    fz::expect_int(A, na, av, "operand a from text");
    fz::expect_int(B, nb, bv, "operand b from text");

    check_binary(A, B);
    check_binary(B, A);
    check_int_forms(A, v);
    check_shifts(A, s);
    check_pow(A, e);
    check_text(A);
    check_widths(A);
    check_double(na, d);

    // Operands are const references everywhere: they must still hold their values.
    fz::expect_int(A, na, av, "operand a after the operations");
    fz::expect_int(B, nb, bv, "operand b after the operations");
    return 0;
}
