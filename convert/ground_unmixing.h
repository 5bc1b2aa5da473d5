// Takes a removed ground's colour back out of the pixels that blend it with the artwork
// (anti-aliased edges, soft shadows): each such pixel becomes the artwork's colour at the
// alpha that, laid over the ground again, gives the pixel back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "raster/color.h"

namespace orvalen {

// The least alpha, 0 to 1, for which `pixel` is a blend of `ground` and some colour: per
// channel, how far the pixel lies from the ground towards black or white.
double LeastGroundAlpha(Rgb ground, Rgb pixel);

// Where `pixel` lies along the way from `ground` to `artwork`: the share of the artwork's
// colour (0 at the ground, 1 at the artwork, unclamped) and how far the pixel lies off that
// way (the largest difference of one channel).
struct BlendShare {
  double share;
  double offWay;
};
BlendShare ShareAlong(Rgb ground, Rgb pixel, Rgb artwork);

// `pixel` as straight RGBA with the ground taken out. With `artwork`, the colour of the
// artwork beside it, the alpha is the share of that colour along the way from the ground to
// it (never less than LeastGroundAlpha, at most 1); without, LeastGroundAlpha. The colour is
// what the alpha leaves once the ground's share is removed.
std::array<std::uint8_t, 4> UnmixGround(Rgb ground, Rgb pixel, std::optional<Rgb> artwork);

// `pixel` (straight RGBA) laid over black at `shadowAlpha`: what a pixel unmixed from a
// shadowed ground is over no ground at all.
std::array<std::uint8_t, 4> OverShadow(std::array<std::uint8_t, 4> pixel, double shadowAlpha);

}  // namespace orvalen
