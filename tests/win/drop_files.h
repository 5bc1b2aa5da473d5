// Drops files on a window as the shell does: a real HDROP (DROPFILES and wide names) sent
// as WM_DROPFILES. The window releases the drop (DragFinish).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvalen::test {

void DropFiles(HWND target, const std::vector<std::wstring>& names);

}  // namespace orvalen::test
