// The fixture of the modern batch's tests: the main window run as the program runs it, with
// pictures added and selected and the modern dialog asked for, and the list's rows read back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/win/drop_files.h"
#include "tests/win/main_window_test.h"
#include "tests/win/test_files.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {

class ModernBatchTest : public MainDialogTest {
 protected:
  void AddSelected(HWND main, const std::vector<std::string>& paths) {
    std::vector<std::wstring> names;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
      names.push_back(Widen(*path));
    }
    DropFiles(main, names);
    SendMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
  }
  // The first step: the main window up, `paths` added and selected, multi-image mode
  // switched on when asked, and the modern dialog asked for.
  DialogScript& OpenOn(std::vector<std::string> paths, bool multiImage = false) {
    return script.OnDialog([this, paths, multiImage](HWND dialog) {
      main = dialog;
      AddSelected(main, paths);
      if (multiImage) SendMessageW(main, WM_COMMAND, ID_BITMAP_MULTI_RESOURCE, 0);
      PostMessageW(main, WM_COMMAND, ID_BITMAP_CONVERT_MODERN, 0);
    });
  }
  std::vector<std::wstring> RowsWithSelection() {
    const ListControl list = ListOf(main);
    std::vector<std::wstring> rows;
    for (int row = 0; row < list.ItemCount(); ++row) {
      rows.push_back(list.ItemText(row, 0) + (list.IsSelected(row) ? L"*" : L""));
    }
    return rows;
  }

  TestFolder folder;
  HWND main = nullptr;
};

// The picture's facts in `dialog` once it knows whether the picture has alpha (it reads the
// rows off its thread): its messages are taken meanwhile, for at most ten seconds, timers
// waiting.
inline std::wstring SettledFacts(HWND dialog) {
  const ULONGLONG end = GetTickCount64() + 10000;
  std::wstring facts = ItemText(dialog, IDC_MODERN_FACTS);
  while (facts.find(L"正在检查") != std::wstring::npos && GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
    facts = ItemText(dialog, IDC_MODERN_FACTS);
  }
  return facts;
}

}  // namespace orvalen::test
