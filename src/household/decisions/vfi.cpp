// Value-function iteration of the urban and rural worker households.
//
// Both household types run one algorithm: a closed-form starting guess,
// then sweeps that take the expectation of last sweep's value over the
// productivity chain, interpolate it along the asset grid with a monotone
// cubic, and solve every grid point's saving choice from its Euler equation
// beta EV'(a') = u'(x - a'), with a corner at a' = 0 when the first unit of
// saving is not worth it. The household types differ only in the items of
// their worker_type.
#include "household/decisions/vfi.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "household/decisions/transfer.hpp"
#include "household/decisions/utility.hpp"
#include "household/decisions/workertype.hpp"
#include "numerics/pchip.hpp"
#include "numerics/roots.hpp"
#include "textio/files.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

// One call's work: the household type, cash on hand at every grid point
// (fixed within the programme), the interpolant of each state's EV in the
// current sweep and the interval of its last evaluation (successive
// evaluations of a root search lie close together).
struct Programme {
    const worker_type& w;
    expenditure_prices prices{};  // the shared prices and weights
    Mat X{};
    std::vector<hermite_cubics> cubics{};
    int last_interval = 0;
    // Interval hints of the root searches' evaluations: one for the points
    // inside the bracket and one for its upper end, cash on hand, which
    // moves up the grid from point to point while the interior points stay
    // near the root (one hint for both would miss at nearly every switch).
    // The lower end and the corner point lie in the first interval.
    int end_interval = 0;
    int low_interval = 0;
};

struct Goods {
    double ca = 0, cm = 0, cs = 0;  // food, manufactures, services
    double u = 0, du = 0;           // utility and marginal utility of expenditure
};

// The period utility at expenditure c, with the shared prices and weights.
Goods period_utility(const State& s, double c) {
    const modparams& par = s.par;
    Goods g;
    utilexp(s, c, g.ca, g.cm, g.cs, s.pr.ps, par.gammas, par.tax.taua, s.pr.pa, par.abar,
            par.gammam, par.tax.taum, 1.0, g.u, g.du);
    return g;
}

// Cash on hand at every grid point: it depends on the asset level and the
// state alone, so the sweeps read it from this table.
void cash_on_hand_table(const State& s, Programme& p) {
    const Vec& ag = s.grids.agrid24;
    p.X.assign(kDpAssets, kDpStates, 0.0);
    for (int i = 1; i <= kDpStates; ++i) {
        const cash_schedule cash = cash_schedule_of(s, p.w, i);
        for (int j = 1; j <= kDpAssets; ++j) p.X(j, i) = cash.at(ag(j));
    }
}

// The shared prices and weights of the period utility.
expenditure_prices shared_prices(const State& s) {
    const modparams& par = s.par;
    return expenditure_prices_of(s.pr.ps, par.gammas, par.tax.taua, s.pr.pa, par.abar,
                                 par.gammam, par.tax.taum, 1.0);
}

// The expected continuation value EV(a', izcur), from the monotone cubic
// interpolant of the current sweep along the asset grid (extrapolated with
// the last interval's cubic above the top grid point).
double continuation_value(const State& s, Programme& p, double ap) {
    return p.cubics[static_cast<std::size_t>(s.pt.izcur - 1)].value(ap, p.last_interval);
}

// Euler residual R(a') = beta EV'(a') - u'(x - a') at one grid point:
// positive while one more unit of saving is worth more than it costs in
// consumption today. Formed as -u'(x - a') - (-beta EV'(a')). What does
// not change during the point's root search is looked up once: the state's
// interpolant, the discount factor and cash on hand x.
//
// The residual is a function of a' alone, so an argument seen before gives
// the same bits again: the search's first evaluation, at the lower end 0,
// repeats the corner test when the corner point is 0 (urban workers), and
// the rural check of the chosen a' repeats one of the search's points. Both
// are read back from a record of the evaluations instead of recomputed.
class euler_residual {
public:
    euler_residual(const State& s, Programme& p)
        : s_(s),
          p_(p),
          ev_(p.cubics[static_cast<std::size_t>(s.pt.izcur - 1)]),
          neg_beta_(-s.par.beta),
          x_(s.pt.budget),
          x_bits_(bits(s.pt.budget)) {}

    double operator()(double ap) {
        const std::uint64_t key = bits(ap);
        if (count_ > 0 && key == seen_[0].key) return seen_[0].r;  // the corner again
        const double r = compute(ap, key);
        if (count_ < kRecord) seen_[count_++] = {key, r};
        return r;
    }

    // The residual at a' as recorded, or computed when a' was not evaluated.
    double at(double ap) {
        const std::uint64_t key = bits(ap);
        for (int k = 0; k < count_; ++k)
            if (seen_[k].key == key) return seen_[k].r;
        return compute(ap, key);
    }

private:
    static std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

    double compute(double ap, std::uint64_t key) {
        int& hint = key == x_bits_ ? p_.end_interval
                    : ap < ev_lower_bound ? p_.low_interval
                                          : p_.last_interval;
        const double mu = marginal_utility(s_, x_ - ap, p_.prices);
        return -mu - neg_beta_ * ev_.slope(ap, hint);
    }

    // The search's ends and up to 102 evaluations, and the corner first.
    static constexpr int kRecord = 104;
    // Points below this share the lower end's hint (the first interval).
    static constexpr double ev_lower_bound = 1e-12;
    struct seen_point {
        std::uint64_t key;
        double r;
    };
    const State& s_;
    Programme& p_;
    const hermite_cubics& ev_;
    double neg_beta_;
    double x_;
    std::uint64_t x_bits_;
    int count_ = 0;
    seen_point seen_[kRecord];
};

// Closed-form start: save a fifth of cash on hand and value the rest as a
// perpetual stream of a concave function of the goods it buys.
void closed_form_start(State& s, Programme& p) {
    const Vec& ag = s.grids.agrid24;
    const double gammas = s.par.gammas;
    const double gammam = s.par.gammam;
    for (int i = 1; i <= kDpStates; ++i) {
        for (int j = 1; j <= kDpAssets; ++j) {
            const double x = p.X(j, i);
            p.w.kprime(j, i) = std::max(0.2 * x, ag(1) + 1e-24);
            const double c0 = x - p.w.kprime(j, i);
            const Goods g = period_utility(s, c0);
            p.w.value(j, i) = (-std::pow(g.ca, -1.7) - gammas * std::pow(g.cs, -1.5) -
                         gammam * std::pow(g.cm, -1.5)) *
                        (1.0 / (1.0 - s.par.beta));
        }
    }
}

// EV(:, i) = sum over next states i' of P(i, i') Vold(:, i'), and its
// monotone Hermite slopes and interval cubics along the grid, once per
// state and sweep.
void expected_values(State& s, Programme& p) {
    p.w.ev.fill(0.0);
    for (int i = 1; i <= kDpStates; ++i)
        for (int ip = 1; ip <= kDpStates; ++ip)
            for (int j = 1; j <= kDpAssets; ++j)
                p.w.ev(j, i) = p.w.ev(j, i) + p.w.chain(i, ip) * p.w.value_old(j, ip);
    p.cubics.resize(kDpStates);
    for (int i = 1; i <= kDpStates; ++i) {
        int ierr = 0;
        dpchim(kDpAssets, s.grids.agrid24.data(), &p.w.ev(1, i), &p.w.dev(1, i), 1, ierr);
        p.cubics[static_cast<std::size_t>(i - 1)].prepare(kDpAssets, s.grids.agrid24.data(),
                                                      &p.w.ev(1, i), &p.w.dev(1, i));
    }
}

// Solves grid point (j, i): the saving choice, its value and goods.
void solve_point(State& s, Programme& p, int j, int i) {
    s.pt.kcur = s.grids.agrid24(j);
    s.pt.izcur = i;
    s.pt.budget = p.X(j, i);
    const double x = s.pt.budget;
    s.dp.lo = 0.0;
    s.dp.hi = x;

    euler_residual residual(s, p);
    const double r0 = residual(p.w.corner_point);
    double ap = 0.0;
    double r = r0;
    if (r0 > 0.0) {
        ap = zbrentnr([&residual](double a) { return residual(a); }, s.dp.lo, s.dp.hi, 1e-6,
                      s.out);
        // The choice stays in [0, x]: a search whose end values share a sign,
        // or one over [x, 0] when cash on hand is negative, can return a
        // point outside, and households cannot borrow.
        if (ap > x) ap = x;
        if (ap < 0.0) ap = 0.0;
        if (p.w.kind == worker::rural) r = residual.at(ap);
    }
    const double c = x - ap - 1e-24;
    s.dp.aprime = ap;
    s.dp.cons = c;
    // The chosen bundle's utility serves both the objective and the goods.
    const Goods g = period_utility(s, c);
    s.dp.objective = -(g.u + s.par.beta * continuation_value(s, p, ap));
    p.w.value(j, i) = -s.dp.objective;
    p.w.kprime(j, i) = ap;
    p.w.food(j, i) = g.ca;
    p.w.manufactures(j, i) = g.cm;
    p.w.services(j, i) = g.cs;
    p.w.market_work(j, i) = p.w.market_time(i);

    if (p.w.kind == worker::rural && std::fabs(r) > 1e-4 && 0.0 < ap && ap < x)
        s.out.line() << "rur.budget x(1) eulerror" << x << ap << r;
}

// Largest absolute change over the states and the asset points below the
// top one; a change that is not a number is passed over.
double largest_change(const Mat& before, const Mat& after) {
    double d = 0.0;
    for (int i = 1; i <= kDpStates; ++i)
        for (int j = 1; j <= kDpAssets - 1; ++j) {
            const double dij = std::fabs(before(j, i) - after(j, i));
            if (dij > d) d = dij;
        }
    return d;
}

// Rural closing step: the transfers on the grid and the decision-rule file.
void write_rural_rules(State& s) {
    const rurrules& r = s.rur;
    const Vec& ag = s.grids.agrid24;
    Mat& T = s.dp.transfers;
    T.assign(kDpAssets, kDpStates, 0.0);
    for (int j = 1; j <= kDpAssets; ++j)
        for (int i = 1; i <= kDpStates; ++i)
            T(j, i) = transfer_amount(s, j, 1, s.par.trf.transfer_rate,
                                      s.inc.xzptsr(i) * s.pr.wf * r.mktworkrr(j, i));

    using textio::Item;
    textio::OutputFile f(textio::file_name(s.cal.outdir, "rural_decrules.txt"));
    const textio::Layout header{textio::texts(2, 4), textio::texts(8, 40)};
    f.write(header, {Item{std::string("iz")}, Item{std::string("ik")}, Item{std::string("k")},
                     Item{std::string("kprime")}, Item{std::string("z")},
                     Item{std::string("c_a")}, Item{std::string("c_m")},
                     Item{std::string("c_s")}, Item{std::string("mktwork")},
                     Item{std::string("transfer")}});
    const textio::Layout record{textio::ints(2, 4), textio::reals(8, 40, 18)};
    for (int i = 1; i <= kDpStates; ++i)
        for (int j = 1; j <= kDpAssets; ++j)
            f.write(record, {Item{std::int64_t{i}}, Item{std::int64_t{j}}, Item{ag(j)},
                             Item{r.kprimer(j, i)}, Item{s.inc.xzptsr(i)}, Item{r.car(j, i)},
                             Item{r.cmr(j, i)}, Item{r.csr(j, i)}, Item{r.mktworkrr(j, i)},
                             Item{T(j, i)}});
    f.close();
    T.clear();
}

void solve(State& s, Programme p) {
    s.dp = dpstate{};
    cash_on_hand_table(s, p);
    closed_form_start(s, p);
    if (p.w.kind == worker::urban)
        s.out.line() << "exponent of the ces sigut" << s.par.sigut;
    else
        s.out.line() << "not recycled value function";

    const double tol = s.hhs.tol;
    int iter = 1;
    double dV = 1e40;
    double dA = 1e40;
    auto converged = [&] { return dA <= tol || (p.w.stop_on_value && dV <= tol); };
    while (iter < 20 && !converged()) {
        p.w.value_old = p.w.value;
        p.w.kprime_old = p.w.kprime;
        expected_values(s, p);
        for (int i = 1; i <= kDpStates; ++i)
            for (int j = 1; j <= kDpAssets; ++j) solve_point(s, p, j, i);
        dV = largest_change(p.w.value_old, p.w.value);
        dA = largest_change(p.w.kprime_old, p.w.kprime);
        ++iter;
    }

    if (p.w.kind == worker::urban)
        s.out.line() << "finish vmxdif redo ite mxiter" << dV << std::int32_t{0}
                     << std::int32_t{iter} << std::int32_t{20};
    else
        write_rural_rules(s);
}

void run(State& s, worker kind) {
    const worker_type w = worker_type_of(s, kind);
    solve(s, Programme{w, shared_prices(s)});
}

}  // namespace

void urbanvfi(State& s) { run(s, worker::urban); }

void ruralvfi(State& s) { run(s, worker::rural); }

}  // namespace oilgem
