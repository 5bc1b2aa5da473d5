// The options dialog, run modally as the batch runs it: what it shows and proposes for a
// bitmap, what it hands on when it ends, the colour chooser, the conversion it runs, and
// the bitmaps it refuses before it opens.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "convert/png_dib.h"
#include "convert/texts.h"
#include "format/icon_image.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/win/dialog_items.h"
#include "tests/win/dialog_script.h"
#include "tests/win/test_files.h"
#include "win/app/options_dialog.h"
#include "win/app/resource.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int DepthPosition(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_DEPTH, TBM_GETPOS, 0, 0));
}

class OptionsDialogTest : public testing::Test {
 protected:
  // The members as the batch sets them for the first bitmap of a single-image batch.
  void Prepare(const std::string& path) {
    options.m_iconSet = &iconSet;
    options.m_imageIndex = 0;
    options.m_imageCount = 1;
    options.m_isLast = false;
    options.m_multiResource = false;
    options.m_path = path;
  }

  INT_PTR Run() {
    const INT_PTR code = options.DoModal();
    EXPECT_FALSE(script.TimedOut()) << "a dialog did not end in time";
    return code;
  }

  TestFolder folder;
  DialogScript script;
  IconSet iconSet;
  COptionsDialog options{nullptr};
};

struct Proposal {
  int width;
  int height;  // negative: stored top-down
  int sizeButton;
  bool stretch;
};

// Each bitmap gets its size proposal; every run starts from the numbers and depth the
// batch hands in, with transparency and the automatic mask checked.
TEST_F(OptionsDialogTest, ShowsTheBitmapAndProposesASize) {
  const Proposal proposals[] = {{16, 16, IDC_SIZE_16, false},  {32, 32, IDC_SIZE_32, false},
                                {48, 48, IDC_SIZE_48, true},   {16, 32, IDC_SIZE_48, true},
                                {100, 100, IDC_SIZE_48, true}, {16, -16, IDC_SIZE_16, false}};
  for (const Proposal& p : proposals) {
    SCOPED_TRACE(testing::Message() << p.width << "x" << p.height);
    const std::size_t pixels =
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(std::abs(p.height));
    Prepare(folder.Write(
        "p.bmp", MakeBitmap(p.width, p.height, 24, std::vector<std::uint32_t>(pixels, 0x808080))));
    options.m_red = 300;
    options.m_green = 0;
    options.m_blue = 7;
    options.m_depthPos = 3;
    HGDIOBJ preview = nullptr;
    script.OnDialog([&](HWND dialog) {
      EXPECT_EQ(WindowText(dialog), L"图标转换");
      EXPECT_EQ(ItemText(dialog, IDC_BITMAP_INFO), L"X:" + std::to_wstring(p.width) + L"\nY:" +
                                                       std::to_wstring(std::abs(p.height)) +
                                                       L"\nBPP:24");
      for (const int size : {IDC_SIZE_16, IDC_SIZE_32, IDC_SIZE_48}) {
        EXPECT_EQ(Checked(dialog, size), size == p.sizeButton) << "size button " << size;
      }
      EXPECT_EQ(Checked(dialog, IDC_STRETCH), p.stretch);
      EXPECT_TRUE(Checked(dialog, IDC_TRANSPARENT));
      EXPECT_TRUE(Checked(dialog, IDC_AUTO_MASK));
      EXPECT_EQ(ItemText(dialog, IDC_RED), L"300");
      EXPECT_EQ(ItemText(dialog, IDC_GREEN), L"0");
      EXPECT_EQ(ItemText(dialog, IDC_BLUE), L"7");
      EXPECT_EQ(DepthPosition(dialog), 3);
      EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_DEPTH, TBM_GETRANGEMIN, 0, 0), 0);
      EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_DEPTH, TBM_GETRANGEMAX, 0, 0), 3);
      preview = reinterpret_cast<HGDIOBJ>(
          SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0));
      EXPECT_EQ(GetObjectType(preview), static_cast<DWORD>(OBJ_BITMAP));
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RED));
      Click(dialog, IDC_SKIP);
    });
    EXPECT_EQ(Run(), IDC_SKIP);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(GetObjectType(preview), 0u) << "the preview's bitmap outlived the dialog";
  }
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"p.bmp"});
}

// The up-down controls run from 255 down to 0: the up arrow lowers the number.
TEST_F(OptionsDialogTest, UpArrowLowersTheColourNumber) {
  Prepare(folder.WriteBitmap("a.bmp", 8, 8));
  options.m_red = 10;
  script
      .OnDialog([&](HWND dialog) {
        int minimum = 0;
        int maximum = 0;
        SendDlgItemMessageW(dialog, IDC_RED_SPIN, UDM_GETRANGE32,
                            reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
        EXPECT_EQ(minimum, 255);
        EXPECT_EQ(maximum, 0);
        SetFocus(GetDlgItem(dialog, IDC_RED));
        PressKey(GetDlgItem(dialog, IDC_RED), VK_UP);
      })
      .Then([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_RED), L"9");
        Click(dialog, IDC_SKIP);
      });
  EXPECT_EQ(Run(), IDC_SKIP);
  EXPECT_EQ(options.m_red, 9);
}

struct EndCase {
  const char* name;
  INT_PTR code;
  void (*end)(HWND dialog);
};

// However the dialog ends, the numbers in the colour boxes carry on, whole; only Convert
// carries the depth.
TEST_F(OptionsDialogTest, EveryEndKeepsTheColourNumbersAndOnlyConvertTheDepth) {
  const EndCase ends[] = {
      {"Skip", IDC_SKIP, [](HWND d) { Click(d, IDC_SKIP); }},
      {"Cancel", IDCANCEL, [](HWND d) { Click(d, IDCANCEL); }},
      {"Escape", IDCANCEL, [](HWND d) { PressKey(GetDlgItem(d, IDC_RED), VK_ESCAPE); }},
      {"CloseBox", IDCANCEL, [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"EnterInAColourBox", IDC_CONVERT,
       [](HWND d) { PressKey(GetDlgItem(d, IDC_RED), VK_RETURN); }},
  };
  const std::string bitmap = folder.WriteBitmap("a.bmp", 20, 20);
  for (const EndCase& end : ends) {
    SCOPED_TRACE(end.name);
    Prepare(bitmap);
    options.m_red = options.m_green = options.m_blue = 0;
    options.m_depthPos = 1;
    script.OnDialog([&](HWND dialog) {
      SetDlgItemTextW(dialog, IDC_RED, L"300");
      SetDlgItemTextW(dialog, IDC_BLUE, L"");
      SendDlgItemMessageW(dialog, IDC_DEPTH, TBM_SETPOS, TRUE, 3);
      SetFocus(GetDlgItem(dialog, IDC_RED));
      end.end(dialog);
    });
    EXPECT_EQ(Run(), end.code);
    EXPECT_EQ(options.m_red, 300);
    EXPECT_EQ(options.m_blue, 0);
    const bool converted = end.code == IDC_CONVERT;
    EXPECT_EQ(options.m_depthPos, converted ? 3 : 1);
    EXPECT_EQ(FileExists(folder.File("a.ico")), converted);
    if (converted) {
      EXPECT_EQ(ReadIconEntries(folder.File("a.ico")), (std::vector<IconEntry>{{48, 48, 24}}));
    }
  }
}

// At 16 bits the job's notice comes first, owned by the dialog; the icon is written at 16.
TEST_F(OptionsDialogTest, SixteenBitsShowsTheNoticeThenConverts) {
  Prepare(folder.WriteBitmap("a.bmp", 32, 32));
  HWND options_window = nullptr;
  script
      .OnDialog([&](HWND dialog) {
        options_window = dialog;
        SendDlgItemMessageW(dialog, IDC_DEPTH, TBM_SETPOS, TRUE, 2);
        Click(dialog, IDC_CONVERT);
      })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), L"警告!");
        EXPECT_EQ(ItemText(box, kMessageBoxText), Widen(texts::kSixteenBitWarning));
        EXPECT_EQ(GetWindow(box, GW_OWNER), options_window);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
  EXPECT_EQ(Run(), IDC_CONVERT);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(ReadIconEntries(folder.File("a.ico")), (std::vector<IconEntry>{{32, 32, 16}}));
}

// The chooser starts at black and is owned by the dialog; its colour fills the three boxes
// and nothing else; cancelled, it changes nothing.
TEST_F(OptionsDialogTest, ColourChooserFillsTheThreeBoxesOnly) {
  Prepare(folder.WriteBitmap("a.bmp", 8, 8));
  HWND options_window = nullptr;
  const auto chooserBox = [](HWND chooser, int id) { return GetDlgItem(chooser, id); };
  script
      .OnDialog([&](HWND dialog) {
        options_window = dialog;
        Click(dialog, IDC_PICK_COLOR);
      })
      .OnDialog([&](HWND chooser) {
        EXPECT_EQ(GetWindow(chooser, GW_OWNER), options_window);
        constexpr int kRed = 706, kGreen = 707, kBlue = 708;  // the chooser's own boxes
        EXPECT_EQ(ItemText(chooser, kRed), L"0");
        SetWindowTextW(chooserBox(chooser, kRed), L"10");
        SetWindowTextW(chooserBox(chooser, kGreen), L"20");
        SetWindowTextW(chooserBox(chooser, kBlue), L"30");
        PostMessageW(chooser, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(ItemText(options_window, IDC_RED), L"10");
        EXPECT_EQ(ItemText(options_window, IDC_GREEN), L"20");
        EXPECT_EQ(ItemText(options_window, IDC_BLUE), L"30");
        EXPECT_TRUE(Checked(options_window, IDC_AUTO_MASK));
        EXPECT_TRUE(Checked(options_window, IDC_TRANSPARENT));
        Click(options_window, IDC_PICK_COLOR);
      })
      .OnDialog([&](HWND chooser) { PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0); })
      .Then([&](HWND) {
        EXPECT_EQ(ItemText(options_window, IDC_RED), L"10");
        Click(options_window, IDC_SKIP);
      });
  EXPECT_EQ(Run(), IDC_SKIP);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(options.m_green, 20);
}

struct BadBitmap {
  std::string name;
  std::vector<std::uint8_t> bytes;  // empty for a folder
  const char* text;                 // the reader's message for it
};

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::uint32_t value) {
  StoreU32(&bytes[offset], value);
  return bytes;
}

std::vector<BadBitmap> BadBitmaps() {
  const std::vector<std::uint8_t> good =
      MakeBitmap(4, 4, 24, std::vector<std::uint32_t>(16, 0x336699));
  BmpSpec sevenBits;
  sevenBits.width = sevenBits.height = 2;
  sevenBits.bitCount = 7;
  sevenBits.rows.assign(8, 0);
  return {
      {"truncated-header.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + 30),
       texts::kReadFileError},
      {"truncated-rows.bmp", std::vector<std::uint8_t>(good.begin(), good.end() - 5),
       texts::kReadFileError},
      {"empty.bmp", {}, texts::kReadFileError},
      {"absurd-size.bmp", Patched(Patched(good, 18, 30000), 22, 30000), texts::kReadFileError},
      {"negative-width.bmp", Patched(good, 18, static_cast<std::uint32_t>(-4)), texts::kNotABitmap},
      {"offset-past-the-end.bmp", Patched(good, 10, 0xFFFFFF00u), texts::kReadFileError},
      {"png-compressed.bmp", Patched(good, 30, 5), texts::kNotABitmap},
      {"seven-bits.bmp", MakeBmp(sevenBits), texts::kNotABitmap},
      {"unknown-header-size.bmp", Patched(good, 14, 0xFFFFFFFFu), texts::kOs2NotSupported},
      {"a-folder.bmp", {}, texts::kOpenFileError},
      {"width-0.bmp", Patched(good, 18, 0), texts::kNotABitmap},
      {"height-0.bmp", Patched(good, 22, 0), texts::kNotABitmap},
  };
}

// The colour of pixel (x, y) of a 32x32 preview, 0x00RRGGBB, y counted from the top.
std::uint32_t PreviewPixel(HBITMAP preview, int x, int y) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(32 * 32);
  const HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, preview, 0, 32, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(rows, 32);
  return pixels[static_cast<std::size_t>(y * 32 + x)] & 0xFFFFFF;
}

// Bitmaps that only the engine's twin reading takes: a V5 bitmap with an alpha channel,
// an RLE8 one and a V5 5-6-5 one. The dialog shows each one's own bit count and its picture as the
// preview, and converts it.
TEST_F(OptionsDialogTest, ShowsAndConvertsVersion5AndRle8Bitmaps) {
  // Four quadrants of their own colour, which 5-6-5 pixels keep; the V5 bitmap's lower
  // half half transparent.
  const std::uint32_t quadrants[] = {0xC03020, 0x2080C0, 0x40C040, 0xE0E0E0};
  Picture colors{32, 32, {}, {}};
  Picture indices{32, 32, {}, {0, quadrants[0], quadrants[1], quadrants[2], quadrants[3]}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int q = (y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0);
      colors.pixels.push_back(quadrants[q] | (y >= 16 ? 0x80000000u : 0xFF000000u));
      indices.pixels.push_back(static_cast<std::uint32_t>(q + 1));
    }
  }
  struct Case {
    const char* name;
    const Picture& picture;
    Variant variant;
    const wchar_t* info;
    std::uint32_t previewBits;  // the system's loader may fill the low bits of 5-6-5 pixels
  };
  const Case cases[] = {
      {"v5", colors, {124, Encoding::AlphaBitfields32}, L"X:32\nY:32\nBPP:32", 0xFFFFFF},
      {"rle8", indices, {40, Encoding::Rle8}, L"X:32\nY:32\nBPP:8", 0xFFFFFF},
      // The twin of 5-6-5 pixels holds 24 bits; the file's own count is shown.
      {"v5-565", colors, {124, Encoding::Bitfields565}, L"X:32\nY:32\nBPP:16", 0xF8FCF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(folder.Write(std::string(c.name) + ".bmp", MakeVariant(c.picture, c.variant)));
    options.m_depthPos = 3;
    script.OnDialog([&](HWND dialog) {
      EXPECT_EQ(ItemText(dialog, IDC_BITMAP_INFO), c.info);
      const auto preview = reinterpret_cast<HBITMAP>(
          SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0));
      EXPECT_EQ(GetObjectType(preview), static_cast<DWORD>(OBJ_BITMAP)) << "no preview";
      if (preview) {
        for (int q = 0; q < 4; ++q) {
          EXPECT_EQ(PreviewPixel(preview, q % 2 ? 24 : 8, q >= 2 ? 24 : 8) & c.previewBits,
                    quadrants[q])
              << "quadrant " << q;
        }
      }
      Click(dialog, IDC_CONVERT);
    });
    EXPECT_EQ(Run(), IDC_CONVERT);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(ReadIconEntries(folder.File(std::string(c.name) + ".ico")),
              (std::vector<IconEntry>{{32, 32, 24}}));
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A 40 x 20 picture: a red left half, a blue right half, and, with `alpha` below 255, a
// half-transparent top row.
RgbaImage TwoColourPicture(std::uint8_t alpha) {
  RgbaImage picture(40, 20);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      std::uint8_t* pixel = picture.Row(y).data() + x * 4;
      pixel[0] = x < 20 ? 255 : 0;
      pixel[2] = x < 20 ? 0 : 255;
      pixel[3] = y == 0 ? alpha : 255;
    }
  }
  return picture;
}

// A PNG row is read through the decoder: its size, 32 bits with alpha and 24 without, a
// preview drawn from the decoded picture, and the icon of the 32-bit bitmap it becomes,
// byte for byte.
TEST_F(OptionsDialogTest, PngPictureShowsItsFactsAndConvertsAsA32BitBitmap) {
  for (const std::uint8_t alpha : {128, 255}) {
    SCOPED_TRACE(static_cast<int>(alpha));
    const std::vector<std::uint8_t> png = EncodePng(TwoColourPicture(alpha));
    // The bitmap file the PNG becomes, as the options dialog's file layer shows it.
    const std::string pngPath = folder.Write("logo.png", png);
    std::vector<std::uint8_t> bitmap;
    {
      PngAsBitmapFiles asBitmaps(DefaultFileSystem());
      const std::unique_ptr<ReadableFile> view = asBitmaps.OpenRead(pngPath);
      ASSERT_TRUE(view);
      bitmap.resize(static_cast<std::size_t>(view->Size()));
      ASSERT_EQ(view->Read(bitmap.data(), bitmap.size()).value_or(0), bitmap.size());
    }
    const std::string bmpPath = folder.Write("same.bmp", bitmap);
    for (const std::string& path : {pngPath, bmpPath}) {
      Prepare(path);
      script.OnDialog([&](HWND dialog) {
        if (path != bmpPath) {
          EXPECT_EQ(ItemText(dialog, IDC_BITMAP_INFO),
                    alpha == 255 ? L"X:40\nY:20\nBPP:24" : L"X:40\nY:20\nBPP:32");
        }
        const auto preview = reinterpret_cast<HBITMAP>(
            SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP shown{};
        ASSERT_EQ(GetObjectW(preview, sizeof shown, &shown), static_cast<int>(sizeof shown));
        EXPECT_EQ(shown.bmWidth, 32);
        EXPECT_EQ(shown.bmHeight, 32);
        EXPECT_TRUE(Checked(dialog, IDC_SIZE_48));  // neither 16 nor 32 square
        Click(dialog, IDC_CONVERT);
      });
      EXPECT_EQ(Run(), IDC_CONVERT);
      EXPECT_TRUE(script.Finished());
    }
    const std::vector<std::uint8_t> icon = FileBytes(folder.File("logo.ico"));
    EXPECT_EQ(ReadIconEntries(folder.File("logo.ico")), (std::vector<IconEntry>{{48, 48, 8}}));
    EXPECT_EQ(icon, FileBytes(folder.File("same.ico")));
  }
}

// The preview of a PNG row is the picture as its alpha shows it over the dialog's colour.
TEST_F(OptionsDialogTest, PngPreviewShowsThePictureOverTheDialogColour) {
  RgbaImage picture(2, 2);  // top row transparent, bottom row opaque green
  for (std::uint32_t x = 0; x < 2; ++x) {
    picture.Row(1)[x * 4 + 1] = 255;
    picture.Row(1)[x * 4 + 3] = 255;
  }
  Prepare(folder.Write("p.png", EncodePng(picture)));
  script.OnDialog([&](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, IDC_BITMAP_INFO), L"X:2\nY:2\nBPP:32");
    const auto preview = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0));
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, preview);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(GetPixel(dc, 5, 25), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    Click(dialog, IDC_SKIP);
  });
  EXPECT_EQ(Run(), IDC_SKIP);
}

// A bitmap that cannot be read gets the reader's message (no owner, the path as caption)
// and the dialog ends unseen, as a skip; nothing is written. A bitmap without pixels has
// nothing to convert and is refused as well.
TEST_F(OptionsDialogTest, UnreadableBitmapsGetTheReadersMessageAndNeverOpenTheDialog) {
  for (const BadBitmap& bad : BadBitmaps()) {
    SCOPED_TRACE(bad.name);
    std::string path = folder.File(bad.name);
    if (bad.name == "a-folder.bmp") {
      ASSERT_TRUE(CreateDirectoryW(Widen(path).c_str(), nullptr));
    } else {
      path = folder.Write(bad.name, bad.bytes);
    }
    Prepare(path);
    script.OnDialog([&](HWND box) {
      EXPECT_EQ(ItemText(box, kMessageBoxText), Widen(bad.text));
      EXPECT_EQ(WindowText(box), Widen(path));
      EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
      EXPECT_FALSE(IsShown(FindWindowW(L"#32770", L"图标转换"))) << "the options dialog is showing";
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Run(), IDC_SKIP);
    EXPECT_TRUE(script.Finished());
  }
  for (const std::string& name : FilesIn(folder.Path())) {
    EXPECT_EQ(name.find(".ico"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace orvalen::test
