// Fuzz target: bytes -> the icon inspector (the --list check), and the icon as picture
// sources (what conversions and --extract read).
// Beyond crashes and sanitizer reports it checks the report against the bytes: a file
// fault lists no images; otherwise one report per directory entry, in order; an image
// found sound lies after the directory and inside the file, is a PNG exactly when it
// starts with the signature, decodes (a PNG) or holds every row its header promises (a
// bitmap), and has the size its entry states. An icon the inspector finds sound opens as
// one source per entry; every source that opens gives its rows top first, each once and
// of its width, or fails.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "format/icon_directory.h"
#include "format/icon_inspector.h"
#include "format/icon_source.h"
#include "format/packed_dib.h"
#include "format/png_reader.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;
using namespace orvalen;

void CheckSoundImage(std::span<const std::uint8_t> file, const IconImageReport& image,
                     std::uint64_t directoryEnd) {
  Require(image.offset >= directoryEnd, "a sound image lies after the directory");
  Require(std::uint64_t{image.offset} + image.bytes <= file.size(),
          "a sound image lies inside the file");
  const std::span<const std::uint8_t> bytes = file.subspan(image.offset, image.bytes);
  Require((image.kind == IconImageKind::Png) == HasPngSignature(bytes),
          "PNG exactly when the signature is there");
  const std::uint8_t* entry =
      file.data() + kIconHeaderSize + std::size_t{kIconEntrySize} * image.index;
  Require(image.width == StatedIconSide(entry[0]) && image.height == StatedIconSide(entry[1]),
          "a sound image has its entry's size");
  if (image.kind == IconImageKind::Png) {
    Require(DecodePngRows(bytes, [](std::uint32_t, std::span<const std::uint8_t>) {}).has_value(),
            "a sound PNG image decodes");
    return;
  }
  const std::uint64_t rowBits = std::uint64_t{image.width} * image.bitCount;
  const std::uint64_t xorRows = (rowBits + 31) / 32 * 4 * image.height;
  const std::uint64_t andRows = (std::uint64_t{image.width} + 31) / 32 * 4 * image.height;
  Require(kInfoHeaderSize + xorRows + andRows <= bytes.size(), "a sound bitmap holds its rows");
}

// Opens the bytes as an icon's pictures and reads each.
void CheckSources(std::span<const std::uint8_t> file, const IconReport& report) {
  test::MemoryFileSystem files;
  files.AddFile("f.ico", file);
  auto sources = OpenIconPictures(files.OpenRead("f.ico"), kPictureBudget);
  if (!report.Broken())
    Require(sources.has_value() && sources->size() == report.images.size(),
            "a sound icon opens as one source per entry");
  if (!sources) return;
  for (const auto& source : *sources) {
    const PictureFacts facts = source->Facts();
    Require(facts.format == PictureFormat::Icon && facts.width >= 1 && facts.width <= 256 &&
                facts.height >= 1 && facts.height <= 256,
            "an icon image is 1 to 256 pixels on each side");
    std::uint32_t next = 0;
    const auto error = source->ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
      Require(y == next++ && rgba.size() == std::size_t{facts.width} * 4,
              "rows come top first, each once, of the picture's width");
      return true;
    });
    Require(error || next == facts.height, "a read that succeeds gives every row");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const IconReport report = InspectIcon(file);
  CheckSources(file, report);
  if (report.fault) {
    Require(report.images.empty(), "a file fault lists no images");
    return 0;
  }
  Require(size >= kIconHeaderSize, "a file without a fault has a header");
  const std::uint16_t count = LoadU16(data + 4);
  Require(report.images.size() == count && count > 0, "one report per directory entry");
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    Require(report.images[i].index == i, "reports in directory order");
    if (!report.images[i].fault)
      CheckSoundImage(file, report.images[i],
                      kIconHeaderSize + std::uint64_t{kIconEntrySize} * count);
  }
  return 0;
}
