// fuzz_fp_text: any bytes as BigFP decimal text.
//
// The input up to its first NUL goes to the text constructor at widths 8, 9,
// 16, 32 and 72; the whole input goes to stream input. Checks:
//   - text of the grammar [+-]?(d+[.d*]|.d+)([eE][+-]?d+)? is accepted, other
//     text throws std::invalid_argument (failbit and an unchanged target for
//     stream input);
//   - text with an exponent gives the nearest value of the width (MPFR
//     reference), ties to even, or the other neighbour only when the decimal
//     lies within 2^-56 of a unit in the last place of the midpoint; values
//     beyond the exponent range throw std::overflow_error/std::underflow_error
//     exactly when the rounded value is outside it;
//   - text without an exponent is read to within a loose bound of its value;
//   - every result is in normal form; written out, read back and written
//     again it gives the same text (or the text denotes the value read
//     exactly, which wins); the text has the form 0.ddd...En with at
//     most 2(w-4) - 1 digits and lies within one unit of its last digit of
//     the value;
//   - stream input gives the constructor's value, or failbit where the
//     constructor throws.
//
// The work of one input is bounded (heavy, kStreamWordsWide): at widths 32
// and 72 text longer than kLongText characters and text next to a power of
// ten (whose reading writes the output some thousand times over, about 10 ms
// at width 72 under the sanitizers) are read only by one input in
// fz::kDeepOdds, and stream input there reads at most kStreamWordsWide words.

#include "fuzz_common.h"
#include "support/mpfr_bridge.h"

#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <istream>
#include <sstream>

namespace {

using fz::fail;
using support::Outcome;
using support::outcome_name;
using support::quote;
using support::Ref;
using support::show;
using F = support::Mpfr;  // an MPFR value of a precision fixed when it is made

constexpr int kWidths[] = {8, 9, 16, 32, 72};

// The bounds of an ordinary input at widths from kWideWidth up.
constexpr int kWideWidth = 32;
constexpr std::size_t kLongText = 200;
constexpr std::size_t kStreamWordsWide = 2;

// Text that an ordinary input reads only below kWideWidth: long text, and
// text with the digits "0.10000000000000000" that the reader's rule for the
// band above a power of ten bisects with the output.
bool heavy(const std::string& s)
{
    return s.size() > kLongText || s.find("0.10000000000000000") != std::string::npos;
}

struct Grammar {
    bool ok = false;
    bool has_exp = false;
    std::size_t digits = 0;
};

Grammar parse(const std::string& s)
{
    Grammar g;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++g.digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (g.digits == 0) return g;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t d = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++d;
        if (d == 0) return g;
        g.has_exp = true;
    }
    g.ok = i == s.size();
    return g;
}

// The library's fields of an MPFR value of n - 1 bits at width w, with the
// range outcome. The integer significand MPFR gives may carry more bits, all
// zeros; ref_exact drops them.
Outcome from_mpfr(int w, mpfr_srcptr x, Ref& out)
{
    out = support::ref_zero(w);
    if (mpfr_inf_p(x)) return Outcome::Overflow;
    mpz_class z;
    const mpfr_exp_t e = mpfr_get_z_2exp(z.get_mpz_t(), x);
    if (z == 0) return Outcome::Value;
    out = support::ref_exact(w, z < 0, abs(z), static_cast<long long>(e));
    return support::range_of(out);
}

// What the library gave: a value or an exception kind.
struct Result {
    Outcome kind = Outcome::Value;
    Ref v;
};

std::string show(const Result& r) { return r.kind == Outcome::Value ? show(r.v) : outcome_name(r.kind); }

bool matches(const Result& r, Outcome o, const Ref& v)
{
    return r.kind == o && (o != Outcome::Value || fz::same(r.v, v));
}

// Text with an exponent against MPFR at n - 1 bits.
void check_nearest(int w, const std::string& text, const Result& got, const BigFP& x)
{
    const mpfr_prec_t p = 8 * (w - 4) - 1;
    F lo(p), hi(p), nr(p), exact(p + 160);
    const char* t = text.c_str();
    char* end = nullptr;
    mpfr_clear_flags();
    mpfr_strtofr(nr, t, &end, 10, MPFR_RNDN);
    if (*end) fail("reference: MPFR stopped at offset %td of %s", end - t, quote(text).c_str());
    mpfr_strtofr(lo, t, &end, 10, MPFR_RNDD);
    mpfr_strtofr(hi, t, &end, 10, MPFR_RNDU);
    mpfr_strtofr(exact, t, &end, 10, MPFR_RNDN);
    // A decimal exponent of more than 17 digits, or a value beyond even
    // MPFR's exponent range, is certainly outside the library's range; MPFR
    // reads such exponents as an overflow whatever their sign, so the sign of
    // the exponent decides.
    const std::size_t epos = text.find_first_of("eE");
    std::size_t d = epos + 1;
    const bool eneg = text[d] == '-';
    if (text[d] == '-' || text[d] == '+') ++d;
    d = text.find_first_not_of('0', d);
    const bool huge_exp = d != std::string::npos && text.size() - d > 17;
    const bool zero = text.find_first_of("123456789") >= epos;
    if (!zero && (huge_exp || mpfr_underflow_p() || mpfr_overflow_p())) {
        const Outcome want = huge_exp ? (eneg ? Outcome::Underflow : Outcome::Overflow)
                                      : (mpfr_overflow_p() ? Outcome::Overflow : Outcome::Underflow);
        if (got.kind != want)
            fail("width %d: %s is far beyond the range; expected %s, got %s", w, quote(text).c_str(),
                 outcome_name(want), show(got).c_str());
        return;
    }
    Ref vn, vl, vh;
    const Outcome on = from_mpfr(w, nr, vn);
    if (matches(got, on, vn)) return;
    // Text within the output's accuracy of an end of the range reads as that
    // end. The output of a value with decimal exponent e10 is good to about
    // max(10^-(2(w-4)-4), (|e10| + 1) 2^-(n-8)) relative (n = 8(w - 4)); the
    // reader takes that allowance as a power of two, its exponent rounded
    // toward zero, so up to twice as much, at most 1/2, beyond the end is
    // allowed. (Width 9: 0.2538512135152631808E323228509, 10 % above the top
    // 0.2307...E323228509 where the accuracy is 7.5 %, reads as the top.)
    if (got.kind == Outcome::Value && (on == Outcome::Overflow || on == Outcome::Underflow)) {
        const long n = 8L * (w - 4);
        const bool at_top = got.v.e == INT_MAX && got.v.M == (mpz_class(1) << (n - 1)) - 1;
        const bool at_bottom = got.v.e == 1 && got.v.M == mpz_class(1) << (n - 2);
        if ((on == Outcome::Overflow && at_top) || (on == Outcome::Underflow && at_bottom)) {
            F end(n + 8), ratio(64);
            support::to_mpfr(end, x);
            if (on == Outcome::Overflow)
                mpfr_div(ratio, exact, end, MPFR_RNDU);
            else
                mpfr_div(ratio, end, exact, MPFR_RNDU);
            mpfr_abs(ratio, ratio, MPFR_RNDU);
            const double e10 = std::fabs(static_cast<double>(mpfr_get_exp(exact))) * 0.30103;
            const double accuracy = std::min(0.5, 2 * std::max(std::pow(10.0, -(2.0 * (w - 4) - 4)),
                                                               (e10 + 1) * std::ldexp(1.0, -static_cast<int>(n - 8))));
            if (mpfr_get_d(ratio, MPFR_RNDU) - 1.0 <= accuracy) return;
        }
    }
    // Not the nearest: allowed only as the other neighbour of a near-tie.
    const Outcome ol = from_mpfr(w, lo, vl);
    const Outcome oh = from_mpfr(w, hi, vh);
    const bool other = matches(got, ol, vl) || matches(got, oh, vh);
    bool near_tie = false;
    if (other && mpfr_cmp(lo, hi) != 0) {
        F mid(p + 2), dist(p + 160), gap(p + 2);
        mpfr_add(mid, lo, hi, MPFR_RNDN);  // exact at p + 2 bits
        mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
        mpfr_sub(dist, exact, mid, MPFR_RNDN);
        mpfr_abs(dist, dist, MPFR_RNDN);
        mpfr_sub(gap, hi, lo, MPFR_RNDN);
        mpfr_div_2ui(gap, gap, 56, MPFR_RNDN);
        near_tie = mpfr_cmp(dist, gap) <= 0;
    }
    // Text the output writes reads as a value that writes it back (the
    // reader's rules at binade edges and next to powers of ten), which can lie
    // several units from the nearest value where the output's last digit is
    // uncertain: within the output's accuracy, max((|e10| + 1) 2^-(8w-36),
    // 2^-(30(w/4-1))) relative, twice over. (Width 9: "0.922337204E19" reads as
    // 2^63, whose text it is, while the nearest value writes 0.922337205E19.)
    bool writes_back = false;
    if (!near_tie && got.kind == Outcome::Value && on == Outcome::Value && support::text(x) == text) {
        F err(64), got_v(8 * (w - 4) + 8);
        support::to_mpfr(got_v, x);
        mpfr_sub(err, got_v, exact, MPFR_RNDU);
        mpfr_div(err, err, exact, MPFR_RNDU);
        mpfr_abs(err, err, MPFR_RNDU);
        const double e10 = std::fabs(static_cast<double>(mpfr_get_exp(exact))) * 0.30103;
        const double accuracy =
            std::max((e10 + 1) * std::ldexp(1.0, -(8 * w - 36)), std::ldexp(1.0, -30 * (w / 4 - 1)));
        writes_back = mpfr_get_d(err, MPFR_RNDU) <= 2 * accuracy;
    }
    if (!near_tie && !writes_back)
        fail("width %d: %s read as %s; nearest is %s", w, quote(text).c_str(), show(got).c_str(),
             on == Outcome::Value ? show(vn).c_str() : outcome_name(on));
}

// Text without an exponent: accumulated with the width's arithmetic and one
// division (w/4 - 1 steps of about 30 bits), so only a loose bound: relative
// error below (digits + 8) * 2^-(p - 10), p = min(n, 30 (w/4 - 1)).
void check_accumulated(int w, const std::string& text, std::size_t digits, const Result& got)
{
    if (got.kind != Outcome::Value)
        fail("width %d: %s (no exponent) threw %s", w, quote(text).c_str(), outcome_name(got.kind));
    const mpfr_prec_t n = 8 * (w - 4);
    F ref(n + 64), v(n + 64), err(64), bound(64);
    char* end = nullptr;
    mpfr_strtofr(ref, text.c_str(), &end, 10, MPFR_RNDN);
    if (support::is_zero(got.v)) {
        if (!mpfr_zero_p(ref)) fail("width %d: %s read as 0", w, quote(text).c_str());
        return;
    }
    support::to_mpfr(v, got.v);
    mpfr_sub(err, v, ref, MPFR_RNDN);
    mpfr_div(err, err, ref, MPFR_RNDN);
    mpfr_abs(err, err, MPFR_RNDN);
    mpfr_set_ui(bound, static_cast<unsigned long>(digits + 8), MPFR_RNDN);
    mpfr_div_2si(bound, bound, std::min<long>(n, 30L * (w / 4 - 1)) - 10, MPFR_RNDN);
    if (mpfr_cmp(err, bound) > 0)
        fail("width %d: %s (no exponent) read as %s, relative error %.3g", w, quote(text).c_str(),
             show(got.v).c_str(), mpfr_get_d(err, MPFR_RNDN));
}

// The output of x; empty when it threw and the output-range check is off.
std::string written(const BigFP& x)
{
    std::ostringstream os;
    try {
        os << x;
    } catch (const std::exception& e) {
        if (fz::skipped("output-range")) return std::string();
        fail("writing %s threw %s", show(x).c_str(), e.what());
    }
    return os.str();
}

// The output's form, and its distance from x: below one unit of its last
// significant digit.
void check_output(const BigFP& x, const std::string& s)
{
    const int w = x.GetWidth();
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    if (s.compare(i, 2, "0.") != 0) fail("width %d: output %s of %s lacks \"0.\"", w, quote(s).c_str(), show(x).c_str());
    i += 2;
    const std::size_t d0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const std::size_t nd = i - d0;
    if (nd == 0 || nd > static_cast<std::size_t>(2 * (w - 4) - 1))
        fail("width %d: output %s has %zu digits", w, quote(s).c_str(), nd);
    if (nd > 1 && s[i - 1] == '0') fail("width %d: output %s keeps a trailing zero", w, quote(s).c_str());
    if (i >= s.size() || s[i] != 'E') fail("width %d: output %s lacks the exponent", w, quote(s).c_str());
    ++i;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t e0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == e0 || i != s.size()) fail("width %d: output %s is malformed", w, quote(s).c_str());
    if ((x.GetSign() != 0) != (s[0] == '-')) fail("width %d: output %s has the wrong sign", w, quote(s).c_str());

    if (x.GetExponent() == 0) {
        if (s != "0.0E0") fail("zero written as %s", quote(s).c_str());
        return;
    }
    // One unit of the last digit: 10^(exponent - nd).
    const long e10 = std::strtol(s.c_str() + e0 - (s[e0 - 1] == '-' ? 1 : 0), nullptr, 10);
    const mpfr_prec_t n = 8 * (w - 4);
    F ref(n + 64), v(n + 64), err(n + 64), unit(64);
    char* end = nullptr;
    mpfr_strtofr(ref, s.c_str(), &end, 10, MPFR_RNDN);
    support::to_mpfr(v, x);
    mpfr_sub(err, v, ref, MPFR_RNDN);
    mpfr_abs(err, err, MPFR_RNDN);
    // One unit of the last printed digit, plus FP.h's relative bound of the
    // output (with a factor 4 for "about") where it reaches the digits.
    mpfr_set_ui(unit, 10, MPFR_RNDN);
    mpfr_pow_si(unit, unit, e10 - (2L * (w - 4) - 1), MPFR_RNDN);
    if (fz::last_digit_uncertain(w, e10)) {
        F rel(64);
        mpfr_abs(rel, v, MPFR_RNDU);
        mpfr_mul_d(rel, rel, 4.0 * fz::output_bound(w, e10), MPFR_RNDU);
        mpfr_add(unit, unit, rel, MPFR_RNDU);
    }
    // Values just above a power of ten are written as the power itself
    // (FP.h: the comparison with the double 0.1).
    bool tenth_band = false;
    if (nd == 1 && s[d0] == '1') {
        F rel(64);
        mpfr_sub(rel, v, ref, MPFR_RNDN);
        mpfr_div(rel, rel, ref, MPFR_RNDN);
        tenth_band = mpfr_cmp_ui(rel, 0) >= 0 && mpfr_cmp_d(rel, 6e-17) < 0;
    }
    if (mpfr_cmp(err, unit) > 0 && !tenth_band && !fz::skipped("output-accuracy"))
        fail("width %d: %s written as %s, off by more than the output's bound", w, show(x).c_str(),
             quote(s).c_str());
}

Result construct(int w, const std::string& text, const Grammar& g, BigFP* keep)
{
    Result r{Outcome::Value, support::ref_zero(w)};
    try {
        const BigFP x(w, text.c_str());
        if (!g.ok) fail("width %d: accepted %s", w, quote(text).c_str());
        fz::check_normal(x, w, "text constructor");
        r.v = support::ref_of(x);
        if (keep) *keep = x;
    } catch (const std::invalid_argument&) {
        if (g.ok) fail("width %d: refused %s", w, quote(text).c_str());
        r.kind = Outcome::Value;  // unused: refused text
    } catch (const std::overflow_error&) {
        if (!g.ok) fail("width %d: overflow for the non-number %s", w, quote(text).c_str());
        r.kind = Outcome::Overflow;
    } catch (const std::underflow_error&) {
        if (!g.ok) fail("width %d: underflow for the non-number %s", w, quote(text).c_str());
        r.kind = Outcome::Underflow;
    } catch (const std::exception& e) {
        fail("width %d: undocumented exception for %s: %s", w, quote(text).c_str(), e.what());
    }
    return r;
}

void check_round_trip(const BigFP& x)
{
    const int w = x.GetWidth();
    const std::string t1 = written(x);
    if (t1.empty()) return;
    check_output(x, t1);
    std::string t2;
    BigFP y(w, 0);
    try {
        y = BigFP(w, t1.c_str());
        fz::check_normal(y, w, "reading the output back");
        t2 = written(y);
        if (t2.empty()) return;
    } catch (const std::exception& e) {
        const bool edge = x.GetExponent() < 512 || x.GetExponent() > INT_MAX - 512;
        const bool range = dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::underflow_error*>(&e);
        if (edge && range && fz::skipped("edge-readback")) return;
        fail("width %d: output %s of %s does not read back: %s", w, quote(t1).c_str(), show(x).c_str(), e.what());
    }
    long e10 = 0;
    {
        mpz_class D;
        long u = 0;
        fz::split_output(t1, D, u, e10);
    }
    if (t1 != t2 && !(fz::last_digit_uncertain(w, e10) && fz::one_digit_apart(t1, t2, w)) &&
        !support::denotes_exactly(t1, y) && !fz::skipped("output-accuracy"))
        fail("width %d: %s writes %s, which reads back and writes %s", w, show(x).c_str(), t1.c_str(), t2.c_str());
}

void check_text(int w, const std::string& text)
{
    const Grammar g = parse(text);
    BigFP x(w, 0);
    const Result r = construct(w, text, g, &x);
    if (!g.ok) return;
    if (g.has_exp)
        check_nearest(w, text, r, x);
    else
        check_accumulated(w, text, g.digits, r);
    if (r.kind == Outcome::Value) check_round_trip(x);
}

// Stream input of up to `limit` words, stopping before a heavy word when
// `light` is set.
void check_stream(int w, const std::string& input, std::size_t limit, bool light)
{
    std::istringstream is(input);
    BigFP x(w, -0.375);
    const std::vector<std::string> expected = fz::words(input, limit);
    for (std::size_t k = 0; k <= expected.size() && k < limit; ++k) {
        if (light && k < expected.size() && heavy(expected[k])) return;
        const Ref before = support::ref_of(x);
        try {
            is >> x;
        } catch (const std::exception& e) {
            fail("stream input threw at width %d: %s", w, e.what());
        }
        fz::check_normal(x, w, "stream input");
        if (k == expected.size()) {
            if (!is.fail()) fail("stream input succeeded past the last word at width %d", w);
            if (!fz::same(support::ref_of(x), before)) fail("stream input at the end changed the target");
            return;
        }
        const std::string& word = expected[k];
        if (word.find('\0') != std::string::npos && fz::skipped("stream-nul")) return;
        const Grammar g = parse(word);  // a word with a NUL inside is no number
        const Result r = g.ok ? construct(w, word, g, nullptr) : Result{Outcome::Value, support::ref_zero(w)};
        if (g.ok && r.kind == Outcome::Value) {
            if (is.fail()) fail("stream input refused %s at width %d", quote(word).c_str(), w);
            if (!fz::same(support::ref_of(x), r.v))
                fail("stream input of %s gave %s, the constructor %s", quote(word).c_str(), show(x).c_str(),
                     show(r.v).c_str());
        } else {
            if (!is.fail()) fail("stream input accepted %s at width %d: %s", quote(word).c_str(), w, show(x).c_str());
            if (!fz::same(support::ref_of(x), before))
                fail("stream input of the refused %s changed the target to %s", quote(word).c_str(), show(x).c_str());
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    support::widest_mpfr_range();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text(input.c_str());  // up to the first NUL
    const bool deep = fz::deep_input(data, size);
    for (int w : kWidths) {
        const bool light = !deep && w >= kWideWidth;
        if (!light || !heavy(text)) check_text(w, text);
        check_stream(w, input, light ? kStreamWordsWide : 8, light);
    }
    return 0;
}
