// <bigfp/eigen.h>: BigFP16 and BigFP32 as scalars of Eigen's dense module.
// Header-only; it includes <Eigen/Core>, which this header needs and the
// library does not (Eigen 3.4).
//
// What Eigen asks of a scalar and where it finds it here:
//   NumTraits<T>     below: epsilon() 2^(2 - q), q = min(digits, 30(w/4 - 1))
//                    the bits a quotient holds (FP.h, Limits: 90 at width
//                    16, 210 at 32), so 2^6 and 2^14 times numeric_limits'
//                    epsilon; dummy_precision() 2^(16 - digits) (the tolerance of
//                    isApprox and of the rank decisions, 2^15 epsilons, as
//                    double's 1e-12 is about 2^12 of its epsilons),
//                    highest()/lowest() +-max(), digits10(), digits(),
//                    min_exponent(), max_exponent(); infinity() and
//                    quiet_NaN() are 0, as in numeric_limits (there are none)
//   the functions    abs, sqrt, exp, log, pow, sin, cos, ..., isfinite,
//                    isnan, isinf, found by argument-dependent lookup in
//                    FP.h, each returning the fixed type
//   ?:, max, min     the fixed types are closed under their operations
// Every BigFP is finite, so Eigen's checks for non-finite values (the SVDs,
// EigenSolver) never fire; what would be an infinity or NaN in double throws
// std::overflow_error or std::domain_error from the operation that meets it.
//
// Why epsilon() is not numeric_limits' epsilon: Eigen takes it as the
// relative error of one operation and stops its loops on it. BDCSVD's
// divide-and-conquer step (matrices above its switch size, 16 by default)
// bisects for each singular value until right - left <= 2 epsilon()
// max(|left|, |right|), with the midpoint (left + right) / 2. Here the sum
// truncates (up to 3 units in the last place) and the quotient by 2 holds q
// bits, not digits (it is not exact: (l + r) / 2 can come out equal to r
// while r - l is 18 units apart at width 32), so with numeric_limits'
// epsilon the midpoint stops moving before the test ends the loop, which
// then runs for ever. With 2^(2 - q) the interval at the stop is wider than
// four times the midpoint's error, so every step moves inside it. The other
// loops and deflation tests of the decompositions read epsilon() as a
// tolerance of the same kind.
// Tested (tests/eigen_test.cpp) on the 12x12 Hilbert matrix, and BDCSVD's
// divide-and-conquer step on the 20x20 one at the default switch size. Not
// reachable from here: with a much smaller switch size (setSwitchSize(4) on
// a 40x40 Hilbert matrix at width 16) the bisection starts next to
// numeric_limits' min() (Eigen's bound against overflow, which assumes
// double's range) and the product of two values of the secular function,
// taken only for its sign, overflows: in double an infinity, here
// std::overflow_error.
//
//   Eigen::Matrix<BigFP32, 12, 12> A = ...;
//   Eigen::Matrix<BigFP32, 12, 1> x = A.partialPivLu().solve(b);
#pragma once

#include <bigfp/FP.h>

#include <Eigen/Core>

#include <algorithm>
#include <limits>

namespace bigfp::eigen_detail {

// NumTraits of the fixed width T: the members of GenericNumTraits that use
// numeric_limits are given again from T's limits, the costs are those of a
// type whose operations call the library (as Eigen rates its own
// multi-precision examples).
template <class T>
struct FixedNumTraits : Eigen::GenericNumTraits<T> {
    using Real = T;
    using NonInteger = T;
    using Nested = T;
    using Literal = T;
    enum {
        IsComplex = 0,
        IsInteger = 0,
        IsSigned = 1,
        RequireInitialization = 1,
        ReadCost = Eigen::HugeCost,
        AddCost = Eigen::HugeCost,
        MulCost = Eigen::HugeCost
    };
    static T epsilon()
    {
        constexpr int q = std::min(std::numeric_limits<T>::digits, 30 * (T::fixed_width / 4 - 1));
        return ldexp(T(1), 2 - q);
    }
    static T dummy_precision() { return ldexp(std::numeric_limits<T>::epsilon(), 15); }
    static T highest() { return std::numeric_limits<T>::max(); }
    static T lowest() { return std::numeric_limits<T>::lowest(); }
    static T infinity() { return T(); }
    static T quiet_NaN() { return T(); }
    static int digits10() { return std::numeric_limits<T>::digits10; }
    static int digits() { return std::numeric_limits<T>::digits; }
    static int min_exponent() { return std::numeric_limits<T>::min_exponent; }
    static int max_exponent() { return std::numeric_limits<T>::max_exponent; }
};

}  // namespace bigfp::eigen_detail

namespace Eigen {
template <>
struct NumTraits<BigFP16> : bigfp::eigen_detail::FixedNumTraits<BigFP16> {};
template <>
struct NumTraits<BigFP32> : bigfp::eigen_detail::FixedNumTraits<BigFP32> {};
}  // namespace Eigen
