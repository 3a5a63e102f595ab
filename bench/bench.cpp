// bigfp_bench: the speed of the library beside MPFR and GMP, in one run.
//
// Every benchmark is named <group>/<operation>/<width>/<library>:
//
//   program  TstFP's twelve timed operations on its operands (a = 12345.6789,
//            b = 987.65), the conversion from a double and decimal text both
//            ways, at widths 16 and 32, beside MPFR at 96 and 224 bits (the
//            mantissa's bits, 8(w - 4)), rounding to nearest.
//   int      BigInt arithmetic, shifts and text at widths 16 to 256 bytes,
//            beside GMP's mpz on the same values (mpz keeps every bit where
//            BigInt keeps the result modulo 256^n); a*b, a/b and decimal
//            output also at 512 and 1024 bytes.
//   growth   a*b, a+b, a/b, sqrt(a), exp(c), log(a), cos(b) and decimal output and
//            input at widths 8 to 1024, beside MPFR at 8(w - 4) bits, on
//            operands whose every mantissa bit may be set: a = 12345.6789 / 7,
//            b = 987.65 / 3 and c = b / 100 as the library computes them at
//            the width, given to MPFR exactly; and a/k, a divided by the
//            integer k = 1234567 (one limb), beside mpfr_div_ui.
//   rounded  the functions rounded once to nearest and the exact ones at
//            widths 16 and 32 on the program's operands (and u = 0.6 for
//            atanh, asin and acos), beside MPFR at 96 and 224 bits, rounding
//            to nearest; e_help and ln2_help beside mpfr_exp(1) and
//            mpfr_const_log2 (which MPFR keeps once computed).
//   assign   c = a + b, a - b, a * b into an existing c, and c += b, c -= b,
//            c *= u, at widths 16 and 32, beside mpfr_op(r, a, b) and
//            mpfr_op(r, r, b).
//   special  tgamma, lgamma, erf and erfc at widths 16 and 32 on c = b / 100
//            (9.8765: erfc's far tail), u = 0.6 and s = -2.3 (the reflection),
//            and fma, remainder and pow(a, u) of two BigFP, beside MPFR at 96
//            and 224 bits, rounding to nearest (MPFR keeps the Bernoulli
//            numbers of its gamma functions once computed; the library
//            computes its coefficients on every call).
//   family   the correctly rounded family in the nearest mode (add, mul, fma,
//            div, sqrt, exp, log, sin, cos, tan, atan, pow) at widths 16, 32,
//            64, 256 and 1024 on the growth's operands, beside MPFR at the
//            width's significant bits, 8(w - 4) - 1, rounding to nearest.
//   extra    library-only figures: comparison, inv, pi_help, log of a huge value.
//   fixed    a*b+c, a*3+1 and sin(c) with BigFP16 and BigFP32 operands
//            (library "fixed") beside BigFP's and MPFR's at 96 and 224 bits.
//   long     long text: to_string(1/3, d) at widths 16 and 32 beside
//            mpfr_get_str of d digits (to nearest, at 8(w - 4) bits), the
//            fixed-point text of 10^(d-10) + 1/3 with no decimals beside
//            mpfr_get_str of its d - 9 digits, and BigInt text out and in
//            beside mpz_get_str and mpz_set_str, for d = 10^4, 10^5 and
//            10^6 digits; BigInt a*b and a/b at 1024 to 65536 bytes (the
//            "long" widths are digit counts for the text, bytes for a*b, a/b).
//   limbs    the limb layer's product (mul with scratch: basecase, Karatsuba,
//            Toom-3 by the count) and division (divrem_large, 2n by n limbs)
//            beside GMP's mpn_mul_n and mpn_tdiv_qr, and the basecase alone,
//            at 16 to 4096 limbs (the width is the limb count).
//
// Operands are made before the timed loop; every result is kept with
// DoNotOptimize. Figures are for reading (bench/perf_report.py turns a run's
// medians into tables and a plot in docs/); nothing asserts a timing.

#include "support/bridge.h"
#include "support/mpfr_bridge.h"
#include "support/text.h"

#include "FP.h"
#include "detail/limbs/Limbs.h"

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kA = 12345.6789, kB = 987.65;

// v, read through a volatile so that the compiler cannot fold it into the
// conversion. (benchmark::DoNotOptimize on a double lvalue lets GCC keep the
// value in a register and read the stack slot uninitialised.)
double opaque(double v)
{
    volatile double x = v;
    return x;
}

// ---- Operands -------------------------------------------------------------------------

using support::Mpfr;
using support::text;

// The program's operands at width w (full = false), or the growth's, and the
// text of a as the library writes it.
struct Operands {
    int w;
    BigFP a, b, c;
    std::string a_text;
    Operands(int width, bool full)
        : w(width), a(w, kA), b(w, kB), c(w, 0), a_text()
    {
        if (full) {
            a = a / 7.0;
            b = b / 3.0;
        }
        c = b / 100.0;
        a_text = text(a);
    }
};

struct Ours : Operands {
    explicit Ours(int w) : Operands(w, false) {}
};
struct OursFull : Operands {
    explicit OursFull(int w) : Operands(w, true) {}
};

// MPFR's operands at the mantissa's precision, the same values as the
// library's, and scratch for two-step operations.
struct MpOperands {
    mpfr_prec_t p;
    int digits;  // those the library writes at this width
    Mpfr a, b, c, half, r, t;
    std::string a_text;
    std::vector<char> buf;
    MpOperands(int w, bool full)
        : p(8 * (w - 4)), digits(2 * (w - 4) - 1), a(p), b(p), c(p), half(p, 0.5), r(p), t(p), a_text(),
          buf(static_cast<std::size_t>(digits) + 8)
    {
        const Operands x(w, full);
        // Exact: the precision holds the mantissa.
        support::to_mpfr(a, x.a);
        support::to_mpfr(b, x.b);
        support::to_mpfr(c, x.c);
        a_text = x.a_text;
        if (mpfr_set_str(t, a_text.c_str(), 10, MPFR_RNDN) != 0) {
            std::fprintf(stderr, "bigfp_bench: MPFR does not read \"%s\"\n", a_text.c_str());
            std::exit(1);
        }
    }
};

struct Theirs : MpOperands {
    explicit Theirs(int w) : MpOperands(w, false) {}
};
struct TheirsFull : MpOperands {
    explicit TheirsFull(int w) : MpOperands(w, true) {}
};

// The growth's a and a divisor of one limb, a term number of the series
// (growth a/k, beside mpfr_div_ui).
constexpr unsigned long kShortDivisor = 1234567;
struct OursShort : OursFull {
    BigFP k;
    explicit OursShort(int w) : OursFull(w), k(w, static_cast<double>(kShortDivisor)) {}
};

// The results written into an existing value: c starts as b / 100, and
// u = a / 12345.6789 (just below 1) is the factor of c *= u, so that the
// repeated product neither overflows nor underflows. MPFR's r starts as c.
struct OursAssign : Operands {
    BigFP u;
    explicit OursAssign(int w) : Operands(w, false), u(a / kA) {}
};
struct TheirsAssign : MpOperands {
    Mpfr u;
    explicit TheirsAssign(int w) : MpOperands(w, false), u(p)
    {
        support::to_mpfr(u, OursAssign(w).u);
        mpfr_set(r, c, MPFR_RNDN);
    }
};

// A BigInt of width n with a dense bit pattern in every digit but the sign.
BigInt dense_int(int n, int seed)
{
    BigInt x(n, 0);
    for (int i = 0; i < 8 * n - 2; i += 7) x = x + (BigInt(n, 1) << i) * (seed + i % 5);
    return x;
}

// a dense, b about half as long: a divisor with a quotient of half the width.
struct OursInt {
    BigInt a, b;
    std::string a_text;
    explicit OursInt(int n) : a(dense_int(n, 3)), b(dense_int(n, 1) >> (4 * n)), a_text(text(a)) {}
};

// The same values in GMP, through the shared bridge.
struct TheirsInt {
    mpz_class a, b, r;
    std::string a_text;
    std::vector<char> buf;
    explicit TheirsInt(int n)
        : a(support::value_of(dense_int(n, 3))), b(support::value_of(dense_int(n, 1) >> (4 * n))), r(),
          a_text(text(dense_int(n, 3))), buf(a_text.size() + 8)
    {
    }
};

// ---- Registration ------------------------------------------------------------------------

std::string name(const char* group, const char* op, int w, const char* lib)
{
    return std::string(group) + "/" + op + "/" + std::to_string(w) + "/" + lib;
}

// op(operands) returns the library's result, which is kept.
template <class Operands, class Op>
void ours(const char* group, const char* op_name, int w, Op op)
{
    benchmark::RegisterBenchmark(name(group, op_name, w, "bigfp").c_str(), [w, op](benchmark::State& s) {
        Operands x(w);
        for (auto _ : s) {
            auto r = op(x);
            benchmark::DoNotOptimize(r);
        }
    });
}

// op(operands) writes its result into the operands' scratch, which is kept.
template <class Operands, class Op>
void theirs(const char* group, const char* op_name, int w, const char* lib, Op op)
{
    benchmark::RegisterBenchmark(name(group, op_name, w, lib).c_str(), [w, op](benchmark::State& s) {
        Operands x(w);
        for (auto _ : s) {
            op(x);
            benchmark::DoNotOptimize(x);
            benchmark::ClobberMemory();
        }
    });
}

void program(int w)
{
    constexpr const char* g = "program";
    using O = Ours;
    using T = Theirs;
    const auto rn = MPFR_RNDN;
    ours<O>(g, "a+b", w, [](const O& x) { return x.a + x.b; });
    theirs<T>(g, "a+b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.a, x.b, rn); });
    ours<O>(g, "a-b", w, [](const O& x) { return x.a - x.b; });
    theirs<T>(g, "a-b", w, "mpfr", [=](T& x) { mpfr_sub(x.r, x.a, x.b, rn); });
    ours<O>(g, "a*b", w, [](const O& x) { return x.a * x.b; });
    theirs<T>(g, "a*b", w, "mpfr", [=](T& x) { mpfr_mul(x.r, x.a, x.b, rn); });
    ours<O>(g, "a+b", w, [](const O& x) { return x.a + x.b; });
    theirs<T>(g, "a+b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.a, x.b, rn); });
    ours<O>(g, "a/b", w, [](const O& x) { return x.a / x.b; });
    theirs<T>(g, "a/b", w, "mpfr", [=](T& x) { mpfr_div(x.r, x.a, x.b, rn); });
    ours<O>(g, "sqrt(a)", w, [](const O& x) { return sqrt(x.a); });
    theirs<T>(g, "sqrt(a)", w, "mpfr", [=](T& x) { mpfr_sqrt(x.r, x.a, rn); });
    ours<O>(g, "pow(a,4)", w, [](const O& x) { return pow(x.a, 4); });
    theirs<T>(g, "pow(a,4)", w, "mpfr", [=](T& x) { mpfr_pow_ui(x.r, x.a, 4, rn); });
    ours<O>(g, "pow(a,0.5)", w, [](const O& x) { return pow(x.a, 0.5); });
    theirs<T>(g, "pow(a,0.5)", w, "mpfr", [=](T& x) { mpfr_pow(x.r, x.a, x.half, rn); });
    ours<O>(g, "exp(b/100)", w, [](const O& x) { return exp(x.b / 100.0); });
    theirs<T>(g, "exp(b/100)", w, "mpfr", [=](T& x) {
        mpfr_div_d(x.t, x.b, 100.0, rn);
        mpfr_exp(x.r, x.t, rn);
    });
    ours<O>(g, "log(a)", w, [](const O& x) { return log(x.a); });
    theirs<T>(g, "log(a)", w, "mpfr", [=](T& x) { mpfr_log(x.r, x.a, rn); });
    ours<O>(g, "cos(b)", w, [](const O& x) { return cos(x.b); });
    theirs<T>(g, "cos(b)", w, "mpfr", [=](T& x) { mpfr_cos(x.r, x.b, rn); });
    ours<O>(g, "sin(b)", w, [](const O& x) { return sin(x.b); });
    theirs<T>(g, "sin(b)", w, "mpfr", [=](T& x) { mpfr_sin(x.r, x.b, rn); });
    ours<O>(g, "tan(b)", w, [](const O& x) { return tan(x.b); });
    theirs<T>(g, "tan(b)", w, "mpfr", [=](T& x) { mpfr_tan(x.r, x.b, rn); });
    // A new value from a double; MPFR's new value allocates its limbs.
    ours<O>(g, "from_double", w, [](const O& x) {
        const double d = opaque(kA);
        return BigFP(x.w, d);
    });
    theirs<T>(g, "from_double", w, "mpfr", [=](T& x) {
        const double d = opaque(kA);
        mpfr_t v;
        mpfr_init2(v, x.p);
        mpfr_set_d(v, d, rn);
        benchmark::DoNotOptimize(v);
        mpfr_clear(v);
    });
    // A double assigned to an existing value.
    ours<O>(g, "assign_double", w, [](O& x) {
        const double d = opaque(kA);
        x.c = d;
        benchmark::DoNotOptimize(x.c);
        return 0;
    });
    theirs<T>(g, "assign_double", w, "mpfr", [=](T& x) {
        const double d = opaque(kA);
        mpfr_set_d(x.r, d, rn);
    });
    ours<O>(g, "decimal_out", w, [](const O& x) { return text(x.a); });
    theirs<T>(g, "decimal_out", w, "mpfr", [=](T& x) {
        mpfr_exp_t e = 0;
        mpfr_get_str(x.buf.data(), &e, 10, static_cast<std::size_t>(x.digits), x.a, rn);
    });
    ours<O>(g, "decimal_in", w, [](const O& x) { return BigFP(x.w, x.a_text.c_str()); });
    theirs<T>(g, "decimal_in", w, "mpfr", [=](T& x) { mpfr_set_str(x.r, x.a_text.c_str(), 10, rn); });
}

// What users write most, into an existing value: c = a op b and c op= b,
// beside mpfr_op(r, a, b) and mpfr_op(r, r, b).
void assign(int w)
{
    constexpr const char* g = "assign";
    using O = OursAssign;
    using T = TheirsAssign;
    const auto rn = MPFR_RNDN;
    const auto keep = [](O& x) {
        benchmark::DoNotOptimize(x.c);
        return 0;
    };
    ours<O>(g, "c=a+b", w, [=](O& x) { return x.c = x.a + x.b, keep(x); });
    theirs<T>(g, "c=a+b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.a, x.b, rn); });
    ours<O>(g, "c=a-b", w, [=](O& x) { return x.c = x.a - x.b, keep(x); });
    theirs<T>(g, "c=a-b", w, "mpfr", [=](T& x) { mpfr_sub(x.r, x.a, x.b, rn); });
    ours<O>(g, "c=a*b", w, [=](O& x) { return x.c = x.a * x.b, keep(x); });
    theirs<T>(g, "c=a*b", w, "mpfr", [=](T& x) { mpfr_mul(x.r, x.a, x.b, rn); });
    ours<O>(g, "c+=b", w, [=](O& x) { return x.c += x.b, keep(x); });
    theirs<T>(g, "c+=b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.r, x.b, rn); });
    ours<O>(g, "c-=b", w, [=](O& x) { return x.c -= x.b, keep(x); });
    theirs<T>(g, "c-=b", w, "mpfr", [=](T& x) { mpfr_sub(x.r, x.r, x.b, rn); });
    ours<O>(g, "c*=u", w, [=](O& x) { return x.c *= x.u, keep(x); });
    theirs<T>(g, "c*=u", w, "mpfr", [=](T& x) { mpfr_mul(x.r, x.r, x.u, rn); });
}

// BigInt a*b, a/b and decimal output, the operations of the growth with the width.
void integers_wide(int n)
{
    constexpr const char* g = "int";
    using O = OursInt;
    using T = TheirsInt;
    ours<O>(g, "a*b", n, [](const O& x) { return x.a * x.b; });
    theirs<T>(g, "a*b", n, "gmp", [](T& x) { mpz_mul(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a/b", n, [](const O& x) { return x.a / x.b; });
    theirs<T>(g, "a/b", n, "gmp", [](T& x) { mpz_tdiv_q(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "decimal_out", n, [](const O& x) { return text(x.a); });
    theirs<T>(g, "decimal_out", n, "gmp", [](T& x) { mpz_get_str(x.buf.data(), 10, x.a.get_mpz_t()); });
}

void integers(int n)
{
    constexpr const char* g = "int";
    using O = OursInt;
    using T = TheirsInt;
    ours<O>(g, "a+b", n, [](const O& x) { return x.a + x.b; });
    theirs<T>(g, "a+b", n, "gmp", [](T& x) { mpz_add(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a-b", n, [](const O& x) { return x.a - x.b; });
    theirs<T>(g, "a-b", n, "gmp", [](T& x) { mpz_sub(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a*b", n, [](const O& x) { return x.a * x.b; });
    theirs<T>(g, "a*b", n, "gmp", [](T& x) { mpz_mul(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a/b", n, [](const O& x) { return x.a / x.b; });
    theirs<T>(g, "a/b", n, "gmp", [](T& x) { mpz_tdiv_q(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a%b", n, [](const O& x) { return x.a % x.b; });
    theirs<T>(g, "a%b", n, "gmp", [](T& x) { mpz_tdiv_r(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours<O>(g, "a<<13", n, [](const O& x) { return x.a << 13; });
    theirs<T>(g, "a<<13", n, "gmp", [](T& x) { mpz_mul_2exp(x.r.get_mpz_t(), x.a.get_mpz_t(), 13); });
    ours<O>(g, "a>>13", n, [](const O& x) { return x.a >> 13; });
    theirs<T>(g, "a>>13", n, "gmp", [](T& x) { mpz_fdiv_q_2exp(x.r.get_mpz_t(), x.a.get_mpz_t(), 13); });
    ours<O>(g, "pow(b,3)", n, [](const O& x) { return pow(x.b, 3); });
    theirs<T>(g, "pow(b,3)", n, "gmp", [](T& x) { mpz_pow_ui(x.r.get_mpz_t(), x.b.get_mpz_t(), 3); });
    ours<O>(g, "decimal_out", n, [](const O& x) { return text(x.a); });
    theirs<T>(g, "decimal_out", n, "gmp", [](T& x) { mpz_get_str(x.buf.data(), 10, x.a.get_mpz_t()); });
    ours<O>(g, "to_string", n, [](const O& x) { return to_string(x.a); });
    theirs<T>(g, "to_string", n, "gmp", [](T& x) { mpz_get_str(x.buf.data(), 10, x.a.get_mpz_t()); });
    ours<O>(g, "decimal_in", n, [n](const O& x) { return BigInt(n, x.a_text.c_str()); });
    theirs<T>(g, "decimal_in", n, "gmp", [](T& x) { mpz_set_str(x.r.get_mpz_t(), x.a_text.c_str(), 10); });
}

void growth(int w)
{
    constexpr const char* g = "growth";
    using O = OursFull;
    using T = TheirsFull;
    const auto rn = MPFR_RNDN;
    ours<O>(g, "a*b", w, [](const O& x) { return x.a * x.b; });
    theirs<T>(g, "a*b", w, "mpfr", [=](T& x) { mpfr_mul(x.r, x.a, x.b, rn); });
    ours<O>(g, "a+b", w, [](const O& x) { return x.a + x.b; });
    theirs<T>(g, "a+b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.a, x.b, rn); });
    ours<O>(g, "a/b", w, [](const O& x) { return x.a / x.b; });
    theirs<T>(g, "a/b", w, "mpfr", [=](T& x) { mpfr_div(x.r, x.a, x.b, rn); });
    ours<OursShort>(g, "a/k", w, [](const OursShort& x) { return x.a / x.k; });
    theirs<T>(g, "a/k", w, "mpfr", [=](T& x) { mpfr_div_ui(x.r, x.a, kShortDivisor, rn); });
    ours<O>(g, "sqrt(a)", w, [](const O& x) { return sqrt(x.a); });
    theirs<T>(g, "sqrt(a)", w, "mpfr", [=](T& x) { mpfr_sqrt(x.r, x.a, rn); });
    ours<O>(g, "exp(c)", w, [](const O& x) { return exp(x.c); });
    theirs<T>(g, "exp(c)", w, "mpfr", [=](T& x) { mpfr_exp(x.r, x.c, rn); });
    ours<O>(g, "log(a)", w, [](const O& x) { return log(x.a); });
    theirs<T>(g, "log(a)", w, "mpfr", [=](T& x) { mpfr_log(x.r, x.a, rn); });
    ours<O>(g, "cos(b)", w, [](const O& x) { return cos(x.b); });
    theirs<T>(g, "cos(b)", w, "mpfr", [=](T& x) { mpfr_cos(x.r, x.b, rn); });
    ours<O>(g, "decimal_out", w, [](const O& x) { return text(x.a); });
    theirs<T>(g, "decimal_out", w, "mpfr", [=](T& x) {
        mpfr_exp_t e = 0;
        mpfr_get_str(x.buf.data(), &e, 10, static_cast<std::size_t>(x.digits), x.a, rn);
    });
    ours<O>(g, "decimal_in", w, [](const O& x) { return BigFP(x.w, x.a_text.c_str()); });
    theirs<T>(g, "decimal_in", w, "mpfr", [=](T& x) { mpfr_set_str(x.r, x.a_text.c_str(), 10, rn); });
}

// The value that log takes its most halvings for: 10^300000000.
struct Huge {
    BigFP x;
    explicit Huge(int w) : x(w, "1E300000000") {}
};

// The program's operands and u = 0.6, for the functions rounded to nearest.
struct OursRounded : Operands {
    BigFP u;
    explicit OursRounded(int w) : Operands(w, false), u(w, 0.6) {}
};
struct TheirsRounded : MpOperands {
    Mpfr u, one;
    explicit TheirsRounded(int w) : MpOperands(w, false), u(p, 0.6), one(p, 1.0) {}
};

void rounded(int w)
{
    constexpr const char* g = "rounded";
    using O = OursRounded;
    using T = TheirsRounded;
    const auto rn = MPFR_RNDN;
    ours<O>(g, "cbrt(a)", w, [](const O& x) { return cbrt(x.a); });
    theirs<T>(g, "cbrt(a)", w, "mpfr", [=](T& x) { mpfr_cbrt(x.r, x.a, rn); });
    ours<O>(g, "hypot(a,b)", w, [](const O& x) { return hypot(x.a, x.b); });
    theirs<T>(g, "hypot(a,b)", w, "mpfr", [=](T& x) { mpfr_hypot(x.r, x.a, x.b, rn); });
    ours<O>(g, "exp2(c)", w, [](const O& x) { return exp2(x.c); });
    theirs<T>(g, "exp2(c)", w, "mpfr", [=](T& x) { mpfr_exp2(x.r, x.c, rn); });
    ours<O>(g, "expm1(c)", w, [](const O& x) { return expm1(x.c); });
    theirs<T>(g, "expm1(c)", w, "mpfr", [=](T& x) { mpfr_expm1(x.r, x.c, rn); });
    ours<O>(g, "log2(a)", w, [](const O& x) { return log2(x.a); });
    theirs<T>(g, "log2(a)", w, "mpfr", [=](T& x) { mpfr_log2(x.r, x.a, rn); });
    ours<O>(g, "log10(a)", w, [](const O& x) { return log10(x.a); });
    theirs<T>(g, "log10(a)", w, "mpfr", [=](T& x) { mpfr_log10(x.r, x.a, rn); });
    ours<O>(g, "log1p(c)", w, [](const O& x) { return log1p(x.c); });
    theirs<T>(g, "log1p(c)", w, "mpfr", [=](T& x) { mpfr_log1p(x.r, x.c, rn); });
    ours<O>(g, "sinh(c)", w, [](const O& x) { return sinh(x.c); });
    theirs<T>(g, "sinh(c)", w, "mpfr", [=](T& x) { mpfr_sinh(x.r, x.c, rn); });
    ours<O>(g, "cosh(c)", w, [](const O& x) { return cosh(x.c); });
    theirs<T>(g, "cosh(c)", w, "mpfr", [=](T& x) { mpfr_cosh(x.r, x.c, rn); });
    ours<O>(g, "tanh(c)", w, [](const O& x) { return tanh(x.c); });
    theirs<T>(g, "tanh(c)", w, "mpfr", [=](T& x) { mpfr_tanh(x.r, x.c, rn); });
    ours<O>(g, "asinh(a)", w, [](const O& x) { return asinh(x.a); });
    theirs<T>(g, "asinh(a)", w, "mpfr", [=](T& x) { mpfr_asinh(x.r, x.a, rn); });
    ours<O>(g, "acosh(a)", w, [](const O& x) { return acosh(x.a); });
    theirs<T>(g, "acosh(a)", w, "mpfr", [=](T& x) { mpfr_acosh(x.r, x.a, rn); });
    ours<O>(g, "atanh(u)", w, [](const O& x) { return atanh(x.u); });
    theirs<T>(g, "atanh(u)", w, "mpfr", [=](T& x) { mpfr_atanh(x.r, x.u, rn); });
    ours<O>(g, "atan(c)", w, [](const O& x) { return atan(x.c); });
    theirs<T>(g, "atan(c)", w, "mpfr", [=](T& x) { mpfr_atan(x.r, x.c, rn); });
    ours<O>(g, "atan2(b,a)", w, [](const O& x) { return atan2(x.b, x.a); });
    theirs<T>(g, "atan2(b,a)", w, "mpfr", [=](T& x) { mpfr_atan2(x.r, x.b, x.a, rn); });
    ours<O>(g, "asin(u)", w, [](const O& x) { return asin(x.u); });
    theirs<T>(g, "asin(u)", w, "mpfr", [=](T& x) { mpfr_asin(x.r, x.u, rn); });
    ours<O>(g, "acos(u)", w, [](const O& x) { return acos(x.u); });
    theirs<T>(g, "acos(u)", w, "mpfr", [=](T& x) { mpfr_acos(x.r, x.u, rn); });
    ours<O>(g, "e_help", w, [](const O& x) { return e_help(x.w); });
    theirs<T>(g, "e_help", w, "mpfr", [=](T& x) { mpfr_exp(x.r, x.one, rn); });
    ours<O>(g, "ln2_help", w, [](const O& x) { return ln2_help(x.w); });
    theirs<T>(g, "ln2_help", w, "mpfr", [=](T& x) { mpfr_const_log2(x.r, rn); });
    ours<O>(g, "floor(a)", w, [](const O& x) { return floor(x.a); });
    theirs<T>(g, "floor(a)", w, "mpfr", [=](T& x) { mpfr_floor(x.r, x.a); });
    ours<O>(g, "ceil(a)", w, [](const O& x) { return ceil(x.a); });
    theirs<T>(g, "ceil(a)", w, "mpfr", [=](T& x) { mpfr_ceil(x.r, x.a); });
    ours<O>(g, "round(a)", w, [](const O& x) { return round(x.a); });
    theirs<T>(g, "round(a)", w, "mpfr", [=](T& x) { mpfr_round(x.r, x.a); });
    ours<O>(g, "fmod(a,b)", w, [](const O& x) { return fmod(x.a, x.b); });
    theirs<T>(g, "fmod(a,b)", w, "mpfr", [=](T& x) { mpfr_fmod(x.r, x.a, x.b, rn); });
    ours<O>(g, "frexp(a)", w, [](const O& x) {
        int e = 0;
        return frexp(x.a, &e);
    });
    theirs<T>(g, "frexp(a)", w, "mpfr", [=](T& x) {
        mpfr_exp_t e = 0;
        mpfr_frexp(&e, x.r, x.a, rn);
    });
}

// The rounded operands and s = -2.3, for the gamma and error functions.
struct OursSpecial : OursRounded {
    BigFP s;
    explicit OursSpecial(int w) : OursRounded(w), s(w, -2.3) {}
};
struct TheirsSpecial : TheirsRounded {
    Mpfr s;
    explicit TheirsSpecial(int w) : TheirsRounded(w), s(p, -2.3) {}
};

void special(int w)
{
    constexpr const char* g = "special";
    using O = OursSpecial;
    using T = TheirsSpecial;
    const auto rn = MPFR_RNDN;
    ours<O>(g, "tgamma(c)", w, [](const O& x) { return tgamma(x.c); });
    theirs<T>(g, "tgamma(c)", w, "mpfr", [=](T& x) { mpfr_gamma(x.r, x.c, rn); });
    ours<O>(g, "tgamma(u)", w, [](const O& x) { return tgamma(x.u); });
    theirs<T>(g, "tgamma(u)", w, "mpfr", [=](T& x) { mpfr_gamma(x.r, x.u, rn); });
    ours<O>(g, "tgamma(s)", w, [](const O& x) { return tgamma(x.s); });
    theirs<T>(g, "tgamma(s)", w, "mpfr", [=](T& x) { mpfr_gamma(x.r, x.s, rn); });
    ours<O>(g, "lgamma(c)", w, [](const O& x) { return lgamma(x.c); });
    theirs<T>(g, "lgamma(c)", w, "mpfr", [=](T& x) {
        int sign = 0;
        mpfr_lgamma(x.r, &sign, x.c, rn);
    });
    ours<O>(g, "lgamma(a)", w, [](const O& x) { return lgamma(x.a); });
    theirs<T>(g, "lgamma(a)", w, "mpfr", [=](T& x) {
        int sign = 0;
        mpfr_lgamma(x.r, &sign, x.a, rn);
    });
    ours<O>(g, "lgamma(s)", w, [](const O& x) { return lgamma(x.s); });
    theirs<T>(g, "lgamma(s)", w, "mpfr", [=](T& x) {
        int sign = 0;
        mpfr_lgamma(x.r, &sign, x.s, rn);
    });
    ours<O>(g, "erf(u)", w, [](const O& x) { return erf(x.u); });
    theirs<T>(g, "erf(u)", w, "mpfr", [=](T& x) { mpfr_erf(x.r, x.u, rn); });
    ours<O>(g, "erf(c)", w, [](const O& x) { return erf(x.c); });
    theirs<T>(g, "erf(c)", w, "mpfr", [=](T& x) { mpfr_erf(x.r, x.c, rn); });
    ours<O>(g, "erfc(u)", w, [](const O& x) { return erfc(x.u); });
    theirs<T>(g, "erfc(u)", w, "mpfr", [=](T& x) { mpfr_erfc(x.r, x.u, rn); });
    ours<O>(g, "erfc(c)", w, [](const O& x) { return erfc(x.c); });
    theirs<T>(g, "erfc(c)", w, "mpfr", [=](T& x) { mpfr_erfc(x.r, x.c, rn); });
    ours<O>(g, "fma(a,b,c)", w, [](const O& x) { return fma(x.a, x.b, x.c); });
    theirs<T>(g, "fma(a,b,c)", w, "mpfr", [=](T& x) { mpfr_fma(x.r, x.a, x.b, x.c, rn); });
    ours<O>(g, "remainder(a,b)", w, [](const O& x) { return remainder(x.a, x.b); });
    theirs<T>(g, "remainder(a,b)", w, "mpfr", [=](T& x) { mpfr_remainder(x.r, x.a, x.b, rn); });
    ours<O>(g, "pow(a,u)", w, [](const O& x) { return pow(x.a, x.u); });
    theirs<T>(g, "pow(a,u)", w, "mpfr", [=](T& x) { mpfr_pow(x.r, x.a, x.u, rn); });
}

// The growth's operands for the rounded family, and MPFR's at the width's
// significant bits (the operands' K bits fit them exactly).
struct OursFamily : Operands {
    explicit OursFamily(int w) : Operands(w, true) {}
};
struct TheirsFamily {
    mpfr_prec_t p;
    Mpfr a, b, c, r;
    explicit TheirsFamily(int w) : p(8 * (w - 4) - 1), a(p), b(p), c(p), r(p)
    {
        const Operands x(w, true);
        support::to_mpfr(a, x.a);
        support::to_mpfr(b, x.b);
        support::to_mpfr(c, x.c);
    }
};

void family(int w)
{
    constexpr const char* g = "family";
    using O = OursFamily;
    using T = TheirsFamily;
    const auto rn = MPFR_RNDN;
    const auto n = std::round_to_nearest;
    ours<O>(g, "a+b", w, [=](const O& x) { return add(x.a, x.b, n); });
    theirs<T>(g, "a+b", w, "mpfr", [=](T& x) { mpfr_add(x.r, x.a, x.b, rn); });
    ours<O>(g, "a*b", w, [=](const O& x) { return mul(x.a, x.b, n); });
    theirs<T>(g, "a*b", w, "mpfr", [=](T& x) { mpfr_mul(x.r, x.a, x.b, rn); });
    ours<O>(g, "fma(a,b,c)", w, [=](const O& x) { return fma(x.a, x.b, x.c, n); });
    theirs<T>(g, "fma(a,b,c)", w, "mpfr", [=](T& x) { mpfr_fma(x.r, x.a, x.b, x.c, rn); });
    ours<O>(g, "a/b", w, [=](const O& x) { return div(x.a, x.b, n); });
    theirs<T>(g, "a/b", w, "mpfr", [=](T& x) { mpfr_div(x.r, x.a, x.b, rn); });
    ours<O>(g, "sqrt(a)", w, [=](const O& x) { return sqrt(x.a, n); });
    theirs<T>(g, "sqrt(a)", w, "mpfr", [=](T& x) { mpfr_sqrt(x.r, x.a, rn); });
    ours<O>(g, "exp(c)", w, [=](const O& x) { return exp(x.c, n); });
    theirs<T>(g, "exp(c)", w, "mpfr", [=](T& x) { mpfr_exp(x.r, x.c, rn); });
    ours<O>(g, "log(a)", w, [=](const O& x) { return log(x.a, n); });
    theirs<T>(g, "log(a)", w, "mpfr", [=](T& x) { mpfr_log(x.r, x.a, rn); });
    ours<O>(g, "sin(b)", w, [=](const O& x) { return sin(x.b, n); });
    theirs<T>(g, "sin(b)", w, "mpfr", [=](T& x) { mpfr_sin(x.r, x.b, rn); });
    ours<O>(g, "cos(b)", w, [=](const O& x) { return cos(x.b, n); });
    theirs<T>(g, "cos(b)", w, "mpfr", [=](T& x) { mpfr_cos(x.r, x.b, rn); });
    ours<O>(g, "tan(b)", w, [=](const O& x) { return tan(x.b, n); });
    theirs<T>(g, "tan(b)", w, "mpfr", [=](T& x) { mpfr_tan(x.r, x.b, rn); });
    ours<O>(g, "atan(c)", w, [=](const O& x) { return atan(x.c, n); });
    theirs<T>(g, "atan(c)", w, "mpfr", [=](T& x) { mpfr_atan(x.r, x.c, rn); });
    ours<O>(g, "pow(a,c)", w, [=](const O& x) { return pow(x.a, x.c, n); });
    theirs<T>(g, "pow(a,c)", w, "mpfr", [=](T& x) { mpfr_pow(x.r, x.a, x.c, rn); });
}

void extra(int w)
{
    constexpr const char* g = "extra";
    using O = Ours;
    ours<O>(g, "a<b", w, [](const O& x) { return x.a < x.b; });
    ours<O>(g, "inv(a)", w, [](const O& x) { return inv(x.a); });
    ours<O>(g, "pi_help", w, [](const O& x) { return pi_help(x.w); });
    ours<Huge>(g, "log(1e300000000)", w, [](const Huge& h) { return log(h.x); });
}

// The fixed widths beside BigFP and MPFR on the same expressions (library
// "fixed": BigFP16 or BigFP32 operands, whose forms build each result in
// place and take the double forms for small integers).
template <class F>
struct Fixed {
    F a, b, c;
    explicit Fixed(const Ours& x) : a(x.a), b(x.b), c(x.c) {}
};

template <class F, class Op>
void fixed_form(const char* op_name, Op op)
{
    constexpr int w = F::fixed_width;
    benchmark::RegisterBenchmark(name("fixed", op_name, w, "fixed").c_str(), [op](benchmark::State& s) {
        const Fixed<F> x{Ours(w)};
        for (auto _ : s) {
            auto r = op(x);
            benchmark::DoNotOptimize(r);
        }
    });
}

template <class F>
void fixed(int w)
{
    constexpr const char* g = "fixed";
    using O = Ours;
    using T = Theirs;
    using X = Fixed<F>;
    const auto rn = MPFR_RNDN;
    ours<O>(g, "a*b+c", w, [](const O& x) { return x.a * x.b + x.c; });
    fixed_form<F>("a*b+c", [](const X& x) { return x.a * x.b + x.c; });
    theirs<T>(g, "a*b+c", w, "mpfr", [=](T& x) {
        mpfr_mul(x.t, x.a, x.b, rn);
        mpfr_add(x.r, x.t, x.c, rn);
    });
    ours<O>(g, "a*3+1", w, [](const O& x) { return x.a * 3 + 1; });
    fixed_form<F>("a*3+1", [](const X& x) { return x.a * 3 + 1; });
    theirs<T>(g, "a*3+1", w, "mpfr", [=](T& x) {
        mpfr_mul_ui(x.t, x.a, 3, rn);
        mpfr_add_ui(x.r, x.t, 1, rn);
    });
    ours<O>(g, "sin(c)", w, [](const O& x) { return sin(x.c); });
    fixed_form<F>("sin(c)", [](const X& x) { return sin(x.c); });
    theirs<T>(g, "sin(c)", w, "mpfr", [=](T& x) { mpfr_sin(x.r, x.c, rn); });
}

// ---- Long text ----------------------------------------------------------------------

// One third at width w and the fixed-point value 10^(d-10) + 1/3.
struct OursLong {
    BigFP third, big;
    explicit OursLong(int w, int d) : third(BigFP(w, 1) / BigFP(w, 3)), big(w, ("1E" + std::to_string(d - 10)).c_str())
    {
        big = big + third;
    }
};
struct TheirsLong {
    Mpfr third, big;
    std::vector<char> buf;
    explicit TheirsLong(int w, int d) : third(8 * (w - 4)), big(8 * (w - 4)), buf(static_cast<std::size_t>(d) + 16)
    {
        const OursLong x(w, d);
        support::to_mpfr(third, x.third);
        support::to_mpfr(big, x.big);
    }
};

// A BigInt of d digits at the narrowest width that holds it, and its text.
struct OursLongInt {
    int n;
    BigInt a;
    std::string a_text;
    explicit OursLongInt(int d)
        : n(static_cast<int>(d * 3.3219280948873623 / 8) + 8), a(n, 0), a_text(std::string(1, '7') + std::string(static_cast<std::size_t>(d - 1), '3'))
    {
        for (std::size_t i = 1; i < a_text.size(); i += 7) a_text[i] = static_cast<char>('0' + i % 10);
        a = BigInt(n, a_text.c_str());
    }
};
struct TheirsLongInt {
    mpz_class a, r;
    std::string a_text;
    std::vector<char> buf;
    explicit TheirsLongInt(int d) : a(), r(), a_text(OursLongInt(d).a_text), buf(a_text.size() + 8)
    {
        a.set_str(a_text, 10);
    }
};

template <class Operands, class Op>
void ours_long(const char* op_name, int w, int d, Op op)
{
    const std::string label = std::string(op_name) + "/" + std::to_string(d);
    benchmark::RegisterBenchmark(name("long", label.c_str(), w, "bigfp").c_str(), [w, d, op](benchmark::State& s) {
        Operands x(w, d);
        for (auto _ : s) {
            auto r = op(x, d);
            benchmark::DoNotOptimize(r);
        }
    })->Unit(benchmark::kMillisecond);
}

template <class Operands, class Op>
void theirs_long(const char* op_name, int w, int d, const char* lib, Op op)
{
    const std::string label = std::string(op_name) + "/" + std::to_string(d);
    benchmark::RegisterBenchmark(name("long", label.c_str(), w, lib).c_str(), [w, d, op](benchmark::State& s) {
        Operands x(w, d);
        for (auto _ : s) {
            op(x, d);
            benchmark::DoNotOptimize(x);
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMillisecond);
}

struct OursLongIntAt : OursLongInt {
    OursLongIntAt(int, int d) : OursLongInt(d) {}
};
struct TheirsLongIntAt : TheirsLongInt {
    TheirsLongIntAt(int, int d) : TheirsLongInt(d) {}
};

// a dense at n bytes, b about half as long.
struct OursWide {
    BigInt a, b;
    OursWide(int n, int) : a(dense_int(n, 3)), b(dense_int(n, 1) >> (4 * n)) {}
};
struct TheirsWide {
    mpz_class a, b, r;
    TheirsWide(int n, int) : a(support::value_of(dense_int(n, 3))), b(support::value_of(dense_int(n, 1) >> (4 * n))), r() {}
};

void long_text(int d)
{
    const auto rn = MPFR_RNDN;
    for (const int w : {16, 32}) {
        ours_long<OursLong>("to_string", w, d, [](const OursLong& x, int k) { return to_string(x.third, k); });
        theirs_long<TheirsLong>("to_string", w, d, "mpfr", [=](TheirsLong& x, int k) {
            mpfr_exp_t e = 0;
            mpfr_get_str(x.buf.data(), &e, 10, static_cast<std::size_t>(k), x.third, rn);
        });
        ours_long<OursLong>("fixed", w, d, [](const OursLong& x, int) {
            std::ostringstream os;
            os << std::fixed << std::setprecision(0) << x.big;
            return os.str();
        });
        theirs_long<TheirsLong>("fixed", w, d, "mpfr", [=](TheirsLong& x, int k) {
            mpfr_exp_t e = 0;
            mpfr_get_str(x.buf.data(), &e, 10, static_cast<std::size_t>(k - 9), x.big, rn);
        });
    }
    ours_long<OursLongIntAt>("int_out", 0, d, [](const OursLongIntAt& x, int) { return to_string(x.a); });
    theirs_long<TheirsLongIntAt>("int_out", 0, d, "gmp",
                                 [](TheirsLongIntAt& x, int) { mpz_get_str(x.buf.data(), 10, x.a.get_mpz_t()); });
    ours_long<OursLongIntAt>("int_in", 0, d, [](const OursLongIntAt& x, int) { return BigInt(x.n, x.a_text.c_str()); });
    theirs_long<TheirsLongIntAt>("int_in", 0, d, "gmp",
                                 [](TheirsLongIntAt& x, int) { mpz_set_str(x.r.get_mpz_t(), x.a_text.c_str(), 10); });
}

void long_int(int n)
{
    ours_long<OursWide>("int_a*b", n, 0, [](const OursWide& x, int) { return x.a * x.b; });
    theirs_long<TheirsWide>("int_a*b", n, 0, "gmp",
                            [](TheirsWide& x, int) { mpz_mul(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
    ours_long<OursWide>("int_a/b", n, 0, [](const OursWide& x, int) { return x.a / x.b; });
    theirs_long<TheirsWide>("int_a/b", n, 0, "gmp",
                            [](TheirsWide& x, int) { mpz_tdiv_q(x.r.get_mpz_t(), x.a.get_mpz_t(), x.b.get_mpz_t()); });
}

// ---- The limb layer ------------------------------------------------------------------

// a, b of n limbs (b dense), a 2n-limb dividend, scratch and results.
struct LimbOperands {
    int n;
    std::vector<bigfp::detail::u64> a, b, u, r, q, ws;
    explicit LimbOperands(int count)
        : n(count), a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n)), u(2 * static_cast<std::size_t>(n)),
          r(2 * static_cast<std::size_t>(n)), q(static_cast<std::size_t>(n) + 1),
          ws(static_cast<std::size_t>(std::max(bigfp::detail::mul_scratch(n, n),
                                               bigfp::detail::divrem_large_scratch(2 * n, n))) + 1)
    {
        bigfp::detail::u64 x = 0x9E3779B97F4A7C15u;
        for (auto* v : {&a, &b, &u})
            for (auto& limb : *v) limb = x = x * 6364136223846793005u + 1442695040888963407u;
        b.back() |= bigfp::detail::u64{1} << 63;
    }
};

template <class Op>
void limb_bench(const char* op_name, int n, const char* lib, Op op)
{
    benchmark::RegisterBenchmark(name("limbs", op_name, n, lib).c_str(), [n, op](benchmark::State& s) {
        LimbOperands x(n);
        for (auto _ : s) {
            op(x);
            benchmark::DoNotOptimize(x.r.data());
            benchmark::DoNotOptimize(x.q.data());
            benchmark::ClobberMemory();
        }
    });
}

void limbs(int n)
{
    namespace d = bigfp::detail;
    using L = LimbOperands;
    auto mp = [](std::vector<d::u64>& v) { return reinterpret_cast<mp_limb_t*>(v.data()); };
    limb_bench("mul", n, "bigfp", [](L& x) { d::mul(x.r.data(), x.a.data(), x.n, x.b.data(), x.n, x.ws.data()); });
    limb_bench("mul", n, "gmp", [mp](L& x) { mpn_mul_n(mp(x.r), mp(x.a), mp(x.b), x.n); });
    limb_bench("mul_basecase", n, "bigfp", [](L& x) { d::mul_basecase(x.r.data(), x.a.data(), x.n, x.b.data(), x.n); });
    limb_bench("mul_basecase", n, "gmp", [mp](L& x) { mpn_mul_n(mp(x.r), mp(x.a), mp(x.b), x.n); });
    limb_bench("divrem", n, "bigfp", [](L& x) {
        d::divrem_large(x.q.data(), x.r.data(), x.u.data(), 2 * x.n, x.b.data(), x.n, x.ws.data());
    });
    limb_bench("divrem", n, "gmp", [mp](L& x) { mpn_tdiv_qr(mp(x.q), mp(x.r), 0, mp(x.u), 2 * x.n, mp(x.b), x.n); });
}

}  // namespace

int main(int argc, char** argv)
{
    for (const int w : {16, 32}) program(w);
    for (const int w : {16, 32}) assign(w);
    for (const int n : {16, 32, 64, 128, 256}) integers(n);
    for (const int n : {512, 1024}) integers_wide(n);
    for (const int w : {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 512, 1024}) growth(w);
    for (const int w : {16, 32}) rounded(w);
    for (const int w : {16, 32}) special(w);
    for (const int w : {16, 32, 64, 256, 1024}) family(w);
    for (const int w : {16, 32, 64}) extra(w);
    fixed<BigFP16>(16);
    fixed<BigFP32>(32);
    for (const int d : {10000, 100000, 1000000}) long_text(d);
    for (const int n : {1024, 4096, 16384, 65536}) long_int(n);
    for (const int n : {16, 24, 32, 48, 64, 128, 160, 256, 512, 1024, 4096}) limbs(n);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
