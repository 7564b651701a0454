// Fuzz target: the data matrix file reader. The first three bytes choose the
// lattice (rows, columns, times, each 1..20); the rest is the file. The reader
// must read every value or stop with invalid numeric format (106) or an
// overflow (205), and never read past the file or loop.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/data_matrix_file.h"
#include "fuzz_stops.h"

using varnock::DataMatrixFile;
using varnock::FuzzStop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int rows = 1 + data[0] % 20, columns = 1 + data[1] % 20, times = 1 + data[2] % 20;
  static const std::string path = "/tmp/varnock-fuzz-" + std::to_string(getpid()) + ".dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data + 3, 1, size - 3, f);
  std::fclose(f);

  DataMatrixFile file;
  file.bind(path, nullptr);
  try {
    file.reset();
    for (int t = 0; t < times; ++t) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          long double v = file.read_real();
          if (!std::isfinite(v)) std::abort();  // an infinity must have been refused
        }
        file.skip_line();
      }
    }
  } catch (const FuzzStop& stop) {
    if (stop.number != 106 && stop.number != 205) std::abort();
  }
  return 0;
}
