#include "inference/random_stream.h"

#include <utility>

namespace varnock {
namespace {

constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;

// The SplitMix64 output function: a bijection that spreads every input bit.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t splitmix(std::uint64_t& state) {
  state += GOLDEN_GAMMA;
  return mix(state);
}

std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

RandomStream::RandomStream(std::uint64_t seed, std::uint64_t permutation, std::uint64_t time) {
  // Each number goes through the mixer before the next joins, so that nearby
  // keys give unrelated states.
  std::uint64_t key = mix(seed + GOLDEN_GAMMA);
  key = mix(key ^ (permutation + GOLDEN_GAMMA));
  key = mix(key ^ (time + GOLDEN_GAMMA));
  for (std::uint64_t& word : s_)
    word = splitmix(key);
}

std::uint64_t RandomStream::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint32_t RandomStream::below(std::uint32_t n) {
  // Multiply-and-shift on 32 random bits; the rejection of the few low
  // products that would favour some results removes the bias.
  std::uint64_t m = (next() >> 32) * n;
  auto low = static_cast<std::uint32_t>(m);
  if (low < n) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    while (low < threshold) {
      m = (next() >> 32) * n;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

namespace {

template <typename T>
void fisher_yates(RandomStream& stream, std::span<T> values) {
  for (std::size_t i = values.size(); i > 1; --i) {
    const std::size_t j = stream.below(static_cast<std::uint32_t>(i));
    std::swap(values[i - 1], values[j]);
  }
}

}  // namespace

void RandomStream::shuffle(std::span<double> values) { fisher_yates(*this, values); }
void RandomStream::shuffle(std::span<std::uint32_t> values) { fisher_yates(*this, values); }
void RandomStream::shuffle(std::span<float> values) { fisher_yates(*this, values); }

}  // namespace varnock
