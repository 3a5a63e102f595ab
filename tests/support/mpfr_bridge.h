// mpfr_bridge.h: BigFP values as MPFR numbers, and the measure of accuracy.
#pragma once

#include "support/model.h"

#include <mpfr.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace support {

// An mpfr_t that owns itself; its precision is fixed when it is made.
class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t prec) { mpfr_init2(v_, prec); mpfr_set_zero(v_, 1); }
    Mpfr(mpfr_prec_t prec, double d) : Mpfr(prec) { mpfr_set_d(v_, d, MPFR_RNDN); }
    // Decimal text, as MPFR reads it; std::invalid_argument for text it cannot read.
    Mpfr(mpfr_prec_t prec, const char* text) : Mpfr(prec)
    {
        // The delegated constructor has run, so the destructor frees v_ on a throw.
        if (mpfr_set_str(v_, text, 10, MPFR_RNDN) != 0 && !mpfr_number_p(v_))
            throw std::invalid_argument(std::string("MPFR cannot read ") + text);
    }
    Mpfr(const Mpfr& o) : Mpfr(mpfr_get_prec(o.v_)) { mpfr_set(v_, o.v_, MPFR_RNDN); }
    Mpfr& operator=(const Mpfr& o)
    {
        mpfr_set(v_, o.v_, MPFR_RNDN);
        return *this;
    }
    ~Mpfr() { mpfr_clear(v_); }
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }
    operator mpfr_ptr() { return v_; }
    operator mpfr_srcptr() const { return v_; }
    double d() const { return mpfr_get_d(v_, MPFR_RNDN); }

private:
    mpfr_t v_;
};

// MPFR's exponent range at its widest, so that every BigFP value, its
// functions' results and the references fit (call before any MPFR value is made).
inline void widest_mpfr_range()
{
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_set_emin(mpfr_get_emin_min());
}

// out = (-1)^sign * M * 2^E exactly (M >= 0). Throws std::logic_error when
// out's precision or MPFR's exponent range cannot hold it.
inline void to_mpfr(mpfr_ptr out, int sign, const mpz_class& M, i64 E)
{
    const mpz_class m = sign ? mpz_class(-M) : M;
    if (mpfr_set_z_2exp(out, m.get_mpz_t(), static_cast<mpfr_exp_t>(E), MPFR_RNDN) != 0 || !mpfr_number_p(out))
        throw std::logic_error("to_mpfr: " + std::string(sign ? "-" : "") + hex(M) + "*2^" + std::to_string(E) +
                               " is not exact at " + std::to_string(mpfr_get_prec(out)) + " bits");
}

// out = the exact value of r, likewise.
inline void to_mpfr(mpfr_ptr out, const Ref& r) { to_mpfr(out, r.s, r.M, r.e - kBias); }

// out = the exact value of x, likewise.
inline void to_mpfr(mpfr_ptr out, const BigFP& x) { to_mpfr(out, ref_of(x)); }

// A finite v as (-1)^neg * m * 2^e exactly, m >= 0; zero is m = 0, e = 0.
struct Parts {
    bool neg = false;
    mpz_class m = 0;
    i64 e = 0;
};

inline Parts parts_of(mpfr_srcptr v)
{
    Parts p;
    if (mpfr_zero_p(v)) return p;
    p.neg = mpfr_signbit(v) != 0;
    p.e = mpfr_get_z_2exp(p.m.get_mpz_t(), v);
    p.m = abs(p.m);
    return p;
}

// The value of width w nearest to v (finite), ties to even, its exponent not
// range-checked: v rounded by MPFR to the n - 1 bits of a normal mantissa.
inline Ref ref_nearest(int w, mpfr_srcptr v)
{
    if (mpfr_zero_p(v)) return ref_zero(w);
    const int n = mbits(w) - 1;
    Mpfr r(n);
    mpfr_set(r, v, MPFR_RNDN);
    mpz_class m;
    i64 e = mpfr_get_z_2exp(m.get_mpz_t(), r);
    const int s = m < 0 ? 1 : 0;
    m = abs(m);
    const long len = bit_length(m);
    if (len < n) {
        m = shl(m, n - len);
        e -= n - len;
    }
    return Ref{w, s, m, e + kBias};
}

// Correct bits of got against the reference v: -log2(|got - v| / |v|), or of
// the absolute error when v is zero; +infinity when got equals v. Every step
// runs at `work` bits, which must hold the mantissa.
inline double correct_bits(const BigFP& got, mpfr_srcptr v, mpfr_prec_t work)
{
    Mpfr g(work), err(work);
    to_mpfr(g, got);
    mpfr_sub(err, g, v, MPFR_RNDN);
    mpfr_abs(err, err, MPFR_RNDN);
    if (mpfr_zero_p(err)) return HUGE_VAL;
    if (!mpfr_zero_p(v)) mpfr_div(err, err, v, MPFR_RNDN);
    mpfr_abs(err, err, MPFR_RNDN);
    mpfr_log2(err, err, MPFR_RNDN);
    return -mpfr_get_d(err, MPFR_RNDN);
}

// Where MPFR's result v (finite) lies for width w: 0 inside the exponent
// range, 1 above it, -1 below it. A normal mantissa at exponent field 1 is
// 2^(n-2) 2^(1 - bias), MPFR's exponent n - bias; the largest value lies
// below 2^(n - 1 + INT_MAX - bias).
inline int range_side(int w, mpfr_srcptr v)
{
    if (mpfr_zero_p(v)) return 0;
    const long long n = 8LL * (w - 4);
    const long long e = mpfr_get_exp(v);
    if (e > n - 1 + INT_MAX - kBias) return 1;
    if (e < n - kBias) return -1;
    return 0;
}

// Whether the text t denotes y exactly. Such text reads as y even where y
// writes other text (FP.h): the value just below a power of two 2^-k, k >= 6,
// writes the power's own digits, which read back as the power.
inline bool denotes_exactly(const std::string& t, const BigFP& y)
{
    Mpfr v(mbits(y.GetWidth())), yv(mbits(y.GetWidth()));
    char* end = nullptr;
    const int ternary = mpfr_strtofr(v, t.c_str(), &end, 10, MPFR_RNDN);
    if (*end || ternary != 0) return false;
    to_mpfr(yv, y);
    return mpfr_equal_p(v, yv) != 0;
}

}  // namespace support
