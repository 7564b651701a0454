/*
 * Runs the steps of an analysis over one series held in this process. Transforming or differencing
 * stores a new series that later calls read in place of the caller's input, so the order of calls
 * decides what the sums see. Summing the series or lending it out leaves it unchanged.
 */
#include "engine/series_passes.h"

#include <optional>

#include "engine/analysis_sums.h"
#include "engine/lag_fields64.h"
#include "engine/neighbour_rings.h"
#include "engine/prepared_series.h"

namespace varnock {

int gram_halo(const LatticeDesign& design) {
  return LagFields64(design).halo();
}

int differencing_halo(const LatticeDesign& design) {
  // Measured on the lag-1 design, not the full one, since differencing takes only lag-1 neighbours
  // however large max_lag is.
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

  TimeSums time_sums(int threads) override { return varnock::time_sums(series(), threads); }

  void difference(const LatticeDesign& design, bool temporal, bool spatial) override {
    // series() may be own_ itself, so the differences are complete in d before own_ is
    // overwritten.
    LatticeSeries d = differenced_series(series(), design, temporal, spatial);
    own_ = std::move(d);
  }

  GramSums space_time(const LatticeDesign& design, int K, const std::vector<double>& centres,
                      int threads) override {
    return space_time_gram(series(), design, K, centres, threads, gram_pass_);
  }

  SpatialSums spatial(const LatticeDesign& design, const std::vector<double>& means,
                      int threads) override {
    return spatial_gram(series(), design, means, threads, gram_pass_);
  }

  void with_whole_series(const std::function<void(const LatticeSeries&)>& use) override {
    use(series());
  }

 private:
  // The next transform or difference replaces own_, so a reference taken here must not be kept
  // across either call.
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
