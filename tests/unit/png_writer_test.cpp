// The PNG writer: what it writes reads back to the same pixels, in our reader, in Pillow
// and in pngcheck, always with the same bytes.
#include "format/png_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include <zlib.h>

#include "base/big_endian.h"
#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/unit/pillow.h"

namespace orvalen::test {
namespace {

// Smooth ramps where filters pay, noise where none does, and every alpha value.
RgbaImage MixedPicture(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  std::mt19937 random(7);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = image.Row(y).data();
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      const bool noisy = (x / 16 + y / 16) % 3 == 0;
      p[0] = static_cast<std::uint8_t>(noisy ? random() : x * 4);
      p[1] = static_cast<std::uint8_t>(noisy ? random() : y * 4);
      p[2] = static_cast<std::uint8_t>(x + y);
      p[3] = static_cast<std::uint8_t>(x * 7 + y * 3);
    }
  }
  return image;
}

// The names of the chunks of a PNG file, in order.
std::vector<std::string> ChunkNames(const std::vector<std::uint8_t>& png) {
  std::vector<std::string> names;
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + LoadU32Be(png.data() + at)) {
    names.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
  }
  return names;
}

TEST(PngWriter, WritesAnRgbaPictureThatReadsBackTheSame) {
  const RgbaImage picture = MixedPicture(67, 45);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(png[8 + 8 + 8], 8);   // bits per sample
  EXPECT_EQ(png[8 + 8 + 9], 6);   // RGBA
  EXPECT_EQ(png[8 + 8 + 12], 0);  // not interlaced
  const auto decoded = DecodePng(png);
  ASSERT_TRUE(decoded.has_value()) << DescribePngError(decoded.error());
  EXPECT_EQ(*decoded, picture);
  EXPECT_EQ(EncodePng(picture), png) << "the same picture gave other bytes";
}

// The filter type of each row of a PNG file written by EncodePng (one IDAT chunk).
std::vector<std::uint8_t> FilterTypes(const std::vector<std::uint8_t>& png, std::uint32_t width,
                                      std::uint32_t height) {
  const std::size_t idat = 8 + 25;
  uLongf size = (1 + std::size_t{width} * 4) * height;
  std::vector<std::uint8_t> raw(size);
  EXPECT_EQ(uncompress(raw.data(), &size, png.data() + idat + 8, LoadU32Be(png.data() + idat)),
            Z_OK);
  std::vector<std::uint8_t> types;
  for (std::uint32_t y = 0; y < height; ++y) types.push_back(raw[y * (1 + std::size_t{width} * 4)]);
  return types;
}

TEST(PngWriter, ReadsBackWhicheverFilterEachRowTakes) {
  // Small pictures of small and of any values, so that every filter type wins somewhere,
  // the first row's too (whose row above counts as zeros).
  std::mt19937 random(11);
  std::set<std::uint8_t> used;
  for (int n = 0; n < 300; ++n) {
    const std::uint32_t width = 1 + random() % 6, height = 1 + random() % 6;
    RgbaImage picture(width, height);
    const std::uint32_t range = n % 3 == 0 ? 8 : 256;
    for (std::uint8_t& b : picture.Pixels()) b = static_cast<std::uint8_t>(random() % range);
    const std::vector<std::uint8_t> png = EncodePng(picture);
    const auto decoded = DecodePng(png);
    ASSERT_TRUE(decoded.has_value()) << DescribePngError(decoded.error());
    ASSERT_EQ(*decoded, picture) << "picture " << n;
    for (std::uint8_t type : FilterTypes(png, width, height)) used.insert(type);
  }
  EXPECT_EQ(used, (std::set<std::uint8_t>{0, 1, 2, 3, 4}));
}

TEST(PngWriter, SplitsLargeImageDataIntoChunksOfOneMebibyte) {
  RgbaImage noise(1024, 1024);
  std::mt19937 random(3);
  for (std::uint8_t& b : noise.Pixels()) b = static_cast<std::uint8_t>(random());
  const std::vector<std::uint8_t> png = EncodePng(noise);
  const std::vector<std::string> names = ChunkNames(png);
  ASSERT_GE(names.size(), 6u);  // 4 MiB of noise does not compress
  EXPECT_EQ(names.front(), "IHDR");
  EXPECT_EQ(names.back(), "IEND");
  EXPECT_EQ(LoadU32Be(png.data() + 8 + 25), 1u << 20);  // the first IDAT
  const auto decoded = DecodePng(png);
  ASSERT_TRUE(decoded.has_value()) << DescribePngError(decoded.error());
  EXPECT_EQ(*decoded, noise);
}

TEST(PngWriter, PassesPngcheckAndPillowReadsTheSamePixels) {
  const bool pngcheck = HasCommand("pngcheck");
  const std::string python = PythonWithPillow();
  if (!pngcheck && python.empty()) GTEST_SKIP() << "neither pngcheck nor Pillow is installed";
  TempDir dir;
  for (const auto& [width, height] :
       {std::pair{67u, 45u}, std::pair{256u, 256u}, std::pair{1u, 1u}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const RgbaImage picture = MixedPicture(width, height);
    WriteFile(dir.File("p.png"), EncodePng(picture));
    if (pngcheck) {
      const std::string verdict =
          CommandOutput("pngcheck '" + dir.File("p.png") + "' 2>&1; echo status $?");
      EXPECT_NE(verdict.find("OK:"), std::string::npos) << verdict;
      EXPECT_NE(verdict.find("status 0"), std::string::npos) << verdict;
    }
    if (!python.empty()) {
      CommandOutput(
          python +
          " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
          "open(sys.argv[2], \"wb\").write((im.mode + \"|\").encode() + im.tobytes())' '" +
          dir.File("p.png") + "' '" + dir.File("p.raw") + "'");
      const std::vector<std::uint8_t> raw = ReadFile(dir.File("p.raw"));
      const std::string mode = "RGBA|";
      ASSERT_GE(raw.size(), mode.size());
      EXPECT_TRUE(std::equal(mode.begin(), mode.end(), raw.begin()));
      EXPECT_TRUE(
          std::equal(raw.begin() + 5, raw.end(), picture.Pixels().begin(), picture.Pixels().end()));
    }
  }
}

}  // namespace
}  // namespace orvalen::test
