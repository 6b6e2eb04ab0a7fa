// Runs, parameter runs, growth rates and the lines of the output files.
#include "jrun.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "jengine.h"
#include "jnumber.h"
#include "jpop_watch.h"
#include "jeval_step.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// Decimals beyond this add nothing to an extended real and would only make
// a line enormous.
constexpr int32_t max_decimals = 100;

// ln x for x > 0, else 0: a population of 0 adds nothing to a growth rate.
real ln0(real x) { return x > 0 ? std::log(x) : 0; }

void add_text_var(text_list& list, int32_t capacity, int32_t var) {
  if (list.count < capacity && var != 0) list.vars[++list.count] = var;
}

run_record start_record(const engine& e, int32_t steps, int32_t interval, bool parameter) {
  run_record r;
  r.steps = steps;
  r.interval = interval < 1 ? 1 : interval;
  r.t0 = current_time(e);
  r.parameter = parameter;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) r.start_pop[m] = e.st.models[m].pop;
  return r;
}

// An observer with the next step it watches (a multiple of its interval).
struct step_watcher {
  run_observer* observer = nullptr;
  loop_count interval = 0;
  loop_count next = 0;
};

std::vector<step_watcher> watchers_of(const run_record& r, run_observers observers) {
  std::vector<step_watcher> watchers;
  for (run_observer* o : observers) {
    const int32_t k = o->step_interval(r);
    if (k > 0) watchers.push_back({o, k, k});
  }
  return watchers;
}

// The steps of one run; false when the engine's stop check broke it off.
bool step_loop(engine& e, const run_record& r, run_observers observers, bool write_files,
               population_watch& populations) {
  std::vector<step_watcher> watchers = watchers_of(r, observers);
  for (loop_count i = 1; i <= r.steps; ++i) {
    advance_step(e);
    for (step_watcher& w : watchers) {
      if (i != w.next) continue;
      w.next += w.interval;
      w.observer->run_step(e, r, static_cast<int32_t>(i));
    }
    watch_populations(e, populations);
    if (write_files && i % r.interval == 0) write_file_lines(e, current_time(e), false);
    if (stop_requested(e, {progress_unit::time_steps, i, r.steps})) return false;
  }
  return true;
}

void growth_rate_line(engine& e, int32_t from, real rate) {
  e.out->write_line("  growth rate from [t = " + std::to_string(from) + "] -> " + fixed_text(rate, 6));
}

// The mean growth rate from time `from` (population n0) to time t. A
// population that became unsound in the run ends the rate at the step
// before, and the line says so; one unsound from the run's start has none.
void growth_rate_line(engine& e, const population_watch& watch, int32_t m, int32_t from, real n0, int32_t t) {
  const std::string head = "  growth rate from [t = " + std::to_string(from) + "] ";
  if (watch.unsound_start[m]) {
    e.out->write_line(head + "-> -");
    return;
  }
  if (watch.unsound_at[m] >= 0) {
    const int32_t last = watch.unsound_at[m] - 1;
    if (last <= from) {
      e.out->write_line(head + "-> -");
      return;
    }
    e.out->write_line(head + "to [t = " + std::to_string(last) + "] -> " +
                      fixed_text(std::exp((ln0(watch.sound_pop[m]) - ln0(n0)) / (last - from)), 6));
    return;
  }
  growth_rate_line(e, from, std::exp((ln0(e.st.models[m].pop) - ln0(n0)) / (t - from)));
}

// "Model x -> pop = ..." and the growth-rate lines, as the run's watch saw
// the populations.
void write_growth_rates(engine& e, const run_record& record, const population_watch& watch) {
  const int32_t t = current_time(e);
  const char* label = e.program == program_kind::kavc ? "Model " : "MODEL ";
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const model_record& model = e.st.models[m];
    e.out->write_line(label + name_text(e, model.name) + " -> pop = " + fixed_text(model.pop, 1));
    // No step since time 0: there is no rate to give, and none is invented.
    if (t > 0) growth_rate_line(e, watch, m, 0, model.initial_pop, t);
    else e.out->write_line("  growth rate from [t = 0] -> -");
    if (record.t0 > 0 && record.t0 < t) growth_rate_line(e, watch, m, record.t0, record.start_pop[m], t);
  }
}

std::string file_line(const engine& e, const file_record& file, int32_t index, bool trajectory) {
  const bool console = e.program == program_kind::kavc;
  char head[32];
  if (trajectory || console) std::snprintf(head, sizeof head, "%6d", index);
  else std::snprintf(head, sizeof head, "%d", index);
  std::string line = head;
  const char separator = console ? ' ' : '\t';
  for (int32_t k = 1; k <= file.var_count; ++k) {
    line.push_back(separator);
    line += fixed_text(e.st.vars[file.vars[k]].value, file.precision[k]);
  }
  line.push_back('\n');
  return line;
}

}  // namespace

int32_t current_time(const engine& e) { return e.ev.step; }

std::string fixed_text(real x, int32_t decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > max_decimals) decimals = max_decimals;
  return fixed_number_text(x, decimals);
}

void set_default_text_list(engine& e, int32_t capacity) { e.text = default_text_list(e, capacity); }

text_list default_text_list(const engine& e, int32_t capacity) {
  if (capacity > max_text_vars) capacity = max_text_vars;
  text_list list;
  list.on = true;
  const store& s = e.st;
  for (int32_t m = 1; m <= s.model_nb; ++m) {
    const model_record& model = s.models[m];
    if (model.vector != 0) {
      const vector_record& vec = s.vecs[model.vector];
      for (int32_t j = 1; j <= vec.size; ++j)
        if (vec.entries[j].tag == tag_var) add_text_var(list, capacity, vec.entries[j].value);
    } else {
      for (int32_t r = 1; r <= model.size; ++r)
        if (model.relations[r] != 0) add_text_var(list, capacity, s.rels[model.relations[r]].variable);
    }
  }
  return list;
}

void write_file_lines(engine& e, int32_t index, bool trajectory) {
  for (int32_t i = 1; i <= e.st.fic_nb; ++i) {
    file_record& file = e.st.files[i];
    if (file.stream == nullptr || file.failed) continue;
    write_output(e, file, file_line(e, file, index, trajectory));
  }
}

std::vector<std::pair<int32_t, std::string>> file_lines_of(const engine& e, int32_t index, bool trajectory) {
  std::vector<std::pair<int32_t, std::string>> lines;
  for (int32_t i = 1; i <= e.st.fic_nb; ++i) {
    const file_record& file = e.st.files[i];
    if (file.stream == nullptr || file.failed) continue;
    lines.emplace_back(i, file_line(e, file, index, trajectory));
  }
  return lines;
}

void start_parameter_mode(engine& e, int32_t var, real min, real max, real step) {
  end_parameter_mode(e);
  run_settings& rs = e.settings;
  // The saved definition stays reachable for the collections through
  // param_saved while the variable holds the constant.
  rs.param_var = var;
  rs.param_saved = e.st.vars[var].def;
  rs.param_min = min;
  rs.param_max = max;
  rs.param_step = step;
  rs.param_mode = true;
  e.st.vars[var].def = {tag_real, new_real(e, min)};
}

void end_parameter_mode(engine& e) {
  run_settings& rs = e.settings;
  if (rs.param_var != 0) e.st.vars[rs.param_var].def = rs.param_saved;
  rs.param_var = 0;
  rs.param_saved = {};
  rs.param_mode = false;
}

void run(engine& e, int32_t steps, int32_t interval, run_observers observers) {
  const run_record r = start_record(e, steps, interval, false);
  for (run_observer* o : observers) o->run_start(e, r);
  write_file_lines(e, r.t0, false);
  population_watch populations = start_population_watch(e);
  step_loop(e, r, observers, true, populations);
  for (run_observer* o : observers) o->run_end(e, r);
  flush_files(e);
  write_growth_rates(e, r, populations);
}

void parameter_run(engine& e, int32_t steps, run_observers observers) {
  run_settings& rs = e.settings;
  const int32_t x = rs.param_var;
  e.st.vars[x].def = {tag_real, real_param};
  bool broken = false;
  for (loop_count k = 0; !broken; ++k) {
    const real value = rs.param_min + rs.param_step * k;
    if (!(value <= rs.param_max)) break;
    e.st.reals[real_param].value = value;
    initialise(e);
    e.out->write_line(param_value_line(e, x));
    const run_record r = start_record(e, steps, rs.sample_interval, true);
    for (run_observer* o : observers) o->run_start(e, r);
    population_watch populations = start_population_watch(e);
    broken = !step_loop(e, r, observers, false, populations);
    for (run_observer* o : observers) o->run_end(e, r);
    write_growth_rates(e, r, populations);
    // Runs of no step ask no question; the series must still be breakable.
    if (steps == 0 && !broken) broken = stop_requested(e, {progress_unit::time_steps, 0, 0});
  }
  end_parameter_mode(e);
  initialise(e);
}

void write_growth_rates(engine& e, const run_record& record) {
  write_growth_rates(e, record, sound_population_watch());
}

}  // namespace kav
