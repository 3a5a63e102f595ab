// accuracy: how many significant bits of BigFP results are correct, at the
// widths 8, 9, 12, 16, 24, 32, 64 and 128.
//
// Every result is compared with MPFR at 2400 bits (more than twice the 991
// significant bits of width 128), computed from the exact value of the BigFP
// argument (so the measure is that of the operation, not of the argument's
// conversion). The figure for one result r with reference v is
//
//     correct bits = -log2(|r - v| / |v|), capped at n - 1 and floored at 0,
//
// with n = 8(w - 4) the mantissa's bits at width w; n - 1 (31 at width 8, 95
// at width 16, 991 at width 128) is every significant bit a normal mantissa
// holds, the figure of an exact result. A BigFP M * 2^E converts to MPFR
// exactly, and the figure is taken, by the bridge the tests share
// (tests/support/mpfr_bridge.h), which reads the mantissa's digits through the
// public accessors.
//
// Beside the correct bits, each row has the error in units of the last place;
// the report gives it for the functions rounded once to nearest and the exact
// ones.
//
// The arguments come from fixed seeds (kSeed + w for the defined operations at
// width w, kSeed + 1000 + w for the rounded ones, kSeed + 2000 + w for the
// text round trip, kSeed + 4000 for the working precision's cores), so each
// width's rows do not depend on the other widths.
// They cover, for each function, an ordinary spread, magnitudes up to
// 2^(+-10^6), and the regions where the library's fixed series lengths, its
// truncations or its argument reduction lose accuracy (see the cases below).
//
// Usage:
//   accuracy [--csv FILE] [--report FILE] [--quick]
//       --csv FILE     one row per result: function,width,case,argument,x,correct_bits,ulps
//                      (argument: the BigFP's own decimal text, two of them
//                      separated by a space for the binary operations, a long
//                      text cut to its first digits and its length; x: the
//                      abscissa of the plot, the argument or the distance to the
//                      special point the case approaches; ulps: the error in
//                      units of the last place of the reference's binade,
//                      empty for the decimal output)
//       --report FILE  the worst and median figures in Markdown tables
//       --quick        a few arguments per case
//   accuracy --self-test
//       checks the exact conversion and the measure on values whose figures
//       are known; exit status 1 on a mismatch.
//
// A result that throws is recorded with correct_bits -1 and counted in the
// report. Each text written is also read back and written again; the texts
// that change are counted per width and decimal exponent (the round-trip
// table).

#include "support/bridge.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/text.h"

#include "FP.h"
#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"

#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr mpfr_prec_t kPrec = 2400;
constexpr unsigned kSeed = 20240611;
constexpr int kWidths[] = {8, 9, 12, 16, 24, 32, 64, 128};

// ---- MPFR values ---------------------------------------------------------------

// An MPFR value at kPrec bits: the shared Mpfr at this file's precision.
class Mp : public support::Mpfr {
public:
    Mp() : Mpfr(kPrec) {}
    explicit Mp(double d) : Mpfr(kPrec, d) {}
    explicit Mp(const char* text) : Mpfr(kPrec, text) {}
};

Mp pi_mp()
{
    Mp p;
    mpfr_const_pi(p.get(), MPFR_RNDN);
    return p;
}

// The exact value of x: (-1)^sign * M * 2^(exponent - FP_BIAS).
Mp to_mp(const BigFP& x)
{
    Mp r;
    support::to_mpfr(r, x);
    return r;
}

// Decimal text of v with `digits` significant digits, in the grammar BigFP reads.
std::string mp_text(const Mp& v, int digits)
{
    char* s = nullptr;
    if (mpfr_asprintf(&s, "%.*Re", digits - 1, v.get()) < 0) throw std::bad_alloc();
    std::string out(s);
    mpfr_free_str(s);
    return out;
}

// The BigFP of width w nearest to v, exactly: v rounded by MPFR to the n - 1
// bits of a normal mantissa (the range is not checked).
BigFP from_mp(int w, const Mp& v)
{
    const support::Ref r = support::ref_nearest(w, v.get());
    if (r.M == 0) return BigFP(w, 0);
    return support::make_fp(w, r.s, r.M, r.e - support::kBias);
}

int cap_bits(int w) { return 8 * (w - 4) - 1; }

// -log2 of the relative error of r against v, within [0, cap]. A zero
// reference takes the absolute error instead.
double correct_bits(const BigFP& r, const Mp& v, int cap)
{
    return std::clamp(support::correct_bits(r, v, kPrec), 0.0, static_cast<double>(cap)) + 0.0;  // + 0.0: no -0
}

// A text for the tables and the CSV: long ones cut to their first 40
// characters and their length.
std::string short_text(const std::string& t)
{
    if (t.size() <= 80) return t;
    return t.substr(0, 40) + "...(" + std::to_string(t.size()) + " characters)";
}

// ---- Rows -----------------------------------------------------------------------

struct Row {
    std::string fn;
    int width;
    std::string kase;
    std::string arg;
    double x;
    double bits;
    double ulps = -1;  // |r - v| in units of the last place of v's binade at the width; -1: not taken
};

std::vector<Row> rows;
int failures = 0;

// |r - v| in units of the last place of the width's values in v's binade,
// 2^(floor(log2 |v|) - (n - 2)); for v = 0, 0 when r is 0 and infinity otherwise.
double ulp_error(const BigFP& r, const Mp& v, int w)
{
    Mp err = to_mp(r);
    mpfr_sub(err.get(), err.get(), v.get(), MPFR_RNDN);
    mpfr_abs(err.get(), err.get(), MPFR_RNDN);
    if (mpfr_zero_p(err.get())) return 0;
    if (mpfr_zero_p(v.get())) return HUGE_VAL;
    mpfr_mul_2si(err.get(), err.get(), -(mpfr_get_exp(v.get()) - 1 - (8 * (w - 4) - 2)), MPFR_RNDN);
    return err.d();
}

// Runs f, measures it against ref and records the row; a result that throws
// is recorded with -1 and its message kept for the report.
std::map<std::string, std::string> thrown;  // "fn/width/case" -> the first message
void record(const std::string& fn, int w, const std::string& kase, const std::string& arg, double x,
            const std::function<BigFP()>& f, const Mp& ref)
{
    double bits, ulps;
    try {
        const BigFP r = f();
        bits = correct_bits(r, ref, cap_bits(w));
        ulps = ulp_error(r, ref, w);
    } catch (const std::exception& e) {
        thrown.emplace(fn + "/" + std::to_string(w) + "/" + kase, short_text(arg) + ": " + e.what());
        bits = -1;
        ulps = -1;
        ++failures;
    }
    rows.push_back({fn, w, kase, short_text(arg), x, bits, ulps});
}

using Unary = std::function<BigFP(const BigFP&)>;
using MpUnary = std::function<void(mpfr_ptr, mpfr_srcptr)>;

void unary(const std::string& fn, int w, const std::string& kase, const BigFP& a, double x, const Unary& f,
           const MpUnary& g)
{
    const Mp am = to_mp(a);
    Mp ref;
    g(ref.get(), am.get());
    record(fn, w, kase, support::text(a), x, [&] { return f(a); }, ref);
}

// ---- Arguments --------------------------------------------------------------------

std::mt19937_64 rng(kSeed);
support::Rng srng(kSeed);

// Both random sources from one seed.
void seed(unsigned s)
{
    rng.seed(s);
    srng = support::Rng(s);
}

double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// 10^u, u uniform in [lo, hi], to kPrec bits: a value with a full random mantissa.
Mp log_uniform(double lo, double hi)
{
    Mp r, u(uniform(lo, hi));
    mpfr_exp10(r.get(), u.get(), MPFR_RNDN);
    return r;
}

// 2^(+-10^6) in decimal exponents.
constexpr double kHugeDecades = 301029.0;

Mp neg(Mp v)
{
    mpfr_neg(v.get(), v.get(), MPFR_RNDN);
    return v;
}

Mp pow2(long e)
{
    Mp r(1.0);
    mpfr_mul_2si(r.get(), r.get(), e, MPFR_RNDN);
    return r;
}

// A value in [1/8, 8) of width w whose mantissa has the bit patterns where
// digit code goes wrong (long runs of ones and zeros, all ones, lone powers of
// two: support::mantissa), either sign.
BigFP edge_value(int w)
{
    const long p = cap_bits(w);
    const int s = srng.coin() ? 1 : 0;
    return support::make_fp(w, s, support::mantissa(srng, p), -(p - 1) + srng.range(-3, 2));
}

// k * unit + d, with unit a multiple of pi given by num/den.
Mp near_pi_multiple(long k, long num, long den, const Mp& d)
{
    Mp r = pi_mp();
    mpfr_mul_si(r.get(), r.get(), num, MPFR_RNDN);
    mpfr_div_si(r.get(), r.get(), den, MPFR_RNDN);
    mpfr_mul_si(r.get(), r.get(), k, MPFR_RNDN);
    mpfr_add(r.get(), r.get(), d.get(), MPFR_RNDN);
    return r;
}

// Distance from v to the nearest odd multiple of pi/2 (odd = true) or
// multiple of pi (odd = false).
double distance_to(const Mp& v, bool odd)
{
    Mp q, p = pi_mp();
    if (odd) {
        mpfr_div_2ui(p.get(), p.get(), 1, MPFR_RNDN);
        mpfr_sub(q.get(), v.get(), p.get(), MPFR_RNDN);  // v - pi/2
        mpfr_mul_2ui(p.get(), p.get(), 1, MPFR_RNDN);
    } else {
        mpfr_set(q.get(), v.get(), MPFR_RNDN);
    }
    // q - pi * round(q / pi)
    Mp t;
    mpfr_div(t.get(), q.get(), p.get(), MPFR_RNDN);
    mpfr_round(t.get(), t.get());
    mpfr_mul(t.get(), t.get(), p.get(), MPFR_RNDN);
    mpfr_sub(q.get(), q.get(), t.get(), MPFR_RNDN);
    return std::fabs(q.d());
}

struct Plan {
    int n;        // arguments per random case
    int offsets;  // exponents per "near" case
};

// ---- The defined operations -----------------------------------------------------------

void arithmetic(int w, const Plan& p)
{
    struct Op {
        const char* name;
        std::function<BigFP(const BigFP&, const BigFP&)> f;
        std::function<int(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)> g;
    };
    const Op ops[] = {
        {"add", [](const BigFP& a, const BigFP& b) { return a + b; }, mpfr_add},
        {"sub", [](const BigFP& a, const BigFP& b) { return a - b; }, mpfr_sub},
        {"mul", [](const BigFP& a, const BigFP& b) { return a * b; }, mpfr_mul},
        {"div", [](const BigFP& a, const BigFP& b) { return a / b; }, mpfr_div},
    };
    auto run = [&](const Op& op, const char* kase, const BigFP& a, const BigFP& b, double x) {
        const Mp am = to_mp(a), bm = to_mp(b);
        Mp ref;
        op.g(ref.get(), am.get(), bm.get(), MPFR_RNDN);
        record(op.name, w, kase, support::text(a) + " " + support::text(b), x, [&] { return op.f(a, b); }, ref);
    };
    for (const Op& op : ops) {
        // Full mantissas, magnitudes 1e-30 .. 1e30, both signs.
        for (int i = 0; i < p.n; ++i) {
            Mp a = log_uniform(-30, 30), b = log_uniform(-30, 30);
            if (i % 2) b = neg(b);
            if (i % 3 == 0) a = neg(a);
            const BigFP A = from_mp(w, a);
            run(op, "spread", A, from_mp(w, b), to_mp(A).d());
        }
        // Magnitudes up to 2^(+-10^6) (products and quotients of these stay
        // within the exponent range).
        for (int i = 0; i < p.n; ++i) {
            Mp a = log_uniform(-kHugeDecades, kHugeDecades), b = log_uniform(-kHugeDecades, kHugeDecades);
            if (i % 2) b = neg(b);
            run(op, "2^-10^6 < |a|, |b| < 2^10^6", from_mp(w, a), from_mp(w, b), 0);
        }
        // Operands of similar magnitude: the exponents differ by 0 or 1, where
        // sums and differences see their largest truncation.
        for (int i = 0; i < p.n; ++i) {
            const Mp a = log_uniform(0, 1);
            Mp b = a;
            Mp f(uniform(0.5, 2.0));
            mpfr_mul(b.get(), b.get(), f.get(), MPFR_RNDN);
            Mp bb = log_uniform(-1e-3, 1e-3);
            mpfr_mul(b.get(), b.get(), bb.get(), MPFR_RNDN);
            const BigFP A = from_mp(w, a);
            run(op, "similar magnitude", A, from_mp(w, b), to_mp(A).d());
        }
        // Mantissas with long runs of ones and zeros, all ones, powers of two.
        for (int i = 0; i < 4 * p.n; ++i) {
            const BigFP A = edge_value(w);
            run(op, "edge mantissas", A, edge_value(w), to_mp(A).d());
        }
        // Exact operands: small integers and halves, exactly representable
        // results for + - * (and / of powers of two).
        const double exact[][2] = {{3, 3}, {2.5, -1.5}, {1024, 0.25}, {-7, 7}, {1, 0.5}, {6, 3}};
        for (const auto& e : exact) run(op, "short operands", BigFP(w, e[0]), BigFP(w, e[1]), e[0]);
    }
    // a - b with b just below a, b in another binade (Sterbenz case): the exact
    // difference is representable, and the truncation of b is what is lost.
    const int n = 8 * (w - 4);
    for (int k = 1; k <= p.offsets; ++k) {
        const int s = std::max(1, (n - 8) * k / p.offsets);
        Mp a(1.0), b(1.0), d = pow2(-s);
        Mp r = log_uniform(-2, -1);  // a = 1 + r 2^-s, b just below 1
        mpfr_mul(r.get(), r.get(), d.get(), MPFR_RNDN);
        mpfr_add(a.get(), a.get(), r.get(), MPFR_RNDN);
        Mp r2 = log_uniform(-1, 0);
        mpfr_mul(r2.get(), r2.get(), d.get(), MPFR_RNDN);
        mpfr_sub(b.get(), b.get(), r2.get(), MPFR_RNDN);
        const BigFP A = from_mp(w, a), B = from_mp(w, b);
        const Mp am = to_mp(A), bm = to_mp(B);
        Mp ref;
        mpfr_sub(ref.get(), am.get(), bm.get(), MPFR_RNDN);
        record("sub", w, "cancellation", support::text(A) + " " + support::text(B), std::fabs(ref.d()), [&] { return A - B; },
               ref);
    }
    // 1 - (1 - 2^-k), both operands exact, k up to n - 1: the subtrahend loses
    // its last bit when it is aligned to 1's exponent.
    for (int j = 1; j <= p.offsets; ++j) {
        const int k = std::max(1, (n - 1) * j / p.offsets);
        const BigFP one(w, 1), b = from_mp(w, [&] {
            Mp v(1.0);
            mpfr_sub(v.get(), v.get(), pow2(-k).get(), MPFR_RNDN);
            return v;
        }());
        const Mp bm = to_mp(b);
        Mp ref;
        mpfr_ui_sub(ref.get(), 1, bm.get(), MPFR_RNDN);
        record("sub", w, "1 - (1 - 2^-k)", "1 " + support::text(b), std::ldexp(1.0, -k), [&] { return one - b; }, ref);
    }
}

void roots_and_powers(int w, const Plan& p)
{
    const int n = 8 * (w - 4);
    const Unary sq = [](const BigFP& a) { return sqrt(a); };
    const MpUnary msq = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_sqrt(r, a, MPFR_RNDN); };
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-30, 30));
        unary("sqrt", w, "spread", a, to_mp(a).d(), sq, msq);
    }
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-kHugeDecades, kHugeDecades));
        unary("sqrt", w, "2^-10^6 < x < 2^10^6", a, 0, sq, msq);
    }
    for (int i = 0; i < p.n; ++i) {
        BigFP a = edge_value(w);
        if (a.GetSign()) a = -a;
        unary("sqrt", w, "edge mantissas", a, to_mp(a).d(), sq, msq);
    }
    // Exact squares m^2, m of n/2 - 2 bits: the root is m itself.
    for (int i = 0; i < 16 * p.n; ++i) {
        const mpz_class m = support::uniform_mantissa(srng, n / 2 - 2);
        const BigFP a = support::make_fp(w, 0, m * m, srng.range(-n, n));
        unary("sqrt", w, "exact squares", a, to_mp(a).d(), sq, msq);
    }
    for (double d : {2.0, 0.5, 4.0, 2.25, 1e-300, 1e300, 3.0, 1e10}) unary("sqrt", w, "short operands", BigFP(w, d), d, sq, msq);

    const Unary iv = [](const BigFP& a) { return inv(a); };
    const MpUnary miv = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_ui_div(r, 1, a, MPFR_RNDN); };
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-30, 30);
        if (i % 2) v = neg(v);
        const BigFP a = from_mp(w, v);
        unary("inv", w, "spread", a, to_mp(a).d(), iv, miv);
    }
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-kHugeDecades, kHugeDecades));
        unary("inv", w, "2^-10^6 < x < 2^10^6", a, 0, iv, miv);
    }
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = edge_value(w);
        unary("inv", w, "edge mantissas", a, to_mp(a).d(), iv, miv);
    }

    // x^n with x in [0.5, 2]; the figure is plotted against n.
    auto int_pow = [&](const char* kase, const BigFP& a, int e) {
        const Mp am = to_mp(a);
        Mp ref;
        mpfr_pow_si(ref.get(), am.get(), e, MPFR_RNDN);
        record("pow_int", w, kase, support::text(a) + " " + std::to_string(e), e, [&] { return pow(a, e); }, ref);
    };
    const int ns[] = {2, 3, 5, 7, 10, 17, 31, 64, 100, 255, 1000, 4097, -1, -2, -3, -10, -100, -1000};
    for (int e : ns)
        for (int i = 0; i < std::max(1, p.n / 8); ++i) int_pow(e > 0 ? "n > 0" : "n < 0", from_mp(w, log_uniform(-0.3, 0.3)), e);
    // |n| up to 2^31 - 1, x = 1 + u/|n| with |u| < 50, so that x^n stays near e^u.
    const int big_ns[] = {65537, 1000003, 1 << 20, 100000007, 2147483647, -65537, -1000003, -2147483647};
    for (int e : big_ns)
        for (int i = 0; i < std::max(1, p.n / 8); ++i) {
            Mp v(uniform(-50, 50));
            mpfr_div_si(v.get(), v.get(), std::abs(e == -2147483647 ? 2147483647 : e), MPFR_RNDN);
            mpfr_add_ui(v.get(), v.get(), 1, MPFR_RNDN);
            int_pow("65537 <= |n| < 2^31", from_mp(w, v), e);
        }

    // x^y with a double y, through exp(y log x); x above and below 1.
    auto real_pow = [&](const char* kase, const BigFP& a, double y) {
        const Mp am = to_mp(a), ym(y);
        Mp ref;
        mpfr_pow(ref.get(), am.get(), ym.get(), MPFR_RNDN);
        std::ostringstream arg;
        arg.precision(17);
        arg << support::text(a) << ' ' << y;
        record("pow_real", w, kase, arg.str(), am.d(), [&] { return pow(a, y); }, ref);
    };
    const double ys[] = {0.5, 1.0 / 3.0, 2.5, -1.5, 10.25, -7.75, 100.5};
    for (double y : ys)
        for (int i = 0; i < std::max(1, p.n / 8); ++i) {
            real_pow("x > 1", from_mp(w, log_uniform(0.01, 3)), y);
            real_pow("x < 1", from_mp(w, log_uniform(-3, -0.01)), y);
        }
    // Small bases, whose log doubles x up into [0.5, 1).
    for (int i = 0; i < p.n; ++i) real_pow("1e-20 < x < 0.5, y = 0.75", from_mp(w, log_uniform(-20, std::log10(0.5))), 0.75);
    // Magnitudes up to 2^(+-10^6), y in (-1, 1).
    for (int i = 0; i < p.n; ++i)
        real_pow("2^-10^6 < x < 2^10^6, |y| < 1", from_mp(w, log_uniform(-kHugeDecades, kHugeDecades)), uniform(-1, 1));
    // x = 1 -+ d next to 1, d down to the last bit, and y = u/d with u in
    // [1/2, 20]: the result e^(-+u) is ordinary, and the error of ln x is
    // multiplied by y.
    for (int j = 1; j <= p.offsets; ++j) {
        const int k = std::max(2, (n - 1) * j / p.offsets);
        for (int side : {-1, 1}) {
            Mp v(uniform(0.5, 1) * side);
            mpfr_mul_2si(v.get(), v.get(), -k, MPFR_RNDN);
            mpfr_add_ui(v.get(), v.get(), 1, MPFR_RNDN);
            const BigFP a = from_mp(w, v);
            Mp d = to_mp(a);
            mpfr_sub_ui(d.get(), d.get(), 1, MPFR_RNDN);
            if (mpfr_zero_p(d.get())) continue;
            real_pow(side < 0 ? "x = 1 - d, y = u/d, d down to 2^-(n-1)" : "x = 1 + d, y = u/d, d down to 2^-(n-1)", a,
                     uniform(0.5, 20) / std::fabs(d.d()));
        }
    }
}

void exp_log(int w, const Plan& p)
{
    const int n = 8 * (w - 4);
    const Unary ex = [](const BigFP& a) { return exp(a); };
    const MpUnary mex = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_exp(r, a, MPFR_RNDN); };
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, Mp(uniform(-1, 1)));
        unary("exp", w, "-1 < x < 1", a, to_mp(a).d(), ex, mex);
    }
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-300, -20);
        if (i % 2) v = neg(v);
        const BigFP a = from_mp(w, v);
        unary("exp", w, "1e-300 < |x| < 1e-20", a, to_mp(a).d(), ex, mex);
    }
    // Large arguments: each halving above 1 costs one squaring on the way back,
    // and every squaring doubles the relative error.
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(0, 8.8);
        const bool negative = i % 2;
        if (negative) v = neg(v);
        const BigFP a = from_mp(w, v);
        unary("exp", w, negative ? "x < -1" : "x > 1", a, to_mp(a).d(), ex, mex);
    }
    // Near the ends of the range: |x| up to 2^30 ln 2 = 7.4426e8.
    for (int i = 0; i < p.n; ++i) {
        Mp v(uniform(7.3e8, 7.44e8));
        if (i % 2) v = neg(v);
        const BigFP a = from_mp(w, v);
        unary("exp", w, "7.3e8 < |x| < 7.44e8", a, to_mp(a).d(), ex, mex);
    }

    const Unary lg = [](const BigFP& a) { return log(a); };
    const MpUnary mlg = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_log(r, a, MPFR_RNDN); };
    // x > 1 + 2^-4: halved to at most 1, so the series sees x - 1 in (-0.5, 0].
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(std::log10(1.0625), 30));
        unary("log", w, "x > 1 + 2^-4", a, to_mp(a).d(), lg, mlg);
    }
    // 1 < x < 1 + 2^-4: the series directly on the exact b = x - 1.
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-30, std::log10(0x1p-4));
        mpfr_add_ui(v.get(), v.get(), 1, MPFR_RNDN);
        const BigFP a = from_mp(w, v);
        unary("log", w, "1 < x < 1 + 2^-4", a, to_mp(a).d(), lg, mlg);
    }
    // 1e-30 < x < 0.5: doubled exactly into [0.5, 1), ln 2 subtracted per
    // doubling.
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-30, std::log10(0.5)));
        unary("log", w, "1e-30 < x < 0.5", a, to_mp(a).d(), lg, mlg);
    }
    // 0.5 <= x < 1: the series on x - 1 in [-0.5, 0).
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, Mp(uniform(0.5, 1.0)));
        unary("log", w, "0.5 < x < 1", a, to_mp(a).d(), lg, mlg);
    }
    // Magnitudes up to 2^(+-10^6): up to 10^6 times ln 2.
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-kHugeDecades, kHugeDecades));
        unary("log", w, "2^-10^6 < x < 2^10^6", a, 0, lg, mlg);
    }
    // Powers of two: k ln 2 exactly, so the error is that of the width's ln 2.
    for (int i = 0; i < p.n; ++i) {
        const long k = srng.range(-1000000, 1000000);
        const BigFP a = from_mp(w, pow2(k == 0 ? 1 : k));
        unary("log", w, "x = 2^k, |k| <= 10^6", a, static_cast<double>(k), lg, mlg);
    }
    // Just above a power of two: halved to just above 1/2, where x - 1 is
    // close to -1/2 and the series converges slowest of all x > 1.
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-6, -1);
        mpfr_add_ui(v.get(), v.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(v.get(), v.get(), static_cast<long>(rng() % 200), MPFR_RNDN);
        const BigFP a = from_mp(w, v);
        unary("log", w, "just above 2^k", a, to_mp(a).d(), lg, mlg);
    }
    // Close to 1, from both sides, down to the last bit: x = 1 +- d.
    for (int k = 1; k <= p.offsets; ++k) {
        const int s = std::max(1, (n - 2) * k / p.offsets);
        for (int side : {1, -1}) {
            Mp v(1.0), d = log_uniform(0, 0.3);
            mpfr_mul_2si(d.get(), d.get(), -s, MPFR_RNDN);
            if (side < 0) d = neg(d);
            mpfr_add(v.get(), v.get(), d.get(), MPFR_RNDN);
            const BigFP a = from_mp(w, v);
            Mp dist = to_mp(a);
            mpfr_sub_ui(dist.get(), dist.get(), 1, MPFR_RNDN);
            if (mpfr_zero_p(dist.get())) continue;
            unary("log", w, side > 0 ? "just above 1" : "just below 1", a, std::fabs(dist.d()), lg, mlg);
        }
    }
}

// The series the functions above are built on, on their own.
void helpers(int w, const Plan& p)
{
    const Unary lh = [](const BigFP& a) { return log_help(a); };
    const MpUnary mlg = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_log(r, a, MPFR_RNDN); };
    struct Range {
        const char* kase;
        double lo, hi;
    };
    const Range ranges[] = {{"3/4 <= x <= 5/4", 0.75, 1.25}, {"1/2 <= x < 3/4", 0.5, 0.75}, {"5/4 < x < 3/2", 1.25, 1.5},
                            {"1/4 <= x < 1/2", 0.25, 0.5}};
    for (const Range& r : ranges)
        for (int i = 0; i < p.n; ++i) {
            const BigFP a = from_mp(w, Mp(uniform(r.lo, r.hi)));
            unary("log_help", w, r.kase, a, to_mp(a).d(), lh, mlg);
        }
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, log_uniform(-30, std::log10(0.25)));
        unary("log_help", w, "1e-30 < x < 1/4", a, to_mp(a).d(), lh, mlg);
    }

    const Unary eh = [](const BigFP& a) { return exp_help(a); };
    const MpUnary mex = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_exp(r, a, MPFR_RNDN); };
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, Mp(uniform(1e-6, 1)));
        unary("exp_help", w, "0 < x <= 1", a, to_mp(a).d(), eh, mex);
        const BigFP b = from_mp(w, Mp(uniform(-1, -1e-6)));
        unary("exp_help", w, "-1 <= x < 0", b, to_mp(b).d(), eh, mex);
    }

    const Unary ch = [](const BigFP& a) { return cos_help(a); };
    const Unary sh = [](const BigFP& a) { return sin_help(a); };
    const MpUnary mcos = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_cos(r, a, MPFR_RNDN); };
    const MpUnary msin = [](mpfr_ptr r, mpfr_srcptr a) { mpfr_sin(r, a, MPFR_RNDN); };
    for (int i = 0; i < p.n; ++i) {
        const BigFP a = from_mp(w, Mp(uniform(-6.3, 6.3)));
        unary("cos_help", w, "|x| < 2 pi", a, std::fabs(to_mp(a).d()), ch, mcos);
        unary("sin_help", w, "|x| < 2 pi", a, std::fabs(to_mp(a).d()), sh, msin);
        const BigFP b = from_mp(w, Mp(uniform(-1.6, 1.6)));
        unary("cos_help", w, "|x| < 1.6", b, std::fabs(to_mp(b).d()), ch, mcos);
        unary("sin_help", w, "|x| < 1.6", b, std::fabs(to_mp(b).d()), sh, msin);
    }
}

void trigonometric(int w, const Plan& p)
{
    struct Fn {
        const char* name;
        Unary f;
        MpUnary g;
    };
    const Fn fns[] = {
        {"cos", [](const BigFP& a) { return cos(a); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_cos(r, a, MPFR_RNDN); }},
        {"sin", [](const BigFP& a) { return sin(a); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_sin(r, a, MPFR_RNDN); }},
        {"tan", [](const BigFP& a) { return tan(a); }, [](mpfr_ptr r, mpfr_srcptr a) { mpfr_tan(r, a, MPFR_RNDN); }},
    };
    for (const Fn& fn : fns) {
        // One period and a little more, both signs.
        for (int i = 0; i < p.n; ++i) {
            const BigFP a = from_mp(w, Mp(uniform(0.01, 7)));
            unary(fn.name, w, "0 < x < 7", a, to_mp(a).d(), fn.f, fn.g);
            const BigFP b = from_mp(w, Mp(uniform(-7, -0.01)));
            unary(fn.name, w, "-7 < x < 0", b, std::fabs(to_mp(b).d()), fn.f, fn.g);
        }
        // Far from 0: k = trunc(x / 2pi) (x / pi for tan) whole periods are
        // removed with the width's pi, whose error is multiplied by k.
        for (int i = 0; i < p.n; ++i) {
            const BigFP a = from_mp(w, log_uniform(1, 9));
            unary(fn.name, w, "7 < x < 1e9", a, to_mp(a).d(), fn.f, fn.g);
            const BigFP b = from_mp(w, neg(log_uniform(1, 9)));
            unary(fn.name, w, "-1e9 < x < -7", b, std::fabs(to_mp(b).d()), fn.f, fn.g);
        }
        // Huge arguments, up to the end of the period count (2^31 periods of
        // 2 pi is 1.349e10, of pi for tan 6.746e9): results that throw are counted.
        const bool is_tan = std::strcmp(fn.name, "tan") == 0;
        for (int i = 0; i < p.n; ++i) {
            Mp v(uniform(1e9, is_tan ? 6.746e9 : 1.349e10));
            if (i % 2) v = neg(v);
            const BigFP a = from_mp(w, v);
            unary(fn.name, w, is_tan ? "1e9 < |x| < 6.746e9" : "1e9 < |x| < 1.349e10", a, std::fabs(to_mp(a).d()), fn.f,
                  fn.g);
        }
        // Small arguments.
        for (int i = 0; i < p.n / 2; ++i) {
            const BigFP a = from_mp(w, log_uniform(-30, -2));
            unary(fn.name, w, "0 < x < 0.01", a, to_mp(a).d(), fn.f, fn.g);
        }
    }
    // Near the zeros and poles: x = k pi/2 + d, d = +-2^-s. The figure is
    // plotted against the distance of the argument from the special point.
    struct Near {
        const char* fn;
        const char* kase;
        long num, den;  // the points k * num/den * pi
        bool odd;       // odd multiples of pi/2
    };
    const Near nears[] = {
        {"sin", "near k pi", 1, 1, false},
        {"cos", "near pi/2 + k pi", 1, 1, true},
        {"tan", "near k pi", 1, 1, false},
        {"tan", "near pi/2 + k pi", 1, 1, true},
    };
    const long ks[] = {1, 2, 5, 100, -1, -3, 100000};
    const int n = 8 * (w - 4);
    for (const Near& nr : nears) {
        const Fn& fn = *std::find_if(std::begin(fns), std::end(fns),
                                     [&](const Fn& f) { return std::strcmp(f.name, nr.fn) == 0; });
        for (int j = 1; j <= p.offsets; ++j) {
            const int s = std::max(2, (n + 8) * j / p.offsets);
            const long k = ks[j % (sizeof ks / sizeof ks[0])];
            Mp d(j % 2 ? 1.0 : -1.0);
            mpfr_mul_2si(d.get(), d.get(), -s, MPFR_RNDN);
            Mp v = nr.odd ? near_pi_multiple(2 * k + 1, 1, 2, d) : near_pi_multiple(k, nr.num, nr.den, d);
            const BigFP a = from_mp(w, v);
            const double dist = distance_to(to_mp(a), nr.odd);
            if (dist == 0) continue;
            unary(fn.name, w, nr.kase, a, dist, fn.f, fn.g);
        }
    }
    // Next to -k pi_w, the width's own pi, k = 1 .. 4: the reduction leaves
    // r next to d, and tan takes sin/cos of the small t there; d from 1/4
    // down to about 2^-(n/2).
    {
        const Fn& tn = fns[2];
        for (int j = 1; j <= p.offsets; ++j) {
            const int k = 1 + j % 4;
            const int s = std::max(2, (n / 2) * j / p.offsets);
            Mp d = log_uniform(-1, 0);
            mpfr_mul_2si(d.get(), d.get(), -s, MPFR_RNDN);
            const BigFP a = 0.0 - (static_cast<double>(k) * pi_help(w) + from_mp(w, d));
            const double dist = distance_to(to_mp(a), false);
            if (dist == 0) continue;
            unary(tn.name, w, "next to -k pi_w", a, dist, tn.f, tn.g);
        }
    }
    // Pi itself.
    {
        const Mp ref = pi_mp();
        record("pi_help", w, "pi_help(w)", "", 0, [&] { return pi_help(w); }, ref);
    }
}

// ---- Decimal text -------------------------------------------------------------------------

// The round trip: texts written, read back and written again, per width and
// decade of the decimal exponent |E| (0 for |E| < 10, d for 10^d <= |E| < 10^(d+1)).
struct Trip {
    int written = 0;
    int changed = 0;
    long smallest = -1;           // the smallest |E| of a text that changed
    std::string example;          // that text and the one written after reading it
};
std::map<std::pair<int, int>, Trip> trips;

// Writes a, reads the text back at its width and writes again.
void round_trip(int w, const BigFP& a)
{
    const std::string t = support::text(a);
    const long E = std::labs(std::stol(t.substr(t.find('E') + 1)));
    int decade = 0;
    for (long e = E; e >= 10; e /= 10) ++decade;
    Trip& tr = trips[{w, decade}];
    ++tr.written;
    std::string again;
    try {
        again = support::text(BigFP(w, t.c_str()));
    } catch (const std::exception& e) {
        again = std::string("(") + e.what() + ")";
    }
    if (again == t) return;
    ++tr.changed;
    if (tr.smallest < 0 || E < tr.smallest) {
        tr.smallest = E;
        tr.example = t + " -> " + again;
    }
}

// to_string(x, d) against MPFR's nearest d digits, ties to even: the texts
// that differ, per width.
std::map<int, std::pair<int, int>> to_string_checks;  // width -> (texts, differing)
std::map<int, std::string> to_string_example;

void text(int w, const Plan& p)
{
    // Output: the text written for x, read back exactly by MPFR. It holds
    // 2(w - 4) - 1 digits, which bounds the figure below the mantissa's bits.
    auto measure_text = [&](const char* fn, const char* kase, const BigFP& a, const std::string& t) {
        const Mp back(t.c_str());
        const Mp am = to_mp(a);
        double bits;
        Mp err;
        mpfr_sub(err.get(), back.get(), am.get(), MPFR_RNDN);
        if (mpfr_zero_p(err.get())) {
            bits = cap_bits(w);
        } else {
            mpfr_div(err.get(), err.get(), am.get(), MPFR_RNDN);
            mpfr_abs(err.get(), err.get(), MPFR_RNDN);
            mpfr_log2(err.get(), err.get(), MPFR_RNDN);
            bits = std::clamp(-err.d(), 0.0, static_cast<double>(cap_bits(w))) + 0.0;
        }
        rows.push_back({fn, w, kase, short_text(t), std::fabs(am.d()), bits});
    };
    auto out = [&](const char* kase, const BigFP& a) {
        measure_text("text_out", kase, a, support::text(a));
        round_trip(w, a);
    };
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-30, 30);
        if (i % 2) v = neg(v);
        out("spread", from_mp(w, v));
    }
    for (int i = 0; i < p.n; ++i) out("2^-10^6 < |x| < 2^10^6", from_mp(w, log_uniform(-kHugeDecades, kHugeDecades)));
    // Just above a power of ten: 10^k (1 + 2^-j), j up to n - 1.
    const int n = 8 * (w - 4);
    for (int j = 1; j <= p.offsets; ++j) {
        const int s = std::max(1, (n - 1) * j / p.offsets);
        Mp v(1.0);
        mpfr_add(v.get(), v.get(), pow2(-s).get(), MPFR_RNDN);
        Mp t(static_cast<double>(srng.range(-300, 300))), ten;
        mpfr_exp10(ten.get(), t.get(), MPFR_RNDN);
        mpfr_mul(v.get(), v.get(), ten.get(), MPFR_RNDN);
        out("10^k (1 + 2^-j)", from_mp(w, v));
    }

    // to_string(x, d): the exact value rounded once to d digits.
    const int ds[] = {1, 5, 17, max_digits10(w), 2 * max_digits10(w)};
    for (int d : ds)
        for (int i = 0; i < std::max(1, p.n / 4); ++i) {
            Mp v = log_uniform(-kHugeDecades, kHugeDecades);
            if (i % 2) v = neg(v);
            const BigFP a = from_mp(w, v);
            const std::string t = to_string(a, d);
            if (d == max_digits10(w)) measure_text("to_string", "d = max_digits10(w)", a, t);
            // MPFR writes d.ddd...e+E; to_string writes 0.ddd...E(E+1).
            const std::string m = mp_text(to_mp(a), d);
            const std::size_t e = m.find('e');
            std::string digits = m.substr(m[0] == '-' ? 1 : 0, e - (m[0] == '-' ? 1 : 0));
            digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
            const std::string want = std::string(m[0] == '-' ? "-" : "") + "0." + digits + "E" +
                                     std::to_string(std::stol(m.substr(e + 1)) + 1);
            auto& c = to_string_checks[w];
            ++c.first;
            if (t != want) {
                ++c.second;
                to_string_example.emplace(w, t + " (MPFR: " + want + ")");
            }
        }

    // The round trip over the whole range: |x| = 10^u, u uniform in each
    // decade of the decimal exponent up to 3.2e8.
    seed(kSeed + 2000 + w);
    for (int d = 0; d <= 8; ++d)
        for (int i = 0; i < 2 * p.n; ++i) {
            const double hi = std::min(std::pow(10.0, d + 1), 3.2e8);
            Mp v = log_uniform(d == 0 ? 0 : std::pow(10.0, d), hi);
            if (i % 2) mpfr_ui_div(v.get(), 1, v.get(), MPFR_RNDN);
            round_trip(w, from_mp(w, v));
        }
    seed(kSeed + 3000 + w);

    // Input: BigFP(w, text) against MPFR's reading of the same text.
    auto in = [&](const char* kase, const std::string& t) {
        const Mp ref(t.c_str());
        record("text_in", w, kase, t, std::fabs(ref.d()), [&] { return BigFP(w, t.c_str()); }, ref);
    };
    auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
        return s;
    };
    const int many = 8 * (w - 4) / 3 + 10;  // more digits than the width holds
    for (int i = 0; i < p.n; ++i) {
        // Digits and a point, no exponent: accumulated digit by digit with the
        // width's own arithmetic, then divided by the power of ten.
        const int ip = static_cast<int>(rng() % 12), fp = 1 + static_cast<int>(rng() % 20);
        in("no exponent, up to 32 digits", (ip ? std::to_string(1 + rng() % 9) + digits(ip - 1) : "0") + "." + digits(fp));
        const int lp = static_cast<int>(rng() % many);
        in("no exponent, the width's digits and 10 more", std::to_string(1 + rng() % 9) + digits(lp) + "." + digits(many - lp));
        // With an exponent: rounded to nearest.
        in("exponent, |E| <= 60", std::to_string(1 + rng() % 9) + "." + digits(many) + "e" +
                                      std::to_string(static_cast<int>(rng() % 121) - 60));
        in("exponent, |E| up to 301030", std::to_string(1 + rng() % 9) + "." + digits(many) + "e" +
                                             std::to_string(static_cast<long>(rng() % 602061) - 301030));
    }
    // Many digits: 10^2 .. 10^6 without an exponent (the point at a random
    // place), 6000 with one.
    for (int k = 2; k <= 6; ++k)
        for (int i = 0; i < (k < 5 ? std::max(1, p.n / 8) : 1); ++i) {
            const int count = static_cast<int>(std::pow(10.0, k));
            const std::string all = std::to_string(1 + rng() % 9) + digits(count - 1);
            const std::size_t at = rng() % static_cast<std::size_t>(count);
            in("no exponent, 10^2 to 10^6 digits", all.substr(0, at) + "." + all.substr(at));
        }
    for (int i = 0; i < std::max(1, p.n / 8); ++i)
        in("exponent, 6000 digits", std::to_string(1 + rng() % 9) + "." + digits(6000) + "e" +
                                        std::to_string(static_cast<int>(rng() % 2001) - 1000));
    for (const char* t : {"0.1", "2.5", "3.14159", "1e-5", "123456789.123456789", "0.3E1", "3125.64187843220", SPI120})
        in("short texts", t);
}

// ---- The functions rounded once, and the exact ones -----------------------------------
// At every width, from a seed of their own (kSeed + 1000 + w). Each function has its spread and
// its hard regions: tiny and huge magnitudes, and x = c + d, d = +-2^-s, next
// to the points where it cancels (1 for the logarithms, the ends of the
// domains of asin, acos, atanh, acosh and log1p); those rows plot against d.

struct Region {
    const char* kase;
    double lo, hi;  // random: |x| = 10^u, u uniform in [lo, hi]
    int sign;       // 1, -1, or 0 for either
    double center;  // near regions: x = center + side d (side 0: both sides)
    int side;
    bool near;
};

Region spread(const char* kase, double lo, double hi, int sign) { return {kase, lo, hi, sign, 0, 0, false}; }
Region next_to(const char* kase, double center, int side) { return {kase, 0, 0, 0, center, side, true}; }

std::vector<Region> odd_regions(double big)
{
    return {spread("0.01 < |x| < 100", -2, 2, 0), spread("|x| < 1e-20", -300000, -20, 0),
            spread("1e-20 < |x| < 0.01", -20, -2, 0), spread("|x| > 100", 2, big, 0)};
}

void new_functions(int w, const Plan& p)
{
    struct Fn {
        const char* name;
        Unary f;
        int (*g)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
        std::vector<Region> regions;
    };
    const std::vector<Fn> fns = {
        {"cbrt", [](const BigFP& a) { return cbrt(a); }, mpfr_cbrt, odd_regions(300000)},
        {"exp2", [](const BigFP& a) { return exp2(a); }, mpfr_exp2, odd_regions(8.5)},
        {"expm1", [](const BigFP& a) { return expm1(a); }, mpfr_expm1, odd_regions(8.5)},
        {"log2", [](const BigFP& a) { return log2(a); }, mpfr_log2,
         {spread("0.01 < x < 100", -2, 2, 1), spread("x < 1e-20", -300000, -20, 1), spread("x > 1e20", 20, 300000, 1),
          next_to("near 1", 1, 0)}},
        {"log10", [](const BigFP& a) { return log10(a); }, mpfr_log10,
         {spread("0.01 < x < 100", -2, 2, 1), spread("x < 1e-20", -300000, -20, 1), spread("x > 1e20", 20, 300000, 1),
          next_to("near 1", 1, 0)}},
        {"log1p", [](const BigFP& a) { return log1p(a); }, mpfr_log1p,
         {spread("0.01 < x < 100", -2, 2, 1), spread("-1 < x < -0.01", -2, -1e-9, -1),
          spread("|x| < 0.01", -40, -2, 0), spread("x > 1e20", 20, 300000, 1), next_to("near -1", -1, 1)}},
        {"sinh", [](const BigFP& a) { return sinh(a); }, mpfr_sinh, odd_regions(8.5)},
        {"cosh", [](const BigFP& a) { return cosh(a); }, mpfr_cosh, odd_regions(8.5)},
        {"tanh", [](const BigFP& a) { return tanh(a); }, mpfr_tanh, odd_regions(300000)},
        {"asinh", [](const BigFP& a) { return asinh(a); }, mpfr_asinh, odd_regions(300000)},
        {"acosh", [](const BigFP& a) { return acosh(a); }, mpfr_acosh,
         {spread("1 < x < 100", 1e-9, 2, 1), spread("x > 100", 2, 300000, 1), next_to("near 1", 1, 1)}},
        {"atanh", [](const BigFP& a) { return atanh(a); }, mpfr_atanh,
         {spread("0.01 < |x| < 1", -2, -1e-9, 0), spread("|x| < 0.01", -300000, -2, 0), next_to("near 1", 1, -1),
          next_to("near -1", -1, 1)}},
        {"atan", [](const BigFP& a) { return atan(a); }, mpfr_atan, odd_regions(300000)},
        {"asin", [](const BigFP& a) { return asin(a); }, mpfr_asin,
         {spread("0.01 < |x| < 1", -2, -1e-9, 0), spread("|x| < 0.01", -300000, -2, 0), next_to("near 1", 1, -1),
          next_to("near -1", -1, 1)}},
        {"acos", [](const BigFP& a) { return acos(a); }, mpfr_acos,
         {spread("0.01 < |x| < 1", -2, -1e-9, 0), spread("|x| < 0.01", -300000, -2, 0), next_to("near 1", 1, -1),
          next_to("near -1", -1, 1)}},
    };
    const int n = 8 * (w - 4);
    for (const Fn& fn : fns) {
        const MpUnary g = [&fn](mpfr_ptr r, mpfr_srcptr a) { fn.g(r, a, MPFR_RNDN); };
        for (const Region& rg : fn.regions) {
            if (!rg.near) {
                for (int i = 0; i < p.n; ++i) {
                    Mp v = log_uniform(rg.lo, rg.hi);
                    if (rg.sign < 0 || (rg.sign == 0 && i % 2)) v = neg(v);
                    const BigFP a = from_mp(w, v);
                    unary(fn.name, w, rg.kase, a, std::fabs(to_mp(a).d()), fn.f, g);
                }
                continue;
            }
            for (int k = 1; k <= p.offsets; ++k) {
                const int s = std::max(1, (n - 4) * k / p.offsets);
                for (int side : {1, -1}) {
                    if (rg.side != 0 && side != rg.side) continue;
                    Mp v(rg.center), d = log_uniform(0, 0.3);
                    mpfr_mul_2si(d.get(), d.get(), -s, MPFR_RNDN);
                    if (side < 0) d = neg(d);
                    mpfr_add(v.get(), v.get(), d.get(), MPFR_RNDN);
                    const BigFP a = from_mp(w, v);
                    Mp dist = to_mp(a), c(rg.center);
                    mpfr_sub(dist.get(), dist.get(), c.get(), MPFR_RNDN);
                    if (mpfr_zero_p(dist.get())) continue;
                    unary(fn.name, w, rg.kase, a, std::fabs(dist.d()), fn.f, g);
                }
            }
        }
    }

    // atan2(y, x) and hypot(x, y): pairs in every quadrant, of like and of far
    // apart magnitudes, and near the ends of the exponent range.
    struct Pair {
        const char* kase;
        double alo, ahi, blo, bhi;
    };
    const Pair pairs[] = {
        {"0.01 < |a|, |b| < 100", -2, 2, -2, 2},
        {"|a| far below |b|", -200, -50, -2, 2},
        {"|a| far above |b|", 50, 200, -2, 2},
        {"both huge", 250000000, 300000000, 250000000, 300000000},
        {"both tiny", -300000000, -250000000, -300000000, -250000000},
    };
    struct Bin {
        const char* name;
        std::function<BigFP(const BigFP&, const BigFP&)> f;
        int (*g)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    };
    const Bin bins[] = {
        {"atan2", [](const BigFP& a, const BigFP& b) { return atan2(a, b); }, mpfr_atan2},
        {"hypot", [](const BigFP& a, const BigFP& b) { return hypot(a, b); }, mpfr_hypot},
    };
    for (const Bin& fn : bins) {
        for (const Pair& pr : pairs) {
            for (int i = 0; i < p.n; ++i) {
                Mp am = log_uniform(pr.alo, pr.ahi), bm = log_uniform(pr.blo, pr.bhi);
                if (i % 2) am = neg(am);
                if (i % 4 >= 2) bm = neg(bm);
                const BigFP a = from_mp(w, am), b = from_mp(w, bm);
                const Mp ae = to_mp(a), be = to_mp(b);
                Mp ref;
                fn.g(ref.get(), ae.get(), be.get(), MPFR_RNDN);
                record(fn.name, w, pr.kase, support::text(a) + " " + support::text(b), std::fabs(ae.d()),
                       [&] { return fn.f(a, b); }, ref);
            }
        }
    }

    // The constants.
    {
        Mp e(1.0), l;
        mpfr_exp(e.get(), e.get(), MPFR_RNDN);
        mpfr_const_log2(l.get(), MPFR_RNDN);
        record("e_help", w, "e_help(w)", "", 0, [&] { return e_help(w); }, e);
        record("ln2_help", w, "ln2_help(w)", "", 0, [&] { return ln2_help(w); }, l);
    }

    // The exact operations: every figure is the cap when they are exact.
    const Unary exact_fns[] = {[](const BigFP& a) { return floor(a); }, [](const BigFP& a) { return ceil(a); },
                               [](const BigFP& a) { return round(a); }};
    const MpUnary exact_mp[] = {[](mpfr_ptr r, mpfr_srcptr a) { mpfr_floor(r, a); },
                                [](mpfr_ptr r, mpfr_srcptr a) { mpfr_ceil(r, a); },
                                [](mpfr_ptr r, mpfr_srcptr a) { mpfr_round(r, a); }};
    const char* exact_names[] = {"floor", "ceil", "round"};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < p.n; ++i) {
            Mp v = log_uniform(-1, 0.3 * n);
            if (i % 2) v = neg(v);
            const BigFP a = from_mp(w, v);
            unary(exact_names[j], w, "0.1 < |x| < 2^n", a, std::fabs(to_mp(a).d()), exact_fns[j], exact_mp[j]);
        }
    for (int i = 0; i < p.n; ++i) {
        Mp am = log_uniform(-2, 300), bm = log_uniform(-2, 2);
        if (i % 2) am = neg(am);
        if (i % 4 >= 2) bm = neg(bm);
        const BigFP a = from_mp(w, am), b = from_mp(w, bm);
        const Mp ae = to_mp(a), be = to_mp(b);
        Mp ref;
        mpfr_fmod(ref.get(), ae.get(), be.get(), MPFR_RNDN);
        record("fmod", w, "quotients up to 1e300", support::text(a) + " " + support::text(b), std::fabs(ae.d()),
               [&] { return fmod(a, b); }, ref);
    }
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-kHugeDecades, kHugeDecades);
        if (i % 2) v = neg(v);
        const BigFP a = from_mp(w, v);
        const int e = static_cast<int>(srng.range(-1000000, 1000000));
        const Mp am = to_mp(a);
        Mp ref;
        mpfr_mul_2si(ref.get(), am.get(), e, MPFR_RNDN);
        record("ldexp", w, "2^-10^6 < |x| < 2^10^6, |e| <= 10^6", support::text(a) + " " + std::to_string(e), 0,
               [&] { return ldexp(a, e); }, ref);
    }
    for (int i = 0; i < p.n; ++i) {
        Mp v = log_uniform(-300000, 300000);
        if (i % 2) v = neg(v);
        const BigFP a = from_mp(w, v);
        unary("frexp", w, "1e-300000 < |x| < 1e300000", a, std::fabs(to_mp(a).d()),
              [](const BigFP& x) {
                  int e = 0;
                  return frexp(x, &e);
              },
              [](mpfr_ptr r, mpfr_srcptr x) {
                  mpfr_exp_t e = 0;
                  mpfr_frexp(&e, r, x, MPFR_RNDN);
              });
    }
}

// ---- The working precision --------------------------------------------------------------
// The cores of detail/working/ExtMath.h before any rounding, at the limb count L of
// each width (work_limbs) and at L = 32 (width 256): the relative error in
// units of 2^-(P-1), P = 64L, against MPFR at 3P + 128 bits. The public
// functions round these once; their blocks state what they add.

namespace ext = bigfp::detail;

struct CoreRow {
    std::string core;
    int L;
    double worst;
};
std::vector<CoreRow> core_rows;

// The exact value of a: m 2^(e - 64L).
void ext_to_mp(const ext::Ext& a, mpfr_ptr out)
{
    support::to_mpfr(out, a.neg, support::from_words(a.m(), static_cast<std::size_t>(a.limbs())), a.e - 64 * a.limbs());
}

// s 2^k with a full random mantissa s in [1/2, 1), k in [lo, hi], either sign
// unless `positive`.
ext::Ext random_ext(int L, long lo, long hi, bool positive)
{
    ext::Ext r(L);
    const std::vector<std::uint64_t> limbs = support::random_limbs(srng, L);
    std::copy(limbs.begin(), limbs.end(), r.m());
    r.m()[L - 1] |= std::uint64_t{1} << 63;
    r.e = srng.range(lo, hi);
    r.neg = !positive && srng.coin();
    return r;
}

void cores(const Plan& p)
{
    struct Core {
        const char* name;
        std::function<ext::Ext(const ext::Ext&)> f;
        std::function<void(mpfr_ptr, mpfr_srcptr)> g;
        long lo, hi;
        bool positive;
    };
    const auto R = MPFR_RNDN;
    const Core list[] = {
        {"expm1_near, |r| <= 1", [](const ext::Ext& x) { return ext::expm1_near(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); }, -60, 0, false},
        {"exp_ext, |x| < 2^9", [](const ext::Ext& x) { return ext::exp_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, R); }, -10, 9, false},
        {"expm1_ext, |x| < 2^8", [](const ext::Ext& x) { return ext::expm1_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); }, -60, 8, false},
        {"log1p_near, |u| <= 1/2", [](const ext::Ext& x) { return ext::log1p_near(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log1p(r, x, R); }, -300, -1, false},
        {"log_ext, 2^-10^5 < x < 2^10^5", [](const ext::Ext& x) { return ext::log_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, R); }, -100000, 100000, true},
        {"log_ext, 1/4 < x < 2", [](const ext::Ext& x) { return ext::log_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, R); }, -1, 1, true},
        {"log1p_ext, u > -1", [](const ext::Ext& x) { return ext::log1p_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log1p(r, x, R); }, -100, 100, false},
        {"ext_sqrt", [](const ext::Ext& x) { return ext::ext_sqrt(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_sqrt(r, x, R); }, -300, 300, true},
        {"ext_cbrt", [](const ext::Ext& x) { return ext::ext_cbrt(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_cbrt(r, x, R); }, -300, 300, false},
        {"atan_unit, 0 <= t <= 1", [](const ext::Ext& x) { return ext::atan_unit(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, R); }, -100, 0, true},
    };
    std::vector<int> Ls;
    for (int w : kWidths)
        if (std::find(Ls.begin(), Ls.end(), ext::work_limbs(w)) == Ls.end()) Ls.push_back(ext::work_limbs(w));
    Ls.push_back(32);
    for (const Core& c : list)
        for (int L : Ls) {
            double worst = 0;
            for (int i = 0, count = 8 * p.n; i < count; ++i) {
                ext::Ext x = random_ext(L, c.lo, c.hi, c.positive);
                if (std::strncmp(c.name, "log1p_ext", 9) == 0 && x.neg && x.e > 0) x.e = 0;  // -1 < u
                support::Mpfr xm(64 * L + 64), ref(3 * 64 * L + 128), got(64 * L + 64), err(3 * 64 * L + 128);
                ext_to_mp(x, xm.get());
                c.g(ref.get(), xm.get());
                ext_to_mp(c.f(x), got.get());
                mpfr_sub(err.get(), got.get(), ref.get(), MPFR_RNDN);
                mpfr_div(err.get(), err.get(), ref.get(), MPFR_RNDN);
                mpfr_abs(err.get(), err.get(), MPFR_RNDN);
                mpfr_mul_2si(err.get(), err.get(), 64 * L - 1, MPFR_RNDN);
                worst = std::max(worst, err.d());
            }
            core_rows.push_back({c.name, L, worst});
        }
}

// ---- Output -------------------------------------------------------------------------

std::string csv_field(const std::string& s)
{
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

void write_csv(std::ostream& os)
{
    os << "function,width,case,argument,x,correct_bits,ulps\n";
    for (const Row& r : rows) {
        char x[32], b[32], u[32] = "";
        std::snprintf(x, sizeof x, "%.6g", r.x);
        std::snprintf(b, sizeof b, "%.1f", r.bits);
        if (r.ulps >= 0) std::snprintf(u, sizeof u, "%.4g", r.ulps);
        os << r.fn << ',' << r.width << ',' << csv_field(r.kase) << ',' << csv_field(r.arg) << ',' << x << ',' << b
           << ',' << u << '\n';
    }
}

// A short form of a row's argument for the tables: each number to 8 digits.
std::string short_arg(const Row& r)
{
    if (r.arg.find("...(") != std::string::npos) return r.arg;
    std::istringstream is(r.arg);
    std::string word, out;
    while (is >> word) {
        Mp v;
        char buf[64];
        if (mpfr_set_str(v.get(), word.c_str(), 10, MPFR_RNDN) == 0) {
            mpfr_snprintf(buf, sizeof buf, "%.8Rg", v.get());
            word = buf;
        }
        out += (out.empty() ? "" : " ") + word;
    }
    return out.empty() ? "-" : out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A table cell: a '|' of the text (|x| in a case name) escaped, so that it does not end the cell.
std::string cell(const std::string& t)
{
    std::string out;
    for (const char ch : t) {
        if (ch == '|') out += '\\';
        out += ch;
    }
    return out;
}

// The worst row of fn (and kase, unless empty) at width w: the fewest correct
// bits, or with `by_ulps` the most ulps. Rows that threw are left out (they
// are counted in `threw`, and listed apart).
const Row* worst_row(const std::string& fn, const std::string& kase, int w, bool by_ulps, std::vector<double>* all = nullptr,
                     int* threw = nullptr)
{
    const Row* wr = nullptr;
    for (const Row& r : rows) {
        if (r.fn != fn || r.width != w || (!kase.empty() && r.kase != kase)) continue;
        if (r.bits < 0) {
            if (threw) ++*threw;
            continue;
        }
        if (all) all->push_back(r.bits);
        if (!wr || (by_ulps ? r.ulps > wr->ulps : r.bits < wr->bits)) wr = &r;
    }
    return wr;
}

std::string where_of(const Row& r, bool with_case)
{
    std::string where = (with_case ? r.kase + ": " : "") + short_arg(r);
    if (r.kase.rfind("near", 0) == 0 || r.kase.rfind("just", 0) == 0 || r.kase == "cancellation") {
        char d[48];
        std::snprintf(d, sizeof d, " (d = %.2g)", r.x);
        where += d;
    }
    return where;
}

std::vector<std::string> cases_of(const std::string& fn)
{
    std::vector<std::string> cases;
    for (const Row& r : rows)
        if (r.fn == fn && std::find(cases.begin(), cases.end(), r.kase) == cases.end()) cases.push_back(r.kase);
    return cases;
}

const char* const kDefined[] = {"add",      "sub",      "mul",      "div",      "inv",     "sqrt",      "pow_int",
                                "pow_real", "exp",      "log",      "cos",      "sin",     "tan",       "pi_help",
                                "log_help", "exp_help", "cos_help", "sin_help", "text_in", "text_out", "to_string"};
const char* const kRounded[] = {"cbrt",  "hypot", "exp2",   "expm1",    "log2",     "log10", "log1p", "sinh",
                                "cosh",  "tanh",  "asinh",  "acosh",    "atanh",    "atan",  "atan2", "asin",
                                "acos",  "e_help", "ln2_help", "floor", "ceil", "round", "fmod", "frexp", "ldexp"};

void write_report(std::ostream& os, const Plan& p, double seconds)
{
    char buf[96];
    os << "<!-- Written by bench/accuracy (cmake --build build/release --target accuracy_report); do not edit. -->\n\n";
    os << "# Accuracy against MPFR\n\n";
    os << "Every result is compared with MPFR at " << kPrec
       << " bits, computed from the exact value of the BigFP argument. The figure is the number of correct "
          "significant bits, -log2 |r - v| / |v|, capped at every bit of the mantissa (n - 1 for n = 8(w - 4)) and "
          "floored at 0; results that threw are left out of the figures and listed below the first table. Arguments come from fixed "
          "seeds ("
       << kSeed << " + w for the defined operations at width w, " << kSeed << " + 1000 + w for the rounded ones, "
       << kSeed << " + 2000 + w for the round trip of the text, " << kSeed << " + 4000 for the cores): " << p.n << " arguments per random case ("
       << 4 * p.n << " for the edge mantissas, " << 16 * p.n << " for the exact squares, " << std::max(1, p.n / 8)
       << " per exponent of pow), " << p.offsets << " distances per case that approaches a point, " << rows.size()
       << " results in all; one run took "
       << static_cast<int>(seconds + 0.5)
       << " s. Every result is in accuracy.csv. The operations and functions of the first tables are defined by "
          "their steps, not by the exact value: these figures are their behaviour, and the functions rounded once "
          "(the last tables) are the way to a result within half a unit.\n\n";

    os << "## The defined operations and functions: worst correct bits\n\n";
    os << "| function |";
    for (int w : kWidths) os << " w" << w << " |";
    os << "\n|---|";
    for (int w : kWidths) os << "---:|", (void)w;
    os << "\n| every bit (n - 1) |";
    for (int w : kWidths) os << ' ' << cap_bits(w) << " |";
    os << '\n';
    for (const char* fn : kDefined) {
        os << "| " << fn << " |";
        for (int w : kWidths) {
            const Row* r = worst_row(fn, "", w, false);
            if (!r) {
                os << " |";
                continue;
            }
            std::snprintf(buf, sizeof buf, " %.1f |", r->bits);
            os << buf;
        }
        os << '\n';
    }
    if (!thrown.empty()) {
        os << "\nResults that threw, left out of the figures: per function, width and case, how many and the first "
              "one.\n\n";
        for (const auto& [key, msg] : thrown) {
            const std::size_t a = key.find('/'), b = key.find('/', a + 1);
            int count = 0;
            worst_row(key.substr(0, a), key.substr(b + 1), std::stoi(key.substr(a + 1, b - a - 1)), false, nullptr, &count);
            os << "- " << cell(key) << ": " << count << ", the first " << cell(msg) << '\n';
        }
    }

    os << "\n## By case: worst correct bits (median at widths 16 and 128)\n\n";
    os << "| function | case |";
    for (int w : kWidths) os << " w" << w << " |";
    os << " median w16 | median w128 |\n|---|---|";
    for (int w : kWidths) os << "---:|", (void)w;
    os << "---:|---:|\n";
    for (const char* fn : kDefined)
        for (const std::string& c : cases_of(fn)) {
            os << "| " << fn << " | " << cell(c) << " |";
            for (int w : kWidths) {
                const Row* r = worst_row(fn, c, w, false);
                if (r) {
                    std::snprintf(buf, sizeof buf, " %.1f |", r->bits);
                    os << buf;
                } else {
                    os << " |";
                }
            }
            for (int w : {16, 128}) {
                std::vector<double> all;
                worst_row(fn, c, w, false, &all);
                std::snprintf(buf, sizeof buf, " %.1f |", median(all));
                os << (all.empty() ? std::string(" |") : std::string(buf));
            }
            os << '\n';
        }

    os << "\n## Where the worst cases lie (defined functions)\n\n";
    os << "| function | width | worst bits | case: argument |\n|---|---:|---:|---|\n";
    for (const char* fn : kDefined)
        for (int w : kWidths) {
            const Row* r = worst_row(fn, "", w, false);
            if (!r) continue;
            std::snprintf(buf, sizeof buf, " | %d | %.1f | ", w, r->bits);
            os << "| " << fn << buf << cell(where_of(*r, true)) << " |\n";
        }

    os << "\n## Decimal text written, read back and written again\n\n";
    os << "Texts of the stream form (spread, 2^-10^6 .. 2^10^6, 10^k (1 + 2^-j), and " << 2 * p.n
       << " values per decade of the decimal exponent up to 3.2e8): written, changed when read back and written "
          "again, and the smallest |E| of one that changed.\n\n";
    os << "| width | \\|E\\| < 10 | 10 .. 10^2 | .. 10^3 | .. 10^4 | .. 10^5 | .. 10^6 | .. 10^7 | .. 10^8 | .. 3.2e8 | smallest "
          "\\|E\\| that changed | example |\n|---:|";
    for (int d = 0; d <= 8; ++d) os << "---:|", (void)d;
    os << "---:|---|\n";
    for (int w : kWidths) {
        os << "| " << w << " |";
        long smallest = -1;
        std::string example;
        for (int d = 0; d <= 8; ++d) {
            const auto it = trips.find({w, d});
            if (it == trips.end()) {
                os << " |";
                continue;
            }
            const Trip& t = it->second;
            os << ' ' << t.changed << " of " << t.written << " |";
            if (t.smallest >= 0 && (smallest < 0 || t.smallest < smallest)) {
                smallest = t.smallest;
                example = t.example;
            }
        }
        os << ' ' << (smallest < 0 ? std::string("none") : std::to_string(smallest)) << " | " << cell(short_text(example))
           << " |\n";
    }
    os << "\nto_string(x, d) against MPFR's d digits rounded to nearest, ties to even (d = 1, 5, 17, max_digits10(w), "
          "2 max_digits10(w); |x| from 2^-10^6 to 2^10^6): texts that differ.\n\n";
    os << "| width | texts | differing | example |\n|---:|---:|---:|---|\n";
    for (int w : kWidths) {
        const auto c = to_string_checks[w];
        os << "| " << w << " | " << c.first << " | " << c.second << " | "
           << cell(to_string_example.count(w) ? to_string_example[w] : std::string("-")) << " |\n";
    }

    os << "\n## The functions rounded once to nearest, and the exact ones: worst error in ulps\n\n";
    os << "The largest error in units of the last place (of the width's values in the exact result's binade; 0.5 is "
          "the bound of rounding to nearest, 0 an exact result, -1 a result that threw).\n\n";
    os << "| function |";
    for (int w : kWidths) os << " w" << w << " |";
    os << "\n|---|";
    for (int w : kWidths) os << "---:|", (void)w;
    os << '\n';
    for (const char* fn : kRounded) {
        os << "| " << fn << " |";
        for (int w : kWidths) {
            const Row* r = worst_row(fn, "", w, true);
            if (!r) {
                os << " |";
                continue;
            }
            std::snprintf(buf, sizeof buf, " %.6f |", r->ulps);
            os << buf;
        }
        os << '\n';
    }
    os << "\n## By case (worst ulps)\n\n";
    os << "| function | case |";
    for (int w : kWidths) os << " w" << w << " |";
    os << "\n|---|---|";
    for (int w : kWidths) os << "---:|", (void)w;
    os << '\n';
    for (const char* fn : kRounded)
        for (const std::string& c : cases_of(fn)) {
            os << "| " << fn << " | " << cell(c) << " |";
            for (int w : kWidths) {
                const Row* r = worst_row(fn, c, w, true);
                if (r) {
                    std::snprintf(buf, sizeof buf, " %.6f |", r->ulps);
                    os << buf;
                } else {
                    os << " |";
                }
            }
            os << '\n';
        }
    os << "\n## The working precision: the cores before the rounding\n\n";
    os << "The cores of detail/working/ExtMath.h (and the roots of detail/working/Ext.h) at the limb count L = work_limbs(w) of each "
          "width, P = 64L bits, and at L = 32 (width 256): the largest relative error in units of 2^-(P-1), against "
          "MPFR at 3P + 128 bits, over "
       << 8 * p.n << " random arguments with full mantissas. The rounded functions round such values once; the 2^32 units "
          "between P and a result's last bit keep them far from it.\n\n";
    os << "| core |";
    std::vector<int> Ls;
    for (const CoreRow& r : core_rows)
        if (std::find(Ls.begin(), Ls.end(), r.L) == Ls.end()) Ls.push_back(r.L);
    for (int L : Ls) os << " L " << L << " (P " << 64 * L << ") |";
    os << "\n|---|";
    for (std::size_t i = 0; i < Ls.size(); ++i) os << "---:|";
    os << '\n';
    for (std::size_t i = 0; i < core_rows.size(); i += Ls.size()) {
        os << "| " << cell(core_rows[i].core) << " |";
        for (std::size_t j = 0; j < Ls.size(); ++j) {
            std::snprintf(buf, sizeof buf, " %.1f |", core_rows[i + j].worst);
            os << buf;
        }
        os << '\n';
    }
    os << "\n## Where the worst cases lie (rounded functions, widths 16, 32 and 128)\n\n";
    os << "| function | width | worst ulps | case: argument |\n|---|---:|---:|---|\n";
    for (const char* fn : kRounded)
        for (int w : {16, 32, 128}) {
            const Row* r = worst_row(fn, "", w, true);
            if (!r || r->ulps <= 0) continue;
            std::snprintf(buf, sizeof buf, " | %d | %.6f | ", w, r->ulps);
            os << "| " << fn << buf << cell(where_of(*r, true)) << " |\n";
        }
}

// ---- Self-test ----------------------------------------------------------------------

int self_test()
{
    int bad = 0;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::cerr << "self-test: " << what << '\n';
            ++bad;
        }
    };
    auto exact = [&](const BigFP& x, const char* value) {
        const Mp v(value);
        expect(mpfr_equal_p(to_mp(x).get(), v.get()) != 0, support::text(x) + " does not convert to " + value);
    };
    // Conversion: the exact value of the fields.
    exact(BigFP(16, 0), "0");
    exact(BigFP(16, 1), "1");
    exact(BigFP(16, -2.5), "-2.5");
    exact(BigFP(32, 3), "3");
    exact(BigFP(16, 2147483647), "2147483647");
    exact(BigFP(16, 0.1), "0.1000000000000000055511151231257827021181583404541015625");
    // The measure: an exact result has every bit, a result one unit in the last
    // place off about n - 1, a result off by 1/2 one bit.
    const int cap = cap_bits(16);
    expect(correct_bits(BigFP(16, 3) * BigFP(16, 3), Mp(9.0), cap) == cap, "3 * 3 is not exact");
    expect(correct_bits(BigFP(16, 1), Mp(2.0), cap) == 1.0, "1 against 2 is not one bit");
    {
        Mp v(1.0), u(1.0);
        mpfr_mul_2si(u.get(), u.get(), -90, MPFR_RNDN);
        mpfr_add(v.get(), v.get(), u.get(), MPFR_RNDN);
        const double b = correct_bits(BigFP(16, 1), v, cap);
        expect(std::fabs(b - 90.0) < 1e-9, "1 against 1 + 2^-90 is not 90 bits");
    }
    expect(correct_bits(BigFP(16, 0), Mp(0.0), cap) == cap, "zero against zero");
    // from_mp gives the nearest value: within half a unit in the last place.
    {
        const Mp v = pi_mp();
        expect(correct_bits(from_mp(16, v), v, cap) >= cap - 1, "from_mp(pi) is not the nearest value");
        expect(correct_bits(from_mp(32, v), v, cap_bits(32)) >= cap_bits(32) - 1, "from_mp(pi) at width 32");
    }
    std::cout << (bad ? "self-test failed\n" : "self-test passed\n");
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string csv, report;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--csv" && i + 1 < argc) {
            csv = argv[++i];
        } else if (a == "--report" && i + 1 < argc) {
            report = argv[++i];
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--self-test") {
            support::widest_mpfr_range();
            return self_test();
        } else {
            std::cerr << "usage: accuracy [--csv FILE] [--report FILE] [--quick] | --self-test\n";
            return 2;
        }
    }
    support::widest_mpfr_range();

    const Plan plan = quick ? Plan{2, 3} : Plan{48, 32};
    std::cerr << "accuracy: seed " << kSeed << (quick ? ", quick" : "") << '\n';
    const auto start = std::chrono::steady_clock::now();
    for (int w : kWidths) {
        const auto t0 = std::chrono::steady_clock::now();
        seed(kSeed + w);
        arithmetic(w, plan);
        roots_and_powers(w, plan);
        exp_log(w, plan);
        helpers(w, plan);
        trigonometric(w, plan);
        text(w, plan);
        seed(kSeed + 1000 + w);
        new_functions(w, plan);
        std::cerr << "accuracy: width " << w << " in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s\n";
    }
    seed(kSeed + 4000);
    cores(plan);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!csv.empty()) {
        std::ofstream f(csv);
        write_csv(f);
        if (!f) {
            std::cerr << "accuracy: cannot write " << csv << '\n';
            return 1;
        }
    } else {
        write_csv(std::cout);
    }
    if (!report.empty()) {
        std::ofstream f(report);
        write_report(f, plan, seconds);
        if (!f) {
            std::cerr << "accuracy: cannot write " << report << '\n';
            return 1;
        }
    } else if (!csv.empty()) {
        write_report(std::cout, plan, seconds);
    }
    if (failures) std::cerr << "accuracy: " << failures << " results threw (correct_bits -1)\n";
    return 0;
}
