/*
 * Evaluates expressions one at a time through a shared helper, which prints the exception category
 * and message, or notes that nothing was thrown, so a caught failure does not stop the later
 * cases.
 */
#include <bigfp/FP.h>
#include <iostream>
#include <stdexcept>

int main()
{
    // The generic parameter accepts closures with different return types. The four caught types
    // are siblings, so their order is free; any other exception leaves main and ends the run.
    auto attempt = [](const char* what, auto f) {
        try {
            // The result is discarded; only whether evaluating it throws matters.
            f();
            std::cout << what << ": no exception\n";
        } catch (const std::invalid_argument& e) {
            std::cout << what << ": invalid_argument: " << e.what() << '\n';
        } catch (const std::domain_error& e) {
            std::cout << what << ": domain_error: " << e.what() << '\n';
        } catch (const std::overflow_error& e) {
            std::cout << what << ": overflow_error: " << e.what() << '\n';
        } catch (const std::underflow_error& e) {
            std::cout << what << ": underflow_error: " << e.what() << '\n';
        }
    };
    const BigFP one(16, 1), zero(16, 0);
    attempt("1 / 0", [&] { return one / zero; });
    attempt("0 / 0", [&] { return zero / zero; });
    attempt("mixed widths", [&] { return one + BigFP(32, 1); });
    attempt("bad text", [] { return BigFP(16, "1,5"); });
    attempt("log(-1)", [] { return log(BigFP(16, -1)); });
    attempt("sqrt(-1)", [] { return sqrt(BigFP(16, -1)); });
    attempt("exp(1e9)", [] { return exp(BigFP(16, 1e9)); });
    attempt("exp(-1e9)", [] { return exp(BigFP(16, -1e9)); });
    attempt("cos(1e20)", [] { return cos(BigFP(16, 1e20)); });
    attempt("BigInt 1 / 0", [] { return BigInt(8, 1) / BigInt(8, 0); });
    attempt("BigInt text", [] { return BigInt(8, "12a"); });
    attempt("width 4", [] { return BigFP(4, 1); });
    // 1e19 exceeds the 64-bit signed maximum, about 9.22e18.
    attempt("long long of 1e19", [] { return static_cast<long long>(BigFP(16, 1e19)); });
    // Finite doubles stay below 2^1024.
    attempt("double of 2^2000", [] { return static_cast<double>(pow(BigFP(16, 2), 2000)); });
    // Four signed bytes reach only 2147483647.
    attempt("1e10 into 4 bytes", [] { return BigInt(4, BigFP(16, 1e10)); });
    attempt("0 digits", [] { return to_string(BigFP(16, 1), 0); });
}
