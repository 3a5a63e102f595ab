// rounded.h: the correctly rounded family against MPFR, bit for bit.
//
// MPFR at precision K = 8(w - 4) - 1 (a normal mantissa's significant bits)
// with its widest exponent range rounds the exact value once, as the family
// must. A reference outside the width's exponent range means that the family
// throws: std::overflow_error above it, std::underflow_error below.
#pragma once

#include "support/model.h"
#include "support/mpfr_bridge.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <climits>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace support {

struct Direction {
    const char* name;
    std::float_round_style style;
    mpfr_rnd_t rnd;
};

inline constexpr Direction kDirections[] = {
    {"nearest", std::round_to_nearest, MPFR_RNDN},
    {"toward zero", std::round_toward_zero, MPFR_RNDZ},
    {"up", std::round_toward_infinity, MPFR_RNDU},
    {"down", std::round_toward_neg_infinity, MPFR_RNDD},
};

// The significant bits of width w.
inline mpfr_prec_t rounded_prec(int w) { return 8 * (w - 4) - 1; }

// got() against MPFR's want (computed into a value of rounded_prec(w) bits
// in direction d; it returns MPFR's ternary value, unused).
inline ::testing::AssertionResult MatchesMpfr(int w, const Direction& d, const std::function<BigFP()>& got,
                                              const std::function<void(mpfr_ptr, mpfr_rnd_t)>& want)
{
    Mpfr ref(rounded_prec(w));
    mpfr_clear_flags();
    want(ref, d.rnd);
    // Beyond even MPFR's range (pow of a huge exponent): its own flags say so.
    const int side = mpfr_overflow_p() ? 1 : mpfr_underflow_p() ? -1 : range_side(w, ref);
    if (side == 0 && !mpfr_number_p(ref)) return ::testing::AssertionFailure() << "MPFR's result is not a number";
    try {
        const BigFP r = got();
        if (side != 0)
            return ::testing::AssertionFailure() << "got " << show(r) << ", MPFR's " << mpfr_get_d(ref, MPFR_RNDN)
                                                 << " lies beyond the exponent range";
        if (r.GetWidth() != w) return ::testing::AssertionFailure() << "width " << r.GetWidth();
        Mpfr g(rounded_prec(w) + 2);
        to_mpfr(g, r);
        if (mpfr_equal_p(g, ref) || (mpfr_zero_p(g) && mpfr_zero_p(ref))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "rounded " << d.name << ": got " << show(r) << ", MPFR "
                                             << show(ref_nearest(w, ref));
    } catch (const std::overflow_error& e) {
        if (side == 1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "overflow_error " << e.what();
    } catch (const std::underflow_error& e) {
        if (side == -1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "underflow_error " << e.what();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw " << e.what();
    }
}

}  // namespace support
