/*
 * Checks which entries of a paged table and of a work space survive copying and assignment. The
 * extent decides for the table: entries below it are carried over and later ones read as zero,
 * while a copied work space carries nothing.
 */
#include "jpaged_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace kav {
namespace {

// The default of 100 tells a constructed entry from untouched zero memory: past the extent the
// copy shows tag 0, not 100.
struct record {
  int32_t tag = 100;
  double value = 0;
};

TEST(paged_array_test, ACopyTakesTheEntriesBelowTheExtent) {
  paged_array<record, 1 << 20> table;
  EXPECT_EQ(table[0].tag, 100);  // value-initialised
  EXPECT_EQ(table.extent(), 1u);
  for (int32_t i = 1; i <= 5; ++i) table[i] = {i, i * 0.5};
  table[9] = {9, 9};  // written but never handed out
  // The argument is a count, so 6 covers indices 0 to 5 and leaves out entry 9.
  table.extend(6);
  table.extend(3);  // never shrinks
  EXPECT_EQ(table.extent(), 6u);
  const paged_array<record, 1 << 20> copy(table);
  EXPECT_EQ(copy.extent(), 6u);
  EXPECT_EQ(copy[0].tag, 100);
  EXPECT_EQ(copy[5].tag, 5);
  EXPECT_EQ(copy[5].value, 2.5);
  EXPECT_EQ(copy[9].tag, 0);
  EXPECT_EQ(copy[(1 << 20) - 1].tag, 0);
}

TEST(paged_array_test, AssignmentReplacesAndFillUsesTheWholeTable) {
  paged_array<int32_t, 64> a;
  paged_array<int32_t, 64> b;
  a[1] = 7;
  a.extend(2);
  b.fill(3);
  EXPECT_EQ(b.extent(), 64u);
  b = a;
  EXPECT_EQ(b[1], 7);
  EXPECT_EQ(b[2], 0);  // what b held beyond a's extent is gone
  EXPECT_EQ(b.extent(), 2u);
}

TEST(work_space_test, ACopyStartsAfresh) {
  work_space<std::array<double, 1 << 17>> w;
  (*w)[5] = 1.5;
  work_space<std::array<double, 1 << 17>> copy(w);
  work_space<std::array<double, 1 << 17>> other;
  other = w;
  EXPECT_EQ((*w)[5], 1.5);
  EXPECT_EQ((*copy)[5], 0.0);
  EXPECT_EQ((*other)[5], 0.0);
}

}  // namespace
}  // namespace kav
