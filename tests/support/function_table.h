// function_table.h: the function table TstFP writes, held once.
//
// TstFP writes one line "label: text" for each row, first for xx = 2.5, then
// for xx = 25.0, all at width 16 (BigFP16). Each text is the true function
// value written with 23 digits, the last one rounded (checked against MPFR:
// for these arguments the width-16 results are good to about 26 digits).
// program_test compares TstFP's lines with these; func_test computes every
// row through the library.
#pragma once

#include "FP.h"

#include <iterator>

namespace support {

struct FunctionRow {
    const char* label;
    BigFP (*fn)(const BigFP& xx);
    const char* at_2_5;
    const char* at_25;
};

inline BigFP table_identity(const BigFP& x) { return x; }
inline BigFP table_sqrt(const BigFP& x) { return sqrt(x); }
inline BigFP table_pow_5(const BigFP& x) { return pow(x, 5); }
inline BigFP table_pow_half(const BigFP& x) { return pow(x, 0.5); }
inline BigFP table_exp(const BigFP& x) { return exp(x); }
inline BigFP table_log(const BigFP& x) { return log(x); }
inline BigFP table_cos(const BigFP& x) { return cos(x); }
inline BigFP table_sin(const BigFP& x) { return sin(x); }
inline BigFP table_tan(const BigFP& x) { return tan(x); }

inline constexpr double kTableArguments[] = {2.5, 25.0};

inline constexpr FunctionRow kFunctionTable[] = {
    {"xx", table_identity, "0.25E1", "0.25E2"},
    {"sqrt(xx)", table_sqrt, "0.15811388300841896659994E1", "0.5E1"},
    // 2.5^5 = 97.65625 and 25^5 = 9765625 are exact at width 16.
    {"pow(xx,5)", table_pow_5, "0.9765625E2", "0.9765625E7"},
    // exp(0.5 ln 25) comes out a little below 5; the rounding of the 24th
    // digit carries the 9s up to 0.5E1.
    {"pow(xx,0.5)", table_pow_half, "0.15811388300841896659994E1", "0.5E1"},
    {"exp(xx)", table_exp, "0.1218249396070347343807E2", "0.72004899337385872524161E11"},
    {"log(xx)", table_log, "0.91629073187415506518353E0", "0.32188758248682007492015E1"},
    {"cos(xx)", table_cos, "-0.8011436155469337148335E0", "0.99120281186347359808329E0"},
    // sin(25): the 24th digit is 5 followed by 0939..., so the last printed
    // digit rounds up to 1; a result short by 1e-25 would lose it.
    {"sin(xx)", table_sin, "0.59847214410395649405185E0", "-0.13235175009777302890201E0"},
    {"tan(xx)", table_tan, "-0.74702229723866027935535E0", "-0.13352640702153587999861E0"},
};

inline constexpr int kFunctionTableRows = static_cast<int>(std::size(kFunctionTable));

// The expected text of row r at the i-th argument.
inline const char* table_text(const FunctionRow& r, int i) { return i == 0 ? r.at_2_5 : r.at_25; }

}  // namespace support
