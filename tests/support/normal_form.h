// normal_form.h: the normal form every BigFP leaves an operation in.
//
// Width w >= 8 with a mantissa of w - 4 bytes; a non-zero value has sign 0
// or 1, 2^(n-2) <= M < 2^(n-1) and a biased exponent of at least 1 (an int,
// so at most INT_MAX); zero has sign 0, M = 0 and exponent 0. The mantissa is
// read from its digits, so the check shares no code with the library.
#pragma once

#include "support/model.h"

#include <string>

namespace support {

// Empty when x is in normal form; otherwise what is wrong with it.
inline std::string normal_form_fault(const BigFP& x)
{
    const int w = x.GetWidth();
    if (w < 8) return "width " + std::to_string(w) + " below 8";
    if (x.GetMantissa().GetSize() != w - 4)
        return "mantissa of " + std::to_string(x.GetMantissa().GetSize()) + " bytes at width " + std::to_string(w);
    const Ref r = ref_of(x);
    const int n = mbits(w);
    if (r.e == 0) {
        if (r.M == 0 && r.s == 0) return std::string();
        return "zero exponent with non-zero fields: " + show(r);
    }
    if (r.s != 0 && r.s != 1) return "sign field " + std::to_string(r.s);
    if (r.M < pow2(n - 2) || r.M >= pow2(n - 1)) return "not normal: " + show(r);
    if (r.e < 1) return "biased exponent below 1: " + show(r);
    return std::string();
}

}  // namespace support
