// fuzz_fp_chars: to_chars and from_chars.
//
// The first byte picks the width (8 to 72) and the direction; then
//   read   the rest of the input, up to 400 bytes, goes to from_chars with
//          the format of the second byte. Checks: the end pointer and the
//          error against the grammar (MPFR reads the same prefix), the value
//          MPFR's nearest of n - 1 bits, result_out_of_range exactly when that
//          lies beyond the range, x unchanged on every error, normal form;
//   write  a value from the bytes (sign, n - 1 mantissa bits, exponent) goes
//          to every shortest form (hex too) and to %e %f %g with a precision
//          below 200. Checks: the shortest forms read back as the value, the
//          precision forms are mpfr_snprintf's text (%f where the text is
//          short), a short buffer gives value_too_large.

#include "fuzz_common.h"
#include "support/mpfr_bridge.h"

#include <mpfr.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fz::fail;
using support::Ref;

int width_of(std::uint8_t b) { return 8 + b % 65; }

std::chars_format format_of(std::uint8_t b)
{
    switch (b % 3) {
    case 0: return std::chars_format::general;
    case 1: return std::chars_format::fixed;
    default: return std::chars_format::scientific;
    }
}

// The length of the number that from_chars takes from s under fmt (0: none).
std::size_t grammar(const std::string& s, std::chars_format fmt)
{
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    const bool allow = fmt != std::chars_format::fixed;
    bool has_exp = false;
    if (allow && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
            has_exp = true;
        }
    }
    if (fmt == std::chars_format::scientific && !has_exp) return 0;
    return i;
}

void check_read(int w, std::chars_format fmt, const std::string& text)
{
    const BigFP before = BigFP(w, 3) / 7;
    BigFP x = before;
    const auto r = from_chars(text.data(), text.data() + text.size(), x, fmt);
    const bool infinity = [&] {
        std::size_t i = !text.empty() && text[0] == '-';
        return text.size() >= i + 3 && (text[i] | 0x20) == 'i' && (text[i + 1] | 0x20) == 'n' && (text[i + 2] | 0x20) == 'f';
    }();
    if (infinity) {
        if (r.ec != std::errc::result_out_of_range || !(x == before)) fail("inf: not result_out_of_range");
        return;
    }
    const std::size_t len = grammar(text, fmt);
    if (len == 0) {
        if (r.ec != std::errc::invalid_argument || r.ptr != text.data() || !(x == before))
            fail("width %d: %s is no number, but from_chars took it", w, support::quote(text).c_str());
        return;
    }
    if (r.ptr != text.data() + len)
        fail("width %d: %s: took %td characters, expected %zu", w, support::quote(text).c_str(), r.ptr - text.data(), len);
    const std::string number = text.substr(0, len);
    // MPFR reads exponents of more than 17 digits as beyond every range.
    const std::size_t epos = number.find_first_of("eE");
    bool huge = false;
    if (epos != std::string::npos) {
        std::size_t d = epos + 1;
        if (number[d] == '-' || number[d] == '+') ++d;
        d = number.find_first_not_of('0', d);
        huge = d != std::string::npos && number.size() - d > 17;
    }
    const bool zero = number.find_first_of("123456789") >= (epos == std::string::npos ? number.size() : epos);
    support::Mpfr v(8 * (w - 4) - 1);
    mpfr_clear_flags();
    mpfr_strtofr(v, number.c_str(), nullptr, 10, MPFR_RNDN);
    bool beyond = !zero && (huge || mpfr_overflow_p() || mpfr_underflow_p());
    Ref want = support::ref_zero(w);
    if (!beyond && !zero) {
        want = support::ref_nearest(w, v);
        beyond = support::range_of(want) != support::Outcome::Value;
    }
    if (beyond) {
        if (r.ec != std::errc::result_out_of_range || !(x == before))
            fail("width %d: %s lies beyond the range, but from_chars gave %s", w, number.c_str(), support::show(x).c_str());
        return;
    }
    if (r.ec != std::errc{}) fail("width %d: %s: error %d", w, number.c_str(), static_cast<int>(r.ec));
    fz::check_normal(x, w, "from_chars");
    if (!fz::same(support::ref_of(x), want))
        fail("width %d: %s read as %s, MPFR's nearest is %s", w, number.c_str(), support::show(x).c_str(),
             support::show(want).c_str());
}

void check_write(int w, fz::Bytes& in)
{
    const int n = 8 * (w - 4);
    mpz_class M = 1;
    for (int i = 0; i < (n - 2 + 7) / 8; ++i) M = (M << 8) + in.u8();
    M = support::shr(M << 0, support::bit_length(M) - (n - 1));
    const int sign = in.u8() & 1;
    const std::uint8_t kind = in.u8();
    long long e = static_cast<std::int16_t>(in.u16());
    if (kind % 4 == 0) e = (kind & 4) ? INT_MAX - FP_BIAS - (e & 0xFFF) : 1 - FP_BIAS + (e & 0xFFF);
    const BigFP x = support::make_fp(w, sign, M, e);
    const int p = in.u8() % 200;
    const std::chars_format fmt = format_of(in.u8());
    std::vector<char> buf(8192);
    char* b = buf.data();
    char* end = b + buf.size();
    const auto form = [](int f) { return f == 4 ? std::chars_format::hex : format_of(static_cast<std::uint8_t>(f)); };
    for (int f = 0; f < 5; ++f) {
        if (form(f) == std::chars_format::fixed && (e > 3000 || e < -3000)) continue;  // too long for the buffer
        const auto r = f == 0 ? to_chars(b, end, x) : to_chars(b, end, x, form(f));
        if (r.ec != std::errc{}) fail("width %d: shortest form %d of %s failed", w, f, support::show(x).c_str());
        BigFP y(w, 1);
        const auto back = from_chars(b, r.ptr, y, f == 4 ? std::chars_format::hex : std::chars_format::general);
        if (back.ec != std::errc{} || back.ptr != r.ptr || !(y == x))
            fail("width %d: %s wrote %s, which reads back as %s", w, support::show(x).c_str(), std::string(b, r.ptr).c_str(),
                 support::show(y).c_str());
        if (r.ptr > b) {
            const auto short_r = f == 0 ? to_chars(b, r.ptr - 1, x) : to_chars(b, r.ptr - 1, x, form(f));
            if (short_r.ec != std::errc::value_too_large) fail("width %d: a short buffer did not give value_too_large", w);
        }
    }
    support::Mpfr v(n);
    support::to_mpfr(v, x);
    if (fmt == std::chars_format::fixed && (e > 1000 || e < -1000)) return;
    const char* fields = fmt == std::chars_format::fixed ? "%.*Rf" : (fmt == std::chars_format::scientific ? "%.*Re" : "%.*Rg");
    std::vector<char> want(8192);
    mpfr_snprintf(want.data(), want.size(), fields, p, v.get());
    const auto r = to_chars(b, end, x, fmt, p);
    if (r.ec != std::errc{} || std::string(b, r.ptr) != want.data())
        fail("width %d: %s with %s and precision %d: %s, MPFR %s", w, support::show(x).c_str(), fields, p,
             std::string(b, r.ptr).c_str(), want.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool range = (support::widest_mpfr_range(), true);
    (void)range;
    fz::Bytes in(data, size);
    const std::uint8_t head = in.u8();
    const int w = width_of(head);
    if (head & 0x80) {
        const std::chars_format fmt = format_of(in.u8());
        const std::size_t skip = size >= 2 ? 2 : size;
        const std::string text(reinterpret_cast<const char*>(data) + skip, std::min<std::size_t>(size - skip, 400));
        check_read(w, fmt, text);
    } else {
        check_write(w, in);
    }
    return 0;
}
