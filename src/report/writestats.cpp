#include "report/writestats.hpp"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "report/narrative.hpp"
#include "report/narrative_stats.hpp"
#include "report/report_steps.hpp"

namespace oilgem {

namespace report {

namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::logic_error(std::string("statistics report: ") + what + " not built by this evaluation");
}

bool is_table(const Mat& a, int rows) { return a.rows() >= rows && a.cols() >= 2; }

bool all_states(std::initializer_list<const Vec*> arrays) {
    for (const Vec* v : arrays)
        if (v->size() < narrative::kStates) return false;
    return true;
}

}  // namespace

void check_report_inputs(const State& s) {
    require(is_table(s.pool.aggfca, kPooledRows), "pooled food table");
    require(is_table(s.pool.aggfc, kPooledRows), "pooled expenditure table");
    require(is_table(s.pool.aggfk3, kCapitalRows), "pooled capital table");
    const incproc& ip = s.inc;
    const stateinc& si = s.sinc;
    require(all_states({&ip.piu, &ip.pir, &ip.lmu, &ip.lmr, &ip.xzptsu, &ip.xzptsr, &ip.xzptsue}),
            "income process");
    require(all_states({&si.ymktu, &si.ymktr, &si.yothu, &si.yothr, &si.avtaxu, &si.avtaxr}), "per-state incomes");
    require(s.cal.calimodel.size() >= kNumSlots, "model moments");
}

}  // namespace report

// The report of one evaluation: percentiles, the two distribution files,
// the summary and statistics vectors, the narrative on the console, and the
// clean-up of the statistics vector. The narrative reads the statistics
// vector before its clean-up, so it prints every value as computed (a NaN
// as NaN), exactly as when each statement computes its own values between
// the filling of the elements.
void writestats(State& s) {
    report::check_report_inputs(s);
    report::pooled_percentiles(s);
    report::write_distribution_files(s);
    report::fill_summary(s);
    report::fill_allstats_economy(s);
    report::fill_allstats_households(s);
    narrative_report(s);
    report::clean_allstats(s.rep.allstats);
}

}  // namespace oilgem
