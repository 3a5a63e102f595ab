// Speed of the integer kernels and of every floating-point operation at the
// widths in use. Operands are made before the timed loop; results are kept
// with DoNotOptimize so the work is not optimised away. Figures are for
// reading, never asserted.

#include "FP.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// A BigInt of width n with a dense bit pattern in every digit but the sign.
BigInt dense_int(int n, int seed)
{
    BigInt x(n, 0);
    for (int i = 0; i < 8 * n - 2; i += 7) x = x + (BigInt(n, 1) << i) * (seed + i % 5);
    return x;
}

template <class Op>
void int_binary(benchmark::State& state, Op op)
{
    const int n = static_cast<int>(state.range(0));
    const BigInt a = dense_int(n, 3), b = dense_int(n, 1) >> (4 * n);
    for (auto _ : state) benchmark::DoNotOptimize(op(a, b));
}

void BM_IntAdd(benchmark::State& s) { int_binary(s, [](const BigInt& a, const BigInt& b) { return a + b; }); }
void BM_IntMul(benchmark::State& s) { int_binary(s, [](const BigInt& a, const BigInt& b) { return a * b; }); }
void BM_IntDiv(benchmark::State& s) { int_binary(s, [](const BigInt& a, const BigInt& b) { return a / b; }); }
void BM_IntShift(benchmark::State& s) { int_binary(s, [](const BigInt& a, const BigInt&) { return a << 13; }); }
void BM_IntToText(benchmark::State& s)
{
    const BigInt a = dense_int(static_cast<int>(s.range(0)), 3);
    for (auto _ : s) {
        std::ostringstream os;
        os << a;
        benchmark::DoNotOptimize(os.str());
    }
}

BENCHMARK(BM_IntAdd)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(BM_IntMul)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(BM_IntDiv)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(BM_IntShift)->Arg(16)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK(BM_IntToText)->Arg(16)->Arg(32)->Arg(256);

// The program's timing operands: a = 12345.6789, b = 987.65.
template <class Op>
void fp(benchmark::State& state, Op op)
{
    const int w = static_cast<int>(state.range(0));
    const BigFP a(w, 12345.6789), b(w, 987.65);
    for (auto _ : state) benchmark::DoNotOptimize(op(a, b));
}

void BM_FPAdd(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP& b) { return a + b; }); }
void BM_FPSub(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP& b) { return a - b; }); }
void BM_FPMul(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP& b) { return a * b; }); }
void BM_FPDiv(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP& b) { return a / b; }); }
void BM_FPCompare(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP& b) { return a < b; }); }
void BM_FPSqrt(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP&) { return sqrt(a); }); }
void BM_FPInv(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP&) { return inv(a); }); }
void BM_FPPowInt(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP&) { return pow(a, 4); }); }
void BM_FPPowDouble(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP&) { return pow(a, 0.5); }); }
void BM_FPExp(benchmark::State& s) { fp(s, [](const BigFP&, const BigFP& b) { return exp(b / 100.0); }); }
void BM_FPLog(benchmark::State& s) { fp(s, [](const BigFP& a, const BigFP&) { return log(a); }); }
void BM_FPCos(benchmark::State& s) { fp(s, [](const BigFP&, const BigFP& b) { return cos(b); }); }
void BM_FPSin(benchmark::State& s) { fp(s, [](const BigFP&, const BigFP& b) { return sin(b); }); }
void BM_FPTan(benchmark::State& s) { fp(s, [](const BigFP&, const BigFP& b) { return tan(b); }); }
void BM_FPPi(benchmark::State& s)
{
    const int w = static_cast<int>(s.range(0));
    for (auto _ : s) benchmark::DoNotOptimize(pi_help(w));
}
void BM_FPToText(benchmark::State& s)
{
    fp(s, [](const BigFP& a, const BigFP&) {
        std::ostringstream os;
        os << a;
        return os.str();
    });
}
void BM_FPFromText(benchmark::State& s)
{
    const int w = static_cast<int>(s.range(0));
    std::ostringstream os;
    os << BigFP(w, 12345.6789);
    const std::string text = os.str();
    for (auto _ : s) benchmark::DoNotOptimize(BigFP(w, text.c_str()));
}
void BM_FPLogHuge(benchmark::State& s)
{
    const int w = static_cast<int>(s.range(0));
    const BigFP x(w, "1E300000000");
    for (auto _ : s) benchmark::DoNotOptimize(log(x));
}

#define FP_WIDTHS ->Arg(16)->Arg(32)->Arg(64)
BENCHMARK(BM_FPAdd) FP_WIDTHS;
BENCHMARK(BM_FPSub) FP_WIDTHS;
BENCHMARK(BM_FPMul) FP_WIDTHS;
BENCHMARK(BM_FPDiv) FP_WIDTHS;
BENCHMARK(BM_FPCompare) FP_WIDTHS;
BENCHMARK(BM_FPSqrt) FP_WIDTHS;
BENCHMARK(BM_FPInv) FP_WIDTHS;
BENCHMARK(BM_FPPowInt) FP_WIDTHS;
BENCHMARK(BM_FPPowDouble) FP_WIDTHS;
BENCHMARK(BM_FPExp) FP_WIDTHS;
BENCHMARK(BM_FPLog) FP_WIDTHS;
BENCHMARK(BM_FPCos)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_FPSin)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_FPTan)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_FPPi)->Arg(16)->Arg(32)->Arg(48)->Arg(64);
BENCHMARK(BM_FPToText) FP_WIDTHS;
BENCHMARK(BM_FPFromText) FP_WIDTHS;
BENCHMARK(BM_FPLogHuge)->Arg(16)->Arg(32);

}  // namespace
