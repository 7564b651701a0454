/*
 * Looks up the raster reader's functions by name in a module loaded on demand and calls them
 * through pointers kept in function statics. Those that read report failure as a zero return with
 * a message, which is thrown from here as an InputRefusal.
 */
#include "data/raster_file.h"

#include "base/loadable_module.h"

namespace varnock {
namespace {

constexpr const char* MODULE = "libvarnock_gdal.so";

template <typename Entry>
Entry entry(const char* symbol) {
  std::string error;
  void* found = module_entry(MODULE, symbol, error);
  if (found == nullptr) {
    throw InputRefusal{"rasters are read through GDAL, whose module cannot be loaded (" + error +
                       ")"};
  }
  // Nothing checks this cast: each caller's pointer type must match the signature of the module's
  // function.
  return reinterpret_cast<Entry>(found);
}

}  // namespace

bool opens_as_raster(const std::string& name) {
  using Opens = int (*)(const std::string*);
  // Looked up once: after a failed load the null stays, and later calls answer false without
  // another try.
  static const Opens opens = [] {
    try {
      return entry<Opens>("varnock_gdal_opens_as_raster");
    } catch (const InputRefusal&) {
      return static_cast<Opens>(nullptr);
    }
  }();
  return opens != nullptr && opens(&name) != 0;
}

RasterData read_rasters(const std::vector<std::string>& names, const RasterOptions& options) {
  using Read = int (*)(const std::vector<std::string>*, const RasterOptions*, RasterData*,
                       std::string*);
  // If the initialiser throws, the static stays unset and the next call looks again.
  static const Read read = entry<Read>("varnock_gdal_read_rasters");
  RasterData raster;
  std::string refusal;
  if (read(&names, &options, &raster, &refusal) == 0) throw InputRefusal{refusal};
  return raster;
}

RasterData read_raster_rows(const std::vector<std::string>& names, const RasterOptions& options,
                            int first_row, int end_row) {
  using Read = int (*)(const std::vector<std::string>*, const RasterOptions*, int, int, RasterData*,
                       std::string*);
  static const Read read = entry<Read>("varnock_gdal_read_raster_rows");
  RasterData raster;
  std::string refusal;
  if (read(&names, &options, first_row, end_row, &raster, &refusal) == 0) {
    throw InputRefusal{refusal};
  }
  return raster;
}

std::string raster_place(const RasterData& raster, const LatticeSeries& s, std::size_t i) {
  const std::size_t per_time = s.cells_per_time();
  // With 2 x 3 cells per time, i = 10 gives t = 1, row 4 / 3 + 1 = 2 and column 10 % 3 + 1 = 2.
  const std::size_t t = i / per_time;
  return "\"" + raster.files[t] + "\", band " + std::to_string(raster.bands[t]) + ", row " +
         std::to_string((i % per_time) / s.columns() + 1) + ", column " +
         std::to_string(i % s.columns() + 1);
}

}  // namespace varnock
