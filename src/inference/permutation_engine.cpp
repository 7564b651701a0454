#include "inference/permutation_engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <memory>
#include <span>
#include <thread>

#include "inference/random_stream.h"

namespace varnock {
namespace {

// Permutations are handed out a few at a time: small enough to balance the
// threads, large enough to keep them off the shared counter.
constexpr int CHUNK = 4;

class Work {
 public:
  Work(const PermutationModel& model, const std::vector<double>& lattices,
       const EngineOptions& options)
      : model_(model), lattices_(lattices), options_(options),
        values_(model.value_count()),
        permuted_(static_cast<std::size_t>(options.permutations) * values_) {}

  // Takes chunks of permutations until none is left.
  void work(bool reports_progress) {
    auto workspace = model_.make_workspace();
    std::vector<double> shuffled(lattices_.size());
    auto defined = std::make_unique<bool[]>(values_);
    const auto cells = static_cast<std::size_t>(model_.cells());
    for (;;) {
      const int first = next_.fetch_add(CHUNK);
      if (first >= options_.permutations) break;
      const int last = std::min(first + CHUNK, options_.permutations);
      for (int index = first; index < last; ++index) {
        std::copy(lattices_.begin(), lattices_.end(), shuffled.begin());
        for (int j = 0; j < model_.lattice_count(); ++j) {
          RandomStream stream(options_.seed, static_cast<std::uint64_t>(index) + 1,
                              static_cast<std::uint64_t>(model_.sample_time(j)));
          stream.shuffle(std::span<double>(shuffled.data() + j * cells, cells));
        }
        model_.evaluate(shuffled.data(), *workspace,
                        &permuted_[static_cast<std::size_t>(index) * values_],
                        defined.get());
      }
      done_.fetch_add(last - first);
      if (reports_progress) report();
    }
  }

  void report() {
    if (options_.progress == nullptr) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    options_.progress->update(done_.load(), options_.permutations, elapsed);
  }

  // The permuted values of value v, in permutation order.
  std::vector<double> permuted(int v) const {
    std::vector<double> out(static_cast<std::size_t>(options_.permutations));
    for (int i = 0; i < options_.permutations; ++i)
      out[static_cast<std::size_t>(i)] = permuted_[static_cast<std::size_t>(i) * values_ + v];
    return out;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const PermutationModel& model_;
  const std::vector<double>& lattices_;
  const EngineOptions& options_;
  const std::size_t values_;
  std::vector<double> permuted_;  // [permutation][value]
  std::atomic<int> next_{0};
  std::atomic<long> done_{0};
  Clock::time_point start_ = Clock::now();
};

}  // namespace

std::vector<ValueSummary> run_permutations(const PermutationModel& model,
                                           const std::vector<double>& lattices,
                                           const EngineOptions& options) {
  assert(options.permutations >= 1 && options.threads >= 1);
  assert(lattices.size() == static_cast<std::size_t>(model.lattice_count()) * model.cells());
  const int count = model.value_count();

  std::vector<double> observed(static_cast<std::size_t>(count));
  auto defined = std::make_unique<bool[]>(static_cast<std::size_t>(count));
  model.evaluate(lattices.data(), *model.make_workspace(), observed.data(), defined.get());

  Work work(model, lattices, options);
  {
    // The calling thread works too, and alone draws the progress bar.
    const int threads = std::min(options.threads, options.permutations);
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t)
      helpers.emplace_back([&work] { work.work(false); });
    work.work(true);
  }
  work.report();
  if (options.progress != nullptr) options.progress->finish();

  std::vector<ValueSummary> summaries(static_cast<std::size_t>(count));
  for (int v = 0; v < count; ++v) {
    if (!defined[v]) continue;
    std::vector<double> permuted = work.permuted(v);
    summaries[static_cast<std::size_t>(v)] = summarise(observed[static_cast<std::size_t>(v)], permuted);
  }
  return summaries;
}

}  // namespace varnock
