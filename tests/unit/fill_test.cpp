// Filling prepared icon images from bitmaps: the block's layout after a fill, and what
// happens to the image when reading or converting fails.
#include <gtest/gtest.h>

#include "convert/icon_builder.h"
#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/pixel_oracle.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// Builds a square image by passing `side` as both width and height to PreparedImage.
IconImage Prepared(CIconBuilder& builder, std::uint32_t side, std::uint32_t bits) {
  return PreparedImage(builder, side, side, bits);
}

// Each of the 12 size and depth pairs fills a copy of a prepared blank after setting every byte
// from the AND mask to the block's end to 0xFF. The block size, both offsets and the header must
// match the blank, and every mask byte must end as zero.
TEST(FillImage, KeepsTheLayoutOfAPreparedImageWithOpaqueAndRows) {
  const PackedDib dib = NoisyDib(20, 20);
  RecordingHost host;
  CIconBuilder builder(host);
  for (std::uint32_t side : {16u, 32u, 48u}) {
    for (std::uint32_t bits : {4u, 8u, 16u, 24u}) {
      SCOPED_TRACE(std::to_string(side) + "x" + std::to_string(bits));
      const IconImage blank = Prepared(builder, side, bits);
      IconImage image = blank;
      std::fill(image.andBits(), image.block.data() + image.block.size(),
                0xFF);  // to see them cleared
      ASSERT_TRUE(builder.FillImage(image, &dib, 1));
      EXPECT_EQ(image.blockSize(), blank.blockSize());
      EXPECT_EQ(image.xorOffset(), blank.xorOffset());
      EXPECT_EQ(image.andOffset(), blank.andOffset());
      const BitmapInfoHeader h = ReadInfoHeader(image.header());
      EXPECT_EQ(h, ReadInfoHeader(blank.header()))
          << "height doubled, every other field as laid out";
      EXPECT_TRUE(std::all_of(image.andBits(), image.block.data() + image.block.size(),
                              [](auto b) { return b == 0; }));
    }
  }
}

// At 24 bits a 32-pixel row is 32 * 3 = 96 bytes, already a multiple of 4, so it needs no padding.
// The XOR bits from xorOffset up to andBits must then equal the dib's 32 * 96 = 3072 pixel bytes
// exactly.
TEST(FillImage, CopiesEqualSizedRowsUnchanged) {
  const PackedDib dib = NoisyDib(32, 32);
  RecordingHost host;
  CIconBuilder builder(host);
  IconImage image = Prepared(builder, 32, 24);
  ASSERT_TRUE(builder.FillImage(image, &dib, 0));
  EXPECT_EQ(image.xorOffset(), 40u) << "no colour table at 24 bits";
  EXPECT_TRUE(
      std::equal(image.xorBits(), image.andBits(), PixelRows(dib), PixelRows(dib) + 32 * 96));
}

TEST(FillImage, LeavesTheImageAsItWasWhenThereIsNothingToFillWith) {
  RecordingHost host;
  CIconBuilder builder(host);
  PackedDib compressed =
      DibOfFile(MakeBitmap(2, 2, 8, {0, 1, 2, 3}, std::vector<std::uint32_t>(256, 7)));
  BitmapInfoHeader h = compressed.Header();
  // Any compression other than 0 means the 2 x 2 picture's rows are not plain pixels, so the fill
  // has nothing it can read.
  h.biCompression = 1;
  compressed.SetHeader(h);
  // A null dib and the compressed one must each give false and leave the block byte for byte as
  // prepared.
  for (const PackedDib* dib :
       {static_cast<const PackedDib*>(nullptr), static_cast<const PackedDib*>(&compressed)}) {
    IconImage image = Prepared(builder, 16, 8);
    const std::vector<std::uint8_t> blank = image.block;
    EXPECT_FALSE(builder.FillImage(image, dib, 1));
    EXPECT_EQ(image.block, blank);
  }
}

TEST(LoadAndFill, FillsFromTheFileWhileAPreviewOfItIsHeld) {
  TempDir dir;
  const std::string good = dir.File("good.bmp");
  WriteFile(good, MakeBitmap(2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  RecordingHost host;
  CIconBuilder builder(host);

  // The preview stays held through the fill, so the file is read again while a copy of it is still
  // alive.
  const std::unique_ptr<PackedDib> preview =
      builder.LoadBitmapFile(good);  // as the options dialog does
  ASSERT_NE(preview, nullptr);
  IconImage image = Prepared(builder, 16, 8);
  EXPECT_TRUE(builder.LoadAndFill(good, image, 1));
  EXPECT_EQ(builder.m_sourcePath, good);
  const PackedDib picture = XorPicture(image);
  // The corners of the 2 x 2 picture enlarged to 16 x 16 keep the source colours, with nothing
  // reported to the host.
  EXPECT_EQ(ShownColor(picture, 0, 0), 0xFF0000u);
  EXPECT_EQ(ShownColor(picture, 15, 15), 0xFFFFFFu);
  EXPECT_TRUE(host.messages.empty());

  // The result is dropped, so this load only makes the builder read the file once more before the
  // failing fill.
  builder.LoadBitmapFile(good);
  const std::string missing = dir.File("missing.bmp");
  IconImage blank = Prepared(builder, 16, 8);
  const std::vector<std::uint8_t> before = blank.block;
  EXPECT_FALSE(builder.LoadAndFill(missing, blank, 1));
  EXPECT_EQ(blank.block, before);
  // The path is recorded even when opening fails, and it is used as the caption of the single
  // error message.
  EXPECT_EQ(builder.m_sourcePath, missing);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, texts::kOpenFileError);
  EXPECT_EQ(host.messages[0].caption, missing);
}

// The bitmaps of the BMP suite that the reader takes all convert to every icon depth, or
// are refused without a result; none reads or writes outside its buffers (the sanitizer
// build proves it).
TEST(LoadAndFill, ConvertsEveryBitmapOfTheBmpSuiteTheReaderTakes) {
  const std::filesystem::path suite = BmpSuiteDir();
  // Skips rather than fails when no suite directory is found.
  if (suite.empty())
    GTEST_SKIP() << "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  RecordingHost host;
  CIconBuilder builder(host);
  int filled = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".bmp") continue;
    for (std::uint32_t bits : {4u, 8u, 16u, 24u}) {
      IconImage image = Prepared(builder, 32, bits);
      // Adds the bool as 0 or 1, so `filled` counts successful fills over every file and depth.
      filled += builder.LoadAndFill(entry.path().string(), image, 1);
      // Runs after refused fills as well; the block size must still be the prepared one.
      builder.ApplyTransparency(image, 0, 0, 0);
      EXPECT_EQ(image.blockSize(), Prepared(builder, 32, bits).blockSize()) << entry.path();
    }
  }
  // More than 80 fills: as many as over 20 bitmaps taking all four depths.
  EXPECT_GT(filled, 4 * 20);
}

}  // namespace
}  // namespace orvalen::test
