// generate: writes the regression corpus (see ops.h for the line format).
//
//     corpus_generate <output file>
//
// Operands come from the shared random source and operand generators
// (tests/support/random.h, operands.h) with the corpus's mix of kinds, one
// seeded stream per operation and width, plus constants computed exactly with
// GMP and MPFR (k pi, ln 2, decimal texts of binary values). So the operands do not depend on the library: writing the
// file again after a change to the library changes only results. Each result
// is what the library computes now, through the same operation table that the
// replay uses.

#include "ops.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr u64 kSeed = 0x5eed'c0de'2024'0611;
const int kWidths[] = {8, 9, 12, 16, 24, 32, 40, 64, 100};
// Integers also at the smallest widths.
const int kIntWidths[] = {4, 5, 8, 9, 12, 16, 24, 32, 40, 64, 100};

// ---- Random choices ----------------------------------------------------------------------

// The shared random source and operand generators (tests/support), with the
// corpus's mix of kinds: the draws this file was written with.
using support::Rng;
using support::Mix;

u64 name_hash(std::string_view s)
{
    u64 h = 1469598103934665603u;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return h;
}

Rng stream(std::string_view op, int w)
{
    return Rng(kSeed ^ name_hash(op) ^ (static_cast<u64>(w) * 0x9e3779b97f4a7c15u));
}

// ---- Exact values and their tokens ---------------------------------------------------------

// (-1)^neg * m * 2^e, exactly; m >= 0 of any size.
struct Val {
    bool neg = false;
    mpz_class m = 0;
    i64 e = 0;
};

Val operator-(Val v)
{
    v.neg = !v.neg;
    return v;
}

// The layout of width w: p significant bits (the mantissa's n = 8(w - 4) bits
// less the headroom bit), unit-bit exponents E in [emin, emax].
struct Layout {
    int w, p;
    i64 emin = 1 - i64{FP_BIAS}, emax = (i64{1} << 30);
    explicit Layout(int width) : w(width), p(8 * (width - 4) - 1) {}
    // Binade k holds [2^k, 2^(k+1)); these are the ends of the range.
    i64 kmin() const { return emin + p - 1; }
    i64 kmax() const { return emax + p - 1; }
};

using support::bit_length;

// v with its magnitude truncated to exactly p bits (zero stays zero).
Val fit(const Layout& L, Val v)
{
    if (v.m == 0) return v;
    const int bl = bit_length(v.m);
    if (bl > L.p) {
        v.m >>= bl - L.p;
        v.e += bl - L.p;
    } else {
        v.m <<= L.p - bl;
        v.e -= L.p - bl;
    }
    return v;
}

// The token of v at width w, its magnitude truncated to p bits. The exponent
// must lie in the range: callers place extremes on purpose.
std::string tok(const Layout& L, Val v)
{
    if (v.m == 0) return "0";
    v = fit(L, v);
    if (v.e < L.emin || v.e > L.emax) {
        std::fprintf(stderr, "generate: exponent %" PRId64 " outside the range of width %d\n", v.e, L.w);
        std::exit(2);
    }
    std::string h = v.m.get_str(16);
    h.insert(0, static_cast<std::size_t>(2 * (L.w - 4)) - h.size(), '0');
    return (v.neg ? "-0x" : "0x") + h + "p" + std::to_string(v.e);
}

Val of_double(double d)
{
    Val v;
    v.neg = std::signbit(d);
    int q = 0;
    const double f = std::frexp(std::fabs(d), &q);
    v.m = mpz_class(std::to_string(static_cast<u64>(std::ldexp(f, 53))));
    v.e = q - 53;
    return v;
}

Val of_int(i64 x)
{
    Val v;
    v.neg = x < 0;
    v.m = mpz_class(std::to_string(x < 0 ? 0 - static_cast<u64>(x) : static_cast<u64>(x)));
    return v;
}

// An MPFR number at the precision of the values here (the widest layout and
// then some), with the whole exponent range.
struct Real : support::Mpfr {
    Real() : Mpfr(1024) {}
    explicit Real(double d) : Mpfr(1024, d) {}
    Val val() const
    {
        const support::Parts p = support::parts_of(get());
        return Val{p.neg, p.m, p.e};
    }
};

// k pi + d, with pi to 1024 bits.
Val near_k_pi(i64 k, const Real& d)
{
    Real r;
    mpfr_const_pi(r.get(), MPFR_RNDN);
    mpfr_mul_si(r.get(), r.get(), static_cast<long>(k), MPFR_RNDN);
    mpfr_add(r.get(), r.get(), d.get(), MPFR_RNDN);
    return r.val();
}

Val near_k_pi(i64 k, double d) { return near_k_pi(k, Real(d)); }

// A value in binade k with a mantissa of p bits.
Val in_binade(Rng& r, const Layout& L, i64 k, bool neg = false)
{
    return Val{neg, support::mantissa(r, L.p, Mix::corpus), k - (L.p - 1)};
}

Val one_plus_ulps(const Layout& L, i64 j)  // 1 + j 2^-(p-1), j may be negative
{
    mpz_class m = (mpz_class(1) << (L.p - 1)) * 2 + 2 * j;
    return Val{false, m, -L.p};
}

// 2^k, and the value with an all-ones mantissa just below it.
Val pow2(i64 k, bool neg = false) { return Val{neg, mpz_class(1), k}; }
Val below_pow2(const Layout& L, i64 k, bool neg = false) { return Val{neg, (mpz_class(1) << L.p) - 1, k - L.p}; }

// The profile of a general operand.
Val general(Rng& r, const Layout& L)
{
    const bool neg = r.chance(30);
    switch (r.below(20)) {
    case 0: return Val{};                                                                   // zero
    case 1: return Val{neg, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)};              // the largest
    case 2: return Val{neg, mpz_class(1), L.emin + L.p - 1};                               // the smallest
    case 3: return in_binade(r, L, r.range(L.kmax() - 3, L.kmax()), neg);                  // huge
    case 4: return in_binade(r, L, r.range(L.kmin(), L.kmin() + 3), neg);                  // tiny
    case 5: return one_plus_ulps(L, r.range(-3, 3));                                       // next to 1
    case 6: return Val{neg, (mpz_class(1) << L.p) - r.range(1, 3), -L.p - 1};              // below 1/2
    case 7: return Val{neg, (mpz_class(1) << (L.p - 1)) + r.range(0, 2), -L.p};            // above 1/2
    case 8: return of_int(r.chance(50) ? r.range(-20, 20) : r.range(INT_MIN, INT_MAX));    // integers
    case 9: return Val{neg, mpz_class(1), r.range(-70, 70)};                               // 2^k
    case 10:
    case 11: return in_binade(r, L, r.range(-300, 300), neg);
    default: return in_binade(r, L, r.range(-12, 12), neg);
    }
}

// A second operand for a binary operation on a.
Val partner(Rng& r, const Layout& L, const Val& a)
{
    const bool neg = r.chance(40);
    if (a.m == 0 || r.chance(35)) return general(r, L);
    const i64 ka = a.e + bit_length(a.m) - 1;
    const auto clamp = [&](i64 k) { return std::max(L.kmin(), std::min(L.kmax(), k)); };
    switch (r.below(6)) {
    case 0: return in_binade(r, L, ka, neg);
    case 1: return in_binade(r, L, clamp(ka + r.range(-L.p - 3, L.p + 3)), neg);
    case 2: {  // a with its low bits changed: cancellation
        Val b = a;
        const int bl = bit_length(b.m);
        const int low = static_cast<int>(r.range(1, std::max(1, std::min(bl - 1, L.p - 1))));
        b.m = ((b.m >> low) << low) + r.uniform_bits(low);
        b.neg = a.neg != r.chance(70);
        return b;
    }
    case 3: return r.chance(50) ? a : -a;
    case 4: {  // just below the power of two that starts a's binade
        const i64 k = std::max(L.kmin(), ka - 1);
        return Val{neg, (mpz_class(1) << L.p) - r.range(1, 2), k - (L.p - 1)};
    }
    default: return in_binade(r, L, clamp(ka + r.range(-4, 4)), neg);
    }
}

// ---- Integers ---------------------------------------------------------------------------------

std::string itok(int n, const mpz_class& v)  // v modulo 256^n in two's complement
{
    std::string h = support::unsigned_of(v, n).get_str(16);
    h.insert(0, static_cast<std::size_t>(2 * n) - h.size(), '0');
    return "0x" + h;
}

int other_width(Rng& r, int n)
{
    static const int widths[] = {4, 5, 8, 9, 12, 16, 24, 32, 40, 64, 100};
    return r.chance(60) ? n : r.pick(widths);
}

// ---- The file ---------------------------------------------------------------------------------

struct Writer {
    std::ostream& os;
    std::string_view op;
    int w;
    long count = 0;

    void operator()(std::vector<std::string> args)
    {
        for (const std::string& a : args)
            if (a.find(' ') != std::string::npos || a.empty()) {
                std::fprintf(stderr, "generate: operand '%s' of %s is not one token\n", a.c_str(), op.data());
                std::exit(2);
            }
        const corpus::Op* o = corpus::find(op);
        if (!o) {
            std::fprintf(stderr, "generate: unknown operation %s\n", op.data());
            std::exit(2);
        }
        std::string result;
        try {
            result = corpus::run(*o, w, args);
        } catch (const corpus::BadEntry& e) {
            std::fprintf(stderr, "generate: %s %d: %s\n", op.data(), w, e.what());
            std::exit(2);
        }
        os << op << ' ' << w;
        for (const std::string& a : args) os << ' ' << a;
        os << " = " << result << '\n';
        ++count;
    }
};

// The number of entries of an operation at width w whose cost grows with the
// width: `base` up to width 40, fewer above.
int tiered(int base, int w, int at64, int at100)
{
    return w <= 40 ? base : w <= 64 ? at64 : at100;
}

using Gen = void (*)(Writer&, Rng&, const Layout&);

// Binary BigFP operations: fixed boundary pairs, then random pairs.
void fp_binary(Writer& out, Rng& r, const Layout& L)
{
    const Val one = of_int(1), two = of_int(2), zero{}, big{false, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)},
              small{false, mpz_class(1), L.emin + L.p - 1}, ones{false, (mpz_class(1) << L.p) - 1, 0};
    const Val pairs[][2] = {{one, one},         {one, -one},       {two, one_plus_ulps(L, 1)}, {one, one_plus_ulps(L, -1)},
                            {zero, one},        {one, zero},       {zero, zero},               {big, big},
                            {big, -big},        {small, small},    {small, -small},            {big, small},
                            {small, big},       {ones, one},       {one_plus_ulps(L, 1), one_plus_ulps(L, -1)},
                            {big, of_double(0.5)}, {small, two},
                            {of_int(6), of_int(3)}, {of_int(7), two}, {of_double(0.75), of_double(-0.25)}};
    for (const auto& pr : pairs) out({tok(L, pr[0]), tok(L, pr[1])});
    for (int i = 0; i < 40; ++i) {
        const Val a = general(r, L);
        out({tok(L, a), tok(L, partner(r, L, a))});
    }
}

void fp_double_left(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 12; ++i) out({corpus::enc(support::double_operand(r)), tok(L, general(r, L))});
}

void fp_double_right(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 12; ++i) out({tok(L, general(r, L)), corpus::enc(support::double_operand(r))});
}

void fp_compare(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 30; ++i) {
        const Val a = general(r, L);
        Val b = partner(r, L, a);
        if (r.chance(25) && a.m != 0) {  // a and its neighbour one unit away
            b = fit(L, a);  // one unit less would leave the binade (and the range's bottom)
            b.m += r.chance(50) || b.m == mpz_class(1) << (L.p - 1) ? 1 : -1;
        }
        out({tok(L, a), tok(L, b)});
    }
}

// Entries of the operation at another width w than the section's.
void at_width(Writer& out, int w, std::vector<std::string> args)
{
    Writer other{out.os, out.op, w};
    other(std::move(args));
    out.count += other.count;
}

void fp_from_int(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 12; ++i) out({corpus::enc(support::int_operand(r, Mix::corpus))});
    if (L.w == 8) {  // below the smallest width and beyond the largest
        at_width(out, 7, {"1"});
        at_width(out, FP_MAX_WIDTH + 1, {"1"});
    }
}

void fp_from_double(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 24; ++i) out({corpus::enc(support::double_operand(r))});
    if (L.w == 16) {
        out({"nan"});
        out({"inf"});
        out({"-inf"});
    }
}

void fp_from_bigint(Writer& out, Rng& r, const Layout& L)
{
    const int n = L.w - 4;
    const mpz_class m1 = (mpz_class(1) << L.p) - 1;
    for (const mpz_class& v : {m1, mpz_class(m1 + 1), mpz_class(-m1), mpz_class(-m1 - 1)}) out({itok(n + 1, v)});
    for (int i = 0; i < 12; ++i) {
        const int nb = other_width(r, n);
        out({itok(nb, support::int_value(r, nb, Mix::corpus))});
    }
}

void fp_assign(Writer& out, Rng& r, const Layout&)
{
    for (const int ws : kWidths) {
        const Layout S(ws);
        const Val big{false, (mpz_class(1) << S.p) - 1, S.kmax() - (S.p - 1)}, small{true, mpz_class(1), S.emin + S.p - 1};
        out({std::to_string(ws), tok(S, general(r, S))});
        out({std::to_string(ws), tok(S, r.chance(50) ? big : small)});
    }
}

void fp_ldexp(Writer& out, Rng& r, const Layout& L)
{
    static const int es[] = {0, 1, -1, 64, -64, 1000, -1000, 1 << 29, -(1 << 29), INT_MAX, INT_MIN};
    for (int i = 0; i < 12; ++i) out({tok(L, general(r, L)), std::to_string(r.pick(es))});
}

void fp_mixed(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 2; ++i) {
        int ws = r.pick(kWidths);
        while (ws == L.w) ws = r.pick(kWidths);
        const Layout S(ws);
        out({tok(L, general(r, L)), std::to_string(ws), tok(S, in_binade(r, S, r.range(-4, 4)))});
    }
}

// ---- Text generators ------------------------------------------------------------------------

std::string digits(Rng& r, int k)
{
    std::string s;
    for (int i = 0; i < k; ++i) s += static_cast<char>('0' + r.below(10));
    return s;
}

// The value's decimal text "0.<d digits>E<x>" by MPFR, rounded to nearest.
std::string decimal(const Val& v, int d)
{
    Real x;
    support::to_mpfr(x, v.neg, v.m, v.e);
    if (mpfr_zero_p(x.get())) return "0.0E0";
    mpfr_exp_t ex = 0;
    char* s = mpfr_get_str(nullptr, &ex, 10, static_cast<std::size_t>(d), x.get(), MPFR_RNDN);
    std::string t = s;
    mpfr_free_str(s);
    const bool neg = t[0] == '-';
    if (neg) t.erase(0, 1);
    return (neg ? "-0." : "0.") + t + "E" + std::to_string(ex);
}

// Adds +-1 in the last decimal digit of "[-]0.<digits>E<x>" (no carry out of the first digit).
std::string nudge_last_digit(std::string t, int by)
{
    const std::size_t e = t.find('E');
    for (std::size_t i = e - 1; t[i] != '.'; --i) {
        int d = t[i] - '0' + by;
        by = d < 0 ? -1 : d > 9 ? 1 : 0;
        t[i] = static_cast<char>('0' + (d + 10) % 10);
        if (!by) break;
    }
    return t;
}

// m * 2^e written exactly in plain decimal (e < 0 gives -e fraction digits).
std::string exact_decimal(const mpz_class& m, i64 e)
{
    if (e >= 0) return mpz_class(m << e).get_str();
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(-e));
    std::string s = mpz_class(m * five).get_str();
    const std::size_t f = static_cast<std::size_t>(-e);
    if (s.size() <= f) s.insert(0, f - s.size() + 1, '0');
    s.insert(s.size() - f, 1, '.');
    return s;
}

void text_fp_in(Writer& out, Rng& r, const Layout& L)
{
    const int d = 2 * (L.w - 4) - 1;  // the digits the output writes
    static const char* invalid[] = {"",     "+",     "-",    ".",      "e5",   "1e",   "1e+",  "1.2.3", "1x",
                                    "--1",  "+-1",   "0x10", "inf",    "nan",  " 1",   "1 ",   "1e5000000000",
                                    "1,5",  "E",     "-.e1", "1e1.5",  "\t2"};
    const auto q = [](const std::string& s) { return corpus::quote(s); };
    // Plain decimals, accumulated digit by digit.
    for (int i = 0; i < 8; ++i) {
        std::string s = r.chance(30) ? "-" : r.chance(10) ? "+" : "";
        const int ip = static_cast<int>(r.below(r.chance(50) ? 4 : 30)), fp = static_cast<int>(r.below(d + 8));
        s += digits(r, ip);
        if (fp || !ip || r.chance(30)) s += '.';
        if (fp || !ip) s += digits(r, fp ? fp : 1);
        out({q(s)});
    }
    // With an exponent: converted to the nearest value.
    for (int i = 0; i < 10; ++i) {
        std::string s = r.chance(30) ? "-" : "";
        s += digits(r, 1);
        s += '.';
        s += digits(r, static_cast<int>(r.below(d + 8)));
        static const i64 spans[] = {30, 400, 330000000};
        const i64 lo = r.pick(spans), hi = r.pick(spans);
        const i64 x = r.range(-lo, hi);
        s += r.chance(50) ? 'e' : 'E';
        s += std::to_string(x);
        out({q(s)});
    }
    // The output's own form, at and next to binade edges and random values.
    for (int i = 0; i < 8; ++i) {
        Val v = i < 3 ? Val{false, mpz_class(1), r.range(-200, 200)}
                      : i < 5 ? Val{false, (mpz_class(1) << L.p) - 1, r.range(-200, 200)} : general(r, L);
        const std::string t = decimal(v, d);
        out({q(i % 2 ? nudge_last_digit(t, r.chance(50) ? 1 : -1) : t)});
    }
    // The ends of the range, in the output's form and one digit beyond.
    const Val big{false, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)}, small{false, mpz_class(1), L.emin + L.p - 1};
    for (const Val& v : {big, small}) {
        const std::string t = decimal(v, d);
        out({q(t)});
        out({q(nudge_last_digit(t, 1))});
        out({q(nudge_last_digit(t, -1))});
    }
    // Exact ties halfway between neighbours, plain and with an exponent.
    for (int i = 0; i < 2; ++i) {
        const mpz_class mid = ((support::mantissa(r, L.p, Mix::corpus) << 1) + 1);
        const std::string t = exact_decimal(mid, -(L.p + static_cast<i64>(r.below(40))));
        out({q(t)});
        out({q(t + "e0")});
    }
    for (int i = 0; i < 4; ++i) out({q(r.pick(invalid))});
    if (L.w == 16) out({"null"});
}

void text_fp_read(Writer& out, Rng& r, const Layout& L)
{
    static const char* words[] = {"1.5", "-2e-3", "0.1", "", "x", "1e999999999", "1e-999999999", "12345678901234567890"};
    for (int i = 0; i < 4; ++i) out({corpus::quote(r.pick(words))});
    out({corpus::quote(decimal(general(r, L), 2 * (L.w - 4) - 1))});
}

void text_fp_out(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 24; ++i) out({tok(L, general(r, L))});
    for (int i = 0; i < 6; ++i) {  // powers of ten and their neighbours
        Real t;
        mpfr_ui_pow_ui(t.get(), 10, static_cast<unsigned long>(r.below(40)), MPFR_RNDN);
        if (r.chance(50)) mpfr_ui_div(t.get(), 1, t.get(), MPFR_RNDN);
        Val v = fit(L, t.val());
        if (i % 3 == 1) v.m += r.chance(50) ? 1 : -1;
        out({tok(L, v)});
    }
    for (const double d : {0.0005, 0.05, 0.999999999, 9.5, 0.03125, 0.0312})  // first digit 0, carries
        out({tok(L, of_double(d))});
}

void text_fp_out_field(Writer& out, Rng& r, const Layout& L)
{
    for (const int f : {0, 12, 90}) out({tok(L, general(r, L)), std::to_string(f)});
}

void text_int_in(Writer& out, Rng& r, const Layout& L)
{
    static const char* invalid[] = {"", "+", "-", "1a", " 1", "1 ", "0x10", "--5", "+-5", "1.0", "1e3"};
    const int n = L.w;
    for (int i = 0; i < 12; ++i) {
        std::string s = r.chance(40) ? "-" : r.chance(10) ? "+" : "";
        if (r.chance(20)) s += "000";
        s += digits(r, static_cast<int>(1 + r.below(r.chance(50) ? 3 * n : n)));
        out({corpus::quote(s)});
    }
    for (const std::string& s : {mpz_class(mpz_class(1) << (8 * n - 1)).get_str(),
                                 mpz_class(-(mpz_class(1) << (8 * n - 1)) - 1).get_str()})
        out({corpus::quote(s)});
    for (int i = 0; i < 3; ++i) out({corpus::quote(r.pick(invalid))});
    if (n == 16) out({"null"});
}

void text_int_read(Writer& out, Rng& r, const Layout&)
{
    static const char* words[] = {"42", "-17", "", "x1", "99999999999999999999999999", "+0"};
    for (int i = 0; i < 4; ++i) out({corpus::quote(r.pick(words))});
}

void fp_unary(Writer& out, Rng& r, const Layout& L, int count)
{
    for (int i = 0; i < count; ++i) out({tok(L, general(r, L))});
}

void text_fp_dump(Writer& out, Rng& r, const Layout& L) { fp_unary(out, r, L, 3); }

void int_unary(Writer& out, Rng& r, int n, int count)
{
    for (int i = 0; i < count; ++i) out({itok(n, support::int_value(r, n, Mix::corpus))});
}

void text_int_out(Writer& out, Rng& r, const Layout& L) { int_unary(out, r, L.w, 16); }
void text_int_dump(Writer& out, Rng& r, const Layout& L) { int_unary(out, r, L.w, 3); }

// ---- Integer generators ---------------------------------------------------------------------

// Dividends and divisors whose long division (32-bit limbs) estimates a
// quotient limb one too large and must add the divisor back.
const char* const kAddBack[][2] = {
    {"800000000000000000000003", "200000000000000000000001"},
    {"7fffffff800000000000000000000000", "800000000000000000000001"},
    {"00008000000000000000fffe00000000", "00008000000000000000ffff"},
};

void int_binary(Writer& out, Rng& r, const Layout& L)
{
    const int n = L.w;
    const mpz_class top = mpz_class(1) << (8 * n - 1);
    out({itok(n, -top), itok(n, -1)});  // MIN and -1
    out({itok(n, top - 1), itok(n, 0)});
    out({itok(n, 0), itok(n, 0)});
    for (const auto& c : kAddBack) {  // at the bottom and at the top of the width, either sign
        const mpz_class u(c[0], 16), v(c[1], 16);
        if (bit_length(u) > 8 * n - 1) continue;
        const int lift = 32 * ((8 * n - 1 - bit_length(u)) / 32);
        out({itok(n, u), itok(n, v)});
        out({itok(n, mpz_class(-(u << lift))), itok(n, mpz_class(v << lift))});
    }
    for (int i = 0; i < 30; ++i) {
        const int nb = other_width(r, n);
        mpz_class a = support::int_value(r, n, Mix::corpus), b = support::int_value(r, nb, Mix::corpus);
        if (r.chance(15)) b = r.chance(50) ? mpz_class(1) : mpz_class(-1);
        out({itok(n, a), itok(nb, b)});
    }
}

void int_div_help(Writer& out, Rng& r, const Layout& L)
{
    const int n = L.w;
    for (const auto& c : kAddBack) {
        const mpz_class u(c[0], 16), v(c[1], 16);
        if (bit_length(u) <= 8 * n - 1) out({itok(n, u), itok(n, v)});
    }
    for (int i = 0; i < 8; ++i) {
        const int nb = other_width(r, n);
        mpz_class a = support::int_value(r, n, Mix::corpus), b = support::int_value(r, nb, Mix::corpus);
        if (i >= 2) {
            a = abs(a) % (mpz_class(1) << (8 * n - 1));
            b = abs(b) % (mpz_class(1) << (8 * nb - 1));
        }
        out({itok(n, a), itok(nb, b)});
    }
}

void int_with_int_right(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 6; ++i) out({itok(L.w, support::int_value(r, L.w, Mix::corpus)), std::to_string(support::int_operand(r, Mix::corpus))});
}

void int_with_int_left(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 6; ++i) out({std::to_string(support::int_operand(r, Mix::corpus)), itok(L.w, support::int_value(r, L.w, Mix::corpus))});
}

void int_compare(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 16; ++i) {
        const int nb = other_width(r, L.w);
        const mpz_class a = support::int_value(r, L.w, Mix::corpus);
        out({itok(L.w, a), itok(nb, r.chance(30) ? a + r.range(-1, 1) : support::int_value(r, nb, Mix::corpus))});
    }
}

void int_shift(Writer& out, Rng& r, const Layout& L)
{
    const int b = 8 * L.w;
    const int counts[] = {0, 1, -1, 7, 8, 9, -8, b - 1, b, b + 1, -b, 3 * b / 2, INT_MAX, INT_MIN, 63, 64};
    for (int i = 0; i < 14; ++i)
        out({itok(L.w, support::int_value(r, L.w, Mix::corpus)), std::to_string(r.chance(70) ? r.pick(counts) : static_cast<int>(r.range(-b, b)))});
}

void int_pow(Writer& out, Rng& r, const Layout& L)
{
    static const int es[] = {0, 1, 2, 3, 5, 8, 31, 100, -1, -2, INT_MAX, -7};
    for (int i = 0; i < 12; ++i) {
        const mpz_class a = r.chance(50) ? mpz_class(r.range(-3, 3)) : support::int_value(r, L.w, Mix::corpus);
        out({itok(L.w, a), std::to_string(r.pick(es))});
    }
}

void int_from_int(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 6; ++i) out({std::to_string(support::int_operand(r, Mix::corpus))});
    if (L.w == 4) {  // below the smallest width and beyond the largest
        at_width(out, 3, {"1"});
        at_width(out, BIGINT_MAX_WIDTH + 1, {"1"});
    }
}

void int_from_double(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 10; ++i) out({corpus::enc(support::double_operand(r))});
    for (const double d : {-0.5, 0.99, -1.5, 1e30, -1e30, 3.9e-300}) out({corpus::enc(d)});
    if (L.w == 16) out({"nan"});
}

void int_assign(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 6; ++i) {
        const int nb = other_width(r, L.w);
        out({itok(nb, support::int_value(r, nb, Mix::corpus))});
    }
}

void int_assign_int(Writer& out, Rng& r, const Layout&)
{
    for (int i = 0; i < 4; ++i) out({std::to_string(support::int_operand(r, Mix::corpus))});
}

void int_sizes(Writer& out, Rng& r, const Layout& L) { int_unary(out, r, L.w, 4); }

void int_digit(Writer& out, Rng& r, const Layout& L)
{
    for (const int i : {0, L.w - 1, static_cast<int>(r.below(L.w)), -1, L.w}) out({itok(L.w, support::int_value(r, L.w, Mix::corpus)), std::to_string(i)});
}

// ---- Function generators ------------------------------------------------------------------

// A value in the binade of 10^a .. 10^b, log-uniform.
Val log_uniform(Rng& r, const Layout& L, double lo, double hi, bool neg = false)
{
    const double k = std::log2(lo) + (std::log2(hi) - std::log2(lo)) * static_cast<double>(r.below(1u << 20)) / (1u << 20);
    return in_binade(r, L, static_cast<i64>(std::floor(k)), neg);
}

Val in_interval(Rng& r, const Layout& L, double lo, double hi)  // uniform in [lo, hi), both in one binade or close
{
    Real a(lo), b(hi), u;
    mpfr_sub(b.get(), b.get(), a.get(), MPFR_RNDN);
    mpfr_set_z_2exp(u.get(), r.uniform_bits(L.p + 8).get_mpz_t(), -(L.p + 8), MPFR_RNDN);
    mpfr_mul(u.get(), u.get(), b.get(), MPFR_RNDN);
    mpfr_add(u.get(), u.get(), a.get(), MPFR_RNDN);
    return u.val();
}

Val positive(Rng& r, const Layout& L)
{
    Val v = general(r, L);
    v.neg = false;
    return v.m == 0 ? of_int(3) : v;
}

// Where log changes its way: next to 1/2, 1 and 17/16, one unit either side.
std::vector<Val> log_edges(const Layout& L)
{
    const mpz_class top = mpz_class(1) << (L.p - 1);
    const mpz_class m17 = mpz_class(17) << (L.p - 5);
    return {Val{false, (top << 1) - 1, -L.p - 1}, of_double(0.5), Val{false, top + 1, -L.p},
            Val{false, (top << 1) - 1, -L.p},     of_int(1),      Val{false, top + 1, -(L.p - 1)},
            Val{false, m17 - 1, -(L.p - 1)},      Val{false, m17, -(L.p - 1)}, Val{false, m17 + 1, -(L.p - 1)}};
}

void fn_trunc(Writer& out, Rng& r, const Layout& L)
{
    for (const double d : {0.5, -0.5, 2147483647.5, -2147483648.75, 2147483648.0, 4294967301.0, -4294967301.0, 1e20})
        out({tok(L, of_double(d))});
    fp_unary(out, r, L, 12);
}

void fn_inv(Writer& out, Rng& r, const Layout& L) { fp_unary(out, r, L, 16); }

void fn_sqrt(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(16, L.w, 8, 4);
    for (int i = 0; i < n; ++i) out({tok(L, i == 0 ? of_int(-4) : i == 1 ? of_int(49) : positive(r, L))});
    for (const Val& v : {of_int(1), of_int(2), of_double(0.25), Val{false, mpz_class(1), -1001}}) out({tok(L, v)});
    // Integers whose Newton steps at this width come to a fixed point (at the
    // last step or before it), to a cycle of 2 to 8 iterates (with the steps
    // left a multiple of its length or not), or repeat no iterate: found once
    // by running the steps, written here as constants.
    static const struct {
        int w;
        std::vector<int> xs;
    } repeats[] = {
        {8, {63, 13, 2}},
        {9, {253, 13, 2}},
        {12, {13, 2, 58, 3}},
        {16, {5, 985, 18, 53, 106}},
        {24, {3, 1079, 31, 1081, 21, 125, 67, 17, 275}},
        {32, {50, 6, 374, 1047, 257, 1142, 1041, 67, 1093}},
        {40, {3, 17, 11, 125, 1043, 1053, 410, 1262}},
        {64, {11, 75, 342, 78, 1649, 74, 1049, 17, 1782, 1266, 1309, 1182, 275}},
        {100, {181, 26, 99, 275, 1053, 314, 1275, 75, 1519, 67, 1145}},
    };
    for (const auto& e : repeats)
        if (e.w == L.w)
            for (const int x : e.xs) out({tok(L, of_int(x))});
}

void fn_pow_int(Writer& out, Rng& r, const Layout& L)
{
    static const int ns[] = {0, 1, 2, 3, 4, 5, 7, 10, 31, 100, 1000, -1, -2, -3, -1000, INT_MAX, INT_MIN};
    for (int i = 0; i < 18; ++i) {
        const Val x = r.chance(40) ? one_plus_ulps(L, r.range(-5, 5)) : general(r, L);
        out({tok(L, x), std::to_string(r.pick(ns))});
    }
}

void fn_pow(Writer& out, Rng& r, const Layout& L)
{
    static const double ys[] = {0.5, 0.75, 2.0, -1.0, 10.0, -0.001, 1e-10, 3.5, 0.0, -2.5};
    const int n = tiered(16, L.w, 5, 2);
    for (int i = 0; i < n; ++i) {
        Val x;
        switch (i % 4) {
        case 0: x = log_uniform(r, L, 1e-30, 0.5); break;
        case 1: x = in_interval(r, L, 1.0, 1.0625); break;
        case 2: x = positive(r, L); break;
        default: x = in_binade(r, L, r.range(-3, 10)); break;
        }
        out({tok(L, x), corpus::enc(r.chance(70) ? r.pick(ys) : support::double_operand(r))});
    }
    if (L.w <= 40)
        for (const Val& v : log_edges(L)) out({tok(L, v), corpus::enc(0.75)});
    if (L.w == 16) {
        out({"0", corpus::enc(2.0)});
        out({"0", corpus::enc(0.0)});
        out({"0", corpus::enc(-1.0)});
        out({tok(L, of_int(-2)), corpus::enc(0.5)});
        out({tok(L, of_int(2)), "nan"});
        out({tok(L, of_int(2)), corpus::enc(1e12)});
    }
}

void fn_exp(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(16, L.w, 6, 3);
    static const double xs[] = {0.0, 1.0, -1.0, 0.5, 1e-30, -1e-30, 700.0, -700.0, 1e6, 7.4e8, 1e9, -1e9, 9.87654};
    for (int i = 0; i < n; ++i) {
        Val x;
        if (i % 3 == 0) {
            x = of_double(r.pick(xs));
        } else if (i % 3 == 1) {
            const i64 k = r.range(-40, 4);
            x = in_binade(r, L, k, r.chance(40));
        } else {
            x = general(r, L);
        }
        out({tok(L, x)});
    }
}

void fn_exp_help(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(10, L.w, 4, 2);
    for (int i = 0; i < n; ++i) out({tok(L, i % 2 ? in_interval(r, L, 0.0, 1.0) : general(r, L))});
    // Terms next to the sum's last bit: x = +-2^-k puts the first term k bits
    // below the sum 1 (k = p - 1 and p are where a term stops changing the
    // sum), half of that the second term, a third the third; zero terms; a sum
    // that cancels to zero (x = -1); and arguments whose terms grow first.
    std::vector<Val> xs = {Val{}, of_int(-1), of_double(1.5), of_double(-3.25), of_double(7.5), of_int(-20)};
    std::vector<i64> ks = {L.p - 2, L.p - 1, L.p, L.p + 1};
    if (L.w <= 40)
        for (const i64 k : {L.p / 2 - 1, L.p / 2, L.p / 2 + 1, L.p / 3, L.p / 3 + 1}) ks.push_back(k);
    for (const i64 k : ks) {
        xs.push_back(pow2(-k));
        xs.push_back(pow2(-k, true));
        xs.push_back(below_pow2(L, -k + 1));
    }
    for (const Val& x : xs) out({tok(L, x)});
}

// Arguments of log: the regions below 1/2 and just above 1 first.
Val log_argument(Rng& r, const Layout& L, int i)
{
    switch (i % 6) {
    case 0: return log_uniform(r, L, 1e-30, 0.5);
    case 1: return in_interval(r, L, 1.0, 1.0625);
    case 2: {  // 1 + a few units, or 1 + 2^-k
        if (r.chance(50)) return one_plus_ulps(L, r.range(1, 4));
        const i64 k = r.range(1, L.p - 1);
        return Val{false, (mpz_class(1) << k) + 1, -k};
    }
    case 3: return in_interval(r, L, 0.5, 1.0);
    case 4: return positive(r, L);
    default: return in_binade(r, L, r.range(0, 40));
    }
}

void fn_log(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(18, L.w, 6, 2);
    for (int i = 0; i < n; ++i) out({tok(L, log_argument(r, L, i))});
    if (L.w == 16)
        for (const Val& v : {of_int(2), Val{}, of_int(-1)}) out({tok(L, v)});
    if (L.w <= 40)
        for (const Val& v : log_edges(L)) out({tok(L, v)});
}

void fn_log_l(Writer& out, Rng& r, const Layout& L)
{
    Real l2;
    mpfr_const_log2(l2.get(), MPFR_RNDN);
    const Val ln2 = l2.val();
    const int n = tiered(12, L.w, 4, 2);
    for (int i = 0; i < n; ++i) out({tok(L, log_argument(r, L, i)), tok(L, i % 4 == 3 ? of_double(0.7) : ln2)});
    if (L.w <= 40)
        for (const Val& v : log_edges(L)) out({tok(L, v), tok(L, ln2)});
    // Runs of steps of l whose count comes from the 64-bit tops of the room
    // and the step: l with an all-ones mantissa of either sign, l so small
    // that every step fits one run, l = 1/3; x far above 1 and below 1/2.
    const Val ls[] = {below_pow2(L, 0), -below_pow2(L, 3), below_pow2(L, -100), -pow2(-40), of_double(1.0 / 3.0)};
    for (const Val& l : ls)
        for (const i64 k : {i64{2000}, i64{-2000}, i64{300000}}) out({tok(L, pow2(k)), tok(L, l)});
}

void fn_log_help(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(10, L.w, 3, 2);
    for (int i = 0; i < n; ++i) out({tok(L, i % 2 ? in_interval(r, L, 0.5, 1.0) : log_argument(r, L, i))});
    // b = x - 1 zero, a power of two from next to 1 up to 1/4 (terms next to
    // the sum's last bit), either side of 1; |b| = 1/2 and |b| >= 1, where the
    // terms do not fall, and x <= 0.
    std::vector<Val> xs = {of_int(1),       of_double(0.5),  of_double(1.5),  of_double(0.75), of_double(1.75),
                           of_double(0.25), of_int(2),      of_int(3),       Val{},           of_int(-1)};
    std::vector<i64> ks = {2, L.p - 1, L.p / 2};
    if (L.w <= 40)
        for (const i64 k : {L.p / 2 + 1, L.p / 3, L.p / 4}) ks.push_back(k);
    for (const i64 k : ks) {
        xs.push_back(Val{false, (mpz_class(1) << k) + 1, -k});
        xs.push_back(Val{false, (mpz_class(1) << (k + 1)) - 1, -(k + 1)});  // 1 - 2^-(k+1)
    }
    for (const Val& x : xs) out({tok(L, x)});
}

// Arguments of cos and sin: moderate, next to multiples of pi/2, tiny, huge.
Val trig_argument(Rng& r, const Layout& L, int i)
{
    switch (i % 6) {
    case 0: return in_interval(r, L, -10.0, 10.0);
    case 1: {  // k pi + d, or half of it: next to the zeros of sin and cos
        const i64 k = r.range(-8, 8);
        const double d = std::ldexp(1.0, -static_cast<int>(r.range(4, 60)));
        Val v = near_k_pi(k, r.chance(50) ? d : -d);
        if (r.chance(50)) v.e -= 1;
        return v;
    }
    case 2: return log_uniform(r, L, 1e-30, 1e-3, r.chance(50));
    case 3: {
        const i64 k = r.range(5, 36);
        return in_binade(r, L, k, r.chance(50));
    }
    default: return general(r, L);
    }
}

void fn_trig(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(18, L.w, 2, 1);
    for (int i = 0; i < n; ++i) out({tok(L, trig_argument(r, L, i))});
}

void fn_tan(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(24, L.w, 2, 1);
    static const double ds[] = {1e-29, 1e-25, 1e-20, 1e-15, 1e-10, 1e-6, 1e-3};
    for (int i = 0; i < n; ++i) {
        Val x;
        switch (i % 4) {
        case 0: x = log_uniform(r, L, 1e-25, 0.01, r.chance(30)); break;
        case 1:  // -(k pi + d), mostly d > 0
        case 2: {
            const i64 k = r.range(1, 4);
            const double d = r.pick(ds);
            x = i % 4 == 1 ? near_k_pi(-k, r.chance(70) ? -d : d) : near_k_pi(k, r.chance(50) ? d : -d);
            break;
        }
        default: x = trig_argument(r, L, i / 4); break;
        }
        out({tok(L, x)});
    }
    if (L.w > 40) return;
    // Around atan(1/16), where tan^2 = 2^-8 and tan changes its way, next to 0 and to k pi.
    for (const i64 k : {0, 1, -2})
        for (const int j : {-12, -40, 40, 12}) {
            Real t(0.0625), d(std::ldexp(j < 0 ? -1.0 : 1.0, -std::abs(j)));
            mpfr_atan(t.get(), t.get(), MPFR_RNDN);
            mpfr_add(t.get(), t.get(), d.get(), MPFR_RNDN);
            out({tok(L, near_k_pi(k, t))});
        }
}

// floor, ceil and round: halves, values next to integers, then random values.
void fn_rounding(Writer& out, Rng& r, const Layout& L)
{
    for (const double d : {0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.25, -0.75, 3.0, 1e20, -1e-20})
        out({tok(L, of_double(d))});
    for (const i64 j : {-1, 1}) {
        out({tok(L, one_plus_ulps(L, j))});
        out({tok(L, -one_plus_ulps(L, j))});
    }
    fp_unary(out, r, L, 12);
}

// The functions rounded to nearest of one argument (and frexp): 0, +-1, +-1/2,
// 2, the neighbours of 1 and -1 (the ends of the domains of asin, acos, atanh,
// acosh and log1p), then random values.
void fn_near_units(Writer& out, Rng& r, const Layout& L)
{
    for (const double d : {0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 27.0, 1000.0}) out({tok(L, of_double(d))});
    for (const i64 j : {-1, 1}) {
        out({tok(L, one_plus_ulps(L, j))});
        out({tok(L, -one_plus_ulps(L, j))});
    }
    fp_unary(out, r, L, 12);
}

// fmod, hypot and atan2: fixed pairs, then random pairs.
void fn_pair(Writer& out, Rng& r, const Layout& L)
{
    const Val zero{};
    const double pairs[][2] = {{3, 4}, {-7, 2}, {7, -2}, {1, 1}, {1, -1}, {0, -3}, {-2, 0}, {5.5, 2}};
    for (const auto& pr : pairs) out({tok(L, of_double(pr[0])), tok(L, of_double(pr[1]))});
    out({tok(L, zero), tok(L, zero)});
    for (int i = 0; i < 12; ++i) {
        const Val a = general(r, L);
        out({tok(L, a), tok(L, partner(r, L, a))});
    }
}

void fn_series(Writer& out, Rng& r, const Layout& L)
{
    const int n = tiered(10, L.w, 4, 2);
    for (int i = 0; i < n; ++i) out({tok(L, i % 2 ? in_interval(r, L, -6.25, 6.25) : trig_argument(r, L, i))});
    // Zero; +-2^-k with x^2 next to the sum's last bit (k about p/2) and x^3
    // (k about p/3); arguments whose terms grow for a while; a power that
    // falls below the exponent range.
    std::vector<Val> xs = {Val{}, of_double(6.25), of_double(-10.5), of_int(40), in_binade(r, L, L.kmin() + 2)};
    std::vector<i64> ks = {L.p / 2 - 1, L.p / 2, L.p / 2 + 1};
    if (L.w <= 40)
        for (const i64 k : {L.p / 2 - 2, L.p / 3, L.p / 3 + 1}) ks.push_back(k);
    for (const i64 k : ks) {
        xs.push_back(pow2(-k));
        xs.push_back(pow2(-k, true));
        xs.push_back(below_pow2(L, -k + 1));
    }
    for (const Val& x : xs) out({tok(L, x)});
}

// ---- The table of generators --------------------------------------------------------------

struct Section {
    const char* op;
    Gen gen;
};

const Section kSections[] = {
    {"int.add", int_binary},          {"int.sub", int_binary},          {"int.mul", int_binary},
    {"int.div", int_binary},          {"int.mod", int_binary},          {"int.add_vi", int_with_int_left},
    {"int.sub_vi", int_with_int_left}, {"int.mul_vi", int_with_int_left}, {"int.div_vi", int_with_int_left},
    {"int.mod_vi", int_with_int_left}, {"int.add_iv", int_with_int_right}, {"int.sub_iv", int_with_int_right},
    {"int.mul_iv", int_with_int_right}, {"int.div_iv", int_with_int_right}, {"int.mod_iv", int_with_int_right},
    {"int.div_help", int_div_help},   {"int.cmp", int_compare},         {"int.cmp_vi", int_with_int_left},
    {"int.cmp_iv", int_with_int_right}, {"int.shr", int_shift},         {"int.shl", int_shift},
    {"int.pow", int_pow},             {"int.from_int", int_from_int},   {"int.from_double", int_from_double},
    {"int.assign", int_assign},       {"int.assign_int", int_assign_int}, {"int.double_size", int_sizes},
    {"int.half_size", int_sizes}, {"int.extract", int_sizes},       {"int.leading", int_sizes},
    {"int.high_long", int_sizes},     {"int.digit", int_digit},

    {"fp.add", fp_binary},            {"fp.sub", fp_binary},            {"fp.mul", fp_binary},
    {"fp.div", fp_binary},            {"fp.add_dx", fp_double_left},    {"fp.sub_dx", fp_double_left},
    {"fp.mul_dx", fp_double_left},    {"fp.div_dx", fp_double_left},    {"fp.add_xd", fp_double_right},
    {"fp.sub_xd", fp_double_right},   {"fp.mul_xd", fp_double_right},   {"fp.div_xd", fp_double_right},
    {"fp.cmp", fp_compare},           {"fp.cmp_dx", fp_double_left},    {"fp.cmp_xd", fp_double_right},
    {"fp.from_int", fp_from_int},     {"fp.from_double", fp_from_double}, {"fp.from_bigint", fp_from_bigint},
    {"fp.assign", fp_assign},         {"fp.assign_double", fp_from_double}, {"fp.ldexp", fp_ldexp},
    {"fp.mixed", fp_mixed},

    {"text.fp_out", text_fp_out},     {"text.fp_out_field", text_fp_out_field}, {"text.fp_in", text_fp_in},
    {"text.fp_read", text_fp_read},   {"text.fp_dump", text_fp_dump},   {"text.int_out", text_int_out},
    {"text.int_in", text_int_in},     {"text.int_read", text_int_read}, {"text.int_dump", text_int_dump},

    {"fn.trunc", fn_trunc},           {"fn.inv", fn_inv},               {"fn.sqrt", fn_sqrt},
    {"fn.pow_int", fn_pow_int},       {"fn.pow", fn_pow},               {"fn.exp", fn_exp},
    {"fn.exp_help", fn_exp_help},     {"fn.log", fn_log},               {"fn.log_l", fn_log_l},
    {"fn.log_help", fn_log_help},     {"fn.cos", fn_trig},              {"fn.sin", fn_trig},
    {"fn.tan", fn_tan},               {"fn.cos_help", fn_series},       {"fn.sin_help", fn_series},

    {"fn.floor", fn_rounding},        {"fn.ceil", fn_rounding},         {"fn.round", fn_rounding},
    {"fn.fmod", fn_pair},             {"fn.frexp", fn_near_units},      {"fn.cbrt", fn_near_units},
    {"fn.hypot", fn_pair},            {"fn.exp2", fn_near_units},       {"fn.expm1", fn_near_units},
    {"fn.log2", fn_near_units},       {"fn.log10", fn_near_units},      {"fn.log1p", fn_near_units},
    {"fn.sinh", fn_near_units},       {"fn.cosh", fn_near_units},       {"fn.tanh", fn_near_units},
    {"fn.asinh", fn_near_units},      {"fn.acosh", fn_near_units},      {"fn.atanh", fn_near_units},
    {"fn.atan", fn_near_units},       {"fn.atan2", fn_pair},            {"fn.asin", fn_near_units},
    {"fn.acos", fn_near_units},
};

// ---- Kernel edges ------------------------------------------------------------------------
// The arithmetic on 64-bit limbs meets other edges than the byte digits: the
// top limb partly filled (the mantissa's n = 8(w - 4) bits are rarely a
// multiple of 64), shift counts on and next to limb boundaries and n, sparse
// mantissas (the value of a double) whose low limbs are zero, and at widths 8
// to 15 the conversion of a double with the narrow-width rule. These widths
// put every fill of the top limb (1 to 8 bytes) and one to nine limbs in play.
const int kKernelWidths[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 28, 36, 37, 44, 60, 64, 68, 69, 72};

// A value of up to 53 significant bits in binade k: the shape of a converted double.
Val sparse(Rng& r, i64 k, bool neg)
{
    const int bits = static_cast<int>(r.range(1, 53));
    const mpz_class m = support::uniform_mantissa(r, bits);
    return Val{neg, m, k - (bits - 1)};
}

// Exponent differences on and next to the limb boundaries, the byte
// boundaries and n, and beyond n.
i64 shift_distance(Rng& r, const Layout& L)
{
    const int n = L.p + 1;
    static const i64 fixed[] = {0, 1, 2, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129};
    switch (r.below(4)) {
    case 0: return r.pick(fixed);
    case 1: return n - 3 + r.range(0, 5);  // n - 3 .. n + 2
    case 2: return r.range(0, n + 2);
    default: return r.chance(50) ? 64 * r.range(1, 8) + r.range(-1, 1) : r.range(n, 4 * n);
    }
}

// Pairs for + and -: a, and b at a chosen exponent distance, either of them
// sparse now and then; cancelling pairs; pairs at the ends of the range.
void kernel_add_pairs(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 24; ++i) {
        const i64 ka = r.range(-20, 20);
        const i64 kb = ka - (r.chance(50) ? 1 : -1) * shift_distance(r, L);
        const Val a = r.chance(20) ? sparse(r, ka, r.chance(40)) : in_binade(r, L, ka, r.chance(40));
        const Val b = r.chance(20) ? sparse(r, kb, r.chance(40)) : in_binade(r, L, kb, r.chance(40));
        out({tok(L, a), tok(L, b)});
    }
    for (int i = 0; i < 6; ++i) {  // equal but for the low bits, signs mixed: deep cancellation
        const Val a = in_binade(r, L, r.range(-5, 5), r.chance(50));
        Val b = a;
        const int low = static_cast<int>(r.range(1, L.p - 1));
        b.m = ((b.m >> low) << low) + r.uniform_bits(low);
        b.neg = r.chance(50);
        out({tok(L, a), tok(L, b)});
    }
    // Overflow of the sum at the top, underflow of a cancelling difference at the bottom.
    const Val big{false, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)};
    const Val low1 = in_binade(r, L, L.kmin() + 2), low2 = in_binade(r, L, L.kmin() + 2);
    out({tok(L, big), tok(L, big)});
    out({tok(L, -big), tok(L, -big)});
    out({tok(L, low1), tok(L, low2)});
    out({tok(L, low1), tok(L, -low2)});
}

void kernel_mul_pairs(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 16; ++i) {
        const bool sa = r.chance(35), sb = r.chance(35);
        const Val a = sa ? sparse(r, r.range(-30, 30), r.chance(40)) : in_binade(r, L, r.range(-30, 30), r.chance(40));
        const Val b = sb ? sparse(r, r.range(-30, 30), r.chance(40)) : in_binade(r, L, r.range(-30, 30), r.chance(40));
        out({tok(L, a), tok(L, b)});
    }
    // All ones squared (the largest product), and the ends of the range.
    const Val ones{false, (mpz_class(1) << L.p) - 1, -(L.p - 1)};
    out({tok(L, ones), tok(L, ones)});
    const Val big{false, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)}, small{false, mpz_class(1), L.emin + L.p - 1};
    out({tok(L, big), tok(L, of_int(2))});
    out({tok(L, small), tok(L, of_double(0.5))});
    out({tok(L, small), tok(L, of_int(1))});
}

void kernel_div_pairs(Writer& out, Rng& r, const Layout& L)
{
    for (int i = 0; i < 14; ++i) {
        const bool sa = r.chance(30), sb = r.chance(30);
        const Val a = sa ? sparse(r, r.range(-30, 30), r.chance(40)) : in_binade(r, L, r.range(-30, 30), r.chance(40));
        const Val b = sb ? sparse(r, r.range(-30, 30), r.chance(40)) : in_binade(r, L, r.range(-30, 30), r.chance(40));
        out({tok(L, a), tok(L, b)});
    }
    for (int i = 0; i < 4; ++i) {  // exact quotients: a = q b with short q and b
        const Val q = sparse(r, r.range(-8, 8), r.chance(50)), b = sparse(r, r.range(-8, 8), r.chance(50));
        Val a{q.neg != b.neg, q.m * b.m, q.e + b.e};
        if (bit_length(a.m) > L.p) continue;
        out({tok(L, a), tok(L, b)});
    }
    // Divisors of all ones and of a power of two, a quotient at the bottom of the range.
    const Val ones{false, (mpz_class(1) << L.p) - 1, -(L.p - 1)};
    out({tok(L, in_binade(r, L, 3)), tok(L, ones)});
    out({tok(L, ones), tok(L, of_int(2))});
    out({tok(L, ones), tok(L, ones)});
    const Val small{false, mpz_class(1), L.emin + L.p - 1};
    out({tok(L, small), tok(L, of_int(3))});
}

// Doubles at the edges of the conversion: subnormals, powers of two and their
// neighbours (where the logarithm estimate of the narrow widths may land on
// either side), the extremes, and quotient estimates in (1/2, 2).
std::vector<double> kernel_doubles(Rng& r)
{
    std::vector<double> ds = {4.9406564584124654e-324, -4.9406564584124654e-324, 2.2250738585072009e-308,
                              2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308, 1.0, -1.0,
                              0.5, 2.0, 0.75, 1.5, 3.0, 10.0, -0.0};
    for (const int k : {-1074, -1060, -1023, -1022, -1000, -100, -53, -3, -2, -1, 0, 1, 2, 3, 31, 52, 53, 64, 1000, 1023}) {
        const double p = std::ldexp(1.0, k);
        ds.push_back(p);
        ds.push_back(std::nextafter(p, 0.0));
        if (k < 1023) ds.push_back(std::nextafter(p, 2.0 * p));
    }
    for (int i = 0; i < 6; ++i) {  // subnormals of random length
        const u64 frac = r.next() >> (12 + r.below(52));
        double d;
        const u64 bits = frac ? frac : 1;
        std::memcpy(&d, &bits, sizeof d);
        ds.push_back(r.chance(50) ? d : -d);
    }
    for (int i = 0; i < 8; ++i) {  // in (1/2, 2): the division's estimates
        const u64 bits = (r.next() & 0x000fffffffffffffu) | (u64{r.chance(50) ? 1022u : 1023u} << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        ds.push_back(d);
    }
    for (int i = 0; i < 6; ++i) ds.push_back(support::double_operand(r));
    return ds;
}

// Small whole doubles, the operands of the series and the halvings.
const double kSmallDoubles[] = {1.0, 2.0, -1.0, 3.0, 10.0, 0.5, 7.0, 64.0, 100.0, 255.0, 1024.0, 65536.0};

void kernel_edges(std::ostream& os, long& total)
{
    os << "\n# Kernel edges: + - * / at every fill of the top limb, shift counts at\n"
          "# the limb boundaries and at n, sparse operands, doubles at the edges of\n"
          "# the conversion, small whole doubles as operands\n";
    for (const int w : kKernelWidths) {
        const Layout L(w);
        const auto emit = [&](const char* op, auto gen) {
            Rng r = stream(std::string("kernel.") + op, w);
            Writer out{os, op, w};
            gen(out, r);
            total += out.count;
        };
        emit("fp.add", [&](Writer& out, Rng& r) { kernel_add_pairs(out, r, L); });
        emit("fp.sub", [&](Writer& out, Rng& r) { kernel_add_pairs(out, r, L); });
        emit("fp.mul", [&](Writer& out, Rng& r) { kernel_mul_pairs(out, r, L); });
        emit("fp.div", [&](Writer& out, Rng& r) { kernel_div_pairs(out, r, L); });
        emit("fp.cmp", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 8; ++i) {  // one mantissa bit apart, in the low or the top limb
                const Val a = in_binade(r, L, r.range(-4, 4), r.chance(40));
                Val b = a;
                b.m ^= mpz_class(1) << (r.chance(50) ? r.below(8) : L.p - 2 - r.below(8));
                out({tok(L, a), tok(L, b)});
            }
        });
        emit("fp.from_double", [&](Writer& out, Rng& r) {
            for (const double d : kernel_doubles(r)) out({corpus::enc(d)});
        });
        emit("fp.from_int", [&](Writer& out, Rng& r) {
            for (const int v : {1, -1, 3, INT_MAX, INT_MIN, INT_MIN + 1, 65535, 65536}) out({corpus::enc(v)});
            for (int i = 0; i < 4; ++i) out({corpus::enc(support::int_operand(r, Mix::corpus))});
        });
        emit("fp.mul_xd", [&](Writer& out, Rng& r) {
            for (const double d : kSmallDoubles) out({tok(L, general(r, L)), corpus::enc(d)});
        });
        emit("fp.mul_dx", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 4; ++i) out({corpus::enc(r.pick(kSmallDoubles)), tok(L, general(r, L))});
        });
        emit("fp.div_xd", [&](Writer& out, Rng& r) {
            for (const double d : kSmallDoubles) out({tok(L, general(r, L)), corpus::enc(d)});
        });
        emit("fp.div_dx", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 4; ++i) out({corpus::enc(r.pick(kSmallDoubles)), tok(L, general(r, L))});
        });
        emit("fp.add_xd", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 6; ++i) out({tok(L, general(r, L)), corpus::enc(r.pick(kSmallDoubles))});
        });
        emit("fp.sub_dx", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 6; ++i) out({corpus::enc(r.pick(kSmallDoubles)), tok(L, general(r, L))});
        });
        emit("fp.cmp_xd", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 4; ++i) {
                const double d = r.pick(kSmallDoubles);
                out({tok(L, r.chance(50) ? of_double(d) : general(r, L)), corpus::enc(d)});
            }
        });
        emit("fp.assign", [&](Writer& out, Rng& r) {
            for (int i = 0; i < 3; ++i) {
                const int ws = r.pick(kKernelWidths);
                out({std::to_string(ws), tok(Layout(ws), general(r, Layout(ws)))});
            }
        });
        emit("fn.pow_int", [&](Writer& out, Rng& r) {
            for (const int e : {2, 3, 4, 4, 5, -4})
                out({tok(L, r.chance(30) ? one_plus_ulps(L, r.range(-3, 3)) : general(r, L)), std::to_string(e)});
        });
    }
}

// + - * and pow(x, n) keep the limbs in registers up to width 68, one code
// path per limb count, the sizes constant at widths 16 and 32. These widths
// complete the kernel widths' limb counts (6 limbs at 45 to 52) and add the
// first and last fill of the top limb at 4, 6 and 7 limbs; pow also at the
// ends of the range, where only the final exponent is checked.
const int kRegisterWidths[] = {29, 45, 48, 52, 53, 56};

void register_edges(std::ostream& os, long& total)
{
    os << "\n# Limbs in registers: + - * and pow(x, n) at the remaining limb counts and\n"
          "# fills of the top limb, exact cancellation, pow at the ends of the range\n";
    for (const int w : kRegisterWidths) {
        const Layout L(w);
        const auto emit = [&](const char* op, auto gen) {
            Rng r = stream(std::string("register.") + op, w);
            Writer out{os, op, w};
            gen(out, r);
            total += out.count;
        };
        const auto cancel = [&](Writer& out, Rng& r, bool subtract) {
            for (int i = 0; i < 3; ++i) {
                const Val a = in_binade(r, L, r.range(-5, 5), r.chance(50));
                out({tok(L, a), tok(L, subtract ? a : -a)});
            }
        };
        emit("fp.add", [&](Writer& out, Rng& r) {
            kernel_add_pairs(out, r, L);
            cancel(out, r, false);
        });
        emit("fp.sub", [&](Writer& out, Rng& r) {
            kernel_add_pairs(out, r, L);
            cancel(out, r, true);
        });
        emit("fp.mul", [&](Writer& out, Rng& r) { kernel_mul_pairs(out, r, L); });
        emit("fn.pow_int", [&](Writer& out, Rng& r) { fn_pow_int(out, r, L); });
    }
    for (const int w : {8, 12, 13, 16, 20, 21, 32, 36, 37, 44, 48, 60, 64, 68, 69}) {
        const Layout L(w);
        Writer out{os, "fn.pow_int", w};
        const Val top{false, (mpz_class(1) << L.p) - 1, L.kmax() - (L.p - 1)};
        const Val bottom{false, mpz_class(1), L.emin + L.p - 1};
        for (const int e : {1, 2, 3, -1}) {
            out({tok(L, top), std::to_string(e)});
            out({tok(L, -bottom), std::to_string(e)});
        }
        // x^e just inside and just outside the top: x = 2^k (1 + ulp) with k e
        // next to the largest exponent.
        for (const int e : {2, 3, 5}) {
            const i64 k = L.kmax() / e;
            Val x = Val{false, (mpz_class(1) << (L.p - 1)) + 1, k - (L.p - 1)};
            out({tok(L, x), std::to_string(e)});
            x.e += 1;
            out({tok(L, x), std::to_string(e)});
        }
        total += out.count;
    }
}

// Products whose low n bits are a chosen residue r: a odd and b = r / a mod
// 2^n, both of full length, so that the bits of a * b below the last one
// kept are those of r. With r = 1 and 2^n - 1 they are all zeros or all
// ones, the cases in which the product's lowest limb products decide its
// upper bits; with r = 2^n - 2^k (+ 1), k at the bottom of the top limb
// (+ 2 or 3), they lie at the edge of those cases. At 3 to 8 limbs, with
// the top limb short or full.
void products_next_to_the_cut(std::ostream& os, long& total)
{
    os << "\n# Products next to the cut: a * b = r mod 2^n, r next to 0, to 2^n and to 2^n - 2^k\n";
    for (const int w : {21, 24, 29, 32, 36, 37, 44, 45, 53, 61, 64, 68}) {
        const Layout L(w);
        const int n = L.p + 1, top = 64 * ((n - 1) / 64);
        const mpz_class mod = mpz_class(1) << n;
        Rng r = stream("kernel.mul.cut", w);
        Writer out{os, "fp.mul", w};
        const mpz_class k3 = mpz_class(1) << (top + 3), k2 = mpz_class(1) << (top + 2);
        const mpz_class residues[] = {1, mod - 1, mod - k3 + 1, mod - k3, mod - k2};
        for (const mpz_class& res : residues) {
            for (int i = 0; i < 3;) {
                const mpz_class a = (mpz_class(1) << (L.p - 1)) + (r.uniform_bits(L.p - 1) | 1);
                mpz_class inv;
                mpz_invert(inv.get_mpz_t(), a.get_mpz_t(), mod.get_mpz_t());
                const mpz_class b = res * inv % mod;
                if (bit_length(b) != L.p) continue;
                ++i;
                out({tok(L, Val{r.chance(50), a, r.range(-20, 20) - (L.p - 1)}),
                     tok(L, Val{r.chance(50), b, r.range(-20, 20) - (L.p - 1)})});
            }
        }
        total += out.count;
    }
}

// Decimal output at every fill of the top limb: every binade the scaled
// value can start in, values next to powers of ten and to 1 (runs of 9s and
// carries through the last digit), sparse and dense mantissas, both ends of
// the range.
void text_out_edges(std::ostream& os, long& total)
{
    os << "\n# Decimal output: the binades below 1 the scaled value starts in, powers of\n"
          "# ten and their neighbours, runs of 9s, sparse and dense mantissas\n";
    for (const int w : kKernelWidths) {
        const Layout L(w);
        Rng r = stream("kernel.text.fp_out", w);
        Writer out{os, "text.fp_out", w};
        for (i64 k = -9; k <= 4; ++k) out({tok(L, in_binade(r, L, k, r.chance(30)))});
        for (const i64 k : {-1, 0, 3, 4, 7}) {
            out({tok(L, pow2(k))});
            out({tok(L, below_pow2(L, k))});
        }
        for (int i = 0; i < 6; ++i) {
            Real t;
            mpfr_ui_pow_ui(t.get(), 10, static_cast<unsigned long>(r.below(25)), MPFR_RNDN);
            if (i % 2) mpfr_ui_div(t.get(), 1, t.get(), MPFR_RNDN);
            Val v = fit(L, t.val());
            out({tok(L, v)});
            v.m -= 1;
            out({tok(L, v)});
            v.m += 2;
            out({tok(L, v)});
        }
        for (const i64 j : {-3, -1, 1, 2}) out({tok(L, one_plus_ulps(L, j))});
        for (int i = 0; i < 4; ++i) {  // a few set bits: short digit strings, trailing zeros
            mpz_class m = mpz_class(1) << (L.p - 1);
            m += mpz_class(1) << r.below(static_cast<unsigned long>(L.p - 1));
            out({tok(L, Val{false, m, r.range(-60, 10) - (L.p - 1)})});
        }
        for (int i = 0; i < 8; ++i) out({tok(L, general(r, L))});
        total += out.count;
    }
}

// Divisions by powers of two at every fill of the top limb: dividends with
// their low bits set, with runs of zeros that the refinement skips, next to
// 1 and 2, random; divisors 2^k of either sign, as BigFP and as doubles.
void pow2_divisions(std::ostream& os, long& total)
{
    os << "\n# Divisions by powers of two: low bits set, runs of zeros, next to 1 and 2\n";
    for (const int w : kKernelWidths) {
        const Layout L(w);
        Rng r = stream("kernel.div.pow2", w);
        Writer out{os, "fp.div", w};
        const auto divisor = [&] { return pow2(r.range(-8, 8), r.chance(30)); };
        for (int i = 0; i < 6; ++i) out({tok(L, in_binade(r, L, r.range(-12, 12), r.chance(30))), tok(L, divisor())});
        for (const unsigned low : {1u, 2u, 3u, 5u}) {  // the lowest mantissa bits set
            Val a = in_binade(r, L, r.range(-4, 4));
            a.m = ((a.m >> 3) << 3) | low;
            out({tok(L, a), tok(L, divisor())});
        }
        for (int i = 0; i < 4; ++i) {  // a few set bits: the remainder skips zeros
            mpz_class m = mpz_class(1) << (L.p - 1);
            for (int j = 0; j < 3; ++j) m |= mpz_class(1) << r.below(static_cast<unsigned long>(L.p - 1));
            out({tok(L, Val{r.chance(30), m, r.range(-6, 6) - (L.p - 1)}), tok(L, divisor())});
        }
        for (const i64 j : {-3, -1, 1, 3}) out({tok(L, one_plus_ulps(L, j)), tok(L, divisor())});
        out({tok(L, below_pow2(L, 1)), tok(L, pow2(1))});
        out({tok(L, below_pow2(L, 0, true)), tok(L, pow2(-1))});
        total += out.count;
        Writer xd{os, "fp.div_xd", w};
        for (const double d : {2.0, -2.0, 0.5, 4.0, 1024.0}) xd({tok(L, general(r, L)), corpus::enc(d)});
        total += xd.count;
    }
}

// Decimal input with an exponent at the sizes that decide where the reader
// computes: digit strings and powers of ten of up to 4096 bits (on limbs),
// just beyond (the wide integers), powers up to 10^19 in one word and the
// first that is squared, exponents past 10^5000 (truncated powers), far
// ones, exponent 0, exact ties, and long words read from a stream.
void text_in_sizes(std::ostream& os, long& total)
{
    os << "\n# Decimal input: digit strings and powers of ten at and beyond 4096 bits, powers\n"
          "# in one word, truncated powers past 10^5000, exact ties, long words from a stream\n";
    for (const int w : {8, 13, 16, 24, 32, 37, 48, 64, 68, 100}) {
        const Layout L(w);
        Rng r = stream("kernel.text.fp_in", w);
        Writer out{os, "text.fp_in", w};
        const auto q = [](const std::string& s) { return corpus::quote(s); };
        const auto sign = [&] { return std::string(r.chance(30) ? "-" : ""); };
        for (const int len : {19, 20, 40, 300, 1200, 1225, 1226, 1300})  // 3.33 len + 16 bits against 4096
            out({q(sign() + digits(r, 1) + "." + digits(r, len - 1) + (r.chance(50) ? "e" : "E") +
                   std::to_string(r.range(-40, 40)))});
        for (const i64 e : {1, 9, 19, 20, 21, 27, 64, 300, 1000, 1100, 1225, 1226, 1300, 4999, 5000, 5001, 5002, 6000,
                            123456, 20200455, 300000000})
            for (const int s : {1, -1}) {
                const std::string m = digits(r, 1 + static_cast<int>(r.below(static_cast<u64>(2 * L.w))));
                out({q(sign() + "1" + m + "e" + std::to_string(s * e))});
            }
        out({q("1234567890123456789e0")});
        out({q("0." + digits(r, 60) + "E0")});
        for (int i = 0; i < 3; ++i) {  // ties halfway between neighbours, written with an exponent
            const mpz_class mid = ((support::mantissa(r, L.p, Mix::corpus) << 1) + 1);
            const std::string t = exact_decimal(mid, -(L.p + static_cast<i64>(r.below(40))));
            const std::size_t dot = t.find('.');
            const std::string all = t.substr(0, dot) + t.substr(dot + 1);
            out({q(all + "e-" + std::to_string(t.size() - dot - 1))});
            out({q("0." + all + "E" + std::to_string(dot))});
        }
        total += out.count;
        Writer read{os, "text.fp_read", w};
        for (const int len : {15, 16, 200, 600}) read({q(digits(r, len) + "e-" + std::to_string(len))});
        total += read.count;
    }
}

// The division and what runs on it at the wide widths (5 limbs and more keep
// the refinement's product from step to step): random and exact quotients,
// divisors of all ones and of one limb (the series' term numbers), square
// roots, exp, log, cos and sin, and the constants pi and ln 2 (log of 2);
// fewer of the functions at 512 and 1024 bytes, where each costs most.
void growth_edges(std::ostream& os, long& total)
{
    os << "\n# Wide widths: divisions (random, exact quotients, divisors of one limb), square roots, exp,\n"
          "# log, cos, sin, pi and log of 2 at widths 128 to 1024\n";
    for (const int w : {128, 129, 136, 200, 256, 512, 1024}) {
        const Layout L(w);
        const int fns = w <= 256 ? 2 : 1;
        const auto emit = [&](const char* op, auto gen) {
            Rng r = stream(std::string("growth.") + op, w);
            Writer out{os, op, w};
            gen(out, r);
            total += out.count;
        };
        emit("fp.div", [&](Writer& out, Rng& r) { kernel_div_pairs(out, r, L); });
        emit("fp.div_xd", [&](Writer& out, Rng& r) {
            for (const double d : kSmallDoubles) out({tok(L, general(r, L)), corpus::enc(d)});
            for (const double d : {3.0, 17.0, 41.0, 99.0}) out({tok(L, in_binade(r, L, r.range(-40, 0))), corpus::enc(d)});
        });
        emit("fn.sqrt", [&](Writer& out, Rng& r) {
            out({tok(L, of_int(2))});
            for (int i = 0; i < fns; ++i) out({tok(L, positive(r, L))});
        });
        emit("fn.exp", [&](Writer& out, Rng& r) {
            for (int i = 0; i < fns; ++i) out({tok(L, in_binade(r, L, r.range(-8, 3), r.chance(40)))});
        });
        emit("fn.log", [&](Writer& out, Rng& r) {
            out({tok(L, of_int(2))});
            for (int i = 0; i < fns; ++i) out({tok(L, log_argument(r, L, static_cast<int>(r.below(6))))});
        });
        emit("fn.cos", [&](Writer& out, Rng& r) {
            for (int i = 0; i < fns; ++i) out({tok(L, trig_argument(r, L, static_cast<int>(r.below(6))))});
        });
        emit("fn.sin", [&](Writer& out, Rng& r) { out({tok(L, trig_argument(r, L, static_cast<int>(r.below(6))))}); });
        emit("fn.pi", [&](Writer& out, Rng&) { out({}); });
    }
}

// Quotients within a few units of a power of two, above and below it, at
// the widths that keep the refinement's product: the steps may move q's
// exponent up or down before they end.
void quotients_next_to_powers(std::ostream& os, long& total)
{
    os << "\n# Quotients within a few units of a power of two at widths 64 to 1024\n";
    for (const int w : {64, 69, 72, 100, 128, 256, 1024}) {
        const Layout L(w);
        Rng r = stream("growth.div.pow", w);
        Writer out{os, "fp.div", w};
        for (int i = 0; i < 8; ++i) {
            const Val b = in_binade(r, L, r.range(-4, 4), r.chance(30));
            const mpz_class j = static_cast<long>(r.range(1, 8)) * (i % 2 ? -1 : 1);
            Val a{r.chance(30), (b.m * ((mpz_class(1) << (L.p - 1)) + j)) >> (L.p - 1), b.e + r.range(-2, 2)};
            if (bit_length(a.m) > L.p) a.m >>= 1;
            if (bit_length(a.m) < L.p) a.m <<= 1;
            out({tok(L, a), tok(L, b)});
        }
        total += out.count;
    }
}

// Divisions at widths 61 to 1024, where the refinement keeps its product
// from step to step, at limb counts and fills of the top limb the sections
// above leave out: general operands and their partners, all-ones mantissas,
// powers of two, near-equal operands, divisors of up to 53 bits (the rows of
// a short change of q), tiny and huge exponents; and square roots, exp and
// log, whose divisions run there too.
void wide_divisions(std::ostream& os, long& total)
{
    os << "\n# Divisions at widths 61 to 1024 (general, all ones, powers of two, near-equal, short divisors,\n"
          "# extreme exponents), and sqrt, exp and log there\n";
    for (const int w : {61, 65, 73, 84, 93, 112, 150, 260, 333, 640, 1000, 1024}) {
        const Layout L(w);
        Rng r = stream("wide.div", w);
        Writer out{os, "fp.div", w};
        for (int i = 0; i < 12; ++i) {
            const Val a = general(r, L);
            out({tok(L, a), tok(L, partner(r, L, a))});
        }
        const Val ones{false, (mpz_class(1) << L.p) - 1, -(L.p - 1)};
        out({tok(L, ones), tok(L, in_binade(r, L, r.range(-3, 3)))});
        out({tok(L, in_binade(r, L, r.range(-3, 3), true)), tok(L, ones)});
        out({tok(L, ones), tok(L, -ones)});
        out({tok(L, pow2(r.range(-40, 40))), tok(L, in_binade(r, L, r.range(-3, 3)))});
        out({tok(L, pow2(r.range(-40, 40), true)), tok(L, below_pow2(L, r.range(-3, 3)))});
        out({tok(L, below_pow2(L, 0)), tok(L, pow2(-5))});
        for (int i = 0; i < 4; ++i) {  // near-equal: b is a with its low bits changed
            const Val a = in_binade(r, L, r.range(-6, 6), r.chance(40));
            Val b = a;
            const int low = static_cast<int>(r.range(1, 64));
            b.m = ((b.m >> low) << low) + r.uniform_bits(low);
            out({tok(L, a), tok(L, b)});
        }
        for (int i = 0; i < 3; ++i)  // divisors of up to 53 bits
            out({tok(L, in_binade(r, L, r.range(-9, 9), r.chance(40))), tok(L, sparse(r, r.range(-9, 9), r.chance(40)))});
        out({tok(L, in_binade(r, L, L.kmax() - 2)), tok(L, in_binade(r, L, -1))});
        out({tok(L, in_binade(r, L, L.kmin() + 2, true)), tok(L, in_binade(r, L, 1))});
        out({tok(L, in_binade(r, L, 0)), tok(L, in_binade(r, L, L.kmin() + 1))});
        total += out.count;
        Writer sq{os, "fn.sqrt", w};
        sq({tok(L, positive(r, L))});
        sq({tok(L, ones)});
        Writer ex{os, "fn.exp", w};
        ex({tok(L, in_binade(r, L, r.range(-8, 3), r.chance(40)))});
        Writer lg{os, "fn.log", w};
        lg({tok(L, log_argument(r, L, static_cast<int>(r.below(6))))});
        total += sq.count + ex.count + lg.count;
    }
}

// pi_help at the widths read from the text, and by iteration above 44.
// pi_help (and ln 2 through log(2)) at every width from 8 to 48, 64 and 100,
// and at widths it refuses.
std::vector<int> constant_widths()
{
    std::vector<int> ws;
    for (int w = 8; w <= 48; ++w) ws.push_back(w);
    for (const int w : {64, 100}) ws.push_back(w);
    return ws;
}

}  // namespace

// Decimal input that denotes a value exactly, in the output's form: powers
// of two below 1/32, whose neighbour below writes the same digits while the
// power itself writes a leading 0, and the binade's top and bottom
// neighbours written and read; widths 8 to 64, a few exponents each.
void exact_text_in(std::ostream& os, long& total)
{
    os << "\n# Decimal input that denotes a value exactly: powers of two below 1/32 in the\n"
          "# output's form (their neighbour below writes the same digits), in both cases\n";
    for (int w = 8; w <= 64; w += (w < 20 ? 1 : 4)) {
        const Layout L(w);
        const int d = 2 * (w - 4) - 1;
        Writer out{os, "text.fp_in", w};
        for (const i64 k : {i64{6}, i64{8}, i64{13}, i64{d}, i64{d + d / 2}}) {
            // 2^-k = 5^k 10^-k: its digits are those of 5^k.
            mpz_class five;
            mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(k));
            const std::string digits = five.get_str();
            if (static_cast<int>(digits.size()) > d) continue;
            const i64 x = static_cast<i64>(digits.size()) - k;
            out({corpus::quote("0." + digits + "E" + std::to_string(x))});
            out({corpus::quote("-0." + digits + "e" + std::to_string(x))});
        }
        total += out.count;
    }
}

// Products and sums at the widths whose limb count is known only at run
// time (9 limbs and more): random pairs, sparse operands, all ones, powers
// of two and their neighbours, the ends of the range, cancelling sums, and
// products whose residue modulo 2^n lies next to 0, to 2^n and to 2^n - 2^k
// for k around 64 (L - 2) + 8 and 64 (L - 1), where the bits below the cut
// decide whether a product from the upper columns alone can be trusted.
void wide_products(std::ostream& os, long& total)
{
    os << "\n# Wide products and sums: random, sparse, all ones, powers of two, the ends of the range,\n"
          "# cancellation, residues next to the cut, at widths 72 to 1300\n";
    for (const int w : {72, 76, 100, 131, 132, 133, 196, 200, 256, 300, 400, 512, 700, 1024, 1028, 1300}) {
        const Layout L(w);
        const int n = L.p + 1, Ln = (n + 63) / 64;
        Rng r = stream("wide.mul", w);
        Writer out{os, "fp.mul", w};
        kernel_mul_pairs(out, r, L);
        const Val ones{false, (mpz_class(1) << L.p) - 1, -(L.p - 1)};
        for (const i64 k : {-3, 0, 5}) {
            out({tok(L, ones), tok(L, pow2(k, r.chance(50)))});
            out({tok(L, pow2(k)), tok(L, in_binade(r, L, r.range(-4, 4), r.chance(40)))});
            out({tok(L, ones), tok(L, one_plus_ulps(L, r.range(-3, 3)))});
            out({tok(L, below_pow2(L, k)), tok(L, below_pow2(L, -k, true))});
        }
        for (int i = 0; i < 6; ++i) {
            const Val a = general(r, L);
            out({tok(L, a), tok(L, partner(r, L, a))});
        }
        const mpz_class mod = mpz_class(1) << n;
        std::vector<mpz_class> residues = {1, mod - 1};
        for (const int k : {64 * (Ln - 2) + 7, 64 * (Ln - 2) + 8, 64 * (Ln - 2) + 9, 64 * (Ln - 1), 64 * (Ln - 1) + 3})
            if (k > 0 && k < n) {
                residues.push_back(mod - (mpz_class(1) << k));
                residues.push_back(mod - (mpz_class(1) << k) + 1);
                residues.push_back(mod - (mpz_class(1) << k) - 1);
            }
        for (const mpz_class& res : residues)
            for (int i = 0; i < 2;) {
                const mpz_class a = (mpz_class(1) << (L.p - 1)) + (r.uniform_bits(L.p - 1) | 1);
                mpz_class inv;
                mpz_invert(inv.get_mpz_t(), a.get_mpz_t(), mod.get_mpz_t());
                const mpz_class b = res * inv % mod;
                if (bit_length(b) != L.p) continue;
                ++i;
                out({tok(L, Val{r.chance(50), a, r.range(-20, 20) - (L.p - 1)}),
                     tok(L, Val{r.chance(50), b, r.range(-20, 20) - (L.p - 1)})});
            }
        total += out.count;
        for (const char* op : {"fp.add", "fp.sub"}) {
            Rng ra = stream(std::string("wide.") + op, w);
            Writer sum{os, op, w};
            kernel_add_pairs(sum, ra, L);
            total += sum.count;
        }
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    std::ofstream os(argv[1], std::ios::binary);
    os << "# Regression corpus of the BigInt and BigFP operations: each line is one\n"
          "# operation on exact operands and the result the library gave when this\n"
          "# file was written. Written by tests/corpus/generate.cpp (seed 0x"
       << std::hex << kSeed << std::dec
       << "),\n# replayed by corpus_test. Regenerate: cmake --build <build> --target corpus_data.\n#\n"
          "# A line is <op> <w> <operands> = <result> (tests/corpus/ops.h has it all). A BigFP\n"
          "# is 0 or [-]0x<mantissa hex>p<E>, exactly (-1)^s M 2^E; a BigInt 0x<two's\n"
          "# complement hex>, two digits a byte; a double in %a form; text quoted, bytes\n"
          "# other than printable ones as \\xHH; a throw throw:<exception class>.\n#\n"
          "# Operations (kind letters of the operands):\n";
    for (const corpus::Op& op : corpus::operations())
        os << "#   " << op.name << " " << (op.args.empty() ? "-" : std::string(op.args)) << ": " << op.about << "\n";
    long total = 0;
    for (const Section& s : kSections) {
        os << "\n# " << s.op << "\n";
        const std::string_view op = s.op;
        const bool integer = op.starts_with("int.") || op.starts_with("text.int");
        for (const int w : integer ? std::span<const int>(kIntWidths) : std::span<const int>(kWidths)) {
            Rng r = stream(s.op, w);
            Writer out{os, s.op, w};
            s.gen(out, r, Layout(w));
            total += out.count;
        }
    }
    os << "\n# fn.pi\n";
    std::vector<int> pi_widths = constant_widths();
    pi_widths.insert(pi_widths.begin(), 7);
    pi_widths.push_back(FP_MAX_WIDTH + 1);
    for (const int w : pi_widths) {
        Writer out{os, "fn.pi", w};
        out({});
        total += out.count;
    }
    os << "\n# fn.log of 2, the constant ln 2 of every width\n";
    for (const int w : constant_widths()) {
        Writer out{os, "fn.log", w};
        out({tok(Layout(w), of_int(2))});
        total += out.count;
    }
    kernel_edges(os, total);
    os << "\n# fn.pi and fn.log of 2 at the remaining widths to 66\n";
    for (int w = 49; w <= 66; ++w) {
        if (w == 64) continue;
        Writer pi{os, "fn.pi", w};
        pi({});
        Writer ln2{os, "fn.log", w};
        ln2({tok(Layout(w), of_int(2))});
        total += pi.count + ln2.count;
    }
    os << "\n# fn.e and fn.ln2 at every width from 7 to 48, 64, 100 and one past the maximum\n";
    std::vector<int> e_widths = constant_widths();
    e_widths.insert(e_widths.begin(), 7);
    e_widths.push_back(FP_MAX_WIDTH + 1);
    for (const int w : e_widths) {
        Writer e{os, "fn.e", w};
        e({});
        Writer ln2{os, "fn.ln2", w};
        ln2({});
        total += e.count + ln2.count;
    }
    os << "\n# fn.pi beyond the table: Gauss-Legendre steps that reach a fixed point, or never do (67)\n";
    for (const int w : {67, 68, 69, 72, 80, 96}) {
        Writer pi{os, "fn.pi", w};
        pi({});
        total += pi.count;
    }
    text_out_edges(os, total);
    pow2_divisions(os, total);
    text_in_sizes(os, total);
    register_edges(os, total);
    products_next_to_the_cut(os, total);
    growth_edges(os, total);
    quotients_next_to_powers(os, total);
    exact_text_in(os, total);
    wide_products(os, total);
    wide_divisions(os, total);
    os.flush();
    if (!os) {
        std::fprintf(stderr, "generate: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "generate: %ld entries written to %s\n", total, argv[1]);
    return 0;
}
