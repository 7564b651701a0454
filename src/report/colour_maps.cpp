#include "report/colour_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varnock {
namespace {

Colour hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Linear interpolation between evenly spaced control colours.
template <std::size_t N>
Colour interpolate(const std::uint32_t (&stops)[N], double f) {
  f = std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0);
  const double x = f * (N - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(x), N - 2);
  const double w = x - static_cast<double>(i);
  const Colour a = hex(stops[i]), b = hex(stops[i + 1]);
  return {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w};
}

// Eleven evenly spaced colours of the viridis map (van der Walt and Smith).
constexpr std::uint32_t VIRIDIS[] = {0x440154, 0x482576, 0x414487, 0x35608d, 0x2a788e, 0x21908c,
                                     0x22a884, 0x43bf71, 0x7ad151, 0xbbdf27, 0xfde725};

// The eleven colours of ColorBrewer's red-blue diverging scheme, blue end first.
constexpr std::uint32_t RED_BLUE[] = {0x053061, 0x2166ac, 0x4393c3, 0x92c5de, 0xd1e5f0, 0xf7f7f7,
                                      0xfddbc7, 0xf4a582, 0xd6604d, 0xb2182b, 0x67001f};

// The Okabe-Ito colours, black and yellow left out (too close to the axes and
// to the white background).
constexpr std::uint32_t SERIES[] = {0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7,
                                    0xe69f00, 0x56b4e9, 0x000000};

}  // namespace

Colour sequential_colour(double f) {
  return interpolate(VIRIDIS, f);
}

Colour diverging_colour(double f) {
  return interpolate(RED_BLUE, (std::clamp(std::isnan(f) ? 0.0 : f, -1.0, 1.0) + 1.0) / 2.0);
}

Colour series_colour(int i) {
  constexpr int n = sizeof(SERIES) / sizeof(SERIES[0]);
  return hex(SERIES[((i % n) + n) % n]);
}

Colour text_colour_on(Colour background) {
  // Relative luminance of the sRGB colour (ITU-R BT.709 weights on linear light).
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double y =
      0.2126 * linear(background.r) + 0.7152 * linear(background.g) + 0.0722 * linear(background.b);
  return y > 0.18 ? Colour{0, 0, 0} : Colour{1, 1, 1};
}

}  // namespace varnock
