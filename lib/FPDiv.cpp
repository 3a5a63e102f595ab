// FPDiv.cpp: a / b of BigFP, its entry points (the steps: detail/value/FPDivSteps.h).
//
//   div_fixed, div_any, div                      the choice of limb count, checks
//   sum_with_quotient, operator/                 the entry points

#include "FP.h"

#include "detail/value/FPDivSteps.h"
#include "detail/value/FPNum.h"

#include <stdexcept>

using namespace bigfp::detail;
using namespace bigfp::detail::div_steps;

// A flattened function (div_fixed) has every call inside it inlined.
#if defined(__GNUC__)
#define BIGFP_FLATTEN [[gnu::flatten]]
#else
#define BIGFP_FLATTEN
#endif

namespace {

// div_op at widths 16 and 32 with every call inside inlined, so that the
// refinement's limb loops run with their counts fixed at compile time.
template <int LC, int W>
BIGFP_FLATTEN BigFP div_fixed(const BigFP& a, const BigFP& b, const BigFP* sum, bool subtract)
{
    return div_op<LC, W>(a, b, sum, subtract);
}

// div_op for non-zero operands of one width: widths 16 and 32 through
// div_fixed, the others by their limb count: here those of refine_wide (8
// limbs and the heap), in FPDivCounts.cpp those of num_refine_quotient (1
// to 7), so that the two sources take about as long to compile. Inlined into both callers, so
// that a / b reaches div_fixed without a call of its own (about 20
// instructions a division at width 16).
BIGFP_KERNEL BigFP div_any(const BigFP& a, const BigFP& b, const BigFP* sum = nullptr, bool subtract = false)
{
    const int w = a.GetWidth();
    if (w == 16) return div_fixed<2, 16>(a, b, sum, subtract);
    if (w == 32) return div_fixed<4, 32>(a, b, sum, subtract);
    const int L = Shape(w).L;
    if (L < kStackLimbs) return div_counted(L, a, b, sum, subtract);
    if (L == kStackLimbs) return div_op<kStackLimbs>(a, b, sum, subtract);
    return div_op<0>(a, b, sum, subtract);
}

// a / b: the width and zero checks, then the refinement of DIVISION
// (detail/value/FPDivSteps.h).
BigFP div(const BigFP& a, const BigFP& b)
{
    same_width(a, b, "/");
    if (is_zero(a)) return BigFP(a.GetWidth(), 0);
    if (is_zero(b)) throw std::domain_error("BigFP: division by zero");
    return div_any(a, b);
}

}  // namespace

// sum + a / b (sum - a / b when subtract), the same value with the same
// errors. From width 16 up, for non-zero operands of one width, the
// division's refinement ends once the steps left can change no bit that
// the sum reads of the quotient (quotient_settled); the sum then takes the
// quotient as it stands. The series' sums (exp, log, cos, sin) reach it.
BigFP bigfp::detail::sum_with_quotient(const BigFP& sum, const BigFP& a, const BigFP& b, bool subtract)
{
    const int w = a.GetWidth();
    if (w < 16 || sum.GetWidth() != w || b.GetWidth() != w || is_zero(sum) || is_zero(a) || is_zero(b))
        return subtract ? sum - a / b : sum + a / b;
    const BigFP t = div_any(a, b, &sum, subtract);
    return subtract ? sum - t : sum + t;
}

// ---- Arithmetic ----------------------------------------------------------------

BigFP operator/(const BigFP& a, const BigFP& b) { BIGFP_RETURN(div(a, b)); }

// A double operand is converted at the BigFP operand's width first.
BigFP operator/(double d, const BigFP& x) { BIGFP_RETURN(BigFP(x.GetWidth(), d) / x); }
BigFP operator/(const BigFP& x, double d) { BIGFP_RETURN(x / BigFP(x.GetWidth(), d)); }
