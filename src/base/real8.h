// The console edition's real: an IEEE 754 binary64 value.
//
// Contract: every expression over REALs is evaluated in long double (the x87
// 80-bit extended format) and rounded to binary64 exactly once, when the result
// is stored in a Real8. The store ends with `fwait`, so that an overflow on the
// store (or any fault still pending from the expression) is delivered as SIGFPE
// at the store itself, before the program can write anything else.
#pragma once

#include <cstdint>
#include <cstring>

namespace varnock {

class Real8 {
 public:
  constexpr Real8() noexcept : value_(0.0) {}
  Real8(long double x) noexcept { store(x); }  // implicit: REAL r = expression;
  Real8& operator=(long double x) noexcept {
    store(x);
    return *this;
  }
  operator long double() const noexcept { return value_; }

  Real8& operator+=(long double x) noexcept { return *this = value_ + x; }
  Real8& operator-=(long double x) noexcept { return *this = value_ - x; }
  Real8& operator*=(long double x) noexcept { return *this = value_ * x; }
  Real8& operator/=(long double x) noexcept { return *this = value_ / x; }

  // The largest magnitude a Real8 holds.
  static constexpr long double MAX = 0x1.fffffffffffffp+1023L;
  // The smallest magnitude other than 0 a Real8 holds (a subnormal); a value
  // below it rounds to 0 or to it.
  // The unit roundoff of a store: half the distance from 1 to the next value
  // (a 53-bit significand).
  static constexpr long double ROUNDING = 0x1p-53L;
  static constexpr long double MIN_MAGNITUDE = 0x1p-1074L;

  // Scratch-file element: 8 bytes, IEEE binary64, least significant byte first.
  static constexpr int FILE_BYTES = 8;
  void encode(unsigned char* out) const noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, &value_, sizeof bits);
    for (int i = 0; i < FILE_BYTES; ++i)
      out[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  static Real8 decode(const unsigned char* in) noexcept {
    std::uint64_t bits = 0;
    for (int i = 0; i < FILE_BYTES; ++i)
      bits |= std::uint64_t{in[i]} << (8 * i);
    Real8 r;
    std::memcpy(&r.value_, &bits, sizeof bits);
    return r;
  }

 private:
  void store(long double x) noexcept {
    value_ = static_cast<double>(x);
    asm volatile("fwait" : "+m"(value_));
  }

  double value_;
};

}  // namespace varnock
