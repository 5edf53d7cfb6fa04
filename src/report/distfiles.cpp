#include <string>
#include <vector>

#include "report/report_steps.hpp"
#include "textio/files.hpp"

namespace oilgem::report {

namespace {

// The largest value the files show; larger values and NaN are shown as it.
constexpr double kDistCap = 1e11;

// Rows 1..rows of a (value, mass) table, one line per row: the capped value
// and the mass, each 35 columns wide with 10 decimals; no header line.
void write_dist_file(const State& s, const char* name, const Mat& table, int rows) {
    std::vector<textio::Item> items;
    items.reserve(2 * static_cast<std::size_t>(rows));
    for (int i = 1; i <= rows; ++i) {
        items.emplace_back(capped_dist_value(table(i, 1)));
        items.emplace_back(table(i, 2));
    }
    textio::OutputFile f(textio::file_name(s.cal.outdir, name));
    f.write({textio::reals(2, 35, 10)}, items);
    f.close();
}

}  // namespace

double capped_dist_value(double v) { return v < kDistCap ? v : kDistCap; }

void write_distribution_files(const State& s) {
    write_dist_file(s, "DistCa.txt", s.pool.aggfca, kPooledRows);
    write_dist_file(s, "DistC.txt", s.pool.aggfc, kDistCRows);
}

}  // namespace oilgem::report
