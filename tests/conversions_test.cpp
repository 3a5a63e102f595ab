// The conversions of BigFP and BigInt to every arithmetic type, at their
// edges and at random, against MPFR.
#include "FP.h"
#include "Int.h"

#include "support/assertions.h"
#include "support/bridge.h"
#include "support/integers.h"
#include "support/mpfr_bridge.h"
#include "support/operands.h"
#include "support/outcome.h"
#include "support/random.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using namespace support;

namespace {

// ---- Conversions to the arithmetic types ------------------------------------------

// Text of the expected outcome: the value, or the exception's kind.
template <class T, class X>
std::string outcome(const X& x)
{
    try {
        // Going through mpz_of gives plain decimal digits for every T, so a character type yields
        // "65" rather than a letter and 128-bit types need no stream support.
        return mpz_of(static_cast<T>(x)).get_str();
    } catch (const std::overflow_error&) {
        // Only this exception becomes text. One of another type leaves the function and fails the
        // test.
        return "overflow_error";
    }
}

// trunc(x) in T's range, or overflow_error.
template <class T>
std::string expected_integer(const BigFP& x)
{
    // A width of w bytes has 8(w - 4) mantissa bits, so 8w bits of precision hold x without
    // rounding and the truncation below is the only inexact step.
    support::Mpfr m(8 * x.GetWidth());
    support::to_mpfr(m, x);
    mpz_class t;
    mpfr_get_z(t.get_mpz_t(), m, MPFR_RNDZ);
    // The range is checked after truncation, not before: -0.5 becomes 0 and fits an unsigned type,
    // and 255.99 becomes 255 and fits unsigned char.
    if (t < support::lowest_of<T>() || t > support::highest_of<T>()) return "overflow_error";
    return t.get_str();
}

// Compares outcome<T> with expected_integer<T> on operands around T's limits and zero, then on
// random ones. One generator runs through all the widths, so an added width or draw changes the
// later operands of the same seed.
template <class T>
void CheckFPToInteger(std::uint64_t seed)
{
    Rng rng(seed);
    const int bits = support::bits_of<T>;
    for (const int w : {8, 12, 16, 32}) {
        // The ends and their neighbours within +-1, with halves.
        std::vector<BigFP> xs;
        for (const mpz_class& end : {support::lowest_of<T>(), support::highest_of<T>(), mpz_class(0)})
            for (const double d : {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5}) {
                try {
                    // At a narrow width the result need not be exactly end + d: width 8 keeps 31
                    // significant bits, too few for 2147483647.5. The check still holds, because
                    // the expectation is computed from the stored x.
                    xs.push_back(converted(w, end * 2) / 2.0 + d);
                } catch (const std::invalid_argument&) {
                }
            }
        // Binades -2 to bits + 2 run from fractions that truncate to 0 up to magnitudes T cannot
        // hold, with a random sign.
        for (int i = 0; i < 60; ++i)
            xs.push_back(support::in_binades(rng, w, -2, bits + 2, static_cast<int>(rng.below(2))));
        for (std::size_t i = 0; i < xs.size(); ++i) {
            SCOPED_TRACE(support::seed_note(seed, w, static_cast<int>(i)) + ", x " + support::show(xs[i]));
            EXPECT_EQ(outcome<T>(xs[i]), expected_integer<T>(xs[i]));
        }
    }
}

TEST(Conversions, FPToEveryIntegerType)
{
    // bool and char8_t aside; the seeds count the others.
    int k = 0;
    // k advances only for the types that pass the filter, so seeds run 24001, 24002 and on in the
    // order of the type list; inserting a type shifts the seeds after it.
    support::for_each_integer_type([&k]<class T>(int) {
        if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, char8_t>) CheckFPToInteger<T>(24001 + k++);
    });
}

// The edges, row by row.
TEST(Conversions, IntegerEdges)
{
    // One operand as decimal text, with the expected outcome text for int, unsigned and unsigned
    // char. The limits in the rows assume a 32-bit int.
    struct Row {
        const char* x;
        std::string as_int, as_unsigned, as_uchar;
    };
    const std::string ov = "overflow_error";
    const Row rows[] = {
        {"2147483647", "2147483647", "2147483647", ov},  // INT_MAX
        {"2147483647.75", "2147483647", "2147483647", ov},
        {"2147483648", ov, "2147483648", ov},  // INT_MAX + 1
        {"-2147483648", "-2147483648", ov, ov},  // INT_MIN
        {"-2147483648.5", "-2147483648", ov, ov},
        {"-2147483649", ov, ov, ov},  // INT_MIN - 1
        {"4294967295.5", ov, "4294967295", ov},  // UINT_MAX
        {"4294967296", ov, ov, ov},
        {"-0.5", "0", "0", "0"},  // toward zero: no -0, no overflow
        {"-1", "-1", ov, ov},
        {"255.99", "255", "255", "255"},
        {"256", "256", "256", ov},
        {"0.0000001", "0", "0", "0"},
        {"10000000000000000000000000000000000000000", ov, ov, ov},
        {"-10000000000000000000000000000000000000000", ov, ov, ov},
    };
    // Width 8 is left out: its 31 significant bits cannot hold 4294967295.5, which takes 33. Width
    // 12 has 63.
    for (const int w : {12, 16, 32}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.x) + " at width " + std::to_string(w));
            // The "e0" leaves the value as it is but selects the reader's path for exponents,
            // which rounds to nearest.
            const BigFP x(w, std::string(r.x) + "e0");
            EXPECT_EQ(outcome<int>(x), r.as_int);
            EXPECT_EQ(outcome<unsigned>(x), r.as_unsigned);
            EXPECT_EQ(outcome<unsigned char>(x), r.as_uchar);
        }
    }
    // 1e19 is exact as a double and lies between 2^63 and 2^64, so a conversion that passed
    // through a signed 64-bit integer would fail here. 2e19 is past 2^64.
    EXPECT_EQ(static_cast<std::size_t>(BigFP32(1e19)), 10000000000000000000u);
    EXPECT_THROW((void)static_cast<std::size_t>(BigFP32(2e19)), std::overflow_error);
    EXPECT_EQ(static_cast<int>(BigInt16(-7)), -7);
    // A negative value must throw for an unsigned target, not wrap modulo 2^32.
    EXPECT_THROW((void)static_cast<unsigned>(BigInt16(-7)), std::overflow_error);
    EXPECT_THROW((void)static_cast<short>(BigInt(4, 40000)), std::overflow_error);
    EXPECT_EQ(static_cast<unsigned short>(BigInt(4, 65535)), 65535);
}

template <class T>
void CheckIntToInteger(std::uint64_t seed)
{
    Rng rng(seed);
    for (const int n : {4, 8, 9, 16, 17, 32}) {
        // Both limits of T, the first value outside each, and the values around zero.
        std::vector<mpz_class> vs = {support::lowest_of<T>() - 1, support::lowest_of<T>(), support::highest_of<T>(),
                                     support::highest_of<T>() + 1, -1, 0, 1};
        for (int i = 0; i < 40; ++i) vs.push_back(support::int_value(rng, n));
        for (std::size_t i = 0; i < vs.size(); ++i) {
            const BigInt a = support::make_int(n, vs[i]);
            // The expectation comes from a, not from vs[i]: the limits of a 64-bit T do not fit
            // the 4 bytes of the smallest width, so the two can differ.
            const mpz_class A = value_of(a);
            SCOPED_TRACE(support::seed_note(seed, n, static_cast<int>(i)) + ", a " + A.get_str());
            const bool fits = A >= support::lowest_of<T>() && A <= support::highest_of<T>();
            EXPECT_EQ(outcome<T>(a), fits ? A.get_str() : std::string("overflow_error"));
        }
    }
}

TEST(Conversions, IntToEveryIntegerType)
{
    CheckIntToInteger<signed char>(25001);
    CheckIntToInteger<unsigned char>(25002);
    CheckIntToInteger<short>(25003);
    CheckIntToInteger<unsigned short>(25004);
    CheckIntToInteger<int>(25005);
    CheckIntToInteger<unsigned>(25006);
    CheckIntToInteger<long>(25007);
    CheckIntToInteger<unsigned long>(25008);
    CheckIntToInteger<unsigned long long>(25009);
    CheckIntToInteger<char32_t>(25010);
#ifdef __SIZEOF_INT128__
    CheckIntToInteger<i128>(25011);
    CheckIntToInteger<support::u128>(25012);
#endif
}

// The value MPFR rounds to nearest in F, or "overflow_error" past F's largest.
template <class F>
std::string nearest_text(mpfr_srcptr m)
{
    F f;
    // A float is taken from MPFR directly. Going through long double first would round twice and
    // could end on the wrong neighbour.
    if constexpr (std::is_same_v<F, float>)
        f = mpfr_get_flt(m, MPFR_RNDN);
    else
        f = mpfr_get_ld(m, MPFR_RNDN);
    // MPFR returns infinity where rounding to nearest passes F's largest value; the library throws
    // there, so both sides map to the same text.
    if (std::isinf(f)) return "overflow_error";
    char buf[80];
    // Hexadecimal output is exact, and widening F to long double loses nothing, so equal text
    // means equal values. It also tells -0 from 0.
    std::snprintf(buf, sizeof buf, "%La", static_cast<long double>(f));
    return buf;
}

// The library's side of the comparison, in the same text form as nearest_text.
template <class F, class X>
std::string converted_text(const X& x)
{
    try {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%La", static_cast<long double>(static_cast<F>(x)));
        return buf;
    } catch (const std::overflow_error&) {
        return "overflow_error";
    }
}

// Binades across F's range: the subnormals, the normal range, beyond.
template <class F>
void CheckToFloat(std::uint64_t seed)
{
    using L = std::numeric_limits<F>;
    Rng rng(seed);
    // For float this gives -125 - 24 - 3 = -152 and 128 + 2 = 130: below the smallest subnormal,
    // 2^-149, and above the top finite binade, 127.
    const std::int64_t lo = L::min_exponent - L::digits - 3, hi = L::max_exponent + 2;
    for (const int w : {8, 9, 12, 16, 32}) {
        for (int i = 0; i < 400; ++i) {
            std::int64_t b;
            // A quarter of the draws go to each end and half to the whole range. For float the low
            // quarter covers binades -152 to -122, across the subnormal boundary at -126, and the
            // high one 124 to 130, across the overflow boundary.
            switch (i % 4) {
                case 0: b = rng.range(lo, lo + L::digits + 6); break;  // subnormal and below
                case 1: b = rng.range(hi - 6, hi); break;  // the top, and beyond
                default: b = rng.range(lo, hi); break;
            }
            const BigFP x = support::in_binades(rng, w, b, b, static_cast<int>(rng.below(2)));
            support::Mpfr m(8 * w);
            support::to_mpfr(m, x);
            SCOPED_TRACE(support::seed_note(seed, w, i) + ", x " + support::show(x));
            EXPECT_EQ(converted_text<F>(x), nearest_text<F>(m));
        }
        // Ties at the rounding bit, both parities, from width 12 up.
        if (8 * (w - 4) - 1 >= L::digits + 2) {
            for (int odd = 0; odd < 2; ++odd) {
                const mpz_class M = (pow2(L::digits) + odd) * 2 + 1;  // halfway above an even or odd one
                const BigFP x = support::make_fp(w, 0, M, 0);
                support::Mpfr m(8 * w);
                support::to_mpfr(m, x);
                EXPECT_EQ(converted_text<F>(x), nearest_text<F>(m));
            }
        }
    }
    // BigInt: the same rounding, by MPFR from the exact integer.
    for (const int n : {4, 8, 16, 32, 40, 2100}) {
        // The widths are in bytes: 32 already reaches past float's 2^128, and 2100 gives 16800
        // bits, past the 2^16384 where an extended long double ends.
        for (int i = 0; i < 40; ++i) {
            const mpz_class A = support::int_value(rng, n);
            const BigInt a = support::make_int(n, A);
            // 8n + 8 bits hold any n-byte integer, so mpfr_set_z is exact and nearest_text does
            // the only rounding.
            support::Mpfr m(8 * n + 8);
            mpfr_set_z(m, A.get_mpz_t(), MPFR_RNDN);
            SCOPED_TRACE(support::seed_note(seed, n, i) + ", a " + A.get_str());
            EXPECT_EQ(converted_text<F>(a), nearest_text<F>(m));
        }
    }
}

TEST(Conversions, FloatAndLongDoubleNearest)
{
    support::widest_mpfr_range();
    CheckToFloat<float>(26001);
    EXPECT_EQ(static_cast<float>(BigFP16(0.1)), 0.1f);
    EXPECT_EQ(static_cast<float>(BigFP16(0)), 0.0f);
    EXPECT_EQ(static_cast<float>(BigFP16(-3)), -3.0f);
    // GTEST_SKIP returns from the test body, so the float checks have to stand above it to run on
    // such platforms.
    if (!support::long_double_keeps_its_precision()) GTEST_SKIP() << "long double has only a double's precision here";
    CheckToFloat<long double>(26002);
    // Built from text, since a double 0.1 carries only 53 bits and would not round to 0.1L.
    EXPECT_EQ(static_cast<long double>(BigFP32("0.1")), 0.1L);
}

}  // namespace
