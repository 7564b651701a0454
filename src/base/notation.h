// The number notation of every report: fixed W.D and integer W, right-aligned,
// fields growing to fit, never exponent notation.
#pragma once

#include <string>

namespace varnock {

// x with exactly d decimals (no point when d is 0), right-aligned in w
// characters. Halfway values round as the C library rounds; zero is unsigned.
std::string fixed(long double x, int w, int d);

// n right-aligned in w characters (w 0: just the digits).
std::string integer(long n, int w);

// The shortest decimal text that reads back to the same binary64 (for the
// machine-readable outputs, not the report; exponent notation where shorter).
std::string shortest_text(double x);

}  // namespace varnock
