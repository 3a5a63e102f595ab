#include <bigfp/FP.h>
#include <iostream>
#include <limits>

int main()
{
    // ln x just below 1 at width 16: the defined log, then the rounded family
    // to nearest, down and up.
    const BigFP16 x = 1.0 - ldexp(BigFP16(3), -93);
    std::cout << setdigits(30) << log(x) << '\n'
              << log(x, std::round_to_nearest) << '\n'
              << log(x, std::round_toward_neg_infinity) << '\n'
              << log(x, std::round_toward_infinity) << '\n';
    // The operations round once, in the direction asked for.
    const BigFP16 one(1), three(3);
    std::cout << one / three << '\n'
              << div(one, three, std::round_to_nearest) << '\n'
              << div(one, three, std::round_toward_zero) << ' ' << div(one, three, std::round_toward_infinity) << '\n'
              << setdigits(0);
    std::cout << sqrt(BigFP16(2), std::round_toward_zero) << ' ' << fma(three, three, BigFP16(-9), std::round_to_nearest)
              << ' ' << pi_help(16, std::round_toward_infinity) << '\n';
    std::cout << sin(BigFP16(1e22), std::round_to_nearest) << ' ' << pow(BigFP16(2), BigFP16(0.5), std::round_to_nearest)
              << '\n';
}
