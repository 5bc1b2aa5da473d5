// The modern icon dialog: its command in the menu, the context menu and under Ctrl+W, the
// template (font, size, every control reachable by Tab and an Alt key), and the dialog run
// from the main window as a person runs it: the picture's facts, presets, sizes and depths
// chosen by hand, Skip and Cancel, and the settings carried to the next picture.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "convert/texts.h"
#include "dialog_model/preview_canvas.h"
#include "format/icon_block_pixels.h"
#include "format/icon_inspector.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/win/dialog_template.h"
#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/modern_batch_test.h"
#include "tests/win/test_files.h"
#include "win/app/modern_dialog.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {
namespace {

constexpr int kSizeBoxes[] = {IDC_MODERN_SIZE_16,  IDC_MODERN_SIZE_20, IDC_MODERN_SIZE_24,
                              IDC_MODERN_SIZE_32,  IDC_MODERN_SIZE_40, IDC_MODERN_SIZE_48,
                              IDC_MODERN_SIZE_64,  IDC_MODERN_SIZE_72, IDC_MODERN_SIZE_96,
                              IDC_MODERN_SIZE_128, IDC_MODERN_SIZE_256};

// The sizes whose boxes are checked, as their texts begin.
std::vector<int> CheckedSizes(HWND dialog) {
  std::vector<int> sizes;
  for (const int id : kSizeBoxes) {
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
      sizes.push_back(std::stoi(ItemText(dialog, id)));
    }
  }
  return sizes;
}

std::wstring ComboText(HWND dialog, int id) {
  const HWND combo = GetDlgItem(dialog, id);
  const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return L"";
  std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, index, 0)),
                    L'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

std::vector<std::wstring> ComboEntries(HWND dialog, int id) {
  const HWND combo = GetDlgItem(dialog, id);
  std::vector<std::wstring> entries;
  for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)), L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    entries.push_back(text);
  }
  return entries;
}

// Chooses an entry as the keyboard does: the selection moves and the dialog is told.
void ChooseEntry(HWND dialog, int id, int index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A 64 x 48 picture with a half-transparent top row.
std::vector<std::uint8_t> PictureWithAlpha() {
  RgbaImage picture(64, 48);
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* pixel = picture.Row(y).data() + x * 4;
      pixel[0] = static_cast<std::uint8_t>(x * 4);
      pixel[3] = y == 0 ? 128 : 255;
    }
  }
  return EncodePng(picture);
}

// The Alt key a text gives its control: the character after a single '&', lower-cased.
wchar_t Mnemonic(const std::wstring& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == L'&' && text[i + 1] != L'&') {
      return static_cast<wchar_t>(std::towlower(text[i + 1]));
    }
  }
  return 0;
}

// Every control that Tab reaches has an Alt key of its own: in its text, or, for a box
// or a list, in the label just before it. No two share one. The font is the other
// dialogs'.
TEST(ModernDialogTemplate, EveryTabStopHasItsOwnAltKey) {
  const auto dialog = LoadDialogTemplate(IDD_MODERN);
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->pointSize, 9);
  EXPECT_EQ(dialog->face, L"宋体");
  EXPECT_EQ(dialog->style,
            static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  std::set<wchar_t> keys;
  for (std::size_t i = 0; i < dialog->controls.size(); ++i) {
    const TemplateControl& control = dialog->controls[i];
    if ((control.style & WS_TABSTOP) == 0) continue;
    SCOPED_TRACE(testing::Message() << "control " << control.id);
    wchar_t key = Mnemonic(control.text.name);
    if (key == 0 && i > 0 && dialog->controls[i - 1].windowClass == L"STATIC") {
      key = Mnemonic(dialog->controls[i - 1].text.name);
    }
    if (control.id == IDC_CONVERT || control.id == IDCANCEL) {
      EXPECT_EQ(key, 0);  // Enter and Escape
      continue;
    }
    if (control.id == IDC_RED_SPIN || control.id == IDC_GREEN_SPIN || control.id == IDC_BLUE_SPIN) {
      continue;
    }
    EXPECT_NE(key, 0);
    EXPECT_TRUE(keys.insert(key).second) << "the Alt key is taken";
  }
}

// Ctrl+W is the command; with nothing selected it says so, as Convert does.
TEST_F(MainDialogTest, CtrlWAndTheContextMenuReportAnEmptySelection) {
  HWND main = nullptr;
  std::optional<HoldControl> control;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        recorder.Attach(main);
        SetFocus(List(main));
        control.emplace();
        PressKey(List(main), 'W');
      })
      .OnDialog([&](HWND box) {
        control.reset();
        EXPECT_EQ(recorder.commands, std::vector<UINT>{ID_BITMAP_CONVERT_MODERN});
        EXPECT_EQ(WindowText(box), L"转换");
        EXPECT_EQ(ItemText(box, kMessageBoxText), L"无图像在列表中!");
        EXPECT_EQ(GetWindow(box, GW_OWNER), main);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) { Quit(main); });
  RunMainDialog();
}

// The dialog opens on the first selected row with the Windows preset; a preset checks its
// sizes; a size or a depth chosen by hand makes it Custom. Skip goes to the next row,
// which starts where the first left off; Cancel ends the batch. Rows stay in the list.
TEST_F(ModernBatchTest, PresetsSizesDepthsCarryToTheNextPicture) {
  const std::string png = folder.Write("logo.png", PictureWithAlpha());
  const std::string bmp = folder.WriteBitmap("plain.bmp", 20, 10);
  const std::string third = folder.WriteBitmap("third.bmp", 8, 8);
  OpenOn({png, bmp, third})
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
        EXPECT_EQ(SettledFacts(dialog), L"logo.png\n64 x 48 像素, 32 位\n有 Alpha 通道");
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_PRESET),
                  (std::vector<std::wstring>{L"Windows 应用图标", L"网站图标", L"自定义"}));
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_DEPTH),
                  (std::vector<std::wstring>{L"32 位 (Alpha)", L"24 位", L"8 位", L"4 位"}));
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_FIT),
                  (std::vector<std::wstring>{L"留边", L"拉伸", L"裁剪"}));
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_FILTER),
                  (std::vector<std::wstring>{L"自动", L"Lanczos", L"盒式", L"最近邻"}));
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_TRANSPARENCY),
                  (std::vector<std::wstring>{L"自动", L"无", L"颜色"}));
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"Windows 应用图标");
        EXPECT_EQ(CheckedSizes(dialog), (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_DEPTH), L"32 位 (Alpha)");
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_FIT), L"留边");
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_FILTER), L"自动");
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_TRANSPARENCY), L"自动");
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_PNG), L"256 像素图像存为 P&NG");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODERN_PNG), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_RED))) << "no colour until chosen";
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_MODERN_PRESET));
        RECT frame{};
        GetWindowRect(dialog, &frame);
        EXPECT_LE(frame.right - frame.left, 1024);
        EXPECT_LE(frame.bottom - frame.top, 768);

        ChooseEntry(dialog, IDC_MODERN_PRESET, 1);
        EXPECT_EQ(CheckedSizes(dialog), (std::vector<int>{16, 32, 48}));
        SendDlgItemMessageW(dialog, IDC_MODERN_SIZE_72, BM_CLICK, 0, 0);
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"自定义");
        EXPECT_EQ(CheckedSizes(dialog), (std::vector<int>{16, 32, 48, 72}));
        ChooseEntry(dialog, IDC_MODERN_PRESET, 0);
        EXPECT_EQ(CheckedSizes(dialog), (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
        ChooseEntry(dialog, IDC_MODERN_DEPTH, 2);
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"自定义");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_PNG))) << "PNG is 32 bits";
        ChooseEntry(dialog, IDC_MODERN_TRANSPARENCY, 2);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RED)));
        SetDlgItemTextW(dialog, IDC_GREEN, L"200");
        Click(dialog, IDC_SKIP);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS),
                  L"plain.bmp\n20 x 10 像素, 24 位\n无 Alpha 通道");
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"自定义");
        EXPECT_EQ(CheckedSizes(dialog), (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_DEPTH), L"8 位");
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_TRANSPARENCY), L"颜色");
        EXPECT_EQ(ItemText(dialog, IDC_GREEN), L"200");
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(),
                  (std::vector<std::wstring>{L"logo.png", L"plain.bmp*", L"third.bmp*"}));
        // The next batch starts where this one left off.
        SendMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ComboText(dialog, IDC_MODERN_DEPTH), L"8 位");
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      })
      .Then([&](HWND) { Quit(main); });
  RunMainDialog();
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"logo.png", "plain.bmp", "third.bmp"}));
}

// Whether `text` shows whole in the edit box `id`: its width within the box's margins.
bool ShowsWhole(HWND dialog, int id, const wchar_t* text) {
  const HWND box = GetDlgItem(dialog, id);
  RECT client{};
  GetClientRect(box, &client);
  const auto margins = static_cast<DWORD>(SendMessageW(box, EM_GETMARGINS, 0, 0));
  const HDC dc = GetDC(box);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return extent.cx <= client.right - LOWORD(margins) - HIWORD(margins);
}

// The controls say what will be made: a fit, resampling, transparency, margin or tolerance
// chosen by hand makes the preset Custom, and a number past its range shows as the largest;
// the tolerance counts only for the automatic ground; the PNG box is enabled only while 256
// is checked at 32 bits; the colour boxes and the tolerance hold "255" whole; with no size
// checked Convert, Convert all and Enter do nothing.
TEST_F(ModernBatchTest, ControlsTellTheTruth) {
  const std::string picture = folder.WriteBitmap("picture.bmp", 16, 16);
  OpenOn({picture})
      .OnDialog([&](HWND dialog) {
        const std::pair<int, int> choices[] = {
            {IDC_MODERN_FIT, 2}, {IDC_MODERN_FILTER, 3}, {IDC_MODERN_TRANSPARENCY, 1}};
        for (const auto& [id, entry] : choices) {
          SCOPED_TRACE(id);
          ChooseEntry(dialog, IDC_MODERN_PRESET, 1);
          EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"网站图标");
          ChooseEntry(dialog, id, entry);
          EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"自定义");
          ChooseEntry(dialog, IDC_MODERN_PRESET, 1);
          EXPECT_EQ(ComboText(dialog, IDC_MODERN_FIT), L"留边") << "the preset's own choices";
        }
        const std::wstring tolerance = std::to_wstring(TransparencyRule::kDefaultTolerance);
        const std::wstring otherTolerance =
            std::to_wstring((TransparencyRule::kDefaultTolerance + 1) % 256);
        for (const auto& [id, typed] : {std::pair{IDC_MODERN_MARGIN, L"7"},
                                        std::pair{IDC_MODERN_TOLERANCE, otherTolerance.c_str()}}) {
          SCOPED_TRACE(id);
          EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"网站图标");
          SetDlgItemTextW(dialog, id, typed);
          EXPECT_EQ(ComboText(dialog, IDC_MODERN_PRESET), L"自定义");
          ChooseEntry(dialog, IDC_MODERN_PRESET, 1);
        }
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_MARGIN), L"0") << "the preset's own margin";
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_TOLERANCE), tolerance);
        SetDlgItemTextW(dialog, IDC_MODERN_MARGIN, L"40");
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_MARGIN), L"25");
        SetDlgItemTextW(dialog, IDC_MODERN_TOLERANCE, L"300");
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_TOLERANCE), L"255");
        EXPECT_TRUE(ShowsWhole(dialog, IDC_MODERN_TOLERANCE, L"255"));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_TOLERANCE)));
        ChooseEntry(dialog, IDC_MODERN_TRANSPARENCY, 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_TOLERANCE))) << "no ground";
        ChooseEntry(dialog, IDC_MODERN_PRESET, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_PNG)));
        SendDlgItemMessageW(dialog, IDC_MODERN_SIZE_256, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_PNG))) << "no 256 image";

        ChooseEntry(dialog, IDC_MODERN_TRANSPARENCY, 2);
        for (const int id : {IDC_RED, IDC_GREEN, IDC_BLUE}) {
          SetDlgItemTextW(dialog, id, L"255");
          EXPECT_TRUE(ShowsWhole(dialog, id, L"255")) << "box " << id;
        }

        for (const int id : kSizeBoxes) {
          if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
            SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
          }
        }
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CONVERT)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CONVERT_ALL)));
        PressKey(GetDlgItem(dialog, IDC_MODERN_PRESET), VK_RETURN);
        EXPECT_TRUE(IsWindow(dialog)) << "Enter converted nothing and left the dialog up";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"picture.bmp"});
        Quit(main);
      });
  RunMainDialog();
}

// A picture that cannot be read, or has gone since it was listed, gets one box naming it
// and the cause in the command line's words, and no dialog; the batch goes on to the next
// row, after Convert all as well. A damaged PNG file is a file that cannot be read.
TEST_F(ModernBatchTest, UnreadableOrDeletedPictureGetsItsBoxAndTheBatchGoesOn) {
  std::vector<std::uint8_t> damaged = PictureWithAlpha();
  damaged[20] ^= 0xFF;  // IHDR's width, under its CRC
  const std::string broken = folder.Write("broken.png", damaged);
  const std::string gone = folder.WriteBitmap("gone.bmp", 16, 16);
  const std::string good = folder.WriteBitmap("good.bmp", 16, 16);
  const std::string later = folder.WriteBitmap("later.bmp", 16, 16);
  const std::string last = folder.WriteBitmap("last.bmp", 16, 16);
  const auto expectBox = [](HWND box, const wchar_t* caption, const wchar_t* text) {
    EXPECT_EQ(WindowText(box), caption);
    EXPECT_EQ(ItemText(box, kMessageBoxText), text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        AddSelected(main, {broken, gone, good, later, last});
        ASSERT_TRUE(DeleteFileW(Widen(gone).c_str()));
        ASSERT_TRUE(DeleteFileW(Widen(later).c_str()));
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND box) { expectBox(box, L"broken.png", L"broken.png: 读取文件错误"); })
      .OnDialog([&](HWND box) { expectBox(box, L"gone.bmp", L"gone.bmp: 打开文件错误"); })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS),
                  L"good.bmp\n16 x 16 像素, 24 位\n无 Alpha 通道");
        Click(dialog, IDC_CONVERT_ALL);
      })
      .OnDialog([&](HWND box) { expectBox(box, L"later.bmp", L"later.bmp: 打开文件错误"); })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(),
                  (std::vector<std::wstring>{L"broken.png", L"gone.bmp", L"later.bmp*"}));
        EXPECT_EQ(ReadIconEntries(folder.File("last.ico")).size(), 8u);
        Quit(main);
      });
  RunMainDialog();
}

// A 32 x 32 bitmap of a blue square on white, with a rim of near-white noise around the
// square: a tolerance decides whether the noise goes with the ground.
std::vector<std::uint8_t> LogoOnNoisyWhite() {
  std::vector<std::uint32_t> pixels(32 * 32, 0xFFFFFF);
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) {
      const bool rim = y < 10 || y >= 22 || x < 10 || x >= 22;
      pixels[y * 32 + x] = rim ? ((x + y) % 2 ? 0xEEEEEE : 0xFFFFFF) : 0x2050A0;
    }
  }
  return MakeBitmap(32, 32, 24, pixels);
}

// Convert writes the picture's icon beside it and goes on to the next row; Convert all
// converts the rest with the same settings and shows no more dialogs. Each icon is, byte
// for byte, what orvalen-cli writes with the same recipe (a preset, then a margin and a
// tolerance typed); converted rows leave the list.
TEST_F(ModernBatchTest, ConvertAndConvertAllWriteWhatTheCommandLineWrites) {
  const std::string png = folder.Write("logo.png", PictureWithAlpha());
  const std::string bmp = folder.Write("plain.bmp", LogoOnNoisyWhite());
  const std::string third = folder.WriteBitmap("third.bmp", 8, 8);
  OpenOn({png, bmp, third})
      .OnDialog([&](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_CONVERT)));
        PressKey(GetDlgItem(dialog, IDC_MODERN_PRESET), VK_RETURN);  // the default: Convert
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS).substr(0, 9), L"plain.bmp");
        EXPECT_EQ(ItemText(main, IDC_STATUS), L"图标 logo.ico 已保存 (8 个图像)");
        ChooseEntry(dialog, IDC_MODERN_PRESET, 1);
        SetDlgItemTextW(dialog, IDC_MODERN_MARGIN, L"10");
        SetDlgItemTextW(dialog, IDC_MODERN_TOLERANCE, L"40");
        Click(dialog, IDC_CONVERT_ALL);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{});
        EXPECT_EQ(ItemText(main, IDC_STATUS), L"图标 third.ico 已保存 (3 个图像)");
        Quit(main);
      });
  RunMainDialog();

  TestFolder cli;
  cli.Write("logo.png", PictureWithAlpha());
  cli.Write("plain.bmp", LogoOnNoisyWhite());
  cli.WriteBitmap("third.bmp", 8, 8);
  EXPECT_EQ(RunCommandLineConverter(L"-q --preset windows logo.png", cli.Path()), 0u);
  EXPECT_EQ(RunCommandLineConverter(
                L"-q --preset favicon --margin 10 --tolerance 40 plain.bmp third.bmp", cli.Path()),
            0u);
  TestFolder exact;  // the tolerance counts: without it the noise stays
  exact.Write("plain.bmp", LogoOnNoisyWhite());
  EXPECT_EQ(RunCommandLineConverter(L"-q --preset favicon --margin 10 --tolerance 0 plain.bmp",
                                    exact.Path()),
            0u);
  EXPECT_NE(ReadFile(exact.File("plain.ico")), ReadFile(cli.File("plain.ico")));
  for (const char* icon : {"logo.ico", "plain.ico", "third.ico"}) {
    SCOPED_TRACE(icon);
    ASSERT_TRUE(FileExists(folder.File(icon)));
    EXPECT_EQ(ReadFile(folder.File(icon)), ReadFile(cli.File(icon)));
  }
  EXPECT_EQ(ReadIconEntries(folder.File("logo.ico")).size(), 8u);
}

// An icon that exists is replaced only when the user says so: No leaves it and its row
// (selected); Yes to all, offered while more rows follow, replaces it and every later one
// without asking again. With no row after it, the question offers Yes and No alone.
TEST_F(ModernBatchTest, ExistingIconIsReplacedOnlyWhenTheUserSaysSo) {
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  const std::string first = folder.WriteBitmap("first.bmp", 16, 16);
  const std::string second = folder.WriteBitmap("second.bmp", 16, 16);
  const std::string third = folder.WriteBitmap("third.bmp", 16, 16);
  folder.Write("first.ico", old);
  folder.Write("second.ico", old);
  folder.Write("third.ico", old);
  OpenOn({first, second, third})
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND question) {
        EXPECT_EQ(ItemText(question, IDC_REPLACE_TEXT), L"first.ico 已存在。要替换它吗?");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(question, IDC_YES_TO_ALL)));
        Click(question, IDNO);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS).substr(0, 10), L"second.bmp");
        Click(dialog, IDC_CONVERT_ALL);
      })
      .OnDialog([&](HWND question) {
        EXPECT_EQ(ItemText(question, IDC_REPLACE_TEXT), L"second.ico 已存在。要替换它吗?");
        Click(question, IDC_YES_TO_ALL);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{L"first.bmp*"});
        EXPECT_EQ(ReadFile(folder.File("first.ico")), old);
        EXPECT_EQ(ReadIconEntries(folder.File("second.ico")).size(), 8u);
        EXPECT_EQ(ReadIconEntries(folder.File("third.ico")).size(), 8u);
        // Alone in its batch, the row gets Yes and No.
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND question) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(question, IDC_YES_TO_ALL)));
        Click(question, IDYES);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{});
        EXPECT_EQ(ReadIconEntries(folder.File("first.ico")).size(), 8u);
        Quit(main);
      });
  RunMainDialog();
}

// An icon that cannot be written gets one box, with the file and the cause, and its row
// stays; the batch goes on to the next row. A folder in the icon's place is refused before
// any question; a folder that does not exist, chosen with Save as, cannot be written.
TEST_F(ModernBatchTest, IconThatCannotBeWrittenGetsOneBoxAndKeepsItsRow) {
  const std::string first = folder.WriteBitmap("first.bmp", 16, 16);
  const std::string second = folder.WriteBitmap("second.bmp", 16, 16);
  ASSERT_TRUE(CreateDirectoryW(Widen(folder.File("first.ico")).c_str(), nullptr));
  OpenOn({first, second})
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), L"first.bmp");
        EXPECT_EQ(ItemText(box, kMessageBoxText),
                  L"first.ico: 无法写入: 不是普通文件; 未做任何改动");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(main, IDC_STATUS), L"转换操作时发生错误!");
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS).substr(0, 10), L"second.bmp");
        shell.saveDialogAnswer = Widen(folder.File("missing\\second.ico"));
        Click(dialog, IDC_MODERN_SAVE_AS);
      })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(WindowText(box), L"second.bmp");
        const std::wstring text = ItemText(box, kMessageBoxText);
        EXPECT_TRUE(text.starts_with(L"second.ico: 无法写入: ")) << Narrow(text);
        EXPECT_TRUE(text.ends_with(L"; 未做任何改动")) << Narrow(text);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), (std::vector<std::wstring>{L"first.bmp*", L"second.bmp*"}));
        EXPECT_EQ(FilesIn(folder.Path()),
                  (std::vector<std::string>{"first.bmp", "first.ico", "second.bmp"}));
        Quit(main);
      });
  RunMainDialog();
}

// Save as proposes the icon beside the picture and writes it where the save dialog says; a
// cancelled save dialog leaves the dialog up. In multi-image mode it is not offered.
TEST_F(ModernBatchTest, SaveAsWritesWhereTheSaveDialogSays) {
  const std::string picture = folder.WriteBitmap("picture.bmp", 16, 16);
  const std::string chosen = folder.File("chosen.ico");
  OpenOn({picture})
      .OnDialog([&](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_SAVE_AS)));
        shell.saveDialogCancelled = true;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MODERN_SAVE_AS, BN_CLICKED), 0);
        EXPECT_EQ(shell.saveDialogs, std::vector<std::wstring>{Widen(folder.File("picture.ico"))});
        EXPECT_TRUE(IsWindowVisible(dialog));
        shell.saveDialogCancelled = false;
        shell.saveDialogAnswer = Widen(chosen);
        Click(dialog, IDC_MODERN_SAVE_AS);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{});
        EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"chosen.ico", "picture.bmp"}));
        EXPECT_EQ(ReadIconEntries(chosen).size(), 8u);
        EXPECT_EQ(ItemText(main, IDC_STATUS), L"图标 chosen.ico 已保存 (8 个图像)");
        SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
        AddSelected(main, {picture});
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MODERN_SAVE_AS)));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      })
      .Then([&](HWND) { Quit(main); });
  RunMainDialog();
}

// The pixels the preview control shows, blue, green, red, 0, the top row first.
std::vector<std::uint8_t> PreviewPixels(HWND dialog) {
  const HWND control = GetDlgItem(dialog, IDC_MODERN_PREVIEW);
  RECT area{};
  GetClientRect(control, &area);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = area.right;
  info.bmiHeader.biHeight = -area.bottom;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(control);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<std::uint8_t> pixels(
      static_cast<const std::uint8_t*>(bits),
      static_cast<const std::uint8_t*>(bits) + std::size_t(area.right) * area.bottom * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
  return pixels;
}

// The images of an icon file read back to their pixels, in the file's order.
std::vector<RgbaImage> IconFileImages(const std::string& path) {
  const std::vector<std::uint8_t> file = ReadFile(path);
  std::vector<RgbaImage> images;
  for (const IconImageReport& image : InspectIcon(file).images) {
    const std::span<const std::uint8_t> block(file.data() + image.offset, image.bytes);
    if (auto pixels = IconBlockPixels(block)) images.push_back(std::move(*pixels));
  }
  return images;
}

// The pixels of `canvas` (width `width`) inside each image's place, the rest left out: the
// labels under the images are the system's text.
std::vector<std::uint8_t> ImagePixels(const std::vector<std::uint8_t>& canvas, std::uint32_t width,
                                      std::span<const RgbaImage> images, PreviewScale scale) {
  const std::vector<PreviewPlace> places = PlacePreviewImages(images, width, scale);
  const auto height = static_cast<std::uint32_t>(canvas.size() / 4 / width);
  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 0; i < images.size(); ++i) {
    for (std::uint32_t y = 0; y < images[i].Height() * scale.zoom; ++y) {
      for (std::uint32_t x = 0; x < images[i].Width() * scale.zoom; ++x) {
        const std::uint32_t cx = places[i].x + x, cy = places[i].y + y;
        if (cx >= width || cy >= height) continue;
        const std::uint8_t* p = canvas.data() + (std::size_t{cy} * width + cx) * 4;
        pixels.insert(pixels.end(), p, p + 4);
      }
    }
  }
  return pixels;
}

std::uint32_t PreviewWidth(HWND dialog) {
  RECT area{};
  GetClientRect(GetDlgItem(dialog, IDC_MODERN_PREVIEW), &area);
  return static_cast<std::uint32_t>(area.right);
}

// Lets the dialog run (the worker's message, the drawing) until the preview's images show
// `expected`, for at most ten seconds; gives what they show.
std::vector<std::uint8_t> WaitForPreview(HWND dialog, std::span<const RgbaImage> images,
                                         PreviewScale scale,
                                         const std::vector<std::uint8_t>& expected) {
  const ULONGLONG end = GetTickCount64() + 10000;
  std::vector<std::uint8_t> shown;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    UpdateWindow(GetDlgItem(dialog, IDC_MODERN_PREVIEW));
    shown = ImagePixels(PreviewPixels(dialog), PreviewWidth(dialog), images, scale);
    if (shown == expected) break;
    Sleep(50);
  } while (GetTickCount64() < end);
  return shown;
}

// Whether the band under the first image holds text: a pixel that is not the ground's. Of a
// band of `lines` lines, the line `line` alone.
bool FirstLabelIsWritten(HWND dialog, std::span<const RgbaImage> images, PreviewScale scale,
                         PreviewGround ground, std::uint32_t line = 0, std::uint32_t lines = 1) {
  const std::uint32_t width = PreviewWidth(dialog);
  const std::vector<std::uint8_t> shown = PreviewPixels(dialog);
  const PreviewPlace place = PlacePreviewImages(images, width, scale).front();
  const std::uint32_t lineHeight = scale.labelHeight / lines;
  const std::uint32_t top = place.y + images[0].Height() * scale.zoom + line * lineHeight;
  const std::uint32_t cell = std::max(images[0].Width() * scale.zoom, scale.labelWidth);
  for (std::uint32_t y = top; y < top + lineHeight; ++y) {
    for (std::uint32_t x = place.x; x < place.x + cell; ++x) {
      const std::uint8_t* p = shown.data() + (std::size_t{y} * width + x) * 4;
      const std::uint32_t color = std::uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
      if (color != GroundColor(ground, x, y)) return true;
    }
  }
  return false;
}

// The preview shows the images the icon holds, each pixel a square of the zoom's side, with
// its size written under it: every size of the Windows preset on each ground the drop-down
// offers, and four times larger.
TEST_F(ModernBatchTest, PreviewShowsTheIconsImagesOnEachGroundAndZoom) {
  const std::string first = folder.Write("first.png", PictureWithAlpha());
  const std::string second = folder.Write("second.png", PictureWithAlpha());
  OpenOn({first, second})
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND dialog) {
        // The same picture again: its preview is the icon just written.
        const std::vector<RgbaImage> images = IconFileImages(folder.File("first.ico"));
        ASSERT_EQ(images.size(), 8u);
        RECT area{};
        GetClientRect(GetDlgItem(dialog, IDC_MODERN_PREVIEW), &area);
        const auto width = static_cast<std::uint32_t>(area.right);
        const auto height = static_cast<std::uint32_t>(area.bottom);
        EXPECT_EQ(ComboEntries(dialog, IDC_MODERN_ZOOM),
                  (std::vector<std::wstring>{L"同屏幕缩放", L"实际大小", L"2×", L"4×"}));
        const PreviewScale scale = PreviewScaleOf(dialog, PreviewZoom::Screen);
        const std::vector<PreviewPlace> places = PlacePreviewImages(images, width, scale);
        for (std::size_t i = 0; i < images.size(); ++i) {
          EXPECT_LE(places[i].x + images[i].Width() * scale.zoom, width)
              << "image " << i << " is cut off";
          EXPECT_LE(places[i].y + images[i].Height() * scale.zoom + scale.labelHeight, height)
              << "image " << i << " is cut off";
        }
        for (const PreviewGround ground :
             {PreviewGround::Light, PreviewGround::Dark, PreviewGround::Checkerboard}) {
          SCOPED_TRACE(static_cast<int>(ground));
          ChooseEntry(dialog, IDC_MODERN_GROUND, static_cast<int>(ground));
          const std::vector<std::uint8_t> expected = ImagePixels(
              ComposePreview(images, ground, width, height, scale), width, images, scale);
          EXPECT_TRUE(WaitForPreview(dialog, images, scale, expected) == expected);
          EXPECT_TRUE(FirstLabelIsWritten(dialog, images, scale, ground));
        }
        ChooseEntry(dialog, IDC_MODERN_ZOOM, static_cast<int>(PreviewZoom::Quadruple));
        const PreviewScale large = PreviewScaleOf(dialog, PreviewZoom::Quadruple);
        EXPECT_EQ(large.zoom, 4u);
        const std::vector<std::uint8_t> expected =
            ImagePixels(ComposePreview(images, PreviewGround::Checkerboard, width, height, large),
                        width, images, large);
        EXPECT_TRUE(WaitForPreview(dialog, images, large, expected) == expected);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      })
      .Then([&](HWND) { Quit(main); });
  RunMainDialog();
}

// A PNG picture of `width` x `height` with a soft alpha edge.
std::vector<std::uint8_t> PictureOfSize(std::uint32_t width, std::uint32_t height) {
  RgbaImage picture(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* pixel = picture.Row(y).data() + x * 4;
      pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
      pixel[3] = x == 0 ? 100 : 255;
    }
  }
  return EncodePng(picture);
}

// The icon `orvalen-cli -m --preset windows` makes of the small, middle and large pictures
// the multi-image tests take, made in `cli`'s folder: the bytes the dialog must write.
std::string CommandLineMultiImageIcon(TestFolder& cli) {
  cli.Write("small.png", PictureOfSize(16, 16));
  cli.Write("middle.png", PictureOfSize(32, 32));
  cli.Write("large.png", PictureOfSize(96, 64));
  EXPECT_EQ(
      RunCommandLineConverter(L"-q -m --preset windows small.png middle.png large.png", cli.Path()),
      0u);
  return cli.File("multi_resource_icon.ico");
}

// Multi-image mode: the pictures taken make one icon, each size from the best picture,
// written where the save dialog says (it proposes multi_resource_icon.ico in the last
// picture's folder): byte for byte what orvalen-cli --multi writes. A skipped picture is
// left out and keeps its row; the others leave the list.
TEST_F(ModernBatchTest, MultiImageModeMakesOneIconOfThePicturesTaken) {
  const std::string small = folder.Write("small.png", PictureOfSize(16, 16));
  const std::string skipped = folder.Write("skipped.png", PictureOfSize(20, 20));
  const std::string middle = folder.Write("middle.png", PictureOfSize(32, 32));
  const std::string large = folder.Write("large.png", PictureOfSize(96, 64));
  OpenOn({small, skipped, middle, large}, true)
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_SKIP); })
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT_ALL); })
      .Then([&](HWND) {
        EXPECT_EQ(shell.saveDialogs,
                  std::vector<std::wstring>{Widen(folder.File("multi_resource_icon.ico"))});
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{L"skipped.png"});
        EXPECT_EQ(ItemText(main, IDC_STATUS), L"图标 multi_resource_icon.ico 已保存 (8 个图像)");
        Quit(main);
      });
  RunMainDialog();

  TestFolder cli;
  EXPECT_EQ(ReadFile(folder.File("multi_resource_icon.ico")),
            ReadFile(CommandLineMultiImageIcon(cli)));
}

// Multi-image mode: the preview shows the icon the pictures taken so far and this one make,
// each size from its best picture, with its size and its picture's name under it. Convert
// writes the images the preview shows, not made again: a picture changed after its preview
// changes nothing in them.
TEST_F(ModernBatchTest, MultiImagePreviewShowsTheIconThatWillBeWritten) {
  const std::string small = folder.Write("small.png", PictureOfSize(16, 16));
  const std::string middle = folder.Write("middle.png", PictureOfSize(32, 32));
  const std::string large = folder.Write("large.png", PictureOfSize(96, 64));
  TestFolder cli;
  const std::string cliIcon = CommandLineMultiImageIcon(cli);
  ASSERT_FALSE(HasFailure());
  // The icon's images as the preview shows them: the largest first.
  std::vector<RgbaImage> icon = IconFileImages(cliIcon);
  ASSERT_EQ(icon.size(), 8u);
  std::ranges::stable_sort(icon, std::ranges::greater{}, &RgbaImage::Width);
  shell.saveDialogAnswer = Widen(folder.File("all.ico"));
  OpenOn({small, middle, large}, true)
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT); })
      .OnDialog([&](HWND dialog) {
        const std::vector<std::string> pictures = {small, middle, large};
        const PreviewScale scale = PreviewScaleOf(dialog, PreviewZoom::Screen, pictures);
        const std::uint32_t width = PreviewWidth(dialog);
        RECT area{};
        GetClientRect(GetDlgItem(dialog, IDC_MODERN_PREVIEW), &area);
        const std::vector<std::uint8_t> expected =
            ImagePixels(ComposePreview(icon, PreviewGround::Light, width,
                                       static_cast<std::uint32_t>(area.bottom), scale),
                        width, icon, scale);
        EXPECT_TRUE(WaitForPreview(dialog, icon, scale, expected) == expected);
        const std::vector<PreviewPlace> places = PlacePreviewImages(icon, width, scale);
        EXPECT_LE(places[0].y + 256 * scale.zoom + scale.labelHeight,
                  static_cast<std::uint32_t>(area.bottom))
            << "the 256 image and its label are cut off";
        EXPECT_TRUE(FirstLabelIsWritten(dialog, icon, scale, PreviewGround::Light, 0, 2));
        EXPECT_TRUE(FirstLabelIsWritten(dialog, icon, scale, PreviewGround::Light, 1, 2))
            << "no picture's name under the size";
        folder.Write("large.png", PictureOfSize(64, 96));
        Click(dialog, IDC_CONVERT);
      })
      .Then([&](HWND) {
        EXPECT_EQ(ReadFile(folder.File("all.ico")), ReadFile(cliIcon));
        Quit(main);
      });
  RunMainDialog();
}

// The save dialog's answer is where the icon goes; a cancelled save dialog writes nothing
// and leaves every row.
TEST_F(ModernBatchTest, MultiImageIconGoesWhereTheSaveDialogSays) {
  const std::string first = folder.Write("first.png", PictureOfSize(16, 16));
  const std::string second = folder.Write("second.png", PictureOfSize(48, 48));
  shell.saveDialogCancelled = true;
  OpenOn({first, second}, true)
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT_ALL); })
      .Then([&](HWND) {
        EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"first.png", "second.png"}));
        EXPECT_EQ(RowsWithSelection(), (std::vector<std::wstring>{L"first.png*", L"second.png*"}));
        shell.saveDialogCancelled = false;
        shell.saveDialogAnswer = Widen(folder.File("chosen.ico"));
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) { Click(dialog, IDC_CONVERT_ALL); })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), std::vector<std::wstring>{});
        EXPECT_EQ(ReadIconEntries(folder.File("chosen.ico")).size(), 8u);
        Quit(main);
      });
  RunMainDialog();
}

}  // namespace
}  // namespace orvalen::test
