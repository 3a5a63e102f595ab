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
// widths) it is checked against the exact model of tests/support, range
// errors included. For the functions
// whose true result lies well inside the exponent range (sqrt, log, sin, cos,
// tan, exp and pow of moderate arguments) a range error is a fault too.
//
// Past those six steps come up to six of the functions rounded once to
// nearest (cbrt, hypot, exp2, ..., acos, e_help, ln2_help), held to their
// domains, to the range and to n - 2 correct bits against MPFR, and of the
// exact ones (floor, ceil, round, fmod, frexp, ldexp), bit for bit against
// the model.
//
// Trigonometry runs at widths up to 44 only: above that pi comes from the
// Gauss-Legendre iteration, whose cost grows as w^4.
//
// The work of one input is bounded (step_cost, kBudget): an ordinary input
// runs one part of each step of several calls (pow, exp and log, the
// trigonometric functions: the part the top bits of the step's register
// byte pick; of the rounded functions the one sel picks, with atan2, hypot
// and the constants by further bits of sel), and a step that would exceed
// what is left of the budget is skipped, its bytes read all the same. One
// input in fz::kDeepOdds is deep: it runs every part of every step with the
// deep budget, which admits the logarithms and powers at width 72 too.

#include "fuzz_common.h"
#include "support/mpfr_bridge.h"

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using fz::fail;
using support::is_zero;
using support::mbits;
using support::Outcome;
using support::outcome_name;
using support::Ref;
using support::ref_of;
using support::show;

constexpr int kWidths[] = {8, 9, 10, 11, 12, 13, 16, 17, 20, 24, 28, 32, 40, 44, 72};
constexpr int kTrigMaxWidth = 44;

// A model result (support/model.h) and the range outcome its exponent implies.
struct Expected {
    Outcome kind = Outcome::Value;
    Ref v;
};

Expected expected(const Ref& r) { return Expected{support::range_of(r), r}; }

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

std::string args(const BigFP& a) { return show(a); }
std::string args(const BigFP& a, const BigFP& b) { return show(a) + ", " + show(b); }

// The result (or range error) must match the exact model.
void expect_exact(const char* what, const std::string& operands, const Got& g, const BigFP& r, const Expected& e)
{
    if (e.kind == Outcome::Value) {
        if (!g.value) fail("%s(%s): expected %s, got %s", what, operands.c_str(), show(e.v).c_str(), describe(g).c_str());
        const Ref got = ref_of(r);
        if (!fz::same(got, e.v))
            fail("%s(%s): got %s, expected %s", what, operands.c_str(), show(got).c_str(), show(e.v).c_str());
    } else if (g.value || g.domain || g.invalid || g.kind != e.kind) {
        fail("%s(%s): expected %s, got %s", what, operands.c_str(), outcome_name(e.kind), describe(g).c_str());
    }
}

// log2 |x| of a non-zero value.
double log2abs(const Ref& x)
{
    const long b = support::bit_length(x.M);
    const long cut = b > 53 ? b - 53 : 0;
    return std::log2(support::shr(x.M, cut).get_d()) + static_cast<double>(x.e - support::kBias + cut);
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
    if (g1.value && !fz::same(ref_of(r1), ref_of(r2))) fail("%s: %s versus %s", what, show(r1).c_str(), show(r2).c_str());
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
        if (!fz::same(ref_of(x), support::ref_int(w, v))) fail("BigFP(%d, int %d) is %s", w, v, show(x).c_str());
        return x;
    }
    case 2:
    case 3: {
        const double d = decode_double(in);
        BigFP x(w, 0);
        const Got g = run("BigFP(w, double)", w, [&] { return BigFP(w, d); }, &x);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d, %a", w, d);
        expect_exact("BigFP", buf, g, x, expected(support::ref_double(w, d)));
        return x;
    }
    default: {
        // An (n - 4)-bit integer with its top bit set, read from decimal text
        // with an exponent (the nearest value: exact), then scaled to the
        // exponent.
        mpz_class m = 0;
        const int bytes = (n - 4 + 7) / 8;
        for (int i = 0; i < bytes; ++i) m = (m << 8) + in.u8();
        mpz_fdiv_r_2exp(m.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(n - 5));
        m += support::pow2(n - 5);
        const long X = decode_exponent(in, w);
        const bool neg = (kind & 0x80) != 0;
        const std::string text = m.get_str() + "e0";
        BigFP x(w, text.c_str());
        const Ref e0 = support::ref_exact(w, 0, m, 0);
        if (!fz::same(ref_of(x), e0)) fail("BigFP(%d, \"%s\") is %s", w, text.c_str(), show(x).c_str());
        // m = M * 2^(e - FP_BIAS) with e = FP_BIAS - 3; 2^k moves e to X.
        x = scale(x, X - (FP_BIAS - 3));
        if (neg) x = 0.0 - x;
        const Ref e = support::ref_exact(w, neg, m, X - (FP_BIAS - 3));
        if (!fz::same(ref_of(x), e)) fail("scaled operand: %s, expected %s", show(x).c_str(), show(e).c_str());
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
    const Ref av = ref_of(A), bv = ref_of(B);
    const std::string ops = args(A, B);
    BigFP r(w, 0), r2(w, 0);

    Got g = run("a + b", w, [&] { return A + B; }, &r);
    expect_exact("a + b", ops, g, r, expected(support::ref_add(av, bv)));
    g = run("a - b", w, [&] { return A - B; }, &r);
    expect_exact("a - b", ops, g, r, expected(support::ref_sub(av, bv)));
    g = run("a * b", w, [&] { return A * B; }, &r);
    expect_exact("a * b", ops, g, r, expected(support::ref_mul(av, bv)));
    if (g.value) m.r[dst] = r;

    g = run("a / b", w, [&] { return A / B; }, &r);
    expect_domain("a / b", ops, g, is_zero(bv) && !is_zero(av));
    if (is_zero(av) && !(g.value && is_zero(r))) fail("0 / b (%s): got %s", ops.c_str(), describe(g).c_str());
    if (!is_zero(av) && !is_zero(bv)) expect_range("a / b", ops, w, log2abs(av) - log2abs(bv), g);

    // Comparisons are exact.
    const int c = support::ref_cmp(av, bv);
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
    const std::string xs = show(X);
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
    if (!fz::same(ref_of(t), ref_of(D))) fail("x = %a gives %s", d, show(t).c_str());
    (void)dst;
}

void op_unary(Machine& m, int a, int dst)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const Ref xv = ref_of(X);
    const std::string xs = args(X);
    BigFP r(w, 0);

    const int t = trunc(X);
    if (t != support::ref_trunc(xv)) fail("trunc(%s) = %d, expected %d", xs.c_str(), t, support::ref_trunc(xv));

    Got g = run("inv", w, [&] { return inv(X); }, &r);
    if (is_zero(xv))
        expect_domain("inv", xs, g, true);
    else
        expect_exact("inv", xs, g, r, expected(support::ref_inv(xv)));

    g = run("sqrt", w, [&] { return sqrt(X); }, &r);
    expect_domain("sqrt", xs, g, !is_zero(xv) && xv.s);
    if (!is_zero(xv) && !xv.s) {
        expect_no_range_error("sqrt", xs, g);
        // Accuracy, loosely: the division inside is good to about
        // min(n, 30 (w/4 - 1)) bits. Below width 12 the w/2 Newton steps
        // from a seed up to 2^1.5 off do not converge that far (at width 8
        // sqrt(2^53) is 1.5e-5 off), so only from width 12 up.
        if (g.value && w >= 12) {
            const long prec = std::min<long>(mbits(w) - 1, 30L * (w / 4 - 1));
            support::Mpfr ref(mbits(w) + 64);
            support::to_mpfr(ref, X);
            mpfr_sqrt(ref, ref, MPFR_RNDN);
            const double bits = support::correct_bits(r, ref, mbits(w) + 64);
            if (bits < static_cast<double>(prec - 10))
                fail("sqrt(%s) = %s: %.2f correct bits", xs.c_str(), show(r).c_str(), bits);
        }
    }
    if (g.value) m.r[dst] = r;

    // Copies and Normalize keep every field.
    BigFP c(X);
    c.Normalize();
    if (!fz::same(ref_of(c), xv)) fail("copy and Normalize of %s give %s", xs.c_str(), show(c).c_str());
    const std::string dumped = support::dump(X);
    if (dumped != support::dump_line(xv)) fail("Dump of %s writes %s", xs.c_str(), support::quote(dumped).c_str());
}

// part (below) 0 or 2: pow(x, int); 1 or 3: pow(x, double); -1: both.
void op_pow(Machine& m, int a, int dst, int part)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const Ref xv = ref_of(X);
    const int k = m.i;
    const std::string xs = args(X) + ", " + std::to_string(k);
    BigFP r(w, 0);
    Got g;
    if (part < 0 || !(part & 1)) {
        g = run("pow(x, int)", w, [&] { return pow(X, k); }, &r);
        if (k == 0) {
            if (!g.value || !fz::same(ref_of(r), support::ref_int(w, 1)))
                fail("pow(%s) is not one: %s", xs.c_str(), describe(g).c_str());
        } else if (is_zero(xv)) {
            expect_domain("pow(x, int)", xs, g, k < 0);
            if (k > 0 && !(g.value && is_zero(r))) fail("pow(%s) is not zero", xs.c_str());
        } else {
            expect_domain("pow(x, int)", xs, g, false);
            expect_range("pow(x, int)", xs, w, static_cast<double>(k) * log2abs(xv), g);
        }
        if (g.value) m.r[dst] = r;
    }
    if (part >= 0 && !(part & 1)) return;

    const double y = m.d;
    char ys[48];
    std::snprintf(ys, sizeof ys, ", %a", y);
    const std::string xys = args(X) + ys;
    g = run("pow(x, double)", w, [&] { return pow(X, y); }, &r);
    if (!is_zero(xv) && xv.s) {
        expect_domain("pow(x, double)", xys, g, true);
    } else if (is_zero(xv)) {
        expect_domain("pow(x, double)", xys, g, y < 0);
    } else {
        expect_domain("pow(x, double)", xys, g, false);
        // The range of exp(y ln x) follows the library's own ln x, which near
        // 1 can even have the other sign at narrow widths (ln 2 cancels).
        // Below 1/2 log doubles x exactly into [1/2, 1), so ln x keeps its
        // magnitude there too.
        const double lnx = std::strtod(support::text(log(X)).c_str(), nullptr);
        expect_range("pow(x, double)", xys, w, y * lnx / std::log(2.0), g);
    }
}

// exp(x) leaves the range for |x| beyond about 2^30 ln 2.
// part (below) 0: exp; 1: log; 2: log with a caller's ln 2; 3: exp_help and
// log_help; -1: all of them.
void op_exp_log(Machine& m, int a, int b, int dst, int part)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const Ref xv = ref_of(X);
    const std::string xs = args(X);
    BigFP r(w, 0);
    const auto runs = [part](int p) { return part < 0 || part == p; };

    Got g;
    if (runs(0)) {
        g = run("exp", w, [&] { return exp(X); }, &r);
        expect_domain("exp", xs, g, false);
        if (is_zero(xv)) {
            if (!g.value) fail("exp(0): %s", describe(g).c_str());
        } else {
            const double L2 = log2abs(xv);
            const double L = L2 > 40 ? (xv.s ? -1e30 : 1e30) : (xv.s ? -1 : 1) * std::exp2(L2) / std::log(2.0);
            expect_range("exp", xs, w, L, g);
        }
        if (g.value) m.r[dst] = r;
    }

    if (runs(1)) {
        g = run("log", w, [&] { return log(X); }, &r);
        expect_domain("log", xs, g, is_zero(xv) || xv.s);
        if (!is_zero(xv) && !xv.s) expect_no_range_error("log", xs, g);
    }

    // log with a caller's ln 2: any l of the width.
    const BigFP l = m.r[b];
    // With a negative l the additions run one by one, about log2 x of them.
    if (runs(2) && !(l.GetSign() && fz::skipped("log-negative-l"))) {
        g = run("log(x, l)", w, [&] { return log(X, l); }, &r);
        if (g.invalid) fail("log(%s, %s): %s", xs.c_str(), show(l).c_str(), describe(g).c_str());
        if ((is_zero(xv) || xv.s) && !g.domain)
            fail("log(%s, l): expected std::domain_error, got %s", xs.c_str(), describe(g).c_str());
    }

    if (!runs(3)) return;
    run("exp_help", w, [&] { return exp_help(X); }, nullptr);
    run("log_help", w, [&] { return log_help(X); }, nullptr);
}

// part (below) 0, 1, 2: cos, sin, tan; 3: cos_help and sin_help; -1: all.
void op_trig(Machine& m, int a, int dst, int part)
{
    const int w = m.w;
    if (w > kTrigMaxWidth) return;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const Ref xv = ref_of(X);
    const std::string xs = args(X);
    BigFP r(w, 0);
    // A period count beyond an int (|x| >= about 2^31 periods) is a domain error.
    // log2(2 pi) = 2.6515; the margin covers the width's truncated 2 pi, so an
    // x just below 2^31 periods (whose count still fits) is not taken as huge.
    const bool huge = !is_zero(xv) && log2abs(xv) > 31 + 2.66;
    const bool small = is_zero(xv) || log2abs(xv) < 31 + 1.6;
    struct Fn {
        const char* name;
        BigFP (*f)(const BigFP&);
    };
    const Fn fns[] = {{"cos", [](const BigFP& x) { return cos(x); }},
                      {"sin", [](const BigFP& x) { return sin(x); }},
                      {"tan", [](const BigFP& x) { return tan(x); }}};
    for (const Fn& fn : fns) {
        if (part >= 0 && &fn != &fns[part]) continue;
        const Got g = run(fn.name, w, [&] { return fn.f(X); }, &r);
        if (huge && !g.domain) fail("%s(%s): expected std::domain_error, got %s", fn.name, xs.c_str(), describe(g).c_str());
        if (small && g.domain && std::strcmp(fn.name, "tan") != 0)
            fail("%s(%s): unexpected %s", fn.name, xs.c_str(), describe(g).c_str());
        if (g.invalid) fail("%s(%s): %s", fn.name, xs.c_str(), describe(g).c_str());
        expect_no_range_error(fn.name, xs, g);
        if (g.value && std::strcmp(fn.name, "tan") != 0) {
            // |cos|, |sin| <= 1 (with a little slack for truncation).
            const Ref rv = ref_of(r);
            if (!is_zero(rv) && log2abs(rv) > 1e-6) fail("%s(%s) = %s exceeds 1", fn.name, xs.c_str(), show(r).c_str());
        }
        if (g.value && std::strcmp(fn.name, "sin") == 0) m.r[dst] = r;
    }
    if (part >= 0 && part != 3) return;
    run("cos_help", w, [&] { return cos_help(X); }, nullptr);
    run("sin_help", w, [&] { return sin_help(X); }, nullptr);
}

// Written out, read back, written again: the same text, unless the text
// denotes the value read exactly.
void op_text(Machine& m, int a)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    std::ostringstream os;
    try {
        os << X;
    } catch (const std::exception& e) {
        if (fz::skipped("output-range")) return;
        fail("writing %s threw %s", show(X).c_str(), e.what());
    }
    const std::string t1 = os.str();
    if (t1.size() > static_cast<std::size_t>(2 * (w - 4) + 16)) fail("text of %s is too long: %s", show(X).c_str(), t1.c_str());
    BigFP y(w, 0);
    const Got g = run("text read back", w, [&] { return BigFP(w, t1.c_str()); }, &y);
    if (!g.value) {
        // At the ends of the range the printed digits can round the value
        // outside it.
        const bool edge = X.GetExponent() < 512 || X.GetExponent() > INT_MAX - 512;
        if (edge && !g.domain && !g.invalid && fz::skipped("edge-readback")) return;
        fail("text %s of %s does not read back: %s", t1.c_str(), show(X).c_str(), describe(g).c_str());
    }
    std::ostringstream os2;
    os2 << y;
    long e10 = 0;
    {
        mpz_class D;
        long u = 0;
        if (!fz::split_output(t1, D, u, e10)) fail("output %s of %s is malformed", t1.c_str(), show(X).c_str());
    }
    const bool near = fz::last_digit_uncertain(w, e10) && fz::one_digit_apart(t1, os2.str(), w);
    if (os2.str() != t1 && !near && !support::denotes_exactly(t1, y) && !fz::skipped("output-accuracy")) fail("%s writes %s, which reads back as %s and writes %s", show(X).c_str(), t1.c_str(), show(y).c_str(), os2.str().c_str());
    std::istringstream is(t1);
    BigFP z(w, 3);
    is >> z;
    if (is.fail() || !fz::same(ref_of(z), ref_of(y))) fail("stream input of %s gives %s", t1.c_str(), show(z).c_str());
}

// Assignment across widths and the mixed-width refusals.
void op_widths(Machine& m, int a, std::uint8_t sel)
{
    const int w = m.w;
    const BigFP X = m.r[a];  // a copy: results may go to its register
    const Ref xv = ref_of(X);
    const int w2 = kWidths[sel % (sizeof kWidths / sizeof kWidths[0])];
    BigFP t(w2, 7);
    const Ref before = ref_of(t);
    const Got g = run("assignment across widths", w2, [&] { t = X; return t; }, nullptr);
    fz::check_normal(t, w2, "assignment target");
    const Expected e = expected(support::ref_assign(xv, w2));
    char what[64];
    std::snprintf(what, sizeof what, "assignment to width %d", w2);
    expect_exact(what, show(X), g, t, e);
    if (!g.value && !fz::same(ref_of(t), before) && !fz::skipped("assign-strong"))
        fail("%s of %s threw %s and changed the target from %s to %s", what, show(X).c_str(), describe(g).c_str(),
             show(before).c_str(), show(t).c_str());
    if (w2 == w) return;
    const BigFP Y(w2, 1);
    const Got gs[] = {run("mixed +", w, [&] { return X + Y; }, nullptr), run("mixed -", w, [&] { return X - Y; }, nullptr),
                      run("mixed *", w, [&] { return X * Y; }, nullptr), run("mixed /", w, [&] { return X / Y; }, nullptr),
                      run("mixed log", w, [&] { return log(X, Y); }, nullptr)};
    for (const Got& gm : gs)
        if (!gm.invalid && !(gm.domain && &gm == &gs[4] && (is_zero(xv) || xv.s)))
            fail("mixed widths %d and %d (%s): %s", w, w2, show(X).c_str(), describe(gm).c_str());
    try {
        (void)(X == Y);
        fail("mixed-width comparison did not throw");
    } catch (const std::invalid_argument&) {
    }
}

// ---- the functions rounded once to nearest ----------------------------------------

// Where each function is defined; outside it std::domain_error.
enum class Domain { All, Positive, AboveMinusOne, AtLeastOne, OpenUnit, ClosedUnit };

bool in_domain(Domain d, const Ref& x)
{
    const Ref one = support::ref_int(x.w, 1), minus_one = support::ref_int(x.w, -1);
    switch (d) {
    case Domain::All: return true;
    case Domain::Positive: return !is_zero(x) && !x.s;
    case Domain::AboveMinusOne: return support::ref_cmp(x, minus_one) > 0;
    case Domain::AtLeastOne: return support::ref_cmp(x, one) >= 0;
    case Domain::OpenUnit: return support::ref_cmp(support::ref_abs(x), one) < 0;
    case Domain::ClosedUnit: return support::ref_cmp(support::ref_abs(x), one) <= 0;
    }
    return true;
}

// Significant bits of a mantissa at width w, and the references' precision:
// far more than the n - 2 bits required below.
int sig_bits(int w) { return mbits(w) - 1; }
mpfr_prec_t ref_prec(int w) { return sig_bits(w) + 96; }

// A result against MPFR's value of the exact function, ref (computed with
// MPFR's flags cleared first): its range as expect_range() has it (MPFR's
// infinity and its underflow to zero lie far beyond the range), a zero exactly
// where the exact value is zero, and otherwise at least n - 2 correct bits,
// n = 8(w - 4) - 1. FP.h promises half a unit of the last bit and less than
// 2^-20 of a unit more; relative to the value that is 2^-n at most, so n - 2
// cannot false-alarm even at the bottom of a binade.
void expect_rounded(const char* what, const std::string& operands, int w, const Got& g, const BigFP& r,
                    mpfr_srcptr ref)
{
    if (mpfr_nan_p(ref)) fail("%s(%s): MPFR gives NaN", what, operands.c_str());
    if (mpfr_zero_p(ref) && !mpfr_underflow_p()) {
        if (!g.value || !is_zero(r))
            fail("%s(%s): the exact value is 0, got %s", what, operands.c_str(), g.value ? show(r).c_str() : describe(g).c_str());
        return;
    }
    const double L = mpfr_inf_p(ref) ? 1e30 : mpfr_zero_p(ref) ? -1e30 : static_cast<double>(mpfr_get_exp(ref) - 1);
    expect_range(what, operands, w, L, g);
    if (!g.value) return;
    const double bits = support::correct_bits(r, ref, ref_prec(w) + 64);
    if (bits < sig_bits(w) - 2 && !fz::skipped("rounded-accuracy"))
        fail("%s(%s) = %s: %.2f correct bits of %d, the nearest is %s", what, operands.c_str(), show(r).c_str(), bits,
             sig_bits(w), show(support::ref_nearest(w, ref)).c_str());
}

struct RoundedFn {
    const char* name;
    BigFP (*f)(const BigFP&);
    int (*g)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    Domain domain;
};

const RoundedFn kRounded[] = {
    {"cbrt", [](const BigFP& x) { return cbrt(x); }, mpfr_cbrt, Domain::All},
    {"exp2", [](const BigFP& x) { return exp2(x); }, mpfr_exp2, Domain::All},
    {"expm1", [](const BigFP& x) { return expm1(x); }, mpfr_expm1, Domain::All},
    {"log2", [](const BigFP& x) { return log2(x); }, mpfr_log2, Domain::Positive},
    {"log10", [](const BigFP& x) { return log10(x); }, mpfr_log10, Domain::Positive},
    {"log1p", [](const BigFP& x) { return log1p(x); }, mpfr_log1p, Domain::AboveMinusOne},
    {"sinh", [](const BigFP& x) { return sinh(x); }, mpfr_sinh, Domain::All},
    {"cosh", [](const BigFP& x) { return cosh(x); }, mpfr_cosh, Domain::All},
    {"tanh", [](const BigFP& x) { return tanh(x); }, mpfr_tanh, Domain::All},
    {"asinh", [](const BigFP& x) { return asinh(x); }, mpfr_asinh, Domain::All},
    {"acosh", [](const BigFP& x) { return acosh(x); }, mpfr_acosh, Domain::AtLeastOne},
    {"atanh", [](const BigFP& x) { return atanh(x); }, mpfr_atanh, Domain::OpenUnit},
    {"atan", [](const BigFP& x) { return atan(x); }, mpfr_atan, Domain::All},
    {"asin", [](const BigFP& x) { return asin(x); }, mpfr_asin, Domain::ClosedUnit},
    {"acos", [](const BigFP& x) { return acos(x); }, mpfr_acos, Domain::ClosedUnit},
};
constexpr int kRoundedCount = static_cast<int>(sizeof kRounded / sizeof kRounded[0]);

// e_help or ln2_help at width k: the nearest value for widths the machine can
// afford, std::invalid_argument below 8 and std::length_error above FP_MAX_WIDTH.
void check_constant(const char* what, BigFP (*f)(int), void (*g)(mpfr_ptr), int k)
{
    if (k < 8 || k > FP_MAX_WIDTH) {
        try {
            (void)f(k);
        } catch (const std::invalid_argument&) {
            if (k < 8) return;
        } catch (const std::length_error&) {
            if (k > FP_MAX_WIDTH) return;
        } catch (...) {
        }
        fail("%s(%d): expected %s", what, k, k < 8 ? "std::invalid_argument" : "std::length_error");
    }
    if (k > 400) return;
    BigFP r(k, 0);
    const Got got = run(what, k, [&] { return f(k); }, &r);
    support::Mpfr ref(ref_prec(k));
    g(ref);
    const Ref want = support::ref_nearest(k, ref);
    if (!got.value || !fz::same(ref_of(r), want))
        fail("%s(%d): got %s, the nearest is %s", what, k, got.value ? show(r).c_str() : describe(got).c_str(),
             show(want).c_str());
}

// Every function rounded to nearest on register a (atan2 and hypot on a and
// b); one of the results, picked by sel, goes to dst. Unless `all` is set,
// only the function sel picks runs, atan2 and hypot when sel has bit 6 set
// and the constants when it has bit 5.
void op_rounded(Machine& m, int a, int b, int dst, int sel, bool all)
{
    const int w = m.w;
    const BigFP X = m.r[a], Y = m.r[b];  // copies: results may go to their registers
    const Ref xv = ref_of(X);
    const std::string xs = args(X), xys = args(X, Y);
    support::Mpfr xm(sig_bits(w) + 1), ym(sig_bits(w) + 1), ref(ref_prec(w));
    support::to_mpfr(xm, X);
    support::to_mpfr(ym, Y);
    BigFP r(w, 0);
    for (int k = 0; k < kRoundedCount; ++k) {
        if (!all && k != sel % kRoundedCount) continue;
        const RoundedFn& fn = kRounded[k];
        const Got g = run(fn.name, w, [&] { return fn.f(X); }, &r);
        const bool inside = in_domain(fn.domain, xv);
        expect_domain(fn.name, xs, g, !inside);
        if (!inside) continue;
        mpfr_clear_flags();
        fn.g(ref, xm, MPFR_RNDN);
        expect_rounded(fn.name, xs, w, g, r, ref);
        if (g.value && k == sel % kRoundedCount) m.r[dst] = r;
    }

    if (all || (sel & 64)) {
        // atan2(y, x) with y from register a, x from b; atan2(0, 0) is 0.
        Got g = run("atan2", w, [&] { return atan2(X, Y); }, &r);
        expect_domain("atan2", xys, g, false);
        mpfr_clear_flags();
        mpfr_atan2(ref, xm, ym, MPFR_RNDN);
        expect_rounded("atan2", xys, w, g, r, ref);
        if (g.value && sel % kRoundedCount == 0) m.r[b] = r;

        g = run("hypot", w, [&] { return hypot(X, Y); }, &r);
        expect_domain("hypot", xys, g, false);
        mpfr_clear_flags();
        mpfr_hypot(ref, xm, ym, MPFR_RNDN);
        expect_rounded("hypot", xys, w, g, r, ref);
    }
    if (!all && !(sel & 32)) return;

    // The constants at this width and at one taken from the int register.
    check_constant("e_help", e_help, [](mpfr_ptr v) { mpfr_set_ui(v, 1, MPFR_RNDN); mpfr_exp(v, v, MPFR_RNDN); }, w);
    check_constant("ln2_help", ln2_help, [](mpfr_ptr v) { mpfr_const_log2(v, MPFR_RNDN); }, w);
    const int k = m.i;
    if (sel & 1)
        check_constant("e_help", e_help, [](mpfr_ptr v) { mpfr_set_ui(v, 1, MPFR_RNDN); mpfr_exp(v, v, MPFR_RNDN); }, k);
    else
        check_constant("ln2_help", ln2_help, [](mpfr_ptr v) { mpfr_const_log2(v, MPFR_RNDN); }, k);
}

// ---- the exact functions ------------------------------------------------------------

// floor, ceil, round, fmod, frexp and ldexp, bit for bit against the model
// (range errors included); the frexp pair goes back through ldexp exactly.
// One of the results, picked by sel, goes to dst.
void op_exact(Machine& m, int a, int b, int dst, int sel)
{
    const int w = m.w;
    const BigFP X = m.r[a], Y = m.r[b];  // copies: results may go to their registers
    const Ref xv = ref_of(X), yv = ref_of(Y);
    const std::string xs = args(X), xys = args(X, Y);
    BigFP r(w, 0);
    BigFP keep[6] = {X, X, X, X, X, X};

    struct ToInt {
        const char* name;
        BigFP (*f)(const BigFP&);
        support::ToInteger how;
    };
    const ToInt to_int[] = {{"floor", [](const BigFP& x) { return floor(x); }, support::ToInteger::Floor},
                            {"ceil", [](const BigFP& x) { return ceil(x); }, support::ToInteger::Ceil},
                            {"round", [](const BigFP& x) { return round(x); }, support::ToInteger::Round}};
    for (int k = 0; k < 3; ++k) {
        const Got g = run(to_int[k].name, w, [&] { return to_int[k].f(X); }, &r);
        expect_exact(to_int[k].name, xs, g, r, expected(support::ref_to_integer(xv, to_int[k].how)));
        keep[k] = r;
    }

    Got g = run("fmod", w, [&] { return fmod(X, Y); }, &r);
    if (is_zero(yv)) {
        expect_domain("fmod", xys, g, true);
    } else {
        expect_exact("fmod", xys, g, r, expected(support::ref_fmod(xv, yv)));
        if (g.value) keep[3] = r;
    }

    int e = 0;
    g = run("frexp", w, [&] { return frexp(X, &e); }, &r);
    support::i64 want_e = 0;
    expect_exact("frexp", xs, g, r, expected(support::ref_frexp(xv, &want_e)));
    if (e != want_e) fail("frexp(%s): exponent %d, expected %lld", xs.c_str(), e, want_e);
    keep[4] = r;
    const BigFP f = r;
    g = run("ldexp(frexp(x))", w, [&] { return ldexp(f, e); }, &r);
    expect_exact("ldexp(frexp(x))", xs, g, r, Expected{Outcome::Value, xv});
    g = run("frexp(x, nullptr)", w, [&] { return frexp(X, nullptr); }, nullptr);
    if (!g.invalid) fail("frexp(%s, nullptr): expected std::invalid_argument, got %s", xs.c_str(), describe(g).c_str());

    const int k = m.i;
    g = run("ldexp", w, [&] { return ldexp(X, k); }, &r);
    expect_exact("ldexp", xs + ", " + std::to_string(k), g, r, expected(support::ref_ldexp(xv, k)));
    if (g.value) keep[5] = r;

    // Operands of two widths.
    const BigFP Z(w + 1, 1);
    const Got gs[] = {run("mixed fmod", w, [&] { return fmod(X, Z); }, nullptr),
                      run("mixed hypot", w, [&] { return hypot(X, Z); }, nullptr),
                      run("mixed atan2", w, [&] { return atan2(X, Z); }, nullptr)};
    for (const Got& gm : gs)
        if (!gm.invalid) fail("mixed widths %d and %d (%s): %s", w, w + 1, xs.c_str(), describe(gm).c_str());

    m.r[dst] = keep[sel % 6];
}

// ---- the work of one input ------------------------------------------------------------

// A step's cost in units of about 0.1 ms under the fuzz build's sanitizers,
// as measured on a grown corpus, for one part of the step (an ordinary input)
// or all of it (a deep one). Above the table widths (72) every logarithm
// computes ln 2 afresh, some 25 ms for pow(x, double) and 30 ms for all of
// op_exp_log; exp and the logarithms there cost about as much apart.
int step_cost(int op, int w, bool all)
{
    const bool wide = w > 64;
    switch (op) {
    case 1: return wide ? 4 : 1;                                                  // op_double
    case 2: return wide ? 6 : 1;                                                  // op_unary
    case 3: return wide ? 270 : all ? 1 + w / 8 : 1 + w / 16;                     // op_pow
    case 4: return wide ? (all ? 310 : 80) : all ? 5 + w * w / 50 : 1 + w / 10;   // op_exp_log
    case 5: return w > kTrigMaxWidth ? 0 : all ? 1 + w / 3 : 1 + w / 10;          // op_trig
    case 6: return 1 + w / 32;                                                    // op_text
    case 8: return all ? (wide ? 22 : 2 + w / 6) : wide ? 4 : 1 + w / 24;        // op_rounded
    case 9: return 1 + w / 32;                                                    // op_exact
    default: return 1;                                                            // arithmetic, doubles, widths
    }
}

// Units per input: about 1 ms for an ordinary input; the deep budget admits
// any twelve whole steps but the wide logarithms, of which it admits about
// four.
constexpr int kBudget = 8;
constexpr int kDeepBudget = 1200;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    support::widest_mpfr_range();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fz::Bytes in(data, size);
    // A deep input runs every part of each step (part -1), an ordinary one
    // the part that the top bits of the step's register byte pick.
    const bool deep = fz::deep_input(data, size);
    int budget = deep ? kDeepBudget : kBudget;
    // Whether step op fits what is left; if so, its cost is spent.
    const auto admit = [&budget, deep](int op, int width) {
        const int c = step_cost(op, width, deep);
        if (c > budget) return false;
        budget -= c;
        return true;
    };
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
        const int part = deep ? -1 : regs >> 6;
        const bool run_it = admit(op % 8, w);
        switch (op % 8) {
        case 0: if (run_it) op_arith(m, a, b, dst); break;
        case 1: if (run_it) op_double(m, a, dst); m.d = decode_double(in); break;
        case 2: if (run_it) op_unary(m, a, dst); break;
        case 3: if (run_it) op_pow(m, a, dst, part); m.i = decode_int(in); break;
        case 4: if (run_it) op_exp_log(m, a, b, dst, part); break;
        case 5: if (run_it) op_trig(m, a, dst, part); break;
        case 6: if (run_it) op_text(m, a); break;
        default: {
            const std::uint8_t sel = in.u8();
            if (run_it) op_widths(m, a, sel);
            break;
        }
        }
        for (const BigFP& r : m.r) fz::check_normal(r, w, "register");
    }
    // Up to six more steps, after the six above, run the functions rounded to
    // nearest (even codes) and the exact ones (odd codes). The six above decode
    // as they always did; only bytes past them, which nothing read, go here.
    for (int step = 0; step < 6 && in.left() > 0; ++step) {
        const std::uint8_t op = in.u8();
        const std::uint8_t regs = in.u8();
        const int a = regs & 3, b = (regs >> 2) & 3, dst = (regs >> 4) & 3;
        if (!admit((op & 1) ? 9 : 8, w)) continue;
        if (op & 1)
            op_exact(m, a, b, dst, op >> 1);
        else
            op_rounded(m, a, b, dst, op >> 1, deep);
        for (const BigFP& r : m.r) fz::check_normal(r, w, "register");
    }
    return 0;
}
