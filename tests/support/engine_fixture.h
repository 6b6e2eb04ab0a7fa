// A fresh kavc engine with captured output for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "capture_output.h"
#include "jengine.h"

namespace kav::testing {

class engine_test : public ::testing::Test {
 protected:
  capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kavc, out);
  engine& e = *eng;
  store& st = eng->st;
};

}  // namespace kav::testing
