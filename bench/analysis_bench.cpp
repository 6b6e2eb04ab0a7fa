// Cost of the fitness landscape and of the power spectrum against the work
// they cannot avoid.
//
//  (a) Landscape on a 10-class matrix model: the whole computation against
//      (number of lambda evaluations) x (one initialise + matrix evaluation
//      + eigenvalues), both timed in the same run. The counter `ratio` is
//      their quotient (target: at most 1.5).
//  (b) Spectrum with e = 13 (8192 values, a 16384-point transform) on a
//      3-class model: the counter `transform_share` is the time of the
//      Fourier transform over the time of the whole spectrum (target:
//      under 0.1).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jcompil.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jlandscape.h"
#include "jmath_fft.h"
#include "jmath_matrix.h"
#include "jmatrix_eigen.h"
#include "jspectrum.h"
#include "jsymb.h"

namespace kav {
namespace {

using testing::capture_output;

// The thread's CPU time: the machine may be shared, and the ratios compare
// work, not waiting.
struct clock_type {
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

std::unique_ptr<engine> compiled(capture_output& out, const std::string& text) {
  auto e = make_engine(program_kind::kavc, out);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  reset_store(*e);
  if (!compile(*e, lines)) std::abort();
  initialise(*e);
  return e;
}

// A 10-class Leslie matrix: fertilities f*x in the first row, survivals
// s*y below the diagonal, and a plus class.
std::string ten_class_model() {
  std::string text = "defmod pop(10)\nmat: a\nvec: n\n\ndefmat a(10)\n";
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 10; ++j) {
      std::string entry = "0";
      if (i == 1 && j >= 3) entry = "f*x";
      else if (i == j + 1) entry = "s*y";
      else if (i == 10 && j == 10) entry = "0.3*y";
      text += entry + (j < 10 ? ", " : "\n");
    }
  }
  text += "\ndefvec n(10)\n";
  for (int i = 1; i <= 10; ++i) text += "n" + std::to_string(i) + (i < 10 ? ", " : "\n");
  text += "\ndefvar f = 0.4\n\ndefvar s = 0.7\n\ndefvar x = 1\n\ndefvar y = 1\n";
  for (int i = 1; i <= 10; ++i) text += "\ndefvar n" + std::to_string(i) + " = 10\n";
  return text;
}

// One lambda evaluation as the landscape makes it.
void one_evaluation(engine& e, real x, real y) {
  e.st.reals[real_landscape].value = x;
  e.st.reals[real_param].value = y;
  initialise(e);
  evaluate_matrix(e, 1);
  eigen_list values;
  benchmark::DoNotOptimize(analysis_eigenvalues(e, e.st.mats[1].size, e.st.mats[1].value, values));
}

void BM_landscape_10x10(benchmark::State& state) {
  capture_output out;
  auto e = compiled(out, ten_class_model());
  landscape_request q;
  q.matrix = 1;
  q.x_var = resolve(*e, "x").index;
  q.y_var = resolve(*e, "y").index;
  q.x_min = 0.5L;
  q.x_max = 1.5L;
  q.y_min = 0.5L;
  q.y_max = 1.5L;
  double landscape_seconds = 0, evaluation_seconds = 0;
  int64_t evaluations = 0;
  for (auto _ : state) {
    const auto start = clock_type::now();
    const landscape_result r = fitness_landscape(*e, q);
    const auto middle = clock_type::now();
    // The same number of bare evaluations, with the definitions of X and
    // Y switched to the working values as the landscape does.
    const term x_def = e->st.vars[q.x_var].def, y_def = e->st.vars[q.y_var].def;
    e->st.vars[q.x_var].def = {tag_real, real_landscape};
    e->st.vars[q.y_var].def = {tag_real, real_param};
    for (int64_t k = 0; k < r.evaluations; ++k) one_evaluation(*e, 0.5L + (k % 101) / 100.0L, 1);
    e->st.vars[q.y_var].def = y_def;
    e->st.vars[q.x_var].def = x_def;
    const auto end = clock_type::now();
    landscape_seconds += middle - start;
    evaluation_seconds += end - middle;
    evaluations = r.evaluations;
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["ratio"] = landscape_seconds / evaluation_seconds;
}
BENCHMARK(BM_landscape_10x10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_spectrum_e13(benchmark::State& state) {
  capture_output out;
  auto e = compiled(out,
                    "defmod birds(3)\nmat: a\nvec: n\n\ndefmat a(3)\n0, f2#, f3#\ns0, 0, 0\n0, s1, s2\n\n"
                    "defvec n(3)\nn1, n2, n3\n\ndefvar f2 = 0.6\n\ndefvar f3 = 1.1\n\ndefvar s0 = 0.35\n\n"
                    "defvar s1 = 0.55\n\ndefvar s2 = 0.6\n\ndefvar n1 = 40\n\ndefvar n2 = 20\n\n"
                    "defvar n3 = 25\n");
  const int32_t v = resolve(*e, "n1").index;
  constexpr int32_t m = 8192;
  double whole_seconds = 0, transform_seconds = 0;
  for (auto _ : state) {
    initialise(*e);
    const auto start = clock_type::now();
    const spectrum_result r = power_spectrum(*e, v, m);
    const auto middle = clock_type::now();
    // The transform the spectrum makes: m real values padded to 2m points.
    const auto before_fft = clock_type::now();
    const std::vector<real> transformed = real_fft(r.series, 2 * static_cast<size_t>(m), 1);
    const auto end = clock_type::now();
    benchmark::DoNotOptimize(transformed.data());
    whole_seconds += middle - start;
    transform_seconds += end - before_fft;
  }
  state.counters["transform_share"] = transform_seconds / whole_seconds;
}
BENCHMARK(BM_spectrum_e13)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kav

BENCHMARK_MAIN();
