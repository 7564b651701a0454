// An analysis as the permutation engine sees it: a set of lattices whose cells
// are shuffled, each lattice on its own, and a fixed list of values computed
// from them. The observed values and the permuted ones come from the same
// evaluate().
#pragma once

#include <memory>

namespace varnock {

class PermutationModel {
 public:
  // Working storage of one thread.
  struct Workspace {
    virtual ~Workspace() = default;
  };

  virtual ~PermutationModel() = default;

  // The lattices, each of cells() values row after row; lattice j is the
  // sample time sample_time(j), which keys its random stream.
  virtual int lattice_count() const = 0;
  virtual int cells() const = 0;
  virtual int sample_time(int j) const = 0;
  virtual int value_count() const = 0;

  virtual std::unique_ptr<Workspace> make_workspace() const = 0;
  // values[v] and defined[v], v < value_count(), of the lattices (lattice after
  // lattice). An undefined value is 0. Safe to call from several threads, each
  // with its own workspace.
  virtual void evaluate(const double* lattices, Workspace& workspace, double* values,
                        bool* defined) const = 0;
};

}  // namespace varnock
