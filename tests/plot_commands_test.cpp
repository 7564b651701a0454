// The figures through the command line of the built executable: `run --plot`,
// the interactive program's `--plot`, and `plot CSV --out DIR` drawing a run's
// figures again from its tidy CSV.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/profile.h"
#include "helpers/batch_support.h"
#include "helpers/run_binary.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(directory)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each figure as PNG, SVG and PDF, sorted.
std::vector<std::string> files_of(std::vector<std::string> figures) {
  std::vector<std::string> names;
  for (const std::string& figure : figures) {
    for (const char* ext : {".pdf", ".png", ".svg"})
      names.push_back(figure + ext);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text of a PDF as pdftotext reads it.
std::string pdf_text(const std::string& path) {
  std::string text;
  FILE* pipe = popen(("pdftotext -q '" + path + "' -").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  pclose(pipe);
  return text;
}

const std::vector<std::string> SPATIAL = {"run1_lattice_maps", "run1_spatial_correlograms"};
const std::vector<std::string> SPACE_TIME = {"run1_lattice_maps", "run1_space_time_coefficients",
                                             "run1_space_time_partials", "run1_space_time_z"};

class PlotCommands : public ::testing::Test {
 protected:
  PlotCommands() { write_file("data.txt", lattice_data(6, 5, 4)); }
  // Every figure in all three formats, to check each.
  RunResult run(std::vector<std::string> args, const std::string& input = "") {
    const bool command = !args.empty() && (args[0] == "run" || args[0] == "plot");
    if (command || std::find(args.begin(), args.end(), "--plot") != args.end()) {
      args.insert(args.begin() + (command ? 1 : 0), {"--format", "png,svg,pdf"});
    }
    return run_program_in(dir.path(), input, 60, VARNOCK_BINARY, args);
  }
  TempDir dir;
};

// Without --format the figures are PNG and PDF; --format picks any of the
// three, in any order and letter case, and the plot command takes it too.
TEST_F(PlotCommands, FormatsAsAsked) {
  auto figures = [&](std::vector<std::string> args) {
    std::filesystem::remove_all("figs");
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    return names_in("figs");
  };
  const std::vector<std::string> run = {"run",     "data.txt", "--temporal-lag", "0",
                                        "--results", "res.txt", "--csv",          "res.csv",
                                        "--plot",    "figs"};
  EXPECT_EQ(figures(run), (std::vector<std::string>{
                              "run1_lattice_maps.pdf", "run1_lattice_maps.png",
                              "run1_spatial_correlograms.pdf", "run1_spatial_correlograms.png"}));
  std::vector<std::string> svg = run;
  svg.insert(svg.end(), {"--format", "SVG"});
  EXPECT_EQ(figures(svg), (std::vector<std::string>{"run1_lattice_maps.svg",
                                                    "run1_spatial_correlograms.svg"}));
  EXPECT_EQ(figures({"plot", "res.csv", "--out", "figs", "--format", "pdf,png"}),
            (std::vector<std::string>{"run1_spatial_correlograms.pdf",
                                      "run1_spatial_correlograms.png"}));
}

// The lattice maps say which colour scale they use and what the colours show;
// a title of 80 characters is there whole, its last word too.
TEST_F(PlotCommands, LatticeMapsNameTheirScaleAndTransformation) {
  const std::string title = "Leaf spot severity on the fifteen by five plots of field B, assessed weekly WXYZ";
  ASSERT_EQ(title.size(), 80u);
  auto maps = [&](const std::vector<std::string>& more) {
    std::filesystem::remove_all("figs");
    std::vector<std::string> args = {"run",          "data.txt",   "--temporal-lag", "0",
                                     "--results",    "res.txt",    "--title",        title,
                                     "--transform", "sqrt",       "--plot",         "figs"};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string text = pdf_text("figs/run1_lattice_maps.pdf");
    for (char& c : text)
      if (c == '\n') c = ' ';
    return text;
  };
  const std::string per_time = maps({});
  EXPECT_NE(per_time.find("each time on its own colour scale"), std::string::npos) << per_time;
  EXPECT_NE(per_time.find("Analysed data (sqrt)"), std::string::npos) << per_time;
  EXPECT_NE(per_time.find("WXYZ"), std::string::npos) << per_time;
  const std::string common = maps({"--map-scale", "common"});
  EXPECT_NE(common.find("on one colour scale"), std::string::npos) << common;
  EXPECT_EQ(common.find("own colour scale"), std::string::npos) << common;
}

// cairo is loaded with the figures module when figures are drawn, and not at
// a start without figures (the dynamic loader names every library it loads).
TEST_F(PlotCommands, CairoIsLoadedOnlyWhenFiguresAreDrawn) {
  auto loaded = [&](const std::vector<std::string>& args) {
    const RunResult r = run_program_in(dir.path(), "", 60, VARNOCK_BINARY, args,
                                       [] { setenv("LD_DEBUG", "libs", 1); });
    EXPECT_EQ(r.status, 0) << r.errors.substr(r.errors.size() > 2000 ? r.errors.size() - 2000 : 0);
    return r.errors.find("libcairo.so") != std::string::npos;
  };
  EXPECT_FALSE(loaded({"--version"}));
  EXPECT_FALSE(loaded({"run", "data.txt", "--results", "res.txt", "--csv", "res.csv"}));
  EXPECT_TRUE(loaded({"run", "data.txt", "--results", "res.txt", "--plot", "figs"}));
  EXPECT_TRUE(loaded({"plot", "res.csv", "--out", "again"}));
}

TEST_F(PlotCommands, ABatchRunDrawsItsFiguresAndPlotDrawsThemAgainFromTheCsv) {
  struct Case {
    std::string temporal_lag;
    std::vector<std::string> figures;
  } cases[] = {{"0", SPATIAL}, {"2", SPACE_TIME}};
  for (const Case& c : cases) {
    SCOPED_TRACE("temporal lag " + c.temporal_lag);
    std::filesystem::remove_all("figs");
    std::filesystem::remove_all("again");
    const RunResult r = run({"run", "data.txt", "--temporal-lag", c.temporal_lag, "--results",
                             "res.txt", "--csv", "res.csv", "--plot", "figs"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(names_in("figs"), files_of(c.figures));

    const RunResult again = run({"plot", "res.csv", "--out", "again"});
    ASSERT_EQ(again.status, 0) << again.errors;
    // The same figures but the lattice maps, whose data the CSV does not hold.
    std::vector<std::string> drawn = c.figures;
    drawn.erase(drawn.begin());
    EXPECT_EQ(names_in("again"), files_of(drawn));
    EXPECT_NE(again.output.find("Lattice maps left out"), std::string::npos);
    for (const std::string& figure : drawn) {
      // Drawn from the same numbers: the same page.
      EXPECT_EQ(read_file("figs/" + figure + ".png").substr(16, 8),
                read_file("again/" + figure + ".png").substr(16, 8))
          << figure;
    }
  }
}

// The interactive program on the example data with the edition's defaults:
// the figures of the run after its analysis, and a line on the screen that
// says so. The answers: the file names, "n" to the listing, the Enter presses
// of the view-results line, the banner, the run summary, the statistics table,
// the analysis (purely spatial over 9 times: 9 partials pauses and the closing
// one; space-time: 3 pauses of the coefficients and one of the partials) and
// "End of Run", then "n" for no other run.
TEST_F(PlotCommands, TheInteractiveProgramDrawsEveryRunsFigures) {
  std::filesystem::copy_file(std::string(VARNOCK_SOURCE_DIR) + "/examples/severity.dat",
                             "severity.dat");
  const bool space_time = edition::DEFAULT_MAX_TEMP_LAG > 0;
  const int enters = 3 + 1 + (space_time ? 4 : 10) + 1;
  const std::string session =
      "severity.dat\nsev.out\nO\nn\n" + std::string(static_cast<std::size_t>(enters), '\n') + "n\n";
  const RunResult r = run({"--plot", "figs"}, session);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<std::string>& figures = space_time ? SPACE_TIME : SPATIAL;
  EXPECT_EQ(names_in("figs"), files_of(figures));
  EXPECT_NE(r.output.find("Figures of run 1 written to figs (" +
                          std::to_string(3 * figures.size()) + " files)."),
            std::string::npos);
}

// The permutation quantiles of the coefficients and of the partials reach the
// correlograms under their names, from the run and from its CSV.
TEST_F(PlotCommands, PermutationEnvelopesInTheCorrelograms) {
  const RunResult r =
      run({"run", "data.txt", "--temporal-lag", "0", "--permutations", "99", "--seed", "7",
           "--results", "res.txt", "--csv", "res.csv", "--plot", "figs"});
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(run({"plot", "res.csv", "--out", "again"}).status, 0);
  for (const char* dir : {"figs", "again"}) {
    const std::string text = pdf_text(std::string(dir) + "/run1_spatial_correlograms.pdf");
    for (const char* legend :
         {"permutation 2.5\u201397.5 %, autocorrelation", "permutation 2.5\u201397.5 %, partial"}) {
      EXPECT_NE(text.find(legend), std::string::npos) << dir << ": " << legend;
    }
  }
}

// A band is a null band: without permutations the correlograms draw none and
// their captions say so, and the heat maps show the tables' z; with
// permutations the envelopes are drawn, the heat maps show z_sim, and the
// captions name the null, the permutations and the seed. No band of standard
// deviations is left.
TEST_F(PlotCommands, NullBandsOnlyWithPermutations) {
  ASSERT_EQ(run({"run", "data.txt", "--temporal-lag", "2", "--results", "res.txt", "--plot",
                 "plain"})
                .status,
            0);
  ASSERT_EQ(run({"run", "data.txt", "--temporal-lag", "2", "--permutations", "99", "--seed", "7",
                 "--results", "res.txt", "--plot", "tested"})
                .status,
            0);
  for (const char* figure : {"coefficients", "partials"}) {
    const std::string plain = pdf_text(std::string("plain/run1_space_time_") + figure + ".pdf");
    const std::string tested = pdf_text(std::string("tested/run1_space_time_") + figure + ".pdf");
    EXPECT_NE(plain.find("no null band drawn (no permutations)"), std::string::npos) << figure;
    EXPECT_EQ(plain.find("permutation 2.5"), std::string::npos) << figure;
    EXPECT_NE(tested.find("permutation 2.5\u201397.5 %"), std::string::npos) << figure;
    EXPECT_NE(tested.find("99 permutations (null: series, seed 7)"), std::string::npos) << figure;
    for (const std::string& text : {plain, tested})
      EXPECT_EQ(text.find("1.96 sd"), std::string::npos) << figure;
  }
  const std::string plain_z = pdf_text("plain/run1_space_time_z.pdf");
  const std::string tested_z = pdf_text("tested/run1_space_time_z.pdf");
  EXPECT_NE(plain_z.find("z-statistics of the autocorrelation coefficients"), std::string::npos);
  EXPECT_NE(tested_z.find("z_sim of the autocorrelation coefficients"), std::string::npos);
  EXPECT_NE(tested_z.find("permutation p \u2264 0.05"), std::string::npos);
}

// A data matrix text of rows x columns x times of a smooth field, "NA" in
// rows 6 .. 15, columns 8 .. 20 at every time when `with_missing`.
std::string field_with_hole(int rows, int columns, int times, bool with_missing) {
  std::string text;
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        const bool hole = with_missing && r >= 6 && r <= 15 && c >= 8 && c <= 20;
        text += hole ? std::string("NA")
                     : std::to_string(50 + 20 * std::sin(r / 5.0 + t) * std::cos(c / 7.0));
        text += c == columns ? "\n" : " ";
      }
    }
    text += "\n";
  }
  return text;
}

// The pixels of a PNG in the neutral grey of missing cells.
long missing_grey_pixels(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  long grey = 0;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < cairo_image_surface_get_height(png); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < cairo_image_surface_get_width(png); ++x) {
        const std::uint32_t p = row[x];
        const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r == g && g == b && r >= 216 && r <= 218) ++grey;
      }
    }
  }
  cairo_surface_destroy(png);
  return grey;
}

// A run of the binary64 analysis, for its missing cells or for a spatial lag
// beyond the edition's limit, draws its lattice maps as well as its tables'
// figures: missing cells grey, with a key, only where there are some; and
// `plot` draws the correlograms again from its CSV of lags beyond 10.
TEST_F(PlotCommands, Binary64RunsDrawLatticeMapsWithTheirMissingCellsGrey) {
  struct Case {
    const char* name;
    bool missing;
  } cases[] = {{"missing cells", true}, {"spatial lag 15, no missing cell", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("figs");
    std::filesystem::remove_all("again");
    write_file("field.txt", field_with_hole(40, 30, 3, c.missing));
    const RunResult r =
        run({"run",           "field.txt", "--rows",    "40",      "--columns",      "30",
             "--times",       "3",         "--missing", "NA",      "--temporal-lag", "0",
             "--spatial-lag", "15",        "--results", "res.txt", "--csv",          "res.csv",
             "--plot",        "figs"});
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_NE(read_file("res.txt").find("Analysis             = binary64"), std::string::npos);
    EXPECT_EQ(names_in("figs"), files_of(SPATIAL));
    const std::string text = pdf_text("figs/run1_lattice_maps.pdf");
    for (const char* title : {"time 1", "time 2", "time 3"})
      EXPECT_NE(text.find(title), std::string::npos) << title;
    // The hole: 10 x 13 cells of 3 maps, each cell several pixels.
    const long grey = missing_grey_pixels("figs/run1_lattice_maps.png");
    if (c.missing) {
      EXPECT_NE(text.find("missing"), std::string::npos);
      EXPECT_GT(grey, 3 * 130 * 16);
    } else {
      EXPECT_EQ(text.find("missing"), std::string::npos);
      EXPECT_LT(grey, 200);
    }

    const RunResult again = run({"plot", "res.csv", "--out", "again"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(names_in("again"), files_of({"run1_spatial_correlograms"}));
    EXPECT_NE(pdf_text("again/run1_spatial_correlograms.pdf").find("15"), std::string::npos);
  }
}

// A lattice taller than the page can show is averaged down: the maps' images
// in the PDF have fewer rows than the lattice and no more than the page's
// pixels, and their columns keep the lattice's proportions.
TEST_F(PlotCommands, LatticeMapsOfLargeLatticesHaveThePagesPixelsAtMost) {
  write_file("tall.txt", field_with_hole(2400, 30, 1, false));
  const RunResult r =
      run({"run", "tall.txt", "--rows", "2400", "--columns", "30", "--times", "1", "--temporal-lag",
           "0", "--spatial-lag", "2", "--results", "res.txt", "--plot", "figs"});
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string list;
  FILE* pipe = popen("pdfimages -list figs/run1_lattice_maps.pdf", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    list.append(buffer, n);
  pclose(pipe);
  // "page num type width height ...", after two heading lines.
  std::istringstream lines(list);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  int images = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0, num = 0, width = 0, height = 0;
    std::string type;
    fields >> page >> num >> type >> width >> height;
    if (type != "image") continue;
    ++images;
    EXPECT_LT(height, 2400);
    EXPECT_LE(height, 1800);
    EXPECT_GT(height, 600) << "one map has most of the page's height";
    EXPECT_NEAR(static_cast<double>(height) / width, 2400.0 / 30, 2400.0 / 30 * 0.1);
  }
  EXPECT_EQ(images, 1) << list;
}

TEST_F(PlotCommands, PlotHelpNamesItsArguments) {
  const RunResult r = run({"plot", "--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"CSV_FILE", "--out DIR"})
    EXPECT_NE(r.output.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace varnock::testing
