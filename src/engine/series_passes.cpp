#include "engine/series_passes.h"

#include <optional>

#include "engine/lag_fields64.h"
#include "engine/neighbour_rings.h"
#include "engine/ordered_blocks.h"
#include "engine/prepared_series.h"

namespace varnock {

int gram_halo(const LatticeDesign& design) {
  return LagFields64(design).halo();
}

int differencing_halo(const LatticeDesign& design) {
  return NeighbourRings(lag1_design(design)).halo();
}

namespace {

// The whole series in this process: the input until a pass replaces it.
class LocalSeriesPasses : public SeriesPasses {
 public:
  LocalSeriesPasses(const LatticeSeries& input, const GramPass* gram_pass)
      : input_(input), gram_pass_(gram_pass) {}

  int rows() const override { return series().rows(); }
  int columns() const override { return series().columns(); }
  int times() const override { return series().times(); }

  void transform(TRANSFORM_TYPE transform, double asymptote) override {
    own_ = transformed_series(series(), transform, asymptote);
  }

  TimeSums time_sums(int threads) override {
    const LatticeSeries& s = series();
    const RowBlocks blocks = aspatial_blocks(s.rows(), s.columns());
    TimeSums total;
    struct NoWork {};
    for_blocks_in_order<TimeSums, NoWork>(
        blocks.count, threads,
        [&](int b, TimeSums& r, NoWork&) {
          r = time_sums_of_rows(s, blocks.first(b), blocks.end(b));
        },
        [&](const TimeSums& r) { add_time_sums(total, r); });
    return total;
  }

  void difference(const LatticeDesign& design, bool temporal, bool spatial) override {
    LatticeSeries d = differenced_series(series(), design, temporal, spatial);
    own_ = std::move(d);
  }

  GramSums space_time(const LatticeDesign& design, int K, const std::vector<double>& centres,
                      const RowBlocks& blocks, int threads) override {
    const LatticeSeries& s = series();
    if (gram_pass_ != nullptr) return gram_pass_->space_time(s, design, K, centres, blocks, threads);
    const LagFields64 fields(design);
    GramSums total;
    for_blocks_in_order<GramSums, GramWork>(
        blocks.count, threads,
        [&](int b, GramSums& r, GramWork& work) {
          r = space_time_sums_of_rows(fields, s, K, centres, blocks.first(b), blocks.end(b), work);
        },
        [&](const GramSums& r) { add_gram_sums(total, r); });
    return total;
  }

  SpatialSums spatial(const LatticeDesign& design, const std::vector<double>& means,
                      const RowBlocks& blocks, int threads) override {
    const LatticeSeries& s = series();
    if (gram_pass_ != nullptr) return gram_pass_->spatial(s, design, means, blocks, threads);
    const LagFields64 fields(design);
    SpatialSums total;
    for_blocks_in_order<SpatialSums, GramWork>(
        blocks.count, threads,
        [&](int b, SpatialSums& r, GramWork& work) {
          r = spatial_sums_of_rows(fields, s, means, blocks.first(b), blocks.end(b), work);
        },
        [&](const SpatialSums& r) { add_spatial_sums(total, r); });
    return total;
  }

 private:
  const LatticeSeries& series() const { return own_ ? *own_ : input_; }

  const LatticeSeries& input_;
  const GramPass* gram_pass_;
  std::optional<LatticeSeries> own_;  // the last pass's series, once one replaced the input
};

}  // namespace

std::unique_ptr<SeriesPasses> local_series_passes(const LatticeSeries& input,
                                                  const GramPass* gram_pass) {
  return std::make_unique<LocalSeriesPasses>(input, gram_pass);
}

}  // namespace varnock
