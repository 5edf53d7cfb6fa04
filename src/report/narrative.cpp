// The narrative statistical report: a fixed walk from the households
// (population, market time, incomes, shocks, saving, poverty and aid, prices
// and expenditure shares) to the government (revenue, spending) and a few
// national-accounts checks. Every statement is one free-form record. A value
// that the statistics vector or the model moments already hold is read
// from there (the vector as the report has just filled it, before its
// clean-up, so a NaN prints as NaN); the others are computed from the
// shared records when they are printed. The narrative changes nothing but
// the console.
#include "report/narrative.hpp"

#include <cmath>
#include <cstdint>

#include "report/narrative_stats.hpp"

namespace oilgem {

namespace {

using narrative::revenue_without_oil;
using narrative::state_corr;
using narrative::state_sd;

// Printed where the narrative names a quantity the model does not compute.
constexpr std::int32_t kNotComputed32 = -1;
// The -1 marker exists in a 32-bit and a 64-bit type. Statement 10 prints the 64-bit one, and
// statements 40 and 48 print the 32-bit one.
constexpr std::int64_t kNotComputed64 = -1;

// Statements 1-17: population, market time, incomes and productivity shocks.
void households_and_shocks(State& s, int n) {
    // These are read-only aliases of the shared records. st is the statistics vector as the report
    // has just filled it, read by the statistic's number.
    const modparams& par = s.par;
    const incproc& c = s.inc;
    const Vec& st = s.rep.allstats;
    // narrative_statement sends only 1-17 here. Any other number reaches the default and prints
    // nothing.
    switch (n) {
    case 1:
        // Unlike the other statements here, this one prints parameters: the rural, farm and urban
        // population shares, in that order to match the text.
        s.out.line()
            << "To understand the functioning of our economy and how the policies affect it we will build from the micro to the macro."
            << "The micro decision makers in this economy are the households and the firms. The decisions about occupation and saving are taken by households."
            << "The decisions of hiring labor, renting machines and producing goods taken by firms."
            << "We assume there are three different types of households."
            << "First, worker households (workhoulds) in rural areas who can decide how to split their time working informally or working for a large farmer."
            << "Workhoulds then decide how to use their labor and interest income to save and consume."
            << "The operation of the farm consists of how many employees and machines to employ to produce food and to produce export rural s."
            << "Second, farmtrepreneurs who operate large farms. Farmtrepreneurs decide how to operate their farm and then how much to consume and save out of their income."
            << "Third, urban workhoulds that decide how to split their time between providing services and working as hourly workers for manufacturing companies."
            << "Rural workhoulds, farmtrepreneurs and urban workhoulds comprise" << par.mur << par.muf << "and" << par.muu
            << "of the total household population, respectively.";
        break;
    case 2:
        // The first value is the rural average and the second the urban one. The quoted blank
        // separates the two numbers on the record.
        s.out.line() << "In this scenario, rural and urban workhoulds work an average of" << st(57) << " " << st(58)
                     << " percent of their time in the market, respectively";
        break;
    case 3:
        // These are computed at print time from the state distributions. Market time lmr is
        // weighted by pir, then lmu by piu, each spread taken around that type's own mean.
        s.out.line() << "The standard deviation of market time for these households is" << state_sd(c.lmr, c.pir) << " "
                     << state_sd(c.lmu, c.piu) << "respectively";
        break;
    case 4:
        // Each mean and its SD are adjacent entries of the vector (59 and 60). The same pairing
        // holds for 61-62 and 63-64.
        s.out.line() << "The avg and sd of total income across all workholds is" << st(59) << st(60);
        break;
    case 5:
        s.out.line() << "The avg and sd of nonmarket income across all workholds is" << st(61) << st(62);
        break;
    case 6:
        s.out.line() << "The avg and sd of market income across all workholds is" << st(63) << st(64);
        break;
    case 7: {
        // Rural first, then urban, then the urban-to-rural ratio.
        const double rural = st(66);
        // Entry 66 is read before 65, so the vector is read in reverse index order. For example,
        // rural 2.0 and urban 3.0 print a ratio of 1.5.
        const double urban = st(65);
        s.out.line() << "The avg income of rural and urban workhoulds in smallfarming and smallservices (plus transfers)" << rural
                     << " and " << urban << "with a ratio of " << urban / rural;
        break;
    }
    case 8: {
        // This uses the same reversed pairing as statement 7, with 69 rural and 68 urban.
        const double rural = st(69);
        const double urban = st(68);
        s.out.line() << "The avg income of rural and urban workhoulds from market work is" << rural << " and " << urban
                     << "with a ratio of " << urban / rural;
        break;
    }
    case 9:
        s.out.line() << "For rural workhoulds, ownfarming productivity varies over time because of shocks while their productivity for hourly work is fixed";
        break;
    case 10:
        // The shocks' autocorrelation is not computed.
        s.out.line() << "The min, max, mean, SD and autocorrelation of the smallfarming shocks faced by rural workhoulds is"
                     << st(70) << st(71) << st(72) << st(73) << kNotComputed64 << kNotComputed64;
        break;
    case 11:
        s.out.line() << "The correlation of the smallfarming shocks and the total income of rural workhoulds is" << st(74);
        break;
    case 12:
        s.out.line() << "For urban workhoulds, productivity in smallservices and market work are both affected by shocks.";
        break;
    case 13:
        // These are four consecutive entries, 75-78, in the order min, max, avg, sd.
        s.out.line() << "The urban workhoulds min max avg and sd of the shocks to urban market productivity are" << st(75)
                     << st(76) << st(77) << st(78);
        break;
    case 14:
        // This correlation is computed at print time rather than read. It pairs the urban
        // smallservice shocks xzptsu with the market shocks xzptsue, weighted by the urban
        // distribution piu.
        s.out.line() << "The correlation of smallservice and market shocks is" << state_corr(c.xzptsu, c.xzptsue, c.piu);
        break;
    case 15:
        s.out.line() << "This follows from the fact that the shocks are assumed to be monotone functions of an underlying random variable.";
        break;
    case 16:
        // Statements 16 and 17 read the correlations stored at entries 79 and 80.
        s.out.line() << "Fur urban workholds correlation of shocks to smallservice and total income is" << st(79);
        break;
    case 17:
        s.out.line() << "For urban workholds correlation of shocks to marketwork and total income is" << st(80);
        break;
    default:
        break;
    }
}

// Statements 18-26: saving rates.
void saving(State& s, int n) {
    // Most saving statistics come from the household statistics record, not from the statistics
    // vector.
    const hhstat& h = s.stat;
    switch (n) {
    case 18:
        s.out.line() << "Workholds and farmtrepreneurs save out of their after-tax incomes to finance future consumption and investment";
        break;
    case 19:
        // The printed rate is the price record's re. Statement 71 uses the same rate to pay
        // private capital.
        s.out.line() << "Both of these types of households can save with a return rate of" << s.pr.re;
        break;
    case 20:
        // Next-period assets over cash on hand, per household of the type.
        s.out.line() << "The aggregate saving rate for rural and urban worhkholds are" << s.rep.allstats(81)
                     << s.rep.allstats(82);
        break;
    case 21:
        // The mean and SD of individual saving rates are read as fields of the record, not
        // computed with the narrative statistics.
        s.out.line() << "The average and sd of individual saving rate for rural workholds is" << h.savmeanr << h.srater_sd;
        break;
    case 22:
        s.out.line() << "The correlation of end of period wealth and saving rate for rural workholds is" << h.corr_wealth_srate_r;
        break;
    case 23:
        s.out.line() << "The average and sd of individual saving rate for urban workholds is" << h.savmeanu << h.srateu_sd;
        break;
    case 24:
        s.out.line() << "The correlation of end of period wealth and saving rate for urban workholds is" << h.corr_wealth_srate_u;
        break;
    case 25:
        // The extremes are read from the record, not found with state_min or state_max.
        s.out.line() << "The minimum and maximum saving rates for rural workholds are" << h.srater_min << h.srater_max;
        break;
    case 26:
        s.out.line() << "The minimum and maximum saving rates for urban workholds are" << h.srateu_min << h.srateu_max;
        break;
    default:
        break;
    }
}

// Statements 27-32: poverty and humanitarian aid.
void poverty_and_aid(State& s, int n) {
    const modparams& par = s.par;
    const hhstat& h = s.stat;
    switch (n) {
    case 27:
        // The threshold is printed as the fraction povfrac of average income, not as an amount.
        s.out.line() << "The poverty rate is defined as the share of households with consumption below " << par.povfrac
                     << " of average income.";
        break;
    case 28:
        // This is the pooled rate over both worker types. Statement 32 prints the same value again
        // under its statistics-vector label.
        s.out.line() << "The combined poverty rate is " << s.ineq.povrate;
        break;
    case 29:
        s.out.line() << "Humanitarian aid is provided to bring every workhoulds total consumption up to " << par.humanline
                     << " of average income.";
        break;
    // humaidrur holds the share receiving aid in (1) and the type's average cost in (2). The total
    // scales (2) by the rural mass mur, while the per-household cost is read from entry 98.
    case 30:
        // No aid reaches rural workers: their pair stays (0, 0) and the cost
        // per household prints as 0/0.
        s.out.line() << "Among rural households, a share " << h.humaidrur(1) << " receives humanitarian aid, with total cost "
                     << h.humaidrur(2) * par.mur << " and cost " << s.rep.allstats(98) << " per household.";
        break;
    // The cost per recipient is the type average divided by the share receiving aid. For example,
    // share 0.2, average 0.05 and muu = 0.5 print a total of 0.025 and a cost of 0.25.
    case 31:
        s.out.line() << "Among urban households, a share " << h.humaidurb(1) << " receives humanitarian aid, with total cost "
                     << h.humaidurb(2) * par.muu << " and cost " << h.humaidurb(2) / h.humaidurb(1) << " per household.";
        break;
    case 32:
        s.out.line() << "povrateab in the allstats" << s.ineq.povrate;
        break;
    default:
        break;
    }
}

// Statements 33-37: prices, expenditure shares and food.
void prices_and_food(State& s, int n) {
    const hhstat& h = s.stat;
    switch (n) {
    case 33:
        s.out.line() << "The prices of agriculture manufacturing and services are" << s.pr.pa << pm << s.pr.ps;
        break;
    case 34:
        // raw() prints the whole vector of expenditure shares on one record.
        s.out.line() << "The average expenditure shares for rural workhoulds are" << h.expsharer.raw();
        break;
    case 35:
        s.out.line() << "The average expenditure shares for urban workhoulds are" << h.expshareu.raw();
        break;
    case 36:
        // Statements 36 and 37 read correlations already held in the household statistics record.
        s.out.line() << "The correlation between food consumption and end-of-period wealth for rural workhoulds is" << h.corr_food_wealth_r;
        break;
    case 37:
        s.out.line() << "The correlation between food consumption and end-of-period wealth for urban workhoulds is" << h.corr_food_wealth_u;
        break;
    default:
        break;
    }
}

// Statements 38-48: taxes and government revenue.
void taxes_and_revenue(State& s, int n) {
    // Statements 38-48 read the vector entries 110-119, plus entry 21 for statement 45.
    const Vec& st = s.rep.allstats;
    switch (n) {
    case 38:
        // VAT and labour tax paid by worker households, share of revenue.
        s.out.line() << "The share of fiscal revenue paid by workholds is" << st(110);
        break;
    case 39:
        s.out.line() << "The tax revenue paid by rural and urban workholds is" << st(111) << st(112);
        break;
    case 40:
        s.out.line() << "The average tax burden of rural and urban workholds, as a share of their end-of-period wealth, is" << kNotComputed32;
        break;
    case 41:
        s.out.line() << "To understand the government sector we first look at its budgetary constraint and then look at its economic functions: provision of enterprise services and building infrastructure.";
        break;
    case 42:
        s.out.line() << "We now look at the efficiency with which the taxes are collected. This follows from the parameterization chosen:";
        break;
    case 43:
        // This share is computed here rather than read from the vector. It adds the vattax0,
        // personal and business taxes and divides by output, so 10 + 5 + 5 over 100 prints 0.2.
        s.out.line() << "Under these instruments, total government revenue as a share of GDP is equal to"
                     << revenue_without_oil(s.gov) / s.nat.output;
        break;
    case 44:
        // Households come first, then firms: entries 113 and 114.
        s.out.line() << "The breakdown of revenue by households and firms is" << st(113) << st(114);
        break;
    case 45:
        s.out.line() << "VAT revenue as a share of GDP is" << st(21);
        break;
    case 46:
        // Urban comes first, then rural: entries 115 and 116.
        s.out.line() << "The breakdown of public revenue from households can be broken down by urban, rural VAT"
                     << st(115) << st(116);
        break;
    case 47:
        // Agricultural comes first, then manufacturing: entries 118 and 119.
        s.out.line() << "The breakdown of public revenue from households can be broken down by agricultural and manufacturing VAT"
                     << st(118) << st(119);
        break;
    // The first value is the per-farm tax aggtf scaled by the farm mass muf, over output. The
    // third is read from the calibration moments, not from the vector.
    case 48:
        // The large farms' two activities are not told apart here; the
        // manufacturing business tax over output is the model's moment.
        s.out.line() << "The breakdown of public revenue from firms consists of corporate revenue taxes and can be broken down by sector: LargeFarmsFood, LargeFarmExports, Manufacturing"
                     << s.par.muf * s.agg.aggtf / s.nat.output << kNotComputed32
                     << s.cal.calimodel(slot::manufacturing_tax);
        break;
    default:
        break;
    }
}

// Statements 49-60: effective labour, tax rates by state and Ginis.
void labour_taxes_and_ginis(State& s, int n) {
    // y holds the per-state tax tables that statements 53-59 print whole.
    const stateinc& y = s.sinc;
    const Vec& st = s.rep.allstats;
    switch (n) {
    case 49:
        s.out.line() << "labor in the market, labor at home";
        break;
    case 50:
        // Effective labour per worker, in the market and at home.
        s.out.line() << "rural" << st(136) << st(137);
        break;
    case 51:
        // Entries 138 and 139 give market and then home labour, following the header of statement
        // 49.
        s.out.line() << "urban" << st(138) << st(139);
        break;
    case 52:
        s.out.line() << "average tax by skill level Urban";
        break;
    case 53:
        // This prints the whole per-state vector of urban average tax rates on one record.
        // Statement 55 does the same for rural rates.
        s.out.line() << y.avtaxu.raw();
        break;
    case 54:
        s.out.line() << "average tax by skill level Rural";
        break;
    case 55:
        s.out.line() << y.avtaxr.raw();
        break;
    // Marginal rates are not computed: both tables repeat the rural
    // average rates.
    case 56:
        s.out.line() << "Marginal tax by skill level Urban";
        break;
    case 57:
        s.out.line() << y.avtaxr.raw();
        break;
    case 58:
        s.out.line() << "Marginal tax by skill level Rural";
        break;
    case 59:
        s.out.line() << y.avtaxr.raw();
        break;
    case 60:
        // Both Gini values are read from the inequality record under their own field names.
        s.out.line() << "GINIFOOD GINITOTCE" << s.ineq.GINIFOOD << s.ineq.GINITOTCE;
        break;
    default:
        break;
    }
}

// Statements 61-76: government spending and national-accounts checks.
void spending_and_accounts(State& s, int n) {
    const modparams& par = s.par;
    const prices& pr = s.pr;
    const hhagg& a = s.agg;
    const natacc& nat = s.nat;
    const govacc& g = s.gov;
    // Output is read once here. Every share of GDP below divides by it, and statement 70 also
    // prints it.
    const double output = nat.output;
    switch (n) {
    case 61:
        // The total is the public-service wage bill w * hpub_svc over output plus the capital
        // share zetapub. That is the sum of statements 66 and 65: 0.05 + 0.03 prints 0.08.
        s.out.line() << "From the expenditure side, total government expenditures as a share of gdp is"
                     << pr.w * g.hpub_svc / output + par.pub.zetapub;
        break;
    case 62:
        s.out.line() << "The expenditures are broken down by source as follows:";
        break;
    // Entries 146-148 are printed in the order farmtrepreneurs, rural workholds, urban workholds.
    case 63:
        s.out.line() << "Transfers to farmtrepreneurs, rural workholds and urban workholds, as a share of GDP, equal"
                     << s.rep.allstats(146) << s.rep.allstats(147) << s.rep.allstats(148);
        break;
    case 64:
        s.out.line() << "Spending in rural and urban infrastructure investment as a share of GDP equals";
        break;
    case 65:
        s.out.line() << "Spending in enterprise capital as a share of GPD equals" << par.pub.zetapub;
        break;
    case 66:
        s.out.line() << "Spending in enterprise wagebill as a share of GDP equals" << pr.w * g.hpub_svc / output;
        break;
    case 67:
        s.out.line() << "III";
        break;
    case 68:
        // The income Ginis are read from the pooled records, rural then urban.
        s.out.line() << "IIIIncome gini rural and urban" << s.pool.giniyr << s.pool.giniyu;
        break;
    case 69:
        s.out.line() << "III";
        break;
    // The middle value adds five terms: agriculture ya_total at price pa, large-farm ycom_f, urban
    // services per household times muu at ps, manufacture, and government supply at ps. Only three
    // of these carry a price.
    case 70:
        // GDP, output summed by sector at producer prices, output.
        s.out.line() << "gdp gdpva output" << nat.gdp
                     << pr.pa * s.pool.ya_total + a.ycom_f + pr.ps * par.muu * s.stat.aggsvcu + nat.manufacture + pr.ps * g.SupplyGov
                     << output;
        break;
    case 71:
        // Factor pay adds public-service wages, private capital aggkm at return re, and rural
        // market labour per worker times mur at wage wf.
        s.out.line() << "factorpay" << pr.w * g.hpub_svc + nat.aggkm * pr.re + pr.wf * par.mur * a.aggmktr;
        break;
    case 72:
        // Each type's next-period capital per household is scaled by its population mass.
        // Statement 73 prints the private capital next to it.
        s.out.line() << "savings" << par.muu * a.aggkpu + par.mur * a.aggkpr + par.muf * a.aggkpf;
        break;
    case 73:
        s.out.line() << "private capital" << nat.aggkm;
        break;
    case 74:
        s.out.line() << "public  capital" << g.kpub;
        break;
    case 75:
        s.out.line() << "infra investment as a share of output" << par.infra.infra_inv;
        break;
    case 76:
        s.out.line() << "the value of popdepth is" << s.ineq.povdepth;
        break;
    default:
        break;
    }
}

}  // namespace

// The function routes by range to the group that holds the number, and that group matches the
// exact case. For example, 30 goes to poverty_and_aid, which covers 27-32. A number above
// kNarrativeStatements (76) matches no branch and prints nothing.
void narrative_statement(State& s, int number) {
    // The range chain below bounds each group only from above, so numbers below 1 are rejected
    // first.
    if (number < 1) return;
    if (number <= 17) households_and_shocks(s, number);
    else if (number <= 26) saving(s, number);
    else if (number <= 32) poverty_and_aid(s, number);
    else if (number <= 37) prices_and_food(s, number);
    else if (number <= 48) taxes_and_revenue(s, number);
    else if (number <= 60) labour_taxes_and_ginis(s, number);
    else if (number <= kNarrativeStatements) spending_and_accounts(s, number);
}

void narrative_report(State& s) {
    // Each statement is printed independently and reads only the shared records, so the output
    // order is just the fixed numbering.
    for (int n = 1; n <= kNarrativeStatements; ++n) narrative_statement(s, n);
}

}  // namespace oilgem
