#include "report/csv_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/scripted_console.h"

namespace varnock {
namespace {

TEST(CsvTable, OneRowPerNumberWithTheFieldsThatApply) {
  struct Case {
    int run;
    Place place;
    long double value;
    const char* row;
  };
  const Case cases[] = {
      {1, {Table::ASPATIAL, Statistic::MEAN, 3}, 0.1L, "1,aspatial,3,,,mean,0.1\n"},
      {1,
       {Table::ASPATIAL_DIFFERENCED, Statistic::SUM_OF_SQUARES, 2},
       1234.5L,
       "1,aspatial_differenced,2,,,sum_of_squares,1234.5\n"},
      {2,
       {Table::ASPATIAL, Statistic::GRAND_VARIANCE},
       0.25L,
       "2,aspatial,,,,grand_variance,0.25\n"},
      {1,
       {Table::TRACE_CHECK, Statistic::TRACE_EXPECTED},
       9.0L,
       "1,space_time,,,,trace_expected,9\n"},
      {1,
       {Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, 2, 0},
       -0.125L,
       "1,space_time,,2,0,coefficient,-0.125\n"},
      {1,
       {Table::SPACE_TIME_PARTIALS_Z, Statistic::PARTIAL_Z, 0, 5, 10},
       3.0L,
       "1,space_time,,5,10,partial_z,3\n"},
      {3, {Table::SPATIAL, Statistic::Z, 7, 0, 1}, 1e-7L, "3,spatial,7,,1,z,1e-07\n"},
      {1,
       {Table::SPATIAL_PARTIALS, Statistic::PARTIAL, 20, 0, 0},
       1.0L,
       "1,spatial,20,,0,partial,1\n"},
  };
  for (const Case& c : cases) {
    // The value of a REAL: the binary64 nearest to the long double.
    const long double value = static_cast<double>(c.value);
    EXPECT_EQ(csv_row(c.run, c.place, value), c.row);
  }
}

TEST(CsvTable, ValuesAtFullPrecision) {
  // One third as a binary64 needs 16 significant digits to read back.
  EXPECT_EQ(
      csv_row(1, {Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 0}, static_cast<double>(1.0L / 3)),
      "1,spatial,1,,0,coefficient,0.3333333333333333\n");
}

// The file at its name is complete whenever it is there.
TEST(CsvTable, EachRunRenamedIntoPlaceWhenItEnds) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/out.csv";
  OutputTarget target;
  OutputProblem problem;
  ASSERT_TRUE(plan_output(path, target, problem));
  CsvTable csv(target);
  int error = 0;
  ASSERT_EQ(csv.output().claim(error), OutputFile::Claim::TAKEN);
  const std::string header = std::string(CSV_HEADER) + "\n";
  const Place mean{Table::ASPATIAL, Statistic::MEAN, 1};

  csv.begin_run();
  csv.value(mean, 2.0L);
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "only the empty file that holds the lock";
  csv.end_run();
  EXPECT_EQ(testing::read_file(path), header + "1,aspatial,1,,,mean,2\n");

  csv.begin_run();
  csv.value(mean, 3.0L);
  EXPECT_EQ(testing::read_file(path), header + "1,aspatial,1,,,mean,2\n")
      << "the first run stays complete while the second is written";
  csv.end_run();
  EXPECT_EQ(testing::read_file(path),
            header + "1,aspatial,1,,,mean,2\n" + "2,aspatial,1,,,mean,3\n");
  // Nothing but the file: no temporary left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace varnock
