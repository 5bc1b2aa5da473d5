// 16- and 32-bit bitmaps whose pixels are laid out by colour masks read, list their
// colours and convert like plain ones.
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "convert/icon_builder.h"
#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::BmpSpec;

constexpr std::uint32_t kBitfieldsCompression = 3;  // BI_BITFIELDS

std::vector<std::uint8_t> Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  std::vector<std::uint8_t> bytes(12);
  StoreU32(&bytes[0], red);
  StoreU32(&bytes[4], green);
  StoreU32(&bytes[8], blue);
  return bytes;
}

// A 2x2 5-6-5 bitmap: red, green, blue and white, top row first.
const std::vector<std::uint32_t> kPixels565 = {0xF800, 0x07E0, 0x001F, 0xFFFF};

std::vector<std::uint8_t> Bitmap565(bool withPalette) {
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.bitCount = 16;
  s.compression = kBitfieldsCompression;
  s.table = Masks(0xF800, 0x07E0, 0x001F);
  if (withPalette) {
    s.clrUsed = 2;
    const auto palette = test::MakeTable({0x123456, 0x654321});
    s.table.insert(s.table.end(), palette.begin(), palette.end());
  }
  s.rows = test::MakeRows(2, 2, 16, kPixels565);
  return test::MakeBmp(s);
}

// Each channel is shifted up, v << (8 - bits), so that green keeps its sixth bit and
// 5-6-5 white is (248, 252, 248), whatever reads the pixels.
TEST(ColorMasks, FiveSixFiveChannelsWidenByShiftingInTheReaderAndTheCensus) {
  for (bool withPalette : {false, true}) {
    SCOPED_TRACE(withPalette ? "with a palette after the masks" : "masks alone");
    test::TempDir dir;
    const std::string path = dir.File("565.bmp");
    test::WriteFile(path, Bitmap565(withPalette));
    test::RecordingHost host;
    CIconBuilder builder(host);
    const auto dib = builder.LoadBitmapFile(path);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Header().biCompression, 0u);
    ASSERT_EQ(dib->Header().biBitCount, 24u);
    const auto rows = test::MakeRows(2, 2, 24, {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8});
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), PixelRows(*dib)));

    std::vector<std::uint32_t> table(256, 0);
    EXPECT_EQ(CColorCensus::CollectColors(DefaultFileSystem(), path, table), 6);
    // Bottom row first: blue, white, then red, green.
    EXPECT_EQ(std::vector<std::uint32_t>(table.begin() + 2, table.begin() + 6),
              (std::vector<std::uint32_t>{0x0000F8, 0xF8FCF8, 0xF80000, 0x00FC00}));
  }
}

TEST(ColorMasks, AFileWithUnusableMasksGetsTheReadersMessage) {
  BmpSpec s;
  s.width = 1;
  s.bitCount = 16;
  s.compression = kBitfieldsCompression;
  s.table = Masks(0xFF00, 0x0FF0, 0x000F);  // red and green overlap
  s.rows = {0, 0, 0, 0};
  test::TempDir dir;
  const std::string path = dir.File("bad.bmp");
  test::WriteFile(path, test::MakeBmp(s));
  test::RecordingHost host;
  CIconBuilder builder(host);
  EXPECT_EQ(builder.LoadBitmapFile(path), nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, texts::kNotABitmap);
}

}  // namespace
}  // namespace orvalen
