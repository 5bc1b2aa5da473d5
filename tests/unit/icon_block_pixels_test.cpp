// The pixels of an icon's images read back from their blocks: our own blocks round trip,
// an icon made at each depth from a real theme picture reads as ImageMagick reads it, and
// a damaged block reads as nothing.
#include "format/icon_block_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "convert/icon_conversion.h"
#include "format/icon_block.h"
#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// A picture of every alpha from 0 up, colours varying; fully transparent pixels 0, as the
// 32-bit block stores them.
RgbaImage GradedPicture() {
  RgbaImage picture(16, 16);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      p[3] = static_cast<std::uint8_t>(y * 16 + x);
      if (p[3] == 0) continue;
      p[0] = static_cast<std::uint8_t>(x * 16), p[1] = static_cast<std::uint8_t>(y * 16),
      p[2] = 200;
    }
  }
  return picture;
}

std::vector<std::uint8_t> PixelsOf(const RgbaImage& image) {
  return {image.Pixels().begin(), image.Pixels().end()};
}

// The colour of a fully transparent pixel is nobody's business.
std::vector<std::uint8_t> Visible(std::vector<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
  }
  return rgba;
}

TEST(IconBlockPixels, OurOwn32BitAndPngBlocksGiveThePictureBack) {
  const RgbaImage picture = GradedPicture();
  const auto bitmap = IconBlockPixels(MakeBitmapBlock32(picture).bytes);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(PixelsOf(*bitmap), PixelsOf(picture));
  const auto png = IconBlockPixels(MakePngBlock(picture).bytes);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(PixelsOf(*png), PixelsOf(picture));
}

// A real picture with alpha, made at 32, 24, 8 and 4 bits: each image as ImageMagick
// decodes it from the icon file.
TEST(IconBlockPixels, EachDepthReadsAsImageMagickReadsIt) {
  const std::string theme = "/usr/share/icons/Adwaita/512x512/places/folder-pictures.png";
  if (!HasCommand("convert") || !std::filesystem::exists(theme)) {
    GTEST_SKIP() << "needs ImageMagick and the Adwaita icon theme";
  }
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  for (const std::uint16_t depth : {32, 24, 8, 4}) {
    SCOPED_TRACE(depth);
    IconRecipe recipe;
    recipe.sizes = {48, 16};
    recipe.depth = depth;
    const std::string target = dir.File("icon" + std::to_string(depth) + ".ico");
    const IconResult result = ConvertToIcon({{theme}, recipe, false, target}, builder);
    ASSERT_TRUE(result.Succeeded());
    for (std::size_t i = 0; i < result.images.blocks.size(); ++i) {
      const IconBlock& block = result.images.blocks[i];
      const auto ours = IconBlockPixels(block.bytes);
      ASSERT_TRUE(ours.has_value());
      ASSERT_EQ(ours->Width(), block.width);
      const std::vector<std::uint8_t> theirs = CommandBytes(
          "convert '" + target + "[" + std::to_string(i) + "]' -depth 8 rgba:- 2>/dev/null");
      EXPECT_EQ(Visible(PixelsOf(*ours)), Visible(theirs)) << "image " << i;
    }
  }
}

// Damaged blocks, each changed in one place from a good 4-bit block, read as nothing.
TEST(IconBlockPixels, DamagedBlocksReadAsNothing) {
  RecordingHost host;
  CIconBuilder builder(host);
  TempDir dir;
  RgbaImage picture(8, 8);
  for (std::uint32_t x = 0; x < 8; ++x) picture.Row(3).data()[x * 4 + 3] = 255;
  WriteFile(dir.File("p.png"), MakePngBlock(picture).bytes);
  IconRecipe recipe;
  recipe.sizes = {8};
  recipe.depth = 4;
  const IconImages images = MakeIconImages({{dir.File("p.png")}, recipe, false, {}}, builder);
  ASSERT_EQ(images.blocks.size(), 1u);
  const std::vector<std::uint8_t> good = images.blocks[0].bytes;
  ASSERT_TRUE(IconBlockPixels(good).has_value());

  struct Damage {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  const Damage damages[] = {
      {"a header shorter than 40 bytes", 0, 39},
      {"no width", 4, 0},
      {"an odd doubled height", 8, 17},
      {"two planes", 12, 2},
      {"3 bits per pixel", 14, 3},
      {"compressed", 16, 1},
      {"a table of 17 colours", 32, 17},
  };
  for (const Damage& damage : damages) {
    std::vector<std::uint8_t> block = good;
    block[damage.at] = damage.value;
    if (damage.at == 4) block[5] = block[6] = block[7] = 0;
    EXPECT_FALSE(IconBlockPixels(block).has_value()) << damage.what;
  }
  std::vector<std::uint8_t> cut = good;
  cut.pop_back();
  EXPECT_FALSE(IconBlockPixels(cut).has_value()) << "the AND mask cut short";
  EXPECT_FALSE(IconBlockPixels({}).has_value()) << "empty";
  std::vector<std::uint8_t> png = MakePngBlock(picture).bytes;
  png[20] ^= 0xFF;
  EXPECT_FALSE(IconBlockPixels(png).has_value()) << "a PNG whose header fails its CRC";
}

}  // namespace
}  // namespace orvalen::test
