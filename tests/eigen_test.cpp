// eigen_test: <bigfp/eigen.h>, BigFP16 and BigFP32 as scalars of Eigen's
// dense decompositions, against MPFR.
//
// The matrix is the 12x12 Hilbert matrix as the width holds it, A(i, j) =
// T(1) / T(i + j + 1); its condition number kappa is about 1.7e16. The
// references are exact for that A (its entries converted to MPFR exactly):
// the solution of A x = (1, ..., 1) by Gaussian elimination with partial
// pivoting, and A's eigenvalues by the cyclic Jacobi method, both at 1024
// bits (kappa takes 54 of them; the rest leave the reference exact to far
// below the width's epsilon).
//
// The unit u of the bounds is the error of one operation: a quotient and a
// root hold min(n - 1, 30(w/4 - 1)) bits (FP.h, Limits), so u = eps 2^(n - 1 -
// that), eps = numeric_limits<T>::epsilon(): 2^5 eps at width 16, 2^13 eps at
// width 32 (sums and products err by 3 and 4 eps, less).
//
//   EigenDense.Solvers          every solver, ||x - x_ref|| <= n kappa u ||x_ref||
//                               (max norms): the forward error of a
//                               backward-stable solve, n = 12 units of
//                               kappa u
//   EigenDense.Reconstruction   the factors multiplied back (LU, LLT, LDLT,
//                               the QRs, the SVDs, both eigensolvers):
//                               ||A' - A|| <= n^2 u ||A||, the backward
//                               error of each factorization
//   EigenDense.Spectrum         the singular values of both SVDs and the
//                               eigenvalues of both eigensolvers (A is
//                               symmetric positive definite, so these are one
//                               set): |lambda - lambda_ref| <= n^2 u
//                               lambda_max, which bounds the smallest one's
//                               relative error by n^2 kappa u; EigenSolver's
//                               imaginary parts likewise
// Measured: at width 16 every error is within the bounds with eps for u; at
// width 32 the SVDs and SelfAdjointEigenSolver reach about 400 eps ||A||.
//   EigenDense.DivideAndConquer BDCSVD above its switch size (the 20x20
//                               Hilbert matrix, kappa about 2.5e28, at the
//                               default switch size 16): its secular
//                               equation and bisection end (with
//                               numeric_limits' epsilon for NumTraits'
//                               they ran for ever), ||U S V^T - A|| and the
//                               singular values within the bounds above
//                               with n = 20
//   EigenDense.ConstResult      the functions on a const result (as Eigen's
//                               LDLT calls abs on a coefficient)
//   EigenDense.Traits           NumTraits against numeric_limits

#include "support/mpfr_bridge.h"

#include <bigfp/eigen.h>

#include <Eigen/Dense>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using support::Mpfr;

constexpr int kN = 12;
constexpr mpfr_prec_t kPrec = 1024;

template <class T>
using Mat = Eigen::Matrix<T, kN, kN>;
template <class T>
using Vec = Eigen::Matrix<T, kN, 1>;

template <class T>
Mat<T> hilbert()
{
    Mat<T> a;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) a(i, j) = T(1) / T(i + j + 1);
    return a;
}

using MpMat = std::vector<std::vector<Mpfr>>;

template <class T>
MpMat to_mp(const Mat<T>& a)
{
    MpMat m(kN, std::vector<Mpfr>(kN, Mpfr(kPrec)));
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) support::to_mpfr(m[i][j], a(i, j));
    return m;
}

// |got - want| as a double.
double distance(const BigFP& got, mpfr_srcptr want)
{
    Mpfr g(kPrec);
    support::to_mpfr(g, got);
    mpfr_sub(g, g, want, MPFR_RNDN);
    return std::fabs(g.d());
}

// The solution of a x = (1, ..., 1), Gaussian elimination with partial pivoting.
std::vector<Mpfr> solve_ref(MpMat a)
{
    std::vector<Mpfr> b(kN, Mpfr(kPrec, 1.0));
    Mpfr t(kPrec);
    for (int k = 0; k < kN; ++k) {
        int p = k;
        for (int i = k + 1; i < kN; ++i)
            if (mpfr_cmpabs(a[i][k], a[p][k]) > 0) p = i;
        std::swap(a[k], a[p]);
        std::swap(b[k], b[p]);
        for (int i = k + 1; i < kN; ++i) {
            Mpfr f(kPrec);
            mpfr_div(f, a[i][k], a[k][k], MPFR_RNDN);
            for (int j = k; j < kN; ++j) {
                mpfr_mul(t, f, a[k][j], MPFR_RNDN);
                mpfr_sub(a[i][j], a[i][j], t, MPFR_RNDN);
            }
            mpfr_mul(t, f, b[k], MPFR_RNDN);
            mpfr_sub(b[i], b[i], t, MPFR_RNDN);
        }
    }
    std::vector<Mpfr> x(kN, Mpfr(kPrec));
    for (int i = kN - 1; i >= 0; --i) {
        mpfr_set(x[i], b[i], MPFR_RNDN);
        for (int j = i + 1; j < kN; ++j) {
            mpfr_mul(t, a[i][j], x[j], MPFR_RNDN);
            mpfr_sub(x[i], x[i], t, MPFR_RNDN);
        }
        mpfr_div(x[i], x[i], a[i][i], MPFR_RNDN);
    }
    return x;
}

// The eigenvalues of the symmetric a, ascending: cyclic Jacobi rotations
// A <- P^T A P (P the rotation in the plane p, q that zeroes A(p, q)) until
// every off-diagonal entry is below 2^-1000 of the largest diagonal one.
std::vector<Mpfr> eigenvalues_ref(MpMat a)
{
    const int kN = static_cast<int>(a.size());
    Mpfr theta(kPrec), t(kPrec), c(kPrec), s(kPrec), u(kPrec), v(kPrec), w(kPrec);
    for (int sweep = 0; sweep < 100; ++sweep) {
        bool small = true;
        for (int p = 0; p < kN; ++p)
            for (int q = p + 1; q < kN; ++q)
                if (!mpfr_zero_p(a[p][q]) && mpfr_get_exp(a[p][q].get()) > mpfr_get_exp(a[0][0].get()) - 1000) small = false;
        if (small) break;
        for (int p = 0; p < kN; ++p)
            for (int q = p + 1; q < kN; ++q) {
                if (mpfr_zero_p(a[p][q])) continue;
                // theta = (a_qq - a_pp) / (2 a_pq); t = sign(theta) / (|theta| + sqrt(theta^2 + 1))
                mpfr_sub(theta, a[q][q], a[p][p], MPFR_RNDN);
                mpfr_div(theta, theta, a[p][q], MPFR_RNDN);
                mpfr_div_2ui(theta, theta, 1, MPFR_RNDN);
                mpfr_hypot(t, theta, Mpfr(kPrec, 1.0), MPFR_RNDN);
                mpfr_abs(u, theta, MPFR_RNDN);
                mpfr_add(t, t, u, MPFR_RNDN);
                mpfr_ui_div(t, 1, t, MPFR_RNDN);
                if (mpfr_sgn(theta.get()) < 0) mpfr_neg(t, t, MPFR_RNDN);
                mpfr_hypot(c, t, Mpfr(kPrec, 1.0), MPFR_RNDN);
                mpfr_ui_div(c, 1, c, MPFR_RNDN);
                mpfr_mul(s, t, c, MPFR_RNDN);
                for (int k = 0; k < kN; ++k) {  // A P
                    mpfr_mul(u, a[k][p], c, MPFR_RNDN);
                    mpfr_mul(w, a[k][q], s, MPFR_RNDN);
                    mpfr_sub(u, u, w, MPFR_RNDN);
                    mpfr_mul(v, a[k][p], s, MPFR_RNDN);
                    mpfr_mul(w, a[k][q], c, MPFR_RNDN);
                    mpfr_add(v, v, w, MPFR_RNDN);
                    mpfr_set(a[k][p], u, MPFR_RNDN);
                    mpfr_set(a[k][q], v, MPFR_RNDN);
                }
                for (int k = 0; k < kN; ++k) {  // P^T (A P)
                    mpfr_mul(u, a[p][k], c, MPFR_RNDN);
                    mpfr_mul(w, a[q][k], s, MPFR_RNDN);
                    mpfr_sub(u, u, w, MPFR_RNDN);
                    mpfr_mul(v, a[p][k], s, MPFR_RNDN);
                    mpfr_mul(w, a[q][k], c, MPFR_RNDN);
                    mpfr_add(v, v, w, MPFR_RNDN);
                    mpfr_set(a[p][k], u, MPFR_RNDN);
                    mpfr_set(a[q][k], v, MPFR_RNDN);
                }
            }
    }
    std::vector<Mpfr> d;
    for (int i = 0; i < kN; ++i) d.push_back(a[i][i]);
    std::sort(d.begin(), d.end(), [](const Mpfr& x, const Mpfr& y) { return mpfr_less_p(x, y) != 0; });
    return d;
}

template <class T>
double eps()
{
    return std::ldexp(1.0, 1 - std::numeric_limits<T>::digits);
}

// The unit of the bounds above.
template <class T>
double unit()
{
    const int digits = std::numeric_limits<T>::digits;
    const int quotient_bits = std::min(digits, 30 * (T::fixed_width / 4 - 1));
    return std::ldexp(eps<T>(), digits - quotient_bits);
}

template <class T>
double max_abs(const Mat<T>& a)
{
    double m = 0;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) m = std::max(m, std::fabs(static_cast<double>(a(i, j))));
    return m;
}

template <class T>
class EigenDense : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::widest_mpfr_range(); }
};
using Widths = ::testing::Types<BigFP16, BigFP32>;
TYPED_TEST_SUITE(EigenDense, Widths);

TYPED_TEST(EigenDense, Solvers)
{
    using T = TypeParam;
    const Mat<T> a = hilbert<T>();
    const MpMat am = to_mp(a);
    const std::vector<Mpfr> x_ref = solve_ref(am);
    const std::vector<Mpfr> lambda = eigenvalues_ref(am);
    Mpfr kappa(kPrec);
    mpfr_div(kappa, lambda.back(), lambda.front(), MPFR_RNDN);
    double x_max = 0;
    for (const Mpfr& xi : x_ref) x_max = std::max(x_max, std::fabs(xi.d()));
    const double bound = kN * kappa.d() * unit<T>() * x_max;

    const Vec<T> b = Vec<T>::Ones();
    // At its default switch size (16) a 12x12 BDCSVD bidiagonalizes and
    // hands the bidiagonal to JacobiSVD.
    const Eigen::BDCSVD<Mat<T>> bdc(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const struct {
        const char* name;
        Vec<T> x;
    } rows[] = {
        {"PartialPivLU", a.partialPivLu().solve(b)},
        {"FullPivLU", a.fullPivLu().solve(b)},
        {"HouseholderQR", a.householderQr().solve(b)},
        {"ColPivHouseholderQR", a.colPivHouseholderQr().solve(b)},
        {"FullPivHouseholderQR", a.fullPivHouseholderQr().solve(b)},
        {"CompleteOrthogonalDecomposition", a.completeOrthogonalDecomposition().solve(b)},
        {"LLT", a.llt().solve(b)},
        {"LDLT", a.ldlt().solve(b)},
        {"JacobiSVD", Eigen::JacobiSVD<Mat<T>>(a, Eigen::ComputeFullU | Eigen::ComputeFullV).solve(b)},
        {"BDCSVD", bdc.solve(b)},
    };
    for (const auto& r : rows) {
        double err = 0;
        for (int i = 0; i < kN; ++i) err = std::max(err, distance(r.x(i), x_ref[i]));
        EXPECT_LE(err, bound) << r.name << ": ||x - x_ref|| " << err << ", kappa " << kappa.d() << ", ||x_ref|| "
                              << x_max << ", that is " << err / (kappa.d() * eps<T>() * x_max) << " kappa eps";
    }
}

TYPED_TEST(EigenDense, Reconstruction)
{
    using T = TypeParam;
    const Mat<T> a = hilbert<T>();
    const double bound = kN * kN * unit<T>() * max_abs(a);

    const Eigen::HouseholderQR<Mat<T>> hqr(a);
    const Eigen::ColPivHouseholderQR<Mat<T>> cqr(a);
    const Eigen::FullPivHouseholderQR<Mat<T>> fqr(a);
    const Eigen::LLT<Mat<T>> llt(a);
    const Eigen::JacobiSVD<Mat<T>> jsvd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::BDCSVD<Mat<T>> bdc(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::SelfAdjointEigenSolver<Mat<T>> sae(a);
    const Eigen::EigenSolver<Mat<T>> es(a);
    ASSERT_EQ(llt.info(), Eigen::Success);
    ASSERT_EQ(sae.info(), Eigen::Success);
    ASSERT_EQ(es.info(), Eigen::Success);
    const Mat<T> hr = hqr.matrixQR().template triangularView<Eigen::Upper>();
    const Mat<T> cr = cqr.matrixQR().template triangularView<Eigen::Upper>();
    const Mat<T> fr = fqr.matrixQR().template triangularView<Eigen::Upper>();
    const Mat<T> ll = llt.matrixL();
    // EigenSolver's vectors are complex; A is symmetric, so its eigenvalues
    // are real and V D V^-1 is A in the real parts, with imaginary parts of
    // the size of the error.
    const Eigen::Matrix<std::complex<T>, kN, kN> ev = es.eigenvectors();
    const Eigen::Matrix<std::complex<T>, kN, kN> ed = es.eigenvalues().asDiagonal();
    const Eigen::Matrix<std::complex<T>, kN, kN> es_rec = ev * ed * ev.inverse();
    const struct {
        const char* name;
        Mat<T> rec;
    } rows[] = {
        {"PartialPivLU", a.partialPivLu().reconstructedMatrix()},
        {"FullPivLU", a.fullPivLu().reconstructedMatrix()},
        {"HouseholderQR", Mat<T>(hqr.householderQ()) * hr},
        {"ColPivHouseholderQR", Mat<T>(cqr.householderQ()) * cr * cqr.colsPermutation().transpose()},
        {"FullPivHouseholderQR", Mat<T>(fqr.matrixQ()) * fr * fqr.colsPermutation().transpose()},
        {"LLT", ll * ll.transpose()},
        {"LDLT", a.ldlt().reconstructedMatrix()},
        {"JacobiSVD", jsvd.matrixU() * jsvd.singularValues().asDiagonal() * jsvd.matrixV().transpose()},
        {"BDCSVD", bdc.matrixU() * bdc.singularValues().asDiagonal() * bdc.matrixV().transpose()},
        {"SelfAdjointEigenSolver",
         sae.eigenvectors() * sae.eigenvalues().asDiagonal() * sae.eigenvectors().transpose()},
        {"EigenSolver", es_rec.real()},
    };
    for (const auto& r : rows) {
        const double err = max_abs(Mat<T>(r.rec - a));
        EXPECT_LE(err, bound) << r.name << ": ||A' - A|| " << err << ", that is " << err / (eps<T>() * max_abs(a))
                              << " eps ||A||";
    }
    const double imag = max_abs(Mat<T>(es_rec.imag()));
    EXPECT_LE(imag, bound) << "EigenSolver: imaginary parts of V D V^-1 up to " << imag;
}

TYPED_TEST(EigenDense, Spectrum)
{
    using T = TypeParam;
    const Mat<T> a = hilbert<T>();
    const std::vector<Mpfr> lambda = eigenvalues_ref(to_mp(a));
    const double bound = kN * kN * unit<T>() * lambda.back().d();

    const Eigen::BDCSVD<Mat<T>> bdc(a);
    const Eigen::EigenSolver<Mat<T>> es(a, false);
    std::vector<T> es_real, es_imag;
    for (int i = 0; i < kN; ++i) {
        es_real.push_back(es.eigenvalues()(i).real());
        es_imag.push_back(es.eigenvalues()(i).imag());
    }
    std::sort(es_real.begin(), es_real.end());
    const auto ascending = [](const Vec<T>& v) {
        std::vector<T> r(v.data(), v.data() + kN);
        std::sort(r.begin(), r.end());
        return r;
    };
    const struct {
        const char* name;
        std::vector<T> values;
    } rows[] = {
        {"JacobiSVD", ascending(Eigen::JacobiSVD<Mat<T>>(a).singularValues())},
        {"BDCSVD", ascending(bdc.singularValues())},
        {"SelfAdjointEigenSolver", ascending(Eigen::SelfAdjointEigenSolver<Mat<T>>(a, Eigen::EigenvaluesOnly).eigenvalues())},
        {"EigenSolver", es_real},
    };
    for (const auto& r : rows)
        for (int i = 0; i < kN; ++i) {
            const double err = distance(r.values[i], lambda[i]);
            EXPECT_LE(err, bound) << r.name << ": eigenvalue " << i << " " << lambda[i].d() << " off by " << err
                                  << ", that is " << err / (eps<T>() * lambda.back().d()) << " eps lambda_max";
        }
    for (int i = 0; i < kN; ++i)
        EXPECT_LE(std::fabs(static_cast<double>(es_imag[i])), bound) << "EigenSolver: imaginary part of eigenvalue " << i;
}

TYPED_TEST(EigenDense, DivideAndConquer)
{
    using T = TypeParam;
    using MatX = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;
    constexpr int n = 20;
    MatX a(n, n);
    MpMat am(n, std::vector<Mpfr>(n, Mpfr(kPrec)));
    double a_max = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            a(i, j) = T(1) / T(i + j + 1);
            support::to_mpfr(am[i][j], a(i, j));
            a_max = std::max(a_max, std::fabs(static_cast<double>(a(i, j))));
        }
    const std::vector<Mpfr> lambda = eigenvalues_ref(am);

    const Eigen::BDCSVD<MatX> bdc(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const MatX rec = bdc.matrixU() * bdc.singularValues().asDiagonal() * bdc.matrixV().transpose();
    double rec_err = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) rec_err = std::max(rec_err, std::fabs(static_cast<double>(rec(i, j) - a(i, j))));
    EXPECT_LE(rec_err, n * n * unit<T>() * a_max)
        << "BDCSVD 20x20: ||U S V^T - A|| " << rec_err << ", that is " << rec_err / (eps<T>() * a_max) << " eps ||A||";

    std::vector<T> sv(bdc.singularValues().data(), bdc.singularValues().data() + n);
    std::sort(sv.begin(), sv.end());
    const double bound = n * n * unit<T>() * lambda.back().d();
    for (int i = 0; i < n; ++i) {
        const double err = distance(sv[i], lambda[i]);
        EXPECT_LE(err, bound) << "BDCSVD 20x20: singular value " << i << " " << lambda[i].d() << " off by " << err
                              << ", that is " << err / (eps<T>() * lambda.back().d()) << " eps lambda_max";
    }
}

// A const result is read as a const lvalue by the fixed-width forms (Eigen's
// coefficient accessors return const values).
TYPED_TEST(EigenDense, ConstResult)
{
    using T = TypeParam;
    const auto make = [](double d) -> const T { return T(d); };
    using std::abs;
    using std::sqrt;
    EXPECT_EQ(abs(make(-2.5)), T(2.5));
    EXPECT_EQ(sqrt(make(4)), T(2));
    EXPECT_EQ(Eigen::numext::abs(make(-3)), T(3));
}

TYPED_TEST(EigenDense, Traits)
{
    using T = TypeParam;
    using NT = Eigen::NumTraits<T>;
    using L = std::numeric_limits<T>;
    // 2^(2 - q), q the bits of a quotient: 90 at width 16, 210 at 32.
    EXPECT_EQ(NT::epsilon(), ldexp(T(1), T::fixed_width == 16 ? 2 - 90 : 2 - 210));
    EXPECT_EQ(NT::dummy_precision(), ldexp(L::epsilon(), 15));
    EXPECT_EQ(NT::highest(), L::max());
    EXPECT_EQ(NT::lowest(), -L::max());
    EXPECT_EQ(NT::digits10(), L::digits10);
    EXPECT_EQ(NT::digits(), L::digits);
    EXPECT_EQ(NT::min_exponent(), L::min_exponent);
    EXPECT_EQ(NT::max_exponent(), L::max_exponent);
    EXPECT_TRUE((std::is_same_v<typename NT::Real, T>));
    EXPECT_TRUE((std::is_same_v<typename decltype(Mat<T>() * Mat<T>())::Scalar, T>));
    // isApprox at dummy_precision: one unit in the last place apart is approximately equal.
    EXPECT_TRUE(Eigen::internal::isApprox(T(1), nextafter(T(1), T(2))));
    EXPECT_FALSE(Eigen::internal::isApprox(T(1), T(1) + ldexp(L::epsilon(), 20)));
}

}  // namespace
