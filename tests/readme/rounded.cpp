/*
 * Prints sample values of roots, exponentials, logarithms, hyperbolic and inverse functions and
 * rounding at width 16. Then attempt runs calls outside a function's domain or range and prints
 * which exception each one throws.
 */
#include <bigfp/FP.h>
#include <iostream>
#include <stdexcept>

int main()
{
    const BigFP16 x(0.5), two(2);
    std::cout << cbrt(BigFP16(27)) << ' ' << hypot(BigFP16(3), BigFP16(4)) << ' ' << cbrt(two) << '\n';
    // 1e-30 lies below the last bit of 1 at this width, so exp(x) - 1 would lose it.
    std::cout << exp2(x) << ' ' << expm1(BigFP16("1e-30")) << ' ' << log1p(x) << '\n';
    std::cout << log2(BigFP16(8)) << ' ' << log10(BigFP16(1000)) << ' ' << log2(BigFP16(10)) << '\n';
    std::cout << sinh(x) << ' ' << cosh(x) << ' ' << tanh(x) << '\n';
    std::cout << asinh(x) << ' ' << acosh(two) << ' ' << atanh(x) << '\n';
    std::cout << atan(BigFP16(1)) << ' ' << atan2(BigFP16(1), BigFP16(-1)) << ' ' << asin(x) << ' ' << acos(x) << '\n';
    std::cout << e_help(16) << ' ' << ln2_help(16) << '\n';
    // fmod takes the dividend's sign: -7 by 2 leaves -1, 7 by -2 leaves 1.
    std::cout << floor(BigFP16(-2.5)) << ' ' << ceil(BigFP16(-2.5)) << ' ' << round(BigFP16(-2.5)) << ' '
              << round(x) << ' ' << fmod(BigFP16(-7), two) << ' ' << fmod(BigFP16(7), BigFP16(-2)) << '\n';
    int e = 0;
    // -12 splits into -0.75 and e = 4; ldexp then rebuilds -12.
    const BigFP16 f = frexp(BigFP16(-12), &e);
    std::cout << f << ' ' << e << ' ' << ldexp(f, e) << '\n';
    // An exception of another type passes through and ends the program.
    auto attempt = [](const char* what, auto g) {
        try {
            g();
            std::cout << what << ": no exception\n";
        } catch (const std::domain_error& err) {
            std::cout << what << ": domain_error: " << err.what() << '\n';
        } catch (const std::overflow_error& err) {
            std::cout << what << ": overflow_error: " << err.what() << '\n';
        }
    };
    attempt("asin(2)", [&] { return asin(two); });
    attempt("acosh(0.5)", [&] { return acosh(x); });
    attempt("atanh(1)", [] { return atanh(BigFP16(1)); });
    attempt("log2(-1)", [] { return log2(BigFP16(-1)); });
    attempt("fmod(1, 0)", [] { return fmod(BigFP16(1), BigFP16(0)); });
    attempt("sinh(1e9)", [] { return sinh(BigFP16(1e9)); });
}
