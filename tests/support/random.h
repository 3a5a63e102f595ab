// random.h: the random source of the differential tests.
//
// mt19937_64, whose sequence the standard fixes, with draws made from its raw
// words only (no implementation-defined distribution), so a seed names the
// same cases on every platform. Each test prints its seed on failure.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <string>

namespace support {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    std::uint64_t next() { return g_(); }
    // Uniform in 0 .. n - 1 (with the slight bias of a remainder).
    std::uint64_t below(std::uint64_t n) { return g_() % n; }
    bool coin() { return (g_() & 1) != 0; }
    // Uniform in [0, 1) from the top 53 bits of one word.
    double uniform() { return static_cast<double>(g_() >> 11) * 0x1p-53; }
    // Uniform over 0 .. 2^bits - 1, from ceil(bits / 64) words, most significant first.
    mpz_class uniform_bits(unsigned long bits)
    {
        mpz_class r = 0;
        for (unsigned long done = 0; done < bits; done += 64) {
            r <<= 64;
            r += static_cast<unsigned long>(g_());
        }
        mpz_fdiv_r_2exp(r.get_mpz_t(), r.get_mpz_t(), bits);
        return r;
    }

private:
    std::mt19937_64 g_;
};

// "seed S, width W, case I", the prefix of a differential test's trace.
inline std::string seed_note(std::uint64_t seed, int w, int i)
{
    return "seed " + std::to_string(seed) + ", width " + std::to_string(w) + ", case " + std::to_string(i);
}

}  // namespace support
