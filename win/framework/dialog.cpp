#include "win/framework/dialog.h"

#include <algorithm>
#include <utility>

#include "win/framework/application.h"

namespace orvalen {

Dialog::Dialog(UINT templateId, Dialog* parent) : m_templateId(templateId), m_parent(parent) {}

Dialog::~Dialog() {
  // DoModal destroys its window before it returns; this is for a run that was cut short.
  // The window lets go of the object first, which is half destroyed by now.
  if (m_hwnd != nullptr) {
    SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
    DestroyWindow(m_hwnd);
  }
}

INT_PTR Dialog::DoModal() {
  const HWND owner = OwnerWindow();
  m_result = -1;
  m_ended = false;
  // The owner takes no input from before the dialog exists: OnInitDialog may already show
  // a message box of its own.
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) {
    EnableWindow(owner, FALSE);
  }
  if (CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(m_templateId), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this)) == nullptr) {
    if (disableOwner) {
      EnableWindow(owner, TRUE);
    }
    return -1;
  }
  if (!m_ended && m_hwnd != nullptr && !IsWindowVisible(m_hwnd)) {
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
  }
  RunModalLoop();
  // The owner is enabled before the dialog goes, so that it becomes the active window.
  if (disableOwner) {
    EnableWindow(owner, TRUE);
  }
  if (m_hwnd != nullptr) {
    DestroyWindow(m_hwnd);
  }
  return m_result;
}

void Dialog::EndDialog(INT_PTR code) {
  m_result = code;
  m_ended = true;
}

void Dialog::RunModalLoop() {
  MSG msg;
  while (!m_ended && m_hwnd != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
      return;
    }
    if (got == -1) {
      return;
    }
    if (!PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

bool Dialog::OnInitDialog() {
  DoDataExchange();
  return true;
}

bool Dialog::PreTranslateMessage(MSG& msg) {
  const bool helpKey = msg.message == WM_KEYDOWN && msg.wParam == VK_F1 &&
                       GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 &&
                       GetKeyState(VK_MENU) >= 0;
  if (helpKey && (msg.hwnd == m_hwnd || IsChild(m_hwnd, msg.hwnd))) {
    SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(kHelpCommand, 0), 0);
    return true;
  }
  return IsDialogMessageW(m_hwnd, &msg) != FALSE;
}

void Dialog::BindControl(Window& control, int id) const { control.Attach(GetDlgItem(m_hwnd, id)); }

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    dialog->m_hwnd = hwnd;
    const bool focusFirst = dialog->OnInitDialog();
    dialog->CenterOnOwner();
    return focusFirst ? TRUE : FALSE;
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (dialog == nullptr) {
    return FALSE;  // messages before WM_INITDIALOG, such as WM_SETFONT
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    dialog->m_hwnd = nullptr;
    return FALSE;
  }
  return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may run a nested modal loop whose messages reach this dialog too; each
  // message keeps its own request for the default handling.
  const bool outerDefault = std::exchange(m_defaultRequested, false);
  LRESULT result = 0;
  bool handled = Dispatch(message, wParam, lParam, result);
  if (!handled && message == WM_COMMAND && message_map_detail::IsCommand(wParam)) {
    handled = HandleUnmappedCommand(LOWORD(wParam));
  }
  const bool useDefault = !handled || m_defaultRequested;
  m_defaultRequested = outerDefault;
  if (useDefault) {
    return FALSE;
  }
  if (message == WM_QUERYDRAGICON) {
    return static_cast<INT_PTR>(result);  // one of the messages a dialog answers directly
  }
  if (m_hwnd != nullptr) {
    SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
  }
  return TRUE;
}

// What a dialog does with a command its own map does not name: OK and Cancel end it with
// their ids; anything else goes to the application's map.
bool Dialog::HandleUnmappedCommand(UINT id) {
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(static_cast<INT_PTR>(id));
    return true;
  }
  Application* application = Application::Current();
  return application != nullptr && application->RouteCommand(id);
}

HWND Dialog::OwnerWindow() const {
  if (m_parent != nullptr) {
    return m_parent->Hwnd();
  }
  const Application* application = Application::Current();
  const Dialog* main = application != nullptr ? application->MainWindow() : nullptr;
  if (main != nullptr && main != this && main->Hwnd() != nullptr) {
    return main->Hwnd();
  }
  return nullptr;
}

// Dialogs open centred over their owner, or on the screen when they have none, and stay
// inside the work area of the monitor they land on.
void Dialog::CenterOnOwner() const {
  RECT self;
  GetWindowRect(m_hwnd, &self);
  const HWND owner = GetWindow(m_hwnd, GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : m_hwnd, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  RECT around = monitor.rcWork;
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &around);
  }
  const LONG width = self.right - self.left;
  const LONG height = self.bottom - self.top;
  LONG left = around.left + (around.right - around.left - width) / 2;
  LONG top = around.top + (around.bottom - around.top - height) / 2;
  const RECT& work = monitor.rcWork;
  left = std::max(work.left, std::min(left, work.right - width));
  top = std::max(work.top, std::min(top, work.bottom - height));
  SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace orvalen
