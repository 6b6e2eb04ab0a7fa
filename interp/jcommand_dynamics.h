// The commands of the matrix analyses of population dynamics beyond the
// properties: transient dynamics, the life table, the LTRE, the small-noise
// approximation of the stochastic growth rate. Each reads and checks its arguments (the
// same checks and messages in kavc and kav) and writes its report in the
// program's analysis style.
#pragma once

#include <functional>
#include <string_view>

#include "jcommand.h"

namespace kav {

struct analysis_text_style;
struct life_table;

// «transient [matrix]»: the transient indices of the matrix, or of the
// first model's.
void transient_command(command_session& session, std::string_view args, const analysis_text_style& style);

// «lifetable [matrix] [stage [threshold]]»: the life table of an individual
// starting in the stage (1 by default), longevity at the threshold (0.01 by
// default). `drawn` receives the table when there is one.
void lifetable_command(command_session& session, std::string_view args, const analysis_text_style& style,
                       const std::function<void(const life_table&)>& drawn = {});

// «ltre a b»: entry contributions, matrix a the reference and b the
// treatment. «ltre x1 r1 t1 ... xk rk tk»: the first model's matrix with
// constants x1..xk at the reference values r, then at the treatment values
// t: entry and parameter contributions.
void ltre_command(command_session& session, std::string_view args, const analysis_text_style& style);

// «noise [matrix] [draws [steps]]»: the small-noise approximation of
// log lambda_s from `draws` draws of the matrix (10000 by default) beside
// the simulated one over `steps` time steps (10000 by default).
void small_noise_command(command_session& session, std::string_view args, const analysis_text_style& style);

}  // namespace kav
