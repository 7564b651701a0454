#include "run/output_plan.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "base/exit_status.h"
#include "report/figures.h"

namespace varnock {
namespace {

constexpr const char* SCRATCH_FILES[] = {"Temp1", "Temp2"};

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

[[noreturn]] void refuse(int status, const std::string& option, const std::string& problem) {
  throw OutputRefusal{status, option + ": " + problem};
}

}  // namespace

void OutputPlan::add_input(std::string what, std::string name) {
  if (!name.empty()) inputs_.push_back({std::move(what), std::move(name)});
}

void OutputPlan::check(const std::string& option, const OutputTarget& target) const {
  const std::string named = in_quotes(target.name);
  for (const char* scratch : SCRATCH_FILES) {
    if (scratch_directory_.empty()) break;
    if (output_writes(target, scratch_directory_ + "/" + scratch)) {
      refuse(EXIT_INPUT_REFUSED, option, named + " is a scratch file (Temp1, Temp2)");
    }
  }
  for (const Input& input : inputs_) {
    if (output_writes(target, input.name)) {
      refuse(EXIT_INPUT_REFUSED, option, named + " is " + input.what);
    }
  }
  for (const Output& earlier : outputs_) {
    if (same_output(target, earlier.target)) {
      refuse(EXIT_INPUT_REFUSED, option, named + " is also the file of " + earlier.option);
    }
  }
}

OutputTarget OutputPlan::plan(const std::string& option, const std::string& name, bool in_place) {
  OutputTarget target;
  OutputProblem problem;
  if (!plan_output(name, target, problem)) {
    if (problem.refused_name) refuse(EXIT_INPUT_REFUSED, option, in_quotes(name) + " " + problem.reason);
    refuse(EXIT_CANNOT_WRITE, option,
           in_quotes(name) + " cannot be written (" + problem.reason + ")");
  }
  if (!in_place && !target.directory_writable) {
    refuse(EXIT_CANNOT_WRITE, option,
           in_quotes(name) + " cannot be written (" + std::strerror(target.directory_error) + ")");
  }
  check(option, target);
  outputs_.push_back({option, target});
  return target;
}

void OutputPlan::plan_figures(const std::string& option, const std::string& directory, int run) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    // Made with the figures: the nearest directory that exists must take it.
    fs::path at = fs::absolute(directory, error);
    while (!at.empty() && !fs::exists(at, error) && at != at.parent_path())
      at = at.parent_path();
    // A file in the way is named when the figures are written.
    if (fs::is_directory(at, error) && ::access(at.c_str(), W_OK | X_OK) != 0) {
      refuse(EXIT_CANNOT_WRITE, option,
             in_quotes(directory) + " cannot be made (" + std::strerror(errno) + ")");
    }
    return;
  }
  for (const std::string& name : figure_file_names(directory, run)) {
    OutputTarget target;
    OutputProblem problem;
    if (!plan_output(name, target, problem)) {
      if (problem.refused_name) refuse(EXIT_INPUT_REFUSED, option, in_quotes(name) + " " + problem.reason);
      refuse(EXIT_CANNOT_WRITE, option,
             in_quotes(name) + " cannot be written (" + problem.reason + ")");
    }
    if (!target.directory_writable) {
      refuse(EXIT_CANNOT_WRITE, option,
             in_quotes(name) + " cannot be written (" + std::strerror(target.directory_error) +
                 ")");
    }
    check(option, target);
  }
}

std::string OutputPlan::output_named(const std::string& name) const {
  for (const Output& output : outputs_)
    if (output_writes(output.target, name)) return output.option;
  return "";
}

void claim_output(OutputFile& output, const std::string& option) {
  int error = 0;
  switch (output.claim(error)) {
    case OutputFile::Claim::TAKEN:
      return;
    case OutputFile::Claim::IN_USE:
      refuse(EXIT_IN_USE, option, in_quotes(output.name()) + " is in use by another run");
    case OutputFile::Claim::FAILED:
      refuse(EXIT_CANNOT_WRITE, option,
             in_quotes(output.name()) + " cannot be written (" + std::strerror(error) + ")");
  }
}

}  // namespace varnock
