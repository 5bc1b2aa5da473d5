// The DPI a window is shown at, for drawing and sizing at the display's scale. The program
// declares itself per-monitor aware, so a window learns its DPI here and again from
// WM_DPICHANGED when it moves to a display of another scale.
#pragma once

#include <windows.h>

namespace orvalen {

inline constexpr UINT kDefaultDpi = 96;
// WM_DPICHANGED, which the headers define only for Windows 8.1 and later targets.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The window's DPI: GetDpiForWindow where the system has it, else the screen's.
UINT WindowDpi(HWND hwnd);

// A length given at 96 DPI, at `dpi`, rounded to the nearest pixel.
inline int ScaleToDpi(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

}  // namespace orvalen
