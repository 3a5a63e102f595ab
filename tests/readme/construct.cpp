#include "FP.h"
#include <iostream>

int main()
{
    BigInt i(16, "-12345678901234567890");    // 16 bytes: -2^127 .. 2^127 - 1
    BigInt j(16, 1000);
    std::cout << i << ' ' << j << ' ' << i.GetSize() << '\n';

    BigFP a(16, 3);                           // an int, exactly
    BigFP b(16, 0.1);                         // a double, exactly: not the decimal 0.1
    BigFP c(16, "0.1");                       // decimal text
    BigFP32 d(2.5);                           // BigFP16 and BigFP32 fix the width
    std::cout << a << ' ' << b << ' ' << c << ' ' << d << '\n';
    std::cout << a.GetWidth() << ' ' << d.GetWidth() << '\n';
    a.Dump(std::cout);                        // the exact value, M*2^E

    BigFP e = c;                              // a copy keeps the source's width
    e = 2.0;                                  // assignment keeps the target's width
    a = d;                                    // width 32 into width 16: truncated
    std::cout << e << ' ' << a << ' ' << a.GetWidth() << '\n';
}
