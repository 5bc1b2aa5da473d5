// Which pixels of one picture become transparent on the modern road, before any resizing,
// and the rows with them cleared (alpha 0). With TransparencyRule::Kind::Auto the picture is
// read twice: a first pass learns whether it has alpha and what its corners hold, and finds
// the background; the second pass, the one that makes the icon, clears it.
//
// `auto`: a picture with alpha (a pixel less than fully opaque) keeps its own alpha and
// nothing else; an opaque picture whose four corners share one colour (within the rule's
// tolerance of the top-left pixel's: the largest difference of one channel, 0 by default)
// loses the pixels of that colour where they touch the border (4-connected), so the same
// colour inside the artwork stays, and a picture of that colour alone stays as it is; any
// other picture (a photo) stays opaque. A colour: every pixel of it, on top of the
// picture's alpha.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "convert/icon_recipe.h"
#include "raster/color.h"

namespace orvalen {

// What a picture's transparency came from.
struct TransparencyUsed {
  enum class Kind {
    None,        // nothing was made transparent
    Alpha,       // the picture's own alpha
    Background,  // `color` where it touches the border
    Color,       // every pixel of `color`, on top of the picture's alpha
  };
  Kind kind = Kind::None;
  Rgb color = 0;
};

class PictureTransparency {
 public:
  // The background search keeps one bit per pixel; a larger picture is not searched, and
  // `auto` then keeps its alpha alone.
  static constexpr std::uint64_t kMaxSearchedPixels = std::uint64_t{1} << 26;
  // The search's list of spans still to visit; a picture that needs more (a maze of
  // one-pixel paths) keeps its alpha alone.
  static constexpr std::size_t kMaxPendingSpans = std::size_t{1} << 14;

  PictureTransparency(const TransparencyRule& rule, std::uint32_t width, std::uint32_t height);

  // Whether the picture's rows must first be shown to Scan (for `auto`).
  bool NeedsScan() const { return m_scanning; }
  // The first pass: row y, straight RGBA, rows top first, each once. Returns whether it
  // still needs rows: false once the answer is known (a pixel less than opaque means the
  // picture's own alpha), so the caller may stop reading and go to FinishScan.
  bool Scan(std::uint32_t y, std::span<const std::uint8_t> rgba);
  // Ends the first pass, once every row has been scanned or Scan said it had enough:
  // decides what becomes transparent.
  void FinishScan();

  TransparencyUsed Used() const { return m_used; }
  // The second pass: clears in row y what the rule makes transparent.
  void Apply(std::uint32_t y, std::span<std::uint8_t> rgba) const;

 private:
  bool Pending(std::uint32_t x, std::uint32_t y) const;
  void Reach(std::uint32_t x, std::uint32_t y);
  bool FillFrom(std::uint32_t x, std::uint32_t y);
  bool NearCorner(Rgb color) const;

  std::uint32_t m_width, m_height;
  std::uint8_t m_tolerance = 0;
  TransparencyUsed m_used;
  bool m_scanning = false;
  // The first pass: what it learnt.
  bool m_hasAlpha = false;
  bool m_cornersAgree = true;
  bool m_oneColour = true;  // every pixel is near the top-left pixel's colour
  Rgb m_corner = 0;         // the top-left pixel's colour
  // One bit per pixel, rows top first: set where the pixel is near the corner's colour and
  // the search has not reached it yet. After the search, a pixel near the corner's colour
  // whose bit is clear is background.
  std::vector<std::uint8_t> m_pending;
};

}  // namespace orvalen
