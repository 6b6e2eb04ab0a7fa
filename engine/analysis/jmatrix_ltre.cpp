/*
 * Splits the difference in lambda between two matrices into contributions of their entries and, in
 * the second form, of the parameters behind them. The two-matrix form works on the stored matrices
 * as they stand. The parameter form writes the engine's variables and re-evaluates matrix m at the
 * reference, treatment and midpoint values in turn, then initialises the model. Results reach the
 * sink as they are ready, entries before parameters.
 */
#include "jmatrix_ltre.h"

#include <memory>

#include "jengine.h"
#include "jeval_step.h"
#include "jmatrix_eigen.h"
#include "jmatrix_sens.h"
#include "jsymb.h"

namespace kav {

namespace {

// The dominant eigenvalue when it is real and positive, else the status
// message.
analysis_status lambda_of(engine& e, int32_t n, const real_matrix& a, real& lambda) {
  if (!is_finite_matrix(n, a)) return analysis_status::failed("matrix entry is not finite");
  const dominant_eigen d = analyse_eigenvalues(e, n, a);
  if (d.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(d.status));
  lambda = d.lambda;
  return {};
}

// Sets the parameters to one value each, then the derived variables and the
// matrix follow.
template <class Choose>
void set_parameters(engine& e, int32_t m, const std::vector<ltre_parameter>& parameters, Choose choose) {
  // Every parameter is set before anything is evaluated, and the derived variables come before the
  // matrix, whose entries may use them.
  for (const ltre_parameter& p : parameters) e.st.vars[p.var].value = choose(p);
  evaluate_derived(e);
  evaluate_matrix(e, m);
}

// Runs before any parameter is written, so a refusal needs no restoring.
analysis_status parameter_gate(const engine& e, int32_t m, const std::vector<ltre_parameter>& parameters) {
  if (parameters.empty()) return analysis_status::failed("no parameter");
  // A random matrix would differ between the two sets by its draws too.
  if (is_random(e, m)) return analysis_status::failed("matrix is random");
  for (const ltre_parameter& p : parameters)
    if (e.st.vars[p.var].def.tag != tag_real)
      return analysis_status::failed("variable " + name_text(e, e.st.vars[p.var].name) + " is not a constant");
  return {};
}

// The parameter contributions at the midpoint; the matrix holds the
// midpoint's values.
analysis_status parameter_contributions(engine& e, int32_t m, const std::vector<ltre_parameter>& parameters,
                                        ltre_parameters& r) {
  // One pass per parameter on the same midpoint matrix, so index k of both lists matches
  // parameters[k]. A change from 0.4 to 0.6 with sensitivity 1.5 contributes 0.3.
  for (const ltre_parameter& p : parameters) {
    const sensitivity_result s = analyse_sensitivities(e, m, p.var);
    if (s.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(s.status));
    if (!s.computed) return analysis_status::failed("sensitivity not computed");
    r.lambda_midpoint = s.lambda;
    r.sensitivities.push_back(s.total);
    r.contributions.push_back((p.treatment - p.reference) * s.total);
    r.sum += r.contributions.back();
  }
  return {};
}

analysis_status parameter_ltre(engine& e, int32_t m, const std::vector<ltre_parameter>& parameters,
                               ltre_sink& sink) {
  const int32_t n = e.st.mats[m].size;
  auto reference = std::make_unique<real_matrix>();
  auto treatment = std::make_unique<real_matrix>();
  // Copies are taken because the next evaluation overwrites the stored matrix.
  set_parameters(e, m, parameters, [](const ltre_parameter& p) { return p.reference; });
  *reference = e.st.mats[m].value;
  set_parameters(e, m, parameters, [](const ltre_parameter& p) { return p.treatment; });
  *treatment = e.st.mats[m].value;
  ltre_entries entries;
  if (analysis_status s = ltre_of_matrices(e, n, *reference, *treatment, entries); !s.ok) return s;
  sink.entries(entries);
  // The matrix at the midpoints need not be the mean matrix: for an entry p * q with p from 0.2 to
  // 0.4 and q from 1 to 3 it holds 0.3 * 2 = 0.6, against a mean of 0.7.
  set_parameters(e, m, parameters, [](const ltre_parameter& p) { return (p.reference + p.treatment) / 2; });
  ltre_parameters r;
  r.difference = entries.difference;
  if (analysis_status s = parameter_contributions(e, m, parameters, r); !s.ok) return s;
  sink.parameters(r);
  return {};
}

}  // namespace

analysis_status ltre_of_matrices(engine& e, int32_t n, const real_matrix& reference, const real_matrix& treatment,
                                 ltre_entries& r) {
  r = ltre_entries{};
  r.n = n;
  r.contributions = new_result_matrix(n);
  if (analysis_status s = lambda_of(e, n, reference, r.lambda_reference); !s.ok) return s;
  if (analysis_status s = lambda_of(e, n, treatment, r.lambda_treatment); !s.ok) return s;
  auto mean = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*mean)[i][j] = (reference[i][j] + treatment[i][j]) / 2;
  if (analysis_status s = lambda_of(e, n, *mean, r.lambda_mean); !s.ok) return s;
  const stable_vectors sv = analyse_vectors(e, n, *mean, r.lambda_mean);
  // Zero stands both for missing vectors and for a pair that cannot be normalised, so the division
  // below never meets it.
  const real vw = sv.ok() ? dot_product(n, sv.v, sv.w) : 0;
  if (vw == 0) return analysis_status::failed("eigenvectors not found");
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      // v and w each sum to 1, so their product has to be divided out: a change of 0.2 with v =
      // 0.4, w = 0.5 and vw = 0.25 contributes 0.16. An unchanged entry contributes 0.
      r.contributions[i][j] = (treatment[i][j] - reference[i][j]) * sv.v[i] * sv.w[j] / vw;
      r.sum += r.contributions[i][j];
    }
  r.difference = r.lambda_treatment - r.lambda_reference;
  return {};
}

analysis_status drive_ltre(engine& e, int32_t m1, int32_t m2, ltre_sink& sink) {
  reset_errors(e);
  const sink_messages messages(e, sink);
  const matrix_record& a1 = e.st.mats[m1];
  const matrix_record& a2 = e.st.mats[m2];
  if (a1.size != a2.size) return analysis_status::failed("matrices of different sizes");
  ltre_entries r;
  if (analysis_status s = ltre_of_matrices(e, a1.size, a1.value, a2.value, r); !s.ok) return s;
  sink.entries(r);
  return {};
}

analysis_status drive_ltre(engine& e, int32_t m, const std::vector<ltre_parameter>& parameters, ltre_sink& sink) {
  reset_errors(e);
  const sink_messages messages(e, sink);
  if (analysis_status gate = parameter_gate(e, m, parameters); !gate.ok) return gate;
  const analysis_status status = parameter_ltre(e, m, parameters, sink);
  // The status is held back so that the model is initialised after a failure too, wherever
  // parameter_ltre stopped.
  initialise(e);
  return status;
}

}  // namespace kav
