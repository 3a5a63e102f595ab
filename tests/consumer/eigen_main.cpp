// <bigfp/eigen.h> from the installed package: Eigen's dense solvers on BigFP32.
// Its output is compared with expected_eigen.txt.
#include <bigfp/eigen.h>

#include <Eigen/Dense>

#include <iostream>

int main()
{
    // The 3x3 Hilbert matrix; A x = (1, 1, 1) has the solution (3, -24, 30).
    Eigen::Matrix<BigFP32, 3, 3> a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a(i, j) = BigFP32(1) / BigFP32(i + j + 1);
    const Eigen::Matrix<BigFP32, 3, 1> x = a.partialPivLu().solve(Eigen::Matrix<BigFP32, 3, 1>::Ones());
    for (int i = 0; i < 3; ++i) std::cout << to_string(x(i), 30) << "\n";
    return 0;
}
