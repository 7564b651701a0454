// The outputs of a program checked together before anything is touched: each
// output name against the scratch files (Temp1, Temp2), every input and every
// output planned before it, by device and inode (by resolved entry where a
// file does not exist yet), and whether it can be written where it would go.
// What passes is claimed (locked) once the scratch files are locked.
#pragma once

#include <string>
#include <vector>

#include "base/output_file.h"

namespace varnock {

// An output refused: the exit status (EXIT_INPUT_REFUSED for a clash or a
// name that is no file to write, EXIT_CANNOT_WRITE when the system refuses,
// EXIT_IN_USE when another run holds it) and one line naming the option, the
// name and why, without the program's name.
struct OutputRefusal {
  int status;
  std::string message;
};

class OutputPlan {
 public:
  // The scratch files checked are Temp1 and Temp2 in `scratch_directory`;
  // none when it is empty (a run's private directory, made later).
  explicit OutputPlan(std::string scratch_directory = ".")
      : scratch_directory_(std::move(scratch_directory)) {}

  // An input of the run: what it is ("the data matrix file", "the parameter
  // file read") and its name. Outputs planned later are checked against it.
  void add_input(std::string what, std::string name);

  // Plans the output `name` of `option` ("-": standard output); throws
  // OutputRefusal. `option` names it in a refusal of a later output.
  // `in_place`: the file is written as it is (the results file), so its
  // directory need not take a temporary when the file exists.
  OutputTarget plan(const std::string& option, const std::string& name, bool in_place = false);

  // Checks the figure files that run `run` may write into `directory`. The
  // directory is made when the figures are written: where it does not exist
  // yet, its nearest existing ancestor must take it.
  void plan_figures(const std::string& option, const std::string& directory, int run);

  // Whether `name` is one of the planned outputs' files; the option that
  // planned it, or "".
  std::string output_named(const std::string& name) const;

 private:
  struct Input {
    std::string what, name;
  };
  struct Output {
    std::string option;
    OutputTarget target;
  };
  void check(const std::string& option, const OutputTarget& target) const;

  std::string scratch_directory_;
  std::vector<Input> inputs_;
  std::vector<Output> outputs_;
};

// Takes the lock of `output`; throws OutputRefusal (EXIT_IN_USE or
// EXIT_CANNOT_WRITE) naming `option`.
void claim_output(OutputFile& output, const std::string& option);

}  // namespace varnock
