// Rasters through GDAL (any format it reads: GeoTIFF, netCDF, ...) as a
// lattice series: the bands are the times, those of the first file in band
// order, then those of the next file; every band of the same size, and every
// file of the same georeferencing. Raster row 1 (GDAL's first line) is lattice
// row 1, the top row. A cell that GDAL's mask marks invalid (the nodata value,
// an alpha or mask band) or that holds a NaN is missing.
//
// GDAL is loaded only when a raster is read: the reading itself is in a
// module of its own (libvarnock_gdal.so, beside the programs).
#pragma once

#include <string>
#include <vector>

#include "data/input_refusal.h"
#include "data/lattice_series.h"

namespace varnock {

struct RasterOptions {
  std::vector<int> bands;  // the bands of each file, from 1, in order; empty: every band
  std::string variable;    // the variable (subdataset) of a multi-variable file; empty: none
};

// The cell size where the rasters are georeferenced (a geotransform without
// rotation): the width and height of a cell in the coordinate system's units.
struct RasterGeometry {
  bool georeferenced = false;
  double cell_width = 0;
  double cell_height = 0;
  std::string units;  // "metre", "degree", ...; empty when the rasters have no coordinate system
};

struct RasterData {
  LatticeSeries series;  // binary32 when every band is float32, binary64 otherwise
  // The lattice the rasters make (`series` may hold a window of its rows).
  int rows = 0, columns = 0, times = 0;
  LatticeSeries::ValueType value_type = LatticeSeries::ValueType::BINARY64;
  RasterGeometry geometry;
  // The file and band of each time, for naming a cell.
  std::vector<std::string> files;
  std::vector<int> bands;
};

// Whether GDAL opens `name` (a file or a dataset name such as
// NETCDF:"file.nc":pr) as a raster; false also when GDAL's module cannot be
// loaded.
bool opens_as_raster(const std::string& name);

// Reads the rasters into one series, each band by its blocks straight into the
// series' storage. Throws InputRefusal for a name GDAL cannot open as a raster,
// GDAL's module that cannot be loaded, a file without the variable or the
// band asked for, a multi-variable file
// without a variable named, bands of different sizes, files of different
// georeferencing, and a lattice that does not fit in memory.
RasterData read_rasters(const std::vector<std::string>& names, const RasterOptions& options);

// A window of rows of the rasters: rows [first_row, end_row) of the lattice
// (0-based) of every time, read straight into `series`, a series of those
// rows; the checks and the rest of RasterData as read_rasters makes them.
// An empty window (first_row == end_row) reads no value: the lattice's shape,
// the files and bands, the cell size. Throws InputRefusal as read_rasters
// does, and for a window that GDAL cannot read.
RasterData read_raster_rows(const std::vector<std::string>& names, const RasterOptions& options,
                            int first_row, int end_row);

// "\"may.tif\", band 1, row 3, column 4": where cell i of the raster's
// series (`series`, which may have been moved out of `raster`) stands.
std::string raster_place(const RasterData& raster, const LatticeSeries& series, std::size_t i);

}  // namespace varnock
