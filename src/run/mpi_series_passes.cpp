/*
 * Carries out the steps of a distributed binary64 run on bands that stay on the ranks between
 * commands. For each step rank 0 sends a command and then calls the function that
 * serve_series_command calls on the others, there with null or placeholder arguments that
 * broadcasts replace. Band, layout and current shape live in one object per process, held(), which
 * a scatter or a windowed read must fill before any other step. Errors in a rank's own work become
 * text and are agreed by all ranks before the step's next collective call, so that no rank waits
 * for one that gave up.
 */
#include "run/mpi_series_passes.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/profile.h"
#include "data/transformation_domain.h"
#include "engine/ordered_blocks.h"
#include "engine/prepared_series.h"
#include "run/mpi_bands.h"
#include "run/mpi_batch_run.h"
#include "run/mpi_gram_pass.h"

namespace varnock {
namespace {

// What a rank holds between rank 0's commands: the layout of the gram pass's
// blocks (its halo: the rows held around a band's own), its band, and the
// shape of the series as it stands. Past a spatial differencing the outermost
// rows of a band that are not the lattice's edge hold no valid differences
// (their neighbours lie beyond the band); no pass reads them, for the gram
// pass reaches no further than its own halo.
struct HeldBands {
  std::optional<BandLayout> layout;
  Band band;
  int rows = 0, columns = 0, times = 0;
};

// A serving rank returns to its command loop after each step and needs the band again at the next,
// so the object outlives the calls. Its layout is empty until scatter or read_windows has run, and
// the other steps rely on it.
HeldBands& held() {
  static HeldBands h;
  return h;
}

// Turns a 0-based range with an exclusive end into 1-based inclusive text: {0, 4} is "rows 1 to
// 4".
std::string rows_text(RowRange r) {
  return "rows " + std::to_string(r.first + 1) + " to " + std::to_string(r.end);
}

// Every rank's failure of the step just done, agreed.
void agree_on(const MpiWorld& world, const std::string& cause) {
  // An empty cause says that this rank did its part. A rank without rows must come here too, for
  // the agreement needs every rank.
  const RankFailure failure = world.agree(cause);
  if (failure.failed()) throw DistributedFailure(failure);
}

// Whatever the other ranks have in `words` is overwritten by rank 0's; n must be the same on every
// rank.
void bcast(const MpiWorld& world, std::int64_t* words, int n) {
  check_mpi(MPI_Bcast(words, n, MPI_INT64_T, 0, world.comm()), "sending a pass");
}

// The length goes first, so the receivers need not know it: they may pass an empty vector and have
// it resized.
void bcast(const MpiWorld& world, std::vector<double>& reals) {
  std::int64_t n = static_cast<std::int64_t>(reals.size());
  bcast(world, &n, 1);
  reals.resize(static_cast<std::size_t>(n));
  check_mpi(MPI_Bcast(reals.data(), static_cast<int>(n), MPI_DOUBLE, 0, world.comm()),
            "sending a pass");
}

// SCATTER_SERIES: rank 0's series (`whole`, null elsewhere) in bands.
void scatter(const MpiWorld& world, const LatticeSeries* whole, std::int64_t block_rows,
             std::int64_t halo) {
  std::int64_t words[2] = {block_rows, halo};
  bcast(world, words, 2);
  HeldBands& h = held();
  // The old band is released before the new one arrives, so that the two are not in memory
  // together.
  h.band = Band{};
  ScatteredBands s =
      scatter_bands(world, whole, static_cast<int>(words[0]), static_cast<int>(words[1]));
  h.layout = s.layout;
  h.band = std::move(s.band);
  // The shape is sent separately, for a rank without blocks gets an empty series and could not
  // read it from there.
  std::int64_t shape[3] = {};
  if (whole != nullptr) shape[0] = whole->rows(), shape[1] = whole->columns(), shape[2] = whole->times();
  bcast(world, shape, 3);
  h.rows = static_cast<int>(shape[0]);
  h.columns = static_cast<int>(shape[1]);
  h.times = static_cast<int>(shape[2]);
}

// Strings of rank 0 (null elsewhere) to every rank.
std::vector<std::string> bcast_strings(const MpiWorld& world, const std::vector<std::string>* mine) {
  // Each string is followed by a NUL, at which the receivers cut: "a" and "bc" travel as 5
  // characters with a count of 2. Count and length go first, so that the buffer can be sized.
  std::string joined;
  std::int64_t count = 0;
  if (mine != nullptr) {
    count = static_cast<std::int64_t>(mine->size());
    for (const std::string& s : *mine)
      joined += s + '\0';
  }
  std::int64_t words[2] = {count, static_cast<std::int64_t>(joined.size())};
  bcast(world, words, 2);
  joined.resize(static_cast<std::size_t>(words[1]));
  check_mpi(MPI_Bcast(joined.data(), static_cast<int>(words[1]), MPI_CHAR, 0, world.comm()),
            "sending the rasters' names");
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::int64_t k = 0; k < words[0]; ++k) {
    const std::size_t end = joined.find('\0', at);
    out.push_back(joined.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// READ_WINDOWS: every rank reads its band of the rasters (`request` on rank
// 0, null elsewhere) and looks at its own rows' values; every rank returns
// what they found over the lattice.
WindowsRead read_windows(const MpiWorld& world, const RasterWindows* request) {
  RasterWindows w;
  if (request != nullptr) w = *request;
  // The variable's name travels as the last string, so the list is not empty even without files,
  // and back() below is valid on every rank.
  std::vector<std::string> strings;
  if (request != nullptr) {
    strings = w.files;
    strings.push_back(w.options.variable);
  }
  strings = bcast_strings(world, request != nullptr ? &strings : nullptr);
  w.options.variable = strings.back();
  strings.pop_back();
  w.files = strings;
  std::int64_t words[7] = {w.rows, w.columns, w.times, w.block_rows, w.halo,
                           static_cast<std::int64_t>(w.transform),
                           static_cast<std::int64_t>(w.options.bands.size())};
  bcast(world, words, 7);
  w.rows = static_cast<int>(words[0]);
  w.columns = static_cast<int>(words[1]);
  w.times = static_cast<int>(words[2]);
  w.block_rows = static_cast<int>(words[3]);
  w.halo = static_cast<int>(words[4]);
  w.transform = static_cast<TRANSFORM_TYPE>(words[5]);
  // The asymptote takes place 0 and the bands follow it. It travels as a double, and rank 0 takes
  // that double back as well, so that every rank tests the values against the same number.
  std::vector<double> reals(static_cast<std::size_t>(words[6]) + 1);
  if (request != nullptr) {
    reals[0] = static_cast<double>(w.asymptote);
    for (std::size_t k = 0; k < w.options.bands.size(); ++k)
      reals[k + 1] = w.options.bands[k];
  }
  bcast(world, reals);
  w.asymptote = reals[0];
  w.options.bands.assign(reals.begin() + 1, reals.end());

  HeldBands& h = held();
  h.band = Band{};
  // Every rank works out the same layout from the same numbers, so the layout itself is not sent.
  h.layout = BandLayout(w.rows, w.block_rows, w.halo, world.size());
  h.rows = w.rows;
  h.columns = w.columns;
  h.times = w.times;
  Band& band = h.band;
  band.rows = h.layout->rows_of(world.rank());
  band.window = h.layout->window_of(world.rank());
  std::string cause;
  if (!band.window.empty()) {
    try {
      RasterData raster = read_raster_rows(w.files, w.options, band.window.first, band.window.end);
      // The rows are compared with the whole lattice's, not with the window's. This stops a rank
      // that finds rasters of another shape under the names rank 0 gave.
      if (raster.rows != w.rows || raster.columns != w.columns || raster.times != w.times) {
        cause = "the rasters have " + std::to_string(raster.rows) + " x " +
                std::to_string(raster.columns) + " x " + std::to_string(raster.times) +
                " cells here, not the lattice of rank 0";
      } else {
        band.series = std::move(raster.series);
      }
    } catch (const InputRefusal& e) {
      cause = "cannot read its " + rows_text(band.window) + ": " + e.message;
    } catch (const std::exception& e) {
      cause = "cannot read its " + rows_text(band.window) + ": " + cause_of(e);
    }
  }
  agree_on(world, cause);

  // The missing cells of the band's own rows, and the first value of them
  // outside the transformation's domain, by the lattice's index.
  const auto C = static_cast<std::size_t>(w.columns);
  const std::size_t per_time = static_cast<std::size_t>(w.rows) * C;
  unsigned long long missing = 0, present = 0;
  unsigned long long first_bad = ~0ull, low_index = ~0ull, high_index = ~0ull;
  double largest = -std::numeric_limits<double>::infinity();
  double low = std::numeric_limits<double>::infinity();
  // Visits the band's own rows only: halo rows are another rank's own and would be counted twice.
  // The lattice index rises through the visit, so a strict comparison keeps the first of equal
  // values.
  auto for_own_cells = [&](auto visit) {
    if (band.rows.empty()) return;
    const std::size_t own = static_cast<std::size_t>(band.rows.count()) * C;
    const std::size_t skip = static_cast<std::size_t>(band.rows.first - band.window.first) * C;
    for (int t = 1; t <= w.times; ++t) {
      // In a lattice of 10 rows and 4 columns, with a window from row 3 and own rows from row 5,
      // skip is 2 x 4 = 8. At t = 2 the lattice index then starts at 40 + 20 = 60.
      const std::size_t base = band.series.index(t, 1, 1) + skip;
      const std::size_t lattice_base =
          static_cast<std::size_t>(t - 1) * per_time + static_cast<std::size_t>(band.rows.first) * C;
      for (std::size_t k = 0; k < own; ++k)
        visit(base + k, lattice_base + k);
    }
  };
  const long double A = w.asymptote;
  for_own_cells([&](std::size_t i, std::size_t lattice_index) {
    if (!band.series.present_at(i)) {
      ++missing;
      return;
    }
    const double x = band.series.value_at(i);
    ++present;
    if (x < low) low = x, low_index = lattice_index;
    if (x > largest) largest = x, high_index = lattice_index;
    if (first_bad == ~0ull && w.transform != TRANSFORM_TYPE::NONE &&
        !in_domain(w.transform, A, x, REAL::MAX)) {
      first_bad = lattice_index;
    }
  });
  unsigned long long counts[2] = {missing, present};
  check_mpi(MPI_Allreduce(MPI_IN_PLACE, counts, 2, MPI_UNSIGNED_LONG_LONG, MPI_SUM, world.comm()),
            "counting the missing cells");
  WindowsRead read;
  read.missing = static_cast<std::size_t>(counts[0]);
  read.present = static_cast<std::size_t>(counts[1]);
  // The smallest and largest values, each the first of its value.
  double extremes[2] = {low, -largest};
  // The largest value is negated so that one minimum serves both ends: 7 and 9 go in as -7 and -9,
  // and -9 comes out. A rank without present cells gives infinity for both, which changes neither.
  check_mpi(MPI_Allreduce(MPI_IN_PLACE, extremes, 2, MPI_DOUBLE, MPI_MIN, world.comm()),
            "checking the values");
  // A rank offers its index only if its own extreme is the overall one, and otherwise the highest
  // possible number. If two ranks hold the same lowest value at 40 and at 12, the minimum gives
  // 12, the first in the lattice.
  unsigned long long places[3] = {low == extremes[0] ? low_index : ~0ull,
                                  largest == -extremes[1] ? high_index : ~0ull, first_bad};
  check_mpi(MPI_Allreduce(MPI_IN_PLACE, places, 3, MPI_UNSIGNED_LONG_LONG, MPI_MIN, world.comm()),
            "checking the values");
  read.low = extremes[0];
  read.high = -extremes[1];
  read.low_index = static_cast<std::size_t>(places[0]);
  read.high_index = static_cast<std::size_t>(places[1]);
  unsigned long long totals[2] = {counts[0], places[2]};
  // The test is on the reduced index, so the ranks all return here or all go on to the collective
  // calls below.
  if (totals[1] == ~0ull) return read;

  // A value outside the domain: its own, the largest value of all, and
  // whether that as the asymptote serves every value.
  const int row = static_cast<int>((totals[1] % per_time) / C);
  // In a lattice of 5 rows and 4 columns, index 33 is cell 33 % 20 = 13 of its time and so in row
  // 13 / 4 = 3. Every rank finds the same owner, as the broadcast below needs for its root.
  int owner = 0;
  while (owner + 1 < world.size() && !(row >= h.layout->rows_of(owner).first &&
                                       row < h.layout->rows_of(owner).end)) {
    ++owner;
  }
  double value = 0;
  if (world.rank() == owner) {
    for_own_cells([&](std::size_t i, std::size_t lattice_index) {
      if (lattice_index == totals[1]) value = band.series.value_at(i);
    });
  }
  check_mpi(MPI_Bcast(&value, 1, MPI_DOUBLE, owner, world.comm()), "checking the values");
  largest = std::max(read.high, value);
  // The minimum over the ranks acts as a logical and: one value that `largest` does not admit
  // makes it 0 everywhere. A rank without own rows leaves it at 1.
  int all = 1;
  for_own_cells([&](std::size_t i, std::size_t) {
    if (all && band.series.present_at(i)) all = in_domain(w.transform, largest, band.series.value_at(i), REAL::MAX) ? 1 : 0;
  });
  check_mpi(MPI_Allreduce(MPI_IN_PLACE, &all, 1, MPI_INT, MPI_MIN, world.comm()),
            "checking the values");
  DomainFault f;
  f.index = static_cast<std::size_t>(totals[1]);
  f.value = value;
  f.largest = largest;
  // Set only for the two transformations named, when the value lies above the asymptote in use and
  // every present value is in the domain with the largest value as the asymptote.
  f.larger_asymptote_serves =
      all != 0 && (w.transform == TRANSFORM_TYPE::LOGIT || w.transform == TRANSFORM_TYPE::MONO) &&
      value > static_cast<double>(w.asymptote);
  read.fault = f;
  return read;
}

// TRANSFORM: every present value of every band, cell by cell.
void transform(const MpiWorld& world, TRANSFORM_TYPE code, double asymptote) {
  std::int64_t word = static_cast<std::int64_t>(code);
  bcast(world, &word, 1);
  std::vector<double> a{asymptote};
  bcast(world, a);
  HeldBands& h = held();
  std::string cause;
  if (!h.band.window.empty()) {
    try {
      // The halo rows are transformed together with the band's own, so neighbouring bands still
      // agree on the rows they share and no exchange is needed.
      h.band.series = transformed_series(h.band.series, static_cast<TRANSFORM_TYPE>(word), a[0]);
    } catch (const std::exception& e) {
      cause = "in transforming its " + rows_text(h.band.window) + ": " + cause_of(e);
    }
  }
  agree_on(world, cause);
}

// The aspatial blocks of rank r: those that begin in its rows. A block that
// runs past the band's last row ends within its halo: blocks of the gram pass
// longer than the aspatial ones are as long as the gram pass's halo.
RowRange aspatial_blocks_of(const BandLayout& layout, const RowBlocks& blocks, int rank) {
  const RowRange rows = layout.rows_of(rank);
  if (rows.empty()) return {0, 0};
  const int b = blocks.block_rows;
  // Both ends are divided rounding up. With blocks of 4 rows, a band of rows 10 to 19 gives (10 +
  // 3) / 4 = 3 and (20 + 3) / 4 = 5, so blocks 3 and 4, which begin at rows 12 and 16. A band that
  // starts at row 20 begins with block 5, so no block is lost or taken twice.
  return {(rows.first + b - 1) / b, (rows.end + b - 1) / b};
}

// The number of vectors that append writes for a block, each with one value per time. time_sums
// cuts them apart again by this count and in the same order, so the three must change together.
constexpr int TIME_SUMS_PARTS = 5;

void append(std::vector<double>& out, const TimeSums& s) {
  for (const auto* part : {&s.sum, &s.sum_squares, &s.present, &s.smallest, &s.largest})
    out.insert(out.end(), part->begin(), part->end());
}

// TIME_SUMS: rank 0 returns the totals over every aspatial block, added in
// block order.
TimeSums time_sums(const MpiWorld& world, int threads) {
  std::int64_t word = threads;
  bcast(world, &word, 1);
  HeldBands& h = held();
  // The cut follows from the lattice's shape alone, not from the number of ranks, and every rank
  // can work out the share of every other.
  const RowBlocks blocks = aspatial_blocks(h.rows, h.columns);
  const RowRange mine = aspatial_blocks_of(*h.layout, blocks, world.rank());
  const std::size_t width = static_cast<std::size_t>(TIME_SUMS_PARTS) * h.times;
  std::vector<double> sums;
  std::string cause;
  try {
    const Band& band = h.band;
    struct NoWork {};
    for_blocks_in_order<TimeSums, NoWork>(
        mine.count(), static_cast<int>(word),
        [&](int i, TimeSums& r, NoWork&) {
          // The block's rows are rows of the lattice; taking off the window's first row makes them
          // rows of the band, as row 100 in a window from 96 is row 4. The error thrown below is
          // caught in this function and becomes the rank's cause.
          const int b = mine.first + i;
          const int first = blocks.first(b) - band.window.first;
          const int end = blocks.end(b) - band.window.first;
          if (first < 0 || end > band.window.count()) throw std::logic_error("a block beyond the band");
          r = time_sums_of_rows(band.series, first, end);
        },
        [&](const TimeSums& r) { append(sums, r); });
  } catch (const std::exception& e) {
    cause = "in forming the sums of its " + rows_text(h.band.rows) + ": " + cause_of(e);
  }
  agree_on(world, cause);
  std::vector<std::size_t> items;
  // Every rank counts the blocks of all ranks by the same rule, so rank 0 knows how many to expect
  // from each without a message.
  for (int r = 0; r < world.size(); ++r)
    items.push_back(static_cast<std::size_t>(aspatial_blocks_of(*h.layout, blocks, r).count()));
  const std::vector<double> all = gather_in_rank_order(world, items, width, sums);
  TimeSums total;
  if (world.rank() != 0) return total;
  const auto T = static_cast<std::size_t>(h.times);
  // The gathered blocks lie in the lattice's order. Adding them by index gives the same rounding
  // for any number of ranks.
  for (int b = 0; b < blocks.count; ++b) {
    const double* at = all.data() + static_cast<std::size_t>(b) * width;
    TimeSums block;
    for (auto* part : {&block.sum, &block.sum_squares, &block.present, &block.smallest,
                       &block.largest}) {
      part->assign(at, at + T);
      at += T;
    }
    add_time_sums(total, block);
  }
  return total;
}

// DIFFERENCE: every band differenced, the lag-1 neighbours within the band.
void difference(const MpiWorld& world, const LatticeDesign* design, bool temporal, bool spatial) {
  HeldBands& h = held();
  std::int64_t words[6] = {};
  std::vector<double> reals;
  if (design != nullptr) {
    words[0] = design->mask;
    words[1] = design->barrier ? 1 : 0;
    words[2] = design->weight_deviations ? 1 : 0;
    words[3] = temporal ? 1 : 0;
    words[4] = spatial ? 1 : 0;
    words[5] = static_cast<std::int64_t>(design->bar_strength.size());
    // Weights 0 and 1 are enough, for the design built below reaches no further than lag 1. The
    // bar strengths follow, as many as there are.
    reals = {design->weight[0], design->weight[1]};
    reals.insert(reals.end(), design->bar_strength.begin(), design->bar_strength.end());
  }
  bcast(world, words, 6);
  bcast(world, reals);
  LatticeDesign d;
  // The band is taken as a lattice of its window's rows, so that its halo rows serve as neighbours
  // of its own.
  d.rows = h.band.window.count();
  d.columns = h.columns;
  d.mask = static_cast<MASK_TYPE>(words[0]);
  d.max_lag = 1;
  d.barrier = words[1] != 0;
  d.weight_deviations = words[2] != 0;
  d.weight.assign(reals.begin(), reals.begin() + 2);
  d.bar_strength.assign(reals.begin() + 2, reals.end());
  std::string cause;
  if (!h.band.window.empty()) {
    try {
      h.band.series = differenced_series(h.band.series, d, words[3] != 0, words[4] != 0);
    } catch (const std::exception& e) {
      cause = "in differencing its " + rows_text(h.band.window) + ": " + cause_of(e);
    }
  }
  // Temporal differencing costs one time: 20 become 19. Ranks without rows count it as well, since
  // later steps work out message lengths from this number on every rank.
  if (words[3] != 0) --h.times;
  agree_on(world, cause);
}

// GATHER_SERIES: rank 0 calls `use` (null elsewhere) with the whole series.
void gather(const MpiWorld& world, const std::function<void(const LatticeSeries&)>* use) {
  HeldBands& h = held();
  // Rank 0's value type is used on every rank, for a rank without rows holds an empty series whose
  // type need not be the run's.
  std::int64_t type = static_cast<std::int64_t>(h.band.series.value_type());
  bcast(world, &type, 1);
  const auto value_type = static_cast<LatticeSeries::ValueType>(type);
  LatticeSeries whole;
  std::string cause;
  // Only rank 0 makes room for the whole series. A failure to do so is agreed before the gather,
  // so that the other ranks do not send to a rank that cannot receive.
  if (use != nullptr) {
    try {
      whole = LatticeSeries(h.rows, h.columns, h.times, value_type);
    } catch (const std::exception& e) {
      cause = "cannot hold the whole series for the lattice maps: " + cause_of(e);
    }
  }
  agree_on(world, cause);
  gather_series(world, *h.layout, h.band, h.columns, h.times,
                value_type == LatticeSeries::ValueType::BINARY64, use != nullptr ? &whole : nullptr);
  // The whole series is destroyed when this function returns, so `use` must not keep a reference
  // to it. The other ranks do not take part in the call.
  if (use != nullptr) (*use)(whole);
}

// Rank 0's passes: each a command to the other ranks and its own share.
class MpiSeriesPasses : public SeriesPasses {
 public:
  // Only a reference is kept: the world must outlive the passes.
  explicit MpiSeriesPasses(const MpiWorld& world) : world_(world) {}
  // The shape is read from held() at each call, so times() is one less after a temporal
  // differencing.
  int rows() const override { return held().rows; }
  int columns() const override { return held().columns; }
  int times() const override { return held().times; }

  void transform(TRANSFORM_TYPE code, double asymptote) override {
    // The varnock:: is needed, since inside the class the member of the same name hides the free
    // function.
    lead(MpiCommand::TRANSFORM, [&] { varnock::transform(world_, code, asymptote); });
  }
  TimeSums time_sums(int threads) override {
    TimeSums s;
    lead(MpiCommand::TIME_SUMS, [&] { s = varnock::time_sums(world_, threads); });
    return s;
  }
  void difference(const LatticeDesign& design, bool temporal, bool spatial) override {
    lead(MpiCommand::DIFFERENCE, [&] { varnock::difference(world_, &design, temporal, spatial); });
  }
  GramSums space_time(const LatticeDesign& design, int K, const std::vector<double>& centres,
                      int threads) override {
    // The blocks are checked before the command goes out. A mismatch thus ends the run while the
    // other ranks still wait for a command and can take the one that ends them.
    const RowBlocks blocks = gram_blocks(design);
    GramSums s;
    lead(MpiCommand::BAND_SUMS, [&] {
      s = band_space_time(world_, *held().layout, held().band, times(), design, K, centres, blocks,
                          threads);
    });
    return s;
  }
  SpatialSums spatial(const LatticeDesign& design, const std::vector<double>& means,
                      int threads) override {
    const RowBlocks blocks = gram_blocks(design);
    SpatialSums s;
    lead(MpiCommand::BAND_SUMS, [&] {
      s = band_spatial(world_, *held().layout, held().band, times(), design, means, blocks,
                       threads);
    });
    return s;
  }

  void with_whole_series(const std::function<void(const LatticeSeries&)>& use) override {
    lead(MpiCommand::GATHER_SERIES, [&] { gather(world_, &use); });
  }

 private:
  // The command must come before the step: it brings the other ranks into the matching function,
  // whose collective calls then pair with rank 0's. A failure ends the program here, so no method
  // returns a result from a failed step.
  template <typename Step>
  void lead(MpiCommand::Kind kind, Step step) {
    try {
      MpiCommand command;
      command.kind = kind;
      world_.send_command(command);
      step();
    } catch (const DistributedFailure& e) {
      end_failed_run(e.failure);
    } catch (const MpiFailure& e) {
      end_failed_run({0, e.what()});
    }
  }
  // The blocks of the gram pass, on which the bands were laid out.
  RowBlocks gram_blocks(const LatticeDesign& design) const {
    const RowBlocks blocks = row_blocks(rows(), columns(), gram_halo(design));
    const BandLayout& layout = *held().layout;
    // The ranks sum by the layout's blocks and rank 0 splits the result by these, so both cuts
    // must have the same count and the same first block.
    if (blocks.count != layout.blocks() || layout.block(0).end != blocks.end(0)) {
      end_failed_run({0, "the bands do not hold the blocks of the analysis"});
    }
    return blocks;
  }
  const MpiWorld& world_;
};

}  // namespace

// Given the series, it cuts it into bands; given null, it takes the bands that read_raster_windows
// left in held(). Either way the passes returned work on held bands and keep a reference to the
// world.
std::unique_ptr<SeriesPasses> MpiSeriesDistribution::distribute(
    std::shared_ptr<const LatticeSeries> whole, const LatticeDesign& design,
    bool spatial_diff) const {
  if (whole != nullptr) {
    // The block size comes from the gram halo alone, so that the sums are cut alike with or
    // without differencing. Spatial differencing only adds rows to hold, because it spoils the
    // outermost ones: with a gram halo of 6 and a differencing halo of 1, 7 rows are held on a
    // side and 6 stay valid.
    const int block_rows = row_blocks(design.rows, design.columns, gram_halo(design)).block_rows;
    const int halo = gram_halo(design) + (spatial_diff ? differencing_halo(design) : 0);
    try {
      MpiCommand command;
      command.kind = MpiCommand::SCATTER_SERIES;
      world_.send_command(command);
      scatter(world_, whole.get(), block_rows, halo);
    } catch (const DistributedFailure& e) {
      end_failed_run(e.failure);
    } catch (const MpiFailure& e) {
      end_failed_run({0, e.what()});
    }
    // Rank 0 holds its band from now on, not the series.
    whole.reset();
  } else {
    // The bands read in windows were laid out on the analysis's blocks with
    // at least the halo it needs.
    const BandLayout& layout = *held().layout;
    const RowBlocks blocks = row_blocks(design.rows, design.columns, gram_halo(design));
    const int halo = gram_halo(design) + (spatial_diff ? differencing_halo(design) : 0);
    // A wider halo than needed does no harm; a narrower one would leave the outer blocks of a band
    // without the neighbours their sums reach.
    if (blocks.count != layout.blocks() || layout.block(0).end != blocks.end(0) ||
        layout.halo() < halo) {
      end_failed_run({0, "the bands read do not hold the blocks of the analysis"});
    }
  }
  return std::make_unique<MpiSeriesPasses>(world_);
}

// Leaves a band and the layout in held() on every rank, so distribute may follow with a null
// series. Both handlers end the program, so a return means that every rank has read its rows.
WindowsRead MpiSeriesDistribution::read_raster_windows(const RasterWindows& windows) const {
  try {
    MpiCommand command;
    command.kind = MpiCommand::READ_WINDOWS;
    world_.send_command(command);
    return read_windows(world_, &windows);
  } catch (const DistributedFailure& e) {
    end_failed_run(e.failure);
  } catch (const MpiFailure& e) {
    end_failed_run({0, e.what()});
  }
}

// The arguments given here are placeholders, replaced by rank 0's broadcasts inside each function.
// A DistributedFailure passes through to the caller, whose loop goes on waiting for rank 0 to end
// the run.
bool serve_series_command(const MpiWorld& world, const MpiCommand& command) {
  switch (command.kind) {
    case MpiCommand::SCATTER_SERIES:
      scatter(world, nullptr, 0, 0);
      return true;
    case MpiCommand::TRANSFORM:
      transform(world, TRANSFORM_TYPE::NONE, 0.0);
      return true;
    case MpiCommand::TIME_SUMS:
      time_sums(world, 1);
      return true;
    case MpiCommand::DIFFERENCE:
      difference(world, nullptr, false, false);
      return true;
    case MpiCommand::READ_WINDOWS:
      read_windows(world, nullptr);
      return true;
    case MpiCommand::GATHER_SERIES:
      gather(world, nullptr);
      return true;
    case MpiCommand::BAND_SUMS:
      serve_band_gram_pass(world, *held().layout, held().band);
      return true;
    // The command that ends the run comes here too: on false, the caller deals with it.
    default:
      return false;
  }
}

}  // namespace varnock
