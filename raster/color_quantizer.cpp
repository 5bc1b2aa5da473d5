#include "raster/color_quantizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "raster/color_key_index.h"
#include "raster/nearest_color.h"

namespace orvalen {
namespace {

constexpr std::array<std::int64_t, 3> kWeights = {kRedWeight, kGreenWeight, kBlueWeight};

// The pixel count, channel sums and weighted sum of squares of a set of colours: what the
// spread of the set around its mean is computed from.
struct Moments {
  std::int64_t count = 0;
  std::array<std::int64_t, 3> sum{};
  std::int64_t squares = 0;  // sum of count * EyeDistance(colour, black)

  void AddPixel(int red, int green, int blue) {
    ++count;
    sum[0] += red;
    sum[1] += green;
    sum[2] += blue;
    squares += EyeDistance(red, green, blue);
  }
  void Add(const Moments& m) {
    count += m.count;
    for (int a = 0; a < 3; ++a) sum[a] += m.sum[a];
    squares += m.squares;
  }
  Moments Minus(const Moments& m) const {
    Moments d = *this;
    d.count -= m.count;
    for (int a = 0; a < 3; ++a) d.sum[a] -= m.sum[a];
    d.squares -= m.squares;
    return d;
  }
  // count times the weighted square of the mean: the spread is squares minus this.
  double MeanSquares() const {
    double s = 0;
    for (int a = 0; a < 3; ++a) {
      const auto v = static_cast<double>(sum[a]);
      s += static_cast<double>(kWeights[a]) * v * v;
    }
    return s / static_cast<double>(count);
  }
  double Spread() const { return static_cast<double>(squares) - MeanSquares(); }
};

bool IsOpaque(const std::uint8_t* pixel) { return pixel[3] >= kOpaqueAlphaFrom; }
bool IsFixed(std::span<const Rgb> fixed, Rgb color) {
  return std::find(fixed.begin(), fixed.end(), color) != fixed.end();
}

// The picture's opaque colours other than the fixed ones, each once, in increasing order,
// when there are no more than `room` of them; nothing when there are more.
std::optional<std::vector<Rgb>> FewColors(const RgbaImage& picture, std::span<const Rgb> fixed,
                                          std::size_t room) {
  // A set by open addressing, never more than a quarter full.
  constexpr std::uint32_t kFilled = 0x01000000u;
  std::vector<std::uint32_t> slots(std::size_t{4} << std::bit_width(room + 1), 0);
  const std::size_t mask = slots.size() - 1;
  std::vector<Rgb> colors;
  const std::span<const std::uint8_t> pixels = picture.Pixels();
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
    if (!IsOpaque(&pixels[i])) continue;
    const Rgb color = MakeRgb(pixels[i], pixels[i + 1], pixels[i + 2]);
    std::size_t slot = (color * 2654435761u) & mask;
    while (slots[slot] != 0 && slots[slot] != (color | kFilled)) slot = (slot + 1) & mask;
    if (slots[slot] != 0 || IsFixed(fixed, color)) continue;
    if (colors.size() == room) return std::nullopt;
    slots[slot] = color | kFilled;
    colors.push_back(color);
  }
  std::sort(colors.begin(), colors.end());
  return colors;
}

// The opaque pixels of colours other than the fixed ones, gathered in cells: what the cuts
// and the refinement work on. A cell keeps the exact sums of its pixels.
struct Cell {
  std::array<int, 3> mean;  // rounded
  Moments moments;
};

void SetMeans(std::vector<Cell>& cells) {
  for (Cell& cell : cells) {
    const Moments& m = cell.moments;
    for (int a = 0; a < 3; ++a)
      cell.mean[a] = static_cast<int>((2 * m.sum[a] + m.count) / (2 * m.count));
  }
}

// Cells of four levels of each channel: a few thousand for a picture of tens of thousands
// of colours, gathered through a table of every cell.
std::vector<Cell> CoarseCells(const RgbaImage& picture, std::span<const Rgb> fixed) {
  constexpr int kLevelBits = 6, kDrop = 8 - kLevelBits;
  const std::span<const std::uint8_t> pixels = picture.Pixels();
  // A picture meets no more cells than it has pixels.
  ColorKeyIndex cellOf(std::min(pixels.size() / 4, std::size_t{1} << (3 * kLevelBits)));
  std::vector<Cell> cells;
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
    const std::uint8_t* p = &pixels[i];
    if (!IsOpaque(p) || IsFixed(fixed, MakeRgb(p[0], p[1], p[2]))) continue;
    const std::uint32_t key = (std::uint32_t{p[0]} >> kDrop << (2 * kLevelBits)) |
                              (std::uint32_t{p[1]} >> kDrop << kLevelBits) |
                              (std::uint32_t{p[2]} >> kDrop);
    std::int32_t& cell = cellOf.Insert(key);
    if (cell == ColorKeyIndex::kAbsent) {
      cell = static_cast<std::int32_t>(cells.size());
      cells.emplace_back();
    }
    cells[static_cast<std::size_t>(cell)].moments.AddPixel(p[0], p[1], p[2]);
  }
  SetMeans(cells);
  return cells;
}

// A cell for each colour: for pictures whose colours crowd into few coarse cells, such as
// a gradient of one hue, where coarse cells would leave entries unused.
std::vector<Cell> ExactCells(const RgbaImage& picture, std::span<const Rgb> fixed) {
  std::vector<Rgb> colors;
  const std::span<const std::uint8_t> pixels = picture.Pixels();
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
    const std::uint8_t* p = &pixels[i];
    const Rgb color = MakeRgb(p[0], p[1], p[2]);
    if (IsOpaque(p) && !IsFixed(fixed, color)) colors.push_back(color);
  }
  std::sort(colors.begin(), colors.end());
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i == 0 || colors[i] != colors[i - 1]) cells.emplace_back();
    cells.back().moments.AddPixel(static_cast<int>(RedOf(colors[i])),
                                  static_cast<int>(GreenOf(colors[i])),
                                  static_cast<int>(BlueOf(colors[i])));
  }
  SetMeans(cells);
  return cells;
}

// Coarse cells, unless there are fewer than four for each colour to choose.
std::vector<Cell> GatherCells(const RgbaImage& picture, std::span<const Rgb> fixed,
                              std::size_t room) {
  std::vector<Cell> cells = CoarseCells(picture, fixed);
  return cells.size() >= 4 * room ? cells : ExactCells(picture, fixed);
}

// A box of cells: cells[begin, end).
struct Box {
  std::size_t begin, end;
  Moments moments;
};

// Cuts a box of two or more cells in two at the plane across one channel that leaves the
// halves least spread, reordering its cells so that each half is a range.
std::pair<Box, Box> Cut(std::vector<Cell>& cells, const Box& box) {
  // The moments of the box's cells of each mean value of each channel.
  std::array<std::array<Moments, 256>, 3> byValue{};
  for (std::size_t i = box.begin; i < box.end; ++i)
    for (int a = 0; a < 3; ++a) byValue[a][cells[i].mean[a]].Add(cells[i].moments);

  int bestAxis = -1, bestValue = 0;
  double bestScore = -1;
  Moments bestLower;
  for (int a = 0; a < 3; ++a) {
    Moments lower;
    for (int v = 0; v < 255; ++v) {
      lower.Add(byValue[a][v]);
      if (lower.count == 0) continue;
      if (lower.count == box.moments.count) break;
      // The less the halves spread, the more of the box's squares their means carry.
      const double score = lower.MeanSquares() + box.moments.Minus(lower).MeanSquares();
      if (score > bestScore) {
        bestScore = score;
        bestAxis = a;
        bestValue = v;
        bestLower = lower;
      }
    }
  }
  // Two cells hold colours apart, so their means differ in some channel: a plane was found.
  const auto middle = std::partition(cells.begin() + static_cast<std::ptrdiff_t>(box.begin),
                                     cells.begin() + static_cast<std::ptrdiff_t>(box.end),
                                     [&](const Cell& c) { return c.mean[bestAxis] <= bestValue; });
  const auto split = static_cast<std::size_t>(middle - cells.begin());
  return {Box{box.begin, split, bestLower}, Box{split, box.end, box.moments.Minus(bestLower)}};
}

// Cuts the cells into at most `count` boxes, always cutting the box whose pixels spread
// most; a box of one cell is not cut.
std::vector<Box> CutIntoBoxes(std::vector<Cell>& cells, std::size_t count) {
  Box all{0, cells.size(), {}};
  for (const Cell& c : cells) all.moments.Add(c.moments);
  std::vector<Box> boxes{all};
  std::vector<double> spread{all.moments.Spread()};
  while (boxes.size() < count) {
    std::size_t widest = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i)
      if (spread[i] > spread[widest]) widest = i;
    if (spread[widest] < 0) break;
    auto [lower, upper] = Cut(cells, boxes[widest]);
    // A box of one cell cannot be cut: it counts as not spread at all.
    const auto spreadOf = [](const Box& b) {
      return b.end - b.begin > 1 ? b.moments.Spread() : -1.0;
    };
    boxes[widest] = lower;
    spread[widest] = spreadOf(lower);
    boxes.push_back(upper);
    spread.push_back(spreadOf(upper));
  }
  return boxes;
}

Rgb RoundedColor(const std::array<double, 3>& c) {
  const auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return MakeRgb(channel(c[0]), channel(c[1]), channel(c[2]));
}

// The fixed colours, then the centres rounded.
std::vector<Rgb> PaletteOf(std::span<const Rgb> fixed,
                           const std::vector<std::array<double, 3>>& centres) {
  std::vector<Rgb> palette(fixed.begin(), fixed.end());
  for (const auto& c : centres) palette.push_back(RoundedColor(c));
  return palette;
}

// Moves each centre to the mean of the pixels nearest to it, `passes` times or until no
// cell changes its nearest entry; the fixed colours hold the pixels nearest to them.
void Refine(const std::vector<Cell>& cells, std::span<const Rgb> fixed,
            std::vector<std::array<double, 3>>& centres, int passes) {
  std::vector<std::uint8_t> nearest(cells.size(), 0);
  for (int pass = 0; pass < passes; ++pass) {
    const NearestColor search(PaletteOf(fixed, centres));
    std::vector<Moments> members(centres.size());
    bool changed = pass == 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& c = cells[i];
      const std::uint8_t entry = search.Find(c.mean[0], c.mean[1], c.mean[2], nearest[i]);
      changed = changed || entry != nearest[i];
      nearest[i] = entry;
      if (entry >= fixed.size()) members[entry - fixed.size()].Add(c.moments);
    }
    if (!changed) return;
    for (std::size_t k = 0; k < centres.size(); ++k) {
      if (members[k].count == 0) continue;  // nothing nearest: it stays where it is
      for (int a = 0; a < 3; ++a) {
        centres[k][a] =
            static_cast<double>(members[k].sum[a]) / static_cast<double>(members[k].count);
      }
    }
  }
}

}  // namespace

std::vector<Rgb> AdaptivePalette(const RgbaImage& picture, std::span<const Rgb> fixed,
                                 std::size_t maxColors) {
  if (maxColors > 256 || maxColors < fixed.size())
    throw std::invalid_argument("a palette of at most 256 colours, the fixed ones among them");
  const std::size_t room = maxColors - fixed.size();
  std::vector<Rgb> palette(fixed.begin(), fixed.end());
  if (const auto few = FewColors(picture, fixed, room)) {
    palette.insert(palette.end(), few->begin(), few->end());
    return palette;
  }
  if (room == 0) return palette;

  std::vector<Cell> cells = GatherCells(picture, fixed, room);
  std::vector<std::array<double, 3>> centres;
  for (const Box& box : CutIntoBoxes(cells, room)) {
    std::array<double, 3> mean{};
    for (int a = 0; a < 3; ++a)
      mean[a] = static_cast<double>(box.moments.sum[a]) / static_cast<double>(box.moments.count);
    centres.push_back(mean);
  }
  Refine(cells, fixed, centres, kRefinementPasses);
  return PaletteOf(fixed, centres);
}

}  // namespace orvalen
