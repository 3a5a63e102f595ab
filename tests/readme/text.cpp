#include "FP.h"
#include <iostream>
#include <sstream>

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
}
