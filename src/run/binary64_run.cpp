#include "run/binary64_run.h"

#include <string>
#include <unistd.h>

#include "base/console.h"
#include "base/messages.h"
#include "base/notation.h"
#include "engine/binary64_analysis.h"
#include "engine/lattice_design.h"
#include "inference/binary64_permutations.h"
#include "inference/permutation_engine.h"
#include "inference/permutation_tests.h"
#include "neighbours/proximity_patterns.h"
#include "neighbours/weights.h"
#include "run/program.h"
#include "run/reconcile.h"
#include "run/run_description.h"
#include "run/run_figures.h"
#include "run/run_header.h"
#include "run/run_summary.h"

namespace varnock {
namespace {

void note(Program& p, const char* text) {
  p.MESSAGE = text;
  ERROR_MESSAGE(p, p.MESSAGE, false);
}

// The lag orders of the binary64 analysis: spatial up to the largest order at
// which some cell has a neighbour, temporal up to the analysed times - 1 (a
// purely spatial analysis when that is 0).
void reconcile_binary64_lags(Program& p) {
  const int times = p.TEMP_DIFF ? p.MAX_TIME - 1 : p.MAX_TIME;
  if (p.MAX_TEMP_LAG >= times) {
    note(p, "NOTE: max temp lag too large --- value was reset");
    p.MAX_TEMP_LAG = static_cast<std::int16_t>(times - 1);
  }
  const int largest = largest_lag_with_a_neighbour(p.MASK, p.ROWS, p.COLUMNS);
  if (p.MAX_SPACE_LAG > largest) {
    note(p, "NOTE: max space lag too big for this pattern --- value was reset");
    p.MAX_SPACE_LAG = static_cast<std::int16_t>(largest);
  }
}

LatticeDesign design_of(const Program& p, const BatchPlan& plan) {
  LatticeDesign d;
  d.rows = p.ROWS;
  d.columns = p.COLUMNS;
  d.mask = p.MASK;
  d.max_lag = p.MAX_SPACE_LAG;
  d.weight_deviations = p.WEIGHTED_DEVIATIONS;
  if (p.WT_CHOICE == 4) {
    // The typed weights of lags 0 .. the order given; a lowered order takes
    // the first.
    d.weight.assign(plan.weights.begin(), plan.weights.end());
    d.weight.resize(static_cast<std::size_t>(d.max_lag) + 1, 1.0);
  } else {
    d.weight = scheme_weights(p.WT_CHOICE, d.max_lag);
  }
  // Spatial differencing reads the lag-1 weight even at spatial lag order 0.
  if (d.weight.size() < 2) {
    d.weight.resize(2, 1.0);
    if (p.WT_CHOICE == 4 && plan.weights.size() >= 2) d.weight[1] = plan.weights[1];
  }
  d.barrier = p.BARRIER;
  d.bar_strength.assign(static_cast<std::size_t>(p.COLUMNS) + 1, 1.0);
  if (d.barrier) {
    for (int k = 1; k <= p.COLUMNS; ++k)
      d.bar_strength[k] = static_cast<double>(plan.barrier_strengths[k - 1]);
  }
  return d;
}

// The classic run summary's lines, the barrier strengths from the design,
// and the analysis named.
void write_summary(Program& p, TextChannel& channel, const LatticeDesign& d, int threads,
                   std::size_t missing_cells) {
  channel.write_line(std::string(74, '*'));
  channel.write_line();
  channel.write_line("PROBLEM: " + p.PROBLEM.str());
  channel.write_line();
  channel.write_line("Lattice              = " + std::to_string(p.ROWS) + " rows x " +
                     std::to_string(p.COLUMNS) + " columns x " + std::to_string(p.MAX_TIME) +
                     " times");
  // Why the classic analysis does not serve this run: its missing cells, or
  // a lattice or lag order beyond the classic limits.
  const std::string why = missing_cells > 0
                              ? std::to_string(missing_cells) +
                                    (missing_cells == 1 ? " missing cell" : " missing cells")
                              : std::string("beyond the classic limits");
  channel.write_line("Analysis             = binary64 (" + why + "; " + std::to_string(threads) +
                     (threads == 1 ? " thread)" : " threads)"));
  channel.write_line("Maximum spatial lag  = " + integer(p.MAX_SPACE_LAG, 2));
  channel.write_line("Maximum temporal lag = " + integer(p.MAX_TEMP_LAG, 2));
  channel.write_line(std::string("Contiguity pattern   = ") + pattern_of(p.MASK).summary_name);
  channel.write_line(std::string("Weighting scheme = ") + weighting_scheme_name(p.WT_CHOICE));
  if (p.TIME_CENTRING && p.MAX_TEMP_LAG > 0)
    channel.write_line("Centring             = each time on its own mean");
  if (p.WEIGHTED_DEVIATIONS) channel.write_line("Weights applied to deviations from the mean");
  write_cell_size(p, channel);
  channel.write_line();
  if (d.barrier) {
    channel.write_line("Barrier strengths are: ");
    channel.write_line();
    for (int k = 1; k <= d.columns; ++k)
      channel.write_line(integer(k, 4) + fixed(static_cast<long double>(d.bar_strength[k]), 8, 4));
  }
}

}  // namespace

void perform_binary64_run(Program& p, Console& screen, BatchPlan& plan) {
  // 3, 4: the report channel.
  if (p.OUTWHERE == 0) {
    p.OUT.bind_file("LPT1");
  } else {
    p.OUT.bind_console(&screen);
  }
  p.OUT.rewrite();

  // 5 to 9: derived values and the lag orders. CELLS is the classic
  // analysis's; the binary64 analysis counts its cells itself.
  p.TIME = p.MAX_TIME;
  p.BARRIER = p.B_FLAG != 0;
  p.TEMP_DIFF = p.T_FLAG != 0;
  p.SPACE_DIFF = p.S_FLAG != 0;
  map_proximity_pattern(p);
  reconcile_binary64_lags(p);

  // 10: weights and barrier strengths.
  const LatticeDesign design = design_of(p, plan);
  const int threads = plan.threads > 0 ? plan.threads : available_cores();

  // 11 to 15: the banner and the run summary.
  const std::size_t missing = plan.series ? plan.series->missing_count() : plan.missing_cells;
  if (p.FIRST_TIME) HEADER(p);
  write_summary(p, p.FILOUT, design, threads, missing);
  LINEPRINT(p, 5);
  write_summary(p, p.OUT, design, threads, missing);
  LINEPRINT(p, 5);

  // 16 to 18.
  Binary64Run run;
  run.design = design;
  run.max_temp_lag = p.MAX_TEMP_LAG;
  run.transform = static_cast<TRANSFORM_TYPE>(p.TRANSFORM_CODE);
  run.asymptote = static_cast<double>(static_cast<long double>(p.ASYMPTOTE));
  run.temporal_diff = p.TEMP_DIFF;
  run.spatial_diff = p.SPACE_DIFF;
  run.time_centring = p.TIME_CENTRING;
  run.threads = threads;
  run.gram_pass = p.GRAM_PASS;
  if (!p.PLOT_DIR.empty()) {
    // The lattice maps are averaged down from the analysed series, one time
    // at a time, while the analysis still holds it.
    run.analysed_series = [&p, &design, threads](const LatticeSeries& analysed, int times) {
      std::vector<Barrier> barriers;
      if (design.barrier) {
        // The strength after the last column enters no neighbour sum.
        for (int k = 1; k < design.columns; ++k)
          if (design.bar_strength[k] != 1.0) barriers.push_back({k, design.bar_strength[k]});
      }
      p.FIGURES.add_lattices(analysed, times, std::move(barriers), threads);
    };
  }
  p.TEXT_REPORT.show_present_cells(true);
  p.TABLES.begin_run(describe_binary64_run(p, p.START_ID, ++p.RUNS, design));
  if (p.DISTRIBUTION != nullptr) {
    // The series goes out in bands. Without permutation tests rank 0 keeps
    // none of it: the plan's, the input's and the data matrix file's
    // references are let go; the permutation tests are rank 0's, on the whole
    // series.
    std::shared_ptr<const LatticeSeries> whole = plan.series;
    if (p.PERMUTATIONS == 0) {
      plan.series.reset();
      plan.input.series.reset();
      p.IN_FILE.bind_series(plan.data, nullptr);
    }
    const std::unique_ptr<SeriesPasses> passes =
        p.DISTRIBUTION->distribute(std::move(whole), design, run.spatial_diff);
    binary64_analysis(*passes, run, p.TABLES);
  } else {
    binary64_analysis(*plan.series, run, p.TABLES);
  }
  if (p.PERMUTATIONS > 0) {
    p.TEXT_REPORT.set_permutation_null(null_name(run_null(p, p)));
    // The bar goes to standard error when it is a terminal, unless the
    // console draws that terminal itself.
    const bool bar_shown = isatty(STDERR_FILENO) && !p.console->owns_terminal();
    ProgressBar bar(bar_shown ? stderr : nullptr);
    binary64_permutation_tests(*plan.series, run, p, &bar, p.TABLES);
  }
  p.FIRST_TIME = false;
  p.TABLES.end_run();
  // The lattice maps were taken from the analysed series above.
  if (!p.PLOT_DIR.empty()) write_run_figures(p, false);
}

}  // namespace varnock
