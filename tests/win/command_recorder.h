// Records the commands that reach a window, in order, by subclassing it for as long as it
// lives. Commands from menus, accelerators and buttons all pass through here before the
// dialog's own handling, so a test sees which command a key became.
#pragma once

#include <windows.h>

#include <vector>

namespace orvalen::test {

class CommandRecorder {
 public:
  CommandRecorder() = default;
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

  void Attach(HWND window);

  std::vector<UINT> commands;  // WM_COMMAND ids

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR self);
};

}  // namespace orvalen::test
