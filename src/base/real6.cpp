#include "base/real6.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace varnock {

namespace {

constexpr int REAL6_BIAS = 129;
constexpr int FRACTION_BITS = 39;
constexpr std::uint64_t FRACTION_MASK = (std::uint64_t{1} << FRACTION_BITS) - 1;

// Builds the binary64 of (-1)^negative * 2^power * (1 + fraction / 2^39).
double make_double(bool negative, int power, std::uint64_t fraction) {
  const std::uint64_t bits = (std::uint64_t{negative} << 63) |
                             (static_cast<std::uint64_t>(power + 1023) << 52) | (fraction << 13);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

void raise_real6_overflow() noexcept {
  volatile long double largest = LDBL_MAX;
  volatile long double result = largest * 2.0L;
  asm volatile("fwait");
  // Only reached when overflow traps are masked, which the program never does.
  (void)result;
  std::abort();
}

double round_to_real6(long double x) noexcept {
  // The x87 extended layout: a 64-bit significand with an explicit leading bit,
  // then 15 exponent bits (bias 16383) and the sign.
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &x, sizeof raw);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, raw, sizeof significand);
  std::memcpy(&sign_exponent, raw + 8, sizeof sign_exponent);
  const bool negative = (sign_exponent & 0x8000) != 0;
  const int biased = sign_exponent & 0x7fff;

  if (biased == 0x7fff) raise_real6_overflow();     // an infinity: too large for any real
  if (biased == 0 || significand == 0) return 0.0;  // zero, or far below 2^-128

  // A magnitude below 2^-128 is stored as 0, also one that rounding would lift
  // to 2^-128.
  int power = biased - 16383;
  if (power < -128) return 0.0;

  // Keep the top 40 of the 64 significand bits, rounding the other 24 to nearest,
  // ties to even.
  std::uint64_t kept = significand >> 24;
  const std::uint64_t dropped = significand & 0xFFFFFF;
  if (dropped > 0x800000 || (dropped == 0x800000 && (kept & 1))) ++kept;
  if (kept >> 40) {  // rounded up into the next power of two
    kept >>= 1;
    ++power;
  }
  if (power >= 127) raise_real6_overflow();
  return make_double(negative, power, kept & FRACTION_MASK);
}

void Real6::encode(unsigned char* out) const noexcept {
  std::memset(out, 0, FILE_BYTES);
  if (value_ == 0.0) return;
  std::uint64_t bits;
  std::memcpy(&bits, &value_, sizeof bits);
  const int power = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  const std::uint64_t fraction = (bits >> 13) & FRACTION_MASK;
  out[0] = static_cast<unsigned char>(power + REAL6_BIAS);
  for (int i = 0; i < 5; ++i)
    out[1 + i] = static_cast<unsigned char>(fraction >> (8 * i));
  if (bits >> 63) out[5] |= 0x80;
}

Real6 Real6::decode(const unsigned char* in) noexcept {
  Real6 r;
  if (in[0] == 0) return r;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i)
    fraction |= std::uint64_t{in[1 + i]} << (8 * i);
  const bool negative = (fraction >> FRACTION_BITS) & 1;
  r.value_ = make_double(negative, in[0] - REAL6_BIAS, fraction & FRACTION_MASK);
  return r;
}

}  // namespace varnock
