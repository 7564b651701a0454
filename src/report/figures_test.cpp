#include "report/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "helpers/scripted_console.h"
#include "report/colour_maps.h"
#include "report/figure_files.h"

namespace varnock {
namespace {

using testing::read_file;

// A purely spatial model over `times` times and lags 0 .. L: coefficient
// 0.6 / l at lag l >= 1 with the z of a 100-cell lattice (sd 0.1), partials
// half the coefficients with sd 0.1 as well.
FigureModel spatial_model(int times, int L, const std::vector<int>& no_variation = {}) {
  FigureModel m;
  m.settings.formats = {"png", "svg", "pdf"};
  m.run = 1;
  m.title = "Test field";
  m.source = "test.dat";
  m.parameters = {{"rows", "4"}, {"columns", "3"}, {"times", "1"}, {"pattern", "rook"}};
  m.analysis = Analysis::SPATIAL;
  m.max_spatial_lag = L;
  m.no_variation = no_variation;
  for (int t = 1; t <= times; ++t) {
    LagProfile& profile = m.profile(t, 0);
    if (!m.varies(t)) continue;
    for (int l = 0; l <= L; ++l) {
      const double r = l == 0 ? 1.0 : 0.6 / l;
      set_lag_value(profile.coefficients["coefficient"], l, r);
      set_lag_value(profile.coefficients["z"], l, r / 0.1);
      set_lag_value(profile.partials["partial"], l, r / 2);
      set_lag_value(profile.partials["partial_z"], l, r / 2 / 0.1);
    }
  }
  return m;
}

void add_lattices(FigureModel& m, int rows, int columns, int times) {
  m.rows = rows;
  m.columns = columns;
  for (int t = 1; t <= times; ++t) {
    LatticeImage image;
    image.time = t;
    for (int k = 0; k < rows * columns; ++k)
      image.values.push_back(m.varies(t) ? t + 0.1 * k : 2.0);
    m.lattices.push_back(image);
  }
  m.barriers = {{1, 0.5}};
}

// A space-time model of temporal lag orders 1 .. K and spatial lag orders
// 0 .. L, with permutation quantiles for both tables.
FigureModel space_time_model(int K, int L) {
  FigureModel m;
  m.settings.formats = {"png", "svg", "pdf"};
  m.analysis = Analysis::SPACE_TIME;
  m.max_spatial_lag = L;
  m.max_temporal_lag = K;
  for (int k = 1; k <= K; ++k) {
    LagProfile& profile = m.profile(0, k);
    for (int l = 0; l <= L; ++l) {
      const double r = 0.8 / (k + l), partial = (l % 2 == 0 ? 0.3 : -0.3) / k;
      set_lag_value(profile.coefficients["coefficient"], l, r);
      set_lag_value(profile.coefficients["z"], l, r / (0.05 * k));
      set_lag_value(profile.coefficients["perm_q025"], l, -0.08);
      set_lag_value(profile.coefficients["perm_q975"], l, 0.09);
      set_lag_value(profile.partials["partial"], l, partial);
      set_lag_value(profile.partials["partial_z"], l, partial / 0.04);
      set_lag_value(profile.partials["partial_perm_q025"], l, -0.07);
      set_lag_value(profile.partials["partial_perm_q975"], l, 0.07);
    }
  }
  return m;
}

// The width and height in the IHDR chunk, after checking the PNG signature.
std::pair<long, long> png_size(const std::string& path) {
  const std::string png = read_file(path);
  EXPECT_GE(png.size(), 24u) << path;
  if (png.size() < 24) return {0, 0};
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
  EXPECT_EQ(png.substr(12, 4), "IHDR") << path;
  auto u32 = [&](std::size_t at) {
    long v = 0;
    for (std::size_t i = 0; i < 4; ++i)
      v = v * 256 + static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {u32(16), u32(20)};
}

bool svg_well_formed(const std::string& path) {
  const std::string command =
      "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" + path + "'";
  return std::system(command.c_str()) == 0;
}

// The text of a PDF as pdftotext reads it.
std::string pdf_text(const std::string& path) {
  const std::string command = "pdftotext -q '" + path + "' -";
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  pclose(pipe);
  return text;
}

struct Expected {
  std::string figure;
  long width, height;
};

void expect_figures(const std::vector<std::string>& written, const std::string& dir,
                    const std::vector<Expected>& expected) {
  std::vector<std::string> names;
  for (const std::string& path : written)
    names.push_back(std::filesystem::path(path).filename().string());
  std::vector<std::string> wanted;
  for (const Expected& e : expected) {
    for (const char* ext : {".png", ".svg", ".pdf"})
      wanted.push_back(e.figure + ext);
  }
  std::sort(names.begin(), names.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(names, wanted);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.figure);
    const std::string base = dir + "/" + e.figure;
    EXPECT_EQ(png_size(base + ".png"), std::make_pair(e.width, e.height));
    EXPECT_TRUE(svg_well_formed(base + ".svg"));
    EXPECT_EQ(read_file(base + ".pdf").substr(0, 5), "%PDF-");
  }
}

class Figures : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// Pages: 8 x 6 inches at 150 dpi is 1200 x 900 pixels. Purely spatial panels
// stand in a grid of ceil(sqrt(n)) columns of about 2.6 x 2 inches, with 0.8
// and 1.6 inches for the frame: 20 times make 5 x 4 panels on 13.8 x 9.6
// inches, 2070 x 1440 pixels. The z heat maps of K rows take 2 + 2 (0.45 +
// 0.47 K) inches, at least 4.5: 4.78 inches for K = 2, 717 pixels.
TEST_F(Figures, EveryFigureOfASpatialRun) {
  FigureModel m = spatial_model(3, 3, {2});
  add_lattices(m, 4, 3, 3);
  expect_figures(write_figures(m, "out"), "out",
                 {{"run1_lattice_maps", 1200, 900}, {"run1_spatial_correlograms", 1200, 900}});
}

TEST_F(Figures, EveryFigureOfASpaceTimeRun) {
  FigureModel m = space_time_model(2, 3);
  m.run = 7;
  add_lattices(m, 4, 3, 5);
  expect_figures(write_figures(m, "figures/deeper"), "figures/deeper",
                 {{"run7_lattice_maps", 1200, 900},
                  {"run7_space_time_coefficients", 1200, 900},
                  {"run7_space_time_partials", 1200, 900},
                  {"run7_space_time_z", 1200, 717}});
  EXPECT_NE(pdf_text("figures/deeper/run7_space_time_coefficients.pdf")
                .find("permutation 2.5\u201397.5 %"),
            std::string::npos);
}

TEST_F(Figures, ManyPanelsMakeABiggerPage) {
  expect_figures(write_figures(spatial_model(20, 10), "out"), "out",
                 {{"run1_spatial_correlograms", 2070, 1440}});
}

// Many lags: heat map cells too small for their value show only its colour,
// and the lag orders 0 .. 60 are labelled on a round step (no odd order
// beyond 1 is labelled on any step from 2 up); more than seven temporal lag orders
// share a graded colour scale with a legend entry for every other one.
TEST_F(Figures, ManyLagsAreDrawnWithoutCrowding) {
  FigureModel few = space_time_model(3, 3);
  write_figures(few, "few");
  // Temporal lag 1, spatial lag 0: z = 0.8 / (0.05 x 1) = 16.
  EXPECT_NE(pdf_text("few/run1_space_time_z.pdf").find("16.00"), std::string::npos);
  const std::string few_legend = pdf_text("few/run1_space_time_coefficients.pdf");
  for (const char* entry : {"temporal lag 1", "temporal lag 2", "temporal lag 3"})
    EXPECT_NE(few_legend.find(entry), std::string::npos) << entry;

  FigureModel many = space_time_model(12, 60);
  write_figures(many, "many");
  const std::string z = pdf_text("many/run1_space_time_z.pdf");
  EXPECT_EQ(z.find("16.00"), std::string::npos) << "no cell labels";
  for (const char* label : {"\n10\n", "\n20\n", "\n60\n"})
    EXPECT_NE(z.find(label), std::string::npos) << label;
  for (const char* label : {"\n53\n", "\n57\n", "\n59\n"})
    EXPECT_EQ(z.find(label), std::string::npos) << label;
  const std::string legend = pdf_text("many/run1_space_time_coefficients.pdf");
  EXPECT_NE(legend.find("dark to light with the temporal lag order"), std::string::npos);
  for (const char* entry : {"temporal lag 1\n", "temporal lag 3\n", "temporal lag 11\n"})
    EXPECT_NE(legend.find(entry), std::string::npos) << entry;
  for (const char* entry : {"temporal lag 2\n", "temporal lag 12\n"})
    EXPECT_EQ(legend.find(entry), std::string::npos) << entry;
}

// A page holds so many maps and panels: beyond that the first times are
// drawn and the caption says how many of how many.
TEST_F(Figures, ThePageShowsTheFirstTimesWhenItCannotHoldThemAll) {
  FigureModel m = spatial_model(200, 2);
  add_lattices(m, 25, 25, 200);
  m.lattice_times = 200;
  write_figures(m, "out");
  const std::string panels = pdf_text("out/run1_spatial_correlograms.pdf");
  EXPECT_NE(panels.find("the first 144 of 200 times"), std::string::npos);
  EXPECT_NE(panels.find("time 144\n"), std::string::npos);
  EXPECT_EQ(panels.find("time 145\n"), std::string::npos);

  const std::string maps = pdf_text("out/run1_lattice_maps.pdf");
  std::smatch first;
  ASSERT_TRUE(std::regex_search(maps, first, std::regex("the first (\\d+) of 200 times")));
  const int shown = std::stoi(first[1]);
  EXPECT_GT(shown, 20);
  EXPECT_LT(shown, 200);
  EXPECT_NE(maps.find("time " + std::to_string(shown) + "\n"), std::string::npos);
  EXPECT_EQ(maps.find("time " + std::to_string(shown + 1) + "\n"), std::string::npos);
}

TEST_F(Figures, ATimeWithoutVariationKeepsItsLabelledPanel) {
  FigureModel m = spatial_model(3, 3, {2});
  add_lattices(m, 4, 3, 3);
  write_figures(m, "out");
  const std::string panels = pdf_text("out/run1_spatial_correlograms.pdf");
  for (const char* label : {"time 1", "time 2", "time 3", "no variation: not computed"})
    EXPECT_NE(panels.find(label), std::string::npos) << label;
  EXPECT_NE(pdf_text("out/run1_lattice_maps.pdf").find("time 2\nno variation"), std::string::npos);
}

// A 1 x 1 lattice has no spatial lag above 0 and never varies within a time.
TEST_F(Figures, ALatticeOfOneCell) {
  FigureModel m = spatial_model(2, 0, {1, 2});
  add_lattices(m, 1, 1, 2);
  m.barriers.clear();
  expect_figures(write_figures(m, "out"), "out",
                 {{"run1_lattice_maps", 1200, 900}, {"run1_spatial_correlograms", 1200, 900}});
  const std::string panels = pdf_text("out/run1_spatial_correlograms.pdf");
  EXPECT_NE(panels.find("time 2"), std::string::npos);
  EXPECT_NE(panels.find("no variation"), std::string::npos);
  EXPECT_NE(pdf_text("out/run1_lattice_maps.pdf").find("time 1\nno variation"), std::string::npos);
}

TEST_F(Figures, AnUnwritableDirectoryIsAnError) {
  testing::write_file("plain", "a file");
  EXPECT_THROW(write_figures(spatial_model(1, 1), "plain/figures"), FigureError);
}

// The SVG paths of a figure: the style and the coordinates of each.
struct SvgPath {
  std::string style;
  std::vector<double> xy;
  bool closed;
};

std::vector<SvgPath> svg_paths(const std::string& svg) {
  std::vector<SvgPath> paths;
  const std::regex path_element("<path style=\"([^\"]*)\" d=\"([^\"]*)\"");
  const std::regex number("-?[0-9.]+(e-?[0-9]+)?");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path_element);
       it != std::sregex_iterator(); ++it) {
    SvgPath p{(*it)[1], {}, false};
    const std::string d = (*it)[2];
    p.closed = d.find('Z') != std::string::npos;
    for (auto n = std::sregex_iterator(d.begin(), d.end(), number); n != std::sregex_iterator();
         ++n)
      p.xy.push_back(std::stod(n->str()));
    paths.push_back(p);
  }
  return paths;
}

// Whether a style fills with `c` (cairo writes rgb(r%,g%,b%)).
bool fills_with(const std::string& style, Colour c) {
  std::smatch m;
  if (!std::regex_search(style, m, std::regex("fill:rgb\\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\\)"))) {
    return false;
  }
  return std::abs(std::stod(m[1]) - c.r * 100) < 0.05 &&
         std::abs(std::stod(m[2]) - c.g * 100) < 0.05 &&
         std::abs(std::stod(m[3]) - c.b * 100) < 0.05;
}

// One panel with coefficients 0.5, -1, 0.25 and 1 at lags 1 .. 4: the axis runs
// from -1 to 1, so its ticks are -1, -0.5, 0, 0.5 and 1, and the marker of a
// value v lies at y(0) + v (y(1) - y(0)).
TEST_F(Figures, MarkersStandAtTheirValuesBetweenTheTicks) {
  FigureModel m;
  m.settings.formats = {"png", "svg", "pdf"};
  m.analysis = Analysis::SPATIAL;
  m.max_spatial_lag = 4;
  LagProfile& profile = m.profile(1, 0);
  const std::vector<double> values = {0.5, -1.0, 0.25, 1.0};
  set_lag_value(profile.coefficients["coefficient"], 0, 1.0);
  set_lag_value(profile.coefficients["z"], 0, 100.0);
  for (int l = 1; l <= 4; ++l) {
    set_lag_value(profile.coefficients["coefficient"], l, values[l - 1]);
    set_lag_value(profile.coefficients["z"], l, values[l - 1] / 0.05);
    set_lag_value(profile.partials["partial"], l, 0.1);
    set_lag_value(profile.partials["partial_z"], l, 1.0);
  }
  write_figures(m, "out");
  const std::vector<SvgPath> paths = svg_paths(read_file("out/run1_spatial_correlograms.svg"));

  // The ticks of the vertical axis: short horizontal strokes.
  std::vector<double> ticks;
  const double tick_length = 3 * 150.0 / 72;
  for (const SvgPath& p : paths) {
    if (p.closed || p.xy.size() != 4 || p.style.find("fill:none") == std::string::npos) continue;
    if (p.xy[1] == p.xy[3] && std::abs(std::abs(p.xy[0] - p.xy[2]) - tick_length) < 0.01) {
      ticks.push_back(p.xy[1]);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  ASSERT_EQ(ticks.size(), 5u);
  const double y_one = ticks.front(), y_minus_one = ticks.back();
  const double y_zero = (y_one + y_minus_one) / 2;
  EXPECT_NEAR(ticks[2], y_zero, 0.01);

  // The coefficients' markers inside the panel, in the order of their lags.
  std::vector<std::pair<double, double>> markers;
  for (const SvgPath& p : paths) {
    if (!p.closed || !fills_with(p.style, series_colour(0))) continue;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i + 1 < p.xy.size(); i += 2) {
      x0 = std::min(x0, p.xy[i]);
      x1 = std::max(x1, p.xy[i]);
      y0 = std::min(y0, p.xy[i + 1]);
      y1 = std::max(y1, p.xy[i + 1]);
    }
    const double cy = (y0 + y1) / 2;
    if (cy >= y_one - 1 && cy <= y_minus_one + 1) markers.push_back({(x0 + x1) / 2, cy});
  }
  std::sort(markers.begin(), markers.end());
  ASSERT_EQ(markers.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_NEAR(markers[i].second, y_zero + values[i] * (y_one - y_zero), 1.0);
    if (i > 0) {
      EXPECT_GT(markers[i].first, markers[i - 1].first);
    }
  }
}

}  // namespace
}  // namespace varnock
