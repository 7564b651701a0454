#include "run/mpi_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

namespace varnock {
namespace {

constexpr int BAND_TAG = 2;
constexpr int SUMS_TAG = 3;
// The most elements of one message: MPI counts are int.
constexpr std::size_t CHUNK = std::size_t{1} << 26;

template <typename T>
MPI_Datatype mpi_type();
template <>
MPI_Datatype mpi_type<double>() {
  return MPI_DOUBLE;
}
template <>
MPI_Datatype mpi_type<float>() {
  return MPI_FLOAT;
}
template <>
MPI_Datatype mpi_type<std::uint8_t>() {
  return MPI_UINT8_T;
}

template <typename T>
void send_all(const MpiWorld& world, const T* data, std::size_t n, int to, int tag) {
  for (std::size_t done = 0; done < n; done += CHUNK) {
    const int count = static_cast<int>(std::min(CHUNK, n - done));
    check_mpi(MPI_Send(data + done, count, mpi_type<T>(), to, tag, world.comm()), "sending a band");
  }
}

template <typename T>
void receive_all(const MpiWorld& world, T* data, std::size_t n, int from, int tag) {
  for (std::size_t done = 0; done < n; done += CHUNK) {
    const int count = static_cast<int>(std::min(CHUNK, n - done));
    check_mpi(
        MPI_Recv(data + done, count, mpi_type<T>(), from, tag, world.comm(), MPI_STATUS_IGNORE),
        "receiving a band");
  }
}

// The shape that rank 0 sends before the bands.
struct Shape {
  std::int64_t rows, columns, times, binary32, masked, block_rows, halo;
};

// The rows [first, end) of one time: contiguous in the series' storage.
std::size_t row_offset(const LatticeSeries& s, int row) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(s.columns());
}

void send_window(const MpiWorld& world, const LatticeSeries& series, RowRange window, int to) {
  const std::size_t n = row_offset(series, window.count());
  const std::size_t from = row_offset(series, window.first);
  for (int t = 1; t <= series.times(); ++t) {
    if (series.value_type() == LatticeSeries::ValueType::BINARY64) {
      send_all(world, series.binary64_time(t) + from, n, to, BAND_TAG);
    } else {
      send_all(world, series.binary32_time(t) + from, n, to, BAND_TAG);
    }
    if (!series.all_present()) send_all(world, series.present_time(t) + from, n, to, BAND_TAG);
  }
}

// Copies (rank 0's own band) or receives the window's rows of every time.
void fill_window(const MpiWorld& world, const LatticeSeries* whole, RowRange window, bool masked,
                 LatticeSeries& band) {
  const std::size_t n = band.cells_per_time();
  std::vector<std::uint8_t> flags(masked ? n : 0);
  for (int t = 1; t <= band.times(); ++t) {
    if (whole != nullptr) {
      const std::size_t from = row_offset(*whole, window.first);
      if (band.value_type() == LatticeSeries::ValueType::BINARY64) {
        std::memcpy(band.binary64_time(t), whole->binary64_time(t) + from, n * sizeof(double));
      } else {
        std::memcpy(band.binary32_time(t), whole->binary32_time(t) + from, n * sizeof(float));
      }
      if (masked) std::memcpy(flags.data(), whole->present_time(t) + from, n);
    } else {
      if (band.value_type() == LatticeSeries::ValueType::BINARY64) {
        receive_all(world, band.binary64_time(t), n, 0, BAND_TAG);
      } else {
        receive_all(world, band.binary32_time(t), n, 0, BAND_TAG);
      }
      if (masked) receive_all(world, flags.data(), n, 0, BAND_TAG);
    }
    const std::size_t base = static_cast<std::size_t>(t - 1) * n;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] == 0) band.set_missing_at(base + i);
    }
  }
}

}  // namespace

std::string cause_of(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "out of memory";
  // A thread refused its stack: the system's memory or its limit of threads.
  const auto* system = dynamic_cast<const std::system_error*>(&e);
  if (system != nullptr && system->code() == std::errc::resource_unavailable_try_again)
    return "cannot start a thread (out of memory or at the limit of threads)";
  const std::string what = e.what();
  return what.empty() ? std::string("failed") : what;
}

ScatteredBands scatter_bands(const MpiWorld& world, const LatticeSeries* series, int block_rows,
                             int halo) {
  Shape shape{};
  if (world.rank() == 0) {
    shape = {series->rows(),
             series->columns(),
             series->times(),
             series->value_type() == LatticeSeries::ValueType::BINARY32,
             !series->all_present(),
             block_rows,
             halo};
  }
  check_mpi(MPI_Bcast(&shape, 7, MPI_INT64_T, 0, world.comm()), "sending the lattice's shape");
  ScatteredBands out{BandLayout(static_cast<int>(shape.rows), static_cast<int>(shape.block_rows),
                                static_cast<int>(shape.halo), world.size()),
                     Band{}};
  Band& band = out.band;
  band.rows = out.layout.rows_of(world.rank());
  band.window = out.layout.window_of(world.rank());

  // Every rank makes room for its band before any value travels.
  std::string cause;
  if (!band.window.empty()) {
    try {
      band.series = LatticeSeries(
          band.window.count(), static_cast<int>(shape.columns), static_cast<int>(shape.times),
          shape.binary32 ? LatticeSeries::ValueType::BINARY32 : LatticeSeries::ValueType::BINARY64);
    } catch (const std::exception& e) {
      cause = "cannot hold its band of rows " + std::to_string(band.window.first + 1) + " to " +
              std::to_string(band.window.end) + ": " + cause_of(e);
    }
  }
  const RankFailure failure = world.agree(cause);
  if (failure.failed()) throw DistributedFailure(failure);

  if (world.rank() == 0) {
    for (int r = 1; r < world.size(); ++r) {
      const RowRange w = out.layout.window_of(r);
      if (!w.empty()) send_window(world, *series, w, r);
    }
  }
  if (!band.window.empty()) {
    fill_window(world, world.rank() == 0 ? series : nullptr, band.window, shape.masked != 0,
                band.series);
  }
  return out;
}

std::vector<double> gather_block_sums(const MpiWorld& world, const BandLayout& layout,
                                      std::size_t width, const std::vector<double>& mine) {
  std::vector<double> all;
  if (world.rank() != 0) {
    send_all(world, mine.data(), mine.size(), 0, SUMS_TAG);
    return all;
  }
  all.resize(static_cast<std::size_t>(layout.blocks()) * width);
  std::copy(mine.begin(), mine.end(), all.begin());
  for (int r = 1; r < world.size(); ++r) {
    const RowRange b = layout.blocks_of(r);
    receive_all(world, all.data() + static_cast<std::size_t>(b.first) * width,
                static_cast<std::size_t>(b.count()) * width, r, SUMS_TAG);
  }
  return all;
}

void gather_series(const MpiWorld& world, const BandLayout& layout, const Band& band, int columns,
                   int times, bool binary64, LatticeSeries* whole_series) {
  // Whether any band has a missing cell.
  int masked = band.window.empty() || band.series.all_present() ? 0 : 1;
  check_mpi(MPI_Allreduce(MPI_IN_PLACE, &masked, 1, MPI_INT, MPI_MAX, world.comm()),
            "gathering the series");
  const auto C = static_cast<std::size_t>(columns);
  if (world.rank() != 0) {
    if (band.rows.empty()) return;
    const std::size_t from = static_cast<std::size_t>(band.rows.first - band.window.first) * C;
    const std::size_t n = static_cast<std::size_t>(band.rows.count()) * C;
    for (int t = 1; t <= times; ++t) {
      if (binary64) {
        send_all(world, band.series.binary64_time(t) + from, n, 0, BAND_TAG);
      } else {
        send_all(world, band.series.binary32_time(t) + from, n, 0, BAND_TAG);
      }
      if (masked) {
        std::vector<std::uint8_t> flags(n, 1);
        if (const std::uint8_t* p = band.series.present_time(t)) {
          std::copy(p + from, p + from + n, flags.begin());
        }
        send_all(world, flags.data(), n, 0, BAND_TAG);
      }
    }
    return;
  }
  LatticeSeries& whole = *whole_series;
  std::vector<std::uint8_t> flags;
  for (int r = 0; r < world.size(); ++r) {
    const RowRange rows = layout.rows_of(r);
    if (rows.empty()) continue;
    const std::size_t at = static_cast<std::size_t>(rows.first) * C;
    const std::size_t n = static_cast<std::size_t>(rows.count()) * C;
    flags.assign(n, 1);
    for (int t = 1; t <= times; ++t) {
      if (r == 0) {
        const std::size_t from = static_cast<std::size_t>(band.rows.first - band.window.first) * C;
        if (binary64) {
          std::copy_n(band.series.binary64_time(t) + from, n, whole.binary64_time(t) + at);
        } else {
          std::copy_n(band.series.binary32_time(t) + from, n, whole.binary32_time(t) + at);
        }
        if (const std::uint8_t* p = band.series.present_time(t)) {
          std::copy(p + from, p + from + n, flags.begin());
        }
      } else {
        if (binary64) {
          receive_all(world, whole.binary64_time(t) + at, n, r, BAND_TAG);
        } else {
          receive_all(world, whole.binary32_time(t) + at, n, r, BAND_TAG);
        }
        if (masked) receive_all(world, flags.data(), n, r, BAND_TAG);
      }
      const std::size_t base = static_cast<std::size_t>(t - 1) * layout.rows() * C + at;
      for (std::size_t i = 0; i < n; ++i) {
        if (flags[i] == 0) whole.set_missing_at(base + i);
      }
    }
  }
}

std::vector<double> gather_in_rank_order(const MpiWorld& world,
                                         const std::vector<std::size_t>& items_of,
                                         std::size_t width, const std::vector<double>& mine) {
  std::vector<double> all;
  if (world.rank() != 0) {
    send_all(world, mine.data(), mine.size(), 0, SUMS_TAG);
    return all;
  }
  std::size_t total = 0;
  for (const std::size_t n : items_of)
    total += n;
  all.resize(total * width);
  std::copy(mine.begin(), mine.end(), all.begin());
  std::size_t at = items_of[0] * width;
  for (int r = 1; r < world.size(); ++r) {
    const std::size_t n = items_of[static_cast<std::size_t>(r)] * width;
    receive_all(world, all.data() + at, n, r, SUMS_TAG);
    at += n;
  }
  return all;
}

}  // namespace varnock
