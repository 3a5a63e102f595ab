// log_steps.h: log(x, l) by its plain loop, one step at a time, the model that
// the library's runs of steps must reproduce bit for bit.
#pragma once

#include "FP.h"

namespace support {

// For x >= 2: halve x exactly until y <= 1 (k times), then log_help(y) and k
// additions r = l + r. For 0 < x < 1/2: double x exactly until y >= 1/2, then
// log_help(y) and k subtractions r = r - l. (Between, the library takes other
// routes.) k grows with |log2 x|: keep the exponent small where that is slow.
inline BigFP log_by_plain_steps(const BigFP& x, const BigFP& l)
{
    BigFP y(x);
    long k = 0;
    if (y > 1.0) {
        while (y > 1.0) {
            y = y / 2.0;
            ++k;
        }
        BigFP r = log_help(y);
        for (long i = 0; i < k; ++i) r = l + r;
        return r;
    }
    while (y < 0.5) {
        y = ldexp(y, 1);
        ++k;
    }
    BigFP r = log_help(y);
    for (long i = 0; i < k; ++i) r = r - l;
    return r;
}

}  // namespace support
