// outcome.h: the checks that the fixed-width and mixed forms share with the
// forms they stand for.
#pragma once

#include "support/assertions.h"
#include "support/bridge.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace support {

// Both calls give the same value, or throw the same kind of exception.
inline ::testing::AssertionResult SameOutcome(const std::function<BigFP()>& fixed, const std::function<BigFP()>& base)
{
    const auto run = [](const std::function<BigFP()>& f, BigFP& out) -> std::string {
        try {
            BigFP r = f();
            out.swap(r);  // the result with its own width
            return "";
        } catch (const std::domain_error&) {
            return "domain_error";
        } catch (const std::overflow_error&) {
            return "overflow_error";
        } catch (const std::underflow_error&) {
            return "underflow_error";
        } catch (const std::invalid_argument&) {
            return "invalid_argument";
        }
    };
    BigFP ra(8, 0), rb(8, 0);
    const std::string got = run(fixed, ra), want = run(base, rb);
    if (got != want) return ::testing::AssertionFailure() << "fixed form: '" << got << "', BigFP form: '" << want << "'";
    if (got.empty()) return Same(ra, rb);
    return ::testing::AssertionSuccess();
}

// BigFP(w, v) by its rule: |v| truncated toward zero to n - 1 bits, made
// from its parts (support::make_fp), never through the library's conversion.
inline BigFP converted(int w, const mpz_class& v)
{
    const long n = 8L * (w - 4);
    mpz_class m = abs(v);
    long shift = std::max(0L, support::bit_length(m) - (n - 1));
    m >>= static_cast<unsigned long>(shift);
    return support::make_fp(w, v < 0 ? 1 : 0, m, shift);
}

}  // namespace support
