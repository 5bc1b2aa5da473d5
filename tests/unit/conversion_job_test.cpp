/*
 * Drives PressConvert through a fixture that holds a temporary folder, two recording hosts, a file
 * system that can be made to fail and wraps the default one, an icon builder and the dialog's job
 * members. Each job test sets the members for single or multi-image mode, calls Run once per
 * bitmap, and checks the end code, the messages on each host, which files the folder holds and the
 * bytes of the icon written. Pure helpers are checked without files: the recipe the controls make,
 * typed-colour parsing, icon paths, and WriteUnwrittenImages for a batch that ends without its
 * last job writing.
 */
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "base/decimal_text.h"
#include "convert/conversion_job.h"
#include "convert/texts.h"
#include "dialog_model/options_rules.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::FaultyFileSystem;
using test::ShownMessage;

// A 4x4 24-bit bitmap: white with a red pixel, top-left white.
std::vector<std::uint8_t> SmallBitmap() {
  std::vector<std::uint32_t> px(16, 0xFFFFFF);
  // Four pixels per row, listed top row first, so index 5 is the second pixel of the second row.
  px[5] = 0xFF0000;
  return test::MakeBitmap(4, 4, 24, px);
}

// Position 3 gives 24 bits and position 1 gives 8 (see the recipe test). A size other than 16, 32
// or 48 checks no box, which makes RecipeFrom return nothing.
OptionsControls Controls(int depth = 3, int size = 16) {
  OptionsControls c;
  c.depthPosition = depth;
  c.size16 = size == 16;
  c.size32 = size == 32;
  c.size48 = size == 48;
  c.transparent = true;
  c.autoMask = true;
  return c;
}

// One job's world: a folder with bitmaps, the batch's set, the dialog's members.
struct JobFixture {
  test::TempDir dir;
  test::RecordingHost readerHost;  // the reader's boxes (no owner)
  test::RecordingHost dialogHost;  // the job's own boxes (owned by the dialog)
  // Every read and write goes through this wrapper, so Inject can make later file creation fail.
  FaultyFileSystem files{&DefaultFileSystem()};
  // The builder reports its read errors to readerHost and does its file work through files, so
  // reader messages and job messages land on different hosts.
  CIconBuilder builder{readerHost, files};
  IconSet set;
  ConversionJobMembers members;

  explicit JobFixture(bool multi = false) {
    // The job puts its converted images into set through this pointer, and the tests read width
    // and bit count back from there.
    members.m_iconSet = &set;
    members.m_multiResource = multi;
  }
  std::string Bitmap(const std::string& name) {
    const std::string path = dir.File(name);
    test::WriteFile(path, SmallBitmap());
    return path;
  }
  // The job may rewrite m_path; in multi-image mode it becomes the bitmap's folder, so each call
  // sets it again.
  int Run(const OptionsControls& controls, const std::string& path) {
    members.m_path = path;
    return PressConvert(controls, members, builder, dialogHost);
  }
  // Checks the real folder directly, not through the fault-injecting wrapper.
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.Path() / name); }
  std::vector<std::uint8_t> Icon(const std::string& name) const {
    return test::ReadFile(dir.File(name));
  }
};

TEST(ConversionJob, SingleImageWritesBesideTheBitmapAndEndsConverted) {
  JobFixture f;
  EXPECT_EQ(f.Run(Controls(1, 32), f.Bitmap("sun.bmp")), kEndConverted);
  const auto icon = f.Icon("sun.ico");
  // The ICO layout adds up to 6 header bytes, one 16-byte directory entry, and a 32x32 8-bit
  // image: 40 header bytes, 1024 palette bytes, 1024 pixel bytes and 128 mask bytes, 2216 in all.
  EXPECT_EQ(icon.size(), 6u + 16 + 2216);
  EXPECT_EQ(f.set.images[0].bitCount, 8u) << "the trackbar's position 1";
  EXPECT_EQ(f.members.m_path, f.dir.File("sun.bmp")) << "single-image mode keeps the path";
  EXPECT_TRUE(f.readerHost.messages.empty());
  EXPECT_TRUE(f.dialogHost.messages.empty());
}

TEST(ConversionJob, EndCodesAndMessages) {
  // The long text is the short text with one more line; single-image failures show the short one,
  // and multi-image failures show the long one.
  const std::string shortBox0 = "图标已保存，发生错误!\n恢复参数是:0";
  const std::string longBox0 = shortBox0 + "\n如果你认为这是一个错误，请报告给我们.";
  const ShownMessage warning{texts::kSixteenBitWarning, texts::kWarningCaption,
                             MessageKind::Warning};
  struct Case {
    const char* name;
    bool multi;
    bool isLast;
    int depth;
    bool bitmapExists;
    FaultyFileSystem::Fault fault;
    int endCode;
    std::vector<ShownMessage> dialogMessages;
    const char* readerMessage;  // or null
    const char* written;        // file that must exist afterwards, or null
  };
  // Position 2 shows the 16-bit warning on the dialog host before the bitmap is read. So an
  // unreadable bitmap gets both the warning and the reader's open error. A failed write cancels a
  // single job, but a multi-image job still ends converted.
  const Case cases[] = {
      {"16-bit notice, then converted",
       false,
       false,
       2,
       true,
       FaultyFileSystem::Fault::None,
       kEndConverted,
       {warning},
       nullptr,
       "in.ico"},
      {"16-bit notice before an unreadable bitmap",
       false,
       false,
       2,
       false,
       FaultyFileSystem::Fault::None,
       kEndCancelled,
       {warning},
       texts::kOpenFileError,
       nullptr},
      {"single write fails",
       false,
       false,
       1,
       true,
       FaultyFileSystem::Fault::FailCreate,
       kEndCancelled,
       {{shortBox0, texts::kErrorCaption, MessageKind::Error}},
       nullptr,
       nullptr},
      {"multi write fails on the last",
       true,
       true,
       1,
       true,
       FaultyFileSystem::Fault::FailCreate,
       kEndConverted,
       {{longBox0, texts::kErrorCaption, MessageKind::Error}},
       nullptr,
       nullptr},
      {"unreadable bitmap writes nothing",
       false,
       false,
       1,
       false,
       FaultyFileSystem::Fault::None,
       kEndCancelled,
       {},
       texts::kOpenFileError,
       nullptr},
      {"multi, not the last: nothing written",
       true,
       false,
       3,
       true,
       FaultyFileSystem::Fault::None,
       kEndConverted,
       {},
       nullptr,
       nullptr},
      {"multi, the last: written",
       true,
       true,
       3,
       true,
       FaultyFileSystem::Fault::None,
       kEndConverted,
       {},
       nullptr,
       "multi_resource_icon.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobFixture f(c.multi);
    // Injected before Run, so the fault hits the icon file the job creates.
    f.files.Inject(c.fault);
    f.members.m_isLast = c.isLast;
    f.members.m_imageCount = 1;
    // When the bitmap is absent, the path names a file that was never written, so the reader's
    // open fails.
    const std::string path = c.bitmapExists ? f.Bitmap("in.bmp") : f.dir.File("in.bmp");
    EXPECT_EQ(f.Run(Controls(c.depth), path), c.endCode);
    EXPECT_EQ(f.dialogHost.messages, c.dialogMessages);
    if (c.readerMessage) {
      ASSERT_EQ(f.readerHost.messages.size(), 1u);
      EXPECT_EQ(f.readerHost.messages[0].text, c.readerMessage);
    } else {
      EXPECT_TRUE(f.readerHost.messages.empty());
    }
    const auto entries = std::distance(std::filesystem::directory_iterator(f.dir.Path()), {});
    // The folder may hold only the bitmap and at most the one expected icon; any stray or partial
    // file would raise this count.
    EXPECT_EQ(entries, (c.bitmapExists ? 1 : 0) + (c.written ? 1 : 0)) << "nothing else is written";
    if (c.written) {
      EXPECT_TRUE(f.Exists(c.written));
    }
    // The path is cut to its folder only when a multi-image job converted its bitmap. An
    // unreadable bitmap leaves the path as it was given.
    EXPECT_EQ(f.members.m_path, c.multi && c.bitmapExists ? f.dir.Path().string() : path)
        << "multi-image mode cuts the path to its folder";
  }
}

TEST(ConversionJob, LargestCheckedSizeWins) {
  const struct {
    bool s16, s32, s48;
    std::uint32_t size;
  } cases[] = {{true, false, false, 16},
               {true, true, false, 32},
               {false, true, true, 48},
               {true, true, true, 48}};
  for (const auto& c : cases) {
    JobFixture f;
    OptionsControls controls = Controls(1);
    controls.size16 = c.s16;
    controls.size32 = c.s32;
    controls.size48 = c.s48;
    ASSERT_EQ(f.Run(controls, f.Bitmap("a.bmp")), kEndConverted);
    EXPECT_EQ(f.set.images[0].width, c.size);
    // Byte 6 is the width of the first directory entry, the first field after the 6-byte header.
    // Each size tested fits in that byte.
    EXPECT_EQ(f.Icon("a.ico")[6], c.size);
  }
}

// The controls as a classic recipe: the largest checked size, the trackbar's bits, the fit
// and the mask the two boxes choose; a typed 0,0,0 keys the corner pixel.
TEST(OptionsRules, ControlsBecomeAClassicRecipe) {
  // Position 0 gives 4 bits, and all three sizes are checked to show that only the largest is
  // kept.
  OptionsControls all = Controls(0, 16);
  all.size32 = all.size48 = true;
  all.stretch = true;
  EXPECT_EQ(RecipeFrom(all)->sizes, std::vector<std::uint32_t>{48}) << "the largest size wins";
  EXPECT_EQ(RecipeFrom(all)->depth, 4u);
  EXPECT_EQ(RecipeFrom(all)->fit, FitMode::Stretch);
  EXPECT_EQ(RecipeFrom(all)->transparency.kind, TransparencyRule::Kind::Auto);
  EXPECT_EQ(RoadFor(*RecipeFrom(all), false), Road::Classic);
  EXPECT_EQ(RecipeFrom(Controls(3, 32))->depth, 24u);
  EXPECT_EQ(RecipeFrom(Controls(3, 32))->fit, FitMode::Copy);
  EXPECT_EQ(RecipeFrom(Controls(7, 32))->depth, 8u) << "a position off the trackbar keeps 8 bits";

  OptionsControls typed = Controls(1, 16);
  typed.autoMask = false;
  // The green box keeps its default text, so it reads as 0. Red 300 keeps its low byte, 300 - 256
  // = 44, which gives MakeRgb(44, 0, 1).
  typed.redText = "300";
  typed.blueText = "1";
  EXPECT_EQ(RecipeFrom(typed)->transparency.kind, TransparencyRule::Kind::Color);
  EXPECT_EQ(RecipeFrom(typed)->transparency.color, MakeRgb(44, 0, 1));
  // 256 keeps a low byte of 0, so all three read as 0, which is taken as no typed colour.
  typed.redText = typed.blueText = "256";
  EXPECT_EQ(RecipeFrom(typed)->transparency.kind, TransparencyRule::Kind::Auto)
      << "0,0,0 after the cut to 8 bits names no colour";
  typed.transparent = false;
  EXPECT_EQ(RecipeFrom(typed)->transparency.kind, TransparencyRule::Kind::None);

  // With no size box checked there is no recipe at all.
  EXPECT_FALSE(RecipeFrom(Controls(1, 0)).has_value()) << "no size checked";
}

TEST(ConversionJob, TypedColourTakesEachNumbersLowByte) {
  EXPECT_EQ(TypedColor("300", "0", "0"), 44u);
  EXPECT_EQ(TypedColor("", "", ""), 0u);
  // Red is the lowest byte of the result: 1, 2, 3 give 0x030201.
  EXPECT_EQ(TypedColor("1", "2", "3"), 0x030201u);
  // " 255x" reads as 255, since leading blanks are skipped and the text after the digits is
  // ignored. "-1" keeps the low byte 0xFF and "256" keeps 0, so the result is red FF, green FF,
  // blue 00.
  EXPECT_EQ(TypedColor(" 255x", "-1", "256"), 0x00FFFFu);
  EXPECT_EQ(LeadingInt("  -12ab"), -12);
  // A number too large for int is clamped to INT_MAX instead of wrapping.
  EXPECT_EQ(LeadingInt("99999999999"), 2147483647);
  EXPECT_EQ(LeadingInt("+7"), 7);
  EXPECT_EQ(LeadingInt("x7"), 0);
}

TEST(ConversionJob, TypedBlackBehavesAsTheAutomaticMaskAndNoTransparencyIgnoresBoth) {
  JobFixture f;
  const std::string bmp = f.Bitmap("a.bmp");
  // Each run writes a.ico again, so each icon's bytes are read back straight after its own run.
  const auto iconWith = [&](OptionsControls c) {
    EXPECT_EQ(f.Run(c, bmp), kEndConverted);
    return f.Icon("a.ico");
  };
  OptionsControls automatic = Controls(3);
  OptionsControls typedBlack = automatic;
  typedBlack.autoMask = false;
  typedBlack.redText = typedBlack.greenText = typedBlack.blueText = "0";
  OptionsControls typedRed = typedBlack;
  typedRed.redText = "255";
  OptionsControls opaque = typedRed;
  opaque.transparent = false;
  OptionsControls opaqueAuto = automatic;
  opaqueAuto.transparent = false;

  const auto autoIcon = iconWith(automatic);
  EXPECT_EQ(iconWith(typedBlack), autoIcon);
  EXPECT_NE(iconWith(typedRed), autoIcon);
  EXPECT_EQ(iconWith(opaque), iconWith(opaqueAuto));
}

// In a batch, an icon that would replace an icon written before it (logo.bmp and logo.dib
// both make logo.ico) or the bitmap itself is refused with the engine's refusal, captioned
// with the bitmap's path; the batch stops there and the file keeps what it held.
TEST(ConversionJob, AnIconThatWouldReplaceAnEarlierOneOrTheBitmapIsRefused) {
  JobFixture f;
  // The run records the icons written in this batch; the job only checks for clashes when m_run
  // points at one.
  ConversionRun run(f.files);
  f.members.m_run = &run;
  ASSERT_EQ(f.Run(Controls(1, 32), f.Bitmap("logo.bmp")), kEndConverted);
  const std::vector<std::uint8_t> first = f.Icon("logo.ico");
  // A bitmap named with .ico maps to its own path, which is the TargetIsInput case, and the kept
  // bytes are the bitmap's.
  const std::string named = f.Bitmap("named.ico");
  struct Case {
    std::string bitmap;
    Refusal refusal;
    std::string file;  // what the refused icon would have replaced
    std::vector<std::uint8_t> kept;
  };
  const Case cases[] = {
      {f.Bitmap("logo.dib"), Refusal::TargetTaken, "logo.ico", first},
      {named, Refusal::TargetIsInput, "named.ico", SmallBitmap()},
  };
  for (const Case& c : cases) {
    // Cleared so that each case's messages are compared alone.
    f.dialogHost.messages.clear();
    EXPECT_EQ(f.Run(Controls(3, 16), c.bitmap), kEndCancelled) << c.bitmap;
    EXPECT_EQ(f.dialogHost.messages,
              (std::vector<ShownMessage>{{RefusalText(c.refusal), c.bitmap, MessageKind::Error}}));
    EXPECT_EQ(f.Icon(c.file), c.kept) << c.bitmap;
  }
  EXPECT_TRUE(f.readerHost.messages.empty());
  EXPECT_EQ(f.Run(Controls(3, 16), f.Bitmap("other.bmp")), kEndConverted)
      << "an icon of another name is free";
}

TEST(ConversionJob, MultiImageFileHoldsOnlyTheConvertedImagesInBatchOrder) {
  JobFixture f(true);
  f.members.m_imageCount = 3;
  // Image 0 at 16 pixels; image 1 is skipped (its index advances, no job runs); image 2
  // at 32 pixels is the last and writes the file.
  f.members.m_imageIndex = 0;
  ASSERT_EQ(f.Run(Controls(1, 16), f.Bitmap("a.bmp")), kEndConverted);
  EXPECT_FALSE(f.Exists("multi_resource_icon.ico"));
  f.members.m_imageIndex = 2;
  f.members.m_isLast = true;
  ASSERT_EQ(f.Run(Controls(3, 32), f.Bitmap("c.bmp")), kEndConverted);
  const auto icon = f.Icon("multi_resource_icon.ico");
  ASSERT_GE(icon.size(), 6u + 32);
  // Bytes 4-5 of the header hold the image count. The second directory entry starts at 6 + 16, and
  // its bit count sits 6 bytes into that entry.
  EXPECT_EQ(LoadU16(&icon[4]), 2) << "two images, not three";
  EXPECT_EQ(icon[6], 16);
  EXPECT_EQ(icon[6 + 16], 32);
  EXPECT_EQ(LoadU16(&icon[6 + 16 + 6]), 24);
  // The set's count stays the batch size even though only two images were converted.
  EXPECT_EQ(f.set.count, 3u) << "the set's count is the batch's size";
}

// A multi-image batch that ends other than on a converted last bitmap still writes what it
// converted: in batch order, beside the latest converted bitmap, once. A failed write gets
// the long box; a batch that converted nothing writes nothing.
TEST(ConversionJob, ImagesLeftUnwrittenAreWrittenWhenTheBatchEnds) {
  JobFixture f(true);
  // b.bmp goes in sub, so the batch-end file must follow the latest converted bitmap into sub, not
  // the first one's folder.
  std::filesystem::create_directory(f.dir.Path() / "sub");
  EXPECT_EQ(WriteUnwrittenImages(f.members, f.builder, f.dialogHost), std::nullopt)
      << "nothing converted yet";
  f.members.m_imageCount = 3;
  f.members.m_imageIndex = 0;
  ASSERT_EQ(f.Run(Controls(1, 32), f.Bitmap("a.bmp")), kEndConverted);
  f.members.m_imageIndex = 1;
  ASSERT_EQ(f.Run(Controls(1, 16), f.Bitmap("sub/b.bmp")), kEndConverted);
  // The third, the last, is skipped: no job runs for it, and the batch ends.
  EXPECT_EQ(WriteUnwrittenImages(f.members, f.builder, f.dialogHost), IconWriteStatus::Written);
  EXPECT_EQ(f.members.m_writeResult, IconWriteStatus::Written);
  const auto icon = f.Icon("sub/multi_resource_icon.ico");
  ASSERT_GE(icon.size(), 6u + 32);
  EXPECT_EQ(LoadU16(&icon[4]), 2);
  EXPECT_EQ(icon[6], 32);
  EXPECT_EQ(icon[6 + 16], 16);
  EXPECT_FALSE(f.Exists("multi_resource_icon.ico"));
  // After a write, the members are marked so that a second call does nothing and returns nullopt.
  EXPECT_EQ(WriteUnwrittenImages(f.members, f.builder, f.dialogHost), std::nullopt)
      << "written once";
  EXPECT_TRUE(f.dialogHost.messages.empty());

  JobFixture failing(true);
  // With a count of 2 and only the first image run, m_isLast is never set, so nothing is written
  // until WriteUnwrittenImages.
  failing.members.m_imageCount = 2;
  ASSERT_EQ(failing.Run(Controls(1, 16), failing.Bitmap("a.bmp")), kEndConverted);
  failing.files.Inject(FaultyFileSystem::Fault::FailCreate);
  EXPECT_EQ(WriteUnwrittenImages(failing.members, failing.builder, failing.dialogHost),
            IconWriteStatus::CreateFailed);
  EXPECT_EQ(failing.dialogHost.messages,
            (std::vector<ShownMessage>{
                {"图标已保存，发生错误!\n恢复参数是:0\n如果你认为这是一个错误，请报告给我们.",
                 texts::kErrorCaption, MessageKind::Error}}));
  // A failed write is not tried again: the second call also returns nullopt.
  EXPECT_EQ(WriteUnwrittenImages(failing.members, failing.builder, failing.dialogHost),
            std::nullopt);
}

TEST(ConversionJob, MultiImageBatchMayHoldMoreThanThreeImages) {
  JobFixture f(true);
  f.members.m_imageCount = 5;
  for (int i = 0; i < 5; ++i) {
    f.members.m_imageIndex = i;
    f.members.m_isLast = i == 4;
    ASSERT_EQ(f.Run(Controls(1, 16), f.Bitmap("b" + std::to_string(i) + ".bmp")), kEndConverted);
  }
  // Five converted images give a count of 5, so the batch is not limited to three.
  EXPECT_EQ(LoadU16(&f.Icon("multi_resource_icon.ico")[4]), 5);
}

// The file name's extension, from its last dot, becomes ".ico"; a name without one gets
// ".ico" appended. Multi-byte names show that nothing is cut inside a character, and a
// dotted folder that nothing is cut outside the file name.
TEST(OutputPaths, SingleReplacesTheExtensionMultiGoesIntoTheFolder) {
  const struct {
    const char* bitmap;
    const char* icon;
  } cases[] = {
      {"C:\\pics\\sun.bmp", "C:\\pics\\sun.ico"},
      {"C:\\pics\\logo.jpeg", "C:\\pics\\logo.ico"},
      {"logo.bmp", "logo.ico"},
      {"/pics/图.bmp", "/pics/图.ico"},
      {"图片.BMP", "图片.ico"},
      {"图片", "图片.ico"},
      {"/pics/图片", "/pics/图片.ico"},
      {"/pics/sun.图片", "/pics/sun.ico"},
      {"a", "a.ico"},
      {"ab", "ab.ico"},
      {"v1.2/pic", "v1.2/pic.ico"},
      {"v1.2/图片", "v1.2/图片.ico"},
#ifdef _WIN32
      {"C:\\v1.2\\pic", "C:\\v1.2\\pic.ico"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SingleIconPath(c.bitmap), c.icon) << c.bitmap;
  }
  // A bare file name has an empty folder, so the multi-image name is returned alone.
  EXPECT_EQ(MultiIconPath(FolderOf("sun.bmp")), "multi_resource_icon.ico")
      << "a bare name: the current folder";
#ifdef _WIN32
  EXPECT_EQ(MultiIconPath(FolderOf("C:\\pics\\sun.bmp")), "C:\\pics\\multi_resource_icon.ico");
  // FolderOf keeps the separator that ends a root folder, and MultiIconPath adds one more, so a
  // root folder yields two separators before the name.
  EXPECT_EQ(MultiIconPath(FolderOf("C:\\sun.bmp")), "C:\\\\multi_resource_icon.ico");
#else
  EXPECT_EQ(MultiIconPath(FolderOf("/pics/sun.bmp")), "/pics/multi_resource_icon.ico");
  EXPECT_EQ(MultiIconPath(FolderOf("/sun.bmp")), "//multi_resource_icon.ico");
#endif
}

}  // namespace
}  // namespace orvalen
