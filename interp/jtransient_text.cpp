/*
 * Prints how far a population can swell or shrink before it settles to its long-term growth, from
 * results that drive_transient hands to a sink. The sink has separate callbacks for lambda, for
 * the bounds over all vectors and for one population vector. Failure returns as a status and
 * becomes an error line.
 */
#include "jtransient_text.h"

#include <string>

#include "janalysis_text.h"
#include "jengine.h"
#include "jmatrix.h"
#include "jmatrix_transient.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

constexpr int digits = 6;

class transient_lines final : public transient_sink {
 public:
  transient_lines(engine& e, const analysis_text_style& style, int32_t m) : e_(e), s_(style), m_(m) {}

  // The matrix heading is written here, not in write_transient, so a drive that fails before
  // reporting lambda leaves no heading.
  void lambda_found(real lambda) override {
    line("Matrix " + name_text(e_, e_.st.mats[m_].name));
    line("lambda = " + s_.figure(lambda, digits));
    line("Transient dynamics of the matrix divided by lambda (sizes relative to the start):");
  }

  void bounds(const transient_bounds& b) override {
    line("Bounds over all population vectors:");
    line("  Reactivity = " + number(b.reactivity));
    line("  First-timestep attenuation = " + number(b.first_step_attenuation));
    line("  Maximal amplification = " + extreme(b.amplification));
    line("  Maximal attenuation = " + extreme(b.attenuation));
    line("  Upper inertia = " + number(b.inertia_upper));
    line("  Lower inertia = " + number(b.inertia_lower));
    line("  Kreiss bound = " + number(b.kreiss));
    // The figures above are printed even when unsettled; this line qualifies them with the number
    // of steps taken.
    if (!b.settled) line("  (not settled after " + std::to_string(b.steps) + " time steps)");
  }

  void population_case(const transient_case& c) override {
    // The case carries no vector identity, so the name is looked up from the matrix.
    const int32_t vec = model_vector_of(e_, m_);
    line("Population vector " + name_text(e_, e_.st.vecs[vec].name) + ":");
    line("  First time step = " + number(c.first_step));
    line("  Maximal amplification = " + extreme(c.amplification));
    line("  Maximal attenuation = " + extreme(c.attenuation));
    line("  Inertia = " + number(c.inertia));
    line("  Kreiss bound = " + number(c.kreiss));
    if (!c.settled) line("  (not settled after " + std::to_string(c.steps) + " time steps)");
  }

 private:
  void line(const std::string& text) { e_.out->write_line(text); }
  std::string number(real x) const { return s_.figure(x, digits); }
  // Order matters: found is tested first, since value and time are printed only for an extreme
  // that exists.
  std::string extreme(const transient_extreme& x) const {
    if (!x.found) return "none";
    // Time 0 marks a value approached in the limit, not one reached at the start; an extreme at
    // step 3 prints its value followed by "at t = 3".
    if (x.time == 0) return number(x.value) + " (approached as t grows)";
    return number(x.value) + " at t = " + std::to_string(x.time);
  }

  engine& e_;
  const analysis_text_style& s_;
  int32_t m_;
};

}  // namespace

void write_transient(engine& e, const analysis_text_style& style, int32_t m) {
  transient_lines lines(e, style, m);
  const analysis_status status = drive_transient(e, m, lines);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

}  // namespace kav
