// gen/FPConstGen.cpp: writes gen/FPConstTable.cpp, the table of
// detail/value/FPConst.h (the target const_table runs it on the source tree).
//
//     bigfp_constgen <output file>
//
// Each value written is what pi_steps and ln2_steps compute at its width
// (gen/FPConstWrite.h).

#include "gen/FPConstWrite.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::ostringstream text;
    std::string bad;
    if (!bigfp::gen::write_const_table(text, &bad)) {
        std::fprintf(stderr, "bigfp_constgen: %s is not positive\n", bad.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "bigfp_constgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
