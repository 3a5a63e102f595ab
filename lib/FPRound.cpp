// FPRound.cpp: rounding to integers, the remainder and the split of BigFP.
//
//   integral                 the magnitude rounded to an integer, three ways
//   floor, ceil, round       integers below, above and nearest
//   fmod                     the remainder of the truncated quotient
//   frexp                    fraction and exponent
//
// Every function here is exact: its result is the exact value of the
// mathematical operation, which the width always holds (fmod's can lie below
// the exponent range). Each has one shape: a block giving its algorithm, its
// steps and its accuracy, then the body, which returns through BIGFP_RETURN.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

using namespace bigfp::detail;

namespace {

enum class Toward { Zero, Away, Nearest };

// |x| rounded to an integer toward zero, away from zero, or to the nearest
// (halves away from zero), with x's sign; x = M 2^E. With E >= 0 x is an
// integer. With f = -E fractional bits and f >= N - 1, |x| < 1 (|x| >= 1/2
// exactly when f = N - 1). Otherwise, on a copy of M's digits: when a bit
// below 2^f is set, those bits are cleared, and 2^f is added when rounding
// away, or to the nearest with bit f - 1 set; a carry to 2^(N-1) becomes
// 2^(N-2) with the exponent one up.
BigFP integral(const BigFP& x, Toward mode)
{
    const int w = x.GetWidth();
    if (is_zero(x)) return x;
    const int n = mantissa_bits(x);
    const i64 E = i64{x.GetExponent()} - FP_BIAS;
    if (E >= 0) return x;
    if (-E >= n - 1) {
        const bool one = mode == Toward::Away || (mode == Toward::Nearest && -E == n - 1);
        return one ? BigFP(w, x.GetSign() ? -1 : 1) : BigFP(w, 0);
    }
    const int f = static_cast<int>(-E);
    const int whole = f / 8, part = f % 8;
    const std::uint8_t low_mask = static_cast<std::uint8_t>((1u << part) - 1);
    const std::uint8_t* m = BigIntRep::d(x.GetMantissa());
    bool fraction = (m[whole] & low_mask) != 0;
    for (int i = 0; i < whole && !fraction; ++i) fraction = m[i] != 0;
    if (!fraction) return x;
    const bool half = ((m[(f - 1) / 8] >> ((f - 1) % 8)) & 1) != 0;
    BigFP r(x);
    std::uint8_t* d = BigIntRep::d(mantissa_of(r));
    for (int i = 0; i < whole; ++i) d[i] = 0;
    d[whole] = static_cast<std::uint8_t>(d[whole] & ~low_mask);
    if (mode == Toward::Away || (mode == Toward::Nearest && half)) {
        unsigned c = 1u << part;
        for (int i = whole; c && i < n / 8; ++i) {
            c += d[i];
            d[i] = static_cast<std::uint8_t>(c);
            c >>= 8;
        }
        if (d[n / 8 - 1] & 0x80) {  // 2^(N-1)
            d[n / 8 - 1] = 0x40;
            exponent_of(r) = checked_exponent(i64{x.GetExponent()} + 1);
        }
    }
    return r;
}

}  // namespace

// ---- floor(x), ceil(x), round(x) ---------------------------------------------------
// Algorithm: floor is x's magnitude rounded toward zero for x >= 0 and away
//            from zero for x < 0, ceil the other way round; round takes the
//            nearest integer, halves away from zero (round(-2.5) is -3).
//            Integers, x = 0 and |x| >= 2^(N-1) among them, are returned as
//            they are; no result is -0 (ceil(-0.5) is 0).
// Steps:     one pass over the mantissa's fractional digits.
// Accuracy:  exact.
BigFP floor(const BigFP& x) { BIGFP_RETURN(integral(x, x.GetSign() ? Toward::Away : Toward::Zero)); }
BigFP ceil(const BigFP& x) { BIGFP_RETURN(integral(x, x.GetSign() ? Toward::Zero : Toward::Away)); }
BigFP round(const BigFP& x) { BIGFP_RETURN(integral(x, Toward::Nearest)); }

namespace {

// Remainders modulo a mantissa My, on limbs. V = My 2^z has its top bit set
// (the divisor form of divrem_normalized); every remainder is below My.
class Modulus {
public:
    Modulus(const u64* my, int nv) : nv_(nv), z_(std::countl_zero(my[nv - 1])), v_(nv)
    {
        for (int i = nv - 1; i >= 0; --i)
            v_[i] = (my[i] << z_) | ((z_ && i > 0) ? my[i - 1] >> (64 - z_) : 0);
    }
    int limbs() const { return nv_; }
    // out[0..nv) = (p[0..pn) 2^s) mod My, for a shift s below 2^31.
    void reduce(const u64* p, int pn, i64 s, u64* out) const
    {
        const i64 shift = s + z_;
        const int whole = static_cast<int>(shift / 64), bits = static_cast<int>(shift % 64);
        const int un = std::max(pn + whole + 1, nv_);
        LimbBuffer u(un + 1), q(un - nv_ + 1);
        for (int i = 0; i < pn; ++i) {
            u[i + whole] |= p[i] << bits;
            if (bits) u[i + whole + 1] |= p[i] >> (64 - bits);
        }
        divrem_normalized(q.data(), u.data(), un - nv_, v_.data(), nv_);
        for (int i = 0; i < nv_; ++i)
            out[i] = (u[i] >> z_) | ((z_ && i + 1 < nv_) ? u[i + 1] << (64 - z_) : 0);
    }
    // out = a b mod My, a and b below My.
    void mul(const u64* a, const u64* b, u64* out) const
    {
        LimbBuffer p(2 * nv_);
        bigfp::detail::mul(p.data(), a, nv_, b, nv_);
        reduce(p.data(), 2 * nv_, 0, out);
    }

private:
    int nv_, z_;
    LimbBuffer v_;
};

// Shifts of up to this many bits reduce in one long division; beyond, 2^d
// mod My is formed by squaring (about log2 d products and reductions).
constexpr i64 kDirectShift = 4096;

}  // namespace

// ---- fmod(x, y) ----------------------------------------------------------------------
// Algorithm: x = Mx 2^Ex, y = My 2^Ey. With d = Ex - Ey < 0, |x| < |y| and the
//            remainder is x. Otherwise r = (Mx 2^d) mod My, as one long
//            division for d up to 4096, beyond as ((Mx mod My) (2^d mod My))
//            mod My with 2^d mod My by squaring; fmod = r 2^Ey with x's sign.
//            This is x - trunc(x / y) y exactly: |fmod| < |y|, with the sign of
//            the dividend (fmod(-7, 2) is -1), 0 when y divides x.
// Steps:     one long division of the mantissas, or about 2 log2 d products
//            and reductions for d beyond 4096.
// Accuracy:  exact; r < My fits the mantissa. A non-zero remainder below the
//            exponent range throws std::underflow_error.
// fmod(x, 0) throws std::domain_error; operands of different widths
// std::invalid_argument.
BigFP fmod(const BigFP& x, const BigFP& y)
{
    const int w = x.GetWidth();
    if (y.GetWidth() != w)
        throw std::invalid_argument("fmod: operands have different widths (" + std::to_string(w) + " and " +
                                    std::to_string(y.GetWidth()) + ")");
    if (is_zero(y)) throw std::domain_error("fmod: division by zero");
    if (is_zero(x)) BIGFP_RETURN(x);
    const i64 Ey = i64{y.GetExponent()} - FP_BIAS;
    const i64 d = i64{x.GetExponent()} - y.GetExponent();
    if (d < 0) BIGFP_RETURN(x);
    const int count = (mantissa_bits(x) + 63) / 64;
    LimbBuffer mx(count), my(count), r(count);
    mantissa_limbs(x.GetMantissa(), mx.data(), count);
    mantissa_limbs(y.GetMantissa(), my.data(), count);
    int nv = count;
    while (my[nv - 1] == 0) --nv;
    const Modulus mod(my.data(), nv);
    if (d <= kDirectShift) {
        mod.reduce(mx.data(), count, d, r.data());
    } else {
        LimbBuffer p(nv), t(nv);
        p[0] = 1;  // 2^0 mod My (My > 1)
        for (int bit = 63 - std::countl_zero(static_cast<u64>(d)); bit >= 0; --bit) {
            mod.mul(p.data(), p.data(), t.data());
            if ((d >> bit) & 1)
                mod.reduce(t.data(), nv, 1, p.data());
            else
                std::copy(t.data(), t.data() + nv, p.data());
        }
        mod.reduce(mx.data(), count, 0, t.data());
        mod.mul(t.data(), p.data(), r.data());
    }
    Ext v = ext_integer(r.data(), nv, Ey, work_limbs(w));
    if (!v.zero()) v.neg = x.GetSign() != 0;
    BIGFP_RETURN(ext_round(v, w, "fmod"));
}

// ---- frexp(x, exp) --------------------------------------------------------------------
// Algorithm: x = M 2^E with M in [2^(N-2), 2^(N-1)) is (M 2^-(N-1)) 2^(E+N-1):
//            the fraction keeps the mantissa with the exponent of [1/2, 1), and
//            *exp = E + N - 1. frexp(0) is 0 with *exp = 0. As std::frexp:
//            x = ldexp(frexp(x, &e), e), and the fraction's magnitude lies in
//            [1/2, 1) with x's sign.
// Steps:     none.
// Accuracy:  exact; *exp fits an int at every width.
// A null exp throws std::invalid_argument.
BigFP frexp(const BigFP& x, int* exp)
{
    if (exp == nullptr) throw std::invalid_argument("frexp: the exponent pointer is null");
    if (is_zero(x)) {
        *exp = 0;
        BIGFP_RETURN(x);
    }
    const i64 n = mantissa_bits(x);
    BigFP r(x);
    exponent_of(r) = checked_exponent(i64{FP_BIAS} - (n - 1));
    *exp = static_cast<int>(i64{x.GetExponent()} - FP_BIAS + n - 1);
    BIGFP_RETURN(r);
}
