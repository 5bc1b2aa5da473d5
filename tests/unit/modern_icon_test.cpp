// Modern icon images (32-bit bitmaps with alpha, PNG) and the directory writer: the block
// layouts byte by byte, the writer's result codes, classic blocks written byte for byte
// as the classic writer writes them, and whole icons judged by icotool, pngcheck,
// Pillow, ImageMagick and the shared icon checker.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "convert/icon_pictures.h"
#include "format/icon_file_writer.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/unit/pillow.h"

namespace orvalen::test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Copies the pixels in order, four bytes each, into consecutive slots of Pixels(), so pixel i
// lands at row i / width, column i % width, top row first; pixels beyond the list keep what the
// RgbaImage constructor gave them.
RgbaImage PictureOf(std::uint32_t width, std::uint32_t height, const std::vector<Rgba>& pixels) {
  RgbaImage image(width, height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    std::copy(pixels[i].begin(), pixels[i].end(), image.Pixels().begin() + 4 * i);
  return image;
}

TEST(BitmapBlock32, HoldsBgraRowsBottomFirstAndAnAndMaskBelowHalfAlpha) {
  const RgbaImage picture = PictureOf(3, 2,
                                      {{255, 0, 0, 255},
                                       {0, 255, 0, 127},
                                       {0, 0, 255, 128},
                                       {1, 2, 3, 0},
                                       {10, 20, 30, 200},
                                       {40, 50, 60, 255}});
  const IconBlock block = MakeBitmapBlock32(picture);
  EXPECT_EQ(block.width, 3u);
  EXPECT_EQ(block.height, 2u);
  EXPECT_EQ(block.planes, 1);
  EXPECT_EQ(block.bitCount, 32);
  // The expected block is a 40-byte header whose height, 2, is doubled to 4 to cover the colour
  // rows and the mask rows. Then come the bottom row's pixels as BGRA, with the fully transparent
  // pixel zeroed in all four bytes, and then the top row. Last is one AND row per picture row,
  // bottom first, each padded to 4 bytes, with the high bit for the leftmost pixel: 0x80 marks the
  // bottom row's alpha-0 pixel and 0x40 the top row's alpha 127.
  const std::vector<std::uint8_t> expected = {
      40, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0,  // size, width, doubled
                                                         // height, planes, bits
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // BI_RGB, the rest 0
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 200, 60, 50, 40,
      255,                                             // the bottom row; alpha 0 stored as 0
      0, 0, 255, 255, 0, 255, 0, 127, 255, 0, 0, 128,  // the top row
      0x80, 0, 0, 0,                                   // AND, bottom row: alpha 0
      0x40, 0, 0, 0};                                  // AND, top row: alpha 127, not 128
  EXPECT_EQ(block.bytes, expected);
}

TEST(PngBlock, IsThePictureAsPngStatedAs32BitsWith256AsZero) {
  RgbaImage picture(256, 256);
  // Every byte gets i * 7 / 3 cut to 8 bits, so channels and pixels differ and a PNG round trip
  // that loses or reorders bytes shows up.
  for (std::size_t i = 0; i < picture.Pixels().size(); ++i)
    picture.Pixels()[i] = static_cast<std::uint8_t>(i * 7 / 3);
  const IconBlock block = MakePngBlock(picture);
  const auto decoded = DecodePng(block.bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, picture);
  std::uint8_t entry[16];
  BuildIconDirectoryEntry(block, 1234, entry);
  // The entry starts with width and height bytes of 0, meaning 256, then colour count 0, reserved
  // 0, planes 1 and bits 32 as little-endian 16-bit words; bytes 8 to 15 hold the block's size and
  // the offset handed in.
  const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 1, 0, 32, 0};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), entry));
  EXPECT_EQ(LoadU32(entry + 8), block.bytes.size());
  EXPECT_EQ(LoadU32(entry + 12), 1234u);
}

// A classic image as the directory writer takes it; the phase that wires the writers
// together moves this next to IconImage.
IconBlock ClassicBlock(const IconImage& image) {
  // Turns a classic image into the writer's input: its size, the planes and bit count read from
  // its info header, and its block with biSizeImage (offset 20 of the 40-byte header) cleared.
  const BitmapInfoHeader h = ReadInfoHeader(image.header());
  IconBlock block{image.width, image.height, h.biPlanes, h.biBitCount, image.block};
  StoreU32(block.bytes.data() + 20, 0);  // biSizeImage is 0 in the file
  return block;
}

TEST(WriteIconBlocks, WritesClassicImagesByteForByteAsTheClassicWriter) {
  RecordingHost host;
  CIconBuilder builder(host);
  IconSet set;
  // The seed is shared across the images and steps by 37 modulo 256 (38, 75, 112, ...), so the
  // bytes after every header differ within a block and between blocks.
  std::uint8_t seed = 1;
  for (const auto& [side, bits] : {std::pair{16u, 4u}, {32u, 8u}, {48u, 16u}, {32u, 24u}}) {
    IconImage image = PreparedImage(builder, side, side, bits);
    for (std::size_t i = 40; i < image.block.size(); ++i) image.block[i] = seed += 37;
    StoreU32(image.block.data() + 20, 999);  // a stray biSizeImage, which the file must not keep
    set.images.push_back(std::move(image));
  }
  set.count = static_cast<std::uint32_t>(set.images.size());
  FaultyFileSystem files;
  CIconBuilder writer(host, files);
  // The classic writer's file is the reference; the same images then go through ClassicBlock and
  // WriteIconBlocks, and the two files must match byte for byte, with the planted 999 gone from
  // both.
  ASSERT_EQ(writer.WriteIconFile(set, "classic.ico"), IconWriteStatus::Written);
  std::vector<IconBlock> blocks;
  for (const IconImage& image : set.images) blocks.push_back(ClassicBlock(image));
  ASSERT_EQ(WriteIconBlocks(files, "blocks.ico", blocks), IconWriteStatus::Written);
  EXPECT_EQ(files.files.at("blocks.ico"), files.files.at("classic.ico"));
}

// The result code is the classic one; the file layer's account of the failure (its step
// and the system's reason) comes with it.
TEST(WriteIconBlocks, GivesTheClassicResultCodeOfTheStepThatFailedAndLeavesNoFile) {
  using Fault = FaultyFileSystem::Fault;
  // Two blocks give seven writes: three header words, two entries and two blocks, the numbering
  // the cases use.
  const std::vector<IconBlock> blocks = {MakeBitmapBlock32(RgbaImage(16, 16)),
                                         MakePngBlock(RgbaImage(256, 256))};
  // Writes: 0-2 the header's three words, 3-4 the entries, 5-6 the blocks.
  const struct {
    Fault fault;
    int atWrite;
    IconWriteStatus status;
  } cases[] = {
      {Fault::FailCreate, 0, IconWriteStatus::CreateFailed},
      {Fault::FailWrite, 0, IconWriteStatus::HeaderFailed},
      {Fault::ShortWrite, 2, IconWriteStatus::HeaderFailed},
      {Fault::FailWrite, 4, IconWriteStatus::EntryFailed},
      {Fault::ShortWrite, 3, IconWriteStatus::EntryShort},
      {Fault::FailWrite, 6, IconWriteStatus::ImageFailed},
      {Fault::ShortWrite, 5, IconWriteStatus::ImageShort},
      {Fault::FailCommit, 0, IconWriteStatus::CreateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "fault " << static_cast<int>(c.fault) << " at write " << c.atWrite);
    FaultyFileSystem files;
    files.Inject(c.fault, c.atWrite);
    const IconWriteResult result = WriteIconBlocksWithReason(files, "x.ico", blocks);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.failure, FaultyFileSystem::FailureOf(c.fault));
    // Whatever step fails, the file system must hold no file afterwards, not even a partly written
    // one.
    EXPECT_TRUE(files.files.empty());
  }
  FaultyFileSystem files;
  const IconWriteResult tooLarge =
      WriteIconBlocksWithReason(files, "x.ico", std::vector<IconBlock>(65536));
  EXPECT_EQ(tooLarge.status, IconWriteStatus::TooLarge);
  EXPECT_EQ(tooLarge.failure, std::nullopt) << "nothing reached the file layer";
  EXPECT_TRUE(files.files.empty());
}

// 600 x 400: colour ramps under a soft-edged ellipse of alpha, over full transparency.
RgbaImage SoftPicture() {
  RgbaImage image(600, 400);
  for (std::uint32_t y = 0; y < 400; ++y) {
    for (std::uint32_t x = 0; x < 600; ++x) {
      // Distance from the centre (300, 200) is scaled by radii 280 and 180, and alpha ramps over
      // the last twelfth of the radius. At a scaled distance of 0.95, (1 - 0.95) * 12 = 0.6, so
      // alpha is lround(153) = 153; at 1 and beyond it is 0.
      const double dx = (x - 300.0) / 280, dy = (y - 200.0) / 180;
      const double edge = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 12, 0.0, 1.0);
      // The multiply is done in size_t so the byte offset of a pixel cannot overflow 32 bits.
      std::uint8_t* p = image.Row(y).data() + 4 * std::size_t{x};
      p[0] = static_cast<std::uint8_t>(x * 255 / 599);
      p[1] = static_cast<std::uint8_t>(y * 255 / 399);
      p[2] = static_cast<std::uint8_t>((x + y) % 256);
      p[3] = static_cast<std::uint8_t>(std::lround(edge * 255));
    }
  }
  return image;
}

// The pictures follow sides index for index, and so does the icon's directory, so image i of a
// reader's output compares with pictures[i].
struct WrittenIcon {
  std::vector<std::uint32_t> sides;
  std::vector<RgbaImage> pictures;
  std::string path;
};

// Writes the pictures of `sides` from SoftPicture as an icon: sides of `pngFrom` and more
// as PNG images, the rest as 32-bit bitmaps.
WrittenIcon WriteModernIcon(const TempDir& dir, const std::string& name,
                            std::vector<std::uint32_t> sides, std::uint32_t pngFrom, FitMode fit,
                            ResizeFilter filter) {
  WrittenIcon icon{sides, MakeIconPictures(SoftPicture(), sides, fit, filter), dir.File(name)};
  std::vector<IconBlock> blocks;
  for (std::size_t i = 0; i < sides.size(); ++i) {
    // A side at or above pngFrom becomes a PNG block and any smaller one a 32-bit bitmap; a
    // pngFrom of 1000 therefore gives bitmaps only.
    blocks.push_back(sides[i] >= pngFrom ? MakePngBlock(icon.pictures[i])
                                         : MakeBitmapBlock32(icon.pictures[i]));
  }
  // EXPECT rather than ASSERT, since a helper returning a value cannot use ASSERT; a failed write
  // still fails the test.
  EXPECT_EQ(WriteIconBlocks(DefaultFileSystem(), icon.path, blocks), IconWriteStatus::Written);
  return icon;
}

// Largest first, the order of the Windows preset.
const std::vector<std::uint32_t> kWindowsSides = {256, 64, 48, 40, 32, 24, 20, 16};

TEST(ModernIcon, ListsTheSameImagesAsIcotool) {
  if (!HasCommand("icotool")) GTEST_SKIP() << "icotool is not installed";
  TempDir dir;
  const WrittenIcon icon =
      WriteModernIcon(dir, "w.ico", kWindowsSides, 256, FitMode::Pad, ResizeFilter::Lanczos);
  const IconReport report = InspectIcon(ReadFile(icon.path));
  ASSERT_FALSE(report.Broken());
  std::ostringstream ours;
  for (const IconImageReport& image : report.images) {
    // With pngFrom 256 only the 256-pixel image is a PNG block.
    EXPECT_EQ(image.kind, image.width == 256 ? IconImageKind::Png : IconImageKind::Bitmap);
    // icotool numbers images from 1, hence index + 1; every image is 32-bit with no palette.
    ours << "--icon --index=" << image.index + 1 << " --width=" << image.width
         << " --height=" << image.height << " --bit-depth=" << image.bitCount
         << " --palette-size=0\n";
  }
  EXPECT_EQ(CommandOutput("icotool -l '" + icon.path + "' 2>&1"), ours.str());
}

TEST(ModernIcon, PillowAndImageMagickReadEveryImageAsWritten) {
  const std::string python = PythonWithPillow();
  if (python.empty() || !HasCommand("convert"))
    GTEST_SKIP() << "Pillow or ImageMagick is not installed";
  TempDir dir;
  const WrittenIcon icon =
      WriteModernIcon(dir, "w.ico", kWindowsSides, 256, FitMode::Pad, ResizeFilter::Lanczos);
  for (std::size_t i = 0; i < icon.sides.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i) + ", " + std::to_string(icon.sides[i]));
    // One raw file is reused for each frame and each tool, and every tool rewrites it before it is
    // read.
    const std::string raw = dir.File("frame.raw");
    CommandOutput(python +
                  " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                  "f = im.ico.frame(int(sys.argv[2])).convert(\"RGBA\"); open(sys.argv[3], "
                  "\"wb\").write(f.tobytes())' '" +
                  icon.path + "' " + std::to_string(i) + " '" + raw + "'");
    const std::vector<std::uint8_t> pillow = ReadFile(raw);
    const auto ours = icon.pictures[i].Pixels();
    // The four-iterator std::equal also fails when the lengths differ, so a frame of the wrong
    // size cannot pass.
    EXPECT_TRUE(std::equal(pillow.begin(), pillow.end(), ours.begin(), ours.end()))
        << "Pillow differs";
    CommandOutput("convert 'ico:" + icon.path + "[" + std::to_string(i) +
                  "]' -depth 8 'rgba:" + raw + "'");
    const std::vector<std::uint8_t> magick = ReadFile(raw);
    EXPECT_TRUE(std::equal(magick.begin(), magick.end(), ours.begin(), ours.end()))
        << "ImageMagick differs";
  }
}

TEST(ModernIcon, PassesTheIconCheckerStrictlyAndPngcheck) {
  const std::string checker = ORVALEN_SHARED_DIR "/tools/check_ico.py";
  const std::string python = PythonWithPillow();
  if (python.empty() || !std::filesystem::exists(checker))
    GTEST_SKIP() << "Pillow or the icon checker is missing";
  TempDir dir;
  const struct {
    std::vector<std::uint32_t> sides;
    std::uint32_t pngFrom;
    FitMode fit;
    ResizeFilter filter;
  } icons[] = {
      {kWindowsSides, 256, FitMode::Pad, ResizeFilter::Lanczos},
      {{48, 32, 16}, 256, FitMode::Pad, ResizeFilter::Lanczos},
      {{16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256}, 64, FitMode::Stretch, ResizeFilter::Box},
      {{256, 32}, 1000, FitMode::Stretch, ResizeFilter::Nearest},  // a 256-pixel bitmap image
  };
  int n = 0;
  for (const auto& spec : icons) {
    const std::string name = "icon" + std::to_string(n++) + ".ico";
    SCOPED_TRACE(name);
    const WrittenIcon icon =
        WriteModernIcon(dir, name, spec.sides, spec.pngFrom, spec.fit, spec.filter);
    std::string expect;
    // The expectation lists every side in directory order as side x side x 32, e.g.
    // 48x48x32,32x32x32,16x16x32.
    for (std::uint32_t side : spec.sides) {
      expect +=
          (expect.empty() ? "" : ",") + std::to_string(side) + "x" + std::to_string(side) + "x32";
    }
    const std::string verdict = CommandOutput(python + " '" + checker + "' --strict --expect " +
                                              expect + " '" + icon.path + "' 2>&1; echo status $?");
    EXPECT_NE(verdict.find("VERDICT: PASS"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("status 0"), std::string::npos) << verdict;
    // Without pngcheck only the PNG check of this icon is skipped; the checker's verdict still
    // counts.
    if (!HasCommand("pngcheck")) continue;
    const std::vector<std::uint8_t> file = ReadFile(icon.path);
    for (const IconImageReport& image : InspectIcon(file).images) {
      if (image.kind != IconImageKind::Png) continue;
      // Each PNG block is cut out by the offset and length its directory entry gives and checked
      // as a file of its own.
      WriteFile(dir.File("block.png"),
                std::vector<std::uint8_t>(file.begin() + image.offset,
                                          file.begin() + image.offset + image.bytes));
      const std::string check =
          CommandOutput("pngcheck '" + dir.File("block.png") + "' 2>&1; echo status $?");
      EXPECT_NE(check.find("status 0"), std::string::npos) << check;
    }
  }
}

}  // namespace
}  // namespace orvalen::test
