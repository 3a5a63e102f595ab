// complex_test: std::complex<BigFP32>, its arithmetic and functions, against
// the same formulas computed with MPFR at 512 bits from the exact operands.
//
// The error of a result is normwise, |got - ref| / (eps |ref|), eps =
// numeric_limits<BigFP32>::epsilon(). The bounds follow FP.h's statement of
// the real operations underneath:
//   z w, norm     a few units (sums and products: 3 and 4 units each; for z w
//                 normwise, |z w| = |z| |w|, so the cancellation costs no more)
//   z / w, abs    2^15 units: a quotient and a root hold 210 of the 223 bits
//   arg           4 units: atan2 rounds to nearest
//   exp log sqrt  the truncating exp, log, sin, cos keep fewer bits than the
//   sin cos pow   width (log 136 to 170 of 223, the reduction by pi 217), so
//                 each function is held to twice the error of its formula
//                 written out with the real functions (hypot and atan2 for
//                 |z| and arg z), plus what std::complex adds: 16 units, and
//                 where it takes a truncating root or quotient where the
//                 formula has a rounded hypot (sqrt; log, where the root's
//                 2^15 units of |z| are units of log |z|, not of |log z|)
//                 2^16 units; and to at least 120 correct bits
// Operands: a table of edges (real and imaginary axes, |z| near 1, large
// and small parts), then random ones with real and imaginary parts in
// (-8, 8), from a fixed seed printed on failure.
//
//   reference formulas, z = a + bi, w = c + di
//     z w          (ac - bd) + (ad + bc) i
//     z / w        ((ac + bd) + (bc - ad) i) / (c^2 + d^2)
//     abs, norm    hypot(a, b), a^2 + b^2
//     arg          atan2(b, a)
//     exp          e^a (cos b + i sin b)
//     log          log |z| + i arg z
//     sqrt         sqrt((|z| + a) / 2) + i sign(b) sqrt((|z| - a) / 2)
//     pow(z, w)    exp(w log z)
//     sin, cos     sin a cosh b + i cos a sinh b, cos a cosh b - i sin a sinh b

#include "support/mpfr_bridge.h"
#include "support/random.h"

#include <bigfp/FP.h>

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using support::Mpfr;
using T = BigFP32;
using C = std::complex<T>;

constexpr mpfr_prec_t kPrec = 512;
constexpr std::uint64_t kSeed = 20270102;

struct MpC {
    Mpfr re{kPrec}, im{kPrec};
};

MpC mp(const C& z)
{
    MpC r;
    support::to_mpfr(r.re, z.real());
    support::to_mpfr(r.im, z.imag());
    return r;
}

// |got - ref| / (eps |ref|), with |ref| taken as 1 when ref is 0.
double eps_error(const C& got, const MpC& ref)
{
    const MpC g = mp(got);
    Mpfr dr(kPrec), di(kPrec), e(kPrec), n(kPrec);
    mpfr_sub(dr, g.re, ref.re, MPFR_RNDN);
    mpfr_sub(di, g.im, ref.im, MPFR_RNDN);
    mpfr_hypot(e, dr, di, MPFR_RNDN);
    mpfr_hypot(n, ref.re, ref.im, MPFR_RNDN);
    if (!mpfr_zero_p(n)) mpfr_div(e, e, n, MPFR_RNDN);
    mpfr_mul_2si(e, e, std::numeric_limits<T>::digits - 1, MPFR_RNDN);
    return e.d();
}

double eps_error(const T& got, const Mpfr& ref)
{
    MpC r;
    mpfr_set(r.re, ref, MPFR_RNDN);
    return eps_error(C(got), r);
}

void mul(MpC& r, const MpC& z, const MpC& w)
{
    Mpfr t(kPrec);
    mpfr_mul(r.re, z.re, w.re, MPFR_RNDN);
    mpfr_mul(t, z.im, w.im, MPFR_RNDN);
    mpfr_sub(r.re, r.re, t, MPFR_RNDN);
    mpfr_mul(r.im, z.re, w.im, MPFR_RNDN);
    mpfr_mul(t, z.im, w.re, MPFR_RNDN);
    mpfr_add(r.im, r.im, t, MPFR_RNDN);
}

void div(MpC& r, const MpC& z, const MpC& w)
{
    Mpfr t(kPrec), n(kPrec);
    mpfr_sqr(n, w.re, MPFR_RNDN);
    mpfr_sqr(t, w.im, MPFR_RNDN);
    mpfr_add(n, n, t, MPFR_RNDN);
    mpfr_mul(r.re, z.re, w.re, MPFR_RNDN);
    mpfr_mul(t, z.im, w.im, MPFR_RNDN);
    mpfr_add(r.re, r.re, t, MPFR_RNDN);
    mpfr_mul(r.im, z.im, w.re, MPFR_RNDN);
    mpfr_mul(t, z.re, w.im, MPFR_RNDN);
    mpfr_sub(r.im, r.im, t, MPFR_RNDN);
    mpfr_div(r.re, r.re, n, MPFR_RNDN);
    mpfr_div(r.im, r.im, n, MPFR_RNDN);
}

void exp(MpC& r, const MpC& z)
{
    Mpfr e(kPrec);
    mpfr_exp(e, z.re, MPFR_RNDN);
    mpfr_sin_cos(r.im, r.re, z.im, MPFR_RNDN);
    mpfr_mul(r.re, r.re, e, MPFR_RNDN);
    mpfr_mul(r.im, r.im, e, MPFR_RNDN);
}

void log(MpC& r, const MpC& z)
{
    mpfr_hypot(r.re, z.re, z.im, MPFR_RNDN);
    mpfr_log(r.re, r.re, MPFR_RNDN);
    mpfr_atan2(r.im, z.im, z.re, MPFR_RNDN);
}

void sqrt(MpC& r, const MpC& z)
{
    Mpfr m(kPrec);
    mpfr_hypot(m, z.re, z.im, MPFR_RNDN);
    mpfr_add(r.re, m, z.re, MPFR_RNDN);
    mpfr_div_2ui(r.re, r.re, 1, MPFR_RNDN);
    mpfr_sqrt(r.re, r.re, MPFR_RNDN);
    mpfr_sub(r.im, m, z.re, MPFR_RNDN);
    mpfr_div_2ui(r.im, r.im, 1, MPFR_RNDN);
    mpfr_sqrt(r.im, r.im, MPFR_RNDN);
    if (mpfr_sgn(z.im.get()) < 0) mpfr_neg(r.im, r.im, MPFR_RNDN);
}

void sin(MpC& r, const MpC& z)
{
    Mpfr s(kPrec), c(kPrec), sh(kPrec), ch(kPrec);
    mpfr_sin_cos(s, c, z.re, MPFR_RNDN);
    mpfr_sinh_cosh(sh, ch, z.im, MPFR_RNDN);
    mpfr_mul(r.re, s, ch, MPFR_RNDN);
    mpfr_mul(r.im, c, sh, MPFR_RNDN);
}

void cos(MpC& r, const MpC& z)
{
    Mpfr s(kPrec), c(kPrec), sh(kPrec), ch(kPrec);
    mpfr_sin_cos(s, c, z.re, MPFR_RNDN);
    mpfr_sinh_cosh(sh, ch, z.im, MPFR_RNDN);
    mpfr_mul(r.re, c, ch, MPFR_RNDN);
    mpfr_mul(r.im, s, sh, MPFR_RNDN);
    mpfr_neg(r.im, r.im, MPFR_RNDN);
}

// |w log z|, the condition of pow(z, w) = exp(w log z).
double pow_condition(const MpC& z, const MpC& w)
{
    MpC l, p;
    log(l, z);
    mul(p, w, l);
    Mpfr n(kPrec);
    mpfr_hypot(n, p.re, p.im, MPFR_RNDN);
    return n.d();
}

std::vector<C> operands()
{
    std::vector<C> v = {
        C(1, 0), C(0, 1), C(-1, 0), C(0, -1), C(3, 4), C(-3, 4), C(0.5, -0.25), C(-2.5, -1.5),
        C(1, T(1) / 1024), C(T("0.999"), T("0.04")), C(100, T("0.001")), C(T("0.001"), 100), C(-7, T("1e-20")),
        C(T(1) / 3, T(2) / 3),
    };
    support::Rng rng(kSeed);
    for (int i = 0; i < 40; ++i) v.emplace_back(T(16 * rng.uniform() - 8), T(16 * rng.uniform() - 8));
    return v;
}

class Complex : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::widest_mpfr_range(); }
};

std::string show(const C& z)
{
    std::ostringstream os;
    os << z;
    return os.str();
}

TEST_F(Complex, Arithmetic)
{
    const std::vector<C> v = operands();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const C& z = v[i];
        const C& w = v[(i * 7 + 3) % v.size()];
        const MpC zm = mp(z), wm = mp(w);
        const std::string at = "z = " + show(z) + ", w = " + show(w) + " (seed " + std::to_string(kSeed) + ")";
        MpC r;
        mul(r, zm, wm);
        // Normwise: |z w| = |z| |w|, so the cancellation in ac - bd costs no more.
        EXPECT_LE(eps_error(z * w, r), 8) << "z * w, " << at;
        div(r, zm, wm);
        EXPECT_LE(eps_error(z / w, r), 0x1p15) << "z / w, " << at;
        Mpfr m(kPrec);
        mpfr_hypot(m, zm.re, zm.im, MPFR_RNDN);
        EXPECT_LE(eps_error(abs(z), m), 0x1p15) << "abs, " << at;
        mpfr_sqr(m, zm.re, MPFR_RNDN);
        Mpfr t(kPrec);
        mpfr_sqr(t, zm.im, MPFR_RNDN);
        mpfr_add(m, m, t, MPFR_RNDN);
        EXPECT_LE(eps_error(norm(z), m), 8) << "norm, " << at;
        mpfr_atan2(m, zm.im, zm.re, MPFR_RNDN);
        EXPECT_LE(eps_error(arg(z), m), 4) << "arg, " << at;
    }
}

// The formulas of the reference, written out with BigFP32's real functions.
C exp_formula(const C& z) { return C(exp(z.real()) * cos(z.imag()), exp(z.real()) * sin(z.imag())); }
C log_formula(const C& z) { return C(log(hypot(z.real(), z.imag())), atan2(z.imag(), z.real())); }
C sqrt_formula(const C& z)
{
    const T m = hypot(z.real(), z.imag());
    const T im = sqrt((m - z.real()) / 2);
    return C(sqrt((m + z.real()) / 2), z.imag() < 0 ? T(-im) : im);
}
C sin_formula(const C& z)
{
    return C(sin(z.real()) * cosh(z.imag()), cos(z.real()) * sinh(z.imag()));
}
C cos_formula(const C& z)
{
    return C(cos(z.real()) * cosh(z.imag()), -(sin(z.real()) * sinh(z.imag())));
}

constexpr double kLeastCorrect = 0x1p102;  // 120 of the 222 bits after the first

TEST_F(Complex, Functions)
{
    const std::vector<C> v = operands();
    using Ref = std::function<void(MpC&, const MpC&)>;
    using Fn = std::function<C(const C&)>;
    const struct {
        const char* name;
        Fn f, formula;
        Ref ref;
        double slack;  // what std::complex may add, in units of eps
        bool per_result;  // slack in units of eps, not of eps |result|
    } fns[] = {
        {"exp", [](const C& z) { return std::exp(z); }, exp_formula, [](MpC& r, const MpC& z) { exp(r, z); }, 16, false},
        {"log", [](const C& z) { return std::log(z); }, log_formula, [](MpC& r, const MpC& z) { log(r, z); }, 0x1p16, true},
        {"sqrt", [](const C& z) { return std::sqrt(z); }, sqrt_formula, [](MpC& r, const MpC& z) { sqrt(r, z); }, 0x1p16,
         false},
        {"sin", [](const C& z) { return std::sin(z); }, sin_formula, [](MpC& r, const MpC& z) { sin(r, z); }, 16, false},
        {"cos", [](const C& z) { return std::cos(z); }, cos_formula, [](MpC& r, const MpC& z) { cos(r, z); }, 16, false},
    };
    for (const auto& fn : fns)
        for (const C& z : v) {
            MpC r;
            fn.ref(r, mp(z));
            const C got = fn.f(z);
            const double err = eps_error(got, r);
            const double formula = eps_error(fn.formula(z), r);
            Mpfr size(kPrec);
            mpfr_hypot(size, r.re, r.im, MPFR_RNDN);
            const double slack = fn.per_result && !mpfr_zero_p(size) ? fn.slack / size.d() : fn.slack;
            EXPECT_LE(err, 2 * formula + slack) << fn.name << "(" << show(z) << ") = " << show(got) << ", the formula errs by "
                                            << formula << " eps (seed " << kSeed << ")";
            EXPECT_LE(err, kLeastCorrect) << fn.name << "(" << show(z) << ") = " << show(got) << " (seed " << kSeed << ")";
        }
    for (std::size_t i = 0; i < v.size(); ++i) {
        const C& z = v[i];
        const C w = v[(i * 5 + 1) % v.size()] / T(4);
        const MpC zm = mp(z), wm = mp(w);
        MpC l, p, r;
        log(l, zm);
        mul(p, wm, l);
        exp(r, p);
        const C got = std::pow(z, w);
        const double err = eps_error(got, r);
        const double formula = eps_error(exp_formula(w * log_formula(z)), r);
        const std::string at = "pow(" + show(z) + ", " + show(w) + ") = " + show(got) + " (seed " + std::to_string(kSeed) + ")";
        EXPECT_LE(err, 2 * formula + 16) << at << ", the formula errs by " << formula << " eps";
        // The error of log z is multiplied by |w log z|, the condition of pow.
        EXPECT_LE(err, kLeastCorrect * (1 + pow_condition(zm, wm))) << at;
    }
}

}  // namespace
