// The commands that look at or change the model store and the lists of
// output: change, newvar, text, file, view and the memory listing.
#include <cstdio>
#include <string>
#include <vector>

#include "jcommand.h"
#include "jeval_step.h"
#include "jsyntax.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// A name and the expression text of «change x expr» and «newvar x expr»:
// the name trimmed, every blank removed from the expression. False when
// the argument text has no blank.
bool name_and_expression(std::string_view args, std::string& name, std::string& expression) {
  const int blank = char_pos(args, ' ');
  if (blank == 0) return false;
  auto [before, after] = split_at(args, blank);
  name = trim_text(before);
  expression = strip_spaces(after);
  return true;
}

// Reads an expression typed in a command; false after a syntax error,
// which the reader has reported.
bool read_command_expression(engine& e, const std::string& text, term& result) {
  const outcome<term> read = read_expression(e, text);
  result = read.value;
  return read.ok;
}

// «x» or «x:p» of the file command; false after a message.
bool read_file_column(command_session& session, const std::string& item, int32_t& var,
                      int32_t& precision) {
  std::string name = item;
  precision = 4;
  const int colon = char_pos(item, ':');
  if (colon > 0) {
    auto [before, after] = split_at(item, colon);
    if (!read_integer(after, precision) || precision < 1)
      return refuse(session, "precision: positive integer expected");
    name = trim_text(before);
  }
  var = variable_named(session.e, name);
  if (var == 0) return refuse(session, "unknown variable name");
  return true;
}

void close_output_file(command_session& session, const std::string& name) {
  const int32_t i = find_file(session.e, name);
  if (i == 0) return interp_error(session, "unknown file name");
  remove_file(session.e, i);
  session.e.out->write_line("File " + name + " closed");
}

}  // namespace

void change_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  std::string name, text;
  if (!name_and_expression(args, name, text)) return;
  const int32_t var = variable_named(e, name);
  if (var == 0) return interp_error(session, "unknown variable");
  if (var == e.st.time_var) return interp_error(session, "time cannot be changed");
  term def;
  if (!read_command_expression(e, text, def)) return;
  if (e.st.vars[var].relation != 0 && def.tag != tag_real)
    return interp_error(session, "relation-variable must be set to a real value");
  const term previous = e.st.vars[var].def;
  set_var_def(e, var, def.value, def.tag);
  if (!definitions_acyclic(e)) {
    // Refused: the model keeps its previous definition and state.
    set_var_def(e, var, previous.value, previous.tag);
    definitions_acyclic(e);
    return;
  }
  initialise(e);
  session.front.init_line(e);
}

void newvar_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  std::string name, text;
  if (!name_and_expression(args, name, text) || text.empty()) return;
  if (!is_name(name)) return interp_error(session, name + " unproper name for a variable");
  if (const int32_t known = find_name(e, name); known != 0)
    return interp_error(session, find_var(e, known) != 0 ? "variable already exists" : "name already exists");
  if (is_reserved(name)) return interp_error(session, "reserved word");
  term def;
  if (!read_command_expression(e, text, def)) return;
  // The expression is referenced by nothing until the variable holds it.
  const bool list = def.tag == tag_list && def.value != 0;
  if (list) push_root(e, def.value);
  const int32_t var = new_var(e, add_name(e, name));
  set_var_def(e, var, def.value, def.tag);
  if (list) pop_root(e);
  initialise(e);
  session.front.init_line(e);
}

void text_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  if (args.empty()) {
    e.text.on = false;
    e.out->write_line("Text OFF");
    return;
  }
  std::vector<std::string> items;
  if (!command_items(session, args, items)) return;
  if (static_cast<int32_t>(items.size()) > session.front.text_capacity())
    return interp_error(session, "too many variables for text interp");
  text_list list;
  for (const std::string& item : items) {
    const int32_t var = variable_named(e, item);
    if (var == 0) return interp_error(session, "unknown variable name");
    list.vars[++list.count] = var;
  }
  list.on = true;
  e.text = list;
  e.out->write_line("Text ON");
}

void file_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  if (args.empty()) return;
  std::vector<std::string> items;
  if (!command_items(session, args, items)) return;
  const std::string& name = items[0];
  if (items.size() == 1) return close_output_file(session, name);
  if (items.size() - 1 > static_cast<size_t>(max_file_vars))
    return interp_error(session, "too many variables for file");
  file_record columns;
  for (size_t k = 1; k < items.size(); ++k) {
    const int32_t c = ++columns.var_count;
    if (!read_file_column(session, items[k], columns.vars[c], columns.precision[c])) return;
  }
  if (find_file(e, name) != 0) return interp_error(session, "file already opened");
  // Another name of a file already open, or of the model or command file:
  // opening it would overwrite an input or interleave two outputs.
  if (const std::string conflict = output_conflict(e, name); !conflict.empty()) {
    e.files.file_refused = true;
    return interp_error(session, conflict);
  }
  const int32_t i = new_file(e, name);
  if (i == 0) return;
  output_opening opening = output_opening::opened;
  std::FILE* stream = e.files.discard_outputs ? std::fopen("/dev/null", "wb") : open_exclusive_output(name, opening);
  if (stream == nullptr) {
    remove_file(e, i);
    e.files.file_refused = true;
    if (opening == output_opening::in_use) return interp_error(session, in_use_message(name));
    return interp_error(session, "file " + name + " cannot be created");
  }
  file_record& file = e.st.files[i];
  file.stream = stream;
  file.var_count = columns.var_count;
  file.vars = columns.vars;
  file.precision = columns.precision;
  e.out->write_line("File " + name + " opened");
}

void view_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  if (args.empty()) return session.front.full_listing(e);
  std::vector<std::string> items;
  if (!command_items(session, args, items)) return;
  for (const std::string& item : items) {
    const resolved found = resolve(e, item);
    if (found.index != 0) print_object(e, found.index, found.kind);
    else session.front.full_listing(e);
  }
}

void memory_command(command_session& session, std::string_view) {
  session.front.memory_listing(session.e);
}

}  // namespace kav
