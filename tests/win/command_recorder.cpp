/*
 * Subclasses a window so each WM_COMMAND id it receives is recorded, then passes the message on
 * unchanged.
 */
#include "tests/win/command_recorder.h"

#include <commctrl.h>

namespace orvalen::test {

void CommandRecorder::Attach(HWND window) {
  // The recorder is stored as the subclass data, so it must outlive the window.
  SetWindowSubclass(window, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK CommandRecorder::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self) {
  if (message == WM_COMMAND) {
    // The low word carries the command id for menus, accelerators and buttons alike.
    reinterpret_cast<CommandRecorder*>(self)->commands.push_back(LOWORD(wParam));
  } else if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is a window's last message, so the subclass comes off before the handle dies.
    RemoveWindowSubclass(window, Proc, id);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace orvalen::test
