// Fuzz target: bitmap bytes -> the header parser -> the decoders, every row of the twin
// read in stored order, and picked columns of a stored row converted as a sampled read
// takes them; then the same bytes through the bitmap picture source, every row as RGBA.
// Beyond crashes and sanitizer reports it checks the decoders' promises: the twin is a
// plain bitmap of 1, 4, 8, 24 or 32 bits with a table of biClrUsed entries when
// palettized; rows come in stored order, each once, TwinStride bytes long, zero from
// their extent on, and add up to the picture's height; and the number of row runs stays
// within what the input's bytes can describe. The picture source gives its rows top first,
// each once and width x 4 bytes long, all of them unless it fails, and fails only for
// want of pixel data or past its budget.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/bmp_rows.h"
#include "format/bmp_source.h"
#include "fuzz/fuzz_check.h"
#include "raster/pixel_sample.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;

constexpr const char* kBitmapPath = "input.bmp";
// Stored rows up to this size are also converted column by column.
constexpr std::uint64_t kLargestPickedRow = std::uint64_t{1} << 20;

void CheckTwin(const orvalen::BmpRows& rows) {
  const orvalen::BitmapInfoHeader& twin = rows.Format().Twin();
  const std::uint16_t bits = twin.biBitCount;
  Require(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32,
          "the twin has a depth the engine reads");
  Require(twin.biSize == orvalen::kInfoHeaderSize && twin.biCompression == 0 && twin.biPlanes == 1,
          "the twin is a plain 40-byte bitmap of one plane");
  Require(twin.biWidth > 0 && twin.biWidth == rows.Header().width &&
              twin.biHeight == rows.Header().height,
          "the twin has the bitmap's size and orientation");
  Require(rows.TwinTable().size() == 4 * std::size_t{twin.biClrUsed},
          "the twin's table holds biClrUsed entries");
  Require(bits <= 8 ? twin.biClrUsed >= 1 && twin.biClrUsed <= (1u << bits) : twin.biClrUsed == 0,
          "a palettized twin has a table no longer than its indices reach; others have none");
  Require(rows.Format().TwinStride() == static_cast<std::uint64_t>(orvalen::RowStride(twin)),
          "the twin's rows are as long as its header says");
}

// A budget small enough that every input is read quickly, large enough for the seeds.
constexpr orvalen::PictureBudget kFuzzBudget{std::uint64_t{1} << 20, std::uint64_t{1} << 16,
                                             std::uint64_t{1} << 22};

void CheckPictureSource(orvalen::test::MemoryFileSystem& files) {
  auto source = orvalen::OpenBitmapPicture(files.OpenRead(kBitmapPath), kFuzzBudget);
  if (!source) return;
  const orvalen::PictureFacts facts = (*source)->Facts();
  Require(facts.width > 0 && facts.height > 0, "an opened picture has pixels");
  std::uint32_t next = 0;
  const std::optional<orvalen::PictureError> error =
      (*source)->ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        Require(y == next++, "rows come top first, each once");
        Require(rgba.size() == 4 * std::size_t{facts.width}, "a row is width x 4 bytes");
        return true;
      });
  if (error) {
    Require(*error == orvalen::PictureError::Read || *error == orvalen::PictureError::TooLarge,
            "rows fail only for want of pixel data or past the budget");
    return;
  }
  Require(next == facts.height, "every row is given");
}

// Picked columns, the last first and some twice, of one stored row made of the input.
void CheckPickedColumns(const orvalen::BmpPixelFormat& format, const std::uint8_t* data,
                        std::size_t size) {
  if (format.IsRunLength() || format.StoredStride() > kLargestPickedRow) return;
  std::vector<std::uint8_t> stored(static_cast<std::size_t>(format.StoredStride()));
  for (std::size_t i = 0; i < stored.size() && size != 0; ++i) stored[i] = data[i % size];
  const std::int32_t width = format.Twin().biWidth;
  const std::vector<std::int32_t> columns = {width - 1, 0, width / 2, width - 1};
  std::vector<std::uint8_t> picked(
      static_cast<std::size_t>(orvalen::PixelBytes(format.Twin().biBitCount, columns.size())));
  format.ConvertColumns(stored, columns, picked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvalen::test::MemoryFileSystem files;
  files.AddFile(kBitmapPath, std::span(data, size));
  CheckPictureSource(files);
  const std::unique_ptr<orvalen::ReadableFile> file = files.OpenRead(kBitmapPath);
  orvalen::Expected<orvalen::BmpRows, orvalen::BmpError> rows = orvalen::BmpRows::Open(*file);
  if (!rows) return 0;
  CheckTwin(*rows);
  CheckPickedColumns(rows->Format(), data, size);

  const std::uint32_t height = rows->Header().Rows();
  const std::size_t twinBits = rows->Format().Twin().biBitCount;
  std::uint64_t given = 0;
  std::uint64_t runs = 0;
  for (;;) {
    const auto next = rows->Next();
    if (!next) {
      Require(next.error() == orvalen::BmpError::TruncatedPixels,
              "rows fail only for want of pixel data");
      return 0;
    }
    if (next->count == 0) break;
    Require(next->first == given, "rows come in stored order, each once");
    Require(next->row.size() == rows->Format().TwinStride(), "each row is one twin row long");
    Require(next->extent <= static_cast<std::uint32_t>(rows->Format().Twin().biWidth),
            "a row's extent lies in it");
    const std::size_t written =
        static_cast<std::size_t>(orvalen::PixelBytes(twinBits, next->extent));
    // One test of the whole tail: a row of a few kilobytes of run-length data can claim
    // millions of pixels, and a check per byte made such inputs time out.
    Require(std::all_of(next->row.begin() + static_cast<std::ptrdiff_t>(written), next->row.end(),
                        [](std::uint8_t byte) { return byte == 0; }),
            "a row is 0 from its extent on");
    given += next->count;
    ++runs;
    Require(runs <= size + 2, "each run of rows stands for bytes of the input");
  }
  Require(given == height, "the rows add up to the picture's height");
  return 0;
}
