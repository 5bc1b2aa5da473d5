// What the tests of the main window share: a fixture that runs it modally as the program
// does, with a dialog script, a recording shell and a command recorder, and small readers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/command_recorder.h"
#include "tests/win/dialog_items.h"
#include "tests/win/dialog_script.h"
#include "tests/win/drop_files.h"
#include "tests/win/shell_recorder.h"
#include "win/app/main_dialog.h"
#include "win/app/resource.h"
#include "win/framework/application.h"
#include "win/framework/list_control.h"
#include "win/framework/wide_text.h"

namespace orvalen::test {

inline HWND List(HWND main) { return GetDlgItem(main, IDC_BITMAP_LIST); }

inline ListControl ListOf(HWND main) {
  ListControl list;
  list.Attach(List(main));
  return list;
}

// Ends the main window the way a user does, so that the test's DoModal returns.
inline void Quit(HWND main) { PressKey(List(main), VK_ESCAPE); }

class MainDialogTest : public testing::Test {
 protected:
  // Runs the main window as the application does: it is the main window, which owns the
  // dialogs it opens. Returns its end code.
  INT_PTR RunMainDialog() {
    CMainDialog dialog(nullptr);
    Application::Current()->SetMainWindow(&dialog);
    const INT_PTR code = dialog.DoModal();
    Application::Current()->SetMainWindow(nullptr);
    EXPECT_FALSE(script.TimedOut()) << "a dialog did not end in time";
    EXPECT_TRUE(script.Finished()) << "not every step ran";
    return code;
  }

  // Puts the paths into the list in this order, every row selected.
  static void AddSelected(HWND main, const std::vector<std::string>& paths) {
    std::vector<std::wstring> names;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
      names.push_back(Widen(*path));  // a drop appends in reverse
    }
    DropFiles(main, names);
    SendMessageW(main, WM_COMMAND, ID_BITMAP_SELECT_ALL, 0);
  }

  DialogScript script;
  ShellRecorder shell;
  CommandRecorder recorder;
};

}  // namespace orvalen::test
