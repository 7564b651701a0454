#include "run/plot_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/exit_status.h"
#include "helpers/scripted_console.h"

namespace varnock {
namespace {

// Output and error lines of one call.
struct Call {
  int status = 0;
  std::string out, errors;
};

Call plot(const std::string& csv, const std::string& dir) {
  char *out = nullptr, *errors = nullptr;
  std::size_t out_size = 0, errors_size = 0;
  std::FILE* o = open_memstream(&out, &out_size);
  std::FILE* e = open_memstream(&errors, &errors_size);
  Call call;
  FigureSettings every_format;
  every_format.formats = {"png", "svg", "pdf"};
  call.status = plot_from_csv(csv, dir, o, e, every_format);
  std::fclose(o);
  std::fclose(e);
  call.out = out;
  call.errors = errors;
  std::free(out);
  std::free(errors);
  return call;
}

const char* CSV =
    "run,analysis,time,temporal_lag,spatial_lag,statistic,value\n"
    "1,spatial,1,,0,coefficient,1\n"
    "1,spatial,1,,1,coefficient,0.25\n"
    "1,spatial,1,,0,z,2\n"
    "1,spatial,1,,1,z,0.5\n"
    "2,space_time,,1,0,coefficient,0.6\n"
    "2,space_time,,1,0,z,6\n"
    "2,space_time,,1,0,partial,0.6\n"
    "2,space_time,,1,0,partial_z,6\n";

class PlotCommand : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(PlotCommand, TheFiguresOfEveryRunWithoutTheLatticeMaps) {
  testing::write_file("results.csv", CSV);
  const Call call = plot("results.csv", "figs");
  EXPECT_EQ(call.status, 0);
  EXPECT_EQ(call.errors, "");
  EXPECT_NE(call.out.find("run 1 (1): 3 files in figs\nrun 2 (2): 9 files in figs\n"), std::string::npos);
  EXPECT_NE(call.out.find("Lattice maps left out"), std::string::npos);
  for (const char* name : {"run1_spatial_correlograms.png", "run2_space_time_coefficients.svg",
                           "run2_space_time_partials.pdf", "run2_space_time_z.png"}) {
    EXPECT_TRUE(std::filesystem::exists(std::string("figs/") + name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("figs/run1_lattice_maps.png"));
}

TEST_F(PlotCommand, ACsvThatCannotBeReadIsRefused) {
  testing::write_file("bad.csv", "run,analysis\n1,spatial\n");
  testing::write_file("aspatial.csv",
                      "run,analysis,time,temporal_lag,spatial_lag,statistic,value\n"
                      "1,aspatial,1,,,mean,2\n");
  struct Case {
    const char* csv;
    const char* message;
  } cases[] = {
      {"missing.csv", "\"missing.csv\": cannot be read (No such file or directory)"},
      {"bad.csv", "\"bad.csv\", line 1: the header has no column \"time\""},
      {"aspatial.csv", "\"aspatial.csv\": no rows of the spatial or space-time analysis"},
  };
  for (const Case& c : cases) {
    const Call call = plot(c.csv, "figs");
    EXPECT_EQ(call.status, 2) << c.csv;
    EXPECT_NE(call.errors.find(c.message), std::string::npos) << call.errors;
    EXPECT_EQ(call.errors.find('\n'), call.errors.size() - 1) << "one line";
  }
  EXPECT_FALSE(std::filesystem::exists("figs"));
}

TEST_F(PlotCommand, AFigureThatCannotBeWritten) {
  testing::write_file("results.csv", CSV);
  testing::write_file("figs", "a file");
  const Call call = plot("results.csv", "figs");
  EXPECT_EQ(call.status, EXIT_CANNOT_WRITE);
  EXPECT_NE(call.errors.find("cannot make the directory figs"), std::string::npos);
}

}  // namespace
}  // namespace varnock
