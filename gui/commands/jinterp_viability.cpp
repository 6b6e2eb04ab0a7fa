/*
 * Runs the shared viability report with a sink that captures one model's figures, then turns them
 * into curves for the current graph window. The picture is built as plain data by risk_picture_of,
 * which touches no window, and only the command clears and draws. Without captured figures or a
 * graph window the command ends after the report.
 */
#include "jinterp_viability.h"

#include <algorithm>
#include <optional>
#include <string>

#include "jcommand_viability.h"

namespace kav {

namespace {

// Keeps the first model's figures.
class first_model_sink final : public viability_sink {
 public:
  std::optional<model_viability> figures;
  void viability_found(const model_viability& v) override {
    // Later models find the optional already filled and leave it alone.
    if (!figures) figures = v;
  }
};

// The accessor is a plain function pointer, so callers can pass only lambdas without captures.
named_curve risk_curve(const model_viability& v, std::string name, int32_t colour, bool dashed,
                       real (*value)(const threshold_risk&)) {
  named_curve c{std::move(name), palette_colour(colour), dashed, {}, {}};
  for (const threshold_risk& r : v.risks) {
    c.x.push_back(r.threshold);
    c.y.push_back(value(r));
  }
  return c;
}

// A vertical line at abundance x over the whole probability range, or two.
named_curve band(std::string name, int32_t colour, bool dashed, real low, real high) {
  named_curve c{std::move(name), palette_colour(colour), dashed, {low, low}, {0, 1}};
  // Equal bounds keep the single line set above, from (low, 0) to (low, 1).
  if (high != low) {
    // Down at low, across the bottom, up at high: one path for the pair.
    c.x = {low, low, high, high};
    c.y = {1, 0, 0, 1};
  }
  return c;
}

}  // namespace

risk_picture risk_picture_of(const model_viability& v) {
  risk_picture p;
  // front() and back() need a non-empty list; without risks the picture keeps its default range.
  // The range also relies on thresholds in rising order.
  if (!v.risks.empty()) {
    p.x_min = v.risks.front().threshold;
    p.x_max = v.risks.back().threshold;
  }
  p.curves.push_back(risk_curve(v, "P(min N < x)", 1, false, [](const threshold_risk& r) { return r.interval.p; }));
  p.curves.push_back(risk_curve(v, "  95% interval", 1, true, [](const threshold_risk& r) { return r.interval.low; }));
  p.curves.back().x.insert(p.curves.back().x.end(), p.curves.back().x.rbegin(), p.curves.back().x.rend());
  // Upper bounds are appended from the last threshold back to the first: for three risks y reads
  // low 1, 2, 3, then high 3, 2, 1.
  for (auto r = v.risks.rbegin(); r != v.risks.rend(); ++r) p.curves.back().y.push_back(r->interval.high);
  p.curves.push_back(risk_curve(v, "P(N(T) < x)", 2, false, [](const threshold_risk& r) { return r.terminal.p; }));
  p.curves.push_back(risk_curve(v, "  95% interval", 2, true, [](const threshold_risk& r) { return r.terminal.low; }));
  p.curves.back().x.insert(p.curves.back().x.end(), p.curves.back().x.rbegin(), p.curves.back().x.rend());
  for (auto r = v.risks.rbegin(); r != v.risks.rend(); ++r) p.curves.back().y.push_back(r->terminal.high);
  // Indices 0 to 4 are taken as the 5, 25, 50, 75 and 95% quantiles.
  const auto& q = v.minimum_quantiles;
  p.curves.push_back(band("min N: median", 6, false, q[2], q[2]));
  p.curves.push_back(band("min N: 25-75%", 4, false, q[1], q[3]));
  p.curves.push_back(band("min N: 5-95%", 4, true, q[0], q[4]));
  // The bands stay in view when they lie beyond the thresholds.
  p.x_min = std::min(p.x_min, q[0]);
  // Thresholds from 10 to 100 with outer quantiles 4 and 60 give the range 4 to 100.
  p.x_max = std::max(p.x_max, q[4]);
  return p;
}

void kav_viability_command(kav_session& session, std::string_view args) {
  first_model_sink first;
  if (!viability_report_command(session, args, &first) || !first.figures) return;
  graph_window* window = session.window.graph(session.window.current_graph());
  if (window == nullptr) return;
  window->show_graph();
  // Clears before drawing, whatever the window's superimpose setting, so earlier curves do not mix
  // with these.
  window->efface();
  window->grisk(risk_picture_of(*first.figures));
}

}  // namespace kav
