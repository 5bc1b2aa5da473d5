#include "convert/picture_transparency.h"

#include <algorithm>

namespace orvalen {
namespace {

Rgb ColorAt(std::span<const std::uint8_t> rgba, std::size_t x) {
  return MakeRgb(rgba[x * 4], rgba[x * 4 + 1], rgba[x * 4 + 2]);
}

// The largest difference of one channel between two colours.
int Distance(Rgb a, Rgb b) {
  int most = 0;
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

struct Seed {
  std::uint32_t x, y;
};

}  // namespace

PictureTransparency::PictureTransparency(const TransparencyRule& rule, std::uint32_t width,
                                         std::uint32_t height)
    : m_width(width), m_height(height), m_tolerance(rule.tolerance) {
  switch (rule.kind) {
    case TransparencyRule::Kind::None: break;
    case TransparencyRule::Kind::Color: m_used = {TransparencyUsed::Kind::Color, rule.color}; break;
    case TransparencyRule::Kind::Auto: m_scanning = true; break;
  }
}

bool PictureTransparency::NearCorner(Rgb color) const {
  return Distance(color, m_corner) <= m_tolerance;
}

bool PictureTransparency::Scan(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (!m_scanning || m_hasAlpha) return false;
  if (y >= m_height || rgba.size() < std::size_t{m_width} * 4) return true;
  if (y == 0) {
    m_corner = ColorAt(rgba, 0);
    const std::uint64_t pixels = std::uint64_t{m_width} * m_height;
    if (pixels <= kMaxSearchedPixels)
      m_pending.assign(static_cast<std::size_t>((pixels + 7) / 8), 0);
  }
  if (y == 0 || y + 1 == m_height) {
    m_cornersAgree =
        m_cornersAgree && NearCorner(ColorAt(rgba, 0)) && NearCorner(ColorAt(rgba, m_width - 1));
  }
  const std::size_t rowStart = std::size_t{y} * m_width;
  for (std::size_t x = 0; x < m_width; ++x) {
    if (rgba[x * 4 + 3] != 0xFF) m_hasAlpha = true;
    if (!NearCorner(ColorAt(rgba, x))) {
      m_oneColour = false;
    } else if (!m_pending.empty()) {
      const std::size_t bit = rowStart + x;
      m_pending[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
  }
  return !m_hasAlpha;
}

bool PictureTransparency::Pending(std::uint32_t x, std::uint32_t y) const {
  const std::size_t bit = std::size_t{y} * m_width + x;
  return (m_pending[bit / 8] >> (bit % 8)) & 1u;
}

void PictureTransparency::Reach(std::uint32_t x, std::uint32_t y) {
  const std::size_t bit = std::size_t{y} * m_width + x;
  m_pending[bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
}

// Reaches every pending pixel 4-connected to (x, y), a span of a row at a time. False when
// the spans waiting to be visited would pass kMaxPendingSpans.
bool PictureTransparency::FillFrom(std::uint32_t x, std::uint32_t y) {
  std::vector<Seed> seeds{{x, y}};
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    if (!Pending(seed.x, seed.y)) continue;
    std::uint32_t left = seed.x, right = seed.x;
    while (left > 0 && Pending(left - 1, seed.y)) --left;
    while (right + 1 < m_width && Pending(right + 1, seed.y)) ++right;
    for (std::uint32_t i = left; i <= right; ++i) Reach(i, seed.y);
    // One seed for each run of pending pixels just above and just below the span.
    for (const std::int64_t row : {std::int64_t{seed.y} - 1, std::int64_t{seed.y} + 1}) {
      if (row < 0 || row >= m_height) continue;
      const auto r = static_cast<std::uint32_t>(row);
      for (std::uint32_t i = left; i <= right; ++i) {
        if (!Pending(i, r) || (i > left && Pending(i - 1, r))) continue;
        if (seeds.size() >= kMaxPendingSpans) return false;
        seeds.push_back({i, r});
      }
    }
  }
  return true;
}

void PictureTransparency::FinishScan() {
  if (!m_scanning) return;
  m_scanning = false;
  if (m_hasAlpha) {
    m_used = {TransparencyUsed::Kind::Alpha, 0};
    return;
  }
  // A photo, a picture of one colour, or one too large to search: nothing is cleared.
  if (!m_cornersAgree || m_oneColour || m_pending.empty()) {
    m_pending.clear();
    return;
  }
  bool searched = true;
  for (std::uint32_t x = 0; x < m_width && searched; ++x) {
    if (Pending(x, 0)) searched = FillFrom(x, 0);
    if (searched && Pending(x, m_height - 1)) searched = FillFrom(x, m_height - 1);
  }
  for (std::uint32_t y = 0; y < m_height && searched; ++y) {
    if (Pending(0, y)) searched = FillFrom(0, y);
    if (searched && Pending(m_width - 1, y)) searched = FillFrom(m_width - 1, y);
  }
  if (!searched) {
    m_pending.clear();
    return;
  }
  m_used = {TransparencyUsed::Kind::Background, m_corner};
}

void PictureTransparency::Apply(std::uint32_t y, std::span<std::uint8_t> rgba) const {
  if (m_used.kind == TransparencyUsed::Kind::Color) {
    for (std::size_t x = 0; x + 1 <= rgba.size() / 4; ++x) {
      if (ColorAt(rgba, x) == m_used.color) rgba[x * 4 + 3] = 0;
    }
  } else if (m_used.kind == TransparencyUsed::Kind::Background && y < m_height &&
             rgba.size() >= std::size_t{m_width} * 4) {
    for (std::uint32_t x = 0; x < m_width; ++x) {
      if (NearCorner(ColorAt(rgba, x)) && !Pending(x, y)) rgba[std::size_t{x} * 4 + 3] = 0;
    }
  }
}

}  // namespace orvalen
