// fuzz_fp_rounded: the correctly rounded family against MPFR, bit for bit.
//
// The input picks a width, a rounding direction, an operation or function of
// the family and its operands (mantissas from the input's bytes, exponents
// mostly small, now and then at the ends of the range, zero now and then).
// The result must be in normal form at the width and equal MPFR's at the
// width's significant bits in that direction; where MPFR's result lies beyond
// the width's exponent range, std::overflow_error or std::underflow_error
// must come instead, and where the argument lies outside the domain,
// std::domain_error. Arguments of sin, cos and tan are held below 2^2000 and
// those of pow's exponent below 2^20 in magnitude, to keep each input short.

#include "fuzz_common.h"
#include "support/mpfr_bridge.h"

#include <mpfr.h>

#include <climits>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using fz::fail;
using support::Mpfr;
using support::show;

constexpr int kWidths[] = {8, 9, 12, 16, 20, 32, 40, 64};

constexpr std::float_round_style kStyles[] = {std::round_to_nearest, std::round_toward_zero,
                                              std::round_toward_infinity, std::round_toward_neg_infinity};
constexpr mpfr_rnd_t kRnd[] = {MPFR_RNDN, MPFR_RNDZ, MPFR_RNDU, MPFR_RNDD};

// A value of width w: zero, or a mantissa of K bits from the input with an
// exponent near 0 (most inputs), anywhere in +-2^20, or at an end of the range.
BigFP decode(fz::Bytes& in, int w)
{
    const std::uint8_t kind = in.u8();
    const long n = 8L * (w - 4);
    if (kind % 16 == 0) return BigFP(w, 0);
    mpz_class m = 0;
    for (long i = 0; i < (n + 7) / 8; ++i) m = (m << 8) + in.u8();
    mpz_fdiv_r_2exp(m.get_mpz_t(), m.get_mpz_t(), static_cast<mp_bitcnt_t>(n - 2));
    m += support::pow2(n - 2);
    long lead = 0;
    switch ((kind >> 4) % 4) {
    case 0:
    case 1: lead = static_cast<std::int8_t>(in.u8()) / 8; break;
    case 2: lead = static_cast<std::int32_t>(in.u32()) % (1L << 20); break;
    default: {
        const long top = n - 2 + (INT_MAX - FP_BIAS), bottom = n - 2 + (1 - FP_BIAS);
        lead = (in.u8() & 1) ? top - (in.u8() % 4) : bottom + (in.u8() % 4);
    }
    }
    return support::make_fp(w, (kind & 0x80) ? 1 : 0, m, lead - (n - 2));
}

Mpfr exact(const BigFP& x)
{
    Mpfr v(8 * (x.GetWidth() - 4) + 2);
    support::to_mpfr(v, x);
    return v;
}

template <class F, class G>
void check(const char* name, int w, int d, const std::string& args, bool in_domain, F&& ours, G&& theirs)
{
    Mpfr ref(8 * (w - 4) - 1);
    mpfr_clear_flags();
    theirs(ref.get(), kRnd[d]);
    const int side = mpfr_overflow_p() ? 1 : mpfr_underflow_p() ? -1 : support::range_side(w, ref);
    try {
        const BigFP r = ours(kStyles[d]);
        fz::check_normal(r, w, name);
        if (!in_domain) fail("%s(%s) direction %d: a value outside the domain", name, args.c_str(), d);
        if (side != 0) fail("%s(%s) direction %d: %s, MPFR's result is beyond the range", name, args.c_str(), d, show(r).c_str());
        Mpfr g(8 * (w - 4) + 2);
        support::to_mpfr(g, r);
        if (!mpfr_equal_p(g, ref) && !(mpfr_zero_p(g) && mpfr_zero_p(ref)))
            fail("%s(%s) direction %d: %s, MPFR %s", name, args.c_str(), d, show(r).c_str(),
                 show(support::ref_nearest(w, ref)).c_str());
    } catch (const std::domain_error& e) {
        if (in_domain) fail("%s(%s) direction %d: domain_error %s", name, args.c_str(), d, e.what());
    } catch (const std::overflow_error& e) {
        if (!in_domain || side != 1) fail("%s(%s) direction %d: overflow_error %s", name, args.c_str(), d, e.what());
    } catch (const std::underflow_error& e) {
        if (!in_domain || side != -1) fail("%s(%s) direction %d: underflow_error %s", name, args.c_str(), d, e.what());
    }
}

using Unary = BigFP (*)(const BigFP&, std::float_round_style);
using MpUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

int mp_exp2(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t m) { return mpfr_exp2(r, a, m); }

struct UnaryFn {
    const char* name;
    Unary f;
    MpUnary g;
    // Whether x lies in the domain (MPFR's NaN results lie outside it).
    bool (*domain)(const BigFP&);
};

bool any(const BigFP&) { return true; }
bool not_negative(const BigFP& x) { return x >= 0.0; }
bool positive(const BigFP& x) { return x > 0.0; }
bool above_minus_one(const BigFP& x) { return x > -1.0; }
bool at_least_one(const BigFP& x) { return x >= 1.0; }
bool inside_unit(const BigFP& x) { return x > -1.0 && x < 1.0; }
bool unit(const BigFP& x) { return x >= -1.0 && x <= 1.0; }

const UnaryFn kUnary[] = {
    {"sqrt", static_cast<Unary>(sqrt), mpfr_sqrt, not_negative},
    {"cbrt", static_cast<Unary>(cbrt), mpfr_cbrt, any},
    {"exp", static_cast<Unary>(exp), mpfr_exp, any},
    {"exp2", static_cast<Unary>(exp2), mp_exp2, any},
    {"expm1", static_cast<Unary>(expm1), mpfr_expm1, any},
    {"log", static_cast<Unary>(log), mpfr_log, positive},
    {"log2", static_cast<Unary>(log2), mpfr_log2, positive},
    {"log10", static_cast<Unary>(log10), mpfr_log10, positive},
    {"log1p", static_cast<Unary>(log1p), mpfr_log1p, above_minus_one},
    {"sin", static_cast<Unary>(sin), mpfr_sin, any},
    {"cos", static_cast<Unary>(cos), mpfr_cos, any},
    {"tan", static_cast<Unary>(tan), mpfr_tan, any},
    {"sinh", static_cast<Unary>(sinh), mpfr_sinh, any},
    {"cosh", static_cast<Unary>(cosh), mpfr_cosh, any},
    {"tanh", static_cast<Unary>(tanh), mpfr_tanh, any},
    {"asinh", static_cast<Unary>(asinh), mpfr_asinh, any},
    {"acosh", static_cast<Unary>(acosh), mpfr_acosh, at_least_one},
    {"atanh", static_cast<Unary>(atanh), mpfr_atanh, inside_unit},
    {"atan", static_cast<Unary>(atan), mpfr_atan, any},
    {"asin", static_cast<Unary>(asin), mpfr_asin, unit},
    {"acos", static_cast<Unary>(acos), mpfr_acos, unit},
};

using Binary = BigFP (*)(const BigFP&, const BigFP&, std::float_round_style);
using MpBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

struct BinaryFn {
    const char* name;
    Binary f;
    MpBinary g;
};

const BinaryFn kBinary[] = {
    {"add", static_cast<Binary>(add), mpfr_add},   {"sub", static_cast<Binary>(sub), mpfr_sub},
    {"mul", static_cast<Binary>(mul), mpfr_mul},   {"div", static_cast<Binary>(div), mpfr_div},
    {"hypot", static_cast<Binary>(hypot), mpfr_hypot}, {"atan2", static_cast<Binary>(atan2), mpfr_atan2},
    {"pow", static_cast<Binary>(pow), mpfr_pow},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ranged = [] {
        support::widest_mpfr_range();
        return true;
    }();
    (void)ranged;
    fz::Bytes in(data, size);
    const int w = kWidths[in.u8() % (sizeof kWidths / sizeof kWidths[0])];
    const int d = in.u8() % 4;
    const int op = in.u8() % 32;
    const BigFP a = decode(in, w), b = decode(in, w), c = decode(in, w);
    const Mpfr ma = exact(a), mb = exact(b), mc = exact(c);
    const std::string args = show(a) + ", " + show(b);
    constexpr int kUnaryCount = static_cast<int>(sizeof kUnary / sizeof kUnary[0]);
    constexpr int kBinaryCount = static_cast<int>(sizeof kBinary / sizeof kBinary[0]);
    if (op < kUnaryCount) {
        const UnaryFn& f = kUnary[op];
        const bool trig = op >= 9 && op <= 11;
        if (trig && !support::is_zero(a) && a.GetExponent() - FP_BIAS > 2000) return 0;
        check(f.name, w, d, show(a), f.domain(a), [&](std::float_round_style r) { return f.f(a, r); },
              [&](mpfr_ptr v, mpfr_rnd_t m) { f.g(v, ma, m); });
    } else if (op < kUnaryCount + kBinaryCount) {
        const BinaryFn& f = kBinary[op - kUnaryCount];
        bool domain = true;
        if (f.f == static_cast<Binary>(div)) domain = !support::is_zero(b);
        if (f.f == static_cast<Binary>(pow)) {
            if (!support::is_zero(b) && b.GetExponent() - FP_BIAS + 8 * (w - 4) > 20) return 0;
            domain = !(a < 0.0 && floor(b) != b) && !(support::is_zero(a) && b < 0.0);
        }
        check(f.name, w, d, args, domain, [&](std::float_round_style r) { return f.f(a, b, r); },
              [&](mpfr_ptr v, mpfr_rnd_t m) { f.g(v, ma, mb, m); });
    } else {
        check("fma", w, d, args + ", " + show(c), true, [&](std::float_round_style r) { return fma(a, b, c, r); },
              [&](mpfr_ptr v, mpfr_rnd_t m) { mpfr_fma(v, ma, mb, mc, m); });
    }
    return 0;
}
