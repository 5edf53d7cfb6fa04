// The production side of one model evaluation: the oil sector, the public
// enterprises and the formal urban block.
#pragma once

#include "state/state.hpp"
#include "textio/console.hpp"

namespace oilgem {

// The oil sector, then the public service and public manufacturing
// enterprises (closed forms when their slots are solved inside the model).
void oil_and_public_sectors(State& s);

// The formal urban block (one call, or the manufacturing-share loop on zm),
// the urban wage update and the copies of the block's results.
void formal_urban_block(State& s);

// The oil summary lines printed after the public enterprises' accounts.
void oil_summary_lines(State& s);

// Residual of the net profit of one unit of public-service capital with
// capital share alpin: its target less the value of its output,
// net of the wage bill of the labour it employs at w and of depreciation.
// Prints one line; changes no shared field.
double pubkprofit(State& s, double alpin);

// The formal urban three-sector block: public services (1), public
// manufacturing (2) and private manufacturing (3, the reference sector)
// share the urban effective labour L1 at the wage uw. Private manufacturing
// fixes the capital-labour ratio and the break-even wage Wstar at its net
// price pri(3)*(1 - taum) and user cost ur; the active public sectors hold
// capital financed by the investment shares savi of the block's output.
// Reads no shared record; prints its own lines on out. Yi(3) is read on
// entry (printed) before it is set.
void formal_urban(double Y0, double L1, const Vec& Ai, const Vec& ALPi, const Vec& pri, const Vec& savi,
                  const Vec& depi, double taum, double ur, double uw, Vec& Yi, Vec& Li, Vec& Ki,
                  const IVec& sector, double& Wstar, textio::Console& out);

// Steps of the phases, for tests.

// The oil firm's first-order conditions at wf and OPO; adds YSTARO to
// privoutput and prints the oil lines.
void oil_sector(State& s);

// The public enterprises' closed forms (apub, zetapub, alppubm, apubm) for
// the slots of their output, capital and wage-bill targets solved inside the
// model.
void public_enterprise_closed_forms(State& s);

// The block's inputs from the current parameters, prices and urban labour.
void set_formal_inputs(State& s);

// Iterates zm until private manufacturing reaches its target share of the
// projected output (at least 2, at most 1001 passes).
void manufacturing_share_loop(State& s);

}  // namespace oilgem
