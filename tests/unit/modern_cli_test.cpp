// orvalen-cli's modern icons, tested as a process: size lists, 32-bit images with the
// source's alpha, PNG images, padding, presets, --list; and outside readers (icotool,
// ImageMagick, Pillow, the shared icon checker) judging what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "base/byte_order.h"
#include "cli/options.h"
#include "convert/icon_pictures.h"
#include "convert/texts.h"
#include "format/icon_block.h"
#include "format/icon_image.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "raster/palette.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/pixel_oracle.h"
#include "tests/support/png_test_files.h"
#include "tests/unit/pillow.h"
#include "tests/unit/run_cli.h"

namespace orvalen {
namespace {

using test::RunCli;

// An opaque picture with a colour that changes in both directions, with a transparent
// disc in its middle, so that alpha and colour are both seen.
RgbaImage Logo(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.Row(y)[x * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = 0x80;
      const double dx = x - width / 2.0, dy = y - height / 2.0;
      p[3] = dx * dx + dy * dy < (height / 4.0) * (height / 4.0) ? 0 : 255;
    }
  }
  return image;
}

struct ListedImage {
  IconImageReport report;
  std::vector<std::uint8_t> block;  // a copy: the icon's bytes need not outlive it
};

std::vector<ListedImage> ImagesOf(const std::vector<std::uint8_t>& icon) {
  const IconReport report = InspectIcon(icon);
  EXPECT_FALSE(report.Broken());
  std::vector<ListedImage> images;
  if (report.Broken()) return images;
  for (const IconImageReport& r : report.images) {
    images.push_back({r, {icon.begin() + r.offset, icon.begin() + r.offset + r.bytes}});
  }
  return images;
}

// Alpha of pixel (x, y), from the top, of a 32-bit bitmap image block.
std::uint8_t BitmapAlpha(const ListedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t w = image.report.width, h = image.report.height;
  return image.block[40 + (std::size_t{h - 1 - y} * w + x) * 4 + 3];
}

class ModernCli : public ::testing::Test {
 protected:
  void Png(const std::string& name, const RgbaImage& picture) {
    test::WriteFile(dir.File(name), MakePngBlock(picture).bytes);
  }
  std::vector<std::uint8_t> Icon(const std::string& name) { return test::ReadFile(dir.File(name)); }
  test::TempDir dir;
};

TEST_F(ModernCli, WindowsPresetWritesEightImagesWith256AsPng) {
  Png("logo.png", Logo(200, 120));
  const auto o = RunCli("--preset windows logo.png", dir.Path());
  ASSERT_EQ(o.status, 0) << o.out;
  const auto images = ImagesOf(Icon("logo.ico"));
  const std::uint32_t sides[] = {256, 64, 48, 40, 32, 24, 20, 16};
  ASSERT_EQ(images.size(), std::size(sides));
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].report.width, sides[i]);
    EXPECT_EQ(images[i].report.height, sides[i]);
    EXPECT_EQ(images[i].report.bitCount, 32u);
    EXPECT_EQ(images[i].report.kind, i == 0 ? IconImageKind::Png : IconImageKind::Bitmap)
        << sides[i];
  }
  std::string missing;  // the outside readers that could not judge the icon
  if (test::HasCommand("icotool")) {
    std::string expected;
    for (std::size_t i = 0; i < std::size(sides); ++i) {
      const std::string side = std::to_string(sides[i]);
      expected += "--icon --index=" + std::to_string(i + 1) + " --width=" + side +
                  " --height=" + side + " --bit-depth=32 --palette-size=0\n";
    }
    EXPECT_EQ(test::CommandOutput("icotool -l '" + dir.File("logo.ico") + "'"), expected);
  } else {
    missing += " icotool";
  }
  if (test::HasCommand("identify")) {
    EXPECT_EQ(test::CommandOutput("identify -format '%w,' '" + dir.File("logo.ico") + "' 2>&1"),
              "256,64,48,40,32,24,20,16,");
  } else {
    missing += " ImageMagick";
  }
  if (const std::string python = test::PythonWithPillow(); python.empty()) {
    missing += " Pillow";
  } else {
    const std::string script =
        "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(sorted(s[0] for s in im.info['sizes'])); im.size = (256, 256); im.load(); "
        "print(im.mode)";
    EXPECT_EQ(
        test::CommandOutput(python + " -c \"" + script + "\" '" + dir.File("logo.ico") + "' 2>&1"),
        "[16, 20, 24, 32, 40, 48, 64, 256]\nRGBA\n");
  }
  if (!missing.empty()) GTEST_SKIP() << "not judged by the missing" << missing;
}

// Colour and alpha of pixel (x, y), from the top, of a 32-bit bitmap image block, as
// 0xAARRGGBB.
std::uint32_t BitmapPixel(const ListedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t w = image.report.width, h = image.report.height;
  return LoadU32(&image.block[40 + (std::size_t{h - 1 - y} * w + x) * 4]);
}

TEST_F(ModernCli, KeepsTheAlphaOfBitmapsThatCarryIt) {
  const int width = 64, height = 48;
  const auto pixelAt = [](int x, int y) {
    const auto alpha = static_cast<std::uint32_t>((x * 4 + y * 5) % 256);
    return alpha << 24 | static_cast<std::uint32_t>(x * 3) << 16 |
           static_cast<std::uint32_t>(y * 5) << 8 | 0x40u;
  };
  test::Picture picture{width, height, {}, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(pixelAt(x, y));
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } bitmaps[] = {
      // A 40-byte header, 32 bits, BI_RGB: the fourth byte of each pixel is its alpha.
      {"40-byte header", test::MakeBitmap(width, height, 32, picture.pixels)},
      // A V5 header whose masks name the channels in an unusual order, alpha among them.
      {"V5 header with an alpha mask",
       test::MakeVariant(picture, {124, test::Encoding::AlphaBitfields32})},
  };
  for (const auto& bitmap : bitmaps) {
    SCOPED_TRACE(bitmap.name);
    test::WriteFile(dir.File("alpha.bmp"), bitmap.file);
    const auto o =
        RunCli("-s 16,32,48 -d 32 --fit stretch --filter nearest -t none alpha.bmp", dir.Path());
    ASSERT_EQ(o.status, 0) << o.out;
    const auto images = ImagesOf(Icon("alpha.ico"));
    ASSERT_EQ(images.size(), 3u);
    for (const ListedImage& image : images) {
      const std::uint32_t side = image.report.width;
      ASSERT_EQ(image.report.kind, IconImageKind::Bitmap);
      int worstAlpha = 0, wrongColours = 0;
      for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
          // Nearest: the source pixel under each centre, stretched onto the square.
          const std::uint32_t source = pixelAt(static_cast<int>((2 * x + 1) * width / (2 * side)),
                                               static_cast<int>((2 * y + 1) * height / (2 * side)));
          const std::uint32_t got = BitmapPixel(image, x, y);
          worstAlpha = std::max(
              worstAlpha, std::abs(static_cast<int>(got >> 24) - static_cast<int>(source >> 24)));
          // A fully transparent pixel is stored as 0 in all four bytes.
          const std::uint32_t colour = (source >> 24) == 0 ? 0 : source & 0xFFFFFF;
          wrongColours += (got & 0xFFFFFF) != colour;
        }
      }
      EXPECT_LE(worstAlpha, 1) << side;
      EXPECT_EQ(wrongColours, 0) << side;
    }
  }
}

TEST_F(ModernCli, ReadsALargeBitmapInBandsAsOnePicture) {
  // 2048 x 1100 at 32 bits spans several bands of rows. Each row has its own colour, so a
  // band put in the wrong place shows; the fourth bytes are alpha when any of them is not
  // 0, even if only the last band has such a byte, and otherwise the picture is opaque.
  const int width = 2048, height = 1100;
  const auto colourAt = [](int x, int y) {
    return static_cast<std::uint32_t>(x / 8) << 16 | static_cast<std::uint32_t>(y % 256) << 8 |
           static_cast<std::uint32_t>(y / 256);
  };
  for (const bool lastRowsCarryAlpha : {true, false}) {
    SCOPED_TRACE(lastRowsCarryAlpha ? "alpha in the last rows" : "every fourth byte 0");
    const auto alphaAt = [&](int y) -> std::uint32_t {
      return lastRowsCarryAlpha && y >= height - 50 ? 200 : 0;
    };
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(alphaAt(y) << 24 | colourAt(x, y));
    test::WriteFile(dir.File("big.bmp"), test::MakeBitmap(width, height, 32, pixels));
    const auto o = RunCli("-s 48 -d 32 --fit stretch --filter nearest -t none big.bmp", dir.Path());
    ASSERT_EQ(o.status, 0) << o.out;
    const auto images = ImagesOf(Icon("big.ico"));
    ASSERT_EQ(images.size(), 1u);
    int wrong = 0;
    for (std::uint32_t y = 0; y < 48; ++y) {
      for (std::uint32_t x = 0; x < 48; ++x) {
        const int sx = static_cast<int>((2 * x + 1) * width / 96);
        const int sy = static_cast<int>((2 * y + 1) * height / 96);
        const std::uint32_t alpha = lastRowsCarryAlpha ? alphaAt(sy) : 255;
        const std::uint32_t expected = alpha == 0 ? 0 : alpha << 24 | colourAt(sx, sy);
        wrong += BitmapPixel(images[0], x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Bitmaps read through their twin reach the modern road whole, decoded once: each gives
// the icon its plain twin gives. A twin too large to hold is refused at once, however few
// bytes claim it.
TEST_F(ModernCli, TwinReadBitmapsGiveTheirTwinsIconsAndHugeClaimsAreRefused) {
  test::Picture picture{37, 29, {}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
  for (int i = 0; i < 37 * 29; ++i) picture.pixels.push_back(static_cast<std::uint32_t>(i / 7 % 5));
  const test::Variant variants[] = {{40, test::Encoding::Rle8, false, true},
                                    {40, test::Encoding::Rle4, false, false},
                                    {124, test::Encoding::Rle8, false, false},
                                    {12, test::Encoding::Plain8, false, false}};
  for (const test::Variant& v : variants) {
    SCOPED_TRACE(v.Name());
    test::WriteFile(dir.File("variant.bmp"), test::MakeVariant(picture, v));
    test::WriteFile(dir.File("twin.bmp"), test::MakeTwinOf(picture, v));
    for (const char* options : {"--preset windows", "-s 32,16 -d 8 --fit pad --filter box"}) {
      ASSERT_EQ(RunCli(std::string(options) + " variant.bmp twin.bmp", dir.Path()).status, 0);
      EXPECT_EQ(Icon("variant.ico"), Icon("twin.ico")) << options;
    }
  }

  // 16,777,343 x 62 pixels at 4 bits in 60 bytes: an end-of-bitmap code and nothing else.
  test::HeaderFields huge;
  huge.width = 16777343;
  huge.height = 62;
  huge.bitCount = 4;
  huge.compression = 2;  // RLE4
  const std::vector<std::uint8_t> table(16 * 4, 0x80), endOfBitmap = {0, 1};
  test::WriteFile(dir.File("huge.bmp"), test::MakeFile(huge, table, endOfBitmap));
  const auto o = RunCli("--preset windows huge.bmp", dir.Path(), test::kChineseRun);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find(texts::kDibAllocationFailed), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("huge.ico")));
}

// Automatic transparency of an opaque picture: the colour of its four corners goes where it
// touches the border, and stays inside the artwork; a colour given goes everywhere.
TEST_F(ModernCli, OpaqueBitmapLosesItsBackgroundFromTheCornersOnly) {
  // Magenta ground, a blue square from 8 to 23 with a magenta dot at its centre.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool square = x >= 8 && x < 24 && y >= 8 && y < 24;
      const bool dot = x >= 14 && x < 18 && y >= 14 && y < 18;
      pixels.push_back(square && !dot ? 0x336699u : 0xFF00FFu);
    }
  }
  test::WriteFile(dir.File("key.bmp"), test::MakeBitmap(32, 32, 24, pixels));
  const auto o = RunCli("-s 32,24 -d 32 key.bmp", dir.Path());
  ASSERT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("background 255,0,255 from the corners"), std::string::npos) << o.out;
  ASSERT_EQ(RunCli("-s 32,24 -d 32 -t none key.bmp -o none.ico", dir.Path()).status, 0);
  ASSERT_EQ(RunCli("-s 32 -d 32 -t 255,0,255 key.bmp -o colour.ico", dir.Path()).status, 0);
  const auto keyed = ImagesOf(Icon("key.ico"));
  const auto plain = ImagesOf(Icon("none.ico"));
  const auto colour = ImagesOf(Icon("colour.ico"));
  ASSERT_EQ(keyed.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(BitmapAlpha(keyed[0], 0, 0), 0);
  EXPECT_EQ(BitmapAlpha(keyed[0], 31, 31), 0);
  EXPECT_EQ(BitmapAlpha(keyed[0], 10, 10), 255);
  EXPECT_EQ(BitmapAlpha(keyed[0], 15, 15), 255) << "the dot inside the artwork stays";
  EXPECT_EQ(BitmapAlpha(colour[0], 15, 15), 0) << "a colour given goes everywhere";
  EXPECT_EQ(BitmapAlpha(plain[0], 0, 0), 255);
  EXPECT_EQ(BitmapAlpha(plain[1], 0, 23), 255);
}

TEST_F(ModernCli, PadKeepsTheAspectWithTransparentBands) {
  // Opaque white, as a PNG of 8-bit RGBA (wider than the icon writer's PNG images may be).
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < 100; ++y) {
    rows.push_back(0);  // filter: none
    rows.insert(rows.end(), 300 * 4, 0xFF);
  }
  test::WriteFile(dir.File("wide.png"),
                  test::PngFile({{"IHDR", test::PngHeaderData(300, 100, 8, 6)},
                                 {"IDAT", test::Deflate(rows)},
                                 {"IEND", {}}}));
  for (const char* filter : {"nearest", "box", "lanczos"}) {
    const auto o = RunCli(
        std::string("-s 48 -d 32 -t none --fit pad --filter ") + filter + " wide.png", dir.Path());
    ASSERT_EQ(o.status, 0) << o.out;
    const auto images = ImagesOf(Icon("wide.ico"));
    ASSERT_EQ(images.size(), 1u);
    // 300 x 100 fits 48 x 16, centred: rows 16 to 31.
    for (std::uint32_t y = 0; y < 48; ++y) {
      const int expected = y < 16 || y >= 32 ? 0 : 255;
      for (std::uint32_t x : {0u, 23u, 47u}) {
        EXPECT_EQ(BitmapAlpha(images[0], x, y), expected)
            << filter << " row " << y << " column " << x;
      }
    }
  }
}

TEST_F(ModernCli, ListReportsWhatIcotoolReportsAndTheBytes) {
  Png("logo.png", Logo(64, 64));
  ASSERT_EQ(RunCli("-q -s 48,32,16 -d 32 --png-from 48 logo.png", dir.Path()).status, 0);
  const auto o = RunCli("--list logo.ico", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  const auto icon = Icon("logo.ico");
  std::string expected = "logo.ico: 3 image(s)\n";
  const char* kinds[] = {"PNG", "BMP", "BMP"};
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* entry = &icon[6 + 16 * i];
    expected += "  " + std::to_string(i + 1) + "  " + std::to_string(entry[0]) + "x" +
                std::to_string(entry[1]) + "  32 bits  " + kinds[i] + "  " +
                std::to_string(LoadU32(entry + 8)) + " bytes\n";
  }
  EXPECT_EQ(o.out, expected);
  if (!test::HasCommand("icotool")) GTEST_SKIP() << "icotool is missing: its list is not compared";
  // The same index, size and depth as icotool's list.
  std::istringstream ours(o.out),
      theirs(test::CommandOutput("icotool -l '" + dir.File("logo.ico") + "'"));
  std::string line, their;
  std::getline(ours, line);
  int lines = 0;
  while (std::getline(ours, line) && std::getline(theirs, their)) {
    int index = 0, width = 0, height = 0, bits = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), " %d %dx%d %d bits", &index, &width, &height, &bits), 4)
        << line;
    EXPECT_EQ(their, "--icon --index=" + std::to_string(index) + " --width=" +
                         std::to_string(width) + " --height=" + std::to_string(height) +
                         " --bit-depth=" + std::to_string(bits) + " --palette-size=0");
    ++lines;
  }
  EXPECT_EQ(lines, 3) << "icotool lists every image";
}

TEST_F(ModernCli, ListExitsOneOnEachBrokenIcon) {
  Png("logo.png", Logo(64, 64));
  ASSERT_EQ(RunCli("-q -s 48,32 -d 32 --png-from 48 logo.png", dir.Path()).status, 0);
  const auto good = Icon("logo.ico");
  const std::uint32_t pngOffset = LoadU32(&good[6 + 12]);
  const struct {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> breakIt;
  } cases[] = {
      {"cut short", [](auto& b) { b.resize(b.size() - 100); }},
      {"entry past the end",
       [](auto& b) { StoreU32(&b[6 + 16 + 8], LoadU32(&b[6 + 16 + 8]) + 1); }},
      {"PNG with a bad CRC", [&](auto& b) { b[pngOffset + 16] ^= 1; }},  // IHDR's width
      {"directory past the end", [](auto& b) { b.resize(20); }},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    c.breakIt(bytes);
    test::WriteFile(dir.File("broken.ico"), bytes);
    const auto o = RunCli("--list logo.ico broken.ico", dir.Path());
    EXPECT_EQ(o.status, 1) << c.name << "\n" << o.out;
    EXPECT_NE(o.out.find("broken.ico: "), std::string::npos) << c.name;
    EXPECT_NE(o.out.find("broken: "), std::string::npos) << c.name << ": says what is broken\n"
                                                         << o.out;
  }
  EXPECT_EQ(RunCli("--list missing.ico", dir.Path()).status, 1);
}

TEST_F(ModernCli, UnreadablePicturesFailAndTheOthersAreConverted) {
  Png("good.png", Logo(40, 40));
  auto bad = MakePngBlock(Logo(40, 40)).bytes;
  bad[20] ^= 0xFF;  // IHDR's CRC no longer matches
  test::WriteFile(dir.File("bad.png"), bad);
  test::WriteFile(dir.File("junk.bmp"), {'B', 'M', 1, 2, 3});
  const auto o = RunCli("--preset favicon bad.png junk.bmp good.png", dir.Path());
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("good.ico")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("bad.ico")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("junk.ico")));
  EXPECT_NE(o.out.find("bad.png: "), std::string::npos) << o.out;
}

// The shared icon checker's verdict on an icon, or "" when ../shared is absent.
std::string StrictCheck(const std::string& icon) {
  const std::filesystem::path checker =
      std::filesystem::path(ORVALEN_SHARED_DIR) / "tools" / "check_ico.py";
  if (!std::filesystem::exists(checker)) return "";
  return test::CommandOutput("python3 '" + checker.string() + "' --strict '" + icon +
                             "' 2>&1; echo rc=$?");
}

// The AND bit of pixel (x, y), from the top, of a bitmap image block: 1 is transparent.
int AndBit(const ListedImage& image, std::uint32_t x, std::uint32_t y) {
  const BitmapInfoHeader h = ReadInfoHeader(image.block.data());
  const std::uint32_t side = image.report.width;
  const std::size_t xorEnd = kInfoHeaderSize + ColorTableBytes(h) +
                             static_cast<std::size_t>(RowStride(h)) * image.report.height;
  const std::uint8_t* row =
      image.block.data() + xorEnd + AndRowBytes(side) * (image.report.height - 1 - y);
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// A black disc on a transparent ground, as most real icons store it (transparent pixels
// are 0,0,0,0): every size of --preset windows keeps the disc, and passes the checker.
TEST_F(ModernCli, ABlackDiscOnATransparentGroundKeepsItsPixelsAtEverySize) {
  RgbaImage disc(64, 64);
  const double radius = 24;
  const auto distance = [](double x, double y) { return std::hypot(x - 32, y - 32); };
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      if (distance(x + 0.5, y + 0.5) < radius) disc.Row(y)[x * 4 + 3] = 255;
  Png("disc.png", disc);
  const auto o = RunCli("--preset windows disc.png", dir.Path());
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("alpha of the picture"), std::string::npos) << o.out;
  const auto images = ImagesOf(Icon("disc.ico"));
  ASSERT_EQ(images.size(), 8u);
  for (const ListedImage& image : images) {
    const std::uint32_t side = image.report.width;
    SCOPED_TRACE(side);
    const RgbaImage pixels =
        image.report.kind == IconImageKind::Png ? DecodePng(image.block).value() : RgbaImage();
    // Well inside the disc: black, opaque but for Lanczos's faint ringing; well outside:
    // transparent but for that ringing. A band of about one source pixel and one image pixel around
    // the edge may blend.
    const double scale = 64.0 / side, band = 1.5 * scale + 1;
    for (std::uint32_t y = 0; y < side; ++y) {
      for (std::uint32_t x = 0; x < side; ++x) {
        const double d = distance((x + 0.5) * scale, (y + 0.5) * scale);
        const std::uint32_t pixel =
            image.report.kind == IconImageKind::Png
                ? LoadU32(&pixels.Row(y)[x * 4])  // R, G, B, A from the low byte
                : BitmapPixel(image, x, y);       // B, G, R, A from the low byte
        if (d < radius - band) {
          ASSERT_EQ(pixel & 0xFFFFFF, 0u) << x << "," << y;
          ASSERT_GE(pixel >> 24, 250u) << x << "," << y;
        }
        if (d > radius + band) {
          ASSERT_LE(pixel >> 24, 8u) << x << "," << y;
        }
      }
    }
  }
  const std::string check = StrictCheck(dir.File("disc.ico"));
  if (check.empty()) GTEST_SKIP() << "no icon checker (../shared is absent): not checked strictly";
  EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
}

// An opaque logo on white loses its white ground and keeps the white inside it; an opaque
// photo keeps every pixel.
TEST_F(ModernCli, AutoClearsAWhiteGroundAndLeavesAPhotoOpaque) {
  RgbaImage logo(48, 48), photo(48, 48);
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      const bool ring =
          x >= 8 && x < 40 && y >= 8 && y < 40 && !(x >= 16 && x < 32 && y >= 16 && y < 32);
      std::uint8_t* l = &logo.Row(y)[x * 4];
      l[0] = ring ? 0x20 : 0xFF;
      l[1] = ring ? 0x50 : 0xFF;
      l[2] = ring ? 0xA0 : 0xFF;
      l[3] = 0xFF;
      std::uint8_t* p = &photo.Row(y)[x * 4];
      p[0] = static_cast<std::uint8_t>(x * 5);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = 0x40;
      p[3] = 0xFF;
    }
  }
  Png("logo.png", logo);
  Png("photo.png", photo);
  const auto o = RunCli("-s 48 logo.png photo.png", dir.Path());
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_NE(
      o.out.find("logo.png -> logo.ico (48, 32 bits, background 255,255,255 from the corners)"),
      std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("photo.png -> photo.ico (48, 32 bits, none)"), std::string::npos) << o.out;
  const auto keyed = ImagesOf(Icon("logo.ico"));
  ASSERT_EQ(keyed.size(), 1u);
  EXPECT_EQ(BitmapAlpha(keyed[0], 2, 2), 0);
  EXPECT_EQ(BitmapAlpha(keyed[0], 10, 10), 255);
  EXPECT_EQ(BitmapPixel(keyed[0], 24, 24), 0xFFFFFFFFu) << "the white inside stays";
  const auto kept = ImagesOf(Icon("photo.ico"));
  ASSERT_EQ(kept.size(), 1u);
  for (std::uint32_t y = 0; y < 48; ++y)
    for (std::uint32_t x = 0; x < 48; ++x) ASSERT_EQ(BitmapAlpha(kept[0], x, y), 255);
}

// A picture whose every pixel differs from its neighbours, opaque.
RgbaImage Varied(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.Row(y)[x * 4];
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 5 + x / 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 3);
      p[3] = 255;
    }
  }
  return image;
}

// Each size comes from the picture alone: the 48-pixel image of -s 48,32 is the preset's to
// the byte. --fit crop scales the middle square; --margin leaves a transparent border.
TEST_F(ModernCli, EachSizeFromThePictureAloneCropKeepsTheMiddleAndAMarginFrames) {
  const RgbaImage wide = Varied(400, 200);
  test::WriteFile(dir.File("wide.png"), EncodePng(wide));
  RgbaImage middle(200, 200);
  for (std::uint32_t y = 0; y < 200; ++y)
    std::copy_n(wide.Row(y).begin() + 100 * 4, 200 * 4, middle.Row(y).begin());
  test::WriteFile(dir.File("middle.png"), EncodePng(middle));
  for (const char* run :
       {"-s 48,32 wide.png -o two.ico", "--preset windows wide.png -o all.ico",
        "-s 48 --fit crop wide.png -o crop.ico", "-s 48 --fit stretch middle.png -o middle.ico",
        "-s 48 --margin 10 -t none wide.png -o margin.ico"}) {
    const auto o = RunCli(run, dir.Path());
    ASSERT_EQ(o.status, 0) << run << ": " << o.out;
  }
  const auto two = ImagesOf(Icon("two.ico")), all = ImagesOf(Icon("all.ico"));
  ASSERT_EQ(two.size(), 2u);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(two[0].block, all[2].block) << "48";
  EXPECT_EQ(two[1].block, all[4].block) << "32";
  const auto crop = ImagesOf(Icon("crop.ico")), scaled = ImagesOf(Icon("middle.ico"));
  ASSERT_EQ(crop.size(), 1u);
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_EQ(crop[0].block, scaled[0].block);
  // 10 % of 48 is 5 pixels on each side; the picture, 38 x 19, is centred in what is left
  // (rows 14 to 32).
  const auto margin = ImagesOf(Icon("margin.ico"));
  ASSERT_EQ(margin.size(), 1u);
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      const bool inside = x >= 5 && x < 43 && y >= 14 && y < 33;
      ASSERT_EQ(BitmapAlpha(margin[0], x, y), inside ? 255 : 0) << x << "," << y;
    }
  }
}

// A 32-bit bitmap with alpha that makes a classic icon loses its alpha, and one line says so
// and how to keep it; the modern road keeps it and says nothing, as does an opaque one.
TEST_F(ModernCli, AClassicIconOfABitmapWithAlphaSaysTheAlphaIsLost) {
  std::vector<std::uint32_t> soft(16 * 16, 0x80336699u), opaque(16 * 16, 0xFF336699u);
  test::WriteFile(dir.File("soft.bmp"), test::MakeBitmap(16, 16, 32, soft));
  test::WriteFile(dir.File("opaque.bmp"), test::MakeBitmap(16, 16, 32, opaque));
  const std::string notice =
      "soft.bmp: note: a classic icon ignores this bitmap's alpha; --preset windows or -d 32 "
      "keeps it\n";
  const struct {
    const char* run;
    bool said;
  } cases[] = {{"soft.bmp opaque.bmp", true},
               {"-q soft.bmp", true},
               {"-d 32 soft.bmp", false},
               {"--preset windows soft.bmp", false},
               {"opaque.bmp", false}};
  for (const auto& c : cases) {
    const auto o = RunCli(c.run, dir.Path());
    EXPECT_EQ(o.status, 0) << c.run << ": " << o.out;
    EXPECT_EQ(o.out.find(notice) != std::string::npos, c.said) << c.run << ": " << o.out;
    EXPECT_EQ(o.out.find("opaque.bmp: note"), std::string::npos) << c.run;
  }
  EXPECT_NE(RunCli("soft.bmp", dir.Path(), test::kChineseRun)
                .out.find("soft.bmp: 注意: 经典图标忽略此位图的 alpha"),
            std::string::npos);
}

// The road is each file's own; an icon that would replace a picture, or one written before
// in the run, is refused for the later file; classic -t 0,0,0 is black.
TEST_F(ModernCli, RoadsTargetsAndBlackPerFile) {
  std::vector<std::uint32_t> pixels(20 * 20, 0x336699);
  for (int i = 0; i < 20; ++i) pixels[static_cast<std::size_t>(i * 21)] = 0;  // a black diagonal
  test::WriteFile(dir.File("a.bmp"), test::MakeBitmap(20, 20, 24, pixels));
  test::WriteFile(dir.File("b.bmp"), test::MakeBitmap(20, 20, 24, pixels));
  Png("logo.png", Logo(20, 20));
  ASSERT_EQ(RunCli("b.bmp logo.png", dir.Path()).status, 0);
  EXPECT_EQ(ImagesOf(Icon("b.ico")).at(0).report.bitCount, 8) << "a PNG beside changes nothing";

  const auto same = RunCli("logo.png -o logo.png", dir.Path(), test::kChineseRun);
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.out.find(texts::kTargetIsInput), std::string::npos) << same.out;
  Png("a.png", Logo(20, 20));
  const auto twice = RunCli("a.png a.bmp", dir.Path(), test::kChineseRun);
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.out.find("a.bmp: " + std::string(texts::kTargetTaken)), std::string::npos)
      << twice.out;
  EXPECT_EQ(ImagesOf(Icon("a.ico")).at(0).report.bitCount, 32) << "the first is written";

  ASSERT_EQ(RunCli("-s 32 -t 0,0,0 -o black.ico a.bmp", dir.Path()).status, 0);
  const auto black = ImagesOf(Icon("black.ico"));
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(AndBit(black[0], 0, 0), 1) << "black is transparent";
  EXPECT_EQ(AndBit(black[0], 5, 0), 0) << "the corner's colour is not";
}

// --dither and --palette take a bitmap to the modern road (its own size, not the classic
// 48) and change its 4- and 8-bit images against the modern road's defaults.
TEST_F(ModernCli, DitherAndPaletteTakeTheModernRoadAndChangeTheImages) {
  std::vector<std::uint32_t> photo;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x)
      photo.push_back((x * 4) << 16 | (y * 4) << 8 | ((x * y) & 0xFF));
  }
  test::WriteFile(dir.File("photo.bmp"), test::MakeBitmap(64, 64, 24, photo));
  const auto block = [&](const std::string& options, const std::string& icon) {
    const auto o = RunCli(options + " -t none photo.bmp -o " + icon, dir.Path());
    EXPECT_EQ(o.status, 0) << options << ": " << o.out;
    const auto images = ImagesOf(Icon(icon));
    EXPECT_EQ(images.size(), 1u) << options;
    return images.empty() ? ListedImage{} : images[0];
  };
  const ListedImage classic = block("-d 8", "classic.ico");
  EXPECT_EQ(classic.report.width, 48u) << "no modern option: the classic road";
  const struct {
    const char* options;
    const char* against;  // the same image without the option
    std::uint32_t bits;
  } cases[] = {
      {"-d 8 --dither fs", "-d 8 --palette adaptive", 8},
      {"--palette stock -d 4", "-d 4 --palette adaptive", 4},
      {"-d4 --palette=stock --dither=fs", "-d 4 --palette stock", 4},
  };
  for (const auto& c : cases) {
    const ListedImage changed = block(c.options, "changed.ico");
    const ListedImage plain = block(c.against, "plain.ico");
    EXPECT_EQ(changed.report.width, 64u) << c.options << ": the modern road's own size";
    EXPECT_EQ(changed.report.bitCount, c.bits) << c.options;
    EXPECT_EQ(changed.block.size(), plain.block.size()) << c.options;
    EXPECT_NE(changed.block, plain.block) << c.options << " changes the image";
  }
}

// Each option set is a test of its own, so that ctest spreads the checker's runs (icotool,
// Pillow and ImageMagick for every image) over the processors.
class StrictlyChecked : public ModernCli, public ::testing::WithParamInterface<const char*> {};

TEST_P(StrictlyChecked, EveryInputPassesTheStrictChecker) {
  if (StrictCheck("/dev/null").empty()) GTEST_SKIP() << "no icon checker (../shared is absent)";
  Png("logo.png", Logo(150, 90));
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 37 * 29; ++i) pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u));
  test::WriteFile(dir.File("alpha.bmp"), test::MakeBitmap(37, 29, 32, pixels));
  test::WriteFile(dir.File("plain.bmp"), test::MakeBitmap(37, 29, 24, pixels));
  const std::string options = GetParam();
  for (const char* input : {"logo.png", "alpha.bmp", "plain.bmp"}) {
    const auto o = RunCli(options + " -o out.ico " + input, dir.Path());
    ASSERT_EQ(o.status, 0) << options << " " << input << "\n" << o.out;
    const std::string check = StrictCheck(dir.File("out.ico"));
    EXPECT_NE(check.find("rc=0"), std::string::npos) << options << " " << input << "\n" << check;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOptionSet, StrictlyChecked,
                         ::testing::Values("--preset windows", "--preset favicon -t none",
                                           "-s 20,72,128 -d 32 --filter box --png-from 72",
                                           "-s 256 -d 32 --png-from never --fit crop",
                                           "-s 96,40 -d 32 --fit stretch -t 255,0,255",
                                           "-s 24 --fit pad --filter lanczos",
                                           "--preset windows -d 8",
                                           "-s 256,20 -d 4 --fit crop --filter box",
                                           "-s 72,16 -d 8 --fit stretch -t 255,0,255",
                                           "-s 40,32 -d 24 --fit pad --filter nearest -t none"));

TEST_F(ModernCli, DepthsBelow32StoreEachFitWithAnAndMask) {
  // Opaque white, 3 to 1, so that padding to 48 and 24 leaves exact bands.
  RgbaImage white(30, 10);
  std::fill(white.Pixels().begin(), white.Pixels().end(), 0xFF);
  Png("wide.png", white);
  const std::string python = test::PythonWithPillow();
  bool checkerMissing = false;  // ../shared is absent
  // What Pillow sees in each image: x for the opaque colour given as R,G,B, . for
  // transparent, ? for anything else.
  const std::string pillowMap =
      "import sys; from PIL import Image; im = Image.open(sys.argv[1])\n"
      "want = tuple(int(c) for c in sys.argv[2].split(',')) + (255,)\n"
      "for s in (48, 24):\n"
      " im.size = (s, s); im.load()\n"
      " print(''.join('x' if p == want else '.' if p[3] == 0 else '?' "
      "for p in im.convert('RGBA').getdata()))";
  // White stays white at every depth: the adaptive table of 4 and 8 bits holds the
  // picture's one colour, and Pillow widens 16-bit channels of 31 to 255.
  const std::pair<const char*, FitMode> fits[] = {
      {"stretch", FitMode::Stretch}, {"crop", FitMode::Crop}, {"pad", FitMode::Pad}};
  for (const int depth : {4, 8, 16, 24}) {
    for (const auto& [fitName, fit] : fits) {
      const std::string options = "-s 48,24 -d " + std::to_string(depth) + " --fit " + fitName +
                                  " --filter lanczos -t none";
      SCOPED_TRACE(options);
      const auto o = RunCli(options + " wide.png -o out.ico", dir.Path());
      ASSERT_EQ(o.status, 0) << o.out;
      EXPECT_NE(o.out.find(", " + std::to_string(depth) + " bits"), std::string::npos) << o.out;
      EXPECT_EQ(o.out.find("warning: avoid 16 bits") != std::string::npos, depth == 16) << o.out;
      const auto images = ImagesOf(Icon("out.ico"));
      ASSERT_EQ(images.size(), 2u);
      std::string expectedMaps;
      for (const ListedImage& image : images) {
        const std::uint32_t side = image.report.width;
        EXPECT_EQ(image.report.bitCount, static_cast<std::uint32_t>(depth));
        EXPECT_EQ(image.report.kind, IconImageKind::Bitmap);
        const PixelRect p = FitInSquare(30, 10, side, fit).placement;
        int wrong = 0;
        for (std::uint32_t y = 0; y < side; ++y) {
          for (std::uint32_t x = 0; x < side; ++x) {
            const bool inside =
                x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
            wrong += AndBit(image, x, y) != (inside ? 0 : 1);
            expectedMaps += inside ? 'x' : '.';
          }
        }
        EXPECT_EQ(wrong, 0) << side << ": AND bits that do not follow the fit";
        expectedMaps += '\n';
      }
      // icotool and ImageMagick read no 16-bit icon at all, so the checker fails every
      // one of them; Pillow judges those below.
      if (depth != 16) {
        const std::string check = StrictCheck(dir.File("out.ico"));
        checkerMissing = checkerMissing || check.empty();
        if (!check.empty()) {
          EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
        }
      }
      if (!python.empty()) {
        EXPECT_EQ(test::CommandOutput(python + " -c \"" + pillowMap + "\" '" + dir.File("out.ico") +
                                      "' 255,255,255 2>&1"),
                  expectedMaps);
      }
    }
  }
  if (python.empty() || checkerMissing)
    GTEST_SKIP() << (python.empty() ? "Pillow is missing: the masks are not read back. " : "")
                 << (checkerMissing ? "No icon checker (../shared is absent)." : "");
}

// The options that choose the road, the presets and their overrides.
TEST(ModernOptions, PresetsAndTheRoadTheyTake) {
  const auto parse = [](std::vector<std::string> args) {
    args.push_back("a.bmp");
    return cli::ParseOptions(args);
  };
  const struct {
    std::vector<std::string> args;
    bool modern;  // for a bitmap
    std::vector<std::uint32_t> sizes;
    int depth;
    std::optional<FitMode> fit;
  } cases[] = {
      {{}, false, {}, 0, std::nullopt},
      {{"-s", "48", "--no-stretch", "--filter", "nearest"}, false, {48}, 0, FitMode::Copy},
      {{"-s", "48", "--fit", "crop", "--filter", "nearest"}, true, {48}, 0, FitMode::Crop},
      {{"-s", "24"}, true, {24}, 0, std::nullopt},
      {{"-s", "16,32"}, true, {16, 32}, 0, std::nullopt},
      {{"--preset", "windows"}, true, {256, 64, 48, 40, 32, 24, 20, 16}, 32, FitMode::Pad},
      {{"--preset", "favicon", "-s", "32", "--fit", "stretch"}, true, {32}, 32, FitMode::Stretch},
      {{"--preset", "windows", "--preset", "classic"}, false, {}, 0, std::nullopt},
      {{"--png-from", "never"}, false, {}, 0, std::nullopt},
      {{"--fit", "pad"}, true, {}, 0, FitMode::Pad},
      {{"--filter", "lanczos"}, true, {}, 0, std::nullopt},
      {{"-d", "32"}, true, {}, 32, std::nullopt},
      {{"-d", "8", "--dither", "fs"}, true, {}, 8, std::nullopt},
      {{"--palette", "stock", "-d", "4"}, true, {}, 4, std::nullopt},
      {{"--palette", "adaptive"}, true, {}, 0, std::nullopt},
      {{"--dither", "none"}, false, {}, 0, std::nullopt},
      {{"--dither", "fs", "--preset", "classic"}, false, {}, 0, std::nullopt},
      {{"--margin", "10"}, true, {}, 0, std::nullopt},
      {{"--margin", "0", "--tolerance", "40"}, false, {}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.args);
    ASSERT_EQ(r.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(RoadFor(r.options.recipe, false) == Road::Modern, c.modern)
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(RoadFor(r.options.recipe, true), Road::Modern) << "a PNG";
    EXPECT_EQ(r.options.recipe.sizes, c.sizes) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.options.recipe.depth, c.depth) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.options.recipe.fit, c.fit) << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(parse({"--preset", "windows", "--filter", "box"}).options.recipe.filter,
            ResizeFilter::Box);
  EXPECT_EQ(parse({}).options.recipe.filter, ResizeFilter::Auto);
  EXPECT_EQ(parse({"--png-from", "64"}).options.recipe.pngFrom, 64u);
  EXPECT_EQ(parse({"--margin=25"}).options.recipe.marginPercent, 25u);
  EXPECT_EQ(parse({}).options.recipe.transparency.tolerance, TransparencyRule::kDefaultTolerance);
  // The tolerance holds whether -t auto comes before it or after.
  EXPECT_EQ(parse({"--tolerance", "0", "-t", "auto"}).options.recipe.transparency.tolerance, 0);
  EXPECT_EQ(parse({"-t", "auto", "--tolerance", "255"}).options.recipe.transparency.tolerance, 255);
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"-s", "17"},
                                             {"-s", "16,"},
                                             {"-s", "16,16"},
                                             {"-s", ""},
                                             {"-d", "31"},
                                             {"--fit", "fill"},
                                             {"--filter", "cubic"},
                                             {"--png-from", "300"},
                                             {"--preset", "mac"},
                                             {"--palette", "web"},
                                             {"--dither", "ordered"},
                                             {"--tolerance", "256"},
                                             {"--tolerance", "-1"},
                                             {"--tolerance", "1e2"},
                                             {"--margin", "26"},
                                             {"--margin", "5%"},
                                             {"--margin", ""},
                                             {"--list=x"}}) {
    EXPECT_NE(parse(bad).error, "") << ::testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace orvalen
