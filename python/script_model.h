// One model of a script: its own engine, compiled from model text, and the
// calls a script makes on it. Everything the programs' commands check and
// say is theirs: the shared commands run here on a session with a front of
// the script's own, the analyses through their drivers, and every line and
// error the engine writes is kept (script_output) for the Python side to
// turn into results, exceptions or warnings.
//
// A call releases Python's lock while the engine works and holds the
// model's mutex, so that several models work at once on several threads
// and one model is never entered twice.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "jcommand.h"
#include "jengine.h"
#include "script_output.h"
#include "script_stop.h"

namespace kav {

// What a run or a Monte Carlo run of a script shows: the observers the
// current call attached, and whether the last Monte Carlo run went through.
class script_front final : public command_front {
 public:
  run_observers run_views() override { return runs_; }
  carlo_observers carlo_views() override { return carlos_; }
  void carlo_finished(engine&, bool completed) override { carlo_completed_ = completed; }

  void watch_runs(run_observers views) { runs_ = views; }
  void watch_carlos(carlo_observers views) { carlos_ = views; }
  bool carlo_completed() const { return carlo_completed_; }

 private:
  run_observers runs_;
  carlo_observers carlos_;
  bool carlo_completed_ = false;
};

class script_model {
 public:
  // Compiles the text (its lines as a model file's) and sets time 0.
  explicit script_model(const std::string& text);

  // The compile error, (line, text, message), or None.
  pybind11::object compile_error() const { return compile_error_; }
  // What the engine wrote since the last take: "lines" and "messages"
  // ((prefix, text) pairs).
  pybind11::dict take_output();

  // A shared command by its word (init, change, param, tobs, text, newvar),
  // as a command file would give it.
  void command(const std::string& word, const std::string& args);
  // run T S; the rows of `vars` at the start and every S steps.
  pybind11::dict run(int32_t steps, int32_t every, const std::vector<int32_t>& vars,
                     pybind11::object progress);
  // montecarlo with the command's arguments, on `threads` threads (0: one per core).
  pybind11::dict monte_carlo(const std::string& args, int32_t threads, pybind11::object progress);
  // Part k of n of that run: the bytes of its part file (the model text and
  // the arguments travel with it).
  pybind11::bytes monte_carlo_part(const std::string& args, int32_t threads, int32_t k, int32_t n,
                                   pybind11::object progress);
  // The run the parts (part files' bytes, in any order) were made of, put
  // together on this model: the dictionary monte_carlo gives. Raises
  // ValueError naming the part and what is wrong.
  pybind11::dict monte_carlo_merge(const std::vector<std::string>& parts);
  // prop of matrix m; sens of matrix m to its entries (x = 0) or variable x.
  pybind11::dict properties(int32_t m);
  pybind11::dict sensitivities(int32_t m, int32_t x);
  // The analyses that step the model from its current state.
  pybind11::dict spectrum(int32_t var, int32_t values, pybind11::object progress);
  pybind11::dict correlation(int32_t x, int32_t y, int32_t lags, int32_t steps, pybind11::object progress);
  pybind11::dict lyapunov(int32_t model, int32_t steps, int32_t lag, pybind11::object progress);
  pybind11::dict stochastic_sensitivities(int32_t m, int32_t x, int32_t steps, pybind11::object progress);
  pybind11::dict landscape(int32_t m, int32_t x, int32_t y, real x_min, real x_max, real y_min,
                           real y_max, pybind11::object progress);
  // The analyses of a stage matrix at its current value.
  pybind11::dict multisite(int32_t m, int32_t sites);
  pybind11::dict age(int32_t m);
  // Confidence intervals of lambda from the entries' standard deviations
  // (an n x n array), or from variables' ((variable, sigma) pairs).
  pybind11::dict confidence_entries(int32_t m, const pybind11::array_t<real>& sigma, real z);
  pybind11::dict confidence_parameters(int32_t m, const std::vector<std::pair<int32_t, real>>& sigmas,
                                       real z);

  // The dynamics of a stage matrix: transient indices (with its model's
  // population vector), life table, LTRE of two matrices or of parameters
  // ((variable, reference, treatment) triples), small-noise approximation.
  pybind11::dict transient(int32_t m);
  pybind11::dict life_table(int32_t m, int32_t stage, real threshold);
  pybind11::dict ltre_matrices(int32_t reference, int32_t treatment);
  pybind11::dict ltre_parameters(int32_t m, const std::vector<std::tuple<int32_t, real, real>>& parameters);
  pybind11::dict small_noise(int32_t m, int32_t draws, int32_t steps, pybind11::object progress);
  // The viability figures of the last completed Monte Carlo run: `count`
  // thresholds from low to high (from 0 to each model's N(0) without a range).
  pybind11::dict viability(int32_t count, pybind11::object low, pybind11::object high);

  // The value of an expression; None after a syntax or evaluation error.
  pybind11::object evaluate(const std::string& text);

  // Objects by name: (kind, index), kind one of "variable", "function",
  // "relation", "vector", "matrix", "model", or ("", 0).
  pybind11::tuple resolve_name(const std::string& name) const;
  // The names of every object of a kind, in table order.
  std::vector<std::string> names(const std::string& kind) const;
  // Current values: a variable's (0-d), a vector's, a matrix's, a model's population.
  pybind11::object value(const std::string& kind, int32_t index) const;
  // The marked (reproduction) entries of matrix m, 0-based (row, col) pairs.
  std::vector<std::pair<int32_t, int32_t>> marks(int32_t m) const;
  // The variables of the text interp list.
  std::vector<int32_t> text_variables() const;

  int32_t time() const;
  // The matrix of the first model, 0 when it is no matrix model.
  int32_t first_model_matrix() const;
  // The thresholds a Monte Carlo run uses when none is given.
  pybind11::object extinction_threshold() const;
  pybind11::object escape_threshold() const;
  bool fast_variates() const;
  void set_fast_variates(bool fast);
  int32_t threads() const;
  void set_threads(int32_t n);

 private:
  template <class Work>
  void call(pybind11::object progress, Work work);
  // What `look` reads of the engine, read with the model's mutex held (and
  // Python's lock released, so that a call at work on another thread can
  // take it for its stop check): plain C++ values, made into Python's after.
  template <class Look>
  auto read(Look look) const;

  script_output out_;
  std::unique_ptr<engine> e_;
  script_front front_;
  command_session session_;
  mutable std::mutex busy_;
  pybind11::object compile_error_;
  std::string text_;  // the model text, carried by Monte Carlo parts
};

}  // namespace kav
