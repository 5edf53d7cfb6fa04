// The income process: chains and invariant distributions, asset grids,
// market-time shares under both tax schedules and the transfer cap,
// per-state incomes, the state-income Ginis and the income statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "household/decisions/budget.hpp"
#include "household/decisions/console_fixture.hpp"
#include "household/decisions/dp_fixture.hpp"
#include "household/decisions/incprocess.hpp"
#include "household/decisions/transfer.hpp"

namespace oilgem {
namespace {

// A small economy with both worker types, a universal transfer and the flat tax.
void set_economy(State& s) {
    dpfix::set_income_economy(s);
    s.cal.calidata(4) = 0.30;
    s.cal.calidata(5) = 0.35;
    modparams& p = s.par;
    p.lowz_cut = 0.0;
    p.edupol_u = 0.0;
    p.edupol_r = 0.0;
    p.tax.progtax = 0;
    p.tax.lamprog = 0.9;
    p.tax.tauprog = 0.1;
    p.trf.tr = 0.05;
    p.trf.tu = 0.07;
    p.trf.transfer_rate = 0.2;
}

struct IncFixture : testfix::ConsoleFixture<> {
    void SetUp() override { set_economy(s); }
};

// Independent Gini of (income, mass) pairs after a stable ascending sort.
double sorted_gini(const Vec& pi, const Vec& y) {
    std::vector<int> idx(11);
    std::iota(idx.begin(), idx.end(), 1);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return y(a) < y(b); });
    double total = 0.0;
    for (int i : idx) total += pi(i) * y(i);
    double f = 0.0, l = 0.0, g = 0.0;
    for (int i : idx) {
        f += pi(i);
        l += pi(i) * y(i) / total;
        g += 2.0 * pi(i) * (f - l);
    }
    return g;
}

// The first row of P^502 by full 11 x 11 products: P P, then 500 times the
// power times P, each element summed over the middle index ascending.
Vec first_row_of_full_power(const Mat& p) {
    Mat pow(11, 11), next(11, 11);
    auto product = [](const Mat& a, const Mat& b, Mat& c) {
        for (int j = 1; j <= 11; ++j)
            for (int i = 1; i <= 11; ++i) {
                double sum = 0.0;
                for (int k = 1; k <= 11; ++k) sum += a(i, k) * b(k, j);
                c(i, j) = sum;
            }
    };
    product(p, p, pow);
    for (int it = 1; it <= 500; ++it) {
        product(pow, p, next);
        pow = next;
    }
    Vec pi(11);
    for (int j = 1; j <= 11; ++j) pi(j) = pow(1, j);
    return pi;
}

// Carrying the first row alone gives the full product's row bit for bit, on
// random stochastic matrices (dense, sparse, with absorbing and periodic
// states), on rows that do not sum to 1, and on the Tauchen chains.
TEST(InvariantDistribution, FirstRowEqualsTheFullProductBitForBit) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Mat> chains;
    for (int trial = 0; trial < 40; ++trial) {
        Mat p(11, 11);
        for (int i = 1; i <= 11; ++i) {
            double row = 0.0;
            for (int j = 1; j <= 11; ++j) {
                p(i, j) = (trial % 3 == 1 && unit(rng) < 0.7) ? 0.0 : unit(rng);
                row += p(i, j);
            }
            // Every fourth matrix keeps rows that do not sum to 1.
            if (trial % 4 != 3 && row > 0.0)
                for (int j = 1; j <= 11; ++j) p(i, j) /= row;
        }
        chains.push_back(p);
    }
    Mat cycle(11, 11);  // periodic: state i moves to i + 1, the last to the first
    for (int i = 1; i <= 11; ++i) cycle(i, i % 11 + 1) = 1.0;
    chains.push_back(cycle);
    Mat absorbing = chains.front();  // state 1 never leaves
    for (int j = 1; j <= 11; ++j) absorbing(1, j) = j == 1 ? 1.0 : 0.0;
    chains.push_back(absorbing);
    std::ostringstream oss;
    State s{oss};
    set_economy(s);
    incprocess(s, 0.3);
    chains.push_back(s.inc.Pu);
    chains.push_back(s.inc.Pr);

    for (std::size_t c = 0; c < chains.size(); ++c) {
        const Vec pi = invariant_distribution(chains[c]);
        const Vec expect = first_row_of_full_power(chains[c]);
        ASSERT_EQ(pi.size(), 11);
        for (int j = 1; j <= 11; ++j) {
            const double a = pi(j), b = expect(j);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "chain " << c << " state " << j << ": " << a << " vs " << b;
        }
    }
    EXPECT_EQ(s.inc.piu.raw(), invariant_distribution(s.inc.Pu).raw());
}

TEST_F(IncFixture, ChainsAreStochasticAndDistributionsInvariant) {
    incprocess(s, 0.3);
    for (const Mat* P : {&s.inc.Pu, &s.inc.Pr}) {
        const Vec& pi = P == &s.inc.Pu ? s.inc.piu : s.inc.pir;
        ASSERT_EQ(P->rows(), 11);
        double total = 0.0;
        for (int i = 1; i <= 11; ++i) {
            double row = 0.0;
            for (int j = 1; j <= 11; ++j) row += (*P)(i, j);
            EXPECT_NEAR(row, 1.0, 1e-12);
            total += pi(i);
        }
        EXPECT_NEAR(total, 1.0, 1e-10);
        for (int j = 1; j <= 11; ++j) {
            double piP = 0.0;
            for (int i = 1; i <= 11; ++i) piP += pi(i) * (*P)(i, j);
            EXPECT_NEAR(piP, pi(j), 1e-12);
        }
    }
    // Productivities increase with the state.
    for (int i = 2; i <= 11; ++i) {
        EXPECT_LT(s.inc.xzptsu(i - 1), s.inc.xzptsu(i));
        EXPECT_LT(s.inc.xzptsr(i - 1), s.inc.xzptsr(i));
    }
}

TEST_F(IncFixture, SigcalFlagChoosesTheTypeAndTheTarget) {
    struct Case {
        int flag;
        double sigma;
    };
    for (const Case c : {Case{0, 0.41}, Case{1, 0.37}, Case{5, 0.22}, Case{-1, 0.5}}) {
        set_economy(s);
        s.inc.sigcal_flag = c.flag;
        const double gap = incprocess(s, c.sigma);
        if (c.flag == 0) {
            EXPECT_EQ(s.par.sigmau, c.sigma);
            EXPECT_EQ(s.par.sigmar, 0.25);
            EXPECT_EQ(gap, s.istats.giniu - 0.35);
        } else {
            EXPECT_EQ(s.par.sigmar, c.sigma);
            EXPECT_EQ(s.par.sigmau, 0.3);
            EXPECT_EQ(gap, s.istats.ginir - 0.30);
        }
        EXPECT_EQ(s.inc.sigcal_flag, c.flag);  // only read
    }
}

TEST_F(IncFixture, TopStateAndLowStateCut) {
    // rho = 0.75: the top state keeps its level.
    s.par.rho_u = 0.75;
    s.par.lowz_cut = 1.0;
    s.par.edupol_u = 0.02;
    s.par.edupol_r = 0.03;
    incprocess(s, 0.3);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.inc.xzptsu(i), 0.02);
    for (int i = 6; i <= 11; ++i) EXPECT_GT(s.inc.xzptsu(i), s.inc.xzptsu(i - 1));
    // The urban grid is log-spaced: with rho 0.75 the top state is exp(grid(11)).
    const double step = std::log(s.inc.xzptsu(10) - 0.02) - std::log(s.inc.xzptsu(9) - 0.02);
    EXPECT_NEAR(std::log(s.inc.xzptsu(11) - 0.02) - std::log(s.inc.xzptsu(10) - 0.02), step, 1e-12);
    // The rural top state with rho 0.85 > 0.75 is scaled up by (0.85/0.75)^10.
    const double stepr = std::log(s.inc.xzptsr(10) - 0.03) - std::log(s.inc.xzptsr(9) - 0.03);
    EXPECT_NEAR(std::log(s.inc.xzptsr(11) - 0.03) - std::log(s.inc.xzptsr(10) - 0.03),
                stepr + 10.0 * std::log(0.85 / 0.75), 1e-12);
    EXPECT_EQ(s.inc.xzptsue.raw(), s.inc.xzptsu.raw());
}

TEST_F(IncFixture, TopStateFloorAboveNextState) {
    // Low persistence shrinks the top state below its neighbour: it ends
    // just above it (before the education gain).
    s.par.rho_u = 0.3;
    s.par.edupol_u = 0.0;
    incprocess(s, 0.3);
    EXPECT_EQ(s.inc.xzptsu(11), s.inc.xzptsu(10) + 1e-24);
}

TEST_F(IncFixture, AssetGridsEndExactlyAtTheTop) {
    incprocess(s, 0.3);
    const assetgrids& g = s.grids;
    double zmax = 0.0;
    for (int i = 1; i <= 11; ++i) zmax = std::max(zmax, s.inc.xzptsu(i));
    EXPECT_DOUBLE_EQ(g.topgrid, zmax * (1.0 + 0.8) * 0.5 / (1.0 - 1.03 * 0.4));
    EXPECT_EQ(g.botgrid, 1e-8);
    ASSERT_EQ(g.agrid24.size(), 24);
    ASSERT_EQ(g.xk2pts.size(), 200);
    EXPECT_EQ(g.agrid24(24), g.topgrid);
    EXPECT_EQ(g.xk2pts(200), g.topgrid);
    EXPECT_NEAR(g.agrid24(1), 1e-8, 1e-20);
    EXPECT_NEAR(g.xk2pts(1), 1e-8, 1e-20);
    for (int i = 2; i <= 24; ++i) {
        EXPECT_NEAR(std::log(g.agrid24(i) / g.agrid24(i - 1)), std::log(g.topgrid / 1e-8) / 23, 1e-9);
    }
    for (int i = 2; i <= 200; ++i) EXPECT_LT(g.xk2pts(i - 1), g.xk2pts(i));
}

struct FlatCase {
    double z, wage, zown, p, tauw;
    double expected;  // negative: check the interior optimum instead
};

TEST(FlatTaxShare, ClosedFormFloorAndCap) {
    const double alpha = 0.33;
    // Own productivity and price that put the closed form at 0.9995: own
    // term (zown p (1-a)/((1-t) w))^(1/a) / (zown z) = 0.0005.
    const double zown = 0.5, wage = 1.0, tauw = 0.0, z = 2.0;
    const double p = std::pow(0.0005 * zown * z, alpha) * (1.0 - tauw) * wage / (zown * (1.0 - alpha));
    const FlatCase cases[] = {
        {z, wage, zown, p, tauw, 0.999},         // closed form 0.9995: capped
        {1.0, 1.0, 3.0, 2.0, 0.1, 1e-4},         // high own productivity: closed form negative
        {1.0, 1.0, 0.0, 1.0, 0.1, 0.999},        // no own production: all time capped at 0.999
        {0.0, 1.0, 0.0, 1.0, 0.1, 0.999},        // ... also at zero productivity
        {1.0, 1.0, 1.0, 0.0, 0.1, 0.999},        // own good worth nothing
        {1.5, 1.2, 0.6, 1.1, 0.2, -1.0},         // interior
        {0.8, 0.9, 0.9, 0.7, 0.0, -1.0},         // interior
    };
    for (const auto& c : cases) {
        const double l = flat_tax_share(c.z, c.wage, c.zown, c.p, c.tauw);
        if (c.expected >= 0.0) {
            EXPECT_EQ(l, c.expected) << "z " << c.z << " zown " << c.zown << " p " << c.p;
        } else {
            ASSERT_GT(l, 1e-4);
            ASSERT_LT(l, 0.999);
            // First-order condition of net market income plus own production.
            const double dv = (1.0 - c.tauw) * c.wage * c.z
                              - c.p * (1.0 - alpha) * std::pow(c.zown * c.z, 1.0 - alpha) * std::pow(1.0 - l, -alpha);
            EXPECT_NEAR(dv, 0.0, 1e-12);
        }
    }
    // A closed form between 0 and 1e-4 is not raised: own term 1 - 5e-5.
    const double p2 = std::pow((1.0 - 5e-5) * zown * z, alpha) * (1.0 - tauw) * wage / (zown * (1.0 - alpha));
    const double l2 = flat_tax_share(z, wage, zown, p2, tauw);
    EXPECT_GT(l2, 0.0);
    EXPECT_LT(l2, 1e-4);
    EXPECT_NEAR(l2, 5e-5, 1e-12);
}

TEST(TimeFoc, ContinuousAndDecreasingAcrossTheThreshold) {
    const double lamprog = 0.9, tauprog = 0.15, alpha = 0.33;
    const double z = 1.3, wage = 0.5, zown = 0.8, p = 0.6;
    Vec par(6);
    par(1) = lamprog * (1.0 - tauprog) * std::pow(z * wage, 1.0 - tauprog);
    par(2) = p * (1.0 - alpha) * std::pow(zown * z, 1.0 - alpha);
    par(3) = tauprog;
    par(4) = alpha;
    par(5) = z * wage;
    par(6) = (1.0 - tauprog) * lamprog;
    const double lbar = std::pow(par(6), 1.0 / tauprog) / par(5);
    ASSERT_GT(lbar, 0.0);
    ASSERT_LT(lbar, 1.0);
    double fl, dfl, fh, dfh;
    timefoc(lbar, fl, dfl, par);
    timefoc(std::nextafter(lbar, 1.0), fh, dfh, par);
    EXPECT_NEAR(fl, fh, 1e-12);
    // Derivatives match finite differences on both branches.
    for (double l : {0.3 * lbar, 0.5 * (lbar + 1.0)}) {
        double f, df, f1, df1, f0, df0;
        const double h = 1e-6;
        timefoc(l, f, df, par);
        timefoc(l + h, f1, df1, par);
        timefoc(l - h, f0, df0, par);
        EXPECT_NEAR(df, (f1 - f0) / (2 * h), 1e-5 * std::fabs(df));
        EXPECT_LT(df, 0.0);
    }
}

TEST_F(IncFixture, ProgressiveShareSolvesTheFirstOrderCondition) {
    s.par.tax.progtax = 1;
    s.par.tax.lamprog = 0.8;
    s.par.tax.tauprog = 0.2;
    incprocess(s, 0.3);
    const double alpha = 0.33;
    int interior = 0;
    for (int i = 1; i <= 11; ++i) {
        struct T {
            double z, wage, zown, p, l;
        };
        for (const T t : {T{s.inc.xzptsu(i), s.pr.w, s.par.zs, s.pr.ps, s.inc.lmu(i)},
                          T{s.inc.xzptsr(i), s.pr.wf, s.par.za, s.pr.pa, s.inc.lmr(i)}}) {
            ASSERT_GE(t.l, 0.0);
            ASSERT_LE(t.l, 0.9999);
            if (t.l <= 1e-6 || t.l >= 0.9999) continue;
            ++interior;
            // Net market income plus own production is flat at the chosen share.
            auto v = [&](double l) {
                return net_labour_income(s, t.z * t.wage * l, 0.0) + t.p * std::pow(t.zown * t.z * (1.0 - l), 1.0 - alpha);
            };
            const double h = 1e-6;
            EXPECT_NEAR((v(t.l + h) - v(t.l - h)) / (2 * h), 0.0, 1e-6) << "state " << i;
        }
    }
    EXPECT_GT(interior, 10);
    // The block of the last root search is the rural top state's.
    EXPECT_DOUBLE_EQ(s.inc.focpar(5), s.inc.xzptsr(11) * s.pr.wf);
    EXPECT_EQ(s.inc.focpar(4), 0.33);
}

TEST_F(IncFixture, PerStateIncomes) {
    s.par.trf.transfer_rate = 0.5;
    incprocess(s, 0.3);
    const double alpha = 0.33;
    for (int i = 1; i <= 11; ++i) {
        const double cut = (i % 2 == 1) ? 0.5 : 1.0;
        EXPECT_EQ(s.sinc.ymktu(i), s.inc.xzptsu(i) * s.pr.w * s.inc.lmu(i));
        EXPECT_EQ(s.sinc.ymktr(i), s.inc.xzptsr(i) * s.pr.wf * s.inc.lmr(i));
        EXPECT_DOUBLE_EQ(s.sinc.yothu(i), 0.07 * cut + 1.1 * std::pow(0.6 * s.inc.xzptsu(i) * (1.0 - s.inc.lmu(i)), 1.0 - alpha));
        EXPECT_DOUBLE_EQ(s.sinc.yothr(i), 0.05 * cut + 0.9 * std::pow(0.5 * s.inc.xzptsr(i) * (1.0 - s.inc.lmr(i)), 1.0 - alpha));
        EXPECT_EQ(s.sinc.ytotu(i), s.sinc.yothu(i) + s.sinc.ymktu(i));
        EXPECT_EQ(s.sinc.ytotr(i), s.sinc.yothr(i) + s.sinc.ymktr(i));
        // The per-state total income is the total-income routine's at the chosen share.
        double iu = 0, ir = 0;
        incomeu(s, iu, s.par.tax.tauw, s.pr.w, s.inc.xzptsu(i), s.pr.ps, s.inc.lmu(i), s.par.zs, 0.33, 1.0, s.pr.re, i);
        incomer(s, ir, s.par.tax.tauw, s.pr.wf, s.inc.lmr(i), s.pr.pa, s.inc.xzptsr(i), s.par.za, 1.0, 0.33, 1.0, s.pr.re, i);
        EXPECT_NEAR(iu, s.sinc.yothu(i) + (1.0 - 0.1) * s.sinc.ymktu(i), 1e-14);
        EXPECT_NEAR(ir, s.sinc.yothr(i) + (1.0 - 0.1) * s.sinc.ymktr(i), 1e-14);
    }
}

TEST_F(IncFixture, StateIncomeGiniSortsIncomesFirst) {
    // A large universal transfer that odd states lose entirely makes even
    // states richer than the odd states above them.
    s.par.trf.tu = 2.0;
    s.par.trf.tr = 2.0;
    s.par.trf.transfer_rate = 1.0;
    incprocess(s, 0.3);
    ASSERT_GT(s.sinc.ytotu(2), s.sinc.ytotu(3));
    EXPECT_NEAR(s.istats.giniu, sorted_gini(s.inc.piu, s.sinc.ytotu), 1e-13);
    EXPECT_NEAR(s.istats.ginir, sorted_gini(s.inc.pir, s.sinc.ytotr), 1e-13);
    // The Gini of the unsorted state order would differ.
    double unsorted = 0.0;
    {
        double total = 0.0, f = 0.0, l = 0.0;
        for (int i = 1; i <= 11; ++i) total += s.inc.piu(i) * s.sinc.ytotu(i);
        for (int i = 1; i <= 11; ++i) {
            f += s.inc.piu(i);
            l += s.inc.piu(i) * s.sinc.ytotu(i) / total;
            unsorted += 2.0 * s.inc.piu(i) * (f - l);
        }
    }
    EXPECT_GT(std::fabs(unsorted - s.istats.giniu), 1e-3);
    EXPECT_GT(s.istats.giniu, 0.0);
}

TEST_F(IncFixture, IncomeStatistics) {
    s.par.lowz_cut = 1.0;  // the five lowest urban states earn nothing in the market
    s.par.tax.progtax = 1;
    incprocess(s, 0.3);
    const stateinc& si = s.sinc;
    const incproc& ip = s.inc;
    double num = 0, den = 0, su = 0, sr = 0;
    for (int i = 1; i <= 11; ++i) {
        if (si.ymktu(i) > 1e-8) {
            num += si.ymktu(i) * ip.piu(i) * 0.4;
            den += ip.piu(i) * 0.4;
        }
        if (si.ymktr(i) > 1e-8) {
            num += si.ymktr(i) * ip.pir(i) * 0.5;
            den += ip.pir(i) * 0.5;
        }
        su += si.ytotu(i) * ip.piu(i);
        sr += si.ytotr(i) * ip.pir(i);
    }
    EXPECT_EQ(si.ymktu(1), 0.0);
    EXPECT_NEAR(s.istats.MEANINC, num / den, 1e-13);
    const double pu = std::accumulate(ip.piu.raw().begin(), ip.piu.raw().end(), 0.0);
    const double pr = std::accumulate(ip.pir.raw().begin(), ip.pir.raw().end(), 0.0);
    EXPECT_NEAR(s.istats.meanytu, su / pu, 1e-13);
    EXPECT_NEAR(s.istats.meanytr, sr / pr, 1e-13);
    const double m = (0.4 * su / pu + 0.5 * sr / pr) / 0.9;
    EXPECT_NEAR(s.istats.meanyt, m, 1e-13);
    double vu = 0, vr = 0;
    for (int i = 1; i <= 11; ++i) {
        vu += ip.piu(i) * (si.ytotu(i) - m) * (si.ytotu(i) - m);
        vr += ip.pir(i) * (si.ytotr(i) - m) * (si.ytotr(i) - m);
    }
    EXPECT_NEAR(s.istats.varyt, (0.5 * vr / pr + 0.4 * vu / pu) / 0.9, 1e-13);
}

TEST_F(IncFixture, NoOwnFarmingSendsRuralWorkersToTheMarket) {
    // Flat tax with an own-farm productivity of 0: the capped share, not NaN.
    s.par.za = 0.0;
    incprocess(s, 0.3);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_EQ(s.inc.lmr(i), 0.999);
        const double cut = i % 2 == 1 ? 1.0 - 0.2 : 1.0;
        EXPECT_DOUBLE_EQ(s.sinc.yothr(i), 0.05 * cut);  // transfer only
    }
    EXPECT_TRUE(std::isfinite(s.istats.ginir));
    EXPECT_TRUE(std::isfinite(s.istats.varyt));
}

TEST_F(IncFixture, NoEarnersGivesNaNMeanIncome) {
    s.pr.w = 0.0;
    s.pr.wf = 0.0;
    incprocess(s, 0.3);
    EXPECT_TRUE(std::isnan(s.istats.MEANINC));
}

TEST_F(IncFixture, MeansTestedCapOnMarketTime) {
    s.par.trf.tr_type = 2;
    s.par.trf.transfer_rate = 0.0;
    s.par.trf.tr_phaseout = 0.4;
    s.par.trf.tu = 1.5;
    s.par.trf.tr = 1.5;
    // The candidate share puts gross market income at tr_phaseout * povfrac
    // = 0.4, while the means test caps it at 0.4 * pa: with pa = 0.9 the
    // candidate misses the transfer and never pays more; with pa = 1.2 it
    // keeps the transfer and wins in some states.
    for (const double pa : {0.9, 1.2}) {
        s.pr.pa = pa;
        incprocess(s, 0.3);
        int capped = 0, kept = 0;
        for (int i = 1; i <= 11; ++i) {
            const double l = flat_tax_share(s.inc.xzptsu(i), s.pr.w, s.par.zs, s.pr.ps, s.par.tax.tauw);
            const double lcap = 0.4 * 1.0 / (s.inc.xzptsu(i) * s.pr.w);
            if (lcap < l) {
                double a = 0, b = 0;
                incomeu(s, a, 0.1, 1.0, s.inc.xzptsu(i), 1.1, l, 0.6, 0.33, 1.0, 0.03, i);
                incomeu(s, b, 0.1, 1.0, s.inc.xzptsu(i), 1.1, lcap, 0.6, 0.33, 1.0, 0.03, i);
                EXPECT_EQ(s.inc.lmu(i), a < b ? lcap : l) << i;
                capped += a < b;
            } else {
                EXPECT_EQ(s.inc.lmu(i), l) << i;  // lcap >= l: not compared
                ++kept;
            }
        }
        EXPECT_GT(kept, 0);
        if (pa < 1.0) {
            EXPECT_EQ(capped, 0);
        } else {
            EXPECT_GT(capped, 0);
        }
    }
}

TEST_F(IncFixture, MeansTestedCapOnRuralMarketTime) {
    // The rural twin: the candidate share comes from the rural wage and the
    // comparison from the rural total income (own farming at the food price).
    s.par.trf.tr_type = 2;
    s.par.trf.transfer_rate = 0.0;
    s.par.trf.tr_phaseout = 0.4;
    s.par.trf.tu = 1.5;
    s.par.trf.tr = 1.5;
    s.pr.pa = 1.2;
    incprocess(s, 0.3);
    int capped = 0, kept = 0;
    for (int i = 1; i <= 11; ++i) {
        const double z = s.inc.xzptsr(i);
        const double l = flat_tax_share(z, s.pr.wf, s.par.za, s.pr.pa, s.par.tax.tauw);
        const double lcap = 0.4 * 1.0 / (z * 0.8);
        if (lcap < l) {
            double a = 0, b = 0;
            incomer(s, a, 0.1, 0.8, l, 1.2, z, 0.5, 1.0, 0.33, 1.0, 0.03, i);
            incomer(s, b, 0.1, 0.8, lcap, 1.2, z, 0.5, 1.0, 0.33, 1.0, 0.03, i);
            EXPECT_EQ(s.inc.lmr(i), a < b ? lcap : l) << i;
            capped += a < b;
        } else {
            EXPECT_EQ(s.inc.lmr(i), l) << i;
            ++kept;
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(capped, 0);
}

TEST_F(IncFixture, FlatTaxConsoleAndAverageTaxRates) {
    incprocess(s, 0.3);
    const auto ls = lines();
    ASSERT_EQ(ls.size(), 22u);
    const std::string bar = " !" + std::string(78, '-');
    for (std::size_t k = 0; k < ls.size(); k += 2) {
        EXPECT_EQ(ls[k], bar);
        EXPECT_EQ(ls[k + 1], " progtax is           0");
    }
    for (int i = 1; i <= 11; ++i) {
        EXPECT_EQ(s.sinc.avtaxu(i), 0.1);
        EXPECT_EQ(s.sinc.avtaxr(i), 0.1);
    }
}

TEST_F(IncFixture, ProgressiveConsoleAndAverageTaxRates) {
    s.par.tax.progtax = 1;
    incprocess(s, 0.3);
    const auto ls = lines();
    // Per state: the bar, progtax, two fixed lines, and the threshold line,
    // whose last number wraps onto a second line.
    ASSERT_EQ(ls.size(), 66u);
    const double ybar = zero_tax_threshold(s);
    for (int i = 1; i <= 11; ++i) {
        const std::size_t k = 6 * (i - 1);
        EXPECT_EQ(ls[k + 1], " progtax is           1");
        // Fixed lines: four fields of 24 columns, no leading blank.
        ASSERT_EQ(ls[k + 2].size(), 96u);
        ASSERT_EQ(ls[k + 3].size(), 96u);
        EXPECT_DOUBLE_EQ(std::stod(ls[k + 2].substr(0, 24)), std::round(s.inc.pir(i) * 1e10) / 1e10);
        EXPECT_EQ(ls[k + 4].rfind(" progtax, aux_ybar, aux_gross           1", 0), 0u);
        EXPECT_NEAR(std::stod(ls[k + 4].substr(42)), ybar, 1e-13);
        EXPECT_NEAR(std::stod(ls[k + 5]), s.sinc.ymktu(i), 1e-13 * (1.0 + s.sinc.ymktu(i)));
        const double g = s.sinc.ymktu(i);
        const double n = g <= ybar ? g : net_labour_income(s, g, 0.0);
        EXPECT_DOUBLE_EQ(s.sinc.avtaxu(i), (g - n) / std::max(g, 1e-5));
        EXPECT_NEAR(std::stod(ls[k + 3].substr(72, 24)), g, 1e-10);
        EXPECT_NEAR(std::stod(ls[k + 3].substr(24, 24)), s.sinc.avtaxu(i), 1e-10);
    }
    // progtax 2: the zero-tax test still applies to the average rate.
    oss.str("");
    s.par.tax.progtax = 2;
    s.par.tax.lamprog = 1.2;  // a high threshold: many states below it
    incprocess(s, 0.3);
    const double ybar2 = zero_tax_threshold(s);
    int below = 0;
    for (int i = 1; i <= 11; ++i) {
        if (s.sinc.ymktr(i) <= ybar2) {
            EXPECT_EQ(s.sinc.avtaxr(i), 0.0);
            ++below;
        }
    }
    EXPECT_GT(below, 0);
}

}  // namespace
}  // namespace oilgem
