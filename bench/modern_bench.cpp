// Modern icons from a 4096 x 4096 photo-like picture: the Windows sizes (256 as PNG, the
// rest as 32-bit bitmaps) made with Lanczos after the area-average shrink, from the
// picture in memory, from a 24-bit bitmap file and from a PNG file; and PNG decoding and
// encoding on their own. Each benchmark reports the peak of heap memory it used beyond
// what was held when it started (operator new only; zlib's own state, under 1 MiB, is
// not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/byte_order.h"
#include "convert/icon_pictures.h"
#include "format/icon_file_writer.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/memory_file_system.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kSide = 4096;
const std::vector<std::uint32_t> kWindowsSides = {256, 64, 48, 40, 32, 24, 20, 16};

// Measures the heap peak of the code between construction and Report.
class HeapPeak {
 public:
  void Report(benchmark::State& state) {
    const double mib = static_cast<double>(m_meter.Extra()) / (1 << 20);
    state.counters["heap_peak_MiB"] = std::max(state.counters["heap_peak_MiB"].value, mib);
  }

 private:
  test::PeakMeter m_meter;
};

// Smooth colour fields, a few hard-edged shapes and a little grain, opaque.
const RgbaImage& Photo() {
  static const RgbaImage photo = [] {
    RgbaImage image(kSide, kSide);
    std::uint32_t grain = 2463534242u;
    for (std::uint32_t y = 0; y < kSide; ++y) {
      std::uint8_t* p = image.Row(y).data();
      for (std::uint32_t x = 0; x < kSide; ++x, p += 4) {
        grain ^= grain << 13;
        grain ^= grain >> 17;
        grain ^= grain << 5;
        const int noise = static_cast<int>(grain % 9) - 4;
        const double fx = x / double{kSide}, fy = y / double{kSide};
        int r = static_cast<int>(128 + 100 * std::sin(fx * 5.1) * std::cos(fy * 3.7));
        int g = static_cast<int>(255 * fy);
        int b = static_cast<int>(255 * (1 - fx) * (0.5 + 0.5 * std::sin(fy * 9)));
        const double dx = fx - 0.35, dy = fy - 0.4;
        if (dx * dx + dy * dy < 0.04) r = 230, g = 190, b = 40;
        if (fx > 0.6 && fx < 0.9 && fy > 0.1 && fy < 0.35) r = 30, g = 60, b = 150;
        p[0] = static_cast<std::uint8_t>(std::clamp(r + noise, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(b + noise, 0, 255));
        p[3] = 255;
      }
    }
    return image;
  }();
  return photo;
}

test::TempDir& Files() {
  static test::TempDir dir;
  return dir;
}

// The photo as a 24-bit bitmap file, written once per process.
const std::string& BitmapFile() {
  static const std::string path = [] {
    test::BmpSpec spec;
    spec.width = kSide;
    spec.height = kSide;
    spec.rows.resize(std::size_t{kSide} * kSide * 3);
    for (std::uint32_t row = 0; row < kSide; ++row) {  // stored bottom first
      const std::uint8_t* in = Photo().Row(kSide - 1 - row).data();
      std::uint8_t* out = spec.rows.data() + std::size_t{row} * kSide * 3;
      for (std::uint32_t x = 0; x < kSide; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    const std::string file = Files().File("photo.bmp");
    test::WriteFile(file, test::MakeBmp(spec));
    return file;
  }();
  return path;
}

// The photo as a PNG file, written once per process.
const std::string& PngFile() {
  static const std::string path = [] {
    const std::string file = Files().File("photo.png");
    test::WriteFile(file, EncodePng(Photo()));
    return file;
  }();
  return path;
}

// The icon from the pictures: 256 as PNG, the rest as 32-bit bitmaps, written to memory.
std::size_t WriteIcon(const std::vector<RgbaImage>& pictures) {
  std::vector<IconBlock> blocks;
  for (const RgbaImage& picture : pictures) {
    blocks.push_back(picture.Width() >= 256 ? MakePngBlock(picture) : MakeBitmapBlock32(picture));
  }
  test::MemoryFileSystem files;
  if (WriteIconBlocks(files, "photo.ico", blocks) != IconWriteStatus::Written) std::abort();
  return files.written.at("photo.ico").size();
}

void PicturesFromMemory(benchmark::State& state) {
  const RgbaImage& photo = Photo();
  for (auto _ : state) {
    HeapPeak peak;
    auto pictures = MakeIconPictures(photo, kWindowsSides, FitMode::Pad, ResizeFilter::Lanczos);
    benchmark::DoNotOptimize(pictures);
    peak.Report(state);
  }
}
BENCHMARK(PicturesFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bitmap read in slices of rows, bottom row first as the file stores them, each row
// handed to the picture maker as soon as it is read.
void IconFromBitmapFile(benchmark::State& state) {
  const std::string& path = BitmapFile();
  for (auto _ : state) {
    HeapPeak peak;
    auto file = DefaultFileSystem().OpenRead(path);
    std::vector<std::uint8_t> header(54);
    if (!file || file->Read(header.data(), header.size()) != header.size()) std::abort();
    const std::uint32_t width = LoadU32(header.data() + 18), height = LoadU32(header.data() + 22);
    const std::size_t stride = (std::size_t{width} * 3 + 3) / 4 * 4;
    constexpr std::uint32_t kSliceRows = 64;
    std::vector<std::uint8_t> slice(stride * kSliceRows), rgba(std::size_t{width} * 4);
    IconPictureMaker maker(width, height, kWindowsSides, FitMode::Pad, ResizeFilter::Lanczos);
    for (std::uint32_t stored = 0; stored < height; stored += kSliceRows) {
      const std::uint32_t rows = std::min(kSliceRows, height - stored);
      if (file->Read(slice.data(), stride * rows) != stride * rows) std::abort();
      for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint8_t* in = slice.data() + stride * r;
        for (std::uint32_t x = 0; x < width; ++x) {
          rgba[4 * x] = in[3 * x + 2];
          rgba[4 * x + 1] = in[3 * x + 1];
          rgba[4 * x + 2] = in[3 * x];
          rgba[4 * x + 3] = 255;
        }
        maker.AddRow(height - 1 - (stored + r), rgba);
      }
    }
    state.counters["icon_KiB"] = static_cast<double>(WriteIcon(maker.Finish())) / 1024;
    peak.Report(state);
  }
}
BENCHMARK(IconFromBitmapFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG file read whole, its rows decoded straight into the picture maker.
void IconFromPngFile(benchmark::State& state) {
  const std::string& path = PngFile();
  state.counters["png_MiB"] = static_cast<double>(test::ReadFile(path).size()) / (1 << 20);
  for (auto _ : state) {
    HeapPeak peak;
    const std::vector<std::uint8_t> png = test::ReadFile(path);
    IconPictureMaker maker(kSide, kSide, kWindowsSides, FitMode::Pad, ResizeFilter::Lanczos);
    const auto decoded = DecodePngRows(
        png, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) { maker.AddRow(y, rgba); });
    if (!decoded) std::abort();
    benchmark::DoNotOptimize(WriteIcon(maker.Finish()));
    peak.Report(state);
  }
}
BENCHMARK(IconFromPngFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodePngRowsOnly(benchmark::State& state) {
  const std::vector<std::uint8_t> png = test::ReadFile(PngFile());
  for (auto _ : state) {
    HeapPeak peak;
    std::uint64_t sum = 0;
    const auto decoded = DecodePngRows(
        png, [&](std::uint32_t, std::span<const std::uint8_t> rgba) { sum += rgba[0]; });
    if (!decoded) std::abort();
    benchmark::DoNotOptimize(sum);
    peak.Report(state);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(DecodePngRowsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodePngWhole(benchmark::State& state) {
  const std::vector<std::uint8_t> png = test::ReadFile(PngFile());
  for (auto _ : state) {
    HeapPeak peak;
    auto image = DecodePng(png);
    benchmark::DoNotOptimize(image);
    peak.Report(state);
  }
}
BENCHMARK(DecodePngWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encoding: the 256-pixel image of an icon, and a whole picture of `side` pixels.
void EncodePngOfSide(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const std::uint32_t sides[] = {side};
  const RgbaImage picture =
      MakeIconPictures(Photo(), sides, FitMode::Stretch, ResizeFilter::Box).at(0);
  for (auto _ : state) {
    auto png = EncodePng(picture);
    state.counters["png_KiB"] = static_cast<double>(png.size()) / 1024;
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(EncodePngOfSide)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvalen
