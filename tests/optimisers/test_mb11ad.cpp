// The generalised inverse (A A^T)^-1 A of a matrix of full row rank.
#include "optimisers/mb11ad.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace oilgem {
namespace {

// A dense m x n matrix, column by column, given by rows for readability.
struct Dense {
    int m = 0;
    int n = 0;
    std::vector<double> a;  // a[(j-1)*m + (i-1)]
    double operator()(int i, int j) const { return a[static_cast<std::size_t>((j - 1) * m + (i - 1))]; }
};

Dense by_rows(int m, int n, const std::vector<double>& rows) {
    Dense d{m, n, std::vector<double>(static_cast<std::size_t>(m * n))};
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            d.a[static_cast<std::size_t>((j - 1) * m + (i - 1))] = rows[static_cast<std::size_t>((i - 1) * n + (j - 1))];
    return d;
}

// Runs MB11AD on a copy of A; returns the result and what it printed.
Dense generalised(const Dense& A, std::string* printed = nullptr, int lp = mb11_lp) {
    Dense r = A;
    std::vector<double> w(static_cast<std::size_t>(2 * A.m + A.n), -7.0);
    std::ostringstream os;
    textio::Console out(os);
    MB11AD(A.m, A.n, r.a.data(), A.m, w.data(), out, lp);
    out.flush();
    if (printed != nullptr) *printed = os.str();
    return r;
}

// C = op(A) * op(B) for small dense matrices, op = transpose when asked; with
// `magnitude` the product of the absolute values, the scale of the rounding
// errors of each element of C.
Dense mul(const Dense& A, bool ta, const Dense& B, bool tb, bool magnitude = false) {
    const int rows = ta ? A.n : A.m;
    const int inner = ta ? A.m : A.n;
    const int cols = tb ? B.m : B.n;
    Dense c{rows, cols, std::vector<double>(static_cast<std::size_t>(rows * cols), 0.0)};
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            double s = 0.0;
            for (int k = 1; k <= inner; ++k) {
                const double p = (ta ? A(k, i) : A(i, k)) * (tb ? B(j, k) : B(k, j));
                s += magnitude ? std::fabs(p) : p;
            }
            c.a[static_cast<std::size_t>((j - 1) * rows + (i - 1))] = s;
        }
    return c;
}

// Every element of `got` is within tol times its error scale of `want`.
void expect_close(const Dense& got, const Dense& want, const Dense& scale, double tol, const char* what) {
    for (int i = 1; i <= got.m; ++i)
        for (int j = 1; j <= got.n; ++j)
            EXPECT_LE(std::fabs(got(i, j) - want(i, j)), tol * scale(i, j)) << what << " (" << i << "," << j << ")";
}

Dense transpose(const Dense& A) {
    Dense t{A.n, A.m, std::vector<double>(A.a.size())};
    for (int i = 1; i <= A.m; ++i)
        for (int j = 1; j <= A.n; ++j) t.a[static_cast<std::size_t>((i - 1) * A.n + (j - 1))] = A(i, j);
    return t;
}

Dense plus(const Dense& A, const Dense& B) {
    Dense c = A;
    for (std::size_t k = 0; k < c.a.size(); ++k) c.a[k] += B.a[k];
    return c;
}

struct GinvCase {
    const char* name;
    int m;
    int n;
    std::vector<double> rows;
};

// Full row rank matrices; several need row and column interchanges (zero or
// small leading elements, rows out of order of size, badly scaled rows).
const std::vector<GinvCase> kFullRank = {
    {"one_by_one", 1, 1, {-4.0}},
    {"row_vector", 1, 3, {1.0, 2.0, 2.0}},
    {"square_3x3", 3, 3, {0.0, 2.0, 1.0, 1.0, 0.0, 3.0, 4.0, 1.0, 0.0}},
    {"square_4x4", 4, 4, {1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 4, 5, 0, 0, 1}},
    {"wide_2x4", 2, 4, {0.0, 0.0, 1e-3, 2e-3, 3.0, -1.0, 0.0, 7.0}},
    {"wide_3x5", 3, 5, {1, -2, 0, 4, 1, 0, 3, 5, -1, 2, 2, 2, 2, 2, 2}},
    {"scaled_3x4", 3, 4, {1e6, 2e6, 0, 1e6, 1e-4, 0, 3e-4, 0, 0, 5, 0, 7}},
};

// Test listings show the case by its name rather than its bytes.
void PrintTo(const GinvCase& c, std::ostream* os) { *os << c.name; }

class Mb11FullRank : public ::testing::TestWithParam<GinvCase> {};

// With X = R^T the four Moore-Penrose conditions hold, and R A^T = I for a
// matrix of full row rank.
TEST_P(Mb11FullRank, SatisfiesMoorePenroseConditions) {
    const GinvCase& c = GetParam();
    const Dense A = by_rows(c.m, c.n, c.rows);
    std::string printed;
    const Dense R = generalised(A, &printed);
    EXPECT_EQ(printed, "");
    const Dense X = transpose(R);  // the generalised inverse, n x m
    const double tol = 1e-13;

    // R A^T = I (m x m): A X = I for a matrix of full row rank.
    const Dense AX = mul(A, false, X, false);
    Dense id{c.m, c.m, std::vector<double>(static_cast<std::size_t>(c.m * c.m), 0.0)};
    for (int i = 0; i < c.m; ++i) id.a[static_cast<std::size_t>(i * c.m + i)] = 1.0;
    expect_close(AX, id, mul(A, false, X, false, true), tol, "A X = I");

    // A X A = A, X A X = X, A X and X A symmetric.
    const Dense XA = mul(X, false, A, false);
    const Dense absXA = mul(X, false, A, false, true);
    expect_close(mul(AX, false, A, false), A, mul(mul(A, false, X, false, true), false, A, false, true), tol,
                 "A X A = A");
    expect_close(mul(XA, false, X, false), X, mul(absXA, false, X, false, true), tol, "X A X = X");
    const Dense absAX = mul(A, false, X, false, true);
    expect_close(AX, transpose(AX), plus(absAX, transpose(absAX)), tol, "A X symmetric");
    expect_close(XA, transpose(XA), plus(absXA, transpose(absXA)), tol, "X A symmetric");
}

INSTANTIATE_TEST_SUITE_P(Cases, Mb11FullRank, ::testing::ValuesIn(kFullRank),
                         [](const ::testing::TestParamInfo<GinvCase>& i) { return std::string(i.param.name); });

TEST(Mb11, ScalarAndRowVectorHaveClosedForms) {
    EXPECT_DOUBLE_EQ(generalised(by_rows(1, 1, {-4.0})).a[0], -0.25);
    // a / |a|^2 for a row a.
    const Dense r = generalised(by_rows(1, 3, {1.0, 2.0, 2.0}));
    EXPECT_NEAR(r(1, 1), 1.0 / 9.0, 1e-16);
    EXPECT_NEAR(r(1, 2), 2.0 / 9.0, 1e-16);
    EXPECT_NEAR(r(1, 3), 2.0 / 9.0, 1e-16);
}

// A square non-singular matrix gives the transpose of its inverse.
TEST(Mb11, SquareMatrixGivesTransposedInverse) {
    // Inverse of [[2, 1], [5, 3]] is [[3, -1], [-5, 2]].
    const Dense r = generalised(by_rows(2, 2, {2.0, 1.0, 5.0, 3.0}));
    EXPECT_NEAR(r(1, 1), 3.0, 1e-14);
    EXPECT_NEAR(r(1, 2), -5.0, 1e-14);
    EXPECT_NEAR(r(2, 1), -1.0, 1e-14);
    EXPECT_NEAR(r(2, 2), 2.0, 1e-14);
}

// The leading dimension may exceed m: the rows beyond m are left alone.
TEST(Mb11, LeadingDimensionLargerThanRowsLeavesPaddingUntouched) {
    const Dense A = by_rows(2, 3, {0.0, 1.0, 2.0, 3.0, 0.0, 1.0});
    const Dense expect = generalised(A);
    const int ia = 4;
    std::vector<double> a(static_cast<std::size_t>(ia * 3), 99.0);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 2; ++i) a[static_cast<std::size_t>((j - 1) * ia + (i - 1))] = A(i, j);
    std::vector<double> w(7);
    std::ostringstream os;
    textio::Console out(os);
    MB11AD(2, 3, a.data(), ia, w.data(), out);
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(a[static_cast<std::size_t>((j - 1) * ia + (i - 1))], expect(i, j));
        for (int i = 3; i <= ia; ++i) EXPECT_EQ(a[static_cast<std::size_t>((j - 1) * ia + (i - 1))], 99.0);
    }
}

// Without rank-failure reporting a zero reduced row makes the routine return
// at once, silently; the run goes on.
TEST(Mb11, RankFailureWithoutReportingReturnsSilently) {
    for (const Dense& A : {by_rows(2, 3, {1.0, 2.0, 3.0, 0.0, 0.0, 0.0}),
                           by_rows(3, 2, {1.0, 0.0, 0.0, 1.0, 1.0, 1.0})}) {
        std::string printed = "unset";
        generalised(A, &printed, 0);
        EXPECT_EQ(printed, "");
    }
}

TEST(Mb11, EmptyOrBadlyDimensionedInputIsLeftAlone) {
    std::vector<double> a = {1.0, 2.0, 3.0, 4.0};
    const std::vector<double> before = a;
    std::vector<double> w(8, 0.0);
    std::ostringstream os;
    textio::Console out(os);
    MB11AD(0, 2, a.data(), 2, w.data(), out);
    MB11AD(2, 0, a.data(), 2, w.data(), out);
    MB11AD(2, 2, a.data(), 1, w.data(), out);  // leading dimension below m
    out.flush();
    EXPECT_EQ(a, before);
    EXPECT_EQ(os.str(), "");
}

// A rank failure is reported and ends the run; the exit status is not
// success. The console here is the error stream so the line can be matched.
void run_on_stderr(int m, int n, std::vector<double> rows) {
    Dense A = by_rows(m, n, rows);
    std::vector<double> w(static_cast<std::size_t>(2 * m + n));
    textio::Console out(std::cerr);
    MB11AD(m, n, A.a.data(), m, w.data(), out);
    std::cerr << "returned";
    std::exit(0);
}

TEST(Mb11DeathTest, ZeroSecondRowReportsAndEndsRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_on_stderr(2, 3, {1.0, 2.0, 3.0, 0.0, 0.0, 0.0}),
                ::testing::ExitedWithCode(mb11_rank_failure_status),
                "^0 \\*\\*\\* MB11AD ERROR \\*\\*\\*   0 REDUCED ROWS FOUND TO BE ZERO\r\n$");
}

// The count is m - k at the reduction step k that finds the zero rows: with
// two zero rows of three it is found at step 2.
TEST(Mb11DeathTest, CountIsRowsLessTheReductionStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_on_stderr(3, 4, {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0}),
                ::testing::ExitedWithCode(mb11_rank_failure_status),
                "^0 \\*\\*\\* MB11AD ERROR \\*\\*\\*   1 REDUCED ROWS FOUND TO BE ZERO\r\n$");
}

// More rows than columns: once the columns are used up the rest is zero.
TEST(Mb11DeathTest, MoreRowsThanColumnsIsARankFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_on_stderr(3, 2, {1.0, 0.0, 0.0, 1.0, 1.0, 1.0}),
                ::testing::ExitedWithCode(mb11_rank_failure_status),
                "^0 \\*\\*\\* MB11AD ERROR \\*\\*\\*   0 REDUCED ROWS FOUND TO BE ZERO\r\n$");
}

}  // namespace
}  // namespace oilgem
