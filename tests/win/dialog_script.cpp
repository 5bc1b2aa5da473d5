#include "tests/win/dialog_script.h"

#include <algorithm>

namespace orvalen::test {

namespace {
thread_local DialogScript* t_script = nullptr;  // the hook and timers have no user data

bool IsDialogClass(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return lstrcmpW(name, L"#32770") == 0;
}
}  // namespace

DialogScript::DialogScript(UINT timeoutMs) : m_timeoutMs(timeoutMs) {
  t_script = this;
  m_hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  RestartWatchdog();
}

// The watchdog measures time without progress, so that a test that drives many dialogs in
// turn is not cut short on a busy machine.
void DialogScript::RestartWatchdog() {
  if (m_watchdog != 0) {
    KillTimer(nullptr, m_watchdog);
  }
  m_watchdog = SetTimer(nullptr, 0, m_timeoutMs, WatchdogProc);
}

DialogScript::~DialogScript() {
  if (m_hook != nullptr) {
    UnhookWindowsHookEx(m_hook);
  }
  if (m_stepTimer != 0) {
    KillTimer(nullptr, m_stepTimer);
  }
  KillTimer(nullptr, m_watchdog);
  // A watchdog's WM_QUIT must not end the next test's dialogs.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  t_script = nullptr;
}

DialogScript& DialogScript::OnDialog(Step step) {
  RestartWatchdog();
  m_steps.push_back({true, std::move(step)});
  ArmNextStep();
  return *this;
}

DialogScript& DialogScript::Then(Step step) {
  m_steps.push_back({false, std::move(step)});
  return *this;
}

LRESULT CALLBACK DialogScript::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && t_script != nullptr) {
    t_script->NoticeActivation(reinterpret_cast<HWND>(wParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogScript::NoticeActivation(HWND window) {
  if (!IsDialogClass(window) || std::find(m_seen.begin(), m_seen.end(), window) != m_seen.end()) {
    return;
  }
  m_seen.push_back(window);
  m_unclaimed.push_back(window);
  ArmNextStep();
}

// Starts the timer for the next step when it can run: a Then step at once, an OnDialog
// step when a dialog has appeared for it.
void DialogScript::ArmNextStep() {
  if (m_running || m_stepTimer != 0 || m_steps.empty()) {
    return;
  }
  if (m_steps.front().waitsForDialog) {
    while (!m_unclaimed.empty() && !IsWindow(m_unclaimed.front())) {
      m_unclaimed.pop_front();
    }
    if (m_unclaimed.empty()) {
      return;
    }
    m_current = m_unclaimed.front();
    m_unclaimed.pop_front();
  }
  m_stepTimer = SetTimer(nullptr, 0, 0, StepTimerProc);
}

void CALLBACK DialogScript::StepTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  DialogScript* script = t_script;
  if (script == nullptr || id != script->m_stepTimer) {
    return;
  }
  script->m_stepTimer = 0;
  // A dialog that went before its step could run (a window that was activated only on
  // its way out) is passed over; the step waits for the next one.
  if (script->m_steps.front().waitsForDialog && !IsWindow(script->m_current)) {
    script->ArmNextStep();
    return;
  }
  Step step = std::move(script->m_steps.front().step);
  script->m_steps.pop_front();
  script->m_running = true;
  script->RestartWatchdog();
  step(script->m_current);
  script->m_running = false;
  script->ArmNextStep();
}

void CALLBACK DialogScript::WatchdogProc(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (t_script == nullptr || id != t_script->m_watchdog) {
    return;
  }
  t_script->m_timedOut = true;
  PostQuitMessage(0);  // every modal loop passes it on and returns
}

void PressKey(HWND target, UINT virtualKey) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  const LPARAM up = down | static_cast<LPARAM>(0xC0000000u);  // previous state, released
  PostMessageW(target, WM_KEYDOWN, virtualKey, down);
  PostMessageW(target, WM_KEYUP, virtualKey, up);
}

bool IsShown(HWND window) {
  return window != nullptr && IsWindow(window) && IsWindowVisible(window);
}

}  // namespace orvalen::test
