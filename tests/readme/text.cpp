#include <bigfp/FP.h>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    // Output: 0.ddd...En with at most 23 digits at width 16 (55 at width 32),
    // the last one rounded and trailing zeros removed.
    std::cout << BigFP(16, 0) << ' ' << BigFP(16, -32) << ' ' << BigFP(16, 1) / BigFP(16, 3) << '\n';
    std::cout << BigFP(32, 2) / BigFP(32, 3) << '\n';

    // Input: [+-]digits[.digits][e[+-]digits]; with an exponent the value is
    // the width's nearest. Below 1/32 the text can start with a 0 digit.
    std::cout << BigFP(16, "-12.5") << ' ' << BigFP(16, "6.02214076e23") << ' ' << BigFP(16, ".5E-3") << '\n';

    // Streams read one word; text that is no number sets failbit and leaves x as it was.
    std::istringstream in("2.25 1e-2 x7");
    BigFP x(16, 0);
    while (in >> x) std::cout << x << ' ';
    std::cout << in.fail() << ' ' << x << '\n';

    // Any number of digits of the exact value, rounded to nearest: to_string,
    // or setdigits on a stream (or std::scientific with the precision); std::fixed
    // writes the precision's decimals, as printf's %.*f does.
    const BigFP third = BigFP(16, 1) / BigFP(16, 3);
    std::cout << to_string(third, 5) << ' ' << setdigits(35) << third << setdigits(0) << '\n';
    std::cout << std::scientific << std::setprecision(3) << third << ' ' << std::fixed << 1000 * third
              << std::defaultfloat << '\n';

    // max_digits10 digits read back as the very same value.
    const std::string text = to_string(third, max_digits10(16));
    std::cout << text << ' ' << (BigFP(16, text.c_str()) == third) << '\n';
}
