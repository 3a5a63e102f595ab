// FPChars.cpp: decimal text in the manner of <charconv>: to_chars and
// from_chars, into and out of the caller's characters.
//
//   Writing               Decimal, nearest_decimal, the %e %f %g forms, the
//                         shortest form (the fewest digits that read back)
//   Reading               parse_text, read_decimal
//   Entry points          to_chars, from_chars
//
// Both directions rest on one step: the nearest integer, ties to even, to
// A 5^s 2^t for a natural A (a mantissa or a text's digits), detail/limbs/Scale.h's
// scaled.

#include "FP.h"

#include "detail/value/FPRep.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/limbs/Scale.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

using namespace bigfp::detail;

namespace {

constexpr double kLog2Of10 = 3.3219280948873623;

}  // namespace

// ==== Reading ==========================================================================
namespace {

// A text's significant digits: the run before the point and the run after
// it; the value is their integer I times 10^e10.
struct DigitRuns {
    const char* a;
    std::size_t na;
    const char* b;
    std::size_t nb;
    std::size_t size() const { return na + nb; }
    char operator[](std::size_t i) const { return i < na ? a[i] : b[i - na]; }
};

// The most significant digits a text may have (the integer I stays below
// 2^(INT_MAX / 2) bits with room for the scaling).
constexpr std::size_t kMaxReadDigits = std::size_t{1} << 28;

// The value of the digit c in base 10 or 16.
u64 digit_value(char c) { return c <= '9' ? static_cast<u64>(c - '0') : static_cast<u64>((c | 0x20) - 'a' + 10); }

// x = the digits as an integer in base 10 (19 at a time: a chunk below
// 10^19 < 2^64) or 16 (15 at a time).
void nat_of_digits(Nat& x, const DigitRuns& r, int base)
{
    const int per_chunk = base == 10 ? 19 : 15;
    x.len = 0;
    u64 chunk = 0, scale = 1;
    int c = 0;
    const auto append = [&] {
        const u64 carry = mul_1(x.d, x.d, x.len, scale, chunk);
        if (carry) x.d[x.len++] = carry;
        chunk = 0;
        scale = 1;
        c = 0;
    };
    for (std::size_t i = 0; i < r.size(); ++i) {
        chunk = static_cast<u64>(base) * chunk + digit_value(r[i]);
        scale *= static_cast<u64>(base);
        if (++c == per_chunk) append();
    }
    if (c) append();
}

// The nearest value with an n - 1 bit mantissa to I 10^e (base 10) or I 2^e
// (base 16), I > 0 the digits in that base (the first non-zero): the
// mantissa R, 2^(n-2) <= R < 2^(n-1), in w's slot 0 and its biased exponent.
// False when the value rounds to beyond the exponent range.
//
// The binade comes from an estimate of floor(log2 value) - (n - 2), which
// nearest_mantissa (detail/limbs/Scale.h) corrects.
bool read_core(ScaleWork& w, const DigitRuns& digits, int base, i64 e, int n, Nat& R, i64& biased)
{
    const double digit_log2 = base == 10 ? kLog2Of10 : 4.0;
    const int abits = static_cast<int>((base == 10 ? 3.33 : 4.0) * static_cast<double>(digits.size())) + 2;
    std::size_t lead_count = std::min<std::size_t>(digits.size(), 15);
    u64 lead = 0;
    for (std::size_t i = 0; i < lead_count; ++i) lead = static_cast<u64>(base) * lead + digit_value(digits[i]);
    const double log2v = std::log2(static_cast<double>(lead)) +
                         static_cast<double>(digits.size() - lead_count) * digit_log2 +
                         static_cast<double>(e) * (base == 10 ? kLog2Of10 : 1.0);
    // Far beyond the range either way: no scaling needed to tell.
    if (log2v > static_cast<double>(INT_MAX - FP_BIAS) + n + 64 || log2v < -static_cast<double>(FP_BIAS) - 64)
        return false;
    const i64 s = base == 10 ? e : 0;  // the power of 5; the value is I 5^s 2^e
    i64 j = static_cast<i64>(std::floor(log2v)) - (n - 2);
    const auto fill = [&digits, base](Nat& a) { nat_of_digits(a, digits, base); };
    R = nearest_mantissa(w, abits, s, e, n, fill, Tie::even, nullptr, j);
    biased = i64{FP_BIAS} + j;
    return biased >= 1 && biased <= INT_MAX;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with the lower-case word w, in any case.
bool starts_with_word(const char* p, const char* last, const char* w)
{
    for (; *w; ++p, ++w)
        if (p == last || lower(*p) != *w) return false;
    return true;
}

}  // namespace

// ==== Writing ==========================================================================
namespace {

// |x| = M 2^E as the mantissa's limbs.
void fill_mantissa(Nat& a, const BigFP& x)
{
    const int L = (x.GetMantissa().GetSize() + 7) / 8;
    mantissa_limbs(x.GetMantissa(), a.d, L);
    a.len = trimmed(a.d, L);
}

i64 binary_exponent(const BigFP& x) { return i64{x.GetExponent()} - FP_BIAS; }

// A decimal value 0.p[0 .. count) 10^k, p the digits (p[0] != '0' unless
// count is 0, the value zero).
struct Decimal {
    const char* p;
    int count;
    i64 k;
};

// |x| != 0 rounded to d significant digits, to nearest with ties to even:
// round(|x| 10^(d - k)) for the k with 10^(k-1) <= |x| < 10^k. k comes from
// the binary exponent, exact or one low; a result of d + 1 digits says
// which (10^d itself: rounded up to the next power of ten). The digits go
// to out, room for d + 20 + 20 ceil(rbits / 64).
Decimal nearest_decimal(ScaleWork& w, const BigFP& x, int d, char* out)
{
    const int n = mantissa_bits(x);
    const i64 E = binary_exponent(x);
    i64 k = floor_log10_pow2(E + n - 2) + 1;
    const int rbits = static_cast<int>(3.33 * (static_cast<double>(d) + 1.0)) + 8;
    const auto fill = [&x](Nat& a) { fill_mantissa(a, x); };
    for (;;) {
        Nat R = scaled(w, n - 1, d - k, E + d - k, rbits, fill);
        const int count = decimal_digits(R, out);
        if (count <= d) return Decimal{out, count, k};
        // d + 1 digits: 10^d is the next power of ten, any other k too low.
        if (out[0] == '1' && std::all_of(out + 1, out + count, [](char c) { return c == '0'; }))
            return Decimal{out, d, k + 1};
        ++k;
    }
}

// |x| 10^p rounded to an integer, to nearest with ties to even, as a Decimal
// (its k places the point p digits from the right); digits to out (room as
// above, rbits the bits of the integer and 8 more).
Decimal nearest_fixed(ScaleWork& w, const BigFP& x, int p, char* out, int rbits)
{
    const auto fill = [&x](Nat& a) { fill_mantissa(a, x); };
    Nat R = scaled(w, mantissa_bits(x) - 1, p, binary_exponent(x) + p, rbits, fill);
    const int count = decimal_digits(R, out);
    return Decimal{out, count, i64{count} - p};
}

// The number of characters of the exponent e in the %e form: a sign and at
// least two digits.
int exponent_length(i64 e)
{
    u64 a = static_cast<u64>(e < 0 ? -e : e);
    int digits = 1;
    while (a >= 10) {
        a /= 10;
        ++digits;
    }
    return 1 + std::max(digits, 2);
}

// Characters for an output, checked against the caller's room.
struct Out {
    char* p;
    char* last;
    bool fits(i64 len) const { return len <= last - p; }
};

// "d.ddd" with `total` digits (p's and zeros after them), "e", the sign and
// the exponent k - 1 in two digits at least.
std::to_chars_result put_scientific(Out o, bool neg, const Decimal& v, int total)
{
    const i64 e = v.count ? v.k - 1 : 0;
    const i64 len = (neg ? 1 : 0) + total + (total > 1 ? 1 : 0) + 1 + exponent_length(e);
    if (!o.fits(len)) return {o.last, std::errc::value_too_large};
    char* q = o.p;
    if (neg) *q++ = '-';
    auto digit = [&v](int i) { return i < v.count ? v.p[i] : '0'; };
    *q++ = digit(0);
    if (total > 1) {
        *q++ = '.';
        for (int i = 1; i < total; ++i) *q++ = digit(i);
    }
    *q++ = 'e';
    *q++ = e < 0 ? '-' : '+';
    const u64 a = static_cast<u64>(e < 0 ? -e : e);
    if (a < 10) *q++ = '0';
    return {std::to_chars(q, o.last, a).ptr, std::errc{}};
}

// The integer part (0 when below one) and for decimals > 0 a point and that
// many decimals: p's digits, the point k digits after the first.
i64 fixed_length(bool neg, const Decimal& v, i64 decimals)
{
    return (neg ? 1 : 0) + std::max<i64>(v.k, 1) + (decimals > 0 ? 1 + decimals : 0);
}

std::to_chars_result put_fixed(Out o, bool neg, const Decimal& v, i64 decimals)
{
    if (!o.fits(fixed_length(neg, v, decimals))) return {o.last, std::errc::value_too_large};
    char* q = o.p;
    if (neg) *q++ = '-';
    auto digit = [&v](i64 i) { return i >= 0 && i < v.count ? v.p[i] : '0'; };
    if (v.k <= 0)
        *q++ = '0';
    else
        for (i64 i = 0; i < v.k; ++i) *q++ = digit(i);
    if (decimals > 0) {
        *q++ = '.';
        for (i64 i = 0; i < decimals; ++i) *q++ = digit(v.k + i);
    }
    return {q, std::errc{}};
}

// v without its trailing zeros.
Decimal trimmed_decimal(Decimal v)
{
    while (v.count > 0 && v.p[v.count - 1] == '0') --v.count;
    return v;
}

// The digits of a shortest form: the fewest d for which a decimal of d
// significant digits reads back as x, and of those the nearest to x.
//
// For each d only two decimals can read back: the d-digit neighbours of x
// below and above (any other lies farther on the same side, and the values
// that read as x form an interval). The nearest, r, is one of them and r - 1
// or r + 1 the other. Whether one reads back only gets more likely as d
// grows (the d-digit decimals are (d+1)-digit ones), so d is found by
// search down from max_digits10, where r reads back: one step at a time
// while the count read back is near the top, then by bisection.
class Shortest {
public:
    explicit Shortest(const BigFP& x) : x_(x)
    {
        const std::size_t room = static_cast<std::size_t>(max_digits10(x.GetWidth())) + 64;
        const std::size_t need = 3 * (room + 20 + 20 * (room / 19 + 2));
        buf_ = local_.data();
        if (need > local_.size()) {
            heap_.reset(new char[need]);
            buf_ = heap_.get();
        }
        best_ = buf_;
        probe_ = buf_ + need / 3;
        digits_ = buf_ + 2 * (need / 3);
    }
    Shortest(const Shortest&) = delete;
    Shortest& operator=(const Shortest&) = delete;

    Decimal find()
    {
        const int top = max_digits10(x_.GetWidth());
        int lo = 1, hi = top;
        // Most values need max_digits10 - 1 digits or all of them: those
        // counts are tried first (top - 1, then top - 2), then the bisection
        // runs below them.
        for (int step = 0; lo < hi; ++step) {
            const int mid = step < 2 ? hi - 1 : lo + (hi - lo) / 2;
            if (try_digits(mid, probe_)) {
                hi = mid;
                std::swap(best_, probe_);
            } else {
                lo = mid + 1;
            }
        }
        // max_digits10 digits: the nearest reads back.
        if (hi == top && !try_digits(top, best_)) best_value_ = nearest_decimal(write_, x_, top, best_);
        return trimmed_decimal(best_value_);
    }

private:
    // Whether a decimal of d digits reads back; if so it is left in out and
    // best_value_.
    bool try_digits(int d, char* out)
    {
        Decimal v = nearest_decimal(write_, x_, d, digits_);
        // out holds the candidate with one digit of room in front for a carry.
        for (int step : {0, -1, +1}) {
            char* c = out + 1;
            std::memcpy(c, v.p, static_cast<std::size_t>(v.count));
            std::fill(c + v.count, c + d, '0');
            Decimal cand{c, d, v.k};
            if (step != 0 && !shift_by_one(cand, step)) continue;
            if (reads_back(cand)) {
                best_value_ = cand;
                return true;
            }
        }
        return false;
    }

    // cand +- one unit of its last digit, in place (a carry may take the
    // character in front of it, a borrow may leave a leading zero, which is
    // dropped). False when the result is zero.
    static bool shift_by_one(Decimal& cand, int step)
    {
        char* c = const_cast<char*>(cand.p);
        int i = cand.count - 1;
        if (step > 0) {
            while (i >= 0 && c[i] == '9') c[i--] = '0';
            if (i >= 0) {
                ++c[i];
            } else {  // 99..9 + 1 = 100..0: one digit more, the point one later
                *--c = '1';
                cand.p = c;
                ++cand.count;
                ++cand.k;
            }
        } else {
            while (i >= 0 && c[i] == '0') c[i--] = '9';
            if (i < 0) return false;
            --c[i];
            while (cand.count > 0 && cand.p[0] == '0') {
                ++cand.p;
                --cand.count;
                --cand.k;
            }
            if (cand.count == 0) return false;
        }
        return true;
    }

    bool reads_back(const Decimal& cand)
    {
        const Decimal t = trimmed_decimal(cand);
        Nat R{nullptr, 0};
        i64 biased = 0;
        if (!read_core(read_, DigitRuns{t.p, static_cast<std::size_t>(t.count), nullptr, 0}, 10, t.k - t.count,
                       mantissa_bits(x_), R, biased))
            return false;
        if (biased != x_.GetExponent()) return false;
        const int L = (x_.GetMantissa().GetSize() + 7) / 8;
        std::array<u64, 16> local;
        std::unique_ptr<u64[]> heap;
        u64* m = local.data();
        if (L > static_cast<int>(local.size())) {
            heap.reset(new u64[static_cast<std::size_t>(L)]);
            m = heap.get();
        }
        mantissa_limbs(x_.GetMantissa(), m, L);
        return trimmed(m, L) == R.len && cmp_n(m, R.d, R.len) == 0;
    }

    const BigFP& x_;
    ScaleWork write_, read_;
    std::array<char, 3 * 1024> local_;
    std::unique_ptr<char[]> heap_;
    char* buf_;
    char* best_;
    char* probe_;
    char* digits_;
    Decimal best_value_{nullptr, 0, 0};
};

// The digits buffer of a precision form: on the stack for up to
// kStackDigits digits, on the heap beyond.
constexpr int kStackDigits = 1024;

class DigitBuffer {
public:
    explicit DigitBuffer(i64 digits)
    {
        const i64 need = digits + 64 + 20 * (digits / 19 + 4);
        p_ = local_.data();
        if (need > static_cast<i64>(local_.size())) {
            heap_.reset(new char[static_cast<std::size_t>(need)]);
            p_ = heap_.get();
        }
    }
    DigitBuffer(const DigitBuffer&) = delete;
    DigitBuffer& operator=(const DigitBuffer&) = delete;
    char* get() { return p_; }

private:
    std::array<char, 2 * kStackDigits + 32 * 64> local_;
    std::unique_ptr<char[]> heap_;
    char* p_;
};

// The largest precision: a digit count of the working integers' sizes.
constexpr int kMaxPrecision = 100000000;

// The shortest forms, fmt: scientific, fixed, general, or {} for the plain
// to_chars (the shorter of fixed and scientific, fixed on a tie).
std::to_chars_result shortest_chars(Out o, const BigFP& x, int fmt_bits, bool plain)
{
    const bool neg = x.GetSign() != 0;
    Decimal v{nullptr, 0, 1};
    std::optional<Shortest> search;  // its buffers hold v's digits
    if (!is_zero(x)) {
        search.emplace(x);
        v = search->find();
    }
    const auto fmt = static_cast<std::chars_format>(fmt_bits);
    const i64 decimals = std::max<i64>(0, v.count - v.k);
    if (plain) {
        const i64 sci = (neg ? 1 : 0) + v.count + (v.count > 1 ? 1 : 0) + 1 + exponent_length(v.count ? v.k - 1 : 0);
        if (fixed_length(neg, v, decimals) <= sci) return put_fixed(o, neg, v, decimals);
        return put_scientific(o, neg, v, std::max(v.count, 1));
    }
    if (fmt == std::chars_format::fixed) return put_fixed(o, neg, v, decimals);
    if (fmt == std::chars_format::scientific) return put_scientific(o, neg, v, std::max(v.count, 1));
    // general: the style of %g at its default precision (fixed for decimal
    // exponents -4 to 5), with the shortest digits.
    const i64 X = v.count ? v.k - 1 : 0;
    if (X >= -4 && X < 6) return put_fixed(o, neg, v, decimals);
    return put_scientific(o, neg, v, std::max(v.count, 1));
}

std::to_chars_result precision_chars(Out o, const BigFP& x, std::chars_format fmt, int precision)
{
    const bool neg = x.GetSign() != 0;
    if (precision < 0) precision = 6;  // as printf takes a negative precision
    if (precision > kMaxPrecision) return {o.last, std::errc::value_too_large};
    ScaleWork w;
    if (fmt == std::chars_format::fixed) {
        // |x| 10^p below 2^(lead + 1 + p log2 10), lead the binary exponent of x's top bit.
        const i64 lead = is_zero(x) ? -1 : binary_exponent(x) + mantissa_bits(x) - 2;
        const double top = static_cast<double>(lead + 1) + 3.33 * precision;
        const i64 length = (neg ? 1 : 0) + std::max<i64>(1, static_cast<i64>(static_cast<double>(lead + 1) * 0.30103) + 1) +
                           (precision ? 1 + precision : 0);
        if (!o.fits(length - 1)) return {o.last, std::errc::value_too_large};
        if (is_zero(x) || top < -1.0) return put_fixed(o, neg, Decimal{nullptr, 0, -i64{precision}}, precision);
        const i64 digits = static_cast<i64>(top / 3.32) + 2;
        DigitBuffer buf(digits);
        const Decimal v = nearest_fixed(w, x, precision, buf.get(), static_cast<int>(std::max(top, 0.0)) + 8);
        return put_fixed(o, neg, v, precision);
    }
    const bool general = fmt == std::chars_format::general;
    const int d = general ? std::max(precision, 1) : precision + 1;
    if (!general && !o.fits(i64{d} + (neg ? 1 : 0))) return {o.last, std::errc::value_too_large};
    DigitBuffer buf(d);
    const Decimal v = is_zero(x) ? Decimal{nullptr, 0, 1} : nearest_decimal(w, x, d, buf.get());
    if (!general) return put_scientific(o, neg, v, d);
    // %g: fixed for P > X >= -4 with P - 1 - X decimals, else %e with P - 1;
    // trailing zeros removed either way.
    const i64 X = v.count ? v.k - 1 : 0;
    const Decimal t = trimmed_decimal(v);
    if (X >= -4 && X < d) return put_fixed(o, neg, t, std::max<i64>(0, t.count - t.k));
    return put_scientific(o, neg, t, std::max(t.count, 1));
}

// The hex form, as printf's %a writes a double but without "0x": 1.h...hp+d
// with the leading 1 of the binary point, then the n - 2 bits below it in
// hex digits (the last one filled with zero bits), and the binary exponent
// in decimal. Shortest: trailing zero digits removed. With a precision p:
// p digits, the bits below them rounded to nearest with ties to even (a
// carry may make the leading digit 2). Zero is "0p+0" or 0.00...0p+0.
std::to_chars_result hex_chars(Out o, const BigFP& x, int precision)
{
    const bool neg = x.GetSign() != 0;
    const int nb = x.GetMantissa().GetSize(), n = 8 * nb, f = n - 2;
    const int L = (nb + 7) / 8;
    // The fraction as `digits` hex digits: F 2^(4 digits - f).
    const int digits_all = (f + 3) / 4;
    int digits = precision >= 0 ? precision : digits_all;
    const i64 shift = 4 * i64{digits} - f;
    ScaleWork w;
    w.grow(static_cast<int>(L + std::max<i64>(shift, 0) / 64 + 4));
    Nat F = w.slot(0);
    mantissa_limbs(x.GetMantissa(), F.d, L);
    F.len = trimmed(F.d, L);
    char lead = is_zero(x) ? '0' : '1';
    const i64 X = is_zero(x) ? 0 : binary_exponent(x) + n - 2;
    // F with its leading 1 at bit 4 digits: shifted, or rounded (the leading
    // digit takes part in a tie), then the fraction below that bit.
    if (shift >= 0) {
        nat_shl(F, shift);
    } else {
        const i64 drop = -shift;
        const bool half = nat_bit(F, drop - 1), sticky = !nat_low_zero(F, drop - 1);
        nat_shr(F, drop);
        if (half && (sticky || (F.d[0] & 1))) nat_add_1(F, 1);
    }
    if (F.len) {
        if (nat_bits(F) > 4 * digits + 1) {  // carried into the leading digit
            lead = '2';
            F.len = 0;
        } else {
            const int top = 4 * digits;
            F.d[top / 64] &= ~(u64{1} << (top % 64));
            F.len = trimmed(F.d, F.len);
        }
    }
    if (precision < 0) {  // shortest: trailing zero digits go
        while (digits > 0 && F.len && (F.d[0] & 0xF) == 0) {
            nat_shr(F, 4);
            --digits;
        }
        if (F.len == 0) digits = 0;
    }
    const u64 ax = static_cast<u64>(X < 0 ? -X : X);
    i64 exp_digits = 1;
    for (u64 t = ax; t >= 10; t /= 10) ++exp_digits;
    const i64 len = (neg ? 1 : 0) + 1 + (digits ? 1 + digits : 0) + 2 + exp_digits;
    if (!o.fits(len)) return {o.last, std::errc::value_too_large};
    char* q = o.p;
    if (neg) *q++ = '-';
    *q++ = lead;
    if (digits) {
        *q++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
            const i64 bit = 4 * i64{i};
            const u64 d = bit / 64 < F.len ? (F.d[bit / 64] >> (bit % 64)) & 0xF : 0;
            *q++ = "0123456789abcdef"[d];
        }
    }
    *q++ = 'p';
    *q++ = X < 0 ? '-' : '+';
    return {std::to_chars(q, o.last, ax).ptr, std::errc{}};
}

}  // namespace

// ==== Entry points ======================================================================

std::to_chars_result to_chars(char* first, char* last, const BigFP& x)
{
    return shortest_chars(Out{first, last}, x, 0, true);
}

std::to_chars_result to_chars(char* first, char* last, const BigFP& x, std::chars_format fmt)
{
    if (fmt == std::chars_format::hex) return hex_chars(Out{first, last}, x, -1);
    return shortest_chars(Out{first, last}, x, static_cast<int>(fmt), false);
}

std::to_chars_result to_chars(char* first, char* last, const BigFP& x, std::chars_format fmt, int precision)
{
    if (fmt == std::chars_format::hex) return hex_chars(Out{first, last}, x, precision < 0 ? -1 : precision);
    return precision_chars(Out{first, last}, x, fmt, precision);
}

// The decimal grammar, or with chars_format::hex hex digits and a binary
// exponent "p[+-]d+" (optional); the significant digits and the value's
// power (of ten, or of two for hex) go to read_core.
std::from_chars_result from_chars(const char* first, const char* last, BigFP& x, std::chars_format fmt)
{
    const std::from_chars_result refused{first, std::errc::invalid_argument};
    const bool hex = fmt == std::chars_format::hex;
    const int base = hex ? 16 : 10;
    const bool allow_exp = hex || (static_cast<int>(fmt) & static_cast<int>(std::chars_format::scientific)) != 0;
    const bool need_exp = !hex && allow_exp && (static_cast<int>(fmt) & static_cast<int>(std::chars_format::fixed)) == 0;
    const char exp_mark = hex ? 'p' : 'e';
    const auto is_base_digit = [hex](char c) {
        return is_digit(c) || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    const char* p = first;
    const bool neg = p != last && *p == '-';
    if (neg) ++p;
    // Infinity lies beyond every width's range; NaN is no value of BigFP.
    if (starts_with_word(p, last, "inf")) {
        p += starts_with_word(p, last, "infinity") ? 8 : 3;
        return {p, std::errc::result_out_of_range};
    }
    const char* int_begin = p;
    while (p != last && is_base_digit(*p)) ++p;
    const char* int_end = p;
    const char* frac_begin = p;
    const char* frac_end = p;
    if (p != last && *p == '.') {
        frac_begin = ++p;
        while (p != last && is_base_digit(*p)) ++p;
        frac_end = p;
    }
    if (int_begin == int_end && frac_begin == frac_end) return refused;
    i64 exp = 0;
    bool has_exp = false;
    if (allow_exp && p != last && lower(*p) == exp_mark) {
        const char* q = p + 1;
        bool eneg = false;
        if (q != last && (*q == '+' || *q == '-')) eneg = *q++ == '-';
        if (q != last && is_digit(*q)) {
            for (; q != last && is_digit(*q); ++q)
                if (exp < (i64{1} << 62) / 10) exp = 10 * exp + (*q - '0');
            if (eneg) exp = -exp;
            has_exp = true;
            p = q;
        }
    }
    if (need_exp && !has_exp) return refused;

    // The significant digits: the leading and trailing zeros go, each digit
    // after the point lowering the power by one digit's weight.
    const i64 digit_power = hex ? 4 : 1;
    DigitRuns runs{int_begin, static_cast<std::size_t>(int_end - int_begin), frac_begin,
                   static_cast<std::size_t>(frac_end - frac_begin)};
    i64 e = exp - digit_power * static_cast<i64>(runs.nb);
    std::size_t first_nz = 0;
    while (first_nz < runs.size() && runs[first_nz] == '0') ++first_nz;
    std::size_t end_nz = runs.size();
    while (end_nz > first_nz && runs[end_nz - 1] == '0') --end_nz;
    const int w = x.GetWidth();
    if (first_nz == end_nz) {
        x = BigFP(w, 0);
        return {p, std::errc{}};
    }
    e += digit_power * static_cast<i64>(runs.size() - end_nz);
    if (end_nz - first_nz > kMaxReadDigits) return {p, std::errc::result_out_of_range};
    DigitRuns sig{nullptr, 0, nullptr, 0};
    if (first_nz < runs.na) {
        sig.a = runs.a + first_nz;
        sig.na = std::min(end_nz, runs.na) - first_nz;
        if (end_nz > runs.na) {
            sig.b = runs.b;
            sig.nb = end_nz - runs.na;
        }
    } else {
        sig.a = runs.b + (first_nz - runs.na);
        sig.na = end_nz - first_nz;
    }
    ScaleWork work;
    Nat R{nullptr, 0};
    i64 biased = 0;
    if (!read_core(work, sig, base, e, 8 * (w - 4), R, biased)) return {p, std::errc::result_out_of_range};
    set_mantissa_limbs(mantissa_of(x), R.d, R.len);
    sign_of(x) = neg ? 1 : 0;
    exponent_of(x) = static_cast<int>(biased);
#ifdef BIGFP_CHECK_NORMAL_FORM
    verify(x, "from_chars");
#endif
    return {p, std::errc{}};
}
