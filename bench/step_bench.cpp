// Cost of the time step: advance_step on two stochastic models against a
// hand-written C++ step that computes the same model with the same variate
// functions in the same draw order. Both restart their trajectory every 100
// steps (reinitialise / reseed), as a Monte Carlo run does.
//
//  (a) a 3-class relation model with demographic stochasticity, as in a
//      population viability analysis: births Poisson, survivals binomial;
//  (b) a 10-class matrix model whose entries are normal draws around fixed
//      means.
//
// Before timing, each pair is run side by side for a whole trajectory and
// must agree value for value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jengine.h"
#include "jeval_step.h"
#include "term_builder.h"

namespace kav {
namespace {

using testing::add_matrix_model;
using testing::add_relation_model;
using testing::call;
using testing::capture_output;
using testing::define;
using testing::num;
using testing::op2;

constexpr int trajectory_length = 100;

// ---- (a) population viability model ------------------------------------------------

// j' = poissonf(a, fecundity); s' = binomf(j, s0); a' = binomf(s, s1) + binomf(a, s2).
// The dominant eigenvalue of the mean model is 1.
constexpr real fecundity = 2, s0 = 0.4L, s1 = 0.5L, s2 = 0.6L;
constexpr real j_start = 80, s_start = 32, a_start = 40;

void build_pva(engine& e) {
  const term j = define(e, "j", num(e, j_start));
  const term s = define(e, "s", num(e, s_start));
  const term a = define(e, "a", num(e, a_start));
  add_relation_model(e, "pva",
                     {{j, call(e, fun_poissonf, {a, num(e, fecundity)})},
                      {s, call(e, fun_binomf, {j, num(e, s0)})},
                      {a, op2(e, op_add, call(e, fun_binomf, {s, num(e, s1)}),
                              call(e, fun_binomf, {a, num(e, s2)}))}});
}

struct pva_state {
  generator_state g;
  real j = j_start, s = s_start, a = a_start, pop = 0, t = 0;
};

void reset_pva(pva_state& p, int32_t seed) {
  reseed(p.g, seed);
  p.j = j_start;
  p.s = s_start;
  p.a = a_start;
  p.pop = j_start + s_start + a_start;
  p.t = 0;
}

void hand_pva_step(pva_state& p) {
  const int32_t adults = static_cast<int32_t>(std::nearbyint(p.a));
  real births = 0;
  for (int32_t k = 0; k < adults; ++k) births += poisson_draw(p.g, fecundity);
  const real juveniles_surviving = binomial_draw(p.g, static_cast<int32_t>(std::nearbyint(p.j)), s0);
  const real adults_next = binomial_draw(p.g, static_cast<int32_t>(std::nearbyint(p.s)), s1) +
                           binomial_draw(p.g, adults, s2);
  p.j = births;
  p.s = juveniles_surviving;
  p.a = adults_next;
  p.pop = p.j + p.s + p.a;
  p.t += 1;
}

// ---- (b) stochastic matrix model -------------------------------------------------------

constexpr int32_t classes = 10;
constexpr real entry_mean = 0.1L, entry_sd = 0.02L;

real mean_of(int32_t i, int32_t j) { return entry_mean * (1 + 0.1L * ((i * 7 + j * 3) % 5 - 2)); }
real start_of(int32_t i) { return 10 + i; }

void build_matrix(engine& e) {
  std::vector<term> classes_terms;
  for (int32_t i = 1; i <= classes; ++i) {
    std::string name = "n";
    name += std::to_string(i);
    classes_terms.push_back(define(e, name, num(e, start_of(i))));
  }
  const int32_t m = new_model(e, add_name(e, "mat"));
  const int32_t a = new_mat(e, add_name(e, "a"), classes);
  const int32_t w = new_vec(e, add_name(e, "w"), classes);
  store& st = e.st;
  st.models[m].size = classes;
  st.models[m].matrix = a;
  st.models[m].vector = w;
  st.mats[a].model = m;
  st.vecs[w].model = m;
  for (int32_t i = 1; i <= classes; ++i) {
    st.vecs[w].entries[i] = classes_terms[i - 1];
    st.vars[classes_terms[i - 1].value].vector = w;
    for (int32_t j = 1; j <= classes; ++j)
      st.mats[a].entries[i][j] = call(e, fun_gaussf, {num(e, mean_of(i, j)), num(e, entry_sd)});
  }
}

struct matrix_state {
  generator_state g;
  real a[classes + 1][classes + 1] = {};
  real n[classes + 1] = {};
  real pop = 0, t = 0;
};

void reset_matrix(matrix_state& m, int32_t seed) {
  reseed(m.g, seed);
  for (int32_t i = 1; i <= classes; ++i) m.n[i] = start_of(i);
  for (int32_t i = 1; i <= classes; ++i)  // the entries at time 0 draw too
    for (int32_t j = 1; j <= classes; ++j) m.a[i][j] = mean_of(i, j) + entry_sd * gauss_draw(m.g);
  m.t = 0;
}

void hand_matrix_step(matrix_state& m) {
  for (int32_t i = 1; i <= classes; ++i)
    for (int32_t j = 1; j <= classes; ++j) m.a[i][j] = mean_of(i, j) + entry_sd * gauss_draw(m.g);
  real next[classes + 1];
  for (int32_t i = 1; i <= classes; ++i) {
    real sum = 0;
    for (int32_t j = 1; j <= classes; ++j) sum += m.a[i][j] * m.n[j];
    next[i] = sum;
  }
  m.pop = 0;
  for (int32_t i = 1; i <= classes; ++i) {
    m.n[i] = next[i];
    m.pop += next[i];
  }
  m.t += 1;
}

// ---- agreement -----------------------------------------------------------------------

bool pva_agrees(engine& e, pva_state& p) {
  reset_pva(p, e.rng.current_seed);
  reinitialise(e);
  for (int k = 0; k < trajectory_length; ++k) {
    advance_step(e);
    hand_pva_step(p);
    if (e.st.models[1].pop != p.pop || e.st.vars[4].value != p.a) return false;
  }
  return true;
}

bool matrix_agrees(engine& e, matrix_state& m) {
  reset_matrix(m, e.rng.current_seed);
  reinitialise(e);
  for (int k = 0; k < trajectory_length; ++k) {
    advance_step(e);
    hand_matrix_step(m);
    if (e.st.models[1].pop != m.pop) return false;
  }
  return true;
}

struct bench_engine {
  capture_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
};

// ---- benchmarks ------------------------------------------------------------------------

void engine_pva(benchmark::State& state) {
  bench_engine b;
  build_pva(*b.e);
  initialise(*b.e);
  pva_state check;
  if (!pva_agrees(*b.e, check)) state.SkipWithError("engine and hand-written steps differ");
  int k = 0;
  for (auto _ : state) {
    if (k++ % trajectory_length == 0) reinitialise(*b.e);
    advance_step(*b.e);
  }
  benchmark::DoNotOptimize(b.e->st.models[1].pop);
}

void hand_pva(benchmark::State& state) {
  pva_state p;
  int k = 0;
  for (auto _ : state) {
    if (k++ % trajectory_length == 0) reset_pva(p, default_seed);
    hand_pva_step(p);
  }
  benchmark::DoNotOptimize(p.pop);
}

void engine_matrix(benchmark::State& state) {
  bench_engine b;
  build_matrix(*b.e);
  initialise(*b.e);
  matrix_state check;
  if (!matrix_agrees(*b.e, check)) state.SkipWithError("engine and hand-written steps differ");
  int k = 0;
  for (auto _ : state) {
    if (k++ % trajectory_length == 0) reinitialise(*b.e);
    advance_step(*b.e);
  }
  benchmark::DoNotOptimize(b.e->st.models[1].pop);
}

void hand_matrix(benchmark::State& state) {
  matrix_state m;
  int k = 0;
  for (auto _ : state) {
    if (k++ % trajectory_length == 0) reset_matrix(m, default_seed);
    hand_matrix_step(m);
  }
  benchmark::DoNotOptimize(m.pop);
}

BENCHMARK(engine_pva);
BENCHMARK(hand_pva);
BENCHMARK(engine_matrix);
BENCHMARK(hand_matrix);

}  // namespace
}  // namespace kav

BENCHMARK_MAIN();
