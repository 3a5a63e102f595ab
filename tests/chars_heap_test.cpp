// chars_heap_test: to_chars and from_chars allocate nothing at widths 8 to
// 64 (global operator new and delete replaced by the counting versions of
// support/counting_new.h; only allocations inside the window count).
//
//   to_chars(f, l, x[, fmt])        every shortest form, of random and edge
//                                   values (zero, the range's ends, huge and
//                                   tiny exponents)
//   to_chars(f, l, x, fmt, p)       %e and %g up to max_digits10 + 20 digits,
//                                   %f of moderate values
//   from_chars                      what to_chars wrote, texts of up to 200
//                                   digits with any exponent, errors

#include "support/counting_new.h"

#include "support/bridge.h"
#include "support/model.h"
#include "support/operands.h"
#include "support/random.h"
#include "support/scale.h"

#include "FP.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 20270103;

TEST(CharsHeap, NothingAllocatedUpToWidth64)
{
    support::Rng r(kSeed);
    const int cases = support::scaled(40);
    using F = std::chars_format;
    char buf[8192];
    for (int w = 8; w <= 64; ++w) {
        const int n = support::mbits(w);
        const support::RangeEnds ends = support::range_ends(w);
        for (int i = 0; i < cases + 4; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed, w, i));
            BigFP x(w, 0);
            if (i == 1) x = ends.max;
            if (i == 2) x = ends.min;
            if (i == 3) x = -ends.max;
            if (i >= 4) {
                mpz_class M = support::uniform_mantissa(r, n - 1);
                const long long e = r.chance(70) ? r.range(-(n - 1) - 400, 400) : r.range(1 - FP_BIAS, INT_MAX - FP_BIAS);
                x = support::make_fp(w, r.coin() ? 1 : 0, M, e);
            }
            const int p = static_cast<int>(r.below(static_cast<std::uint64_t>(max_digits10(w) + 20)));
            const bool moderate = i < 1 || (x.GetExponent() - FP_BIAS < 400 && x.GetExponent() - FP_BIAS > -2000);
            BigFP y(w, 7);
            support::arm();
            std::size_t len[7] = {};
            len[0] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x).ptr - buf);
            len[1] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::scientific).ptr - buf);
            len[2] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::general).ptr - buf);
            len[3] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::scientific, p).ptr - buf);
            len[4] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::general, p).ptr - buf);
            if (moderate) {
                len[5] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::fixed, p).ptr - buf);
                len[6] = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::fixed).ptr - buf);
            }
            const std::size_t sci = static_cast<std::size_t>(to_chars(buf, buf + sizeof buf, x, F::scientific).ptr - buf);
            const auto res = from_chars(buf, buf + sci, y);
            const long count = support::disarm();
            EXPECT_EQ(count, 0) << support::show(x) << " p " << p;
            EXPECT_EQ(res.ec, std::errc{});
            EXPECT_EQ(support::show(y), support::show(x));
            for (const std::size_t l : len) EXPECT_LT(l, sizeof buf);
        }
        // Texts of many digits, near the range and beyond it, and no number.
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE(support::seed_note(kSeed + 1, w, i));
            std::string text = r.coin() ? "-" : "";
            const int digits = static_cast<int>(r.range(1, 200));
            for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + r.below(10));
            if (r.coin()) {
                const std::size_t half = text.size() / 2;
                text = text.substr(0, half) + "." + text.substr(half);
            }
            text += 'e';
            text += std::to_string(r.chance(50) ? r.range(-400, 400) : r.range(-330000000, 330000000));
            if (r.chance(10)) text.front() = 'x';
            BigFP y(w, 7);
            support::arm();
            from_chars(text.data(), text.data() + text.size(), y);
            EXPECT_EQ(support::disarm(), 0) << text;
        }
    }
}

}  // namespace
