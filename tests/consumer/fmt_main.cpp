// <bigfp/fmt.h> from the installed package: fmt's formatter for BigFP.
// Its output is compared with expected_fmt.txt.
#include <bigfp/fmt.h>

int main()
{
    fmt::print("{:.10e} {:>12.3f} {}\n", BigFP32(12345.6789), BigFP16(2.5), BigFP16("1e-1"));
    return 0;
}
