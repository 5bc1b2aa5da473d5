// orvalen-cli --extract and -d with several depths, tested as a process: the PNG files
// equal the images icotool takes out of the same icon, existing files are kept unless
// --force, and an icon of two depths per size is judged by the shared checker, icotool and
// ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/options.h"
#include "convert/masked_block.h"
#include "format/icon_block.h"
#include "format/icon_file_writer.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/faulty_file_system.h"
#include "tests/unit/run_cli.h"

namespace orvalen {
namespace {

using test::RunCli;

// Colour in both directions, a transparent disc in the middle.
RgbaImage Badge(std::uint32_t side) {
  // Red rises with x and green with y, so a flipped or mirrored extraction shows. Pixels strictly
  // inside a disc of radius side / 4 about the centre get alpha 0; for side 16 that is radius 4
  // about (8, 8).
  RgbaImage image(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* p = &image.Row(y)[x * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / side);
      p[1] = static_cast<std::uint8_t>(y * 255 / side);
      p[2] = 0x80;
      const double dx = x - side / 2.0, dy = y - side / 2.0;
      p[3] = dx * dx + dy * dy < side * side / 16.0 ? 0 : 255;
    }
  }
  return image;
}

class ExtractCli : public ::testing::Test {
 protected:
  // An old icon: 16, 32 and 48 pixels at 8 bits with AND masks, 32 pixels at 4 bits, and
  // a 48-pixel 32-bit image.
  void WriteOldIcon(const std::string& name) {
    // No fault is injected, so the icon is built in memory and its bytes are then copied to disk.
    // The block order sets the image order that the icotool names rely on.
    test::FaultyFileSystem files;
    const std::vector<IconBlock> blocks = {
        MakeMaskedBitmapBlock(Badge(16), 8), MakeMaskedBitmapBlock(Badge(32), 8),
        MakeMaskedBitmapBlock(Badge(48), 8), MakeMaskedBitmapBlock(Badge(32), 4),
        MakeBitmapBlock32(Badge(48))};
    ASSERT_EQ(WriteIconBlocks(files, "old.ico", blocks), IconWriteStatus::Written);
    test::WriteFile(dir.File(name), files.files.at("old.ico"));
  }
  RgbaImage PngAt(const std::filesystem::path& path) {
    // A PNG that does not decode is recorded as a failure and yields an empty image, so the size
    // assertions that follow stop the test.
    auto decoded = DecodePng(test::ReadFile(path.string()));
    EXPECT_TRUE(decoded.has_value()) << path;
    return decoded ? std::move(*decoded) : RgbaImage{};
  }
  test::TempDir dir;
};

TEST_F(ExtractCli, ThePngsEqualWhatIcotoolTakesOut) {
  if (!test::HasCommand("icotool")) GTEST_SKIP() << "icotool (icoutils) is not installed";
  WriteOldIcon("old.ico");
  // The folder does not exist yet: it is made.
  const auto ok = RunCli("--extract -o out old.ico", dir.Path());
  ASSERT_EQ(ok.status, 0) << ok.out;
  // Our files are named stem-WxH-bits.png, listed in the icon's image order.
  const char* names[] = {"old-16x16-8.png", "old-32x32-8.png", "old-48x48-8.png", "old-32x32-4.png",
                         "old-48x48-32.png"};
  std::filesystem::create_directory(dir.File("ref"));
  // icotool names each image old_<n>_<w>x<h>x<bits>.png, with n counting from 1 in file order.
  test::CommandOutput("cd '" + dir.Path().string() + "' && icotool -x -o ref old.ico 2>&1");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_NE(ok.out.find(std::string("old.ico -> out/") + names[i]), std::string::npos) << ok.out;
    const RgbaImage ours = PngAt(dir.Path() / "out" / names[i]);
    std::ostringstream theirName;
    // The text after the last '-' is the bits plus ".png", for example "8.png".
    theirName << "old_" << i + 1 << "_" << ours.Width() << "x" << ours.Height() << "x"
              << std::string(names[i]).substr(std::string(names[i]).rfind('-') + 1);
    const std::string theirs = theirName.str();  // old_1_16x16x8.png
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "ref" / theirs)) << theirs;
    const RgbaImage reference = PngAt(dir.Path() / "ref" / theirs);
    ASSERT_EQ(ours.Width(), reference.Width());
    ASSERT_EQ(ours.Height(), reference.Height());
    int differences = 0;
    // Four bytes per RGBA pixel. Pixels match when their alphas are equal and, unless both are
    // fully transparent, all four bytes are equal.
    for (std::size_t p = 0; p < ours.Pixels().size(); p += 4) {
      const auto a = ours.Pixels().subspan(p, 4), b = reference.Pixels().subspan(p, 4);
      // A transparent pixel's colour is nobody's business.
      const bool same = a[3] == b[3] && (a[3] == 0 || std::equal(a.begin(), a.end(), b.begin()));
      differences += same ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
  }
}

// A missing folder is made with every folder above it, as mkdir -p makes it; a file in its
// way is refused before any icon is read.
TEST_F(ExtractCli, MakesTheOutputFolderWithItsParents) {
  WriteOldIcon("old.ico");
  // Three missing levels under the working folder are all made.
  const auto deep = RunCli("--extract -o a/b/c old.ico", dir.Path());
  EXPECT_EQ(deep.status, 0) << deep.out;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "a" / "b" / "c" / "old-48x48-32.png"));

  test::WriteFile(dir.File("taken"), {'x'});
  const auto blocked = RunCli("--extract -o taken/out old.ico", dir.Path());
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.out.find("orvalen-cli: taken/out: cannot create the folder"), std::string::npos)
      << blocked.out;
  // -o names the blocking file itself here. The refusal must leave that one-byte file untouched.
  const auto chinese = RunCli("--extract -o taken old.ico", dir.Path(), test::kChineseRun);
  EXPECT_EQ(chinese.status, 1);
  EXPECT_NE(chinese.out.find("taken: 无法创建文件夹"), std::string::npos) << chinese.out;
  EXPECT_EQ(test::ReadFile(dir.File("taken")).size(), 1u);
}

TEST_F(ExtractCli, KeepsExistingFilesUnlessForced) {
  WriteOldIcon("old.ico");
  // One existing output halts the whole run before any file is written. Even old-16x16-8.png,
  // which comes earlier, must not appear.
  test::WriteFile(dir.File("old-48x48-32.png"), {'k', 'e', 'e', 'p'});
  const auto refused = RunCli("--extract old.ico", dir.Path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("old-48x48-32.png: already exists; nothing was written"),
            std::string::npos)
      << refused.out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("old-16x16-8.png")));
  EXPECT_EQ(test::ReadFile(dir.File("old-48x48-32.png")).size(), 4u);

  const auto forced = RunCli("--extract --force old.ico", dir.Path());
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_EQ(PngAt(dir.File("old-48x48-32.png")).Width(), 48u);
}

TEST_F(ExtractCli, SaysWhichFilesAreNoIconsAndTakesTheOthersApart) {
  WriteOldIcon("old.ico");
  test::WriteFile(dir.File("pic.bmp"), {'B', 'M', 1, 2, 3});
  // One unreadable file and one missing file make the status 1, but the readable icon is still
  // taken apart.
  const auto english = RunCli("--extract pic.bmp missing.ico old.ico", dir.Path());
  EXPECT_EQ(english.status, 1);
  EXPECT_NE(english.out.find("pic.bmp: not an icon this program can read"), std::string::npos)
      << english.out;
  EXPECT_NE(english.out.find("missing.ico: cannot open the file"), std::string::npos)
      << english.out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("old-48x48-32.png")));
  const auto chinese = RunCli("--extract pic.bmp", dir.Path(), test::kChineseRun);
  EXPECT_NE(chinese.out.find("pic.bmp: 不是本程序认可的图标文件"), std::string::npos)
      << chinese.out;
}

TEST(DepthOptions, SeveralDepthsAndTheOptionsOfExtract) {
  struct Case {
    std::vector<std::string> args;
    std::uint16_t depth;
    std::vector<std::uint16_t> more;
    bool error;
  };
  // The first listed depth goes to depth and the rest go, in order, to moreDepths. A repeated
  // depth, a depth of 7, a trailing comma, --force without --extract, --extract with --list, and
  // --extract without files are each an error.
  const Case cases[] = {
      {{"-d", "32,8", "a.png"}, 32, {8}, false},
      {{"-d8,4,32", "a.png"}, 8, {4, 32}, false},
      {{"--preset", "windows", "--depth=32,8", "a.png"}, 32, {8}, false},
      {{"-d", "32", "a.png"}, 32, {}, false},
      {{"-d", "32,32", "a.png"}, 0, {}, true},
      {{"-d", "32,7", "a.png"}, 0, {}, true},
      {{"-d", "32,", "a.png"}, 0, {}, true},
      {{"--force", "a.ico"}, 0, {}, true},
      {{"--extract", "--list", "a.ico"}, 0, {}, true},
      {{"--extract"}, 0, {}, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const cli::ParseResult r = cli::ParseOptions(c.args);
    EXPECT_EQ(!r.error.empty(), c.error) << r.error;
    if (c.error) continue;
    EXPECT_EQ(r.options.recipe.depth, c.depth);
    EXPECT_EQ(r.options.recipe.moreDepths, c.more);
  }
  const cli::ParseResult extract =
      cli::ParseOptions({"--extract", "--force", "-o", "out", "a.ico", "b.ico"});
  ASSERT_TRUE(extract.error.empty()) << extract.error;
  EXPECT_TRUE(extract.options.extract && extract.options.force);
  EXPECT_EQ(extract.options.output, "out");
}

TEST(DepthsCli, ThirtyTwoAndEightBitsGiveEachSizeTwiceTheDeeperFirst) {
  test::TempDir dir;
  test::WriteFile(dir.File("badge.png"), MakePngBlock(Badge(64)).bytes);
  const auto o = RunCli("--preset windows -d 32,8 badge.png", dir.Path());
  ASSERT_EQ(o.status, 0) << o.out;
  // The windows preset's eight sizes, each given twice. The image list must hold 16 entries, 32
  // bits before 8 at every size.
  EXPECT_NE(o.out.find("256,64,48,40,32,24,20,16, 32+8 bits"), std::string::npos) << o.out;
  const auto icon = test::ReadFile(dir.File("badge.ico"));
  const IconReport report = InspectIcon(icon);
  ASSERT_FALSE(report.Broken());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> listed;
  for (const IconImageReport& image : report.images)
    listed.push_back({image.width, image.bitCount});
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {256, 32}, {256, 8}, {64, 32}, {64, 8}, {48, 32}, {48, 8}, {40, 32}, {40, 8},
      {32, 32},  {32, 8},  {24, 32}, {24, 8}, {20, 32}, {20, 8}, {16, 32}, {16, 8}};
  EXPECT_EQ(listed, expected);

  const std::filesystem::path checker =
      std::filesystem::path(ORVALEN_SHARED_DIR) / "tools" / "check_ico.py";
  // Skipping comes only after the icon's own checks have run.
  if (!std::filesystem::exists(checker) || !test::HasCommand("icotool") ||
      !test::HasCommand("identify"))
    GTEST_SKIP() << "../shared/tools/check_ico.py, icotool or ImageMagick is missing";
  const std::string path = dir.File("badge.ico");
  // "echo rc=$?" appends the checker's exit status, so "rc=0" means the strict check passed.
  EXPECT_NE(test::CommandOutput("python3 '" + checker.string() + "' --strict '" + path +
                                "' 2>&1; echo rc=$?")
                .find("rc=0"),
            std::string::npos);
  const std::string icotool = test::CommandOutput("icotool -l '" + path + "' 2>&1");
  // icotool -l prints one line per image; identify is counted the same way below.
  EXPECT_EQ(std::count(icotool.begin(), icotool.end(), '\n'), 16) << icotool;
  EXPECT_NE(icotool.find("--width=16 --height=16 --bit-depth=8"), std::string::npos) << icotool;
  const std::string magick = test::CommandOutput("identify '" + path + "' 2>&1");
  EXPECT_EQ(std::count(magick.begin(), magick.end(), '\n'), 16) << magick;
}

}  // namespace
}  // namespace orvalen
