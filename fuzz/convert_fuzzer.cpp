// Fuzz target: bitmap bytes -> reader -> the conversion job at every depth, copied and
// stretched, with no, automatic and typed transparency, as the command-line converter
// runs it -> icon file written to memory.
// Beyond crashes and sanitizer reports it checks the job's promises: a bitmap the reader
// refuses gets one message and writes nothing; one it reads converts when it has pixels,
// the same from the pixels LoadAndFill reads as from the whole bitmap, and the icon file
// holds one image whose directory entry agrees with the bytes written.
#include <cstddef>
#include <cstdint>

#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;

constexpr const char* kBitmapPath = "input.bmp";
constexpr const char* kIconPath = "input.ico";
constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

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
  const std::unique_ptr<PackedDib> dib = builder.LoadBitmapFile(kBitmapPath);
  Require((dib != nullptr) == (host.shown == 0),
          "the reader shows a message exactly when it refuses");
  // The reader refuses a bitmap without pixels (width or height 0): what it reads converts.
  const bool convertible = dib != nullptr;

  // The conversion reads only the pixels it takes; its image must be the one made from
  // the whole bitmap.
  if (convertible) CheckSampledFill(builder, *dib);

  // Through the command-line converter's core, which checks the bitmap and then runs the
  // conversion job with IconOptions built from its options.
  constexpr int kSizes[] = {16, 32, 48};
  int run = 0;
  for (const int depth : {4, 8, 16, 24}) {
    for (const bool stretch : {false, true}) {
      for (const auto transparency :
           {cli::Transparency::None, cli::Transparency::Auto, cli::Transparency::Color}) {
        cli::Options options;
        options.size = kSizes[run++ % std::size(kSizes)];
        options.depth = depth;
        options.stretch = stretch;
        options.transparency = transparency;
        options.red = "255";
        options.green = "0";
        options.blue = "255";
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
        CheckIcon(files.written[kIconPath], static_cast<std::uint32_t>(*options.size));
      }
    }
  }
  return 0;
}
