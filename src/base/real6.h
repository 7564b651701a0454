// The compact edition's real: the 6-byte real.
//
// Value: (-1)^sign * 2^(exponent - 129) * (1 + fraction / 2^39), with an 8-bit
// exponent biased by 129 (0 means the value 0) and 39 stored fraction bits below
// an implicit leading 1: a 40-bit significand. Magnitudes run from 2^-128 to just
// below 2^127.
//
// Contract: like Real8, expressions are evaluated in long double and rounded once
// on the store: to the nearest 40-bit significand (ties to even); a magnitude
// below 2^-128 is stored as 0 without a message (also one that would round up to
// 2^-128); a magnitude of 2^127 or more after rounding raises a floating-point
// overflow (run-time error 205).
//
// The value is held as a binary64 that is always exactly a 6-byte real (40 bits
// of significand and the 6-byte exponent range fit in binary64), so reading it
// costs nothing in the neighbour loops; the 6-byte layout is made only for the
// scratch files.
#pragma once

namespace varnock {

// Rounds x to the nearest 6-byte real and returns it exactly as a binary64.
// Raises the overflow fault for magnitudes of 2^127 or more (and for infinities).
double round_to_real6(long double x) noexcept;

// Raises a floating-point overflow on the x87 unit and delivers it at once.
[[noreturn]] void raise_real6_overflow() noexcept;

class Real6 {
 public:
  constexpr Real6() noexcept : value_(0.0) {}
  Real6(long double x) noexcept { store(x); }  // implicit: REAL r = expression;
  Real6& operator=(long double x) noexcept {
    store(x);
    return *this;
  }
  operator long double() const noexcept { return value_; }

  Real6& operator+=(long double x) noexcept { return *this = value_ + x; }
  Real6& operator-=(long double x) noexcept { return *this = value_ - x; }
  Real6& operator*=(long double x) noexcept { return *this = value_ * x; }
  Real6& operator/=(long double x) noexcept { return *this = value_ / x; }

  // The largest magnitude a Real6 holds: a 40-bit significand of ones at 2^126.
  static constexpr long double MAX = 0x1.fffffffffep+126L;
  // The smallest magnitude other than 0 a Real6 holds; below it a value is 0.
  // The unit roundoff of a store: half the distance from 1 to the next value
  // (a 40-bit significand).
  static constexpr long double ROUNDING = 0x1p-40L;
  static constexpr long double MIN_MAGNITUDE = 0x1p-128L;

  // Scratch-file element: byte 0 the biased exponent, bytes 1..5 the fraction
  // (least significant byte first), bit 7 of byte 5 the sign.
  static constexpr int FILE_BYTES = 6;
  void encode(unsigned char* out) const noexcept;
  static Real6 decode(const unsigned char* in) noexcept;

 private:
  void store(long double x) noexcept {
    asm volatile("fwait");  // deliver any fault pending from the expression first
    value_ = round_to_real6(x);
  }

  double value_;
};

}  // namespace varnock
