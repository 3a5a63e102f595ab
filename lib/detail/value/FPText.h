// detail/value/FPText.h: what the writing and the reading of decimal text share
// (private; not installed).
//
// Shared by FPTextWrite.cpp and FPTextRead.cpp:
//   kLog2Of10, kLog2Of10Above, kLog2Of10Below   log2 10, and values on either side
//   scale_into_tenths, write_digits,            the stream form of a value, which
//     text_capacity, FormText, writes_text      the reader's rules for text that
//                                               reads back compare with
#pragma once

#include "FP.h"

#include "detail/value/FPRep.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace bigfp::detail {

// log2 10, and two values on either side of it, each used where its rounding
// errs on the safe side.
inline constexpr double kLog2Of10 = 3.3219280948873623;
inline constexpr double kLog2Of10Above = 3.33;    // sizes exact powers of ten and digit strings
inline constexpr double kLog2Of10Below = 3.3219;  // the accuracy of the output's digits

// The characters of the stream form at most: a sign, "0.", 2(w-4) - 1
// digits, 'E' and an exponent of at most 11 characters; k = 2(w-4).
constexpr int text_capacity(int k) { return k + 16; }

// x / 10^n for a positive x, n estimated from its binary exponent and lowered
// once when the quotient lies below the output's tenth (FPTextWrite.cpp).
BigFP scale_into_tenths(const BigFP& x, int& n);

// "0.ddd...En" from t in [0.01, 1) into out[0 .. text_capacity(k) - 1): k
// digits generated, the last rounding the one before it, trailing zeros
// removed. Returns the end of the text (FPTextWrite.cpp).
char* write_digits(const BigFP& t, int n, int k, char* out);

// The text of x: "-" and the text of |x| when negative, "0.0E0" for zero,
// 2(w-4) digits generated otherwise. The characters stay inside the object
// up to width 125 (kLocal of text_capacity), on the heap beyond; the
// arithmetic behind them allocates nothing to width 64.
class FormText {
public:
    explicit FormText(const BigFP& x)
    {
        const int k = 2 * x.GetMantissa().GetSize();
        char* p = local_.data();
        if (text_capacity(k) > kLocal) {
            heap_.reset(new char[static_cast<std::size_t>(text_capacity(k))]);
            p = heap_.get();
        }
        char* end = p;
        if (is_zero(x)) {
            for (const char c : {'0', '.', '0', 'E', '0'}) *end++ = c;
        } else {
            std::optional<BigFP> magnitude;  // |x| when x is negative
            if (x.GetSign()) {
                *end++ = '-';
                magnitude.emplace(x);
                sign_of(*magnitude) = 0;
            }
            int n = 0;
            const BigFP t = scale_into_tenths(magnitude ? *magnitude : x, n);
            end = write_digits(t, n, k, end);
        }
        text_ = std::string_view(p, static_cast<std::size_t>(end - p));
    }
    FormText(const FormText&) = delete;
    FormText& operator=(const FormText&) = delete;
    std::string_view view() const { return text_; }

private:
    static constexpr int kLocal = 256;
    std::array<char, kLocal> local_;
    std::unique_ptr<char[]> heap_;
    std::string_view text_;
};

// Whether x is written as the text (FPTextWrite.cpp).
bool writes_text(const BigFP& x, const char* text);

}  // namespace bigfp::detail
