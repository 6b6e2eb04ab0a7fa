// What the graph windows cost kav, measured on the real windows (offscreen
// platform), through the command line as a user runs them:
//
//  (a) run 1000000 of a 3-variable model with all six graph windows shown,
//      against the same run with none shown: counter `ratio` (target: at
//      most 1.2);
//  (b) drawing 10001 points of four Y variables into a 500 x 500 bitmap
//      (target: under 50 ms);
//  (c) montecarlo 1000 100 with three windows shown (one of them in
//      2 sigma and Min Max mode), against none shown: counter `ratio`
//      (target: at most 1.2).
//
// Both sides of a ratio run in the same benchmark, one after the other, so
// that a busy machine slows both alike.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <chrono>
#include <cmath>
#include <memory>

#include "gedit.h"
#include "ggraph.h"
#include "ggraph_draw.h"
#include "gkav.h"

namespace kav {
namespace {

constexpr const char* three_variables =
    "defmod m(3)\nrel: ra, rb, rc\n\n"
    "defrel ra\na = 0.5 * a + 0.3 * b + 1\n\n"
    "defrel rb\nb = 0.9 * b + 0.1 * c\n\n"
    "defrel rc\nc = 0.2 * a + 0.5 * c + binomf(2, 0.5)\n\n"
    "defvar a = 1\n\ndefvar b = 2\n\ndefvar c = 3\n";

std::unique_ptr<tform_kav> compiled_window() {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->show();
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(three_variables));
  window->filecompileExecute();
  window->enter_command_line(QStringLiteral("notext"));
  return window;
}

double seconds_of(tform_kav& window, const char* command) {
  const auto start = std::chrono::steady_clock::now();
  window.enter_command_line(QString::fromLatin1(command));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void show_graphs(tform_kav& window, int count) {
  for (int n = 1; n <= graph_window_count; ++n) {
    if (n <= count)
      window.graph_form(n).show();
    else
      window.graph_form(n).hide();
  }
}

void run_with_six_windows(benchmark::State& state) {
  auto window = compiled_window();
  window->enter_command_line(QStringLiteral("graph t a b c"));
  double none = 0, six = 0;
  for (auto _ : state) {
    show_graphs(*window, 0);
    none += seconds_of(*window, "run 1000000 1000000");
    window->enter_command_line(QStringLiteral("init"));
    show_graphs(*window, 6);
    for (int n = 1; n <= 6; ++n) {
      window->enter_command_line(QStringLiteral("window %1").arg(n));
      window->enter_command_line(QStringLiteral("graph t a b c"));
    }
    six += seconds_of(*window, "run 1000000 1000000");
    window->enter_command_line(QStringLiteral("init"));
  }
  state.counters["none_s"] = none / static_cast<double>(state.iterations());
  state.counters["six_s"] = six / static_cast<double>(state.iterations());
  state.counters["ratio"] = six / none;
}
BENCHMARK(run_with_six_windows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void draw_ten_thousand_points(benchmark::State& state) {
  graph_data g;
  for (int k = 1; k <= 4; ++k) {
    g.y_vars[static_cast<size_t>(k)] = k;
    g.y_colours[static_cast<size_t>(k)] = palette_colour(k);
  }
  for (int i = 0; i <= graph_max_points; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    for (int k = 1; k <= 4; ++k)
      g.points.y[static_cast<size_t>(k)][static_cast<size_t>(i)] = std::sin(i * 0.003L * k) * k;
  }
  QImage bitmap(500, 500, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&bitmap);
    draw_background({painter, bitmap.size()}, g);
    draw_picture({painter, bitmap.size(), 8}, g, graph_kind::trajectories, graph_max_points);
    painter.end();
    benchmark::DoNotOptimize(bitmap.constBits());
  }
}
BENCHMARK(draw_ten_thousand_points)->Unit(benchmark::kMillisecond);

void montecarlo_with_three_windows(benchmark::State& state) {
  auto window = compiled_window();
  double none = 0, three = 0;
  for (auto _ : state) {
    show_graphs(*window, 0);
    none += seconds_of(*window, "montecarlo 1000 100 0 1000000");
    show_graphs(*window, 3);
    for (int n = 1; n <= 3; ++n) {
      window->enter_command_line(QStringLiteral("window %1").arg(n));
      window->enter_command_line(QStringLiteral("graph t a b c"));
      window->graph_form(n).data().two_sigma = n == 1;
      window->graph_form(n).data().min_max = n == 1;
    }
    three += seconds_of(*window, "montecarlo 1000 100 0 1000000");
  }
  state.counters["none_s"] = none / static_cast<double>(state.iterations());
  state.counters["three_s"] = three / static_cast<double>(state.iterations());
  state.counters["ratio"] = three / none;
}
BENCHMARK(montecarlo_with_three_windows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kav

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
