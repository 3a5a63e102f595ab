// detail/working/ExtMath.h: the cores of the accurate functions, on Ext values
// (private; not installed).
//
//   expm1_near, exp_ext, expm1_ext      the exponential
//   log_split, log1p_near, log_ext,     the logarithm
//   log1p_ext
//   atan_unit, atan2_ext                the arc tangent
//   one_minus_cos, reduce_half_pi,      the sine and cosine (FPExtTrig.cpp)
//   sin_cos_ext, sin_ext, cos_ext
//
// Each works at its argument's limb count P = 64L and states its error in
// ulps of that precision (2^-(P-1) relative) in its block in FPExtMath.cpp;
// each bound is far below the 2^32 ulps that separate P from the last bit of
// a result of the width that chose L (work_limbs).
#pragma once

#include "detail/working/Ext.h"

namespace bigfp::detail {

// sum_{t<m} c_t x^t with c_0 = 1 and c_t = c_(t-1) p(t) / q(t) (p(t), q(t)
// >= 1 and q(t) q(t-1) < 2^64 for t < m), by rectangular splitting; its error
// bound is stated in FPExtMath.cpp.
Ext ratio_series(const Ext& x, i64 m, u64 (*p)(i64), u64 (*q)(i64));

// e^r - 1 for |r| <= 1, relative error within 40 ulps up to P = 256 (more
// beyond: 5 + 3s up to P = 512 and 20 + 3s above, s the halvings,
// FPExtMath.cpp).
Ext expm1_near(const Ext& r);
// e^x for |x| < 2^40, relative error within expm1_near's bound and 8 ulps
// (48 up to P = 256).
Ext exp_ext(const Ext& x);
// e^x - 1 for |x| < 2^40, relative error within expm1_near's bound and 10
// ulps (50 up to P = 256).
Ext expm1_ext(const Ext& x);

// x = 2^E (1 + u) with 1 + u in [1/sqrt 2, sqrt 2), u exact; x > 0.
struct LogSplit {
    i64 E;
    Ext u;
};
LogSplit log_split(const Ext& x);
// ln(1 + u) for |u| <= 1/2, relative error within expm1_near's bound and 10
// ulps (50 up to P = 256).
Ext log1p_near(const Ext& u);
// ln x for x > 0, relative error within expm1_near's bound and 12 ulps (52 up
// to P = 256).
Ext log_ext(const Ext& x);
// ln(1 + u) for u > -1: log1p_near below 1/4 in magnitude, log_ext(1 + u)
// beyond, where the result is at least 0.22 in magnitude; within log_ext's
// bound.
Ext log1p_ext(const Ext& u);

// atan t for 0 <= t <= 1 by h <= g halvings of the angle and m <= ceil((P +
// 3) / (2g)) terms: up to P = 512, g = max(3, floor(sqrt(P/8))) and relative
// error within 8g + 2m + 4 ulps, 70 at P = 128, 96 at 256, 134 at 512; beyond,
// g = max(3, floor(cbrt(P) / 2.5)) and within 8g + 16, 48 at P = 1024, 56 at
// 2^11, 80 at 2^13.
Ext atan_unit(Ext t);
// The angle of (x, y) in (-pi, pi]: atan2_ext(0, x) is 0 for x >= 0 and pi
// for x < 0. Relative error within atan_unit's bound and 7 ulps: 77 at
// P = 128, 103 at 256, 141 at 512, 63 at 2^11.
Ext atan2_ext(const Ext& y, const Ext& x);

// ---- Sine and cosine (FPExtTrig.cpp) -------------------------------------------------
// 1 - cos r for |r| <= 1, relative error within 3s + 2m + 8 ulps up to
// P = 512 (s halvings, m <= 10 terms) and 16 + 3s beyond, below kernel_bound.
Ext one_minus_cos(const Ext& r);
// |x| = k pi/2 + f pi/2 with f in [-1/2, 1/2]: q = k mod 4 and r = f pi/2,
// relative error of r within 3 ulps at r's limbs L: the product x 2/pi runs
// at as many limbs as x's magnitude and the cancellation it meets need.
struct HalfPiReduction {
    int q;
    Ext r;
};
HalfPiReduction reduce_half_pi(const Ext& x, int L);
// sin x and cos x of |x| = k pi/2 + r (x's sign is the caller's), each
// within one_minus_cos's bound and 8 ulps.
struct SinCos {
    Ext s, c;
};
SinCos sin_cos_ext(const Ext& x);
// sin_cos_ext(x).s and sin_cos_ext(x).c, bit for bit, each without the
// other's steps.
Ext sin_ext(const Ext& x);
Ext cos_ext(const Ext& x);

}  // namespace bigfp::detail
