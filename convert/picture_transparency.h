// Which pixels of one picture become transparent on the modern road, before any resizing,
// and the rows with them cleared. With TransparencyRule::Kind::Auto the picture is read
// twice: a first pass learns whether it has alpha, what its corners hold and how far each
// pixel lies from their colour; the second pass, the one that makes the icon, clears the
// background and frees the edges along it.
//
// `auto`: a picture with alpha (a pixel less than fully opaque) keeps its own alpha and
// nothing else. An opaque picture whose four corners lie within the tolerance of the
// top-left pixel's colour (the ground) may lose its ground: the region of pixels within the
// tolerance of it that touches the border (4-connected): cleared within half the
// tolerance, unmixed beyond (the faint ends of shadows). The same colour enclosed by the
// artwork stays. The region is taken only when the picture shows it is a ground, not part of
// a photo (GroundEvidence): the region must be flat and meet the rest with a clear edge. The
// pixels that blend artwork and ground along the region (the anti-aliasing and soft
// shadows, where the distance from the ground rises step by step moving away from it) get
// their alpha and colour back by unmixing the ground: the least alpha for which the pixel is
// a blend of the ground and a valid colour, and that colour. Any other picture (a photo, a
// picture of one colour) stays opaque. A colour: every pixel of it, on top of the picture's
// alpha.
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
    Background,  // a ground of `color` where it touches the border, its edges unmixed
    Color,       // every pixel of `color`, on top of the picture's alpha
  };
  Kind kind = Kind::None;
  Rgb color = 0;
};

// What the first pass saw of the region within the tolerance of the ground that touches the
// border, which decides whether it is a ground.
struct GroundEvidence {
  std::uint64_t regionPixels = 0;
  std::uint64_t flatPixels = 0;       // of the region: within kFlat, or half the tolerance, of it
  std::uint64_t edgePixels = 0;       // outside the region, touching it
  std::uint64_t sharpEdgePixels = 0;  // of those: further than the tolerance by kSharpRise

  // Within this distance (the largest difference of one channel), or half the tolerance if
  // more, a pixel of the region is flat: a ground, even one saved through JPEG, is flat
  // almost everywhere.
  static constexpr std::uint32_t kFlat = 3;
  // A pixel next to the region whose distance passes the tolerance by this much shows an edge
  // (the artwork, its anti-aliasing); where a photo's smooth sky is cut off by the tolerance,
  // the pixels next to the region lie just past it.
  static constexpr std::uint32_t kSharpRise = 12;

  // Whether the region is a ground: most of it flat, and most of its edge sharp.
  bool IsGround() const;
};

class PictureTransparency {
 public:
  // The first pass keeps one byte per pixel (its distance from the ground); a larger picture
  // is not searched, and `auto` then keeps its alpha alone.
  static constexpr std::uint64_t kMaxSearchedPixels = std::uint64_t{1} << 22;
  // The search's list of spans still to visit; a picture that needs more (a maze of
  // one-pixel paths) keeps its alpha alone.
  static constexpr std::size_t kMaxPendingSpans = std::size_t{1} << 14;
  // How far (in pixels) from the region the unmixed edge may reach, and how much the
  // distance from the ground must rise from one of its pixels to the next, moving away from
  // the region: a flat part of the artwork stops it.
  static constexpr std::uint32_t kMaxEdgeDepth = 6;
  static constexpr std::uint32_t kEdgeRise = 2;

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
  // What the first pass saw of an opaque picture's region (nothing for other pictures).
  const GroundEvidence& Evidence() const { return m_evidence; }
  // The second pass: clears in row y what the rule makes transparent, and unmixes the
  // ground from the edge along it.
  void Apply(std::uint32_t y, std::span<std::uint8_t> rgba) const;

 private:
  // What the search makes of each pixel (m_state).
  enum State : std::uint8_t { kKeep = 0, kGround = 1, kEdge = 2 };

  std::size_t Index(std::uint32_t x, std::uint32_t y) const { return std::size_t{y} * m_width + x; }
  bool Candidate(std::size_t i) const { return m_distance[i] <= m_tolerance; }
  bool FillFrom(std::uint32_t x, std::uint32_t y);
  bool FillBorder();
  void Weigh();
  void FindEdge();

  std::uint32_t m_width, m_height;
  std::uint8_t m_tolerance = 0;
  TransparencyUsed m_used;
  bool m_scanning = false;
  // The first pass: what it learnt.
  bool m_hasAlpha = false;
  bool m_cornersAgree = true;
  bool m_oneColour = true;  // every pixel lies within the tolerance of the ground
  Rgb m_ground = 0;         // the top-left pixel's colour
  // One byte per pixel, rows top first: how far it lies from the ground (the largest
  // difference of one channel).
  std::vector<std::uint8_t> m_distance;
  // After FinishScan: what each pixel becomes.
  std::vector<std::uint8_t> m_state;
  GroundEvidence m_evidence;
};

// The least alpha (0 to 255) for which `pixel` is a blend of `ground` and a valid colour,
// and that colour: `pixel` with the ground unmixed, as straight RGBA.
void UnmixGround(Rgb ground, std::uint8_t* pixel);

}  // namespace orvalen
