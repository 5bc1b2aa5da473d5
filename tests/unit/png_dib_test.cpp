// A PNG picture as the classic road's 32-bit bitmap file, and the file layer that opens PNG
// files as such files for the bitmap reader.
#include "convert/png_dib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/byte_order.h"
#include "format/bitmap_reader.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/png_test_files.h"

namespace orvalen {
namespace {

using test::Deflate;
using test::MemoryFileSystem;
using test::PngFile;
using test::PngHeaderData;

// 3 x 2: a red, a half-transparent green and a blue pixel over three greys.
RgbaImage SmallPicture(std::uint8_t alpha) {
  RgbaImage image(3, 2);
  const std::uint8_t pixels[] = {255, 0,  0,  255, 0,  255, 0,  alpha, 0,  0,  255, 255,
                                 10,  10, 10, 255, 20, 20,  20, 255,   30, 30, 30,  255};
  std::copy(std::begin(pixels), std::end(pixels), image.Pixels().begin());
  return image;
}

// A grey picture of one bit per pixel, all black: large in pixels, small as a file.
std::vector<std::uint8_t> OneBitPng(std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = (width + 7) / 8 + 1;
  return PngFile({{"IHDR", PngHeaderData(width, height, 1, 0)},
                  {"IDAT", Deflate(std::vector<std::uint8_t>(rowBytes * height, 0))},
                  {"IEND", {}}});
}

TEST(PngDib, HeadersAndRowsAreThoseOfA32BitBitmapFile) {
  const auto file = PngToBitmapFile(EncodePng(SmallPicture(128)));
  ASSERT_TRUE(file);
  const std::vector<std::uint8_t>& b = file->bytes;
  ASSERT_EQ(b.size(), 14u + 40u + 3u * 2u * 4u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(LoadU32(&b[2]), b.size());
  EXPECT_EQ(LoadU32(&b[10]), 54u);
  const BitmapInfoHeader info = ReadInfoHeader(&b[14]);
  EXPECT_EQ(info, [] {
    BitmapInfoHeader expected = PlainInfoHeader(3, 2, 32);
    expected.biSizeImage = 24;
    return expected;
  }());
  // Bottom row first (the greys), each pixel blue, green, red, alpha.
  const std::vector<std::uint8_t> rows(b.begin() + 54, b.end());
  EXPECT_EQ(rows,
            (std::vector<std::uint8_t>{10, 10, 10,  255, 20, 20,  20, 255, 30,  30, 30, 255,
                                       0,  0,  255, 255, 0,  255, 0,  128, 255, 0,  0,  255}));
  EXPECT_EQ(file->width, 3u);
  EXPECT_EQ(file->height, 2u);
  EXPECT_TRUE(file->hasAlpha);
}

TEST(PngDib, AnOpaquePictureHasNoAlpha) {
  const auto file = PngToBitmapFile(EncodePng(SmallPicture(255)));
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->hasAlpha);
}

TEST(PngDib, RefusesWhatItCannotTurnIntoABitmap) {
  std::vector<std::uint8_t> badCrc = EncodePng(SmallPicture(255));
  badCrc[30] ^= 0xFF;  // inside IHDR
  const std::vector<std::uint8_t> bitmapBytes = {'B', 'M', 0, 0, 0, 0};
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PngBitmapError error;
  } cases[] = {
      {"a bitmap", bitmapBytes, PngBitmapError::NotPng},
      {"nothing", {}, PngBitmapError::NotPng},
      {"a damaged header", badCrc, PngBitmapError::Damaged},
      // 8192 x 2049 at 4 bytes a pixel is one row more than 64 MiB.
      {"one row too many", OneBitPng(8192, 2049), PngBitmapError::TooLarge},
      {"past the decoder's limits", OneBitPng(70000, 1), PngBitmapError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = PngToBitmapFile(c.bytes);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), c.error);
  }
}

TEST(PngDib, TakesAPictureOfExactly64MiBOfPixels) {
  const auto file = PngToBitmapFile(OneBitPng(8192, 2048));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes.size(), 54u + (std::size_t{64} << 20));
  EXPECT_EQ(file->bytes[54 + 3], 255);  // black, opaque
}

// The bitmap reader, through the layer, reads a PNG file as the 32-bit bitmap it becomes;
// other files as they are.
TEST(PngAsBitmapFiles, TheReaderSeesThe32BitBitmap) {
  const std::vector<std::uint8_t> png = EncodePng(SmallPicture(128));
  std::vector<std::uint8_t> notPng = png;
  notPng[0] = 'X';
  MemoryFileSystem memory;
  memory.AddFile("a.png", png);
  memory.AddFile("b.png", notPng);
  PngAsBitmapFiles files(memory);

  const auto dib = ReadBitmapFile(files, "a.png");
  ASSERT_TRUE(dib);
  const auto expected = PngToBitmapFile(png);
  ASSERT_TRUE(expected);
  const std::vector<std::uint8_t> dibBytes((*dib)->Data(), (*dib)->Data() + (*dib)->Size());
  EXPECT_EQ(dibBytes,
            std::vector<std::uint8_t>(expected->bytes.begin() + 14, expected->bytes.end()));
  const auto facts = files.LatestPng("a.png");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 3u);
  EXPECT_TRUE(facts->hasAlpha);

  const auto refused = ReadBitmapFile(files, "b.png");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ReadError::NotBitmap);
  EXPECT_FALSE(files.LatestPng("b.png"));
  EXPECT_FALSE(ReadBitmapFile(files, "missing.png"));
}

TEST(PngAsBitmapFiles, APictureTooLargeIsAnAllocationFailure) {
  const std::vector<std::uint8_t> png = OneBitPng(8192, 2049);
  MemoryFileSystem memory;
  memory.AddFile("big.png", png);
  PngAsBitmapFiles files(memory);
  EXPECT_THROW(files.OpenRead("big.png"), std::bad_alloc);
}

// Real icons of the system's themes, with alpha, read back through the reader.
TEST(PngAsBitmapFiles, ReadsRealIcons) {
  const std::filesystem::path folder = "/usr/share/icons/Adwaita/48x48";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << folder << " is not installed";
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".png" || read == 5) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    const auto picture = DecodePng(png);
    ASSERT_TRUE(picture) << entry.path();
    MemoryFileSystem memory;
    memory.AddFile("icon.png", png);
    PngAsBitmapFiles files(memory);
    const auto header = CheckBitmapHeaders(files, "icon.png");
    ASSERT_TRUE(header) << entry.path();
    EXPECT_EQ(header->biWidth, static_cast<std::int32_t>(picture->Width()));
    EXPECT_EQ(header->biBitCount, 32);
    const auto dib = ReadBitmapFile(files, "icon.png");
    ASSERT_TRUE(dib) << entry.path();
    // The top-left pixel of the picture is the first pixel of the last row.
    const std::uint8_t* topLeft =
        (*dib)->Data() + 40 + std::size_t{picture->Height() - 1} * picture->Width() * 4;
    EXPECT_EQ(topLeft[2], picture->Row(0)[0]);
    EXPECT_EQ(topLeft[3], picture->Row(0)[3]);
    ++read;
  }
  EXPECT_EQ(read, 5);
}

}  // namespace
}  // namespace orvalen
