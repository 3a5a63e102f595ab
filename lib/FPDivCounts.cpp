// FPDivCounts.cpp: the division at limb counts 1 to 7 (widths 5 to 60), its
// limbs on the stack, compiled apart from FPDiv.cpp so that the two build
// side by side (detail/value/FPDivSteps.h has the steps).

#include "detail/value/FPDivSteps.h"

#include <stdexcept>

BigFP bigfp::detail::div_steps::div_counted(int L, const BigFP& a, const BigFP& b, const BigFP* sum, bool subtract)
{
    return with_limbs(L, [&](auto lc) -> BigFP {
        constexpr int LC = decltype(lc)::value;
        if constexpr (LC == 0 || LC == kStackLimbs)
            throw std::logic_error("BigFP: div_counted takes 1 to 7 limbs");
        else
            return div_op<LC>(a, b, sum, subtract);
    });
}
