// The CSV reader and the matrices of a published table: R's write.csv
// quoting, hostile fields, rows set aside with their number and reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jcompadre.h"
#include "jcsv.h"

namespace kav {
namespace {

// Keeps the decoded text and drops the quoted flag, so a bare NA and a quoted "NA" look the same
// here. Tests that care about the difference look at the field itself.
std::vector<std::string> texts(const csv_record& r) {
  std::vector<std::string> out;
  for (const csv_field& f : r.fields) out.push_back(f.text);
  return out;
}

TEST(csv_reader, QuotesCommasAndLineEndsInsideFields) {
  const csv_table t = read_csv(
      "\"a\",\"b\",\"c\"\n"
      "\"O'Connor, J.\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
      "1,NA,\"NA\"\n");
  EXPECT_EQ(t.header, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(texts(t.records[0]), (std::vector<std::string>{"O'Connor, J.", "say \"hi\"", "two\nlines"}));
  EXPECT_EQ(t.records[1].row, 2);
  EXPECT_EQ(t.records[1].line, 4);  // the record before spans two lines
  EXPECT_TRUE(is_missing(t.records[1].fields[1]));
  EXPECT_FALSE(is_missing(t.records[1].fields[2]));  // quoted NA is text
  EXPECT_TRUE(t.errors.empty());
}

TEST(csv_reader, ByteOrderMarkCrLfAndUtf8) {
  const csv_table t = read_csv("\xEF\xBB\xBF\"x\",\"y\"\r\n\"G\xC3\xB3mez\",2\r\n\"a\r\nb\",3\r\n");
  // The three bytes of the mark must go before the header is parsed, or they would become part of
  // the first column's name.
  EXPECT_EQ(t.header, (std::vector<std::string>{"x", "y"}));
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(texts(t.records[0]), (std::vector<std::string>{"G\xC3\xB3mez", "2"}));
  // A CR LF inside a quoted field comes back as a single line feed.
  EXPECT_EQ(texts(t.records[1]), (std::vector<std::string>{"a\nb", "3"}));
}

TEST(csv_reader, BadRowsAreReportedAndTheOthersRead) {
  const csv_table t = read_csv(
      "a,b\n"
      "1,2\n"
      "1,2,3\n"          // too many fields
      "\"x\"y,2\n"       // text after a closing quote
      "\"\xC3(\",2\n"    // not UTF-8
      "4,5\n"
      "6\n"              // too few
      "7,\"open");       // truncated: a quote left open at the end
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(texts(t.records[0]), (std::vector<std::string>{"1", "2"}));
  // Rejected rows keep their place in the numbering: the good rows are 1 and 5, the others 2, 3,
  // 4, 6 and 7. A reported number therefore leads back to the row in the source.
  EXPECT_EQ(t.records[1].row, 5);
  EXPECT_EQ(texts(t.records[1]), (std::vector<std::string>{"4", "5"}));
  ASSERT_EQ(t.errors.size(), 5u);
  EXPECT_EQ(t.errors[0].row, 2);
  EXPECT_EQ(t.errors[0].reason, "3 fields, 2 expected");
  EXPECT_EQ(t.errors[1].row, 3);
  EXPECT_EQ(t.errors[1].reason, "text after a closing quote");
  EXPECT_EQ(t.errors[2].row, 4);
  EXPECT_EQ(t.errors[2].reason, "text that is not UTF-8");
  EXPECT_EQ(t.errors[3].row, 6);
  EXPECT_EQ(t.errors[3].reason, "1 field, 2 expected");
  EXPECT_EQ(t.errors[4].row, 7);
  EXPECT_EQ(t.errors[4].line, 8);
  EXPECT_EQ(t.errors[4].reason, "quoted field not closed at the end of the file");
}

// The end of the text closes the last record as a line end would. "4,5" is then checked against
// the header's three columns and reported, neither dropped in silence nor padded.
TEST(csv_reader, TruncatedLastLineWithoutLineEnd) {
  const csv_table t = read_csv("a,b,c\n1,2,3\n4,5");
  ASSERT_EQ(t.records.size(), 1u);
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.errors[0].row, 2);
  EXPECT_EQ(t.errors[0].reason, "2 fields, 3 expected");
}

TEST(csv_reader, QuotedTextAsWriteCsvWritesIt) {
  EXPECT_EQ(csv_quoted("a \"b\", c"), "\"a \"\"b\"\", c\"");
  // A round trip: the text holds a quote, a comma and a line feed, the three characters that would
  // end or split an unquoted field.
  const csv_table t = read_csv("h\n" + csv_quoted("a \"b\", c\nd") + "\n");
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_EQ(t.records[0].fields[0].text, "a \"b\", c\nd");
}

TEST(compadre_text, MatrixStringsRowMajorWithNa) {
  square_matrix m;
  std::string reason;
  ASSERT_TRUE(parse_matrix_text("[0.5 2.5e-05 NA 1]", m, reason));
  // The order comes from the number of entries: 4 give a 2 by 2 matrix, while 3 have no whole
  // square root and are refused below.
  EXPECT_EQ(m.n, 2);
  EXPECT_EQ(m.at(1, 1), 0.5L);
  // Compared exactly with a long double literal, so the entry has to be converted at that
  // precision; the nearest double to 2.5e-05 is another value.
  EXPECT_EQ(m.at(1, 2), 2.5e-05L);
  // Indices start at 1 and rows come first, so the third entry is row 2, column 1. An NA entry is
  // kept as NaN and does not make the matrix unreadable.
  EXPECT_TRUE(std::isnan(m.at(2, 1)));
  EXPECT_EQ(m.at(2, 2), 1);
  EXPECT_FALSE(parse_matrix_text("[1 2 3]", m, reason));
  EXPECT_EQ(reason, "3 entries, not a square matrix");
  EXPECT_FALSE(parse_matrix_text("[1 x 3 4]", m, reason));
  EXPECT_EQ(reason, "'x' is not a number");
  EXPECT_FALSE(parse_matrix_text("1 2 3 4", m, reason));
  EXPECT_EQ(reason, "not a bracketed list");
}

TEST(compadre_text, StageNames) {
  // Names are split at the double bar alone; spaces, hyphens and the > sign belong to the name.
  EXPECT_EQ(parse_stage_names("[Seedbank||1-45 tillers||>140 tillers]"),
            (std::vector<std::string>{"Seedbank", "1-45 tillers", ">140 tillers"}));
  EXPECT_EQ(parse_stage_names("[adult]"), (std::vector<std::string>{"adult"}));
  EXPECT_TRUE(parse_stage_names("").empty());
}

TEST(compadre_text, RowsWithUnreadableMatricesAreSetAside) {
  const csv_table csv = read_csv(
      "\"SpeciesAccepted\",\"MatrixDimension\",\"matA\",\"matU\",\"matF\",\"MatrixClassAuthor\",\"MatrixID\"\n"
      "\"Abc d\",2,\"[0 1 0.5 0]\",\"[0 0 0.5 0]\",\"[0 1 0 0]\",\"[j||a]\",7\n"
      "\"Abc e\",3,\"[0 1 0.5 0]\",NA,NA,NA,8\n"
      "\"Abc f\",2,\"[0 1 0.5]\",NA,NA,NA,9\n"
      "\"Abc g\",2,\"[0 1 NA 0]\",NA,NA,NA,10\n");
  const compadre_table t = compadre_from_csv(csv);
  // Rows 1 and 4 are kept. Row 4 has an NA inside matA, which is a missing entry, and NA in place
  // of matU, which is a missing matrix and leaves u empty.
  ASSERT_EQ(t.matrices.size(), 2u);
  EXPECT_EQ(t.matrices[0].id, "7");
  EXPECT_EQ(t.matrices[0].species, "Abc d");
  EXPECT_EQ(t.matrices[0].stages, (std::vector<std::string>{"j", "a"}));
  EXPECT_EQ(t.matrices[0].f.at(1, 2), 1);
  EXPECT_EQ(t.matrices[1].id, "10");
  EXPECT_TRUE(t.matrices[1].u.empty());
  ASSERT_EQ(t.errors.size(), 2u);
  EXPECT_EQ(t.errors[0].row, 2);
  // Four entries make order 2, which contradicts the stated dimension 3. The text parses by
  // itself, so only the comparison of the two columns finds this.
  EXPECT_EQ(t.errors[0].reason, "matA has order 2, MatrixDimension 3");
  EXPECT_EQ(t.errors[1].row, 3);
  EXPECT_EQ(t.errors[1].reason, "matA: 3 entries, not a square matrix");
}

TEST(compadre_text, BothSamplesAreRead) {
  for (const char* name : {"compadre_sample.csv", "comadre_sample.csv"}) {
    csv_table csv;
    std::string error;
    ASSERT_TRUE(read_csv_file(std::string(KAV_TEST_DATA_DIR) + "/compadre/" + name, csv, error)) << error;
    EXPECT_TRUE(csv.errors.empty()) << name;
    EXPECT_EQ(csv.records.size(), 150u) << name;
    // The conversion has its own error list, apart from the reader's. The sum below shows that a
    // row is either read or reported, and none disappears.
    const compadre_table t = compadre_from_csv(csv);
    // The README: 150 rows each, 295 readable together (5 with NA entries
    // are read; what cannot be read is reported).
    EXPECT_EQ(t.matrices.size() + t.errors.size(), 150u) << name;
  }
}

TEST(csv_file, AFileThatCannotBeReadIsNoEmptyTable) {
  csv_table csv;
  std::string error;
  EXPECT_FALSE(read_csv_file(std::string(KAV_TEST_DATA_DIR) + "/no such file.csv", csv, error));
  EXPECT_EQ(error, std::string("cannot open ") + KAV_TEST_DATA_DIR + "/no such file.csv");
  // This path is a directory, not a missing file: it gets past opening and fails at reading, hence
  // the other message.
  EXPECT_FALSE(read_csv_file(KAV_TEST_DATA_DIR, csv, error));
  EXPECT_EQ(error, std::string("cannot read ") + KAV_TEST_DATA_DIR);
}

}  // namespace
}  // namespace kav
