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
//            BigInt keeps the result modulo 256^n).
//   growth   a*b, a/b, sqrt(a), exp(c) and decimal output at widths 8 to 256,
//            beside MPFR at 8(w - 4) bits, on operands whose every mantissa bit
//            may be set: a = 12345.6789 / 7, b = 987.65 / 3 and c = b / 100 as
//            the library computes them at the width, given to MPFR exactly.
//   rounded  the functions rounded once to nearest and the exact ones at
//            widths 16 and 32 on the program's operands (and u = 0.6 for
//            atanh, asin and acos), beside MPFR at 96 and 224 bits, rounding
//            to nearest; e_help and ln2_help beside mpfr_exp(1) and
//            mpfr_const_log2 (which MPFR keeps once computed).
//   family   the correctly rounded family in the nearest mode (add, mul, fma,
//            div, sqrt, exp, log, sin, cos, tan, atan, pow) at widths 16, 32,
//            64, 256 and 1024 on the growth's operands, beside MPFR at the
//            width's significant bits, 8(w - 4) - 1, rounding to nearest.
//   extra    library-only figures: comparison, inv, pi_help, log of a huge value.
//
// Operands are made before the timed loop; every result is kept with
// DoNotOptimize. Figures are for reading (bench/perf_report.py turns a run's
// medians into tables and a plot in docs/); nothing asserts a timing.

#include "support/bridge.h"
#include "support/mpfr_bridge.h"
#include "support/text.h"

#include "FP.h"

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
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
    ours<O>(g, "a/b", w, [](const O& x) { return x.a / x.b; });
    theirs<T>(g, "a/b", w, "mpfr", [=](T& x) { mpfr_div(x.r, x.a, x.b, rn); });
    ours<O>(g, "sqrt(a)", w, [](const O& x) { return sqrt(x.a); });
    theirs<T>(g, "sqrt(a)", w, "mpfr", [=](T& x) { mpfr_sqrt(x.r, x.a, rn); });
    ours<O>(g, "exp(c)", w, [](const O& x) { return exp(x.c); });
    theirs<T>(g, "exp(c)", w, "mpfr", [=](T& x) { mpfr_exp(x.r, x.c, rn); });
    ours<O>(g, "decimal_out", w, [](const O& x) { return text(x.a); });
    theirs<T>(g, "decimal_out", w, "mpfr", [=](T& x) {
        mpfr_exp_t e = 0;
        mpfr_get_str(x.buf.data(), &e, 10, static_cast<std::size_t>(x.digits), x.a, rn);
    });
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

}  // namespace

int main(int argc, char** argv)
{
    for (const int w : {16, 32}) program(w);
    for (const int n : {16, 32, 64, 128, 256}) integers(n);
    for (const int w : {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256}) growth(w);
    for (const int w : {16, 32}) rounded(w);
    for (const int w : {16, 32, 64, 256, 1024}) family(w);
    for (const int w : {16, 32, 64}) extra(w);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
