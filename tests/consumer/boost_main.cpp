// <bigfp/boost.h> from the installed package: Boost.Math on BigFP32.
// Its output is compared with expected_boost.txt.
#include <bigfp/boost.h>

#include <boost/math/special_functions/gamma.hpp>

#include <iostream>

int main()
{
    // Gamma(1/2)^2 and the integral of sqrt(1 - x^2) over [-1, 1] are pi and pi / 2.
    const BigFP32 g = boost::math::tgamma(BigFP32(0.5));
    auto ts = bigfp::make_tanh_sinh<BigFP32>();
    const BigFP32 q = ts.integrate([](const BigFP32& x) { return BigFP32(sqrt(1 - x * x)); });
    std::cout << to_string(g * g, 30) << "\n" << to_string(2 * q, 30) << "\n";
    return 0;
}
