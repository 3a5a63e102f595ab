// A small program built against BigFP from outside its source tree: through
// the installed CMake package, pkg-config, add_subdirectory and FetchContent.
// Its output is compared with expected.txt.
#include <bigfp/FP.h>
#include <bigfp/Int.h>

#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

// The C++20 requirement arrives with the library's usage requirements.
static_assert(__cplusplus >= 202002L, "BigFP::bigfp should bring C++20");

// short_names.cpp: the same headers by their short names.
std::string short_names();

BigFP32 square(const BigFP32& x) { return x * x; }

int main()
{
    const BigFP16 a(2.5);
    const BigFP b(16, "1.5");
    std::cout << a * b + 1.0 << '\n';
    std::cout << pi_help(32) << '\n';
    std::cout << BigInt(16, "-12345678901234567890") * BigInt(16, 3) << '\n';
    BigFP32 x = 2;
    x /= 3;
    std::cout << to_string(square(x), 12) << ' ' << std::numeric_limits<BigFP32>::max_digits10 << ' '
              << static_cast<double>(x) << '\n';
    std::cout << short_names() << '\n';
    try {
        std::cout << BigFP(16, "one") << '\n';
    } catch (const std::invalid_argument& e) {
        std::cout << "invalid_argument: " << e.what() << '\n';
    }
    return 0;
}
