// fuzz_common.h: shared helpers of the libFuzzer targets.
//
// Byte decoding, exact readings of BigInt and BigFP values as GMP integers,
// the floating-point normal-form check, and the failure report. A failed
// check prints what it saw and aborts, so libFuzzer records the input.
#pragma once

#include "FP.h"
#include "Int.h"

#include <gmp.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <stdexcept>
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

// RAII mpz_t.
struct Z {
    mpz_t v;
    Z() { mpz_init(v); }
    explicit Z(long x) { mpz_init_set_si(v, x); }
    Z(const Z& o) { mpz_init_set(v, o.v); }
    Z& operator=(const Z& o)
    {
        mpz_set(v, o.v);
        return *this;
    }
    ~Z() { mpz_clear(v); }
    operator mpz_ptr() { return v; }
    operator mpz_srcptr() const { return v; }
};

// mpz_sgn is a macro that needs a pointer; this takes a Z as well.
inline int sgn(mpz_srcptr z) { return mpz_sgn(z); }

inline std::string str(mpz_srcptr z)
{
    char* s = mpz_get_str(nullptr, 10, z);
    std::string out(s);
    void (*freefn)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &freefn);
    freefn(s, std::strlen(s) + 1);
    return out;
}

// r = the value modulo 256^n, read as n-byte two's complement.
inline void wrap(mpz_ptr r, int n)
{
    const mp_bitcnt_t bits = 8 * static_cast<mp_bitcnt_t>(n);
    mpz_fdiv_r_2exp(r, r, bits);
    if (mpz_tstbit(r, bits - 1)) {
        Z m;
        mpz_setbit(m, bits);
        mpz_sub(r, r, m);
    }
}

// The true signed value of x.
inline void value(mpz_ptr r, const BigInt& x)
{
    const int n = x.GetSize();
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (int i = 0; i < n; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(x.GetDigit(i));
    mpz_import(r, static_cast<std::size_t>(n), -1, 1, 0, 0, bytes.data());
    wrap(r, n);
}

inline Z value(const BigInt& x)
{
    Z r;
    value(r, x);
    return r;
}

// A BigInt of width n holding v modulo 256^n, made through the text constructor.
inline BigInt make_int(int n, mpz_srcptr v)
{
    Z t(0);
    mpz_set(t, v);
    wrap(t, n);
    return BigInt(n, str(t).c_str());
}

// Checks that x has width n and the value v modulo 256^n.
inline void expect_int(const BigInt& x, int n, mpz_srcptr v, const char* what)
{
    if (x.GetSize() != n) fail("%s: width %d, expected %d", what, x.GetSize(), n);
    Z want(0);
    mpz_set(want, v);
    wrap(want, n);
    const Z got = value(x);
    if (mpz_cmp(got, want) != 0)
        fail("%s (width %d): got %s, expected %s", what, n, str(got).c_str(), str(want).c_str());
}

// ---- floating point ------------------------------------------------------------

// The exact value (-1)^sign * M * 2^E of a BigFP, E = exponent - FP_BIAS; zero
// has zero = true.
struct FPValue {
    bool zero = true;
    int sign = 0;
    Z m;
    long E = 0;
};

inline std::string dump(const BigFP& x)
{
    return std::string(x.GetSign() ? "-" : "") + str(value(x.GetMantissa())) + "*2^" +
           std::to_string(long{x.GetExponent()} - FP_BIAS) + " (w " + std::to_string(x.GetWidth()) + ")";
}

// Every field rule of the normal form, and the expected width.
inline void check_normal(const BigFP& x, int w, const char* what)
{
    if (x.GetWidth() != w) fail("%s: width %d, expected %d", what, x.GetWidth(), w);
    const BigInt& m = x.GetMantissa();
    if (m.GetSize() != w - 4) fail("%s: mantissa width %d at width %d", what, m.GetSize(), w);
    const int nbits = 8 * (w - 4);
    if (x.GetSign() != 0 && x.GetSign() != 1) fail("%s: sign field %d", what, x.GetSign());
    if (x.GetExponent() == 0) {
        if (x.GetSign() != 0 || m.LeadingEqualBits() != nbits)
            fail("%s: zero exponent with sign %d and mantissa %s", what, x.GetSign(), str(value(m)).c_str());
    } else if (x.GetExponent() < 1 || m.LeadingEqualBits() != 1) {
        fail("%s: not normal: exponent %d, mantissa %s (leading equal bits %d)", what, x.GetExponent(),
             str(value(m)).c_str(), m.LeadingEqualBits());
    }
}

inline FPValue fpvalue(const BigFP& x)
{
    FPValue r;
    if (x.GetExponent() == 0) return r;
    r.zero = false;
    r.sign = x.GetSign();
    value(r.m, x.GetMantissa());
    r.E = long{x.GetExponent()} - FP_BIAS;
    return r;
}

// What an exactly predicted operation must give: the value, or the range error
// its normal-form exponent implies.
enum class Outcome { Value, Overflow, Underflow };

// Normalises (-1)^sign * M * 2^E (M >= 0, at most n - 1 bits) to width w and
// says whether it lies in the exponent range; `out` gets the normal fields.
inline Outcome normal_fields(int w, int sign, mpz_srcptr M, long E, FPValue& out)
{
    out = FPValue{};
    if (mpz_sgn(M) == 0) return Outcome::Value;
    const long n = 8L * (w - 4);
    const long b = static_cast<long>(mpz_sizeinbase(M, 2));
    out.zero = false;
    out.sign = sign;
    if (b > n - 1) {  // exact only when the bits beyond n - 1 are zeros
        if (static_cast<long>(mpz_scan1(M, 0)) < b - (n - 1)) fail("normal_fields: %ld-bit mantissa at width %d", b, w);
        mpz_fdiv_q_2exp(out.m, M, static_cast<mp_bitcnt_t>(b - (n - 1)));
    } else {
        mpz_mul_2exp(out.m, M, static_cast<mp_bitcnt_t>(n - 1 - b));
    }
    out.E = E - (n - 1 - b);
    const long biased = out.E + FP_BIAS;
    if (biased > INT_MAX) return Outcome::Overflow;
    if (biased < 1) return Outcome::Underflow;
    return Outcome::Value;
}

inline bool same(const FPValue& a, const FPValue& b)
{
    if (a.zero || b.zero) return a.zero == b.zero;
    return a.sign == b.sign && a.E == b.E && mpz_cmp(a.m, b.m) == 0;
}

inline std::string show(const FPValue& v)
{
    if (v.zero) return "0";
    return std::string(v.sign ? "-" : "") + str(v.m) + "*2^" + std::to_string(v.E);
}

// -1, 0, 1 as a <, ==, > b by exact value.
inline int compare(const FPValue& a, const FPValue& b)
{
    auto sgn = [](const FPValue& v) { return v.zero ? 0 : (v.sign ? -1 : 1); };
    const int sa = sgn(a), sb = sgn(b);
    if (sa != sb || sa == 0) return sa < sb ? -1 : (sa > sb ? 1 : 0);
    // Same sign, both non-zero: compare M_a * 2^(E_a - E_b) with M_b.
    const long ba = static_cast<long>(mpz_sizeinbase(a.m, 2)) + a.E;
    const long bb = static_cast<long>(mpz_sizeinbase(b.m, 2)) + b.E;
    int c;
    if (ba != bb) {
        c = ba < bb ? -1 : 1;
    } else {
        Z x, y;
        const long e = std::min(a.E, b.E);
        mpz_mul_2exp(x, a.m, static_cast<mp_bitcnt_t>(a.E - e));
        mpz_mul_2exp(y, b.m, static_cast<mp_bitcnt_t>(b.E - e));
        c = mpz_cmp(x, y);
        c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return sa < 0 ? -c : c;
}

// Runs f, which makes one value; an exception other than the documented ones
// fails the input. Returns true when f completed.
template <class F>
bool documented(const char* what, F&& f)
{
    try {
        f();
        return true;
    } catch (const std::domain_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    } catch (const std::underflow_error&) {
    } catch (const std::exception& e) {
        fail("%s: undocumented exception: %s", what, e.what());
    } catch (...) {
        fail("%s: non-standard exception", what);
    }
    return false;
}

}  // namespace fz

namespace fz {

// Text for a failure report: printable ASCII as it is, the rest as \xHH, cut
// after 200 characters.
inline std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size() && i < 200; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    if (s.size() > 200) out += "...(" + std::to_string(s.size()) + " bytes)";
    return out + "\"";
}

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

}  // namespace fz

namespace fz {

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

}  // namespace fz

namespace fz {

// The decimal output 0.ddd...En split into its digits D and exponent n
// (value D * 10^(n - digits)). False for other text.
inline bool split_output(const std::string& s, Z& D, long& unit_exp, long& e10)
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
    mpz_set_str(D, digits.c_str(), 10);
    if (neg) mpz_neg(D, D);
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
    Z d1, d2;
    long u1 = 0, u2 = 0, e1 = 0, e2 = 0;
    if (!split_output(t1, d1, u1, e1) || !split_output(t2, d2, u2, e2)) return false;
    const long u = std::min(u1, u2);
    Z p;
    mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(u1 - u));
    mpz_mul(d1, d1, p);
    mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(u2 - u));
    mpz_mul(d2, d2, p);
    Z diff;
    mpz_sub(diff, d1, d2);
    mpz_abs(diff, diff);
    // In units of 10^u: one unit of the last printed digit, and the bound
    // relative to the value d1.
    const long unit = std::max(e1, e2) - (2L * (w - 4) - 1);
    const double last = unit < u ? 0.0 : std::pow(10.0, static_cast<double>(unit - u));
    const double allowed = 2.0 * (last + 4.0 * output_bound(w, std::max(std::labs(e1), std::labs(e2))) *
                                             std::fabs(mpz_get_d(d1)));
    return mpz_get_d(diff) <= allowed;
}

}  // namespace fz
