// Int.cpp: fixed-width two's-complement integers.
//
// Layers: digit-string kernels on raw byte arrays (anonymous namespace, each
// with its operand shape and aliasing rule), then the operators, which only
// size their result and call a kernel. Multiplication and division convert to
// 32-bit limbs; everything else works on bytes.

#include "Int.h"

#include "detail/NearestDouble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Private access for the kernels and operators of this file.
struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return x.digits; }
    static const std::uint8_t* d(const BigInt& x) { return x.digits; }
};

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

const u8* dg(const BigInt& x) { return BigIntRep::d(x); }
u8* dg(BigInt& x) { return BigIntRep::d(x); }

bool is_neg(const BigInt& x) { return (x.HighByte() & 0x80) != 0; }
u8 fill_of(const BigInt& x) { return is_neg(x) ? 0xFF : 0x00; }

// A read-only digit string of n bytes, extended above its top by `fill`
// (0x00 or 0xFF): the sign-extended reading of a value at any width.
struct View {
    const u8* p;
    int n;
    u8 fill;
    u8 operator[](long i) const { return i < n ? p[i] : fill; }
};

View view(const BigInt& x) { return View{dg(x), x.GetSize(), fill_of(x)}; }

// Little-endian 64-bit load and store of 8 digits.
u64 load64(const u8* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        u64 v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        u64 v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
}

void store64(u8* p, u64 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
    }
}

// p[0..n) = the low n digits of the reading v.
void copy_extended(u8* p, View v, int n)
{
    const int k = std::min(n, v.n);
    std::memcpy(p, v.p, static_cast<std::size_t>(k));
    if (n > k) std::memset(p + k, v.fill, static_cast<std::size_t>(n - k));
}

// ---- byte kernels ------------------------------------------------------------
// r[0..n) = (a + b) mod 256^n; r may alias a.p or b.p only when the alias
// has at least n digits.
void add_n(u8* r, View a, View b, int n)
{
    unsigned c = 0;
    int i = 0;
    const int direct = std::min({n, a.n, b.n});
    for (; i + 8 <= direct; i += 8) {
        const u64 x = load64(a.p + i), y = load64(b.p + i);
        const u64 t = x + y;
        const u64 sum = t + c;
        c = static_cast<unsigned>((t < x) | (sum < t));
        store64(r + i, sum);
    }
    for (; i < n; ++i) {
        unsigned s = unsigned{a[i]} + b[i] + c;
        r[i] = static_cast<u8>(s);
        c = s >> 8;
    }
}

// r[0..n) = (a - b) mod 256^n; same aliasing rule as add_n.
void sub_n(u8* r, View a, View b, int n)
{
    unsigned borrow = 0;
    int i = 0;
    const int direct = std::min({n, a.n, b.n});
    for (; i + 8 <= direct; i += 8) {
        const u64 x = load64(a.p + i), y = load64(b.p + i);
        const u64 t = x - y;
        const u64 diff = t - borrow;
        borrow = static_cast<unsigned>((x < y) | (t < borrow));
        store64(r + i, diff);
    }
    for (; i < n; ++i) {
        int d = int{a[i]} - int{b[i]} - static_cast<int>(borrow);
        borrow = d < 0;
        r[i] = static_cast<u8>(d + (borrow ? 256 : 0));
    }
}

// r[0..n) = (-r) mod 256^n in place.
void neg_n(u8* r, int n)
{
    unsigned c = 1;
    for (int i = 0; i < n; ++i) {
        unsigned s = (~unsigned{r[i]} & 0xFF) + c;
        r[i] = static_cast<u8>(s);
        c = s >> 8;
    }
}

// r[0..n) = (r * m + add) mod 256^n in place, m < 2^31, add < 2^31.
void mul_1_add(u8* r, int n, u32 m, u32 add)
{
    u64 c = add;
    for (int i = 0; i < n; ++i) {
        u64 t = u64{r[i]} * m + c;
        r[i] = static_cast<u8>(t);
        c = t >> 8;
    }
}

// p[0..n) = v sign-extended, n >= 4.
void set_int(u8* p, int n, int v)
{
    const u32 uv = static_cast<u32>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(uv >> (8 * i));
    std::memset(p + 4, v < 0 ? 0xFF : 0x00, static_cast<std::size_t>(n - 4));
}

bool is_zero_n(const u8* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// ---- limb kernels (32-bit limbs, least significant first) --------------------
using Limbs = std::vector<u32>;

// The low 4*L bytes of the reading v, as L limbs.
void to_limbs(u32* out, View v, int L)
{
    int i = 0;
    for (; 4 * i + 4 <= v.n && i < L; ++i) {
        const u8* p = v.p + 4 * i;
        out[i] = u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
    }
    for (; i < L; ++i) {
        long b = 4L * i;
        out[i] = u32{v[b]} | (u32{v[b + 1]} << 8) | (u32{v[b + 2]} << 16) | (u32{v[b + 3]} << 24);
    }
}

// The low n bytes of the limbs x[0..L), zero above L.
void from_limbs(u8* out, int n, const u32* x, int L)
{
    int i = 0;
    for (; i + 4 <= n && i / 4 < L; i += 4) {
        const u32 v = x[i / 4];
        out[i] = static_cast<u8>(v);
        out[i + 1] = static_cast<u8>(v >> 8);
        out[i + 2] = static_cast<u8>(v >> 16);
        out[i + 3] = static_cast<u8>(v >> 24);
    }
    for (; i < n; ++i) {
        int li = i / 4;
        out[i] = li < L ? static_cast<u8>(x[li] >> (8 * (i % 4))) : u8{0};
    }
}

int trimmed(const u32* x, int L)
{
    while (L > 0 && x[L - 1] == 0) --L;
    return L;
}

// r[0..L) = (a[0..la) * b[0..lb)) mod 2^(32L); r must not alias a or b.
void mullo(u32* r, int L, const u32* a, int la, const u32* b, int lb)
{
    std::fill(r, r + L, 0u);
    for (int i = 0; i < la && i < L; ++i) {
        u64 c = 0;
        const u64 ai = a[i];
        const int jend = std::min(lb, L - i);
        int j = 0;
        for (; j < jend; ++j) {
            u64 t = u64{r[i + j]} + ai * b[j] + c;
            r[i + j] = static_cast<u32>(t);
            c = t >> 32;
        }
        for (int k = i + j; c && k < L; ++k) {
            u64 t = u64{r[k]} + c;
            r[k] = static_cast<u32>(t);
            c = t >> 32;
        }
    }
}

// x[0..L) = floor(x / d) in place, d != 0; returns x mod d.
u32 divrem_1(u32* x, int L, u32 d)
{
    u64 r = 0;
    for (int i = L - 1; i >= 0; --i) {
        const u64 cur = (r << 32) | x[i];
        x[i] = static_cast<u32>(cur / d);
        r = cur % d;
    }
    return static_cast<u32>(r);
}

// Quotient and remainder of u[0..m) by v[0..nv), v[nv-1] != 0 (Knuth's
// algorithm D). q gets m - nv + 1 limbs (or 1 when m < nv), rem gets nv limbs.
void divmod(const u32* u, int m, const u32* v, int nv, Limbs& q, Limbs& rem)
{
    if (m < nv) {
        q.assign(1, 0);
        rem.assign(nv, 0);
        std::copy(u, u + m, rem.begin());
        return;
    }
    if (nv == 1) {
        q.assign(u, u + m);
        rem.assign(1, divrem_1(q.data(), m, v[0]));
        return;
    }
    q.assign(m - nv + 1, 0);
    const int s = std::countl_zero(v[nv - 1]);
    Limbs vn(nv), un(m + 1);
    for (int i = nv - 1; i > 0; --i)
        vn[i] = (v[i] << s) | (s ? static_cast<u32>(u64{v[i - 1]} >> (32 - s)) : 0u);
    vn[0] = v[0] << s;
    un[m] = s ? static_cast<u32>(u64{u[m - 1]} >> (32 - s)) : 0u;
    for (int i = m - 1; i > 0; --i)
        un[i] = (u[i] << s) | (s ? static_cast<u32>(u64{u[i - 1]} >> (32 - s)) : 0u);
    un[0] = u[0] << s;

    const u64 B = u64{1} << 32;
    for (int j = m - nv; j >= 0; --j) {
        u64 num = (u64{un[j + nv]} << 32) | un[j + nv - 1];
        u64 qhat = num / vn[nv - 1];
        u64 rhat = num % vn[nv - 1];
        while (qhat >= B || qhat * vn[nv - 2] > ((rhat << 32) | un[j + nv - 2])) {
            --qhat;
            rhat += vn[nv - 1];
            if (rhat >= B) break;
        }
        // un[j .. j+nv] -= qhat * vn
        std::int64_t borrow = 0;
        u64 carry = 0;
        for (int i = 0; i < nv; ++i) {
            u64 p = qhat * vn[i] + carry;
            carry = p >> 32;
            std::int64_t t = std::int64_t{un[i + j]} - borrow - static_cast<std::int64_t>(p & 0xFFFFFFFFu);
            un[i + j] = static_cast<u32>(t);
            borrow = t < 0 ? 1 : 0;
        }
        std::int64_t t = std::int64_t{un[j + nv]} - borrow - static_cast<std::int64_t>(carry);
        un[j + nv] = static_cast<u32>(t);
        if (t < 0) {  // qhat was one too large: add vn back
            --qhat;
            u64 c = 0;
            for (int i = 0; i < nv; ++i) {
                u64 s2 = u64{un[i + j]} + vn[i] + c;
                un[i + j] = static_cast<u32>(s2);
                c = s2 >> 32;
            }
            un[j + nv] = static_cast<u32>(u64{un[j + nv]} + c);
        }
        q[j] = static_cast<u32>(qhat);
    }
    rem.assign(nv, 0);
    for (int i = 0; i < nv; ++i)
        rem[i] = (un[i] >> s) | (s ? static_cast<u32>(u64{un[i + 1]} << (32 - s)) : 0u);
}

// The magnitude |x| as limbs (the most negative value's magnitude included).
Limbs magnitude(const BigInt& x)
{
    const int n = x.GetSize();
    const int L = (n + 3) / 4;
    Limbs out(L);
    to_limbs(out.data(), view(x), L);  // sign-extended to 32L bits
    if (is_neg(x)) {
        // Two's-complement negation of the limbs; 2^(8n-1) fits 32L bits.
        u64 c = 1;
        for (u32& limb : out) {
            c += u64{~limb};
            limb = static_cast<u32>(c);
            c >>= 32;
        }
    }
    out.resize(trimmed(out.data(), L));
    return out;
}

void check_width(int n, const char* what)
{
    if (n < 4)
        throw std::invalid_argument(std::string(what) + ": width must be at least 4 bytes, got " +
                                    std::to_string(n));
}

// Magnitude's decimal digits, most significant first.
std::string magnitude_decimal(Limbs m)
{
    std::string out;
    int L = trimmed(m.data(), static_cast<int>(m.size()));
    if (L == 0) return "0";
    while (L > 0) {
        u32 r = divrem_1(m.data(), L, 1000000000u);
        L = trimmed(m.data(), L);
        for (int k = 0; k < 9; ++k) {
            out.push_back(static_cast<char>('0' + r % 10));
            r /= 10;
            if (L == 0 && r == 0) break;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Parses [+-]?[0-9]+ into x (width kept), modulo 256^n. False on other text.
bool parse_decimal(const char* s, u8* out, int n)
{
    if (!s) return false;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    if (!*s) return false;
    for (const char* p = s; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    std::fill(out, out + n, u8{0});
    u32 chunk = 0, scale = 1;
    for (const char* p = s; *p; ++p) {
        chunk = chunk * 10 + static_cast<u32>(*p - '0');
        scale *= 10;
        if (scale == 1000000000u) {
            mul_1_add(out, n, scale, chunk);
            chunk = 0;
            scale = 1;
        }
    }
    if (scale > 1) mul_1_add(out, n, scale, chunk);
    if (neg) neg_n(out, n);
    return true;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

BigInt::BigInt(int n, int v) : nbytes(n), digits(local)
{
    check_width(n, "BigInt");
    if (n > kInlineBytes) digits = new u8[static_cast<std::size_t>(n)];
    set_int(digits, n, v);
}

BigInt::BigInt(int n, double d) : BigInt(n, 0)
{
    if (!std::isfinite(d)) throw std::domain_error("BigInt: cannot convert a NaN or infinite double");
    const double a = std::fabs(d);
    if (a < 1.0) return;
    int q = 0;
    const double fr = std::frexp(a, &q);  // a = fr * 2^q, 0.5 <= fr < 1, q >= 1
    const u64 m = static_cast<u64>(std::ldexp(fr, 53));  // a = m * 2^(q-53), exact
    const long shift = long{q} - 53;
    // floor(m * 2^shift): the bits of m from position -shift up, placed at
    // digit positions; bits at 8n and above are dropped (modulo 256^n).
    const long nbits = 8L * n;
    for (long pos = std::max(0L, shift); pos < std::min(nbits, shift + 53); pos += 8 - pos % 8) {
        const long bit = pos - shift;  // bit of m that lands at pos
        const unsigned chunk = static_cast<unsigned>(m >> bit) << (pos % 8);
        digits[pos / 8] = static_cast<u8>(digits[pos / 8] | chunk);
    }
    if (d < 0) neg_n(digits, n);
}

BigInt::BigInt(int n, const char* text) : BigInt(n, 0)
{
    if (!parse_decimal(text, digits, n))
        throw std::invalid_argument(std::string("BigInt: not a decimal integer: \"") + (text ? text : "(null)") +
                                    "\"");
}

BigInt::BigInt(const BigInt& src) : nbytes(src.nbytes), digits(local)
{
    if (nbytes > kInlineBytes) digits = new u8[static_cast<std::size_t>(nbytes)];
    std::memcpy(digits, src.digits, static_cast<std::size_t>(nbytes));
}

BigInt::~BigInt()
{
    if (digits != local) delete[] digits;
}

BigInt& BigInt::operator=(const BigInt& src)
{
    if (&src == this) return *this;
    copy_extended(digits, view(src), nbytes);
    return *this;
}

BigInt& BigInt::operator=(int v)
{
    set_int(digits, nbytes, v);
    return *this;
}

// ---- Accessors ---------------------------------------------------------------

std::uint8_t BigInt::GetDigit(int i) const
{
    if (i < 0 || i >= nbytes)
        throw std::out_of_range("BigInt::GetDigit: index " + std::to_string(i) + " outside width " +
                                std::to_string(nbytes));
    return digits[i];
}

int BigInt::LeadingEqualBits() const
{
    if (digits[nbytes - 1] & 0x80) return 0;
    int count = 0;
    int i = nbytes - 1;
    while (i > 0 && digits[i] == 0) {
        count += 8;
        --i;
    }
    return count + std::countl_zero(digits[i]);
}

void BigInt::Dump(std::ostream& os) const
{
    std::string line = std::to_string(nbytes) + ":";
    for (int i = nbytes - 1; i >= 0; --i) {
        line += ' ';
        line += std::to_string(digits[i]);
    }
    os << line << std::endl;
}

// ---- Width changes -----------------------------------------------------------

BigInt DoubleSize(const BigInt& a)
{
    if (a.GetSize() > std::numeric_limits<int>::max() / 2)
        throw std::length_error("DoubleSize: width " + std::to_string(a.GetSize()) + " cannot be doubled");
    BigInt r(2 * a.GetSize(), 0);
    r = a;
    return r;
}

BigInt HalfSize(const BigInt& a)
{
    if (a.GetSize() < 8)
        throw std::invalid_argument("HalfSize: width must be at least 8 bytes, got " + std::to_string(a.GetSize()));
    BigInt r(a.GetSize() / 2, 0);
    std::memcpy(dg(r), dg(a), static_cast<std::size_t>(r.GetSize()));
    return r;
}

int intExtract(const BigInt& a)
{
    const u8* p = dg(a);
    return static_cast<int>(u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24));
}

// ---- Shifts ------------------------------------------------------------------
namespace {

// floor(a / 2^s) for 0 <= s; counts of 8n or more give the fill.
BigInt shift_right(const BigInt& a, std::int64_t s)
{
    const int n = a.GetSize();
    BigInt r(n, 0);
    const View v = view(a);
    u8* out = dg(r);
    if (s >= 8L * n) {
        std::memset(out, v.fill, static_cast<std::size_t>(n));
        return r;
    }
    const int q = static_cast<int>(s / 8);
    const int m = static_cast<int>(s % 8);
    if (m == 0) {
        std::memcpy(out, v.p + q, static_cast<std::size_t>(n - q));
        std::memset(out + n - q, v.fill, static_cast<std::size_t>(q));
        return r;
    }
    int i = 0;
    for (; q + i + 8 < n; i += 8)  // eight result digits from digits q+i .. q+i+8
        store64(out + i, (load64(v.p + q + i) >> m) | (u64{v.p[q + i + 8]} << (64 - m)));
    for (; q + i + 1 < n; ++i) out[i] = static_cast<u8>(((unsigned{v.p[q + i + 1]} << 8) | v.p[q + i]) >> m);
    for (; i < n; ++i) {
        const unsigned lo = v[q + i], hi = v[q + i + 1];
        out[i] = static_cast<u8>(((hi << 8) | lo) >> m);
    }
    return r;
}

// a * 2^s modulo 256^n for 0 <= s; counts of 8n or more give 0.
BigInt shift_left(const BigInt& a, std::int64_t s)
{
    const int n = a.GetSize();
    BigInt r(n, 0);
    if (s >= 8L * n) return r;
    const u8* p = dg(a);
    u8* out = dg(r);
    const int q = static_cast<int>(s / 8);
    const int m = static_cast<int>(s % 8);
    if (m == 0) {
        std::memcpy(out + q, p, static_cast<std::size_t>(n - q));
        return r;
    }
    out[q] = static_cast<u8>(p[0] << m);
    int i = q + 1;
    for (; i + 8 <= n; i += 8)  // eight result digits from digits i-q-1 .. i-q+7
        store64(out + i, (load64(p + i - q) << m) | (u64{p[i - q - 1]} >> (8 - m)));
    for (; i < n; ++i) out[i] = static_cast<u8>((((unsigned{p[i - q]} << 8) | p[i - q - 1]) << m) >> 8);
    return r;
}

}  // namespace

BigInt operator>>(const BigInt& a, int s)
{
    return s < 0 ? shift_left(a, -std::int64_t{s}) : shift_right(a, s);
}

BigInt operator<<(const BigInt& a, int s)
{
    return s < 0 ? shift_right(a, -std::int64_t{s}) : shift_left(a, s);
}

// ---- Arithmetic --------------------------------------------------------------

BigInt operator+(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    add_n(dg(r), view(a), view(b), a.GetSize());
    return r;
}

BigInt operator-(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    sub_n(dg(r), view(a), view(b), a.GetSize());
    return r;
}

BigInt operator*(const BigInt& a, const BigInt& b)
{
    const int w = static_cast<int>((std::int64_t{a.GetSize()} + b.GetSize()) / 2);
    BigInt r(w, 0);
    const int L = (w + 3) / 4;
    constexpr int kStack = 64;
    std::array<u32, 3 * kStack> stack_buf;
    std::vector<u32> heap_buf;
    u32* buf = stack_buf.data();
    if (L > kStack) {
        heap_buf.resize(3 * static_cast<std::size_t>(L));
        buf = heap_buf.data();
    }
    u32* la = buf;
    u32* lb = buf + L;
    u32* lr = buf + 2 * L;
    to_limbs(la, view(a), L);
    to_limbs(lb, view(b), L);
    mullo(lr, L, la, trimmed(la, L), lb, trimmed(lb, L));
    from_limbs(dg(r), w, lr, L);
    return r;
}

namespace {

// q = trunc(a / b) at a's width, rem = a - b*q at a's width.
void divide(const BigInt& a, const BigInt& b, BigInt* q, BigInt* rem)
{
    if (is_zero_n(dg(a), a.GetSize())) return;  // 0 / b = 0 and 0 % b = 0 for every b
    if (is_zero_n(dg(b), b.GetSize())) throw std::domain_error("BigInt: division by zero");
    const Limbs ma = magnitude(a), mb = magnitude(b);
    Limbs lq, lr;
    divmod(ma.data(), static_cast<int>(ma.size()), mb.data(), static_cast<int>(mb.size()), lq, lr);
    const int n = a.GetSize();
    if (q) {
        from_limbs(dg(*q), n, lq.data(), static_cast<int>(lq.size()));
        if (is_neg(a) != is_neg(b)) neg_n(dg(*q), n);
    }
    if (rem) {
        from_limbs(dg(*rem), n, lr.data(), static_cast<int>(lr.size()));
        if (is_neg(a)) neg_n(dg(*rem), n);
    }
}

}  // namespace

BigInt operator/(const BigInt& a, const BigInt& b)
{
    BigInt q(a.GetSize(), 0);
    divide(a, b, &q, nullptr);
    return q;
}

BigInt operator%(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    divide(a, b, nullptr, &r);
    return r;
}

BigInt div_help(const BigInt& a, const BigInt& b)
{
    if (is_neg(a) || is_neg(b)) throw std::invalid_argument("div_help: operands must be non-negative");
    // The divisor must be positive even when the dividend is zero, where
    // operator/ would return 0 without looking at it.
    if (is_zero_n(dg(b), b.GetSize())) throw std::domain_error("div_help: division by zero");
    return a / b;
}

// Int on the left: v is sign-extended to b's width.
BigInt operator+(int v, const BigInt& b) { return BigInt(b.GetSize(), v) + b; }
BigInt operator-(int v, const BigInt& b) { return BigInt(b.GetSize(), v) - b; }
BigInt operator*(int v, const BigInt& b) { return BigInt(b.GetSize(), v) * b; }
BigInt operator/(int v, const BigInt& b) { return BigInt(b.GetSize(), v) / b; }
BigInt operator%(int v, const BigInt& b) { return BigInt(b.GetSize(), v) % b; }

// Int on the right: v is sign-extended to a's width.
BigInt operator+(const BigInt& a, int v) { return a + BigInt(a.GetSize(), v); }
BigInt operator-(const BigInt& a, int v) { return a - BigInt(a.GetSize(), v); }
BigInt operator*(const BigInt& a, int v) { return a * BigInt(a.GetSize(), v); }
BigInt operator/(const BigInt& a, int v) { return a / BigInt(a.GetSize(), v); }
BigInt operator%(const BigInt& a, int v) { return a % BigInt(a.GetSize(), v); }

// ---- Comparison --------------------------------------------------------------
namespace {

// -1, 0 or 1 as a < b, a == b, a > b by true signed value.
int compare(const BigInt& a, const BigInt& b)
{
    const bool na = is_neg(a), nb = is_neg(b);
    if (na != nb) return na ? -1 : 1;
    const View va = view(a), vb = view(b);
    for (long i = std::max(a.GetSize(), b.GetSize()) - 1; i >= 0; --i) {
        if (va[i] != vb[i]) return va[i] < vb[i] ? -1 : 1;
    }
    return 0;
}

int compare(int v, const BigInt& b)
{
    return compare(BigInt(4, v), b);
}

}  // namespace

int operator==(const BigInt& a, const BigInt& b) { return compare(a, b) == 0; }
int operator!=(const BigInt& a, const BigInt& b) { return compare(a, b) != 0; }
int operator<(const BigInt& a, const BigInt& b) { return compare(a, b) < 0; }
int operator>(const BigInt& a, const BigInt& b) { return compare(a, b) > 0; }
int operator<=(const BigInt& a, const BigInt& b) { return compare(a, b) <= 0; }
int operator>=(const BigInt& a, const BigInt& b) { return compare(a, b) >= 0; }

int operator==(int v, const BigInt& b) { return compare(v, b) == 0; }
int operator!=(int v, const BigInt& b) { return compare(v, b) != 0; }
int operator<(int v, const BigInt& b) { return compare(v, b) < 0; }
int operator>(int v, const BigInt& b) { return compare(v, b) > 0; }
int operator<=(int v, const BigInt& b) { return compare(v, b) <= 0; }
int operator>=(int v, const BigInt& b) { return compare(v, b) >= 0; }

int operator==(const BigInt& a, int v) { return compare(v, a) == 0; }
int operator!=(const BigInt& a, int v) { return compare(v, a) != 0; }
int operator<(const BigInt& a, int v) { return compare(v, a) > 0; }
int operator>(const BigInt& a, int v) { return compare(v, a) < 0; }
int operator<=(const BigInt& a, int v) { return compare(v, a) >= 0; }
int operator>=(const BigInt& a, int v) { return compare(v, a) <= 0; }

// ---- Power -------------------------------------------------------------------

BigInt pow(const BigInt& a, int e)
{
    const int n = a.GetSize();
    if (e < 0) {
        if (a == 0) throw std::domain_error("pow: zero to a negative power");
        if (a == 1) return BigInt(n, 1);
        if (a == -1) return BigInt(n, (e % 2) ? -1 : 1);
        return BigInt(n, 0);
    }
    BigInt result(n, 1);
    BigInt base = a;
    for (unsigned k = static_cast<unsigned>(e); k; k >>= 1) {
        if (k & 1) result = result * base;
        if (k > 1) base = base * base;
    }
    return result;
}

// ---- Decimal text ------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const BigInt& a)
{
    std::string text = is_neg(a) ? "-" : "";
    text += magnitude_decimal(magnitude(a));
    return os << text;
}

std::istream& operator>>(std::istream& is, BigInt& x)
{
    std::string word;
    if (!(is >> word)) return is;
    BigInt tmp(x.GetSize(), 0);
    if (word.find('\0') != std::string::npos || !parse_decimal(word.c_str(), dg(tmp), tmp.GetSize())) {
        is.setstate(std::ios::failbit);
        return is;
    }
    x = tmp;
    return is;
}

// ---- Other integer types, moves, compound assignment ------------------------------

BigInt::BigInt(int n, Bits64 v) : BigInt(n, 0)
{
    const int k = std::min(n, 8);
    for (int i = 0; i < k; ++i) digits[i] = static_cast<u8>(v.bits >> (8 * i));
    std::memset(digits + k, v.negative ? 0xFF : 0x00, static_cast<std::size_t>(n - k));
}

BigInt::BigInt(BigInt&& src) noexcept : nbytes(src.nbytes), digits(local)
{
    if (src.digits == src.local) {
        std::memcpy(local, src.local, static_cast<std::size_t>(nbytes));
        return;
    }
    digits = src.digits;
    src.nbytes = 4;
    src.digits = src.local;
    std::memset(src.local, 0, 4);
}

BigInt& BigInt::operator=(BigInt&& src) noexcept
{
    if (nbytes == src.nbytes)
        swap(src);
    else
        copy_extended(digits, view(src), nbytes);
    return *this;
}

// Heap arrays change hands; inline digits are exchanged in place, so each
// pointer is re-aimed at its own object's inline array.
void BigInt::swap(BigInt& other) noexcept
{
    if (this == &other) return;
    u8* const mine = digits == local ? nullptr : digits;
    u8* const theirs = other.digits == other.local ? nullptr : other.digits;
    std::swap(local, other.local);
    std::swap(nbytes, other.nbytes);
    digits = theirs ? theirs : local;
    other.digits = mine ? mine : other.local;
}

BigInt& BigInt::operator+=(const BigInt& b) { return *this = *this + b; }
BigInt& BigInt::operator-=(const BigInt& b) { return *this = *this - b; }
BigInt& BigInt::operator*=(const BigInt& b) { return *this = *this * b; }
BigInt& BigInt::operator/=(const BigInt& b) { return *this = *this / b; }
BigInt& BigInt::operator%=(const BigInt& b) { return *this = *this % b; }
BigInt& BigInt::operator+=(int v) { return *this = *this + v; }
BigInt& BigInt::operator-=(int v) { return *this = *this - v; }
BigInt& BigInt::operator*=(int v) { return *this = *this * v; }
BigInt& BigInt::operator/=(int v) { return *this = *this / v; }
BigInt& BigInt::operator%=(int v) { return *this = *this % v; }
BigInt& BigInt::operator<<=(int s) { return *this = *this << s; }
BigInt& BigInt::operator>>=(int s) { return *this = *this >> s; }

// ---- Conversions to built-in types ---------------------------------------------------

BigInt::operator long long() const
{
    // The value fits 8 bytes when every digit above them, and the sign bit of
    // digit 7, repeat the sign.
    const View v = view(*this);
    bool fits = ((v[7] & 0x80) != 0) == is_neg(*this);
    for (int i = 8; i < nbytes && fits; ++i) fits = digits[i] == v.fill;
    if (!fits)
        throw std::overflow_error("BigInt: value is beyond the range of long long");
    u64 bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | v[i];
    return static_cast<long long>(bits);  // two's complement
}

// The top 64 bits of the magnitude, the bits below them folded into a sticky
// bit, then rounded once.
BigInt::operator double() const
{
    const Limbs m = magnitude(*this);
    const int L = static_cast<int>(m.size());
    if (L == 0) return 0.0;
    const long bits = 32L * (L - 1) + std::bit_width(m[L - 1]);
    const long s = std::max(0L, bits - 64);
    const int q = static_cast<int>(s / 32), r = static_cast<int>(s % 32);
    auto limb = [&](int i) { return i < L ? u64{m[i]} : u64{0}; };
    u64 v = (limb(q) | (limb(q + 1) << 32)) >> r;
    if (r) v |= limb(q + 2) << (64 - r);
    bool sticky = (m[q] & ((u32{1} << r) - 1)) != 0;
    for (int i = 0; i < q && !sticky; ++i) sticky = m[i] != 0;
    const double d = bigfp_detail::nearest_double(v | (sticky ? 1 : 0), s);
    if (std::isinf(d)) throw std::overflow_error("BigInt: value is beyond the range of double");
    return is_neg(*this) ? -d : d;
}

// ---- Sign, text and hash -------------------------------------------------------------

BigInt operator-(const BigInt& a) { return 0 - a; }
BigInt operator+(const BigInt& a) { return a; }
BigInt abs(const BigInt& a) { return is_neg(a) ? 0 - a : a; }

std::string to_string(const BigInt& a)
{
    const std::string sign = is_neg(a) ? "-" : "";
    return sign + magnitude_decimal(magnitude(a));
}

// FNV-1a over the digits of the shortest width that holds the value: a top
// digit that only repeats the sign of the one below it is left out.
std::size_t std::hash<BigInt>::operator()(const BigInt& a) const noexcept
{
    const u8* p = dg(a);
    const u8 fill = fill_of(a);
    int n = a.GetSize();
    while (n > 1 && p[n - 1] == fill && ((p[n - 2] ^ fill) & 0x80) == 0) --n;
    u64 h = 14695981039346656037ull;
    for (int i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}
