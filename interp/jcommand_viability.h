// The viability command of both programs: the viability figures of the last
// Monte Carlo run (quasi-extinction risks, minimum and final abundances,
// time to quasi-extinction, Wilson intervals) as a text report, or its
// per-trajectory records written to a file.
//
//   viability                 20 thresholds from 0 to each model's N(0)
//   viability n               n thresholds from 0 to N(0)
//   viability n Min Max       n thresholds from Min to Max
//   viability file name       the per-trajectory records into file `name`
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jcommand.h"
#include "jviability.h"

namespace kav {

void viability_command(command_session& session, std::string_view args);

// The command with one more sink, which gets each model's figures after
// its lines are written (kav draws them); `also` may be null. True when a
// report was written.
bool viability_report_command(command_session& session, std::string_view args, viability_sink* also);

// The report lines of one model's figures, as the command writes them.
std::vector<std::string> viability_report_lines(const model_viability& v);

}  // namespace kav
