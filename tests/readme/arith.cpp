#include <bigfp/FP.h>
#include <iostream>

int main()
{
    BigInt i(16, "-12345678901234567890");
    std::cout << i * i << '\n';                        // width (16 + 16) / 2, exact here
    std::cout << i / 7 << ' ' << i % 7 << '\n';        // truncated toward zero
    std::cout << (BigInt(4, 2147483647) + 1) << '\n';  // wraps modulo 2^32
    i += 10;                                           // x op= y is x = x op y
    i <<= 1;
    std::cout << i << ' ' << -i << ' ' << abs(i) << '\n';

    BigFP16 a = 2.5;
    BigFP16 b("1.5");
    BigFP16 c = a * b + 1.0;                  // a double takes the BigFP's width
    std::cout << c << ' ' << a - b << ' ' << 1.0 / BigFP(16, 3) << '\n';
    std::cout << (a > b) << ' ' << (c == 4.75) << ' ' << (0.1 == BigFP(16, "0.1")) << '\n';
    c -= 0.75;
    c *= -a;                                  // -a and abs(a) are exact
    std::cout << c << ' ' << abs(c) << '\n';
}
