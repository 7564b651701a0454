// `varnock run` on the forms real data come in: the same 12 x 12 x 6 values as
// a data matrix file, a long CSV (rows shuffled), a wide CSV, a 6-band GeoTIFF
// and 6 one-band GeoTIFFs give the same numbers; what cannot be read is
// refused with its place, status 2 and nothing touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/csv_numbers.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

constexpr int ROWS = 12, COLUMNS = 12, TIMES = 6;

// The values as text with two decimals, seeded; index (t, r, c) from 0.
struct Values {
  std::vector<std::string> text;
  explicit Values(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> hundredths(4000, 6000);
    for (int i = 0; i < ROWS * COLUMNS * TIMES; ++i) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", hundredths(random) / 100.0);
      text.push_back(buffer);
    }
  }
  const std::string& at(int t, int r, int c) const {
    return text[(t * ROWS + r) * COLUMNS + c];
  }
  // The binary64 value the readers make of the text.
  double number(int t, int r, int c) const {
    return static_cast<double>(std::strtold(at(t, r, c).c_str(), nullptr));
  }
};

std::string data_matrix(const Values& v) {
  std::string out;
  for (int t = 0; t < TIMES; ++t) {
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLUMNS; ++c)
        out += v.at(t, r, c) + (c + 1 < COLUMNS ? " " : "\n");
    out += "\n";
  }
  return out;
}

std::string long_csv(const Values& v, unsigned seed) {
  std::vector<std::string> lines;
  for (int t = 0; t < TIMES; ++t)
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLUMNS; ++c)
        lines.push_back(std::to_string(r + 1) + "," + std::to_string(c + 1) + "," +
                        std::to_string(t + 1) + "," + v.at(t, r, c) + "\n");
  std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
  std::string out = "row,col,time,value\n";
  for (const std::string& line : lines)
    out += line;
  return out;
}

std::string wide_csv(const Values& v) {
  std::string out = "row;col";
  for (int t = 1; t <= TIMES; ++t)
    out += ";2024-05-0" + std::to_string(t);
  out += "\n";
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) {
      out += std::to_string(r + 1) + ";" + std::to_string(c + 1);
      for (int t = 0; t < TIMES; ++t)
        out += ";" + v.at(t, r, c);
      out += "\n";
    }
  return out;
}

// A GeoTIFF of the given times as bands, 30 m cells in UTM zone 33N; the
// cell (row, column) of `time` replaced by `changed` where time > 0.
void make_tiff(const std::string& path, const Values& v, const std::vector<int>& times,
               int rows = ROWS) {
  GDALAllRegister();
  GDALDatasetH d = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), COLUMNS, rows,
                              static_cast<int>(times.size()), GDT_Float64, nullptr);
  ASSERT_NE(d, nullptr);
  double transform[6] = {500000, 30, 0, 4000000, 0, -30};
  GDALSetGeoTransform(d, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 32633);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(d, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  std::vector<double> buffer(static_cast<std::size_t>(rows) * COLUMNS);
  for (std::size_t b = 0; b < times.size(); ++b) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < COLUMNS; ++c)
        buffer[r * COLUMNS + c] = v.number(times[b], r, c);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(d, static_cast<int>(b) + 1), GF_Write, 0, 0, COLUMNS,
                           rows, buffer.data(), COLUMNS, rows, GDT_Float64, 0, 0),
              CE_None);
  }
  GDALClose(d);
}

// The CSV without the rows that describe the input rather than the analysis.
std::string analysis_rows(const std::string& csv) {
  std::string out;
  for (const std::string& line : split_lines(csv)) {
    const std::size_t first = line.find(',');
    const std::string analysis = line.substr(first + 1, line.find(',', first + 1) - first - 1);
    if (analysis == "input" || analysis == "run") continue;
    out += line + "\n";
  }
  return out;
}

std::string program_line(const std::string& message) {
  return std::string(edition::PROGRAM_NAME) + " run: " + message + "\n";
}

class RealData : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.path() + "/data.txt", data_matrix(values));
    write_file(dir.path() + "/long.csv", long_csv(values, 11));
    write_file(dir.path() + "/wide.csv", wide_csv(values));
    make_tiff(dir.path() + "/six.tif", values, {0, 1, 2, 3, 4, 5});
    for (int t = 0; t < TIMES; ++t)
      make_tiff(dir.path() + "/t" + std::to_string(t + 1) + ".tif", values, {t});
  }
  TempDir dir;
  Values values{2026};
};

TEST_F(RealData, EveryFormOfTheSameDataGivesTheSameNumbers) {
  const std::vector<std::vector<std::string>> inputs = {
      {"data.txt"},
      {"long.csv"},
      {"wide.csv"},
      {"six.tif"},
      {"t1.tif", "t2.tif", "t3.tif", "t4.tif", "t5.tif", "t6.tif"}};
  for (const std::vector<std::string>& analysis :
       std::vector<std::vector<std::string>>{{"--temporal-lag", "2", "--pattern", "queen"},
                                             {"--temporal-lag", "0", "--spatial-lag", "4"}}) {
    CsvNumbers first_csv;
    std::string first_results;
    for (const std::vector<std::string>& input : inputs) {
      SCOPED_TRACE(input.front() + " " + analysis[1]);
      std::vector<std::string> args{"run"};
      args.insert(args.end(), input.begin(), input.end());
      args.insert(args.end(), analysis.begin(), analysis.end());
      args.insert(args.end(), {"--csv", "out.csv", "--results", "res.txt", "--save-params",
                               "saved.toml", "--run-id", "r"});
      const RunResult run = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, program_line("taken from \"" + input.front() +
                                         "\": --rows 12 --columns 12 --times 6"));
      // Georeferenced rasters give their cell size in the parameter rows and
      // the results file, and the distance of each lag (30 m a lag, as the
      // rook and queen lags are rings of cells l steps away).
      const std::string whole = read_file(dir.path() + "/out.csv");
      const bool raster = input.front().ends_with(".tif");
      EXPECT_EQ(whole.find("\nr-1,run,,,,cell_width,30\nr-1,run,,,,cell_height,30\n"
                           "r-1,run,,,,cell_units,metre\n") != std::string::npos,
                raster);
      const int lags = analysis[1] == "2" ? 3 : 4;  // the default order, or --spatial-lag 4
      std::string distances;
      for (int l = 0; l <= lags; ++l)
        distances += "r-1,lags,,," + std::to_string(l) + ",lag_distance," + std::to_string(30 * l) +
                     "\n";
      EXPECT_EQ(whole.find(distances) != std::string::npos, raster);
      EXPECT_EQ(whole.find(",lags,") != std::string::npos, raster);
      // The wide table's headers are dates: each row of a time has its date.
      const bool dated = input.front() == "wide.csv";
      EXPECT_EQ(whole.rfind(std::string(dated ? "run,analysis,time,date," : "run,analysis,time,") +
                                "temporal_lag,spatial_lag,statistic,value\n",
                            0),
                0u);
      if (dated) {
        EXPECT_NE(whole.find("\nr-1,aspatial,3,2024-05-03,,,mean,"), std::string::npos);
        EXPECT_NE(whole.find("\nr-1,aspatial,,,,,grand_mean,"), std::string::npos);
      }
      // The numbers, whatever the columns that describe the input.
      CsvNumbers csv = numbers_of(whole, nullptr);
      std::erase_if(csv, [](const auto& entry) { return entry.first.starts_with("lags,"); });
      std::string results = read_file(dir.path() + "/res.txt");
      const std::string cell_size = "Cell size            = 30 x 30 metre\n";
      const std::size_t cell_line = results.find(cell_size);
      EXPECT_EQ(cell_line != std::string::npos, raster);
      if (raster) results.erase(cell_line, cell_size.size());
      ASSERT_TRUE(csv.count("aspatial,1,,,mean"));
      if (first_csv.empty()) {
        first_csv = csv;
        first_results = results;
      }
      EXPECT_EQ(csv, first_csv);
      EXPECT_EQ(results, first_results);
      // The saved parameters repeat the run, the data files included.
      const RunResult again = run_program_in(
          dir.path(), "", 60, VARNOCK_BINARY,
          {"run", "--params", "saved.toml", "--csv", "again.csv", "--results", "/dev/null",
           "--run-id", "r"});
      ASSERT_EQ(again.status, 0) << again.errors << read_file(dir.path() + "/saved.toml");
      CsvNumbers repeated = numbers_of(read_file(dir.path() + "/again.csv"), nullptr);
      std::erase_if(repeated, [](const auto& entry) { return entry.first.starts_with("lags,"); });
      EXPECT_EQ(repeated, csv);
      EXPECT_NE(read_file(dir.path() + "/saved.toml").find("transform = \"none\"\n"),
                std::string::npos);
    }
  }
}

// The CSV's value of a statistic: analysis, time, spatial lag, statistic.
double csv_value(const std::string& csv, const std::string& analysis, int time, int lag,
                 const std::string& statistic) {
  // A lag below 0: the statistic has none (the aspatial ones).
  const std::string key = "," + analysis + "," + std::to_string(time) + ",," +
                          (lag < 0 ? std::string() : std::to_string(lag)) + "," + statistic + ",";
  for (const std::string& line : split_lines(csv)) {
    const std::size_t at = line.find(key);
    if (at != std::string::npos) return std::stod(line.substr(at + key.size()));
  }
  ADD_FAILURE() << "no " << key;
  return NAN;
}

TEST_F(RealData, OneMissingCellAgreesWithThePlainDefinitions) {
  // Cell (5, 7) of time 3 left out of the long table: the run takes the
  // binary64 analysis, whose numbers must be those of the definitions over
  // present cells, written out here for the queen pattern at lag 1.
  const int missing_t = 2, missing_r = 4, missing_c = 6;  // from 0
  std::string csv;
  for (const std::string& line : split_lines(long_csv(values, 3)))
    if (line != std::to_string(missing_r + 1) + "," + std::to_string(missing_c + 1) + "," +
                    std::to_string(missing_t + 1) + "," + values.at(missing_t, missing_r, missing_c))
      csv += line + "\n";
  write_file(dir.path() + "/holed.csv", csv);
  const RunResult run = run_program_in(
      dir.path(), "", 60, VARNOCK_BINARY,
      {"run", "holed.csv", "--temporal-lag", "0", "--spatial-lag", "1", "--pattern", "queen",
       "--csv", "out.csv", "--results", "res.txt", "--run-id", "h"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string results = read_file(dir.path() + "/res.txt");
  EXPECT_NE(results.find("binary64"), std::string::npos);
  // The results file's aspatial rows end with the count of present cells.
  EXPECT_NE(results.find(" Time    Mean    Variance    Ratio      SS        Cells\n"),
            std::string::npos);
  const std::string out = read_file(dir.path() + "/out.csv");
  bool agree = false;
  const std::string check = check_csv(dir.path(), "res.txt", "out.csv", agree);
  EXPECT_TRUE(agree) << check;
  // The data matrix file with the --missing token in that cell is the same run.
  std::string matrix = data_matrix(values);
  const std::string cell = values.at(missing_t, missing_r, missing_c);
  std::size_t at = 0;
  for (int line = 0; line < missing_t * (ROWS + 1) + missing_r; ++line)
    at = matrix.find('\n', at) + 1;
  for (int c = 0; c < missing_c; ++c)
    at = matrix.find(' ', at) + 1;
  ASSERT_EQ(matrix.compare(at, cell.size(), cell), 0);
  matrix.replace(at, cell.size(), "-999");
  write_file(dir.path() + "/holed.txt", matrix);
  const RunResult token = run_program_in(
      dir.path(), "", 60, VARNOCK_BINARY,
      {"run", "holed.txt", "--missing", "-999", "--temporal-lag", "0", "--spatial-lag", "1",
       "--pattern", "queen", "--csv", "token.csv", "--results", "/dev/null", "--run-id", "h"});
  ASSERT_EQ(token.status, 0) << token.errors;
  EXPECT_EQ(analysis_rows(read_file(dir.path() + "/token.csv")), analysis_rows(out));

  auto present = [&](int t, int r, int c) {
    return r >= 0 && r < ROWS && c >= 0 && c < COLUMNS &&
           !(t == missing_t && r == missing_r && c == missing_c);
  };
  for (int t = 0; t < TIMES; ++t) {
    SCOPED_TRACE(t + 1);
    double sum = 0;
    int n = 0;
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLUMNS; ++c)
        if (present(t, r, c)) sum += values.number(t, r, c), ++n;
    const double mean = sum / n;
    // Each present cell against the mean of its present queen neighbours;
    // a cell without one adds nothing to the neighbour sums.
    double sxy = 0, sxx = 0, syy = 0;
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLUMNS; ++c) {
        if (!present(t, r, c)) continue;
        const double x = values.number(t, r, c) - mean;
        sxx += x * x;
        double neighbours = 0;
        int count = 0;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc)
            if ((dr != 0 || dc != 0) && present(t, r + dr, c + dc))
              neighbours += values.number(t, r + dr, c + dc), ++count;
        if (count == 0) continue;
        const double y = neighbours / count - mean;
        sxy += x * y;
        syy += y * y;
      }
    const double r1 = sxy / std::sqrt(sxx * syy);
    const double z1 = r1 / std::sqrt((1.0 + 2.0 * (1.0 + r1 * r1)) / n);
    EXPECT_NEAR(csv_value(out, "aspatial", t + 1, -1, "mean"), mean, 1e-12);
    EXPECT_EQ(csv_value(out, "aspatial", t + 1, -1, "present_cells"), n);
    EXPECT_NEAR(csv_value(out, "spatial", t + 1, 1, "coefficient"), r1, 1e-12);
    EXPECT_NEAR(csv_value(out, "spatial", t + 1, 1, "z"), z1, 1e-12);
  }
}

// The long table without lattice column `gone` (from 1): its cells absent, or
// with `close_gap` the columns after it renumbered, a lattice one column
// narrower.
std::string long_csv_without_column(const Values& v, int gone, bool close_gap) {
  std::string out = "row,col,time,value\n";
  for (int t = 0; t < TIMES; ++t)
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLUMNS; ++c) {
        if (c + 1 == gone) continue;
        const int column = close_gap && c + 1 > gone ? c : c + 1;
        out += std::to_string(r + 1) + "," + std::to_string(column) + "," +
               std::to_string(t + 1) + "," + v.at(t, r, c) + "\n";
      }
  return out;
}

TEST_F(RealData, AWholeColumnMissingIsTheLatticeWithoutItWhereTheDefinitionsSaySo) {
  // A missing cell is neither a centre nor a neighbour, but the lags of the
  // cells left still count the full lattice's columns. So the last column
  // missing is the narrower lattice in every number; an interior column
  // missing is so only in what no lag across it enters: the aspatial
  // statistics, the purely temporal coefficients (spatial lag 0) and their z,
  // and every number of the down-rows pattern, whose lags stay in a column.
  struct Case {
    int gone;
    const char* pattern;
    bool all_equal;
  };
  const Case cases[] = {{12, "queen", true}, {6, "queen", false}, {6, "down-rows", true}};
  // The narrower lattice is complete and of classic size: it runs the
  // classic analysis, whose compact edition rounds to 40 bits at every store
  // (a variance S2 / n - mean^2 of values near 50 keeps about 9 digits).
  const double tolerance = REAL::ROUNDING < 0x1p-45L ? 1e-12 : 1e-7;
  for (const Case& c : cases) {
    write_file(dir.path() + "/holed.csv", long_csv_without_column(values, c.gone, false));
    write_file(dir.path() + "/narrow.csv", long_csv_without_column(values, c.gone, true));
    for (const char* temporal_lag : {"2", "0"}) {
      SCOPED_TRACE(std::to_string(c.gone) + " " + c.pattern + " temporal lag " + temporal_lag);
      CsvNumbers numbers[2];
      int i = 0;
      for (const char* data : {"holed.csv", "narrow.csv"}) {
        std::vector<std::string> args{"run", data, "--pattern", c.pattern, "--spatial-lag", "3",
                                      "--temporal-lag", temporal_lag, "--csv", "out.csv",
                                      "--results", "/dev/null"};
        if (i == 0) args.insert(args.end(), {"--columns", "12"});
        const RunResult run = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
        ASSERT_EQ(run.status, 0) << run.errors;
        numbers[i++] = numbers_of(read_file(dir.path() + "/out.csv"), nullptr);
      }
      ASSERT_EQ(numbers[0].size(), numbers[1].size());
      int differing = 0;
      for (const auto& [key, narrow] : numbers[1]) {
        ASSERT_TRUE(numbers[0].count(key)) << key;
        const double holed = numbers[0].at(key);
        const std::vector<std::string> f = fields_of(key);  // analysis,time,k,l,statistic
        const bool temporal_only =
            f[0] == "space_time" && f[3] == "0" && (f[4] == "coefficient" || f[4] == "z");
        const bool must = c.all_equal || f[0].starts_with("aspatial") || temporal_only ||
                          f[4].starts_with("trace");
        const bool equal = std::fabs(holed - narrow) <= tolerance * std::max(1.0, std::fabs(narrow)) ||
                           (std::isnan(holed) && std::isnan(narrow));
        if (must) {
          EXPECT_TRUE(equal) << key << ": " << holed << " and " << narrow;
        } else if (!equal) {
          ++differing;
        }
      }
      // The lags across the gap do change the other numbers.
      if (!c.all_equal) {
        EXPECT_GT(differing, 0);
      }
    }
  }
}

TEST_F(RealData, ALargeValueRunsWithoutOptionsUntransformed) {
  // The value of the first data line (file line 2) becomes 98.8.
  std::vector<std::string> lines = split_lines(long_csv(values, 5));
  lines[1] = lines[1].substr(0, lines[1].rfind(',') + 1) + "98.8";
  std::string csv;
  for (const std::string& line : lines)
    csv += line + "\n";
  write_file(dir.path() + "/plots_long.csv", csv);
  const RunResult run = run_program_in(dir.path(), "", 60, VARNOCK_BINARY,
                                       {"run", "plots_long.csv", "--results", "res.txt"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(read_file(dir.path() + "/res.txt").find("Transformation used: None\n"),
            std::string::npos);
  // Asked for, the logistic transformation with asymptote 80 cannot take it.
  const auto before = snapshot(dir.path());
  const RunResult refused =
      run_program_in(dir.path(), "", 60, VARNOCK_BINARY,
                     {"run", "plots_long.csv", "--transform", "logistic", "--asymptote", "80",
                      "--results", "new.txt"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors,
            program_line("\"plots_long.csv\", line 2, column 4 (value): 98.8 is outside the "
                             "domain of the logistic transformation with asymptote 80, which "
                             "needs -0.5 < value < 80.5; give --transform none, or --asymptote "
                             "98.8 or more (the largest value)"))
      << refused.errors;
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(RealData, EachRefusalIsOneLineWithItsPlaceAndTouchesNothing) {
  make_tiff(dir.path() + "/short.tif", values, {0}, 11);
  write_file(dir.path() + "/twice.csv", "row,col,time,value\n1,1,1,3\n1,2,1,4\n1,1,1,5\n");
  write_file(dir.path() + "/index.csv", "row,col,time,value\n1,1,1,3\n1,x,1,4\n");
  write_file(dir.path() + "/word.csv", "row,col,time,value\n1,1,1,3\n1,2,1,many\n");
  // One value whose square passes the largest number of the edition's reals
  // (2^1024 about 1.8e308, the compact edition's 2^127 about 1.7e38); and
  // every value scaled up as far as the sums of squares allow: 864 x (2 x
  // 60e150)^2 is about 1.2e307 (compact: 864 x (2 x 60e15)^2 about 1.2e37).
  const bool compact = REAL::MAX < 1e300L;
  auto with_first_value = [&](const std::string& value) {
    std::vector<std::string> lines = split_lines(long_csv(values, 5));
    lines[1] = lines[1].substr(0, lines[1].rfind(',') + 1) + value;
    std::string csv;
    for (const std::string& line : lines)
      csv += line + "\n";
    return csv;
  };
  write_file(dir.path() + "/huge.csv", with_first_value(compact ? "1e20" : "1e160"));
  std::string scaled;
  for (const std::string& line : split_lines(long_csv(values, 5)))
    scaled += line + (line[0] == 'r' ? "\n" : compact ? "e15\n" : "e150\n");
  write_file(dir.path() + "/large.csv", scaled);
  std::string flat = "row,col,time,value\n";
  for (int t = 1; t <= 2; ++t)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        flat += std::to_string(r) + "," + std::to_string(c) + "," + std::to_string(t) + ",7\n";
  write_file(dir.path() + "/flat.csv", flat);
  std::string repeat = "row,col,time,value\n";
  for (int t = 1; t <= 3; ++t)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        repeat += std::to_string(r) + "," + std::to_string(c) + "," + std::to_string(t) + "," +
                  std::to_string(r * 3 + c) + "\n";
  write_file(dir.path() + "/repeat.csv", repeat);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"twice.csv"}, "\"twice.csv\", line 4: row 1, column 1, time 1 is given twice (first on "
                      "line 2)"},
      {{"index.csv"}, "\"index.csv\", line 3, column 2 (col): \"x\" is not a column number; use "
                      "a whole number from 1"},
      {{"word.csv"}, "\"word.csv\", line 3, column 4 (value): \"many\" is not a number; a missing "
                     "value is empty, NA or the --missing token"},
      {{"t1.tif", "short.tif"}, "\"short.tif\": 11 rows x 12 columns; \"t1.tif\" has 12 x 12; "
                                "every raster of a series has the same size"},
      {{"six.tif", "--band", "7"}, "\"six.tif\": no band 7; it has 6 bands"},
      {{"six.tif", "--transform", "log", "--band", "2"},
       ""},  // every value is above -1
      // The 864 values' sums of squares reach 864 x (2 x 1e160)^2, about
      // 1.9e15 times 1.8e308 (compact: 864 x (2 x 1e20)^2, 2.0e5 times
      // 1.7e38): a divisor of sqrt(1.9e15) = 4.4e7 (or 451) is needed.
      {{"huge.csv"},
       "\"huge.csv\", line 2, column 4 (value): " + std::string(compact ? "1e+20" : "1e+160") +
           " is too large for the arithmetic of this classic run: the sums of squares that its "
           "analysis forms of values this large pass " +
           (compact ? "1.7e+38" : "1.8e+308") +
           ", the largest number it holds; scale the data down (divide every value by " +
           (compact ? "1e3" : "1e8") + " or more)"},
      {{"large.csv"}, ""},
      {{"flat.csv", "--temporal-lag", "1"},
       "\"flat.csv\": every value is the same, so the space-time coefficients have no variation "
       "to correlate; give --temporal-lag 0 for the purely spatial analysis, which notes each "
       "time without variation"},
      {{"flat.csv", "--temporal-lag", "0"}, ""},
      {{"repeat.csv", "--temporal-lag", "1"},
       "\"repeat.csv\": every cell has the same value at every time, so the space-time lag "
       "variables of successive temporal lags coincide and their partials cannot be formed; give "
       "--temporal-lag 0 for the purely spatial analysis"},
      {{"t3.tif", "--transform", "arcsine", "--asymptote", "-1"},
       "\"t3.tif\", band 1, row 1, column 1: " + values.at(2, 0, 0) +
           " is outside the domain of the arcsine of square root transformation with asymptote "
           "-1, which needs value <= 0; give --transform none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto before = snapshot(dir.path());
    std::vector<std::string> args{"run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--results", "res.txt", "--csv", "out.csv"});
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << r.errors;
      continue;
    }
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = split_lines(r.errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back() + "\n", program_line(c.message));
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace varnock::testing
