// Drives the real modal dialogs that a test opens. A thread-local WH_CBT hook sees each
// dialog (class #32770: ours and the system's message boxes) as it is activated for the
// first time; the test's steps then run from inside the running dialog's own message loop
// (a zero-delay thread timer), between two messages, as a user's actions would.
//
//   DialogScript script;
//   script.OnDialog([&](HWND main) { PressKey(GetFocus(), VK_ESCAPE); });
//   dialog.DoModal();
//   EXPECT_TRUE(script.Finished());
//
// A step must post, not send, anything that opens another modal dialog, so that the step
// returns and the next one can run on the new dialog. A watchdog ends every modal loop
// (WM_QUIT) when the script has made no progress for the timeout, so a broken dialog
// fails the test instead of hanging it.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

namespace orvalen::test {

class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;

  explicit DialogScript(UINT timeoutMs = 15000);
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // `step` runs on the next dialog that appears.
  DialogScript& OnDialog(Step step);
  // `step` runs on the same dialog as the step before it, once the messages that step
  // caused have been handled.
  DialogScript& Then(Step step);

  // How long a modal loop may go without the script's progress, from the next step on.
  void SetTimeout(UINT timeoutMs) { m_timeoutMs = timeoutMs; }

  bool Finished() const { return m_steps.empty() && !m_running; }
  bool TimedOut() const { return m_timedOut; }

 private:
  struct PendingStep {
    bool waitsForDialog;
    Step step;
  };

  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK StepTimerProc(HWND, UINT, UINT_PTR id, DWORD);
  static void CALLBACK WatchdogProc(HWND, UINT, UINT_PTR id, DWORD);
  void NoticeActivation(HWND window);
  void RestartWatchdog();
  void ArmNextStep();

  HHOOK m_hook = nullptr;
  UINT_PTR m_stepTimer = 0;
  UINT m_timeoutMs;
  UINT_PTR m_watchdog = 0;
  std::deque<PendingStep> m_steps;
  std::vector<HWND> m_seen;      // every dialog that has appeared
  std::deque<HWND> m_unclaimed;  // appeared, not yet taken by an OnDialog step
  HWND m_current = nullptr;
  bool m_running = false;
  bool m_timedOut = false;
};

// Posts a key press (down and up) to `target`, as the keyboard would deliver it.
void PressKey(HWND target, UINT virtualKey);

// Holds Ctrl down for this thread's keyboard state as long as the object lives, so that
// keys posted meanwhile arrive as Ctrl+key when they are read.
class HoldControl {
 public:
  HoldControl() { SetControl(0x80); }
  ~HoldControl() { SetControl(0); }
  HoldControl(const HoldControl&) = delete;
  HoldControl& operator=(const HoldControl&) = delete;

 private:
  static void SetControl(BYTE state) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
    SetKeyboardState(keys);
  }
};

// True when `window` is a top-level window that is currently shown.
bool IsShown(HWND window);

}  // namespace orvalen::test
