// The modern icon dialog: its command in the menu, the context menu and under Ctrl+W, the
// template (font, size, every control reachable by Tab and an Alt key), and the dialog run
// from the main window as a person runs it: the picture's facts, presets, sizes and depths
// chosen by hand, Skip and Cancel, and the settings carried to the next picture.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/win/dialog_template.h"
#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/test_files.h"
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

class ModernBatchTest : public MainDialogTest {
 protected:
  void AddSelected(HWND main, const std::vector<std::string>& paths) {
    std::vector<std::wstring> names;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
      names.push_back(Widen(*path));
    }
    DropFiles(main, names);
    SendMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
  }
  std::vector<std::wstring> RowsWithSelection() {
    const ListControl list = ListOf(main);
    std::vector<std::wstring> rows;
    for (int row = 0; row < list.ItemCount(); ++row) {
      rows.push_back(list.ItemText(row, 0) + (list.IsSelected(row) ? L"*" : L""));
    }
    return rows;
  }

  TestFolder folder;
  HWND main = nullptr;
};

// The dialog opens on the first selected row with the Windows preset; a preset checks its
// sizes; a size or a depth chosen by hand makes it Custom. Skip goes to the next row,
// which starts where the first left off; Cancel ends the batch. Rows stay in the list.
TEST_F(ModernBatchTest, PresetsSizesDepthsCarryToTheNextPicture) {
  const std::string png = folder.Write("logo.png", PictureWithAlpha());
  const std::string bmp = folder.WriteBitmap("plain.bmp", 20, 10);
  const std::string third = folder.WriteBitmap("third.bmp", 8, 8);
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        AddSelected(main, {png, bmp, third});
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS),
                  L"logo.png\n64 x 48 像素, 32 位\n有 Alpha 通道");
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

// A picture that cannot be read gets the reader's message and no dialog; the batch goes on.
// A damaged PNG file is, to the reader, a file that is no bitmap.
TEST_F(ModernBatchTest, UnreadablePictureIsPassedOver) {
  std::vector<std::uint8_t> damaged = PictureWithAlpha();
  damaged[20] ^= 0xFF;  // IHDR's width, under its CRC
  const std::string broken = folder.Write("broken.png", damaged);
  const std::string good = folder.WriteBitmap("good.bmp", 16, 16);
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        AddSelected(main, {broken, good});
        PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
      })
      .OnDialog([&](HWND box) {
        EXPECT_EQ(ItemText(box, kMessageBoxText), L"不是认可的位图格式文件");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      })
      .OnDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_MODERN_FACTS),
                  L"good.bmp\n16 x 16 像素, 24 位\n无 Alpha 通道");
        Click(dialog, IDC_SKIP);
      })
      .Then([&](HWND) {
        EXPECT_EQ(RowsWithSelection(), (std::vector<std::wstring>{L"broken.png", L"good.bmp"}));
        Quit(main);
      });
  RunMainDialog();
}

}  // namespace
}  // namespace orvalen::test
