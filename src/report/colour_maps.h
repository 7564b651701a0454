// The colours of the figures: a perceptually uniform sequential map for the
// data (viridis), a diverging map for z-statistics (red for positive, blue for
// negative autocorrelation), and distinct line colours for series that share a
// panel, all readable by people with the common colour-vision deficiencies.
#pragma once

namespace varnock {

struct Colour {
  double r = 0, g = 0, b = 0;  // 0 .. 1
};

// The colour of f in 0 .. 1 (held to that range) on the sequential map: dark
// violet at 0 through teal to yellow at 1, lightness rising evenly.
Colour sequential_colour(double f);

// The colour of f in -1 .. 1 (held to that range) on the diverging map: dark
// blue at -1, near white at 0, dark red at 1.
Colour diverging_colour(double f);

// Line colour number i (0, 1, ...; the colours repeat after seven).
Colour series_colour(int i);

// Black or white, whichever reads better as text on `background`.
Colour text_colour_on(Colour background);

}  // namespace varnock
