// A picture with premultiplied alpha in floats: what the box and Lanczos filters work
// on, so that a transparent pixel's colour weighs nothing and no dark fringe appears
// where a picture meets transparency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/rgba_image.h"

namespace orvalen {

struct PremultipliedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Red, green, blue (each multiplied by alpha / 255) and alpha, 0 to 255, per pixel;
  // rows top first.
  std::vector<float> values;

  PremultipliedImage() = default;
  PremultipliedImage(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), values(std::size_t{w} * h * 4, 0.0f) {}
  float* Row(std::uint32_t y) { return values.data() + std::size_t{y} * width * 4; }
  const float* Row(std::uint32_t y) const { return values.data() + std::size_t{y} * width * 4; }
};

// One row of straight RGBA bytes as premultiplied floats, 4 per pixel, into `out`.
void PremultiplyRow(std::span<const std::uint8_t> rgba, float* out);

// Stores `picture` into `target` with its top-left pixel at (left, top), back to
// straight alpha: each channel rounded and held to 0..255, colours divided by the alpha
// before it is rounded; a pixel whose alpha rounds to 0 becomes transparent black. The
// picture must fit inside the target there.
void StoreStraight(const PremultipliedImage& picture, RgbaImage& target, std::uint32_t left,
                   std::uint32_t top);

}  // namespace orvalen
