// Taking an icon apart: the names of its images' files, each image written as a PNG that
// gives its pixels back, a file in the way refused unless forced, and the failures said.
#include "convert/icon_extraction.h"

#include <gtest/gtest.h>

#include "convert/masked_block.h"
#include "format/icon_block.h"
#include "format/icon_block_pixels.h"
#include "format/icon_file_writer.h"
#include "format/png_reader.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/memory_file_system.h"

namespace orvalen::test {
namespace {

// Red climbs 8 per column and green 8 per row over a fixed blue of 90. The three leftmost columns
// have alpha 0 and the rest 128 plus 4 per row. At side 32 the largest values are 31 * 8 = 248 and
// 128 + 31 * 4 = 252, so no channel wraps.
RgbaImage Gradient(std::uint32_t side) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 8), p[1] = static_cast<std::uint8_t>(y * 8);
      p[2] = 90, p[3] = x < 3 ? 0 : static_cast<std::uint8_t>(128 + y * 4);
    }
  }
  return picture;
}

// 16 pixels at 8 bits twice, then 32 at 32 bits.
const std::vector<IconBlock>& Blocks() {
  // Built once and shared by the tests below; the two equal 16-pixel 8-bit blocks share a size and
  // depth, which is what gives their extracted names the -1 and -2 suffixes.
  static const std::vector<IconBlock> blocks = {MakeMaskedBitmapBlock(Gradient(16), 8),
                                                MakeMaskedBitmapBlock(Gradient(16), 8),
                                                MakeBitmapBlock32(Gradient(32))};
  return blocks;
}

const std::vector<std::uint8_t>& Icon() {
  // Written once through WriteIconBlocks into an in-memory file system; the icon is whatever bytes
  // were stored under that name.
  static const std::vector<std::uint8_t> icon = [] {
    FaultyFileSystem files;
    EXPECT_EQ(WriteIconBlocks(files, "i.ico", Blocks()), IconWriteStatus::Written);
    return files.files.at("i.ico");
  }();
  return icon;
}

// The name is the icon's file name without its folder or last extension, so old.app keeps its
// inner dot. A size and depth met twice is numbered in order of appearance, while 16x16 at 32 bits
// stays unnumbered because its depth differs from the pair.
TEST(ExtractedImageNames, NameSizeAndDepthNumberedWhenTheyRepeat) {
  const auto facts = [](std::uint32_t side, std::uint16_t bits) {
    return PictureFacts{PictureFormat::Icon, side, side, bits, true};
  };
  EXPECT_EQ(ExtractedImageNames("/pics/old.app.ico",
                                {facts(16, 8), facts(32, 32), facts(16, 8), facts(16, 32)}),
            (std::vector<std::string>{"old.app-16x16-8-1.png", "old.app-32x32-32.png",
                                      "old.app-16x16-8-2.png", "old.app-16x16-32.png"}));
  EXPECT_EQ(ExtractedImageNames("cursor", {facts(256, 32)}),
            std::vector<std::string>{"cursor-256x256-32.png"});
}

TEST(ExtractIconImages, WritesEachImageAsAPngOfItsPixels) {
  struct Case {
    const char* folder;
    const char* prefix;
  };
  // An empty folder puts the images beside the icon, and a folder with or without its trailing
  // slash gives the same prefix.
  for (const Case c : {Case{"", "pics/app"}, Case{"out/", "out/app"}, Case{"out", "out/app"}}) {
    SCOPED_TRACE(c.folder);
    MemoryFileSystem files;
    files.AddFile("pics/app.ico", Icon());
    const ExtractionResult result = ExtractIconImages(files, "pics/app.ico", c.folder, false);
    ASSERT_TRUE(result.Succeeded());
    const std::string prefix = c.prefix;
    const std::vector<std::string> paths = {prefix + "-16x16-8-1.png", prefix + "-16x16-8-2.png",
                                            prefix + "-32x32-32.png"};
    EXPECT_EQ(result.written, paths);
    // Only the three PNGs are in written, so the extraction writes no other file.
    ASSERT_EQ(files.written.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const auto png = DecodePng(files.written.at(paths[i]));
      ASSERT_TRUE(png.has_value());
      // Paths follow directory order, so the i-th PNG must decode to the pixels of the i-th block.
      EXPECT_TRUE(*png == *IconBlockPixels(Blocks()[i].bytes));
    }
  }
}

// Only the 32-pixel name is taken, yet the refusal writes nothing at all, not even the two free
// 16-pixel names, and it reports the clashing path.
TEST(ExtractIconImages, AFileInTheWayStopsItUnlessForced) {
  const std::vector<std::uint8_t> old = {1, 2, 3};
  MemoryFileSystem files;
  files.AddFile("app.ico", Icon());
  files.AddFile("app-32x32-32.png", old);
  const ExtractionResult refused = ExtractIconImages(files, "app.ico", "", false);
  EXPECT_FALSE(refused.Succeeded());
  EXPECT_EQ(refused.existing, "app-32x32-32.png");
  EXPECT_TRUE(refused.written.empty());
  EXPECT_TRUE(files.written.empty());

  const ExtractionResult forced = ExtractIconImages(files, "app.ico", "", true);
  EXPECT_TRUE(forced.Succeeded());
  EXPECT_EQ(forced.written.size(), 3u);
  EXPECT_TRUE(files.written.contains("app-32x32-32.png"));
}

TEST(ExtractIconImages, SaysWhyAnIconCannotBeRead) {
  const std::vector<std::uint8_t> bitmap = {'B', 'M', 0, 0, 0, 0, 0, 0};
  // Dropping the last byte cuts the final image short, which must fail as Read rather than
  // NotPicture.
  std::vector<std::uint8_t> cut = Icon();
  cut.resize(cut.size() - 1);
  MemoryFileSystem files;
  files.AddFile("pic.bmp", bitmap);
  files.AddFile("cut.ico", cut);
  const std::pair<const char*, PictureError> cases[] = {
      {"missing.ico", PictureError::Open},
      {"pic.bmp", PictureError::NotPicture},
      {"cut.ico", PictureError::Read},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    const ExtractionResult result = ExtractIconImages(files, path, "", false);
    EXPECT_EQ(result.readError, error);
    EXPECT_TRUE(result.written.empty());
  }
  EXPECT_TRUE(files.written.empty());
}

// A file system on which the write of one path fails.
class OnePathFails : public MemoryFileSystem {
 public:
  explicit OnePathFails(std::string path) : m_path(std::move(path)) {}
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    // Only creating the chosen path fails; every other path is created as usual.
    if (path == m_path)
      return Unexpected(FaultyFileSystem::FailureOf(FaultyFileSystem::Fault::FailCreate));
    return MemoryFileSystem::CreateReplacing(path);
  }

 private:
  std::string m_path;
};

// The second image's name fails, so the first stays written and the 32-pixel image after it is
// never tried, as the single written file shows.
TEST(ExtractIconImages, AFailedWriteEndsItAndKeepsWhatWasWritten) {
  OnePathFails files("app-16x16-8-2.png");
  files.AddFile("app.ico", Icon());
  const ExtractionResult result = ExtractIconImages(files, "app.ico", "", false);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.written, std::vector<std::string>{"app-16x16-8-1.png"});
  EXPECT_EQ(result.failedPath, "app-16x16-8-2.png");
  EXPECT_EQ(result.writeFailure, FaultyFileSystem::FailureOf(FaultyFileSystem::Fault::FailCreate));
  EXPECT_EQ(files.written.size(), 1u);
}

TEST(ExtractIconImages, AStopEndsItBeforeTheNextImage) {
  MemoryFileSystem files;
  files.AddFile("app.ico", Icon());
  std::stop_source stop;
  // The stop is requested before the call, so it is reported through readError as Stopped and no
  // image is written.
  stop.request_stop();
  const ExtractionResult result = ExtractIconImages(files, "app.ico", "", false, stop.get_token());
  EXPECT_EQ(result.readError, PictureError::Stopped);
  EXPECT_TRUE(files.written.empty());
}

}  // namespace
}  // namespace orvalen::test
