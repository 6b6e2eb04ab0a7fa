// Cell heap, root stack, dictionary, real pool and object tables.
#include "jsymb.h"

#include <algorithm>
#include <cstdio>

#include "jengine.h"

namespace kav {

namespace {

// ---- marking ---------------------------------------------------------------

// Marks list i and every sub-list hanging from a tag_list cell. Recursion
// follows nesting only; the walk along links is a loop.
void mark_list(store& s, int32_t i) {
  // A marked link is the complement of the real one: 7 becomes -8, and the end mark 0 becomes -1,
  // so a last cell shows its mark too. Meeting a marked cell ends the walk, because the call that
  // marked it also follows the rest of that list. Lists sharing a tail thus have the tail walked
  // once.
  while (i != 0) {
    cell& c = s.cells[i];
    const int32_t next = c.link;
    if (next < 0) return;  // already marked
    // The real link is already saved in next. Marking before the descent stops a walk that comes
    // back to this cell.
    c.link = ~next;
    if (c.tag == tag_list) mark_list(s, c.head);
    i = next;
  }
}

// Only with tag_list is the value a cell index; with another tag it must not be followed into the
// heap. A list value of 0 is the empty list and marks nothing.
void mark_term(store& s, const term& t) {
  if (t.tag == tag_list) mark_list(s, t.value);
}

// ---- real marking ----------------------------------------------------------

// Marks the real constants of list i (descending into sub-lists). Runs
// outside a cell collection, so every link is >= 0.
void mark_list_reals(store& s, int32_t i) {
  // Unlike mark_list, this leaves the cells untouched and so has no test for cells already seen: a
  // list shared by two definitions is walked twice and sets the same marks.
  while (i != 0) {
    const cell& c = s.cells[i];
    if (c.tag == tag_real) s.reals[c.head].mark = 1;
    else if (c.tag == tag_list) mark_list_reals(s, c.head);
    i = c.link;
  }
}

void mark_term_reals(store& s, const term& t) {
  if (t.tag == tag_real) s.reals[t.value].mark = 1;
  else if (t.tag == tag_list) mark_list_reals(s, t.value);
}

// ---- tables ----------------------------------------------------------------

struct predefined_entry {
  const char* name;
  int32_t arg_count;  // 0: any number
};

// The order must be that of predefined_fun, since reset_functions gives out indices by position:
// tabf is the thirteenth entry and so becomes fun_tabf, 13.
constexpr predefined_entry predefined_functions[predefined_fun_count] = {
    {"if", 3},       {"min", 0},       {"max", 0},        {"stepf", 3},
    {"gaussf", 2},   {"lognormf", 2},  {"binomf", 2},     {"poissonf", 2},
    {"nbinomf", 2},  {"nbinom1f", 2},  {"betaf", 2},      {"beta1f", 2},
    {"tabf", 0},     {"bicof", 2},     {"gratef", 1},     {"bdf", 4},
    {"lambdaf", 2},  {"prevf", 2},     {"textf", 1},      {"meanf", 1},
    {"variancef", 1}, {"skewnessf", 1}, {"cvf", 1},       {"meanzf", 1},
    {"variancezf", 1}, {"cvzf", 1},    {"nzf", 1},        {"nef", 1},
    {"nif", 1},      {"extratef", 1},  {"immratef", 1},
};

// Appends a record to a table and returns its index; a full table is fatal.
template <typename Table>
int32_t take_slot(engine& e, Table& table, int32_t& count, int32_t capacity,
                  std::string_view overflow_message) {
  if (count >= capacity) fatal_error(e, prefix_symb, overflow_message);
  ++count;
  // One more than count, because entry 0 takes up room without being handed out: the first record
  // has index 1 and needs two entries.
  table.extend(static_cast<size_t>(count) + 1);
  // A reset only sets the count back to 0, so the slot may still hold a record from before it.
  table[count] = {};
  return count;
}

// Names are compared as cell indices, not as texts: two names made separately from the same text
// differ. The lowest matching index is returned, 0 if there is none.
template <typename Table>
int32_t find_by_name(const Table& table, int32_t count, int32_t name) {
  for (int32_t i = 1; i <= count; ++i)
    if (table[i].name == name) return i;
  return 0;
}

}  // namespace

// ---- whole store -----------------------------------------------------------

void reset_store(engine& e) {
  // The order matters. Cells, dictionary and constants come first because reset_variables makes
  // the name and the value of t. Arguments must be emptied before reset_functions, which takes new
  // ones for the predefined functions.
  reset_cells(e);
  reset_roots(e);
  reset_dictionary(e);
  reset_reals(e);
  reset_variables(e);
  reset_arguments(e);
  reset_functions(e);
  reset_relations(e);
  reset_vectors(e);
  reset_matrices(e);
  reset_models(e);
  reset_files(e);
}

// ---- cell heap -------------------------------------------------------------

namespace {

// The next free entry of the cells or the constants: the head of the free
// list, else the entry above the top, which needs no chaining beforehand.
template <typename Table>
int32_t take_free_entry(int32_t& free, int32_t& top, Table& table) {
  int32_t i = free;
  if (i != 0) {
    // The link of a free entry leads to the next free one, so it has to be read before the caller
    // fills the entry.
    free = table[i].link;
  } else {
    i = ++top;
    table.extend(static_cast<size_t>(i) + 1);
  }
  return i;
}

}  // namespace

// The cells themselves are not cleared, as new_cell writes all three fields. Every cell index held
// elsewhere becomes stale, so the roots, the dictionary and the definitions have to be reset along
// with the heap.
void reset_cells(engine& e) {
  store& s = e.st;
  s.free_cell = 0;
  s.cell_top = 0;
  s.lis_nb = 0;
}

int32_t new_cell(engine& e, int32_t head, int32_t tag, int32_t link) {
  store& s = e.st;
  const auto full = [&s] { return s.free_cell == 0 && s.cell_top == max_cells; };
  // The lists in head and link may hang from nothing but this call, so they are handed over as
  // roots. The test is then repeated, since a collection may free nothing.
  if (full()) collect_cells(e, head, tag, link);
  if (full()) fatal_error(e, prefix_symb, "no more room for lists");
  const int32_t i = take_free_entry(s.free_cell, s.cell_top, s.cells);
  s.cells[i] = {tag, head, link};
  ++s.lis_nb;
  return i;
}

// Marks from all the roots, then sweeps cells 1..cell_top. It must start with an empty free list,
// as it does from new_cell: the sweep would take a cell that is already free for a newly freed
// one, count it twice and spoil the chain.
void collect_cells(engine& e, int32_t head, int32_t tag, int32_t link) {
  store& s = e.st;
  if (tag == tag_list) mark_list(s, head);
  if (link != 0) mark_list(s, link);
  mark_list(s, s.dictionary);
  for (int32_t r = 1; r <= s.root_top; ++r) mark_list(s, s.roots[r]);
  for (int32_t v = 1; v <= s.var_nb; ++v) mark_term(s, s.vars[v].def);
  mark_term(s, e.settings.param_saved);  // a parameter run's variable's own definition
  for (int32_t f = 1; f <= s.fun_nb; ++f) mark_term(s, s.funs[f].body);
  for (int32_t r = 1; r <= s.rel_nb; ++r) mark_term(s, s.rels[r].def);
  for (int32_t m = 1; m <= s.mat_nb; ++m) {
    const matrix_record& mat = s.mats[m];
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j) mark_term(s, mat.entries[i][j]);
    for (const term& part : mat.mark_part) mark_term(s, part);
  }
  int32_t freed = 0;
  for (int32_t i = 1; i <= s.cell_top; ++i) {
    cell& c = s.cells[i];
    if (c.link < 0) {
      // A reached cell gets its real link back here, which also leaves it unmarked for the next
      // collection.
      c.link = ~c.link;
    } else {
      // Each freed cell goes in front of the list, so with cells 3 and 8 freed, 8 is handed out
      // first, then 3.
      c.link = s.free_cell;
      s.free_cell = i;
      ++freed;
    }
  }
  s.lis_nb -= freed;
}

// ---- root stack ------------------------------------------------------------

void reset_roots(engine& e) { e.st.root_top = 0; }

// Pushes and pops must pair up in reverse order, because pop_root gives back whatever is on top.
// Once popped, a list survives the next collection only if something else holds it.
void push_root(engine& e, int32_t cell_index) {
  store& s = e.st;
  if (s.root_top >= max_roots) fatal_error(e, prefix_symb, "KAV stack overflow");
  s.roots[++s.root_top] = cell_index;
}

int32_t pop_root(engine& e) {
  store& s = e.st;
  if (s.root_top == 0) return 0;  // unmatched pop: nothing to give back
  return s.roots[s.root_top--];
}

// ---- dictionary ------------------------------------------------------------

void reset_dictionary(engine& e) {
  e.st.dictionary = 0;
  e.st.name_index.assign(name_index_start, 0);
  e.st.name_texts = 0;
  e.st.dic_nb = 0;
  e.st.char_nb = 0;
}

// An empty text makes no cell and gives 0, the value that also means no name.
int32_t make_name(engine& e, std::string_view text) {
  // Built from the last character back, so the list made so far is always
  // the link of the cell being made and survives a collection.
  int32_t list = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    list = new_cell(e, static_cast<unsigned char>(*it), tag_char, list);
  return list;
}

namespace {

std::string text_of(const store& s, int32_t name) {
  std::string text;
  for (int32_t i = name; i != 0; i = s.cells[i].link) text.push_back(static_cast<char>(s.cells[i].head));
  return text;
}

bool name_equals(const store& s, int32_t name, std::string_view text) {
  size_t k = 0;
  for (int32_t i = name; i != 0; i = s.cells[i].link, ++k)
    if (k >= text.size() || s.cells[i].head != static_cast<unsigned char>(text[k])) return false;
  // Both must end together: without this test the name "ab" would match the text "abc".
  return k == text.size();
}

// FNV-1a of the text; a slot of the index is its low bits.
uint32_t name_slot(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// The slot holding a name with this text, or the empty slot where it would
// go. The index is never more than half full, so there is one.
uint32_t find_slot(const store& s, std::string_view text) {
  // The size is a power of two, so size - 1 keeps just the low bits of the hash: with 1024 slots
  // the mask is 1023. A taken slot with another text sends the search to the next one, wrapping at
  // the end.
  const auto mask = static_cast<uint32_t>(s.name_index.size() - 1);
  uint32_t slot = name_slot(text) & mask;
  while (s.name_index[slot] != 0 && !name_equals(s, s.name_index[slot], text)) slot = (slot + 1) & mask;
  return slot;
}

// Twice the slots, filled again from the dictionary: newest first, so that
// each text keeps its newest name.
void grow_name_index(store& s) {
  s.name_index.assign(s.name_index.size() * 2, 0);
  for (int32_t entry = s.dictionary; entry != 0; entry = s.cells[entry].link) {
    const int32_t name = s.cells[entry].head;
    const std::string text = text_of(s, name);
    if (text.empty()) continue;
    int32_t& slot = s.name_index[find_slot(s, text)];
    // A slot already filled belongs to a newer name with the same text, so the older one is left
    // out.
    if (slot == 0) slot = name;
  }
}

}  // namespace

// Adds a new name even if the text is already there; callers that want the existing one use
// find_name first.
int32_t add_name(engine& e, std::string_view text) {
  const int32_t name = make_name(e, text);
  store& s = e.st;
  // The name is passed as the head with tag_list, so a collection during this call keeps it. The
  // dictionary is a root, so names stay alive until the reset and the index can hold them without
  // being a root itself.
  s.dictionary = new_cell(e, name, tag_list, s.dictionary);
  ++s.dic_nb;
  s.char_nb += static_cast<int32_t>(text.size());
  // An empty text has no cells, and its name 0 would look like an empty slot, so it stays out of
  // the index.
  if (text.empty()) return name;
  int32_t* slot = &s.name_index[find_slot(s, text)];
  if (*slot == 0) {
    // With 1024 slots, the 512th text gives 1024 and still fits; the 513th gives 1026 and doubles
    // the index. That moves the slots, so the old pointer is invalid and the slot is looked up
    // again.
    if (2 * (static_cast<size_t>(s.name_texts) + 1) > s.name_index.size()) {
      grow_name_index(s);
      slot = &s.name_index[find_slot(s, text)];
    }
    ++s.name_texts;
  }
  *slot = name;  // the newest answers
  return name;
}

int32_t find_name(const engine& e, std::string_view text) {
  if (text.empty()) return 0;
  return e.st.name_index[find_slot(e.st, text)];
}

std::string name_text(const engine& e, int32_t name) { return text_of(e.st, name); }

// ---- real pool -------------------------------------------------------------

void reset_reals(engine& e) {
  store& s = e.st;
  for (int32_t i = 1; i <= 5; ++i) s.reals[i] = {};
  s.reals[real_zero].value = 0;
  s.reals[real_one].value = 1;
  s.reals[real_two].value = 2;
  s.reals[real_param].value = 0;
  s.reals[real_landscape].value = 0;
  // In-use chain 5, 4, 3, 2, 1; the rest free from 6 on.
  for (int32_t i = 1; i <= 5; ++i) s.reals[i].link = i - 1;
  s.reals.extend(6);
  s.used_real = 5;
  s.real_top = 5;
  s.free_real = 0;
  // Starts two below the length of the in-use chain, and stays so, since new_real and
  // collect_reals change both alike.
  s.ree_nb = 3;
}

// Equal values are shared only for 0, 1 and 2; asking twice for 0.5 takes two entries. A constant
// must be stored in a definition, or in a list on the root stack, before the next one is made: a
// collection spares only the newest constant without a reference.
int32_t new_real(engine& e, real x) {
  store& s = e.st;
  const auto full = [&s] { return s.free_real == 0 && s.real_top == max_reals; };
  if (full()) collect_reals(e);
  if (full()) fatal_error(e, prefix_symb, "too many real constants");
  if (x == 0.0L) return real_zero;
  if (x == 1.0L) return real_one;
  if (x == 2.0L) return real_two;
  const int32_t i = take_free_entry(s.free_real, s.real_top, s.reals);
  s.reals[i].value = x;
  s.reals[i].link = s.used_real;
  s.used_real = i;
  ++s.ree_nb;
  return i;
}

// Marks every constant still referred to, then unlinks the others from the in-use chain. Vector
// entries are visited here as well as the holders that collect_cells looks at.
void collect_reals(engine& e) {
  store& s = e.st;
  for (int32_t i = 1; i <= s.real_top; ++i) s.reals[i].mark = 0;
  for (int32_t i = 1; i <= 5; ++i) s.reals[i].mark = 1;
  for (int32_t v = 1; v <= s.var_nb; ++v) mark_term_reals(s, s.vars[v].def);
  mark_term_reals(s, e.settings.param_saved);
  for (int32_t f = 1; f <= s.fun_nb; ++f) mark_term_reals(s, s.funs[f].body);
  for (int32_t r = 1; r <= s.rel_nb; ++r) mark_term_reals(s, s.rels[r].def);
  for (int32_t v = 1; v <= s.vec_nb; ++v) {
    const vector_record& vec = s.vecs[v];
    for (int32_t i = 1; i <= vec.size; ++i) mark_term_reals(s, vec.entries[i]);
  }
  for (int32_t m = 1; m <= s.mat_nb; ++m) {
    const matrix_record& mat = s.mats[m];
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j) mark_term_reals(s, mat.entries[i][j]);
    for (const term& part : mat.mark_part) mark_term_reals(s, part);
  }
  // Lists under construction are protected on the root stack; their
  // constants are still referenced and must survive too.
  for (int32_t r = 1; r <= s.root_top; ++r) mark_list_reals(s, s.roots[r]);

  // The head of the in-use chain (the newest constant) is kept in any case.
  int32_t freed = 0;
  // Dead entries are cut out behind one that stays, so no separate pointer to the previous entry
  // is needed. In a chain 9, 8, 7 with 8 unmarked, 9 is linked to 7, 8 goes to the free chain, and
  // 7 is tested next.
  for (int32_t kept = s.used_real; kept != 0; kept = s.reals[kept].link) {
    int32_t next = s.reals[kept].link;
    while (next != 0 && s.reals[next].mark == 0) {
      // Must come before the next line, which overwrites the link that leads on along the in-use
      // chain.
      s.reals[kept].link = s.reals[next].link;
      s.reals[next].link = s.free_real;
      s.free_real = next;
      ++freed;
      next = s.reals[kept].link;
    }
  }
  s.ree_nb -= freed;
}

// ---- object tables ---------------------------------------------------------

void copy_used_part(matrix_record& to, const matrix_record& from) {
  copy_into_zeroed(to.name, from.name);
  copy_into_zeroed(to.model, from.model);
  copy_into_zeroed(to.size, from.size);
  // Rows are 1-based, so size 3 means copying the four rows 0..3. The clamp keeps the loop inside
  // the arrays whatever size holds.
  const int32_t rows = std::clamp(from.size, 0, maxmat) + 1;
  for (int32_t i = 0; i < rows; ++i) {
    copy_into_zeroed(to.entries[i], from.entries[i]);
    copy_into_zeroed(to.initial[i], from.initial[i]);
    copy_into_zeroed(to.value[i], from.value[i]);
  }
  copy_into_zeroed(to.mark_count, from.mark_count);
  copy_into_zeroed(to.mark_row, from.mark_row);
  copy_into_zeroed(to.mark_col, from.mark_col);
  copy_into_zeroed(to.mark_part, from.mark_part);
}

void reset_variables(engine& e) {
  store& s = e.st;
  s.var_nb = 0;
  s.var_nb_predef = 0;
  // The table has just been emptied, so t gets index 1; new_var_real also counts it as predefined.
  s.time_var = new_var_real(e, "t", 0.0L);
}

void reset_arguments(engine& e) { e.st.arg_nb = 0; }

void reset_functions(engine& e) {
  store& s = e.st;
  s.fun_nb = 0;
  s.fun_nb_predef = 0;
  for (const predefined_entry& p : predefined_functions) {
    const int32_t f = new_fun(e, add_name(e, p.name));
    int32_t args[max_fun_args + 1] = {};
    // These arguments have no name, only a slot for the value. Functions with a count of 0, such
    // as min, get none.
    for (int32_t k = 1; k <= p.arg_count; ++k) args[k] = new_arg(e, 0);
    // args is filled from index 1, while set_fun_args reads from index 0, hence the + 1.
    set_fun_args(e, f, p.arg_count, args + 1);
    s.funs[f].body = {tag_list, 0};
    ++s.fun_nb_predef;
  }
}

void reset_relations(engine& e) { e.st.rel_nb = 0; }
void reset_vectors(engine& e) { e.st.vec_nb = 0; }
void reset_matrices(engine& e) { e.st.mat_nb = 0; }
void reset_models(engine& e) { e.st.model_nb = 0; }

void reset_files(engine& e) { close_files(e); }

int32_t find_var(const engine& e, int32_t name) { return find_by_name(e.st.vars, e.st.var_nb, name); }
int32_t find_fun(const engine& e, int32_t name) { return find_by_name(e.st.funs, e.st.fun_nb, name); }
int32_t find_rel(const engine& e, int32_t name) { return find_by_name(e.st.rels, e.st.rel_nb, name); }
int32_t find_vec(const engine& e, int32_t name) { return find_by_name(e.st.vecs, e.st.vec_nb, name); }
int32_t find_mat(const engine& e, int32_t name) { return find_by_name(e.st.mats, e.st.mat_nb, name); }
int32_t find_model(const engine& e, int32_t name) { return find_by_name(e.st.models, e.st.model_nb, name); }

// Files are found by their text, as their names are not in the dictionary.
int32_t find_file(const engine& e, std::string_view text) {
  for (int32_t i = 1; i <= e.st.fic_nb; ++i)
    if (e.st.files[i].name == text) return i;
  return 0;
}

int32_t new_var(engine& e, int32_t name) {
  store& s = e.st;
  const int32_t v = take_slot(e, s.vars, s.var_nb, max_vars, "too many variables");
  s.vars[v].name = name;
  return v;
}

void set_var_def(engine& e, int32_t var, int32_t value, int32_t tag) {
  e.st.vars[var].def = {tag, value};
}

// The name and the constant are made by separate calls, and new_var runs before new_real, so the
// variable exists with an undefined value in between.
int32_t new_var_real(engine& e, std::string_view text, real x) {
  const int32_t v = new_var(e, add_name(e, text));
  set_var_def(e, v, new_real(e, x), tag_real);
  ++e.st.var_nb_predef;
  return v;
}

int32_t new_fun(engine& e, int32_t name) {
  store& s = e.st;
  const int32_t f = take_slot(e, s.funs, s.fun_nb, max_funs, "too many functions");
  s.funs[f].name = name;
  return f;
}

// Turns the 0-based input into entries 1..count and clears the rest, so no index from an earlier
// declaration remains. count must not exceed max_fun_args, the room in the record.
void set_fun_args(engine& e, int32_t fun, int32_t count, const int32_t* arg_indices) {
  function_record& f = e.st.funs[fun];
  f.arg_count = count;
  for (int32_t k = 1; k <= max_fun_args; ++k) f.args[k] = k <= count ? arg_indices[k - 1] : 0;
}

int32_t new_arg(engine& e, int32_t name) {
  store& s = e.st;
  const int32_t a = take_slot(e, s.args, s.arg_nb, max_args, "too many function arguments");
  s.args[a].name = name;
  return a;
}

int32_t new_rel(engine& e, int32_t name) {
  store& s = e.st;
  const int32_t r = take_slot(e, s.rels, s.rel_nb, max_rels, "too many relations");
  s.rels[r].name = name;
  return r;
}

void set_rel_def(engine& e, int32_t rel, int32_t value, int32_t tag, int32_t var) {
  e.st.rels[rel].def = {tag, value};
  e.st.rels[rel].variable = var;
}

// n is stored unchecked; it has to be within maxmat, because loops over the entries run up to
// size.
int32_t new_vec(engine& e, int32_t name, int32_t n) {
  store& s = e.st;
  const int32_t v = take_slot(e, s.vecs, s.vec_nb, max_vecs, "too many vectors");
  s.vecs[v].name = name;
  s.vecs[v].size = n;
  return v;
}

int32_t new_mat(engine& e, int32_t name, int32_t n) {
  store& s = e.st;
  const int32_t m = take_slot(e, s.mats, s.mat_nb, max_mats, "too many matrices");
  s.mats[m].name = name;
  s.mats[m].size = n;
  return m;
}

int32_t new_model(engine& e, int32_t name) {
  store& s = e.st;
  const int32_t m = take_slot(e, s.models, s.model_nb, max_models, "too many models");
  s.models[m].name = name;
  return m;
}

// Unlike the other tables, a full one is not fatal here: the error is reported and the caller must
// test for 0.
int32_t new_file(engine& e, std::string_view text) {
  store& s = e.st;
  if (s.fic_nb >= max_files) {
    report_error(e, prefix_symb, "too many files");
    return 0;
  }
  const int32_t i = ++s.fic_nb;
  s.files[i] = {};
  s.files[i].name = text;
  s.files[i].precision.fill(4);
  return i;
}

void remove_file(engine& e, int32_t i) {
  store& s = e.st;
  close_output(e, s.files[i]);
  // With three files, removing file 1 moves file 3 to index 1, so an index kept for the last file
  // is no longer valid. The test avoids moving a record onto itself.
  if (i != s.fic_nb) s.files[i] = std::move(s.files[s.fic_nb]);
  // Moving a record copies its stream pointer, so the old entry is cleared to leave the stream
  // with one owner.
  s.files[s.fic_nb] = {};
  --s.fic_nb;
}

void flush_files(engine& e) {
  for (int32_t i = 1; i <= e.st.fic_nb; ++i)
    flush_output(e, e.st.files[i]);
}

void close_files(engine& e) {
  store& s = e.st;
  for (int32_t i = 1; i <= s.fic_nb; ++i) {
    close_output(e, s.files[i]);
    s.files[i] = {};
  }
  s.fic_nb = 0;
}

resolved resolve(const engine& e, std::string_view text) {
  // Only the newest name with this text is tried, so an object made under an older name of the
  // same text is not found. If several tables use the name, the first in the order below wins: a
  // variable hides a function.
  const int32_t name = find_name(e, text);
  if (name == 0) return {};
  if (int32_t i = find_var(e, name)) return {i, tag_var};
  if (int32_t i = find_fun(e, name)) return {i, tag_fun};
  if (int32_t i = find_rel(e, name)) return {i, tag_rel};
  if (int32_t i = find_vec(e, name)) return {i, tag_vec};
  if (int32_t i = find_mat(e, name)) return {i, tag_mat};
  if (int32_t i = find_model(e, name)) return {i, tag_mod};
  return {};
}

}  // namespace kav
