/*
 * Reports the small-noise approximation of log lambda_s and the simulated value through a sink
 * with one callback for each. write_small_noise prints the matrix name, then brackets the drive
 * with the front's start and finish calls.
 */
#include "jnoise_text.h"

#include <string>

#include "janalysis_text.h"
#include "jcommand.h"
#include "jengine.h"
#include "jmatrix_noise.h"
#include "jsymb.h"

namespace kav {

namespace {

constexpr int digits = 6;

class small_noise_lines final : public small_noise_sink {
 public:
  small_noise_lines(engine& e, const analysis_text_style& style) : e_(e), s_(style) {}

  // Takes the same result type as simulated, but prints only the approximation's fields.
  void approximated(const small_noise_result& r) override {
    line("Mean matrix from " + std::to_string(r.draws) + " draws: lambda = " + number(r.lambda_mean));
    line("Noise term tau2 = " + number(r.tau2));
    line("Small-noise log lambda_s = " + number(r.approximation));
  }

  void simulated(const small_noise_result& r) override {
    line("Simulated log lambda_s (" + std::to_string(r.steps) + " time steps) = " + number(r.simulated));
  }

 private:
  void line(const std::string& text) { e_.out->write_line(text); }
  std::string number(real x) const { return s_.figure(x, digits); }

  engine& e_;
  const analysis_text_style& s_;
};

}  // namespace

void write_small_noise(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                       const small_noise_request& request) {
  e.out->write_line("Matrix " + name_text(e, e.st.mats[m].name));
  small_noise_lines lines(e, style);
  front.analysis_starting(e, "Small noise");
  const analysis_status status = drive_small_noise(e, m, request, lines);
  // Called before the status is examined, so a failed analysis also closes the bracket opened
  // above, and the error line comes after it.
  front.analysis_finished(e);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

}  // namespace kav
