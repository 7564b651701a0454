/*
 * These tests feed small tables written as strings through `read_table` and check the lattice, the
 * time labels and the refusal messages that come out. Cells are read back from the series by time
 * first, then row, then column, the reverse of the usual row, col, time order of the input lines.
 * Accepted tables are checked by value and by presence, and in two tests `table_place` must also
 * lead from a cell back to its line and column. Refused tables are compared with the full message
 * text, so a change of wording in the reader has to be made here too.
 */
#include "data/table_file.h"

#include <string>

#include <gtest/gtest.h>

namespace varnock {
namespace {

// The fixed name `t.csv` is what the expected refusals begin with.
TableData read(const std::string& text, const TableOptions& options = {}) {
  return read_table(text, "t.csv", options);
}

TEST(TableFile, LongTableInAnyOrderFillsTheLatticeAndLeavesAbsentCellsMissing) {
  // 2 x 2 lattice, 2 times; rows shuffled, semicolons, a quoted header field,
  // CR LF line ends, a byte-order mark; (2,2) at time 2 absent, (1,2) at time
  // 2 "NA", (2,1) at time 1 the --missing token, (1,1) at time 2 empty.
  const std::string text =
      "\xEF\xBB\xBF\"Row\";col;time;value\r\n"
      "2;2;1;4.5\r\n"
      "1;1;1;1\r\n"
      "1;2;2;NA\r\n"
      "\r\n"
      "1;2;1;-2e1\r\n"
      "2;1;1;-999\r\n"
      "1;1;2;\r\n"
      "2;1;2; 7 \r\n";
  TableOptions options;
  options.missing = "-999";
  const TableData t = read(text, options);
  const LatticeSeries& s = t.series;
  ASSERT_EQ(s.rows(), 2);
  ASSERT_EQ(s.columns(), 2);
  ASSERT_EQ(s.times(), 2);
  // The arguments are time, row, column: the record `1;2;1;-2e1` is read back below as `value(1,
  // 1, 2)`, that is -20.
  EXPECT_EQ(s.value(1, 1, 1), 1.0);
  EXPECT_EQ(s.value(1, 1, 2), -20.0);
  EXPECT_EQ(s.value(1, 2, 2), 4.5);
  // The field is ` 7 ` in the text, so this also checks that blanks around a number are tolerated.
  EXPECT_EQ(s.value(2, 2, 1), 7.0);
  EXPECT_FALSE(s.present(1, 2, 1));
  EXPECT_FALSE(s.present(2, 1, 2));
  EXPECT_FALSE(s.present(2, 1, 1));
  EXPECT_FALSE(s.present(2, 2, 2));
  // Of the 2 x 2 x 2 = 8 cells, four hold a number. The other four are missing for different
  // reasons, yet count alike.
  EXPECT_EQ(s.missing_count(), 4u);
  EXPECT_EQ(s.present_count(1), 3u);
  EXPECT_TRUE(t.time_labels.empty());
  EXPECT_EQ(table_place(t, s.index(2, 2, 1)), "line 9, column 4 (value)");
}

// The records stand in the order 3, 1, 2 of their dates, and each value equals its expected time
// index, so a value left with the wrong date shows at once.
TEST(TableFile, DatesAreSortedIntoTheTimesAndKeptAsLabels) {
  const TableData t = read(
      "date,row,column,yield\n"
      "2024-06-01,1,1,3\n"
      "2023-12-31,1,1,1\n"
      "2024-02-29T12:00,1,1,2\n");
  ASSERT_EQ(t.series.times(), 3);
  EXPECT_EQ(t.series.value(1, 1, 1), 1.0);
  EXPECT_EQ(t.series.value(2, 1, 1), 2.0);
  EXPECT_EQ(t.series.value(3, 1, 1), 3.0);
  EXPECT_EQ(t.time_labels, (std::vector<std::string>{"2023-12-31", "2024-02-29T12:00", "2024-06-01"}));
}

TEST(TableFile, WideTableHasOneColumnPerTime) {
  const TableData t = read(
      "row\tcol\tmay\tjune\n"
      "1\t2\t5\t6\n"
      "1\t1\t1\tNA\n");
  ASSERT_TRUE(t.wide);
  ASSERT_EQ(t.series.times(), 2);
  ASSERT_EQ(t.series.columns(), 2);
  // The first record is for column 2, so the columns too may come in any order.
  EXPECT_EQ(t.series.value(1, 1, 2), 5.0);
  EXPECT_EQ(t.series.value(2, 1, 2), 6.0);
  EXPECT_FALSE(t.series.present(2, 1, 1));
  EXPECT_EQ(t.time_labels, (std::vector<std::string>{"may", "june"}));
  // Time 2 is the second column after row and col, hence field 4, and the place is named by that
  // column's own header.
  EXPECT_EQ(table_place(t, t.series.index(2, 1, 2)), "line 2, column 4 (june)");
}

// `YIELD` finds the column `yield`, since letter case is ignored, and `plot` is then left unread
// although it holds text. With no name given, one spare column is taken as the value, but two are
// refused.
TEST(TableFile, TheValueColumnIsNamedOrTheOneLeft) {
  const std::string text = "row,col,time,plot,yield\n1,1,1,a,4\n";
  TableOptions options;
  options.value_column = "YIELD";
  EXPECT_EQ(read(text, options).series.value(1, 1, 1), 4.0);
  EXPECT_EQ(read("row,col,t,yield\n1,1,1,4\n").series.value(1, 1, 1), 4.0);
  try {
    read(text);
    FAIL() << "two candidate columns";
  } catch (const InputRefusal& e) {
    EXPECT_EQ(e.message,
              "\"t.csv\", line 1 (the header): more than one column could hold the values "
              "(\"plot\", \"yield\"); name it with --value NAME");
  }
}

TEST(TableFile, SizesGivenExtendTheLatticeButMayNotCutIt) {
  TableOptions options;
  options.rows = 3;
  options.times = 2;
  const TableData t = read("row,col,time,value\n1,1,1,5\n", options);
  EXPECT_EQ(t.series.rows(), 3);
  EXPECT_EQ(t.series.times(), 2);
  // 3 rows x 1 column x 2 times make 6 cells, of which one is given. The column count stays 0 in
  // the options and so comes from the table.
  EXPECT_EQ(t.series.missing_count(), 5u);
}

TEST(TableFile, EachRefusalNamesItsLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
    // A size of 0 means none is given, so cases that leave it out put no bound on the rows.
    int rows = 0;
  };
  const std::string header = "row,col,time,value\n";
  const Case cases[] = {
      {"a cell given twice", header + "1,1,1,2\n2,1,1,3\n1,1,1,4\n",
       "\"t.csv\", line 4: row 1, column 1, time 1 is given twice (first on line 2)"},
      {"a row that is no whole number", header + "1,1,1,2\n2.5,1,1,3\n",
       "\"t.csv\", line 3, column 1 (row): \"2.5\" is not a row number; use a whole number from 1"},
      {"a column of 0", header + "1,0,1,2\n",
       "\"t.csv\", line 2, column 2 (col): \"0\" is not a column number; use a whole number from 1"},
      {"a record with a field too many", header + "1,1,1,4,5\n",
       "\"t.csv\", line 2: 5 fields; the header has 4"},
      {"a word as value", header + "1,1,1,high\n",
       "\"t.csv\", line 2, column 4 (value): \"high\" is not a number; a missing value is empty, "
       "NA or the --missing token"},
      {"a time that is no date", header + "1,1,2024-02-30,1\n",
       "\"t.csv\", line 2, column 3 (time): \"2024-02-30\" is neither a time number from 1 nor a "
       "date (YYYY-MM-DD)"},
      {"dates after numbers", header + "1,1,1,1\n1,1,2024-01-01,1\n",
       "\"t.csv\", line 3, column 3 (time): \"2024-01-01\" is a date where the times above are "
       "numbers; give every time the same way"},
      {"no col column", "row,column2,time,value\n1,1,1,1\n",
       "\"t.csv\", line 1 (the header): no column named row and col (or column); a table names "
       "its columns row, col, time and value"},
      {"a quote never closed", header + "1,1,1,\"4\n",
       "\"t.csv\", line 2: a quoted field is never closed"},
      {"a row beyond --rows", header + "1,1,1,1\n3,1,1,1\n",
       "\"t.csv\", line 3: row 3 is beyond --rows 2; give a size of at least 3 or leave it out", 2},
  };
  for (const Case& c : cases) {
    // The trace adds the case's name to a failure, as the cases share the same assertions.
    SCOPED_TRACE(c.name);
    TableOptions options;
    options.rows = c.rows;
    try {
      read(c.text, options);
      // `ADD_FAILURE` lets the loop go on to the remaining cases, where `FAIL` would leave the
      // test at the first one.
      ADD_FAILURE() << "not refused";
    } catch (const InputRefusal& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

// The order and letter case of the two names do not matter, but `rows` and `cols` are not accepted
// for `row` and `col`.
TEST(TableFile, ATableIsKnownByItsHeader) {
  EXPECT_TRUE(looks_like_table("row,col,time,value\n1,1,1,1\n"));
  EXPECT_TRUE(looks_like_table("Column;Row\n"));
  EXPECT_FALSE(looks_like_table("1 2 3\n4 5 6\n"));
  EXPECT_FALSE(looks_like_table("rows cols\n"));
}

}  // namespace
}  // namespace varnock
