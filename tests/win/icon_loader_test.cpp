// Icons written by the modern road, loaded by the system's own icon loader: every image's
// bytes through CreateIconFromResourceEx, and the file at every size through LoadImageW
// with LR_LOADFROMFILE. Each loaded icon has its image's size, and the file's icon at a
// size is the very image of that size.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/modern_icon.h"
#include "format/icon_file_writer.h"
#include "tests/win/test_files.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

// A gradient with a transparent disc and a half-transparent band, so that colour, alpha
// and mask all show.
RgbaImage Picture(std::uint32_t width, std::uint32_t height) {
  RgbaImage picture(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &picture.Row(y)[4 * x];
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = 0x60;
      const double dx = x - width / 2.0, dy = y - height / 2.0;
      p[3] = dx * dx + dy * dy < height * height / 16.0 ? 0 : y < height / 8 ? 100 : 255;
    }
  }
  return picture;
}

// The picture's images at `sides` and `bitCount`, padded and resized by Lanczos, its alpha
// kept.
std::vector<IconBlock> BlocksOf(const RgbaImage& picture, const std::vector<std::uint32_t>& sides,
                                std::uint16_t bitCount) {
  const PictureTransparency alpha(TransparencyRule::Opaque(), picture.Width(), picture.Height());
  ModernIconMaker maker(picture.Width(), picture.Height(), sides, FitMode::Pad,
                        ResizeFilter::Lanczos, alpha);
  for (std::uint32_t y = 0; y < picture.Height(); ++y) maker.AddRow(y, picture.Row(y));
  return MakeModernBlocks(maker.FinishPictures(), bitCount, 256);
}

// An icon's pixels as the system draws them: its size, its colour and mask bitmaps as
// 32-bit rows (the colour bitmap absent for a monochrome icon, whose mask is twice as high).
struct LoadedIcon {
  LONG width = 0, height = 0;
  std::vector<std::uint8_t> color, mask;
  bool operator==(const LoadedIcon&) const = default;
};

std::vector<std::uint8_t> BitmapRows(HBITMAP bitmap, const BITMAP& shape) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<std::uint8_t> rows(4 * static_cast<std::size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  const int got = GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight), rows.data(),
                            &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(got, shape.bmHeight);
  return rows;
}

// Reads and destroys the icon.
LoadedIcon Examine(HICON icon) {
  LoadedIcon loaded;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) {
    ADD_FAILURE() << "GetIconInfo failed";
    DestroyIcon(icon);
    return loaded;
  }
  BITMAP shape = {};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof shape, &shape) != 0) {
    loaded.width = shape.bmWidth;
    loaded.height = shape.bmHeight;
    loaded.color = BitmapRows(info.hbmColor, shape);
  }
  if (GetObjectW(info.hbmMask, sizeof shape, &shape) != 0) {
    if (info.hbmColor == nullptr) {
      loaded.width = shape.bmWidth;
      loaded.height = shape.bmHeight / 2;
    }
    loaded.mask = BitmapRows(info.hbmMask, shape);
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return loaded;
}

struct Case {
  const char* name;
  std::vector<std::uint32_t> sides;
  std::uint16_t bitCount;
};

TEST(SystemIconLoader, LoadsEveryImageOfModernIconsAtItsSize) {
  const Case cases[] = {
      {"windows preset", {256, 64, 48, 40, 32, 24, 20, 16}, 32},
      {"4 bits", {256, 48, 32, 20, 16}, 4},
      {"8 bits", {256, 48, 32, 20, 16}, 8},
      {"16 bits", {256, 48, 32, 20, 16}, 16},
      {"24 bits", {256, 48, 32, 20, 16}, 24},
  };
  TestFolder folder;
  const RgbaImage picture = Picture(300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<IconBlock> blocks = BlocksOf(picture, c.sides, c.bitCount);
    const std::string path = folder.File(std::string(c.name) + ".ico");
    ASSERT_EQ(WriteIconBlocks(DefaultFileSystem(), path, blocks), IconWriteStatus::Written);
    ASSERT_EQ(blocks.size(), c.sides.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const int side = static_cast<int>(c.sides[i]);
      SCOPED_TRACE(testing::Message() << side << "x" << side);
      std::vector<std::uint8_t> bytes = blocks[i].bytes;
      const HICON fromBytes =
          CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE, 0x00030000,
                                   side, side, LR_DEFAULTCOLOR);
      ASSERT_NE(fromBytes, nullptr);
      const LoadedIcon image = Examine(fromBytes);
      EXPECT_EQ(image.width, side);
      EXPECT_EQ(image.height, side);
      EXPECT_FALSE(image.mask.empty());

      const HICON fromFile = static_cast<HICON>(
          LoadImageW(nullptr, Widen(path).c_str(), IMAGE_ICON, side, side, LR_LOADFROMFILE));
      ASSERT_NE(fromFile, nullptr) << GetLastError();
      const LoadedIcon loaded = Examine(fromFile);
      EXPECT_EQ(loaded.width, side);
      EXPECT_EQ(loaded.height, side);
      // Wine's file loader takes a bitmap image's width from its directory entry as it
      // stands, so the 0 that states 256 counts as 0 and the nearest other image is
      // stretched to 256 (Windows reads 0 as 256). It sizes a PNG image from the PNG.
      const bool png = bytes.size() > 4 && bytes[0] == 0x89 && bytes[1] == 'P';
      if (side == 256 && !png) continue;
      EXPECT_TRUE(loaded == image) << "the file's icon at this size is another image";
    }
  }
}

}  // namespace
}  // namespace orvalen::test
