// orvalen-cli, tested as a process: exit codes, files written, what it prints, and what
// outside readers make of its icons; its converter alone where a fault must be staged.
#include <gtest/gtest.h>

#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "cli/options.h"
#include "convert/texts.h"
#include "orvalen_version.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/support/recording_host.h"
#include "tests/unit/run_cli.h"

namespace orvalen {
namespace {

using Outcome = test::CliOutcome;
using test::RunCli;

std::vector<std::uint32_t> Gradient(int width, int height) {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px.push_back(static_cast<std::uint32_t>((x * 37) << 16 | (y * 23) << 8 | 0x40));
  return px;
}

class Cli : public ::testing::Test {
 protected:
  void Bitmap(const std::string& name, int width, int height) {
    test::WriteFile(dir.File(name), test::MakeBitmap(width, height, 24, Gradient(width, height)));
  }
  std::string List(const std::string& icon) {
    return test::CommandOutput("icotool -l '" + dir.File(icon) + "' 2>&1");
  }
  test::TempDir dir;
};

TEST_F(Cli, ConvertsOneBitmapWithTheGivenSizeAndDepth) {
  Bitmap("a.bmp", 40, 30);
  const Outcome o = RunCli("--size 32 --depth 24 --no-transparent a.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("a.bmp -> a.ico"), std::string::npos) << o.out;
  ASSERT_TRUE(std::filesystem::exists(dir.File("a.ico")));
  if (test::HasCommand("icotool")) {
    EXPECT_NE(List("a.ico").find("--width=32 --height=32 --bit-depth=24"), std::string::npos)
        << List("a.ico");
  }
}

TEST_F(Cli, ProposesTheSizeFromEachBitmap) {
  Bitmap("s16.bmp", 16, 16);
  Bitmap("s32.bmp", 32, 32);
  Bitmap("odd.bmp", 100, 20);
  const Outcome o = RunCli("-q s16.bmp s32.bmp odd.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out, "") << "--quiet prints no line per file";
  const struct {
    const char* icon;
    int size;
  } cases[] = {{"s16.ico", 16}, {"s32.ico", 32}, {"odd.ico", 48}};
  for (const auto& c : cases) {
    const auto icon = test::ReadFile(dir.File(c.icon));
    EXPECT_EQ(icon[6], c.size) << c.icon;
    EXPECT_EQ(LoadU16(&icon[6 + 6]), 8) << "8 bits by default";
    const std::size_t andRowBytes = c.size == 48 ? 8 : 4;
    const std::uint8_t topAndRow = icon[icon.size() - andRowBytes];  // stored last
    EXPECT_NE(topAndRow & 0x80, 0)
        << c.icon << ": the automatic mask makes the top-left pixel transparent";
  }
}

TEST_F(Cli, MultiWritesOneIconWithEveryImage) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) Bitmap(name, 16, 16);
  const Outcome o = RunCli("-m -o set.ico a.bmp b.bmp c.bmp d.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  const auto icon = test::ReadFile(dir.File("set.ico"));
  EXPECT_EQ(LoadU16(&icon[4]), 4);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.ico")));
  if (test::HasCommand("icotool")) {
    const std::string listing = List("set.ico");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << listing;
  }
  // Without --output the icon goes beside the last bitmap.
  std::filesystem::create_directory(dir.Path() / "sub");
  Bitmap("sub/e.bmp", 16, 16);
  EXPECT_EQ(RunCli("--multi a.bmp sub/e.bmp", dir.Path()).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub" / "multi_resource_icon.ico"));
}

// Names without an extension, of multi-byte characters, or in a dotted folder: the icon
// goes beside the bitmap with ".ico" added to its whole name.
TEST_F(Cli, NamesWithoutAnExtensionGetIcoAppended) {
  std::filesystem::create_directory(dir.Path() / "v1.2");
  for (const char* name : {"图片", "a", "v1.2/pic", "图片.BMP"}) Bitmap(name, 16, 16);
  const Outcome o = RunCli("-q 图片 a v1.2/pic", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  for (const char* icon : {"图片.ico", "a.ico", "v1.2/pic.ico"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / icon)) << icon;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 6)
      << "nothing else is written";
  EXPECT_EQ(RunCli("-q 图片.BMP", dir.Path()).status, 0);
  EXPECT_EQ(test::ReadFile(dir.File("图片.ico"))[6], 16);
}

TEST_F(Cli, FailuresAreReportedAndTheOthersStillConverted) {
  Bitmap("good.bmp", 16, 16);
  test::WriteFile(dir.File("bad.bmp"),
                  {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p', '!', '!', '!'});
  const Outcome o = RunCli("bad.bmp missing.bmp good.bmp", dir.Path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find(std::string("bad.bmp: ") + texts::kNotABitmap), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(std::string("missing.bmp: ") + texts::kOpenFileError), std::string::npos)
      << o.out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("good.ico")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("bad.ico")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ico")));
}

// A file layer that lets the converter's check of `lateFailure` through but refuses it
// when the conversion opens it again, as when the file is taken away in between.
// Opens a file for its signature and its headers, then fails when its pixels are read.
class FailsOnThirdOpen : public FileSystem {
 public:
  explicit FailsOnThirdOpen(std::string lateFailure) : m_lateFailure(std::move(lateFailure)) {}
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    if (path == m_lateFailure && m_opens++ > 1) return nullptr;
    return DefaultFileSystem().OpenRead(path);
  }
  std::unique_ptr<WritableFile> CreateReplacing(const std::string& path) override {
    return DefaultFileSystem().CreateReplacing(path);
  }

 private:
  std::string m_lateFailure;
  int m_opens = 0;
};

// When the last bitmap of a multi-image run fails to convert, the icon still holds the
// images converted before it, written where the last converted one lies.
TEST_F(Cli, MultiWritesTheConvertedImagesWhenTheLastOneFails) {
  std::filesystem::create_directory(dir.Path() / "sub");
  Bitmap("a.bmp", 16, 16);
  Bitmap("sub/b.bmp", 32, 32);
  Bitmap("c.bmp", 16, 16);
  cli::Options options;
  options.multi = true;
  options.bitmaps = {dir.File("a.bmp"), dir.File("sub/b.bmp"), dir.File("c.bmp")};
  FailsOnThirdOpen files(dir.File("c.bmp"));
  test::RecordingHost host;
  std::ostringstream out;
  EXPECT_EQ(cli::ConvertAll(options, host, out, files), 1);
  const std::string icon = dir.File("sub/multi_resource_icon.ico");
  EXPECT_NE(out.str().find("wrote " + icon + " with 2 image(s)"), std::string::npos) << out.str();
  const auto bytes = test::ReadFile(icon);
  ASSERT_GE(bytes.size(), 6u + 2 * 16);
  EXPECT_EQ(LoadU16(&bytes[4]), 2);
  EXPECT_EQ(bytes[6], 16);
  EXPECT_EQ(bytes[6 + 16], 32);
  EXPECT_FALSE(std::filesystem::exists(dir.File("multi_resource_icon.ico")));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, texts::kOpenFileError);
  EXPECT_EQ(host.messages[1].text, texts::kConversionFailed);
}

TEST_F(Cli, SixteenBitsShowsTheNoticeAndConverts) {
  Bitmap("a.bmp", 16, 16);
  const Outcome o = RunCli("-d 16 a.bmp", dir.Path());
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(texts::kSixteenBitWarning), std::string::npos) << o.out;
  EXPECT_EQ(LoadU16(&test::ReadFile(dir.File("a.ico"))[6 + 6]), 16);
}

TEST_F(Cli, UsageErrorsExitTwoWithAHint) {
  Bitmap("a.bmp", 16, 16);
  for (const char* args : {"", "--size 17 a.bmp", "-d 7 a.bmp", "-t 1,2 a.bmp",
                           "-t '1 2,3,4' a.bmp", "-t 1,2,3,4 a.bmp", "--bogus a.bmp",
                           "-o x.ico a.bmp a.bmp", "--size", "--stretch=yes a.bmp"}) {
    const Outcome o = RunCli(args, dir.Path());
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.out.find("--help"), std::string::npos) << args << ": " << o.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.ico")));
  EXPECT_EQ(RunCli("--help", dir.Path()).status, 0);
  EXPECT_EQ(RunCli("-V", dir.Path()).out, "orvalen-cli " ORVALEN_VERSION "\n");
}

TEST(CliOptions, ParsesTheInterface) {
  const auto r = cli::ParseOptions({"-s", "48", "--depth=24", "--no-stretch", "-t", "300,0, 7",
                                    "-m", "-o", "x.ico", "--", "-odd.bmp", "b.bmp"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.recipe.sizes, std::vector<std::uint32_t>{48});
  EXPECT_EQ(r.options.recipe.depth, 24);
  EXPECT_EQ(r.options.recipe.fit, FitMode::Crop);
  EXPECT_EQ(r.options.recipe.transparency.kind, TransparencyRule::Kind::Color);
  EXPECT_EQ(r.options.recipe.transparency.color, MakeRgb(300 & 0xFF, 0, 7))
      << "each number's low 8 bits";
  EXPECT_TRUE(r.options.multi);
  EXPECT_EQ(r.options.output, "x.ico");
  EXPECT_EQ(r.options.bitmaps, (std::vector<std::string>{"-odd.bmp", "b.bmp"}));
  EXPECT_EQ(cli::ParseOptions({"--transparent", "none", "a.bmp"}).options.recipe.transparency.kind,
            TransparencyRule::Kind::None);
}

// Every bitmap of the suite is converted or refused with the reader's message; nothing
// crashes (the sanitizer build runs this too).
TEST(CliSuite, EveryBitmapIsConvertedOrRefusedCleanly) {
  const auto suite = test::BmpSuiteDir();
  if (suite.empty()) GTEST_SKIP() << "../shared/corpus/bmpsuite is not beside this checkout";
  const bool judge = test::HasCommand("icotool");
  for (const auto& folder : {"good", "questionable", "bad", "related"}) {
    for (const auto& entry : std::filesystem::directory_iterator(suite / folder)) {
      test::TempDir dir;
      const std::string bmp = dir.File("in.bmp");
      std::filesystem::copy_file(entry.path(), bmp);
      const Outcome o = RunCli("-q in.bmp", dir.Path());
      SCOPED_TRACE(entry.path().string() + ": " + o.out);
      ASSERT_TRUE(o.status == 0 || o.status == 1) << "no crash";
      const bool written = std::filesystem::exists(dir.File("in.ico"));
      EXPECT_EQ(written, o.status == 0);
      if (o.status == 1) {
        EXPECT_NE(o.out.find("in.bmp: "), std::string::npos) << "the reader's message";
      }
      if (written && judge) {
        EXPECT_NE(
            test::CommandOutput("icotool -l '" + dir.File("in.ico") + "' 2>&1").find("--width=48"),
            std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace orvalen
