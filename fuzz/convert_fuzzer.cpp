// Fuzz target: bitmap bytes -> reader -> the conversion job at every depth, copied and
// stretched, with no, automatic and typed transparency, as the command-line converter
// runs it -> icon file written to memory; and once through the modern road (two sizes,
// 32 bits, padded, box filter).
// Beyond crashes and sanitizer reports it checks the job's promises: a bitmap the reader
// refuses gets one message and writes nothing; one it reads converts when it has pixels,
// the same from the pixels LoadAndFill reads as from the whole bitmap (when that bitmap
// is small enough to read whole), and the icon file holds one image whose directory entry
// agrees with the bytes written. The modern road converts or refuses, and what it writes
// the icon inspector finds sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "format/icon_inspector.h"
#include "fuzz/fuzz_check.h"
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

void CheckIcon(const std::vector<std::uint8_t>& icon, std::uint32_t size) {
  Require(icon.size() > kIconHeaderSize + kEntrySize + orvalen::kInfoHeaderSize,
          "icon holds a header and an image");
  Require(orvalen::LoadU16(&icon[0]) == 0 && orvalen::LoadU16(&icon[2]) == 1 &&
              orvalen::LoadU16(&icon[4]) == 1,
          "icon header names one icon image");
  const std::uint8_t* entry = &icon[kIconHeaderSize];
  Require(entry[0] == size && entry[1] == size, "directory entry holds the chosen size");
  Require(orvalen::LoadU32(entry + 12) == kIconHeaderSize + kEntrySize,
          "image follows the directory");
  Require(orvalen::LoadU32(entry + 8) == icon.size() - kIconHeaderSize - kEntrySize,
          "directory entry counts every byte of the image");
}

// Fills images of every depth, copied and stretched, both ways: from the pixels that
// LoadAndFill reads, and from the whole bitmap that LoadBitmapFile read.
void CheckSampledFill(orvalen::CIconBuilder& builder, const orvalen::PackedDib& whole) {
  for (const std::uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u}) {
    for (const int stretch : {0, 1}) {
      orvalen::IconImage sampled;
      sampled.width = sampled.height = 32;
      sampled.bitCount = bits;
      builder.PrepareImage(sampled);
      orvalen::IconImage full = sampled;
      Require(builder.LoadAndFill(kBitmapPath, sampled, stretch), "the sampled pixels convert");
      Require(builder.FillImage(full, &whole, stretch), "the whole bitmap converts");
      Require(sampled.block == full.block,
              "the image from the sampled pixels is the one from the whole bitmap");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvalen;
  test::MemoryFileSystem files;
  files.AddFile(kBitmapPath, std::span(data, size));
  fuzz::QuietHost host;
  CIconBuilder builder(host, files);
  const std::optional<BitmapInfoHeader> header = builder.CheckBitmapFile(kBitmapPath);
  Require(header.has_value() == (host.shown == 0),
          "the reader shows a message exactly when it refuses");
  // The reader refuses a bitmap without pixels (width or height 0): what it reads converts.
  const bool convertible = header.has_value();

  // The conversion reads only the pixels it takes; its image must be the one made from
  // the whole bitmap.
  if (convertible && static_cast<std::uint64_t>(RowStride(*header)) *
                             static_cast<std::uint64_t>(std::abs(std::int64_t{header->biHeight})) <=
                         kLargestWholeBitmap) {
    const std::unique_ptr<PackedDib> dib = builder.LoadBitmapFile(kBitmapPath);
    Require(dib != nullptr, "a bitmap that passes the check reads whole");
    CheckSampledFill(builder, *dib);
  }

  // Through the command-line converter's core, which checks the bitmap and then runs the
  // conversion with the recipe of its options.
  constexpr int kSizes[] = {16, 32, 48};
  int run = 0;
  for (const int depth : {4, 8, 16, 24}) {
    for (const bool stretch : {false, true}) {
      for (const auto transparency : {TransparencyRule::Opaque(), TransparencyRule::Automatic(),
                                      TransparencyRule::OfColor(MakeRgb(255, 0, 255))}) {
        cli::Options options;
        const auto size = static_cast<std::uint32_t>(kSizes[run++ % std::size(kSizes)]);
        options.recipe.sizes = {size};
        options.recipe.depth = static_cast<std::uint16_t>(depth);
        options.recipe.fit = stretch ? FitMode::Stretch : FitMode::Copy;
        options.recipe.transparency = transparency;
        options.output = kIconPath;
        options.bitmaps = {kBitmapPath};
        files.written.clear();
        std::ostringstream out;
        const int status = cli::ConvertAll(options, host, out, files);
        if (!convertible) {
          Require(status == 1, "a refused or empty bitmap fails");
          Require(files.written.empty(), "a refused or empty bitmap writes no icon");
          continue;
        }
        Require(status == 0, "a bitmap the reader accepts with pixels converts");
        Require(files.written.size() == 1 && files.written.count(kIconPath) == 1,
                "one icon is written");
        CheckIcon(files.written[kIconPath], size);
      }
    }
  }

  cli::Options modern;
  modern.recipe.sizes = {32, 16};
  modern.recipe.depth = 32;
  modern.recipe.fit = FitMode::Pad;
  modern.recipe.filter = ResizeFilter::Box;
  modern.output = kIconPath;
  modern.bitmaps = {kBitmapPath};
  files.written.clear();
  std::ostringstream out;
  const int status = cli::ConvertAll(modern, host, out, files);
  Require(status == 0 || (status == 1 && files.written.empty()),
          "the modern road converts, or fails and writes nothing");
  Require(status == 1 || convertible, "what the reader refuses the modern road refuses too");
  if (status == 0) {
    Require(!InspectIcon(files.written[kIconPath]).Broken(), "the modern icon is sound");
  }
  return 0;
}
