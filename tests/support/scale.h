// scale.h: the amount of random work.
//
// BIGFP_TEST_SCALE, a positive factor (default 1), multiplies every count of
// random cases and of allocation-failure points in the tests; .ci/run sets
// 0.02 for its valgrind runs, and a larger factor runs more cases (the
// accuracy bounds of func_test were measured with 1000 cases a region,
// BIGFP_TEST_SCALE=20.84). Counts at factor 1 are those the tests are written
// with; each random sequence is fixed by its seed, so fewer cases are a
// prefix of more.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace support {

// The factor; text that is not a positive finite number gives 1.
inline double test_scale()
{
    static const double scale = [] {
        const char* e = std::getenv("BIGFP_TEST_SCALE");
        if (!e || !*e) return 1.0;
        char* end = nullptr;
        const double v = std::strtod(e, &end);
        return *end == '\0' && std::isfinite(v) && v > 0.0 ? v : 1.0;
    }();
    return scale;
}

// n cases at the factor, and at least `at_least`.
inline int scaled(int n, int at_least = 1)
{
    const double v = std::floor(static_cast<double>(n) * test_scale());
    return v >= 2147483647.0 ? 2147483647 : std::max(at_least, static_cast<int>(v));
}

}  // namespace support
