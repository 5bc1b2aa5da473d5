// orvalen.exe itself, started as a user starts it: it opens its main window and ends,
// with the process, on Escape.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win/framework/scoped_handles.h"

namespace orvalen::test {
namespace {

// orvalen.exe is built beside this test program.
std::wstring ProgramPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"orvalen.exe";
}

struct Search {
  DWORD process;
  HWND found;
};

// The visible main window of `process`, waiting up to `timeoutMs` for it to appear.
HWND WaitForMainWindow(DWORD process, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  Search search{process, nullptr};
  while (search.found == nullptr && GetTickCount64() < end) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t title[64] = {};
          GetWindowTextW(window, title, 64);
          if (owner == s->process && IsWindowVisible(window) &&
              std::wstring(title) == L"Orvalen 3.0---Tarnwick汉化版") {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    Sleep(50);
  }
  return search.found;
}

TEST(Program, StartsIntoItsMainWindowAndEscapeEndsIt) {
  const std::wstring path = ProgramPath();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << "cannot start " << path.size() << "-character path, error " << GetLastError();
  const KernelHandle thread(process.hThread);
  const KernelHandle program(process.hProcess);

  const HWND main = WaitForMainWindow(process.dwProcessId, 20000);
  EXPECT_NE(main, nullptr) << "no main window appeared";
  if (main != nullptr) {
    const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1 | (static_cast<LPARAM>(scan) << 16));
  }
  const DWORD waited = WaitForSingleObject(program.Get(), 20000);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the program did not end";
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(program.Get(), 1);
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(program.Get(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace orvalen::test
