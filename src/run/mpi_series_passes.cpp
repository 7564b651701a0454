#include "run/mpi_series_passes.h"

#include <cstdint>
#include <optional>
#include <string>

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

HeldBands& held() {
  static HeldBands h;
  return h;
}

std::string rows_text(RowRange r) {
  return "rows " + std::to_string(r.first + 1) + " to " + std::to_string(r.end);
}

// Every rank's failure of the step just done, agreed.
void agree_on(const MpiWorld& world, const std::string& cause) {
  const RankFailure failure = world.agree(cause);
  if (failure.failed()) throw DistributedFailure(failure);
}

void bcast(const MpiWorld& world, std::int64_t* words, int n) {
  check_mpi(MPI_Bcast(words, n, MPI_INT64_T, 0, world.comm()), "sending a pass");
}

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
  h.band = Band{};
  ScatteredBands s =
      scatter_bands(world, whole, static_cast<int>(words[0]), static_cast<int>(words[1]));
  h.layout = s.layout;
  h.band = std::move(s.band);
  std::int64_t shape[3] = {};
  if (whole != nullptr) shape[0] = whole->rows(), shape[1] = whole->columns(), shape[2] = whole->times();
  bcast(world, shape, 3);
  h.rows = static_cast<int>(shape[0]);
  h.columns = static_cast<int>(shape[1]);
  h.times = static_cast<int>(shape[2]);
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
  return {(rows.first + b - 1) / b, (rows.end + b - 1) / b};
}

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
  for (int r = 0; r < world.size(); ++r)
    items.push_back(static_cast<std::size_t>(aspatial_blocks_of(*h.layout, blocks, r).count()));
  const std::vector<double> all = gather_in_rank_order(world, items, width, sums);
  TimeSums total;
  if (world.rank() != 0) return total;
  const auto T = static_cast<std::size_t>(h.times);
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
    reals = {design->weight[0], design->weight[1]};
    reals.insert(reals.end(), design->bar_strength.begin(), design->bar_strength.end());
  }
  bcast(world, words, 6);
  bcast(world, reals);
  LatticeDesign d;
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
  if (words[3] != 0) --h.times;
  agree_on(world, cause);
}

// GATHER_SERIES: rank 0 calls `use` (null elsewhere) with the whole series.
void gather(const MpiWorld& world, const std::function<void(const LatticeSeries&)>* use) {
  HeldBands& h = held();
  std::int64_t type = static_cast<std::int64_t>(h.band.series.value_type());
  bcast(world, &type, 1);
  const auto value_type = static_cast<LatticeSeries::ValueType>(type);
  LatticeSeries whole;
  std::string cause;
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
  if (use != nullptr) (*use)(whole);
}

// Rank 0's passes: each a command to the other ranks and its own share.
class MpiSeriesPasses : public SeriesPasses {
 public:
  explicit MpiSeriesPasses(const MpiWorld& world) : world_(world) {}
  int rows() const override { return held().rows; }
  int columns() const override { return held().columns; }
  int times() const override { return held().times; }

  void transform(TRANSFORM_TYPE code, double asymptote) override {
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
    if (blocks.count != layout.blocks() || layout.block(0).end != blocks.end(0)) {
      end_failed_run({0, "the bands do not hold the blocks of the analysis"});
    }
    return blocks;
  }
  const MpiWorld& world_;
};

}  // namespace

std::unique_ptr<SeriesPasses> MpiSeriesDistribution::distribute(
    std::shared_ptr<const LatticeSeries> whole, const LatticeDesign& design,
    bool spatial_diff) const {
  if (whole != nullptr) {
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
  }
  return std::make_unique<MpiSeriesPasses>(world_);
}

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
    case MpiCommand::GATHER_SERIES:
      gather(world, nullptr);
      return true;
    case MpiCommand::BAND_SUMS:
      serve_band_gram_pass(world, *held().layout, held().band);
      return true;
    default:
      return false;
  }
}

}  // namespace varnock
