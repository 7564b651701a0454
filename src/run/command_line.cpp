/*
 * Turns the arguments of the program into a CommandLine, whose mode says what is left to do:
 * nothing, a plot from a CSV, the interactive program or a batch run. CLI11 is given the options
 * and binds them to strings, and parse_command_line then merges the options typed before a command
 * with those typed in it. The parameters of a batch run stay text, each paired with the option it
 * came from, so that the checks of the run can name that option. A refusal writes one line to
 * standard error and returns status 2 with the mode that means nothing is left to do, and no
 * function here ends the process.
 */
#include "run/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/notation.h"
#include "base/parameters.h"
#include "base/profile.h"
#include "base/suggestion.h"
#include "inference/random_stream.h"
#include "run/parameter_words.h"
#include "run/run_description.h"
#include "run/run_figures.h"
#include "run/permutation_options.h"

namespace varnock {
namespace {

// Returned as a std::string so that callers can append " run" or " plot" to it for the prefix of a
// refusal.
std::string program() {
  return edition::PROGRAM_NAME;
}

std::string with_default(const std::string& help, const std::string& default_text) {
  return help + " (default: " + default_text + ")";
}

// Writes the line and nothing more. The caller still has to set status 2 and return, otherwise the
// parse would go on after the refusal.
void refuse_line(const std::string& prefix, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", prefix.c_str(), message.c_str());
}

// The exit statuses, below every help (base/exit_status.h).
const std::string EXIT_STATUSES =
    "Exit status: 0 done; 1 the input ended where an answer was awaited; 2 input refused, "
    "nothing touched; 71 out of memory as a batch run ran, the outputs left as they were; 73 an "
    "output cannot be written (the reason on standard error); 75 the scratch files or an "
    "output in use by another run; otherwise a run-time error's number "
    "(106 invalid number, 200, 205, 207 arithmetic, or the system's number of a file that "
    "failed).";

// Shared by the option of `run` and the one before a command, which appends its need of --csv; a
// change here shows in both helps.
const std::string PERMUTATIONS_HELP =
    "permutation p-values of every coefficient and partial from N permutations, 1 to " +
    std::to_string(PERMUTATIONS_MAX) + " (default: none)";
const std::string SEED_HELP =
    "seed of the permutations, 0 to " + std::to_string(SEED_MAX) +
    "; the same seed gives the same p-values (default: " + std::to_string(DEFAULT_SEED) + ")";
const std::string NULL_HELP =
    "null of the permutations: cells (each time's cells shuffled on their own), series (one "
    "shuffle of the cells for every time: each cell keeps its series), toroidal (each time "
    "shifted by its own offset, wrapping round) (default: series for the space-time analysis, "
    "cells for the purely spatial one)";
// The interactive program's threads serve its permutations alone; a run's
// serve the binary64 analysis as well.
const std::string THREADS_HELP =
    "threads for the permutations, 1 to " + std::to_string(THREADS_MAX) +
    "; the p-values do not depend on it (default: the cores this process may use)";
const std::string RUN_THREADS_HELP =
    "threads of the binary64 analysis (which reads a large data file on them too) and of the "
    "permutations, 1 to " + std::to_string(THREADS_MAX) +
    "; without --permutations only for a binary64 run; the results do not depend on it "
    "(default: the cores this process may use)";

const std::string RUN_ID_HELP =
    "the id of this program start in the CSV's run column: run n is ID-n; letters, digits and "
    ". _ - + : (default: the start's time and process id, 20261225T011530Z-4711)";

const std::string FORMAT_HELP =
    "the figures' file formats, any of png, svg and pdf separated by commas (default: png,pdf)";
const std::string MAP_SCALE_HELP =
    "the colour scale of the lattice maps: per-time (each time its own, which shows the pattern "
    "within each time) or common (one for all times, which shows a trend between them) "
    "(default: per-time)";

// The options of `run` that carry a parameter, with their help lines.
struct ParameterOption {
  // The key that ties an option to its text in RunOptions::values, to its CLI11 option and to its
  // entry in the GivenParameters.
  Param param;
  const char* value_name;
  std::string help;
};

// The defaults in `d` go into the help texts and nowhere else: an option that is not typed yields
// no value here. The order of this list is the order in which the options are added.
std::vector<ParameterOption> parameter_options(const ParameterSet& d) {
  const std::string from_data =
      "from the data file when it shows one lattice row per line and "
      "a blank line between times";
  const std::string beyond = ", 1 to 32767; beyond 20 rows, columns or times the run uses the "
                             "binary64 analysis";
  // An edition whose limit lies below half a classic lattice's side takes
  // the larger orders of such lattices to the binary64 analysis.
  const int limit = edition::SPACE_LAG_LIMIT;
  // Integer division, as in the limit it is compared with. With a largest classic side of 20 the
  // half is 10; an edition limit of 4 lies below it, and the side named in the help is then 2 * 4
  // + 1 = 9, the largest whose half is still 4. A side of 10 has the half 5, which is above the
  // limit.
  const int classic_half = std::max(RMAX, CMAX) / 2;
  const std::string lag_beyond =
      limit < classic_half ? "; an order above " + std::to_string(limit) +
                                 " on a lattice whose larger side is above " +
                                 std::to_string(2 * limit + 1) +
                                 " runs the binary64 analysis (but for besag)"
                           : "";
  // Most defaults are read from `d`, so the help follows the edition. Those of the transformation
  // and the barriers are written out as "none", because a batch run does not take over the
  // interactive program's transformation.
  return {
      {Param::ROWS, "N", with_default("lattice rows" + beyond, from_data)},
      {Param::COLUMNS, "N", with_default("lattice columns" + beyond, from_data)},
      {Param::TIMES, "N", with_default("sample times" + beyond, from_data)},
      {Param::TITLE, "TEXT",
       with_default("description of the problem, at most 80 characters",
                    "\"" + d.PROBLEM.str() + "\"")},
      {Param::PATTERN, "WORD",
       with_default("proximity pattern: " + word_list(PATTERN_WORDS),
                    word_of(PATTERN_WORDS, d.CHPROX))},
      {Param::SPATIAL_LAG, "N",
       with_default("spatial lag order, 0 or more; an order above what the run allows is "
                    "lowered, with a note (a classic run: half the lattice's larger side, at "
                    "most " +
                        std::to_string(limit) +
                        "; the binary64 analysis: the largest order at which a cell has a "
                        "neighbour)" +
                        lag_beyond,
                    std::to_string(d.MAX_SPACE_LAG))},
      {Param::TEMPORAL_LAG, "N",
       with_default("temporal lag order, 0 for the purely spatial analysis of each time; "
                    "an order not below the number of times analysed, or above 5 in a classic "
                    "run, is lowered, with a note",
                    std::to_string(d.MAX_TEMP_LAG))},
      {Param::ASYMPTOTE, "X",
       with_default("asymptotic limit of the data, for the logistic, monomolecular and "
                    "arcsine transformations",
                    shortest_text(static_cast<double>(static_cast<long double>(d.ASYMPTOTE))))},
      {Param::WEIGHTS, "W",
       with_default("lag weights: " + word_list(WEIGHT_WORDS) +
                        ", or typed weights W0,W1,... for lags 0 to the spatial lag order",
                    word_of(WEIGHT_WORDS, d.WT_CHOICE))},
      {Param::TRANSFORM, "WORD",
       with_default("transformation: " + word_list(TRANSFORM_WORDS) +
                        "; the interactive program's default (" +
                        word_of(TRANSFORM_WORDS, d.TRANSFORM_CODE) +
                        ") is not taken; --save-params writes the one used",
                    "none")},
      {Param::BARRIERS, "S",
       with_default("barrier strengths S1,S2,... one per lattice column (barrier k lies "
                    "between columns k and k+1), or none",
                    "none")},
      {Param::PERMUTATIONS, "N", PERMUTATIONS_HELP},
      {Param::SEED, "S", SEED_HELP},
      {Param::NULL_MODEL, "WORD", NULL_HELP},
      {Param::CENTRE, "WORD",
       "centre of the space-time analysis' lag variables, in its tables, CSV and "
       "permutations: grand (the grand mean, as the interactive program) or time (each "
       "time's own mean, which a trend in the time means leaves undistorted) (default: grand)"},
      {Param::VALUE, "NAME",
       "the value column of a table (default: the column named value, or the one column "
       "beside row, col and time)"},
      {Param::MISSING, "TOKEN",
       "the text of a missing value in a data matrix file or a table; a table's empty "
       "fields and NA are missing as well (default: none)"},
      {Param::BAND, "LIST",
       "the raster bands that are the times, in order, such as 1,3,5 or 2-7 (default: every "
       "band)"},
      {Param::VARIABLE, "NAME",
       "the variable of a netCDF (or other multi-variable) raster file, as NETCDF:\"FILE\":NAME "
       "names it (default: the file's one variable)"},
  };
}

// CLI11 keeps references to these members and writes through them while it parses. The object must
// therefore stay where it is, neither copied nor moved, from add_run_options until the parse is
// over.
struct RunOptions {
  // A std::map because its elements do not move when others are inserted: the references handed to
  // CLI11 for the first options stay valid while the later ones are added. A vector that grows
  // would break them.
  std::map<Param, std::string> values;
  // Kept for count(), which tells an option that was not typed from one typed with an empty text;
  // the strings alone cannot.
  std::map<Param, CLI::Option*> options;
  // Two flags for each switch, not one bool: off has to be told from not typed, so that it can
  // override a parameter file, and both typed together has to be noticed.
  bool temporal_diff = false, no_temporal_diff = false;
  bool spatial_diff = false, no_spatial_diff = false;
  bool weight_deviations = false;
  std::vector<std::string> data;
  // This and the other option pointers are null until add_run_options fills them; given_of and
  // parse_command_line use them without a check.
  CLI::Option* data_option = nullptr;
  CLI::Option* csv_option = nullptr;
  CLI::Option* plot_option = nullptr;
  std::string run_id;
  CLI::Option* run_id_option = nullptr;
  std::string format, map_scale;
  CLI::Option* format_option = nullptr;
  CLI::Option* map_scale_option = nullptr;
  std::string threads;
  CLI::Option* threads_option = nullptr;
  BatchOutputs outputs;
};

// Must run before the parse, and once for each RunOptions. It registers the options and validates
// nothing: numbers, words and lists are taken as text and checked later.
void add_run_options(CLI::App& run, RunOptions& o, const ParameterSet& d) {
  for (const ParameterOption& p : parameter_options(d)) {
    // The subscript of `values` creates the empty string that CLI11 will write into, so both maps
    // end up with the same keys, on which given_of relies.
    o.options[p.param] =
        run.add_option(std::string("--") + param_name(p.param), o.values[p.param], p.help)
            ->type_name(p.value_name);
  }
  run.add_flag("--temporal-diff", o.temporal_diff,
               with_default("first temporal differencing", d.T_FLAG ? "on" : "off"));
  run.add_flag("--no-temporal-diff", o.no_temporal_diff,
               "no temporal differencing (over a parameter file)");
  run.add_flag("--spatial-diff", o.spatial_diff,
               with_default("first spatial differencing", d.S_FLAG ? "on" : "off"));
  run.add_flag("--weight-deviations", o.weight_deviations,
               "the lag weights and barrier strengths multiply each neighbour's deviation from "
               "the mean instead of its value, so that adding a constant to the data changes no "
               "coefficient (default: off, the interactive program's arithmetic)");
  run.add_flag("--no-spatial-diff", o.no_spatial_diff,
               "no spatial differencing (over a parameter file)");
  // A name without dashes makes this a positional argument, and the vector lets it take several
  // files, as rasters with one band each need. It also swallows a stray word after a flag, which
  // flag_value_refusal looks for.
  o.data_option =
      run.add_option("DATA_FILE", o.data,
                     "the data: a data matrix file, a table (CSV with a header naming row, col, "
                     "time and value, or one column per time), or raster files GDAL reads "
                     "(one file's bands, or several one-band files, are the times) "
                     "(default: data in the parameter file)")
          ->type_name("");
  run.add_option("--results", o.outputs.results, "the results file (default: standard output)")
      ->type_name("FILE");
  run.add_flag("--append", o.outputs.append,
               "append to the results file, which must exist (default: create it anew)");
  o.csv_option = run.add_option("--csv", o.outputs.csv,
                                "every number of every table as tidy CSV (default: none)")
                     ->type_name("FILE");
  run.add_flag("--echo", o.outputs.echo,
               "the screen report to standard output as well (default: off)");
  run.add_option("--params", o.outputs.params,
                 "read the parameters from a TOML file; options given here override it "
                 "(default: none)")
      ->type_name("FILE");
  run.add_option("--save-params", o.outputs.save_params,
                 "write the parameter file that repeats this run (default: none)")
      ->type_name("FILE");
  o.plot_option = run.add_option("--plot", o.outputs.plot,
                                 "draw the run's figures into DIR (as PNG and PDF; see --format) "
                                 "(default: none)")
                      ->type_name("DIR");
  o.run_id_option = run.add_option("--run-id", o.run_id, RUN_ID_HELP)->type_name("ID");
  o.format_option = run.add_option("--format", o.format, FORMAT_HELP)->type_name("LIST");
  o.map_scale_option = run.add_option("--map-scale", o.map_scale, MAP_SCALE_HELP)->type_name("WORD");
  run.add_option("--scratch", o.outputs.scratch,
                 "keep the scratch files Temp1 and Temp2 in the directory DIR, which must exist, "
                 "and take its lock (default: a private temporary directory, removed at the end, "
                 "so that runs can share a working directory)")
      ->type_name("DIR");
  // Not among the parameter options, since threads are no Param: the count is handed on beside the
  // parameters, as text like them.
  o.threads_option = run.add_option("--threads", o.threads, RUN_THREADS_HELP)->type_name("T");
}

// Collects what was typed and leaves out the rest, so that the parameter file or the defaults can
// supply it. "--rows 15" becomes the entry ROWS with the text "15" and the source "--rows".
GivenParameters given_of(const RunOptions& o) {
  GivenParameters given;
  for (const auto& [param, option] : o.options) {
    // Asks count(), not whether the text is empty: an option typed with an empty text is still
    // passed on, for the later checks to judge.
    if (option->count() == 0) continue;
    given[param] = {o.values.at(param), std::string("--") + param_name(param)};
  }
  // With both flags of a switch set the second assignment would win without a word.
  // parse_command_line refuses such a pair before it calls this function.
  if (o.temporal_diff) given[Param::TEMPORAL_DIFF] = {"true", "--temporal-diff"};
  if (o.no_temporal_diff) given[Param::TEMPORAL_DIFF] = {"false", "--no-temporal-diff"};
  if (o.spatial_diff) given[Param::SPATIAL_DIFF] = {"true", "--spatial-diff"};
  if (o.no_spatial_diff) given[Param::SPATIAL_DIFF] = {"false", "--no-spatial-diff"};
  if (o.weight_deviations) given[Param::WEIGHT_DEVIATIONS] = {"true", "--weight-deviations"};
  // Several file names become the one text of the DATA parameter. Its source is the name the help
  // shows for the argument, as it has no option name.
  if (o.data_option->count() > 0) given[Param::DATA] = {data_text(o.data), "DATA_FILE"};
  return given;
}

// The first argument CLI11 left over, named in a refusal: an unknown option,
// or a word that is no command (before `run`) or a second data file (after).
std::string extra_refusal(const std::string& extra, const std::string& command, bool batch,
                          const CLI::App& app) {
  // The test for an empty argument comes first, so that the first character is read only when
  // there is one.
  if (!extra.empty() && extra[0] == '-') {
    // The nearest option, its value left aside ("--patern=queen").
    std::vector<std::string> names;
    // The candidates are the options of the app passed in: after `run` its own options, otherwise
    // those that stand before a command. An option typed in the wrong place is thus compared with
    // the options valid there.
    for (const CLI::Option* option : app.get_options())
      for (const std::string& name : option->get_lnames())
        names.push_back("--" + name);
    // Without an "=" find returns npos and substr keeps the whole argument; with one,
    // "--patern=queen" is compared as "--patern".
    const std::string typed = extra.substr(0, extra.find('='));
    const std::string nearest_option = nearest(typed, names);
    return extra + ": no such option" +
           (nearest_option.empty() ? "" : " (did you mean " + nearest_option + "?)") + "; see " +
           command + " --help";
  }
  // Commands are suggested only for a word before `run`. An empty result of nearest means no
  // suggestion, and the message then leaves out the question.
  const std::string command_meant = batch ? "" : nearest(extra, {"run", "plot"});
  return "\"" + extra + "\": " + (batch ? "one argument too many" : "no such command") +
         (command_meant.empty() ? "" : " (did you mean " + command_meant + "?)") + "; see " +
         command + " --help";
}

// A switch word typed after a flag of `run` ("--temporal-diff true"), which
// CLI11 takes for a data file: named in a refusal unless a file of that name
// exists. Empty when no flag is followed by such a word.
std::string flag_value_refusal(int argc, char** argv, const CLI::App& run,
                               const std::vector<std::string>& data) {
  static const char* const SWITCH_WORDS[] = {"true", "false", "yes", "no", "on", "off"};
  std::vector<std::string> flags;
  // An option that takes at most zero values is a flag. Options with a value are left out, because
  // the word after them belongs to them: in "--title yes" the title is "yes".
  for (const CLI::Option* option : run.get_options())
    if (option->get_expected_max() == 0 && !option->get_positional())
      for (const std::string& name : option->get_lnames())
        flags.push_back("--" + name);
  // Reads the raw arguments again, because the parsed result no longer shows which word followed
  // which flag. The bound i + 1 < argc keeps the next word in range.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::find(flags.begin(), flags.end(), argv[i]) == flags.end()) continue;
    const std::string next = argv[i + 1];
    std::string lower = next;
    // Lowered so that "True" and "ON" match the list; the message still quotes the word as typed.
    // The cast to unsigned char is needed because tolower is undefined for a negative char.
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(std::begin(SWITCH_WORDS), std::end(SWITCH_WORDS), lower) ==
        std::end(SWITCH_WORDS))
      continue;
    // A word that CLI11 did not take for a data file is passed over, so the refusal concerns just
    // the words that would have been opened as data.
    if (std::find(data.begin(), data.end(), next) == data.end()) continue;
    // The form with an error code does not throw. A path that cannot be examined counts as not
    // existing, and the word is refused.
    std::error_code error;
    if (std::filesystem::exists(next, error)) continue;
    return std::string(argv[i]) + " takes no value (\"" + next + "\" is no data file)";
  }
  return "";
}

}  // namespace

// The steps below depend on their order: build the parsers, parse, refuse what was left over,
// settle the options shared between the places, then fill in the mode. `defaults` serves the help
// texts alone. The strings declared here are bound by reference, so they have to outlive the call
// of parse.
CommandLine parse_command_line(int argc, char** argv, const ParameterSet& defaults) {
  CommandLine result;
  // Without arguments there is nothing to parse, and the CommandLine is returned as it was
  // constructed.
  if (argc <= 1) return result;

  CLI::App app{
      "Spatio-temporal autocorrelation of data on a rectangular lattice. Without a "
      "command: the interactive program (parameter dialogue, tables page by page).",
      program()};
  app.get_formatter()->column_width(28);
  app.footer(EXIT_STATUSES);
  bool version = false;
  std::string csv;
  app.add_option("--csv", csv,
                 "the interactive program also writes every run's tables to FILE as tidy CSV "
                 "(default: none)")
      ->type_name("FILE");
  std::string plot;
  app.add_option("--plot", plot,
                 "the interactive program also draws every run's figures into DIR (as PNG and "
                 "PDF; see --format) (default: none)")
      ->type_name("DIR");
  // The permutation tests of the interactive program: their p-values go to the
  // CSV file only, its report stays as it is.
  std::string permutations, seed, threads, null;
  // The pointer is kept beside the text because the same option exists in `run` as well, and
  // count() decides later which of the two was typed.
  CLI::Option* permutations_option =
      app.add_option("--permutations", permutations, PERMUTATIONS_HELP + "; needs --csv")
          ->type_name("N");
  CLI::Option* seed_option = app.add_option("--seed", seed, SEED_HELP)->type_name("S");
  CLI::Option* null_option = app.add_option("--null", null, NULL_HELP)->type_name("WORD");
  CLI::Option* threads_option = app.add_option("--threads", threads, THREADS_HELP)->type_name("T");
  std::string run_id;
  CLI::Option* run_id_option =
      app.add_option("--run-id", run_id, RUN_ID_HELP)->type_name("ID");
  std::string format, map_scale;
  CLI::Option* format_option = app.add_option("--format", format, FORMAT_HELP)->type_name("LIST");
  CLI::Option* map_scale_option =
      app.add_option("--map-scale", map_scale, MAP_SCALE_HELP)->type_name("WORD");
  // Pairs a text with the name of its option, such as "--seed", or gives an empty GivenValue when
  // the option was not typed. The settings functions can then tell an absent option from an empty
  // one and name it in a refusal.
  auto given = [](CLI::Option* option, const std::string& text) {
    return option->count() > 0 ? GivenValue{text, option->get_name()} : GivenValue{};
  };
  app.add_flag("--version", version, "print the version and exit");
  // Unknown arguments are collected in remaining() instead of ending the parse with CLI11's own
  // error, so that extra_refusal can word the message and suggest the nearest name.
  app.allow_extras();
  CLI::App* run = app.add_subcommand(
      "run",
      "one analysis as one command: no dialogue, no pause; within the classic limits the "
      "results file is the interactive program's for the same parameters and one run, beyond "
      "them that of the binary64 analysis");
  run->footer(EXIT_STATUSES);
  // Declared in this function, not in an inner block, because the parse writes into it and the
  // merging further down still reads it.
  RunOptions options;
  add_run_options(*run, options, defaults);
  run->allow_extras();
  CLI::App* plot_command = app.add_subcommand(
      "plot",
      "draw the figures of every run of a tidy CSV written with --csv, without running the "
      "analysis (the lattice maps are left out: the CSV holds no data)");
  std::string plot_csv, plot_out;
  plot_command->footer(EXIT_STATUSES);
  plot_command->add_option("CSV_FILE", plot_csv, "the tidy CSV")->required()->type_name("");
  plot_command->add_option("--out", plot_out, "the directory of the figures")
      ->required()
      ->type_name("DIR");
  std::string plot_format, plot_map_scale;
  CLI::Option* plot_format_option =
      plot_command->add_option("--format", plot_format, FORMAT_HELP)->type_name("LIST");
  CLI::Option* plot_map_scale_option =
      plot_command->add_option("--map-scale", plot_map_scale, MAP_SCALE_HELP)->type_name("WORD");

  // Set before the parse so that each early return below, for help, the version or a refusal,
  // already carries it. The later modes are assigned once their checks have passed.
  result.mode = CommandLine::FINISHED;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // This handler has to stand before the one for ParseError, from which CallForHelp derives; the
    // other way round, --help would be reported as a refusal. The help is that of the command
    // typed; without a command it is the expanded one, with the commands' options in it.
    std::fputs(run->parsed()            ? run->help(program()).c_str()
               : plot_command->parsed() ? plot_command->help(program()).c_str()
                                        : app.help("", CLI::AppFormatMode::All).c_str(),
               stdout);
    return result;
  } catch (const CLI::ParseError& e) {
    // Reached for what CLI11 itself refuses, such as an option without its value or `plot` without
    // its required arguments. The prefix names the command in which it happened.
    refuse_line(run->parsed()            ? program() + " run"
                : plot_command->parsed() ? program() + " plot"
                                         : program(),
                e.what());
    result.status = 2;
    return result;
  }
  // These are the leftovers outside a command; those of `run` are kept by `run` and checked
  // further down. As this comes before the version, "--version" with an unknown word beside it is
  // refused.
  if (!app.remaining().empty()) {
    refuse_line(program(), extra_refusal(app.remaining().front(), program(), false, app));
    result.status = 2;
    return result;
  }
  if (version) {
    std::printf("%s %s\n", edition::PROGRAM_NAME, VARNOCK_VERSION);
    return result;
  }
  // A figure directory that a file stands in the way of is refused at once.
  // The interactive program's scratch files are those of the current
  // directory; a batch run's those of --scratch, or its private ones.
  for (const auto& [directory, command, option, scratch] :
       {std::tuple{plot, program(), "--plot", std::string(".")},
        std::tuple{options.outputs.plot, program() + " run", "--plot", options.outputs.scratch},
        std::tuple{plot_out, program() + " plot", "--out", std::string()}}) {
    // All three directories pass through here whatever the command, and one that was not typed is
    // an empty string. With "--plot A run --plot B" both are checked, although the run will use B.
    const std::string unusable = unusable_figure_directory(directory, scratch);
    if (!unusable.empty()) {
      refuse_line(command, std::string(option) + ": " + unusable);
      result.status = 2;
      return result;
    }
  }
  // The run id, before the command or in it.
  if (options.run_id_option->count() > 0) {
    // Text and option are replaced together: the test below asks the option's count(), and a text
    // from one place with the option of the other would be judged wrongly.
    run_id = options.run_id;
    run_id_option = options.run_id_option;
  }
  if (run_id_option->count() > 0) {
    const std::string refused = start_id_refusal(run_id);
    if (!refused.empty()) {
      refuse_line(run->parsed() ? program() + " run" : program(), "--run-id: " + refused);
      result.status = 2;
      return result;
    }
    // Set only when the option was typed. An empty run_id tells run_batch to keep the start id the
    // program already has.
    result.run_id = run_id;
  }
  // The figure settings, before the command or in it.
  for (const auto& [option, text] :
       {std::pair{options.format_option, &options.format}, {plot_format_option, &plot_format}}) {
    // The option in a command overrides the same one typed before it; when neither was typed,
    // format_option still points to the outer option, whose count is 0, and the settings receive
    // an empty value.
    if (option->count() > 0) {
      format = *text;
      format_option = option;
    }
  }
  for (const auto& [option, text] : {std::pair{options.map_scale_option, &options.map_scale},
                                     {plot_map_scale_option, &plot_map_scale}}) {
    if (option->count() > 0) {
      map_scale = *text;
      map_scale_option = option;
    }
  }
  try {
    // Done for every mode and whether or not figures were asked for, so that a refused format or
    // scale stops the program before anything is run.
    result.figures = figure_settings(given(format_option, format), given(map_scale_option, map_scale));
  } catch (const BatchInputError& e) {
    refuse_line(run->parsed()            ? program() + " run"
                : plot_command->parsed() ? program() + " plot"
                                         : program(),
                e.message);
    result.status = 2;
    return result;
  }
  // The other options of the program are not passed on for this command; it needs the CSV, the
  // directory, the figure settings above and the run id if one was given.
  if (plot_command->parsed()) {
    result.mode = CommandLine::PLOT;
    result.plot_csv = plot_csv;
    result.plot_out = plot_out;
    return result;
  }
  if (!run->parsed()) {
    try {
      // The interactive program has its permutation options turned into settings at once. A batch
      // run hands them on as text, because a parameter file may still supply some of them.
      result.permutations =
          permutation_settings(given(permutations_option, permutations), given(seed_option, seed),
                               given(threads_option, threads), given(null_option, null));
    } catch (const BatchInputError& e) {
      refuse_line(program(), e.message);
      result.status = 2;
      return result;
    }
    // Looks at the settings, not at the option, so that a --seed without permutations does not
    // demand a CSV file here.
    if (result.permutations.PERMUTATIONS > 0 && csv.empty()) {
      refuse_line(program(),
                  "--permutations: the interactive program writes the p-values to the "
                  "CSV file only; give --csv FILE as well");
      result.status = 2;
      return result;
    }
    result.mode = CommandLine::INTERACTIVE;
    result.csv = csv;
    result.plot = plot;
    return result;
  }
  // Comes before the leftovers of `run`, so that "run --echo yes" with a further unknown option is
  // answered for the word after the flag first.
  const std::string flag_value = flag_value_refusal(argc, argv, *run, options.data);
  if (!flag_value.empty()) {
    refuse_line(program() + " run", flag_value);
    result.status = 2;
    return result;
  }
  if (!run->remaining().empty()) {
    refuse_line(program() + " run",
                extra_refusal(run->remaining().front(), program() + " run", true, *run));
    result.status = 2;
    return result;
  }
  for (const auto& [on, off, name] :
       {std::tuple{options.temporal_diff, options.no_temporal_diff, "temporal"},
        std::tuple{options.spatial_diff, options.no_spatial_diff, "spatial"}}) {
    // Concerns two flags typed on the same command line. A flag that differs from the parameter
    // file is no contradiction, since what is typed overrides the file.
    if (on && off) {
      refuse_line(program() + " run", std::string("--no-") + name + "-diff: contradicts --" + name +
                                          "-diff; give one of them");
      result.status = 2;
      return result;
    }
  }
  // From here on nothing is refused. The parameters are still unchecked text, and plan_batch_run
  // judges them once the parameter file has been read.
  result.mode = CommandLine::BATCH;
  result.given = given_of(options);
  result.outputs = options.outputs;
  // --csv, --plot and the permutation options before the command count as well.
  if (options.csv_option->count() == 0) result.outputs.csv = csv;
  if (options.plot_option->count() == 0) result.outputs.plot = plot;
  // When neither place has the option, an empty GivenValue is stored, so a reader of the set has
  // to ask given() and not merely whether there is an entry. Typed before `run`, the option still
  // overrides the parameter file, since it enters the same set.
  if (!result.given[Param::PERMUTATIONS].given())
    result.given[Param::PERMUTATIONS] = given(permutations_option, permutations);
  if (!result.given[Param::SEED].given()) result.given[Param::SEED] = given(seed_option, seed);
  if (!result.given[Param::NULL_MODEL].given())
    result.given[Param::NULL_MODEL] = given(null_option, null);
  // Kept outside the GivenParameters, so the thread count is neither overlaid on a parameter file
  // nor part of the parameters that --save-params writes.
  result.threads = options.threads_option->count() > 0 ? GivenValue{options.threads, "--threads"}
                                                       : given(threads_option, threads);
  return result;
}

}  // namespace varnock
