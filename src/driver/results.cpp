#include "driver/results.hpp"

#include <cmath>
#include <filesystem>
#include <vector>

#include "driver/paramvec.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

constexpr double kNaNMark = -3.1415;
constexpr double kCap = 1e11;

void write_column(const State& s, const char* name, const Vec& v, int decimals, double (*transform)(double)) {
    textio::OutputFile f(textio::file_name(s.cal.outdir, name));
    std::vector<textio::Item> items;
    for (int i = 1; i <= v.size(); ++i) items.emplace_back(transform ? transform(v(i)) : v(i));
    f.write({textio::reals(1, 35, decimals)}, items);
    f.close();
}

}  // namespace

double match_value(double v) { return std::isnan(v) ? kNaNMark : v; }

double capped_value(double v) {
    if (std::isnan(v)) return kNaNMark;
    return v < kCap ? v : kCap;
}

void remove_completion_marker(const State& s) {
    const std::string path = textio::file_name(s.cal.outdir, "fortran_done.txt");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (std::filesystem::exists(path)) throw textio::FileError(textio::kErrOpenFailure, path, "cannot remove the old completion marker");
}

void write_result_files(State& s) {
    const auto& c = s.cal;
    {
        textio::OutputFile f(textio::file_name(c.outdir, "match.txt"));
        std::vector<textio::Item> items;
        for (int i = 1; i <= 37; ++i) {
            items.emplace_back(match_value(c.calidata(i)));
            items.emplace_back(match_value(c.calimodel(i)));
        }
        f.write({textio::reals(2, 35, 10)}, items);
        f.close();
    }

    write_back_parameters(s);
    write_column(s, "input_vec_out.txt", c.input_vec, 10, capped_value);

    write_column(s, "allstats.txt", s.rep.allstats, 12, capped_value);
    write_column(s, "summary.txt", s.rep.summary, 12, nullptr);
    write_column(s, "gdp_account.txt", s.rep.gdp_account, 12, nullptr);

    // The completion marker vouches for every result file, so it is written
    // only after all of them are complete and closed: a script that waits
    // for it never reads a half-written file, and a failure in any of them
    // (which throws) leaves no marker behind.
    {
        textio::OutputFile f(textio::file_name(c.outdir, "fortran_done.txt"));
        f.write({textio::ints(1, 1)}, {std::int64_t{1}});
        f.close();
    }

    s.out.line() << "and the infragain is" << s.par.infra.infragain.raw();
}

}  // namespace oilgem
