// What the graph windows cost kav, measured on the real windows (offscreen
// platform), through the command line as a user runs them:
//
//  (a) run 1000000 of a 3-variable model with all six graph windows shown,
//      against the same run with none shown: counter `ratio` (target: at
//      most 1.2);
//  (b) drawing 10001 points of four Y variables into a 500 x 500 bitmap
//      (target: under 50 ms), smooth curves and noisy ones;
//  (c) montecarlo 1000 100 (100 trajectories of 1000 steps) with three
//      windows shown (one of them in 2 sigma and Min Max mode), against
//      none shown: counter `ratio` (target: at most 1.2); and for
//      information the same with 10000 steps, and the final picture of
//      such a run, with and without 2 sigma bars and Min Max circles;
//  (d) for information, a run four times as long, during which the six
//      windows also draw live about four times a second.
//
// Each side is timed with the window events it leaves (the repaints of
// its pictures), and the windows are shown or hidden before it is timed.
// Each iteration runs both sides one right after the other, alternating
// which goes first, so that a machine busy with other work slows both
// alike; `ratio` is the median over the iterations of the wall-clock ratio
// of the pair, `cpu_ratio` the same for the process's CPU time (which
// other programs on the machine disturb less; a Monte Carlo run on several
// threads counts them all). `none_s` and `shown_s` are the median seconds
// of each side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// Wall-clock and process CPU seconds of one command.
struct cost {
  double wall = 0, cpu = 0;
};

double cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The command and the window events it leaves (the repaints of the
// pictures it drew), which a user's event loop would handle at once.
cost cost_of(tform_kav& window, const QString& command) {
  const double cpu = cpu_now();
  const auto start = std::chrono::steady_clock::now();
  window.enter_command_line(command);
  QCoreApplication::processEvents();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          cpu_now() - cpu};
}

// Shows the first `count` graph windows and hides the others; the showing
// and hiding (window events, whole repaints) happen before a side is timed,
// as a user shows windows once and then runs many commands.
void show_graphs(tform_kav& window, int count) {
  for (int n = 1; n <= graph_window_count; ++n) {
    if (n <= count)
      window.graph_form(n).show();
    else
      window.graph_form(n).hide();
  }
  QCoreApplication::processEvents();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the two sides of a comparison once per iteration, in alternating
// order, and sets the counters.
void compare_sides(benchmark::State& state, const std::function<cost()>& none,
                   const std::function<cost()>& shown) {
  std::vector<double> none_s, shown_s, ratio, cpu_ratio;
  bool none_first = true;
  for (auto _ : state) {
    cost a, b;
    if (none_first) {
      a = none();
      b = shown();
    } else {
      b = shown();
      a = none();
    }
    none_first = !none_first;
    none_s.push_back(a.wall);
    shown_s.push_back(b.wall);
    ratio.push_back(b.wall / a.wall);
    cpu_ratio.push_back(b.cpu / a.cpu);
  }
  state.counters["none_s"] = median(none_s);
  state.counters["shown_s"] = median(shown_s);
  state.counters["ratio"] = median(ratio);
  state.counters["cpu_ratio"] = median(cpu_ratio);
}

void run_with_graphs(benchmark::State& state, const char* command) {
  auto window = compiled_window();
  for (int n = 1; n <= graph_window_count; ++n) {
    window->enter_command_line(QStringLiteral("window %1").arg(n));
    window->enter_command_line(QStringLiteral("graph t a b c"));
  }
  const auto side = [&](int shown) {
    show_graphs(*window, shown);
    const cost c = cost_of(*window, QString::fromLatin1(command));
    window->enter_command_line(QStringLiteral("init"));
    return c;
  };
  compare_sides(state, [&] { return side(0); }, [&] { return side(6); });
}

void run_with_six_windows(benchmark::State& state) { run_with_graphs(state, "run 1000000 1000000"); }
BENCHMARK(run_with_six_windows)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void long_run_with_six_live_windows(benchmark::State& state) {
  run_with_graphs(state, "run 4000000 4000000");
}
BENCHMARK(long_run_with_six_live_windows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10001 points of four Y variables: smooth curves, or noisy ones that
// cross many pixels between points, as a stochastic model draws them.
void draw_ten_thousand_points(benchmark::State& state) {
  const bool noisy = state.range(0) != 0;
  graph_data g;
  std::mt19937 random(12);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (int k = 1; k <= 4; ++k) {
    g.y_vars[static_cast<size_t>(k)] = k;
    g.y_colours[static_cast<size_t>(k)] = palette_colour(k);
  }
  for (int i = 0; i <= graph_max_points; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    for (int k = 1; k <= 4; ++k)
      g.points.y[static_cast<size_t>(k)][static_cast<size_t>(i)] =
          std::sin(i * 0.003L * k) * k + (noisy ? 2 * noise(random) : 0);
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
BENCHMARK(draw_ten_thousand_points)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same smooth curves (kept positive) as a run leaves them: without
// names (view 0), with the legend and the axis titles (1), and with a log Y
// axis as well (2).
void draw_explained_picture(benchmark::State& state) {
  const int64_t view = state.range(0);
  graph_data g;
  for (int k = 1; k <= 4; ++k) {
    g.y_vars[static_cast<size_t>(k)] = k;
    g.y_colours[static_cast<size_t>(k)] = palette_colour(k);
    if (view >= 1) g.titles.names[static_cast<size_t>(k)] = "n" + std::to_string(k);
  }
  if (view >= 1) g.titles = {"t", "n1, n2, n3, n4", g.titles.names};
  g.y_log = view >= 2;
  for (int i = 0; i <= graph_max_points; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    for (int k = 1; k <= 4; ++k)
      g.points.y[static_cast<size_t>(k)][static_cast<size_t>(i)] = std::sin(i * 0.003L * k) * k + 5;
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
BENCHMARK(draw_explained_picture)->ArgName("view")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The final picture of a Monte Carlo run of 1000 steps: the means of three
// Y variables over 1000 samples, with 2 sigma bars and Min Max circles or
// without, as montecarlo_with_three_windows draws them at its end.
void draw_carlo_means(benchmark::State& state) {
  const bool marks = state.range(0) != 0;
  graph_data g;
  g.two_sigma = g.min_max = marks;
  g.dt = 1;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(0, 1);
  for (int k = 1; k <= 3; ++k) {
    g.y_vars[static_cast<size_t>(k)] = k;
    g.y_colours[static_cast<size_t>(k)] = palette_colour(k);
  }
  constexpr int samples = 1000;
  graph_points& p = g.points;
  for (size_t i = 0; i <= samples; ++i) {
    p.x[i] = p.x_min[i] = p.x_max[i] = static_cast<real>(i);
    for (size_t k = 1; k <= 3; ++k) {
      const real mean = std::sin(static_cast<real>(i) * 0.01L * static_cast<real>(k)) * 10 + 20;
      p.y[k][i] = mean;
      p.y_spread[k][i] = 2 + noise(random);
      p.y_min[k][i] = mean - 5 - noise(random);
      p.y_max[k][i] = mean + 5 + noise(random);
    }
  }
  QImage bitmap(500, 496, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&bitmap);
    draw_background({painter, bitmap.size()}, g);
    draw_picture({painter, bitmap.size(), 8}, g, graph_kind::carlo, samples);
    painter.end();
    benchmark::DoNotOptimize(bitmap.constBits());
  }
}
BENCHMARK(draw_carlo_means)->ArgName("marks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void montecarlo_with_three_windows(benchmark::State& state) {
  const QString command = QStringLiteral("montecarlo %1 100 0 1000000").arg(state.range(0));
  auto window = compiled_window();
  for (int n = 1; n <= 3; ++n) {
    window->enter_command_line(QStringLiteral("window %1").arg(n));
    window->enter_command_line(QStringLiteral("graph t a b c"));
    window->graph_form(n).data().two_sigma = n == 1;
    window->graph_form(n).data().min_max = n == 1;
  }
  const auto side = [&](int shown) {
    show_graphs(*window, shown);
    return cost_of(*window, command);
  };
  compare_sides(state, [&] { return side(0); }, [&] { return side(3); });
}
BENCHMARK(montecarlo_with_three_windows)->ArgName("steps")->Arg(1000)->Iterations(41)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// For information: ten times as many steps, where the final pictures'
// fixed cost weighs less.
BENCHMARK(montecarlo_with_three_windows)->ArgName("steps")->Arg(10000)->Iterations(9)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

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
