// The resources as the resource compiler built them and as the platform's loaders read
// them: dialog templates, accelerators, icons, bitmaps and the manifest's effect.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/win/case_name.h"
#include "tests/win/dialog_template.h"
#include "win/app/resource.h"
#include "win/framework/scoped_handles.h"

namespace orvalen::test {
namespace {

// These style bits are shared by the controls below. kAboutButton and kAboutButtonEx are given by
// both buttons of the about box, which match each other exactly.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kAboutButton = kChild | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD kAboutButtonEx = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;

// Text gives a name with -1 as its ordinal and Ordinal gives an empty name with a number, so a
// control's text or a dialog's menu compares equal only when both the kind of reference and its
// value match.
NameOrOrdinal Text(const wchar_t* text) { return {text, -1}; }
NameOrOrdinal Ordinal(int id) { return {L"", id}; }

// Checks the count first with ASSERT so the loop never indexes past the loaded list, then compares
// position by position. Order in the template therefore matters as much as each control's fields,
// and a swapped pair fails at both places.
void ExpectControls(const DialogTemplate& dialog, const std::vector<TemplateControl>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dialog.controls[i], expected[i]) << "control " << i << " in template order";
  }
}

TEST(DialogTemplates, MainWindow) {
  const auto dialog = LoadDialogTemplate(IDD_MAIN);
  ASSERT_TRUE(dialog.has_value());
  // The whole style value is compared, so any bit added to or dropped from the resource fails this
  // line.
  EXPECT_EQ(dialog->style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                              WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog->exStyle, static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES));
  EXPECT_EQ(dialog->cx, 264);
  EXPECT_EQ(dialog->cy, 191);
  // The menu is referenced by its resource ordinal, not by a name.
  EXPECT_EQ(dialog->menu, Ordinal(IDR_MAIN_MENU));
  EXPECT_EQ(dialog->caption, L"Orvalen 3.0---Tarnwick汉化版");
  EXPECT_EQ(dialog->pointSize, 9);
  EXPECT_EQ(dialog->face, L"宋体");
  // Lists the four controls in stored order. The last one names its image by ordinal instead of
  // text, which is how an SS_BITMAP static refers to the bitmap it shows.
  ExpectControls(
      *dialog,
      {
          {IDC_BITMAP_LIST, L"SYSLISTVIEW32", Text(L"List1"), 68, 32, 194, 145,
           kChild | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
           WS_EX_CLIENTEDGE},
          {IDC_STATUS, L"STATIC", Text(L"按下 F1 求助..."), 1, 179, 260, 11,
           kChild | SS_LEFT | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP, 0},
          {IDC_INSTRUCTIONS, L"STATIC",
           Text(L"拖入或插入位图在列表中，选择需要转换的位图，需要的话可查看多个资源图标命令，"
                L"并点击转换。请查看帮助(readme.rtf 文件)中完整的介绍"),
           2, 1, 260, 28, kChild | SS_CENTER | SS_SUNKEN | WS_GROUP, 0},
          {IDC_STATIC, L"STATIC", Ordinal(IDB_SIDE_PICTURE), 2, 32, 63, 145,
           kChild | SS_BITMAP | SS_SUNKEN, 0},
      });
}

TEST(DialogTemplates, OptionsDialog) {
  const auto dialog = LoadDialogTemplate(IDD_OPTIONS);
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->style,
            static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog->exStyle, 0u);
  EXPECT_EQ(dialog->x, 0);
  EXPECT_EQ(dialog->y, 0);
  EXPECT_EQ(dialog->cx, 257);
  EXPECT_EQ(dialog->cy, 159);
  EXPECT_EQ(dialog->caption, L"图标转换");
  EXPECT_EQ(dialog->pointSize, 9);
  EXPECT_EQ(dialog->face, L"宋体");
  // Styles shared by the repeated control kinds. Each edit is followed in the template by its spin
  // control, and UDS_AUTOBUDDY takes the control just before it as the buddy, so the pairs must
  // stay adjacent.
  constexpr DWORD kEdit = kChild | ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  constexpr DWORD kSpin = kChild | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNLEFT | UDS_ARROWKEYS;
  constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
  constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
  constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
  constexpr DWORD kLabel = kChild | SS_RIGHT | SS_CENTERIMAGE | WS_GROUP;
  constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
  // Template order is also the order in which the dialog creates its controls and moves between
  // them with Tab. IDC_STATIC repeats freely here because controls are told apart only by
  // position.
  ExpectControls(
      *dialog,
      {
          {IDC_BITMAP_INFO, L"STATIC", Text(L""), 209, 84, 35, 32, kChild | SS_LEFT | WS_GROUP, 0},
          {IDC_STATIC, L"BUTTON", Text(L"位图"), 204, 73, 46, 79, kGroupBox, 0},
          {IDC_PREVIEW, L"STATIC", Text(L""), 216, 119, 20, 20,
           kChild | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZEIMAGE | WS_GROUP, WS_EX_STATICEDGE},
          {IDC_RED, L"EDIT", Text(L""), 37, 85, 27, 13, kEdit, 0},
          {IDC_RED_SPIN, L"MSCTLS_UPDOWN32", Text(L"Spin1"), 65, 85, 11, 13, kSpin, 0},
          {IDC_GREEN, L"EDIT", Text(L""), 37, 101, 27, 13, kEdit, 0},
          {IDC_GREEN_SPIN, L"MSCTLS_UPDOWN32", Text(L"Spin1"), 65, 101, 11, 13, kSpin, 0},
          {IDC_BLUE, L"EDIT", Text(L""), 37, 117, 27, 13, kEdit, 0},
          {IDC_BLUE_SPIN, L"MSCTLS_UPDOWN32", Text(L"Spin1"), 65, 117, 11, 13, kSpin, 0},
          {IDC_SIZE_16, L"BUTTON", Text(L"16x16"), 15, 20, 49, 9, kRadio, 0},
          {IDC_SIZE_32, L"BUTTON", Text(L"32x32"), 15, 35, 49, 9, kRadio, 0},
          {IDC_SIZE_48, L"BUTTON", Text(L"48x48"), 15, 50, 49, 9, kRadio, 0},
          {IDC_STRETCH, L"BUTTON", Text(L"拉伸位图"), 81, 21, 90, 10, kCheck, 0},
          {IDC_TRANSPARENT, L"BUTTON", Text(L"透明图标"), 81, 35, 90, 10, kCheck, 0},
          {IDC_CONVERT, L"BUTTON", Text(L"转换"), 200, 7, 50, 14,
           kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
          {IDC_SKIP, L"BUTTON", Text(L"跳过(&S)"), 200, 24, 50, 14, kButton, 0},
          {IDC_STATIC, L"BUTTON", Text(L"透明颜色"), 7, 73, 77, 79, kGroupBox, 0},
          {IDC_STATIC, L"STATIC", Text(L"红:"), 12, 85, 21, 13, kLabel, 0},
          {IDC_STATIC, L"STATIC", Text(L"绿:"), 12, 101, 21, 13, kLabel, 0},
          {IDC_STATIC, L"BUTTON", Text(L"图标大小"), 7, 7, 60, 61, kGroupBox, 0},
          {IDC_STATIC, L"BUTTON", Text(L"其他要求"), 75, 7, 119, 61, kGroupBox, 0},
          {IDC_STATIC, L"STATIC", Text(L"蓝:"), 12, 117, 21, 13, kLabel, 0},
          {IDC_AUTO_MASK, L"BUTTON", Text(L"自动遮罩"), 81, 49, 90, 10, kCheck, 0},
          {IDC_STATIC, L"BUTTON", Text(L"颜色范围"), 93, 73, 101, 79, kGroupBox, 0},
          {IDC_DEPTH, L"MSCTLS_TRACKBAR32", Text(L"Slider1"), 177, 84, 13, 61,
           kChild | TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 0},
          {IDC_STATIC, L"STATIC", Text(L"256 色 - 位数:8"), 97, 102, 75, 10, kLabel, 0},
          {IDC_STATIC, L"STATIC", Text(L"16 色 - 位数:4"), 97, 86, 75, 10, kLabel, 0},
          {IDC_STATIC, L"STATIC", Text(L"更多颜色 - 位数:16"), 97, 118, 75, 10, kLabel, 0},
          {IDC_STATIC, L"STATIC", Text(L"更多颜色 - 位数:24"), 97, 134, 75, 10, kLabel, 0},
          {IDCANCEL, L"BUTTON", Text(L"取消"), 200, 41, 50, 14, kButton, 0},
          {IDC_PICK_COLOR, L"BUTTON", Text(L"选择颜色..."), 12, 133, 66, 14, kButton, 0},
      });
}

TEST(DialogTemplates, AboutBox) {
  const auto dialog = LoadDialogTemplate(IDD_ABOUT);
  ASSERT_TRUE(dialog.has_value());
  // No system menu, so no close button in the title bar.
  EXPECT_EQ(dialog->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog->exStyle, 0u);
  EXPECT_EQ(dialog->cx, 214);
  EXPECT_EQ(dialog->cy, 98);
  // An empty name with no ordinal is how the loaded template reads when the dialog has no menu.
  EXPECT_EQ(dialog->menu, Text(L""));
  EXPECT_EQ(dialog->caption, L"关于");
  EXPECT_EQ(dialog->pointSize, 9);
  EXPECT_EQ(dialog->face, L"宋体");
  // Both buttons share the same style and extended style. The second carries IDCANCEL, so Escape,
  // which a dialog turns into IDCANCEL, reaches that button.
  ExpectControls(
      *dialog,
      {
          {IDC_STATIC, L"STATIC",
           Text(L"Orvalen 版本 3.0\n欢迎使用Tarnwick的汉化作品\n"
                L"我的汉化日志：https://tarnwick.example/orvalen"),
           4, 42, 208, 29, kChild | SS_LEFT | WS_GROUP, 0},
          {IDC_ABOUT_CLOSE, L"BUTTON", Text(L"关闭(&C)"), 146, 73, 64, 22, kAboutButton,
           kAboutButtonEx},
          {IDC_STATIC, L"STATIC", Ordinal(IDB_ABOUT_BANNER), 0, 0, 214, 37, kChild | SS_BITMAP, 0},
          {IDCANCEL, L"BUTTON", Text(L"阅读(&R)"), 73, 73, 64, 22, kAboutButton, kAboutButtonEx},
      });
}

TEST(Accelerators, EveryKeyIsAVirtualKeyWithoutMenuFlash) {
  // The resources are looked up in the running executable, found through
  // GetModuleHandleW(nullptr), and the assert requires the table to be there.
  const HACCEL table =
      LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  // The first call, with no buffer, returns the number of entries; the second fills a vector of
  // exactly that size.
  std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
  CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));

  // Every entry must carry both bits. FVIRTKEY makes key a virtual-key code rather than a
  // character, and FNOINVERT keeps the menu from flashing.
  constexpr BYTE kKey = FVIRTKEY | FNOINVERT;
  // Rows follow the table's own order. Letter keys are written as their upper-case characters,
  // whose values equal their virtual-key codes.
  const struct {
    BYTE flags;
    WORD key;
    WORD command;
  } expected[] = {
      {kKey | FCONTROL, 'A', ID_BITMAP_SELECT_ALL},
      {kKey | FCONTROL, 'I', ID_BITMAP_INVERT_SELECTION},
      {kKey | FCONTROL, 'M', ID_BITMAP_MULTI_RESOURCE},
      {kKey | FCONTROL, 'W', ID_BITMAP_CONVERT_MODERN},
      {kKey, VK_DELETE, ID_BITMAP_REMOVE},
      {kKey, VK_ESCAPE, ID_FILE_QUIT},
      {kKey, VK_F4, ID_BITMAP_PROPERTIES},
      {kKey, VK_INSERT, ID_FILE_ADD_IMAGES},
      {kKey, VK_RETURN, ID_BITMAP_CONVERT},
  };
  ASSERT_EQ(entries.size(), std::size(expected));  // F1 is not among them
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].fVirt & 0x7F, expected[i].flags);  // 0x80 marks the last entry
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].cmd, expected[i].command);
  }
  DestroyAcceleratorTable(table);
}

// The directory of an icon group: one entry per image, 14 bytes each after a 6-byte head.
struct IconGroupEntry {
  // The pixel size taken from the entry's width byte, with 0 read as 256.
  int size;
  int bitCount;
  // The RT_ICON ordinal of this image, used to find and read its own header.
  int iconId;
};

// Returns an empty list when the group is missing or shorter than its 6-byte head. Otherwise it
// reads the count at byte 4 and walks the 14-byte entries that follow.
std::vector<IconGroupEntry> ReadIconGroup(int id) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
  if (resource == nullptr) {
    return {};
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  const DWORD size = SizeofResource(module, resource);
  WORD count = 0;
  if (size < 6) {
    return {};
  }
  std::memcpy(&count, data + 4, 2);
  std::vector<IconGroupEntry> entries;
  // Stops at the first entry that would run past the resource, so a truncated group yields fewer
  // entries than its count. Checking offset <= size before size - offset keeps the unsigned
  // subtraction from wrapping. For size 48 and count 3 the offsets are 6, 20 and 34, and 34 + 14 =
  // 48 still fits.
  for (DWORD i = 0, offset = 6; i < count && offset <= size && 14 <= size - offset;
       ++i, offset += 14) {
    WORD bitCount = 0;
    WORD iconId = 0;
    // Within an entry, the bit count is the word at 6 and the image ordinal is the word at 12.
    // memcpy is used because these words need not be aligned.
    std::memcpy(&bitCount, data + offset + 6, 2);
    std::memcpy(&iconId, data + offset + 12, 2);
    entries.push_back({data[offset] == 0 ? 256 : data[offset], bitCount, iconId});
  }
  return entries;
}

// The header of one image as stored: its own width and depth, not what the directory says.
BITMAPINFOHEADER ReadImageHeader(LPCWSTR type, int id) {
  // A missing or too-short resource leaves the header all zeros, so callers fail on biSize and the
  // size checks instead of reading out of range.
  BITMAPINFOHEADER header{};
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (resource != nullptr && SizeofResource(module, resource) >= sizeof header) {
    std::memcpy(&header, LockResource(LoadResource(module, resource)), sizeof header);
  }
  return header;
}

// One icon group to check: a test-case name, the group's resource ordinal, and the expected image
// sizes in directory order.
struct IconCase {
  const char* name;
  int id;
  std::vector<int> sizes;
};

class IconResources : public testing::TestWithParam<IconCase> {};

TEST_P(IconResources, HoldEightBitImagesOfTheirSizesThatThePlatformLoads) {
  const IconCase& icon = GetParam();
  const std::vector<IconGroupEntry> group = ReadIconGroup(icon.id);
  ASSERT_EQ(group.size(), icon.sizes.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    const int size = icon.sizes[i];
    SCOPED_TRACE(size);
    // The directory entry and the image's own header must agree on both size and depth.
    EXPECT_EQ(group[i].size, size);
    EXPECT_EQ(group[i].bitCount, 8);
    const BITMAPINFOHEADER image = ReadImageHeader(RT_ICON, group[i].iconId);
    EXPECT_EQ(image.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(image.biWidth, size);
    EXPECT_EQ(image.biHeight, 2 * size);  // the colour rows and the mask rows
    EXPECT_EQ(image.biBitCount, 8);

    // The group is loaded at an exact size, so the platform chooses the image from the group
    // itself. The colour bitmap's dimensions then show what it built.
    const ScopedIcon loaded(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon.id), IMAGE_ICON, size, size, 0)));
    ASSERT_TRUE(loaded);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(loaded.Get(), &info));
    const GdiObject colourBitmap(info.hbmColor);  // GetIconInfo made both bitmaps for us
    const GdiObject maskBitmap(info.hbmMask);
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
  }
}

INSTANTIATE_TEST_SUITE_P(Artwork, IconResources,
                         testing::Values(IconCase{"ListRowIcon", IDI_LIST_ITEM, {16}}),
                         CaseName<IconCase>);

// The application icon keeps its three 8-bit images and adds 32-bit ones at every size
// Windows shows, 256 stored as PNG; the platform loads the icon at each of those sizes.
TEST(AppIcon, HoldsTheEightBitImagesThenThirtyTwoBitOnes) {
  // The expected directory order puts the three 8-bit images first, then the 32-bit ones from 256
  // down to 16.
  const std::vector<IconGroupEntry> group = ReadIconGroup(IDI_APP);
  const struct {
    int size;
    int bitCount;
  } expected[] = {{16, 8},  {32, 8},  {48, 8},  {256, 32}, {64, 32}, {48, 32},
                  {40, 32}, {32, 32}, {24, 32}, {20, 32},  {16, 32}};
  ASSERT_EQ(group.size(), std::size(expected));
  const HMODULE module = GetModuleHandleW(nullptr);
  for (std::size_t i = 0; i < group.size(); ++i) {
    const int size = expected[i].size;
    SCOPED_TRACE(testing::Message() << size << " pixels, " << expected[i].bitCount << " bits");
    EXPECT_EQ(group[i].size, size);
    EXPECT_EQ(group[i].bitCount, expected[i].bitCount);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(group[i].iconId), RT_ICON);
    ASSERT_NE(resource, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    // Compares only the first two bytes of the PNG signature, after making sure at least eight
    // bytes exist. A PNG image has no BITMAPINFOHEADER, so the header checks below are skipped for
    // it.
    const bool png = SizeofResource(module, resource) >= 8 && data[0] == 0x89 && data[1] == 'P';
    EXPECT_EQ(png, size == 256);
    if (!png) {
      const BITMAPINFOHEADER image = ReadImageHeader(RT_ICON, group[i].iconId);
      EXPECT_EQ(image.biWidth, size);
      EXPECT_EQ(image.biBitCount, expected[i].bitCount);
    }
    // Every 8-bit size also appears at 32 bits, so loading once per 32-bit entry covers each size
    // in the table exactly once.
    if (expected[i].bitCount == 32) {
      const ScopedIcon loaded(static_cast<HICON>(
          LoadImageW(module, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, 0)));
      ASSERT_TRUE(loaded);
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(loaded.Get(), &info));
      const GdiObject colourBitmap(info.hbmColor);
      const GdiObject maskBitmap(info.hbmMask);
      BITMAP colour{};
      GetObjectW(info.hbmColor, sizeof colour, &colour);
      EXPECT_EQ(colour.bmWidth, size);
      EXPECT_EQ(colour.bmHeight, size);
    }
  }
}

// A bitmap resource to check: the test-case name, its ordinal and its stored pixel size.
struct BitmapCase {
  const char* name;
  int id;
  int width;
  int height;
};

class BitmapResources : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapResources, AreEightBitPicturesOfTheirSize) {
  const BitmapCase& bitmap = GetParam();
  const BITMAPINFOHEADER header = ReadImageHeader(RT_BITMAP, bitmap.id);
  EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(header.biWidth, bitmap.width);
  // A positive stored height means the rows run bottom-up; a negative stored height would fail
  // here.
  EXPECT_EQ(header.biHeight, bitmap.height);
  EXPECT_EQ(header.biBitCount, 8);
  // BI_RGB means the pixels are stored uncompressed.
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));

  // Size 0, 0 keeps the stored size. LR_CREATEDIBSECTION makes a DIB section that keeps the stored
  // depth rather than the display's format, so bmBitsPixel can be checked as 8.
  const GdiObject loaded(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmap.id),
                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_TRUE(loaded);
  BITMAP info{};
  GetObjectW(loaded.Get(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, bitmap.width);
  EXPECT_EQ(info.bmHeight, bitmap.height);
  EXPECT_EQ(info.bmBitsPixel, 8);
}

INSTANTIATE_TEST_SUITE_P(Artwork, BitmapResources,
                         testing::Values(BitmapCase{"AboutBanner", IDB_ABOUT_BANNER, 321, 60},
                                         BitmapCase{"SidePicture", IDB_SIDE_PICTURE, 93, 233}),
                         CaseName<BitmapCase>);

// The manifest, which this test program carries as orvalen.exe does, puts common controls
// 6 in place of the system's old ones: the process's activation context redirects
// comctl32.dll to the side-by-side assembly.
TEST(Manifest, RedirectsCommonControlsToVersionSix) {
  // cbSize must be set before the call. With flags 0 and no section GUID, the name is looked up in
  // the active activation context, and success means a redirection entry for comctl32.dll exists.
  ACTCTX_SECTION_KEYED_DATA redirection{};
  redirection.cbSize = sizeof redirection;
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &redirection));
  wchar_t path[MAX_PATH] = {};
  // Gets the path of the comctl32.dll this process actually loaded, lower-cased so the search
  // ignores case. A side-by-side copy lives in a folder whose name contains "common-controls".
  GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
  CharLowerW(path);
  EXPECT_NE(std::wstring(path).find(L"common-controls"), std::wstring::npos);
}

}  // namespace
}  // namespace orvalen::test
