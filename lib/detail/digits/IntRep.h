// detail/digits/IntRep.h: the one friend of BigInt (private; not installed).
//
// Its storage, writable: Int.cpp's operators pass its limbs to the kernels
// of detail/limbs/Limbs.h, the float arithmetic (detail/value/FPNum.h, detail/value/FPRegs.h)
// loads mantissas into its limbs and stores results back, the working-precision layer of detail/working/Ext.h moves mantissas to and
// from its limbs, and the functions set or clear digits through set_digits
// and clear_low_bits. Writers keep BigInt's invariants: the width never
// changes, and the bytes of the top limb above the digits repeat the sign
// (writers of digits only store non-negative mantissas into non-negative
// values, whose top bytes are zero and stay so).
#pragma once

#include "Int.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "BigInt's digits are the bytes of its 64-bit limbs: a little-endian target is required");
static_assert(std::is_same_v<std::uint8_t, unsigned char>, "the digit view needs std::uint8_t to be unsigned char");

struct BigIntRep {
    static std::uint8_t* d(BigInt& x) { return reinterpret_cast<std::uint8_t*>(x.limbs); }
    static const std::uint8_t* d(const BigInt& x) { return x.bytes(); }
    static std::uint64_t* limbs(BigInt& x) { return x.limbs; }
    static const std::uint64_t* limbs(const BigInt& x) { return x.limbs; }
    static constexpr int limb_count(int n) { return BigInt::limb_count(n); }
    // Whether the limbs live in a heap array rather than inside the object.
    static bool on_heap(const BigInt& x) { return x.limbs != x.local; }
    // Whether a move took x's heap array and no BigInt of another width was
    // assigned to it since (see BigInt's move constructor).
    static bool moved_from(const BigInt& x) { return x.moved_ != 0; }
    // Zero at width n, 4 <= n <= 64, digits inside the object (BigInt(n, 0)
    // without the checks).
    static BigInt inline_zero(int n) noexcept { return BigInt(n, BigInt::InlineZero{}); }
};

namespace bigfp::detail {

// Sets the bytes of the top limb of a width-n value above digit n-1 to its
// sign, after the limbs below were computed modulo 2^(64L).
// The top limb of a width-n value as the rule wants it: its bits above
// digit n-1 copies of bit 8n-1.
inline std::uint64_t extended_top(const std::uint64_t* p, int n)
{
    const int L = BigIntRep::limb_count(n);
    const int unused = 64 * L - 8 * n;  // 0 .. 56
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(p[L - 1] << unused) >> unused);
}

inline void extend_top(std::uint64_t* p, int n)
{
    if (n % 8) p[BigIntRep::limb_count(n) - 1] = extended_top(p, n);  // a whole top limb holds digits only
}

// Whether x's top limb keeps the rule above (checked builds assert it).
inline bool top_extended(const BigInt& x)
{
    const std::uint64_t* p = BigIntRep::limbs(x);
    return p[BigIntRep::limb_count(x.GetSize()) - 1] == extended_top(p, x.GetSize());
}

// Sets x's n digits to d[0 .. n-1], least significant first; d must not
// overlap x.
inline void set_digits(BigInt& x, const std::uint8_t* d)
{
    std::memcpy(BigIntRep::d(x), d, static_cast<std::size_t>(x.GetSize()));
    extend_top(BigIntRep::limbs(x), x.GetSize());
}

// out[0..count) = the low 64 count bits of a non-negative mantissa (its top
// limb's bytes above the digits are zero).
inline void mantissa_limbs(const BigInt& m, std::uint64_t* out, int count)
{
    const int k = std::min(count, BigIntRep::limb_count(m.GetSize()));
    std::copy(BigIntRep::limbs(m), BigIntRep::limbs(m) + k, out);
    std::fill(out + k, out + count, std::uint64_t{0});
}

// The mantissa's digits = the low bytes of t[0..count), zeros above; t below
// 2^(8 GetSize() - 1), so the value stays non-negative.
inline void set_mantissa_limbs(BigInt& m, const std::uint64_t* t, int count)
{
    const int L = BigIntRep::limb_count(m.GetSize()), k = std::min(count, L);
    std::uint64_t* p = BigIntRep::limbs(m);
    std::copy(t, t + k, p);
    std::fill(p + k, p + L, std::uint64_t{0});
    extend_top(p, m.GetSize());
}

// Clears x's k lowest bits, 0 <= k <= 8.
inline void clear_low_bits(BigInt& x, int k) { BigIntRep::d(x)[0] &= static_cast<std::uint8_t>(0xFF << k); }

}  // namespace bigfp::detail
