// detail/working/Round.h: rounding once in a direction, the core of the correctly
// rounded family (private; not installed).
//
// A result of width w keeps K = N - 1 significant bits, N = 8(w - 4). Every
// function of the family either forms its exact value as an integer on limbs
// (the operations, the roots, the conversions) and rounds it with
// round_exact, or evaluates an Ext approximation with a proven error bound
// and rounds it with round_ext, which refuses when the bound does not decide
// the result (Ziv's strategy: the caller evaluates again with more limbs).
//
//   checked_style              the direction, std::round_indeterminate refused
//   round_exact                an exact value (and a sticky bit) rounded once
//   round_ext                  an approximation rounded, or "not decided"
//   ziv                        the loop: more limbs until round_ext decides
//   round_tiny                 v (1 + d) for a tiny d of known sign
//   round_quotient_tiny        (y / x)(1 + d) likewise
#pragma once

#include "FP.h"

#include "detail/working/Ext.h"

#include <limits>

namespace bigfp::detail {

// r, or std::invalid_argument naming fn for std::round_indeterminate and
// values that name no direction.
std::float_round_style checked_style(std::float_round_style r, const char* fn);

// (-1)^neg (t + rho) 2^e rounded once in direction r to width w, where
// t = t[0..n) is an integer and rho is 0 (sticky false) or lies strictly
// between 0 and 1 (sticky true). A sticky t must hold at least K + 2 bits, so
// that rho lies below the rounding bit. Zero t without sticky gives 0. A
// rounded value beyond the exponent range throws std::overflow_error /
// std::underflow_error naming fn.
BigFP round_exact(int w, bool neg, const u64* t, int n, i64 e, bool sticky, std::float_round_style r,
                  const char* fn);

// Whether every value within err units of a's last limb bit of a, that is in
// [|a| - err 2^(a.e - P), |a| + err 2^(a.e - P)] with a's sign (P = 64 limbs),
// rounds in direction r to one value of width w; if so, out is that value.
// a is non-zero, err < 2^62. The range errors are those of round_exact, and
// thrown only when both ends agree.
bool round_ext(const Ext& a, u64 err, int w, std::float_round_style r, const char* fn, BigFP& out);

// Relative error k ulps (2^-(P-1)) of a as an absolute error in units of
// a's last limb bit: |v| < 2^a.e (1 + 2^-60), so 2k + 1 covers it.
inline u64 ulps_to_units(u64 k) { return 2 * k + 1; }

// Ziv's loop: approx(L) returns an Ext of L limbs within bound(L) ulps
// (relative) of the exact value, which the caller has made sure is not a
// value of the width nor a midpoint between two (else the loop would not
// end). L starts at work_limbs(w) and grows by half each round.
template <class Approx, class Bound>
BigFP ziv(int w, std::float_round_style r, const char* fn, Approx&& approx, Bound&& bound)
{
    BigFP out(w, 0);
    for (int L = work_limbs(w);; L += (L + 1) / 2) {
        const Ext a = approx(L);
        if (round_ext(a, ulps_to_units(bound(L)), w, r, fn, out)) return out;
    }
}

// |v| (1 + d) with |v| = x's magnitude and 0 < |d| < 2^-(N+2), d's sign
// `up` (true: above |v|), with sign neg, rounded in direction r: with |v|'s
// mantissa M (K bits) shifted by 3, |v| d < 2^-3 of M's unit, so the exact
// value lies strictly between 8M and 8M + 1 (up) or 8M - 1 and 8M (down)
// units of 2^-3, an integer of K + 2 bits or more and a sticky fraction.
BigFP round_tiny(const BigFP& x, bool neg, bool up, std::float_round_style r, const char* fn);

// q (1 + d) with q = y / x (both non-zero, one width) and 0 < |d| < 2^-(2K+4),
// d's sign `up` (true: above |q|), rounded in direction r: the exact quotient
// to K + 3 bits and its remainder place the value strictly between two
// neighbours that round_exact sees.
BigFP round_quotient_tiny(const BigFP& y, const BigFP& x, bool up, std::float_round_style r, const char* fn);

// Whether |x|^y, with sign neg, is a dyadic rational (x and y non-zero, one
// width, y an integer when x < 0), and if so out = it rounded once in
// direction r: |x| = O 2^E with O odd, y = m 2^-k with m odd. For O = 1
// the power is 2^(E y), dyadic when E y is an integer; otherwise the
// power is dyadic only when O is a perfect 2^k-th power and the power
// n = m 2^(-k) of the root is a positive integer, and then O'^n is formed
// exactly when it holds at most K + 1 bits (more bits can be neither a value
// of the width nor a midpoint, which Ziv's loop decides).
bool power_exact(const BigFP& x, const BigFP& y, bool neg, std::float_round_style r, BigFP& out);

// An error bound, in ulps, that covers every core of detail/working/ExtMath.h and
// FPExtTrig.cpp at L limbs with a factor of 4 to spare: 4 (8g + 2m + 60 +
// 3s), g = max(3, sqrt(P/8)), m = (P + 3) / (2g) + 1 and s = max(sqrt(P/2),
// (P - 58)/20) + 2, the largest halving and term counts that those bounds
// name (the doublings of expm1_near and one_minus_cos add 3 ulps each).
u64 kernel_bound(int L);

}  // namespace bigfp::detail
