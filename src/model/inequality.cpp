// Inequality, poverty and humanitarian aid on the economy-wide pooled
// tables: consumption of the poorest fifth, capital shares, the aid line,
// the food and consumption Ginis, the poverty line and its depth.
#include "model/inequality.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "model/inequality_steps.hpp"
#include "numerics/roots.hpp"
#include "numerics/tables.hpp"

namespace oilgem {

namespace {

const std::string kDashes65(65, '-');

constexpr int kFromBelow = 1;
constexpr int kFromAbove = 2;

// Number of rows whose value lies strictly below the line; a NaN value
// compares false and so never counts.
int rows_below(const Mat& t, double line) {
    int c = 0;
    for (int i = 1; i <= t.rows(); ++i) {
        if (t(i, 1) < line) ++c;
    }
    return c;
}

// Mean of a sorted table with each row's mass spread up to the next value
// and the last row a point mass: the mid-point terms of rows 1 .. n-1, then
// the term of row n.
double table_mean(const Mat& t) {
    const int n = t.rows();
    double m = 0.0;
    for (int i = 1; i <= n - 1; ++i) m = m + 0.5 * (t(i, 1) + t(i + 1, 1)) * t(i, 2);
    return m + t(n, 1) * t(n, 2);
}

// Rows 1 .. nrows of both columns of a table, column after column, as the
// log prints a table section.
std::vector<double> leading_rows(const Mat& t, int nrows) {
    std::vector<double> v;
    v.reserve(static_cast<std::size_t>(2 * nrows));
    for (int j = 1; j <= 2; ++j) {
        for (int i = 1; i <= nrows; ++i) v.push_back(t(i, j));
    }
    return v;
}

std::vector<double> leading_column(const Mat& t, int col, int nrows) {
    std::vector<double> v;
    v.reserve(static_cast<std::size_t>(nrows));
    for (int i = 1; i <= nrows; ++i) v.push_back(t(i, col));
    return v;
}

}  // namespace

double povratef(State& s, const double& z) {
    const Mat& t = s.pool.aggfca;
    const int n = t.rows();
    const int c = rows_below(t, z);
    double rate;
    if (c == 0) {
        rate = 0.0;
    } else if (c == n) {
        rate = 1.0;
    } else {
        // Whole rows below the cut row, then the part of row c below z.
        const double w = (z - t(c, 1)) / (t(c + 1, 1) - t(c, 1));
        double below = 0.0;
        for (int i = 1; i <= c - 1; ++i) below = below + t(i, 2);
        rate = below + w * t(c, 2);
    }
    s.ineq.povrate = rate;
    s.out.line() << "poverty calculation line rate targ:" << z << s.ineq.povrate << s.ineq.povrate_targ;
    return s.ineq.povrate - s.ineq.povrate_targ;
}

double humaidf(State& s, const double& h) {
    const Mat& t = s.pool.aggfca;
    const int n = t.rows();
    const int c = rows_below(t, h);
    Vec& aid = s.stat.humaidurb;
    if (c == 0) {
        aid(1) = 0.0;
        aid(2) = 0.0;
    } else if (c == n) {
        // Everyone receives the gap between the line and their food.
        double gap = 0.0;
        for (int i = 1; i <= n; ++i) gap = gap + t(i, 2) * (h - t(i, 1));
        aid(1) = gap;
        aid(2) = 1.0;
    } else if (c == 1) {
        // The line cuts the lowest row: its whole mass gets the gap, only
        // the part below the line counts as recipients.
        const double w = (h - t(1, 1)) / (t(2, 1) - t(1, 1));
        aid(1) = t(1, 2) * (h - t(1, 1));
        aid(2) = w * t(1, 2);
    } else {
        const double w = (h - t(c, 1)) / (t(c + 1, 1) - t(c, 1));
        double gap = 0.0;
        double recipients = 0.0;
        for (int i = 1; i <= c - 1; ++i) {
            gap = gap + t(i, 2) * (h - t(i, 1));
            recipients = recipients + t(i, 2);
        }
        aid(1) = gap + w * t(c, 2) * (h - t(c, 1));
        aid(2) = recipients + w * t(c, 2);
    }
    return aid(1) / s.nat.output - s.cal.calidata(slot::aid);
}

double povdepthf(State& s, const double& z) {
    const Mat& t = s.pool.aggfca;
    const int n = t.rows();
    const int j = rows_below(t, z);
    if (j == 0) return 0.0;

    const double xj = t(j, 1);
    const double mj = t(j, 2);
    s.out.line() << "J, THE POVLINE AND THE JTH POINT ARE" << std::int32_t{j} << z << xj;

    // The part of row j below z and its food, at the mid-point of x(j) and z.
    // When every row lies below z the last row is a point mass at x(n):
    // all of it is below, at its own value.
    double w;
    double first;
    if (j < n) {
        w = (z - xj) / (t(j + 1, 1) - xj) * mj;
        first = 0.5 * w * (z + xj);
    } else {
        w = mj;
        first = w * xj;
    }
    s.out.line() << "THE FIRST WEIGHT" << w << "SHOULD BE LESS THAN" << mj;

    double total = 0.0;
    for (int i = 1; i <= n; ++i) total = total + t(i, 2);
    s.out.line() << "AND THIS SHOULD ADD UP TO 1" << total;
    s.out.line() << "THE NUMBER OF POINTS UNDER IS J=" << std::int32_t{j};

    double S = first;
    s.out.line() << "INITIAL VALUE OF POVDEPTHF" << S;

    // The whole rows below row j, each at the mid-point of its interval.
    double W = w;
    if (j > 1) {
        double food = 0.0;
        double mass = 0.0;
        for (int i = 1; i <= j - 1; ++i) {
            food = food + (t(i, 1) + t(i + 1, 1)) * t(i, 2);
            mass = mass + t(i, 2);
        }
        S = S + 0.5 * food;
        W = W + mass;
    }
    const double E = S / W;
    s.out.line() << "THE TOTAL OF THE WEIGHTS IS" << W;
    s.out.line() << "THE conditional expected value of X is" << E;
    return (z - E) / z;
}

void poorest_fifth_consumption(State& s) {
    const Mat& fc = s.pool.aggfc;
    const Mat& fca = s.pool.aggfca;
    double thr = 0.0;
    double tail = 0.0;
    // The two fifths are ranked apart: by total expenditure, then by food.
    pctile_share(fc, 0.2, kFromBelow, fc.rows(), thr, tail);
    s.ineq.meanca = tail;
    pctile_share(fca, 0.2, kFromBelow, fca.rows(), thr, tail);
    const double taua = s.par.tax.taua;
    const double pa = s.pr.pa;
    s.ineq.lowca = (1 + taua) * pa * tail;

    s.ineq.consXab = table_mean(fc);
    s.ineq.foodXconsab = pa * (1 + taua) * table_mean(fca);
}

void capital_shares(State& s) {
    const Mat& k = s.pool.aggfk3;
    s.out.line() << kDashes65;
    s.out.line() << "WITH THE NEW SUBROUTINE in TOTAL";
    s.out.line() << "aggfk3" << leading_rows(k, 20);
    s.out.line() << "aggfk3u" << leading_rows(s.tabs.aggfk3u, 20);
    s.out.line() << "aggfk3r" << leading_rows(s.tabs.aggfk3r, 20);

    // The tail of mass 1 from below is the whole table: its mean is the
    // mean capital per household.
    double thr = 0.0;
    double kbar = 0.0;
    pctile_share(k, 1.0, kFromBelow, k.rows(), thr, kbar);

    double kpct10 = 0.0;
    double k10 = 0.0;
    pctile_share(k, 0.1, kFromBelow, k.rows(), kpct10, k10);
    s.ineq.SHRK10 = 0.1 * k10 / kbar;
    s.out.line() << "PERCENTILE 10 AND SHARE TOTAL" << kpct10 << s.ineq.SHRK10 << kbar;

    double kpct90 = 0.0;
    double k90 = 0.0;
    pctile_share(k, 0.9, kFromAbove, k.rows(), kpct90, k90);
    s.ineq.SHRK90 = 0.1 * k90 / kbar;
    s.out.line() << "PERCENTILE 90 AND SHARE TOTAL" << kpct90 << s.ineq.SHRK90;
    s.out.line() << "SHRK10 SHRK90" << s.ineq.SHRK10 << s.ineq.SHRK90;
    s.out.line() << kDashes65;
}

void humanitarian_aid(State& s) {
    const Mat& fca = s.pool.aggfca;
    const std::int32_t solve_here = s.cal.conds_alt(slot::aid);
    s.out.line() << "conds_alt(23)" << solve_here;
    s.out.line() << "HUMANLINE" << s.par.humanline;
    s.out.line() << "aggfca1" << leading_column(fca, 1, 10);
    s.out.line() << "aggfca2" << leading_column(fca, 2, 10);

    if (solve_here == 1) {
        // The line at which aid over output meets its target. The aid record
        // keeps what the search's last trial left.
        s.par.humanline = zbrentnr([&s](const double& h) { return humaidf(s, h); }, 0.0, 10000.0, 1e-7, s.out);
    } else {
        humaidf(s, s.par.humanline);
    }
    s.out.line() << "humanline j humaidurb" << s.par.humanline << std::int32_t{0} << s.stat.humaidurb(1)
                 << s.stat.humaidurb(2);
}

void consumption_ginis(State& s) {
    const Mat& fca = s.pool.aggfca;
    const Mat& fc = s.pool.aggfc;
    // Column 2 (the masses) starts right after the rows of column 1.
    gini(fca.data() + fca.rows(), fca.data(), fca.rows(), s.ineq.GINIFOOD);
    gini(fc.data() + fc.rows(), fc.data(), fc.rows(), s.ineq.GINITOTCE);
}

void poverty_line(State& s) {
    const std::int32_t solve_here = s.cal.conds_alt(slot::poverty_rate);
    s.out.line() << "the conds alt 24 are" << solve_here;
    if (solve_here == 1) {
        s.ineq.povrate_targ = s.cal.calidata(slot::poverty_rate);
        s.out.line() << "calidata 24 are" << s.cal.calidata(slot::poverty_rate);
        auto residual = [&s](const double& z) { return povratef(s, z); };

        // A wide search first, then a tight one around its root.
        s.par.povfrac = zbrentnr(residual, 0.0, 10000.0, 1e-8, s.out);
        double r = povratef(s, s.par.povfrac);
        s.out.line() << "povrate after cali" << r;

        const double p = s.par.povfrac;
        s.par.povfrac = zbrentnr(residual, 0.1 * p, p + p, 1e-16, s.out);
        r = povratef(s, s.par.povfrac);
        s.out.line() << "povrate after cali2" << r;
    } else {
        // The given line; the rate is measured without a target.
        s.ineq.povrate_targ = 0.0;
        povratef(s, s.par.povfrac);
    }
}

void poverty_depth(State& s) {
    s.ineq.povdepth = povdepthf(s, s.par.povfrac);
    s.out.line() << "POVERTY RATE AND POVERTY DEPTH" << s.ineq.povrate << s.ineq.povdepth;
}

void inequality_poverty_aid(State& s) {
    poorest_fifth_consumption(s);
    capital_shares(s);
    humanitarian_aid(s);
    consumption_ginis(s);
    poverty_line(s);
    poverty_depth(s);
}

}  // namespace oilgem
