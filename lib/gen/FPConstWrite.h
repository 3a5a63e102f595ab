// gen/FPConstWrite.h: the text of gen/FPConstTable.cpp, the table of
// detail/value/FPConst.h, computed with the library's own steps.
//
//   write_const_table(out)   the whole source file, or false if an entry is
//                            not positive
//
// Used by the tool that writes the file (gen/FPConstGen.cpp) and by the test
// that checks the committed file against it (tests/const_table_test.cpp).
// pi_steps and ln2_steps read no entry of the table, so the text is the same
// whatever table the library that computes it was built with.
#pragma once

#include "detail/value/FPConst.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace bigfp::gen {

// The digits of v as a C array initialiser, least significant first, 16 to a
// line.
inline std::string table_digits(const BigFP& v)
{
    std::ostringstream os;
    const BigInt& m = v.GetMantissa();
    for (int i = 0; i < m.GetSize(); ++i) {
        if (i % 16 == 0) os << "\n    ";
        os << "0x" << std::hex << (m.GetDigit(i) < 16 ? "0" : "") << int{m.GetDigit(i)} << std::dec
           << (i + 1 < m.GetSize() ? "," : "");
    }
    return os.str();
}

// A table entry holds a positive value: sign 0 and a nonzero exponent.
inline bool table_positive(const BigFP& v) { return v.GetSign() == 0 && v.GetExponent() != 0; }

// The widths of the table's entries, in its order: kTableFirstWidth to
// kTableLastWidth, then kTableWideWidths.
inline std::vector<int> table_widths()
{
    using namespace bigfp::detail;
    std::vector<int> ws;
    for (int w = kTableFirstWidth; w <= kTableLastWidth; ++w) ws.push_back(w);
    for (const int w : kTableWideWidths) ws.push_back(w);
    return ws;
}

// Writes the source of the table: for each width of table_widths(),
// pi_steps(w)'s pi, 2 pi and pi/2 and ln2_steps(w). Returns false, with the
// name and width of the entry on bad, if an entry is not positive; out then
// holds no complete file.
inline bool write_const_table(std::ostream& out, std::string* bad = nullptr)
{
    using namespace bigfp::detail;
    std::ostringstream data, table;
    for (const int w : table_widths()) {
        const PiConstants c = pi_steps(w);
        const BigFP l = ln2_steps(w);
        const struct {
            const char* name;
            const BigFP& v;
        } values[] = {{"pi", c.pi}, {"two_pi", c.two_pi}, {"half_pi", c.half_pi}, {"ln2", l}};
        table << "    {";
        for (const auto& e : values) {
            if (!table_positive(e.v)) {
                if (bad) *bad = std::string(e.name) + " at width " + std::to_string(w);
                return false;
            }
            data << "constexpr std::uint8_t " << e.name << "_" << w << "[] = {" << table_digits(e.v) << "};\n";
            table << "{" << e.name << "_" << w << ", " << e.v.GetExponent() << "}" << (&e == &values[3] ? "" : ", ");
        }
        table << "},  // width " << w << "\n";
    }
    std::ostringstream wide;
    for (const int w : kTableWideWidths) wide << ", " << w;
    out << "// gen/FPConstTable.cpp: pi, 2 pi, pi/2 and ln 2 at the widths " << kTableFirstWidth << " to "
        << kTableLastWidth << wide.str() << ",\n"
        << "// the table of detail/value/FPConst.h. Written by bigfp_constgen (gen/FPConstGen.cpp)\n"
        << "// with the library's own steps: cmake --build <build> --target const_table\n"
        << "// writes it again, and const_table_test fails while it differs from them.\n\n"
        << "#include \"detail/value/FPConst.h\"\n\n"
        << "namespace {\n\n"
        << data.str() << "\n"
        << "constexpr bigfp::detail::WidthConstants kTable[] = {\n"
        << table.str() << "};\n\n"
        << "}  // namespace\n\n"
        << "const bigfp::detail::WidthConstants* bigfp::detail::width_constants(int w)\n"
        << "{\n"
        << "    using namespace bigfp::detail;\n"
        << "    if (w >= kTableFirstWidth && w <= kTableLastWidth) return &kTable[w - kTableFirstWidth];\n"
        << "    int i = kTableLastWidth - kTableFirstWidth + 1;\n"
        << "    for (const int v : kTableWideWidths) {\n"
        << "        if (v == w) return &kTable[i];\n"
        << "        ++i;\n"
        << "    }\n"
        << "    return nullptr;\n"
        << "}\n";
    return true;
}

}  // namespace bigfp::gen
