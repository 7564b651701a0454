/*
 * Writes small GeoTIFF and netCDF files with GDAL itself and reads them back through the raster
 * functions, comparing shapes, values, missing cells and refusal messages. The cell values encode
 * band, row and column, so a swapped axis or a wrong band order shows up as a wrong number. The
 * netCDF test is skipped where GDAL was built without that driver.
 */
#include "data/raster_file.h"

#include <cmath>
#include <string>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include "data/input_refusal.h"
#include "helpers/test_files.h"

namespace varnock {
namespace {

// A GeoTIFF made by GDAL: `bands` bands of rows x columns values
// value(band, row, column), 30 m cells in UTM zone 33N, with `nodata` set
// when it is not NaN.
void make_tiff(const std::string& path, int rows, int columns, int bands, GDALDataType type,
               double (*value)(int, int, int), double nodata = NAN) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  GDALDatasetH d = GDALCreate(driver, path.c_str(), columns, rows, bands, type, nullptr);
  ASSERT_NE(d, nullptr);
  // Origin x, cell width, rotation, origin y, rotation, cell height. The height is negative
  // because y falls from one row to the next when the top row comes first.
  double transform[6] = {500000, 30, 0, 4000000, 0, -30};
  GDALSetGeoTransform(d, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 32633);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(d, wkt);
  // GDAL allocated the text, so it is released with GDAL's own function once the projection is
  // set.
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  std::vector<double> buffer(static_cast<std::size_t>(rows) * columns);
  for (int b = 1; b <= bands; ++b) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        buffer[r * columns + c] = value(b, r + 1, c + 1);
    GDALRasterBandH band = GDALGetRasterBand(d, b);
    if (!std::isnan(nodata)) GDALSetRasterNoDataValue(band, nodata);
    // GDAL converts the binary64 buffer to the band's own type here. A failed ASSERT leaves only
    // this helper, not the test that called it.
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, columns, rows, buffer.data(), columns, rows,
                           GDT_Float64, 0, 0),
              CE_None);
  }
  // Closing writes out what GDAL still holds in memory; a test that read the file before this
  // could see it incomplete.
  GDALClose(d);
}

// Band 2, row 3, column 4 gives 234.25. The quarter is exact in binary32 too, so the tests can
// compare with strict equality.
double plain(int b, int r, int c) {
  return 100.0 * b + 10.0 * r + c + 0.25;
}
double with_holes(int b, int r, int c) {
  if (b == 2 && r == 1 && c == 3) return -9999;  // the nodata value
  // A NaN differs from the nodata value of -9999, so this cell exercises the separate NaN check of
  // the reader.
  if (b == 1 && r == 3 && c == 2) return NAN;
  return plain(b, r, c);
}

TEST(RasterFile, BandsAreTheTimesTopRowFirstWithNodataAndNanMissing) {
  testing::TestDirectory dir;
  const std::string path = dir.path() + "/two.tif";
  make_tiff(path, 3, 4, 2, GDT_Float32, with_holes, -9999);
  const RasterData raster = read_rasters({path}, {});
  const LatticeSeries& s = raster.series;
  ASSERT_EQ(s.rows(), 3);
  ASSERT_EQ(s.columns(), 4);
  ASSERT_EQ(s.times(), 2);
  EXPECT_EQ(s.value_type(), LatticeSeries::ValueType::BINARY32);
  EXPECT_EQ(s.value(1, 1, 1), 111.25);
  EXPECT_EQ(s.value(2, 3, 4), 234.25);
  EXPECT_FALSE(s.present(2, 1, 3));
  EXPECT_FALSE(s.present(1, 3, 2));
  EXPECT_EQ(s.missing_count(), 2u);
  EXPECT_TRUE(raster.geometry.georeferenced);
  EXPECT_EQ(raster.geometry.cell_width, 30.0);
  EXPECT_EQ(raster.geometry.cell_height, 30.0);
  EXPECT_EQ(raster.geometry.units, "metre");
  // The index is ((2 - 1) * 3 + 0) * 4 + 2 = 14, and 14 / 12 = 1 picks the second entry of files
  // and bands.
  EXPECT_EQ(raster_place(raster, s, s.index(2, 1, 3)), "\"" + path + "\", band 2, row 1, column 3");
}

TEST(RasterFile, AWindowOfRowsHoldsThoseRowsOfEveryTime) {
  testing::TestDirectory dir;
  const std::string path = dir.path() + "/two.tif";
  make_tiff(path, 3, 4, 2, GDT_Float32, with_holes, -9999);
  // Rows 2 and 3 (0-based 1 to 3): the NaN of band 1, row 3 is missing; the
  // nodata cell of band 2, row 1 lies outside the window.
  const RasterData window = read_raster_rows({path}, {}, 1, 3);
  // The description covers the whole lattice of 3 rows, while the series below holds just the 2
  // rows of the window.
  EXPECT_EQ(window.rows, 3);
  EXPECT_EQ(window.columns, 4);
  EXPECT_EQ(window.times, 2);
  EXPECT_EQ(window.value_type, LatticeSeries::ValueType::BINARY32);
  const LatticeSeries& s = window.series;
  ASSERT_EQ(s.rows(), 2);
  ASSERT_EQ(s.columns(), 4);
  ASSERT_EQ(s.times(), 2);
  for (int t = 1; t <= 2; ++t)
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 4; ++c) {
        // Row 2 of the window is row 3 of the lattice, where the NaN is; a NaN compares unequal
        // even to itself.
        if (t == 1 && r == 2 && c == 2) continue;
        EXPECT_EQ(s.value(t, r, c), plain(t, r + 1, c)) << t << " " << r << " " << c;
      }
  EXPECT_FALSE(s.present(1, 2, 2));
  EXPECT_EQ(s.missing_count(), 1u);
  // The file is listed once for each time, not once for each file.
  EXPECT_EQ(window.files, (std::vector<std::string>{path, path}));
  EXPECT_EQ(window.bands, (std::vector<int>{1, 2}));
  EXPECT_TRUE(window.geometry.georeferenced);

  // An empty window: the shape alone.
  const RasterData shape = read_raster_rows({path}, {}, 0, 0);
  EXPECT_EQ(shape.rows, 3);
  EXPECT_EQ(shape.times, 2);
  EXPECT_EQ(shape.series.size(), 0u);
  // Rows 2 to 4 (0-based, end excluded) reach past the lattice's 3 rows.
  EXPECT_THROW(read_raster_rows({path}, {}, 2, 4), InputRefusal);
}

TEST(RasterFile, SeveralFilesAreTheTimesInOrderAndBandsCanBePicked) {
  testing::TestDirectory dir;
  const std::string a = dir.path() + "/a.tif", b = dir.path() + "/b.tif";
  make_tiff(a, 2, 2, 3, GDT_Float64, plain);
  // A Float64 file beside an Int16 one: not every band is float32, so the series has to be
  // binary64.
  make_tiff(b, 2, 2, 3, GDT_Int16, plain);
  RasterOptions options;
  // The picked order holds within each file, so the times are a's band 3, a's band 1, b's band 3,
  // b's band 1.
  options.bands = {3, 1};
  const RasterData raster = read_rasters({a, b}, options);
  const LatticeSeries& s = raster.series;
  ASSERT_EQ(s.times(), 4);
  EXPECT_EQ(s.value_type(), LatticeSeries::ValueType::BINARY64);
  EXPECT_EQ(s.value(1, 2, 1), 321.25);
  EXPECT_EQ(s.value(2, 2, 1), 121.25);
  EXPECT_EQ(s.value(3, 2, 1), 321.0);  // Int16 keeps the whole part
  EXPECT_EQ(raster.bands, (std::vector<int>{3, 1, 3, 1}));
  EXPECT_TRUE(s.all_present());
}

TEST(RasterFile, RefusesWhatCannotBeOneSeries) {
  testing::TestDirectory dir;
  const std::string a = dir.path() + "/a.tif", small = dir.path() + "/small.tif";
  make_tiff(a, 2, 3, 1, GDT_Float64, plain);
  // Both files have 6 cells, so only a comparison of rows and columns, not of cell counts, tells
  // them apart.
  make_tiff(small, 3, 2, 1, GDT_Float64, plain);
  const std::string text = dir.path() + "/words.txt";
  testing::write_file(text, "no raster here\n");
  struct Case {
    std::vector<std::string> names;
    std::vector<int> bands;
    std::string message;
  };
  const Case cases[] = {
      {{a, small}, {},
       "\"" + small + "\": 3 rows x 2 columns; \"" + a +
           "\" has 2 x 3; every raster of a series has the same size"},
      {{a}, {2}, "\"" + a + "\": no band 2; it has 1 band"},
  };
  for (const Case& c : cases) {
    RasterOptions options;
    options.bands = c.bands;
    try {
      read_rasters(c.names, options);
      // Reached only when the read did not throw; without it a missing refusal would pass
      // unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const InputRefusal& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
  try {
    read_rasters({text}, {});
    ADD_FAILURE() << "a text file";
  } catch (const InputRefusal& e) {
    // rfind from position 0 tests for a prefix: GDAL's own message may follow in brackets, and its
    // wording is not fixed here.
    EXPECT_EQ(e.message.rfind("\"" + text + "\": not a raster GDAL reads", 0), 0u) << e.message;
  }
}

TEST(RasterFile, NetCdfVariableByNameOrByGdalsDatasetName) {
  testing::TestDirectory dir;
  const std::string nc = dir.path() + "/pr.nc";
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("netCDF");
  if (driver == nullptr) GTEST_SKIP() << "GDAL without netCDF";
  GDALDatasetH d = GDALCreate(driver, nc.c_str(), 3, 2, 2, GDT_Float32, nullptr);
  ASSERT_NE(d, nullptr);
  std::vector<float> values = {1, 2, 3, 4, 5, 6};
  for (int b = 1; b <= 2; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(d, b);
    // 6 is the last of the values, so row 2, column 3 is the one missing cell.
    GDALSetRasterNoDataValue(band, 6);
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, 3, 2, values.data(), 3, 2, GDT_Float32, 0, 0),
              CE_None);
  }
  GDALClose(d);
  RasterOptions options;
  options.variable = "Band1";
  // The same variable is reached in two ways: named in the options, or as part of the dataset name
  // with no options.
  for (const RasterData& raster :
       {read_rasters({nc}, options), read_rasters({"NETCDF:\"" + nc + "\":Band1"}, {})}) {
    // GDAL writes each band of a new netCDF file as a variable of its own.
    ASSERT_EQ(raster.series.rows(), 2);
    ASSERT_EQ(raster.series.columns(), 3);
    // Two bands were written, but each became its own variable, so one variable gives one time.
    ASSERT_EQ(raster.series.times(), 1);
    EXPECT_EQ(raster.series.value(1, 2, 1), 4.0);
    EXPECT_EQ(raster.series.missing_count(), 1u);  // 6 is the nodata value
  }
  for (const std::string variable : {"", "tas"}) {
    options.variable = variable;
    try {
      read_rasters({nc}, options);
      ADD_FAILURE() << "variable " << variable;
    } catch (const InputRefusal& e) {
      EXPECT_EQ(e.message, "\"" + nc + "\": " +
                               (variable.empty() ? "holds several variables (Band1, Band2); name "
                                                   "one with --variable NAME"
                                                 : "no variable \"tas\"; its variables are "
                                                   "Band1, Band2"));
    }
  }
}

}  // namespace
}  // namespace varnock
