// The engine's conversion of pictures into an icon: what `auto` transparency clears, the
// road each picture takes, the images of a set taken from the best picture, the refusals,
// a picture's facts, and images made in memory that are exactly the bytes written.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/byte_order.h"
#include "convert/icon_conversion.h"
#include "convert/picture_transparency.h"
#include "convert/texts.h"
#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// Colours packed as one value each and split by RedOf, GreenOf and BlueOf in Drawn; white is the
// colour the automatic tests expect back as MakeRgb(255, 255, 255).
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlue = 0x2050A0, kRed = 0xE02020;

// A picture drawn from a character map: '.' white, 'b' blue, 'r' red, ' ' transparent.
RgbaImage Drawn(const std::vector<std::string>& rows) {
  // The width comes from the first row, so the map must have at least one row and every row must
  // be as long as the first, because each row is indexed up to that width.
  RgbaImage image(static_cast<std::uint32_t>(rows[0].size()),
                  static_cast<std::uint32_t>(rows.size()));
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < image.Width(); ++x) {
      const char c = rows[y][x];
      // Any character other than 'b' or 'r' gives white, so a ' ' pixel keeps white colour and
      // differs from '.' only by its zero alpha.
      const std::uint32_t rgb = c == 'b' ? kBlue : c == 'r' ? kRed : kWhite;
      // Each row holds 4 bytes per pixel in R, G, B, A order, so pixel x starts at byte x * 4.
      std::uint8_t* p = &image.Row(y)[x * 4];
      p[0] = static_cast<std::uint8_t>(RedOf(rgb));
      p[1] = static_cast<std::uint8_t>(GreenOf(rgb));
      p[2] = static_cast<std::uint8_t>(BlueOf(rgb));
      p[3] = c == ' ' ? 0 : 255;
    }
  }
  return image;
}

// The alpha of each pixel after `rule`, as a character map: '#' kept, '-' cleared, '+'
// partly.
std::vector<std::string> AlphaAfter(const TransparencyRule& rule, const RgbaImage& picture,
                                    TransparencyUsed* used = nullptr) {
  // The calls follow the order PictureTransparency needs: scan every row and finish, read the
  // decision, mark each row's ground, then apply row by row with the rows around it.
  PictureTransparency transparency(rule, picture.Width(), picture.Height());
  // Only a rule that needs the whole picture first asks for a scan; the others go straight to
  // marking and applying.
  if (transparency.NeedsScan()) {
    for (std::uint32_t y = 0; y < picture.Height(); ++y) transparency.Scan(y, picture.Row(y));
    transparency.FinishScan();
  }
  // Used is read only after FinishScan, so it reports the decision the scan reached.
  if (used) *used = transparency.Used();
  // One byte per pixel per row, filled by MarkGround and handed to Apply through RowsAround, so
  // every row's ground is known before any row is applied.
  std::vector<std::vector<std::uint8_t>> grounds(picture.Height(),
                                                 std::vector<std::uint8_t>(picture.Width()));
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    transparency.MarkGround(y, picture.Row(y), grounds[y]);
  }
  std::vector<std::string> map;
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    std::vector<std::uint8_t> row(picture.Row(y).size());
    RowsAround around;
    for (std::uint32_t i = 0; i < around.rows.size(); ++i) {
      // Slot i holds row y + i - kReach, so slot 0 is kReach rows above y and the middle slot is y
      // itself.
      const std::int64_t r = std::int64_t{y} + i - RowsAround::kReach;
      // Slots that fall above the top or below the bottom are left as RowsAround makes them.
      if (r >= 0 && r < picture.Height()) {
        around.rows[i] = picture.Row(static_cast<std::uint32_t>(r));
        around.grounds[i] = grounds[static_cast<std::size_t>(r)];
      }
    }
    // Apply writes the final RGBA of row y into `row`, whose alpha bytes the map is then read
    // from.
    transparency.Apply(y, around, row);
    std::string line;
    for (std::size_t x = 0; x < picture.Width(); ++x) {
      const std::uint8_t alpha = row[x * 4 + 3];
      // Any alpha strictly between 0 and 255, such as 128, shows as '+'.
      line += alpha == 255 ? '#' : alpha == 0 ? '-' : '+';
    }
    map.push_back(line);
  }
  return map;
}

// The search is 4-connected: the ground goes where it touches the border; white enclosed by
// the artwork stays, as does a pocket that meets the ground only at a corner.
TEST(PictureTransparency, AutoClearsTheCornersColourWhereItTouchesTheBorderOnly) {
  // Each case gives a picture map, the decision the automatic rule should report and the alpha map
  // it should leave.
  const struct {
    const char* name;
    std::vector<std::string> picture;
    TransparencyUsed::Kind used;
    std::vector<std::string> alpha;
  } cases[] = {
      {"a logo on white: the white of its eye stays, the white reached through its mouth goes",
       {"........", ".bbbbbb.", ".b..bbb.", ".b..b...", ".bbbb.b.", ".bbbbbb.", "........"},
       TransparencyUsed::Kind::Background,
       {"--------", "-######-", "-######-", "-####---", "-####-#-", "-######-", "--------"}},
      {"a photo: its corners differ, nothing goes",
       {"r......", ".bbbbb.", "......."},
       TransparencyUsed::Kind::None,
       {"#######", "#######", "#######"}},
      {"a photo whose bottom-right corner alone differs keeps every pixel",
       {"......", ".bbbb.", ".....r"},
       TransparencyUsed::Kind::None,
       {"######", "######", "######"}},
      {"a pocket meeting the ground only at a corner stays",
       {".bbbb.", "b.bbb.", ".bbbb.", "......"},
       TransparencyUsed::Kind::Background,
       {"-####-", "#####-", "-####-", "------"}},
      {"one colour alone stays",
       {"....", "....", "...."},
       TransparencyUsed::Kind::None,
       {"####", "####", "####"}},
      {"a picture with alpha keeps its own alpha and nothing else",
       {"  ..  ", " .bb. ", "  ..  "},
       TransparencyUsed::Kind::Alpha,
       {"--##--", "-####-", "--##--"}},
      {"a spiral opening at the border is cleared to its centre",
       {".......", ".bbbbb.", ".b...b.", ".b.b.b.", ".b.b.b.", ".bbb.b.", "......."},
       TransparencyUsed::Kind::Background,
       {"-------", "-#####-", "-#---#-", "-#-#-#-", "-#-#-#-", "-###-#-", "-------"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransparencyUsed used;
    // Every case uses the automatic rule, so the decision comes from the scan of the corners and
    // border.
    EXPECT_EQ(AlphaAfter(TransparencyRule::Automatic(), Drawn(c.picture), &used), c.alpha);
    EXPECT_EQ(used.kind, c.used);
    // The colour is checked only when the ground was cleared, since None and Alpha name no colour.
    if (c.used == TransparencyUsed::Kind::Background) {
      EXPECT_EQ(used.color, MakeRgb(255, 255, 255));
    }
  }
}

// The search's limit: a picture whose spans to visit would pass kMaxPendingSpans (a comb of
// ground teeth between blue ones, each tooth a span) keeps every pixel; one at the limit
// loses its ground.
TEST(PictureTransparency, APictureBeyondTheSearchsLimitsKeepsEveryPixel) {
  // For teeth = 3 the width is 5: row 1 is white at x = 0, 2 and 4 and blue at x = 1 and 3, three
  // white teeth under a white row 0.
  const auto comb = [](std::uint32_t teeth) {
    // Row 0 white; row 1 alternates white and blue, white at both ends: `teeth` white teeth.
    RgbaImage image(2 * teeth - 1, 2);
    for (std::uint32_t x = 0; x < image.Width(); ++x) {
      for (std::uint32_t y = 0; y < 2; ++y) {
        // Only the odd columns of row 1 are blue; all of row 0 and the even columns of row 1 are
        // white, so the corners all agree.
        const bool blue = y == 1 && x % 2 == 1;
        std::uint8_t* p = &image.Row(y)[std::size_t{x} * 4];
        p[0] = blue ? 0x20 : 0xFF, p[1] = blue ? 0x50 : 0xFF, p[2] = blue ? 0xA0 : 0xFF;
        p[3] = 0xFF;
      }
    }
    return image;
  };
  // Only the decision is read here; no pixel is marked or applied.
  const auto usedFor = [](const RgbaImage& picture) {
    PictureTransparency transparency(TransparencyRule::Automatic(), picture.Width(),
                                     picture.Height());
    for (std::uint32_t y = 0; y < picture.Height(); ++y) transparency.Scan(y, picture.Row(y));
    transparency.FinishScan();
    return transparency.Used().kind;
  };
  // The first span (row 0) is visited at once; the teeth wait, one span each.
  const auto spans = static_cast<std::uint32_t>(PictureTransparency::kMaxPendingSpans);
  // With exactly kMaxPendingSpans teeth the search completes and the white ground is cleared.
  EXPECT_EQ(usedFor(comb(spans)), TransparencyUsed::Kind::Background);
  // One tooth more passes the limit, and the rule gives up rather than clear part of the ground.
  EXPECT_EQ(usedFor(comb(spans + 1)), TransparencyUsed::Kind::None);
}

TEST(PictureTransparency, AColourClearsEveryPixelOfItAndNoneClearsNothing) {
  // The ' ' at the top left already has alpha 0 and stays cleared under every rule here.
  const RgbaImage picture = Drawn({" r.r", "rbbr"});
  // Every red pixel is cleared wherever it sits, not only where it reaches the border; the white
  // and blue ones stay.
  EXPECT_EQ(AlphaAfter(TransparencyRule::OfColor(kRed), picture),
            (std::vector<std::string>{"--#-", "-##-"}));
  EXPECT_EQ(AlphaAfter(TransparencyRule::OfColor(0), Drawn({"...", "..."})),
            (std::vector<std::string>{"###", "###"}))
      << "black names black, not the corner's colour";
  // Opaque clears no colour, so only the pixel whose own alpha is 0 shows as cleared.
  EXPECT_EQ(AlphaAfter(TransparencyRule::Opaque(), picture),
            (std::vector<std::string>{"-###", "####"}));
}

// The pixels of a 32-bit image block, a PNG or a bitmap, as straight RGBA.
RgbaImage PixelsOf(const IconBlock& block) {
  // value() throws if the PNG does not decode, which fails the calling test.
  if (HasPngSignature(block.bytes)) return DecodePng(block.bytes).value();
  // A 32-bit bitmap block here is a 40-byte header followed by rows of width * 4 bytes, stored
  // bottom row first, each pixel in B, G, R, A order.
  RgbaImage image(block.width, block.height);
  for (std::uint32_t y = 0; y < block.height; ++y) {
    for (std::uint32_t x = 0; x < block.width; ++x) {
      const std::uint8_t* p =
          &block.bytes[40 + (std::size_t{block.height - 1 - y} * block.width + x) * 4];
      std::uint8_t* out = &image.Row(y)[x * 4];
      // Blue and red swap places between the stored order and RGBA.
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = p[3];
    }
  }
  return image;
}

// Opaque quadrants: red top left, white bottom left, blue on the right (a photo to `auto`).
RgbaImage Quadrants(std::uint32_t side) {
  std::vector<std::string> rows;
  for (std::uint32_t y = 0; y < side; ++y) {
    std::string row;
    // Columns from side / 2 on are blue, and the left half is red above side / 2 and white below;
    // for side 32 the corners are red, white and blue, so the automatic rule treats it as a photo.
    for (std::uint32_t x = 0; x < side; ++x) row += x >= side / 2 ? 'b' : y < side / 2 ? 'r' : '.';
    rows.push_back(row);
  }
  return Drawn(rows);
}

// builder is constructed with a reference to host, which must be declared before it so it exists
// when builder is made.
class Conversion : public ::testing::Test {
 protected:
  std::string Png(const std::string& name, const RgbaImage& picture) {
    WriteFile(dir.File(name), MakePngBlock(picture).bytes);
    return dir.File(name);
  }
  // An opaque bitmap of `bits` bits, of changing colours.
  std::string Bmp(const std::string& name, std::int32_t width, std::int32_t height,
                  std::uint16_t bits = 24) {
    std::vector<std::uint32_t> pixels;
    // Each pixel index is multiplied with unsigned wrap-around and cut to 24 bits, so neighbouring
    // pixels get unlike colours.
    for (std::int32_t i = 0; i < width * height; ++i)
      pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
    WriteFile(dir.File(name), MakeBitmap(width, height, bits, pixels));
    return dir.File(name);
  }
  IconImages Make(std::vector<std::string> pictures, IconRecipe recipe, bool multi = false) {
    // The empty last field leaves the target for the engine to choose.
    return MakeIconImages({std::move(pictures), std::move(recipe), multi, {}}, builder);
  }
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder{host};
};

TEST_F(Conversion, EachSizeOfASquarePictureShowsTheWholePictureAndItsOwnSizeIsACopy) {
  const RgbaImage picture = Quadrants(32);
  IconRecipe recipe;
  recipe.sizes = {16, 32, 48};
  const IconImages images = Make({Png("q.png", picture)}, recipe);
  ASSERT_EQ(images.blocks.size(), 3u);
  // Blocks come in the recipe's size order, so blocks[1] is the 32 image, made from the 32 picture
  // without scaling.
  EXPECT_EQ(PixelsOf(images.blocks[1]), picture) << "32 copies the picture exactly";
  for (const std::size_t i : {0u, 2u}) {
    const RgbaImage image = PixelsOf(images.blocks[i]);
    const std::uint32_t s = image.Width();
    SCOPED_TRACE(s);
    // The centre of each quadrant has the quadrant's colour, and no pixel is transparent.
    for (const auto& [x, y] : {std::pair{s / 4, s / 4},
                               {3 * s / 4, s / 4},
                               {s / 4, 3 * s / 4},
                               {3 * s / 4, 3 * s / 4}}) {
      // The sample point is mapped back into the 32 picture: for s = 16, x = 4 gives 4 * 32 / 16 =
      // 8; for s = 48, x = 12 gives 8 as well, a point inside the quadrant of the same colour.
      const auto* want = &picture.Row(y * 32 / s)[(x * 32 / s) * 4];
      const auto* got = &image.Row(y)[x * 4];
      EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(want, want + 4)) << x << "," << y;
    }
    // Scaling may blend colours at the quadrant edges but must never add transparency to an opaque
    // picture.
    for (std::size_t p = 3; p < image.Pixels().size(); p += 4) ASSERT_EQ(image.Pixels()[p], 255);
  }
  EXPECT_EQ(images.pictures[0].transparency.kind, TransparencyUsed::Kind::None);
}

TEST_F(Conversion, ASetTakesEachSizeFromTheBestPicture) {
  const RgbaImage p16 = Quadrants(16), p32 = Quadrants(32), p256 = Quadrants(256);
  const std::vector<std::string> paths = {Png("16.png", p16), Png("256.png", p256),
                                          Png("32.png", p32)};
  IconRecipe recipe;
  recipe.sizes = {256, 48, 32, 24, 16};
  const IconImages images = Make(paths, recipe, true);
  ASSERT_EQ(images.pictures.size(), 3u);
  // Each size goes to one picture: 16 to the 16 picture, 256 and 48 to the 256 picture, 32 and 24
  // to the 32 picture.
  EXPECT_EQ(images.pictures[0].sizes, (std::vector<std::uint32_t>{16}));
  EXPECT_EQ(images.pictures[1].sizes, (std::vector<std::uint32_t>{256, 48}));
  EXPECT_EQ(images.pictures[2].sizes, (std::vector<std::uint32_t>{32, 24}));
  // Blocks follow the pictures in input order and each picture's sizes in its own order, so blocks
  // 0, 1 and 3 are the exact-size copies of the 16, 256 and 32 pictures.
  ASSERT_EQ(images.blocks.size(), 5u);
  EXPECT_EQ(PixelsOf(images.blocks[0]), p16);
  EXPECT_EQ(PixelsOf(images.blocks[1]), p256);
  EXPECT_EQ(PixelsOf(images.blocks[3]), p32);
  // A set with no target given is written as multi_resource_icon.ico in the pictures' folder.
  EXPECT_EQ(images.target, dir.File("multi_resource_icon.ico"));

  // Without sizes each picture gives its own; a second picture of one size is refused.
  const IconImages own = Make({paths[0], paths[2], Png("16b.png", p16)}, IconRecipe{}, true);
  ASSERT_EQ(own.blocks.size(), 2u);
  // The third picture is 16 like the first, so it is refused and makes no block, leaving two.
  EXPECT_EQ(own.pictures[2].status, PictureOutcome::Status::Refused);
  EXPECT_EQ(own.pictures[2].refusal, Refusal::SameSize);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text, texts::kSameSizeRefused);
  // The refusal is reported with the refused picture's path as its caption.
  EXPECT_EQ(host.messages.back().caption, dir.File("16b.png"));
}

TEST_F(Conversion, EachPictureTakesItsRoadByItselfAndTheRecipe) {
  const std::string bmp = Bmp("a.bmp", 20, 20);
  const std::string png = Png("logo.png", Quadrants(20));
  const IconImages alone = Make({bmp}, IconRecipe{});
  const IconImages withPng = Make({bmp, png}, IconRecipe{}, true);
  ASSERT_EQ(alone.blocks.size(), 1u);
  ASSERT_EQ(withPng.blocks.size(), 2u);
  EXPECT_EQ(withPng.pictures[0].road, Road::Classic);
  // A picture's road and bytes depend only on itself and the recipe, so the bitmap's block is the
  // same byte for byte whether or not a PNG goes beside it.
  EXPECT_EQ(withPng.blocks[0].bytes, alone.blocks[0].bytes) << "a PNG beside does not change it";
  EXPECT_EQ(alone.blocks[0].bitCount, 8);
  // An opaque bitmap on the classic road comes out 8-bit at 48 pixels with the default recipe.
  EXPECT_EQ(alone.blocks[0].width, 48u);
  EXPECT_EQ(withPng.pictures[1].road, Road::Modern);
  EXPECT_EQ(withPng.blocks[1].bitCount, 32);
  // A PNG takes the modern road and keeps its own size at 32 bits.
  EXPECT_EQ(withPng.blocks[1].width, 20u) << "the picture's own size";

  IconRecipe padded;
  padded.fit = FitMode::Pad;
  // Padding to fit sends even a bitmap onto the modern road.
  EXPECT_EQ(Make({bmp}, padded).pictures[0].road, Road::Modern);
}

TEST_F(Conversion, ImagesMadeInMemoryAreTheBytesWritten) {
  const std::string png =
      Png("logo.png", Drawn({"......", ".bbbb.", ".b..b.", ".bbbb.", "......"}));
  IconRecipe recipe;
  recipe.sizes = {256, 32, 16};
  const IconRequest request{{png}, recipe, false, {}};
  const IconImages preview = MakeIconImages(request, builder);
  // The preview's blocks are written first so the icon from WriteIconImages can be compared byte
  // for byte.
  ASSERT_EQ(WriteIconBlocks(DefaultFileSystem(), dir.File("preview.ico"), preview.blocks),
            IconWriteStatus::Written);
  const IconResult written = WriteIconImages(preview, request, builder);
  ASSERT_TRUE(written.Succeeded());
  // With no target given, logo.png becomes logo.ico beside it.
  ASSERT_EQ(written.images.target, dir.File("logo.ico"));
  EXPECT_EQ(ReadFile(dir.File("logo.ico")), ReadFile(dir.File("preview.ico")));
  // A full conversion from the request repeats the work and must give the same bytes again.
  ASSERT_TRUE(ConvertToIcon(request, builder).Succeeded());
  EXPECT_EQ(ReadFile(dir.File("logo.ico")), ReadFile(dir.File("preview.ico")))
      << "made afresh, the same bytes";
  // The white border touches every edge and the corners agree, so the automatic rule cleared it as
  // background.
  EXPECT_EQ(preview.pictures[0].transparency.kind, TransparencyUsed::Kind::Background);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Conversion, ATargetThatIsAPictureOrWrittenBeforeInTheRunIsRefused) {
  const std::string png = Png("a.png", Quadrants(16));
  // The picture itself as target is refused before anything is written.
  const IconResult onto = ConvertToIcon({{png}, IconRecipe{}, false, png}, builder);
  EXPECT_FALSE(onto.written);
  EXPECT_EQ(onto.images.pictures[0].refusal, Refusal::TargetIsInput);
  EXPECT_EQ(ReadFile(png), MakePngBlock(Quadrants(16)).bytes) << "the picture is untouched";

  const std::string bmp = Bmp("a.bmp", 16, 16);
  ConversionRun run(DefaultFileSystem());
  // Both this conversion and the ones below share `run`, which remembers the targets written in
  // it.
  const IconResult first = ConvertToIcon({{png}, IconRecipe{}, false, {}}, builder, run);
  ASSERT_TRUE(first.Succeeded());
  std::filesystem::create_symlink("a.ico", dir.File("link.ico"));
  // The icon written first, by its own path and through a link to it.
  for (const std::string& target : {std::string(), dir.File("link.ico")}) {
    const IconResult second = ConvertToIcon({{bmp}, IconRecipe{}, false, target}, builder, run);
    EXPECT_FALSE(second.written) << target;
    EXPECT_EQ(second.images.pictures[0].status, PictureOutcome::Status::Refused) << target;
    EXPECT_EQ(second.images.pictures[0].refusal, Refusal::TargetTaken) << target;
    EXPECT_EQ(host.messages.back().text, texts::kTargetTaken) << target;
    EXPECT_EQ(host.messages.back().caption, bmp) << target;
  }
  // Byte 12 is the bit count of the first image's entry, after the icon file's 6-byte header and 6
  // bytes into the entry; 32 is the PNG's icon, not the bitmap's.
  EXPECT_EQ(LoadU16(&ReadFile(dir.File("a.ico")).at(6 + 6)), 32) << "the first icon stays, 32 bits";
  // Without the shared run nothing remembers a.ico, so the bitmap's icon replaces it.
  EXPECT_TRUE(ConvertToIcon({{bmp}, IconRecipe{}, false, {}}, builder).Succeeded())
      << "another run may replace it";
}

// A symlink or a hard link to a picture is that picture: an icon written through it would
// replace the picture, so it is refused and the picture stays as it was.
TEST_F(Conversion, ALinkToAPictureIsThePicture) {
  const std::string png = Png("a.png", Quadrants(16));
  std::filesystem::create_symlink("a.png", dir.File("soft.ico"));
  std::filesystem::create_hard_link(png, dir.File("hard.ico"));
  for (const char* link : {"soft.ico", "hard.ico"}) {
    const IconResult onto = ConvertToIcon({{png}, IconRecipe{}, false, dir.File(link)}, builder);
    EXPECT_FALSE(onto.written) << link;
    EXPECT_EQ(onto.images.pictures[0].refusal, Refusal::TargetIsInput) << link;
    EXPECT_EQ(ReadFile(png), MakePngBlock(Quadrants(16)).bytes) << link;
  }
  ConversionRun run(DefaultFileSystem());
  // The spelling with "./" differs from the path the picture was written under but names the same
  // file.
  const std::string hard = dir.File("./hard.ico");
  EXPECT_EQ(run.RefusalOf(dir.File("soft.ico"), std::span(&hard, 1)), Refusal::TargetIsInput);
  EXPECT_EQ(run.RefusalOf(png, std::span(&hard, 1)), Refusal::TargetIsInput);
  const std::string other = Png("b.png", Quadrants(16));
  // Two files with equal bytes are still two files, so neither is refused for the other.
  EXPECT_EQ(run.RefusalOf(png, std::span(&other, 1)), std::nullopt) << "same bytes, other file";
  EXPECT_EQ(run.RefusalOf(dir.File("missing.ico"), std::span(&other, 1)), std::nullopt)
      << "no file there: nothing to lose";
}

// A failed write carries the file layer's account of it.
TEST_F(Conversion, AFailedWriteCarriesItsReason) {
  const std::string png = Png("a.png", Quadrants(16));
  // A directory at the target's path makes the write fail at the regular-file check.
  std::filesystem::create_directory(dir.File("folder.ico"));
  const IconResult result =
      ConvertToIcon({{png}, IconRecipe{}, false, dir.File("folder.ico")}, builder);
  EXPECT_FALSE(result.Succeeded());
  ASSERT_TRUE(result.writeFailure);
  EXPECT_EQ(result.writeFailure->step, WriteStep::NotRegularFile);
  const IconResult nowhere =
      ConvertToIcon({{png}, IconRecipe{}, false, dir.File("missing/x.ico")}, builder);
  ASSERT_TRUE(nowhere.writeFailure);
  EXPECT_EQ(nowhere.writeFailure->reason, std::errc::no_such_file_or_directory);
  // A successful write carries no failure.
  EXPECT_FALSE(ConvertToIcon({{png}, IconRecipe{}, false, {}}, builder).writeFailure);
}

TEST_F(Conversion, FactsOfAPicture) {
  // The ' ' pixel gives the PNG a transparent pixel; its facts come from the file without making
  // an icon.
  const auto png = ReadPictureFacts(builder, Png("a.png", Drawn({" ..", "..."})));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->format, PictureFormat::Png);
  EXPECT_EQ(png->width, 3u);
  EXPECT_EQ(png->height, 2u);
  EXPECT_EQ(png->bitCount, 32);
  EXPECT_TRUE(png->mayHaveAlpha);
  const auto bmp = ReadPictureFacts(builder, Bmp("a.bmp", 7, 5));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->format, PictureFormat::Bitmap);
  EXPECT_EQ(bmp->width, 7u);
  EXPECT_EQ(bmp->bitCount, 24);
  // A 24-bit bitmap has no alpha channel, so no alpha is possible.
  EXPECT_FALSE(bmp->mayHaveAlpha);

  // A broken PNG is refused with the engine's text alone.
  std::vector<std::uint8_t> broken = MakePngBlock(Quadrants(4)).bytes;
  // Cutting the PNG to 40 bytes leaves its signature but not the rest of its data.
  broken.resize(40);
  WriteFile(dir.File("broken.png"), broken);
  EXPECT_FALSE(ReadPictureFacts(builder, dir.File("broken.png")));
  EXPECT_EQ(host.messages.back().text, texts::kReadFileError);
}

}  // namespace
}  // namespace orvalen::test
