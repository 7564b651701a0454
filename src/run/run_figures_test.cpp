#include "run/run_figures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/scripted_console.h"
#include "run/run_driver.h"

namespace varnock {
namespace {

// Whole runs in-process with a figure directory: the parameters as set here,
// "n" to the listing's question, then Enter at every pause.
class RunFigures : public testing::ProgramTest {
 protected:
  void run(const std::string& data, int rows, int columns, int times) {
    testing::write_file("data.txt", data);
    p.FILENAME = "data.txt";
    p.IN_FILE.bind("data.txt", &p.keyboard);
    p.ROWS = static_cast<std::int16_t>(rows);
    p.COLUMNS = static_cast<std::int16_t>(columns);
    p.MAX_TIME = static_cast<std::int16_t>(times);
    p.MAX_TEMP_LAG = 0;
    p.TRANSFORM_CODE = 0;
    p.WT_CHOICE = 1;
    console.add_input("n\n" + std::string(60, '\n'));
    ASSERT_TRUE(one_run(p));
  }
  bool written(const std::string& name) { return std::filesystem::exists("figs/" + name); }
};

// The worked example of the purely spatial analysis: a 4 x 4 lattice whose
// every row is 1 2 3 4, across rows, spatial lag order 1: coefficients 1.0000
// and 0.8944, z-statistics 2.3094 and 1.6681 in the report, and so in the
// figures' model.
TEST_F(RunFigures, TheFiguresShowTheNumbersOfTheReport) {
  p.PLOT_DIR = "figs";
  p.FIGURE_SETTINGS.formats = {"png", "svg", "pdf"};
  p.CHPROX = 5;
  p.MAX_SPACE_LAG = 1;
  run("1 2 3 4\n1 2 3 4\n1 2 3 4\n1 2 3 4\n", 4, 4, 1);
  const FigureModel& m = p.FIGURES.model();
  EXPECT_EQ(m.run, 1);
  EXPECT_EQ(m.source, "data.txt");
  ASSERT_EQ(m.profiles.size(), 1u);
  const LagSeries& r = *find_series(m.profiles[0].coefficients, "coefficient");
  const LagSeries& z = *find_series(m.profiles[0].coefficients, "z");
  EXPECT_NEAR(r[1], 0.8944, 5e-5);
  EXPECT_NEAR(z[0], 2.3094, 5e-5);
  EXPECT_NEAR(z[1], 1.6681, 5e-5);
  ASSERT_EQ(m.lattices.size(), 1u);
  EXPECT_EQ(m.lattices[0].values,
            (std::vector<double>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  for (const char* name : {"run1_lattice_maps.png", "run1_spatial_correlograms.pdf"})
    EXPECT_TRUE(written(name)) << name;
  EXPECT_NE(console.output().find("Figures of run 1 written to figs (6 files)."),
            std::string::npos);
}

// One cell never varies within a time; the spatial lag order is held at 0.
TEST_F(RunFigures, ALatticeOfOneCell) {
  p.PLOT_DIR = "figs";
  p.FIGURE_SETTINGS.formats = {"png", "svg", "pdf"};
  run("3\n5\n", 1, 1, 2);
  EXPECT_EQ(p.FIGURES.model().no_variation, (std::vector<int>{1, 2}));
  EXPECT_TRUE(written("run1_lattice_maps.svg"));
  EXPECT_TRUE(written("run1_spatial_correlograms.svg"));
}

TEST_F(RunFigures, NoneWithoutAFigureDirectory) {
  run("3\n5\n", 1, 1, 2);
  EXPECT_FALSE(std::filesystem::exists("figs"));
  EXPECT_EQ(console.output().find("Figures"), std::string::npos);
}

// Figures that cannot be written are reported, and the run ends as usual.
TEST_F(RunFigures, AFailureIsReportedAndTheRunGoesOn) {
  testing::write_file("figs", "not a directory");
  p.PLOT_DIR = "figs/run";
  p.FIGURE_SETTINGS.formats = {"png", "svg", "pdf"};
  run("3\n5\n", 1, 1, 2);
  EXPECT_NE(console.output().find("Figures not written: cannot make the directory figs/run"),
            std::string::npos);
  EXPECT_NE(console.output().find("End of Run."), std::string::npos);
}

}  // namespace
}  // namespace varnock
