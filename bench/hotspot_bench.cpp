// The costs found by profiling, on the models of bench/peers/make_models.py
// (built here the same way): compiling a model of 3300 lines and 1600
// variables, the classification and the whole «prop» command on a 100 x 100
// stage matrix (97 % zeros), and a time step of that matrix model.
// bench/compare.sh sets «prop» beside numpy's eig(A) and eig(A.T).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jcommand.h"
#include "jcompil.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jmatrix.h"
#include "qinterp.h"

namespace kav {
namespace {

class no_output final : public text_output {
 public:
  void write_line(std::string_view) override {}
  void write_block(const std::vector<std::string>&) override {}
  void module_error(std::string_view, std::string_view) override {}
  void fatal(std::string_view, std::string_view) override { std::abort(); }
};

class no_keys final : public line_source {
  bool read_line(std::string_view, std::string&) override { return false; }
};

// 1600 variables in a chain of definitions, one per line with a blank line
// after each and a comment before every 16: about 3300 lines.
std::vector<std::string> big_model(int32_t variables = 1600) {
  std::vector<std::string> lines = {"defmod big(2)", "rel: ra, rb", "", "defrel ra",
                                    "a = a * c1 / (1 + v1600 / 1000000000)", "", "defrel rb",
                                    "b = b + v800 / 1000000000", "", "defvar a = 10", "",
                                    "defvar b = 5", "", "defvar c1 = 0.99", ""};
  for (int32_t k = 1; k <= variables; ++k) {
    if (k % 16 == 1) lines.push_back("{ group " + std::to_string(k / 16 + 1));
    lines.push_back(k == 1 ? "defvar v1 = a + b"
                           : "defvar v" + std::to_string(k) + " = v" + std::to_string(k - 1) + " * c1 + a");
    lines.emplace_back("");
  }
  return lines;
}

std::string fixed3(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", x);
  return text;
}

// A stage matrix: fertilities in the last 21 columns of row 1, stasis on
// the diagonal, growth below it, zeros elsewhere.
std::vector<std::string> matrix_model(int32_t n = 100) {
  std::vector<std::string> lines = {"defmod stage(" + std::to_string(n) + ")", "mat: a", "vec: w", "",
                                    "defmat a(" + std::to_string(n) + ")"};
  for (int32_t i = 1; i <= n; ++i) {
    std::string row;
    for (int32_t j = 1; j <= n; ++j) {
      if (j > 1) row += ", ";
      if (i == 1 && j >= n - 20) row += fixed3(0.05 + 0.001 * j) + "#";
      else if (i == j) row += fixed3(0.5 + 0.004 * (i % 50));
      else if (i == j + 1) row += fixed3(0.3 + 0.002 * (j % 40));
      else row += "0";
    }
    lines.push_back(row);
  }
  lines.emplace_back("");
  lines.push_back("defvec w(" + std::to_string(n) + ")");
  std::string vec;
  for (int32_t i = 1; i <= n; ++i) vec += (i > 1 ? ", x" : "x") + std::to_string(i);
  lines.push_back(vec);
  for (int32_t i = 1; i <= n; ++i) {
    lines.emplace_back("");
    lines.push_back("defvar x" + std::to_string(i) + " = 1");
  }
  return lines;
}

struct session {
  no_output out;
  no_keys keys;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  kavc_front front{keys};
  kavc_session commands{*e, front};

  explicit session(const std::vector<std::string>& model) {
    if (!compile(*e, model)) std::abort();
    initialise(*e);
    set_default_text_list(*e, kavc_text_capacity);
  }
};

void compile_big_model(benchmark::State& state) {
  const std::vector<std::string> lines = big_model();
  no_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  for (auto _ : state) {
    reset_store(*e);
    if (!compile(*e, lines)) std::abort();
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}

void classify_matrix100(benchmark::State& state) {
  session s(matrix_model());
  for (auto _ : state) benchmark::DoNotOptimize(classify(*s.e, 1));
}

void prop_matrix100(benchmark::State& state) {
  session s(matrix_model());
  for (auto _ : state) execute_command(s.commands, kavc_commands(), "prop");
}

void step_matrix100(benchmark::State& state) {
  session s(matrix_model());
  int32_t steps = 0;
  for (auto _ : state) {
    if (++steps % 1000 == 0) reinitialise(*s.e);  // keeps the values finite
    advance_step(*s.e);
  }
}

BENCHMARK(compile_big_model)->Unit(benchmark::kMillisecond);
BENCHMARK(classify_matrix100)->Unit(benchmark::kMicrosecond);
BENCHMARK(prop_matrix100)->Unit(benchmark::kMillisecond);
BENCHMARK(step_matrix100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kav

BENCHMARK_MAIN();
