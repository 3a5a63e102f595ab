#include <bigfp/FP.h>
#include <iostream>

int main()
{
    BigInt i(16, "-12345678901234567890");    // 16 bytes: -2^127 .. 2^127 - 1
    BigInt j(16, 1000ull);                    // any integer type, exactly
    BigInt32 k = -5;                          // BigInt16 and BigInt32 fix the width
    std::cout << i << ' ' << j << ' ' << k << ' ' << i.GetSize() << '\n';

    BigFP a(16, 3);                           // an integer, exactly
    BigFP b(16, 0.1);                         // a double, exactly: not the decimal 0.1
    BigFP c(16, "0.1");                       // decimal text
    BigFP32 d = 2.5;                          // BigFP16 and BigFP32 fix the width
    BigFP32 z;                                // zero, like double z{}
    std::cout << a << ' ' << b << ' ' << c << ' ' << d << ' ' << z << '\n';
    std::cout << a.GetWidth() << ' ' << d.GetWidth() << '\n';
    a.Dump(std::cout);                        // the exact value, M*2^E

    BigFP e = c;                              // a copy keeps the source's width
    e = 2.0;                                  // assignment keeps the target's width
    a = d;                                    // width 32 into width 16: truncated
    BigFP16 f = d / 3;                        // a fixed width converts the same way
    std::cout << e << ' ' << a << ' ' << a.GetWidth() << ' ' << f << '\n';

    BigFP g(16, i);                           // a BigInt, exactly while it fits
    BigInt h(8, BigFP(16, -7.9));             // a BigFP's integer part, toward zero
    std::cout << g << ' ' << h << '\n';
}
