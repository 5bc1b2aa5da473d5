// Which pixels of one picture become transparent on the modern road, before any resizing,
// and the rows with them cleared. With TransparencyRule::Kind::Auto the picture is read
// twice: a first pass learns whether it has alpha, what its ground looks like and where it
// lies; the second pass, the one that makes the icon, takes the ground out.
//
// `auto`: a picture with alpha (a pixel less than fully opaque) keeps its own alpha and
// nothing else. An opaque picture loses its ground: the colour of the top border (the
// per-channel median of its pixels near the top-left pixel), when all four corners lie
// within the rule's tolerance of it (the largest difference of one channel), is cleared
// where it touches the border (4-connected, through pixels within the tolerance), so the
// same colour inside the artwork stays. The pixels next to the cleared region that blend
// artwork and ground get their alpha and colour back by unmixing the ground's colour. Soft
// shadows that lie along the cleared ground (the ground darkened in smooth ramps) come back
// black and partly transparent however wide. A picture keeps every pixel when it does not
// show a ground: one colour alone, the ground covering too little of the border, meeting
// the rest mostly softly (a photo's sky, a wallpaper's faint pattern; where shadows are
// looked for, a pixel that could be one counts as ground there), or lying between
// marks scattered all over the picture (a patterned wallpaper). A colour: every pixel of
// it, on top of the picture's alpha.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
    Background,  // `color` where it touches the border, its blends along it unmixed
    Color,       // every pixel of `color`, on top of the picture's alpha
  };
  Kind kind = Kind::None;
  Rgb color = 0;
};

// Counts, along lines of pixels, where the runs of ground that touch the line's two ends
// meet the rest, and whether they meet it sharply: within 1/128 of the picture's side past
// the meeting one lies far from the ground, or, past a soft ramp (a shadow), within 1/32
// of it the distance from the ground steps by as much between pixels 1/256 of it apart
// (the artwork's edge). A photo's sky goes on softly. Meetings inside the line are not
// the ground's own: dark marks of a photo that happen to share the ground's colour meet
// the rest sharply.
class GroundMeetings {
 public:
  // `side`: the picture's longer side.
  GroundMeetings(int tolerance, std::uint32_t side);
  // One line: each pixel's distance from the ground.
  void AddLine(std::span<const std::uint8_t> distances);
  std::uint64_t Sharp() const { return m_sharp; }
  std::uint64_t Soft() const { return m_soft; }
  // How many times, inside all lines so far, a pixel near the ground followed one far
  // from it or the other way round.
  std::uint64_t Changes() const { return m_changes; }

 private:
  template <class Pixel>
  void Count(Pixel lineStart, Pixel meeting, Pixel lineEnd);
  int m_tolerance, m_far;
  std::uint32_t m_reach, m_stepSpan, m_stepReach;
  std::uint64_t m_sharp = 0, m_soft = 0, m_changes = 0;
};

// Rows y - kReach to y + kReach of a picture as read, for a change to row y, the middle
// one: each straight RGBA, empty outside the picture; and, where a ground is removed, which
// of their pixels are ground (PictureTransparency::MarkGround, one byte a pixel), so that
// each row is looked at once however many rows it stands beside.
struct RowsAround {
  static constexpr std::uint32_t kReach = 2;
  std::array<std::span<const std::uint8_t>, 2 * kReach + 1> rows;
  std::array<std::span<const std::uint8_t>, 2 * kReach + 1> grounds;
};

class PictureTransparency {
 public:
  // The background search keeps two bits per pixel (four while it looks for shadows); a
  // larger picture is not searched, and `auto` then keeps its alpha alone.
  static constexpr std::uint64_t kMaxSearchedPixels = std::uint64_t{1} << 26;
  // The search's list of spans still to visit; a picture that needs more (a maze of
  // one-pixel paths) keeps its alpha alone.
  static constexpr std::size_t kMaxPendingSpans = std::size_t{1} << 14;
  // A soft shadow over the ground: the ground darkened, at most this alpha, with no step
  // larger than kShadowStep (the largest difference of one channel) to its neighbours, and
  // a ramp: along each axis its brightness bends by at most kMostShadowBend a channel
  // between the pixels on either side, and along one it rises or falls. A pixel at least
  // kLeastFlatShadowAlpha dark may also be flat or bend more, short of a ridge or a trough
  // (a shadow's flat core, and where its soft edge meets the core). A flat light page, or
  // a light outline's ridge, is no shadow. Over white or grey a shadow is as grey as the
  // artwork's own light greys, and a smooth grey inside the artwork may be reached through
  // a gap in its outline: so a shadow is kept only where it lies along the ground, no
  // deeper on average (its pixels for each one touching the cleared ground) than
  // 1 / kMostShadowDepth of the picture's longer side. A drop shadow is a few pixels deep;
  // a page met only at a gap is as deep as its area.
  static constexpr double kMostShadowAlpha = 0.6;
  static constexpr int kShadowStep = 24;
  static constexpr int kMostShadowBend = 6;
  static constexpr double kLeastFlatShadowAlpha = 0.25;
  static constexpr std::uint32_t kMostShadowDepth = 4;
  // Where a shadow runs under the artwork that casts it, it meets the artwork at a step.
  // Its foot there is a shadow too when the artwork past it has a colour no shadow has (or
  // the foot falls on more steeply): the edge of its flat core, or a steep ramp whose steps
  // from the ground side grow, the last no larger than kMostFootStep a channel (a page's
  // drop shadow takes 52), which may run to the picture's edge. Feet are judged apart
  // from the rest of the shadow, so that none joins the artwork's own greys to it: a group
  // of feet stays where at least one of its pixels in kMostFootDepth (times the scale they
  // are judged at) lies beside the kept shadow or the cleared ground. A light tile's bevel,
  // darkening as steeply to its outline, lies beside neither.
  static constexpr int kMostFootStep = 56;
  static constexpr std::uint64_t kMostFootDepth = 4;
  // Shadows are judged between pixels one pixel apart in a picture of up to
  // kShadowScaleSide pixels along its longer side, and proportionally farther apart in a
  // larger one (one enlarged from an icon has soft ramps for edges), up to
  // kMostShadowReach; the rows that takes are kept while the first pass runs, and a
  // picture that would need more than kMostShadowRowBytes for them is not searched for
  // shadows.
  static constexpr std::uint32_t kShadowScaleSide = 256;
  static constexpr std::uint32_t kMostShadowReach = 16;
  static constexpr std::uint64_t kMostShadowRowBytes = std::uint64_t{4} << 20;
  // What MarkGround writes for a pixel.
  static constexpr std::uint8_t kBareGround = 1, kShadow = 2;
  // A picture the size and shape of a screen, a wallpaper or a screenshot, keeps every
  // pixel: its longer side at least kLeastScreenSide, and that side from
  // kLeastScreenShapePercent to kMostScreenShapePercent of the shorter one (5:4 to 21:9,
  // either way round). A wallpaper may well be artwork on a flat ground, but is meant to be
  // seen whole; a logo is seldom drawn at a screen's size and shape.
  static constexpr std::uint32_t kLeastScreenSide = 1024;
  static constexpr std::uint64_t kLeastScreenShapePercent = 120, kMostScreenShapePercent = 240;
  // The share of the border, in per cent, the ground must cover at least.
  static constexpr std::uint64_t kMinBorderPercent = 15;
  // A ground around artwork covers a larger share of the picture's frame (the outer tenth
  // on each side) than of its middle (the inner half each way), by this much in per cent
  // at least; a pattern's ground, one of scattered marks all over a wallpaper, covers both
  // alike, fills at least kMinPatternFramePercent of the frame, and its lines cross at least
  // kMinPatternChanges / 2 marks on average.
  static constexpr double kMinSurroundPercent = 5;
  static constexpr double kMinPatternFramePercent = 50;
  static constexpr double kMinPatternChanges = 10;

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
  // Whether Apply needs the rows around the one it changes, and which of their pixels are
  // ground (to unmix a ground's blends).
  bool NeedsNeighbours() const { return m_used.kind == TransparencyUsed::Kind::Background; }
  // With a removed ground: `ground` (one byte a pixel) becomes kBareGround where row y's
  // pixel is ground, kShadow where it is a shadow over it, 0 elsewhere.
  void MarkGround(std::uint32_t y, std::span<const std::uint8_t> rgba,
                  std::span<std::uint8_t> ground) const;
  // The second pass: `out` becomes row y (the middle of `around`) with what the rule makes
  // transparent taken out. Only a removed ground needs the other rows: a pixel within
  // kReach of it that blends it with the artwork is unmixed, the artwork's colour being
  // the most opaque pixel off the ground within kReach of it (and beside a shadow, from
  // the shadowed ground).
  void Apply(std::uint32_t y, const RowsAround& around, std::span<std::uint8_t> out) const;

 private:
  // A pixel's neighbours on one side along one axis, 1, 2 and 3 times m_shadowReach pixels
  // away; none where the picture ends or its row is not read yet.
  static constexpr std::uint32_t kShadowSpan = 3, kShadowRing = 2 * kShadowSpan;
  using NeighboursOnOneSide = std::array<std::optional<Rgb>, kShadowSpan>;
  enum class AlongAxis { Broken, Flat, Sloped, Foot };

  static bool ShapedLikeAScreen(std::uint32_t width, std::uint32_t height);
  // A row around the one Apply changes, with which of its pixels are ground.
  struct MarkedRow {
    std::span<const std::uint8_t> rgba, ground;
    int offset;  // rows below the one changed, less than 0 above it
  };
  std::array<std::uint8_t, 4> UnmixBesideGround(std::span<const MarkedRow> rows, std::uint32_t x,
                                                Rgb colour) const;
  bool Pending(std::uint32_t x, std::uint32_t y) const;
  void Reach(std::uint32_t x, std::uint32_t y);
  bool FillFrom(std::uint32_t x, std::uint32_t y);
  void CountReached(std::uint32_t y, std::uint32_t left, std::uint32_t right);
  bool ShowsPattern() const;
  bool NearGround(Rgb color) const;
  std::optional<double> DarkeningAlpha(Rgb colour) const;
  std::span<std::uint8_t> RecentRow(std::uint32_t y);
  bool ShadowsFoot(Rgb colour, const NeighboursOnOneSide& outer, std::optional<Rgb> inner) const;
  AlongAxis ShadowAlong(Rgb colour, const std::optional<Rgb>& before,
                        const std::optional<Rgb>& after, bool dark) const;
  void FindShadows(std::uint32_t y, std::uint32_t lastRead);
  template <class Counts>
  bool JudgeShadowGroups(std::vector<std::uint8_t>& wasNear, bool feet,
                         std::uint64_t mostPerCounted, Counts counts);
  bool KeepShadowsAlongGround(std::vector<std::uint8_t>& wasNear);
  bool KeepFeetBesideShadows(std::vector<std::uint8_t>& wasNear);
  void LearnGround(std::span<const std::uint8_t> firstRow);
  bool ShowsGround() const;

  std::uint32_t m_width, m_height;
  std::uint8_t m_tolerance = 0;
  TransparencyUsed m_used;
  bool m_scanning = false;
  // The first pass: what it learnt.
  bool m_hasAlpha = false;
  // False when the picture is shaped like a screen, or once two corners disagree.
  bool m_groundCanShow = true;
  bool m_oneColour = true;  // every pixel is near the ground's colour
  Rgb m_ground = 0;
  bool m_shadowsShow = false;  // the ground can be darkened: it is not black
  std::uint64_t m_borderPixels = 0, m_borderNear = 0;
  // The search: how many pixels it reached in the frame and in the middle.
  std::uint64_t m_frameReached = 0, m_middleReached = 0;
  GroundMeetings m_meetings;
  std::vector<std::uint8_t> m_distances;  // the first pass: a row's distances from the ground
  // One bit per pixel, rows top first: set where the pixel is near the ground's colour and
  // the search has not reached it yet. After the search, a pixel near the ground's colour
  // whose bit is clear is background.
  std::vector<std::uint8_t> m_pending;
  // One bit per pixel, unless the ground is black: set where the pixel could be a soft
  // shadow's over it (FindShadows); after the search, only where it is one
  // (KeepShadowsAlongGround). The search itself goes through bare ground alone.
  std::vector<std::uint8_t> m_shadow;
  // One bit per pixel where m_shadow is kept: set where the shadow pixel is a steep foot
  // (ShadowsFoot), which KeepFeetBesideShadows judges apart.
  std::vector<std::uint8_t> m_foot;
  // The first pass, while it looks for shadows: the last kShadowRing * m_shadowReach + 1
  // rows read, row y at y % (kShadowRing * m_shadowReach + 1), and how many it has judged.
  std::uint32_t m_shadowReach = 1;
  std::vector<std::uint8_t> m_recentRows;
  std::uint32_t m_rowsJudged = 0;
};

}  // namespace orvalen
