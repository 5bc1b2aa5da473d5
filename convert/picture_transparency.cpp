#include "convert/picture_transparency.h"

#include <algorithm>
#include <array>
#include <optional>

#include "convert/ground_unmixing.h"

namespace orvalen {
namespace {

Rgb ColorAt(std::span<const std::uint8_t> rgba, std::size_t x) {
  return MakeRgb(rgba[x * 4], rgba[x * 4 + 1], rgba[x * 4 + 2]);
}

int ChannelDistance(Rgb a, Rgb b, int shift) {
  const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
  return d < 0 ? -d : d;
}

// The largest difference of one channel between two colours. Asked of every pixel more
// than once, so written out.
int Distance(Rgb a, Rgb b) {
  return std::max({ChannelDistance(a, b, 0), ChannelDistance(a, b, 8), ChannelDistance(a, b, 16)});
}

// How far from the ground a pixel past a meeting must lie for the meeting to be sharp, at
// least; and three times the tolerance when that is more.
constexpr int kSharpDistance = 24;

// How many pixels past a meeting are looked at for a pixel far from the ground: 1/128 of
// the picture's longer side, so that an edge drawn small and enlarged stays sharp, and at
// least this many; for a step, 1/32 of it (past a shadow), between pixels 1/256 apart.
constexpr std::uint32_t kLeastMeetingReach = 3;

// How far (the largest difference of one channel) a pixel may lie off the way from the
// ground to a colour beside it and still be taken for a blend of the two.
constexpr double kMostOffWay = 24;

// How many pixels of one colour around a faint pixel make a patch of faint artwork.
constexpr std::ptrdiff_t kLeastFaintPatch = 6;

struct Seed {
  std::uint32_t x, y;
};

bool GetBit(const std::vector<std::uint8_t>& bits, std::size_t bit) {
  return (bits[bit / 8] >> (bit % 8)) & 1u;
}
void SetBit(std::vector<std::uint8_t>& bits, std::size_t bit) {
  bits[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}
void ClearBit(std::vector<std::uint8_t>& bits, std::size_t bit) {
  bits[bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
}

// Visits every pixel 4-connected to (x, y) through pixels `inside(x, y)` says belong, a
// span of a row at a time: `take(y, left, right)` must make the span's pixels no longer
// belong. False when the spans waiting to be visited would pass `maxSpans`.
template <class Inside, class Take>
bool FloodSpans(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y,
                std::size_t maxSpans, Inside inside, Take take) {
  std::vector<Seed> seeds{{x, y}};
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    if (!inside(seed.x, seed.y)) continue;
    std::uint32_t left = seed.x, right = seed.x;
    while (left > 0 && inside(left - 1, seed.y)) --left;
    while (right + 1 < width && inside(right + 1, seed.y)) ++right;
    take(seed.y, left, right);
    // One seed for each run of pixels that belong just above and just below the span.
    for (const std::int64_t row : {std::int64_t{seed.y} - 1, std::int64_t{seed.y} + 1}) {
      if (row < 0 || row >= height) continue;
      const auto r = static_cast<std::uint32_t>(row);
      for (std::uint32_t i = left; i <= right; ++i) {
        if (!inside(i, r) || (i > left && inside(i - 1, r))) continue;
        if (seeds.size() >= maxSpans) return false;
        seeds.push_back({i, r});
      }
    }
  }
  return true;
}

int Brightness(Rgb colour) {
  return static_cast<int>(RedOf(colour) + GreenOf(colour) + BlueOf(colour));
}

}  // namespace

GroundMeetings::GroundMeetings(int tolerance, std::uint32_t side)
    : m_tolerance(tolerance),
      m_far(std::max(kSharpDistance, 3 * tolerance)),
      m_reach(std::max(kLeastMeetingReach, side / 128)),
      m_stepSpan(std::max<std::uint32_t>(1, side / 256)),
      m_stepReach(std::max(kLeastMeetingReach, side / 32)) {}

// The pixels from `lineStart` to `lineEnd` (exclusive) run from the line's end inward;
// the ground's run gives way at `meeting`.
template <class Pixel>
void GroundMeetings::Count(Pixel lineStart, Pixel meeting, Pixel lineEnd) {
  const auto left = static_cast<std::size_t>(lineEnd - meeting);
  const Pixel near = meeting + std::min<std::size_t>(m_reach, left);
  if (*std::max_element(meeting, near) >= m_far) {
    ++m_sharp;
    return;
  }
  const std::size_t span = m_stepSpan;
  const Pixel from = meeting - std::min<std::size_t>(span, meeting - lineStart);
  const Pixel to = meeting + std::min<std::size_t>(m_stepReach, left);
  for (Pixel at = from; to - at > static_cast<std::ptrdiff_t>(span); ++at) {
    const int step = static_cast<int>(at[span]) - static_cast<int>(*at);
    if ((step < 0 ? -step : step) >= m_far) {
      ++m_sharp;
      return;
    }
  }
  ++m_soft;
}

void GroundMeetings::AddLine(std::span<const std::uint8_t> distances) {
  if (distances.empty()) return;
  const auto near = [this](std::uint8_t distance) { return distance <= m_tolerance; };
  for (std::size_t x = 1; x < distances.size(); ++x)
    m_changes += near(distances[x]) != near(distances[x - 1]) ? 1 : 0;
  // Where the run from the left end gives way, and where the run to the right end begins.
  if (near(distances.front())) {
    const auto first = std::find_if_not(distances.begin(), distances.end(), near);
    if (first != distances.end()) Count(distances.begin(), first, distances.end());
  }
  if (near(distances.back())) {
    const auto last = std::find_if_not(distances.rbegin(), distances.rend(), near);
    if (last != distances.rend()) Count(distances.rbegin(), last, distances.rend());
  }
}

PictureTransparency::PictureTransparency(const TransparencyRule& rule, std::uint32_t width,
                                         std::uint32_t height)
    : m_width(width),
      m_height(height),
      m_tolerance(rule.tolerance),
      m_meetings(rule.tolerance, std::max(width, height)) {
  switch (rule.kind) {
    case TransparencyRule::Kind::None: break;
    case TransparencyRule::Kind::Color: m_used = {TransparencyUsed::Kind::Color, rule.color}; break;
    case TransparencyRule::Kind::Auto: m_scanning = true; break;
  }
  m_groundCanShow = !ShapedLikeAScreen(width, height);
}

bool PictureTransparency::ShapedLikeAScreen(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t longer = std::max(width, height), shorter = std::min(width, height);
  return longer >= kLeastScreenSide && longer * 100 >= shorter * kLeastScreenShapePercent &&
         longer * 100 <= shorter * kMostScreenShapePercent;
}

bool PictureTransparency::NearGround(Rgb color) const {
  return Distance(color, m_ground) <= m_tolerance;
}

// The ground's colour: per channel, the median of the top row's pixels that lie within
// twice the tolerance of the top-left pixel, so that one noisy corner does not set it.
void PictureTransparency::LearnGround(std::span<const std::uint8_t> firstRow) {
  const Rgb corner = ColorAt(firstRow, 0);
  std::array<std::array<std::uint32_t, 256>, 3> counts{};
  std::uint32_t samples = 0;
  for (std::size_t x = 0; x < m_width; ++x) {
    if (Distance(ColorAt(firstRow, x), corner) > 2 * m_tolerance) continue;
    for (std::size_t c = 0; c < 3; ++c) ++counts[c][firstRow[x * 4 + c]];
    ++samples;
  }
  std::array<std::uint32_t, 3> median{};
  for (std::size_t c = 0; c < 3; ++c) {
    std::uint32_t seen = 0;
    while (seen + counts[c][median[c]] <= samples / 2) seen += counts[c][median[c]++];
  }
  m_ground = MakeRgb(median[0], median[1], median[2]);
  m_shadowsShow = std::max({median[0], median[1], median[2]}) > 0;
}

bool PictureTransparency::Scan(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (!m_scanning || m_hasAlpha) return false;
  if (y >= m_height || rgba.size() < std::size_t{m_width} * 4) return true;
  if (y == 0 && m_groundCanShow) {
    LearnGround(rgba);
    m_distances.resize(m_width);
    const std::uint64_t pixels = std::uint64_t{m_width} * m_height;
    if (pixels <= kMaxSearchedPixels) {
      m_pending.assign(static_cast<std::size_t>((pixels + 7) / 8), 0);
      // Shadows are judged m_shadowReach pixels apart: one pixel up to a picture of
      // kShadowScaleSide, more in a larger one, at most kMostShadowReach.
      m_shadowReach = std::clamp<std::uint32_t>(std::max(m_width, m_height) / kShadowScaleSide, 1,
                                                kMostShadowReach);
      const std::uint64_t ringBytes = std::uint64_t{kShadowRing * m_shadowReach + 1} * m_width * 4;
      if (m_shadowsShow && ringBytes <= kMostShadowRowBytes) {
        m_shadow.assign(m_pending.size(), 0);
        m_foot.assign(m_pending.size(), 0);
        m_recentRows.assign(static_cast<std::size_t>(ringBytes), 0);
      }
    }
  }
  const bool borderRow = y == 0 || y + 1 == m_height;
  if (borderRow && m_groundCanShow) {
    m_groundCanShow = NearGround(ColorAt(rgba, 0)) && NearGround(ColorAt(rgba, m_width - 1));
  }
  if (!m_groundCanShow) {
    // No ground can show (any more: most photos know it from their first row, as their
    // corners differ): only whether the picture has alpha is still to learn.
    m_pending = {};
    m_shadow = {};
    m_foot = {};
    m_recentRows = {};
    for (std::size_t x = 0; x < m_width && !m_hasAlpha; ++x) m_hasAlpha = rgba[x * 4 + 3] != 0xFF;
    return !m_hasAlpha;
  }
  const std::size_t rowStart = std::size_t{y} * m_width;
  for (std::size_t x = 0; x < m_width; ++x) {
    if (rgba[x * 4 + 3] != 0xFF) m_hasAlpha = true;
    const int distance = Distance(ColorAt(rgba, x), m_ground);
    m_distances[x] = static_cast<std::uint8_t>(distance);
    const bool near = distance <= m_tolerance;
    if (borderRow || x == 0 || x + 1 == m_width) {
      ++m_borderPixels;
      m_borderNear += near ? 1 : 0;
    }
    if (!near) m_oneColour = false;
    if (near && !m_pending.empty()) SetBit(m_pending, rowStart + x);
  }
  if (!m_shadow.empty()) {
    std::copy_n(rgba.begin(), m_width * 4, RecentRow(y).begin());
    // A row is judged once the row kShadowSpan * m_shadowReach below it is read; at the
    // bottom, the rest.
    while (m_rowsJudged < m_height &&
           (m_rowsJudged + kShadowSpan * m_shadowReach <= y || y + 1 == m_height)) {
      FindShadows(m_rowsJudged++, y);
    }
  }
  // With shadows looked for, FindShadows counts the row's meetings once it judges the row.
  if (m_shadow.empty()) m_meetings.AddLine(m_distances);
  return !m_hasAlpha;
}

// Whether `colour` is the ground darkened: each channel the ground's at one share (within
// the slack), the share less than whole and no less than 1 - kMostShadowAlpha; if so, the
// alpha of the black over the ground that gives it. In integers, as the first pass asks it
// of every pixel off the ground: most fail at the first test.
std::optional<double> PictureTransparency::DarkeningAlpha(Rgb colour) const {
  const int slack = std::max<int>(m_tolerance, 2);
  const int p[3] = {static_cast<int>(RedOf(colour)), static_cast<int>(GreenOf(colour)),
                    static_cast<int>(BlueOf(colour))};
  const int g[3] = {static_cast<int>(RedOf(m_ground)), static_cast<int>(GreenOf(m_ground)),
                    static_cast<int>(BlueOf(m_ground))};
  int darkest = -1;  // the channel kept at the least share of the ground's
  for (int c = 0; c < 3; ++c) {
    if (p[c] > g[c] + slack) return std::nullopt;
    if (g[c] > 0 && (darkest < 0 || p[c] * g[darkest] < p[darkest] * g[c])) darkest = c;
  }
  if (darkest < 0 || p[darkest] >= g[darkest]) return std::nullopt;
  if (p[darkest] < g[darkest] * (1 - kMostShadowAlpha)) return std::nullopt;
  for (int c = 0; c < 3; ++c) {
    if (p[c] * g[darkest] - g[c] * p[darkest] > slack * g[darkest]) return std::nullopt;
  }
  return 1 - static_cast<double>(p[darkest]) / g[darkest];
}

std::span<std::uint8_t> PictureTransparency::RecentRow(std::uint32_t y) {
  const std::size_t rowBytes = std::size_t{m_width} * 4;
  return std::span(m_recentRows)
      .subspan(y % (kShadowRing * m_shadowReach + 1) * rowBytes, rowBytes);
}

// Whether `colour` is, along one axis, the foot of a shadow where it runs under the
// artwork that casts it: on one side (`inner`) the artwork, in a colour no shadow has, or
// the shadow falling on more steeply still; on the other (`outer`, towards the ground)
// either the shadow's flat core, when the pixel is dark enough for one, or a steep ramp:
// the brightness rises all the way, in steps that shrink between the first three pixels,
// the first no larger than kMostFootStep a channel. An anti-aliased outline's edge rises
// from it in one step; the artwork's own bevel rises to a flat body.
bool PictureTransparency::ShadowsFoot(Rgb colour, const NeighboursOnOneSide& outer,
                                      std::optional<Rgb> inner) const {
  if (!inner || !outer[0] || !outer[1]) return false;
  const bool artworkPast = NearGround(*inner) || !DarkeningAlpha(*inner);
  const auto flat = [&](const std::optional<Rgb>& c) { return c && Distance(colour, *c) <= 2; };
  if (artworkPast && std::all_of(outer.begin(), outer.end(), flat))
    return DarkeningAlpha(colour) >= kLeastFlatShadowAlpha;
  const int at = Brightness(colour), out = Brightness(*outer[0]), farOut = Brightness(*outer[1]);
  // The ramp goes on rising past them, or has reached the ground (where the picture may end).
  const bool rising = NearGround(*outer[1]) || (outer[2] && farOut < Brightness(*outer[2]));
  if (!(at < out && out < farOut && rising)) return false;
  const int step = out - at;
  if (farOut - out >= step || step > 3 * kMostFootStep) return false;
  const int in = Brightness(*inner);
  return at - in > step || (in > at && artworkPast);
}

// How a pixel that could be a shadow's lies along one axis between its neighbours
// m_shadowReach away, where the picture has them: on a soft ramp, Sloped when they differ
// and Flat when they do not; else Broken. A soft ramp has no step sharper than
// kShadowStep to a neighbour, and bends by at most kMostShadowBend a channel (when `dark`,
// it is only no ridge or trough: where a ramp meets a shadow's flat core). The first pixel
// inside a light page bends more.
PictureTransparency::AlongAxis PictureTransparency::ShadowAlong(Rgb colour,
                                                                const std::optional<Rgb>& before,
                                                                const std::optional<Rgb>& after,
                                                                bool dark) const {
  if ((before && Distance(colour, *before) > kShadowStep) ||
      (after && Distance(colour, *after) > kShadowStep))
    return AlongAxis::Broken;
  if (!before || !after) return AlongAxis::Flat;
  const int at = Brightness(colour), first = Brightness(*before), last = Brightness(*after);
  const int bend = first - 2 * at + last;
  const bool trough = at < first && at < last;
  const bool ridge = at > first && at > last;
  if ((bend < 0 ? -bend : bend) > 3 * kMostShadowBend && (!dark || trough || ridge))
    return AlongAxis::Broken;
  return first != last ? AlongAxis::Sloped : AlongAxis::Flat;
}

// Marks which pixels of row y could be a soft shadow's over the ground, the rows up to
// `lastRead` being read: the ground darkened (the ground's colour at some share, within
// the tolerance), not too dark, and along both axes on a soft ramp (ShadowAlong) or a
// shadow's foot (ShadowsFoot), sloped along one unless dark enough for a flat core.
// Judged m_shadowReach pixels apart, a picture enlarged from a smaller one, whose every
// edge has become a gentle ramp, keeps its artwork as it would at its first size. The
// row's meetings of ground and artwork are counted here, such a pixel taken for ground (a
// glossy logo's wide shadow would make them all soft), but for a foot: the artwork's edge
// meets the ground there.
void PictureTransparency::FindShadows(std::uint32_t y, std::uint32_t lastRead) {
  const std::int64_t reach = m_shadowReach;
  const std::span<const std::uint8_t> row = RecentRow(y);
  // The rows 1, 2 and 3 times m_shadowReach above and below y.
  std::array<std::span<const std::uint8_t>, kShadowSpan> above, below;
  for (std::size_t k = 0; k < kShadowSpan; ++k) {
    const std::int64_t distance = reach * static_cast<std::int64_t>(k + 1);
    if (y >= distance) above[k] = RecentRow(static_cast<std::uint32_t>(y - distance));
    if (y + distance <= lastRead) below[k] = RecentRow(static_cast<std::uint32_t>(y + distance));
  }
  const auto colourAt = [this](std::span<const std::uint8_t> line,
                               std::int64_t x) -> std::optional<Rgb> {
    if (line.empty() || x < 0 || x >= m_width) return std::nullopt;
    return ColorAt(line, static_cast<std::size_t>(x));
  };
  const std::size_t rowStart = std::size_t{y} * m_width;
  for (std::size_t x = 0; x < m_width; ++x) {
    const Rgb colour = ColorAt(row, x);
    m_distances[x] = static_cast<std::uint8_t>(Distance(colour, m_ground));
    if (m_distances[x] <= m_tolerance) continue;
    const std::optional<double> alpha = DarkeningAlpha(colour);
    if (!alpha) continue;
    const bool dark = *alpha >= kLeastFlatShadowAlpha;
    const auto i = static_cast<std::int64_t>(x);
    // Along one axis, `neighbour(k)` giving the pixel k times m_shadowReach past it (before
    // it when k < 0): a soft ramp, else a foot, the farther neighbours fetched only then.
    const auto along = [&](const auto& neighbour) {
      const AlongAxis soft = ShadowAlong(colour, neighbour(-1), neighbour(1), dark);
      if (soft != AlongAxis::Broken) return soft;
      NeighboursOnOneSide before, after;
      for (std::size_t k = 0; k < kShadowSpan; ++k) {
        before[k] = neighbour(-static_cast<std::int64_t>(k + 1));
        after[k] = neighbour(static_cast<std::int64_t>(k + 1));
      }
      const bool foot =
          ShadowsFoot(colour, before, after[0]) || ShadowsFoot(colour, after, before[0]);
      return foot ? AlongAxis::Foot : AlongAxis::Broken;
    };
    const AlongAxis alongRow = along([&](std::int64_t k) { return colourAt(row, i + k * reach); });
    if (alongRow == AlongAxis::Broken) continue;
    const AlongAxis alongColumn = along([&](std::int64_t k) {
      return colourAt(
          k < 0 ? above[static_cast<std::size_t>(-k - 1)] : below[static_cast<std::size_t>(k - 1)],
          i);
    });
    if (alongColumn == AlongAxis::Broken) continue;
    const bool foot = alongRow == AlongAxis::Foot || alongColumn == AlongAxis::Foot;
    if (foot || alongRow == AlongAxis::Sloped || alongColumn == AlongAxis::Sloped || dark) {
      SetBit(m_shadow, rowStart + x);
      if (foot) {
        SetBit(m_foot, rowStart + x);
      } else {
        m_distances[x] = 0;
      }
    }
  }
  m_meetings.AddLine(m_distances);
}

bool PictureTransparency::Pending(std::uint32_t x, std::uint32_t y) const {
  return GetBit(m_pending, std::size_t{y} * m_width + x);
}

void PictureTransparency::Reach(std::uint32_t x, std::uint32_t y) {
  ClearBit(m_pending, std::size_t{y} * m_width + x);
}

// Reaches every pending pixel 4-connected to (x, y). False when the spans waiting to be
// visited would pass kMaxPendingSpans.
bool PictureTransparency::FillFrom(std::uint32_t x, std::uint32_t y) {
  return FloodSpans(
      m_width, m_height, x, y, kMaxPendingSpans,
      [this](std::uint32_t i, std::uint32_t row) { return Pending(i, row); },
      [this](std::uint32_t row, std::uint32_t left, std::uint32_t right) {
        for (std::uint32_t i = left; i <= right; ++i) Reach(i, row);
        CountReached(row, left, right);
      });
}

// Judges each 4-connected group of shadow pixels that are feet (m_foot), or that are not,
// as `feet` says: the group stays when one of its pixels in `mostPerCounted` at least is
// one `counts(x, y)` says; the rest stop being shadow. `wasNear` marks the pixels visited
// (no shadow's pixel lay near the ground's colour before the search), and is cleared again
// where a group is dropped. False when a group needs more than kMaxPendingSpans spans
// waiting.
template <class Counts>
bool PictureTransparency::JudgeShadowGroups(std::vector<std::uint8_t>& wasNear, bool feet,
                                            std::uint64_t mostPerCounted, Counts counts) {
  const std::size_t pixels = std::size_t{m_width} * m_height;
  const auto member = [&](std::size_t bit) {
    return GetBit(m_shadow, bit) && GetBit(m_foot, bit) == feet;
  };
  for (std::size_t bit = 0; bit < pixels; ++bit) {
    if (bit % 8 == 0 && m_shadow[bit / 8] == 0) {
      bit += 7;
      continue;
    }
    if (!member(bit) || GetBit(wasNear, bit)) continue;
    const auto x = static_cast<std::uint32_t>(bit % m_width);
    const auto y = static_cast<std::uint32_t>(bit / m_width);
    std::uint64_t group = 0, counted = 0;
    const bool visited = FloodSpans(
        m_width, m_height, x, y, kMaxPendingSpans,
        [&](std::uint32_t i, std::uint32_t row) {
          const std::size_t at = std::size_t{row} * m_width + i;
          return member(at) && !GetBit(wasNear, at);
        },
        [&](std::uint32_t row, std::uint32_t left, std::uint32_t right) {
          for (std::uint32_t i = left; i <= right; ++i) {
            SetBit(wasNear, std::size_t{row} * m_width + i);
            counted += counts(i, row) ? 1 : 0;
          }
          group += right - left + 1;
        });
    if (!visited) return false;
    if (counted * mostPerCounted >= group) continue;
    const bool dropped = FloodSpans(
        m_width, m_height, x, y, kMaxPendingSpans,
        [&](std::uint32_t i, std::uint32_t row) { return member(std::size_t{row} * m_width + i); },
        [&](std::uint32_t row, std::uint32_t left, std::uint32_t right) {
          for (std::uint32_t i = left; i <= right; ++i) {
            ClearBit(m_shadow, std::size_t{row} * m_width + i);
            ClearBit(wasNear, std::size_t{row} * m_width + i);
          }
        });
    if (!dropped) return false;
  }
  return true;
}

// Keeps the shadows that lie along the cleared ground: a 4-connected group of shadow
// pixels stays when its pixels for each one touching a pixel the search cleared are no
// more than 1 / kMostShadowDepth of the picture's longer side; the rest are the artwork's
// own greys. Feet are left to KeepFeetBesideShadows. `wasNear` holds which pixels lay near
// the ground's colour before the search (JudgeShadowGroups).
bool PictureTransparency::KeepShadowsAlongGround(std::vector<std::uint8_t>& wasNear) {
  const std::uint64_t depth =
      std::max<std::uint32_t>(1, std::max(m_width, m_height) / kMostShadowDepth);
  const auto cleared = [&](std::size_t bit) {
    return GetBit(wasNear, bit) && !GetBit(m_pending, bit) && !GetBit(m_shadow, bit);
  };
  return JudgeShadowGroups(wasNear, false, depth, [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t bit = std::size_t{y} * m_width + x;
    return (x > 0 && cleared(bit - 1)) || (x + 1 < m_width && cleared(bit + 1)) ||
           (y > 0 && cleared(bit - m_width)) || (y + 1 < m_height && cleared(bit + m_width));
  });
}

// Keeps a shadow's steep feet where they lie along a kept shadow or the cleared ground: a
// group of feet stays when one of its pixels in kMostFootDepth (times the scale shadows are
// judged at) lies beside one. Feet take no part in KeepShadowsAlongGround's groups: a foot
// beside the artwork's own light greys would join them to the shadow. `wasNear` is as
// KeepShadowsAlongGround left it (set on the cleared ground and the kept shadows).
bool PictureTransparency::KeepFeetBesideShadows(std::vector<std::uint8_t>& wasNear) {
  const auto keeps = [&](std::size_t bit) {
    if (GetBit(m_foot, bit)) return false;
    return GetBit(m_shadow, bit) || (GetBit(wasNear, bit) && !GetBit(m_pending, bit));
  };
  return JudgeShadowGroups(
      wasNear, true, kMostFootDepth * m_shadowReach, [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t bit = std::size_t{y} * m_width + x;
        return (x > 0 && keeps(bit - 1)) || (x + 1 < m_width && keeps(bit + 1)) ||
               (y > 0 && keeps(bit - m_width)) || (y + 1 < m_height && keeps(bit + m_width));
      });
}

namespace {

// How many of the columns left to right (inclusive) lie in [from, to).
std::uint64_t Overlap(std::uint32_t left, std::uint32_t right, std::uint32_t from,
                      std::uint32_t to) {
  const std::uint32_t first = std::max(left, from), end = std::min(right + 1, to);
  return end > first ? end - first : 0;
}

// The frame: the outer tenth of each side, at least one pixel. The middle: the inner half.
struct PictureParts {
  std::uint32_t frameX, frameY, middleX0, middleX1, middleY0, middleY1;
  PictureParts(std::uint32_t width, std::uint32_t height)
      : frameX(std::max<std::uint32_t>(1, width / 10)),
        frameY(std::max<std::uint32_t>(1, height / 10)),
        middleX0(width / 4),
        middleX1(width - width / 4),
        middleY0(height / 4),
        middleY1(height - height / 4) {}
};

}  // namespace

void PictureTransparency::CountReached(std::uint32_t y, std::uint32_t left, std::uint32_t right) {
  const PictureParts parts(m_width, m_height);
  if (y < parts.frameY || y >= m_height - parts.frameY) {
    m_frameReached += right - left + 1;
  } else {
    m_frameReached += Overlap(left, right, 0, parts.frameX) +
                      Overlap(left, right, m_width - parts.frameX, m_width);
  }
  if (y >= parts.middleY0 && y < parts.middleY1)
    m_middleReached += Overlap(left, right, parts.middleX0, parts.middleX1);
}

// Whether what the first pass saw is a ground rather than part of a photo: the four
// corners share it, it covers enough of the border, and where it meets the rest along the
// border's rows it mostly meets it sharply (a logo's edge, not a sky's gradient).
bool PictureTransparency::ShowsGround() const {
  if (!m_groundCanShow || m_oneColour || m_pending.empty()) return false;
  if (m_borderNear * 100 < m_borderPixels * kMinBorderPercent) return false;
  return m_meetings.Sharp() >= m_meetings.Soft();
}

// Once searched: whether the ground is that of a pattern (marks scattered all over a
// wallpaper) rather than one around the artwork: it fills most of the frame, covers the
// picture's middle about as much, and lines cross many marks. (A logo trimmed tight, its
// ground only in the corners, may cross many marks too.)
bool PictureTransparency::ShowsPattern() const {
  const PictureParts parts(m_width, m_height);
  // Too small a picture to tell its middle from its frame.
  if (parts.middleX0 < parts.frameX || parts.middleY0 < parts.frameY) return false;
  const double all = static_cast<double>(m_width) * m_height;
  const double middle =
      static_cast<double>(parts.middleX1 - parts.middleX0) * (parts.middleY1 - parts.middleY0);
  const double inside =
      static_cast<double>(m_width - 2 * parts.frameX) * (m_height - 2 * parts.frameY);
  const double frame = all - inside;
  const double frameShare = m_frameReached / frame, middleShare = m_middleReached / middle;
  const double changesPerLine = static_cast<double>(m_meetings.Changes()) / m_height;
  return (frameShare - middleShare) * 100 < kMinSurroundPercent &&
         frameShare * 100 >= kMinPatternFramePercent && changesPerLine >= kMinPatternChanges;
}

void PictureTransparency::FinishScan() {
  if (!m_scanning) return;
  m_scanning = false;
  m_recentRows = {};
  if (m_hasAlpha) {
    m_used = {TransparencyUsed::Kind::Alpha, 0};
    return;
  }
  if (!ShowsGround()) {
    m_pending = {};
    m_shadow = {};
    m_foot = {};
    return;
  }
  std::vector<std::uint8_t> wasNear;
  if (!m_shadow.empty()) wasNear = m_pending;
  bool searched = true;
  for (std::uint32_t x = 0; x < m_width && searched; ++x) {
    if (Pending(x, 0)) searched = FillFrom(x, 0);
    if (searched && Pending(x, m_height - 1)) searched = FillFrom(x, m_height - 1);
  }
  for (std::uint32_t y = 0; y < m_height && searched; ++y) {
    if (Pending(0, y)) searched = FillFrom(0, y);
    if (searched && Pending(m_width - 1, y)) searched = FillFrom(m_width - 1, y);
  }
  if (!searched || ShowsPattern()) {
    m_pending = {};
    m_shadow = {};
    m_foot = {};
    return;
  }
  if (!m_shadow.empty() && !(KeepShadowsAlongGround(wasNear) && KeepFeetBesideShadows(wasNear)))
    m_shadow = {};
  m_foot = {};
  m_used = {TransparencyUsed::Kind::Background, m_ground};
}

void PictureTransparency::MarkGround(std::uint32_t y, std::span<const std::uint8_t> rgba,
                                     std::span<std::uint8_t> ground) const {
  if (y >= m_height || rgba.size() < std::size_t{m_width} * 4 || ground.size() < m_width) return;
  if (m_used.kind != TransparencyUsed::Kind::Background) {
    std::fill_n(ground.begin(), m_width, std::uint8_t{0});
    return;
  }
  for (std::uint32_t x = 0; x < m_width; ++x) {
    const std::size_t bit = std::size_t{y} * m_width + x;
    if (GetBit(m_pending, bit)) {
      ground[x] = 0;
    } else if (!m_shadow.empty() && GetBit(m_shadow, bit)) {
      ground[x] = kShadow;
    } else {
      ground[x] = NearGround(ColorAt(rgba, x)) ? kBareGround : 0;
    }
  }
}

// Pixel x of the row amid `rows`, of `colour`, off the ground but within
// RowsAround::kReach of it, with the ground taken out of it. The artwork it blends with
// what lies below it: the most opaque pixel around it, off the ground, when the pixel could
// be a blend of the two; else (a shadow's pixel beside coloured artwork) the least alpha
// alone. A faint pixel beside faint ones alone (a compressed picture's noise) blends with
// no artwork, unless they are of one colour, a patch of faint artwork. Below it lies the
// darkest shadow it touches, when the pixel lies between that shadow and the artwork, or
// else the bare ground: the artwork's edge over its own shadow blends the artwork with the
// shadowed ground, and comes out laid over the shadow's black. With no bare ground around
// it, a pixel that touches no shadow (past a dark outline, a shadow is no ground the pixel
// was laid over), or is paler than every shadow it touches and no blend of one with the
// artwork (a light edge over the steep foot of its shadow), is the artwork's own.
std::array<std::uint8_t, 4> PictureTransparency::UnmixBesideGround(std::span<const MarkedRow> rows,
                                                                   std::uint32_t x,
                                                                   Rgb colour) const {
  constexpr std::uint32_t kReach = RowsAround::kReach;
  const std::uint32_t left = x >= kReach ? x - kReach : 0;
  const std::uint32_t right = std::min(x + kReach, m_width - 1);
  std::optional<Rgb> artwork, shadow;
  double artworkAlpha = 0, shadowAlpha = 0, palestShadowAlpha = 1;
  bool bareGroundNear = false;
  std::array<Rgb, (2 * kReach + 1) * (2 * kReach + 1)> offGround{};
  std::size_t offGroundCount = 0;
  for (const MarkedRow& row : rows) {
    for (std::uint32_t i = left; i <= right; ++i) {
      if (row.ground[i] == kBareGround) {
        bareGroundNear = true;
        continue;
      }
      const Rgb candidate = ColorAt(row.rgba, i);
      const bool isShadow = row.ground[i] == kShadow;
      const bool touching = row.offset >= -1 && row.offset <= 1 && i + 1 >= x && i <= x + 1;
      if (isShadow && !touching) continue;
      if (!isShadow && offGroundCount < offGround.size()) offGround[offGroundCount++] = candidate;
      const double alpha = LeastGroundAlpha(m_ground, candidate);
      if (isShadow) palestShadowAlpha = std::min(palestShadowAlpha, alpha);
      double& mostAlpha = isShadow ? shadowAlpha : artworkAlpha;
      std::optional<Rgb>& found = isShadow ? shadow : artwork;
      if (alpha < mostAlpha) continue;
      mostAlpha = alpha;
      found = candidate;
    }
  }
  const std::array<std::uint8_t, 4> whole{static_cast<std::uint8_t>(RedOf(colour)),
                                          static_cast<std::uint8_t>(GreenOf(colour)),
                                          static_cast<std::uint8_t>(BlueOf(colour)), 0xFF};
  if (!bareGroundNear && !shadow) return whole;
  const auto faint = [this](Rgb c) { return Distance(c, m_ground) <= 2 * m_tolerance; };
  if (artwork && faint(colour) && faint(*artwork)) {
    const auto alike = std::count_if(offGround.begin(), offGround.begin() + offGroundCount,
                                     [&](Rgb c) { return Distance(c, *artwork) <= 2; });
    if (alike < kLeastFaintPatch) artwork.reset();
  }
  if (shadow && artwork && Distance(*shadow, colour) > 2 * m_tolerance) {
    const BlendShare overShadow = ShareAlong(*shadow, colour, *artwork);
    if (overShadow.share <= 0 || overShadow.share > 1 || overShadow.offWay > kMostOffWay) {
      // Beside shadows alone, a pixel paler than every one of them and no blend of one with
      // the artwork is the artwork's own: its edge, lighter than the shadow it casts.
      if (!bareGroundNear && LeastGroundAlpha(m_ground, colour) < palestShadowAlpha) return whole;
      shadow.reset();
    }
  } else {
    shadow.reset();
  }
  const Rgb below = shadow ? *shadow : m_ground;
  if (artwork && ShareAlong(below, colour, *artwork).offWay > kMostOffWay) artwork.reset();
  const std::array<std::uint8_t, 4> unmixed = UnmixGround(below, colour, artwork);
  return shadow ? OverShadow(unmixed, shadowAlpha) : unmixed;
}

void PictureTransparency::Apply(std::uint32_t y, const RowsAround& around,
                                std::span<std::uint8_t> out) const {
  constexpr std::uint32_t kReach = RowsAround::kReach;
  const std::span<const std::uint8_t> row = around.rows[kReach];
  const std::size_t bytes = std::min(row.size(), out.size());
  std::copy_n(row.begin(), bytes, out.begin());
  if (m_used.kind == TransparencyUsed::Kind::Color) {
    for (std::size_t x = 0; x < bytes / 4; ++x) {
      if (ColorAt(row, x) == m_used.color) out[x * 4 + 3] = 0;
    }
    return;
  }
  const std::size_t rowBytes = std::size_t{m_width} * 4;
  if (m_used.kind != TransparencyUsed::Kind::Background || y >= m_height || bytes < rowBytes)
    return;
  const std::span<const std::uint8_t> ground = around.grounds[kReach];
  if (ground.size() < m_width) return;
  // The rows around y that the picture has, with which of their pixels are ground.
  std::vector<MarkedRow> rows;
  for (std::uint32_t i = 0; i < around.rows.size(); ++i) {
    if (around.rows[i].size() >= rowBytes && around.grounds[i].size() >= m_width)
      rows.push_back(
          {around.rows[i], around.grounds[i], static_cast<int>(i) - static_cast<int>(kReach)});
  }
  const auto columnHasGround = [&rows](std::uint32_t x) {
    return std::any_of(rows.begin(), rows.end(),
                       [x](const MarkedRow& line) { return line.ground[x] != 0; });
  };
  // How many columns within kReach of x hold ground in some row around y, kept as x moves.
  std::uint32_t groundColumnsNear = 0;
  for (std::uint32_t x = 0; x < kReach && x < m_width; ++x) groundColumnsNear += columnHasGround(x);
  for (std::uint32_t x = 0; x < m_width; ++x) {
    if (x + kReach < m_width) groundColumnsNear += columnHasGround(x + kReach);
    if (x > kReach) groundColumnsNear -= columnHasGround(x - kReach - 1);
    const Rgb colour = ColorAt(row, x);
    if (ground[x] == kBareGround) {
      out[std::size_t{x} * 4 + 3] = 0;
      continue;
    }
    std::array<std::uint8_t, 4> unmixed;
    if (ground[x] == kShadow) {
      unmixed = UnmixGround(m_ground, colour, std::nullopt);
    } else if (NearGround(colour) || groundColumnsNear == 0) {
      // Its colour enclosed by the artwork is kept whole, as is what has no ground near it.
      continue;
    } else {
      unmixed = UnmixBesideGround(rows, x, colour);
    }
    std::copy(unmixed.begin(), unmixed.end(), out.begin() + std::size_t{x} * 4);
  }
}

}  // namespace orvalen
