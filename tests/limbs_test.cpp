// The limb kernels (detail/limbs/Limbs.h) against GMP: every kernel on random limb
// strings whose limbs are biased towards the carry and borrow edges (0, 1,
// 2^63 - 1, 2^63, 2^64 - 2, 2^64 - 1), in place and apart, and the long
// division on divisors whose quotient digit estimates need their corrections.
#include "detail/limbs/Limbs.h"

#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace bigfp::detail;
using Vec = std::vector<u64>;

mpz_class value(const u64* p, int n)
{
    mpz_class r;
    mpz_import(r.get_mpz_t(), static_cast<std::size_t>(n), -1, sizeof(u64), 0, 0, p);
    return r;
}
mpz_class value(const Vec& v) { return value(v.data(), static_cast<int>(v.size())); }

mpz_class pow2(unsigned long k)
{
    mpz_class r;
    mpz_setbit(r.get_mpz_t(), k);
    return r;
}

mpz_class mod_limbs(const mpz_class& v, int n)
{
    mpz_class r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), v.get_mpz_t(), 64UL * static_cast<unsigned long>(n));
    return r;
}

u64 limb(support::Rng& rng) { return support::edge_limb(rng); }
Vec limbs(support::Rng& rng, int n) { return support::edge_limbs(rng, n); }

int length(support::Rng& rng) { return 1 + static_cast<int>(rng.below(rng.below(8) == 0 ? 40 : 10)); }

constexpr std::uint64_t kSeed = 0x5EED11B5u;

TEST(LimbKernels, SumsDifferencesAndNegation)
{
    support::Rng rng(kSeed);
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed, 0, i));
        const int n = length(rng);
        const Vec a = limbs(rng, n), b = limbs(rng, n);
        const u64 one = limb(rng);
        const mpz_class A = value(a), B = value(b), M = pow2(64UL * n);
        Vec r(a.size());
        EXPECT_EQ(add_n(r.data(), a.data(), b.data(), n), (A + B) >= M ? 1u : 0u);
        EXPECT_EQ(value(r), mod_limbs(A + B, n));
        r = a;  // in place
        EXPECT_EQ(sub_n(r.data(), r.data(), b.data(), n), A < B ? 1u : 0u);
        EXPECT_EQ(value(r), mod_limbs(A - B + M, n));
        EXPECT_EQ(add_1(r.data(), a.data(), n, one), (A + one) >= M ? 1u : 0u);
        EXPECT_EQ(value(r), mod_limbs(A + one, n));
        EXPECT_EQ(sub_1(r.data(), a.data(), n, one), A < one ? 1u : 0u);
        EXPECT_EQ(value(r), mod_limbs(A - one + M, n));
        r = a;
        EXPECT_EQ(neg_n(r.data(), r.data(), n), A != 0 ? 1u : 0u);
        EXPECT_EQ(value(r), mod_limbs(M - A, n));
        EXPECT_EQ(cmp_n(a.data(), b.data(), n), A < B ? -1 : A > B ? 1 : 0);
        EXPECT_EQ(cmp_n(a.data(), a.data(), n), 0);
        EXPECT_EQ(zero_n(a.data(), n), A == 0);
    }
}

TEST(LimbKernels, ProductsByOneLimb)
{
    support::Rng rng(kSeed + 1);
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 1, 0, i));
        const int n = length(rng);
        const Vec a = limbs(rng, n), b = limbs(rng, n);
        const u64 m = limb(rng), c = limb(rng);
        const mpz_class A = value(a), B = value(b), M = pow2(64UL * n);
        Vec r(a.size());
        mpz_class hi = (A * m + c) >> (64 * n);
        EXPECT_EQ(mul_1(r.data(), a.data(), n, m, c), hi.get_ui());
        EXPECT_EQ(value(r), mod_limbs(A * m + c, n));
        r = a;  // in place
        mul_1(r.data(), r.data(), n, m);
        EXPECT_EQ(value(r), mod_limbs(A * m, n));
        r = b;
        hi = (B + A * m) >> (64 * n);
        EXPECT_EQ(addmul_1(r.data(), a.data(), n, m), hi.get_ui());
        EXPECT_EQ(value(r), mod_limbs(B + A * m, n));
        // B - A m = value(r) - borrow * 2^(64n), value(r) < 2^(64n).
        r = b;
        const u64 borrow = submul_1(r.data(), a.data(), n, m);
        EXPECT_EQ(value(r) - mpz_class(borrow) * M, B - A * m);
    }
}

TEST(LimbKernels, ProductsWholeAndLow)
{
    support::Rng rng(kSeed + 2);
    for (int i = 0; i < support::scaled(3000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 2, 0, i));
        int na = length(rng), nb = length(rng);
        if (na < nb) std::swap(na, nb);
        const Vec a = limbs(rng, na), b = limbs(rng, nb);
        const mpz_class A = value(a), B = value(b);
        Vec r(static_cast<std::size_t>(na + nb));
        mul(r.data(), a.data(), na, b.data(), nb);
        EXPECT_EQ(value(r), A * B);
        // The low n limbs for every n from the longer operand's count to past
        // the whole product, each operand order, and a zero-length operand.
        for (int n = na; n <= na + nb + 1; ++n) {
            Vec lo(static_cast<std::size_t>(n), 0xA5A5A5A5A5A5A5A5u);
            mullo(lo.data(), n, a.data(), na, b.data(), nb);
            EXPECT_EQ(value(lo), mod_limbs(A * B, n)) << "n " << n;
            mullo(lo.data(), n, b.data(), nb, a.data(), na);
            EXPECT_EQ(value(lo), mod_limbs(A * B, n)) << "n " << n << ", operands swapped";
        }
        Vec lo(static_cast<std::size_t>(na), ~u64{0});
        mullo(lo.data(), na, a.data(), na, b.data(), 0);
        EXPECT_EQ(value(lo), 0);
    }
}

// The upper products: T holds every limb product of column c and above, so
// a b - T is a sum of some of the products below column c: 0 <= a b - T <=
// (the sum of all of them), which bounds what a product of the upper limbs
// may leave out. Counts on both sides of kUpperSplitLimbs and of the
// Karatsuba and Toom-3 thresholds of the whole product inside, operands of
// edge limbs and of all ones.
TEST(LimbKernels, UpperProducts)
{
    support::Rng rng(kSeed + 9);
    const auto below_column = [&](const Vec& a, const Vec& b, int c) {
        mpz_class s = 0;
        for (int i = 0; i < static_cast<int>(a.size()); ++i)
            for (int j = 0; j < static_cast<int>(b.size()) && i + j < c; ++j)
                s += mpz_class(a[i]) * mpz_class(b[j]) * pow2(64UL * static_cast<unsigned long>(i + j));
        return s;
    };
    struct Shape {
        int na, nb, c;
    };
    std::vector<Shape> shapes;
    for (const int n : {1, 2, 3, 4, 5, 8, 9, 12, 17, 24, 31, 47, 48, 49, 64, 100, 128, 161, 230})
        for (const int c : {n - 3, n - 2, n - 1, n})
            if (c >= 0) shapes.push_back({n, n, c});
    for (const Shape sh : {Shape{1, 5, 0}, Shape{5, 1, 3}, Shape{7, 20, 4}, Shape{20, 7, 10}, Shape{13, 33, 30},
                           Shape{33, 13, 40}, Shape{4, 9, 20}})
        shapes.push_back(sh);
    for (const Shape sh : shapes)
        for (int rep = 0; rep < 4; ++rep) {
            SCOPED_TRACE(support::seed_note(kSeed + 9, 0, rep));
            Vec a = limbs(rng, sh.na), b = limbs(rng, sh.nb);
            if (rep == 3) {
                std::fill(a.begin(), a.end(), ~u64{0});
                std::fill(b.begin(), b.end(), ~u64{0});
            }
            const mpz_class P = value(a) * value(b);
            Vec t(static_cast<std::size_t>(sh.na + sh.nb), 0x5A5A5A5A5A5A5A5Au);
            if (sh.na == sh.nb && sh.c >= sh.na - 3) {
                Vec ws(static_cast<std::size_t>(std::max<long>(1, mul_upper_scratch(sh.na))));
                mul_upper_n(t.data(), a.data(), b.data(), sh.na, sh.c, ws.data());
            } else {
                mul_upper_basecase(t.data(), a.data(), sh.na, b.data(), sh.nb, sh.c);
            }
            const mpz_class left_out = P - value(t);
            EXPECT_GE(left_out, 0) << "na " << sh.na << " nb " << sh.nb << " c " << sh.c;
            EXPECT_LE(left_out, below_column(a, b, sh.c)) << "na " << sh.na << " nb " << sh.nb << " c " << sh.c;
            EXPECT_LT(left_out, mpz_class(std::max(sh.c, 1)) * pow2(64UL * static_cast<unsigned long>(sh.c + 1)));
        }
}

// ones_from against the bits themselves: runs of ones across limb
// boundaries with one bit cleared at each place in and next to the range.
TEST(LimbKernels, OnesFrom)
{
    struct Range {
        int lo, hi;
    };
    for (const Range r : {Range{0, 1}, Range{0, 64}, Range{3, 64}, Range{60, 70}, Range{64, 128}, Range{5, 190},
                          Range{63, 65}, Range{100, 101}, Range{1, 192}})
        for (int clear = -1; clear < 192; ++clear) {
            Vec a(3, ~u64{0});
            if (clear >= 0) a[clear / 64] &= ~(u64{1} << (clear % 64));
            const bool expect = clear < r.lo || clear >= r.hi;
            EXPECT_EQ(ones_from(a.data(), r.lo, r.hi), expect) << "lo " << r.lo << " hi " << r.hi << " clear " << clear;
        }
}

TEST(LimbKernels, Shifts)
{
    support::Rng rng(kSeed + 3);
    for (int i = 0; i < support::scaled(3000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 3, 0, i));
        const int n = length(rng);
        const int s = 1 + static_cast<int>(rng.below(63));
        const Vec a = limbs(rng, n);
        const u64 in = limb(rng);
        const mpz_class A = value(a);
        Vec r(a.size());
        EXPECT_EQ(lshift(r.data(), a.data(), n, s), mpz_class(A >> (64 * n - s)).get_ui());
        EXPECT_EQ(value(r), mod_limbs(A << s, n));
        r = a;  // in place
        const mpz_class low = mod_limbs(A, 1) & ((mpz_class(1) << s) - 1);
        EXPECT_EQ(rshift(r.data(), r.data(), n, s, in), mpz_class(low << (64 - s)).get_ui());
        EXPECT_EQ(value(r), mod_limbs((A + (mpz_class(in) << (64 * n))) >> s, n));
    }
}

TEST(LimbKernels, DivisionByOneLimb)
{
    support::Rng rng(kSeed + 4);
    const u64 fixed[] = {1, 2, 3, 10, 10000000000000000000ull, u64{1} << 63, (u64{1} << 63) + 1, ~u64{0}};
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 4, 0, i));
        const int n = length(rng) - 1;  // zero limbs included
        const Vec a = limbs(rng, n);
        u64 d = rng.below(4) == 0 ? fixed[rng.below(8)] : limb(rng) >> rng.below(64);
        if (d == 0) d = 1;
        const Divisor1 div(d);
        const mpz_class A = value(a.data(), n);
        Vec q(a.size());
        EXPECT_EQ(divrem_1(q.data(), a.data(), n, div), mpz_class(A % d).get_ui()) << "d " << d;
        EXPECT_EQ(value(q.data(), n), A / d) << "d " << d;
        q = a;  // in place
        divrem_1(q.data(), q.data(), n, div);
        EXPECT_EQ(value(q.data(), n), A / d) << "d " << d;
    }
}

TEST(LimbKernels, LongDivision)
{
    support::Rng rng(kSeed + 5);
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 5, 0, i));
        int na = 2 + static_cast<int>(rng.below(12)), nb = 2 + static_cast<int>(rng.below(6));
        if (na < nb) std::swap(na, nb);
        Vec a = limbs(rng, na), b = limbs(rng, nb);
        if (b[nb - 1] == 0) b[nb - 1] = (limb(rng) >> rng.below(64)) | 1;
        // Half of the dividends are q b + r with a quotient of edge limbs, which
        // drives the estimates to their corrections (and the add-back step).
        if (rng.coin()) {
            const mpz_class Q = value(limbs(rng, na - nb + 1)), R = value(limbs(rng, nb)) % value(b);
            const mpz_class A = mod_limbs(Q * value(b) + R, na);
            std::fill(a.begin(), a.end(), 0);
            mpz_export(a.data(), nullptr, -1, sizeof(u64), 0, 0, A.get_mpz_t());
        }
        const mpz_class A = value(a), B = value(b);
        Vec q(static_cast<std::size_t>(na - nb + 1)), r(static_cast<std::size_t>(nb));
        Vec work(static_cast<std::size_t>(na + nb + 1));
        divrem(q.data(), r.data(), a.data(), na, b.data(), nb, work.data());
        EXPECT_EQ(value(q), A / B) << "a " << A.get_str(16) << ", b " << B.get_str(16);
        EXPECT_EQ(value(r), A % B) << "a " << A.get_str(16) << ", b " << B.get_str(16);
    }
}

// zero_low_bits on strings whose lowest set bit lies at s - 1, s or s + 1 half
// of the time, each read from a copy of exactly ceil(s / 64) limbs, so that
// the sanitizer build catches a read above them.
TEST(LimbKernels, ZeroLowBits)
{
    support::Rng rng(kSeed + 6);
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 6, 0, i));
        const int n = length(rng);
        const int s = static_cast<int>(rng.below(64 * static_cast<u64>(n) + 1));
        mpz_class A = value(limbs(rng, n));
        if (rng.coin()) {
            const int low = std::clamp(s - 1 + static_cast<int>(rng.below(3)), 0, 64 * n - 1);
            mpz_fdiv_q_2exp(A.get_mpz_t(), A.get_mpz_t(), static_cast<unsigned long>(low));
            mpz_setbit(A.get_mpz_t(), 0);
            mpz_mul_2exp(A.get_mpz_t(), A.get_mpz_t(), static_cast<unsigned long>(low));
            A = mod_limbs(A, n);
        }
        Vec a(static_cast<std::size_t>((s + 63) / 64));
        mpz_class low = A;
        mpz_fdiv_r_2exp(low.get_mpz_t(), A.get_mpz_t(), 64UL * a.size());
        mpz_export(a.data(), nullptr, -1, sizeof(u64), 0, 0, low.get_mpz_t());
        const bool zero = mpz_scan1(A.get_mpz_t(), 0) >= static_cast<mp_bitcnt_t>(s);
        EXPECT_EQ(zero_low_bits(a.data(), s), zero) << "a " << A.get_str(16) << ", s " << s;
    }
}
// bit_length_n on strings with zero top limbs now and then (zero included).
TEST(LimbKernels, BitLength)
{
    support::Rng rng(kSeed + 7);
    for (int i = 0; i < support::scaled(4000); ++i) {
        SCOPED_TRACE(support::seed_note(kSeed + 7, 0, i));
        const int n = length(rng) - 1;  // zero limbs included
        Vec a = limbs(rng, n);
        for (int j = n - 1; j >= 0 && rng.coin(); --j) a[static_cast<std::size_t>(j)] = 0;
        const mpz_class A = value(a.data(), n);
        const int bits = A == 0 ? 0 : static_cast<int>(mpz_sizeinbase(A.get_mpz_t(), 2));
        EXPECT_EQ(bit_length_n(a.data(), n), bits) << "a " << A.get_str(16);
    }
}
}  // namespace
