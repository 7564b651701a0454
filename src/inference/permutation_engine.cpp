/*
 * Evaluates a model on the observed lattices, then on permuted copies shared out among threads,
 * and summarises each value over its permutations. Threads claim permutation indices from an
 * atomic counter and write into the result at the claimed index. Random streams are keyed by seed,
 * permutation and, except under the series null, sample time, so which thread takes a permutation
 * does not affect its shuffle. The summaries are formed after all the threads have ended, since
 * they read across every permutation.
 */
#include "inference/permutation_engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <memory>
#include <numeric>
#include <sched.h>
#include <span>
#include <thread>

#include "base/parallel.h"
#include "inference/random_stream.h"

namespace varnock {
namespace {

static_assert(sizeof(bool) == sizeof(char));

// The permutations of one run of the engine, shared by the threads, which
// write their values into the result.
class Work {
 public:
  Work(const PermutationModel& model, const std::vector<double>& lattices,
       const EngineOptions& options, PermutationResult& result)
      : model_(model), lattices_(lattices), options_(options), result_(result) {}

  // Takes permutations one at a time until none is left: even the smallest (a
  // lattice of a few cells) outlasts a step of the shared counter, and the
  // threads finish together.
  void work(bool reports_progress) {
    // The workspace, the shuffled copy and the order are each thread's own; only the counters and
    // the result are shared.
    auto workspace = model_.make_workspace();
    std::vector<double> shuffled(lattices_.size());
    std::vector<std::uint32_t> order;
    for (;;) {
      // Each index is handed out once. The counter ends above the number of permutations, as every
      // thread draws one index too many before it stops.
      const int index = next_.fetch_add(1);
      if (index >= options_.permutations) break;
      permute(static_cast<std::uint64_t>(index) + 1, shuffled, order);
      model_.evaluate(shuffled.data(), *workspace, result_.values_of(index),
                      result_.formed_of(index));
      // Counted after the evaluation, so the progress shows finished permutations, not claimed
      // ones.
      done_.fetch_add(1);
      if (reports_progress) report();
    }
  }

  void report() {
    if (options_.progress == nullptr) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    options_.progress->update(done_.load(), options_.permutations, elapsed);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // The lattices of permutation `i` under the null, into `out`.
  void permute(std::uint64_t i, std::vector<double>& out, std::vector<std::uint32_t>& order) const {
    const auto cells = static_cast<std::size_t>(model_.cells());
    const int lattices = model_.lattice_count();
    switch (options_.null) {
      case NullModel::CELLS:
        // The shuffle works in place, so each permutation starts again from the observed lattices
        // and not from what the previous one left in the buffer.
        std::copy(lattices_.begin(), lattices_.end(), out.begin());
        for (int j = 0; j < lattices; ++j) {
          // Keyed by the lattice's sample time rather than its position j, so a time's shuffle
          // does not depend on where its lattice stands in the list.
          RandomStream stream(options_.seed, i, static_cast<std::uint64_t>(model_.sample_time(j)));
          stream.shuffle(std::span<double>(out.data() + j * cells, cells));
        }
        break;
      case NullModel::SERIES: {
        order.resize(cells);
        std::iota(order.begin(), order.end(), 0u);
        // One order, drawn once with 0 as the last key, serves every lattice. This keeps each
        // cell's series together: with order 2, 0, 1 the values 10, 20, 30 become 30, 10, 20 at
        // every time.
        RandomStream(options_.seed, i, 0).shuffle(std::span<std::uint32_t>(order));
        for (int j = 0; j < lattices; ++j) {
          const double* in = lattices_.data() + j * cells;
          double* to = out.data() + j * cells;
          for (std::size_t c = 0; c < cells; ++c)
            to[c] = in[order[c]];
        }
        break;
      }
      case NullModel::TOROIDAL: {
        // Without a row count the lattice is taken as a single row of all its cells, and the shift
        // becomes a rotation of that row.
        const int rows = options_.rows > 0 ? options_.rows : 1;
        const int columns = options_.rows > 0 ? options_.columns : static_cast<int>(cells);
        assert(static_cast<std::size_t>(rows) * columns == cells);
        for (int j = 0; j < lattices; ++j) {
          RandomStream stream(options_.seed, i, static_cast<std::uint64_t>(model_.sample_time(j)));
          // The row offset is drawn before the column offset; swapping the two draws would change
          // the results of a given seed.
          const int dr = static_cast<int>(stream.below(static_cast<std::uint32_t>(rows)));
          const int dc = static_cast<int>(stream.below(static_cast<std::uint32_t>(columns)));
          const double* in = lattices_.data() + j * cells;
          double* to = out.data() + j * cells;
          for (int r = 0; r < rows; ++r) {
            const double* from = in + static_cast<std::size_t>((r + dr) % rows) * columns;
            double* row = to + static_cast<std::size_t>(r) * columns;
            // Two copies wrap the row round: with 5 columns and dc = 2, source columns 2, 3, 4
            // come first, then 0, 1. With dc = 0 the second copy is empty.
            std::copy(from + dc, from + columns, row);
            std::copy(from, from + dc, row + (columns - dc));
          }
        }
        break;
      }
    }
  }

  const PermutationModel& model_;
  const std::vector<double>& lattices_;
  const EngineOptions& options_;
  PermutationResult& result_;
  std::atomic<int> next_{0};
  std::atomic<long> done_{0};
  Clock::time_point start_ = Clock::now();
};

// Runs job(first) on `threads` threads, the calling thread's with first true,
// and returns when all have ended.
template <typename Job>
void in_parallel(int threads, Job job) {
  on_threads(threads, [&job](int k) { job(k == 0); });
}

}  // namespace

int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts the cores this process may run on, which can be fewer than the
  // machine has. The fallback may itself report 0 when the number is unknown, hence the final 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void summarise_permutations(PermutationResult& result, const std::vector<double>& observed,
                            const bool* defined, int threads) {
  const int count = static_cast<int>(observed.size());
  // Each value's summary depends on its own permuted values alone, so the
  // values may be summarised in any order, on any thread.
  result.summaries.resize(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  // At least one thread is asked for even when there are no values; its loop then ends at once.
  in_parallel(std::min(threads, std::max(count, 1)), [&](bool) {
    std::vector<double> permuted;
    for (int v = next.fetch_add(1); v < count; v = next.fetch_add(1)) {
      // A value the observed data could not form gets no summary here; its entry stays as the
      // resize left it.
      if (!defined[v]) continue;
      permuted.clear();
      for (int i = 0; i < result.permutations(); ++i) {
        // Permutations that could not form this value are left out, so the number of permuted
        // values can differ from one value to the next.
        if (result.formed(i, v)) permuted.push_back(result.permuted(i, v));
      }
      result.summaries[static_cast<std::size_t>(v)] =
          summarise(observed[static_cast<std::size_t>(v)], permuted);
    }
  });
}

PermutationResult run_permutations(const PermutationModel& model,
                                   const std::vector<double>& lattices,
                                   const EngineOptions& options) {
  assert(options.permutations >= 1 && options.threads >= 1);
  assert(lattices.size() == static_cast<std::size_t>(model.lattice_count()) * model.cells());
  const int count = model.value_count();

  std::vector<double> observed(static_cast<std::size_t>(count));
  auto defined = std::make_unique<bool[]>(static_cast<std::size_t>(count));
  // The observed values come from the same evaluate as the permuted ones, so the two are directly
  // comparable.
  model.evaluate(lattices.data(), *model.make_workspace(), observed.data(), defined.get());

  PermutationResult result(options.permutations, count);
  Work work(model, lattices, options, result);
  // The calling thread works too, and alone draws the progress bar.
  const int threads = std::min(options.threads, options.permutations);
  in_parallel(threads, [&work](bool first) { work.work(first); });
  // The calling thread may have drawn its last update while others were still working; by now all
  // have ended, so this one shows the full count.
  work.report();
  if (options.progress != nullptr) options.progress->finish();

  summarise_permutations(result, observed, defined.get(), threads);
  return result;
}

}  // namespace varnock
