#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jsymb.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::fatal_stop;

class store_test : public engine_test {
 protected:
  // Takes every free cell as garbage (referenced by nothing).
  void use_all_cells_as_garbage() {
    while (st.free_cell != 0 || st.cell_top < max_cells) new_cell(e, 'g', tag_char, 0);
  }
  int32_t list_length(int32_t list) {
    int32_t n = 0;
    for (int32_t i = list; i != 0; i = st.cells[i].link) ++n;
    return n;
  }
};

TEST_F(store_test, ResetCreatesTimeVariableAndPredefinedFunctions) {
  EXPECT_EQ(st.var_nb, 1);
  EXPECT_EQ(st.var_nb_predef, 1);
  EXPECT_EQ(st.time_var, 1);
  EXPECT_EQ(st.fun_nb, 31);
  EXPECT_EQ(st.fun_nb_predef, 31);
  EXPECT_EQ(st.arg_nb, 46);
  EXPECT_EQ(st.dic_nb, 32);
  EXPECT_EQ(st.ree_nb, 3);
  EXPECT_EQ(st.rel_nb + st.vec_nb + st.mat_nb + st.model_nb + st.fic_nb, 0);
  EXPECT_EQ(name_text(e, st.funs[fun_if].name), "if");
  EXPECT_EQ(name_text(e, st.funs[fun_immratef].name), "immratef");
  EXPECT_EQ(st.funs[fun_min].arg_count, 0);
  EXPECT_EQ(st.funs[fun_bdf].arg_count, 4);
  EXPECT_EQ(st.vars[1].def, (term{tag_real, real_zero}));
}

TEST_F(store_test, CellsAreHandedOutInIncreasingOrderAfterReset) {
  // Only names have been made since the reset: cells 1..lis_nb, in order.
  EXPECT_EQ(st.lis_nb, st.char_nb + st.dic_nb);
  EXPECT_EQ(name_text(e, 1), "t");  // 't' is the first cell made
  const int32_t next = st.lis_nb + 1;
  EXPECT_EQ(new_cell(e, 0, tag_char, 0), next);
  EXPECT_EQ(new_cell(e, 0, tag_char, 0), next + 1);
}

TEST_F(store_test, CollectionReturnsFreedCellsHighestIndexFirst) {
  use_all_cells_as_garbage();
  EXPECT_EQ(st.lis_nb, max_cells);
  const int32_t in_use = st.char_nb + st.dic_nb;
  EXPECT_EQ(new_cell(e, 0, tag_char, 0), max_cells);
  EXPECT_EQ(st.lis_nb, in_use + 1);
  EXPECT_EQ(new_cell(e, 0, tag_char, 0), max_cells - 1);
}

TEST_F(store_test, CollectionKeepsTheListBeingBuilt) {
  // Half the free cells become garbage, then a list is built that needs more
  // cells than remain: the collection in the middle must keep its first part.
  const int32_t free_now = max_cells - st.lis_nb;
  for (int32_t k = 0; k < free_now / 2; ++k) new_cell(e, 'g', tag_char, 0);
  const int32_t wanted = free_now / 2 + 100;
  int32_t list = 0;
  for (int32_t k = 0; k < wanted; ++k) list = new_cell(e, k % 200, tag_char, list);
  ASSERT_EQ(list_length(list), wanted);
  int32_t k = wanted - 1;
  for (int32_t i = list; i != 0; i = st.cells[i].link, --k) ASSERT_EQ(st.cells[i].head, k % 200);
}

TEST_F(store_test, CollectionKeepsRootsAndDefinitions) {
  const int32_t protected_list = new_cell(e, 'a', tag_char, new_cell1(e, 'b', tag_char));
  push_root(e, protected_list);
  const int32_t var = new_var(e, add_name(e, "x"));
  const int32_t def = new_cell(e, op_add, tag_op2, new_cell(e, 1, tag_var, new_cell1(e, 1, tag_var)));
  set_var_def(e, var, def, tag_list);
  use_all_cells_as_garbage();
  new_cell(e, 0, tag_char, 0);  // collects
  EXPECT_EQ(name_text(e, protected_list), "ab");
  EXPECT_EQ(st.cells[def].head, op_add);
  EXPECT_EQ(list_length(def), 3);
  EXPECT_EQ(find_name(e, "x"), st.vars[var].name);
}

TEST_F(store_test, HeapExhaustionIsFatal) {
  int32_t list = 0;
  try {
    for (;;) list = new_cell(e, 'x', tag_char, list);
  } catch (const fatal_stop& stop) {
    EXPECT_STREQ(stop.what(), "Symb - no more room for lists");
  }
  EXPECT_EQ(out.lines.back(), "Error: Symb - no more room for lists");
}

TEST_F(store_test, RootStackHoldsAThousandEntries) {
  for (int32_t k = 0; k < max_roots; ++k) push_root(e, 0);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_THROW(push_root(e, 0), fatal_stop);
  EXPECT_EQ(out.lines.back(), "Error: Symb - KAV stack overflow");
}

TEST_F(store_test, NamesAndDictionary) {
  const int32_t one = add_name(e, "q");
  EXPECT_EQ(st.cells[one].tag, tag_char);
  EXPECT_EQ(st.cells[one].link, 0);
  EXPECT_EQ(find_name(e, "q"), one);
  EXPECT_EQ(find_name(e, ""), 0);
  EXPECT_EQ(find_name(e, "Q"), 0);  // case-sensitive
  EXPECT_EQ(find_name(e, "ifx"), 0);
  EXPECT_EQ(name_text(e, 0), "");
  // The newest of two equal names wins.
  const int32_t again = add_name(e, "q");
  EXPECT_EQ(find_name(e, "q"), again);
}

// Three characters from 42, so that 66000 different texts fit in the cells.
std::string short_text(int32_t k) {
  std::string text(3, '0');
  for (char& c : text) {
    c = static_cast<char>('0' + k % 42);
    k /= 42;
  }
  return text;
}

// The index starts small and doubles as texts arrive; every name must stay
// found across the doublings, the newest of equal texts answering. 66000
// different texts used to fill a fixed index of 65536 slots for good.
TEST_F(store_test, TheDictionaryIndexGrowsWithItsNames) {
  const size_t first_size = st.name_index.size();
  std::vector<int32_t> names;
  for (int32_t k = 0; k < 66000; ++k) names.push_back(add_name(e, short_text(k)));
  const int32_t newer = add_name(e, short_text(123));
  EXPECT_GE(st.name_index.size(), 2 * static_cast<size_t>(st.name_texts));
  EXPECT_GT(st.name_index.size(), first_size);
  for (int32_t k = 0; k < 66000; k += 997)
    EXPECT_EQ(find_name(e, short_text(k)), k == 123 ? newer : names[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(find_name(e, "if"), st.funs[fun_if].name);  // names from before the doublings
  EXPECT_EQ(find_name(e, short_text(66000)), 0);
}

// A copy of the engine (a Monte Carlo worker's) holds the entries the model
// uses and zeros beyond them; a matrix keeps its rows 0..size.
TEST_F(store_test, ACopyHoldsTheEntriesInUse) {
  const int32_t x = new_var_real(e, "x", 2.5L);
  const int32_t m = new_mat(e, add_name(e, "A"), 3);
  for (int32_t i = 0; i <= maxmat; ++i)
    for (int32_t j = 0; j <= maxmat; ++j) st.mats[m].value[i][j] = 10.0L * i + j;
  st.mats[m].mark_count = 2;
  st.mats[m].mark_row[2] = 3;
  const auto copy = std::make_unique<engine>(e);
  const store& c = copy->st;
  EXPECT_EQ(name_text(*copy, c.vars[x].name), "x");
  EXPECT_EQ(c.reals[c.vars[x].def.value].value, 2.5L);
  EXPECT_EQ(find_name(*copy, "A"), st.mats[m].name);
  EXPECT_EQ(c.mats[m].size, 3);
  EXPECT_EQ(c.mats[m].value[3][100], 130.0L);
  EXPECT_EQ(c.mats[m].value[4][0], 0.0L);  // beyond the matrix's rows
  EXPECT_EQ(c.mats[m].mark_count, 2);
  EXPECT_EQ(c.mats[m].mark_row[2], 3);
  EXPECT_EQ(c.vars.extent(), st.vars.extent());
  EXPECT_EQ(c.vars[x + 1].name, 0);  // never handed out: zero bytes
  EXPECT_EQ(c.vars[0].def.tag, tag_undef);  // index 0 as a lookup that finds nothing reads it
}

TEST_F(store_test, SharedRealConstants) {
  EXPECT_EQ(new_real(e, 0.0L), real_zero);
  EXPECT_EQ(new_real(e, 1.0L), real_one);
  EXPECT_EQ(new_real(e, 2.0L), real_two);
  EXPECT_EQ(st.ree_nb, 3);
  const int32_t a = new_real(e, 0.5L);
  const int32_t b = new_real(e, 0.5L);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(st.ree_nb, 5);
  EXPECT_EQ(real_value(e, b), 0.5L);
}

TEST_F(store_test, RealCollectionFreesUnreferencedConstants) {
  const int32_t var = new_var(e, add_name(e, "x"));
  const int32_t kept = new_real(e, 3.25L);
  set_var_def(e, var, kept, tag_real);
  while (st.free_real != 0 || st.real_top < max_reals) new_real(e, 7.0L);
  const int32_t fresh = new_real(e, 9.0L);  // collects
  EXPECT_EQ(real_value(e, kept), 3.25L);
  EXPECT_NE(fresh, kept);
  EXPECT_EQ(st.ree_nb, 6);  // 0, 1, 2, x's 3.25, the newest 7 (kept as head), 9
}

TEST_F(store_test, RealCollectionKeepsConstantsOfListsOnTheRootStack) {
  // A list under construction, protected on the root stack, refers to a
  // constant that no table holds yet.
  const int32_t constant = new_real(e, 0.125L);
  const int32_t list = new_cell(e, op_neg, tag_op1, new_cell1(e, constant, tag_real));
  push_root(e, list);
  new_real(e, 5.0L);  // the newest constant is always kept; make another the head
  while (st.free_real != 0 || st.real_top < max_reals) new_real(e, 7.0L);
  new_real(e, 9.0L);  // collects
  EXPECT_EQ(real_value(e, constant), 0.125L);
  for (int32_t k = 0; k < 100; ++k) EXPECT_NE(new_real(e, 11.0L), constant);
}

TEST_F(store_test, RealPoolExhaustionIsFatal) {
  const int32_t var = new_var(e, add_name(e, "x"));
  int32_t list = 0;
  try {
    for (int32_t k = 0;; ++k) {
      list = new_cell(e, new_real(e, 10.0L + k), tag_real, list);
      set_var_def(e, var, list, tag_list);
    }
  } catch (const fatal_stop&) {
  }
  EXPECT_EQ(out.lines.back(), "Error: Symb - too many real constants");
}

TEST_F(store_test, ResolveFindsObjectsInKindOrder) {
  EXPECT_EQ(resolve(e, "if").index, 1);
  EXPECT_EQ(resolve(e, "if").kind, tag_fun);
  EXPECT_EQ(resolve(e, "t").index, 1);
  EXPECT_EQ(resolve(e, "t").kind, tag_var);
  EXPECT_EQ(resolve(e, "nowhere").kind, 0);
  new_arg(e, add_name(e, "_x"));  // arguments are entered with '_' in front
  EXPECT_EQ(resolve(e, "_x").kind, 0);
  EXPECT_EQ(resolve(e, "x").kind, 0);
  const int32_t m = new_model(e, add_name(e, "pop"));
  EXPECT_EQ(resolve(e, "pop").index, m);
  EXPECT_EQ(resolve(e, "pop").kind, tag_mod);
}

TEST_F(store_test, TablesOfFiveAreFatalOnTheSixth) {
  struct table_case {
    const char* message;
    int32_t (*make)(engine&, int32_t);
  };
  const table_case cases[] = {
      {"too many models", [](engine& en, int32_t) { return new_model(en, 0); }},
      {"too many vectors", [](engine& en, int32_t n) { return new_vec(en, 0, n); }},
      {"too many matrices", [](engine& en, int32_t n) { return new_mat(en, 0, n); }},
  };
  for (const table_case& c : cases) {
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(c.make(e, 2), k) << c.message;
    EXPECT_THROW(c.make(e, 2), fatal_stop) << c.message;
    EXPECT_EQ(out.lines.back(), std::string("Error: Symb - ") + c.message);
  }
}

TEST_F(store_test, TheSixthFileIsRefusedWithoutEndingTheProgram) {
  for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(new_file(e, "f" + std::to_string(k)), k);
  EXPECT_EQ(new_file(e, "f6"), 0);
  EXPECT_EQ(out.lines.back(), "Error: Symb - too many files");
  EXPECT_EQ(st.fic_nb, 5);
  EXPECT_EQ(find_file(e, "f3"), 3);
  for (int32_t c = 1; c <= max_file_vars; ++c) EXPECT_EQ(st.files[1].precision[c], 4);
}

TEST_F(store_test, RemovingAFileMovesTheLastEntryIntoItsPlace) {
  for (int32_t k = 1; k <= 3; ++k) new_file(e, "f" + std::to_string(k));
  remove_file(e, 1);
  EXPECT_EQ(st.fic_nb, 2);
  EXPECT_EQ(st.files[1].name, "f3");
  EXPECT_EQ(find_file(e, "f2"), 2);
  remove_file(e, 2);
  EXPECT_EQ(st.fic_nb, 1);
}

TEST_F(store_test, ResetEmptiesEverythingAgain) {
  new_var(e, add_name(e, "x"));
  new_model(e, add_name(e, "m"));
  new_real(e, 0.75L);
  push_root(e, 0);
  reset_store(e);
  EXPECT_EQ(st.var_nb, 1);
  EXPECT_EQ(st.model_nb, 0);
  EXPECT_EQ(st.ree_nb, 3);
  EXPECT_EQ(st.root_top, 0);
  EXPECT_EQ(find_name(e, "x"), 0);
  EXPECT_EQ(st.fun_nb, 31);
}

}  // namespace
}  // namespace kav
