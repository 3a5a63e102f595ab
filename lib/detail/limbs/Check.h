// detail/limbs/Check.h: internal assertions of the checked builds.
//
// Builds with BIGFP_CHECK_NORMAL_FORM (the debug, sanitize and fuzz presets)
// evaluate BIGFP_ASSERT and abort with the failed condition and its place;
// other builds compile it away without evaluating the condition.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bigfp::detail {

[[noreturn]] inline void assertion_failed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "BigFP: %s:%d: internal check failed: %s\n", file, line, condition);
    std::abort();
}

// Whether the byte ranges [a, a + na) and [b, b + nb) share no byte.
inline bool disjoint(const void* a, long na, const void* b, long nb)
{
    const auto pa = reinterpret_cast<std::uintptr_t>(a), pb = reinterpret_cast<std::uintptr_t>(b);
    return na <= 0 || nb <= 0 || pa + static_cast<std::uintptr_t>(na) <= pb ||
           pb + static_cast<std::uintptr_t>(nb) <= pa;
}

}  // namespace bigfp::detail

#ifdef BIGFP_CHECK_NORMAL_FORM
#define BIGFP_ASSERT(cond) ((cond) ? (void)0 : ::bigfp::detail::assertion_failed(#cond, __FILE__, __LINE__))
#else
#define BIGFP_ASSERT(cond) ((void)sizeof((cond) ? 1 : 0))
#endif
