// boost_math_test: Boost.Math on BigFP32 (and <bigfp/boost.h>), against MPFR
// at 512 bits. Errors are counted in units of eps = numeric_limits<BigFP32>::
// epsilon() relative to the reference: |got - ref| / (eps |ref|).
//
// boost::math's tgamma, lgamma, erf, erfc, log1p, expm1, cbrt and hypot are
// the library's functions (<bigfp/boost.h>), within half a unit. Boost's
// other algorithms run on the width's truncating arithmetic and functions,
// so they keep what those keep (FP.h): a quotient or a root 210 of the 223
// bits, the truncating log 136 to 170. The bounds are stated from that and
// from the worst measured here:
//   BoostMath.SpecialFunctions  tgamma, lgamma, erf, erfc over a table of
//                               arguments within 1 eps (the library's, half
//                               a unit; measured up to 0.41 eps); sin_pi
//                               and cos_pi (<bigfp/boost.h>, from the
//                               rounded sin and cos) within 2 eps, 0 at the
//                               zeros;
//                               cyl_bessel_j of integer orders, Boost's
//                               series and recurrences on the defined sqrt,
//                               sin, cos and quotients, within 2^11 eps
//                               (measured up to 1014 eps, J1(7), near a zero)
//   BoostMath.Routes            boost::math's functions that the library has,
//                               with and without a policy, at widths 16 and
//                               32: the library's bits (Boost's own algorithms
//                               give other ones), and lgamma's sign; BigFP
//                               of width 24 likewise; unqualified calls
//                               under a using-directive resolve
//   BoostMath.Powm1             powm1 (<bigfp/boost.h>) within 2 eps, next
//                               to its cancellations and away from them
//   BoostMath.Quadrature        gauss_kronrod and tanh_sinh (from
//                               make_tanh_sinh) on smooth integrands and on
//                               ones with end-point singularities, within
//                               2^8 eps of the closed forms (measured up to
//                               79 eps, tanh_sinh of x^2 on [1, 3]; 21 for
//                               gauss_kronrod); on intervals longer than 2
//                               the form f(x, xc), within the same bound
//   BoostMath.Roots             newton_raphson_iterate, halley_iterate and
//                               schroder_iterate for cube roots and
//                               newton_raphson_iterate for the root of
//                               cos x = x, within 16 eps
//   BoostMath.Neighbours        float_next and float_prior: the exact
//                               neighbours, where Boost's additive step on a
//                               truncating sum would not move
//   BoostMath.Distance          float_distance and float_advance: steps
//                               counted and taken exactly, across binades
//                               and across 0

#include "support/mpfr_bridge.h"

#include <bigfp/boost.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/cbrt.hpp>
#include <boost/math/special_functions/cos_pi.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/expm1.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/hypot.hpp>
#include <boost/math/special_functions/log1p.hpp>
#include <boost/math/special_functions/powm1.hpp>
#include <boost/math/special_functions/sin_pi.hpp>
#include <boost/math/tools/roots.hpp>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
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
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_gamma(r, x, MPFR_RNDN); }, false, 1},
        {"lgamma", [](const T& x) { return T(boost::math::lgamma(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) {
             int s;
             mpfr_lgamma(r, &s, x, MPFR_RNDN);
         },
         false, 1},
        {"erf", [](const T& x) { return T(boost::math::erf(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erf(r, x, MPFR_RNDN); }, false, 1},
        {"erfc", [](const T& x) { return T(boost::math::erfc(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erfc(r, x, MPFR_RNDN); }, false, 1},
        {"sin_pi", [](const T& x) { return T(boost::math::sin_pi(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sinpi(r, x, MPFR_RNDN); }, false, 2},
        {"cos_pi", [](const T& x) { return T(boost::math::cos_pi(x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_cospi(r, x, MPFR_RNDN); }, false, 2},
        {"cyl_bessel_j(0, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(0), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_j0(r, x, MPFR_RNDN); }, true, 0x1p11},
        {"cyl_bessel_j(1, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(1), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_j1(r, x, MPFR_RNDN); }, true, 0x1p11},
        {"cyl_bessel_j(5, x)", [](const T& x) { return T(boost::math::cyl_bessel_j(T(5), x)); },
         [](mpfr_ptr r, mpfr_srcptr x) { mpfr_jn(r, 5, x, MPFR_RNDN); }, true, 0x1p11},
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

// boost::math's forms give the library's bits; Boost's own algorithms on
// the width's arithmetic give other ones (tgamma some 3000 eps away), so
// each row fails where the overload is not the one chosen.
template <class W>
void expect_routes()
{
    const boost::math::policies::policy<> pol;
    struct Fn {
        const char* name;
        std::function<W(const W&)> plain, with_policy, library;
    };
    const Fn fns[] = {
        {"tgamma", [](const W& x) { return W(boost::math::tgamma(x)); },
         [&](const W& x) { return W(boost::math::tgamma(x, pol)); }, [](const W& x) { return W(tgamma(x)); }},
        {"lgamma", [](const W& x) { return W(boost::math::lgamma(x)); },
         [&](const W& x) { return W(boost::math::lgamma(x, pol)); }, [](const W& x) { return W(lgamma(x)); }},
        {"erf", [](const W& x) { return W(boost::math::erf(x)); },
         [&](const W& x) { return W(boost::math::erf(x, pol)); }, [](const W& x) { return W(erf(x)); }},
        {"erfc", [](const W& x) { return W(boost::math::erfc(x)); },
         [&](const W& x) { return W(boost::math::erfc(x, pol)); }, [](const W& x) { return W(erfc(x)); }},
        {"log1p", [](const W& x) { return W(boost::math::log1p(x)); },
         [&](const W& x) { return W(boost::math::log1p(x, pol)); }, [](const W& x) { return W(log1p(x)); }},
        {"expm1", [](const W& x) { return W(boost::math::expm1(x)); },
         [&](const W& x) { return W(boost::math::expm1(x, pol)); }, [](const W& x) { return W(expm1(x)); }},
        {"cbrt", [](const W& x) { return W(boost::math::cbrt(x)); },
         [&](const W& x) { return W(boost::math::cbrt(x, pol)); }, [](const W& x) { return W(cbrt(x)); }},
        {"hypot(x, 0.75)", [](const W& x) { return W(boost::math::hypot(x, W(0.75))); },
         [&](const W& x) { return W(boost::math::hypot(x, W(0.75), pol)); },
         [](const W& x) { return W(hypot(x, W(0.75))); }},
    };
    for (const Fn& f : fns)
        for (const char* a : {"0.5", "2.5", "10.75", "1e-10", "33.5", "-0.25", "-0.75"}) {
            const W x(a);
            const W want = f.library(x);
            EXPECT_EQ(f.plain(x), want) << "boost::math::" << f.name << "(" << a << ") at width " << W::fixed_width;
            EXPECT_EQ(f.with_policy(x), want)
                << "boost::math::" << f.name << "(" << a << ", policy) at width " << W::fixed_width;
        }
    // lgamma's sign, against MPFR's: Gamma is negative on (-1, 0), (-3, -2), ...
    for (const char* a : {"2.5", "0.001", "-0.5", "-1.5", "-2.75", "-3.5", "-10.25", "-11.25"}) {
        const W x(a);
        Mpfr r(kPrec), v(kPrec);
        support::to_mpfr(v, x);
        int want = 0, got = 0, got_pol = 0;
        mpfr_lgamma(r, &want, v, MPFR_RNDN);
        EXPECT_EQ(boost::math::lgamma(x, &got), lgamma(x)) << "lgamma(" << a << ", &sign)";
        EXPECT_EQ(boost::math::lgamma(x, &got_pol, pol), lgamma(x)) << "lgamma(" << a << ", &sign, policy)";
        EXPECT_EQ(got, want) << "sign of Gamma(" << a << ")";
        EXPECT_EQ(got_pol, want) << "sign of Gamma(" << a << ") with a policy";
    }
}

TEST_F(BoostMath, Routes)
{
    expect_routes<BigFP16>();
    expect_routes<BigFP32>();
    // A BigFP of another width has no numeric_limits, so Boost's templates
    // would not instantiate for it; the routes take it as the library does.
    const boost::math::policies::policy<> pol;
    const BigFP y(24, 2.5), z(24, -0.5);
    int sign = 0;
    EXPECT_EQ(boost::math::tgamma(y), tgamma(y));
    EXPECT_EQ(boost::math::erfc(y, pol), erfc(y));
    EXPECT_EQ(boost::math::log1p(y), log1p(y));
    EXPECT_EQ(boost::math::lgamma(z, &sign), lgamma(z));
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(boost::math::hypot(BigFP(24, 3), BigFP(24, 4)), BigFP(24, 5));
}

// With a using-directive for boost::math, an unqualified call sees Boost's
// templates, these routes and the library's own forms together; each must
// resolve (to the same bits), for lvalues, const lvalues and results alike.
TEST_F(BoostMath, RoutesUnqualified)
{
    using namespace boost::math;
    T x(2.5);
    const T c(1.5);
    const BigFP d(24, 0.75);
    int sign = 0;
    EXPECT_EQ(tgamma(x), ::tgamma(x));
    EXPECT_EQ(erf(c), ::erf(c));
    EXPECT_EQ(erfc(x * 2), ::erfc(T(5)));
    EXPECT_EQ(lgamma(x, &sign), ::lgamma(x));
    EXPECT_EQ(hypot(x, c), ::hypot(x, c));
    EXPECT_EQ(log1p(d), ::log1p(d));
    EXPECT_EQ(expm1(BigFP16(0.5)), ::expm1(BigFP16(0.5)));
    EXPECT_EQ(cbrt(x), ::cbrt(x));
    EXPECT_EQ(sin_pi(x), T(1));
    EXPECT_EQ(cos_pi(c), T(0));
    EXPECT_EQ(powm1(T(2), T(3)), T(7));
}

// powm1(x, y) = x^y - 1 (<bigfp/boost.h>, from the rounded expm1, log and
// pow) against MPFR's x^y - 1 at 512 bits: within 2 eps next to x = 1 and
// y = 0, where it cancels, and far from them; exact where x^y is.
TEST_F(BoostMath, Powm1)
{
    struct Row {
        const char* x;
        const char* y;
    };
    const Row rows[] = {
        {"1.0000001", "3"},  {"0.9999999", "2.5"}, {"2", "1e-12"}, {"2", "-1e-12"}, {"10", "0.2"},
        {"2", "10"},         {"0.5", "3"},         {"3", "-2.5"},  {"-2", "3"},     {"-0.9999999", "2"},
        {"-3", "-2"},        {"0", "2"},           {"7", "0"},     {"1.5", "0.25"}, {"1e-10", "0.001"},
    };
    for (const Row& r : rows) {
        const T x(r.x), y(r.y);
        Mpfr ref(kPrec);
        mpfr_pow(ref, mp(x), mp(y), MPFR_RNDN);
        mpfr_sub_ui(ref, ref, 1, MPFR_RNDN);
        const T got = boost::math::powm1(x, y);
        EXPECT_LE(eps_error(got, ref), 2) << "powm1(" << r.x << ", " << r.y << ") = " << got << ", MPFR " << ref.d();
        EXPECT_EQ(boost::math::powm1(x, y, boost::math::policies::policy<>()), got);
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
    EXPECT_LE(eps_error(gk, gauss), 0x1p8) << "gauss_kronrod<61> e^(-x^2) on [0, 1]: " << gk;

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
    for (const Row& r : rows) EXPECT_LE(eps_error(r.got, r.want), 0x1p8) << "tanh_sinh " << r.name << ": " << r.got;

    // Longer than 2: the form f(x) divides min() by (b - a) / 2 below the
    // range (<bigfp/boost.h>); the form f(x, xc) integrates there.
    EXPECT_THROW(ts.integrate([](const T& x) { return T(x * x); }, T(1), T(5), tol), std::underflow_error);
    Mpfr one_twenty_four_thirds(kPrec, 124.0), e_tail(kPrec, -50.0);
    mpfr_div_ui(one_twenty_four_thirds, one_twenty_four_thirds, 3, MPFR_RNDN);
    mpfr_expm1(e_tail, e_tail, MPFR_RNDN);
    mpfr_neg(e_tail, e_tail, MPFR_RNDN);  // int_0^50 e^-x = 1 - e^-50
    const Row long_rows[] = {
        {"x^2 on [1, 5]", ts.integrate([](const T& x, const T&) { return T(x * x); }, T(1), T(5), tol),
         one_twenty_four_thirds},
        {"e^-x on [0, 50]", ts.integrate([](const T& x, const T&) { return T(exp(-x)); }, T(0), T(50), tol), e_tail},
        // Singular at 1: next to it the distance is -xc, exact, where x - 1 cancels.
        {"1 / sqrt(x - 1) on [1, 10]",
         ts.integrate([](const T& x, const T& xc) { return T(1 / sqrt(x < 5 ? T(-xc) : T(x - 1))); }, T(1), T(10), tol),
         Mpfr(kPrec, 6.0)},
    };
    for (const Row& r : long_rows)
        EXPECT_LE(eps_error(r.got, r.want), 0x1p8) << "tanh_sinh f(x, xc) " << r.name << ": " << r.got;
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
    // Halley and Schroder take the second derivative and stop on
    // float_distance of their bracket.
    for (const double c : {2.0, 3.0, 10.0, 0.5, 1000.0}) {
        const auto f = [c](const T& x) { return std::make_tuple(T(x * x * x - c), T(3 * x * x), T(6 * x)); };
        Mpfr ref(kPrec);
        mpfr_cbrt(ref, Mpfr(kPrec, c), MPFR_RNDN);
        std::uintmax_t halley_steps = 200, schroder_steps = 200;
        const T halley = boost::math::tools::halley_iterate(f, T(1), T(0), T(c + 1), digits, halley_steps);
        const T schroder = boost::math::tools::schroder_iterate(f, T(1), T(0), T(c + 1), digits, schroder_steps);
        EXPECT_LE(eps_error(halley, ref), 16) << "halley cbrt(" << c << ") = " << halley << " after " << halley_steps << " steps";
        EXPECT_LE(eps_error(schroder, ref), 16)
            << "schroder cbrt(" << c << ") = " << schroder << " after " << schroder_steps << " steps";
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

TEST_F(BoostMath, Distance)
{
    const int d = std::numeric_limits<T>::digits;
    // From start = float_advance(x, pre), n steps to x + k 2^e: the steps of
    // x's binade are 2^(e + 1 - d) for x in [2^e, 2^(e+1)), half that below.
    struct Row {
        const char* name;
        const char* x;
        int pre, n;
        long k;
        int e;
    };
    const Row rows[] = {
        {"up in 1's binade", "1", 0, 1000, 1000, 1 - d},
        {"down from 1 into the binade below", "1", 0, -1000, -1000, -d},
        {"down across 1", "1", 5, -10, -5, -d},
        {"up across 2", "2", -3, 10, 7, 2 - d},
        {"inside a binade", "0.75", 0, 5, 5, -d},
        {"toward 0 from -1", "-1", 0, 1000, 1000, -d},
        {"away from 0 from -1", "-1", 0, -3, -3, 1 - d},
        {"no step", "3", 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const T start = float_advance(T(r.x), r.pre);
        const T end = float_advance(start, r.n);
        Mpfr want(kPrec), step(kPrec);
        mpfr_set_si_2exp(step, r.k, r.e, MPFR_RNDN);
        mpfr_add(want, mp(T(r.x)), step, MPFR_RNDN);
        EXPECT_EQ(mpfr_cmp(mp(end), want), 0) << r.name << ": float_advance gives " << end;
        EXPECT_EQ(float_distance(start, end), T(r.n)) << r.name;
        EXPECT_EQ(float_distance(end, start), T(-r.n)) << r.name;
        EXPECT_EQ(float_distance(start, end, boost::math::policies::policy<>()), T(r.n)) << r.name;
        EXPECT_EQ(float_advance(start, r.n, boost::math::policies::policy<>()), end) << r.name;
    }
    // Across 0: the least magnitudes are one step from 0 (as nextafter steps).
    const T least = std::numeric_limits<T>::min();
    EXPECT_EQ(float_advance(T(0), 1), least);
    EXPECT_EQ(float_advance(T(0), -1), -least);
    EXPECT_EQ(float_advance(least, -2), -least);
    EXPECT_EQ(float_distance(-least, least), T(2));
    EXPECT_EQ(float_distance(T(0), least), T(1));
    // A distance beyond the digits, rounded: the 2^(d-1) values of each binade.
    EXPECT_EQ(float_distance(T(1), T(4)), ldexp(T(1), d));
    EXPECT_EQ(float_distance(T(0.5), T(1)), ldexp(T(1), d - 1));
    EXPECT_EQ(float_advance(float_prior(T(1)), 1), T(1));
    EXPECT_THROW(float_advance(std::numeric_limits<T>::max(), 1), std::overflow_error);
    EXPECT_EQ(float_distance(BigFP16(1), float_next(BigFP16(1))), BigFP16(1));
}

}  // namespace
