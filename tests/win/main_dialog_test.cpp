// The main window, run modally as the program runs it, driven by keys and commands.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/case_name.h"
#include "tests/win/dialog_script.h"
#include "tests/win/main_window_test.h"
#include "tests/win/menu_reader.h"
#include "win/app/main_dialog.h"
#include "win/app/resource.h"
#include "win/framework/application.h"

namespace orvalen::test {
namespace {

// EqualRect compares all four edges, so the keep-on-top test can compare two RECTs with ==; being
// in this unnamed namespace, it is seen only in this file.
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Escape on the focused list must arrive as exactly one ID_FILE_QUIT command, and the window must
// be gone afterwards.
TEST_F(MainDialogTest, EscapeOnTheListQuitsThroughTheExitCommand) {
  HWND main = nullptr;
  script.OnDialog([&](HWND dialog) {
    main = dialog;
    // The recorder is attached before the key is pressed, so the command the key produces is
    // recorded.
    recorder.Attach(dialog);
    SetFocus(List(dialog));
    // ASSERT leaves the step at once, so no key is pressed when the list did not take the focus.
    ASSERT_EQ(GetFocus(), List(dialog));
    PressKey(List(dialog), VK_ESCAPE);
  });
  // The exit command destroys the window; Cancel would have ended it with IDCANCEL.
  EXPECT_EQ(RunMainDialog(), -1);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(recorder.commands, std::vector<UINT>{ID_FILE_QUIT});
}

// SC_CLOSE from the system menu ends the window with IDCANCEL, unlike the Escape test's exit
// command, which gives -1.
TEST_F(MainDialogTest, CloseFromTheSystemMenuEndsTheWindow) {
  HWND main = nullptr;
  script.OnDialog([&](HWND dialog) {
    main = dialog;
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(RunMainDialog(), IDCANCEL);
  EXPECT_FALSE(IsWindow(main));
}

// One case per key: the key to press and the single command it must record; name labels the case.
struct KeyCase {
  const char* name;
  UINT key;
  UINT command;
};

class MainDialogKeys : public MainDialogTest, public testing::WithParamInterface<KeyCase> {};

// The accelerators come before the dialog's own keys: with the focus on the list, Enter
// is the convert command (not OK) and the window stays open.
TEST_P(MainDialogKeys, BecomeTheirCommandWithTheFocusOnTheList) {
  // The checks sit in a second step, after the step that presses the key.
  script
      .OnDialog([&](HWND main) {
        recorder.Attach(main);
        SetFocus(List(main));
        PressKey(List(main), GetParam().key);
      })
      .Then([&](HWND main) {
        EXPECT_EQ(recorder.commands, std::vector<UINT>{GetParam().command});
        EXPECT_TRUE(IsShown(main));
        // Convert with an empty list says so in a message box, which goes first.
        const HWND active = GetActiveWindow();
        // Any other active window gets IDCANCEL, so it closes before Quit ends the main window;
        // keys that open nothing leave the main window active and skip this.
        if (active != main) {
          PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
        }
        Quit(main);
      });
  RunMainDialog();
}

// Each value runs the whole test on a new fixture, so every key starts from a new main window and
// an empty recorder.
INSTANTIATE_TEST_SUITE_P(Accelerators, MainDialogKeys,
                         testing::Values(KeyCase{"Enter", VK_RETURN, ID_BITMAP_CONVERT},
                                         KeyCase{"Delete", VK_DELETE, ID_BITMAP_REMOVE},
                                         KeyCase{"Insert", VK_INSERT, ID_FILE_ADD_IMAGES},
                                         KeyCase{"F4", VK_F4, ID_BITMAP_PROPERTIES},
                                         KeyCase{"F1", VK_F1, ID_HELP}),
                         CaseName<KeyCase>);

struct HelpCase {
  const char* name;
  bool useKey;  // F1 on the list, or the Help menu's command
};

class MainDialogHelp : public MainDialogTest, public testing::WithParamInterface<HelpCase> {};

// Both ways must ask the shell exactly once, owned by the main window, for readme.rtf shown
// maximised, and must leave the main window active.
TEST_P(MainDialogHelp, OpensTheDocumentMaximisedWithoutTheAboutBox) {
  HWND main = nullptr;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        if (GetParam().useKey) {
          PressKey(List(dialog), VK_F1);
        } else {
          PostMessageW(dialog, WM_COMMAND, ID_HELP, 0);
        }
      })
      .Then([&](HWND dialog) {
        // ASSERT stops the step before opened[0] is read when nothing was opened.
        ASSERT_EQ(shell.opened.size(), 1u);
        EXPECT_EQ(shell.opened[0].owner, dialog);
        EXPECT_EQ(shell.opened[0].file, L"readme.rtf");  // no folder: the current one
        EXPECT_EQ(shell.opened[0].show, SW_SHOWMAXIMIZED);
        EXPECT_EQ(GetActiveWindow(), dialog);  // no About box came up
        Quit(dialog);
      });
  RunMainDialog();
}

INSTANTIATE_TEST_SUITE_P(Help, MainDialogHelp,
                         testing::Values(HelpCase{"F1", true}, HelpCase{"HelpMenu", false}),
                         CaseName<HelpCase>);

// message and command are posted as they stand: WM_COMMAND with ID_HELP_ABOUT for the Help menu,
// WM_SYSCOMMAND with IDM_SYS_ABOUT for the system menu.
struct AboutCase {
  const char* name;
  UINT message;
  WPARAM command;
};

class MainDialogAbout : public MainDialogTest, public testing::WithParamInterface<AboutCase> {};

// The About box is modal to the main window: owned by it, with it disabled, until
// "关闭(&C)" closes the box.
TEST_P(MainDialogAbout, OpensTheModalAboutBox) {
  HWND main = nullptr;
  HWND about = nullptr;
  script
      .OnDialog([&](HWND dialog) {
        main = dialog;
        PostMessageW(dialog, GetParam().message, GetParam().command, 0);
      })
      .OnDialog([&](HWND dialog) {
        about = dialog;
        EXPECT_EQ(WindowText(dialog), L"关于");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
        EXPECT_FALSE(IsWindowEnabled(main));
        // BM_CLICK is sent to the box's own close button, so the box ends through that button.
        SendMessageW(GetDlgItem(dialog, IDC_ABOUT_CLOSE), BM_CLICK, 0, 0);
      })
      .Then([&](HWND) {
        EXPECT_FALSE(IsWindow(about));
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_TRUE(IsShown(main));
        // The About entries must not ask the shell to open anything.
        EXPECT_TRUE(shell.opened.empty());
        Quit(main);
      });
  RunMainDialog();
}

INSTANTIATE_TEST_SUITE_P(Entries, MainDialogAbout,
                         testing::Values(AboutCase{"HelpMenu", WM_COMMAND, ID_HELP_ABOUT},
                                         AboutCase{"SystemMenu", WM_SYSCOMMAND, IDM_SYS_ABOUT}),
                         CaseName<AboutCase>);

// IDM_SYS_TOPMOST is posted twice: the first must check the system menu item and set
// WS_EX_TOPMOST, the second must undo both, and the window rectangle must stay as it was each
// time.
TEST_F(MainDialogTest, KeepOnTopTogglesCheckMarkAndStackingWithoutMovingTheWindow) {
  RECT before{};
  // FALSE reads the system menu the window actually uses, the one the program's entries were added
  // to, without resetting it.
  auto topMostChecked = [](HWND main) {
    return (GetMenuState(GetSystemMenu(main, FALSE), IDM_SYS_TOPMOST, MF_BYCOMMAND) & MF_CHECKED) !=
           0;
  };
  auto isTopMost = [](HWND main) {
    return (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  };
  auto rectOf = [](HWND main) {
    RECT rect{};
    GetWindowRect(main, &rect);
    return rect;
  };
  script
      .OnDialog([&](HWND main) {
        // The rectangle is read before the first toggle, so both later comparisons measure against
        // the starting position.
        before = rectOf(main);
        EXPECT_FALSE(topMostChecked(main));
        EXPECT_FALSE(isTopMost(main));
        PostMessageW(main, WM_SYSCOMMAND, IDM_SYS_TOPMOST, 0);
      })
      .Then([&](HWND main) {
        EXPECT_TRUE(topMostChecked(main));
        EXPECT_TRUE(isTopMost(main));
        EXPECT_TRUE(rectOf(main) == before);
        PostMessageW(main, WM_SYSCOMMAND, IDM_SYS_TOPMOST, 0);
      })
      .Then([&](HWND main) {
        EXPECT_FALSE(topMostChecked(main));
        EXPECT_FALSE(isTopMost(main));
        EXPECT_TRUE(rectOf(main) == before);
        Quit(main);
      });
  RunMainDialog();
}

TEST_F(MainDialogTest, ShowsItsTextsMenusAndSystemMenuEntries) {
  script.OnDialog([&](HWND main) {
    EXPECT_EQ(WindowText(main), L"Orvalen 3.0---Tarnwick汉化版");
    EXPECT_EQ(WindowText(GetDlgItem(main, IDC_STATUS)), L"按下 F1 求助...");
    EXPECT_EQ(WindowText(GetDlgItem(main, IDC_INSTRUCTIONS)),
              L"拖入或插入位图在列表中，选择需要转换的位图，需要的话可查看多个资源图标命令，"
              L"并点击转换。请查看帮助(readme.rtf 文件)中完整的介绍");

    const HMENU bar = GetMenu(main);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ReadMenu(bar), (std::vector<MenuEntry>{Item(L"文件(&F)", 0), Item(L"位图(&B)", 0),
                                                     Item(L"帮助(&H)", 0)}));
    EXPECT_EQ(ReadMenu(GetSubMenu(bar, 0)),
              (std::vector<MenuEntry>{Item(L"添加图像(&A)\tINSERT", ID_FILE_ADD_IMAGES),
                                      Separator(), Item(L"退出(&E)\tESC", ID_FILE_QUIT)}));
    // "多个资源图标(&M)\tCTRL+M" starts unchecked, like every other item.
    EXPECT_EQ(
        ReadMenu(GetSubMenu(bar, 1)),
        (std::vector<MenuEntry>{Item(L"移除(&R)\tDEL", ID_BITMAP_REMOVE),
                                Item(L"全选(&S)\tCTRL+A", ID_BITMAP_SELECT_ALL),
                                Item(L"转换选项(&I)\tCTRL+I", ID_BITMAP_INVERT_SELECTION),
                                Separator(), Item(L"转换为图标(&C)\tENTER", ID_BITMAP_CONVERT),
                                Item(L"转换为现代图标(&W)...\tCTRL+W", ID_BITMAP_CONVERT_MODERN),
                                Item(L"多个资源图标(&M)\tCTRL+M", ID_BITMAP_MULTI_RESOURCE),
                                Separator(), Item(L"图像属性\tF4", ID_BITMAP_PROPERTIES)}));
    EXPECT_EQ(
        ReadMenu(GetSubMenu(bar, 2)),
        (std::vector<MenuEntry>{Item(L"帮助(&H)\tF1", ID_HELP), Item(L"关于(&A)", ID_HELP_ABOUT)}));

    // Only the last three entries are compared, since the entries above them come from the
    // system's standard menu.
    const std::vector<MenuEntry> system = ReadMenu(GetSystemMenu(main, FALSE));
    ASSERT_GE(system.size(), 3u);
    EXPECT_EQ(std::vector<MenuEntry>(system.end() - 3, system.end()),
              (std::vector<MenuEntry>{Separator(), Item(L"关于 Orvalen", IDM_SYS_ABOUT),
                                      Item(L"保持窗口置顶", IDM_SYS_TOPMOST)}));
    Quit(main);
  });
  RunMainDialog();
}

// One column as the list reports it: heading, width in pixels and justification.
struct ColumnInfo {
  std::wstring heading;
  int width;
  int format;
};

// The heading room holds 64 characters; the result of LVM_GETCOLUMNW is not checked, so a failed
// read gives an empty heading and width 0.
ColumnInfo ReadColumn(HWND list, int index) {
  wchar_t heading[64] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.pszText = heading;
  column.cchTextMax = 64;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
  // Masking with LVCFMT_JUSTIFYMASK keeps only the left, right or centre alignment and drops the
  // other format bits.
  return {heading, column.cx, column.fmt & LVCFMT_JUSTIFYMASK};
}

TEST_F(MainDialogTest, ListHasItsColumnsStylesAndRowImage) {
  script.OnDialog([&](HWND main) {
    const HWND list = List(main);
    // The extended style is compared as a whole, so any extra or missing bit fails.
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x421);
    const ColumnInfo name = ReadColumn(list, 0);
    EXPECT_EQ(name.heading, L"文件名");
    EXPECT_EQ(name.width, 160);
    EXPECT_EQ(name.format, LVCFMT_LEFT);
    const ColumnInfo path = ReadColumn(list, 1);
    EXPECT_EQ(path.heading, L"路径");
    EXPECT_EQ(path.width, 350);
    EXPECT_EQ(path.format, LVCFMT_LEFT);

    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), 1);
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    // The background is compared with the system colour read at run time, so the check holds under
    // any colour scheme.
    EXPECT_EQ(ImageList_GetBkColor(images), GetSysColor(COLOR_WINDOW));
    Quit(main);
  });
  RunMainDialog();
}

TEST_F(MainDialogTest, CarriesItsIconAndSidePicture) {
  script.OnDialog([&](HWND main) {
    const auto big = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(big, nullptr);
    // The small and big icons must be the very same handle.
    EXPECT_EQ(small, big);
    // Dragging the minimised window shows the same icon.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(main, WM_QUERYDRAGICON, 0, 0)), big);

    HWND picture = nullptr;
    // The side picture is found by its style, not by its id; when several children are bitmap
    // statics, the last one found wins.
    for (HWND child = GetWindow(main, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      // SS_TYPEMASK isolates the static type first, because SS_BITMAP is a value of that field,
      // not a flag bit that & alone could test.
      if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        picture = child;
      }
    }
    ASSERT_NE(picture, nullptr);
    const auto bitmap =
        reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
    // The size is checked exactly, so a bitmap that is resized or replaced fails.
    EXPECT_EQ(info.bmWidth, 93);
    EXPECT_EQ(info.bmHeight, 233);
    Quit(main);
  });
  RunMainDialog();
}

// A right click on the empty part of the list: the button goes down and up there, and the
// list itself reports the click to the window (NM_RCLICK).
void RightClickEmptyPartOfList(HWND main) {
  // The point lies halfway across the list and 20 pixels above its bottom edge, in client
  // coordinates; for a 510 by 300 client that is (255, 280).
  const HWND list = List(main);
  RECT client{};
  GetClientRect(list, &client);
  const LPARAM at = MAKELPARAM(client.right / 2, client.bottom - 20);
  // Press and release are posted in that order, so the list receives a complete right click at one
  // point.
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(list, WM_RBUTTONUP, 0, at);
}

TEST_F(MainDialogTest, RightClickOnEmptyListOpensTheContextMenuAtTheCursor) {
  script.OnDialog([&](HWND main) { RightClickEmptyPartOfList(main); })
      .Then([&](HWND main) {
        // "#32768" is the system's window class for popup menus; the menu the list opened is found
        // by that class.
        const HWND popup = FindWindowW(L"#32768", nullptr);
        ASSERT_TRUE(IsShown(popup));
        // MN_GETHMENU asks the popup window for its menu handle, so its items can be read the same
        // way as the menu bar's.
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        EXPECT_EQ(
            ReadMenu(menu),
            (std::vector<MenuEntry>{
                Item(L"添加位图", ID_FILE_ADD_IMAGES), Separator(), Item(L"移除", ID_BITMAP_REMOVE),
                Item(L"全选", ID_BITMAP_SELECT_ALL), Item(L"插入选项", ID_BITMAP_INVERT_SELECTION),
                Separator(), Item(L"转换", ID_BITMAP_CONVERT),
                Item(L"转换为现代图标", ID_BITMAP_CONVERT_MODERN),
                MenuEntry{L"提取图像...", ID_BITMAP_EXTRACT_IMAGES, false, false, false},
                Item(L"属性", ID_BITMAP_PROPERTIES)}))
            << "taking icons apart waits for a selected icon";
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT placed{};
        GetWindowRect(popup, &placed);
        // The popup's top-left corner must be exactly the cursor point.
        EXPECT_EQ(placed.left, cursor.x);
        EXPECT_EQ(placed.top, cursor.y);
        // EndMenu closes the popup without choosing an item; the recorder is attached only
        // afterwards, so the next step's empty command list shows that closing the menu sent no
        // command.
        EndMenu();
        recorder.Attach(main);
      })
      .Then([&](HWND main) {
        EXPECT_FALSE(IsShown(FindWindowW(L"#32768", nullptr)));
        EXPECT_TRUE(recorder.commands.empty());  // closing the menu chose nothing
        Quit(main);
      });
  RunMainDialog();
}

}  // namespace
}  // namespace orvalen::test
