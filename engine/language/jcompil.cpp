// The model-file compiler.
#include "jcompil.h"

#include "jengine.h"
#include "jsyntax.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// ---- reports and readers shared by the blocks ------------------------------

// Reports the first compile error of the compilation; later ones are ignored.
void fail(engine& e, compiler& c, std::string_view text, std::string_view message) {
  if (c.error) return;
  c.error = true;
  e.out->compile_error(text, message, c.line);
}

// Reads an expression (spaces already removed). A syntax error, already
// reported by the reader, and the empty expression become a compile error
// with the expression's text and no message.
bool read_definition(engine& e, compiler& c, const std::string& text, term& t) {
  t = read_expr(e, text);
  if (!e.reader.syntax_error && t.value != 0) return true;
  e.reader.syntax_error = false;
  fail(e, c, text, "");
  return false;
}

// Cuts a list into trimmed pieces. kavc refuses a 101st piece with a syntax
// report; the list is then refused with the message about its count.
bool cut_list(engine& e, compiler& c, std::string_view list, char separator,
              std::string_view text, std::string_view count_message,
              std::vector<std::string>& pieces) {
  pieces = split_by(e, list, separator);
  if (e.reader.syntax_error) {
    e.reader.syntax_error = false;
    fail(e, c, text, count_message);
    return false;
  }
  for (std::string& piece : pieces) piece = trim_text(piece);
  return true;
}

// "keyword: rest" of the lines inside a defmod block.
struct keyed_line {
  std::string key;
  std::string rest;
};

keyed_line split_key(std::string_view line) {
  auto [key, rest] = split_at(line, char_pos(line, ':'));
  return {trim_text(key), trim_text(rest)};
}

// name(n) of a defmod, defmat or defvec header: the size, an unsigned
// integer of at most 100, in parentheses that close the text.
struct sized_name {
  std::string name;
  int32_t size = 0;
};

bool read_sized_header(engine& e, compiler& c, std::string_view line, std::string_view rest,
                       std::string_view too_large_message, sized_name& header) {
  const int open = char_pos(rest, '(');
  if (rest.empty() || rest.back() != ')' || open == 0) {
    fail(e, c, line, "syntax");
    return false;
  }
  const size_t open_at = static_cast<size_t>(open);
  header.name = trim_text(rest.substr(0, open_at - 1));
  const std::string size_text = trim_text(rest.substr(open_at, rest.size() - open_at - 1));
  if (!read_integer(size_text, header.size)) {
    fail(e, c, size_text, "integer expected");
    return false;
  }
  if (header.size > maxmat) {
    fail(e, c, size_text, too_large_message);
    return false;
  }
  return true;
}

// ---- defmod ----------------------------------------------------------------

// defmod name(n): the model name is not held to the name rule, but it must be
// a name the dictionary can keep apart from "no name".
void defmod_header(engine& e, compiler& c, std::string_view line, std::string_view rest) {
  sized_name header;
  if (!read_sized_header(e, c, line, rest, "size too large", header)) return;
  if (find_name(e, header.name) != 0) return fail(e, c, header.name, "name already exists");
  if (header.name.empty() || header.name.size() > static_cast<size_t>(max_name_length))
    return fail(e, c, header.name, "unproper name");
  const int32_t m = new_model(e, add_name(e, header.name));
  e.st.models[m].size = header.size;
  c.object = m;
  c.size = header.size;
  c.state = in_block;
}

// rel: r1, ..., rn
void defmod_relations(engine& e, compiler& c, std::string_view line, std::string_view list) {
  std::vector<std::string> names;
  if (!cut_list(e, c, list, ',', line, "wrong number of relations in model", names)) return;
  if (names.size() != static_cast<size_t>(c.size))
    return fail(e, c, line, "wrong number of relations in model");
  model_record& model = e.st.models[c.object];
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.empty()) return fail(e, c, line, "syntax");
    if (find_name(e, name) != 0) return fail(e, c, name, "relation declared before related model");
    if (!is_name(name)) return fail(e, c, name, "unproper name");
    const int32_t r = new_rel(e, add_name(e, name));
    model.relations[k + 1] = r;
    e.st.rels[r].model = c.object;
  }
  c.state = block_complete;
}

// mat: m
void defmod_matrix(engine& e, compiler& c, const std::string& name) {
  if (find_name(e, name) != 0) return fail(e, c, name, "name already used");
  if (!is_name(name)) return fail(e, c, name, "unproper name");
  const int32_t m = new_mat(e, add_name(e, name), c.size);
  e.st.models[c.object].matrix = m;
  e.st.mats[m].model = c.object;
  c.state = expect_vec;
}

void defmod_second_line(engine& e, compiler& c, std::string_view line) {
  if (char_pos(line, ':') == 0) return fail(e, c, line, "'rel:' or 'mat:' expected");
  const keyed_line keyed = split_key(line);
  if (keyed.key == "rel") return defmod_relations(e, c, line, keyed.rest);
  if (keyed.key == "mat") return defmod_matrix(e, c, keyed.rest);
  fail(e, c, line, "keyword 'rel' or 'mat' expected");
}

// vec: v
void defmod_vector(engine& e, compiler& c, std::string_view line) {
  if (char_pos(line, ':') == 0) return fail(e, c, line, "'vec:' expected");
  const keyed_line keyed = split_key(line);
  if (keyed.key != "vec") return fail(e, c, line, "keyword 'vec' expected");
  if (!is_name(keyed.rest)) return fail(e, c, keyed.rest, "unproper name");
  if (find_name(e, keyed.rest) != 0) return fail(e, c, keyed.rest, "name already used");
  const int32_t v = new_vec(e, add_name(e, keyed.rest), c.size);
  e.st.models[c.object].vector = v;
  e.st.vecs[v].model = c.object;
  c.state = block_complete;
}

// ---- defmat ----------------------------------------------------------------

void defmat_header(engine& e, compiler& c, std::string_view line, std::string_view rest) {
  sized_name header;
  if (!read_sized_header(e, c, line, rest, "size too large", header)) return;
  const int32_t name = find_name(e, header.name);
  if (name == 0) return fail(e, c, header.name, "matrix not related to a model");
  const int32_t m = find_mat(e, name);
  if (m == 0) return fail(e, c, header.name, "name already exists");
  if (e.st.mats[m].size != header.size) return fail(e, c, header.name, "size mismatch");
  c.object = m;
  c.size = header.size;
  c.rows = 0;
  c.mark_count = 0;
  e.st.mats[m].mark_part.fill(term{});
  c.state = in_block;
}

// One entry of a row: an expression, marked as a reproduction entry when a
// '#' follows it. An expression after the '#' is the entry's reproduction
// part (the rest is survival); a bare '#' marks the whole entry.
bool defmat_entry(engine& e, compiler& c, std::string_view line, const std::string& piece,
                  int32_t col) {
  std::string text = strip_spaces(piece);
  if (text.empty()) {
    fail(e, c, line, "syntax");
    return false;
  }
  const size_t hash = text.find('#');
  if (hash != std::string::npos) {
    const std::string part = text.substr(hash + 1);
    text.erase(hash);
    if (text.empty()) {
      fail(e, c, line, "syntax");
      return false;
    }
    if (c.mark_count == maxmat) {
      fail(e, c, text, "too many marked entries");
      return false;
    }
    ++c.mark_count;
    c.mark_row[c.mark_count] = c.rows;
    c.mark_col[c.mark_count] = col;
    if (!part.empty()) {
      term p;
      if (!read_definition(e, c, part, p)) return false;
      e.st.mats[c.object].mark_part[c.mark_count] = p;
    }
  }
  term t;
  if (!read_definition(e, c, text, t)) return false;
  e.st.mats[c.object].entries[c.rows][col] = t;
  return true;
}

void defmat_row(engine& e, compiler& c, std::string_view line) {
  ++c.rows;
  if (c.rows > c.size) return fail(e, c, line, "wrong number of rows in matrix");
  const char* count_message = e.program == program_kind::kav
                                  ? "wrong number of entries in matrix row"
                                  : "wrong number of entries in matrix line";
  std::vector<std::string> pieces;
  if (!cut_list(e, c, line, ',', line, count_message, pieces)) return;
  if (pieces.size() != static_cast<size_t>(c.size)) return fail(e, c, line, count_message);
  for (int32_t j = 1; j <= c.size; ++j)
    if (!defmat_entry(e, c, line, pieces[j - 1], j)) return;
  if (c.rows < c.size) return;
  matrix_record& m = e.st.mats[c.object];
  m.mark_count = c.mark_count;
  m.mark_row = c.mark_row;
  m.mark_col = c.mark_col;
  ++c.defmat_count;
  c.state = block_complete;
}

// ---- defvec ----------------------------------------------------------------

void defvec_header(engine& e, compiler& c, std::string_view line, std::string_view rest) {
  sized_name header;
  if (!read_sized_header(e, c, line, rest, "vector size too big", header)) return;
  const int32_t name = find_name(e, header.name);
  if (name == 0) return fail(e, c, header.name, "vector unrelated to a model");
  const int32_t v = find_vec(e, name);
  if (v == 0) return fail(e, c, header.name, "name already exists");
  if (e.st.models[e.st.vecs[v].model].size != header.size)
    return fail(e, c, header.name, "size mismatch");
  c.object = v;
  c.size = header.size;
  c.state = in_block;
}

// x1, ..., xn: the variables holding the classes. The time variable cannot
// hold a class: runs would overwrite one with the other.
void defvec_entries(engine& e, compiler& c, std::string_view line) {
  std::vector<std::string> pieces;
  if (!cut_list(e, c, line, ',', line, "wrong number of entries in vector", pieces)) return;
  if (pieces.size() != static_cast<size_t>(c.size))
    return fail(e, c, line, "wrong number of entries in vector");
  vector_record& vec = e.st.vecs[c.object];
  for (int32_t i = 1; i <= c.size; ++i) {
    const std::string text = strip_spaces(pieces[i - 1]);
    if (text.empty()) return fail(e, c, line, "syntax");
    term t;
    if (!read_definition(e, c, text, t)) return;
    if (t.tag != tag_var) return fail(e, c, text, "variable name expected");
    if (t.value == e.st.time_var) return fail(e, c, text, "t = time is predefined");
    e.st.vars[t.value].vector = c.object;
    vec.entries[i] = t;
  }
  ++c.defvec_count;
  c.state = block_complete;
}

// ---- defrel ----------------------------------------------------------------

// defrel r: a relation declared by a relation model, or a new one that
// belongs to no model.
void defrel_header(engine& e, compiler& c, std::string_view, std::string_view name) {
  const int32_t dictionary_name = find_name(e, name);
  int32_t r = 0;
  if (dictionary_name != 0) {
    r = find_rel(e, dictionary_name);
    if (r == 0 || e.st.rels[r].model == 0) return fail(e, c, name, "name already exists");
  } else {
    if (!is_name(name)) return fail(e, c, name, "unproper name");
    r = new_rel(e, add_name(e, name));
  }
  c.object = r;
  c.state = in_block;
}

// The relation-variable on the left of a defrel line: an existing variable
// other than t, or a new name. 0 after a report.
int32_t relation_variable(engine& e, compiler& c, const std::string& name) {
  const int32_t dictionary_name = find_name(e, name);
  if (dictionary_name != 0) {
    const int32_t v = find_var(e, dictionary_name);
    if (v == 0) fail(e, c, name, "variable name expected");
    else if (v == e.st.time_var) fail(e, c, name, "t = time is predefined");
    return c.error ? 0 : v;
  }
  if (!is_name(name)) {
    fail(e, c, name, "unproper name");
    return 0;
  }
  if (is_reserved(name)) {
    fail(e, c, name, "reserved word");
    return 0;
  }
  return new_var(e, add_name(e, name));
}

// x = expression
void defrel_definition(engine& e, compiler& c, std::string_view line) {
  const int equals = char_pos(line, '=');
  if (equals == 0) return fail(e, c, line, "'=' expected");
  auto [left, right] = split_at(line, equals);
  const int32_t v = relation_variable(e, c, trim_text(left));
  if (v == 0) return;
  term t;
  if (!read_definition(e, c, strip_spaces(right), t)) return;
  set_rel_def(e, c.object, t.value, t.tag, v);
  e.st.vars[v].relation = c.object;
  ++c.defrel_count;
  c.state = block_complete;
}

// ---- defvar ----------------------------------------------------------------

// Gives one name the definition t; false after a report.
bool define_variable(engine& e, compiler& c, const std::string& name, term t,
                     const std::string& expression) {
  const int32_t dictionary_name = find_name(e, name);
  if (dictionary_name == 0) {
    if (!is_name(name)) fail(e, c, name, "unproper name");
    else if (is_reserved(name)) fail(e, c, name, "reserved word");
    else set_var_def(e, new_var(e, add_name(e, name)), t.value, t.tag);
    return !c.error;
  }
  const int32_t v = find_var(e, dictionary_name);
  if (v == 0) fail(e, c, name, "name already exists");
  else if (v == e.st.time_var) fail(e, c, name, "t = time is predefined");
  else if (e.st.vars[v].def.tag != tag_undef) fail(e, c, name, "variable already declared");
  else if (e.st.vars[v].relation != 0 && t.tag != tag_real)
    fail(e, c, expression, "relation-variable must be set to a real value");
  else set_var_def(e, v, t.value, t.tag);
  return !c.error;
}

// defvar x y z = expression: every name gets the same term.
void defvar_line(engine& e, compiler& c, std::string_view line, std::string_view rest) {
  const int equals = char_pos(rest, '=');
  if (equals == 0) return fail(e, c, line, "'=' expected");
  auto [names_text, expression_text] = split_at(rest, equals);
  const std::string expression = strip_spaces(expression_text);
  term t;
  if (!read_definition(e, c, expression, t)) return;
  term_hold held(e);  // new names make cells before the first variable keeps t
  held.hold(t);
  std::vector<std::string> names;
  if (!cut_list(e, c, names_text, ' ', line, "too many names", names)) return;
  for (const std::string& name : names)
    if (!define_variable(e, c, name, t, expression)) return;
  c.defvar_names += static_cast<int32_t>(names.size());
  c.state = block_complete;
}

// ---- deffun ----------------------------------------------------------------

// The arguments of a deffun, entered as "_" + name; false after a report.
bool function_arguments(engine& e, compiler& c, int32_t f, const std::string& text) {
  std::vector<std::string> names;
  if (!cut_list(e, c, text, ',', text, "more than 30 arguments", names)) return false;
  if (names.size() > static_cast<size_t>(max_fun_args)) {
    fail(e, c, text, "more than 30 arguments");
    return false;
  }
  int32_t args[max_fun_args] = {};
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.empty()) {
      fail(e, c, text, "syntax");
      return false;
    }
    int32_t dictionary_name = find_name(e, "_" + name);
    if (dictionary_name == 0) {
      if (!is_name(name)) {
        fail(e, c, name, "unproper name");
        return false;
      }
      dictionary_name = add_name(e, "_" + name);
    }
    args[k] = new_arg(e, dictionary_name);
  }
  set_fun_args(e, f, static_cast<int32_t>(names.size()), args);
  return true;
}

// deffun f(a1, a2, ...) = expression
void deffun_line(engine& e, compiler& c, std::string_view line, std::string_view rest) {
  const int equals = char_pos(rest, '=');
  if (equals == 0) return fail(e, c, line, "'=' expected");
  auto [head_text, body_text] = split_at(rest, equals);
  const std::string head = trim_text(head_text);
  if (head.empty() || head.back() != ')') return fail(e, c, head, "')' expected");
  const int open = char_pos(head, '(');
  if (open == 0) return fail(e, c, head, "'(' expected");
  const std::string name = trim_text(head.substr(0, open - 1));
  if (is_reserved(name)) return fail(e, c, name, "reserved word");
  const std::string args_text = trim_text(head.substr(open, head.size() - open - 1));
  if (args_text.empty()) return fail(e, c, head, "function argument(s) missing");
  int32_t f = 0;
  if (const int32_t dictionary_name = find_name(e, name)) {
    f = find_fun(e, dictionary_name);
    if (f == 0) return fail(e, c, args_text, "name already exists");
  } else {
    if (!is_name(name)) return fail(e, c, name, "unproper name");
    f = new_fun(e, add_name(e, name));
  }
  if (!function_arguments(e, c, f, args_text)) return;
  // Names in the body are the function's arguments first.
  e.reader.current_fun = f;
  term t;
  const bool read = read_definition(e, c, strip_spaces(body_text), t);
  e.reader.current_fun = 0;
  if (!read) return;
  e.st.funs[f].body = t;
  ++c.deffun_count;
  c.state = block_complete;
}

// ---- lines -----------------------------------------------------------------

// The block forms: keyword, kind, and the handler of the header line (which
// gets the whole line and the text after the keyword).
struct block_form {
  std::string_view keyword;
  int32_t kind;
  void (*header)(engine& e, compiler& c, std::string_view line, std::string_view rest);
};

constexpr block_form block_forms[] = {
    {"defmod", tag_mod, defmod_header}, {"defmat", tag_mat, defmat_header},
    {"defvec", tag_vec, defvec_header}, {"defrel", tag_rel, defrel_header},
    {"defvar", tag_var, defvar_line},   {"deffun", tag_fun, deffun_line},
};

void header_line(engine& e, compiler& c, const std::string& line) {
  const int blank = char_pos(line, ' ');
  std::string keyword;
  std::string rest = line;
  if (blank > 0) {
    auto [before, after] = split_at(line, blank);
    keyword = trim_text(before);
    rest = trim_text(after);
  }
  if (c.model_first && keyword != "defmod") return fail(e, c, line, "model must be declared first");
  c.model_first = false;
  for (const block_form& form : block_forms) {
    if (keyword != form.keyword) continue;
    c.kind = form.kind;
    return form.header(e, c, line, rest);
  }
  c.kind = tag_undef;
  fail(e, c, line, "unknown keyword");
}

void block_line(engine& e, compiler& c, const std::string& line) {
  switch (c.kind) {
    case tag_mod: return defmod_second_line(e, c, line);
    case tag_mat: return defmat_row(e, c, line);
    case tag_vec: return defvec_entries(e, c, line);
    case tag_rel: return defrel_definition(e, c, line);
    default: return fail(e, c, line, "lost 2!");
  }
}

// ---- final checks ----------------------------------------------------------

// Every variable, relation-variable and function is defined; false after a report.
bool definitions_complete(engine& e, compiler& c) {
  const store& s = e.st;
  for (int32_t v = 1; v <= s.var_nb; ++v)
    if (s.vars[v].def.tag == tag_undef) {
      fail(e, c, name_text(e, s.vars[v].name), "variable not declared");
      return false;
    }
  for (int32_t v = 1; v <= s.var_nb; ++v)
    if (s.vars[v].relation != 0 && s.vars[v].def.tag != tag_real) {
      fail(e, c, name_text(e, s.vars[v].name), "relation-variable must be set to a real value");
      return false;
    }
  for (int32_t f = 1; f <= s.fun_nb; ++f)
    if (s.funs[f].body.tag == tag_undef) {
      fail(e, c, name_text(e, s.funs[f].name), "function not declared");
      return false;
    }
  return true;
}

// The models agree with the defmat, defvec and defrel blocks; false after a report.
bool models_match_blocks(engine& e, compiler& c) {
  const store& s = e.st;
  int32_t with_matrix = 0;
  int32_t with_vector = 0;
  int32_t relation_classes = 0;
  for (int32_t m = 1; m <= s.model_nb; ++m) {
    if (s.models[m].matrix != 0) ++with_matrix;
    if (s.models[m].vector != 0) ++with_vector;
    if (s.models[m].matrix == 0) relation_classes += s.models[m].size;
  }
  const char* message = nullptr;
  if (with_vector != with_matrix) message = "mismatch in model declaration";
  else if (with_matrix != c.defmat_count) message = "model declaration does not match DEFMAT declaration";
  else if (with_vector != c.defvec_count) message = "model declaration does not match DEFVEC declaration";
  else if (c.defrel_count < relation_classes) message = "model declaration does not match DEFREL declaration";
  if (message != nullptr) fail(e, c, "", message);
  return message == nullptr;
}

bool relations_defined(engine& e, compiler& c) {
  const store& s = e.st;
  for (int32_t m = 1; m <= s.model_nb; ++m) {
    if (s.models[m].matrix != 0) continue;
    for (int32_t k = 1; k <= s.models[m].size; ++k) {
      const int32_t r = s.models[m].relations[k];
      if (s.rels[r].def.tag == tag_undef) {
        fail(e, c, name_text(e, s.rels[r].name),
             "undefined relation in model " + name_text(e, s.models[m].name));
        return false;
      }
    }
  }
  return true;
}

// What the report of a refused line shows: where the line starts (the whole
// of it would be a message as long as the line), control characters as '?'
// (a file of zeros must not put zeros into the output).
std::string overlong_line_start(std::string_view text) {
  std::string shown(text.substr(0, overlong_line_shown));
  for (char& ch : shown)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
  return shown + "...";
}

}  // namespace

void reset_compiler(engine& e, compiler& c) {
  c = compiler{};
  e.reader.current_fun = 0;
  e.reader.create_vars = true;
  e.reader.create_funs = true;
}

void compile_line(engine& e, compiler& c, std::string_view text) {
  if (text.size() > max_line_length) return fail(e, c, overlong_line_start(text), "line too long");
  const std::string line = trim_text(lower_text(text));
  if (!line.empty() && line[0] == '{') return;  // a comment, whatever the state
  switch (c.state) {
    case between_blocks:
      if (line.empty()) return;
      c.state = expect_header;
      return header_line(e, c, line);
    case expect_header: return header_line(e, c, line);
    case in_block: return block_line(e, c, line);
    case expect_vec:
      if (c.kind == tag_mod) return defmod_vector(e, c, line);
      return fail(e, c, line, "lost 3!");
    case block_complete:
      if (!line.empty()) return fail(e, c, line, "blank line expected");
      c.state = between_blocks;
      return;
    default: return fail(e, c, line, "lost 2!");
  }
}

void final_checks(engine& e, compiler& c) {
  const store& s = e.st;
  if (s.model_nb == 0) return fail(e, c, "", "no model declared");
  if (!definitions_complete(e, c) || !models_match_blocks(e, c) || !relations_defined(e, c)) return;
  if (s.var_nb - s.var_nb_predef != c.defvar_names)
    return fail(e, c, "", "missing declaration of variable");
  if (s.fun_nb - s.fun_nb_predef != c.deffun_count)
    return fail(e, c, "", "missing declaration of function");
  if (s.mat_nb != c.defmat_count) return fail(e, c, "", "matrix number does not match DEFMAT number");
  // Expressions typed from now on may only use existing names.
  e.reader.create_vars = false;
  e.reader.create_funs = false;
}

void start_compile(engine& e, compiler& c) { reset_compiler(e, c); }

void compile_next_line(engine& e, compiler& c, std::string_view text) {
  if (c.error) return;
  ++c.line;
  // A byte-order mark before the first line is no part of the model.
  compile_line(e, c, c.line == 1 ? skip_byte_order_mark(text) : text);
}

bool finish_compile(engine& e, compiler& c) {
  if (!c.error) final_checks(e, c);
  c.compiled = !c.error;
  return c.compiled;
}

bool compile(engine& e, const std::vector<std::string>& lines) {
  compiler c;
  start_compile(e, c);
  for (const std::string& line : lines) {
    compile_next_line(e, c, line);
    if (c.error) break;
  }
  return finish_compile(e, c);
}

std::string compile_error_box_text(std::string_view text, std::string_view message, int line) {
  std::string box = "Compile: '";
  box.append(text).append("' \n").append(message).append("\n-> line number ");
  return box + std::to_string(line);
}

}  // namespace kav
