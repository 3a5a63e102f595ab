// FPGamma.cpp: the gamma and error functions of BigFP.
//
//   sin_pi                          sin(pi d) for the reflection of gamma
//   stirling_coefficients           B_2k / (2k (2k - 1)) from the tangent numbers
//   log_gamma_positive, log_gamma   ln |Gamma| at a working precision
//   tgamma, lgamma                  Gamma and ln |Gamma|
//   erf_series, erfc_fraction       the two evaluations of the error function
//   erf, erfc                       the error function and its complement
//
// Every function computes in Ext at one limb more than work_limbs(w) (P = 64
// (work_limbs(w) + 1) bits, at least 96 beyond the mantissa), with the cores
// of detail/working/ExtMath.h, and rounds once to the nearest value of the width. Each
// error bound below is in units of 2^-P relative to the largest magnitude that
// the evaluation meets; where a cancellation makes the result far smaller
// than that magnitude, lgamma and erfc widen the precision by the bits the
// cancellation costs, so that every result is within 2^-(N+20) of the exact
// value before the rounding (N = 8(w - 4)). Each public function has one
// shape: a block giving its algorithm, its terms and its accuracy, then the
// body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bigfp::detail;

namespace {

Ext one(int L) { return ext_u64(1, L); }

// The limbs of the gamma and error functions at width w.
int gamma_limbs(int w) { return work_limbs(w) + 1; }

// Whether a's magnitude is below 2^-(bits) times b's (or a is zero), from the
// exponents: |a| < 2^a.e and |b| >= 2^(b.e - 1).
bool negligible(const Ext& a, const Ext& b, i64 bits) { return a.zero() || a.e < b.e - 1 - bits; }

// ---- sin(pi d) ------------------------------------------------------------------------
// For 0 <= d <= 1/2: the Taylor sum of sin(pi d) for d <= 1/4, else of
// cos(pi (1/2 - d)) (1/2 - d is exact), each with |pi d| <= pi/4, the terms
// falling by at least 1/6 each, stopped below 2^-(P+4) of the sum: within
// 3 ulps per term and 8 in all at most width 1024.
Ext sin_pi(const Ext& d)
{
    const int L = d.limbs();
    const i64 P = 64 * i64{L};
    const Ext quarter = ldexp(one(L), -2);
    const bool use_cos = cmp_abs(d, quarter) > 0;
    const Ext g = use_cos ? ldexp(one(L), -1) - d : d;
    if (g.zero()) return use_cos ? one(L) : g;
    const Ext y = constant(Constant::Pi, L) * g;
    const Ext y2 = y * y;
    Ext term = use_cos ? one(L) : y;
    Ext sum = term;
    for (u64 k = 1;; ++k) {
        const u64 a = use_cos ? 2 * k - 1 : 2 * k, b = use_cos ? 2 * k : 2 * k + 1;
        term = div_u(div_u(term * y2, a), b);
        sum = (k & 1) ? sum - term : sum + term;
        if (negligible(term, sum, P + 4)) break;
    }
    return sum;
}

// ---- Stirling's series ------------------------------------------------------------------
// c_k = B_2k / (2k (2k - 1)) = (-1)^(k-1) T_k / ((2k - 1) 2^(2k) (2^(2k) - 1)), k = 1 .. m,
// with T_k the tangent numbers (T_1 = 1, T_2 = 2, T_3 = 16), exact integers
// by Brent and Harvey's recurrence (m^2 / 2 products and sums of limbs by one
// limb; T_m < 2 (2m - 1)!). Each c_k within 3 ulps: the truncation of T_k and
// three divisions.
std::vector<Ext> stirling_coefficients(int m, int L)
{
    std::vector<Ext> c(static_cast<std::size_t>(m) + 1, Ext(L));
    if (m < 1) return c;
    // The limbs of T_j: every value it takes on the way is below its last,
    // T_j < 2 (2j - 1)! (the steps only add positive terms).
    const auto limbs_of = [](int j) { return static_cast<int>((std::lgamma(2.0 * j) / std::log(2.0) + 2.0) / 64.0) + 2; };
    const int n = limbs_of(m);
    std::vector<int> len(static_cast<std::size_t>(m) + 1);
    for (int j = 1; j <= m; ++j) len[static_cast<std::size_t>(j)] = limbs_of(j);
    std::vector<u64> t(static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(n), u64{0});
    const auto T = [&](int k) { return t.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n); };
    T(1)[0] = 1;
    for (int k = 2; k <= m; ++k) mul_1(T(k), T(k - 1), len[static_cast<std::size_t>(k)], static_cast<u64>(k - 1));
    for (int k = 2; k <= m; ++k)
        for (int j = k; j <= m; ++j) {
            const int lj = len[static_cast<std::size_t>(j)];
            mul_1(T(j), T(j), lj, static_cast<u64>(j - k + 2));
            if (j > k) addmul_1(T(j), T(j - 1), lj, static_cast<u64>(j - k));
        }
    for (int k = 1; k <= m; ++k) {
        Ext v = ldexp(div_u(ext_integer(T(k), n, 0, L), static_cast<u64>(2 * k - 1)), -2 * i64{k});
        if (2 * k < 64)
            v = div_u(v, (u64{1} << (2 * k)) - 1);
        else
            v = v / (ldexp(one(L), 2 * i64{k}) - one(L));
        v.neg = (k % 2) == 0;
        c[static_cast<std::size_t>(k)] = v;
    }
    return c;
}

// An upper bound of log2(|c_k| / z^(2k-1)): |B_2k| = 2 (2k)! zeta(2k) / (2 pi)^(2k)
// with zeta(2k) < 2.
double stirling_term_log2(int k, double z)
{
    const double kk = 2.0 * k;
    const double ln_c = std::log(4.0) + std::lgamma(kk + 1.0) - kk * std::log(2.0 * std::numbers::pi) -
                        std::log(kk * (kk - 1.0));
    return ln_c / std::log(2.0) - (kk - 1.0) * std::log2(z);
}

struct LogGamma {
    Ext value;
    // The largest magnitude among the terms summed: the absolute error is
    // within 2^12 ulps of it.
    Ext bound;
};

Ext larger(const Ext& a, const Ext& b) { return cmp_abs(a, b) >= 0 ? abs(a) : abs(b); }

// ---- ln Gamma(x) for x > 0 --------------------------------------------------------------
// With z0 = 0.3 P + 4: below z0, z = x + n (n = ceil(z0 - x)) and
// ln Gamma(x) = ln Gamma(z) - ln(x (x + 1) ... (x + n - 1)); then Stirling's
// series ln Gamma(z) = (z - 1/2) ln z - z + ln(2 pi) / 2 + sum_(k <= m) c_k / z^(2k-1),
// m the least count whose first omitted term is below 2^-(P+16). At z >= z0
// the terms' least magnitude is about e^(-2 pi z) < 2^-(2.7 P), so such an m
// exists (m = 23 at width 16, 37 at width 32, 65 at width 64). The constant
// and the product share one logarithm, ln(sqrt(2 pi) / product). The product
// takes n - 1 products, the series m terms by Horner's rule in 1/z^2.
// Errors: the product within n ulps, the logarithms 52 each, the series' main
// part about 60, the coefficients' part far below: within 2^12 ulps of the
// bound up to P = 2^13.
LogGamma log_gamma_positive(const Ext& x)
{
    const int L = x.limbs();
    const i64 P = 64 * i64{L};
    const double z0 = 0.3 * static_cast<double>(P) + 4.0;
    const double xd = to_double(x);
    // ln(2 pi) / 2 - ln(x (x + 1) ... (x + n - 1)) as one logarithm.
    Ext tail = ext_sqrt(ldexp(constant(Constant::Pi, L), 1));
    Ext z = x;
    if (xd < z0) {
        const u64 n = static_cast<u64>(std::ceil(z0 - xd));
        Ext prod = x;
        for (u64 k = 1; k < n; ++k) prod = prod * (x + ext_u64(k, L));
        z = x + ext_u64(n, L);
        tail = tail / prod;
    }
    const Ext lt = log_ext(tail);
    const Ext main = (z - ldexp(one(L), -1)) * log_ext(z) - z;
    const double zd = to_double(z);
    int m = 0;
    while (std::isfinite(zd) && stirling_term_log2(m + 1, zd) >= -static_cast<double>(P + 16)) ++m;
    Ext series(L);
    if (m > 0) {
        const std::vector<Ext> c = stirling_coefficients(m, L);
        const Ext iz = one(L) / z;
        const Ext iz2 = iz * iz;
        Ext s = c[static_cast<std::size_t>(m)];
        for (int k = m - 1; k >= 1; --k) s = c[static_cast<std::size_t>(k)] + iz2 * s;
        series = s * iz;
    }
    const Ext lg = main + series;
    return {lg + lt, larger(lg, lt)};
}

// ---- ln |Gamma(x)| for any x off the poles ------------------------------------------------
// x > 0: log_gamma_positive. x < 0: the reflection Gamma(x) Gamma(1 - x) =
// pi / sin(pi x): ln |Gamma(x)| = ln(pi / sin(pi d)) - ln Gamma(1 - x), d the
// distance from x to the nearest integer (exact), in (0, 1/2].
LogGamma log_gamma(const BigFP& x, int L)
{
    const Ext a = ext_of(x, L);
    if (!x.GetSign()) return log_gamma_positive(a);
    const Ext d = abs(a - ext_of(round(x), L));
    const Ext refl = log_ext(constant(Constant::Pi, L) / sin_pi(d));
    const LogGamma g = log_gamma_positive(one(L) - a);
    return {refl - g.value, larger(larger(refl, g.value), g.bound)};
}

void check_pole(const BigFP& x, const char* fn)
{
    if (is_zero(x) || (x.GetSign() && floor(x) == x))
        throw std::domain_error(std::string(fn) + ": argument is a pole (zero or a negative integer)");
}

}  // namespace

// ---- lgamma(x) -----------------------------------------------------------------------------
// Algorithm: log_gamma at gamma_limbs(w) limbs; where the result is smaller
//            than the terms that make it (next to the zeros of ln |Gamma|,
//            x near 1 and 2, about -2.457, -2.747, ...) the cancellation of k
//            bits is met by evaluating again at P >= N + 32 + k (next to 1 and
//            2, where k is about -log2 |x - 1| or -log2 |x - 2|, at once).
//            lgamma(1) and lgamma(2) are 0.
// Terms:     those of log_gamma_positive (m = 20 at width 16).
// Accuracy:  within 2^-(N+20) relative before the rounding.
// Zero and the negative integers throw std::domain_error.
BigFP lgamma(const BigFP& x)
{
    check_pole(x, "lgamma");
    const int w = x.GetWidth();
    if (x == 1.0 || x == 2.0) BIGFP_RETURN(BigFP(w, 0));
    const i64 N = 8 * (i64{w} - 4);
    int L = gamma_limbs(w);
    // Next to 1 and 2, ln Gamma(c + d) is about -0.58 d and 0.42 d while the
    // terms summed stay near 1: the bits lost are about -log2 |d|, taken at
    // once instead of by a first evaluation that would not decide.
    for (const u64 c : {1, 2}) {
        const Ext d = ext_of(x, L) - ext_u64(c, L);
        if (!d.zero() && d.e < -1) L = std::max(L, static_cast<int>((N + 40 - d.e + 63) / 64));
    }
    for (;;) {
        const LogGamma g = log_gamma(x, L);
        if (g.value.zero()) {
            L *= 2;
            continue;
        }
        const i64 lost = g.bound.e - g.value.e + 1;
        const i64 need = N + 32 + std::max<i64>(lost, 0);
        if (64 * i64{L} >= need) BIGFP_RETURN(ext_round(g.value, w, "lgamma"));
        L = static_cast<int>((need + 63) / 64) + 1;
    }
}

// ---- tgamma(x) -----------------------------------------------------------------------------
// Algorithm: |Gamma(x)| = e^(ln |Gamma(x)|) with log_gamma at gamma_limbs(w)
//            limbs, whose absolute error (2^12 ulps of at most 2^32) is the
//            relative error of the exponential; the sign is negative for x < 0
//            with floor(x) odd.
// Terms:     those of log_gamma_positive and one exp_ext.
// Accuracy:  within 2^-(N+40) relative before the rounding: tgamma(n) is
//            (n - 1)! exactly where the width holds it.
// Zero and the negative integers throw std::domain_error; a result beyond the
// exponent range std::overflow_error, below it std::underflow_error.
BigFP tgamma(const BigFP& x)
{
    check_pole(x, "tgamma");
    const int w = x.GetWidth(), L = gamma_limbs(w);
    const LogGamma g = log_gamma(x, L);
    if (!g.value.zero() && g.value.e > 32) {
        if (g.value.neg) throw std::underflow_error("tgamma: result is below the exponent range");
        throw std::overflow_error("tgamma: result exceeds the exponent range");
    }
    Ext r = g.value.zero() ? one(L) : exp_ext(g.value);
    r.neg = x.GetSign() && !is_zero(fmod(floor(x), BigFP(w, 2)));
    BIGFP_RETURN(ext_round(r, w, "tgamma"));
}

namespace {

// ---- erf by its series -----------------------------------------------------------------------
// erf x = (2 / sqrt pi) x e^(-x^2) sum_(k >= 0) (2x^2)^k / (1 3 5 ... (2k + 1)), x >= 0:
// positive terms, stopped where a term is below 2^-(P+4) of the sum and
// their ratio 2x^2 / (2k + 3) below 1/2. Within 2 ulps per term and 60 more.
Ext erf_series(const Ext& x)
{
    const int L = x.limbs();
    const i64 P = 64 * i64{L};
    const Ext x2 = x * x;
    const Ext r = ldexp(x2, 1);
    const double rd = to_double(r);
    Ext term = one(L), sum = one(L);
    for (u64 k = 0;; ++k) {
        term = div_u(term * r, 2 * k + 3);
        sum = sum + term;
        if (negligible(term, sum, P + 4) && rd < 0.5 * static_cast<double>(2 * k + 5)) break;
    }
    const Ext two_over_sqrt_pi = ldexp(one(L) / ext_sqrt(constant(Constant::Pi, L)), 1);
    return x * sum * exp_ext(negated(x2)) * two_over_sqrt_pi;
}

// ---- erfc by its continued fraction -------------------------------------------------------------
// erfc x = (e^(-x^2) / sqrt pi) f, f = 1 / (x + (1/2) / (x + 1 / (x + (3/2) / (x + ...)))),
// for x >= sqrt(P ln 2 / 2): the convergents A_n / B_n by the forward
// recurrence (A_n = x A_(n-1) + a_n A_(n-2), a_1 = 1, a_n = (n - 1)/2), whose
// terms are all positive; consecutive convergents enclose f and differ by
// a_1 ... a_n / (B_n B_(n-1)), stopped below 2^-(P+4) of f. About 0.35 P
// steps at the lowest x (45 at width 16); within 2 ulps per step and 60 more.
Ext erfc_fraction(const Ext& x)
{
    const int L = x.limbs();
    const i64 P = 64 * i64{L};
    Ext A2 = one(L), A1(L), B2(L), B1 = one(L), D = one(L);
    for (u64 n = 1;; ++n) {
        const u64 twice_a = n == 1 ? 2 : n - 1;
        const Ext A = x * A1 + ldexp(mul_u(A2, twice_a), -1);
        const Ext B = x * B1 + ldexp(mul_u(B2, twice_a), -1);
        D = ldexp(mul_u(D, twice_a), -1);
        A2 = A1;
        A1 = A;
        B2 = B1;
        B1 = B;
        // |difference| < 2^(D.e - B1.e - B2.e + 2), f >= 2^(A1.e - B1.e - 2).
        if (n >= 2 && D.e - B1.e - B2.e + 2 < A1.e - B1.e - 2 - (P + 4)) break;
    }
    const Ext f = A1 / B1;
    return f * exp_ext(negated(x * x)) / ext_sqrt(constant(Constant::Pi, L));
}

// The least x at which erfc_fraction is taken: sqrt(P ln 2 / 2).
double fraction_from(int L) { return std::sqrt(64.0 * L * std::log(2.0) / 2.0); }

// Beyond this x^2, erfc x < e^(-x^2) < 2^-(N+8), far below half a unit of the
// values next to 1 and 2 (2^-N and 2^-(N-1)): erf is +-1 and erfc(-x) is 2
// at width w.
double saturated_from(int w) { return (8.0 * (w - 4) + 8.0) * std::log(2.0); }

}  // namespace

// ---- erf(x) ----------------------------------------------------------------------------------
// Algorithm: erf(-x) = -erf(x); erf_series below sqrt(P ln 2 / 2), 1 -
//            erfc_fraction from there (erfc below 2^-(P/2), no cancellation),
//            +-1 where x^2 > (N + 8) ln 2.
// Terms:     about 2x^2 + 30 of the series at width 16; the fraction's.
// Accuracy:  within 80 ulps before the rounding. erf(0) is 0.
BigFP erf(const BigFP& x)
{
    const int w = x.GetWidth(), L = gamma_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(x);
    const Ext a = abs(ext_of(x, L));
    const double ad = to_double(a);
    Ext r(L);
    if (ad * ad > saturated_from(w))
        r = one(L);
    else if (ad < fraction_from(L))
        r = erf_series(a);
    else
        r = one(L) - erfc_fraction(a);
    r.neg = x.GetSign() != 0;
    BIGFP_RETURN(ext_round(r, w, "erf"));
}

// ---- erfc(x) ---------------------------------------------------------------------------------
// Algorithm: for x < 0, 1 + erf_series(-x), 2 - erfc_fraction(-x), or 2 by the
//            thresholds of erf; for 0 < x < 1/2, 1 - erf_series(x) (erfc above
//            0.47); for 1/2 <= x < sqrt(P ln 2 / 2), 1 - erf_series(x) with
//            x^2 log2(e) + log2(x) + 16 bits more, the bits that the difference
//            cancels (erfc x < e^(-x^2) / (x sqrt pi)); beyond, erfc_fraction(x).
//            From x = 2^17 on (erfc below 2^-(2^34)) the result is below the
//            exponent range.
// Terms:     those of erf, with the widened series up to about 1.5 P bits.
// Accuracy:  within 2^-(N+30) relative before the rounding. erfc(0) is 1.
//            A result below the exponent range (x beyond about 27000) throws
//            std::underflow_error.
BigFP erfc(const BigFP& x)
{
    const int w = x.GetWidth(), L = gamma_limbs(w);
    if (is_zero(x)) BIGFP_RETURN(BigFP(w, 1));
    const Ext a = abs(ext_of(x, L));
    const double ad = to_double(a);
    Ext r(L);
    if (x.GetSign()) {
        if (ad * ad > saturated_from(w))
            r = ext_u64(2, L);
        else if (ad < fraction_from(L))
            r = one(L) + erf_series(a);
        else
            r = ext_u64(2, L) - erfc_fraction(a);
    } else if (ad >= 131072.0) {
        throw std::underflow_error("erfc: result is below the exponent range");
    } else if (ad >= fraction_from(L)) {
        r = erfc_fraction(a);
    } else if (ad < 0.5) {
        r = one(L) - erf_series(a);
    } else {
        const double extra = ad * ad / std::log(2.0) + std::log2(ad) + 16.0;
        const int L2 = L + static_cast<int>(std::ceil(extra / 64.0));
        r = one(L2) - erf_series(ext_of(x, L2));
    }
    BIGFP_RETURN(ext_round(r, w, "erfc"));
}
