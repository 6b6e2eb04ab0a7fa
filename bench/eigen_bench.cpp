// Eigenvalues of random non-negative matrices: the engine's eigenvalues
// (extended precision) against LAPACK's dgeev (double, eigenvectors off) on
// the same matrices. Before timing, every eigenvalue is checked to agree
// with LAPACK's to 1e-10 relative to the largest modulus; run with
// --check_only to do only that (continuous integration does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "jengine.h"
#include "jmath_eigen.h"

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
                       double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
                       double* work, const int* lwork, int* info);

namespace {

using namespace kav;

class silent_output final : public text_output {
 public:
  void write_line(std::string_view) override {}
  void write_block(const std::vector<std::string>&) override {}
  void module_error(std::string_view prefix, std::string_view message) override {
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                 static_cast<int>(message.size()), message.data());
  }
  void fatal(std::string_view, std::string_view) override { std::abort(); }
};

// A reproducible matrix with entries uniform in [0, 1), rounded to doubles
// so that both sides see exactly the same numbers.
std::unique_ptr<real_matrix> random_matrix(int32_t n, uint32_t seed) {
  auto a = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      seed = seed * 1664525u + 1013904223u;
      (*a)[i][j] = static_cast<double>((seed >> 8) / 16777216.0);
    }
  return a;
}

// LAPACK's side: the matrix column by column, and a workspace sized by a
// query, so that the timed loop only copies and calls.
struct lapack_problem {
  int n;
  std::vector<double> matrix, work_matrix, wr, wi, work;

  lapack_problem(int32_t order, const real_matrix& a)
      : n(order), matrix(n * n), work_matrix(n * n), wr(n), wi(n) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) matrix[i + j * n] = static_cast<double>(a[i + 1][j + 1]);
    int lwork = -1, info = 0, one = 1;
    double size = 0, dummy = 0;
    work_matrix = matrix;
    dgeev_("N", "N", &n, work_matrix.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one, &size,
           &lwork, &info);
    work.resize(static_cast<size_t>(size));
  }

  int solve() {
    work_matrix = matrix;
    int lwork = static_cast<int>(work.size()), info = 0, one = 1;
    double dummy = 0;
    dgeev_("N", "N", &n, work_matrix.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one,
           work.data(), &lwork, &info);
    return info;
  }
};

struct bench_state {
  silent_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
};

// The largest distance from an engine eigenvalue to LAPACK's nearest unused
// one, divided by the largest modulus; negative when a side failed.
double agreement(int32_t n, uint32_t seed) {
  bench_state s;
  auto a = random_matrix(n, seed);
  eigen_list list;
  if (!eigenvalues(*s.e, n, *a, list)) return -1;
  lapack_problem reference(n, *a);
  if (reference.solve() != 0) return -1;
  std::vector<bool> used(n, false);
  double largest = 0, worst = 0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, std::hypot(reference.wr[i], reference.wi[i]));
  for (int32_t k = 1; k <= n; ++k) {
    const double re = static_cast<double>(list.values[k].re), im = static_cast<double>(list.values[k].im);
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < n; ++i) {
      const double d = std::hypot(re - reference.wr[i], im - reference.wi[i]);
      if (!used[i] && (best < 0 || d < best_distance)) best = i, best_distance = d;
    }
    used[best] = true;
    worst = std::max(worst, best_distance);
  }
  return worst / largest;
}

// Every eigenvalue of several matrices of each size within 1e-10.
bool check_agreement() {
  bool ok = true;
  for (int32_t n : {10, 100}) {
    double worst = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const double r = agreement(n, seed);
      if (r < 0) {
        std::printf("order %d, matrix %u: a computation failed\n", n, seed);
        ok = false;
      }
      worst = std::max(worst, r);
    }
    const bool agrees = worst <= 1e-10;
    std::printf("order %3d: eigenvalues agree with LAPACK to %.2e of the largest modulus (%s)\n", n, worst,
                agrees ? "within 1e-10" : "BEYOND 1e-10");
    ok = ok && agrees;
  }
  return ok;
}

void engine_eigenvalues(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  bench_state s;
  auto a = random_matrix(n, 1);
  eigen_list list;
  for (auto _ : state) {
    const bool ok = eigenvalues(*s.e, n, *a, list);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(list);
  }
}

void lapack_dgeev(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  auto a = random_matrix(n, 1);
  lapack_problem problem(n, *a);
  for (auto _ : state) {
    const int info = problem.solve();
    benchmark::DoNotOptimize(info);
    benchmark::DoNotOptimize(problem.wr.data());
  }
}

BENCHMARK(engine_eigenvalues)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(lapack_dgeev)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const bool check_only = argc > 1 && std::strcmp(argv[1], "--check_only") == 0;
  if (!check_agreement()) return 1;
  if (check_only) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
