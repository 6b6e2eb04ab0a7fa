// The text windows during a long run: «run 100000» typed in kav's command
// line with Dt_text = 1 in all six text windows shown (6 x 10^5 rows in
// all), against the same run with no window shown. The run goes through the
// main window as a user's does, handling window events as it runs; the
// windows are painted on the offscreen platform. Counters give the rows
// kept, the bytes per row of the tables' storage, and the resident memory
// the first run added per row (the tables and everything the views keep).
//
//   text_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QPlainTextEdit>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "gedit.h"
#include "ggraph.h"
#include "gkav.h"
#include "gtext.h"
#include "gtext_table.h"

namespace kav {
namespace {

constexpr int run_steps = 100000;

constexpr const char* leslie_model =
    "defmod birds(3)\nmat: a\nvec: n\n\ndefmat a(3)\n0, f2#, f3#\ns0, 0, 0\n0, s1, s2\n\n"
    "defvec n(3)\nn1, n2, n3\n\ndefvar f2 = 0.6\n\ndefvar f3 = 1.1\n\ndefvar s0 = 0.35\n\n"
    "defvar s1 = 0.55\n\ndefvar s2 = 0.6\n\ndefvar n1 = 40\n\ndefvar n2 = 20\n\ndefvar n3 = 25\n";

// The resident size of the process in bytes.
double resident_bytes() {
  long pages_total = 0, pages_resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void type_line(tform_kav& window, const char* line) {
  window.enter_command_line(QString::fromLatin1(line));
  window.transcript().clear();
}

// kav with the model compiled, its main window shown and no graph window;
// `shown` text windows shown, each sampling every step.
std::unique_ptr<tform_kav> prepared_window(int shown) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->show();
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(leslie_model));
  window->filecompileExecute();
  window->editor().hide();
  for (int32_t n = 1; n <= graph_window_count; ++n) window->graph_form(n).fileexitExecute();
  for (int n = 1; n <= shown; ++n) {
    tform_text& text = window->text_window(n);
    text.set_dt_text(1);
    text.show_window();
  }
  QApplication::processEvents();
  return window;
}

void BM_run_with_text_windows(benchmark::State& state) {
  const int shown = static_cast<int>(state.range(0));
  auto window = prepared_window(shown);
  double added_bytes = -1;
  for (auto _ : state) {
    type_line(*window, "init");
    QApplication::processEvents();
    const double before = resident_bytes();
    type_line(*window, "run 100000 100000");
    // Later runs reuse the memory the allocator kept from the first.
    if (added_bytes < 0) added_bytes = resident_bytes() - before;
  }
  double rows = 0, storage = 0;
  for (int n = 1; n <= shown; ++n) {
    rows += window->text_window(n).table().row_count();
    storage += static_cast<double>(window->text_window(n).table().storage_bytes());
  }
  state.counters["rows"] = rows;
  if (rows > 0) {
    state.counters["storage_bytes_per_row"] = storage / rows;
    state.counters["rss_bytes_per_row"] = added_bytes / rows;
  }
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(run_steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_run_with_text_windows)
    ->ArgName("text_windows_shown")
    ->Arg(0)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) {
  // Windows are painted off the screen: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
