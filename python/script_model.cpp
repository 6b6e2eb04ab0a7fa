/*
 * Gives a Python script one model with an engine of its own: the constructor compiles the text,
 * and the methods run commands or analyses and return Python values. Work on the engine goes
 * through call(), which gives up Python's lock, takes the model's mutex and installs the stop
 * check; plain look-ups use read(), which takes the same mutex without that check. An analysis
 * prepares a recorder or an empty result first, fills it inside call() and builds its dictionary
 * afterwards, when Python's lock is held again. Output lines and messages gather in out_ until
 * take_output().
 */
#include "script_model.h"

#include <sstream>

#include <pybind11/stl.h>

#include "jcarlo_part_file.h"
#include "jcompil.h"
#include "jcalc.h"
#include "jeval_step.h"
#include "script_analyses.h"
#include "script_dynamics.h"
#include "script_numbers.h"
#include "script_runs.h"
#include "script_series.h"

namespace py = pybind11;

namespace kav {

namespace {

// Splits at each newline and drops one trailing carriage return, so "a\r\nb" gives "a" and "b".
// Blank lines inside the text are kept, so later lines keep their position; a final newline adds
// no empty line, and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The shared commands a script gives by name.
command_handler shared_handler(const std::string& word) {
  if (word == "init") return init_command;
  if (word == "change") return change_command;
  if (word == "newvar") return newvar_command;
  if (word == "param") return param_command;
  if (word == "tobs") return tobs_command;
  if (word == "text") return text_command;
  // Tells command() to raise ValueError. Runs and Monte Carlo are not in the list because they
  // have methods of their own, which attach recorders.
  return nullptr;
}

// The words match the kinds that names() and value() take, except "function", for which those give
// an empty list and None. A tag outside the list gives an empty string.
const char* kind_name(int32_t kind) {
  switch (kind) {
    case tag_var: return "variable";
    case tag_fun: return "function";
    case tag_rel: return "relation";
    case tag_vec: return "vector";
    case tag_mat: return "matrix";
    case tag_mod: return "model";
    default: return "";
  }
}

}  // namespace

// Members are initialised in the order of their declaration, not in the order written here, so e_
// has to be declared before session_, which dereferences it. The text is kept because
// monte_carlo_part stores it in its bytes. Neither lock is needed: no other thread can know the
// object yet.
script_model::script_model(const std::string& text)
    : e_(make_engine(program_kind::kavc, out_)), session_{*e_, front_}, text_(text) {
  compile(*e_, lines_of(text));
  // As in the programs, time 0 is set whether or not the file compiled.
  initialise(*e_);
  set_default_text_list(*e_, front_.text_capacity());
  // A compile error is kept as a tuple of line, text and message instead of being thrown, so the
  // object exists either way; None stands for no error.
  const script_compile_error error = out_.take_compile_error();
  compile_error_ = error.seen ? py::object(py::make_tuple(error.line, error.text, error.message)) : py::none();
}

// Lines and messages are handed over as separate lists, so the order between a line and a message
// is not recorded.
py::dict script_model::take_output() {
  py::dict out;
  py::list messages;
  for (const script_message& m : out_.take_messages()) messages.append(py::make_tuple(m.prefix, m.text));
  out["lines"] = out_.take_lines();
  out["messages"] = messages;
  return out;
}

// The work runs with Python's lock released and the model's mutex held;
// the stop check is the engine's for its length. What stopped the work
// (Ctrl-C, an exception of the progress callback) is raised afterwards.
template <class Work>
void script_model::call(py::object progress, Work work) {
  // Built while Python's lock is still held, because it takes over a Python object, and declared
  // outside the block so that it outlives the engine's pointer to it.
  script_stop stop(std::move(progress));
  {
    // Python's lock is given up before waiting for busy_. Waiting with it held could deadlock,
    // because the thread that owns busy_ needs Python's lock in its sinks. On leaving the block
    // the destructors run in reverse: the stop pointer is cleared, the mutex freed, and Python's
    // lock taken back last.
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> busy(busy_);
    // A destructor does the clearing so that it also happens when work() throws; otherwise the
    // engine would keep a pointer to a stop object that is gone.
    struct detach {
      engine& e;
      ~detach() { e.stop = nullptr; }
    } const detached{*e_};
    e_->stop = &stop;
    work();
  }
  // Outside the block because raising needs Python's lock. If work() throws, this is skipped and
  // that exception goes on to the caller.
  stop.raise_pending();
}

// The look function runs without Python's lock, so it must not touch Python objects. The plain
// auto return type drops references, so the result is copied while busy_ is still held. A reader
// waits until a running analysis has ended.
template <class Look>
auto script_model::read(Look look) const {
  const py::gil_scoped_release unlocked;
  const std::lock_guard<std::mutex> busy(busy_);
  return look(static_cast<const engine&>(*e_));
}

void script_model::command(const std::string& word, const std::string& args) {
  // Looked up before call(), so an unknown word leaves the engine untouched.
  const command_handler handler = shared_handler(word);
  if (handler == nullptr) throw py::value_error("no such command: " + word);
  call(py::none(), [&] { handler(session_, args); });
}

py::dict script_model::run(int32_t steps, int32_t every, const std::vector<int32_t>& vars,
                           py::object progress) {
  course_recorder recorder(vars, every);
  run_observer* const views[] = {&recorder};
  // The command takes its arguments as text, as if typed: 1000 steps with every 10 becomes "1000
  // 10".
  const std::string args = std::to_string(steps) + " " + std::to_string(every);
  call(std::move(progress), [&] {
    front_.watch_runs(views);
    run_command(session_, args);
    front_.watch_runs({});
  });
  return recorder.to_dict();
}

py::dict script_model::monte_carlo(const std::string& args, int32_t threads, py::object progress) {
  carlo_recorder recorder;
  carlo_observer* const views[] = {&recorder};
  const int32_t own_threads = e_->settings.carlo_threads;
  call(std::move(progress), [&] {
    e_->settings.carlo_threads = threads;
    front_.watch_carlos(views);
    montecarlo_command(session_, args);
    front_.watch_carlos({});
    e_->settings.carlo_threads = own_threads;
  });
  return recorder.to_dict(*e_);
}

// Runs part k of n of a Monte Carlo simulation and packs it into bytes for monte_carlo_merge. The
// model text, the command and the variate mode go along, because the merge replays the command
// from the part and not from arguments.
py::bytes script_model::monte_carlo_part(const std::string& args, int32_t threads, int32_t k, int32_t n,
                                         py::object progress) {
  // Shared ownership lets the segments be read here after the engine has let go of its own
  // pointer.
  auto split = std::make_shared<carlo_split>();
  split->mode = split_mode::part;
  split->part = k;
  split->parts = n;
  const int32_t own_threads = e_->settings.carlo_threads;
  bool completed = false;
  call(std::move(progress), [&] {
    e_->settings.carlo_threads = threads;
    e_->split = split;
    e_->files.discard_outputs = true;
    montecarlo_command(session_, args);
    e_->files.discard_outputs = false;
    e_->split = nullptr;
    e_->settings.carlo_threads = own_threads;
    // Just one finished segment counts as a result. The size is tested first because front() on an
    // empty vector is undefined.
    completed = split->segments.size() == 1 && split->segments.front().completed;
  });
  // Reached only when call() raised nothing; a run that ended unfinished without an exception is
  // reported as empty bytes.
  if (!completed) return py::bytes();
  part_file part;
  part.part = k;
  part.parts = n;
  part.fast_variates = e_->rng.fast;
  part.model_text = text_;
  part.commands_text = args;
  part.complete = true;
  // Moved and not copied, so split must not be read for its segments after this.
  part.segments = std::move(split->segments);
  return py::bytes(encode_part_file(part));
}

// Decodes the parts, joins them into one carlo_split and replays the first part's command with it
// attached, so the recorder is filled through the same path as in monte_carlo. The parts are
// decoded and checked before call(), so parts that are refused leave the engine as it was.
py::dict script_model::monte_carlo_merge(const std::vector<std::string>& parts) {
  std::vector<named_part> named;
  for (size_t i = 0; i < parts.size(); ++i) {
    named_part p;
    // The position takes the place of a file name in error messages: the third part is called
    // parts[2].
    p.name = "parts[" + std::to_string(i) + "]";
    std::string problem;
    if (!decode_part_file(parts[i], p.part, problem)) throw py::value_error("part file " + p.name + ": " + problem);
    named.push_back(std::move(p));
  }
  auto merged = std::make_shared<carlo_split>();
  if (std::string problem; !merge_part_files(named, *merged, problem)) throw py::value_error(problem);
  // The code below takes the seed from the first segment and replays one command, so it needs a
  // merge that holds a single run.
  if (merged->segments.size() != 1) throw py::value_error("the parts hold no Monte Carlo run");
  const part_file& first = named.front().part;
  carlo_recorder recorder;
  carlo_observer* const views[] = {&recorder};
  const bool own_fast = e_->rng.fast;
  call(py::none(), [&] {
    // The run's seed, as the parts had it, and time 0.
    e_->rng.base_seed = merged->segments.front().base_seed;
    // The seeds stay as set here after the merge, and the model's earlier state is given up by the
    // return to time 0; the variate mode is put back at the end.
    e_->rng.current_seed = e_->rng.base_seed;
    initialise(*e_);
    e_->rng.fast = first.fast_variates;
    e_->split = merged;
    front_.watch_carlos(views);
    montecarlo_command(session_, first.commands_text);
    front_.watch_carlos({});
    e_->split = nullptr;
    e_->rng.fast = own_fast;
  });
  return recorder.to_dict(*e_);
}

py::dict script_model::properties(int32_t m) {
  // Built before call() because its constructor creates Python objects. It reads the size and name
  // of matrix m at once, so m must be a valid index.
  properties_recorder recorder(*e_, m);
  analysis_status status;
  call(py::none(), [&] { status = drive_properties(*e_, m, recorder); });
  py::dict out = recorder.take();
  // A failed analysis does not raise: the script gets what was recorded up to then, with ok False
  // and the driver's message.
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::dict script_model::sensitivities(int32_t m, int32_t x) {
  sensitivity_recorder recorder;
  analysis_status status;
  call(py::none(), [&] { status = drive_sensitivities(*e_, m, x, recorder); });
  py::dict out = recorder.take();
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::dict script_model::spectrum(int32_t var, int32_t values, py::object progress) {
  spectrum_result r;
  call(std::move(progress), [&] { r = power_spectrum(*e_, var, values); });
  return spectrum_dict(r);
}

py::dict script_model::correlation(int32_t x, int32_t y, int32_t lags, int32_t steps, py::object progress) {
  correlation_result r;
  call(std::move(progress), [&] { r = cross_correlation_run(*e_, x, y, lags, steps); });
  return correlation_dict(r);
}

py::dict script_model::lyapunov(int32_t model, int32_t steps, int32_t lag, py::object progress) {
  lyapunov_recorder recorder;
  analysis_status status;
  call(std::move(progress), [&] { status = drive_lyapunov(*e_, model, steps, lag, recorder); });
  py::dict out = recorder.to_dict();
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::dict script_model::stochastic_sensitivities(int32_t m, int32_t x, int32_t steps, py::object progress) {
  stochastic_recorder recorder;
  analysis_status status;
  call(std::move(progress), [&] { status = drive_stochastic(*e_, m, x, steps, recorder); });
  // The recorder is asked for its result only after success, so a failure gives a dictionary with
  // just ok and status.
  py::dict out = status.ok ? stochastic_dict(recorder.result()) : py::dict();
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::dict script_model::landscape(int32_t m, int32_t x, int32_t y, real x_min, real x_max, real y_min,
                                 real y_max, py::object progress) {
  // Filled by position, so the order here must follow the fields of landscape_request; swapping
  // two bounds would still compile.
  const landscape_request request{m, x, y, x_min, x_max, y_min, y_max};
  landscape_result r;
  call(std::move(progress), [&] { r = fitness_landscape(*e_, request); });
  return landscape_dict(r);
}

py::dict script_model::multisite(int32_t m, int32_t sites) {
  multisite_result r;
  call(py::none(), [&] { r = multisite_properties(*e_, m, sites); });
  return multisite_dict(r);
}

py::dict script_model::age(int32_t m) {
  age_result r;
  call(py::none(), [&] { r = age_properties(*e_, m); });
  return age_dict(r);
}

py::dict script_model::confidence_entries(int32_t m, const py::array_t<real>& sigma, real z) {
  const int32_t n = e_->st.mats[m].size;
  // The shape must be checked here because unchecked<2>() below leaves out bounds checks. The
  // number of dimensions comes first, since asking a one-dimensional array for shape(1) raises an
  // index error of its own.
  if (sigma.ndim() != 2 || sigma.shape(0) != n || sigma.shape(1) != n)
    throw py::value_error("sigma must be a " + std::to_string(n) + " x " + std::to_string(n) + " array");
  result_matrix sigmas = new_result_matrix(n);
  const auto view = sigma.unchecked<2>();
  // Shifts from numpy's counting from 0 to the engine's from 1: for n = 3, view(0, 0) goes to
  // sigmas[1][1] and view(2, 2) to sigmas[3][3]. The copy is made before call(), so the engine
  // never reads the script's array.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) sigmas[i][j] = view(i - 1, j - 1);
  confint_result r;
  call(py::none(), [&] { r = confint_entries(*e_, m, sigmas, z); });
  return confint_dict(r);
}

py::dict script_model::confidence_parameters(int32_t m, const std::vector<std::pair<int32_t, real>>& sigmas,
                                             real z) {
  std::vector<confint_parameter> parameters;
  // Each pair is a variable index and its sigma; order and duplicates are passed on as given.
  for (const auto& [var, sigma] : sigmas) parameters.push_back({var, sigma});
  confint_result r;
  call(py::none(), [&] { r = confint_parameters(*e_, m, parameters, z); });
  return confint_dict(r);
}

// A driver's result with its status, as the analyses' methods hand them back.
template <class Recorder>
py::dict with_status(Recorder& recorder, const analysis_status& status) {
  // take() moves the dictionary out of the recorder, so this may be called once per recorder.
  py::dict out = recorder.take();
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::dict script_model::transient(int32_t m) {
  transient_recorder recorder;
  analysis_status status;
  call(py::none(), [&] { status = drive_transient(*e_, m, recorder); });
  return with_status(recorder, status);
}

py::dict script_model::life_table(int32_t m, int32_t stage, real threshold) {
  life_table_recorder recorder;
  analysis_status status;
  const life_table_request request{stage, threshold};
  call(py::none(), [&] { status = drive_life_table(*e_, m, request, recorder); });
  return with_status(recorder, status);
}

py::dict script_model::ltre_matrices(int32_t reference, int32_t treatment) {
  ltre_recorder recorder;
  analysis_status status;
  call(py::none(), [&] { status = drive_ltre(*e_, reference, treatment, recorder); });
  return with_status(recorder, status);
}

py::dict script_model::ltre_parameters(int32_t m, const std::vector<std::tuple<int32_t, real, real>>& parameters) {
  std::vector<ltre_parameter> request;
  for (const auto& [var, reference, treatment] : parameters) request.push_back({var, reference, treatment});
  ltre_recorder recorder;
  analysis_status status;
  // An overload of the driver that ltre_matrices uses, chosen by the list of parameters; both
  // report to the same kind of recorder.
  call(py::none(), [&] { status = drive_ltre(*e_, m, request, recorder); });
  return with_status(recorder, status);
}

py::dict script_model::small_noise(int32_t m, int32_t draws, int32_t steps, py::object progress) {
  small_noise_recorder recorder;
  analysis_status status;
  const small_noise_request request{draws, steps};
  call(std::move(progress), [&] { status = drive_small_noise(*e_, m, request, recorder); });
  return with_status(recorder, status);
}

py::dict script_model::viability(int32_t count, py::object low, py::object high) {
  viability_request request;
  request.count = count;
  // low decides for both ends: when it is None, high is not looked at; otherwise both must convert
  // to numbers. They are converted here because casting needs Python's lock.
  if (!low.is_none()) {
    request.has_range = true;
    request.low = low.cast<real>();
    request.high = high.cast<real>();
  }
  viability_recorder recorder;
  analysis_status status;
  call(py::none(), [&] { status = drive_viability(*e_, request, recorder); });
  py::dict out;
  // The recorder hands back a list with one dictionary per reported model, so with_status, which
  // adds its keys to the recorder's own dictionary, does not fit.
  out["models"] = recorder.take();
  out["ok"] = status.ok;
  out["status"] = status.message;
  return out;
}

py::object script_model::evaluate(const std::string& text) {
  bool ok = false;
  real value = 0;
  const std::string line = calculator_text(text);
  // Nothing to calculate is the caller's mistake and raises ValueError, while an expression that
  // fails to evaluate returns None below.
  if (line.empty()) throw py::value_error("empty expression");
  // call() discards what the work returns, so the outcome leaves through ok and value. The Python
  // object is made afterwards, under Python's lock.
  call(py::none(), [&] {
    const outcome<real> evaluated = calculate(*e_, line);
    ok = evaluated.ok;
    value = evaluated.value;
  });
  return ok ? py::object(real_scalar(value)) : py::none();
}

py::tuple script_model::resolve_name(const std::string& name) const {
  // A name that resolves to none of the known kinds does not raise; its kind comes back as an
  // empty string.
  const resolved r = read([&](const engine& e) { return resolve(e, name); });
  return py::make_tuple(kind_name(r.kind), r.index);
}

std::vector<std::string> script_model::names(const std::string& kind) const {
  return read([&](const engine& e) {
    const store& st = e.st;
    std::vector<std::string> out;
    const auto add = [&](int32_t name) { out.push_back(name_text(e, name)); };
    // Predefined variables are left out, so the place in the list is not the index: with 2
    // predefined variables, the first name listed has index 3. For the other kinds the first name
    // has index 1. An unknown kind matches none of these tests and gives an empty list.
    if (kind == "variable")
      for (int32_t k = st.var_nb_predef + 1; k <= st.var_nb; ++k) add(st.vars[k].name);
    if (kind == "vector")
      for (int32_t k = 1; k <= st.vec_nb; ++k) add(st.vecs[k].name);
    if (kind == "matrix")
      for (int32_t k = 1; k <= st.mat_nb; ++k) add(st.mats[k].name);
    if (kind == "model")
      for (int32_t k = 1; k <= st.model_nb; ++k) add(st.models[k].name);
    if (kind == "relation")
      for (int32_t k = 1; k <= st.rel_nb; ++k) add(st.rels[k].name);
    return out;
  });
}

py::object script_model::value(const std::string& kind, int32_t index) const {
  // The values row after row, and the side of a vector (1) or matrix (2).
  struct values {
    std::vector<real> items;
    int32_t dimensions = 0;
    int32_t size = 0;
  };
  // The values are copied into plain C++ containers under the mutex, and Python objects are made
  // only after read() has taken Python's lock back. The index must be one of the engine's own, as
  // resolve_name() gives it.
  const values v = read([&](const engine& e) {
    const store& st = e.st;
    values out;
    if (kind == "variable") out.items = {st.vars[index].value};
    if (kind == "relation") out.items = {st.rels[index].value};
    if (kind == "model") out.items = {st.models[index].pop};
    if (kind == "vector") {
      const vector_record& vec = st.vecs[index];
      // Element 0 of an engine vector is skipped: a vector of size 3 is read from elements 1 to 3.
      out = {{vec.value.begin() + 1, vec.value.begin() + 1 + vec.size}, 1, vec.size};
    }
    if (kind == "matrix") {
      const matrix_record& mat = st.mats[index];
      out.dimensions = 2;
      out.size = mat.size;
      // Gathers the rows one after another, again from element 1: a 2 x 2 matrix gives (1,1),
      // (1,2), (2,1), (2,2).
      for (int32_t i = 1; i <= mat.size; ++i)
        out.items.insert(out.items.end(), mat.value[i].begin() + 1, mat.value[i].begin() + 1 + mat.size);
    }
    return out;
  });
  // No items means a kind without values, such as "function", or a vector or matrix of size 0.
  if (v.items.empty()) return py::none();
  if (v.dimensions == 0) return real_scalar(v.items[0]);
  if (v.dimensions == 1) return real_array_of(v.items);
  // The items already lie row after row, which is numpy's default layout, so one flat copy fills
  // the square array.
  real_array out({v.size, v.size});
  std::copy(v.items.begin(), v.items.end(), out.mutable_data());
  return out;
}

std::vector<std::pair<int32_t, int32_t>> script_model::marks(int32_t m) const {
  return read([&](const engine& e) {
    const matrix_record& mat = e.st.mats[m];
    std::vector<std::pair<int32_t, int32_t>> out;
    // Shifted to count from 0, so a mark in row 1, column 3 becomes (0, 2) and can index the array
    // that value() returns.
    for (int32_t k = 1; k <= mat.mark_count; ++k) out.emplace_back(mat.mark_row[k] - 1, mat.mark_col[k] - 1);
    return out;
  });
}

std::vector<int32_t> script_model::text_variables() const {
  return read([](const engine& e) {
    // Entries 1 to count are copied. They are the engine's variable indices and are not shifted,
    // so they can be passed straight to value().
    return std::vector<int32_t>(e.text.vars.begin() + 1, e.text.vars.begin() + 1 + e.text.count);
  });
}

int32_t script_model::time() const {
  return read([](const engine& e) { return current_time(e); });
}

int32_t script_model::first_model_matrix() const {
  // Matrices count from 1, so 0 can stand for a text without a model.
  return read([](const engine& e) { return e.st.model_nb >= 1 ? e.st.models[1].matrix : 0; });
}

bool script_model::fast_variates() const {
  return read([](const engine& e) { return e.rng.fast; });
}

void script_model::set_fast_variates(bool fast) {
  // Goes through call() for the mutex: a change from another thread waits for a running analysis
  // and cannot switch the mode halfway.
  call(py::none(), [&] { e_->rng.fast = fast; });
}

int32_t script_model::threads() const {
  return read([](const engine& e) { return e.settings.carlo_threads; });
}

void script_model::set_threads(int32_t n) {
  call(py::none(), [&] { e_->settings.carlo_threads = n; });
}

py::object script_model::extinction_threshold() const {
  // Only the plain number is fetched inside read(); the Python object is made after it returns,
  // with Python's lock held again.
  return real_scalar(read([](const engine& e) { return e.settings.ext_threshold; }));
}
py::object script_model::escape_threshold() const {
  return real_scalar(read([](const engine& e) { return e.settings.esc_threshold; }));
}

}  // namespace kav
