// fuzz_fp_ops: every BigFP operation and function on decoded operands.
//
// The input picks a width, fills four registers with operands (normal values
// of any exponent, the extremes of the range included, zero, values of
// ordinary and extreme doubles, ints with INT_MIN) and then runs a short
// program of operations whose results go back into the registers. Each result
// must be in normal form at the left operand's width, and an exception must be
// std::domain_error, std::invalid_argument, std::overflow_error or
// std::underflow_error. Where the header defines the bits of a result exactly
// (+, -, *, comparisons, trunc, inv, conversion from double, assignment across
// widths) it is checked against GMP, range errors included. For the functions
// whose true result lies well inside the exponent range (sqrt, log, sin, cos,
// tan, exp and pow of moderate arguments) a range error is a fault too.
//
// Trigonometry runs at widths up to 44 only: above that pi comes from the
// Gauss-Legendre iteration, whose cost grows as w^4.

#include "fuzz_common.h"

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using fz::fail;
using fz::FPValue;
using fz::Outcome;
using fz::Z;

constexpr int kWidths[] = {8, 9, 10, 11, 12, 13, 16, 17, 20, 24, 28, 32, 40, 44, 72};
constexpr int kTrigMaxWidth = 44;

int mbits(int w) { return 8 * (w - 4); }

// ---- exact models --------------------------------------------------------------

const char* outcome_name(Outcome o)
{
    return o == Outcome::Value ? "a value" : (o == Outcome::Overflow ? "std::overflow_error" : "std::underflow_error");
}

struct Expected {
    Outcome kind = Outcome::Value;
    FPValue v;
};

// The normal fields of (-1)^sign * M * 2^E at width w.
Expected exact(int w, int sign, mpz_srcptr M, long E)
{
    Expected e;
    e.kind = fz::normal_fields(w, sign, M, E, e.v);
    return e;
}

// floor(M / 2^k), k >= 0.
Z shr(mpz_srcptr M, long k)
{
    Z r(0);
    if (k < 4096) mpz_fdiv_q_2exp(r, M, static_cast<mp_bitcnt_t>(k));
    return r;
}

// a + b: the smaller-exponent operand truncated to the larger exponent; for
// like signs both magnitudes also lose one headroom bit.
Expected model_add(int w, const FPValue& a, const FPValue& b)
{
    Expected e;
    if (a.zero) {
        e.v = b;
        return e;
    }
    if (b.zero) {
        e.v = a;
        return e;
    }
    const long E = std::max(a.E, b.E);
    if (a.sign == b.sign) {
        Z s;
        mpz_add(s, shr(a.m, E - a.E + 1), shr(b.m, E - b.E + 1));
        return exact(w, a.sign, s, E + 1);
    }
    const FPValue& p = a.sign ? b : a;  // the positive operand
    const FPValue& q = a.sign ? a : b;
    Z d;
    mpz_sub(d, shr(p.m, E - p.E), shr(q.m, E - q.E));
    const int sign = fz::sgn(d) < 0;
    mpz_abs(d, d);
    return exact(w, sign, d, E);
}

FPValue negate(const FPValue& x)
{
    FPValue r = x;
    if (!r.zero) r.sign ^= 1;
    return r;
}

// Upper n bits of the 2n-bit product, truncated.
Expected model_mul(int w, const FPValue& a, const FPValue& b)
{
    Expected e;
    if (a.zero || b.zero) return e;
    const int n = mbits(w);
    Z p;
    mpz_mul(p, a.m, b.m);
    mpz_fdiv_q_2exp(p, p, static_cast<mp_bitcnt_t>(n));
    return exact(w, a.sign ^ b.sign, p, a.E + b.E + n);
}

// floor(2^(2n-4) / M) * 2^(4 - 2n - E).
Expected model_inv(int w, const FPValue& x)
{
    const int n = mbits(w);
    Z q(0);
    mpz_setbit(q, static_cast<mp_bitcnt_t>(2 * n - 4));
    mpz_fdiv_q(q, q, x.m);
    return exact(w, x.sign, q, 4 - 2L * n - x.E);
}

// x at the target width w2: exact when wider, the mantissa's low bytes dropped
// when narrower.
Expected model_assign(int w2, const FPValue& x, int w)
{
    Expected e;
    if (x.zero) return e;
    const int diff = mbits(w2) - mbits(w);
    if (diff >= 0) return exact(w2, x.sign, x.m, x.E);
    return exact(w2, x.sign, shr(x.m, -diff), x.E - diff);
}

// trunc: the integer part modulo 2^32 as a signed int.
int model_trunc(const FPValue& x)
{
    if (x.zero) return 0;
    Z i;
    if (x.E >= 0) {
        if (x.E >= 64) return 0;  // a multiple of 2^32
        mpz_mul_2exp(i, x.m, static_cast<mp_bitcnt_t>(x.E));
    } else {
        i = shr(x.m, -x.E);
    }
    if (x.sign) mpz_neg(i, i);
    fz::wrap(i, 4);
    return static_cast<int>(mpz_get_si(i));
}

// BigFP(w, d): exact from width 11; at widths 8 to 10 floor(|d| 2^e) 2^-e with
// e = 8w - 32 - trunc(log2|d| + 3), computed as the library does.
Expected model_double(int w, double d)
{
    Expected e;
    if (d == 0.0) return e;
    int q = 0;
    const double fr = std::frexp(std::fabs(d), &q);
    Z m;
    mpz_set_d(m, std::ldexp(fr, 53));  // |d| = m * 2^(q - 53)
    long E = q - 53;
    if (w <= 10) {
        const int k = static_cast<int>(std::log(std::fabs(d)) / std::log(2.0) + 3.0);
        const long sc = 8L * w - k - 32;
        // floor(m * 2^(E + sc)) * 2^-sc
        if (E + sc >= 0)
            mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(E + sc));
        else
            m = shr(m, -(E + sc));
        E = -sc;
    }
    const long tz = fz::sgn(m) ? static_cast<long>(mpz_scan1(m, 0)) : 0;
    m = shr(m, tz);
    E += tz;
    // An integer that does not fit below the mantissa's top bit is cut to n - 1 bits.
    const long b = static_cast<long>(mpz_sizeinbase(m, 2)), n = mbits(w);
    if (b > n - 1) {
        m = shr(m, b - (n - 1));
        E += b - (n - 1);
    }
    return exact(w, d < 0, m, E);
}

// ---- running and checking -------------------------------------------------------

struct Got {
    bool value = false;
    Outcome kind = Outcome::Value;  // for an exception: its range kind or Value
    bool domain = false;
    bool invalid = false;
    std::string what;  // the exception's message
};

std::string describe(const Got& g)
{
    if (g.value) return "a value";
    if (g.domain) return "std::domain_error (" + g.what + ")";
    if (g.invalid) return "std::invalid_argument (" + g.what + ")";
    return std::string(outcome_name(g.kind)) + " (" + g.what + ")";
}

// Runs f, which yields a BigFP; checks the normal form and the width, and
// sorts any exception into the documented kinds.
template <class F>
Got run(const char* what, int w, F&& f, BigFP* out)
{
    Got g;
    try {
        const BigFP r = f();
        fz::check_normal(r, w, what);
        if (out) *out = r;
        g.value = true;
    } catch (const std::domain_error& e) {
        g.domain = true;
        g.what = e.what();
    } catch (const std::invalid_argument& e) {
        g.invalid = true;
        g.what = e.what();
    } catch (const std::overflow_error& e) {
        g.kind = Outcome::Overflow;
        g.what = e.what();
    } catch (const std::underflow_error& e) {
        g.kind = Outcome::Underflow;
        g.what = e.what();
    } catch (const std::exception& e) {
        fail("%s: undocumented exception: %s", what, e.what());
    } catch (...) {
        fail("%s: non-standard exception", what);
    }
    return g;
}

std::string args(const BigFP& a) { return fz::dump(a); }
std::string args(const BigFP& a, const BigFP& b) { return fz::dump(a) + ", " + fz::dump(b); }

// The result (or range error) must match the exact model.
void expect_exact(const char* what, const std::string& operands, const Got& g, const BigFP& r, const Expected& e)
{
    if (e.kind == Outcome::Value) {
        if (!g.value) fail("%s(%s): expected %s, got %s", what, operands.c_str(), fz::show(e.v).c_str(), describe(g).c_str());
        const FPValue got = fz::fpvalue(r);
        if (!fz::same(got, e.v))
            fail("%s(%s): got %s, expected %s", what, operands.c_str(), fz::show(got).c_str(), fz::show(e.v).c_str());
    } else if (g.value || g.domain || g.invalid || g.kind != e.kind) {
        fail("%s(%s): expected %s, got %s", what, operands.c_str(), outcome_name(e.kind), describe(g).c_str());
    }
}

// log2 |x| of a non-zero value.
double log2abs(const FPValue& x)
{
    const long b = static_cast<long>(mpz_sizeinbase(x.m, 2));
    Z top;
    mpz_fdiv_q_2exp(top, x.m, static_cast<mp_bitcnt_t>(b > 53 ? b - 53 : 0));
    return std::log2(mpz_get_d(top)) + static_cast<double>(x.E + (b > 53 ? b - 53 : 0));
}

// A result of log2 magnitude L: a range error is a fault well inside the
// range, and the right kind is required well outside it. The binary
// exponent of a value of width w lies in [n - 2^30, 2^30 + n).
void expect_range(const char* what, const std::string& operands, int w, double L, const Got& g)
{
    const double n = mbits(w);
    const double margin = 65536.0 + 16.0 * w;
    const double lo = n - 1073741824.0, hi = 1073741824.0 + n;
    if (L > lo + margin && L < hi - margin) {
        if (!g.value && !g.domain && !g.invalid && !fz::skipped("spurious-range"))
            fail("%s(%s): result near 2^%.6g is inside the range, but got %s", what, operands.c_str(), L,
                 describe(g).c_str());
    } else if (L >= hi + margin) {
        if (!g.value && !g.domain && !g.invalid && fz::skipped("range-kind")) return;
        if (g.value || g.kind != Outcome::Overflow || g.domain || g.invalid)
            fail("%s(%s): result near 2^%.6g is beyond the range, but got %s", what, operands.c_str(), L, describe(g).c_str());
    } else if (L <= lo - margin) {
        if (!g.value && !g.domain && !g.invalid && fz::skipped("range-kind")) return;
        if (g.value || g.kind != Outcome::Underflow || g.domain || g.invalid)
            fail("%s(%s): result near 2^%.6g is below the range, but got %s", what, operands.c_str(), L, describe(g).c_str());
    }
}

void expect_no_range_error(const char* what, const std::string& operands, const Got& g)
{
    if (!g.value && !g.domain && !g.invalid && !fz::skipped("spurious-range"))
        fail("%s(%s): a range error, but the result is inside the range: %s", what, operands.c_str(), describe(g).c_str());
}

void expect_domain(const char* what, const std::string& operands, const Got& g, bool domain)
{
    if (domain && !g.domain) fail("%s(%s): expected std::domain_error, got %s", what, operands.c_str(), describe(g).c_str());
    if (!domain && g.domain) fail("%s(%s): unexpected %s", what, operands.c_str(), describe(g).c_str());
    if (g.invalid) fail("%s(%s): unexpected %s", what, operands.c_str(), describe(g).c_str());
}

// Same outcome, same fields.
void expect_same(const char* what, const Got& g1, const BigFP& r1, const Got& g2, const BigFP& r2)
{
    if (g1.value != g2.value || g1.domain != g2.domain || g1.invalid != g2.invalid ||
        (!g1.value && g1.kind != g2.kind))
        fail("%s: %s versus %s", what, describe(g1).c_str(), describe(g2).c_str());
    if (g1.value && !fz::same(fz::fpvalue(r1), fz::fpvalue(r2)))
        fail("%s: %s versus %s", what, fz::dump(r1).c_str(), fz::dump(r2).c_str());
}

// ---- operands -------------------------------------------------------------------

double decode_double(fz::Bytes& in)
{
    static const double specials[] = {0.0,      -0.0,      1.0,        -1.0,     0.5,         2.0,     10.0,
                                      0.1,      -2.5,      3.14159265, 1e-5,     123456.789,  DBL_MAX, -DBL_MAX,
                                      DBL_MIN,  -DBL_MIN,  4.9e-324,   -4.9e-324, 2.2250738585072009e-308,
                                      DBL_EPSILON, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                                      9007199254740993.0, 1e300, 1e-300, 7.0e8, -7.0e8, 7.5e8, 1e9,
                                      0.999999999999, 1.000000000001, 1e-10, 6.283185307179586};
    const std::uint8_t mode = in.u8();
    if (mode % 3) return specials[mode % (sizeof specials / sizeof specials[0])];
    const std::uint64_t bits = in.u64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return std::isfinite(d) ? d : 1.5;
}

int decode_int(fz::Bytes& in)
{
    const std::uint8_t mode = in.u8();
    switch (mode % 7) {
    case 0: return INT_MIN;
    case 1: return INT_MAX;
    case 2: return 0;
    case 3: return static_cast<std::int8_t>(in.u8());
    case 4: return (mode & 8) ? -1 : 1;
    default: return in.i32();
    }
}

// The biased exponent of a decoded value: the extremes of the range, values
// near one, and anything between.
long decode_exponent(fz::Bytes& in, int w)
{
    const long n = mbits(w);
    const long one = FP_BIAS - n + 2;  // the exponent of values in [1, 2)
    const std::uint8_t mode = in.u8();
    long X;
    switch (mode % 8) {
    case 0: X = 1 + in.u8() % 8; break;
    case 1: X = INT_MAX - in.u8() % 8; break;
    case 2: X = one + static_cast<std::int8_t>(in.u8()); break;
    case 3: X = 1 + in.u32() % INT_MAX; break;
    case 4: X = one + static_cast<std::int16_t>(in.u16()); break;
    case 5: X = one + (static_cast<long>(in.i32()) >> (in.u8() % 32)); break;
    case 6: X = one + 28 + in.u8() % 8; break;  // integer parts near 2^31
    default: X = one + static_cast<long>(in.u8() % 64) - 32; break;
    }
    return std::clamp<long>(X, 1, INT_MAX);
}

// x * 2^k in steps whose powers of two are representable (2^j for
// -(2^30 - n) <= j <= 2^30 + n - 2); each multiplication by a power of two
// is exact for a mantissa with three zero low bits.
BigFP scale(BigFP x, long k)
{
    const int w = x.GetWidth();
    const long n = mbits(w);
    const BigFP two(w, 2);
    const long lo = -((1L << 30) - n), hi = (1L << 30) + n - 2;
    while (k != 0) {
        const long j = std::clamp(k, lo, hi);
        x = x * pow(two, static_cast<int>(j));
        k -= j;
    }
    return x;
}

// A value of width w from the input.
BigFP decode_operand(fz::Bytes& in, int w)
{
    const std::uint8_t kind = in.u8();
    const int n = mbits(w);
    switch (kind % 8) {
    case 0:
        return BigFP(w, 0);
    case 1: {
        const int v = decode_int(in);
        const BigFP x(w, v);
        Z m(v);
        const int sign = fz::sgn(m) < 0;
        mpz_abs(m, m);
        const Expected e = exact(w, sign, m, 0);
        if (!fz::same(fz::fpvalue(x), e.v)) fail("BigFP(%d, int %d) is %s", w, v, fz::dump(x).c_str());
        return x;
    }
    case 2:
    case 3: {
        const double d = decode_double(in);
        BigFP x(w, 0);
        const Got g = run("BigFP(w, double)", w, [&] { return BigFP(w, d); }, &x);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d, %a", w, d);
        expect_exact("BigFP", buf, g, x, model_double(w, d));
        return x;
    }
    default: {
        // An (n - 4)-bit integer with its top bit set, read from decimal text
        // with an exponent (the nearest value: exact), then scaled to the
        // exponent.
        Z m(0);
        const int bytes = (n - 4 + 7) / 8;
        for (int i = 0; i < bytes; ++i) {
            mpz_mul_2exp(m, m, 8);
            mpz_add_ui(m, m, in.u8());
        }
        mpz_fdiv_r_2exp(m, m, static_cast<mp_bitcnt_t>(n - 5));
        mpz_setbit(m, static_cast<mp_bitcnt_t>(n - 5));
        const long X = decode_exponent(in, w);
        const bool neg = (kind & 0x80) != 0;
        const std::string text = fz::str(m) + "e0";
        BigFP x(w, text.c_str());
        const Expected e0 = exact(w, 0, m, 0);
        if (!fz::same(fz::fpvalue(x), e0.v)) fail("BigFP(%d, \"%s\") is %s", w, text.c_str(), fz::dump(x).c_str());
        // m = M * 2^(e - FP_BIAS) with e = FP_BIAS - 3; 2^k moves e to X.
        x = scale(x, X - (FP_BIAS - 3));
        if (neg) x = 0.0 - x;
        const Expected e = exact(w, neg, m, X - (FP_BIAS - 3) - 0);
        if (!fz::same(fz::fpvalue(x), e.v)) fail("scaled operand: %s, expected %s", fz::dump(x).c_str(), fz::show(e.v).c_str());
        return x;
    }
    }
}

// ---- the operations ---------------------------------------------------------------

struct Machine {
    int w;
    BigFP r[4];
    double d;
    int i;
    explicit Machine(int width) : w(width), r{BigFP(w, 0), BigFP(w, 0), BigFP(w, 0), BigFP(w, 0)}, d(0), i(0) {}
};

void op_arith(Machine& m, int a, int b, int dst)
{
    const int w = m.w;
    const BigFP A = m.r[a];  // a copy: results may go to its register
    const BigFP B = m.r[b];  // a copy: results may go to its register
    const FPValue av = fz::fpvalue(A), bv = fz::fpvalue(B);
    const std::string ops = args(A, B);
    BigFP r(w, 0), r2(w, 0);

    Got g = run("a + b", w, [&] { return A + B; }, &r);
    expect_exact("a + b", ops, g, r, model_add(w, av, bv));
    g = run("a - b", w, [&] { return A - B; }, &r);
    expect_exact("a - b", ops, g, r, model_add(w, av, negate(bv)));
    g = run("a * b", w, [&] { return A * B; }, &r);
    expect_exact("a * b", ops, g, r, model_mul(w, av, bv));
    if (g.value) m.r[dst] = r;

    g = run("a / b", w, [&] { return A / B; }, &r);
    expect_domain("a / b", ops, g, bv.zero && !av.zero);
    if (av.zero && !(g.value && fz::fpvalue(r).zero)) fail("0 / b (%s): got %s", ops.c_str(), describe(g).c_str());
    if (!av.zero && !bv.zero) expect_range("a / b", ops, w, log2abs(av) - log2abs(bv), g);

    // Comparisons are exact.
    const int c = fz::compare(av, bv);
    const int got[6] = {A == B, A != B, A < B, A > B, A <= B, A >= B};
    const int want[6] = {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0};
    for (int k = 0; k < 6; ++k)
        if (got[k] != want[k]) fail("comparison %d of %s gives %d", k, ops.c_str(), got[k]);
    (void)r2;
}

// x op d is x op BigFP(w, d), for every operator and both sides.
void op_double(Machine& m, int a, int dst)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const double d = m.d;
    BigFP D(w, 0);
    if (!run("BigFP(w, d)", w, [&] { return BigFP(w, d); }, &D).value) return;
    BigFP r1(w, 0), r2(w, 0);
    char what[96];
    const std::string xs = fz::dump(X);
    auto same = [&](const char* op, auto f1, auto f2) {
        std::snprintf(what, sizeof what, "%s with d = %a", op, d);
        const Got g1 = run(what, w, f1, &r1);
        const Got g2 = run(what, w, f2, &r2);
        expect_same((std::string(what) + ", x = " + xs).c_str(), g1, r1, g2, r2);
    };
    same("x + d", [&] { return X + d; }, [&] { return X + D; });
    same("d + x", [&] { return d + X; }, [&] { return D + X; });
    same("x - d", [&] { return X - d; }, [&] { return X - D; });
    same("d - x", [&] { return d - X; }, [&] { return D - X; });
    same("x * d", [&] { return X * d; }, [&] { return X * D; });
    same("d * x", [&] { return d * X; }, [&] { return D * X; });
    same("x / d", [&] { return X / d; }, [&] { return X / D; });
    same("d / x", [&] { return d / X; }, [&] { return D / X; });
    const int got[12] = {X == d, X != d, X < d, X > d, X <= d, X >= d, d == X, d != X, d < X, d > X, d <= X, d >= X};
    const int want[12] = {X == D, X != D, X < D, X > D, X <= D, X >= D, D == X, D != X, D < X, D > X, D <= X, D >= X};
    for (int k = 0; k < 12; ++k)
        if (got[k] != want[k]) fail("comparison %d of %s with d = %a gives %d", k, xs.c_str(), d, got[k]);
    // Assignment of a double: as BigFP(w, d).
    BigFP t(X);
    t = d;
    fz::check_normal(t, w, "operator=(double)");
    if (!fz::same(fz::fpvalue(t), fz::fpvalue(D))) fail("x = %a gives %s", d, fz::dump(t).c_str());
    (void)dst;
}

void op_unary(Machine& m, int a, int dst)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const FPValue xv = fz::fpvalue(X);
    const std::string xs = args(X);
    BigFP r(w, 0);

    const int t = trunc(X);
    if (t != model_trunc(xv)) fail("trunc(%s) = %d, expected %d", xs.c_str(), t, model_trunc(xv));

    Got g = run("inv", w, [&] { return inv(X); }, &r);
    if (xv.zero)
        expect_domain("inv", xs, g, true);
    else
        expect_exact("inv", xs, g, r, model_inv(w, xv));

    g = run("sqrt", w, [&] { return sqrt(X); }, &r);
    expect_domain("sqrt", xs, g, !xv.zero && xv.sign);
    if (!xv.zero && !xv.sign) {
        expect_no_range_error("sqrt", xs, g);
        // Accuracy, loosely: the division inside is good to about
        // min(n, 30 (w/4 - 1)) bits. Below width 12 the w/2 Newton steps
        // from a seed up to 2^1.5 off do not converge that far (at width 8
        // sqrt(2^53) is 1.5e-5 off), so only from width 12 up.
        if (g.value && w >= 12) {
            const long prec = std::min<long>(mbits(w) - 1, 30L * (w / 4 - 1));
            const FPValue rv = fz::fpvalue(r);
            mpfr_t ref, got, err;
            mpfr_inits2(mbits(w) + 64, ref, got, err, static_cast<mpfr_ptr>(nullptr));
            mpfr_set_z_2exp(ref, xv.m, xv.E, MPFR_RNDN);
            mpfr_sqrt(ref, ref, MPFR_RNDN);
            mpfr_set_z_2exp(got, rv.m, rv.E, MPFR_RNDN);
            mpfr_sub(err, got, ref, MPFR_RNDN);
            mpfr_div(err, err, ref, MPFR_RNDN);
            const double e = std::fabs(mpfr_get_d(err, MPFR_RNDN));
            mpfr_clears(ref, got, err, static_cast<mpfr_ptr>(nullptr));
            if (e > std::ldexp(1.0, static_cast<int>(-(prec - 10))))
                fail("sqrt(%s) = %s: relative error %.3g", xs.c_str(), fz::dump(r).c_str(), e);
        }
    }
    if (g.value) m.r[dst] = r;

    // Copies and Normalize keep every field.
    BigFP c(X);
    c.Normalize();
    if (!fz::same(fz::fpvalue(c), xv)) fail("copy and Normalize of %s give %s", xs.c_str(), fz::dump(c).c_str());
    std::ostringstream os;
    X.Dump(os);
    const std::string want = xv.zero ? "0\n" : fz::show(xv) + "\n";
    if (os.str() != want) fail("Dump of %s writes %s", xs.c_str(), fz::quote(os.str()).c_str());
}

void op_pow(Machine& m, int a, int dst)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const FPValue xv = fz::fpvalue(X);
    const int k = m.i;
    const std::string xs = args(X) + ", " + std::to_string(k);
    BigFP r(w, 0);
    Got g = run("pow(x, int)", w, [&] { return pow(X, k); }, &r);
    if (k == 0) {
        if (!g.value || !fz::same(fz::fpvalue(r), fz::fpvalue(BigFP(w, 1)))) fail("pow(%s) is not one: %s", xs.c_str(), describe(g).c_str());
    } else if (xv.zero) {
        expect_domain("pow(x, int)", xs, g, k < 0);
        if (k > 0 && !(g.value && fz::fpvalue(r).zero)) fail("pow(%s) is not zero", xs.c_str());
    } else {
        expect_domain("pow(x, int)", xs, g, false);
        expect_range("pow(x, int)", xs, w, static_cast<double>(k) * log2abs(xv), g);
    }
    if (g.value) m.r[dst] = r;

    const double y = m.d;
    char ys[48];
    std::snprintf(ys, sizeof ys, ", %a", y);
    const std::string xys = args(X) + ys;
    g = run("pow(x, double)", w, [&] { return pow(X, y); }, &r);
    if (!xv.zero && xv.sign) {
        expect_domain("pow(x, double)", xys, g, true);
    } else if (xv.zero) {
        expect_domain("pow(x, double)", xys, g, y < 0);
    } else {
        expect_domain("pow(x, double)", xys, g, false);
        // log runs its series directly on x < 1 and loses accuracy as x
        // approaches 0 (ln 1e-10 comes out near -4.7), so the magnitude of
        // the result is only known from x >= 0.5 up.
        // The range of exp(y ln x) follows the library's own ln x, which near
        // 1 can even have the other sign at narrow widths (ln 2 cancels).
        if (log2abs(xv) >= -1.0) {
            std::ostringstream ln;
            ln << log(X);
            const double lnx = std::strtod(ln.str().c_str(), nullptr);
            expect_range("pow(x, double)", xys, w, y * lnx / std::log(2.0), g);
        }
    }
}

// exp(x) leaves the range for |x| beyond about 2^30 ln 2.
void op_exp_log(Machine& m, int a, int b, int dst)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const FPValue xv = fz::fpvalue(X);
    const std::string xs = args(X);
    BigFP r(w, 0);

    Got g = run("exp", w, [&] { return exp(X); }, &r);
    expect_domain("exp", xs, g, false);
    if (xv.zero) {
        if (!g.value) fail("exp(0): %s", describe(g).c_str());
    } else {
        const double L2 = log2abs(xv);
        const double L = L2 > 40 ? (xv.sign ? -1e30 : 1e30) : (xv.sign ? -1 : 1) * std::exp2(L2) / std::log(2.0);
        expect_range("exp", xs, w, L, g);
    }
    if (g.value) m.r[dst] = r;

    g = run("log", w, [&] { return log(X); }, &r);
    expect_domain("log", xs, g, xv.zero || xv.sign);
    if (!xv.zero && !xv.sign) expect_no_range_error("log", xs, g);

    // log with a caller's ln 2: any l of the width.
    const BigFP l = m.r[b];
    // With a negative l the additions run one by one, about log2 x of them.
    if (!(l.GetSign() && fz::skipped("log-negative-l"))) {
        g = run("log(x, l)", w, [&] { return log(X, l); }, &r);
        if (g.invalid) fail("log(%s, %s): %s", xs.c_str(), fz::dump(l).c_str(), describe(g).c_str());
        if ((xv.zero || xv.sign) && !g.domain)
            fail("log(%s, l): expected std::domain_error, got %s", xs.c_str(), describe(g).c_str());
    }

    run("exp_help", w, [&] { return exp_help(X); }, nullptr);
    run("log_help", w, [&] { return log_help(X); }, nullptr);
}

void op_trig(Machine& m, int a, int dst)
{
    const int w = m.w;
    if (w > kTrigMaxWidth) return;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const FPValue xv = fz::fpvalue(X);
    const std::string xs = args(X);
    BigFP r(w, 0);
    // A period count beyond an int (|x| >= about 2^31 periods) is a domain error.
    const bool huge = !xv.zero && log2abs(xv) > 31 + 2.65;
    const bool small = xv.zero || log2abs(xv) < 31 + 1.6;
    struct Fn {
        const char* name;
        BigFP (*f)(const BigFP&);
    };
    const Fn fns[] = {{"cos", [](const BigFP& x) { return cos(x); }},
                      {"sin", [](const BigFP& x) { return sin(x); }},
                      {"tan", [](const BigFP& x) { return tan(x); }}};
    for (const Fn& fn : fns) {
        const Got g = run(fn.name, w, [&] { return fn.f(X); }, &r);
        if (huge && !g.domain) fail("%s(%s): expected std::domain_error, got %s", fn.name, xs.c_str(), describe(g).c_str());
        if (small && g.domain && std::strcmp(fn.name, "tan") != 0)
            fail("%s(%s): unexpected %s", fn.name, xs.c_str(), describe(g).c_str());
        if (g.invalid) fail("%s(%s): %s", fn.name, xs.c_str(), describe(g).c_str());
        expect_no_range_error(fn.name, xs, g);
        if (g.value && std::strcmp(fn.name, "tan") != 0) {
            // |cos|, |sin| <= 1 (with a little slack for truncation).
            const FPValue rv = fz::fpvalue(r);
            if (!rv.zero && log2abs(rv) > 1e-6) fail("%s(%s) = %s exceeds 1", fn.name, xs.c_str(), fz::dump(r).c_str());
        }
        if (g.value && std::strcmp(fn.name, "sin") == 0) m.r[dst] = r;
    }
    run("cos_help", w, [&] { return cos_help(X); }, nullptr);
    run("sin_help", w, [&] { return sin_help(X); }, nullptr);
}

// Written out, read back, written again: the same text.
void op_text(Machine& m, int a)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    std::ostringstream os;
    try {
        os << X;
    } catch (const std::exception& e) {
        if (fz::skipped("output-range")) return;
        fail("writing %s threw %s", fz::dump(X).c_str(), e.what());
    }
    const std::string t1 = os.str();
    if (t1.size() > static_cast<std::size_t>(2 * (w - 4) + 16)) fail("text of %s is too long: %s", fz::dump(X).c_str(), t1.c_str());
    BigFP y(w, 0);
    const Got g = run("text read back", w, [&] { return BigFP(w, t1.c_str()); }, &y);
    if (!g.value) {
        // At the ends of the range the printed digits can round the value
        // outside it.
        const bool edge = X.GetExponent() < 512 || X.GetExponent() > INT_MAX - 512;
        if (edge && !g.domain && !g.invalid && fz::skipped("edge-readback")) return;
        fail("text %s of %s does not read back: %s", t1.c_str(), fz::dump(X).c_str(), describe(g).c_str());
    }
    std::ostringstream os2;
    os2 << y;
    long e10 = 0;
    {
        fz::Z D;
        long u = 0;
        if (!fz::split_output(t1, D, u, e10)) fail("output %s of %s is malformed", t1.c_str(), fz::dump(X).c_str());
    }
    const bool near = fz::last_digit_uncertain(w, e10) && fz::one_digit_apart(t1, os2.str(), w);
    if (os2.str() != t1 && !near && !fz::skipped("output-accuracy")) fail("%s writes %s, which reads back as %s and writes %s", fz::dump(X).c_str(), t1.c_str(), fz::dump(y).c_str(), os2.str().c_str());
    std::istringstream is(t1);
    BigFP z(w, 3);
    is >> z;
    if (is.fail() || !fz::same(fz::fpvalue(z), fz::fpvalue(y))) fail("stream input of %s gives %s", t1.c_str(), fz::dump(z).c_str());
}

// Assignment across widths and the mixed-width refusals.
void op_widths(Machine& m, int a, std::uint8_t sel)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const FPValue xv = fz::fpvalue(X);
    const int w2 = kWidths[sel % (sizeof kWidths / sizeof kWidths[0])];
    BigFP t(w2, 7);
    const FPValue before = fz::fpvalue(t);
    const Got g = run("assignment across widths", w2, [&] { t = X; return t; }, nullptr);
    fz::check_normal(t, w2, "assignment target");
    const Expected e = model_assign(w2, xv, w);
    char what[64];
    std::snprintf(what, sizeof what, "assignment to width %d", w2);
    expect_exact(what, fz::dump(X), g, t, e);
    if (!g.value && !fz::same(fz::fpvalue(t), before) && !fz::skipped("assign-strong"))
        fail("%s of %s threw %s and changed the target from %s to %s", what, fz::dump(X).c_str(), describe(g).c_str(),
             fz::show(before).c_str(), fz::dump(t).c_str());
    if (w2 == w) return;
    const BigFP Y(w2, 1);
    const Got gs[] = {run("mixed +", w, [&] { return X + Y; }, nullptr), run("mixed -", w, [&] { return X - Y; }, nullptr),
                      run("mixed *", w, [&] { return X * Y; }, nullptr), run("mixed /", w, [&] { return X / Y; }, nullptr),
                      run("mixed log", w, [&] { return log(X, Y); }, nullptr)};
    for (const Got& gm : gs)
        if (!gm.invalid && !(gm.domain && &gm == &gs[4] && (xv.zero || xv.sign)))
            fail("mixed widths %d and %d (%s): %s", w, w2, fz::dump(X).c_str(), describe(gm).c_str());
    try {
        (void)(X == Y);
        fail("mixed-width comparison did not throw");
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fz::Bytes in(data, size);
    const int w = kWidths[in.u8() % (sizeof kWidths / sizeof kWidths[0])];
    Machine m(w);
    for (BigFP& r : m.r) r = decode_operand(in, w);
    m.d = decode_double(in);
    m.i = decode_int(in);
    if (m.i > 4096 || m.i < -4096) m.i = (in.u8() & 1) ? m.i : m.i % 97;

    for (int step = 0; step < 6 && in.left() > 0; ++step) {
        const std::uint8_t op = in.u8();
        const std::uint8_t regs = in.u8();
        const int a = regs & 3, b = (regs >> 2) & 3, dst = (regs >> 4) & 3;
        switch (op % 8) {
        case 0: op_arith(m, a, b, dst); break;
        case 1: op_double(m, a, dst); m.d = decode_double(in); break;
        case 2: op_unary(m, a, dst); break;
        case 3: op_pow(m, a, dst); m.i = decode_int(in); break;
        case 4: op_exp_log(m, a, b, dst); break;
        case 5: op_trig(m, a, dst); break;
        case 6: op_text(m, a); break;
        default: op_widths(m, a, in.u8()); break;
        }
        for (const BigFP& r : m.r) fz::check_normal(r, w, "register");
    }
    return 0;
}
