// bigfp_chars_bench: to_chars and from_chars beside MPFR, in one run.
//
// Every benchmark is named chars/<operation>/<width>/<library>, at widths
// 16, 32 and 64 beside MPFR at 8(w - 4) bits, on a = 12345.6789 / 7 as the
// library computes it at the width (every mantissa bit may be set), given to
// MPFR exactly:
//   shortest    to_chars(f, l, a); MPFR: mpfr_get_str with 0 digits, its
//               round-trip count (1 + ceil(p log10 2) digits, not the fewest)
//   %.16e       to_chars(..., scientific, 16); mpfr_snprintf("%.16Re")
//   %.Ne        N = max_digits10(w) - 1, the round-trip form; the same
//   to_string   to_string(a, max_digits10(w)), the library's other engine
//   read        from_chars of the %.Ne text; mpfr_strtofr at n - 1 bits
// Operands are made before the timed loop; every result is kept. Figures are
// for reading, as ratios; nothing asserts a timing.

#include "support/mpfr_bridge.h"

#include "FP.h"

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <charconv>
#include <string>
#include <vector>

namespace {

struct Case {
    int w;
    BigFP a;
    std::string text;  // a in the round-trip form
    std::vector<char> buf;
    explicit Case(int width) : w(width), a(BigFP(width, 12345.6789) / 7.0), text(), buf(4096)
    {
        const auto r = to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, max_digits10(w) - 1);
        text.assign(buf.data(), r.ptr);
    }
};

std::string name(const char* op, int w, const char* lib)
{
    return std::string("chars/") + op + "/" + std::to_string(w) + "/" + lib;
}

template <class F>
void reg(const char* op, int w, const char* lib, F f)
{
    benchmark::RegisterBenchmark(name(op, w, lib).c_str(), [w, f](benchmark::State& s) {
        Case c(w);
        support::Mpfr m(8 * (w - 4)), r(8 * (w - 4) - 1);
        support::to_mpfr(m, c.a);
        for (auto _ : s) {
            f(c, m, r);
            benchmark::DoNotOptimize(c.buf.data());
            benchmark::ClobberMemory();
        }
    });
}

void widths(int w)
{
    using M = support::Mpfr;
    reg("shortest", w, "bigfp", [](Case& c, M&, M&) { to_chars(c.buf.data(), c.buf.data() + c.buf.size(), c.a); });
    reg("shortest", w, "mpfr", [](Case& c, M& m, M&) {
        mpfr_exp_t e = 0;
        mpfr_get_str(c.buf.data(), &e, 10, 0, m, MPFR_RNDN);
    });
    reg("%.16e", w, "bigfp", [](Case& c, M&, M&) {
        to_chars(c.buf.data(), c.buf.data() + c.buf.size(), c.a, std::chars_format::scientific, 16);
    });
    reg("%.16e", w, "mpfr", [](Case& c, M& m, M&) { mpfr_snprintf(c.buf.data(), c.buf.size(), "%.16Re", m.get()); });
    reg("%.Ne", w, "bigfp", [](Case& c, M&, M&) {
        to_chars(c.buf.data(), c.buf.data() + c.buf.size(), c.a, std::chars_format::scientific, max_digits10(c.w) - 1);
    });
    reg("%.Ne", w, "mpfr", [](Case& c, M& m, M&) {
        mpfr_snprintf(c.buf.data(), c.buf.size(), "%.*Re", max_digits10(c.w) - 1, m.get());
    });
    reg("to_string", w, "bigfp", [](Case& c, M&, M&) {
        const std::string s = to_string(c.a, max_digits10(c.w));
        benchmark::DoNotOptimize(s.data());
    });
    reg("read", w, "bigfp", [](Case& c, M&, M&) {
        BigFP x(c.w, 0);
        from_chars(c.text.data(), c.text.data() + c.text.size(), x);
        benchmark::DoNotOptimize(x);
    });
    reg("read", w, "mpfr", [](Case& c, M&, M& r) { mpfr_strtofr(r, c.text.c_str(), nullptr, 10, MPFR_RNDN); });
}

}  // namespace

int main(int argc, char** argv)
{
    support::widest_mpfr_range();
    for (const int w : {16, 32, 64}) widths(w);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
