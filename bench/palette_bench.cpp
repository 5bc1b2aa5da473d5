// The colour quantiser and the palette mapping on a 256 x 256 picture of many colours
// (a plasma: every pixel its own colour, nearly), the largest icon image: the table of
// 254 colours, the mapping with and without dithering, and the whole 8- and 4-bit image.
#include <benchmark/benchmark.h>

#include <cmath>

#include "convert/masked_block.h"
#include "raster/color_quantizer.h"
#include "raster/palette_mapping.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kSide = 256;

const RgbaImage& Plasma() {
  static const RgbaImage plasma = [] {
    RgbaImage image(kSide, kSide);
    for (std::uint32_t y = 0; y < kSide; ++y) {
      std::uint8_t* p = image.Row(y).data();
      for (std::uint32_t x = 0; x < kSide; ++x, p += 4) {
        const double u = x / 32.0, v = y / 32.0;
        const double t = std::sin(u) + std::sin(v * 1.3) + std::sin((u + v) * 0.7) +
                         std::sin(std::hypot(u - 4, v - 4));
        p[0] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(t * 3.14159));
        p[1] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(t * 3.14159 + 2.1));
        p[2] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(t * 3.14159 + 4.2 + u / 8));
        p[3] = 255;
      }
    }
    return image;
  }();
  return plasma;
}

const Rgb kBlackAndNearBlack[] = {0x000000, 0x010101};

void Palette254(benchmark::State& state) {
  for (auto _ : state) {
    auto palette = AdaptivePalette(Plasma(), kBlackAndNearBlack, 256);
    benchmark::DoNotOptimize(palette);
  }
}
BENCHMARK(Palette254)->Unit(benchmark::kMillisecond);

void MapTo256(benchmark::State& state) {
  const std::vector<Rgb> palette = AdaptivePalette(Plasma(), kBlackAndNearBlack, 256);
  const auto dither = static_cast<Dither>(state.range(0));
  for (auto _ : state) {
    auto indices = MapToPalette(Plasma(), palette, dither);
    benchmark::DoNotOptimize(indices);
  }
  state.SetLabel(dither == Dither::None ? "nearest" : "floyd-steinberg");
}
BENCHMARK(MapTo256)
    ->Arg(static_cast<int>(Dither::None))
    ->Arg(static_cast<int>(Dither::FloydSteinberg))
    ->Unit(benchmark::kMillisecond);

// The whole image: its table and its pixels, at 8 and at 4 bits.
void AdaptiveImage(benchmark::State& state) {
  const auto bits = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    auto block = MakeMaskedBitmapBlock(Plasma(), bits, PaletteKind::Adaptive, Dither::None);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(AdaptiveImage)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvalen
