// The printer of terms and objects.
#include "jsyntax_print.h"

#include <cstdio>

#include "jengine.h"
#include "jnumber.h"
#include "jsyntax.h"

namespace kav {

namespace {

// The blanks around the operators other than ^ are for people: the expression reader expects text
// without spaces, so printed text must go through strip_spaces before it is read again. An unknown
// code prints a marker instead of stopping the printer.
const char* binary_text(int32_t code) {
  switch (code) {
    case op_add: return " + ";
    case op_mul: return " * ";
    case op_sub: return " - ";
    case op_div: return " / ";
    case op_pow: return "^";
    case op_lt: return " < ";
    case op_gt: return " > ";
    case op_idiv: return " \\ ";
    case op_at: return " @ ";
    default: return "ecri_op2?";
  }
}

// x with the given decimals, right-aligned in width characters (0: narrowest).
std::string fixed_text(real x, int width, int decimals) { return fixed_number_text(x, decimals, width); }

// The one test that selects a layout in this printer: a program other than kav gets the kavc form.
bool is_kav(const engine& e) { return e.program == program_kind::kav; }

// Constants are numbered from 1. An entry number outside 1..max_reals counts as 0, so a term
// holding one still prints.
real constant_value(const engine& e, int32_t entry) {
  return entry >= 1 && entry <= max_reals ? real_value(e, entry) : 0;
}

std::string list_text(const engine& e, int32_t c);

// An operand of a binary operator, parenthesised when reading it back
// without parentheses would give another term.
std::string operand_text(const engine& e, const cell& operand, bool parenthesise_lists) {
  // The sign comes from the stored value, since the tag is the same for 3 and -3. With x as left
  // operand, multiplying by the constant -3 prints "x * (-3)".
  const bool negative_constant =
      operand.tag == tag_real && constant_value(e, operand.head) < 0;
  const std::string text = term_text(e, operand.head, operand.tag);
  // Only the tag is tested, not what the list holds, so a call is wrapped as well: cos(x) times y
  // prints as "(cos(x)) * y". The extra parentheses do not change the term that is read back.
  if (parenthesise_lists && (operand.tag == tag_list || negative_constant))
    return "(" + text + ")";
  return text;
}

// Recurses with term_text, one call pair for each nested list. The first cell's tag says how to
// take the rest of the chain: operator code then operands, function index then arguments, or plain
// items. Chains must end with link 0, which stops the loops below. Cell 0 is no list, so the empty
// expression prints as an empty text.
std::string list_text(const engine& e, int32_t c) {
  if (c <= 0 || c > max_cells) return {};
  const auto& cells = e.st.cells;
  const cell& first = cells[c];
  const cell& second = cells[first.link];
  switch (first.tag) {
    case tag_op1: {
      const char* name = unary_name(first.head);
      return std::string(name != nullptr ? name : "ecri_op1?") + "(" +
             term_text(e, second.head, second.tag) + ")";
    }
    case tag_op2: {
      const cell& third = cells[second.link];
      // Levels 1 to 3 wrap a left operand that is a list; + and - at level 4 leave it bare because
      // reading associates to the left. So (a - b) - c prints "a - b - c", while a - (b - c) keeps
      // its parentheses through the unconditional true for the right operand.
      const bool tight = binary_level(first.head) <= 3;
      return operand_text(e, second, tight) + binary_text(first.head) +
             operand_text(e, third, true);
    }
    case tag_fun: {
      std::string text = name_of(e, tag_fun, first.head) + "(";
      // The arguments start at the cell after the function's own, so comparing with first.link
      // finds the first one, which takes no comma. A call without arguments prints "f()".
      for (int32_t a = first.link; a != 0; a = cells[a].link) {
        if (a != first.link) text += ",";
        text += term_text(e, cells[a].head, cells[a].tag);
      }
      return text + ")";
    }
    // A chain headed by none of the three tags above prints as its items between parentheses,
    // separated by blanks, starting with the first cell itself.
    default: {
      std::string text = "(";
      for (int32_t i = c; i != 0; i = cells[i].link) {
        if (i != c) text += " ";
        text += term_text(e, cells[i].head, cells[i].tag);
      }
      return text + ")";
    }
  }
}

// A template because each kind of object has its own record type; the code only needs a name field
// and a table filled from 1 to count. Name 0 stands for an index outside that range.
template <typename Table>
int32_t name_in(const Table& table, int32_t count, int32_t index) {
  return index >= 1 && index <= count ? table[index].name : 0;
}

std::string join(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text += separator;
    text += items[k];
  }
  return text;
}

// ---- objects ---------------------------------------------------------------

std::string variable_value_text(const engine& e, const variable_record& v) {
  return format_real(e, v.initial) + " -> " + format_real(e, v.value);
}

// kavc's one line for a variable.
std::string kavc_variable_line(const engine& e, int32_t index) {
  const variable_record& v = e.st.vars[index];
  const std::string name = name_of(e, tag_var, index);
  // A constant definition is left out, as it would add nothing to the numbers. With initial value
  // 3 and current value 4, a constant x gives "x = 3 -> 4", while x defined as a + 1 gives "x = a
  // + 1 = 3 -> 4".
  if (v.def.tag == tag_real) return name + " = " + variable_value_text(e, v);
  return name + " = " + term_text(e, v.def) + " = " + variable_value_text(e, v);
}

std::vector<std::string> variable_lines(const engine& e, int32_t index) {
  if (!is_kav(e)) return {kavc_variable_line(e, index)};
  const variable_record& v = e.st.vars[index];
  return {name_of(e, tag_var, index) + " = " + term_text(e, v.def), variable_value_text(e, v)};
}

std::string function_line(const engine& e, int32_t index) {
  const function_record& f = e.st.funs[index];
  std::vector<std::string> args;
  // The second bound keeps k inside the argument table whatever arg_count says. The names lose
  // their "_" in name_of, and so do the arguments in the body, so both sides of the line agree.
  for (int32_t k = 1; k <= f.arg_count && k <= max_fun_args; ++k)
    args.push_back(name_of(e, tag_arg, f.args[k]));
  return name_of(e, tag_fun, index) + "(" + join(args, ",") + ") = " + term_text(e, f.body);
}

std::string vector_header(const engine& e, int32_t index) {
  return name_of(e, tag_vec, index) + "(" + std::to_string(e.st.vecs[index].size) + ")";
}

std::string vector_entries_line(const engine& e, int32_t index) {
  const vector_record& v = e.st.vecs[index];
  std::vector<std::string> entries;
  for (int32_t i = 1; i <= v.size && i <= maxmat; ++i) entries.push_back(term_text(e, v.entries[i]));
  return join(entries, ",");
}

std::vector<std::string> vector_lines(const engine& e, int32_t index) {
  const vector_record& v = e.st.vecs[index];
  std::vector<std::string> values;
  // These are the stored values, not evaluated here, so they are as recent as the last calculation
  // that filled them. Only kavc fixes them at 4 decimals.
  for (int32_t i = 1; i <= v.size && i <= maxmat; ++i)
    values.push_back(is_kav(e) ? format_real(e, v.value[i]) : fixed_text(v.value[i], 0, 4));
  return {vector_header(e, index), vector_entries_line(e, index), "->", join(values, ",")};
}

// The mark of an entry: 0 when it has none.
int32_t mark_of(const matrix_record& m, int32_t row, int32_t col) {
  // A linear search in which the first match wins if an entry is marked twice. Marks count from 1,
  // which leaves 0 free for "none", and the result also indexes mark_part.
  for (int32_t k = 1; k <= m.mark_count && k <= maxmat; ++k)
    if (m.mark_row[k] == row && m.mark_col[k] == col) return k;
  return 0;
}

std::string matrix_header(const engine& e, int32_t index) {
  return name_of(e, tag_mat, index) + "(" + std::to_string(e.st.mats[index].size) + ")";
}

// One row of a matrix: a marked item is followed by "#" (and, in the
// definitions, by the reproduction part the file gave: `parts_of`), and
// items are separated by the separator, with a blank before it after a
// marked item.
std::string matrix_row(const matrix_record& m, int32_t row, const std::vector<std::string>& items,
                       const char* separator, const engine* parts_of = nullptr) {
  std::string text;
  for (int32_t j = 1; j <= static_cast<int32_t>(items.size()); ++j) {
    const int32_t mark = mark_of(m, row, j);
    const bool marked = mark != 0;
    const bool last = j == static_cast<int32_t>(items.size());
    text += items[j - 1];
    if (marked) text += "#";
    // The tag test is needed because term_text prints an undefined term as " ? ", which would
    // otherwise follow every "#" that has no reproduction part.
    if (marked && parts_of != nullptr && m.mark_part[mark].tag != tag_undef)
      text += term_text(*parts_of, m.mark_part[mark]);
    // With items a and b, a marked, the separator ", " gives "a# , b"; unmarked it gives "a, b".
    if (!last) text += marked ? std::string(" ") + separator : separator;
  }
  return text;
}

std::vector<std::string> matrix_entry_rows(const engine& e, int32_t index) {
  const matrix_record& m = e.st.mats[index];
  std::vector<std::string> rows;
  for (int32_t i = 1; i <= m.size && i <= maxmat; ++i) {
    std::vector<std::string> items;
    for (int32_t j = 1; j <= m.size && j <= maxmat; ++j) items.push_back(term_text(e, m.entries[i][j]));
    // Passing the engine turns on the reproduction parts, so definition rows show them after "#".
    // The value rows in matrix_lines omit the argument and show the mark alone.
    rows.push_back(matrix_row(m, i, items, ",", &e));
  }
  return rows;
}

std::vector<std::string> matrix_lines(const engine& e, int32_t index) {
  const matrix_record& m = e.st.mats[index];
  std::vector<std::string> lines{matrix_header(e, index)};
  // The loop keeps the returned vector alive until it ends, so its strings can be moved out
  // instead of copied.
  for (std::string& row : matrix_entry_rows(e, index)) lines.push_back(std::move(row));
  lines.emplace_back("->");
  // A common minimum width lines up the columns: 0.5 becomes "0.5000", with two blanks before it
  // in kavc and four in kav. A wider number is not cut, and "#" is added outside the width.
  const int width = is_kav(e) ? 10 : 8;
  for (int32_t i = 1; i <= m.size && i <= maxmat; ++i) {
    std::vector<std::string> items;
    for (int32_t j = 1; j <= m.size && j <= maxmat; ++j) items.push_back(fixed_text(m.value[i][j], width, 4));
    lines.push_back(matrix_row(m, i, items, ", "));
  }
  return lines;
}

std::vector<std::string> relation_lines(const engine& e, int32_t index) {
  const relation_record& r = e.st.rels[index];
  // The number shown is the current value of the relation's variable, not a fresh evaluation of
  // its definition. A variable index outside the table gives 0.
  const real value = r.variable >= 1 && r.variable <= e.st.var_nb ? e.st.vars[r.variable].value : 0;
  return {"Relation " + name_of(e, tag_rel, index),
          name_of(e, tag_var, r.variable) + " = " + term_text(e, r.def) + " -> " +
              (is_kav(e) ? format_real(e, value) : fixed_text(value, 0, 4))};
}

std::vector<std::string> model_lines(const engine& e, int32_t index) {
  const model_record& m = e.st.models[index];
  const std::string name = name_of(e, tag_mod, index);
  std::vector<std::string> lines;
  if (is_kav(e)) lines.push_back("MODEL " + name + " -> pop = " + fixed_text(m.pop, 1, 1));
  else lines.push_back("Model " + name + " -> pop = " + fixed_text(m.pop, 0, 1));
  // Matrix index 0 marks a model made of relations; any other value means a matrix and a vector,
  // and the relation list is then ignored.
  if (m.matrix != 0) {
    lines.push_back("mat: " + name_of(e, tag_mat, m.matrix));
    lines.push_back("vec: " + name_of(e, tag_vec, m.vector));
  } else {
    std::vector<std::string> names;
    for (int32_t k = 1; k <= m.size && k <= mod_rel_nb_max; ++k)
      names.push_back(name_of(e, tag_rel, m.relations[k]));
    lines.push_back("  rel: " + join(names, ", "));
  }
  return lines;
}

// Takes the lines by value so that a caller's temporary list is moved in, string by string,
// without copying the text.
void append(std::vector<std::string>& to, std::vector<std::string> lines) {
  for (std::string& line : lines) to.push_back(std::move(line));
}

}  // namespace

// Fifteen digits are fewer than an extended real can hold, so two values that differ only beyond
// them print alike.
std::string shortest_real_text(real x) { return general_number_text(x, 15); }

std::string format_real(const engine& e, real x) {
  std::string text = shortest_real_text(x);
  // The length counts every character, including sign, point and exponent. In kav 1/3 first gives
  // "0.333333333333333", 17 characters, and is printed again as "0.3333"; "1234567.5" has 9 and
  // stays.
  if (is_kav(e) && text.size() > 10) text = general_number_text(x, 4, 1);
  return text;
}

// The tag decides what value indexes: the cells for a list, the constants for a real, or one of
// the object tables for a name. Operator codes have no case because they belong at the head of a
// list, where list_text handles them.
std::string term_text(const engine& e, int32_t value, int32_t tag) {
  switch (tag) {
    case tag_list: return list_text(e, value);
    case tag_real: return format_real(e, constant_value(e, value));
    case tag_var: case tag_fun: case tag_arg: case tag_vec: case tag_mat: case tag_rel:
    case tag_mod:
      return name_of(e, tag, value);
    case tag_undef: return " ? ";
    default: return "ecri? ";
  }
}

std::string name_of(const engine& e, int32_t kind, int32_t index) {
  const store& s = e.st;
  switch (kind) {
    case tag_var: return name_text(e, name_in(s.vars, s.var_nb, index));
    case tag_fun: return name_text(e, name_in(s.funs, s.fun_nb, index));
    case tag_rel: return name_text(e, name_in(s.rels, s.rel_nb, index));
    case tag_vec: return name_text(e, name_in(s.vecs, s.vec_nb, index));
    case tag_mat: return name_text(e, name_in(s.mats, s.mat_nb, index));
    case tag_mod: return name_text(e, name_in(s.models, s.model_nb, index));
    case tag_arg: {
      const std::string text = name_text(e, name_in(s.args, s.arg_nb, index));
      // The empty text must be caught first: substr(1) on it would throw std::out_of_range.
      return text.empty() ? text : text.substr(1);
    }
    default: return {};
  }
}

std::vector<std::string> object_lines(const engine& e, int32_t index, int32_t kind) {
  const store& s = e.st;
  // The helpers index the object tables directly with the number they get, so this test and the
  // upper bound in each case must come before them. An unused number gives no lines.
  if (index < 1) return {};
  switch (kind) {
    case tag_var: return index <= s.var_nb ? variable_lines(e, index) : std::vector<std::string>{};
    case tag_fun: return index <= s.fun_nb ? std::vector<std::string>{function_line(e, index)}
                                           : std::vector<std::string>{};
    case tag_vec: return index <= s.vec_nb ? vector_lines(e, index) : std::vector<std::string>{};
    case tag_mat: return index <= s.mat_nb ? matrix_lines(e, index) : std::vector<std::string>{};
    case tag_rel: return index <= s.rel_nb ? relation_lines(e, index) : std::vector<std::string>{};
    case tag_mod: return index <= s.model_nb ? model_lines(e, index) : std::vector<std::string>{};
    default: return {};
  }
}

void write_lines(engine& e, const std::vector<std::string>& lines) {
  if (is_kav(e)) {
    e.out->write_block(lines);
    return;
  }
  for (const std::string& line : lines) e.out->write_line(line);
}

void print_object(engine& e, int32_t index, int32_t kind) {
  // For an index or kind without lines, kav still calls write_block with an empty list, while kavc
  // writes nothing.
  write_lines(e, object_lines(e, index, kind));
}

std::vector<std::string> variable_listing(const engine& e) {
  std::vector<std::string> lines;
  for (int32_t v = 1; v <= e.st.var_nb; ++v) {
    if (!is_kav(e)) {
      lines.push_back(kavc_variable_line(e, v));
      continue;
    }
    // In kav the listing uses one line per variable and drops the initial value, unlike the two
    // lines variable_lines gives for a single object.
    lines.push_back(name_of(e, tag_var, v) + " = " + term_text(e, e.st.vars[v].def) + " -> " +
                    format_real(e, e.st.vars[v].value));
  }
  return lines;
}

std::vector<std::string> function_listing(const engine& e) {
  std::vector<std::string> lines;
  // Predefined functions occupy the first fun_nb_predef places, so the user's own start just after
  // them: with 30 predefined, at 31.
  for (int32_t f = e.st.fun_nb_predef + 1; f <= e.st.fun_nb; ++f) lines.push_back(function_line(e, f));
  return lines;
}

std::vector<std::string> free_relation_listing(const engine& e) {
  std::vector<std::string> lines;
  for (int32_t r = 1; r <= e.st.rel_nb; ++r)
    if (e.st.rels[r].model == 0) append(lines, relation_lines(e, r));
  return lines;
}

std::vector<std::string> model_listing(const engine& e) {
  std::vector<std::string> lines;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    append(lines, model_lines(e, m));
    const model_record& model = e.st.models[m];
    if (model.matrix != 0) {
      // The matrix and vector are listed by their definitions only; the calculated values appear
      // when the object itself is printed.
      lines.push_back("MATRIX " + matrix_header(e, model.matrix));
      append(lines, matrix_entry_rows(e, model.matrix));
      if (model.vector >= 1 && model.vector <= e.st.vec_nb) {
        lines.push_back("VECTOR " + vector_header(e, model.vector));
        lines.push_back(vector_entries_line(e, model.vector));
      }
    } else {
      // Relations are listed in the model's own order, and a number outside the relation table is
      // skipped, since relation_lines would index the table with it.
      for (int32_t k = 1; k <= model.size && k <= mod_rel_nb_max; ++k)
        if (model.relations[k] >= 1 && model.relations[k] <= e.st.rel_nb)
          append(lines, relation_lines(e, model.relations[k]));
    }
  }
  return lines;
}

std::string param_value_line(const engine& e, int32_t var) {
  // An index outside the table shows 0 rather than reading a record that does not exist.
  const real value = var >= 1 && var <= e.st.var_nb ? e.st.vars[var].value : 0;
  return name_of(e, tag_var, var) + " -> " + format_real(e, value);
}

}  // namespace kav
