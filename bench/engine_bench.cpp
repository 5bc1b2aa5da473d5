// The colour census and the conversion on a 4096 x 4096 24-bit bitmap whose pixels take
// 4 or 254 colours in no particular order, so that every pixel is looked up.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"

namespace orvalen {
namespace {

constexpr std::int32_t kSide = 4096;
constexpr std::int64_t kPixels = std::int64_t{kSide} * kSide;

class SilentHost : public MessageHost {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageKind) override {}
};

// The bitmap file with `colors` colours, written once per process.
const std::string& BitmapWithColors(std::uint32_t colors) {
  static test::TempDir dir;
  static std::map<std::uint32_t, std::string> paths;
  auto [it, added] =
      paths.try_emplace(colors, dir.File("colors" + std::to_string(colors) + ".bmp"));
  if (added) {
    test::BmpSpec spec;
    spec.width = kSide;
    spec.height = kSide;
    spec.rows.resize(static_cast<std::size_t>(kPixels) * 3);
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < spec.rows.size(); i += 3) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const std::uint32_t color = 0x203040 + (state % colors) * 0x010203;
      spec.rows[i] = static_cast<std::uint8_t>(color);
      spec.rows[i + 1] = static_cast<std::uint8_t>(color >> 8);
      spec.rows[i + 2] = static_cast<std::uint8_t>(color >> 16);
    }
    test::WriteFile(it->second, test::MakeBmp(spec));
  }
  return it->second;
}

void Census(benchmark::State& state) {
  const std::string& path = BitmapWithColors(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    std::array<std::uint32_t, 256> table{0, 0x010101};
    const CensusResult result = CColorCensus::CollectColors(DefaultFileSystem(), path, table);
    if (!result || *result != 2 + state.range(0)) state.SkipWithError("unexpected census result");
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(kPixels),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Census)->Arg(4)->Arg(254)->Unit(benchmark::kMillisecond)->UseRealTime();

// ConvertDib onto a side x side image of the given depth, stretched. An 8-bit target
// runs the census over the whole file first.
void Convert(benchmark::State& state) {
  const std::string& path = BitmapWithColors(static_cast<std::uint32_t>(state.range(0)));
  SilentHost host;
  CIconBuilder builder(host);
  const std::unique_ptr<PackedDib> source = builder.LoadBitmapFile(path);
  builder.m_sourcePath = path;
  const auto side = static_cast<std::int32_t>(state.range(1));
  const auto bits = static_cast<std::uint16_t>(state.range(2));
  for (auto _ : state) {
    std::unique_ptr<PackedDib> result = builder.ConvertDib(*source, side, side, bits, 1);
    if (!result) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(Convert)
    ->ArgNames({"colors", "side", "bits"})
    ->ArgsProduct({{4, 254}, {48}, {4, 8, 24}})
    ->ArgsProduct({{4, 254}, {kSide}, {8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvalen
