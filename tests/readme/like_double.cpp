/*
 * Runs a Newton square root of 2 beside the library's sqrt, then prints conversions and numeric
 * limits.
 */
#include <bigfp/FP.h>
#include <iomanip>
#include <iostream>
#include <limits>

// Newton's method for a square root, written as for double.
BigFP32 newton_sqrt(const BigFP32& a)
{
    BigFP32 x = 1.0;
    for (;;) {
        const BigFP32 step = (x * x - a) / (2.0 * x);
        x -= step;
        // The bound is absolute and the only exit; near 1.4 a 224-bit mantissa resolves about
        // 1e-67, so 1e-60 can be reached.
        if (abs(step) < 1e-60) return x;
    }
}

int main()
{
    const BigFP32 r = newton_sqrt(2);
    std::cout << r << '\n' << sqrt(BigFP32(2)) << '\n';
    std::cout << std::setprecision(17) << static_cast<double>(r) << ' '
              << static_cast<long long>(r * 1e15) << '\n';

    using L = std::numeric_limits<BigFP32>;
    std::cout << L::digits << ' ' << L::digits10 << ' ' << L::max_digits10 << '\n';
    std::cout << setdigits(10) << L::epsilon() << ' ' << L::min() << ' ' << L::max() << '\n';
}
