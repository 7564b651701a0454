// The random streams of the permutation tests. Every (seed, permutation,
// sample time) has a stream of its own, derived from the three numbers alone,
// so that a permutation is the same whichever thread draws it and in whatever
// order the permutations are drawn.
#pragma once

#include <cstdint>
#include <span>

namespace varnock {

// The seed of the permutation tests when none is given.
inline constexpr std::uint64_t DEFAULT_SEED = 12345;

// A xoshiro256** generator whose state is drawn by SplitMix64 from a key mixed
// out of (seed, permutation, time).
class RandomStream {
 public:
  RandomStream(std::uint64_t seed, std::uint64_t permutation, std::uint64_t time);

  std::uint64_t next();
  // A uniform integer in 0 .. n - 1 (1 <= n < 2^32), without bias.
  std::uint32_t below(std::uint32_t n);
  // Fisher-Yates: every order of `values` is equally likely.
  void shuffle(std::span<double> values);
  void shuffle(std::span<std::uint32_t> values);
  void shuffle(std::span<float> values);

 private:
  std::uint64_t s_[4];
};

}  // namespace varnock
