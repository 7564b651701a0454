#include "report/csv_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/scripted_console.h"

namespace varnock {
namespace {

TEST(CsvTable, OneRowPerNumberWithTheFieldsThatApply) {
  struct Case {
    const char* run;
    Place place;
    long double value;
    const char* row;
  };
  const Case cases[] = {
      {"1", {Table::ASPATIAL, Statistic::MEAN, 3}, 0.1L, "1,aspatial,3,,,mean,0.1\n"},
      {"1",
       {Table::ASPATIAL_DIFFERENCED, Statistic::SUM_OF_SQUARES, 2},
       1234.5L,
       "1,aspatial_differenced,2,,,sum_of_squares,1234.5\n"},
      {"2",
       {Table::ASPATIAL, Statistic::GRAND_VARIANCE},
       0.25L,
       "2,aspatial,,,,grand_variance,0.25\n"},
      {"1",
       {Table::TRACE_CHECK, Statistic::TRACE_EXPECTED},
       9.0L,
       "1,space_time,,,,trace_expected,9\n"},
      {"1",
       {Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, 2, 0},
       -0.125L,
       "1,space_time,,2,0,coefficient,-0.125\n"},
      {"1",
       {Table::SPACE_TIME_PARTIALS_Z, Statistic::PARTIAL_Z, 0, 5, 10},
       3.0L,
       "1,space_time,,5,10,partial_z,3\n"},
      {"3", {Table::SPATIAL, Statistic::Z, 7, 0, 1}, 1e-7L, "3,spatial,7,,1,z,1e-07\n"},
      {"1",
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
      csv_row("1", {Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 0}, static_cast<double>(1.0L / 3)),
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

  csv.begin_run({"s-1", 1, {}});
  csv.value(mean, 2.0L);
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "only the empty file that holds the lock";
  csv.end_run();
  EXPECT_EQ(testing::read_file(path), header + "s-1,aspatial,1,,,mean,2\n");

  csv.begin_run({"s-2", 2, {}});
  csv.value(mean, 3.0L);
  EXPECT_EQ(testing::read_file(path), header + "s-1,aspatial,1,,,mean,2\n")
      << "the first run stays complete while the second is written";
  csv.end_run();
  EXPECT_EQ(testing::read_file(path),
            header + "s-1,aspatial,1,,,mean,2\n" + "s-2,aspatial,1,,,mean,3\n");
  // Nothing but the file: no temporary left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A run begins with its parameter rows; the permutation tables' counts and
// seeds are left to them, and the z-statistics of the purely spatial lag 0
// (coefficient and partial 1 by definition) are left out, so that no key
// repeats.
TEST(CsvTable, ParameterRowsFirstAndNoKeyTwice) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/out.csv";
  OutputTarget target;
  OutputProblem problem;
  ASSERT_TRUE(plan_output(path, target, problem));
  CsvTable csv(target);
  csv.begin_run({"x-1", 1, {{"pattern", "rook"}, {"weights", "1,0.5"}, {"seed", ""}}});
  for (Table table : {Table::SPATIAL_PERMUTATION, Table::SPATIAL_PARTIALS_PERMUTATION}) {
    csv.value({table, Statistic::PERMUTATIONS, 1}, 99.0L);
    csv.value({table, Statistic::SEED, 1}, 5.0L);
  }
  csv.value({Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 0}, 1.0L);
  csv.value({Table::SPATIAL, Statistic::Z, 1, 0, 0}, 5.0L);
  csv.value({Table::SPATIAL, Statistic::Z, 1, 0, 1}, 2.5L);
  csv.value({Table::SPATIAL_PARTIALS, Statistic::PARTIAL_Z, 1, 0, 0}, 8.0L);
  csv.value({Table::SPACE_TIME_Z, Statistic::Z, 0, 1, 0}, 4.0L);
  csv.end_run();
  EXPECT_EQ(testing::read_file(path), std::string(CSV_HEADER) +
                                          "\n"
                                          "x-1,run,,,,pattern,rook\n"
                                          "x-1,run,,,,weights,\"1,0.5\"\n"
                                          "x-1,run,,,,seed,\n"
                                          "x-1,spatial,1,,0,coefficient,1\n"
                                          "x-1,spatial,1,,1,z,2.5\n"
                                          "x-1,space_time,,1,0,z,4\n");
}

// Dated times: a date column after the time, each time's date beside it; the
// purely spatial analysis after temporal differencing numbers the differences
// from 1, each dated by its later time, as the aspatial rows label it. The
// lags' distances follow the parameter rows.
TEST(CsvTable, DatesBesideTheTimesAndTheLagDistances) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/out.csv";
  OutputTarget target;
  OutputProblem problem;
  ASSERT_TRUE(plan_output(path, target, problem));
  CsvTable csv(target);
  RunDescription run{"d-1", 1, {{"temporal_diff", "true"}}};
  run.dates = {"2024-05-01", "2024-05-15", "2024-06-01"};
  run.lag_distances = {0, 30, 60.5};
  csv.begin_run(run);
  csv.value({Table::ASPATIAL, Statistic::MEAN, 1}, 2.0L);
  csv.value({Table::ASPATIAL, Statistic::GRAND_MEAN}, 3.0L);
  csv.value({Table::ASPATIAL_DIFFERENCED, Statistic::MEAN, 2}, 4.0L);
  csv.value({Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 1}, 0.5L);
  csv.value({Table::SPATIAL_PERMUTATION, Statistic::P_SIM, 2, 0, 1}, 0.25L);
  csv.end_run();
  EXPECT_EQ(testing::read_file(path), std::string(CSV_HEADER_WITH_DATES) +
                                          "\n"
                                          "d-1,run,,,,,temporal_diff,true\n"
                                          "d-1,lags,,,,0,lag_distance,0\n"
                                          "d-1,lags,,,,1,lag_distance,30\n"
                                          "d-1,lags,,,,2,lag_distance,60.5\n"
                                          "d-1,aspatial,1,2024-05-01,,,mean,2\n"
                                          "d-1,aspatial,,,,,grand_mean,3\n"
                                          "d-1,aspatial_differenced,2,2024-05-15,,,mean,4\n"
                                          "d-1,spatial,1,2024-05-15,,1,coefficient,0.5\n"
                                          "d-1,spatial,2,2024-06-01,,1,p_sim,0.25\n");
}

}  // namespace
}  // namespace varnock
