// The expression reader.
#include "jsyntax.h"

#include <array>
#include <string>
#include <vector>

#include "jengine.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

struct unary_entry {
  const char* name;
  int32_t code;
};

constexpr unary_entry unary_ops[] = {
    {"-", op_neg},       {"cos", op_cos},     {"sin", op_sin},     {"tan", op_tan},
    {"acos", op_acos},   {"asin", op_asin},   {"atan", op_atan},   {"ln", op_ln},
    {"log", op_log},     {"exp", op_exp},     {"fact", op_fact},   {"sqrt", op_sqrt},
    {"abs", op_abs},     {"trunc", op_trunc}, {"round", op_round}, {"ln0", op_ln0},
    {"gauss", op_gauss}, {"rand", op_rand},   {"ber", op_ber},     {"gamm", op_gamm},
    {"poisson", op_poisson}, {"geom", op_geom}, {"expo", op_expo},
};

constexpr term empty_term{tag_list, 0};
constexpr const char* deep_message = "expression nested too deeply";
// A flat chain (a + b + ... + z) is a term as deep as it has operators: the
// report names that limit, which a user would not guess from the text.
std::string chain_message() {
  return "expression nested too deeply: at most " + std::to_string(max_read_depth - 1) +
         " levels, each operator of a chain (a + b + ...) counting as one";
}

// Counts the nesting of read_expr calls for the lifetime of one call.
class depth_guard {
 public:
  explicit depth_guard(engine& e) : e_(e) { ++e_.reader.depth; }
  ~depth_guard() { --e_.reader.depth; }
  depth_guard(const depth_guard&) = delete;
  depth_guard& operator=(const depth_guard&) = delete;
  bool too_deep() const { return e_.reader.depth > max_read_depth; }

 private:
  engine& e_;
};

// Counts the levels of a chain of operators above an operand while the
// operand is read: a chain a-b-c-... becomes a left-deep term, as deep as it
// is long, and every procedure that walks terms recurses that deep.
class depth_offset {
 public:
  depth_offset(engine& e, int32_t levels) : e_(e), levels_(levels) { e_.reader.depth += levels_; }
  ~depth_offset() { e_.reader.depth -= levels_; }
  depth_offset(const depth_offset&) = delete;
  depth_offset& operator=(const depth_offset&) = delete;

 private:
  engine& e_;
  int32_t levels_;
};

// (op, code), (left), (right). The left term must be held by the caller; the
// right one is protected by being the head of the first cell made.
term make_binary(engine& e, int32_t code, term left, term right) {
  const int32_t r = new_cell1(e, right.value, right.tag);
  const int32_t l = new_cell(e, left.value, left.tag, r);
  return {tag_list, new_cell(e, code, tag_op2, l)};
}

term make_unary(engine& e, int32_t code, term operand) {
  const int32_t o = new_cell1(e, operand.value, operand.tag);
  return {tag_list, new_cell(e, code, tag_op1, o)};
}

// expr -> '-' expr: a negated constant is folded into a new constant.
term read_negation(engine& e, std::string_view operand_text) {
  const term operand = read_expr(e, operand_text);
  if (operand.tag == tag_real) return {tag_real, new_real(e, -real_value(e, operand.value))};
  return make_unary(e, op_neg, operand);
}

// Positions (0-based) of the operators of one level at parenthesis depth 0.
std::vector<size_t> operators_of_level(std::string_view s, int32_t level) {
  std::vector<size_t> positions;
  int32_t depth = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && binary_level(binary_code(c)) == level) positions.push_back(k);
  }
  return positions;
}

// expr -> expr op expr ... op expr, all operators of one level at depth 0.
// Splitting at the right-most operator and reading its left text again would
// find the same operators one by one; this reads the chain from the left in
// one pass, with the same terms and the same reports in the same order:
// operator i covers the text s_i up to operator i+1, and an empty right
// operand reports s_i and leaves everything on its left unread.
term read_chain(engine& e, std::string_view s, int32_t level) {
  const std::vector<size_t> ops = operators_of_level(s, level);
  const size_t m = ops.size();
  auto text_end = [&](size_t i) { return i + 1 < m ? ops[i + 1] : s.size(); };
  auto right_of = [&](size_t i) { return s.substr(ops[i] + 1, text_end(i) - ops[i] - 1); };
  auto code_of = [&](size_t i) { return binary_code(s[ops[i]]); };

  if (e.reader.depth + static_cast<int64_t>(m) >= max_read_depth) {
    report_syntax(e, chain_message());
    return empty_term;
  }
  // The operands of operator j lie m - j levels below the top of the term.
  auto depth_of = [&](size_t j) { return static_cast<int32_t>(m - j); };

  size_t i = m - 1;
  while (i > 0 && !right_of(i).empty()) --i;

  term_hold held(e);
  term acc = empty_term;
  if (i > 0) {
    report_syntax(e, s.substr(0, text_end(i)));
  } else if (ops[0] == 0) {
    // No left operand: only a minus followed by something may stand there.
    const depth_offset below(e, depth_of(0));
    if (code_of(0) == op_sub && text_end(0) > 1) acc = read_negation(e, right_of(0));
    else report_syntax(e, s.substr(0, text_end(0)));
  } else if (right_of(0).empty()) {
    report_syntax(e, s.substr(0, text_end(0)));
  } else {
    const depth_offset below(e, depth_of(0));
    const term left = read_expr(e, s.substr(0, ops[0]));
    held.hold(left);
    acc = make_binary(e, code_of(0), left, read_expr(e, right_of(0)));
  }
  for (size_t j = i + 1; j < m; ++j) {
    held.hold(acc);
    const depth_offset below(e, depth_of(j));
    acc = make_binary(e, code_of(j), acc, read_expr(e, right_of(j)));
  }
  return acc;
}

// The function called by name(...) in text s, created if new and allowed;
// 0 after a report.
int32_t called_function(engine& e, std::string_view name, std::string_view s) {
  const int32_t dictionary_name = find_name(e, name);
  if (dictionary_name != 0) {
    const int32_t f = find_fun(e, dictionary_name);
    if (f == 0) report_syntax(e, s);
    return f;
  }
  if (is_reserved(name)) {
    report_syntax(e, std::string(name) + " reserved word");
    report_syntax(e, s);
    return 0;
  }
  if (!e.reader.create_funs) {
    report_syntax(e, s);
    return 0;
  }
  return new_fun(e, add_name(e, name));
}

// The argument of the function being defined that is called s, else 0.
int32_t argument_named(const engine& e, std::string_view s) {
  const int32_t f = e.reader.current_fun;
  if (f == 0) return 0;
  std::string argument_name(1, '_');  // built by append: operator+ here trips a
  argument_name.append(s);             // false -Wrestrict in g++ 12 at -O3
  const int32_t name = find_name(e, argument_name);
  if (name == 0) return 0;
  const function_record& fun = e.st.funs[f];
  for (int32_t k = 1; k <= fun.arg_count && k <= max_fun_args; ++k)
    if (e.st.args[fun.args[k]].name == name) return fun.args[k];
  return 0;
}

// atom -> name: an argument of the function being defined, else a variable,
// created if new and allowed.
term read_name(engine& e, std::string_view s) {
  if (const int32_t a = argument_named(e, s)) return {tag_arg, a};
  const int32_t dictionary_name = find_name(e, s);
  if (dictionary_name != 0) {
    if (const int32_t v = find_var(e, dictionary_name)) return {tag_var, v};
  } else if (is_reserved(s)) {
    report_syntax(e, std::string(s) + " reserved word");
  } else if (e.reader.create_vars) {
    return {tag_var, new_var(e, add_name(e, s))};
  }
  report_syntax(e, s);
  return empty_term;
}

// atom -> name '(' inner ')': a unary operator or a function call.
term read_call(engine& e, std::string_view s, size_t open) {
  const std::string_view name = s.substr(0, open);
  const std::string_view inner = s.substr(open + 1, s.size() - open - 2);
  if (const int32_t code = unary_code(name)) return make_unary(e, code, read_expr(e, inner));
  if (!is_name(name)) {
    report_syntax(e, s);
    return empty_term;
  }
  const int32_t f = called_function(e, name, s);
  if (f == 0) return empty_term;
  const int32_t args = read_args(e, inner, f, e.st.funs[f].arg_count);
  return {tag_list, new_cell(e, f, tag_fun, args)};
}

}  // namespace

void term_hold::hold(term t) {
  release();
  if (t.tag == tag_list && t.value != 0) {
    push_root(e_, t.value);
    held_ = true;
  } else if (t.tag == tag_real) {
    push_root(e_, new_cell1(e_, t.value, tag_real));
    held_ = true;
  }
}

void term_hold::release() {
  if (held_) pop_root(e_);
  held_ = false;
}

int32_t unary_code(std::string_view name) {
  for (const unary_entry& op : unary_ops)
    if (name == op.name) return op.code;
  return 0;
}

const char* unary_name(int32_t code) {
  for (const unary_entry& op : unary_ops)
    if (op.code == code) return op.name;
  return nullptr;
}

int32_t binary_code(char c) {
  switch (c) {
    case '+': return op_add;
    case '*': return op_mul;
    case '-': return op_sub;
    case '/': return op_div;
    case '^': return op_pow;
    case '<': return op_lt;
    case '>': return op_gt;
    case '\\': return op_idiv;
    case '@': return op_at;
    default: return 0;
  }
}

int32_t binary_level(int32_t code) {
  switch (code) {
    case op_add: case op_sub: return 4;
    case op_lt: case op_gt: case op_at: return 3;
    case op_mul: case op_div: case op_idiv: return 2;
    case op_pow: return 1;
    default: return 0;
  }
}

void report_syntax(engine& e, std::string_view text) {
  report_error(e, prefix_syntax, text);
  e.reader.syntax_error = true;
}

outcome<term> read_expression(engine& e, std::string_view text) {
  return flagged_outcome<term>(e, e.reader.syntax_error, [&] { return read_expr(e, text); });
}

// expr -> chain of the loosest operator level at depth 0 | atom
term read_expr(engine& e, std::string_view s) {
  if (s.empty()) return empty_term;
  const depth_guard guard(e);
  if (guard.too_deep()) {
    report_syntax(e, deep_message);
    return empty_term;
  }
  if (s.size() > max_expr_length) {
    report_syntax(e, "expression too long");
    return empty_term;
  }
  std::array<bool, 5> level_present{};
  int32_t depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0) level_present[binary_level(binary_code(c))] = true;
  }
  if (depth > 0) {
    report_syntax(e, s);
    return empty_term;
  }
  for (int32_t level = 4; level >= 1; --level)
    if (level_present[level]) return read_chain(e, s, level);
  return read_atom(e, s);
}

// atom -> '(' expr ')' | name '(' ... ')' | name | number
term read_atom(engine& e, std::string_view s) {
  if (s.empty()) return empty_term;
  if (s.back() == ')') {
    const size_t open = s.find('(');
    if (open == std::string_view::npos) {
      report_syntax(e, s);
      return empty_term;
    }
    // "()" and "op()" hold no expression; they are refused rather than read
    // as an empty operand.
    if (open + 2 == s.size() && (open == 0 || unary_code(s.substr(0, open)) != 0)) {
      report_syntax(e, s);
      return empty_term;
    }
    if (open == 0) return read_expr(e, s.substr(1, s.size() - 2));
    return read_call(e, s, open);
  }
  if (is_name(s)) return read_name(e, s);
  real value = 0;
  if (read_number(s, value)) return {tag_real, new_real(e, value)};
  report_syntax(e, s);
  return empty_term;
}

// args -> expr (',' expr)*, with the count checked as the arguments are cut.
// The list under construction is held through its first cell.
int32_t read_args(engine& e, std::string_view s, int32_t f, int32_t n) {
  const std::string name = name_text(e, e.st.funs[f].name);
  if (s.empty()) {
    report_syntax(e, "missing arguments in function " + name);
    return 0;
  }
  std::vector<size_t> commas;
  int32_t depth = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '(') ++depth;
    else if (s[k] == ')') --depth;
    else if (s[k] == ',' && depth == 0) commas.push_back(k);
  }
  // Every piece after a depth-0 comma ends at the same depth as s.
  if (depth > 0) {
    report_syntax(e, s);
    return 0;
  }
  const bool fixed_count = e.st.funs[f].arg_count != 0;
  int32_t first = 0;
  int32_t last = 0;
  auto append = [&](term t) {
    const int32_t c = new_cell1(e, t.value, t.tag);
    if (first == 0) {
      first = c;
      push_root(e, first);
    } else {
      e.st.cells[last].link = c;
    }
    last = c;
  };
  size_t start = 0;
  for (size_t next = 0;; ++next) {
    const std::string_view rest = s.substr(start);
    if (next == commas.size()) {
      if (n > 1) report_syntax(e, "missing arguments in function " + name);
      else append(read_expr(e, rest));
      break;
    }
    if (n <= 1 && fixed_count) {
      report_syntax(e, "too many arguments in function " + name);
      break;
    }
    const std::string_view left = s.substr(start, commas[next] - start);
    if (left.empty() || commas[next] + 1 == s.size()) {
      report_syntax(e, rest);
      break;
    }
    append(read_expr(e, left));
    start = commas[next] + 1;
    if (n > 0) --n;
  }
  if (first != 0) pop_root(e);
  return first;
}

}  // namespace kav
