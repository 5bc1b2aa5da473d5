// orvalen-cli, tested as a process: exit codes, files written, what it prints, and what
// outside readers make of its icons; its converter alone where a fault must be staged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// Builds width × height pixels row by row, top row first, as 0xRRGGBB with red from x*37, green
// from y*23 and blue fixed at 0x40, so neighbouring pixels differ; for x = 2, y = 1 the pixel is
// (74 << 16) | (23 << 8) | 0x40 = 0x4A1740.
std::vector<std::uint32_t> Gradient(int width, int height) {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px.push_back(static_cast<std::uint32_t>((x * 37) << 16 | (y * 23) << 8 | 0x40));
  return px;
}

// Each test gets its own temporary folder, which is also the working directory handed to RunCli,
// so bitmaps and icons are named relative to it.
class Cli : public ::testing::Test {
 protected:
  // Writes a 24-bit bitmap of the gradient under `name` inside the test's folder; `name` may
  // include a subfolder that already exists.
  void Bitmap(const std::string& name, int width, int height) {
    test::WriteFile(dir.File(name), test::MakeBitmap(width, height, 24, Gradient(width, height)));
  }
  std::string List(const std::string& icon) {
    // The path is wrapped in single quotes for the shell, and stderr is folded into the result so
    // that icotool's complaints show in a failed expectation.
    return test::CommandOutput("icotool -l '" + dir.File(icon) + "' 2>&1");
  }
  test::TempDir dir;
};

TEST_F(Cli, ConvertsOneBitmapWithTheGivenSizeAndDepth) {
  Bitmap("a.bmp", 40, 30);
  // --no-transparent leaves out the mask choice, so only the given size and depth should appear in
  // icotool's listing.
  const Outcome o = RunCli("--size 32 --depth 24 --no-transparent a.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("a.bmp -> a.ico"), std::string::npos) << o.out;
  ASSERT_TRUE(std::filesystem::exists(dir.File("a.ico")));
  // The icon's existence is checked before this skip, so the conversion itself is still tested on
  // machines without icotool.
  if (!test::HasCommand("icotool")) GTEST_SKIP() << "icotool is missing: the icon is not listed";
  EXPECT_NE(List("a.ico").find("--width=32 --height=32 --bit-depth=24"), std::string::npos)
      << List("a.ico");
}

TEST_F(Cli, ProposesTheSizeFromEachBitmap) {
  Bitmap("s16.bmp", 16, 16);
  Bitmap("s32.bmp", 32, 32);
  // A 100 × 20 bitmap matches no icon size, so the size the converter picks for it shows up in the
  // icon.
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
    // Byte 6 is the width byte of the first directory entry, which follows the 6-byte header.
    EXPECT_EQ(icon[6], c.size) << c.icon;
    // Offset 12 is the first entry's bit count: width, height, colour count and reserved take 4
    // bytes, planes 2, then the bit count.
    EXPECT_EQ(LoadU16(&icon[6 + 6]), 8) << "8 bits by default";
    // Mask rows are padded to 4 bytes: 48 pixels need 6 bytes, padded to 8; 16 or 32 pixels need 2
    // or 4, padded to 4.
    const std::size_t andRowBytes = c.size == 48 ? 8 : 4;
    const std::uint8_t topAndRow = icon[icon.size() - andRowBytes];  // stored last
    // 0x80 is the leftmost pixel's bit in the row's first byte, and a set bit marks it
    // transparent.
    EXPECT_NE(topAndRow & 0x80, 0)
        << c.icon << ": the automatic mask makes the top-left pixel transparent";
  }
}

TEST_F(Cli, MultiWritesOneIconWithEveryImage) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) Bitmap(name, 16, 16);
  const Outcome o = RunCli("-m -o set.ico a.bmp b.bmp c.bmp d.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  const auto icon = test::ReadFile(dir.File("set.ico"));
  // The header's count at offset 4 must equal the number of bitmaps given.
  EXPECT_EQ(LoadU16(&icon[4]), 4);
  // With --multi, no icon is written per bitmap.
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.ico")));
  // Without --output the icon goes beside the last bitmap.
  std::filesystem::create_directory(dir.Path() / "sub");
  Bitmap("sub/e.bmp", 16, 16);
  EXPECT_EQ(RunCli("--multi a.bmp sub/e.bmp", dir.Path()).status, 0);
  // The default name is multi_resource_icon.ico, placed in the last bitmap's folder (sub) and not
  // in the first one's.
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub" / "multi_resource_icon.ico"));
  if (!test::HasCommand("icotool")) GTEST_SKIP() << "icotool is missing: set.ico is not listed";
  const std::string listing = List("set.ico");
  // icotool prints one line per image, so four images give four newlines.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << listing;
}

// Names without an extension, of multi-byte characters, or in a dotted folder: the icon
// goes beside the bitmap with ".ico" added to its whole name.
TEST_F(Cli, NamesWithoutAnExtensionGetIcoAppended) {
  // The dot in the folder name "v1.2" must not be taken as the start of an extension for "pic".
  std::filesystem::create_directory(dir.Path() / "v1.2");
  // 图片.BMP is written now but converted only in the second run, so the first run's count below
  // includes it as an input only.
  for (const char* name : {"图片", "a", "v1.2/pic", "图片.BMP"}) Bitmap(name, 16, 16);
  const Outcome o = RunCli("-q 图片 a v1.2/pic", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  for (const char* icon : {"图片.ico", "a.ico", "v1.2/pic.ico"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / icon)) << icon;
  }
  // The folder holds 图片, a, 图片.BMP and v1.2 as inputs, plus 图片.ico and a.ico; v1.2/pic.ico lies
  // inside v1.2. That makes 6.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 6)
      << "nothing else is written";
  // The upper-case .BMP run must succeed, and 图片.ico must still hold a 16-pixel image afterwards.
  EXPECT_EQ(RunCli("-q 图片.BMP", dir.Path()).status, 0);
  EXPECT_EQ(test::ReadFile(dir.File("图片.ico"))[6], 16);
}

TEST_F(Cli, FailuresAreReportedAndTheOthersStillConverted) {
  Bitmap("good.bmp", 16, 16);
  // Fifteen text bytes with no bitmap signature; missing.bmp is never created.
  test::WriteFile(dir.File("bad.bmp"),
                  {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p', '!', '!', '!'});
  // Run under a Chinese locale so that the reasons printed can be compared with the engine's own
  // texts.
  const Outcome o = RunCli("bad.bmp missing.bmp good.bmp", dir.Path(), test::kChineseRun);
  // One failed input is enough for status 1, yet good.bmp is still converted after the two
  // failures.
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
  // Only opens of `lateFailure` are counted; every other path goes straight to the default file
  // layer.
  explicit FailsOnThirdOpen(std::string lateFailure) : m_lateFailure(std::move(lateFailure)) {}
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    // The count rises only when the path matches: opens 0 and 1 pass, open 2 and every later one
    // return nullptr.
    if (path == m_lateFailure && m_opens++ > 1) return nullptr;
    return DefaultFileSystem().OpenRead(path);
  }
  // Writes go to the real disk, so the icon can be read back from the test's folder.
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    return DefaultFileSystem().CreateReplacing(path);
  }
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    return DefaultFileSystem().IdentityOf(path);
  }

 private:
  std::string m_lateFailure;
  // Starts at 0 and is never reset, so one instance fails only one conversion sequence of that
  // file.
  int m_opens = 0;
};

// When the last bitmap of a multi-image run fails to convert, the icon still holds the
// images converted before it, written where the last converted one lies.
TEST_F(Cli, MultiWritesTheConvertedImagesWhenTheLastOneFails) {
  std::filesystem::create_directory(dir.Path() / "sub");
  Bitmap("a.bmp", 16, 16);
  Bitmap("sub/b.bmp", 32, 32);
  Bitmap("c.bmp", 16, 16);
  // Options are filled in directly rather than parsed, so ConvertAll can be given the
  // fault-staging file layer.
  cli::Options options;
  options.multi = true;
  options.bitmaps = {dir.File("a.bmp"), dir.File("sub/b.bmp"), dir.File("c.bmp")};
  FailsOnThirdOpen files(dir.File("c.bmp"));
  test::RecordingHost host;
  std::ostringstream out;
  // Status 1 because c.bmp fails, even though an icon is still written.
  EXPECT_EQ(cli::ConvertAll(options, host, out, files), 1);
  // The icon is placed beside sub/b.bmp, the last bitmap that converted, not beside c.bmp.
  const std::string icon = dir.File("sub/multi_resource_icon.ico");
  EXPECT_NE(out.str().find("wrote " + icon + " with 2 image(s)"), std::string::npos) << out.str();
  const auto bytes = test::ReadFile(icon);
  // Room for the 6-byte header and two 16-byte directory entries.
  ASSERT_GE(bytes.size(), 6u + 2 * 16);
  EXPECT_EQ(LoadU16(&bytes[4]), 2);
  EXPECT_EQ(bytes[6], 16);
  // The entries keep input order: a.bmp's 16 first, then b.bmp's 32 at the second entry's width
  // byte.
  EXPECT_EQ(bytes[6 + 16], 32);
  // Nothing is written in the folder that holds c.bmp and a.bmp.
  EXPECT_FALSE(std::filesystem::exists(dir.File("multi_resource_icon.ico")));
  // The host records the failed open of c.bmp first, then the conversion failure.
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, texts::kOpenFileError);
  EXPECT_EQ(host.messages[1].text, texts::kConversionFailed);
}

TEST_F(Cli, SixteenBitsShowsTheNoticeAndConverts) {
  Bitmap("a.bmp", 16, 16);
  // -d 16 prints the notice and still converts; the status and the 16 stored as the first entry's
  // bit count are both checked.
  const Outcome o = RunCli("-d 16 a.bmp", dir.Path(), test::kChineseRun);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(texts::kSixteenBitWarning), std::string::npos) << o.out;
  EXPECT_EQ(LoadU16(&test::ReadFile(dir.File("a.ico"))[6 + 6]), 16);
}

TEST_F(Cli, UsageErrorsExitTwoWithAHint) {
  Bitmap("a.bmp", 16, 16);
  // Each case breaks a different rule: no arguments, a size not offered, a depth not offered, two
  // numbers, a space inside a number list, four numbers, an unknown option, one output for two
  // bitmaps, a missing value, and a value given to a flag.
  for (const char* args : {"", "--size 17 a.bmp", "-d 7 a.bmp", "-t 1,2 a.bmp",
                           "-t '1 2,3,4' a.bmp", "-t 1,2,3,4 a.bmp", "--bogus a.bmp",
                           "-o x.ico a.bmp a.bmp", "--size", "--stretch=yes a.bmp"}) {
    const Outcome o = RunCli(args, dir.Path());
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.out.find("--help"), std::string::npos) << args << ": " << o.out;
  }
  // No usage error converts anything, not even the cases that name a.bmp.
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.ico")));
  EXPECT_EQ(RunCli("--help", dir.Path()).status, 0);
  // -V prints exactly the name, the version and a newline.
  EXPECT_EQ(RunCli("-V", dir.Path()).out, "orvalen-cli " ORVALEN_VERSION "\n");
}

// Every line of a run is in one language: English, or Chinese under a zh locale (LC_ALL,
// then LC_MESSAGES, then LANG); the engine's messages are its own texts in Chinese.
TEST_F(Cli, EachRunSpeaksOneLanguage) {
  Bitmap("a.bmp", 16, 16);
  // A 6-byte icon header with reserved 0, type 1 and image count 0.
  test::WriteFile(dir.File("broken.ico"), std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0});
  const struct {
    const char* arguments;
    const char* english;
    const char* chinese;
  } cases[] = {
      {"--bogus a.bmp", "orvalen-cli: unknown option '--bogus'\nTry 'orvalen-cli --help'.\n",
       "orvalen-cli: 未知选项 '--bogus'\n请试试 'orvalen-cli --help'。\n"},
      {"", "orvalen-cli: no picture given\n", "orvalen-cli: 没有给出图片\n"},
      {"--fit=fill a.bmp", "--fit takes pad, stretch or crop, not 'fill'",
       "--fit 只接受 pad、stretch 或 crop, 而不是 'fill'"},
      {"missing.bmp", "missing.bmp: cannot open the file\n", "missing.bmp: 打开文件错误\n"},
      {"-d 16 a.bmp", "warning: avoid 16 bits", texts::kSixteenBitWarning},
      {"-s 32 a.bmp", "a.bmp -> a.ico (32x32, 8 bits)\n", "a.bmp -> a.ico (32x32, 8 位)\n"},
      {"--list broken.ico", "broken.ico: broken: the icon holds no images\n",
       "broken.ico: 损坏: 图标中没有图像\n"},
      {"--help", "--palette adaptive|stock", "用法: orvalen-cli [选项] 图片..."},
  };
  // Every byte must be below 0x80, so any UTF-8 Chinese character fails the check.
  const auto ascii = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  for (const auto& c : cases) {
    const Outcome english = RunCli(c.arguments, dir.Path());
    EXPECT_NE(english.out.find(c.english), std::string::npos) << c.arguments << ": " << english.out;
    EXPECT_TRUE(ascii(english.out)) << c.arguments << ": no Chinese in English\n" << english.out;
    // Three ways to ask for Chinese: the standard Chinese run, LC_MESSAGES with an empty LC_ALL
    // and LANG=C, and LANG alone with the other two empty.
    for (const char* locale : {test::kChineseRun, "LC_ALL= LC_MESSAGES=zh_TW.UTF-8 LANG=C",
                               "LC_ALL= LC_MESSAGES= LANG=zh_CN"}) {
      const Outcome chinese = RunCli(c.arguments, dir.Path(), locale);
      EXPECT_NE(chinese.out.find(c.chinese), std::string::npos)
          << c.arguments << " with " << locale << ": " << chinese.out;
    }
  }
  // LC_ALL=de_DE is not Chinese and outranks LANG=zh_CN, so the help must be all ASCII.
  EXPECT_TRUE(ascii(RunCli("--help", dir.Path(), "LC_ALL=de_DE LANG=zh_CN").out))
      << "LC_ALL comes first";
}

// A failed write names the icon, what failed and the system's reason, in the run's
// language, never the box that says the icon was saved; the picture's exit status is 1.
TEST_F(Cli, AFailedWriteSaysWhichFileAndWhy) {
  Bitmap("a.bmp", 16, 16);
  // A folder named folder.ico makes every write to that name fail as not a regular file.
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder.ico")));
  const struct {
    const char* arguments;
    const char* locale;
    const char* line;
  } cases[] = {
      {"a.bmp -o folder.ico", test::kEnglishRun,
       "folder.ico: cannot write: not a regular file; nothing was changed\n"},
      {"-d 32 a.bmp -o folder.ico", test::kChineseRun,
       "folder.ico: 无法写入: 不是普通文件; 未做任何改动\n"},
      {"-m a.bmp -o missing/x.ico", test::kEnglishRun,
       "missing/x.ico: cannot write: no such file or directory; nothing was changed\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunCli(c.arguments, dir.Path(), c.locale);
    EXPECT_EQ(o.status, 1) << c.arguments;
    EXPECT_NE(o.out.find(c.line), std::string::npos) << c.arguments << ": " << o.out;
    // The Chinese "icon saved" text must never appear, even in an English run.
    EXPECT_EQ(o.out.find("图标已保存"), std::string::npos) << c.arguments << ": " << o.out;
  }
  // The failed writes leave the folder exactly as it was: still empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.ico")));
}

// Short options join as getopt joins them: a value right after its letter, letters that
// take none after one dash.
TEST(CliOptions, JoinedShortOptionsAreTheSeparateOnes) {
  // "-qms32,16" sets q and m, then s takes the rest "32,16"; "-d8", "-tnone" and "-ox.ico" work
  // the same way.
  const auto joined = cli::ParseOptions({"-qms32,16", "-d8", "-tnone", "-ox.ico", "a.bmp"});
  const auto apart = cli::ParseOptions(
      {"-q", "-m", "-s", "32,16", "-d", "8", "-t", "none", "-o", "x.ico", "a.bmp"});
  ASSERT_EQ(joined.error, "");
  EXPECT_TRUE(joined.options.quiet && joined.options.multi);
  EXPECT_EQ(joined.options.recipe.sizes, apart.options.recipe.sizes);
  EXPECT_EQ(joined.options.recipe.depth, 8);
  EXPECT_EQ(joined.options.recipe.transparency.kind, TransparencyRule::Kind::None);
  EXPECT_EQ(joined.options.output, "x.ico");
  EXPECT_EQ(joined.options.bitmaps, std::vector<std::string>{"a.bmp"});
  // After "--", "-qm" is a picture name, not options.
  EXPECT_EQ(cli::ParseOptions({"--", "-qm"}).options.bitmaps, std::vector<std::string>{"-qm"});
  // Options before the bad letter are accepted; the error names only "-x".
  EXPECT_EQ(cli::ParseOptions({"-qx", "a.bmp"}).error, "unknown option '-x'");
  EXPECT_EQ(cli::ParseOptions({"-d"}).error, "-d needs a value");
}

// A value is taken as getopt_long takes it: the rest of a letter's argument, or the next
// argument whole, whatever it begins with; a bad value is named whole in the error.
TEST(CliOptions, ValuesAreTakenWholeWhateverTheyBeginWith) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: parsed, with the fields below
    std::string output;
    std::vector<std::uint32_t> sizes;
    std::vector<std::string> pictures;
  };
  // The fixed start of every size error; each case adds the rejected value in quotes.
  const std::string sizes =
      "--size takes sizes from 16 20 24 32 40 48 64 72 96 128 256, "
      "comma-separated, not ";
  const Case cases[] = {
      {{"-o-icon.ico", "a.png"}, "", "-icon.ico", {}, {"a.png"}},
      {{"-o", "-icon.ico", "a.png"}, "", "-icon.ico", {}, {"a.png"}},
      {{"--output", "-icon.ico", "a.png"}, "", "-icon.ico", {}, {"a.png"}},
      {{"--output=-icon.ico", "a.png"}, "", "-icon.ico", {}, {"a.png"}},
      {{"-qo", "-m", "a.png"}, "", "-m", {}, {"a.png"}},
      {{"-o", "--", "a.png"}, "", "--", {}, {"a.png"}},
      {{"-s16", "a.png"}, "", "", {16}, {"a.png"}},
      {{"-qs", "48,16", "-", "b.png"}, "", "", {48, 16}, {"-", "b.png"}},
      {{"a.png", "-s", "32", "b.png"}, "", "", {32}, {"a.png", "b.png"}},
      {{"-s", "-16", "a.png"}, sizes + "'-16'", "", {}, {}},
      {{"-s-16", "a.png"}, sizes + "'-16'", "", {}, {}},
      {{"--size", "-16", "a.png"}, sizes + "'-16'", "", {}, {}},
      {{"-d", "-8", "a.png"},
       "--depth takes 4, 8, 16, 24 or 32, or several comma-separated, not '-8'",
       "",
       {},
       {}},
      {{"-t", "-1,0,0", "a.png"},
       "--transparent takes auto, none or R,G,B, not '-1,0,0'",
       "",
       {},
       {}},
      {{"-o", "", "a.png"}, "--output needs a file name", "", {}, {}},
      {{"-s"}, "-s needs a value", "", {}, {}},
      {{"--output"}, "--output needs a value", "", {}, {}},
      {{"--quiet=yes", "a.png"}, "--quiet takes no value", "", {}, {}},
      {{"--sizes=16", "a.png"}, "unknown option '--sizes=16'", "", {}, {}},
      {{"-mqz", "a.png"}, "unknown option '-z'", "", {}, {}},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const cli::ParseResult r = cli::ParseOptions(c.args);
    EXPECT_EQ(r.error, c.error) << shown;
    // When an error is expected, the parsed fields are not compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(r.options.output, c.output) << shown;
    EXPECT_EQ(r.options.recipe.sizes, c.sizes) << shown;
    EXPECT_EQ(r.options.bitmaps, c.pictures) << shown;
  }
}

TEST_F(Cli, JoinedShortOptionsConvert) {
  Bitmap("a.bmp", 40, 30);
  // Joined short options must convert exactly as the separate ones do.
  const Outcome o = RunCli("-s32 -d24 -tnone a.bmp", dir.Path());
  EXPECT_EQ(o.status, 0) << o.out;
  // A 40 × 30 bitmap turned into a 32 × 32 image is reported as stretched.
  EXPECT_NE(o.out.find("a.bmp -> a.ico (32x32, 24 bits, stretched)"), std::string::npos) << o.out;
}

TEST(CliOptions, ParsesTheInterface) {
  // "300,0, 7" tests a number above 255 and a space after a comma; "-odd.bmp" after "--" is a
  // picture.
  const auto r = cli::ParseOptions({"-s", "48", "--depth=24", "--no-stretch", "-t", "300,0, 7",
                                    "-m", "-o", "x.ico", "--", "-odd.bmp", "b.bmp"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.recipe.sizes, std::vector<std::uint32_t>{48});
  EXPECT_EQ(r.options.recipe.depth, 24);
  // --no-stretch gives FitMode::Copy.
  EXPECT_EQ(r.options.recipe.fit, FitMode::Copy);
  EXPECT_EQ(r.options.recipe.transparency.kind, TransparencyRule::Kind::Color);
  // 300 & 0xFF is 44, so the colour is (44, 0, 7).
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
  // The corpus is optional, so its absence skips the test rather than failing it.
  if (suite.empty()) GTEST_SKIP() << "../shared/corpus/bmpsuite is not beside this checkout";
  const bool judge = test::HasCommand("icotool");
  // All four folders of the corpus are run, including the bad ones.
  for (const auto& folder : {"good", "questionable", "bad", "related"}) {
    for (const auto& entry : std::filesystem::directory_iterator(suite / folder)) {
      // A fresh folder for each file, so an icon from the previous file can never satisfy the
      // check below.
      test::TempDir dir;
      const std::string bmp = dir.File("in.bmp");
      std::filesystem::copy_file(entry.path(), bmp);
      const Outcome o = RunCli("-q in.bmp", dir.Path());
      SCOPED_TRACE(entry.path().string() + ": " + o.out);
      // Any status other than 0 or 1, such as a signal, counts as a crash and stops the test.
      ASSERT_TRUE(o.status == 0 || o.status == 1) << "no crash";
      const bool written = std::filesystem::exists(dir.File("in.ico"));
      // An icon is written exactly when the run succeeds.
      EXPECT_EQ(written, o.status == 0);
      if (o.status == 1) {
        EXPECT_NE(o.out.find("in.bmp: "), std::string::npos) << "the reader's message";
      }
      if (written && judge) {
        // Every icon written from the corpus is expected to list a 48-pixel width.
        EXPECT_NE(
            test::CommandOutput("icotool -l '" + dir.File("in.ico") + "' 2>&1").find("--width=48"),
            std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace orvalen
