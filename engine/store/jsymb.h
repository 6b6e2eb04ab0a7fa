// The model store: the cell heap, the root stack, the dictionary of names,
// the real pool and the eight object tables (variables, functions,
// arguments, relations, vectors, matrices, models, output files).
//
// Invariants of the heap:
//  - Every cell 1..max_cells is either on the free list or reachable from a
//    root: the cell being made, the dictionary, the root stack, or a
//    definition held by a variable, function, relation or matrix entry.
//  - A cell is marked during a collection exactly when its link is negative
//    (the bitwise complement of the real link); outside a collection every
//    link is >= 0.
//  - Collections run only inside new_cell and new_real, when a free list is
//    empty. Anything a computation still needs while it makes new cells must
//    be reachable from a root: push it on the root stack.
//
// Invariants of the real pool:
//  - Entries 1..5 are fixed (0, 1, 2 and two working values) and never freed.
//  - Every entry is on exactly one chain: the free chain or the in-use chain.
//
// All tables are 1-based fixed arrays; index 0 means "none". No record is
// ever moved or freed individually; reset_store empties everything.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jpaged_array.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The heap and the real pool hold the largest models the tables allow: five
// matrix models of maxmat classes whose entries are all distinct numbers
// (50000 constants) or expressions of a few cells each, besides max_vars
// variables of distinct constant values. Together about 7 MB.
inline constexpr int32_t max_cells = 300000;
inline constexpr int32_t max_roots = 1000;
inline constexpr int32_t max_reals = 100000;
inline constexpr int32_t max_name_length = 255;
inline constexpr int32_t max_vars = 5000;
inline constexpr int32_t max_funs = 100;
inline constexpr int32_t max_args = 1000;
inline constexpr int32_t max_rels = 500;
inline constexpr int32_t max_vecs = 5;
inline constexpr int32_t max_mats = 5;
inline constexpr int32_t max_models = 5;
inline constexpr int32_t max_files = 5;
inline constexpr int32_t max_fun_args = 30;   // formal arguments of a function
inline constexpr int32_t maxmat = 100;        // classes of a matrix, vector or model
inline constexpr int32_t mod_rel_nb_max = 100;
inline constexpr int32_t max_file_vars = 10;  // columns of an output file
inline constexpr int32_t history_size = 101;  // ring of past values
// Slots of the dictionary's index at first: a power of two. The index
// doubles whenever its texts would fill more than half of it.
inline constexpr int32_t name_index_start = 1024;

// Fixed real-pool entries.
inline constexpr int32_t real_zero = 1;
inline constexpr int32_t real_one = 2;
inline constexpr int32_t real_two = 3;
inline constexpr int32_t real_param = 4;      // value of the parameter-run variable; the landscape's Y
inline constexpr int32_t real_landscape = 5;  // working value of the fitness landscape's X

// Indices of the 31 predefined functions, in table order.
enum predefined_fun : int32_t {
  fun_if = 1, fun_min, fun_max, fun_stepf, fun_gaussf, fun_lognormf, fun_binomf,
  fun_poissonf, fun_nbinomf, fun_nbinom1f, fun_betaf, fun_beta1f, fun_tabf,
  fun_bicof, fun_gratef, fun_bdf, fun_lambdaf, fun_prevf, fun_textf, fun_meanf,
  fun_variancef, fun_skewnessf, fun_cvf, fun_meanzf, fun_variancezf, fun_cvzf,
  fun_nzf, fun_nef, fun_nif, fun_extratef, fun_immratef
};
inline constexpr int32_t predefined_fun_count = 31;

struct cell {
  int32_t tag = 0;
  int32_t head = 0;
  int32_t link = 0;  // next cell of the same list, 0 at the end; < 0 while marked
};

struct real_entry {
  real value = 0;
  int32_t mark = 0;
  int32_t link = 0;  // next entry of the chain (free or in use) it belongs to
};

// Per-variable time statistics, reset at initialisation and updated each
// step: the sums and counts only. Means, variances and rates are formed
// from them when a statistic function reads them (`derive_statistics`),
// which costs a few divisions per read instead of per variable and step.
struct time_statistics {
  int32_t ext_time = 0;     // first step below the extinction threshold (E)
  int32_t zero_count = 0;   // recorded values below the threshold (z)
  int32_t down_cross = 0;   // downward crossings of the threshold (ne)
  int32_t up_cross = 0;     // upward crossings of the threshold (ni)
  int32_t counted = 0;      // steps counted since the restart (n); values counted are n + 1
  bool last_below = false;  // the last value recorded was below the threshold
  bool third_moment = false;  // s3 is counted along: the skewness is defined
  real s1 = 0, s2 = 0, s3 = 0;  // sums of values, squares, cubes
  real z1 = 0, z2 = 0;          // sum and sum of squares above the threshold
};

struct variable_record {
  int32_t name = 0;      // dictionary name
  int32_t relation = 0;  // relation computing this variable, or 0
  int32_t vector = 0;    // vector holding this variable as an entry, or 0
  term def;              // definition; tag_undef until defined
  real initial = 0;      // value at time 0
  real value = 0;        // value at the current step
  std::array<real, history_size> history{};  // ring of recorded values
  time_statistics stats;
};

struct function_record {
  int32_t name = 0;
  int32_t arg_count = 0;  // 0: predefined "any number" or not yet declared
  std::array<int32_t, max_fun_args + 1> args{};  // argument indices 1..arg_count
  term body;              // (0, 0) for predefined functions
};

struct argument_record {
  int32_t name = 0;  // dictionary name "_x" for argument x
  real value = 0;    // actual value bound during a call
};

struct relation_record {
  int32_t name = 0;
  int32_t model = 0;     // relation model listing it, or 0
  term def;              // right-hand side
  int32_t variable = 0;  // relation-variable receiving the result
  real initial = 0;
  real value = 0;
};

struct vector_record {
  int32_t name = 0;
  int32_t model = 0;
  int32_t size = 0;
  std::array<term, maxmat + 1> entries{};  // after compilation (tag_var, variable)
  std::array<real, maxmat + 1> initial{};
  std::array<real, maxmat + 1> value{};
};

struct matrix_record {
  int32_t name = 0;
  int32_t model = 0;
  int32_t size = 0;
  std::array<std::array<term, maxmat + 1>, maxmat + 1> entries{};
  std::array<std::array<real, maxmat + 1>, maxmat + 1> initial{};
  std::array<std::array<real, maxmat + 1>, maxmat + 1> value{};
  int32_t mark_count = 0;  // reproduction entries marked with '#'
  std::array<int32_t, maxmat + 1> mark_row{};
  std::array<int32_t, maxmat + 1> mark_col{};
  // The reproduction part of mark k written after its '#' (entry#part: the
  // rest of the entry is survival); tag_undef when the whole entry is
  // reproduction. Stored as the rows are read, so that the collector keeps
  // them: every slot is marked, and defmat clears them first.
  std::array<term, maxmat + 1> mark_part{};
};

// A copy of a matrix takes its rows 0..size: the rest of its capacity is
// never read, and copying it would cost 400 KB a matrix (a Monte Carlo
// worker's copy of the engine).
void copy_used_part(matrix_record& to, const matrix_record& from);

struct model_record {
  int32_t name = 0;
  int32_t size = 0;    // number of classes
  int32_t matrix = 0;  // matrix model: its matrix and vector
  int32_t vector = 0;
  std::array<int32_t, mod_rel_nb_max + 1> relations{};  // relation model
  real initial_pop = 0;
  real pop = 0;
};

struct file_record {
  std::string name;
  std::FILE* stream = nullptr;  // owned by the file table; closed by close_file
  bool failed = false;          // a write failed: reported, written no more
  int32_t var_count = 0;
  std::array<int32_t, max_file_vars + 1> vars{};
  std::array<int32_t, max_file_vars + 1> precision{};
};

struct store {
  // Cell heap.
  paged_array<cell, max_cells + 1> cells;
  // Cells above cell_top have never been handed out since the reset: they
  // are free without being on the free list, so a reset writes nothing and
  // a heap's untouched pages cost no memory. A collection comes only when
  // both are used up.
  int32_t free_cell = 0;  // head of the free list of collected cells
  int32_t cell_top = 0;   // highest cell handed out since the reset
  int32_t lis_nb = 0;     // cells in use

  // Root stack: cells listed here survive a collection.
  std::array<int32_t, max_roots + 1> roots{};
  int32_t root_top = 0;

  // Dictionary: list of entry cells, newest first; head of each entry is a name.
  int32_t dictionary = 0;
  int32_t dic_nb = 0;
  int32_t char_nb = 0;
  // Index of the dictionary, so that a lookup does not scan the list: open
  // addressing on a hash of the text; each slot holds a name (0: empty),
  // the newest of the names with that text. Its size is a power of two.
  std::vector<int32_t> name_index = std::vector<int32_t>(name_index_start, 0);
  int32_t name_texts = 0;  // slots in use: the different texts

  // Real pool.
  paged_array<real_entry, max_reals + 1> reals;
  int32_t free_real = 0;   // head of the free chain of collected constants
  int32_t real_top = 0;    // highest entry handed out since the reset (as cell_top)
  int32_t used_real = 0;   // head of the in-use chain
  int32_t ree_nb = 0;

  // Object tables.
  paged_array<variable_record, max_vars + 1> vars;
  int32_t var_nb = 0;
  int32_t var_nb_predef = 0;
  int32_t time_var = 0;  // index of t
  paged_array<function_record, max_funs + 1> funs;
  int32_t fun_nb = 0;
  int32_t fun_nb_predef = 0;
  paged_array<argument_record, max_args + 1> args;
  int32_t arg_nb = 0;
  paged_array<relation_record, max_rels + 1> rels;
  int32_t rel_nb = 0;
  paged_array<vector_record, max_vecs + 1> vecs;
  int32_t vec_nb = 0;
  paged_array<matrix_record, max_mats + 1> mats;
  int32_t mat_nb = 0;
  paged_array<model_record, max_models + 1> models;
  int32_t model_nb = 0;
  std::array<file_record, max_files + 1> files{};
  int32_t fic_nb = 0;
};

// Whole store.
void reset_store(engine& e);

// Cell heap.
void reset_cells(engine& e);
int32_t new_cell(engine& e, int32_t head, int32_t tag, int32_t link);
inline int32_t new_cell1(engine& e, int32_t head, int32_t tag) { return new_cell(e, head, tag, 0); }
void collect_cells(engine& e, int32_t head, int32_t tag, int32_t link);

// Root stack.
void reset_roots(engine& e);
void push_root(engine& e, int32_t cell_index);
int32_t pop_root(engine& e);

// Dictionary and names.
void reset_dictionary(engine& e);
int32_t make_name(engine& e, std::string_view text);
int32_t add_name(engine& e, std::string_view text);
int32_t find_name(const engine& e, std::string_view text);
std::string name_text(const engine& e, int32_t name);

// Real pool.
void reset_reals(engine& e);
int32_t new_real(engine& e, real x);
void collect_reals(engine& e);

// Object tables.
void reset_variables(engine& e);
void reset_functions(engine& e);
void reset_arguments(engine& e);
void reset_relations(engine& e);
void reset_vectors(engine& e);
void reset_matrices(engine& e);
void reset_models(engine& e);
void reset_files(engine& e);

int32_t find_var(const engine& e, int32_t name);
int32_t find_fun(const engine& e, int32_t name);
int32_t find_rel(const engine& e, int32_t name);
int32_t find_vec(const engine& e, int32_t name);
int32_t find_mat(const engine& e, int32_t name);
int32_t find_model(const engine& e, int32_t name);
int32_t find_file(const engine& e, std::string_view text);

int32_t new_var(engine& e, int32_t name);
void set_var_def(engine& e, int32_t var, int32_t value, int32_t tag);
int32_t new_var_real(engine& e, std::string_view text, real x);
int32_t new_fun(engine& e, int32_t name);
void set_fun_args(engine& e, int32_t fun, int32_t count, const int32_t* arg_indices);
int32_t new_arg(engine& e, int32_t name);
int32_t new_rel(engine& e, int32_t name);
void set_rel_def(engine& e, int32_t rel, int32_t value, int32_t tag, int32_t var);
int32_t new_vec(engine& e, int32_t name, int32_t n);
int32_t new_mat(engine& e, int32_t name, int32_t n);
int32_t new_model(engine& e, int32_t name);
int32_t new_file(engine& e, std::string_view text);  // 0 when the table is full

// Closes the stream of file entry i (flushing it) and removes the entry;
// the last entry takes its place.
void remove_file(engine& e, int32_t i);
// Flushes every open output file.
void flush_files(engine& e);
// Closes every open output file in table order and empties the table.
void close_files(engine& e);

struct resolved {
  int32_t index = 0;
  int32_t kind = 0;  // tag_var, tag_fun, tag_rel, tag_vec, tag_mat, tag_mod; 0 if none
};
resolved resolve(const engine& e, std::string_view text);

}  // namespace kav
