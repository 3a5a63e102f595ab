// alloc_test: allocation failure at every point of representative operations.
//
// Global operator new and delete (every form) are replaced by counting
// versions. For an operation that makes T allocations, run N = 1, 2, ... makes
// the N-th allocation fail; each run must end with std::bad_alloc reaching the
// caller, every allocation released again (the live count back where it
// was), and the operands (the target of an assignment or a stream input
// included) unchanged, compared through Dump. Run T + 1 must succeed with the
// result of an undisturbed run. The values are wide enough (136 and 256
// bytes) that their digits live on the heap; the functions run at width 72,
// whose working values (double-width integers, limb strings of more than
// eight limbs) do.
//
// Operations with many allocations are swept exhaustively up to a limit, then
// at a strided sample with a fixed-seed random offset. BIGFP_TEST_SCALE
// (support/scale.h) scales both the exhaustive limit and the sample, down for
// slow runs such as valgrind.

#include "support/counting_new.h"
#include "support/random.h"
#include "support/scale.h"
#include "support/text.h"

#include "FP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// ---- the counting allocator ------------------------------------------------------

namespace {

using support::arm;
using support::disarm;
support::AllocState& state() { return support::alloc_state(); }

constexpr unsigned kSeed = 20240611;

// What an operation must leave unchanged, as text: a BigInt's Dump line; a
// BigFP's sign, biased exponent and mantissa digits (made without BigFP::Dump,
// which has its own sweep); a string as it is. The streams rethrow a failure
// inside them instead of setting badbit.
std::string snapshot(const BigInt& x) { return support::dump(x); }

std::string snapshot(const BigFP& x)
{
    return std::to_string(x.GetSign()) + " " + std::to_string(x.GetExponent()) + " " + support::dump(x.GetMantissa());
}

std::string snapshot(const std::string& s) { return s; }

// The failure points of an operation with `total` allocations: all of 1 ..
// limit, then `samples` more spread over the rest (a stride with a random
// offset in each stretch), and the last allocation.
std::vector<long> failure_points(long total, long limit, long samples, support::Rng& rng)
{
    std::vector<long> pts;
    for (long n = 1; n <= std::min(total, limit); ++n) pts.push_back(n);
    if (total > limit) {
        const long rest = total - limit;
        const long k = std::min(samples, rest);
        for (long i = 0; i < k; ++i) {
            const long lo = limit + 1 + rest * i / k;
            const long hi = limit + rest * (i + 1) / k;
            pts.push_back(rng.range(lo, hi));
        }
        if (pts.back() != total) pts.push_back(total);
    }
    return pts;
}

struct SweepResult {
    long allocations = 0;  // of one undisturbed run
    long tried = 0;        // failure points run
};

// Runs op with each failure point in turn; `operands` dumps everything the
// operation must leave unchanged, and `reset` (when given) restores the
// operands before every run, for operations that change a target. op returns
// its result as text, made while still armed (a failure there counts like any
// other); an operation that changes a target returns nothing and the target
// is compared instead.
SweepResult sweep(const std::string& name, const std::function<std::string()>& op,
                  const std::function<std::string()>& operands, const std::function<void()>& reset = nullptr,
                  long limit = 400, long samples = 200)
{
    limit = support::scaled(static_cast<int>(limit), 8);
    samples = support::scaled(static_cast<int>(samples), 4);
    support::Rng rng(kSeed);
    SCOPED_TRACE(name + " (seed " + std::to_string(kSeed) + ")");

    SweepResult res;
    if (reset) reset();
    const std::string before = operands();
    const bool had_failure = ::testing::Test::HasFailure();
    std::string reference;
    arm(0);
    reference = op();
    res.allocations = disarm();
    const std::string state_after = operands();  // for operations that change a target

    for (long n : failure_points(res.allocations, limit, samples, rng)) {
        if (reset) reset();
        const long live = state().live;
        bool threw = false;
        std::string other;
        arm(n);
        try {
            const std::string r = op();
        } catch (const std::bad_alloc&) {
            threw = true;
        } catch (const std::exception& e) {
            other = e.what();
        }
        const long made = disarm();
        const long leaked = state().live - live;  // before any failure report allocates
        const std::string after = operands();
        ++res.tried;
        EXPECT_TRUE(other.empty()) << "allocation " << n << " failing: another exception reached the caller: " << other;
        EXPECT_TRUE(threw || !other.empty()) << "allocation " << n << " of " << res.allocations
                                             << " failed, yet the operation completed (" << made << " allocations)";
        EXPECT_EQ(leaked, 0) << "allocation " << n << " failing leaked " << leaked << " allocation(s)";
        EXPECT_EQ(after, before) << "allocation " << n << " failing changed an operand";
        if (::testing::Test::HasFailure() && !had_failure) break;  // one report per operation is enough
    }

    // One past the last allocation: no failure point is reached, and the
    // run releases everything but its result.
    if (reset) reset();
    const long live = state().live;
    std::string last;
    arm(res.allocations + 1);
    try {
        last = op();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "run with no failing allocation threw: " << e.what();
    }
    disarm();
    const bool same_result = last == reference;
    std::string().swap(last);  // releases its buffer (a move from an empty string may keep it)
    const long leaked = state().live - live;
    EXPECT_TRUE(same_result) << "the result differs from the undisturbed run's";
    EXPECT_EQ(operands(), state_after) << "the operands differ from the undisturbed run's";
    EXPECT_EQ(leaked, 0) << "a run with no failing allocation leaked " << leaked << " allocation(s)";
    std::printf("[ alloc    ] %-40s %8ld allocations, %5ld failure points tried\n", name.c_str(), res.allocations,
                res.tried);
    std::fflush(stdout);
    return res;
}

// ---- the operands ---------------------------------------------------------------

// A value with every digit in use at width n (its decimal text has about 2.4n digits).
BigInt wide_int(int n, int seed)
{
    support::Rng rng(kSeed + static_cast<unsigned>(seed));
    std::string s = seed % 2 ? "-" : "";
    s += static_cast<char>('1' + rng.below(9));
    const int digits = n * 12 / 5 - 2;
    for (int i = 1; i < digits; ++i) s += static_cast<char>('0' + rng.below(10));
    return BigInt(n, s.c_str());
}

template <class... T>
std::function<std::string()> dumps(const T&... xs)
{
    return [&xs...] { return (std::string() + ... + snapshot(xs)); };
}

// ---- the allocator itself ----------------------------------------------------------

// p, stored where the compiler must assume it is read: a new-expression whose
// pointer does not escape may be elided with its delete, and would then not
// reach the counting operator new.
void* volatile kept_sink = nullptr;

template <class T>
T* kept(T* p)
{
    kept_sink = p;
    return p;
}

TEST(AllocHarness, EveryFormCountsAndFails)
{
    const long live = state().live;
    arm(0);
    int* a = kept(new int(1));
    int* b = kept(new int[3]);
    int* c = kept(new (std::nothrow) int(2));
    int* d = kept(new (std::nothrow) int[2]);
    struct alignas(64) Big {
        char x[64];
    };
    Big* e = kept(new Big);
    Big* f = kept(new Big[2]);
    Big* g = kept(new (std::nothrow) Big);
    EXPECT_EQ(disarm(), 7);
    EXPECT_EQ(state().live, live + 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 64, 0u);
    delete a;
    delete[] b;
    delete c;
    delete[] d;
    delete e;
    delete[] f;
    delete g;
    EXPECT_EQ(state().live, live);

    arm(2);
    int* p = kept(new int(1));
    EXPECT_THROW((void)kept(new int(2)), std::bad_alloc);
    int* q = kept(new int(3));  // only the second one fails
    disarm();
    delete p;
    delete q;
    arm(1);
    EXPECT_EQ(kept(new (std::nothrow) int(4)), nullptr);
    disarm();
    EXPECT_EQ(state().live, live);
}

// ---- BigInt ----------------------------------------------------------------------

class AllocInt : public ::testing::TestWithParam<int> {};

TEST_P(AllocInt, Arithmetic)
{
    const int n = GetParam();
    const BigInt a = wide_int(n, 1), b = wide_int(n, 2), c = wide_int(n / 2 + 3, 4);
    const std::string w = " at width " + std::to_string(n);
    sweep("BigInt a + b" + w, [&] { return snapshot(a + b); }, dumps(a, b));
    sweep("BigInt a - b" + w, [&] { return snapshot(a - b); }, dumps(a, b));
    sweep("BigInt a * b" + w, [&] { return snapshot(a * b); }, dumps(a, b));
    sweep("BigInt a * c (mixed widths)" + w, [&] { return snapshot(a * c); }, dumps(a, c));
    sweep("BigInt a / c" + w, [&] { return snapshot(a / c); }, dumps(a, c));
    sweep("BigInt a % c" + w, [&] { return snapshot(a % c); }, dumps(a, c));
    sweep("BigInt a / 7" + w, [&] { return snapshot(a / 7); }, dumps(a));
    sweep("BigInt pow(a, 5)" + w, [&] { return snapshot(pow(a, 5)); }, dumps(a));
    sweep("BigInt a >> 13, a << 13" + w, [&] { return snapshot(a >> 13) + snapshot(a << 13); }, dumps(a));
    sweep("BigInt DoubleSize, HalfSize" + w, [&] { return snapshot(DoubleSize(a)) + snapshot(HalfSize(a)); }, dumps(a));
}

TEST_P(AllocInt, Text)
{
    const int n = GetParam();
    const BigInt a = wide_int(n, 3);
    std::ostringstream os0;
    os0 << a;
    const std::string text = os0.str();
    const std::string w = " at width " + std::to_string(n);
    sweep("BigInt text out" + w, [&] { return support::text(a); }, dumps(a));
    sweep("BigInt text constructor" + w, [&] { return snapshot(BigInt(n, text.c_str())); }, dumps(text));
    BigInt target(n, 12345);
    sweep("BigInt stream input" + w,
          [&] {
              std::istringstream is(text);
              is.exceptions(std::ios::badbit);
              is >> target;
              return std::string();  // the target itself is compared
          },
          dumps(target), [&] { target = 12345; });
    BigInt narrow(8, 99);
    sweep("BigInt assignment across widths" + w,
          [&] {
              BigInt t(n + 8, 5);
              t = a;
              narrow = t;
              return std::string();  // the target itself is compared
          },
          dumps(a, narrow), [&] { narrow = 99; });
}

// The programmer's interface: compound assignment leaves its target as it was,
// the conversions and to_string release what they made.
TEST_P(AllocInt, Interface)
{
    const int n = GetParam();
    const BigInt a = wide_int(n, 5), c = wide_int(n, 6);
    const std::string w = " at width " + std::to_string(n);
    BigInt target(a);
    sweep("BigInt target *= c" + w,
          [&] {
              target *= c;
              return std::string();  // the target itself is compared
          },
          dumps(target), [&] { target = a; });
    sweep("BigInt target -= 3" + w,
          [&] {
              target -= 3;
              return std::string();
          },
          dumps(target), [&] { target = a; });
    sweep("BigInt to_string, -a, abs" + w, [&] { return to_string(a) + snapshot(-a) + snapshot(abs(a)); }, dumps(a));
    sweep("BigInt to double" + w, [&] { return std::to_string(static_cast<double>(a >> (8 * n - 80))); }, dumps(a));
    const BigFP x(n + 8, a);
    sweep("BigInt from a BigFP" + w, [&] { return snapshot(BigInt(n + 1, x)); }, dumps(x));
}

INSTANTIATE_TEST_SUITE_P(HeapWidths, AllocInt, ::testing::Values(136, 256));

// ---- BigFP -------------------------------------------------------------------------

constexpr int kFPWidth = 136;  // a 132-byte mantissa: on the heap
// The functions at a narrower width, where sin's pi from the Gauss-Legendre
// iteration stays affordable; their double-width integers and limb strings
// are on the heap there.
constexpr int kFunctionWidth = 72;

TEST(AllocFP, Arithmetic)
{
    const int w = kFPWidth;
    const BigFP a(w, "3.14159265358979323846264338327950288419716939937510e7");
    const BigFP b(w, "-2.71828182845904523536028747135266249775724709369995e-3");
    sweep("BigFP a + b", [&] { return snapshot(a + b); }, dumps(a, b));
    sweep("BigFP a - b", [&] { return snapshot(a - b); }, dumps(a, b));
    sweep("BigFP a * b", [&] { return snapshot(a * b); }, dumps(a, b));
    sweep("BigFP a / b", [&] { return snapshot(a / b); }, dumps(a, b));
    sweep("BigFP a + 2.5, 2.5 * a", [&] { return snapshot(a + 2.5) + snapshot(2.5 * a); }, dumps(a));
    sweep("BigFP a < b, a == 1.0", [&] { return std::to_string(a < b) + std::to_string(a == 1.0); }, dumps(a, b));
    sweep("BigFP inv", [&] { return snapshot(inv(a)); }, dumps(a));
    sweep("BigFP sqrt", [&] { return snapshot(sqrt(a)); }, dumps(a));
    sweep("BigFP pow(a, 7)", [&] { return snapshot(pow(a, 7)); }, dumps(a));
    sweep("BigFP pow(b, -3)", [&] { return snapshot(pow(b, -3)); }, dumps(b));
    sweep("BigFP trunc", [&] { return std::to_string(trunc(a)); }, dumps(a));
}

TEST(AllocFP, Functions)
{
    const int w = kFunctionWidth;
    const BigFP x(w, "0.7853981633974483096156608458198757210492923498437764552437361480");
    const BigFP big(w, "1.5e300");
    sweep("BigFP exp", [&] { return snapshot(exp(x)); }, dumps(x));
    sweep("BigFP exp of a negative", [&] { return snapshot(exp(0.0 - x)); }, dumps(x));
    sweep("BigFP log", [&] { return snapshot(log(x)); }, dumps(x));
    sweep("BigFP log of 1.5e300", [&] { return snapshot(log(big)); }, dumps(big));
    sweep("BigFP pow(x, 0.3)", [&] { return snapshot(pow(x, 0.3)); }, dumps(x));
    // sin at this width computes pi by Gauss-Legendre: about 1.7 million
    // allocations a run, so fewer samples.
    sweep("BigFP sin", [&] { return snapshot(sin(x)); }, dumps(x), nullptr, 200, 60);
}

TEST(AllocFP, Text)
{
    const int w = kFPWidth;
    const BigFP a(w, "-1.23456789012345678901234567890123456789e-45");
    std::ostringstream os0;
    os0 << a;
    const std::string text = os0.str();  // with an exponent
    const std::string plain = "-123456789012345678901234567890.123456789";
    sweep("BigFP text out", [&] { return support::text(a); }, dumps(a));
    sweep("BigFP Dump", [&] { return support::dump(a); }, dumps(a));
    sweep("BigFP text constructor, exponent", [&] { return snapshot(BigFP(w, text.c_str())); }, dumps(text));
    sweep("BigFP text constructor, no exponent", [&] { return snapshot(BigFP(w, plain.c_str())); }, dumps(plain));
    BigFP target(w, 0.5);
    const BigFP half(w, 0.5);
    sweep("BigFP stream input",
          [&] {
              std::istringstream is(text);
              is.exceptions(std::ios::badbit);
              is >> target;
              return std::string();  // the target itself is compared
          },
          dumps(target), [&] { target = half; });
}

TEST(AllocFP, Interface)
{
    const int w = kFPWidth;
    const BigFP a(w, "-1.23456789012345678901234567890123456789e-45");
    const BigFP b(w, "2.718281828459045235360287471352662497757247093699959574966967");
    BigFP target(a);
    sweep("BigFP target *= b",
          [&] {
              target *= b;
              return std::string();  // the target itself is compared
          },
          dumps(target), [&] { target = a; });
    sweep("BigFP target += 1.5",
          [&] {
              target += 1.5;
              return std::string();
          },
          dumps(target), [&] { target = a; });
    sweep("BigFP to_string(a, 60)", [&] { return to_string(a, 60); }, dumps(a));
    sweep("BigFP to_string(b, 2000)", [&] { return to_string(b, 2000); }, dumps(b), nullptr, 200, 100);
    // The stream's own storage (the digit count, a buffer that holds the text)
    // is made before the sweep, so that every run allocates alike.
    std::ostringstream os;
    os << setdigits(max_digits10(w)) << b;
    sweep("BigFP stream out with setdigits",
          [&] {
              os.str("");
              os.exceptions(std::ios::badbit);
              os << b;
              return os.str();
          },
          dumps(b));
    sweep("BigFP to double, long long, BigInt",
          [&] {
              const BigFP big = b * 1e30;
              return std::to_string(static_cast<double>(a)) + std::to_string(static_cast<long long>(b)) +
                     snapshot(BigInt(20, big));
          },
          dumps(a, b));
}

TEST(AllocFP, AssignmentAcrossWidths)
{
    const BigFP a(kFPWidth, "2.718281828459045235360287471352662497757247093699959574966967");
    BigFP narrow(16, 0.25), wide(256, 0.125);
    const BigFP narrow0(narrow), wide0(wide);
    sweep("BigFP assignment to a narrower width", [&] {
        narrow = a;
        return std::string();
    }, dumps(a, narrow), [&] { narrow = narrow0; });
    sweep("BigFP assignment to a wider width", [&] {
        wide = a;
        return std::string();
    }, dumps(a, wide), [&] { wide = wide0; });
    sweep("BigFP copy and double assignment", [&] {
        BigFP c(a);
        c = 1.0e-300;
        return snapshot(c);
    }, dumps(a));
}

}  // namespace
