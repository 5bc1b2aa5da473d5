// The framework's dialog and message maps on their own, message by message: each kind of
// map entry reaches its handler with its arguments and answers as the system expects
// (WM_NOTIFY through DWLP_MSGRESULT, WM_QUERYDRAGICON directly), messages the map does not
// name go to the system, a handler may run a modal dialog of its own over its dialog, and
// WM_QUIT ends every modal loop and still reaches the loop outside them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "win/app/resource.h"
#include "win/framework/dialog.h"

namespace orvalen::test {
namespace {

constexpr UINT kScriptMessage = WM_APP + 1;  // posted by OnInitDialog: runs the script
constexpr UINT kProbeCommand = 40001;
constexpr UINT kNestedCommand = 40002;
constexpr UINT kProbeControl = 1000;
constexpr LRESULT kNotifyAnswer = 42;

// A dialog on the About box's template whose handlers write what reached them into a
// shared log; once it runs, it calls its script from inside its own modal loop.
class ProbeDialog : public MappedDialog<ProbeDialog> {
 public:
  ProbeDialog(std::string name, std::vector<std::string>& log, ProbeDialog* parent = nullptr)
      : MappedDialog(IDD_ABOUT, parent), m_name(std::move(name)), m_log(log) {}

  static std::span<const MessageEntry<ProbeDialog>> GetMessageMap() {
    static const MessageEntry<ProbeDialog> map[] = {
        MapMessage(kScriptMessage, &ProbeDialog::OnScript),
        MapCommand(kProbeCommand, &ProbeDialog::OnProbe),
        MapCommand(kNestedCommand, &ProbeDialog::OnNested),
        MapSysCommand(&ProbeDialog::OnSysCommand),
        MapQueryDragIcon(&ProbeDialog::OnQueryDragIcon),
        MapDropFiles(&ProbeDialog::OnDropFiles),
        MapNotify(kProbeControl, NM_CLICK, &ProbeDialog::OnClick),
    };
    return map;
  }

  std::function<void(ProbeDialog&)> script;
  std::function<void(ProbeDialog&)> nested;  // what kNestedCommand does
  HCURSOR dragIcon = nullptr;

  void Log(const std::string& line) { m_log.push_back(m_name + ": " + line); }

 protected:
  bool OnInitDialog() override {
    Log(std::string("init, owner ") +
        (GetWindow(Hwnd(), GW_OWNER) != nullptr && !IsWindowEnabled(GetWindow(Hwnd(), GW_OWNER))
             ? "disabled"
             : "free"));
    PostMessageW(Hwnd(), kScriptMessage, 0, 0);
    return MappedDialog::OnInitDialog();
  }

 private:
  void OnScript() {
    if (script) script(*this);
  }
  void OnProbe() { Log("command"); }
  void OnNested() {
    if (nested) nested(*this);
  }
  void OnSysCommand(UINT id, LPARAM lParam) {
    Log("syscommand " + std::to_string(id) + " " + std::to_string(lParam));
  }
  HCURSOR OnQueryDragIcon() {
    Log("query drag icon");
    return dragIcon;
  }
  void OnDropFiles(HDROP drop) {
    Log("drop " + std::to_string(reinterpret_cast<std::uintptr_t>(drop)));
  }
  void OnClick(NMHDR* header, LRESULT* result) {
    Log("click from " + std::to_string(header->idFrom));
    *result = kNotifyAnswer;
  }

  std::string m_name;
  std::vector<std::string>& m_log;
};

LRESULT Notify(HWND dialog, UINT id, UINT code) {
  NMHDR header{dialog, id, code};
  return SendMessageW(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

TEST(FrameworkDialog, EveryKindOfMapEntryTakesItsMessageAndAnswersIt) {
  std::vector<std::string> log;
  ProbeDialog dialog("probe", log);
  dialog.dragIcon = LoadCursorW(nullptr, IDC_ARROW);
  LRESULT dragAnswer = 0;
  LRESULT clickAnswer = 0;
  LRESULT otherCodeAnswer = -1;
  dialog.script = [&](ProbeDialog& self) {
    const HWND hwnd = self.Hwnd();
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kProbeCommand, 0), 0);  // menu or button
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kProbeCommand, 1), 0);  // accelerator
    // A control's notification through WM_COMMAND (EN_CHANGE) is not the command.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kProbeCommand, EN_CHANGE), 0);
    SendMessageW(hwnd, WM_SYSCOMMAND, 0x1230, 0x50006);
    dragAnswer = SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0);
    SendMessageW(hwnd, WM_DROPFILES, 0x5678, 0);
    clickAnswer = Notify(hwnd, kProbeControl, NM_CLICK);
    otherCodeAnswer = Notify(hwnd, kProbeControl, NM_DBLCLK);  // not in the map
    self.Log("script done");
    self.EndDialog(5);
  };
  EXPECT_EQ(dialog.DoModal(), 5);

  static const char* const kExpected[] = {
      "probe: init, owner free",       "probe: command",         "probe: command",
      "probe: syscommand 4656 327686", "probe: query drag icon", "probe: drop 22136",
      "probe: click from 1000",        "probe: script done",
  };
  EXPECT_EQ(log, std::vector<std::string>(std::begin(kExpected), std::end(kExpected)));
  EXPECT_EQ(dragAnswer, reinterpret_cast<LRESULT>(dialog.dragIcon));
  EXPECT_EQ(clickAnswer, kNotifyAnswer) << "WM_NOTIFY answers through DWLP_MSGRESULT";
  EXPECT_EQ(otherCodeAnswer, 0) << "a notification the map does not name goes to the system";
  EXPECT_EQ(dialog.Hwnd(), nullptr) << "DoModal destroys its window";
}

TEST(FrameworkDialog, OkAndCancelEndTheDialogWithTheirIds) {
  for (const int id : {IDOK, IDCANCEL}) {
    std::vector<std::string> log;
    ProbeDialog dialog("probe", log);
    dialog.script = [id](ProbeDialog& self) {
      PostMessageW(self.Hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), id);
  }
}

TEST(FrameworkDialog, AHandlerRunsAModalDialogOverItsOwnAndBothGoOn) {
  std::vector<std::string> log;
  ProbeDialog outer("outer", log);
  INT_PTR innerResult = 0;
  bool outerEnabledAfter = false;
  outer.nested = [&](ProbeDialog& self) {
    ProbeDialog inner("inner", log, &self);
    inner.script = [](ProbeDialog& me) {
      // The inner loop carries the outer dialog's messages too; an end asked of the outer
      // dialog there takes effect once its own loop runs again.
      const HWND owner = GetWindow(me.Hwnd(), GW_OWNER);
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(kProbeCommand, 0), 0);
      PostMessageW(me.Hwnd(), WM_COMMAND, MAKEWPARAM(kProbeCommand, 0), 0);
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      PostMessageW(me.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    innerResult = inner.DoModal();
    outerEnabledAfter = IsWindowEnabled(self.Hwnd()) != FALSE;
    self.Log("inner ended");
  };
  outer.script = [](ProbeDialog& self) {
    PostMessageW(self.Hwnd(), WM_COMMAND, MAKEWPARAM(kNestedCommand, 0), 0);
  };
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(innerResult, IDOK);
  EXPECT_TRUE(outerEnabledAfter) << "the owner is enabled again when the inner dialog ends";

  static const char* const kExpected[] = {
      "outer: init, owner free", "inner: init, owner disabled", "outer: command",
      "inner: command",          "outer: inner ended",
  };
  EXPECT_EQ(log, std::vector<std::string>(std::begin(kExpected), std::end(kExpected)));
}

TEST(FrameworkDialog, QuitEndsEveryModalLoopAndReachesTheLoopOutside) {
  std::vector<std::string> log;
  ProbeDialog outer("outer", log);
  INT_PTR innerResult = 0;
  outer.nested = [&](ProbeDialog& self) {
    ProbeDialog inner("inner", log, &self);
    inner.script = [](ProbeDialog&) { PostQuitMessage(9); };
    innerResult = inner.DoModal();
    self.Log("inner ended");
  };
  outer.script = [](ProbeDialog& self) {
    PostMessageW(self.Hwnd(), WM_COMMAND, MAKEWPARAM(kNestedCommand, 0), 0);
  };
  EXPECT_EQ(outer.DoModal(), -1) << "a loop that WM_QUIT ends gives no end code";
  EXPECT_EQ(innerResult, -1);

  MSG msg{};
  ASSERT_NE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE)
      << "WM_QUIT is posted again for the loop outside";
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE) << "once only";

  static const char* const kExpected[] = {
      "outer: init, owner free",
      "inner: init, owner disabled",
      "outer: inner ended",
  };
  EXPECT_EQ(log, std::vector<std::string>(std::begin(kExpected), std::end(kExpected)));
}

}  // namespace
}  // namespace orvalen::test
