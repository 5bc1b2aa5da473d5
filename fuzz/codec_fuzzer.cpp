// Fuzz target: bytes -> the platform's picture readers on Linux (JPEG through
// libjpeg-turbo, GIF through giflib), as OpenPictureFile picks them by the first bytes.
// Beyond crashes and sanitizer reports it checks that a picture that opens has facts
// within the budget and of its format, and gives its rows top first, each once and of its
// width, or fails; and that a read ended early by its visitor ends as a success.
#include <cstddef>
#include <cstdint>

#include "format/picture_source.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;
using namespace orvalen;

void CheckPicture(PictureSource& source) {
  const PictureFacts facts = source.Facts();
  Require(facts.format == PictureFormat::Jpeg || facts.format == PictureFormat::Gif,
          "a platform reader gives a JPEG or a GIF");
  Require(facts.width >= 1 && facts.height >= 1 &&
              std::uint64_t{facts.width} * facts.height <= kPictureBudget.pixelsWorked,
          "a picture that opens is within the budget");
  std::uint32_t next = 0;
  const auto error = source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    Require(y == next++ && rgba.size() == std::size_t{facts.width} * 4,
            "rows come top first, each once, of the picture's width");
    return true;
  });
  Require(error || next == facts.height, "a read that succeeds gives every row");
  if (error || facts.height < 2) return;
  next = 0;
  Require(
      !source.ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) { return ++next < 2; }),
      "a read the visitor ends is a success");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::span<const std::uint8_t> start = bytes.first(std::min(size, kPictureSniffBytes));
  for (const PlatformPictureReader& reader : PlatformPictureReaders()) {
    if (!reader.recognises(start)) continue;
    test::MemoryFileSystem files;
    files.AddFile("f", bytes);
    auto pictures = reader.open(files.OpenRead("f"), kPictureBudget);
    if (!pictures) return 0;
    Require(pictures->size() == 1, "a JPEG or GIF is one picture");
    CheckPicture(*pictures->front());
    return 0;
  }
  return 0;
}
