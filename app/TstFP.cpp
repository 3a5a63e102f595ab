// TstFP: demonstrations and timings of the BigFP library.
//
// Standard output: five arithmetic demonstrations at 16 bytes (14 lines each,
// the last a separator) and two function tables (9 lines each), 88 lines.
// Standard error: the processor time of each operation at 32 bytes, 12 lines,
// each figure the seconds that 10000 repetitions take.
// Arguments are ignored; the exit status is 0.

#include "FP.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

void line(const char* label, const BigFP& value)
{
    std::cout << label << ": " << value << std::endl;
}

// Prints a, b, the zero holder c, then each expression and c after the
// expression is computed a second time and assigned to it.
void demo(double av, double bv)
{
    BigFP16 a(av);
    line("a", a);
    BigFP16 b(bv);
    line("b", b);
    BigFP16 c(0.0);
    line("c", c);

    line("a+b", a + b);
    c = a + b;
    line("c", c);
    line("a-b", a - b);
    c = a - b;
    line("c", c);
    line("a*b", a * b);
    c = a * b;
    line("c", c);
    line("b/a", b / a);
    c = b / a;
    line("c", c);
    line("2*a+1", (2.0 * a) + 1.0);
    c = (2.0 * a) + 1.0;
    line("c", c);

    std::cout << "----" << std::endl;
}

// Processor time in milliseconds.
int now_ms()
{
    return static_cast<int>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}

}  // namespace

void test1() { demo(1.0, 2.0); }
void test2() { demo(-1.0, -2.0); }
void test3() { demo(12.0, 44.0); }
void test4() { demo(-2.0, 8.0); }
void test5() { demo(2.0, -8.0); }

void testf(double x)
{
    BigFP16 xx(x);
    line("xx", xx);
    line("sqrt(xx)", sqrt(xx));
    line("pow(xx,5)", pow(xx, 5));
    line("pow(xx,0.5)", pow(xx, 0.5));
    line("exp(xx)", exp(xx));
    line("log(xx)", log(xx));
    line("cos(xx)", cos(xx));
    line("sin(xx)", sin(xx));
    line("tan(xx)", tan(xx));
}

void testcpu()
{
    BigFP32 a(12345.6789);
    BigFP32 b(987.65);
    BigFP32 c(0.0);

    // Runs op `reps` times into c and writes the seconds per 10000 repetitions.
    auto section = [&](const char* label, int reps, double scale, auto op) {
        const int start = now_ms();
        for (int count = 0; count < reps; ++count) c = op();
        const int stop = now_ms();
        const double figure = static_cast<double>(stop - start) * scale / 1000.0;
        std::cerr << label << figure << std::endl;
    };

    section("addition ", 10000, 1.0, [&] { return a + b; });
    section("subtraction ", 10000, 1.0, [&] { return a - b; });
    section("multiplication ", 10000, 1.0, [&] { return a * b; });
    section("division ", 100, 100.0, [&] { return a / b; });
    section("sqrt ", 10, 1000.0, [&] { return sqrt(a); });
    section("pow int ", 1, 10000.0, [&] { return pow(a, 4); });
    section("pow double ", 1, 10000.0, [&] { return pow(a, 0.5); });
    section("exp ", 1, 10000.0, [&] { return exp(b / 100.0); });
    section("log ", 1, 10000.0, [&] { return log(a); });
    section("cos ", 1, 10000.0, [&] { return cos(b); });
    section("sin ", 1, 10000.0, [&] { return sin(b); });
    section("tan ", 1, 10000.0, [&] { return tan(b); });
}

int main()
{
    test1();
    test2();
    test3();
    test4();
    test5();
    testf(2.5);
    testf(25.0);
    testcpu();
    std::exit(0);
}
