/*
 * Turns the arguments of the property, sensitivity and lyapunov commands into matrix, variable or
 * model indices and hands these to the report writers. A matrix index of 0 means that none was
 * found, and the command stops there. Matrix reports first pass a check for finite entries; a
 * fitness landscape passes further checks and then goes to the program's own callback. The
 * classification lines stand apart from this path and are written from a result the caller
 * supplies.
 */
#include "jcommand_analysis.h"

#include <string>
#include <vector>

#include "janalysis_text.h"
#include "jengine.h"
#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// The matrix of the first model; 0 (and the message) when it has none.
int32_t first_model_matrix_or_error(command_session& session) {
  const engine& e = session.e;
  // The model count is tested before models[1] is read, so having no model and having a first
  // model without a matrix both give 0 and share one message.
  const int32_t m = e.st.model_nb >= 1 ? e.st.models[1].matrix : 0;
  if (m == 0) interp_error(session, "matrix-type models only");
  return m;
}

// Every analysis of a matrix rests on its eigenvalues, which an infinite or
// NaN entry leaves without meaning (the QR iteration would give up, or give
// NaN): such a matrix is refused before any report starts.
bool finite_matrix_or_error(command_session& session, int32_t m) {
  const matrix_record& mat = session.e.st.mats[m];
  if (is_finite_matrix(mat.size, mat.value)) return true;
  report_error(session.e, prefix_matrix, "matrix entry is not finite");
  return false;
}

void properties_of(command_session& session, int32_t m, const analysis_reports& reports) {
  if (finite_matrix_or_error(session, m)) write_properties(session.e, reports.style, m);
}

void sensitivity_of(command_session& session, int32_t m, int32_t x, const analysis_reports& reports) {
  if (finite_matrix_or_error(session, m)) write_sensitivities(session.e, session.front, reports.style, m, x);
}

// The checks that a fitness landscape of matrix m needs.
bool landscape_checks(command_session& session, int32_t m) {
  const engine& e = session.e;
  const matrix_record& mat = e.st.mats[m];
  // The checks stop at the first that fails, so a refused matrix gets one message even when
  // several reasons apply. The sign test looks at the values the matrix holds at this moment.
  if (!is_nonnegative(mat.size, mat.value)) return refuse(session, "matrix is negative");
  if (is_time_dependent(e, m)) return refuse(session, "matrix is time-dependent");
  if (is_vector_dependent(e, m, model_vector_of(e, m))) return refuse(session, "matrix is vector-dependent");
  if (is_random(e, m)) return refuse(session, "matrix is random");
  return true;
}

// The landscape of matrix m over x and y, after its checks; kavc draws none.
void landscape(command_session& session, int32_t m, int32_t x, int32_t y, const analysis_reports& reports) {
  // The callback is tested last, so a program without one still reports why a matrix is refused;
  // calling an empty std::function would throw.
  if (finite_matrix_or_error(session, m) && landscape_checks(session, m) && reports.landscape) reports.landscape(m, x, y);
}

int32_t kind_of(const engine& e, const std::string& name) { return resolve(e, name).kind; }
int32_t index_of(const engine& e, const std::string& name) { return resolve(e, name).index; }

// «sens name»: a variable (of the first model's matrix), a matrix, or a
// vector (refused); any other name does nothing.
void sensitivity_one(command_session& session, const std::string& name, const analysis_reports& reports) {
  engine& e = session.e;
  const resolved r = resolve(e, name);
  // An unknown name ends here without a message, whereas a known name of the wrong kind may still
  // be refused below.
  if (r.index == 0) return;
  if (r.kind == tag_var) {
    const int32_t m = first_model_matrix_or_error(session);
    if (m != 0) sensitivity_of(session, m, r.index, reports);
  } else if (r.kind == tag_mat) {
    sensitivity_of(session, r.index, 0, reports);
  } else if (r.kind == tag_vec) {
    interp_error(session, "variable name expected");
  }
}

// «sens a x» or «sens x y».
void sensitivity_two(command_session& session, const std::string& first, const std::string& second,
                     const analysis_reports& reports) {
  engine& e = session.e;
  const int32_t first_kind = kind_of(e, first);
  // Both two-name forms need a variable in second place, so this one test serves «sens a x» and
  // «sens x y» alike. Unknown names and other kinds end without a message.
  if (index_of(e, first) == 0 || index_of(e, second) == 0 || kind_of(e, second) != tag_var) return;
  if (first_kind == tag_mat) {
    sensitivity_of(session, index_of(e, first), index_of(e, second), reports);
  } else if (first_kind == tag_var) {
    const int32_t m = first_model_matrix_or_error(session);
    if (m != 0) landscape(session, m, index_of(e, first), index_of(e, second), reports);
  }
}

// «sens a x y».
void sensitivity_three(command_session& session, const std::vector<std::string>& items,
                       const analysis_reports& reports) {
  const engine& e = session.e;
  // The switch in sensitivity_command calls this with exactly three items, which the fixed indices
  // here and below rely on.
  for (int k = 0; k < 3; ++k)
    if (index_of(e, items[k]) == 0) return;
  if (kind_of(e, items[0]) != tag_mat || kind_of(e, items[1]) != tag_var || kind_of(e, items[2]) != tag_var)
    return;
  landscape(session, index_of(e, items[0]), index_of(e, items[1]), index_of(e, items[2]), reports);
}

}  // namespace

void property_command(command_session& session, std::string_view args, const analysis_reports& reports) {
  engine& e = session.e;
  const std::string name = trim_text(args);
  if (name.empty()) {
    const int32_t m = first_model_matrix_or_error(session);
    if (m != 0) properties_of(session, m, reports);
    return;
  }
  const resolved r = resolve(e, name);
  // Unlike sensitivity_command, which passes over an unknown name silently, this command reports a
  // name that is not a matrix.
  if (r.index == 0 || r.kind != tag_mat) return interp_error(session, "unknown matrix name");
  properties_of(session, r.index, reports);
}

void sensitivity_command(command_session& session, std::string_view args,
                         const analysis_reports& reports) {
  std::vector<std::string> items;
  // Blank arguments skip the cutting, so items stays empty and case 0 takes the first model's
  // matrix. Otherwise the number of items alone picks the form: "a x" gives two, but a second
  // blank between the names adds an empty item and leads to the three-name form.
  if (!trim_text(args).empty() && !command_items(session, args, items)) return;
  switch (items.size()) {
    case 0: {
      const int32_t m = first_model_matrix_or_error(session);
      if (m != 0) sensitivity_of(session, m, 0, reports);
      return;
    }
    case 1: return sensitivity_one(session, items[0], reports);
    case 2: return sensitivity_two(session, items[0], items[1], reports);
    case 3: return sensitivity_three(session, items, reports);
    // Four or more items do nothing and give no message.
    default: return;
  }
}

void lyapunov_command(command_session& session, std::string_view args, const analysis_reports& reports) {
  engine& e = session.e;
  const std::string name = trim_text(args);
  // The default is not looked up by name, so the comparison with model_nb below has to catch it:
  // with no model, 1 > 0 returns before the report starts.
  int32_t model = 1;
  if (!name.empty()) {
    const resolved r = resolve(e, name);
    if (r.index == 0 || r.kind != tag_mod) return interp_error(session, "unknown model name");
    model = r.index;
  }
  if (model > e.st.model_nb) return;  // nothing compiled
  write_lyapunov(e, session.front, reports.style, model);
}

namespace {
std::string yes_no(bool b) { return b ? "YES" : "NO"; }
}  // namespace

void write_classification(engine& e, int32_t m, const classification& c) {
  const auto line = [&e](const std::string& text) { e.out->write_line(text); };
  line("Matrix " + name_text(e, e.st.mats[m].name));
  line("Time dependent -> " + yes_no(c.time_dependent));
  line("Vector dependent -> " + yes_no(c.vector_dependent));
  line("Random -> " + yes_no(c.random));
  line("Non negative -> " + yes_no(c.nonnegative));
  // The remaining properties are written for a non-negative matrix only; the report of any other
  // matrix ends after five lines.
  if (!c.nonnegative) return;
  line("Positive -> " + yes_no(c.positive));
  line("Primitive -> " + yes_no(c.primitive));
  line("Irreducible -> " + yes_no(c.irreducible));
  line("Leslie -> " + yes_no(c.leslie));
  line("Extended Leslie -> " + yes_no(c.extended_leslie));
  line("Size classified -> " + yes_no(c.size_classified));
  // With c.sites equal to 3 the line reads "Multisite -> YES [3 sites]"; the count is used only
  // when multisite is set.
  line(c.multisite ? "Multisite -> YES [" + std::to_string(c.sites) + " sites]" : "Multisite -> NO");
}

}  // namespace kav
