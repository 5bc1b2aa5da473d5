#include "convert/picture_transparency.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvalen {
namespace {

Rgb ColorAt(std::span<const std::uint8_t> rgba, std::size_t x) {
  return MakeRgb(rgba[x * 4], rgba[x * 4 + 1], rgba[x * 4 + 2]);
}

// The largest difference of one channel.
std::uint8_t Distance(Rgb a, Rgb b) {
  const int red = std::abs(int{RedOf(a)} - int{RedOf(b)});
  const int green = std::abs(int{GreenOf(a)} - int{GreenOf(b)});
  const int blue = std::abs(int{BlueOf(a)} - int{BlueOf(b)});
  return static_cast<std::uint8_t>(std::max({red, green, blue}));
}

struct Seed {
  std::uint32_t x, y;
};

}  // namespace

bool GroundEvidence::IsGround() const {
  // Nine in ten of the region's pixels flat, and half of the pixels along it sharp.
  return regionPixels > 0 && flatPixels * 10 >= regionPixels * 9 &&
         sharpEdgePixels * 2 >= edgePixels;
}

PictureTransparency::PictureTransparency(const TransparencyRule& rule, std::uint32_t width,
                                         std::uint32_t height)
    : m_width(width), m_height(height), m_tolerance(rule.tolerance) {
  switch (rule.kind) {
    case TransparencyRule::Kind::None: break;
    case TransparencyRule::Kind::Color: m_used = {TransparencyUsed::Kind::Color, rule.color}; break;
    case TransparencyRule::Kind::Auto: m_scanning = width > 0 && height > 0; break;
  }
}

bool PictureTransparency::Scan(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (!m_scanning || m_hasAlpha) return false;
  if (y >= m_height || rgba.size() < std::size_t{m_width} * 4) return true;
  if (y == 0) {
    m_ground = ColorAt(rgba, 0);
    const std::uint64_t pixels = std::uint64_t{m_width} * m_height;
    if (pixels <= kMaxSearchedPixels) m_distance.assign(static_cast<std::size_t>(pixels), 0);
  }
  if (y == 0 || y + 1 == m_height) {
    m_cornersAgree = m_cornersAgree && Distance(ColorAt(rgba, 0), m_ground) <= m_tolerance &&
                     Distance(ColorAt(rgba, m_width - 1), m_ground) <= m_tolerance;
  }
  std::uint8_t* distances = m_distance.empty() ? nullptr : m_distance.data() + Index(0, y);
  for (std::size_t x = 0; x < m_width; ++x) {
    if (rgba[x * 4 + 3] != 0xFF) {  // the picture's own alpha decides: nothing more to learn
      m_hasAlpha = true;
      m_distance = {};
      return false;
    }
    const std::uint8_t distance = Distance(ColorAt(rgba, x), m_ground);
    if (distance > m_tolerance) m_oneColour = false;
    if (distances) distances[x] = distance;
  }
  return true;
}

// Reaches every candidate pixel 4-connected to (x, y), a span of a row at a time, marking it
// ground. False when the spans waiting to be visited would pass kMaxPendingSpans.
bool PictureTransparency::FillFrom(std::uint32_t x, std::uint32_t y) {
  const auto pending = [&](std::uint32_t px, std::uint32_t py) {
    const std::size_t i = Index(px, py);
    return Candidate(i) && m_state[i] == kKeep;
  };
  if (!pending(x, y)) return true;
  std::vector<Seed> seeds{{x, y}};
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    if (!pending(seed.x, seed.y)) continue;
    std::uint32_t left = seed.x, right = seed.x;
    while (left > 0 && pending(left - 1, seed.y)) --left;
    while (right + 1 < m_width && pending(right + 1, seed.y)) ++right;
    std::fill(m_state.begin() + static_cast<std::ptrdiff_t>(Index(left, seed.y)),
              m_state.begin() + static_cast<std::ptrdiff_t>(Index(right, seed.y)) + 1, kGround);
    // One seed for each run of pending pixels just above and just below the span.
    for (const std::int64_t row : {std::int64_t{seed.y} - 1, std::int64_t{seed.y} + 1}) {
      if (row < 0 || row >= m_height) continue;
      const auto r = static_cast<std::uint32_t>(row);
      for (std::uint32_t i = left; i <= right; ++i) {
        if (!pending(i, r) || (i > left && pending(i - 1, r))) continue;
        if (seeds.size() >= kMaxPendingSpans) return false;
        seeds.push_back({i, r});
      }
    }
  }
  return true;
}

// The region: every candidate pixel connected to one on the border.
bool PictureTransparency::FillBorder() {
  for (std::uint32_t x = 0; x < m_width; ++x) {
    if (!FillFrom(x, 0) || !FillFrom(x, m_height - 1)) return false;
  }
  for (std::uint32_t y = 0; y < m_height; ++y) {
    if (!FillFrom(0, y) || !FillFrom(m_width - 1, y)) return false;
  }
  return true;
}

// Counts what GroundEvidence weighs: the region's flat pixels, and the pixels along it.
void PictureTransparency::Weigh() {
  const std::uint32_t sharp =
      std::min<std::uint32_t>(255, m_tolerance + GroundEvidence::kSharpRise);
  const std::uint32_t flat = std::max<std::uint32_t>(GroundEvidence::kFlat, m_tolerance / 2u);
  for (std::uint32_t y = 0; y < m_height; ++y) {
    for (std::uint32_t x = 0; x < m_width; ++x) {
      const std::size_t i = Index(x, y);
      if (m_state[i] == kGround) {
        ++m_evidence.regionPixels;
        if (m_distance[i] <= flat) ++m_evidence.flatPixels;
        continue;
      }
      const bool alongRegion = (x > 0 && m_state[i - 1] == kGround) ||
                               (x + 1 < m_width && m_state[i + 1] == kGround) ||
                               (y > 0 && m_state[i - m_width] == kGround) ||
                               (y + 1 < m_height && m_state[i + m_width] == kGround);
      if (!alongRegion) continue;
      ++m_evidence.edgePixels;
      if (m_distance[i] >= sharp) ++m_evidence.sharpEdgePixels;
    }
  }
}

// Marks the edge to unmix: layer by layer away from the region, each pixel whose distance
// from the ground rises by kEdgeRise over a neighbour of the layer before, up to
// kMaxEdgeDepth layers. The first layer is every pixel touching the region.
void PictureTransparency::FindEdge() {
  std::vector<std::uint32_t> layer, next;
  const auto visit = [&](std::size_t i, std::uint32_t from) {
    if (m_state[i] != kKeep || Candidate(i) || m_distance[i] < from + kEdgeRise) return;
    if (next.size() >= kMaxPendingSpans) return;
    m_state[i] = kEdge;
    next.push_back(static_cast<std::uint32_t>(i));
  };
  const auto neighbours = [&](std::size_t i, std::uint32_t from) {
    const std::uint32_t x = static_cast<std::uint32_t>(i % m_width);
    const std::uint32_t y = static_cast<std::uint32_t>(i / m_width);
    if (x > 0) visit(i - 1, from);
    if (x + 1 < m_width) visit(i + 1, from);
    if (y > 0) visit(i - m_width, from);
    if (y + 1 < m_height) visit(i + m_width, from);
  };
  // The region's own pixels count as distance 0 here: every pixel past the tolerance that
  // touches the region joins.
  for (std::size_t i = 0; i < m_state.size(); ++i) {
    if (m_state[i] == kGround) neighbours(i, 0);
  }
  for (std::uint32_t depth = 1; depth < kMaxEdgeDepth && !next.empty(); ++depth) {
    layer.swap(next);
    next.clear();
    for (const std::uint32_t i : layer) neighbours(i, m_distance[i]);
  }
}

void PictureTransparency::FinishScan() {
  if (!m_scanning) return;
  m_scanning = false;
  if (m_hasAlpha) {
    m_used = {TransparencyUsed::Kind::Alpha, 0};
    return;
  }
  // A photo, a picture of one colour, or one too large to search: nothing is cleared.
  if (!m_cornersAgree || m_oneColour || m_distance.empty()) {
    m_distance = {};
    return;
  }
  m_state.assign(m_distance.size(), kKeep);
  const bool searched = FillBorder();
  if (searched) Weigh();
  if (searched && m_evidence.IsGround()) {
    FindEdge();
    m_used = {TransparencyUsed::Kind::Background, m_ground};
  } else {
    m_state = {};
  }
  m_distance = {};
}

void PictureTransparency::Apply(std::uint32_t y, std::span<std::uint8_t> rgba) const {
  if (m_used.kind == TransparencyUsed::Kind::Color) {
    for (std::size_t x = 0; x + 1 <= rgba.size() / 4; ++x) {
      if (ColorAt(rgba, x) == m_used.color) rgba[x * 4 + 3] = 0;
    }
  } else if (m_used.kind == TransparencyUsed::Kind::Background && y < m_height &&
             rgba.size() >= std::size_t{m_width} * 4) {
    // Ground pixels within half the tolerance are the ground and its noise; further out they
    // are the faint ends of shadows and glows, unmixed like the edge.
    const std::uint32_t noise = m_tolerance / 2u;
    const std::uint8_t* states = m_state.data() + Index(0, y);
    for (std::size_t x = 0; x < m_width; ++x) {
      if (states[x] == kGround && Distance(ColorAt(rgba, x), m_used.color) <= noise) {
        rgba[x * 4 + 3] = 0;
      } else if (states[x] != kKeep) {
        UnmixGround(m_used.color, &rgba[x * 4]);
      }
    }
  }
}

void UnmixGround(Rgb ground, std::uint8_t* pixel) {
  const float g[3] = {float{RedOf(ground)}, float{GreenOf(ground)}, float{BlueOf(ground)}};
  // The least alpha: each channel needs at least as much to reach its value from the
  // ground's with a colour between 0 and 255.
  float alpha = 0;
  for (int c = 0; c < 3; ++c) {
    const float v = pixel[c];
    if (v > g[c]) alpha = std::max(alpha, (v - g[c]) / (255 - g[c]));
    if (v < g[c]) alpha = std::max(alpha, (g[c] - v) / g[c]);
  }
  if (alpha <= 0) {
    pixel[3] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const float colour = g[c] + (pixel[c] - g[c]) / alpha;
    pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(colour), 0L, 255L));
  }
  pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * float{pixel[3]}));
}

}  // namespace orvalen
