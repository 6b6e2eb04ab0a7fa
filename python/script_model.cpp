#include "script_model.h"

#include <sstream>

#include <pybind11/stl.h>

#include "jcompil.h"
#include "jcalc.h"
#include "jeval_step.h"
#include "script_analyses.h"
#include "script_numbers.h"
#include "script_runs.h"

namespace py = pybind11;

namespace kav {

namespace {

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
  return nullptr;
}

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

script_model::script_model(const std::string& text)
    : e_(make_engine(program_kind::kavc, out_)), session_{*e_, front_} {
  compile(*e_, lines_of(text));
  // As in the programs, time 0 is set whether or not the file compiled.
  initialise(*e_);
  set_default_text_list(*e_, front_.text_capacity());
  const script_compile_error error = out_.take_compile_error();
  compile_error_ = error.seen ? py::object(py::make_tuple(error.line, error.text, error.message)) : py::none();
}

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
  script_stop stop(std::move(progress));
  {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> busy(busy_);
    struct detach {
      engine& e;
      ~detach() { e.stop = nullptr; }
    } const detached{*e_};
    e_->stop = &stop;
    work();
  }
  stop.raise_pending();
}

void script_model::command(const std::string& word, const std::string& args) {
  const command_handler handler = shared_handler(word);
  if (handler == nullptr) throw py::value_error("no such command: " + word);
  call(py::none(), [&] { handler(session_, args); });
}

py::dict script_model::run(int32_t steps, int32_t every, const std::vector<int32_t>& vars,
                           py::object progress) {
  course_recorder recorder(vars, every);
  run_observer* const views[] = {&recorder};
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

py::dict script_model::properties(int32_t m) {
  properties_recorder recorder(*e_, m);
  analysis_status status;
  call(py::none(), [&] { status = drive_properties(*e_, m, recorder); });
  py::dict out = recorder.take();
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

py::object script_model::evaluate(const std::string& text) {
  bool ok = false;
  real value = 0;
  const std::string line = calculator_text(text);
  if (line.empty()) throw py::value_error("empty expression");
  call(py::none(), [&] {
    const outcome<real> evaluated = calculate(*e_, line);
    ok = evaluated.ok;
    value = evaluated.value;
  });
  return ok ? py::object(real_scalar(value)) : py::none();
}

py::tuple script_model::resolve_name(const std::string& name) const {
  const resolved r = resolve(*e_, name);
  return py::make_tuple(kind_name(r.kind), r.index);
}

std::vector<std::string> script_model::names(const std::string& kind) const {
  const store& st = e_->st;
  std::vector<std::string> out;
  const auto add = [&](int32_t name) { out.push_back(name_text(*e_, name)); };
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
}

py::object script_model::value(const std::string& kind, int32_t index) const {
  const store& st = e_->st;
  if (kind == "variable") return real_scalar(st.vars[index].value);
  if (kind == "relation") return real_scalar(st.rels[index].value);
  if (kind == "model") return real_scalar(st.models[index].pop);
  if (kind == "vector") return real_array_of(st.vecs[index].value, st.vecs[index].size);
  if (kind == "matrix") return real_square_of(st.mats[index].value, st.mats[index].size);
  return py::none();
}

std::vector<std::pair<int32_t, int32_t>> script_model::marks(int32_t m) const {
  const matrix_record& mat = e_->st.mats[m];
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t k = 1; k <= mat.mark_count; ++k) out.emplace_back(mat.mark_row[k] - 1, mat.mark_col[k] - 1);
  return out;
}

std::vector<int32_t> script_model::text_variables() const {
  return {e_->text.vars.begin() + 1, e_->text.vars.begin() + 1 + e_->text.count};
}

int32_t script_model::time() const { return current_time(*e_); }

int32_t script_model::first_model_matrix() const {
  return e_->st.model_nb >= 1 ? e_->st.models[1].matrix : 0;
}

py::object script_model::extinction_threshold() const { return real_scalar(e_->settings.ext_threshold); }
py::object script_model::escape_threshold() const { return real_scalar(e_->settings.esc_threshold); }

}  // namespace kav
