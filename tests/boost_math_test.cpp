// boost_math_test: Boost.Math on BigFP32 (and <bigfp/boost.h>), against MPFR
// at 512 bits. Errors are counted in units of eps = numeric_limits<BigFP32>::
// epsilon() relative to the reference: |got - ref| / (eps |ref|).
//
// Boost's algorithms run on the width's truncating arithmetic and functions,
// so they keep what those keep (FP.h): a quotient or a root 210 of the 223
// bits, the truncating log 136 to 170. The bounds are stated from that and
// from the worst measured here:
//   BoostMath.SpecialFunctions  tgamma, erf, erfc, cyl_bessel_j of integer
//                               orders over a table of arguments within
//                               2^17 eps (205 of the 222 bits; measured up to
//                               2^15.7, erfc(33.5)); lgamma, which takes a
//                               truncating log, within 2^88 eps (the log's 136
//                               bits; measured 2^86.6 at 33.5)
//   BoostMath.Quadrature        gauss_kronrod and tanh_sinh (from
//                               make_tanh_sinh) on smooth integrands and on
//                               ones with end-point singularities, within
//                               2^17 eps of the closed forms
//   BoostMath.Roots             newton_raphson_iterate for cube roots and
//                               the root of cos x = x, within 16 eps
//   BoostMath.Neighbours        float_next and float_prior: the exact
//                               neighbours, where Boost's additive step on a
//                               truncating sum would not move

#include "support/mpfr_bridge.h"

#include <bigfp/boost.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/tools/roots.hpp>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {

using support::Mpfr;
using T = BigFP32;

constexpr mpfr_prec_t kPrec = 512;

// |got - ref| / (eps |ref|), or / eps when ref is zero.
double eps_error(const T& got, const Mpfr& ref)
{
    Mpfr g(kPrec);
    support::to_mpfr(g, got);
    mpfr_sub(g, g, ref, MPFR_RNDN);
    mpfr_abs(g, g, MPFR_RNDN);
    if (!mpfr_zero_p(ref)) mpfr_div(g, g, ref, MPFR_RNDN);
    mpfr_abs(g, g, MPFR_RNDN);
    mpfr_mul_2si(g, g, std::numeric_limits<T>::digits - 1, MPFR_RNDN);
    return g.d();
}

Mpfr mp(const T& x)
{
    Mpfr r(kPrec);
    support::to_mpfr(r, x);
    return r;
}

class BoostMath : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::widest_mpfr_range(); }
};

TEST_F(BoostMath, SpecialFunctions)
{
    const char* args[] = {"0.5", "1", "1.5", "2", "2.5", "3.25", "7", "10.75", "0.001", "0.1", "33.5", "-0.5", "-2.75"};
    struct Fn {
        const char* name;
        std::function<T(const T&)> boost;
        std::function<void(mpfr_ptr, mpfr_srcptr)> oracle;
        bool positive_only;
        double bound;
    };
    const Fn fns[] = {
        {"tgamma", [](const T& x) { return T(boost::math::tgamma(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_gamma(r, x, MPFR_RNDN); }, false, 0x1p17},
        {"lgamma", [](const T& x) { return T(boost::math::lgamma(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) {
             int s;
             mpfr_lgamma(r, &s, x, MPFR_RNDN);
         },
         false, 0x1p88},
        {"erf", [](const T& x) { return T(boost::math::erf(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erf(r, x, MPFR_RNDN); }, false, 0x1p17},
        {"erfc", [](const T& x) { return T(boost::math::erfc(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erfc(r, x, MPFR_RNDN); }, false, 0x1p17},
        {"cyl_bessel_j(0, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(0), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_j0(r, x, MPFR_RNDN); }, true, 0x1p17},
        {"cyl_bessel_j(1, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(1), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_j1(r, x, MPFR_RNDN); }, true, 0x1p17},
        {"cyl_bessel_j(5, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(5), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_jn(r, 5, x, MPFR_RNDN); }, true, 0x1p17},
    };
    for (const Fn& f : fns)
        for (const char* a : args) {
            const T x(a);
            if (f.positive_only && x <= 0) continue;
            Mpfr ref(kPrec);
            f.oracle(ref, mp(x));
            const T got = f.boost(x);
            EXPECT_LE(eps_error(got, ref), f.bound) << f.name << "(" << a << ") = " << got << ", MPFR " << ref.d();
        }
}

TEST_F(BoostMath, Quadrature)
{
    // A tolerance the results can meet: the adaptive gauss_kronrod would
    // otherwise split to its full depth.
    const T tol = ldexp(std::numeric_limits<T>::epsilon(), 20);
    Mpfr pi(kPrec), half_pi(kPrec), erf1(kPrec), gauss(kPrec);
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_div_2ui(half_pi, pi, 1, MPFR_RNDN);
    mpfr_erf(erf1, Mpfr(kPrec, 1.0), MPFR_RNDN);
    mpfr_sqrt(gauss, pi, MPFR_RNDN);
    mpfr_mul(gauss, gauss, erf1, MPFR_RNDN);
    mpfr_div_2ui(gauss, gauss, 1, MPFR_RNDN);  // int_0^1 e^(-x^2) = sqrt(pi) erf(1) / 2
    const auto gaussian = [](const T& x) { return T(exp(-x * x)); };

    const auto gk = boost::math::quadrature::gauss_kronrod<T, 61>::integrate(gaussian, T(0), T(1), 5, tol);
    EXPECT_LE(eps_error(gk, gauss), 0x1p17) << "gauss_kronrod<61> e^(-x^2) on [0, 1]: " << gk;

    Mpfr twenty_six_thirds(kPrec, 26.0);
    mpfr_div_ui(twenty_six_thirds, twenty_six_thirds, 3, MPFR_RNDN);
    auto ts = bigfp::make_tanh_sinh<T>();
    struct Row {
        const char* name;
        T got;
        Mpfr want;
    };
    const Row rows[] = {
        {"e^(-x^2) on [0, 1]", ts.integrate(gaussian, T(0), T(1), tol), gauss},
        {"sqrt(1 - x^2) on [-1, 1]", ts.integrate([](const T& x) { return T(sqrt(1 - x * x)); }, tol), half_pi},
        {"1 / sqrt(x) on [0, 1]", ts.integrate([](const T& x) { return T(1 / sqrt(x)); }, T(0), T(1), tol),
         Mpfr(kPrec, 2.0)},
        // Next to a singular end, 1 - x^2 cancels; the form with xc, the
        // distance to the nearer end that tanh_sinh passes, keeps its bits:
        // 1 - x^2 = |xc| (2 - |xc|).
        {"1 / sqrt(1 - x^2) on [-1, 1]",
         ts.integrate([](const T&, const T& xc) { return T(1 / sqrt(abs(xc) * (2 - abs(xc)))); }, tol), pi},
        {"x^2 on [1, 3]", ts.integrate([](const T& x) { return T(x * x); }, T(1), T(3), tol), twenty_six_thirds},
    };
    for (const Row& r : rows) EXPECT_LE(eps_error(r.got, r.want), 0x1p17) << "tanh_sinh " << r.name << ": " << r.got;
}

TEST_F(BoostMath, Roots)
{
    const int digits = std::numeric_limits<T>::digits;
    for (const double c : {2.0, 3.0, 10.0, 0.5, 1000.0}) {
        std::uintmax_t iterations = 200;
        const T root = boost::math::tools::newton_raphson_iterate(
            [c](const T& x) { return std::make_pair(T(x * x * x - c), T(3 * x * x)); }, T(1), T(0), T(c + 1), digits,
            iterations);
        Mpfr ref(kPrec);
        mpfr_cbrt(ref, Mpfr(kPrec, c), MPFR_RNDN);
        EXPECT_LE(eps_error(root, ref), 16) << "cbrt(" << c << ") = " << root << " after " << iterations << " steps";
    }
    // cos x = x: the Dottie number, against MPFR's Newton steps at 512 bits.
    std::uintmax_t iterations = 200;
    const T dottie = boost::math::tools::newton_raphson_iterate(
        [](const T& x) { return std::make_pair(T(cos(x) - x), T(-sin(x) - 1)); }, T(0.7), T(0), T(1), digits,
        iterations);
    Mpfr d(kPrec, 0.7), c(kPrec), s(kPrec);
    for (int i = 0; i < 12; ++i) {  // quadratic convergence: 12 steps from 3 digits pass 512 bits
        mpfr_sin_cos(s, c, d, MPFR_RNDN);
        mpfr_sub(c, c, d, MPFR_RNDN);
        mpfr_add_ui(s, s, 1, MPFR_RNDN);
        mpfr_div(c, c, s, MPFR_RNDN);
        mpfr_add(d, d, c, MPFR_RNDN);
    }
    EXPECT_LE(eps_error(dottie, d), 16) << "cos x = x at " << dottie;
}

TEST_F(BoostMath, Neighbours)
{
    const int digits = std::numeric_limits<T>::digits;
    // x, and the exact steps up and down: 2^(e + 1 - digits) within x's binade,
    // half that below a power of two.
    struct Row {
        const char* x;
        int e_up, e_down;  // the steps are 2^e_up and 2^e_down
    };
    const Row rows[] = {
        {"1", 1 - digits, -digits},
        {"2", 2 - digits, 1 - digits},
        {"-1", -digits, 1 - digits},
        {"0.75", -digits, -digits},
        {"3", 2 - digits, 2 - digits},
    };
    for (const Row& r : rows) {
        const T x(r.x);
        Mpfr up(kPrec), down(kPrec);
        mpfr_set_ui_2exp(up, 1, r.e_up, MPFR_RNDN);
        mpfr_set_ui_2exp(down, 1, r.e_down, MPFR_RNDN);
        mpfr_add(up, up, mp(x), MPFR_RNDN);
        mpfr_sub(down, mp(x), down, MPFR_RNDN);
        EXPECT_EQ(mpfr_cmp(mp(float_next(x)), up), 0) << "float_next(" << r.x << ") = " << float_next(x);
        EXPECT_EQ(mpfr_cmp(mp(float_prior(x)), down), 0) << "float_prior(" << r.x << ") = " << float_prior(x);
        EXPECT_EQ(float_next(x, boost::math::policies::policy<>()), float_next(x));
        EXPECT_EQ(float_prior(x, boost::math::policies::policy<>()), float_prior(x));
    }
    EXPECT_THROW(float_next(std::numeric_limits<T>::max()), std::overflow_error);
    EXPECT_THROW(float_prior(std::numeric_limits<T>::lowest()), std::overflow_error);
    // The cut that tanh_sinh's table needs: in the range, and below any
    // complement the precision separates from 1.
    const T m = bigfp::tanh_sinh_min_complement<T>();
    EXPECT_GT(m, 0);
    EXPECT_LT(m, ldexp(T(1), -1000000));
    EXPECT_GT(bigfp::tanh_sinh_min_complement<BigFP16>(), 0);
}

}  // namespace
