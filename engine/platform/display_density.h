#pragma once

namespace engine {

// How many of a screen's pixels make one pixel of a reference screen (160 dots per inch, the
// density phones call 1): the drawable-to-window ratio of a high-density window (a browser's
// device pixel ratio), or the display's dots per inch where the window is not scaled (a phone
// draws in its own pixels), whichever says more. Never below 1, so a desktop monitor turns a
// drag as it always has; a reading that is missing or not a number counts as nothing said.
[[nodiscard]] float DisplayDensity(float pixelRatio, float dotsPerInch);

}  // namespace engine
