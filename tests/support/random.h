// random.h: the random source of the differential tests and of the corpus
// generator.
//
// mt19937_64, whose sequence the standard fixes, with draws made from its raw
// words only (no implementation-defined distribution), so a seed names the
// same cases on every platform. Each draw below takes a fixed number of words
// (uniform_bits: ceil(k / 64)), so one stream serves several generators in a
// fixed order. Each test prints its seed on failure. The corpus generator
// (tests/corpus/generate.cpp) wrote corpus.txt with exactly these draws:
// changing one changes the operands it writes.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace support {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    std::uint64_t next() { return g_(); }
    // Uniform in 0 .. n - 1 for n >= 1 (with the slight bias of a remainder).
    std::uint64_t below(std::uint64_t n) { return g_() % n; }
    // Uniform in lo .. hi, both included (hi - lo < 2^64 - 1).
    std::int64_t range(std::int64_t lo, std::int64_t hi)
    {
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
    }
    bool coin() { return (g_() & 1) != 0; }
    // True with the given chance in percent.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    // Uniform in [0, 1) from the top 53 bits of one word.
    double uniform() { return static_cast<double>(g_() >> 11) * 0x1p-53; }
    // One element, uniformly.
    template <class T, std::size_t N>
    const T& pick(const T (&a)[N])
    {
        return a[below(N)];
    }
    template <class T>
    const T& pick(const std::vector<T>& a)
    {
        return a[below(a.size())];
    }
    // Uniform over 0 .. 2^k - 1: ceil(k / 64) words, most significant first,
    // the last one giving its low k mod 64 bits (all 64 when k is a multiple).
    mpz_class uniform_bits(unsigned long k)
    {
        mpz_class m = 0;
        for (unsigned long done = 0; done < k; done += 64) {
            const unsigned long take = k - done < 64 ? k - done : 64;
            const std::uint64_t v = take == 64 ? g_() : g_() & ((std::uint64_t{1} << take) - 1);
            m <<= take;
            m += static_cast<unsigned long>(v);
        }
        return m;
    }

private:
    std::mt19937_64 g_;
};

static_assert(sizeof(unsigned long) == 8, "uniform_bits adds whole 64-bit words to GMP numbers");

// "seed S, width W, case I", the prefix of a differential test's trace.
inline std::string seed_note(std::uint64_t seed, int w, int i)
{
    return "seed " + std::to_string(seed) + ", width " + std::to_string(w) + ", case " + std::to_string(i);
}

}  // namespace support
