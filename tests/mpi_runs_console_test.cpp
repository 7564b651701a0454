// The MPI build (VARNOCK_MPI): mpirun on this machine with 1 to 4 ranks.
// - The bands and the block sums: the probe program (tests/mpi/) sends each
//   rank its band of a seeded series and prints the block sums added on rank 0
//   in block order; any number of ranks must print the same bits as a plain
//   computation here.
// - A failed rank ends the run with its one line and status 1.
// - varnock-mpi run writes the files of varnock run, byte for byte, whether
//   rank 0 reads the data and sends the bands or every rank reads its own
//   window of a raster.
// Without the MPI build every test here is skipped with a message.
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"
#include "mpi/analysis_case.h"
#include "mpi/probe_series.h"
#include "run/band_layout.h"

namespace varnock::testing {
namespace {

#ifdef VARNOCK_MPI_BINARY
constexpr bool MPI_BUILD = true;
constexpr const char* MPIEXEC = VARNOCK_MPIEXEC;
constexpr const char* MPI_PROGRAM = VARNOCK_MPI_BINARY;
constexpr const char* PROBE = VARNOCK_MPI_PROBE;
constexpr const char* ANALYSIS_PROBE = VARNOCK_MPI_ANALYSIS_PROBE;
#else
constexpr bool MPI_BUILD = false;
constexpr const char* MPIEXEC = "";
constexpr const char* MPI_PROGRAM = "";
constexpr const char* PROBE = "";
constexpr const char* ANALYSIS_PROBE = "";
#endif

#define SKIP_WITHOUT_MPI()                                                                \
  if (!MPI_BUILD)                                                                         \
  GTEST_SKIP() << "the MPI build is off: configure with -DVARNOCK_MPI=ON (build-mpi) to " \
                  "run the MPI tests"

// mpirun -n N on this machine alone: oversubscribed, quiet (no summary of its
// own beside the program's lines), allowed to run as root as CI does, its
// runtime's own traffic on the loopback interface.
// `arguments` follow mpirun's own options; several programs (an MPI job of
// several parts) are separated by ":".
RunResult mpirun_job(const std::string& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-q", "--oversubscribe"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return run_program_in(directory, "", 120, MPIEXEC, all, [] {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_oob_tcp_if_include", "lo", 1);
    setenv("OMPI_MCA_btl_tcp_if_include", "lo", 1);
    setenv("OMPI_MCA_btl", "self,vader,tcp", 1);
  });
}

RunResult mpirun(const std::string& directory, int ranks, const char* program,
                 const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"-n", std::to_string(ranks), program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return mpirun_job(directory, all);
}

std::string hex(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a\n", v);
  return text;
}

// What the probe prints, computed plainly on the whole series: per block of
// rows and time, the sum over the block's present cells of the value times
// the present values within `halo` rows in its column; the blocks' sums added
// in block order.
struct ProbeCase {
  int rows, columns, times, block_rows, halo;
  bool missing, binary32;
};

std::string expected_probe_output(const ProbeCase& c, std::vector<double>* row_order) {
  const LatticeSeries x = probe_series(
      c.rows, c.columns, c.times, c.missing,
      c.binary32 ? LatticeSeries::ValueType::BINARY32 : LatticeSeries::ValueType::BINARY64);
  const int blocks = (c.rows + c.block_rows - 1) / c.block_rows;
  std::string out = "blocks " + std::to_string(blocks) + "\n";
  for (int t = 1; t <= c.times; ++t) {
    double total = 0.0, plain = 0.0;
    for (int b = 0; b < blocks; ++b) {
      double block = 0.0;
      for (int r = b * c.block_rows + 1; r <= std::min(c.rows, (b + 1) * c.block_rows); ++r) {
        for (int col = 1; col <= c.columns; ++col) {
          if (!x.present(t, r, col)) continue;
          double around = 0.0;
          for (int h = 1; h <= c.halo; ++h) {
            if (r - h >= 1 && x.present(t, r - h, col)) around += x.value(t, r - h, col);
            if (r + h <= c.rows && x.present(t, r + h, col)) around += x.value(t, r + h, col);
          }
          block += x.value(t, r, col) * around;
          plain += x.value(t, r, col) * around;
        }
      }
      total += block;
    }
    out += hex(total);
    if (row_order != nullptr) row_order->push_back(plain);
  }
  return out;
}

std::vector<std::string> probe_arguments(const ProbeCase& c) {
  std::vector<std::string> a = {std::to_string(c.rows), std::to_string(c.columns),
                                std::to_string(c.times), std::to_string(c.block_rows),
                                std::to_string(c.halo)};
  if (c.missing) a.push_back("--missing");
  if (c.binary32) a.push_back("--binary32");
  return a;
}

// 1 to 4 ranks print the bits of the block-order sum: the halos hold the rows
// the neighbours need, every block comes back once and in its place. The
// blocks are small enough that ranks get unequal shares and some bands are
// narrower than the halo.
TEST(MpiBands, BlockSumsHaveTheSameBitsForAnyNumberOfRanks) {
  SKIP_WITHOUT_MPI();
  const ProbeCase cases[] = {{37, 23, 5, 4, 3, true, false},
                             {300, 200, 6, 16, 10, false, false},
                             {300, 200, 6, 7, 10, true, true},
                             {5, 3, 2, 1, 4, true, false}};
  TempDir dir;
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns << " x " << c.times);
    std::vector<double> row_order;
    const std::string expected = expected_probe_output(c, &row_order);
    for (int ranks = 1; ranks <= 4; ++ranks) {
      const RunResult r = mpirun(dir.path(), ranks, PROBE, probe_arguments(c));
      ASSERT_EQ(r.status, 0) << ranks << " ranks: " << r.errors;
      EXPECT_EQ(r.output, expected) << ranks << " ranks";
      EXPECT_EQ(r.errors, "") << ranks << " ranks";
    }
  }
  // The order of addition shows in the bits: the same sums added row after
  // row, not block after block, differ in some time of the larger lattice.
  const ProbeCase c = cases[1];
  std::vector<double> row_order;
  const std::string expected = expected_probe_output(c, &row_order);
  std::string plain = "blocks 19\n";
  for (const double v : row_order)
    plain += hex(v);
  EXPECT_NE(plain, expected);
}

// A rank that fails in its step, or cannot hold its band, ends every rank:
// one line on standard error naming the rank and the cause, nothing on
// standard output, status 1, no hang.
TEST(MpiBands, AFailedRankEndsTheRunWithOneLine) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  for (const int ranks : {3, 4}) {
    const RunResult r =
        mpirun(dir.path(), ranks, PROBE, {"37", "23", "5", "4", "3", "--fail-rank", "2"});
    EXPECT_EQ(r.status, 1) << ranks;
    EXPECT_EQ(r.errors, "varnock-mpi: rank 2: cannot read its band (made to fail)\n") << ranks;
    EXPECT_EQ(r.output, "") << ranks;
  }
  // Rank 1 of 2 holds rows 1022 to 2000 of 2000 (blocks of 64, halo 3): about
  // 23 MB at 3 times, more than the 8 MiB it is left.
  const BandLayout layout(2000, 64, 3, 2);
  const RowRange w = layout.window_of(1);
  const RunResult r =
      mpirun(dir.path(), 2, PROBE, {"2000", "2000", "3", "64", "3", "--memory-rank", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "varnock-mpi: rank 1: cannot hold its band of rows " +
                          std::to_string(w.first + 1) + " to " + std::to_string(w.end) +
                          ": out of memory\n");
  EXPECT_EQ(r.output, "");
}

// The binary64 analysis over 1 to 4 ranks (each transforming, differencing
// and summing its band) writes every value with the bits of the analysis in
// one process: every pattern, both analyses, weights, barriers (0 and 0.25
// among them), missing cells, transformations, differencing; one block (37 x 23), two (300 x 200), eight or more (wide
// lattices), so that bands hold one block or several and some ranks none.
void expect_same_bits_over_ranks(const std::vector<AnalysisCase>& cases) {
  TempDir dir;
  for (const AnalysisCase& c : cases) {
    std::string name;
    for (const std::string& w : case_words(c))
      name += w + " ";
    SCOPED_TRACE(name);
    PrintedTables printed;
    TableWriter tables;
    tables.add(printed);
    binary64_analysis(case_series(c), case_run(c), tables);
    ASSERT_NE(printed.text.find("end "), std::string::npos);
    for (int ranks = 1; ranks <= 4; ++ranks) {
      const RunResult r = mpirun(dir.path(), ranks, ANALYSIS_PROBE, case_words(c));
      ASSERT_EQ(r.status, 0) << ranks << " ranks: " << r.errors;
      EXPECT_TRUE(r.output == printed.text) << ranks << " ranks";
      EXPECT_EQ(r.errors, "") << ranks << " ranks";
    }
  }
}

AnalysisCase analysis_case(int rows, int columns, int times, MASK_TYPE mask, int L, int K) {
  AnalysisCase c;
  c.rows = rows;
  c.columns = columns;
  c.times = times;
  c.mask = mask;
  c.max_lag = L;
  c.max_temp_lag = K;
  c.threads = 2;
  return c;
}

TEST(MpiAnalysis, SpaceTimeHasTheSameBitsForAnyNumberOfRanks) {
  SKIP_WITHOUT_MPI();
  std::vector<AnalysisCase> cases;
  AnalysisCase c = analysis_case(37, 23, 5, ROOK, 3, 2);
  c.missing = c.barriers = true;
  cases.push_back(c);
  c = analysis_case(300, 200, 6, SQUARE, 10, 2);
  c.missing = c.barriers = true;
  cases.push_back(c);
  c = analysis_case(60, 40, 6, BISHOP, 5, 3);
  c.temporal_diff = c.spatial_diff = true;
  c.weights = 3;
  c.transform = static_cast<int>(TRANSFORM_TYPE::ARC_SINE);
  cases.push_back(c);
  c = analysis_case(50, 30, 4, X, 6, 1);
  c.missing = true;
  cases.push_back(c);
  // Wide rows make short blocks: 8 blocks of 21 rows, so that the order in
  // which the blocks' sums are added shows in the bits.
  c = analysis_case(150, 1500, 4, QUEEN, 3, 2);
  c.missing = c.time_centring = true;
  cases.push_back(c);
  // Blocks of the gram pass (20 rows, its halo) longer than those of the
  // aspatial sums (16 rows): some of the latter run past a band into its halo;
  // spatial differencing there needs the rows beyond the halo.
  c = analysis_case(200, 2000, 3, ROOK, 20, 1);
  c.missing = c.spatial_diff = true;
  c.transform = static_cast<int>(TRANSFORM_TYPE::SQUARE_ROOT);
  cases.push_back(c);
  expect_same_bits_over_ranks(cases);
}

TEST(MpiAnalysis, PurelySpatialHasTheSameBitsForAnyNumberOfRanks) {
  SKIP_WITHOUT_MPI();
  std::vector<AnalysisCase> cases;
  AnalysisCase c = analysis_case(37, 23, 5, QUEEN, 4, 0);
  c.missing = true;
  cases.push_back(c);
  c = analysis_case(300, 200, 6, BESAG, 7, 0);
  c.weights = 2;
  c.barriers = true;
  cases.push_back(c);
  c = analysis_case(45, 20, 3, Y, 5, 0);
  c.spatial_diff = true;
  c.missing = true;
  c.transform = static_cast<int>(TRANSFORM_TYPE::N_LOG);
  cases.push_back(c);
  c = analysis_case(120, 2000, 3, ROOK, 2, 0);
  c.barriers = true;
  cases.push_back(c);
  expect_same_bits_over_ranks(cases);
}

// A rank of the analysis that cannot get the memory for its part ends the
// run: its one line, status 1, nothing on standard output.
TEST(MpiAnalysis, ARankOutOfMemoryEndsTheRunWithOneLine) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  // Rank 1's band alone (200 rows of 2000 columns, 6 times: 19 MB) is beyond
  // the 8 MiB its limit leaves it.
  std::vector<std::string> words = case_words(analysis_case(600, 2000, 6, SQUARE, 10, 2));
  words.insert(words.end(), {"--memory-rank", "1"});
  const RunResult r = mpirun(dir.path(), 3, ANALYSIS_PROBE, words);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(split_lines(r.errors).size(), 1u) << r.errors;
  EXPECT_EQ(r.errors.rfind("varnock-mpi: rank 1: ", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find("out of memory"), std::string::npos) << r.errors;
}

// The names of the files that two snapshots do not hold alike, one a line.
std::string differing_files(const std::map<std::string, std::string>& got,
                            const std::map<std::string, std::string>& expected) {
  std::string names;
  for (const auto& [name, text] : expected) {
    const auto at = got.find(name);
    if (at == got.end() || at->second != text) names += name + "\n";
  }
  for (const auto& [name, text] : got) {
    if (expected.count(name) == 0) names += name + " (not expected)\n";
  }
  return names;
}

// A fresh directory holding the example data.
// varnock-mpi under 1 to 4 ranks, each in the fresh directory
// directory(ranks) holding the run's inputs, ends as `alone` (varnock run)
// ended and leaves the files `expected` it left.
void expect_the_files_of_varnock_run(const std::function<std::string(int)>& directory,
                                     const std::vector<std::string>& arguments,
                                     const RunResult& alone,
                                     const std::map<std::string, std::string>& expected) {
  for (int ranks = 1; ranks <= 4; ++ranks) {
    const std::string d = directory(ranks);
    const RunResult r = mpirun(d, ranks, MPI_PROGRAM, arguments);
    ASSERT_EQ(r.status, 0) << ranks << " ranks: " << r.errors;
    EXPECT_EQ(r.errors, alone.errors) << ranks << " ranks";
    EXPECT_EQ(differing_files(snapshot(d), expected), "") << ranks << " ranks";
  }
}

std::string example_directory(const TempDir& dir, const std::string& name) {
  const std::string d = dir.path() + "/" + name;
  std::filesystem::create_directory(d);
  std::filesystem::copy_file(std::string(VARNOCK_SOURCE_DIR) + "/examples/severity.dat",
                             d + "/severity.dat");
  return d;
}

// varnock-mpi run under 1 to 4 ranks leaves the directory varnock run leaves:
// the same results file and CSV, byte for byte, status 0, the same notes.
TEST(MpiRuns, SameFilesAsVarnockRun) {
  SKIP_WITHOUT_MPI();
  const std::vector<std::vector<std::string>> cases = {
      {"--spatial-lag", "4", "--permutations", "99", "--seed", "7"},
      {"--temporal-lag", "2", "--spatial-lag", "3", "--pattern", "queen", "--barriers",
       "1,0.5,1,0.25,1"},
  };
  TempDir dir;
  int n = 0;
  for (const std::vector<std::string>& options : cases) {
    // The run id names the start, which would otherwise carry its time.
    std::vector<std::string> arguments = {"run",   "severity.dat", "--results", "res.txt",
                                          "--csv", "res.csv",      "--run-id",  "same"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const std::string single = example_directory(dir, "single" + std::to_string(++n));
    const RunResult alone = run_program_in(single, "", 120, VARNOCK_BINARY, arguments);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const auto expected = snapshot(single);
    ASSERT_EQ(expected.count("res.csv"), 1u);
    expect_the_files_of_varnock_run(
        [&](int ranks) {
          return example_directory(dir, "mpi" + std::to_string(n) + "-" + std::to_string(ranks));
        },
        arguments, alone, expected);
  }
}

// Runs beyond the classic limits (the binary64 analysis, each rank preparing
// and summing its band) write the files of varnock run byte for byte under 1
// to 4 ranks: both analyses, barriers, transformation, differencing, missing
// cells, figures, permutations, every rank's threads.
TEST(MpiRuns, BinaryRunsWriteTheFilesOfVarnockRun) {
  SKIP_WITHOUT_MPI();
  struct Case {
    int rows, columns, times;
    std::vector<std::string> options;
    bool missing = false;  // every 23rd value the --missing token
  };
  const Case cases[] = {
      {37, 23, 5, {"--pattern", "square", "--spatial-lag", "4", "--temporal-lag", "2"}},
      {37, 23, 5, {"--pattern", "rook", "--spatial-lag", "3", "--temporal-lag", "0",
                   "--missing", "-999"}, true},
      {300, 200, 6, {"--pattern", "bishop", "--spatial-lag", "5", "--temporal-lag", "1",
                     "--missing", "-999"}, true},
      {300, 200, 6, {"--pattern", "rook", "--spatial-lag", "10", "--temporal-lag", "0"}},
      {300,
       200,
       6,
       {"--pattern", "queen", "--spatial-lag", "3", "--temporal-lag", "2", "--temporal-diff"}},
      // Transformed and spatially differenced on each rank's band, with the
      // lattice maps of the analysed series and permutation tests.
      {300, 200, 6, {"--pattern", "rook", "--spatial-lag", "4", "--temporal-lag", "1",
                     "--transform", "log", "--spatial-diff", "--missing", "-999", "--plot", ".", "--format", "png",
                     "--permutations", "19", "--seed", "5"}, true},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns << " x " << c.times);
    std::string strengths;
    for (int k = 1; k <= c.columns; ++k)
      strengths += std::string(k > 1 ? "," : "") + (k % 9 == 4 ? "0.5" : k % 13 == 6 ? "0" : "1");
    std::vector<std::string> arguments = {"run",       "data.txt", "--results",  "res.txt",
                                          "--csv",     "res.csv",  "--run-id",   "same",
                                          "--threads", "2",        "--barriers", strengths};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::string data = lattice_data(c.rows, c.columns, c.times);
    if (c.missing) {
      // Every 23rd value (counted over the whole file) becomes the token.
      std::string marked;
      int value = 0;
      for (std::size_t i = 0; i < data.size();) {
        const std::size_t end = data.find_first_of(" \n", i);
        if (end == i) {
          marked += data[i++];
          continue;
        }
        marked += ++value % 23 == 0 ? "-999" : data.substr(i, end - i);
        i = end;
      }
      data = marked;
    }
    auto directory = [&](const std::string& name) {
      const std::string d = dir.path() + "/" + name + std::to_string(n);
      std::filesystem::create_directory(d);
      write_file(d + "/data.txt", data);
      return d;
    };
    ++n;
    const std::string single = directory("single");
    const RunResult alone = run_program_in(single, "", 120, VARNOCK_BINARY, arguments);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const auto expected = snapshot(single);
    ASSERT_NE(expected.at("res.txt").find("binary64"), std::string::npos);
    if (std::find(c.options.begin(), c.options.end(), "--plot") != c.options.end()) {
      ASSERT_EQ(expected.count("run1_lattice_maps.png"), 1u);
    }
    expect_the_files_of_varnock_run(
        [&](int ranks) { return directory("mpi" + std::to_string(ranks) + "-"); }, arguments,
        alone, expected);
  }
}

// A GeoTIFF of `bands` bands (the times) of rows x columns float32 values
// made by GDAL: a smooth field (33 to 51) and seeded noise, every 29th cell
// the nodata value -9999 (a missing cell), strips of 4 rows; with
// `spike_row`, the value `spike` in that row (1-based) of band 3, column 7.
void make_raster(const std::string& path, int rows, int columns, int bands, int spike_row = 0,
                 double spike = 1000, GDALDataType type = GDT_Float32) {
  GDALAllRegister();
  char** options = CSLSetNameValue(nullptr, "BLOCKYSIZE", "4");
  GDALDatasetH d = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), columns, rows, bands,
                              type, options);
  CSLDestroy(options);
  ASSERT_NE(d, nullptr);
  double transform[6] = {500000, 1000, 0, 4000000, 0, -1000};
  GDALSetGeoTransform(d, transform);
  std::vector<double> values(static_cast<std::size_t>(rows) * columns);
  std::uint64_t h = 20231225;
  for (int b = 1; b <= bands; ++b) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        const std::size_t i = static_cast<std::size_t>(r) * columns + c;
        values[i] = (i + b) % 29 == 0 ? -9999.0
                                      : static_cast<float>(40.0 + 8.0 * std::sin(0.1 * r + 0.07 * c + 0.6 * b) +
                                                           3.0 * static_cast<double>(h >> 11) * 0x1p-53);
        if (b == 3 && r + 1 == spike_row && c == 6) values[i] = spike;
      }
    GDALRasterBandH band = GDALGetRasterBand(d, b);
    GDALSetRasterNoDataValue(band, -9999);
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, columns, rows, values.data(), columns, rows,
                           GDT_Float64, 0, 0),
              CE_None);
  }
  GDALClose(d);
}

// A raster beyond the classic lattice is read by every rank, each its own
// window of rows (its blocks and the halo, with spatial differencing's rows
// besides): 1 to 4 ranks write the files of varnock run byte for byte, with
// nodata cells, barriers, transformation, both differencings, both analyses.
TEST(MpiRuns, RastersReadInWindowsWriteTheFilesOfVarnockRun) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  const std::string raster = dir.path() + "/ndvi.tif";
  // 120 x 1500: blocks of 21 rows, 6 of them, so that 4 ranks take 2, 2, 1
  // and 1.
  make_raster(raster, 120, 1500, 5);
  std::string strengths;
  for (int k = 1; k <= 1500; ++k)
    strengths += std::string(k > 1 ? "," : "") + (k % 11 == 4 ? "0.25" : k % 17 == 9 ? "0" : "1");
  const std::vector<std::vector<std::string>> cases = {
      {"--pattern", "queen", "--spatial-lag", "6", "--temporal-lag", "2", "--barriers", strengths,
       "--transform", "log", "--spatial-diff"},
      {"--pattern", "rook", "--spatial-lag", "12", "--temporal-lag", "0", "--temporal-diff",
       "--transform", "sqrt"},
  };
  int n = 0;
  for (const std::vector<std::string>& options : cases) {
    std::vector<std::string> arguments = {"run",   raster,    "--results", "res.txt",
                                          "--csv", "res.csv", "--run-id",  "same",
                                          "--threads", "2"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const std::string single = dir.path() + "/single" + std::to_string(++n);
    std::filesystem::create_directory(single);
    const RunResult alone = run_program_in(single, "", 120, VARNOCK_BINARY, arguments);
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const auto expected = snapshot(single);
    ASSERT_NE(expected.at("res.txt").find("missing cells"), std::string::npos);
    expect_the_files_of_varnock_run(
        [&](int ranks) {
          const std::string d =
              dir.path() + "/mpi" + std::to_string(n) + "-" + std::to_string(ranks);
          std::filesystem::create_directory(d);
          return d;
        },
        arguments, alone, expected);
  }
}

// The checks of the values are every rank's and agreed: a value outside the
// transformation's domain in the last rank's rows, or one too large for the
// analysis's sums, is refused as by varnock run (its one line, status 2), and a rank that cannot read its window (the
// raster cut short after rank 0 opened it: the last strips gone) ends the run
// with one line naming it, status 1; the outputs of an earlier run stay.
TEST(MpiRuns, AWindowThatCannotBeReadEndsTheRunNamingTheRank) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  const std::string raster = dir.path() + "/cut.tif";
  // 3 ranks take rows 1-42, 43-84 and 85-120; the spike lies in the last.
  make_raster(raster, 120, 1500, 5, 115);
  const std::vector<std::string> arguments = {"run", raster, "--results", "res.txt", "--csv",
                                              "res.csv", "--spatial-lag", "3", "--transform",
                                              "logistic", "--asymptote", "60"};
  const std::string single = dir.path() + "/single";
  std::filesystem::create_directory(single);
  const RunResult alone = run_program_in(single, "", 120, VARNOCK_BINARY, arguments);
  ASSERT_EQ(alone.status, 2) << alone.errors;
  const std::string d = dir.path() + "/mpi";
  std::filesystem::create_directory(d);
  const RunResult refused = mpirun(d, 3, MPI_PROGRAM, arguments);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors, alone.errors);
  // So is a value whose squares pass the binary64 range (float64 bands).
  const std::string huge = dir.path() + "/huge.tif";
  make_raster(huge, 120, 1500, 5, 100, 1e154, GDT_Float64);
  const std::vector<std::string> range = {"run", huge, "--results", "res.txt"};
  const RunResult huge_alone = run_program_in(single, "", 120, VARNOCK_BINARY, range);
  ASSERT_EQ(huge_alone.status, 2) << huge_alone.errors;
  ASSERT_NE(huge_alone.errors.find("too large for the arithmetic"), std::string::npos);
  const RunResult huge_refused = mpirun(d, 3, MPI_PROGRAM, range);
  EXPECT_EQ(huge_refused.status, 2);
  EXPECT_EQ(huge_refused.errors, huge_alone.errors);

  write_file(d + "/res.txt", "the results of an earlier run\n");
  write_file(d + "/res.csv", "run,analysis\n");
  const auto before = snapshot(d);
  std::filesystem::resize_file(raster, std::filesystem::file_size(raster) * 9 / 10);
  std::vector<std::string> plain = arguments;
  plain.resize(plain.size() - 4);  // no transformation
  const RunResult r = mpirun(d, 3, MPI_PROGRAM, plain);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  ASSERT_EQ(split_lines(r.errors).size(), 1u) << r.errors;
  EXPECT_EQ(r.errors.rfind("varnock-mpi: rank 2: cannot read its rows ", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find("cut.tif"), std::string::npos) << r.errors;
  EXPECT_EQ(differing_files(snapshot(d), before), "");
}

// A rank that cannot hold its band (rank 1 of 2, its data segment limited to
// 50 MB, the band some 80 MB) ends the run with its one line and status 1,
// and the outputs of an earlier run stay as they were: nothing written under
// their names, no temporary left beside them.
TEST(MpiRuns, AFailedRankLeavesEveryOutputAsItWas) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  const std::string d = dir.path() + "/failed";
  std::filesystem::create_directory(d);
  write_file(d + "/data.txt", lattice_data(1000, 1000, 20));
  write_file(d + "/res.txt", "the results of an earlier run\n");
  write_file(d + "/res.csv", "run,analysis\n");
  const auto before = snapshot(d);
  const std::vector<std::string> arguments = {
      "run",       "data.txt", "--results",     "res.txt", "--csv",          "res.csv",
      "--threads", "2",        "--spatial-lag", "3",       "--temporal-lag", "0",
      "--rows",    "1000",     "--columns",     "1000",    "--times",        "20"};
  std::vector<std::string> job = {"-n", "1", MPI_PROGRAM};
  job.insert(job.end(), arguments.begin(), arguments.end());
  job.insert(job.end(), {":", "-n", "1", "prlimit", "--data=50000000", MPI_PROGRAM});
  job.insert(job.end(), arguments.begin(), arguments.end());
  const RunResult r = mpirun_job(d, job);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = split_lines(r.errors);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("varnock-mpi: rank 1: cannot hold its band of rows ", 0), 0u)
      << r.errors;
  EXPECT_NE(lines.back().find(": out of memory"), std::string::npos) << r.errors;
  EXPECT_EQ(lines.size(), 1u) << r.errors;
  EXPECT_TRUE(snapshot(d) == before);
}

// Refusals end every rank with rank 0's one line and status 2, touching
// nothing: a bad option, and a command that is no batch run.
TEST(MpiRuns, RefusalsEndEveryRankTouchingNothing) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  const std::string d = example_directory(dir, "refused");
  const auto before = snapshot(d);
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"run", "severity.dat", "--pattern", "hexagon"}, "--pattern"},
      {{"plot", "res.csv", "--out", "figs"}, "varnock-mpi: only batch runs are distributed"},
      {{}, "varnock-mpi: only batch runs are distributed"},
  };
  for (const Case& c : cases) {
    const RunResult r = mpirun(d, 3, MPI_PROGRAM, c.arguments);
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(split_lines(r.errors).size(), 1u) << r.errors;
    EXPECT_NE(r.errors.find(c.line), std::string::npos) << r.errors;
    EXPECT_TRUE(snapshot(d) == before) << c.line;
  }
}

// A run-time error on rank 0 (the partials of a nearly singular correlation
// matrix, which no check before the run foresees) ends rank 0 with its
// number, as varnock run ends, and mpirun ends the waiting
// ranks: no hang, the same status. Both write their results file whole, so
// the file of an earlier run stays as it was.
TEST(MpiRuns, ARunTimeErrorOnRankZeroEndsEveryRankWithItsNumber) {
  SKIP_WITHOUT_MPI();
  TempDir dir;
  // A series that nearly repeats in time: the correlation matrix of its lag
  // variables is so nearly singular that the partials take the root of a
  // negative (207), which no check before the run foresees.
  std::string data;
  for (int t = 0; t < 6; ++t)
    data += t == 0 ? "1 5 2\n7 3 9.000001\n4 8 6\n\n" : "1 5 2\n7 3 9\n4 8 6\n\n";
  const std::vector<std::string> arguments = {"run", "big.dat", "--temporal-lag", "2",
                                              "--spatial-lag", "1", "--results", "res.txt"};
  for (const char* name : {"single", "mpi"}) {
    std::filesystem::create_directory(dir.path() + "/" + name);
    write_file(dir.path() + "/" + name + "/big.dat", data);
    write_file(dir.path() + "/" + name + "/res.txt", "an earlier run\n");
  }
  const RunResult alone = run_program_in(dir.path() + "/single", "", 60, VARNOCK_BINARY, arguments);
  ASSERT_EQ(alone.status, 207) << alone.errors;
  EXPECT_EQ(read_file(dir.path() + "/single/res.txt"), "an earlier run\n");
  const auto before = snapshot(dir.path() + "/mpi");
  const RunResult r = mpirun(dir.path() + "/mpi", 3, MPI_PROGRAM, arguments);
  EXPECT_EQ(r.status, 207) << r.errors;
  EXPECT_NE(r.errors.find("invalid floating-point operation"), std::string::npos) << r.errors;
  EXPECT_TRUE(snapshot(dir.path() + "/mpi") == before);
}

}  // namespace
}  // namespace varnock::testing
