// kav's viability command: the report of both programs, then the first
// model's risk curves drawn in the current graph window (jgraph.h,
// risk_picture), each curve named in the legend.
#pragma once

#include <string_view>

#include "jgraph.h"
#include "jinterp.h"
#include "jviability.h"

namespace kav {

void kav_viability_command(kav_session& session, std::string_view args);

// The picture of one model's figures: the interval and terminal risks over
// the thresholds with their 95 % Wilson bands (dashed), and the quantile
// bands of the minimum abundance as vertical lines (median, 25-75 %, 5-95 %).
risk_picture risk_picture_of(const model_viability& v);

}  // namespace kav
