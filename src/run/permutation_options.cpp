#include "run/permutation_options.h"

#include <charconv>
#include <string>

#include "base/suggestion.h"

namespace varnock {
namespace {

long checked(const GivenValue& v, const char* option, long low, long high) {
  const std::string where = v.where.empty() ? option : v.where;
  const std::string allowed =
      "use a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // Digits alone, a sign allowed; a number beyond a long is out of range.
  const char* first = v.text.data();
  const char* last = first + v.text.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || end != last ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    throw BatchInputError{where + ": \"" + v.text + "\" is not a whole number; " + allowed};
  }
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    throw BatchInputError{where + ": \"" + v.text + "\" is out of range; " + allowed};
  }
  return value;
}

}  // namespace

PermutationSettings permutation_settings(const GivenValue& permutations, const GivenValue& seed,
                                         const GivenValue& threads, const GivenValue& null) {
  PermutationSettings s;
  if (!permutations.given()) {
    for (const GivenValue* v : {&seed, &threads, &null}) {
      if (v->given()) {
        throw BatchInputError{v->where +
                              ": only with --permutations; without it no permutation "
                              "tests are made"};
      }
    }
    return s;
  }
  s.PERMUTATIONS = static_cast<int>(checked(permutations, "--permutations", 1, PERMUTATIONS_MAX));
  if (seed.given()) s.SEED = static_cast<std::uint64_t>(checked(seed, "--seed", 0, SEED_MAX));
  if (threads.given()) s.THREADS = static_cast<int>(checked(threads, "--threads", 1, THREADS_MAX));
  if (null.given()) {
    s.NULL_MODEL = null_of_name(null.text);
    if (!s.NULL_MODEL) {
      throw BatchInputError{null.where + ": \"" + null.text +
                            "\" is not a null; use cells, series or toroidal" +
                            did_you_mean(null.text, {"cells", "series", "toroidal"})};
    }
  }
  return s;
}

}  // namespace varnock
