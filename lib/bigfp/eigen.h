// <bigfp/eigen.h>: BigFP16 and BigFP32 as scalars of Eigen's dense module.
// Header-only; it includes <Eigen/Core>, which this header needs and the
// library does not (Eigen 3.4).
//
// What Eigen asks of a scalar and where it finds it here:
//   NumTraits<T>     below: epsilon() the step from 1 (2^(1 - digits)),
//                    dummy_precision() 2^(16 - digits) (the tolerance of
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
// Tested (tests/eigen_test.cpp) on matrices up to BDCSVD's switch size (16 by
// default), below which BDCSVD hands its bidiagonal to JacobiSVD; its own
// divide-and-conquer step on larger ones is not.
//
//   Eigen::Matrix<BigFP32, 12, 12> A = ...;
//   Eigen::Matrix<BigFP32, 12, 1> x = A.partialPivLu().solve(b);
#pragma once

#include <bigfp/FP.h>

#include <Eigen/Core>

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
    static T epsilon() { return std::numeric_limits<T>::epsilon(); }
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
