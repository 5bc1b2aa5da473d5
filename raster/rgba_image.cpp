/*
 * Allocates the zeroed pixel buffer of a new picture, but only after its size passes FitsLimits.
 */
#include "raster/rgba_image.h"

#include <stdexcept>

namespace orvalen {

RgbaImage::RgbaImage(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height) {
  if (!FitsLimits(width, height)) throw std::length_error("picture beyond the size limits");
  m_pixels.assign(RowBytes() * height, 0);
}

}  // namespace orvalen
