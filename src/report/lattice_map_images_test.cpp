#include "report/lattice_map_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "report/lattice_map_layout.h"

namespace varnock {
namespace {

// A seeded series of R x C x T with a block of rows 3 .. 9, columns 4 .. 12
// missing at every time (wide enough to empty whole pixels) and scattered
// cells missing at time 2.
LatticeSeries field(int R, int C, int T, LatticeSeries::ValueType type) {
  LatticeSeries s(R, C, T, type);
  std::mt19937_64 random(20);
  std::uniform_real_distribution<double> value(-40.0, 90.0);
  for (int t = 1; t <= T; ++t) {
    for (int r = 1; r <= R; ++r) {
      for (int c = 1; c <= C; ++c) {
        s.set_value(t, r, c, value(random));
        if ((r >= 3 && r <= 9 && c >= 4 && c <= 12) || (t == 2 && (r * 7 + c) % 11 == 0))
          s.set_missing(t, r, c);
      }
    }
  }
  return s;
}

// The block mean written plainly: pixel i takes the cells r (0-based) with
// i <= r * pixels / cells < i + 1, that is ceil(i * cells / pixels) up to
// ceil((i + 1) * cells / pixels) - 1.
int first_cell(int i, int cells, int pixels) {
  return (i * cells + pixels - 1) / pixels;
}

struct PlainPixel {
  double mean;
  std::uint32_t count;
};

PlainPixel plain_pixel(const LatticeSeries& s, int t, int i, int j, int rows, int columns) {
  double sum = 0;
  std::uint32_t count = 0;
  for (int r = first_cell(i, s.rows(), rows); r < first_cell(i + 1, s.rows(), rows); ++r) {
    for (int c = first_cell(j, s.columns(), columns); c < first_cell(j + 1, s.columns(), columns);
         ++c) {
      if (!s.present(t, r + 1, c + 1)) continue;
      sum += s.value(t, r + 1, c + 1);
      ++count;
    }
  }
  return {count == 0 ? std::nan("") : sum / count, count};
}

TEST(LatticeMapImages, PixelsAreTheMeansOfTheirBlocksPresentCells) {
  int grey_pixels = 0;
  for (auto type : {LatticeSeries::ValueType::BINARY64, LatticeSeries::ValueType::BINARY32}) {
    const LatticeSeries s = field(37, 23, 2, type);
    struct Size {
      int rows, columns;
    } sizes[] = {{7, 5}, {12, 23}, {37, 4}, {1, 1}};
    for (const Size& size : sizes) {
      for (int t = 1; t <= 2; ++t) {
        SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.columns) + ", time " +
                     std::to_string(t));
        const LatticeImage image = series_map_image(s, t, size.rows, size.columns);
        EXPECT_EQ(image.time, t);
        ASSERT_EQ(image.rows, size.rows);
        ASSERT_EQ(image.columns, size.columns);
        EXPECT_EQ(image.missing, s.cells_per_time() - s.present_count(t));
        ASSERT_EQ(image.values.size(), static_cast<std::size_t>(size.rows * size.columns));
        ASSERT_EQ(image.present.size(), image.values.size());
        for (int i = 0; i < size.rows; ++i) {
          for (int j = 0; j < size.columns; ++j) {
            const PlainPixel want = plain_pixel(s, t, i, j, size.rows, size.columns);
            const std::size_t k = static_cast<std::size_t>(i * size.columns + j);
            EXPECT_EQ(image.present[k], want.count) << i << ", " << j;
            if (want.count == 0) {
              ++grey_pixels;
              EXPECT_TRUE(std::isnan(image.values[k])) << "an all-missing block is grey";
            } else {
              EXPECT_NEAR(image.values[k], want.mean, 1e-12 * 90) << i << ", " << j;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(grey_pixels, 0) << "the fixture empties some whole block";
}

TEST(LatticeMapImages, AtTheLatticesSizeTheImageIsItsValues) {
  const LatticeSeries s = field(9, 14, 2, LatticeSeries::ValueType::BINARY32);
  const LatticeImage image = series_map_image(s, 2, 9, 14);
  ASSERT_EQ(image.values.size(), 9u * 14u);
  EXPECT_TRUE(image.present.empty());
  for (int r = 1; r <= 9; ++r) {
    for (int c = 1; c <= 14; ++c) {
      const double v = image.values[static_cast<std::size_t>((r - 1) * 14 + (c - 1))];
      if (s.present(2, r, c)) {
        EXPECT_EQ(v, s.value(2, r, c));
      } else {
        EXPECT_TRUE(std::isnan(v));
      }
    }
  }
}

// A reduction of a reduction weighs each pixel by its present cells, so that
// it gives the means of the present cells of the larger blocks: halving 24 x
// 24 cells twice is the same as quartering them once, missing cells and all.
// (Unweighted means of the pixels differ wherever a block has missing cells.)
TEST(LatticeMapImages, AReducedImageKeepsTheMeansOfThePresentCells) {
  const LatticeSeries s = field(24, 24, 2, LatticeSeries::ValueType::BINARY64);
  for (int t = 1; t <= 2; ++t) {
    const LatticeImage once = series_map_image(s, t, 6, 6);
    const LatticeImage twice = reduced_image(series_map_image(s, t, 12, 12), 6, 6);
    const LatticeImage from_cells = reduced_image(series_map_image(s, t, 24, 24), 6, 6);
    for (const LatticeImage* image : {&twice, &from_cells}) {
      EXPECT_EQ(image->present, once.present);
      EXPECT_EQ(image->missing, once.missing);
      for (std::size_t k = 0; k < once.values.size(); ++k) {
        if (std::isnan(once.values[k])) {
          EXPECT_TRUE(std::isnan(image->values[k])) << k;
        } else {
          EXPECT_NEAR(image->values[k], once.values[k], 1e-12 * 90) << k;
        }
      }
    }
  }
}

// One pixel a cell while the page can show every cell; beyond that no more
// pixels than the largest page (16 x 12 inches at 150 dpi) holds for the
// maps, in the lattice's proportions.
TEST(LatticeMapImages, ImagesHaveNoMorePixelsThanThePageShows) {
  const PixelGrid small = map_pixel_bound(60, 80, 12);
  EXPECT_EQ(small.rows, 60);
  EXPECT_EQ(small.columns, 80);
  const PixelGrid one = map_pixel_bound(4000, 4000, 1);
  EXPECT_LT(one.rows, 1800);
  EXPECT_LT(one.columns, 2400);
  EXPECT_GT(one.rows, 1000) << "one map takes most of the page";
  EXPECT_NEAR(one.rows, one.columns, 1);
  const PixelGrid fifty = map_pixel_bound(4000, 4000, 50);
  EXPECT_LT(fifty.rows * 50, 2400 * 1800);
  // Cells stay square: a tall lattice keeps its proportions.
  const PixelGrid tall = map_pixel_bound(3000, 400, 1);
  EXPECT_LT(tall.rows, 1800);
  EXPECT_LT(tall.columns, 400);
  EXPECT_NEAR(static_cast<double>(tall.rows) / tall.columns, 7.5, 0.1);
}

}  // namespace
}  // namespace varnock
