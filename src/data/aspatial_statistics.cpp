#include "data/aspatial_statistics.h"

#include <string>

#include "run/messages.h"
#include "run/notation.h"
#include "run/program.h"

namespace varnock {
namespace {

std::string transformation_line(const Program& p, TRANSFORM_TYPE TRANSFORM,
                                const Text<50>& TRANSFORM_NAME) {
  std::string line = "Transformation used: " + TRANSFORM_NAME.str();
  if (uses_asymptote(TRANSFORM)) {
    line += "        (Asymptote = " + fixed(p.ASYMPTOTE, 4, 0) + ")";
  }
  return line;
}

const char* truth(bool flag) {
  return flag ? "TRUE" : "FALSE";
}

void write_heading_to(const Program& p, TextChannel& channel, StatisticsTable table,
                      TRANSFORM_TYPE TRANSFORM, const Text<50>& TRANSFORM_NAME) {
  if (table == StatisticsTable::WITHOUT_DIFFERENCING) {
    channel.write_line("ASPATIAL STATISTICS WITHOUT DIFFERENCING");
    channel.write_line();
    channel.write_line(transformation_line(p, TRANSFORM, TRANSFORM_NAME));
    channel.write_line();
    channel.write_line("----------------- sample --------------------");
    channel.write_line(" Time    Mean    Variance    Ratio      SS");
    channel.write_line("---------------------------------------------");
  } else {
    channel.write_line("ASPATIAL STATISTICS WITH DIFFERENCING");
    channel.write_line();
    channel.write_line(transformation_line(p, TRANSFORM, TRANSFORM_NAME));
    channel.write_line(std::string("First temp diff operator used: ") + truth(p.TEMP_DIFF));
    channel.write_line(std::string("First space diff operator used: ") + truth(p.SPACE_DIFF));
    channel.write_line();
    channel.write_line("------------------ sample ------------------");
    channel.write_line(" time   Mean    Variance    Ratio      SS");
    channel.write_line("--------------------------------------------");
  }
}

// The closing block after its opening empty lines (the second table writes
// those here too).
void write_closing_to(const Program& p, TextChannel& channel, StatisticsTable table,
                      REAL GRAND_VAR) {
  if (table == StatisticsTable::WITHOUT_DIFFERENCING) {
    channel.write_line("          Grand Mean = " + fixed(p.GRAND_MEAN, 10, 4));
  } else {
    channel.write_line();
    channel.write_line();
    channel.write_line("          Grand mean = " + fixed(p.GRAND_MEAN, 10, 4));
  }
  channel.write_line("          Grand var  = " + fixed(GRAND_VAR, 10, 4));
  for (int i = 0; i < 4; ++i)
    channel.write_line();
}

}  // namespace

void start_time_sums(Program& p, int t) {
  p.MEAN[t] = 0.0L;
  p.VARIANCE[t] = 0.0L;
}

void add_to_sums(Program& p, int t, REAL DAT, REAL& GRAND_VAR) {
  p.MEAN[t] = p.MEAN[t] + DAT;
  p.VARIANCE[t] = p.VARIANCE[t] + DAT * DAT;
  p.GRAND_MEAN = p.GRAND_MEAN + DAT;
  GRAND_VAR = GRAND_VAR + DAT * DAT;
}

void finish_time_statistics(Program& p, int t, REAL& SUM_SQUARES) {
  p.MEAN[t] = p.MEAN[t] / p.CELLS;
  SUM_SQUARES = p.VARIANCE[t];
  p.VARIANCE[t] = p.VARIANCE[t] / p.CELLS - p.MEAN[t] * p.MEAN[t];
}

REAL ratio_of(const Program& p, int t) {
  if (p.MEAN[t] == 0.0L) return 0.0L;
  return p.VARIANCE[t] / p.MEAN[t];
}

void finish_grand_mean(Program& p, int times) {
  const int N = times * p.CELLS;
  p.GRAND_MEAN = p.GRAND_MEAN / N;
}

REAL grand_variance(const Program& p, REAL GRAND_VAR, int times) {
  const int N = times * p.CELLS;
  return GRAND_VAR / N - p.GRAND_MEAN * p.GRAND_MEAN;
}

void write_statistics_heading(Program& p, StatisticsTable table, TRANSFORM_TYPE TRANSFORM,
                              const Text<50>& TRANSFORM_NAME) {
  write_heading_to(p, p.FILOUT, table, TRANSFORM, TRANSFORM_NAME);
  write_heading_to(p, p.OUT, table, TRANSFORM, TRANSFORM_NAME);
}

void write_statistics_line(Program& p, int label, int t, REAL RATIO, REAL SUM_SQUARES) {
  both_line(p, integer(label, 3) + fixed(p.MEAN[t], 10, 4) + fixed(p.VARIANCE[t], 10, 2) +
                   fixed(RATIO, 10, 2) + fixed(SUM_SQUARES, 12, 2));
}

void write_statistics_closing(Program& p, StatisticsTable table, REAL GRAND_VAR) {
  if (table == StatisticsTable::WITHOUT_DIFFERENCING) LINEPRINT(p, 2);
  write_closing_to(p, p.FILOUT, table, GRAND_VAR);
  write_closing_to(p, p.OUT, table, GRAND_VAR);
  PAGING_PAUSE(p);
}

}  // namespace varnock
