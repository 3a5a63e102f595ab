// fuzz_common.h: what the libFuzzer targets share beyond tests/support.
//
// The failure report, byte decoding, the BIGFP_FUZZ_SKIP switches, the words
// of stream input and the bounds of the decimal output; the checks against
// GMP, the exact model and the normal form come from the shared support. A
// failed check prints what it saw and aborts, so libFuzzer records the input.
#pragma once

#include "support/bridge.h"
#include "support/model.h"
#include "support/normal_form.h"
#include "support/text.h"

#include "FP.h"
#include "Int.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fz {

[[noreturn]] inline void fail(const char* fmt, ...)
{
    std::va_list ap;
    va_start(ap, fmt);
    std::fputs("\nFUZZ CHECK FAILED: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    std::abort();
}

// Reads the input front to back; past its end every read gives zeros, so any
// input decodes to something.
class Bytes {
public:
    Bytes(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::uint8_t u8() { return pos_ < n_ ? p_[pos_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{u8()} << (8 * i);
        return v;
    }
    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{u8()} << (8 * i);
        return v;
    }
    int i32() { return static_cast<int>(u32()); }
    std::size_t left() const { return pos_ < n_ ? n_ - pos_ : 0; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

// ---- the shared checks, failing the input ---------------------------------------

// x has width n and holds v modulo 256^n.
inline void expect_int(const BigInt& x, int n, const mpz_class& v, const char* what)
{
    const std::string m = support::int_mismatch(x, n, v);
    if (!m.empty()) fail("%s: %s", what, m.c_str());
}

// x has width w and is in normal form.
inline void check_normal(const BigFP& x, int w, const char* what)
{
    if (x.GetWidth() != w) fail("%s: width %d, expected %d", what, x.GetWidth(), w);
    const std::string fault = support::normal_form_fault(x);
    if (!fault.empty()) fail("%s: %s", what, fault.c_str());
}

// Two model values with the same width and fields.
inline bool same(const support::Ref& a, const support::Ref& b)
{
    return a.w == b.w && a.s == b.s && a.M == b.M && a.e == b.e;
}

// ---- switches -----------------------------------------------------------------------

// The checks of a fault still open in the library can be switched off while
// exploring past it: BIGFP_FUZZ_SKIP=id,id,... with the ids named at the
// checks (stream-nul, spurious-range, ...). CI sets nothing: every check runs.
inline bool skipped(const char* id)
{
    static const std::string list = [] {
        const char* e = std::getenv("BIGFP_FUZZ_SKIP");
        return e ? "," + std::string(e) + "," : std::string();
    }();
    return list.find("," + std::string(id) + ",") != std::string::npos;
}

// ---- the work of one input ----------------------------------------------------------

// One input in kDeepOdds is deep: the targets run it without their bounds on
// the work of one input (the widest widths, the longest texts, every step).
// The choice is a hash of the whole input, so a mutation of a deep input is
// deep no more often than any other and the deep share of the executions
// stays 1 / kDeepOdds however the corpus grows. BIGFP_FUZZ_DEEP=1 makes every
// input deep, to replay or minimise one.
inline constexpr std::uint64_t kDeepOdds = 64;

inline bool deep_input(const std::uint8_t* p, std::size_t n)
{
    static const bool all = [] {
        const char* e = std::getenv("BIGFP_FUZZ_DEEP");
        return e && std::string(e) == "1";
    }();
    if (all) return true;
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h % kDeepOdds == 0;
}

// ---- stream input ---------------------------------------------------------------------

// The whitespace of the classic locale, which splits the words of stream input.
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The words that `is >> std::string` yields from s, at most `limit` of them.
inline std::vector<std::string> words(const std::string& s, std::size_t limit)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (out.size() < limit) {
        while (i < s.size() && is_space(s[i])) ++i;
        if (i == s.size()) break;
        std::size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// ---- the decimal output's bounds ------------------------------------------------------

// The decimal output 0.ddd...En split into its digits D and exponent n
// (value D * 10^(n - digits)). False for other text.
inline bool split_output(const std::string& s, mpz_class& D, long& unit_exp, long& e10)
{
    std::size_t i = 0;
    const bool neg = !s.empty() && s[0] == '-';
    if (neg) ++i;
    if (s.compare(i, 2, "0.") != 0) return false;
    i += 2;
    const std::size_t d0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == d0 || i >= s.size() || s[i] != 'E') return false;
    const std::string digits = s.substr(d0, i - d0);
    char* end = nullptr;
    e10 = std::strtol(s.c_str() + i + 1, &end, 10);
    if (*end) return false;
    D.set_str(digits, 10);
    if (neg) D = -D;
    unit_exp = e10 - static_cast<long>(digits.size());
    return true;
}

// The relative error FP.h states for the text of width w with decimal
// exponent e10: that of the output's 10^n, about |n| 2^-(8w-36), or of its
// division, 2^-(30(w/4-1)), whichever is larger.
inline double output_bound(int w, long e10)
{
    return std::max(std::fabs(static_cast<double>(e10)) * std::ldexp(1.0, -(8 * w - 36)),
                    std::ldexp(1.0, -30 * (w / 4 - 1)));
}

// Whether that bound reaches the digits printed, where FP.h lets the last
// digits be off and the round trip change them.
inline bool last_digit_uncertain(int w, long e10)
{
    return output_bound(w, e10) >= 0.05 * std::pow(10.0, -(2.0 * (w - 4) - 2));
}

// Whether two outputs of width w differ by at most twice what FP.h allows one
// of them: one unit of the last printed digit plus the relative bound (with a
// factor 4 for "about").
inline bool one_digit_apart(const std::string& t1, const std::string& t2, int w)
{
    mpz_class d1, d2;
    long u1 = 0, u2 = 0, e1 = 0, e2 = 0;
    if (!split_output(t1, d1, u1, e1) || !split_output(t2, d2, u2, e2)) return false;
    const long u = std::min(u1, u2);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(u1 - u));
    d1 *= p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(u2 - u));
    d2 *= p;
    const mpz_class diff = abs(d1 - d2);
    // In units of 10^u: one unit of the last printed digit, and the bound
    // relative to the value d1.
    const long unit = std::max(e1, e2) - (2L * (w - 4) - 1);
    const double last = unit < u ? 0.0 : std::pow(10.0, static_cast<double>(unit - u));
    const double allowed = 2.0 * (last + 4.0 * output_bound(w, std::max(std::labs(e1), std::labs(e2))) *
                                             std::fabs(d1.get_d()));
    return diff.get_d() <= allowed;
}

}  // namespace fz
