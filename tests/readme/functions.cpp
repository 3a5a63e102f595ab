/*
 * Prints elementary functions of 2.5 at width 16, then pi at widths 16 and 32.
 */
#include <bigfp/FP.h>
#include <iostream>

int main()
{
    BigFP16 x(2.5);
    std::cout << sqrt(x) << ' ' << pow(x, 3) << ' ' << pow(x, -2) << ' ' << pow(x, 0.5) << '\n';
    std::cout << exp(x) << ' ' << log(x) << '\n';
    std::cout << cos(x) << ' ' << sin(x) << ' ' << tan(x) << '\n';
    // trunc cuts toward zero: -7.9 gives -7.
    std::cout << trunc(BigFP(16, -7.9)) << ' ' << inv(BigFP(16, 8)) << '\n';
    std::cout << pi_help(16) << '\n';
    std::cout << pi_help(32) << '\n';
}
