#include "inference/series_shuffle.h"

#include <atomic>
#include <numeric>
#include <span>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "base/parallel.h"
#include "inference/random_stream.h"

namespace varnock {
namespace {

// The values of time t in the series' own type.
template <typename Value, typename Series>
auto values_of(Series& s, int t) {
  if constexpr (std::is_same_v<Value, float>) {
    return s.binary32_time(t);
  } else {
    return s.binary64_time(t);
  }
}

}  // namespace

SeriesShuffle::SeriesShuffle(const LatticeSeries& observed, NullModel null, std::uint64_t seed)
    : in_(observed), null_(null), seed_(seed) {
  if (null == NullModel::TOROIDAL && !observed.all_present()) {
    throw std::invalid_argument(
        "the toroidal null needs every cell present: a shift would move the missing cells");
  }
  if (null != NullModel::SERIES) return;
  const std::size_t n = observed.cells_per_time();
  std::vector<std::uint8_t> everywhere(n, 1);
  for (int t = 1; t <= observed.times(); ++t) {
    if (const std::uint8_t* present = observed.present_time(t)) {
      for (std::size_t c = 0; c < n; ++c)
        everywhere[c] &= present[c];
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    if (everywhere[c]) complete_.push_back(static_cast<std::uint32_t>(c));
  }
}

// Fisher-Yates moves a value by the same swaps whatever it holds, so
// shuffling the cells' indices and then gathering by them puts every value
// where shuffling the values themselves would.
template <typename Value>
void SeriesShuffle::permute_time(std::uint64_t i, int t, const std::vector<std::uint32_t>& moves,
                                 std::vector<std::uint32_t>& order, LatticeSeries& out) const {
  const Value* from = values_of<Value>(in_, t);
  Value* to = values_of<Value>(out, t);
  const std::size_t n = in_.cells_per_time();
  switch (null_) {
    case NullModel::CELLS: {
      const std::uint8_t* present = in_.present_time(t);
      RandomStream stream(seed_, i, static_cast<std::uint64_t>(t));
      if (present == nullptr) {
        // Every cell present: the values shuffled in place, one pass of
        // random accesses instead of two.
        std::copy(from, from + n, to);
        stream.shuffle(std::span<Value>(to, n));
        break;
      }
      order.clear();
      for (std::size_t c = 0; c < n; ++c) {
        if (present[c]) order.push_back(static_cast<std::uint32_t>(c));
      }
      stream.shuffle(std::span<std::uint32_t>(order));
      std::size_t k = 0;
      for (std::size_t c = 0; c < n; ++c) {
        if (present[c]) to[c] = from[order[k++]];
      }
      break;
    }
    case NullModel::SERIES:
      for (std::size_t k = 0; k < complete_.size(); ++k)
        to[complete_[k]] = from[moves[k]];
      break;
    case NullModel::TOROIDAL: {
      const int rows = in_.rows(), columns = in_.columns();
      RandomStream stream(seed_, i, static_cast<std::uint64_t>(t));
      const int dr = static_cast<int>(stream.below(static_cast<std::uint32_t>(rows)));
      const int dc = static_cast<int>(stream.below(static_cast<std::uint32_t>(columns)));
      for (int r = 0; r < rows; ++r) {
        const Value* source = from + static_cast<std::size_t>((r + dr) % rows) * columns;
        Value* row = to + static_cast<std::size_t>(r) * columns;
        std::copy(source + dc, source + columns, row);
        std::copy(source, source + dc, row + (columns - dc));
      }
      break;
    }
  }
}

void SeriesShuffle::permute(std::uint64_t i, LatticeSeries& out, int threads) const {
  // The series null's one shuffle of the complete cells, shared by every time.
  std::vector<std::uint32_t> moves;
  if (null_ == NullModel::SERIES) {
    moves = complete_;
    RandomStream(seed_, i, 0).shuffle(std::span<std::uint32_t>(moves));
  }
  const bool binary32 = in_.value_type() == LatticeSeries::ValueType::BINARY32;
  std::atomic<int> next{1};
  auto work = [&] {
    std::vector<std::uint32_t> order;
    for (int t = next.fetch_add(1); t <= in_.times(); t = next.fetch_add(1)) {
      if (binary32) {
        permute_time<float>(i, t, moves, order, out);
      } else {
        permute_time<double>(i, t, moves, order, out);
      }
    }
  };
  on_threads(std::max(1, std::min(threads, in_.times())), [&](int) { work(); });
}

}  // namespace varnock
