// Fuzz target: bitmap bytes -> the command-line converter on the classic road, in one
// configuration that the input chooses (fuzz/input_choices.h): depth 4, 8, 16 or 24; size
// 16, 32, 48 or proposed; copied, stretched or proposed; no, automatic or typed
// transparency. The icon is written to memory. Then one pair of images, of a depth, size
// and stretch the input also chooses, is filled from the pixels LoadAndFill reads and from
// the whole bitmap.
// Beyond crashes and sanitizer reports it checks the job's promises: a bitmap the reader
// refuses gets one message and writes nothing; one it reads converts, and the icon file
// holds one image of the chosen size and depth whose directory entry agrees with the bytes
// written; the sampled pixels make the image the whole bitmap makes (when that bitmap is
// small enough to read whole).
// The modern road has a target of its own (modern_convert_fuzzer.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <algorithm>
#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "format/png_structure.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/input_choices.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;

constexpr const char* kBitmapPath = "input.bmp";
constexpr const char* kIconPath = "input.ico";
constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
// A few kilobytes of run-length data can claim a twin of gigabytes, which the conversion
// never holds (it reads the pixels it takes); the whole-bitmap comparison is made only
// for bitmaps up to this size.
constexpr std::uint64_t kLargestWholeBitmap = std::uint64_t{64} << 20;

// The one image of the icon: `size` pixels square (any classic size when 0, proposed),
// `depth` bits, its entry counting every byte after the directory.
void CheckIcon(const std::vector<std::uint8_t>& icon, std::uint32_t size, std::uint16_t depth) {
  Require(icon.size() > kIconHeaderSize + kEntrySize + orvalen::kInfoHeaderSize,
          "icon holds a header and an image");
  Require(orvalen::LoadU16(&icon[0]) == 0 && orvalen::LoadU16(&icon[2]) == 1 &&
              orvalen::LoadU16(&icon[4]) == 1,
          "icon header names one icon image");
  const std::uint8_t* entry = &icon[kIconHeaderSize];
  Require(entry[0] == entry[1] &&
              (size != 0 ? entry[0] == size : entry[0] == 16 || entry[0] == 32 || entry[0] == 48),
          "directory entry holds the chosen size");
  Require(orvalen::LoadU16(entry + 6) == depth, "directory entry holds the chosen depth");
  Require(orvalen::LoadU32(entry + 12) == kIconHeaderSize + kEntrySize,
          "image follows the directory");
  Require(orvalen::LoadU32(entry + 8) == icon.size() - kIconHeaderSize - kEntrySize,
          "directory entry counts every byte of the image");
  const orvalen::BitmapInfoHeader image =
      orvalen::ReadInfoHeader(&icon[kIconHeaderSize + kEntrySize]);
  Require(image.biWidth == entry[0] && image.biHeight == 2 * entry[0] && image.biBitCount == depth,
          "the image's header agrees with its entry");
}

// An image filled two ways: from the pixels that LoadAndFill reads, and from the whole
// bitmap that LoadBitmapFile read.
void CheckSampledFill(orvalen::CIconBuilder& builder, const orvalen::PackedDib& whole,
                      orvalen::fuzz::InputChoices& choose) {
  orvalen::IconImage sampled;
  sampled.bitCount = choose.OneOf({1u, 4u, 8u, 16u, 24u, 32u});
  sampled.width = sampled.height = choose.OneOf({16u, 32u, 48u});
  const int stretch = static_cast<int>(choose.Below(2));
  builder.PrepareImage(sampled);
  orvalen::IconImage full = sampled;
  Require(builder.LoadAndFill(kBitmapPath, sampled, stretch), "the sampled pixels convert");
  Require(builder.FillImage(full, &whole, stretch), "the whole bitmap converts");
  Require(sampled.block == full.block,
          "the image from the sampled pixels is the one from the whole bitmap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvalen;
  // A PNG takes the modern road whatever the recipe: not this target's.
  if (HasPngSignature(std::span(data, size))) return 0;
  test::MemoryFileSystem files;
  files.AddFile(kBitmapPath, std::span(data, size));
  fuzz::QuietHost host;
  CIconBuilder builder(host, files);
  const std::optional<BitmapInfoHeader> header = builder.CheckBitmapFile(kBitmapPath);
  Require(header.has_value() == (host.shown == 0),
          "the reader shows a message exactly when it refuses");
  // The reader refuses a bitmap without pixels (width or height 0): what it reads converts.
  const bool convertible = header.has_value();

  fuzz::InputChoices choose(data, size);
  cli::Options options;
  options.recipe.depth = choose.OneOf<std::uint16_t>({4, 8, 16, 24});
  const std::uint32_t chosenSize = choose.OneOf({0u, 16u, 32u, 48u});
  if (chosenSize != 0) options.recipe.sizes = {chosenSize};
  options.recipe.fit =
      choose.OneOf<std::optional<FitMode>>({std::nullopt, FitMode::Copy, FitMode::Stretch});
  const Rgb keyed = choose.OneOf(
      {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), MakeRgb(255, 0, 255), MakeRgb(128, 128, 128)});
  options.recipe.transparency =
      choose.OneOf({TransparencyRule::Opaque(), TransparencyRule::Automatic(),
                    TransparencyRule::OfColor(keyed)});
  options.output = kIconPath;
  options.bitmaps = {kBitmapPath};
  std::ostringstream out;
  const int status = cli::ConvertAll(options, host, out, files);
  if (!convertible) {
    Require(status == 1, "a refused or empty bitmap fails");
    Require(files.written.empty(), "a refused or empty bitmap writes no icon");
    return 0;
  }
  Require(status == 0, "a bitmap the reader accepts with pixels converts");
  Require(files.written.size() == 1 && files.written.count(kIconPath) == 1, "one icon is written");
  CheckIcon(files.written[kIconPath], chosenSize, options.recipe.depth);

  // The conversion reads only the pixels it takes; its image must be the one made from
  // the whole bitmap.
  if (static_cast<std::uint64_t>(RowStride(*header)) *
          static_cast<std::uint64_t>(std::abs(std::int64_t{header->biHeight})) <=
      kLargestWholeBitmap) {
    const std::unique_ptr<PackedDib> dib = builder.LoadBitmapFile(kBitmapPath);
    Require(dib != nullptr, "a bitmap that passes the check reads whole");
    CheckSampledFill(builder, *dib, choose);
  }
  return 0;
}
