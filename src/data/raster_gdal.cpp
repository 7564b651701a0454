// The GDAL side of the raster reader, built as a module of its own that the
// programs load only when they read a raster: GDAL and its many libraries
// cost the start of every other run nothing. Its two entries are the C
// functions at the end; raster_file.cpp loads them.
#include "data/raster_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "base/memory_size.h"

namespace varnock {
namespace {

// The drivers must be registered before GDAL can open anything; call_once keeps this to a single
// run even when threads arrive together.
void register_drivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's own messages are kept from standard error while the rasters are read;
// the last one is named in a refusal.
class QuietGdal {
 public:
  QuietGdal() {
    register_drivers();
    // The handler goes onto a stack that the destructor pops, so the object has to live in the
    // scope of the GDAL calls it covers, on the same thread.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Without the reset, last() could return a message left by an earlier, unrelated call.
    CPLErrorReset();
  }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
  static std::string last() {
    const char* message = CPLGetLastErrorMsg();
    return message != nullptr ? message : "";
  }
};

// GDAL's dataset handle is a void pointer, so a unique_ptr of void with this deleter owns it. A
// null handle, from a failed open, is never passed to GDALClose.
struct DatasetCloser {
  void operator()(void* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

[[noreturn]] void refuse(const std::string& name, const std::string& problem) {
  throw InputRefusal{quoted(name) + ": " + problem};
}

// The result is null when GDAL cannot open the name; the callers decide whether that is a refusal,
// a false or a reason to try another way.
Dataset open_raster(const std::string& name) {
  return Dataset(GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                            nullptr));
}

// The subdatasets of a multi-variable file: (dataset name, description).
std::vector<std::pair<std::string, std::string>> subdatasets(GDALDatasetH d) {
  std::vector<std::pair<std::string, std::string>> found;
  char** md = GDALGetMetadata(d, "SUBDATASETS");
  for (int k = 1;; ++k) {
    // GDAL numbers the entries from 1 (SUBDATASET_1_NAME, SUBDATASET_2_NAME), so the first number
    // without a name ends the list. A file without subdatasets ends it at once and gives an empty
    // result.
    const char* name = CSLFetchNameValue(md, ("SUBDATASET_" + std::to_string(k) + "_NAME").c_str());
    if (name == nullptr) break;
    const char* desc = CSLFetchNameValue(md, ("SUBDATASET_" + std::to_string(k) + "_DESC").c_str());
    // The metadata strings belong to the dataset; the copies stay valid after it is closed.
    found.emplace_back(name, desc != nullptr ? desc : "");
  }
  return found;
}

// The variable's part of a subdataset name (after the last colon).
std::string variable_of(const std::string& subdataset) {
  // The last colon is taken because earlier ones belong to the driver prefix or the path:
  // NETCDF:"pr.nc":Band1 gives Band1. A name without a colon is returned whole.
  const auto colon = subdataset.rfind(':');
  return colon == std::string::npos ? subdataset : subdataset.substr(colon + 1);
}

// The file's dataset, or the variable's where one is asked for or needed.
Dataset open_file(const std::string& name, const std::string& variable) {
  Dataset d = open_raster(name);
  if (!d) {
    const std::string why = QuietGdal::last();
    refuse(name, "not a raster GDAL reads" + (why.empty() ? std::string() : " (" + why + ")"));
  }
  const auto subs = subdatasets(d.get());
  if (!variable.empty()) {
    for (const auto& [sub, desc] : subs) {
      if (variable_of(sub) != variable) continue;
      // The variable is opened as a dataset of its own; the file's dataset closes when this
      // function returns.
      Dataset v = open_raster(sub);
      if (!v) refuse(sub, "GDAL cannot read it (" + QuietGdal::last() + ")");
      return v;
    }
    if (subs.empty()) {
      // A file of one variable names no subdatasets; its driver's own name
      // form reaches the variable (NETCDF:"file.nc":pr).
      GDALDriverH driver = GDALGetDatasetDriver(d.get());
      const std::string form = std::string(GDALGetDriverShortName(driver)) + ":\"" + name +
                               "\":" + variable;
      if (Dataset v = open_raster(form)) return v;
    }
    std::string names;
    for (const auto& [sub, desc] : subs)
      names += (names.empty() ? "" : ", ") + variable_of(sub);
    refuse(name, "no variable " + quoted(variable) +
                     (names.empty() ? std::string(" in it") : "; its variables are " + names));
  }
  // A container of several variables has no bands itself, so the user has to choose one. A file
  // with neither bands nor subdatasets passes through here and is refused in open_rasters.
  if (GDALGetRasterCount(d.get()) == 0 && !subs.empty()) {
    std::string names;
    for (const auto& [sub, desc] : subs)
      names += (names.empty() ? "" : ", ") + variable_of(sub);
    refuse(name, "holds several variables (" + names + "); name one with --variable NAME");
  }
  return d;
}

struct Georeferencing {
  bool has_transform = false;
  // In GDAL's order, x = t[0] + column * t[1] + row * t[2] and y = t[3] + column * t[4] + row *
  // t[5]. The initial values make x the column and y the row.
  double transform[6] = {0, 1, 0, 0, 0, 1};
  std::string projection;
};

Georeferencing georeferencing_of(GDALDatasetH d) {
  Georeferencing g;
  g.has_transform = GDALGetGeoTransform(d, g.transform) == CE_None;
  const char* wkt = GDALGetProjectionRef(d);
  // The text belongs to the dataset, so it is copied.
  g.projection = wkt != nullptr ? wkt : "";
  return g;
}

bool same_projection(const std::string& a, const std::string& b) {
  // Equal texts, two empty ones included, need no parsing. One coordinate system can also be
  // written as different texts, which OSRIsSame compares by meaning below; a text that cannot be
  // parsed counts as different.
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  OGRSpatialReferenceH sa = OSRNewSpatialReference(a.c_str());
  OGRSpatialReferenceH sb = OSRNewSpatialReference(b.c_str());
  const bool same = sa != nullptr && sb != nullptr && OSRIsSame(sa, sb) != 0;
  if (sa != nullptr) OSRDestroySpatialReference(sa);
  if (sb != nullptr) OSRDestroySpatialReference(sb);
  return same;
}

bool same_georeferencing(const Georeferencing& a, const Georeferencing& b) {
  if (a.has_transform != b.has_transform) return false;
  for (int k = 0; k < 6; ++k) {
    // The tolerance grows with the larger coefficient but never falls below 1e-9: an origin of
    // 4000000 may differ by 0.004, a cell width of 0.01 by 1e-9. Files written by different tools
    // can round their coefficients differently in the last digits.
    const double scale = std::max({std::fabs(a.transform[k]), std::fabs(b.transform[k]), 1.0});
    if (std::fabs(a.transform[k] - b.transform[k]) > 1e-9 * scale) return false;
  }
  return same_projection(a.projection, b.projection);
}

RasterGeometry geometry_of(const Georeferencing& g) {
  RasterGeometry geometry;
  const double* t = g.transform;
  // With a rotation term the cell sides do not follow the axes, so t[1] and t[5] alone would not
  // be the width and height.
  if (!g.has_transform || t[2] != 0 || t[4] != 0) return geometry;
  if (t[0] == 0 && t[1] == 1 && t[3] == 0 && t[5] == 1) return geometry;  // GDAL's default
  geometry.georeferenced = true;
  geometry.cell_width = std::fabs(t[1]);
  // t[5] is negative when the top row has the largest y, hence the absolute value.
  geometry.cell_height = std::fabs(t[5]);
  if (g.projection.empty()) return geometry;
  OGRSpatialReferenceH srs = OSRNewSpatialReference(g.projection.c_str());
  if (srs == nullptr) return geometry;
  char* units = nullptr;
  // A geographic system measures in angles such as degrees, a projected one in lengths such as
  // metres.
  if (OSRIsGeographic(srs)) {
    OSRGetAngularUnits(srs, &units);
  } else {
    OSRGetLinearUnits(srs, &units);
  }
  // The units text belongs to srs, so it must be copied before srs is destroyed and must not be
  // freed.
  if (units != nullptr) geometry.units = units;
  OSRDestroySpatialReference(srs);
  return geometry;
}

// The band handle belongs to its dataset and is valid only while that dataset stays open.
struct Source {
  std::string file;
  int band = 0;
  GDALRasterBandH handle = nullptr;
};

// Reads one band's rows first_row .. first_row + series.rows() - 1 by strips
// of its blocks' height straight into the time's values, then marks the cells
// that GDAL's mask or a NaN leaves out.
void read_band(const Source& source, LatticeSeries& series, int time, int first_row = 0) {
  const int columns = series.columns(), rows = series.rows();
  const bool f32 = series.value_type() == LatticeSeries::ValueType::BINARY32;
  // Only the pointer of the series' own type is non-null. GDAL then converts into that type
  // directly, with no second buffer.
  void* values = f32 ? static_cast<void*>(series.binary32_time(time))
                     : static_cast<void*>(series.binary64_time(time));
  const std::size_t value_size = f32 ? sizeof(float) : sizeof(double);
  int block_x = 0, block_y = 0;
  GDALGetBlockSize(source.handle, &block_x, &block_y);
  if (block_y < 1) block_y = 1;
  const int flags = GDALGetMaskFlags(source.handle);
  // A null mask here means that GDAL declares every cell valid; the second read of each strip is
  // then skipped and only NaN marks a cell missing.
  GDALRasterBandH mask = (flags & GMF_ALL_VALID) != 0 ? nullptr : GDALGetMaskBand(source.handle);
  std::vector<unsigned char> valid;
  const std::size_t first = series.index(time, 1, 1);
  // With 10 rows and blocks of 4, the strips start at rows 0, 4 and 8 and the last is cut to 2
  // rows. Strips as high as a block avoid going back to the same blocks for each row.
  for (int y0 = 0; y0 < rows; y0 += block_y) {
    const int height = std::min(block_y, rows - y0);
    // The offset is in bytes: row 4 of a float32 lattice of 3 columns starts at 4 * 3 * 4 = 48.
    // The casts come before the products so that a large raster does not overflow an int.
    char* strip = static_cast<char*>(values) +
                  static_cast<std::size_t>(y0) * static_cast<std::size_t>(columns) * value_size;
    // The buffer has the same width and height as the window read, so GDAL does not resample; the
    // two zeros ask for tightly packed values, as the series stores them.
    if (GDALRasterIO(source.handle, GF_Read, 0, first_row + y0, columns, height, strip, columns,
                     height, f32 ? GDT_Float32 : GDT_Float64, 0, 0) != CE_None) {
      refuse(source.file, "band " + std::to_string(source.band) + " cannot be read (" +
                              QuietGdal::last() + ")");
    }
    const std::size_t cells = static_cast<std::size_t>(height) * static_cast<std::size_t>(columns);
    if (mask != nullptr) {
      valid.resize(cells);
      if (GDALRasterIO(mask, GF_Read, 0, first_row + y0, columns, height, valid.data(), columns,
                       height, GDT_Byte, 0, 0) != CE_None) {
        refuse(source.file, "the mask of band " + std::to_string(source.band) +
                                " cannot be read (" + QuietGdal::last() + ")");
      }
    }
    // base is the strip's first cell in the whole series, whereas valid is indexed from the start
    // of the strip.
    const std::size_t base = first + static_cast<std::size_t>(y0) * static_cast<std::size_t>(columns);
    for (std::size_t k = 0; k < cells; ++k) {
      const double v = series.value_at(base + k);
      // This must follow the read of the strip, since marking a cell missing replaces its stored
      // value with a NaN. A cell holding the nodata number is caught by the mask, not by its
      // value.
      if ((mask != nullptr && valid[k] == 0) || std::isnan(v)) series.set_missing_at(base + k);
    }
  }
}

bool gdal_opens_as_raster(const std::string& name) {
  QuietGdal quiet;
  return static_cast<bool>(open_raster(name));
}

// The rasters opened and checked: their datasets, the source of each time,
// the lattice's size and value type, the first file's georeferencing.
struct OpenRasters {
  // Keeps the files open for as long as the handles in sources are used.
  std::vector<Dataset> datasets;
  std::vector<Source> sources;
  Georeferencing first_georeferencing;
  int rows = 0, columns = 0;
  LatticeSeries::ValueType type = LatticeSeries::ValueType::BINARY64;
};

OpenRasters open_rasters(const std::vector<std::string>& names, const RasterOptions& options) {
  std::vector<Dataset> datasets;
  std::vector<Source> sources;
  Georeferencing first_georeferencing;
  int rows = 0, columns = 0;
  bool all_float32 = true;
  for (std::size_t f = 0; f < names.size(); ++f) {
    const std::string& name = names[f];
    datasets.push_back(open_file(name, options.variable));
    GDALDatasetH d = datasets.back().get();
    const int count = GDALGetRasterCount(d);
    if (count == 0) refuse(name, "holds no raster band");
    const int x = GDALGetRasterXSize(d), y = GDALGetRasterYSize(d);
    const Georeferencing g = georeferencing_of(d);
    // The first file sets the size and georeferencing that each later file is compared with.
    if (f == 0) {
      rows = y;
      columns = x;
      first_georeferencing = g;
    } else if (x != columns || y != rows) {
      refuse(name, std::to_string(y) + " rows x " + std::to_string(x) + " columns; " +
                       quoted(names.front()) + " has " + std::to_string(rows) + " x " +
                       std::to_string(columns) + "; every raster of a series has the same size");
    } else if (!same_georeferencing(g, first_georeferencing)) {
      refuse(name, "another georeferencing (geotransform or coordinate system) than " +
                       quoted(names.front()) + "; every raster of a series covers the same cells");
    }
    // A fresh copy for each file: an empty option means every band of this file, and the files may
    // differ in their counts. Files of 2 and 3 bands then give 5 times.
    std::vector<int> bands = options.bands;
    if (bands.empty())
      for (int b = 1; b <= count; ++b)
        bands.push_back(b);
    for (int b : bands) {
      if (b < 1 || b > count) {
        refuse(name, "no band " + std::to_string(b) + "; it has " + std::to_string(count) +
                         (count == 1 ? " band" : " bands"));
      }
      GDALRasterBandH band = GDALGetRasterBand(d, b);
      if (GDALGetRasterBandXSize(band) != columns || GDALGetRasterBandYSize(band) != rows) {
        refuse(name, "band " + std::to_string(b) + " is not of the dataset's size");
      }
      // A single band of another type makes the whole series binary64, because binary32 cannot
      // hold every value of the wider types: the integer 16777217 would become 16777216.
      all_float32 = all_float32 && GDALGetRasterDataType(band) == GDT_Float32;
      // The order of these entries is the order of the times: time t is sources[t - 1].
      sources.push_back({name, b, band});
    }
  }
  OpenRasters open;
  // Moving hands over the open datasets without closing them, so the band handles in sources stay
  // valid.
  open.datasets = std::move(datasets);
  open.sources = std::move(sources);
  open.first_georeferencing = first_georeferencing;
  open.rows = rows;
  open.columns = columns;
  open.type = all_float32 ? LatticeSeries::ValueType::BINARY32 : LatticeSeries::ValueType::BINARY64;
  return open;
}

// The shape, files, bands and cell size of `open` in `raster`.
void describe(const OpenRasters& open, RasterData& raster) {
  raster.rows = open.rows;
  raster.columns = open.columns;
  raster.times = static_cast<int>(open.sources.size());
  raster.value_type = open.type;
  for (const Source& source : open.sources) {
    raster.files.push_back(source.file);
    raster.bands.push_back(source.band);
  }
  raster.geometry = geometry_of(open.first_georeferencing);
}

RasterData gdal_read_rasters(const std::vector<std::string>& names, const RasterOptions& options) {
  // Declared before the rasters, so it is destroyed after them and messages from closing the files
  // are silenced too.
  QuietGdal quiet;
  const OpenRasters open = open_rasters(names, options);
  const int rows = open.rows, columns = open.columns;
  const auto times = static_cast<int>(open.sources.size());
  const bool all_float32 = open.type == LatticeSeries::ValueType::BINARY32;
  const LatticeSeries::ValueType type = open.type;
  // Worked out in binary64, where the product cannot wrap around: 20000 x 20000 cells x 12 times
  // in float32 are 1.92e10 bytes, about 19.2 GB. The limit of 1e18 keeps the conversion to a
  // 64-bit size_t in range.
  const double bytes = static_cast<double>(rows) * columns * times * (all_float32 ? 4 : 8);
  if (bytes > 1e18 || !fits_in_memory(static_cast<std::size_t>(bytes))) {
    refuse(names.front(), std::to_string(rows) + " x " + std::to_string(columns) + " cells x " +
                              std::to_string(times) + " times need about " +
                              std::to_string(bytes / 1e9) + " GB, more than this machine's memory");
  }
  RasterData raster;
  // The allocation can fail even after the estimate passed, so its exceptions become a refusal
  // that names the file.
  try {
    raster.series = LatticeSeries(rows, columns, times, type);
  } catch (const std::exception&) {
    refuse(names.front(), "the lattice of " + std::to_string(rows) + " x " +
                              std::to_string(columns) + " x " + std::to_string(times) +
                              " cells cannot be held in memory");
  }
  for (int t = 1; t <= times; ++t)
    read_band(open.sources[t - 1], raster.series, t);
  describe(open, raster);
  return raster;
}

RasterData gdal_read_raster_rows(const std::vector<std::string>& names,
                                 const RasterOptions& options, int first_row, int end_row) {
  QuietGdal quiet;
  const OpenRasters open = open_rasters(names, options);
  RasterData raster;
  // Filled in before the window is looked at, so that an empty window still returns the shape,
  // files, bands and cell size.
  describe(open, raster);
  // The end is excluded, so end_row may equal the row count. The message counts from 1: the window
  // [2, 4) of a 3-row raster is reported as rows 3 to 4.
  if (first_row < 0 || end_row < first_row || end_row > open.rows) {
    refuse(names.front(), "has no rows " + std::to_string(first_row + 1) + " to " +
                              std::to_string(end_row) + "; it has " + std::to_string(open.rows));
  }
  // A series needs at least one row, so an empty window leaves the default one, of size 0.
  if (end_row == first_row) return raster;
  try {
    raster.series = LatticeSeries(end_row - first_row, open.columns, raster.times, open.type);
  } catch (const std::exception&) {
    refuse(names.front(), "rows " + std::to_string(first_row + 1) + " to " +
                              std::to_string(end_row) + " of " + std::to_string(raster.times) +
                              " times cannot be held in memory");
  }
  // Each band's blocks go from GDAL's cache once read: a window is read once,
  // and the cache would otherwise hold up to its limit beside the band.
  for (int t = 1; t <= raster.times; ++t) {
    // Row 1 of the series is row first_row (0-based) of the raster.
    read_band(open.sources[t - 1], raster.series, t, first_row);
    GDALFlushRasterCache(open.sources[t - 1].handle);
  }
  return raster;
}

}  // namespace

}  // namespace varnock

// The module's entries. A refusal is returned, not thrown, so that no
// exception crosses from the module into the program.
extern "C" __attribute__((visibility("default"))) int varnock_gdal_opens_as_raster(const std::string* name) {
  return varnock::gdal_opens_as_raster(*name) ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int varnock_gdal_read_rasters(const std::vector<std::string>* names,
                                         const varnock::RasterOptions* options,
                                         varnock::RasterData* raster, std::string* refusal) {
  // The result is assigned only when the read succeeds; after an exception the caller's raster is
  // as it was and refusal holds the text.
  try {
    *raster = varnock::gdal_read_rasters(*names, *options);
    return 1;
  } catch (const varnock::InputRefusal& e) {
    *refusal = e.message;
  } catch (const std::exception& e) {
    *refusal = e.what();
  }
  return 0;
}

extern "C" __attribute__((visibility("default"))) int varnock_gdal_read_raster_rows(
    const std::vector<std::string>* names, const varnock::RasterOptions* options, int first_row,
    int end_row, varnock::RasterData* raster, std::string* refusal) {
  try {
    *raster = varnock::gdal_read_raster_rows(*names, *options, first_row, end_row);
    return 1;
  } catch (const varnock::InputRefusal& e) {
    *refusal = e.message;
  } catch (const std::exception& e) {
    *refusal = e.what();
  }
  // Reached only from a handler above, so a 0 comes with the refusal's text set.
  return 0;
}
