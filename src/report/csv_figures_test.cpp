#include "report/csv_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace varnock {
namespace {

std::vector<std::vector<std::string>> records(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::vector<std::string>> all;
  std::vector<std::string> fields;
  while (read_csv_record(in, fields))
    all.push_back(fields);
  return all;
}

using Records = std::vector<std::vector<std::string>>;

TEST(CsvRecord, QuotingOfRfc4180) {
  struct Case {
    const char* text;
    Records expected;
  } cases[] = {
      {"a,b,c\n", {{"a", "b", "c"}}},
      {"a,,c\r\n1,2,3", {{"a", "", "c"}, {"1", "2", "3"}}},
      {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
      {"\"two\nlines\",z\r\n", {{"two\nlines", "z"}}},
      {"\"\",end\n\n", {{"", "end"}, {""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(records(c.text), c.expected);
  }
}

TEST(CsvRecord, MalformedQuoting) {
  for (const char* text : {"a,\"open\n", "a,b\"c\n", "\"closed\"x,y\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records(text), CsvError);
  }
}

const char* HEADER = "run,analysis,time,temporal_lag,spatial_lag,statistic,value\n";

LagSeries series(const SeriesByName& family, const std::string& name) {
  const LagSeries* s = find_series(family, name);
  return s == nullptr ? LagSeries{} : *s;
}

// Run 1: purely spatial over three times, of which time 2 has no rows (no
// variation), with permutation quantiles of a coefficient and a partial. Run 2:
// space-time with temporal lag orders 1 and 2.
TEST(CsvFigures, ModelsOfEveryRun) {
  std::istringstream in(std::string(HEADER) +
                        "1,aspatial,1,,,mean,2.5\n"
                        "1,aspatial,2,,,mean,3\n"
                        "1,aspatial,3,,,mean,3.5\n"
                        "1,aspatial,,,,grand_mean,3\n"
                        "1,spatial,1,,0,coefficient,1\n"
                        "1,spatial,1,,1,coefficient,0.4472135954999579\n"
                        "1,spatial,1,,1,z,1.25\n"
                        "1,spatial,1,,1,perm_q025,-0.2\n"
                        "1,spatial,1,,1,partial,0.3\n"
                        "1,spatial,1,,1,partial_perm_q975,0.25\n"
                        "1,spatial,3,,1,coefficient,\"-0.125\"\n"
                        "2,space_time,,2,0,coefficient,0.5\n"
                        "2,space_time,,1,1,coefficient,0.75\n"
                        "2,space_time,,1,1,partial_z,4\n"
                        "2,space_time,,,,trace_actual,5\n");
  const std::vector<FigureModel> models = read_csv_figures(in, "results.csv");
  ASSERT_EQ(models.size(), 2u);

  const FigureModel& spatial = models[0];
  EXPECT_EQ(spatial.run, 1);
  EXPECT_EQ(spatial.source, "results.csv");
  EXPECT_EQ(spatial.analysis, Analysis::SPATIAL);
  EXPECT_EQ(spatial.max_spatial_lag, 1);
  EXPECT_EQ(spatial.no_variation, (std::vector<int>{2}));
  ASSERT_EQ(spatial.profiles.size(), 3u);
  const LagProfile& t1 = spatial.profiles[0];
  EXPECT_EQ(series(t1.coefficients, "coefficient")[1], 0.4472135954999579);  // every digit kept
  EXPECT_EQ(series(t1.coefficients, "z")[1], 1.25);
  EXPECT_EQ(series(t1.coefficients, "perm_q025")[1], -0.2);
  EXPECT_EQ(series(t1.partials, "partial_perm_q975")[1], 0.25);
  EXPECT_EQ(series(t1.partials, "partial")[1], 0.3);
  EXPECT_EQ(find_series(t1.coefficients, "partial_perm_q975"), nullptr);
  EXPECT_EQ(series(spatial.profiles[2].coefficients, "coefficient")[1], -0.125);
  EXPECT_TRUE(spatial.lattices.empty());
  EXPECT_FALSE(spatial.lattice_note.empty());

  const FigureModel& space_time = models[1];
  EXPECT_EQ(space_time.analysis, Analysis::SPACE_TIME);
  EXPECT_EQ(space_time.max_temporal_lag, 2);
  ASSERT_EQ(space_time.profiles.size(), 2u);
  EXPECT_EQ(space_time.profiles[0].temporal_lag, 1);
  EXPECT_EQ(series(space_time.profiles[0].coefficients, "coefficient")[1], 0.75);
  EXPECT_EQ(series(space_time.profiles[0].partials, "partial_z")[1], 4.0);
  EXPECT_EQ(series(space_time.profiles[1].coefficients, "coefficient")[0], 0.5);
}

// The columns are found by name; with temporal differencing the differenced
// statistics are labelled 2 .. T, and T - 1 times are analysed.
TEST(CsvFigures, ColumnsInAnyOrderAndTemporalDifferencing) {
  std::istringstream in(
      "statistic,value,run,analysis,time,spatial_lag,temporal_lag,note\n"
      "mean,1,4,aspatial_differenced,2,,,x\n"
      "mean,1,4,aspatial_differenced,3,,,x\n"
      "coefficient,0.5,4,spatial,2,1,,x\n");
  const std::vector<FigureModel> models = read_csv_figures(in, "d.csv");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].run, 1) << "numbered in the order of the CSV";
  EXPECT_EQ(models[0].run_id, "4");
  EXPECT_TRUE(models[0].temporal_differencing);
  EXPECT_EQ(models[0].no_variation, (std::vector<int>{1}));
}

TEST(CsvFigures, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"run,analysis,time,temporal_lag,statistic,value\n",
       "line 1: the header has no column \"spatial_lag\""},
      {std::string(HEADER) + "1,spatial,1,,1,z,0.5\n1,spatial,1,,1,z,abc\n",
       "line 3: the value \"abc\" is not a number"},
      {std::string(HEADER) + "1,spatial,x,,1,z,0.5\n",
       "line 2: the time \"x\" is not a whole number"},
      {std::string(HEADER) + "1,temporal,1,,1,z,0.5\n", "line 2: unknown analysis \"temporal\""},
      {std::string(HEADER) + "1,spatial,1\n", "line 2: the row has no field for \"temporal_lag\""},
      {"", "the CSV is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    try {
      read_csv_figures(in, "bad.csv");
      ADD_FAILURE() << "no error";
    } catch (const CsvError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace varnock
