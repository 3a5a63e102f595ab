// Int.cpp: fixed-width two's-complement integers.
//
//   limb readers, magnitude, Scratch    a BigInt's limbs (detail/digits/IntRep.h) as kernel operands
//   parse_decimal, magnitude_decimal    decimal digits in and out
//   magnitude_text, read_decimal        long text by divide and conquer
//   Construction ... Decimal text       the operations, in the order of Int.h
//
// Every operation works on the value's 64-bit limbs with the kernels of
// detail/limbs/Limbs.h. A width-n value has L = ceil(n / 8) limbs whose 64L bits
// are its two's complement (the bytes above digit n-1 repeat the sign), so
// a sum, difference or product modulo 2^(64L) has the right low 8n bits and
// extend_top then restores the rule above them.

#include "Int.h"

#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/limbs/NearestDouble.h"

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
#include <string_view>
#include <vector>

namespace {

using namespace bigfp::detail;

const u64* lb(const BigInt& x) { return BigIntRep::limbs(x); }
u64* lb(BigInt& x) { return BigIntRep::limbs(x); }
const u8* dg(const BigInt& x) { return BigIntRep::d(x); }
int nl(const BigInt& x) { return BigIntRep::limb_count(x.GetSize()); }
int nl(int n) { return BigIntRep::limb_count(n); }

bool is_neg(const BigInt& x) { return static_cast<std::int64_t>(lb(x)[nl(x) - 1]) < 0; }
u64 fill_of(const BigInt& x) { return is_neg(x) ? ~u64{0} : 0; }

// r = x read at r's width: x's sign-extended limbs, cut to r's, the top
// limb's rule restored; r apart from x.
void assign_extended(BigInt& r, const BigInt& x)
{
    const int L = nl(r), k = std::min(L, nl(x));
    std::copy(lb(x), lb(x) + k, lb(r));
    std::fill(lb(r) + k, lb(r) + L, fill_of(x));
    extend_top(lb(r), r.GetSize());
}

// r = (-1)^negate * m[0..k), at r's width (|value| < 2^(8n) fits).
BIGFP_KERNEL void store_signed(BigInt& r, const u64* m, int k, bool negate)
{
    const int L = nl(r);
    k = std::min(k, L);
    u64* p = lb(r);
    std::copy(m, m + k, p);
    std::fill(p + k, p + L, u64{0});
    if (negate) neg_n(p, p, L);
    extend_top(p, r.GetSize());
}

// out[0..k) = |x| mod 2^(64k) for k <= nl(x) (the most negative value's
// magnitude included, read as unsigned); returns its length without zero
// top limbs.
int magnitude(u64* out, const BigInt& x, int k)
{
    std::copy(lb(x), lb(x) + k, out);
    if (is_neg(x)) neg_n(out, out, k);
    return trimmed(out, k);
}

// Scratch limbs: on the stack up to kStack of them, else on the heap, so that
// the arithmetic on values of the inline widths allocates nothing.
class Scratch {
public:
    explicit Scratch(std::size_t count)
    {
        if (count > kStack) heap.resize(count);
    }
    u64* data() { return heap.empty() ? stack.data() : heap.data(); }

private:
    static constexpr std::size_t kStack = 112;  // division of two 128-byte values: 3 (16 + 16) + 2
    std::array<u64, kStack> stack;
    std::vector<u64> heap;
};

constexpr u64 kTen19 = 10000000000000000000ull;  // the largest power of ten in a limb

// 10^0 .. 10^18.
constexpr std::array<u64, 19> kPowers10 = [] {
    std::array<u64, 19> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = 10 * t[i - 1];
    return t;
}();

// "00" .. "99".
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Writes the k lowest decimal digits of v (leading zeros included) ending
// just before end; returns the first.
char* put_digits(char* end, u64 v, int k)
{
    for (; k >= 2; k -= 2) {
        const u64 q = v / 100;
        const auto pair = static_cast<std::size_t>(v - 100 * q);
        end -= 2;
        end[0] = kDigitPairs[2 * pair];
        end[1] = kDigitPairs[2 * pair + 1];
        v = q;
    }
    if (k) *--end = static_cast<char>('0' + v % 10);
    return end;
}

// The decimal digits of m[0..L), most significant first, written to end
// just before `end` (at most 20 L of them: 64L bits have fewer than
// 19.3 L + 1 digits); returns the first. m is consumed: each division by
// 10^19 gives one chunk of 19 digits from the bottom.
char* magnitude_decimal(u64* m, int L, char* end)
{
    L = trimmed(m, L);
    if (L == 0) {
        *--end = '0';
        return end;
    }
    static const Divisor1 ten19(kTen19);
    while (L > 0) {
        const u64 r = divrem_1(m, m, L, ten19);
        L = trimmed(m, L);
        int k = 19;
        if (L == 0)
            for (k = 1; k < 19 && r >= kPowers10[k]; ++k) {
            }
        end = put_digits(end, r, k);
    }
    return end;
}

// ---- Long decimal text by divide and conquer ----
// Above kTextLimbs limbs a number is split by a power of ten 10^(19 2^i)
// into a quotient and a remainder of about half its length each, and the
// halves are written on their own: the digits of x = q 10^D + r, 0 <= r <
// 10^D, are those of q followed by r's D digits with its leading zeros.
// Text of more than kReadLimbs limbs of digits is read the other way, as
// its halves (down to kTextLimbs limbs) combined by the same powers: the
// one-limb fold is quicker per limb than the division by 10^19, so reading
// starts to split later. Both cuts are where the halves first took less
// time on the development machine. The
// powers are squared from 10^19 once per conversion. With the
// divide-and-conquer division and the subquadratic products the cost is
// some M(n) log n for n limbs instead of n^2. The text of a value is unique,
// so the digits are those of the one-limb loops.
constexpr int kTextLimbs = 40;
constexpr int kReadLimbs = 320;

// 10^(19 2^i) for i = 0 .. count - 1, each trimmed.
std::vector<std::vector<u64>> powers_of_ten(int count)
{
    std::vector<std::vector<u64>> p{{kTen19}};
    while (static_cast<int>(p.size()) < count) {
        const std::vector<u64>& b = p.back();
        const int n = static_cast<int>(b.size());
        std::vector<u64> sq(2 * static_cast<std::size_t>(n));
        std::vector<u64> ws(static_cast<std::size_t>(mul_scratch(n, n)));
        mul(sq.data(), b.data(), n, b.data(), n, ws.data());
        sq.resize(static_cast<std::size_t>(trimmed(sq.data(), 2 * n)));
        p.push_back(std::move(sq));
    }
    return p;
}

// Writes m[0..L) ending just before end, with leading zeros to `width`
// digits when width > 0 (the value has at most width digits then); returns
// the first. m is consumed.
char* decimal_padded(u64* m, int L, char* end, long width,
                     const std::vector<std::vector<u64>>& powers);

// Zeros before first down to end - width.
char* pad_zeros(char* first, char* end, long width)
{
    if (width > 0)
        while (end - first < width) *--first = '0';
    return first;
}

char* decimal_padded(u64* m, int L, char* end, long width, const std::vector<std::vector<u64>>& powers)
{
    L = trimmed(m, L);
    if (L < kTextLimbs) {
        char* first = L == 0 && width > 0 ? end : magnitude_decimal(m, L, end);
        return pad_zeros(first, end, width);
    }
    // The largest power with at most about half of m's limbs: q and r both
    // have some L / 2 limbs.
    int i = 0;
    while (i + 1 < static_cast<int>(powers.size()) && 2 * static_cast<int>(powers[i + 1].size()) <= L + 1) ++i;
    const std::vector<u64>& p = powers[static_cast<std::size_t>(i)];
    const int np = static_cast<int>(p.size());
    const long digits = 19L << i;  // 10^digits == p
    std::vector<u64> q(static_cast<std::size_t>(L - np + 1)), r(static_cast<std::size_t>(np));
    std::vector<u64> work(static_cast<std::size_t>(divrem_large_scratch(L, np)));
    divrem_large(q.data(), r.data(), m, L, p.data(), np, work.data());
    std::vector<u64>().swap(work);
    char* first = decimal_padded(r.data(), np, end, digits, powers);
    return decimal_padded(q.data(), L - np + 1, first, width > 0 ? width - digits : 0, powers);
}

// decimal_padded with the powers that it splits m[0..L) by: 10^(19 2^i)
// has fewer than 2^i + 2 limbs (19 log2 10 < 64), so those of at most
// (L + 1) / 2 limbs.
[[gnu::noinline]] char* long_decimal(u64* m, int L, char* end)
{
    int count = 1;
    while ((1L << count) + 2 <= (L + 1) / 2) ++count;
    return decimal_padded(m, L, end, 0, powers_of_ten(count + 1));
}

// The decimal digits of m[0..L) as magnitude_decimal writes them, by
// divide and conquer above kTextLimbs limbs, for L the length without zero
// top limbs (as magnitude gives it). m is consumed.
BIGFP_KERNEL char* magnitude_text(u64* m, int L, char* end)
{
    if (L < kTextLimbs) return magnitude_decimal(m, L, end);
    return long_decimal(m, L, end);
}

// Calls emit(first, last) with x's decimal text, its sign included, from a
// buffer on the stack for the inline widths.
template <class Emit>
decltype(auto) with_decimal(const BigInt& x, Emit emit)
{
    const int L = nl(x);
    const auto chars = 20 * static_cast<std::size_t>(L) + 1;
    std::array<char, 20 * 16 + 1> stack;
    std::vector<char> heap;
    char* buf = stack.data();
    if (chars > stack.size()) {
        heap.resize(chars);
        buf = heap.data();
    }
    Scratch m(static_cast<std::size_t>(L));
    char* const end = buf + chars;
    char* first = magnitude_text(m.data(), magnitude(m.data(), x, L), end);
    if (is_neg(x)) *--first = '-';
    return emit(first, end);
}

// out[0..L) = the digits s[0..digits) modulo 2^(64L), 19 digits at a time
// folded in with one product by a limb; the product runs over the limbs in
// use only, so a short text costs little at any width. Returns the limbs
// in use.
BIGFP_KERNEL int fold_decimal(const char* s, std::size_t digits, u64* out, int L)
{
    std::fill(out, out + L, u64{0});
    int used = 0;
    std::size_t k = digits % 19 ? digits % 19 : 19;  // the first chunk takes the odd digits
    for (const char* p = s; p != s + digits; k = 19) {
        u64 chunk = 0, scale = 1;
        for (std::size_t i = 0; i < k; ++i, ++p) {
            chunk = chunk * 10 + static_cast<u64>(*p - '0');
            scale *= 10;
        }
        const u64 top = mul_1(out, out, used, scale, chunk);
        if (top && used < L) out[used++] = top;
    }
    return used;
}

// out[0..L) = the digits s[0..digits) modulo 2^(64L), by divide and
// conquer: the last 19 2^i digits (powers[i] = 10^(19 2^i), each kept
// modulo 2^(64L)) and the digits before them are read on their own and
// combined as hi 10^(19 2^i) + lo. Every step is exact modulo 2^(64L), so
// the value is fold_decimal's. Returns the limbs in use.
int read_decimal(const char* s, std::size_t digits, u64* out, int L, const std::vector<std::vector<u64>>& powers)
{
    if (digits < 19 * static_cast<std::size_t>(kTextLimbs)) return fold_decimal(s, digits, out, L);
    int i = 0;
    while (i + 1 < static_cast<int>(powers.size()) && (19UL << (i + 1)) < digits) ++i;
    const std::size_t low = 19UL << i;  // digits / 2 <= low < digits when the powers reach
    // A text of d digits is below 10^d < 2^(64 ceil(d / 19)): the parts'
    // limbs at most.
    const auto limbs_of = [L](std::size_t d) { return static_cast<int>(std::min<std::size_t>(L, (d + 18) / 19)); };
    std::vector<u64> hi(static_cast<std::size_t>(limbs_of(digits - low)));
    const int nh = read_decimal(s, digits - low, hi.data(), limbs_of(digits - low), powers);
    const int nl = read_decimal(s + (digits - low), low, out, limbs_of(low), powers);
    const std::vector<u64>& p = powers[static_cast<std::size_t>(i)];
    const int np = static_cast<int>(p.size());
    if (nh == 0) return nl;
    // out += hi 10^low, modulo 2^(64L).
    std::vector<u64> prod(static_cast<std::size_t>(nh + np));
    std::vector<u64> ws(static_cast<std::size_t>(mul_scratch(nh, np)));
    mul(prod.data(), hi.data(), nh, p.data(), np, ws.data());
    const int n = std::min(L, nh + np);  // out[nl..L) is zero
    std::fill(out + nl, out + n, u64{0});
    add_n(out, out, prod.data(), n);
    return trimmed(out, n);
}

// read_decimal with the powers 10^(19 2^i) of fewer digits than the text
// (its splits), each modulo 2^(64L).
[[gnu::noinline]] void read_long_decimal(const char* s, std::size_t digits, u64* out, int L)
{
    int count = 1;
    while ((19UL << count) < digits) ++count;
    std::vector<std::vector<u64>> powers = powers_of_ten(count);
    for (std::vector<u64>& p : powers)
        if (static_cast<int>(p.size()) > L) p.resize(static_cast<std::size_t>(trimmed(p.data(), L)));
    std::fill(out, out + L, u64{0});
    read_decimal(s, digits, out, L, powers);
}

// Parses [+-]?[0-9]+ into out[0..L) modulo 2^(64L). False on other text.
bool parse_decimal(const char* s, u64* out, int L)
{
    if (!s) return false;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    if (!*s) return false;
    std::size_t digits = 0;
    for (const char* p = s; *p; ++p, ++digits)
        if (*p < '0' || *p > '9') return false;
    // 10^(64L) = 2^(64L) 5^(64L) vanishes modulo 2^(64L): only the last 64L
    // digits bear on the value.
    if (digits > 64 * static_cast<std::size_t>(L)) {
        s += digits - 64 * static_cast<std::size_t>(L);
        digits = 64 * static_cast<std::size_t>(L);
    }
    if (digits < 19 * static_cast<std::size_t>(kReadLimbs) || L < kReadLimbs)
        fold_decimal(s, digits, out, L);
    else
        read_long_decimal(s, digits, out, L);
    if (neg) neg_n(out, out, L);
    return true;
}

// -1, 0, 1 as the sign-extended readings a[0..La) and b[0..Lb) compare.
int compare_limbs(const u64* a, int La, const u64* b, int Lb)
{
    const bool na = static_cast<std::int64_t>(a[La - 1]) < 0, nb = static_cast<std::int64_t>(b[Lb - 1]) < 0;
    if (na != nb) return na ? -1 : 1;
    const u64 fa = na ? ~u64{0} : 0, fb = nb ? ~u64{0} : 0;
    for (int i = std::max(La, Lb) - 1; i >= 0; --i) {
        const u64 x = i < La ? a[i] : fa, y = i < Lb ? b[i] : fb;
        if (x != y) return x < y ? -1 : 1;  // equal signs: the unsigned order is the signed one
    }
    return 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

void bigfp::detail::refuse_int_width(int n, const char* what)
{
    if (n < 4)
        throw std::invalid_argument(std::string(what) + ": width must be at least 4 bytes, got " +
                                    std::to_string(n));
    throw std::length_error(std::string(what) + ": width " + std::to_string(n) + " exceeds the maximum of " +
                            std::to_string(BIGINT_MAX_WIDTH) + " bytes");
}

std::uint64_t* BigInt::heap_limbs(int n, const std::uint64_t* src, int fill)
{
    const auto L = static_cast<std::size_t>(limb_count(n));
    auto* p = new std::uint64_t[L];
    if (src)
        std::memcpy(p, src, 8 * L);
    else
        std::memset(p, fill, 8 * L);
    return p;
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
    // floor(m * 2^shift), modulo 2^(64L): bits that land above digit n-1
    // are replaced by the sign below.
    const int L = nl(n);
    if (shift < 0) {
        limbs[0] = m >> -shift;
    } else if (shift < 64L * L) {
        const int k = static_cast<int>(shift / 64), b = static_cast<int>(shift % 64);
        limbs[k] = m << b;
        if (b && k + 1 < L) limbs[k + 1] = m >> (64 - b);
    }
    if (d < 0) neg_n(limbs, limbs, L);
    extend_top(limbs, n);
}

BigInt::BigInt(int n, const char* text) : BigInt(n, 0)
{
    if (!parse_decimal(text, limbs, nl(n)))
        throw std::invalid_argument(std::string("BigInt: not a decimal integer: \"") + (text ? text : "(null)") +
                                    "\"");
    extend_top(limbs, n);
}

BigInt& BigInt::operator=(const BigInt& src)
{
    if (&src == this) return *this;
    if (moved_ && nbytes != src.nbytes) {
        BigInt copy(src);
        swap(copy);
    } else {
        assign_extended(*this, src);
        moved_ = 0;
    }
    return *this;
}

BigInt& BigInt::operator=(int v)
{
    const int L = nl(nbytes);
    std::fill(limbs, limbs + L, v < 0 ? ~u64{0} : 0);
    limbs[0] = static_cast<u64>(static_cast<std::int64_t>(v));  // n >= 4: the sign fills the bits above
    return *this;
}

// ---- Accessors ---------------------------------------------------------------

std::uint8_t BigInt::GetDigit(int i) const
{
    if (i < 0 || i >= nbytes)
        throw std::out_of_range("BigInt::GetDigit: index " + std::to_string(i) + " outside width " +
                                std::to_string(nbytes));
    return bytes()[i];
}

int BigInt::LeadingEqualBits() const
{
    // Non-negative: the bytes above digit n-1 are zero, a value below 2^(8n).
    return is_neg(*this) ? 0 : leading_zeros(limbs, nl(nbytes), 8 * nbytes);
}

void BigInt::Dump(std::ostream& os) const
{
    std::string line = std::to_string(nbytes) + ":";
    for (int i = nbytes - 1; i >= 0; --i) {
        line += ' ';
        line += std::to_string(bytes()[i]);
    }
    os << line << std::endl;
}

// ---- Width changes -----------------------------------------------------------

BigInt DoubleSize(const BigInt& a)
{
    if (a.GetSize() > BIGINT_MAX_WIDTH / 2)
        throw std::length_error("DoubleSize: width " + std::to_string(a.GetSize()) +
                                " cannot be doubled within the maximum of " + std::to_string(BIGINT_MAX_WIDTH) +
                                " bytes");
    BigInt r(2 * a.GetSize(), 0);
    r = a;
    return r;
}

BigInt HalfSize(const BigInt& a)
{
    if (a.GetSize() < 8)
        throw std::invalid_argument("HalfSize: width must be at least 8 bytes, got " + std::to_string(a.GetSize()));
    BigInt r(a.GetSize() / 2, 0);
    std::copy(lb(a), lb(a) + nl(r), lb(r));
    extend_top(lb(r), r.GetSize());
    return r;
}

int intExtract(const BigInt& a) { return static_cast<int>(static_cast<u32>(lb(a)[0])); }

// ---- Shifts ------------------------------------------------------------------
namespace {

// floor(a / 2^s) for 0 <= s; counts of 8n or more give the fill. The
// arithmetic shift of a sign-extended string is the sign-extended result.
BigInt shift_right(const BigInt& a, std::int64_t s)
{
    BigInt r(a.GetSize(), 0);
    const int L = nl(a);
    const u64 fill = fill_of(a);
    u64* rp = lb(r);
    if (s >= 8 * std::int64_t{a.GetSize()}) {
        std::fill(rp, rp + L, fill);
        return r;
    }
    const int q = static_cast<int>(s / 64), b = static_cast<int>(s % 64);
    std::copy(lb(a) + q, lb(a) + L, rp);
    std::fill(rp + L - q, rp + L, fill);
    if (b) rshift(rp, rp, L, b, fill);
    return r;
}

// a * 2^s modulo 256^n for 0 <= s; counts of 8n or more give 0.
BigInt shift_left(const BigInt& a, std::int64_t s)
{
    BigInt r(a.GetSize(), 0);
    if (s >= 8 * std::int64_t{a.GetSize()}) return r;
    const int L = nl(a);
    const int q = static_cast<int>(s / 64), b = static_cast<int>(s % 64);
    u64* rp = lb(r);
    std::copy(lb(a), lb(a) + (L - q), rp + q);
    if (b) lshift(rp + q, rp + q, L - q, b);
    extend_top(rp, r.GetSize());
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
    const int L = nl(a), k = std::min(L, nl(b));
    u64* rp = lb(r);
    const u64 c = add_n(rp, lb(a), lb(b), k);
    if (k < L) {
        // b's extension: zeros add the carry; ones (2^(64m) - 1) add c - 1.
        if (!is_neg(b))
            add_1(rp + k, lb(a) + k, L - k, c);
        else if (c)
            std::copy(lb(a) + k, lb(a) + L, rp + k);
        else
            sub_1(rp + k, lb(a) + k, L - k, 1);
    }
    extend_top(rp, a.GetSize());
    return r;
}

BigInt operator-(const BigInt& a, const BigInt& b)
{
    BigInt r(a.GetSize(), 0);
    const int L = nl(a), k = std::min(L, nl(b));
    u64* rp = lb(r);
    const u64 borrow = sub_n(rp, lb(a), lb(b), k);
    if (k < L) {
        // b's extension: zeros take the borrow; ones take 1 - borrow off mod 2^(64m), i.e. add it back.
        if (!is_neg(b))
            sub_1(rp + k, lb(a) + k, L - k, borrow);
        else if (borrow)
            std::copy(lb(a) + k, lb(a) + L, rp + k);
        else
            add_1(rp + k, lb(a) + k, L - k, 1);
    }
    extend_top(rp, a.GetSize());
    return r;
}

namespace {

// r[0..L) = a[0..na) * b[0..nb) mod 2^(64L) by Karatsuba's (or Toom-3's)
// whole product cut to L limbs, where that takes less time than mullo's
// rows: the shorter operand at least kKaratsubaLimbs long, and the rows
// that mullo leaves out too few to make up the faster product's gain,
// measured as about 1.5 at 24 limbs, 1.9 at 64 and 2.5 at 128. Both are
// exact modulo 2^(64L), so the limbs are the same. False, r untouched,
// where mullo is faster.
[[gnu::noinline]] bool product_low_long(u64* r, int L, const u64* a, int na, const u64* b, int nb)
{
    const int shorter = std::min(na, nb);
    const double whole = double(na) * nb, cut = std::max(0, na + nb - L);
    const double gain = shorter < 48 ? 1.5 : shorter < 96 ? 1.9 : shorter < 192 ? 2.4 : 3.0;
    if ((whole - cut * cut / 2) * gain <= whole) return false;
    Scratch area(static_cast<std::size_t>(na + nb + mul_scratch(na, nb)));
    u64* p = area.data();
    mul(p, a, na, b, nb, p + na + nb);
    const int k = std::min(L, na + nb);
    std::copy(p, p + k, r);
    std::fill(r + k, r + L, u64{0});
    return true;
}

// r[0..L) = a[0..na) * b[0..nb) mod 2^(64L), na, nb <= L: mullo's rows, or
// product_low_long for long operands.
BIGFP_KERNEL void product_low(u64* r, int L, const u64* a, int na, const u64* b, int nb)
{
    if (std::min(na, nb) >= kKaratsubaLimbs && product_low_long(r, L, a, na, b, nb)) return;
    mullo(r, L, a, na, b, nb);
}

}  // namespace

// The product of the magnitudes modulo 2^(64L), negated when the signs
// differ: congruent to the signed product modulo 2^(8w). Non-negative
// operands are their own magnitudes and are read in place.
BigInt operator*(const BigInt& a, const BigInt& b)
{
    const int w = static_cast<int>((std::int64_t{a.GetSize()} + b.GetSize()) / 2);
    BigInt r(w, 0);
    const int L = nl(w);
    const int ka = std::min(L, nl(a)), kb = std::min(L, nl(b));
    const bool na = is_neg(a), nb = is_neg(b);
    u64* rp = lb(r);
    if (!na && !nb) {
        product_low(rp, L, lb(a), trimmed(lb(a), ka), lb(b), trimmed(lb(b), kb));
    } else {
        Scratch area(static_cast<std::size_t>(ka + kb));
        u64* ma = area.data();
        u64* mb = ma + ka;
        const int ta = magnitude(ma, a, ka), tb = magnitude(mb, b, kb);
        product_low(rp, L, ma, ta, mb, tb);
        if (na != nb) neg_n(rp, rp, L);
    }
    extend_top(rp, w);
    return r;
}

namespace {

// q = trunc(a / b) at a's width, rem = a - b*q at a's width.
void divide(const BigInt& a, const BigInt& b, BigInt* q, BigInt* rem)
{
    if (zero_n(lb(a), nl(a))) return;  // 0 / b = 0 and 0 % b = 0 for every b
    if (zero_n(lb(b), nl(b))) throw std::domain_error("BigInt: division by zero");
    const int La = nl(a), Lb = nl(b);
    // |a|, |b|, the quotient, the remainder and the division's scratch.
    Scratch area(3 * static_cast<std::size_t>(La + Lb) + 2);
    u64* ma = area.data();
    u64* mb = ma + La;
    u64* lq = mb + Lb;    // La + 1 limbs
    u64* lr = lq + La + 1;  // Lb limbs
    u64* work = lr + Lb;  // La + Lb + 1 limbs
    const int m = magnitude(ma, a, La), nv = magnitude(mb, b, Lb);
    int nq = 0, nr = 0;  // the limbs of quotient and remainder that are written
    if (m < nv) {
        std::copy(ma, ma + m, lr);
        nr = m;
    } else if (nv == 1) {
        lr[0] = divrem_1(lq, ma, m, Divisor1(mb[0]));
        nq = m;
        nr = 1;
    } else {
        if (divrem_large_pays(m, nv)) {  // divrem's quotient and remainder, by divide and conquer
            Scratch dc(static_cast<std::size_t>(divrem_large_scratch(m, nv)));
            divrem_large(lq, lr, ma, m, mb, nv, dc.data());
        } else {
            divrem(lq, lr, ma, m, mb, nv, work);
        }
        nq = m - nv + 1;
        nr = nv;
    }
    // |a / b| and |rem| are at most |a|: they fit a's width.
    if (q) store_signed(*q, lq, nq, is_neg(a) != is_neg(b));
    if (rem) store_signed(*rem, lr, nr, is_neg(a));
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
    if (zero_n(lb(b), nl(b))) throw std::domain_error("div_help: division by zero");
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
int compare(const BigInt& a, const BigInt& b) { return compare_limbs(lb(a), nl(a), lb(b), nl(b)); }

int compare(int v, const BigInt& b)
{
    const u64 x = static_cast<u64>(static_cast<std::int64_t>(v));
    return compare_limbs(&x, 1, lb(b), nl(b));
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
    return with_decimal(a, [&os](const char* first, const char* last) -> std::ostream& {
        return os << std::string_view(first, static_cast<std::size_t>(last - first));
    });
}

std::istream& operator>>(std::istream& is, BigInt& x)
{
    std::string word;
    if (!(is >> word)) return is;
    BigInt tmp(x.GetSize(), 0);
    if (word.find('\0') != std::string::npos || !parse_decimal(word.c_str(), lb(tmp), nl(tmp))) {
        is.setstate(std::ios::failbit);
        return is;
    }
    extend_top(lb(tmp), tmp.GetSize());
    x = tmp;
    return is;
}

// ---- Other integer types, moves, compound assignment ------------------------------

BigInt::BigInt(int n, Bits128 v) : BigInt(n, 0)
{
    const int L = nl(n);
    std::fill(limbs, limbs + L, v.negative ? ~u64{0} : 0);
    limbs[0] = v.low;
    if (L > 1) limbs[1] = v.high;
    extend_top(limbs, n);  // below 16 digits: the low n digits of the bits, read with their sign
}

BigInt::BigInt(BigInt&& src) noexcept : nbytes(src.nbytes), limbs(local)
{
    if (src.limbs == src.local) {
        std::memcpy(local, src.local, nbytes > 8 * kInlineBlock ? sizeof local : 8 * kInlineBlock);  // as the copy
        return;
    }
    limbs = src.limbs;
    src.nbytes = 4;
    src.moved_ = 1;
    src.limbs = src.local;
    src.local[0] = 0;
}

// A value moved from exchanges itself with src, which is then the one moved from.
BigInt& BigInt::operator=(BigInt&& src) noexcept
{
    if (nbytes == src.nbytes || moved_) {
        swap(src);
    } else {
        assign_extended(*this, src);
    }
    return *this;
}

namespace {

// Exchanges the first N limbs of a and b (apart), through a buffer of fixed
// size that the compiler keeps in vector registers.
template <int N>
void swap_limbs(u64* a, u64* b) noexcept
{
    u64 t[N];
    std::memcpy(t, a, sizeof t);
    std::memcpy(a, b, sizeof t);
    std::memcpy(b, t, sizeof t);
}

}  // namespace

// Heap arrays change hands; inline limbs are exchanged in place, so each
// pointer is re-aimed at its own object's inline array.
// Only the inline blocks in use move: the first 8 limbs, or all 16 when
// an inline width above 64 is involved (the limbs a value's constructor and
// copy fill).
void BigInt::swap(BigInt& other) noexcept
{
    if (this == &other) return;
    u64* const mine = limbs == local ? nullptr : limbs;
    u64* const theirs = other.limbs == other.local ? nullptr : other.limbs;
    const bool wide = (!mine && nbytes > 8 * kInlineBlock) || (!theirs && other.nbytes > 8 * kInlineBlock);
    if (wide)
        swap_limbs<kInlineLimbs>(local, other.local);
    else
        swap_limbs<kInlineBlock>(local, other.local);
    std::swap(nbytes, other.nbytes);
    std::swap(moved_, other.moved_);
    limbs = theirs ? theirs : local;
    other.limbs = mine ? mine : other.local;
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
    // The value fits 8 bytes when every limb above the lowest repeats the
    // lowest's sign (always, below 9 digits).
    const int L = nl(nbytes);
    const u64 low_fill = static_cast<std::int64_t>(limbs[0]) < 0 ? ~u64{0} : 0;
    for (int i = 1; i < L; ++i)
        if (limbs[i] != low_fill) throw std::overflow_error("BigInt: value is beyond the range of long long");
    return static_cast<long long>(limbs[0]);  // two's complement
}

// The top 64 bits of the magnitude, the bits below them folded into a sticky
// bit, then rounded once.
BigInt::operator double() const
{
    Scratch area(static_cast<std::size_t>(nl(nbytes)));
    u64* m = area.data();
    const int L = magnitude(m, *this, nl(nbytes));
    if (L == 0) return 0.0;
    const long bits = 64L * (L - 1) + std::bit_width(m[L - 1]);
    const long s = std::max(0L, bits - 64);
    const int q = static_cast<int>(s / 64), r = static_cast<int>(s % 64);
    u64 v = m[q] >> r;
    if (r && q + 1 < L) v |= m[q + 1] << (64 - r);
    bool sticky = r && (m[q] & ((u64{1} << r) - 1)) != 0;
    for (int i = 0; i < q && !sticky; ++i) sticky = m[i] != 0;
    const double d = nearest_double(v | (sticky ? 1 : 0), s);
    if (std::isinf(d)) throw std::overflow_error("BigInt: value is beyond the range of double");
    return is_neg(*this) ? -d : d;
}

// ---- Sign, text and hash -------------------------------------------------------------

BigInt operator-(const BigInt& a) { return 0 - a; }
BigInt operator+(const BigInt& a) { return a; }
BigInt abs(const BigInt& a) { return is_neg(a) ? 0 - a : a; }

std::string to_string(const BigInt& a)
{
    return with_decimal(a, [](const char* first, const char* last) { return std::string(first, last); });
}

// FNV-1a over the digits of the shortest width that holds the value: a top
// digit that only repeats the sign of the one below it is left out.
std::size_t std::hash<BigInt>::operator()(const BigInt& a) const noexcept
{
    const u8* p = dg(a);
    const u8 fill = is_neg(a) ? 0xFF : 0x00;
    int n = a.GetSize();
    while (n > 1 && p[n - 1] == fill && ((p[n - 2] ^ fill) & 0x80) == 0) --n;
    u64 h = 14695981039346656037ull;
    for (int i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

// ---- Text of any kind, other integer types and floats, truth -------------------------

namespace {

// The view as a C string; a '\0' inside it would end the text early, so it
// is refused as the text reader refuses other characters.
std::string text_of(std::string_view text, const char* who)
{
    if (text.find('\0') != std::string_view::npos)
        throw std::invalid_argument(std::string(who) + ": not a decimal number: text holds a '\\0'");
    return std::string(text);
}

// Whether every bit of x at positions p and above (sign extension
// included) equals `bit`.
bool bits_from_are(const BigInt& x, int p, bool bit)
{
    if (is_neg(x) != bit) return false;
    const u64 fill = bit ? ~u64{0} : 0;
    const int L = nl(x);
    for (int i = p / 64; i < L; ++i) {
        const u64 mask = i == p / 64 ? ~u64{0} << (p % 64) : ~u64{0};
        if ((lb(x)[i] & mask) != (fill & mask)) return false;
    }
    return true;
}

}  // namespace

BigInt::BigInt(int n, std::string_view text) : BigInt(n, text_of(text, "BigInt").c_str()) {}

Bits128 bigfp::detail::checked_bits(const BigInt& a, int bits, bool is_signed, const char* who)
{
    // Signed: every bit from bits - 1 up repeats the sign; unsigned: the
    // value is not negative and has no bit from `bits` up.
    const bool fits = is_signed ? bits_from_are(a, bits - 1, is_neg(a)) : bits_from_are(a, bits, false);
    if (!fits)
        throw std::overflow_error(std::string(who) + ": value is beyond the range of " +
                                  (is_signed ? "a signed" : "an unsigned") + " integer of " + std::to_string(bits) +
                                  " bits");
    const u64 fill = fill_of(a);
    return {lb(a)[0], nl(a) > 1 ? lb(a)[1] : fill, is_neg(a)};
}

BigInt::operator bool() const
{
    const int L = nl(nbytes);
    for (int i = 0; i < L; ++i)
        if (limbs[i] != 0) return true;
    return false;
}

namespace {

// The magnitude of a, rounded once to the nearest F.
template <class F>
F nearest_of(const BigInt& a, const char* type)
{
    Scratch area(static_cast<std::size_t>(nl(a)));
    u64* m = area.data();
    const int L = magnitude(m, a, nl(a));
    const F f = nearest_binary<F>(m, L, 0);
    if (std::isinf(f)) throw std::overflow_error(std::string("BigInt: value is beyond the range of ") + type);
    return is_neg(a) ? -f : f;
}

}  // namespace

BigInt::operator float() const { return nearest_of<float>(*this, "float"); }
BigInt::operator long double() const { return nearest_of<long double>(*this, "long double"); }
