// FPRounded.cpp: the rounding core of the correctly rounded family, and the
// members of the family that are formed exactly on limbs.
//
//   checked_style, round_exact, round_ext,    the rounding core (detail/working/Round.h)
//   round_tiny, kernel_bound
//   Exact, exact_of, exact_sum                exact values on limbs
//   add, sub, mul, div, fma, sqrt (with r)    the operations
//   BigFP(w, d, r)                            the conversion of a double
//   pi_help, e_help, ln2_help (with r)        the constants, by Ziv's loop
//
// Every result is the exact value rounded once in the direction r to the
// width's K = N - 1 bits: the operations form the exact sum, product, fused
// sum or the quotient and root with their exact remainders, so the rounding
// sees the exact value or the exact value's integer part and whether a
// fraction remains.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/working/Round.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <memory>
#include <string>
#include <type_traits>

namespace bigfp::detail {

std::float_round_style checked_style(std::float_round_style r, const char* fn)
{
    switch (r) {
    case std::round_to_nearest:
    case std::round_toward_zero:
    case std::round_toward_infinity:
    case std::round_toward_neg_infinity: return r;
    default: break;
    }
    throw std::invalid_argument(std::string(fn) + ": the rounding direction must be one of round_to_nearest, "
                                                  "round_toward_zero, round_toward_infinity, round_toward_neg_infinity");
}

namespace {

// Bit i of t[0..n) (0 beyond).
bool bit_of(const u64* t, int n, i64 i) { return i >= 0 && i < 64 * i64{n} && ((t[i / 64] >> (i % 64)) & 1) != 0; }

// The magnitude rounded to K bits without the range check: out[0..K/64+1) =
// kept with its top bit at K - 1, and the returned e with value = kept 2^e.
// t non-zero. Rounds away from zero when `away` says so for an inexact
// value: nearest takes the rounding bit (ties to the even kept), the
// directions away from zero take any fraction.
i64 round_bits(u64* out, int K, bool neg, const u64* t, int n, i64 e, bool sticky, std::float_round_style r)
{
    const int count = K / 64 + 1;
    const int bl = bit_length_n(t, n);
    std::fill(out, out + count, u64{0});
    if (bl <= K) {
        // Exact: t shifted up to K bits (no sticky: the caller's promise).
        const int s = K - bl;
        const int q = s / 64, b = s % 64;
        const int tn = (bl + 63) / 64;
        for (int i = 0; i < tn && i + q < count; ++i) {
            out[i + q] |= b ? t[i] << b : t[i];
            if (b && i + q + 1 < count) out[i + q + 1] |= t[i] >> (64 - b);
        }
        return e - s;
    }
    const int s = bl - K;  // bits dropped
    const int q = s / 64, b = s % 64;
    for (int i = 0; i < count; ++i) {
        const int j = i + q;
        u64 v = j < n ? t[j] >> b : 0;
        if (b && j + 1 < n) v |= t[j + 1] << (64 - b);
        out[i] = v;
    }
    // Bits at or above K in out[count - 1] are 0: bl - s = K.
    const bool half = bit_of(t, n, s - 1);
    const bool rest = sticky || !zero_low_bits(t, s - 1);
    bool up = false;
    switch (r) {
    case std::round_to_nearest: up = half && (rest || (out[0] & 1) != 0); break;
    case std::round_toward_zero: up = false; break;
    case std::round_toward_infinity: up = !neg && (half || rest); break;
    case std::round_toward_neg_infinity: up = neg && (half || rest); break;
    default: break;
    }
    i64 ex = e + s;
    if (up) {
        add_1(out, out, count, 1);
        if (bit_of(out, count, K)) {  // 2^K: the next binade's 2^(K-1)
            std::fill(out, out + count, u64{0});
            out[(K - 1) / 64] = u64{1} << ((K - 1) % 64);
            ++ex;
        }
    }
    return ex;
}

// The BigFP of kept 2^e (kept with K bits), range checked.
BigFP finish_rounded(int w, bool neg, const u64* kept, int count, i64 e, const char* fn)
{
    const i64 biased = e + FP_BIAS;
    if (biased > INT_MAX) throw std::overflow_error(std::string(fn) + ": result exceeds the exponent range");
    if (biased < 1) throw std::underflow_error(std::string(fn) + ": result is below the exponent range");
    BigFP x(w, 0);
    set_mantissa_limbs(mantissa_of(x), kept, count);
    sign_of(x) = neg ? 1 : 0;
    exponent_of(x) = static_cast<int>(biased);
    return x;
}

}  // namespace

BigFP round_exact(int w, bool neg, const u64* t, int n, i64 e, bool sticky, std::float_round_style r,
                  const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    const int nt = trimmed(t, n);
    if (nt == 0) {
        if (sticky) throw std::logic_error(std::string(fn) + ": a sticky value without its integer part");
        return BigFP(w, 0);
    }
    if (sticky && bit_length_n(t, nt) < K + 2)
        throw std::logic_error(std::string(fn) + ": a sticky value with too few bits");
    const int count = K / 64 + 1;
    LimbBuffer kept(count, Uninit{});
    const i64 ex = round_bits(kept.data(), K, neg, t, nt, e, sticky, r);
    return finish_rounded(w, neg, kept.data(), count, ex, fn);
}

bool round_ext(const Ext& a, u64 err, int w, std::float_round_style r, const char* fn, BigFP& out)
{
    const int L = a.limbs();
    const int K = 8 * (w - 4) - 1;
    const int count = K / 64 + 1;
    // The ends |a| -+ err in the frame m 2^(a.e - P), with one limb of carry.
    LimbBuffer lo(L + 1), hi(L + 1);
    std::copy(a.m(), a.m() + L, lo.data());
    std::copy(a.m(), a.m() + L, hi.data());
    sub_1(lo.data(), lo.data(), L + 1, err);
    add_1(hi.data(), hi.data(), L + 1, err);
    const i64 e = a.e - 64 * i64{L};
    LimbBuffer klo(count, Uninit{}), khi(count, Uninit{});
    const i64 elo = round_bits(klo.data(), K, a.neg, lo.data(), L + 1, e, false, r);
    const i64 ehi = round_bits(khi.data(), K, a.neg, hi.data(), L + 1, e, false, r);
    if (elo != ehi || cmp_n(klo.data(), khi.data(), count) != 0) return false;
    out = finish_rounded(w, a.neg, klo.data(), count, elo, fn);
    return true;
}

BigFP round_tiny(const BigFP& x, bool neg, bool up, std::float_round_style r, const char* fn)
{
    const int w = x.GetWidth();
    const int count = (8 * (w - 4) + 63) / 64 + 1;
    LimbBuffer t(count);
    mantissa_limbs(x.GetMantissa(), t.data(), count - 1);
    t[count - 1] = lshift(t.data(), t.data(), count - 1, 3);
    if (!up) sub_1(t.data(), t.data(), count, 1);
    return round_exact(w, neg, t.data(), count, i64{x.GetExponent()} - FP_BIAS - 3, true, r, fn);
}

u64 kernel_bound(int L)
{
    const double P = 64.0 * L;
    const double g = std::max(3.0, std::floor(std::sqrt(P / 8.0)));
    const double m = std::floor((P + 3.0) / (2.0 * g)) + 1.0;
    const double s = std::max(std::floor(std::sqrt(P / 2.0)), std::floor((P - 58.0) / 20.0)) + 2.0;
    return static_cast<u64>(4.0 * (8.0 * g + 2.0 * m + 60.0 + 3.0 * s));
}

}  // namespace bigfp::detail

using namespace bigfp::detail;

namespace {

// A limb string of run-time length, inside the object up to kInline limbs
// (the exact values of widths up to about 300 bytes), on the heap beyond:
// the exact operations allocate nothing at ordinary widths.
class LimbVec {
public:
    LimbVec() = default;
    explicit LimbVec(std::size_t n, u64 v = 0) { assign(n, v); }
    LimbVec(const LimbVec& o) { copy_from(o); }
    LimbVec(LimbVec&& o) noexcept { take(o); }
    LimbVec& operator=(const LimbVec& o)
    {
        if (this != &o) copy_from(o);
        return *this;
    }
    LimbVec& operator=(LimbVec&& o) noexcept
    {
        if (this != &o) take(o);
        return *this;
    }
    ~LimbVec() = default;

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    u64* data() { return p_; }
    const u64* data() const { return p_; }
    u64& operator[](std::size_t i) { return p_[i]; }
    u64 operator[](std::size_t i) const { return p_[i]; }
    // New limbs are v; a shorter length drops the top limbs.
    void resize(std::size_t n, u64 v = 0)
    {
        reserve(n);
        for (std::size_t i = n_; i < n; ++i) p_[i] = v;
        n_ = n;
    }
    void assign(std::size_t n, u64 v)
    {
        n_ = 0;
        resize(n, v);
    }
    void swap(LimbVec& o) noexcept
    {
        LimbVec t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

private:
    static constexpr std::size_t kInline = 40;
    void reserve(std::size_t n)
    {
        if (n <= cap_) return;
        std::unique_ptr<u64[]> h(new u64[n]);
        std::copy(p_, p_ + n_, h.get());
        heap_ = std::move(h);
        p_ = heap_.get();
        cap_ = n;
    }
    void copy_from(const LimbVec& o)
    {
        n_ = 0;
        reserve(o.n_);
        std::copy(o.p_, o.p_ + o.n_, p_);
        n_ = o.n_;
    }
    // o's limbs: a heap array is handed over, inline limbs copied; o is left empty.
    void take(LimbVec& o) noexcept
    {
        if (o.heap_) {
            heap_ = std::move(o.heap_);
            p_ = heap_.get();
            cap_ = o.cap_;
        } else {
            heap_.reset();
            p_ = local_;
            cap_ = kInline;
            std::copy(o.local_, o.local_ + o.n_, local_);
        }
        n_ = o.n_;
        o.p_ = o.local_;
        o.cap_ = kInline;
        o.n_ = 0;
    }

    u64 local_[kInline];
    std::unique_ptr<u64[]> heap_;
    u64* p_ = local_;
    std::size_t n_ = 0, cap_ = kInline;
};

// (-1)^neg t 2^e with t = t[0..) an integer, exact; zero is an empty t.
struct Exact {
    bool neg = false;
    LimbVec t;
    i64 e = 0;
    int bits() const { return bit_length_n(t.data(), static_cast<int>(t.size())); }
};

Exact exact_of(const BigFP& x)
{
    Exact r;
    if (is_zero(x)) return r;
    const int count = (8 * x.GetMantissa().GetSize() + 63) / 64;
    r.t.resize(static_cast<std::size_t>(count));
    mantissa_limbs(x.GetMantissa(), r.t.data(), count);
    r.e = i64{x.GetExponent()} - FP_BIAS;
    r.neg = x.GetSign() != 0;
    return r;
}

// t 2^k as limbs (k >= 0), with `extra` zero limbs above.
LimbVec shifted(const LimbVec& t, i64 k, int extra = 1)
{
    const std::size_t q = static_cast<std::size_t>(k / 64);
    const int b = static_cast<int>(k % 64);
    LimbVec r(q + t.size() + static_cast<std::size_t>(extra), 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        r[q + i] |= b ? t[i] << b : t[i];
        if (b) r[q + i + 1] |= t[i] >> (64 - b);
    }
    return r;
}

// a >= b as magnitudes of equal length.
void add_into(LimbVec& a, const LimbVec& b)
{
    const int n = static_cast<int>(std::max(a.size(), b.size())) + 1;
    a.resize(static_cast<std::size_t>(n), 0);
    LimbVec bb(b);
    bb.resize(static_cast<std::size_t>(n), 0);
    add_n(a.data(), a.data(), bb.data(), n);
}

// a - b for a >= b.
void sub_into(LimbVec& a, const LimbVec& b)
{
    const int n = static_cast<int>(std::max(a.size(), b.size()));
    a.resize(static_cast<std::size_t>(n), 0);
    LimbVec bb(b);
    bb.resize(static_cast<std::size_t>(n), 0);
    sub_n(a.data(), a.data(), bb.data(), n);
}

int cmp_mag(LimbVec a, LimbVec b)
{
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    return cmp_n(a.data(), b.data(), static_cast<int>(n));
}

// a + b exactly, or its integer part and a sticky fraction. The operand
// whose top bit is higher is x; when y lies wholly below the frame f =
// min(x.e, top(x) - guard), it is a fraction of one unit there: x's integer
// plus or minus a fraction in (0, 1) of 2^f, which is all a rounding reads
// (the integer holds at least guard - 1 bits). `even` makes that f even,
// for a root. Otherwise both are aligned exactly at their lower exponent, a
// span of at most guard plus both lengths.
struct SumParts {
    bool neg = false;
    LimbVec t;  // empty or zero: the sum is 0
    i64 e = 0;
    bool sticky = false;
};

SumParts exact_sum_parts(Exact a, Exact b, i64 guard, bool even)
{
    SumParts p;
    if (a.t.empty() || a.bits() == 0) std::swap(a, b);
    if (b.t.empty() || b.bits() == 0) {
        if (a.t.empty() || a.bits() == 0) return p;
        return SumParts{a.neg, a.t, a.e, false};
    }
    const i64 ta = a.e + a.bits(), tb = b.e + b.bits();
    if (tb > ta) std::swap(a, b);
    const i64 top = a.e + a.bits();
    i64 f = std::min(a.e, top - guard);
    if (even && (f & 1) != 0) --f;
    if (b.e + b.bits() <= f) {
        p.t = shifted(a.t, a.e - f);
        if (a.neg != b.neg) sub_1(p.t.data(), p.t.data(), static_cast<int>(p.t.size()), 1);
        p.neg = a.neg;
        p.e = f;
        p.sticky = true;
        return p;
    }
    const i64 lo = std::min(a.e, b.e);
    LimbVec x = shifted(a.t, a.e - lo), y = shifted(b.t, b.e - lo);
    p.neg = a.neg;
    if (a.neg == b.neg) {
        add_into(x, y);
    } else if (cmp_mag(x, y) >= 0) {
        sub_into(x, y);
    } else {
        sub_into(y, x);
        x.swap(y);
        p.neg = b.neg;
    }
    p.t = std::move(x);
    p.e = lo;
    return p;
}

// a + b rounded in direction r to width w: the sticky integer holds at
// least K + 2 bits (guard K + 3).
BigFP exact_sum(int w, Exact a, Exact b, std::float_round_style r, const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    const SumParts p = exact_sum_parts(std::move(a), std::move(b), K + 3, false);
    if (p.t.empty()) return BigFP(w, 0);
    return round_exact(w, p.neg, p.t.data(), static_cast<int>(p.t.size()), p.e, p.sticky, r, fn);
}

void same_width(const BigFP& a, const BigFP& b, const char* fn)
{
    if (a.GetWidth() != b.GetWidth())
        throw std::invalid_argument(std::string(fn) + ": operands have different widths (" +
                                    std::to_string(a.GetWidth()) + " and " + std::to_string(b.GetWidth()) + ")");
}

Exact exact_product(const BigFP& a, const BigFP& b)
{
    Exact x = exact_of(a), y = exact_of(b), p;
    if (x.t.empty() || y.t.empty()) return p;
    p.t.resize(x.t.size() + y.t.size());
    mul(p.t.data(), x.t.data(), static_cast<int>(x.t.size()), y.t.data(), static_cast<int>(y.t.size()));
    p.e = x.e + y.e;
    p.neg = x.neg != y.neg;
    return p;
}

// floor(u / v) into q and whether the remainder is non-zero; v non-zero.
bool divide(LimbVec& q, const LimbVec& u, const LimbVec& v)
{
    const int nv = trimmed(v.data(), static_cast<int>(v.size()));
    const int nu = static_cast<int>(u.size());
    q.assign(static_cast<std::size_t>(nu - nv + 1), 0);
    if (nv == 1) {
        const u64 rem = divrem_1(q.data(), u.data(), nu, Divisor1(v[0]));
        return rem != 0;
    }
    LimbVec rem(static_cast<std::size_t>(nv)), work(static_cast<std::size_t>(nu + nv + 1));
    divrem(q.data(), rem.data(), u.data(), nu, v.data(), nv, work.data());
    return !zero_n(rem.data(), nv);
}

// The integer square root R = floor(sqrt X) of X = x[0..n) (X >= 1), and
// whether X - R^2 is non-zero. ext_sqrt at 64 bits beyond the root gives
// sqrt X within a fraction of a unit; R is then set by comparing R^2 and
// (R + 1)^2 with X exactly.
bool isqrt(LimbVec& R, const LimbVec& x)
{
    const int n = trimmed(x.data(), static_cast<int>(x.size()));
    const int rn = (n + 1) / 2 + 1;
    // X's top L limbs (truncated: relative error below 2^-(64L-1)), 64L at
    // least 10 bits beyond the root's b, give the root within 2^(b + 3 - 64L)
    // < 2^-7 of sqrt X, a unit at most from R.
    const int b = (bit_length_n(x.data(), n) + 1) / 2;
    const int L = (b + 10 + 63) / 64;
    const Ext s = ext_sqrt(ext_integer(x.data(), n, 0, L));
    // s = (m / 2^(64L)) 2^e: the integer part, floor(m 2^(e - 64L)).
    R.assign(static_cast<std::size_t>(rn), 0);
    const i64 sh = 64 * i64{L} - s.e;  // > 0: s < 2^(b + 1) < 2^(64L)
    for (int k = 0; k < rn; ++k) {
        const i64 pos = sh + 64 * i64{k};
        const i64 qd = pos / 64;
        const int bit = static_cast<int>(pos % 64);
        const u64 lo = qd < L ? s.m()[qd] : 0;
        const u64 hi = qd + 1 < L ? s.m()[qd + 1] : 0;
        R[static_cast<std::size_t>(k)] = bit ? (lo >> bit) | (hi << (64 - bit)) : lo;
    }
    // R^2 <= X by at most a few steps down (the estimate may lie a unit
    // above), then D = X - R^2 against 2R + 1, the step to (R + 1)^2.
    const int m = 2 * rn;
    LimbVec sq(static_cast<std::size_t>(m)), X(x), T(static_cast<std::size_t>(m), 0);
    X.resize(static_cast<std::size_t>(m), 0);
    mul(sq.data(), R.data(), rn, R.data(), rn);
    while (cmp_n(sq.data(), X.data(), m) > 0) {
        sub_1(R.data(), R.data(), rn, 1);
        mul(sq.data(), R.data(), rn, R.data(), rn);
    }
    sub_n(sq.data(), X.data(), sq.data(), m);  // D
    T[static_cast<std::size_t>(rn)] = lshift(T.data(), R.data(), rn, 1);
    add_1(T.data(), T.data(), m, 1);  // 2R + 1
    while (cmp_n(sq.data(), T.data(), m) >= 0) {
        sub_n(sq.data(), sq.data(), T.data(), m);
        add_1(R.data(), R.data(), rn, 1);
        add_1(T.data(), T.data(), m, 2);
    }
    return !zero_n(sq.data(), m);
}

// The integer cube root R = floor(cbrt X) of X = x[0..n) (X >= 1), and
// whether X - R^3 is non-zero: ext_cbrt at 64 bits beyond X, then R set by
// comparing R^3 and (R + 1)^3 with X exactly.
bool icbrt(LimbVec& R, const LimbVec& x)
{
    const int n = trimmed(x.data(), static_cast<int>(x.size()));
    const int L = n + 1;
    const Ext s = ext_cbrt(ext_integer(x.data(), n, 0, L));
    const int rn = n / 3 + 2;
    R.assign(static_cast<std::size_t>(rn), 0);
    const i64 sh = 64 * i64{L} - s.e;  // > 0: s < 2^(64n/3 + 1)
    for (int k = 0; k < rn; ++k) {
        const i64 pos = sh + 64 * i64{k};
        const i64 qd = pos / 64;
        const int b = static_cast<int>(pos % 64);
        const u64 lo = qd < L ? s.m()[qd] : 0;
        const u64 hi = qd + 1 < L ? s.m()[qd + 1] : 0;
        R[static_cast<std::size_t>(k)] = b ? (lo >> b) | (hi << (64 - b)) : lo;
    }
    LimbVec sq(static_cast<std::size_t>(2 * rn)), cube(static_cast<std::size_t>(3 * rn)), X(x);
    X.resize(static_cast<std::size_t>(3 * rn), 0);
    auto cube_vs_x = [&](const LimbVec& v) {
        mul(sq.data(), v.data(), rn, v.data(), rn);
        mul(cube.data(), sq.data(), 2 * rn, v.data(), rn);
        return cmp_n(cube.data(), X.data(), 3 * rn);
    };
    while (cube_vs_x(R) > 0) sub_1(R.data(), R.data(), rn, 1);
    for (;;) {
        LimbVec R1(R);
        add_1(R1.data(), R1.data(), rn, 1);
        if (cube_vs_x(R1) > 0) break;
        R.swap(R1);
    }
    return cube_vs_x(R) != 0;
}

// sqrt of the exact non-negative value t 2^e, rounded. Without a sticky
// fraction t is shifted by s bits, e - s even, so that the root holds at
// least K + 2 bits; a sticky value must come with e even and t of at least
// 2K + 6 bits, and is not shifted: a fraction of t's unit moves the root by
// less than the root's unit, since t + 1 <= (R + 1)^2.
BigFP root_of_exact(int w, const LimbVec& t, i64 e, bool sticky, std::float_round_style r, const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    const int bl = bit_length_n(t.data(), static_cast<int>(t.size()));
    i64 s = 0;
    if (!sticky) {
        s = std::max<i64>(0, 2 * (K + 2) - bl + 2);
        if (((e - s) & 1) != 0) ++s;
    } else if ((e & 1) != 0 || bl < 2 * K + 6) {
        throw std::logic_error(std::string(fn) + ": a sticky root without its frame");
    }
    const LimbVec X = shifted(t, s);
    LimbVec R;
    const bool rem = isqrt(R, X);
    return round_exact(w, false, R.data(), static_cast<int>(R.size()), (e - s) / 2, rem || sticky, r, fn);
}

}  // namespace

// ---- Fixed limb counts -------------------------------------------------------------------
// Widths up to 68, whose mantissas fit C <= 8 limbs, form their exact values
// on the stack with the limb counts fixed at compile time, and round them
// with round_fixed, which makes the result in place: the same value as
// round_exact's (the same bits kept, the same rounding bit and sticky test,
// the same range check), without its buffers.
namespace {

[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void refuse_range(bool over, const char* fn)
{
    if (over) throw std::overflow_error(std::string(fn) + ": result exceeds the exponent range");
    throw std::underflow_error(std::string(fn) + ": result is below the exponent range");
}

// (-1)^neg kept 2^e, kept = out[0..C) of K bits, rounded away from zero
// by one unit of kept when the direction says so for the bits below: the
// rounding bit `half` and whether any bit or fraction below it is set,
// `rest`. Nearest takes the rounding bit (ties to the even kept), the
// directions away from zero take any fraction; a carry to 2^K is the next
// binade's 2^(K-1). The value is made in place, range checked.
template <int C>
BigFP round_kept(int w, bool neg, u64* out, bool half, bool rest, i64 e, std::float_round_style r, const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    bool up = false;
    switch (r) {
    case std::round_to_nearest: up = half && (rest || (out[0] & 1) != 0); break;
    case std::round_toward_infinity: up = !neg && (half || rest); break;
    case std::round_toward_neg_infinity: up = neg && (half || rest); break;
    default: break;
    }
    if (up) {
        const u64 carry = add_1(out, out, C, 1);
        if (carry || (K < 64 * C && ((out[K / 64] >> (K % 64)) & 1) != 0)) {
            std::fill(out, out + C, u64{0});
            out[(K - 1) / 64] = u64{1} << ((K - 1) % 64);
            ++e;
        }
    }
    const i64 biased = e + FP_BIAS;
    if (biased > INT_MAX || biased < 1) refuse_range(biased > INT_MAX, fn);
    BigFP x = BigFPRep::blank(w);
    std::copy(out, out + C, BigIntRep::limbs(mantissa_of(x)));
    sign_of(x) = neg ? 1 : 0;
    exponent_of(x) = static_cast<int>(biased);
    return x;
}

// (-1)^neg (t + rho) 2^e rounded once in direction r to width w, for
// t = t[0..C] (C + 1 limbs) of K + s bits with 1 <= s <= 63 and rho in
// [0, 1), non-zero exactly when sticky: rho lies below t's last bit, so it
// joins the bits below the rounding bit (bit s - 1), and the rounding sees
// what round_exact would.
template <int C>
BigFP round_short(int w, bool neg, const u64* t, int s, i64 e, bool sticky, std::float_round_style r,
                  const char* fn)
{
    u64 out[C];
    rshift(out, t, C, s, t[C]);
    const bool half = ((t[0] >> (s - 1)) & 1) != 0;
    const bool rest = sticky || (t[0] & ((u64{1} << (s - 1)) - 1)) != 0;
    return round_kept<C>(w, neg, out, half, rest, e + s, r, fn);
}

// (-1)^neg (t + rho) 2^e rounded once in direction r to width w, for any
// t = t[0..T) (non-zero) and rho in [0, 1), non-zero exactly when sticky,
// which then needs t of at least K + 2 bits (round_exact's frame): a t of at
// most K bits is exact, shifted up to K bits; a longer one keeps its top K
// bits, its rounding bit and whether any bit or fraction lies below, as
// round_exact reads them.
template <int C, int T>
BigFP round_any(int w, bool neg, const u64* t, i64 e, bool sticky, std::float_round_style r, const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    const int bl = bit_length_n(t, T);
    u64 out[C];
    if (bl <= K) {
        const int z = K - bl, q = z / 64, b = z % 64;
        std::fill(out, out + C, u64{0});
        for (int i = 0; i + q < C; ++i) {
            out[i + q] |= b ? t[i] << b : t[i];
            if (b && i + q + 1 < C) out[i + q + 1] |= t[i] >> (64 - b);
        }
        return round_kept<C>(w, neg, out, false, false, e - z, r, fn);
    }
    const int s = bl - K;  // bits dropped
    const int q = s / 64, sb = s % 64;
    for (int i = 0; i < C; ++i) {
        const int j = i + q;
        u64 v = j < T ? t[j] >> sb : 0;
        if (sb && j + 1 < T) v |= t[j + 1] << (64 - sb);
        out[i] = v;
    }
    const int hb = s - 1;  // the rounding bit
    const bool half = ((t[hb / 64] >> (hb % 64)) & 1) != 0;
    bool rest = sticky || (hb % 64 != 0 && (t[hb / 64] << (64 - hb % 64)) != 0);
    for (int i = 0; i < hb / 64; ++i) rest = rest || t[i] != 0;
    return round_kept<C>(w, neg, out, half, rest, e + s, r, fn);
}

// a b (both non-zero): the full product P = Ma Mb of 2C limbs, 2K - 1 or
// 2K bits, exact, so that a b = P 2^(ea + eb).
template <int C>
BigFP mul_fixed(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    u64 p[2 * C];
    mul_basecase<C>(p, BigIntRep::limbs(a.GetMantissa()), C, BigIntRep::limbs(b.GetMantissa()), C);
    const i64 e = i64{a.GetExponent()} + b.GetExponent() - 2 * i64{FP_BIAS};
    return round_any<C, 2 * C>(a.GetWidth(), a.GetSign() != b.GetSign(), p, e, false, r, "mul");
}

// x + y or x - y as sum_of forms it (|x| >= |y|, d = ex - ey >= 0), on the
// stack: from d = K + 3 on, 8 Mx or 8 Mx - 1 (K + 2 bits or more) and a
// sticky fraction at ex - 3; below, Mx shifted by d plus or minus My, exact
// at ey, in C + 1 limbs for d < 64, else in 2C + 2 limbs (d <= K + 2 <=
// 64C + 1 limbs' worth of shift, and the sum below 2^(K + d + 1)).
template <int C>
BigFP sum_fixed(int w, const BigFP& x, const BigFP& y, bool xneg, bool yneg, i64 ex, i64 ey,
                std::float_round_style r, const char* fn)
{
    const int K = 8 * (w - 4) - 1;
    const i64 d = ex - ey;
    const u64* mx = BigIntRep::limbs(x.GetMantissa());
    if (d >= K + 3) {
        u64 t[C + 1];
        t[C] = lshift(t, mx, C, 3);
        if (xneg != yneg) sub_1(t, t, C + 1, 1);
        return round_any<C, C + 1>(w, xneg, t, ex - 3, true, r, fn);
    }
    if (d < 64) {  // the same sum in C + 1 limbs
        u64 t[C + 1];
        const int sh = static_cast<int>(d);
        t[C] = 0;
        if (sh)
            t[C] = lshift(t, mx, C, sh);
        else
            std::copy(mx, mx + C, t);
        const u64* my = BigIntRep::limbs(y.GetMantissa());
        if (xneg == yneg) {
            t[C] += add_n(t, t, my, C);
        } else {
            t[C] -= sub_n(t, t, my, C);
            if (zero_n(t, C + 1)) return BigFP(w, 0);
        }
        return round_any<C, C + 1>(w, xneg, t, ey, false, r, fn);
    }
    constexpr int T = 2 * C + 2;
    const int q = static_cast<int>(d / 64), sh = static_cast<int>(d % 64);
    u64 t[T], u[T];
    std::fill(t, t + T, u64{0});
    std::fill(u, u + T, u64{0});
    if (sh)
        t[q + C] = lshift(t + q, mx, C, sh);
    else
        std::copy(mx, mx + C, t + q);
    std::copy(BigIntRep::limbs(y.GetMantissa()), BigIntRep::limbs(y.GetMantissa()) + C, u);
    if (xneg == yneg) {
        add_n(t, t, u, T);
    } else {
        sub_n(t, t, u, T);
        if (zero_n(t, T)) return BigFP(w, 0);
    }
    return round_any<C, T>(w, xneg, t, ey, false, r, fn);
}

// a / b (both non-zero): with Ma, Mb shifted by sh = 64C - K to the top of C
// limbs, Q = floor(Ma B^C / Mb) and its remainder by the long division of
// 2C limbs by C (after the top quotient bit, Ma >= Mb), Q of 64C or 64C + 1
// bits since Ma / Mb lies in (1/2, 2), and a / b = (Q + rho) 2^(ea - eb - 64C).
template <int C>
BigFP div_fixed(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    const int w = a.GetWidth();
    const int K = 8 * (w - 4) - 1;
    const int sh = 64 * C - K;  // 1 .. 57: K > 64 (C - 1)
    u64 v[C], u[2 * C], q[C + 1];
    lshift(v, BigIntRep::limbs(b.GetMantissa()), C, sh);
    std::fill(u, u + C, u64{0});
    lshift(u + C, BigIntRep::limbs(a.GetMantissa()), C, sh);
    q[C] = 0;
    if (cmp_n(u + C, v, C) >= 0) {
        sub_n(u + C, u + C, v, C);
        q[C] = 1;
    }
    divrem_normalized(q, u, C - 1, v, C);
    const bool rem = !zero_n(u, C);
    const i64 e = i64{a.GetExponent()} - b.GetExponent() - 64 * C;
    return round_short<C>(w, a.GetSign() != b.GetSign(), q, sh + static_cast<int>(q[C]), e, rem, r, "div");
}

// sqrt x (x > 0): X = Mx 2^t of 128C - 1 or 128C bits, ex - t even, so that
// R = floor(sqrt X) holds 64C bits and sqrt x = (R + rho) 2^((ex - t) / 2)
// with rho in (0, 1) exactly when X - R^2 is non-zero (sqrtrem_n): R is
// the root's K bits, its rounding bit and 64C - K - 1 bits below.
template <int C>
BigFP sqrt_fixed(const BigFP& x, std::float_round_style r)
{
    const int w = x.GetWidth();
    const int K = 8 * (w - 4) - 1;
    const i64 ex = i64{x.GetExponent()} - FP_BIAS;
    int t = 128 * C - K;
    if (((ex - t) & 1) != 0) --t;
    u64 X[2 * C], R[C + 1], rem[C + 1];
    // 64C <= t <= 64C + 57 (K >= 64C - 57): Mx 2^(t - 64C) fills the top C
    // limbs, its top bit at 128C - 1 or 128C - 2.
    const int b = t - 64 * C;
    std::fill(X, X + C, u64{0});
    const u64* m = BigIntRep::limbs(x.GetMantissa());
    if (b)
        lshift(X + C, m, C, b);
    else
        std::copy(m, m + C, X + C);
    sqrtrem_n<C>(R, rem, X);
    R[C] = 0;
    return round_short<C>(w, false, R, 64 * C - K, (ex - t) / 2, !zero_n(rem, C + 1), r, "sqrt");
}

}  // namespace

// ---- sqrt beyond eight limbs ------------------------------------------------------------------
namespace {

// s[0..n) = floor(sqrt(x)) and r[0..n] = x - s^2 for x[0..2n) with x[2n-1]
// >= 2^62, any n >= 1: sqrtrem_n up to 8 limbs; above, Zimmermann's step
// with its own remainder: (q0, rem0) = divrem(r' B^l + x[l..2l), s'), q =
// q0 / 2 and u = rem0 + (q0 odd) s', so that r' B^l + x[l..2l) = 2 s' q + u;
// q = B^l (only for r' = 2 s') is taken down to B^l - 1 with u + 2 s'; then
// r = u B^l + x[0..l) - q^2 = x - s^2 for s = s' B^l + q. q is never below
// the root's low part (Zimmermann, lemma 1), so s is the root or above it,
// and each step down (r += 2 s - 1, s -= 1) while r < 0 keeps r = x - s^2:
// the first s with r >= 0 is the root.
void sqrtrem_any(u64* s, u64* r, const u64* x, int n)
{
    switch (n) {
    case 1: return sqrtrem_n<1>(s, r, x);
    case 2: return sqrtrem_n<2>(s, r, x);
    case 3: return sqrtrem_n<3>(s, r, x);
    case 4: return sqrtrem_n<4>(s, r, x);
    case 5: return sqrtrem_n<5>(s, r, x);
    case 6: return sqrtrem_n<6>(s, r, x);
    case 7: return sqrtrem_n<7>(s, r, x);
    case 8: return sqrtrem_n<8>(s, r, x);
    default: break;
    }
    const int l = n / 2, h = n - l, nn = l + h + 1;
    LimbBuffer s1(h, Uninit{}), r1(h + 1, Uninit{});
    sqrtrem_any(s1.data(), r1.data(), x + 2 * l, h);
    LimbBuffer num(nn, Uninit{}), q(l + 2, Uninit{}), u(h + 1), t(n + 2);
    std::copy(x + l, x + 2 * l, num.data());
    std::copy(r1.data(), r1.data() + h + 1, num.data() + l);
    {
        LimbBuffer work(static_cast<int>(divrem_large_scratch(nn, h)), Uninit{});
        divrem_large(q.data(), u.data(), num.data(), nn, s1.data(), h, work.data());  // u[0..h) = rem0
    }
    if (q[0] & 1) u[h] = add_n(u.data(), u.data(), s1.data(), h);
    rshift(q.data(), q.data(), l + 2, 1);
    if (q[l] != 0 || q[l + 1] != 0) {  // q = B^l
        std::fill(q.data(), q.data() + l, ~u64{0});
        t[h] = lshift(t.data(), s1.data(), h, 1);
        add_n(u.data(), u.data(), t.data(), h + 1);  // below 4 s' < 2^(64h + 2)
    }
    std::copy(q.data(), q.data() + l, s);
    std::copy(s1.data(), s1.data() + h, s + l);
    // d = u B^l + x[0..l) - q^2 in n + 2 limbs, negative when it borrows.
    LimbBuffer d(n + 2), sq(2 * l, Uninit{});
    std::copy(x, x + l, d.data());
    std::copy(u.data(), u.data() + h + 1, d.data() + l);
    mul(sq.data(), q.data(), l, q.data(), l);
    bool negative = sub_1(d.data() + 2 * l, d.data() + 2 * l, n + 2 - 2 * l, sub_n(d.data(), d.data(), sq.data(), 2 * l)) != 0;
    while (negative) {  // d += 2 s - 1, then s -= 1
        std::fill(t.data(), t.data() + n + 2, u64{0});
        t[n] = lshift(t.data(), s, n, 1);
        sub_1(t.data(), t.data(), n + 1, 1);
        negative = add_n(d.data(), d.data(), t.data(), n + 2) == 0;
        sub_1(s, s, n, 1);
    }
    for (;;) {  // d > 2 s: a step up (never taken when the lemma holds)
        std::fill(t.data(), t.data() + n + 2, u64{0});
        t[n] = lshift(t.data(), s, n, 1);
        if (cmp_n(d.data(), t.data(), n + 2) <= 0) break;
        add_1(t.data(), t.data(), n + 2, 1);
        sub_n(d.data(), d.data(), t.data(), n + 2);
        add_1(s, s, n, 1);
    }
    std::copy(d.data(), d.data() + n + 1, r);
}

// sqrt x (x > 0) beyond eight limbs, as sqrt_fixed: X = Mx 2^t of 128n - 1
// or 128n bits, ex - t even, with n = C limbs of root, or C + 1 where 64C
// would leave the root fewer than K + 2 bits (round_exact's frame).
BigFP sqrt_wide(const BigFP& x, std::float_round_style r)
{
    const int w = x.GetWidth();
    const int K = 8 * (w - 4) - 1;
    const int C = (K + 64) / 64;
    const int n = 64 * C >= K + 2 ? C : C + 1;
    const i64 ex = i64{x.GetExponent()} - FP_BIAS;
    int t = 128 * n - K;
    if (((ex - t) & 1) != 0) --t;
    LimbBuffer X(2 * n), R(n, Uninit{}), rem(n + 1, Uninit{});
    // 64n <= t: Mx 2^(t - 64n) fills the top n limbs.
    const int q = (t - 64 * n) / 64, b = (t - 64 * n) % 64;
    const u64* m = BigIntRep::limbs(x.GetMantissa());
    if (b)
        lshift(X.data() + n + q, m, C, b);  // the bits shifted out are zero
    else
        std::copy(m, m + C, X.data() + n + q);
    sqrtrem_any(R.data(), rem.data(), X.data(), n);
    return round_exact(w, false, R.data(), n, (ex - t) / 2, !zero_n(rem.data(), n + 1), r, "sqrt");
}

}  // namespace

// ---- add(a, b, r), sub(a, b, r) -----------------------------------------------------------
// The exact sum of two values of one width, rounded once. Both mantissas
// hold K bits with the top one at K - 1, so the operand x of the larger
// exponent (the larger mantissa on a tie) is the larger in magnitude. With
// d = ex - ey below K + 3, x's mantissa shifted by d and y's added or
// subtracted give the exact sum at y's exponent; from K + 3 on, y lies below
// x's last unit shifted by 3 bits (|y| < 2^(ey + K) <= 2^(ex - 3)), so the
// sum is 8 Mx (or 8 Mx - 1 for a difference) plus a sticky fraction
// (exact_sum's frame for these operands, on limbs of the stack).
namespace {

BigFP sum_of(const BigFP& a, const BigFP& b, bool negate_b, std::float_round_style r, const char* fn)
{
    const int w = a.GetWidth();
    const bool bneg = (b.GetSign() != 0) != negate_b;
    if (is_zero(b)) return a;
    if (is_zero(a)) {
        BigFP y(b);
        sign_of(y) = bneg ? 1 : 0;
        return y;
    }
    const int K = 8 * (w - 4) - 1;
    const int count = (K + 64) / 64;
    const bool swap = a.GetExponent() < b.GetExponent() ||
                      (a.GetExponent() == b.GetExponent() && a.GetMantissa() < b.GetMantissa());
    const BigFP& x = swap ? b : a;
    const BigFP& y = swap ? a : b;
    const bool xneg = swap ? bneg : a.GetSign() != 0;
    const bool yneg = swap ? a.GetSign() != 0 : bneg;
    const i64 ex = i64{x.GetExponent()} - FP_BIAS, ey = i64{y.GetExponent()} - FP_BIAS;
    if (count <= 8)
        return with_fixed_count<8>(count, [&](auto c) {
            return sum_fixed<decltype(c)::value>(w, x, y, xneg, yneg, ex, ey, r, fn);
        });
    const i64 d = ex - ey;
    if (d >= K + 3) {
        LimbBuffer t(count + 1, Uninit{});
        mantissa_limbs(x.GetMantissa(), t.data(), count);
        t[count] = lshift(t.data(), t.data(), count, 3);
        if (xneg != yneg) sub_1(t.data(), t.data(), count + 1, 1);
        return round_exact(w, xneg, t.data(), count + 1, ex - 3, true, r, fn);
    }
    const int q = static_cast<int>(d / 64), sh = static_cast<int>(d % 64);
    const int n = count + q + 1;
    LimbBuffer t(n), u(n);
    mantissa_limbs(x.GetMantissa(), t.data() + q, count);
    if (sh) t[n - 1] = lshift(t.data() + q, t.data() + q, count, sh);
    mantissa_limbs(y.GetMantissa(), u.data(), count);
    if (xneg == yneg) {
        add_n(t.data(), t.data(), u.data(), n);  // below 2^(K + d + 1): no carry out
    } else {
        sub_n(t.data(), t.data(), u.data(), n);  // |x| >= |y|
        if (zero_n(t.data(), n)) return BigFP(w, 0);
    }
    return round_exact(w, xneg, t.data(), n, ey, false, r, fn);
}

}  // namespace

// Operands of different widths throw std::invalid_argument.
BigFP add(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    checked_style(r, "add");
    same_width(a, b, "add");
    BIGFP_RETURN(sum_of(a, b, false, r, "add"));
}

BigFP sub(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    checked_style(r, "sub");
    same_width(a, b, "sub");
    BIGFP_RETURN(sum_of(a, b, true, r, "sub"));
}

// ---- mul(a, b, r), fma(a, b, c, r) -------------------------------------------------------
// The full product of the mantissas (2K bits), rounded once (up to width 68
// by mul_fixed, on the stack); fma adds c to it exactly before the rounding.
BigFP mul(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    checked_style(r, "mul");
    same_width(a, b, "mul");
    const int w = a.GetWidth();
    if (is_zero(a) || is_zero(b)) BIGFP_RETURN(BigFP(w, 0));
    const int count = (8 * (w - 4) + 63) / 64;
    if (count <= 8)
        BIGFP_RETURN(with_fixed_count<8>(count, [&](auto c) { return mul_fixed<decltype(c)::value>(a, b, r); }));
    LimbBuffer x(count, Uninit{}), y(count, Uninit{}), p(2 * count, Uninit{});
    mantissa_limbs(a.GetMantissa(), x.data(), count);
    mantissa_limbs(b.GetMantissa(), y.data(), count);
    bigfp::detail::mul(p.data(), x.data(), count, y.data(), count);
    const i64 e = i64{a.GetExponent()} + b.GetExponent() - 2 * i64{FP_BIAS};
    BIGFP_RETURN(round_exact(w, a.GetSign() != b.GetSign(), p.data(), 2 * count, e, false, r, "mul"));
}

BigFP fma(const BigFP& a, const BigFP& b, const BigFP& c, std::float_round_style r)
{
    checked_style(r, "fma");
    same_width(a, b, "fma");
    same_width(a, c, "fma");
    BIGFP_RETURN(exact_sum(a.GetWidth(), exact_product(a, b), exact_of(c), r, "fma"));
}

// ---- div(a, b, r) --------------------------------------------------------------------------
// q = floor(Ma 2^s / Mb) with s = K + 2, at least K + 2 bits since both
// mantissas hold K bits, and the remainder's sticky bit. b = 0 throws
// std::domain_error (0 / 0 included).
BigFP div(const BigFP& a, const BigFP& b, std::float_round_style r)
{
    checked_style(r, "div");
    same_width(a, b, "div");
    if (is_zero(b)) throw std::domain_error("div: division by zero");
    const int w = a.GetWidth();
    if (is_zero(a)) BIGFP_RETURN(BigFP(w, 0));
    const int K = 8 * (w - 4) - 1;
    const int count = (K + 64) / 64;
    if (count <= 8)
        BIGFP_RETURN(with_fixed_count<8>(count, [&](auto c) { return div_fixed<decltype(c)::value>(a, b, r); }));
    // u = Ma 2^(K+2): count limbs shifted by K + 2 bits, count + (K+2)/64 + 1 limbs.
    const int q64 = (K + 2) / 64, sh = (K + 2) % 64;
    const int nu = count + q64 + 1;
    LimbBuffer u(nu), v(count, Uninit{});
    mantissa_limbs(a.GetMantissa(), u.data() + q64, count);
    if (sh) u[nu - 1] = lshift(u.data() + q64, u.data() + q64, count, sh);
    mantissa_limbs(b.GetMantissa(), v.data(), count);
    const int nv = trimmed(v.data(), count);
    LimbBuffer q(nu - nv + 1);
    bool rem = false;
    if (nv == 1) {
        rem = divrem_1(q.data(), u.data(), nu, Divisor1(v[0])) != 0;
    } else {
        // The same quotient and remainder as divrem's; by divide and conquer
        // for long divisors.
        LimbBuffer rm(nv, Uninit{}), work(static_cast<int>(divrem_large_scratch(nu, nv)), Uninit{});
        divrem_large(q.data(), rm.data(), u.data(), nu, v.data(), nv, work.data());
        rem = !zero_n(rm.data(), nv);
    }
    const i64 e = i64{a.GetExponent()} - b.GetExponent() - (K + 2);
    BIGFP_RETURN(round_exact(w, a.GetSign() != b.GetSign(), q.data(), nu - nv + 1, e, rem, r, "div"));
}

// ---- sqrt(x, r) ----------------------------------------------------------------------------
// First ext_sqrt at the working precision (within 4 ulps), whose interval
// decides nearly every rounding (round_ext); where it does not (exact
// squares, midpoints and their close neighbours), the integer root of the
// mantissa shifted by an even count and its exact remainder (root_of_exact).
// A negative x throws std::domain_error.
BigFP sqrt(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "sqrt");
    if (x.GetSign()) throw std::domain_error("sqrt: argument must not be negative");
    if (is_zero(x)) BIGFP_RETURN(x);
    const int w = x.GetWidth();
    const int count = (8 * (w - 4) + 63) / 64;
    if (count <= 8)
        BIGFP_RETURN(with_fixed_count<8>(count, [&](auto c) { return sqrt_fixed<decltype(c)::value>(x, r); }));
    BIGFP_RETURN(sqrt_wide(x, r));
}

// ---- BigFP(w, d, r) ------------------------------------------------------------------------
// d's 53-bit integer and exponent, rounded once (exact from width 11 up,
// where K >= 53). NaN and infinities throw std::domain_error.
BigFP::BigFP(int w, double d, std::float_round_style r) : BigFP(checked_width(w), 0)
{
    checked_style(r, "BigFP");
    if (!std::isfinite(d)) throw std::domain_error("BigFP: a NaN or an infinity has no value");
    if (d == 0.0) return;
    int q = 0;
    const double f = std::frexp(std::fabs(d), &q);  // |d| = f 2^q
    const u64 m = static_cast<u64>(std::ldexp(f, 53));
    *this = round_exact(w, d < 0, &m, 1, i64{q} - 53, false, r, "BigFP");
}

// ---- pi_help(w, r), e_help(w, r), ln2_help(w, r) ---------------------------------------------
// The constant truncated to L limbs (detail/working/Ext.h: below one ulp of 2^-(P-1)
// relative), rounded by Ziv's loop: irrational, so no value of the width
// nor midpoint is the constant, and the loop ends.
namespace {

BigFP rounded_constant(int w, Constant c, std::float_round_style r, const char* fn)
{
    checked_width(w);
    checked_style(r, fn);
    return ziv(w, r, fn, [c](int L) { return constant(c, L); }, [](int) { return u64{1}; });
}

}  // namespace

BigFP pi_help(int w, std::float_round_style r) { BIGFP_RETURN(rounded_constant(w, Constant::Pi, r, "pi_help")); }
BigFP e_help(int w, std::float_round_style r) { BIGFP_RETURN(rounded_constant(w, Constant::E, r, "e_help")); }
BigFP ln2_help(int w, std::float_round_style r) { BIGFP_RETURN(rounded_constant(w, Constant::Ln2, r, "ln2_help")); }

// ---- cbrt(x, r) ------------------------------------------------------------------------------
// First ext_cbrt at the working precision (within 3 ulps) and round_ext, as
// for sqrt; where that does not decide, the integer cube root of the
// mantissa shifted by s bits, e - s a multiple of 3 and the root at least
// K + 2 bits, and its exact remainder (icbrt), with x's sign: cube roots of
// exact cubes come out exact in every direction, others rounded once.
BigFP cbrt(const BigFP& x, std::float_round_style r)
{
    checked_style(r, "cbrt");
    if (is_zero(x)) BIGFP_RETURN(x);
    const int w = x.GetWidth();
    BigFP out(w, 0);
    if (round_ext(ext_cbrt(ext_of(x, work_limbs(w))), ulps_to_units(3), w, r, "cbrt", out)) BIGFP_RETURN(out);
    const int K = 8 * (w - 4) - 1;
    const Exact a = exact_of(x);
    i64 s = 3 * (K + 2) - K + 3;
    while ((((a.e - s) % 3) + 3) % 3 != 0) ++s;
    LimbVec R;
    const bool rem = icbrt(R, shifted(a.t, s));
    BIGFP_RETURN(round_exact(w, a.neg, R.data(), static_cast<int>(R.size()), (a.e - s) / 3, rem, r, "cbrt"));
}

// ---- hypot(x, y, r) --------------------------------------------------------------------------
// First the root of x^2 + y^2 in Ext (the squares and the sum within an ulp
// each, ext_sqrt within 4: within 16 ulps) and round_ext, as for sqrt; where
// that does not decide, x^2 + y^2 formed exactly, or, when the smaller
// square lies wholly below 2K + 8 bits of the larger one, as the larger
// one's integer with a sticky fraction in an even frame; its root rounded
// once (root_of_exact). Operands of different widths throw
// std::invalid_argument.
BigFP hypot(const BigFP& x, const BigFP& y, std::float_round_style r)
{
    checked_style(r, "hypot");
    same_width(x, y, "hypot");
    const int w = x.GetWidth();
    if (!is_zero(x) || !is_zero(y)) {
        const int L = work_limbs(w);
        const Ext ex = ext_of(x, L), ey = ext_of(y, L);
        BigFP out(w, 0);
        if (round_ext(ext_sqrt(ex * ex + ey * ey), ulps_to_units(16), w, r, "hypot", out)) BIGFP_RETURN(out);
    }
    const int K = 8 * (w - 4) - 1;
    Exact a = exact_product(x, x), b = exact_product(y, y);
    a.neg = b.neg = false;
    const SumParts p = exact_sum_parts(std::move(a), std::move(b), 2 * K + 8, true);
    if (p.t.empty() || bit_length_n(p.t.data(), static_cast<int>(p.t.size())) == 0) BIGFP_RETURN(BigFP(w, 0));
    BIGFP_RETURN(root_of_exact(w, p.t, p.e, p.sticky, r, "hypot"));
}

// ---- round_quotient_tiny ----------------------------------------------------------------------
// Q = floor(My 2^(K+3) / Mx) holds K + 3 or K + 4 bits and q = (Q + rho) 2^e,
// rho = rem / Mx: 0 or at least 1/Mx > 2^-K. q |d| < Q 2^e 2^-(2K+4) < 2^(e-K)
// stays below rho and below 1 - rho, so q (1 + d) lies in (Q, Q + 1) 2^e
// when rho > 0 or d > 0, and in (Q - 1, Q) 2^e otherwise.
BigFP bigfp::detail::round_quotient_tiny(const BigFP& y, const BigFP& x, bool up, std::float_round_style r,
                                         const char* fn)
{
    const int w = y.GetWidth();
    const int K = 8 * (w - 4) - 1;
    const Exact a = exact_of(y), b = exact_of(x);
    LimbVec q;
    const bool rem = divide(q, shifted(a.t, K + 3), b.t);
    if (!rem && !up) sub_1(q.data(), q.data(), static_cast<int>(q.size()), 1);
    return round_exact(w, a.neg != b.neg, q.data(), static_cast<int>(q.size()), a.e - b.e - (K + 3), true, r, fn);
}

// ---- power_exact --------------------------------------------------------------------------
namespace {

// t 2^e with t odd: the trailing zeros of t moved into e (t non-zero).
void make_odd(Exact& a)
{
    int tz = 0;
    while (((a.t[static_cast<std::size_t>(tz / 64)] >> (tz % 64)) & 1) == 0) ++tz;
    if (tz == 0) return;
    LimbVec o(a.t.size(), 0);
    const int q = tz / 64, b = tz % 64;
    for (std::size_t i = 0; i + static_cast<std::size_t>(q) < a.t.size(); ++i) {
        const std::size_t j = i + static_cast<std::size_t>(q);
        o[i] = b ? a.t[j] >> b : a.t[j];
        if (b && j + 1 < a.t.size()) o[i] |= a.t[j + 1] << (64 - b);
    }
    a.t = o;
    a.e += tz;
}

}  // namespace

bool bigfp::detail::power_exact(const BigFP& x, const BigFP& y, bool neg, std::float_round_style r, BigFP& out)
{
    const int w = x.GetWidth();
    const int K = 8 * (w - 4) - 1;
    Exact bx = exact_of(x), by = exact_of(y);
    make_odd(bx);
    make_odd(by);
    const bool yneg = by.neg;
    const int mbits = by.bits();
    if (bx.bits() == 1) {  // |x| = 2^E: 2^(E y), E y = E m 2^(ey)
        const i64 E = bx.e;
        if (E == 0) {
            out = neg ? BigFP(w, -1) : BigFP(w, 1);
            return true;
        }
        if (by.e < 0) {
            if (by.e < -62 || E % (i64{1} << -by.e) != 0) return false;  // 2^(non-integer)
        }
        // |E y| beyond 2^31 is beyond the range either way.
        const double t = static_cast<double>(E) * std::ldexp(1.0, static_cast<int>(std::min<i64>(by.e, 64))) *
                         (mbits > 62 ? 1e300 : static_cast<double>(by.t[0]));
        if (std::fabs(t) > 4294967296.0) {
            if ((t > 0) != yneg) throw std::overflow_error("pow: result exceeds the exponent range");
            throw std::underflow_error("pow: result is below the exponent range");
        }
        i64 Ey = static_cast<i64>(std::llround(t));
        if (yneg) Ey = -Ey;
        const u64 one = 1;
        out = round_exact(w, neg, &one, 1, Ey, false, r, "pow");
        return true;
    }
    // O != 1: the 2^k-th root of O 2^E first.
    i64 k = by.e < 0 ? -by.e : 0;
    if (k > 0) {
        if (k > 30 || (i64{1} << k) > bx.bits()) return false;  // O >= 3 is no 2^k-th power
        if (bx.e % (i64{1} << k) != 0) return false;
        for (; k > 0; --k) {
            LimbVec R;
            if (isqrt(R, bx.t)) return false;
            bx.t = R;
            bx.e /= 2;
        }
    }
    // The integer power n = m 2^max(ey, 0) of O' 2^E'.
    if (yneg) return false;  // 1 / O'^n is no dyadic rational
    if (by.e > 30 || mbits > 31) return false;
    const i64 n = static_cast<i64>(by.t[0]) << std::max<i64>(by.e, 0);
    if (n * (bx.bits() - 1) > K + 1) return false;
    LimbVec p(1, 1);
    for (i64 i = 0; i < n; ++i) {
        LimbVec q(p.size() + bx.t.size());
        mul(q.data(), p.data(), static_cast<int>(p.size()), bx.t.data(), static_cast<int>(bx.t.size()));
        q.resize(static_cast<std::size_t>(trimmed(q.data(), static_cast<int>(q.size()))));
        p.swap(q);
    }
    out = round_exact(w, neg, p.data(), static_cast<int>(p.size()), bx.e * n, false, r, "pow");
    return true;
}
