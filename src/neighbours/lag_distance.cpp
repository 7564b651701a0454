#include "neighbours/lag_distance.h"

#include <cmath>

namespace varnock {

double lag_distance(const ProximityPattern& pattern, int lag, double width, double height) {
  if (lag <= 0) return 0.0;
  const double l = lag;
  switch (pattern.mask) {
    case ROOK:
    case QUEEN:
    case SQUARE:
      return l * (width + height) / 2.0;
    case BISHOP:
      return l * std::hypot(width, height);
    case X:
      return l * width;
    case Y:
      return l * height;
    default:
      break;
  }
  double sum = 0.0;
  int count = 0;
  for_each_candidate(pattern, lag, 0, 0, [&](int row, int col) {
    sum += std::hypot(col * width, row * height);
    ++count;
  });
  return count > 0 ? sum / count : 0.0;
}

}  // namespace varnock
