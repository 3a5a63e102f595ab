// integers.h: every integer type as GMP numbers, for the tests of the mixed
// forms and conversions (the 128-bit types where the compiler has them, in
// both -std=c++20 and -std=gnu++20).
//
// The values are read from their bits by shifts and casts of the test's
// own, never through the library's conversions.
#pragma once

#include "support/bridge.h"
#include "support/random.h"

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace support {

#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;
#endif

// f.template operator()<T>(i) for every integer type T of the language, i its
// index in the order bool, the character types, short ... unsigned long long
// and the 128-bit ones where the compiler has them.
template <class... T>
struct TypeList {};
using IntegerTypes = TypeList<bool, char, signed char, unsigned char, char8_t, char16_t, char32_t, wchar_t, short,
                              unsigned short, int, unsigned, long, unsigned long, long long, unsigned long long
#ifdef __SIZEOF_INT128__
                              ,
                              i128, u128
#endif
                              >;
template <class... T, class F>
void for_each_type(TypeList<T...>, F&& f)
{
    int i = 0;
    (f.template operator()<T>(i++), ...);
}
template <class F>
void for_each_integer_type(F&& f)
{
    for_each_type(IntegerTypes{}, f);
}

template <class T>
inline constexpr int bits_of = std::is_same_v<T, bool> ? 1 : 8 * static_cast<int>(sizeof(T));
template <class T>
inline constexpr bool is_signed_type = !std::is_same_v<T, bool> && T(-1) < T(0);

// The range of T.
template <class T>
mpz_class lowest_of()
{
    return is_signed_type<T> ? mpz_class(-pow2(bits_of<T> - 1)) : mpz_class(0);
}
template <class T>
mpz_class highest_of()
{
    return pow2(bits_of<T> - (is_signed_type<T> ? 1 : 0)) - 1;
}

// The value of v.
template <class T>
mpz_class mpz_of(T v)
{
    if constexpr (std::is_same_v<T, bool>) {
        return v ? 1 : 0;
    } else if constexpr (sizeof(T) > 8) {
        // Two 64-bit halves, the upper one read with v's sign.
        const auto low = static_cast<std::uint64_t>(v);
        const auto high = static_cast<std::uint64_t>(v >> 32 >> 32);
        mpz_class r = mpz_class(static_cast<unsigned long>(high)) * pow2(64) + static_cast<unsigned long>(low);
        if (is_signed_type<T> && (high >> 63) != 0) r -= pow2(128);
        return r;
    } else if constexpr (is_signed_type<T>) {
        return mpz_class(static_cast<long>(v));
    } else {
        return mpz_class(static_cast<unsigned long>(v));
    }
}

// The T whose bits are m modulo 2^bits_of<T> (m in T's range reads as itself).
template <class T>
T of_mpz(const mpz_class& m)
{
    if constexpr (std::is_same_v<T, bool>) {
        return m != 0;
    } else {
        const mpz_class u = unsigned_of(m, static_cast<int>(sizeof(T)));
        std::uint64_t limbs[2] = {0, 0};
        to_limbs(u, limbs, 2);
        if constexpr (sizeof(T) > 8)
            return static_cast<T>((static_cast<u128>(limbs[1]) << 64) | limbs[0]);
        else
            return static_cast<T>(limbs[0]);
    }
}

// Values of T to try: its ends and their neighbours, 0 and +-1, the
// neighbours of 2^30, 2^31, 2^53 and 2^63 that T holds, then `count` draws of
// its whole bit pattern.
template <class T>
std::vector<T> values_of(Rng& rng, int count)
{
    const mpz_class lo = lowest_of<T>(), hi = highest_of<T>();
    std::vector<mpz_class> edges = {lo, lo + 1, -1, 0, 1, hi - 1, hi};
    for (long k : {30, 31, 53, 63, 64, 100})
        for (int d : {-1, 0, 1}) {
            edges.push_back(pow2(k) + d);
            edges.push_back(-pow2(k) + d);
        }
    std::vector<T> out;
    for (const mpz_class& e : edges)
        if (e >= lo && e <= hi) out.push_back(of_mpz<T>(e));
    for (int i = 0; i < count; ++i) {
        mpz_class m = rng.uniform_bits(static_cast<unsigned long>(bits_of<T>));
        m >>= static_cast<unsigned long>(rng.below(static_cast<std::uint64_t>(bits_of<T>)));  // every length
        out.push_back(of_mpz<T>(rng.coin() ? m : mpz_class(-m)));
    }
    return out;
}

}  // namespace support
