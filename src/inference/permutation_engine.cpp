#include "inference/permutation_engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <memory>
#include <sched.h>
#include <span>
#include <thread>

#include "inference/random_stream.h"

namespace varnock {
namespace {

// The permutations of one run of the engine and their values, shared by the
// threads.
class Work {
 public:
  Work(const PermutationModel& model, const std::vector<double>& lattices,
       const EngineOptions& options)
      : model_(model),
        lattices_(lattices),
        options_(options),
        values_(model.value_count()),
        permuted_(static_cast<std::size_t>(options.permutations) * values_) {}

  // Takes permutations one at a time until none is left: even the smallest (a
  // lattice of a few cells) outlasts a step of the shared counter, and the
  // threads finish together.
  void work(bool reports_progress) {
    auto workspace = model_.make_workspace();
    std::vector<double> shuffled(lattices_.size());
    auto defined = std::make_unique<bool[]>(values_);
    const auto cells = static_cast<std::size_t>(model_.cells());
    for (;;) {
      const int index = next_.fetch_add(1);
      if (index >= options_.permutations) break;
      std::copy(lattices_.begin(), lattices_.end(), shuffled.begin());
      for (int j = 0; j < model_.lattice_count(); ++j) {
        RandomStream stream(options_.seed, static_cast<std::uint64_t>(index) + 1,
                            static_cast<std::uint64_t>(model_.sample_time(j)));
        stream.shuffle(std::span<double>(shuffled.data() + j * cells, cells));
      }
      model_.evaluate(shuffled.data(), *workspace,
                      &permuted_[static_cast<std::size_t>(index) * values_], defined.get());
      done_.fetch_add(1);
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

// Runs job(first) on `threads` threads, the calling thread's with first true,
// and returns when all have ended.
template <typename Job>
void in_parallel(int threads, Job job) {
  std::vector<std::jthread> helpers;
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back([&job] { job(false); });
  job(true);
}

}  // namespace

int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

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
  // The calling thread works too, and alone draws the progress bar.
  const int threads = std::min(options.threads, options.permutations);
  in_parallel(threads, [&work](bool first) { work.work(first); });
  work.report();
  if (options.progress != nullptr) options.progress->finish();

  // Each value's summary depends on its own permuted values alone, so the
  // values may be summarised in any order, on any thread.
  std::vector<ValueSummary> summaries(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  in_parallel(std::min(threads, std::max(count, 1)), [&](bool) {
    for (int v = next.fetch_add(1); v < count; v = next.fetch_add(1)) {
      if (!defined[v]) continue;
      std::vector<double> permuted = work.permuted(v);
      summaries[static_cast<std::size_t>(v)] =
          summarise(observed[static_cast<std::size_t>(v)], permuted);
    }
  });
  return summaries;
}

}  // namespace varnock
