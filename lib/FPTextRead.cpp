// FPTextRead.cpp: decimal text of BigFP values, read.
//
//   Decimal input       parse_decimal (the one grammar), read_accumulated,
//                       significant_digits, check_magnitude, round_decimal
//                       (I 10^E to the mantissa on limbs), read_nearest
//   Text that reads     snap_range_end, snap_binade_edge, above_tenth_band:
//   back                the rules that make written text read back
//   Entry points        BigFP(int, const char*), operator>>
//
// Text without an exponent uses the width's own truncating arithmetic; text
// with an exponent is converted with integers wide enough to round to
// nearest. The writing is in FPTextWrite.cpp.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/value/FPRep.h"
#include "detail/value/FPText.h"
#include "detail/digits/IntRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/limbs/Scale.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

using namespace bigfp::detail;

// ==== Decimal input =================================================================
namespace {

// Text with an exponent is rounded from its first max(kExactDigits, G / 3 +
// 2) significant digits, G = n + kGuardBits for n-bit mantissas; further
// digits only mark the value inexact (up to |E| = kExactPower; see
// round_decimal).
constexpr std::size_t kExactDigits = 5000;
constexpr i64 kExactPower = 5000;
constexpr int kGuardBits = 64;
// A value whose binary logarithm is estimated this far beyond the exponent
// range certainly lies outside it.
constexpr int kRangeMarginBits = 64;

// A text's digits in order: the run before the point, then the run after
// it, both views into the text.
struct DigitRun {
    std::string_view whole, fraction;
    std::size_t size() const { return whole.size() + fraction.size(); }
    bool empty() const { return whole.empty() && fraction.empty(); }
    char operator[](std::size_t i) const { return i < whole.size() ? whole[i] : fraction[i - whole.size()]; }
    // The digits from i on, and the first count of them.
    DigitRun from(std::size_t i) const
    {
        if (i < whole.size()) return {whole.substr(i), fraction};
        return {std::string_view(), fraction.substr(i - whole.size())};
    }
    DigitRun first(std::size_t count) const
    {
        if (count <= whole.size()) return {whole.substr(0, count), std::string_view()};
        return {whole, fraction.substr(0, count - whole.size())};
    }
    // The index of the first digit other than '0', or size().
    std::size_t first_nonzero() const
    {
        const std::size_t i = whole.find_first_not_of('0');
        if (i != std::string_view::npos) return i;
        const std::size_t j = fraction.find_first_not_of('0');
        return whole.size() + (j == std::string_view::npos ? fraction.size() : j);
    }
    std::string str() const { return std::string(whole) + std::string(fraction); }
};

// The one grammar of decimal text, [+-]?(d+[.d*]|.d+)([eE][+-]?d+)?, with the
// marks that tell whether a text has the output's own form.
struct Decimal {
    bool neg = false;
    bool plus = false;              // written with a '+' sign
    DigitRun digits;                // every digit of the text, in order
    i64 frac = 0;                   // digits after the point
    bool has_exp = false;
    char exp_mark = 0;              // 'e' or 'E'
    bool exp_plus = false;          // the exponent written with a '+' sign
    bool exp_leading_zero = false;  // an exponent of two or more digits, the first 0
    i64 exp = 0;                    // saturated at +-2^62
};

bool parse_decimal(const char* s, Decimal& out)
{
    if (!s) return false;
    if (*s == '+' || *s == '-') {
        out.plus = *s == '+';
        out.neg = (*s++ == '-');
    }
    const auto digit_run = [&s] {
        const char* start = s;
        while (*s >= '0' && *s <= '9') ++s;
        return std::string_view(start, static_cast<std::size_t>(s - start));
    };
    out.digits.whole = digit_run();
    if (*s == '.') {
        ++s;
        out.digits.fraction = digit_run();
        out.frac = static_cast<i64>(out.digits.fraction.size());
    }
    if (out.digits.empty()) return false;
    if (*s == 'e' || *s == 'E') {
        out.exp_mark = *s++;
        bool eneg = false;
        if (*s == '+' || *s == '-') {
            out.exp_plus = *s == '+';
            eneg = (*s++ == '-');
        }
        if (!(*s >= '0' && *s <= '9')) return false;
        out.exp_leading_zero = s[0] == '0' && s[1] >= '0' && s[1] <= '9';
        i64 v = 0;
        for (; *s >= '0' && *s <= '9'; ++s)
            if (v < (i64{1} << 62) / 10) v = v * 10 + (*s - '0');
        out.has_exp = true;
        out.exp = eneg ? -v : v;
    }
    return *s == '\0';
}

// Whether the text has the output's form "0.ddd...En": no '+', the integer
// part 0, at least one fraction digit, 'E', an exponent without '+' or
// leading zeros.
bool in_output_form(const Decimal& d)
{
    return !d.plus && d.frac >= 1 && d.digits.whole == "0" &&
           d.has_exp && d.exp_mark == 'E' && !d.exp_plus && !d.exp_leading_zero;
}

// Text without an exponent, accumulated with this width's arithmetic:
// a = 10a + digit and one power of ten s for the fraction, then a / s.
BigFP read_accumulated(int w, const Decimal& dec)
{
    BigFP a(w, 0), s(w, 1);
    const std::size_t fraction_start = dec.digits.size() - static_cast<std::size_t>(dec.frac);
    for (std::size_t i = 0; i < dec.digits.size(); ++i) {
        a = 10.0 * a + static_cast<double>(dec.digits[i] - '0');
        if (i >= fraction_start) s = 10.0 * s;
    }
    a = a / s;
    if (dec.neg) a = 0.0 - a;
    return a;
}

// I and E of the value I * 10^E of a text with an exponent: I the
// significant digits, at most `limit` of them, the further ones only
// marking the value inexact. Zero has no significant digits.
struct Significand {
    DigitRun digits;
    i64 e10;
    bool inexact;
};

Significand significant_digits(const Decimal& dec, std::size_t limit)
{
    Significand s{DigitRun(), dec.exp - dec.frac, false};
    const std::size_t first = dec.digits.first_nonzero();
    if (first == dec.digits.size()) return s;
    s.digits = dec.digits.from(first);
    if (s.digits.size() > limit) {
        s.inexact = s.digits.from(limit).first_nonzero() != s.digits.size() - limit;
        s.e10 += static_cast<i64>(s.digits.size() - limit);
        s.digits = s.digits.first(limit);
    }
    return s;
}

// Throws when I * 10^E certainly lies beyond the exponent range of n-bit
// mantissas.
void check_magnitude(const Significand& s, int n)
{
    const double log2v =
        static_cast<double>(s.digits.size()) * kLog2Of10 + static_cast<double>(s.e10) * kLog2Of10;
    if (log2v > kExponentSpan + n + kRangeMarginBits)
        throw std::overflow_error("BigFP: text value exceeds the exponent range");
    if (log2v < -kExponentSpan - kRangeMarginBits)
        throw std::underflow_error("BigFP: text value is below the exponent range");
}

// ---- I 10^E on limbs ----------------------------------------------------------------

// The significant digits as an integer: 19 digits at a time (a chunk below
// 10^19 < 2^64), I = I 10^c + chunk.
void nat_of_digits(Nat& x, const DigitRun& digits)
{
    x.len = 0;
    u64 chunk = 0, scale = 1;
    int c = 0;
    const auto append = [&x, &chunk, &scale, &c] {
        const u64 carry = mul_1(x.d, x.d, x.len, scale, chunk);
        if (carry) x.d[x.len++] = carry;
        chunk = 0;
        scale = 1;
        c = 0;
    };
    for (const std::string_view run : {digits.whole, digits.fraction}) {
        for (const char digit : run) {
            chunk = 10 * chunk + static_cast<u64>(digit - '0');
            scale *= 10;
            if (++c == 19) append();
        }
    }
    if (c) append();
}

// I 10^E = I 5^E 2^E rounded to the n - 1 bits of the mantissa m, its
// exponent e2, by detail/limbs/Scale.h's nearest_mantissa: to nearest, ties to
// even. When digits beyond the limit were dropped the value lies above
// I 10^E: up to |E| = kExactPower it is taken as a little more than I 10^E;
// beyond, it lies in (I 10^E, (I + 1) 10^E), and when both ends round alike
// (the lower taken a little above, the upper a little below) that is its
// nearest value, else a midpoint lies between them and the text's every
// digit is read (only text within 10^-kExactDigits of a midpoint: the cost
// of its length). True when the text's value is m 2^e2 exactly (never with
// digits dropped).
bool round_decimal(const Decimal& dec, const Significand& s, int n, BigInt& m, i64& e2)
{
    ScaleWork w;
    // floor(log2 I 10^E) from I's first digits: an estimate, corrected by the step.
    const auto estimate = [n](const Significand& v) {
        const std::size_t lead_count = std::min<std::size_t>(v.digits.size(), 15);
        u64 lead = 0;
        for (std::size_t i = 0; i < lead_count; ++i) lead = 10 * lead + static_cast<u64>(v.digits[i] - '0');
        const double log2v = std::log2(static_cast<double>(lead)) +
                             static_cast<double>(v.digits.size() - lead_count) * kLog2Of10 +
                             static_cast<double>(v.e10) * kLog2Of10;
        return static_cast<i64>(std::floor(log2v)) - (n - 2);
    };
    const auto bits_of = [](const Significand& v) {
        return static_cast<int>(kLog2Of10Above * static_cast<double>(v.digits.size())) + 2;
    };
    const auto fill = [&s](Nat& a) { nat_of_digits(a, s.digits); };
    const auto set = [&m](const Nat& R) { set_mantissa_limbs(m, R.d, R.len); };
    const i64 power = s.e10 < 0 ? -s.e10 : s.e10;
    e2 = estimate(s);
    if (!s.inexact) {
        bool exact = false;
        const Nat R = nearest_mantissa(w, bits_of(s), s.e10, s.e10, n, fill, Tie::even, &exact, e2);
        set(R);
        return exact;
    }
    const Nat R = nearest_mantissa(w, bits_of(s), s.e10, s.e10, n, fill, Tie::up, nullptr, e2);
    set(R);
    if (power <= kExactPower) return false;
    i64 j_hi = e2;
    const auto fill_above = [&s](Nat& a) {
        nat_of_digits(a, s.digits);
        nat_add_1(a, 1);
    };
    const Nat R_hi = nearest_mantissa(w, bits_of(s) + 1, s.e10, s.e10, n, fill_above, Tie::down, nullptr, j_hi);
    const BigInt& lo = m;
    BigInt hi(m.GetSize(), 0);
    set_mantissa_limbs(hi, R_hi.d, R_hi.len);
    if (j_hi == e2 && hi == lo) return false;
    // A midpoint between the ends: every digit.
    const Significand all = significant_digits(dec, static_cast<std::size_t>(-1));
    const auto fill_all = [&all](Nat& a) { nat_of_digits(a, all.digits); };
    e2 = estimate(all);
    const Nat R_all = nearest_mantissa(w, bits_of(all), all.e10, all.e10, n, fill_all, Tie::even, nullptr, e2);
    set(R_all);
    return false;
}

}  // namespace

// ==== Text that reads back ============================================================
// The output writes 2(w-4) - 1 rounded digits, so the value nearest to a text
// it wrote need not write that text again. Three rules, all here, make every
// written text read back as a value that writes it:
//   range ends    text within the output's accuracy of an end of the range
//                 reads as that end (snap_range_end);
//   binade edges  text in the output's form whose nearest value lies next to
//                 a binade edge takes the nearby value that writes it
//                 (snap_binade_edge);
//   tenth band    text just above a power of ten, which the output's scaling
//                 by kTenth (FPTextWrite.cpp) writes as the power itself, takes the first value
//                 above the band that writes it (above_tenth_band).
// Text that denotes a value of the width exactly reads as that value: the
// binade-edge and tenth-band rules apply to inexact text only, and the range
// ends are never exact values.
namespace {

// Within the accuracy of the text this width writes of an end of the range,
// the value is that end. That accuracy is 2(w-4) - 1 digits, less the error of
// the output's 10^n, which grows with |n| (about |n| 2^-(8w-36) relative).
// m is the rounded mantissa (n - 1 bits) and biased its exponent before the
// range check; both move to the end when they lie within that accuracy.
void snap_range_end(BigInt& m, i64& biased, i64 e10)
{
    if (biased != i64{INT_MAX} + 1 && biased != 0) return;  // no end within reach
    const int n = 8 * m.GetSize();
    const int w = m.GetSize() + 4;
    const double digits_log2 = -kLog2Of10Below * (2 * (w - 4) - 4);
    const double power_log2 = std::log2(std::fabs(static_cast<double>(e10)) + 1.0) - (n - 8);
    const int slack_bits = std::clamp(n - 2 + static_cast<int>(std::max(digits_log2, power_log2)), 0, n - 3);
    const BigInt slack = BigInt(m.GetSize(), 1) << slack_bits;
    const BigInt bottom = BigInt(m.GetSize(), 1) << (n - 2);
    if (biased == i64{INT_MAX} + 1 && m - bottom <= slack) {
        m = (BigInt(m.GetSize(), 1) << (n - 1)) - 1;
        biased = INT_MAX;
    } else if (biased == 0 && (bottom << 1) - m <= slack) {
        m = bottom;
        biased = 1;
    }
}

// The digits "1" and sixteen "0" after "0.": a text within 10^-16 of a power
// of ten, next to the values that the output's comparison with kTenth writes
// as the power of ten itself.
constexpr char kTenthBandDigits[] = "10000000000000000";
constexpr i64 kTenthBandLength = 17;

// The text of a value just above the band that is written as a power of ten:
// when the nearest value r falls into the band, the first value above r that
// writes the text again is found by bisection over the units of r's last
// place (the band is narrower than one unit of the text's last digit).
BigFP above_tenth_band(const BigFP& r, const char* text)
{
    if (writes_text(r, text)) return r;
    const int n = mantissa_bits(r);
    const int w2 = 2 * r.GetMantissa().GetSize();
    const FormText band(r);
    // r + k units of its last place, the magnitude moving away from zero.
    auto step = [&](const BigInt& k) {
        BigFP c(r);
        BigInt m = DoubleSize(r.GetMantissa()) + k;
        i64 e = c.GetExponent();
        while (bit_length(m) > n - 1) {
            m = m >> 1;
            ++e;
        }
        mantissa_of(c) = m;
        exponent_of(c) = static_cast<int>(std::min<i64>(e, INT_MAX));
        return c;
    };
    BigInt lo(w2, 0), hi(w2, 1);
    // Grow hi until r + hi no longer writes the band's text.
    for (int i = 0; i < 8 * w2 - 2 && FormText(step(hi)).view() == band.view(); ++i) {
        lo = hi;
        hi = hi << 1;
    }
    while (hi - lo > 1) {
        const BigInt mid = (lo + hi) >> 1;
        (FormText(step(mid)).view() == band.view() ? lo : hi) = mid;
    }
    for (int i = 0; i < 4; ++i) {
        const BigFP c = step(hi + i);
        if (writes_text(c, text)) return c;
    }
    return r;
}

// The top word (HighLong) of the binade's lowest and highest mantissas,
// 2^(n-2) and 2^(n-1) - 1.
constexpr double kTopWordBottom = 1073741824.0;  // 2^30
constexpr double kTopWordTop = 2147483647.0;     // 2^31 - 1

// The output writes values just above a power of two below 1/32 with a leading
// 0 digit, one significant digit fewer than values just below it, so the value
// nearest to such a text can fall into the binade whose text has the other
// form. For text in the output's own form whose nearest value r lies that
// close to a binade edge, r, its neighbours and the two values at the edge
// are tried in turn, and the first that writes the text back is taken.
// Text whose value r is exactly (`exact`) reads as r, even where r writes
// other text: the value below a power of two 2^-k, k >= 6, writes the
// power's own digits, which read as the power, and text in the band above a
// power of ten can be a value of the width, which writes the power of ten.
BigFP snap_binade_edge(const BigFP& r, const Decimal& dec, const char* text, bool exact)
{
    if (exact || !in_output_form(dec) || is_zero(r)) return r;
    const i64 digits = dec.frac;
    // Longer than any text the output writes (such as the round-trip form of
    // to_string): no value writes it back, so it reads as the nearest value.
    if (digits > 2 * i64{r.GetMantissa().GetSize()} - 1) return r;
    if (digits > kTenthBandLength && dec.digits.fraction.starts_with(kTenthBandDigits))
        return above_tenth_band(r, text);

    // How close, in units of the top word, a text of this many digits can
    // come to an edge: 10^(1 - digits) relative, generously.
    const double slack = std::max(2.0, std::ldexp(4.0 * std::pow(10.0, 1.0 - static_cast<double>(digits)), 30));
    const double hl = r.GetMantissa().HighLong();
    const bool low_edge = hl - kTopWordBottom <= slack;
    const bool high_edge = kTopWordTop - hl <= slack;
    if (!low_edge && !high_edge) return r;
    if (writes_text(r, text)) return r;

    const int n = mantissa_bits(r);
    const int mw = r.GetMantissa().GetSize();
    const BigInt bottom = BigInt(mw, 1) << (n - 2);      // 2^(n-2)
    const BigInt top = (BigInt(mw, 1) << (n - 1)) - 1;  // 2^(n-1) - 1
    BigFP c(r);
    // Whether r's sign with mantissa m and biased exponent e writes the text;
    // c holds that value when it does.
    auto writes = [&](const BigInt& m, i64 e) {
        if (e < 1 || e > INT_MAX) return false;
        mantissa_of(c) = m;
        exponent_of(c) = static_cast<int>(e);
        return writes_text(c, text);
    };
    // The neighbours of r, then the edge: low edge 2^(E+n-2) and the value
    // below it; high edge the value 2^(E+n-1) and r's binade top.
    const BigInt& rm = r.GetMantissa();
    const int re = r.GetExponent();
    if ((rm != top && writes(rm + 1, re)) || (rm != bottom && writes(rm - 1, re)) ||
        (low_edge && (writes(bottom, re) || writes(top, i64{re} - 1))) ||
        (high_edge && (writes(bottom, i64{re} + 1) || writes(top, re))))
        return c;
    return r;
}

// Text with an exponent: value = I * 10^E with I the significant digits
// (at most max(kExactDigits, G / 3 + 2) of them), rounded to the n - 1 bits
// of the mantissa: to nearest, ties to even, the value of the digits kept
// taken as a little more when further ones were dropped. The rules above
// then make written text read back.
BigFP read_nearest(int w, const Decimal& dec, const char* text)
{
    const int n = 8 * (w - 4);
    const int G = n + kGuardBits;
    const Significand s = significant_digits(dec, std::max(kExactDigits, static_cast<std::size_t>(G / 3 + 2)));
    if (s.digits.empty()) return BigFP(w, 0);
    check_magnitude(s, n);

    BigFP r(w, 0);
    BigInt& m = mantissa_of(r);
    i64 e2 = 0;
    const bool exact = round_decimal(dec, s, n, m, e2);
    sign_of(r) = dec.neg ? 1 : 0;
    i64 biased = i64{FP_BIAS} + e2;
    snap_range_end(m, biased, s.e10);
    finish(r, biased);
    return snap_binade_edge(r, dec, text, exact);
}

}  // namespace

// ==== Entry points ==================================================================

BigFP::BigFP(int w, const char* text) : width(checked_width(w)), sign(0), mantissa(w - 4, 0), exponent(0)
{
    Decimal dec;
    if (!parse_decimal(text, dec))
        throw std::invalid_argument(std::string("BigFP: not a decimal number: \"") + (text ? text : "(null)") + "\"");
    *this = dec.has_exp ? read_nearest(w, dec, text) : read_accumulated(w, dec);
    BIGFP_VERIFY_THIS();
}

// The word is read into a string whose characters come from a buffer on the
// stack (kWordBuffer bytes: words of some hundreds of characters, through the
// string's growth), from the heap beyond; the extraction is the standard one
// of a string.
std::istream& operator>>(std::istream& is, BigFP& x)
{
    constexpr std::size_t kWordBuffer = 2048;
    std::array<std::byte, kWordBuffer> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size(), std::pmr::new_delete_resource());
    std::pmr::string word(&arena);
    if (!(is >> word)) return is;
    if (word.find('\0') != std::string::npos) {  // a NUL inside the word is no number
        is.setstate(std::ios::failbit);
        return is;
    }
    try {
        BigFP tmp(x.GetWidth(), word.c_str());
        x = tmp;
    } catch (const std::invalid_argument&) {
        is.setstate(std::ios::failbit);
    } catch (const std::overflow_error&) {
        is.setstate(std::ios::failbit);
    } catch (const std::underflow_error&) {
        is.setstate(std::ios::failbit);
    }
    return is;
}
