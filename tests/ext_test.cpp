// ext_test.cpp: the working-precision layer under the accurate functions
// (detail/working/Ext.h, detail/working/ExtMath.h), against GMP and MPFR.
//
//   ExtConstants   the constant table recomputed by its series, and MPFR's
//   ExtDivision    Knuth's division on 64-bit limbs against mpz_tdiv_qr
//   ExtArithmetic  + - * / and the limb products against exact values;
//                  inline and heap limb counts, copies and moves
//   ExtRound       rounding to the nearest BigFP: ties, carries, the range
//   ExtRoots       square and cube roots within their stated ulps
//   ExtMath        the exponential, logarithm and arc tangent cores within
//                  their stated ulps
//
// An ulp here is 2^-(P-1) relative, P = 64L: the unit of a value's last limb
// place. Random operands come from fixed seeds, printed with each failure;
// their counts follow BIGFP_TEST_SCALE (support/scale.h).

#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/scale.h"

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bigfp::detail;
using support::Rng;

// ---- Ext values in MPFR ------------------------------------------------------------------

// The shared Mpfr, by default wide enough for every exact value here.
struct Mp : support::Mpfr {
    // The widest operands have 13 limbs, or 832 bits, so a product needs at most 1664 bits and
    // fits with ample room. Quotients and function values are rounded, far below the last place
    // being checked.
    explicit Mp(mpfr_prec_t p = 20000) : Mpfr(p) {}
};

// The exact value of a: m 2^(e - 64L).
void to_mp(const Ext& a, mpfr_ptr out)
{
    support::to_mpfr(out, a.neg, support::from_words(a.m(), static_cast<std::size_t>(a.limbs())), a.e - 64 * a.limbs());
}

// v truncated toward zero to L limbs.
Ext from_mp(mpfr_srcptr v, int L)
{
    Ext r(L);
    if (mpfr_zero_p(v)) return r;
    Mp t(64 * L);
    mpfr_set(t.get(), v, MPFR_RNDZ);
    const support::Parts p = support::parts_of(t.get());
    r.neg = p.neg;
    support::to_limbs(p.m, r.m(), static_cast<std::size_t>(L));
    r.e = p.e + 64 * L;
    return r;
}

// |got - v| / |v| in ulps of L limbs.
double ulps(const Ext& got, mpfr_srcptr v, int L)
{
    Mp g, d;
    to_mp(got, g.get());
    mpfr_sub(d.get(), g.get(), v, MPFR_RNDN);
    // Exact agreement is settled first, which also covers zero against zero and avoids a division
    // by zero.
    if (mpfr_zero_p(d.get())) return 0;
    // A nonzero result where zero is expected has no relative error; the huge value makes any
    // bound in these tests fail.
    if (mpfr_zero_p(v)) return 1e300;
    mpfr_div(d.get(), d.get(), v, MPFR_RNDN);
    mpfr_abs(d.get(), d.get(), MPFR_RNDN);
    // Divides the relative error by one ulp, 2^-(64L - 1). At L = 1 a relative error of 2^-63 thus
    // counts as 1.
    mpfr_mul_2si(d.get(), d.get(), 64 * L - 1, MPFR_RNDN);
    return mpfr_get_d(d.get(), MPFR_RNDN);
}

std::string show(const Ext& a)
{
    std::ostringstream os;
    // The digits are to be read as a fraction below 1, scaled by the power of two printed after
    // them: 0x8000000000000000 2^1 stands for 1.
    os << (a.neg ? "-" : "+") << "0x";
    char buf[20];
    for (int i = a.limbs() - 1; i >= 0; --i) {
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(a.m()[i]));
        os << buf;
    }
    os << " 2^" << a.e << " (L " << a.limbs() << ")";
    return os.str();
}

// A normalised value of L random limbs (support::random_limbs), exponent in
// [-range, range], either sign.
Ext random_ext(Rng& g, int L, int range)
{
    Ext r(L);
    const std::vector<u64> limbs = support::random_limbs(g, L);
    std::copy(limbs.begin(), limbs.end(), r.m());
    r.m()[L - 1] |= u64{1} << 63;
    r.e = static_cast<i64>(g.below(static_cast<u64>(2 * range + 1))) - range;
    r.neg = g.coin();
    return r;
}

// Precisions from 64 to 832 bits. The mixed-length arithmetic cases also pick from this list with
// the generator, so changing it changes their random sequence even for lengths that stay.
const int kLimbCounts[] = {1, 2, 3, 4, 8, 11, 13};

// ---- Constants -----------------------------------------------------------------------

const char* const kConstantNames[] = {"kLn2Limbs", "kPiLimbs", "kLn10Limbs", "kELimbs", "kLog2ELimbs", "kLog10ELimbs"};
// Matched by index with kConstantNames, so both lists have to be changed together and in the same
// order.
const Constant kConstants[] = {Constant::Ln2, Constant::Pi, Constant::Ln10, Constant::E, Constant::Log2E, Constant::Log10E};

void mp_constant(Constant c, mpfr_ptr v)
{
    switch (c) {
    case Constant::Ln2: mpfr_const_log2(v, MPFR_RNDN); return;
    case Constant::Pi: mpfr_const_pi(v, MPFR_RNDN); return;
    // Both come from ln 10, since log10(e) = 1 / ln 10. The second rounding is absorbed by the
    // extra precision the caller gives v.
    case Constant::Ln10:
    case Constant::Log10E:
        mpfr_set_ui(v, 10, MPFR_RNDN);
        mpfr_log(v, v, MPFR_RNDN);
        if (c == Constant::Log10E) mpfr_ui_div(v, 1, v, MPFR_RNDN);
        return;
    case Constant::E:
        mpfr_set_ui(v, 1, MPFR_RNDN);
        mpfr_exp(v, v, MPFR_RNDN);
        return;
    case Constant::Log2E:
        // log2(e) = 1 / ln 2, computed in place, which MPFR permits.
        mpfr_const_log2(v, MPFR_RNDN);
        mpfr_ui_div(v, 1, v, MPFR_RNDN);
        return;
    }
}

// Compares the representation and not just the value: the same number held in 2 and in 3 limbs
// counts as different. This is stricter than an ulp bound and suits results that must match bit
// for bit.
bool same_limbs(const Ext& a, const Ext& b)
{
    if (a.limbs() != b.limbs() || a.e != b.e || a.neg != b.neg) return false;
    for (int i = 0; i < a.limbs(); ++i)
        if (a.m()[i] != b.m()[i]) return false;
    return true;
}

TEST(ExtConstants, TheTableIsTheSeriesAtItsLength)
{
    // Every limb of the table recomputed; on a difference the table is
    // printed as detail/working/ExtConstants.inc holds it.
    for (std::size_t c = 0; c < std::size(kConstants); ++c) {
        SCOPED_TRACE(kConstantNames[c]);
        const Ext series = constant_series(kConstants[c], kConstantLimbs);
        const Ext table = constant(kConstants[c], kConstantLimbs);
        if (!same_limbs(series, table)) {
            // The series is printed as source text, most significant limb first and four to a row,
            // while Ext stores the least significant limb first; hence the reversed index.
            std::printf("const u64 %s[kConstantLimbs] = {\n", kConstantNames[c]);
            for (int i = 0; i < kConstantLimbs; ++i)
                std::printf("%s0x%016llxu%s", i % 4 == 0 ? "    " : "",
                            static_cast<unsigned long long>(series.m()[kConstantLimbs - 1 - i]),
                            i == kConstantLimbs - 1 ? "};\n" : (i % 4 == 3 ? ",\n" : ", "));
            // A non-fatal failure, so the loop goes on and the remaining constants are checked and
            // printed in the same run.
            ADD_FAILURE() << "the table differs from constant_series; its exponent is " << series.e;
        }
    }
}

TEST(ExtConstants, TruncatedTowardZeroAtEveryLength)
{
    // The table's prefixes and, beyond it, the series: each is the constant
    // truncated toward zero to L limbs, as MPFR gives it.
    for (std::size_t c = 0; c < std::size(kConstants); ++c) {
        // The lengths lie inside the table, at its exact end, and one and nine limbs past it, so
        // both sources and the switch between them are covered.
        for (int L : {1, 2, 4, 13, kConstantLimbs, kConstantLimbs + 1, kConstantLimbs + 9}) {
            SCOPED_TRACE(std::string(kConstantNames[c]) + ", L = " + std::to_string(L));
            // The 256 spare bits put the reference's rounding error far below the last limb, so
            // that cutting it off gives the limbs of the true constant.
            Mp v(64 * L + 256);
            mp_constant(kConstants[c], v.get());
            const Ext expected = from_mp(v.get(), L);
            const Ext got = constant(kConstants[c], L);
            EXPECT_TRUE(same_limbs(got, expected)) << show(got) << "\nexpected " << show(expected);
        }
    }
}

// Beyond the table the constants come from the cache of values computed once
// per limb count: from four threads at once, at limb counts on both sides of
// kCachedLimbs and in no particular order, each is the series' own value and
// the constant truncated toward zero, as MPFR gives it.
TEST(ExtConstants, CachedBeyondTheTableFromSeveralThreads)
{
    const int counts[] = {kConstantLimbs + 1, 58, kConstantLimbs + 2, 130, 59, kCachedLimbs, kCachedLimbs + 1, 58};
    std::vector<std::vector<Ext>> got(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int j = 0; j < 2; ++j)
                for (const int L : counts)
                    for (const Constant c : kConstants) got[static_cast<std::size_t>(k)].push_back(constant(c, L));
        });
    for (auto& th : threads) th.join();
    for (int k = 0; k < 4; ++k) {
        std::size_t n = 0;
        for (int j = 0; j < 2; ++j)
            for (const int L : counts)
                for (std::size_t c = 0; c < std::size(kConstants); ++c) {
                    SCOPED_TRACE(std::string(kConstantNames[c]) + ", L = " + std::to_string(L) + ", thread " +
                                 std::to_string(k));
                    const Ext& e = got[static_cast<std::size_t>(k)][n++];
                    ASSERT_EQ(e.limbs(), L);
                    EXPECT_TRUE(same_limbs(e, constant_series(kConstants[c], L)));
                    if (k == 0 && j == 0) {
                        Mp v(64 * L + 256);
                        mp_constant(kConstants[c], v.get());
                        EXPECT_TRUE(same_limbs(e, from_mp(v.get(), L))) << show(e);
                    }
                }
    }
}

// ---- Division kernel -------------------------------------------------------------------

mpz_class to_mpz(const std::vector<u64>& limbs) { return support::from_words(limbs.data(), limbs.size()); }

TEST(ExtDivision, KnuthAgainstGmp)
{
    // Divisors with their top bit set, limbs drawn from patterns that make
    // the quotient estimate too large (all ones, a lone top bit, runs) as well
    // as random ones.
    const std::uint64_t seed = 20260101;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng g(seed);
    for (int t = 0; t < support::scaled(3000); ++t) {
        const int n = 1 + static_cast<int>(g.below(6)), m = static_cast<int>(g.below(6));
        std::vector<u64> u(static_cast<std::size_t>(m + n + 1)), v(static_cast<std::size_t>(n)), q(static_cast<std::size_t>(m + 1));
        for (auto& x : v) x = support::pattern_limb(g);
        v[static_cast<std::size_t>(n - 1)] |= u64{1} << 63;
        for (int i = 0; i < m + n; ++i) u[static_cast<std::size_t>(i)] = support::pattern_limb(g);
        const mpz_class U = to_mpz(u), V = to_mpz(v);
        mpz_class Q, R;
        mpz_tdiv_qr(Q.get_mpz_t(), R.get_mpz_t(), U.get_mpz_t(), V.get_mpz_t());
        divrem_normalized(q.data(), u.data(), m, v.data(), n);
        u.resize(static_cast<std::size_t>(n));
        ASSERT_EQ(to_mpz(q), Q) << "case " << t << ": n = " << n << ", m = " << m;
        ASSERT_EQ(to_mpz(u), R) << "case " << t << ": n = " << n << ", m = " << m;
    }
}

// ---- Arithmetic --------------------------------------------------------------------------

TEST(ExtArithmetic, WithinOneUlpAndTruncatedWhereStated)
{
    const std::uint64_t seed = 20260102;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng g(seed);
    struct Op {
        const char* name;
        std::function<Ext(const Ext&, const Ext&)> f;
        std::function<void(mpfr_ptr, mpfr_srcptr, mpfr_srcptr)> exact;
        bool truncates;
    };
    const Op ops[] = {
        {"+", [](const Ext& a, const Ext& b) { return a + b; },
         [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_add(r, a, b, MPFR_RNDN); }, false},
        {"-", [](const Ext& a, const Ext& b) { return a - b; },
         [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_sub(r, a, b, MPFR_RNDN); }, false},
        {"*", [](const Ext& a, const Ext& b) { return a * b; },
         [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_mul(r, a, b, MPFR_RNDN); }, true},
        {"/", [](const Ext& a, const Ext& b) { return a / b; },
         [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_div(r, a, b, MPFR_RNDN); }, true},
    };
    for (int L : kLimbCounts) {
        for (const Op& op : ops) {
            for (int t = 0; t < support::scaled(300); ++t) {
                const int Lb = (t % 4 == 0) ? g.pick(kLimbCounts) : L;
                const Ext a = random_ext(g, L, 200);
                // Neighbouring exponents often, so that sums cancel.
                const Ext b = random_ext(g, Lb, t % 2 ? 200 : 1);
                SCOPED_TRACE(std::string("a ") + op.name + " b, a = " + show(a) + ", b = " + show(b));
                Mp ma, mb, exact;
                to_mp(a, ma.get());
                to_mp(b, mb.get());
                op.exact(exact.get(), ma.get(), mb.get());
                const Ext r = op.f(a, b);
                ASSERT_EQ(r.limbs(), L);
                EXPECT_LT(ulps(r, exact.get(), L), 1.0) << show(r);
                if (op.truncates) {
                    Mp mr;
                    to_mp(r, mr.get());
                    EXPECT_LE(mpfr_cmpabs(mr.get(), exact.get()), 0) << show(r);
                }
            }
        }
    }
}

TEST(ExtArithmetic, DifferencesOfNeighboursAreExact)
{
    // Operands within one binade of each other align inside the guard limb:
    // the difference is exact whenever it fits L limbs.
    const std::uint64_t seed = 20260103;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng g(seed);
    for (int L : kLimbCounts) {
        for (int t = 0; t < support::scaled(200); ++t) {
            Ext a = random_ext(g, L, 50);
            a.neg = false;
            Ext b = a;
            b.m()[0] ^= g.next() & 0xFFFF;  // differ in the last limb only
            if (t % 2) b = ldexp(b, -1);  // or b in the binade below
            SCOPED_TRACE("a = " + show(a) + ", b = " + show(b));
            Mp ma, mb, exact;
            to_mp(a, ma.get());
            to_mp(b, mb.get());
            mpfr_sub(exact.get(), ma.get(), mb.get(), MPFR_RNDN);
            Mp got;
            to_mp(a - b, got.get());
            EXPECT_TRUE(mpfr_equal_p(got.get(), exact.get()));
        }
    }
}

TEST(ExtArithmetic, LimbProductsAndQuotients)
{
    const std::uint64_t seed = 20260104;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng g(seed);
    for (int L : kLimbCounts) {
        for (int t = 0; t < support::scaled(300); ++t) {
            const Ext a = random_ext(g, L, 100);
            const u64 k = (t % 3 == 0) ? (g.next() | (u64{1} << 63)) : 1 + g.below(1000);
            SCOPED_TRACE("a = " + show(a) + ", k = " + std::to_string(k));
            Mp ma, mk, exact;
            to_mp(a, ma.get());
            mpfr_set_ui(mk.get(), static_cast<unsigned long>(k), MPFR_RNDN);
            for (bool divide : {false, true}) {
                if (divide)
                    mpfr_div(exact.get(), ma.get(), mk.get(), MPFR_RNDN);
                else
                    mpfr_mul(exact.get(), ma.get(), mk.get(), MPFR_RNDN);
                const Ext r = divide ? div_u(a, k) : mul_u(a, k);
                EXPECT_LT(ulps(r, exact.get(), L), 1.0) << (divide ? "div_u " : "mul_u ") << show(r);
                Mp mr;
                to_mp(r, mr.get());
                EXPECT_LE(mpfr_cmpabs(mr.get(), exact.get()), 0) << show(r);
            }
        }
    }
}

TEST(ExtArithmetic, CopiesAndMovesKeepValueAndLimbCount)
{
    // Across the inline and heap limb counts, in every direction.
    Rng g(20260105);
    for (int La : kLimbCounts) {
        for (int Lb : kLimbCounts) {
            SCOPED_TRACE("from L " + std::to_string(La) + " to L " + std::to_string(Lb));
            const Ext a = random_ext(g, La, 10);
            // The target starts with Lb limbs and a different value, so the assignment has to
            // replace its length and possibly its storage, not merely overwrite limbs.
            Ext b = random_ext(g, Lb, 10);
            b = a;
            EXPECT_TRUE(same_limbs(b, a));
            Ext c = random_ext(g, Lb, 10);
            // The move takes from a copy, so a remains as the value to compare with. The
            // moved-from object is not inspected afterwards.
            Ext moved = a;
            c = std::move(moved);
            EXPECT_TRUE(same_limbs(c, a));
            Ext d(std::move(c));
            EXPECT_TRUE(same_limbs(d, a));
            // Going to Lb limbs and back loses nothing when Lb is at least La. With a smaller Lb
            // the low limbs are gone, so equality is checked only in the other case.
            const Ext e = resized(resized(a, Lb), La);
            if (Lb >= La) {
                EXPECT_TRUE(same_limbs(e, a));
            }
        }
    }
}

// ---- Rounding to a width -----------------------------------------------------------------

std::string dump(const BigFP& x)
{
    // Dump shows the mantissa and the exponent, so comparing these strings compares the stored
    // number without relying on BigFP's own operators.
    std::ostringstream os;
    x.Dump(os);
    return os.str();
}

TEST(ExtRound, NearestWithTiesAwayFromZero)
{
    // Width 16: P = 128 working bits, K = 95 kept. m = kept 2^33 + rest.
    const int w = 16;
    const int L = work_limbs(w);
    ASSERT_EQ(L, 2);
    // The kept part is m >> 33: 0xC000000000000000 is 3 * 2^62, and moving it from bit 64 to bit
    // 33 multiplies by 2^31, which makes 3 * 2^93.
    const u64 top = 0xC000000000000000u;  // kept = 3 2^93
    const struct {
        const char* what;
        // One unit of the kept part is 2^33 in m, so 2^32 is exactly half a unit; the rows step
        // from zero to just below, onto and just above it.
        u64 low;          // m[0]
        const char* dump;  // the value rounded, with e = 1: value = kept 2^(1 - 95)
    } rows[] = {
        {"exact", 0, "29710560942849126597578981376*2^-94\n"},
        {"just below half a unit", (u64{1} << 32) - 1, "29710560942849126597578981376*2^-94\n"},
        {"half a unit: away from zero", u64{1} << 32, "29710560942849126597578981377*2^-94\n"},
        {"above half a unit", (u64{1} << 32) + 1, "29710560942849126597578981377*2^-94\n"},
    };
    for (const auto& row : rows) {
        // Each row is repeated with the sign flipped. A tie must then grow in magnitude again,
        // which tells rounding away from zero from rounding upward.
        for (bool negative : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (negative ? ", negative" : ""));
            Ext a(L);
            a.m()[1] = top;
            a.m()[0] = row.low;
            a.e = 1;
            a.neg = negative;
            EXPECT_EQ(dump(ext_round(a, w, "test")), std::string(negative ? "-" : "") + row.dump);
        }
    }
    // All ones round up to the next binade: 2^94 2^(1 - 95) = 1, as BigFP(16, 1).
    Ext ones(L);
    // The carry runs through the whole kept part and beyond its top, so the exponent has to be
    // raised as well.
    ones.m()[0] = ones.m()[1] = ~u64{0};
    ones.e = 0;
    EXPECT_EQ(dump(ext_round(ones, w, "test")), dump(BigFP(w, 1)));
    // Zero has no leading bit to round at and must come back as the ordinary zero of the width.
    EXPECT_EQ(dump(ext_round(Ext(L), w, "test")), dump(BigFP(w, 0)));
}

TEST(ExtRound, BeyondTheRangeNamesTheFunction)
{
    const int w = 16, L = work_limbs(w);
    Ext a = ext_u64(1, L);
    // One more than the largest int. The exponent of Ext is a 64-bit number, so it can hold a
    // value that BigFP cannot.
    a.e = i64{1} << 31;
    try {
        ext_round(a, w, "sinh");
        ADD_FAILURE() << "no exception";
    } catch (const std::overflow_error& e) {
        // The name passed as the last argument has to lead the message, so a caller's error says
        // which function failed.
        EXPECT_EQ(std::string(e.what()), "sinh: result exceeds the exponent range");
    }
    // The same distance on the other side, which must be reported as underflow and not as a silent
    // zero.
    a.e = -(i64{1} << 31);
    try {
        ext_round(a, w, "fmod");
        ADD_FAILURE() << "no exception";
    } catch (const std::underflow_error& e) {
        EXPECT_EQ(std::string(e.what()), "fmod: result is below the exponent range");
    }
    // The ends of the range come back as they went in: the largest value
    // (every mantissa bit set, the top exponent) and the smallest.
    const BigFP one(w, 1);
    // For width 16 the mantissa is 2^(8 * 12 - 1) - 1 = 2^95 - 1, that is, 95 one bits. The shift
    // has room because the BigInt is 16 digits wide, not 12.
    const BigFP largest = ldexp(BigFP(w, (BigInt(w, 1) << (8 * (w - 4) - 1)) - 1), 0);
    // Moving by the difference between the wanted and the present exponent field sets the field to
    // INT_MAX exactly; the next line does the same to reach 1.
    const BigFP top = ldexp(largest, INT_MAX - largest.GetExponent());
    const BigFP bottom = ldexp(one, 1 - one.GetExponent());
    for (const BigFP& x : {top, bottom}) EXPECT_EQ(dump(ext_round(ext_of(x, L), w, "test")), dump(x));
}

// ---- Roots and the function cores ------------------------------------------------------------

struct Core {
    const char* name;
    // f is the function under test and ref its MPFR counterpart, which rounds to the precision of
    // its target. draw must stay inside the domain for which bound is stated, as nothing else
    // checks the argument.
    std::function<Ext(const Ext&)> f;
    std::function<void(mpfr_ptr, mpfr_srcptr)> ref;
    std::function<Ext(Rng&, int L)> draw;
    double bound;  // ulps
};

// x = s 2^k with a full random mantissa s in [1/2, 1), k in [lo, hi].
Ext scaled(Rng& g, int L, int lo, int hi, bool positive)
{
    Ext r = random_ext(g, L, 0);
    r.e = g.range(lo, hi);
    if (positive) r.neg = false;
    return r;
}

// Runs each core at every listed length on arguments from its own generator and compares the
// result with MPFR. An argument passes through to_mp without loss, so the whole difference
// measured belongs to the core and, negligibly, to the reference.
void check_cores(const std::vector<Core>& cores, std::uint64_t seed0)
{
    // The references need large exponents: e^(2^30) is about 2^(1.44 * 2^30), beyond MPFR's
    // default limit of 2^30 - 1.
    support::widest_mpfr_range();
    for (std::size_t ci = 0; ci < cores.size(); ++ci) {
        const Core& c = cores[ci];
        for (int L : kLimbCounts) {
            // Lengths are below 100, so the seeds of different cores do not collide. ext_cbrt, at
            // index 1 with L = 4, uses 0x2000 + 104. Inserting a core earlier in the list shifts
            // the seeds of those after it.
            const std::uint64_t seed = seed0 + 100 * ci + static_cast<std::uint64_t>(L);
            SCOPED_TRACE(std::string(c.name) + ", L = " + std::to_string(L) + ", seed " + std::to_string(seed));
            Rng g(seed);
            const int cases = support::scaled(L > 8 ? 15 : 60);
            for (int t = 0; t < cases; ++t) {
                const Ext x = c.draw(g, L);
                // mx has 64 bits more than x needs, so the argument is exact. ref has about three
                // times the working precision, which makes its own error vanish against the bound.
                Mp mx(64 * L + 64), ref(3 * 64 * L + 128);
                to_mp(x, mx.get());
                c.ref(ref.get(), mx.get());
                const Ext r = c.f(x);
                // Fatal, unlike the bound below, because an ulp measured for L limbs means nothing
                // for a result of another length.
                ASSERT_EQ(r.limbs(), L);
                EXPECT_LE(ulps(r, ref.get(), L), c.bound) << "x = " << show(x) << "\nresult " << show(r);
            }
        }
    }
}

TEST(ExtRoots, WithinTheirUlps)
{
    const auto R = MPFR_RNDN;
    // Square roots draw positive arguments only, while cube roots take both signs. Exponents from
    // -300 to 300 include remainders of every kind modulo 2 and 3, which the halving or thirding
    // of the exponent must handle.
    check_cores(
        {
            {"ext_sqrt", [](const Ext& x) { return ext_sqrt(x); }, [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_sqrt(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -300, 300, true); }, 4},
            {"ext_cbrt", [](const Ext& x) { return ext_cbrt(x); }, [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_cbrt(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -300, 300, false); }, 3},
        },
        0x2000);
}

TEST(ExtMath, CoresWithinTheirUlps)
{
    const auto R = MPFR_RNDN;
    // Shared by two cores: log1p_near is tested on small arguments and log1p_ext on a wide range,
    // against the same reference.
    auto log1p_ref = [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log1p(r, x, R); };
    // The upper exponent in each draw sets the domain named beside it: 30 gives |x| < 2^30, and -1
    // gives |u| < 1/2. Low ends such as -200 bring in tiny arguments, where forming e^x first and
    // then subtracting 1 would cancel the leading digits.
    check_cores(
        {
            {"expm1_near, |r| <= 1", [](const Ext& x) { return expm1_near(x); },
             [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -200, 0, false); }, 40},
            {"exp_ext, |x| < 2^30", [](const Ext& x) { return exp_ext(x); },
             [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -10, 30, false); }, 48},
            {"expm1_ext, |x| < 2^8", [](const Ext& x) { return expm1_ext(x); },
             [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -100, 8, false); }, 50},
            {"log1p_near, |u| <= 1/2", [](const Ext& x) { return log1p_near(x); }, log1p_ref,
             [](Rng& g, int L) { return scaled(g, L, -300, -1, false); }, 50},
            {"log1p_ext, u > -1", [](const Ext& x) { return log1p_ext(x); }, log1p_ref,
             [](Rng& g, int L) {
                 Ext u = scaled(g, L, -100, 100, false);
                 // A negative u with a positive exponent would be -1 or less, where log1p has no
                 // finite real value. Exponent 0 brings it into (-1, -1/2] with its mantissa kept.
                 if (u.neg && u.e > 0) u.e = 0;  // -1 < u
                 return u;
             },
             52},
            {"log_ext, x > 0", [](const Ext& x) { return log_ext(x); },
             [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -100000, 100000, true); }, 52},
            {"atan_unit, 0 <= t <= 1", [](const Ext& x) { return atan_unit(x); },
             [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, R); },
             [](Rng& g, int L) { return scaled(g, L, -100, 0, true); }, 100},
        },
        0x3000);
}

// The exponential and logarithm cores at the limb counts of widths 128, 192
// and 256, where expm1_near halves more (s <= b + 1): each within the bound
// its block states from expm1_near's, 5 + 3(b + 1) ulps, which exceeds the
// fixed figures of CoresWithinTheirUlps there.
TEST(ExtMath, CoresWithinTheirUlpsAtWideLimbCounts)
{
    support::widest_mpfr_range();
    const auto R = MPFR_RNDN;
    auto log1p_ref = [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log1p(r, x, R); };
    // expm1_near's bound: b = max(floor(sqrt(P/2)), (P - 43) / 20) as its block states.
    auto near_bound = [](int L) {
        const long P = 64L * L;
        const long b = std::max(static_cast<long>(std::sqrt(static_cast<double>(P) / 2.0)), (P - 43) / 20);
        return 5.0 + 3.0 * static_cast<double>(b + 1);
    };
    const std::vector<Core> cores = {
        {"expm1_near, |r| <= 1", [](const Ext& x) { return expm1_near(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); }, [](Rng& g, int L) { return scaled(g, L, -200, 0, false); }, 0},
        {"exp_ext, |x| < 2^30", [](const Ext& x) { return exp_ext(x); }, [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, R); },
         [](Rng& g, int L) { return scaled(g, L, -10, 30, false); }, 8},
        {"expm1_ext, |x| < 2^8", [](const Ext& x) { return expm1_ext(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); }, [](Rng& g, int L) { return scaled(g, L, -100, 8, false); }, 10},
        {"log1p_near, |u| <= 1/2", [](const Ext& x) { return log1p_near(x); }, log1p_ref,
         [](Rng& g, int L) { return scaled(g, L, -300, -1, false); }, 10},
        {"log_ext, x > 0", [](const Ext& x) { return log_ext(x); }, [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, R); },
         [](Rng& g, int L) { return scaled(g, L, -100000, 100000, true); }, 12},
        {"log1p_ext, u > -1", [](const Ext& x) { return log1p_ext(x); }, log1p_ref,
         [](Rng& g, int L) {
             Ext u = scaled(g, L, -100, 100, false);
             if (u.neg && u.e > 0) u.e = 0;  // -1 < u
             return u;
         },
         12},
    };
    for (std::size_t ci = 0; ci < cores.size(); ++ci) {
        const Core& c = cores[ci];  // c.bound: the ulps beyond expm1_near's bound
        for (int L : {16, 24, 32}) {
            const std::uint64_t seed = 0x3800 + 100 * ci + static_cast<std::uint64_t>(L);
            SCOPED_TRACE(std::string(c.name) + ", L = " + std::to_string(L) + ", seed " + std::to_string(seed));
            Rng g(seed);
            for (int t = 0, cases = support::scaled(15); t < cases; ++t) {
                const Ext x = c.draw(g, L);
                Mp mx(64 * L + 64), ref(3 * 64 * L + 128);
                to_mp(x, mx.get());
                c.ref(ref.get(), mx.get());
                EXPECT_LE(ulps(c.f(x), ref.get(), L), near_bound(L) + c.bound) << "x = " << show(x);
            }
        }
    }
}

// The series cores on both sides of the precision (P = 512) where Horner's
// rule on fixed coefficients gives way to ratio_series, and at the limb
// counts of widths up to 1024, where the halvings and term counts grow: each
// within the bound its block states (s <= b + 1 halvings).
TEST(ExtMath, SeriesCoresWithinTheirStatedBounds)
{
    support::widest_mpfr_range();
    const auto R = MPFR_RNDN;
    auto P_of = [](int L) { return 64.0 * L; };
    auto expm1_bound = [=](int L) {
        const double P = P_of(L);
        if (P <= 512) return 5.0 + 3.0 * (std::max(std::floor(std::sqrt(P / 2.0)), std::floor((P - 43.0) / 20.0)) + 1.0);
        return 20.0 + 3.0 * (std::floor(std::sqrt(P) / 2.8) + 1.0);
    };
    auto cos_bound = [=](int L) {
        const double P = P_of(L);
        if (P <= 512) return 3.0 * (std::max(std::floor(std::sqrt(P / 2.0)), std::floor((P - 39.0) / 20.0)) + 1.0) + 28.0;
        return 16.0 + 3.0 * (std::floor(std::sqrt(P) / 4.0) + 1.0);
    };
    auto atan_bound = [=](int L) {
        const double P = P_of(L);
        if (P <= 512) {
            const double g = std::max(3.0, std::floor(std::sqrt(P / 8.0)));
            return 8.0 * g + 2.0 * std::ceil((P + 3.0) / (2.0 * g)) + 6.0;
        }
        return 8.0 * std::max(3.0, std::floor(std::cbrt(P) / 2.5)) + 16.0;
    };
    struct Series {
        const char* name;
        std::function<Ext(const Ext&)> f;
        std::function<void(mpfr_ptr, mpfr_srcptr)> ref;
        std::function<Ext(Rng&, int L)> draw;
        std::function<double(int L)> bound;
    };
    const std::vector<Series> cores = {
        {"expm1_near, |r| <= 1", [](const Ext& x) { return expm1_near(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_expm1(r, x, R); }, [](Rng& g, int L) { return scaled(g, L, -40, 0, false); },
         expm1_bound},
        // 1 - cos r = 2 sin^2(r/2), without the cancellation of 1 - cos r.
        {"one_minus_cos, |r| <= 1", [](const Ext& x) { return one_minus_cos(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) {
             mpfr_div_2ui(r, x, 1, R);
             mpfr_sin(r, r, R);
             mpfr_sqr(r, r, R);
             mpfr_mul_2ui(r, r, 1, R);
         },
         [](Rng& g, int L) { return scaled(g, L, -40, 0, false); }, cos_bound},
        {"atan_unit, 0 <= t <= 1", [](const Ext& x) { return atan_unit(x); },
         [=](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, R); }, [](Rng& g, int L) { return scaled(g, L, -40, 0, true); },
         atan_bound},
    };
    for (std::size_t ci = 0; ci < cores.size(); ++ci) {
        const Series& c = cores[ci];
        for (int L : {8, 9, 16, 33, 64, 128}) {
            const std::uint64_t seed = 0x3c00 + 1000 * ci + static_cast<std::uint64_t>(L);
            SCOPED_TRACE(std::string(c.name) + ", L = " + std::to_string(L) + ", seed " + std::to_string(seed));
            Rng g(seed);
            for (int t = 0, cases = support::scaled(L > 32 ? 6 : 20); t < cases; ++t) {
                const Ext x = c.draw(g, L);
                Mp mx(64 * L + 64), ref(3 * 64 * L + 128);
                to_mp(x, mx.get());
                c.ref(ref.get(), mx.get());
                const Ext r = c.f(x);
                ASSERT_EQ(r.limbs(), L);
                EXPECT_LE(ulps(r, ref.get(), L), c.bound(L)) << "x = " << show(x) << "\nresult " << show(r);
            }
        }
    }
}

// sin_ext and cos_ext form one part of sin_cos_ext's result each: bit for
// bit that part, in every quadrant, from below 1 to 2^200, at limb counts on
// both sides of the series' change of method.
TEST(ExtMath, SinAndCosAloneAreTheirPartsOfBoth)
{
    for (int L : {1, 2, 8, 9, 33}) {
        const std::uint64_t seed = 0x4400 + static_cast<std::uint64_t>(L);
        SCOPED_TRACE("L = " + std::to_string(L) + ", seed " + std::to_string(seed));
        Rng g(seed);
        for (int t = 0; t < support::scaled(40); ++t) {
            const Ext x = scaled(g, L, -20, t % 4 == 0 ? 200 : 4, false);
            const SinCos both = sin_cos_ext(x);
            EXPECT_TRUE(same_limbs(sin_ext(x), both.s)) << "x = " << show(x);
            EXPECT_TRUE(same_limbs(cos_ext(x), both.c)) << "x = " << show(x);
        }
    }
}

// Checks the two-argument arc tangent, where the signs select the quadrant and the ratio of the
// operands the angle.
TEST(ExtMath, Atan2ByQuadrant)
{
    support::widest_mpfr_range();
    for (int L : kLimbCounts) {
        const std::uint64_t seed = 0x4000 + static_cast<std::uint64_t>(L);
        SCOPED_TRACE("L = " + std::to_string(L) + ", seed " + std::to_string(seed));
        Rng g(seed);
        for (int t = 0; t < support::scaled(L > 8 ? 20 : 100); ++t) {
            // The signs are drawn independently, so the four quadrants all come up, and exponents
            // up to 40 either way give angles close to the axes as well. Neither operand is zero,
            // as scaled yields normalised values.
            const Ext y = scaled(g, L, -40, 40, false), x = scaled(g, L, -40, 40, false);
            Mp my, mx, ref(3 * 64 * L + 128);
            to_mp(y, my.get());
            to_mp(x, mx.get());
            mpfr_atan2(ref.get(), my.get(), mx.get(), MPFR_RNDN);
            // The error is relative to the angle itself, so a tiny angle beside the positive x
            // axis must be as accurate, digit for digit, as one near pi.
            EXPECT_LE(ulps(atan2_ext(y, x), ref.get(), L), 110) << "y = " << show(y) << ", x = " << show(x);
        }
    }
}

}  // namespace
