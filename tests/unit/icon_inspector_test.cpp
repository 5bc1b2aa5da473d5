// The icon inspector: a sound icon is listed image by image, and each kind of damage is
// told apart, at the file or at the image where it lies.
#include "format/icon_inspector.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "format/icon_file_writer.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// An icon starts with a 6-byte header followed by one 16-byte directory entry per image.
constexpr std::size_t kFirstEntry = 6, kEntrySize = 16;

// Every byte, alpha included, is i * 5 modulo 256.
RgbaImage Ramp(std::uint32_t side) {
  RgbaImage image(side, side);
  for (std::size_t i = 0; i < image.Pixels().size(); ++i)
    image.Pixels()[i] = static_cast<std::uint8_t>(i * 5);
  return image;
}

std::vector<std::uint8_t> WrittenBytes(const std::vector<IconBlock>& blocks) {
  FaultyFileSystem files;
  EXPECT_EQ(WriteIconBlocks(files, "i.ico", blocks), IconWriteStatus::Written);
  return files.files.at("i.ico");
}

// A 16-pixel bitmap image, then a 32-pixel PNG image.
std::vector<std::uint8_t> SoundIcon() {
  return WrittenBytes({MakeBitmapBlock32(Ramp(16)), MakePngBlock(Ramp(32))});
}

std::size_t Entry(std::size_t index) { return kFirstEntry + kEntrySize * index; }
// Bytes 8 to 11 of an entry hold the image's size and bytes 12 to 15 its offset in the file; the
// damage helpers below write these two fields.
std::size_t ImageOffset(const std::vector<std::uint8_t>& icon, std::size_t index) {
  return LoadU32(icon.data() + Entry(index) + 12);
}

// The bitmap starts right after the two entries, at 6 + 32 = 38. It spans a 40-byte header, 16 *
// 16 * 4 = 1024 bytes of colour and an AND mask of 16 rows padded to 4 bytes, 1128 bytes in all.
// The PNG follows it and ends at the file's end.
TEST(InspectIcon, ListsEachImageOfASoundIcon) {
  const std::vector<std::uint8_t> icon = SoundIcon();
  const IconReport report = InspectIcon(icon);
  ASSERT_FALSE(report.Broken());
  ASSERT_EQ(report.images.size(), 2u);
  const IconImageReport& bitmap = report.images[0];
  const IconImageReport& png = report.images[1];
  EXPECT_EQ(bitmap.kind, IconImageKind::Bitmap);
  EXPECT_EQ(bitmap.width, 16u);
  EXPECT_EQ(bitmap.height, 16u);
  EXPECT_EQ(bitmap.bitCount, 32u);
  EXPECT_EQ(bitmap.offset, 6u + 2 * 16);
  EXPECT_EQ(bitmap.bytes, 40u + 16 * 16 * 4 + 16 * 4);
  EXPECT_EQ(png.kind, IconImageKind::Png);
  EXPECT_EQ(png.index, 1u);
  EXPECT_EQ(png.width, 32u);
  EXPECT_EQ(png.bitCount, 32u);
  EXPECT_EQ(png.offset, bitmap.offset + bitmap.bytes);
  EXPECT_EQ(std::uint64_t{png.offset} + png.bytes, icon.size());
}

TEST(InspectIcon, ListsClassicIconsOfEveryDepth) {
  RecordingHost host;
  CIconBuilder builder(host);
  IconSet set;
  for (std::uint32_t bits : {4u, 8u, 16u, 24u})
    set.images.push_back(PreparedImage(builder, 32, 32, bits));
  set.count = 4;
  FaultyFileSystem files;
  // This builder is given the file system and writes into it, so the icon can be read back from
  // files; the report keeps the depths in the set's order.
  CIconBuilder writer(host, files);
  ASSERT_EQ(writer.WriteIconFile(set, "c.ico"), IconWriteStatus::Written);
  const IconReport report = InspectIcon(files.files.at("c.ico"));
  ASSERT_FALSE(report.Broken());
  std::vector<std::uint32_t> bits;
  for (const IconImageReport& image : report.images) bits.push_back(image.bitCount);
  EXPECT_EQ(bits, (std::vector<std::uint32_t>{4, 8, 16, 24}));
}

struct BrokenCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  IconFault fault;
  int image;  // where the fault is told: -1 for the file as a whole
  // Set only for BadPng cases, naming the PNG decoder's own error.
  std::optional<PngError> pngError = std::nullopt;
};

// A two-entry directory needs 6 + 2 * 16 = 38 bytes, so a cut to 30 lands inside it. A type of 2
// at byte 2 marks a cursor, and a count of 0 at byte 4 leaves no images. In the PNG, 8 + 8 + 3
// skips the signature and IHDR's length and type to the width's low byte, and a flipped bit there
// breaks the CRC. A width of 31 in entry 1 contradicts the PNG's 32.
std::vector<BrokenCase> BrokenCases() {
  const auto at = [](std::size_t offset, std::uint8_t value) {
    return [=](std::vector<std::uint8_t>& icon) { icon[offset] = value; };
  };
  const auto entryField = [](std::size_t index, std::size_t field, std::uint32_t value) {
    return [=](std::vector<std::uint8_t>& icon) {
      StoreU32(icon.data() + Entry(index) + field, value);
    };
  };
  // The image is found through its entry's offset at the moment of damage, so the change lands
  // inside that image's data.
  const auto inImage = [](std::size_t index, std::size_t offset,
                          std::function<void(std::uint8_t&)> change) {
    return
        [=](std::vector<std::uint8_t>& icon) { change(icon[ImageOffset(icon, index) + offset]); };
  };
  // In the bitmap, bytes 0, 8, 12, 14, 16 and 32 are biSize, biHeight, biPlanes, biBitCount,
  // biCompression and biClrUsed. A height of 16 lacks the doubling that covers the AND mask. 40 +
  // 1024 + 60 = 1124 is one 4-byte AND row short of 1128, and 17 table entries would need 68 bytes
  // that are not there.
  return {
      {"cut to 5 bytes", [](auto& icon) { icon.resize(5); }, IconFault::FileTooShort, -1},
      {"cut inside the directory", [](auto& icon) { icon.resize(30); },
       IconFault::DirectoryCutShort, -1},
      {"cut inside the last image", [](auto& icon) { icon.pop_back(); }, IconFault::ImagePastEnd,
       1},
      {"a reserved header word", at(0, 1), IconFault::NotAnIcon, -1},
      {"a cursor", at(2, 2), IconFault::NotAnIcon, -1},
      {"no images", at(4, 0), IconFault::NoImages, -1},
      {"an entry's reserved byte", at(Entry(0) + 3, 1), IconFault::EntryReserved, 0},
      {"an entry of 0 bytes", entryField(0, 8, 0), IconFault::ImageEmpty, 0},
      {"an image inside the directory", entryField(1, 12, 20), IconFault::ImageInsideDirectory, 1},
      {"an entry past the end", entryField(1, 12, 100000), IconFault::ImagePastEnd, 1},
      {"an offset and size that wrap in 32 bits",
       [](auto& icon) {
         // Offset 0xFFFFFFF0 plus size 0x20 is 0x100000010, which wraps to 0x10 in 32 bits and
         // would look in bounds; it must still read as past the end.
         StoreU32(icon.data() + Entry(1) + 8, 0x20);
         StoreU32(icon.data() + Entry(1) + 12, 0xFFFFFFF0u);
       },
       IconFault::ImagePastEnd, 1},
      {"a size of 4 GiB", entryField(0, 8, 0xFFFFFFFFu), IconFault::ImagePastEnd, 0},
      {"a PNG with a bad CRC",
       inImage(1, 8 + 8 + 3 /* IHDR's width */, [](std::uint8_t& b) { b ^= 1; }), IconFault::BadPng,
       1, PngError::BadCrc},
      {"a PNG cut short by its entry",
       [](auto& icon) {
         // One byte less than the PNG's real length cuts off the last byte of its final chunk,
         // reported as BadPng with Truncated.
         StoreU32(icon.data() + Entry(1) + 8, LoadU32(icon.data() + Entry(1) + 8) - 1);
       },
       IconFault::BadPng, 1, PngError::Truncated},
      {"a PNG of another size than its entry", at(Entry(1), 31), IconFault::EntryMismatch, 1},
      {"a bitmap header of 12 bytes", inImage(0, 0, [](std::uint8_t& b) { b = 12; }),
       IconFault::BadBitmapHeader, 0},
      {"BI_BITFIELDS", inImage(0, 16, [](std::uint8_t& b) { b = 3; }), IconFault::BadBitmapHeader,
       0},
      {"7 bits per pixel", inImage(0, 14, [](std::uint8_t& b) { b = 7; }),
       IconFault::BadBitmapHeader, 0},
      {"2 planes", inImage(0, 12, [](std::uint8_t& b) { b = 2; }), IconFault::BadBitmapHeader, 0},
      {"an odd bitmap height", inImage(0, 8, [](std::uint8_t& b) { b = 31; }),
       IconFault::BadBitmapHeader, 0},
      {"a height not doubled", inImage(0, 8, [](std::uint8_t& b) { b = 16; }),
       IconFault::EntryMismatch, 0},
      {"an entry width of 17", at(Entry(0), 17), IconFault::EntryMismatch, 0},
      {"an entry of 24 bits for a 32-bit bitmap", at(Entry(0) + 6, 24), IconFault::EntryMismatch,
       0},
      {"a bitmap without its last AND row", entryField(0, 8, 40 + 16 * 16 * 4 + 15 * 4),
       IconFault::BitmapCutShort, 0},
      {"biClrUsed 17 on a 32-bit bitmap, with no room for the table",
       [](auto& icon) { StoreU32(icon.data() + ImageOffset(icon, 0) + 32, 17); },
       IconFault::BitmapCutShort, 0},
  };
}

// File-level faults leave no images listed. An image-level fault leaves the file fault empty and
// both images listed, with only the damaged one marked, so the other image shows the damage stayed
// where it was made.
TEST(InspectIcon, TellsEachDamageWhereItLies) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> icon = SoundIcon();
    c.damage(icon);
    const IconReport report = InspectIcon(icon);
    EXPECT_TRUE(report.Broken());
    if (c.image < 0) {
      EXPECT_EQ(report.fault, c.fault);
      EXPECT_TRUE(report.images.empty());
      continue;
    }
    EXPECT_FALSE(report.fault.has_value());
    ASSERT_EQ(report.images.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      if (i == c.image) {
        EXPECT_EQ(report.images[i].fault, c.fault) << "image " << i;
        EXPECT_EQ(report.images[i].pngError, c.pngError);
      } else {
        EXPECT_FALSE(report.images[i].fault.has_value()) << "image " << i;
      }
    }
  }
}

}  // namespace
}  // namespace orvalen::test
