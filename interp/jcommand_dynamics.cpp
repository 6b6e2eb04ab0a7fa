/*
 * Reads the arguments of the small noise, LTRE, life table and transient commands, settles on a
 * matrix, and passes both to the matching report writer. Optional arguments fill a request record,
 * whose own defaults stand for whatever was left out. Each helper that refuses an argument writes
 * the message itself, so the commands simply return on false or on matrix 0.
 */
#include "jcommand_dynamics.h"

#include <string>
#include <vector>

#include "jengine.h"
#include "jlifetable_text.h"
#include "jltre_text.h"
#include "jmatrix_noise.h"
#include "jnoise_text.h"
#include "jmatrix_ltre.h"
#include "jmatrix_lifetable.h"
#include "jmatrix.h"
#include "jsymb.h"
#include "jsyntax_text.h"
#include "jtransient_text.h"

namespace kav {

namespace {

// The matrix a command names, or the first model's when it names none; 0
// after the message.
int32_t matrix_named(command_session& session, std::string_view args) {
  const engine& e = session.e;
  const std::string name = trim_text(args);
  if (name.empty()) {
    const int32_t m = first_model_matrix(e);
    if (m == 0) interp_error(session, "matrix-type models only");
    return m;
  }
  const resolved r = resolve(e, name);
  if (r.index == 0 || r.kind != tag_mat) {
    interp_error(session, "unknown matrix name");
    return 0;
  }
  return r.index;
}

// The life table's optional stage and threshold, from items[first] on.
bool read_life_table_request(command_session& session, const std::vector<std::string>& items, size_t first,
                             life_table_request& request) {
  // `first` is 1 when a matrix name leads the items and 0 when not. For "a 2 0.5" it is 1: three
  // items do not exceed 1 + 2, items[1] gives the stage 2 and items[2] the threshold 0.5. A fourth
  // item would be refused.
  if (items.size() > first + 2) return refuse(session, "too many arguments");
  if (items.size() > first && !read_integer(items[first], request.stage)) return refuse(session, "integer expected");
  if (items.size() > first + 1 && !read_number(items[first + 1], request.threshold))
    return refuse(session, "number expected");
  return true;
}

bool is_matrix_name(const engine& e, const std::string& name) {
  // No message here: a first item that is not a matrix may still be a valid optional number or a
  // variable.
  const resolved r = resolve(e, name);
  return r.index != 0 && r.kind == tag_mat;
}

// Triples «x reference treatment».
bool read_ltre_parameters(command_session& session, const std::vector<std::string>& items,
                          std::vector<ltre_parameter>& parameters) {
  // The empty list needs its own test because 0 % 3 is 0. Six items make two parameters; four
  // leave a remainder of 1 and are refused.
  if (items.empty() || items.size() % 3 != 0) return refuse(session, "variable and two values expected");
  for (size_t k = 0; k < items.size(); k += 3) {
    ltre_parameter p;
    p.var = variable_named(session.e, items[k]);
    if (p.var == 0) return refuse(session, "unknown variable name");
    if (!read_number(items[k + 1], p.reference) || !read_number(items[k + 2], p.treatment))
      return refuse(session, "number expected");
    parameters.push_back(p);
  }
  return true;
}

bool read_small_noise_request(command_session& session, const std::vector<std::string>& items, size_t first,
                              small_noise_request& request) {
  if (items.size() > first + 2) return refuse(session, "too many arguments");
  if (items.size() > first && !read_integer(items[first], request.draws)) return refuse(session, "integer expected");
  if (items.size() > first + 1 && !read_integer(items[first + 1], request.steps))
    return refuse(session, "integer expected");
  return true;
}

}  // namespace

void small_noise_command(command_session& session, std::string_view args, const analysis_text_style& style) {
  std::vector<std::string> items;
  if (!trim_text(args).empty() && !command_items(session, args, items)) return;
  // A first item that is no matrix name selects the first model's matrix and is then read as the
  // number of draws. A mistyped matrix name therefore ends in "integer expected", not in "unknown
  // matrix name".
  const bool names_matrix = !items.empty() && is_matrix_name(session.e, items[0]);
  const int32_t m = matrix_named(session, names_matrix ? items[0] : std::string());
  if (m == 0) return;
  small_noise_request request;
  if (!read_small_noise_request(session, items, names_matrix ? 1 : 0, request)) return;
  write_small_noise(session.e, session.front, style, m, request);
}

void ltre_command(command_session& session, std::string_view args, const analysis_text_style& style) {
  std::vector<std::string> items;
  if (!trim_text(args).empty() && !command_items(session, args, items)) return;
  const engine& e = session.e;
  // Two items can never form triples, so this form cannot be confused with the parameter form. If
  // either name is not a matrix, the triple reader below refuses the pair.
  if (items.size() == 2 && is_matrix_name(e, items[0]) && is_matrix_name(e, items[1]))
    return write_ltre(session.e, style, resolve(e, items[0]).index, resolve(e, items[1]).index);
  std::vector<ltre_parameter> parameters;
  if (!read_ltre_parameters(session, items, parameters)) return;
  // The matrix is sought only after the triples have been read, so an error in the arguments is
  // reported before a missing matrix. The parameter form always works on the first model's matrix.
  const int32_t m = matrix_named(session, "");
  if (m != 0) write_ltre(session.e, style, m, parameters);
}

void lifetable_command(command_session& session, std::string_view args, const analysis_text_style& style,
                       const std::function<void(const life_table&)>& drawn) {
  std::vector<std::string> items;
  if (!trim_text(args).empty() && !command_items(session, args, items)) return;
  const bool names_matrix = !items.empty() && is_matrix_name(session.e, items[0]);
  const int32_t m = matrix_named(session, names_matrix ? items[0] : std::string());
  if (m == 0) return;
  life_table_request request;
  // The optional items start after the matrix name if there is one, at index 0 otherwise; the same
  // rule holds in small_noise_command.
  if (!read_life_table_request(session, items, names_matrix ? 1 : 0, request)) return;
  write_life_table(session.e, style, m, request, drawn);
}

void transient_command(command_session& session, std::string_view args, const analysis_text_style& style) {
  // The arguments are not cut into items here: the whole trimmed text is one name, so "a b" is
  // looked up as it stands.
  const int32_t m = matrix_named(session, args);
  if (m != 0) write_transient(session.e, style, m);
}

}  // namespace kav
