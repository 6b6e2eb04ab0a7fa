// The CSV text of the windows' exports: quoting, missing values, the shape
// of the rows, and 80-bit values that read back to the same bits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "jcsv.h"
#include "jcsv_grid.h"

namespace kav {
namespace {

TEST(csv_grid, TextIsQuotedNumbersAreNotMissingIsEmpty) {
  csv_grid g;
  g.header = {"name", "say \"hi\"", "a,b"};
  g.rows.push_back({csv_cell::of_text("O'Connor, J."), csv_cell::of_text("two\nlines"), csv_cell::of_number(0.5L)});
  g.rows.push_back({csv_cell::of_text("NA"), csv_cell{}, csv_cell::of_number(-2)});
  EXPECT_EQ(csv_text(g),
            "\"name\",\"say \"\"hi\"\"\",\"a,b\"\r\n"
            "\"O'Connor, J.\",\"two\nlines\",0.5\r\n"
            "\"NA\",,-2\r\n");
}

TEST(csv_grid, RowsTakeTheHeadersWidth) {
  csv_grid g;
  g.header = {"x", "y", "z"};
  g.rows.push_back({csv_cell::of_number(1)});
  g.rows.push_back({csv_cell::of_number(1), csv_cell::of_number(2), csv_cell::of_number(3), csv_cell::of_number(4)});
  g.rows.push_back({});
  EXPECT_EQ(csv_text(g), "\"x\",\"y\",\"z\"\r\n1,,\r\n1,2,3\r\n,,\r\n");
}

// A one-column row with nothing in it would be a blank line, which the
// readers skip: it is an empty quoted field instead.
TEST(csv_grid, AMissingValueAloneOnItsRowIsNotABlankLine) {
  csv_grid g;
  g.header = {"v"};
  g.rows.push_back({csv_cell::of_number(1)});
  g.rows.push_back({csv_cell{}});
  g.rows.push_back({});
  EXPECT_EQ(csv_text(g), "\"v\"\r\n1\r\n\"\"\r\n\"\"\r\n");
}

TEST(csv_grid, NonFiniteValuesInTheReadersWords) {
  EXPECT_EQ(csv_number_text(std::numeric_limits<real>::quiet_NaN()), "NaN");
  EXPECT_EQ(csv_number_text(-std::numeric_limits<real>::quiet_NaN()), "NaN");
  EXPECT_EQ(csv_number_text(std::numeric_limits<real>::infinity()), "Inf");
  EXPECT_EQ(csv_number_text(-std::numeric_limits<real>::infinity()), "-Inf");
}

bool same_bits(real a, real b) { return std::memcmp(&a, &b, 10) == 0; }

// Values whose last bits a shorter form loses: each is written, read back
// from the CSV text by the table reader and strtold, and must be the same
// 80-bit value.
TEST(csv_grid, EightyBitValuesReadBackExactly) {
  const std::vector<real> values = {1.0L / 3,
                                    std::nextafter(1.0L, 2.0L),
                                    0.926536686408557413L,
                                    -2.0L / 7 * 1e300L,
                                    LDBL_MAX,
                                    LDBL_MIN,
                                    LDBL_TRUE_MIN * 3,
                                    std::sqrt(2.0L) * 1e-4900L,
                                    -0.1L};
  csv_grid g;
  g.header = {"value"};
  for (real x : values) g.rows.push_back({csv_cell::of_number(x)});
  const csv_table t = read_csv(csv_text(g));
  ASSERT_EQ(t.records.size(), values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    const csv_field& f = t.records[k].fields.at(0);
    EXPECT_FALSE(f.quoted);
    const real back = std::strtold(f.text.c_str(), nullptr);
    EXPECT_TRUE(same_bits(back, values[k])) << f.text;
  }
  // 17 digits, by contrast, do not come back to 1/3 in long double.
  char shorter[40];
  std::snprintf(shorter, sizeof shorter, "%.17Lg", values[0]);
  EXPECT_FALSE(same_bits(std::strtold(shorter, nullptr), values[0]));
}

TEST(csv_grid, TheWriterEndsAnOpenRowAndCutsExtraFields) {
  csv_writer w({"a", "b"});
  w.number(1);
  w.text("x");
  w.text("dropped");
  w.end_row();
  w.missing();
  w.number(2);
  EXPECT_EQ(w.take(), "\"a\",\"b\"\r\n1,\"x\"\r\n,2\r\n");
}

}  // namespace
}  // namespace kav
