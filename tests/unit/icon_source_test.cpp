// An icon file as picture sources: one source per image, with the image's own facts and
// pixels at every depth (AND masks included), cursors too; hostile files refused by the
// reason they give, within the budget; a read that can be stopped or ended early.
#include "format/icon_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "convert/masked_block.h"
#include "format/icon_block.h"
#include "format/icon_file_writer.h"
#include "format/icon_image.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/memory_file_system.h"

namespace orvalen::test {
namespace {

// An icon file opens with a 6-byte header, and its directory entries of 16 bytes each follow it,
// so Entry(1) starts at 6 + 16 = 22; the tests below reach the byte size at +8 and the image
// offset at +12 of an entry.
constexpr std::size_t kEntrySize = 16;
std::size_t Entry(std::size_t index) { return 6 + kEntrySize * index; }

// Four colours on a ground, the top-left quarter transparent: a picture every depth
// holds exactly.
RgbaImage FewColours(std::uint32_t side) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      if (x < side / 2 && y < side / 2) continue;  // transparent black
      // The shade (x + y) % 4 * 60 is 0, 60, 120 or 180, so the picture holds just four opaque
      // colours plus transparent black. For example, x = 3 and y = 2 give 5 % 4 = 1, which is
      // shade 60 and the colour (60, 195, 40, 255).
      const std::uint8_t shade = static_cast<std::uint8_t>((x + y) % 4 * 60);
      p[0] = shade, p[1] = static_cast<std::uint8_t>(255 - shade), p[2] = 40, p[3] = 255;
    }
  }
  return picture;
}

// A 1-bit image of `side` pixels, built byte by byte: black and white columns in turn,
// its AND mask setting the left half transparent.
IconBlock OneBitBlock(std::uint32_t side) {
  // The bytes are a 40-byte header, a palette of two 4-byte entries, then `side` XOR rows and
  // `side` AND rows, each AndRowBytes(side) long. That is why the pixels start at byte 48.
  const std::uint32_t rowBytes = AndRowBytes(side);
  IconBlock block{side, side, 1, 1, std::vector<std::uint8_t>(40 + 8 + 2 * rowBytes * side)};
  std::uint8_t* h = block.bytes.data();
  StoreU32(h, 40), StoreI32(h + 4, static_cast<std::int32_t>(side));
  // The header's height is twice the side because it counts the XOR rows and the AND rows
  // together; planes and bit count are both 1.
  StoreI32(h + 8, static_cast<std::int32_t>(side * 2)), StoreU16(h + 12, 1), StoreU16(h + 14, 1);
  h[40 + 4] = h[40 + 5] = h[40 + 6] = 255;  // entry 1 white, entry 0 black
  for (std::uint32_t y = 0; y < side; ++y) {
    std::uint8_t* xorRow = h + 48 + y * rowBytes;
    std::uint8_t* andRow = h + 48 + (side + y) * rowBytes;
    for (std::uint32_t x = 0; x < side; ++x) {
      // Bits run from the most significant down, so pixel x sits in byte x / 8 under mask 0x80 >>
      // (x % 8). Odd columns take palette entry 1, which is white, and even columns take entry 0,
      // which is black.
      if (x % 2 == 1) xorRow[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      // A set AND bit marks the pixel transparent, here every pixel of the left half.
      if (x < side / 2) andRow[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return block;
}

RgbaImage OneBitPicture(std::uint32_t side) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      // This matches OneBitBlock column for column. The left half stays all zero because Pixels
      // blackens every alpha-0 pixel before comparing.
      if (x < side / 2) continue;  // transparent: black, as Pixels shows it
      p[0] = p[1] = p[2] = x % 2 == 1 ? 255 : 0;
      p[3] = 255;
    }
  }
  return picture;
}

std::vector<std::uint8_t> IconOf(const std::vector<IconBlock>& blocks) {
  FaultyFileSystem files;
  // The faulty file system is given no faults here, so the write is expected to succeed. The bytes
  // are then taken back from its map, where at() throws if nothing was written.
  EXPECT_EQ(WriteIconBlocks(files, "i.ico", blocks), IconWriteStatus::Written);
  return files.files.at("i.ico");
}

// The sources read `icon` as long as they live: it must outlive them.
Expected<PictureSources, PictureError> Open(std::vector<std::uint8_t>&&,
                                            const PictureBudget& = {}) = delete;
// The deleted rvalue overload above makes a temporary vector fail to compile, so every caller
// keeps a named vector alive.
Expected<PictureSources, PictureError> Open(const std::vector<std::uint8_t>& icon,
                                            const PictureBudget& budget = kPictureBudget) {
  MemoryFileSystem files;
  files.AddFile("i.ico", icon);
  return OpenIconPictures(files.OpenRead("i.ico"), budget);
}

// The rows a source gives, as one picture; alpha-0 pixels black, as their colour is
// nobody's business.
Expected<RgbaImage, PictureError> Pixels(PictureSource& source) {
  RgbaImage image(source.Facts().width, source.Facts().height);
  // The visitor copies each row to its index y, so the rows may arrive in any order. Returning
  // true asks for the next row.
  const auto error = source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
    return true;
  });
  if (error) return Unexpected(*error);
  for (std::size_t i = 0; i < image.Pixels().size(); i += 4) {
    if (image.Pixels()[i + 3] == 0) std::fill_n(image.Pixels().begin() + i, 3, 0);
  }
  return image;
}

TEST(IconSource, GivesEveryImageAtEveryDepthWithItsFactsAndPixels) {
  const RgbaImage picture = FewColours(32);
  // The blocks cover depths 1, 4, 8, 24 and 32 plus a PNG, and the 4-bit and 8-bit blocks come
  // from the same 32-pixel picture.
  const std::vector<IconBlock> blocks = {
      OneBitBlock(16),
      MakeMaskedBitmapBlock(picture, 4),
      MakeMaskedBitmapBlock(picture, 8),
      MakeMaskedBitmapBlock(FewColours(24), 24),
      MakeBitmapBlock32(FewColours(48)),
      MakePngBlock(FewColours(256)),
  };
  const std::vector<std::uint8_t> icon = IconOf(blocks);
  auto images = Open(icon);
  ASSERT_TRUE(images.has_value());
  ASSERT_EQ(images->size(), blocks.size());
  const RgbaImage expected[] = {OneBitPicture(16), picture,        picture,
                                FewColours(24),    FewColours(48), FewColours(256)};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    PictureSource& source = *(*images)[i];
    // The facts must repeat the block's own size and bit count, whatever depth the pixels were
    // stored at.
    const PictureFacts facts = {PictureFormat::Icon, blocks[i].width, blocks[i].height,
                                blocks[i].bitCount, true};
    EXPECT_EQ(source.Facts(), facts);
    const auto pixels = Pixels(source);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(*pixels == expected[i]);
    // A second read reads the file again and gives the same rows.
    const auto again = Pixels(source);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *pixels);
  }
}

TEST(IconSource, ReadsACursorAsAnIcon) {
  std::vector<std::uint8_t> cursor = IconOf({MakeBitmapBlock32(FewColours(32))});
  StoreU16(cursor.data() + 2, 2);             // type: cursor
  StoreU16(cursor.data() + Entry(0) + 4, 5);  // the hotspot where icons keep planes
  StoreU16(cursor.data() + Entry(0) + 6, 7);  // ... and bits
  // The bit count below stays 32 even though the entry's bits field now holds 7, so the depth is
  // taken from the image itself, not from the directory.
  EXPECT_TRUE(HasIconSignature(cursor));
  auto images = Open(cursor);
  ASSERT_TRUE(images.has_value());
  ASSERT_EQ(images->size(), 1u);
  EXPECT_EQ((*images)[0]->Facts().bitCount, 32u);
  const auto pixels = Pixels(*(*images)[0]);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_TRUE(*pixels == FewColours(32));
}

TEST(IconSource, TellsIconsFromOtherFilesByTheirFirstBytes) {
  // A signature needs 6 bytes: two zero bytes, then type 1 or 2, then an image count that is not
  // zero.
  const std::vector<std::vector<std::uint8_t>> others = {
      {'B', 'M', 0, 0, 0, 0},  // a bitmap
      {0, 0, 1, 0, 0, 0},      // an icon of no images
      {0, 0, 3, 0, 1, 0},      // another type
      {0, 0, 1, 0, 1},         // too short
  };
  for (const auto& start : others) EXPECT_FALSE(HasIconSignature(start));
  EXPECT_TRUE(HasIconSignature(std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
}

// A sound icon of a 16-pixel 8-bit image and a 32-pixel PNG image, broken one way.
struct HostileIcon {
  const char* name;
  // This mutates a copy of the sound icon in place, and atOpen is the error that Open must then
  // return.
  std::function<void(std::vector<std::uint8_t>&)> breakIt;
  PictureError atOpen;
};

std::size_t ImageOffset(const std::vector<std::uint8_t>& icon, std::size_t index) {
  return LoadU32(icon.data() + Entry(index) + 12);
}

TEST(IconSource, RefusesHostileIconsWhenOpened) {
  // Damage that sends an entry or a read past the file's end gives Read. Contents that break the
  // bitmap or PNG rules give NotPicture. The bitmap header offsets used are width +4, height +8,
  // planes +12, bits +14, compression +16 and colours used +32.
  const HostileIcon cases[] = {
      {"file ends in the directory", [](auto& f) { f.resize(Entry(1) + 3); }, PictureError::Read},
      {"65535 entries, file ends in the directory", [](auto& f) { StoreU16(f.data() + 4, 0xFFFF); },
       PictureError::Read},
      {"image runs past the end", [](auto& f) { f.resize(f.size() - 1); }, PictureError::Read},
      {"image of 4 GiB at the end", [](auto& f) { StoreU32(f.data() + Entry(1) + 8, 0xFFFFFFFF); },
       PictureError::Read},
      {"offset wraps past 4 GiB", [](auto& f) { StoreU32(f.data() + Entry(1) + 12, 0xFFFFFFF0); },
       PictureError::Read},
      {"image inside the directory", [](auto& f) { StoreU32(f.data() + Entry(0) + 12, 6); },
       PictureError::NotPicture},
      {"image of 0 bytes", [](auto& f) { StoreU32(f.data() + Entry(0) + 8, 0); },
       PictureError::NotPicture},
      {"bitmap of 2 planes", [](auto& f) { StoreU16(f.data() + ImageOffset(f, 0) + 12, 2); },
       PictureError::NotPicture},
      {"run-length bitmap", [](auto& f) { StoreU32(f.data() + ImageOffset(f, 0) + 16, 1); },
       PictureError::NotPicture},
      {"bitmap 65535 wide", [](auto& f) { StoreI32(f.data() + ImageOffset(f, 0) + 4, 0xFFFF); },
       PictureError::NotPicture},
      {"bitmap of negative height",
       [](auto& f) { StoreI32(f.data() + ImageOffset(f, 0) + 8, -32); }, PictureError::NotPicture},
      {"bitmap of 3 bits", [](auto& f) { StoreU16(f.data() + ImageOffset(f, 0) + 14, 3); },
       PictureError::NotPicture},
      {"bitmap of 300 colours", [](auto& f) { StoreU32(f.data() + ImageOffset(f, 0) + 32, 300); },
       PictureError::NotPicture},
      {"bitmap rows longer than the image",
       [](auto& f) { StoreU32(f.data() + Entry(0) + 8, LoadU32(f.data() + Entry(0) + 8) - 1); },
       PictureError::Read},
      {"bitmap header shorter than 40 bytes",
       [](auto& f) { StoreU32(f.data() + Entry(0) + 8, 20); }, PictureError::NotPicture},
      {"PNG claiming 65535 x 65535",
       [](auto& f) {
         // The PNG signature (8 bytes) and the IHDR length and type (4 + 4) come first, so the
         // width starts 16 bytes into the image. Both width and height are stored big-endian, here
         // as 0x0000FFFF.
         const std::size_t ihdr = ImageOffset(f, 1) + 16;
         f[ihdr] = f[ihdr + 4] = 0, f[ihdr + 1] = f[ihdr + 5] = 0;
         f[ihdr + 2] = f[ihdr + 6] = 0xFF, f[ihdr + 3] = f[ihdr + 7] = 0xFF;
       },
       PictureError::NotPicture},
      {"PNG of colour type 5", [](auto& f) { f[ImageOffset(f, 1) + 25] = 5; },
       PictureError::NotPicture},
  };
  // The sound icon must open, so each case's failure comes from its one break alone.
  const std::vector<std::uint8_t> sound =
      IconOf({MakeMaskedBitmapBlock(FewColours(16), 8), MakePngBlock(FewColours(32))});
  ASSERT_TRUE(Open(sound).has_value());
  for (const HostileIcon& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> icon = sound;
    c.breakIt(icon);
    const auto images = Open(icon);
    ASSERT_FALSE(images.has_value());
    EXPECT_EQ(images.error(), c.atOpen);
  }
}

TEST(IconSource, RefusesWhatPassesTheBudgetBeforeReadingIt) {
  const std::vector<std::uint8_t> icon =
      IconOf({MakeBitmapBlock32(FewColours(16)), MakePngBlock(FewColours(256))});
  struct Case {
    const char* name;
    PictureBudget budget;
  };
  const Case cases[] = {
      {"more entries than chunks walked",
       {kPictureBudget.bytesHeld, 1, kPictureBudget.pixelsWorked}},
      {"a block and its picture beyond the bytes held", {256 * 256 * 4, 1 << 20, 1 << 28}},
      {"more pixels than worked", {kPictureBudget.bytesHeld, 1 << 20, 255 * 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto images = Open(icon, c.budget);
    ASSERT_FALSE(images.has_value());
    // Each case fails at the open itself, before any pixels are read.
    EXPECT_EQ(images.error(), PictureError::TooLarge);
  }
}

// Damage that only the pixels show: the image opens, its read fails.
TEST(IconSource, DamagedPixelsFailTheReadNotTheOpen) {
  const std::vector<IconBlock> blocks = {MakeMaskedBitmapBlock(FewColours(16), 8),
                                         MakePngBlock(FewColours(32))};
  std::vector<std::uint8_t> icon = IconOf(blocks);
  const std::size_t bitmap = ImageOffset(icon, 0);
  // The colours-used field at +32 claims a palette of two, while the 8-bit pixels of FewColours
  // index past it.
  StoreU32(icon.data() + bitmap + 32, 2);   // two colours, while the pixels index more
  // Byte 45 lies past the PNG's 8-byte signature and its 25-byte IHDR chunk, so the flip lands in
  // a later chunk and leaves the header the open checks intact.
  icon[ImageOffset(icon, 1) + 45] ^= 0xFF;  // into the PNG's image data: its CRC fails
  auto images = Open(icon);
  ASSERT_TRUE(images.has_value());
  for (auto& source : *images) {
    const auto pixels = Pixels(*source);
    ASSERT_FALSE(pixels.has_value());
    EXPECT_EQ(pixels.error(), PictureError::Read);
  }
}

TEST(IconSource, AReadEndsWhenStoppedOrWhenTheVisitorHasEnough) {
  const std::vector<std::uint8_t> icon = IconOf({MakeBitmapBlock32(FewColours(48))});
  auto images = Open(icon);
  ASSERT_TRUE(images.has_value());
  PictureSource& source = *(*images)[0];
  std::stop_source stop;
  std::uint32_t rows = 0;
  const auto stopped = source.ReadRows(
      [&](std::uint32_t, std::span<const std::uint8_t>) {
        // The token is checked only after the visitor returns, so the fifth row is still delivered
        // and no sixth follows.
        if (++rows == 5) stop.request_stop();
        return true;
      },
      stop.get_token());
  EXPECT_EQ(stopped, PictureError::Stopped);
  EXPECT_EQ(rows, 5u);
  rows = 0;
  const auto ended =
      source.ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) { return ++rows < 3; });
  EXPECT_EQ(ended, std::nullopt);
  EXPECT_EQ(rows, 3u);
}

}  // namespace
}  // namespace orvalen::test
