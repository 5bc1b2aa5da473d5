// Bitmaps turned into one-image icons as the conversion job does it (prepare, load and
// fill, mask, write) and decoded by ImageMagick (Pillow for 16 bits): a reader we did not
// write must see the colours we expect and the key colour transparent.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/pixel_oracle.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

constexpr std::uint32_t kNearBlack = 0x010101;

// A pixel as the outside reader decodes it: 0x00RRGGBB and its alpha.
struct Decoded {
  std::uint32_t color = 0;
  std::uint32_t alpha = 0;
};

// The outside reader for an icon of `bits` bits, or empty when it is not installed.
// ImageMagick and icotool cannot read 16-bit icons at all, so Pillow reads those.
std::string DecodeCommand(std::uint32_t bits) {
  if (bits != 16) return HasCommand("convert") ? "convert '%s' txt:-" : "";
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (CommandOutput(std::string(python) + " -c 'import PIL; print(1)' 2>/dev/null") == "1\n") {
      return std::string(python) +
             " -c 'import sys; from PIL import Image; im = "
             "Image.open(sys.argv[1]).convert(\"RGBA\")\n"
             "for y in range(im.height):\n for x in range(im.width): print(\"%d,%d: "
             "#%02X%02X%02X%02X\" % "
             "((x, y) + im.getpixel((x, y))))' '%s'";
    }
  }
  return "";
}

// The pixels of a one-image icon file, top row first, as the decode command prints them
// (ImageMagick's txt: format: "x,y: ... #RRGGBBAA").
std::vector<Decoded> Decode(const std::string& command, const std::string& path,
                            std::uint32_t side) {
  std::vector<Decoded> pixels(side * side);
  const std::size_t at = command.find("%s");
  std::istringstream lines(
      CommandOutput(command.substr(0, at) + path + command.substr(at + 2) + " 2>&1"));
  std::size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    unsigned x = 0, y = 0;
    const std::size_t hash = line.find('#');
    if (std::sscanf(line.c_str(), "%u,%u:", &x, &y) != 2 || hash == std::string::npos ||
        x >= side || y >= side) {
      continue;
    }
    const std::string hex = line.substr(
        hash + 1, line.find_first_not_of("0123456789ABCDEFabcdef", hash + 1) - hash - 1);
    if (hex.size() != 6 && hex.size() != 8) continue;
    const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    pixels[y * side + x] =
        hex.size() == 8 ? Decoded{value >> 8, value & 0xFF} : Decoded{value, 255};
    ++seen;
  }
  EXPECT_EQ(seen, side * side) << "the outside reader did not decode " << path;
  return pixels;
}

// Converts the bitmap at `bmp` into a one-image icon at `ico` with the automatic mask and
// returns the image as it was before masking.
IconImage WriteMaskedIcon(const std::string& bmp, const std::string& ico, std::uint32_t side,
                          std::uint32_t bits, int stretch) {
  RecordingHost host;
  CIconBuilder builder(host);
  IconSet set;
  set.count = 1;
  set.images.push_back(FilledImage(builder, bmp, side, side, bits, stretch));
  const IconImage unmasked = set.images[0];
  builder.ApplyTransparency(set.images[0], 0, 0, 0);
  EXPECT_EQ(builder.WriteIconFile(set, ico), IconWriteStatus::Written);
  EXPECT_TRUE(host.messages.empty());
  return unmasked;
}

// What each pixel of an icon shows after the automatic mask, from the image before it.
void ExpectDecodedAsMasked(const IconImage& unmasked, const std::vector<Decoded>& decoded) {
  const PackedDib picture = XorPicture(unmasked);
  const std::uint32_t key = ShownColor(picture, 0, 0);
  const std::uint16_t bits = picture.Header().biBitCount;
  const std::vector<std::uint32_t> table = TableColors(picture);
  const std::uint32_t nearBlack =
      bits <= 8 ? table[NearestEntry(table, kNearBlack)] : DirectColor(bits, kNearBlack);
  for (std::uint32_t y = 0; y < unmasked.height; ++y) {
    for (std::uint32_t x = 0; x < unmasked.width; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      std::uint32_t color = ShownColor(picture, x, y);
      const Decoded& got = decoded[y * unmasked.width + x];
      if (color == key) {
        EXPECT_EQ(got.alpha, 0u);
        continue;
      }
      if (color == 0) color = nearBlack;
      EXPECT_EQ(got.alpha, 255u);
      // Pillow widens five-bit channels as v * 255 / 31; ours read back with zero low
      // bits, so 16-bit colours agree in their top five bits.
      const std::uint32_t mask = bits == 16 ? 0xF8F8F8 : 0xFFFFFF;
      EXPECT_EQ(got.color & mask, color & mask) << std::hex << got.color << " " << color;
    }
  }
}

class IconDecodes : public testing::TestWithParam<std::uint32_t> {};

TEST_P(IconDecodes, ToTheConvertedColoursWithTheKeyTransparent) {
  const std::uint32_t bits = GetParam();
  const std::string decode = DecodeCommand(bits);
  if (decode.empty())
    GTEST_SKIP() << (bits == 16 ? "Pillow" : "ImageMagick's convert") << " is not installed";
  // 16 x 16 of pure and other colours, black among them, top-left teal.
  const std::vector<std::uint32_t> colors = {0x008080, 0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF,
                                             0x123456, 0xC0C0C0, 0x80FF80, 0x0000FF, 0x7F7F7F};
  std::vector<std::uint32_t> pixels(16 * 16);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = colors[(i * 7 + i / 16) % colors.size()];
  TempDir dir;
  WriteFile(dir.File("p.bmp"), MakeBitmap(16, 16, 24, pixels));
  const IconImage unmasked = WriteMaskedIcon(dir.File("p.bmp"), dir.File("p.ico"), 16, bits, 0);
  ExpectDecodedAsMasked(unmasked, Decode(decode, dir.File("p.ico"), 16));
}

INSTANTIATE_TEST_SUITE_P(EveryIconDepth, IconDecodes, testing::Values(4u, 8u, 16u, 24u));

// 64 x 64, 24 bits, 300 colours (none black nor RGB(1, 1, 1)) to an 8-bit 32 x 32 icon,
// stretched, with the automatic mask.
TEST(IconDecodes, ThreeHundredColoursStretchedToAnEightBitIcon) {
  const std::string decode = DecodeCommand(8);
  if (decode.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  std::vector<std::uint32_t> colors;
  for (std::uint32_t i = 0; i < 300; ++i) {
    colors.push_back(((0x20 + i / 16 * 8) << 16) | ((0x20 + i % 16 * 12) << 8) | (i * 7 % 256));
  }
  ASSERT_EQ(std::set<std::uint32_t>(colors.begin(), colors.end()).size(), 300u);
  std::vector<std::uint32_t> pixels(64 * 64);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = colors[(i % 64 * 7 + i / 64 * 13) % 300];

  TempDir dir;
  WriteFile(dir.File("p.bmp"), MakeBitmap(64, 64, 24, pixels));
  WriteMaskedIcon(dir.File("p.bmp"), dir.File("p.ico"), 32, 8, 1);

  // The table in the file: entries 2 to 255 are the first 254 colours met in stored order
  // (bottom row first, left to right).
  std::vector<std::uint32_t> census;
  for (int y = 63; y >= 0 && census.size() < 254; --y) {
    for (int x = 0; x < 64 && census.size() < 254; ++x) {
      const std::uint32_t c = pixels[y * 64 + x];
      if (std::find(census.begin(), census.end(), c) == census.end()) census.push_back(c);
    }
  }
  const std::vector<std::uint8_t> file = ReadFile(dir.File("p.ico"));
  ASSERT_EQ(file.size(), 6u + 16 + 2216);
  const PackedDib image =
      *PackedDib::FromBytes(std::vector<std::uint8_t>(file.begin() + 22, file.end()));
  const std::vector<std::uint32_t> table = TableColors(image);
  ASSERT_EQ(table.size(), 256u);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], kNearBlack);
  EXPECT_EQ(std::vector<std::uint32_t>(table.begin() + 2, table.end()), census);

  // Each pixel is the nearest table colour of the source pixel under its centre; the
  // top-left colour is transparent wherever it occurs.
  const std::vector<Decoded> decoded = Decode(decode, dir.File("p.ico"), 32);
  const std::uint32_t key = table[NearestEntry(table, pixels[1 * 64 + 1])];
  int transparent = 0;
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      const std::uint32_t nearest =
          table[NearestEntry(table, pixels[(2 * y + 1) * 64 + 2 * x + 1])];
      const Decoded& got = decoded[y * 32 + x];
      if (nearest == key) {
        EXPECT_EQ(got.alpha, 0u);
        ++transparent;
      } else {
        EXPECT_EQ(got.alpha, 255u);
        EXPECT_EQ(got.color, nearest) << std::hex << got.color << " " << nearest;
      }
    }
  }
  EXPECT_GT(transparent, 0);
}

}  // namespace
}  // namespace orvalen::test
