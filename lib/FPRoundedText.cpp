// FPRoundedText.cpp: decimal text read with a rounding direction, the
// correctly rounded family's BigFP(w, text, r).
//
// The text, of the grammar the reader takes ([+-]?(d+[.d*]|.d+)([eE][+-]?d+)?),
// is the exact value D 10^E, D the integer of its significant digits with
// the trailing zeros moved into E. It is dyadic only when E >= 0 or 5^-E
// divides D, so only then can it be a value of the width or a midpoint:
//   E >= 0 and 5^E within 4K bits, or E < 0 and |E| within 4K and the
//   length of D: D 10^E is formed exactly (D 5^E 2^E, or the quotient of
//   D 2^s by 5^-E with its remainder, s giving K + 2 bits) and rounded once;
//   otherwise: D 10^E = D e^(E ln 10) evaluated in Ext (E ln 10 at one limb
//   more, so that its absolute error stays below a unit of 2^-P) and
//   rounded by Ziv's loop, which ends, since the value is neither a value of
//   the width nor a midpoint.

#include "FP.h"

#include "detail/working/Ext.h"
#include "detail/working/ExtMath.h"
#include "detail/value/FPRep.h"
#include "detail/limbs/Limbs.h"
#include "detail/working/Round.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bigfp::detail;

namespace {

[[noreturn]] void refuse(const char* text)
{
    throw std::invalid_argument(std::string("BigFP: not a decimal number: \"") + (text ? text : "(null)") + "\"");
}

// t = t * m + a in place, growing by a limb when the product carries.
void mul_add(std::vector<u64>& t, u64 m, u64 a)
{
    u64 c = t.empty() ? 0 : mul_1(t.data(), t.data(), static_cast<int>(t.size()), m);
    if (c) t.push_back(c);
    if (a) {
        if (t.empty()) t.push_back(0);
        if (add_1(t.data(), t.data(), static_cast<int>(t.size()), a)) t.push_back(1);
    }
}

// 5^k exactly.
std::vector<u64> pow5(i64 k)
{
    std::vector<u64> p(1, 1);
    for (; k >= 27; k -= 27) mul_add(p, 7450580596923828125ULL, 0);  // 5^27
    u64 r = 1;
    for (; k > 0; --k) r *= 5;
    mul_add(p, r, 0);
    return p;
}

}  // namespace

BigFP::BigFP(int w, const char* text, std::float_round_style r) : BigFP(checked_width(w), 0)
{
    checked_style(r, "BigFP");
    if (!text) refuse(text);
    const char* p = text;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    // The significant digits, 19 at a time, and the decimal exponent.
    std::vector<u64> D;
    u64 chunk = 0, scale = 1;
    int in_chunk = 0;
    i64 E = 0, trailing = 0;
    bool digits = false, seen_point = false;
    auto digit = [&](int v) {
        if (v == 0 && D.empty() && chunk == 0) return;  // leading zeros
        if (v == 0) {
            ++trailing;  // kept back until a non-zero digit follows
            return;
        }
        for (; trailing > 0; --trailing) {
            chunk *= 10;
            scale *= 10;
            if (++in_chunk == 19) {
                mul_add(D, scale, chunk);
                chunk = 0, scale = 1, in_chunk = 0;
            }
        }
        chunk = chunk * 10 + static_cast<u64>(v);
        scale *= 10;
        if (++in_chunk == 19) {
            mul_add(D, scale, chunk);
            chunk = 0, scale = 1, in_chunk = 0;
        }
    };
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
            digit(*p - '0');
            if (seen_point) --E;
        } else if (*p == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!digits) refuse(text);
    i64 X = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool xneg = false;
        if (*p == '+' || *p == '-') xneg = *p++ == '-';
        if (!(*p >= '0' && *p <= '9')) refuse(text);
        for (; *p >= '0' && *p <= '9'; ++p)
            if (X < (i64{1} << 40)) X = X * 10 + (*p - '0');
        if (xneg) X = -X;
    }
    if (*p != '\0') refuse(text);
    if (in_chunk) mul_add(D, scale, chunk);
    if (trimmed(D.data(), static_cast<int>(D.size())) == 0) return;  // zero
    // The trailing zeros kept back belong to the exponent.
    E += X + trailing;
    const int K = 8 * (w - 4) - 1;
    const int nd = static_cast<int>(D.size());
    const i64 dbits = bit_length_n(D.data(), nd);
    // 10^E beyond 2^(+-2^31) times D is beyond the range either way.
    if (static_cast<double>(E) * 3.3219280948873623 + static_cast<double>(dbits) > 4294967296.0)
        throw std::overflow_error("BigFP: result exceeds the exponent range");
    if (static_cast<double>(E) * 3.3219280948873623 + static_cast<double>(dbits) < -4294967296.0)
        throw std::underflow_error("BigFP: result is below the exponent range");
    if (E >= 0 && E <= 2 * K) {
        const std::vector<u64> f = pow5(E);
        std::vector<u64> t(D.size() + f.size());
        mul(t.data(), D.data(), nd, f.data(), static_cast<int>(f.size()));
        *this = round_exact(w, neg, t.data(), static_cast<int>(t.size()), E, false, r, "BigFP");
        return;
    }
    if (E < 0 && -E <= std::max<i64>(4 * i64{K}, 2 * dbits)) {
        const std::vector<u64> f = pow5(-E);
        const int nf = trimmed(f.data(), static_cast<int>(f.size()));
        const i64 fbits = bit_length_n(f.data(), nf);
        // q = floor(D 2^s / 5^-E) with at least K + 2 bits.
        const i64 s = std::max<i64>(0, K + 3 + fbits - dbits);
        std::vector<u64> u(static_cast<std::size_t>(nd + s / 64 + 2), 0);
        const int q64 = static_cast<int>(s / 64), b = static_cast<int>(s % 64);
        for (int i = 0; i < nd; ++i) {
            u[static_cast<std::size_t>(i + q64)] |= b ? D[static_cast<std::size_t>(i)] << b : D[static_cast<std::size_t>(i)];
            if (b) u[static_cast<std::size_t>(i + q64 + 1)] |= D[static_cast<std::size_t>(i)] >> (64 - b);
        }
        const int nu = static_cast<int>(u.size());
        std::vector<u64> q(static_cast<std::size_t>(nu - nf + 1), 0);
        bool rem = false;
        if (nf == 1) {
            rem = divrem_1(q.data(), u.data(), nu, Divisor1(f[0])) != 0;
        } else {
            std::vector<u64> rm(static_cast<std::size_t>(nf)), work(static_cast<std::size_t>(nu + nf + 1));
            divrem(q.data(), rm.data(), u.data(), nu, f.data(), nf, work.data());
            rem = !zero_n(rm.data(), nf);
        }
        *this = round_exact(w, neg, q.data(), static_cast<int>(q.size()), E - s, rem, r, "BigFP");
        return;
    }
    // Neither a value nor a midpoint: D e^(E ln 10) by Ziv's loop.
    *this = ziv(
        w, r, "BigFP",
        [&](int L) {
            const Ext d = ext_integer(D.data(), nd, 0, L + 1);
            Ext l10 = mul_u(constant(Constant::Ln10, L + 2), static_cast<u64>(E < 0 ? -E : E));
            if (E < 0) l10 = negated(l10);
            Ext v = resized(d * exp_ext(resized(l10, L + 1)), L);
            if (neg) v = negated(v);
            return v;
        },
        kernel_bound);
}
