// kav's listings: the full listing of view and the memory listing «_».
#include <malloc.h>

#include <cstdarg>
#include <cstdio>

#include "jengine.h"
#include "jnumber.h"
#include "jinterp.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// Capacities of the windows' tables, shown by the memory listing.
constexpr int maxvargraph = 4;
// These constants are local to this file and only printed, so changing one alters the listing and
// resizes no table.
constexpr int maxgraph = 10000;
constexpr int maxvartext = 18;
constexpr int maxtext = 10000;

// Fixed field widths line the columns up as long as the labels have equal length; the callers pad
// theirs to twelve characters. A number wider than its field is not cut but pushes the rest of the
// line right.
std::string table_line(const char* label, int count, int capacity, std::size_t bytes) {
  return printf_text("%s%6d   [%6d]  %12zu", label, count, capacity, bytes);
}

// The two arguments must be different vectors, because insert may not take a range from the vector
// it grows.
void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

}  // namespace

// The model listing and the VARIABLES heading are present even when there are no variables. The
// two later sections are fetched first, so that their headings appear only with lines below them.
std::vector<std::string> kav_full_listing(const engine& e) {
  std::vector<std::string> lines = model_listing(e);
  lines.emplace_back("VARIABLES:");
  append(lines, variable_listing(e));
  const std::vector<std::string> relations = free_relation_listing(e);
  if (!relations.empty()) {
    lines.emplace_back("OTHER RELATIONS:");
    append(lines, relations);
  }
  const std::vector<std::string> functions = function_listing(e);
  if (!functions.empty()) {
    lines.emplace_back("FUNCTIONS:");
    append(lines, functions);
  }
  return lines;
}

// Only reads the store. Counts vary with the loaded models, while capacities and byte sizes are
// fixed when the program is built.
std::vector<std::string> kav_memory_listing(const engine& e) {
  const store& s = e.st;
  std::vector<std::string> lines;
  lines.push_back(printf_text("dic_nb    = %6d", s.dic_nb));
  lines.push_back(printf_text("char_nb   = %6d", s.char_nb));
  // sizeof measures the member as declared, so the byte column does not follow the count beside
  // it.
  lines.push_back(table_line("lis_nb    = ", s.lis_nb, max_cells, sizeof s.cells));
  lines.push_back(table_line("ree_nb    = ", s.ree_nb, max_reals, sizeof s.reals));
  lines.push_back(table_line("var_nb    = ", s.var_nb, max_vars, sizeof s.vars));
  lines.push_back(table_line("fun_nb    = ", s.fun_nb, max_funs, sizeof s.funs));
  lines.push_back(printf_text("  fun_nb_predef = %6d", s.fun_nb_predef));
  lines.push_back(table_line("arg_nb    = ", s.arg_nb, max_args, sizeof s.args));
  lines.push_back(table_line("vec_nb    = ", s.vec_nb, max_vecs, sizeof s.vecs));
  lines.push_back(table_line("mat_nb    = ", s.mat_nb, max_mats, sizeof s.mats));
  lines.push_back(table_line("model_nb  = ", s.model_nb, max_models, sizeof s.models));
  lines.push_back(printf_text("  mod_rel_nb_max = %6d", mod_rel_nb_max));
  lines.push_back(table_line("rel_nb    = ", s.rel_nb, max_rels, sizeof s.rels));
  lines.push_back(table_line("fic_nb    = ", s.fic_nb, max_files, sizeof s.files));
  lines.push_back(printf_text("maxmat      = %6d", maxmat));
  lines.push_back(printf_text("maxvargraph = %6d", maxvargraph));
  lines.push_back(printf_text("maxgraph    = %6d", maxgraph));
  lines.push_back(printf_text("maxvartext  = %6d", maxvartext));
  lines.push_back(printf_text("maxtext     = %6d", maxtext));
  // uordblks is glibc's figure for bytes in allocated blocks, read at this moment, so memory taken
  // by the lines above can be part of it. It is a size_t, which the %6d used above would not fit.
  lines.push_back("AllocMemSize -> " + std::to_string(mallinfo2().uordblks));
  return lines;
}

// The listing is built completely before it goes out as one block.
void kav_front::full_listing(engine& e) { e.out->write_block(kav_full_listing(e)); }

void kav_front::memory_listing(engine& e) { e.out->write_block(kav_memory_listing(e)); }

}  // namespace kav
