// <bigfp/boost.h>: what Boost.Math needs of BigFP16 and BigFP32 beyond FP.h.
// Header-only; it includes the Boost.Math header it adapts, which this header
// needs and the library does not (Boost 1.74 on).
//
// Boost.Math's special functions (tgamma, lgamma, erf, erfc, cyl_bessel_j,
// ...), gauss_kronrod and the root finders take the fixed widths as they are:
// numeric_limits, the <cmath> functions (found by argument-dependent lookup)
// and the explicit conversions to int and long long are in FP.h. Those that
// the library has are routed to it (below: boost::math::tgamma(x) is
// tgamma(x)); include this header before Boost.Math's. With no
// infinity, a value beyond the exponent range throws std::overflow_error or
// std::underflow_error from the operation that meets it, where Boost's
// policies would see an infinity or a zero.
//
// tanh_sinh is the one that needs more. Its table of abscissas reaches the
// node t_max = ceil(t(m)), where t(m) is the node whose abscissa lies m from
// the end of [-1, 1], m the constructor's min_complement (by default 4 times
// the least value). At t_max its weight and complement are near 1 / m^(e^2):
// in double they overflow to an infinity and the node weighs 0; here the
// exponential throws std::overflow_error and no table is made. make_tanh_sinh
// passes the m whose node t(m) = T - 1/2, T the largest integer at which
// exp(2 (pi/2) sinh(T)) lies in the range, so t_max = T and every abscissa,
// complement and weight of the table is a value of the width: the
// complements reach down to about 2^-2.4e8 (the least value is about
// 2^-1.07e9), far below any complement that a width's precision separates
// from the ends.
//
// On a finite [a, b] longer than 2, tanh_sinh's form f(x) divides the least
// value by (b - a) / 2 (a bound it keeps for the cut at the ends), which lies
// below the range and throws std::underflow_error. No choice here reaches
// it: min() is the width's least value (a larger one would be false for
// every other use), and the quotient throws in the library's operator, where
// no policy sees it. The form f(x, xc) keeps no such bound (it cuts at 4
// min()) and integrates over every finite [a, b]: xc is the signed distance
// to the nearer end, a - x next to a and b - x next to b, and f may ignore it
// (ts.integrate([](const T& x, const T&) { return x * x; }, T(1), T(5))).
// Next to a singular end that form also keeps the bits that x - a and the
// like lose to cancellation.
//
// float_next and float_prior: Boost's own step by adding and subtracting a
// unit in the last place, which the truncating sums of the width can lose
// (2 - epsilon is 2 here, so Boost's float_prior(2) would be 2). The forms
// below, found by argument-dependent lookup and preferred to Boost's
// templates, are nextafter toward the largest magnitude: the neighbour of x, exact;
// beyond the largest magnitude std::overflow_error. tanh_sinh takes its cut
// at the ends of [a, b] from them. float_distance and float_advance likewise
// (below, beside them).
//
//   auto ts = bigfp::make_tanh_sinh<BigFP32>();
//   BigFP32 q = ts.integrate([](const BigFP32& x) { return sqrt(1 - x * x); }, BigFP32(-1), BigFP32(1));
#pragma once

#include <bigfp/FP.h>

#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

// Before Boost.Math's functions: the overloads below must be declared where
// Boost's templates are defined, so that Boost's own qualified calls reach them.
#include <boost/math/policies/policy.hpp>

// ---- Boost.Math's functions that the library has, routed to it --------------
// boost::math::tgamma, lgamma (with and without the sign), erf, erfc, log1p,
// expm1, cbrt and hypot of BigFP, BigFP16 and BigFP32, with or without a
// policy, are the library's functions of those names: within half a unit in
// the last place and a tiny fraction more (FP.h), where Boost's generic
// algorithms on the width's truncating operations and its defined log and
// exp lose thousands of units (tgamma about 3000 eps, erfc up to 5e4 eps,
// lgamma through the defined log 2^86 eps at width 32). Overload resolution
// prefers them to Boost's templates for an argument of the type itself (see
// below); Boost's own calls (boost::math::tgamma(z, pol)
// inside cyl_bessel_j, boost::math::log1p inside its series) reach them too
// when this header comes before Boost.Math's headers, as it includes them
// after these declarations. The policy is accepted and not consulted: errors
// throw as the library's functions throw (std::domain_error at the poles and
// outside the domain, std::overflow_error / std::underflow_error beyond the
// exponent range), as Boost's default policy throws. lgamma's sign is that of
// Gamma(x): +1 for x > 0, (-1)^floor(x) below 0 (exact; a null sign is
// skipped). sin_pi, cos_pi and powm1 of the fixed widths are formed below
// from the correctly rounded functions. Boost's functions without a
// counterpart here (tgamma1pm1, sqrt1pm1, the Bessel functions, ...) keep Boost's
// algorithms, and inside those Boost's unqualified calls of exp, log, sqrt,
// sin and cos find the library's defined functions by argument-dependent
// lookup (pow of two BigFP is the correctly rounded one).
// The forms without a policy are templates of the shape of Boost's (the
// argument by value), constrained to the one type, so overload resolution
// prefers them to Boost's as the more constrained; where a using-directive
// for boost::math brings the library's own forms into an unqualified call,
// BigFP's non-template ones win and the fixed widths' variadic ones lose to
// these, with the same bits either way (non-template overloads here would
// leave such calls ambiguous).
namespace bigfp::boost_detail {
template <class P>
concept policy = boost::math::policies::is_policy<P>::value;

// The sign of Gamma(x) for x not a pole.
template <class T>
int gamma_sign(const T& x)
{
    if (x > 0) return 1;
    const T half = ldexp(floor(x), -1);  // exact, as floor
    return floor(half) == half ? 1 : -1;
}
}  // namespace bigfp::boost_detail

#define BIGFP_BOOST_UNARY(T, f)                                     \
    template <std::same_as<T> A>                                    \
    T f(A x)                                                        \
    {                                                               \
        return ::f(x);                                              \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T f(const T& x, const Policy&)                                  \
    {                                                               \
        return ::f(x);                                              \
    }
#define BIGFP_BOOST_ROUTES(T)                                       \
    BIGFP_BOOST_UNARY(T, tgamma)                                    \
    BIGFP_BOOST_UNARY(T, lgamma)                                    \
    BIGFP_BOOST_UNARY(T, erf)                                       \
    BIGFP_BOOST_UNARY(T, erfc)                                      \
    BIGFP_BOOST_UNARY(T, log1p)                                     \
    BIGFP_BOOST_UNARY(T, expm1)                                     \
    BIGFP_BOOST_UNARY(T, cbrt)                                      \
    template <std::same_as<T> A>                                    \
    T lgamma(A x, int* sign)                                        \
    {                                                               \
        T r = ::lgamma(x);                                          \
        if (sign) *sign = ::bigfp::boost_detail::gamma_sign(x);     \
        return r;                                                   \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T lgamma(const T& x, int* sign, const Policy&)                  \
    {                                                               \
        return lgamma(x, sign);                                     \
    }                                                               \
    template <std::same_as<T> A>                                    \
    T hypot(A x, A y)                                               \
    {                                                               \
        return ::hypot(x, y);                                       \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T hypot(const T& x, const T& y, const Policy&)                  \
    {                                                               \
        return ::hypot(x, y);                                       \
    }

// sin(pi x) and cos(pi x) of the fixed widths, from the correctly rounded
// sin and cos: x reduced exactly to t in [-1/2, 1/2] (remainder by 2 and the
// reflection 1 - r in the rounded sub are exact), then sin(pi t) with pi and the product
// rounded to nearest. The argument errs by about one unit, which sin's
// condition |t cot t| <= 1 passes on: within 2 units in the last place, and
// exact at the zeros (sin_pi of an integer, cos_pi of a half-integer, are 0).
// cos_pi of |r| below 1/4 is cos(pi |r|) (condition |t tan t| < 0.8), above
// it sin_pi(1/2 - |r|) (exact difference).
namespace bigfp::boost_detail {
template <class T>
T sin_pi_reduced(const T& t)  // |t| <= 1/2
{
    if (t == 0) return T(0);
    const T p = pi_help(T::fixed_width, std::round_to_nearest);
    return sin(mul(p, t, std::round_to_nearest), std::round_to_nearest);
}
template <class T>
T sin_pi(const T& x)
{
    const T r = remainder(x, T(2));  // exact, in [-1, 1]
    // The rounded sub is exact here (r in (1/2, 1]); the truncating - need not be.
    if (r > T(0.5)) return sin_pi_reduced(sub(T(1), r, std::round_to_nearest));
    if (r < T(-0.5)) return sin_pi_reduced(sub(T(-1), r, std::round_to_nearest));
    return sin_pi_reduced(r);
}
template <class T>
T cos_pi(const T& x)
{
    const T a = abs(remainder(x, T(2)));  // exact, in [0, 1]
    if (a < T(0.25)) {
        const T p = pi_help(T::fixed_width, std::round_to_nearest);
        return cos(mul(p, a, std::round_to_nearest), std::round_to_nearest);
    }
    return sin_pi_reduced(sub(T(0.5), a, std::round_to_nearest));  // exact: a in [1/4, 1]
}

// x^y - 1 of the fixed widths, from the correctly rounded functions: with
// z = y ln |x| (log and product rounded, about one unit), e^z - 1 by expm1
// while |z| < 1/2, where expm1's condition |z e^z / (e^z - 1)| stays below
// 1.3; beyond, pow(x, y) - 1 with both rounded, where |x^y| >= e^(1/2) or
// <= e^(-1/2) keeps the difference's amplification below 2.6: within 2 units
// in the last place either way. A negative x (y an integer, else pow's
// std::domain_error) takes the expm1 form only for an even y (x^y = |x|^y);
// for an odd one x^y - 1 <= -1 does not cancel. x = 0 is pow(0, y) - 1.
template <class T>
T powm1(const T& x, const T& y)
{
    constexpr auto near = std::round_to_nearest;
    if (x != 0 && (x > 0 || fmod(y, T(2)) == 0)) {
        const T z = mul(y, log(T(abs(x)), near), near);
        if (abs(z) < T(0.5)) return expm1(z, near);
    }
    return sub(pow(x, y, near), T(1), near);
}
}  // namespace bigfp::boost_detail

#define BIGFP_BOOST_ROUNDED_FORMS(T)                                     \
    template <std::same_as<T> A>                                    \
    T sin_pi(A x)                                                   \
    {                                                               \
        return ::bigfp::boost_detail::sin_pi(x);                    \
    }                                                               \
    template <std::same_as<T> A>                                    \
    T cos_pi(A x)                                                   \
    {                                                               \
        return ::bigfp::boost_detail::cos_pi(x);                    \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T sin_pi(const T& x, const Policy&)                             \
    {                                                               \
        return sin_pi(x);                                           \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T cos_pi(const T& x, const Policy&)                             \
    {                                                               \
        return cos_pi(x);                                           \
    }                                                               \
    template <std::same_as<T> A>                                    \
    T powm1(A x, A y)                                               \
    {                                                               \
        return ::bigfp::boost_detail::powm1(x, y);                  \
    }                                                               \
    template <class Policy>                                         \
        requires ::bigfp::boost_detail::policy<Policy>              \
    T powm1(const T& x, const T& y, const Policy&)                  \
    {                                                               \
        return powm1(x, y);                                         \
    }
namespace boost::math {
BIGFP_BOOST_ROUTES(BigFP)
BIGFP_BOOST_ROUTES(BigFP16)
BIGFP_BOOST_ROUTES(BigFP32)
BIGFP_BOOST_ROUNDED_FORMS(BigFP16)
BIGFP_BOOST_ROUNDED_FORMS(BigFP32)
}  // namespace boost::math
#undef BIGFP_BOOST_ROUNDED_FORMS
#undef BIGFP_BOOST_ROUTES
#undef BIGFP_BOOST_UNARY

#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <boost/math/special_functions/next.hpp>


namespace bigfp {

// The min_complement above: 1 / (exp(u) cosh(u)) at u = (pi/2) sinh(T - 1/2).
template <class T>
T tanh_sinh_min_complement()
{
    // exp(2u) stays below max() while u < max_exponent ln(2) / 2; the double
    // steps err by far less than the 1/2 kept from T.
    const double u_max = std::numeric_limits<T>::max_exponent * std::log(2.0) / 2;
    const double t_top = std::floor(std::asinh(u_max / boost::math::constants::half_pi<double>()));
    const T u = boost::math::constants::half_pi<T>() * sinh(T(t_top - 0.5));
    return 1 / (exp(u) * cosh(u));
}

// tanh_sinh with that min_complement.
template <class T, class Policy = boost::math::policies::policy<>>
boost::math::quadrature::tanh_sinh<T, Policy> make_tanh_sinh(std::size_t max_refinements = 15)
{
    return boost::math::quadrature::tanh_sinh<T, Policy>(max_refinements, tanh_sinh_min_complement<T>());
}

}  // namespace bigfp

// The neighbours of x, for Boost.Math's float_next and float_prior (with or
// without a policy, which they do not need: every step is a value or throws).
// nextafter toward the largest magnitude of the sign needs no long double
// (whose infinity some emulators, valgrind among them, compare as a double's).
namespace bigfp::detail {
template <class T>
T step_toward(const T& x, const T& end, const char* fn)
{
    if (x == end) throw std::overflow_error(std::string(fn) + ": no value of the width beyond the largest");
    return T(nextafter(x, end));
}
}  // namespace bigfp::detail
inline BigFP16 float_next(const BigFP16& x)
{
    return bigfp::detail::step_toward(x, std::numeric_limits<BigFP16>::max(), "float_next");
}
inline BigFP32 float_next(const BigFP32& x)
{
    return bigfp::detail::step_toward(x, std::numeric_limits<BigFP32>::max(), "float_next");
}
inline BigFP16 float_prior(const BigFP16& x)
{
    return bigfp::detail::step_toward(x, std::numeric_limits<BigFP16>::lowest(), "float_prior");
}
inline BigFP32 float_prior(const BigFP32& x)
{
    return bigfp::detail::step_toward(x, std::numeric_limits<BigFP32>::lowest(), "float_prior");
}

// float_distance(a, b): the number of values of the width from a to b
// (negative for b < a), exact while it fits the width's digits and rounded
// to nearest beyond; the step between 0 and the least magnitude counts one,
// as nextafter takes it. float_advance(x, n): the value n steps from x (n < 0
// downward), exact; beyond the largest magnitude std::overflow_error. Boost's
// own forms measure and step with the truncating sums (as float_next above),
// and the root finders (halley_iterate, schroder_iterate) stop on the distance.
// Each works on the frexp form x = f 2^e, f in [1/2, 1): the values of x's
// binade are m 2^(e - digits) with the integer m = f 2^digits in [2^(digits-1),
// 2^digits), and a difference of two such f is exact in the rounded sub.
namespace bigfp::detail {
// The steps from 0 up to x > 0: the binades below x's (2^(digits-1) values
// each) above min(), the values of x's binade below x, and the step from 0.
template <class T>
T steps_from_zero(const T& x)
{
    constexpr int d = std::numeric_limits<T>::digits;
    int e = 0;
    const T f = frexp(x, &e);
    const T binades = ldexp(T(static_cast<long long>(e) - std::numeric_limits<T>::min_exponent), d - 1);
    const T within = sub(ldexp(f, d), ldexp(T(1), d - 1), std::round_to_nearest);  // exact: an integer below 2^(d-1)
    return add(add(binades, within, std::round_to_nearest), T(1), std::round_to_nearest);
}

template <class T>
T distance(const T& a, const T& b)
{
    constexpr int d = std::numeric_limits<T>::digits;
    if (a == b) return T(0);
    if (b < a) return -distance(b, a);
    if (b <= 0) return distance(T(-b), T(-a));
    if (a < 0) return add(steps_from_zero(T(-a)), steps_from_zero(b), std::round_to_nearest);
    if (a == 0) return steps_from_zero(b);
    // 0 < a < b: (eb - ea) binades of 2^(d-1) values and mb - ma, exact while
    // it fits d bits (always for neighbouring binades).
    int ea = 0, eb = 0;
    const T fa = frexp(a, &ea), fb = frexp(b, &eb);
    const T m = ldexp(sub(fb, fa, std::round_to_nearest), d);
    if (ea == eb) return m;
    return add(ldexp(T(static_cast<long long>(eb) - ea), d - 1), m, std::round_to_nearest);
}

// x > 0 moved n steps (either way); the exact sum x + n 2^(e - d) while it
// stays in x's binade, else a jump to the binade's end and the rest from there.
template <class T>
T advance_positive(T x, long long n)
{
    constexpr int d = std::numeric_limits<T>::digits;
    while (n != 0) {
        if (x == 0) {  // the steps on from 0, with the sign of n
            const T m = std::numeric_limits<T>::min();
            return n > 0 ? advance_positive(m, n - 1) : T(-advance_positive(m, -n - 1));
        }
        int e = 0;
        const T f = frexp(x, &e);
        const T m = ldexp(f, d);
        if (n > 0) {
            const T room = sub(ldexp(T(1), d), m, std::round_to_nearest);  // steps up to 2^e
            if (T(n) < room) return add(x, ldexp(T(n), e - d), std::round_to_nearest);
            if (e >= std::numeric_limits<T>::max_exponent)
                throw std::overflow_error("float_advance: no value of the width beyond the largest");
            x = ldexp(T(1), e);
            n -= static_cast<long long>(room);
        } else {
            const T room = sub(m, ldexp(T(1), d - 1), std::round_to_nearest);  // steps down to 2^(e - 1)
            if (T(-n) <= room) return add(x, ldexp(T(n), e - d), std::round_to_nearest);
            x = T(nextafter(ldexp(T(1), e - 1), T(0)));  // one step below 2^(e - 1)
            n += static_cast<long long>(room) + 1;
        }
    }
    return x;
}

template <class T>
T advance(const T& x, int n)
{
    if (x < 0) return -advance_positive(T(-x), -static_cast<long long>(n));
    return advance_positive(x, n);
}
}  // namespace bigfp::detail
inline BigFP16 float_distance(const BigFP16& a, const BigFP16& b) { return bigfp::detail::distance(a, b); }
inline BigFP32 float_distance(const BigFP32& a, const BigFP32& b) { return bigfp::detail::distance(a, b); }
inline BigFP16 float_advance(const BigFP16& x, int n) { return bigfp::detail::advance(x, n); }
inline BigFP32 float_advance(const BigFP32& x, int n) { return bigfp::detail::advance(x, n); }
template <class Policy>
BigFP16 float_distance(const BigFP16& a, const BigFP16& b, const Policy&)
{
    return float_distance(a, b);
}
template <class Policy>
BigFP32 float_distance(const BigFP32& a, const BigFP32& b, const Policy&)
{
    return float_distance(a, b);
}
template <class Policy>
BigFP16 float_advance(const BigFP16& x, int n, const Policy&)
{
    return float_advance(x, n);
}
template <class Policy>
BigFP32 float_advance(const BigFP32& x, int n, const Policy&)
{
    return float_advance(x, n);
}
template <class Policy>
BigFP16 float_next(const BigFP16& x, const Policy&)
{
    return float_next(x);
}
template <class Policy>
BigFP32 float_next(const BigFP32& x, const Policy&)
{
    return float_next(x);
}
template <class Policy>
BigFP16 float_prior(const BigFP16& x, const Policy&)
{
    return float_prior(x);
}
template <class Policy>
BigFP32 float_prior(const BigFP32& x, const Policy&)
{
    return float_prior(x);
}
