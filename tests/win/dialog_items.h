// Small readers and actions on a running dialog's controls, as the tests use them.
#pragma once

#include <windows.h>

#include <string>

namespace orvalen::test {

// The static that holds a message box's text.
inline constexpr int kMessageBoxText = 0xFFFF;

inline std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

inline std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// Presses a button as a click would: its command arrives after the current step.
inline void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace orvalen::test
