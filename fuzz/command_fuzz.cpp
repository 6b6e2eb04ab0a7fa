// Feeds arbitrary bytes as the lines of a command file to the command table
// of either program, through the program's own front (kavc_front with
// kavc's table, kav_front with kav's table and a window whose graph
// windows keep their data but draw nothing), on one of two fixed models: a
// stochastic matrix model and a relation model with a user function. The
// first byte chooses the program (lowest bit), the model (next bit) and the
// variates (exact or fast); the other bytes are the command lines. Output
// goes nowhere.
//
// Every input starts afresh: the model is compiled again into an emptied
// store, with the generators and run settings of a program just started,
// and kav's window (one for all inputs) has its graphs' data reset, so
// that an input does the same thing every time it is run, whatever ran
// before it. What an input allocates is freed by its end.
//
// Runs are bounded by a budget of time steps per input, spent through the
// programs' own break mechanisms (kavc's command control, kav's break key):
// once it is spent every run, Monte Carlo run, parameter run and analysis
// stops after its current step as it would for a user's break. The budget
// counts steps, so one step must stay cheap: poissonf, bdf and the sampling
// operator @ draw once per individual or sample, and a count of 2^31 takes
// minutes within one evaluation, so no line that names them is run (the
// relation model calls poissonf on a population it caps). A command that
// would reach outside the process (file, save: files named by the input;
// tempo: a pause) is skipped once its name is checked against the
// program's files. The lines are read as a command file's, with the limit
// on a line's length; kavc's calculator reads its lines from the input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jcompil.h"
#include "jcommand.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jgraph.h"
#include "jinterp.h"
#include "jfiles.h"
#include "jkav_stop.h"
#include "jlines.h"
#include "jmath_random.h"
#include "jsymb.h"
#include "jsyntax_text.h"
#include "qinterp.h"

namespace {

// Time steps one input may take, over all its commands: a few
// milliseconds under the sanitizers. The steps are most of an input's
// time, and the paths of a run (thresholds, extinction, a break) are
// reached within a thousand steps of these models as within more.
constexpr int64_t step_budget = 1000;

const char* const matrix_model = R"(
{ A stage-classified plant whose fertility and seedling survival vary
{ from year to year.

defmod plant(3)
mat: a
vec: n

defmat a(3)
0, f2#, f3#
s1, 0.3, 0.1
0, s2, 0.8

defvec n(3)
n1, n2, n3

defvar f2 = 1.2 + rand(0.6)

defvar f3 = 2.5

defvar s1 = 0.5 * (1 - rand(0.3))

defvar s2 = 0.4

defvar n1 n2 n3 = 10
)";

const char* const relation_model = R"(
{ Juveniles and adults with demographic stochasticity: Poisson births,
{ binomial survival, adult survival falling with density.

defmod pop(2)
rel: rjuv, radult

defrel rjuv
juv = poissonf(min(adult, 20), fec)

defrel radult
adult = binomf(juv, sjuv) + binomf(adult, surv(adult, k))

deffun surv(n, c) = smax / (1 + n / c)

defvar fec = 0.9

defvar sjuv = 0.4

defvar smax = 0.85

defvar k = 200

defvar juv = 10

defvar adult = 25

defvar total = juv + adult
)";

struct store_exhausted {};

// Drops every line, or with KAV_FUZZ_SHOW set in the environment writes
// it to standard error (to see what an input does); a fatal error unwinds
// to the fuzz entry point.
class fuzz_output final : public kav::text_output {
 public:
  void write_line(std::string_view line) override {
    if (show_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  void write_block(const std::vector<std::string>& lines) override {
    for (const std::string& line : lines) write_line(line);
  }
  void module_error(std::string_view prefix, std::string_view message) override {
    if (show_) write_line("Error: " + std::string(prefix) + std::string(message));
  }
  void fatal(std::string_view, std::string_view) override { throw store_exhausted{}; }

 private:
  bool show_ = std::getenv("KAV_FUZZ_SHOW") != nullptr;
};

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch != '\n') {
      line.push_back(ch);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Whether evaluating the line could draw once per individual or sample of
// an unbounded count.
bool draws_per_count(const std::string& line) {
  const std::string text = kav::lower_text(line);
  return text.find("poissonf") != std::string::npos || text.find("bdf") != std::string::npos ||
         text.find('@') != std::string::npos;
}

// The command lines of one input, read in order by the command loop and
// by kavc's calculator; lines that could draw per count are passed over.
class input_lines final : public kav::line_source {
 public:
  explicit input_lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next(std::string& line) {
    while (next_ < lines_.size()) {
      line = lines_[next_++];
      if (!draws_per_count(line)) return true;
    }
    return false;
  }
  bool read_line(std::string_view, std::string& line) override { return next(line); }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The input's lines as the programs read a command file: through
// read_limited_line on a stream, so that its limit on a line's length (a
// line cut after max_line_length + 1 characters, the rest read as the
// next line) is fuzzed too.
std::vector<std::string> read_input_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  if (bytes.empty()) return lines;
  std::string text(bytes);
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  if (in == nullptr) return split_lines(bytes);
  std::string line;
  while (kav::read_limited_line(in, line) != kav::line_read::end) lines.push_back(line);
  std::fclose(in);
  return lines;
}

// The step budget, spent by every question whether to stop: the engine's
// stop check (runs, Monte Carlo runs, parameter runs) and the break checks
// the analyses ask besides (kavc's command control, kav's break key).
class step_budget_left {
 public:
  bool spent() { return ++steps_ > step_budget; }
  void spend(int64_t steps) { steps_ += steps; }

 private:
  int64_t steps_ = 0;
};

// kavc's control of long commands on the budget; also the engine's stop
// check, as kavc's console sets it.
class budget_control final : public kav::command_control {
 public:
  explicit budget_control(step_budget_left& budget) : budget_(budget) {}
  bool stop_requested(const kav::progress&) override { return budget_.spent(); }

 private:
  step_budget_left& budget_;
};

// One value of a sweep (a point of the fitness landscape) costs an
// eigenvalue computation, some tens of time steps: it spends that much of
// the budget, so that a landscape does not take most of the fuzzing time.
constexpr int64_t steps_per_value = 25;

// The engine's stop check for one input, the program's own check with
// the sweeps' values weighed; none after the input, since the engines
// outlive the inputs.
class input_stop final : public kav::stop_check {
 public:
  input_stop(kav::engine& e, kav::stop_check& check, step_budget_left& budget)
      : e_(e), check_(check), budget_(budget) {
    e.stop = this;
  }
  ~input_stop() override { e_.stop = nullptr; }
  input_stop(const input_stop&) = delete;
  input_stop& operator=(const input_stop&) = delete;
  bool stop_requested(const kav::progress& where) override {
    if (where.unit == kav::progress_unit::values) budget_.spend(steps_per_value - 1);
    return check_.stop_requested(where);
  }

 private:
  kav::engine& e_;
  kav::stop_check& check_;
  step_budget_left& budget_;
};

// A graph window that keeps its data and draws nothing, so that the
// graphics commands and the run and Monte Carlo hooks run as in kav.
class data_graph final : public kav::graph_window {
 public:
  bool visible = false;
  bool shown() const override { return visible; }
  void show_graph() override { visible = true; }
  void show_status() override {}
  void efface() override {}
  void efface_notgplus() override {}
  void file_saveExecute2() override {}
  void live_draw(const kav::graph_data&, kav::graph_kind, int32_t) override {}

 protected:
  void draw(kav::graph_kind, int32_t) override {}
};

// Graph windows of the fuzzed kav: two of the six, enough for the current
// window to change, and a third of the cost of six windows' point arrays
// (some 3 MB each) made afresh for every input. The others are absent, as
// a kav_window may leave them.
constexpr int32_t fuzz_graph_count = 2;

// kav's main window reduced to its break key and two graph windows, the
// first one shown, prepared for the compiled model. One window serves
// every kav input: begin_input puts it back as it is made (its graphs'
// data reset for the model, as reset_graph_data leaves a new window's),
// which keeps the point arrays allocated rather than made again.
class budget_window final : public kav::kav_window {
 public:
  budget_window() {
    for (int32_t n = 1; n <= fuzz_graph_count; ++n) graph_at(n)->data().number = n;
  }
  void begin_input(step_budget_left& budget, const kav::engine& e) {
    budget_ = &budget;
    for (int32_t n = 1; n <= fuzz_graph_count; ++n) {
      data_graph& g = *graph_at(n);
      kav::reset_graph_data(e, g.data());
      g.visible = false;
    }
    graph_at(1)->visible = true;
    on_ = true;
    current_ = 1;
  }
  // Frees what the input's pictures hold beyond the point arrays, so that
  // an input ends with what it allocated freed.
  void end_input(const kav::engine& e) {
    budget_ = nullptr;
    for (int32_t n = 1; n <= fuzz_graph_count; ++n) kav::reset_graph_data(e, graph_at(n)->data());
  }
  void status_run(std::string_view) override {}
  void status_t_exec(int64_t) override {}
  void status_time() override {}
  void status_traj(int32_t) override {}
  void procproc() override {}
  bool take_break() override { return budget_ == nullptr || budget_->spent(); }
  bool transcript_on() const override { return on_; }
  void set_transcript_on(bool on) override { on_ = on; }
  kav::graph_window* graph(int32_t n) override { return graph_at(n); }
  int32_t current_graph() const override { return current_; }
  void select_graph(int32_t n) override {
    if (graph_at(n) == nullptr) return;
    current_ = n;
    graph_at(n)->show_graph();
  }

 private:
  data_graph* graph_at(int32_t n) {
    return n >= 1 && n <= fuzz_graph_count ? &graphs_[static_cast<size_t>(n - 1)] : nullptr;
  }
  step_budget_left* budget_ = nullptr;
  bool on_ = true;
  std::array<data_graph, fuzz_graph_count> graphs_{};
  int32_t current_ = 1;
};

// Whether a command line may run here: not one that writes or reads files
// the input names, nor a pause.
template <class Session>
bool allowed(std::span<const kav::basic_command_entry<Session>> table, const std::string& line) {
  const std::string text = kav::trim_text(kav::lower_text(line));
  const char key = kav::command_key_of(table, kav::first_word(text).first);
  if (key == kav::no_command_key) return true;
  for (std::string_view word : {"file", "save", "tempo"})
    if (key == kav::command_key_of(table, word)) return false;
  // «viability file name» writes the file the input names.
  if (key == kav::command_key_of(table, "viability") &&
      kav::first_word(kav::first_word(text).second).first == "file")
    return false;
  return true;
}

// The engine as a program leaves it at start-up with the model compiled.
void start_afresh(kav::engine& e, const char* model, bool fast_variates) {
  kav::reset_generator(e);
  e.rng.fast = fast_variates;
  e.settings = {};
  e.settings.carlo_threads = 1;  // the fuzzer's own thread only
  e.last_carlo.reset();  // no Monte Carlo run of an earlier input
  e.reader = {};
  kav::reset_errors(e);
  kav::reset_store(e);
  std::vector<std::string> lines;
  for (const std::string& line : split_lines(model)) lines.push_back(kav::trim_text(kav::lower_text(line)));
  kav::compile(e, lines);
  kav::initialise(e);
}

// What a refused file or save line would meet before any file is opened:
// the check of its name against the program's own files (its last word,
// lowered as the commands take it).
void check_name(kav::engine& e, const std::string& line) {
  const std::string text = kav::trim_text(kav::lower_text(line));
  const std::size_t space = text.find_last_of(' ');
  if (space == std::string::npos) return;
  const std::string conflict = kav::output_conflict(e, text.substr(space + 1));
  if (!conflict.empty()) e.out->module_error("", conflict);
}

template <class Session>
void run_lines(Session& session, std::span<const kav::basic_command_entry<Session>> table, input_lines& lines) {
  std::string line;
  while (!session.quit && lines.next(line)) {
    if (line.size() > kav::max_line_length) continue;
    if (!allowed(table, line)) {
      check_name(session.e, line);
      continue;
    }
    session.e.out->write_line("> " + line);
    kav::execute_command(session, table, line);
  }
}

void run_kavc(kav::engine& e, input_lines& lines, step_budget_left& budget) {
  kav::kavc_front front(lines);
  budget_control control(budget);
  front.set_control(&control);
  const input_stop stop(e, control, budget);
  kav::set_default_text_list(e, front.text_capacity());
  kav::kavc_session session{e, front};
  run_lines(session, kav::kavc_commands(), lines);
}

void run_kav(kav::engine& e, input_lines& lines, step_budget_left& budget) {
  static budget_window window;
  window.begin_input(budget, e);
  struct input_end {
    budget_window& w;
    const kav::engine& e;
    ~input_end() { w.end_input(e); }
  } const end{window, e};
  kav::kav_front front(window);
  kav::kav_stop_check check(window, e);
  const input_stop stop(e, check, budget);
  kav::set_default_text_list(e, front.text_capacity());
  kav::kav_session session{e, front};
  run_lines(session, kav::kav_commands(), lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static fuzz_output out;
  static const std::unique_ptr<kav::engine> kav_engine = kav::make_engine(kav::program_kind::kav, out);
  static const std::unique_ptr<kav::engine> kavc_engine = kav::make_engine(kav::program_kind::kavc, out);
  const bool kavc = (data[0] & 1) == 0;
  kav::engine& e = kavc ? *kavc_engine : *kav_engine;
  input_lines lines(read_input_lines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)));
  step_budget_left budget;
  try {
    start_afresh(e, (data[0] & 2) == 0 ? matrix_model : relation_model, (data[0] & 4) != 0);
    if (kavc) run_kavc(e, lines, budget);
    else run_kav(e, lines, budget);
  } catch (const store_exhausted&) {
  }
  // The records of a Monte Carlo run outlive the run: freed here, so that
  // the input frees all it allocated (else libFuzzer runs it again to look
  // for a leak).
  e.last_carlo.reset();
  return 0;
}
