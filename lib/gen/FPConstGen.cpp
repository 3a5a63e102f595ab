// FPConstGen.cpp: writes the table of detail/FPConst.h.
//
//     bigfp_constgen <output file>
//
// Linked with the build of the library whose table is empty, so each value
// written is what pi_steps and ln2_steps compute at its width.

#include "detail/FPConst.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace bigfp::detail;

// The digits of v as a C array initialiser, least significant first.
std::string digits(const BigFP& v)
{
    std::ostringstream os;
    const BigInt& m = v.GetMantissa();
    // Sixteen digits go on a line, and the break at i = 0 puts the first one below the opening
    // brace that main writes.
    for (int i = 0; i < m.GetSize(); ++i) {
        if (i % 16 == 0) os << "\n    ";
        // The int keeps the stream from printing a byte as a character, and the padding gives two
        // hex places, so 10 comes out as 0x0a.
        os << "0x" << std::hex << (m.GetDigit(i) < 16 ? "0" : "") << int{m.GetDigit(i)} << std::dec
           << (i + 1 < m.GetSize() ? "," : "");
    }
    return os.str();
}

// Zero is caught by its exponent field of 0, a negative value by its sign; either makes main
// return 1 before the output file is opened.
bool check_positive(const BigFP& v, const char* name, int w)
{
    if (v.GetSign() == 0 && v.GetExponent() != 0) return true;
    std::fprintf(stderr, "bigfp_constgen: %s at width %d is not positive\n", name, w);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    // Kept apart because the arrays in data must be defined ahead of the table rows that name
    // them.
    std::ostringstream data, table;
    // Rows must ascend without a gap: the generated width_constants finds width w at index w -
    // kTableFirstWidth.
    for (int w = kTableFirstWidth; w <= kTableLastWidth; ++w) {
        const PiConstants c = pi_steps(w);
        const BigFP l = ln2_steps(w);
        const struct {
            const char* name;
            const BigFP& v;
        } values[] = {{"pi", c.pi}, {"two_pi", c.two_pi}, {"half_pi", c.half_pi}, {"ln2", l}};
        table << "    {";
        for (const auto& e : values) {
            if (!check_positive(e.v, e.name, w)) return 1;
            data << "constexpr std::uint8_t " << e.name << "_" << w << "[] = {" << digits(e.v) << "};\n";
            // The last entry is recognised by its address, so the index 3 must follow any change
            // to the number of values.
            table << "{" << e.name << "_" << w << ", " << e.v.GetExponent() << "}" << (&e == &values[3] ? "" : ", ");
        }
        table << "},  // width " << w << "\n";
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "// FPConstTable.cpp: pi, 2 pi, pi/2 and ln 2 at the widths " << kTableFirstWidth << " to "
        << kTableLastWidth << ",\n"
        << "// written by the build (lib/gen/FPConstGen.cpp) with the library's own steps.\n\n"
        << "#include \"detail/FPConst.h\"\n\n"
        << "namespace {\n\n"
        << data.str() << "\n"
        << "constexpr bigfp::detail::WidthConstants kTable[] = {\n"
        << table.str() << "};\n\n"
        << "}  // namespace\n\n"
        << "const bigfp::detail::WidthConstants* bigfp::detail::width_constants(int w)\n"
        << "{\n"
        << "    return w >= kTableFirstWidth && w <= kTableLastWidth ? &kTable[w - kTableFirstWidth] : nullptr;\n"
        << "}\n";
    // Closing flushes what is still buffered, so the test below sees a failed open, write or flush
    // alike.
    out.close();
    if (!out) {
        std::fprintf(stderr, "bigfp_constgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
