// The About box on its own: its texts, and which of its keys and buttons close it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/dialog_script.h"
#include "tests/win/shell_recorder.h"
#include "win/app/about_dialog.h"
#include "win/app/resource.h"

namespace orvalen::test {
namespace {

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// The one static text of the box that is not a picture.
std::wstring AboutText(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Static") == 0 &&
        (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) {
      wchar_t text[256] = {};
      GetWindowTextW(child, text, 256);
      return text;
    }
  }
  return {};
}

class AboutDialogTest : public testing::Test {
 protected:
  INT_PTR RunAbout() {
    CAboutDialog about(nullptr);
    const INT_PTR code = about.DoModal();
    EXPECT_FALSE(script.TimedOut()) << "the About box did not end in time";
    EXPECT_TRUE(script.Finished()) << "not every step ran";
    return code;
  }

  DialogScript script;
  ShellRecorder shell;
};

TEST_F(AboutDialogTest, ShowsItsTextsAndClosesWithItsCloseButton) {
  script.OnDialog([&](HWND about) {
    wchar_t caption[64] = {};
    GetWindowTextW(about, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"关于");
    EXPECT_EQ(AboutText(about),
              L"Orvalen 版本 3.0\n欢迎使用Tarnwick的汉化作品\n"
              L"我的汉化日志：https://tarnwick.example/orvalen");
    EXPECT_EQ(ItemText(about, IDC_ABOUT_CLOSE), L"关闭(&C)");
    EXPECT_EQ(ItemText(about, IDCANCEL), L"阅读(&R)");
    EXPECT_EQ(GetWindowLongPtrW(about, GWL_STYLE) & WS_SYSMENU, 0);  // no close box
    SendMessageW(GetDlgItem(about, IDC_ABOUT_CLOSE), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(RunAbout(), IDOK);
  EXPECT_TRUE(shell.opened.empty());
}

// Escape is the Cancel command, which the "阅读(&R)" button carries: it opens the help
// document, owned by the box, and the box stays open; so does every press of the button.
TEST_F(AboutDialogTest, EscapeAndReadOpenTheHelpAndKeepTheBoxOpen) {
  script.OnDialog([&](HWND) { PressKey(GetFocus(), VK_ESCAPE); })
      .Then([&](HWND about) {
        EXPECT_TRUE(IsShown(about));
        ASSERT_EQ(shell.opened.size(), 1u);
        EXPECT_EQ(shell.opened[0].owner, about);
        EXPECT_EQ(shell.opened[0].file, L"readme.rtf");
        EXPECT_EQ(shell.opened[0].show, SW_SHOWMAXIMIZED);
        SendMessageW(GetDlgItem(about, IDCANCEL), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(about, IDCANCEL), BM_CLICK, 0, 0);
      })
      .Then([&](HWND about) {
        EXPECT_TRUE(IsShown(about));
        EXPECT_EQ(shell.opened.size(), 3u);
        SendMessageW(GetDlgItem(about, IDC_ABOUT_CLOSE), BM_CLICK, 0, 0);
      });
  EXPECT_EQ(RunAbout(), IDOK);
}

}  // namespace
}  // namespace orvalen::test
