// detail/working/Ext.h: values at the working precision of the accurate functions
// (private; not installed).
//
// The functions of FPRoots.cpp, FPExpLog.cpp, FPHyperbolic.cpp and
// FPInverseTrig.cpp compute in Ext and round once, at the end, to their
// argument's width. An Ext holds a sign, a magnitude of L 64-bit limbs
// (least significant first) and a 64-bit exponent:
//
//     value = (-1)^neg * (m / 2^(64L)) * 2^e,  top bit of m[L-1] set (m / 2^(64L) in [1/2, 1));
//     zero:  m = 0, e = 0, neg = false.
//
// P = 64L is the working precision. work_limbs(w) gives the L of width w:
// P >= N + 32 with N = 8(w - 4) the mantissa's bits, so the errors of the
// steps, a few units of 2^-P each, stay far below the result's last bit.
// Exponents are 64-bit: no intermediate meets a range; only ext_round does.
//
// Unless stated otherwise an operation's result has the limb count of its
// (left) operand, and its relative error is below one unit in its last
// place, 2^-(P-1) ("one ulp" below); no operation rounds to nearest but
// ext_round.
//
//   LimbBuffer                             scratch limbs
//   Ext, work_limbs                        the value; the precision of a width
//   ext_of, ext_u64, ext_double, resized   exact conversions in, limb count changes
//   ext_round                              the nearest BigFP of a width, range checked
//   to_double, top_double                  doubles for seeds
//   + - * /, mul_u, div_u, ldexp, negated  arithmetic
//   cmp_abs, below_pow2                    order
//   ext_sqrt, ext_cbrt                     roots by Newton's iteration
//   constant                               ln 2, pi, ln 10, e, 1/ln 2, 1/ln 10
//   cached                                 values computed once per limb count
#pragma once

#include "FP.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace bigfp::detail {

using i64 = std::int64_t;

// A zeroed buffer of n limbs, inside the object up to kCapacity limbs (the
// products and quotients of Ext values of up to kInline limbs), on the heap
// beyond.
// Uninit: a constructor whose caller writes every limb before reading one.
struct Uninit {};

class LimbBuffer {
public:
    explicit LimbBuffer(int n);
    LimbBuffer(int n, Uninit);
    LimbBuffer(const LimbBuffer&) = delete;
    LimbBuffer& operator=(const LimbBuffer&) = delete;
    u64* data() { return p_; }
    const u64* data() const { return p_; }
    u64& operator[](int i) { return p_[i]; }
    u64 operator[](int i) const { return p_[i]; }

private:
    static constexpr int kCapacity = 48;
    u64* p_;
    u64 local_[kCapacity];
    std::unique_ptr<u64[]> heap_;
};

class Ext {
public:
    // Values of up to kInline limbs (work_limbs of widths up to 72, and one
    // limb more) keep their limbs inside the object; wider ones on the heap.
    static constexpr int kInline = 10;

    // Zero with L >= 1 limbs.
    explicit Ext(int L) : L_(L), p_(local_), local_{}
    {
        if (L > kInline) allocate();
    }
    Ext(const Ext& o) : neg(o.neg), e(o.e), L_(o.L_), p_(local_), local_{}
    {
        if (L_ > kInline) {
            allocate();
            std::memcpy(p_, o.p_, sizeof(u64) * static_cast<std::size_t>(L_));
        } else {
            std::memcpy(local_, o.local_, sizeof local_);
        }
    }
    Ext(Ext&& o) noexcept : L_(1), p_(local_) { take(o); }
    // Takes o's limb count.
    Ext& operator=(const Ext& o)
    {
        if (this != &o) {
            if (o.L_ > kInline) {
                std::unique_ptr<u64[]> h(new u64[static_cast<std::size_t>(o.L_)]);
                std::memcpy(h.get(), o.p_, sizeof(u64) * static_cast<std::size_t>(o.L_));
                heap_ = std::move(h);
                p_ = heap_.get();
            } else {
                std::memcpy(local_, o.local_, sizeof local_);
                p_ = local_;
                heap_.reset();
            }
            L_ = o.L_;
            neg = o.neg;
            e = o.e;
        }
        return *this;
    }
    Ext& operator=(Ext&& o) noexcept
    {
        if (this != &o) take(o);
        return *this;
    }
    ~Ext() = default;

    int limbs() const { return L_; }
    u64* m() { return p_; }
    const u64* m() const { return p_; }
    bool zero() const { return p_[L_ - 1] == 0; }

    bool neg = false;
    i64 e = 0;

private:
    // The limbs live on the heap exactly when L_ > kInline.
    void allocate()
    {
        heap_.reset(new u64[static_cast<std::size_t>(L_)]());
        p_ = heap_.get();
    }
    // o's value, limb count and storage: a heap array is handed over (o left
    // as a moved-from value), inline limbs copied.
    void take(Ext& o) noexcept
    {
        L_ = o.L_;
        neg = o.neg;
        e = o.e;
        if (L_ > kInline) {
            heap_ = std::move(o.heap_);
            p_ = heap_.get();
            o.release();
        } else {
            std::memcpy(local_, o.local_, sizeof local_);
            p_ = local_;
            heap_.reset();
        }
    }
    // A moved-from value: zero with one limb.
    void release()
    {
        L_ = 1;
        p_ = local_;
        std::memset(local_, 0, sizeof local_);
        neg = false;
        e = 0;
    }

    int L_;
    u64* p_;
    u64 local_[kInline];
    std::unique_ptr<u64[]> heap_;
};

// The limbs of width w: ceil(8w / 64), so that 64L >= N + 32.
inline int work_limbs(int w) { return (w + 7) / 8; }

// ---- Conversions -------------------------------------------------------------------
// x exactly (truncated toward zero when 64L is below x's N bits).
Ext ext_of(const BigFP& x, int L);
// v exactly.
Ext ext_u64(u64 v, int L);
// d exactly; d finite.
Ext ext_double(double d, int L);
// The integer t[0..n) times 2^scale, truncated to L limbs.
Ext ext_integer(const u64* t, int n, i64 scale, int L);
// a with L limbs: exact when wider, truncated toward zero when narrower.
Ext resized(const Ext& a, int L);
// The BigFP of width w nearest to a (ties away from zero): relative error at
// most half a unit of the result's last bit. fn names the function in the
// std::overflow_error / std::underflow_error of a value beyond the range.
BigFP ext_round(const Ext& a, int w, const char* fn);
// a as a double, rounded; +-inf or 0 beyond the double range.
double to_double(const Ext& a);
// The signed fraction (-1)^neg m / 2^(64L) in [1/2, 1] (1 only by rounding).
double top_double(const Ext& a);

// ---- Arithmetic ----------------------------------------------------------------------
// a + b and a - b with one guard limb: operands of neighbouring exponents
// are aligned exactly, so a difference that cancels is exact but for the
// final truncation; error below one ulp of the result.
Ext operator+(const Ext& a, const Ext& b);
Ext operator-(const Ext& a, const Ext& b);
// The upper limbs of the full product, truncated.
Ext operator*(const Ext& a, const Ext& b);
// The quotient to one limb more than a's, truncated; b non-zero.
Ext operator/(const Ext& a, const Ext& b);
// a * k and a / k for a limb k (k != 0 for div_u).
Ext mul_u(const Ext& a, u64 k);
Ext div_u(const Ext& a, u64 k);
// a * 2^k, exact.
Ext ldexp(Ext a, i64 k);
Ext negated(Ext a);
inline Ext abs(Ext a)
{
    a.neg = false;
    return a;
}

// -1, 0, 1 as |a| <, ==, > |b|, exact.
int cmp_abs(const Ext& a, const Ext& b);
// Whether |a| < 2^k, zero included.
inline bool below_pow2(const Ext& a, i64 k) { return a.zero() || a.e <= k; }

// ---- Roots -----------------------------------------------------------------------------
// sqrt |a|: Newton's iteration for 1/sqrt a from the double of a's leading
// bits (about 50 correct bits), each step at the limbs its doubled accuracy
// needs, up to about P/2 bits, then s = a r corrected once (Karp and
// Markstein): products and sums only. Error within 4 ulps.
Ext ext_sqrt(const Ext& a);
// The real cube root: a = f 2^(3q) with f in [1/2, 4), Newton's iteration
// y <- (2y + f/y^2)/3 from the double cube root of f, then y 2^q. Error
// within 3 ulps.
Ext ext_cbrt(const Ext& a);

// ---- Constants -----------------------------------------------------------------------
// Each constant truncated toward zero to L limbs (error below one ulp): read
// from a table of kConstantLimbs limbs for L up to it, summed by series beyond
// (constant_series).
enum class Constant { Ln2, Pi, Ln10, E, Log2E, Log10E };
inline constexpr int kConstantLimbs = 40;
Ext constant(Constant c, int L);
// The constant summed at L limbs by its series in fixed point with two guard
// limbs: ln 2 = 2 atanh(1/3); pi = 16 atan(1/5) - 4 atan(1/239);
// ln 10 = 3 ln 2 + 2 atanh(1/9); e = sum 1/k!; 1/ln 2 and 1/ln 10 by one
// division. The table's entries are this function's results at
// kConstantLimbs limbs, and a test recomputes them.
Ext constant_series(Constant c, int L);

// ---- Values computed once ------------------------------------------------------------
// make(id, L), computed once for each (id, L) with L <= kCachedLimbs and
// shared by every thread (under a mutex; the value is computed outside it, and
// a second thread that computes it too keeps the first). make must be a pure
// function of (id, L), so that the value returned is bit for bit the one make
// returns. Beyond kCachedLimbs, make(id, L) each time. Ids: the Constant's
// value for the constants beyond the table, kCacheTwoOverPi for 2/pi.
inline constexpr int kCachedLimbs = 320;
inline constexpr int kCacheTwoOverPi = 100;
Ext cached(int id, int L, Ext (*make)(int id, int L));

}  // namespace bigfp::detail
