// Monte Carlo throughput: the real montecarlo command against a hand-written
// loop that draws the same numbers from the same seeds, on a three-class
// population with demographic stochasticity (Poisson births, binomial
// survivals). Counters give trajectory-steps per second. The command runs
// on 1 and 2 threads in the exact mode, and in the fast-variate mode.
//
//   carlo_bench                       the benchmarks
//   carlo_bench --peak-memory M [N]   one montecarlo 100 M on N threads
//                                     (default 1), then the peak resident
//                                     size in kilobytes
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jcommand.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jmath_random.h"
#include "jsyntax.h"
#include "qinterp.h"

namespace kav {
namespace {

constexpr int32_t steps = 100;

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

// The population viability model of the time-step benchmark, whose mean
// model has dominant eigenvalue 1; parameters shared by the model and the
// hand-written loop.
constexpr real fec = 2, s0 = 0.4L, s1 = 0.5L, s2 = 0.6L;
constexpr real juv0 = 80, sub0 = 32, adult0 = 40;

int32_t define_var(engine& e, const char* name, std::string_view expression) {
  const term def = read_expr(e, expression);
  if (def.tag == tag_list) push_root(e, def.value);
  const int32_t v = new_var(e, add_name(e, name));
  set_var_def(e, v, def.value, def.tag);
  if (def.tag == tag_list) pop_root(e);
  return v;
}

// pop(3): juv = poissonf(adult, fec); sub = binomf(juv, s0);
// adult = binomf(sub, s1) + binomf(adult, s2).
void define_population(engine& e) {
  define_var(e, "fec", "2");
  define_var(e, "s0", "0.4");
  define_var(e, "s1", "0.5");
  define_var(e, "s2", "0.6");
  const int32_t vars[3] = {define_var(e, "juv", "80"), define_var(e, "sub", "32"),
                           define_var(e, "adult", "40")};
  const char* names[3] = {"rj", "rs", "ra"};
  const char* relations[3] = {"poissonf(adult,fec)", "binomf(juv,s0)",
                              "binomf(sub,s1)+binomf(adult,s2)"};
  store& s = e.st;
  const int32_t m = new_model(e, add_name(e, "pop"));
  s.models[m].size = 3;
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t r = new_rel(e, add_name(e, names[k]));
    const term def = read_expr(e, relations[k]);
    set_rel_def(e, r, def.value, def.tag, vars[k]);
    s.rels[r].model = m;
    s.models[m].relations[k + 1] = r;
    s.vars[vars[k]].relation = r;
  }
}

struct kavc_program {
  no_output out;
  no_keys keys;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  kavc_front front{keys};
  kavc_session session{*e, front};

  kavc_program() {
    define_population(*e);
    initialise(*e);
    set_default_text_list(*e, kavc_text_capacity);
  }
  void montecarlo(int32_t trajectories) {
    const std::string line = "montecarlo " + std::to_string(steps) + " " + std::to_string(trajectories);
    execute_command(session, kavc_commands(), line);
  }
};

// Arguments: trajectories, threads, fast variates (0 or 1).
void BM_montecarlo_command(benchmark::State& state) {
  kavc_program k;
  const int32_t trajectories = static_cast<int32_t>(state.range(0));
  k.e->settings.carlo_threads = static_cast<int32_t>(state.range(1));
  k.e->rng.fast = state.range(2) != 0;
  for (auto _ : state) k.montecarlo(trajectories);
  state.counters["trajectory_steps/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * trajectories * steps, benchmark::Counter::kIsRate);
}

// The same trajectories written out by hand: the same draws in the same
// order (relations in model order, arguments left to right), the same
// seeds, and the extinction count of the model.
real poisson_sum(generator_state& g, real n, real f) {
  real total = 0;
  const int32_t count = static_cast<int32_t>(std::nearbyint(n));
  for (int32_t i = 0; i < count; ++i) total += poisson_draw(g, f);
  return total;
}
real binomial(generator_state& g, real n, real p) {
  return binomial_draw(g, static_cast<int32_t>(std::nearbyint(n)), p);
}

int32_t hand_written(generator_state& g, int32_t base_seed, int32_t trajectories, real& final_sum) {
  int32_t extinct_count = 0;
  for (int32_t j = 1; j <= trajectories; ++j) {
    reseed(g, base_seed + j - 1);
    real juv = juv0, sub = sub0, adult = adult0;
    bool extinct = false;
    for (int32_t i = 1; i <= steps; ++i) {
      const real new_juv = poisson_sum(g, adult, fec);
      const real new_sub = binomial(g, juv, s0);
      const real first = binomial(g, sub, s1);
      const real new_adult = first + binomial(g, adult, s2);
      juv = new_juv;
      sub = new_sub;
      adult = new_adult;
      const real pop = juv + sub + adult;
      if (!extinct && (pop < 1 || pop == 0)) {
        extinct = true;
        ++extinct_count;
      }
    }
    final_sum += juv + sub + adult;
  }
  return extinct_count;
}

void BM_hand_written(benchmark::State& state) {
  generator_state g;
  reset_generator(g);
  const int32_t trajectories = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    real final_sum = 0;
    benchmark::DoNotOptimize(hand_written(g, default_seed, trajectories, final_sum));
    benchmark::DoNotOptimize(final_sum);
  }
  state.counters["trajectory_steps/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * trajectories * steps, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_montecarlo_command)
    ->ArgNames({"M", "threads", "fast"})
    ->Args({10000, 1, 0})
    ->Args({10000, 2, 0})
    ->Args({10000, 1, 1})
    ->Args({10000, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_hand_written)->Arg(10000)->Unit(benchmark::kMillisecond);

// Resident size of the process in bytes, from /proc/self/statm.
long resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// What a Monte Carlo worker thread makes before its first trajectory: its
// own copy of the engine that holds the compiled model. Counters give the
// resident memory a copy adds, measured over 64 copies held at once.
void BM_worker_engine(benchmark::State& state) {
  kavc_program k;
  k.montecarlo(10);  // every table a run touches, as after a real run
  // Only the copy is timed: a worker's start-up; its end comes with the run's.
  for (auto _ : state) {
    auto copy = std::make_unique<engine>(*k.e);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  constexpr int copies = 64;
  std::vector<std::unique_ptr<engine>> held;
  const long before = resident_bytes();
  for (int c = 0; c < copies; ++c) held.push_back(std::make_unique<engine>(*k.e));
  const long after = resident_bytes();
  state.counters["resident_kB_per_copy"] = static_cast<double>(after - before) / copies / 1024.0;
}
BENCHMARK(BM_worker_engine)->Unit(benchmark::kMicrosecond);

// One Monte Carlo run of M trajectories, then the peak resident size.
int peak_memory(int32_t trajectories, int32_t threads) {
  kavc_program k;
  k.e->settings.carlo_threads = threads;
  k.montecarlo(trajectories);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("montecarlo %d %d on %d threads: peak resident size %ld kB\n", steps, trajectories,
              threads, usage.ru_maxrss);
  return 0;
}

}  // namespace
}  // namespace kav

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--peak-memory") == 0)
    return kav::peak_memory(std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
