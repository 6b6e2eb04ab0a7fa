// Compiles a model written inline (lines separated by '\n') into a fresh
// store and initialises it, as kavc does at start-up.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jcompil.h"
#include "jengine.h"
#include "jeval_step.h"

namespace kav::testing {

inline void load_model(engine& e, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  reset_store(e);
  const bool compiled = compile(e, lines);
  std::string said;
  if (const auto* captured = dynamic_cast<const capture_output*>(e.out))
    for (const std::string& line : captured->lines) said += line + "\n";
  ASSERT_TRUE(compiled) << "the test model does not compile:\n" << said;
  initialise(e);
}

}  // namespace kav::testing
