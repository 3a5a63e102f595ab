// fmt_test: <bigfp/fmt.h>, BigFP in fmt's format strings.
//
// A table of formats and the text each gives, then fmt's own formatting of a
// double as the oracle: a double is exact at width 16, and with a precision
// both texts are the exact value correctly rounded, so every fields with a
// precision must give fmt's text for the double, byte for byte.

#include "support/random.h"
#include "support/scale.h"

#include <bigfp/fmt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 20270104;

TEST(Fmt, SpecTable)
{
    const BigFP16 third = BigFP16(1) / 3;
    struct Row {
        std::string got, want;
    };
    const Row rows[] = {
        {fmt::format("{:.10e}", BigFP32(12345.6789)), "1.2345678900e+04"},
        {fmt::format("{:>12.3f}", BigFP16(2.5)), "       2.500"},
        {fmt::format("{}", BigFP16(2.5)), "2.5"},
        {fmt::format("{}", BigFP16("1e30")), "1e+30"},
        {fmt::format("{}", BigFP16(1e30)), "1000000000000000019884624838660"},  // the double, 95 bits
        {fmt::format("{}", BigFP(8, 0.375) * 2), "0.75"},  // a plain BigFP
        {fmt::format("{:.40e}", BigFP32(1) / 7), "1.4285714285714285714285714285714285714286e-01"},
        {fmt::format("{:<8.2f}|", BigFP16(-1.5)), "-1.50   |"},
        {fmt::format("{:*^9.1f}", BigFP16(2.25)), "***2.2***"},
        {fmt::format("{:+.2e}", BigFP16(3)), "+3.00e+00"},
        {fmt::format("{: .2e}", BigFP16(3)), " 3.00e+00"},
        {fmt::format("{:08.2f}", BigFP16(-3.125)), "-0003.12"},
        {fmt::format("{:.3E}", BigFP16(1e-7)), "1.000E-07"},
        {fmt::format("{:G}", BigFP16(1e-7)), "1E-07"},
        {fmt::format("{:g}", BigFP16(1234567)), "1.23457e+06"},
        {fmt::format("{:e}", BigFP16(0.5)), "5.000000e-01"},
        {fmt::format("{:f}", BigFP16(0.5)), "0.500000"},
        {fmt::format("{:.3}", BigFP16(2.0 / 3)), "0.667"},
        {fmt::format("{:10}", BigFP16(0)), "         0"},
        {fmt::format("{:<6}|", BigFP32(-2)), "-2    |"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
    // {} reads back as the value itself, the fixed widths and a plain BigFP alike.
    for (const BigFP& x : {BigFP(third), BigFP(third * 2), BigFP(BigFP32(1) / 7), BigFP(BigFP(9, 1) / 3)}) {
        const std::string s = fmt::format("{}", x);
        BigFP y(x.GetWidth(), 0);
        from_chars(s.data(), s.data() + s.size(), y);
        EXPECT_EQ(y, x) << s;
    }
}

TEST(Fmt, BadSpecsThrowAtRunTime)
{
    for (const char* fields : {"{:x}", "{:.}", "{:.2q}", "{:#}"}) {
        SCOPED_TRACE(fields);
        EXPECT_THROW((void)fmt::format(fmt::runtime(fields), BigFP16(1)), fmt::format_error);
    }
}

// A double: a random mantissa with an exponent of either sign, or a small
// integer or half.
double random_double(support::Rng& r)
{
    if (r.chance(20)) return static_cast<double>(r.range(-2000, 2000)) / 2;
    const double m = 1.0 + r.uniform();
    const double d = std::ldexp(m, static_cast<int>(r.range(-300, 300)));
    return r.coin() ? -d : d;
}

TEST(Fmt, PrecisionSpecsAreFmtsForTheDouble)
{
    support::Rng r(kSeed);
    // Each fields around its precision.
    const char* const formats[][2] = {{"{:.", "e}"},      {"{:.", "f}"},     {"{:.", "g}"},     {"{:>40.", "e}"},
                                    {"{:_<30.", "g}"}, {"{:^+35.", "E}"}, {"{:012.", "f}"}};
    const int cases = support::scaled(2000);
    for (int i = 0; i < cases; ++i) {
        const double d = random_double(r);
        const int p = static_cast<int>(r.range(0, 25));
        const auto& parts = formats[r.below(std::size(formats))];
        std::string fields = parts[0];
        fields += std::to_string(p);
        fields += parts[1];
        const std::string want = fmt::format(fmt::runtime(fields), d);
        const std::string got = fmt::format(fmt::runtime(fields), BigFP16(d));
        ASSERT_EQ(got, want) << "seed " << kSeed << ", case " << i << ": " << fields << " of " << fmt::format("{}", d);
    }
}

}  // namespace
