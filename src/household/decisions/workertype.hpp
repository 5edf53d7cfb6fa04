// The two kinds of worker household, urban and rural, described once: where
// each keeps its income process, decision rules, aggregates, tables and
// statistics in the shared records, how its programme differs, and the
// names of its files and console labels. Every routine that serves both
// kinds takes this description; only the steps that one kind alone takes
// look at `kind`.
#pragma once

#include "household/decisions/budget.hpp"
#include "state/state.hpp"

namespace oilgem {

enum class worker { urban, rural };

struct worker_type {
    worker kind;

    // Income process and prices of the kind's market and own production.
    const Mat& chain;           // productivity chain Pu / Pr, row = current state
    const Vec& invariant;       // its invariant distribution piu / pir
    const Vec& productivity;    // xzptsu / xzptsr
    const Vec& market_time;     // market-time shares lmu / lmr
    const double& wage;         // w / wf
    const double& own_productivity;  // zs (own services) / za (own farming)
    const double& own_price;         // ps / pa
    int transfer_household;          // household type of the transfer schedule: 2 / 1
    const double& population;        // muu / mur

    // Decision rules and the programme's work arrays (24 x 11).
    Mat& value;
    Mat& kprime;
    Mat& food;
    Mat& manufactures;
    Mat& services;
    Mat& market_work;
    Mat& ev;          // expected continuation value
    Mat& dev;         // its slopes along the asset grid
    Mat& value_old;   // value of the previous sweep
    Mat& kprime_old;  // next-period assets of the previous sweep

    // How the programme differs.
    double corner_point;  // a' at which the sign of the Euler residual decides the corner
    bool stop_on_value;   // the sweeps also end once the value has settled

    // Aggregates per household of the kind (hhagg).
    double& agg_food;
    double& agg_services;
    double& agg_manufactures;
    double& agg_market_time;
    double& agg_kprime;
    double& agg_wage_income;
    double& agg_transfers;
    double& transfer_recipients;

    // (value, mass) tables (hhtables).
    Mat& expenditure_table;
    Mat& food_table;
    Mat& capital_table;

    // Statistics (hhstat).
    double& progressive_tax;
    double& effective_labour;
    Vec& humanitarian_aid;
    double& mean_cash;
    double& cash_sd;
    double& mean_saving_rate;
    double& saving_rate_sd;
    double& corr_wealth_saving_rate;
    double& saving_rate_min;
    double& saving_rate_max;
    Vec& expenditure_shares;
    double& corr_food_wealth;
    double& tenth_percentile;   // tenthKu / tenthKr
    double& share_bottom_tenth; // shrk10u / shr10r
    double& ninetieth_percentile;  // nintyKu / nintyKr
    double& share_top_tenth;    // shrk90u / shr90r

    // File names and console labels.
    const char* mass_failure;         // "failed urban" / "failed rural"
    const char* food_file;            // pdf_foodcons_u.txt / pdf_foodcons_r.txt
    const char* long_rules_file;      // urban_decrules_long.txt / rural_decrules_long.txt
    const char* bottom_level_label;   // the level search's bottom tenth
    const char* top_level_label;      // its top tenth
    const char* capital_table_label;  // before the capital table's percentiles
    const char* bottom_tenth_label;
    const char* top_tenth_label;
    const char* deallocating_label;
};

// The description of one kind of worker household in the state s.
worker_type worker_type_of(State& s, worker kind);

// Cash on hand of a household of type w in state i, with the state's
// market-time share of the income process, as a function of the asset level
// k, for a whole asset grid.
cash_schedule cash_schedule_of(const State& s, const worker_type& w, int i);

// Total income without the asset term of a household of type w in state i
// with market-time share l.
double total_income(const State& s, const worker_type& w, double l, int i);

}  // namespace oilgem
