// The transparency mask at every depth: which pixels turn transparent, what the key pixels
// and the black pixels become, and what the mask leaves alone.
#include <gtest/gtest.h>

#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/pixel_oracle.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

constexpr std::uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF,
                        Y = 0xFFFF00;
constexpr std::uint32_t kNearBlack = 0x010101;

// 5 x 3, top-left white, with black pixels, in pure colours. The 4-bit table (the stock
// palette) holds all of them but white, which it shows as (255, 251, 240), and blue.
const std::vector<std::uint32_t> kWhiteCorner = {W, K, R, W, G,  //
                                                 K, W, B, K, Y,  //
                                                 R, R, W, K, W};

std::uint32_t RgbOfColorRef(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The colour of `color` as an image of this table or depth stores it.
std::uint32_t Stored(const PackedDib& picture, std::uint32_t color) {
  const std::uint16_t bits = picture.Header().biBitCount;
  if (bits > 8) return DirectColor(bits, color);
  const std::vector<std::uint32_t> table = TableColors(picture);
  return table[NearestEntry(table, color)];
}

// Checks a masked image against the one before masking, for the key the mask used.
void ExpectMasked(const IconImage& before, const IconImage& after, std::uint32_t key) {
  const PackedDib was = XorPicture(before);
  const PackedDib is = XorPicture(after);
  for (std::uint32_t y = 0; y < after.height; ++y) {
    for (std::uint32_t x = 0; x < after.width; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      std::uint32_t color = ShownColor(was, x, y);
      if (key != 0 && color == 0) color = Stored(was, kNearBlack);  // black stays opaque
      const bool transparent = color == RgbOfColorRef(key);
      EXPECT_EQ(AndBit(after, x, y), transparent);
      EXPECT_EQ(ShownColor(is, x, y), transparent ? Stored(was, 0) : color);
    }
  }
}

struct MaskCase {
  const char* what;
  std::vector<std::uint32_t> picture;
  std::uint32_t bits;
  std::uint32_t chosen;       // 0: the automatic mask
  std::uint32_t expectedKey;  // what the mask must take as its key
  int transparentPixels;      // how many pixels end transparent
};

class MaskEveryDepth : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskEveryDepth, KeyPixelsTurnTransparentAndBlackAndBlackStaysOpaque) {
  const MaskCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.File("p.bmp"), MakeBitmap(5, 3, 24, c.picture));
  RecordingHost host;
  CIconBuilder builder(host);
  IconImage image = FilledImage(builder, dir.File("p.bmp"), 5, 3, c.bits);
  // Bits past the picture's width in the AND rows belong to no pixel and stay as they are.
  for (std::uint32_t y = 0; y < 3; ++y) image.andBits()[4 * y] = 0x07;
  const IconImage before = image;

  builder.ApplyTransparency(image, 0, 0, c.chosen);
  ExpectMasked(before, image, c.expectedKey);
  int transparent = 0;
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) transparent += AndBit(image, x, y);
    EXPECT_EQ(image.andBits()[4 * y] & 0x07, 0x07) << "padding of AND row " << y;
  }
  EXPECT_EQ(transparent, c.transparentPixels);
  EXPECT_TRUE(std::equal(image.block.begin(), image.block.begin() + image.xorOffset(),
                         before.block.begin()))
      << "header and table are unchanged";
}

std::vector<std::uint32_t> BlackCorner() {
  std::vector<std::uint32_t> p = kWhiteCorner;
  p[0] = K;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Transparency, MaskEveryDepth,
    testing::Values(
        MaskCase{"24 auto white", kWhiteCorner, 24, 0, 0xFFFFFF, 5},
        MaskCase{"16 auto white", kWhiteCorner, 16, 0, 0xF8F8F8, 5},
        MaskCase{"8 auto white", kWhiteCorner, 8, 0, 0xFFFFFF, 5},
        MaskCase{"4 auto white", kWhiteCorner, 4, 0, 0xF0FBFF, 5},  // white as the table shows it
        MaskCase{"1 auto white", kWhiteCorner, 1, 0, 0xFFFFFF, 6},  // yellow is nearest white
        MaskCase{"24 auto black", BlackCorner(), 24, 0, 0, 5},
        MaskCase{"8 auto black", BlackCorner(), 8, 0, 0, 5},
        MaskCase{"4 auto black", BlackCorner(), 4, 0, 0, 5},
        MaskCase{"24 chosen red", kWhiteCorner, 24, 0x0000FF, 0x0000FF, 3},
        MaskCase{"4 chosen red", kWhiteCorner, 4, 0x0000FF, 0x0000FF, 3},
        MaskCase{"24 colour nobody has", kWhiteCorner, 24, 0x563412, 0x563412, 0},
        MaskCase{"8 colour nobody has", kWhiteCorner, 8, 0x563412, 0x563412, 0},
        MaskCase{"24 chosen RGB(1,1,1) takes the black pixels", kWhiteCorner, 24, 0x010101,
                 0x010101, 4},
        MaskCase{"8 chosen RGB(1,1,1) takes the black pixels", kWhiteCorner, 8, 0x010101, 0x010101,
                 4},
        MaskCase{"16 white as typed matches nothing", kWhiteCorner, 16, 0xFFFFFF, 0xFFFFFF, 0},
        MaskCase{"16 white as the surface reports it", kWhiteCorner, 16, 0xF8F8F8, 0xF8F8F8, 5}),
    [](const testing::TestParamInfo<MaskCase>& info) {
      std::string name = info.param.what;
      std::replace_if(
          name.begin(), name.end(),
          [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

TEST(ApplyTransparency, ABlankImageTurnsWhollyTransparentUnderTheAutomaticMaskOnly) {
  RecordingHost host;
  CIconBuilder builder(host);
  for (std::uint32_t bits : {4u, 8u, 16u, 24u}) {
    IconImage image = FilledImage(builder, "/no/such/file.bmp", 16, 16, bits);  // stays blank
    IconImage chosen = image;
    builder.ApplyTransparency(image, 0, 0, 0);
    builder.ApplyTransparency(chosen, 0, 0, 0x0000FF);
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        ASSERT_EQ(AndBit(image, x, y), 1) << bits;
        ASSERT_EQ(AndBit(chosen, x, y), 0) << bits;
      }
    }
  }
}

TEST(ApplyTransparency, LeavesAnImageWithoutALayoutAlone) {
  RecordingHost host;
  CIconBuilder builder(host);
  IconImage empty;
  empty.width = empty.height = 16;
  empty.bitCount = 8;
  builder.ApplyTransparency(empty, 0, 0, 0);
  EXPECT_TRUE(empty.block.empty());

  IconImage image = empty;
  builder.PrepareImage(image);
  image.height = 32;  // more rows than the block holds
  const std::vector<std::uint8_t> before = image.block;
  builder.ApplyTransparency(image, 0, 0, 0);
  EXPECT_EQ(image.block, before);
}

TEST(SetMaskBit, AddressesRowsFromTheTopAndColumnsFromTheMostSignificantBit) {
  std::vector<std::uint8_t> plane(64, 0);
  CIconBuilder::SetMaskBit(plane.data(), 16, 16, 0, 0, 1);
  EXPECT_EQ(plane[60], 0x80);
  CIconBuilder::SetMaskBit(plane.data(), 16, 16, 9, 15, 1);
  EXPECT_EQ(plane[1], 0x40);
  CIconBuilder::SetMaskBit(plane.data(), 16, 16, 0, 0, 0);
  EXPECT_EQ(plane[60], 0);
  CIconBuilder::SetMaskBit(plane.data(), 16, 16, 16, 0, 1);  // outside: nothing happens
  CIconBuilder::SetMaskBit(plane.data(), 16, 16, 0, -1, 1);
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), 63);
}

}  // namespace
}  // namespace orvalen::test
