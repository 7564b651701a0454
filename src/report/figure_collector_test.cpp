/*
 * Checks the figure collector by feeding it places and values by hand and reading the model back.
 * The tests follow the order of a real run: settings go into the fixture's program state,
 * begin_run reads them, then come the values or the lattices. Between them they cover which
 * numbers are kept and under which profile, the caption made from the run's parameters, and the
 * lattice images with their barriers.
 */
#include "report/figure_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "helpers/scripted_console.h"
#include "report/figure_frame.h"

namespace varnock {
namespace {

// The fixture's p serves as both the run and the data of the collector, which holds references to
// it. A test can therefore change p after construction, as long as it does so before begin_run.
class Collector : public testing::ProgramTest {
 protected:
  Collector() : collector(p, p) {}
  // Here k is the temporal lag and l the spatial lag, in the order of Place; an l of -1 stands for
  // no spatial lag.
  void value(Table table, Statistic statistic, int time, int k, int l, double v) {
    collector.value({table, statistic, time, k, l}, v);
  }
  FigureCollector collector;
};

// A name that is not in the family gives an empty series, so that a comparison fails with a
// readable message instead of following a null pointer.
LagSeries series(const SeriesByName& family, const std::string& name) {
  const LagSeries* s = find_series(family, name);
  return s == nullptr ? LagSeries{} : *s;
}

TEST_F(Collector, KeepsEachValueUnderItsTimeTableAndStatistic) {
  p.MAX_TEMP_LAG = 0;
  p.MAX_SPACE_LAG = 1;
  // Three runs begin in a row to show that each one starts a new model: the run number read back
  // below is 3.
  for (int run = 1; run <= 3; ++run)
    collector.begin_run({"s-" + std::to_string(run), run, {}});
  // Pieces that are not coefficients are passed over.
  value(Table::ASPATIAL, Statistic::MEAN, 1, 0, -1, 5.0);
  collector.value({Table::SPATIAL, Statistic::COEFFICIENT, 1}, 9.0);  // a row's place
  value(Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 0, 1.0);
  value(Table::SPATIAL, Statistic::COEFFICIENT, 1, 0, 1, 0.4);
  value(Table::SPATIAL, Statistic::Z, 1, 0, 0, 2.0);
  value(Table::SPATIAL, Statistic::Z, 1, 0, 1, 0.8);
  value(Table::SPATIAL_PARTIALS, Statistic::PARTIAL, 1, 0, 1, 0.3);
  value(Table::SPATIAL_PARTIALS, Statistic::PARTIAL_Z, 1, 0, 1, 1.2);
  // Time 2 gets no numbers, yet it must appear as the second of the three profiles, between times
  // 1 and 3.
  collector.no_variation(Table::SPATIAL, 2);
  value(Table::SPATIAL, Statistic::COEFFICIENT, 3, 0, 1, -0.1);

  const FigureModel& m = collector.model();
  EXPECT_EQ(m.run, 3);
  EXPECT_EQ(m.analysis, Analysis::SPATIAL);
  ASSERT_EQ(m.profiles.size(), 3u);
  EXPECT_EQ(m.profiles[0].time, 1);
  EXPECT_EQ(series(m.profiles[0].coefficients, "coefficient"), (LagSeries{1.0, 0.4}));
  EXPECT_EQ(series(m.profiles[0].coefficients, "z"), (LagSeries{2.0, 0.8}));
  EXPECT_EQ(series(m.profiles[0].partials, "partial")[1], 0.3);
  EXPECT_EQ(series(m.profiles[0].partials, "partial_z")[1], 1.2);
  // No partial was given for lag 0, only for lag 1, so the gap before it is filled with NaN and
  // not with 0, which could pass for a real partial.
  EXPECT_TRUE(std::isnan(series(m.profiles[0].partials, "partial")[0]));
  // The two entries are the coefficient and its z; the partials and their z are kept in the other
  // family.
  EXPECT_EQ(m.profiles[0].coefficients.size(), 2u);
  EXPECT_EQ(m.profiles[1].time, 2);
  EXPECT_TRUE(m.profiles[1].coefficients.empty());
  EXPECT_EQ(m.no_variation, (std::vector<int>{2}));
  EXPECT_FALSE(m.varies(2));
  EXPECT_TRUE(m.varies(3));
}

TEST_F(Collector, SpaceTimeRowsByTemporalLag) {
  p.MAX_TEMP_LAG = 2;
  p.MAX_SPACE_LAG = 1;
  collector.begin_run({"s-1", 1, {}});
  // The trace check belongs to the space-time analysis but has no lags. If it were kept, it would
  // add a profile for temporal lag 0 to the two expected below.
  value(Table::TRACE_CHECK, Statistic::TRACE_ACTUAL, 0, 0, -1, 5.0);
  // Temporal lag 2 is sent before lag 1 on purpose, so that the order of the profiles cannot come
  // from the order of arrival.
  value(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, 2, 1, 0.25);
  value(Table::SPACE_TIME_COEFFICIENTS, Statistic::COEFFICIENT, 0, 1, 0, 0.5);
  value(Table::SPACE_TIME_PARTIALS_Z, Statistic::PARTIAL_Z, 0, 1, 0, 3.0);
  const FigureModel& m = collector.model();
  EXPECT_EQ(m.analysis, Analysis::SPACE_TIME);
  EXPECT_EQ(m.max_temporal_lag, 2);
  ASSERT_EQ(m.profiles.size(), 2u);
  EXPECT_EQ(m.profiles[0].temporal_lag, 1);  // kept in order of temporal lag
  // The series reaches only as far as the highest spatial lag received: one element here, although
  // the maximum spatial lag is 1.
  EXPECT_EQ(series(m.profiles[0].coefficients, "coefficient"), (LagSeries{0.5}));
  EXPECT_EQ(series(m.profiles[0].partials, "partial_z"), (LagSeries{3.0}));
  EXPECT_EQ(series(m.profiles[1].coefficients, "coefficient")[1], 0.25);
}

// The caption is made from the run's parameters, as its CSV's parameter rows
// hold them, so that a figure redrawn from the CSV has the same caption.
TEST_F(Collector, TitleAndCaptionFromTheParameters) {
  p.PROBLEM = "Leaf spot, field 4";
  p.TEMP_DIFF = true;
  std::vector<RunParameter> parameters = {
      {"data", "field4.dat"},   {"title", "Leaf spot, field 4"},
      {"rows", "15"},           {"columns", "5"},
      {"times", "9"},           {"pattern", "rook"},
      {"spatial_lag", "3"},     {"temporal_lag", "2"},
      {"weights", "inverse"},   {"transform", "logistic"},
      {"asymptote", "80"},      {"barriers", "1,0.5,1,1,1"},
      {"temporal_diff", "true"}, {"spatial_diff", "false"},
      {"null_model", "cells"},        {"permutations", "999"},
      {"seed", "12345"}};
  collector.begin_run({"s-4", 4, parameters});
  const FigureModel& m = collector.model();
  EXPECT_EQ(m.title, "Leaf spot, field 4");
  EXPECT_EQ(m.run, 4);
  EXPECT_TRUE(m.temporal_differencing);
  // Some pieces join several parameters: 15 rows, 5 columns and 9 times make one, and so do the
  // permutations, null model and seed. The title and the spatial_diff of "false" give none.
  EXPECT_EQ(caption_pieces(m),
            (std::vector<std::string>{
                "Data: field4.dat", "run s-4", "15 \u00d7 5 lattice, 9 times", "rook pattern",
                "inverse weights", "spatial lag order 3", "temporal lag order 2",
                "logistic transformation (asymptote 80)", "temporal differencing",
                "barriers 1, 0.5, 1, 1, 1", "999 permutations (null: cells, seed 12345)"}));
  // The indices are positions in the list above: 4 is times, 8 weights, 9 transform and 15
  // permutations.
  parameters[4] = {"times", "1"};
  parameters[8] = {"weights", "1,0.5,0.25,0.125"};
  parameters[9] = {"transform", "log"};
  parameters[15] = {"permutations", "0"};
  collector.begin_run({"s-5", 5, parameters});
  const std::vector<std::string> pieces = caption_pieces(collector.model());
  EXPECT_EQ(pieces[2], "15 \u00d7 5 lattice, 1 time");
  EXPECT_EQ(pieces[4], "weights 1, 0.5, 0.25, 0.125");
  // The asymptote of 80 is still among the parameters, but the caption shows it only with the
  // logistic transformation.
  EXPECT_EQ(pieces[7], "log transformation");
  EXPECT_EQ(pieces.back(), "barriers 1, 0.5, 1, 1, 1") << "no permutations, no piece";
}

TEST_F(Collector, AnalysedLatticesAndBarriersAfterTheRun) {
  p.ROWS = 2;
  p.COLUMNS = 3;
  p.TIME = 2;
  p.SERIES = LatticeSeries(2, 3, 2);
  for (int t = 1; t <= 2; ++t) {
    for (int r = 1; r <= 2; ++r) {
      // Each value spells out its own place: time 2, row 1, column 3 holds 200 + 10 + 3 = 213, so
      // a swapped index would show at once.
      for (int c = 1; c <= 3; ++c)
        p.SERIES.set_value(t, r, c, 100.0 * t + 10.0 * r + c);
    }
  }
  p.BARRIER = true;
  p.BAR_STRENGTH[1] = 0.5L;
  p.BAR_STRENGTH[2] = 1.0L;
  p.BAR_STRENGTH[3] = 0.0L;  // after the last column: no barrier
  collector.begin_run({"s-1", 1, {}});
  collector.add_lattices(p, p, p);
  const FigureModel& m = collector.model();
  EXPECT_EQ(m.rows, 2);
  EXPECT_EQ(m.columns, 3);
  ASSERT_EQ(m.lattices.size(), 2u);
  EXPECT_EQ(m.lattices[1].time, 2);
  // The values run row by row, and a lattice this small keeps one value for each cell.
  EXPECT_EQ(m.lattices[0].values, (std::vector<double>{111, 112, 113, 121, 122, 123}));
  EXPECT_EQ(m.lattices[1].values, (std::vector<double>{211, 212, 213, 221, 222, 223}));
  // One of the three strengths is left: column 2 has strength 1, and column 3 is the last.
  ASSERT_EQ(m.barriers.size(), 1u);
  EXPECT_EQ(m.barriers[0].column, 1);
  EXPECT_EQ(m.barriers[0].strength, 0.5);
}

}  // namespace
}  // namespace varnock
