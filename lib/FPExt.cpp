// FPExt.cpp: the working-precision values of detail/working/Ext.h.
//
//   LimbBuffer, bits_at, set_top            limb buffers, bit fields, normalisation
//   LimbBuffer, Ext, conversions, ext_round   the values and their ways in and out
//   + - * /, mul_u, div_u, cmp_abs       arithmetic and order
//   ext_sqrt, ext_cbrt                   roots
//   constant_series, constant            ln 2, pi, ln 10, e, 1/ln 2, 1/ln 10
//   cached                               values computed once per limb count
//
// Every result is normalised by set_top, which keeps the top L limbs of an
// exact wider intermediate and so truncates toward zero. The intermediates
// come from the limb kernels of detail/limbs/Limbs.h.

#include "detail/working/Ext.h"

#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace bigfp::detail {

namespace {

i64 floor_div(i64 a, i64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// 64 bits of m[0..L) from bit pos up, zeros outside.
u64 bits_at(const u64* m, int L, i64 pos)
{
    if (pos <= -64 || pos >= 64 * i64{L}) return 0;
    const i64 q = floor_div(pos, 64);
    const int r = static_cast<int>(pos - 64 * q);
    const u64 lo = (q >= 0 && q < L) ? m[q] : 0;
    const u64 hi = (q + 1 >= 0 && q + 1 < L) ? m[q + 1] : 0;
    return r ? (lo >> r) | (hi << (64 - r)) : lo;
}

// r = (t / 2^(64n)) * 2^e, keeping r's L top limbs of t's leading bits.
void set_top(Ext& r, const u64* t, int n, i64 e)
{
    const int L = r.limbs();
    u64* m = r.m();
    int top = n - 1;
    while (top >= 0 && t[top] == 0) --top;
    if (top < 0) {
        for (int i = 0; i < L; ++i) m[i] = 0;
        r.e = 0;
        r.neg = false;
        return;
    }
    const int z = std::countl_zero(t[top]);
    const int both = std::min(L, top);  // result limbs with two source limbs
    if (z == 0) {
        for (int i = 0; i <= both && i < L; ++i) m[L - 1 - i] = t[top - i];
    } else {
        for (int i = 0; i < both; ++i) m[L - 1 - i] = (t[top - i] << z) | (t[top - i - 1] >> (64 - z));
        if (both < L) m[L - 1 - both] = t[0] << z;
    }
    for (int i = top + 1; i < L; ++i) m[L - 1 - i] = 0;
    r.e = e - (64 * i64{n - 1 - top} + z);
}

// dst[0..n) = the top n limbs of a's magnitude (zeros below a's own).
void load_top(u64* dst, int n, const Ext& a)
{
    const int La = a.limbs();
    const u64* m = a.m();
    for (int k = 0; k < n; ++k) {
        const int idx = La - n + k;
        dst[k] = idx >= 0 ? m[idx] : 0;
    }
}

Ext add_signed(const Ext& a, const Ext& b, bool bneg)
{
    const int L = a.limbs();
    if (b.zero()) return a;
    if (a.zero()) {
        Ext r = resized(b, L);
        r.neg = bneg;
        return r;
    }
    const bool swap = cmp_abs(a, b) < 0;
    const Ext& x = swap ? b : a;
    const Ext& y = swap ? a : b;
    const bool xneg = swap ? bneg : a.neg;
    const bool yneg = swap ? a.neg : bneg;
    // One guard limb below x's L, in the frame of x: value = X 2^(x.e - 64n).
    // y's top n limbs are shifted right by d = x.e - y.e, so operands within
    // a limb of each other align exactly.
    const int n = L + 1;
    LimbBuffer X(n + 1, Uninit{}), S(n, Uninit{}), Y(n, Uninit{});
    load_top(X.data(), n, x);
    const i64 d = x.e - y.e;
    if (d < 64 * i64{n}) {
        load_top(S.data(), n, y);
        const int q = static_cast<int>(d >> 6), sh = static_cast<int>(d & 63);
        int k = 0;
        for (; k + q + 1 < n; ++k) Y[k] = sh ? (S[k + q] >> sh) | (S[k + q + 1] << (64 - sh)) : S[k + q];
        Y[k++] = S[n - 1] >> sh;
        for (; k < n; ++k) Y[k] = 0;
    } else {
        for (int k = 0; k < n; ++k) Y[k] = 0;
    }
    Ext r(L);
    if (xneg == yneg) {
        X[n] = add_n(X.data(), X.data(), Y.data(), n);
        set_top(r, X.data(), n + 1, x.e + 64);
    } else {
        sub_n(X.data(), X.data(), Y.data(), n);  // |x| >= |y|: no borrow out
        set_top(r, X.data(), n, x.e);
    }
    if (!r.zero()) r.neg = xneg;
    return r;
}

}  // namespace

// ---- LimbBuffer, Ext ------------------------------------------------------------------

LimbBuffer::LimbBuffer(int n, Uninit) : p_(local_)
{
    if (n > kCapacity) {
        heap_.reset(new u64[static_cast<std::size_t>(n)]);
        p_ = heap_.get();
    }
}

LimbBuffer::LimbBuffer(int n) : LimbBuffer(n, Uninit{}) { std::fill(p_, p_ + n, u64{0}); }

// ---- Conversions -----------------------------------------------------------------------

// M 2^E with M of N bits, top bit at N - 2: m = M 2^(64L - N + 1) and
// e = E + N - 1.
Ext ext_of(const BigFP& x, int L)
{
    Ext r(L);
    if (is_zero(x)) return r;
    const BigInt& M = x.GetMantissa();
    const int N = 8 * M.GetSize();
    const int count = (N + 63) / 64;
    LimbBuffer t(count);
    mantissa_limbs(M, t.data(), count);
    set_top(r, t.data(), count, 64 * i64{count} + (i64{x.GetExponent()} - FP_BIAS));
    r.neg = x.GetSign() != 0;
    return r;
}

Ext ext_u64(u64 v, int L)
{
    Ext r(L);
    if (v == 0) return r;
    const int z = std::countl_zero(v);
    r.m()[L - 1] = v << z;
    r.e = 64 - z;
    return r;
}

Ext ext_double(double d, int L)
{
    Ext r(L);
    if (d == 0.0) return r;
    int q = 0;
    const double f = std::frexp(std::fabs(d), &q);  // |d| = f 2^q, f in [1/2, 1)
    r.m()[L - 1] = static_cast<u64>(std::ldexp(f, 64));
    r.e = q;
    r.neg = d < 0;
    return r;
}

Ext ext_integer(const u64* t, int n, i64 scale, int L)
{
    Ext r(L);
    set_top(r, t, n, scale + 64 * i64{n});
    return r;
}

Ext resized(const Ext& a, int L)
{
    if (a.limbs() == L) return a;
    Ext r(L);
    if (a.zero()) return r;
    const int La = a.limbs();
    for (int i = 0; i < L && i < La; ++i) r.m()[L - 1 - i] = a.m()[La - 1 - i];
    r.e = a.e;
    r.neg = a.neg;
    return r;
}

// The N - 1 bits of the normal form, K = N - 1: kept = floor(m / 2^(P - K)),
// plus one when the first dropped bit is set; a carry to 2^K halves it.
BigFP ext_round(const Ext& a, int w, const char* fn)
{
    BigFP r(w, 0);
    if (a.zero()) return r;
    const int L = a.limbs();
    const int N = 8 * (w - 4);
    const int K = N - 1;
    const int count = K / 64 + 1;
    LimbBuffer t(count + 1);
    const i64 sh = 64 * i64{L} - K;
    for (int k = 0; k < count; ++k) t[k] = bits_at(a.m(), L, sh + 64 * i64{k});  // below 2^K
    i64 e = a.e;
    if (sh >= 1 && ((bits_at(a.m(), L, sh - 1) & 1) != 0)) {
        for (int k = 0; k <= count; ++k)
            if (++t[k] != 0) break;
        if ((bits_at(t.data(), count + 1, K) & 1) != 0) {  // 2^K: the next binade
            std::fill(t.data(), t.data() + count + 1, u64{0});
            t[(K - 1) / 64] = u64{1} << ((K - 1) % 64);
            ++e;
        }
    }
    // value = kept 2^(e - K)
    const i64 biased = e - K + FP_BIAS;
    if (biased > INT_MAX) throw std::overflow_error(std::string(fn) + ": result exceeds the exponent range");
    if (biased < 1) throw std::underflow_error(std::string(fn) + ": result is below the exponent range");
    set_mantissa_limbs(mantissa_of(r), t.data(), count);
    sign_of(r) = a.neg ? 1 : 0;
    exponent_of(r) = static_cast<int>(biased);
    return r;
}

double to_double(const Ext& a)
{
    if (a.zero()) return 0.0;
    const i64 x = std::clamp<i64>(a.e - 64, -4000, 4000);
    const double d = std::ldexp(static_cast<double>(a.m()[a.limbs() - 1]), static_cast<int>(x));
    return a.neg ? -d : d;
}

double top_double(const Ext& a)
{
    if (a.zero()) return 0.0;
    const double d = std::ldexp(static_cast<double>(a.m()[a.limbs() - 1]), -64);
    return a.neg ? -d : d;
}

// ---- Arithmetic ------------------------------------------------------------------------

Ext operator+(const Ext& a, const Ext& b) { return add_signed(a, b, b.neg); }
Ext operator-(const Ext& a, const Ext& b) { return add_signed(a, b, !b.neg); }

Ext operator*(const Ext& a, const Ext& b)
{
    const int L = a.limbs(), Lb = b.limbs();
    Ext r(L);
    if (a.zero() || b.zero()) return r;
    const int n = L + Lb;
    LimbBuffer t(n, Uninit{});
    mul(t.data(), a.m(), L, b.m(), Lb);
    set_top(r, t.data(), n, a.e + b.e);
    r.neg = a.neg != b.neg;
    return r;
}

// q = floor(A 2^(64(Lb+1)) / B) has L + 2 limbs (the top one 0 or 1), and
// a / b = q 2^(-64(L+1)) 2^(ea - eb).
Ext operator/(const Ext& a, const Ext& b)
{
    const int L = a.limbs(), Lb = b.limbs();
    if (b.zero()) throw std::domain_error("BigFP: division by zero");
    Ext r(L);
    if (a.zero()) return r;
    const int m = L + 1;
    LimbBuffer u(m + Lb + 1), q(m + 1);
    std::copy(a.m(), a.m() + L, u.data() + Lb + 1);
    divrem_normalized(q.data(), u.data(), m, b.m(), Lb);
    set_top(r, q.data(), m + 1, a.e - b.e + 64);
    r.neg = a.neg != b.neg;
    return r;
}

Ext mul_u(const Ext& a, u64 k)
{
    const int L = a.limbs();
    Ext r(L);
    if (a.zero() || k == 0) return r;
    LimbBuffer t(L + 1, Uninit{});
    t[L] = mul_1(t.data(), a.m(), L, k);
    set_top(r, t.data(), L + 1, a.e + 64);
    r.neg = a.neg;
    return r;
}

// q = floor(m 2^64 / k): one limb of quotient below a's limbs.
Ext div_u(const Ext& a, u64 k)
{
    const int L = a.limbs();
    Ext r(L);
    if (a.zero()) return r;
    LimbBuffer q(L + 1, Uninit{});
    const Divisor1 d(k);
    const u64 rem = divrem_1(q.data() + 1, a.m(), L, d);
    const u64 zero = 0;
    divrem_1(q.data(), &zero, 1, d, rem);
    set_top(r, q.data(), L + 1, a.e);
    r.neg = a.neg;
    return r;
}

Ext ldexp(Ext a, i64 k)
{
    if (!a.zero()) a.e += k;
    return a;
}

Ext negated(Ext a)
{
    if (!a.zero()) a.neg = !a.neg;
    return a;
}

int cmp_abs(const Ext& a, const Ext& b)
{
    if (a.zero() || b.zero()) return a.zero() ? (b.zero() ? 0 : -1) : 1;
    if (a.e != b.e) return a.e < b.e ? -1 : 1;
    const int La = a.limbs(), Lb = b.limbs();
    for (int k = 0; k < std::max(La, Lb); ++k) {
        const u64 x = k < La ? a.m()[La - 1 - k] : 0;
        const u64 y = k < Lb ? b.m()[Lb - 1 - k] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// ---- Roots -------------------------------------------------------------------------------

namespace {

// The limbs a Newton step needs when its result reaches `want` correct bits.
int step_limbs(int want, int L) { return std::min(L, (want + 8 + 63) / 64); }

}  // namespace

// a = f 2^e with f in [1/2, 1); for odd e, f is doubled: sqrt a = sqrt(f) 2^(e/2).
// r ~ 1/sqrt a by Newton's iteration r <- r + r (1 - a r^2) / 2, each step at
// the limbs its doubled accuracy needs, until r holds about P/2 bits; then
// s = a r and one step s <- s + r (a - s^2) / 2 (Karp and Markstein), whose
// error is 1.5 d^2 for a relative error d of r, and whose residual a - s^2,
// near 2^-(P/2) a, costs the correction only its last bits.
Ext ext_sqrt(const Ext& a)
{
    const int L = a.limbs();
    if (a.zero()) return Ext(L);
    const bool odd = (a.e & 1) != 0;
    const double f = std::fabs(top_double(a)) * (odd ? 2.0 : 1.0);
    Ext r = ext_double(1.0 / std::sqrt(f), 1);
    r.e -= (a.e - (odd ? 1 : 0)) / 2;
    const i64 P = 64 * i64{L};
    i64 bits = 50;
    while (bits < P / 2 + 4) {
        const i64 want = 2 * bits - 2;
        const int Lk = step_limbs(static_cast<int>(std::min<i64>(want, P)), L);
        r = resized(r, Lk);
        const Ext eps = ext_u64(1, Lk) - resized(a, Lk) * (r * r);
        r = r + ldexp(r * eps, -1);
        bits = std::min<i64>(want, 64 * i64{Lk} - 8);
    }
    r = resized(r, L);
    Ext s = abs(a) * r;
    const Ext d = abs(a) - s * s;
    s = s + ldexp(r * d, -1);
    s.neg = false;
    return s;
}

// a = f 2^(3q) with f = |a| 2^-3q in [1/2, 4); Newton on y^3 = f.
Ext ext_cbrt(const Ext& a)
{
    const int L = a.limbs();
    if (a.zero()) return Ext(L);
    const i64 q = floor_div(a.e, 3);
    Ext f = abs(a);
    f.e = a.e - 3 * q;  // 0, 1 or 2
    Ext y = ext_double(std::cbrt(std::ldexp(top_double(f), static_cast<int>(f.e))), 1);
    int bits = 50;
    for (;;) {
        const int want = 2 * bits;
        const int Lk = step_limbs(want, L);
        y = resized(y, Lk);
        const Ext y2 = y * y;
        y = div_u(ldexp(y, 1) + resized(f, Lk) / y2, 3);
        bits = std::min(want - 2, 64 * Lk - 4);
        if (Lk == L && bits >= 64 * L - 4) break;
    }
    y.e += q;
    y.neg = a.neg;
    return y;
}

// ---- Constants ---------------------------------------------------------------------------

namespace {

// Fixed point with F fraction limbs and one integer limb: value = X / 2^(64F).
class Fixed {
public:
    explicit Fixed(int F) : F_(F), x_(F + 1) {}
    Fixed(const Fixed& o) : F_(o.F_), x_(F_ + 1) { std::copy(o.x_.data(), o.x_.data() + F_ + 1, x_.data()); }
    Fixed& operator=(const Fixed& o)
    {
        std::copy(o.x_.data(), o.x_.data() + F_ + 1, x_.data());
        return *this;
    }
    // 1 / q, truncated.
    static Fixed reciprocal(int F, u64 q)
    {
        Fixed r(F);
        r.x_[F] = 1;
        r.div(q);
        return r;
    }
    bool zero()
    {
        for (int i = 0; i <= F_; ++i)
            if (x_[i]) return false;
        return true;
    }
    void div(u64 d)
    {
        u128 rem = 0;
        for (int i = F_; i >= 0; --i) {
            const u128 num = (rem << 64) | x_[i];
            x_[i] = static_cast<u64>(num / d);
            rem = num % d;
        }
    }
    void mul(u64 k)
    {
        u64 c = 0;
        for (int i = 0; i <= F_; ++i) {
            const u128 p = u128{x_[i]} * k + c;
            x_[i] = static_cast<u64>(p);
            c = static_cast<u64>(p >> 64);
        }
    }
    void add(const Fixed& o, bool subtract)
    {
        u64 c = 0;
        for (int i = 0; i <= F_; ++i) {
            if (subtract) {
                const u64 a = x_[i], b = o.x_[i];
                const u64 d = a - b;
                const u64 b1 = a < b;
                x_[i] = d - c;
                c = b1 | (d < c);
            } else {
                const u128 s = u128{x_[i]} + o.x_[i] + c;
                x_[i] = static_cast<u64>(s);
                c = static_cast<u64>(s >> 64);
            }
        }
    }
    Ext to_ext(int L)
    {
        Ext r(L);
        set_top(r, x_.data(), F_ + 1, 64);
        return r;
    }

private:
    int F_;
    LimbBuffer x_;
};

// sum_k (+-1)^k / ((2k+1) q^(2k+1)): atanh(1/q), or atan(1/q) when alternating.
// Each term is within 3 units of the last place; the sum of T terms within 3T.
Fixed inverse_series(int F, u64 q, bool alternating)
{
    Fixed sum(F), p = Fixed::reciprocal(F, q);
    for (u64 k = 0; !p.zero(); ++k) {
        Fixed t(p);
        t.div(2 * k + 1);
        sum.add(t, alternating && (k % 2));
        p.div(q * q);
    }
    return sum;
}

// The table: each constant truncated toward zero to 2560 bits, most
// significant limb first, as constant_series writes it at kConstantLimbs.
#include "detail/working/ExtConstants.inc"

const u64* table_of(Constant c)
{
    switch (c) {
    case Constant::Ln2: return kLn2Limbs;
    case Constant::Pi: return kPiLimbs;
    case Constant::Ln10: return kLn10Limbs;
    case Constant::E: return kELimbs;
    case Constant::Log2E: return kLog2ELimbs;
    case Constant::Log10E: return kLog10ELimbs;
    }
    return kLn2Limbs;
}

// The exponent of each constant: value = (m / 2^P) 2^e.
i64 exponent_of_constant(Constant c)
{
    switch (c) {
    case Constant::Ln2: return 0;      // 0.693
    case Constant::Pi: return 2;       // 3.14
    case Constant::Ln10: return 2;     // 2.30
    case Constant::E: return 2;        // 2.72
    case Constant::Log2E: return 1;    // 1.44
    case Constant::Log10E: return -1;  // 0.434
    }
    return 0;
}

}  // namespace

Ext constant_series(Constant c, int L)
{
    const int F = L + 2;
    switch (c) {
    case Constant::Ln2: {
        Fixed s = inverse_series(F, 3, false);
        s.mul(2);
        return s.to_ext(L);
    }
    case Constant::Pi: {
        Fixed a = inverse_series(F, 5, true), b = inverse_series(F, 239, true);
        a.mul(16);
        b.mul(4);
        a.add(b, true);
        return a.to_ext(L);
    }
    case Constant::Ln10: {
        Fixed a = inverse_series(F, 3, false), b = inverse_series(F, 9, false);
        a.mul(6);
        b.mul(2);
        a.add(b, false);
        return a.to_ext(L);
    }
    case Constant::E: {
        Fixed s(F), p(F);
        p = Fixed::reciprocal(F, 1);
        s = p;
        for (u64 k = 1;; ++k) {
            p.div(k);
            if (p.zero()) break;
            s.add(p, false);
        }
        return s.to_ext(L);
    }
    case Constant::Log2E:
    case Constant::Log10E: {
        const Ext d = constant_series(c == Constant::Log2E ? Constant::Ln2 : Constant::Ln10, L + 2);
        return resized(ext_u64(1, L + 2) / d, L);
    }
    }
    return Ext(L);
}

// Beyond the table each constant is constant_series(c, L), computed once per L.
Ext constant(Constant c, int L)
{
    if (L > kConstantLimbs)
        return cached(static_cast<int>(c), L, [](int id, int n) { return constant_series(static_cast<Constant>(id), n); });
    Ext r(L);
    const u64* t = table_of(c);
    for (int i = 0; i < L; ++i) r.m()[L - 1 - i] = t[i];
    r.e = exponent_of_constant(c);
    return r;
}

// ---- cached ---------------------------------------------------------------------------------

Ext cached(int id, int L, Ext (*make)(int id, int L))
{
    if (L > kCachedLimbs) return make(id, L);
    static std::mutex lock;
    static std::map<std::pair<int, int>, Ext> values;
    const std::pair<int, int> key{id, L};
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto it = values.find(key);
        if (it != values.end()) return it->second;
    }
    Ext v = make(id, L);
    const std::lock_guard<std::mutex> hold(lock);
    return values.emplace(key, std::move(v)).first->second;
}

}  // namespace bigfp::detail
