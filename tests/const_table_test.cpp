// const_table_test.cpp: the committed table of pi, 2 pi, pi/2 and ln 2
// (lib/gen/FPConstTable.cpp) is what the library's steps give today.
//
// The library reads those constants from the table at its widths (8 to 128
// and the chosen wider ones) and computes them elsewhere, so a stale entry changes every result that uses it.
// Each entry is compared here, digit by digit and exponent, with pi_steps
// and ln2_steps at its width; and the committed file with the text that the
// generator writes, so that it stays the tool that makes it. Where a change of
// the steps is meant to change results, `cmake --build <build> --target
// const_table` writes the file again.

#include "FP.h"

#include "detail/value/FPConst.h"
#include "gen/FPConstWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef BIGFP_CONST_TABLE_FILE
#error "BIGFP_CONST_TABLE_FILE must name lib/gen/FPConstTable.cpp"
#endif

namespace {

using namespace bigfp::detail;

constexpr const char* kRegenerate = "\n  cmake --build <build> --target const_table writes the table again";

// The first field in which the entry e differs from v (the value its steps
// give at width w), or "" when the digits and the exponent are v's.
std::string entry_fault(int w, const TableValue& e, const BigFP& v)
{
    if (!bigfp::gen::table_positive(v)) return "the steps' value is not positive";
    if (e.exponent != v.GetExponent())
        return "exponent " + std::to_string(e.exponent) + ", steps " + std::to_string(v.GetExponent());
    const BigInt& m = v.GetMantissa();
    if (m.GetSize() != w - 4) return "the steps' mantissa has " + std::to_string(m.GetSize()) + " digits";
    for (int i = 0; i < w - 4; ++i)
        if (e.digits[i] != m.GetDigit(i))
            return "digit " + std::to_string(i) + " is " + std::to_string(int{e.digits[i]}) + ", steps " +
                   std::to_string(int{m.GetDigit(i)});
    return "";
}

// The lines of s, without their '\n'.
std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> r;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

TEST(ConstTable, EveryEntryIsWhatItsStepsGive)
{
    for (const int w : bigfp::gen::table_widths()) {
        SCOPED_TRACE("width " + std::to_string(w));
        const WidthConstants* c = width_constants(w);
        ASSERT_NE(c, nullptr);
        const PiConstants s = pi_steps(w);
        const BigFP l = ln2_steps(w);
        const struct {
            const char* name;
            const TableValue& entry;
            const BigFP& steps;
        } rows[] = {
            {"pi", c->pi, s.pi},
            {"2 pi", c->two_pi, s.two_pi},
            {"pi/2", c->half_pi, s.half_pi},
            {"ln 2", c->ln2, l},
        };
        for (const auto& r : rows) EXPECT_EQ(entry_fault(w, r.entry, r.steps), "") << r.name << kRegenerate;
    }
}

TEST(ConstTable, OnlyTheTableWidthsHaveEntries)
{
    EXPECT_EQ(width_constants(kTableFirstWidth - 1), nullptr);
    EXPECT_NE(width_constants(kTableFirstWidth), nullptr);
    EXPECT_NE(width_constants(kTableLastWidth), nullptr);
    EXPECT_EQ(width_constants(kTableLastWidth + 1), nullptr);
    for (const int w : kTableWideWidths) {
        SCOPED_TRACE("width " + std::to_string(w));
        ASSERT_NE(width_constants(w), nullptr);
        EXPECT_EQ(width_constants(w - 1), nullptr);
        EXPECT_EQ(width_constants(w + 1), nullptr);
    }
}

TEST(ConstTable, TheCommittedFileIsWhatTheGeneratorWrites)
{
    std::ifstream in(BIGFP_CONST_TABLE_FILE, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << BIGFP_CONST_TABLE_FILE;
    const std::string committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ostringstream out;
    std::string bad;
    ASSERT_TRUE(bigfp::gen::write_const_table(out, &bad)) << bad << " is not positive";
    const std::vector<std::string> want = lines(out.str());
    const std::vector<std::string> got = lines(committed);
    // The first line that differs, rather than two files of some 900 lines.
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(end of file)";
        const std::string e = i < want.size() ? want[i] : "(end of file)";
        if (g != e) {
            ADD_FAILURE() << BIGFP_CONST_TABLE_FILE << " differs from the generator's text at line " << i + 1
                          << ":\n  committed: " << g << "\n  generator: " << e << kRegenerate;
            return;
        }
    }
    EXPECT_EQ(committed, out.str()) << "the line ends differ" << kRegenerate;
}

}  // namespace
