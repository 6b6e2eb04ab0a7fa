// The analysis commands of both programs: property, sensitivity and
// lyapunov. Each reads and checks its arguments (the same checks and
// messages in kavc and kav) and writes the report of the matrix, variable
// or model it settled on (janalysis_text) in the program's style.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "jcommand.h"

namespace kav {

struct classification;
struct analysis_text_style;

// How a program reports the analyses.
struct analysis_reports {
  const analysis_text_style& style;
  // «sens x y», «sens a x y» once matrix m passed the landscape's checks;
  // empty in a program that draws no landscape.
  std::function<void(int32_t m, int32_t x, int32_t y)> landscape = {};
};

// «prop [matrix]»: the properties of the matrix, or of the first model's.
void property_command(command_session& session, std::string_view args, const analysis_reports& reports);

// «sens», «sens x», «sens a», «sens a x», «sens x y», «sens a x y».
void sensitivity_command(command_session& session, std::string_view args,
                         const analysis_reports& reports);

// «lyap [model]»: the Lyapunov exponent over 1000 steps, every 100 steps.
void lyapunov_command(command_session& session, std::string_view args, const analysis_reports& reports);

// The classification lines of matrix m, written alike by both programs.
void write_classification(engine& e, int32_t m, const classification& c);

}  // namespace kav
