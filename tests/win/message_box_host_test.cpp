// The engine's messages become real message boxes with the engine's texts and the kind's
// icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/case_name.h"
#include "tests/win/dialog_script.h"
#include "win/app/message_box_host.h"

namespace orvalen::test {
namespace {

struct BoxCase {
  const char* name;
  MessageKind kind;
  LPCWSTR icon;  // the system icon the box shows, or null for none
};

// The icon a message box shows, found among its children.
HICON ShownIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
      return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  return nullptr;
}

std::wstring BoxText(HWND box) {
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message text's id in every message box
  return text;
}

class MessageBoxHostTest : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxHostTest, ShowsTheTextsAndIconAndWaitsForOk) {
  DialogScript script;
  script.OnDialog([&](HWND box) {
    wchar_t caption[128] = {};
    GetWindowTextW(box, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"C:\\图片\\测试.bmp");
    EXPECT_EQ(BoxText(box), L"无法读取位图文件");
    const LPCWSTR expected = GetParam().icon;
    EXPECT_EQ(ShownIcon(box), expected != nullptr ? LoadIconW(nullptr, expected) : nullptr);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  MessageBoxHost host;
  host.ShowMessage("无法读取位图文件", "C:\\图片\\测试.bmp", GetParam().kind);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(script.TimedOut());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxHostTest,
                         testing::Values(BoxCase{"Plain", MessageKind::Plain, nullptr},
                                         BoxCase{"Warning", MessageKind::Warning, IDI_WARNING},
                                         BoxCase{"Error", MessageKind::Error, IDI_ERROR}),
                         CaseName<BoxCase>);

}  // namespace
}  // namespace orvalen::test
