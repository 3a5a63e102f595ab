// <bigfp/boost.h>: what Boost.Math needs of BigFP16 and BigFP32 beyond FP.h.
// Header-only; it includes the Boost.Math header it adapts, which this header
// needs and the library does not (Boost 1.74 on).
//
// Boost.Math's special functions (tgamma, lgamma, erf, erfc, cyl_bessel_j,
// ...), gauss_kronrod and the root finders take the fixed widths as they are:
// numeric_limits, the <cmath> functions (found by argument-dependent lookup)
// and the explicit conversions to int and long long are in FP.h. With no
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
// On a finite [a, b] longer than 2, tanh_sinh divides the least value by
// (b - a) / 2 (a bound it keeps for the cut at the ends), which lies below
// the range and throws std::underflow_error; integrate over pieces of length
// 2 at most, or over [-1, 1] after a change of variable. Next to a singular
// end, the form f(x, xc) (xc the distance to the nearer end) keeps the bits
// that 1 - x and the like lose to cancellation.
//
// float_next and float_prior: Boost's own step by adding and subtracting a
// unit in the last place, which the truncating sums of the width can lose
// (2 - epsilon is 2 here, so Boost's float_prior(2) would be 2). The forms
// below, found by argument-dependent lookup and preferred to Boost's
// templates, are nextafter toward the largest magnitude: the neighbour of x, exact;
// beyond the largest magnitude std::overflow_error. tanh_sinh takes its cut
// at the ends of [a, b] from them.
//
//   auto ts = bigfp::make_tanh_sinh<BigFP32>();
//   BigFP32 q = ts.integrate([](const BigFP32& x) { return sqrt(1 - x * x); }, BigFP32(-1), BigFP32(1));
#pragma once

#include <bigfp/FP.h>

#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <boost/math/special_functions/next.hpp>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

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
