#include "report/colour_maps.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace varnock {
namespace {

void expect_colour(Colour c, std::uint32_t rgb) {
  EXPECT_NEAR(c.r * 255, (rgb >> 16) & 0xff, 0.01);
  EXPECT_NEAR(c.g * 255, (rgb >> 8) & 0xff, 0.01);
  EXPECT_NEAR(c.b * 255, rgb & 0xff, 0.01);
}

// The published viridis colours at 0, 0.5 and 1, and ColorBrewer's RdBu ends
// and middle.
TEST(ColourMaps, PublishedValues) {
  expect_colour(sequential_colour(0.0), 0x440154);
  expect_colour(sequential_colour(0.5), 0x21908c);
  expect_colour(sequential_colour(1.0), 0xfde725);
  expect_colour(sequential_colour(-3.0), 0x440154);  // held to the range
  expect_colour(diverging_colour(-1.0), 0x053061);
  expect_colour(diverging_colour(0.0), 0xf7f7f7);
  expect_colour(diverging_colour(1.0), 0x67001f);
  expect_colour(diverging_colour(7.0), 0x67001f);
}

// Halfway between the viridis colours at 0.1 (#482576) and 0.2 (#414487).
TEST(ColourMaps, InterpolatesBetweenControlColours) {
  const Colour c = sequential_colour(0.15);
  EXPECT_NEAR(c.r * 255, (0x48 + 0x41) / 2.0, 1e-9);
  EXPECT_NEAR(c.g * 255, (0x25 + 0x44) / 2.0, 1e-9);
  EXPECT_NEAR(c.b * 255, (0x76 + 0x87) / 2.0, 1e-9);
}

TEST(ColourMaps, TextReadsOnEitherEnd) {
  EXPECT_EQ(text_colour_on(sequential_colour(0.0)).r, 1.0);  // white on dark violet
  EXPECT_EQ(text_colour_on(sequential_colour(1.0)).r, 0.0);  // black on yellow
  EXPECT_EQ(text_colour_on(diverging_colour(0.0)).r, 0.0);   // black on near white
}

}  // namespace
}  // namespace varnock
