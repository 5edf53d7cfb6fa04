// Dynamic programmes of the worker households: properties of the decision
// rules (feasible, monotone in assets, Euler equation at interior points,
// corner where saving does not pay), the console log, the sweep count and
// the rural decision-rule file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "household/decisions/budget.hpp"
#include "household/decisions/console_fixture.hpp"
#include "household/decisions/dp_fixture.hpp"
#include "household/decisions/transfer.hpp"
#include "household/decisions/utility.hpp"
#include "household/decisions/vfi.hpp"
#include "household/decisions/worker_names.hpp"
#include "household/decisions/workertype.hpp"
#include "numerics/pchip.hpp"
#include "textio/console.hpp"

namespace oilgem {
namespace {

// Cash on hand of grid point (j, i), computed here with the households' own
// budget routines rather than the programme's worker-type mapping.
double cash(const State& s, worker t, int j, int i) {
    const double k = s.grids.agrid24(j);
    double x = 0.0;
    if (t == worker::urban)
        budgetu(s, x, s.par.tax.tauw, s.pr.w, s.inc.xzptsu(i), s.pr.ps, s.inc.lmu(i), s.par.zs, alphas, 1.0,
                s.pr.re, k, s.par.trf.tu, i);
    else
        budgetr(s, x, s.par.tax.tauw, s.pr.wf, s.inc.lmr(i), s.pr.pa, s.inc.xzptsr(i), s.par.za, 1.0, alphas,
                1.0, s.pr.re, k, s.par.trf.tr, i);
    return x;
}

struct Bundle {
    double ca = 0, cm = 0, cs = 0, u = 0, du = 0;
};
Bundle goods(const State& s, double c) {
    Bundle b;
    utilexp(s, c, b.ca, b.cm, b.cs, s.pr.ps, s.par.gammas, s.par.tax.taua, s.pr.pa, s.par.abar,
            s.par.gammam, s.par.tax.taum, 1.0, b.u, b.du);
    return b;
}

// EV(a', i) and EV'(a', i) of the last sweep's interpolant.
void ev_at(const State& s, const worker_type& r, int i, double ap, double& ev, double& dev) {
    bool skip = true;
    int ierr = 0;
    dpchfd(24, s.grids.agrid24.data(), &r.ev(1, i), &r.dev(1, i), 1, skip, 1, &ap, &ev, &dev,
           ierr);
}

// beta EV'(a') - u'(x - a') with the last sweep's expected value.
double euler_residual(const State& s, const worker_type& r, int i, double x, double ap) {
    double ev = 0, dev = 0;
    ev_at(s, r, i, ap, ev, dev);
    return s.par.beta * dev - goods(s, x - ap).du;
}

void run(State& s, worker t) {
    if (t == worker::urban)
        urbanvfi(s);
    else
        ruralvfi(s);
}

using testfix::lines_of;
// Each run writes rural_decrules.txt into its own scratch directory.
using dpfix::ScratchDir;

// Household type and utility form.
struct Case {
    worker type;
    int nonhom;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << worker_name(c.type) << (c.nonhom == 1 ? ", subsistence utility" : ", utility table");
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.type == worker::urban ? "Urban" : "Rural") +
           (info.param.nonhom == 1 ? "StoneGeary" : "Table");
}

class Programme : public testfix::ConsoleFixture<::testing::TestWithParam<Case>> {
protected:
    ScratchDir dir;
    void SetUp() override { dpfix::set_programme(s, dir, GetParam().nonhom); }
};

TEST_P(Programme, RulesAreFeasibleMonotoneAndSolveTheEulerEquation) {
    const worker t = GetParam().type;
    run(s, t);
    const worker_type r = worker_type_of(s, t);
    const double pa_c = (s.par.tax.taua + 1.0) * s.pr.pa;
    const double pm_c = s.par.tax.taum + 1.0;
    int interior = 0, corners = 0;
    for (int i = 1; i <= 11; ++i) {
        for (int j = 1; j <= 24; ++j) {
            SCOPED_TRACE(::testing::Message() << "j=" << j << " i=" << i);
            const double x = cash(s, t, j, i);
            const double ap = r.kprime(j, i);
            ASSERT_GE(ap, 0.0);
            ASSERT_LT(ap, x);
            // Non-decreasing in assets, up to the root tolerance 1e-6.
            if (j > 1) {
                EXPECT_GE(ap, r.kprime(j - 1, i) - 1e-6);
            }

            const double c = x - ap - 1e-24;
            const Bundle b = goods(s, c);
            EXPECT_EQ(r.food(j, i), b.ca);
            EXPECT_EQ(r.manufactures(j, i), b.cm);
            EXPECT_EQ(r.services(j, i), b.cs);
            EXPECT_NEAR(pa_c * b.ca + pm_c * b.cm + s.pr.ps * b.cs, c, 1e-4 * c);
            EXPECT_EQ(r.market_work(j, i), r.market_time(i));

            // The value is the period utility plus the discounted
            // continuation at the choice.
            double ev = 0, dev = 0;
            ev_at(s, r, i, ap, ev, dev);
            EXPECT_DOUBLE_EQ(r.value(j, i), b.u + s.par.beta * ev);

            // Corner exactly where the first unit of saving does not pay.
            const double r0 = euler_residual(s, r, i, x, r.corner_point);
            if (r0 > 0.0) {
                ++interior;
                EXPECT_GT(ap, 0.0);
                EXPECT_LE(std::fabs(euler_residual(s, r, i, x, ap)), 1e-4 * b.du);
            } else {
                ++corners;
                EXPECT_EQ(ap, 0.0);
            }
        }
    }
    // The fixture has interior points in every case, and corners (low
    // states at low assets) under the subsistence utility.
    EXPECT_GT(interior, 0);
    if (s.par.nonhom == 1) {
        EXPECT_GT(corners, 0);
    }
    // The last point solved is the top asset point of the top state.
    EXPECT_EQ(s.pt.izcur, 11);
    EXPECT_EQ(s.pt.kcur, s.grids.agrid24(24));
    EXPECT_EQ(s.pt.budget, cash(s, t, 24, 11));
    // A well-posed problem needs no unbracketed search.
    EXPECT_EQ(oss.str().find("root must be bracketed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothHouseholdsBothUtilities, Programme,
                         ::testing::Values(Case{worker::urban, 1}, Case{worker::rural, 1},
                                           Case{worker::urban, 0}, Case{worker::rural, 0}),
                         case_name);

// Largest |Vold - V| of the urban arrays over the points below the top one,
// and over the top points alone.
void value_changes(const State& s, double& below_top, double& top) {
    below_top = 0.0;
    top = 0.0;
    for (int i = 1; i <= 11; ++i) {
        for (int j = 1; j <= 23; ++j)
            below_top = std::max(below_top, std::fabs(s.urb.vuold(j, i) - s.urb.optvu(j, i)));
        top = std::max(top, std::fabs(s.urb.vuold(24, i) - s.urb.optvu(24, i)));
    }
}

class Urban : public testfix::ConsoleFixture<> {
protected:
    void SetUp() override { dpfix::set_baseline(s); }
};

// With a low discount factor the policy settles well within the limit.
TEST_F(Urban, ConsoleLog) {
    s.par.beta = 0.7;
    urbanvfi(s);
    const std::vector<std::string> lines = lines_of(oss.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " exponent of the ces sigut" + textio::freeform_double(1.5));
    // The closing record: label, the last value change, 0, the sweep
    // counter; the fourth number (the limit 20) does not fit on the line.
    const std::string label = " finish vmxdif redo ite mxiter";
    ASSERT_EQ(lines[1].size(), label.size() + 24 + 12 + 12);
    EXPECT_EQ(lines[1].substr(0, label.size()), label);
    EXPECT_EQ(lines[1].substr(label.size() + 24, 12), textio::freeform_int32(0));
    const int iter = std::stoi(lines[1].substr(label.size() + 36, 12));
    EXPECT_GT(iter, 2);
    EXPECT_LT(iter, 20);
    EXPECT_EQ(lines[2], textio::freeform_int32(20));
    EXPECT_EQ(oss.str().substr(oss.str().size() - 2), "\r\n");
    // The value change shown is the largest below the top asset point.
    double below_top = 0, top = 0;
    value_changes(s, below_top, top);
    EXPECT_EQ(lines[1].substr(label.size(), 24), textio::freeform_double(below_top));
}

// A stop test that never holds: 19 sweeps, the counter ends at 20.
TEST_F(Urban, SweepLimit) {
    s.hhs.tol = -1.0;
    urbanvfi(s);
    const std::vector<std::string> lines = lines_of(oss.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(30 + 24), textio::freeform_int32(0) + textio::freeform_int32(20));
    EXPECT_EQ(lines[2], textio::freeform_int32(20));
    // The top asset point, where the interpolant extrapolates, changes
    // most, yet the change shown leaves it out.
    double below_top = 0, top = 0;
    value_changes(s, below_top, top);
    EXPECT_GT(top, below_top);
    EXPECT_EQ(lines[1].substr(30, 24), textio::freeform_double(below_top));
}

// A stop test that holds after any sweep still runs one sweep, which
// leaves the closed-form start in the previous-sweep arrays.
TEST_F(Urban, OneSweepKeepsTheClosedFormStart) {
    s.hhs.tol = 1e30;
    urbanvfi(s);
    const std::vector<std::string> lines = lines_of(oss.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(30 + 24), textio::freeform_int32(0) + textio::freeform_int32(2));
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            const double x = cash(s, worker::urban, j, i);
            const double a0 = std::max(0.2 * x, s.grids.agrid24(1) + 1e-24);
            EXPECT_EQ(s.urb.kprimeuold(j, i), a0);
            const Bundle b = goods(s, x - a0);
            const double v0 = (-std::pow(b.ca, -1.7) - s.par.gammas * std::pow(b.cs, -1.5) -
                               s.par.gammam * std::pow(b.cm, -1.5)) *
                              (1.0 / (1.0 - s.par.beta));
            EXPECT_EQ(s.urb.vuold(j, i), v0);
        }
}

// The stop tests: the urban sweeps end only once the policy has settled,
// the rural ones once either the policy or the value has. With wages and
// transfers a thousandfold, the first sweep moves the assets by far more
// than the value, so a tolerance between the two changes tells them apart.
class StopTest : public ::testing::Test {
protected:
    static void set_rich_economy(State& s) {
        dpfix::set_baseline_parameters(s);
        s.pr.w *= 1000.0;
        s.pr.wf *= 1000.0;
        s.par.trf.tu *= 1000.0;
        s.par.trf.tr *= 1000.0;
        dpfix::set_baseline_income_process(s);
        s.urb.allocate();
        s.rur.allocate();
    }
    // Largest changes of the last sweep, below the top asset point.
    static void last_changes(const worker_type& r, double& dV, double& dA) {
        dV = 0.0;
        dA = 0.0;
        for (int i = 1; i <= 11; ++i)
            for (int j = 1; j <= 23; ++j) {
                dV = std::max(dV, std::fabs(r.value_old(j, i) - r.value(j, i)));
                dA = std::max(dA, std::fabs(r.kprime_old(j, i) - r.kprime(j, i)));
            }
    }
};

TEST_F(StopTest, UrbanWaitsForThePolicyRuralStopsOnTheValue) {
    for (worker t : {worker::urban, worker::rural}) {
        SCOPED_TRACE(t == worker::urban ? "urban" : "rural");
        ScratchDir dir;
        // One sweep only: the changes of the first sweep.
        std::ostringstream oss1;
        State one{oss1};
        set_rich_economy(one);
        one.cal.outdir = dir.prefix();
        one.hhs.tol = 1e30;
        run(one, t);
        double dV1 = 0, dA1 = 0;
        last_changes(worker_type_of(one, t), dV1, dA1);
        ASSERT_LT(10.0 * dV1, dA1);

        // A tolerance that the value change meets and the policy change does not.
        std::ostringstream oss;
        State s{oss};
        set_rich_economy(s);
        s.cal.outdir = dir.prefix();
        s.hhs.tol = std::sqrt(dV1 * dA1);
        run(s, t);
        const worker_type r = worker_type_of(s, t);
        const worker_type r1 = worker_type_of(one, t);
        bool same_as_one_sweep = true;
        for (int i = 1; i <= 11; ++i)
            for (int j = 1; j <= 24; ++j)
                same_as_one_sweep = same_as_one_sweep && r.value(j, i) == r1.value(j, i) &&
                                    r.value_old(j, i) == r1.value_old(j, i) && r.kprime(j, i) == r1.kprime(j, i);
        if (t == worker::urban) {
            // More sweeps ran; the closing line counts them.
            EXPECT_FALSE(same_as_one_sweep);
            const std::vector<std::string> lines = lines_of(oss.str());
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_NE(lines[1].substr(30 + 24), textio::freeform_int32(0) + textio::freeform_int32(2));
        } else {
            EXPECT_TRUE(same_as_one_sweep);
        }
    }
}

// The start never saves less than just above the bottom of the grid, even
// where a fifth of cash on hand is smaller.
TEST_F(Urban, StartFloorAtTheBottomOfTheGrid) {
    s.hhs.tol = 1e30;
    // A grid whose bottom lies above a fifth of the low states' cash.
    const double bottom = 5.0;
    const double top = s.grids.agrid24(24) + bottom;
    for (int j = 1; j <= 24; ++j) s.grids.agrid24(j) = bottom + (top - bottom) * (j - 1) / 23.0;
    urbanvfi(s);
    int floored = 0;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            const double x = cash(s, worker::urban, j, i);
            EXPECT_GE(s.urb.kprimeuold(j, i), bottom + 1e-24);
            if (0.2 * x < bottom) {
                ++floored;
                EXPECT_EQ(s.urb.kprimeuold(j, i), bottom + 1e-24);
            }
        }
    EXPECT_GT(floored, 0);
}

class HeadTax : public testfix::ConsoleFixture<::testing::TestWithParam<worker>> {
protected:
    ScratchDir dir;
    void SetUp() override { dpfix::set_programme(s, dir, 0); }
};

class Rural : public testfix::ConsoleFixture<> {
protected:
    ScratchDir dir;
    void SetUp() override { dpfix::set_programme(s, dir, 1); }
    std::string rules_file() const {
        std::ifstream in(dir.prefix() + "rural_decrules.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(Rural, ConsoleLog) {
    ruralvfi(s);
    const std::vector<std::string> lines = lines_of(oss.str());
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], " not recycled value function");
    // Every further record is an Euler-error report of an interior point:
    // the label and two numbers on one line, the residual on the next.
    const std::string label = " rur.budget x(1) eulerror";
    ASSERT_EQ(lines.size() % 2, 1u);
    ASSERT_GT(lines.size(), 1u);  // the early sweeps of the fixture have some
    for (std::size_t k = 1; k < lines.size(); k += 2) {
        SCOPED_TRACE(lines[k]);
        ASSERT_EQ(lines[k].size(), label.size() + 48);
        ASSERT_EQ(lines[k].substr(0, label.size()), label);
        ASSERT_EQ(lines[k + 1].size(), 24u);
        const double x = std::stod(lines[k].substr(label.size(), 24));
        const double ap = std::stod(lines[k].substr(label.size() + 24, 24));
        const double r = std::stod(lines[k + 1]);
        EXPECT_GT(ap, 0.0);
        EXPECT_LT(ap, x);
        EXPECT_GT(std::fabs(r), 1e-4);
    }
}

// After one sweep the expected value is the last one left: each message
// of that sweep can be predicted point by point from the Euler residual at
// the rule, and exactly those points must have printed, in solving order.
TEST_F(Rural, EulerErrorMessagesOfOneSweep) {
    s.hhs.tol = 1e30;
    ruralvfi(s);
    const worker_type r = worker_type_of(s, worker::rural);
    std::string expected = " not recycled value function\r\n";
    int messages = 0;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            const double x = cash(s, worker::rural, j, i);
            const double ap = r.kprime(j, i);
            const double r0 = euler_residual(s, r, i, x, 1e-24);
            const double res = r0 > 0.0 ? euler_residual(s, r, i, x, ap) : r0;
            if (std::fabs(res) > 1e-4 && 0.0 < ap && ap < x) {
                ++messages;
                expected += " rur.budget x(1) eulerror" + textio::freeform_double(x) +
                            textio::freeform_double(ap) + "\r\n" + textio::freeform_double(res) +
                            "\r\n";
            }
        }
    EXPECT_GT(messages, 0);
    EXPECT_EQ(oss.str(), expected);
}

// The expectation runs over the row of the current state: with a chain that
// drifts upwards, EV(:, i) = sum over i' of Pr(i, i') V(:, i') of the
// previous sweep, and its slopes are the monotone ones of the grid.
TEST_F(Rural, ExpectationOverTheCurrentStatesRow) {
    Mat P(11, 11, 0.0);
    for (int i = 1; i <= 11; ++i) {
        P(i, i) = 0.8;
        if (i < 11) P(i, i + 1) = 0.15; else P(i, i) += 0.15;
        if (i > 1) P(i, i - 1) = 0.05; else P(i, i) += 0.05;
    }
    s.inc.Pr = P;
    s.hhs.tol = -1.0;
    ruralvfi(s);
    const worker_type r = worker_type_of(s, worker::rural);
    for (int i = 1; i <= 11; ++i) {
        std::vector<double> ev(24, 0.0), dev(24, 0.0);
        for (int ip = 1; ip <= 11; ++ip)
            for (int j = 1; j <= 24; ++j) ev[j - 1] = ev[j - 1] + P(i, ip) * r.value_old(j, ip);
        int ierr = 0;
        dpchim(24, s.grids.agrid24.data(), ev.data(), dev.data(), 1, ierr);
        for (int j = 1; j <= 24; ++j) {
            EXPECT_EQ(r.ev(j, i), ev[j - 1]) << "j=" << j << " i=" << i;
            EXPECT_EQ(r.dev(j, i), dev[j - 1]) << "j=" << j << " i=" << i;
        }
    }
}

TEST_F(Rural, DecisionRuleFile) {
    ruralvfi(s);
    const std::string text = rules_file();
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 265u);
    for (const std::string& l : lines) {
        ASSERT_EQ(l.size(), 328u);
        ASSERT_EQ(l.find('\n'), std::string::npos);
        ASSERT_EQ(l.find('\r'), std::string::npos);
    }
    auto field40 = [](const std::string& h, int k) { return h.substr(8 + 40 * (k - 1), 40); };
    auto right = [](const std::string& t, std::size_t w) { return std::string(w - t.size(), ' ') + t; };
    EXPECT_EQ(lines[0].substr(0, 8), "  iz  ik");
    const char* names[] = {"k", "kprime", "z", "c_a", "c_m", "c_s", "mktwork", "transfer"};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(field40(lines[0], k), right(names[k - 1], 40));

    const rurrules& r = s.rur;
    std::size_t n = 1;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j, ++n) {
            const std::string& l = lines[n];
            SCOPED_TRACE(l);
            EXPECT_EQ(std::stoi(l.substr(0, 4)), i);
            EXPECT_EQ(std::stoi(l.substr(4, 4)), j);
            // 18 decimals in 40 columns.
            EXPECT_EQ(l[8 + 40 - 19], '.');
            const double values[] = {s.grids.agrid24(j), r.kprimer(j, i), s.inc.xzptsr(i),
                                     r.car(j, i), r.cmr(j, i), r.csr(j, i), r.mktworkrr(j, i)};
            for (int k = 1; k <= 7; ++k)
                EXPECT_NEAR(std::stod(field40(l, k)), values[k - 1], 5e-19 + 1e-15 * values[k - 1]);
            // The z column repeats the state's productivity on all its lines.
            EXPECT_EQ(field40(l, 3), field40(lines[1 + 24 * (i - 1)], 3));
            // Universal transfer: the odd asset points get the cut level.
            const double expected = j % 2 == 1 ? s.par.trf.tr * (1.0 - s.par.trf.transfer_rate)
                                               : s.par.trf.tr;
            EXPECT_EQ(std::stod(field40(l, 8)), expected);
        }
}

// Under a means test the transfer column follows the market income of the
// point's rules; the parity of the asset point still decides the cut.
TEST_F(Rural, TransferColumnUnderMeansTest) {
    s.par.trf.tr_type = 2;
    s.par.trf.tr_phaseout = 1.0;  // cap pa * povfrac * 1.0 = 0.45 of market income
    ruralvfi(s);
    const std::vector<std::string> lines = lines_of(rules_file());
    ASSERT_EQ(lines.size(), 265u);
    int paid = 0, unpaid = 0;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            const double y = s.inc.xzptsr(i) * s.pr.wf * s.rur.mktworkrr(j, i);
            const double expected = transfer_amount(s, j, 1, s.par.trf.transfer_rate, y);
            const double got = std::stod(lines[static_cast<std::size_t>(24 * (i - 1) + j)].substr(8 + 40 * 7));
            EXPECT_EQ(got, expected);
            (expected > 0.0 ? paid : unpaid)++;
        }
    EXPECT_GT(paid, 0);
    EXPECT_GT(unpaid, 0);
}

// A head tax (negative transfer) larger than income leaves low states with
// negative cash on hand; under the numerical utility the Euler root then lies
// below 0 or beyond x. Households never borrow and never save more than x.
TEST_P(HeadTax, ChoicesStayBetweenZeroAndCashOnHand) {
    const worker t = GetParam();
    s.par.trf.tr = -1.0;
    s.par.trf.tu = -1.0;
    s.par.trf.transfer_rate = 0.0;
    run(s, t);
    const worker_type r = worker_type_of(s, t);
    int negative = 0;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            SCOPED_TRACE(::testing::Message() << "j=" << j << " i=" << i);
            const double x = cash(s, t, j, i);
            EXPECT_GE(r.kprime(j, i), 0.0);
            if (x < 0.0) {
                ++negative;
                EXPECT_EQ(r.kprime(j, i), 0.0);
            } else {
                EXPECT_LE(r.kprime(j, i), x);
            }
        }
    EXPECT_GT(negative, 0);
}

INSTANTIATE_TEST_SUITE_P(BothHouseholds, HeadTax, ::testing::Values(worker::urban, worker::rural),
                         worker_case_name);

// Households whose cash on hand falls to the subsistence cost: every choice
// stays inside [0, x], and points with cash below subsistence save nothing.
TEST_F(Rural, NearSubsistence) {
    s.par.abar = 0.6;  // subsistence cost (1 + taua) pa abar = 0.594
    ruralvfi(s);
    const double subsistence = (s.par.tax.taua + 1.0) * s.pr.pa * s.par.abar;
    int below = 0;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 24; ++j) {
            const double x = cash(s, worker::rural, j, i);
            const double ap = s.rur.kprimer(j, i);
            EXPECT_GE(ap, 0.0);
            EXPECT_LE(ap, x);
            if (x <= subsistence) {
                ++below;
                EXPECT_EQ(ap, 0.0);
            } else {
                EXPECT_GT(s.rur.car(j, i), s.par.abar);
            }
        }
    EXPECT_GT(below, 0);
}

}  // namespace
}  // namespace oilgem
