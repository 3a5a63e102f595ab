// operands.h: the biased operand generators of the differential tests and of
// the corpus generator.
//
// Digit code goes wrong at a few places: long runs of equal bits (carries and
// borrows that travel), all ones and lone powers of two (the quotient
// estimate, the headroom of a sum), the extremes of a width and of the
// exponent range, and words at the boundaries of a limb. Each generator below
// draws its operands toward those places; every draw comes from support::Rng,
// so a seed names the same operands everywhere.
//
// Mix: the kinds of mantissa, integer and int operand that the regression
// corpus was written with come first in each generator, in the order and with
// the draws the corpus generator made; Mix::corpus draws those alone (so the
// generator writes tests/corpus/corpus.txt again byte for byte), Mix::all
// adds the kinds the tests draw besides.
#pragma once

#include "support/bridge.h"
#include "support/random.h"

#include <gmpxx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace support {

enum class Mix { corpus, all };

// ---- Bit patterns -----------------------------------------------------------------

// k bits in alternating runs of ones and zeros, most significant first, the
// first run ones or zeros evenly; each run is 1 to 8 bits long half the time,
// else 1 to `longest` (cut at the k-th bit).
inline mpz_class runs(Rng& r, long k, long longest = 64)
{
    mpz_class m = 0;
    bool one = r.chance(50);
    for (long done = 0; done < k; one = !one) {
        const long len = std::min<long>(k - done, static_cast<long>(1 + r.below(r.chance(50) ? 8 : static_cast<std::uint64_t>(longest))));
        m <<= static_cast<mp_bitcnt_t>(len);
        if (one) m += pow2(len) - 1;
        done += len;
    }
    return m;
}

// A mantissa of p >= 1 bits, its top bit set. The corpus's kinds: all ones, a
// power of two, one more bit, a run of low ones, runs, uniform. Mix::all adds
// a power of two plus 1 to 3, all ones less 1 to 3, two or three scattered
// bits, and runs as long as the mantissa.
inline mpz_class mantissa(Rng& r, long p, Mix mix = Mix::all)
{
    if (p == 1) return 1;
    const mpz_class top = pow2(p - 1);
    switch (r.below(mix == Mix::corpus ? 10 : 14)) {
    case 0: return (top << 1) - 1;                                  // all ones
    case 1: return top;                                             // a power of two
    case 2: return top + pow2(static_cast<long>(r.below(static_cast<std::uint64_t>(p - 1))));      // one more bit
    case 3: return top + pow2(static_cast<long>(r.below(static_cast<std::uint64_t>(p - 1)))) - 1;  // a run of low ones
    case 4:
    case 5: return top + runs(r, p - 1);
    case 10: {  // just above a power of two (kept within p bits)
        const long add = 1 + static_cast<long>(r.below(3));
        return top + (add < top ? mpz_class(add) : mpz_class(top - 1));
    }
    case 11: {  // just below all ones
        const long sub = 1 + static_cast<long>(r.below(3));
        return (top << 1) - 1 - (sub < top ? mpz_class(sub) : mpz_class(top - 1));
    }
    case 12: {  // a few scattered bits
        mpz_class m = top;
        for (int i = 0, k = 2 + static_cast<int>(r.below(2)); i < k; ++i)
            mpz_setbit(m.get_mpz_t(), static_cast<mp_bitcnt_t>(r.below(static_cast<std::uint64_t>(p - 1))));
        return m;
    }
    case 13: return top + runs(r, p - 1, p);  // runs up to the whole mantissa
    default: return top + r.uniform_bits(static_cast<unsigned long>(p - 1));
    }
}

// A mantissa of p >= 1 bits with its top bit set and the others uniform.
inline mpz_class uniform_mantissa(Rng& r, long p) { return pow2(p - 1) + r.uniform_bits(static_cast<unsigned long>(p - 1)); }

// ---- Integers ----------------------------------------------------------------------

// The boundary values of width n (reduced into its range): small values,
// the extremes and their neighbours, 2^(8n-2), 32-bit boundaries and 2^(4n).
inline std::vector<mpz_class> int_edges(int n)
{
    const long b = 8L * n;
    const std::vector<mpz_class> raw = {
        0, 1, -1, 2, -2, 3, 10, -10, 255, 256, -255, -256,
        max_of(n), min_of(n), max_of(n) - 1, min_of(n) + 1,
        pow2(b - 2), pow2(b - 2) - 1, pow2(b - 2) + 1, -pow2(b - 2), -pow2(b - 2) - 1, -pow2(b - 2) + 1,
        pow2(31) - 1, pow2(31), -pow2(31), -pow2(31) - 1, pow2(32) - 1, pow2(32), -pow2(32),
        pow2(b / 2), pow2(b / 2) - 1, -pow2(b / 2),
    };
    std::vector<mpz_class> out;
    for (const mpz_class& v : raw) out.push_back(wrap(v, n));
    return out;
}

// ceil(bits / 32) 32-bit limbs, least significant first (up to 31 bits beyond
// `bits` when it is no multiple of 32),
// each drawn from the values that stress carries and the quotient estimate of
// long division (0, 1, 2, 2^31 - 1, 2^31, 2^31 + 1, 2^32 - 2, 2^32 - 1), or
// one time in four uniform.
inline mpz_class limb_patterns(Rng& r, unsigned long bits)
{
    static const std::uint32_t kLimb[] = {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    mpz_class v = 0;
    for (unsigned long pos = 0; pos < bits; pos += 32) {
        const std::uint32_t limb = r.below(4) == 0 ? static_cast<std::uint32_t>(r.next()) : kLimb[r.below(8)];
        mpz_class t = static_cast<unsigned long>(limb);
        t <<= pos;
        v += t;
    }
    return v;
}

// An integer for width n. The corpus's kinds: 0, +-1, MIN, MAX, MIN + 1,
// small, +-2^k, runs, and a uniform value of random length and sign (which
// may exceed MAX: the corpus reduces its integers modulo 256^n where it writes
// them). Mix::all adds the boundary values, 2^k + (-3 .. 3) of either sign,
// runs as long as the width, 32-bit limb patterns, the whole width uniform,
// and -1000 .. 1000, and reduces every value into the range of width n.
inline mpz_class int_value(Rng& r, int n, Mix mix = Mix::all)
{
    const long b = 8L * n;
    const mpz_class top = pow2(b - 1);
    mpz_class v;
    switch (r.below(mix == Mix::corpus ? 12 : 18)) {
    case 0: v = 0; break;
    case 1: v = r.chance(50) ? 1 : -1; break;
    case 2: v = -top; break;     // MIN
    case 3: v = top - 1; break;  // MAX
    case 4: v = -top + 1; break;
    case 5: v = static_cast<long>(r.range(-300, 300)); break;
    case 6: {
        const mpz_class p = pow2(static_cast<long>(r.below(static_cast<std::uint64_t>(b - 1))));
        v = r.chance(50) ? p : mpz_class(-p);
        break;
    }
    case 7:
    case 8: v = runs(r, b) - top; break;
    case 12: v = r.pick(int_edges(n)); break;
    case 13:
        v = pow2(static_cast<long>(r.below(static_cast<std::uint64_t>(b)))) + (static_cast<long>(r.below(7)) - 3);
        if (r.coin()) v = -v;
        break;
    case 14: v = runs(r, b, b) - top; break;
    case 15: v = limb_patterns(r, static_cast<unsigned long>(b)); break;
    case 16: v = r.uniform_bits(static_cast<unsigned long>(b)); break;
    case 17: v = static_cast<long>(r.range(-1000, 1000)); break;
    default: {
        const long bits = static_cast<long>(r.range(1, b));
        const mpz_class m = r.uniform_bits(static_cast<unsigned long>(bits));
        v = r.chance(40) ? mpz_class(m - pow2(bits - 1)) : m;
        break;
    }
    }
    return mix == Mix::corpus ? v : wrap(v, n);
}

// An integer of 1 to `bits` bits (the length uniform), either sign, its
// magnitude a mantissa() of that length.
inline mpz_class int_of_bits(Rng& r, long bits)
{
    const long b = 1 + static_cast<long>(r.below(static_cast<std::uint64_t>(bits)));
    const mpz_class m = mantissa(r, b);
    return r.coin() ? mpz_class(-m) : m;
}

// An int operand. The corpus's kinds: boundary values half the time, else a
// uniform int shifted right by 0 to 31 (its magnitude of any length). Mix::all
// draws one time in three among more boundaries (2^16 - 1, 2^30, INT_MAX - 1)
// or a whole uniform 32-bit word, else as the corpus does.
inline int int_operand(Rng& r, Mix mix = Mix::all)
{
    static const int kCorpus[] = {0, 1, -1, 2, -2, 3, 7, 10, 255, 256, -256, 65536, INT_MAX, INT_MIN, INT_MIN + 1};
    static const int kMore[] = {-10, -255, 65535, 1 << 30, -(1 << 30), INT_MAX - 1};
    if (mix == Mix::all) {
        switch (r.below(6)) {
        case 0: return r.pick(kMore);
        case 1: return static_cast<int>(static_cast<std::uint32_t>(r.next()));
        default: break;
        }
    }
    if (r.chance(50)) return r.pick(kCorpus);
    const std::int64_t v = r.range(INT_MIN, INT_MAX);
    return static_cast<int>(v >> r.below(32));
}

// A finite double: half the time one of the values conversions trip over (0,
// -0, powers of two, 0.1, the subnormal and normal extremes, 2^53 + 1), else
// raw bits, seven times in ten with an exponent within 2^+-40.
inline double double_operand(Rng& r)
{
    static const double kFixed[] = {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 3.0, 10.0, 100.0, 0.1, 1.0 / 3.0,
                                    1e-300, 1e300, 4.9406564584124654e-324, 2.2250738585072014e-308,
                                    1.7976931348623157e308, 12345.6789, 987.65, 9007199254740993.0, -7.25};
    if (r.chance(50)) return r.pick(kFixed);
    for (;;) {
        std::uint64_t bits = r.next();
        if (r.chance(70))
            bits = (bits & 0x800fffffffffffffu) | (static_cast<std::uint64_t>(r.range(1023 - 40, 1023 + 40)) << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) return d;
    }
}

// ---- 64-bit limbs ----------------------------------------------------------------------

// One limb from the values that make a quotient estimate too large: all ones,
// zero, a lone top bit, the upper half all ones, or uniform.
inline std::uint64_t pattern_limb(Rng& r)
{
    switch (r.below(5)) {
    case 0: return ~std::uint64_t{0};
    case 1: return 0;
    case 2: return std::uint64_t{1} << 63;
    case 3: return r.next() | 0xFFFFFFFF00000000u;
    default: return r.next();
    }
}

// L uniform limbs, least significant first; one time in three each with its
// upper half all ones or its lower half alone kept (runs across limbs).
inline std::vector<std::uint64_t> random_limbs(Rng& r, int L)
{
    std::vector<std::uint64_t> m(static_cast<std::size_t>(L));
    const bool halves = r.below(3) == 0;
    for (auto& v : m) {
        v = r.next();
        if (halves) v = r.coin() ? (v | 0xFFFFFFFF00000000u) : (v & 0x00000000FFFFFFFFu);
    }
    return m;
}

// A limb biased to the carry and borrow edges: one time in three 0, 1,
// 2^63 - 1, 2^63, 2^64 - 2 or 2^64 - 1, else uniform.
inline std::uint64_t edge_limb(Rng& r)
{
    static constexpr std::uint64_t kEdges[] = {0, 1, (std::uint64_t{1} << 63) - 1, std::uint64_t{1} << 63,
                                               ~std::uint64_t{0} - 1, ~std::uint64_t{0}};
    return r.below(3) == 0 ? kEdges[r.below(6)] : r.next();
}

// n edge_limbs, least significant first; one time in four about half of
// them one repeated edge limb, so that carries and borrows travel far.
inline std::vector<std::uint64_t> edge_limbs(Rng& r, int n)
{
    std::vector<std::uint64_t> v(static_cast<std::size_t>(n));
    const bool run = r.below(4) == 0;
    const std::uint64_t fill = edge_limb(r);
    for (auto& x : v) x = run && r.coin() ? fill : edge_limb(r);
    return v;
}

// ---- Exponents ---------------------------------------------------------------------------

// For a value whose mantissa has n bits (top bits 01): the unit exponent that
// puts it between about 2^-40 and 2^40.
inline std::int64_t moderate_exponent(Rng& r, int n) { return -(n - 2) - 40 + static_cast<std::int64_t>(r.below(81)); }

// Differences of two operands' exponents that reach every shift case of the
// kernels: 0, 1, 2, n - 2 .. n + 2 and 2n, small, or up to n + 7, either sign.
inline std::int64_t exponent_delta(Rng& r, int n)
{
    const std::int64_t special[] = {0, 0, 0, 1, 2, n - 2, n - 1, n, n + 1, n + 2, 2 * n};
    std::int64_t d;
    switch (r.below(3)) {
    case 0: d = r.pick(special); break;
    case 1: d = static_cast<std::int64_t>(r.below(8)); break;
    default: d = static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(n + 8))); break;
    }
    return r.coin() ? d : -d;
}

// A biased exponent (1 .. INT_MAX) for a mantissa of n bits: the lowest or
// the highest 2000, values 2^-45 .. 2^-5, anywhere in the range, or 2^-400 ..
// 2^400 (twice as often).
inline std::int64_t edge_exponent(Rng& r, int n)
{
    const std::int64_t top = INT_MAX;
    switch (r.below(6)) {
    case 0: return 1 + static_cast<std::int64_t>(r.below(2000));
    case 1: return top - static_cast<std::int64_t>(r.below(2000));
    case 2: return std::int64_t{FP_BIAS} - (n - 2) - 5 - static_cast<std::int64_t>(r.below(40));
    case 3: return 1 + static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(top)));
    default: return std::int64_t{FP_BIAS} - (n - 2) - 400 + static_cast<std::int64_t>(r.below(800));
    }
}

// (-1)^s M 2^(lead - (p - 1)) at width w with M of p = n - 1 bits (top bit
// set), so that |x| lies in [2^lead, 2^(lead+1)): lead uniform in lo .. hi,
// the sign drawn first when `sign` is 0 (else 1 positive, -1 negative), the
// mantissa by mantissa() or, when `uniform`, uniform_mantissa().
inline BigFP in_binades(Rng& r, int w, std::int64_t lo, std::int64_t hi, int sign = 0, bool uniform = false)
{
    const long p = 8L * (w - 4) - 1;
    const int s = sign == 0 ? (r.coin() ? 1 : 0) : (sign < 0 ? 1 : 0);
    const std::int64_t lead = r.range(lo, hi);
    const mpz_class M = uniform ? uniform_mantissa(r, p) : mantissa(r, p);
    return make_fp(w, s, M, lead - (p - 1));
}

}  // namespace support
